#pragma once
// The process-list monitor as the engine sees it.

#include <cstdint>
#include <functional>

#include "platform/ProcessRecord.h"

namespace quillon {

class IProcessListMonitor {
public:
    virtual ~IProcessListMonitor() = default;

    // The snapshot does not change while the interval handler runs (the monitor thread waits).
    virtual int RecordCount() const = 0;
    // Copies record `index`; an empty record for an index out of range.
    virtual void GetRecord(int index, TProcessRecord& record) const = 0;
    // Copies the record of process `pid`, or an empty record.
    virtual void GetRecordByPID(std::uint32_t pid, TProcessRecord& record) const = 0;
};

}  // namespace quillon
