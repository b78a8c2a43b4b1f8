#pragma once
// The Win32 host of the main window: a borderless top-level window that draws its own title bar
// and binds the window's models to the screen (windowless controls for the drawn parts, child
// controls for the edit fields), the tray icon, the blink threads and the load monitors.
// UI thread only.

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "AppModels.h"
#include "autostart/Autostart.h"
#include "finder/AppDetection.h"
#include "hook/MouseHook.h"
#include "mainwindow/TfmVidazoZ.h"
#include "platform/WindowShell.h"
#include "profiles/Profiles.h"
#include "startup/AppLifecycle.h"
#include "settings/SettingsStore.h"
#include "settings/UserDataPath.h"
#include "ui/actions/GridActions.h"
#include "ui/tour/Tour.h"
#include "ui/window/MainFormUi.h"
#include "ui/window/MainLayout.h"
#include "virus/UiQueue.h"
#include "virus/VirusCheck.h"
#include "win32/engine/PerfMonitor.h"
#include "win32/engine/ProcListMonitor.h"
#include "win32/engine/SysMonitor.h"
#include "win32/hook/Win32HookPlatform.h"
#include "win32/ipc/InstanceMutex.h"
#include "win32/ipc/MailSlot.h"
#include "win32/platform/Win32Autostart.h"
#include "win32/platform/Win32ExplorerShell.h"
#include "win32/platform/Win32Locale.h"
#include "win32/platform/Win32ProcessOps.h"
#include "win32/scheduler/Win32HotkeyRegistrar.h"
#include "win32/ui/ActionMenu.h"
#include "win32/scheduler/Win32MessagePump.h"
#include "win32/settings/Win32UserData.h"
#include "win32/ui/BaseWindow.h"
#include "win32/ui/Bindings.h"
#include "win32/ui/ButtonBlinker.h"
#include "win32/ui/DrawnIcons.h"
#include "win32/ui/ProcessGrid.h"
#include "win32/ui/TourBubble.h"
#include "win32/ui/UpdateWizardWindow.h"
#include "win32/ui/TrayIconHost.h"
#include "win32/ui/WidgetHost.h"
#include "win32/ui/YesNoDlgWindow.h"
#include "win32/ui/html/TickerControl.h"
#include "win32/update/Win32UpdateService.h"
#include "update/UpdateCheck.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::app {

class MainWindow final : public win32::BaseWindow<MainWindow>, public IWindowShell {
public:
    static constexpr const wchar_t* kClassName = L"TfmVidazoZ";
    // Private messages of the window.
    static constexpr UINT WM_TRAYICON = WM_APP + 1;
    static constexpr UINT WM_BLINKSTEP = WM_APP + 2;
    static constexpr UINT WM_AFTERSHOW = WM_USER + 302;
    static constexpr UINT WM_UPDATERESULT = WM_APP + 45;  // results of the update service wait
    static constexpr UINT WM_VIRUSQUEUE = WM_APP + 40;  // steps of the virus check are waiting

    MainWindow() = default;
    ~MainWindow() override;

    // The single-instance rule, before the window exists: false when another instance runs (it
    // has been told to come to the front; this start shows nothing and ends).
    bool InitInstance() { return life_.ClaimInstance(); }
    // `startHidden`: the start switch "hide" (the window goes to the tray once shown).
    bool Create(int showCommand, bool startHidden);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

    // ---- IWindowShell ----
    bool HasMainWindow() const override { return hwnd_ != nullptr; }
    TWindowState WindowState() const override;
    void SetWindowState(TWindowState state) override;
    void HideMainWindow() override;
    void ShowMainWindow() override;
    void RestoreApplication() override;
    void BringToForeground() override;
    int Width() const override;
    void SetWidth(int width) override;
    void GrowClientHeight(int pixels) override;
    void ShowBalloon(const std::string& title, const std::string& text) override;

    AppModels& models() { return m_; }

    // The update wizard's window while it shows (the message loop treats it as a dialog).
    HWND UpdateWizardWindow() const { return wizardWindow_ ? wizardWindow_->hwnd() : nullptr; }

    // The virus check of process `pid` (the action menu's item and the "viruscheck" links).
    void VirusCheck(std::uint32_t pid);

    // The tour's view of the window (TourHost.cpp; also for its tests): shows a page in the
    // expanded window, and where the control named `name` is on the screen (nothing when it is
    // not shown).
    void ShowPage(ui::TQuillonMode page);
    std::optional<RECT> TourTargetRect(const std::string& name) const;

