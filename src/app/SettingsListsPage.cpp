// The settings page's tab "Behandlung von Anwendungen": the only-protect box and the four list
// grids in two columns with their splitters (the first column's splitter is kept in the
// settings file).
#include "MainWindow.h"

#include "HostCommon.h"
#include "win32/ui/Widgets.h"

namespace quillon::app {

// Splits the settings page into two equal columns with a 16-pixel margin at the left and right and
// a 16-pixel gap between them, which is the 48 taken off the width. A page 648 wide gives columns
// of 300 starting at 16 and 332. The lists and their splitters both measure from here, so they
// stay aligned when the page is resized.
ui::TBounds MainWindow::ListColumn(int column) const {
    const ui::TBounds p = layout_.pcSettingsPage;
    const int colW = (p.Width - 48) / 2;
    return ui::TBounds{p.Left + 16 + column * (colW + 16), p.Top + 44, colW, p.Height - 44 - 16};
}

void MainWindow::BuildListsTab() {
    using namespace win32;
    // Asked again whenever a control needs its visibility, so a change of card or tab needs no
    // rebuilding.
    auto listTab = [this] { return OnCard(ui::kCardSettings) && form_->pcSettings.ActivePageIndex() == ui::kTabGeneral; };
    auto row = [this](int dx, int dy, int w, int h) { return SettingsRow(dx, dy, w, h); };
    // lists tab: the only-protect box and the four lists, two columns of two
    host_.Make<CheckBoxWidget>(row(16, 12, 20, 22), listTab, fm_->cbOnlyBoostAndProtect, [this] {
        actions_->cbOnlyBoostAndProtectClick();
        Refresh();
    }).drawCaption = false;
    auto& onlyProtect = AddHtml(cbOnlyProtectCaption_, row(40, 12, -16, 22), listTab, 10, false, Fixed(kInk), 0xFFFFFF);
    onlyProtect.onAnchorClick = [this](const std::string& anchor) {
        if (anchor == "protect-liste") form_->pcSettings.SetActivePageIndex(ui::kTabGeneral);
        Refresh();
    };
    // The caption is a separate label, so a click on it must flip Checked itself before running
    // the handler that the box's own click runs.
    onlyProtect.onPlainClick = [this] {
        fm_->cbOnlyBoostAndProtect.Checked = !fm_->cbOnlyBoostAndProtect.Checked;
        actions_->cbOnlyBoostAndProtectClick();
        Refresh();
    };
    struct ListSlot {
        ui::TStringGrid* grid;
        const char* title;
        int column, slot;
    };
    // Column 0 is the left one; slot 0 is the upper list of a column and slot 1 the lower.
    const ListSlot lists[] = {{&fm_->lists.gridProtectAndBoost, "Schützen & Beschleunigen", 0, 0},
                              {&fm_->lists.gridIgnore, "Ignorieren", 0, 1},
                              {&fm_->lists.gridSuperBoost, "Super-Beschleunigen", 1, 0},
                              {&fm_->lists.gridSuppress, "Zügeln", 1, 1}};
    for (const ListSlot& s : lists) {
        // Runs at later layouts, so it copies s, which is gone once the loop moves on.
        auto area = [this, s] {
            const ui::TBounds col = ListColumn(s.column);
            // Limits a local copy only, so a small window does not overwrite the chosen height. In
            // a column 440 high, 180 stays 180 and the lower list gets 440 - 180 - 8 = 252. The
            // inner max keeps the upper limit from falling below 60, which std::clamp requires.
            const int topH = std::clamp(listHeights_[s.column], 60, std::max(60, col.Height - 68));
            return s.slot == 0 ? ui::TBounds{col.Left, col.Top, col.Width, topH}
                               : ui::TBounds{col.Left, col.Top + topH + 8, col.Width, col.Height - topH - 8};
        };
        host_.Make<TextWidget>([area] { const ui::TBounds a = area(); return ui::TBounds{a.Left, a.Top, a.Width, 20}; }, listTab,
                               [title = std::string(s.title)] { return title; }, FontSpec{13, true}, Fixed(kInk),
                               DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        auto& g = host_.Make<GridWidget>([area] { const ui::TBounds a = area(); return ui::TBounds{a.Left, a.Top + 22, a.Width, a.Height - 22}; },
                                         listTab, *s.grid);
        g.stretchCol = 1;
        g.caption = s.title;  // screen readers name the list by its heading
        if (s.slot == 0) {
            // the splitter between the two lists of the column
            auto strip = [this, area] { const ui::TBounds a = area(); return ui::TBounds{a.Left, a.Bottom(), a.Width, 8}; };
            auto& split = host_.Make<SplitterWidget>(
                strip, listTab, listHeights_[s.column], [this, c = s.column] { return ListColumn(c).Top; },
                [this, c = s.column] { return ListColumn(c).Height - 68; },
                [this, c = s.column] {
                    if (c == 0) listSplitterMoved_ = true;  // written to the settings file when let go
                    // Both lists of the column take their bounds from the moved height, so the
                    // page is repainted, not just the strip.
                    InvalidateDesign(layout_.pcSettingsPage);
                });
            split.minHeight = 60;
        }
        g.onDoubleClick = [this, grid = s.grid](int r) {
            fm_->lists.gridProtectAndBoostDblClickCell(*grid, r, 1);  // double-click deletes the entry
            Refresh();
        };
    }
}

// Without a drag of the first column's splitter nothing is written. While there is no settings
// store the flag stays set, so a later call can still save the height.
void MainWindow::SaveListSplitterIfMoved() {
    if (!listSplitterMoved_ || !settings_) return;
    listSplitterMoved_ = false;
    settings_->WriteSplitterPosition("splitterLists", listHeights_[0]);
}

}  // namespace quillon::app
