/*
 * Lets accessibility clients read and operate the drawn elements and child controls of one window.
 * On WM_GETOBJECT OnMessage hands out a COM object made at the first request, which asks the
 * source afresh instead of storing texts or states. Drawn elements with parts and list views get
 * objects of their own, which reach the source through the window's object. A default action is
 * posted to the window or control, and OnMessage checks those for the window again before running
 * them. NotifyChanges compares snapshots to raise events. The destructor cuts the object off,
 * since clients may hold it longer.
 */
#include "win32/ui/AccessibleHost.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <new>

#include "win32/ui/Bindings.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

using ui::access::TAccessibleInfo;
using ui::access::TRole;

LONG RoleOf(TRole role) {
    switch (role) {
        case TRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
        case TRole::CheckButton: return ROLE_SYSTEM_CHECKBUTTON;
        case TRole::Slider: return ROLE_SYSTEM_SLIDER;
        case TRole::Link: return ROLE_SYSTEM_LINK;
        case TRole::StaticText: return ROLE_SYSTEM_STATICTEXT;
        case TRole::ProgressBar: return ROLE_SYSTEM_PROGRESSBAR;
        case TRole::Chart: return ROLE_SYSTEM_CHART;
        case TRole::PageTabList: return ROLE_SYSTEM_PAGETABLIST;
        case TRole::Row: return ROLE_SYSTEM_ROW;
        case TRole::RadioButton: return ROLE_SYSTEM_RADIOBUTTON;
        case TRole::Text: return ROLE_SYSTEM_TEXT;
        case TRole::ComboBox: return ROLE_SYSTEM_COMBOBOX;
        case TRole::List: return ROLE_SYSTEM_LIST;
        case TRole::Cell: return ROLE_SYSTEM_CELL;
        case TRole::HotKey: return ROLE_SYSTEM_HOTKEYFIELD;
        case TRole::PageTab: return ROLE_SYSTEM_PAGETAB;
        case TRole::MenuItem: return ROLE_SYSTEM_MENUITEM;
        case TRole::ListItem: return ROLE_SYSTEM_LISTITEM;
        case TRole::SpinButton: return ROLE_SYSTEM_SPINBUTTON;
        case TRole::None: break;
    }
    return ROLE_SYSTEM_CLIENT;
}

// The bits are translated one by one and combined, so several can hold together: kFocusable with
// kFocused gives both system states. No bits give 0, the normal state.
LONG StateOf(unsigned bits) {
    using namespace ui::access;
    LONG s = 0;
    if (bits & kChecked) s |= STATE_SYSTEM_CHECKED;
    if (bits & kPressed) s |= STATE_SYSTEM_PRESSED;
    if (bits & kUnavailable) s |= STATE_SYSTEM_UNAVAILABLE;
    if (bits & kFocusable) s |= STATE_SYSTEM_FOCUSABLE;
    if (bits & kFocused) s |= STATE_SYSTEM_FOCUSED;
    if (bits & kSelected) s |= STATE_SYSTEM_SELECTED;
    if (bits & kInvisible) s |= STATE_SYSTEM_INVISIBLE;
    if (bits & kReadOnly) s |= STATE_SYSTEM_READONLY;
    if (bits & kDefault) s |= STATE_SYSTEM_DEFAULT;
    return s;
}

// An empty text gives S_FALSE and leaves `*out` as it is, so the caller has to null it first, as
// Text() does. On success the string is the client's to free.
HRESULT ReturnText(const std::string& text, BSTR* out) {
    if (text.empty()) return S_FALSE;
    const std::wstring w = ToWide(text);
    *out = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

bool IsSelf(const VARIANT& v) { return v.vt == VT_I4 && v.lVal == CHILDID_SELF; }

std::wstring ClassOf(HWND w) {
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return name;
}

std::string TextOf(HWND w) {
    const int len = GetWindowTextLengthW(w);
    std::wstring text(static_cast<std::size_t>(std::max(len, 0)) + 1, L'\0');
    // The reported length may be too large, so the text is cut to what was really copied. For
    // "Save" the buffer has 5 units, and 4 remain; otherwise the terminator would stay in the
    // string.
    text.resize(static_cast<std::size_t>(GetWindowTextW(w, text.data(), len + 1)));
    return ToUtf8(text);
}

// The hint an empty field shows (EM_GETCUEBANNER / CB_GETCUEBANNER); empty when it has none.
std::string CueBanner(HWND w, UINT message) {
    wchar_t text[256] = {};
    if (!SendMessageW(w, message, reinterpret_cast<WPARAM>(text), static_cast<LPARAM>(std::size(text)))) return {};
    text[std::size(text) - 1] = L'\0';
    return ToUtf8(text);
}

bool IsListView(HWND w) { return _wcsicmp(ClassOf(w).c_str(), WC_LISTVIEWW) == 0; }

bool HasCheckBoxes(HWND list) { return (ListView_GetExtendedListViewStyle(list) & LVS_EX_CHECKBOXES) != 0; }

// Item `index` of a list view (its first column's text).
ui::access::TListItem ReadListItem(HWND list, int index) {
    ui::access::TListItem item;
    wchar_t text[512] = {};
    ListView_GetItemText(list, index, 0, text, static_cast<int>(std::size(text)));
    item.Text = ToUtf8(text);
    item.Checkable = HasCheckBoxes(list);
    // Checkable has to be tested first: without check boxes an item has state image 0, and the
    // macro computes 0 - 1, which is not zero and would read as ticked.
    item.Checked = item.Checkable && ListView_GetCheckState(list, index);
    const UINT state = ListView_GetItemState(list, index, LVIS_SELECTED | LVIS_FOCUSED);
    item.Selected = (state & LVIS_SELECTED) != 0;
    // A list remembers its focused item while the focus is elsewhere, so the item counts as
    // focused just while the list has the focus.
    item.Focused = (state & LVIS_FOCUSED) != 0 && GetFocus() == list;
    item.Enabled = IsWindowEnabled(list) != FALSE;
    return item;
}

}  // namespace

