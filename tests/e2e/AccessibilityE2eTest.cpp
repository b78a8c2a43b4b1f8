// Quillon.exe as a screen reader or test tool in another process sees it: the accessible tree
// of the main window read by quillon_a11y_client.exe (AccessibleObjectFromWindow), controls
// worked by name through their default action.

#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../win/update/LoopbackServer.h"
#include "E2eSupport.h"
#include "engine/ListFile.h"
#include "engine/TreatmentLists.h"
#include "settings/IniFile.h"
#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::e2e {
namespace {

struct Node {
    std::string id;  // the path of child ids from the window down ("3", "w", "w/2"), "w" for a child window
    long role = -1, state = -1;
    std::string name, value, action;
};

// Runs the client against `window` and returns what it printed (empty after 30 s without an end).
std::string RunClient(HWND window, const std::wstring& command, const std::string& name = {}) {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE readRaw = nullptr, writeRaw = nullptr;
    if (!CreatePipe(&readRaw, &writeRaw, &sa, 0)) return {};
    win32::unique_handle read(readRaw), write(writeRaw);
    SetHandleInformation(read.get(), HANDLE_FLAG_INHERIT, 0);
    std::wstring line = L"\"" + ExeDir() + L"\\quillon_a11y_client.exe\" " +
                        std::to_wstring(reinterpret_cast<INT_PTR>(window)) + L" " + command;
    if (!name.empty()) line += L" \"" + win32::ToWide(name) + L"\"";
    STARTUPINFOW si{sizeof(si)};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = write.get();
    si.hStdError = write.get();
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        return {};
    win32::unique_handle process(pi.hProcess), thread(pi.hThread);
    write.reset();  // the pipe ends when the client's copy closes
    std::string out;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(read.get(), buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    if (WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 1);
        return {};
    }
    return out;
}

std::vector<Node> Tree(HWND window) {
    std::vector<Node> nodes;
    std::istringstream in(RunClient(window, L"tree"));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            f.push_back(line.substr(start, tab - start));
        f.push_back(line.substr(start));
        if (f.size() != 6) continue;
        nodes.push_back({f[0], std::stol(f[1]), std::stol(f[2]), f[3], f[4], f[5]});
    }
    return nodes;
}

const Node* Find(const std::vector<Node>& tree, const std::string& name) {
    for (const Node& n : tree)
        if (n.name == name) return &n;
    return nullptr;
}

std::string Dump(const std::vector<Node>& tree) {
    std::string s;
    for (const Node& n : tree) s += n.id + " " + std::to_string(n.role) + " " + n.name + " = " + n.value + "\n";
    return s;
}

int CountRole(const std::vector<Node>& tree, long role) {
    int n = 0;
    for (const Node& x : tree) n += x.role == role;
    return n;
}

