// The update notice of Quillon.exe: the silent check after the start finds a newer version on
// a server on this machine, and the notice shows also in the collapsed window (in the caption
// row, which has room for it; the status bar is only in the expanded window).

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../win/update/LoopbackServer.h"
#include "E2eSupport.h"
#include "Screenshot.h"
#include "ui/window/MainLayout.h"

namespace quillon::e2e {
namespace {


struct LabelSearch {
    HWND main;
    int captionBottom;
    int minWidth;
    HWND found = nullptr;
};

// A visible HTML label of the main window inside the caption row, at least `minWidth` wide.
HWND FindCaptionRowLabel(HWND main, int captionBottom, int minWidth) {
    LabelSearch s{main, captionBottom, minWidth};
    EnumChildWindows(
        main,
        [](HWND child, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<LabelSearch*>(lp);
            wchar_t cls[64] = {};
            GetClassNameW(child, cls, 64);
            if (wcscmp(cls, L"QuillonHtmlLabel") != 0 || !IsWindowVisible(child)) return TRUE;
            RECT r{};
            GetWindowRect(child, &r);
            MapWindowPoints(nullptr, s->main, reinterpret_cast<POINT*>(&r), 2);
            if (r.bottom <= s->captionBottom && r.right - r.left >= s->minWidth) s->found = child;
            return s->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

TEST(UpdateNoticeE2e, NewerVersionShowsTheNoticeInTheCollapsedWindow) {
    bool asked = false;
    test::LoopbackServer server([&](const std::string& request) -> std::optional<std::string> {
        if (request.find("/quillon1/quillon.inf") == std::string::npos) return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        asked = true;
        const std::string body = "[Update]\r\nSignature=Quillon\r\nVersion=99.0.0.0\r\nFile=http://127.0.0.1/Setup.exe\r\nSHA256=" +
                                 std::string(64, 'a') + "\r\n";
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    });
    const InstallFile install("[Update]\r\nControlFileUrl=" + server.Url("/quillon1/quillon.inf") + "\r\n");
    // A later start with the automatic update check on.
    std::ofstream(std::filesystem::path(UserDataFolder() + L"\\Quillon.ini"), std::ios::binary)
        << "[General]\r\nVadazoVovKey1=0\r\n[Settings]\r\nAutoupdate=1\r\n";

    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    const ui::TMainLayout collapsed = q.Layout();
    ASSERT_FALSE(collapsed.cardsVisible);
    const int captionBottom = q.S(ui::kCaptionRowHeight);
    EXPECT_EQ(FindCaptionRowLabel(q.window, captionBottom, q.S(200)), nullptr) << "no notice before the check";
    // The silent check runs ten seconds after the first showing.
    HWND notice = nullptr;
    for (int i = 0; i < 300 && !notice; ++i) {
        Sleep(100);
        notice = FindCaptionRowLabel(q.window, captionBottom, q.S(200));
    }
    EXPECT_TRUE(asked) << "the server was not asked";
    ASSERT_NE(notice, nullptr) << "no update notice in the collapsed window";
    Sleep(300);
    EXPECT_TRUE(SaveWindowShot(q.window, L"update-notice-collapsed"));
}

}  // namespace
}  // namespace quillon::e2e
