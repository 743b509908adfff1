// The charts of the wind-turbine channel: the band spectrum with its peak
// grid, the band signal (live from the raw-data ring or a stored measurement
// over clock time) and the zoom and scroll rules of their axes.
#include "Pellam3834Channel.h"

#include "Pellam3834WindowState.h"
#include "PellamMultiForm.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "Grids.h"
#include "MultiResult.h"
#include "MultiText.h"
#include "PellamMultiTypes.h"
#include "StdCtrls.h"
#include "Vr.h"
#include "VrExtra.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Lower bound for every amplitude taken into the peak search or the chart, so that both work on
// strictly positive values even where a spectrum line is zero.
constexpr float SpectrumFloor = 1e-35f;
// Stored times come in seconds while the axis of a stored signal counts days; dividing by this
// converts them, so 43200 s becomes 0.5.
constexpr double SecondsPerDay = 86400.0;
// The narrowest live time axis, ms.
constexpr double LiveTimeMinimumSpan = 1.0;

// Adapter that lets the peak code write its table through the PeakGridT interface without knowing
// the string grid. The grid is not owned, and without one the writes are dropped.
class PeakGridOnStringGrid : public PeakGridT {
public:
    explicit PeakGridOnStringGrid(TStringGrid* grid) : grid_(grid) {}
    void SetCell(int column, int row, const UnicodeString& text) override {
        if (grid_ != nullptr)
            grid_->Cells[column][row] = text;
    }

private:
    TStringGrid* grid_;
};

void Invalidate(TChart* chart) {
    if (chart != nullptr)
        chart->Invalidate();
}

void RepaintSeries(TChartSeries* series) {
    if (series != nullptr && series->ParentChart() != nullptr)
        series->ParentChart()->Invalidate();
}

// The plot width of a chart after laying it out; below 0.1 nothing can be
// drawn.
double PlotWidth(TChart* chart) {
    // The layout has to be brought up to date before the width is read. If it still gives no
    // usable width, the outer width less the side margins stands in. Callers divide by the result,
    // so they must test it against 0.1 first.
    if (chart == nullptr)
        return 0;
    chart->EnsureLayout();
    double width = chart->ChartWidth();
    if (width < 0.1)
        width = chart->Width() - chart->MarginLeft - chart->MarginRight;
    return width;
}

// Plain functions because the navigator stores a callback and an untyped context; the context must
// be the channel itself, as SetupDisplay registers it.
void SpectrumAxisChanged(void* context) {
    static_cast<Pellam3834Channel*>(context)->OnSpectrumAxisChanged();
}
void TimeAxisChanged(void* context) {
    static_cast<Pellam3834Channel*>(context)->OnTimeAxisChanged();
}

} // namespace

// Marks every slot as empty with -1. AutoScaleAxes relies on this mark: it stops reading at the
// first negative frequency.
void Pellam3834Channel::ClearPeakTables() {
    for (int i = 0; i < PeakSlots; ++i) {
        PeakBins[i] = PeakAmplitudeRanks[i] = PeakFrequencyRanks[i] = PeakWidths[i] = -1;
        PeakAmplitudes[i] = PeakFrequencies[i] = -1.0f;
        ChartPoints[i] = ChartAmplitudeRanks[i] = ChartFrequencyRanks[i] = -1;
        ChartAmplitudes[i] = ChartFrequencies[i] = -1.0f;
        ChartNeighbours[i] = 0;
    }
}

int Pellam3834Channel::DisplayedBandKey(bool useCurrentMode) const {
    if (Window == nullptr)
        return 0;
    // While measuring, or when the caller asks for the current mode, the band follows the current
    // entry; otherwise it follows the row selected in the storage grid.
    if (Window->SwitchedOn || useCurrentMode)
        return CurrentBandKey();
    const TStringGrid* grid = Window->StringGrid_Storage;
    if (grid == nullptr || grid->RowCount() < 2)
        return 0;
    // Row 0 holds the headings, so grid row 1 is stored result 0. The index is checked against the
    // storage as well, since the grid may have more rows than there are results.
    const int index = grid->Row() - 1;
    if (index < 0 || index >= static_cast<int>(Window->measurementStorage.size()))
        return 0;
    const ResultT* result = Window->measurementStorage[static_cast<std::size_t>(index)].get();
    return result != nullptr && result->mode != nullptr ? result->mode->place : 0;
}

