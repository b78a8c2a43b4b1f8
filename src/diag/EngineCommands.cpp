// Engine subcommands: format-size, list-file, list-file-roundtrip.

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "DiagCommand.h"
#include "util/FileIO.h"
#include "engine/FormatSize.h"
#include "engine/ListFile.h"
#include "engine/TreatmentLists.h"
#include "util/Text.h"

#ifdef QUILLON_DIAG_WIN32
#include "win32/platform/Win32Locale.h"
#endif

namespace quillon::diag {

char UserDecimalSeparator() {
#ifdef QUILLON_DIAG_WIN32
    return win32::Win32Locale().DecimalSeparator();
#else
    const std::lconv* lc = std::localeconv();
    return (lc && lc->decimal_point && lc->decimal_point[0]) ? lc->decimal_point[0] : '.';
#endif
}

namespace {

int FormatSizeCommand(const std::vector<std::string>& args) {
    char decimal = UserDecimalSeparator();
    const std::string* value = nullptr;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--decimal") {
            if (i + 1 >= args.size() || args[i + 1].size() != 1) return 2;
            decimal = args[++i][0];
        } else if (!value) {
            value = &args[i];
        } else {
            return 2;
        }
    }
    long long bytes = 0;
    if (!value || !ParseInt64(*value, bytes)) {
        std::fputs("format-size: BYTES must be a whole number\n", stderr);
        return 2;
    }
    std::cout << FormatSize(bytes, decimal) << "\n";
    return 0;
}

int ListFileCommand(const std::vector<std::string>& args) {
    if (args.size() != 1) return 2;
    ui::TStringGrid grid("grid", 2, 2);
    std::string error;
    if (!LoadListGrid(args[0], grid, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    nlohmann::json widths = nlohmann::json::array();
    for (int c = 0; c < grid.ColCount(); ++c) widths.push_back(grid.ColWidth(c));
    nlohmann::json cells = nlohmann::json::array();
    for (int r = 0; r < grid.RowCount(); ++r) {
        nlohmann::json row = nlohmann::json::array();
        for (int c = 0; c < grid.ColCount(); ++c) row.push_back(grid.Cell(c, r));
        cells.push_back(std::move(row));
    }
    const nlohmann::json out = {{"cols", grid.ColCount()}, {"rows", grid.RowCount()}, {"widths", widths}, {"cells", cells}};
    std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

int ListFileRoundtripCommand(const std::vector<std::string>& args) {
    if (args.size() != 2) return 2;
    ui::TStringGrid grid("grid", 2, 2);
    std::string error;
    if (!LoadListGrid(args[0], grid, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    if (grid.RowCount() < 2) return 0;  // like a profile: nothing is written for an empty list
    // Only a regular file (or a new path) is replaced, never a device, a pipe or a folder.
    std::error_code ec;
    const auto st = std::filesystem::status(PathFromUtf8(args[1]), ec);
    if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
        std::cerr << "not a regular file: " << args[1] << "\n";
        return 1;
    }
    if (!SaveListGrid(args[1], grid)) {
        std::cerr << "cannot write " << args[1] << "\n";
        return 1;
    }
    return 0;
}

const Register kFormatSize{{"format-size", "BYTES [--decimal C]", FormatSizeCommand}};
const Register kListFile{{"list-file", "PATH", ListFileCommand}};
const Register kListFileRoundtrip{{"list-file-roundtrip", "IN OUT", ListFileRoundtripCommand}};

}  // namespace
}  // namespace quillon::diag