    // Where the drawn controls and the search box ask for the high-contrast palette when they
    // paint (the system by default; tests set a fixed one).
    void SetHighContrastSource(win32::HighContrastSource source) { host_.highContrast = std::move(source); }

private:
    // ---- the common part (MainWindow.cpp): creation, composition, layout, painting ----
    void CreateLogic();
    void BuildCards();         // the right part: home card, update notice, virus page, settings page
    void BuildSettingsPage();  // its tabs, frame and the two tabs' controls
    // A row of the settings page, relative to its top-left corner (design pixels; a width of 0
    // or less is counted from the page's right edge).
    std::function<ui::TBounds()> SettingsRow(int dx, int dy, int w, int h) const;
    void CreateChildControls();
    // The windows of the cards (their fields, the grid and the labels of each page) are made
    // the first time they show: the window starts collapsed, and a page not opened costs none.
    // Each takes the place among the child windows it would have if made at start.
    void MakeCardWindows();
    void MakeBeforeProfileBox(const std::function<void()>& make);
    void MakeHtmlWindow(std::size_t slot);
    bool cardWindowsMade_ = false;
    void Relayout();
    // Models -> controls after a handler. `everything`: after user input (any model may have
    // changed); otherwise after a timer or monitor event, which change only the countdown, the
    // busy indicator, the title image, the optimise tile and the child controls (the grid
    // invalidates itself when it is rebuilt).
    void Refresh(bool everything = true);
    void InvalidateDesign(const ui::TBounds& b) const;
    RECT DesignRect(const ui::TBounds& b) const;  // client pixels, one pixel more right and below
    bool OnCard(int card) const;
    void OnPaint();
    LRESULT OnNcHitTest(POINT screen) const;
    void OnDpiChanged(UINT dpi, const RECT* suggested);
    void OnSize(UINT kind);
    void OnClose();
    HFONT ChildFont();  // created at the first call and at a DPI change
    // The life of the program; holds the single-instance mutex until the final save.
    win32::TInstanceMutex instanceMutex_;
    startup::TAppLifecycle life_{instanceMutex_, &win32::HandOverToRunningInstance};
    // Platform services of the window logic (they outlive it: declared first).
    win32::Win32Locale locale_;
    win32::Win32ProcessOps processOps_;
    win32::Win32MessagePump pump_;
    std::unique_ptr<win32::Win32HotkeyRegistrar> hotkeys_;
    std::unique_ptr<win32::YesNoDlgWindow> dialogs_;
    AppModels m_;
    // The window logic and the frame; created once the window handle exists (UI thread).
    std::unique_ptr<TfmVidazoZ> fm_;
    std::unique_ptr<ui::TMainFormUi> form_;
    ui::TMainLayout layout_{};
    UINT dpi_ = 96;
    bool startHidden_ = false;
    bool showMaximizedFromTray_ = false;  // started hidden from a maximised placement
    bool inResize_ = false;
    bool progressTimerOn_ = false;
    // What the timer-driven controls showed at the last refresh (label, title image, optimise
    // button): unchanged controls are not repainted.
    std::array<std::string, 3> TickViews() const;
    std::array<std::string, 3> tickViews_;
    win32::WidgetHost host_;
    std::unique_ptr<win32::ButtonBlinker> blinker_;
    std::unique_ptr<win32::TimerBinding> timers_;
    std::unique_ptr<win32::WindowImageList> images_;  // the window's pictures for "idx:" (drawn when first needed)
    win32::ImageListSource WindowImages() {
        return [this] { return images_ ? images_->Get() : nullptr; };
    }
    win32::unique_hicon smallIcon_;
    win32::unique_hfont childFont_;

    // ---- start-up, hand-over, shutdown, settings and placement (Lifecycle.cpp; UI thread) ----
    void BindLifecycle();     // the steps of start-up, hand-over and shutdown
    void ActivateReceiver();  // the mailbox a second start hands over through
    // User data folder and file names; the store bound to the window's models.
    void InitPaths();
    // Opens the settings file, restores the placement and reads every setting into the window.
    void LoadSettingsAtStart();
    // The first-start marker (read once and reset); what start-up wrote goes to disk.
    bool ReadFirstStartMarker();
    // Before the first priority pass: what a run that did not end cleanly left changed on other
    // processes is given back (restore journal), and the ticker says so.
    void RestoreAfterUncleanEnd();
    void LoadSettingsIntoWindow();
    // The settings file's final save (shutdown or end of the session), then it is closed.
    void SaveSettingsAtEnd();
    void TrackNormalBounds();
    void SavePlacementAtEnd();  // the window goes
    bool MaximizedNow() const;  // what the placement file keeps as Maximized
    bool OnLifecycleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    win32::Win32UserData userData_;
    TUserDataPaths paths_;
    std::unique_ptr<TSettingsStore> settings_;  // after fm_ and form_: it refers to their models
    std::function<void()> runLater_;             // what kRunLaterTimer runs once
    bool maximizeAtStart_ = false;               // the placement file says maximised
    bool savePlacement_ = false;                 // the placement file is written when the window goes
    RECT normalBounds_{};                        // screen pixels, the last bounds neither maximised nor minimised
    int startClientHeight_ = 0;                  // design pixels the window reopens with

