#pragma once
// Helpers of the monitor tests: a child process driven through its stdin/stdout, and a message
// pump for the test thread, which plays the UI thread.

#include <windows.h>

#include <functional>
#include <string>

#include "win32/util/UniqueHandle.h"

namespace quillon::test {

// Pumps this thread's messages until `done` holds or `timeoutMs` passed; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
// Pumps messages for `ms` milliseconds.
void PumpFor(DWORD ms);

// Full path of tests/win/helpers/quillon_test_child.exe (beside the test executable).
std::wstring ChildPath();

class ChildProcess {
public:
    // Starts the child with `args` after its path; stdin/stdout are pipes unless `pipes` is false.
    explicit ChildProcess(const std::wstring& args = L"", bool pipes = true);
    ~ChildProcess();  // kills the child if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return static_cast<bool>(process_); }
    DWORD Pid() const { return pid_; }
    HANDLE Handle() const { return process_.get(); }
    const std::wstring& CommandLine() const { return commandLine_; }

    // Sends one command line and waits for its "ok" answer; false on timeout or a dead child.
    bool Send(const std::string& command, DWORD timeoutMs = 10000);
    // Waits for the process to end; true when it has.
    bool WaitExit(DWORD timeoutMs);
    void Kill();

private:
    bool ReadLine(std::string& line, DWORD timeoutMs);

    win32::unique_handle process_;
    win32::unique_handle stdinWrite_;
    win32::unique_handle stdoutRead_;
    std::string pending_;
    std::wstring commandLine_;
    DWORD pid_ = 0;
};

}  // namespace quillon::test
