#pragma once
// Plain models of the window's controls. Handlers change them; the Win32 layer draws them and
// turns user input into their events; tests read them. UI thread only.

#include <cstdint>
#include <string>

namespace quillon::ui {

struct TLabel {
    std::string Name;
    std::string Text;      // HTML mark-up for HTML labels
    std::int64_t Tag = 0;
    std::string Hint;
    bool Visible = true;
    bool Enabled = true;
};

struct TCheckBox {
    std::string Name;
    std::string Caption;
    bool Checked = false;
    std::string Hint;
    bool Visible = true;
    bool Enabled = true;
};

struct TTrackBar {
    std::string Name;
    int Min = 0;
    int Max = 10;
    int Position = 0;
    bool Visible = true;
    bool Enabled = true;
};

struct TTrayIcon {
    std::string Name;
    std::string Hint;      // plain text
    bool Visible = false;
    bool Animate = false;  // cycles through its icons while an optimisation runs
    int IconIndex = 0;     // the icon shown when not animating
};

}  // namespace quillon::ui
