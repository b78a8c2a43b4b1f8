// The accessible object of a widget host, asked in-process through the same interface a screen
// reader uses (AccessibleObjectFromWindow): children from the host's own list, locations in
// screen pixels at the window's DPI, default actions run from the message queue, and a
// disconnected object once the host is gone.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <memory>
#include <string>
#include <vector>

#include "TestWindow.h"
#include "ui/actions/ActionMenu.h"
#include "win32/ui/ActionMenu.h"
#include "win32/ui/WidgetHost.h"
#include "win32/ui/Widgets.h"
#include "win32/ui/html/HtmlLabel.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {
namespace {

// Child id as the variant that IAccessible methods take. An integer variant owns nothing, so no
// VariantClear is needed; CHILDID_SELF (0) addresses the object itself.
VARIANT Id(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// A test window whose accessibility messages go to a widget host. The host sits in a unique_ptr so
// that a test can destroy it while the window and a client's object live on.
struct AccessWindow {
    std::unique_ptr<WidgetHost> host = std::make_unique<WidgetHost>();
    // The check for a null host matters after host.reset(): the window can still receive messages,
    // which are then reported as not handled.
    uitest::TestWindow window{[this](UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) {
        return host && host->OnAccessibilityMessage(msg, wp, lp, r);
    }};
    int actions = 0;  // runs of onAccessibleAction

    // COM is initialised before any object is requested. The DPI is handed to the host explicitly,
    // so the expected coordinates don't depend on the monitor the test runs on.
    explicit AccessWindow(UINT dpi) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        host->Attach(window.hwnd(), dpi);
        host->onAccessibleAction = [this] { ++actions; };
        // Away from the screen's corner, client and screen coordinates differ, so a location left
        // unconverted would fail.
        SetWindowPos(window.hwnd(), nullptr, 50, 40, 600, 400, SWP_NOZORDER);
        ShowWindow(window.hwnd(), SW_SHOW);
    }
    // This body runs before the members are destroyed, so a test must release its interface
    // pointers before the AccessWindow leaves scope.
    ~AccessWindow() { CoUninitialize(); }
    // AccessibleObjectFromWindow sends WM_GETOBJECT to the window, whose handler passes it to the
    // host. The caller owns the returned reference; a failed request yields null, hence the
    // ASSERT_NE after each call.
    IAccessible* Object() const {
        IAccessible* acc = nullptr;
        AccessibleObjectFromWindow(window.hwnd(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&acc));
        return acc;
    }
};

// Failure, S_FALSE and a missing string all give an empty result. SysFreeString accepts null, so
// it runs on every path.
std::string Name(IAccessible* acc, LONG id) {
    BSTR b = nullptr;
    std::string s;
    if (acc->get_accName(Id(id), &b) == S_OK && b) s = ToUtf8(b);
    SysFreeString(b);
    return s;
}

// The getter is passed as a member pointer, so role and state share one helper. A failed call, or
// an answer that isn't an integer, gives -1.
LONG Long(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible* acc, LONG id) {
    VARIANT v;
    VariantInit(&v);
    return SUCCEEDED((acc->*get)(Id(id), &v)) && v.vt == VT_I4 ? v.lVal : -1;
}

TEST(AccessibleHost, ChildrenAreTheShownDescribedControlsInPaintOrderAtTheWindowsDpi) {
    // 144 DPI is one and a half times the design size of 96. The host numbers its widgets from 1
    // in the order of the Make calls, hidden ones and plain areas included.
    AccessWindow w(144);
    ui::TCheckBox box{"cbA", "Automatisch", true};
    ui::TGlowButton gear{"btnSettings", "", "Einstellungen"};
    ui::TGlowButton other{"btnOther", "Anderes"};
    // Captured by reference in the visibility callback of widget 4, so changing it later shows the
    // button without touching the host. The other widgets pass an empty callback and count as
    // shown.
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
    // Four widgets, but the plain area is no element and widget 4 is hidden, which leaves ids 2
    // and 3.
    EXPECT_EQ(count, 2);
    // Room for more than the two expected, so a surplus child would show up in the number fetched.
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
    // accLocation answers in screen pixels, so the client area's origin is added to the scaled
    // design bounds: 20 * 1.5 = 30 for the top, 100 * 1.5 = 150 for the width, 22 * 1.5 = 33 for
    // the height.
    POINT origin{0, 0};
    ClientToScreen(w.window.hwnd(), &origin);
    EXPECT_EQ(l, origin.x + 15);  // 10 design pixels at 144 DPI
    EXPECT_EQ(t, origin.y + 30);
    EXPECT_EQ(cx, 150);
    EXPECT_EQ(cy, 33);
    VARIANT hit;
    // The gear starts at 200 * 1.5 = 300 and is 40 * 1.5 = 60 wide, so 310 lies inside it only if
    // hit testing scales as well.
    ASSERT_EQ(acc->accHitTest(origin.x + 300 + 10, origin.y + 10, &hit), S_OK);  // inside the gear (x 300..360)
    EXPECT_EQ(hit.lVal, 3);

    otherPage = true;  // the page changes: the button comes in, with the same id as before
    ASSERT_EQ(acc->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    VARIANT next;
    // Navigation follows the shown elements: with widget 4 visible it comes after 3, and beyond it
    // there is nothing, which is S_FALSE and not an error.
    ASSERT_EQ(acc->accNavigate(NAVDIR_NEXT, Id(3), &next), S_OK);
    EXPECT_EQ(next.lVal, 4);
    EXPECT_EQ(acc->accNavigate(NAVDIR_NEXT, Id(4), &next), S_FALSE);  // the last one
    // Id 1 is invalid too, yet the answer is E_POINTER: the null output pointer is checked before
    // the id.
    EXPECT_EQ(acc->get_accName(Id(1), nullptr), E_POINTER);
    BSTR none = nullptr;
    EXPECT_EQ(acc->get_accName(Id(1), &none), E_INVALIDARG) << "a plain area is no element";
    EXPECT_EQ(acc->get_accName(Id(99), &none), E_INVALIDARG);
    acc->Release();
}

TEST(AccessibleHost, DefaultActionRunsFromTheQueueAndOnlyWhereThereIsOne) {
    // At 96 DPI design units equal pixels. The three widgets cover an enabled control, a disabled
    // one and one without a default action.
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

    // S_OK means only that the action was queued. A client in another process would otherwise be
    // blocked for as long as the click handler runs, for example while it shows a dialog.
    ASSERT_EQ(acc->accDoDefaultAction(Id(1)), S_OK);
    EXPECT_FALSE(box.Checked) << "not yet: the action waits for the caller to return";
    // Pumps messages until the box is ticked or the time limit is reached; the result is checked
    // by the expectations that follow.
    uitest::PumpUntil([&] { return box.Checked; }, 2000);
    EXPECT_TRUE(box.Checked);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(w.actions, 1) << "the owner refreshes as after a click";

    // The two refusals differ: a control that has an action but is disabled fails with E_FAIL,
    // while one with no action at all reports a missing member.
    EXPECT_EQ(acc->accDoDefaultAction(Id(2)), E_FAIL) << "disabled";
    EXPECT_EQ(acc->accDoDefaultAction(Id(3)), DISP_E_MEMBERNOTFOUND) << "a slider has none";
    // Disabled after the request was posted: the queued action is dropped.
    off.Enabled = true;
    // The enabled state counts twice, when the request is made and when the queued action runs.
    // The first check passes here, the second must not.
    ASSERT_EQ(acc->accDoDefaultAction(Id(2)), S_OK);
    off.Enabled = false;
    // Nothing is expected to happen, so there is no condition to wait for; the queue gets a fixed
    // time in which a wrong click would show.
    uitest::PumpFor(200);
    // Still the one click from the check box above.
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
    // The client's reference keeps the COM object alive, but the host behind it is gone. From here
    // on each call has to notice that before it touches any widget.
    w.host.reset();  // the window's host goes, the client still holds the object
    EXPECT_EQ(acc->get_accChildCount(&count), RPC_E_DISCONNECTED);
    BSTR name = nullptr;
    // Id 1 was a valid button a moment ago, so the error comes from the lost host and not from the
    // id.
    EXPECT_EQ(acc->get_accName(Id(1), &name), RPC_E_DISCONNECTED);
    EXPECT_EQ(acc->accDoDefaultAction(Id(1)), RPC_E_DISCONNECTED);
    acc->Release();
}

// The pixel at (x, y) after the host painted into a memory bitmap of 100 x 60.
COLORREF PaintedPixel(WidgetHost& host, int x, int y) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Created from the screen's DC because a fresh memory DC holds a monochrome bitmap, and a
    // bitmap compatible with that would lose the colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 100, 60);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    const RECT client{0, 0, 100, 60};
    host.PaintTo(dc, client, 0xFFFFFF);
    const COLORREF c = GetPixel(dc, x, y);
    // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return c;
}

TEST(HighContrastPaint, ControlsTakeThePalettesColoursWhileHighContrastIsOn) {
    AccessWindow w(96);
    // The fill covers x 0 to 50 of the 100 pixel bitmap, so x = 10 samples the fill and x = 80 the
    // background given to PaintTo.
    w.host->Make<FillWidget>([] { return ui::TBounds{0, 0, 50, 60}; }, {}, Fixed(0x15498F));  // the look's blue
    // An empty optional means high contrast is off. Colours of the ui layer are written 0xRRGGBB
    // while COLORREF keeps red in the low byte, which is why the expected pixels are built with
    // RGB().
    w.host->highContrast = [] { return std::optional<ui::access::THighContrastPalette>(); };  // off
    EXPECT_EQ(PaintedPixel(*w.host, 10, 10), RGB(0x15, 0x49, 0x8F));
    EXPECT_EQ(PaintedPixel(*w.host, 80, 10), RGB(0xFF, 0xFF, 0xFF));
    // Replacing the callback is enough: the next paint asks it again and maps both the fill's
    // colour and the background to the palette.
    w.host->highContrast = [] { return std::optional(ui::access::THighContrastPalette{0x000000, 0xFFFFFF, 0x1AEBFF}); };
    EXPECT_EQ(PaintedPixel(*w.host, 10, 10), RGB(0x1A, 0xEB, 0xFF)) << "the accent: the highlight colour";
    EXPECT_EQ(PaintedPixel(*w.host, 80, 10), RGB(0, 0, 0)) << "the white background: the window colour";
}

// An owner-drawn item paints itself, so the system knows its text only if the menu stores it as a
// string too. The test compares that string with the model's caption, item by item.
TEST(ActionMenuAccess, OwnerDrawnItemsCarryTheirCaptionAsText) {
    ui::TActionMenu model;
    ActionMenuWindow menu(model);
    ASSERT_TRUE(menu.Create());
    unique_hmenu h = menu.BuildMenu();
    ASSERT_TRUE(h);
    int named = 0;
    for (int i = 0; i < GetMenuItemCount(h.get()); ++i) {
        MENUITEMINFOW mi{};
        // GetMenuItemInfoW needs the structure's size set before the call, or it fails.
        mi.cbSize = sizeof(mi);
        mi.fMask = MIIM_DATA | MIIM_FTYPE;
        ASSERT_TRUE(GetMenuItemInfoW(h.get(), static_cast<UINT>(i), TRUE, &mi));
        // The item data is an index into the model's items. at() throws on a wrong index, which
        // fails the test instead of reading past the end.
        const ui::TActionMenuItem& item = model.Items.at(mi.dwItemData);
        wchar_t text[256] = {};
        GetMenuStringW(h.get(), static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        // A separator must give an empty string.
        EXPECT_EQ(ToUtf8(text), item.Separator ? std::string() : item.Caption) << item.Name;
        named += text[0] != 0;
    }
    // Guards against a pass without content: if every caption were empty, the comparisons above
    // would still hold.
    EXPECT_GT(named, 5);
}

// The client object of any window. The caller owns the reference and has to check for null.
IAccessible* ObjectOf(HWND window) {
    IAccessible* acc = nullptr;
    AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible), reinterpret_cast<void**>(&acc));
    return acc;
}

