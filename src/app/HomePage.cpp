// The home page: the left panel with the load display (memory pie or gauge, memory rows,
// processor gauges), the working-mode slider, the optimise tile with its result ticker and the
// top consumers; the home card with the search box, the process grid, the info panel and the
// status bar; the three load monitors that drive them.
#include "MainWindow.h"

#include <windowsx.h>

#include <cmath>

#include "HostCommon.h"
#include "ui/HtmlText.h"
#include "ui/ticker/TickerResult.h"
#include "win32/ui/Dpi.h"
#include "win32/ui/RepaintRegion.h"
#include "win32/ui/Widgets.h"
#include "win32/util/WinString.h"

namespace quillon::app {

namespace {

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

}  // namespace

void MainWindow::BuildHomePanel() {
    using namespace win32;
    auto L = [this](ui::TBounds ui::TMainLayout::*member) { return [this, member] { return layout_.*member; }; };
    const ui::TLookState& look = form_->look;
    host_.Make<FillWidget>(L(&ui::TMainLayout::pnlQuillon), {}, Fixed(kPanelColor));
    host_.Make<PieWidget>([this] { return form_->load.Chart1.Bounds; }, {}, form_->load.Chart1, [this] { form_->Chart1Click(); });
    host_.Make<GaugeWidget>([this] { return form_->load.gaugeMemoryStatus.Bounds; }, {},
                            [this] { return &form_->load.gaugeMemoryStatus; }, LocaleDecimal(),
                            [this] { form_->gaugeMemoryStatusClick(); }, kPanelColor);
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
                                LocaleDecimal(), std::function<void()>{}, kPanelColor);
    }
    auto topConsumerInk = [&look] { return look.TopConsumerText; };
    BindActionLinks(AddHtml(fm_->lblMostMem, L(&ui::TMainLayout::lblMostMem), {}, 9, false, topConsumerInk, kPanelColor),
                    ui::TLinkSender::MostMem);
    BindActionLinks(
        AddHtml(fm_->lblMostCPUNeeded, L(&ui::TMainLayout::lblMostCPUNeeded), {}, 9, false, topConsumerInk, kPanelColor),
        ui::TLinkSender::MostCPU);
}

