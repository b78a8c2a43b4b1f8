#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "win32/ui/DrawnIcons.h"
#include "win32/ui/html/HtmlLabel.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {
namespace {

// A hidden top-level window as the parent, and a 16 x 16 image list of one solid green picture.
class HtmlLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent_ = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent_, nullptr);
        images_ = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
        HDC screen = GetDC(nullptr);
        unique_hbitmap bmp(CreateCompatibleBitmap(screen, 16, 16));
        ReleaseDC(nullptr, screen);
        {
            unique_hdc dc(CreateCompatibleDC(nullptr));
            SelectObjectGuard select(dc.get(), bmp.get());
            unique_hbrush green(CreateSolidBrush(RGB(0, 200, 0)));
            RECT r{0, 0, 16, 16};
            FillRect(dc.get(), &r, green.get());
        }
        ImageList_Add(images_, bmp.get(), nullptr);
    }
    void TearDown() override {
        label_.reset();
        if (parent_) DestroyWindow(parent_);
        if (images_) ImageList_Destroy(images_);
    }

    THtmlLabel& MakeLabel(const char* text, int width = 360, int height = 40) {
        label_ = std::make_unique<THtmlLabel>();
        EXPECT_TRUE(label_->Create(parent_, {0, 0, width, height}, 1));
        label_->SetImages(images_);
        label_->SetColors(0x000000, 0xFFFFFF, 0x0000FF);
        label_->SetText(text);
        return *label_;
    }

    // Renders the label into a 32-bit top-down DIB and returns its pixels (0x00RRGGBB).
    std::vector<std::uint32_t> Render(THtmlLabel& label, int& width, int& height) {
        RECT rc{};
        GetClientRect(label.hwnd(), &rc);
        width = rc.right;
        height = rc.bottom;
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
        void* bits = nullptr;
        unique_hbitmap dib(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        unique_hdc dc(CreateCompatibleDC(nullptr));
        std::vector<std::uint32_t> out;
        if (!dib || !dc) return out;
        {
            SelectObjectGuard select(dc.get(), dib.get());
            label.PaintTo(dc.get(), width, height);
            GdiFlush();
            const auto* p = static_cast<const std::uint32_t*>(bits);
            out.assign(p, p + static_cast<std::size_t>(width) * height);
        }
        for (auto& px : out) px &= 0xFFFFFF;
        return out;
    }

    const html::THtmlBox* Box(THtmlLabel& label, const char* content) {
        for (const auto& b : label.Layout().Boxes)
            if (b.Content == content) return &b;
        return nullptr;
    }

    // Pixels in the rectangle that satisfy `pred`.
    template <typename Pred>
    static int Count(const std::vector<std::uint32_t>& px, int width, const html::TRect& r, Pred pred) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += pred(px[static_cast<std::size_t>(y) * width + x]) ? 1 : 0;
        return n;
    }
    static int R(std::uint32_t c) { return c >> 16 & 0xFF; }
    static int G(std::uint32_t c) { return c >> 8 & 0xFF; }
    static int B(std::uint32_t c) { return c & 0xFF; }

    HWND parent_ = nullptr;
    HIMAGELIST images_ = nullptr;
    std::unique_ptr<THtmlLabel> label_;
};

TEST_F(HtmlLabelTest, DrawsColourImageLinkAndBold) {
    THtmlLabel& label =
        MakeLabel("<b>Bold</b> <font color=\"#ff0000\">RED</font> <img src=\"idx:0\"> <a href=\"go\">link</a>");
    int w = 0, h = 0;
    const auto px = Render(label, w, h);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(w) * h);

    const html::THtmlBox* red = Box(label, "RED");
    const html::THtmlBox* img = Box(label, "idx:0");
    const html::THtmlBox* link = Box(label, "link");
    ASSERT_TRUE(red && img && link);
    EXPECT_EQ(img->Rect.Width(), 16);
    EXPECT_GT(Count(px, w, red->Rect, [](auto c) { return R(c) > 150 && G(c) < 110 && B(c) < 110; }), 5);
    const std::uint32_t mid = px[static_cast<std::size_t>(img->Rect.Top + 8) * w + img->Rect.Left + 8];
    EXPECT_EQ(mid, 0x00C800u);  // the picture of the image list
    EXPECT_GT(Count(px, w, link->Rect, [](auto c) { return B(c) > 150 && R(c) < 110 && G(c) < 110; }), 5);
    // nothing drawn outside the text: the right end of the label is background
    EXPECT_EQ(px[static_cast<std::size_t>(h / 2) * w + (w - 2)], 0xFFFFFFu);
    // pictures made for half the window's DPI are drawn twice as large
    label.SetImages(images_, 48);
    EXPECT_EQ(Box(label, "idx:0")->Rect.Width(), 32);

    // bold puts more ink on the same word
    const auto ink = [&](const char* text) {
        THtmlLabel& l = MakeLabel(text);
        int lw = 0, lh = 0;
        const auto p = Render(l, lw, lh);
        return Count(p, lw, {0, 0, lw, lh}, [](auto c) { return R(c) + G(c) + B(c) < 384; });
    };
    EXPECT_GT(ink("<b>Bold</b>"), ink("Bold") + 5);
}