// The home page by name and role; "Einstellungen" (a picture-only button) by its default action
// opens the settings page; a check box there is ticked off by its default action, its state
// follows and the setting is saved as when it is clicked.
TEST(AccessibilityE2e, HomeAndSettingsPageReadAndWorkedByName) {
    FreshUserData();
    const std::string ignoreList = UserDataFolderUtf8() + "Standard_ign.vlmo";
    {
        ui::TStringGrid grid("gridIgnore", 2, 2);
        InitListGrid(grid);
        grid.SetRowCount(2);
        grid.SetCell(0, 1, "1");
        grid.SetCell(1, 1, "C:\\Tools\\beispiel.exe");
        ASSERT_TRUE(SaveListGrid(ignoreList, grid));
    }
    {
        RunningQuillon q;
        ASSERT_NE(q.window, nullptr);
        std::vector<Node> home = Tree(q.window);
        ASSERT_FALSE(home.empty()) << "no accessible children read from another process";
        const Node* optimize = Find(home, "Jetzt optimieren...");
        ASSERT_NE(optimize, nullptr) << Dump(home);
        EXPECT_EQ(optimize->role, ROLE_SYSTEM_PUSHBUTTON);
        EXPECT_EQ(optimize->action, "Drücken");
        for (const char* pictureOnly : {"Einstellungen", "Anwendungsfinder", "Erweiterte Ansicht an/aus"}) {
            const Node* b = Find(home, pictureOnly);
            ASSERT_NE(b, nullptr) << pictureOnly << "\n" << Dump(home);
            EXPECT_EQ(b->role, ROLE_SYSTEM_PUSHBUTTON) << pictureOnly;
        }
        const Node* mode = Find(home, "Arbeitsweise");
        ASSERT_NE(mode, nullptr) << Dump(home);
        EXPECT_EQ(mode->role, ROLE_SYSTEM_SLIDER);
        EXPECT_EQ(mode->value, "Basis");
        const Node* memory = Find(home, "Speicherlast");  // the pie or the dial, whichever the look shows
        ASSERT_NE(memory, nullptr) << Dump(home);
        EXPECT_NE(memory->value.find(" %"), std::string::npos) << memory->value;
        EXPECT_EQ(CountRole(home, ROLE_SYSTEM_CHECKBUTTON), 0) << "the settings page's check boxes are hidden\n" << Dump(home);
        const Node* profiles = Find(home, "Profil wählen");  // no caption beside it: named by its hint
        ASSERT_NE(profiles, nullptr) << Dump(home);
        EXPECT_EQ(profiles->role, ROLE_SYSTEM_COMBOBOX);
        EXPECT_EQ(profiles->value, "Standard");
        EXPECT_EQ(Find(home, "Einstellungen")->state & STATE_SYSTEM_PRESSED, 0);

        EXPECT_EQ(RunClient(q.window, L"do", "Einstellungen"), "done\n");
        std::vector<Node> settings;
        ASSERT_TRUE(WaitFor([&] {
            settings = Tree(q.window);
            return CountRole(settings, ROLE_SYSTEM_CHECKBUTTON) > 0;
        })) << Dump(settings);
        EXPECT_NE(Find(settings, "Einstellungen")->state & STATE_SYSTEM_PRESSED, 0) << "the toggle button is down";

        // A caption drawn by an HTML label window beside its box is read as that window's name.
        const std::string autoCaption = "Automatisch optimieren bei Speicherauslastung von 70%";
        bool htmlCaptionRead = false;
        for (const Node& n : settings) htmlCaptionRead = htmlCaptionRead || (n.id == "w" && n.name == autoCaption);
        EXPECT_TRUE(htmlCaptionRead) << Dump(settings);

        const std::string balloon = "Beim Minimieren in den Infobereich der Taskleiste Nachricht anzeigen";
        const Node* box = Find(settings, balloon);
        ASSERT_NE(box, nullptr) << Dump(settings);
        EXPECT_EQ(box->role, ROLE_SYSTEM_CHECKBUTTON);
        ASSERT_NE(box->state & STATE_SYSTEM_CHECKED, 0) << "checked by default";
        EXPECT_EQ(box->action, "Deaktivieren");
        EXPECT_EQ(RunClient(q.window, L"do", balloon), "done\n");
        const Node* after = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            settings = Tree(q.window);
            after = Find(settings, balloon);
            return after && !(after->state & STATE_SYSTEM_CHECKED);
        })) << Dump(settings);
        if (after) EXPECT_EQ(after->action, "Aktivieren");

        // Disabled controls are unavailable, and their default action is refused.
        const Node* limit = nullptr;
        for (const Node& n : settings)
            if (n.role == ROLE_SYSTEM_SLIDER && n.value == "70 %") limit = &n;
        ASSERT_NE(limit, nullptr) << Dump(settings);
        EXPECT_NE(limit->state & STATE_SYSTEM_UNAVAILABLE, 0) << "off while automatic optimisation is off";

        // The tabs are the tab row's children; the other one is switched to by its default action.
        const Node* lists = Find(settings, "Behandlung von Anwendungen");
        ASSERT_NE(lists, nullptr) << Dump(settings);
        EXPECT_EQ(lists->role, ROLE_SYSTEM_PAGETAB);
        EXPECT_EQ(lists->state & STATE_SYSTEM_SELECTED, 0);
        EXPECT_EQ(lists->action, "Umschalten");
        EXPECT_EQ(RunClient(q.window, L"do", "Behandlung von Anwendungen"), "done\n");
        EXPECT_TRUE(WaitFor([&] {
            settings = Tree(q.window);
            for (const Node& n : settings)
                if (n.role == ROLE_SYSTEM_PAGETABLIST) return n.name == "Behandlung von Anwendungen";
            return false;
        })) << Dump(settings);
        EXPECT_EQ(Find(settings, balloon), nullptr) << "the options tab's boxes are hidden now";
        // The treatment lists: named by their headings, their entries as items.
        for (const char* heading : {"Schützen & Beschleunigen", "Ignorieren", "Super-Beschleunigen", "Zügeln"}) {
            int lists = 0;
            for (const Node& n : settings) lists += n.name == heading && n.role == ROLE_SYSTEM_LIST;
            EXPECT_EQ(lists, 1) << heading << "\n" << Dump(settings);
        }
        const Node* entry = Find(settings, "C:\\Tools\\beispiel.exe");
        ASSERT_NE(entry, nullptr) << Dump(settings);
        EXPECT_EQ(entry->role, ROLE_SYSTEM_LISTITEM);
        const Node& ignore = *(entry - 1);
        EXPECT_EQ(ignore.name, "Ignorieren") << "the entry is the first item of its list\n" << Dump(settings);
        EXPECT_EQ(entry->id, ignore.id + "/1");
        EXPECT_TRUE(q.Close());
    }
    DeleteFileW(win32::ToWide(ignoreList).c_str());
    const TIniFile ini(win32::ToUtf8(UserDataFolder() + L"\\Quillon.ini"));
    EXPECT_EQ(ini.ReadInteger("Settings", "ShowBalloon", -1), 0) << "the default action saved as a click does";
}

