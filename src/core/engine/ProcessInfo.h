#pragma once
// One row of the process table, and the priority codes shared by the engine and the grid.

#include <cstdint>
#include <string>

#include "platform/ProcessRecord.h"

namespace quillon {

// Priority code: 0 unknown, 1 idle, 2 below normal, 3 normal, 4 above normal, 5 high,
// 6 real time. Codes grow with the priority.
using TPriorityCode = std::uint8_t;
inline constexpr TPriorityCode kPriorityUnknown = 0;
inline constexpr TPriorityCode kPriorityIdle = 1;
inline constexpr TPriorityCode kPriorityBelowNormal = 2;
inline constexpr TPriorityCode kPriorityNormal = 3;
inline constexpr TPriorityCode kPriorityAboveNormal = 4;
inline constexpr TPriorityCode kPriorityHigh = 5;
inline constexpr TPriorityCode kPriorityRealtime = 6;

// Windows priority class -> code (0 for anything else, including 0 = failure).
TPriorityCode PriorityCodeFromClass(std::uint32_t priorityClass);
// Code -> Windows priority class (0 for code 0 or out of range).
std::uint32_t PriorityClassFromCode(TPriorityCode code);

struct TProcessInfo {
    std::uint32_t PID = 0;
    TProcessRecord ProcessRecord;
    std::string processName;                // executable path when the row was created; never changed
    std::uint64_t i64MemCurrent = 0;        // bytes, measured by the last run just before trimming
    std::uint64_t i64MemBefore = 0;         // bytes, peak working set seen by any refresh
    std::uint64_t i64MemAfter = 0;          // bytes, working set seen by the latest refresh
    bool bFoundInCurrentList = false;
    std::string sDescription;               // unused, stays empty
    TPriorityCode byOriginalPriority = 0;
    TPriorityCode byLastPriority = 0;       // unused, stays 0
    TPriorityCode byNewPriority = 0;
    bool bSuperBoost = false;
    bool bBoostAndProtect = false;
    bool bIgnore = false;
    bool bSuppress = false;
    bool bIDidSuspendTheProcess = false;
};

void ClearTreatment(TProcessInfo& row);
bool HasNoTreatment(const TProcessInfo& row);
// The record's Name (else the file name of ImageName), plus " (description)" when there is one.
// Plain text: callers that put it into mark-up escape it.
std::string ProcessDisplayName(const TProcessInfo& row);

}  // namespace quillon
