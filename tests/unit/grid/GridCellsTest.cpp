/*
 * Checks the functions that turn process data into what a grid cell shows. A row first becomes a
 * mark-up string; ParseCellMarkup splits that into image, break and text pieces, and CellLines
 * groups those into at most two lines, which CellLineHeight and CellLineTop place in pixels. The
 * mark-up string links these steps, so the tests compare it character by character. Colours, pies,
 * balloon texts and the wildcard matcher are checked on their own.
 */
#include <gtest/gtest.h>

#include "ui/HtmlText.h"
#include "ui/grid/GridCells.h"

namespace quillon::ui {
namespace {

TProcessInfo Row(TPriorityCode priority = kPriorityNormal) {
    TProcessInfo r;
    r.PID = 100;
    r.processName = "C:\\Programme\\App\\app.exe";
    r.byNewPriority = priority;
    return r;
}

// StatusIconCell takes the first rule that fits. Rows with two properties pin the order: high
// priority beats protect, and a suspended system process gets the sleep icon idx:10, not the
// system icon idx:3.
TEST(GridCells, StatusIconFirstRuleWins) {
    struct Case {
        const char* what;
        TProcessInfo row;
        bool onlyProtect;
        const char* cell;
    };
    TProcessInfo high = Row(kPriorityHigh);  // on no list
    TProcessInfo highProtected = Row(kPriorityHigh);
    highProtected.bBoostAndProtect = true;
    TProcessInfo ignored = Row();
    ignored.bIgnore = true;
    TProcessInfo suspendedSystem = Row();
    suspendedSystem.ProcessRecord.IsSuspended = true;
    suspendedSystem.ProcessRecord.System = true;
    TProcessInfo system = Row();
    system.ProcessRecord.System = true;
    // The suppress icon needs both the flag and a lowered priority. Below-normal with bSuppress
    // gives idx:4, while the same flag at normal priority gives an empty cell.
    TProcessInfo suppressed = Row(kPriorityBelowNormal);
    suppressed.bSuppress = true;
    TProcessInfo suppressedNotYetLowered = Row(kPriorityNormal);
    suppressedNotYetLowered.bSuppress = true;
    const Case cases[] = {
        {"high priority alone is super-boost", high, false, "<IMG src=\"idx:2\">"},
        {"high beats protect", highProtected, false, "<IMG src=\"idx:2\">"},
        {"ignore", ignored, false, "<IMG src=\"idx:1\">"},
        {"ignore hidden while only-protect is on", ignored, true, ""},
        {"suspended system process sleeps", suspendedSystem, false, "<IMG src=\"idx:10\">"},
        {"system", system, false, "<IMG src=\"idx:3\">"},
        {"suppressed and lowered", suppressed, false, "<IMG src=\"idx:4\">"},
        {"suppressed but not lowered yet", suppressedNotYetLowered, false, ""},
        {"ordinary", Row(), false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(StatusIconCell(c.row, c.onlyProtect), c.cell) << c.what;
}

// StatusBalloonText sees no process, just the tag StatusIconCell wrote. The two must agree to the
// letter: changing a tag in one of them turns its balloon into the text for an ordinary process.
TEST(GridCells, StatusBalloonFollowsTheCellText) {
    EXPECT_EQ(StatusBalloonText("<IMG src=\"idx:2\">"), "Super-Beschleunigter Prozess");
    EXPECT_EQ(StatusBalloonText("<IMG src=\"idx:0\">"),
              "Geschützter und beschleunigter Prozess - Darf Speicher beliebig verwenden und mehr erhält mehr CPU-Zeit");
    EXPECT_EQ(StatusBalloonText("<IMG src=\"idx:1\">"),
              "Ignorierter Prozess - Bei Optimierung bleibt diese Anwendung unangetastet");
    EXPECT_EQ(StatusBalloonText("<IMG src=\"idx:10\">"), "Prozess schläft - Keine CPU Belastung");
    EXPECT_EQ(StatusBalloonText("<IMG src=\"idx:3\">"), "System Prozess - Vorsicht Mit Zügeln und Beschleunigen");
    EXPECT_EQ(StatusBalloonText("<IMG src=\"idx:4\">"), "Gezügelter Prozess - Erhält weniger CPU-Zeit");
    EXPECT_EQ(StatusBalloonText(""), "Normaler Prozess wird bei Bedarf geschrumpft");
    // Compared by text: a differently written tag is an ordinary process.
    EXPECT_EQ(StatusBalloonText("<img src=\"idx:2\">"), "Normaler Prozess wird bei Bedarf geschrumpft");
}

TEST(GridCells, InfoCellShowsCpuAboveOneHundredthPercentWithLocaleComma) {
    TProcessRecord r;
    r.VersionInfo.Description = "Editor";
    r.Performance.CPUUsage = 0.01;  // equal to the limit: description alone
    EXPECT_EQ(InfoCell(r, ','), "Editor");
    // 0.011 passes the limit yet prints as 0,01, so the comparison uses the raw value. Rounding to
    // two decimals first would give 0.01 and hide the percentage.
    r.Performance.CPUUsage = 0.011;
    EXPECT_EQ(InfoCell(r, ','), "[ 0,01% ] <br>Editor");
    r.Performance.CPUUsage = 12.345;
    EXPECT_EQ(InfoCell(r, ','), "[ 12,35% ] <br>Editor");
    EXPECT_EQ(InfoCell(r, '.'), "[ 12.35% ] <br>Editor");
    r.VersionInfo.Description = "A<b>&\"B\"";
    EXPECT_EQ(InfoCell(r, ','), "[ 12,35% ] <br>A&lt;b&gt;&amp;\"B\"");
}

// NameCell keeps the part after the last backslash and escapes it behind the image tag. Both
// readers, HTMLToPlainText and ParseCellMarkup, must give back the original name.
TEST(GridCells, HostileNamesAreEscapedAndComeBackLiterally) {
    TProcessInfo r = Row();
    r.ProcessRecord._ImageIndex = 7;
    r.processName = "C:\\x\\<b>a&b\"<br>.exe";
    const std::string cell = NameCell(r);
    EXPECT_EQ(cell, "<img src=\"ssys:7\">&lt;b&gt;a&amp;b\"&lt;br&gt;.exe");
    EXPECT_EQ(HTMLToPlainText(cell), "<b>a&b\"<br>.exe");
    const auto pieces = ParseCellMarkup(cell);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].kind, TCellPiece::Kind::Image);
    EXPECT_TRUE(pieces[0].systemList);
    EXPECT_EQ(pieces[0].index, 7);
    EXPECT_EQ(pieces[1].text, "<b>a&b\"<br>.exe");

    // 10000 letters plus the four characters of .exe make 10004, so neither building nor parsing
    // the cell cuts a long name.
    r.processName = "C:\\" + std::string(10000, 'n') + ".exe";
    EXPECT_EQ(ParseCellMarkup(NameCell(r)).back().text.size(), 10004u);
}

TEST(GridCells, CellMarkupPieces) {
    auto pieces = ParseCellMarkup("[ 1,50% ] <br>Desc &lt;x&gt;");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].text, "[ 1,50% ] ");
    EXPECT_EQ(pieces[1].kind, TCellPiece::Kind::Break);
    EXPECT_EQ(pieces[2].text, "Desc <x>");

