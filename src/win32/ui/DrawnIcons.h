#pragma once
// The program's small pictures, drawn with GDI+ at the size asked for (so they stay crisp at
// every DPI): the five notification-area images and the four message-dialog icons.

#include <windows.h>
#include <commctrl.h>

#include <future>

#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

inline constexpr int kTrayIconCount = 5;

// Image `index` (0..4) of the tray list: a round badge with a quill whose ring segment turns
// from image to image; image 2 is the resting picture.
unique_hicon MakeTrayIcon(int index, int size);

// 0 warning, 1 info, 2 error, 3 question (the dialog's image list order).
unique_hicon MakeDialogIcon(int index, int size);

// The main window's image list for "idx:N" pictures of the mark-up: 0 protect and boost,
// 1 ignore, 2 super-boost, 3 system process, 4 suppress, 5 shrink now, 7 virus check, 8 web search,
// 10 sleeping, 12 cancel (the other places stay empty). `size`: pixels of one picture.
struct HimagelistTraits {
    static HIMAGELIST invalid() noexcept { return nullptr; }
    static void close(HIMAGELIST h) noexcept { ImageList_Destroy(h); }
};
using unique_himagelist = unique_any<HIMAGELIST, HimagelistTraits>;

inline constexpr int kWindowImageCount = 13;
unique_hicon MakeWindowImage(int index, int size);
unique_himagelist MakeWindowImageList(int size);

// The window's pictures at one size, drawn on a worker thread from construction on while the
// window builds its other parts (the drawing costs a noticeable part of the start under Wine);
// Get waits for them the first time.
class WindowImageList {
public:
    explicit WindowImageList(int size);
    ~WindowImageList();
    WindowImageList(const WindowImageList&) = delete;
    WindowImageList& operator=(const WindowImageList&) = delete;
    HIMAGELIST Get();

private:
    int size_;
    std::future<unique_himagelist> drawing_;
    unique_himagelist list_;
};

}  // namespace quillon::win32
