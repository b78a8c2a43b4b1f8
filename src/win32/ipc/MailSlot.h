#pragma once
// TMailSlot: short text messages through Windows mailslots (wire format in
// startup/MailSlotMessage.h). A receiver owns the mailslot \\.\mailslot\<MailBox> while it is
// active and polls it on its check thread (TCheckThread); each message is read and delivered on
// the UI thread through OnNewMessage. Sending needs no activation. Every mailslot failure is
// silent; a receiver whose mailslot cannot be created stays inactive.
//
// Create, use and destroy on the UI thread, which must pump messages for deliveries to arrive.
// No event arrives after deactivation or destruction has begun.
//
// Note: <windows.h> maps SendMessage to SendMessageW; this header includes it first, so the
// member is renamed the same way for every user of the class.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win32/ui/BaseWindow.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TMailSlot final : private BaseWindow<TMailSlot> {
public:
    using TNewMessage = std::function<void(TMailSlot& sender, const std::string& computer,
                                           const std::string& userName, const std::string& text)>;
    enum class TSetMailBoxResult { Unchanged, Changed, TooLong };

    TMailSlot();
    ~TMailSlot();
    TMailSlot(const TMailSlot&) = delete;
    TMailSlot& operator=(const TMailSlot&) = delete;

    const std::string& MailBox() const { return fMailBox; }
    // A name longer than 8 characters is refused (OnWarning gets the warning text, the old name
    // stays). An active receiver moves to the new name.
    TSetMailBoxResult SetMailBox(const std::string& value);

    bool Active() const { return fActive; }
    // Activating creates the mailslot and starts the check thread; when the mailslot cannot be
    // created (another receiver serves the name) the component stays inactive, silently.
    // Deactivating ends the thread and closes the mailslot.
    void SetActive(bool value);

    // Polling interval in milliseconds, read by the check thread on every round.
    unsigned CheckInterval() const { return fCheckInterval.load(); }
    void SetCheckInterval(unsigned milliseconds) { fCheckInterval.store(milliseconds); }

    TThreadPriority ThreadPriority() const { return fThreadPriority; }
    void SetThreadPriority(TThreadPriority priority);

    const std::string& Computer() const { return fComputer; }
    const std::string& UserName() const { return fUserName; }
    bool CheckThreadRunning() const { return checkThreadRunning_; }
    const std::string& LocalPath() const { return localPath_; }
    const std::string& RemotePath() const { return remotePath_; }
    // From the latest query of the mailslot: size of the next message in bytes and the number
    // of waiting messages.
    std::uint32_t MessageSize() const { return messageSize_.load(); }
    std::uint32_t MessageCount() const { return messageCount_.load(); }
    const std::vector<std::string>& InMessage() const { return inMessage_; }
    const std::vector<std::string>& OutMessage() const { return outMessage_; }

    // Sends `text` to this component's mailbox on `recipient` ("." this machine, a computer
    // name, "*" the primary domain). Dropped silently when nobody serves it or it fails.
    void SendMessage(const std::string& recipient, const std::string& text);
    void Broadcast(const std::string& text) { SendMessage("*", text); }

    TNewMessage OnNewMessage;                                   // UI thread
    std::function<void(const std::string& text)> OnWarning;     // the owner shows it, if it wants

private:
    friend class BaseWindow<TMailSlot>;
    class TCheckThread;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    bool Activate();
    void Deactivate();
    // UI thread; true when a message left the mailslot (delivered or dropped).
    bool ReadOneMessage();

    struct WindowTraits {
        static HWND invalid() noexcept { return nullptr; }
        static void close(HWND h) noexcept { ::DestroyWindow(h); }
    };

    std::string fMailBox;
    bool fActive = false;
    std::atomic<unsigned> fCheckInterval{1000};
    TThreadPriority fThreadPriority = TThreadPriority::tpNormal;
    std::string fComputer;
    std::string fUserName;
    bool checkThreadRunning_ = false;
    std::string localPath_;
    std::string remotePath_;
    std::atomic<std::uint32_t> messageSize_{0};
    std::atomic<std::uint32_t> messageCount_{0};
    std::vector<std::string> inMessage_;
    std::vector<std::string> outMessage_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // UI thread; false once destroyed
    unique_hfile localHandle_;
    unique_any<HWND, WindowTraits> window_;  // message-only; receives the check thread's read requests
    std::unique_ptr<TCheckThread> checkThread_;
};

}  // namespace quillon::win32
