#include "MainWindow.h"

#include <windowsx.h>

#include <cmath>

#include "mainwindow/TfmVidazoZ.h"
#include "resource.h"
#include "ui/HtmlText.h"
#include "ui/ticker/TickerResult.h"
#include "win32/platform/VersionInfo.h"
#include "win32/platform/Win32Autostart.h"
#include "win32/platform/Win32Locale.h"
#include "win32/profiles/ProfileComboKeys.h"
#include "win32/settings/Win32FormPlacement.h"
#include "win32/ui/Dpi.h"
#include "win32/ui/DrawnIcons.h"
#include "win32/ui/Widgets.h"
#include "win32/ui/html/GdiPlusCanvas.h"
#include "win32/util/WinString.h"

namespace quillon::app {

namespace {

constexpr int kResizeBorder = 6;  // pixels at 96 DPI
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT_PTR kTrayAnimationTimer = 2;
constexpr int kIdSearch = 1001, kIdSpin = 1002, kIdHotkey = 1004, kIdProfiles = 1005, kIdGrid = 1006;

constexpr ui::TColor kTitleColor = 0x15498F;
constexpr ui::TColor kPanelColor = 0xF5F8FD;
constexpr ui::TColor kCardColor = 0xFFFFFF;
constexpr ui::TColor kInk = 0x15498F;

// A slice that grew or shrank by less than a tenth of a percent moves the pie by less than a
// pixel: not worth a repaint.
bool MemoryDisplayMoved(const std::vector<ui::TPieSlice>& before, const std::vector<ui::TPieSlice>& after) {
    if (before.size() != after.size()) return true;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i].Label != after[i].Label || before[i].Color != after[i].Color ||
            std::abs(before[i].Value - after[i].Value) >= 0.1)
            return true;
    return false;
}

char LocaleDecimal() {
    static const win32::Win32Locale locale;
    return locale.DecimalSeparator();
}

}  // namespace

MainWindow::~MainWindow() {
    StopMonitors();
    if (hwnd_) DestroyWindow(hwnd_);
}

