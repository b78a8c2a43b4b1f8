#include "win32/ui/YesNoDlgWindow.h"

#include <windowsx.h>

#include "ui/HtmlText.h"
#include "win32/ui/Dpi.h"
#include "win32/ui/DrawnIcons.h"
#include "win32/ui/Widgets.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {
constexpr UINT_PTR kCountdownTimer = 1;
constexpr ui::TColor kFormColor = 0x6982CA;
constexpr ui::TColor kPanelColor = 0x88AEE4;
constexpr ui::TColor kCaptionColor = 0x15498F;
constexpr ui::TColor kBottomColor = 0xDAEAFD;
// pnlMain fills the form with a 3-pixel margin; the caption bar is 80 high, the bottom panel 96.
constexpr ui::TBounds kMain{3, 3, 435, 401};
constexpr ui::TBounds kCaption{3, 3, 435, 80};
constexpr ui::TBounds kBottom{3, 3 + 401 - 96, 435, 96};
constexpr ui::TBounds kMessage{3 + 12, 3 + 80 + 10, 435 - 24, 401 - 80 - 96 - 20};
// "Diese Nachricht nicht mehr anzeigen" at (16, 13) of the bottom panel, and its focus mark.
constexpr ui::TBounds kCheckBox{3 + 16, kBottom.Top + 13, 380, 22};
constexpr ui::TBounds kCheckBoxFocus{3 + 16 + 20, kBottom.Top + 11, 290, 26};
constexpr ui::TColor kFocusRim = 0xFCCA03;  // as a focused button's rim

constexpr ui::tDialogButtons kOrder[4] = {ui::tdbYes, ui::tdbNo, ui::tdbOK, ui::tdbCancel};
}  // namespace

YesNoDlgFrame::~YesNoDlgFrame() {
    if (hwnd_) DestroyWindow(hwnd_);
}

bool YesNoDlgFrame::CreateFor(ui::TfmYesNoDlg& dialog) {
    if (!RegisterWindowClass(kClassName, nullptr, nullptr, CS_DBLCLKS | CS_DROPSHADOW)) return false;
    dpi_ = centreOn_ ? WindowDpi(centreOn_) : WindowDpi(nullptr);
    const int w = Scale(kClientWidth, dpi_), h = Scale(kClientHeight, dpi_);
    RECT area{};
    if (centreOn_ && IsWindowVisible(centreOn_) && !IsIconic(centreOn_)) {
        GetWindowRect(centreOn_, &area);
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    // A dialog over another one stands a little lower and further right, so that both show.
    const int cascade = Scale(24, dpi_) * depth_;
    const int x = area.left + (area.right - area.left - w) / 2 + cascade;
    const int y = area.top + (area.bottom - area.top - h) / 2 + cascade;
    const std::wstring caption = ToWide(dialog.pnlMainCaption);
    HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, kClassName, caption.c_str(), WS_POPUP | WS_CLIPCHILDREN,
                                x, y, w, h, owner_, nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd) return false;
    host_ = std::make_unique<WidgetHost>();
    host_->Attach(hwnd, dpi_);
    const int iconPx = Scale(41, dpi_);
    for (int i = 0; i < 4; ++i) icons_[static_cast<std::size_t>(i)] = MakeDialogIcon(i, iconPx);
    BuildWidgets();
    return true;
}

