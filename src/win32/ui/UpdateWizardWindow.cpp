/*
 * Shows the page of an update wizard model in one window and passes the user's choices back to it.
 * The model calls Changed, which runs Sync: it takes the view, fills the controls and lets Layout
 * place and show those the page needs, while DrawnTexts lists the texts painted straight onto the
 * page. Input returns through OnCommand and WM_NOTIFY as calls on the model, which may answer with
 * another Sync. syncing_ keeps control updates from coming back as input, and model_ is null once
 * Detach has run.
 */
#include "win32/ui/UpdateWizardWindow.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <string>

#include "win32/ui/Dpi.h"
#include "win32/ui/DrawnIcons.h"
#include "win32/ui/Painter.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

using update::TWizardButton;
using update::TWizardPage;
namespace text = update::wizard;

constexpr int kIdButton0 = 100;  // + index in kButtonOrder
constexpr int kIdText = 110, kIdEditor = 111, kIdAccept = 112, kIdDecline = 113, kIdComponents = 114;
// One order for three uses: the index in buttons_, the command id (100 + index) and the place from
// left to right, which Layout fills from the end, so wbClose stands furthest right.
constexpr TWizardButton kButtonOrder[5] = {update::wbStart, update::wbNext, update::wbRestart, update::wbCancel,
                                           update::wbClose};
constexpr ui::TColor kBand = 0x15498F;
constexpr ui::TColor kInk = 0x15498F;
constexpr ui::TColor kPage = 0xFFFFFF;
constexpr ui::TColor kBody = 0x202020;  // lines and control captions on the page
constexpr int kBandWidth = 130;  // design pixels: the blue band at the left
constexpr int kMargin = 16;

// Windows line ends for the edit control.
std::wstring WithCrLf(const std::string& utf8) {
    std::wstring out;
    for (const wchar_t c : ToWide(utf8)) {
        // A CR is added only where none was just written: a lone LF becomes CR LF, and an existing
        // CR LF passes unchanged.
        if (c == L'\n' && (out.empty() || out.back() != L'\r')) out += L'\r';
        out += c;
    }
    return out;
}

}  // namespace

UpdateWizardWindow::~UpdateWizardWindow() {
    // Detach comes first: the model's Changed callback holds `this` and must be gone before the
    // window and the object are.
    Detach();
    if (hwnd_) DestroyWindow(hwnd_);
}

bool UpdateWizardWindow::Create(HWND owner, update::TUpdateWizard& model) {
    owner_ = owner;
    model_ = &model;
    if (!RegisterWindowClass(kClassName, nullptr, nullptr, 0)) return false;
    dpi_ = owner ? WindowDpi(owner) : 96;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    RECT r{0, 0, S(kWidth), S(kHeight)};
    // S(kWidth) and S(kHeight) are the client size that Layout works with; the frame and caption
    // are added here to get the window size.
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Centred on the owner, kept on its monitor's work area.
    RECT o{};
    if (owner) GetWindowRect(owner, &o);
    MONITORINFO mi{sizeof(mi)};
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &mi);
    int x = (o.left + o.right - w) / 2, y = (o.top + o.bottom - h) / 2;
    // std::clamp needs its low bound not above the high one, so std::max guards a window larger
    // than the work area. With a work area from 0 to 1024 and w = 1100 the high bound is max(0,
    // -76) = 0 and x becomes 0, keeping the left edge in view.
    x = std::clamp<int>(x, mi.rcWork.left, std::max<int>(mi.rcWork.left, mi.rcWork.right - w));
    y = std::clamp<int>(y, mi.rcWork.top, std::max<int>(mi.rcWork.top, mi.rcWork.bottom - h));
    if (!CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClassName, ToWide(text::kCaption).c_str(), style, x,
                         y, w, h, owner, nullptr, GetModuleHandleW(nullptr), this))
        return false;
    MakeFonts();
    CreateControls();
    // Child needs the fonts and Sync needs the controls, so the callback is connected only after
    // both exist. The first Sync fills the window while it is still hidden.
    model_->Changed = [this] { Sync(); };
    Sync();
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    return true;
}

