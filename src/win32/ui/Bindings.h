#pragma once
// Binding of UI models to real child controls and to window timers: model changes reach the
// control at Sync(), user input reaches the model (and its handler) at once. UI thread only.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/Color.h"
#include "ui/ComboBox.h"
#include "ui/Controls.h"
#include "ui/html/HtmlCanvas.h"
#include "ui/Geometry.h"
#include "ui/HotKeyField.h"
#include "ui/SpinEdit.h"
#include "ui/Timer.h"
#include "win32/ui/html/HtmlLabel.h"

namespace quillon::win32 {

// Fires ui::TTimer models from SetTimer. Each bound timer gets its own id on `window`.
class TimerBinding {
public:
    explicit TimerBinding(HWND window, UINT_PTR firstId = 100) : window_(window), nextId_(firstId) {}
    ~TimerBinding();
    TimerBinding(const TimerBinding&) = delete;
    TimerBinding& operator=(const TimerBinding&) = delete;

    // `timer` must outlive the binding.
    void Bind(ui::TTimer& timer);
    // WM_TIMER: true when the id belonged to a bound timer (it has been fired).
    bool OnTimer(UINT_PTR id);
    bool IsRunning(const ui::TTimer& timer) const;

private:
    struct Entry {
        ui::TTimer* timer;
        UINT_PTR id;
        bool running;
    };
    void Apply(Entry& e);
    HWND window_;
    UINT_PTR nextId_;
    std::vector<Entry> entries_;
};

// A child control whose place, visibility and font the host sets.
class ChildControl {
public:
    virtual ~ChildControl() = default;
    HWND hwnd() const { return hwnd_; }
    // Places the control at `bounds` (design pixels) scaled to `dpi`, shown or hidden.
    void Place(const ui::TBounds& bounds, UINT dpi, bool visible);
    void SetFont(HFONT font);
    // Model -> control.
    virtual void Sync() = 0;
    // WM_COMMAND from this control: control -> model. True when handled.
    virtual bool OnCommand(WORD code) { return false; }
    // WM_NOTIFY that reached the parent: true (and `result`) when it came from this control.
    // The parent hands them on, so no control needs to subclass it (a subclassed window costs
    // a property look-up on every message it gets).
    virtual bool OnNotify(const NMHDR& header, LRESULT& result) { return false; }

protected:
    // Enables or disables the control when the model's state differs from what was last set:
    // a refresh with nothing changed makes no window call.
    bool EnableChanged(bool enabled);

    HWND hwnd_ = nullptr;  // child of the host: destroyed with it
    int shownEnabled_ = -1;  // what was last set; -1: nothing yet

private:
    RECT placed_{};        // device pixels of the last placement
    bool placedVisible_ = false;
    bool placedOnce_ = false;
};

// A plain edit field bound to a string (the search box).
class EditBinding final : public ChildControl {
public:
    EditBinding(HWND parent, int id, std::string& text, std::wstring cueBanner, std::function<void()> onChange);
    void Sync() override;
    bool OnCommand(WORD code) override;
    // The text colour (the search box turns red or green).
    COLORREF textColor = RGB(0, 0, 0);

private:
    std::string& text_;
    std::function<void()> onChange_;
    std::optional<std::string> shownText_;  // what the field shows (set by Sync or typed)
    bool updating_ = false;
};

// An integer spin edit: an edit field with an up-down control beside it. The text need not be a
// number. The arrows, the Up/Down keys and the mouse wheel in the field step the value within
// the model's range and raise the change event, as typing does. The binding watches the
// parent's notifications of its up-down control itself (a subclass of the parent), so the
// parent only forwards WM_COMMAND.
class SpinEditBinding final : public ChildControl {
public:
    SpinEditBinding(HWND parent, int id, ui::TSpinEdit& model, std::function<void()> onChange);
    ~SpinEditBinding() override;
    SpinEditBinding(const SpinEditBinding&) = delete;
    SpinEditBinding& operator=(const SpinEditBinding&) = delete;
    void Place(const ui::TBounds& bounds, UINT dpi, bool visible);
    void Sync() override;
    bool OnCommand(WORD code) override;
    bool OnNotify(const NMHDR& header, LRESULT& result) override;
    HWND updown() const { return updown_; }
    // Moves the value `steps` increments (what an arrow click does); true when it changed.
    bool Step(int steps);

private:
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
    ui::TSpinEdit& model_;
    std::function<void()> onChange_;
    HWND updown_ = nullptr;  // child of the parent: destroyed with it
    RECT updownRect_{};
    bool updownVisible_ = false;
    bool updownPlaced_ = false;
    std::optional<std::string> shownText_;  // what the field shows (set by Sync, typed or stepped)
    bool updating_ = false;
    int wheel_ = 0;  // wheel delta not yet turned into steps
};

// The system hotkey control bound to a shortcut value. Entering the field (the focus moves to it
// from another control of the window) raises onEnter; every combination typed raises onChange.
// The field widens itself to show the longest combination of its key in full.
class HotKeyBinding final : public ChildControl {
public:
    HotKeyBinding(HWND parent, int id, ui::THotKeyField& model, std::function<void()> onChange);
    ~HotKeyBinding() override;
    HotKeyBinding(const HotKeyBinding&) = delete;
    HotKeyBinding& operator=(const HotKeyBinding&) = delete;
    // Widens `bounds` to show the longest combination, up to `maxWidth` (design pixels).
    void Place(const ui::TBounds& bounds, UINT dpi, bool visible, int maxWidth = 100000);
    void Sync() override;
    bool OnCommand(WORD code) override;
    std::function<void()> onEnter;

