// RefreshProcList over synthetic snapshots: the per-interval cost on the UI thread.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "mainwindow/TfmVidazoZ.h"

namespace quillon {
namespace {

// Feeds a main form with a fixed list of synthetic process records and times one refresh over
// them. The monitor hands out copies of its records, while the operations object answers with
// constants, so no real process is opened or changed. The form's lists are filled before the first
// refresh, and that refresh runs untimed. Later refreshes see the same snapshot again.
class SnapshotMonitor final : public IProcessListMonitor {
public:
    std::vector<TProcessRecord> records;
    int RecordCount() const override { return static_cast<int>(records.size()); }
    // There is no range check: the index must lie in 0 to RecordCount() - 1. The assignment copies
    // the record with its strings, so that copying is part of the measured time.
    void GetRecord(int index, TProcessRecord& record) const override { record = records[static_cast<std::size_t>(index)]; }
    // Overwrites the caller's record with a default one for any PID, even one that is in
    // `records`.
    void GetRecordByPID(std::uint32_t, TProcessRecord& record) const override { record = TProcessRecord{}; }
};

// Opening yields 0 and the changing calls report false or -1, while the priority, working set and
// creation time read the same on each call. Process state therefore cannot drift between
// iterations.
class ConstantOps final : public IProcessOps {
public:
    ProcessHandle OpenProcess(std::uint32_t, std::uint32_t) override { return 0; }
    std::uint32_t GetPriorityClass(ProcessHandle) override { return 0x20; }
    bool SetPriorityClass(ProcessHandle, std::uint32_t) override { return false; }
    std::uint64_t GetWorkingSetSize(ProcessHandle) override { return 0; }
    bool EmptyWorkingSet(ProcessHandle) override { return false; }
    std::int32_t SuspendProcess(ProcessHandle) override { return -1; }
    std::int32_t ResumeProcess(ProcessHandle) override { return -1; }
    std::uint64_t GetCreationTime(ProcessHandle) override { return 0; }
    void CloseHandle(ProcessHandle) override {}
};

SnapshotMonitor MakeSnapshot(int count) {
    SnapshotMonitor m;
    for (int i = 0; i < count; ++i) {
        TProcessRecord r;
        r.PID = static_cast<std::uint32_t>(100 + i * 4);
        r.Handle = ProcessHandleRef(r.PID);
        r.Name = "Anwendung" + std::to_string(i) + ".exe";
        r.ImageName = "C:\\Program Files\\Hersteller " + std::to_string(i % 40) + "\\Produkt\\" + r.Name;
        r.CommandLine = "\"" + r.ImageName + "\" --flag";
        // Spreads the sizes over 1 to 1000 MiB in mixed order: i = 1 gives 920 MiB, i = 2 gives
        // 839 MiB. The product is computed as int, which holds up to about i = 271,000.
        r.VMCounters.WorkingSetSize = static_cast<std::uint64_t>((i * 7919) % 1000 + 1) * 1048576;
        r.Performance.CPUUsage = (i * 31 % 100) / 10.0;
        r.VersionInfo = {"Beschreibung " + std::to_string(i), "Produkt " + std::to_string(i)};
        r._ImageIndex = i % 50;
        m.records.push_back(std::move(r));
    }
    return m;
}

void BM_RefreshProcList(benchmark::State& state) {
    ConstantOps ops;
    GermanLocale locale;
    // Declared after `ops` and `locale`, so the form is destroyed before the services it was
    // given.
    TfmVidazoZ form{TPlatformServices{ops, locale}};
    form.tbRookieExpoeriencedExpert.Position = 2;
    // Only the first path occurs in the snapshot, as the ImageName of record i = 3; the other two
    // match no record.
    for (const char* p : {"C:\\Program Files\\Hersteller 3\\Produkt\\Anwendung3.exe", "C:\\Tools\\x.exe",
                          "C:\\Spiele\\spiel.exe"})
        form.lists.AddToListGrid(p, form.lists.gridProtectAndBoost);
    form.lists.AddToListGrid("C:\\Tools\\y.exe", form.lists.gridIgnore);
    form.lists.AddToListGrid("C:\\Tools\\z.exe", form.lists.gridSuppress);
    form.lists.ConstructAllStrings();

    const SnapshotMonitor monitor = MakeSnapshot(static_cast<int>(state.range(0)));
    form.RefreshProcList(monitor);  // first refresh creates the rows; measure the steady state
    for (auto _ : state) {
        form.RefreshProcList(monitor);
        benchmark::DoNotOptimize(form.engine.FProcessInfoList.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RefreshProcList)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillon

// Supplies the main function that runs the benchmarks registered in the linked program; a second
// one there would define main twice.
BENCHMARK_MAIN();