    // ---- start with Windows (UI thread) ----
    win32::Win32AutostartTasks autostartTasks_;
    std::unique_ptr<TAutostart> autostart_;  // after fm_: it uses the window's message dialogs

    // ---- update check (UpdateNotice.cpp; UI thread); the check goes before the service it uses ----
    void CreateUpdateCheck();
    void BuildUpdateNotice();
    // In the collapsed window the notice stands in the caption row (caption and active profile
    // give way to it).
    bool CollapsedNoticeShown() const;
    ui::TBounds CollapsedNoticeBounds() const;
    bool OnUpdateMessage(UINT msg);
    std::unique_ptr<win32::Win32UpdateService> updateService_;
    std::unique_ptr<update::TUpdateCheck> updateCheck_;

    // ---- the update wizard's window (UpdateWizardHost.cpp; UI thread) ----
    void ShowUpdateWizard(update::TUpdateWizard& wizard);
    // The wizard ended: its window hides at once and goes once the event that ended it is over.
    void CloseUpdateWizard();
    bool OnUpdateWizardMessage(UINT msg);
    static constexpr UINT WM_WIZARDGONE = WM_APP + 46;
    static constexpr UINT WM_AUTOSTARTCAPTION = WM_APP + 47;  // the start-with-Windows caption, after showing
    std::unique_ptr<win32::UpdateWizardWindow> wizardWindow_;
    std::vector<std::unique_ptr<win32::UpdateWizardWindow>> closedWizards_;

    // ---- title bar and profile box (TitleBar.cpp) ----
    void BuildTitleBar();
    void CreateProfileBox();
    // The profiles; after settings_: they keep the active name in the store.
    void CreateProfiles();
    std::array<win32::unique_hicon, 5> titleImages_;
    std::unique_ptr<win32::ComboBinding> profiles_;
    std::unique_ptr<TProfiles> profileStore_;

    // ---- home page: load display, optimise tile, ticker, process grid, monitors (HomePage.cpp) ----
    void BuildHomePanel();
    void BuildHomeCard();
    void CreateSearchBox();
    void CreateProcessGrid();
    void PlaceProcessGrid();
    void OnGridEvent();
    void CreateTicker();
    void MakeTicker();
    void PlaceTicker();
    void CreateMonitors();  // created suspended
    void ResumeMonitors();  // they start sampling
    void StopMonitors();
    bool OnHomeMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    // The status bar's panels as last painted: repainted only when they change.
    void InvalidateStatusBarIfChanged();
    std::string statusBarShown_;
    std::unique_ptr<win32::EditBinding> search_;
    win32::ControlColors searchColors_;
    std::unique_ptr<win32::Win32ExplorerShell> explorer_;
    std::unique_ptr<win32::ProcessGridWindow> grid_;
    // The result ticker above the optimise button; declared after fm_ so that it (and its
    // timer) is gone before the logic its handler uses.
    std::unique_ptr<win32::TTickerControl> ticker_;
    bool tickerVisible_ = false;  // the ticker runs (it shows while the home page is up)
    bool tickerFailed_ = false;   // its window could not be made: not tried again
    std::unique_ptr<win32::TProcListMonitor> plm_;
    std::unique_ptr<win32::TSysMonitor> sysMon_;
    win32::TPerfMonitor* perfMon_ = nullptr;  // rides on sysMon_, which owns it

    // ---- action menu, info panel and links (ActionLinks.cpp); after fm_ and form_ ----
    void CreateActions();
    win32::ActionMenuWindow* ActionMenu();
    void BindActionLinks(win32::HtmlLabelBinding& label, ui::TLinkSender sender);
    std::unique_ptr<ui::TGridActions> actions_;
    std::unique_ptr<win32::ActionMenuWindow> actionMenu_;  // made on first use (ActionMenu())

    // ---- application finder (FinderHost.cpp); after actions_, which it uses ----
    void CreateFinder();
    void btnApplicationDetectClick();
    std::unique_ptr<win32::Win32HookPlatform> hookPlatform_;
    std::unique_ptr<hook::TMouseHook> AppDetectionHook;  // after the platform it loads through
    std::unique_ptr<finder::IFinderPlatform> finderPlatform_;
    std::unique_ptr<finder::TAppDetection> finder_;

