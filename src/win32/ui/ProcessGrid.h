#pragma once
// The process grid control: a child window that draws the grid model of the home page (header
// row fixed, data rows scrolled with the system scroll bar, the wheel and the keyboard), keeps
// whole-row selection and the hover row, shows a balloon per cell, lets the user resize columns
// in the header, and feeds clicks, double clicks, right clicks and mouse enter/leave to the
// model's events. Painting is double-buffered; after a rebuild only rows whose content changed
// are repainted. UI thread only.

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/Geometry.h"
#include "ui/grid/GridCells.h"
#include "ui/grid/GridGeometry.h"
#include "ui/grid/ProcessGrid.h"
#include "win32/ui/AccessibleHost.h"
#include "win32/ui/BaseWindow.h"
#include "win32/ui/ImageListSource.h"
#include "win32/ui/PaintBuffer.h"
#include "win32/ui/PictureCache.h"
#include "win32/ui/Painter.h"
#include "win32/ui/RepaintRegion.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

// For screen readers the window is a table whose children are the data rows (child id = grid
// row), each named by its process and valued with its memory and CPU figures.
class ProcessGridWindow final : public BaseWindow<ProcessGridWindow>, private AccessibleSource {
public:
    static constexpr const wchar_t* kClassName = L"QuillonProcessGrid";

    struct Images {
        ImageListSource window;  // "idx:" pictures
        HIMAGELIST (*system)() = nullptr;  // "ssys:" pictures, the shell's list (not owned), asked for at the first one
    };

    // `model` outlives the window.
    explicit ProcessGridWindow(ui::TProcessGrid& model) : model_(model) {}
    ~ProcessGridWindow();
    ProcessGridWindow(const ProcessGridWindow&) = delete;
    ProcessGridWindow& operator=(const ProcessGridWindow&) = delete;

    bool Create(HWND parent, int id, Images images, UINT dpi);
    // Places the window at `bounds` (design pixels) scaled to `dpi`, shown or hidden.
    void Place(const ui::TBounds& bounds, UINT dpi, bool visible);
    void SetImages(Images images) {
        images_ = images;
        pictures_.Clear();  // the lists may have been remade
    }

    // The model was rebuilt or its selection moved: scroll range, selection in view, and a
    // repaint of the rows that changed.
    void ModelChanged();

    // The row under the mouse gets this colour (the look's active-row colour); empty: none.
    std::function<ui::TColor()> hoverColor;
    // After an event that may have changed other models (selection, status bar, menu).
    std::function<void()> onModelEvent;

    // ---- state for tests and benchmarks ----
    int TopRow() const { return topRow_; }
    int HoverRow() const { return hoverRow_; }
    int PageRows() const;
    // Paints the whole client into `dc` (a memory DC of the client's size).
    void PaintTo(HDC dc);
    // The rows repainted since the last call (slots invalidated by ModelChanged).
    int TakeInvalidatedRowCount();
    // Pictures drawn once and since copied (tests).
    std::size_t KeptPictureCount() const { return pictures_.Count(); }
    std::vector<ui::TGridColumnSpan> Columns() const;
    // Screen point of the top-left corner of cell (col, row) as shown now (a hidden column or a
    // row out of view gives the nearest shown edge); where the action menu opens.
    POINT CellScreenTopLeft(int row, int col) const;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

private:
    int ClientWidth96() const;
    int ClientHeight96() const;
    POINT ToDesign(LPARAM lp) const;
    void PaintRows(HDC dc, const RECT& clip);
    void PaintPriorityDisc(Painter& p, const ui::TBounds& disc, const ui::TPriorityPie& pie, ui::TColor back);
    void PaintCell(Painter& p, const ui::TGridColumnSpan& col, int row, int y, ui::TColor back, ui::TColor ink);
    // The row's strip across the window, client pixels; false when it is out of view.
    bool RowArea(int row, RECT& area) const;
    // Repaints the row, or adds it to `gathered` to be asked for together with others.
    void InvalidateRow(int row, RepaintRegion* gathered = nullptr);
    void UpdateScrollBar();
    void ScrollTo(int topRow);
    void Select(int row, bool notify);
    void OnMouseMove(POINT design);
    void OnMouseLeave();
    void UpdateTip(int col, int row);
    std::uint64_t RowFingerprint(int row) const;
    void Notify() const;
    // The action menu for the current row (keyboard).
    void OpenMenuForCurrentRow();
    // Fits the name, number and memory columns to their header and the rows in view (widest seen
    // so far), leaving the columns the user has sized alone; repaints when a width changed.
    void FitColumns();
    int ContentWidth(int col, int row);  // design pixels a cell or header needs
    int HeaderTwoLineWidth(int col);     // the header split in two lines; 0 for one word
    // ---- AccessibleSource ----
    std::vector<LONG> AccessibleIds() const override;
    bool AccessibleInfoOf(LONG id, ui::access::TAccessibleInfo& info) const override;
    RECT AccessibleScreenRect(LONG id) const override;
    LONG AccessibleIdAt(POINT client) const override;
    LONG AccessibleFocusedId() const override;
    bool AccessibleTakeFocus(LONG id) override;
    void AccessibleDoDefaultAction(LONG) override {}
    LONG AccessibleSelfRole() const override { return ROLE_SYSTEM_TABLE; }
    std::vector<HWND> AccessibleChildWindows() const override { return {}; }
    // A row's cells: name, memory before and after, information (the CPU share first).
    int AccessiblePartCount(LONG id) const override;
    bool AccessiblePartInfo(LONG id, int part, ui::access::TAccessibleInfo& info) const override;
    RECT AccessiblePartScreenRect(LONG id, int part) const override;
    // A row's id: one per process (its id and name) for as long as it is listed, so that a row
    // object a client holds stays with its process when the rows move; 0 for no row.
    LONG RowId(int row) const;
    int RowOfId(LONG id) const;  // 0 when no row has it (the process has gone)

    ui::TProcessGrid& model_;
    Images images_{};
    UINT dpi_ = 96;
    FontCache fonts_{96};
    int topRow_ = 1;
    int hoverRow_ = -1;
    int shownRow_ = -1;      // the selection the window last showed
    int wheelRest_ = 0;      // wheel delta not yet turned into rows
    bool tracking_ = false;  // TrackMouseEvent is on: the mouse is over the grid
    int resizeCol_ = -1;     // column whose width the user drags in the header
    int resizeGrab_ = 0;     // x of the drag start minus the column's width (design pixels)
    int tipCol_ = -2, tipRow_ = -2;
    HWND tooltip_ = nullptr;  // destroyed with the window
    std::wstring tipTitle_, tipText_;
    std::vector<std::uint64_t> fingerprints_;  // per grid row, as last painted
    int invalidatedRows_ = 0;
    SCROLLINFO scrollShown_{};  // what the scroll bar was last set to
    bool scrollSet_ = false;
    PaintBuffer buffer_;  // back buffer, rebuilt only when the client grows
    PictureCache pictures_;  // the cells' pictures over their backgrounds
    unique_hdc measureDc_;          // text measuring for the column fit
    std::vector<int> seenWidth_;    // per column: the widest content seen (design pixels)
    std::vector<bool> userSized_;   // per column: the user has dragged its width
    mutable std::map<std::string, LONG> rowIds_;  // process id and name -> row id
    mutable std::unordered_map<LONG, int> rowHints_;  // row id -> the row it was last seen in
    mutable LONG nextRowId_ = 1;
    AccessibleHost access_{static_cast<AccessibleSource&>(*this)};  // last: disconnects first
};

}  // namespace quillon::win32
