/*
 * Checks the lists that decide how an application is treated, and the lower-casing their
 * comparisons need. Grid rows hold the entries, and match strings built from the rows answer the
 * membership questions, so an edit of a row counts only after the strings are rebuilt. Some calls
 * rebuild them on their own, others leave it to the caller. Effective edits also clear a flag
 * shared with the fixture, which the tests set beforehand to see whether it was touched.
 */
#include <gtest/gtest.h>

#include "engine/TreatmentLists.h"

namespace quillon {
namespace {

// The lists work on the fixture's own flags object, which is how the tests see it being cleared.
// Locale and flags are declared first because the lists are built from them.
class ListsTest : public ::testing::Test {
protected:
    GermanLocale locale;
    TWindowFlags flags;
    TTreatmentLists lists{locale, flags};

    // AddToListGrid changes the grid alone, and the second call brings the match strings up to
    // date. Tests that look only at rows or flags leave the second step out.
    void Add(TListKind kind, const std::string& path) {
        lists.AddToListGrid(path, lists.GridOf(kind));
        lists.ConstructAllStrings();
    }
};

// The asked path has to be contained in an entry, not the other way round: the bare file name
// matches, while the longer path ending in .bak does not. An empty path needs its own rule, since
// an empty string is contained in every text.
TEST_F(ListsTest, MembershipIsEntryContainsPathCaseInsensitively) {
    Add(TListKind::ProtectAndBoost, "C:\\Program Files\\Mozilla Firefox\\FIREFOX.EXE");
    Add(TListKind::Ignore, "D:\\Tools\\a;b c\\Ünïcode.exe");
    struct Case {
        const char* path;
        bool boost;
        bool ignore;
    } cases[] = {
        {"c:\\program files\\mozilla firefox\\firefox.exe", true, false},
        {"firefox.exe", true, false},                  // a substring of a listed path counts as listed
        {"C:\\Program Files\\Mozilla Firefox\\firefox.exe.bak", false, false},
        {"D:\\TOOLS\\A;B C\\ÜNÏCODE.EXE", false, true},  // ";" and spaces match like any text
        {"", false, false},                             // an empty path names nothing
    };
    // Each path is put to both lists, so an entry that counted for the wrong list would show.
    for (const auto& c : cases) {
        EXPECT_EQ(lists.IsInBoostList(c.path), c.boost) << c.path;
        EXPECT_EQ(lists.IsInIgnoreList(c.path), c.ignore) << c.path;
    }
}

// The application stays on its earlier lists while it is added to stronger ones, so each step
// shows which list wins: super-boost, then protect, then ignore, then suppress.
TEST_F(ListsTest, ListKindOrderDecidesForApplicationsOnSeveralLists) {
    const std::string app = "C:\\app.exe";
    EXPECT_EQ(lists.GetListKind(app), TListKind::None);
    Add(TListKind::Suppress, app);
    EXPECT_EQ(lists.GetListKind(app), TListKind::Suppress);
    Add(TListKind::Ignore, app);
    EXPECT_EQ(lists.GetListKind(app), TListKind::Ignore);
    Add(TListKind::ProtectAndBoost, app);
    EXPECT_EQ(lists.GetListKind(app), TListKind::ProtectAndBoost);
    Add(TListKind::SuperBoost, app);
    EXPECT_EQ(lists.GetListKind(app), TListKind::SuperBoost);

    // List names carry a single ampersand, unlike the menu caption of the same treatment, which
    // doubles it. No list gives an empty name.
    EXPECT_EQ(GetListName(TListKind::None), "");
    EXPECT_EQ(GetListName(TListKind::Ignore), "Ignorieren");
    EXPECT_EQ(GetListName(TListKind::Suppress), "Zügeln");
    EXPECT_EQ(GetListName(TListKind::ProtectAndBoost), "Schützen & Beschleunigen");
    EXPECT_EQ(GetListName(TListKind::SuperBoost), "Super-Beschleunigen");
}

// Nothing is added to a list here, so the built-in rules decide alone. System names match anywhere
// in the path, even in a folder name. The program's own name is matched more narrowly, which is
// why quillonfan.exe is not skipped.
TEST_F(ListsTest, AlwaysSkipKeepsSystemProcessesAndQuillonItselfOut) {
    struct Case {
        const char* path;
        bool skipped;
    } cases[] = {
        {"", true},
        {"   ", true},
        {"C:\\Windows\\System32\\svchost.exe", true},
        {"C:\\my\\SVCHOST-copy\\tool.exe", true},  // substring anywhere
        {"C:\\ProgramData\\Microsoft\\Windows Defender\\MsMpEng.exe", true},
        {"Memory Compression", true},
        {"C:\\Program Files\\Velmora\\Quillon\\Quillon.exe", true},
        {"C:\\Users\\me\\Desktop\\QUILLON.EXE", true},
        {"C:\\Users\\me\\Desktop\\quillon-diag.exe", true},
        {"C:\\Program Files\\Velmora\\Other\\other.exe", true},
        {"C:\\Windows\\notepad.exe", false},
        {"C:\\Games\\quillonfan.exe", false},
    };
    for (const auto& c : cases) EXPECT_EQ(lists.IsAlwaysSkipped(c.path), c.skipped) << c.path;
}

// Covers numbering, duplicates and the flag together. The flag is cleared only when a row was
// really added, so a refused entry leaves it as it was.
TEST_F(ListsTest, AddNumbersRowsSkipsDuplicatesAndMarksPrioritiesStale) {
    auto& grid = lists.gridProtectAndBoost;
    flags.FFirstOptimizationAfterStartDone = true;
    lists.AddToListGrid("C:\\a.exe", grid);
    EXPECT_FALSE(flags.FFirstOptimizationAfterStartDone);
    lists.AddToListGrid("C:\\b.exe", grid);
    // Set again so that the two refused additions below can prove that they do not touch it.
    flags.FFirstOptimizationAfterStartDone = true;
    lists.AddToListGrid("c:\\A.EXE", grid);  // already listed: whole-text equality ignoring case
    lists.AddToListGrid("", grid);           // nothing to add
    EXPECT_TRUE(flags.FFirstOptimizationAfterStartDone);
    // Row 0 is the header, so two entries make three rows. Cell takes the column first: column 0
    // is the number, column 1 the path.
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(0, 1), "1");
    EXPECT_EQ(grid.Cell(1, 1), "C:\\a.exe");
    EXPECT_EQ(grid.Cell(0, 2), "2");
    EXPECT_EQ(grid.Cell(1, 2), "C:\\b.exe");

