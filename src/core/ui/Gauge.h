#pragma once
// Model of a round gauge: an arc from Min to Max with the value drawn as a coloured arc, an
// optional set of coloured sections and a threshold arc. UI thread only.

#include <array>
#include <string>

#include "ui/Color.h"
#include "ui/Geometry.h"

namespace quillon::ui {

struct TGaugeSection {
    TColor Color = 0;
    double StartValue = 0.0;
    double EndValue = 0.0;
};

struct TGauge {
    std::string Name;
    std::string Text;           // caption inside the dial ("Kern 1", "CPU")
    TBounds Bounds;
    double Min = 0.0;
    double Max = 100.0;
    double Value = 0.0;
    std::string ValueFormat;    // "000.00" for the memory gauge; empty: whole percent
    int FontSize = 8;           // points
    int ArcWidth = 6;           // pixels at 96 DPI
    TColor PenColor = 0xFCCA03;
    TColor BackColor = 0x808080;
    // Warning sections and threshold arc (memory gauge only).
    bool HasSections = false;
    std::array<TGaugeSection, 3> Sections{};
    int ThresholdSpan = 0;      // value units covered by the threshold arc, from Min
    TColor ThresholdColor = 0x008000;
    int ThresholdOpacity = 150; // 0..255
    bool Visible = true;
};

}  // namespace quillon::ui