int Pellam3834Channel::SetupDisplay() {
    if (State == nullptr)
        return 0;
    struct NavigatorSetup {
        AxisNavigatorT* navigator;
        TChart* chart;
        // A reference to the channel's axis member, so that an axis looked up in the loop below is
        // kept in the channel and not just in this table.
        TChartAxis*& axis;
        bool bottom;
        TAxisArrowTool* arrows;
        VAzBitmapButton* in;
        VAzBitmapButton* out;
        AxisConstraintsT* constraints;
        AxisDataRangeT* range;
    } setups[] = {
        {FreqNavigator.get(), Chart_Frequenz, FreqAxis, true, ChartTool_fArrows, VrBButton_fZoomIn,
         VrBButton_fZoomOut, State->freqConstraints, nullptr},
        {AmplNavigator.get(), Chart_Frequenz, AmplAxis, false, ChartTool_fYArrows,
         VrBButton_fYZoomIn, VrBButton_fYZoomOut, State->spectrumValueConstraints, nullptr},
        {TimeNavigator.get(), Chart_Time, TimeAxis, true, ChartTool_tArrows, VrBButton_tZoomIn,
         VrBButton_tZoomOut, State->timeConstraints, &TimeDataRange},
        {TimeAmplNavigator.get(), Chart_Time, TimeAmplAxis, false, ChartTool_tYArrows,
         VrBButton_tYZoomIn, VrBButton_tYZoomOut, State->timeValueConstraints, nullptr},
    };
    for (NavigatorSetup& n : setups) {
        // An axis the window has already set is left alone. Otherwise the bottom axis is taken, or
        // for values the first custom axis, with the left axis as fallback.
        if (n.axis == nullptr && n.chart != nullptr)
            n.axis = n.bottom
                         ? n.chart->BottomAxis()
                         : (n.chart->CustomAxes()->Count() > 0 ? n.chart->CustomAxes()->Items(0)
                                                               : n.chart->LeftAxis());
        n.navigator->set_parameter(n.axis, n.arrows, nullptr, n.in, n.out, n.constraints, n.chart,
                                   n.range);
        n.navigator->set_inout_buttons_fixed(true);
    }
    // The horizontal axes alone get a callback: their range decides which lines or samples each
    // chart point stands for, so a change needs new points. A changed value range leaves the
    // points as they are.
    FreqNavigator->after_change = SpectrumAxisChanged;
    FreqNavigator->after_change_context = this;
    TimeNavigator->after_change = TimeAxisChanged;
    TimeNavigator->after_change_context = this;

    for (TFastLineSeries* series : {Series_f, Series_t}) {
        if (series == nullptr)
            continue;
        series->SetSeriesColor(SeriesColour);
        series->XValues()->DateTime = false;
        series->Marks()->Visible = false;
        series->Pointer().Visible = false;
        series->LinePen.Width = 1;
        // Steps suit a spectrum drawn line by line; ShowBand switches them off again when one
        // point covers many lines.
        series->Stairs = series == Series_f;
    }
    if (LabelSeries_t != nullptr) {
        LabelSeries_t->XValues()->DateTime = false;
        LabelSeries_t->Marks()->Visible = false;
    }
    if (VrPowerButton_TimeOrClock != nullptr)
        VrPowerButton_TimeOrClock->SetVisible(false);

    ClearPeakTables();
    if (PeakTable != nullptr) {
        TStringGrid* grid = PeakTable;
        // One heading row and 20 peak rows; ShowBand clears the same rows 1 to 20.
        grid->SetRowCount(21);
        grid->SetColCount(3);
        grid->ColWidths[0] = 19;
        grid->ColWidths[1] = 59;
        grid->ColWidths[2] = 59;
        grid->SetDefaultRowHeight(15);
        // Single digits get a leading space so that they line up with the two-digit row numbers.
        for (int row = 1; row <= 20; ++row)
            grid->Cells[0][row] =
                UnicodeString(row < 10 ? " " : "") + UnicodeString(std::to_string(row).c_str());
        grid->Cells[0][0] = "";
        grid->Cells[1][0] = "    Hz";
        grid->Cells[2][0] = " mm/s²";
    }
    if (Chart_Frequenz != nullptr)
        Chart_Frequenz->Title.Text = MultiTr("Frequenzbereich");
    if (Chart_Time != nullptr)
        Chart_Time->Title.Text = MultiTr("Zeitbereich");
    for (TLabel* label : {Label_fYAxis, Label_tYAxis})
        if (label != nullptr)
            label->SetCaption("mm/s²");
    if (Label_NoData != nullptr)
        Label_NoData->SetCaption(MultiTr("Bitte waehlen Sie ein Ereignis."));
    if (Label_WaitComment1 != nullptr)
        Label_WaitComment1->SetVisible(false);
    PeakSortColumn = 0;
    PeakSortDirection = 1;
    return 0;
}

