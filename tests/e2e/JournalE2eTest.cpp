// Quillon.exe killed while it holds other processes changed: one child raised through the
// protect-and-boost list, another suspended from the action menu. The next start finds both in
// the restore journal and gives them their original state back, although its own lists are empty.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "E2eSupport.h"
#include "Screenshot.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::e2e {
namespace {

// The suspended child runs from a copy of the test child under its own name, so that the protect
// list (which names the executable) does not reach it and the search finds it alone.
constexpr const wchar_t* kSleeperExe = L"quillon_journal_child.exe";

class JournalE2e : public ::testing::Test {
protected:
    void SetUp() override { FreshUserData(); }
    void TearDown() override { FreshUserData(); }
};

std::wstring JournalPath() { return UserDataFolder() + L"\\Restore.journal"; }

std::string ReadJournal() {
    win32::unique_hfile f(CreateFileW(JournalPath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    if (!f) return {};
    std::string bytes(64 * 1024, '\0');
    DWORD read = 0;
    if (!ReadFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
    bytes.resize(read);
    return bytes;
}

bool WriteJournal(const std::string& bytes) {
    win32::unique_hfile f(CreateFileW(JournalPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!f) return false;
    DWORD written = 0;
    return WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
}

// A copy of the test child that reads no commands; ended by force when the object goes (and by
// itself after five minutes, should the test process die first).
class SleeperChild {
public:
    SleeperChild() {
        const std::wstring exe = ExeDir() + L"\\" + kSleeperExe;
        if (!CopyFileW((ExeDir() + L"\\quillon_test_child.exe").c_str(), exe.c_str(), FALSE)) return;
        std::wstring commandLine = L"\"" + exe + L"\" --no-stdin --exit-after 300000";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                            &si, &pi))
            return;
        process_.reset(pi.hProcess);
        thread_.reset(pi.hThread);
        pid_ = pi.dwProcessId;
    }
    ~SleeperChild() {
        if (!process_) return;
        TerminateProcess(process_.get(), 0);
        WaitForSingleObject(process_.get(), 5000);
    }
    SleeperChild(const SleeperChild&) = delete;
    SleeperChild& operator=(const SleeperChild&) = delete;

    bool Started() const { return static_cast<bool>(process_); }
    DWORD Pid() const { return pid_; }
    DWORD PriorityClass() const { return GetPriorityClass(process_.get()); }
    DWORD SuspendCount() const {
        const DWORD before = SuspendThread(thread_.get());
        if (before == static_cast<DWORD>(-1)) return 0;
        ResumeThread(thread_.get());
        return before;
    }

private:
    win32::unique_handle process_, thread_;
    DWORD pid_ = 0;
};

// Selects the process found by `search` and chooses `item` from its action menu, answering the
// warning with "Ja".
::testing::AssertionResult Choose(const RunningQuillon& q, const wchar_t* search, const std::string& item) {
    if (!SearchProcess(q, search)) return ::testing::AssertionFailure() << "the search found no row";
    if (!OpenActionMenu(q)) return ::testing::AssertionFailure() << "no action menu";
    if (!ChooseActionMenuItem(q, item)) return ::testing::AssertionFailure() << item << " not highlighted";
    if (!AnswerDialogYes(q)) return ::testing::AssertionFailure() << "no dialog to answer";
    LeaveProcessGrid(q);
    return ::testing::AssertionSuccess();
}

bool JournalNames(const std::string& journal, DWORD pid) {
    return journal.find("\n" + std::to_string(pid) + "\t") != std::string::npos;
}

TEST_F(JournalE2e, AStartAfterAKilledRunGivesChangedProcessesTheirOriginalStateBack) {
    TestChild boosted;
    SleeperChild sleeper;
    ASSERT_TRUE(boosted.Started());
    ASSERT_TRUE(sleeper.Started());
    // Its own original priority, so that "given back" cannot be mistaken for a default.
    ASSERT_TRUE(SetPriorityClass(boosted.Handle(), BELOW_NORMAL_PRIORITY_CLASS));
    ASSERT_TRUE(boosted.Send("ping 0"));

    {
        RunningQuillon q;
        ASSERT_NE(q.window, nullptr);
        ASSERT_TRUE(ShowProcessGrid(q));
        ClickWorkingMode(q, 1);  // Profi: the protect list applies
        ASSERT_TRUE(Choose(q, L"quillon_test_child", "miBoostAndProtect"));
        ASSERT_TRUE(WaitFor([&] { return boosted.PriorityClass() == ABOVE_NORMAL_PRIORITY_CLASS; }, 30000))
            << std::hex << boosted.PriorityClass();
        ClickWorkingMode(q, 2);  // Experte: suspend is offered
        ASSERT_TRUE(Choose(q, L"quillon_journal_child", "miSuspend"));
        ASSERT_TRUE(WaitFor([&] { return sleeper.SuspendCount() > 0; }, 10000));
        const std::string journal = ReadJournal();
        EXPECT_TRUE(JournalNames(journal, boosted.Pid()) && JournalNames(journal, sleeper.Pid())) << journal;

        // Killed: nothing is undone.
        ASSERT_TRUE(TerminateProcess(q.app.process.get(), 9));
        ASSERT_EQ(WaitForSingleObject(q.app.process.get(), 10000), WAIT_OBJECT_0);
        q.app.process.reset();
        q.window = nullptr;
    }
    Sleep(1000);
    EXPECT_EQ(boosted.PriorityClass(), static_cast<DWORD>(ABOVE_NORMAL_PRIORITY_CLASS)) << "still raised";
    EXPECT_GT(sleeper.SuspendCount(), 0u) << "still asleep";

    // The next start knows nothing of either child (lists, profile and working mode afresh),
    // only the journal is left over.
    const std::string left = ReadJournal();
    ASSERT_TRUE(JournalNames(left, boosted.Pid()) && JournalNames(left, sleeper.Pid())) << left;
    FreshUserData();
    ASSERT_TRUE(WriteJournal(left));
    {
        RunningQuillon q;
        ASSERT_NE(q.window, nullptr);
        EXPECT_TRUE(WaitFor([&] { return boosted.PriorityClass() == BELOW_NORMAL_PRIORITY_CLASS; }, 15000))
            << std::hex << boosted.PriorityClass();
        EXPECT_TRUE(WaitFor([&] { return sleeper.SuspendCount() == 0; }, 15000));
        EXPECT_TRUE(boosted.Send("ping 2"));
        // The user is told in the ticker.
        EXPECT_TRUE(WaitFor([&] {
            HWND ticker = FindWindowExW(q.window, nullptr, L"QuillonTicker", nullptr);
            return ticker && IsWindowVisible(ticker);
        }, 5000)) << "no ticker line";
        SaveWindowShot(q.window, L"journal_restored");
        EXPECT_TRUE(ReadJournal().empty()) << "emptied once undone";
        ASSERT_TRUE(q.Close());
    }
    EXPECT_TRUE(ReadJournal().empty()) << "a clean close leaves an empty journal";
    EXPECT_EQ(boosted.PriorityClass(), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(sleeper.SuspendCount(), 0u);
}

}  // namespace
}  // namespace quillon::e2e
