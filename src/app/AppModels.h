#pragma once
// Control models the window shows that the window logic does not own yet: settings-page
// options of later parts and the title bar's profile controls (the process grid, its search box
// and the status bar belong to the window logic: TfmVidazoZ::procGrid). Defaults are the
// design values. UI thread only.

#include <string>

#include "ui/ComboBox.h"
#include "ui/Controls.h"
#include "ui/GlowButton.h"

namespace quillon::app {

// "Version: a.b.c.d", the project's version (AppVersion.cpp: only that file is rebuilt when the
// version changes).
const char* VersionLabelText();

struct AppModels {
    // optimisation tab
    ui::TCheckBox cbOptionShowBalloon{"cbOptionShowBalloon",
                                      "Beim Minimieren in den Infobereich der Taskleiste Nachricht anzeigen", true};
    ui::TCheckBox cbVLRD_AutoCheckUpdate{"cbVLRD_AutoCheckUpdate", "Automatisch auf Updates prüfen"};
    ui::TGlowButton btnRunAsWindowsTask{"btnRunAsWindowsTask", "Quillon mit Windows starten",
                                        "Startet Quillon mit dem Anmelden an Windows"};
    ui::TGlowButton btnVLRD_Update{"btnVLRD_Update", "Jetzt nach Update suchen"};
    ui::TGlowButton btnResetToDefault{"btnResetToDefault", "Einstellungen auf Standardwerte zurücksetzen"};
    ui::TLabel lblVLRD_Version{"lblVLRD_Version", VersionLabelText()};

    // title bar: profiles
    ui::TComboBox cbProfiles{"cbProfiles", "Standard", {"Standard"}, "Profil wählen"};
    ui::TGlowButton w7btnChangeToProfile{"w7btnChangeToProfile", "", "Dieses Profil ausführen"};
    ui::TGlowButton w7btnSaveProfile{"w7btnSaveProfile", "", "Profil speichern"};
    ui::TGlowButton w7btnDeleteProfile{"w7btnDeleteProfile", "", "Profil löschen"};
    ui::TGlowButton w7btnResetProfile{"w7btnResetProfile", "", "Profil zurücksetzen"};
    ui::TLabel lblQuillonStatus{"lblQuillonStatus"};  // the active profile, in the caption row
};

}  // namespace quillon::app
