#pragma once
// The working modes (position of the slider tbRookieExpoeriencedExpert): names, tick colours and
// the label text.

#include <string>

#include "ui/Color.h"

namespace quillon::ui {

inline constexpr int kModeBasis = 0;
inline constexpr int kModeProfi = 1;
inline constexpr int kModeExperte = 2;

inline constexpr const char* kWorkingModeHint = "Arbeitsweise legt fest, welche Funktionen zur Verfügung stehen.";

// "Basis", "Profi", "Experte"; empty for any other position.
std::string ModeName(int position);
// #008000, #FEBC76, #FF0000; black for any other position.
TColor ModeTickColor(int position);
// "Arbeitsweise: " + the name.
std::string ModeOfOperationText(int position);

}  // namespace quillon::ui
