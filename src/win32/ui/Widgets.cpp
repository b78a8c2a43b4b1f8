/*
 * Paints the flat controls of the window and turns clicks, drags and keys into changes of the
 * models they show. Paint reads the model afresh, takes the hot and pressed state from WidgetState
 * and draws through Painter, so a change is seen with the next paint. The sliders, the check box
 * and the toggle button write the model first and then run the owner's callback, which therefore
 * reads the new state. Both sliders send mouse and keys through SetPosition, which drops a value
 * equal to the current one. Hit-testing, focus and part rectangles repeat the geometry of Paint
 * and have to change together with it; the tabs keep the widths of their last paint for this.
 */
#include "win32/ui/Widgets.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "ui/HtmlText.h"
#include "ui/load/PieLayout.h"
#include "ui/modes/Looks.h"

namespace quillon::win32 {

namespace {

constexpr double kDialStart = 135.0;  // degrees clockwise from 3 o'clock: bottom left
// The sweep runs from 135 to 405 degrees, which is 45 again, and leaves a gap of 90 degrees at the
// bottom.
constexpr double kDialSweep = 270.0;

// A negative `d` grows the rectangle instead, as the pie's hover ring uses it. With d = 10 a width
// of 100 becomes 80; there is no guard against a rectangle smaller than 2 * d.
ui::TBounds Inset(const ui::TBounds& b, int d) { return {b.Left + d, b.Top + d, b.Width - 2 * d, b.Height - 2 * d}; }

// Blends each channel from `a` (t = 0) to `b` (t = 1): 0 towards 200 at 0.55 gives 110.
ui::TColor Mix(ui::TColor a, ui::TColor b, double t) {
    // The difference is taken in double, because for y below x an unsigned subtraction would wrap
    // around to a huge number.
    auto ch = [&](unsigned x, unsigned y) { return static_cast<unsigned>(std::lround(x + (static_cast<double>(y) - x) * t)); };
    return ui::RGBColor(ch(ui::RedOf(a), ui::RedOf(b)), ch(ui::GreenOf(a), ui::GreenOf(b)), ch(ui::BlueOf(a), ui::BlueOf(b)));
}

// The weights add up to 1000, so the sum runs from 0 to 255000 and the limit stands for a
// brightness of 140 of 255. A middle grey of 128 gives 128000 and counts as dark.
bool IsDark(ui::TColor c) { return ui::RedOf(c) * 299 + ui::GreenOf(c) * 587 + ui::BlueOf(c) * 114 < 140000; }

// Maps a value to its angle on the dial and clamps it to the ends of the scale. On a scale of 0 to
// 100 the value 50 gives 135 + 135 = 270 degrees, the top of the dial. An empty or reversed scale
// puts every value at the start and avoids a division by zero.
double DialAngle(const ui::TGauge& g, double value) {
    const double span = g.Max - g.Min;
    if (span <= 0) return kDialStart;
    const double t = std::clamp((value - g.Min) / span, 0.0, 1.0);
    return kDialStart + kDialSweep * t;
}

// Takes gauge values, not angles. Since both ends are clamped, a range wholly outside the scale
// shrinks to nothing and is not drawn, and so does a reversed one.
void DialArc(Painter& p, const ui::TGauge& g, const ui::TBounds& ring, double from, double to, ui::TColor c,
             double width, BYTE alpha = 255) {
    const double a = DialAngle(g, from), b = DialAngle(g, to);
    if (b > a) p.Arc(ring, a, b - a, c, width, alpha);
}

// What DrawTextW shows of a caption with prefix handling: "&&" is one "&", a lone "&" nothing.
std::string ShownCaption(std::string_view caption) {
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // Skips the mark and lets the next line append whatever follows, so "&Ja" becomes "Ja" and
        // "A && B" becomes "A & B". The length check keeps an "&" at the very end from reading
        // past the text.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}

}  // namespace

// Shrinks the font one pixel at a time until the caption fits, measuring the text without its
// prefix marks because they take no room of their own on screen. It stops at 10 pixels, so a very
// long caption can still be wider than `width`. A font that starts at 10 or less is returned
// unchanged.
FontSpec FitCaptionFont(Painter& p, std::string_view caption, FontSpec font, int width) {
    const std::string shown = ShownCaption(caption);
    while (font.pixels > 10 && p.Measure(shown, font).cx > width) --font.pixels;
    return font;
}

void FillWidget::Paint(Painter& p, const WidgetState&) {
    const ui::TBounds b = Bounds();
    p.Fill(b, fill_());
    // There are two ways to have no border: no callback at all, or a callback that returns no
    // colour for this paint.
    if (border_)
        if (auto c = border_()) p.Frame(b, *c);
}

void SearchIconWidget::Paint(Painter& p, const WidgetState&) {
    const ui::TBounds b = Bounds();
    const ui::TColor ink = color_();
    // A lens of 12 pixels with a handle to the lower right; the pair is centred in the bounds.
    const int cx = b.Left + b.Width / 2 - 2, cy = b.Top + b.Height / 2 - 2;
    p.Arc({cx - 6, cy - 6, 12, 12}, 0, 360, ink, 2.0);
    // The handle starts at an offset of 4 because a circle of radius 6 crosses the diagonal at
    // about 4.2 pixels, so it touches the rim of the lens.
    p.Line(cx + 4, cy + 4, cx + 9, cy + 9, ink, 2.6);
}

void LabelWidget::Paint(Painter& p, const WidgetState& st) {
    const ui::TBounds b = Bounds();
    if (background) p.Fill(b, background());
    const std::string text = html_ ? HTMLToPlainText(model_.Text) : model_.Text;
    FontSpec f = font_;
    // Only a label that can be clicked is underlined under the mouse, which marks it as a link.
    if (onClick && st.hot) f.underline = true;
    p.Text(b, text, f, model_.Enabled ? color_() : 0x808080, flags_);
}

void GlowButtonWidget::Click(int, int) {
    // The toggle flips before the callback runs, so the callback finds the new state in Down.
    if (model_.Toggle) model_.Down = !model_.Down;
    if (onClick_) onClick_();
}

void GlowButtonWidget::Paint(Painter& p, const WidgetState& st) {
    const ui::TBounds b = Bounds();
    ui::TColor face = colors_.face;
    // Down and pressed win over hot, so a button that is held or switched on keeps its colour
    // under the mouse.
    if (model_.Down || st.pressed) face = colors_.down;
    else if (st.hot && model_.Enabled) face = glyph_ == Glyph::Close ? closeHot : colors_.hot;
    // A title bar button is recognised by its face colour alone: any palette with that same face
    // gets the flat look without border or rounding. Keep this in mind when changing a palette.
    const bool title = colors_.face == kTitleButtonColors.face;
    if (title) {
        p.Fill(b, face);
    } else {
        p.RoundFill(b, 4, face, st.hot ? colors_.text : colors_.border);
    }
    // A disabled glyph is faded towards the face actually drawn, so it stays in tone with whatever
    // colour lies behind it.
    const ui::TColor ink = model_.Enabled ? colors_.text : Mix(colors_.text, face, 0.55);
    const int cx = b.Left + b.Width / 2, cy = b.Top + b.Height / 2;
    switch (glyph_) {
        case Glyph::Text: {
            // The width is held at zero or more, since a button narrower than its two paddings
            // would otherwise give a negative rectangle.
            const ui::TBounds room{b.Left + kCaptionPadding, b.Top, std::max(0, b.Width - 2 * kCaptionPadding), b.Height};
            p.Text(room, model_.Caption, FitCaptionFont(p, model_.Caption, FontSpec{13, true}, room.Width), ink,
                   DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            break;
        }
        case Glyph::Minimize: p.Line(cx - 6, cy + 4, cx + 6, cy + 4, ink, 1.4); break;
        case Glyph::Maximize:
            p.Frame({cx - 6, cy - 6, 12, 12}, ink);
            p.Line(cx - 6, cy - 5, cx + 6, cy - 5, ink, 1.0);
            break;
        case Glyph::Close:
            p.Line(cx - 6, cy - 6, cx + 6, cy + 6, ink, 1.4);
            p.Line(cx + 6, cy - 6, cx - 6, cy + 6, ink, 1.4);
            break;
        case Glyph::Expand: {  // chevrons: » expands, « collapses (the host flips Caption "<"/">")
            const int dir = model_.Caption == "<" ? -1 : 1;
            // Draws two chevrons 6 pixels apart; `dir` mirrors them about the centre. For dir = 1
            // the tips lie at cx - 1 and cx + 5, for dir = -1 at cx + 1 and cx - 5.
            for (int k : {-4, 2}) {
                p.Line(cx + k * dir - 3 * dir, cy - 6, cx + k * dir + 3 * dir, cy, ink, 1.5);
                p.Line(cx + k * dir + 3 * dir, cy, cx + k * dir - 3 * dir, cy + 6, ink, 1.5);
            }
            break;
        }
        case Glyph::Help:
            p.Arc({cx - 9, cy - 9, 18, 18}, 0, 360, ink, 1.4);
            p.Text({cx - 9, cy - 10, 18, 20}, "?", FontSpec{13, true}, ink, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            break;
        case Glyph::Finder:  // cross-hair
            p.Arc({cx - 8, cy - 8, 16, 16}, 0, 360, ink, 1.4);
            p.Line(cx, cy - 11, cx, cy + 11, ink, 1.2);
            p.Line(cx - 11, cy, cx + 11, cy, ink, 1.2);
            break;
        case Glyph::Tutor:  // a speech bubble with an "i"
            p.Arc({cx - 8, cy - 8, 16, 13}, 0, 360, ink, 1.4);
            p.Line(cx - 4, cy + 4, cx - 6, cy + 9, ink, 1.4);
            p.Line(cx - 6, cy + 9, cx, cy + 5, ink, 1.4);
            p.Text({cx - 8, cy - 9, 16, 14}, "i", FontSpec{11, true}, ink, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            break;
        case Glyph::Play:
            p.Line(cx - 4, cy - 6, cx + 6, cy, ink, 1.6);
            p.Line(cx + 6, cy, cx - 4, cy + 6, ink, 1.6);
            p.Line(cx - 4, cy + 6, cx - 4, cy - 6, ink, 1.6);
            break;
        case Glyph::Save:
            p.Frame({cx - 6, cy - 6, 12, 12}, ink);
            p.Fill({cx - 3, cy - 6, 6, 4}, ink);
            p.Line(cx - 3, cy + 2, cx + 3, cy + 2, ink, 1.2);
            break;
        case Glyph::Delete:
            p.Line(cx - 5, cy - 5, cx + 5, cy + 5, ink, 1.6);
            p.Line(cx + 5, cy - 5, cx - 5, cy + 5, ink, 1.6);
            break;
        case Glyph::Reset:
            // Starts at 300 degrees and sweeps 300, which leaves a gap of 60 degrees at the top.
            // The two lines after it form the arrowhead at the start of the arc.
            p.Arc({cx - 6, cy - 6, 12, 12}, 300, 300, ink, 1.6);
            p.Line(cx + 3, cy - 8, cx + 4, cy - 4, ink, 1.6);
            p.Line(cx + 4, cy - 4, cx, cy - 3, ink, 1.6);
            break;
        case Glyph::Gear: {
            // Worked out under another name first, because the next line hides the outer cx and
            // could not read it in its own initialiser. The teeth reach 10 pixels from the centre,
            // so a gear at 13 ends near 23 and leaves a little room before the caption at 27.
            const int gx = model_.Caption.empty() ? cx : b.Left + 13;  // the gear leads a caption
            const int cx = gx;
            p.Arc({cx - 6, cy - 6, 12, 12}, 0, 360, ink, 3.0);
            // Eight teeth, one every 45 degrees, each a short line from radius 7 to radius 10. For
            // k = 1 the line runs from (5, 5) to (7, 7) off the centre.
            for (int k = 0; k < 8; ++k) {
                const double a = k * 3.14159265 / 4;
                p.Line(cx + static_cast<int>(std::lround(7 * std::cos(a))), cy + static_cast<int>(std::lround(7 * std::sin(a))),
                       cx + static_cast<int>(std::lround(10 * std::cos(a))), cy + static_cast<int>(std::lround(10 * std::sin(a))),
                       ink, 2.5);
            }
            if (!model_.Caption.empty()) {
                // after the gear, with the same room to the right edge as any caption
                const ui::TBounds room{b.Left + 27, b.Top, std::max(0, b.Width - 27 - kCaptionPadding), b.Height};
                p.Text(room, model_.Caption, FitCaptionFont(p, model_.Caption, FontSpec{13, true}, room.Width), ink,
                       DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            }
            break;
        }
    }
}

void PushButtonWidget::Paint(Painter& p, const WidgetState& st) {
    const ui::TBounds b = Bounds();
    const bool focus = focused_ && focused_();
    const bool on = model_.Enabled;
    // A disabled button ignores hover and press and keeps its resting face.
    const ui::TColor face = !on ? colors_.face : st.pressed ? colors_.down : st.hot ? colors_.hot : colors_.face;
    p.RoundFill(b, 5, face, focus ? 0xFCCA03 : colors_.border);
    // The focused button gets a second, white outline 2 pixels inside the coloured one. The inner
    // shape is filled with the same face, so only the outline shows.
    if (focus) p.RoundFill(Inset(b, 2), 4, face, 0xFFFFFF);
    const ui::TBounds room{b.Left + kCaptionPadding, b.Top, std::max(0, b.Width - 2 * kCaptionPadding), b.Height};
    // The dialog palette, again told by its face colour, starts one pixel larger than the others;
    // the fitting then shrinks from there.
    const FontSpec font = FitCaptionFont(p, model_.Caption, FontSpec{colors_.face == kDialogButtonColors.face ? 14 : 13, true},
                                         room.Width);
    p.Text(room, model_.Caption, font, on ? colors_.text : Mix(colors_.text, colors_.face, 0.6),
           DT_CENTER | DT_VCENTER | DT_SINGLELINE);  // "&Ja": J underlined
}

void MetroTileWidget::Paint(Painter& p, const WidgetState& st) {
    const ui::TBounds b = Bounds();
    const bool on = model_.Enabled;
    p.RoundFill(b, 3, !on ? 0xF2F2F2 : st.pressed ? 0xD7EBFF : st.hot ? 0xEAF3FF : 0xFFFFFF, on && st.hot ? 0x638EBF : 0xB6D0EE);
    const ui::TColor ink = on ? text_() : 0x9A9A9A;
    // Height of the strip kept free at the bottom for the notes. In a tile 60 high with notes the
    // caption takes 4 to 38 and the notes 38 to 56; without notes the caption runs on to 56.
    const int notesH = model_.Notes.empty() ? 0 : 18;
    p.Text({b.Left + 12, b.Top + 4, b.Width - 24, b.Height - 8 - notesH}, model_.Caption, FontSpec{17, true}, ink,
           DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (notesH)
        p.Text({b.Left + 12, b.Bottom() - 4 - notesH, b.Width - 24, notesH}, HTMLToPlainText(model_.Notes),
               FontSpec{11}, on ? 0x505050 : 0x9A9A9A);
}

void PieWidget::Paint(Painter& p, const WidgetState& st) {
    const ui::TPieLayout l = ui::LayoutPie(Bounds(), model_.Slices);
    // With nothing to show a plain disc is drawn. The return also keeps the division by Total
    // below from meeting zero.
    if (l.Total <= 0) {
        p.Ellipse(l.Circle, 0xEEF3FA);
        return;
    }
    // Angles count clockwise from 3 o'clock, so -90 starts the first slice at the top.
    double angle = -90.0;
    for (const auto& s : model_.Slices) {
        // A negative value takes no angle, so it cannot turn the following slices backwards. A
        // value of 25 in a total of 100 sweeps 90 degrees.
        const double sweep = std::max(0.0, s.Value) / l.Total * 360.0;
        p.PieSlice(l.Circle, angle, sweep, s.Color);
        angle += sweep;
    }
    // The negative inset puts the hover ring 2 pixels outside the pie, where it covers no slice.
    if (st.hot) p.Arc(Inset(l.Circle, -2), 0, 360, 0x87ADD8, 1.0);
    // The layout keeps every label inside the chart's area, which is what a repaint covers.
    for (const ui::TPieLabelPlace& place : l.Labels) {
        // Labels refer to their slice by index, so they need not match the slices one for one or
        // in order.
        const ui::TPieSlice& s = model_.Slices[place.Slice];
        char pct[16];
        std::snprintf(pct, sizeof pct, "%.0f %%", s.Value);
        const ui::TBounds b = place.Box;
        if (place.Inside) {
            const ui::TColor ink = ui::ReadableTextOn(s.Color, 0x15498F);
            p.Text({b.Left, b.Top, b.Width, b.Height / 2}, s.Label, FontSpec{11, true}, ink,
                   DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
            // The lower half takes the rest of the height, so an odd box loses no pixel: 25 splits
            // into 12 and 13.
            p.Text({b.Left, b.Top + b.Height / 2, b.Width, b.Height - b.Height / 2}, pct, FontSpec{11}, ink,
                   DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        } else {
            // A small plate with the slice's colour as a marker: readable over the rim as well.
            p.RoundFill(b, 3, 0xFFFFFF, 0xB6D0EE);
            p.Fill({b.Left + 4, b.Top + (b.Height - 7) / 2, 7, 7}, s.Color);
            p.Text({b.Left + 13, b.Top, b.Width - 15, b.Height}, s.Label + "  " + pct, FontSpec{11, true}, 0x15498F,
                   DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
    }
}

// Draws the part of the dial that does not depend on Value, so that it can be kept as a picture
// between paints. Whatever this method reads from the gauge must also go into the key built in
// Paint; otherwise a change of it would leave the old picture on screen.
void GaugeWidget::PaintSteady(Painter& p, const ui::TGauge& g, const ui::TBounds& face, bool hot) const {
    if (g.HasSections) {
        // The memory dial: white face, warning sections on the rim, threshold arc inside.
        p.Ellipse(face, 0xFFFFFF);
        p.Arc(Inset(face, 1), 0, 360, hot ? 0x638EBF : 0xB6D0EE, 1.5);
        const ui::TBounds rim = Inset(face, 10);
        // Sections are cut to the scale, so one that starts below Min or ends above Max fills the
        // rim only up to its end.
        for (const auto& s : g.Sections) DialArc(p, g, rim, std::max(s.StartValue, g.Min), std::min(s.EndValue, g.Max), s.Color, 8);
        // ThresholdSpan is a length measured from Min, not a value on the scale: with Min = 20 and
        // a span of 30 the arc ends at 50.
        DialArc(p, g, Inset(face, 22), g.Min, g.Min + g.ThresholdSpan, g.ThresholdColor, 5, static_cast<BYTE>(g.ThresholdOpacity));
        DialArc(p, g, Inset(face, 34), g.Min, g.Max, Mix(g.BackColor, 0xFFFFFF, 0.6), g.ArcWidth);
        return;
    }
    // A core gauge: the background circle and the track.
    p.Ellipse(Inset(face, 2), g.BackColor);
    // The inset has to equal that of `ring` in Paint, or the value arc would not lie on its track.
    DialArc(p, g, Inset(face, 4 + g.ArcWidth / 2), g.Min, g.Max, Mix(g.BackColor, 0xFFFFFF, 0.45), g.ArcWidth);
}

void GaugeWidget::Paint(Painter& p, const WidgetState& st) {
    const ui::TGauge* gp = model_();
    // The model may be absent for the moment; then nothing is drawn.
    if (!gp) return;
    const ui::TGauge& g = *gp;
    const ui::TBounds b = g.Bounds;
    const int d = std::min(b.Width, b.Height);
    // The largest square that fits, centred: bounds of 100 by 80 give a dial of 80 with 10 pixels
    // free on either side.
    const ui::TBounds face{b.Left + (b.Width - d) / 2, b.Top + (b.Height - d) / 2, d, d};
    if (under_) {
        // The exact bits of a double go into the key. A plain conversion to an integer would give
        // 0.25 and 0.75 the same key.
        const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
        // Value is left out on purpose: a new reading then keeps the key, and only the needle,
        // arcs and text that depend on it are drawn anew.
        std::uint64_t what = SteadyKey({'G', static_cast<std::uint64_t>(d), st.hot, g.HasSections, bits(g.Min), bits(g.Max),
                                        g.BackColor, static_cast<std::uint64_t>(g.ArcWidth)});
        if (g.HasSections) {
            // Each round feeds the previous key back in, so the final key covers all the sections
            // and not just the last one.
            for (const auto& s : g.Sections) what = SteadyKey({what, s.Color, bits(s.StartValue), bits(s.EndValue)});
            what = SteadyKey({what, static_cast<std::uint64_t>(g.ThresholdSpan), g.ThresholdColor,
                              static_cast<std::uint64_t>(g.ThresholdOpacity)});
        }
        p.DrawSteady(face, *under_, what, [&](Painter& on) { PaintSteady(on, g, face, st.hot); });
    } else {
        PaintSteady(p, g, face, st.hot);
    }
    if (g.HasSections) {
        // Uses the same inset as the track in PaintSteady, so the value arc covers it from Min up
        // to the current value.
        DialArc(p, g, Inset(face, 34), g.Min, g.Value, g.PenColor, g.ArcWidth);
        // needle
        const double a = DialAngle(g, g.Value) * 3.14159265358979 / 180.0;
        const int cx = face.Left + d / 2, cy = face.Top + d / 2;
        // The needle ends 16 pixels inside the edge of the dial: a dial of 200 pixels gets a
        // needle of 84.
        const double len = d / 2.0 - 16;
        p.Line(cx, cy, cx + static_cast<int>(std::lround(len * std::cos(a))), cy + static_cast<int>(std::lround(len * std::sin(a))),
               0x15498F, 2.5);
        p.Ellipse({cx - 6, cy - 6, 12, 12}, 0x15498F);
        char buf[32];
        // Pads with zeros to six characters, so 7.5 reads "007.50". The clamp to 999.99 holds the
        // figure at that width, and a negative value shows as zero.
        std::snprintf(buf, sizeof buf, "%06.2f", std::clamp(g.Value, 0.0, 999.99));  // "000.00"
        std::string value(buf);
        for (char& c : value)
            if (c == '.') c = decimal_;
        p.Text({face.Left, cy + d / 8, d, 22}, value + " %", FontSpec{16, true}, 0x15498F, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        p.Text({face.Left, cy + d / 8 + 22, d, 16}, ui::access::kMemoryLoadCaption, FontSpec{11}, 0x696969, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    // A core gauge: the value arc in the pen colour over the track, the figure and the caption.
    const ui::TBounds ring = Inset(face, 4 + g.ArcWidth / 2);
    // Draws at least half a unit, so that a gauge at its minimum still shows a sliver of the pen
    // colour. On a scale of 0 to 100 that is 1.35 degrees.
    DialArc(p, g, ring, g.Min, std::max(g.Value, g.Min + 0.5), g.PenColor, g.ArcWidth);
    const ui::TColor ink = IsDark(g.BackColor) ? 0xFFFFFF : 0x15498F;
    // Turns points into pixels at 96 dpi and adds 3, with a floor of 9. The multiplication comes
    // first to keep the integer division fine: 9 points give 864 / 72 = 12, plus 3 is 15.
    const int textPx = std::max(9, g.FontSize * 96 / 72 + 3);
    char pct[16];
    std::snprintf(pct, sizeof pct, "%.0f%%", g.Value);
    // The figure is aligned to the bottom of a box that ends at the centre, and the caption starts
    // 2 pixels below it, so the pair stays together at any font size.
    p.Text({face.Left, face.Top + d / 2 - textPx - 4, d, textPx + 4}, pct, FontSpec{textPx + 3, true}, ink,
           DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    p.Text({face.Left, face.Top + d / 2 + 2, d, textPx + 4}, g.Text, FontSpec{textPx}, ink, DT_CENTER | DT_TOP | DT_SINGLELINE);
}

// Places a stop on the slider, with 16 pixels free at both ends for the knob. The product is
// formed before the division so that rounding does not add up: for stops 1 to 4 and a width of
// 332, stop 2 lies at 16 + 300 / 3 = 116. The span is at least 1, which covers a slider with a
// single stop.
int ModeSliderWidget::TickX(int position) const {
    const ui::TBounds b = Bounds();
    const int span = std::max(1, model_.Max - model_.Min);
    return b.Left + 16 + (position - model_.Min) * (b.Width - 32) / span;
}

// Picks the stop nearest to the mouse by trying each one, so it follows TickX whatever its
// rounding.
void ModeSliderWidget::MoveTo(int x) {
    int best = model_.Position, bestDist = 1 << 30;
    for (int pos = model_.Min; pos <= model_.Max; ++pos) {
        const int dist = std::abs(TickX(pos) - x);
        // The strict comparison gives a tie to the lower stop: between 16 and 116 an x of 66 picks
        // the one at 16.
        if (dist < bestDist) {
            bestDist = dist;
            best = pos;
        }
    }
    SetPosition(best);
}

// The model is written before the callback, and an unchanged position ends here, so dragging
// within the reach of one stop does not call the owner again and again.
void ModeSliderWidget::SetPosition(int position) {
    if (position == model_.Position) return;
    model_.Position = position;
    if (onChange_) onChange_();
}

// Line and page are both one stop. A key that leads nowhere, such as End on the last stop, returns
// false like a foreign key.
bool ModeSliderWidget::KeyDown(UINT vk, bool) {
    const std::optional<double> to = TrackBarKeyTarget(vk, model_.Position, model_.Min, model_.Max, 1, 1);
    if (!to || static_cast<int>(*to) == model_.Position) return false;
    SetPosition(static_cast<int>(*to));
    return true;
}

void ModeSliderWidget::Paint(Painter& p, const WidgetState& st) {
    const ui::TBounds b = Bounds();
    const int y = b.Top + 14;
    // The track goes first and the coloured part over it; the stops drawn afterwards cover both.
    p.Line(TickX(model_.Min), y, TickX(model_.Max), y, 0xB6D0EE, 4);
    p.Line(TickX(model_.Min), y, TickX(model_.Position), y, tick_(model_.Position), 4);
    for (int pos = model_.Min; pos <= model_.Max; ++pos) {
        const int x = TickX(pos);
        const ui::TColor c = tick_(pos);
        if (pos == model_.Position) {
            // The white disc is 2 pixels larger all round than the coloured one, which leaves a
            // white ring that sets the current stop apart from the track.
            p.Ellipse({x - 11, y - 11, 22, 22}, 0xFFFFFF);
            p.Ellipse({x - 9, y - 9, 18, 18}, c);
            if (st.hot) p.Arc({x - 11, y - 11, 22, 22}, 0, 360, 0x638EBF, 1.2);
        } else {
            p.Ellipse({x - 6, y - 6, 12, 12}, c);
        }
        // tick mark under each stop
        p.Line(x, y + 14, x, y + 19, c, 2);
    }
    // The slider's own label: the name of the position, under its stop.
    const std::string name = label_(model_.Position);
    const int x = TickX(model_.Position);
    p.Text({x - 50, y + 20, 100, 18}, name, FontSpec{12, true}, tick_(model_.Position), DT_CENTER | DT_TOP | DT_SINGLELINE);
}

// Gives the position a key asks for, or nothing when the key does not belong to a track bar. It
// changes no model. A key pressed at the end of the range still gives a result, equal to the
// present position, so the caller has to compare.
std::optional<double> TrackBarKeyTarget(UINT vk, double position, double min, double max, double line, double page) {
    double to = position;
    switch (vk) {
        case VK_LEFT:
        case VK_UP: to -= line; break;
        case VK_RIGHT:
        case VK_DOWN: to += line; break;
        case VK_PRIOR: to -= page; break;
        case VK_NEXT: to += page; break;
        case VK_HOME: to = min; break;
        case VK_END: to = max; break;
        default: return std::nullopt;
    }
    // std::clamp requires that the upper limit is not below the lower one; with a reversed range
    // this yields `min`.
    return std::clamp(to, min, std::max(min, max));
}

// Steps are counted from Min, not from zero: with Min = 5 and Step = 10 a raw 22 becomes 5 + 2 *
// 10 = 25. A Step of zero or less means no snapping.
double SnapTrackValue(const ui::TRealTrackBar& bar, double raw) {
    double v = std::clamp(raw, bar.Min, bar.Max);
    if (bar.Step > 0) v = bar.Min + std::round((v - bar.Min) / bar.Step) * bar.Step;
    // Rounding can pass the end when the range is no whole number of steps: for 0 to 25 in steps
    // of 10, a raw 25 rounds to 30 and comes back to 25, so the end stays reachable.
    return std::clamp(v, bar.Min, bar.Max);
}

void RealTrackBarWidget::MoveTo(int x) {
    const ui::TBounds b = Bounds();
    // Of the 80 pixels taken off, 10 lie left of the track and 70 hold the gap and the figure on
    // its right. Paint uses the same two numbers; they must agree, or the knob would not sit under
    // the mouse. An x beyond the track is clamped when the value is snapped.
    const int left = b.Left + 10, width = std::max(1, b.Width - 80);
    SetPosition(model_.Min + (model_.Max - model_.Min) * (x - left) / width);
}

void RealTrackBarWidget::SetPosition(double raw) {
    const double v = SnapTrackValue(model_, raw);
    // Compared after snapping, so moving the mouse within one step does not call the owner.
    if (v == model_.Position) return;
    model_.Position = v;
    if (onChanged_) onChanged_(v);
}

bool RealTrackBarWidget::KeyDown(UINT vk, bool) {
    const double span = model_.Max - model_.Min;
    if (span <= 0) return false;
    // Without a step of its own the bar moves by a hundredth of its range.
    const double line = model_.Step > 0 ? model_.Step : span / 100;
    // A page is about a tenth of the range in whole lines, and at least one line. For 0 to 100 in
    // steps of 5 it is 2 lines, or 10; in steps of 30 the quotient rounds to 0 and one line of 30
    // is used.
    const double page = line * std::max(1.0, std::round(span / 10 / line));
    const std::optional<double> to = TrackBarKeyTarget(vk, model_.Position, model_.Min, model_.Max, line, page);
    if (!to) return false;
    // SetPosition does not say whether it moved, so the position is compared afterwards. At the
    // end of the range the key then counts as not used.
    const double before = model_.Position;
    SetPosition(*to);
    return model_.Position != before;
}

void RealTrackBarWidget::Paint(Painter& p, const WidgetState& st) {
    const ui::TBounds b = Bounds();
    const int left = b.Left + 10, width = std::max(1, b.Width - 80);
    const int y = b.Top + b.Height / 2;
    const double span = model_.Max - model_.Min;
    const double t = span > 0 ? (model_.Position - model_.Min) / span : 0;
    const int x = left + static_cast<int>(std::lround(t * width));
    const bool on = model_.Enabled;
    p.Line(left, y, left + width, y, 0xD7EBFF, 5);
    p.Line(left, y, x, y, on ? 0x36639A : 0xB0B0B0, 5);
    if (model_.Step > 0 && span > 0)
        for (double v = model_.Min; v <= model_.Max + 1e-9; v += model_.Step) {
            const int tx = left + static_cast<int>(std::lround((v - model_.Min) / span * width));
            p.Line(tx, y + 6, tx, y + 9, 0x87ADD8, 1);
        }
    p.Ellipse({x - 8, y - 8, 16, 16}, on ? (st.hot ? 0x15498F : 0x36639A) : 0xB0B0B0);
    p.Ellipse({x - 4, y - 4, 8, 8}, 0xFFFFFF);
    p.Text({left + width + 8, b.Top, 62, b.Height}, ui::access::LimitText(model_.Position, decimal_), FontSpec{13, true},
           on ? 0x15498F : 0x909090, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void CheckBoxWidget::Click(int, int) {
    model_.Checked = !model_.Checked;
    if (onClick_) onClick_();
}

bool CheckBoxWidget::KeyDown(UINT vk, bool repeat) {
    // The automatic repeat of a held key is refused, since it would switch the mark on and off for
    // as long as Space is down.
    if (vk != VK_SPACE || repeat) return false;
    Click(0, 0);
    return true;
}

ui::TBounds CheckBoxWidget::FocusBounds() const {
    const ui::TBounds b = Bounds();
    // With a caption the focus rectangle goes round the text, which starts at 24, and leaves 3
    // pixels before it; the box stays outside.
    if (drawCaption) return {b.Left + 21, b.Top, std::max(0, b.Width - 21), b.Height};
    return {b.Left - 2, b.Top, 20, 20};  // the 16-pixel box sits 2 pixels down
}

void CheckBoxWidget::Paint(Painter& p, const WidgetState& st) {
    const ui::TBounds b = Bounds();
    const ui::TBounds box{b.Left, b.Top + 2, 16, 16};
    const bool on = model_.Enabled;
    p.RoundFill(box, 2, model_.Checked ? (on ? 0x15498F : 0xA0A0A0) : 0xFFFFFF, st.hot && on ? 0x15498F : 0x87ADD8);
    if (model_.Checked) {
        p.Line(box.Left + 4, box.Top + 8, box.Left + 7, box.Top + 11, 0xFFFFFF, 2);
        p.Line(box.Left + 7, box.Top + 11, box.Left + 12, box.Top + 5, 0xFFFFFF, 2);
    }
    if (drawCaption)
        p.Text({b.Left + 24, b.Top, b.Width - 24, b.Height}, HTMLToPlainText(model_.Caption), FontSpec{13, bold},
               on ? text_() : 0x909090, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
}

int TabsWidget::TabWidth(int index) const {
    // Uses the width measured in the last paint. Before the first paint it falls back on an
    // estimate of 7 pixels per byte plus 40, which gives 61 for "abc". Clicks and focus then work
    // with that estimate.
    if (static_cast<std::size_t>(index) < widths_.size()) return widths_[static_cast<std::size_t>(index)];
    return 40 + static_cast<int>(model_.Caption(index).size()) * 7;
}

void TabsWidget::Click(int x, int) {
    int left = Bounds().Left;
    for (int i = 0; i < model_.PageCount(); ++i) {
        const int w = TabWidth(i);
        // The right edge is excluded and tabs stand 2 pixels apart, so a click into the gap
        // selects nothing.
        if (x >= left && x < left + w) {
            model_.SetActivePageIndex(i);
            return;
        }
        left += w + 2;
    }
}

bool TabsWidget::KeyDown(UINT vk, bool) {
    const int active = model_.ActivePageIndex();
    int to = active;
    switch (vk) {
        // The arrows do not wrap: from the first tab this asks for -1, which the model is left to
        // refuse.
        case VK_LEFT:
        case VK_UP: to = active - 1; break;
        case VK_RIGHT:
        case VK_DOWN: to = active + 1; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = model_.PageCount() - 1; break;
        default: return false;
    }
    model_.SetActivePageIndex(to);  // ignores a tab that does not exist
    return model_.ActivePageIndex() != active;
}

// Parts count from 1, so part 3 starts after the widths and gaps of tabs 0 and 1. A part that does
// not exist gets a width of zero.
ui::TBounds TabsWidget::PartBounds(int part) const {
    const ui::TBounds b = Bounds();
    int left = b.Left;
    for (int i = 0; i + 1 < part; ++i) left += TabWidth(i) + 2;
    return {left, b.Top, part >= 1 && part <= model_.PageCount() ? TabWidth(part - 1) : 0, b.Height};
}

ui::TBounds TabsWidget::FocusBounds() const {
    const ui::TBounds b = Bounds();
    int left = b.Left;
    for (int i = 0; i < model_.ActivePageIndex(); ++i) left += TabWidth(i) + 2;
    // Stays 3 pixels inside the active tab at the left, right and top, and ends 5 above the
    // bottom, clear of the 2-pixel line under the tabs.
    return {left + 3, b.Top + 3, std::max(0, TabWidth(model_.ActivePageIndex()) - 6), std::max(0, b.Height - 8)};
}

void TabsWidget::Paint(Painter& p, const WidgetState&) {
    const ui::TBounds b = Bounds();
    // The old widths must go first, as the loop only appends. All tabs are measured before any is
    // drawn, because TabWidth reads the list below. Bold is used for every tab, so the tabs do not
    // shift when another one becomes active.
    widths_.clear();
    for (int i = 0; i < model_.PageCount(); ++i)
        widths_.push_back(p.Measure(model_.Caption(i), FontSpec{13, true}).cx + 28);  // room for the bold caption
    p.Fill({b.Left, b.Bottom() - 2, b.Width, 2}, 0x15498F);
    int left = b.Left;
    for (int i = 0; i < model_.PageCount(); ++i) {
        const int w = TabWidth(i);
        const bool active = i == model_.ActivePageIndex();
        // An inactive tab starts 4 pixels lower and is 4 shorter, so both kinds end exactly on the
        // line below them.
        p.Fill({left, b.Top + (active ? 0 : 4), w, b.Height - (active ? 2 : 6)}, active ? 0x15498F : 0xD7EBFF);
        p.Text({left, b.Top + (active ? 0 : 4), w, b.Height - (active ? 2 : 6)}, model_.Caption(i), FontSpec{13, active},
               active ? 0xFFFFFF : 0x15498F, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        left += w + 2;
    }
}

// A grid without a caption returns an empty description, and AccessiblePartCount gives it no
// parts.
ui::access::TAccessibleInfo GridWidget::Accessible() const {
    return caption.empty() ? ui::access::TAccessibleInfo{} : ui::access::DescribeGridList(model_, caption);
}

int GridWidget::AccessiblePartCount() const {
    return caption.empty() ? 0 : static_cast<int>(ui::access::GridListRows(model_, NameCol()).size());
}

// Turns a part number, counted from 1, into a row of the model. Row 0 is the header and never a
// selectable entry, so 0 can stand for a part that does not exist. The rows are listed anew on
// each call, so part numbers follow the present content of the model.
int GridWidget::PartRow(int part) const {
    const std::vector<int> rows = ui::access::GridListRows(model_, NameCol());
    return part >= 1 && part <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(part - 1)] : 0;
}

ui::access::TAccessibleInfo GridWidget::AccessiblePart(int part) const {
    const int row = PartRow(part);
    if (row == 0) return {};
    return ui::access::DescribeGridListItem(model_, row, NameCol(), row == selectedRow);
}

ui::TBounds GridWidget::PartBounds(int part) const {
    // As Paint draws it: the header, then the rows from scrollTop_ on.
    const ui::TBounds b = Bounds();
    const int row = PartRow(part);
    return ui::TBounds{b.Left + 1, b.Top + 1 + (row - scrollTop_) * rowHeight, b.Width - 2, rowHeight};
}

// The header keeps its place while the rows below it scroll. With the top at 0, rows of 20 and
// scrollTop_ = 5, a y of 45 gives 1 + 5 + 25 / 20 = 7. Below the last entry the result lies beyond
// the model, so callers check it against RowCount.
int GridWidget::RowAt(int y) const {
    const ui::TBounds b = Bounds();
    if (y < b.Top + rowHeight) return 0;
    return 1 + scrollTop_ + (y - b.Top - rowHeight) / rowHeight;
}

void GridWidget::Click(int, int y) {
    if (!model_.Enabled) return;
    const int row = RowAt(y);
    // A click on the header or on the empty space below the entries leaves the selection as it
    // was.
    if (row >= 1 && row < model_.RowCount()) selectedRow = row;
}

void GridWidget::DoubleClick(int x, int y) {
    if (!model_.Enabled) return;
    // Selects the row first, so the callback already finds it in selectedRow.
    Click(x, y);
    const int row = RowAt(y);
    if (row >= 1 && row < model_.RowCount() && onDoubleClick) onDoubleClick(row);
}

bool GridWidget::KeyDown(UINT vk, bool) {
    const int last = model_.RowCount() - 1;  // row 0 is the header
    if (!model_.Enabled || last < 1) return false;
    // A selection that is missing or no longer exists counts as 0. Down then leads to row 1, and
    // so does Up.
    const int current = selectedRow >= 1 && selectedRow <= last ? selectedRow : 0;
    int next = current;
    switch (vk) {
        case VK_UP: next = current > 1 ? current - 1 : 1; break;
        case VK_DOWN: next = std::min(current + 1, last); break;
        case VK_HOME: next = 1; break;
        case VK_END: next = last; break;
        case VK_DELETE:
            if (current < 1 || !onDoubleClick) return false;
            // Delete runs the same callback as a double click. It may remove the entry, so the row
            // count is read again afterwards and `last` is no longer used: with three entries and
            // the third removed, the selection moves to row 2.
            onDoubleClick(current);
            // The selection stays at its place: on the next entry, or the last one left.
            selectedRow = model_.RowCount() > 1 ? std::min(current, model_.RowCount() - 1) : -1;
            return true;
        default: return false;
    }
    if (next == current) return false;
    selectedRow = next;
    return true;
}

void GridWidget::Paint(Painter& p, const WidgetState&) {
    const ui::TBounds b = Bounds();
    p.Fill(b, model_.Enabled ? 0xFFFFFF : 0xF4F4F4);
    p.Frame(b, 0xB6D0EE);
    std::vector<int> cols;
    int fixed = 0;
    for (int c = 0; c < model_.ColCount(); ++c) {
        // Hidden columns are left out here once, so the row loop below has to deal only with
        // columns that are shown. `cols` keeps the model's column numbers for the lookups.
        if (std::find(hidden_.begin(), hidden_.end(), c) != hidden_.end()) continue;
        cols.push_back(c);
        if (c != stretchCol) fixed += model_.ColWidth(c);
    }
    // Counts whole rows inside the frame, header included; a row that would fit only in part is
    // not drawn.
    const int visibleRows = std::max(0, (b.Height - 2) / rowHeight);
    for (int vr = 0; vr < visibleRows; ++vr) {
        const int row = vr == 0 ? 0 : vr + scrollTop_;
        if (row >= model_.RowCount()) break;
        int x = b.Left + 1;
        const int y = b.Top + 1 + vr * rowHeight;
        for (int c : cols) {
            // The stretch column takes what the others leave, but at least 20 pixels: a grid 302
            // wide with 180 in fixed columns gives it 120.
            int w = c == stretchCol ? std::max(20, b.Width - 2 - fixed) : model_.ColWidth(c);
            // Cuts a column at the inner edge of the frame; once no width is left, the remaining
            // columns of the row are skipped.
            w = std::min(w, b.Right() - 1 - x);
            if (w <= 0) break;
            ui::TColor back = row == 0 ? 0xD7EBFF : 0xFFFFFF;
            // The callback may replace the default colour, even that of the header, but the
            // selection is applied last and wins.
            if (cellColor) back = cellColor(c, row);
            if (row == selectedRow && row > 0) back = 0xFEECA5;
            p.Fill({x, y, w, rowHeight}, back);
            p.Text({x + 4, y, w - 8, rowHeight}, HTMLToPlainText(model_.Cell(c, row)), FontSpec{12, row == 0},
                   row == selectedRow && row > 0 ? 0xFF8000 : (model_.Enabled ? 0x15498F : 0x909090));
            x += w;
        }
        p.Line(b.Left + 1, y + rowHeight, b.Right() - 1, y + rowHeight, 0xEAF1FA, 1);
    }
}

void SplitterWidget::MouseDrag(int, int y) {
    // The inner maximum keeps the limits in order when max_ returns less than minHeight; the
    // minimum height then wins. With y = 250, grab_ = 3 and a top of 100 the wanted height is 147.
    const int wanted = std::clamp(y - grab_ - top_(), minHeight, std::max(minHeight, max_()));
    // While the mouse moves beyond a limit the height stays the same, and the owner is not told to
    // lay out again.
    if (wanted == height_) return;
    height_ = wanted;
    if (onMoved_) onMoved_();
}

void SplitterWidget::Paint(Painter& p, const WidgetState& st) {
    const ui::TBounds b = Bounds();
    const int cy = b.Top + b.Height / 2;
    p.Line(b.Left + b.Width / 2 - 12, cy, b.Left + b.Width / 2 + 12, cy, st.hot || st.pressed ? 0x15498F : 0x87ADD8, 2);
}

void ImageWidget::Paint(Painter& p, const WidgetState&) {
    // A negative index means that there is no picture; returning here keeps it away from icons_.
    if (model_.PictureIndex < 0) return;
    const ui::TBounds b = Bounds();
    const int s = std::min(b.Width, b.Height) - 4;  // centred, proportional
    p.Icon(icons_(model_.PictureIndex), {b.Left + (b.Width - s) / 2, b.Top + (b.Height - s) / 2, s, s});
}

void ProgressWidget::Paint(Painter& p, const WidgetState&) {
    const ui::TBounds b = Bounds();
    // The position comes from the clock alone: one step every 40 ms and 100 steps to a round, so a
    // round takes 4 seconds. Nothing is stored, and the block moves only as often as the control
    // is repainted.
    const DWORD phase = GetTickCount() / 40 % 100;
    const int w = b.Width / 4;
    // The block starts just left of the bar and runs out on the right. For a width of 200 it is 50
    // wide and goes from -50 to 197.
    const int x = b.Left + static_cast<int>(phase) * (b.Width + w) / 100 - w;
    const int l = std::max(b.Left, x), r = std::min(b.Right(), x + w);
    p.Fill({b.Left, b.Bottom() - 3, b.Width, 3}, 0x2E68B5);
    // The block is cut to the bar on both sides; at step 0 nothing of it is inside yet, and the
    // fill is skipped.
    if (r > l) p.Fill({l, b.Bottom() - 3, r - l, 3}, 0xFCCA03);
}

}  // namespace quillon::win32