// List pictures are drawn once over the colour under them and then copied: the label's
// background, or the colour of the box they stand in; stretched ones as well.
TEST_F(HtmlLabelTest, KeptPicturesAreWhatDrawingThemOverTheirBackgroundGives) {
    unique_himagelist alpha = MakeWindowImageList(16);  // the program's pictures: alpha edges
    ASSERT_TRUE(alpha);
    for (const int designDpi : {96, 48}) {  // 48: made for half the DPI, drawn stretched to 32 pixels
        THtmlLabel& label = MakeLabel(
            "<img src=\"idx:4\"> a <font bgcolor=\"#FFE0A0\"><img src=\"idx:7\"></font> b <img src=\"idx:4\">", 360, 48);
        label.SetImages(alpha.get(), designDpi);
        const int size = designDpi == 96 ? 16 : 32;
        std::vector<const html::THtmlBox*> pictures;
        for (const auto& b : label.Layout().Boxes)
            if (b.BoxKind == html::THtmlBox::Kind::Image) pictures.push_back(&b);
        ASSERT_EQ(pictures.size(), 3u);
        for (int pass = 0; pass < 2; ++pass) {  // drawn, then copied
            int w = 0, h = 0;
            const auto px = Render(label, w, h);
            for (std::size_t i = 0; i < pictures.size(); ++i) {
                const html::TRect r = pictures[i]->Rect;
                ASSERT_EQ(r.Width(), size);
                const COLORREF under = i == 1 ? RGB(0xFF, 0xE0, 0xA0) : RGB(0xFF, 0xFF, 0xFF);
                // The reference: the picture drawn straight onto that colour.
                BITMAPINFO bi{};
                bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB};
                void* bits = nullptr;
                unique_hbitmap dib(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
                unique_hdc dc(CreateCompatibleDC(nullptr));
                SelectObjectGuard select(dc.get(), dib.get());
                const RECT all{0, 0, size, size};
                unique_hbrush brush(CreateSolidBrush(under));
                FillRect(dc.get(), &all, brush.get());
                const int index = i == 1 ? 7 : 4;
                if (size == 16) {
                    ImageList_Draw(alpha.get(), index, dc.get(), 0, 0, ILD_NORMAL);
                } else {
                    unique_hicon icon(ImageList_GetIcon(alpha.get(), index, ILD_NORMAL));
                    DrawIconEx(dc.get(), 0, 0, icon.get(), size, size, 0, nullptr, DI_NORMAL);
                }
                GdiFlush();
                const auto* ref = static_cast<const std::uint32_t*>(bits);
                int differing = 0, shown = 0;
                const std::uint32_t back = static_cast<std::uint32_t>(GetRValue(under)) << 16 |
                                           static_cast<std::uint32_t>(GetGValue(under)) << 8 | GetBValue(under);
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x) {
                        const std::uint32_t want = ref[y * size + x] & 0xFFFFFF;
                        differing += px[static_cast<std::size_t>(r.Top + y) * w + r.Left + x] != want;
                        shown += want != back;
                    }
                EXPECT_GT(shown, 20) << "picture " << i << " shows";
                EXPECT_EQ(differing, 0) << "picture " << i << ", pass " << pass << ", made for " << designDpi << " DPI";
            }
        }
    }
}

