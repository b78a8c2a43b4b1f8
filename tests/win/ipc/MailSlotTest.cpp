/*
 * Runs real mailslots on this machine and checks what a receiver reports, in which order and how
 * soon. Messages go in through a second slot object or as raw bytes, and the receiver's events
 * arrive while the test thread pumps its message queue, so a test that stops pumping gets none.
 * Most tests wait for the expected count, then pump a little longer to catch surplus events. The
 * rest covers names, activation and freeing a receiver while messages are still coming in.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "startup/MailSlotMessage.h"
#include "win32/ipc/MailSlot.h"
#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {
namespace {

// A mailbox name of this process (at most 8 characters), so that parallel runs do not meet.
std::string Box(char tag) {
    // Q, the tag and five digits give seven characters: tag a in process 1234567 yields Qa34567.
    // Tests whose receivers live at the same time need different tags.
    char name[9];
    std::snprintf(name, sizeof(name), "Q%c%05lu", tag, GetCurrentProcessId() % 100000);
    return name;
}

// Dispatches the UI thread's messages until `done` or the time is up.
template <typename F>
bool PumpUntil(F done, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    MSG msg;
    while (!done()) {
        // The condition is tested before the clock, so a result that came with the last dispatch
        // still counts even when the time is up.
        if (GetTickCount64() > end) return false;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
    }
    return true;
}
void Pump(DWORD ms) {
    // The condition is never true, so this runs for the full time and the false result carries no
    // meaning.
    PumpUntil([] { return false; }, ms);
}

// Writes raw bytes as one message into the mailslot of `box` on this machine.
bool WriteRaw(const std::string& box, const std::string& bytes) {
    // OPEN_EXISTING makes the open fail when no receiver has created the slot; the function then
    // returns false without writing.
    unique_hfile f(CreateFileW(ToWide(startup::SenderPath(".", box)).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // One WriteFile call is one mailslot message, so an empty string still puts a message of zero
    // bytes into the slot.
    return f && WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

struct Received {
    std::string computer, user, text;
};

// A receiver that records what it gets.
struct Receiver {
    TMailSlot slot;
    std::vector<Received> got;
    explicit Receiver(const std::string& box, unsigned interval = 50) {
        EXPECT_EQ(slot.SetMailBox(box), TMailSlot::TSetMailBoxResult::Changed);
        slot.SetCheckInterval(interval);
        // The handler captures this, so a Receiver must stay where it was built; a moved or copied
        // one would record into the old object.
        slot.OnNewMessage = [this](TMailSlot& sender, const std::string& c, const std::string& u, const std::string& t) {
            EXPECT_EQ(&sender, &slot);
            got.push_back({c, u, t});
        };
    }
};

TEST(MailSlot, DeliversMessagesInOrderWithSenderNames) {
    Receiver r(Box('a'));
    r.slot.SetActive(true);
    ASSERT_TRUE(r.slot.Active());
    EXPECT_TRUE(r.slot.CheckThreadRunning());
    EXPECT_EQ(r.slot.LocalPath(), "\\\\.\\mailslot\\" + Box('a'));

    TMailSlot sender;  // never activated: sending needs no receiver of its own
    ASSERT_EQ(sender.SetMailBox(Box('a')), TMailSlot::TSetMailBoxResult::Changed);
    const std::vector<std::string> texts = {"eins", "zwei\r\nZeilen", "drei – äöü", ""};
    for (const std::string& t : texts) sender.SendMessage(".", t);
    EXPECT_EQ(sender.RemotePath(), "\\\\.\\mailslot\\" + Box('a'));
    // The first line of a message is the fixed header word, which the receiver uses to tell its
    // own kind of message from others.
    EXPECT_EQ(sender.InMessage().front(), "Message");

    ASSERT_TRUE(PumpUntil([&] { return r.got.size() >= texts.size(); }, 5000)) << r.got.size();
    // The extra time lets a duplicate or stray message arrive, which the exact count below would
    // then expose.
    Pump(200);
    ASSERT_EQ(r.got.size(), texts.size());
    EXPECT_EQ(r.got[0].text, "eins\r\n");
    EXPECT_EQ(r.got[1].text, "zwei\r\nZeilen\r\n") << "two lines, each ending in CR LF";
    EXPECT_EQ(r.got[2].text, "drei – äöü\r\n");
    // An empty text stays empty, while a text with content gets a closing CR LF.
    EXPECT_EQ(r.got[3].text, "");
    EXPECT_FALSE(sender.Computer().empty());
    EXPECT_FALSE(sender.UserName().empty());
    for (const Received& g : r.got) {
        EXPECT_EQ(g.computer, sender.Computer());
        EXPECT_EQ(g.user, sender.UserName());
    }
    EXPECT_EQ(r.slot.OutMessage().front(), "Message");
}

TEST(MailSlot, DefaultIntervalDeliversWithinAboutASecond) {
    Receiver r(Box('b'), 1000);
    EXPECT_EQ(TMailSlot().CheckInterval(), 1000u) << "the default";
    r.slot.SetActive(true);
    ASSERT_TRUE(r.slot.Active());
    Pump(300);  // the first check has passed
    TMailSlot sender;
    (void)sender.SetMailBox(Box('b'));
    const ULONGLONG sent = GetTickCount64();
    sender.SendMessage(".", "TF##");
    ASSERT_TRUE(PumpUntil([&] { return !r.got.empty(); }, 3000));
    // The limit is one check interval of 1000 ms plus 500 ms of slack for a slow machine.
    EXPECT_LE(GetTickCount64() - sent, 1500u);
    EXPECT_EQ(r.got[0].text, "TF##\r\n");
}

// Empty messages ahead of a second start's activation hold up nothing.
TEST(MailSlot, EmptyMessagesDoNotDelayTheNextOne) {
    Receiver r(Box('f'), 1000);
    r.slot.SetActive(true);
    ASSERT_TRUE(r.slot.Active());
    Pump(300);  // the first check has passed
    // If each empty message used up one check, these five would hold the real one back for about 5
    // s, far above the 1500 ms allowed below.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(WriteRaw(Box('f'), ""));
    TMailSlot sender;
    (void)sender.SetMailBox(Box('f'));
    const ULONGLONG sent = GetTickCount64();
    sender.SendMessage(".", "TF##");
    // The long timeout lets a late message still arrive, so that a delay fails on the measured
    // time and not on a missing message.
    ASSERT_TRUE(PumpUntil([&] { return !r.got.empty(); }, 10000));
    EXPECT_LE(GetTickCount64() - sent, 1500u);
}

TEST(MailSlot, AnsiGarbageAndOversizeMessages) {
    Receiver r(Box('c'));
    r.slot.SetActive(true);
    ASSERT_TRUE(r.slot.Active());
    // another program in the ANSI code page, with and without the header line
    ASSERT_TRUE(WriteRaw(Box('c'), "Message\r\nbob\r\nHOST\r\nHallo Welt\r\n"));
    // The first line is not the header word Message, so this one must not show up among the two
    // results.
    ASSERT_TRUE(WriteRaw(Box('c'), "Nachricht\r\nbob\r\nHOST\r\nweg\r\n"));
    // garbage: empty, odd length, random bytes, a lone surrogate
    ASSERT_TRUE(WriteRaw(Box('c'), ""));
    // The length is given because the literal contains a zero byte, at which the plain constructor
    // would stop after one byte.
    ASSERT_TRUE(WriteRaw(Box('c'), std::string("\x4D\x00\x65", 3)));
    std::string noise(3000, '\0');
    // A fixed formula keeps the noise the same in each run: index 1 gives 7919 >> 3 = 989, of
    // which the low byte 221 is kept.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919u) >> 3);
    ASSERT_TRUE(WriteRaw(Box('c'), noise));
    // longer than a receiver takes, yet well formed: refused by the mailslot or dropped on reading
    std::string big = startup::EncodeMailSlotMessage("eve", "BIG", std::string(startup::kMaxMailSlotMessageBytes, 'x'));
    (void)WriteRaw(Box('c'), big);
    TMailSlot sender;
    (void)sender.SetMailBox(Box('c'));
    sender.SendMessage(".", std::string(startup::kMaxMailSlotMessageBytes, 'y'));  // dropped by the sender
    // Sent last, so its arrival proves that the receiver got past everything before it.
    sender.SendMessage(".", "danach");

    ASSERT_TRUE(PumpUntil([&] { return r.got.size() >= 2; }, 5000)) << r.got.size();
    Pump(300);
    ASSERT_EQ(r.got.size(), 2u);
    EXPECT_EQ(r.got[0].user, "bob");
    EXPECT_EQ(r.got[0].computer, "HOST");
    EXPECT_EQ(r.got[0].text, "Hallo Welt\r\n");
    EXPECT_EQ(r.got[1].text, "danach\r\n") << "the receiver still runs after the garbage";
    EXPECT_TRUE(r.slot.Active());
}

TEST(MailSlot, NamesLongerThanEightAndASecondReceiverOfTheSameName) {
    TMailSlot slot;
    EXPECT_EQ(slot.MailBox(), "MailBox");
    std::vector<std::string> warnings;
    slot.OnWarning = [&](const std::string& text) { warnings.push_back(text); };
    // Nine characters, one more than allowed: the call reports it, warns once and changes nothing.
    EXPECT_EQ(slot.SetMailBox("NEUNZEICH"), TMailSlot::TSetMailBoxResult::TooLong);
    EXPECT_EQ(slot.MailBox(), "MailBox") << "the old name stays";
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "MailBox name cannot be greater than 8 characters long.");
    EXPECT_EQ(slot.SetMailBox("MailBox"), TMailSlot::TSetMailBoxResult::Unchanged);

    (void)slot.SetMailBox(Box('d'));
    slot.SetActive(true);
    ASSERT_TRUE(slot.Active());
    TMailSlot second;
    (void)second.SetMailBox(Box('d'));
    second.SetActive(true);
    EXPECT_FALSE(second.Active()) << "the name is served already";
    // A failed activation must not leave a check thread behind.
    EXPECT_FALSE(second.CheckThreadRunning());

    // an active receiver moves to a new name: the old one is free again
    (void)slot.SetMailBox(Box('e'));
    // Renaming an active receiver reopens it under the new name without a further SetActive call.
    EXPECT_TRUE(slot.Active());
    EXPECT_EQ(slot.LocalPath(), "\\\\.\\mailslot\\" + Box('e'));
    // The same object that failed before can be activated now, which shows that the rename closed
    // the old slot.
    second.SetActive(true);
    EXPECT_TRUE(second.Active());

    slot.SetActive(false);
    EXPECT_FALSE(slot.Active());
    EXPECT_FALSE(slot.CheckThreadRunning());
    // Set while no thread exists; the value must be kept and still be reported after the next
    // activation.
    slot.SetThreadPriority(TThreadPriority::tpLowest);
    slot.SetActive(true);
    EXPECT_TRUE(slot.Active()) << "reactivated on its own name";
    EXPECT_EQ(slot.ThreadPriority(), TThreadPriority::tpLowest);
}

TEST(MailSlot, NoEventAfterTheReceiverIsFreedWhileMessagesArrive) {
    auto slot = std::make_unique<TMailSlot>();
    (void)slot->SetMailBox(Box('f'));
    slot->SetCheckInterval(20);
    // Counter and flag are shared and captured by value, so a late event would find valid memory
    // and be reported as a failure instead of touching a dead object.
    auto count = std::make_shared<int>(0);
    auto freed = std::make_shared<bool>(false);
    slot->OnNewMessage = [count, freed](TMailSlot&, const std::string&, const std::string&, const std::string&) {
        EXPECT_FALSE(*freed) << "event after free";
        ++*count;
    };
    slot->SetActive(true);
    ASSERT_TRUE(slot->Active());

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const std::string bytes = startup::EncodeMailSlotMessage("w", "PC", "TF##");
        while (!stop.load()) {
            (void)WriteRaw(Box('f'), bytes);
            Sleep(2);
        }
    });
    ASSERT_TRUE(PumpUntil([&] { return *count >= 5; }, 5000));
    slot.reset();  // while the writer goes on
    *freed = true;
    // Nothing is pumped between the reset and this line, so the count is the one at the moment of
    // freeing; messages already queued for the receiver must not raise it later.
    const int atFree = *count;
    Pump(300);
    stop.store(true);
    // The thread uses the stop flag by reference and must have ended before this scope does; a
    // std::thread destroyed unjoined ends the program.
    writer.join();
    EXPECT_EQ(*count, atFree);
}

TEST(MailSlot, HandlerMayFreeTheReceiver) {
    std::unique_ptr<TMailSlot> slot = std::make_unique<TMailSlot>();
    (void)slot->SetMailBox(Box('g'));
    slot->SetCheckInterval(20);
    int events = 0;
    slot->OnNewMessage = [&](TMailSlot&, const std::string&, const std::string&, const std::string&) {
        // Counted before the reset, because the reset may destroy this closure along with the
        // receiver.
        ++events;
        slot.reset();
    };
    slot->SetActive(true);
    ASSERT_TRUE(slot->Active());
    const std::string bytes = startup::EncodeMailSlotMessage("w", "PC", "x");
    // Five messages wait when the first event frees the receiver; the other four must be discarded
    // without an event.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(WriteRaw(Box('g'), bytes));
    ASSERT_TRUE(PumpUntil([&] { return !slot; }, 5000));
    Pump(200);
    EXPECT_EQ(events, 1);
}

TEST(MailSlot, SendToAMailBoxNobodyServesIsDropped) {
    TMailSlot sender;
    (void)sender.SetMailBox(Box('h'));
    // Sending reports no result, so the test can only show that both calls return normally with no
    // slot to write to.
    EXPECT_NO_FATAL_FAILURE(sender.SendMessage(".", "niemand"));
    EXPECT_NO_FATAL_FAILURE(sender.Broadcast("alle"));
    EXPECT_EQ(sender.RemotePath(), "\\\\*\\mailslot\\" + Box('h'));
}

}  // namespace
}  // namespace quillon::win32
