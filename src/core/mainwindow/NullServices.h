#pragma once
// Stand-ins for optional platform services: a pump with nothing to pump, a dialog host that
// closes every dialog at once (the dialog then counts as closed with Abbruch), and a hotkey
// registrar that registers nothing.

#include "platform/DialogHost.h"
#include "platform/HotkeyRegistrar.h"
#include "platform/MessagePump.h"

namespace quillon {

class TNullServices final : public IMessagePump, public IDialogHost, public IHotkeyRegistrar {
public:
    void ProcessMessages() override {}
    void RunModal(ui::TfmYesNoDlg&) override {}
    bool RegisterHotKey(int, std::uint32_t, std::uint32_t) override { return false; }
    bool UnregisterHotKey(int) override { return false; }
};

}  // namespace quillon
