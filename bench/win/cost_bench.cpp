// What Quillon.exe itself costs a user, measured on the real program next to a reference (a
// plain message-loop window, trivial_window.exe) in the same run. Prints medians:
//   start-up      time from CreateProcess to the shown main window, against the reference;
//   idle CPU      share of one core of the whole process, window expanded with the grid, then
//                 with CHILDREN extra idle processes running; beside them snapshot_ref.exe shows
//                 what asking the system for the process snapshot (and for everything Quillon
//                 shows) costs alone;
//   memory        committed private bytes after SETTLE seconds, then after OPTIMISE
//                 optimisation runs (the "Jetzt optimieren" tile) with SPAWN process starts and
//                 exits beside them: the growth (also every REPORT runs on the way).
// Usage: cost_bench.exe [--runs N] [--window-seconds S] [--windows N] [--children N]
//                       [--settle-seconds S] [--optimise N] [--spawn N] [--report-every REPORT]
//                       [--only startup|idle|memory]
// A timed harness, not a test: it prints figures and exits 0 (1 when the program cannot start).
//
// Under Wine the system's figures of another process are incomplete (no private bytes, coarse
// times), so CPU time and memory are read where Wine keeps them, in the Linux process of each
// program (Z:\proc\PID: schedstat of every thread in nanoseconds; smaps_rollup). "Private" is
// what Windows counts as committed private bytes: anonymous memory, in RAM or swapped out
// (Anonymous + Swap there). Pages of the mapped exe and DLL files are not in it: Linux counts
// them as private (Private_Clean) only while no other process maps the same page, so they swung
// by megabytes with each short-lived child that happened to run at the moment of reading.
// Committed pages never touched get no page on Linux and are not counted.

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "../../tests/e2e/E2eSupport.h"
#include "../../tests/e2e/Screenshot.h"
#include "win32/util/WinString.h"

using namespace quillon;
using namespace quillon::e2e;

namespace {

struct Options {
    int runs = 7;
    int windowSeconds = 10;
    int windows = 5;
    int children = 300;
    int settleSeconds = 300;
    int optimise = 1000;
    int spawn = 10000;
    int reportEvery = 100;
    std::string only;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Seconds() {
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// The shown top-level window of `pid` with `caption`, polled every 2 ms.
HWND WaitShown(DWORD pid, const wchar_t* caption, double timeoutSeconds) {
    const double end = Seconds() + timeoutSeconds;
    while (Seconds() < end) {
        for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, caption); w; w = FindWindowExW(nullptr, w, nullptr, caption)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == pid && IsWindowVisible(w)) return w;
        }
        Sleep(2);
    }
    return nullptr;
}