    // The parser takes the tag in upper or lower case, unlike StatusBalloonText. The prefix picks
    // the image list: idx: leaves systemList false, ssys: sets it.
    pieces = ParseCellMarkup("<IMG src=\"idx:10\">");
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_FALSE(pieces[0].systemList);
    EXPECT_EQ(pieces[0].index, 10);

    // An image with an unknown source stays as a piece with index -1, so drawing code must expect
    // that value. The other tags vanish without splitting the text around them.
    pieces = ParseCellMarkup("<img src=\"http://x\"><i>a</i> < b");  // unknown source, other tags, stray "<"
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].index, -1);
    EXPECT_EQ(pieces[1].text, "a < b");
    EXPECT_TRUE(ParseCellMarkup("").empty());
}

// The percentage piece ends in a blank and the expected line does not, so CellLines trims.
// Dropping lines with neither text nor picture keeps them out of the count used for centring.
TEST(GridCells, CellLinesLeaveOutEmptyLinesAndCentreInTheRow) {
    struct Case {
        const char* cell;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"[ 1,50% ] <br>", {"[ 1,50% ]"}},  // no description: one line, not the top half of two
        {"[ 1,50% ] <br>Editor", {"[ 1,50% ]", "Editor"}},
        {"Editor", {"Editor"}},
        {"<br> <br>", {}},
        {"a<br>b<br>c", {"a", "b"}},  // two lines at most
    };
    for (const Case& c : cases) {
        std::vector<std::string> texts;
        for (const TCellLine& line : CellLines(ParseCellMarkup(c.cell))) texts.push_back(line.text);
        EXPECT_EQ(texts, c.texts) << c.cell;
    }
    const auto picture = CellLines(ParseCellMarkup("<img src=\"ssys:3\"><br>"));
    ASSERT_EQ(picture.size(), 1u) << "a line with only a picture stays";
    EXPECT_EQ(picture[0].images.size(), 1u);

    // 32-pixel rows, 16-pixel lines: one line sits in the middle, two fill the row.
    EXPECT_EQ(CellLineTop(0, 1, 32, 16), 8);
    EXPECT_EQ(CellLineTop(0, 2, 32, 16), 0);
    EXPECT_EQ(CellLineTop(1, 2, 32, 16), 16);
    // Three lines of 16 need 48 pixels, so each gets 32 / 3 = 10. They fill 30, and half of the 2
    // left over puts the first line at 1.
    EXPECT_EQ(CellLineHeight(3, 32, 16), 10);  // squeezed when they do not fit
    EXPECT_EQ(CellLineTop(0, 3, 32, 16), 1);
}

