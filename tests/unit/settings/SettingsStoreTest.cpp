/*
 * Runs the settings store through whole program lives: open, load, change, save, close and start
 * again. The store holds no widgets; it reads into and writes from the fixture's models and
 * reports through hooks, which the fixture records as a text of events. Destroying the store while
 * the models live on stands for a restart, so a test must put the models back to their design
 * values before it can prove that something came from the file. The written file is compared byte
 * for byte where its layout counts, and otherwise read back through a separate INI object.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../fakes/FakeDialogHost.h"
#include "platform/Locale.h"
#include "scheduler/ShortCut.h"
#include "settings/SettingsStore.h"
#include "util/FileIO.h"

namespace quillon {
namespace {

using test::Click;

const TDateTime kStart{2024, 12, 14, 8, 30, 0};

// The models of the window the store reads into, at their design values.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("quillon_settings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "Quillon.ini").string();
        edtHKOptimize.HotKey = ShortCut('O', scCtrl | scAlt);
        // 55 and 20 differ from the 70 and 40 that a reset sets, so a reset that does nothing
        // cannot pass.
        tbMemory.Position = 55;
        tbCPU.Position = 20;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void Put(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string FileBytes() {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path_, bytes, 1 << 20));
        return bytes;
    }

    // Builds the store on first use and returns the same one afterwards. After store_.reset() the
    // next call builds a new store on the same models, which is how the tests restart the program.
    TSettingsStore& Store() {
        if (!store_) {
            TSettingsHooks hooks;
            // The hooks read the fixture's members when called, not when set up, so a test can
            // change a panel height later and the store sees it.
            hooks.ListsLeftPanelHeight = [this] { return leftPanel; };
            hooks.ListsRightPanelHeight = [this] { return rightPanel; };
            hooks.GetGUIMode = [this] { return guiMode; };
            hooks.SetGUIMode = [this](int m) { guiMode = m; };
            hooks.MemoryLimitPositionChanged = [this](double p) { events += "mem" + std::to_string(int(p)) + ";"; };
            hooks.CPULimitPositionChanged = [this](double p) { events += "cpu" + std::to_string(int(p)) + ";"; };
            hooks.OnlyProtectSwitchedOff = [this] { events += "lists;"; };
            // Goes through store_, which is assigned only once the constructor has returned, so
            // this hook must not be called during construction.
            hooks.LoadActiveProfile = [this] { events += "profile " + store_->FActiveProfileName + ";"; };
            hooks.SaveActiveProfile = [this] { events += "save profile;"; };
            store_ = std::make_unique<TSettingsStore>(
                TSettingsViews{messages, btnReset, balloonCount, cbAutoUpdate, cbShowBalloon, pabHeight, subHeight,
                               edtHKOptimize, cbHotkeyOptimize, tbMemory, tbCPU, cbOnlyProtect, lists, flags},
                std::move(hooks));
        }
        return *store_;
    }

    // The start-up sequence of the first instance.
    bool Start() {
        TSettingsStore& s = Store();
        // The order counts: loading needs the open file, and the access values are written before
        // the first-start marker, which gives the section order Access, General in a new file.
        // Flush then puts both on disk.
        s.OpenSettingsFile(path_, kStart);
        s.LoadSettings();
        s.ReadAccessValues(kStart);
        // Asking also writes the marker VadazoVovKey1=0, so the question is answered with true
        // once per file and the result has to be kept.
        const bool first = s.IsFirstStart();
        EXPECT_TRUE(s.Flush());
        return first;
    }

    std::filesystem::path dir_;
    std::string path_;
    test::FakeDialogHost host;
    ui::TButton btnReset{"btnResetMessageIDArray", "Ausgeblendete Nachrichten reaktivieren"};
    // Uses host and btnReset, so it must be declared after them; members are built in the order of
    // declaration.
    TMessageDialogs messages{host, btnReset};
    int balloonCount = 0;
    ui::TCheckBox cbAutoUpdate{"cbVLRD_AutoCheckUpdate"};
    ui::TCheckBox cbShowBalloon{"cbOptionShowBalloon", "", true};
    int pabHeight = 180, subHeight = 180;
    // Stored splitter heights are limited to half of these, here 300, so the usual 180 passes
    // unchanged.
    int leftPanel = 600, rightPanel = 600;
    ui::THotKeyField edtHKOptimize;
    ui::TCheckBox cbHotkeyOptimize{"cbHotkeyOptimize"};
    ui::TRealTrackBar tbMemory, tbCPU;
    ui::TCheckBox cbOnlyProtect{"cbOnlyBoostAndProtect"};
    GermanLocale locale;
    TWindowFlags flags;
    // Takes locale and flags, which therefore come first.
    TTreatmentLists lists{locale, flags};
    int guiMode = 1;
    std::string events;
    // Declared last so that it is destroyed first, while the models it refers to still exist.
    std::unique_ptr<TSettingsStore> store_;
};

TEST_F(SettingsStoreTest, FirstStartGivesDefaultsAndWritesOnlyTheStartKeys) {
    cbAutoUpdate.Checked = true;  // design values the file would override
    EXPECT_TRUE(Start());
    EXPECT_FALSE(btnReset.Enabled) << "no Messages section: nothing hidden";
    for (const TMessageIDRecord& rec : messages.FMessageIDArray) {
        EXPECT_TRUE(rec.DoShow);
        EXPECT_EQ(rec.AnswerWith, 0) << "answers stay as created when the section is missing";
    }
    // A missing key sets the box to its default of false instead of leaving the design value, so
    // loading overwrites the models even when the file is empty.
    EXPECT_FALSE(cbAutoUpdate.Checked);
    EXPECT_TRUE(cbShowBalloon.Checked);
    EXPECT_EQ(balloonCount, 0);
    EXPECT_EQ(pabHeight, 180);
    EXPECT_EQ(subHeight, 180);
    EXPECT_EQ(ShortCutToText(edtHKOptimize.HotKey), "Strg+Alt+O");
    EXPECT_FALSE(cbHotkeyOptimize.Checked);
    EXPECT_EQ(guiMode, 1);
    // Only the profile hook has fired: loading does not report limit changes or rebuild the lists.
    EXPECT_EQ(events, "profile Standard;");
    EXPECT_EQ(Store().FLastCheck, "14.12.2024 08:30:00");
    EXPECT_EQ(FileBytes(),
              "[Access]\r\nLast Used=14.12.2024 08:30:00\r\nCrash=1\r\n\r\n[General]\r\nVadazoVovKey1=0\r\n");
}

TEST_F(SettingsStoreTest, ShutdownWritesEveryKeyInTheFileFormat) {
    Start();
    EXPECT_TRUE(Store().FinalSave());
    // The golden file: start keys first, then the shutdown's keys in the order they are written.
    std::string golden;
    ASSERT_TRUE(ReadWholeFile(std::string(QUILLON_TEST_DATA) + "/settings/first_start_closed.ini", golden, 1 << 20));
    // An exact comparison, so a new key, another default or another writing order means the golden
    // file has to change too.
    EXPECT_EQ(FileBytes(), golden);
    // The profile is saved as part of the shutdown, and once only.
    EXPECT_EQ(events, "profile Standard;save profile;");
}

TEST_F(SettingsStoreTest, SecondStartReadsBackWhatTheFirstSaved) {
    Start();
    // Every value set from here on differs from its default, so a key that is not saved or not
    // read shows up after the restart.
    messages.FMessageIDArray[21] = {false, 7};
    messages.FMessageIDArray[99] = {false, 1};
    balloonCount = 3;
    cbAutoUpdate.Checked = true;
    cbShowBalloon.Checked = false;
    pabHeight = 150;
    subHeight = 210;
    edtHKOptimize.HotKey = ShortCut(0x78 /* F9 */, scShift | scCtrl);
    cbHotkeyOptimize.Checked = true;
    guiMode = 2;
    Store().FActiveProfileName = "Spiele für Kinder";
    ASSERT_TRUE(Store().FinalSave());
    EXPECT_FALSE(Store().IsOpen());
    // A second shutdown path (session end, then close) finds the file closed and writes nothing.
    const std::string saved = FileBytes();
    // With the file gone and a box changed, a second save that wrote anything would bring the file
    // back. The saved bytes are put back afterwards for the next run.
    std::filesystem::remove(path_);
    cbAutoUpdate.Checked = false;
    EXPECT_TRUE(Store().FinalSave());
    EXPECT_FALSE(std::filesystem::exists(path_));
    Put(saved);

    // Another run of the program.
    store_.reset();
    // The models survive the store, so they go back to design values here; without that the checks
    // below could pass on leftovers from the first run.
    messages.FMessageIDArray = {};
    balloonCount = 0;
    cbAutoUpdate.Checked = cbHotkeyOptimize.Checked = false;
    cbShowBalloon.Checked = true;
    pabHeight = subHeight = 180;
    edtHKOptimize.HotKey = ShortCut('O', scCtrl | scAlt);
    guiMode = 1;
    events.clear();
    EXPECT_FALSE(Start()) << "only the first start is the first start";
    // Messages 21 and 99 were saved as hidden, which is enough to enable the button.
    EXPECT_TRUE(btnReset.Enabled);
    EXPECT_EQ(messages.FMessageIDArray[21].DoShow, false);
    EXPECT_EQ(messages.FMessageIDArray[21].AnswerWith, 7);
    EXPECT_EQ(messages.FMessageIDArray[99].AnswerWith, 1);
    EXPECT_TRUE(messages.FMessageIDArray[20].DoShow);
    EXPECT_EQ(messages.FMessageIDArray[20].AnswerWith, 0) << "as the first run left it";
    EXPECT_EQ(balloonCount, 3);
    EXPECT_TRUE(cbAutoUpdate.Checked);
    EXPECT_FALSE(cbShowBalloon.Checked);
    EXPECT_EQ(pabHeight, 150);
    EXPECT_EQ(subHeight, 210);
    // The shortcut travels through the file as text, so both directions of the conversion are
    // checked, including the order of the modifier names.
    EXPECT_EQ(ShortCutToText(edtHKOptimize.HotKey), "Umsch+Strg+F9");
    EXPECT_TRUE(cbHotkeyOptimize.Checked);
    EXPECT_EQ(guiMode, 2);
    EXPECT_EQ(events, "profile Spiele für Kinder;");
}

