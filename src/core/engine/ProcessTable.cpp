/*
 * Keeps the process rows in a vector and answers pid lookups through a hash index built on demand.
 * Changes that shift rows or alter a pid mark the index stale, and the next FindProcessIndex
 * rebuilds it. A changed peak likewise marks the order as doubtful until SortByMemBefore checks
 * it.
 */
#include "engine/ProcessTable.h"

#include <algorithm>

namespace quillon {

void TProcessTable::Set(int index, TProcessInfo row) {
    auto& slot = rows_[static_cast<std::size_t>(index)];
    if (slot.PID != row.PID) indexValid_ = false;
    if (slot.i64MemBefore != row.i64MemBefore) ordered_ = false;
    slot = std::move(row);
}

void TProcessTable::Append(TProcessInfo row) {
    const auto pid = row.PID;
    // Only a larger peak than the last row's breaks the order: 500 followed by 500 keeps the flag,
    // 500 followed by 600 clears it.
    if (!rows_.empty() && rows_.back().i64MemBefore < row.i64MemBefore) ordered_ = false;
    rows_.push_back(std::move(row));
    if (indexValid_) index_.emplace(pid, Count() - 1);  // keeps an earlier row with the same pid
}

void TProcessTable::Delete(int index) {
    rows_.erase(rows_.begin() + index);
    indexValid_ = false;
}

void TProcessTable::Clear() {
    rows_.clear();
    index_.clear();
    indexValid_ = true;
    ordered_ = true;
}

void TProcessTable::RemoveUnseen() {
    const auto removed = std::erase_if(rows_, [](const TProcessInfo& r) { return !r.bFoundInCurrentList; });
    if (removed != 0) indexValid_ = false;
}

void TProcessTable::SortByMemBefore() {
    if (ordered_) return;
    ordered_ = true;
    const auto larger = [](const TProcessInfo& a, const TProcessInfo& b) { return a.i64MemBefore > b.i64MemBefore; };
    // Peaks rarely change between refreshes: an ordered table keeps its order and its index.
    if (std::is_sorted(rows_.begin(), rows_.end(), larger)) return;
    std::sort(rows_.begin(), rows_.end(), larger);
    indexValid_ = false;
}

void TProcessTable::RebuildIndex() const {
    index_.clear();
    index_.reserve(rows_.size());
    // emplace leaves a pid already present alone, so with pid 40 in rows 2 and 5 the index answers
    // 2.
    for (int i = 0; i < Count(); ++i) index_.emplace(rows_[static_cast<std::size_t>(i)].PID, i);
    indexValid_ = true;
}

int TProcessTable::FindProcessIndex(std::uint32_t pid) const {
    if (!indexValid_) RebuildIndex();
    const auto it = index_.find(pid);
    return it == index_.end() ? -1 : it->second;
}

}  // namespace quillon