TEST_F(HtmlLabelTest, HighContrastDrawsTextLinksAndBackgroundInTheSystemsColours) {
    THtmlLabel& label = MakeLabel("<b>Bold</b> <font color=\"#ff0000\">RED</font> <a href=\"go\">link</a>");
    // Black background, white text, yellow highlight: none of them is a colour of the mark-up.
    label.HighContrast = [] { return std::optional(ui::access::THighContrastPalette{0x000000, 0xFFFFFF, 0xFFFF00}); };
    int w = 0, h = 0;
    const auto px = Render(label, w, h);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(w) * h);
    EXPECT_EQ(px[static_cast<std::size_t>(h / 2) * w + (w - 2)], 0x000000u) << "the white background becomes the window colour";
    const auto lit = [&](const char* box, auto pred) { return Count(px, w, Box(label, box)->Rect, pred); };
    ASSERT_TRUE(Box(label, "RED") && Box(label, "link") && Box(label, "Bold"));
    // Red and blue become the highlight colour (yellow): strong ones keep standing out.
    EXPECT_EQ(lit("RED", [](auto c) { return R(c) > 150 && G(c) < 110; }), 0) << "no red left";
    EXPECT_GT(lit("RED", [](auto c) { return R(c) > 150 && G(c) > 150 && B(c) < 110; }), 5);
    EXPECT_EQ(lit("link", [](auto c) { return B(c) > 150 && R(c) < 110; }), 0) << "no blue left";
    // Black text becomes the text colour (white) on the black window colour.
    EXPECT_GT(lit("Bold", [](auto c) { return R(c) > 150 && G(c) > 150 && B(c) > 150; }), 5);

    label.HighContrast = [] { return std::optional<ui::access::THighContrastPalette>(); };  // off again
    const auto normal = Render(label, w, h);
    EXPECT_EQ(normal[static_cast<std::size_t>(h / 2) * w + (w - 2)], 0xFFFFFFu);
}

TEST_F(HtmlLabelTest, ANewFigureRedrawsOnlyItsPartAndLooksLikeAFullPaint) {
    const char* before = "<img src=\"idx:0\"> <b>Anwendung</b>: <a href=\"go\">prog</a> <font color=\"#0000A0\">(1,25 %)</font>";
    const char* after = "<img src=\"idx:0\"> <b>Anwendung</b>: <a href=\"go\">prog</a> <font color=\"#0000A0\">(47,75 %)</font>";
    THtmlLabel& label = MakeLabel(before);
    ShowWindow(parent_, SW_SHOWNOACTIVATE);  // only a shown window has an update area
    UpdateWindow(parent_);
    int w = 0, h = 0;
    // The label's back buffer as the last paint left it.
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 360, -40, 1, 32, BI_RGB};
    void* bits = nullptr;
    unique_hbitmap dib(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    unique_hdc dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dib && dc);
    SelectObjectGuard select(dc.get(), dib.get());
    label.PaintTo(dc.get(), 360, 40);
    ValidateRect(label.hwnd(), nullptr);

    label.SetText(after);
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(label.hwnd(), &update, FALSE));
    const html::THtmlBox* figure = Box(label, "(47,75 %)");
    ASSERT_NE(figure, nullptr);
    EXPECT_LE(update.left, figure->Rect.Left);
    EXPECT_GE(update.right, figure->Rect.Right);
    EXPECT_GT(update.left, Box(label, "prog")->Rect.Left);  // the picture, the title and the link stay

    label.PaintTo(dc.get(), 360, 40, &update);  // what the paint message does with the update area
    GdiFlush();
    std::vector<std::uint32_t> partial(static_cast<const std::uint32_t*>(bits),
                                       static_cast<const std::uint32_t*>(bits) + 360 * 40);
    for (auto& px : partial) px &= 0xFFFFFF;
    const auto full = Render(label, w, h);
    ASSERT_EQ(full.size(), partial.size());
    int differ = 0;
    for (std::size_t i = 0; i < full.size(); ++i) differ += full[i] != partial[i] ? 1 : 0;
    EXPECT_EQ(differ, 0);

    // A text that moves the link is redrawn as a whole.
    ValidateRect(label.hwnd(), nullptr);
    label.SetText("<img src=\"idx:0\"> <b>Anwendung</b>: <a href=\"go\">programm</a> (1 %)");
    ASSERT_TRUE(GetUpdateRect(label.hwnd(), &update, FALSE));
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.right, 360);
}

