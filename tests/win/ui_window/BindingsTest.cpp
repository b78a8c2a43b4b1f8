#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "TestWindow.h"
#include "win32/ui/Bindings.h"
#include "win32/ui/Painter.h"
#include "win32/ui/WidgetHost.h"
#include "win32/ui/Widgets.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {
namespace {

std::string TextOf(HWND hwnd) {
    wchar_t buf[256] = {};
    GetWindowTextW(hwnd, buf, 256);
    return ToUtf8(buf);
}

// A parent that hands WM_COMMAND and WM_NOTIFY of its children to one binding.
struct Parent {
    ChildControl* child = nullptr;
    uitest::TestWindow window{[this](UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) {
        if (!child) return false;
        if (msg == WM_NOTIFY) return child->OnNotify(*reinterpret_cast<const NMHDR*>(lp), r);
        if (msg != WM_COMMAND) return false;
        r = 0;
        return child->OnCommand(HIWORD(wp));
    }};
};

TEST(Bindings, SpinEditFollowsTheModelAndTheUserBothWays) {
    Parent parent;
    ui::TSpinEdit model{"sedtOptimizeTimer", 10, 600, "60"};
    int changes = 0;
    SpinEditBinding spin(parent.window.hwnd(), 10, model, [&] { ++changes; });
    parent.child = &spin;
    spin.Sync();
    EXPECT_EQ(TextOf(spin.hwnd()), "60");
    EXPECT_EQ(changes, 0) << "model -> control raises no change event";
    SetWindowTextW(spin.hwnd(), L"abc");  // the user types: any text reaches the model
    EXPECT_EQ(model.Text, "abc");
    EXPECT_EQ(changes, 1);
    model.Text = "120";
    model.Enabled = false;
    spin.Sync();
    EXPECT_EQ(TextOf(spin.hwnd()), "120");
    EXPECT_FALSE(IsWindowEnabled(spin.hwnd()));
    EXPECT_EQ(changes, 1);
}

TEST(Bindings, HotKeyControlAndShortcutValues) {
    Parent parent;
    ui::THotKeyField model{"edtHKOptimize", 0x4000 | 0x8000 | 'O'};  // Strg+Alt+O
    HotKeyBinding hk(parent.window.hwnd(), 20, model, [] {});
    parent.child = &hk;
    hk.Sync();
    const WORD shown = static_cast<WORD>(SendMessageW(hk.hwnd(), HKM_GETHOTKEY, 0, 0));
    EXPECT_EQ(LOBYTE(shown), 'O');
    EXPECT_EQ(HIBYTE(shown), HOTKEYF_CONTROL | HOTKEYF_ALT);
    for (std::uint16_t sc : {std::uint16_t{0}, std::uint16_t(0x2000 | VK_F5), std::uint16_t(0x4000 | 0x2000 | 'Q')})
        EXPECT_EQ(HotKeyBinding::FromHotkeyControl(HotKeyBinding::ToHotkeyControl(sc)), sc);
}

TEST(Bindings, EditAndComboReachTheModel) {
    Parent parent;
    std::string search;
    int changes = 0;
    EditBinding edit(parent.window.hwnd(), 30, search, L"Anwendung suchen...", [&] { ++changes; });
    parent.child = &edit;
    SetWindowTextW(edit.hwnd(), L"explorer");
    EXPECT_EQ(search, "explorer");
    EXPECT_EQ(changes, 1);

    ui::TComboBox combo{"cbProfiles", "Standard", {"Standard", "Spiele"}};
    int picked = 0;
    combo.OnChange = [&] { ++picked; };
    ComboBinding cb(parent.window.hwnd(), 40, combo);
    parent.child = &cb;
    cb.Sync();
    EXPECT_EQ(SendMessageW(cb.hwnd(), CB_GETCOUNT, 0, 0), 2);
    SendMessageW(cb.hwnd(), CB_SETCURSEL, 1, 0);
    SendMessageW(parent.window.hwnd(), WM_COMMAND, MAKEWPARAM(40, CBN_SELCHANGE), reinterpret_cast<LPARAM>(cb.hwnd()));
    EXPECT_EQ(combo.Text, "Spiele");
    EXPECT_EQ(picked, 1);
}

TEST(Bindings, TimerModelsAreFiredBySystemTimers) {
    uitest::TestWindow window;
    TimerBinding timers(window.hwnd());
    window.handler = [&](UINT msg, WPARAM wp, LPARAM, LRESULT& r) {
        if (msg != WM_TIMER) return false;
        r = 0;
        return timers.OnTimer(wp);
    };
    ui::TTimer t{"tmrAnimate", 50, false};
    int fired = 0;
    t.OnTimer = [&] { ++fired; };
    timers.Bind(t);
    EXPECT_FALSE(timers.IsRunning(t));
    uitest::PumpFor(150);
    EXPECT_EQ(fired, 0);
    t.SetEnabled(true);
    EXPECT_TRUE(uitest::PumpUntil([&] { return fired >= 2; }, 3000));
    t.SetEnabled(false);
    const int after = fired;
    uitest::PumpFor(200);
    EXPECT_EQ(fired, after);
}

// Paints `host` into a 32-bit bitmap and returns the colour at a design point.
struct Canvas {
    unique_hdc dc{CreateCompatibleDC(nullptr)};
    unique_hbitmap bmp;
    Canvas(int w, int h) {
        HDC screen = GetDC(nullptr);
        bmp.reset(CreateCompatibleBitmap(screen, w, h));
        ReleaseDC(nullptr, screen);
        SelectObject(dc.get(), bmp.get());
    }
    ui::TColor At(int x, int y) const {
        const COLORREF c = GetPixel(dc.get(), x, y);
        return ui::RGBColor(GetRValue(c), GetGValue(c), GetBValue(c));
    }
};

TEST(Bindings, WidgetsPaintTheirModelsAndClicksChangeThem) {
    uitest::TestWindow window;
    WidgetHost host;
    host.Attach(window.hwnd(), 96);
    ui::TPieChart pie{"Chart1", {0, 0, 236, 236}};
    pie.Add("Frei", 25, 0x00FF00);
    pie.Add("Belegt", 75, 0x0000FF);
    int clicks = 0;
    host.Make<PieWidget>([&] { return pie.Bounds; }, {}, pie, [&] { ++clicks; });
    ui::TCheckBox box{"cbOptionShowBalloon", "Nachricht anzeigen"};
    host.Make<CheckBoxWidget>([] { return ui::TBounds{300, 10, 200, 22}; }, {}, box, [] {});
    ui::TGauge gauge;
    gauge.Bounds = {300, 100, 90, 90};
    gauge.Value = 100;
    gauge.PenColor = 0xFF0000;
    gauge.BackColor = 0x000080;
    host.Make<GaugeWidget>([&] { return gauge.Bounds; }, {}, [&] { return &gauge; }, ',', std::function<void()>{});

    Canvas canvas(520, 240);
    host.PaintTo(canvas.dc.get(), RECT{0, 0, 520, 240}, 0xFFFFFF);
    // 12 o'clock to 3 o'clock is the free quarter, the rest is used (clockwise from the top).
    // (sampled near the rim, away from the slice labels)
    EXPECT_EQ(canvas.At(118 + 30, 118 - 85), 0x00FF00u);
    EXPECT_EQ(canvas.At(118 - 30, 118 + 85), 0x0000FFu);
    // the value arc of a full gauge runs through the top of the dial in the pen colour
    EXPECT_EQ(canvas.At(345, 100 + 4 + 3), 0xFF0000u);

    // a click on the pie raises its event; a click on the box ticks the model
    auto click = [&](int x, int y) {
        host.OnLButtonDown(POINT{x, y});
        host.OnLButtonUp(POINT{x, y});
    };
    click(118, 118);
    EXPECT_EQ(clicks, 1);
    click(305, 20);
    EXPECT_TRUE(box.Checked);
    host.PaintTo(canvas.dc.get(), RECT{0, 0, 520, 240}, 0xFFFFFF);
    EXPECT_EQ(canvas.At(300 + 2, 12 + 8), 0x15498Fu) << "a ticked box is filled";
}

}  // namespace
}  // namespace quillon::win32

