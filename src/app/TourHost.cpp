// The guided tour in the window: the steps of Tutor.ini beside the program, the bubble that
// points at a control of the page that shows, the tour button, the first-start tour, and the
// help pages installed beside the program.
#include "MainWindow.h"

#include <shellapi.h>
#include <shlwapi.h>

#include "HostCommon.h"
#include "ui/actions/ActionLinks.h"
#include "win32/platform/Win32Autostart.h"
#include "win32/ui/Dpi.h"
#include "win32/util/WinString.h"

namespace quillon::app {

namespace {

// The folder of the running program, with a trailing backslash.
std::wstring ProgramFolder() {
    std::wstring path = win32::ToWide(win32::OwnProgramPath());
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The child windows a step may point at, by the name of their control.
struct ChildName {
    int id;
    const char* name;
};
constexpr ChildName kChildNames[] = {
    {kIdSearch, "edtSearch"}, {kIdSpin, "sedtOptimizeTimer"}, {kIdHotkey, "edtHKOptimize"}, {kIdProfiles, "cbProfiles"}};

}  // namespace

void MainWindow::CreateTour() {
    tour_ = std::make_unique<ui::TTour>();
    tour_->lists = ui::LoadTourFile(win32::ToUtf8(ProgramFolder()) + ui::kTourFileName);
    // The bubble's window is made when the tour first shows a step (most starts show none).

    ui::TTourView& v = tour_->view;
    v.IsShowing = [this] { return bubble_ && bubble_->IsShowing(); };
    v.Close = [this] {
        if (bubble_) bubble_->Hide();
        tourControl_.clear();
    };
    v.Show = [this](const ui::TAssistentEntry& step) { ShowTourStep(step); };
    v.ExpandWindow = [this] { form_->SetWindowWidth(ui::TWidthKind::Expand); };
    v.OpenUrl = [this](const std::string& url) {
        const std::string local = ui::LocalHelpPage(url, actions_->HelpBase);
        if (!local.empty() && OpenLocalHelp(local)) return;
        ShellExecuteW(nullptr, L"open", win32::ToWide(url).c_str(), nullptr, nullptr, SW_SHOW);  // failures ignored
    };

    // A change of page closes the bubble and switches the list.
    form_->IsTourPopupShowing = v.IsShowing;
    form_->CloseTourPopup = v.Close;
    form_->SetTourList = [this](ui::TTourList list) { tour_->SetTourList(list); };
}

void MainWindow::ShowPage(ui::TQuillonMode page) {
    if (Width() < win32::Scale(2 * ui::kFormMinWidth, dpi_)) form_->SetWindowWidth(ui::TWidthKind::Expand);
    if (page == ui::TQuillonMode::qnmSettingsOptions || page == ui::TQuillonMode::qnmSettingsLists)
        form_->pcSettings.SetActivePageIndex(page == ui::TQuillonMode::qnmSettingsLists ? ui::kTabGeneral : ui::kTabOptimize);
    form_->Cards.SetActiveCardIndex(ui::CardOfMode(page));
    Relayout();
    Refresh();
    UpdateWindow(hwnd_);
}

void MainWindow::StartTour() {
    tour_->btnStartAssistentClick();
    Refresh();
}

bool MainWindow::EnsureTourBubble() {
    if (bubble_) return true;
    if (bubbleFailed_) return false;
    auto bubble = std::make_unique<win32::TourBubble>();
    if (!bubble->Create(hwnd_)) {
        bubbleFailed_ = true;  // no bubble: the tour shows nothing
        return false;
    }
    bubble_ = std::move(bubble);
    bubble_->OnNext = [this] {
        tour_->lblNextTutorTopicClick();
        Refresh();
    };
    bubble_->OnClose = [this] { tour_->popiButtonClick(0); };
    bubble_->OnAnchor = [this](const std::string& anchor) { tour_->htmlPopiInfoAnchorClick(anchor); };
    return true;
}

void MainWindow::ShowTourStep(const ui::TAssistentEntry& step) {
    if (!EnsureTourBubble()) return;
    // The window has just been widened: its controls are where the new layout puts them.
    Relayout();
    UpdateWindow(hwnd_);
    RECT target{};
    if (const auto r = TourTargetRect(step.aControl)) {
        target = *r;
    } else {
        // A control that is not shown (a picture of the other look, a page off screen): the
        // bubble points at the window's middle.
        RECT w{};
        GetWindowRect(hwnd_, &w);
        const POINT c{(w.left + w.right) / 2, (w.top + w.bottom) / 2};
        target = RECT{c.x - 1, c.y - 1, c.x + 1, c.y + 1};
    }
    tourControl_ = step.aControl;
    bubble_->Show(step.aHeader, step.aHint, target, step.aPopupPosition, dpi_);
}

std::optional<RECT> MainWindow::TourTargetRect(const std::string& name) const {
    // A control that its own state hides (a button shown only while a check runs, a label of
    // a switched-off option) is pointed at where it appears; a control of another page is not.
    auto onScreen = [this](const ui::TBounds& b) -> std::optional<RECT> {
        if (b.Width <= 0 || b.Height <= 0) return std::nullopt;
        RECT r{win32::Scale(b.Left, dpi_), win32::Scale(b.Top, dpi_), win32::Scale(b.Right(), dpi_),
               win32::Scale(b.Bottom(), dpi_)};
        MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    auto windowRect = [](HWND w) -> std::optional<RECT> {
        if (!w || !IsWindowVisible(w)) return std::nullopt;
        RECT r{};
        GetWindowRect(w, &r);
        return r;
    };
    if (win32::Widget* w = host_.FindByName(name)) {
        if (w->visibleWhen && !w->visibleWhen()) return std::nullopt;
        return onScreen(w->Bounds());
    }
    if (name == "gridProcesses") return windowRect(grid_ ? grid_->hwnd() : nullptr);
    for (const ChildName& c : kChildNames) {
        if (name != c.name) continue;
        for (const ChildSlot& slot : children_)
            if (slot.id == c.id) return windowRect(slot.control->hwnd());
    }
    // HTML labels; the result box of the virus page shows its text in a label of its own.
    const std::string label = name == "mmoVirusResult" ? "mmoVirusResultView" : name;
    for (const HtmlSlot& h : html_) {
        if (h.binding->name() != label) continue;
        if (h.visible && !h.visible()) return std::nullopt;
        return onScreen(h.bounds());
    }
    return std::nullopt;
}

void MainWindow::SetHelpFile() {
    const std::wstring folder = ProgramFolder() + L"help\\";
    helpFolder_ = PathIsDirectoryW(folder.c_str()) ? folder : std::wstring();
    actions_->OpenLocalHelp = [this](const std::string& page) { return OpenLocalHelp(page); };
}

bool MainWindow::OpenLocalHelp(const std::string& page) const {
    if (helpFolder_.empty()) return false;
    const std::size_t hash = page.find('#');
    const std::wstring file = helpFolder_ + win32::ToWide(page.substr(0, hash));
    if (!PathFileExistsW(file.c_str())) return false;
    // As a file address, so that the browser keeps the part after "#".
    wchar_t url[2084];  // the longest address the shell takes
    DWORD size = static_cast<DWORD>(std::size(url));
    if (FAILED(UrlCreateFromPathW(file.c_str(), url, &size, 0))) return false;
    std::wstring address(url, size);
    if (hash != std::string::npos) address += win32::ToWide(page.substr(hash));
    const auto rc = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOW));
    if (rc > 32) return true;
    // No handler for the address form: the file itself.
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOW)) > 32;
}

bool MainWindow::OnTourMessage(UINT msg, WPARAM wp) {
    if (!bubble_ || !bubble_->IsShowing()) return false;
    switch (msg) {
        case WM_KEYDOWN:
            if (wp != VK_ESCAPE) return false;
            tour_->popiButtonClick(0);
            return true;
        case WM_COMMAND:  // Esc in a child control
            if (LOWORD(wp) != IDCANCEL) return false;
            tour_->popiButtonClick(0);
            return true;
        case WM_WINDOWPOSCHANGED:
            if (!IsWindowVisible(hwnd_) || IsIconic(hwnd_)) {
                tour_->popiButtonClick(0);  // the window went to the tray or the task bar
            } else if (const auto r = TourTargetRect(tourControl_)) {
                bubble_->MoveTo(*r);
            }
            return false;
        default: return false;
    }
}

}  // namespace quillon::app
