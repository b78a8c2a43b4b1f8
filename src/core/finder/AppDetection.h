#pragma once
// The application finder: while the finder button is down, the system-wide mouse hook reports
// every mouse event; the process owning the window under the pointer is selected in the process
// grid, and a right click on that window opens the action menu for it. Closing the menu ends the
// finder. UI thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "hook/MouseHook.h"
#include "mainwindow/TfmVidazoZ.h"
#include "ui/GlowButton.h"
#include "ui/actions/GridActions.h"

namespace quillon::finder {

inline constexpr const char* kHookLibraryFileName = "Hooklet.dll";
inline constexpr const char* kFinderHowToText =
    "<B><U>So geht's:</U></B> Anwendung ggf. starten und in den Vordergrund holen.</b><br><br>Mauszeiger über das "
    "Anwendungsfenster bewegen und darauf rechtsklicken.";
inline constexpr int kFinderHowToMessageID = 30;
inline constexpr const char* kHookFileMissingText =
    "Die erforderliche Datei \"%s\" wurde nicht gefunden. Die Funktion ist dadurch nicht verfügbare";
inline constexpr std::uint64_t kNoWindow = ~std::uint64_t{0};
inline constexpr std::size_t kMaxTitleChars = 512;

// What the finder needs from the windowing system. Window handles are handle values.
class IFinderPlatform {
public:
    virtual ~IFinderPlatform() = default;
    // The parent, or the owner of an owned top-level window; 0 when none.
    virtual std::uint64_t ParentWindow(std::uint64_t window) = 0;
    virtual bool IsWindowVisible(std::uint64_t window) = 0;
    virtual std::uint32_t WindowProcessId(std::uint64_t window) = 0;
    virtual std::uint32_t CurrentProcessId() = 0;
    // At most kMaxTitleChars characters, UTF-8.
    virtual std::string WindowTitle(std::uint64_t window) = 0;
    // False when the window has no rectangle.
    virtual bool WindowTopLeft(std::uint64_t window, int& x, int& y) = 0;
    // A file (links followed), not a folder.
    virtual bool FileExists(const std::string& path) = 0;
    // The normal arrow cursor becomes a copy of the help cursor; false with the system's error set.
    virtual bool ReplaceArrowCursor() = 0;
    // The system reloads every cursor from the user's settings.
    virtual bool RestoreSystemCursors() = 0;
    // The system's text for the last error of the calling thread.
    virtual std::string LastErrorText() = 0;
};

class TAppDetection {
public:
    // Not owned; all outlive this object.
    TAppDetection(TfmVidazoZ& fm, ui::TGridActions& actions, ui::TGlowButton& btnApplicationDetect,
                  hook::TMouseHook& AppDetectionHook, IFinderPlatform& platform);
    TAppDetection(const TAppDetection&) = delete;
    TAppDetection& operator=(const TAppDetection&) = delete;

    // The program's folder, ending with a path separator.
    std::string FApplicationPath;

    // ---- host hooks (each may stay empty) ----
    // Shows the action menu (its items already set) at the screen point, modal; the name of the
    // chosen item, "" when dismissed.
    std::function<std::string(int x, int y)> ShowMenuAt;
    std::function<void(const std::string& caption)> SetCaption;
    // The search box's text changed (the grid has moved its selection already).
    std::function<void()> SearchTextChanged;

    // Called after the button's Down state was flipped by the click.
    void btnApplicationDetectClick();
    bool StartAppDetection();
    bool StopAppDetection();
    void AppDetectionHookMouseMove(std::uint64_t sourceWindow, int x, int y);
    void AppDetectionHookMouseClick(std::uint64_t sourceWindow, int x, int y, hook::TMouseButton button,
                                    hook::TMouseButtonMovement movement);

    bool Active() const noexcept { return hook_.Active(); }
    std::uint32_t FDetectedPID = 0;
    std::string FDetectedExecutable;
    std::uint64_t FprevWindow = kNoWindow;

private:
    void SelectPidCell(std::uint32_t pid);
    bool menuUp_ = false;  // the action menu a right click opened is up

    TfmVidazoZ& fm_;
    ui::TGridActions& actions_;
    ui::TGlowButton& button_;
    hook::TMouseHook& hook_;
    IFinderPlatform& platform_;
};

}  // namespace quillon::finder
