// libFuzzer target: any journal file reads without a crash, and what it keeps is written back
// and read again as the same records.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/RestoreJournal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto records = quillon::DecodeJournal(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto again = quillon::DecodeJournal(quillon::EncodeJournal(records));
    if (again.size() != records.size()) __builtin_trap();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& a = records[i];
        const auto& b = again[i];
        if (a.pid == 0 || a.creationTime == 0) __builtin_trap();
        if (!(a == b)) __builtin_trap();
    }
    return 0;
}