TEST_F(SettingsStoreTest, HiddenMessageStaysHiddenAcrossARestart) {
    Start();
    // Queues the answer for the one dialog expected in this test. Ticking the box stores both the
    // hidden state and the No that was given.
    host.reactions.push_back(Click(ui::tdbNo, /*tickDoNotShowAgain=*/true));
    EXPECT_EQ(messages.MsgQuestionWithID("Frage?", 21, ui::mrYes), ui::mrNo);
    ASSERT_TRUE(Store().FinalSave());
    store_.reset();
    messages.FMessageIDArray = {};
    Start();
    // No further reaction is queued. The default answer offered is Yes, so the No can only be the
    // stored one.
    EXPECT_EQ(messages.MsgQuestionWithID("Frage?", 21, ui::mrYes), ui::mrNo) << "answered without a dialog";
    // The host outlives the store, so its count covers both runs: one dialog before the restart,
    // none after.
    EXPECT_EQ(host.shown.size(), 1u);
}

TEST_F(SettingsStoreTest, BadValuesReadAsTheirDefaults) {
    // Each value is either no number, out of range or impossible, next to valid ones such as 6=0
    // that must still be taken. One bad value must not spoil its neighbours.
    Put("[Messages]\r\n5=no\r\n5res=x\r\n6=0\r\n6res=\r\nRookie=many\r\n"
        "[Settings]\r\nAutoupdate=yes\r\nShowBalloon=0\r\nSplitterLists=5000\r\nSplitterListsRight=-3\r\nGUIMode=7\r\n"
        "[Hotkeys]\r\nOptimize=Strg+Banane\r\n"
        "[Hotkey Status]\r\nOptimize=1\r\n"
        "[Access]\r\nLastCheck=31.02.2024 10:00:00\r\nShowMain=2\r\n"
        "[General]\r\nVadazoVovKey1=nein\r\n");
    // Half of 500 is 250, which is what the stored 5000 has to be cut to.
    leftPanel = 500;
    EXPECT_TRUE(Start()) << "a marker that is no number reads as true";
    EXPECT_TRUE(messages.FMessageIDArray[5].DoShow);
    // The Messages section exists here, so an unreadable answer reads as 6; with the section
    // missing, as on a first start, the answers keep their 0.
    EXPECT_EQ(messages.FMessageIDArray[5].AnswerWith, 6);
    EXPECT_FALSE(messages.FMessageIDArray[6].DoShow);
    EXPECT_EQ(messages.FMessageIDArray[6].AnswerWith, 6);
    // Message 6 is hidden by its valid 0, and one hidden message enables the button.
    EXPECT_TRUE(btnReset.Enabled);
    EXPECT_EQ(balloonCount, 0);
    EXPECT_FALSE(cbAutoUpdate.Checked);
    EXPECT_FALSE(cbShowBalloon.Checked);
    EXPECT_EQ(pabHeight, 250) << "at most half of its panel";
    EXPECT_EQ(subHeight, -3) << "a stored height below the panel's half is taken; the window keeps a minimum";
    EXPECT_EQ(guiMode, 7) << "the look decides what an unknown number means";
    // The bad text clears the field; it does not fall back to the design shortcut Strg+Alt+O.
    EXPECT_EQ(edtHKOptimize.HotKey, 0) << "text that is no shortcut: empty hotkey field";
    EXPECT_TRUE(cbHotkeyOptimize.Checked);
    EXPECT_EQ(Store().FLastCheck, "14.12.2024 08:30:00") << "impossible date: time of this start";
    // Any non-zero number counts as true, so the stored 2 does.
    EXPECT_TRUE(Store().FShowMain);
}

