// The application finder: the title-bar button, the system-wide mouse hook of Hooklet.dll, the
// system cursor and the action menu at the window the user right-clicked.
#include "MainWindow.h"

#include "win32/platform/Win32Autostart.h"
#include "win32/util/WinString.h"

namespace quillon::app {

namespace {

// The finder passes windows around as 64-bit integers. The step through uintptr_t matches the
// pointer size, so in a 32-bit build the upper half is dropped on the way back to a handle.
HWND AsHwnd(std::uint64_t value) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value)); }
std::uint64_t AsValue(HWND window) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window)); }

class Win32FinderPlatform final : public finder::IFinderPlatform {
public:
    std::uint64_t ParentWindow(std::uint64_t window) override { return AsValue(GetParent(AsHwnd(window))); }
    bool IsWindowVisible(std::uint64_t window) override { return ::IsWindowVisible(AsHwnd(window)) != FALSE; }
    std::uint32_t WindowProcessId(std::uint64_t window) override {
        // Stays 0 when the window no longer exists, since the call then leaves pid unwritten.
        DWORD pid = 0;
        GetWindowThreadProcessId(AsHwnd(window), &pid);
        return pid;
    }
    std::uint32_t CurrentProcessId() override { return GetCurrentProcessId(); }
    std::string WindowTitle(std::uint64_t window) override {
        wchar_t buffer[finder::kMaxTitleChars + 1] = {};
        // The size passed includes the terminator, while the returned length does not, so n can
        // bound the view directly. A longer title is cut to kMaxTitleChars; an empty title and a
        // failed call both give an empty string.
        const int n = GetWindowTextW(AsHwnd(window), buffer, static_cast<int>(finder::kMaxTitleChars + 1));
        return n > 0 ? win32::ToUtf8(std::wstring_view(buffer, static_cast<std::size_t>(n))) : std::string();
    }
    bool WindowTopLeft(std::uint64_t window, int& x, int& y) override {
        RECT r{};
        if (!GetWindowRect(AsHwnd(window), &r)) return false;
        x = r.left;
        y = r.top;
        return true;
    }
    bool FileExists(const std::string& path) override {
        const DWORD attributes = GetFileAttributesW(win32::ToWide(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    bool ReplaceArrowCursor() override {
        // SetSystemCursor destroys the cursor it is given, so it gets a copy and not the shared
        // cursor from LoadCursorW.
        HCURSOR copy = CopyCursor(LoadCursorW(nullptr, IDC_HELP));
        if (!copy) return false;
        if (SetSystemCursor(copy, 32512 /* OCR_NORMAL */)) return true;  // the system owns the copy now
        DestroyCursor(copy);
        return false;
    }
    // Reloads the whole cursor set from the user's settings, which is why ReplaceArrowCursor need
    // not save the old arrow.
    bool RestoreSystemCursors() override { return SystemParametersInfoW(SPI_SETCURSORS, 0, nullptr, 0) != FALSE; }
    std::string LastErrorText() override {
        // Read before anything else, as later calls may overwrite the thread's error code. Callers
        // must likewise ask for the text right after the call that failed.
        const DWORD code = GetLastError();
        wchar_t* text = nullptr;
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
        // in the pointer passed, hence the cast of &text and the LocalFree below.
        const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                           FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::string result = n && text ? win32::ToUtf8(std::wstring_view(text, n)) : std::string();
        if (text) LocalFree(text);
        while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
        return result;
    }
};

}  // namespace

// Needs fm_, actions_ and form_ to exist, as all three are dereferenced here. Each platform object
// is made before the hook or finder that is built on it.
void MainWindow::CreateFinder() {
    hookPlatform_ = std::make_unique<win32::Win32HookPlatform>();
    AppDetectionHook = std::make_unique<hook::TMouseHook>(*hookPlatform_);
    AppDetectionHook->Name = "AppDetectionHook";
    finderPlatform_ = std::make_unique<Win32FinderPlatform>();
    finder_ = std::make_unique<finder::TAppDetection>(*fm_, *actions_, form_->btnApplicationDetect, *AppDetectionHook,
                                                      *finderPlatform_);
    const std::string program = win32::OwnProgramPath();
    const auto slash = program.find_last_of("\\/");
    // Keeps the trailing separator: "C:\Apps\Tool.exe" gives "C:\Apps\". A path without a
    // separator gives an empty string.
    finder_->FApplicationPath = slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
    finder_->SetCaption = [this](const std::string& caption) {
        if (hwnd_) SetWindowTextW(hwnd_, win32::ToWide(caption).c_str());
    };
    finder_->SearchTextChanged = [this] {
        // The finder can change the text before the edit control exists; CreateSearchBox then
        // picks up the text and colour from the model.
        if (!search_) return;
        const ui::TColor c = fm_->procGrid.edtSearch.FontColor;
        search_->textColor = win32::ToColorRef(c);
        search_->Sync();
        InvalidateRect(search_->hwnd(), nullptr, FALSE);
        OnGridEvent();
    };
    finder_->ShowMenuAt = [this](int x, int y) -> std::string {
        win32::ActionMenuWindow* menu = ActionMenu();
        if (!menu) return {};
        menu->SetImages(images_->Get());
        // Repaints with the finder's current state before the menu opens.
        Refresh();
        return menu->Show(POINT{x, y}, dpi_);
    };
    AppDetectionHook->OnMouseMove = [this](std::uint64_t window, int x, int y) {
        // Every mouse event of the system arrives here: the window is refreshed only when the
        // search box changed.
        const std::string before = fm_->procGrid.edtSearch.Text;
        // The text was copied beforehand because this call may change it in place.
        finder_->AppDetectionHookMouseMove(window, x, y);
        if (fm_->procGrid.edtSearch.Text != before) Refresh();
    };
    AppDetectionHook->OnMouseClick = [this](std::uint64_t window, int x, int y, hook::TMouseButton button,
                                            hook::TMouseButtonMovement movement) {
        if (button != hook::mbRight) return;  // only the right button acts
        finder_->AppDetectionHookMouseClick(window, x, y, button, movement);
        Refresh();
    };
    // Completes the chain from the action menu: the StopAppDetection callback of actions_ forwards
    // to this one and does nothing until it is set.
    form_->StopAppDetection = [this] { finder_->StopAppDetection(); };
}

void MainWindow::btnApplicationDetectClick() {
    if (!finder_) return;
    finder_->btnApplicationDetectClick();
    Refresh();
}

}  // namespace quillon::app
