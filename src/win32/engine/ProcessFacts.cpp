/*
 * Collects what can be learned about one process from outside it. A handle from
 * OpenProcessWithFallback feeds the path, command line and account queries, and the path from
 * QueryImagePath then feeds the version and icon lookups. Failure shows only as an empty text, a
 * null handle, false or a fallback index, so a caller can run the whole chain on a process it may
 * not open. No state is kept between calls.
 */
#include "win32/engine/ProcessFacts.h"

#include <shellapi.h>

#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/ProcessOps.h"
#include "win32/engine/NtApi.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

HANDLE OpenProcessWithFallback(std::uint32_t pid) noexcept {
    if (pid == 0) return nullptr;  // the idle process cannot be opened
    static constexpr DWORD kMasks[] = {
        access::ProcessAllAccess,
        PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_VM_OPERATION,
        PROCESS_QUERY_INFORMATION,
        PROCESS_QUERY_LIMITED_INFORMATION,
    };
    // The first mask granted wins, so a returned handle may carry only the weakest rights, and
    // later queries on it can still fail.
    for (const DWORD mask : kMasks)
        if (HANDLE h = ::OpenProcess(mask, FALSE, pid)) return h;
    return nullptr;
}

std::wstring QueryImagePath(HANDLE process) {
    if (!process) return {};
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD size = static_cast<DWORD>(path.size());
        // On entry size is the room in characters, on success the length without the terminator,
        // so the resize cuts off the unused zeros.
        if (QueryFullProcessImageNameW(process, 0, path.data(), &size)) {
            path.resize(size);
            return path;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        path.resize(path.size() * 4);  // long paths, up to 32767 characters
    }
    return {};
}

namespace {

std::wstring CommandLineFromSystem(HANDLE process) {
    const auto query = nt::ntdll().NtQueryInformationProcess;
    if (!query) return {};
    // Elements of 64 bits keep the buffer aligned for the UnicodeString header and its pointer.
    std::vector<std::uint64_t> buffer(512);  // 4 KiB, grown once on demand
    for (int attempt = 0; attempt < 2; ++attempt) {
        ULONG needed = 0;
        const ULONG bytes = static_cast<ULONG>(buffer.size() * sizeof(std::uint64_t));
        const nt::NTSTATUS status = query(process, nt::kProcessCommandLineInformation, buffer.data(), bytes, &needed);
        if (status == nt::kStatusSuccess) {
            const auto* text = reinterpret_cast<const nt::UnicodeString*>(buffer.data());
            if (!text->Buffer || text->Length == 0) return {};
            // The text follows the header inside our buffer.
            const auto begin = reinterpret_cast<std::uintptr_t>(text->Buffer);
            const auto first = reinterpret_cast<std::uintptr_t>(buffer.data());
            // Length counts bytes, not characters. The text is copied only if it starts and ends
            // inside the bytes handed to the query; testing begin < first beforehand keeps the
            // unsigned subtraction from wrapping.
            if (begin < first || begin - first + text->Length > bytes) return {};
            return std::wstring(text->Buffer, text->Length / sizeof(wchar_t));
        }
        // A retry makes sense only when the system asks for more than it was given, and at most
        // 128 KiB. The size is rounded up to whole elements: 5001 needed bytes give 626 elements,
        // or 5008 bytes.
        if (status != nt::kStatusInfoLengthMismatch || needed <= bytes || needed > 128 * 1024) return {};
        buffer.resize((needed + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
    }
    return {};
}

#ifdef _WIN64
// Copies one value out of another process's memory; a partial read counts as failure, so a true
// result means the value is complete.
template <typename T>
bool ReadRemote(HANDLE process, std::uintptr_t address, T& value) {
    SIZE_T read = 0;
    return ReadProcessMemory(process, reinterpret_cast<LPCVOID>(address), &value, sizeof(T), &read) &&
           read == sizeof(T);
}

// Follows the pointers by hand: process environment block, parameters block, string header, text.
// The addresses are valid only in the other process, so text.Buffer must go through
// ReadProcessMemory and never be dereferenced here.
std::wstring CommandLineFromParameters(HANDLE process) {
    const auto query = nt::ntdll().NtQueryInformationProcess;
    if (!query) return {};
    nt::ProcessBasicInformation basic{};
    if (query(process, nt::kProcessBasicInformation, &basic, sizeof(basic), nullptr) != nt::kStatusSuccess ||
        !basic.PebBaseAddress)
        return {};
    std::uintptr_t parameters = 0;
    nt::UnicodeString text{};
    if (!ReadRemote(process, reinterpret_cast<std::uintptr_t>(basic.PebBaseAddress) + nt::kPebProcessParametersOffset,
                    parameters) ||
        parameters == 0 || !ReadRemote(process, parameters + nt::kParametersCommandLineOffset, text) ||
        !text.Buffer || text.Length == 0)
        return {};
    std::wstring line(text.Length / sizeof(wchar_t), L'\0');
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, text.Buffer, line.data(), line.size() * sizeof(wchar_t), &read)) return {};
    line.resize(read / sizeof(wchar_t));
    return line;
}
#endif

}  // namespace

