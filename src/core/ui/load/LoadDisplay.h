#pragma once
// The live load display of the home page: the memory pie or dial gauge, the three memory labels
// and one small round gauge per processor plus one for the whole CPU. Geometry is computed here;
// the Win32 layer only draws the models. UI thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/PerfMonitor.h"
#include "platform/SysMonitor.h"
#include "ui/Controls.h"
#include "ui/Gauge.h"
#include "ui/Geometry.h"
#include "ui/PieChart.h"
#include "ui/modes/Looks.h"

namespace quillon::ui {

inline constexpr const char* kProcessorCounterPath = "\\Processor(*)\\% Processor Time";
inline constexpr const char* kProcessorInfoCounterPath = "\\Processor Information(*)\\% Processor Time";
inline constexpr int kCoreGaugeSize = 90;  // pixels at 96 DPI

// The slices of the memory pie. With automatic optimisation on, the limit splits the pie into
// free / reserve / used (below the limit) or free / overload / limit (at or above it).
std::vector<TPieSlice> MemoryPieSlices(double freePct, double usedPct, bool autoOptimize, double limit,
                                       const TLookState& look);

// The design state of the memory gauge (0..100, sections at 40 / 30..60 / 60, threshold 60).
TGauge MakeMemoryGauge();
// Moves the warning sections to the limit and sets the threshold span to the rounded limit.
void SetGaugeThreshold(TGauge& gauge, double limit);

struct TCoreGaugeLayout {
    std::vector<TGauge> Gauges;  // "coregauge0".. in order, the total ("CPU") last
    TBounds CPUTitle;            // lblCPUTitle after the layout
    TBounds CPUInfo;             // lblCPUInfo after the layout
    TBounds BadGuys;             // pnlBadGuys after the layout
    std::string CPUInfoText;     // "[CPU besitzt %d Kerne]"
};

// Lays out `count` gauges (processors plus the total) in rows under the bevel `bevel`.
// `title` and `info` are the current bounds of the two labels, `badGuys` that of the panel.
TCoreGaugeLayout LayoutCoreGauges(int count, const TBounds& bevel, TBounds title, TBounds info, TBounds badGuys,
                                  const TLookState& look);

class TLoadDisplay {
public:
    // Not owned; may be null until the monitors exist. `look` outlives this object.
    TLoadDisplay(const TLookState& look, char decimalSeparator);

    void SetMonitors(const ISysMonitor* sysMon, IPerfMonitor* perfMon) { sysMon_ = sysMon; perfMon_ = perfMon; }
    // The automatic optimisation state (cbAutoOptimizeRegistered, tbMemoryLimitRegistered).
    std::function<bool()> AutoOptimizeOn;
    std::function<double()> MemoryLimit;

    // ---- the operations of the main window ----
    void ShowMemoryStatus();
    // Chooses the counter path, adds it and creates the gauges (once, at start-up).
    void InitCoreCounters();
    void CreateCoreGauges(int count);
    void ShowCoreLoads();
    void SetMemoryGaugeThreshold(double limit) { SetGaugeThreshold(gaugeMemoryStatus, limit); }
    // Recolours the core gauges after a change of look (the total keeps the CPU colours).
    void RecolourCoreGauges();
    // Shows the pie or the gauge by the look.
    void ApplyLookVisibility();

    TGauge* FindCoreGauge(const std::string& name);
    const TGauge* FLastCore() const { return coreGauges.empty() ? nullptr : &coreGauges.back(); }

    // ---- models (pnlQuillon, the home panel) ----
    TPieChart Chart1{"Chart1", {10, 52, 210, 210}};
    TGauge gaugeMemoryStatus = MakeMemoryGauge();
    TLabel lblFree{"lblFree"}, lblUsed{"lblUsed"}, lblisgm{"lblisgm"};
    TLabel lblFreeMemTitle{"lblFreeMemTitle", "Freier Speicher:"};
    TLabel lblUsedMemTitle{"lblUsedMemTitle", "Belegter Speicher:"};
    TLabel lblAllMemTitle{"lblAllMemTitle", "Isgm."};
    TLabel lblCPUTitle{"lblCPUTitle", "Rechenlast"};
    TLabel lblCPUInfo{"lblCPUInfo"};
    TBounds bvlCPUCores{10, 372, 490, 2};
    TBounds lblCPUTitleBounds{10, 352, 80, 20};
    TBounds lblCPUInfoBounds{100, 352, 200, 20};
    TBounds pnlBadGuys{10, 480, 490, 90};
    std::vector<TGauge> coreGauges;
    std::vector<std::string> sl;       // instance names of the processor counter
    std::string counterPath;
    std::int64_t FLastAvailableMemory = 0;  // KiB

private:
    const TLookState& look_;
    char decimal_;
    const ISysMonitor* sysMon_ = nullptr;
    IPerfMonitor* perfMon_ = nullptr;
};

}  // namespace quillon::ui