HWND VisibleDialog(DWORD pid) {
    for (HWND w = FindWindowW(L"TfmYesNoDlg", nullptr); w; w = FindWindowExW(nullptr, w, L"TfmYesNoDlg", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// A message dialog's caption, text and buttons are read, and it is answered by default action.
TEST(AccessibilityE2e, MessageDialogReadAndAnsweredByName) {
    FreshUserData();
    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    ASSERT_EQ(RunClient(q.window, L"do", "Einstellungen"), "done\n");
    ASSERT_TRUE(WaitFor([&] { return Find(Tree(q.window), "Einstellungen auf Standardwerte zurücksetzen") != nullptr; }));
    // The question's modal loop runs after the client's call has returned.
    ASSERT_EQ(RunClient(q.window, L"do", "Einstellungen auf Standardwerte zurücksetzen"), "done\n");
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = VisibleDialog(q.app.pid)) != nullptr; }, 10000));
    std::vector<Node> tree;
    ASSERT_TRUE(WaitFor([&] {
        tree = Tree(dialog);
        return Find(tree, "Ja") != nullptr;
    })) << Dump(tree);
    for (const char* button : {"Ja", "Nein"}) {
        const Node* b = Find(tree, button);
        ASSERT_NE(b, nullptr) << button << "\n" << Dump(tree);
        EXPECT_EQ(b->role, ROLE_SYSTEM_PUSHBUTTON);
        EXPECT_EQ(b->action, "Drücken");
    }
    bool textRead = false;
    for (const Node& n : tree) textRead = textRead || n.name.find("auf die Startwerte zurücksetzen") != std::string::npos;
    EXPECT_TRUE(textRead) << "the question's text\n" << Dump(tree);

    EXPECT_EQ(RunClient(dialog, L"do", "Nein"), "done\n");
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog) || VisibleDialog(q.app.pid) != dialog; }, 10000));
    // The second question (the lists) follows; "Nein" answers it too.
    HWND second = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (second = VisibleDialog(q.app.pid)) != nullptr; }, 10000));
    ASSERT_TRUE(WaitFor([&] { return Find(Tree(second), "Nein") != nullptr; }));
    EXPECT_EQ(RunClient(second, L"do", "Nein"), "done\n");
    EXPECT_TRUE(WaitFor([&] { return VisibleDialog(q.app.pid) == nullptr; }, 10000));
}

// The process grid is a table whose rows carry the process names and their figures, and whose
// cells can be read one by one.
TEST(AccessibilityE2e, ProcessGridRowsNamedByProcess) {
    FreshUserData();
    TestChild child(L"--busy");  // a process of a known name in the list, with a CPU share to show
    ASSERT_TRUE(child.Started());
    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    ASSERT_TRUE(ShowProcessGrid(q));
    HWND grid = ProcessGrid(q);
    ASSERT_NE(grid, nullptr);
    std::vector<Node> rows;
    const Node* self = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        rows = Tree(grid);
        self = Find(rows, "quillon_test_child.exe");
        return self != nullptr;
    }, 15000)) << Dump(rows);
    EXPECT_EQ(self->role, ROLE_SYSTEM_ROW);
    EXPECT_NE(self->value.find("Akt. belegt: "), std::string::npos) << self->value;
    // The row's cells follow it: name, memory before and after, information (the CPU share
    // shows from the second measurement on).
    auto cells = [&](std::size_t& at) {
        at = static_cast<std::size_t>(self - rows.data());
        return at + 4 < rows.size() && rows[at + 4].name.find('%') != std::string::npos;
    };
    std::size_t at = 0;
    EXPECT_TRUE(WaitFor([&] {
        rows = Tree(grid);
        self = Find(rows, "quillon_test_child.exe");
        return self && cells(at);
    }, 20000)) << Dump(rows);
    ASSERT_NE(self, nullptr);
    ASSERT_LT(at + 4, rows.size()) << Dump(rows);
    for (std::size_t i = 1; i <= 4; ++i) EXPECT_EQ(rows[at + i].role, ROLE_SYSTEM_CELL) << Dump(rows);
    EXPECT_EQ(rows[at + 1].name, "quillon_test_child.exe");
    EXPECT_NE(rows[at + 3].name.find(" MB"), std::string::npos) << "the memory now: " << rows[at + 3].name;
    EXPECT_GT(CountRole(rows, ROLE_SYSTEM_ROW), 3) << Dump(rows);
    int selected = 0;
    for (const Node& n : rows) selected += (n.state & STATE_SYSTEM_SELECTED) != 0;
    EXPECT_EQ(selected, 1) << "the first row is selected when the grid shows";
    // From the main window the grid is reached as a table among its children, and the search
    // box above it by its hint (no caption stands beside it).
    const std::vector<Node> main = Tree(q.window);
    EXPECT_GE(CountRole(main, ROLE_SYSTEM_TABLE), 1) << Dump(main);
    const Node* search = Find(main, "Anwendung suchen...");
    ASSERT_NE(search, nullptr) << Dump(main);
    EXPECT_EQ(search->role, ROLE_SYSTEM_TEXT);
}

