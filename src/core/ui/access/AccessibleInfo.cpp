/*
 * Translates control models, grid parts, HTML links and native controls into TAccessibleInfo
 * records that put a control's name, value, role, state bits and default action into words and
 * flags. Each describing function reads its argument and builds a fresh record, with no state kept
 * between calls. Captions are cleaned in one of two ways: CaptionText resolves "&" key marks,
 * HTMLToPlainText removes mark-up. For a grid shown as a list, GridListRows yields the row numbers
 * that DescribeGridListItem takes. Exposed judges a finished record.
 */
#include "ui/access/AccessibleInfo.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "ui/HtmlText.h"
#include "ui/modes/WorkingMode.h"

namespace quillon::ui::access {

namespace {

// A disabled control reports only kUnavailable and loses kFocusable, even if it could otherwise
// take the focus.
unsigned EnabledState(bool enabled, bool focusable) {
    if (!enabled) return kUnavailable;
    return focusable ? kFocusable : 0u;
}

// A caption of symbols only ("<", ">" of the expand button) is drawn as a picture: not a name.
bool Readable(std::string_view caption) {
    for (const char c : caption) {
        // The cast matters: std::isalnum is undefined for negative values, which a plain char can
        // hold. Bytes from 0x80 up count as readable, so a caption made only of non-ASCII letters
        // is still a name.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80 || std::isalnum(u)) return true;
    }
    return false;
}

// Mark-up: a tag, or an entity such as "&amp;" or "&#228;".
bool IsMarkup(std::string_view text) {
    if (text.find('<') != std::string_view::npos) return true;
    for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
        // An entity needs at least one letter, digit or "#" and then a ";". "Save && quit" and
        // "&Open" therefore stay plain captions, while "R&amp;D" is mark-up.
        std::size_t i = amp + 1;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '#')) ++i;
        if (i > amp + 1 && i < text.size() && text[i] == ';') return true;
    }
    return false;
}

// Replaces every dot, so it is meant for a bare number and not for a whole sentence.
void ReplaceDecimal(std::string& s, char decimal) {
    for (char& c : s)
        if (c == '.') c = decimal;
}

