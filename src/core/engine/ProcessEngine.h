#pragma once
// The process table with its lock, kept current from the process-list monitor's snapshots,
// and the top-consumer texts of the home page and the tray hint. UI thread only.

#include <cstdint>
#include <string>

#include "engine/ProcessTable.h"
#include "engine/TreatmentLists.h"
#include "engine/TryLock.h"
#include "engine/WindowFlags.h"
#include "platform/Locale.h"
#include "platform/ProcessListMonitor.h"
#include "platform/ProcessOps.h"
#include "ui/Controls.h"

namespace quillon {

// Working mode: the position of the track bar tbRookieExpoeriencedExpert.
enum TWorkingMode : int { wmBasis = 0, wmProfi = 1, wmExperte = 2 };

// The models the refresh reads and writes (all owned by the main window).
struct TProcessEngineViews {
    const ui::TTrackBar& tbRookieExpoeriencedExpert;
    const ui::TCheckBox& cbOnlyBoostAndProtect;
    ui::TLabel& lblMostMem;
    ui::TLabel& lblMostCPUNeeded;
    ui::TTrayIcon& TrayIcon1;
};

inline constexpr const char* kMostMemPendingText = "Ermittle höchste Speicher-Belastung...";
inline constexpr const char* kMostCPUPendingText = "Ermittle höchste CPU-Belastung...";

std::string MostMemLabelTemplate();
std::string MostCPULabelTemplate(int workingMode, bool onlyBoostAndProtect);

class TProcessEngine {
public:
    TProcessEngine(TWindowFlags& flags, TTreatmentLists& lists, IProcessOps& ops,
                   const ILocale& locale, TProcessEngineViews views);

    TProcessTable FProcessInfoList;
    TTryLock FProcessCriticalSection;

    // Handler of the process-list monitor's interval event.
    void RefreshProcList(const IProcessListMonitor& monitor);

    int FindProcessIndex(std::uint32_t pid) const { return FProcessInfoList.FindProcessIndex(pid); }
    TPriorityCode GetPriorityCode(ProcessHandle handle) const;
    int WorkingMode() const { return views_.tbRookieExpoeriencedExpert.Position; }

private:
    void UpdateTopTexts(std::int64_t topMemPid, std::int64_t topCpuPid);

    TWindowFlags& flags_;      // not owned
    TTreatmentLists& lists_;   // not owned
    IProcessOps& ops_;         // not owned
    const ILocale& locale_;    // not owned
    TProcessEngineViews views_;
};

}  // namespace quillon
