#pragma once
// The frame of the main window: pages (cards and settings tabs), looks, working-mode slider,
// widths and title-bar buttons, load display and tray behaviour. Owns the models of these
// controls; the models of other subsystems (slider, tray icon) are referenced. Other subsystems
// are reached through the hooks below, which may stay empty. UI thread only.

#include <functional>
#include <string>

#include "platform/WindowShell.h"
#include "ui/CardPanel.h"
#include "ui/Controls.h"
#include "ui/GlowButton.h"
#include "ui/load/LoadDisplay.h"
#include "ui/modes/Looks.h"
#include "ui/modes/Pages.h"
#include "ui/modes/WindowWidth.h"
#include "ui/modes/WorkingMode.h"
#include "ui/tray/TrayBehaviour.h"

namespace quillon::ui {

inline constexpr int kFormMinWidth = 510;   // pixels at 96 DPI
inline constexpr int kFormMinHeight = 600;

class TMainFormUi {
public:
    // Not owned: all three outlive this object.
    TMainFormUi(IWindowShell& shell, TTrackBar& tbRookieExpoeriencedExpert, TTrayIcon& trayIcon1, char decimalSeparator);
    TMainFormUi(const TMainFormUi&) = delete;
    TMainFormUi& operator=(const TMainFormUi&) = delete;

    // ---- pages ----
    TQuillonMode QuillonMode() const { return FQuillonMode; }
    void SetQuillonMode(TQuillonMode value);
    void CardsCardChange();
    void pcSettingsChange();
    void btnSettingsClick();   // after the click flipped btnSettings.Down
    void btnCloseVirusClick() { Cards.SetActiveCardIndex(kCardHome); }
    void lblNextAutoOptimizationTimeClick();

    // ---- looks ----
    TQNGUIKind GUIMODE() const { return look.FGUIMODE; }
    void SetGUIMODE(TQNGUIKind value);
    void ApplyLook(TQNGUIKind value);
    void Chart1Click() { SetGUIMODE(NextLook(look.FGUIMODE)); }
    void gaugeMemoryStatusClick() { SetGUIMODE(NextLook(look.FGUIMODE)); }

    // ---- working modes ----
    void tbRookieExpoeriencedExpertChange();
    void tbRookieExpoeriencedExpertGetTrackLabelText(int position, std::string& value);
    void tbRookieExpoeriencedExpertDrawTick(int position, TColor& color) const { color = ModeTickColor(position); }
    void ApplyModeToMenu(int position);

    // ---- widths and title bar ----
    void SetWindowWidth(TWidthKind kind);
    void MetroFormCanResize(int& newWidth) const;
    // After every change of size; `in` describes the current layout. Snapping and growing are
    // done here; the returned grid and search-box widths are for the host's layout to apply.
    TResizeActions MetroFormResize(const TResizeInput& in);
    void btnExpandCollapsClick() { SetWindowWidth(TWidthKind::Toggle); }
    void btnMinimizeClick() { tray.btnMinimizeClick(); }
    void btnMaximizeClick() { tray.btnMaximizeClick(); }

    // ---- models ----
    TLookState look;
    TLoadDisplay load;
    TTrayBehaviour tray;
    TCardPanel Cards{"Cards", {"cardHome", "cardVirus", "cardSettings"}};
    TPageControl pcSettings{"pcSettings", {"Optimierung", "Behandlung von Anwendungen"}};
    TGlowButton btnSettings{"btnSettings", "Einstellungen", "Einstellungen", true};
    TGlowButton btnExpandCollaps{"btnExpandCollaps", "", "Erweiterte Ansicht an/aus"};
    TGlowButton btnMinimize{"btnMinimize", "", "Minimieren"};
    TGlowButton btnMaximize{"btnMaximize", "", "Maximieren/Wiederherstellen"};
    TGlowButton btnExitApplication{"btnExitApplication", "", "Beenden"};
    TGlowButton btnCloseVirus{"btnCloseVirus", "", "Virus-Analyse schließen"};
    TGlowButton btnHelp{"btnHelp", "Hilfe", "Hilfe"};
    TGlowButton btnApplicationDetect{"btnApplicationDetect", "", "Anwendungsfinder", true};
    TGlowButton btnStartAssistent{"btnStartAssistent", "", "Tutorial starten"};
    TLabel lblModeOfOperation{"lblModeOfOperation"};
    TLabel hlblProtectAndIgnore{"hlblProtectAndIgnore"};

    int FLastWidth = kFormMinWidth;
    int FLastActiveCard = kCardHome;

    // ---- hooks to other subsystems (all optional) ----
    std::function<bool()> IsTourPopupShowing;
    std::function<void()> CloseTourPopup;
    std::function<void(TTourList)> SetTourList;     // also resets the tour position to 0
    std::function<void()> RefreshAutostartCaption;  // caption of the start-with-Windows button
    std::function<void()> RebuildIgnoreMatchStrings;
    std::function<void()> StopAppDetection;
    std::function<std::string()> BuildActionPanelHTML;
    bool* miSuspendEnabled = nullptr;               // the action menu's items
    bool* miSuperBoostEnabled = nullptr;

private:
    IWindowShell& shell_;
    TTrackBar& mode_;
    TQuillonMode FQuillonMode = TQuillonMode::qnmHome;
};

}  // namespace quillon::ui