HWND VisibleBubble(DWORD pid) {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"QuillonTourBubble", nullptr); w;
         w = FindWindowExW(nullptr, w, L"QuillonTourBubble", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

std::wstring Caption(HWND w) {
    wchar_t text[256] = {};
    GetWindowTextW(w, text, 256);
    return text;
}

// The tour is started, read and walked by name: its text, "Weiter >" and the close button.
TEST(AccessibilityE2e, TourBubbleReadAndWalkedByName) {
    FreshUserData();
    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    ASSERT_EQ(RunClient(q.window, L"do", "Tutorial starten"), "done\n");
    HWND bubble = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (bubble = VisibleBubble(q.app.pid)) != nullptr; }, 10000));
    std::vector<Node> tree;
    ASSERT_TRUE(WaitFor([&] {
        tree = Tree(bubble);
        return Find(tree, "Weiter >") != nullptr;
    })) << Dump(tree);
    EXPECT_EQ(Find(tree, "Weiter >")->role, ROLE_SYSTEM_LINK);
    EXPECT_EQ(Find(tree, "Schließen")->role, ROLE_SYSTEM_PUSHBUTTON);
    bool textRead = false;
    for (const Node& n : tree) textRead = textRead || (n.id == "w" && n.name.size() > 10);
    EXPECT_TRUE(textRead) << "the step's text\n" << Dump(tree);

    // The step's text: the last child window (a link in the text would follow it as its child).
    auto stepText = [](const std::vector<Node>& nodes) {
        std::string text;
        for (const Node& n : nodes)
            if (n.id == "w") text = n.name;
        return text;
    };
    const std::wstring first = Caption(bubble) + L"|" + win32::ToWide(stepText(tree));
    EXPECT_EQ(RunClient(bubble, L"do", "Weiter >"), "done\n");
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<Node> now = Tree(bubble);
        return !now.empty() && Caption(bubble) + L"|" + win32::ToWide(stepText(now)) != first;
    })) << "the next step shows";
    EXPECT_EQ(RunClient(bubble, L"do", "Schließen"), "done\n");
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(bubble); }));
}

// For the time of a test the web addresses the program opens are written to a file instead of
// reaching a browser: the https handler of the prefix's registry is the client's "record".
class RecordedWebAddresses {
public:
    RecordedWebAddresses() {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        file_ = std::wstring(temp) + L"quillon_e2e_opened.txt";
        DeleteFileW(file_.c_str());
        const std::wstring command =
            L"\"" + ExeDir() + L"\\quillon_a11y_client.exe\" record \"" + file_ + L"\" \"%1\"";
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            Saved s{root};
            wchar_t value[1024] = {};
            DWORD size = sizeof value;
            s.had = RegGetValueW(root, kKey, nullptr, RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS;
            s.value = value;
            if (RegSetKeyValueW(root, kKey, nullptr, REG_SZ, command.c_str(),
                                static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS)
                saved_.push_back(s);
        }
    }
    ~RecordedWebAddresses() {
        for (const Saved& s : saved_) {
            if (s.had)
                RegSetKeyValueW(s.root, kKey, nullptr, REG_SZ, s.value.c_str(),
                                static_cast<DWORD>((s.value.size() + 1) * sizeof(wchar_t)));
            else
                RegDeleteKeyValueW(s.root, kKey, nullptr);
        }
        DeleteFileW(file_.c_str());
    }
    RecordedWebAddresses(const RecordedWebAddresses&) = delete;
    RecordedWebAddresses& operator=(const RecordedWebAddresses&) = delete;
    std::string Opened() const {
        std::ifstream in(std::filesystem::path(file_), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    static constexpr const wchar_t* kKey = L"Software\\Classes\\https\\shell\\open\\command";
    struct Saved {
        HKEY root;
        bool had = false;
        std::wstring value;
    };
    std::wstring file_;
    std::vector<Saved> saved_;
};

// The links inside HTML labels are objects of their own: the home page's virus-check picture
// link (named by its hint) opens the virus page by its default action, and there the notice's
// link "Datenschutzerklärung" opens its web address.
TEST(AccessibilityE2e, HtmlLabelLinksReadAndWorkedByName) {
    const RecordedWebAddresses opened;
    const InstallFile install(
        "[VirusTotal]\r\nHomeUrl=https://example.test/virustotal\r\nPrivacyUrl=https://example.test/datenschutz\r\n");
    FreshUserData();
    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    std::vector<Node> home;
    const Node* virusLink = nullptr;
    ASSERT_TRUE(WaitFor([&] {  // the first refresh names the top consumers
        home = Tree(q.window);
        virusLink = Find(home, "Virus-Check");
        return virusLink != nullptr;
    }, 20000)) << Dump(home);
    EXPECT_EQ(virusLink->role, ROLE_SYSTEM_LINK);
    EXPECT_EQ(virusLink->action, "Springen");
    EXPECT_EQ(virusLink->id.rfind("w/", 0), 0u) << "a child of its label's window: " << virusLink->id;
    EXPECT_EQ(Find(home, "Datenschutzerklärung"), nullptr) << "the virus page is not shown yet";

    EXPECT_EQ(RunClient(q.window, L"do", "Virus-Check"), "done\n");
    std::vector<Node> virus;
    const Node* privacy = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        virus = Tree(q.window);
        privacy = Find(virus, "Datenschutzerklärung");
        return privacy != nullptr;
    }, 10000)) << "the virus page shows its notice\n" << Dump(virus);
    EXPECT_EQ(privacy->role, ROLE_SYSTEM_LINK);
    EXPECT_EQ(privacy->value, "https://example.test/datenschutz");
    ASSERT_NE(Find(virus, "VirusTotal"), nullptr) << Dump(virus);

