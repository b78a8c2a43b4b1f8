// The virus check through the real Quillon.exe: a child process's row in the grid, right click,
// "Virus-Check..." from the action menu, then the page. The service is a loopback server of the
// test named in Quillon.install.ini beside the program, so the test sees whether anything was
// sent.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "E2eSupport.h"
#include "Screenshot.h"
#include "ui/window/MainLayout.h"

namespace quillon::e2e {
namespace {

// Counts connections on 127.0.0.1; each one is held open without an answer (a service that
// does not answer) until the server stops.
class SilentService {
public:
    SilentService() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        listen(listener_, 8);
        int len = sizeof(addr);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                SOCKET s = accept(listener_, nullptr, nullptr);
                if (s == INVALID_SOCKET || stop_) {
                    if (s != INVALID_SOCKET) closesocket(s);
                    return;
                }
                ++connections_;
                held_.push_back(s);
            }
        });
    }
    ~SilentService() {
        stop_ = true;
        closesocket(listener_);
        // A connection of our own wakes a waiting accept where closing does not.
        SOCKET wake = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port_);
        connect(wake, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        closesocket(wake);
        thread_.join();
        for (SOCKET s : held_) closesocket(s);
        WSACleanup();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Connections() const { return connections_; }

private:
    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::vector<SOCKET> held_;  // accept thread only, then the destructor
    std::thread thread_;
};


// The text of a window of another process (GetWindowText does not ask other processes).
std::wstring WindowText(HWND hwnd) {
    wchar_t text[4096] = {};
    SendMessageW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
    return text;
}

// The first visible child window of `main` whose text holds `part` (or ends with it); null
// when none.
HWND ChildWithText(HWND main, const std::wstring& part, bool atEnd = false) {
    struct Search {
        std::wstring part;
        bool atEnd;
        HWND found = nullptr;
    } search{part, atEnd};
    EnumChildWindows(
        main,
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            const std::wstring text = WindowText(hwnd);
            const std::size_t at = text.rfind(s->part);
            if (!IsWindowVisible(hwnd) || at == std::wstring::npos) return TRUE;
            if (s->atEnd && at + s->part.size() != text.size()) return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A top-level window of class `cls` of process `pid`, visible; null when none.
HWND TopWindowOf(DWORD pid, const wchar_t* cls) {
    for (HWND w = FindWindowExW(nullptr, nullptr, cls, nullptr); w; w = FindWindowExW(nullptr, w, cls, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

struct VirusPageRig : ::testing::Test {
    // A child process that holds the most memory, so that it heads the grid, and the program
    // started like a fresh installation.
    std::unique_ptr<TestChild> child;
    std::unique_ptr<RunningQuillon> q;
    ui::TMainLayout layout{};

    void StartWith(const std::string& installFile) {
        install = std::make_unique<InstallFile>(installFile);
        child = std::make_unique<TestChild>(L"--alloc 200 virus-e2e");
        ASSERT_TRUE(child->Started());
        FreshUserData();
        q = std::make_unique<RunningQuillon>();
        ASSERT_NE(q->window, nullptr) << "start error " << q->app.startError << ", process "
                                      << (q->app.process ? "started" : "not started");
    }
    void TearDown() override {
        if (q) q->Close();
        child.reset();
        install.reset();
    }

    // Right click on the child's row, "Virus-Check..." from the action menu.
    void OpenVirusPageOfTheChild() {
        ASSERT_TRUE(ShowProcessGrid(*q));
        ASSERT_TRUE(SearchProcess(*q, L"quillon_test_child"));
        ASSERT_TRUE(OpenActionMenu(*q, MenuBy::RightClick));
        ASSERT_TRUE(ChooseActionMenuItem(*q, "miVirusCheck"));
        LeaveProcessGrid(*q);
        layout = q->Layout();
    }
    ui::TBounds Row(int dx, int dy, int w, int h) const {
        const ui::TBounds head = layout.virusHeader;
        return {head.Left + dx, head.Bottom() + dy, w, h};
    }
    void ClickSend() { q->Click(Row(4, 162, 240, 40)); }
    void TickConsent() { q->Click(Row(4, 130, 20, 22)); }

    std::unique_ptr<InstallFile> install;
};

TEST_F(VirusPageRig, PageFromTheActionMenuShowsTheFileAndSendsNothingWithoutConsentOrKey) {
    SilentService service;
    StartWith("[VirusTotal]\r\nApiKey=\r\nBaseUrl=" + service.Base() + "\r\n");
    if (HasFatalFailure()) return;
    OpenVirusPageOfTheChild();
    if (HasFatalFailure()) return;

    // The file label shows the child's executable with its full path.
    HWND fileLabel = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (fileLabel = ChildWithText(q->window, L"\\quillon_test_child.exe", true)) != nullptr; },
                        5000));
    if (fileLabel) {
        EXPECT_NE(WindowText(fileLabel).find(L":\\"), std::wstring::npos) << "a full path";
    }
    EXPECT_NE(ChildWithText(q->window, L"um hier die Analyse-Ergebnisse zu sehen!"), nullptr);

    // Without consent: the error dialog, nothing sent.
    ClickSend();
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = TopWindowOf(q->app.pid, L"TfmYesNoDlg")) != nullptr; }, 5000));
    EXPECT_NE(ChildWithText(dialog, L"Sie müssen die Datenschutzerklärung von VirusTotal akzeptieren"), nullptr)
        << "dialog text";
    PostMessageW(dialog, WM_CLOSE, 0, 0);  // closes it as the user does with its button or Alt+F4
    EXPECT_TRUE(WaitFor([&] { return TopWindowOf(q->app.pid, L"TfmYesNoDlg") == nullptr; }, 5000));

    // With consent but without a key: the page says so, nothing sent.
    TickConsent();
    ClickSend();
    HWND result = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (result = ChildWithText(q->window, L"kein Zugangsschlüssel")) != nullptr; }, 5000));
    if (result) {
        EXPECT_NE(WindowText(result).find(L"Quillon.install.ini neben Quillon.exe"), std::wstring::npos);
    }
    EXPECT_EQ(TopWindowOf(q->app.pid, L"TfmYesNoDlg"), nullptr);
    EXPECT_TRUE(SaveWindowShot(q->window, L"virus_page_no_key"));
    Sleep(500);
    EXPECT_EQ(service.Connections(), 0);
}

