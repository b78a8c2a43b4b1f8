#pragma once
// The main window's logic built with fakes: processes, monitor, dialogs, pump, hotkeys, system
// load and a fake clock that drives the window's timers.

#include <string>

#include "fakes/FakeClock.h"
#include "fakes/FakeDialogHost.h"
#include "fakes/FakeMonitor.h"
#include "fakes/FakePlatform.h"
#include "fakes/FakeProcessOps.h"
#include "mainwindow/TfmVidazoZ.h"

namespace quillon::test {

inline constexpr std::uint32_t kNormal = 0x20, kIdle = 0x40, kBelowNormal = 0x4000, kAboveNormal = 0x8000,
                               kHigh = 0x80;

struct WindowHarness {
    FakeProcessOps ops;
    RecordingProcessOps recorder{ops};
    GermanLocale locale;
    FakeMessagePump pump;
    FakeDialogHost dialogs;
    FakeHotkeySystem hotkeySystem;
    FakeHotkeyRegistrar hotkeys{hotkeySystem};
    FakeSysMonitor sys;
    FakeProcessListMonitor monitor;
    TfmVidazoZ w{TPlatformServices{recorder, locale, &pump, &dialogs, &hotkeys}};
    FakeClock clock;

    WindowHarness() {
        for (ui::TTimer* t : {&w.tmrDoOptimize, &w.tmrCalculateMemory, &w.tmrAfterOptimization, &w.tmrAnimate})
            clock.Attach(*t);
        w.SetSysMon(&sys);
    }

    // A process both in the monitor's snapshot and in the fake system.
    TProcessRecord& AddProcess(std::uint32_t pid, const std::string& path, std::uint64_t ws = 1000,
                               std::uint32_t priorityClass = kNormal) {
        monitor.records.push_back(MakeRecord(pid, path, ws));
        ops.processes[pid].priorityClass = priorityClass;
        ops.processes[pid].workingSet = ws;
        return monitor.records.back();
    }
    void Refresh() {
        w.RefreshProcList(monitor);
        // The grid shows its first process: the optimise button may be used from now on.
        if (w.engine.FProcessInfoList.Count() > 0) w.flags.FProcessListNeedsFirstRefresh = false;
    }
    void List(TListKind kind, const std::string& path) {
        w.lists.AddToListGrid(path, w.lists.GridOf(kind));
        w.lists.ConstructAllStrings();
    }
    void SetMode(int mode) { w.tbRookieExpoeriencedExpert.Position = mode; }
    std::uint32_t ClassOf(std::uint32_t pid) { return ops.processes[pid].priorityClass; }
    const TProcessInfo& Row(std::uint32_t pid) { return w.engine.FProcessInfoList[w.FindProcessIndex(pid)]; }
};

}  // namespace quillon::test
