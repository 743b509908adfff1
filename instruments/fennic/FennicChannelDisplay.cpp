// The analyzer channel's display: spectrum series, scaling, peaks, cursor
// readouts and export columns.
#include "FennicChannel.h"

#include "FennicForm.h"
#include "FennicDisplay.h"
#include "FennicKernels.h"
#include "FennicPeaks.h"
#include "FennicFrameFFT.h"
#include "FennicSignalFrames.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "ComboBoxWithIndex.h"
#include "ColorTabPageControl.h"
#include "Inihelper.h"
#include "PxDataGrid.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "Formathelper.h"
#include "Graphics.h"
#include "VAZFFTPro.h"
#include "VAZGate.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

using fennic::T;

namespace {

// Number of colour bands for the half-value widths of one channel.
constexpr int kBandCount = 20;
// Peaks searched and labelled per transfer.
constexpr unsigned kMaxPeaks = 20;

// Fills the area of one colour around (x, y) with color (4-neighbours).
void FloodFill(TBitmap& bitmap, int x, int y, TColor color) {
    // The start colour doubles as the "still to do" mark, so a fill with that same colour must
    // stop here: no pixel would ever stop matching and the queue would never run empty.
    const TColor from = bitmap.Pixel(x, y);
    if (from == clNone || from == color)
        return;
    std::deque<std::pair<int, int>> open{{x, y}};
    while (!open.empty()) {
        const auto [px, py] = open.front();
        open.pop_front();
        // A pixel can be queued by several neighbours; once it is recoloured it no longer matches,
        // so the later copies drop out here. Coordinates are queued without a range check, so the
        // fill ends at the bitmap's edge only because Pixel gives a colour other than the start
        // colour there.
        if (bitmap.Pixel(px, py) != from)
            continue;
        bitmap.SetPixel(px, py, color);
        open.emplace_back(px + 1, py);
        open.emplace_back(px - 1, py);
        open.emplace_back(px, py + 1);
        open.emplace_back(px, py - 1);
    }
}

// A check box the window does not have counts as not ticked.
bool IsChecked(const TCheckBox* box) {
    return box != nullptr && box->Checked();
}

} // namespace

// ---- Scale and view arrays ----

double FennicChannel::AmplitudeScale() const {
    // The curve, the listed peaks and the export columns all take this one product, which keeps
    // their amplitudes equal. A missing result or window contributes a neutral factor of 1.
    const double si = CurrentResult != nullptr ? CurrentResult->SIMultiplier : 1.0;
    const double envelope = Window != nullptr ? Window->EnvelopeFactor : 1.0;
    return UnitFactor * ParameterFactor * si * envelope;
}

// With the search on, one ticked label box is enough. AutoScaleY uses this to keep room above the
// curve for the labels.
bool FennicChannel::PeakMarksDrawn() const {
    return Window != nullptr && Window->PeakSearchOn() &&
           (IsChecked(Window->CheckBox_DrawPeak_f) || IsChecked(Window->CheckBox_DrawPeak_A));
}

bool FennicChannel::ValueAxisLogarithmic() const {
    // Either source is enough: the navigator's constraints or, also without a navigator, the axis
    // itself.
    return (ValueNavigator && ValueNavigator->constraints != nullptr &&
            ValueNavigator->constraints->is_log()) ||
           (ValueAxis != nullptr && ValueAxis->Logarithmic());
}

// Rows for the lines of the visible frequency range, as many as
// CountLinesInRange gives for that range (the caller sizes the arrays so).
void FennicChannel::FillExportColumns(float* abscissa, float* amplitude, float* phase) {
    // On any early return the arrays stay untouched, so the caller must not rely on their being
    // filled.
    if (Window == nullptr || Window->Chart1 == nullptr || CurrentResult == nullptr ||
        !CurrentResult->Data || CurrentResult->Data->Spacing() <= 0.0)
        return;
    const DataSetT<float>& data = *CurrentResult->Data;
    const double toHz = Window->GetFrequencyUnitFactor();
    const double lo = Window->Chart1->BottomAxis()->Minimum() * toHz;
    const double hi = Window->Chart1->BottomAxis()->Maximum() * toHz;
    // The caller sized its arrays from the same count, so the bounds must be formed in the same
    // way here: axis limits times the unit factor, in Hz.
    const int count = CountLinesInRange(data, lo, hi);
    if (count <= 0)
        return;
    ConvertSpectrumLines(data, static_cast<long long>(std::floor(lo / data.Spacing())),
                         static_cast<unsigned>(count), abscissa, amplitude, phase,
                         Window->GetOrderFactor(), AmplitudeScale(), DBDisplay);
}

void FennicChannel::ComputeViewArrays(float* x, float* y, float* phase) {
    if (CurrentResult == nullptr || !CurrentResult->HasData)
        return;
    FillExportColumns(x, y, phase);
}

