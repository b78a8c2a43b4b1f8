// Quillon.exe as a screen reader or test tool in another process sees it: the accessible tree
// of the main window read by quillon_a11y_client.exe (AccessibleObjectFromWindow), controls
// worked by name through their default action.

#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <sstream>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "settings/IniFile.h"
#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::e2e {
namespace {

struct Node {
    std::string id;  // the child id, "w" for a child window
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
        EXPECT_TRUE(q.Close());
    }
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

// The process grid is a table whose rows carry the process names and their figures.
TEST(AccessibilityE2e, ProcessGridRowsNamedByProcess) {
    FreshUserData();
    TestChild child;  // a process of a known name in the list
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
    EXPECT_GT(CountRole(rows, ROLE_SYSTEM_ROW), 3) << Dump(rows);
    int selected = 0;
    for (const Node& n : rows) selected += (n.state & STATE_SYSTEM_SELECTED) != 0;
    EXPECT_EQ(selected, 1) << "the first row is selected when the grid shows";
    // From the main window the grid is reached as a table among its children.
    const std::vector<Node> main = Tree(q.window);
    EXPECT_GE(CountRole(main, ROLE_SYSTEM_TABLE), 1) << Dump(main);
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

    const std::wstring first = Caption(bubble) + L"|" + win32::ToWide(tree.back().name);
    EXPECT_EQ(RunClient(bubble, L"do", "Weiter >"), "done\n");
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<Node> now = Tree(bubble);
        return !now.empty() && Caption(bubble) + L"|" + win32::ToWide(now.back().name) != first;
    })) << "the next step shows";
    EXPECT_EQ(RunClient(bubble, L"do", "Schließen"), "done\n");
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(bubble); }));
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