std::wstring QueryCommandLine(HANDLE process) {
    if (!process) return {};
    std::wstring line = CommandLineFromSystem(process);
#ifdef _WIN64
    // An empty first result does not tell a failed query from a process without a command line, so
    // both cases try the second way.
    if (line.empty()) line = CommandLineFromParameters(process);
#endif
    return line;
}

// False with hasUser also false means unknown rather than an ordinary user;
// TProcessGatherer::Learn then decides by session instead.
bool IsNtAuthorityAccount(HANDLE process, bool& hasUser) {
    hasUser = false;
    if (!process) return false;
    unique_handle token;
    if (!OpenProcessToken(process, TOKEN_QUERY, token.put())) return false;
    DWORD size = 0;
    // This call is expected to fail: with no buffer it only reports the size needed. A size still
    // 0 means that even this was refused.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0 || size > 64 * 1024) return false;
    // Rounded up to whole 8-byte elements, so 44 bytes take 6. The SID read below points into this
    // buffer, which must therefore outlive its use.
    std::vector<std::uint64_t> buffer((size + 7) / 8);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return false;
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    if (!sid || !IsValidSid(sid)) return false;
    hasUser = true;
    // NT AUTHORITY accounts are S-1-5-X with a single sub-authority: SYSTEM is 18, LOCAL SERVICE
    // 19, NETWORK SERVICE 20. Users (S-1-5-21-...), service SIDs (S-1-5-80-...) and the like
    // have more.
    static const SID_IDENTIFIER_AUTHORITY kNtAuthority = SECURITY_NT_AUTHORITY;
    const SID_IDENTIFIER_AUTHORITY* authority = GetSidIdentifierAuthority(sid);
    // Both conditions matter: the authority alone would also match ordinary users, whose SIDs
    // carry more sub-authorities.
    return authority && std::memcmp(authority, &kNtAuthority, sizeof(kNtAuthority)) == 0 &&
           *GetSidSubAuthorityCount(sid) == 1;
}

VersionTexts ReadVersionTexts(const std::wstring& path) {
    VersionTexts texts;
    if (path.empty()) return texts;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0 || size > 16 * 1024 * 1024) return texts;
    std::vector<std::uint64_t> block((size + 7) / 8);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return texts;

    // The first translation the file lists, then the usual English ones.
    std::vector<std::wstring> tables;
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT bytes = 0;
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &bytes) &&
        translations && bytes >= sizeof(Translation)) {
        wchar_t key[16];
        // Language 0x0409 with code page 0x04b0 gives "040904b0", the form in which string tables
        // are named; eight digits and the terminator fit the key.
        std::swprintf(key, 16, L"%04x%04x", translations[0].language, translations[0].codePage);
        tables.emplace_back(key);
    }
    for (const wchar_t* key : {L"040904b0", L"040904e4", L"04090000"}) tables.emplace_back(key);

    // Searches the tables in order for each name separately, so the description and the product
    // name may come from different tables. The returned pointers lead into block, hence the copy;
    // wcsnlen drops the terminator that length includes.
    const auto value = [&](const wchar_t* name) -> std::wstring {
        for (const auto& table : tables) {
            const std::wstring query = L"\\StringFileInfo\\" + table + L"\\" + name;
            wchar_t* text = nullptr;
            UINT length = 0;  // characters, with the terminator
            if (VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &length) && text &&
                length > 0)
                return std::wstring(text, wcsnlen(text, length));
        }
        return {};
    };
    texts.description = value(L"FileDescription");
    texts.productName = value(L"ProductName");
    return texts;
}

int SystemIconIndex(const std::wstring& path, int fallback) {
    // Index -1 with no output arrays makes the call return the number of icons without extracting
    // one.
    if (path.empty()) return fallback;
    // A file without icon resources gets the shell's generic icon; use svchost.exe's instead.
    if (ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0) == 0) return fallback;
    SHFILEINFOW info{};
    // The image list belongs to the system; it is not freed.
    if (!SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON)) return fallback;
    return info.iIcon;
}

// Returns 0 on failure, not a negative number, so the gatherer's -1 for "not looked up yet" is
// replaced either way and the lookup is not repeated.
int SvchostIconIndex() {
    wchar_t dir[MAX_PATH];
    const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    // A result of MAX_PATH or more is the size required, and dir then holds no usable path.
    if (n == 0 || n >= MAX_PATH) return 0;
    SHFILEINFOW info{};
    const std::wstring path = std::wstring(dir, n) + L"\\svchost.exe";
    if (!SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON)) return 0;
    return info.iIcon;
}

}  // namespace quillon::win32
