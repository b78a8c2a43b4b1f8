/*
 * Turns memory and processor readings into the gauge, pie and label models that the window draws.
 * InitCoreCounters fills sl with the counter's instance names and creates one gauge per name;
 * ShowCoreLoads then reads each instance and finds its gauge by the shared index, so sl and
 * coreGauges have to stay in step. ShowMemoryStatus works independently of these and fills the pie
 * or the dial, whichever is visible. Without the matching monitor, the reading methods return and
 * leave the models as they were.
 */
#include "ui/load/LoadDisplay.h"

#include <algorithm>
#include <cmath>

#include "engine/FormatSize.h"
#include "util/Format.h"

namespace quillon::ui {

std::vector<TPieSlice> MemoryPieSlices(double freePct, double usedPct, bool autoOptimize, double limit,
                                       const TLookState& look) {
    if (!autoOptimize)
        return {{"Frei", freePct, look.FColPieFree}, {"Belegt", usedPct, look.FColPieUsed}};
    // With a limit of 70, 50 used gives 30 free, 20 reserve and 50 used. At 85 used the last
    // return gives 15 free, 15 overload and 70 used. Both sets add up to 100 as long as freePct
    // and usedPct do.
    if (usedPct < limit)
        return {{"Frei", 100.0 - limit, look.FColPieFree},
                {"+Reserve", limit - usedPct, look.FColPieReserve},
                {"Belegt", usedPct, look.FColPieUsed}};
    return {{"Frei", freePct, look.FColPieFree},
            {"Überlast", usedPct - limit, look.FColPieReserve},
            {"Belegt", limit, look.FColPieUsed}};
}

TGauge MakeMemoryGauge() {
    TGauge g;
    g.Name = "gaugeMemoryStatus";
    g.Bounds = {10, 52, 210, 210};
    g.ValueFormat = "000.00";
    g.FontSize = 10;
    g.ArcWidth = 14;
    g.HasSections = true;
    g.Sections = {TGaugeSection{0x80FF80, 0, 40}, TGaugeSection{0xFFFFCA, 30, 60}, TGaugeSection{0xFF0000, 60, 100}};
    g.ThresholdSpan = 60;
    g.Visible = false;
    return g;
}

// Needs the three sections that MakeMemoryGauge creates. The middle one becomes a band of 10 just
// below the limit: for 70 the sections run 0 to 60, 60 to 70 and 70 to 100, the last end staying
// untouched.
void SetGaugeThreshold(TGauge& gauge, double limit) {
    gauge.Sections[2].StartValue = limit;
    gauge.Sections[1].EndValue = limit;
    gauge.Sections[1].StartValue = limit - 10;
    gauge.Sections[0].EndValue = limit - 10;
    gauge.ThresholdSpan = static_cast<int>(std::lround(limit));
}

TCoreGaugeLayout LayoutCoreGauges(int count, const TBounds& bevel, TBounds title, TBounds info, TBounds badGuys,
                                  const TLookState& look) {
    TCoreGaugeLayout out;
    // Moving the labels to the bevel's bottom happens even without gauges.
    title.Top = bevel.Bottom();
    info.Top = title.Top;
    out.CPUInfoText = FormatText("[CPU besitzt %d Kerne]", {static_cast<long long>(count - 1)});
    if (count > 0) {
        // At least one gauge per row, also on a bevel narrower than one gauge.
        const int perRow = std::max(1, std::min(bevel.Width / kCoreGaugeSize, count));
        // The space left in a row is shared by the gaps between the gauges and at both ends, hence
        // perRow + 1. A bevel 490 wide with 9 gauges holds 5 per row, and the remaining 40 pixels
        // over 6 gaps round to 7. The same gap separates the rows.
        const int gap = static_cast<int>(
            std::lround(static_cast<double>(bevel.Width - perRow * kCoreGaugeSize) / (perRow + 1)));
        const int firstTop = title.Bottom() + 10;
        out.Gauges.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            TGauge g;
            g.Name = "coregauge" + std::to_string(i);
            // The last index is the whole CPU, so the caller's list must end with the total.
            const bool total = i == count - 1;
            g.Text = total ? "CPU" : "Kern " + std::to_string(i + 1);
            const int row = i / perRow, col = i % perRow;
            g.Bounds = {bevel.Left + gap + col * (gap + kCoreGaugeSize), firstTop + row * (gap + kCoreGaugeSize),
                        kCoreGaugeSize, kCoreGaugeSize};
            g.FontSize = 6;
            g.ArcWidth = 6;
            g.PenColor = total ? look.FcolGaugeCPUPen : look.FcolGaugePen;
            g.BackColor = total ? look.FcolGaugeCPUBack : look.FcolGaugeBack;
            out.Gauges.push_back(std::move(g));
        }
        title.Left = out.Gauges.front().Bounds.Left;
        info.Left = title.Right() + 10;
        badGuys.Left = bevel.Left;
        badGuys.Width = bevel.Width;
    }
    out.CPUTitle = title;
    out.CPUInfo = info;
    out.BadGuys = badGuys;
    return out;
}

