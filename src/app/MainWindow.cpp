// The main window's host: creates the window, composes the pages and features (each binds its
// own models, timers and messages in its own file) and runs the common part of the window
// procedure: frame, layout, painting, mouse and keyboard of the drawn controls.
#include "MainWindow.h"

#include <windowsx.h>

#include "HostCommon.h"
#include "resource.h"
#include "ui/HtmlText.h"
#include "win32/platform/VersionInfo.h"
#include "win32/ui/Dpi.h"
#include "win32/ui/DrawnIcons.h"
#include "win32/ui/Widgets.h"
#include "win32/util/WinString.h"

namespace quillon::app {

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
    host_.onAccessibleAction = [this] { Refresh(); };  // a default action works like a click
    images_ = std::make_unique<win32::WindowImageList>(win32::Scale(16, dpi_));
    CreateLogic();

    tray_ = std::make_unique<win32::TrayIconHost>(hwnd, WM_TRAYICON, kTrayAnimationTimer, fm_->TrayIcon1);
    blinker_ = std::make_unique<win32::ButtonBlinker>(hwnd, WM_BLINKSTEP, [this] { host_.Invalidate(); });
    timers_ = std::make_unique<win32::TimerBinding>(hwnd);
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
    CreateTour();  // the first page chooses its tour
    form_->SetQuillonMode(ui::TQuillonMode::qnmHome);

