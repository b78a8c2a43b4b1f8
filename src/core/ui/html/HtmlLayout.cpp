/*
 * Turns a parsed mark-up tree into positioned boxes, then draws them, compares two results or
 * reports their links. Builder first walks the tree and hands each child a copy of the current
 * style; text and pictures become boxes that have a size but no position yet and are gathered on
 * the current line. Ending a line fixes its height and top. Only after the walk does Place set the
 * positions, mirror for right-to-left order and fill the link regions. Boxes refer to styles and
 * links by index, so a box means nothing without the layout it came from.
 */
#include "ui/html/HtmlLayout.h"

#include "util/Text.h"

#include <algorithm>
#include <array>

#include "ui/html/HtmlColor.h"
#include "ui/html/MiniHtml.h"

namespace quillon::html {

namespace {

enum class Zone : unsigned char { Left, Center, Right };
enum class VAlign : unsigned char { Middle, Top, Bottom };

// Walk recurses once per tree level with its own Style copy, so this bounds the stack it uses.
// Content below this depth is left out of the layout.
constexpr int kMaxLayoutDepth = 200;
constexpr int kMaxFontPt = 400;
constexpr int kMaxImageSide = 4096;  // 96-DPI pixels

struct Style {
    THtmlBoxStyle box;
    VAlign valign = VAlign::Middle;
    Zone zone = Zone::Left;
    int link = -1;
    bool blink = false;
    bool rtl = false;
};


// A whole non-negative number, clamped to `max`; -1 when the text is not one.
int ParseLength(std::string_view text, int max) noexcept {
    if (text.empty()) return -1;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        // Clamping after each digit keeps v at or below max, so a long row of digits cannot
        // overflow. With max 4096, "99999" runs 9, 99, 999, 4096, 4096.
        v = std::min<long long>(v * 10 + (c - '0'), max);
    }
    return static_cast<int>(v);
}

int ClampPt(long long pt) noexcept { return static_cast<int>(std::clamp<long long>(pt, 1, kMaxFontPt)); }

// A leading sign makes the size relative to the inherited one: on a 10 pt font "+2" gives 12,
// "-20" gives -10 and is raised to 1. Unreadable text leaves the font as it is.
void ApplyFontSize(std::string_view text, THtmlFont& font) noexcept {
    if (text.empty()) return;
    const bool relative = text[0] == '+' || text[0] == '-';
    const int v = ParseLength(relative ? text.substr(1) : text, kMaxFontPt);
    if (v < 0) return;
    if (!relative) font.SizePt = ClampPt(v);
    else font.SizePt = ClampPt(text[0] == '+' ? font.SizePt + v : font.SizePt - v);
}

class Builder {
public:
    Builder(IHtmlCanvas& canvas, const TLayoutOptions& options, THtmlLayout& out)
        : canvas_(canvas), options_(options), out_(out), dpi_(std::max(1, canvas.Dpi())) {}

    void Run(const TMiniHTMLNode& root) {
        Style s;
        s.box.Font = options_.Font;
        s.box.Color = options_.TextColor;
        s.rtl = options_.RightToLeft;
        Walk(root, s, 0);
        if (!line_.boxes.empty()) EndLine();
        Place();
    }

private:
    struct Line {
        std::array<std::vector<int>, 3> zones;  // box indexes per zone, in reading order
        std::array<int, 3> widths{};
        std::vector<int> boxes;
        int minHeight = 0;
        int height = 0;
        int top = 0;
        int Total() const { return widths[0] + widths[1] + widths[2]; }
    };
    struct Extra {  // per box, only during layout
        int marginX = 0;
        int marginY = 0;
        VAlign valign = VAlign::Middle;
        Zone zone = Zone::Left;
    };

    // Converts 96-DPI pixels to device pixels, rounding down: 5 at 120 DPI is 6.25 and becomes 6.
    // The product is formed in 64 bits so that it cannot overflow before the division.
    int Scale(int px96) const { return static_cast<int>(static_cast<long long>(px96) * dpi_ / 96); }

