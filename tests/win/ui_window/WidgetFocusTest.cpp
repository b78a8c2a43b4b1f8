// Keyboard focus of the windowless controls: the Tab cycle with real child windows, the keys of
// the focused control, the focus rectangle and focus across deactivation.

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "TestWindow.h"
#include "win32/ui/WidgetHost.h"
#include "win32/ui/Widgets.h"

namespace quillon::win32 {
namespace {

// A window that forwards its keyboard and focus messages to its host the way the main window
// does; keys go through IsDialogMessage as in the program's message loop.
struct FocusWindow {
    WidgetHost host;
    uitest::TestWindow window{[this](UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) {
        r = 0;
        switch (msg) {
            case WM_GETDLGCODE: r = WidgetHost::DialogCode(); return true;
            case WM_KEYDOWN: return host.OnKeyDown(static_cast<UINT>(wp), lp) != WidgetHost::KeyResult::Ignored;
            case WM_SETFOCUS: host.OnSetFocus(); return true;
            case WM_KILLFOCUS: host.OnKillFocus(); return true;
            case WM_ACTIVATE: return host.OnActivate(LOWORD(wp) != WA_INACTIVE, HIWORD(wp) != 0);
            case WM_ERASEBKGND: r = 1; return true;
            case WM_PAINT: host.Paint(0xFFFFFF); return true;
            default: return false;
        }
    }};
    std::map<const Widget*, std::string> names;
    std::map<HWND, std::string> childNames;