void MainWindow::BuildHomeCard() {
    using namespace win32;
    auto L = [this](ui::TBounds ui::TMainLayout::*member) { return [this, member] { return layout_.*member; }; };
    auto cards = [this] { return layout_.cardsVisible; };
    auto home = [this] { return OnCard(ui::kCardHome); };
    // search box frame, process grid (a child window), info panel
    host_.Make<FillWidget>(L(&ui::TMainLayout::Shape9), home, Fixed(0xFFFFFF), [] { return std::optional<ui::TColor>(0x87ADD8); });
    host_.Make<SearchIconWidget>([this] { const ui::TBounds s = layout_.Shape9; return ui::TBounds{s.Left + 6, s.Top, 22, s.Height}; },
                                 home, Fixed(0x638EBF));
    BindActionLinks(AddHtml(form_->hlblProtectAndIgnore, L(&ui::TMainLayout::hlblProtectAndIgnore), home, 10, false,
                            Fixed(kInk), 0xFFFFFF, true),
                    ui::TLinkSender::InfoPanel);
    // status bar: "Info:" and the selected path
    host_.Make<FillWidget>(L(&ui::TMainLayout::StatusBar), cards, Fixed(0xEAF1FA), [] { return std::optional<ui::TColor>(kFrameColor); });
    host_.Make<TextWidget>([this] { const ui::TBounds s = layout_.StatusBar; return ui::TBounds{s.Left + 8, s.Top, 180, s.Height}; },
                           cards, [this] { return HTMLToPlainText(fm_->procGrid.StatusBar.Panels[0]); }, FontSpec{12, true}, Fixed(kInk),
                           DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    auto& path = host_.Make<TextWidget>([this] { const ui::TBounds s = layout_.StatusBar; return ui::TBounds{s.Left + 190, s.Top, std::max(0, s.Width - 198 - (updateCheck_->pnlInfoVisible ? 330 : 0)), s.Height}; },
                           cards, [this] { return fm_->procGrid.StatusBar.Panels[1]; }, FontSpec{12}, Fixed(0x404040),
                           DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_NOPREFIX);
    path.onDoubleClick = [this] { fm_->procGrid.StatusBarPanelDblClick(1); };
}

void MainWindow::CreateSearchBox() {
    ui::TSearchEdit& search = fm_->procGrid.edtSearch;
    search_ = std::make_unique<win32::EditBinding>(hwnd_, kIdSearch, search.Text, win32::ToWide(search.TextHint), [this] {
        fm_->procGrid.edtSearchChange();
        const ui::TColor c = fm_->procGrid.edtSearch.FontColor;
        search_->textColor = win32::ToColorRef(c);
        InvalidateRect(search_->hwnd(), nullptr, FALSE);
        OnGridEvent();
    });
    // Made when the cards first show: the finder may have set the text and its colour before.
    const ui::TColor c = search.FontColor;
    search_->textColor = win32::ToColorRef(c);
    AddChild(kIdSearch, *search_, [this] { search_->Place(layout_.edtSearch, dpi_, OnCard(ui::kCardHome)); });
}

void MainWindow::CreateProcessGrid() {
    grid_ = std::make_unique<win32::ProcessGridWindow>(fm_->procGrid);
    if (!grid_->Create(hwnd_, kIdGrid, {WindowImages(), &win32::SystemSmallImageList}, dpi_)) {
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

void MainWindow::PlaceProcessGrid() {
    if (grid_) grid_->Place(layout_.gridProcesses, dpi_, OnCard(ui::kCardHome) && layout_.gridProcesses.Width > 0);
}

bool MainWindow::OnHomeMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_MOUSEWHEEL:
            // The wheel goes to the focus window: over the process grid it scrolls the grid.
            if (grid_ && IsWindowVisible(grid_->hwnd())) {
                RECT r{};
                GetWindowRect(grid_->hwnd(), &r);
                const POINT screen{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                if (PtInRect(&r, screen)) {
                    result = SendMessageW(grid_->hwnd(), msg, wp, lp);
                    return true;
                }
            }
            return false;
        case WM_CTLCOLOREDIT:
            if (search_ && reinterpret_cast<HWND>(lp) == search_->hwnd()) {
                // Green or red text on white; in high contrast the system's colours, as the
                // drawn controls around it.
                const COLORREF c = search_->textColor;
                const auto brush = searchColors_.Answer(reinterpret_cast<HDC>(wp),
                                                        ui::RGBColor(GetRValue(c), GetGValue(c), GetBValue(c)), ui::clWhite,
                                                        host_.highContrast ? host_.highContrast() : std::nullopt);
                result = reinterpret_cast<LRESULT>(brush);
                return true;
            }
            return false;
        default: return false;
    }
}

void MainWindow::CreateTicker() {
    // The ticker's window is made when it first has a result to show, not at every start.
    fm_->OnShowTickerText = [this](const std::string& html) {
        if (!ticker_ && !tickerFailed_) MakeTicker();
        if (ticker_) ticker::ShowTickerResult(ticker_->Model(), html);
    };
}

void MainWindow::MakeTicker() {
    const ui::TBounds b = layout_.amtOptimize;
    const RECT button{win32::Scale(b.Left, dpi_), win32::Scale(b.Top, dpi_), win32::Scale(b.Right(), dpi_),
                      win32::Scale(b.Bottom(), dpi_)};
    ticker_ = win32::CreateResultTicker(hwnd_, button);
    if (!ticker_) {  // no ticker: the result shows in the label and on the button only
        tickerFailed_ = true;
        return;
    }
    ticker_->Model().OnMarqueeDeactivated = [this](bool activated) {
        const ticker::TTickerWindowState state =
            ticker::TickerActivationChanged(activated, fm_->flags.FOptimizationBusy, fm_->amtOptimize.Enabled);
        tickerVisible_ = state.TickerVisible;
        fm_->amtOptimize.Enabled = state.OptimizeEnabled;
        PlaceTicker();
        InvalidateDesign(layout_.amtOptimize);
    };
    PlaceTicker();
}

void MainWindow::PlaceTicker() {
    if (!ticker_) return;
    // Its own strip between the memory rows and the optimise button; every edge is scaled alone,
    // so at no DPI does it reach into its neighbours.
    const ui::TBounds b = layout_.ticker;
    const int left = win32::Scale(b.Left, dpi_), top = win32::Scale(b.Top, dpi_);
    const bool show = tickerVisible_;  // on the home panel, which is always shown
    SetWindowPos(ticker_->hwnd(), HWND_TOP, left, top, win32::Scale(b.Right(), dpi_) - left,
                 win32::Scale(b.Bottom(), dpi_) - top, SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// ---- monitors ----

void MainWindow::CreateMonitors() {
    plm_ = std::make_unique<win32::TProcListMonitor>(2500);
    if (actions_) actions_->monitor = plm_.get();
    plm_->SetOnInterval([this] {
        fm_->RefreshProcList(*plm_);
        Refresh(false);
    });
    // Memory, load and the cores' counters: one thread, one hand-over and one repaint a second.
    sysMon_ = std::make_unique<win32::TSysMonitor>(1000, win32::TSysMonitor::WithProcessorCounters{});
    fm_->SetSysMon(sysMon_.get());
    perfMon_ = sysMon_->ProcessorCounters();
    form_->load.SetMonitors(sysMon_.get(), perfMon_);
    form_->load.InitCoreCounters();
    // One request for the repaint of all three: a machine with many processors changes most of
    // its core gauges every second.
    sysMon_->SetOnInterval([this] {
        // Free memory changes by a few KiB nearly every second; repaint only what shows it.
        ui::TLoadDisplay& d = form_->load;
        win32::RepaintRegion changed;
        const std::vector<ui::TPieSlice> slices = d.Chart1.Slices;
        const double gauge = d.gaugeMemoryStatus.Value;
        const std::string texts = d.lblFree.Text + '|' + d.lblUsed.Text + '|' + d.lblisgm.Text;
        d.ShowMemoryStatus();
        if (MemoryDisplayMoved(slices, d.Chart1.Slices) || std::abs(gauge - d.gaugeMemoryStatus.Value) >= 0.005)
            changed.Add(DesignRect(layout_.memoryDisplay));
        if (texts != d.lblFree.Text + '|' + d.lblUsed.Text + '|' + d.lblisgm.Text)
            changed.Add(DesignRect({layout_.freeRow.Left, layout_.freeRow.Top, layout_.freeRow.Width,
                                    layout_.allRow.Bottom() - layout_.freeRow.Top}));
        std::vector<double> before;
        for (const auto& g : d.coreGauges) before.push_back(g.Value);
        d.ShowCoreLoads();
        for (std::size_t i = 0; i < d.coreGauges.size(); ++i)
            if (d.coreGauges[i].Value != before[i]) changed.Add(DesignRect(d.coreGauges[i].Bounds));
        changed.Invalidate(hwnd_);
    });
}

void MainWindow::ResumeMonitors() {
    for (IIntervalMonitor* m : std::initializer_list<IIntervalMonitor*>{plm_.get(), sysMon_.get()})
        if (m) m->Resume();  // the cores' counters ride on the system monitor's thread
}

void MainWindow::StopMonitors() {
    for (IIntervalMonitor* m : std::initializer_list<IIntervalMonitor*>{plm_.get(), sysMon_.get()})
        if (m) m->RunPendingDeliveries();
    if (fm_) fm_->SetSysMon(nullptr);
    if (actions_) actions_->monitor = nullptr;
    plm_.reset();
    perfMon_ = nullptr;  // goes with the system monitor
    sysMon_.reset();
    if (form_) form_->load.SetMonitors(nullptr, nullptr);
}

}  // namespace quillon::app