    // The style is passed by value, so a change made here reaches the node's descendants but not
    // its siblings. BR, IMG and IND return early and their children are not visited.
    void Walk(const TMiniHTMLNode& node, Style s, int depth) {
        if (depth > kMaxLayoutDepth) return;
        if (node.IsText()) {
            AddText(node.Text(), s);
            return;
        }
        const std::string& tag = node.TagName();
        // Read before the tag tests, so that a picture takes its own direction too. Any other
        // value keeps the inherited one.
        const std::string_view dir = node.Attribute("DIR");
        if (EqualsNoCaseAscii(dir, "rtl")) s.rtl = true;
        else if (EqualsNoCaseAscii(dir, "ltr")) s.rtl = false;

        if (tag == "BR") {
            LineBreak(s);
            return;
        }
        if (tag == "IMG") {
            AddImage(node, s);
            return;
        }
        if (tag == "IND") {
            Indent(node);
            return;
        }
        if (tag == "B" || tag == "STRONG") s.box.Font.Bold = true;
        else if (tag == "I" || tag == "EM") s.box.Font.Italic = true;
        else if (tag == "U") s.box.Font.Underline = true;
        else if (tag == "S" || tag == "STRIKE") s.box.Font.StrikeOut = true;
        else if (tag == "SUP" || tag == "SUB") {
            // Whole-number arithmetic rounds down, and nesting multiplies: 10 pt becomes 7, and a
            // second level 4. ClampPt keeps deep nesting from reaching 0.
            s.box.Font.SizePt = ClampPt(s.box.Font.SizePt * 70 / 100);
            s.valign = tag == "SUP" ? VAlign::Top : VAlign::Bottom;
        } else if (tag == "SMALL") s.box.Font.SizePt = ClampPt(s.box.Font.SizePt * 75 / 100);
        else if (tag == "BIG") s.box.Font.SizePt = ClampPt(s.box.Font.SizePt * 125 / 100);
        else if (tag == "BLINK") s.blink = true;
        else if (tag == "FONT") {
            if (const auto face = node.Attribute("FACE"); !face.empty()) s.box.Font.Face = std::string(face);
            ApplyFontSize(node.Attribute("SIZE"), s.box.Font);
            // A missing attribute reads as empty text, for which ParseHtmlColor gives nothing, so
            // the inherited colour stays.
            if (const auto c = ParseHtmlColor(node.Attribute("COLOR"))) s.box.Color = *c;
            if (const auto c = ParseHtmlColor(node.Attribute("BGCOLOR"))) {
                s.box.HasBackground = true;
                s.box.Background = *c;
            }
        } else if (tag == "A") {
            if (node.HasAttribute("HREF")) {
                // The link starts without any region; Place adds one rectangle per box once
                // positions are final. The index travels down in the style, so each box made
                // inside the element carries it.
                s.link = out_.Links.Add(std::string(node.Attribute("HREF")), std::vector<TRect>{});
                s.box.Color = options_.LinkColor;
                if (options_.LinkUnderline) s.box.Font.Underline = true;
            }
        } else if (tag == "P") {
            const std::string_view f = node.Attribute("FLOAT");
            // FLOAT wins over ALIGN. With neither, the zone of an enclosing P stays in force; a
            // value other than right or center selects the left zone.
            const std::string_view a = f.empty() ? node.Attribute("ALIGN") : f;
            if (EqualsNoCaseAscii(a, "right")) s.zone = Zone::Right;
            else if (EqualsNoCaseAscii(a, "center")) s.zone = Zone::Center;
            else if (!a.empty()) s.zone = Zone::Left;
        }
        // An element may hold its text itself instead of in a text child, so its own text is laid
        // out first, then the children.
        if (!node.Text().empty()) AddText(node.Text(), s);
        for (int i = 0; i < node.ChildCount(); ++i) Walk(node.Child(i), s, depth + 1);
    }

