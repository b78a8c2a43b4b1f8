#pragma once
// The message dialog's logic: which buttons, icon, texts and check box it shows, where the
// buttons stand, which one has the focus, and the countdown that closes it by itself. A dialog
// host (platform/DialogHost.h) draws these models and feeds clicks and timer ticks back.
// One object serves one message. UI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/DialogHost.h"
#include "platform/MessagePump.h"
#include "ui/Button.h"
#include "ui/Controls.h"
#include "ui/Image.h"
#include "ui/Timer.h"

namespace quillon::ui {

enum tDialogButtons : int { tdbYes = 0, tdbNo = 1, tdbOK = 2, tdbCancel = 3 };

// Set of tDialogButtons as bits: bit 0 Yes, bit 1 No, bit 2 OK, bit 3 Cancel.
using tButtons = std::uint8_t;
inline constexpr tButtons ButtonBit(tDialogButtons b) { return static_cast<tButtons>(1u << b); }
inline constexpr tButtons kButtonsYesNo = 3;
inline constexpr tButtons kButtonsOK = 4;

enum tIconName : int { inNone = 0, inWarning = 1, inInfo = 2, inError = 3, inQuestion = 4 };

// Modal results. Fixed numbers: they are stored in the settings file.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

class TfmYesNoDlg;
// Asked once a second during the countdown; setting canClose closes the dialog early.
using tAskCanClose = std::function<void(TfmYesNoDlg& sender, bool& canClose)>;

inline constexpr int kDialogButtonTop = 43;                       // in the bottom panel
inline constexpr int kDialogButtonLefts[4] = {4, 113, 222, 331};  // Yes, No, OK, Cancel

class TfmYesNoDlg {
public:
    // `screenDpiY`: logical pixels per inch of the screen, for the caption-bar indents.
    // `pump` (not owned, may be null) lets the countdown label repaint during a tick.
    explicit TfmYesNoDlg(int screenDpiY = 96, IMessagePump* pump = nullptr);
    TfmYesNoDlg(const TfmYesNoDlg&) = delete;
    TfmYesNoDlg& operator=(const TfmYesNoDlg&) = delete;

    // ---- models ----
    std::string pnlMainCaption;     // the caption bar's text
    int CaptionTextIndent = 0;      // client pixels of the screen
    int CaptionTopIndent = 0;
    TImage img{"img"};              // PictureIndex: 0 warning, 1 info, 2 error, 3 question
    TLabel hlblTimeRemaining{"hlblTimeRemaining"};
    TLabel hlblMessage{"hlblMessage"};
    TCheckBox cbxDoNotShowAgain{"cbxDoNotShowAgain", "Diese Nachricht nicht mehr anzeigen"};
    TButton btnYes{"btnYes", "&Ja"};
    TButton btnNo{"btnNo", "&Nein"};
    TButton btnOK{"btnOK", "&OK"};
    TButton btnCancel{"btnCancel", "A&bbruch"};
    TTimer AutoCloseTimer{"AutoCloseTimer", 1000, false};

    // ---- properties ----
    bool AutoClose() const { return FAutoClose; }
    void SetAutoClose(bool on);
    int AutoCloseAfterSeconds = 30;
    int AutoCloseResult = mrNo;
    tDialogButtons PreselectButton = tdbYes;
    tAskCanClose OnAskCanClose;

    tButtons Buttons() const { return FButtons; }
    int TimeCounter() const { return FTimeCounter; }
    // The button that has the keyboard focus, if any.
    std::optional<tDialogButtons> FocusedButton() const { return focused_; }
    int ModalResult() const { return modalResult_; }

    // Fills the dialog before it is shown. `buttonsText` renames Yes, No, OK, Cancel in this
    // order; an empty entry keeps a caption, further entries are ignored.
    void ShowUserMessage(const std::string& header, const std::string& messageText, tIconName icon,
                         tButtons buttons, bool showDoNotShowAgain,
                         const std::vector<std::string>& buttonsText = {});

    // Shows the dialog through `host` and returns its modal result: always one of 1, 2, 6, 7
    // or the countdown's result. A dialog closed without an answer (Esc, Alt+F4, a window that
    // could not be shown) gives ClosedResult of its buttons, never Ja.
    int ShowModal(IDialogHost& host);

    // ---- events the host feeds ----
    void ButtonClick(tDialogButtons button);
    // Esc or closing the window: the dialog ends with ClosedResult of its buttons (unless it
    // already has a result).
    void CloseWithoutAnswer();
    void AutoCloseTimerTimer();

    TButton& ButtonOf(tDialogButtons b);

    // ---- steps of the dialog's life (ShowModal runs them; public for hosts and tests) ----
    void FormShow();
    void FormClose();

private:
    void FocusButton(tDialogButtons b);

    IMessagePump* pump_;  // not owned
    bool FAutoClose = false;
    int FTimeCounter = 0;
    tButtons FButtons = kButtonsYesNo;
    std::optional<tDialogButtons> focused_;
    int modalResult_ = mrNone;
};

// The answer of a dialog that was closed without one: Abbruch when that button is shown, else
// Nein when shown, else OK when shown; Nein for a dialog without buttons. Never Ja, so that no
// caller acts on a dialog the user only closed.
int ClosedResult(tButtons buttons);

// value × dpi / 96, rounded up to the next whole number.
int ScaleCeil(int value, int dpi);

}  // namespace quillon::ui
