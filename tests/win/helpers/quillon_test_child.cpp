// A child process for the Windows tests: it burns CPU, sleeps, allocates memory and exits on
// request, so that tests can watch a real process change.
//
// Command line (all optional, any order):
//   --busy              start with one thread spinning
//   --alloc N           allocate and touch N MiB at start
//   --exit-after MS     exit with code 0 after MS milliseconds
//   --exit-event NAME   exit with code 0 when the named event is signalled
//   --no-stdin          do not read commands from stdin (and do not exit at its end)
//   anything else       ignored (tests use it as a marker in the command line)
// Commands on stdin, one per line; each is answered with "ok <command>" on stdout:
//   busy | idle | alloc N | free | ping | exit [CODE]
// The end of stdin ends the process (so a dying test leaves no child behind).
// At start the child writes "ready".

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::atomic<bool> gBusy{false};
std::atomic<bool> gQuit{false};
std::vector<void*> gBlocks;

DWORD WINAPI BusyLoop(void*) {
    volatile unsigned long long counter = 0;
    while (!gQuit.load()) {
        if (gBusy.load())
            for (int i = 0; i < 100000; ++i) counter = counter + 1;
        else
            Sleep(5);
    }
    return 0;
}

void Allocate(unsigned long mib) {
    const SIZE_T bytes = static_cast<SIZE_T>(mib) * 1024 * 1024;
    auto* block = static_cast<unsigned char*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!block) return;
    for (SIZE_T i = 0; i < bytes; i += 4096) block[i] = 1;  // touch every page: it joins the working set
    gBlocks.push_back(block);
}

void FreeAll() {
    for (void* b : gBlocks) VirtualFree(b, 0, MEM_RELEASE);
    gBlocks.clear();
}

void Answer(const std::string& line) {
    std::printf("ok %s\n", line.c_str());
    std::fflush(stdout);
}

DWORD WINAPI ReadCommands(void*) {
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), stdin)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line == "busy") {
            gBusy = true;
        } else if (line == "idle") {
            gBusy = false;
        } else if (line.rfind("alloc ", 0) == 0) {
            Allocate(std::strtoul(line.c_str() + 6, nullptr, 10));
        } else if (line == "free") {
            FreeAll();
        } else if (line.rfind("exit", 0) == 0) {
            Answer(line);
            ExitProcess(line.size() > 5 ? std::strtoul(line.c_str() + 5, nullptr, 10) : 0);
        }
        Answer(line);
    }
    ExitProcess(0);  // stdin closed: the test has gone
}

}  // namespace

int main(int argc, char** argv) {
    DWORD exitAfter = INFINITE;
    HANDLE exitEvent = nullptr;
    bool readStdin = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--busy") {
            gBusy = true;
        } else if (a == "--alloc" && i + 1 < argc) {
            Allocate(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--exit-after" && i + 1 < argc) {
            exitAfter = std::strtoul(argv[++i], nullptr, 10);
        } else if (a == "--exit-event" && i + 1 < argc) {
            exitEvent = CreateEventA(nullptr, TRUE, FALSE, argv[++i]);
        } else if (a == "--no-stdin") {
            readStdin = false;
        }
    }
    CloseHandle(CreateThread(nullptr, 0, BusyLoop, nullptr, 0, nullptr));
    std::printf("ready\n");
    std::fflush(stdout);
    if (readStdin) CloseHandle(CreateThread(nullptr, 0, ReadCommands, nullptr, 0, nullptr));
    if (exitEvent)
        WaitForSingleObject(exitEvent, exitAfter);
    else
        Sleep(exitAfter);
    gQuit = true;
    ExitProcess(0);
}
