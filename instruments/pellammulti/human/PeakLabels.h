// Placement of the peak labels of a spectrum chart, worked out anew for
// every paint from the pixel positions of the marked points: a box per
// label, later labels whose box touches an earlier shown one suppressed,
// and which of the rest may be drawn inside the plot. Plain data, so that
// each window only writes the texts it wants at the places given here.
#pragma once

#include "Graphics.h"
#include "SpectrumPeaks.h"
#include "UnicodeString.h"

#include <vector>

class TChart;
class TChartSeries;

namespace peak_labels {

// At most this many marks per chart are labelled.
constexpr int MaxPeakLabels = 20;

// One marked point of a chart, in list order (the earlier wins).
struct PeakMarkPixelT {
    int point = -1;        // series point index; below 0 ends the list
    double frequency = -1; // Hz; 0 or below ends the list
    int x = 0;             // pixel position of the point
    int y = 0;
    bool emphasis = false; // the point stands for a peak beside it
};

enum PeakLabelStateT { labelSuppressed = 0, labelShown = 1, labelShownWinner = 2 };

struct PeakLabelT {
    int index = 0; // position in the mark list
    TRect box;     // the room both label lines take
    int state = labelShown;
    int x = 0; // where the first (frequency) line starts
    int y = 0;
    bool bold = false;  // emphasis, or it suppressed a later label
    bool drawn = false; // not suppressed and inside the plot
};

// The labels of the valid leading marks (at most MaxPeakLabels) for a plot
// of the given size in pixels.
std::vector<PeakLabelT> PlacePeakLabels(const std::vector<PeakMarkPixelT>& marks, int plotWidth,
                                        int plotHeight);

// Whether a point lies in a box, its borders included.
bool BoxContains(const TRect& box, int x, int y);

// " f3: 12.500" and "A1: 0.250" (ranks as plain numbers, values as
// engineering text).
UnicodeString FrequencyLabelText(int rank, double frequency);
UnicodeString AmplitudeLabelText(int rank, double amplitude);

// The second line is written this many pixels above the first.
constexpr int LabelLineStep = 10;

// Writes the drawn labels that PlacePeakLabels gives for the marks (the
// frequency line over the amplitude line) over the chart's plot in the
// series' colour, bold for an emphasised one; then frees the canvas from the
// plot's clip. alignLeft first aligns the canvas' text to the left.
void DrawPeakLabels(TChart& chart, const TChartSeries& series,
                    const std::vector<PeakMarkPixelT>& marks, const PeakIntsT& frequencyRanks,
                    const PeakFloatsT& frequencies, const PeakIntsT& amplitudeRanks,
                    const PeakFloatsT& amplitudes, bool alignLeft);

} // namespace peak_labels