// ---- Spectrum ----

void Pellam3834Channel::UpdateSpectrum() {
    // Fills amplitudes into the points that ShowBand has laid out and never adds or removes
    // points. ShowBand must therefore have run for the present axis range, as firstLine and
    // linesPerPoint come from there.
    if (State == nullptr || !IsAxisActive())
        return;
    const int key = DisplayedBandKey(false);
    const int band = WindBandIndex(key);
    if (band < 0)
        return;
    BandT& b = Bands[band];
    const Pellam3834BandStateT& s = State->bands[band];
    const int N = b.spectrumLength;
    const bool noSpectrumShown = Label_NoFFTData != nullptr && Label_NoFFTData->Visible();
    // A spectrum counts as ready once the counter has reached the band's spectrum time plus one:
    // with 4 seconds it is first shown at 5. Until then the old curve is merely repainted.
    if (b.spectrum == nullptr || N <= 0 || s.spectrumTimeCounter < s.spectrumSeconds + 1 ||
        noSpectrumShown || b.frequencyResolution <= 0) {
        if (Series_f != nullptr && Series_f->Active())
            RepaintSeries(Series_f);
        return;
    }
    if (Series_f == nullptr || Series_f->Count() == 0)
        return;
    const double m = b.spectrumMultiplier;
    const double df = b.frequencyResolution;
    const double w = b.linesPerPoint;
    const int b0 = b.firstLine;
    const int P = Series_f->Count();

    // Scaling and the floor are applied to a copy; the band's own buffer keeps its unscaled
    // values, which are multiplied again when the points are filled below.
    std::vector<float> work(b.spectrum, b.spectrum + N);
    for (float& v : work)
        v = std::max(static_cast<float>(v * m), SpectrumFloor);
    const int lo = std::min(static_cast<int>(std::trunc(std::trunc(s.lowerFrequency) / df)), N - 1);
    const int hi = std::min(static_cast<int>(std::trunc(std::trunc(s.upperFrequency) / df)), N - 1);
    const int cut = State->peakCutPercent;
    // The fine table is searched over all lines of the band, not over the chart points, so the
    // peak grid does not depend on the zoom.
    SpectrumPeaksT::FindPeaks(work.data(), lo, hi, cut, PeakAmplitudes, PeakBins);
    SpectrumPeaksT::BinsToFrequencies(df, PeakBins, PeakFrequencies);
    SpectrumPeaksT::DropLowPeaks(static_cast<float>(State->peakLowLimitPercent), PeakBins,
                                 PeakAmplitudes, PeakFrequencies);
    SpectrumPeaksT::RankPeaks(PeakAmplitudes, PeakAmplitudeRanks, 1);
    SpectrumPeaksT::RankPeaks(PeakFrequencies, PeakFrequencyRanks, -1);
    // The first array passed is the sort key: frequencies for column 1, amplitudes otherwise. The
    // remaining arrays belong to the same slots and are handed over with it.
    if (PeakSortColumn == 1)
        SpectrumPeaksT::SortPeaks(PeakFrequencies, PeakAmplitudes, PeakBins, PeakAmplitudeRanks,
                                  PeakFrequencyRanks, PeakSortDirection);
    else
        SpectrumPeaksT::SortPeaks(PeakAmplitudes, PeakFrequencies, PeakBins, PeakAmplitudeRanks,
                                  PeakFrequencyRanks, PeakSortDirection);
    PeakGridOnStringGrid grid(PeakTable);
    SpectrumPeaksT::ShowInGrid(grid, Window != nullptr && Window->SwitchedOn,
                               Window != nullptr ? Window->refreshCounter : 0, PeakBins,
                               PeakAmplitudes, PeakFrequencies);

    TChartValueList* ys = Series_f->YValues();
    std::vector<float> points(static_cast<std::size_t>(P));
    for (int i = 0; i < P; ++i)
        points[static_cast<std::size_t>(i)] = static_cast<float>(ys->Value(i));
    // With fewer than three lines per point, ShowBand has laid out one point per line, so point i
    // shows line b0 + i. Points outside the spectrum get the floor value.
    if (w < 3) {
        for (int i = 0; i < P; ++i) {
            const int line = b0 + i;
            float y = line >= 0 && line < N ? static_cast<float>(b.spectrum[line] * m) : 0.0f;
            y = std::max(y, SpectrumFloor);
            points[static_cast<std::size_t>(i)] = y;
            ys->SetValue(i, y);
        }
        std::vector<float> search(points);
        SpectrumPeaksT::FindPeaks(search.data(), 0, P - 1, cut, ChartAmplitudes, ChartPoints);
        // Each point is a single line here, so no point can hide neighbouring peaks; flags left
        // from a wider view are cleared.
        std::fill(std::begin(ChartNeighbours), std::end(ChartNeighbours), 0);
        SpectrumPeaksT::MatchPeaks(b0, ChartPoints, ChartAmplitudes, ChartFrequencies,
                                   ChartAmplitudeRanks, ChartFrequencyRanks, PeakBins,
                                   PeakAmplitudes, PeakFrequencies, PeakAmplitudeRanks,
                                   PeakFrequencyRanks);
        SpectrumPeaksT::CompactPeaks(ChartPoints, ChartAmplitudes, ChartFrequencies,
                                     ChartAmplitudeRanks, ChartFrequencyRanks);
    } else {
        std::vector<float> search(static_cast<std::size_t>(P), 0.0f);
        double used = 0;
        for (int i = 0; i < P; ++i) {
            // Each point takes the whole lines up to its right edge that are not yet used, so
            // fractions do not add up to a drift. With w = 3.5 the points take 3, 4, 3 and 4
            // lines, 14 in all for four points.
            double lines = std::trunc((i + 1) * w - used);
            // Lines left in the spectrum from the current position; the last group is shortened to
            // this so that it does not run past the end.
            const double left = N - (b0 + used);
            if (lines > left)
                lines = left;
            if (lines <= 0)
                continue;
            float y = 0.0f;
            bool any = false;
            for (int l = 0; l < static_cast<int>(lines); ++l) {
                const int line = b0 + static_cast<int>(used) + l;
                if (line < 0 || line >= N)
                    continue;
                const float v = std::max(static_cast<float>(b.spectrum[line] * m), SpectrumFloor);
                // The largest line of the group stands for the point, so that a narrow peak stays
                // visible however far the axis is zoomed out.
                y = any ? std::max(y, v) : v;
                any = true;
            }
            used += lines;
            if (any) {
                points[static_cast<std::size_t>(i)] = y;
                search[static_cast<std::size_t>(i)] = y;
                ys->SetValue(i, y);
            }
        }
        // Clears the frequencies of the previous update before the fine peaks are assigned to the
        // chart points.
        for (float& f : ChartFrequencies)
            f = -1.0f;
        SpectrumPeaksT::FindPeaks(search.data(), 0, P - 1, cut, ChartAmplitudes, ChartPoints);
        PeakIntsT assigned{};
        SpectrumPeaksT::AssignToBands(b0, P, w, N, ChartPoints, ChartAmplitudes, ChartFrequencies,
                                      ChartAmplitudeRanks, ChartFrequencyRanks, PeakBins,
                                      PeakAmplitudes, PeakFrequencies, PeakAmplitudeRanks,
                                      PeakFrequencyRanks, assigned, PeakWidths);
        SpectrumPeaksT::CompactPeaks(ChartPoints, ChartAmplitudes, ChartFrequencies,
                                     ChartAmplitudeRanks, ChartFrequencyRanks);
        SpectrumPeaksT::MarkNeighbourPeaks(PeakBins, PeakWidths, assigned, ChartNeighbours);
    }
    // Scaling has to wait until the new values are in the series. The request is dropped
    // afterwards, even when the window has set no scaling function.
    if (b.spectrumAutoScalePending) {
        if (State->autoScaleSpectrumValues != nullptr)
            State->autoScaleSpectrumValues(State->context, AxisIndex);
        b.spectrumAutoScalePending = false;
    }
    RepaintSeries(Series_f);
}

