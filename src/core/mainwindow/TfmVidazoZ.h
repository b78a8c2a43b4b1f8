#pragma once
// The main window's logic: owner of the program's state, the control models and the engine.
// Portable; the Win32 host binds its models to real controls. UI thread only.

#include <cstdint>

#include "engine/ProcessEngine.h"
#include "engine/TreatmentLists.h"
#include "engine/WindowFlags.h"
#include "mainwindow/PlatformServices.h"
#include "ui/Controls.h"

namespace quillon {

inline constexpr const char* kMainWindowCaption = "Velmora Quillon Pro";
inline constexpr int kMainWindowMinWidth = 510;   // pixels at 96 DPI
inline constexpr int kMainWindowMinHeight = 600;  // pixels at 96 DPI

class TfmVidazoZ {
public:
    explicit TfmVidazoZ(TPlatformServices services);
    TfmVidazoZ(const TfmVidazoZ&) = delete;
    TfmVidazoZ& operator=(const TfmVidazoZ&) = delete;

    // ---- control models ----
    ui::TTrackBar tbRookieExpoeriencedExpert{"tbRookieExpoeriencedExpert", 0, 2, 0};
    ui::TCheckBox cbOnlyBoostAndProtect{"cbOnlyBoostAndProtect"};
    ui::TLabel lblMostMem{"lblMostMem"};
    ui::TLabel lblMostCPUNeeded{"lblMostCPUNeeded"};
    ui::TTrayIcon TrayIcon1{"TrayIcon1"};

    // ---- state ----
    TWindowFlags flags;
    TTreatmentLists lists;
    TProcessEngine engine;

    // ---- operations ----
    void RefreshProcList(const IProcessListMonitor& monitor) { engine.RefreshProcList(monitor); }
    int FindProcessIndex(std::uint32_t pid) const { return engine.FindProcessIndex(pid); }

    const TPlatformServices& services() const { return services_; }

private:
    TPlatformServices services_;
};

}  // namespace quillon
