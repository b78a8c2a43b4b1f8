#!/usr/bin/env python3
"""Draws Quillon's application icon (a white "Q" ring on a blue rounded square) and writes
src/app/Quillon.ico with 16, 24, 32, 48, 64 and 256 pixel images (32-bit BGRA, anti-aliased
by supersampling). Run it again only to change the icon; the .ico is committed."""
import math
import struct
import sys
import zlib


def coverage(size, x, y, inside, samples=4):
    hits = 0
    for sy in range(samples):
        for sx in range(samples):
            px = (x + (sx + 0.5) / samples) / size
            py = (y + (sy + 0.5) / samples) / size
            hits += inside(px, py)
    return hits / (samples * samples)


def rounded_square(px, py, r=0.2, m=0.03):
    x = min(max(px, m + r), 1 - m - r)
    y = min(max(py, m + r), 1 - m - r)
    return (px - x) ** 2 + (py - y) ** 2 <= r * r and m <= px <= 1 - m and m <= py <= 1 - m


def q_mark(px, py):
    d = math.hypot(px - 0.48, py - 0.47)
    ring = 0.19 <= d <= 0.30
    # the quill-like tail of the Q, down to the right
    t = ((px - 0.55) + (py - 0.58)) / 2
    dist_line = abs((px - 0.55) - (py - 0.58)) / math.sqrt(2)
    tail = 0 <= t <= 0.17 and dist_line <= 0.045 - t * 0.15
    return ring or tail


def render(size):
    top = (0x1E, 0x88, 0xE5)
    bottom = (0x0D, 0x47, 0xA1)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            a_bg = coverage(size, x, y, rounded_square)
            a_q = coverage(size, x, y, q_mark)
            f = y / max(size - 1, 1)
            bg = tuple(int(top[i] * (1 - f) + bottom[i] * f) for i in range(3))
            col = tuple(int(bg[i] * (1 - a_q) + 255 * a_q) for i in range(3))
            alpha = int(255 * max(a_bg, 0))
            row.append((col[0], col[1], col[2], alpha))
        rows.append(row)
    return rows


def bmp_entry(size, rows):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = b'\x00' * (mask_row * size)
    return header + pixels + mask


def png_entry(size, rows):
    raw = b''.join(b'\x00' + b''.join(bytes(p) for p in row) for row in rows)

    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main(out):
    sizes = [16, 24, 32, 48, 64, 256]
    images = [(s, png_entry(s, render(s)) if s == 256 else bmp_entry(s, render(s))) for s in sizes]
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b''
    for s, img in images:
        data += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
        body += img
    with open(out, 'wb') as f:
        f.write(data + body)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'src/app/Quillon.ico')