void Pellam3834Channel::SelectBand(int index) {
    // Apart from its sign the index chooses nothing: the band comes from the current entry or the
    // selected result. A negative index just clears the series.
    const int key = index >= 0 ? DisplayedBandKey(false) : 0;
    ShowBand(index, key);
}

void Pellam3834Channel::ShowBand(int index, int bandKey) {
    // Lays out the horizontal positions with amplitude 0 and stores the band's layout;
    // UpdateSpectrum puts in the values. Any early return below leaves the series empty, which
    // UpdateSpectrum takes as nothing to draw.
    if (Series_f != nullptr)
        Series_f->Clear();
    const int band = WindBandIndex(bandKey);
    if (index < 0 || band < 0 || State == nullptr)
        return;
    BandT& b = Bands[band];
    if (b.spectrumLength <= 0 || b.frequencyResolution <= 0)
        return;
    // An inactive axis hides its signal page and empties the peak rows, so no values of an earlier
    // measurement remain in the grid.
    if (!IsAxisActive()) {
        if (TabSheet_Signal != nullptr)
            TabSheet_Signal->SetTabVisible(false);
        if (PeakTable != nullptr)
            for (int row = 1; row <= 20; ++row) {
                PeakTable->Cells[1][row] = "";
                PeakTable->Cells[2][row] = "";
            }
        return;
    }
    if (TabSheet_Signal != nullptr)
        TabSheet_Signal->SetTabVisible(true);
    if (Chart_Frequenz == nullptr || Series_f == nullptr || FreqAxis == nullptr)
        return;
    const double width = PlotWidth(Chart_Frequenz);
    if (width < 0.1)
        return;
    const double df = b.frequencyResolution;
    double min = FreqAxis->Minimum();
    double max = FreqAxis->Maximum();
    // Example: 0 to 1000 Hz on 500 pixels at 0.5 Hz resolution spans 2000 lines, with 2 Hz per
    // pixel and so 4 lines per point.
    b.linesSpanned = static_cast<int>(std::trunc((max - min) / df));
    b.hertzPerPixel = std::fabs(max - min) / width;
    b.linesPerPoint = b.hertzPerPixel / df;
    // Moves the start down to a line, 10.3 Hz to 10.0 at 0.5 Hz resolution, and extends the end by
    // one line so that the line at the right edge is included. The band limits and the input's
    // upper frequency then cut the range.
    min -= std::fmod(min, df);
    max += df;
    max = std::min({max, State->bands[band].upperFrequency, UpperInputFrequency});
    min = std::max(min, State->bands[band].lowerFrequency);
    // Above three lines per pixel one point per pixel is enough, joined by a plain curve; below
    // that every line gets its own step.
    if (b.linesPerPoint > 3) {
        Series_f->Stairs = false;
        if (b.hertzPerPixel > 0)
            for (double x = min; x < max; x += b.hertzPerPixel)
                Series_f->AddXY(x, 0);
    } else {
        Series_f->Stairs = true;
        for (double x = min; x < max; x += df)
            Series_f->AddXY(x, 0);
    }
    // A start on a line may divide to just below its index.
    b.firstLine = static_cast<int>(std::trunc(min / df + 1e-9));
    Invalidate(Chart_Frequenz);
}

