// Quillon.exe's message dialog answered by keyboard: a list warning closed with Esc or Alt+F4
// puts nothing on the list (only Ja does), and Enter answers a notice with a lone OK.

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "E2eSupport.h"
#include "Screenshot.h"
#include "settings/IniFile.h"
#include "win32/util/WinString.h"

namespace quillon::e2e {
namespace {



// A top-level window of `pid` with class `cls` (visible ones only when asked).
HWND WindowOfClass(DWORD pid, const wchar_t* cls, bool visibleOnly) {
    struct Data {
        DWORD pid;
        const wchar_t* cls;
        bool visibleOnly;
        HWND found;
    } data{pid, cls, visibleOnly, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* d = reinterpret_cast<Data*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            wchar_t name[64] = {};
            GetClassNameW(hwnd, name, 64);
            if (pid != d->pid || wcscmp(name, d->cls) != 0 || (d->visibleOnly && !IsWindowVisible(hwnd))) return TRUE;
            d->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&data));
    return data.found;
}

void PostKey(HWND hwnd, WPARAM vk) {
    PostMessageW(hwnd, WM_KEYDOWN, vk, 1);
    PostMessageW(hwnd, WM_KEYUP, vk, 0xC0000001);
    Sleep(150);
}

struct Quillon : RunningQuillon {
    HWND grid = nullptr;

    // The action menu of the grid's current row: its first item is "Schützen & Beschleunigen".
    bool ChooseProtectForCurrentRow() const {
        PostMessageW(grid, WM_KEYDOWN, VK_APPS, 1);  // the context-menu key
        if (!WaitFor([&] { return WindowOfClass(app.pid, L"#32768", true) != nullptr; }, 5000)) return false;
        HWND menuOwner = WindowOfClass(app.pid, L"QuillonActionMenu", false);
        if (!menuOwner) return false;
        PostKey(menuOwner, VK_DOWN);
        PostKey(menuOwner, VK_RETURN);
        return true;
    }
    HWND WaitForWarning() const { return WaitForWindow(app.pid, L"Quillon - Frage", 10000); }
};

// The list command's road through the real program: the action menu on the child's row,
// "Schützen & Beschleunigen", the warning; the next priority pass raises a protected
// application to above normal, so the child's priority shows whether it went on the list.
TEST(DialogE2e, ListWarningClosedWithEscOrAltF4AddsNothingAndJaDoes) {
    RemoveProfileFiles("Standard");
    {
        TIniFile prof(UserDataFolderUtf8() + "Standard.prof");
        prof.WriteInteger("Settings", "Expert", 1);  // Profi: the menu offers the item
        ASSERT_TRUE(prof.UpdateFile());
        TIniFile ini(UserDataFolderUtf8() + "Quillon.ini");
        ini.WriteString("Profile", "LastProfile", "Standard");
        ini.WriteBool("Messages", "21", true);  // the warning is shown
        ASSERT_TRUE(ini.UpdateFile());
    }
    // The child holds the most memory: it is the first row, and the search finds it too.
    StartedProcess child = StartBeside(L"quillon_test_child.exe", L"--alloc 300 --no-stdin --exit-after 300000");
    ASSERT_TRUE(child.process);
    struct EndChild {
        HANDLE h;
        ~EndChild() { TerminateProcess(h, 0); }
    } endChild{child.process.get()};
    auto priority = [&] { return GetPriorityClass(child.process.get()); };
    ASSERT_EQ(priority(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));

    Quillon q;
    ASSERT_NE(q.window, nullptr);
    q.Click(q.Layout().btnExpandCollaps);
    ASSERT_TRUE(WaitFor([&] { return (q.grid = FindWindowExW(q.window, nullptr, L"QuillonProcessGrid", nullptr)) &&
                                     IsWindowVisible(q.grid); },
                        10000));
    Sleep(6000);  // the first table refreshes have filled the grid
    HWND search = GetDlgItem(q.window, 1001);
    ASSERT_NE(search, nullptr);
    for (wchar_t c : std::wstring(L"quillon_test_child")) PostMessageW(search, WM_CHAR, c, 1);
    Sleep(500);

    // 1. Esc. The countdown's Nein has the focus; Tab reaches the check box, Space ticks it and
    // unticks it again (a ticked box would store the answer in the settings).
    ASSERT_TRUE(q.ChooseProtectForCurrentRow());
    HWND warning = q.WaitForWarning();
    ASSERT_NE(warning, nullptr) << "no warning after choosing the item";
    PostKey(warning, VK_TAB);
    PostKey(warning, VK_SPACE);
    EXPECT_TRUE(SaveWindowShot(warning, L"dialog-list-warning-checkbox-focus"));
    PostKey(warning, VK_SPACE);
    PostKey(warning, VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(warning); }, 3000)) << "Esc did not close the warning";
    Sleep(6000);  // two memory ticks: a protected child would be raised by now
    EXPECT_EQ(priority(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS)) << "Esc put the child on the list";
    if (IsWindow(warning)) PostMessageW(warning, WM_CLOSE, 0, 0);
    WaitFor([&] { return !IsWindow(warning); }, 35000);

    // 2. Alt+F4.
    ASSERT_TRUE(q.ChooseProtectForCurrentRow());
    warning = q.WaitForWarning();
    ASSERT_NE(warning, nullptr);
    PostMessageW(warning, WM_SYSKEYDOWN, VK_F4, 0x20000001);  // with Alt down
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(warning); }, 3000)) << "Alt+F4 did not close the warning";
    Sleep(6000);
    EXPECT_EQ(priority(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS)) << "Alt+F4 put the child on the list";

    // 3. Ja: the same road does put the child on the list (the checks above are not vacuous).
    ASSERT_TRUE(q.ChooseProtectForCurrentRow());
    warning = q.WaitForWarning();
    ASSERT_NE(warning, nullptr);
    PostMessageW(warning, WM_CHAR, L'j', 1);  // "&Ja"
    EXPECT_TRUE(WaitFor([&] { return priority() == ABOVE_NORMAL_PRIORITY_CLASS; }, 10000))
        << "Ja did not protect the child: " << std::hex << priority();

    // Off the list again (no question for its own list) and back to normal at the next pass.
    ASSERT_TRUE(q.ChooseProtectForCurrentRow());
    EXPECT_TRUE(WaitFor([&] { return priority() == NORMAL_PRIORITY_CLASS; }, 10000));
    EXPECT_TRUE(q.Close());
    RemoveProfileFiles("Standard");
}

// A notice with a lone OK: Enter answers it (here the error "Standard" cannot be deleted).
TEST(DialogE2e, EnterAnswersALoneOk) {
    Quillon q;
    ASSERT_NE(q.window, nullptr);
    q.Click(q.Layout().w7btnDeleteProfile);
    HWND error = WaitForWindow(q.app.pid, L"Quillon - Fehler", 10000);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(SaveWindowShot(error, L"dialog-lone-ok"));
    PostKey(error, VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(error); }, 3000)) << "Enter did not answer the lone OK";
    if (IsWindow(error)) PostMessageW(error, WM_CHAR, L'o', 1);
    EXPECT_TRUE(q.Close());
}

}  // namespace
}  // namespace quillon::e2e