    // Numbers are not renumbered after a removal; the next row gets the row count.
    lists.RemoveFromListGrid(grid, "C:\\A.exe");
    // The removal found the entry although its letter case differs.
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 1), "2");
    // With header and one entry left, the row count is 2, so the new row is numbered 2 like the
    // one before it. The number therefore cannot identify an entry.
    lists.AddToListGrid("C:\\c.exe", grid);
    EXPECT_EQ(grid.Cell(0, 2), "2");
    EXPECT_EQ(grid.Cell(1, 2), "C:\\c.exe");
}

// The grid stays at header plus one row; the second addition overwrites the first instead of
// adding a row.
TEST_F(ListsTest, SuperBoostHoldsOneApplicationTheLastAddedReplacesIt) {
    Add(TListKind::SuperBoost, "C:\\first.exe");
    Add(TListKind::SuperBoost, "C:\\second.exe");
    EXPECT_EQ(lists.gridSuperBoost.RowCount(), 2);
    EXPECT_EQ(lists.FSuperBoostString(), "c:\\second.exe");
    EXPECT_FALSE(lists.IsInSuperBoostList("C:\\first.exe"));
    EXPECT_TRUE(lists.IsInSuperBoostList("C:\\SECOND.exe"));
}

TEST_F(ListsTest, SuperBoostFormIsTrimmedAndEmptyFormMatchesNothing) {
    // Writing the cell directly bypasses AddToListGrid, so the blanks and the tab get into the
    // grid and the rebuild has to trim them.
    lists.gridSuperBoost.SetCell(1, 1, "  C:\\Spaced.exe \t");
    lists.ConstructSuperBoostString();
    EXPECT_EQ(lists.FSuperBoostString(), "c:\\spaced.exe");
    lists.gridSuperBoost.SetCell(1, 1, "");
    lists.ConstructSuperBoostString();
    EXPECT_FALSE(lists.IsInSuperBoostList("anything"));
}