    EXPECT_EQ(RunClient(q.window, L"do", "Datenschutzerklärung"), "done\n");
    EXPECT_TRUE(WaitFor([&] { return opened.Opened().find("https://example.test/datenschutz") != std::string::npos; },
                        15000))
        << "opened: " << opened.Opened();
    EXPECT_EQ(opened.Opened().find("virustotal"), std::string::npos) << "only the link worked";
}

HWND VisibleWizard(DWORD pid) {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"QuillonUpdateWizard", nullptr); w;
         w = FindWindowExW(nullptr, w, L"QuillonUpdateWizard", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

bool HasTextContaining(const std::vector<Node>& tree, const std::string& part) {
    for (const Node& n : tree)
        if (n.role == ROLE_SYSTEM_STATICTEXT && n.name.find(part) != std::string::npos) return true;
    return false;
}

// The update wizard, opened and walked by name: its drawn texts (band, heading, lines) and its
// standard controls (buttons, the text field, the licence's radio buttons, the components'
// list) read with their roles and states, "Start", "Weiter", a radio button, a component and
// "Abbrechen" worked by default action.
TEST(AccessibilityE2e, UpdateWizardReadAndWalkedByName) {
    test::LoopbackServer* self = nullptr;
    test::LoopbackServer server([&](const std::string& request) -> std::optional<std::string> {
        auto answer = [](const std::string& body) {
            return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        };
        if (request.find("GET /quillon1/quillon.inf") != std::string::npos)
            return answer("[Update]\r\nSignature=Quillon\r\nVersion=99.0.0.0\r\nDate=15/12/2026\r\nFile=" +
                          self->Url("/Setup.exe") + "\r\nSHA256=" + std::string(64, 'a') +
                          "\r\nSize=1000\r\nWhatsNew=Schneller beim Start.\r\nLicense=Lizenz für Quillon 99.\r\n"
                          "Component1=Hilfeseiten\r\nComponent1File=" + self->Url("/Help.dat") + "\r\nComponent1Size=40960"
                          "\r\nComponent1SHA256=" + std::string(64, 'b') + "\r\n");
        return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    });
    self = &server;
    const InstallFile install("[Update]\r\nControlFileUrl=" + server.Url("/quillon1/quillon.inf") + "\r\n");
    FreshUserData();
    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    ASSERT_EQ(RunClient(q.window, L"do", "Einstellungen"), "done\n");
    ASSERT_TRUE(WaitFor([&] { return Find(Tree(q.window), "Jetzt nach Update suchen") != nullptr; }));
    ASSERT_EQ(RunClient(q.window, L"do", "Jetzt nach Update suchen"), "done\n");
    HWND wizard = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (wizard = VisibleWizard(q.app.pid)) != nullptr; }, 10000)) << "the wizard opens";

    std::vector<Node> tree = Tree(wizard);
    EXPECT_TRUE(HasTextContaining(tree, "Velmora Update")) << "the band's text\n" << Dump(tree);
    EXPECT_TRUE(HasTextContaining(tree, "Klicken Sie auf Starten")) << "the welcome line\n" << Dump(tree);
    const Node* start = Find(tree, "Start");
    ASSERT_NE(start, nullptr) << Dump(tree);
    EXPECT_EQ(start->role, ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(start->action, "Drücken");
    EXPECT_NE(start->state & STATE_SYSTEM_DEFAULT, 0) << "Enter presses it";
    ASSERT_NE(Find(tree, "Abbrechen"), nullptr) << Dump(tree);

    EXPECT_EQ(RunClient(wizard, L"do", "Start"), "done\n");
    ASSERT_TRUE(WaitFor([&] {
        tree = Tree(wizard);
        return Find(tree, "Weiter") != nullptr;
    }, 15000)) << "the check finds the new version\n" << Dump(tree);
    EXPECT_TRUE(HasTextContaining(tree, "99.0.0.0")) << "the found page's lines\n" << Dump(tree);

    EXPECT_EQ(RunClient(wizard, L"do", "Weiter"), "done\n");
    const Node* text = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        tree = Tree(wizard);
        for (const Node& n : tree)
            if (n.role == ROLE_SYSTEM_TEXT) text = &n;
        return text != nullptr;
    })) << "what's new\n" << Dump(tree);
    EXPECT_EQ(text->name, "Was ist neu?") << "named by the page's heading";
    EXPECT_NE(text->value.find("Schneller beim Start."), std::string::npos) << text->value;
    EXPECT_NE(text->state & STATE_SYSTEM_READONLY, 0);
    ASSERT_NE(Find(tree, "In Notepad ansehen"), nullptr) << Dump(tree);

    EXPECT_EQ(RunClient(wizard, L"do", "Weiter"), "done\n");
    const Node* accept = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        tree = Tree(wizard);
        accept = Find(tree, "Ich akzeptiere die Vereinbarung");
        return accept != nullptr;
    })) << "the licence\n" << Dump(tree);
    EXPECT_EQ(accept->role, ROLE_SYSTEM_RADIOBUTTON);
    EXPECT_EQ(accept->state & STATE_SYSTEM_CHECKED, 0);
    EXPECT_NE(Find(tree, "Weiter")->state & STATE_SYSTEM_UNAVAILABLE, 0) << "Weiter only after accepting";
    EXPECT_EQ(RunClient(wizard, L"do", "Ich akzeptiere die Vereinbarung"), "done\n");
    EXPECT_TRUE(WaitFor([&] {
        tree = Tree(wizard);
        accept = Find(tree, "Ich akzeptiere die Vereinbarung");
        const Node* next = Find(tree, "Weiter");
        return accept && (accept->state & STATE_SYSTEM_CHECKED) && next && !(next->state & STATE_SYSTEM_UNAVAILABLE);
    })) << Dump(tree);

    // The components: a list named by the page's heading whose items are read with their check
    // boxes and unticked by their default action.
    EXPECT_EQ(RunClient(wizard, L"do", "Weiter"), "done\n");
    const std::string help = "Hilfeseiten (40 KB)";
    const Node* item = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        tree = Tree(wizard);
        item = Find(tree, help);
        return item != nullptr;
    })) << "the components\n" << Dump(tree);
    const Node* list = nullptr;
    for (const Node& n : tree)
        if (n.role == ROLE_SYSTEM_LIST) list = &n;
    ASSERT_NE(list, nullptr) << Dump(tree);
    EXPECT_EQ(list->name, "Verfügbare Anwendungskomponenten");
    EXPECT_EQ(item->id, list->id + "/1") << "the item is the list's child\n" << Dump(tree);
    EXPECT_EQ(item->role, ROLE_SYSTEM_LISTITEM);
    EXPECT_NE(item->state & STATE_SYSTEM_CHECKED, 0) << "ticked by default";
    EXPECT_EQ(RunClient(wizard, L"do", help), "done\n");
    EXPECT_TRUE(WaitFor([&] {
        tree = Tree(wizard);
        item = Find(tree, help);
        return item && !(item->state & STATE_SYSTEM_CHECKED) && item->action == "Aktivieren";
    })) << Dump(tree);

    EXPECT_EQ(RunClient(wizard, L"do", "Abbrechen"), "done\n");
    EXPECT_TRUE(WaitFor([&] { return VisibleWizard(q.app.pid) == nullptr; })) << "Abbrechen ends the wizard";
    EXPECT_TRUE(q.Close());
}