bool CloseAndWait(StartedProcess& p, HWND window) {
    if (!p.process) return false;
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(p.process.get(), 20000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(p.process.get(), 1);
    p.process.reset();
    return ended;
}

std::string ReadLinuxFile(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(f);
    return text;
}

// The Linux process that runs `name` from this bench's folder (the newest when there are
// several), 0 when none. Wine shows the program's Windows path as the process's command line;
// the folder keeps a second Quillon on the machine (another prefix, another build) out.
long LinuxPid(const std::string& name) {
    const std::string exe = win32::ToUtf8(ExeDir()) + "\\" + name;
    long best = 0;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW(L"Z:\\proc\\*", &fd);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        const long pid = std::wcstol(fd.cFileName, nullptr, 10);
        if (pid <= 0) continue;
        std::string cmd = ReadLinuxFile(L"Z:\\proc\\" + std::to_wstring(pid) + L"\\cmdline");
        for (char& c : cmd)
            if (c == 0) c = ' ';
        if (cmd.find(exe) != std::string::npos && cmd.find("cost_bench") == std::string::npos && pid > best) best = pid;
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    return best;
}

// CPU time of all threads of a Linux process, in nanoseconds.
std::uint64_t CpuNanoseconds(long pid) {
    std::uint64_t sum = 0;
    const std::wstring dir = L"Z:\\proc\\" + std::to_wstring(pid) + L"\\task\\";
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((dir + L"*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        if (fd.cFileName[0] == L'.') continue;
        sum += std::strtoull(ReadLinuxFile(dir + fd.cFileName + L"\\schedstat").c_str(), nullptr, 10);
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    return sum;
}

// A line "Name:   N kB" of smaps_rollup, in MiB.
double RollupMiB(long pid, const char* name) {
    const std::string text = ReadLinuxFile(L"Z:\\proc\\" + std::to_wstring(pid) + L"\\smaps_rollup");
    const std::size_t at = text.find(std::string("\n") + name + ":");
    if (at == std::string::npos) return 0;
    return std::strtod(text.c_str() + at + std::strlen(name) + 2, nullptr) / 1024.0;
}

double PrivateMiB(long pid) { return RollupMiB(pid, "Anonymous") + RollupMiB(pid, "Swap"); }

// CPU share of one core of each process over `windows` windows of `seconds`: the medians.
std::vector<double> IdleShares(const std::vector<long>& processes, int windows, int seconds) {
    std::vector<std::vector<double>> shares(processes.size());
    for (int w = 0; w < windows; ++w) {
        std::vector<std::uint64_t> before;
        for (long p : processes) before.push_back(CpuNanoseconds(p));
        const double t0 = Seconds();
        Sleep(static_cast<DWORD>(seconds) * 1000);
        const double wall = Seconds() - t0;
        for (std::size_t i = 0; i < processes.size(); ++i)
            shares[i].push_back(static_cast<double>(CpuNanoseconds(processes[i]) - before[i]) / 1e9 / wall * 100.0);
    }
    std::vector<double> medians;
    for (auto& s : shares) medians.push_back(Median(s));
    return medians;
}


// Starts Quillon once and leaves it collapsed or expanded: the next start opens that way.
bool LeaveQuillon(bool expanded) {
    RunningQuillon q;
    if (!q.window) return false;
    if (q.Layout().cardsVisible != expanded) {
        q.Click(q.Layout().btnExpandCollaps);
        if (!WaitFor([&] { return q.Layout().cardsVisible == expanded; }, 10000)) return false;
    }
    Sleep(1500);
    return q.Close();
}

void StartUpRuns(const Options& o, const char* what) {
    std::vector<double> trivial, quillon;
    for (int r = 0; r < o.runs; ++r) {
        {
            const double t0 = Seconds();
            StartedProcess p = StartBeside(L"trivial_window.exe");
            HWND w = WaitShown(p.pid, L"Trivial Window", 30);
            if (w) trivial.push_back((Seconds() - t0) * 1000);
            CloseAndWait(p, w);
        }
        {
            const double t0 = Seconds();
            StartedProcess p = StartBeside(L"Quillon.exe");
            HWND w = WaitShown(p.pid, L"Velmora Quillon Pro", 60);
            if (w) quillon.push_back((Seconds() - t0) * 1000);
            Sleep(1500);  // let it finish its start before closing
            CloseAndWait(p, w);
        }
    }
    const double t = Median(trivial), q = Median(quillon);
    std::printf("start-up to the shown window, %s (median of %d): reference %.0f ms, Quillon %.0f ms, ratio %.2f\n",
                what, static_cast<int>(quillon.size()), t, q, t > 0 ? q / t : 0);
}

// A new user's start opens the window collapsed; one left expanded opens expanded, with the
// grid and the home page's fields.
void StartUp(const Options& o) {
    if (!LeaveQuillon(false)) std::printf("note: could not leave Quillon collapsed\n");
    StartUpRuns(o, "collapsed");
    if (!LeaveQuillon(true)) std::printf("note: could not leave Quillon expanded\n");
    StartUpRuns(o, "expanded");
    LeaveQuillon(false);
}

// A program beside this one, its output thrown away.
StartedProcess StartQuiet(const std::wstring& exe, const std::wstring& arguments) {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
    const std::wstring path = ExeDir() + L"\\" + exe;
    std::wstring commandLine = L"\"" + path + L"\" " + arguments;
    STARTUPINFOW si{sizeof(si)};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = nul;
    PROCESS_INFORMATION pi{};
    StartedProcess started;
    if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, ExeDir().c_str(), &si, &pi)) {
        CloseHandle(pi.hThread);
        started.process.reset(pi.hProcess);
        started.pid = pi.dwProcessId;
    }
    CloseHandle(nul);
    return started;
}

// Idle children: quillon_test_child.exe without stdin, ended through one named event.
struct Children {
    HANDLE end = CreateEventW(nullptr, TRUE, FALSE, L"QuillonCostBenchEnd");
    std::vector<StartedProcess> list;
    explicit Children(int n) {
        for (int i = 0; i < n; ++i) {
            StartedProcess p = StartQuiet(L"quillon_test_child.exe", L"--no-stdin --exit-event QuillonCostBenchEnd");
            if (p.process) list.push_back(std::move(p));
        }
    }
    ~Children() {
        SetEvent(end);
        for (auto& p : list) WaitForSingleObject(p.process.get(), 10000);
        CloseHandle(end);
    }
};

void Idle(const Options& o, RunningQuillon& q) {
    StartedProcess ref = StartBeside(L"trivial_window.exe");
    HWND refWindow = WaitShown(ref.pid, L"Trivial Window", 30);
    // What asking the system costs by itself here: the process snapshot alone, and everything
    // Quillon asks (snapshot, suspend counts, memory and processor load).
    HANDLE snapshotEnd = CreateEventW(nullptr, TRUE, FALSE, L"QuillonCostBenchSnapshotEnd");
    StartedProcess snap = StartQuiet(L"snapshot_ref.exe", L"--exit-event QuillonCostBenchSnapshotEnd");
    Sleep(1000);
    const long snapPid = LinuxPid("snapshot_ref.exe");
    StartedProcess probe = StartQuiet(L"snapshot_ref.exe", L"--all --exit-event QuillonCostBenchSnapshotEnd");
    Sleep(1000);
    const long probePid = LinuxPid("snapshot_ref.exe");
    if (!ShowProcessGrid(q, 20000)) std::printf("note: the grid did not show its rows\n");
    Sleep(10000);
    const long quillonPid = LinuxPid("Quillon.exe"), refPid = LinuxPid("trivial_window.exe");
    if (!quillonPid || !refPid || !snapPid || probePid == snapPid)
        std::printf("note: Linux process not found (Quillon %ld, reference %ld, snapshot %ld/%ld)\n", quillonPid, refPid,
                    snapPid, probePid);
    const auto print = [&](const char* what, const std::vector<double>& s) {
        std::printf("idle CPU, %s (median of %d x %d s): reference %.3f %%, Quillon %.3f %% of one core\n"
                    "    asking the system alone: process snapshot every 2.5 s %.3f %%; with suspend counts, memory and "
                    "processor load %.3f %%\n",
                    what, o.windows, o.windowSeconds, s[1], s[0], s[2], s[3]);
    };
    // The mouse rests on the window: where Wine checks every few hundred milliseconds whether it
    // has left a window that asked to hear of it (the grid asks while the mouse is on it, to hold
    // the table still under it), Windows tells that without asking. Measured at three places.
    const auto restMouseOn = [&](const ui::TBounds* b) {
        POINT pt{0, 0};  // the desktop, outside the window (which stays the active one)
        if (b) {
            pt = POINT{q.S(b->Left + b->Width / 2), q.S(b->Top + b->Height / 2)};
            ClientToScreen(q.window, &pt);
        }
        SetCursorPos(pt.x, pt.y);
        if (HWND under = WindowFromPoint(pt); b && under) {
            ScreenToClient(under, &pt);
            PostMessageW(under, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        }
        Sleep(3000);
    };
    const ui::TMainLayout layout = q.Layout();
    restMouseOn(&layout.gridProcesses);
    print("expanded with the grid, mouse resting on the grid",
          IdleShares({quillonPid, refPid, snapPid, probePid}, o.windows, o.windowSeconds));
    restMouseOn(&layout.freeRow);
    print("expanded with the grid, mouse resting on the panel beside the controls",
          IdleShares({quillonPid, refPid, snapPid, probePid}, o.windows, o.windowSeconds));
    restMouseOn(nullptr);
    print("expanded with the grid, mouse elsewhere",
          IdleShares({quillonPid, refPid, snapPid, probePid}, o.windows, o.windowSeconds));
    {
        // Wine's share of the first figure: the reference once more, shown on top under the
        // resting mouse and asking to hear when it leaves, beside the plain reference.
        SetCursorPos(300, 250);
        StartedProcess tracked = StartBeside(L"trivial_window.exe", L"--track-leave");
        HWND trackedWindow = WaitShown(tracked.pid, L"Trivial Window", 30);
        Sleep(3000);
        const long trackedPid = LinuxPid("trivial_window.exe");
        if (!trackedWindow || trackedPid == refPid) std::printf("note: the tracking reference did not start\n");
        const std::vector<double> s = IdleShares({trackedPid, refPid}, o.windows, o.windowSeconds);
        std::printf("reference under the resting mouse, asking to hear when it leaves (median of %d x %d s): %.3f %%; "
                    "without: %.3f %% of one core\n",
                    o.windows, o.windowSeconds, s[0], s[1]);
        CloseAndWait(tracked, trackedWindow);
        SetCursorPos(0, 0);
    }
    if (o.children > 0) {
        Children kids(o.children);
        std::printf("started %d idle processes\n", static_cast<int>(kids.list.size()));
        Sleep(15000);
        const auto s = IdleShares({quillonPid, refPid, snapPid, probePid}, o.windows, o.windowSeconds);
        if (WaitForSingleObject(q.app.process.get(), 0) == WAIT_OBJECT_0) std::printf("Quillon ended during the measurement\n");
        print(("with " + std::to_string(kids.list.size()) + " extra processes").c_str(), s);
    }
    SetEvent(snapshotEnd);
    for (StartedProcess* p : {&snap, &probe})
        if (p->process) WaitForSingleObject(p->process.get(), 10000);
    CloseHandle(snapshotEnd);
    CloseAndWait(ref, refWindow);
}

// One optimisation run through the tile: it greys while the run is busy and is white again after.
bool OptimiseOnce(const RunningQuillon& q) {
    const ui::TBounds tile = q.Layout().amtOptimize;
    const RECT spot{q.S(tile.Left + 4), q.S(tile.Top + 4), q.S(tile.Left + 10), q.S(tile.Top + 8)};
    auto enabled = [&] { return (AverageColor(q.window, spot) & 0xFF) == 0xFF; };
    if (!WaitFor(enabled, 60000)) return false;
    q.Click(tile);
    PostMessageW(q.window, WM_MOUSEMOVE, 0, MAKELPARAM(q.S(20), q.S(300)));
    WaitFor([&] { return !enabled(); }, 3000);
    return WaitFor(enabled, 60000);
}

// Short-lived processes started `count` at a time; the next batch starts when this one has ended.
struct Spawner {
    std::vector<StartedProcess> batch;
    int started = 0;
    void Start(int count) {
        for (int i = 0; i < count; ++i) {
            StartedProcess p = StartQuiet(L"quillon_test_child.exe", L"--no-stdin --exit-after 0");
            if (p.process) {
                ++started;
                batch.push_back(std::move(p));
            }
        }
    }
    void Wait() {
        for (auto& b : batch) WaitForSingleObject(b.process.get(), 10000);
        batch.clear();
    }
};

void Memory(const Options& o, RunningQuillon& q) {
    StartedProcess ref = StartBeside(L"trivial_window.exe");
    HWND refWindow = WaitShown(ref.pid, L"Trivial Window", 30);
    const long quillonPid = LinuxPid("Quillon.exe"), refPid = LinuxPid("trivial_window.exe");
    Sleep(static_cast<DWORD>(o.settleSeconds) * 1000);
    const double settled = PrivateMiB(quillonPid);
    std::printf("private memory after %d s: reference %.1f MiB, Quillon %.1f MiB (resident %.1f MiB, reference %.1f MiB)\n",
                o.settleSeconds, PrivateMiB(refPid), settled, RollupMiB(quillonPid, "Rss"), RollupMiB(refPid, "Rss"));
    std::fflush(stdout);
    // Process starts and exits run beside the optimisation runs (an even share per run), the
    // rest after them; the figure is printed every `reportEvery` runs.
    int runs = 0;
    Spawner spawner;
    const double t0 = Seconds();
    const int perRun = o.optimise > 0 ? o.spawn / o.optimise : 0;
    for (int i = 0; i < o.optimise; ++i) {
        spawner.Start(perRun);
        runs += OptimiseOnce(q) ? 1 : 0;
        spawner.Wait();
        if ((i + 1) % o.reportEvery == 0 && i + 1 < o.optimise) {
            std::printf("  after %d optimisation runs and %d process starts (%.0f s): private memory %.1f MiB, growth %+.1f MiB\n",
                        i + 1, spawner.started, Seconds() - t0, PrivateMiB(quillonPid), PrivateMiB(quillonPid) - settled);
            std::fflush(stdout);
        }
    }
    while (spawner.started < o.spawn) {
        spawner.Start(std::min(8, o.spawn - spawner.started));
        spawner.Wait();
    }
    std::printf("%d of %d optimisation runs finished and %d process starts and exits in %.0f s\n", runs, o.optimise,
                spawner.started, Seconds() - t0);
    Sleep(30000);  // the monitor has seen them go
    const double after = PrivateMiB(quillonPid);
    std::printf("private memory after that: Quillon %.1f MiB, growth %+.1f MiB\n", after, after - settled);
    CloseAndWait(ref, refWindow);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const int v = std::atoi(argv[i + 1]);
        if (a == "--runs") o.runs = v;
        else if (a == "--window-seconds") o.windowSeconds = v;
        else if (a == "--windows") o.windows = v;
        else if (a == "--children") o.children = v;
        else if (a == "--settle-seconds") o.settleSeconds = v;
        else if (a == "--optimise") o.optimise = v;
        else if (a == "--spawn") o.spawn = v;
        else if (a == "--report-every") o.reportEvery = std::max(1, v);
        else if (a == "--only") o.only = argv[i + 1];
    }
    FreshUserData();
    if (o.only.empty() || o.only == "startup") StartUp(o);
    if (o.only.empty() || o.only == "idle" || o.only == "memory") {
        RunningQuillon q;
        if (!q.window) {
            std::printf("Quillon.exe did not start\n");
            return 1;
        }
        if (o.only.empty() || o.only == "idle") Idle(o, q);
        if (o.only.empty() || o.only == "memory") Memory(o, q);
    }
    return 0;
}
