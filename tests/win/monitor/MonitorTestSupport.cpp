/*
 * Gives the monitor tests a message pump and a helper process they can start, command and end. The
 * pump lets events reach the test thread while it waits. A child is started from the test
 * program's own folder, optionally with pipes: commands go to its standard input as lines, and
 * answers come back as lines that are buffered until asked for. Destroying the object ends a child
 * that still runs.
 */
#include "MonitorTestSupport.h"

#include <algorithm>
#include <vector>

namespace quillon::test {

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        MSG msg;
        // Messages are dispatched before the condition is tested, so even a timeout of 0 handles
        // what is already queued.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return done();
        // Sleeps until a message arrives, but at most 50 ms, so that a condition changed without a
        // message is noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50)),
                                  QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

std::wstring ChildPath() {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    // Keeps the folder with its backslash and swaps the file name: C:\t\tests.exe becomes
    // C:\t\quillon_test_child.exe.
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"quillon_test_child.exe";
}

ChildProcess::ChildProcess(const std::wstring& args, bool pipes) {
    commandLine_ = L"\"" + ChildPath() + L"\"" + (args.empty() ? L"" : L" " + args);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    win32::unique_handle childStdin, childStdout;
    if (pipes) {
        SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
        if (!CreatePipe(childStdin.put(), stdinWrite_.put(), &sa, 0) ||
            !CreatePipe(stdoutRead_.put(), childStdout.put(), &sa, 0))
            return;
        // Both pipes were created inheritable. The parent's ends must not be, or the child would
        // hold a write end of its own input and never see it close.
        SetHandleInformation(stdinWrite_.get(), HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(stdoutRead_.get(), HANDLE_FLAG_INHERIT, 0);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = childStdin.get();
        si.hStdOutput = childStdout.get();
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    // CreateProcessW may write into the command line, so it gets a modifiable, terminated copy.
    std::vector<wchar_t> line(commandLine_.begin(), commandLine_.end());
    line.push_back(L'\0');
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, pipes, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        return;
    CloseHandle(pi.hThread);
    process_.reset(pi.hProcess);
    pid_ = pi.dwProcessId;
    if (pipes) {
        std::string ready;
        // Waits up to 10 s for the child's first line as a sign that it runs; the text is
        // discarded.
        ReadLine(ready, 10000);
    }
}

ChildProcess::~ChildProcess() { Kill(); }

void ChildProcess::Kill() {
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 1);
        // TerminateProcess only starts the end, so the wait makes sure the process is normally
        // gone on return.
        WaitForSingleObject(process_.get(), 5000);
    }
}

bool ChildProcess::WaitExit(DWORD timeoutMs) {
    return process_ && WaitForSingleObject(process_.get(), timeoutMs) == WAIT_OBJECT_0;
}

bool ChildProcess::ReadLine(std::string& line, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        const auto nl = pending_.find('\n');
        if (nl != std::string::npos) {
            line = pending_.substr(0, nl);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            pending_.erase(0, nl + 1);
            return true;
        }
        DWORD available = 0;
        // Looking first keeps ReadFile from blocking past the timeout; the call fails once the
        // child has closed its end and the pipe is empty.
        if (!PeekNamedPipe(stdoutRead_.get(), nullptr, 0, nullptr, &available, nullptr)) return false;
        if (available > 0) {
            char buffer[512];
            DWORD read = 0;
            if (!ReadFile(stdoutRead_.get(), buffer, std::min<DWORD>(available, sizeof(buffer)), &read, nullptr))
                return false;
            // A read may bring half a line or several; the rest stays in pending_ for later calls.
            pending_.append(buffer, read);
            continue;
        }
        if (GetTickCount64() >= end) return false;
        Sleep(5);
    }
}

bool ChildProcess::Send(const std::string& command, DWORD timeoutMs) {
    if (!stdinWrite_) return false;
    const std::string text = command + "\n";
    DWORD written = 0;
    if (!WriteFile(stdinWrite_.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return false;
    std::string line;
    // Other lines before the matching answer are skipped and lost. The timeout applies to each
    // line, so the whole call can take longer.
    while (ReadLine(line, timeoutMs))
        if (line == "ok " + command) return true;
    return false;
}

}  // namespace quillon::test