// ---- Time chart ----

void Pellam3834Channel::SetupTimeChart(int index, bool useCurrentMode) {
    if (Series_t != nullptr)
        Series_t->Clear();
    if (index < 0 || State == nullptr)
        return;
    const int band = WindBandIndex(DisplayedBandKey(useCurrentMode));
    if (band < 0 || Chart_Time == nullptr || Series_t == nullptr || TimeAxis == nullptr)
        return;
    BandT& b = Bands[band];
    // The live axis counts milliseconds: plain numbers.
    TimeAxis->SetDateTimeFormat(UnicodeString());
    const double width = PlotWidth(Chart_Time);
    if (width < 0.1)
        return;
    // The live axis counts milliseconds, so its rules do too: up to the
    // longest band's duration on a free grid, not on the window's
    // clock-time steps, which would squeeze seconds into a few milliseconds.
    if (State->timeConstraints != nullptr) {
        const double limit = State->largestMinimumDuration * 1000.0;
        State->timeConstraints->set_minmax(0.0, limit);
        // The live rules are a copy in the channel, so that removing the steps does not touch the
        // window's clock-time rules.
        LiveTimeRules = *State->timeConstraints;
        LiveTimeRules.steps = nullptr;
        LiveTimeRules.own_steps.clear();
        LiveTimeRules.grid_type = grid_1_2_5;
        LiveTimeRules.min_range = LiveTimeMinimumSpan;
        // The longest span must not fall below the shortest, even if the duration limit is 0.
        LiveTimeRules.max_range = std::max(limit, LiveTimeMinimumSpan);
        LiveTimeRules.ascert_validity();
        // The navigator keeps this pointer and AutoScaleTimeAxis uses it later, so the rules must
        // be a member that lives as long as the navigator. SetupTimeAxis switches back to the
        // window's rules.
        TimeNavigator->set_constraints(&LiveTimeRules);
        // Has to come before the limits are read below, because scaling may move them and the
        // point layout is derived from them.
        LiveTimeRules.auto_scale(TimeAxis, AxisDataRangeT(TimeAxis), AxisPartT{0, 1});
    }
    const double msPerSample = State->bands[band].msPerSample;
    if (msPerSample <= 0)
        return;
    const double min = TimeAxis->Minimum();
    const double max = TimeAxis->Maximum();
    // Example: 10000 ms on 500 pixels gives 20 ms per pixel; at 0.5 ms per sample that is 40
    // samples per pixel, so the paired layout is used.
    b.samplesSpanned = static_cast<int>(std::trunc((max - min) / msPerSample));
    b.msPerPixel = std::fabs(max - min) / width;
    b.samplesPerPixel = b.msPerPixel / msPerSample;
    double t = min;
    if (b.samplesPerPixel > 3) {
        for (; t < max; t += b.msPerPixel) {
            // Two points at the same time: UpdateTimeChart sets one to the lowest and one to the
            // highest sample of the pixel, which draws a vertical stroke.
            Series_t->AddXY(t, 0);
            Series_t->AddXY(t, 0);
        }
        b.everySample = false;
    } else {
        for (; t < max; t += msPerSample)
            Series_t->AddXY(t, 0);
        // One more point at or just beyond the right edge, so that the curve reaches the edge of
        // the plot.
        Series_t->AddXY(t, 0);
        b.everySample = true;
    }
    Invalidate(Chart_Time);
    TimeNavigator->update_visibility();
}