TEST_F(SettingsStoreTest, CorruptOrHostileFilesNeverStopTheStart) {
    // The contents range from NUL bytes and a cut-off line to very long runs of one character and
    // a number far beyond an int.
    const std::string files[] = {
        std::string("\0\0\0\0", 4),
        "\xFF\xFE\x00",                                       // UTF-16 mark and half a unit
        "[Messages]\r\n0=0\r\n0res=6\r\n1=",                 // cut off mid-file
        std::string(200000, '['),
        "[Settings]\r\nGUIMode=" + std::string(100000, '9'),
        "[Messages]\r\n" + std::string(5000, '=') + "\r\n[",
    };
    for (const std::string& bytes : files) {
        // A new store per file. The message array is not reset, so it carries over from one file
        // to the next, and the check below compares with the array instead of a fixed number.
        store_.reset();
        Put(bytes);
        Start();
        EXPECT_TRUE(Store().FinalSave());
        TIniFile back(path_);
        // The default -1 would show that the key was not written.
        EXPECT_EQ(back.ReadInteger("Messages", "99res", -1), messages.FMessageIDArray[99].AnswerWith);
        // Asked with the default true, so false proves that the marker was written as a readable
        // number whatever the file held before.
        EXPECT_FALSE(back.ReadBool("General", "VadazoVovKey1", true));
    }
}

