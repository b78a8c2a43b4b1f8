// Pixels of the drawn controls: the memory pie keeps its labels inside its area, button
// captions keep their distance from the edges.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <vector>

#include "win32/ui/Painter.h"
#include "win32/ui/Widgets.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {
namespace {

constexpr std::uint32_t kSentinel = 0x00FF00;  // a colour no control here draws

// A 32-bit canvas filled with the sentinel colour; pixel (x, y) as 0xRRGGBB.
struct Canvas {
    int width, height;
    void* bits = nullptr;
    unique_hdc dc{CreateCompatibleDC(nullptr)};
    unique_hbitmap bmp;
    HGDIOBJ old = nullptr;
    UINT dpi;
    FontCache fonts;

    Canvas(int w, int h, UINT dpi = 96, std::uint32_t fill = kSentinel) : width(w), height(h), dpi(dpi), fonts(dpi) {
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
        bmp.reset(CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        old = SelectObject(dc.get(), bmp.get());
        SetBkMode(dc.get(), TRANSPARENT);
        for (int i = 0; i < w * h; ++i) static_cast<std::uint32_t*>(bits)[i] = fill;
    }
    ~Canvas() { SelectObject(dc.get(), old); }
    void Paint(Widget& w) {
        {
            Painter p(dc.get(), dpi, fonts);
            w.Paint(p, WidgetState{});
            p.G().Flush();
        }
        GdiFlush();
    }
    std::uint32_t At(int x, int y) const { return static_cast<const std::uint32_t*>(bits)[y * width + x] & 0xFFFFFF; }
};

bool IsInk(std::uint32_t c, int threshold) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return (r * 299 + g * 587 + b * 114) / 1000 < threshold;
}

TEST(DrawnWidgets, PieLabelsStayInsideTheChartArea) {
    // The chart repaints only its own area: anything drawn beyond it is cut on the first paint
    // and left standing, half overwritten, by the next ones.
    struct Case {
        const char* what;
        std::vector<ui::TPieSlice> slices;
    };
    const Case cases[] = {
        {"small used slice next to 12 o'clock", {{"Frei", 95, 0xCFEFC0}, {"Belegt", 5, 0xFF0000}}},
        {"small used slice of a narrow pie", {{"Frei", 88, 0xD7EBFF}, {"Belegt", 12, 0x203653}}},
        {"small overload at the right", {{"Frei", 20, 0xCFEFC0}, {"Überlast", 3, 0xF0FD82}, {"Belegt", 77, 0xFF0000}}},
        {"two small slices side by side", {{"Frei", 90, 0xCFEFC0}, {"+Reserve", 4, 0xF0FD82}, {"Belegt", 6, 0xFF0000}}},
        {"small free slice at the right", {{"Frei", 4, 0xCFEFC0}, {"Belegt", 96, 0xFF0000}}},
    };
    for (const Case& c : cases) {
        Canvas canvas(420, 420);
        ui::TPieChart chart{"Chart1", {}, c.slices};
        PieWidget pie(chart, {});
        const ui::TBounds area{100, 100, 212, 212};
        pie.bounds = [area] { return area; };
        canvas.Paint(pie);
        int outside = 0, inkInside = 0;
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x) {
                const bool in = area.Contains(x, y);
                const std::uint32_t px = canvas.At(x, y);
                // anti-aliased edges may reach one pixel beyond
                const bool nearEdge = x >= area.Left - 1 && x <= area.Right() && y >= area.Top - 1 && y <= area.Bottom();
                if (!in && !nearEdge && px != kSentinel) ++outside;
                if (in && IsInk(px, 90)) ++inkInside;
            }
        EXPECT_EQ(outside, 0) << c.what;
        EXPECT_GT(inkInside, 20) << c.what << ": the labels are drawn";
    }
}

TEST(DrawnWidgets, ButtonCaptionsKeepTheirPaddingAndFit) {
    struct Case {
        const char* caption;
        int width;
    };
    const Case cases[] = {
        {"Einstellungen auf Standardwerte zurücksetzen", 340},  // touched both edges before
        {"Ausgeblendete Nachrichten reaktivieren", 300},
        {"&Ja", 80},
    };
    for (const Case& c : cases) {
        Canvas canvas(c.width + 40, 60);
        ui::TButton model;
        model.Caption = c.caption;
        PushButtonWidget button(model, {}, {}, kPanelButtonColors);
        const ui::TBounds b{20, 10, c.width, 28};
        button.bounds = [b] { return b; };
        canvas.Paint(button);
        // Caption ink (dark blue on the pale face) between the border and the padding.
        int left = c.width, right = -1;
        for (int y = b.Top + 3; y < b.Bottom() - 3; ++y)
            for (int x = b.Left + 3; x < b.Right() - 3; ++x)
                if (IsInk(canvas.At(x, y), 120)) {
                    left = std::min(left, x - b.Left);
                    right = std::max(right, x - b.Left);
                }
        ASSERT_GE(right, 0) << c.caption << ": no caption drawn";
        EXPECT_GE(left, kCaptionPadding - 1) << c.caption;
        EXPECT_LE(right, c.width - kCaptionPadding) << c.caption;
        // and the whole caption: the font it is drawn with fits the room inside the padding
        Painter p(canvas.dc.get(), 96, canvas.fonts);
        const FontSpec f = FitCaptionFont(p, c.caption, FontSpec{13, true}, c.width - 2 * kCaptionPadding);
        EXPECT_LE(p.Measure(c.caption[0] == '&' ? c.caption + 1 : c.caption, f).cx, c.width - 2 * kCaptionPadding) << c.caption;
        EXPECT_GE(f.pixels, 10);
    }
}

