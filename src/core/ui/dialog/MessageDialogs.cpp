/*
 * Shows the application's questions, notices, warnings and errors, and replays the stored answer
 * of a message the user has switched off. Plain-string overloads convert the font markers and hand
 * over to their TMessageText twins, so the conversion runs once per text. Messages without an id
 * end in ShowMessageDlg, those with an id in ShowWithID; both build a new TfmYesNoDlg for the call
 * and run it modally through the host. FDoNotShowMessages is tested before a dialog is built, and
 * FMessageIDArray carries answers from one call to the next.
 */
#include "ui/dialog/MessageDialogs.h"

namespace quillon {

namespace {

// Only the text is folded to upper case, so `letter` has to be passed in upper case. The length
// test comes first: a text that ends in "(F" is never read beyond its end.
bool StartsWithMarker(std::string_view text, std::size_t pos, char letter) {
    if (pos + 4 > text.size()) return false;
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return text[pos] == '(' && up(text[pos + 1]) == 'F' && up(text[pos + 2]) == letter && text[pos + 3] == ')';
}

// Must hold before an id is cast to an array index, because a negative id would become a huge
// std::size_t.
bool ValidID(TMessageID id) { return id >= 0 && id < kMessageIDCount; }

TMessageText Marked(const std::string& text) { return TMessageText{ReplaceFontMarkers(text)}; }

}  // namespace

// Start and end markers are replaced independently, without a check that they pair up. Inserted
// tags go straight to `out` and are not scanned again; all other bytes are copied unchanged.
std::string ReplaceFontMarkers(std::string_view text) {
    std::string out;
    // One pair of markers adds 21 bytes (22 + 7 written for 8 read), so the spare 32 hold one pair
    // without a reallocation.
    out.reserve(text.size() + 32);
    for (std::size_t i = 0; i < text.size();) {
        if (StartsWithMarker(text, i, 'S')) {
            out += "<FONT color=\"#000000\">";
            i += 4;
        } else if (StartsWithMarker(text, i, 'E')) {
            out += "</FONT>";
            i += 4;
        } else {
            out += text[i++];
        }
    }
    return out;
}

TMessageText FormatMessageText(std::string_view templ, std::initializer_list<FormatArg> args) {
    return TMessageText{FormatText(ReplaceFontMarkers(templ), args)};
}

TMessageDialogs::TMessageDialogs(IDialogHost& host, ui::TButton& btnResetMessageIDArray, int screenDpiY,
                                 IMessagePump* pump)
    : host_(host), btnResetMessageIDArray_(btnResetMessageIDArray), screenDpiY_(screenDpiY), pump_(pump) {}

int TMessageDialogs::ShowMessageDlg(const std::string& header, const std::string& text, ui::tIconName icon,
                                    ui::tButtons buttons) {
    return ShowMessageDlg(header, Marked(text), icon, buttons);
}

int TMessageDialogs::ShowMessageDlg(const std::string& header, const TMessageText& text, ui::tIconName icon,
                                    ui::tButtons buttons) {
    // Not shown because the session ends: the answer of a closed dialog, never Ja.
    if (FDoNotShowMessages) return ui::ClosedResult(buttons);
    ui::TfmYesNoDlg dlg(screenDpiY_, pump_);
    // Without an id there is no record to store an answer in, so the check box stays hidden.
    dlg.ShowUserMessage(header, text.markup, icon, buttons, false);
    return dlg.ShowModal(host_);
}

int TMessageDialogs::MsgQuestion(const std::string& text) { return MsgQuestion(Marked(text)); }
int TMessageDialogs::MsgQuestion(const TMessageText& text) {
    return ShowMessageDlg("Quillon - Frage", text, ui::inQuestion, ui::kButtonsYesNo);
}
int TMessageDialogs::MsgWarningQuestion(const std::string& text) { return MsgWarningQuestion(Marked(text)); }
int TMessageDialogs::MsgWarningQuestion(const TMessageText& text) {
    return ShowMessageDlg("Quillon - Warnung", text, ui::inWarning, ui::kButtonsYesNo);
}
int TMessageDialogs::MsgInfo(const std::string& text) { return MsgInfo(Marked(text)); }
int TMessageDialogs::MsgInfo(const TMessageText& text) {
    return ShowMessageDlg("Quillon - Info", text, ui::inInfo, ui::kButtonsOK);
}
int TMessageDialogs::MsgError(const std::string& text) { return MsgError(Marked(text)); }
int TMessageDialogs::MsgError(const TMessageText& text) {
    return ShowMessageDlg("Quillon - Fehler", text, ui::inError, ui::kButtonsOK);
}

int TMessageDialogs::MsgQuestionWithID(const std::string& text, TMessageID id, int defaultResult, bool autoClose,
                                       int seconds, int autoResult, ui::tAskCanClose onAskCanClose) {
    return MsgQuestionWithID(Marked(text), id, defaultResult, autoClose, seconds, autoResult,
                             std::move(onAskCanClose));
}

int TMessageDialogs::MsgQuestionWithID(const TMessageText& text, TMessageID id, int defaultResult, bool autoClose,
                                       int seconds, int autoResult, ui::tAskCanClose onAskCanClose) {
    // This is the one use of defaultResult: it neither preselects a button nor answers a closed
    // dialog. Being tested before ShowWithID, it also takes precedence over a stored answer.
    if (FDoNotShowMessages) return defaultResult;
    return ShowWithID("Quillon - Frage", text, ui::inQuestion, ui::kButtonsYesNo, id, autoClose, seconds,
                      autoResult, std::move(onAskCanClose));
}

int TMessageDialogs::MsgInfoWithID(const std::string& text, TMessageID id) { return MsgInfoWithID(Marked(text), id); }
int TMessageDialogs::MsgInfoWithID(const TMessageText& text, TMessageID id) {
    if (FDoNotShowMessages) return ui::mrOk;
    return ShowWithID("Quillon - Info", text, ui::inInfo, ui::kButtonsOK, id, false, 0, ui::mrOk, {});
}

int TMessageDialogs::ShowWithID(const std::string& header, const TMessageText& text, ui::tIconName icon,
                                ui::tButtons buttons, TMessageID id, bool autoClose, int seconds, int autoResult,
                                ui::tAskCanClose onAskCanClose) {
    // An id outside 0..99 has no record: the message is shown and nothing is stored.
    const bool valid = ValidID(id);
    // A switched-off message returns before a dialog exists, so no countdown starts and
    // onAskCanClose is not called. A stored 6 (mrYes) therefore answers Ja at once.
    if (valid && !FMessageIDArray[static_cast<std::size_t>(id)].DoShow)
        return FMessageIDArray[static_cast<std::size_t>(id)].AnswerWith;

    ui::TfmYesNoDlg dlg(screenDpiY_, pump_);
    // Without autoClose the dialog keeps its constructor defaults, and seconds, autoResult and
    // onAskCanClose are ignored.
    if (autoClose) {
        dlg.SetAutoClose(true);
        dlg.AutoCloseAfterSeconds = seconds;
        dlg.AutoCloseResult = autoResult;
        dlg.OnAskCanClose = std::move(onAskCanClose);
    }
    dlg.ShowUserMessage(header, text.markup, icon, buttons, valid);
    // A dialog closed without an answer gives Nein (never Ja); with the box ticked that Nein
    // is what is stored, so closing can never store consent.
    const int result = dlg.ShowModal(host_);
    // The box is read after ShowModal, whichever way the dialog ended. If the countdown runs out
    // while it is ticked, the countdown's result is what gets stored.
    if (valid && dlg.cbxDoNotShowAgain.Checked) {
        auto& rec = FMessageIDArray[static_cast<std::size_t>(id)];
        rec.DoShow = false;
        rec.AnswerWith = result;
        btnResetMessageIDArray_.Enabled = true;
    }
    return result;
}

// Scans the records themselves: they are public and no separate count is kept that could fall out
// of step with them.
bool TMessageDialogs::AnyMessageSwitchedOff() const {
    for (const auto& rec : FMessageIDArray)
        if (!rec.DoShow) return true;
    return false;
}

}  // namespace quillon
