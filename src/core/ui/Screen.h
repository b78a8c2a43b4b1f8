#pragma once
// The screen's cursor as the window logic sets it. UI thread only.

namespace quillon::ui {

enum class TCursor { crDefault, crHourGlass };

struct TScreen {
    TCursor Cursor = TCursor::crDefault;
};

}  // namespace quillon::ui
