#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "win32/ui/html/HtmlLabel.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {
namespace {

std::string Lines(int count, const std::string& tail = {}) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "Zeile " + std::to_string(i) + "<br>";
    return text + tail;
}

// A scrollable label of 300 x 120 client pixels (black on white) on a hidden parent.
class HtmlLabelScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent_ = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 500, 300, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent_, nullptr);
        ASSERT_TRUE(label_.Create(parent_, {0, 0, 300, 120}, 1));
        label_.SetColors(0x000000, 0xFFFFFF, 0x0000FF);
        label_.SetScrollable(true);
    }
    void TearDown() override {
        if (parent_) DestroyWindow(parent_);
    }

    SCROLLINFO Info() {
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_ALL;
        GetScrollInfo(label_.hwnd(), SB_VERT, &si);
        return si;
    }
    RECT Client() {
        RECT rc{};
        GetClientRect(label_.hwnd(), &rc);
        return rc;
    }
    // The client area as the label paints it (0x00RRGGBB, rows top-down).
    std::vector<std::uint32_t> Render() {
        const RECT rc = Client();
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), rc.right, -rc.bottom, 1, 32, BI_RGB};
        void* bits = nullptr;
        unique_hbitmap dib(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        unique_hdc dc(CreateCompatibleDC(nullptr));
        std::vector<std::uint32_t> out;
        if (!dib || !dc) return out;
        SelectObjectGuard select(dc.get(), dib.get());
        label_.PaintTo(dc.get(), rc.right, rc.bottom);
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits);
        out.assign(p, p + static_cast<std::size_t>(rc.right) * rc.bottom);
        for (auto& px : out) px &= 0xFFFFFF;
        return out;
    }
    static int DarkPixels(const std::vector<std::uint32_t>& px, int width, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t c = px[static_cast<std::size_t>(y) * width + x];
                n += (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF) < 384 ? 1 : 0;
            }
        return n;
    }

    HWND parent_ = nullptr;
    THtmlLabel label_;
};

TEST_F(HtmlLabelScrollTest, BarOnlyWhenTheTextIsTallerThanTheArea) {
    label_.SetText("Ein kurzer <b>Hinweis</b>.");
    EXPECT_FALSE(label_.HasScrollBar());
    EXPECT_EQ(Client().right, 300);  // the whole width stays with the text

    label_.SetText(Lines(40));
    ASSERT_TRUE(label_.HasScrollBar());
    const RECT rc = Client();
    EXPECT_LT(rc.right, 300);
    const SCROLLINFO si = Info();
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax + 1, label_.Layout().Height);
    EXPECT_EQ(static_cast<int>(si.nPage), rc.bottom);

    // back to a short text: the bar goes and the text has the whole width again
    label_.SetText("kurz");
    EXPECT_FALSE(label_.HasScrollBar());
    EXPECT_EQ(Client().right, 300);

    // a label that was not made scrollable never gets a bar, however long its text
    label_.SetScrollable(false);
    label_.SetText(Lines(40));
    EXPECT_FALSE(label_.HasScrollBar());
    EXPECT_EQ(label_.ScrollPos(), 0);
}

TEST_F(HtmlLabelScrollTest, LongParagraphWrapsBesideTheBar) {
    std::string words;
    for (int i = 0; i < 300; ++i) words += "Wort" + std::to_string(i) + " ";
    label_.SetText(words);
    ASSERT_TRUE(label_.HasScrollBar());
    const int width = Client().right;
    int lastTop = 0;
    for (const html::THtmlBox& box : label_.Layout().Boxes) {
        EXPECT_LE(box.Rect.Right, width) << box.Content;
        lastTop = std::max(lastTop, box.Rect.Top);
    }
    EXPECT_LE(label_.Layout().Width, width);
    EXPECT_GT(lastTop, Client().bottom);  // wrapped into lines below the area
}