namespace quillon::win32 {
namespace {

TEST(Bindings, HtmlLabelShowsTheModelText) {
    uitest::TestWindow parent;
    ShowWindow(parent.hwnd(), SW_SHOW);
    ui::TLabel model{"lblMaxCPULimit", "<b>CPU Auslastung</b> die maximal vorliegen darf"};
    html::THtmlFont font;
    HtmlLabelBinding label(parent.hwnd(), 50, model, font, [] { return ui::TColor{0x000000}; }, 0xFFFFFF);
    // No window until it is made; placing it before changes nothing.
    EXPECT_EQ(label.hwnd(), nullptr);
    label.Place({10, 10, 300, 24}, 96, true);
    EXPECT_EQ(GetWindow(parent.hwnd(), GW_CHILD), nullptr);
    ASSERT_TRUE(label.MakeWindow());
    ASSERT_NE(label.hwnd(), nullptr);
    EXPECT_FALSE(IsWindowVisible(label.hwnd())) << "made shown";
    label.Place({10, 10, 300, 24}, 96, true);
    EXPECT_TRUE(IsWindowVisible(label.hwnd()));
    EXPECT_EQ(label.label().Text(), model.Text);
    model.Text = "neu";
    label.Sync();
    EXPECT_EQ(label.label().Text(), "neu");
    // a click beside the text (no link there) is reported as a plain click
    int plain = 0;
    label.onPlainClick = [&] { ++plain; };
    SendMessageW(label.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(280, 12));
    SendMessageW(label.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(280, 12));
    EXPECT_EQ(plain, 1);
    model.Visible = false;
    label.Place({10, 10, 300, 24}, 96, true);
    EXPECT_FALSE(IsWindowVisible(label.hwnd()));
}

// A label set up before its window exists (as a page not yet shown): once made and shown, its
// window text is the plain text, and it is a tab stop for its link.
TEST(Bindings, HtmlLabelMadeLaterKeepsWhatWasSetBefore) {
    uitest::TestWindow parent;
    ShowWindow(parent.hwnd(), SW_SHOW);
    ui::TLabel model{"hlblVirusNotice", "Siehe <a href=\"x\">Datenschutz</a>"};
    html::THtmlFont font;
    HtmlLabelBinding label(parent.hwnd(), 51, model, font, [] { return ui::TColor{0x000000}; }, 0xFFFFFF);
    label.label().SetLinkKeys(true);
    label.Sync();  // no window yet: nothing to show it in
    ASSERT_TRUE(label.MakeWindow());
    label.Place({10, 10, 300, 24}, 96, true);
    wchar_t text[64] = {};
    GetWindowTextW(label.hwnd(), text, 64);
    EXPECT_STREQ(text, L"Siehe Datenschutz");
    EXPECT_TRUE(GetWindowLongPtrW(label.hwnd(), GWL_STYLE) & WS_TABSTOP);
    EXPECT_EQ(label.label().Text(), model.Text);
}

}  // namespace
}  // namespace quillon::win32

