#pragma once
// The concrete windowless controls of the main window and the dialog.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/Button.h"
#include "ui/CardPanel.h"
#include "ui/Controls.h"
#include "ui/Gauge.h"
#include "ui/GlowButton.h"
#include "ui/Image.h"
#include "ui/MetroButton.h"
#include "ui/PieChart.h"
#include "ui/RealTrackBar.h"
#include "ui/StringGrid.h"
#include "win32/ui/Widget.h"

namespace quillon::win32 {

using ColorFn = std::function<ui::TColor()>;
inline ColorFn Fixed(ui::TColor c) {
    return [c] { return c; };
}

// A plain area: panel backgrounds, swatches, bevels.
class FillWidget final : public Widget {
public:
    FillWidget(ColorFn fill, std::function<std::optional<ui::TColor>()> border = {})
        : fill_(std::move(fill)), border_(std::move(border)) {}
    void Paint(Painter& p, const WidgetState&) override;

private:
    ColorFn fill_;
    std::function<std::optional<ui::TColor>()> border_;
};

// A label; HTML labels are drawn as their plain text for now.
class LabelWidget final : public Widget {
public:
    LabelWidget(const ui::TLabel& model, FontSpec font, ColorFn color, UINT flags, bool html = false)
        : model_(model), font_(font), color_(std::move(color)), flags_(flags), html_(html) {}
    std::function<void()> onClick;
    ColorFn background;  // empty: transparent
    void Paint(Painter& p, const WidgetState& st) override;
    std::string Name() const override { return model_.Name; }
    bool ModelVisible() const override { return model_.Visible; }
    bool Interactive() const override { return static_cast<bool>(onClick); }
    std::string Hint() const override { return model_.Hint; }
    void Click(int, int) override {
        if (onClick) onClick();
    }
    ui::access::TAccessibleInfo Accessible() const override { return ui::access::Describe(model_, Interactive()); }

private:
    const ui::TLabel& model_;
    FontSpec font_;
    ColorFn color_;
    UINT flags_;
    bool html_;
};

// Text from a function (models that keep a caption as a plain string).
class TextWidget final : public Widget {
public:
    TextWidget(std::function<std::string()> text, FontSpec font, ColorFn color, UINT flags)
        : text_(std::move(text)), font_(font), color_(std::move(color)), flags_(flags) {}
    void Paint(Painter& p, const WidgetState&) override { p.Text(Bounds(), text_(), font_, color_(), flags_); }
    ui::access::TAccessibleInfo Accessible() const override { return ui::access::DescribeText(text_()); }
    // A double click on the text (status bar path); empty: the text takes no mouse input.
    std::function<void()> onDoubleClick;
    bool Interactive() const override { return static_cast<bool>(onDoubleClick); }
    bool TabStop() const override { return false; }
    void Click(int, int) override {}
    void DoubleClick(int, int) override {
        if (onDoubleClick) onDoubleClick();
    }

private:
    std::function<std::string()> text_;
    FontSpec font_;
    ColorFn color_;
    UINT flags_;
};

// Room between a button's edge and its caption (design pixels).
inline constexpr int kCaptionPadding = 10;
// `font`, made smaller a pixel at a time (down to 10 pixels) until `caption` fits into `width`
// design pixels; a "&" that underlines the next letter takes no room.
FontSpec FitCaptionFont(Painter& p, std::string_view caption, FontSpec font, int width);

// The magnifier in front of the search box, drawn with lines (a font glyph is not on every
// system); centred in its bounds and scaled with the DPI like every drawing.
class SearchIconWidget final : public Widget {
public:
    explicit SearchIconWidget(ColorFn color) : color_(std::move(color)) {}
    void Paint(Painter& p, const WidgetState&) override;

private:
    ColorFn color_;
};

enum class Glyph { Text, Minimize, Maximize, Close, Expand, Help, Finder, Tutor, Gear, Play, Save, Delete, Reset };

struct ButtonColors {
    ui::TColor face, hot, down, text, border;
};
inline constexpr ButtonColors kTitleButtonColors{0x15498F, 0x2E68B5, 0x0E3366, 0xFFFFFF, 0x15498F};
inline constexpr ButtonColors kPanelButtonColors{0xF3F7FD, 0xDCEBFF, 0xB6D0EE, 0x15498F, 0x87ADD8};

// Glow and title-bar buttons; a toggle flips Down before its click handler runs.
class GlowButtonWidget final : public Widget {
public:
    GlowButtonWidget(ui::TGlowButton& model, Glyph glyph, ButtonColors colors, std::function<void()> onClick)
        : model_(model), glyph_(glyph), colors_(colors), onClick_(std::move(onClick)) {}
    ui::TColor closeHot = 0xE81123;  // the close glyph glows red
    void Paint(Painter& p, const WidgetState& st) override;
    std::string Name() const override { return model_.Name; }
    bool ModelVisible() const override { return model_.Visible; }
    bool Interactive() const override { return model_.Enabled; }
    std::string Hint() const override { return model_.Hint; }
    void Click(int, int) override;
    ui::access::TAccessibleInfo Accessible() const override { return ui::access::Describe(model_); }

private:
    ui::TGlowButton& model_;
    Glyph glyph_;
    ButtonColors colors_;
    std::function<void()> onClick_;
};

inline constexpr ButtonColors kDialogButtonColors{0x15498F, 0x2E68B5, 0x0E3366, 0xFFFFFF, 0x0E3366};

// A plain push button model (the dialog's buttons, settings buttons).
class PushButtonWidget final : public Widget {
public:
    PushButtonWidget(const ui::TButton& model, std::function<bool()> focused, std::function<void()> onClick,
                     ButtonColors colors = kDialogButtonColors)
        : model_(model), focused_(std::move(focused)), onClick_(std::move(onClick)), colors_(colors) {}
    void Paint(Painter& p, const WidgetState& st) override;
    std::string Name() const override { return model_.Name; }
    bool ModelVisible() const override { return model_.Visible; }
    bool Interactive() const override { return model_.Enabled; }
    void Click(int, int) override {
        if (onClick_) onClick_();
    }
    ui::access::TAccessibleInfo Accessible() const override { return ui::access::Describe(model_); }

private:
    const ui::TButton& model_;
    std::function<bool()> focused_;
    std::function<void()> onClick_;
    ButtonColors colors_;
};

// The metro tile "Jetzt optimieren..." with its notes text.
class MetroTileWidget final : public Widget {
public:
    MetroTileWidget(const ui::TMetroButton& model, ColorFn textColor, std::function<void()> onClick)
        : model_(model), text_(std::move(textColor)), onClick_(std::move(onClick)) {}
    void Paint(Painter& p, const WidgetState& st) override;
    std::string Name() const override { return model_.Name; }
    bool ModelVisible() const override { return model_.Visible; }
    bool Interactive() const override { return model_.Enabled; }
    std::string Hint() const override { return model_.Hint; }
    void Click(int, int) override {
        if (onClick_) onClick_();
    }
    ui::access::TAccessibleInfo Accessible() const override { return ui::access::Describe(model_); }

private:
    const ui::TMetroButton& model_;
    ColorFn text_;
    std::function<void()> onClick_;
};

class PieWidget final : public Widget {
public:
    PieWidget(const ui::TPieChart& model, std::function<void()> onClick) : model_(model), onClick_(std::move(onClick)) {}
    void Paint(Painter& p, const WidgetState& st) override;
    std::string Name() const override { return model_.Name; }
    bool ModelVisible() const override { return model_.Visible; }
    bool Interactive() const override { return true; }
    void Click(int, int) override {
        if (onClick_) onClick_();
    }
    ui::access::TAccessibleInfo Accessible() const override {
        ui::access::TAccessibleInfo info = ui::access::Describe(model_);
        if (onClick_) info.DefaultAction = ui::access::kActionPress;  // switches the look
        return info;
    }

private:
    const ui::TPieChart& model_;
    std::function<void()> onClick_;
};

// A round gauge: the memory dial (sections, threshold arc, value text) or a small core gauge.
class GaugeWidget final : public Widget {
public:
    // `model` is looked up on every paint (core gauges live in a vector that may be rebuilt).
    // `under`: the single colour the gauge sits on, when it is known; then the dial's steady
    // parts are drawn once and copied (the dials repaint every second).
    GaugeWidget(std::function<const ui::TGauge*()> model, char decimalSeparator, std::function<void()> onClick,
                std::optional<ui::TColor> under = std::nullopt)
        : model_(std::move(model)), decimal_(decimalSeparator), onClick_(std::move(onClick)), under_(under) {}
    void Paint(Painter& p, const WidgetState& st) override;
    std::string Name() const override {
        const ui::TGauge* g = model_();
        return g ? g->Name : std::string();
    }
    bool ModelVisible() const override {
        const ui::TGauge* g = model_();
        return g && g->Visible;
    }
    bool Interactive() const override { return static_cast<bool>(onClick_); }
    void Click(int, int) override {
        if (onClick_) onClick_();
    }
    ui::access::TAccessibleInfo Accessible() const override {
        const ui::TGauge* g = model_();
        if (!g) return {};
        ui::access::TAccessibleInfo info = ui::access::Describe(*g, decimal_);
        if (onClick_) info.DefaultAction = ui::access::kActionPress;
        return info;
    }

private:
    // The parts of the dial that do not follow the value.
    void PaintSteady(Painter& p, const ui::TGauge& g, const ui::TBounds& face, bool hot) const;

