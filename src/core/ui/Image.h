#pragma once
// Model of a picture control that shows one image of an image list, or nothing. UI thread only.

#include <cstdint>
#include <string>

namespace quillon::ui {

struct TImage {
    std::string Name;
    int PictureIndex = -1;   // index into the control's image list; -1: cleared
    std::int64_t Tag = 0;
    bool Visible = true;

    void Clear() { PictureIndex = -1; }
};

}  // namespace quillon::ui