TEST(DrawnWidgets, SearchIconIsAMagnifierAtEveryDpi) {
    // Drawn with lines: the font glyph it replaces showed as an empty box where the font lacks it.
    for (const UINT dpi : {96u, 144u}) {
        const ui::TBounds b{0, 0, 22, 30};  // design pixels, as in front of the search box
        Canvas canvas(MulDiv(b.Width, static_cast<int>(dpi), 96), MulDiv(b.Height, static_cast<int>(dpi), 96), dpi, 0xFFFFFF);
        SearchIconWidget icon(Fixed(0x638EBF));
        icon.bounds = [b] { return b; };
        canvas.Paint(icon);
        auto ink = [&](double x96, double y96) {  // the darker of a 3 x 3 neighbourhood
            const int x = static_cast<int>(x96 * dpi / 96), y = static_cast<int>(y96 * dpi / 96);
            bool any = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) any = any || IsInk(canvas.At(x + dx, y + dy), 200);
            return any;
        };
        // lens centred at (9, 13) with radius 6, handle towards (18, 22)
        EXPECT_TRUE(ink(9, 7)) << dpi << ": top of the lens";
        EXPECT_TRUE(ink(3, 13)) << dpi << ": left of the lens";
        EXPECT_TRUE(ink(9, 19)) << dpi << ": bottom of the lens";
        EXPECT_FALSE(ink(9, 13)) << dpi << ": the lens is open";
        EXPECT_TRUE(ink(16, 20)) << dpi << ": the handle";
        EXPECT_FALSE(ink(3, 22)) << dpi << ": nothing at the lower left (no box)";
        EXPECT_FALSE(ink(18, 5)) << dpi << ": nothing at the upper right (no box)";
    }
}

}  // namespace
}  // namespace quillon::win32

namespace quillon::win32 {
namespace {

// The dials repaint every second; their steady parts are kept and copied. A copy must be what
// drawing the whole dial in its place gives, and a change of a steady part is drawn anew.
TEST(DrawnWidgets, DialsDrawnFromKeptFacesLookAsDrawnWhole) {
    constexpr ui::TColor kUnder = 0xF5F8FD;
    ui::TGauge memory;
    memory.Bounds = {33, 21, 211, 211};  // odd places: at 144 DPI they start within a pixel
    memory.HasSections = true;
    memory.Sections = {{{0x00C000, 0, 60}, {0xFFD000, 60, 85}, {0xE00000, 85, 100}}};
    memory.ThresholdSpan = 70;
    ui::TGauge core;
    core.Bounds = {17, 9, 91, 91};
    core.Text = "Kern 1";
    core.BackColor = 0x203653;
    for (const UINT dpi : {96u, 144u}) {
        for (ui::TGauge* g : {&memory, &core}) {
            PictureCache cache;
            GaugeWidget kept([&] { return g; }, ',', {}, kUnder);
            GaugeWidget whole([&] { return g; }, ',', {});
            kept.bounds = whole.bounds = [&] { return g->Bounds; };
            const auto paint = [&](Widget& w, PictureCache* pictures, Canvas& canvas) {
                {
                    Painter p(canvas.dc.get(), dpi, canvas.fonts, pictures);
                    p.Fill({0, 0, 400, 400}, kUnder);
                    w.Paint(p, WidgetState{});
                    p.G().Flush();
                }
                GdiFlush();
            };
            const auto differing = [](const Canvas& a, const Canvas& b) {
                int n = 0;
                for (int y = 0; y < a.height; ++y)
                    for (int x = 0; x < a.width; ++x) n += a.At(x, y) != b.At(x, y);
                return n;
            };
            const std::pair<double, int> steps[] = {{37.25, 70}, {81.5, 70}, {81.5, 55}};  // value, threshold
            for (const auto& [value, threshold] : steps) {
                g->Value = value;
                g->ThresholdSpan = threshold;
                Canvas fromCache(400, 400, dpi), drawn(400, 400, dpi);
                paint(kept, &cache, fromCache);
                paint(whole, nullptr, drawn);
                EXPECT_EQ(differing(fromCache, drawn), 0) << g->Text << " at " << dpi << " DPI, value " << value
                                                          << ", threshold " << threshold;
            }
            // The value moved without a new face; the memory dial's threshold made a second one.
            EXPECT_EQ(cache.Count(), g->HasSections ? 2u : 1u) << g->Text << " at " << dpi << " DPI";
        }
    }
}

}  // namespace
}  // namespace quillon::win32
