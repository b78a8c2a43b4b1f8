// libFuzzer target: the list-file decoder must never crash, hang or allocate without bound.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/ListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillon::ui::TStringGrid grid("gridIgnore", 2, 2);
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (quillon::DecodeListFile(bytes, grid, "fuzz", error)) {
        // What was read must encode and decode to the same cells.
        const std::string again = quillon::EncodeListFile(grid);
        quillon::ui::TStringGrid second("gridIgnore", 2, 2);
        if (!quillon::DecodeListFile(again, second, "fuzz", error)) __builtin_trap();
        for (int r = 0; r < grid.RowCount(); ++r)
            for (int c = 0; c < grid.ColCount(); ++c) {
                // Saving writes back exactly what loading read.
                if (second.Cell(c, r) != grid.Cell(c, r)) __builtin_trap();
            }
    }
    return 0;
}
