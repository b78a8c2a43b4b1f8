#include "MainWindow.h"

#include <windowsx.h>

#include "mainwindow/TfmVidazoZ.h"
#include "resource.h"
#include "win32/ui/Dpi.h"
#include "win32/util/WinString.h"

namespace quillon::app {

namespace {
constexpr int kTitleHeight = 32;   // pixels at 96 DPI
constexpr int kButtonWidth = 46;   // pixels at 96 DPI
constexpr int kResizeBorder = 6;   // pixels at 96 DPI
constexpr COLORREF kTitleColor = RGB(0x1E, 0x6F, 0xC8);
constexpr COLORREF kTitleHot = RGB(0x3A, 0x86, 0xD8);
constexpr COLORREF kCloseHot = RGB(0xE8, 0x11, 0x23);
constexpr COLORREF kBodyColor = RGB(0xF4, 0xF6, 0xF9);
}  // namespace

bool MainWindow::Create(int showCommand) {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    auto* icon = static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(IDI_QUILLON), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    smallIcon_.reset(static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(IDI_QUILLON), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
    if (!RegisterWindowClass(kClassName, icon, smallIcon_.get())) return false;

    const std::wstring caption = win32::ToWide(kMainWindowCaption);
    HWND hwnd = CreateWindowExW(WS_EX_APPWINDOW, kClassName, caption.c_str(),
                                WS_POPUP | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU |
                                    WS_CLIPCHILDREN,
                                CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, inst, this);
    if (!hwnd) return false;
    dpi_ = win32::WindowDpi(hwnd);
    RebuildFonts();
    // Centre on the work area of the primary monitor at the minimum size plus a margin.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int w = win32::Scale(kMainWindowMinWidth + 90, dpi_);
    const int h = win32::Scale(kMainWindowMinHeight + 40, dpi_);
    SetWindowPos(hwnd, nullptr, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2,
                 w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ShowWindow(hwnd, showCommand);
    UpdateWindow(hwnd);
    return true;
}

void MainWindow::RebuildFonts() {
    LOGFONTW lf{};
    lf.lfHeight = -win32::Scale(12, dpi_);
    lf.lfWeight = FW_SEMIBOLD;
    lf.lfQuality = CLEARTYPE_QUALITY;
    wcscpy_s(lf.lfFaceName, L"Segoe UI");
    captionFont_.reset(CreateFontIndirectW(&lf));
    lf.lfHeight = -win32::Scale(11, dpi_);
    lf.lfWeight = FW_NORMAL;
    wcscpy_s(lf.lfFaceName, L"Marlett");
    lf.lfCharSet = SYMBOL_CHARSET;
    glyphFont_.reset(CreateFontIndirectW(&lf));
}

RECT MainWindow::ButtonRect(TitleButton button) const {
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    const int bw = win32::Scale(kButtonWidth, dpi_);
    const int th = win32::Scale(kTitleHeight, dpi_);
    const int right = rc.right - (button == TitleButton::Minimize ? bw : 0);
    return RECT{right - bw, 0, right, th};
}

MainWindow::TitleButton MainWindow::ButtonAt(POINT client) const {
    for (TitleButton b : {TitleButton::Close, TitleButton::Minimize}) {
        const RECT rc = ButtonRect(b);
        if (PtInRect(&rc, client)) return b;
    }
    return TitleButton::None;
}

LRESULT MainWindow::OnNcHitTest(POINT screen) const {
    RECT wr{};
    GetWindowRect(hwnd_, &wr);
    const int border = win32::Scale(kResizeBorder, dpi_);
    if (!IsZoomed(hwnd_)) {
        const bool left = screen.x < wr.left + border;
        const bool right = screen.x >= wr.right - border;
        const bool top = screen.y < wr.top + border;
        const bool bottom = screen.y >= wr.bottom - border;
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    POINT client = screen;
    ScreenToClient(hwnd_, &client);
    if (ButtonAt(client) != TitleButton::None) return HTCLIENT;
    if (client.y < win32::Scale(kTitleHeight, dpi_)) return HTCAPTION;
    return HTCLIENT;
}

void MainWindow::OnGetMinMaxInfo(MINMAXINFO* info) const {
    info->ptMinTrackSize.x = win32::Scale(kMainWindowMinWidth, dpi_);
    info->ptMinTrackSize.y = win32::Scale(kMainWindowMinHeight, dpi_);
}

void MainWindow::OnDpiChanged(UINT dpi, const RECT* suggested) {
    dpi_ = dpi;
    RebuildFonts();
    SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void MainWindow::OnMouseMove(POINT client) {
    const TitleButton hot = ButtonAt(client);
    if (hot != hot_) {
        hot_ = hot;
        RECT title{0, 0, 0, win32::Scale(kTitleHeight, dpi_)};
        GetClientRect(hwnd_, &title);
        title.bottom = win32::Scale(kTitleHeight, dpi_);
        InvalidateRect(hwnd_, &title, FALSE);
    }
    if (!trackingMouse_) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd_, 0};
        trackingMouse_ = TrackMouseEvent(&tme) != FALSE;
    }
}

void MainWindow::OnLButtonUp(POINT client) {
    switch (ButtonAt(client)) {
        case TitleButton::Close: PostMessageW(hwnd_, WM_CLOSE, 0, 0); break;
        case TitleButton::Minimize: ShowWindow(hwnd_, SW_MINIMIZE); break;
        case TitleButton::None: break;
    }
}

void MainWindow::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    // Double-buffered: draw into a memory bitmap, then copy once.
    win32::unique_hdc mem(CreateCompatibleDC(dc));
    win32::unique_hbitmap bmp(CreateCompatibleBitmap(dc, rc.right, rc.bottom));
    {
        win32::SelectObjectGuard selBmp(mem.get(), bmp.get());
        const int th = win32::Scale(kTitleHeight, dpi_);
        win32::unique_hbrush body(CreateSolidBrush(kBodyColor));
        FillRect(mem.get(), &rc, body.get());
        RECT title{0, 0, rc.right, th};
        win32::unique_hbrush titleBrush(CreateSolidBrush(kTitleColor));
        FillRect(mem.get(), &title, titleBrush.get());

        SetBkMode(mem.get(), TRANSPARENT);
        SetTextColor(mem.get(), RGB(255, 255, 255));
        const int iconSize = GetSystemMetrics(SM_CXSMICON);
        const int pad = win32::Scale(8, dpi_);
        DrawIconEx(mem.get(), pad, (th - iconSize) / 2, smallIcon_.get(), iconSize, iconSize, 0, nullptr, DI_NORMAL);
        RECT text{pad * 2 + iconSize, 0, rc.right - 2 * win32::Scale(kButtonWidth, dpi_), th};
        {
            win32::SelectObjectGuard selFont(mem.get(), captionFont_.get());
            const std::wstring caption = win32::ToWide(kMainWindowCaption);
            DrawTextW(mem.get(), caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
        }
        for (TitleButton b : {TitleButton::Minimize, TitleButton::Close}) {
            RECT br = ButtonRect(b);
            if (hot_ == b) {
                win32::unique_hbrush hot(CreateSolidBrush(b == TitleButton::Close ? kCloseHot : kTitleHot));
                FillRect(mem.get(), &br, hot.get());
            }
            win32::SelectObjectGuard selFont(mem.get(), glyphFont_.get());
            // Marlett: "0" minimise, "r" close
            DrawTextW(mem.get(), b == TitleButton::Close ? L"r" : L"0", 1, &br, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
        BitBlt(dc, 0, 0, rc.right, rc.bottom, mem.get(), 0, 0, SRCCOPY);
    }
    EndPaint(hwnd_, &ps);
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_NCCALCSIZE:
            if (wp) {  // no non-client frame: the client area covers the whole window
                if (IsZoomed(hwnd_)) {
                    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
                    const int frame = GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
                    InflateRect(&params->rgrc[0], -frame, -frame);
                }
                return 0;
            }
            break;
        case WM_NCHITTEST: return OnNcHitTest(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        case WM_NCACTIVATE: return TRUE;  // no system frame to repaint
        case WM_NCPAINT: return 0;
        case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lp)); return 0;
        case WM_DPICHANGED: OnDpiChanged(HIWORD(wp), reinterpret_cast<const RECT*>(lp)); return 0;
        case WM_SIZE: InvalidateRect(hwnd_, nullptr, FALSE); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: OnPaint(); return 0;
        case WM_MOUSEMOVE: OnMouseMove(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); return 0;
        case WM_MOUSELEAVE:
            trackingMouse_ = false;
            if (hot_ != TitleButton::None) {
                hot_ = TitleButton::None;
                InvalidateRect(hwnd_, nullptr, FALSE);
            }
            return 0;
        case WM_LBUTTONUP: OnLButtonUp(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); return 0;
        case WM_NCLBUTTONDBLCLK:
            if (wp == HTCAPTION) {
                ShowWindow(hwnd_, IsZoomed(hwnd_) ? SW_RESTORE : SW_MAXIMIZE);
                return 0;
            }
            break;
        case WM_CLOSE: DestroyWindow(hwnd_); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace quillon::app
