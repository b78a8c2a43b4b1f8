#pragma once
// Windowless controls: each draws one UI model inside the host window and turns mouse and
// keyboard input into the model's events. Bounds are client pixels at 96 DPI. UI thread only.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Geometry.h"
#include "ui/access/AccessibleInfo.h"
#include "win32/ui/Painter.h"

namespace quillon::win32 {

struct WidgetState {
    bool hot = false;      // the mouse is over the control
    bool pressed = false;  // the left button went down on it and is still down
};

class Widget {
public:
    virtual ~Widget() = default;

    std::function<ui::TBounds()> bounds;  // where the control is now
    std::function<bool()> visibleWhen;    // page rule of the host; empty: always

    bool IsShown() const { return ModelVisible() && (!visibleWhen || visibleWhen()); }
    ui::TBounds Bounds() const { return bounds ? bounds() : ui::TBounds{}; }

    virtual void Paint(Painter& p, const WidgetState& st) = 0;
    // The name of the control the widget draws (its model's name); empty for plain areas.
    virtual std::string Name() const { return {}; }
    virtual bool ModelVisible() const { return true; }
    virtual bool Interactive() const { return false; }
    virtual std::string Hint() const { return {}; }
    // Coordinates are client pixels at 96 DPI.
    virtual void MouseDown(int x, int y) {}
    virtual void MouseDrag(int x, int y) {}
    virtual void Click(int x, int y) {}
    virtual void DoubleClick(int x, int y) { Click(x, y); }
    // The mouse cursor over the control; null: the window's arrow.
    virtual HCURSOR Cursor() const { return nullptr; }
    // The hint may depend on the point (links, ticks); a change re-shows the tooltip.
    virtual std::string HintAt(int x, int y) const { return Hint(); }

    // Keyboard. A tab stop takes the focus with Tab while it is shown.
    virtual bool TabStop() const { return Interactive(); }
    // A key pressed while the control has the focus (`repeat`: auto-repeat of a held key).
    // True when the control ran its event or changed its model. By default Space and Enter do
    // what a click does.
    virtual bool KeyDown(UINT vk, bool repeat) {
        if (repeat || (vk != VK_SPACE && vk != VK_RETURN)) return false;
        Activate();
        return true;
    }
    // What Space/Enter do: a click in the middle of the control.
    virtual void Activate() {
        const ui::TBounds b = Bounds();
        Click(b.Left + b.Width / 2, b.Top + b.Height / 2);
    }
    // What a screen reader is told about the control, from its model; the role None (plain
    // areas) leaves it out of the accessible tree. The host adds focus and visibility.
    virtual ui::access::TAccessibleInfo Accessible() const { return {}; }
    // The default action of the accessible object: what a click does.
    virtual void DoDefaultAction() { Activate(); }
    // Parts a screen reader reads as the control's children (the tabs of a tab row), numbered
    // from 1, with their place (design pixels) and default action.
    virtual int AccessiblePartCount() const { return 0; }
    virtual ui::access::TAccessibleInfo AccessiblePart(int part) const { return {}; }
    virtual ui::TBounds PartBounds(int part) const { return Bounds(); }
    virtual void DoPartAction(int part) {}

    // The area the focus rectangle marks (design pixels); it may reach 2 pixels beyond Bounds().
    virtual ui::TBounds FocusBounds() const {
        const ui::TBounds b = Bounds();
        if (b.Width <= 8 || b.Height <= 8) return b;
        return {b.Left + 2, b.Top + 2, b.Width - 4, b.Height - 4};
    }
};

using WidgetList = std::vector<std::unique_ptr<Widget>>;

}  // namespace quillon::win32
