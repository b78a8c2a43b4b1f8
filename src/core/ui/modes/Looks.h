#pragma once
// The three looks of the main window: colour schemes that also choose between the memory pie
// and the memory dial gauge.

#include <optional>

#include "ui/Color.h"

namespace quillon::ui {

enum class TQNGUIKind { qngkClassic = 0, qngkClassicBlue = 1, qngkModern = 2 };

inline constexpr TQNGUIKind kDefaultLook = TQNGUIKind::qngkClassicBlue;

// Every colour one look sets. An empty optional leaves the current value as it is.
struct TLookTable {
    bool ShowPie = true;               // false: the dial gauge instead of the pie chart
    TColor FreeMemSwatch = 0;          // shpFreemem brush and pnlFreeMem
    TColor UsedMemSwatch = 0;          // shpUsedMem brush and pnlUsedMem
    TColor AllMemSwatch = 0;           // shpAllMem brush
    std::optional<TColor> PieFree, PieUsed, PieReserve;
    TColor GaugePen = 0, GaugeBack = 0, GaugeCPUPen = 0, GaugeCPUBack = 0;
    TColor MemTitlesText = 0;          // lblAllMemTitle, lblisgm, lblFree, lblFreeMemTitle
    TColor UsedMemText = 0;            // lblUsed, lblUsedMemTitle
    TColor OptimizeText = 0;           // amtOptimize
    TColor TopConsumerText = 0;        // lblMostCPUNeeded, lblMostMem
    TColor StandardHeaderRow = 0, OriginalHeaderRow = 0, AktHeaderRow = 0;
    TColor ActiveRow = 0;              // gridProcesses: colour, colour-to and both mirror colours
};

const TLookTable& LookTable(TQNGUIKind kind);

// Classic -> ClassicBlue -> Modern -> Classic.
TQNGUIKind NextLook(TQNGUIKind kind);

// A stored integer as a look; anything outside 0..2 gives the default look.
TQNGUIKind LookFromInt(long long value);

// Perceived brightness 0..255 (weights 299, 587, 114 per thousand).
int Brightness(TColor c);
// `preferred` when it stands out on `background` (a brightness difference of at least 125),
// otherwise white or black, whichever stands out more: navy text on bright red is not readable,
// white is.
TColor ReadableTextOn(TColor background, TColor preferred);

// The colour slots of the main window that the looks set (the F-fields of the form) and the
// colours the Win32 layer draws the named labels and swatches with.
struct TLookState {
    TQNGUIKind FGUIMODE = kDefaultLook;
    bool ShowPie = true;
    TColor FreeMemSwatch = 0xD7EBFF, UsedMemSwatch = 0x203653, AllMemSwatch = 0x36639A;
    TColor FColPieFree = 0xD7EBFF, FColPieUsed = 0x203653, FColPieReserve = 0x749DCD;
    TColor FcolGaugePen = 0x344E6D, FcolGaugeBack = 0xD7EBFF;
    TColor FcolGaugeCPUPen = 0xFF4242, FcolGaugeCPUBack = 0x344E6D;
    // UsedMemText is drawn on the used-memory swatch: the look's colour, or white or black
    // where that colour would not be readable on the swatch.
    TColor MemTitlesText = 0x000080, UsedMemText = 0xFFFFFF, OptimizeText = 0x000080;
    TColor TopConsumerText = 0x344E6D;
    TColor FColStandardHeaderRow = 0x638EBF, FColOriginalHeaderRow = 0x87ADD8, FColAktHeaderRow = 0xB6D0EE;
    TColor ActiveRow = 0xD7EBFF;

    // Sets every entry of the table of `kind` (not FGUIMODE: that is the property's job).
    void Apply(TQNGUIKind kind);
};

}  // namespace quillon::ui
