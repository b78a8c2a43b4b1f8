/*
 * Checks the built Quillon.exe and Hooklet.dll from outside, both as a running process and as
 * files. The first test starts the program, finds its window by process id and caption, queries
 * style and size while it is alive, then closes it and reads the exit code. The other tests start
 * no process: they read version and string resources from the files under ExeDir(), or load the
 * DLL into the test process. No state passes between tests.
 */
#include <gtest/gtest.h>

#include "E2eSupport.h"

namespace quillon::e2e {
namespace {

TEST(QuillonExe, OpensBorderlessAtLeastMinimumSizeAndClosesCleanly) {
    StartedProcess app = StartBeside(L"Quillon.exe");
    ASSERT_TRUE(app.process) << "cannot start Quillon.exe, error " << GetLastError();

    HWND window = WaitForWindow(app.pid, L"Velmora Quillon Pro", 30000);
    ASSERT_NE(window, nullptr) << "no window with the caption \"Velmora Quillon Pro\"";

    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, 0) << "the window draws its own title bar";
    // The caption is set right before the window shows.
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }, 5000));

    // The minimum track size, at the window's DPI.
    MINMAXINFO mmi{};
    // The window belongs to another process; Windows marshals this system message, so the answer
    // is copied back into mmi.
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // MulDiv scales from 96 DPI and rounds: at 144 DPI, 510 x 600 becomes 765 x 900.
    EXPECT_EQ(mmi.ptMinTrackSize.x, MulDiv(510, dpi, 96));
    EXPECT_EQ(mmi.ptMinTrackSize.y, MulDiv(600, dpi, 96));
    RECT rc{};
    GetWindowRect(window, &rc);
    EXPECT_GE(rc.right - rc.left, mmi.ptMinTrackSize.x);
    EXPECT_GE(rc.bottom - rc.top, mmi.ptMinTrackSize.y);

    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    ASSERT_EQ(WaitForSingleObject(app.process.get(), 20000), WAIT_OBJECT_0) << "Quillon.exe did not end";
    // A non-zero start value, so a failed query cannot pass as exit code 0.
    DWORD exitCode = 1234;
    GetExitCodeProcess(app.process.get(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

TEST(QuillonExe, CarriesVersionResource) {
    const std::wstring path = ExeDir() + L"\\Quillon.exe";
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::string data(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));
    // info, and product below, point into data, which must outlive them.
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &len));
    EXPECT_EQ(HIWORD(info->dwFileVersionMS), 1u);
    EXPECT_EQ(LOWORD(info->dwFileVersionMS), 0u);
    wchar_t* product = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040704B0\\ProductName",
                               reinterpret_cast<void**>(&product), &len));
    EXPECT_STREQ(product, L"Velmora Quillon Pro");
}

// Both deliverables carry the hook library's result texts as string resources 65520..65525.
TEST(QuillonExe, BothDeliverablesCarryTheHookResultTexts) {
    const wchar_t* texts[] = {L"No error.", L"DLL export error.", L"Doublereceiver.", L"Noreceiver.",
                              L"Receiveroverload.", L"Hook already active."};
    for (const wchar_t* file : {L"\\Quillon.exe", L"\\Hooklet.dll"}) {
        // Mapped as data, the file's resources can be read without running its entry point or
        // resolving its imports.
        HMODULE module = LoadLibraryExW((ExeDir() + file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << GetLastError();
        for (UINT i = 0; i < 6; ++i) {
            wchar_t text[64] = {};
            EXPECT_GT(LoadStringW(module, 65520 + i, text, 64), 0) << i;
            EXPECT_STREQ(text, texts[i]);
        }
        FreeLibrary(module);
    }
}

TEST(HookletDll, LoadsAsARealLibrary) {
    // Unlike the data-file mapping above, this resolves imports and runs DllMain, so a missing
    // dependency fails here.
    HMODULE dll = LoadLibraryW((ExeDir() + L"\\Hooklet.dll").c_str());
    ASSERT_NE(dll, nullptr) << GetLastError();
    FreeLibrary(dll);
}

}  // namespace
}  // namespace quillon::e2e
