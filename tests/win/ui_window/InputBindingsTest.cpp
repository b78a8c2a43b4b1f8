// User input on the settings controls: the spin edit's arrows, keys and wheel, entering the
// hotkey field and its width, and the list grids that a disabled state locks.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "TestWindow.h"
#include "engine/TreatmentLists.h"
#include "platform/Locale.h"
#include "win32/ui/Bindings.h"
#include "win32/ui/WidgetHost.h"
#include "win32/ui/Widgets.h"
#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {
namespace {

// A shown parent that hands WM_COMMAND and WM_NOTIFY of its children to one binding, as the main
// window does.
struct Parent {
    ChildControl* child = nullptr;
    uitest::TestWindow window{[this](UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) {
        if (!child) return false;
        if (msg == WM_NOTIFY) return child->OnNotify(*reinterpret_cast<const NMHDR*>(lp), r);
        if (msg != WM_COMMAND) return false;
        r = 0;
        return child->OnCommand(HIWORD(wp));
    }};
    Parent() { ShowWindow(window.hwnd(), SW_SHOW); }
};

// A click on the upper (`up`) or lower half of an up-down control.
void ClickArrow(HWND updown, bool up) {
    RECT rc{};
    GetClientRect(updown, &rc);
    const LPARAM at = MAKELPARAM(rc.right / 2, up ? rc.bottom / 4 : rc.bottom * 3 / 4);
    SendMessageW(updown, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(updown, WM_LBUTTONUP, 0, at);
}

TEST(SpinEditInput, ArrowsKeysAndWheelStepTheValueAndRaiseTheChange) {
    Parent parent;
    ui::TSpinEdit model{"sedtOptimizeTimer", 10, 600, "60"};
    std::vector<std::string> seen;  // the model's text at each change event
    SpinEditBinding spin(parent.window.hwnd(), 10, model, [&] { seen.push_back(model.Text); });
    parent.child = &spin;
    spin.Place({10, 10, 80, 24}, 96, true);
    spin.Sync();
    ASSERT_NE(spin.updown(), nullptr);

    ClickArrow(spin.updown(), true);
    EXPECT_EQ(model.Text, "61");
    ClickArrow(spin.updown(), false);
    ClickArrow(spin.updown(), false);
    EXPECT_EQ(model.Text, "59");
    SendMessageW(spin.hwnd(), WM_KEYDOWN, VK_UP, 1);
    EXPECT_EQ(model.Text, "60");
    SendMessageW(spin.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, -2 * WHEEL_DELTA), 0);
    EXPECT_EQ(model.Text, "58");
    EXPECT_EQ(seen, (std::vector<std::string>{"61", "60", "59", "60", "58"}));
    wchar_t shown[16] = {};
    GetWindowTextW(spin.hwnd(), shown, 16);
    EXPECT_STREQ(shown, L"58");

    // At the end of the range an arrow changes nothing and raises nothing.
    model.Text = "600";
    spin.Sync();
    ClickArrow(spin.updown(), true);
    EXPECT_EQ(model.Text, "600");
    EXPECT_EQ(seen.size(), 5u);
    // A disabled spin edit does not step.
    model.Enabled = false;
    spin.Sync();
    SendMessageW(spin.hwnd(), WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(model.Text, "600");
}

TEST(HotKeyInput, EnteringTheFieldFromAnotherControlRaisesEnter) {
    Parent parent;
    ui::THotKeyField model{"edtHKOptimize", 0x4000 | 0x8000 | 'O'};
    HotKeyBinding hk(parent.window.hwnd(), 20, model, [] {});
    int entered = 0;
    hk.onEnter = [&] { ++entered; };
    hk.Place({10, 40, 134, 24}, 96, true);
    HWND other = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 80, 100, 24,
                                 parent.window.hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(parent.window.hwnd());
    SetFocus(other);
    SetFocus(hk.hwnd());
    EXPECT_EQ(GetFocus(), hk.hwnd());
    EXPECT_EQ(entered, 1);
    SetFocus(other);  // leaving raises nothing
    EXPECT_EQ(entered, 1);
    // The focus coming back without a previous owner (the window is activated again) is no entering.
    SendMessageW(hk.hwnd(), WM_SETFOCUS, 0, 0);
    EXPECT_EQ(entered, 1);
    // The model asks for the focus (a refused combination): the field is entered.
    model.SetFocus();
    hk.Sync();
    EXPECT_EQ(GetFocus(), hk.hwnd());
    EXPECT_EQ(entered, 2);
}

// The field is placed narrower than the combination needs: it widens itself, at any DPI and
// font size, so that "Ctrl + Shift + Alt + K" is not cut.
TEST(HotKeyInput, FieldShowsTheLongestCombinationInFull) {
    Parent parent;
    ui::THotKeyField model{"edtHKOptimize", 0x2000 | 0x4000 | 0x8000 | 'K'};
    HotKeyBinding hk(parent.window.hwnd(), 20, model, [] {});
    for (UINT dpi : {96u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        unique_hfont font(CreateFontW(-MulDiv(12, static_cast<int>(dpi), 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                      DEFAULT_PITCH, L"Tahoma"));
        hk.SetFont(font.get());
        hk.Place({10, 10, 100, 24}, dpi, true);
        hk.Sync();
        // the text the control shows, measured in its font
        const std::wstring text = HotKeyBinding::CombinationText(model.HotKey);
        EXPECT_NE(text.find(L" + "), std::wstring::npos);
        HDC dc = GetDC(hk.hwnd());
        SIZE ext{};
        {
            SelectObjectGuard select(dc, font.get());
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &ext);
        }
        ReleaseDC(hk.hwnd(), dc);
        RECT client{};
        GetClientRect(hk.hwnd(), &client);
        EXPECT_GE(client.right, ext.cx + 4) << ToUtf8(text);
        hk.SetFont(nullptr);
    }
    // A short combination keeps the width the layout gives.
    model.HotKey = 0x4000 | 'O';
    hk.Place({10, 10, 400, 24}, 96, true);
    RECT rc{};
    GetWindowRect(hk.hwnd(), &rc);
    EXPECT_EQ(rc.right - rc.left, 400);
}

// A list grid as the lists tab shows it, its double-click wired to the list operation.
TEST(ListGridInput, DisabledGridRefusesDoubleClickAndKeys) {
    uitest::TestWindow window;
    WidgetHost host;
    host.Attach(window.hwnd(), 96);
    GermanLocale locale;
    TWindowFlags flags;
    TTreatmentLists lists(locale, flags);
    lists.AddToListGrid("C:\\Apps\\a.exe", lists.gridIgnore);
    lists.ConstructAllStrings();
    int doubleClicks = 0;
    auto& grid = host.Make<GridWidget>([] { return ui::TBounds{0, 0, 300, 200}; }, {}, lists.gridIgnore);
    grid.onDoubleClick = [&](int row) {
        ++doubleClicks;
        lists.gridProtectAndBoostDblClickCell(lists.gridIgnore, row, 1);
    };
    const POINT row1{50, 22 + 10};  // below the 22-pixel header row

    lists.gridIgnore.Enabled = false;  // only-protect option on
    EXPECT_FALSE(host.OnLButtonDblClk(row1));
    grid.DoubleClick(row1.x, row1.y);  // also when reached directly
    EXPECT_FALSE(grid.KeyDown(VK_SPACE, false));
    EXPECT_FALSE(grid.KeyDown(VK_RETURN, false));
    EXPECT_EQ(doubleClicks, 0);
    EXPECT_EQ(grid.selectedRow, -1);
    EXPECT_EQ(lists.gridIgnore.Cell(1, 1), "C:\\Apps\\a.exe");
    EXPECT_TRUE(lists.IsInIgnoreList("C:\\Apps\\a.exe"));

    lists.gridIgnore.Enabled = true;  // option off: the double-click deletes the entry again
    EXPECT_TRUE(host.OnLButtonDblClk(row1));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_FALSE(lists.IsInIgnoreList("C:\\Apps\\a.exe"));
}

}  // namespace
}  // namespace quillon::win32