    CreateMonitors();  // creates the core gauges before their controls are built; they sample later
    // Centre on the work area at the collapsed size (or the height the gauges need). Sized before
    // the child windows exist, so that the resize does not move each of them once more.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int w = win32::Scale(ui::kFormMinWidth, dpi_);
    const int h = win32::Scale(ui::kFormMinHeight, dpi_);
    SetWindowPos(hwnd, nullptr, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2,
                 w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    BuildTitleBar();
    BuildHomePanel();
    BuildCards();
    CreateChildControls();
    CreateTicker();

    Relayout();
    // Settings, placement and first-start set-up: the window has its size and the models exist.
    // A dialog of these steps pumps messages, so the monitors and the window's timers start only
    // after them: no table refresh or priority pass runs before the lists and the working mode
    // of the active profile are loaded.
    BindLifecycle();
    InitPaths();
    life_.LoadSettingsAtStart();
    RestoreAfterUncleanEnd();
    for (ui::TTimer* t : {&fm_->tmrDoOptimize, &fm_->tmrCalculateMemory, &fm_->tmrAfterOptimization, &fm_->tmrAnimate})
        timers_->Bind(*t);
    timers_->Bind(updateCheck_->tmrNewVersion);
    ResumeMonitors();
    // The child controls show what the settings and the active profile put into their models.
    for (ChildSlot& c : children_) c.control->Sync();
    SetWindowTextW(hwnd, win32::ToWide(kMainWindowCaption).c_str());
    // With the switch "hide" the window never flashes up: the deferred work sends it to the tray,
    // and a window that was maximised comes back maximised from there.
    showMaximizedFromTray_ = startHidden && maximizeAtStart_;
    ShowWindow(hwnd, startHidden ? SW_HIDE : maximizeAtStart_ ? SW_SHOWMAXIMIZED : showCommand);
    life_.FormShow();
    UpdateWindow(hwnd);
    // The mailbox a second start hands over through opens once the window shows; no message
    // is read before the message loop runs in either order.
    ActivateReceiver();
    return true;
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
    CreateFinder();
}

// ---- composing the pages ----

bool MainWindow::OnCard(int card) const { return layout_.cardsVisible && form_->Cards.ActiveCardIndex() == card; }

void MainWindow::BuildCards() {
    using namespace win32;
    auto L = [this](ui::TBounds ui::TMainLayout::*member) { return [this, member] { return layout_.*member; }; };
    auto cards = [this] { return layout_.cardsVisible; };
    host_.Make<FillWidget>(L(&ui::TMainLayout::Cards), cards, Fixed(kCardColor));
    host_.Make<FillWidget>([this] { return ui::TBounds{ui::kLeftPanelWidth, ui::kTitleHeight, 1, layout_.pnlQuillon.Height}; },
                           cards, Fixed(kFrameColor));
    BuildHomeCard();
    BuildUpdateNotice();
    BuildVirusPage();
    BuildSettingsPage();
}

void MainWindow::BuildSettingsPage() {
    using namespace win32;
    auto settings = [this] { return OnCard(ui::kCardSettings); };
    auto L = [this](ui::TBounds ui::TMainLayout::*member) { return [this, member] { return layout_.*member; }; };
    host_.Make<TabsWidget>(L(&ui::TMainLayout::pcSettingsTabs), settings, form_->pcSettings);
    host_.Make<FillWidget>(L(&ui::TMainLayout::pcSettingsPage), settings, Fixed(0xFFFFFF),
                           [] { return std::optional<ui::TColor>(kFrameColor); });
    BuildOptionsTab();
    BuildListsTab();
}

std::function<ui::TBounds()> MainWindow::SettingsRow(int dx, int dy, int w, int h) const {
    return [this, dx, dy, w, h] {
        const ui::TBounds p = layout_.pcSettingsPage;
        return ui::TBounds{p.Left + dx, p.Top + dy, w > 0 ? w : p.Width - dx + w, h};
    };
}

win32::HtmlLabelBinding& MainWindow::AddHtml(const ui::TLabel& model, std::function<ui::TBounds()> bounds,
                                             std::function<bool()> visible, int sizePt, bool bold,
                                             std::function<ui::TColor()> color, ui::TColor background, bool vcenter) {
    html::THtmlFont font;
    font.SizePt = sizePt;
    font.Bold = bold;
    const int id = 2000 + static_cast<int>(html_.size());
    html_.push_back(HtmlSlot{std::make_unique<win32::HtmlLabelBinding>(hwnd_, id, model, font, std::move(color), background, vcenter),
                             std::move(bounds), std::move(visible), &model});
    html_.back().binding->label().SetImages(WindowImages(), static_cast<int>(dpi_));
    html_.back().binding->label().SetLinkKeys(true);  // its links are reached by Tab
    return *html_.back().binding;
}

void MainWindow::CreateChildControls() {
    // After the drawn controls. The search box, the options' fields and the grid (in this order
    // around the profile box) follow when their pages first show.
    CreateProfileBox();
}

// Makes child windows with `make` and moves them, in the order made, before the profile box: the
// order a screen reader and Tab follow is that of the page, not that of the making.
void MainWindow::MakeBeforeProfileBox(const std::function<void()>& make) {
    HWND last = GetWindow(hwnd_, GW_CHILD);
    if (last) last = GetWindow(last, GW_HWNDLAST);
    make();
    HWND profiles = profiles_ ? profiles_->hwnd() : nullptr;
    if (!profiles) return;
    std::vector<HWND> made;
    for (HWND c = last ? GetWindow(last, GW_HWNDNEXT) : GetWindow(hwnd_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        made.push_back(c);
    for (HWND c : made) {
        HWND before = GetWindow(profiles, GW_HWNDPREV);
        SetWindowPos(c, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
}

void MainWindow::MakeCardWindows() {
    cardWindowsMade_ = true;
    MakeBeforeProfileBox([this] { CreateSearchBox(); });
    CreateProcessGrid();
    if (grid_ && profiles_)
        SetWindowPos(grid_->hwnd(), profiles_->hwnd(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void MainWindow::MakeHtmlWindow(std::size_t slot) {
    win32::HtmlLabelBinding& label = *html_[slot].binding;
    if (!label.MakeWindow()) return;
    // After the window of the label before it (the labels were made before the other child windows).
    HWND after = HWND_TOP;
    for (std::size_t i = slot; i-- > 0;)
        if (HWND h = html_[i].binding->hwnd()) {
            after = h;
            break;
        }
    SetWindowPos(label.hwnd(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void MainWindow::AddChild(int id, win32::ChildControl& control, std::function<void()> place) {
    control.SetFont(ChildFont());
    // Placed before it shows its text: an edit field given its text at the size it was made
    // with scrolls the text out of sight and keeps it there when it grows.
    place();
    control.Sync();
    children_.push_back(ChildSlot{id, &control, std::move(place)});
}

HFONT MainWindow::ChildFont() {
    if (childFont_) return childFont_.get();
    LOGFONTW lf{};
    lf.lfHeight = -win32::Scale(13, dpi_);
    lf.lfWeight = FW_NORMAL;
    lf.lfQuality = CLEARTYPE_QUALITY;
    wcscpy_s(lf.lfFaceName, L"Segoe UI");
    childFont_.reset(CreateFontIndirectW(&lf));
    return childFont_.get();
}

// ---- layout and painting ----

RECT MainWindow::DesignRect(const ui::TBounds& b) const {
    return RECT{win32::Scale(b.Left, dpi_), win32::Scale(b.Top, dpi_), win32::Scale(b.Right(), dpi_) + 1,
                win32::Scale(b.Bottom(), dpi_) + 1};
}

void MainWindow::InvalidateDesign(const ui::TBounds& b) const {
    const RECT rc = DesignRect(b);
    InvalidateRect(hwnd_, &rc, FALSE);
}

void MainWindow::Relayout() {
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    const int w = MulDiv(rc.right, 96, static_cast<int>(dpi_)), h = MulDiv(rc.bottom, 96, static_cast<int>(dpi_));
    layout_ = ui::ComputeMainLayout(w, h);
    form_->load.pnlBadGuys.Top = layout_.pnlBadGuys.Top;
    form_->btnExpandCollaps.Caption = w > ui::kFormMinWidth ? "<" : ">";
    if (layout_.cardsVisible && !cardWindowsMade_) MakeCardWindows();
    if (OnCard(ui::kCardSettings) && !spin_) MakeBeforeProfileBox([this] { CreateOptionsFields(); });
    for (ChildSlot& c : children_) c.place();
    PlaceProcessGrid();
    for (std::size_t i = 0; i < html_.size(); ++i) {
        HtmlSlot& h = html_[i];
        const bool shown = (!h.visible || h.visible()) && h.model->Visible;
        if (shown && !h.binding->hwnd()) MakeHtmlWindow(i);
        h.binding->Place(h.bounds(), dpi_, shown);
    }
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
    for (ChildSlot& c : children_) c.control->Sync();
    if (grid_) grid_->ModelChanged();  // look or list option changed: only rows whose colours changed repaint
    cbAutoOptimizeCaption_.Text = fm_->cbAutoOptimizeRegistered.Caption;
    cbOnlyProtectCaption_.Text = fm_->cbOnlyBoostAndProtect.Caption;
    for (HtmlSlot& h : html_) {
        h.binding->Sync();
        // Screen readers read the label's window text: its mark-up as plain text.
        if (!h.binding->hwnd()) continue;  // made when first shown, with its text
        if (std::string plain = HTMLToPlainText(h.model->Text); plain != h.accessibleText) {
            h.accessibleText = std::move(plain);
            SetWindowTextW(h.binding->hwnd(), win32::ToWide(h.accessibleText).c_str());
        }
    }
    if (tray_) tray_->Sync();
    if (fm_->piTitleBar.Visible != progressTimerOn_) {
        progressTimerOn_ = fm_->piTitleBar.Visible;
        if (progressTimerOn_) SetTimer(hwnd_, kProgressTimer, 40, nullptr);
        else KillTimer(hwnd_, kProgressTimer);
    }
}

void MainWindow::OnSize(UINT kind) {
    if (kind == SIZE_MINIMIZED) {
        MinimizeToTray();  // minimised by the system (taskbar, Win+D): the window goes to the tray instead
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
    for (win32::unique_hicon& image : titleImages_) image.reset();  // drawn again at the new size when shown
    // The new font reaches every child before the old one is deleted.
    win32::unique_hfont old = std::move(childFont_);
    HFONT font = ChildFont();
    for (ChildSlot& c : children_) c.control->SetFont(font);
    old.reset();
    // The pictures are drawn again at the new size when next needed; the labels lay out anew.
    images_ = std::make_unique<win32::WindowImageList>(win32::Scale(16, dpi_));
    for (HtmlSlot& h : html_) h.binding->label().SetImages(WindowImages(), static_cast<int>(dpi_));
    if (grid_) grid_->SetImages({WindowImages(), &win32::SystemSmallImageList});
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
    // The pages' and features' own messages first.
    LRESULT result = 0;
    host_.RelayToHint(msg, wp, lp);
    if (host_.OnAccessibilityMessage(msg, wp, lp, result)) return result;  // screen readers, test tools
    if ((tour_ && OnTourMessage(msg, wp)) || OnTrayMessage(msg, wp, lp, result) || OnLifecycleMessage(msg, wp, lp, result) || OnUpdateMessage(msg) || OnUpdateWizardMessage(msg) ||
        OnHomeMessage(msg, wp, lp, result) || OnOptionsMessage(msg, wp) || OnVirusMessage(msg, wp))
        return result;
    switch (msg) {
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
            SaveListSplitterIfMoved();
            Refresh();
            return 0;
        case WM_MOVE: TrackNormalBounds(); break;
        case WM_LBUTTONDBLCLK: host_.OnLButtonDblClk(pt); Refresh(); return 0;
        case WM_CAPTURECHANGED: host_.OnCaptureLost(); return 0;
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
            for (ChildSlot& c : children_)
                if (c.id == id && c.control->OnCommand(code)) return 0;
            break;
        }
        case WM_NOTIFY:
            if (const auto* header = reinterpret_cast<const NMHDR*>(lp)) {
                LRESULT handled = 0;
                for (ChildSlot& c : children_)
                    if (c.control->OnNotify(*header, handled)) return handled;
            }
            break;
        case WM_TIMER:
            if (wp == kProgressTimer) {
                InvalidateDesign(layout_.progress);
                return 0;
            }
            if (timers_ && timers_->OnTimer(wp)) {
                Refresh(false);
                return 0;
            }
            break;
        case WM_BLINKSTEP: return blinker_ ? blinker_->OnStepMessage(wp, lp) : 0;
        case WM_CLOSE: OnClose(); return 0;
        case WM_DESTROY:
            SavePlacementAtEnd();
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