bool MainWindow::Create(int showCommand, bool startHidden) {
    startHidden_ = startHidden;
    HINSTANCE inst = GetModuleHandleW(nullptr);
    auto* icon = static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(IDI_QUILLON), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    smallIcon_.reset(static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(IDI_QUILLON), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
    if (!RegisterWindowClass(kClassName, icon, smallIcon_.get())) return false;

    // The caption is set once the window is built, right before it shows: whoever finds the
    // window by its caption finds it ready.
    HWND hwnd = CreateWindowExW(WS_EX_APPWINDOW, kClassName, L"",
                                WS_POPUP | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU |
                                    WS_CLIPCHILDREN,
                                CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, inst, this);
    if (!hwnd) return false;
    dpi_ = win32::WindowDpi(hwnd);
    host_.Attach(hwnd, dpi_);
    for (int i = 0; i < win32::kTrayIconCount; ++i)
        titleImages_[static_cast<std::size_t>(i)] = win32::MakeTrayIcon(i, win32::Scale(34, dpi_));
    images_ = win32::MakeWindowImageList(win32::Scale(16, dpi_));
    CreateLogic();

    tray_ = std::make_unique<win32::TrayIconHost>(hwnd, WM_TRAYICON, kTrayAnimationTimer, fm_->TrayIcon1);
    blinker_ = std::make_unique<win32::ButtonBlinker>(hwnd, WM_BLINKSTEP, [this] { host_.Invalidate(); });
    timers_ = std::make_unique<win32::TimerBinding>(hwnd);
    for (ui::TTimer* t : {&fm_->tmrDoOptimize, &fm_->tmrCalculateMemory, &fm_->tmrAfterOptimization, &fm_->tmrAnimate})
        timers_->Bind(*t);
    timers_->Bind(updateCheck_->tmrNewVersion);
    // Version label and balloon title from the program's version resource (design values without one).
    const win32::TVersionInfo version = win32::OwnVersionInfo();
    if (!version.FileVersion.empty()) m_.lblVLRD_Version.Text = "Version: " + version.FileVersion;
    form_->tray.BalloonTitle = version.ProductName.empty() ? std::string(kMainWindowCaption) : version.ProductName;
    form_->tray.cbOptionShowBalloon = m_.cbOptionShowBalloon.Checked;
    m_.cbProfiles.OnChange = [this] {
        if (profileStore_) profileStore_->cbProfilesChange();
        Refresh();
    };

    // The load display's geometry follows the window's layout of its left part.
    layout_ = ui::ComputeMainLayout(ui::kFormMinWidth, ui::kFormMinHeight);
    form_->load.Chart1.Bounds = layout_.memoryDisplay;
    form_->load.gaugeMemoryStatus.Bounds = layout_.memoryDisplay;
    form_->load.bvlCPUCores = layout_.bvlCPUCores;
    form_->load.lblCPUTitleBounds = {layout_.bvlCPUCores.Left, layout_.bvlCPUCores.Bottom(), 84, 22};
    form_->load.lblCPUInfoBounds = {layout_.bvlCPUCores.Left + 94, layout_.bvlCPUCores.Bottom(), 220, 22};
    form_->load.pnlBadGuys = layout_.pnlBadGuys;
    form_->load.AutoOptimizeOn = [this] { return fm_->cbAutoOptimizeRegistered.Checked; };
    form_->load.MemoryLimit = [this] { return fm_->tbMemoryLimitRegistered.Position; };
    form_->SetQuillonMode(ui::TQuillonMode::qnmHome);

    StartMonitors();  // creates the core gauges before their controls are built
    BuildTitleBar();
    BuildHomePanel();
    BuildCards();
    CreateChildControls();
    CreateTicker();

    // Centre on the work area at the collapsed size (or the height the gauges need).
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int w = win32::Scale(ui::kFormMinWidth, dpi_);
    const int h = win32::Scale(ui::kFormMinHeight, dpi_);
    SetWindowPos(hwnd, nullptr, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2,
                 w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    Relayout();
    // Settings, placement and first-start set-up: the window has its size and the models exist;
    // no monitor event is delivered before the message loop runs.
    BindLifecycle();
    InitPaths();
    life_.LoadSettingsAtStart();
    // The child controls show what the settings and the active profile put into their models.
    for (win32::ChildControl* c : std::initializer_list<win32::ChildControl*>{spin_.get(), hotkey_.get(), profiles_.get()})
        if (c) c->Sync();
    ActivateReceiver();
    SetWindowTextW(hwnd, win32::ToWide(kMainWindowCaption).c_str());
    // With the switch "hide" the window never flashes up: the deferred work sends it to the tray.
    ShowWindow(hwnd, startHidden ? SW_HIDE : maximizeAtStart_ ? SW_SHOWMAXIMIZED : showCommand);
    life_.FormShow();
    UpdateWindow(hwnd);
    return true;
}

// ---- start-up, hand-over and shutdown ----

void MainWindow::BindLifecycle() {
    static_assert(WM_AFTERSHOW == startup::kWM_AFTERSHOW);
    startup::TLifecycleSteps& st = life_.steps;
    st.LoadSettings = [this] { LoadSettingsAtStart(); };
    st.IsFirstStart = [this] { return ReadFirstStartMarker(); };
    st.SettingsOpen = [this] { return settings_ && settings_->IsOpen(); };
    st.SaveSettings = [this] { SaveSettingsAtEnd(); };
    st.SetHourglass = [](bool on) { SetCursor(LoadCursorW(nullptr, on ? IDC_WAIT : IDC_ARROW)); };
    st.Beep = [] { MessageBeep(MB_OK); };
    st.PrepareFirstStart = [this] {
        fm_->PrepareInitialHotkeys();
        SetWidth(2 * ui::kFormMinWidth);
    };
    st.PostAfterShow = [this] { PostMessageW(hwnd_, WM_AFTERSHOW, 0, 0); };
    st.RegisterHotkey = [this] {
        if (fm_->cbHotkeyOptimize.Checked) fm_->ApplyHotkey(fm_->edtHKOptimize, fm_->cbHotkeyOptimize, true);
    };
    st.HasHideSwitch = [this] { return startHidden_; };
    st.HideToTray = [this] {
        startHidden_ = false;
        form_->tray.HideToTray();
        Refresh();
    };
    st.AutoUpdateOn = [this] { return m_.cbVLRD_AutoCheckUpdate.Checked; };
    st.EnableUpdateTimer = [this] { updateCheck_->tmrNewVersion.SetEnabled(true); };
    st.DisableUpdateTimer = [this] { updateCheck_->tmrNewVersion.SetEnabled(false); };
    st.Sleep = [](unsigned ms) { ::Sleep(ms); };
    st.RestoreFromTray = [this] {
        form_->tray.RestoreFromTray();
        Refresh();
    };
    st.LiftAboveOthers = [this] {
        SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetWindowPos(hwnd_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    };
    st.SetApplicationCloses = [this] { fm_->flags.FApplicationCloses = true; };
    st.CancelVirusTask = [this] { CancelVirusTask(); };
    st.StopTimers = [this] {
        for (ui::TTimer* t : {&fm_->tmrDoOptimize, &fm_->tmrAfterOptimization, &fm_->tmrCalculateMemory, &fm_->tmrAnimate})
            t->SetEnabled(false);
    };
    st.FreeMonitors = [this] { StopMonitors(); };
    st.DeactivateReceiver = [this] {
        if (Receiver) Receiver->SetActive(false);
    };
    st.RestorePriorities = [this] { fm_->RestorePriorities(); };
    st.SetDoNotShowMessages = [this] { fm_->messages.FDoNotShowMessages = true; };
}

void MainWindow::ActivateReceiver() {
    Receiver = std::make_unique<win32::TMailSlot>();
    (void)Receiver->SetMailBox(startup::kInstanceMailBox);
    Receiver->OnNewMessage = [this](win32::TMailSlot&, const std::string& computer, const std::string& user,
                                    const std::string& text) { life_.ReceiverNewMessage(computer, user, text); };
    Receiver->SetActive(true);  // stays off silently when another process serves the name
}

void MainWindow::CreateLogic() {
    hotkeys_ = std::make_unique<win32::Win32HotkeyRegistrar>(hwnd_);
    dialogs_ = std::make_unique<win32::YesNoDlgWindow>(hwnd_);
    TPlatformServices services{processOps_, locale_, &pump_, dialogs_.get(), hotkeys_.get()};
    HDC screen = GetDC(nullptr);
    services.screenDpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    fm_ = std::make_unique<TfmVidazoZ>(services);
    form_ = std::make_unique<ui::TMainFormUi>(*this, fm_->tbRookieExpoeriencedExpert, fm_->TrayIcon1,
                                              locale_.DecimalSeparator());
    fm_->OnSetMemoryGaugeThreshold = [this](double limit) {
        form_->load.SetMemoryGaugeThreshold(limit);
        InvalidateDesign(form_->load.gaugeMemoryStatus.Bounds);
    };
    fm_->OnRefreshProcGrid = [this] {
        // The grid repaints the rows that changed; the status bar follows the current row.
        if (grid_) grid_->ModelChanged();
        InvalidateStatusBarIfChanged();
    };
    explorer_ = std::make_unique<win32::Win32ExplorerShell>(hwnd_);
    fm_->procGrid.SetExplorer(explorer_.get());
    fm_->procGrid.HeaderColors = [this] {
        const ui::TLookState& look = form_->look;
        return ui::TGridHeaderColors{look.FColStandardHeaderRow, look.FColOriginalHeaderRow, look.FColAktHeaderRow};
    };
    fm_->cbOnlyBoostAndProtect.Caption =
        "Nur <b>\"Schützen & Beschleunigen\"</b> berücksichtigen. (<a href=\"protect-liste\">zur Liste...</a>)";
    CreateUpdateCheck();
    // Start with Windows: the button's caption follows the task at start-up and on the settings page.
    autostart_ = std::make_unique<TAutostart>(autostartTasks_, fm_->messages, m_.btnRunAsWindowsTask,
                                              win32::OwnProgramPath());
    form_->RefreshAutostartCaption = [this] { autostart_->UpdateAutostartButton(); };
    // The slider's start position is the active profile's; the lists grids are the engine's.
    form_->lblModeOfOperation.Text = ui::ModeOfOperationText(fm_->tbRookieExpoeriencedExpert.Position);
    CreateActions();
}

// ---- action menu, info panel and links ----

void MainWindow::CreateActions() {
    actions_ = std::make_unique<ui::TGridActions>(*fm_, form_->hlblProtectAndIgnore);
    actionMenu_ = std::make_unique<win32::ActionMenuWindow>(actions_->menu);
    if (!actionMenu_->Create()) actionMenu_.reset();  // no menu window: a right click shows nothing
    form_->BuildActionPanelHTML = [this] { return actions_->BuildActionPanelHTML(); };
    form_->miSuspendEnabled = &actions_->menu.Find("miSuspend")->Enabled;
    form_->miSuperBoostEnabled = &actions_->menu.Find("miSuperBoost")->Enabled;
    form_->hlblProtectAndIgnore.Text = actions_->BuildActionPanelHTML();
    actions_->StopAppDetection = [this] {
        if (form_->StopAppDetection) form_->StopAppDetection();
    };
    actions_->OpenUrl = [](const std::string& address) {
        // Only addresses the actions built: an https base and a percent-encoded query.
        ShellExecuteW(nullptr, L"open", win32::ToWide(address).c_str(), nullptr, nullptr, SW_SHOW);
    };
    actions_->VirusCheck = [this](std::uint32_t pid) { VirusCheck(pid); };
    actions_->FileExists = [](const std::string& path) {
        const DWORD attributes = GetFileAttributesW(win32::ToWide(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    actions_->ShowMenu = [this](int row, int col) -> std::string {
        if (!actionMenu_ || !grid_) return {};
        actionMenu_->SetImages(images_.get());
        POINT at = grid_->CellScreenTopLeft(row, col);
        at.x += win32::Scale(16, dpi_);
        return actionMenu_->Show(at, dpi_);
    };
    fm_->procGrid.OnRightClickCell = [this](int row, int col) {
        actions_->gridProcessesRightClickCell(row, col);
        Refresh();
    };
}

void MainWindow::BindActionLinks(win32::HtmlLabelBinding& label, ui::TLinkSender sender) {
    label.onAnchorClick = [this, sender](const std::string& anchor) {
        actions_->hlblProtectAndIgnoreAnchorClick(sender, anchor);
        OnGridEvent();  // a name link may have moved the grid's selection
        Refresh();
    };
    label.onAnchorHint = [this](const std::string& anchor) { return actions_->hlblProtectAndIgnoreAnchorHint(anchor); };
}

// ---- building the controls ----

bool MainWindow::OnCard(int card) const { return layout_.cardsVisible && form_->Cards.ActiveCardIndex() == card; }

void MainWindow::BuildTitleBar() {
    using namespace win32;
    auto L = [this](ui::TBounds ui::TMainLayout::*member) { return [this, member] { return layout_.*member; }; };
    host_.Make<FillWidget>(L(&ui::TMainLayout::pnlTitle), {}, Fixed(kTitleColor));
    host_.Make<ImageWidget>(L(&ui::TMainLayout::Image1), {}, fm_->Image1, [this](int i) {
        return i >= 0 && i < kTrayIconCount ? titleImages_[static_cast<std::size_t>(i)].get() : nullptr;
    });
    host_.Make<TextWidget>(L(&ui::TMainLayout::caption), {}, [] { return std::string(kMainWindowCaption); },
                           FontSpec{15, true}, Fixed(0xFFFFFF), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnExpandCollaps), {}, form_->btnExpandCollaps, Glyph::Expand,
                                 kTitleButtonColors, [this] { form_->btnExpandCollapsClick(); });
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnMinimize), {}, form_->btnMinimize, Glyph::Minimize,
                                 kTitleButtonColors, [this] {
                                     form_->tray.cbOptionShowBalloon = m_.cbOptionShowBalloon.Checked;
                                     form_->btnMinimizeClick();
                                 });
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnMaximize), {}, form_->btnMaximize, Glyph::Maximize,
                                 kTitleButtonColors, [this] { form_->btnMaximizeClick(); });
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnExitApplication), {}, form_->btnExitApplication, Glyph::Close,
                                 kTitleButtonColors, [this] { PostMessageW(hwnd_, WM_CLOSE, 0, 0); });
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnSettings), {}, form_->btnSettings, Glyph::Gear,
                                 kTitleButtonColors, [this] { form_->btnSettingsClick(); });
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnHelp), {}, form_->btnHelp, Glyph::Help, kTitleButtonColors,
                                 [this] { actions_->acHelpExecute(form_->QuillonMode()); });
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnApplicationDetect), {}, form_->btnApplicationDetect,
                                 Glyph::Finder, kTitleButtonColors, [] {});
    // The profile buttons (the profiles exist once the settings are loaded).
    auto profileClick = [this](void (TProfiles::*handler)()) {
        return [this, handler] {
            if (profileStore_) (profileStore_.get()->*handler)();
            Refresh();
        };
    };
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::w7btnChangeToProfile), {}, m_.w7btnChangeToProfile, Glyph::Play,
                                 kTitleButtonColors, profileClick(&TProfiles::w7btnChangeToProfileClick));
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::w7btnSaveProfile), {}, m_.w7btnSaveProfile, Glyph::Save,
                                 kTitleButtonColors, profileClick(&TProfiles::w7btnSaveProfileClick));
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::w7btnDeleteProfile), {}, m_.w7btnDeleteProfile, Glyph::Delete,
                                 kTitleButtonColors, profileClick(&TProfiles::w7btnDeleteProfileClick));
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::w7btnResetProfile), {}, m_.w7btnResetProfile, Glyph::Reset,
                                 kTitleButtonColors, profileClick(&TProfiles::w7btnResetProfileClick));
    host_.Make<ProgressWidget>(L(&ui::TMainLayout::progress), {}, [this] { return fm_->piTitleBar.Visible; });
    auto& next = host_.Make<LabelWidget>(L(&ui::TMainLayout::lblNextAutoOptimizationTime), {},
                                         fm_->lblNextAutoOptimizationTime, FontSpec{13, true}, Fixed(0xFFFFFF),
                                         DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    next.onClick = [this] { form_->lblNextAutoOptimizationTimeClick(); };
}

