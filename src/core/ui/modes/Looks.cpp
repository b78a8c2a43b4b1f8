/*
 * Holds one constant colour table per look and copies the chosen one into the window's colour
 * slots. Apply fetches its table through LookTable and passes the text on the used-memory swatch
 * through ReadableTextOn, which compares Brightness values. NextLook and LookFromInt only choose a
 * look; neither changes any state.
 */
#include "ui/modes/Looks.h"

#include <cstdlib>

namespace quillon::ui {

namespace {

const TLookTable kClassic{
    .ShowPie = true,
    .FreeMemSwatch = 0xCFEFC0, .UsedMemSwatch = 0xFF0000, .AllMemSwatch = 0xD7EBFF,
    .PieFree = 0xCFEFC0, .PieUsed = 0xFF0000, .PieReserve = 0xF0FD82,
    .GaugePen = 0xFCCA03, .GaugeBack = 0x808080, .GaugeCPUPen = 0xFF4242, .GaugeCPUBack = 0x88D00F,
    .MemTitlesText = 0x000080, .UsedMemText = 0x000080, .OptimizeText = 0xFD9F4C, .TopConsumerText = 0xE7B903,
    .StandardHeaderRow = 0xD7EBFF, .OriginalHeaderRow = 0xD9F0D9, .AktHeaderRow = 0xFFF2BF,
    .ActiveRow = 0xC6FFFF,
};

// These values equal the member defaults of TLookState, so a state that has not seen Apply yet
// already shows this look. Change both together.
const TLookTable kClassicBlue{
    .ShowPie = true,
    .FreeMemSwatch = 0xD7EBFF, .UsedMemSwatch = 0x203653, .AllMemSwatch = 0x36639A,
    .PieFree = 0xD7EBFF, .PieUsed = 0x203653, .PieReserve = 0x749DCD,
    .GaugePen = 0x344E6D, .GaugeBack = 0xD7EBFF, .GaugeCPUPen = 0xFF4242, .GaugeCPUBack = 0x344E6D,
    .MemTitlesText = 0x000080, .UsedMemText = 0xFFFFFF, .OptimizeText = 0x000080, .TopConsumerText = 0x344E6D,
    .StandardHeaderRow = 0x638EBF, .OriginalHeaderRow = 0x87ADD8, .AktHeaderRow = 0xB6D0EE,
    .ActiveRow = 0xD7EBFF,
};

// The modern look keeps the pie colours of the look before it (the pie is hidden anyway).
const TLookTable kModern{
    .ShowPie = false,
    .FreeMemSwatch = 0xE8F8E0, .UsedMemSwatch = 0xF8E4E4, .AllMemSwatch = 0xD7EBFF,
    .PieFree = std::nullopt, .PieUsed = std::nullopt, .PieReserve = std::nullopt,
    .GaugePen = 0xFCCA03, .GaugeBack = 0x808080, .GaugeCPUPen = 0xFF4242, .GaugeCPUBack = 0x88D00F,
    .MemTitlesText = 0x696969, .UsedMemText = 0x696969, .OptimizeText = 0xFD9F4C, .TopConsumerText = 0xE7B903,
    .StandardHeaderRow = 0xD7EBFF, .OriginalHeaderRow = 0xD9F0D9, .AktHeaderRow = 0xFFF2BF,
    .ActiveRow = 0xC6FFFF,
};

}  // namespace

// The reference is to a constant that lives as long as the program. Blue is returned after the
// switch, so a value outside the enum gets it too.
const TLookTable& LookTable(TQNGUIKind kind) {
    switch (kind) {
        case TQNGUIKind::qngkClassic: return kClassic;
        case TQNGUIKind::qngkModern: return kModern;
        case TQNGUIKind::qngkClassicBlue: break;
    }
    return kClassicBlue;
}

TQNGUIKind NextLook(TQNGUIKind kind) {
    switch (kind) {
        case TQNGUIKind::qngkClassic: return TQNGUIKind::qngkClassicBlue;
        case TQNGUIKind::qngkClassicBlue: return TQNGUIKind::qngkModern;
        case TQNGUIKind::qngkModern: break;
    }
    return TQNGUIKind::qngkClassic;
}

// The weights add up to 1000, so white gives exactly 255 and ReadableTextOn can take 255 - back as
// the distance to white.
int Brightness(TColor c) {
    return static_cast<int>((RedOf(c) * 299 + GreenOf(c) * 587 + BlueOf(c) * 114) / 1000);
}

TColor ReadableTextOn(TColor background, TColor preferred) {
    constexpr int kReadableDifference = 125;
    const int back = Brightness(background);
    // Classic: navy is 14 and the red swatch 76, a difference of 62, so the text turns white (179
    // away against 76 for black). Modern: 105 on 233 differs by 128 and stays.
    if (std::abs(Brightness(preferred) - back) >= kReadableDifference) return preferred;
    return 255 - back >= back ? TColor{0xFFFFFF} : TColor{0x000000};
}

TQNGUIKind LookFromInt(long long value) {
    // Checked before the cast and in the wide type, so a huge stored number cannot be narrowed
    // into a valid look.
    if (value < 0 || value > 2) return kDefaultLook;
    return static_cast<TQNGUIKind>(value);
}

void TLookState::Apply(TQNGUIKind kind) {
    const TLookTable& t = LookTable(kind);
    ShowPie = t.ShowPie;
    FreeMemSwatch = t.FreeMemSwatch;
    UsedMemSwatch = t.UsedMemSwatch;
    AllMemSwatch = t.AllMemSwatch;
    // An empty entry keeps the slot, so the pie colours after Apply can depend on the look applied
    // before.
    if (t.PieFree) FColPieFree = *t.PieFree;
    if (t.PieUsed) FColPieUsed = *t.PieUsed;
    if (t.PieReserve) FColPieReserve = *t.PieReserve;
    FcolGaugePen = t.GaugePen;
    FcolGaugeBack = t.GaugeBack;
    FcolGaugeCPUPen = t.GaugeCPUPen;
    FcolGaugeCPUBack = t.GaugeCPUBack;
    MemTitlesText = t.MemTitlesText;
    UsedMemText = ReadableTextOn(t.UsedMemSwatch, t.UsedMemText);
    OptimizeText = t.OptimizeText;
    TopConsumerText = t.TopConsumerText;
    FColStandardHeaderRow = t.StandardHeaderRow;
    FColOriginalHeaderRow = t.OriginalHeaderRow;
    FColAktHeaderRow = t.AktHeaderRow;
    ActiveRow = t.ActiveRow;
}

}  // namespace quillon::ui
