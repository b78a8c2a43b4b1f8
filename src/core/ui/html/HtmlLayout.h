#pragma once
// Layout of a mark-up tree into positioned boxes (text runs and pictures) with link regions.
// Pure: all measuring goes through the canvas, so the same code runs on GDI+ and in tests.
//
// Flow rules of the dialect: content flows left to right on a line; BR ends the line; P puts
// its content into the line's left, centre or right part by its "float" (if given) or "align"
// attribute, so a floated P shares the line with what comes before it; IND with X moves the
// left part on to that position; when a maximum width is given, lines wrap between words.
// Elements with DIR="RTL" read right to left; a right-to-left base mirrors every line.

#include <string>
#include <vector>

#include "ui/html/HtmlCanvas.h"
#include "ui/html/MiniLinks.h"

namespace quillon::html {

class TMiniHTMLNode;

struct TLayoutOptions {
    THtmlFont Font;                  // the control's font
    TColorRGB TextColor = 0x000000;
    TColorRGB LinkColor = 0x0000FF;
    bool LinkUnderline = true;
    int MaxWidth = 0;                // device pixels; 0 = no wrapping
    bool RightToLeft = false;        // base reading order
};

struct THtmlBoxStyle {
    THtmlFont Font;
    TColorRGB Color = 0;
    bool HasBackground = false;
    TColorRGB Background = 0;
    friend bool operator==(const THtmlBoxStyle&, const THtmlBoxStyle&) = default;
};

struct THtmlBox {
    enum class Kind : unsigned char { Text, Image, Space };
    Kind BoxKind = Kind::Text;
    TRect Rect;                // layout coordinates, origin at the top-left of the layout
    std::string Content;       // the text, or the picture's source
    int Style = 0;             // index into THtmlLayout::Styles
    int Link = -1;             // index into THtmlLayout::Links
    bool Blink = false;
    bool RightToLeft = false;
};

struct THtmlLayout {
    int Width = 0;   // widest line, device pixels
    int Height = 0;  // all lines
    std::vector<THtmlBox> Boxes;
    std::vector<THtmlBoxStyle> Styles;
    TMiniLinks Links;  // layout coordinates
    bool HasBlink = false;
};

THtmlLayout LayoutHtml(const TMiniHTMLNode& root, IHtmlCanvas& canvas, const TLayoutOptions& options);

struct TDrawOptions {
    int HoverLink = -1;             // drawn in HoverColor
    TColorRGB HoverColor = 0xFF0000;
    bool BlinkVisible = true;       // BLINK content is drawn only while true
    // Only boxes that reach into this area (canvas coordinates) are drawn; the caller clips the
    // canvas to it. Empty: everything.
    TRect Area{};
};

// How far drawn text may reach beyond its box (overhanging glyphs, anti-aliasing), pixels.
inline constexpr int kBoxInk = 2;

// Draws the layout with its origin at (x, y).
void DrawHtmlLayout(const THtmlLayout& layout, IHtmlCanvas& canvas, int x, int y, const TDrawOptions& options = {});

// The areas (layout coordinates, each widened by kBoxInk) where `after` looks different from
// `before`, added to `areas`: the old and new place of every box that changed. False when the
// two cannot be compared box by box (other boxes, styles or links): everything is to be redrawn.
bool ChangedAreas(const THtmlLayout& before, const THtmlLayout& after, std::vector<TRect>& areas);

}  // namespace quillon::html
