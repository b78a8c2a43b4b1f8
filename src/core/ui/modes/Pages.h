#pragma once
// The pages of the main window: which card and settings tab show which page, and which page
// follows a change of card or tab.

#include <optional>

namespace quillon::ui {

enum class TQuillonMode { qnmHome = 0, qnmVirus = 1, qnmSettingsOptions = 2, qnmSettingsLists = 3 };

inline constexpr int kCardHome = 0;
inline constexpr int kCardVirus = 1;
inline constexpr int kCardSettings = 2;
inline constexpr int kTabOptimize = 0;  // tsOptimize "Optimierung"
inline constexpr int kTabGeneral = 1;   // tsGeneral "Behandlung von Anwendungen"

// The tour list that belongs to a page (FHomeAssistent, FVirusAssistent, ...), by page order.
enum class TTourList { Home = 0, Virus = 1, SettingsOptions = 2, SettingsLists = 3 };

int CardOfMode(TQuillonMode mode);
TTourList TourListOfMode(TQuillonMode mode);

// The page after the card panel switched to `card` while the settings tabs show `tab`;
// nothing for an unknown card.
std::optional<TQuillonMode> ModeAfterCardChange(int card, int tab);
// The page after the settings tab changed to `tab`; nothing unless the settings card shows.
std::optional<TQuillonMode> ModeAfterTabChange(int activeCard, int tab);

}  // namespace quillon::ui