    // Shares a style with one of the last few boxes' styles; looking further back would make
    // mark-up with thousands of distinct styles quadratic.
    int StyleIndex(const THtmlBoxStyle& st) {
        const std::size_t n = out_.Styles.size();
        // Compares at most the last eight styles: with n = 20 it looks at indexes 19 down to 12.
        // The bound is written as a sum because n - 8 would wrap around for a short table. Equal
        // styles may therefore occur more than once in the table.
        for (std::size_t i = n; i > 0 && i + 8 > n; --i)
            if (out_.Styles[i - 1] == st) return static_cast<int>(i - 1);
        out_.Styles.push_back(st);
        return static_cast<int>(n);
    }

    // Adds a box to the layout and to the current line. The rectangle holds only the size until
    // Place runs. Boxes and extras_ must grow together, because both are read with the same index,
    // and the zone width includes the margins on both sides.
    int AddBox(THtmlBox::Kind kind, std::string content, const Style& s, int w, int h, Extra extra) {
        THtmlBox b;
        b.BoxKind = kind;
        b.Content = std::move(content);
        b.Rect = {0, 0, w, h};
        b.Style = StyleIndex(s.box);
        b.Link = s.link;
        b.Blink = s.blink;
        b.RightToLeft = s.rtl;
        out_.HasBlink = out_.HasBlink || s.blink;
        extra.valign = s.valign;
        extra.zone = s.zone;
        out_.Boxes.push_back(std::move(b));
        extras_.push_back(extra);
        const int index = static_cast<int>(out_.Boxes.size()) - 1;
        const int zone = static_cast<int>(extra.zone);
        line_.zones[static_cast<std::size_t>(zone)].push_back(index);
        line_.widths[static_cast<std::size_t>(zone)] += w + 2 * extra.marginX;
        line_.boxes.push_back(index);
        return index;
    }

    // The three zones share one line width, so content in the right zone leaves less room for the
    // left. A piece that fills the line exactly still fits.
    bool Fits(int w) const { return options_.MaxWidth <= 0 || line_.Total() + w <= options_.MaxWidth; }

    void AddText(std::string_view raw, const Style& s) {
        if (raw.empty()) return;
        std::string text(raw);
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';  // drawn on one line
        // Measuring the whole run first lets text that fits become one box, without measuring each
        // word.
        const TSize whole = canvas_.MeasureText(text, s.box.Font);
        line_.minHeight = std::max(line_.minHeight, whole.Height);
        if (Fits(whole.Width)) {
            AddBox(THtmlBox::Kind::Text, std::move(text), s, whole.Width, whole.Height, {});
            return;
        }
        // Wrap between words: each piece is a word with the spaces that follow it.
        std::size_t i = 0;
        while (i < text.size()) {
            // For "ab  cd" the pieces are "ab  " and "cd". Leading spaces form a piece of their
            // own, and trailing ones stay with the last word because the end then falls back to
            // the text size.
            std::size_t end = text.find(' ', i);
            end = end == std::string::npos ? text.size() : text.find_first_not_of(' ', end);
            if (end == std::string::npos) end = text.size();
            std::string word = text.substr(i, end - i);
            i = end;
            const TSize size = canvas_.MeasureText(word, s.box.Font);
            // A word wider than the whole line is placed unbroken on an empty line and sticks out;
            // without the test for boxes, an empty line would be put before it.
            if (!Fits(size.Width) && !line_.boxes.empty()) {
                EndLine();
                if (word.find_first_not_of(' ') == std::string::npos) continue;  // no spaces at a line start
            }
            AddBox(THtmlBox::Kind::Text, std::move(word), s, size.Width, size.Height, {});
        }
    }

