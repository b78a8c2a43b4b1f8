#pragma once
// The version resource of a program file.

#include <string>

namespace quillon::win32 {

struct TVersionInfo {
    std::string FileVersion;  // "1.0.0.1"; empty without a version resource
    std::string ProductName;  // of the first translation; empty when missing
};

TVersionInfo ReadVersionInfo(const std::wstring& path);
// Of the running program.
TVersionInfo OwnVersionInfo();

}  // namespace quillon::win32
