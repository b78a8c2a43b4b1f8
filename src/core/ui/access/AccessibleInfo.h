#pragma once
// What a screen reader learns about one drawn control: name, role, state, value and the name of
// its default action, taken from the same model the control is painted from. Portable; the
// Win32 layer turns roles and state bits into the platform's accessibility constants.

#include <string>
#include <string_view>
#include <vector>

#include "ui/Button.h"
#include "ui/CardPanel.h"
#include "ui/Controls.h"
#include "ui/Gauge.h"
#include "ui/GlowButton.h"
#include "ui/MetroButton.h"
#include "ui/PieChart.h"
#include "ui/RealTrackBar.h"
#include "ui/StringGrid.h"
#include "ui/html/HtmlLayout.h"

namespace quillon::ui::access {

enum class TRole {
    None,  // a plain area (panel background, swatch): not in the tree
    PushButton,
    CheckButton,
    Slider,
    Link,
    StaticText,
    ProgressBar,
    Chart,
    PageTabList,
    Row,  // a row of a table (the process grid)
    RadioButton,
    Text,  // an edit field
    ComboBox,
    List,
    Cell,  // a cell of a table row
    HotKey,  // a field that takes a key combination
    PageTab,  // one tab of a tab row
    MenuItem,
    ListItem,  // an item of a list
    SpinButton,  // the arrows beside a number field
};

// State bits, combined with |.
enum TState : unsigned {
    kChecked = 1u << 0,
    kPressed = 1u << 1,      // a toggle button that is down
    kUnavailable = 1u << 2,  // disabled
    kFocusable = 1u << 3,
    kFocused = 1u << 4,
    kSelected = 1u << 5,
    kInvisible = 1u << 6,    // the model or the page hides the control
    kReadOnly = 1u << 7,     // a figure that shows, not takes, a value
    kDefault = 1u << 8,      // the button Enter presses
};

struct TAccessibleInfo {
    std::string Name;
    TRole Role = TRole::None;
    unsigned State = 0;
    std::string Value;          // empty: the control has no value
    std::string Description;    // the hint, the tile's notes
    std::string DefaultAction;  // empty: no default action
    std::string Shortcut;       // "Alt+J" for the caption "&Ja"; empty: none
};

// Names of the default actions, as a German system names them for its own controls.
inline constexpr const char* kActionPress = "Drücken";
inline constexpr const char* kActionCheck = "Aktivieren";
inline constexpr const char* kActionUncheck = "Deaktivieren";
inline constexpr const char* kActionJump = "Springen";
inline constexpr const char* kActionSwitch = "Umschalten";  // a tab
inline constexpr const char* kActionExecute = "Ausführen";   // a menu item

// Text under the memory dial; also the accessible name of the dial and of the pie.
inline constexpr const char* kMemoryLoadCaption = "Speicherlast";

// A caption without its "&" marks ("&Ja" -> "Ja"; "&&" is a plain "&").
std::string CaptionText(std::string_view caption);
// "Alt+" and the upper-case letter a single "&" marks; empty when none does.
std::string CaptionShortcut(std::string_view caption);

// A limit with its percent sign, as the limit sliders show it: "70 %", "72,5 %".
std::string LimitText(double value, char decimal);

// Picture-only buttons (no caption, or one of symbols only such as ">") are named by their hint.
TAccessibleInfo Describe(const TGlowButton& b);
TAccessibleInfo Describe(const TButton& b);
TAccessibleInfo Describe(const TMetroButton& b);
// The caption may be mark-up (a check box whose caption an HTML label shows).
TAccessibleInfo Describe(const TCheckBox& c);
// `clickable`: the label runs an event when clicked; it then reads as a link.
TAccessibleInfo Describe(const TLabel& l, bool clickable);
// The working-mode slider: named like its label, the mode's name as its value.
TAccessibleInfo DescribeWorkingMode(const TTrackBar& t);
// A limit slider: its value as the value format shows it, with `decimal` as decimal separator.
TAccessibleInfo Describe(const TRealTrackBar& t, char decimal);
// A gauge: the memory dial (with sections) reads "42,17 %", a core gauge "42 %".
TAccessibleInfo Describe(const TGauge& g, char decimal);
// The pie: every slice with its label and whole percent.
TAccessibleInfo Describe(const TPieChart& c);
// The tabs: named by the active tab's caption.
TAccessibleInfo Describe(const TPageControl& p);
// Tab `index` of the tabs: its caption, selected while it is the active one.
TAccessibleInfo DescribePageTab(const TPageControl& p, int index);
// A data row of a grid (row 0 is the header): named by the text of column `nameCol`; its value
// lists the columns `valueCols` as "Header: text" joined by "; ", leaving out empty cells. Mark-up
// and line breaks of the cells are read as plain text on one line.
TAccessibleInfo DescribeGridRow(const TStringGrid& grid, int row, int nameCol, const std::vector<int>& valueCols,
                                bool selected);
// A grid shown as a list (a treatment list of the settings): named by the heading above it
// (`caption`); its items are the data rows that have a text in column `nameCol`, in order.
TAccessibleInfo DescribeGridList(const TStringGrid& grid, const std::string& caption);
std::vector<int> GridListRows(const TStringGrid& grid, int nameCol);
// Item `row` of such a list: named by its text in `nameCol`.
TAccessibleInfo DescribeGridListItem(const TStringGrid& grid, int row, int nameCol, bool selected);
// The text of link `link` of a laid-out HTML text, on one line (its text runs in reading order,
// runs of white space one blank); empty for a link of pictures only.
std::string LinkText(const html::THtmlLayout& layout, int link);
// A link of an HTML label: named by its text, a link of pictures only by its hint, and by its
// address only when it has neither. A web address is the link's value.
TAccessibleInfo DescribeLink(const std::string& text, const std::string& hint, const std::string& address);
// A standard control of the system (a child window), as the host window reads it.
struct TNativeControl {
    enum class Kind { PushButton, CheckBox, RadioButton, Edit, ComboBox, ProgressBar, List, HotKey, SpinButton, Other };
    Kind ControlKind = Kind::Other;
    std::string Text;   // a button's caption ("&" marks its key), a field's content, a hotkey's keys
    // What names a field: the hint it shows while empty, else the caption the window shows
    // beside it; empty when there is neither.
    std::string Label;
    bool Checked = false, Enabled = true, Visible = true, Focused = false, ReadOnly = false, Default = false;
    int Percent = 0;    // a progress bar's position in its range
};
// Buttons are named by their caption; fields, lists and bars by their label, their content is
// the value. Other windows: role None (the system's own object is used for them).
TAccessibleInfo DescribeNative(const TNativeControl& c);
// Cell (`col`, `row`) of a grid: its plain text on one line, described by its column's header.
TAccessibleInfo DescribeGridCell(const TStringGrid& grid, int col, int row);
// An item of a list of the system (a list view): named by its text. In a list with check boxes
// it is checked or not, and its default action ticks or unticks it as Space does.
struct TListItem {
    std::string Text;
    bool Checkable = false, Checked = false, Selected = false, Focused = false;
    bool Enabled = true;  // the list's
};
TAccessibleInfo DescribeListItem(const TListItem& item);
// Plain text drawn from a string (window caption, status texts).
TAccessibleInfo DescribeText(std::string text);

// Whether a control belongs in the tree: it has a role, is not hidden, and a static text has
// something to read.
bool Exposed(const TAccessibleInfo& info);

}  // namespace quillon::ui::access
