#include "win32/ui/AccessibleHost.h"

#include <algorithm>
#include <new>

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
        case TRole::None: break;
    }
    return ROLE_SYSTEM_CLIENT;
}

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
    return s;
}

HRESULT ReturnText(const std::string& text, BSTR* out) {
    if (text.empty()) return S_FALSE;
    const std::wstring w = ToWide(text);
    *out = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

bool IsSelf(const VARIANT& v) { return v.vt == VT_I4 && v.lVal == CHILDID_SELF; }

}  // namespace

// The COM object. It refers to its host until the host goes; from then on every call answers
// RPC_E_DISCONNECTED. It also enumerates its children (IEnumVARIANT, one cursor), as the
// system's own client objects do.
class AccessibleWindow final : public IAccessible, public IEnumVARIANT {
public:
    AccessibleWindow(AccessibleSource& source, HWND window) : host_(&source), window_(window) {
        CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&std_));
    }
    void Disconnect() {
        host_ = nullptr;
        if (std_) std_->Release();
        std_ = nullptr;
    }

    // ---- IUnknown ----
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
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
        return std_ ? std_->get_accParent(out) : S_FALSE;
    }
    STDMETHODIMP get_accChildCount(LONG* out) override {
        if (!out) return E_POINTER;
        if (!Alive()) return RPC_E_DISCONNECTED;
        *out = static_cast<LONG>(Children().size());
        return S_OK;
    }
    STDMETHODIMP get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        TAccessibleInfo info;
        return Element(child, info) ? S_FALSE : E_INVALIDARG;  // drawn elements are simple elements
    }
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
        out->vt = VT_I4;
        if (IsSelf(child)) {
            out->lVal = host_->AccessibleSelfRole();
            return S_OK;
        }
        TAccessibleInfo info;
        if (!Element(child, info)) {
            out->vt = VT_EMPTY;
            return E_INVALIDARG;
        }
        out->lVal = RoleOf(info.Role);
        return S_OK;
    }
    STDMETHODIMP get_accState(VARIANT child, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (IsSelf(child)) return std_ ? std_->get_accState(child, out) : E_FAIL;
        TAccessibleInfo info;
        if (!Element(child, info)) return E_INVALIDARG;
        out->vt = VT_I4;
        out->lVal = StateOf(info.State);
        return S_OK;
    }
    STDMETHODIMP get_accFocus(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (const LONG id = host_->AccessibleFocusedId(); id != CHILDID_SELF) {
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
        for (HWND c : host_->AccessibleChildWindows())
            if (focus == c || IsChild(c, focus)) return ChildWindowObject(c, out);
        return S_FALSE;
    }
    STDMETHODIMP get_accSelection(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        return Alive() ? S_FALSE : RPC_E_DISCONNECTED;
    }
    STDMETHODIMP accSelect(long flags, VARIANT child) override {
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (IsSelf(child)) return std_ ? std_->accSelect(flags, child) : E_FAIL;
        TAccessibleInfo info;
        if (!Element(child, info)) return E_INVALIDARG;
        if (!(flags & SELFLAG_TAKEFOCUS)) return S_FALSE;
        return host_->AccessibleTakeFocus(child.lVal) ? S_OK : S_FALSE;
    }
    STDMETHODIMP accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (IsSelf(child)) return std_ ? std_->accLocation(left, top, width, height, child) : E_FAIL;
        TAccessibleInfo info;
        if (!Element(child, info)) return E_INVALIDARG;
        const RECT r = host_->AccessibleScreenRect(child.lVal);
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
        const std::vector<VARIANT> kids = Children();
        auto give = [&](std::size_t i) {
            *out = kids[i];
            if (out->vt == VT_DISPATCH) out->pdispVal->AddRef();
            return S_OK;
        };
        auto finish = [&](HRESULT hr) {
            for (const VARIANT& v : kids)
                if (v.vt == VT_DISPATCH) v.pdispVal->Release();
            return hr;
        };
        if (IsSelf(start)) {
            if (dir == NAVDIR_FIRSTCHILD) return finish(kids.empty() ? S_FALSE : give(0));
            if (dir == NAVDIR_LASTCHILD) return finish(kids.empty() ? S_FALSE : give(kids.size() - 1));
            finish(S_OK);
            return std_ ? std_->accNavigate(dir, start, out) : S_FALSE;
        }
        TAccessibleInfo info;
        if (!Element(start, info)) return finish(E_INVALIDARG);
        std::size_t at = kids.size();
        for (std::size_t i = 0; i < kids.size(); ++i)
            if (kids[i].vt == VT_I4 && kids[i].lVal == start.lVal) at = i;
        if (at == kids.size()) return finish(S_FALSE);  // hidden now: no neighbours
        if (dir == NAVDIR_NEXT) return finish(at + 1 < kids.size() ? give(at + 1) : S_FALSE);
        if (dir == NAVDIR_PREVIOUS) return finish(at > 0 ? give(at - 1) : S_FALSE);
        return finish(S_FALSE);
    }
    STDMETHODIMP accHitTest(long x, long y, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Alive()) return RPC_E_DISCONNECTED;
        POINT pt{x, y};
        ScreenToClient(window_, &pt);
        RECT client{};
        GetClientRect(window_, &client);
        if (!PtInRect(&client, pt)) return S_FALSE;
        HWND c = ChildWindowFromPointEx(window_, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (c && c != window_) return ChildWindowObject(c, out);
        out->vt = VT_I4;
        out->lVal = host_->AccessibleIdAt(pt);
        return S_OK;
    }
    STDMETHODIMP accDoDefaultAction(VARIANT child) override {
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (IsSelf(child)) return DISP_E_MEMBERNOTFOUND;
        TAccessibleInfo info;
        if (!Element(child, info)) return E_INVALIDARG;
        if (info.DefaultAction.empty()) return DISP_E_MEMBERNOTFOUND;
        if (info.State & (ui::access::kUnavailable | ui::access::kInvisible)) return E_FAIL;
        return PostMessageW(window_, AccessibleHost::DefaultActionMessage(), static_cast<WPARAM>(child.lVal), 0) ? S_OK
                                                                                                                : E_FAIL;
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
        for (VARIANT& v : kids)
            if (v.vt == VT_DISPATCH) v.pdispVal->Release();
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        if (!Alive()) return RPC_E_DISCONNECTED;
        cursor_ += count;
        return cursor_ <= host_->AccessibleIds().size() + host_->AccessibleChildWindows().size() ? S_OK : S_FALSE;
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
    ~AccessibleWindow() {
        if (std_) std_->Release();
    }
    bool Alive() const { return host_ && IsWindow(window_); }
    bool Element(const VARIANT& child, TAccessibleInfo& info) const {
        return child.vt == VT_I4 && child.lVal > 0 && host_->AccessibleInfoOf(child.lVal, info);
    }

    // The shown controls (VT_I4 ids), then the child windows (VT_DISPATCH, one reference each):
    // each as the system's client object of that window, which reads the window's text as its
    // name (the message of a dialog) and its own children.
    std::vector<VARIANT> Children() const {
        std::vector<VARIANT> kids;
        for (LONG id : host_->AccessibleIds()) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_I4;
            v.lVal = id;
            kids.push_back(v);
        }
        for (HWND c : host_->AccessibleChildWindows()) {
            VARIANT v;
            VariantInit(&v);
            if (SUCCEEDED(ChildWindowObject(c, &v))) kids.push_back(v);
        }
        return kids;
    }
    static HRESULT ChildWindowObject(HWND c, VARIANT* out) {
        IDispatch* d = nullptr;
        const HRESULT hr = AccessibleObjectFromWindow(c, static_cast<DWORD>(OBJID_CLIENT), IID_IDispatch, reinterpret_cast<void**>(&d));
        if (FAILED(hr) || !d) return FAILED(hr) ? hr : E_FAIL;
        out->vt = VT_DISPATCH;
        out->pdispVal = d;
        return S_OK;
    }
    template <typename F>
    HRESULT Text(const VARIANT& child, BSTR* out, std::string TAccessibleInfo::*field, F self) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (IsSelf(child)) return std_ ? self(std_) : S_FALSE;
        TAccessibleInfo info;
        if (!Element(child, info)) return E_INVALIDARG;
        return ReturnText(info.*field, out);
    }

    LONG refs_ = 1;
    AccessibleSource* host_;  // not owned; null once the host went
    HWND window_;
    IAccessible* std_ = nullptr;  // the system's client object: frame-level answers for CHILDID_SELF
    std::size_t cursor_ = 0;
};

