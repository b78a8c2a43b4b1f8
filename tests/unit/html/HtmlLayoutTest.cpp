#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/ProcessEngine.h"
#include "ui/html/FixedPitchCanvas.h"
#include "ui/html/HtmlColor.h"
#include "ui/html/HtmlLayout.h"
#include "ui/html/ImageCache.h"
#include "ui/html/MiniHtml.h"
#include "util/Format.h"

// Fixed metrics at 96 DPI and 9 pt: characters 6 px wide (7 bold), lines 16 px, pictures 16 px.
namespace quillon::html {
namespace {

THtmlLayout Layout(const char* html, int maxWidth = 0, bool rtl = false, int dpi = 96) {
    TFixedPitchCanvas canvas(dpi);
    TLayoutOptions o;
    o.MaxWidth = maxWidth;
    o.RightToLeft = rtl;
    return LayoutHtml(TMiniHTML(html), canvas, o);
}

// The rectangles of the boxes, in document order.
std::vector<TRect> Rects(const THtmlLayout& l) {
    std::vector<TRect> out;
    for (const auto& b : l.Boxes) out.push_back(b.Rect);
    return out;
}

TEST(HtmlLayout, MeasuresStylesLinesAndDpi) {
    const struct {
        const char* html;
        int maxWidth;
        int dpi;
        int width, height;
    } cases[] = {
        {"ab<b>cd</b>", 0, 96, 26, 16},
        {"a<br>bb<br><br>c", 0, 96, 12, 64},  // an empty line has the font's height
        {"a<br>", 0, 96, 6, 16},              // a closing BR adds no line
        {"<font size=\"+9\">X</font>", 0, 96, 12, 32},
        {"<font size=\"18\">X</font>", 0, 96, 12, 32},
        {"<big>X</big><small>y</small><sup>z</sup>", 0, 96, 7 + 4 + 4, 18},  // 11, 6 and 6 pt
        {"<img src=\"idx:1\" width=\"10\" height=\"20\" hspace=\"3\" vspace=\"2\">", 0, 96, 16, 24},
        {"<img src=\"nothing.png\">", 0, 96, 0, 0},  // unknown picture without size
        {"ab<img=\"idx:5\">", 0, 192, 24 + 32, 32},  // twice the DPI: twice the pixels
        {"aaa bbb ccc", 50, 96, 48, 32},             // wraps between words
        {"aaaaaaaaaa", 30, 96, 60, 16},              // a word wider than the line stays whole
    };
    for (const auto& c : cases) {
        const THtmlLayout l = Layout(c.html, c.maxWidth, false, c.dpi);
        EXPECT_EQ(l.Width, c.width) << c.html;
        EXPECT_EQ(l.Height, c.height) << c.html;
    }
}

TEST(HtmlLayout, PlacesAlignedPartsImagesAndWrappedWords) {
    EXPECT_EQ(Rects(Layout("<p align=\"left\" float=\"left\">L</p><p align=\"right\" float=\"right\">R</p>", 100)),
              (std::vector<TRect>{{0, 0, 6, 16}, {94, 0, 100, 16}}));
    EXPECT_EQ(Rects(Layout("<P align=\"center\">cc</P>", 100)), (std::vector<TRect>{{44, 0, 56, 16}}));
    // pictures and text are centred in the line; SUP sits at the top, SUB at the bottom
    EXPECT_EQ(Rects(Layout("<font size=\"18\">X</font><img src=\"idx:1\"><sup>s</sup><sub>t</sub>")),
              (std::vector<TRect>{{0, 0, 12, 32}, {12, 8, 28, 24}, {28, 0, 32, 10}, {32, 22, 36, 32}}));
    EXPECT_EQ(Rects(Layout("aaa bbb ccc", 50)),
              (std::vector<TRect>{{0, 0, 24, 16}, {24, 0, 48, 16}, {0, 16, 18, 32}}));
    // IND moves the left part on to its position
    EXPECT_EQ(Layout("a<ind x=\"30\">b").Boxes.back().Rect, (TRect{30, 0, 36, 16}));
}

TEST(HtmlLayout, LinkRegionsFollowTheirBoxes) {
    const THtmlLayout l = Layout("x<a href=\"go\">yy</a> <a href=\"w\">aaa bbb</a>", 50);
    ASSERT_EQ(l.Links.Count(), 2);
    EXPECT_EQ(l.Links[0].Link, "go");
    EXPECT_EQ(l.Links[0].Region, (std::vector<TRect>{{6, 0, 18, 16}}));
    EXPECT_EQ(l.Links[1].Region.size(), 2u);  // wrapped over two lines
    EXPECT_EQ(l.Links.IndexOfLinkAt(7, 5), 0);
    EXPECT_EQ(l.Links.IndexOfLinkAt(2, 5), -1);
    EXPECT_EQ(l.Links.IndexOfLinkAt(2, 20), 1);

    TFixedPitchCanvas canvas;
    TMiniLinks links;
    const TMiniHTML doc("<a href=\"a\">x</a>");
    EXPECT_EQ(doc.CollectLinks(canvas, {10, 20, 110, 40}, links), 1);
    EXPECT_EQ(links.IndexOfLinkAt(12, 25), 0);  // in canvas coordinates
}

TEST(HtmlLayout, LargeDocumentWithManyStylesInOneLink) {
    std::string html = "<a href=\"x\">";
    char color[8];
    for (int i = 0; i < 20000; ++i) {
        std::snprintf(color, sizeof color, "#%06X", i * 97);
        html += std::string("<font color=\"") + color + "\">ab </font>";
    }
    html += "</a>";
    const THtmlLayout l = Layout(html.c_str(), 100);  // 5 pieces of 18 pixels per line
    EXPECT_EQ(l.Boxes.size(), 20000u);
    ASSERT_EQ(l.Links.Count(), 1);
    EXPECT_EQ(l.Links[0].Region.size(), 4000u);  // one rectangle per line
    EXPECT_EQ(l.Height, 4000 * 16);
}

TEST(HtmlLayout, RightToLeftRunsAndBase) {
    // a, then b and c reading right to left, then d: the run b c is mirrored within its span
    EXPECT_EQ(Rects(Layout("a<i dir=\"rtl\">b<b>c</b></i>d")),
              (std::vector<TRect>{{0, 0, 6, 16}, {13, 0, 19, 16}, {6, 0, 13, 16}, {19, 0, 25, 16}}));
    // a right-to-left base mirrors the line; an LTR element inside keeps its own order
    EXPECT_EQ(Rects(Layout("ab<i dir=LTR>c</i><i dir=ltr>d</i>", 100, true)),
              (std::vector<TRect>{{88, 0, 100, 16}, {76, 0, 82, 16}, {82, 0, 88, 16}}));
    EXPECT_TRUE(Layout("x", 0, true).Boxes[0].RightToLeft);
}

// Records what is drawn.
class RecordingCanvas : public TFixedPitchCanvas {
public:
    struct Op {
        std::string what;
        TColorRGB color;
        int x, y;
        bool operator==(const Op&) const = default;
    };
    void DrawText(int x, int y, std::string_view t, const THtmlFont&, TColorRGB c, bool) override {
        ops.push_back({std::string(t), c, x, y});
    }
    void FillRect(const TRect& r, TColorRGB c) override { ops.push_back({"fill", c, r.Left, r.Top}); }
    void DrawImage(std::string_view s, const TRect& r) override { ops.push_back({std::string(s), 0, r.Left, r.Top}); }
    std::vector<Op> ops;
};

TEST(HtmlLayout, DrawsColoursLinksBackgroundAndBlink) {
    RecordingCanvas canvas;
    TLayoutOptions o;
    o.TextColor = 0x111111;
    o.LinkColor = 0x0000EE;
    const TMiniHTML doc(
        "<font color=\"#ff0000\" bgcolor=\"#0f0\">r</font><a href=\"h\">l</a><blink>!</blink><img src=\"idx:2\">");
    const THtmlLayout l = LayoutHtml(doc, canvas, o);
    EXPECT_TRUE(l.HasBlink);
    DrawHtmlLayout(l, canvas, 10, 5, {});
    EXPECT_EQ(canvas.ops, (std::vector<RecordingCanvas::Op>{{"fill", 0x00FF00, 10, 5},
                                                            {"r", 0xFF0000, 10, 5},
                                                            {"l", 0x0000EE, 16, 5},
                                                            {"!", 0x111111, 22, 5},
                                                            {"idx:2", 0, 28, 5}}));
    canvas.ops.clear();
    TDrawOptions hover;
    hover.HoverLink = 0;
    hover.HoverColor = 0xABCDEF;
    hover.BlinkVisible = false;
    DrawHtmlLayout(l, canvas, 0, 0, hover);
    ASSERT_EQ(canvas.ops.size(), 4u);  // the blinking text is left out
    EXPECT_EQ(canvas.ops[2], (RecordingCanvas::Op{"l", 0xABCDEF, 6, 0}));
}

TEST(HtmlLayout, ChangedAreasCoverOnlyTheBoxesThatChanged) {
    const char* before = "<a href=\"p\">prog</a> Anwendung: <font color=\"#0000A0\">x (1,25 %)</font>";
    const char* after = "<a href=\"p\">prog</a> Anwendung: <font color=\"#0000A0\">x (12,5 %)</font>";
    const THtmlLayout a = Layout(before), b = Layout(after);
    std::vector<TRect> areas;
    ASSERT_TRUE(ChangedAreas(a, b, areas));
    ASSERT_FALSE(areas.empty());
    // Every box that differs lies inside an area; every box that is the same stays outside all of them
    // (widened by the ink margin only).
    for (std::size_t i = 0; i < b.Boxes.size(); ++i) {
        const bool same = a.Boxes[i].Content == b.Boxes[i].Content && a.Boxes[i].Rect == b.Boxes[i].Rect;
        const TRect& r = b.Boxes[i].Rect;
        const TRect inner{r.Left + kBoxInk + 1, r.Top, r.Right - kBoxInk - 1, r.Bottom};
        const bool touched = std::any_of(areas.begin(), areas.end(), [&](const TRect& x) { return x.Intersects(inner); });
        EXPECT_EQ(touched, !same) << b.Boxes[i].Content;
    }
    // The same text: nothing to redraw.
    areas.clear();
    EXPECT_TRUE(ChangedAreas(a, Layout(before), areas));
    EXPECT_TRUE(areas.empty());
    // Another link target, another box count or other styles: all of it.
    for (const char* other : {"<a href=\"q\">prog</a> Anwendung: <font color=\"#0000A0\">x (1,25 %)</font>",
                              "<a href=\"p\">prog</a> Anwendung: <font color=\"#0000A0\">x (1,25 %)<br>y</font>",
                              "<a href=\"p\">prog</a> Anwendung: <font color=\"#00A000\">x (1,25 %)</font>"}) {
        areas.clear();
        EXPECT_FALSE(ChangedAreas(a, Layout(other), areas)) << other;
    }
}

TEST(HtmlLayout, DrawsOnlyTheBoxesReachingIntoTheArea) {
    RecordingCanvas canvas;
    const THtmlLayout l = LayoutHtml(TMiniHTML("aaa <b>bbb</b><br>ccc"), canvas, {});
    TDrawOptions o;
    o.Area = {30, 0, 40, 10};  // over "bbb" (24..45) in the first line only
    DrawHtmlLayout(l, canvas, 0, 0, o);
    ASSERT_EQ(canvas.ops.size(), 1u);
    EXPECT_EQ(canvas.ops[0].what, "bbb");
    canvas.ops.clear();
    o.Area = {0, 19, 1, 20};  // inside "ccc" (16..32), beyond the ink margin of "aaa " (0..16)
    DrawHtmlLayout(l, canvas, 0, 0, o);
    ASSERT_EQ(canvas.ops.size(), 1u);
    EXPECT_EQ(canvas.ops[0].what, "ccc");
}

TEST(HtmlLayout, ProgramLabelTemplatesParseAndLink) {
    const std::string mem = FormatText(MostMemLabelTemplate(),
                                       {12LL, std::string_view("4711"), std::string_view("Firefox Mozilla"),
                                        std::string_view("firefox.exe"), 1234LL},
                                       ',');
    const std::string cpu = FormatText(MostCPULabelTemplate(wmExperte, false),
                                       {3LL, std::string_view("99"), std::string_view("A &amp; B"),
                                        std::string_view("x.exe"), 12.5},
                                       ',');
    for (const std::string& text : {mem, cpu}) {
        const TMiniHTML doc(text);
        EXPECT_TRUE(doc.IsValid()) << text;
        TFixedPitchCanvas canvas;
        const THtmlLayout l = LayoutHtml(doc, canvas, {});
        ASSERT_EQ(l.Links.Count(), 4) << text;
        EXPECT_EQ(l.Height, 3 * 16);  // heading with icons, name link, application line
        int images = 0;
        for (const auto& b : l.Boxes) images += b.BoxKind == THtmlBox::Kind::Image;
        EXPECT_EQ(images, 4);
    }
}

TEST(HtmlColor, ReadsTheColourForms) {
    const struct {
        const char* text;
        std::optional<TColorRGB> rgb;
    } cases[] = {
        {"#0000A0", 0x0000A0}, {"#ff8000", 0xFF8000}, {"#f80", 0xFF8800}, {"$00FF0000", 0x0000FF},
        {"$0000FF", 0xFF0000}, {"Red", 0xFF0000},     {"navy", 0x000080}, {"#12345", std::nullopt},
        {"#GGGGGG", std::nullopt}, {"$FF000005", std::nullopt}, {"clRed", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseHtmlColor(c.text), c.rgb) << c.text;
}

class CountedPicture : public TPicture {
public:
    explicit CountedPicture(int& alive) : alive_(alive) { ++alive_; }
    ~CountedPicture() override { --alive_; }
    TSize Size() const override { return {1, 1}; }

private:
    int& alive_;
};

TEST(ImageCache, HashBucketsAndOwnership) {
    EXPECT_EQ(TImageCache::Hash(""), 0u);
    EXPECT_EQ(TImageCache::Hash("ab"), ((97u << 2) ^ 98u));
    // "ä" is one UTF-16 unit (0xE4), not its two UTF-8 bytes
    EXPECT_EQ(TImageCache::Hash("\xC3\xA4"), 0xE4u);
    std::uint32_t h = 0;
    for (int i = 0; i < 20; ++i) h = ((h << 2) | (h >> 30)) ^ 'x';
    EXPECT_EQ(TImageCache::Hash(std::string(20, 'x')), h);  // rotation wraps the high bits round
    EXPECT_EQ(TImageCache::BucketOf("ab"), static_cast<int>(((97u << 2) ^ 98u) % 32));

    int alive = 0;
    {
        TImageCache cache;
        auto* first = new CountedPicture(alive);
        auto* second = new CountedPicture(alive);
        cache.Add("c:\\a.png", first);
        cache.Add("c:\\a.png", second);  // the newer entry comes first
        EXPECT_EQ(cache.ImageOf("c:\\a.png"), second);
        EXPECT_TRUE(cache.Modify("c:\\a.png", new CountedPicture(alive)));
        EXPECT_EQ(alive, 2);
        EXPECT_TRUE(cache.Delete("c:\\a.png"));
        EXPECT_EQ(cache.ImageOf("c:\\a.png"), first);
        EXPECT_FALSE(cache.Delete("none"));
        int seen = 0;
        cache.ForEach([&](const std::string&, TPicture*) { ++seen; });
        EXPECT_EQ(seen, 1);
    }
    EXPECT_EQ(alive, 0);
    CountedPicture outside(alive);
    {
        TImageCache notOwning(false);
        notOwning.Add("x", &outside);
    }
    EXPECT_EQ(alive, 1);
}

}  // namespace
}  // namespace quillon::html