// What the focus is on, as a screen reader names it: "ROLE TAB NAME".
std::string Focused(HWND window) {
    std::string out = RunClient(window, L"focused");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The stops Tab should reach on the page the tree shows: every control that takes the focus
// and is not disabled, and for a label with links its first link (the arrows go on from there).
std::vector<std::string> ExpectedStops(const std::vector<Node>& tree) {
    std::vector<std::string> stops;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const Node& n = tree[i];
        const bool top = n.id.find('/') == std::string::npos;
        if (top && n.id != "w" && (n.state & STATE_SYSTEM_FOCUSABLE) && !(n.state & STATE_SYSTEM_UNAVAILABLE))
            stops.push_back(std::to_string(n.role) + "\t" + n.name);
        if (top && n.id == "w" && i + 1 < tree.size() && tree[i + 1].id.rfind("w/", 0) == 0 &&
            tree[i + 1].role == ROLE_SYSTEM_LINK)
            stops.push_back(std::to_string(tree[i + 1].role) + "\t" + tree[i + 1].name);
    }
    return stops;
}

// Presses Tab until the focus comes back to where it was after the first press: the stops of
// one round, in order ("" for a stop the client could not name).
std::vector<std::string> TabRound(HWND window, std::size_t most) {
    std::vector<std::string> round;
    PressKey(VK_TAB);
    const std::string first = Focused(window);
    round.push_back(first);
    for (std::size_t i = 0; i < most; ++i) {
        PressKey(VK_TAB);
        const std::string now = Focused(window);
        if (now == first) return round;
        round.push_back(now);
    }
    return {};  // no round: the focus got stuck or went astray
}

