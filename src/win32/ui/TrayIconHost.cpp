/*
 * Keeps one shell notification icon in line with a tray model. Sync compares the model with what
 * the shell was last told, adds, removes or modifies the icon, and starts or stops the owner's
 * animation timer; OnAnimationTimer then steps through the images. image_ and hint_ hold what is
 * to be shown and shown_ tells whether the shell has the icon, so Sync has to run after a model
 * change for it to appear.
 */
#include "win32/ui/TrayIconHost.h"

#include <shellapi.h>

#include "win32/ui/DrawnIcons.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {
constexpr UINT kIconId = 1;
constexpr UINT kAnimationMs = 250;
}  // namespace

TrayIconHost::TrayIconHost(HWND owner, UINT callbackMessage, UINT_PTR animationTimerId, const ui::TTrayIcon& model)
    : owner_(owner), callback_(callbackMessage), timerId_(animationTimerId), model_(model),
      taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {}  // pictures: drawn when first shown

TrayIconHost::~TrayIconHost() {
    // The timer goes first, so that it does not go on ticking at the owner for an icon that is
    // gone.
    if (animating_ && owner_) KillTimer(owner_, timerId_);
    Remove();
}

// The argument is ignored: the size comes from the system, with 16 when it reports none.
void TrayIconHost::RebuildIcons(UINT) {
    // The shell shows small icons; ask for the system's small-icon size (already DPI-aware).
    const int size = GetSystemMetrics(SM_CXSMICON) > 0 ? GetSystemMetrics(SM_CXSMICON) : 16;
    for (int i = 0; i < kTrayIconCount; ++i) icons_[static_cast<std::size_t>(i)] = MakeTrayIcon(i, size);
    if (shown_) Modify(NIF_ICON);
}

HICON TrayIconHost::ShownIcon() {
    if (!icons_[0]) RebuildIcons(0);
    return icons_[static_cast<std::size_t>(image_)].get();
}

NOTIFYICONDATAW TrayIconHost::BaseData() const {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof(nid);
    nid.hWnd = owner_;
    nid.uID = kIconId;
    return nid;
}

bool TrayIconHost::Add() {
    NOTIFYICONDATAW nid = BaseData();
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = callback_;
    nid.hIcon = ShownIcon();
    wcsncpy_s(nid.szTip, ToWide(hint_).c_str(), _TRUNCATE);
    shown_ = Shell_NotifyIconW(NIM_ADD, &nid) != FALSE;
    if (shown_) {
        nid.uVersion = NOTIFYICON_VERSION;  // classic messages: WM_LBUTTONDBLCLK in lParam
        Shell_NotifyIconW(NIM_SETVERSION, &nid);
    }
    return shown_;
}

void TrayIconHost::Remove() {
    if (!shown_) return;
    NOTIFYICONDATAW nid = BaseData();
    Shell_NotifyIconW(NIM_DELETE, &nid);
    shown_ = false;
}

// Icon and tip are filled in each time, but the shell reads only the fields that flags name.
void TrayIconHost::Modify(UINT flags) {
    NOTIFYICONDATAW nid = BaseData();
    nid.uFlags = flags;
    nid.hIcon = ShownIcon();
    wcsncpy_s(nid.szTip, ToWide(hint_).c_str(), _TRUNCATE);
    Shell_NotifyIconW(NIM_MODIFY, &nid);
}

void TrayIconHost::Sync() {
    const bool hintChanged = hint_ != model_.Hint;
    // Stored before Add and Modify run, as they take the tip from hint_ and not from the model.
    hint_ = model_.Hint;
    if (model_.Visible && !shown_) Add();
    else if (!model_.Visible && shown_) Remove();
    else if (shown_ && hintChanged) Modify(NIF_TIP);

    const bool animate = model_.Visible && model_.Animate;
    if (animate && !animating_) {
        animating_ = SetTimer(owner_, timerId_, kAnimationMs, nullptr) != 0;
    } else if (!animate && animating_) {
        KillTimer(owner_, timerId_);
        animating_ = false;
        image_ = model_.IconIndex >= 0 && model_.IconIndex < kTrayIconCount ? model_.IconIndex : 2;
        if (shown_) Modify(NIF_ICON);
    }
    // While the timer runs, OnAnimationTimer steps image_; otherwise the model's index is
    // followed, with 2 in place of one outside the images.
    if (!animating_) {
        const int wanted = model_.IconIndex >= 0 && model_.IconIndex < kTrayIconCount ? model_.IconIndex : 2;
        if (wanted != image_) {
            image_ = wanted;
            if (shown_) Modify(NIF_ICON);
        }
    }
}

void TrayIconHost::OnAnimationTimer() {
    // With five images, 4 is followed by (4 + 1) % 5 = 0.
    image_ = (image_ + 1) % kTrayIconCount;
    if (shown_) Modify(NIF_ICON);
}

void TrayIconHost::OnTaskbarCreated() {
    // Explorer restarted: every icon is gone; add ours again if it should show. A shell that
    // kept the icon refuses the add; then the icon is still there and only brought up to date.
    shown_ = false;
    if (!model_.Visible || Add()) return;
    NOTIFYICONDATAW nid = BaseData();
    nid.uFlags = NIF_ICON | NIF_TIP;
    nid.hIcon = ShownIcon();
    wcsncpy_s(nid.szTip, ToWide(hint_).c_str(), _TRUNCATE);
    shown_ = Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
}

bool TrayIconHost::ShowBalloon(const std::string& title, const std::string& text) {
    // NIM_MODIFY needs an icon the shell knows. Longer texts are cut to the size of the shell's
    // fields.
    if (!shown_) return false;
    NOTIFYICONDATAW nid = BaseData();
    nid.uFlags = NIF_INFO;
    wcsncpy_s(nid.szInfo, ToWide(text).c_str(), _TRUNCATE);
    wcsncpy_s(nid.szInfoTitle, ToWide(title).c_str(), _TRUNCATE);
    nid.dwInfoFlags = NIIF_INFO;
    return Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
}

}  // namespace quillon::win32
