/*
 * Keeps the action menu as one flat list, filled in the constructor and afterwards changed only
 * through the flags of its items. Item names are the key that ties everything together: lookups,
 * mode rules and list kinds compare the same literals, so a spelling such as "miSupress" has to
 * change everywhere at once. Enabling by mode and setting the check mark each recompute their
 * flag, so both can run again each time the menu opens.
 */
#include "ui/actions/ActionMenu.h"

#include "ui/modes/WorkingMode.h"

namespace quillon::ui {

namespace {

TActionMenuItem Item(const char* name, const char* caption, const char* hint, int image) {
    TActionMenuItem i;
    i.Name = name;
    i.Caption = caption;
    i.Hint = hint;
    i.ImageIndex = image;
    return i;
}

// Separators carry names too, so that SetVisible can hide one together with the item it sets
// apart.
TActionMenuItem Separator(const char* name) {
    TActionMenuItem i;
    i.Name = name;
    i.Separator = true;
    return i;
}

}  // namespace

TActionMenu::TActionMenu() {
    Items = {
        Item("miBoostAndProtect", "Schützen && Beschleunigen",
             "Sorgt dafür, dass die Anwenung mehr Rechenpower und ausreichend Speicher erhält", 0),
        Item("miSupress", "Zügeln", "", 4),
        Item("miIgnore", "Ignorieren", "Diese Anwendung wird nicht angetastet", 1),
        Separator("N1"),
        Item("miShrink", "Jetzt schrumpfen", "", 5),
        Separator("N2"),
        Item("miSuperBoost", "Super-Beschleunigen",
             "Eine einzelne Anwendung kann eine sehr starke Beschleunigung erhalten ", 2),
        Separator("N3"),
        Item("miGoogleSuche", "Google-Suche...", "", 8),
        Item("miVirusCheck", "Virus-Check...", "", 7),
        Separator("N4"),
        Item("miSuspend", "Schlafen lassen/Aufwecken", "Friert die Anwendung ein oder weckt sie wieder auf", 10),
        Separator("miCancelBreak"),
        Item("miCancel", "Abbruch", "", 12),
    };
}

// The pointer leads into Items and becomes invalid when that vector reallocates.
TActionMenuItem* TActionMenu::Find(std::string_view name) {
    for (TActionMenuItem& i : Items)
        if (i.Name == name) return &i;
    return nullptr;
}

const TActionMenuItem* TActionMenu::Find(std::string_view name) const {
    for (const TActionMenuItem& i : Items)
        if (i.Name == name) return &i;
    return nullptr;
}

bool TActionMenu::IsEnabled(std::string_view name) const {
    const TActionMenuItem* i = Find(name);
    // An unknown name counts as disabled, while the setters below silently ignore it.
    return i && i->Enabled;
}

void TActionMenu::SetEnabled(std::string_view name, bool enabled) {
    if (TActionMenuItem* i = Find(name)) i->Enabled = enabled;
}

void TActionMenu::SetVisible(std::string_view name, bool visible) {
    if (TActionMenuItem* i = Find(name)) i->Visible = visible;
}

void TActionMenu::EnableForMode(int mode, bool onlyProtect) {
    // Separators and miCancel are skipped because ItemOfferedInMode returns false for them and
    // would disable them.
    for (TActionMenuItem& i : Items)
        if (!i.Separator && i.Name != "miCancel") i.Enabled = ItemOfferedInMode(i.Name, mode, onlyProtect);
}

void TActionMenu::CheckListItem(TListKind kind) {
    const std::string_view checked = ListItemName(kind);
    // Assigns every item, so an earlier mark is cleared in the same pass. The empty check keeps
    // None from matching an item without a name.
    for (TActionMenuItem& i : Items) i.Checked = !checked.empty() && i.Name == checked;
}

std::string_view ListItemName(TListKind kind) {
    switch (kind) {
        case TListKind::ProtectAndBoost: return "miBoostAndProtect";
        case TListKind::Ignore: return "miIgnore";
        case TListKind::Suppress: return "miSupress";
        case TListKind::SuperBoost: return "miSuperBoost";
        case TListKind::None: break;
    }
    return {};
}

// In Profi with onlyProtect set, boost, shrink, search and virus check remain; Experte adds
// miSuspend, which ignores the option.
bool ItemOfferedInMode(std::string_view name, int mode, bool onlyProtect) {
    const bool profi = mode == kModeProfi, expert = mode == kModeExperte;
    if (name == "miBoostAndProtect") return profi || expert;
    if (name == "miSupress" || name == "miSuperBoost") return expert && !onlyProtect;
    if (name == "miIgnore") return (profi || expert) && !onlyProtect;
    if (name == "miSuspend") return expert;
    if (name == "miShrink" || name == "miGoogleSuche" || name == "miVirusCheck") return true;
    return false;
}

std::string DisplayCaption(std::string_view caption) {
    std::string out;
    out.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            // The bounds test comes first, so a trailing "&" is dropped without reading past the
            // end. Pairs are taken from the left: "&&&Ja" becomes "&Ja".
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                // Steps over the second "&" of the pair, which would otherwise be read as the
                // start of another mark.
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

}  // namespace quillon::ui
