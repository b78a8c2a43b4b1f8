/*
 * Checks the named mutex by which a later start finds an earlier one, and the one-shot send that
 * passes text to a running receiver. Two mutex objects in one process play the two starts. The
 * send test pumps messages on its own thread until the receiver's handler has stored the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "win32/ipc/InstanceMutex.h"
#include "win32/ipc/MailSlot.h"

namespace quillon::win32 {
namespace {

TEST(InstanceMutex, FirstCreatesLaterOnesFindItUntilItIsClosed) {
    const std::string name = "QuillonTest" + std::to_string(GetCurrentProcessId());
    TInstanceMutex first, second;
    EXPECT_FALSE(first.OpenExisting(name));
    ASSERT_EQ(first.Create(name), TInstanceMutex::TCreateResult::Created);
    EXPECT_TRUE(first.Held());

    EXPECT_TRUE(second.OpenExisting(name));
    EXPECT_EQ(second.Create(name), TInstanceMutex::TCreateResult::AlreadyExists) << "a start that raced the first";
    EXPECT_FALSE(second.Held()) << "keeps no handle to the other's mutex";

    first.Close();
    EXPECT_FALSE(first.Held());
    EXPECT_FALSE(second.OpenExisting(name)) << "gone with the last handle";
    EXPECT_EQ(second.Create(name), TInstanceMutex::TCreateResult::Created);
}

TEST(InstanceMutex, TemporarySenderReachesTheReceiver) {
    char box[9];
    // Two letters and five digits make seven characters, within the eight a mailbox name may have;
    // process 1234567 gives QS34567.
    std::snprintf(box, sizeof(box), "QS%05lu", GetCurrentProcessId() % 100000);
    TMailSlot receiver;
    (void)receiver.SetMailBox(box);
    receiver.SetCheckInterval(20);
    std::string got;
    receiver.OnNewMessage = [&](TMailSlot&, const std::string&, const std::string&, const std::string& text) { got = text; };
    receiver.SetActive(true);
    ASSERT_TRUE(receiver.Active());

    SendWithTemporaryMailSlot(box, ".", "OU###OBO###KZ###FJ");
    SendWithTemporaryMailSlot("ZUMLANGER", ".", "ignored");  // a name too long sends nothing
    const ULONGLONG end = GetTickCount64() + 5000;
    MSG msg;
    while (got.empty() && GetTickCount64() < end) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
    }
    // The sent text has no line end; the receiver gets it with CR LF added.
    EXPECT_EQ(got, "OU###OBO###KZ###FJ\r\n");
}

}  // namespace
}  // namespace quillon::win32
