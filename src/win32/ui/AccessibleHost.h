#pragma once
// The accessible object (IAccessible) of a window whose parts are drawn, not child windows:
// its children are the elements its source describes (drawn controls, grid rows), followed by
// the window's child windows (the system's client objects of them). Screen readers and test
// tools in other processes get it through WM_GETOBJECT (OBJID_CLIENT). UI thread only.

#include <windows.h>
#include <oleacc.h>

#include <map>
#include <string>
#include <vector>

#include "ui/access/AccessibleInfo.h"

namespace quillon::win32 {

class AccessibleWindow;  // the COM object (AccessibleHost.cpp)

// What the object asks of the window it describes. Element ids are positive, below
// kFirstWindowId, and name the same element for as long as it exists; CHILDID_SELF (0) stands for
// "none" in the answers below. Child windows that are standard controls (buttons, check and radio
// boxes, fields, combo boxes, progress bars, list views) are children with their window handle
// as id, read by the object itself (role, name, state, value; the default action clicks a
// button); a list view is an object of that id whose children are its items (a check box list's
// items ticked and unticked by their default action); other child windows are their own objects.
inline constexpr LONG kFirstWindowId = 0x10000;

class AccessibleSource {
public:
    virtual ~AccessibleSource() = default;
    virtual std::vector<LONG> AccessibleIds() const = 0;  // the elements shown now, in reading order
    // False when there is no element `id` (any more). `info.State` includes focus and visibility.
    virtual bool AccessibleInfoOf(LONG id, ui::access::TAccessibleInfo& info) const = 0;
    virtual RECT AccessibleScreenRect(LONG id) const = 0;     // screen pixels
    virtual LONG AccessibleIdAt(POINT client) const = 0;      // client pixels
    virtual LONG AccessibleFocusedId() const = 0;
    virtual bool AccessibleTakeFocus(LONG id) = 0;
    // Runs the default action of `id` (posted earlier through DefaultActionMessage).
    virtual void AccessibleDoDefaultAction(LONG id) = 0;
    virtual LONG AccessibleSelfRole() const { return ROLE_SYSTEM_CLIENT; }
    // The window's child windows that are children in the tree (visible ones).
    virtual std::vector<HWND> AccessibleChildWindows() const = 0;
    // The caption shown beside child window `child` (what names a field); empty: none.
    virtual std::string AccessibleChildLabel(HWND child) const { return {}; }
    // Parts of element `id` (the cells of a row), numbered from 1: an element with parts is an
    // object of its own whose children they are. 0: a simple element.
    virtual int AccessiblePartCount(LONG id) const { return 0; }
    virtual bool AccessiblePartInfo(LONG id, int part, ui::access::TAccessibleInfo& info) const { return false; }
    virtual RECT AccessiblePartScreenRect(LONG id, int part) const { return AccessibleScreenRect(id); }
    // Runs the default action of a part (posted as the element's are).
    virtual void AccessibleDoPartAction(LONG id, int part) {}
};

// A standard control as a screen reader reads it; false for windows of other classes.
bool ReadNativeControl(HWND control, ui::access::TNativeControl& out);

class AccessibleHost {
public:
    explicit AccessibleHost(AccessibleSource& source) : source_(source) {}
    AccessibleHost(const AccessibleHost&) = delete;
    AccessibleHost& operator=(const AccessibleHost&) = delete;
    // Disconnects the object: clients that still hold it get RPC_E_DISCONNECTED.
    ~AccessibleHost();

    // WM_GETOBJECT and the posted default action: true when `msg` was one of them (`result`:
    // the answer). WM_GETOBJECT for other objects than OBJID_CLIENT is left to DefWindowProc.
    bool OnMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    // The message a default action is posted with (it runs after the client's call returned,
    // so that a modal dialog it opens does not hold the caller).
    static UINT DefaultActionMessage();
    // Once a client has asked for the object: announces names, states and values that changed
    // and elements that came or went since the last call (NotifyWinEvent). A cheap compare.
    void NotifyChanges(HWND window);
    bool Connected() const { return object_ != nullptr; }

private:
    void ToggleListItem(LONG id, int part);
    struct Seen {
        std::string name, value;
        unsigned state = 0;
    };
    AccessibleSource& source_;
    AccessibleWindow* object_ = nullptr;  // one reference held; clients hold their own
    bool comInitialized_ = false;         // this thread's COM initialisation is ours to undo
    bool primed_ = false;                 // seen_ holds a first picture
    std::map<LONG, Seen> seen_;           // per shown element, at the last NotifyChanges
};

}  // namespace quillon::win32
