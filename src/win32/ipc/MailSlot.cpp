#include "win32/ipc/MailSlot.h"

#include <sddl.h>

#include <climits>

#include "startup/MailSlotMessage.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

constexpr UINT kReadMessage = WM_APP + 1;  // wParam: generation of the asking check thread
constexpr wchar_t kClassName[] = L"QuillonMailSlotReader";
constexpr unsigned kSleepStepMs = 1000;
// Reads one check round asks for at most; the rest waits for the next round (a mailslot that
// keeps reporting messages it cannot give must not keep the UI thread busy).
constexpr int kMaxReadsPerRound = 256;

int WinPriority(TThreadPriority p) {
    switch (p) {
        case TThreadPriority::tpIdle: return THREAD_PRIORITY_IDLE;
        case TThreadPriority::tpLowest: return THREAD_PRIORITY_LOWEST;
        case TThreadPriority::tpLower: return THREAD_PRIORITY_BELOW_NORMAL;
        case TThreadPriority::tpNormal: return THREAD_PRIORITY_NORMAL;
        case TThreadPriority::tpHigher: return THREAD_PRIORITY_ABOVE_NORMAL;
        case TThreadPriority::tpHighest: return THREAD_PRIORITY_HIGHEST;
        case TThreadPriority::tpTimeCritical: return THREAD_PRIORITY_TIME_CRITICAL;
    }
    return THREAD_PRIORITY_NORMAL;
}

std::string NameFrom(BOOL(WINAPI* query)(LPWSTR, LPDWORD)) {
    wchar_t buffer[256] = {};
    DWORD size = 255;
    if (!query(buffer, &size)) return {};
    return ToUtf8(buffer);
}

std::string AnsiToUtf8(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > INT_MAX) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
    return ToUtf8(wide);
}

// A security descriptor whose access list lets only the current user at the mailslot (in
// whatever session or elevation). Freed with LocalFree.
struct LocalFreeTraits {
    static PSECURITY_DESCRIPTOR invalid() noexcept { return nullptr; }
    static void close(PSECURITY_DESCRIPTOR p) noexcept { ::LocalFree(p); }
};
using unique_sd = unique_any<PSECURITY_DESCRIPTOR, LocalFreeTraits>;

unique_sd CurrentUserOnly() {
    unique_handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    LPWSTR sidText = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sidText)) return {};
    const std::wstring sddl = L"D:P(A;;GA;;;" + std::wstring(sidText) + L")";
    LocalFree(sidText);
    unique_sd sd;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, sd.put(), nullptr))
        return {};
    return sd;
}

}  // namespace

// Polls the mailslot and asks the UI thread to read each waiting message, waiting until it has.
class TMailSlot::TCheckThread {
public:
    TCheckThread(TMailSlot& mailSlot, HANDLE slot, WPARAM generation)
        : MailSlot(mailSlot), slot_(slot), window_(mailSlot.window_.get()), generation_(generation) {
        stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        read_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (stop_ && read_)
            thread_.reset(CreateThread(nullptr, 0, &TCheckThread::Main, this, CREATE_SUSPENDED, nullptr));
    }
    // Ends the thread: it waits on the stop event in every wait, so this returns within moments.
    ~TCheckThread() {
        if (stop_) SetEvent(stop_.get());
        if (thread_) {
            ResumeThread(thread_.get());  // in case it never ran
            WaitForSingleObject(thread_.get(), INFINITE);
        }
    }
    bool Started() const { return static_cast<bool>(thread_); }
    void SetPriority(TThreadPriority p) {
        if (thread_) ::SetThreadPriority(thread_.get(), WinPriority(p));
    }
    void Run() {
        if (thread_) ResumeThread(thread_.get());
    }
    WPARAM Generation() const { return generation_; }
    // UI thread: the read asked for is done; `consumed` when a message left the mailslot.
    void ReadDone(bool consumed) {
        consumed_.store(consumed);
        SetEvent(read_.get());
    }