void YesNoDlgFrame::BuildWidgets() {
    ui::TfmYesNoDlg& d = *dialog_;
    auto at = [](ui::TBounds b) { return [b] { return b; }; };
    // Panels first: they are the bottom layer.
    host_->Make<FillWidget>(at(kMain), {}, Fixed(kPanelColor));
    host_->Make<FillWidget>(at(kCaption), {}, Fixed(kCaptionColor));
    host_->Make<FillWidget>(at(kBottom), {}, Fixed(kBottomColor));
    host_->Make<ImageWidget>(at({3 + 8, 3 + 8, 41, 41}), {}, d.img,
                            [this](int i) { return i >= 0 && i < 4 ? icons_[static_cast<std::size_t>(i)].get() : nullptr; });
    // The caption's indents are screen pixels (scaled at creation); the painter works at 96 DPI.
    const int textLeft = MulDiv(d.CaptionTextIndent, 96, static_cast<int>(dpi_));
    const int textTop = MulDiv(d.CaptionTopIndent, 96, static_cast<int>(dpi_));
    host_->Make<TextWidget>(at({3 + textLeft, 3 + textTop, 435 - textLeft - 8, 40}), {},
                           [&d] { return d.pnlMainCaption; }, FontSpec{16, true, false, L"Tahoma"}, Fixed(0xFFFFFF),
                           DT_LEFT | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    html::THtmlFont font;
    font.SizePt = 10;  // Segoe UI, 13 pixels
    message_ = std::make_unique<HtmlLabelBinding>(hwnd_, 1, d.hlblMessage, font, Fixed(0x15498F), kPanelColor);
    // A message longer than its area scrolls; while the message has the focus no button has it.
    message_->MakeWindow();
    message_->label().SetScrollable(true);
    message_->label().OnFocusChanged = [this](bool focused) {
        if (focused && (focus_ || checkFocus_)) {
            focus_.reset();
            checkFocus_ = false;
            host_->Invalidate();
        }
    };
    message_->Place(kMessage, dpi_, true);
    // The message's plain text is the label window's text: what the system's object of the
    // window reads out.
    SetWindowTextW(message_->hwnd(), ToWide(HTMLToPlainText(d.hlblMessage.Text)).c_str());
    // The countdown label sits in the caption bar at (64, 55) of pnlMain.
    auto& timeLabel = host_->Make<LabelWidget>(at({3 + 64, 3 + 55, 361, 17}), {}, d.hlblTimeRemaining, FontSpec{12, true},
                                              Fixed(0x00FFFF), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, true);
    timeLabel.background = Fixed(kCaptionColor);
    host_->Make<CheckBoxWidget>(at(kCheckBox), {}, d.cbxDoNotShowAgain, [this] { host_->Invalidate(); })
        .bold = true;
    for (ui::tDialogButtons b : kOrder) {
        const ui::TButton& btn = d.ButtonOf(b);
        host_->Make<PushButtonWidget>([&btn] { return ui::TBounds{3 + btn.Left, kBottom.Top + btn.Top, 100, 41}; }, {}, btn,
                                     [this, b] { return focus_ == b && !checkFocus_; }, [this, b] { Press(b); });
    }
}

void YesNoDlgFrame::Press(ui::tDialogButtons b) {
    if (!dialog_) return;
    dialog_->ButtonClick(b);
}

bool YesNoDlgFrame::MessageHasFocus() const {
    return message_ && message_->hwnd() && GetFocus() == message_->hwnd();
}

bool YesNoDlgFrame::CheckBoxHasFocus() const {
    return checkFocus_ && dialog_ && dialog_->cbxDoNotShowAgain.Visible && dialog_->cbxDoNotShowAgain.Enabled;
}

void YesNoDlgFrame::ToggleCheckBox() {
    dialog_->cbxDoNotShowAgain.Checked = !dialog_->cbxDoNotShowAgain.Checked;
    host_->Invalidate();
}

void YesNoDlgFrame::MoveFocus(int step, bool allStops) {
    if (!dialog_) return;
    const bool fromMessage = MessageHasFocus();
    const bool messageStop = allStops && message_ && message_->hwnd() && IsWindowVisible(message_->hwnd()) &&
                             message_->label().HasScrollBar();
    const bool checkStop =
        allStops && dialog_->cbxDoNotShowAgain.Visible && dialog_->cbxDoNotShowAgain.Enabled;
    int index = fromMessage ? kStopMessage : CheckBoxHasFocus() ? kStopCheckBox : focus_ ? static_cast<int>(*focus_) : 0;
    for (int i = 0; i < kStopCount; ++i) {
        index = (index + step + kStopCount) % kStopCount;
        if (index == kStopMessage) {
            if (!messageStop) continue;
            focus_.reset();
            checkFocus_ = false;
            SetFocus(message_->hwnd());
            host_->Invalidate();
            return;
        }
        if (index == kStopCheckBox) {
            if (!checkStop) continue;
            focus_.reset();
            checkFocus_ = true;
        } else if (dialog_->ButtonOf(kOrder[index]).Visible) {
            focus_ = kOrder[index];
            checkFocus_ = false;
        } else {
            continue;
        }
        if (fromMessage) SetFocus(hwnd_);
        host_->Invalidate();
        return;
    }
}

void YesNoDlgFrame::SyncTimer() {
    const bool want = dialog_ && dialog_->AutoCloseTimer.Enabled();
    if (want && !timerOn_) timerOn_ = SetTimer(hwnd_, kCountdownTimer, dialog_->AutoCloseTimer.Interval(), nullptr) != 0;
    if (!want && timerOn_) {
        KillTimer(hwnd_, kCountdownTimer);
        timerOn_ = false;
    }
}

void YesNoDlgFrame::Run(ui::TfmYesNoDlg& dialog, const std::function<void(HWND)>& onShown) {
    dialog_ = &dialog;
    focus_ = dialog.FocusedButton();
    checkFocus_ = false;
    if (!CreateFor(dialog)) {
        dialog_ = nullptr;
        return;  // no window: the dialog counts as closed without an answer
    }
    auto previousOnChange = std::move(dialog.AutoCloseTimer.OnChange);
    dialog.AutoCloseTimer.OnChange = [this](ui::TTimer&) { SyncTimer(); };
    SyncTimer();

    // The owner (the main window, or the dialog below) takes no input while this one shows.
    const bool ownerWasEnabled = owner_ && IsWindowEnabled(owner_);
    if (ownerWasEnabled) EnableWindow(owner_, FALSE);
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
    if (onShown) onShown(hwnd_);

    MSG msg;
    bool quit = false;
    while (hwnd_ && dialog.ModalResult() == ui::mrNone) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            quit = got == 0;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    dialog.AutoCloseTimer.OnChange = std::move(previousOnChange);
    if (timerOn_ && hwnd_) KillTimer(hwnd_, kCountdownTimer);
    timerOn_ = false;
    // Enable the owner before the dialog goes, so that Windows activates the owner again.
    if (ownerWasEnabled) EnableWindow(owner_, TRUE);
    if (hwnd_) DestroyWindow(hwnd_);
    message_.reset();
    host_.reset();
    dialog_ = nullptr;
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));  // hand the quit on to the loop below
}

