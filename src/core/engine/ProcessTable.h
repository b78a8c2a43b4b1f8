#pragma once
// FProcessInfoList: the ordered rows of the process table, with a process-id index so that
// FindProcessIndex stays cheap for thousands of processes. UI thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/ProcessInfo.h"

namespace quillon {

class TProcessTable {
public:
    int Count() const { return static_cast<int>(rows_.size()); }
    const TProcessInfo& operator[](int index) const { return rows_[static_cast<std::size_t>(index)]; }
    // Rows are values: copy one out, change the copy, write it back at the same index.
    TProcessInfo Get(int index) const { return rows_[static_cast<std::size_t>(index)]; }
    void Set(int index, TProcessInfo row);
    // Direct access for the refresh, which updates rows in place; the PID must not change, and a
    // caller that changes i64MemBefore calls OrderChanged().
    TProcessInfo& Mutable(int index) { return rows_[static_cast<std::size_t>(index)]; }
    void OrderChanged() { ordered_ = false; }

    void Append(TProcessInfo row);
    void Delete(int index);
    void Clear();
    // Deletes every row whose bFoundInCurrentList is false.
    void RemoveUnseen();
    // By i64MemBefore, largest first. Costs nothing when no row was added or changed its peak
    // since the last sort (deleting rows keeps the order).
    void SortByMemBefore();

    // Index of the first row whose PID equals `pid`, or -1.
    int FindProcessIndex(std::uint32_t pid) const;

    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

private:
    void RebuildIndex() const;

    std::vector<TProcessInfo> rows_;
    mutable std::unordered_map<std::uint32_t, int> index_;  // pid -> first row index
    mutable bool indexValid_ = true;
    bool ordered_ = true;  // false: rows may be out of order
};

}  // namespace quillon
