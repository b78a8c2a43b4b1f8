#pragma once
// quillon-diag subcommands register themselves here; each lives in its own file.

#include <functional>
#include <string>
#include <vector>

namespace quillon::diag {

struct DiagCommand {
    std::string name;
    std::string usage;  // arguments after the name, for the usage text
    // Returns the process exit code; 2 for wrong arguments.
    std::function<int(const std::vector<std::string>& args)> run;
};

std::vector<DiagCommand>& Registry();

struct Register {
    explicit Register(DiagCommand command) { Registry().push_back(std::move(command)); }
};

// The user's decimal separator (Windows locale, or the C library's on other systems).
char UserDecimalSeparator();

}  // namespace quillon::diag
