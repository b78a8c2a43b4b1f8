#pragma once
// Model of a glow / title-bar button. A toggle button keeps Down between clicks. UI thread only.

#include <string>

#include "ui/Geometry.h"

namespace quillon::ui {

struct TGlowButton {
    std::string Name;
    std::string Caption;
    std::string Hint;
    bool Toggle = false;  // AllowAllUp with a group: a click flips Down
    bool Down = false;
    bool Visible = true;
    bool Enabled = true;
};

}  // namespace quillon::ui
