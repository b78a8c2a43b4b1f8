#pragma once
// The program's small pictures, drawn with GDI+ at the size asked for (so they stay crisp at
// every DPI): the five notification-area images and the four message-dialog icons.

#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

inline constexpr int kTrayIconCount = 5;

// Image `index` (0..4) of the tray list: a round badge with a quill whose ring segment turns
// from image to image; image 2 is the resting picture.
unique_hicon MakeTrayIcon(int index, int size);

// 0 warning, 1 info, 2 error, 3 question (the dialog's image list order).
unique_hicon MakeDialogIcon(int index, int size);

}  // namespace quillon::win32
