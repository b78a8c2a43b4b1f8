#pragma once
// The control models of the settings page, the title bar's profile controls and the home page's
// grids and labels that the window shows. Defaults are the design values. They live here until
// the window logic owns them; the host binds whatever instance it is given. UI thread only.

#include <string>

#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Controls.h"
#include "ui/GlowButton.h"
#include "ui/HotKeyField.h"
#include "ui/RealTrackBar.h"
#include "ui/SpinEdit.h"
#include "ui/StringGrid.h"

namespace quillon::app {

struct AppModels {
    // working mode and tray (the window logic's own models when it has them)
    ui::TTrackBar tbRookieExpoeriencedExpert{"tbRookieExpoeriencedExpert", 0, 2, 1};
    ui::TTrayIcon TrayIcon1{"TrayIcon1", "Velmora Quillon Pro", false, false, 2};

    // optimisation tab
    ui::TCheckBox cbAutoOptimizeRegistered{"cbAutoOptimizeRegistered",
                                           "<b>Automatisch optimieren</b> bei Speicherauslastung"};
    ui::TRealTrackBar tbMemoryLimitRegistered{"tbMemoryLimitRegistered", 35, 90, 70, 5, 5, "%g %%", "%.2f",
                                              "Stellen Sie ein, ab welcher Speicherauslastung automatisch eine "
                                              "Optimierung ausgeführt werden soll,",
                                              true, false};
    ui::TRealTrackBar tbCPULimitRegistered{"tbCPULimitRegistered", 5, 70, 40, 5, 5, "%g %%", "%.2f",
                                           "Welche Auslastung der CPU darf höchsten vorliegen, damit eine "
                                           "automatische Optimierung ausgeführt.",
                                           true, false};
    ui::TLabel lblMaxCPULimit{"lblMaxCPULimit",
                              "<b>CPU Auslastung</b> die <u>maximal</u> vorliegen darf, damit optimiert wird"};
    ui::TSpinEdit sedtOptimizeTimer{"sedtOptimizeTimer", 10, 600, "60", false};
    ui::TLabel lblAllSeconds{"lblAllSeconds", "alle Sek."};
    ui::TCheckBox cbHotkeyOptimize{"cbHotkeyOptimize", "Tastaturkürzel aktivieren"};
    ui::THotKeyField edtHKOptimize{"edtHKOptimize", 0x4000 | 0x8000 | 'O', 0,
                                   "Hotkey für Optimieren|Mit dieser Tastenkombination können Sie die Optimierung "
                                   "aufrufen"};
    ui::TCheckBox cbOptionShowBalloon{"cbOptionShowBalloon",
                                      "Beim Minimieren in den Infobereich der Taskleiste Nachricht anzeigen", true};
    ui::TCheckBox cbVLRD_AutoCheckUpdate{"cbVLRD_AutoCheckUpdate", "Automatisch auf Updates prüfen"};
    ui::TGlowButton btnRunAsWindowsTask{"btnRunAsWindowsTask", "Quillon mit Windows starten",
                                        "Startet Quillon mit dem Anmelden an Windows"};
    ui::TGlowButton btnVLRD_Update{"btnVLRD_Update", "Jetzt nach Update suchen"};
    ui::TGlowButton btnResetMessageIDArray{"btnResetMessageIDArray", "Ausgeblendete Nachrichten reaktivieren", "",
                                           false, false, true, false};
    ui::TGlowButton btnResetToDefault{"btnResetToDefault", "Einstellungen auf Standardwerte zurücksetzen"};
    ui::TLabel lblVLRD_Version{"lblVLRD_Version", "Version: 1.0.0.1"};

    // lists tab
    ui::TCheckBox cbOnlyBoostAndProtect{"cbOnlyBoostAndProtect",
                                        "Nur <b>\"Schützen & Beschleunigen\"</b> berücksichtigen. (<a "
                                        "href=\"protect-liste\">zur Liste...</a>)"};
    ui::TStringGrid gridProtectAndBoost{"gridProtectAndBoost", 2, 1};
    ui::TStringGrid gridIgnore{"gridIgnore", 2, 1};
    ui::TStringGrid gridSuppress{"gridSuppress", 2, 1};
    ui::TStringGrid gridSuperBoost{"gridSuperBoost", 2, 1};

    // title bar: profiles
    ui::TComboBox cbProfiles{"cbProfiles", "Standard", {"Standard"}, "Profil wählen"};
    ui::TGlowButton w7btnChangeToProfile{"w7btnChangeToProfile", "", "Dieses Profil ausführen"};
    ui::TGlowButton w7btnSaveProfile{"w7btnSaveProfile", "", "Profil speichern"};
    ui::TGlowButton w7btnDeleteProfile{"w7btnDeleteProfile", "", "Profil löschen"};
    ui::TGlowButton w7btnResetProfile{"w7btnResetProfile", "", "Profil zurücksetzen"};

    // home page
    ui::TStringGrid gridProcesses{"gridProcesses", 7, 1};
    std::string edtSearch;
    ui::TLabel lblMostMem{"lblMostMem", "Ermittle höchste Speicher-Belastung..."};
    ui::TLabel lblMostCPUNeeded{"lblMostCPUNeeded", "Ermittle höchste CPU-Belastung..."};
    std::string statusInfo = "<b>Info:</b>";
    std::string statusPath;
    bool busy = false;  // an optimisation is running: the progress indicator shows

    AppModels() {
        for (ui::TStringGrid* g : {&gridProtectAndBoost, &gridIgnore, &gridSuppress, &gridSuperBoost}) {
            g->SetCell(0, 0, "# ");
            g->SetCell(1, 0, "Name");
            g->SetColWidth(0, 34);
        }
        const char* headers[] = {"#", "", "Name", "Urspr. belegt", "Akt. belegt", "Info", ""};
        const int widths[] = {44, 32, 99, 64, 64, 120, 64};
        for (int c = 0; c < 7; ++c) {
            gridProcesses.SetCell(c, 0, headers[c]);
            gridProcesses.SetColWidth(c, widths[c]);
        }
    }
};

}  // namespace quillon::app