// Fills `out` for the control classes handled here and returns false for other windows, which then
// appear in the tree as objects of their own. The window class decides first, and for buttons the
// type bits of the style decide further.
bool ReadNativeControl(HWND w, ui::access::TNativeControl& out) {
    using Kind = ui::access::TNativeControl::Kind;
    const std::wstring cls = ClassOf(w);
    const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    out = {};
    if (_wcsicmp(cls.c_str(), WC_BUTTONW) == 0) {
        switch (style & BS_TYPEMASK) {
            case BS_PUSHBUTTON:
            case BS_DEFPUSHBUTTON:
                out.ControlKind = Kind::PushButton;
                out.Default = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
                break;
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_3STATE:
            case BS_AUTO3STATE: out.ControlKind = Kind::CheckBox; break;
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON: out.ControlKind = Kind::RadioButton; break;
            default: return false;  // group boxes, owner-drawn buttons
        }
        out.Checked = SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED;
        out.Text = TextOf(w);
    } else if (_wcsicmp(cls.c_str(), WC_EDITW) == 0) {
        out.ControlKind = Kind::Edit;
        out.ReadOnly = (style & ES_READONLY) != 0;
        // The content of a password field is withheld; its hint is still read as the label.
        if (!(style & ES_PASSWORD)) out.Text = TextOf(w);
        out.Label = CueBanner(w, EM_GETCUEBANNER);
    } else if (_wcsicmp(cls.c_str(), WC_COMBOBOXW) == 0) {
        out.ControlKind = Kind::ComboBox;
        out.Text = TextOf(w);
        out.Label = CueBanner(w, CB_GETCUEBANNER);
        COMBOBOXINFO box{sizeof(box)};  // or its edit part's
        if (out.Label.empty() && GetComboBoxInfo(w, &box) && box.hwndItem) out.Label = CueBanner(box.hwndItem, EM_GETCUEBANNER);
    } else if (_wcsicmp(cls.c_str(), UPDOWN_CLASSW) == 0) {
        out.ControlKind = Kind::SpinButton;  // its value is the field's beside it
    } else if (_wcsicmp(cls.c_str(), PROGRESS_CLASSW) == 0) {
        out.ControlKind = Kind::ProgressBar;
        PBRANGE range{};
        const int pos = static_cast<int>(SendMessageW(w, PBM_GETPOS, 0, 0));
        SendMessageW(w, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
        const int span = range.iHigh - range.iLow;
        // The position as a share of the range: in a range of 50 to 250, position 100 gives (100 -
        // 50) * 100 / 200 = 25. An empty range gives 0 instead of a division by zero.
        out.Percent = span > 0 ? MulDiv(pos - range.iLow, 100, span) : 0;
    } else if (_wcsicmp(cls.c_str(), HOTKEY_CLASSW) == 0) {
        out.ControlKind = Kind::HotKey;
        const WORD keys = static_cast<WORD>(SendMessageW(w, HKM_GETHOTKEY, 0, 0));
        out.Text = ToUtf8(HotKeyBinding::CombinationText(HotKeyBinding::FromHotkeyControl(keys)));
    } else if (_wcsicmp(cls.c_str(), WC_LISTVIEWW) == 0 || _wcsicmp(cls.c_str(), WC_LISTBOXW) == 0) {
        out.ControlKind = Kind::List;
    } else {
        return false;
    }
    out.Enabled = IsWindowEnabled(w) != FALSE;
    out.Visible = IsWindowVisible(w) != FALSE;
    const HWND focus = GetFocus();
    // The focus can sit in a child of the control, such as the edit part of a combo box; the
    // control counts as focused then too.
    out.Focused = focus && (focus == w || IsChild(w, focus));
    return true;
}

// The COM object. It refers to its host until the host goes; from then on every call answers
// RPC_E_DISCONNECTED. It also enumerates its children (IEnumVARIANT, one cursor), as the
// system's own client objects do.
class AccessibleWindow final : public IAccessible, public IEnumVARIANT {
public:
    // The window's object.
    AccessibleWindow(AccessibleSource& source, HWND window) : host_(&source), window_(window) {
        // If the system's object cannot be made, std_ stays null, and the calls that rely on it
        // test for that.
        CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&std_));
    }
    // The object of element `element` of `parent` (a row with cells). It asks the source
    // through its parent, which holds it: it is disconnected with its parent and orphaned (every
    // call answers RPC_E_DISCONNECTED) when the parent goes.
    AccessibleWindow(AccessibleWindow& parent, LONG element)
        : host_(nullptr), window_(parent.window_), parent_(&parent), element_(element) {}
    // Run by the host before it goes. With host_ null, Alive() fails here and in the element
    // objects, which look the host up through parent_. The element objects are cut off from other
    // processes too, but their references stay in elements_ until the destructor.
    void Disconnect() {
        host_ = nullptr;
        if (std_) std_->Release();
        std_ = nullptr;
        for (const auto& [id, e] : elements_) CoDisconnectObject(static_cast<IAccessible*>(e), 0);
    }

    // ---- IUnknown ----
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        // The class inherits IUnknown twice, through IAccessible and IEnumVARIANT. COM compares
        // objects by their IUnknown pointer, so a request for it has to be answered from the same
        // base each time.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(IAccessible)) *out = static_cast<IAccessible*>(this);
        else if (riid == IID_IEnumVARIANT) *out = static_cast<IEnumVARIANT*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG n = InterlockedDecrement(&refs_);
        // The destructor is private, so the object ends through its last Release; the host and the
        // clients just drop their references.
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

    // ---- IDispatch: the interface is used through its vtable only ----
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    // ---- IAccessible ----
    STDMETHODIMP get_accParent(IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (parent_) {
            *out = static_cast<IAccessible*>(parent_);
            (*out)->AddRef();
            return S_OK;
        }
        return std_ ? std_->get_accParent(out) : S_FALSE;
    }
    STDMETHODIMP get_accChildCount(LONG* out) override {
        if (!out) return E_POINTER;
        if (!Alive()) return RPC_E_DISCONNECTED;
        // Counted from the same list that Next and accNavigate walk, so the figures agree. The
        // entries hold references, hence ReleaseAll before returning.
        std::vector<VARIANT> kids = Children();
        *out = static_cast<LONG>(kids.size());
        ReleaseAll(kids);
        return S_OK;
    }
    STDMETHODIMP get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        TAccessibleInfo info;
        // Element() vets the id first, so an unknown or vanished child is an error. A known child
        // without an object of its own gives S_FALSE, and the client goes on using its id with
        // this object.
        if (!Element(child, info)) return E_INVALIDARG;
        if (!element_ && ListChild(child.lVal)) return ElementObject(child.lVal, out);
        // The order matters: ids from kFirstWindowId up are window handles and must not reach the
        // source as element ids, so the part count is asked after that test.
        if (element_ || child.lVal >= kFirstWindowId || Host()->AccessiblePartCount(child.lVal) <= 0)
            return S_FALSE;  // a simple element
        return ElementObject(child.lVal, out);
    }
    // The text getters share Text(): the lambda asks the system's object about the window itself,
    // and the member pointer picks the field to read for a child.
    STDMETHODIMP get_accName(VARIANT child, BSTR* out) override {
        return Text(child, out, &TAccessibleInfo::Name, [&](IAccessible* s) { return s->get_accName(child, out); });
    }
    STDMETHODIMP get_accValue(VARIANT child, BSTR* out) override {
        return Text(child, out, &TAccessibleInfo::Value, [&](IAccessible* s) { return s->get_accValue(child, out); });
    }
    STDMETHODIMP get_accDescription(VARIANT child, BSTR* out) override {
        return Text(child, out, &TAccessibleInfo::Description,
                    [&](IAccessible* s) { return s->get_accDescription(child, out); });
    }
    STDMETHODIMP get_accHelp(VARIANT child, BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return Alive() ? S_FALSE : RPC_E_DISCONNECTED;
    }
    STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return Alive() ? S_FALSE : RPC_E_DISCONNECTED;
    }
    STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
        return Text(child, out, &TAccessibleInfo::Shortcut, [&](IAccessible* s) { return s->get_accKeyboardShortcut(child, out); });
    }
    STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* out) override {
        return Text(child, out, &TAccessibleInfo::DefaultAction, [&](IAccessible* s) { return s->get_accDefaultAction(child, out); });
    }
    STDMETHODIMP get_accRole(VARIANT child, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Alive()) return RPC_E_DISCONNECTED;
        TAccessibleInfo info;
        if (IsSelf(child) && !element_) {
            out->vt = VT_I4;
            // The source gives the window's own role as a ready system value, so it does not go
            // through RoleOf.
            out->lVal = Host()->AccessibleSelfRole();
            return S_OK;
        }
        if (!Element(child, info)) return E_INVALIDARG;
        out->vt = VT_I4;
        out->lVal = RoleOf(info.Role);
        return S_OK;
    }
    STDMETHODIMP get_accState(VARIANT child, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (IsSelf(child) && !element_) return std_ ? std_->get_accState(child, out) : E_FAIL;
        TAccessibleInfo info;
        if (!Element(child, info)) return E_INVALIDARG;
        out->vt = VT_I4;
        out->lVal = StateOf(info.State);
        return S_OK;
    }
    // An element object answers for itself or for its list item. The window's object tries the
    // drawn elements, then the window's own focus, then the child windows. S_FALSE with an empty
    // variant means that the focus is elsewhere.
    STDMETHODIMP get_accFocus(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (const HWND list = List()) {
            if (GetFocus() != list) return S_FALSE;
            const int item = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
            out->vt = VT_I4;
            // List items count from 0 but child ids from 1, as 0 is CHILDID_SELF: focused item 2
            // is reported as child 3. With no focused item the list itself is the answer.
            out->lVal = item >= 0 ? item + 1 : CHILDID_SELF;
            return S_OK;
        }
        if (element_) {
            if (Host()->AccessibleFocusedId() != element_) return S_FALSE;
            out->vt = VT_I4;
            out->lVal = CHILDID_SELF;
            return S_OK;
        }
        if (const LONG id = Host()->AccessibleFocusedId(); id != CHILDID_SELF) {
            out->vt = VT_I4;
            out->lVal = id;
            return S_OK;
        }
        const HWND focus = GetFocus();
        if (focus == window_) {
            out->vt = VT_I4;
            out->lVal = CHILDID_SELF;
            return S_OK;
        }
        for (HWND c : Host()->AccessibleChildWindows())
            if (focus == c || IsChild(c, focus)) return ChildWindowAnswer(c, out);
        return S_FALSE;
    }
    STDMETHODIMP get_accSelection(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        return Alive() ? S_FALSE : RPC_E_DISCONNECTED;
    }
    STDMETHODIMP accSelect(long flags, VARIANT child) override {
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (IsSelf(child) && !element_) return std_ ? std_->accSelect(flags, child) : E_FAIL;
        TAccessibleInfo info;
        if (!Element(child, info)) return E_INVALIDARG;
        // Requests that do not ask for the focus, such as a mere change of selection, are
        // declined. In a list view, taking the focus also selects the item.
        if (!(flags & SELFLAG_TAKEFOCUS)) return S_FALSE;
        if (const HWND list = List()) {
            SetFocus(list);
            if (!IsSelf(child)) {
                const UINT both = LVIS_FOCUSED | LVIS_SELECTED;
                ListView_SetItemState(list, child.lVal - 1, both, both);
            }
            return GetFocus() == list ? S_OK : S_FALSE;
        }
        if (element_) return Host()->AccessibleTakeFocus(element_) ? S_OK : S_FALSE;  // the row, also for a cell
        if (const HWND c = NativeChild(child.lVal)) {
            SetFocus(c);
            // SetFocus can be refused or the focus passed on, so success is judged by where the
            // focus is afterwards.
            return GetFocus() == c || IsChild(c, GetFocus()) ? S_OK : S_FALSE;
        }
        return Host()->AccessibleTakeFocus(child.lVal) ? S_OK : S_FALSE;
    }
    STDMETHODIMP accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (IsSelf(child) && !element_) return std_ ? std_->accLocation(left, top, width, height, child) : E_FAIL;
        TAccessibleInfo info;
        if (!Element(child, info)) return E_INVALIDARG;
        RECT r{};
        if (element_) r = IsSelf(child) ? SelfRect() : PartRect(child.lVal);
        else if (const HWND c = NativeChild(child.lVal)) GetWindowRect(c, &r);
        else r = Host()->AccessibleScreenRect(child.lVal);
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }
    STDMETHODIMP accNavigate(long dir, VARIANT start, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Alive()) return RPC_E_DISCONNECTED;
        // The children are gathered afresh with references that finish() releases. give() runs
        // before it, as its argument, so the answer has a reference of its own by the time the
        // list drops its.
        std::vector<VARIANT> kids = Children();
        auto give = [&](std::size_t i) {
            *out = kids[i];
            if (out->vt == VT_DISPATCH) out->pdispVal->AddRef();
            return S_OK;
        };
        auto finish = [&](HRESULT hr) {
            ReleaseAll(kids);
            return hr;
        };
        if (IsSelf(start)) {
            if (dir == NAVDIR_FIRSTCHILD) return finish(kids.empty() ? S_FALSE : give(0));
            if (dir == NAVDIR_LASTCHILD) return finish(kids.empty() ? S_FALSE : give(kids.size() - 1));
            // The remaining directions lead to siblings of the object itself; the child list is
            // not needed for them and is released first.
            finish(S_OK);
            if (element_) return S_FALSE;
            return std_ ? std_->accNavigate(dir, start, out) : S_FALSE;
        }
        TAccessibleInfo info;
        if (!Element(start, info)) return finish(E_INVALIDARG);
        std::size_t at = kids.size();
        for (std::size_t i = 0; i < kids.size(); ++i) {
            // A child listed as an object is matched through its id: DispatchOf finds the cached
            // element object, the same pointer that Children() put in the list. The system's
            // object of a child window has no id here and is not matched.
            const bool same = kids[i].vt == VT_I4 ? kids[i].lVal == start.lVal
                                                  : kids[i].vt == VT_DISPATCH && DispatchOf(start.lVal) == kids[i].pdispVal;
            if (same) at = i;
        }
        if (at == kids.size()) return finish(S_FALSE);  // hidden now: no neighbours
        if (dir == NAVDIR_NEXT) return finish(at + 1 < kids.size() ? give(at + 1) : S_FALSE);
        if (dir == NAVDIR_PREVIOUS) return finish(at > 0 ? give(at - 1) : S_FALSE);
        return finish(S_FALSE);
    }
    STDMETHODIMP accHitTest(long x, long y, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (element_) {
            const RECT r = SelfRect();
            const POINT pt{x, y};
            if (!PtInRect(&r, pt)) return S_FALSE;
            out->vt = VT_I4;
            out->lVal = CHILDID_SELF;
            // The loop does not stop at a hit, so of overlapping parts the last one wins; a point
            // outside the parts gives the element itself.
            for (int part = 1, parts = PartCount(); part <= parts; ++part) {
                const RECT p = PartRect(part);
                if (PtInRect(&p, pt)) out->lVal = part;
            }
            return S_OK;
        }
        POINT pt{x, y};
        ScreenToClient(window_, &pt);
        RECT client{};
        GetClientRect(window_, &client);
        if (!PtInRect(&client, pt)) return S_FALSE;
        // With no child window at the point the call returns window_ itself, and the drawn
        // elements are asked next. Hidden and transparent windows are passed over so that they do
        // not cover what is drawn there.
        HWND c = ChildWindowFromPointEx(window_, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (c && c != window_) return ChildWindowAnswer(c, out);
        const LONG id = Host()->AccessibleIdAt(pt);
        // An element with parts is answered as an object, so that the client can ask it for the
        // part. If that object cannot be made, the plain id still goes out.
        if (id != CHILDID_SELF && Host()->AccessiblePartCount(id) > 0) {
            IDispatch* d = nullptr;
            if (ElementObject(id, &d) == S_OK) {
                out->vt = VT_DISPATCH;
                out->pdispVal = d;
                return S_OK;
            }
        }
        out->vt = VT_I4;
        out->lVal = id;
        return S_OK;
    }
    STDMETHODIMP accDoDefaultAction(VARIANT child) override {
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (IsSelf(child) && !element_) return DISP_E_MEMBERNOTFOUND;
        TAccessibleInfo info;
        if (!Element(child, info)) return E_INVALIDARG;
        if (info.DefaultAction.empty()) return DISP_E_MEMBERNOTFOUND;
        if (info.State & (ui::access::kUnavailable | ui::access::kInvisible)) return E_FAIL;
        // A standard button is clicked as the mouse would (posted: a dialog it opens does not
        // hold the caller).
        if (!element_)
            if (const HWND c = NativeChild(child.lVal)) return PostMessageW(c, BM_CLICK, 0, 0) ? S_OK : E_FAIL;
        // A part's action goes with its element's id and its number.
        const LONG id = element_ ? element_ : child.lVal;
        // For part 3 of element 7 the message carries 7 and 3; for the element itself the part is
        // 0. A list item travels the same way with the list's handle as the id, and OnMessage
        // tells the two apart by kFirstWindowId. S_OK means posted, not done.
        const LPARAM part = element_ ? child.lVal : 0;
        return PostMessageW(window_, AccessibleHost::DefaultActionMessage(), static_cast<WPARAM>(id), part) ? S_OK : E_FAIL;
    }
    STDMETHODIMP put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

    // ---- IEnumVARIANT ----
    STDMETHODIMP Next(ULONG count, VARIANT* out, ULONG* fetched) override {
        if (fetched) *fetched = 0;
        if (!out) return E_POINTER;
        if (!Alive()) return RPC_E_DISCONNECTED;
        std::vector<VARIANT> kids = Children();
        ULONG n = 0;
        for (; n < count && cursor_ < kids.size(); ++n, ++cursor_) {
            out[n] = kids[cursor_];
            kids[cursor_].vt = VT_EMPTY;  // handed over
        }
        ReleaseAll(kids);
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        if (!Alive()) return RPC_E_DISCONNECTED;
        // The cursor moves even past the end: from 3 of 5 children, Skip(2) lands on 5 with S_OK
        // and Skip(3) on 6 with S_FALSE. Next then fetches nothing.
        cursor_ += count;
        LONG total = 0;
        get_accChildCount(&total);
        return cursor_ <= static_cast<std::size_t>(total) ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
        cursor_ = 0;
        return Alive() ? S_OK : RPC_E_DISCONNECTED;
    }
    STDMETHODIMP Clone(IEnumVARIANT** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

private:
    // Element objects outlive this one when a client still holds them. Clearing parent_ makes
    // Host() null for them, so they answer as disconnected instead of following a dangling
    // pointer; Release then gives back the reference kept in elements_.
    ~AccessibleWindow() {
        if (std_) std_->Release();
        for (const auto& [id, e] : elements_) {
            e->parent_ = nullptr;
            e->Release();
        }
    }
    // The source, asked through the window's object; null once the host went.
    AccessibleSource* Host() const { return parent_ ? parent_->host_ : host_; }
    // The other calls ask this first, because Element(), PartCount() and similar helpers use
    // Host() without a null test. SelfInfo() needs the host too, hence the order of the tests
    // here.
    bool Alive() const {
        if (!Host() || !IsWindow(window_)) return false;
        TAccessibleInfo info;
        return !element_ || SelfInfo(info);  // a row (or list) that went is gone
    }
    // `child` of this object: a drawn element or standard control of the window, or a part
    // (CHILDID_SELF: the element itself) of the element object.
    bool Element(const VARIANT& child, TAccessibleInfo& info) const {
        if (child.vt != VT_I4) return false;
        if (element_) return child.lVal == CHILDID_SELF ? SelfInfo(info) : PartInfo(static_cast<int>(child.lVal), info);
        if (child.lVal <= 0) return false;
        // Ids split at kFirstWindowId: below it they name drawn elements of the source, from there
        // up the handles of child windows.
        if (child.lVal < kFirstWindowId) return Host()->AccessibleInfoOf(child.lVal, info);
        return NativeChild(child.lVal, &info) != nullptr;
    }
    // The standard control of id `id` among the child windows; null when there is none.
    HWND NativeChild(LONG id, TAccessibleInfo* info = nullptr) const {
        if (element_ || id < kFirstWindowId) return nullptr;
        // The handle is looked up among the source's present child windows, so the id of a closed
        // or foreign window finds nothing.
        const HWND w = reinterpret_cast<HWND>(static_cast<INT_PTR>(id));
        for (HWND c : Host()->AccessibleChildWindows()) {
            if (c != w) continue;
            ui::access::TNativeControl control;
            if (!ReadNativeControl(c, control)) return nullptr;
            // The control's own hint goes first; the source's label fills in where there is none.
            if (control.Label.empty()) control.Label = Host()->AccessibleChildLabel(c);
            const TAccessibleInfo read = ui::access::DescribeNative(control);
            if (read.Role == TRole::None) return nullptr;
            if (info) *info = read;
            return c;
        }
        return nullptr;
    }
    // The id a child window has in the tree: its handle for a standard control, else 0 (it is
    // its own object).
    static LONG NativeId(HWND c) {
        const LONG id = static_cast<LONG>(reinterpret_cast<INT_PTR>(c));
        // A handle serves as an id if it survives the trip through 32 bits and is not below
        // kFirstWindowId, where it could be taken for a drawn element. Otherwise the window is
        // shown as an object of its own.
        if (id < kFirstWindowId || reinterpret_cast<HWND>(static_cast<INT_PTR>(id)) != c) return 0;
        ui::access::TNativeControl control;
        return ReadNativeControl(c, control) ? id : 0;
    }
    // A list view is an object of its own whose children are its items.
    HRESULT ChildWindowAnswer(HWND c, VARIANT* out) {
        // A list view gives its element object, another standard control its id, and the rest the
        // system's object. An object put in `out` carries a reference that the caller has to
        // release.
        if (const LONG id = NativeId(c)) {
            if (ListChild(id)) {
                IDispatch* d = nullptr;
                const HRESULT hr = ElementObject(id, &d);
                if (hr == S_OK) {
                    out->vt = VT_DISPATCH;
                    out->pdispVal = d;
                }
                return hr;
            }
            out->vt = VT_I4;
            out->lVal = id;
            return S_OK;
        }
        return ChildWindowObject(c, out);
    }
    // The list view among the child windows whose id is `id` (window object only); null when
    // there is none.
    HWND ListChild(LONG id) const {
        const HWND c = NativeChild(id);
        return c && IsListView(c) ? c : nullptr;
    }
    // An element object's list view; null for a drawn element.
    HWND List() const { return element_ >= kFirstWindowId && parent_ ? parent_->ListChild(element_) : nullptr; }
    // An element object's answers: a drawn element's from the source, a list view's from the
    // control (its items are its parts).
    bool SelfInfo(TAccessibleInfo& info) const {
        if (element_ >= kFirstWindowId) return parent_ && parent_->ListChild(element_) && parent_->NativeChild(element_, &info);
        return Host()->AccessibleInfoOf(element_, info);
    }
    int PartCount() const {
        if (const HWND list = List()) return ListView_GetItemCount(list);
        return element_ >= kFirstWindowId ? 0 : Host()->AccessiblePartCount(element_);
    }
    bool PartInfo(int part, TAccessibleInfo& info) const {
        // Parts run from 1 to PartCount(), and part 1 of a list is its item 0. The count is asked
        // afresh, so the number of a removed last item is refused.
        if (part < 1 || part > PartCount()) return false;
        if (const HWND list = List()) {
            info = ui::access::DescribeListItem(ReadListItem(list, part - 1));
            return true;
        }
        return Host()->AccessiblePartInfo(element_, part, info);
    }
    RECT SelfRect() const {
        RECT r{};
        if (const HWND list = List()) GetWindowRect(list, &r);
        else if (element_ < kFirstWindowId) r = Host()->AccessibleScreenRect(element_);
        return r;
    }
    RECT PartRect(int part) const {
        RECT r{};
        if (const HWND list = List()) {
            // The list answers in its client coordinates; MapWindowPoints treats the rectangle as
            // 2 points and turns them into screen coordinates.
            if (ListView_GetItemRect(list, part - 1, &r, LVIR_BOUNDS)) MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
            return r;
        }
        return element_ < kFirstWindowId ? Host()->AccessiblePartScreenRect(element_, part) : r;
    }
    // The object of element `id` that has parts; one per element for as long as this object lives
    // (a client compares them by identity).
    HRESULT ElementObject(LONG id, IDispatch** out) {
        // A new object's first reference belongs to elements_ and AddRef makes one for the caller,
        // so the count is 2 after the first request. Entries stay until the destructor: an element
        // that goes and comes back under the same id gets the same object.
        IDispatch* d = DispatchOf(id);
        if (!d) {
            auto* object = new (std::nothrow) AccessibleWindow(*this, id);
            if (!object) return E_OUTOFMEMORY;
            elements_[id] = object;  // holds the one reference it was made with
            d = object;
        }
        d->AddRef();
        *out = d;
        return S_OK;
    }
    IDispatch* DispatchOf(LONG id) const {
        const auto it = elements_.find(id);
        return it == elements_.end() ? nullptr : static_cast<IAccessible*>(it->second);
    }

    // The window's children: the shown elements (VT_I4 ids; VT_DISPATCH for one with parts),
    // then the child windows (standard controls as VT_I4 ids, others as the system's client
    // object of that window, which reads the window's text as its name and its own children).
    // An element object's children: its parts. VT_DISPATCH entries hold one reference each.
    std::vector<VARIANT> Children() {
        std::vector<VARIANT> kids;
        if (element_) {
            for (int part = 1, parts = PartCount(); part <= parts; ++part) {
                VARIANT v;
                VariantInit(&v);
                v.vt = VT_I4;
                v.lVal = part;
                kids.push_back(v);
            }
            return kids;
        }
        for (LONG id : Host()->AccessibleIds()) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_I4;
            v.lVal = id;
            IDispatch* d = nullptr;
            // The reference from ElementObject passes to the entry. If the object cannot be made,
            // the element stays in the list by its id.
            if (Host()->AccessiblePartCount(id) > 0 && ElementObject(id, &d) == S_OK) {
                v.vt = VT_DISPATCH;
                v.pdispVal = d;
            }
            kids.push_back(v);
        }
        for (HWND c : Host()->AccessibleChildWindows()) {
            VARIANT v;
            VariantInit(&v);
            if (SUCCEEDED(ChildWindowAnswer(c, &v))) kids.push_back(v);
        }
        return kids;
    }
    static void ReleaseAll(std::vector<VARIANT>& kids) {
        for (VARIANT& v : kids)
            if (v.vt == VT_DISPATCH && v.pdispVal) v.pdispVal->Release();
        kids.clear();
    }
    static HRESULT ChildWindowObject(HWND c, VARIANT* out) {
        IDispatch* d = nullptr;
        const HRESULT hr = AccessibleObjectFromWindow(c, static_cast<DWORD>(OBJID_CLIENT), IID_IDispatch, reinterpret_cast<void**>(&d));
        // A success without a pointer becomes E_FAIL, so `out` does not receive a null object.
        if (FAILED(hr) || !d) return FAILED(hr) ? hr : E_FAIL;
        out->vt = VT_DISPATCH;
        out->pdispVal = d;
        return S_OK;
    }
    // `out` is nulled before the later steps can fail. CHILDID_SELF on the window's object goes to
    // `self`; other children are read by Element() and answered from `field`. On an element object
    // CHILDID_SELF means the element, not the window.
    template <typename F>
    HRESULT Text(const VARIANT& child, BSTR* out, std::string TAccessibleInfo::*field, F self) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (IsSelf(child) && !element_) return std_ ? self(std_) : S_FALSE;
        TAccessibleInfo info;
        if (!Element(child, info)) return E_INVALIDARG;
        return ReturnText(info.*field, out);
    }

    LONG refs_ = 1;
    AccessibleSource* host_;  // not owned; null once the host went (and for element objects)
    HWND window_;
    IAccessible* std_ = nullptr;  // the system's client object: frame-level answers for CHILDID_SELF
    AccessibleWindow* parent_ = nullptr;  // an element object's window object (not owned: it owns this)
    LONG element_ = 0;                    // the element an element object stands for; 0: the window's
    std::map<LONG, AccessibleWindow*> elements_;  // element objects made so far (one reference each)
    // One position shared by the clients of this object, counted from 0 into Children().
    std::size_t cursor_ = 0;
};

