#include "win32/engine/NtApi.h"

#include <algorithm>
#include <new>

namespace quillon::win32::nt {

namespace {

template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

Api Load() {
    Api api;
    // ntdll is mapped into every process and never unloaded: no reference to keep.
    const HMODULE ntdllModule = GetModuleHandleW(L"ntdll.dll");
    api.NtQuerySystemInformation = Resolve<Api::QuerySystemInformationFn>(ntdllModule, "NtQuerySystemInformation");
    api.NtQueryInformationProcess = Resolve<Api::QueryInformationProcessFn>(ntdllModule, "NtQueryInformationProcess");
    api.NtQueryInformationThread = Resolve<Api::QueryInformationThreadFn>(ntdllModule, "NtQueryInformationThread");
    api.NtSuspendProcess = Resolve<Api::ProcessFn>(ntdllModule, "NtSuspendProcess");
    api.NtResumeProcess = Resolve<Api::ProcessFn>(ntdllModule, "NtResumeProcess");
    return api;
}

}  // namespace

const Api& ntdll() {
    static const Api api = Load();
    return api;
}

bool QuerySystemInformation(ULONG infoClass, std::vector<std::uint64_t>& buffer, ULONG& used) noexcept {
    used = 0;
    const auto query = ntdll().NtQuerySystemInformation;
    if (!query) return false;
    constexpr std::size_t kMaxBytes = 256u * 1024 * 1024;
    try {
        if (buffer.empty()) buffer.resize(64 * 1024 / sizeof(std::uint64_t));
        // The list can grow between two attempts, so a few retries with headroom.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::size_t bytes = buffer.size() * sizeof(std::uint64_t);
            ULONG needed = 0;
            const NTSTATUS status = query(infoClass, buffer.data(), static_cast<ULONG>(bytes), &needed);
            if (status == kStatusSuccess) {
                used = (needed == 0 || needed > bytes) ? static_cast<ULONG>(bytes) : needed;
                return true;
            }
            if (status != kStatusInfoLengthMismatch && status != kStatusBufferTooSmall &&
                status != kStatusBufferOverflow)
                return false;
            std::size_t next = std::max<std::size_t>(bytes * 2, static_cast<std::size_t>(needed) + needed / 4);
            if (next > kMaxBytes) return false;
            buffer.assign((next + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}

}  // namespace quillon::win32::nt