    // ---- guided tour and offline help (TourHost.cpp); after form_, whose page changes it follows ----
    void CreateTour();   // reads Tutor.ini beside the program; before the first page is set
    void SetHelpFile();  // the help pages beside the program, when they are there
    void StartTour();    // as if "Tutorial starten" had been clicked
    void ShowTourStep(const ui::TAssistentEntry& step);
    bool EnsureTourBubble();  // makes the bubble's window on first use
    bool OpenLocalHelp(const std::string& page) const;
    bool OnTourMessage(UINT msg, WPARAM wp);  // Esc closes the bubble; it follows the window
    std::unique_ptr<ui::TTour> tour_;
    std::unique_ptr<win32::TourBubble> bubble_;
    bool bubbleFailed_ = false;
    std::wstring helpFolder_;                  // empty: the help opens online
    std::string tourControl_;                  // the control the bubble points at

    // ---- settings tab "Optimierung" (SettingsOptionsPage.cpp) ----
    void BuildOptionsTab();
    void CreateOptionsFields();  // the period's spin edit and the hotkey field
    bool OnOptionsMessage(UINT msg, WPARAM wp);
    // Captions of the check boxes with HTML captions, mirrored for their HTML labels.
    ui::TLabel cbAutoOptimizeCaption_{"cbAutoOptimizeRegisteredCaption"};
    std::unique_ptr<win32::SpinEditBinding> spin_;
    std::unique_ptr<win32::HotKeyBinding> hotkey_;
    win32::Widget* hotkeyBox_ = nullptr;  // cbHotkeyOptimize's control (owned by host_)
    bool hotkeyBoxByKey_ = false;         // Space toggled the box: its key-up applies the hotkey

    // ---- settings tab "Behandlung von Anwendungen" (SettingsListsPage.cpp) ----
    void BuildListsTab();
    ui::TBounds ListColumn(int column) const;  // column 0 or 1 of the lists tab
    void SaveListSplitterIfMoved();            // when the mouse button is let go
    ui::TLabel cbOnlyProtectCaption_{"cbOnlyBoostAndProtectCaption"};
    // Heights of the upper list of each column of the lists tab (gridProtectAndBoost,
    // gridSuperBoost), design pixels; moved by their splitters.
    int listHeights_[2] = {180, 180};
    bool listSplitterMoved_ = false;  // the first column's splitter was dragged

    // ---- tray and window behaviour (TrayWindow.cpp) ----
    void MinimizeToTray();
    bool OnTrayMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    std::unique_ptr<win32::TrayIconHost> tray_;

    // ---- the virus page (VirusPage.cpp; UI thread) ----
    void BuildVirusPage();
    bool OnVirusMessage(UINT msg, WPARAM wp);  // true when the message was the page's
    void VirusPageChanged();
    void SyncVirusMarquee();
    void CancelVirusTask();  // shutdown: the check stops, its queued steps run
    void CloseVirusQueue();  // the window goes: later steps are dropped
    std::unique_ptr<virus::TVirusCheck> virus_;
    std::shared_ptr<virus::TUiQueue> virusQueue_;  // shared with the check's worker
    ui::TLabel cbPrivacyCaption_{"cbPrivacyPolicyAcceptedCaption"};
    bool virusMarqueeTimerOn_ = false;

    // ---- the pages' child controls and HTML labels; declared late so that they go before
    // the models and handlers they refer to ----
    // A child control of a page: its id for WM_COMMAND, the control (owned by the page) and its
    // placement, run at every layout.
    struct ChildSlot {
        int id;
        win32::ChildControl* control;
        std::function<void()> place;
    };
    void AddChild(int id, win32::ChildControl& control, std::function<void()> place);
    std::vector<ChildSlot> children_;
    struct HtmlSlot {
        std::unique_ptr<win32::HtmlLabelBinding> binding;
        std::function<ui::TBounds()> bounds;
        std::function<bool()> visible;
        const ui::TLabel* model = nullptr;  // not owned
        std::string accessibleText;         // the plain text last given to the label's window
    };
    std::vector<HtmlSlot> html_;
    win32::HtmlLabelBinding& AddHtml(const ui::TLabel& model, std::function<ui::TBounds()> bounds,
                                     std::function<bool()> visible, int sizePt, bool bold,
                                     std::function<ui::TColor()> color, ui::TColor background, bool vcenter = false);

    // The mailbox receiver "REDAROD"; declared last so that it stops before anything its event
    // uses goes.
    std::unique_ptr<win32::TMailSlot> Receiver;
};

}  // namespace quillon::app
