/*
 * Holds the state of one message window and turns clicks, timer ticks and closing into a modal
 * result. ShowUserMessage fills the models; ShowModal then clears the result, runs FormShow, gives
 * control to the host and tidies up with FormClose. The events fed in meanwhile write
 * modalResult_, where mrNone means that there is no answer yet. FButtons is set together with the
 * visible buttons and decides the answer when none was given.
 */
#include "ui/dialog/YesNoDlg.h"

#include "util/Format.h"

namespace quillon::ui {

// The order of the tests is the rule: Yes/No (3) lacks the Cancel bit and gives mrNo, a lone OK
// (4) gives mrOk. The last return also covers a dialog with Yes alone.
int ClosedResult(tButtons buttons) {
    if (buttons & ButtonBit(tdbCancel)) return mrCancel;
    if (buttons & ButtonBit(tdbNo)) return mrNo;
    if (buttons & ButtonBit(tdbOK)) return mrOk;
    return mrNo;
}

// 10 at 120 dpi is 1200 / 96 = 12.5 and gives 13. The product is formed in long long so that it
// cannot overflow int. Negative values need no addition, since integer division already cuts
// towards zero, which is upwards for them.
int ScaleCeil(int value, int dpi) {
    const long long num = static_cast<long long>(value) * dpi;
    return static_cast<int>(num >= 0 ? (num + 95) / 96 : num / 96);
}

TfmYesNoDlg::TfmYesNoDlg(int screenDpiY, IMessagePump* pump) : pump_(pump) {
    SetAutoClose(false);
    AutoCloseAfterSeconds = 30;
    AutoCloseResult = mrNo;
    AutoCloseTimer.SetEnabled(false);
    // The handler captures `this`, so the object has to stay at its address; the deleted copy
    // operations see to that.
    AutoCloseTimer.OnTimer = [this] { AutoCloseTimerTimer(); };
    FButtons = kButtonsYesNo;
    CaptionTextIndent = ScaleCeil(60, screenDpiY);
    CaptionTopIndent = ScaleCeil(10, screenDpiY);
    // Icon names count from 1 because 0 is inNone, while pictures count from 0: inQuestion (4) is
    // picture 3.
    img.PictureIndex = inQuestion - 1;
    cbxDoNotShowAgain.Visible = false;
    for (tDialogButtons b : {tdbYes, tdbNo, tdbOK, tdbCancel}) {
        TButton& btn = ButtonOf(b);
        btn.Visible = false;
        btn.Left = kDialogButtonLefts[b];
        btn.Top = kDialogButtonTop;
    }
}

void TfmYesNoDlg::SetAutoClose(bool on) {
    FAutoClose = on;
    hlblTimeRemaining.Visible = on;
}

TButton& TfmYesNoDlg::ButtonOf(tDialogButtons b) {
    switch (b) {
        case tdbYes: return btnYes;
        case tdbNo: return btnNo;
        case tdbOK: return btnOK;
        case tdbCancel: break;
    }
    return btnCancel;
}

void TfmYesNoDlg::ShowUserMessage(const std::string& header, const std::string& messageText, tIconName icon,
                                  tButtons buttons, bool showDoNotShowAgain,
                                  const std::vector<std::string>& buttonsText) {
    // An empty header or message leaves the present text in place instead of clearing it.
    if (!header.empty()) pnlMainCaption = header;
    cbxDoNotShowAgain.Visible = showDoNotShowAgain;
    if (!messageText.empty()) hlblMessage.Text = messageText;

    if (icon == inNone) {
        img.Visible = false;
    } else {
        img.Visible = true;
        img.PictureIndex = static_cast<int>(icon) - 1;
    }

    FButtons = buttons;
    for (tDialogButtons b : {tdbYes, tdbNo, tdbOK, tdbCancel}) ButtonOf(b).Visible = (buttons & ButtonBit(b)) != 0;
    // A lone OK stands at the right-hand edge, where Abbruch would be.
    btnOK.Left = buttons == kButtonsOK ? kDialogButtonLefts[tdbCancel] : kDialogButtonLefts[tdbOK];

    // The index doubles as the tDialogButtons value, so the order of the texts must follow that
    // enum.
    for (std::size_t i = 0; i < buttonsText.size() && i < 4; ++i)
        if (!buttonsText[i].empty()) ButtonOf(static_cast<tDialogButtons>(i)).Caption = buttonsText[i];
}

void TfmYesNoDlg::FocusButton(tDialogButtons b) {
    // A hidden button cannot take the focus; that is no error. The first shown button takes it
    // then, so that Enter answers the dialog (a lone OK above all) and the keyboard can reach it.
    const auto canFocus = [this](tDialogButtons x) { return ButtonOf(x).Visible && ButtonOf(x).Enabled; };
    focused_.reset();
    if (canFocus(b)) {
        focused_ = b;
        return;
    }
    for (tDialogButtons x : {tdbYes, tdbNo, tdbOK, tdbCancel})
        if (canFocus(x)) {
            focused_ = x;
            return;
        }
}

void TfmYesNoDlg::FormShow() {
    focused_.reset();
    if (FAutoClose) {
        hlblTimeRemaining.Visible = true;
        FTimeCounter = 0;
        // The focus goes to the button whose answer the countdown would give; PreselectButton
        // counts only without a countdown. Any other result leaves no button focused.
        switch (AutoCloseResult) {
            case mrYes: FocusButton(tdbYes); break;
            case mrNo: FocusButton(tdbNo); break;
            case mrOk: FocusButton(tdbOK); break;
            case mrCancel: FocusButton(tdbCancel); break;
            default: break;
        }
        AutoCloseTimer.SetEnabled(true);
    } else {
        FocusButton(PreselectButton);
    }
}

void TfmYesNoDlg::AutoCloseTimerTimer() {
    ++FTimeCounter;
    bool canClose = false;
    // Asked before the limit is compared, so the callback also runs on the last tick. An early
    // close gives AutoCloseResult too. With 30 seconds the first tick shows 29 and the thirtieth
    // closes.
    if (OnAskCanClose) OnAskCanClose(*this, canClose);
    if (canClose || FTimeCounter >= AutoCloseAfterSeconds) {
        AutoCloseTimer.SetEnabled(false);
        modalResult_ = AutoCloseResult;
        return;
    }
    hlblTimeRemaining.Text =
        FormatText("<P align=\"left\">Schließe Fenster automatisch in %s Sekunden</P>",
                   {static_cast<long long>(AutoCloseAfterSeconds - FTimeCounter)});
    if (pump_) pump_->ProcessMessages();
}

void TfmYesNoDlg::ButtonClick(tDialogButtons button) {
    switch (button) {
        case tdbYes: modalResult_ = mrYes; break;
        case tdbNo: modalResult_ = mrNo; break;
        case tdbOK: modalResult_ = mrOk; break;
        case tdbCancel: modalResult_ = mrCancel; break;
    }
}

void TfmYesNoDlg::CloseWithoutAnswer() {
    if (modalResult_ != mrNone) return;
    AutoCloseTimer.SetEnabled(false);
    modalResult_ = ClosedResult(FButtons);
}

void TfmYesNoDlg::FormClose() {
    AutoCloseTimer.SetEnabled(false);
    // The countdown is switched off with the dialog, so showing the same object again runs without
    // one unless SetAutoClose(true) is called first.
    SetAutoClose(false);
    FTimeCounter = 0;
}

int TfmYesNoDlg::ShowModal(IDialogHost& host) {
    // Cleared before the host runs, because CloseWithoutAnswer does nothing once a result is
    // present.
    modalResult_ = mrNone;
    FormShow();
    host.RunModal(*this);
    FormClose();
    if (modalResult_ == mrNone) modalResult_ = ClosedResult(FButtons);
    return modalResult_;
}

}  // namespace quillon::ui
