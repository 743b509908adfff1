// The channel's display settings and limit lines: the rows of the window's
// limit table as the channel draws and checks them, and the key text of the
// channel's display settings.
#pragma once

#include "FennicKernels.h"
#include "FennicLimitFile.h"

#include <span>
#include <vector>

class TChartSeries;

// The rows of the window's limit table (LimitRowT) hold start and end in Hz
// and in the channel's displayed amplitude (dB when the channel shows dB).

// The switched-on rows as segments of raw line magnitudes: in dB display a
// value y becomes 10^(y/20) first; every value is then divided by the
// amplitude scale. Frequencies stay in Hz. A scale that is not above 0 (or
// not finite) gives no segments: nothing can be compared then.
std::vector<LimitSegmentT> LimitSegments(std::span<const LimitRowT> rows, bool dB, double scale);

// Rebuilds the limit line: a switched-on row adds (x1, y1) and (x2, y2), a
// switched-off row two null points that break the line; frequencies times
// hzToUnit. An empty line when limitsOn is false. Null series: nothing.
void DrawLimitRows(TChartSeries* series, std::span<const LimitRowT> rows, bool limitsOn,
                   double hzToUnit);