// Codes 5 and 6 both fill the whole pie, so colour alone tells them apart. For 0 and 7, just
// outside the range, there is no pie, and callers must test the result before using it.
TEST(GridCells, PriorityPieByCode) {
    struct Case {
        int code;
        TColor color;
        double percent;
    };
    const Case cases[] = {{1, 0xFE7474, 5},  {2, 0xFCCA03, 25},  {3, 0xB7E0F7, 50},
                          {4, 0xD2F791, 75}, {5, 0xC5BEFE, 100}, {6, 0xFE4D4D, 100}};
    for (const Case& c : cases) {
        const auto pie = PriorityPie(c.code);
        ASSERT_TRUE(pie) << c.code;
        EXPECT_EQ(pie->Color, c.color) << c.code;
        EXPECT_EQ(pie->Percent, c.percent) << c.code;
    }
    EXPECT_FALSE(PriorityPie(0));
    EXPECT_FALSE(PriorityPie(7));
}

TEST(GridCells, CellColoursByListAndColumn) {
    const TGridHeaderColors look{0x111111, 0x222222, 0x333333};
    EXPECT_EQ(HeaderCellColor(0, look), 0xFFFFFFu);
    EXPECT_EQ(HeaderCellColor(1, look), 0xFFFFFFu);
    EXPECT_EQ(HeaderCellColor(2, look), 0x111111u);
    EXPECT_EQ(HeaderCellColor(3, look), 0x222222u);
    EXPECT_EQ(HeaderCellColor(4, look), 0x333333u);
    EXPECT_EQ(HeaderCellColor(5, look), 0x111111u);

    TProcessInfo r = Row();
    EXPECT_EQ(DataCellColor(0, r, false, look), 0xFFFFFFu);
    EXPECT_EQ(DataCellColor(3, r, false, look), 0x222222u);
    EXPECT_EQ(DataCellColor(4, r, false, look), 0x333333u);
    // Flags are added and not cleared from here on, so each new colour has to beat those set
    // before. From strongest to weakest: ignore, protect, super-boost, suppress,
    // bIDidSuspendTheProcess.
    r.bIDidSuspendTheProcess = true;
    EXPECT_EQ(DataCellColor(3, r, false, look), 0xFFD7D7u);  // the list colour covers the memory columns
    r.bSuppress = true;
    EXPECT_EQ(DataCellColor(2, r, false, look), 0xC0E4F8u);
    r.bSuperBoost = true;
    EXPECT_EQ(DataCellColor(2, r, false, look), 0xECD0F2u);
    r.bBoostAndProtect = true;
    EXPECT_EQ(DataCellColor(2, r, false, look), 0xD7FFD7u);
    r.bIgnore = true;
    EXPECT_EQ(DataCellColor(2, r, false, look), 0xFEF1BCu);
    EXPECT_EQ(DataCellColor(2, r, true, look), 0xD7FFD7u);  // ignore colour off with only-protect
    EXPECT_EQ(DataCellColor(1, r, false, look), 0xFFFFFFu);  // the status column stays white
}

TEST(GridCells, BalloonTitleByFlags) {
    TProcessInfo r = Row();
    EXPECT_EQ(BalloonTitle(r), "Bei Bedarf schrumpfen");
    r.bBoostAndProtect = true;
    EXPECT_EQ(BalloonTitle(r), "Schützen und Beschleunigen");
    r.bIgnore = true;
    EXPECT_EQ(BalloonTitle(r), "Ignorieren");
}

// A star may match nothing, as in the first two cases, and the parts between stars must appear in
// order: aXcYb fails because no c follows the b.
TEST(GridCells, WildcardMatch) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    const Case cases[] = {
        {"**", "", true},        {"*note*", "notepad.exe", true}, {"*pad*", "notepad.exe", true},
        {"*xyz*", "notepad.exe", false}, {"*n?te*", "notepad.exe", true}, {"*[a]*", "x[a]y", true},  // "[" is literal
        {"*[a]*", "xay", false}, {"*ü*", "grün.exe", true},         {"*gr?n*", "grün.exe", true},  // "?" is one letter
        {"*a*b*c*", "aXbYc", true}, {"*a*b*c*", "aXcYb", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
    // Many stars on a long text stay fast (no exponential back-tracking).
    EXPECT_FALSE(WildcardMatch("*a*a*a*a*a*a*a*a*b*", std::string(20000, 'a')));
}

}  // namespace
}  // namespace quillon::ui
