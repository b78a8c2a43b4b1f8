// The update wizard through Quillon.exe against an update server on this machine: "Jetzt nach
// Update suchen" opens the wizard, which walks from the welcome page through the check, what's
// new, the licence and the components to the download with its progress; "Abbrechen" during the
// download leaves no file; an installer whose checksum does not match is refused with the
// wizard's failure page. The notice's link asks once and goes on from its check to the download;
// "Neu starten" runs the verified (signed) installer and closes the program.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../win/update/LoopbackServer.h"
#include "E2eSupport.h"
#include "Screenshot.h"
#include "ui/window/MainLayout.h"
#include "update/UpdateWizard.h"
#include "win32/update/Win32UpdateService.h"
#include "win32/util/WinString.h"

namespace quillon::e2e {
namespace {

HWND WizardWindow(const RunningQuillon& q) {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"QuillonUpdateWizard", nullptr); w;
         w = FindWindowExW(nullptr, w, L"QuillonUpdateWizard", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == q.app.pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// A shown child of the wizard by class and (for buttons) caption.
HWND Shown(HWND wizard, const wchar_t* cls, const char* caption = nullptr) {
    for (HWND c = GetWindow(wizard, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t name[64]{}, text[256]{};
        GetClassNameW(c, name, 64);
        GetWindowTextW(c, text, 256);
        if (_wcsicmp(name, cls) == 0 && IsWindowVisible(c) && (!caption || win32::ToUtf8(text) == caption)) return c;
    }
    return nullptr;
}

void Press(HWND button) {
    ASSERT_NE(button, nullptr);
    PostMessageW(button, BM_CLICK, 0, 0);
    Sleep(300);
}

std::string Body(HWND edit) {
    // An edit control of another process answers WM_GETTEXT (GetWindowText gives its title).
    wchar_t text[4096]{};
    DWORD_PTR got = 0;
    SendMessageTimeoutW(edit, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &got);
    return win32::ToUtf8(text);
}

// The settings page's button "Jetzt nach Update suchen".
void ClickUpdateButton(const RunningQuillon& q, bool openSettings) {
    if (openSettings) q.Click(q.Layout().btnSettings);
    const ui::TBounds page = q.Layout().pcSettingsPage;
    q.Click(ui::TBounds{page.Left + 16, page.Top + 334, 340, 28});
}

std::string Installer() {
    std::string bytes(600 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    return bytes;
}

TEST(UpdateWizardE2e, FromWelcomeThroughTheLicenceToTheDownloadAndBack) {
    const std::string setup = Installer();
    const std::string setupPath = (std::filesystem::temp_directory_path() / "quillon_e2e_setup.bin").string();
    std::ofstream(setupPath, std::ios::binary) << setup;
    const std::string sha = win32::FileSha256(win32::ToWide(setupPath));
    const std::string help(40 * 1024, 'h');  // a component: the help pages
    std::ofstream(setupPath, std::ios::binary | std::ios::trunc) << help;
    const std::string helpSha = win32::FileSha256(win32::ToWide(setupPath));
    std::filesystem::remove(setupPath);
    ASSERT_EQ(sha.size(), 64u);
    bool wrongBytes = false;  // the second run serves other bytes than the checksum names
    test::LoopbackServer* self = nullptr;
    test::LoopbackServer server([&](const std::string& request) -> std::optional<std::string> {
        auto answer = [](const std::string& body) {
            return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        };
        if (request.find("GET /quillon1/quillon.inf") != std::string::npos) {
            return answer("[Update]\r\nSignature=Quillon\r\nVersion=99.0.0.0\r\nDate=15/12/2026\r\n"
                          "File=" + self->Url("/Setup.exe") + "\r\nSHA256=" + sha + "\r\nSize=" + std::to_string(setup.size()) +
                          "\r\nWhatsNew=Schneller beim Start.\\nNeue Hilfeseiten.\r\n"
                          "License=Lizenz für Quillon 99.\\nNutzung auf eigene Gefahr.\r\n"
                          "Component1=Hilfeseiten\r\nComponent1File=" + self->Url("/Help.dat") + "\r\nComponent1Size=" +
                          std::to_string(help.size()) + "\r\nComponent1SHA256=" + helpSha + "\r\n");
        }
        if (request.find("GET /Help.dat") != std::string::npos) return answer(help);
        if (request.find("GET /Setup.exe") != std::string::npos) {
            std::string body = setup;
            if (wrongBytes) body[100] ^= 0x55;
            return answer(body);
        }
        return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    });
    self = &server;
    server.PieceBytes = 16 * 1024;
    server.PieceDelayMs = 60;  // about 2.5 s for the whole file: the progress can be seen
    const InstallFile install("[Update]\r\nControlFileUrl=" + server.Url("/quillon1/quillon.inf") + "\r\n");
    const std::wstring downloaded = [] {
        wchar_t t[MAX_PATH + 1]{};
        GetTempPathW(MAX_PATH, t);
        return std::wstring(t) + L"QuillonUpdate.exe";
    }();

    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    ClickUpdateButton(q, true);
    HWND wizard = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (wizard = WizardWindow(q)) != nullptr; })) << "the wizard opens";
    wchar_t caption[64]{};
    GetWindowTextW(wizard, caption, 64);
    EXPECT_EQ(win32::ToUtf8(caption), "Velmora Update");
    ASSERT_NE(Shown(wizard, L"Button", "Start"), nullptr) << "the welcome page";
    EXPECT_TRUE(SaveWindowShot(wizard, L"update_wizard_welcome"));

    Press(Shown(wizard, L"Button", "Start"));
    ASSERT_TRUE(WaitFor([&] { return Shown(wizard, L"Button", "Weiter") && !Shown(wizard, L"Edit"); }, 15000))
        << "the check finds the new version";
    EXPECT_TRUE(SaveWindowShot(wizard, L"update_wizard_found"));
    wizard = WizardWindow(q);

    Press(Shown(wizard, L"Button", "Weiter"));
    const bool whatsNew =
        WaitFor([&] { return Shown(wizard, L"Edit") && Body(Shown(wizard, L"Edit")).find("Schneller") != std::string::npos; });
    ASSERT_TRUE(whatsNew) << "what's new";
    EXPECT_NE(Body(Shown(wizard, L"Edit")).find("Schneller beim Start.\r\nNeue Hilfeseiten."), std::string::npos);
    EXPECT_NE(Shown(wizard, L"Button", "In Notepad ansehen"), nullptr);
    EXPECT_TRUE(SaveWindowShot(wizard, L"update_wizard_whats_new"));

    Press(Shown(wizard, L"Button", "Weiter"));
    ASSERT_TRUE(WaitFor([&] { return Shown(wizard, L"Button", "Ich akzeptiere die Vereinbarung") != nullptr; })) << "licence";
    EXPECT_FALSE(IsWindowEnabled(Shown(wizard, L"Button", "Weiter"))) << "Weiter only after accepting";
    Press(Shown(wizard, L"Button", "Ich akzeptiere die Vereinbarung"));
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(Shown(wizard, L"Button", "Weiter")) != FALSE; }));
    EXPECT_TRUE(SaveWindowShot(wizard, L"update_wizard_license"));

    // The components: the one of the update, ticked.
    Press(Shown(wizard, L"Button", "Weiter"));
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = Shown(wizard, WC_LISTVIEWW)) != nullptr; })) << "components";
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ((SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12, 2u) << "ticked";
    EXPECT_TRUE(SaveWindowShot(wizard, L"update_wizard_components"));

    // The download: its progress rises; "Abbrechen" stops it and leaves no file.
    Press(Shown(wizard, L"Button", "Weiter"));
    HWND bar = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        bar = Shown(wizard, PROGRESS_CLASSW);
        return bar && SendMessageW(bar, PBM_GETPOS, 0, 0) > 0;
    }, 10000)) << "the download shows its progress";
    EXPECT_TRUE(SaveWindowShot(wizard, L"update_wizard_download"));
    Press(Shown(wizard, L"Button", "Abbrechen"));
    EXPECT_TRUE(WaitFor([&] { return WizardWindow(q) == nullptr; })) << "Abbrechen ends the wizard";
    Sleep(1500);
    EXPECT_EQ(GetFileAttributesW(downloaded.c_str()), INVALID_FILE_ATTRIBUTES) << "no file after cancelling";

    // Again, with bytes that do not match the checksum: refused with the failure text.
    wrongBytes = true;
    server.PieceDelayMs = 0;
    ClickUpdateButton(q, false);
    ASSERT_TRUE(WaitFor([&] { return (wizard = WizardWindow(q)) != nullptr; }));
    Press(Shown(wizard, L"Button", "Start"));
    ASSERT_TRUE(WaitFor([&] { return Shown(wizard, L"Button", "Weiter") && !Shown(wizard, L"Edit"); }, 15000));
    Press(Shown(wizard, L"Button", "Weiter"));
    ASSERT_TRUE(WaitFor([&] { return Shown(wizard, L"Edit") != nullptr; }));
    // Enter presses the default button "Weiter".
    PostMessageW(Shown(wizard, L"Button", "Weiter"), WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(Shown(wizard, L"Button", "Weiter"), WM_KEYUP, VK_RETURN, 0);
    ASSERT_TRUE(WaitFor([&] { return Shown(wizard, L"Button", "Ich akzeptiere die Vereinbarung") != nullptr; }))
        << "Enter went to the default button";
    Press(Shown(wizard, L"Button", "Ich akzeptiere die Vereinbarung"));
    Press(Shown(wizard, L"Button", "Weiter"));
    ASSERT_TRUE(WaitFor([&] { return Shown(wizard, WC_LISTVIEWW) != nullptr; }));
    Press(Shown(wizard, L"Button", "Weiter"));
    ASSERT_TRUE(WaitFor([&] { return Shown(wizard, L"Button", "Schließen") != nullptr; }, 20000))
        << "the failure page after the download";
    EXPECT_TRUE(SaveWindowShot(wizard, L"update_wizard_failed"));
    EXPECT_EQ(GetFileAttributesW(downloaded.c_str()), INVALID_FILE_ATTRIBUTES) << "the refused file is deleted";
    Press(Shown(wizard, L"Button", "Schließen"));
    EXPECT_TRUE(WaitFor([&] { return WizardWindow(q) == nullptr; }));
    EXPECT_TRUE(q.Close());
}