void Pellam3834Channel::UpdateTimeChart(int ringPosition, int bandKey) {
    // Fills the points laid out by SetupTimeChart from right to left, walking back through the
    // ring from the newest sample. The ring position is the slot after the newest value.
    const int band = WindBandIndex(bandKey);
    if (band < 0 || Series_t == nullptr)
        return;
    const BandT& b = Bands[band];
    if (b.rawRing == nullptr || b.rawRingSize <= 0)
        return;
    const int S = b.rawRingSize;
    const int P = Series_t->Count();
    if (P == 0)
        return;
    TChartValueList* ys = Series_t->YValues();
    // Position 0 or one beyond the ring means that the newest value sits in the last slot;
    // starting at S makes the first step back land on S - 1.
    int p = ringPosition <= 0 || ringPosition > S ? S : ringPosition;
    // Steps back first and then reads, wrapping from slot 0 to the last one.
    auto previous = [&]() {
        p = p == 0 ? S - 1 : p - 1;
        return b.rawRing[p];
    };
    if (b.everySample) {
        for (int i = P - 1; i >= 0; --i)
            ys->SetValue(i, previous());
    } else {
        const double s = b.samplesPerPixel;
        // P points are P / 2 pixel pairs of s samples each; this is the number of samples the
        // whole chart covers.
        const auto total = static_cast<long long>(std::trunc(s * P / 2));
        long long taken = 0;
        int point = P - 1;
        for (int j = 1; point >= 1 && taken < total; ++j) {
            // The group is the difference of two truncated totals, so fractions do not add up.
            // With s = 3.5 and 4 points the total is 7, and the groups are 3 and 4 samples.
            const long long group =
                std::min(static_cast<long long>(std::trunc(s * j)), total) - taken;
            if (group <= 0)
                continue;
            float high = previous();
            float low = high;
            for (long long g = 1; g < group; ++g) {
                const float v = previous();
                high = std::max(high, v);
                low = std::min(low, v);
            }
            taken += group;
            // Both points of the pair share one time; the maximum goes to the right index and the
            // minimum to the left.
            ys->SetValue(point, high);
            ys->SetValue(point - 1, low);
            point -= 2;
        }
    }
    RepaintSeries(Series_t);
    TimeNavigator->update_visibility();
}