// Clearing empties the cells but keeps the rows: header and three entries remain four rows. The
// match strings are renewed by the call itself, as the lookups right after it show.
TEST_F(ListsTest, ClearKeepsRowsAndTheNextAddFillsTheLastEmptyRow) {
    for (const char* p : {"C:\\a.exe", "C:\\b.exe", "C:\\c.exe"}) Add(TListKind::Ignore, p);
    Add(TListKind::SuperBoost, "C:\\s.exe");
    lists.ClearListGrids();
    EXPECT_EQ(lists.gridIgnore.RowCount(), 4);
    EXPECT_FALSE(lists.IsInIgnoreList("C:\\a.exe"));
    EXPECT_FALSE(lists.IsInSuperBoostList("C:\\s.exe"));
    EXPECT_EQ(lists.gridIgnore.Cell(0, 0), "# ");  // header stays

    // The free row at the bottom is taken, not the first one, so the entry lands in row 3 with
    // number 3 and the grid does not grow.
    lists.AddToListGrid("C:\\new.exe", lists.gridIgnore);
    EXPECT_EQ(lists.gridIgnore.RowCount(), 4);
    EXPECT_EQ(lists.gridIgnore.Cell(0, 3), "3");
    EXPECT_EQ(lists.gridIgnore.Cell(1, 3), "C:\\new.exe");
}

// One handler serves the grids and gets the clicked one as its argument, followed by the row. Row
// 0 is the header and must survive.
TEST_F(ListsTest, DoubleClickDeletesTheRowAndRebuildsThatGridsForm) {
    Add(TListKind::Suppress, "C:\\a.exe");
    Add(TListKind::Suppress, "C:\\b.exe");
    flags.FFirstOptimizationAfterStartDone = true;
    lists.gridProtectAndBoostDblClickCell(lists.gridSuppress, 0, 1);  // header: nothing deleted
    EXPECT_EQ(lists.gridSuppress.RowCount(), 3);
    EXPECT_TRUE(flags.FFirstOptimizationAfterStartDone);

    // The deletion clears the flag and rebuilds the match string on its own; the test makes no
    // call for it.
    lists.gridProtectAndBoostDblClickCell(lists.gridSuppress, 1, 1);
    EXPECT_EQ(lists.gridSuppress.RowCount(), 2);
    EXPECT_FALSE(flags.FFirstOptimizationAfterStartDone);
    EXPECT_FALSE(lists.IsInSuppressList("C:\\a.exe"));
    EXPECT_TRUE(lists.IsInSuppressList("C:\\b.exe"));
    EXPECT_EQ(lists.GridByName("gridSuppress"), &lists.gridSuppress);
}

// Only-protect option on: the other grids are disabled and keep their entries.
TEST_F(ListsTest, DoubleClickOnADisabledGridKeepsTheEntry) {
    Add(TListKind::Ignore, "C:\\a.exe");
    // Set so that a deletion would be noticed; row, match string and flag all have to stay
    // unchanged.
    flags.FFirstOptimizationAfterStartDone = true;
    lists.gridIgnore.Enabled = false;
    lists.gridProtectAndBoostDblClickCell(lists.gridIgnore, 1, 1);
    EXPECT_EQ(lists.gridIgnore.RowCount(), 2);
    EXPECT_EQ(lists.gridIgnore.Cell(1, 1), "C:\\a.exe");
    EXPECT_TRUE(lists.IsInIgnoreList("C:\\a.exe"));
    EXPECT_TRUE(flags.FFirstOptimizationAfterStartDone);
    lists.gridIgnore.Enabled = true;  // option off again: the entry can go
    lists.gridProtectAndBoostDblClickCell(lists.gridIgnore, 1, 1);
    EXPECT_FALSE(lists.IsInIgnoreList("C:\\a.exe"));
}

// Lower-casing covers accented Latin, Greek and Cyrillic letters too. The byte length may change:
// the two bytes of the second input become four, because the replacement character takes three
// bytes in UTF-8. Positions in the result therefore need not fit the input.
TEST(Locale, GermanLowerCaseCoversUmlautsAndLeavesInvalidBytesReadable) {
    GermanLocale locale;
    EXPECT_EQ(locale.LowerCase("ÄÖÜ ẞ ÀÉ Ł Ω Я ABC"), "äöü ß àé ł ω я abc");
    EXPECT_EQ(locale.LowerCase("A\xFF"), "a\xEF\xBF\xBD");  // a stray byte becomes U+FFFD
}

}  // namespace
}  // namespace quillon