TEST_F(VirusPageRig, RunningCheckShowsItIsBusyAndCanBeCancelled) {
    SilentService service;
    StartWith("[VirusTotal]\r\nApiKey=" + std::string(64, 'a') + "\r\nBaseUrl=" + service.Base() + "\r\n");
    if (HasFatalFailure()) return;
    OpenVirusPageOfTheChild();
    if (HasFatalFailure()) return;
    TickConsent();
    ClickSend();
    EXPECT_TRUE(WaitFor([&] { return service.Connections() > 0; }, 10000)) << "the upload started";
    EXPECT_NE(ChildWithText(q->window, L"Übertrage die Datei \"quillon_test_child.exe\""), nullptr);
    // The busy marquee runs under the send button.
    const ui::TBounds m{layout.virusHeader.Left + 4, layout.virusHeader.Bottom() + 206, 240, 8};
    const RECT mr{q->S(m.Left), q->S(m.Top), q->S(m.Left + m.Width), q->S(m.Top + m.Height)};
    const unsigned busyColor = AverageColor(q->window, mr);
    EXPECT_TRUE(SaveWindowShot(q->window, L"virus_page_busy"));

    q->Click(Row(256, 162, 140, 40));  // "Abbrechen"
    EXPECT_TRUE(WaitFor([&] { return ChildWithText(q->window, L"Die Prüfung wurde abgebrochen.") != nullptr; }, 3000));
    EXPECT_NE(AverageColor(q->window, mr), busyColor) << "the marquee went with the cancel";
    EXPECT_TRUE(SaveWindowShot(q->window, L"virus_page_cancelled"));
}

}  // namespace
}  // namespace quillon::e2e
