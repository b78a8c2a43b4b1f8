#pragma once
// A dialog host that plays the user: each dialog shown takes the next scripted reaction
// (click a button, tick the check box, let the countdown run) and is recorded.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DialogHost.h"
#include "ui/dialog/YesNoDlg.h"

namespace quillon::test {

struct ShownDialog {
    std::string header;
    std::string text;
    int picture = -1;  // image index of the icon, -1 when hidden
    ui::tButtons buttons = 0;
    bool checkBoxVisible = false;
    bool autoClose = false;
    int autoCloseAfterSeconds = 0;
    int autoCloseResult = 0;
    std::optional<ui::tDialogButtons> focused;
    int okLeft = 0;
    std::vector<std::string> countdownTexts;  // hlblTimeRemaining after each tick that did not close
};

using DialogReaction = std::function<void(ui::TfmYesNoDlg&, ShownDialog&)>;

inline DialogReaction Click(ui::tDialogButtons b, bool tickDoNotShowAgain = false) {
    return [=](ui::TfmYesNoDlg& d, ShownDialog&) {
        d.cbxDoNotShowAgain.Checked = tickDoNotShowAgain;
        d.ButtonClick(b);
    };
}

// Leaves the dialog alone until its countdown closes it (ticking the box first if asked).
inline DialogReaction WaitForCountdown(bool tickDoNotShowAgain = false) {
    return [=](ui::TfmYesNoDlg& d, ShownDialog& shown) {
        d.cbxDoNotShowAgain.Checked = tickDoNotShowAgain;
        for (int guard = 0; d.ModalResult() == ui::mrNone && guard < 10000; ++guard) {
            ASSERT_TRUE(d.AutoCloseTimer.Enabled()) << "no countdown running";
            d.AutoCloseTimer.Fire();
            if (d.ModalResult() == ui::mrNone) shown.countdownTexts.push_back(d.hlblTimeRemaining.Text);
        }
    };
}

class FakeDialogHost final : public IDialogHost {
public:
    std::deque<DialogReaction> reactions;
    std::vector<ShownDialog> shown;

    void RunModal(ui::TfmYesNoDlg& d) override {
        ShownDialog s;
        s.header = d.pnlMainCaption;
        s.text = d.hlblMessage.Text;
        s.picture = d.img.Visible ? d.img.PictureIndex : -1;
        s.buttons = d.Buttons();
        s.checkBoxVisible = d.cbxDoNotShowAgain.Visible;
        s.autoClose = d.AutoClose();
        s.autoCloseAfterSeconds = d.AutoCloseAfterSeconds;
        s.autoCloseResult = d.AutoCloseResult;
        s.focused = d.FocusedButton();
        s.okLeft = d.btnOK.Left;
        if (reactions.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << s.text;
            d.ButtonClick(ui::tdbCancel);
        } else {
            DialogReaction r = std::move(reactions.front());
            reactions.pop_front();
            r(d, s);
        }
        shown.push_back(std::move(s));
    }
};

}  // namespace quillon::test
