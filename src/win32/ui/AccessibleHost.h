#pragma once
// The accessible object (IAccessible) of a window that hosts drawn controls: its children are
// the shown controls of the host's own widget list, described from their models, followed by
// the window's child windows (the system's client objects of them). Screen readers and test tools in other
// processes get it through WM_GETOBJECT (OBJID_CLIENT). UI thread only.
//
// Child ids are the controls' places in the widget list plus one: the list only grows, so an id
// stays the same control while the window lives, whatever is shown or hidden meanwhile.

#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

namespace quillon::win32 {

class WidgetHost;
class AccessibleWindow;  // the COM object (AccessibleHost.cpp)

class AccessibleHost {
public:
    explicit AccessibleHost(WidgetHost& host) : host_(host) {}
    AccessibleHost(const AccessibleHost&) = delete;
    AccessibleHost& operator=(const AccessibleHost&) = delete;
    // Disconnects the object: clients that still hold it get RPC_E_DISCONNECTED.
    ~AccessibleHost();

    // WM_GETOBJECT: the object for OBJID_CLIENT; 0 for any other object (DefWindowProc's).
    LRESULT OnGetObject(HWND window, WPARAM wp, LPARAM lp);
    // The message a default action is posted with (it runs after the client's call returned,
    // so that a modal dialog it opens does not hold the caller).
    static UINT DefaultActionMessage();
    // Once a client has asked for the object: announces names, states, values and controls
    // that came or went since the last call (NotifyWinEvent). Cheap compare of the models.
    void NotifyChanges(HWND window);
    bool Connected() const { return object_ != nullptr; }

private:
    struct Seen {
        bool exposed = false;
        std::string name, value;
        unsigned state = 0;
    };
    WidgetHost& host_;
    AccessibleWindow* object_ = nullptr;  // one reference held; clients hold their own
    bool comInitialized_ = false;         // this thread's COM initialisation is ours to undo
    std::vector<Seen> seen_;              // per widget, at the last NotifyChanges
};

}  // namespace quillon::win32
