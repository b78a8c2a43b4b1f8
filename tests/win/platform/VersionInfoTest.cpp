/*
 * Checks version texts read from an executable next to the test program, and that a missing file
 * or a program without a version resource gives empty texts.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "QuillonVersion.h"
#include "win32/platform/VersionInfo.h"

namespace quillon::win32 {
namespace {

std::wstring BesideMe(const wchar_t* file) {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    // The +1 keeps the trailing separator; without any separator, npos + 1 wraps to 0 and the bare
    // file name remains.
    return dir.substr(0, dir.find_last_of(L"\\/") + 1) + file;
}

TEST(VersionInfo, ReadsFileVersionAndProductName) {
    const TVersionInfo q = ReadVersionInfo(BesideMe(L"Quillon.exe"));
    // Skips only if the file is absent; one present without a version still fails below.
    if (q.FileVersion.empty() && GetFileAttributesW(BesideMe(L"Quillon.exe").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "Quillon.exe is not built beside the tests";
    EXPECT_EQ(q.FileVersion, QUILLON_VERSION_STRING);
    EXPECT_EQ(q.ProductName, "Velmora Quillon Pro");

    const TVersionInfo none = ReadVersionInfo(BesideMe(L"no-such-file.exe"));
    EXPECT_TRUE(none.FileVersion.empty());
    EXPECT_TRUE(none.ProductName.empty());
    EXPECT_TRUE(OwnVersionInfo().ProductName.empty()) << "the test program carries no version resource";
}

}  // namespace
}  // namespace quillon::win32