void Pellam3834Channel::DrawTimeChart(int /*bandKey*/) {
    if (Series_t == nullptr || State == nullptr || TimeAxis == nullptr)
        return;
    Series_t->Clear();
    const double width = PlotWidth(Chart_Time);
    const std::vector<float>& stamps = State->storedTimes;
    // Times and values are separate arrays, so just the part present in both is used; without
    // values the count is 0 and the chart stays empty.
    const std::size_t count = std::min(
        stamps.size(), static_cast<std::size_t>(HistoryValues != nullptr ? HistoryCount : 0));
    const double min = TimeAxis->Minimum();
    const double max = TimeAxis->Maximum();
    if (width < 0.1 || count == 0)
        return;
    // The first and last entries are taken as the limits of the signal, and the search below moves
    // only forward: the stored times must be in ascending order.
    const double first = stamps.front() / SecondsPerDay;
    const double last = stamps[count - 1] / SecondsPerDay;
    if (last < min || first > max)
        return;
    // Half a pixel in days, as each pixel gets two points. One hour on 600 pixels gives 3 s, so a
    // pixel covers 6 s.
    const double h = std::fabs(max - min) * 0.5 / width;
    if (h <= 0)
        return;
    // Kept across the pixels: each one continues from where the previous one began instead of
    // searching from the start.
    std::size_t i = 0;
    for (double x = min; x < max; x += 2 * h) {
        while (i < count && stamps[i] / SecondsPerDay < x)
            ++i;
        std::size_t lowAt = count, highAt = count;
        // Both ends are included, so a sample lying exactly on a pixel boundary counts for both
        // pixels and the curve has no break there.
        for (std::size_t j = i; j < count && stamps[j] / SecondsPerDay <= x + 2 * h; ++j) {
            if (lowAt == count || HistoryValues[j] < HistoryValues[lowAt])
                lowAt = j;
            if (highAt == count || HistoryValues[j] > HistoryValues[highAt])
                highAt = j;
        }
        // A pixel without a stored sample gets no points; the line then runs straight from the
        // last filled pixel to the next.
        if (lowAt == count)
            continue;
        // The two extremes are drawn in the order in which they occurred: with the minimum at
        // sample 7 and the maximum at sample 4, the maximum comes first. This keeps rising and
        // falling slopes the right way round.
        const bool lowFirst = lowAt <= highAt;
        const float a = HistoryValues[lowFirst ? lowAt : highAt];
        const float c = HistoryValues[lowFirst ? highAt : lowAt];
        Series_t->AddXY(x, a);
        Series_t->AddXY(x + h, c);
    }
    RepaintSeries(Series_t);
    Invalidate(Chart_Time);
}

void Pellam3834Channel::SetupTimeAxis() {
    if (State == nullptr || TimeAxis == nullptr)
        return;
    // The first pair of limits bounds what the axis may show, the second pair is the range of the
    // stored data. Both come in seconds and are put in ascending order before use.
    double c0 = State->timeLimits[0] / SecondsPerDay, c1 = State->timeLimits[1] / SecondsPerDay;
    double d0 = State->timeLimits[2] / SecondsPerDay, d1 = State->timeLimits[3] / SecondsPerDay;
    if (c0 > c1)
        std::swap(c0, c1);
    if (d0 > d1)
        std::swap(d0, d1);
    TimeAxis->SetLabelsSeparation(0);
    // A stored signal runs over days since its start: its labels read as
    // hours, minutes and seconds.
    TimeAxis->SetDateTimeFormat("hh:nn:ss");
    TimeDataRange.set_minmax(d0, d1);
    // A live chart may have left the navigator on its millisecond rules; these steps are in days
    // and must be back in place before the axis is scaled or zoomed.
    TimeNavigator->set_constraints(State->timeConstraints);
    if (State->timeConstraints != nullptr) {
        State->timeConstraints->set_minmax(c0, c1);
        State->timeConstraints->auto_scale(TimeAxis, TimeDataRange, AxisPartT{0, 1});
    } else {
        TimeAxis->SetMinMax(d0, d1);
    }
    TimeNavigator->update_visibility();
}

void Pellam3834Channel::ClampTimeRange(double& minimum, double& maximum) {
    // Keeps the span where possible and moves the range into -1000 to 50000 ms: -3000 to 2000
    // becomes -1000 to 4000, and 48000 to 53000 becomes 45000 to 50000. A longer span is cut to
    // the full range, and a reversed one shrinks to its minimum.
    double span = maximum - minimum;
    if (span < 0) {
        span = 0;
        maximum = minimum;
    }
    if (minimum < -1000) {
        minimum = -1000;
        maximum = span - 1000;
    }
    if (maximum > 50000) {
        maximum = 50000;
        minimum = std::max(50000 - span, -1000.0);
    }
}

void Pellam3834Channel::ClampFrequencyRange(double& minimum, double& maximum) {
    double span = maximum - minimum;
    // Written as a negation so that a span that is not a number is also replaced by 1 Hz, as are
    // reversed and very narrow ranges.
    if (!(span >= 1)) {
        span = 1;
        maximum = minimum + 1;
    }
    // The range is moved, not cut: -200 to 800 Hz becomes 0 to 1000 Hz.
    if (minimum < 0) {
        minimum = 0;
        maximum = span;
    }
    if (maximum > 5000) {
        maximum = 5000;
        minimum = 5000 - span;
    }
}

