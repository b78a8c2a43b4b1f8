#pragma once
// Model of a popup menu. Its tag records what the menu's actions apply to. UI thread only.

#include <cstdint>
#include <string>

namespace quillon::ui {

struct TPopupMenu {
    std::string Name;
    std::int64_t Tag = 0;
};

}  // namespace quillon::ui
