// The process grid's rebuild from the process table (every 2.5 s on the UI thread) and a search
// over all cells, for typical and large process counts.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/ProcessTable.h"
#include "engine/WindowFlags.h"
#include "platform/Locale.h"
#include "ui/grid/ProcessGrid.h"

namespace quillon {
namespace {

// Builds a table of synthetic processes, connects it to a grid model and times two operations on
// that model. The table is filled before the timing loop and stays unchanged, so each timed
// rebuild reads the same rows. The search benchmark rebuilds the grid once before its loop,
// because the search goes over the cells that a rebuild fills.
TProcessTable MakeTable(int count) {
    TProcessTable table;
    for (int i = 0; i < count; ++i) {
        TProcessInfo e;
        e.PID = static_cast<std::uint32_t>(100 + i * 4);
        e.ProcessRecord.PID = e.PID;
        e.ProcessRecord.Name = "Anwendung" + std::to_string(i) + ".exe";
        e.processName = "C:\\Program Files\\Hersteller " + std::to_string(i % 40) + "\\Produkt\\" + e.ProcessRecord.Name;
        e.ProcessRecord.CommandLine = "\"" + e.processName + "\" --flag";
        // Gives loads from 0.0 to 9.9 in mixed order: i = 1 yields 3.1, i = 4 yields 2.4 (124 %
        // 100 = 24). The values repeat after 100 rows.
        e.ProcessRecord.Performance.CPUUsage = (i * 31 % 100) / 10.0;
        e.ProcessRecord.VersionInfo = {"Beschreibung " + std::to_string(i), "Produkt"};
        e.ProcessRecord._ImageIndex = i % 50;
        // Falls from `count` MiB in the first row to 1 MiB in the last, so it never reaches zero.
        e.i64MemBefore = static_cast<std::uint64_t>(count - i) * 1048576;
        e.i64MemAfter = e.i64MemBefore / 2;
        e.byNewPriority = static_cast<TPriorityCode>(1 + i % 6);
        e.bIgnore = i % 7 == 0;
        table.Append(std::move(e));
    }
    return table;
}

struct GridWorld {
    TProcessTable table;
    TWindowFlags flags;
    GermanLocale locale;
    ui::TCheckBox onlyProtect{"cbOnlyBoostAndProtect"};
    // Members are constructed in declaration order, so the grid must stay below the four members
    // it is handed.
    ui::TProcessGrid grid{table, flags, locale, onlyProtect};
    explicit GridWorld(int rows) : table(MakeTable(rows)) {}
};

void BM_GridRebuild(benchmark::State& state) {
    GridWorld w(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        w.grid.RefreshProcGrid();
        benchmark::DoNotOptimize(w.grid.gridProcesses.Cell(5, 1).data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridRebuild)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A search text that matches nothing visits every cell.
void BM_GridSearchNoMatch(benchmark::State& state) {
    GridWorld w(static_cast<int>(state.range(0)));
    w.grid.RefreshProcGrid();
    // The text is set once; each iteration then calls the change handler directly with the same
    // text.
    w.grid.edtSearch.Text = "gibtesnicht";
    for (auto _ : state) {
        w.grid.edtSearchChange();
        benchmark::DoNotOptimize(w.grid.edtSearch.FontColor);
    }
}
BENCHMARK(BM_GridSearchNoMatch)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillon
