#pragma once
// The process table with its lock, kept current from the process-list monitor's snapshots,
// and the top-consumer texts of the home page and the tray hint. UI thread only.

#include <cstdint>
#include <string>
#include <unordered_map>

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
    // The current priority of a listed process: from the list when it tells, else asked.
    TPriorityCode CurrentPriorityCode(const TProcessRecord& record) const;
    int WorkingMode() const { return views_.tbRookieExpoeriencedExpert.Position; }

private:
    // What cannot change for one process as long as its path stays: the lower-cased path, the
    // always-skip decision and the list membership (until a list changes). Keyed by process id;
    // an id that names another path now is learnt anew.
    struct PathFacts {
        bool known = false;
        std::uint64_t seenIn = 0;  // the refresh that saw the process last
        bool alwaysSkip = false;
        bool ignore = false, boost = false, super = false, suppress = false;
        std::uint64_t listsGeneration = 0;
        int row = -1;  // where the process's row was last; checked before use (rows move)
        std::string imageName;
        std::string lowerName;
    };

    void UpdateTopTexts(std::int64_t topMemPid, std::int64_t topCpuPid);

    TWindowFlags& flags_;      // not owned
    TTreatmentLists& lists_;   // not owned
    IProcessOps& ops_;         // not owned
    const ILocale& locale_;    // not owned
    TProcessEngineViews views_;
    std::unordered_map<std::uint32_t, PathFacts> pathFacts_;
    std::uint64_t refreshNo_ = 0;
};

}  // namespace quillon
