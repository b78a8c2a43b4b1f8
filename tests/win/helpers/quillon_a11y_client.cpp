// A screen reader's view of another process's window, for the accessibility tests: reads the
// window's accessible object (AccessibleObjectFromWindow, OBJID_CLIENT) and works its children.
//
// Command line: quillon_a11y_client.exe HWND|CAPTION COMMAND [NAME]
//   tree        one line per object below the window's, depth first (a child window's object is
//               followed by its own children, three levels deep):
//               PATH TAB ROLE TAB STATE TAB NAME TAB VALUE TAB DEFAULT-ACTION
//               (PATH: the child ids from the window's object down, joined by "/", "w" for a
//               child window's own object; ROLE and STATE as decimal numbers; UTF-8)
//   do NAME     the default action of the object named NAME nearest to the top (the first of
//               those in reading order); prints "done" or "hr 0x..."
//   focus NAME  asks the object named NAME to take the focus; then prints the focused child's id
//   self        the window's own object: "ROLE TAB STATE TAB CHILD-COUNT TAB NAME"
//   focused     the name and role of the object that has the keyboard focus, followed down
//               through child windows' objects: "ROLE TAB NAME" ("none" when nothing has it)
//   hold        gets the object, prints "ready", waits for a line on stdin, then asks it for
//               its child count and prints "hr 0x..." (the window may be gone by then)
// quillon_a11y_client.exe record FILE TEXT appends TEXT and a line end to FILE: registered as the
// handler of web addresses, it shows which address the program opened.
// Exit code 0 when the object was read, 2 on a usage error, 3 when there is no object, 4 when
// NAME was not found.

#include <windows.h>
#include <oleacc.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* w) {
    if (!w || !*w) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return s;
}

template <typename Get>
std::string Text(Get get) {
    BSTR b = nullptr;
    std::string s;
    if (SUCCEEDED(get(&b)) && b) s = Utf8(b);
    SysFreeString(b);
    return s;
}

struct Child {
    VARIANT id;        // VT_I4 for a drawn element, VT_DISPATCH for a child window
    IAccessible* acc;  // the object to ask (the container, or the window's own object)
    VARIANT self;      // the id to ask it with
    std::string path;  // "3", "w", "w/2", ...
    int depth = 0;
};

std::vector<Child> Children(IAccessible* root) {
    LONG count = 0;
    root->get_accChildCount(&count);
    std::vector<VARIANT> ids(static_cast<std::size_t>(count > 0 ? count : 0));
    LONG got = 0;
    if (count > 0) AccessibleChildren(root, 0, count, ids.data(), &got);
    std::vector<Child> out;
    for (LONG i = 0; i < got; ++i) {
        Child c{ids[static_cast<std::size_t>(i)], root, {}};
        VariantInit(&c.self);
        c.self.vt = VT_I4;
        c.self.lVal = CHILDID_SELF;
        if (c.id.vt == VT_DISPATCH && c.id.pdispVal) {
            c.acc = nullptr;
            c.id.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&c.acc));
            if (!c.acc) continue;
        } else if (c.id.vt == VT_I4) {
            c.self = c.id;
        } else {
            continue;
        }
        out.push_back(c);
    }
    return out;
}

std::string NameOf(const Child& c) {
    return Text([&](BSTR* b) { return c.acc->get_accName(c.self, b); });
}

constexpr int kMaxDepth = 3;

// The children of `root` and, after each object of its own, that object's children.
void Walk(IAccessible* root, const std::string& prefix, int depth, std::vector<Child>& out) {
    for (Child& c : Children(root)) {
        c.path = prefix + (c.id.vt == VT_I4 ? std::to_string(c.id.lVal) : std::string("w"));
        c.depth = depth;
        out.push_back(c);
        if (c.id.vt == VT_DISPATCH && depth + 1 < kMaxDepth) Walk(c.acc, c.path + "/", depth + 1, out);
    }
}

