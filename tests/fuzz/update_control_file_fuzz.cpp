// libFuzzer target: any answer of an update server reads without a crash, and what is accepted
// holds to the rules the download relies on.

#include <cstddef>
#include <cstdint>
#include <string>

#include "update/UpdateControlFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto r = quillon::update::ParseUpdateControlFile(text, "Quillon");
    if (r.Ok) {
        if (!quillon::update::IsAllowedUpdateUrl(r.Info.FileUrl)) __builtin_trap();
        if (r.Info.Sha256.size() != 64) __builtin_trap();
        if (r.Info.Size > quillon::update::kMaxInstallerBytes) __builtin_trap();
        if (r.Info.Components.size() > quillon::update::kMaxUpdateComponents) __builtin_trap();
        for (const auto& c : r.Info.Components)
            if (!quillon::update::IsAllowedUpdateUrl(c.FileUrl) || c.Sha256.size() != 64 ||
                c.Size > quillon::update::kMaxInstallerBytes)
                __builtin_trap();
    }
    // The evaluation of a whole answer never crashes either, for any status.
    (void)quillon::update::EvaluateUpdateAnswer(true, size % 600, text, quillon::update::TVersion{1, 0, 0, 1}, "Quillon");
    return 0;
}
