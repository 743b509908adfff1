// The multichannel windows' report pictures that draw their own texts around
// their charts: one drawing routine runs on a bitmap, the picture the report
// variable keeps, and on a vector picture of the same size, which is what
// prints, sharp at the printer's resolution.
#pragma once

#include <functional>
#include <memory>

class TBitmap;
class TCanvas;
class TChart;
class TVectorPicture;

// Draws the chart on white at (x, y) of the canvas in the chart's own size,
// cut at its edges, as the chart's bitmap drawn there would show it. The
// canvas gets back its font, brush, pen and pen position, as drawing a
// bitmap leaves them; unless keepState, where it keeps what the chart's
// drawing left, as a bitmap that the chart was drawn into to start with.
void DrawReportChart(TCanvas& canvas, TChart& chart, int x, int y, bool keepState = false);

// A bitmap of width x height on white with what draw puts on its canvas;
// drawing, when given, receives the same calls on a vector picture of that
// size on white.
std::unique_ptr<TBitmap> DrawReportPicture(int width, int height,
                                           const std::function<void(TCanvas&)>& draw,
                                           std::unique_ptr<TVectorPicture>* drawing);