// Appends `text` to `out` with runs of white space as one blank and none at the start.
void AppendOneLine(std::string& out, std::string_view text) {
    for (const char c : text) {
        const bool space = c == ' ' || c == '\r' || c == '\n' || c == '\t';
        if (space) {
            // Looking at the end of `out` rather than at the previous character also merges blanks
            // across separate calls. A trailing run still leaves one blank, which callers remove
            // with TrimEnd.
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
}

void TrimEnd(std::string& s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
}

// Plain text of a cell on one line: mark-up gone, runs of white space one blank.
std::string CellText(const std::string& cell) {
    std::string out;
    AppendOneLine(out, HTMLToPlainText(cell));
    TrimEnd(out);
    return out;
}

}  // namespace

// Removes the key marks of a caption: "&&" becomes one "&", a single "&" vanishes and the
// character after it stays. "S&ave && go" gives "Save & go"; a lone "&" at the end is dropped.
std::string CaptionText(std::string_view caption) {
    std::string out;
    out.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&';
            ++i;
            if (i < caption.size() && caption[i] != '&') out += caption[i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

// Finds the first key mark and names its key in upper case: "S&ave" gives "Alt+A", and "A && &B"
// skips the pair and gives "Alt+B". It needs the raw caption, because CaptionText has already
// removed the marks. Without a mark the result is empty.
std::string CaptionShortcut(std::string_view caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;  // a plain "&"
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(caption[i + 1]);
        if (c >= 0x80) return {};  // an umlaut: no key letter we can name portably
        return std::string("Alt+") + static_cast<char>(std::toupper(c));
    }
    return {};
}

std::string LimitText(double value, char decimal) {
    char buf[32];
    // The tolerance lets a value that misses a whole number only by floating-point error read as
    // whole, so 80 gives "80 %".
    if (std::fabs(value - std::round(value)) < 1e-9) {
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return std::string(buf) + " %";
    }
    std::snprintf(buf, sizeof buf, "%.2f", value);
    // For 12.5 and a decimal comma: "12.50" loses its last zero, becomes "12,5" and returns as
    // "12,5 %".
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    ReplaceDecimal(s, decimal);
    return s + " %";
}

TAccessibleInfo Describe(const TGlowButton& b) {
    TAccessibleInfo info;
    const std::string caption = CaptionText(b.Caption);
    // An empty caption counts as picture-only too. The hint then moves into the name, and the
    // description stays empty so that the same text is not given twice.
    const bool pictureOnly = !Readable(caption);
    info.Name = pictureOnly ? b.Hint : caption;
    info.Description = pictureOnly ? std::string() : b.Hint;
    info.Role = TRole::PushButton;
    // kPressed needs Toggle as well as Down, so a plain button never reports a lasting pressed
    // state.
    info.State = EnabledState(b.Enabled, true) | (b.Toggle && b.Down ? kPressed : 0u) | (b.Visible ? 0u : kInvisible);
    info.DefaultAction = kActionPress;
    info.Shortcut = CaptionShortcut(b.Caption);
    return info;
}

TAccessibleInfo Describe(const TButton& b) {
    TAccessibleInfo info;
    info.Name = CaptionText(b.Caption);
    info.Role = TRole::PushButton;
    info.State = EnabledState(b.Enabled, true) | (b.Visible ? 0u : kInvisible);
    info.DefaultAction = kActionPress;
    info.Shortcut = CaptionShortcut(b.Caption);
    return info;
}

TAccessibleInfo Describe(const TMetroButton& b) {
    TAccessibleInfo info;
    info.Name = CaptionText(b.Caption);
    // The hint stands in only for an empty caption; otherwise this record leaves it out, as the
    // description carries the notes.
    if (info.Name.empty()) info.Name = b.Hint;
    info.Description = HTMLToPlainText(b.Notes);
    info.Role = TRole::PushButton;
    info.State = EnabledState(b.Enabled, true) | (b.Visible ? 0u : kInvisible);
    info.DefaultAction = kActionPress;
    return info;
}

TAccessibleInfo Describe(const TCheckBox& c) {
    TAccessibleInfo info;
    // A caption with mark-up is read as the HTML label shows it ("&amp;" is an ampersand); a
    // plain one may mark its key with "&".
    const bool markup = IsMarkup(c.Caption);
    info.Name = markup ? HTMLToPlainText(c.Caption) : CaptionText(c.Caption);
    // The hint is used once: as the name if the caption yields no text, else as the description.
    if (info.Name.empty()) info.Name = c.Hint;
    else info.Description = c.Hint;
    info.Role = TRole::CheckButton;
    info.State = EnabledState(c.Enabled, true) | (c.Checked ? kChecked : 0u) | (c.Visible ? 0u : kInvisible);
    // The action names what a click would do next, so it is the opposite of the current state.
    info.DefaultAction = c.Checked ? kActionUncheck : kActionCheck;
    // In mark-up "&" starts an entity; reading "&amp;" as a key mark would announce "Alt+A".
    if (!markup) info.Shortcut = CaptionShortcut(c.Caption);
    return info;
}

TAccessibleInfo Describe(const TLabel& l, bool clickable) {
    TAccessibleInfo info;
    info.Name = HTMLToPlainText(l.Text);
    info.Description = l.Hint;
    info.Role = clickable ? TRole::Link : TRole::StaticText;
    // Only a clickable, enabled label is focusable. A disabled link is both unavailable and
    // read-only, yet keeps its link role and its action.
    info.State = (l.Enabled ? 0u : kUnavailable) | (clickable && l.Enabled ? kFocusable : kReadOnly) |
                 (l.Visible ? 0u : kInvisible);
    if (clickable) info.DefaultAction = kActionJump;
    return info;
}

TAccessibleInfo DescribeWorkingMode(const TTrackBar& t) {
    TAccessibleInfo info;
    info.Name = "Arbeitsweise";  // the slider's label reads "Arbeitsweise: <mode>"
    // The value is the name of the mode, not the slider's number, which would mean little when
    // read aloud.
    info.Value = ModeName(t.Position);
    info.Description = kWorkingModeHint;
    info.Role = TRole::Slider;
    info.State = EnabledState(t.Enabled, true) | (t.Visible ? 0u : kInvisible);
    return info;
}

TAccessibleInfo Describe(const TRealTrackBar& t, char decimal) {
    TAccessibleInfo info;
    // The model has no caption, so the hint serves as the name and the description stays unset.
    info.Name = t.Hint;
    info.Value = LimitText(t.Position, decimal);
    info.Role = TRole::Slider;
    info.State = EnabledState(t.Enabled, true) | (t.Visible ? 0u : kInvisible);
    return info;
}

TAccessibleInfo Describe(const TGauge& g, char decimal) {
    TAccessibleInfo info;
    char buf[32];
    // Sections mark the memory gauge, which is read with two decimals and has a fallback name.
    // Other gauges are read as whole percent under their own text, even if that is empty.
    if (g.HasSections) {
        // The dial draws "042,17 %"; read without the leading zeros of its display format.
        std::snprintf(buf, sizeof buf, "%.2f", std::clamp(g.Value, 0.0, 999.99));
        info.Name = g.Text.empty() ? std::string(kMemoryLoadCaption) : g.Text;
    } else {
        std::snprintf(buf, sizeof buf, "%.0f", g.Value);
        info.Name = g.Text;
    }
    info.Value = buf;
    // Runs for both formats; a whole number has no dot and passes unchanged.
    ReplaceDecimal(info.Value, decimal);
    info.Value += " %";
    info.Role = TRole::ProgressBar;
    info.State = kReadOnly | (g.Visible ? 0u : kInvisible);
    return info;
}

TAccessibleInfo Describe(const TPieChart& c) {
    TAccessibleInfo info;
    info.Name = kMemoryLoadCaption;
    for (const TPieSlice& s : c.Slices) {
        char pct[16];
        // Each slice is rounded by itself, so the figures read out need not add up to 100. Two
        // slices give a value such as "A 60 %, B 40 %".
        std::snprintf(pct, sizeof pct, "%.0f %%", s.Value);
        if (!info.Value.empty()) info.Value += ", ";
        info.Value += s.Label + ' ' + pct;
    }
    info.Role = TRole::Chart;
    info.State = kReadOnly | (c.Visible ? 0u : kInvisible);
    return info;
}

TAccessibleInfo Describe(const TPageControl& p) {
    TAccessibleInfo info;
    const int active = p.ActivePageIndex();
    // A control without pages still has active index 0, so the range check keeps Caption from
    // throwing.
    if (active >= 0 && active < p.PageCount()) info.Name = CaptionText(p.Caption(active));
    info.Role = TRole::PageTabList;
    info.State = kFocusable;
    return info;
}

TAccessibleInfo DescribePageTab(const TPageControl& p, int index) {
    TAccessibleInfo info;
    // An index outside the pages returns the record as constructed, with no name or role filled in
    // here.
    if (index < 0 || index >= p.PageCount()) return info;
    info.Name = CaptionText(p.Caption(index));
    info.Role = TRole::PageTab;
    info.State = kFocusable | (index == p.ActivePageIndex() ? kSelected : 0u);
    info.DefaultAction = kActionSwitch;
    return info;
}

TAccessibleInfo DescribeGridRow(const TStringGrid& grid, int row, int nameCol, const std::vector<int>& valueCols,
                                bool selected) {
    TAccessibleInfo info;
    info.Name = CellText(grid.Cell(nameCol, row));
    for (const int col : valueCols) {
        const std::string text = CellText(grid.Cell(col, row));
        // Empty cells are skipped before the separator is added, so no stray "; " appears. With
        // headers "CPU" and "RAM" and cells "5 %" and "80 MB" the value is "CPU: 5 %; RAM: 80 MB".
        if (text.empty()) continue;
        if (!info.Value.empty()) info.Value += "; ";
        const std::string header = CellText(grid.Cell(col, 0));
        info.Value += header.empty() ? text : header + ": " + text;
    }
    info.Role = TRole::Row;
    info.State = kFocusable | (selected ? kSelected : 0u) | (grid.Enabled ? 0u : kUnavailable);
    return info;
}

TAccessibleInfo DescribeGridList(const TStringGrid& grid, const std::string& caption) {
    TAccessibleInfo info;
    info.Name = caption;
    info.Role = TRole::List;
    info.State = grid.Enabled ? 0u : kUnavailable;
    return info;
}

// Starts at 1 to pass over the header row. The results are grid row numbers, not positions in the
// list: if row 2 is blank among rows 1 to 3, the result is 1 and 3.
std::vector<int> GridListRows(const TStringGrid& grid, int nameCol) {
    std::vector<int> rows;
    for (int r = 1; r < grid.RowCount(); ++r)
        if (!CellText(grid.Cell(nameCol, r)).empty()) rows.push_back(r);  // an empty list keeps one blank row
    return rows;
}

TAccessibleInfo DescribeGridListItem(const TStringGrid& grid, int row, int nameCol, bool selected) {
    TListItem item;
    item.Text = CellText(grid.Cell(nameCol, row));
    item.Selected = selected;
    item.Enabled = grid.Enabled;
    // Shares the state rules of real list items, then takes back the one bit that does not suit a
    // grid entry.
    TAccessibleInfo info = DescribeListItem(item);
    info.State &= ~static_cast<unsigned>(kFocusable);  // the list takes the focus, not its entries
    return info;
}

// Joins the text boxes of one link in layout order, since a link may be spread over several boxes.
// A link with no text boxes, such as one around a picture, gives an empty text, for which
// DescribeLink has fallbacks.
std::string LinkText(const html::THtmlLayout& layout, int link) {
    std::string out;
    for (const html::THtmlBox& box : layout.Boxes)
        if (box.Link == link && box.BoxKind == html::THtmlBox::Kind::Text) AppendOneLine(out, box.Content);
    TrimEnd(out);
    return out;
}

TAccessibleInfo DescribeLink(const std::string& text, const std::string& hint, const std::string& address) {
    TAccessibleInfo info;
    info.Name = !text.empty() ? text : !hint.empty() ? hint : address;
    // If the text is empty, the hint has already become the name and is not repeated here.
    if (!text.empty() && hint != text) info.Description = hint;
    // `rfind` with position 0 is a prefix test. Only web addresses, written in lower case, become
    // the value; other targets can still show up as the name of last resort.
    if (address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0) info.Value = address;
    info.Role = TRole::Link;
    info.State = kFocusable;
    info.DefaultAction = kActionJump;
    return info;
}

TAccessibleInfo DescribeListItem(const TListItem& item) {
    TAccessibleInfo info;
    info.Name = item.Text;
    info.Role = TRole::ListItem;
    // The check state counts only for checkable items, so a stray Checked flag on a plain item has
    // no effect.
    info.State = (item.Enabled ? kFocusable : kUnavailable) | (item.Selected ? kSelected : 0u) |
                 (item.Focused ? kFocused : 0u) | (item.Checkable && item.Checked ? kChecked : 0u);
    if (item.Checkable) info.DefaultAction = item.Checked ? kActionUncheck : kActionCheck;
    return info;
}

TAccessibleInfo DescribeNative(const TNativeControl& c) {
    using Kind = TNativeControl::Kind;
    TAccessibleInfo info;
    switch (c.ControlKind) {
        case Kind::PushButton:
            info.Role = TRole::PushButton;
            info.DefaultAction = kActionPress;
            break;
        case Kind::CheckBox:
            info.Role = TRole::CheckButton;
            info.DefaultAction = c.Checked ? kActionUncheck : kActionCheck;
            break;
        case Kind::RadioButton:
            info.Role = TRole::RadioButton;
            info.DefaultAction = kActionCheck;  // a radio button is not unchecked by itself
            break;
        case Kind::Edit: info.Role = TRole::Text; break;
        case Kind::ComboBox: info.Role = TRole::ComboBox; break;
        case Kind::ProgressBar: info.Role = TRole::ProgressBar; break;
        case Kind::List: info.Role = TRole::List; break;
        case Kind::HotKey: info.Role = TRole::HotKey; break;
        case Kind::SpinButton: info.Role = TRole::SpinButton; break;
        // Returns before the common part below, so an unrecognised control gets no role, name or
        // state here.
        case Kind::Other: return info;
    }
    const bool button = c.ControlKind == Kind::PushButton || c.ControlKind == Kind::CheckBox ||
                        c.ControlKind == Kind::RadioButton;
    // A button's own text is its caption and may hold a key mark. For the other kinds the text is
    // content, so the name comes from the label beside them.
    if (button) {
        info.Name = CaptionText(c.Text);
        info.Shortcut = CaptionShortcut(c.Text);
    } else {
        info.Name = c.Label;
        // The percentage is limited to 0 to 100, so 120 reads as "100 %". A list gets no value, as
        // its entries are described separately.
        if (c.ControlKind == Kind::ProgressBar) info.Value = std::to_string(std::clamp(c.Percent, 0, 100)) + " %";
        else if (c.ControlKind != Kind::List) info.Value = c.Text;
    }
    // A figure takes no focus, nor do the arrows beside a field (the field does).
    const bool figure = c.ControlKind == Kind::ProgressBar;
    const bool focusable = !figure && c.ControlKind != Kind::SpinButton;
    // Flags that make no sense for a kind are masked out: kChecked is limited to the three button
    // kinds and kDefault to push buttons, while a progress bar is read-only whatever its ReadOnly
    // says.
    info.State = (c.Enabled ? (focusable ? kFocusable : 0u) : kUnavailable) | (c.Checked && button ? kChecked : 0u) |
                 (c.Focused ? kFocused : 0u) | (c.Visible ? 0u : kInvisible) |
                 (c.ReadOnly || figure ? kReadOnly : 0u) |
                 (c.Default && c.ControlKind == Kind::PushButton ? kDefault : 0u);
    return info;
}

TAccessibleInfo DescribeGridCell(const TStringGrid& grid, int col, int row) {
    TAccessibleInfo info;
    info.Name = CellText(grid.Cell(col, row));
    // The column header goes into the description. For row 0 that is the cell's own text again.
    info.Description = CellText(grid.Cell(col, 0));
    info.Role = TRole::Cell;
    info.State = kReadOnly;
    return info;
}

TAccessibleInfo DescribeText(std::string text) {
    TAccessibleInfo info;
    info.Name = std::move(text);
    info.Role = TRole::StaticText;
    info.State = kReadOnly;
    return info;
}

// Nameless static text is left out because it would give a reader nothing to say. Other roles stay
// even without a name, since the control can still be operated or hold a value.
bool Exposed(const TAccessibleInfo& info) {
    if (info.Role == TRole::None || (info.State & kInvisible)) return false;
    return info.Role != TRole::StaticText || !info.Name.empty();
}

}  // namespace quillon::ui::access
