#pragma once
// Model of a metro tile button: a caption and a smaller notes text under it. UI thread only.

#include <string>

namespace quillon::ui {

struct TMetroButton {
    std::string Name;
    std::string Caption;
    std::string Notes;
    std::string Hint;
    bool Visible = true;
    bool Enabled = true;
};

}  // namespace quillon::ui