// ---- Spectrum series ----

// A flat zero line in place of the spectrum, no peaks, no marks.
void FennicChannel::ClearSpectrum() {
    // Two points at zero height draw the flat line from 0 to 100000 on the frequency axis.
    for (TChartSeries* series : {static_cast<TChartSeries*>(SpectrumSeries),
                                 static_cast<TChartSeries*>(PhaseSeries)}) {
        if (series == nullptr)
            continue;
        series->Clear();
        series->AddXY(0.0, 0.0);
        series->AddXY(100000.0, 0.0);
    }
    if (BarSeries != nullptr)
        BarSeries->Clear();
    if (SpectrumSeries != nullptr) {
        SpectrumSeries->Marks()->ClearItems();
        SpectrumSeries->Marks()->Visible = false;
    }
    Peaks.clear();
    // The grids are shared by the channels, so only this channel's entries are emptied.
    if (Window != nullptr) {
        const auto index = static_cast<unsigned>(GetIndex());
        for (TPxDataGrid* grid : {Window->PxDataGrid_PeakList, Window->PxDataGrid_HW})
            if (grid != nullptr) {
                grid->ClearData(index);
                grid->Invalidate();
            }
    }
}

// Draws the current result over the visible frequency range. The peak search runs in the middle of
// the transfer, as a callback, and the half-value bands come last because they read the peaks it
// found.
void FennicChannel::UpdateSpectrumSeries() {
    TChart* chart = Window != nullptr ? Window->Chart1 : nullptr;
    FFTDataT* set = CurrentResult;
    // Without data the series keep the points they have and the chart is merely repainted;
    // flattening the curve is the work of ClearSpectrum.
    if (chart == nullptr || set == nullptr || !set->Data || !set->HasData) {
        if (chart != nullptr)
            chart->Invalidate();
        return;
    }
    DataSetT<float>& data = *set->Data;
    const double toHz = Window->GetFrequencyUnitFactor();
    const double lo = toHz * chart->BottomAxis()->Minimum();
    const double hi = toHz * chart->BottomAxis()->Maximum();
    // A step of one line when the window has no pixel width yet.
    double step = Window->DisplayResolution;
    // Written as a negated comparison so that a NaN step falls back to the line spacing too, not
    // just zero and negative ones.
    if (!(step > 0.0))
        step = data.Spacing();
    const double xscale = Window->GetOrderFactor();
    const double ampScale = AmplitudeScale();

    bool labelFrequency = false;
    bool labelAmplitude = false;
    const bool search = Window->PeakSearchOn();
    if (search) {
        labelFrequency = IsChecked(Window->CheckBox_DrawPeak_f);
        labelAmplitude = IsChecked(Window->CheckBox_DrawPeak_A);
    }
    // The search's block maxima come from the transfer's sweep over the
    // lines, so that the lines are read once for both.
    const bool askBlocks =
        search && PeakSearchBlocks(data, LowerFrequency, UpperFrequency, SweptBlocks);
    // Only defined here and run by TransferSpectrum, since the search reads block maxima that the
    // sweep over the lines has to fill first. With the search off it empties the list, so no old
    // peaks get labelled.
    auto findPeaks = [&] {
        if (!search) {
            Peaks.clear();
            return;
        }
        // The search covers LowerFrequency to UpperFrequency, while the transfer draws lo to hi
        // from the axis. The two ranges can differ, so a listed peak may lie outside the visible
        // part.
        FindPeaks(data, LowerFrequency, UpperFrequency, Window->ValleyTolerance, Window->SeaLevel,
                  Peaks, Window->PeakListMode, Window->HWInterpolation, kMaxPeaks, PeakScratch,
                  askBlocks ? &SweptBlocks : nullptr);
        // Listed and labelled at the line that holds the peak, where the
        // curve, the cursor and the export show it.
        for (PeakDataT& p : Peaks) {
            // The conversion is done in place: from here on frequency and amplitude are in display
            // units and must not be scaled again. The edges lowerEdge and upperEdge are left out,
            // which is why ShowHalfValueBands scales them itself.
            p.frequency = static_cast<float>(p.frequency * xscale);
            p.amplitude = static_cast<float>(DisplayAmplitude(p.amplitude, ampScale, DBDisplay));
        }
    };
    double phaseReference = 0.0;
    TransferSpectrum(lo, hi, step, labelFrequency, labelAmplitude, Window->GetAxisSymbol(), "A",
                     xscale, ampScale, phaseReference, askBlocks ? &SweptBlocks : nullptr,
                     findPeaks);
    chart->Invalidate();
    ShowHalfValueBands();
}