TEST_F(HtmlLabelScrollTest, BarWheelAndKeysMoveTheContent) {
    label_.SetText(Lines(40));
    ASSERT_TRUE(label_.HasScrollBar());
    const RECT rc = Client();
    const int maxPos = label_.Layout().Height - rc.bottom;
    const auto top = Render();

    SendMessageW(label_.hwnd(), WM_VSCROLL, SB_LINEDOWN, 0);
    const int line = label_.ScrollPos();
    ASSERT_GT(line, 0);
    EXPECT_EQ(Info().nPos, line);
    // the picture moved up by exactly the offset
    const auto down = Render();
    ASSERT_EQ(down.size(), top.size());
    int same = 0, rows = rc.bottom - line;
    for (int y = 0; y < rows; ++y)
        same += std::equal(down.begin() + static_cast<std::ptrdiff_t>(y) * rc.right,
                           down.begin() + static_cast<std::ptrdiff_t>(y + 1) * rc.right,
                           top.begin() + static_cast<std::ptrdiff_t>(y + line) * rc.right)
                    ? 1
                    : 0;
    EXPECT_EQ(same, rows);
    EXPECT_NE(down, top);

    UINT wheelLines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &wheelLines, 0);
    SendMessageW(label_.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(label_.ScrollPos(), std::min<int>(maxPos, line + static_cast<int>(wheelLines) * line));
    SendMessageW(label_.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(label_.ScrollPos(), line);
    // half a notch, twice: one notch
    SendMessageW(label_.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
    SendMessageW(label_.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
    EXPECT_EQ(label_.ScrollPos(), 0);  // clamped at the top

    struct Case {
        WPARAM key;
        int expected;
    };
    for (const Case c : {Case{VK_END, maxPos}, Case{VK_UP, maxPos - line}, Case{VK_HOME, 0}, Case{VK_NEXT, rc.bottom},
                         Case{VK_DOWN, rc.bottom + line}, Case{VK_PRIOR, line}, Case{VK_PRIOR, 0}}) {
        SendMessageW(label_.hwnd(), WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(label_.ScrollPos(), c.expected) << "key " << c.key;
        EXPECT_EQ(Info().nPos, c.expected);
    }
    SendMessageW(label_.hwnd(), WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(label_.ScrollPos(), maxPos);
    // the last line is in view at the bottom
    const auto bottom = Render();
    EXPECT_GT(DarkPixels(bottom, rc.right, rc.bottom - line, rc.bottom), 5);

    // a new text starts at its top
    label_.SetText(Lines(50));
    EXPECT_EQ(label_.ScrollPos(), 0);
    EXPECT_EQ(Info().nPos, 0);
}

TEST_F(HtmlLabelScrollTest, LinkBelowTheFoldIsHitWhereItIsShown) {
    label_.SetText(Lines(30, "Mehr unter <a href=\"unten\">Details</a>"));
    ASSERT_TRUE(label_.HasScrollBar());
    std::vector<std::string> clicked;
    label_.OnAnchorClick = [&](const std::string& a) { clicked.push_back(a); };
    const html::TRect r = label_.Layout().Links[0].Region[0];
    ASSERT_GT(r.Top, Client().bottom);  // not in view at first

    SendMessageW(label_.hwnd(), WM_KEYDOWN, VK_END, 0);
    const int pos = label_.ScrollPos();
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2 - pos;
    ASSERT_GE(y, 0);
    ASSERT_LT(y, Client().bottom);
    // drawn there in the link colour
    const auto px = Render();
    int blue = 0;
    for (int yy = r.Top - pos; yy < r.Bottom - pos; ++yy)
        for (int xx = r.Left; xx < r.Right; ++xx) {
            const std::uint32_t c = px[static_cast<std::size_t>(yy) * Client().right + xx];
            blue += (c & 0xFF) > 150 && (c >> 16 & 0xFF) < 110 ? 1 : 0;
        }
    EXPECT_GT(blue, 5);
    const LPARAM at = MAKELPARAM(x, y);
    SendMessageW(label_.hwnd(), WM_MOUSEMOVE, 0, at);
    EXPECT_EQ(label_.HoverLink(), 0);
    SendMessageW(label_.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(label_.hwnd(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(clicked, std::vector<std::string>{"unten"});

    // scrolled back to the top the same point is plain text
    SendMessageW(label_.hwnd(), WM_KEYDOWN, VK_HOME, 0);
    SendMessageW(label_.hwnd(), WM_MOUSEMOVE, 0, at);
    EXPECT_EQ(label_.HoverLink(), -1);
}

TEST_F(HtmlLabelScrollTest, HostileLengthsFinish) {
    // 2 000 lines: the range covers them all and the end can be reached and drawn
    label_.SetText(Lines(2000));
    ASSERT_TRUE(label_.HasScrollBar());
    EXPECT_EQ(Info().nMax + 1, label_.Layout().Height);
    label_.ScrollTo(INT_MAX);
    EXPECT_EQ(label_.ScrollPos(), label_.Layout().Height - Client().bottom);
    const auto px = Render();
    EXPECT_GT(DarkPixels(px, Client().right, 0, Client().bottom), 50);

    // one word of 100 000 letters: one line, no bar, drawn without hanging
    label_.SetText(std::string(100000, 'W'));
    EXPECT_FALSE(label_.HasScrollBar());
    EXPECT_EQ(label_.ScrollPos(), 0);
    const auto word = Render();
    EXPECT_GT(DarkPixels(word, Client().right, 0, Client().bottom), 50);
    // drawn like any word that runs past the edge: the same picture as 200 letters
    label_.SetText(std::string(200, 'W'));
    ASSERT_GT(label_.Layout().Width, Client().right);
    EXPECT_EQ(Render(), word);

    // many long words wrap one per line and scroll
    std::string words;
    for (int i = 0; i < 50; ++i) words += std::string(2000, 'x') + " ";
    label_.SetText(words);
    EXPECT_TRUE(label_.HasScrollBar());
    SendMessageW(label_.hwnd(), WM_KEYDOWN, VK_END, 0);
    EXPECT_GT(label_.ScrollPos(), 0);
}

}  // namespace
}  // namespace quillon::win32
