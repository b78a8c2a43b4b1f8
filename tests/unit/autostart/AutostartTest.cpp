/*
 * Checks the switch that starts the program at Windows logon, in two layers. The button tests run
 * TAutostart against an in-memory scheduler and a scripted dialog host: a press looks for the
 * task, creates or deletes it, reports success in a message and sets the caption from what the
 * scheduler then holds. The path tests call the quoting and XML builders directly and need no
 * scheduler. Both layers expect a refusal when a text could break out of its place.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "autostart/Autostart.h"
#include "fakes/FakeDialogHost.h"

namespace quillon {
namespace {

using test::Click;
using test::FakeDialogHost;

// The task scheduler of one user: creating needs elevation when `elevated` is false and the
// task asks for the highest privileges; deleting a task created elevated needs it too.
class FakeTasks final : public IAutostartTasks {
public:
    std::set<std::string> tasks;
    bool elevated = true;
    bool serviceDown = false;  // every call fails
    // Only TaskExists throws. Since a press asks for the task first, that is enough to make the
    // whole press fail at its start.
    bool throws = false;
    TLogonTask lastCreated;
    int creates = 0, deletes = 0;

    bool TaskExists(const std::string& name) override {
        if (throws) throw std::runtime_error("COM");
        return !serviceDown && tasks.count(name) > 0;
    }
    // Counts the attempt and keeps the request before deciding, so a test can inspect a creation
    // that was refused. A task without HighestPrivileges would succeed even when not elevated.
    bool CreateLogonTask(const TLogonTask& task) override {
        ++creates;
        lastCreated = task;
        if (serviceDown || (task.HighestPrivileges && !elevated)) return false;
        tasks.insert(task.Name);
        return true;
    }
    // Refuses every deletion without elevation, whatever privileges the task was made with.
    // Erasing a name that is absent still returns true.
    bool DeleteTask(const std::string& name) override {
        ++deletes;
        if (serviceDown || !elevated) return false;
        tasks.erase(name);
        return true;
    }
};

class AutostartTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the fakes and both buttons must stay above
    // the objects constructed from them.
    FakeTasks tasks;
    FakeDialogHost host;
    ui::TButton btnReset{"btnResetMessageIDArray"};
    TMessageDialogs messages{host, btnReset};
    ui::TGlowButton btn{"btnRunAsWindowsTask", "Quillon mit Windows starten"};
    TAutostart autostart{tasks, messages, btn, "C:\\Program Files\\Velmora\\Quillon.exe"};

    // The OK is queued before the click because the message is shown and answered inside the click
    // handler. Tests expecting silence call the handler directly and queue nothing.
    void Press() {
        host.reactions.push_back(Click(ui::tdbOK));
        autostart.btnRunAsWindowsTaskClick();
    }
};

// The caption names the next action, not the present state: with the task present it offers
// "NICHT". The third step replaces the set with a name differing in case and by a trailing x,
// which must count as absent.
TEST_F(AutostartTest, CaptionTellsWhatPressingWillDo) {
    autostart.UpdateAutostartButton();
    EXPECT_EQ(btn.Caption, "Quillon mit Windows starten");
    tasks.tasks.insert("VelmoraQuillon1");
    autostart.UpdateAutostartButton();
    EXPECT_EQ(btn.Caption, "Quillon NICHT mit Windows starten");
    tasks.tasks = {"velmoraquillon1x", "Other"};  // only the exact task counts
    autostart.UpdateAutostartButton();
    EXPECT_EQ(btn.Caption, "Quillon mit Windows starten");
}

// The message and the changed caption are both expected after one press, so the caption is
// refreshed without a separate UpdateAutostartButton call.
TEST_F(AutostartTest, PressCreatesTheHiddenLogonTaskWithHighestPrivileges) {
    Press();
    EXPECT_EQ(tasks.lastCreated.Name, "VelmoraQuillon1");
    EXPECT_EQ(tasks.lastCreated.ProgramPath, "C:\\Program Files\\Velmora\\Quillon.exe");
    EXPECT_EQ(tasks.lastCreated.Arguments, "-hide");
    EXPECT_TRUE(tasks.lastCreated.HighestPrivileges);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].header, "Quillon - Info");
    EXPECT_EQ(host.shown[0].text, "Velmora Quillon wird <b>jetzt automatisch</b> mit Windows gestartet");
    EXPECT_EQ(btn.Caption, "Quillon NICHT mit Windows starten");
}

TEST_F(AutostartTest, PressWithTaskPresentRemovesItAndSaysSo) {
    tasks.tasks.insert("VelmoraQuillon1");
    Press();
    EXPECT_TRUE(tasks.tasks.empty());
    EXPECT_EQ(tasks.creates, 0);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].text, "Velmora Quillon wird <b>nicht mehr mit Windows</b> gestartet");
    EXPECT_EQ(btn.Caption, "Quillon mit Windows starten");
}

// The three stages share one fixture, so creates and deletes keep counting and the task inserted
// in the second stage is still in the set during the third.
TEST_F(AutostartTest, FailuresAreSilentAndTheCaptionShowsTheTruth) {
    // Without elevation: creating fails, no message, the caption stays.
    tasks.elevated = false;
    autostart.btnRunAsWindowsTaskClick();
    EXPECT_EQ(tasks.creates, 1);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(btn.Caption, "Quillon mit Windows starten");

    // A task made elevated cannot be removed now: no claim that it was, the caption keeps "NICHT".
    tasks.tasks.insert("VelmoraQuillon1");
    autostart.btnRunAsWindowsTaskClick();
    EXPECT_EQ(tasks.deletes, 1);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(btn.Caption, "Quillon NICHT mit Windows starten");

    // No task service at all, or one that throws: silence and the "create" caption.
    for (const bool throws : {false, true}) {
        // Each round has exactly one kind of failure: first a service that answers false, then one
        // that throws. The task is still stored, yet it can't be seen, so the caption falls back
        // to offering creation.
        tasks.serviceDown = !throws;
        tasks.throws = throws;
        // The placeholder proves that the click writes the caption again even after a failure;
        // otherwise an old text could pass.
        btn.Caption = "?";
        autostart.btnRunAsWindowsTaskClick();
        EXPECT_TRUE(host.shown.empty());
        EXPECT_EQ(btn.Caption, "Quillon mit Windows starten");
    }
}

// A path must be absolute, by drive or by server share, and may hold no double quote or line
// break. A double quote would end the quoted part early and turn the rest into arguments.
TEST(AutostartPath, QuotedOnlyWhenItCannotChangeTheCommand) {
    struct Case {
        const char* path;
        const char* quoted;  // nullptr: refused
    } cases[] = {
        {"C:\\Program Files\\Velmora\\Quillon.exe", "\"C:\\Program Files\\Velmora\\Quillon.exe\""},
        {"d:\\it's mine\\Quillon.exe", "\"d:\\it's mine\\Quillon.exe\""},  // single quote is harmless
        {"\\\\server\\share\\Quillon.exe", "\"\\\\server\\share\\Quillon.exe\""},
        {"C:\\a\" -evil \"b.exe", nullptr},
        {"C:\\a\nb.exe", nullptr},
        {"Quillon.exe", nullptr},
        {"", nullptr},
        {"C:", nullptr},
    };
    for (const auto& c : cases) {
        const auto q = QuotedProgramPath(c.path);
        if (c.quoted) {
            ASSERT_TRUE(q.has_value()) << c.path;
            EXPECT_EQ(*q, c.quoted);
        } else {
            EXPECT_FALSE(q.has_value()) << c.path;
        }
    }
}

// The path is quoted first and escaped for XML afterwards, so its own quotes appear as &quot; in
// the command. The user name is escaped in the same way.
TEST(AutostartPath, TaskXmlKeepsEveryTextInsideItsField) {
    const auto xml = LogonTaskXml(TLogonTask{"VelmoraQuillon1", "C:\\Tools & <Co>\\it's\\Quillon.exe", "-hide", true},
                                  "PC\\Anna & Ben");
    ASSERT_TRUE(xml.has_value());
    EXPECT_NE(xml->find("<Command>&quot;C:\\Tools &amp; &lt;Co&gt;\\it&apos;s\\Quillon.exe&quot;</Command>"),
              std::string::npos) << *xml;
    EXPECT_NE(xml->find("<Arguments>-hide</Arguments>"), std::string::npos);
    EXPECT_NE(xml->find("<LogonTrigger>\r\n      <Enabled>true</Enabled>\r\n      <UserId>PC\\Anna &amp; Ben</UserId>"),
              std::string::npos);
    EXPECT_NE(xml->find("<RunLevel>HighestAvailable</RunLevel>"), std::string::npos);
    EXPECT_NE(xml->find("<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>"), std::string::npos) << "a tray program runs for days";
    EXPECT_EQ(xml->find("<Exec>", xml->find("</Exec>")), std::string::npos) << "exactly one action";

    // An empty user or empty arguments leave the element out altogether rather than writing an
    // empty one.
    const auto anyUser = LogonTaskXml(TLogonTask{"T", "C:\\q.exe", "", false}, "");
    ASSERT_TRUE(anyUser.has_value());
    EXPECT_EQ(anyUser->find("<UserId>"), std::string::npos);
    EXPECT_EQ(anyUser->find("<Arguments>"), std::string::npos);
    EXPECT_NE(anyUser->find("<RunLevel>LeastPrivilege</RunLevel>"), std::string::npos);

    // One unacceptable field is enough to get no XML at all: here a quote in the path, then a line
    // break in the arguments.
    EXPECT_FALSE(LogonTaskXml(TLogonTask{"T", "C:\\a\"b.exe", "-hide", true}, "").has_value());
    EXPECT_FALSE(LogonTaskXml(TLogonTask{"T", "C:\\q.exe", "-hide\r\n", true}, "").has_value());
}

}  // namespace
}  // namespace quillon