    std::function<const ui::TGauge*()> model_;
    char decimal_;
    std::function<void()> onClick_;
    std::optional<ui::TColor> under_;
};

// The working-mode slider: three stops with coloured ticks and their names below.
class ModeSliderWidget final : public Widget {
public:
    ModeSliderWidget(ui::TTrackBar& model, std::function<std::string(int)> labelText,
                     std::function<ui::TColor(int)> tickColor, std::string hint, std::function<void()> onChange)
        : model_(model), label_(std::move(labelText)), tick_(std::move(tickColor)), hint_(std::move(hint)),
          onChange_(std::move(onChange)) {}
    void Paint(Painter& p, const WidgetState& st) override;
    std::string Name() const override { return model_.Name; }
    bool ModelVisible() const override { return model_.Visible; }
    bool Interactive() const override { return model_.Enabled; }
    std::string Hint() const override { return hint_; }
    void MouseDown(int x, int y) override { MoveTo(x); }
    void MouseDrag(int x, int y) override { MoveTo(x); }
    // Arrows move one stop, Page Up/Down too, Home/End go to the ends.
    bool KeyDown(UINT vk, bool repeat) override;
    ui::access::TAccessibleInfo Accessible() const override { return ui::access::DescribeWorkingMode(model_); }
    void DoDefaultAction() override {}  // a slider has none

private:
    void MoveTo(int x);
    void SetPosition(int position);
    int TickX(int position) const;
    ui::TTrackBar& model_;
    std::function<std::string(int)> label_;
    std::function<ui::TColor(int)> tick_;
    std::string hint_;
    std::function<void()> onChange_;
};

// A track bar of real values with step, snap margin and the value format.
class RealTrackBarWidget final : public Widget {
public:
    RealTrackBarWidget(ui::TRealTrackBar& model, std::function<void(double)> onChanged, char decimalSeparator)
        : model_(model), onChanged_(std::move(onChanged)), decimal_(decimalSeparator) {}
    void Paint(Painter& p, const WidgetState& st) override;
    std::string Name() const override { return model_.Name; }
    bool ModelVisible() const override { return model_.Visible; }
    bool Interactive() const override { return model_.Enabled; }
    std::string Hint() const override { return model_.Hint; }
    void MouseDown(int x, int y) override { MoveTo(x); }
    void MouseDrag(int x, int y) override { MoveTo(x); }
    // Arrows move by the step, Page Up/Down by a tenth of the range (whole steps), Home/End go
    // to the ends.
    bool KeyDown(UINT vk, bool repeat) override;
    ui::access::TAccessibleInfo Accessible() const override { return ui::access::Describe(model_, decimal_); }
    void DoDefaultAction() override {}

private:
    void MoveTo(int x);
    void SetPosition(double raw);
    ui::TRealTrackBar& model_;
    std::function<void(double)> onChanged_;
    char decimal_;
};

// The position a real track bar takes for a raw value: on the step grid from Min, in range.
double SnapTrackValue(const ui::TRealTrackBar& bar, double raw);

// Where a track bar key moves the position, as a Windows track bar does: Left/Up and Page Up
// lower it, Right/Down and Page Down raise it, Home/End go to the ends; kept in range. Empty
// for other keys.
std::optional<double> TrackBarKeyTarget(UINT vk, double position, double min, double max, double line, double page);

class CheckBoxWidget final : public Widget {
public:
    CheckBoxWidget(ui::TCheckBox& model, std::function<void()> onClick, ColorFn textColor = Fixed(0x15498F))
        : model_(model), onClick_(std::move(onClick)), text_(std::move(textColor)) {}
    bool bold = false;
    bool drawCaption = true;  // false: an HTML label shows the caption beside the box
    void Paint(Painter& p, const WidgetState& st) override;
    std::string Name() const override { return model_.Name; }
    bool ModelVisible() const override { return model_.Visible; }
    bool Interactive() const override { return model_.Enabled; }
    void Click(int, int) override;
    // Space toggles (Enter belongs to the window, as in a dialog).
    bool KeyDown(UINT vk, bool repeat) override;
    // Around the caption, or around the box when a label beside it shows the caption.
    ui::TBounds FocusBounds() const override;
    ui::access::TAccessibleInfo Accessible() const override { return ui::access::Describe(model_); }
    void DoDefaultAction() override { Click(0, 0); }

private:
    ui::TCheckBox& model_;
    std::function<void()> onClick_;
    ColorFn text_;
};

class TabsWidget final : public Widget {
public:
    explicit TabsWidget(ui::TPageControl& model) : model_(model) {}
    void Paint(Painter& p, const WidgetState& st) override;
    std::string Name() const override { return model_.Name(); }
    bool Interactive() const override { return true; }
    void Click(int x, int y) override;
    // The arrows switch to the previous/next tab, Home/End to the first/last one.
    bool KeyDown(UINT vk, bool repeat) override;
    ui::TBounds FocusBounds() const override;  // the active tab
    ui::access::TAccessibleInfo Accessible() const override { return ui::access::Describe(model_); }
    void DoDefaultAction() override {}
    // The tabs, each switched to by its default action.
    int AccessiblePartCount() const override { return model_.PageCount(); }
    ui::access::TAccessibleInfo AccessiblePart(int part) const override { return ui::access::DescribePageTab(model_, part - 1); }
    ui::TBounds PartBounds(int part) const override;
    void DoPartAction(int part) override { model_.SetActivePageIndex(part - 1); }

private:
    int TabWidth(int index) const;
    ui::TPageControl& model_;
    std::vector<int> widths_;  // measured at the last paint (design pixels)
};

// A read-only string grid with a header row; cells are drawn as plain text.
class GridWidget final : public Widget {
public:
    GridWidget(ui::TStringGrid& model, std::vector<int> hiddenCols = {}) : model_(model), hidden_(std::move(hiddenCols)) {}
    std::function<ui::TColor(int col, int row)> cellColor;  // empty: white rows, blue header
    std::function<void(int row)> onDoubleClick;
    int rowHeight = 22;
    int stretchCol = -1;  // takes the width the others leave
    int selectedRow = -1;
    void Paint(Painter& p, const WidgetState& st) override;
    std::string Name() const override { return model_.Name(); }
    bool ModelVisible() const override { return model_.Visible; }
    // A disabled grid takes no input at all: no selection, no double click, no key.
    bool Interactive() const override { return model_.Enabled; }
    // A stop while it has entries. Up, Down, Home and End move the selection; Delete does to the
    // selected entry what a double click does (onDoubleClick).
    bool TabStop() const override { return model_.Enabled && model_.RowCount() > 1; }
    void Click(int x, int y) override;
    void DoubleClick(int x, int y) override;
    bool KeyDown(UINT vk, bool repeat) override;
    // Screen readers: with a caption (the heading above it) the grid reads as a list of its
    // entries, named by the text of the stretched column (or the first); without one it is left out.
    std::string caption;
    ui::access::TAccessibleInfo Accessible() const override;
    int AccessiblePartCount() const override;
    ui::access::TAccessibleInfo AccessiblePart(int part) const override;
    ui::TBounds PartBounds(int part) const override;

private:
    int RowAt(int y) const;
    int NameCol() const { return stretchCol >= 0 ? stretchCol : 0; }
    int PartRow(int part) const;  // the data row of part `part` (from 1); 0 when there is none
    ui::TStringGrid& model_;
    std::vector<int> hidden_;
    int scrollTop_ = 0;
};

// A horizontal splitter: dragging it sets the height of the control above it (`height`, design
// pixels), kept between `minHeight` and what `maxHeight` allows.
class SplitterWidget final : public Widget {
public:
    SplitterWidget(int& height, std::function<int()> top, std::function<int()> maxHeight, std::function<void()> onMoved)
        : height_(height), top_(std::move(top)), max_(std::move(maxHeight)), onMoved_(std::move(onMoved)) {}
    int minHeight = 40;
    void Paint(Painter& p, const WidgetState& st) override;
    bool Interactive() const override { return true; }
    bool TabStop() const override { return false; }
    HCURSOR Cursor() const override { return LoadCursorW(nullptr, IDC_SIZENS); }
    void MouseDown(int x, int y) override { grab_ = y - Bounds().Top; }
    void MouseDrag(int x, int y) override;

private:
    int& height_;
    std::function<int()> top_;
    std::function<int()> max_;
    std::function<void()> onMoved_;
    int grab_ = 0;
};

// The title-bar picture: one image of an icon list, or nothing while cleared.
class ImageWidget final : public Widget {
public:
    ImageWidget(const ui::TImage& model, std::function<HICON(int)> icons) : model_(model), icons_(std::move(icons)) {}
    void Paint(Painter& p, const WidgetState&) override;
    bool ModelVisible() const override { return model_.Visible; }

private:
    const ui::TImage& model_;
    std::function<HICON(int)> icons_;
};

// The animated busy indicator: a short bar running along the bottom of its area.
class ProgressWidget final : public Widget {
public:
    explicit ProgressWidget(std::function<bool()> visible) : visible_(std::move(visible)) {}
    void Paint(Painter& p, const WidgetState&) override;
    bool ModelVisible() const override { return visible_(); }

private:
    std::function<bool()> visible_;
};

}  // namespace quillon::win32