std::string Lines(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += "  " + x + "\n";
    return s;
}

// The pages walked with real Tab presses: every control a screen reader finds focusable on the
// page is reached in one round, the round comes back to its start, and Shift+Tab goes back one
// stop; Space on a drawn check box reached by Tab ticks it.
TEST(AccessibilityE2e, TabReachesEveryControlOfEachPage) {
    FreshUserData();
    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    SetForegroundWindow(q.window);
    Sleep(6000);  // the first refresh fills the top consumers' labels
    auto walk = [&](const char* page) {
        const std::vector<Node> tree = Tree(q.window);
        const std::vector<std::string> expected = ExpectedStops(tree);
        ASSERT_FALSE(expected.empty()) << page << "\n" << Dump(tree);
        const std::vector<std::string> round = TabRound(q.window, expected.size() * 2 + 10);
        ASSERT_FALSE(round.empty()) << page << ": Tab did not come round\n" << Dump(tree);
        for (const std::string& stop : expected)
            EXPECT_NE(std::find(round.begin(), round.end(), stop), round.end())
                << page << ": Tab never reached " << stop << "\nround:\n" << Lines(round);
        std::printf("[ page %s ] Tab order:\n%s", page, Lines(round).c_str());
        // The focus is on round[0] again; Shift+Tab goes to the last stop of the round.
        PressKey(VK_TAB, VK_SHIFT);
        EXPECT_EQ(Focused(q.window), round.back()) << page;
    };
    walk("home");

    ASSERT_EQ(RunClient(q.window, L"do", "Einstellungen"), "done\n");
    ASSERT_TRUE(WaitFor([&] { return CountRole(Tree(q.window), ROLE_SYSTEM_CHECKBUTTON) > 0; }));
    SetForegroundWindow(q.window);
    walk("settings");

    // Space on the check box the focus is on ticks it, as a click does.
    const std::string balloon = "Beim Minimieren in den Infobereich der Taskleiste Nachricht anzeigen";
    bool onBox = false;
    for (int i = 0; i < 60 && !onBox; ++i) {
        PressKey(VK_TAB);
        onBox = Focused(q.window) == std::to_string(ROLE_SYSTEM_CHECKBUTTON) + "\t" + balloon;
    }
    ASSERT_TRUE(onBox) << "Tab reaches the balloon box";
    PressKey(VK_SPACE);
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<Node> tree = Tree(q.window);
        const Node* box = Find(tree, balloon);
        return box && !(box->state & STATE_SYSTEM_CHECKED);
    })) << "Space unticks the box";
    PressKey(VK_SPACE);  // as found

    // The lists tab: the arrow on the focused tabs switches to it.
    const Node* tabs = nullptr;
    std::vector<Node> settings = Tree(q.window);
    for (const Node& n : settings)
        if (n.role == ROLE_SYSTEM_PAGETABLIST) tabs = &n;
    ASSERT_NE(tabs, nullptr) << Dump(settings);
    const std::string options = tabs->name;
    ASSERT_EQ(RunClient(q.window, L"focus", options).rfind("hr 0x00000000", 0), 0u);
    SetForegroundWindow(q.window);
    PressKey(VK_RIGHT);
    ASSERT_TRUE(WaitFor([&] {
        settings = Tree(q.window);
        for (const Node& n : settings)
            if (n.role == ROLE_SYSTEM_PAGETABLIST && n.name != options) return true;
        return false;
    })) << Dump(settings);
    walk("settings lists");

    // The virus page, opened by its link.
    ASSERT_TRUE(WaitFor([&] { return Find(Tree(q.window), "Virus-Check") != nullptr; }, 15000));
    ASSERT_EQ(RunClient(q.window, L"do", "Virus-Check"), "done\n");
    ASSERT_TRUE(WaitFor([&] { return Find(Tree(q.window), "Datenschutzerklärung") != nullptr; }, 10000));
    SetForegroundWindow(q.window);
    walk("virus");

    // The windows of the pages are made when a page first shows; each stands among the child
    // windows (the order a screen reader lists them in) where it would if made at start: the
    // labels in the order they were added, then the search box, the period's field and its
    // arrows, the hotkey field, the profile box and the grid.
    std::vector<int> labels, fields;
    for (HWND c = GetWindow(q.window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(c);
        if (id >= 2000) {
            EXPECT_TRUE(fields.empty()) << "label " << id << " after the fields";
            labels.push_back(id);
        } else if (id >= 1001 && id <= 1006) {
            fields.push_back(id);
        }
    }
    EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end()));
    EXPECT_GE(labels.size(), 10u) << "the labels of the pages shown";
    EXPECT_EQ(fields, (std::vector<int>{1001, 1002, 1003, 1004, 1005, 1006}));
    EXPECT_TRUE(q.Close());
}