void FennicChannel::TransferSpectrum(double lo, double hi, double step, bool labelFrequency,
                                     bool labelAmplitude, const UnicodeString& frequencyPrefix,
                                     const UnicodeString& amplitudePrefix, double xscale,
                                     double ampScale, double& phaseReference,
                                     LineBlockNormsT* blocks,
                                     const std::function<void()>& findPeaks) {
    // Nothing can be swept here, so the block maxima are marked as not filled before the search
    // sees them. The search still runs, because the peak list has to be renewed even when no curve
    // can be written.
    if (SpectrumSeries == nullptr || PhaseSeries == nullptr || CurrentResult == nullptr ||
        !CurrentResult->Data) {
        if (blocks != nullptr)
            blocks->Filled = false;
        findPeaks();
        return;
    }
    std::vector<SpectrumPeakT>& candidates = PeakCandidates;
    // Runs the search, then brings Peaks into ascending frequency and copies it to the candidates.
    // Both lists now share one order, so a candidate's index is also its index in Peaks;
    // reordering Peaks before the labels are written would put texts on the wrong peaks. The
    // returned span points into the member PeakCandidates and therefore outlives this call.
    auto peaks = [&]() -> std::span<const SpectrumPeakT> {
        findPeaks();
        std::stable_sort(Peaks.begin(), Peaks.end(), [](const PeakDataT& a, const PeakDataT& b) {
            return a.frequency < b.frequency;
        });
        candidates.clear();
        for (const PeakDataT& p : Peaks)
            candidates.push_back({p.frequency, p.amplitude});
        return candidates;
    };
    SpectrumTransferOptionsT options;
    options.XScale = xscale;
    options.AmpScale = ampScale;
    options.dB = DBDisplay;
    options.PhaseRange = PhaseRange;
    options.LabelPeaks = labelFrequency || labelAmplitude;
    SpectrumTransferT& t = Transfer;
    // The bins of lo .. hi, filled or stood in for by the lines.
    TransferSpectrumLines(*CurrentResult->Data, lo, hi, step, options, blocks, peaks, t,
                          TransferLabelled);

    if (options.LabelPeaks)
        SpectrumSeries->Marks()->Visible = true;
    // Called with the index of a peak and the chart point that carries its mark. It also records
    // that point in the peak, so the later overlap handling, which is given Peaks, can tell which
    // mark belongs to which peak.
    auto label = [&](int peakIndex, int point) {
        UnicodeString text;
        if (static_cast<std::size_t>(peakIndex) >= Peaks.size())
            return text;
        PeakDataT& peak = Peaks[static_cast<std::size_t>(peakIndex)];
        text = PeakLabelText(peak, labelFrequency, labelAmplitude, frequencyPrefix,
                             amplitudePrefix);
        peak.labelPoint = point;
        peak.labelled = true;
        return text;
    };
    WriteSpectrumTransfer(SpectrumSeries, PhaseSeries, t, label);
    // With no points written, the caller's reference keeps its value.
    if (!t.Points.empty())
        phaseReference = t.Points.back().Phase;
}

// Hides the marks that would overlap (before the spectrum is drawn).
void FennicChannel::ResolveMarkOverlaps(TChartSeries* series) {
    // Other series are ignored, since Peaks describes the marks of the spectrum series alone.
    if (series == nullptr || series != SpectrumSeries || Window == nullptr ||
        Window->Chart1 == nullptr)
        return;
    TChartAxis* axis = Window->Chart1->BottomAxis();
    ArrangePeakMarks(series, Peaks, axis->Minimum(), axis->Maximum());
}

void FennicChannel::ShowHalfValueBands() {
    // The bands need the half-value widths, so they show in that list mode only, and only while
    // their box is ticked. In every other case bands left from an earlier drawing are hidden.
    if (Window == nullptr || Window->PeakListMode != kPeakSearchHalfValue ||
        !IsChecked(Window->CheckBox_DrawHW)) {
        HideBands();
        return;
    }
    const double xscale = Window->GetOrderFactor();
    // Band k belongs to peak k in frequency order. With 3 peaks the first three bands are shown
    // and the rest switched off; peaks beyond the number of bands get none.
    for (std::size_t k = 0; k < Bands.size(); ++k) {
        TColorBandTool* band = Bands[k];
        if (band == nullptr)
            continue;
        if (k < Peaks.size()) {
            // The edges still have the scale the search gave them, unlike the peak's frequency, so
            // the order factor is applied here.
            band->StartValue = xscale * Peaks[k].lowerEdge;
            band->EndValue = xscale * Peaks[k].upperEdge;
            band->SetActive(true);
        } else {
            band->SetActive(false);
        }
    }
}

void FennicChannel::HideBands() {
    for (TColorBandTool* band : Bands)
        if (band != nullptr)
            band->SetActive(false);
}