// Cuts the tie to the model; afterwards the handlers find model_ null and pass nothing on. The
// window is only hidden, not destroyed, so this can run inside a call that one of its own messages
// made to the model.
void UpdateWizardWindow::Detach() {
    if (model_) model_->Changed = nullptr;
    model_ = nullptr;
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

void UpdateWizardWindow::MakeFonts() {
    auto font = [this](int px, bool bold) {
        LOGFONTW lf{};
        lf.lfHeight = -S(px);
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        lf.lfQuality = CLEARTYPE_QUALITY;
        wcscpy_s(lf.lfFaceName, L"Verdana");
        return unique_hfont(CreateFontIndirectW(&lf));
    };
    bold_ = font(12, true);
    normal_ = font(12, false);
    title_ = font(15, true);
    // At the first call there are no children yet. After a DPI change the fonts above have been
    // replaced, so each child must be given its new one.
    for (HWND c = GetWindow(hwnd_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(c == text_ ? normal_.get() : bold_.get()), TRUE);
}

HWND UpdateWizardWindow::Child(const wchar_t* cls, const std::wstring& caption, DWORD style, int id, DWORD exStyle) {
    // Created without WS_VISIBLE and at a placeholder size: Layout gives each control its place
    // and shows it when the page needs it. For a child window the menu argument carries the
    // control id.
    HWND c = CreateWindowExW(exStyle, cls, caption.c_str(), WS_CHILD | style, 0, 0, 10, 10, hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(cls == std::wstring(L"EDIT") ? normal_.get() : bold_.get()), FALSE);
    return c;
}

void UpdateWizardWindow::CreateControls() {
    text_ = Child(L"EDIT", L"", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, kIdText,
                  WS_EX_CLIENTEDGE);
    editor_ = Child(L"BUTTON", ToWide(text::kWhatsNewPopup), WS_TABSTOP | BS_PUSHBUTTON, kIdEditor);
    // WS_GROUP on the first radio button only puts the second into the same group, so that
    // choosing one clears the other and the arrow keys move between them.
    accept_ = Child(L"BUTTON", ToWide(text::kAcceptLicense), WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, kIdAccept);
    decline_ = Child(L"BUTTON", ToWide(text::kNotAcceptLicense), BS_AUTORADIOBUTTON, kIdDecline);
    components_ = Child(WC_LISTVIEWW, L"", WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL, kIdComponents,
                        WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(components_, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    LVCOLUMNW col{};
    col.mask = LVCF_WIDTH;
    col.cx = S(360);
    ListView_InsertColumn(components_, 0, &col);
    fileBar_ = Child(PROGRESS_CLASSW, L"", 0, 0);
    totalBar_ = Child(PROGRESS_CLASSW, L"", 0, 0);
    SendMessageW(fileBar_, PBM_SETRANGE32, 0, 100);
    SendMessageW(totalBar_, PBM_SETRANGE32, 0, 100);
    for (int i = 0; i < 5; ++i)
        buttons_[i] = Child(L"BUTTON", ToWide(update::WizardButtonText(kButtonOrder[i])), WS_TABSTOP | BS_PUSHBUTTON,
                            kIdButton0 + i);
}

void UpdateWizardWindow::Sync() {
    if (!model_ || !hwnd_) return;
    // Setting check marks below makes the list send LVN_ITEMCHANGED; the flag keeps WM_NOTIFY and
    // OnCommand from handing such changes to the model as the user's choice.
    syncing_ = true;
    const TWizardPage before = view_.Page;
    view_ = model_->View();
    const bool pageChanged = before != view_.Page;
    // the text page
    const bool textPage = view_.Page == TWizardPage::WhatsNew || view_.Page == TWizardPage::License;
    if (textPage) {
        const std::wstring t = WithCrLf(view_.Page == TWizardPage::WhatsNew ? view_.WhatsNewText : view_.LicenseText);
        // Written only when it differs, since setting the text again would throw the reader back
        // to the top.
        if (t != shownText_) {
            SetWindowTextW(text_, t.c_str());
            shownText_ = t;
        }
    }
    // BM_SETCHECK does not clear the other button of a group, so both are set.
    SendMessageW(accept_, BM_SETCHECK, view_.LicenseAccepted ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(decline_, BM_SETCHECK, view_.LicenseAccepted ? BST_UNCHECKED : BST_CHECKED, 0);
    // components
    if (view_.Page == TWizardPage::Components) {
        // Rows are rebuilt only when their number or names differ, so a changed tick keeps the
        // selection and scroll position. The ticks are written each time, which also undoes one
        // the model did not accept.
        const bool same = shownComponents_.size() == view_.Components.size() &&
                          std::equal(shownComponents_.begin(), shownComponents_.end(), view_.Components.begin(),
                                     [](const auto& a, const auto& b) { return a.Name == b.Name; });
        if (!same) {
            ListView_DeleteAllItems(components_);
            for (std::size_t i = 0; i < view_.Components.size(); ++i) {
                const auto& c = view_.Components[i];
                std::wstring label = ToWide(c.Name);
                // Rounded up to whole KB: 1 byte and 1024 bytes give 1, 1025 bytes give 2. A size
                // of 0 gets no suffix.
                if (c.Size) label += L" (" + std::to_wstring((c.Size + 1023) / 1024) + L" KB)";
                LVITEMW item{};
                item.mask = LVIF_TEXT;
                item.iItem = static_cast<int>(i);
                item.pszText = label.data();
                ListView_InsertItem(components_, &item);
            }
        }
        for (std::size_t i = 0; i < view_.Components.size(); ++i)
            ListView_SetCheckState(components_, static_cast<int>(i), view_.Components[i].Ticked);
        shownComponents_ = view_.Components;
    }
    SendMessageW(fileBar_, PBM_SETPOS, static_cast<WPARAM>(view_.FilePercent), 0);
    SendMessageW(totalBar_, PBM_SETPOS, static_cast<WPARAM>(view_.TotalPercent), 0);
    // buttons: shown ones, the default one marked
    for (int i = 0; i < 5; ++i) {
        // Buttons is a bit set tested with each button's value. Of the five only Next can be
        // disabled, through NextEnabled.
        const bool shown = (view_.Buttons & kButtonOrder[i]) != 0;
        ShowWindow(buttons_[i], shown ? SW_SHOWNA : SW_HIDE);
        EnableWindow(buttons_[i], !(kButtonOrder[i] == update::wbNext && !view_.NextEnabled));
        SendMessageW(buttons_[i], BM_SETSTYLE, kButtonOrder[i] == view_.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
    SetWindowTextW(editor_, ToWide(view_.Page == TWizardPage::License ? text::kLicensePopup : text::kWhatsNewPopup).c_str());
    Layout();
    if (pageChanged) {
        // The focus goes to the page's default button (or the first control that can take it).
        HWND focus = GetFocus();
        // The focus is left alone while its control is still usable. Otherwise it moves to the
        // default button, because a page change may have hidden or disabled the control that had
        // it.
        if (!focus || !IsWindowVisible(focus) || !IsWindowEnabled(focus) || GetParent(focus) != hwnd_) {
            for (int i = 0; i < 5; ++i)
                if (kButtonOrder[i] == view_.Default && IsWindowVisible(buttons_[i]) && IsWindowEnabled(buttons_[i]))
                    focus = buttons_[i];
            if (focus && GetParent(focus) == hwnd_ && IsWindowVisible(focus)) SetFocus(focus);
        }
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
    access_.NotifyChanges(hwnd_);
    syncing_ = false;
}

void UpdateWizardWindow::Layout() {
    const int left = S(kBandWidth + kMargin), right = S(kWidth - kMargin), width = right - left;
    const bool textPage = view_.Page == TWizardPage::WhatsNew || view_.Page == TWizardPage::License;
    const bool license = view_.Page == TWizardPage::License;
    const int top = S(kMargin + 30);  // under the title
    const int buttonsTop = S(kHeight - kMargin - 28);
    auto place = [](HWND w, int x, int y, int cx, int cy, bool shown) {
        SetWindowPos(w, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    };
    // The rows under the text need 78 on the licence page: the editor button at 6 to 32 and the
    // radio buttons at 38 to 58 and 58 to 78, ending where the buttons start. Elsewhere 44 leaves
    // 12 free below the editor button.
    const int textBottom = buttonsTop - S(license ? 78 : 44);
    place(text_, left, top, width, std::max(S(40), textBottom - top), textPage);
    place(editor_, left, textBottom + S(6), S(170), S(26), textPage);
    place(accept_, left, textBottom + S(38), width, S(20), license);
    place(decline_, left, textBottom + S(58), width, S(20), license);
    const bool comps = view_.Page == TWizardPage::Components;
    place(components_, left, top + S(22), width, buttonsTop - top - S(40), comps);
    if (comps) ListView_SetColumnWidth(components_, 0, width - S(24));
    const bool loading = view_.Page == TWizardPage::Downloading;
    // DrawnTexts paints the captions of these bars at top + 48 and top + 108, each 20 high, so 2
    // remain above each bar. Captions and bars have to be moved together.
    place(fileBar_, left, top + S(70), width, S(20), loading);
    place(totalBar_, left, top + S(130), width, S(20), loading);
    // buttons from the right: the shown ones, in their order
    int x = right;
    for (int i = 4; i >= 0; --i) {
        if (!(view_.Buttons & kButtonOrder[i])) continue;
        // Hidden buttons take no space. With Next and Cancel shown, Cancel starts at right - 110
        // and Next at right - 220; a width of 104 leaves 6 between them.
        x -= S(110);
        place(buttons_[i], x, buttonsTop, S(104), S(28), true);
    }
}

// Ids of the drawn texts.
namespace {
constexpr LONG kIdBandText = 1, kIdTitle = 2, kIdFileProgress = 3, kIdTotalProgress = 4, kIdFirstLine = 10;
}  // namespace

// The one list of painted texts: OnPaint draws it and the accessibility methods read names and
// rectangles from it, so what is announced matches what is seen. The DC is needed to measure
// wrapped lines.
std::vector<UpdateWizardWindow::DrawnText> UpdateWizardWindow::DrawnTexts(HDC dc) const {
    std::vector<DrawnText> out;
    const ui::TColor body = kBody;
    out.push_back({kIdBandText, ToWide(text::kCaption), RECT{S(8), S(100), S(kBandWidth - 8), S(150)}, bold_.get(),
                   0xFFFFFF, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX});
    const int left = S(kBandWidth + kMargin), right = S(kWidth - kMargin);
    out.push_back({kIdTitle, ToWide(view_.Title), RECT{left, S(kMargin), right, S(kMargin + 28)}, title_.get(), kInk,
                   DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS});
    // Pages with controls draw their own captions beside them.
    const bool controlsBelow = view_.Page == TWizardPage::WhatsNew || view_.Page == TWizardPage::License ||
                               view_.Page == TWizardPage::Components || view_.Page == TWizardPage::Downloading;
    if (!controlsBelow) {
        // Measuring uses the font selected in dc, so it must be the one the lines are drawn with.
        HGDIOBJ old = SelectObject(dc, bold_.get());
        int y = S(kMargin + 36);
        LONG id = kIdFirstLine;
        for (const std::string& line : view_.Lines) {
            RECT r{left, y, right, S(kHeight - kMargin - 40)};
            const std::wstring w = ToWide(line);
            RECT measure = r;
            DrawTextW(dc, w.c_str(), -1, &measure, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
            // The rectangle stops at the area's bottom edge, but y moves on by the full measured
            // height plus 8: a line at 52 that measures 30 puts the next one at 52 + 30 + 8 = 90.
            out.push_back({id++, w, RECT{r.left, r.top, r.right, std::min(r.bottom, measure.bottom)}, bold_.get(), body,
                           DT_LEFT | DT_WORDBREAK | DT_NOPREFIX});
            y += (measure.bottom - measure.top) + S(8);
        }
        SelectObject(dc, old);
    } else if (view_.Page == TWizardPage::Components && !view_.Lines.empty()) {
        // Ends at 66, two design pixels above the list, which Layout starts at 46 + 22 = 68.
        out.push_back({kIdFirstLine, ToWide(view_.Lines.front()), RECT{left, S(kMargin + 30), right, S(kMargin + 50)},
                       bold_.get(), body, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS});
    }
    if (view_.Page == TWizardPage::Downloading) {
        const int top = S(kMargin + 30);
        const std::wstring file = ToWide(text::kCurrentProgress) + L" " + ToWide(view_.FileName) + L"  " +
                                  std::to_wstring(view_.FilePercent) + L" %";
        out.push_back({kIdFileProgress, file, RECT{left, top + S(48), right, top + S(68)}, bold_.get(), body,
                       DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS});
        const std::wstring all = ToWide(text::kTotalProgress) + L"  " + std::to_wstring(view_.TotalPercent) + L" %";
        out.push_back({kIdTotalProgress, all, RECT{left, top + S(108), right, top + S(128)}, bold_.get(), body,
                       DT_LEFT | DT_SINGLELINE | DT_NOPREFIX});
    }
    return out;
}

std::vector<UpdateWizardWindow::DrawnText> UpdateWizardWindow::DrawnTexts() const {
    HDC dc = GetDC(hwnd_);
    std::vector<DrawnText> out = DrawnTexts(dc);
    ReleaseDC(hwnd_, dc);
    return out;
}

std::optional<ui::access::THighContrastPalette> UpdateWizardWindow::Contrast() const {
    return HighContrast ? HighContrast() : std::nullopt;
}

void UpdateWizardWindow::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client{};
    GetClientRect(hwnd_, &client);
    // In high contrast the system's colours stand for the look's.
    const std::optional<ui::access::THighContrastPalette> contrast = Contrast();
    auto shown = [&](ui::TColor look) {
        return ToColorRef(contrast ? ui::access::HighContrastColor(look, *contrast) : look);
    };
    SetDCBrushColor(dc, shown(kPage));
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    RECT band{0, 0, S(kBandWidth), client.bottom};
    SetDCBrushColor(dc, shown(kBand));
    FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    if (const auto icon = MakeTrayIcon(2, S(64))) DrawIconEx(dc, (S(kBandWidth) - S(64)) / 2, S(24), icon.get(), S(64), S(64), 0, nullptr, DI_NORMAL);
    SetBkMode(dc, TRANSPARENT);
    // Kept once before the loop, which selects a font per text, so that the DC gets its own font
    // back before EndPaint.
    HGDIOBJ old = SelectObject(dc, bold_.get());
    for (DrawnText& t : DrawnTexts(dc)) {
        SelectObject(dc, t.font);
        SetTextColor(dc, shown(t.color));
        DrawTextW(dc, t.text.c_str(), -1, &t.rect, t.format);
    }
    SelectObject(dc, old);
    EndPaint(hwnd_, &ps);
}

std::vector<LONG> UpdateWizardWindow::AccessibleIds() const {
    std::vector<LONG> ids;
    for (const DrawnText& t : DrawnTexts())
        if (!t.text.empty()) ids.push_back(t.id);
    return ids;
}

bool UpdateWizardWindow::AccessibleInfoOf(LONG id, ui::access::TAccessibleInfo& info) const {
    for (const DrawnText& t : DrawnTexts()) {
        if (t.id != id) continue;
        std::string plain;
        // Line breaks become spaces. Going byte by byte works because CR and LF bytes do not occur
        // inside a UTF-8 sequence of several bytes.
        for (const char c : ToUtf8(t.text)) plain += c == '\r' ? ' ' : c == '\n' ? ' ' : c;
        info = ui::access::DescribeText(std::move(plain));
        return true;
    }
    return false;
}

RECT UpdateWizardWindow::AccessibleScreenRect(LONG id) const {
    RECT r{};
    for (const DrawnText& t : DrawnTexts())
        if (t.id == id) r = t.rect;
    MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LONG UpdateWizardWindow::AccessibleIdAt(POINT client) const {
    for (const DrawnText& t : DrawnTexts())
        if (PtInRect(&t.rect, client)) return t.id;
    return CHILDID_SELF;
}

std::vector<HWND> UpdateWizardWindow::AccessibleChildWindows() const {
    std::vector<HWND> shown;
    for (HWND c = GetWindow(hwnd_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c)) shown.push_back(c);
    return shown;
}

std::string UpdateWizardWindow::AccessibleChildLabel(HWND child) const {
    if (child == text_ || child == components_) return view_.Title;  // the page's heading names its field
    if (child == fileBar_) return text::kCurrentProgress;
    if (child == totalBar_) return text::kTotalProgress;
    return {};
}

void UpdateWizardWindow::OpenInEditor(const std::string& content, const wchar_t* name) {
    wchar_t folder[MAX_PATH + 1]{};
    if (!GetTempPathW(MAX_PATH, folder)) return;
    const std::wstring path = std::wstring(folder) + name;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    // UTF-8 with its mark and Windows line ends: every editor shows the umlauts.
    std::string bytes = "\xEF\xBB\xBF" + ToUtf8(WithCrLf(content));
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // The file was opened without sharing, so it must be closed before the editor starts.
    CloseHandle(f);
    ShellExecuteW(hwnd_, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);  // failures ignored
}

void UpdateWizardWindow::OnCommand(int id, int code) {
    if (!model_ || syncing_) return;
    update::TUpdateWizard& m = *model_;  // an event may end the wizard (and detach this window)
    if (id == IDOK) return m.Press(view_.Default);
    // A page without an Escape button of its own falls back to wbCancel; WM_CLOSE does the same.
    if (id == IDCANCEL) return m.Press(view_.Escape != update::wbNone ? view_.Escape : update::wbCancel);
    if (id >= kIdButton0 && id < kIdButton0 + 5 && code == BN_CLICKED) return m.Press(kButtonOrder[id - kIdButton0]);
    if (id == kIdAccept && code == BN_CLICKED) return m.SetLicenseAccepted(true);
    if (id == kIdDecline && code == BN_CLICKED) return m.SetLicenseAccepted(false);
    if (id == kIdEditor && code == BN_CLICKED) {
        if (view_.Page == TWizardPage::License) OpenInEditor(view_.LicenseText, L"Quillon-Lizenzvereinbarung.txt");
        else OpenInEditor(view_.WhatsNewText, L"Quillon-Was-ist-neu.txt");
    }
}

LRESULT UpdateWizardWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (LRESULT answer = 0; access_.OnMessage(hwnd_, msg, wp, lp, answer)) return answer;
    if (IsContrastChange(msg, wp))
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    switch (msg) {
        case WM_PAINT: OnPaint(); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            // Radio buttons and the read-only text on the white page.
            return reinterpret_cast<LRESULT>(controlColors_.Answer(reinterpret_cast<HDC>(wp), kBody, kPage, Contrast()));
        case WM_COMMAND: OnCommand(LOWORD(wp), HIWORD(wp)); return 0;
        case WM_NOTIFY: {
            const auto* h = reinterpret_cast<const NMHDR*>(lp);
            if (h->idFrom == kIdComponents && h->code == LVN_ITEMCHANGED && !syncing_ && model_) {
                const auto* lv = reinterpret_cast<const NMLISTVIEW*>(lp);
                // Only a change of the check box counts. It is kept in the state image bits, so
                // going from image 1 to 2 leaves bits set in the XOR, while a mere selection
                // changes none of them.
                if ((lv->uChanged & LVIF_STATE) && ((lv->uNewState ^ lv->uOldState) & LVIS_STATEIMAGEMASK) && lv->iItem >= 0) {
                    const bool ticked = ListView_GetCheckState(components_, lv->iItem) != FALSE;
                    // A required component snaps back (the model keeps it ticked).
                    model_->SetComponent(static_cast<std::size_t>(lv->iItem), ticked);
                    // SetComponent may have detached the window, hence the second test. Sync runs
                    // even if the model changed nothing, to reset a tick the list has already
                    // flipped.
                    if (model_) Sync();
                }
            }
            return 0;
        }
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_CLOSE:
            // The close box does what Esc does.
            if (model_) {
                update::TUpdateWizard& m = *model_;
                m.Press(view_.Escape != update::wbNone ? view_.Escape : update::wbCancel);
            }
            // Returning 0 keeps DefWindowProc from destroying the window; the model decides
            // whether the wizard ends.
            return 0;
        case WM_DPICHANGED: {
            // S reads dpi_, so it changes before the fonts and the layout are made anew. The
            // rectangle in lp is the one Windows suggests for the new DPI.
            dpi_ = HIWORD(wp);
            const auto* r = reinterpret_cast<const RECT*>(lp);
            SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top, SWP_NOZORDER | SWP_NOACTIVATE);
            MakeFonts();
            Layout();
            InvalidateRect(hwnd_, nullptr, TRUE);
            return 0;
        }
        default: break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace quillon::win32