void MainWindow::BuildHomePanel() {
    using namespace win32;
    auto L = [this](ui::TBounds ui::TMainLayout::*member) { return [this, member] { return layout_.*member; }; };
    const ui::TLookState& look = form_->look;
    host_.Make<FillWidget>(L(&ui::TMainLayout::pnlQuillon), {}, Fixed(kPanelColor));
    host_.Make<PieWidget>([this] { return form_->load.Chart1.Bounds; }, {}, form_->load.Chart1, [this] { form_->Chart1Click(); });
    host_.Make<GaugeWidget>([this] { return form_->load.gaugeMemoryStatus.Bounds; }, {},
                            [this] { return &form_->load.gaugeMemoryStatus; }, LocaleDecimal(),
                            [this] { form_->gaugeMemoryStatusClick(); });
    host_.Make<LabelWidget>(L(&ui::TMainLayout::lblModeOfOperation), {}, form_->lblModeOfOperation,
                            FontSpec{13, true, true}, Fixed(kInk), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    host_.Make<ModeSliderWidget>(
        L(&ui::TMainLayout::tbRookieExpoeriencedExpert), {}, fm_->tbRookieExpoeriencedExpert,
        [this](int pos) {
            std::string text;
            form_->tbRookieExpoeriencedExpertGetTrackLabelText(pos, text);
            return text;
        },
        [this](int pos) {
            ui::TColor c = 0;
            form_->tbRookieExpoeriencedExpertDrawTick(pos, c);
            return c;
        },
        ui::kWorkingModeHint, [this] { form_->tbRookieExpoeriencedExpertChange(); });

    // The three memory rows: swatch, coloured band (free and used), title and value.
    struct Row {
        ui::TBounds ui::TMainLayout::*bounds;
        const ui::TColor ui::TLookState::*swatch;
        bool band;
        const ui::TColor ui::TLookState::*ink;
        const ui::TLabel* title;
        const ui::TLabel* value;
    };
    const Row rows[] = {
        {&ui::TMainLayout::freeRow, &ui::TLookState::FreeMemSwatch, true, &ui::TLookState::MemTitlesText,
         &form_->load.lblFreeMemTitle, &form_->load.lblFree},
        {&ui::TMainLayout::usedRow, &ui::TLookState::UsedMemSwatch, true, &ui::TLookState::UsedMemText,
         &form_->load.lblUsedMemTitle, &form_->load.lblUsed},
        {&ui::TMainLayout::allRow, &ui::TLookState::AllMemSwatch, false, &ui::TLookState::MemTitlesText,
         &form_->load.lblAllMemTitle, &form_->load.lblisgm},
    };
    for (const Row& r : rows) {
        auto rowBounds = [this, member = r.bounds] { return layout_.*member; };
        auto swatch = [&look, s = r.swatch] { return look.*s; };
        auto ink = [&look, i = r.ink] { return look.*i; };
        host_.Make<FillWidget>([rowBounds] { const ui::TBounds b = rowBounds(); return ui::TBounds{b.Left, b.Top + 4, 14, 14}; }, {},
                               swatch, [] { return std::optional<ui::TColor>(0x87ADD8); });
        if (r.band)
            host_.Make<FillWidget>([rowBounds] { const ui::TBounds b = rowBounds(); return ui::TBounds{b.Left + 20, b.Top, b.Width - 20, b.Height}; },
                                   {}, swatch);
        host_.Make<LabelWidget>([rowBounds] { const ui::TBounds b = rowBounds(); return ui::TBounds{b.Left + 26, b.Top, 130, b.Height}; },
                                {}, *r.title, FontSpec{13, true}, ink, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        host_.Make<LabelWidget>([rowBounds] { const ui::TBounds b = rowBounds(); return ui::TBounds{b.Left + 150, b.Top, b.Width - 156, b.Height}; },
                                {}, *r.value, FontSpec{13}, ink, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    host_.Make<MetroTileWidget>(L(&ui::TMainLayout::amtOptimize), {}, fm_->amtOptimize,
                                [&look] { return look.OptimizeText; }, [this] { fm_->amtOptimizeClick(); });
    AddHtml(fm_->hlblOptimizationResult, L(&ui::TMainLayout::hlblOptimizationResult), {}, 9, false, Fixed(kInk),
            kPanelColor);

    // Processor gauges under the bevel.
    host_.Make<FillWidget>([this] { return form_->load.bvlCPUCores; }, {}, Fixed(0xB6D0EE));
    host_.Make<LabelWidget>([this] { return form_->load.lblCPUTitleBounds; }, {}, form_->load.lblCPUTitle, FontSpec{13, true},
                            Fixed(kInk), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    host_.Make<LabelWidget>([this] { return form_->load.lblCPUInfoBounds; }, {}, form_->load.lblCPUInfo, FontSpec{12},
                            Fixed(0x696969), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    for (std::size_t i = 0; i < form_->load.coreGauges.size(); ++i) {
        auto model = [this, i]() -> const ui::TGauge* { return i < form_->load.coreGauges.size() ? &form_->load.coreGauges[i] : nullptr; };
        host_.Make<GaugeWidget>([model] { const ui::TGauge* g = model(); return g ? g->Bounds : ui::TBounds{}; }, {}, model,
                                LocaleDecimal(), std::function<void()>{});
    }
    auto topConsumerInk = [&look] { return look.TopConsumerText; };
    BindActionLinks(AddHtml(fm_->lblMostMem, L(&ui::TMainLayout::lblMostMem), {}, 9, false, topConsumerInk, kPanelColor),
                    ui::TLinkSender::MostMem);
    BindActionLinks(
        AddHtml(fm_->lblMostCPUNeeded, L(&ui::TMainLayout::lblMostCPUNeeded), {}, 9, false, topConsumerInk, kPanelColor),
        ui::TLinkSender::MostCPU);
}

void MainWindow::BuildCards() {
    using namespace win32;
    auto L = [this](ui::TBounds ui::TMainLayout::*member) { return [this, member] { return layout_.*member; }; };
    auto cards = [this] { return layout_.cardsVisible; };
    auto home = [this] { return OnCard(ui::kCardHome); };
    auto virus = [this] { return OnCard(ui::kCardVirus); };
    host_.Make<FillWidget>(L(&ui::TMainLayout::Cards), cards, Fixed(kCardColor));
    host_.Make<FillWidget>([this] { return ui::TBounds{ui::kLeftPanelWidth, ui::kTitleHeight, 1, layout_.pnlQuillon.Height}; },
                           cards, Fixed(0xB6D0EE));

    // home card: search box, process grid, info panel
    host_.Make<FillWidget>(L(&ui::TMainLayout::Shape9), home, Fixed(0xFFFFFF), [] { return std::optional<ui::TColor>(0x87ADD8); });
    host_.Make<TextWidget>([this] { const ui::TBounds s = layout_.Shape9; return ui::TBounds{s.Left + 6, s.Top, 22, s.Height}; },
                           home, [] { return std::string("\xE2\x8C\x95"); }, FontSpec{14, true}, Fixed(0x87ADD8),
                           DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    BindActionLinks(AddHtml(form_->hlblProtectAndIgnore, L(&ui::TMainLayout::hlblProtectAndIgnore), home, 10, false,
                            Fixed(kInk), 0xFFFFFF, true),
                    ui::TLinkSender::InfoPanel);
    // status bar: "Info:" and the selected path
    host_.Make<FillWidget>(L(&ui::TMainLayout::StatusBar), cards, Fixed(0xEAF1FA), [] { return std::optional<ui::TColor>(0xB6D0EE); });
    host_.Make<TextWidget>([this] { const ui::TBounds s = layout_.StatusBar; return ui::TBounds{s.Left + 8, s.Top, 180, s.Height}; },
                           cards, [this] { return HTMLToPlainText(fm_->procGrid.StatusBar.Panels[0]); }, FontSpec{12, true}, Fixed(kInk),
                           DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    auto& path = host_.Make<TextWidget>([this] { const ui::TBounds s = layout_.StatusBar; return ui::TBounds{s.Left + 190, s.Top, std::max(0, s.Width - 198 - (updateCheck_->pnlInfoVisible ? 330 : 0)), s.Height}; },
                           cards, [this] { return fm_->procGrid.StatusBar.Panels[1]; }, FontSpec{12}, Fixed(0x404040),
                           DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_NOPREFIX);
    path.onDoubleClick = [this] { fm_->procGrid.StatusBarPanelDblClick(1); };
    BuildUpdateNotice();

    // virus card
    host_.Make<FillWidget>(L(&ui::TMainLayout::virusHeader), virus, Fixed(0xD7EBFF));
    host_.Make<TextWidget>(L(&ui::TMainLayout::virusHeader), virus, [] { return std::string("  Virus-Check"); },
                           FontSpec{16, true}, Fixed(kInk), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnCloseVirus), virus, form_->btnCloseVirus, Glyph::Close,
                                 kPanelButtonColors, [this] { form_->btnCloseVirusClick(); });
    BuildVirusPage();

    BuildSettingsPage();
}

ui::TBounds MainWindow::ListColumn(int column) const {
    const ui::TBounds p = layout_.pcSettingsPage;
    const int colW = (p.Width - 48) / 2;
    return ui::TBounds{p.Left + 16 + column * (colW + 16), p.Top + 44, colW, p.Height - 44 - 16};
}

void MainWindow::BuildSettingsPage() {
    using namespace win32;
    auto settings = [this] { return OnCard(ui::kCardSettings); };
    auto optTab = [this] { return OnCard(ui::kCardSettings) && form_->pcSettings.ActivePageIndex() == ui::kTabOptimize; };
    auto listTab = [this] { return OnCard(ui::kCardSettings) && form_->pcSettings.ActivePageIndex() == ui::kTabGeneral; };
    auto L = [this](ui::TBounds ui::TMainLayout::*member) { return [this, member] { return layout_.*member; }; };
    // Rows of the page, relative to its top-left corner.
    auto row = [this](int dx, int dy, int w, int h) {
        return [this, dx, dy, w, h] {
            const ui::TBounds p = layout_.pcSettingsPage;
            return ui::TBounds{p.Left + dx, p.Top + dy, w > 0 ? w : p.Width - dx + w, h};
        };
    };
    host_.Make<TabsWidget>(L(&ui::TMainLayout::pcSettingsTabs), settings, form_->pcSettings);
    host_.Make<FillWidget>(L(&ui::TMainLayout::pcSettingsPage), settings, Fixed(0xFFFFFF), [] { return std::optional<ui::TColor>(0xB6D0EE); });

    auto refresh = [this] { Refresh(); };
    host_.Make<CheckBoxWidget>(row(16, 14, 20, 22), optTab, fm_->cbAutoOptimizeRegistered,
                               [this] { fm_->cbAutoOptimizeRegisteredClick(); })
        .drawCaption = false;
    AddHtml(cbAutoOptimizeCaption_, row(40, 14, -16, 36), optTab, 10, false, Fixed(kInk), 0xFFFFFF).onPlainClick = [this] {
        fm_->cbAutoOptimizeRegistered.Checked = !fm_->cbAutoOptimizeRegistered.Checked;
        fm_->cbAutoOptimizeRegisteredClick();
        Refresh();
    };
    host_.Make<RealTrackBarWidget>(row(16, 52, -16, 30), optTab, fm_->tbMemoryLimitRegistered,
                                   [this](double p) { fm_->tbMemoryLimitRegisteredPositionChanged(p); }, LocaleDecimal());
    AddHtml(fm_->lblMaxCPULimit, row(16, 86, -16, 22), optTab, 10, false, Fixed(kInk), 0xFFFFFF);
    host_.Make<RealTrackBarWidget>(row(16, 110, -16, 30), optTab, fm_->tbCPULimitRegistered,
                                   [this](double p) { fm_->tbCPULimitRegisteredPositionChanged(p); }, LocaleDecimal());
    host_.Make<LabelWidget>(row(16, 150, 130, 24), optTab, fm_->lblAllSeconds, FontSpec{13}, Fixed(kInk),
                            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    host_.Make<CheckBoxWidget>(row(16, 190, 196, 22), optTab, fm_->cbHotkeyOptimize, [this] { fm_->cbHotkeyOptimizeMouseUp(); });
    host_.Make<LabelWidget>(row(214, 190, 124, 22), optTab, fm_->lbl5, FontSpec{12}, Fixed(kInk),
                            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    host_.Make<CheckBoxWidget>(row(16, 226, -16, 36), optTab, m_.cbOptionShowBalloon, [this] {
        form_->tray.cbOptionShowBalloon = m_.cbOptionShowBalloon.Checked;
        Refresh();
    });
    host_.Make<CheckBoxWidget>(row(16, 266, -16, 22), optTab, m_.cbVLRD_AutoCheckUpdate, refresh);
    host_.Make<GlowButtonWidget>(row(16, 300, 340, 28), optTab, m_.btnRunAsWindowsTask, Glyph::Text, kPanelButtonColors,
                                 [this] {
                                     autostart_->btnRunAsWindowsTaskClick();
                                     Refresh();
                                 });
    host_.Make<GlowButtonWidget>(row(16, 334, 340, 28), optTab, m_.btnVLRD_Update, Glyph::Text, kPanelButtonColors,
                                 [this] {
                                     updateCheck_->btnVLRD_UpdateClick();
                                     Refresh();
                                 });
    host_.Make<PushButtonWidget>(row(16, 368, 340, 28), optTab, fm_->btnResetMessageIDArray, std::function<bool()>{},
                                 [this] {
                                     if (settings_) settings_->btnResetMessageIDArrayClick();
                                     form_->tray.cbOptionShowBalloon = m_.cbOptionShowBalloon.Checked;
                                 },
                                 kPanelButtonColors);
    host_.Make<GlowButtonWidget>(row(16, 402, 340, 28), optTab, m_.btnResetToDefault, Glyph::Text, kPanelButtonColors,
                                 [this] {
                                     if (settings_) settings_->btnResetToDefaultClick();
                                     form_->tray.cbOptionShowBalloon = m_.cbOptionShowBalloon.Checked;
                                     Refresh();
                                 });
    host_.Make<LabelWidget>(row(16, 440, 300, 20), optTab, m_.lblVLRD_Version, FontSpec{12}, Fixed(0x696969),
                            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    // lists tab: the only-protect box and the four lists, two columns of two
    host_.Make<CheckBoxWidget>(row(16, 12, 20, 22), listTab, fm_->cbOnlyBoostAndProtect, [this] {
        actions_->cbOnlyBoostAndProtectClick();
        Refresh();
    }).drawCaption = false;
    auto& onlyProtect = AddHtml(cbOnlyProtectCaption_, row(40, 12, -16, 22), listTab, 10, false, Fixed(kInk), 0xFFFFFF);
    onlyProtect.onAnchorClick = [this](const std::string& anchor) {
        if (anchor == "protect-liste") form_->pcSettings.SetActivePageIndex(ui::kTabGeneral);
        Refresh();
    };
    onlyProtect.onPlainClick = [this] {
        fm_->cbOnlyBoostAndProtect.Checked = !fm_->cbOnlyBoostAndProtect.Checked;
        actions_->cbOnlyBoostAndProtectClick();
        Refresh();
    };
    struct ListSlot {
        ui::TStringGrid* grid;
        const char* title;
        int column, slot;
    };
    const ListSlot lists[] = {{&fm_->lists.gridProtectAndBoost, "Schützen & Beschleunigen", 0, 0},
                              {&fm_->lists.gridIgnore, "Ignorieren", 0, 1},
                              {&fm_->lists.gridSuperBoost, "Super-Beschleunigen", 1, 0},
                              {&fm_->lists.gridSuppress, "Zügeln", 1, 1}};
    for (const ListSlot& s : lists) {
        auto area = [this, s] {
            const ui::TBounds col = ListColumn(s.column);
            const int topH = std::clamp(listHeights_[s.column], 60, std::max(60, col.Height - 68));
            return s.slot == 0 ? ui::TBounds{col.Left, col.Top, col.Width, topH}
                               : ui::TBounds{col.Left, col.Top + topH + 8, col.Width, col.Height - topH - 8};
        };
        host_.Make<TextWidget>([area] { const ui::TBounds a = area(); return ui::TBounds{a.Left, a.Top, a.Width, 20}; }, listTab,
                               [title = std::string(s.title)] { return title; }, FontSpec{13, true}, Fixed(kInk),
                               DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        auto& g = host_.Make<GridWidget>([area] { const ui::TBounds a = area(); return ui::TBounds{a.Left, a.Top + 22, a.Width, a.Height - 22}; },
                                         listTab, *s.grid);
        g.stretchCol = 1;
        if (s.slot == 0) {
            // the splitter between the two lists of the column
            auto strip = [this, area] { const ui::TBounds a = area(); return ui::TBounds{a.Left, a.Bottom(), a.Width, 8}; };
            auto& split = host_.Make<SplitterWidget>(
                strip, listTab, listHeights_[s.column], [this, c = s.column] { return ListColumn(c).Top; },
                [this, c = s.column] { return ListColumn(c).Height - 68; },
                [this, c = s.column] {
                    if (c == 0) listSplitterMoved_ = true;  // written to the settings file when let go
                    InvalidateDesign(layout_.pcSettingsPage);
                });
            split.minHeight = 60;
        }
        g.onDoubleClick = [this, grid = s.grid](int r) {
            fm_->lists.gridProtectAndBoostDblClickCell(*grid, r, 1);  // double-click deletes the entry
            Refresh();
        };
    }
}

win32::HtmlLabelBinding& MainWindow::AddHtml(const ui::TLabel& model, std::function<ui::TBounds()> bounds,
                                             std::function<bool()> visible, int sizePt, bool bold,
                                             std::function<ui::TColor()> color, ui::TColor background, bool vcenter) {
    html::THtmlFont font;
    font.SizePt = sizePt;
    font.Bold = bold;
    const int id = 2000 + static_cast<int>(html_.size());
    html_.push_back(HtmlSlot{std::make_unique<win32::HtmlLabelBinding>(hwnd_, id, model, font, std::move(color), background, vcenter),
                             std::move(bounds), std::move(visible)});
    html_.back().binding->label().SetImages(images_.get(), static_cast<int>(dpi_));
    html_.back().binding->label().SetLinkKeys(true);  // its links are reached by Tab
    return *html_.back().binding;
}

void MainWindow::CreateChildControls() {
    ui::TSearchEdit& search = fm_->procGrid.edtSearch;
    search_ = std::make_unique<win32::EditBinding>(hwnd_, kIdSearch, search.Text, win32::ToWide(search.TextHint), [this] {
        fm_->procGrid.edtSearchChange();
        const ui::TColor c = fm_->procGrid.edtSearch.FontColor;
        search_->textColor = RGB(ui::RedOf(c), ui::GreenOf(c), ui::BlueOf(c));
        InvalidateRect(search_->hwnd(), nullptr, FALSE);
        OnGridEvent();
    });
    spin_ = std::make_unique<win32::SpinEditBinding>(hwnd_, kIdSpin, fm_->sedtOptimizeTimer,
                                                     [this] { fm_->sedtOptimizeTimerChange(); });
    hotkey_ = std::make_unique<win32::HotKeyBinding>(hwnd_, kIdHotkey, fm_->edtHKOptimize, [] {});
    profiles_ = std::make_unique<win32::ComboBinding>(hwnd_, kIdProfiles, m_.cbProfiles);
    win32::AttachProfileKeyFilter(profiles_->hwnd());
    HFONT font = ChildFont();
    for (win32::ChildControl* c : std::initializer_list<win32::ChildControl*>{search_.get(), spin_.get(), hotkey_.get(), profiles_.get()}) {
        c->SetFont(font);
        c->Sync();
    }
    CreateProcessGrid();
}

void MainWindow::CreateProcessGrid() {
    grid_ = std::make_unique<win32::ProcessGridWindow>(fm_->procGrid);
    if (!grid_->Create(hwnd_, kIdGrid, {images_.get(), win32::SystemSmallImageList()}, dpi_)) {
        grid_.reset();  // no grid window: the home page shows its frame only
        return;
    }
    grid_->hoverColor = [this] { return form_->look.ActiveRow; };
    grid_->onModelEvent = [this] { OnGridEvent(); };
}

void MainWindow::OnGridEvent() {
    // A grid event may have moved the selection (status bar) or opened the action menu.
    if (grid_) grid_->ModelChanged();
    InvalidateStatusBarIfChanged();
}

void MainWindow::InvalidateStatusBarIfChanged() {
    const auto& panels = fm_->procGrid.StatusBar.Panels;
    std::string now;
    for (const std::string& p : panels) now += p + '\n';
    if (now == statusBarShown_) return;  // a table refresh mostly leaves the selection alone
    statusBarShown_ = std::move(now);
    if (layout_.cardsVisible) InvalidateDesign(layout_.StatusBar);
}

void MainWindow::CreateTicker() {
    const ui::TBounds b = layout_.amtOptimize;
    const RECT button{win32::Scale(b.Left, dpi_), win32::Scale(b.Top, dpi_), win32::Scale(b.Right(), dpi_),
                      win32::Scale(b.Bottom(), dpi_)};
    ticker_ = win32::CreateResultTicker(hwnd_, button);
    if (!ticker_) return;  // no ticker: the result shows in the label and on the button only
    ticker_->Model().OnMarqueeDeactivated = [this](bool activated) {
        const ticker::TTickerWindowState state =
            ticker::TickerActivationChanged(activated, fm_->flags.FOptimizationBusy, fm_->amtOptimize.Enabled);
        tickerVisible_ = state.TickerVisible;
        fm_->amtOptimize.Enabled = state.OptimizeEnabled;
        PlaceTicker();
        InvalidateDesign(layout_.amtOptimize);
    };
    fm_->OnShowTickerText = [this](const std::string& html) {
        if (ticker_) ticker::ShowTickerResult(ticker_->Model(), html);
    };
}

void MainWindow::PlaceTicker() {
    if (!ticker_) return;
    constexpr int kTickerHeight = 20;  // pixels at 96 DPI
    const ui::TBounds b = layout_.amtOptimize;
    const int left = win32::Scale(b.Left, dpi_);
    const int top = win32::Scale(b.Top - kTickerHeight, dpi_);
    const bool show = tickerVisible_;  // on the home panel, which is always shown
    SetWindowPos(ticker_->hwnd(), HWND_TOP, left, top, win32::Scale(b.Right(), dpi_) - left,
                 win32::Scale(b.Top, dpi_) - top, SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

HFONT MainWindow::ChildFont() {
    LOGFONTW lf{};
    lf.lfHeight = -win32::Scale(13, dpi_);
    lf.lfWeight = FW_NORMAL;
    lf.lfQuality = CLEARTYPE_QUALITY;
    wcscpy_s(lf.lfFaceName, L"Segoe UI");
    childFont_.reset(CreateFontIndirectW(&lf));
    return childFont_.get();
}

// ---- monitors ----

void MainWindow::StartMonitors() {
    plm_ = std::make_unique<win32::TProcListMonitor>(2500);
    if (actions_) actions_->monitor = plm_.get();
    plm_->SetOnInterval([this] {
        fm_->RefreshProcList(*plm_);
        Refresh(false);
    });
    sysMon_ = std::make_unique<win32::TSysMonitor>(1000);
    fm_->SetSysMon(sysMon_.get());
    perfMon_ = std::make_unique<win32::TPerfMonitor>(1000);
    form_->load.SetMonitors(sysMon_.get(), perfMon_.get());
    form_->load.InitCoreCounters();
    sysMon_->SetOnInterval([this] {
        // Free memory changes by a few KiB nearly every second; repaint only what shows it.
        ui::TLoadDisplay& d = form_->load;
        const std::vector<ui::TPieSlice> slices = d.Chart1.Slices;
        const double gauge = d.gaugeMemoryStatus.Value;
        const std::string texts = d.lblFree.Text + '|' + d.lblUsed.Text + '|' + d.lblisgm.Text;
        d.ShowMemoryStatus();
        if (MemoryDisplayMoved(slices, d.Chart1.Slices) || std::abs(gauge - d.gaugeMemoryStatus.Value) >= 0.005)
            InvalidateDesign(layout_.memoryDisplay);
        if (texts != d.lblFree.Text + '|' + d.lblUsed.Text + '|' + d.lblisgm.Text)
            InvalidateDesign({layout_.freeRow.Left, layout_.freeRow.Top, layout_.freeRow.Width,
                              layout_.allRow.Bottom() - layout_.freeRow.Top});
    });
    perfMon_->SetOnInterval([this] {
        std::vector<double> before;
        for (const auto& g : form_->load.coreGauges) before.push_back(g.Value);
        form_->load.ShowCoreLoads();
        for (std::size_t i = 0; i < form_->load.coreGauges.size(); ++i)
            if (form_->load.coreGauges[i].Value != before[i]) InvalidateDesign(form_->load.coreGauges[i].Bounds);
    });
    plm_->Resume();
    sysMon_->Resume();
    perfMon_->Resume();
}

void MainWindow::StopMonitors() {
    for (IIntervalMonitor* m : std::initializer_list<IIntervalMonitor*>{plm_.get(), sysMon_.get(), perfMon_.get()})
        if (m) m->RunPendingDeliveries();
    if (fm_) fm_->SetSysMon(nullptr);
    if (actions_) actions_->monitor = nullptr;
    plm_.reset();
    sysMon_.reset();
    perfMon_.reset();
    if (form_) form_->load.SetMonitors(nullptr, nullptr);
}

// ---- update check ----

void MainWindow::CreateUpdateCheck() {
    const std::optional<update::TVersion> own = update::ParseVersion(win32::OwnVersionInfo().FileVersion);
    const update::TVersion current = own.value_or(update::TVersion{});
    updateService_ = std::make_unique<win32::Win32UpdateService>(hwnd_, WM_UPDATERESULT, win32::InstalledUpdateUrl(), current);
    update::TUpdateHooks hooks;
    hooks.AskNewVersion = [this] {
        return MessageBoxW(hwnd_, win32::ToWide(update::kNewVersionQuestion).c_str(),
                           win32::ToWide(update::kNewVersionQuestionCaption).c_str(),
                           MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL | MB_SETFOREGROUND) == IDYES;
    };
    hooks.NoticeChanged = [this] { Refresh(); };
    hooks.CloseForUpdate = [this] { PostMessageW(hwnd_, WM_CLOSE, 0, 0); };
    hooks.Log = [this](const std::string& line) {
        if (paths_.FolderReady) win32::AppendUpdateLog(paths_.FUserDataPath + update::kUpdateLogFileName, line);
    };
    updateCheck_ = std::make_unique<update::TUpdateCheck>(*updateService_, fm_->messages, current, std::move(hooks));
}

// The update notice at the right end of the status bar, once a newer version was found.
void MainWindow::BuildUpdateNotice() {
    const auto bounds = [this] {
        const ui::TBounds s = layout_.StatusBar;
        return ui::TBounds{s.Left + std::max(0, s.Width - 330), s.Top + 1, std::min(s.Width, 322), s.Height - 2};
    };
    const auto visible = [this] { return layout_.cardsVisible && updateCheck_->pnlInfoVisible; };
    AddHtml(updateCheck_->lblNewVersion, bounds, visible, 9, false, win32::Fixed(kInk), 0xEAF1FA, true).onAnchorClick =
        [this](const std::string& anchor) {
            updateCheck_->lblNewVersionAnchorClick(anchor);
            Refresh();
        };
}

// ---- settings and placement ----

void MainWindow::InitPaths() {
    paths_ = quillon::InitPaths(userData_, [this](const std::string& text) { fm_->messages.MsgError(text); });

    TSettingsHooks hooks;
    // The list panels have the height of the window as it reopens (design pixels).
    const auto panelHeight = [this] {
        const ui::TMainLayout l = ui::ComputeMainLayout(2 * ui::kFormMinWidth, startClientHeight_);
        return std::max(0, l.pcSettingsPage.Height - 60);
    };
    hooks.ListsLeftPanelHeight = panelHeight;
    hooks.ListsRightPanelHeight = panelHeight;
    hooks.GetGUIMode = [this] { return static_cast<int>(form_->GUIMODE()); };
    hooks.SetGUIMode = [this](int mode) { form_->SetGUIMODE(ui::LookFromInt(mode)); };
    hooks.MemoryLimitPositionChanged = [this](double p) { fm_->tbMemoryLimitRegisteredPositionChanged(p); };
    hooks.CPULimitPositionChanged = [this](double p) { fm_->tbCPULimitRegisteredPositionChanged(p); };
    hooks.RefreshAutostartCaption = [this] { autostart_->UpdateAutostartButton(); };
    hooks.LoadActiveProfile = [this] {
        if (profileStore_) profileStore_->LoadActiveProfile();
    };
    hooks.SaveActiveProfile = [this] {
        if (profileStore_) profileStore_->SaveActiveProfile();
    };
    hooks.OnlyProtectSwitchedOff = [this] { actions_->UpdateOnlyProtectControls(false); };
    settings_ = std::make_unique<TSettingsStore>(
        TSettingsViews{fm_->messages, fm_->btnResetMessageIDArray, form_->tray.BalloonCount, m_.cbVLRD_AutoCheckUpdate,
                       m_.cbOptionShowBalloon, listHeights_[0], listHeights_[1], fm_->edtHKOptimize,
                       fm_->cbHotkeyOptimize, fm_->tbMemoryLimitRegistered, fm_->tbCPULimitRegistered,
                       fm_->cbOnlyBoostAndProtect, fm_->lists, fm_->flags},
        std::move(hooks));
    CreateProfiles();
}

void MainWindow::CreateProfiles() {
    TProfileHooks hooks;
    hooks.WorkingModeChanged = [this] { form_->tbRookieExpoeriencedExpertChange(); };
    hooks.RefreshActionPanel = [this] {
        if (form_->BuildActionPanelHTML) form_->hlblProtectAndIgnore.Text = form_->BuildActionPanelHTML();
    };
    hooks.ApplyModeToMenu = [this](int mode) { form_->ApplyModeToMenu(mode); };
    hooks.AnimateW7Button = [this](ui::TGlowButton& button) {
        if (blinker_) blinker_->AnimateW7Button(button);
    };
    profileStore_ = std::make_unique<TProfiles>(
        *fm_,
        TProfileControls{m_.cbProfiles, m_.w7btnChangeToProfile, m_.w7btnSaveProfile, fm_->procGrid.StatusBar.Panels[0],
                         m_.lblQuillonStatus, settings_->FActiveProfileName},
        std::move(hooks), paths_.FUserDataPath);
}

void MainWindow::LoadSettingsAtStart() {
    const TDateTime now = userData_.LocalNow();
    settings_->OpenSettingsFile(paths_.FIniFileName, now);
    // The placement first: the lists' heights are limited by the size the window reopens at.
    savePlacement_ = true;
    const TPlacementResult placed = win32::LoadFormPlacement(hwnd_, paths_.FormPosFileName);
    maximizeAtStart_ = placed.Maximize;
    startClientHeight_ = MulDiv(placed.Bounds.Height(), 96, static_cast<int>(dpi_));
    TrackNormalBounds();
    LoadSettingsIntoWindow();
    settings_->ReadAccessValues(now);
}

bool MainWindow::ReadFirstStartMarker() {
    const bool first = settings_->IsFirstStart();
    settings_->Flush();  // the marker, Last Used and Crash reach the disk at once
    return first;
}

void MainWindow::LoadSettingsIntoWindow() {
    settings_->LoadSettings();
    form_->tray.cbOptionShowBalloon = m_.cbOptionShowBalloon.Checked;
}

void MainWindow::SaveSettingsAtEnd() {
    if (settings_) settings_->FinalSave();
}

void MainWindow::TrackNormalBounds() {
    if (!hwnd_ || IsZoomed(hwnd_) || IsIconic(hwnd_)) return;
    GetWindowRect(hwnd_, &normalBounds_);
}

// ---- IWindowShell ----

TWindowState MainWindow::WindowState() const {
    if (IsIconic(hwnd_)) return TWindowState::wsMinimized;
    if (IsZoomed(hwnd_)) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void MainWindow::SetWindowState(TWindowState state) {
    ShowWindow(hwnd_, state == TWindowState::wsMaximized ? SW_SHOWMAXIMIZED : SW_RESTORE);
}

void MainWindow::HideMainWindow() { ShowWindow(hwnd_, SW_HIDE); }
void MainWindow::ShowMainWindow() { ShowWindow(hwnd_, SW_SHOW); }
void MainWindow::RestoreApplication() {
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
}
void MainWindow::BringToForeground() { SetForegroundWindow(hwnd_); }

int MainWindow::Width() const {
    RECT rc{};
    GetWindowRect(hwnd_, &rc);
    return MulDiv(rc.right - rc.left, 96, static_cast<int>(dpi_));
}

// Moves a window rectangle of the new size back onto the work area of its monitor where it
// would stick out (a widened window must not leave the screen).
static RECT KeepOnWorkArea(HWND hwnd, RECT rc) {
    MONITORINFO mi{sizeof(mi)};
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi)) return rc;
    const RECT& work = mi.rcWork;
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (rc.right > work.right) rc.left = std::max(work.left, work.right - w);
    if (rc.bottom > work.bottom) rc.top = std::max(work.top, work.bottom - h);
    rc.right = rc.left + w;
    rc.bottom = rc.top + h;
    return rc;
}

void MainWindow::SetWidth(int width) {
    if (IsZoomed(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    RECT rc{};
    GetWindowRect(hwnd_, &rc);
    rc.right = rc.left + win32::Scale(width, dpi_);
    rc = KeepOnWorkArea(hwnd_, rc);
    SetWindowPos(hwnd_, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::GrowClientHeight(int pixels) {
    if (IsZoomed(hwnd_)) return;
    RECT rc{};
    GetWindowRect(hwnd_, &rc);
    rc.bottom += win32::Scale(pixels, dpi_);
    rc = KeepOnWorkArea(hwnd_, rc);
    SetWindowPos(hwnd_, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::ShowBalloon(const std::string& title, const std::string& text) {
    tray_->Sync();  // the icon has just been asked for
    tray_->ShowBalloon(title, text);
}

// ---- layout and painting ----

void MainWindow::InvalidateDesign(const ui::TBounds& b) const {
    RECT rc{win32::Scale(b.Left, dpi_), win32::Scale(b.Top, dpi_), win32::Scale(b.Right(), dpi_) + 1,
            win32::Scale(b.Bottom(), dpi_) + 1};
    InvalidateRect(hwnd_, &rc, FALSE);
}

void MainWindow::Relayout() {
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    const int w = MulDiv(rc.right, 96, static_cast<int>(dpi_)), h = MulDiv(rc.bottom, 96, static_cast<int>(dpi_));
    layout_ = ui::ComputeMainLayout(w, h);
    form_->load.pnlBadGuys.Top = layout_.pnlBadGuys.Top;
    form_->btnExpandCollaps.Caption = w > ui::kFormMinWidth ? "<" : ">";
    if (search_) search_->Place(layout_.edtSearch, dpi_, OnCard(ui::kCardHome));
    if (grid_) grid_->Place(layout_.gridProcesses, dpi_, OnCard(ui::kCardHome) && layout_.gridProcesses.Width > 0);
    const bool opt = OnCard(ui::kCardSettings) && form_->pcSettings.ActivePageIndex() == ui::kTabOptimize;
    const ui::TBounds p = layout_.pcSettingsPage;
    if (spin_) spin_->Place({p.Left + 150, p.Top + 150, 80, 24}, dpi_, opt);
    if (hotkey_) hotkey_->Place({p.Left + 340, p.Top + 188, 134, 24}, dpi_, opt);
    if (profiles_) profiles_->Place(layout_.cbProfiles, dpi_, m_.cbProfiles.Visible);
    for (HtmlSlot& h : html_) h.binding->Place(h.bounds(), dpi_, !h.visible || h.visible());
    PlaceTicker();
    host_.Invalidate();
}

std::array<std::string, 3> MainWindow::TickViews() const {
    const ui::TLabel& next = fm_->lblNextAutoOptimizationTime;
    const ui::TMetroButton& opt = fm_->amtOptimize;
    return {std::string(next.Visible ? "1" : "0") + next.Text,
            std::to_string(fm_->Image1.Visible) + ',' + std::to_string(fm_->Image1.PictureIndex),
            std::string(opt.Visible ? "1" : "0") + (opt.Enabled ? "1" : "0") + opt.Caption + '\n' + opt.Notes};
}

void MainWindow::Refresh(bool everything) {
    if (everything) {
        Relayout();  // page changes move child controls in and out
    } else {
        // Timer ticks and table refreshes: repaint only the controls they changed.
        const std::array<std::string, 3> now = TickViews();
        const std::array<ui::TBounds, 3> where{layout_.lblNextAutoOptimizationTime, layout_.Image1, layout_.amtOptimize};
        for (std::size_t i = 0; i < now.size(); ++i)
            if (now[i] != tickViews_[i]) InvalidateDesign(where[i]);
        tickViews_ = now;
        if (fm_->piTitleBar.Visible != progressTimerOn_) InvalidateDesign(layout_.progress);
    }
    for (win32::ChildControl* c : std::initializer_list<win32::ChildControl*>{search_.get(), spin_.get(), hotkey_.get(), profiles_.get()})
        if (c) c->Sync();
    if (grid_) grid_->ModelChanged();  // look or list option changed: only rows whose colours changed repaint
    cbAutoOptimizeCaption_.Text = fm_->cbAutoOptimizeRegistered.Caption;
    cbOnlyProtectCaption_.Text = fm_->cbOnlyBoostAndProtect.Caption;
    for (HtmlSlot& h : html_) h.binding->Sync();
    if (tray_) tray_->Sync();
    if (fm_->piTitleBar.Visible != progressTimerOn_) {
        progressTimerOn_ = fm_->piTitleBar.Visible;
        if (progressTimerOn_) SetTimer(hwnd_, kProgressTimer, 40, nullptr);
        else KillTimer(hwnd_, kProgressTimer);
    }
}

void MainWindow::OnSize(UINT kind) {
    if (kind == SIZE_MINIMIZED) {
        // Minimised by the system (taskbar, Win+D): the window goes to the tray instead.
        form_->tray.cbOptionShowBalloon = m_.cbOptionShowBalloon.Checked;
        form_->tray.ApplicationEvents1Minimize();
        Refresh();
        return;
    }
    if (kind == SIZE_RESTORED) TrackNormalBounds();
    Relayout();
    if (inResize_) return;
    inResize_ = true;
    ui::TResizeInput in;
    in.GridWidth = layout_.gridProcesses.Width;
    in.SizerWidth = layout_.shpSizer.Width;
    in.SearchBox = layout_.edtSearch;
    in.SearchFrame = layout_.Shape9;
    if (const ui::TGauge* last = form_->load.FLastCore()) in.LastCoreBottom = last->Bounds.Bottom();
    in.BadGuysTop = layout_.pnlBadGuys.Top;
    if (!IsZoomed(hwnd_)) form_->MetroFormResize(in);
    inResize_ = false;
}

LRESULT MainWindow::OnNcHitTest(POINT screen) const {
    RECT wr{};
    GetWindowRect(hwnd_, &wr);
    const int border = win32::Scale(kResizeBorder, dpi_);
    if (!IsZoomed(hwnd_)) {
        const bool left = screen.x < wr.left + border, right = screen.x >= wr.right - border;
        const bool top = screen.y < wr.top + border, bottom = screen.y >= wr.bottom - border;
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    POINT client = screen;
    ScreenToClient(hwnd_, &client);
    if (host_.WidgetAt(client)) return HTCLIENT;
    // pnlTitle drags the window (and a double click maximises, see WM_NCLBUTTONDBLCLK).
    if (client.y < win32::Scale(ui::kTitleHeight, dpi_)) return HTCAPTION;
    return HTCLIENT;
}

void MainWindow::OnDpiChanged(UINT dpi, const RECT* suggested) {
    dpi_ = dpi;
    host_.SetDpi(dpi);
    for (int i = 0; i < win32::kTrayIconCount; ++i)
        titleImages_[static_cast<std::size_t>(i)] = win32::MakeTrayIcon(i, win32::Scale(34, dpi_));
    HFONT font = ChildFont();
    for (win32::ChildControl* c : std::initializer_list<win32::ChildControl*>{search_.get(), spin_.get(), hotkey_.get(), profiles_.get()})
        if (c) c->SetFont(font);
    win32::unique_himagelist images = win32::MakeWindowImageList(win32::Scale(16, dpi_));
    for (HtmlSlot& h : html_) h.binding->label().SetImages(images.get(), static_cast<int>(dpi_));
    if (grid_) grid_->SetImages({images.get(), win32::SystemSmallImageList()});
    images_ = std::move(images);  // the old list goes only after no label points at it
    SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    Relayout();
}

void MainWindow::OnPaint() { host_.Paint(kCardColor); }

void MainWindow::OnClose() {
    life_.FormClose();
    blinker_.reset();  // cancels running blinks before the window goes
    DestroyWindow(hwnd_);
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (!fm_ || !form_) {
        // Messages while the window is being created (WM_CREATE, the first WM_SIZE, ...) come
        // before the window logic exists: no frame, nothing else to do yet.
        if (msg == WM_NCCALCSIZE && wp) return 0;
        return DefWindowProcW(hwnd_, msg, wp, lp);
    }
    if (tray_ && tray_->IsTaskbarCreated(msg)) {
        tray_->OnTaskbarCreated();
        return 0;
    }
    if (OnVirusMessage(msg, wp)) return 0;
    switch (msg) {
        case WM_UPDATERESULT:
            if (updateService_) updateService_->DeliverResults();
            Refresh();
            return 0;
        case WM_NCCALCSIZE:
            if (wp) {  // no non-client frame: the client area covers the whole window
                if (IsZoomed(hwnd_)) {
                    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
                    const int frame = GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
                    InflateRect(&params->rgrc[0], -frame, -frame);
                }
                return 0;
            }
            break;
        case WM_NCHITTEST: return OnNcHitTest(pt);
        case WM_NCACTIVATE: return TRUE;
        case WM_NCPAINT: return 0;
        case WM_NCLBUTTONDBLCLK:
            if (wp == HTCAPTION) {
                form_->tray.pnlTitleDblClick();
                return 0;
            }
            break;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lp);
            info->ptMinTrackSize.x = win32::Scale(form_->btnSettings.Down ? 2 * ui::kFormMinWidth : ui::kFormMinWidth, dpi_);
            info->ptMinTrackSize.y = win32::Scale(ui::kFormMinHeight, dpi_);
            return 0;
        }
        case WM_WINDOWPOSCHANGING: {
            auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
            if (!(pos->flags & SWP_NOSIZE) && !IsZoomed(hwnd_) && !IsIconic(hwnd_)) {
                int width = MulDiv(pos->cx, 96, static_cast<int>(dpi_));
                const int requested = width;
                form_->MetroFormCanResize(width);
                if (width != requested) pos->cx = win32::Scale(width, dpi_);
            }
            break;
        }
        case WM_SYSCOMMAND:
            if ((wp & 0xFFF0) == SC_MINIMIZE) {
                form_->tray.cbOptionShowBalloon = m_.cbOptionShowBalloon.Checked;
                form_->tray.ApplicationEvents1Minimize();
                Refresh();
                return 0;
            }
            break;
        case WM_DPICHANGED: OnDpiChanged(HIWORD(wp), reinterpret_cast<const RECT*>(lp)); return 0;
        case WM_SIZE: OnSize(static_cast<UINT>(wp)); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: OnPaint(); return 0;
        case WM_PRINTCLIENT: {
            RECT rc{};
            GetClientRect(hwnd_, &rc);
            host_.PaintTo(reinterpret_cast<HDC>(wp), rc, kCardColor);
            return 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(lp) == HTCLIENT) {
                POINT cursor{};
                GetCursorPos(&cursor);
                ScreenToClient(hwnd_, &cursor);
                if (host_.OnSetCursor(cursor)) return TRUE;
            }
            break;
        case WM_MOUSEMOVE: host_.OnMouseMove(pt); return 0;
        case WM_MOUSELEAVE: host_.OnMouseLeave(); return 0;
        case WM_LBUTTONDOWN:
            SetFocus(hwnd_);
            host_.OnLButtonDown(pt);
            Refresh();
            return 0;
        case WM_LBUTTONUP:
            host_.OnLButtonUp(pt);
            if (listSplitterMoved_ && settings_) {
                listSplitterMoved_ = false;
                settings_->WriteSplitterPosition("splitterLists", listHeights_[0]);
            }
            Refresh();
            return 0;
        case WM_MOVE: TrackNormalBounds(); break;
        case WM_LBUTTONDBLCLK: host_.OnLButtonDblClk(pt); Refresh(); return 0;
        case WM_CAPTURECHANGED: host_.OnCaptureLost(); return 0;
        case WM_MOUSEWHEEL:
            // The wheel goes to the focus window: over the process grid it scrolls the grid.
            if (grid_ && IsWindowVisible(grid_->hwnd())) {
                RECT r{};
                GetWindowRect(grid_->hwnd(), &r);
                const POINT screen{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                if (PtInRect(&r, screen)) return SendMessageW(grid_->hwnd(), msg, wp, lp);
            }
            break;
        // keyboard: the drawn controls take the focus and their keys, Tab runs through them
        case WM_GETDLGCODE: return win32::WidgetHost::DialogCode();
        case WM_KEYDOWN:
            switch (host_.OnKeyDown(static_cast<UINT>(wp), lp)) {
                case win32::WidgetHost::KeyResult::ModelChanged: Refresh(); return 0;
                case win32::WidgetHost::KeyResult::Handled: return 0;
                case win32::WidgetHost::KeyResult::Ignored: break;
            }
            break;
        case WM_SETFOCUS: host_.OnSetFocus(); return 0;
        case WM_KILLFOCUS: host_.OnKillFocus(); return 0;
        case WM_ACTIVATE:
            if (host_.OnActivate(LOWORD(wp) != WA_INACTIVE, HIWORD(wp) != 0)) return 0;
            break;
        case WM_UPDATEUISTATE: host_.OnUpdateUiState(wp); break;
        case WM_COMMAND: {
            const WORD id = LOWORD(wp), code = HIWORD(wp);
            win32::ChildControl* c = nullptr;
            if (id == kIdSearch) c = search_.get();
            else if (id == kIdSpin) c = spin_.get();
            else if (id == kIdHotkey) c = hotkey_.get();
            else if (id == kIdProfiles) c = profiles_.get();
            if (c && c->OnCommand(code)) return 0;
            break;
        }
        case WM_CTLCOLOREDIT:
            if (search_ && reinterpret_cast<HWND>(lp) == search_->hwnd()) {
                SetTextColor(reinterpret_cast<HDC>(wp), search_->textColor);
                return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
            }
            break;
        case WM_TIMER:
            if (wp == kProgressTimer) {
                InvalidateDesign(layout_.progress);
                return 0;
            }
            if (wp == kTrayAnimationTimer) {
                if (tray_) tray_->OnAnimationTimer();
                return 0;
            }
            if (timers_ && timers_->OnTimer(wp)) {
                Refresh(false);
                return 0;
            }
            break;
        case WM_TRAYICON:
            if (LOWORD(lp) == WM_LBUTTONDBLCLK) {
                form_->tray.TrayIcon1DblClick();
                Refresh();
            }
            return 0;
        case WM_BLINKSTEP: return blinker_ ? blinker_->OnStepMessage(wp, lp) : 0;
        case WM_HOTKEY:
            fm_->WMHotKey(static_cast<int>(wp));
            Refresh();
            return 0;
        case WM_AFTERSHOW: life_.WMAfterShow(); return 0;
        case WM_QUERYENDSESSION:
            life_.WMQueryEndSession();
            break;  // answered as by default: the session may end
        case WM_CLOSE: OnClose(); return 0;
        case WM_DESTROY:
            if (savePlacement_) {
                savePlacement_ = false;
                win32::SaveFormPlacement(hwnd_, paths_.FormPosFileName, win32::ToScreenRect(normalBounds_));
            }
            CloseVirusQueue();
            ticker_.reset();  // stops its timer before the logic goes
            tray_.reset();  // removes the icon
            timers_.reset();
            PostQuitMessage(0);
            return 0;
        default: break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace quillon::app