void FennicChannel::UpdatePeakList() {
    // A hidden channel writes nothing to the tables. The leading :: in the call below selects the
    // free function; without it the name would find this member, which takes no arguments.
    if (Window == nullptr || !Shown)
        return;
    ::UpdatePeakList(Window->PxDataGrid_PeakList, Window->PxDataGrid_HW,
                     static_cast<unsigned>(GetIndex()), Window->PeakListMode, Peaks);
}

// ---- Axes ----

void FennicChannel::AutoScaleY() {
    if (CurrentResult == nullptr || !CurrentResult->HasData || SpectrumSeries == nullptr ||
        !ValueNavigator)
        return;
    ValueRange.set_minmax(0.0, 1.0);
    ValueRange.include(SpectrumSeries->YValues());
    // A magnitude spectrum on a linear axis starts at zero, its margins go
    // above; values below zero (levels in dB) keep the centred scale.
    ValueRange.anchor = !ValueAxisLogarithmic() && ValueRange.min >= 0.0 ? 1 : 0;
    // ValueRange is brought up to date even with automatic scaling off; only the axis is left as
    // the user set it.
    if (!ValueAutoScale)
        return;
    ValueRange.add_margin();
    const bool marks = PeakMarksDrawn();
    if (marks)
        ValueRange.add_securezone(15);
    if (!ValueAxisLogarithmic()) {
        ValueNavigator->auto_scale(&ValueRange);
        return;
    }
    const int height = Window != nullptr && Window->Chart1 != nullptr
                           ? Window->Chart1->ChartHeight()
                           : 0;
    AxisPartT part;
    // Leaves 25 of the chart's height free at the top for the labels: a height of 500 gives 0.95.
    // Heights below 25 would give a negative share, hence the limit at 0.
    if (marks && height > 0)
        part.hi = std::max(0.0, 1.0 - 25.0 / height);
    // A logarithmic axis cannot show zero or negative values, so the lower end is raised to at
    // least 1e-6. The upper end follows, because a spectrum of zeros would otherwise leave the
    // maximum below the minimum.
    ValueRange.min = std::max(ValueRange.min, 1e-6);
    ValueRange.max = std::max(ValueRange.max, ValueRange.min);
    ValueNavigator->center_data(ValueRange, part);
}

void FennicChannel::AutoScalePhase() {
    if (CurrentResult == nullptr || !CurrentResult->HasData || PhaseSeries == nullptr ||
        !PhaseNavigator)
        return;
    PhaseDataRange.set_minmax(0.0, 1.0);
    PhaseDataRange.include(PhaseSeries->YValues());
    // As with the value axis, the range is kept current and only the scaling of the axis is
    // skipped.
    if (!PhaseAutoScale)
        return;
    PhaseDataRange.add_margin();
    PhaseNavigator->auto_scale(&PhaseDataRange);
}

void FennicChannel::ApplyPhaseSplit() {
    if (ValueAxis == nullptr)
        return;
    // The start position of the value axis is the one record of how the plot is divided between
    // phase and spectrum; series visibility, buttons and cursor texts are derived from it as well.
    ApplyAxisSplit(ValueAxis->StartPosition(), ValueNavigator.get(), PhaseNavigator.get(),
                   GetIndex() == 0, Window != nullptr && IsChecked(Window->CheckBox_YGridFine));
}

void FennicChannel::ArrangeAnnotations() {
    if (ValueAxis == nullptr || Window == nullptr || Window->Chart1 == nullptr)
        return;
    // The percentage of the plot, from the top, that belongs to the phase. At 0 only the spectrum
    // shows, at 100 only the phase, and at 30 both. A negative position leaves the visibility of
    // both series unchanged.
    const int p = static_cast<int>(std::trunc(ValueAxis->StartPosition()));
    if (p >= 0) {
        if (SpectrumSeries != nullptr)
            SpectrumSeries->SetActive(p < 100);
        if (PhaseSeries != nullptr)
            PhaseSeries->SetActive(p > 0);
    }
    PlaceAxisControls();
}

