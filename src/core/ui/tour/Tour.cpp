/*
 * Reads the steps of the guided tour from a parsed INI document, walks through them one bubble at
 * a time and computes where a bubble goes. LoadTour turns numbered sections into entries and sorts
 * them into the four lists of TTourLists. TTour points at one of these lists and keeps the index
 * of the step to show next; SetTourList chooses the list, and until it has run ShowNextTourStep
 * has nothing to show. TTour reaches the window through the callbacks of TTourView, each tested
 * before it is called. PlaceBubble is plain arithmetic on its arguments and keeps no state.
 */
#include "ui/tour/Tour.h"

#include <algorithm>

#include "settings/IniFile.h"

namespace quillon::ui {

namespace {

// Indexed by the numeric value of TPopupDirection, so the order here must match the enum.
constexpr std::array<const char*, kPopupDirectionCount> kDirectionNames = {
    "pdLeftTop",  "pdLeftCenter",   "pdLeftBottom",  "pdTopLeft",    "pdTopCenter",    "pdTopRight",
    "pdRightTop", "pdRightCenter", "pdRightBottom", "pdBottomLeft", "pdBottomCenter", "pdBottomRight",
};

// Indexed by TTourList; LoadTour also casts the index back to the enum, so a changed order would
// file steps under the wrong page.
constexpr std::array<const char*, 4> kListNames = {"Home", "Virus", "SettingsOptions", "SettingsLists"};

// Every control of the main window a step may point at, with the page it is on.
constexpr TTourControl kControls[] = {
    // title bar and home page
    {"btnStartAssistent", TTourList::Home}, {"btnSettings", TTourList::Home}, {"btnHelp", TTourList::Home},
    {"btnApplicationDetect", TTourList::Home}, {"cbProfiles", TTourList::Home}, {"w7btnChangeToProfile", TTourList::Home},
    {"w7btnSaveProfile", TTourList::Home}, {"w7btnDeleteProfile", TTourList::Home}, {"w7btnResetProfile", TTourList::Home},
    {"btnExpandCollaps", TTourList::Home}, {"btnMinimize", TTourList::Home}, {"btnMaximize", TTourList::Home},
    {"btnExitApplication", TTourList::Home}, {"lblNextAutoOptimizationTime", TTourList::Home},
    {"Chart1", TTourList::Home}, {"gaugeMemoryStatus", TTourList::Home}, {"lblModeOfOperation", TTourList::Home},
    {"tbRookieExpoeriencedExpert", TTourList::Home}, {"lblFreeMemTitle", TTourList::Home},
    {"lblUsedMemTitle", TTourList::Home}, {"lblAllMemTitle", TTourList::Home}, {"amtOptimize", TTourList::Home},
    {"hlblOptimizationResult", TTourList::Home}, {"lblCPUTitle", TTourList::Home}, {"lblMostMem", TTourList::Home},
    {"lblMostCPUNeeded", TTourList::Home}, {"edtSearch", TTourList::Home}, {"gridProcesses", TTourList::Home},
    {"hlblProtectAndIgnore", TTourList::Home},
    // virus page
    {"btnCloseVirus", TTourList::Virus}, {"hlblFileToScan", TTourList::Virus}, {"lblFileSize", TTourList::Virus},
    {"hlblVirusNotice", TTourList::Virus}, {"cbPrivacyPolicyAccepted", TTourList::Virus},
    {"btnSendForAnalyse", TTourList::Virus}, {"btnCancelVirus", TTourList::Virus}, {"hlblPermalink", TTourList::Virus},
    {"gaugeVirus", TTourList::Virus}, {"mmoVirusResult", TTourList::Virus},
    // settings, tab "Optimierung"
    {"pcSettings", TTourList::SettingsOptions}, {"cbAutoOptimizeRegistered", TTourList::SettingsOptions},
    {"tbMemoryLimitRegistered", TTourList::SettingsOptions}, {"lblMaxCPULimit", TTourList::SettingsOptions},
    {"tbCPULimitRegistered", TTourList::SettingsOptions}, {"sedtOptimizeTimer", TTourList::SettingsOptions},
    {"cbHotkeyOptimize", TTourList::SettingsOptions}, {"edtHKOptimize", TTourList::SettingsOptions},
    {"cbOptionShowBalloon", TTourList::SettingsOptions}, {"cbVLRD_AutoCheckUpdate", TTourList::SettingsOptions},
    {"btnRunAsWindowsTask", TTourList::SettingsOptions}, {"btnVLRD_Update", TTourList::SettingsOptions},
    {"btnResetMessageIDArray", TTourList::SettingsOptions}, {"btnResetToDefault", TTourList::SettingsOptions},
    {"lblVLRD_Version", TTourList::SettingsOptions},
    // settings, tab "Behandlung von Anwendungen"
    {"cbOnlyBoostAndProtect", TTourList::SettingsLists}, {"gridProtectAndBoost", TTourList::SettingsLists},
    {"gridIgnore", TTourList::SettingsLists}, {"gridSuperBoost", TTourList::SettingsLists},
    {"gridSuppress", TTourList::SettingsLists},
};

// Folds only A to Z; other bytes, such as those of umlauts, must match exactly. The size test
// comes first because std::equal reads as many characters from b as a has.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The side tests and the arithmetic below rely on the enum holding three consecutive values per
// side, in the order left, top, right, bottom.
bool IsLeftSide(TPopupDirection d) { return d <= TPopupDirection::pdLeftBottom; }
bool IsTopSide(TPopupDirection d) { return d >= TPopupDirection::pdTopLeft && d <= TPopupDirection::pdTopRight; }
bool IsRightSide(TPopupDirection d) { return d >= TPopupDirection::pdRightTop && d <= TPopupDirection::pdRightBottom; }
// 0 = start (left/top), 1 = centre, 2 = end (right/bottom) of the side.
int Alignment(TPopupDirection d) { return static_cast<int>(d) % 3; }
// Moves two sides on and keeps the alignment: pdTopRight is 5, side 1 and alignment 2, which gives
// 3 * 3 + 2 = 11, pdBottomRight.
TPopupDirection Opposite(TPopupDirection d) {
    const int side = static_cast<int>(d) / 3;  // 0 left, 1 top, 2 right, 3 bottom
    return static_cast<TPopupDirection>(((side + 2) % 4) * 3 + Alignment(d));
}

}  // namespace

const char* PopupDirectionName(TPopupDirection d) {
    const int i = static_cast<int>(d);
    // A value outside the enum gets the same fallback that PopupDirectionFromName uses for unknown
    // text.
    return i >= 0 && i < kPopupDirectionCount ? kDirectionNames[static_cast<std::size_t>(i)] : "pdTopCenter";
}

TPopupDirection PopupDirectionFromName(std::string_view name) {
    for (int i = 0; i < kPopupDirectionCount; ++i)
        if (EqualsNoCase(name, kDirectionNames[static_cast<std::size_t>(i)])) return static_cast<TPopupDirection>(i);
    return TPopupDirection::pdTopCenter;
}

const char* TourListName(TTourList which) { return kListNames[static_cast<std::size_t>(which)]; }

TAssistentList& TTourLists::List(TTourList which) {
    switch (which) {
        case TTourList::Virus: return FVirusAssistent;
        case TTourList::SettingsOptions: return FSettingsOptionsAssistent;
        case TTourList::SettingsLists: return FSettingsListsAssistent;
        // Leaves the switch for the return below, which also gives a value outside the enum a
        // valid list.
        case TTourList::Home: break;
    }
    return FHomeAssistent;
}

// The cast is harmless because the other overload only selects a member and writes nothing.
const TAssistentList& TTourLists::List(TTourList which) const { return const_cast<TTourLists*>(this)->List(which); }

std::span<const TTourControl> TourControls() { return kControls; }

// Compares exactly, letter case included, unlike the page and direction names.
bool IsTourControl(std::string_view name) {
    return std::any_of(std::begin(kControls), std::end(kControls), [&](const TTourControl& c) { return c.name == name; });
}

TTourLists LoadTour(const TIniDocument& ini, const std::function<bool(std::string_view)>& controlExists) {
    TTourLists lists;
    for (int n = 0;; ++n) {
        const std::string section = std::to_string(n);
        // The first gap ends the reading: with sections 0, 1 and 3, section 3 is not read.
        if (!ini.SectionExists(section)) break;
        auto read = [&](std::string_view key, std::string_view def) {
            return ini.Value(section, key).value_or(std::string(def));
        };
        TAssistentEntry e;
        e.aHeader = read("Header", "");
        e.aControl = read("Component", "");
        e.aHint = read("Hint", "");
        const std::string page = read("Assistent", "Home");
        e.aPopupPosition = PopupDirectionFromName(read("Pos", "pdTopCenter"));
        e.aCommand = read("Command", "");
        // The empty function is tested first because calling it would throw; without a function no
        // step is kept. A dropped step does not end the loop, so later numbers are still read.
        if (!controlExists || !controlExists(e.aControl)) continue;
        for (std::size_t i = 0; i < kListNames.size(); ++i) {
            if (EqualsNoCase(page, kListNames[i])) {
                // Moving is fine here: the loop is left at once and each section starts with a new
                // entry. A page name that matches nothing lets the entry go.
                lists.List(static_cast<TTourList>(i)).push_back(std::move(e));
                break;
            }
        }
    }
    return lists;
}

TTourLists LoadTourFile(const std::string& path) {
    const TIniFile file(path);  // missing, unreadable or oversized: an empty document
    return LoadTour(file.Document(), IsTourControl);
}

void TTour::SetTourList(TTourList which) {
    CloseBubble();
    // Points at a vector inside this object's own lists. Refilling that vector keeps the pointer
    // valid, but a copied TTour would still point into the source object.
    FCurrentAssistent = &lists.List(which);
    FCurrentAsistentIDX = 0;
}

// With three steps, calls one to three show them, the fourth only closes the bubble and rewinds,
// and the fifth shows the first step again.
void TTour::ShowNextTourStep() {
    CloseBubble();
    if (FCurrentAssistent && FCurrentAsistentIDX >= 0 &&
        FCurrentAsistentIDX < static_cast<int>(FCurrentAssistent->size())) {
        const TAssistentEntry& step = (*FCurrentAssistent)[static_cast<std::size_t>(FCurrentAsistentIDX)];
        // The index names the next step, so it is one ahead while a bubble is open. It is advanced
        // before Show, so a handler that asks for the next step does not get the same one again.
        ++FCurrentAsistentIDX;
        if (view.Show) view.Show(step);
        return;
    }
    FCurrentAsistentIDX = 0;  // the tour has ended; the next call starts it again
}

void TTour::btnStartAssistentClick() {
    if (view.ExpandWindow) view.ExpandWindow();
    FCurrentAsistentIDX = 0;
    ShowNextTourStep();
}

void TTour::popiButtonClick(int index) {
    // Only the button with index 0 ends the tour; other indexes leave bubble and position alone.
    if (index != 0) return;
    FCurrentAsistentIDX = 0;
    CloseBubble();
}

void TTour::htmlPopiInfoAnchorClick(const std::string& anchor) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    if (anchor.rfind("https", 0) != 0) return;
    if (view.OpenUrl) view.OpenUrl(anchor);
}

