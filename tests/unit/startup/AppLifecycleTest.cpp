/*
 * Drives the application's start, show, message, close and session-end handlers against fakes and
 * checks which steps run, in what order and how often. A Process joins a FakeMutex to a
 * TAppLifecycle whose steps append names to a log, so a sequence is compared as a list of strings.
 * Processes built on the same FakeSession see the same mutex names and sent messages, which lets
 * one test play two running instances. In a typical run InitInstance takes the mutex and loads the
 * settings, and FormClose or WMQueryEndSession saves them and releases it. Tests clear the log
 * between phases so that each comparison covers one phase.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "startup/AppLifecycle.h"

namespace quillon::startup {
namespace {

// Mutexes of one fake session, shared by the "processes" of a test.
struct FakeSession {
    // Names currently held in the session. Create refuses a name that is already here, so a name
    // appears at most once.
    std::vector<std::string> names;
    std::vector<std::string> sent;  // mailbox|recipient|text
};

class FakeMutex final : public IInstanceMutex {
public:
    FakeSession& session;
    explicit FakeMutex(FakeSession& s) : session(s) {}
    bool OpenExisting(const std::string& name) override {
        for (const auto& n : session.names)
            if (n == name) return true;
        return false;
    }
    TCreateResult Create(const std::string& name) override {
        // A refused Create leaves held_ untouched, so Held stays false and a later Close cannot
        // remove the other process's name.
        if (OpenExisting(name)) return TCreateResult::AlreadyExists;
        session.names.push_back(name);
        held_ = name;
        return TCreateResult::Created;
    }
    void Close() override {
        // Only this call gives the name back; destroying a FakeMutex leaves it in the session. A
        // test that wants a free name must therefore bring the lifecycle to its release.
        std::erase(session.names, held_);
        held_.clear();
    }
    bool Held() const override { return !held_.empty(); }

private:
    std::string held_;
};

// One process: a lifecycle whose steps write their names into `log`.
struct Process {
    // Declared before life because members are initialised in this order and life is constructed
    // from the mutex.
    FakeMutex mutex;
    TAppLifecycle life;
    std::vector<std::string> log;
    // Stands for the state of the settings file: LoadSettings and ReopenSettings set it,
    // SaveSettings clears it, and the lifecycle reads it through SettingsOpen.
    bool settingsOpen = false;
    bool firstStart = false;
    bool hideSwitch = false;
    bool autoUpdate = false;

    // The steps capture this, so a copied or moved Process would go on writing into the log of the
    // object it came from.
    explicit Process(FakeSession& s)
        : mutex(s), life(mutex, [&s](const std::string& box, const std::string& to, const std::string& text) {
              s.sent.push_back(box + "|" + to + "|" + text);
          }) {
        TLifecycleSteps& st = life.steps;
        // The inner lambda keeps just the pointer to name, which works because rec is given string
        // literals that live as long as the program.
        auto rec = [this](const char* name) { return [this, name] { log.push_back(name); }; };
        st.SetHourglass = [this](bool on) { log.push_back(on ? "hourglass" : "arrow"); };
        st.Beep = rec("beep");
        st.LoadSettings = [this] {
            log.push_back("load");
            settingsOpen = true;
        };
        st.IsFirstStart = [this] { return firstStart; };
        st.PrepareFirstStart = rec("prepareFirstStart");
        st.PostAfterShow = rec("postAfterShow");
        st.StartTour = rec("tour");
        st.RegisterHotkey = rec("hotkey");
        st.HasHideSwitch = [this] { return hideSwitch; };
        st.HideToTray = rec("hideToTray");
        st.AutoUpdateOn = [this] { return autoUpdate; };
        st.EnableUpdateTimer = rec("updateTimer");
        // The delay is logged and the continuation runs at once, so a delayed action shows up in
        // the log straight after its "later" entry without waiting.
        st.RunLater = [this](unsigned ms, std::function<void()> then) {
            log.push_back("later" + std::to_string(ms));
            then();
        };
        st.RestoreFromTray = rec("restoreFromTray");
        st.LiftAboveOthers = rec("lift");
        st.SetApplicationCloses = rec("closes");
        st.StopFinder = rec("stopFinder");
        st.CancelVirusTask = rec("cancelVirus");
        st.StopTimers = rec("stopTimers");
        st.FreeMonitors = rec("freeMonitors");
        st.DeactivateReceiver = rec("deactivateReceiver");
        st.RestorePriorities = rec("restorePriorities");
        st.FreeTable = rec("freeTable");
        st.DisableUpdateTimer = rec("disableUpdateTimer");
        st.SettingsOpen = [this] { return settingsOpen; };
        st.SaveSettings = [this] {
            log.push_back("save");
            settingsOpen = false;
        };
        st.SetDoNotShowMessages = rec("noMessages");
        st.SavePlacement = rec("savePlacement");
        st.ReopenSettings = [this] {
            log.push_back("reopen");
            settingsOpen = true;
        };
        st.ClearDoNotShowMessages = rec("messagesAgain");
    }
    int Count(const std::string& step) const { return static_cast<int>(std::count(log.begin(), log.end(), step)); }
};

using Log = std::vector<std::string>;

TEST(AppLifecycle, SecondStartHandsOverAndTouchesNothing) {
    FakeSession session;
    Process first(session);
    ASSERT_TRUE(first.life.InitInstance());
    EXPECT_EQ(first.log, (Log{"hourglass", "load", "arrow"}));
    EXPECT_TRUE(first.mutex.Held());
    EXPECT_FALSE(first.life.FbOtherInstanceActivated);

    Process second(session);
    EXPECT_FALSE(second.life.InitInstance());
    EXPECT_TRUE(second.life.FbOtherInstanceActivated);
    EXPECT_TRUE(second.life.FNoFinalDeInit);
    EXPECT_TRUE(second.log.empty()) << "no settings opened, nothing written";
    // The entry reads mailbox, recipient, text: the second start sends the activation text to
    // REDAROD on the local machine, written as a dot.
    EXPECT_EQ(session.sent, (Log{"REDAROD|.|OU###OBO###KZ###FJ"}));
    EXPECT_FALSE(second.mutex.Held());

    // closing the handed-over start saves nothing and keeps the first's mutex
    second.life.FormClose();
    EXPECT_EQ(second.Count("save"), 0);
    // Just the first process's name is left, so neither the refused start nor its close changed
    // the session.
    EXPECT_EQ(session.names, Log{"Quillon1"});
}

TEST(AppLifecycle, StartAfterTheFinalSaveRunsAsANewFirstInstance) {
    FakeSession session;
    Process first(session);
    ASSERT_TRUE(first.life.InitInstance());
    // This close has to come before the next start, since the name would otherwise still be taken
    // and the new process would hand over.
    first.life.FormClose();
    EXPECT_FALSE(first.mutex.Held()) << "released in the final save";
    Process next(session);
    EXPECT_TRUE(next.life.InitInstance());
    EXPECT_TRUE(session.sent.empty());
}

TEST(AppLifecycle, StartWhoseCreateFindsTheMutexHandsOverToo) {
    // Both starts missed each other's mutex on open; the slower create finds it.
    struct RacingMutex final : IInstanceMutex {
        bool OpenExisting(const std::string&) override { return false; }
        TCreateResult Create(const std::string&) override { return TCreateResult::AlreadyExists; }
        void Close() override {}
        bool Held() const override { return false; }
    } mutex;
    std::vector<std::string> sent;
    TAppLifecycle life(mutex, [&](const std::string&, const std::string&, const std::string& text) { sent.push_back(text); });
    EXPECT_FALSE(life.InitInstance());
    // Exactly one message goes out on this path too, although the other instance was noticed in
    // Create and not in OpenExisting.
    EXPECT_EQ(sent, Log{kActivationText});
}

TEST(AppLifecycle, SettingsFailureBeepsAndRunsOn) {
    FakeSession session;
    Process p(session);
    p.firstStart = true;
    // Replaces the recording step before InitInstance runs. It logs by itself so that the order
    // around the exception can still be checked.
    p.life.steps.LoadSettings = [&] {
        p.log.push_back("load");
        throw std::runtime_error("unreadable");
    };
    EXPECT_TRUE(p.life.InitInstance()) << "the program runs with what it read";
    // The arrow cursor comes back before the beep even though loading threw, and prepareFirstStart
    // is missing although firstStart is true.
    EXPECT_EQ(p.log, (Log{"hourglass", "load", "arrow", "beep"})) << "the rest of the loading is skipped";
    // The flag stays false because the exception ends the loading before the first-start answer is
    // taken over.
    EXPECT_FALSE(p.life.FbFirstStart);
}

TEST(AppLifecycle, FirstStartPreparesHotkeyAndWidthThenStartsTheTourOnce) {
    FakeSession session;
    Process p(session);
    p.firstStart = true;
    p.hideSwitch = true;
    p.autoUpdate = true;
    ASSERT_TRUE(p.life.InitInstance());
    EXPECT_EQ(p.log, (Log{"hourglass", "load", "prepareFirstStart", "arrow"}));
    p.log.clear();

    p.life.FormShow();
    p.life.FormShow();  // showing again from the tray posts nothing
    EXPECT_EQ(p.log, Log{"postAfterShow"});
    p.log.clear();
    p.life.WMAfterShow();
    p.life.WMAfterShow();
    // Two calls give one set of entries: the tour starts first, then the hotkey, the tray and the
    // update timer follow.
    EXPECT_EQ(p.log, (Log{"tour", "hotkey", "hideToTray", "updateTimer"}));
    EXPECT_TRUE(p.life.FFirstStartInfoShowed);
}

TEST(AppLifecycle, AfterShowOfALaterStartAndAFailingUpdateStep) {
    FakeSession session;
    Process p(session);
    ASSERT_TRUE(p.life.InitInstance());
    // This step is asked after the hotkey is registered, so the exception must neither undo that
    // nor leave WMAfterShow.
    p.life.steps.AutoUpdateOn = [] () -> bool { throw std::runtime_error("no timer"); };
    p.log.clear();
    p.life.FormShow();
    EXPECT_NO_THROW(p.life.WMAfterShow());
    EXPECT_EQ(p.log, (Log{"postAfterShow", "hotkey"})) << "no tour, no tray without the switch";
}

TEST(AppLifecycle, OnlyActivationTextsBringTheWindowToTheFront) {
    struct Case {
        const char* text;
        bool activates;
    } cases[] = {
        {"OU###OBO###KZ###FJ\r\n", true},  // what a second start sends, as received
        {"TF##\r\n", true},
        {"TF##anything", true},
        {"tf##\r\n", false},  // case-sensitive
        {" TF##", false},
        {"OU###OBO###KZ###F", false},
        {"", false},
        {"Hallo\r\n", false},
    };
    // A match is made at the start of the text, so a trailing CR LF or other characters do no
    // harm, while a leading blank or a missing last letter does. InitInstance is not called here:
    // activation works without it.
    for (const Case& c : cases) {
        FakeSession session;
        Process p(session);
        p.life.ReceiverNewMessage("PC", "user", c.text);
        EXPECT_EQ(p.log, c.activates ? (Log{"later200", "restoreFromTray", "lift"}) : Log{}) << c.text;
    }
}

TEST(AppLifecycle, CloseRunsTheShutdownInOrderAndSavesOnce) {
    FakeSession session;
    Process p(session);
    ASSERT_TRUE(p.life.InitInstance());
    p.log.clear();
    p.life.FormClose();
    // The update timer is switched off before the save, and the table is freed after it. The
    // window placement is not among the steps of a normal close.
    EXPECT_EQ(p.log, (Log{"closes", "stopFinder", "cancelVirus", "stopTimers", "freeMonitors", "deactivateReceiver",
                          "restorePriorities", "disableUpdateTimer", "save", "freeTable"}));
    EXPECT_FALSE(p.mutex.Held());
    p.life.FormClose();
    // This text would activate the window in a running instance, so the zero count below shows
    // that the close has switched activation off.
    p.life.ReceiverNewMessage("PC", "user", "TF##");
    EXPECT_EQ(p.Count("save"), 1);
    EXPECT_EQ(p.Count("restoreFromTray"), 0) << "no activation after the shutdown";
}

TEST(AppLifecycle, SessionEndSavesOnceAndSilencesDialogs) {
    FakeSession session;
    Process p(session);
    ASSERT_TRUE(p.life.InitInstance());
    p.log.clear();
    p.life.WMQueryEndSession();
    // Unlike FormClose, the query leaves monitors, receiver and table alone, because the session
    // end may still be refused and the program must then be able to go on.
    EXPECT_EQ(p.log, (Log{"disableUpdateTimer", "save", "savePlacement", "noMessages"}));
    EXPECT_FALSE(p.mutex.Held());
    p.life.WMQueryEndSession();  // asked again after another program refused the first end
    // The save is skipped this time but the rest of the shutdown still runs, hence one
    // restorePriorities.
    p.life.FormClose();
    EXPECT_EQ(p.Count("save"), 1) << "closing after the session-end save does not save again";
    EXPECT_EQ(p.Count("restorePriorities"), 1) << "but priorities still go back";
}

TEST(AppLifecycle, CancelledSessionEndGoesOnAsBefore) {
    FakeSession session;
    Process p(session);
    p.autoUpdate = true;
    ASSERT_TRUE(p.life.InitInstance());
    p.life.WMQueryEndSession();
    // Takes back what the query did: the mutex is acquired again, dialogs are allowed, the
    // settings are reopened and the update timer is restarted.
    p.life.WMEndSession(false);  // another program refused the end
    EXPECT_TRUE(p.mutex.Held()) << "the running instance again";
    FakeMutex second(session);
    EXPECT_FALSE(TAppLifecycle(second, nullptr).InitInstance()) << "a second start hands over";
    EXPECT_EQ(p.Count("messagesAgain"), 1);
    EXPECT_EQ(p.Count("reopen"), 1);
    // WMAfterShow is never called in this test, so the single entry comes from the cancelled
    // session end.
    EXPECT_EQ(p.Count("updateTimer"), 1);
    p.life.FormClose();
    // One save belongs to the query and one to this close. Reopening the settings is what makes
    // the second one due.
    EXPECT_EQ(p.Count("save"), 2) << "the close saves what changed after the cancelled end";

    // Can start as a first instance in the same session because p released the name in its close.
    Process q(session);
    ASSERT_TRUE(q.life.InitInstance());
    q.life.WMQueryEndSession();
    q.life.WMEndSession(true);  // the session really ends
    EXPECT_EQ(q.Count("reopen"), 0);
    EXPECT_EQ(q.Count("messagesAgain"), 0);
    EXPECT_FALSE(q.mutex.Held());
}

TEST(AppLifecycle, SaveThatThrowsIsNotRepeated) {
    FakeSession session;
    Process p(session);
    ASSERT_TRUE(p.life.InitInstance());
    int saves = 0;
    // Throws without clearing settingsOpen, so SettingsOpen still answers true afterwards. The
    // count of one therefore shows that the attempt itself is remembered, not just its success.
    p.life.steps.SaveSettings = [&] {
        ++saves;
        throw std::runtime_error("disk full");
    };
    // A failed save reaches the caller, whereas a failed load ends in a beep and a failed update
    // step is swallowed.
    EXPECT_THROW(p.life.WMQueryEndSession(), std::runtime_error);
    p.life.FinalDeInit();
    EXPECT_EQ(saves, 1);
}

TEST(AppLifecycle, EmptyStepsAreSkipped) {
    FakeSession session;
    FakeMutex mutex(session);
    // Neither steps nor a sender are set, so each handler below has to cope with empty functions
    // while still managing the mutex.
    TAppLifecycle life(mutex, nullptr);
    EXPECT_TRUE(life.InitInstance());
    life.FormShow();
    life.WMAfterShow();
    life.ReceiverNewMessage("", "", "TF##");
    life.WMQueryEndSession();
    life.FormClose();
    FakeMutex other(session);
    TAppLifecycle next(other, nullptr);
    EXPECT_TRUE(next.InitInstance()) << "the first released its mutex";
    FakeMutex another(session);
    EXPECT_FALSE(TAppLifecycle(another, nullptr).InitInstance()) << "hands over without a sender";
}

}  // namespace
}  // namespace quillon::startup