    void AddImage(const TMiniHTMLNode& node, const Style& s) {
        std::string src(node.Attribute("SRC"));
        if (src.empty()) src = std::string(node.Attribute("IMG"));  // the <img="..."> short form
        TSize natural;
        // A picture of unknown size counts as 0 by 0, but it still gets a box when both WIDTH and
        // HEIGHT are given.
        if (!canvas_.ImageSize(src, natural)) natural = {};
        const int w96 = ParseLength(node.Attribute("WIDTH"), kMaxImageSide);
        const int h96 = ParseLength(node.Attribute("HEIGHT"), kMaxImageSide);
        // The attributes are 96-DPI values and are scaled, while the natural size is used as the
        // canvas reports it. Each side is chosen by itself, so giving only WIDTH does not adjust
        // the height.
        const int w = w96 >= 0 ? Scale(w96) : natural.Width;
        const int h = h96 >= 0 ? Scale(h96) : natural.Height;
        if (w <= 0 || h <= 0) return;
        Extra e;
        // ParseLength gives -1 for a missing or unreadable margin; raising it to 0 keeps it from
        // shrinking the line.
        e.marginX = Scale(std::max(0, ParseLength(node.Attribute("HSPACE"), kMaxImageSide)));
        e.marginY = Scale(std::max(0, ParseLength(node.Attribute("VSPACE"), kMaxImageSide)));
        if (!Fits(w + 2 * e.marginX) && !line_.boxes.empty()) EndLine();
        AddBox(THtmlBox::Kind::Image, std::move(src), s, w, h, e);
    }

    // Fills the left zone up to X with an undrawn box. At 96 DPI, X = 100 with 60 pixels already
    // used adds a gap of 40; if the zone is already that wide, nothing happens. The fresh Style
    // keeps the gap in the left zone and out of any link, whatever element encloses it.
    void Indent(const TMiniHTMLNode& node) {
        const int x = ParseLength(node.Attribute("X"), kMaxImageSide);
        if (x <= 0) return;
        const int gap = Scale(x) - line_.widths[0];
        if (gap <= 0) return;
        Style s;
        AddBox(THtmlBox::Kind::Space, std::string(), s, gap, 0, {});
    }

    void LineBreak(const Style& s) {
        // Gives a line without boxes the height of the current font, so two breaks in a row show a
        // blank line.
        line_.minHeight = std::max(line_.minHeight, canvas_.MeasureText("", s.box.Font).Height);
        EndLine();
    }

    // Closes the current line and stacks it below the earlier ones. Its height is the larger of
    // minHeight and the tallest box with both vertical margins: a picture 30 high with a margin of
    // 4 needs 38.
    void EndLine() {
        int h = line_.minHeight;
        for (int b : line_.boxes)
            h = std::max(h, out_.Boxes[static_cast<std::size_t>(b)].Rect.Height() +
                                2 * extras_[static_cast<std::size_t>(b)].marginY);
        line_.height = h;
        line_.top = out_.Height;
        out_.Height += h;
        out_.Width = std::max(out_.Width, line_.Total());
        lines_.push_back(std::move(line_));
        // A moved-from line has no dependable content, so the next one starts from a fresh value
        // with zero widths.
        line_ = Line{};
    }

    // Must run after the last EndLine: without a maximum width, the zones are aligned within the
    // widest line, which is known only then.
    void Place() {
        const int width = options_.MaxWidth > 0 ? options_.MaxWidth : out_.Width;
        for (const Line& line : lines_) {
            int x = 0;
            const auto placeZone = [&](int zone, int start) {
                // A zone starts at its wanted place or where the previous one ended, whichever is
                // further right, so zones do not overlap. In a width of 200 with zones 120, 40 and
                // 30 wide, the centre would start at 80 but moves to 120, and the right zone
                // starts at 170.
                x = std::max(x, start);
                for (int b : line.zones[static_cast<std::size_t>(zone)]) {
                    THtmlBox& box = out_.Boxes[static_cast<std::size_t>(b)];
                    const Extra& e = extras_[static_cast<std::size_t>(b)];
                    const int w = box.Rect.Width(), h = box.Rect.Height();
                    int y = line.top + e.marginY;
                    if (e.valign == VAlign::Middle) y = line.top + (line.height - h) / 2;
                    else if (e.valign == VAlign::Bottom) y = line.top + line.height - h - e.marginY;
                    box.Rect = {x + e.marginX, y, x + e.marginX + w, y + h};
                    x += w + 2 * e.marginX;
                }
            };
            placeZone(0, 0);
            placeZone(1, (width - line.widths[1]) / 2);
            placeZone(2, width - line.widths[2]);
            // The order of these steps matters. Mirroring sets the base direction, reversing then
            // corrects the runs that read the other way, and link regions are taken last because
            // they copy the final rectangles.
            if (options_.RightToLeft)
                for (int b : line.boxes) Mirror(out_.Boxes[static_cast<std::size_t>(b)].Rect, 0, width);
            for (const auto& zone : line.zones) ReverseOppositeRuns(zone);
            for (int b : line.boxes) {
                const THtmlBox& box = out_.Boxes[static_cast<std::size_t>(b)];
                if (box.Link >= 0) out_.Links.Extend(box.Link, box.Rect);
            }
        }
    }