// The order matters: Disconnect() cuts the object off from the source, then other processes are
// cut off, then the host's reference goes. The object may live on in a client. CoUninitialize
// comes last because the calls before it need COM.
AccessibleHost::~AccessibleHost() {
    if (object_) {
        object_->Disconnect();
        CoDisconnectObject(static_cast<IAccessible*>(object_), 0);  // proxies in other processes fail from now on
        object_->Release();
        object_ = nullptr;
    }
    if (comInitialized_) CoUninitialize();
}

// Windows gives this name the same number throughout the session, from a range apart from WM_USER
// and WM_APP messages, so it does not clash with those of the window.
UINT AccessibleHost::DefaultActionMessage() {
    static const UINT message = RegisterWindowMessageW(L"Quillon.AccessibleDefaultAction");
    return message;
}

// True means that the message is dealt with and `result` is the answer to it; false leaves it to
// the caller's usual handling.
bool AccessibleHost::OnMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == DefaultActionMessage()) {
        result = 0;
        // Checked again: the element may have gone or changed since the client asked.
        TAccessibleInfo info;
        const LONG id = static_cast<LONG>(wp);
        const int part = static_cast<int>(lp);
        // A handle as the id stands for a list view's item; accDoDefaultAction sends BM_CLICK to
        // other controls instead.
        if (id >= kFirstWindowId) {
            ToggleListItem(id, part);
            return true;
        }
        const bool found = part > 0 ? source_.AccessiblePartInfo(id, part, info) : source_.AccessibleInfoOf(id, info);
        if (id > 0 && found && !info.DefaultAction.empty() &&
            !(info.State & (ui::access::kUnavailable | ui::access::kInvisible))) {
            if (part > 0) source_.AccessibleDoPartAction(id, part);
            else source_.AccessibleDoDefaultAction(id);
        }
        return true;
    }
    // OBJID_CLIENT is a negative 32-bit value, so the LPARAM is cut to LONG before the comparison;
    // in a 64-bit program the upper half could differ. Requests for other objects, such as the
    // caret, are not taken here.
    if (msg != WM_GETOBJECT || static_cast<LONG>(lp) != OBJID_CLIENT) return false;
    if (!object_) {
        // Handing the object to another process marshals it: this thread needs COM.
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        // S_FALSE, COM already initialised on this thread, counts as success and needs its
        // CoUninitialize too; a failure must not get one.
        comInitialized_ = SUCCEEDED(hr);
        object_ = new (std::nothrow) AccessibleWindow(source_, window);
        if (!object_) return false;
    }
    result = LresultFromObject(__uuidof(IAccessible), wp, static_cast<IAccessible*>(object_));
    return true;
}