TLoadDisplay::TLoadDisplay(const TLookState& look, char decimalSeparator) : look_(look), decimal_(decimalSeparator) {
    ApplyLookVisibility();
}

// Exactly one of the two memory displays is visible at a time, and ShowMemoryStatus relies on
// these flags to decide which one to fill.
void TLoadDisplay::ApplyLookVisibility() {
    Chart1.Visible = look_.ShowPie;
    gaugeMemoryStatus.Visible = !look_.ShowPie;
}

void TLoadDisplay::ShowMemoryStatus() {
    if (!sysMon_) return;
    const std::uint64_t free = sysMon_->FreePhysMemory();
    const auto freeKiB = static_cast<std::int64_t>(free / 1024);
    if (freeKiB == FLastAvailableMemory) return;  // nothing changed at KiB resolution
    FLastAvailableMemory = freeKiB;
    const std::uint64_t total = sysMon_->TotalPhysMemory();
    if (total == 0) return;  // no sample yet: no percentages to show
    const double freePct = static_cast<double>(free) / static_cast<double>(total) * 100.0;
    const double usedPct = 100.0 - freePct;
    if (gaugeMemoryStatus.Visible) gaugeMemoryStatus.Value = usedPct;
    if (Chart1.Visible) {
        const bool autoOn = AutoOptimizeOn && AutoOptimizeOn();
        // 70 percent applies while no MemoryLimit callback is set.
        const double limit = MemoryLimit ? MemoryLimit() : 70.0;
        Chart1.Slices = MemoryPieSlices(freePct, usedPct, autoOn, limit, look_);
    }
    lblFree.Text = FormatSize(static_cast<std::int64_t>(free), decimal_);
    // The values are unsigned, so a free reading above the total would wrap to a huge number
    // without this check.
    lblUsed.Text = FormatSize(static_cast<std::int64_t>(total >= free ? total - free : 0), decimal_);
    lblisgm.Text = FormatSize(static_cast<std::int64_t>(total), decimal_);
}

void TLoadDisplay::InitCoreCounters() {
    if (!perfMon_) return;
    counterPath = kProcessorCounterPath;
    sl.clear();
    if (!perfMon_->GetCounterInstances(counterPath, sl) || sl.empty()) {
        counterPath = kProcessorInfoCounterPath;
        // Names left by the first attempt must not mix with those of the fallback path. If that
        // yields none either, sl stays empty and the layout creates no gauges.
        sl.clear();
        perfMon_->GetCounterInstances(counterPath, sl);
    }
    perfMon_->AddCounter(counterPath);
    CreateCoreGauges(static_cast<int>(sl.size()));
}

// The bounds fields are both input and result. Repeating the call does not push the labels further
// down, because their Top is taken from the unchanged bevel each time. Replacing coreGauges
// invalidates pointers from FindCoreGauge.
void TLoadDisplay::CreateCoreGauges(int count) {
    TCoreGaugeLayout layout =
        LayoutCoreGauges(count, bvlCPUCores, lblCPUTitleBounds, lblCPUInfoBounds, pnlBadGuys, look_);
    coreGauges = std::move(layout.Gauges);
    lblCPUTitleBounds = layout.CPUTitle;
    lblCPUInfoBounds = layout.CPUInfo;
    pnlBadGuys = layout.BadGuys;
    lblCPUInfo.Text = layout.CPUInfoText;
}

TGauge* TLoadDisplay::FindCoreGauge(const std::string& name) {
    for (TGauge& g : coreGauges)
        if (g.Name == name) return &g;
    return nullptr;
}

void TLoadDisplay::ShowCoreLoads() {
    if (!perfMon_) return;
    for (std::size_t i = 0; i < sl.size(); ++i) {
        TGauge* g = FindCoreGauge(FormatText("coregauge%d", {static_cast<long long>(i)}));
        if (!g) continue;
        std::string path = counterPath;
        // Puts the instance name in place of the asterisk, so "0" turns "\Processor(*)\% Processor
        // Time" into "\Processor(0)\% Processor Time". The search resumes behind the inserted
        // name, so an asterisk inside a name cannot cause an endless loop.
        for (std::size_t pos = path.find('*'); pos != std::string::npos; pos = path.find('*', pos + sl[i].size()))
            path.replace(pos, 1, sl[i]);
        g->Value = static_cast<double>(std::lround(perfMon_->ReadCounter(path)));
    }
}

void TLoadDisplay::RecolourCoreGauges() {
    // Gauges made by calling CreateCoreGauges directly have no instance names, so their own number
    // then decides which one is the total.
    const std::size_t n = sl.empty() ? coreGauges.size() : sl.size();
    for (std::size_t i = 0; i < n; ++i) {
        TGauge* g = FindCoreGauge("coregauge" + std::to_string(i));
        if (!g) continue;
        const bool total = i + 1 == n;
        g->PenColor = total ? look_.FcolGaugeCPUPen : look_.FcolGaugePen;
        g->BackColor = total ? look_.FcolGaugeCPUBack : look_.FcolGaugeBack;
    }
}

}  // namespace quillon::ui
