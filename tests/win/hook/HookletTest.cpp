/*
 * Drives Hooklet.dll through its exports and with real mouse input, and checks both the returned
 * codes and the messages that reach receiver windows. A typical test loads the library, attaches
 * receivers, moves the real cursor over a Target, clicks, and pumps messages until the events show
 * up. The receiver table is shared between processes, so a receiver left attached by one test, or
 * by another running program, would change the codes the next one sees. For that reason the tests
 * detach what they attached or end the child process that did it.
 */
#include <gtest/gtest.h>

#include <aclapi.h>

#include <memory>

#include "HookTestSupport.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::hooktest {
namespace {

using hook::htKeyboard;
using hook::htMouse;
using uitest::PumpUntil;

// The hook reports a mouse message as WM_USER plus its number: 0x400 + 0x200 = 0x600 for a move,
// 0x601 for a left press. Receiver records from WM_USER upwards, so these are kept while plain
// mouse messages are not.
constexpr UINT kMove = WM_USER + WM_MOUSEMOVE;
constexpr UINT kLeftDown = WM_USER + WM_LBUTTONDOWN;

// Walks through the return codes in an order that matters: a later call relies on the table
// entries the earlier ones left behind.
TEST(Hooklet, ExportsReturnTheirCodes) {
    Hooklet lib;
    ASSERT_TRUE(lib.Loaded());
    EXPECT_EQ(lib.LastError(), 0u);  // both kinds set up their mutex and shared block
    Receiver a, b;

    EXPECT_EQ(lib.Attach(htMouse, a.hwnd(), FALSE), 0);  // installs the mouse hook
    EXPECT_EQ(lib.Attach(htMouse, a.hwnd(), FALSE), hook::kHookDoubleReceiver);
    EXPECT_EQ(lib.Attach(htKeyboard, a.hwnd(), FALSE), 0);  // the same window for the other kind
    for (unsigned kind : {2u, 7u, 255u}) {
        EXPECT_EQ(lib.Attach(static_cast<hook::THookType>(kind), b.hwnd(), FALSE), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(lib.Detach(static_cast<hook::THookType>(kind), a.hwnd()), ERROR_INVALID_PARAMETER);
    }
    // Window b was refused above for its invalid kinds, so it must not be in the table.
    EXPECT_EQ(lib.Detach(htMouse, b.hwnd()), hook::kHookNoReceiver);
    EXPECT_EQ(lib.Detach(htMouse, a.hwnd()), 0);  // the last one removes the hook
    EXPECT_EQ(lib.Detach(htMouse, a.hwnd()), hook::kHookNoReceiver);
    EXPECT_EQ(lib.Detach(htKeyboard, a.hwnd()), 0);

    // A full table: 127 receivers, the 128th is refused and not entered.
    std::vector<std::unique_ptr<Receiver>> many;
    // Indexes 0 to 126 fill the table and index 127 is the one too many. This needs an empty table
    // at the start, hence the detaches above.
    for (int i = 0; i < 128; ++i) many.push_back(std::make_unique<Receiver>());
    for (int i = 0; i < 127; ++i) ASSERT_EQ(lib.Attach(htMouse, many[i]->hwnd(), FALSE), 0) << i;
    EXPECT_EQ(lib.Attach(htMouse, many[127]->hwnd(), FALSE), hook::kHookReceiverOverload);
    EXPECT_EQ(lib.Detach(htMouse, many[127]->hwnd()), hook::kHookNoReceiver);
    for (int i = 0; i < 127; ++i) EXPECT_EQ(lib.Detach(htMouse, many[i]->hwnd()), 0) << i;
    EXPECT_EQ(lib.Attach(htMouse, many[127]->hwnd(), FALSE), 0);  // installs the hook again
    EXPECT_EQ(lib.Detach(htMouse, many[127]->hwnd()), 0);
}

// The kind's objects carry the library's file name and let only this logon session in.
TEST(Hooklet, NamedObjectsGrantAccessToOneSidOfThisLogonOnly) {
    Hooklet lib;
    ASSERT_TRUE(lib.Loaded());
    for (const wchar_t* kind : {L"KEYBOARD", L"MOUSE"}) {
        const std::wstring base = std::wstring(L"VLL_SYS_HOOK_Hooklet_") + kind;
        // READ_CONTROL is what lets GetSecurityInfo read the access list below; without it the
        // handle could be opened but not inspected.
        win32::unique_handle mutex(OpenMutexW(SYNCHRONIZE | READ_CONTROL, FALSE, (base + L"Mutex").c_str()));
        win32::unique_handle shared(OpenFileMappingW(FILE_MAP_READ | READ_CONTROL, FALSE, (base + L"Shared").c_str()));
        ASSERT_TRUE(mutex && shared) << GetLastError();
        for (HANDLE object : {mutex.get(), shared.get()}) {
            PACL dacl = nullptr;
            PSECURITY_DESCRIPTOR descriptor = nullptr;
            ASSERT_EQ(GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                      nullptr, &descriptor),
                      static_cast<DWORD>(ERROR_SUCCESS));
            // A null access list would grant everyone full access, so it has to be ruled out
            // before the entries are counted.
            ASSERT_NE(dacl, nullptr);
            EXPECT_EQ(dacl->AceCount, 1);
            ACCESS_ALLOWED_ACE* ace = nullptr;
            ASSERT_TRUE(GetAce(dacl, 0, reinterpret_cast<void**>(&ace)));
            EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
            // The SID is one the process token carries: its logon SID or its user.
            win32::unique_handle token;
            ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()));
            BOOL member = FALSE;
            // GetTokenInformation puts the SID in the same buffer, behind the TOKEN_USER that
            // points to it, so there must be room for the longest SID. The alignment suits the
            // pointer inside the structure.
            alignas(8) unsigned char user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
            DWORD size = 0;
            ASSERT_TRUE(GetTokenInformation(token.get(), TokenUser, user, sizeof(user), &size));
            const bool isUser = EqualSid(&ace->SidStart, reinterpret_cast<TOKEN_USER*>(user)->User.Sid);
            // The group check is asked only when the SID is not the user's own. `member` starts as
            // FALSE, so a failed call does not count as a match.
            EXPECT_TRUE(isUser || (CheckTokenMembership(nullptr, &ace->SidStart, &member) && member));
            // `dacl` and `ace` point into this block, so it is freed after their last use.
            LocalFree(descriptor);
        }
    }
}

