// Parse + layout of the longest top-consumer label with real values (the label is rebuilt on
// every process-table refresh).

#include <benchmark/benchmark.h>

#include "engine/ProcessEngine.h"
#include "ui/html/FixedPitchCanvas.h"
#include "ui/html/HtmlLayout.h"
#include "ui/html/MiniHtml.h"
#include "util/Format.h"

namespace {

// Fills the longer of two label templates with sample values, then times parsing the text and
// laying it out on a fixed-pitch canvas. The text is formatted before the loop, so formatting is
// not in the figures. Canvas and options are reused, while the document and its layout are built
// anew in each iteration.
std::string LongestLabel() {
    const std::string a = quillon::MostMemLabelTemplate();
    const std::string b = quillon::MostCPULabelTemplate(quillon::wmExperte, false);
    // Compares the templates before any values are inserted; on equal length the memory label is
    // taken.
    const bool mem = a.size() >= b.size();
    // The fifth value changes type with the chosen template: an integer for memory, a
    // floating-point number for CPU.
    const quillon::FormatArg fifth = mem ? quillon::FormatArg(2345LL) : quillon::FormatArg(87.25);
    return quillon::FormatText(mem ? a : b,
                               {123LL, std::string_view("18236"),
                                std::string_view("Firefox Mozilla Firefox"), std::string_view("firefox.exe"), fifth},
                               ',');
}

void BM_LabelParseAndLayout(benchmark::State& state) {
    const std::string text = LongestLabel();
    quillon::html::TFixedPitchCanvas canvas;
    quillon::html::TLayoutOptions options;
    options.MaxWidth = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const quillon::html::TMiniHTML doc(text);
        quillon::html::THtmlLayout layout = quillon::html::LayoutHtml(doc, canvas, options);
        benchmark::DoNotOptimize(layout.Height);
    }
    state.SetLabel(std::to_string(text.size()) + " bytes");
}
// The argument is the layout's MaxWidth, not an item count: both cases use the same text.
BENCHMARK(BM_LabelParseAndLayout)->Arg(0)->Arg(250)->Unit(benchmark::kMicrosecond);

}  // namespace