    explicit FocusWindow(UINT dpi = 96) {
        host.Attach(window.hwnd(), dpi);
        ShowWindow(window.hwnd(), SW_SHOW);
        SetForegroundWindow(window.hwnd());
        SetFocus(window.hwnd());
    }
    template <typename W, typename... Args>
    W& Add(const std::string& name, ui::TBounds b, std::function<bool()> when, Args&&... args) {
        W& w = host.Make<W>([b] { return b; }, std::move(when), std::forward<Args>(args)...);
        names[&w] = name;
        return w;
    }
    HWND Child(const std::string& name, ui::TBounds b, DWORD style) {
        HWND h = CreateWindowExW(0, L"EDIT", L"text", WS_CHILD | style, b.Left, b.Top, b.Width, b.Height, window.hwnd(),
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        childNames[h] = name;
        return h;
    }
    // The stop that has the focus: a child window, a control of the host, or "-".
    std::string Current() const {
        if (auto it = childNames.find(GetFocus()); it != childNames.end()) return it->second;
        if (auto it = names.find(host.FocusedWidget()); it != names.end()) return it->second;
        return "-";
    }
    // A key as the message loop delivers it, to whichever window has the focus.
    void Key(UINT vk, bool shift = false) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        MSG m{GetFocus(), WM_KEYDOWN, vk, 1, GetTickCount(), {}};
        if (!IsDialogMessageW(window.hwnd(), &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    }
    std::string Walk(int steps, bool shift) {
        std::string seen;
        for (int i = 0; i < steps; ++i) {
            Key(VK_TAB, shift);
            seen += (i ? " " : "") + Current();
        }
        return seen;
    }
    void FocusOn(const std::string& name) {
        for (int i = 0; i < 12 && Current() != name; ++i) Key(VK_TAB);
        ASSERT_EQ(Current(), name);
    }
};

TEST(WidgetFocus, TabRunsThroughShownEnabledStopsAndChildWindowsAndWraps) {
    FocusWindow w;
    int page = 0;
    ui::TGlowButton a{"A"}, hiddenButton{"C"}, g{"G"}, h{"H"};
    hiddenButton.Visible = false;
    ui::TCheckBox disabled{"B"}, onPage{"D"};
    disabled.Enabled = false;
    ui::TTrackBar slider{"F", 0, 2, 1};
    w.Add<GlowButtonWidget>("A", {10, 10, 60, 24}, {}, a, Glyph::Text, kPanelButtonColors, [] {});
    w.Add<CheckBoxWidget>("B", {80, 10, 100, 22}, {}, disabled, [] {});
    w.Add<GlowButtonWidget>("C", {190, 10, 60, 24}, {}, hiddenButton, Glyph::Text, kPanelButtonColors, [] {});
    w.Add<CheckBoxWidget>("D", {260, 10, 100, 22}, [&] { return page == 1; }, onPage, [] {});
    w.Add<FillWidget>("panel", {0, 100, 500, 200}, {}, Fixed(0xEEEEEE));  // holds the children below
    w.Add<ModeSliderWidget>("F", {10, 110, 200, 40}, {}, slider, [](int) { return std::string(); },
                            [](int) { return ui::TColor{0x15498F}; }, std::string(), [] {});
    w.Add<GlowButtonWidget>("G", {250, 110, 60, 24}, {}, g, Glyph::Text, kPanelButtonColors, [] {});
    w.Add<GlowButtonWidget>("H", {10, 250, 60, 24}, {}, h, Glyph::Text, kPanelButtonColors, [] {});
    w.Child("row", {190, 10, 60, 22}, WS_TABSTOP | WS_VISIBLE);      // on A's line, left of D
    w.Child("edit", {10, 170, 100, 24}, WS_TABSTOP | WS_VISIBLE);    // below F and G, above H
    w.Child("hidden edit", {10, 200, 100, 24}, WS_TABSTOP);          // not shown
    w.Child("no stop", {300, 20, 100, 24}, WS_VISIBLE);              // not a tab stop

    EXPECT_EQ(w.Current(), "-");
    // From the edit field Tab comes back to the drawn controls: IsDialogMessage alone would only
    // know the child windows.
    EXPECT_EQ(w.Walk(7, false), "A row F G edit H A");
    EXPECT_EQ(w.Walk(7, true), "H edit G F row A H");

    // The page with D shows: D joins the cycle at its place.
    page = 1;
    EXPECT_EQ(w.Walk(4, false), "A row D F");
    w.Walk(1, true);  // back to D
    ASSERT_EQ(w.Current(), "D");
    // D's page goes: D loses the focus for good (not back when the page returns), and Tab
    // starts over from the first control.
    page = 0;
    InvalidateRect(w.window.hwnd(), nullptr, FALSE);
    UpdateWindow(w.window.hwnd());
    page = 1;
    EXPECT_EQ(w.Current(), "-");
    EXPECT_EQ(w.Walk(1, false), "A");
}

TEST(WidgetFocus, KeysRunTheEventsOfTheFocusedControl) {
    FocusWindow w;
    ui::TCheckBox box{"cb"};
    ui::TGlowButton button{"btn"};
    ui::TPageControl tabs{"pc", {"Optimierung", "Listen", "Extras"}};
    int boxEvents = 0, clicks = 0;
    w.Add<CheckBoxWidget>("cb", {10, 10, 100, 22}, {}, box, [&] { ++boxEvents; });
    w.Add<GlowButtonWidget>("btn", {10, 40, 60, 24}, {}, button, Glyph::Text, kPanelButtonColors, [&] { ++clicks; });
    w.Add<TabsWidget>("tabs", {10, 80, 400, 26}, {}, tabs);
    using R = WidgetHost::KeyResult;
    struct Step {
        const char* stop;
        UINT vk;
        bool repeat;
        R result;
        const char* state;  // checked, box events, clicks, active tab
    };
    const Step steps[] = {
        {"cb", VK_SPACE, false, R::ModelChanged, "1 1 0 0"},
        {"cb", VK_SPACE, true, R::Ignored, "1 1 0 0"},  // a held key does not toggle again
        {"cb", VK_RETURN, false, R::Ignored, "1 1 0 0"},  // Enter belongs to the window
        {"cb", VK_SPACE, false, R::ModelChanged, "0 2 0 0"},
        {"btn", VK_RETURN, false, R::ModelChanged, "0 2 1 0"},
        {"btn", VK_SPACE, false, R::ModelChanged, "0 2 2 0"},
        {"btn", VK_RETURN, true, R::Ignored, "0 2 2 0"},
        {"btn", VK_ESCAPE, false, R::Ignored, "0 2 2 0"},
        {"tabs", VK_RIGHT, false, R::ModelChanged, "0 2 2 1"},
        {"tabs", VK_END, false, R::ModelChanged, "0 2 2 2"},
        {"tabs", VK_RIGHT, false, R::Ignored, "0 2 2 2"},  // no tab beyond the last
        {"tabs", VK_HOME, false, R::ModelChanged, "0 2 2 0"},
        {"tabs", VK_UP, false, R::Ignored, "0 2 2 0"},
    };
    for (const Step& s : steps) {
        w.FocusOn(s.stop);
        const LPARAM lp = s.repeat ? (1L << 30) | 1 : 1;
        EXPECT_EQ(w.host.OnKeyDown(s.vk, lp), s.result) << s.stop << " key " << s.vk;
        const std::string state = std::to_string(box.Checked) + ' ' + std::to_string(boxEvents) + ' ' +
                                  std::to_string(clicks) + ' ' + std::to_string(tabs.ActivePageIndex());
        EXPECT_EQ(state, s.state) << s.stop << " key " << s.vk;
    }
}

// A treatment list: a stop while it has entries; the arrows pick an entry and Delete removes it
// as a double click does.
TEST(WidgetFocus, ListKeysPickAnEntryAndDeleteRemovesIt) {
    FocusWindow w;
    ui::TGlowButton button{"btn"};
    ui::TStringGrid list{"list", 2, 1};
    w.Add<GlowButtonWidget>("btn", {10, 10, 60, 24}, {}, button, Glyph::Text, kPanelButtonColors, [] {});
    auto& grid = w.Add<GridWidget>("list", {10, 40, 200, 120}, {}, list);
    grid.onDoubleClick = [&](int row) { list.DeleteRow(row); };
    EXPECT_EQ(w.Walk(2, false), "btn btn") << "an empty list is no stop";
    for (const char* name : {"a.exe", "b.exe", "c.exe"}) {
        list.AppendRow();
        list.SetCell(1, list.RowCount() - 1, name);
    }
    w.FocusOn("list");
    using R = WidgetHost::KeyResult;
    struct Step {
        UINT vk;
        R result;
        const char* state;  // selected row, then the entries left
    };
    const Step steps[] = {
        {VK_DOWN, R::ModelChanged, "1 a.exe b.exe c.exe"},
        {VK_DOWN, R::ModelChanged, "2 a.exe b.exe c.exe"},
        {VK_END, R::ModelChanged, "3 a.exe b.exe c.exe"},
        {VK_DOWN, R::Ignored, "3 a.exe b.exe c.exe"},  // no entry beyond the last
        {VK_HOME, R::ModelChanged, "1 a.exe b.exe c.exe"},
        {VK_UP, R::Ignored, "1 a.exe b.exe c.exe"},
        {VK_DOWN, R::ModelChanged, "2 a.exe b.exe c.exe"},
        {VK_DELETE, R::ModelChanged, "2 a.exe c.exe"},  // the next entry is selected
        {VK_DELETE, R::ModelChanged, "1 a.exe"},         // the last one went: the one before
        {VK_DELETE, R::ModelChanged, "-1"},
        {VK_DELETE, R::Ignored, "-1"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(w.host.OnKeyDown(s.vk, 1), s.result) << "key " << s.vk;
        std::string state = std::to_string(grid.selectedRow);
        for (int r = 1; r < list.RowCount(); ++r) state += ' ' + list.Cell(1, r);
        EXPECT_EQ(state, s.state) << "key " << s.vk;
    }
}

TEST(WidgetFocus, TrackBarKeysMoveThePositionAndFireTheModelEvent) {
    FocusWindow w;
    ui::TTrackBar mode{"tbRookieExpoeriencedExpert", 0, 2, 1};
    ui::TRealTrackBar limit;
    limit.Min = 0;
    limit.Max = 100;
    limit.Step = 5;
    limit.Position = 50;
    std::vector<double> events;  // positions the model events reported
    w.Add<ModeSliderWidget>("mode", {10, 10, 200, 40}, {}, mode, [](int) { return std::string(); },
                            [](int) { return ui::TColor{0}; }, std::string(), [&] { events.push_back(mode.Position); });
    w.Add<RealTrackBarWidget>("limit", {10, 60, 300, 30}, {}, limit, [&](double v) {
        EXPECT_EQ(v, limit.Position);
        events.push_back(v);
    }, ',');
    struct Step {
        const char* stop;
        UINT vk;
        double position;
        bool event;
    };
    const Step steps[] = {
        // as a Windows track bar: Left/Up and Page Up lower, Right/Down and Page Down raise
        {"mode", VK_RIGHT, 2, true}, {"mode", VK_RIGHT, 2, false},  // at the end: no event
        {"mode", VK_HOME, 0, true},  {"mode", VK_DOWN, 1, true},
        {"mode", VK_UP, 0, true},    {"mode", VK_NEXT, 1, true},
        {"mode", VK_END, 2, true},   {"mode", VK_PRIOR, 1, true},
        // the real-valued bar moves by its step, a page is a tenth of the range
        {"limit", VK_RIGHT, 55, true}, {"limit", VK_LEFT, 50, true},
        {"limit", VK_NEXT, 60, true},  {"limit", VK_PRIOR, 50, true},
        {"limit", VK_END, 100, true},  {"limit", VK_DOWN, 100, false},
        {"limit", VK_HOME, 0, true},   {"limit", VK_UP, 0, false},
    };
    for (const Step& s : steps) {
        w.FocusOn(s.stop);
        events.clear();
        w.Key(s.vk);
        const double position = std::string(s.stop) == "mode" ? mode.Position : limit.Position;
        EXPECT_EQ(position, s.position) << s.stop << " key " << s.vk;
        EXPECT_EQ(events.size(), s.event ? 1u : 0u) << s.stop << " key " << s.vk;
    }
}

// Paints the host into a bitmap of the client's size.
struct Canvas {
    unique_hdc dc{CreateCompatibleDC(nullptr)};
    unique_hbitmap bmp;
    RECT rc;
    Canvas(int w, int h) : rc{0, 0, w, h} {
        HDC screen = GetDC(nullptr);
        bmp.reset(CreateCompatibleBitmap(screen, w, h));
        ReleaseDC(nullptr, screen);
        SelectObject(dc.get(), bmp.get());
    }
    COLORREF At(int x, int y) const { return GetPixel(dc.get(), x, y) & 0xFFFFFF; }
};

TEST(WidgetFocus, FocusRectangleShowsAfterTabScaledAndRepaintsOnlyTheControls) {
    for (const UINT dpi : {96u, 192u}) {
        SCOPED_TRACE(dpi);
        FocusWindow w(dpi);
        auto S = [dpi](int v) { return MulDiv(v, static_cast<int>(dpi), 96); };
        const int s = S(1);  // width of the frame and of its dots in device pixels
        ui::TGlowButton one{"one"}, two{"two"};
        w.Add<FillWidget>("panel", {0, 0, 400, 200}, {}, Fixed(0xE0E0E0));
        w.Add<GlowButtonWidget>("one", {20, 20, 80, 30}, {}, one, Glyph::Text, kPanelButtonColors, [] {});
        w.Add<GlowButtonWidget>("two", {200, 20, 80, 30}, {}, two, Glyph::Text, kPanelButtonColors, [] {});
        Canvas canvas(S(400), S(200));
        const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);

        // A click focuses the button, but the rectangle waits for the keyboard.
        w.host.OnLButtonDown(POINT{S(30), S(30)});
        w.host.OnLButtonUp(POINT{S(30), S(30)});
        ASSERT_EQ(w.Current(), "one");
        w.host.PaintTo(canvas.dc.get(), canvas.rc, 0xFFFFFF);
        EXPECT_NE(canvas.At(S(22), S(22)), black);

        // Tab: only the two buttons are repainted, not the window.
        ValidateRect(w.window.hwnd(), nullptr);
        w.Key(VK_TAB);
        ASSERT_EQ(w.Current(), "two");
        HRGN update = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetUpdateRgn(w.window.hwnd(), update, FALSE), ERROR);
        EXPECT_TRUE(PtInRegion(update, S(22), S(22)));   // the old focus
        EXPECT_TRUE(PtInRegion(update, S(202), S(22)));  // the new one
        EXPECT_FALSE(PtInRegion(update, S(150), S(35)));  // between them
        EXPECT_FALSE(PtInRegion(update, S(150), S(150)));
        DeleteObject(update);

        // A dotted frame 2 pixels inside the button: black and white dots of s x s.
        w.host.PaintTo(canvas.dc.get(), canvas.rc, 0xFFFFFF);
        const int l = S(202), t = S(22);
        EXPECT_EQ(canvas.At(l, t), black);
        EXPECT_EQ(canvas.At(l + s - 1, t + s - 1), black);
        EXPECT_EQ(canvas.At(l + s, t), white);
        EXPECT_EQ(canvas.At(l, t + s), white);
        EXPECT_EQ(canvas.At(l, t + 2 * s), black);
        EXPECT_NE(canvas.At(S(22), S(22)), black) << "the old focus is gone";

        // Without the keyboard focus the window shows no focus rectangle.
        SetFocus(nullptr);
        w.host.PaintTo(canvas.dc.get(), canvas.rc, 0xFFFFFF);
        EXPECT_NE(canvas.At(l, t), black);
    }
}

TEST(WidgetFocus, FocusComesBackAfterTheWindowWasHidden) {
    FocusWindow w;
    ui::TGlowButton a{"A"};
    w.Add<GlowButtonWidget>("A", {10, 10, 60, 24}, {}, a, Glyph::Text, kPanelButtonColors, [] {});
    w.Child("edit", {10, 60, 100, 24}, WS_TABSTOP | WS_VISIBLE);
    HWND hwnd = w.window.hwnd();
    for (const char* stop : {"edit", "A"}) {
        SCOPED_TRACE(stop);
        w.FocusOn(stop);
        ShowWindow(hwnd, SW_HIDE);  // to the tray
        uitest::PumpFor(50);
        EXPECT_NE(w.Current(), stop);
        ShowWindow(hwnd, SW_SHOW);  // back from the tray
        SetForegroundWindow(hwnd);
        uitest::PumpFor(50);
        EXPECT_EQ(w.Current(), stop);
    }
}

}  // namespace
}  // namespace quillon::win32
