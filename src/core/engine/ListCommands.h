#pragma once
// The action menu's list commands: put an application on a treatment list, take it off again,
// or move it there from another list, asking the user first where it matters. UI thread only.

#include <cstdint>

#include "engine/ProcessEngine.h"
#include "engine/TreatmentLists.h"
#include "ui/dialog/MessageDialogs.h"

namespace quillon {

class TListCommands {
public:
    TListCommands(TProcessEngine& engine, TTreatmentLists& lists, TMessageDialogs& messages);

    // Each works on process `pid` (the action menu's tag).
    void miBoostAndProtectClick(std::uint32_t pid) { Run(TListKind::ProtectAndBoost, pid); }
    void miIgnoreClick(std::uint32_t pid) { Run(TListKind::Ignore, pid); }
    void miSuperBoostClick(std::uint32_t pid) { Run(TListKind::SuperBoost, pid); }
    void miSupressClick(std::uint32_t pid) { Run(TListKind::Suppress, pid); }

    void Run(TListKind own, std::uint32_t pid);

private:
    TProcessEngine& engine_;     // not owned
    TTreatmentLists& lists_;     // not owned
    TMessageDialogs& messages_;  // not owned
};

}  // namespace quillon
