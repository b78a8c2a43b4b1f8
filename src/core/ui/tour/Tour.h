#pragma once
// The guided tour: one list of steps per page of the main window, read once at start-up from
// "Tutor.ini" beside the executable; a bubble points at one control per step and "Weiter >"
// moves on. The steps name their control; the host resolves the name when it shows the
// bubble. UI thread only.
//
// Tutor.ini: one section per step, "0", "1", "2", ... read in order up to the first missing
// number. Keys: Header, Component, Hint (mark-up), Assistent ("Home", "Virus",
// "SettingsOptions", "SettingsLists"; default "Home"), Pos (a direction name below; default
// "pdTopCenter"), Command (kept, unused). Names and values ignore letter case where they
// choose something; a step naming an unknown control or page is dropped.

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Geometry.h"
#include "ui/modes/Pages.h"

namespace quillon {
class TIniDocument;
}

namespace quillon::ui {

inline constexpr const char* kTourFileName = "Tutor.ini";

// Where the bubble sits relative to its control: first the side, then the alignment along it.
enum class TPopupDirection {
    pdLeftTop, pdLeftCenter, pdLeftBottom,
    pdTopLeft, pdTopCenter, pdTopRight,
    pdRightTop, pdRightCenter, pdRightBottom,
    pdBottomLeft, pdBottomCenter, pdBottomRight,
};
inline constexpr int kPopupDirectionCount = 12;

const char* PopupDirectionName(TPopupDirection d);
// The direction whose name equals `name` ignoring letter case; any other text: pdTopCenter.
TPopupDirection PopupDirectionFromName(std::string_view name);

struct TAssistentEntry {
    std::string aHeader;
    std::string aHint;     // mark-up
    std::string aControl;  // the main window's control the bubble points at, by name
    std::string aCommand;  // kept with the step; nothing uses it
    TPopupDirection aPopupPosition = TPopupDirection::pdTopCenter;
    friend bool operator==(const TAssistentEntry&, const TAssistentEntry&) = default;
};

using TAssistentList = std::vector<TAssistentEntry>;

struct TTourLists {
    TAssistentList FHomeAssistent, FVirusAssistent, FSettingsOptionsAssistent, FSettingsListsAssistent;
    TAssistentList& List(TTourList which);
    const TAssistentList& List(TTourList which) const;
};

// The page names of the "Assistent" key, in TTourList order.
const char* TourListName(TTourList which);

// The main window's controls a step may point at, with the page each one is on (the program's
// own table; the host resolves every one of them on its page).
struct TTourControl {
    std::string_view name;
    TTourList page;
};
std::span<const TTourControl> TourControls();
bool IsTourControl(std::string_view name);

// Reads the steps of a parsed Tutor.ini. `controlExists` decides whether a step's control is
// known (the program passes IsTourControl).
TTourLists LoadTour(const TIniDocument& ini, const std::function<bool(std::string_view)>& controlExists);
// The file at `path`; a missing or unreadable file gives four empty lists.
TTourLists LoadTourFile(const std::string& path);

// What the tour needs of the window.
struct TTourView {
    std::function<bool()> IsShowing;                        // the bubble is open
    std::function<void()> Close;                            // closes the bubble
    std::function<void(const TAssistentEntry&)> Show;       // opens the bubble for a step
    std::function<void()> ExpandWindow;                     // SetWindowWidth(2)
    std::function<void(const std::string& url)> OpenUrl;    // default browser; failures ignored
};

class TTour {
public:
    TTourLists lists;
    TTourView view;

    // The page changed: the bubble closes, the page's list becomes current, the tour starts
    // from its beginning next time.
    void SetTourList(TTourList which);
    const TAssistentList* FCurrentAssistent = nullptr;
    int FCurrentAsistentIDX = 0;

    void ShowNextTourStep();
    void btnStartAssistentClick();
    void lblNextTutorTopicClick() { ShowNextTourStep(); }
    void popiButtonClick(int index);
    // Only anchors that start with "https" (letter case counts) are opened.
    void htmlPopiInfoAnchorClick(const std::string& anchor);

private:
    bool Showing() const { return view.IsShowing && view.IsShowing(); }
    void CloseBubble() {
        if (Showing() && view.Close) view.Close();
    }
};

// Where a bubble of `size` goes for a control at `control` (screen pixels), kept inside
// `workArea`. The arrow (`arrow` pixels long) points from the bubble's side to the control.
// A bubble that does not fit on its side goes to the opposite side when that fits better; it
// is then shifted into the work area.
struct TBubblePlacement {
    TBounds bubble;             // the body, without the arrow
    TPopupDirection direction;  // after a flip
    int tipX = 0, tipY = 0;     // where the arrow's tip touches the control's edge
    int baseX = 0, baseY = 0;   // the middle of the arrow's base on the bubble's edge
};
TBubblePlacement PlaceBubble(const TBounds& control, int width, int height, TPopupDirection direction,
                             const TBounds& workArea, int arrow);

}  // namespace quillon::ui
