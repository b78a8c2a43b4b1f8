/*
 * Tests the guided tour from ini text to bubble position. Parsed text is sorted into four per-page
 * step lists; a TTour walks the list chosen with SetTourList and reaches the window through the
 * callbacks in its view; PlaceBubble works out where a bubble goes. The run tests attach a
 * recording view and compare what was shown, closed or opened. A step can appear once lists and
 * view are assigned and a page is chosen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/IniFile.h"
#include "ui/tour/Tour.h"

namespace quillon::ui {
namespace {

// Follows the ini path from a string and filters with the real IsTourControl, so steps in the test
// data are kept only if their control name is one it accepts.
TTourLists Load(const std::string& text) {
    TIniDocument ini;
    ini.Parse(text);
    return LoadTour(ini, IsTourControl);
}

std::vector<std::string> Controls(const TAssistentList& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.aControl);
    return out;
}

using V = std::vector<std::string>;

struct ReadCase {
    const char* name;
    const char* ini;
    V home, virus, options, lists;
};

TEST(TourLoad, ReadingRules) {
    const ReadCase cases[] = {
        {"a gap ends the reading", "[0]\nComponent=amtOptimize\n[2]\nComponent=btnHelp\n", {"amtOptimize"}, {}, {}, {}},
        {"no section 0: no tour", "[1]\nComponent=amtOptimize\n", {}, {}, {}, {}},
        {"page names ignore letter case",
         "[0]\nComponent=btnCloseVirus\nAssistent=virus\n[1]\nComponent=pcSettings\nAssistent=SETTINGSOPTIONS\n"
         "[2]\nComponent=gridIgnore\nassistent=settingslists\n",
         {}, {"btnCloseVirus"}, {"pcSettings"}, {"gridIgnore"}},
        {"an unknown control or page drops only that step",
         "[0]\nComponent=NoSuchControl\n[1]\nComponent=btnHelp\nAssistent=Elsewhere\n[2]\nComponent=btnSettings\n"
         "[3]\nComponent=\n",
         {"btnSettings"}, {}, {}, {}},
        {"control names keep their letter case", "[0]\nComponent=AMTOPTIMIZE\n[1]\nComponent=amtOptimize\n",
         {"amtOptimize"}, {}, {}, {}},
        {"file order within a page",
         "[0]\nComponent=btnHelp\n[1]\nComponent=btnCloseVirus\nAssistent=Virus\n[2]\nComponent=btnSettings\n",
         {"btnHelp", "btnSettings"}, {"btnCloseVirus"}, {}, {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TTourLists l = Load(c.ini);
        EXPECT_EQ(Controls(l.FHomeAssistent), c.home);
        EXPECT_EQ(Controls(l.FVirusAssistent), c.virus);
        EXPECT_EQ(Controls(l.FSettingsOptionsAssistent), c.options);
        EXPECT_EQ(Controls(l.FSettingsListsAssistent), c.lists);
    }
}

TEST(TourLoad, KeysDefaultsAndDirections) {
    const TTourLists l = Load(
        "[0]\nComponent=amtOptimize\n"
        "[1]\nComponent=btnHelp\nHeader=Hilfe\nHint=<b>Hilfe</b> <img src=\"help\">\nPos=pdbottomleft\nCommand=x\n"
        "[2]\nComponent=btnHelp\nPos=nowhere\n[3]\nComponent=btnHelp\nPOS=PDRIGHTBOTTOM\n");
    ASSERT_EQ(l.FHomeAssistent.size(), 4u);
    // Section 0 gives nothing but Component, so the other texts stay empty and the position falls
    // back to pdTopCenter.
    EXPECT_EQ(l.FHomeAssistent[0], (TAssistentEntry{"", "", "amtOptimize", "", TPopupDirection::pdTopCenter}));
    EXPECT_EQ(l.FHomeAssistent[1],
              (TAssistentEntry{"Hilfe", "<b>Hilfe</b> <img src=\"help\">", "btnHelp", "x", TPopupDirection::pdBottomLeft}));
    // An unknown position name falls back to the default and keeps the step, unlike an unknown
    // control or page. Step 3 shows that key and value are both matched without regard to letter
    // case.
    EXPECT_EQ(l.FHomeAssistent[2].aPopupPosition, TPopupDirection::pdTopCenter);
    EXPECT_EQ(l.FHomeAssistent[3].aPopupPosition, TPopupDirection::pdRightBottom);
    // Each direction must survive the trip to its name and back; the cast relies on enumerators
    // that run from 0 without gaps.
    for (int i = 0; i < kPopupDirectionCount; ++i) {
        const auto d = static_cast<TPopupDirection>(i);
        EXPECT_EQ(PopupDirectionFromName(PopupDirectionName(d)), d);
    }
}

TEST(TourLoad, MissingFileGivesEmptyTours) {
    const TTourLists l = LoadTourFile(std::string(QUILLON_TEST_DATA) + "/no-such-folder/Tutor.ini");
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(l.List(static_cast<TTourList>(i)).empty());
}

// The Tutor.ini that ships with the program: every step is kept, every page has a tour.
TEST(TourLoad, ShippedTourKeepsEveryStep) {
    const std::string path = std::string(QUILLON_SOURCE_DIR) + "/data/Tutor.ini";
    const TIniFile file(path);
    // Counts up to the first absent number, which is also where the loader stops, so kept can
    // equal sections only if no step was dropped on the way.
    int sections = 0;
    while (file.SectionExists(std::to_string(sections))) ++sections;
    ASSERT_GT(sections, 0) << path;
    const TTourLists l = LoadTourFile(path);
    std::size_t kept = 0;
    for (int i = 0; i < 4; ++i) {
        const TAssistentList& list = l.List(static_cast<TTourList>(i));
        EXPECT_FALSE(list.empty()) << TourListName(static_cast<TTourList>(i));
        kept += list.size();
        for (const auto& e : list) EXPECT_FALSE(e.aHeader.empty() || e.aHint.empty()) << e.aControl;
    }
    EXPECT_EQ(kept, static_cast<std::size_t>(sections));
}

// A view that records what the tour asks of the window.
struct Recorder {
    bool showing = false;
    int closes = 0, expands = 0;
    std::vector<std::string> shown, opened;
    // The callbacks capture this, so the Recorder must stay in place and outlive the tour that
    // uses them. They are filled in by position, so their order has to match the members of
    // TTourView.
    TTourView View() {
        return {[this] { return showing; },
                [this] {
                    showing = false;
                    ++closes;
                },
                [this](const TAssistentEntry& e) {
                    showing = true;
                    shown.push_back(e.aControl);
                },
                [this] { ++expands; }, [this](const std::string& url) { opened.push_back(url); }};
    }
};

TEST(TourRun, WalksToTheEndAndStartsAgain) {
    Recorder r;
    TTour t;
    t.lists = Load("[0]\nComponent=btnHelp\n[1]\nComponent=amtOptimize\n[2]\nComponent=pcSettings\nAssistent=SettingsOptions\n");
    t.view = r.View();
    t.ShowNextTourStep();  // no page set yet: nothing
    EXPECT_TRUE(r.shown.empty());
    t.SetTourList(TTourList::Home);
    t.btnStartAssistentClick();
    EXPECT_EQ(r.expands, 1);
    t.lblNextTutorTopicClick();
    EXPECT_EQ(r.shown, (V{"btnHelp", "amtOptimize"}));
    // The index names the step to show next, not the one on screen. After two steps it is 2, the
    // size of the list, which makes the next click close the tour.
    EXPECT_EQ(t.FCurrentAsistentIDX, 2);
    t.lblNextTutorTopicClick();  // after the last step: closed, back to the start
    EXPECT_FALSE(r.showing);
    EXPECT_EQ(t.FCurrentAsistentIDX, 0);
    t.lblNextTutorTopicClick();
    EXPECT_EQ(r.shown.back(), "btnHelp");

    // A page change mid-tour closes the bubble; that page's tour starts at its first step.
    t.SetTourList(TTourList::SettingsOptions);
    EXPECT_FALSE(r.showing);
    EXPECT_EQ(t.FCurrentAsistentIDX, 0);
    t.btnStartAssistentClick();
    EXPECT_EQ(r.shown.back(), "pcSettings");

    // The popup's button 0 ends the tour; other buttons do nothing.
    t.popiButtonClick(1);
    EXPECT_TRUE(r.showing);
    t.popiButtonClick(0);
    EXPECT_FALSE(r.showing);
    EXPECT_EQ(t.FCurrentAsistentIDX, 0);

    // A page without steps shows nothing.
    t.SetTourList(TTourList::Virus);
    const std::size_t before = r.shown.size();
    t.btnStartAssistentClick();
    EXPECT_EQ(r.shown.size(), before);
}

TEST(TourRun, OnlyHttpsLinksAreOpened) {
    Recorder r;
    TTour t;
    t.view = r.View();
    // The scheme is matched in lower case, so the upper-case spelling stays unopened along with
    // the other schemes and the empty string.
    for (const char* a : {"https://www.velmora.de/x", "http://example.org", "HTTPS://upper.example", "file:///C:/x",
                          "javascript:1", ""})
        t.htmlPopiInfoAnchorClick(a);
    EXPECT_EQ(r.opened, (V{"https://www.velmora.de/x"}));
}

TEST(TourBubble, SidesFlipsAndTheWorkArea) {
    const TBounds work{0, 0, 1280, 1000};
    const TBounds control{600, 400, 100, 40};
    struct Case {
        TPopupDirection d;
        TBounds expected;
        TPopupDirection after;
    };
    // With a gap of 20, pdTopCenter gives left 600 + 50 - 150 = 500 and top 400 - 20 - 220 = 160.
    // Corner directions overlap the control's edge by 8: pdBottomLeft starts at 600 - 8 = 592, and
    // pdBottomRight ends at 700 + 8 = 708.
    const Case cases[] = {
        {TPopupDirection::pdTopCenter, {500, 160, 300, 220}, TPopupDirection::pdTopCenter},
        {TPopupDirection::pdBottomLeft, {592, 460, 300, 220}, TPopupDirection::pdBottomLeft},
        {TPopupDirection::pdBottomRight, {408, 460, 300, 220}, TPopupDirection::pdBottomRight},
        {TPopupDirection::pdLeftCenter, {280, 310, 300, 220}, TPopupDirection::pdLeftCenter},
        {TPopupDirection::pdRightTop, {720, 392, 300, 220}, TPopupDirection::pdRightTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PopupDirectionName(c.d));
        const TBubblePlacement p = PlaceBubble(control, 300, 220, c.d, work, 20);
        EXPECT_EQ(p.bubble, c.expected);
        EXPECT_EQ(p.direction, c.after);
    }
    // Above a control at the top of the screen there is no room: it goes below.
    TBubblePlacement p = PlaceBubble({10, 5, 30, 20}, 300, 220, TPopupDirection::pdTopCenter, work, 20);
    EXPECT_EQ(p.direction, TPopupDirection::pdBottomCenter);
    EXPECT_EQ(p.bubble, (TBounds{0, 45, 300, 220}));  // shifted into the work area at the left
    // The tip is the middle of the control's lower edge and the base lies on the bubble's upper
    // edge. Both keep x = 25 although the bubble moved from -125 to 0, so the pointer still aims
    // at the control.
    EXPECT_EQ(p.tipX, 25);
    EXPECT_EQ(p.tipY, 25);
    EXPECT_EQ(p.baseX, 25);
    EXPECT_EQ(p.baseY, 45);
    // No room on either side: it stays and is shifted inside.
    p = PlaceBubble({0, 0, 1280, 1000}, 300, 220, TPopupDirection::pdRightCenter, work, 20);
    EXPECT_EQ(p.direction, TPopupDirection::pdRightCenter);
    // The right side would start at 1300, so left is pulled back to 1280 - 300 = 980; vertical
    // centring gives 500 - 110 = 390.
    EXPECT_EQ(p.bubble, (TBounds{980, 390, 300, 220}));
    // A work area that does not start at 0 (a second monitor at the left).
    p = PlaceBubble({-1900, 900, 50, 50}, 300, 220, TPopupDirection::pdBottomCenter, {-1920, 0, 1920, 1040}, 20);
    EXPECT_EQ(p.direction, TPopupDirection::pdTopCenter);
    // Below, the bubble would end at 970 + 220 = 1190, past 1040, so it flips to 900 - 20 - 220 =
    // 660. Centring gives left -2025, which is clamped to the work area's edge at -1920.
    EXPECT_EQ(p.bubble, (TBounds{-1920, 660, 300, 220}));
}

}  // namespace
}  // namespace quillon::ui