TEST(Hooklet, MouseInputReachesEveryReceiverUntilItDetaches) {
    Hooklet lib;
    ASSERT_TRUE(lib.Loaded());
    Target target;
    Receiver first, second;
    ASSERT_EQ(lib.Attach(htMouse, first.hwnd(), FALSE), 0);
    ASSERT_EQ(lib.Attach(htMouse, second.hwnd(), FALSE), 0);

    // The move comes first because the button input carries no position and acts wherever the
    // cursor is.
    MoveMouseTo(target.Centre());
    MouseButtons(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    // Messages to the receivers are handled while this thread pumps, so a plain Sleep would not
    // deliver them.
    const bool both = PumpUntil([&] { return first.Find(kLeftDown) && second.Find(kLeftDown); }, 5000);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_TRUE(both) << "events: " << first.events.size() << ", " << second.events.size();
    for (const Receiver* r : {&first, &second}) {
        const HookEvent* move = r->Find(kMove);
        ASSERT_NE(move, nullptr);
        const POINT at = Unpack(move->wParam);
        EXPECT_EQ(at.x, cursor.x);
        EXPECT_EQ(at.y, cursor.y);
        EXPECT_EQ(reinterpret_cast<HWND>(move->lParam), target.hwnd());
        const HookEvent* down = r->Find(kLeftDown);
        ASSERT_NE(down, nullptr);
        EXPECT_EQ(reinterpret_cast<HWND>(down->lParam), target.hwnd());
        EXPECT_NE(r->Find(WM_USER + WM_LBUTTONUP), nullptr);
    }

    ASSERT_EQ(lib.Detach(htMouse, first.hwnd()), 0);
    // Old events must go, or the move recorded earlier would satisfy the next wait at once.
    first.events.clear();
    second.events.clear();
    MoveMouseTo(POINT{target.Centre().x + 20, target.Centre().y + 10});
    EXPECT_TRUE(PumpUntil([&] { return second.Find(kMove) != nullptr; }, 5000));
    // The second receiver's move shows that the event was delivered; the extra time lets a stray
    // message to the detached window turn up before the check for none.
    uitest::PumpFor(100);
    EXPECT_TRUE(first.events.empty());
    EXPECT_EQ(lib.Detach(htMouse, second.hwnd()), 0);
}

// Leaves a destroyed window in the table and checks that the next input both removes it and still
// reaches the live receiver behind it.
TEST(Hooklet, DeadReceiverIsDroppedAndTheOthersStillGetEvents) {
    Hooklet lib;
    ASSERT_TRUE(lib.Loaded());
    Target target;
    Receiver alive;
    HWND dead = nullptr;
    {
        Receiver doomed;
        dead = doomed.hwnd();
        ASSERT_EQ(lib.Attach(htMouse, dead, FALSE), 0);  // first in the table: examined first
        ASSERT_EQ(lib.Attach(htMouse, alive.hwnd(), FALSE), 0);
    }  // destroyed without detaching
    ASSERT_FALSE(IsWindow(dead));

    MoveMouseTo(target.Centre());
    MouseButtons(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(PumpUntil([&] { return alive.Find(kLeftDown) != nullptr; }, 5000));
    // If the entry were still there, this detach would return 0 instead.
    EXPECT_EQ(lib.Detach(htMouse, dead), hook::kHookNoReceiver);  // removed at the first event
    EXPECT_EQ(lib.Detach(htMouse, alive.hwnd()), 0);
}

// A filtering receiver is sent the event and its non-zero answer makes the hook swallow it;
// posting receivers still get it.
TEST(Hooklet, FilteringReceiverCanBlockAnEvent) {
    Hooklet lib;
    ASSERT_TRUE(lib.Loaded());
    Target target;
    // The reply of 1 is given to each hook message the filter records, moves included; `poster`
    // keeps the default reply of 0.
    Receiver filter(1), poster;
    ASSERT_EQ(lib.Attach(htMouse, filter.hwnd(), TRUE), 0);
    ASSERT_EQ(lib.Attach(htMouse, poster.hwnd(), FALSE), 0);

    MoveMouseTo(POINT{target.Centre().x + 40, target.Centre().y - 30});
    MouseButtons(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(PumpUntil([&] { return filter.Find(kLeftDown) && poster.Find(kLeftDown); }, 5000));
    // Gives a press that slipped through time to reach the target, so that the zero below means
    // something.
    uitest::PumpFor(100);
    EXPECT_EQ(target.leftDowns, 0);
    EXPECT_EQ(lib.Detach(htMouse, filter.hwnd()), 0);

    // Without the filter the click reaches the window again.
    MouseButtons(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(PumpUntil([&] { return target.leftDowns == 1; }, 5000));
    EXPECT_EQ(lib.Detach(htMouse, poster.hwnd()), 0);
}

// A second process attaches a window of this process, so both share one table: the window
// is then a double receiver here, gets the events, and leaves the table (with the hook) when
// that process ends without detaching.
TEST(Hooklet, TableIsSharedWithOtherProcessesAndTheirReceiversLeaveWithThem) {
    Hooklet lib;
    ASSERT_TRUE(lib.Loaded());
    Target target;
    Receiver receiver;
    // The process id keeps two test runs at the same time from sharing events. Both events are
    // manual-reset, so a signal stays visible to a wait that starts later.
    const std::wstring ready = L"QuillonHookTestReady" + std::to_wstring(GetCurrentProcessId());
    const std::wstring quit = L"QuillonHookTestQuit" + std::to_wstring(GetCurrentProcessId());
    win32::unique_handle readyEvent(CreateEventW(nullptr, TRUE, FALSE, ready.c_str()));
    win32::unique_handle quitEvent(CreateEventW(nullptr, TRUE, FALSE, quit.c_str()));
    ASSERT_TRUE(readyEvent && quitEvent);

    // Builds a line such as "C:\t\hook_attach_child.exe" "C:\t\Hooklet.dll" 1234 ReadyName
    // QuitName, with the window handle in decimal. The paths are quoted because they may contain
    // spaces.
    std::wstring command = L"\"" + BesideTestProgram(L"hook_attach_child.exe") + L"\" \"" +
                           BesideTestProgram(L"Hooklet.dll") + L"\" " +
                           std::to_wstring(reinterpret_cast<std::uintptr_t>(receiver.hwnd())) + L" " + ready + L" " + quit;
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write to its command line, so it gets the string's own buffer and not a
    // constant.
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    win32::unique_handle process(pi.hProcess), thread(pi.hThread);
    // A failed ASSERT returns from the test at once, and this destructor still ends the child. It
    // is declared after the handles, so it runs before they close.
    struct EndChild {
        HANDLE quit, process;
        ~EndChild() {
            SetEvent(quit);
            if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
        }
    } endChild{quitEvent.get(), process.get()};

    // Waiting for the process as well makes a child that dies early fail the test at once, with
    // WAIT_OBJECT_0 + 1, instead of after 20 seconds.
    HANDLE waitFor[] = {readyEvent.get(), process.get()};
    ASSERT_EQ(WaitForMultipleObjects(2, waitFor, FALSE, 20000), WAIT_OBJECT_0) << "the child did not attach";
    EXPECT_EQ(lib.Attach(htMouse, receiver.hwnd(), FALSE), hook::kHookDoubleReceiver);

    MoveMouseTo(target.Centre());
    MouseButtons(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(PumpUntil([&] { return receiver.Find(kLeftDown) != nullptr; }, 5000));

    SetEvent(quitEvent.get());
    ASSERT_EQ(WaitForSingleObject(process.get(), 10000), WAIT_OBJECT_0);
    // Starts as a failure, so that a failed query cannot pass for exit code 0.
    DWORD code = 1;
    GetExitCodeProcess(process.get(), &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(lib.Detach(htMouse, receiver.hwnd()), hook::kHookNoReceiver);
    // The child's last detach removed its hook: a new first receiver installs one again.
    EXPECT_EQ(lib.Attach(htMouse, receiver.hwnd(), FALSE), 0);
    EXPECT_EQ(lib.Detach(htMouse, receiver.hwnd()), 0);
}

// hook_attach_child.exe running: it has loaded the library and attached `receiver` as a
// posting mouse receiver; it ends (without detaching) when this object goes.
class AttachChild {
public:
    // Returns once the child has signalled ready, has ended, or 20 seconds have passed. `tag`
    // separates the events of several children of one test process: tag A in process 77 gives
    // QuillonHookTestReadyA77. An early return leaves Attached() false.
    AttachChild(HWND receiver, const std::wstring& tag) {
        const std::wstring suffix = tag + std::to_wstring(GetCurrentProcessId());
        const std::wstring ready = L"QuillonHookTestReady" + suffix;
        const std::wstring quit = L"QuillonHookTestQuit" + suffix;
        readyEvent_.reset(CreateEventW(nullptr, TRUE, FALSE, ready.c_str()));
        quitEvent_.reset(CreateEventW(nullptr, TRUE, FALSE, quit.c_str()));
        if (!readyEvent_ || !quitEvent_) return;
        std::wstring command = L"\"" + BesideTestProgram(L"hook_attach_child.exe") + L"\" \"" +
                               BesideTestProgram(L"Hooklet.dll") + L"\" " +
                               std::to_wstring(reinterpret_cast<std::uintptr_t>(receiver)) + L" " + ready + L" " + quit;
        STARTUPINFOW si{sizeof(si)};
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
        // Stored before the wait, so the destructor also ends a child that started but did not
        // report ready.
        process_.reset(pi.hProcess);
        win32::unique_handle thread(pi.hThread);
        HANDLE waitFor[] = {readyEvent_.get(), process_.get()};
        attached_ = WaitForMultipleObjects(2, waitFor, FALSE, 20000) == WAIT_OBJECT_0;
    }
    // Runs before the member handles close, so they can still be signalled and waited on. A child
    // that ignores the request for 10 seconds is terminated.
    ~AttachChild() {
        if (!process_) return;
        SetEvent(quitEvent_.get());
        if (WaitForSingleObject(process_.get(), 10000) != WAIT_OBJECT_0) TerminateProcess(process_.get(), 1);
    }
    AttachChild(const AttachChild&) = delete;
    AttachChild& operator=(const AttachChild&) = delete;
    bool Attached() const { return attached_; }

private:
    win32::unique_handle readyEvent_, quitEvent_, process_;
    bool attached_ = false;
};

// Each further process that loads the library maps the same block and leaves the receivers
// already in it alone.
TEST(Hooklet, ReceiversOfTheFirstLoaderSurviveLaterLoaders) {
    // Declaration order matters: objects go in reverse, so the library is released first, then
    // both children end, and the receiver windows are destroyed last.
    Target target;
    Receiver first, second;
    // The constructor waits for the attach, so the first receiver is in the table before the
    // second child starts to load the library.
    AttachChild firstLoader(first.hwnd(), L"A");
    ASSERT_TRUE(firstLoader.Attached()) << "the first child did not attach";
    AttachChild secondLoader(second.hwnd(), L"B");
    ASSERT_TRUE(secondLoader.Attached()) << "the second child did not attach";

    Hooklet lib;  // a third loader
    ASSERT_TRUE(lib.Loaded());
    EXPECT_EQ(lib.LastError(), 0u);
    // Being refused as a double shows that the entry made by the child survived. These calls add
    // nothing, so this test has nothing to detach itself.
    EXPECT_EQ(lib.Attach(htMouse, first.hwnd(), FALSE), hook::kHookDoubleReceiver);
    EXPECT_EQ(lib.Attach(htMouse, second.hwnd(), FALSE), hook::kHookDoubleReceiver);
    MoveMouseTo(target.Centre());
    MouseButtons(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(PumpUntil([&] { return first.Find(kLeftDown) && second.Find(kLeftDown); }, 5000));
}

}  // namespace
}  // namespace quillon::hooktest
