// quillon-diag: black-box access to the engine for bug reports and tests. Output is JSON.

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "DiagCommand.h"

#ifdef QUILLON_DIAG_WIN32
#include <windows.h>

#include "win32/util/WinString.h"
#endif

namespace quillon::diag {

std::vector<DiagCommand>& Registry() {
    static std::vector<DiagCommand> commands;
    return commands;
}

namespace {

int Usage() {
    std::fputs("usage: quillon-diag COMMAND [ARGS]\n", stderr);
    auto commands = Registry();
    std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& c : commands) std::fprintf(stderr, "  quillon-diag %s %s\n", c.name.c_str(), c.usage.c_str());
    return 2;
}

int Run(const std::vector<std::string>& argv) {
    if (argv.size() < 2) return Usage();
    for (const auto& c : Registry()) {
        if (c.name != argv[1]) continue;
        const int rc = c.run(std::vector<std::string>(argv.begin() + 2, argv.end()));
        if (rc == 2) std::fprintf(stderr, "usage: quillon-diag %s %s\n", c.name.c_str(), c.usage.c_str());
        return rc;
    }
    return Usage();
}

}  // namespace
}  // namespace quillon::diag

#ifdef QUILLON_DIAG_WIN32
int wmain(int argc, wchar_t** argv) {
    SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(quillon::win32::ToUtf8(argv[i]));
    return quillon::diag::Run(args);
}
#else
int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    return quillon::diag::Run(std::vector<std::string>(argv, argv + argc));
}
#endif