void FennicChannel::PlaceAxisControls() {
    if (ValueAxis == nullptr || Window == nullptr || Window->Chart1 == nullptr)
        return;
    TChart* chart = Window->Chart1;
    const int p = static_cast<int>(std::trunc(ValueAxis->StartPosition()));
    // The layout has to be current before the plot rectangle and the axis positions are read, or
    // the buttons would be placed by the previous one.
    chart->EnsureLayout();
    const TRect plot = chart->ChartRect();
    const int top = plot.Top;
    const int height = plot.Height();
    // The phase lies above this height and the spectrum below: with top 20, height 400 and 25
    // percent, the border is at 120.
    const int split = top + height * p / 100;
    const bool right = GetIndex() > 1;
    const int axisPos = ValueAxis->PosAxis();
    // On the left the buttons end before their axis' labels, whose width
    // follows the scale.
    auto place = [&](VAzBitmapButton* button, const TChartAxis* axis, int y) {
        if (button == nullptr)
            return;
        // On the right a button starts 5 beyond the axis, on the left it ends 4 before it.
        int left = right ? axisPos + 5 : axisPos - button->Width() - 4;
        // With the axis at 60, a button 16 wide would start at 40; if the labels reach out to 50,
        // it moves to 33. The limit at 0 keeps it inside the chart where the labels leave too
        // little room.
        if (!right && axis != nullptr)
            left = std::max(0, std::min(left, axis->PosLabelsOuter() - button->Width() - 1));
        button->SetLeft(left);
        button->SetTop(y);
    };
    // In each part the zoom-in button sits at the upper end and the zoom-out button ends at the
    // lower one, which is why the latter's height is subtracted.
    place(ValueZoomIn, ValueAxis, split);
    if (ValueZoomOut != nullptr)
        place(ValueZoomOut, ValueAxis, top + height - ValueZoomOut->Height());
    place(PhaseZoomIn, PhaseAxis, top);
    if (PhaseZoomOut != nullptr)
        place(PhaseZoomOut, PhaseAxis, split - PhaseZoomOut->Height());
    PlaceUnitBox();
}

void FennicChannel::PlaceUnitBox() {
    if (LabelTool == nullptr || ValueAxis == nullptr || Window == nullptr ||
        Window->Chart1 == nullptr)
        return;
    TChart* chart = Window->Chart1;
    // Reset first, so that a box that is not shown asks for no extra margin.
    UnitBoxBottomRoom = 0;
    const int index = GetIndex();
    const bool right = index > 1;
    // Channels 0 and 1 share the left side, 2 and 3 the right. Of two shown
    // on one side the outer one (its axis further from the plot) keeps its
    // box clear of the inner one's, so that one box never hides the other.
    FennicChannel* sibling = Window->GetChannel(index ^ 1);
    // The exclusive or pairs 0 with 1 and 2 with 3. The sibling counts only if both boxes are
    // shown and it has an axis to compare with; otherwise this box is placed as if alone on its
    // side.
    if (sibling == this || sibling == nullptr || sibling->LabelTool == nullptr ||
        !sibling->LabelTool->Active() || !LabelTool->Active() || sibling->ValueAxis == nullptr)
        sibling = nullptr;
    const int axisPos = ValueAxis->PosAxis();
    bool outer = false;
    if (sibling != nullptr) {
        const int other = sibling->ValueAxis->PosAxis();
        // Axes at the same position are told apart by index, so exactly one of the two is the
        // outer one. The call at the end of this method relies on that: the inner box places the
        // outer, and the outer never calls back.
        outer = axisPos != other ? (right ? axisPos > other : axisPos < other) : index > (index ^ 1);
    }
    FennicChannel* inner = outer ? sibling : nullptr;
    const int width = ValueZoomIn != nullptr ? ValueZoomIn->Width() : 0;
    // Starts from the button offsets of PlaceAxisControls, moved 9 to the left on the right side
    // and 15 on the left side.
    int left = right ? axisPos + 5 - 9 : axisPos - width - 4 - 15;
    int top = chart->ChartRect().Bottom + 1;
    if (!right) {
        // Below the plot on the left the box lies below the value axis'
        // lowest label, which reaches below the plot, and ends before the
        // frequency axis' first label, which shares its row.
        const int half = (TextMeasurer::Instance().TextHeight(ValueAxis->LabelsFont(), "0") + 1) / 2;
        // Label positions are centres, so half the text height is added: with a height of 13, half
        // is 7, and a label at 400 puts the box at 408 or lower.
        for (const TAxisLabel& label : ValueAxis->VisibleLabels())
            top = std::max(top, label.Pos + half + 1);
        TChartAxis* freq = chart->BottomAxis();
        const std::vector<TAxisLabel> labels = freq->VisibleLabels();
        const auto first = std::min_element(
            labels.begin(), labels.end(),
            [](const TAxisLabel& a, const TAxisLabel& b) { return a.Pos < b.Pos; });
        // Without any frequency label the whole chart width counts as free.
        int labelLeft = chart->Width();
        if (first != labels.end()) {
            labelLeft =
                first->Pos - TextMeasurer::Instance().TextWidth(freq->LabelsFont(), first->Text) / 2;
            left = std::min(left, labelLeft - LabelTool->Width() - 1);
        }
        if (inner != nullptr)
            left = std::min(left, inner->LabelTool->Left() - LabelTool->Width() - 1);
        // This limit can push the box back into the label or the inner box it has just avoided, so
        // both overlaps are tested again below.
        left = std::max(0, left);
        // A box wider than the room before the first label goes below the
        // label's row.
        if (left + LabelTool->Width() >= labelLeft)
            top = std::max(top, freq->PosLabelsOuter() + 1);
    } else {
        if (inner != nullptr)
            left = std::max(left, inner->LabelTool->Left() + inner->LabelTool->Width() + 1);
        // Keeping the box inside the chart has priority over standing beside the inner one; an
        // overlap this causes is resolved below.
        left = std::min(left, chart->Width() - LabelTool->Width());
        // On the right the box keeps its column; where a frequency label,
        // which shares the row below the plot, reaches into it, the box goes
        // below that row (the last label moves with the frequency window).
        TChartAxis* freq = chart->BottomAxis();
        // Every label is tested by its extent around its centre, since any of them may reach into
        // the column of the box.
        for (const TAxisLabel& label : freq->VisibleLabels()) {
            const int half = TextMeasurer::Instance().TextWidth(freq->LabelsFont(), label.Text) / 2;
            if (label.Pos + half >= left && label.Pos - half < left + LabelTool->Width())
                top = std::max(top, freq->PosLabelsOuter() + 1);
        }
    }
    // Too wide to stand beside the inner box: below it.
    if (inner != nullptr) {
        // Tested with the final column and row, after the limits above. Boxes that merely touch do
        // not count as overlapping.
        const TRect other = inner->LabelTool->Bounds();
        if (left < other.Right && other.Left < left + LabelTool->Width() && top < other.Bottom &&
            other.Top < top + LabelTool->Height())
            top = other.Bottom + 1;
    }
    // What reaches below the chart asks the window for a wider bottom
    // margin, which lifts the plot and the boxes with it.
    const int room = chart->Height() - LabelTool->Height();
    // Must come before top is limited below, which would lose the overhang. With a chart of 500
    // and a box of 20, room is 480; a top of 490 asks for 10. Once the margin is 10 wider the top
    // is 480, and adding ChartBottomExtra gives 10 again, so the request stays stable instead of
    // dropping back to 0.
    if (LabelTool->Active())
        UnitBoxBottomRoom = std::max(0, top - room + Window->ChartBottomExtra);
    top = std::min(top, room);
    // Has to be set before the sibling is placed, because the outer box reads this box's position
    // and bounds. The margin is fitted only at the end of that chain, when both boxes have stated
    // the room they need.
    LabelTool->SetLeft(left);
    LabelTool->SetTop(top);
    // The outer box follows the inner one.
    if (sibling != nullptr && !outer)
        sibling->PlaceUnitBox();
    else
        Window->FitChartBottom();
}

