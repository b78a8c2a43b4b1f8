#include "E2eSupport.h"

namespace quillon::e2e {

std::wstring ExeDir() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    const auto slash = dir.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : dir.substr(0, slash);
}

StartedProcess StartBeside(const std::wstring& exe, const std::wstring& arguments) {
    const std::wstring path = ExeDir() + L"\\" + exe;
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    StartedProcess started;
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, ExeDir().c_str(), &si,
                        &pi))
        return started;
    CloseHandle(pi.hThread);
    started.process.reset(pi.hProcess);
    started.pid = pi.dwProcessId;
    return started;
}

namespace {
struct FindData {
    DWORD pid;
    const wchar_t* caption;
    HWND found;
};

BOOL CALLBACK FindProc(HWND hwnd, LPARAM lp) {
    auto* data = reinterpret_cast<FindData*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != data->pid) return TRUE;
    wchar_t text[256];
    GetWindowTextW(hwnd, text, 256);
    if (wcscmp(text, data->caption) == 0) {
        data->found = hwnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND WaitForWindow(DWORD pid, const wchar_t* caption, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < end) {
        FindData data{pid, caption, nullptr};
        EnumWindows(&FindProc, reinterpret_cast<LPARAM>(&data));
        if (data.found) return data.found;
        Sleep(100);
    }
    return nullptr;
}

}  // namespace quillon::e2e