// Works in three passes: the body on the requested side, a flip and shift into the work area, then
// the arrow from the final body. For a control at left 100, top 200, 60 wide and 20 high, a 200 by
// 100 bubble with pdTopCenter and a 10 pixel arrow starts at left 30, top 90.
TBubblePlacement PlaceBubble(const TBounds& c, int w, int h, TPopupDirection direction, const TBounds& work,
                             int arrow) {
    auto bodyFor = [&](TPopupDirection d) {
        TBounds b{0, 0, w, h};
        const int a = Alignment(d);
        constexpr int kBaseInset = 24;  // the arrow's base from the bubble's aligned corner
        if (IsLeftSide(d) || IsRightSide(d)) {
            b.Left = IsLeftSide(d) ? c.Left - arrow - w : c.Right() + arrow;
            // At most 16 pixels in from the control's corner, and never past its middle: a height
            // of 20 gives 10, a height of 100 gives 16.
            const int inset = std::min(c.Height / 2, 16);
            const int tip = a == 0 ? c.Top + inset : a == 1 ? c.Top + c.Height / 2 : c.Bottom() - inset;
            // Places the body so that the arrow's base lies level with the tip: 24 pixels below
            // the top corner, in the middle, or 24 pixels above the bottom corner.
            b.Top = a == 0 ? tip - kBaseInset : a == 1 ? tip - h / 2 : tip - (h - kBaseInset);
        } else {
            b.Top = IsTopSide(d) ? c.Top - arrow - h : c.Bottom() + arrow;
            const int inset = std::min(c.Width / 2, 16);
            const int tip = a == 0 ? c.Left + inset : a == 1 ? c.Left + c.Width / 2 : c.Right() - inset;
            b.Left = a == 0 ? tip - kBaseInset : a == 1 ? tip - w / 2 : tip - (w - kBaseInset);
        }
        return b;
    };
    // The other axis is not tested: a flip keeps the alignment and so would not change it, and the
    // shift below corrects it.
    auto fitsAcross = [&](const TBounds& b, TPopupDirection d) {  // inside the work area on the arrow's axis
        if (IsLeftSide(d) || IsRightSide(d)) return b.Left >= work.Left && b.Right() <= work.Right();
        return b.Top >= work.Top && b.Bottom() <= work.Bottom();
    };

    TBubblePlacement out;
    out.direction = direction;
    out.bubble = bodyFor(direction);
    if (!fitsAcross(out.bubble, direction)) {
        const TPopupDirection other = Opposite(direction);
        const TBounds flipped = bodyFor(other);
        // If neither side has room, the requested side stays and the shift below may push the
        // bubble over the control.
        if (fitsAcross(flipped, other)) {
            out.direction = other;
            out.bubble = flipped;
        }
    }
    // Into the work area (the left/top edge wins when the bubble is larger than the area).
    TBounds& b = out.bubble;
    // With an area from 0 to 1000 and a bubble 1200 wide, the inner minimum gives at most -200 and
    // the outer maximum brings it back to 0.
    b.Left = std::max(work.Left, std::min(b.Left, work.Right() - b.Width));
    b.Top = std::max(work.Top, std::min(b.Top, work.Bottom() - b.Height));

    // Taken from the result, not the parameter, because the side may have flipped.
    const TPopupDirection d = out.direction;
    const int a = Alignment(d);
    constexpr int kBaseMargin = 14;  // the base keeps clear of the bubble's rounded corners
    if (IsLeftSide(d) || IsRightSide(d)) {
        const int inset = std::min(c.Height / 2, 16);
        // Same formula as in bodyFor; the two must stay alike, or the arrow slants even when the
        // bubble was not shifted.
        out.tipY = a == 0 ? c.Top + inset : a == 1 ? c.Top + c.Height / 2 : c.Bottom() - inset;
        out.tipX = IsLeftSide(d) ? c.Left : c.Right();
        out.baseX = IsLeftSide(d) ? b.Right() : b.Left;
        // The inner maximum keeps the upper bound from falling below the lower one, which
        // std::clamp does not allow; a bubble lower than 28 pixels gets its base at Top + 14.
        out.baseY = std::clamp(out.tipY, b.Top + kBaseMargin, std::max(b.Top + kBaseMargin, b.Bottom() - kBaseMargin));
    } else {
        const int inset = std::min(c.Width / 2, 16);
        out.tipX = a == 0 ? c.Left + inset : a == 1 ? c.Left + c.Width / 2 : c.Right() - inset;
        out.tipY = IsTopSide(d) ? c.Top : c.Bottom();
        out.baseY = IsTopSide(d) ? b.Bottom() : b.Top;
        // After a shift the tip stays on the control and the base follows only as far as the
        // margin: tip 7 with the bubble's left edge at 0 gives base 14, a slanted arrow.
        out.baseX = std::clamp(out.tipX, b.Left + kBaseMargin, std::max(b.Left + kBaseMargin, b.Right() - kBaseMargin));
    }
    return out;
}

}  // namespace quillon::ui