// ---- Colours ----

// The channel colour on its curves, axes, tools, tables and running status.
void FennicChannel::ApplyColor() {
    if (SpectrumSeries != nullptr) {
        SpectrumSeries->SetSeriesColor(Color);
        TSeriesMarks* marks = SpectrumSeries->Marks();
        marks->Frame.Color = Color;
        marks->Font.Color = Color;
        // Marks still at clTeeColor, the chart library's default colour, are left alone; those
        // with a frame colour of their own are recoloured one by one.
        for (int i = 0; i < SpectrumSeries->Count(); ++i)
            if (marks->ItemOf(i).FrameColor != clTeeColor)
                marks->Item(i).FrameColor = Color;
    }
    if (PhaseSeries != nullptr)
        PhaseSeries->SetSeriesColor(Color);
    if (BarSeries != nullptr)
        BarSeries->SetSeriesColor(Color);
    if (LimitSeries != nullptr)
        LimitSeries->SetSeriesColor(Color);
    if (LimitsTab != nullptr)
        LimitsTab->Invalidate();
    for (TChartAxis* axis : {ValueAxis, PhaseAxis}) {
        if (axis == nullptr)
            continue;
        axis->AxisPen.Color = Color;
        axis->LabelsFont().Color = Color;
        axis->Grid.Color = Color;
    }
    for (TAxisArrowTool* arrows : {ValueArrows, PhaseArrows})
        if (arrows != nullptr)
            arrows->Brush.Color = Color;
    if (LabelTool != nullptr)
        LabelTool->Font.Color = Color;
    // The status text takes the channel colour only while the instrument is switched on.
    if (StatusBar != nullptr && Window != nullptr && Window->SwitchedOn)
        StatusBar->Font().Color = Color;
    // The fill starts at pixel (9, 4), so the glyph must be at least 10 by 5. It replaces whatever
    // colour it finds there, which lets a later colour change work on a glyph that is already
    // coloured.
    for (VAzBitmapButton* button : {ValueZoomIn, ValueZoomOut, PhaseZoomIn, PhaseZoomOut})
        if (button != nullptr && button->Glyph.Width() > 9 && button->Glyph.Height() > 4) {
            FloodFill(button->Glyph, 9, 4, Color);
            button->Invalidate();
        }
    for (TColorBandTool* band : Bands)
        if (band != nullptr)
            band->Color = Color;
    if (Window != nullptr) {
        // Labels 0 and 1 belong to the two cursors, label 2 to their difference, so the last is
        // coloured only with both cursors active.
        for (int i = 0; i < 2; ++i)
            if (Window->Cursors[static_cast<std::size_t>(i)].Active)
                ColorCursorLabel(i);
        if (Window->Cursors[0].Active && Window->Cursors[1].Active)
            ColorCursorLabel(2);
        if (GridColumnsAdded)
            for (TPxDataGrid* grid : {Window->PxDataGrid_PeakList, Window->PxDataGrid_HW})
                if (grid != nullptr)
                    grid->SetChannelColor(static_cast<unsigned>(GetIndex()), Color);
        // The level meter belongs to the window, so only the channel that supplies the analog
        // trigger may colour it.
        if (Window->TriggerMode != 0 && Window->TriggerChannel == GetIndex() &&
            Window->RadioButton_analog != nullptr && Window->RadioButton_analog->Checked() &&
            Window->VrPowerMeter_TriggerLevel != nullptr)
            Window->VrPowerMeter_TriggerLevel->FillColor = Color;
        if (Window->Chart1 != nullptr)
            Window->Chart1->Invalidate();
    }
    if (SignalTab != nullptr)
        SignalTab->Invalidate();
}