const Child* Find(const std::vector<Child>& kids, const std::string& name) {
    const Child* best = nullptr;
    for (const Child& c : kids)
        if ((!best || c.depth < best->depth) && NameOf(c) == name) best = &c;
    return best;
}

}  // namespace

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3) return 2;
    if (std::wstring(argv[1]) == L"record") {
        if (argc < 4) return 2;
        FILE* f = _wfopen(argv[2], L"ab");
        if (!f) return 3;
        std::fprintf(f, "%s\n", Utf8(argv[3]).c_str());
        std::fclose(f);
        return 0;
    }
    // A window handle as a decimal number, or else a top-level window's caption.
    const HWND window = iswdigit(argv[1][0]) ? reinterpret_cast<HWND>(static_cast<INT_PTR>(_wtoi64(argv[1])))
                                             : FindWindowW(nullptr, argv[1]);
    const std::wstring command = argv[2];
    const std::string name = argc > 3 ? Utf8(argv[3]) : std::string();
    _setmode(_fileno(stdout), _O_BINARY);  // lines end in "\n" alone
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible* root = nullptr;
    const HRESULT hr = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                  reinterpret_cast<void**>(&root));
    if (FAILED(hr) || !root) {
        std::printf("hr 0x%08lx\n", static_cast<unsigned long>(hr));
        return 3;
    }
    if (command == L"hold") {
        std::printf("ready\n");
        std::fflush(stdout);
        char line[64];
        std::fgets(line, sizeof line, stdin);
        LONG count = 0;
        std::printf("hr 0x%08lx\n", static_cast<unsigned long>(root->get_accChildCount(&count)));
        return 0;
    }
    if (command == L"self") {
        VARIANT self, role, state;
        VariantInit(&self);
        VariantInit(&role);
        VariantInit(&state);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        root->get_accRole(self, &role);
        root->get_accState(self, &state);
        LONG count = -1;
        root->get_accChildCount(&count);
        const std::string selfName = Text([&](BSTR* b) { return root->get_accName(self, b); });
        std::printf("%ld\t%ld\t%ld\t%s\n", role.vt == VT_I4 ? static_cast<long>(role.lVal) : -1L,
                    state.vt == VT_I4 ? static_cast<long>(state.lVal) : -1L, static_cast<long>(count), selfName.c_str());
        return 0;
    }
    if (command == L"focused") {
        IAccessible* at = root;
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        for (int depth = 0; depth < kMaxDepth; ++depth) {
            VARIANT f;
            VariantInit(&f);
            if (at->get_accFocus(&f) != S_OK) break;
            if (f.vt == VT_I4) {
                self = f;
                if (f.lVal == CHILDID_SELF) break;
                IDispatch* d = nullptr;  // a child that is an object of its own
                if (at->get_accChild(f, &d) != S_OK || !d) break;
                f.vt = VT_DISPATCH;
                f.pdispVal = d;
            }
            if (f.vt != VT_DISPATCH || !f.pdispVal) break;
            IAccessible* next = nullptr;
            f.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&next));
            if (!next || next == at) break;
            at = next;
            self.lVal = CHILDID_SELF;
        }
        if (at == root && self.lVal == CHILDID_SELF) {
            VARIANT state;
            VariantInit(&state);
            root->get_accState(self, &state);
            if (state.vt != VT_I4 || !(state.lVal & STATE_SYSTEM_FOCUSED)) {
                std::printf("none\n");
                return 0;
            }
        }
        VARIANT role;
        VariantInit(&role);
        at->get_accRole(self, &role);
        const std::string focusName = Text([&](BSTR* b) { return at->get_accName(self, b); });
        std::printf("%ld\t%s\n", role.vt == VT_I4 ? static_cast<long>(role.lVal) : -1L, focusName.c_str());
        return 0;
    }
    std::vector<Child> kids;
    Walk(root, "", 0, kids);
    if (command == L"tree") {
        for (const Child& c : kids) {
            VARIANT role, state;
            VariantInit(&role);
            VariantInit(&state);
            c.acc->get_accRole(c.self, &role);
            c.acc->get_accState(c.self, &state);
            const std::string value = Text([&](BSTR* b) { return c.acc->get_accValue(c.self, b); });
            const std::string action = Text([&](BSTR* b) { return c.acc->get_accDefaultAction(c.self, b); });
            std::printf("%s\t%ld\t%ld\t%s\t%s\t%s\n", c.path.c_str(),
                        role.vt == VT_I4 ? static_cast<long>(role.lVal) : -1L,
                        state.vt == VT_I4 ? static_cast<long>(state.lVal) : -1L, NameOf(c).c_str(), value.c_str(),
                        action.c_str());
        }
        return 0;
    }
    const Child* target = Find(kids, name);
    if (!target) {
        std::printf("not found\n");
        return 4;
    }
    if (command == L"do") {
        const HRESULT r = target->acc->accDoDefaultAction(target->self);
        if (SUCCEEDED(r)) std::printf("done\n");
        else std::printf("hr 0x%08lx\n", static_cast<unsigned long>(r));
        return 0;
    }
    if (command == L"focus") {
        const HRESULT r = target->acc->accSelect(SELFLAG_TAKEFOCUS, target->self);
        VARIANT f;
        VariantInit(&f);
        root->get_accFocus(&f);
        std::printf("hr 0x%08lx focus %ld\n", static_cast<unsigned long>(r), f.vt == VT_I4 ? static_cast<long>(f.lVal) : -1L);
        return 0;
    }
    return 2;
}