LRESULT YesNoDlgFrame::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    const LRESULT result = Handle(msg, wp, lp);
    // Answered while a dialog above still shows (its countdown ran out): gone from the screen
    // now; its loop ends when the one above has been answered.
    if (covered_ && hwnd_ && dialog_ && dialog_->ModalResult() != ui::mrNone && IsWindowVisible(hwnd_))
        ShowWindow(hwnd_, SW_HIDE);
    return result;
}

LRESULT YesNoDlgFrame::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (!host_ || !dialog_) return DefWindowProcW(hwnd_, msg, wp, lp);  // being created or going
    if (LRESULT r = 0; host_->OnAccessibilityMessage(msg, wp, lp, r)) return r;  // screen readers: text and buttons
    switch (msg) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT:
            host_->Paint(kFormColor, [this](Painter& p) {
                // The check box's focus mark: a frame in the colour of a focused button's rim.
                if (CheckBoxHasFocus() && GetFocus() == hwnd_) p.Frame(kCheckBoxFocus, kFocusRim, 2);
            });
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: host_->Invalidate(); break;
        case WM_TIMER:
            if (wp == kCountdownTimer) {
                dialog_->AutoCloseTimer.Fire();
                host_->Invalidate();
                return 0;
            }
            break;
        case WM_MOUSEMOVE: host_->OnMouseMove(pt); return 0;
        case WM_MOUSELEAVE: host_->OnMouseLeave(); return 0;
        case WM_LBUTTONDOWN:
            if (!host_->OnLButtonDown(pt)) {
                // Dragging the borderless window by its panel.
                ReleaseCapture();
                SendMessageW(hwnd_, WM_SYSCOMMAND, 0xF012, 0);
            }
            return 0;
        case WM_LBUTTONDBLCLK: host_->OnLButtonDblClk(pt); return 0;
        case WM_LBUTTONUP: host_->OnLButtonUp(pt); return 0;
        case WM_CAPTURECHANGED: host_->OnCaptureLost(); return 0;
        case WM_KEYDOWN:
            if (wp == VK_ESCAPE) {
                // Esc answers as closing does: Nein for a question, OK for a notice.
                dialog_->CloseWithoutAnswer();
                return 0;
            }
            if (CheckBoxHasFocus() && !MessageHasFocus()) {
                if (wp == VK_SPACE) {
                    if (!(lp & 0x40000000)) ToggleCheckBox();  // not on auto-repeat
                    return 0;
                }
                if (wp == VK_RETURN) return 0;  // the dialog has no default button
            }
            if ((wp == VK_RETURN || wp == VK_SPACE) && focus_) {
                Press(*focus_);
                return 0;
            }
            if (wp == VK_TAB || wp == VK_RIGHT || wp == VK_LEFT) {
                // Tab also stops at a scrolling message and at the check box; the arrow keys
                // stay on the buttons.
                MoveFocus(wp == VK_LEFT || (wp == VK_TAB && GetKeyState(VK_SHIFT) < 0) ? -1 : 1, wp == VK_TAB);
                return 0;
            }
            break;
        case WM_MOUSEWHEEL:
            // The wheel reaches the focus window: the message is the only part that scrolls. (A
            // wheel that the message itself handed on is not sent back to it.)
            if (message_ && message_->hwnd() && !MessageHasFocus())
                return SendMessageW(message_->hwnd(), WM_MOUSEWHEEL, wp, lp);
            break;
        case WM_SYSCHAR:
        case WM_CHAR: {
            // Mnemonics: the letter after "&" in a visible caption presses its button.
            const wchar_t c = static_cast<wchar_t>(towlower(static_cast<wint_t>(wp)));
            for (ui::tDialogButtons b : kOrder) {
                const ui::TButton& btn = dialog_->ButtonOf(b);
                const auto amp = btn.Caption.find('&');
                if (btn.Visible && amp != std::string::npos && amp + 1 < btn.Caption.size() &&
                    towlower(static_cast<wint_t>(static_cast<unsigned char>(btn.Caption[amp + 1]))) == c) {
                    Press(b);
                    return 0;
                }
            }
            if (msg == WM_CHAR) return 0;  // Esc, Enter, Space and Tab arrive as characters too
            break;
        }
        case WM_CLOSE:
            // Alt+F4 and the like: closed without an answer (Nein for a question).
            dialog_->CloseWithoutAnswer();
            return 0;
        case WM_DESTROY:
            if (timerOn_) KillTimer(hwnd_, kCountdownTimer);
            timerOn_ = false;
            return 0;
        default: break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

void YesNoDlgWindow::RunModal(ui::TfmYesNoDlg& dialog) {
    // A dialog over another one is owned by it, so that it stays above it and the one below
    // takes no input until this one is answered.
    YesNoDlgFrame* below = open_.empty() ? nullptr : open_.back();
    HWND owner = below && below->hwnd() ? below->hwnd() : owner_;
    YesNoDlgFrame frame(owner_, owner, static_cast<int>(open_.size()));
    if (below) below->SetCovered(true);
    open_.push_back(&frame);
    frame.Run(dialog, OnShown);
    open_.pop_back();
    if (below) below->SetCovered(false);
}

}  // namespace quillon::win32