// ---- Cursor readouts ----

void FennicChannel::ColorCursorLabel(int index) {
    if (index >= 0 && index < 3 && CursorLabels[index] != nullptr)
        CursorLabels[index]->Font().Color = Color;
}

void FennicChannel::ClearCursorLabel(int index) {
    if (index < 0 || index > 2)
        return;
    // The stored readings are zeroed along with the text, so a later difference does not use an
    // old value.
    CursorValues[index] = 0.0;
    CursorPhases[index] = 0.0;
    if (TLabel* label = CursorLabels[index]) {
        label->SetCaption(T("K") + IntToStr(GetIndex() + 1) + ": --");
        label->Font().Color = clGray;
    }
}

// Indexes 0 and 1 read the curve at a cursor and store the result; index 2 subtracts the stored
// readings. The difference is therefore right only after both cursors have been formatted.
void FennicChannel::FormatCursorValue(int index) {
    if (index < 0 || index > 2 || Window == nullptr)
        return;
    // Switched off and without data there is nothing to read, and the label keeps its text.
    if (!Window->SwitchedOn && (CurrentResult == nullptr || !CurrentResult->HasData))
        return;
    double value = 0.0;
    double phase = 0.0;
    if (index < 2) {
        const TCursorTool* tool = Window->Cursors[static_cast<std::size_t>(index)].Tool;
        if (tool == nullptr || SpectrumSeries == nullptr)
            return;
        const double x = tool->XValue();
        const int n = SpectrumSeries->Count();
        // Finds the last point at or left of the cursor. With points at 0, 20, 20 and 30 and the
        // cursor at 25, k becomes 2; points 1 and 2 share their x, so the one with the larger
        // value is taken.
        int k = -1;
        for (int i = 0; i < n; ++i)
            if (SpectrumSeries->XValue(i) <= x)
                k = i;
        // The larger of a min/max pair at the same x.
        if (k > 0 && SpectrumSeries->XValue(k - 1) == SpectrumSeries->XValue(k) &&
            SpectrumSeries->YValue(k - 1) > SpectrumSeries->YValue(k))
            --k;
        // The leading and the trailing point stand for no line.
        if (k > 0 && k < n - 1) {
            value = SpectrumSeries->YValue(k);
            if (PhaseSeries != nullptr && k < PhaseSeries->Count())
                phase = PhaseSeries->YValue(k);
        }
        // Stored before the label is looked up, so the difference works without a label too. A
        // cursor outside the lines stores zeros.
        CursorValues[static_cast<std::size_t>(index)] = value;
        CursorPhases[static_cast<std::size_t>(index)] = phase;
    } else {
        value = CursorValues[1] - CursorValues[0];
        phase = CursorPhases[1] - CursorPhases[0];
    }
    TLabel* label = CursorLabels[static_cast<std::size_t>(index)];
    if (label == nullptr)
        return;
    // The readout is coarser than the curves: up to 10 percent it names the value alone and from
    // 90 percent the phase alone, although the other curve may still be visible in a narrow strip.
    const double split = ValueAxis != nullptr ? std::trunc(ValueAxis->StartPosition()) : 0.0;
    const UnicodeString unit = SignalFrame != nullptr ? SignalFrame->GetUnitTextSingleLine()
                                                      : UnicodeString();
    const UnicodeString valuePart = Window->FormatAxisValue(value) + " " + unit;
    // Phases far outside any angle (a broken spectrum) are not converted.
    const double whole = std::isfinite(phase) && std::fabs(phase) < 1e9 ? std::trunc(phase) : 0.0;
    // The bound of 1e9 above fits a 32-bit int, so the conversion cannot overflow. Decimals are
    // cut, not rounded: -12.7 appears as -12.
    const UnicodeString phasePart = IntToStr(static_cast<int>(whole)) + "°";
    UnicodeString text = T("K") + IntToStr(GetIndex() + 1) + ": ";
    if (split <= 10)
        text += valuePart;
    else if (split >= 90)
        text += phasePart;
    else
        text += valuePart + "   " + phasePart;
    label->SetCaption(text);
}

