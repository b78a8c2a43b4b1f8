#pragma once
// Model of a hotkey field: one shortcut value (see scheduler/ShortCut.h). UI thread only.

#include <cstdint>
#include <string>

namespace quillon::ui {

struct THotKeyField {
    std::string Name;
    std::uint16_t HotKey = 0;   // shortcut value: virtual-key code plus modifier bits
    std::int64_t Tag = 0;
    std::string Hint;
    bool Visible = true;
    bool Enabled = true;
    bool Focused = false;       // SetFocus() asks the binding to focus the control

    void SetFocus() { Focused = true; }
};

}  // namespace quillon::ui