HWND VisibleMenu(DWORD pid) {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// The open action menu read by name from its window (the owner-drawn items with their
// captions and states), an item chosen by its default action: "Google-Suche..." opens the
// search for the selected process.
TEST(AccessibilityE2e, ActionMenuReadAndChosenByName) {
    const RecordedWebAddresses opened;
    FreshUserData();
    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    ASSERT_TRUE(ShowProcessGrid(q));
    ASSERT_TRUE(OpenActionMenu(q));
    const HWND menu = VisibleMenu(q.app.pid);
    ASSERT_NE(menu, nullptr);
    std::vector<Node> items;
    ASSERT_TRUE(WaitFor([&] {
        items = Tree(menu);
        return Find(items, "Google-Suche...") != nullptr;
    })) << RunClient(menu, L"self") << Dump(items);
    const Node* search = Find(items, "Google-Suche...");
    EXPECT_EQ(search->role, ROLE_SYSTEM_MENUITEM);
    EXPECT_EQ(search->action, "Ausführen");
    EXPECT_EQ(search->state & STATE_SYSTEM_UNAVAILABLE, 0);
    EXPECT_GT(CountRole(items, ROLE_SYSTEM_MENUITEM), 5) << Dump(items);
    for (const Node& n : items) EXPECT_FALSE(n.name.empty()) << "separators are no items\n" << Dump(items);

    EXPECT_EQ(RunClient(menu, L"do", "Google-Suche..."), "done\n");
    EXPECT_TRUE(WaitFor([&] { return VisibleMenu(q.app.pid) == nullptr; })) << "the menu closes";
    EXPECT_TRUE(WaitFor([&] { return opened.Opened().find("/search?") != std::string::npos; }, 15000))
        << "opened: " << opened.Opened();
}

// A client that still holds the object when the window has gone gets an error, no crash.
TEST(AccessibilityE2e, ObjectOfAClosedWindowAnswersDisconnected) {
    FreshUserData();
    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    // The client takes the object, then waits on its standard input.
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE inR = nullptr, inW = nullptr, outR = nullptr, outW = nullptr;
    ASSERT_TRUE(CreatePipe(&inR, &inW, &sa, 0));
    ASSERT_TRUE(CreatePipe(&outR, &outW, &sa, 0));
    win32::unique_handle inRead(inR), inWrite(inW), outRead(outR), outWrite(outW);
    SetHandleInformation(inWrite.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outRead.get(), HANDLE_FLAG_INHERIT, 0);
    std::wstring line = L"\"" + ExeDir() + L"\\quillon_a11y_client.exe\" " +
                        std::to_wstring(reinterpret_cast<INT_PTR>(q.window)) + L" hold";
    STARTUPINFOW si{sizeof(si)};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead.get();
    si.hStdOutput = outWrite.get();
    si.hStdError = outWrite.get();
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi));
    win32::unique_handle process(pi.hProcess), thread(pi.hThread);
    inRead.reset();
    outWrite.reset();
    std::string out;
    char buf[256];
    DWORD got = 0;
    while (out.find('\n') == std::string::npos && ReadFile(outRead.get(), buf, sizeof buf, &got, nullptr) && got > 0)
        out.append(buf, got);
    ASSERT_EQ(out, "ready\n");
    ASSERT_TRUE(q.Close());  // Quillon ends while the client holds its object
    DWORD written = 0;
    WriteFile(inWrite.get(), "go\n", 3, &written, nullptr);
    out.clear();
    while (ReadFile(outRead.get(), buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    ASSERT_EQ(WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(process.get(), &code);
    EXPECT_EQ(code, 0u) << "the client survived the call";
    ASSERT_EQ(out.rfind("hr 0x", 0), 0u) << out;
    const unsigned long hr = std::stoul(out.substr(5), nullptr, 16);
    EXPECT_TRUE(FAILED(static_cast<HRESULT>(hr))) << out;
}

}  // namespace
}  // namespace quillon::e2e