    // Reflects a rectangle within the span and keeps its width: 10 to 30 in a span of 0 to 100
    // becomes 70 to 90.
    static void Mirror(TRect& r, int left, int right) {
        const int w = r.Width();
        r.Left = left + right - r.Right;
        r.Right = r.Left + w;
    }

    // Runs that read against the base order are reversed within the span they occupy.
    void ReverseOppositeRuns(const std::vector<int>& zone) {
        std::size_t i = 0;
        while (i < zone.size()) {
            if (out_.Boxes[static_cast<std::size_t>(zone[i])].RightToLeft == options_.RightToLeft) {
                ++i;
                continue;
            }
            // With a left-to-right base, two right-to-left boxes at 0 to 30 and 30 to 50 span 0 to
            // 50 and move to 20 to 50 and 0 to 20, so the first one read stands rightmost.
            std::size_t j = i;
            int left = INT32_MAX, right = INT32_MIN;
            while (j < zone.size() && out_.Boxes[static_cast<std::size_t>(zone[j])].RightToLeft != options_.RightToLeft) {
                const TRect& r = out_.Boxes[static_cast<std::size_t>(zone[j])].Rect;
                // Both ends are searched for because, after mirroring, the boxes of a zone run
                // from right to left.
                left = std::min(left, r.Left);
                right = std::max(right, r.Right);
                ++j;
            }
            for (std::size_t k = i; k < j; ++k) Mirror(out_.Boxes[static_cast<std::size_t>(zone[k])].Rect, left, right);
            i = j;
        }
    }

    IHtmlCanvas& canvas_;
    const TLayoutOptions& options_;
    THtmlLayout& out_;
    int dpi_;
    Line line_;
    std::vector<Line> lines_;
    // Runs parallel to out_.Boxes: entry i belongs to box i.
    std::vector<Extra> extras_;
};

}  // namespace

THtmlLayout LayoutHtml(const TMiniHTMLNode& root, IHtmlCanvas& canvas, const TLayoutOptions& options) {
    THtmlLayout out;
    Builder(canvas, options, out).Run(root);
    return out;
}

namespace {

TRect Widened(const TRect& r) { return {r.Left - kBoxInk, r.Top - kBoxInk, r.Right + kBoxInk, r.Bottom + kBoxInk}; }

// Compares style and link by index, which is meaningful only after ChangedAreas has found the
// tables of both layouts equal.
bool SameBox(const THtmlBox& a, const THtmlBox& b) {
    return a.BoxKind == b.BoxKind && a.Rect == b.Rect && a.Content == b.Content && a.Style == b.Style &&
           a.Link == b.Link && a.Blink == b.Blink && a.RightToLeft == b.RightToLeft;
}

bool SameLinks(const TMiniLinks& a, const TMiniLinks& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i)
        if (a[i].Link != b[i].Link || a[i].Region != b[i].Region) return false;
    return true;
}

}  // namespace

