#pragma once
// Where a control gets a picture list from when it first needs one of its pictures, so that a
// list that is costly to make is made only then. The list is not owned by the control.

#include <windows.h>
#include <commctrl.h>

#include <functional>

namespace quillon::win32 {

using ImageListSource = std::function<HIMAGELIST()>;

// The source that is simply `images`.
inline ImageListSource FixedImages(HIMAGELIST images) {
    return [images] { return images; };
}

}  // namespace quillon::win32