    TMailSlot& MailSlot;  // the component served; outlives this thread

private:
    static DWORD WINAPI Main(void* self) noexcept {
        static_cast<TCheckThread*>(self)->Loop();
        return 0;
    }
    bool Stopped(DWORD waitMs) { return WaitForSingleObject(stop_.get(), waitMs) != WAIT_TIMEOUT; }

    void Loop() noexcept {
        if (MailSlot.CheckInterval() >= kSleepStepMs) {
            // Whole-second steps: the first check at once, later ones at the first whole second
            // at or beyond each interval.
            unsigned long long count = ULLONG_MAX / 2;
            while (true) {
                if (count >= MailSlot.CheckInterval()) {
                    if (!Drain()) return;
                    count = 0;
                }
                if (Stopped(kSleepStepMs)) return;
                count += kSleepStepMs;
            }
        }
        while (true) {
            if (!Drain()) return;
            if (Stopped(MailSlot.CheckInterval())) return;
        }
    }

    // Reads every waiting message through the UI thread; false when asked to stop.
    bool Drain() {
        const HANDLE waits[2] = {stop_.get(), read_.get()};
        DWORD lastNext = MAILSLOT_NO_MESSAGE, lastCount = 0;
        bool lastFailed = false;
        for (int reads = 0; reads < kMaxReadsPerRound; ++reads) {
            DWORD next = MAILSLOT_NO_MESSAGE, count = 0;
            if (!GetMailslotInfo(slot_, nullptr, &next, &count, nullptr)) break;
            MailSlot.messageSize_.store(next);
            MailSlot.messageCount_.store(count);
            // An empty message at the head can show as a count of 0 with a next size of 0 (Wine):
            // it is read (and dropped) all the same, or it would hold up every message behind it.
            if (count == 0 && next == MAILSLOT_NO_MESSAGE) break;
            // The read took nothing: next round. An empty message reads as a failure and is gone
            // all the same, and the one behind it looks alike: read on (the round is bounded).
            if (lastFailed && next == lastNext && count == lastCount && next != 0) break;
            if (!PostMessageW(window_, kReadMessage, generation_, 0)) break;
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return false;
            lastFailed = !consumed_.load();
            lastNext = next;
            lastCount = count;
        }
        return !Stopped(0);
    }

    HANDLE slot_;   // owned by the component; closed only after this thread has ended
    HWND window_;   // the component's reader window
    WPARAM generation_;
    std::atomic<bool> consumed_{false};
    unique_handle stop_;  // manual reset
    unique_handle read_;  // auto reset: the UI thread has read
    unique_handle thread_;
};

TMailSlot::TMailSlot() : fMailBox(startup::kDefaultMailBox) {
    fComputer = NameFrom(&GetComputerNameW);
    fUserName = NameFrom(&GetUserNameW);
    if (RegisterWindowClass(kClassName, nullptr, nullptr, 0))
        window_.reset(CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleW(nullptr), this));
}

TMailSlot::~TMailSlot() {
    *alive_ = false;
    if (fActive) Deactivate();
    // window_ goes next, and with it any read request still queued.
}

TMailSlot::TSetMailBoxResult TMailSlot::SetMailBox(const std::string& value) {
    if (value == fMailBox) return TSetMailBoxResult::Unchanged;
    if (!startup::MailBoxNameFits(value)) {
        if (OnWarning) OnWarning(startup::kMailBoxTooLongText);
        return TSetMailBoxResult::TooLong;
    }
    fMailBox = value;
    if (fActive) {
        SetActive(false);
        SetActive(true);
    }
    return TSetMailBoxResult::Changed;
}

void TMailSlot::SetActive(bool value) {
    if (value == fActive) return;
    fActive = value;
    if (value) {
        if (checkThreadRunning_) return;
        if (!Activate()) fActive = false;
    } else {
        Deactivate();
    }
}