// The counterpart of Long for the getters that return a string. An expected "" therefore also
// matches a getter that fails or has nothing to say.
std::string Text(IAccessible* acc, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), LONG id) {
    BSTR b = nullptr;
    std::string s;
    if ((acc->*get)(Id(id), &b) == S_OK && b) s = ToUtf8(b);
    SysFreeString(b);
    return s;
}

// Tests declare this first, so it is destroyed last and COM stays initialised until their windows
// and hosts are gone.
struct ComScope {
    ComScope() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComScope() { CoUninitialize(); }
};

// The links of an HTML label are its children: named by their text (a picture link by its
// hint), role link, "Springen" doing what a click does, placed where they are drawn.
TEST(HtmlLabelAccess, LinksAreChildrenWorkedByDefaultAction) {
    const ComScope com;
    uitest::TestWindow parent;
    SetWindowPos(parent.hwnd(), nullptr, 30, 30, 500, 200, SWP_NOZORDER);
    ShowWindow(parent.hwnd(), SW_SHOW);
    THtmlLabel label;
    ASSERT_TRUE(label.Create(parent.hwnd(), RECT{10, 10, 410, 60}, 1));
    std::vector<std::string> clicked;
    // The click callback receives the link's href, not its text or number.
    label.OnAnchorClick = [&](const std::string& href) { clicked.push_back(href); };
    // Only the picture link gets a hint. It has no text of its own, so the hint is what it can be
    // named by.
    label.OnAnchorHint = [](const std::string& href) { return href == "viruscheck" ? std::string("Virus-Check") : std::string(); };
    label.SetText("Siehe <a href=\"https://example.test/a\">die <b>Seite</b></a> oder <a href=\"viruscheck\"><img src=\"idx:7\" "
                  "width=16 height=16></a>");

    IAccessible* acc = ObjectOf(label.hwnd());
    ASSERT_NE(acc, nullptr);
    // The markup is stripped, the picture adds no text, and the blank before it isn't part of the
    // result.
    EXPECT_EQ(Text(acc, &IAccessible::get_accName, CHILDID_SELF), "Siehe die Seite oder");  // the window text, as the system reads it
    EXPECT_EQ(Long(&IAccessible::get_accRole, acc, CHILDID_SELF), ROLE_SYSTEM_STATICTEXT);
    LONG count = 0;
    ASSERT_EQ(acc->get_accChildCount(&count), S_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(Text(acc, &IAccessible::get_accName, 1), "die Seite");
    EXPECT_EQ(Text(acc, &IAccessible::get_accValue, 1), "https://example.test/a");
    EXPECT_EQ(Text(acc, &IAccessible::get_accName, 2), "Virus-Check");
    EXPECT_EQ(Long(&IAccessible::get_accRole, acc, 2), ROLE_SYSTEM_LINK);
    EXPECT_EQ(Text(acc, &IAccessible::get_accDefaultAction, 2), "Springen");

    // The second link's place, and a hit there names it.
    long l = 0, t = 0, cx = 0, cy = 0;
    // Where the link is drawn depends on the font, so the test checks that it lies within the
    // label horizontally and has a width, not exact pixels.
    ASSERT_EQ(acc->accLocation(&l, &t, &cx, &cy, Id(2)), S_OK);
    RECT labelRect{};
    GetWindowRect(label.hwnd(), &labelRect);
    EXPECT_GE(l, labelRect.left);
    EXPECT_LE(l + cx, labelRect.right);
    EXPECT_GT(cx, 0);
    VARIANT hit;
    // The centre of the reported rectangle must lead back to the same id, so location and hit
    // testing have to agree.
    ASSERT_EQ(acc->accHitTest(l + cx / 2, t + cy / 2, &hit), S_OK);
    EXPECT_EQ(hit.lVal, 2);

    ASSERT_EQ(acc->accDoDefaultAction(Id(2)), S_OK);
    // The click runs from the message queue, so the callback hasn't necessarily been called when
    // accDoDefaultAction returns.
    EXPECT_TRUE(uitest::PumpUntil([&] { return !clicked.empty(); }, 2000));
    EXPECT_EQ(clicked, std::vector<std::string>{"viruscheck"});
    EXPECT_EQ(acc->accDoDefaultAction(Id(3)), E_INVALIDARG) << "no third link";

    label.SetText("Kein Link mehr");  // the links go with the text
    // The object obtained before the change answers for the new text; the client needn't fetch
    // another one.
    ASSERT_EQ(acc->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    acc->Release();
}

// A window of standard controls and one element with parts, as a source describes them.
struct NativeSource final : AccessibleSource {
    HWND window = nullptr;
    std::vector<HWND> children;
    HWND field = nullptr;
    // The parts of element 1. Part numbers start at 1, so part 2 is cells[1], "12,5 MB".
    std::vector<std::string> cells{"quillon.exe", "12,5 MB"};
    int actions = 0;
    std::vector<LONG> AccessibleIds() const override { return {1}; }
    // Describes the single element as a row with a press action. False for any other id tells the
    // host that there is no such element.
    bool AccessibleInfoOf(LONG id, ui::access::TAccessibleInfo& info) const override {
        if (id != 1) return false;
        info = ui::access::DescribeText("Zeile");
        info.Role = ui::access::TRole::Row;
        info.DefaultAction = ui::access::kActionPress;
        return true;
    }
    RECT AccessibleScreenRect(LONG) const override { return RECT{0, 0, 100, 20}; }
    LONG AccessibleIdAt(POINT) const override { return CHILDID_SELF; }
    LONG AccessibleFocusedId() const override { return CHILDID_SELF; }
    bool AccessibleTakeFocus(LONG) override { return false; }
    // The comparison adds 1 for element 1 and 0 for any other id, so a request routed to the wrong
    // element leaves the count unchanged.
    void AccessibleDoDefaultAction(LONG id) override { actions += id == 1; }
    std::vector<HWND> AccessibleChildWindows() const override { return children; }
    HWND list = nullptr;
    // Names for controls that can't supply their own: the text of an edit field is its value, and
    // the list has no caption. An empty result leaves the control's own window text as its name.
    std::string AccessibleChildLabel(HWND child) const override {
        return child == field ? "Suche" : child == list ? "Komponenten" : std::string();
    }
    // A count above zero is what makes the host present the element as an object of its own
    // instead of a plain child id.
    int AccessiblePartCount(LONG id) const override { return id == 1 ? static_cast<int>(cells.size()) : 0; }
    // Parts outside 1 to the number of cells are refused, which also keeps the index part - 1
    // within the vector.
    bool AccessiblePartInfo(LONG id, int part, ui::access::TAccessibleInfo& info) const override {
        if (id != 1 || part < 1 || part > static_cast<int>(cells.size())) return false;
        info = ui::access::DescribeText(cells[static_cast<std::size_t>(part - 1)]);
        info.Role = ui::access::TRole::Cell;
        return true;
    }
};

// The order of the members matters: the host works on source, so source is built before it and
// destroyed after it, and the window, whose handler uses the host, goes first.
struct NativeWindow {
    NativeSource source;
    std::unique_ptr<AccessibleHost> host = std::make_unique<AccessibleHost>(source);
    uitest::TestWindow window{[this](UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) {
        return host && host->OnMessage(window.hwnd(), msg, wp, lp, r);
    }};
    // Creates a visible child and registers it with the source, whose list sets the order in which
    // the host reports controls. Each one is placed 30 pixels lower than the last: y = 10, 40, 70
    // and so on.
    HWND Add(const wchar_t* cls, const wchar_t* text, DWORD style) {
        HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10 + 30 * static_cast<int>(source.children.size()),
                                 200, 24, window.hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
        source.children.push_back(c);
        return c;
    }
};

// Standard child controls read with their own role, name, state and value (not as a bare
// client area); a check box is ticked by its default action; an element with parts is an
// object of its own whose children are its parts.
TEST(AccessibleHost, StandardControlsAndElementsWithParts) {
    const ComScope com;
    NativeWindow w;
    ShowWindow(w.window.hwnd(), SW_SHOW);
    const HWND check = w.Add(WC_BUTTONW, L"&Automatisch", BS_AUTOCHECKBOX | WS_TABSTOP);
    const HWND radio = w.Add(WC_BUTTONW, L"Ich akzeptiere", BS_AUTORADIOBUTTON);
    const HWND next = w.Add(WC_BUTTONW, L"Weiter", BS_DEFPUSHBUTTON);
    // A disabled button must report itself unavailable and lose the focusable state, but keep its
    // default mark.
    EnableWindow(next, FALSE);
    w.source.field = w.Add(WC_EDITW, L"notepad", ES_AUTOHSCROLL);
    const HWND bar = w.Add(PROGRESS_CLASSW, L"", 0);
    // Position 50 in a range of 0 to 200 is a quarter, read as "25 %" below. A value taken from
    // the raw position would give 50.
    SendMessageW(bar, PBM_SETRANGE32, 0, 200);
    SendMessageW(bar, PBM_SETPOS, 50, 0);
    const HWND arrows = w.Add(UPDOWN_CLASSW, L"", 0);  // the arrows beside a number field
    const HWND group = w.Add(WC_BUTTONW, L"Gruppe", BS_GROUPBOX);  // no role of ours: the system's object

    IAccessible* acc = ObjectOf(w.window.hwnd());
    ASSERT_NE(acc, nullptr);
    std::vector<VARIANT> kids(10);
    LONG got = 0;
    ASSERT_TRUE(SUCCEEDED(AccessibleChildren(acc, 0, 10, kids.data(), &got)));
    // The element with parts comes first, then the seven controls in the order they were added.
    ASSERT_EQ(got, 8);
    ASSERT_EQ(kids[0].vt, VT_DISPATCH) << "the element with parts is an object";
    EXPECT_EQ(kids[7].vt, VT_DISPATCH) << "the group box: the system's object";
    // A control's child id is its window handle cut to 32 bits. That loses nothing, as window
    // handles have only 32 significant bits on 64-bit Windows too.
    auto idOf = [](HWND h) { return static_cast<LONG>(reinterpret_cast<INT_PTR>(h)); };
    // kids[0] is the row, so the control at children[i - 1] is found at kids[i].
    for (int i = 1; i <= 6; ++i) {
        ASSERT_EQ(kids[static_cast<std::size_t>(i)].vt, VT_I4);
        EXPECT_EQ(kids[static_cast<std::size_t>(i)].lVal, idOf(w.source.children[static_cast<std::size_t>(i - 1)]));
    }
    // One expected reading per control: all bits of stateSet must be present and none of
    // stateClear. Bits in neither mask aren't checked.
    struct Case {
        HWND control;
        LONG role;
        const char* name;
        const char* value;
        LONG stateSet, stateClear;
    } cases[] = {
        {check, ROLE_SYSTEM_CHECKBUTTON, "Automatisch", "", STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_CHECKED},
        {radio, ROLE_SYSTEM_RADIOBUTTON, "Ich akzeptiere", "", STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_CHECKED},
        {next, ROLE_SYSTEM_PUSHBUTTON, "Weiter", "", STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_DEFAULT, STATE_SYSTEM_FOCUSABLE},
        {w.source.field, ROLE_SYSTEM_TEXT, "Suche", "notepad", STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_READONLY},
        {bar, ROLE_SYSTEM_PROGRESSBAR, "", "25 %", STATE_SYSTEM_READONLY, STATE_SYSTEM_FOCUSABLE},
        {arrows, ROLE_SYSTEM_SPINBUTTON, "", "", 0, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_READONLY},
    };
    for (const Case& c : cases) {
        const LONG id = idOf(c.control);
        EXPECT_EQ(Long(&IAccessible::get_accRole, acc, id), c.role) << c.name;
        EXPECT_EQ(Text(acc, &IAccessible::get_accName, id), c.name);
        EXPECT_EQ(Text(acc, &IAccessible::get_accValue, id), c.value) << c.name;
        const LONG state = Long(&IAccessible::get_accState, acc, id);
        EXPECT_EQ(state & c.stateSet, c.stateSet) << c.name;
        EXPECT_EQ(state & c.stateClear, 0) << c.name;
    }
    // The ampersand in "&Automatisch" marks the access key: it is dropped from the name and turns
    // up here as Alt+A.
    EXPECT_EQ(Text(acc, &IAccessible::get_accKeyboardShortcut, idOf(check)), "Alt+A");
    EXPECT_EQ(Text(acc, &IAccessible::get_accDefaultAction, idOf(check)), "Aktivieren");
    ASSERT_EQ(acc->accDoDefaultAction(Id(idOf(check))), S_OK);
    EXPECT_TRUE(uitest::PumpUntil([&] { return SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 2000));
    // The action is named after what it would do next, so its name changes once the box is ticked.
    EXPECT_EQ(Text(acc, &IAccessible::get_accDefaultAction, idOf(check)), "Deaktivieren");
    EXPECT_EQ(acc->accDoDefaultAction(Id(idOf(next))), E_FAIL) << "disabled";
    // The group box is reachable only through its own object; asked by handle, the window's object
    // has no name for it.
    EXPECT_EQ(Text(acc, &IAccessible::get_accName, idOf(group)), "") << "not one of ours by id";

    // The element's object: its parts as children, its parent the window's object, its
    // default action the element's.
    IAccessible* row = nullptr;
    // QueryInterface adds a reference, so row stays valid after the variant's reference is
    // released further down.
    ASSERT_EQ(kids[0].pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&row)), S_OK);
    EXPECT_EQ(Text(row, &IAccessible::get_accName, CHILDID_SELF), "Zeile");
    EXPECT_EQ(Long(&IAccessible::get_accRole, row, CHILDID_SELF), ROLE_SYSTEM_ROW);
    LONG cells = 0;
    ASSERT_EQ(row->get_accChildCount(&cells), S_OK);
    EXPECT_EQ(cells, 2);
    EXPECT_EQ(Text(row, &IAccessible::get_accName, 2), "12,5 MB");
    EXPECT_EQ(Long(&IAccessible::get_accRole, row, 1), ROLE_SYSTEM_CELL);
    IDispatch* up = nullptr;
    // get_accParent and the QueryInterface after it each hand out a reference, so both pointers
    // are released.
    ASSERT_EQ(row->get_accParent(&up), S_OK);
    IAccessible* parentAcc = nullptr;
    ASSERT_EQ(up->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&parentAcc)), S_OK);
    LONG parentKids = 0;
    EXPECT_EQ(parentAcc->get_accChildCount(&parentKids), S_OK);
    EXPECT_EQ(parentKids, 8) << "the parent is the window's object";
    parentAcc->Release();
    up->Release();
    IDispatch* same = nullptr;
    ASSERT_EQ(acc->get_accChild(Id(1), &same), S_OK);
    // Clients may compare pointers to recognise an element, so asking again must return the
    // existing object, with a further reference to release.
    EXPECT_EQ(same, kids[0].pdispVal) << "one object per element";
    same->Release();
    // On the row's object CHILDID_SELF means the element itself, so the request must reach the
    // source as element 1.
    ASSERT_EQ(row->accDoDefaultAction(Id(CHILDID_SELF)), S_OK);
    EXPECT_TRUE(uitest::PumpUntil([&] { return w.source.actions == 1; }, 2000));

    // AccessibleChildren hands over a reference for each child that is an object; children given
    // as plain ids have nothing to release.
    for (LONG i = 0; i < got; ++i)
        if (kids[static_cast<std::size_t>(i)].vt == VT_DISPATCH) kids[static_cast<std::size_t>(i)].pdispVal->Release();
    // row is still held here, so its object outlives the host and has to answer as disconnected,
    // just like the window's object.
    w.host.reset();  // the element's object goes with the window's
    EXPECT_EQ(row->get_accChildCount(&cells), RPC_E_DISCONNECTED);
    row->Release();
    acc->Release();
}

