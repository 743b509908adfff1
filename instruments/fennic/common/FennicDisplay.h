// Display routines of an analyzer channel that work on its chart objects and
// tables alone: the split of the chart between value and phase area, the
// peak marks that would overlap, the phase range cycle and the rows of the
// peak and half-value tables. The analyzers call them with their own series,
// navigators and grids.
#pragma once

#include "FennicKernels.h"
#include "Graphics.h"
#include "UnicodeString.h"

#include <functional>
#include <span>
#include <vector>

class AxisConstraintsT;
class AxisNavigatorT;
class ConfigIOT;
class TStringList;
class TChart;
class TChartAxis;
class VAzBitmapButton;
class TChartSeries;
class TForm_VAZInstrument;
class TPxDataGrid;

// Enables navigation, zoom and grid of the value and of the phase axis for a
// split at splitPercent (the value axis' start position; truncated): the
// value side below 90 %, the phase side above 10 %; zoom and grid only on
// the side that holds more than half of the chart. On a logarithmic value
// axis only the first channel offers the value zoom. With fineGrid the first
// channel shows the fine grid on the larger side (the value side up to 50 %).
// Null navigators are skipped.
void ApplyAxisSplit(double splitPercent, AxisNavigatorT* value, AxisNavigatorT* phase,
                    bool firstChannel, bool fineGrid = false);

// A labelled peak as the marks see it: its x in chart units, its amplitude as
// displayed and the point whose mark carries its label.
struct PeakMarkT {
    float Frequency = 0;
    float Amplitude = 0;
    int LabelPoint = 0;
    bool Labelled = false;
};

// Rectangle the mark of a series point takes when drawn with the marks' font
// (chart pixels), where the chart places it; empty for a point without a
// mark text.
TRect PeakMarkRect(TChartSeries* series, int point);

// Shows the marks of the labelled peaks inside lo .. hi (chart x units) and
// hides the others; of marks that would overlap, the strongest peak keeps
// its mark, drawn bold when it hides others. Returns the number of marks
// left shown.
int ArrangePeakMarks(TChartSeries* series, std::span<const PeakMarkT> peaks, double lo, double hi);

template <class R>
int ArrangePeakMarks(TChartSeries* series, const std::vector<R>& peaks, double lo, double hi) {
    std::vector<PeakMarkT> marks;
    marks.reserve(peaks.size());
    for (const R& p : peaks)
        marks.push_back({p.frequency, p.amplitude, p.labelPoint, p.labelled});
    return ArrangePeakMarks(series, std::span<const PeakMarkT>(marks), lo, hi);
}

// Drops the peaks whose frequency lies below lower or above upper (or is not
// a number).
template <class R> void FilterPeaksToRange(std::vector<R>& peaks, double lower, double upper) {
    std::erase_if(peaks, [lower, upper](const R& p) {
        return !(p.frequency >= lower && p.frequency <= upper);
    });
}

// The phase range after range: 0 (as computed), 1 (0 to 360), 2 (continuous),
// then 0 again; any other value starts over at 0.
int NextPhaseRange(int range);

// One row source of the peak tables: frequency and amplitude as shown, the
// half-value crossings in Hz.
struct PeakRowT {
    float Frequency = 0;
    float Amplitude = 0;
    float LowerEdge = 0;
    float UpperEdge = 0;
};

// Replaces the rows of the channel's column group: peak-list mode 1 fills
// the peak grid (frequency, amplitude), mode 2 the half-value grid
// (frequency, Δf, Δω = 2πΔf, δ = πΔf); other modes change nothing. A null
// grid is skipped.
void UpdatePeakList(TPxDataGrid* peakGrid, TPxDataGrid* halfValueGrid, unsigned channel, int mode,
                    std::span<const PeakRowT> peaks);

// Adds the channel's column groups to the peak grid (frequency, amplitude;
// the first channel sorts by amplitude, largest first) and to the half-value
// grid (frequency, Δf, Δω, δ), both captioned with the source. Returns
// whether the peak grid took the group.
bool AddPeakGridColumns(TPxDataGrid* peakGrid, TPxDataGrid* halfValueGrid, unsigned channel,
                        TColor color, const UnicodeString& source,
                        const UnicodeString& frequencyUnit, const UnicodeString& amplitudeUnit);

// The caption of the channel's column group in both grids (null skipped).
void SetPeakGridChannelCaption(TPxDataGrid* peakGrid, TPxDataGrid* halfValueGrid, unsigned channel,
                               const UnicodeString& text);

// The look of the peak labels on a spectrum series: only points with a label
// text show one, on a pale tag framed and written in the channel colour,
// kept whole inside the plot and beside the cursor lines.
void StylePeakMarks(TChartSeries* series, TColor color);