void Pellam3834Channel::RefreshTimeRange(bool useCurrentMode) {
    if (TimeAxis != nullptr)
        SetTimeRange(TimeAxis->Minimum(), TimeAxis->Maximum(), useCurrentMode);
}

void Pellam3834Channel::SetTimeRange(double minimum, double maximum, bool useCurrentMode) {
    // The axis must hold the new limits before the layout runs, because SetupTimeChart reads them
    // back from the axis.
    ClampTimeRange(minimum, maximum);
    if (TimeAxis != nullptr)
        TimeAxis->SetMinMax(minimum, maximum);
    Invalidate(Chart_Time);
    SetupTimeChart(0, useCurrentMode);
}

void Pellam3834Channel::RefreshFrequencyRange() {
    if (FreqAxis != nullptr)
        SetFrequencyRange(FreqAxis->Minimum(), FreqAxis->Maximum());
}

void Pellam3834Channel::SetFrequencyRange(double minimum, double maximum) {
    // The axis is set first, since SelectBand derives the points from its limits. The new points
    // carry amplitude 0 until UpdateSpectrum runs again.
    ClampFrequencyRange(minimum, maximum);
    if (FreqAxis != nullptr)
        FreqAxis->SetMinMax(minimum, maximum);
    Invalidate(Chart_Frequenz);
    SelectBand(0);
}

bool Pellam3834Channel::AutoScaleAxes(bool keep) {
    if (FreqAxis == nullptr)
        return keep;
    // Started the wrong way round on purpose: if no peak is found, fmin stays above fmax, and the
    // middle of the present axis is used instead.
    double fmax = 0, fmin = 5000;
    // Used slots must come first in the table, because the first negative frequency ends the
    // search.
    for (int i = 0; i < PeakSlots && PeakFrequencies[i] >= 0; ++i) {
        fmax = std::max(fmax, static_cast<double>(PeakFrequencies[i]));
        fmin = std::min(fmin, static_cast<double>(PeakFrequencies[i]));
    }
    const double lo = FreqAxis->Minimum(), hi = FreqAxis->Maximum();
    if (fmin > fmax)
        fmin = fmax = (lo + hi) / 2;
    // Leaves a margin of 20 % on both sides: peaks at 100 and 500 Hz give 80 to 600 Hz.
    double from = 0.8 * fmin, to = 1.2 * fmax;
    // A single peak spans no range, so the axis keeps its width and is centred on the peak.
    // Without peaks this gives back the present limits.
    if (fmin == fmax) {
        const double half = (hi - lo) / 2;
        from = fmin - half;
        to = fmax + half;
    }
    AxisDataRangeT range;
    range.set_minmax(from, to);
    if (State != nullptr && State->freqConstraints != nullptr)
        State->freqConstraints->auto_scale(FreqAxis, range, AxisPartT{0, 1});
    else
        FreqAxis->SetMinMax(from, to);
    // With keep set the scroll check is skipped; the result is false only if there is no axis and
    // keep is not set.
    if (keep)
        return keep;
    FreqNavigator->check_scrolled();
    return true;
}

bool Pellam3834Channel::AutoScaleTimeAxis() {
    if (TimeAxis == nullptr)
        return false;
    // Under the rules the axis counts in now: live or stored.
    if (const AxisConstraintsT* rules = TimeNavigator->constraints)
        rules->auto_scale(TimeAxis, AxisDataRangeT(TimeAxis), AxisPartT{0, 1});
    TimeNavigator->check_scrolled();
    return true;
}

void Pellam3834Channel::OnSpectrumAxisChanged() {
    // SelectBand replaces the points with empty ones for the new range, so UpdateSpectrum has to
    // follow to fill them.
    SelectBand(0);
    UpdateSpectrum();
}

void Pellam3834Channel::OnTimeAxisChanged() {
    if (Window == nullptr || State == nullptr)
        return;
    const int key = DisplayedBandKey(false);
    // For a stored signal the window is asked for the values of the new range first, since
    // DrawTimeChart draws what is then in the history buffer.
    if (!Window->SwitchedOn) {
        if (State->reloadStoredSignal != nullptr && TimeAxis != nullptr)
            State->reloadStoredSignal(State->context, TimeAxis->Minimum(), TimeAxis->Maximum(),
                                      key);
        DrawTimeChart(key);
        return;
    }
    const int band = WindBandIndex(key);
    // Lays out the live points anew for the changed axis; they are then filled from the ring at
    // its present write position. Without a valid band the chart stays empty.
    ClearBand(0);
    if (band >= 0)
        UpdateTimeChart(Bands[band].rawWritePosition, key);
}
