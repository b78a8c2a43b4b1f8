/*
 * Copies pixels straight from the screen, so a covered window yields whatever lies over it. Window
 * and full-screen shots both end in SavePng, which clips the area, grabs it and encodes it.
 * AverageColor shares the grab but reads the pixels back in memory and writes no file.
 */
#include "Screenshot.h"

#include <vector>

#include "E2eSupport.h"
#include "win32/ui/GdiPlus.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::e2e {

namespace {

bool PngEncoder(CLSID& clsid) {
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    if (size == 0) return false;
    // The size covers the codec records plus the strings they point to, hence a byte buffer rather
    // than an array of count records.
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i)
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    return false;
}

struct Capture {
    win32::unique_hdc dc;
    win32::unique_hbitmap bmp;
    int w = 0, h = 0;
};

Capture Grab(const RECT& screen) {
    Capture c;
    c.w = screen.right - screen.left;
    c.h = screen.bottom - screen.top;
    HDC sdc = GetDC(nullptr);
    c.dc.reset(CreateCompatibleDC(sdc));
    c.bmp.reset(CreateCompatibleBitmap(sdc, c.w, c.h));
    SelectObject(c.dc.get(), c.bmp.get());
    BitBlt(c.dc.get(), 0, 0, c.w, c.h, sdc, screen.left, screen.top, SRCCOPY);
    ReleaseDC(nullptr, sdc);
    return c;
}

}  // namespace

std::wstring ArtefactsDir() {
    const std::wstring dir = ExeDir() + L"\\..\\artefacts";
    // The result is ignored because the call also fails when the folder already exists.
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

namespace {

bool SavePng(RECT rc, const std::wstring& name) {
    // Only what is on the screen can be copied.
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // A window spanning x from -20 to 500 is saved as 0 to 500.
    IntersectRect(&rc, &rc, &screen);
    Capture c = Grab(rc);
    // Must precede PngEncoder: GDI+ lists its encoders only once started.
    win32::EnsureGdiplus();
    CLSID png{};
    if (!PngEncoder(png)) return false;
    Gdiplus::Bitmap bitmap(c.bmp.get(), nullptr);
    const std::wstring path = ArtefactsDir() + L"\\" + name + L".png";
    return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

}  // namespace

bool SaveWindowShot(HWND window, const std::wstring& name) {
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    RECT rc{};
    GetWindowRect(window, &rc);
    // WS_CAPTION combines two style bits, so comparing with the whole mask keeps a window with
    // just a border on its full rectangle.
    if ((GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) {
        // Without a window manager (Xvfb) nobody draws a caption or frame: the client area only.
        POINT tl{0, 0};
        ClientToScreen(window, &tl);
        RECT client{};
        GetClientRect(window, &client);
        rc = RECT{tl.x, tl.y, tl.x + client.right, tl.y + client.bottom};
    }
    return SavePng(rc, name);
}

bool SaveScreenShot(const std::wstring& name) {
    Sleep(300);
    return SavePng(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, name);
}

// Neither raises nor repaints the window; the caller sees to that.
unsigned AverageColor(HWND window, RECT client) {
    POINT tl{client.left, client.top}, br{client.right, client.bottom};
    ClientToScreen(window, &tl);
    ClientToScreen(window, &br);
    Capture c = Grab(RECT{tl.x, tl.y, br.x, br.y});
    unsigned long long r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const COLORREF px = GetPixel(c.dc.get(), x, y);
            r += GetRValue(px);
            g += GetGValue(px);
            b += GetBValue(px);
            ++n;
        }
    // An empty rectangle gives 0, the same value as black.
    if (n == 0) return 0;
    // Each mean is rounded down: reds 255 and 254 give 254, so exact comparisons suit evenly
    // coloured spots.
    return static_cast<unsigned>(((r / n) << 16) | ((g / n) << 8) | (b / n));
}

}  // namespace quillon::e2e