    // Shortcut value (virtual key | 0x2000 Shift | 0x4000 Ctrl | 0x8000 Alt) <-> HKM_SETHOTKEY word.
    static WORD ToHotkeyControl(std::uint16_t shortcut);
    static std::uint16_t FromHotkeyControl(WORD value);
    // The text the control shows for a combination ("Ctrl + Shift + Alt + K", in the system's
    // key names).
    static std::wstring CombinationText(std::uint16_t shortcut);
    // Device pixels the control needs to show `shortcut` with all three modifiers, in its font.
    int NeededWidth(std::uint16_t shortcut) const;

private:
    static LRESULT CALLBACK FieldProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
    ui::THotKeyField& model_;
    std::function<void()> onChange_;
    std::optional<std::uint16_t> shownHotKey_;  // the combination the control holds (set by Sync or typed)
    bool updating_ = false;
};

class ComboBinding final : public ChildControl {
public:
    ComboBinding(HWND parent, int id, ui::TComboBox& model);
    void Sync() override;
    bool OnCommand(WORD code) override;

private:
    ui::TComboBox& model_;
    std::vector<std::string> shownItems_;
    std::optional<std::string> shownText_;  // what the edit part shows (set by Sync, typed or chosen)
    bool updating_ = false;
};

// An HTML label model shown by the HTML label control: text, colours and visibility follow the
// model; link clicks and link hints go to the handlers.
class HtmlLabelBinding final : public ChildControl {
public:
    // The window is made by MakeWindow (a label on a page not yet shown costs no window); the
    // label's settings and handlers may be set before.
    HtmlLabelBinding(HWND parent, int id, const ui::TLabel& model, const html::THtmlFont& font,
                     std::function<ui::TColor()> textColor, ui::TColor background, bool verticalCenter = false);
    HtmlLabelBinding(const HtmlLabelBinding&) = delete;
    HtmlLabelBinding& operator=(const HtmlLabelBinding&) = delete;
    // Makes the window, hidden, and shows the model in it; true when it exists. Tried once.
    bool MakeWindow();
    void Sync() override;
    void Place(const ui::TBounds& bounds, UINT dpi, bool visible) { ChildControl::Place(bounds, dpi, visible && model_.Visible); }
    THtmlLabel& label() { return label_; }
    const std::string& name() const { return model_.Name; }

    std::function<void(const std::string& anchor)> onAnchorClick;
    std::function<std::string(const std::string& anchor)> onAnchorHint;
    // A click on the label outside its links (a check box's caption toggles the box).
    std::function<void()> onPlainClick;

private:
    HWND parent_;
    int id_;
    bool madeOnce_ = false;
    const ui::TLabel& model_;
    std::function<ui::TColor()> textColor_;
    ui::TColor background_;
    ui::TColor shownColor_ = 0xFFFFFFFF;
    THtmlLabel label_;
};

}  // namespace quillon::win32