void FennicChannel::UpdateCursorLabel(int index) {
    if (!Shown)
        return;
    FormatCursorValue(index);
}

// ---- Results, redraw and display refresh ----

void FennicChannel::ResetResults() {
    // The data go first: while a result still counted as present, UpdateSpectrumSeries would draw
    // the old spectrum over the zero line.
    ClearDataSets();
    ClearSpectrum();
    UpdateSpectrumSeries();
    for (int i = 0; i < 3; ++i)
        ClearCursorLabel(i);
}

void FennicChannel::ShowStarted() {
    ResetStatus();
}

void FennicChannel::CycleDisplayStyle() {
    // Steps through 0, 1 and 2 and back to 0.
    DisplayStyle = (DisplayStyle + 1) % 3;
    UpdateSpectrumSeries();
}

void FennicChannel::CyclePhaseRange() {
    // The phase range enters when the points are computed, so the curve has to be transferred
    // again and not just repainted.
    PhaseRange = NextPhaseRange(PhaseRange);
    UpdateSpectrumSeries();
}

// Spectrum, peaks and limit curve again; the readouts of active cursors
// follow the new points, the others are cleared.
void FennicChannel::Redraw() {
    // The order matters: this call renews the peaks that the list shows next, and the points that
    // the cursor readouts below take their values from.
    UpdateSpectrumSeries();
    UpdatePeakList();
    DrawLimitCurve();
    if (Window == nullptr)
        return;
    const bool active[3] = {Window->Cursors[0].Active, Window->Cursors[1].Active,
                            Window->Cursors[0].Active && Window->Cursors[1].Active};
    // Runs upwards so that both cursors are stored before index 2 forms their difference.
    for (int i = 0; i < 3; ++i) {
        if (active[i] && Shown) {
            FormatCursorValue(i);
            ColorCursorLabel(i);
        } else {
            ClearCursorLabel(i);
        }
    }
}

// Per display refresh; the spectrum itself is drawn by UpdateSpectrumSeries.
void FennicChannel::RefreshDisplay() {
    UpdateStatus();
}

void FennicChannel::SetAnnotationText(const UnicodeString& text) {
    if (LabelTool == nullptr)
        return;
    LabelTool->SetText(text);
    // The box is as wide as its text.
    PlaceUnitBox();
}

void FennicChannel::SetPeakListUnitCaption(const UnicodeString& text) {
    // The caption exists only once this channel's columns have been added.
    if (Window == nullptr || !GridColumnsAdded)
        return;
    if (Window->PxDataGrid_PeakList != nullptr)
        Window->PxDataGrid_PeakList->SetColumnCaption(static_cast<unsigned>(GetIndex()), 1, text);
}

// ---- Table columns ----

void FennicChannel::AddGridColumns() {
    if (GridColumnsAdded || Window == nullptr)
        return;
    TPxDataGrid* peaks = Window->PxDataGrid_PeakList;
    TPxDataGrid* widths = Window->PxDataGrid_HW;
    // The columns are added to both tables together or not at all.
    if (peaks == nullptr || widths == nullptr)
        return;
    const auto index = static_cast<unsigned>(GetIndex());
    const UnicodeString source = SignalFrame != nullptr && SignalFrame->ComboBox_Inputs != nullptr
                                     ? SignalFrame->ComboBox_Inputs->Text()
                                     : UnicodeString();
    const UnicodeString frequencyUnit = Window->GetAxisUnit();
    const UnicodeString amplitudeUnit =
        SignalFrame != nullptr ? SignalFrame->GetUnitTextSingleLine() : UnicodeString();
    // The flag takes the outcome of the adding, so after a failure a later call tries again.
    GridColumnsAdded =
        AddPeakGridColumns(peaks, widths, index, Color, source, frequencyUnit, amplitudeUnit);
}

void FennicChannel::RemoveGridColumns() {
    if (!GridColumnsAdded || Window == nullptr)
        return;
    // This removes the last channel of each table, whichever it is, so channels must give up their
    // columns in the reverse order of adding them.
    for (TPxDataGrid* grid : {Window->PxDataGrid_PeakList, Window->PxDataGrid_HW})
        if (grid != nullptr)
            grid->RemoveLastChannel();
    GridColumnsAdded = false;
}
