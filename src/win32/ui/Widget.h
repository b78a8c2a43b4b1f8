#pragma once
// Windowless controls: each draws one UI model inside the host window and turns mouse input
// into the model's events. Bounds are client pixels at 96 DPI. UI thread only.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Geometry.h"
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
};

using WidgetList = std::vector<std::unique_ptr<Widget>>;

}  // namespace quillon::win32
