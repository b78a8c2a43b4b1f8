#pragma once
// The update wizard's window "Velmora Update": shows the pages of an update::TUpdateWizard and
// turns the user's input into its events. A window of its own beside the main window (owned by
// it), keyboard-usable like a dialog: Tab between the controls, Enter presses the page's default
// button, Esc its cancel button (the program's message loop hands this window's messages to
// IsDialogMessage). Verdana bold, DPI-scaled. Screen readers read its drawn texts (band, title,
// lines, progress captions) and its controls by name. UI thread only.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "update/UpdateWizard.h"
#include "win32/ui/AccessibleHost.h"
#include "win32/ui/BaseWindow.h"
#include "win32/ui/SystemContrast.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

class UpdateWizardWindow : public BaseWindow<UpdateWizardWindow>, private AccessibleSource {
public:
    static constexpr const wchar_t* kClassName = L"QuillonUpdateWizard";
    // Client size at 96 DPI.
    static constexpr int kWidth = 560, kHeight = 400;

    UpdateWizardWindow() = default;
    UpdateWizardWindow(const UpdateWizardWindow&) = delete;
    UpdateWizardWindow& operator=(const UpdateWizardWindow&) = delete;
    ~UpdateWizardWindow();

    // Shows the window centred on `owner` for `model`, which outlives the window or is let go
    // with Detach() first.
    bool Create(HWND owner, update::TUpdateWizard& model);
    // The model ended: the window stops listening to it and hides (destroyed with this object).
    void Detach();
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

    // The high-contrast palette, asked at each paint: while it holds one the band, the page and
    // the texts and controls on it are drawn in the system's colours.
    HighContrastSource HighContrast = SystemHighContrast;

private:
    void CreateControls();
    void MakeFonts();
    void Sync();     // model -> controls
    void Layout();   // places the controls for the page and the DPI
    void OnPaint();
    std::optional<ui::access::THighContrastPalette> Contrast() const;
    void OnCommand(int id, int code);
    void OpenInEditor(const std::string& text, const wchar_t* name);
    int S(int v96) const { return MulDiv(v96, static_cast<int>(dpi_), 96); }
    HWND Child(const wchar_t* cls, const std::wstring& text, DWORD style, int id, DWORD exStyle = 0);
    // A text the window draws itself; `id` is its accessible id.
    struct DrawnText {
        LONG id;
        std::wstring text;
        RECT rect;  // client pixels
        HFONT font;
        ui::TColor color;
        UINT format;  // DrawText flags
    };
    // The page's drawn texts, measured in `dc` (their rectangles depend on the wrapped lines).
    std::vector<DrawnText> DrawnTexts(HDC dc) const;
    std::vector<DrawnText> DrawnTexts() const;  // measured on the window's own DC
    // ---- AccessibleSource: the drawn texts; the controls as child windows ----
    std::vector<LONG> AccessibleIds() const override;
    bool AccessibleInfoOf(LONG id, ui::access::TAccessibleInfo& info) const override;
    RECT AccessibleScreenRect(LONG id) const override;
    LONG AccessibleIdAt(POINT client) const override;
    LONG AccessibleFocusedId() const override { return CHILDID_SELF; }
    bool AccessibleTakeFocus(LONG) override { return false; }
    void AccessibleDoDefaultAction(LONG) override {}
    std::vector<HWND> AccessibleChildWindows() const override;
    std::string AccessibleChildLabel(HWND child) const override;

    update::TUpdateWizard* model_ = nullptr;
    update::TWizardView view_;
    HWND owner_ = nullptr;
    UINT dpi_ = 96;
    unique_hfont bold_, normal_, title_;
    // Child controls.
    HWND buttons_[5]{};  // Start, Weiter, Neu starten, Abbrechen, Schließen
    HWND text_ = nullptr;      // what's new / licence (read-only)
    HWND editor_ = nullptr;    // "In Notepad ansehen"
    HWND accept_ = nullptr, decline_ = nullptr;
    HWND components_ = nullptr;  // list view with check boxes
    HWND fileBar_ = nullptr, totalBar_ = nullptr;
    bool syncing_ = false;  // the window sets its controls: their notifications are not the user's
    std::wstring shownText_;
    ControlColors controlColors_;  // of the controls on the page
    std::vector<update::TWizardComponent> shownComponents_;
    AccessibleHost access_{static_cast<AccessibleSource&>(*this)};  // last: disconnects first
};

}  // namespace quillon::win32
