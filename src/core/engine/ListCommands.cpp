/*
 * Carries out one list command on one process: it finds the row, reads which list the process name
 * is on now, and adds, removes or moves the name. The command of the list a name is already on
 * takes it off again, so a command acts as a toggle. Questions come before the first change, so a
 * refusal leaves both lists as they were. A changed grid is followed by ConstructStringOf for that
 * same grid.
 */
#include "engine/ListCommands.h"

#include "util/Format.h"
#include "util/Text.h"

namespace quillon {

namespace {

struct TCommandTexts {
    TMessageID id = -1;         // -1: no warning
    const char* warning = "";   // formatted with the list name, the display name and the verb
    const char* listName = "";
    const char* verb = "";
};

TCommandTexts TextsOf(TListKind own) {
    static constexpr const char* kRareWarning =
        "WARNUNG: Das <b>%s</b> einer Anwendung kann sich in sehr seltenen Fällen <u>negativ</u> auf "
        "<i>Leistung</i> und <i>Stabilität</i> auswirken.<br><br>Möchten Sie die Anwendung <b>%s</b> %s?";
    static constexpr const char* kWarning =
        "WARNUNG: Das <b>%s</b> einer Anwendung kann sich <u>negativ</u> auf <i>Leistung</i> und "
        "<i>Stabilität</i> auswirken.<br><br>Möchten Sie die Anwendung <b>%s</b> %s?";
    switch (own) {
        case TListKind::ProtectAndBoost:
            return {kMsgIdBoostWarning, kRareWarning, "Schützen & Beschleunigen", "schützen und beschleunigen"};
        case TListKind::SuperBoost:
            return {kMsgIdSuperBoostWarning, kWarning, "Super-Beschleunigen", "super-beschleunigen"};
        case TListKind::Suppress: return {kMsgIdSuppressWarning, kWarning, "Zügeln", "zügeln"};
        case TListKind::Ignore:
        case TListKind::None: break;
    }
    // The default id of -1 makes Run skip the warning, so putting an application on the Ignore
    // list asks nothing beforehand.
    return {};
}

}  // namespace

TListCommands::TListCommands(TProcessEngine& engine, TTreatmentLists& lists, TMessageDialogs& messages)
    : engine_(engine), lists_(lists), messages_(messages) {}

void TListCommands::Run(TListKind own, std::uint32_t pid) {
    if (own == TListKind::None) return;
    const int index = engine_.FindProcessIndex(pid);
    if (index < 0) return;
    const TProcessInfo& row = engine_.FProcessInfoList[index];
    // Lists are keyed by this name and not by the pid. The copy also means that nothing after the
    // dialogs reads the table row again.
    const std::string p = row.processName;
    // The name comes from the process; it goes into mark-up as plain text.
    const std::string d = HtmlEscape(ProcessDisplayName(row));
    const TListKind k = lists_.GetListKind(p);
    const TCommandTexts texts = TextsOf(own);

    // Taking a name off its own list skips this warning. A move can ask twice: for a name on
    // Suppress, the SuperBoost command first shows its warning here and then the move question
    // below.
    if (k != own && texts.id >= 0) {
        // Markers of the template are replaced before the name goes in: a name with "(fe)" in
        // it stays text. Only Ja goes on; a closed dialog or any other stored answer does not.
        const TMessageText warning = FormatMessageText(
            texts.warning, {std::string_view(texts.listName), std::string_view(d), std::string_view(texts.verb)});
        if (messages_.MsgQuestionWithID(warning, texts.id, ui::mrNo, true, 30, ui::mrNo) != ui::mrYes) return;
    }

    ui::TStringGrid& ownGrid = lists_.GridOf(own);
    if (k == TListKind::None) {
        lists_.AddToListGrid(p, ownGrid);
        lists_.ConstructStringOf(ownGrid);
    } else if (k == own) {
        lists_.RemoveFromListGrid(ownGrid, p);
        lists_.ConstructStringOf(ownGrid);
    } else {
        // The target list's name is joined into the template first, so two markers remain and are
        // filled in order: the display name, then the list the name is on now.
        const TMessageText moveText = FormatMessageText(
            "Die Anwendung <b>%s</b> ist bereits in der Liste <b>%s</b> enthalten!<br><br>Möchten Sie die "
            "Anwendung stattdessen in die Liste <b>" + GetListName(own) + "</b> übernehmen?",
            {std::string_view(d), std::string_view(GetListName(k))});
        if (messages_.MsgQuestion(moveText) != ui::mrYes) return;
        ui::TStringGrid& otherGrid = lists_.GridOf(k);
        // The name leaves the old list before it enters the new one, so it is not on both in
        // between.
        lists_.RemoveFromListGrid(otherGrid, p);
        lists_.ConstructStringOf(otherGrid);
        lists_.AddToListGrid(p, ownGrid);
        lists_.ConstructStringOf(ownGrid);
    }
}

}  // namespace quillon
