/*
 * Plain conversions and tests on the process row: Windows priority classes to and from ordered
 * codes, treatment flags cleared or checked, and a readable name put together.
 */
#include "engine/ProcessInfo.h"

#include "platform/ProcessOps.h"
#include "util/Text.h"

namespace quillon {

// The Windows class values do not rise with urgency (below normal is a larger number than high);
// the codes do, so callers can compare them by size.
TPriorityCode PriorityCodeFromClass(std::uint32_t priorityClass) {
    switch (priorityClass) {
        case priority_class::Idle: return kPriorityIdle;
        case priority_class::BelowNormal: return kPriorityBelowNormal;
        case priority_class::Normal: return kPriorityNormal;
        case priority_class::AboveNormal: return kPriorityAboveNormal;
        case priority_class::High: return kPriorityHigh;
        case priority_class::Realtime: return kPriorityRealtime;
        default: return kPriorityUnknown;
    }
}

std::uint32_t PriorityClassFromCode(TPriorityCode code) {
    switch (code) {
        case kPriorityIdle: return priority_class::Idle;
        case kPriorityBelowNormal: return priority_class::BelowNormal;
        case kPriorityNormal: return priority_class::Normal;
        case kPriorityAboveNormal: return priority_class::AboveNormal;
        case kPriorityHigh: return priority_class::High;
        case kPriorityRealtime: return priority_class::Realtime;
        default: return 0;
    }
}

// Drops the suspension mark as well: on a process we hold, that would keep RestorePriorities from
// waking it.
void ClearTreatment(TProcessInfo& row) {
    row.bSuperBoost = false;
    row.bBoostAndProtect = false;
    row.bIgnore = false;
    row.bSuppress = false;
    row.bIDidSuspendTheProcess = false;
}

bool HasNoTreatment(const TProcessInfo& row) {
    return !row.bSuperBoost && !row.bBoostAndProtect && !row.bIgnore && !row.bSuppress;
}

std::string ProcessDisplayName(const TProcessInfo& row) {
    std::string name = row.ProcessRecord.Name;
    if (name.empty()) name = std::string(ExtractFileName(row.ProcessRecord.ImageName));
    // A name "a.exe" with the description "Editor" becomes "a.exe (Editor)"; without a description
    // no brackets are added.
    if (!row.ProcessRecord.VersionInfo.Description.empty())
        name += " (" + row.ProcessRecord.VersionInfo.Description + ")";
    return name;
}

}  // namespace quillon