// The grid's table as the clipboard takes it: its text read as UTF-8, without
// the NUL that ends it; empty for a null grid.
UnicodeString GridClipboardText(TPxDataGrid* grid);

// Puts that text on the clipboard once the window holds it; returns the
// window's error when another program keeps the clipboard.
int CopyGridToClipboard(TForm_VAZInstrument& window, TPxDataGrid* grid);

template <class R>
void UpdatePeakList(TPxDataGrid* peakGrid, TPxDataGrid* halfValueGrid, unsigned channel, int mode,
                    const std::vector<R>& peaks) {
    std::vector<PeakRowT> rows;
    rows.reserve(peaks.size());
    for (const R& p : peaks)
        rows.push_back({p.frequency, p.amplitude, p.lowerEdge, p.upperEdge});
    UpdatePeakList(peakGrid, halfValueGrid, channel, mode, std::span<const PeakRowT>(rows));
}

// Labels of the value and phase axes.
// Percent of the plot height above the value axis for the entries of the
// phase-size box (0 only values ... 3 only phase; below 0 counts as 0).
double PhaseSizeSplitPercent(int item);
// The number a label text shows; false for a text that is none.
bool AxisLabelValue(const UnicodeString& text, double& value);
// The label text without its last blank, CR, LF or tab (a value format may
// break a number in two lines).
UnicodeString WithoutLastLabelBreak(const UnicodeString& text);
// A visible zoom button whose top (+ offset) lies more than 8 and less than
// 23 pixels below a label's middle line y covers that label.
bool ZoomButtonCoversLabel(const VAzBitmapButton* button, int offset, int y);
// A visible zoom button whose rows meet those of a label of labelHeight
// pixels centred on its middle line y: the button stands in the labels'
// column, so the label would be drawn against it (an axis' end label beside
// the button at that end).
bool ZoomButtonBesideLabel(const VAzBitmapButton* button, int y, int labelHeight);
// The height of one line of the axis' labels as the chart draws them.
int LabelHeight(TChart* chart, TChartAxis* axis);
// Labels stand right-aligned on both sides of the plot: on the right side
// (x beyond 100 pixels) the anchor moves right by the widest label.
void PlaceAxisLabel(TChart* chart, TChartAxis* axis, int& x, bool logAxis);

// Label handler of a chart axis (the signature of its OnDrawLabel).
using AxisLabelHandlerT =
    std::function<void(TChartAxis* axis, int& x, int& y, int& z, UnicodeString& text, bool& draw)>;
// The chart's custom axes 0 to 3 (value axes of channels 1 to 4) get the
// value handler, 4 to 7 (their phase axes) the phase handler; an axis that
// has a handler keeps it.
void BindChannelAxisLabels(TChart* chart, const AxisLabelHandlerT& value,
                           const AxisLabelHandlerT& phase);

// Writes a spectrum transfer into the amplitude and phase series: points are
// overwritten in place and appended only when a series is too short; the
// surplus points of a longer earlier transfer are parked at the transfer's
// fill values, their marks without text. label gives the mark text of a point
// that labels peak (index into the transfer's peak list) as point number
// point; points without a peak get no text. Returns the points written.
using TransferLabelT = std::function<UnicodeString(int peak, int point)>;
int WriteSpectrumTransfer(TChartSeries* amplitude, TChartSeries* phase,
                          const SpectrumTransferT& transfer, const TransferLabelT& label);

// The display keys of an analyzer channel: value and phase axis ranges, the
// phase range and both colours. Null members are skipped.
struct ChannelDisplayKeysT {
    TChartAxis* ValueAxis = nullptr;
    AxisNavigatorT* ValueNavigator = nullptr;
    TChartAxis* PhaseAxis = nullptr;
    AxisNavigatorT* PhaseNavigator = nullptr;
    // The window's limits of the phase axis.
    AxisConstraintsT* PhaseConstraints = nullptr;
    int* PhaseRange = nullptr;
    TColor* Color = nullptr;
    TColor* Color2 = nullptr;
};
// Appends "YMin", "YMax", "PhaseMin", "PhaseMax", "PhaseRange", "Color" and
// "Color2", each with suffix, "=" and the value.
void WriteChannelDisplayKeys(TStringList* lines, const UnicodeString& suffix,
                             const ChannelDisplayKeysT& keys);
// Reads them back; a missing key keeps the current value, axis ranges are
// limited by the navigator's (phase: the window's) constraints, a phase
// range other than 0, 1 or 2 is ignored.
void ReadChannelDisplayKeys(ConfigIOT& reader, const UnicodeString& suffix,
                            const ChannelDisplayKeysT& keys);
