// The accessible object of a widget host, asked in-process through the same interface a screen
// reader uses (AccessibleObjectFromWindow): children from the host's own list, locations in
// screen pixels at the window's DPI, default actions run from the message queue, and a
// disconnected object once the host is gone.

#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <memory>
#include <string>
#include <vector>

#include "TestWindow.h"
#include "ui/actions/ActionMenu.h"
#include "win32/ui/ActionMenu.h"
#include "win32/ui/WidgetHost.h"
#include "win32/ui/Widgets.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {
namespace {

VARIANT Id(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

struct AccessWindow {
    std::unique_ptr<WidgetHost> host = std::make_unique<WidgetHost>();
    uitest::TestWindow window{[this](UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) {
        return host && host->OnAccessibilityMessage(msg, wp, lp, r);
    }};
    int actions = 0;  // runs of onAccessibleAction

    explicit AccessWindow(UINT dpi) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        host->Attach(window.hwnd(), dpi);
        host->onAccessibleAction = [this] { ++actions; };
        SetWindowPos(window.hwnd(), nullptr, 50, 40, 600, 400, SWP_NOZORDER);
        ShowWindow(window.hwnd(), SW_SHOW);
    }
    ~AccessWindow() { CoUninitialize(); }
    IAccessible* Object() const {
        IAccessible* acc = nullptr;
        AccessibleObjectFromWindow(window.hwnd(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&acc));
        return acc;
    }
};

std::string Name(IAccessible* acc, LONG id) {
    BSTR b = nullptr;
    std::string s;
    if (acc->get_accName(Id(id), &b) == S_OK && b) s = ToUtf8(b);
    SysFreeString(b);
    return s;
}

LONG Long(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible* acc, LONG id) {
    VARIANT v;
    VariantInit(&v);
    return SUCCEEDED((acc->*get)(Id(id), &v)) && v.vt == VT_I4 ? v.lVal : -1;
}

TEST(AccessibleHost, ChildrenAreTheShownDescribedControlsInPaintOrderAtTheWindowsDpi) {
    AccessWindow w(144);
    ui::TCheckBox box{"cbA", "Automatisch", true};
    ui::TGlowButton gear{"btnSettings", "", "Einstellungen"};
    ui::TGlowButton other{"btnOther", "Anderes"};
    bool otherPage = false;
    w.host->Make<FillWidget>([] { return ui::TBounds{0, 0, 400, 300}; }, {}, Fixed(0xFFFFFF));  // id 1: a plain area
    w.host->Make<CheckBoxWidget>([] { return ui::TBounds{10, 20, 100, 22}; }, {}, box, [] {});  // id 2
    w.host->Make<GlowButtonWidget>([] { return ui::TBounds{200, 0, 40, 30}; }, {}, gear, Glyph::Gear, kTitleButtonColors,
                                   [] {});  // id 3
    w.host->Make<GlowButtonWidget>([] { return ui::TBounds{10, 60, 100, 30}; }, [&] { return otherPage; }, other,
                                   Glyph::Text, kTitleButtonColors, [] {});  // id 4: on another page

    IAccessible* acc = w.Object();
    ASSERT_NE(acc, nullptr);
    LONG count = 0;
    ASSERT_EQ(acc->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    std::vector<VARIANT> kids(4);
    LONG got = 0;
    ASSERT_TRUE(SUCCEEDED(AccessibleChildren(acc, 0, 4, kids.data(), &got)));
    ASSERT_EQ(got, 2);
    EXPECT_EQ(kids[0].lVal, 2);
    EXPECT_EQ(kids[1].lVal, 3);
    EXPECT_EQ(Name(acc, 2), "Automatisch");
    EXPECT_EQ(Name(acc, 3), "Einstellungen");  // picture only: its hint
    EXPECT_EQ(Long(&IAccessible::get_accRole, acc, 2), ROLE_SYSTEM_CHECKBUTTON);
    EXPECT_NE(Long(&IAccessible::get_accState, acc, 2) & STATE_SYSTEM_CHECKED, 0);
    EXPECT_NE(Long(&IAccessible::get_accState, acc, 4) & STATE_SYSTEM_INVISIBLE, 0);  // asked directly: hidden

    long l = 0, t = 0, cx = 0, cy = 0;
    ASSERT_EQ(acc->accLocation(&l, &t, &cx, &cy, Id(2)), S_OK);
    POINT origin{0, 0};
    ClientToScreen(w.window.hwnd(), &origin);
    EXPECT_EQ(l, origin.x + 15);  // 10 design pixels at 144 DPI
    EXPECT_EQ(t, origin.y + 30);
    EXPECT_EQ(cx, 150);
    EXPECT_EQ(cy, 33);
    VARIANT hit;
    ASSERT_EQ(acc->accHitTest(origin.x + 300 + 10, origin.y + 10, &hit), S_OK);  // inside the gear (x 300..360)
    EXPECT_EQ(hit.lVal, 3);

    otherPage = true;  // the page changes: the button comes in, with the same id as before
    ASSERT_EQ(acc->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    VARIANT next;
    ASSERT_EQ(acc->accNavigate(NAVDIR_NEXT, Id(3), &next), S_OK);
    EXPECT_EQ(next.lVal, 4);
    EXPECT_EQ(acc->accNavigate(NAVDIR_NEXT, Id(4), &next), S_FALSE);  // the last one
    EXPECT_EQ(acc->get_accName(Id(1), nullptr), E_POINTER);
    BSTR none = nullptr;
    EXPECT_EQ(acc->get_accName(Id(1), &none), E_INVALIDARG) << "a plain area is no element";
    EXPECT_EQ(acc->get_accName(Id(99), &none), E_INVALIDARG);
    acc->Release();
}

TEST(AccessibleHost, DefaultActionRunsFromTheQueueAndOnlyWhereThereIsOne) {
    AccessWindow w(96);
    ui::TCheckBox box{"cbA", "Automatisch"};
    ui::TGlowButton off{"btnOff", "Aus"};
    off.Enabled = false;
    ui::TTrackBar mode{"tbMode", 0, 2, 0};
    int clicks = 0;
    w.host->Make<CheckBoxWidget>([] { return ui::TBounds{10, 20, 100, 22}; }, {}, box, [&] { ++clicks; });  // id 1
    w.host->Make<GlowButtonWidget>([] { return ui::TBounds{10, 60, 100, 30}; }, {}, off, Glyph::Text, kTitleButtonColors,
                                   [&] { ++clicks; });  // id 2
    w.host->Make<ModeSliderWidget>([] { return ui::TBounds{10, 100, 200, 40}; }, {}, mode, [](int) { return std::string(); },
                                   [](int) { return ui::TColor{}; }, "", [] {});  // id 3
    IAccessible* acc = w.Object();
    ASSERT_NE(acc, nullptr);

    ASSERT_EQ(acc->accDoDefaultAction(Id(1)), S_OK);
    EXPECT_FALSE(box.Checked) << "not yet: the action waits for the caller to return";
    uitest::PumpUntil([&] { return box.Checked; }, 2000);
    EXPECT_TRUE(box.Checked);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(w.actions, 1) << "the owner refreshes as after a click";

    EXPECT_EQ(acc->accDoDefaultAction(Id(2)), E_FAIL) << "disabled";
    EXPECT_EQ(acc->accDoDefaultAction(Id(3)), DISP_E_MEMBERNOTFOUND) << "a slider has none";
    // Disabled after the request was posted: the queued action is dropped.
    off.Enabled = true;
    ASSERT_EQ(acc->accDoDefaultAction(Id(2)), S_OK);
    off.Enabled = false;
    uitest::PumpFor(200);
    EXPECT_EQ(clicks, 1);
    acc->Release();
}

TEST(AccessibleHost, ObjectHeldPastTheHostAnswersDisconnected) {
    AccessWindow w(96);
    ui::TGlowButton b{"btnA", "A"};
    w.host->Make<GlowButtonWidget>([] { return ui::TBounds{0, 0, 50, 20}; }, {}, b, Glyph::Text, kTitleButtonColors, [] {});
    IAccessible* acc = w.Object();
    ASSERT_NE(acc, nullptr);
    LONG count = 0;
    EXPECT_EQ(acc->get_accChildCount(&count), S_OK);
    w.host.reset();  // the window's host goes, the client still holds the object
    EXPECT_EQ(acc->get_accChildCount(&count), RPC_E_DISCONNECTED);
    BSTR name = nullptr;
    EXPECT_EQ(acc->get_accName(Id(1), &name), RPC_E_DISCONNECTED);
    EXPECT_EQ(acc->accDoDefaultAction(Id(1)), RPC_E_DISCONNECTED);
    acc->Release();
}

// The pixel at (x, y) after the host painted into a memory bitmap of 100 x 60.
COLORREF PaintedPixel(WidgetHost& host, int x, int y) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 100, 60);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    const RECT client{0, 0, 100, 60};
    host.PaintTo(dc, client, 0xFFFFFF);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return c;
}

TEST(HighContrastPaint, ControlsTakeThePalettesColoursWhileHighContrastIsOn) {
    AccessWindow w(96);
    w.host->Make<FillWidget>([] { return ui::TBounds{0, 0, 50, 60}; }, {}, Fixed(0x15498F));  // the look's blue
    w.host->highContrast = [] { return std::optional<ui::access::THighContrastPalette>(); };  // off
    EXPECT_EQ(PaintedPixel(*w.host, 10, 10), RGB(0x15, 0x49, 0x8F));
    EXPECT_EQ(PaintedPixel(*w.host, 80, 10), RGB(0xFF, 0xFF, 0xFF));
    w.host->highContrast = [] { return std::optional(ui::access::THighContrastPalette{0x000000, 0xFFFFFF, 0x1AEBFF}); };
    EXPECT_EQ(PaintedPixel(*w.host, 10, 10), RGB(0x1A, 0xEB, 0xFF)) << "the accent: the highlight colour";
    EXPECT_EQ(PaintedPixel(*w.host, 80, 10), RGB(0, 0, 0)) << "the white background: the window colour";
}

TEST(ActionMenuAccess, OwnerDrawnItemsCarryTheirCaptionAsText) {
    ui::TActionMenu model;
    ActionMenuWindow menu(model);
    ASSERT_TRUE(menu.Create());
    unique_hmenu h = menu.BuildMenu();
    ASSERT_TRUE(h);
    int named = 0;
    for (int i = 0; i < GetMenuItemCount(h.get()); ++i) {
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof(mi);
        mi.fMask = MIIM_DATA | MIIM_FTYPE;
        ASSERT_TRUE(GetMenuItemInfoW(h.get(), static_cast<UINT>(i), TRUE, &mi));
        const ui::TActionMenuItem& item = model.Items.at(mi.dwItemData);
        wchar_t text[256] = {};
        GetMenuStringW(h.get(), static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        EXPECT_EQ(ToUtf8(text), item.Separator ? std::string() : item.Caption) << item.Name;
        named += text[0] != 0;
    }
    EXPECT_GT(named, 5);
}

}  // namespace
}  // namespace quillon::win32