// The system's question box of Quillon ("#32770"), nullptr while none is shown.
HWND QuestionBox(const RunningQuillon& q) {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); w; w = FindWindowExW(nullptr, w, L"#32770", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == q.app.pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// The shown update notice (an HTML label in the caption row of the collapsed window).
HWND UpdateNotice(const RunningQuillon& q) {
    for (HWND c = FindWindowExW(q.window, nullptr, L"QuillonHtmlLabel", nullptr); c;
         c = FindWindowExW(q.window, c, L"QuillonHtmlLabel", nullptr)) {
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, q.window, reinterpret_cast<POINT*>(&r), 2);
        if (IsWindowVisible(c) && r.bottom <= q.S(ui::kCaptionRowHeight) && r.right - r.left >= q.S(200)) return c;
    }
    return nullptr;
}

std::wstring TempFile(const wchar_t* name) {
    wchar_t t[MAX_PATH + 1]{};
    GetTempPathW(MAX_PATH, t);
    return std::wstring(t) + name;
}

TEST(UpdateWizardE2e, TheNoticeLinkAsksOnceAndNeuStartenRunsTheVerifiedInstaller) {
    // The installer of this update: the tests' stand-in, signed by the build.
    std::ifstream in(std::filesystem::path(ExeDir() + L"\\update_test_installer.exe"), std::ios::binary);
    const std::string setup((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(setup.size(), 1000u) << "the build makes update_test_installer.exe";
    const std::wstring marker = TempFile(L"quillon_update_installer_ran.txt");
    const std::wstring downloaded = TempFile(L"QuillonUpdate.exe");
    DeleteFileW(marker.c_str());
    DeleteFileW(downloaded.c_str());
    const std::string setupPath = (std::filesystem::temp_directory_path() / "quillon_e2e_installer.bin").string();
    std::ofstream(setupPath, std::ios::binary) << setup;
    const std::string sha = win32::FileSha256(win32::ToWide(setupPath));
    std::filesystem::remove(setupPath);

    int checks = 0;
    test::LoopbackServer* self = nullptr;
    test::LoopbackServer server([&](const std::string& request) -> std::optional<std::string> {
        auto answer = [](const std::string& body) {
            return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        };
        if (request.find("GET /quillon1/quillon.inf") != std::string::npos) {
            ++checks;
            return answer("[Update]\r\nSignature=Quillon\r\nVersion=99.0.0.0\r\nDate=15/12/2026\r\nFile=" +
                          self->Url("/Setup.exe") + "\r\nSHA256=" + sha + "\r\nSize=" + std::to_string(setup.size()) + "\r\n");
        }
        if (request.find("GET /Setup.exe") != std::string::npos) return answer(setup);
        return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    });
    self = &server;
    const InstallFile install("[Update]\r\nControlFileUrl=" + server.Url("/quillon1/quillon.inf") + "\r\n");
    FreshUserData();
    std::ofstream(std::filesystem::path(UserDataFolder() + L"\\Quillon.ini"), std::ios::binary)
        << "[General]\r\nVadazoVovKey1=0\r\n[Settings]\r\nAutoupdate=1\r\n";

    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    // The silent check ten seconds after the start shows the notice.
    HWND notice = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (notice = UpdateNotice(q)) != nullptr; }, 30000)) << "the update notice";
    const int checksBefore = checks;

    // Its link (the bold text after "WICHTIG:") asks once with the system's question box. The
    // test clicks along the line as a user would look for the link; the rest of it does nothing.
    Sleep(300);
    EXPECT_TRUE(SaveWindowShot(q.window, L"update_notice_link"));
    RECT r{};
    GetClientRect(notice, &r);
    HWND box = nullptr;
    int clicks = 0;
    for (int x = r.right / 20; x < r.right && !box; x += r.right / 20) {
        const LPARAM at = MAKELPARAM(x, r.bottom / 2);
        PostMessageW(notice, WM_MOUSEMOVE, 0, at);
        PostMessageW(notice, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(notice, WM_LBUTTONUP, 0, at);
        ++clicks;
        WaitFor([&] { return (box = QuestionBox(q)) != nullptr; }, 1500);
    }
    ASSERT_NE(box, nullptr) << "the question, after " << clicks << " clicks along the notice";
    std::string question;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t text[512]{};
        GetWindowTextW(c, text, 512);
        question += win32::ToUtf8(text) + "|";
    }
    EXPECT_NE(question.find("Möchten Sie die neue Version jetzt laden?"), std::string::npos) << question;
    Sleep(200);
    EXPECT_TRUE(SaveWindowShot(box, L"update_question"));
    Press(GetDlgItem(box, IDYES));

    // The wizard goes on from that check: no welcome page, no second check, no second question.
    HWND wizard = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (wizard = WizardWindow(q)) != nullptr; }, 10000)) << "the wizard";
    ASSERT_TRUE(WaitFor([&] { return Shown(wizard, L"Button", "Weiter") != nullptr; })) << "the found page";
    EXPECT_EQ(Shown(wizard, L"Button", "Start"), nullptr);
    EXPECT_EQ(checks, checksBefore + 1) << "the link checks once";
    Press(Shown(wizard, L"Button", "Weiter"));
    ASSERT_TRUE(WaitFor([&] { return Shown(wizard, L"Button", "Neu starten") != nullptr; }, 20000))
        << "the download completes and is verified";
    EXPECT_EQ(QuestionBox(q), nullptr) << "asked once";
    EXPECT_EQ(checks, checksBefore + 1);
    EXPECT_TRUE(SaveWindowShot(wizard, L"update_wizard_complete"));
    EXPECT_EQ(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing ran before Neu starten";

    // "Neu starten": the verified installer runs and Quillon closes for it.
    Press(Shown(wizard, L"Button", "Neu starten"));
    EXPECT_EQ(WaitForSingleObject(q.app.process.get(), 20000), WAIT_OBJECT_0) << "Quillon closes for the update";
    ASSERT_TRUE(WaitFor([&] { return GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES; }, 15000))
        << "the installer ran";
    Sleep(300);
    std::ifstream ran(std::filesystem::path(marker), std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(ran)), std::istreambuf_iterator<char>());
    const std::wstring ranPath(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / sizeof(wchar_t));
    EXPECT_EQ(_wcsicmp(ranPath.c_str(), downloaded.c_str()), 0) << win32::ToUtf8(ranPath) << ": the downloaded file ran";
    ran.close();
    DeleteFileW(marker.c_str());
    DeleteFileW(downloaded.c_str());
}

}  // namespace
}  // namespace quillon::e2e
