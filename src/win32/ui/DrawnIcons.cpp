/*
 * Draws each picture on a transparent 32-bit GDI+ bitmap and returns it as an icon the caller
 * owns. Nearly all coordinates are fractions of the side length, so one description serves every
 * size. MakeWindowImageList gathers the window images into an image list. WindowImageList runs
 * that on a worker thread, and Get takes over the result or draws the list itself when there is
 * none.
 */
#include "win32/ui/DrawnIcons.h"

#include "win32/ui/GdiPlus.h"

#include <system_error>
#include <vector>

namespace quillon::win32 {

namespace {

using Gdiplus::Color;

// The icon is a copy of the pixels, so it outlives bmp. It starts as null so that a failed
// conversion gives an empty handle.
unique_hicon ToIcon(Gdiplus::Bitmap& bmp) {
    HICON icon = nullptr;
    bmp.GetHICON(&icon);
    return unique_hicon(icon);
}

}  // namespace

unique_hicon MakeTrayIcon(int index, int size) {
    EnsureGdiplus();
    Gdiplus::Bitmap bmp(size, size, PixelFormat32bppARGB);
    Gdiplus::Graphics g(&bmp);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.Clear(Color(0, 0, 0, 0));
    const float s = static_cast<float>(size);
    Gdiplus::SolidBrush back(Color(255, 0x15, 0x49, 0x8F));
    // The half-pixel margin keeps the anti-aliased rim inside the bitmap: at size 16 the disc
    // spans 0.5 to 15.5.
    g.FillEllipse(&back, 0.5f, 0.5f, s - 1.0f, s - 1.0f);
    // The turning ring: a light track and a bright quarter that moves 72 degrees per image.
    const float inset = s * 0.16f, w = s * 0.11f;
    // A pen is centred on its outline. At size 32 the inset is 5.12 and the width 3.52, so the
    // track lies between 3.36 and 6.88 pixels from the edge.
    Gdiplus::Pen track(Color(255, 0x36, 0x63, 0x9A), w);
    g.DrawEllipse(&track, inset, inset, s - 2 * inset, s - 2 * inset);
    Gdiplus::Pen ring(Color(255, 0xFC, 0xCA, 0x03), w);
    ring.SetStartCap(Gdiplus::LineCapRound);
    ring.SetEndCap(Gdiplus::LineCapRound);
    // GDI+ measures angles clockwise from three o'clock, so -90 is the top. Image 2 starts at -90
    // + 144 = 54 degrees and ends at 164. The remainder makes index 5 draw the same as index 0.
    g.DrawArc(&ring, inset, inset, s - 2 * inset, s - 2 * inset, -90.0f + 72.0f * static_cast<float>(index % 5), 110.0f);
    // The quill: a slanted white blade through the centre.
    Gdiplus::PointF blade[4] = {{s * 0.64f, s * 0.28f}, {s * 0.70f, s * 0.34f}, {s * 0.40f, s * 0.70f}, {s * 0.33f, s * 0.68f}};
    Gdiplus::SolidBrush white(Color(255, 255, 255, 255));
    g.FillPolygon(&white, blade, 4);
    return ToIcon(bmp);
}

unique_hicon MakeDialogIcon(int index, int size) {
    EnsureGdiplus();
    Gdiplus::Bitmap bmp(size, size, PixelFormat32bppARGB);
    Gdiplus::Graphics g(&bmp);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.Clear(Color(0, 0, 0, 0));
    const float s = static_cast<float>(size);
    switch (index) {
        case 0: {  // warning: amber triangle with "!"
            Gdiplus::PointF tri[3] = {{s / 2, s * 0.06f}, {s * 0.97f, s * 0.92f}, {s * 0.03f, s * 0.92f}};
            Gdiplus::SolidBrush amber(Color(255, 0xFC, 0xCA, 0x03));
            g.FillPolygon(&amber, tri, 3);
            Gdiplus::Pen edge(Color(255, 0xC8, 0x96, 0x00), s * 0.04f);
            edge.SetLineJoin(Gdiplus::LineJoinRound);
            g.DrawPolygon(&edge, tri, 3);
            {  // "!": a bar and a dot
                Gdiplus::Pen bar(Color(255, 0x20, 0x20, 0x20), s * 0.11f);
                bar.SetStartCap(Gdiplus::LineCapRound);
                bar.SetEndCap(Gdiplus::LineCapRound);
                // The round caps add half the pen width at both ends, so the bar really reaches
                // from 0.305 to 0.675 of the height and stays clear of the dot, which begins at
                // 0.71.
                g.DrawLine(&bar, s * 0.5f, s * 0.36f, s * 0.5f, s * 0.62f);
                Gdiplus::SolidBrush dot(Color(255, 0x20, 0x20, 0x20));
                g.FillEllipse(&dot, s * 0.445f, s * 0.71f, s * 0.11f, s * 0.11f);
            }
            break;
        }
        case 1:   // info
        case 3: { // question
            Gdiplus::SolidBrush blue(Color(255, 0x1E, 0x6F, 0xC8));
            g.FillEllipse(&blue, 0.5f, 0.5f, s - 1.0f, s - 1.0f);
            Gdiplus::Pen pen(Color(255, 255, 255, 255), s * 0.11f);
            pen.SetStartCap(Gdiplus::LineCapRound);
            pen.SetEndCap(Gdiplus::LineCapRound);
            Gdiplus::SolidBrush white(Color(255, 255, 255, 255));
            if (index == 1) {  // "i": a dot over a bar
                g.FillEllipse(&white, s * 0.43f, s * 0.2f, s * 0.14f, s * 0.14f);
                g.DrawLine(&pen, s * 0.5f, s * 0.44f, s * 0.5f, s * 0.76f);
            } else {  // "?": a hook, a short stem and a dot
                // The hook starts at the left (180 degrees), runs clockwise over the top and ends
                // at 430, which is 70 degrees: slightly right of the bottom, close to where the
                // stem begins.
                g.DrawArc(&pen, s * 0.34f, s * 0.18f, s * 0.32f, s * 0.3f, 180.0f, 250.0f);
                g.DrawLine(&pen, s * 0.52f, s * 0.48f, s * 0.5f, s * 0.6f);
                g.FillEllipse(&white, s * 0.44f, s * 0.7f, s * 0.12f, s * 0.12f);
            }
            break;
        }
        // Index 2 lands here, and so does any index outside 0 to 3, so an unknown value shows the
        // error icon.
        default: {  // error: red disc with a white cross
            Gdiplus::SolidBrush red(Color(255, 0xD9, 0x2B, 0x2B));
            g.FillEllipse(&red, 0.5f, 0.5f, s - 1.0f, s - 1.0f);
            Gdiplus::Pen cross(Color(255, 255, 255, 255), s * 0.11f);
            cross.SetStartCap(Gdiplus::LineCapRound);
            cross.SetEndCap(Gdiplus::LineCapRound);
            g.DrawLine(&cross, s * 0.32f, s * 0.32f, s * 0.68f, s * 0.68f);
            g.DrawLine(&cross, s * 0.68f, s * 0.32f, s * 0.32f, s * 0.68f);
            break;
        }
    }
    return ToIcon(bmp);
}

namespace {

// Takes the colour as 0xRRGGBB; the casts drop the higher bits. 0x2E9E44 gives red 0x2E, green
// 0x9E and blue 0x44.
Gdiplus::Color C(unsigned rgb, BYTE a = 255) {
    return Color(a, static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

void Disc(Gdiplus::Graphics& g, float s, unsigned rgb) {
    Gdiplus::SolidBrush b(C(rgb));
    g.FillEllipse(&b, 0.5f, 0.5f, s - 1.0f, s - 1.0f);
}

// Joins the points, in order, into one open line with rounded ends and corners: two points make a
// bar, three a chevron.
void Stroke(Gdiplus::Graphics& g, float w, unsigned rgb, std::initializer_list<Gdiplus::PointF> pts) {
    Gdiplus::Pen pen(C(rgb), w);
    pen.SetStartCap(Gdiplus::LineCapRound);
    pen.SetEndCap(Gdiplus::LineCapRound);
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    std::vector<Gdiplus::PointF> v(pts);
    g.DrawLines(&pen, v.data(), static_cast<INT>(v.size()));
}

}  // namespace

unique_hicon MakeWindowImage(int index, int size) {
    EnsureGdiplus();
    Gdiplus::Bitmap bmp(size, size, PixelFormat32bppARGB);
    Gdiplus::Graphics g(&bmp);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.Clear(Color(0, 0, 0, 0));
    // The lower limit keeps strokes visible in tiny pictures: size 12 would give 1.33 and is
    // raised to 1.5, while size 18 gives 2.
    const float s = static_cast<float>(size), w = std::max(1.5f, s / 9.0f);
    using P = Gdiplus::PointF;
    switch (index) {
        case 0: {  // protect and boost: green shield with an up arrow
            Gdiplus::PointF shield[5] = {{s * .5f, s * .04f}, {s * .92f, s * .2f}, {s * .82f, s * .7f}, {s * .5f, s * .96f}, {s * .18f, s * .7f}};
            Gdiplus::SolidBrush b(C(0x2E9E44));
            g.FillPolygon(&b, shield, 5);
            Stroke(g, w, 0xFFFFFF, {P(s * .5f, s * .72f), P(s * .5f, s * .3f)});
            Stroke(g, w, 0xFFFFFF, {P(s * .32f, s * .47f), P(s * .5f, s * .29f), P(s * .68f, s * .47f)});
            break;
        }
        case 1:  // ignore: grey disc with a bar
            Disc(g, s, 0x8A8A8A);
            Stroke(g, w, 0xFFFFFF, {P(s * .26f, s * .5f), P(s * .74f, s * .5f)});
            break;
        case 2:  // super-boost: purple disc with a double chevron up
            Disc(g, s, 0x7B4FC9);
            Stroke(g, w, 0xFFFFFF, {P(s * .28f, s * .5f), P(s * .5f, s * .28f), P(s * .72f, s * .5f)});
            Stroke(g, w, 0xFFFFFF, {P(s * .28f, s * .74f), P(s * .5f, s * .52f), P(s * .72f, s * .74f)});
            break;
        case 3:  // system process: dark disc with a gear ring
            Disc(g, s, 0x4A5A6A);
            Stroke(g, w * 1.3f, 0xFFFFFF, {P(s * .5f, s * .22f), P(s * .5f, s * .3f)});
            {
                Gdiplus::Pen pen(C(0xFFFFFF), w);
                g.DrawEllipse(&pen, s * .3f, s * .3f, s * .4f, s * .4f);
            }
            break;
        case 4:  // suppress: blue disc with a down arrow
            Disc(g, s, 0x2F7FC1);
            Stroke(g, w, 0xFFFFFF, {P(s * .5f, s * .26f), P(s * .5f, s * .72f)});
            Stroke(g, w, 0xFFFFFF, {P(s * .3f, s * .52f), P(s * .5f, s * .72f), P(s * .7f, s * .52f)});
            break;
        case 5:  // shrink now: orange disc with arrows pointing inwards
            Disc(g, s, 0xF08A24);
            Stroke(g, w, 0xFFFFFF, {P(s * .22f, s * .5f), P(s * .44f, s * .5f)});
            Stroke(g, w, 0xFFFFFF, {P(s * .78f, s * .5f), P(s * .56f, s * .5f)});
            Stroke(g, w, 0xFFFFFF, {P(s * .36f, s * .38f), P(s * .46f, s * .5f), P(s * .36f, s * .62f)});
            Stroke(g, w, 0xFFFFFF, {P(s * .64f, s * .38f), P(s * .54f, s * .5f), P(s * .64f, s * .62f)});
            break;
        case 7:  // virus check: red disc with a cross-hair
            Disc(g, s, 0xD9342B);
            {
                Gdiplus::Pen pen(C(0xFFFFFF), w);
                g.DrawEllipse(&pen, s * .3f, s * .3f, s * .4f, s * .4f);
            }
            Stroke(g, w, 0xFFFFFF, {P(s * .5f, s * .14f), P(s * .5f, s * .86f)});
            Stroke(g, w, 0xFFFFFF, {P(s * .14f, s * .5f), P(s * .86f, s * .5f)});
            break;
        case 8: {  // web search: magnifier
            Gdiplus::Pen pen(C(0x1E6FC8), w * 1.2f);
            g.DrawEllipse(&pen, s * .12f, s * .12f, s * .5f, s * .5f);
            // The ring's centre is at 0.37 and its radius is 0.25, so its outline crosses the
            // diagonal near 0.55. The thicker handle starts right beside that, at 0.58.
            Stroke(g, w * 1.6f, 0x1E6FC8, {P(s * .58f, s * .58f), P(s * .88f, s * .88f)});
            break;
        }
        case 10:  // sleeping: navy disc with a crescent
            Disc(g, s, 0x203653);
            {
                Gdiplus::SolidBrush moon(C(0xFCCA03));
                g.FillEllipse(&moon, s * .24f, s * .22f, s * .5f, s * .56f);
                // The crescent is what remains of the yellow ellipse once a second one, moved
                // right and up, has covered the rest. The second must be drawn later and in the
                // disc's own colour, or the covered part would show.
                Gdiplus::SolidBrush cut(C(0x203653));
                g.FillEllipse(&cut, s * .38f, s * .16f, s * .5f, s * .56f);
            }
            break;
        case 12:  // cancel
            Disc(g, s, 0xD92B2B);
            Stroke(g, w, 0xFFFFFF, {P(s * .32f, s * .32f), P(s * .68f, s * .68f)});
            Stroke(g, w, 0xFFFFFF, {P(s * .68f, s * .32f), P(s * .32f, s * .68f)});
            break;
        // These are 6, 9 and 11, and any index out of range.
        default: break;  // places without a picture stay transparent
    }
    return ToIcon(bmp);
}

WindowImageList::WindowImageList(int size) : size_(size) {
    EnsureGdiplus();  // started once, before any thread draws
    try {
        // The lambda copies size and does not capture this, so the worker shares no members with
        // the object. The async policy demands a real thread; if none can start, the exception
        // leaves drawing_ without a state, which Get and the destructor both test for.
        drawing_ = std::async(std::launch::async, [size] { return MakeWindowImageList(size); });
    } catch (const std::system_error&) {  // no thread to be had: drawn at the first Get
    }
}

WindowImageList::~WindowImageList() {
    // When Get was never called, the worker may still be drawing. Its finished list is then freed
    // together with the future.
    if (drawing_.valid()) drawing_.wait();
}

// Taking the result empties the future, so later calls skip the wait and return the stored list.
// If the list could not be created, each call tries again on the calling thread. The handle stays
// owned by this object and must not be destroyed by the caller.
HIMAGELIST WindowImageList::Get() {
    if (drawing_.valid()) list_ = drawing_.get();
    if (!list_) list_ = MakeWindowImageList(size_);
    return list_.get();
}

// Returns an empty handle when the image list cannot be created.
unique_himagelist MakeWindowImageList(int size) {
    unique_himagelist list(ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, kWindowImageCount, 0));
    if (!list) return list;
    for (int i = 0; i < kWindowImageCount; ++i) {
        // Blank places are added too, because a picture's position in the list is its index:
        // without the blank at 6, the virus check picture would move from 7 to 6.
        unique_hicon icon = MakeWindowImage(i, size);
        ImageList_AddIcon(list.get(), icon.get());  // the list copies the picture
    }
    return list;
}

}  // namespace quillon::win32