// The tests that can fail come before the first push, so on false the list is still as the caller
// passed it.
bool ChangedAreas(const THtmlLayout& before, const THtmlLayout& after, std::vector<TRect>& areas) {
    // A moved link region changes what the mouse hits; a new style table changes what the
    // indices mean. Both are rare (another template): redraw all.
    if (before.Boxes.size() != after.Boxes.size() || before.Styles != after.Styles ||
        before.HasBlink != after.HasBlink || !SameLinks(before.Links, after.Links))
        return false;
    for (std::size_t i = 0; i < after.Boxes.size(); ++i) {
        const THtmlBox& a = before.Boxes[i];
        const THtmlBox& b = after.Boxes[i];
        if (SameBox(a, b)) continue;
        areas.push_back(Widened(a.Rect));
        // A box that changed its content but not its rectangle needs one area only. One that moves
        // from 10 to 12 adds both places, and the two may overlap.
        if (b.Rect != a.Rect) areas.push_back(Widened(b.Rect));
    }
    return true;
}

void DrawHtmlLayout(const THtmlLayout& layout, IHtmlCanvas& canvas, int x, int y, const TDrawOptions& options) {
    const bool clipped = options.Area.Width() > 0 && options.Area.Height() > 0;
    for (const THtmlBox& box : layout.Boxes) {
        if (box.BoxKind == THtmlBox::Kind::Space) continue;
        if (box.Blink && !options.BlinkVisible) continue;
        const THtmlBoxStyle& st = layout.Styles[static_cast<std::size_t>(box.Style)];
        const TRect r = box.Rect.Offset(x, y);
        // Tests the widened rectangle, so that a box whose glyphs reach into the area from outside
        // is redrawn as well.
        if (clipped && !Widened(r).Intersects(options.Area)) continue;
        if (st.HasBackground) canvas.FillRect(r, st.Background);
        if (box.BoxKind == THtmlBox::Kind::Image) {
            canvas.DrawImage(box.Content, r);
        } else {
            // Boxes without a link hold -1, the same as HoverLink when nothing is hovered, so the
            // first test keeps plain text from taking the hover colour.
            const TColorRGB color = box.Link >= 0 && box.Link == options.HoverLink ? options.HoverColor : st.Color;
            canvas.DrawText(r.Left, r.Top, box.Content, st.Font, color, box.RightToLeft);
        }
    }
}

TSize TMiniHTMLNode::Extend(IHtmlCanvas& canvas, const TLayoutOptions& options) const {
    TLayoutOptions o = options;
    // Drops the width limit, so the result is the size of the content with line ends only where
    // the mark-up asks for them.
    o.MaxWidth = 0;
    const THtmlLayout l = LayoutHtml(*this, canvas, o);
    return {l.Width, l.Height};
}

void TMiniHTMLNode::Draw(IHtmlCanvas& canvas, const TRect& rect, const TLayoutOptions& options) const {
    TLayoutOptions o = options;
    // The narrower of the caller's limit and the rectangle wins. A rectangle without width gives
    // 0, which the layout takes as no wrapping.
    if (o.MaxWidth <= 0 || o.MaxWidth > rect.Width()) o.MaxWidth = std::max(0, rect.Width());
    DrawHtmlLayout(LayoutHtml(*this, canvas, o), canvas, rect.Left, rect.Top);
}

// Lays the tree out again to find the links, moves their regions to the rectangle's position and
// appends them. The result counts the links of this call, not everything in the list.
int TMiniHTML::CollectLinks(IHtmlCanvas& canvas, const TRect& rect, TMiniLinks& links,
                            const TLayoutOptions& options) const {
    TLayoutOptions o = options;
    // Must stay the same rule as in Draw; with another width the lines would break elsewhere and
    // the regions would miss the drawn text.
    if (o.MaxWidth <= 0 || o.MaxWidth > rect.Width()) o.MaxWidth = std::max(0, rect.Width());
    THtmlLayout l = LayoutHtml(*this, canvas, o);
    l.Links.Offset(rect.Left, rect.Top);
    for (int i = 0; i < l.Links.Count(); ++i) links.Add(l.Links[i].Link, l.Links[i].Region);
    return l.Links.Count();
}

}  // namespace quillon::html
