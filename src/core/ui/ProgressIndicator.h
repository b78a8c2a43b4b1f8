#pragma once
// Model of the window's busy indicator (an endless progress animation in the title bar).
// UI thread only.

#include <string>

namespace quillon::ui {

struct TProgressIndicator {
    std::string Name;
    bool Visible = false;
};

}  // namespace quillon::ui