TEST_F(HtmlLabelTest, LinkHoverHintCursorAndClick) {
    THtmlLabel& label = MakeLabel("Name: <a href=\"4711\">Programm</a> <a href=\"google\">G</a>");
    std::vector<std::string> clicked;
    label.OnAnchorClick = [&](const std::string& a) { clicked.push_back(a); };
    label.OnAnchorHint = [](const std::string& a) { return a == "google" ? std::string("Google-Suche") : std::string(); };
    const html::TRect r0 = label.Layout().Links[0].Region[0];
    const html::TRect r1 = label.Layout().Links[1].Region[0];
    const LPARAM at0 = MAKELPARAM((r0.Left + r0.Right) / 2, (r0.Top + r0.Bottom) / 2);
    const LPARAM at1 = MAKELPARAM((r1.Left + r1.Right) / 2, (r1.Top + r1.Bottom) / 2);

    // The hint's tooltip window is made when a link first has a hint, not with the label.
    const auto tooltips = [] {
        int n = 0;
        for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w;
             w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            n += pid == GetCurrentProcessId() ? 1 : 0;
        }
        return n;
    };
    const int before = tooltips();
    SendMessageW(label.hwnd(), WM_MOUSEMOVE, 0, at0);  // a link without a hint
    EXPECT_EQ(tooltips(), before);
    SendMessageW(label.hwnd(), WM_MOUSEMOVE, 0, at1);
    EXPECT_EQ(label.HoverLink(), 1);
    EXPECT_EQ(label.CurrentHint(), "Google-Suche");
    EXPECT_EQ(tooltips(), before + 1);
    EXPECT_TRUE(SendMessageW(label.hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(label.hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));

    SendMessageW(label.hwnd(), WM_MOUSEMOVE, 0, at0);
    EXPECT_EQ(label.HoverLink(), 0);
    EXPECT_EQ(label.CurrentHint(), "");  // the id link has no hint
    SendMessageW(label.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at0);
    SendMessageW(label.hwnd(), WM_LBUTTONUP, 0, at0);
    SendMessageW(label.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at0);
    SendMessageW(label.hwnd(), WM_LBUTTONUP, 0, at1);  // released over another link: no click
    EXPECT_EQ(clicked, std::vector<std::string>{"4711"});

    SendMessageW(label.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));  // over plain text
    EXPECT_EQ(label.HoverLink(), -1);
    EXPECT_FALSE(SendMessageW(label.hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(label.hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
}

// Wine asks where the mouse is every few hundred milliseconds for each window that wants to hear
// it leave, also while it rests: the label wants that only while a link is lit.
TEST_F(HtmlLabelTest, AsksToHearTheMouseLeaveOnlyWhileALinkIsLit) {
    THtmlLabel& label = MakeLabel("Name: <a href=\"4711\">Programm</a>");
    SetWindowPos(parent_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    const html::TRect r = label.Layout().Links[0].Region[0];
    const auto moveTo = [&](int x, int y) {
        POINT pt{x, y};
        ClientToScreen(label.hwnd(), &pt);
        SetCursorPos(pt.x, pt.y);
        SendMessageW(label.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    };
    const auto asked = [&] {
        TRACKMOUSEEVENT q{sizeof(q), TME_QUERY};
        return TrackMouseEvent(&q) && q.hwndTrack == label.hwnd() && (q.dwFlags & TME_LEAVE) != 0;
    };
    moveTo(1, 1);  // plain text
    EXPECT_EQ(label.HoverLink(), -1);
    EXPECT_FALSE(asked());
    moveTo((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    EXPECT_EQ(label.HoverLink(), 0);
    EXPECT_TRUE(asked());
    moveTo(1, 1);
    EXPECT_EQ(label.HoverLink(), -1);
    EXPECT_FALSE(asked()) << "off the link the label no longer asks";
    moveTo((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    SetCursorPos(600, 600);  // away from the window: the leave unlights the link
    MSG msg;
    const DWORD end = GetTickCount() + 3000;
    while (label.HoverLink() != -1 && GetTickCount() < end) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(20);
    }
    EXPECT_EQ(label.HoverLink(), -1);
}

TEST_F(HtmlLabelTest, SizesToTextOrWraps) {
    THtmlLabel& label = MakeLabel("Ermittle höchste CPU-Belastung...", 10, 10);
    int reported = 0;
    label.OnAutoSized = [&](int w, int) { reported = w; };
    label.SetAutoSize(true);
    RECT rc{};
    GetClientRect(label.hwnd(), &rc);
    EXPECT_EQ(rc.right, label.Layout().Width);
    EXPECT_EQ(rc.bottom, label.Layout().Height);
    EXPECT_EQ(reported, rc.right);
    const int oneLine = label.Layout().Height;

    label.SetAutoSize(false);
    SetWindowPos(label.hwnd(), nullptr, 0, 0, rc.right / 2, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_GE(label.Layout().Height, 2 * oneLine);  // wrapped to the narrower width
}

}  // namespace
}  // namespace quillon::win32
