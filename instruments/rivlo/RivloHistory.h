// The recorder's value histories: the analog channel's samples with their
// min/max bins, the digital channel's samples with their OR bins, the event
// texts shown on the line, and the conversions from bins to chart points and
// read-outs.
#pragma once

#include "Chart.h"
#include "DataSets.h"
#include "UnicodeString.h"

#include <cstddef>
#include <deque>

class TChartSeries;

// The samples of one analog channel.
class YDataSetT : public DataSetT<double, MinMaxSumValueT<double>> {
public:
    using DataSetT::DataSetT;

    // The non-empty bin whose start is nearest to x, on equal distance the
    // later one; false when there is none.
    bool NearestBin(double x, MinMaxSumValueT<double>& bin, double& start) const;

    // The bin found under the last cursor moved onto data.
    MinMaxSumValueT<double> CursorBin;
};

// The samples of the digital channel.
class DigiDataSetT : public DataSetT<int, OrValueT<int>> {
public:
    using DataSetT::DataSetT;

    // The OR bins of the range, then each bin in which the state changed
    // passes its last state on to a following empty bin, so that the stairs
    // do not drop to zero there.
    void RebuildDisplayBins(double tmin, double tmax, double w);

    OrValueT<int> HeldBin;
};

// Short event texts (gain changes) with their times, oldest first.
class MessageHistoryT {
public:
    void Add(const UnicodeString& text, double time) { items_.push_back({text, time}); }
    void Clear() { items_.clear(); }
    // Drops the texts before t except the newest of them, which keeps its
    // time.
    void ForgetBefore(double t);
    // The first text whose time lies in [x, x + w); null when none.
    const UnicodeString* FirstIn(double x, double w) const;
    const std::deque<YtValueT<UnicodeString>>& Items() const { return items_; }

private:
    std::deque<YtValueT<UnicodeString>> items_;
};

// From stored values (SI) to shown ones: × factor, in dB as 20·log10 with
// −1,000,000 for a value that has no level.
struct DisplayScaleT {
    static constexpr double kNoLevel = -1000000.0;
    double Factor = 1.0;
    bool Decibel = false;
    double operator()(double y) const;
};

// The value the limit check and the reporters get, from the SI value d by
// measuring mode (0 overall, 1 order, 2 speed, 3 acoustic) and the mode's
// parameter.
double RivloDisplayValue(int mode, int parameter, double d, double factor, bool decibel);

// Writes the points of one drawing pass over a series' old ones, in place;
// surplus old points collapse onto the last one written, and a pass that
// writes none empties the series.
class SeriesRewriterT {
public:
    explicit SeriesRewriterT(TChartSeries& series) : series_(series) {}
    // The next point of the pass; clTeeColor draws it in the series' colour.
    void Write(double x, double y, const UnicodeString& label = "", TColor colour = clTeeColor);
    void Finish();

private:
    TChartSeries& series_;
    int n_ = 0;
    double lastX_ = 0.0;
    double lastY_ = 0.0;
    TColor lastColour_ = clTeeColor;
};

// Draws the bins of [a, b] at width w into the series: per bin a stroke from
// its maximum to its minimum, the neighbours outside the range at the edges.
// Points are overwritten in place; surplus ones collapse onto the last one.
void DrawBinnedLine(TChartSeries& series, const YDataSetT* data, const MessageHistoryT& texts,
                    double a, double b, double w, const DisplayScaleT& scale);

// Holds each sample of a time-ordered history on the grid start, start +
// step, ... up to the first sample after end (the sample in force at start
// first), scaled for display; writes at most `room` values and returns how
// many it wrote. Nothing without samples from start on or without a step.
std::size_t FillExportColumn(const std::deque<YtValueT<double>>& history, double start,
                             double end, double step, double* column, std::size_t room,
                             const DisplayScaleT& scale);

// Minimum, mean and maximum of the bins from `from` to `to` as texts, "--"
// without data.
struct StatisticsTextsT {
    UnicodeString Minimum, Mean, Maximum;
};
StatisticsTextsT BinStatistics(const YDataSetT& data, double from, double to,
                               const DisplayScaleT& scale);