// A list view (which the system under Wine gives no object) is an object named by its caption
// whose children are its items: named by their text, checked as their boxes are, ticked and
// unticked by their default action as Space does; a disabled list refuses it.
TEST(AccessibleHost, ListViewItemsAreChildrenTickedByDefaultAction) {
    const ComScope com;
    NativeWindow w;
    ShowWindow(w.window.hwnd(), SW_SHOW);
    // The handle is also stored in the source, which recognises the list by it and supplies its
    // name.
    const HWND list = w.source.list = w.Add(WC_LISTVIEWW, L"", LVS_REPORT | LVS_NOCOLUMNHEADER | WS_TABSTOP);
    // Add makes controls 24 pixels high; the list needs more height for both items to be in view
    // when their locations are read.
    SetWindowPos(list, nullptr, 10, 40, 200, 120, SWP_NOZORDER);
    // The check boxes are state images that this style creates, so it has to be set before an item
    // is ticked.
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES);
    // Report view draws items in columns, so one is inserted before the items. Its 180 pixels fit
    // into the list's width of 200.
    LVCOLUMNW col{};
    col.mask = LVCF_WIDTH;
    col.cx = 180;
    ListView_InsertColumn(list, 0, &col);
    for (const wchar_t* name : {L"Hilfeseiten (40 KB)", L"Beispiele"}) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        // Inserting at the current count appends, which keeps the items in the order of the array.
        item.iItem = ListView_GetItemCount(list);
        item.pszText = const_cast<wchar_t*>(name);
        ListView_InsertItem(list, &item);
    }
    // The list view counts items from 0 and the accessible children from 1, so this ticks child 1.
    ListView_SetCheckState(list, 0, TRUE);

    IAccessible* acc = ObjectOf(w.window.hwnd());
    ASSERT_NE(acc, nullptr);
    std::vector<VARIANT> kids(4);
    LONG got = 0;
    ASSERT_TRUE(SUCCEEDED(AccessibleChildren(acc, 0, 4, kids.data(), &got)));
    ASSERT_EQ(got, 2);  // the row, then the list
    ASSERT_EQ(kids[1].vt, VT_DISPATCH) << "the list is an object";
    IAccessible* items = nullptr;
    ASSERT_EQ(kids[1].pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&items)), S_OK);
    EXPECT_EQ(Text(items, &IAccessible::get_accName, CHILDID_SELF), "Komponenten");
    EXPECT_EQ(Long(&IAccessible::get_accRole, items, CHILDID_SELF), ROLE_SYSTEM_LIST);
    LONG count = 0;
    ASSERT_EQ(items->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    struct Case {
        LONG item;
        const char* name;
        bool checked;
        const char* action;
    } cases[] = {{1, "Hilfeseiten (40 KB)", true, "Deaktivieren"}, {2, "Beispiele", false, "Aktivieren"}};
    // The ticked and the unticked item are both read, so a fixed state or action name would fail
    // on one of them.
    for (const Case& c : cases) {
        EXPECT_EQ(Text(items, &IAccessible::get_accName, c.item), c.name);
        EXPECT_EQ(Long(&IAccessible::get_accRole, items, c.item), ROLE_SYSTEM_LISTITEM) << c.name;
        EXPECT_EQ((Long(&IAccessible::get_accState, items, c.item) & STATE_SYSTEM_CHECKED) != 0, c.checked) << c.name;
        EXPECT_EQ(Text(items, &IAccessible::get_accDefaultAction, c.item), c.action);
    }
    // Where the items are: inside the list, the second below the first.
    long x1 = 0, y1 = 0, w1 = 0, h1 = 0, x2 = 0, y2 = 0, w2 = 0, h2 = 0;
    ASSERT_EQ(items->accLocation(&x1, &y1, &w1, &h1, Id(1)), S_OK);
    ASSERT_EQ(items->accLocation(&x2, &y2, &w2, &h2, Id(2)), S_OK);
    RECT lr{};
    GetWindowRect(list, &lr);
    EXPECT_TRUE(x1 >= lr.left && y1 >= lr.top && x1 + w1 <= lr.right && h1 > 0) << x1 << "," << y1;
    // Rows follow each other without a gap: the second begins exactly where the first ends.
    EXPECT_EQ(y2, y1 + h1);

    ASSERT_EQ(items->accDoDefaultAction(Id(2)), S_OK);
    // The control itself is asked, not the accessible object, so the tick must have reached the
    // real list. Index 1 is child 2.
    EXPECT_TRUE(uitest::PumpUntil([&] { return ListView_GetCheckState(list, 1) != FALSE; }, 2000));
    EXPECT_NE(Long(&IAccessible::get_accState, items, 2) & STATE_SYSTEM_CHECKED, 0);
    // The opposite direction: item 1 was ticked at the start, so the same call has to clear it.
    ASSERT_EQ(items->accDoDefaultAction(Id(1)), S_OK);
    EXPECT_TRUE(uitest::PumpUntil([&] { return ListView_GetCheckState(list, 0) == FALSE; }, 2000));
    EnableWindow(list, FALSE);
    // The items take over the disabled state of their list, although nothing was changed on the
    // items themselves.
    EXPECT_NE(Long(&IAccessible::get_accState, items, 1) & STATE_SYSTEM_UNAVAILABLE, 0);
    EXPECT_EQ(items->accDoDefaultAction(Id(1)), E_FAIL) << "a disabled list is not changed";

    items->Release();
    // Both children came back as objects, so each variant holds a reference apart from the one in
    // items.
    kids[0].pdispVal->Release();
    kids[1].pdispVal->Release();
    acc->Release();
}

}  // namespace
}  // namespace quillon::win32
