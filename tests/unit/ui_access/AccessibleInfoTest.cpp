#include "ui/access/AccessibleInfo.h"

#include <gtest/gtest.h>

#include "ui/html/FixedPitchCanvas.h"
#include "ui/html/MiniHtml.h"

namespace quillon::ui::access {
namespace {

TEST(AccessibleInfo, ButtonNames) {
    struct Case {
        const char* caption;
        const char* hint;
        const char* name;
        const char* description;
        const char* shortcut;
    } cases[] = {
        {"Jetzt optimieren...", "", "Jetzt optimieren...", "", ""},
        {"", "Einstellungen", "Einstellungen", "", ""},  // picture only: the hint names it
        {">", "Erweiterte Ansicht an/aus", "Erweiterte Ansicht an/aus", "", ""},  // a symbol is a picture too
        {"&Ja", "", "Ja", "", "Alt+J"},
        {"Speichern", "Profil speichern", "Speichern", "Profil speichern", ""},  // the hint only describes
        {"Laden && Speichern", "", "Laden & Speichern", "", ""},  // "&&" is a plain ampersand, no key
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        TGlowButton b;
        b.Caption = c.caption;
        b.Hint = c.hint;
        const TAccessibleInfo info = Describe(b);
        EXPECT_EQ(info.Name, c.name) << c.caption << '|' << c.hint;
        EXPECT_EQ(info.Description, c.description) << c.caption << '|' << c.hint;
        EXPECT_EQ(info.Shortcut, c.shortcut) << c.caption;
        EXPECT_EQ(info.Role, TRole::PushButton);
        EXPECT_EQ(info.DefaultAction, kActionPress);
    }
}

TEST(AccessibleInfo, ButtonStates) {
    TGlowButton settings{"btnSettings", "", "Einstellungen", /*Toggle=*/true, /*Down=*/true};
    EXPECT_EQ(Describe(settings).State, kFocusable | kPressed);
    settings.Toggle = false;  // Down without Toggle is no pressed state
    EXPECT_EQ(Describe(settings).State, kFocusable);
    settings.Enabled = false;  // disabled: unavailable and no longer focusable
    EXPECT_EQ(Describe(settings).State, kUnavailable);

    TButton no{"btnNo", "&Nein"};
    no.Visible = false;
    EXPECT_EQ(Describe(no).Name, "Nein");
    EXPECT_FALSE(Exposed(Describe(no)));
}

TEST(AccessibleInfo, CheckBoxStateAndAction) {
    TCheckBox c{"cbVLRD_AutoCheckUpdate", "Automatisch nach <b>Updates</b> suchen"};
    TAccessibleInfo info = Describe(c);
    EXPECT_EQ(info.Name, "Automatisch nach Updates suchen");  // mark-up of an HTML caption is not read
    EXPECT_EQ(info.Role, TRole::CheckButton);
    EXPECT_EQ(info.State & kChecked, 0u);
    EXPECT_EQ(info.DefaultAction, kActionCheck);
    c.Checked = true;
    info = Describe(c);
    EXPECT_NE(info.State & kChecked, 0u);
    EXPECT_EQ(info.DefaultAction, kActionUncheck);

    // An entity is a character of the text, not a key mark; a plain caption's "&" is one.
    const TCheckBox onlyProtect{"cbOnlyProtect", "Nur \"Sch\u00fctzen &amp; Beschleunigen\" ber\u00fccksichtigen."};
    EXPECT_EQ(Describe(onlyProtect).Name, "Nur \"Sch\u00fctzen & Beschleunigen\" ber\u00fccksichtigen.");
    EXPECT_EQ(Describe(onlyProtect).Shortcut, "");
    const TCheckBox plain{"cbPlain", "&Automatisch"};
    EXPECT_EQ(Describe(plain).Name, "Automatisch");
    EXPECT_EQ(Describe(plain).Shortcut, "Alt+A");
}

TEST(AccessibleInfo, HiddenAndEmptyControlsAreLeftOut) {
    TLabel shown{"lblA", "Arbeitsweise: Basis"};
    TLabel empty{"lblB", ""};
    TLabel markupOnly{"lblC", "<br>"};
    TLabel hidden{"lblD", "Text"};
    hidden.Visible = false;
    TGauge core;
    core.Text = "Kern 1";
    core.Visible = false;
    TGlowButton pictureOnlyNoHint;  // a button is kept even without a name: it can be worked

    EXPECT_TRUE(Exposed(Describe(shown, false)));
    EXPECT_FALSE(Exposed(Describe(empty, false)));
    EXPECT_FALSE(Exposed(Describe(markupOnly, false)));
    EXPECT_FALSE(Exposed(Describe(hidden, false)));
    EXPECT_FALSE(Exposed(Describe(core, ',')));
    EXPECT_TRUE(Exposed(Describe(pictureOnlyNoHint)));
    EXPECT_FALSE(Exposed(TAccessibleInfo{}));  // a plain area has no role
}

TEST(AccessibleInfo, ClickableLabelReadsAsLink) {
    const TLabel next{"lblNextAutoOptimizationTime", "00:42", 0, "Nächste Speicheroptimierung"};
    const TAccessibleInfo link = Describe(next, true);
    EXPECT_EQ(link.Role, TRole::Link);
    EXPECT_EQ(link.DefaultAction, kActionJump);
    EXPECT_EQ(link.Description, "Nächste Speicheroptimierung");
    const TAccessibleInfo text = Describe(next, false);
    EXPECT_EQ(text.Role, TRole::StaticText);
    EXPECT_TRUE(text.DefaultAction.empty());
}

TEST(AccessibleInfo, GaugeValues) {
    struct Case {
        bool memoryDial;
        double value;
        char decimal;
        const char* text;
        const char* name;
        const char* valueText;
    } cases[] = {
        {true, 42.17, ',', "", kMemoryLoadCaption, "42,17 %"},  // drawn "042,17 %": no leading zeros
        {true, 0.0, ',', "", kMemoryLoadCaption, "0,00 %"},
        {true, 1234.0, '.', "", kMemoryLoadCaption, "999.99 %"},  // clamped as the dial clamps it
        {false, 41.6, ',', "Kern 1", "Kern 1", "42 %"},
        {false, 0.4, ',', "CPU", "CPU", "0 %"},
    };
    for (const Case& c : cases) {
        TGauge g;
        g.HasSections = c.memoryDial;
        g.Value = c.value;
        g.Text = c.text;
        const TAccessibleInfo info = Describe(g, c.decimal);
        EXPECT_EQ(info.Name, c.name) << c.value;
        EXPECT_EQ(info.Value, c.valueText) << c.value;
        EXPECT_EQ(info.Role, TRole::ProgressBar);
    }
}

TEST(AccessibleInfo, PieReadsEverySlice) {
    TPieChart pie;
    pie.Add("Frei", 39.6, 0);
    pie.Add("Belegt", 60.4, 0);
    const TAccessibleInfo info = Describe(pie);
    EXPECT_EQ(info.Name, kMemoryLoadCaption);
    EXPECT_EQ(info.Value, "Frei 40 %, Belegt 60 %");
    EXPECT_EQ(info.Role, TRole::Chart);
    pie.Clear();
    EXPECT_EQ(Describe(pie).Value, "");
}

TEST(AccessibleInfo, Sliders) {
    TTrackBar mode{"tbRookieExpoeriencedExpert", 0, 2, 1};
    TAccessibleInfo info = DescribeWorkingMode(mode);
    EXPECT_EQ(info.Name, "Arbeitsweise");
    EXPECT_EQ(info.Value, "Profi");
    EXPECT_EQ(info.Role, TRole::Slider);

    TRealTrackBar limit{"tbMemoryLimitRegistered", 35, 90, 72.5, 5, 5, "%g %%", "%.2f", "Ab welcher Speicherauslastung"};
    limit.Enabled = false;
    info = Describe(limit, ',');
    EXPECT_EQ(info.Name, "Ab welcher Speicherauslastung");
    EXPECT_EQ(info.Value, "72,5 %");
    EXPECT_EQ(info.State, kUnavailable);
    EXPECT_EQ(LimitText(70, ','), "70 %");
    EXPECT_EQ(LimitText(70.25, ','), "70,25 %");
}

TEST(AccessibleInfo, GridRowNamedByProcess) {
    TStringGrid grid("gridProcesses", 4, 3);
    grid.SetCell(1, 0, "Name");
    grid.SetCell(2, 0, "Akt. belegt");
    grid.SetCell(3, 0, "Info");
    grid.SetCell(1, 1, "<img src=\"ssys:3\">notepad&amp;co.exe");
    grid.SetCell(2, 1, "12,5 MB");
    grid.SetCell(3, 1, "[ 1,25% ] <br>Editor");
    grid.SetCell(1, 2, "idle.exe");  // no memory figure, no info: only the name

    const TAccessibleInfo first = DescribeGridRow(grid, 1, 1, {2, 3}, true);
    EXPECT_EQ(first.Name, "notepad&co.exe");  // the icon tag is not read, the entity is decoded
    EXPECT_EQ(first.Value, "Akt. belegt: 12,5 MB; Info: [ 1,25% ] Editor");
    EXPECT_EQ(first.Role, TRole::Row);
    EXPECT_NE(first.State & kSelected, 0u);

    const TAccessibleInfo second = DescribeGridRow(grid, 2, 1, {2, 3}, false);
    EXPECT_EQ(second.Name, "idle.exe");
    EXPECT_EQ(second.Value, "");
    EXPECT_EQ(second.State & kSelected, 0u);
}

// A treatment list reads as a list named by its heading; its items are the entries, not the
// blank row an empty list keeps; a disabled list's items are unavailable.
TEST(AccessibleInfo, GridListOfEntries) {
    TStringGrid grid("gridIgnore", 2, 4);
    grid.SetCell(1, 0, "Name");
    grid.SetCell(0, 1, "1");
    grid.SetCell(1, 1, "c:\\tools\\a.exe");
    grid.SetCell(0, 3, "3");
    grid.SetCell(1, 3, "b.exe");
    EXPECT_EQ(GridListRows(grid, 1), (std::vector<int>{1, 3}));
    const TAccessibleInfo list = DescribeGridList(grid, "Ignorieren");
    EXPECT_EQ(list.Name, "Ignorieren");
    EXPECT_EQ(list.Role, TRole::List);
    const TAccessibleInfo item = DescribeGridListItem(grid, 3, 1, true);
    EXPECT_EQ(item.Name, "b.exe");
    EXPECT_EQ(item.Role, TRole::ListItem);
    EXPECT_EQ(item.State, kSelected);
    EXPECT_TRUE(item.DefaultAction.empty()) << "a double click deletes: no default action";

    TStringGrid empty("gridSuppress", 2, 2);
    empty.SetCell(1, 0, "Name");
    EXPECT_TRUE(GridListRows(empty, 1).empty());
    grid.Enabled = false;
    EXPECT_EQ(DescribeGridList(grid, "Ignorieren").State, kUnavailable);
    EXPECT_NE(DescribeGridListItem(grid, 1, 1, false).State & kUnavailable, 0u);
}

// Links of an HTML label: a link wrapped over two lines reads as one text, a picture link by
// its hint (or, without one, its address), and only a web address is a value.
TEST(AccessibleInfo, HtmlLabelLinks) {
    const html::TMiniHTML doc(
        "Die <a href=\"https://example.test/datenschutz\"><b>Daten</b>schutz erkl\u00e4rung</a> und "
        "<a href=\"viruscheck\"><img src=\"idx:7\"></a><a href=\"kill\"><img src=\"idx:12\"></a>");
    html::TFixedPitchCanvas canvas;
    html::TLayoutOptions options;
    options.MaxWidth = 100;  // the first link wraps
    const html::THtmlLayout layout = html::LayoutHtml(doc, canvas, options);
    ASSERT_EQ(layout.Links.Count(), 3);
    ASSERT_GT(layout.Links[0].Region.size(), 1u) << "the fixture should wrap the link";

    const std::string text = LinkText(layout, 0);
    EXPECT_EQ(text, "Datenschutz erkl\u00e4rung");
    TAccessibleInfo info = DescribeLink(text, "", layout.Links[0].Link);
    EXPECT_EQ(info.Name, text);
    EXPECT_EQ(info.Value, "https://example.test/datenschutz");
    EXPECT_EQ(info.Role, TRole::Link);
    EXPECT_EQ(info.DefaultAction, kActionJump);
    EXPECT_TRUE(Exposed(info));

    EXPECT_EQ(LinkText(layout, 1), "");
    info = DescribeLink("", "Virus-Check", layout.Links[1].Link);
    EXPECT_EQ(info.Name, "Virus-Check");
    EXPECT_EQ(info.Value, "");  // a name the program handles is no address to read
    EXPECT_EQ(DescribeLink("", "", layout.Links[2].Link).Name, "kill");
}

}  // namespace
}  // namespace quillon::ui::access