AccessibleHost::~AccessibleHost() {
    if (object_) {
        object_->Disconnect();
        CoDisconnectObject(static_cast<IAccessible*>(object_), 0);  // proxies in other processes fail from now on
        object_->Release();
        object_ = nullptr;
    }
    if (comInitialized_) CoUninitialize();
}

UINT AccessibleHost::DefaultActionMessage() {
    static const UINT message = RegisterWindowMessageW(L"Quillon.AccessibleDefaultAction");
    return message;
}

bool AccessibleHost::OnMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == DefaultActionMessage()) {
        result = 0;
        // Checked again: the element may have gone or changed since the client asked.
        TAccessibleInfo info;
        const LONG id = static_cast<LONG>(wp);
        if (id > 0 && source_.AccessibleInfoOf(id, info) && !info.DefaultAction.empty() &&
            !(info.State & (ui::access::kUnavailable | ui::access::kInvisible)))
            source_.AccessibleDoDefaultAction(id);
        return true;
    }
    if (msg != WM_GETOBJECT || static_cast<LONG>(lp) != OBJID_CLIENT) return false;
    if (!object_) {
        // Handing the object to another process marshals it: this thread needs COM.
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        comInitialized_ = SUCCEEDED(hr);
        object_ = new (std::nothrow) AccessibleWindow(source_, window);
        if (!object_) return false;
    }
    result = LresultFromObject(__uuidof(IAccessible), wp, static_cast<IAccessible*>(object_));
    return true;
}

void AccessibleHost::NotifyChanges(HWND window) {
    if (!object_) return;
    std::map<LONG, Seen> now;
    for (const LONG id : source_.AccessibleIds()) {
        TAccessibleInfo info;
        if (!source_.AccessibleInfoOf(id, info)) continue;
        Seen& s = now[id];
        s.name = std::move(info.Name);
        s.value = std::move(info.Value);
        s.state = info.State;
    }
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
