// The legend under an exported chart picture: the date line, a heading per
// chart cursor (its caption and time), then one line per shown channel.
#pragma once

#include "Graphics.h"
#include "UnicodeString.h"

#include <array>

namespace ExportLegend {

// The picture grows by kBand plus kLineHeight for each line after the first.
constexpr int kBand = 20;
// From the chart's bottom to the date line.
constexpr int kGap = 5;
constexpr int kLineHeight = 15;
// Where the cursors' columns begin and how far apart they are.
constexpr int kCursorLeft = 200;
constexpr int kCursorGap = 150;

struct CursorHeadT {
    bool on = false;
    UnicodeString caption;
    UnicodeString time;
    TColor colour = clBlack;
};

// The date and time in black at y, on a clear background.
void DrawDateLine(TCanvas& canvas, int y);

// The heading of each cursor that is on, in its colour, on line y. Returns
// where each cursor's values start on the channel lines (0 when it is off).
std::array<int, 2> DrawCursorHeads(TCanvas& canvas, int y,
                                   const std::array<CursorHeadT, 2>& cursors);

} // namespace ExportLegend