namespace quillon::win32 {
namespace {

// The same controls at 144 DPI: everything one and a half times as large, at the scaled places.
TEST(Bindings, WidgetsScaleWithTheDpi) {
    uitest::TestWindow window;
    ui::TCheckBox box{"cbOptionShowBalloon"};
    WidgetHost host;
    host.Attach(window.hwnd(), 144);
    ui::TPieChart pie{"Chart1", {0, 0, 236, 236}};
    pie.Add("Frei", 25, 0x00FF00);
    pie.Add("Belegt", 75, 0x0000FF);
    host.Make<PieWidget>([&] { return pie.Bounds; }, {}, pie, [] {});
    Canvas canvas(360, 360);
    host.PaintTo(canvas.dc.get(), RECT{0, 0, 360, 360}, 0xFFFFFF);
    EXPECT_EQ(canvas.At(MulDiv(118 + 30, 3, 2), MulDiv(118 - 85, 3, 2)), 0x00FF00u);
    EXPECT_EQ(canvas.At(MulDiv(118 - 30, 3, 2), MulDiv(118 + 85, 3, 2)), 0x0000FFu);
    // outside the scaled circle (radius 150 around 177) there is only the background
    EXPECT_EQ(canvas.At(177 + 160, 177), 0xFFFFFFu);
    // a click at device pixels reaches the control by its design bounds
    int clicks = 0;
    host.Make<CheckBoxWidget>([] { return ui::TBounds{200, 0, 100, 22}; }, {}, box, [&] { ++clicks; });
    host.OnLButtonDown(POINT{MulDiv(205, 3, 2), MulDiv(10, 3, 2)});
    host.OnLButtonUp(POINT{MulDiv(205, 3, 2), MulDiv(10, 3, 2)});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(box.Checked);
}

}  // namespace
}  // namespace quillon::win32
