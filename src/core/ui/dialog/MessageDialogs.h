#pragma once
// The main window's message wrappers: every question, notice, warning and error goes through
// them, and messages with an id (0..99) can be switched off by the user, who then gets the
// answer given last time without a window. UI thread only.

#include <array>
#include <cstdint>
#include <string>

#include "platform/DialogHost.h"
#include "util/Format.h"
#include "platform/MessagePump.h"
#include "ui/Button.h"
#include "ui/dialog/YesNoDlg.h"

namespace quillon {

using TMessageID = int;  // 0..99
inline constexpr int kMessageIDCount = 100;

struct TMessageIDRecord {
    bool DoShow = true;        // show the message
    std::int32_t AnswerWith = 0;  // the modal result returned while DoShow is false
};
using TMessageIDArray = std::array<TMessageIDRecord, kMessageIDCount>;

// Message ids in use.
inline constexpr TMessageID kMsgIdSuppressWarning = 20;
inline constexpr TMessageID kMsgIdBoostWarning = 21;
inline constexpr TMessageID kMsgIdSuperBoostWarning = 22;
inline constexpr TMessageID kMsgIdFinderHowTo = 30;
inline constexpr TMessageID kMsgIdResetProfile = 31;

// Replaces "(FS)" by a black font tag and "(FE)" by its end, ignoring letter case.
std::string ReplaceFontMarkers(std::string_view text);

// Message mark-up whose font markers are already replaced. The wrappers show it as it is, so
// that names put into a template after the replacement stay literal text ("a(fe).exe").
struct TMessageText {
    std::string markup;
};
// Replaces the markers of `templ` first and then fills in `args` (mark-up: escape names).
TMessageText FormatMessageText(std::string_view templ, std::initializer_list<FormatArg> args);

class TMessageDialogs {
public:
    // `btnResetMessageIDArray` ("Ausgeblendete Nachrichten reaktivieren") is enabled when the
    // user switches a message off. All references are not owned and outlive this object.
    TMessageDialogs(IDialogHost& host, ui::TButton& btnResetMessageIDArray, int screenDpiY = 96,
                    IMessagePump* pump = nullptr);

    TMessageIDArray FMessageIDArray;
    // While true no dialog is shown at all (set when the session ends).
    bool FDoNotShowMessages = false;

    // A plain string has its font markers replaced before it is shown; a TMessageText is shown
    // as it is. A question closed without an answer returns Nein (ui::ClosedResult).
    int ShowMessageDlg(const std::string& header, const std::string& text, ui::tIconName icon,
                       ui::tButtons buttons);
    int ShowMessageDlg(const std::string& header, const TMessageText& text, ui::tIconName icon,
                       ui::tButtons buttons);
    int MsgQuestion(const std::string& text);
    int MsgQuestion(const TMessageText& text);
    int MsgWarningQuestion(const std::string& text);
    int MsgWarningQuestion(const TMessageText& text);
    int MsgInfo(const std::string& text);
    int MsgInfo(const TMessageText& text);
    int MsgError(const std::string& text);
    int MsgError(const TMessageText& text);
    int MsgQuestionWithID(const std::string& text, TMessageID id, int defaultResult, bool autoClose = false,
                          int seconds = 30, int autoResult = ui::mrNo, ui::tAskCanClose onAskCanClose = {});
    int MsgQuestionWithID(const TMessageText& text, TMessageID id, int defaultResult, bool autoClose = false,
                          int seconds = 30, int autoResult = ui::mrNo, ui::tAskCanClose onAskCanClose = {});
    int MsgInfoWithID(const std::string& text, TMessageID id);
    int MsgInfoWithID(const TMessageText& text, TMessageID id);

    // True when at least one message is switched off.
    bool AnyMessageSwitchedOff() const;

private:
    int ShowWithID(const std::string& header, const TMessageText& text, ui::tIconName icon, ui::tButtons buttons,
                   TMessageID id, bool autoClose, int seconds, int autoResult, ui::tAskCanClose onAskCanClose);

    IDialogHost& host_;                  // not owned
    ui::TButton& btnResetMessageIDArray_;  // not owned
    int screenDpiY_;
    IMessagePump* pump_;                 // not owned, may be null
};

}  // namespace quillon