TEST_F(SettingsStoreTest, NothingHappensWithoutAnOpenFile) {
    // OpenSettingsFile is deliberately not called: loading and saving then return without touching
    // models, hooks or disk.
    Store().LoadSettings();
    Store().SaveSettings();
    Store().ReadAccessValues(kStart);
    EXPECT_FALSE(Store().IsFirstStart());
    // Having nothing to save counts as success, so a shutdown before the file was opened reports
    // no error.
    EXPECT_TRUE(Store().FinalSave());
    EXPECT_EQ(events, "");
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(SettingsStoreTest, ResetMessageIDsShowsHiddenMessagesAgain) {
    Start();
    // Answers Yes and hides message 30, which gives the reset something to undo.
    host.reactions.push_back(Click(ui::tdbYes, true));
    messages.MsgQuestionWithID("Frage?", 30, ui::mrNo);
    EXPECT_TRUE(btnReset.Enabled);
    Store().btnResetMessageIDArrayClick();
    EXPECT_FALSE(btnReset.Enabled);
    // The reset also sets the balloon counter, which stood at 0, to 2.
    EXPECT_EQ(balloonCount, 2);
    for (const TMessageIDRecord& rec : messages.FMessageIDArray) {
        EXPECT_TRUE(rec.DoShow);
        // The reset writes 6 into all answers, unlike the 0 they have when first created.
        EXPECT_EQ(rec.AnswerWith, 6);
    }
    // Answered without the tick, so the message stays visible and the button stays disabled.
    host.reactions.push_back(Click(ui::tdbNo));
    EXPECT_EQ(messages.MsgQuestionWithID("Frage?", 30, ui::mrNo), ui::mrNo);
    EXPECT_EQ(host.shown.size(), 2u) << "shown again";
    EXPECT_FALSE(btnReset.Enabled) << "until a message is hidden anew";
}

TEST_F(SettingsStoreTest, ResetToDefaultsByTheTwoAnswers) {
    struct Case {
        ui::tDialogButtons first, second;
        bool settingsReset, listsEmptied;
    };
    // Both questions are asked in all four combinations, so the second answer is shown not to
    // depend on the first: No followed by Yes still empties the lists.
    const Case cases[] = {{ui::tdbYes, ui::tdbYes, true, true},
                          {ui::tdbYes, ui::tdbNo, true, false},
                          {ui::tdbNo, ui::tdbYes, false, true},
                          {ui::tdbNo, ui::tdbNo, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "/" << c.second);
        // The new store never opens a file; the reset works on the models and hooks alone.
        store_.reset();
        events.clear();
        host.shown.clear();
        // Each case moves the models away from their defaults again, because the case before may
        // have reset them.
        tbMemory.Position = 55;
        tbCPU.Position = 20;
        cbOnlyProtect.Checked = true;
        cbShowBalloon.Checked = false;
        messages.FMessageIDArray[3] = {false, 7};
        btnReset.Enabled = true;
        guiMode = 2;
        lists.AddToListGrid("c:\\a.exe", lists.gridProtectAndBoost);
        lists.AddToListGrid("c:\\b.exe", lists.gridSuppress);
        lists.ConstructAllStrings();
        // Set to true so that emptying the lists can be seen to clear it. The memory tick uses
        // this flag to decide whether a pass is still due, so priorities are then worked out anew.
        flags.FFirstOptimizationAfterStartDone = true;
        host.reactions.push_back(Click(c.first));
        // Both answers are queued before the click, since the handler asks its two questions
        // within one call and takes the reactions in order.
        host.reactions.push_back(Click(c.second));

        Store().btnResetToDefaultClick();

        ASSERT_EQ(host.shown.size(), 2u);
        EXPECT_EQ(host.shown[0].text, kResetToDefaultQuestion);
        EXPECT_EQ(host.shown[1].text, kResetListsQuestion);
        EXPECT_EQ(host.shown[0].header, "Quillon - Frage");
        EXPECT_EQ(tbMemory.Position, c.settingsReset ? 70 : 55);
        EXPECT_EQ(tbCPU.Position, c.settingsReset ? 40 : 20);
        // Checks the order as well as the calls: memory limit, CPU limit, then the lists. Nothing
        // fires when the first answer is No.
        EXPECT_EQ(events, c.settingsReset ? "mem70;cpu40;lists;" : "");
        EXPECT_EQ(cbOnlyProtect.Checked, !c.settingsReset);
        EXPECT_EQ(cbShowBalloon.Checked, c.settingsReset);
        EXPECT_EQ(messages.FMessageIDArray[3].DoShow, c.settingsReset);
        EXPECT_EQ(btnReset.Enabled, !c.settingsReset);
        EXPECT_EQ(guiMode, 2) << "the look is not touched";
        EXPECT_EQ(lists.gridProtectAndBoost.Cell(1, 1).empty(), c.listsEmptied);
        EXPECT_EQ(lists.gridSuppress.Cell(1, 1).empty(), c.listsEmptied);
        // The grid and the lookup are checked separately; clearing only the visible rows would
        // leave the programs still treated as listed.
        EXPECT_EQ(lists.IsInBoostList("c:\\a.exe"), !c.listsEmptied);
        EXPECT_EQ(lists.IsInSuppressList("c:\\b.exe"), !c.listsEmptied);
        EXPECT_EQ(flags.FFirstOptimizationAfterStartDone, !c.listsEmptied);
        // Where the lists were kept, the entries must go before the next case adds the same paths
        // again.
        lists.ClearListGrids();
    }
}

TEST_F(SettingsStoreTest, SplitterWritesItsOwnSectionAtOnce) {
    Start();
    Store().WriteSplitterPosition("splitterLists", 230);
    // Read from disk straight after the call, with no Flush or FinalSave in between.
    EXPECT_EQ(TIniFile(path_).ReadInteger(kListSplitterSection, "splitterLists", 0), 230);
    // 1 is neither the default 180 nor the stored 230, so the value after the restart tells where
    // it came from.
    pabHeight = 1;
    store_.reset();
    Start();
    EXPECT_EQ(pabHeight, 180) << "the splitter's own value is not used when loading";
}

}  // namespace
}  // namespace quillon
