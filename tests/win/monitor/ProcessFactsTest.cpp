// The static facts of a process: image path, command line, account, version texts, icon.

#include <gtest/gtest.h>

#include <objbase.h>

#include "MonitorTestSupport.h"
#include "win32/engine/ProcessFacts.h"

namespace quillon::test {
namespace {

std::wstring SystemFile(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    return std::wstring(dir, n) + L"\\" + name;
}

TEST(ProcessFacts, OfAChildProcess) {
    ChildProcess child(L"--marker \"with spaces\"");
    ASSERT_TRUE(child.Started());
    win32::unique_handle h(win32::OpenProcessWithFallback(child.Pid()));
    ASSERT_TRUE(h);
    EXPECT_EQ(0, lstrcmpiW(ChildPath().c_str(), win32::QueryImagePath(h.get()).c_str()));
    EXPECT_EQ(child.CommandLine(), win32::QueryCommandLine(h.get()));
    bool hasUser = false;
    EXPECT_FALSE(win32::IsNtAuthorityAccount(h.get(), hasUser));  // runs as the test's user
    EXPECT_TRUE(hasUser);
}

TEST(ProcessFacts, WithoutAHandleEverythingIsEmpty) {
    EXPECT_EQ(nullptr, win32::OpenProcessWithFallback(0));           // the idle process
    EXPECT_EQ(nullptr, win32::OpenProcessWithFallback(0xFFFFFFF0u));  // no such process
    EXPECT_TRUE(win32::QueryImagePath(nullptr).empty());
    EXPECT_TRUE(win32::QueryCommandLine(nullptr).empty());
    bool hasUser = true;
    EXPECT_FALSE(win32::IsNtAuthorityAccount(nullptr, hasUser));
    EXPECT_FALSE(hasUser);  // "no user": the session decides
}

TEST(ProcessFacts, VersionTextsAndIconFallback) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const win32::VersionTexts explorer = win32::ReadVersionTexts(SystemFile(L"explorer.exe"));
    EXPECT_FALSE(explorer.description.empty());
    EXPECT_FALSE(explorer.productName.empty());
    const win32::VersionTexts none = win32::ReadVersionTexts(ChildPath());  // no version resource
    EXPECT_TRUE(none.description.empty());
    EXPECT_TRUE(none.productName.empty());
    EXPECT_TRUE(win32::ReadVersionTexts(L"C:\\no\\such\\file.exe").description.empty());

    // A file without icons gets the fallback (svchost.exe's index); one with icons its own.
    constexpr int kFallback = -7;
    EXPECT_EQ(kFallback, win32::SystemIconIndex(ChildPath(), kFallback));
    EXPECT_EQ(kFallback, win32::SystemIconIndex(L"", kFallback));
    EXPECT_NE(kFallback, win32::SystemIconIndex(SystemFile(L"notepad.exe"), kFallback));
    EXPECT_GE(win32::SvchostIconIndex(), 0);
    if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace
}  // namespace quillon::test
