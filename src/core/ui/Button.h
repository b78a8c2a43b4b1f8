#pragma once
// Model of a plain push button. UI thread only.

#include <string>

namespace quillon::ui {

struct TButton {
    std::string Name;
    std::string Caption;
    bool Visible = true;
    bool Enabled = true;
    int Left = 0;   // client pixels at 96 DPI
    int Top = 0;
};

}  // namespace quillon::ui
