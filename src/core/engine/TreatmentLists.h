#pragma once
// The four treatment lists (grids of the settings page), their lower-cased membership forms,
// and the fixed always-skip list. UI thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/WindowFlags.h"
#include "platform/Locale.h"
#include "ui/StringGrid.h"

namespace quillon {

enum class TListKind : std::uint8_t {
    None = 0,
    Ignore = 1,
    Suppress = 2,
    ProtectAndBoost = 3,
    SuperBoost = 4,
};

std::string GetListName(TListKind kind);
// File suffix of a list's file in a profile ("_pab.vlmo", ...); empty for None.
std::string GetListFileSuffix(TListKind kind);

// The always-skip entries, ";"-separated, before lower-casing. Besides the system's own
// processes they name our executables and the maker's installation folder, so the engine never
// treats Quillon itself.
inline constexpr std::string_view kAlwaysSkipText =
    "svchost;MsMpEng;Memory Compression;Idle;\\Quillon.exe;\\quillon-diag.exe;\\Velmora\\";

class TTreatmentLists {
public:
    TTreatmentLists(const ILocale& locale, TWindowFlags& flags);

    // ---- the grids (owned), two columns "# " / "Name" with a header row ----
    ui::TStringGrid gridIgnore;
    ui::TStringGrid gridSuppress;
    ui::TStringGrid gridProtectAndBoost;
    ui::TStringGrid gridSuperBoost;

    ui::TStringGrid& GridOf(TListKind kind);
    // The grid with that control name, or nullptr.
    ui::TStringGrid* GridByName(std::string_view name);

    // ---- membership tests on an executable path ----
    bool IsAlwaysSkipped(std::string_view path) const;
    bool IsInIgnoreList(std::string_view path) const;
    bool IsInBoostList(std::string_view path) const;
    bool IsInSuppressList(std::string_view path) const;
    bool IsInSuperBoostList(std::string_view path) const;
    TListKind GetListKind(std::string_view path) const;

    // Same tests on a path that is already lower-cased (the refresh lowers each path once).
    bool IsAlwaysSkippedLower(std::string_view lowerPath) const;
    bool IsInIgnoreListLower(std::string_view lowerPath) const;
    bool IsInBoostListLower(std::string_view lowerPath) const;
    bool IsInSuppressListLower(std::string_view lowerPath) const;
    bool IsInSuperBoostListLower(std::string_view lowerPath) const;

    // ---- grid operations ----
    void AddToListGrid(std::string_view path, ui::TStringGrid& grid);
    void RemoveFromListGrid(ui::TStringGrid& grid, std::string_view path);
    void ClearListGrids();
    // Deletes the clicked entry of an enabled grid; a disabled grid changes nothing.
    void gridProtectAndBoostDblClickCell(ui::TStringGrid& sender, int aRow, int aCol);

    void ConstructIgnoreString();
    void ConstructBoostString();
    void ConstructSuppressString();
    void ConstructSuperBoostString();
    void ConstructAllStrings();
    // Rebuilds the membership form that belongs to `grid`.
    void ConstructStringOf(const ui::TStringGrid& grid);

    // ---- membership forms (lower-cased) ----
    const std::vector<std::string>& FSkipstring() const { return skip_; }
    const std::vector<std::string>& FBoostString() const { return boost_; }
    const std::vector<std::string>& FSuppressString() const { return suppress_; }
    const std::string& FSuperBoostString() const { return superBoost_; }
    const std::vector<std::string>& FAlwaysSkipstring() const { return alwaysSkip_; }

    // Counts the rebuilds of the lists' lower-case forms: a membership learnt at one generation
    // holds until the next.
    std::uint64_t Generation() const { return generation_; }

private:
    std::vector<std::string> BuildForm(const ui::TStringGrid& grid) const;
    static bool AnyEntryContains(const std::vector<std::string>& entries, std::string_view lowerPath);

    const ILocale& locale_;  // not owned
    TWindowFlags& flags_;    // not owned
    std::vector<std::string> skip_;
    std::vector<std::string> boost_;
    std::vector<std::string> suppress_;
    std::string superBoost_;
    std::vector<std::string> alwaysSkip_;
    std::uint64_t generation_ = 0;
};

// Sets a grid up as an empty list grid: two columns, the header row "# " / "Name".
void InitListGrid(ui::TStringGrid& grid);

}  // namespace quillon