// The default action of an item of a list view with check boxes: ticks or unticks it as Space
// does (the list tells its parent, which takes it as the user's).
void AccessibleHost::ToggleListItem(LONG id, int part) {
    for (HWND c : source_.AccessibleChildWindows()) {
        if (static_cast<LONG>(reinterpret_cast<INT_PTR>(c)) != id || !IsListView(c)) continue;
        // Tested again because the message was posted: by now the list may be disabled, shorter or
        // without check boxes.
        if (!HasCheckBoxes(c) || !IsWindowEnabled(c) || part < 1 || part > ListView_GetItemCount(c)) return;
        ListView_SetCheckState(c, part - 1, !ListView_GetCheckState(c, part - 1));
        return;
    }
}

// Compares the drawn elements with those of the last call. A new id raises SHOW, a missing one
// HIDE, and a known one an event for each of name, state and value that changed: a box that was
// ticked raises just STATECHANGE if the other two stayed. Without object_ no client has been
// served yet, and the work is saved.
void AccessibleHost::NotifyChanges(HWND window) {
    if (!object_) return;
    std::map<LONG, Seen> now;
    for (const LONG id : source_.AccessibleIds()) {
        TAccessibleInfo info;
        // An element that cannot be read is left out of the snapshot and so counts as hidden if it
        // was there before.
        if (!source_.AccessibleInfoOf(id, info)) continue;
        Seen& s = now[id];
        s.name = std::move(info.Name);
        s.value = std::move(info.Value);
        s.state = info.State;
    }
    // The first run just records; otherwise the whole window would be announced as newly shown.
    if (primed_) {
        for (const auto& [id, s] : now) {
            const auto before = seen_.find(id);
            if (before == seen_.end()) {
                NotifyWinEvent(EVENT_OBJECT_SHOW, window, OBJID_CLIENT, id);
                continue;
            }
            if (s.name != before->second.name) NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, id);
            if (s.state != before->second.state) NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window, OBJID_CLIENT, id);
            if (s.value != before->second.value) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, id);
        }
        for (const auto& [id, s] : seen_)
            if (!now.count(id)) NotifyWinEvent(EVENT_OBJECT_HIDE, window, OBJID_CLIENT, id);
    }
    seen_ = std::move(now);
    primed_ = true;
}

}  // namespace quillon::win32