bool TMailSlot::Activate() {
    if (!window_) return false;
    localPath_ = startup::ReceiverPath(fMailBox);
    unique_sd sd = CurrentUserOnly();
    SECURITY_ATTRIBUTES sa{sizeof(sa), sd.get(), TRUE};
    localHandle_.reset(CreateMailslotW(ToWide(localPath_).c_str(), startup::kMaxMailSlotMessageBytes, 0,
                                       sd ? &sa : nullptr));
    if (!localHandle_) return false;
    static WPARAM generations = 0;
    checkThread_ = std::make_unique<TCheckThread>(*this, localHandle_.get(), ++generations);
    if (!checkThread_->Started()) {
        checkThread_.reset();
        localHandle_.reset();
        return false;
    }
    checkThread_->SetPriority(fThreadPriority);
    checkThreadRunning_ = true;
    checkThread_->Run();
    return true;
}

void TMailSlot::Deactivate() {
    checkThreadRunning_ = false;
    checkThread_.reset();  // ends the thread
    // Read requests still queued belong to the ended thread: they are dropped, no event follows.
    MSG msg;
    if (window_)
        while (PeekMessageW(&msg, window_.get(), kReadMessage, kReadMessage, PM_REMOVE)) {
        }
    localHandle_.reset();
}

void TMailSlot::SetThreadPriority(TThreadPriority priority) {
    fThreadPriority = priority;
    if (checkThread_) checkThread_->SetPriority(priority);
}

void TMailSlot::SendMessage(const std::string& recipient, const std::string& text) {
    inMessage_ = startup::SplitLines(text);
    inMessage_.insert(inMessage_.begin(), {startup::kMailSlotHeaderLine, fUserName, fComputer});
    remotePath_ = startup::SenderPath(recipient, fMailBox);
    unique_hfile remote(CreateFileW(ToWide(remotePath_).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!remote) return;
    const std::string bytes = startup::EncodeMailSlotMessage(fUserName, fComputer, text);
    if (bytes.size() > startup::kMaxMailSlotMessageBytes) return;  // no receiver would take it
    DWORD written = 0;
    (void)WriteFile(remote.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool TMailSlot::ReadOneMessage() {
    // One byte more than a receiver takes: a longer message (possible where the system does not
    // hold the mailslot's limit) shows as too long and is dropped.
    std::string bytes(startup::kMaxMailSlotMessageBytes + 1, '\0');
    DWORD read = 0;
    if (!ReadFile(localHandle_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return false;
    outMessage_.clear();
    if (read > startup::kMaxMailSlotMessageBytes) return true;
    bytes.resize(read);
    const std::optional<startup::TMailSlotMessage> message = startup::DecodeMailSlotMessage(bytes, &AnsiToUtf8);
    if (!message) return true;
    outMessage_ = startup::SplitLines(message->Text);
    outMessage_.insert(outMessage_.begin(), {startup::kMailSlotHeaderLine, message->UserName, message->Computer});
    // The handler may free this component: run a copy and touch nothing afterwards.
    const TNewMessage handler = OnNewMessage;
    if (handler) handler(*this, message->Computer, message->UserName, message->Text);
    return true;
}

LRESULT TMailSlot::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kReadMessage) return DefWindowProcW(hwnd_, msg, wp, lp);
    if (!checkThreadRunning_ || !checkThread_ || checkThread_->Generation() != wp || !localHandle_) return 0;
    // The check thread waits until the message is read and its event handled (a handler that
    // runs a modal loop gets no second event meanwhile).
    const std::shared_ptr<bool> alive = alive_;
    bool consumed = false;
    try {
        consumed = ReadOneMessage();
    } catch (...) {  // a failing handler must not stop the receiver
        consumed = true;
    }
    if (*alive && checkThread_ && checkThread_->Generation() == wp) checkThread_->ReadDone(consumed);
    return 0;
}

}  // namespace quillon::win32
