/*
 * Maps pages to cards and back; the two settings pages share one card, and the tab tells them
 * apart.
 */
#include "ui/modes/Pages.h"

namespace quillon::ui {

int CardOfMode(TQuillonMode mode) {
    switch (mode) {
        case TQuillonMode::qnmHome: return kCardHome;
        case TQuillonMode::qnmVirus: return kCardVirus;
        case TQuillonMode::qnmSettingsOptions:
        case TQuillonMode::qnmSettingsLists: break;
    }
    return kCardSettings;
}

// The cast works only while both enums keep the same numbers for the same pages.
TTourList TourListOfMode(TQuillonMode mode) { return static_cast<TTourList>(static_cast<int>(mode)); }

std::optional<TQuillonMode> ModeAfterCardChange(int card, int tab) {
    switch (card) {
        case kCardHome: return TQuillonMode::qnmHome;
        case kCardVirus: return TQuillonMode::qnmVirus;
        // Any tab other than kTabOptimize counts as the lists page.
        case kCardSettings: return tab == kTabOptimize ? TQuillonMode::qnmSettingsOptions : TQuillonMode::qnmSettingsLists;
        default: return std::nullopt;
    }
}

std::optional<TQuillonMode> ModeAfterTabChange(int activeCard, int tab) {
    // A tab change behind another card must not switch the page.
    if (activeCard != kCardSettings) return std::nullopt;
    return tab == kTabOptimize ? TQuillonMode::qnmSettingsOptions : TQuillonMode::qnmSettingsLists;
}

}  // namespace quillon::ui
