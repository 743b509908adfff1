// Analyzer window: the frequency axis with its units, the value axes, the
// zoom modes, the chart split and the chart's mouse and label handlers.
//
// The restart rule: in mode 0 the FFT follows the visible frequency range,
// so while switched on a change of the frequency axis restarts the
// measurement; otherwise it only redraws.
#include "FennicForm.h"

#include "FennicChannel.h"
#include "FennicDisplay.h"
#include "FennicFrameFFT.h"
#include "FennicFrameLimit.h"
#include "FennicFrameMarkers.h"
#include "FennicFrameResampling.h"
#include "InstrumentFormParts.h"
#include "SysUtils.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

#include <algorithm>
#include <cmath>
#include <limits>

using fennic::T;

namespace {

// Units of the frequency axis (values of ComboBox_fUnit).
struct FrequencyUnitT {
    // Caption text of the unit itself; the two order entries repeat the text of their plain
    // counterparts.
    const char* text;
    const char* symbol;
    const char* name;
    // Empty in the two rows without orders, filled in the two rows with them.
    const char* orderText;
    // Factor from a value in this unit to Hz: 1500 1/min times 1/60 is 25 Hz. Its reciprocal
    // becomes HzToUnit.
    double toHz;
    int editDecimals;
    int cursorDecimals;
};
// The row index is the combo box value, and its position carries meaning: rows 2 and 3 are the
// order variants of rows 0 and 1, and rows 1 and 3 count in 1/min. ComboBox_fUnitChange and
// IsRpmUnit rely on that, so a new or moved row needs changes there too.
constexpr FrequencyUnitT kUnits[4] = {
    {"Hz", "f", "Frequenz", "", 1.0, 3, 3},
    {"1/min", "n", "Drehzahl", "", 1.0 / 60.0, 0, 0},
    {"Hz", "f", "Frequenz", "x fn", 1.0, 3, 3},
    {"1/min", "n", "Drehzahl", "x n", 1.0 / 60.0, 0, 3},
};

// True for the plain and the order variant of 1/min, the two units whose values are 60 times those
// in Hz.
bool IsRpmUnit(int unit) {
    return unit == 1 || unit == 3;
}

} // namespace

// ---------------------------------------------------------------- restart rule

void TForm_Fennic::FrequencyAxisChangedA() {
    // SwitchOn is called here while already switched on; that is how the restart is done. Unlike
    // FrequencyAxisChangedB, the redraw branch leaves the display resolution as it is.
    if (AnalysisMode != 0 || !SwitchedOn)
        RedrawAllChannels();
    else
        SwitchOn();
}

// Used after zooming and scrolling. Both variants restart under the same condition; this one also
// applies the display resolution when no restart takes place.
void TForm_Fennic::FrequencyAxisChangedB() {
    if (AnalysisMode == 0 && SwitchedOn) {
        SwitchOn();
        return;
    }
    // Comes before the redraw so that the curves are drawn with the resolution of the new range.
    ApplyDisplayResolution();
    RedrawAllChannels();
}

// ---------------------------------------------------------------- frequency unit

void TForm_Fennic::ComboBox_fUnitChange(TObject* /*Sender*/) {
    // Converts everything held in axis units from the old unit to the new one. Old values are
    // collected first, then the unit fields change, then frames, markers, axis and cursors follow,
    // and the redraw and a possible restart come last.
    if (!ComboBox_fUnit)
        return;
    const int oldUnit = FreqUnit;
    const int unit = ComboBox_fUnit->GetValue();
    // The range check also protects the index into kUnits; choosing the same unit again does
    // nothing.
    if (unit == oldUnit || unit < 0 || unit > 3)
        return;
    // Must be read before the unit fields change, because the frame factor further down is the new
    // order factor divided by this one.
    const double oldOrderFactor = GetOrderFactor();
    FreqUnit = unit;
    const bool oldOrderAxis = OrderAxis;
    // Remembered as a flag beside the unit, so that a change between the plain and the order axis
    // can be told from a mere change between Hz and 1/min.
    OrderAxis = unit >= 2;
    if (TabSheet_Resampling)
        TabSheet_Resampling->SetTabVisible(OrderAxis);

    const FrequencyUnitT& u = kUnits[unit];
    UnitText = u.text;
    UnitSymbol = u.symbol;
    UnitName = T(u.name);
    OrderUnitText = u.orderText;
    OrderSymbol = OrderAxis ? "Ord." : "";
    OrderName = OrderAxis ? T("Ordnung") : UnicodeString();
    UnitToHz = u.toHz;
    EditDecimals = u.editDecimals;
    CursorDecimals = u.cursorDecimals;
    // 60 for the 1/min units and 1 for Hz, the reciprocal of the table value.
    HzToUnit = 1.0 / UnitToHz;

    const UnicodeString symbol = GetAxisSymbol();
    const UnicodeString axisUnit = GetAxisUnit();
    if (Chart1)
        Chart1->BottomAxis()->Title().Caption = symbol + " in " + axisUnit;
    // While measuring, the captions are not overwritten with dashes; UpdateCursorReadouts at the
    // end brings the readouts up to date.
    if (!SwitchedOn)
        for (TLabel* label : {Label_f1, Label_f2, Label_fDiff})
            if (label)
                label->SetCaption(symbol + ": -- " + axisUnit);
    if (CheckBox_DrawPeak_f)
        CheckBox_DrawPeak_f->SetCaption(UnitName);
    for (int i = 0; i < NumChannels; ++i)
        for (TPxDataGrid* grid : {PxDataGrid_PeakList, PxDataGrid_HW})
            if (grid)
                grid->SetColumnCaption(static_cast<unsigned>(i), 0, axisUnit);

    // k covers the step between Hz and 1/min alone. Going from unit 0 to 1 or 3 gives 60, so 25 Hz
    // becomes 1500 1/min; the way back gives 1/60. Between 0 and 2, or 1 and 3, it stays 1, since
    // the base unit is the same.
    double k = 1.0;
    if (IsRpmUnit(oldUnit) && !IsRpmUnit(unit))
        k = 1.0 / 60.0;
    else if (!IsRpmUnit(oldUnit) && IsRpmUnit(unit))
        k = 60.0;

    if (FftFrame)
        FftFrame->ApplyFrequencyUnit(axisUnit, k);
    if (ResamplingFrame)
        ResamplingFrame->ApplyFrequencyUnit(axisUnit, k);
    // The frequency limit frames hold their points in axis units off the
    // order axis and in Hz on it (as the frames read and write them), so
    // they follow the Hz-to-axis factor, also across an order axis: Hz,
    // orders in 1/min and back to Hz gives the points back unchanged.
    const double framesFactor = GetOrderFactor() / oldOrderFactor;
    // All four channels are covered, not just the shown ones; otherwise the points of a hidden
    // channel would stay in the old unit until it is shown again.
    for (int i = 0; i < 4; ++i)
        if (FennicChannel* channel = GetChannel(i); channel && channel->FrequencyLimitFrame)
            channel->FrequencyLimitFrame->RescaleFrequencies(framesFactor);
    // The frequency markers keep their values in the Hz or 1/min of the
    // unit, also while the order frame is the active one, so they follow
    // every change between the two.
    if (FreqMarkersFrame && k != 1.0)
        FreqMarkersFrame->ScaleValues(k);

    const bool orderChanged = OrderAxis != oldOrderAxis;
    // Taken before SwitchOff below, because the decision to start again at the end needs the state
    // from before the change.
    const bool wasOn = SwitchedOn;
    // Entering or leaving the order analysis happens with the measurement switched off. Changing
    // between Hz and 1/min alone skips this block and lets a running measurement go on.
    if (orderChanged) {
        if (SwitchedOn)
            SwitchOff();
        if (OrderAxis)
            EnterOrderAnalysis();
        else
            LeaveOrderAnalysis();
        for (int i = 0; i < 4; ++i)
            if (FennicChannel* channel = GetChannel(i)) {
                // The limits go back to the full analysis range, which is asked for after the
                // analysis was changed over, so that no limit of the former axis stays behind.
                channel->LowerFrequency = GetAnalysisFmin();
                channel->UpperFrequency = GetAnalysisFmax();
            }
        UpdateDisplayResolution();
    }

    // Marks the cursor moves that follow as the program's own; it stays set until the redraw is
    // over.
    QuietCursorMove = true;
    // The positions are read before the axis is rescaled, as the new scaling may move the cursors.
    // A cursor without a tool counts as 0 and is skipped when the positions are written back.
    double cursorAt[2] = {};
    for (std::size_t c = 0; c < 2; ++c)
        cursorAt[c] = Cursors[c].Tool ? Cursors[c].Tool->XValue() : 0.0;
    // Plain change between Hz and 1/min. The constraints are rescaled first, since the navigator
    // scales within them; then the visible range follows, so the same section of the spectrum
    // stays in view: 100 to 500 Hz becomes 6000 to 30000 1/min. On the order axis the visible
    // range and the cursors are not multiplied by k.
    if (!orderChanged && !OrderAxis && FreqConstraints && FreqNavigator && Chart1) {
        FreqConstraints->rescale(k);
        AxisDataRangeT visible(Chart1->BottomAxis());
        visible.rescale(k);
        FreqNavigator->auto_scale(&visible);
        // The navigator's callbacks end the quiet span; the move is still
        // the program's.
        QuietCursorMove = true;
        for (std::size_t c = 0; c < 2; ++c)
            if (Cursors[c].Tool)
                Cursors[c].Tool->SetXValue(cursorAt[c] * k);
    }

    RedrawAllChannels();
    UpdateAllLimitCurves();
    QuietCursorMove = false;
    UpdateCursorReadouts();
    // Last step, so the measurement starts with the new unit, channel limits and axes in place.
    // Without an order change nothing was switched off and no start is needed.
    if (wasOn && orderChanged)
        SwitchOn();
}

// Returns the highest value the entry field accepts, not the value entered in it. Without the
// frame or the field the result is 0, so a caller has to treat 0 as no limit known.
double TForm_Fennic::GetOrderLimitMaximum() const {
    if (!ResamplingFrame || !ResamplingFrame->VrNumEdit_Order1max)
        return 0.0;
    return ResamplingFrame->VrNumEdit_Order1max->MaxValue();
}

// ---------------------------------------------------------------- frequency axis

void TForm_Fennic::CheckBox_fGridFineClick(TObject* /*Sender*/) {
    if (Chart1 && CheckBox_fGridFine)
        Chart1->BottomAxis()->MinorGrid.Visible = CheckBox_fGridFine->Checked();
    if (Chart1)
        Chart1->Invalidate();
}

void TForm_Fennic::ComboBox_fDiffChange(TObject* /*Sender*/) {
    if (!ComboBox_fDiff || !ChartTool_Arrows_f)
        return;
    const int i = ComboBox_fDiff->ItemIndex();
    // An index of -1, with nothing selected, or one past the table leaves the step as it was.
    if (i >= 0 && i < static_cast<int>(DiffPercent.size()))
        ChartTool_Arrows_f->ScrollPercent = DiffPercent[static_cast<std::size_t>(i)];
}

namespace {

// Moves the visible frequency range by the arrow tool's step percentage.
void ShiftFrequencyAxis(TForm_Fennic& window, double direction) {
    // Shared by both spinner buttons, with direction -1 for down and 1 for up.
    if (!window.Chart1 || !window.FreqNavigator || !window.ChartTool_Arrows_f)
        return;
    TChartAxis* axis = window.Chart1->BottomAxis();
    // The step is relative to the visible width, so it shrinks as the user zooms in. A range of
    // 200 to 1200 with 10 percent and direction -1 gives a shift of -100 and asks for 100 to 1100.
    const double shift = direction * window.ChartTool_Arrows_f->ScrollPercent *
                         (axis->Maximum() - axis->Minimum()) * 0.01;
    window.FreqNavigator->auto_scale(axis->Minimum() + shift, axis->Maximum() + shift);
    window.FrequencyAxisChangedA();
}

} // namespace

void TForm_Fennic::VrSpinner_fDownClick(TObject* /*Sender*/) {
    ShiftFrequencyAxis(*this, -1.0);
}

void TForm_Fennic::VrSpinner_fUpClick(TObject* /*Sender*/) {
    ShiftFrequencyAxis(*this, 1.0);
}

void TForm_Fennic::ChartTool_Arrows_fClick(TAxisArrowTool* /*Sender*/, bool /*AtStart*/) {
    // The arrow's scroll went through the chart's scroll event, which ran
    // the tail already; a refused scroll still redraws.
    if (FreqScrollTailDone) {
        // Cleared once used, so that a later click whose scroll was refused takes the redraw path
        // below.
        FreqScrollTailDone = false;
        return;
    }
    FrequencyAxisChangedA();
}

void TForm_Fennic::VrBButton_fZoomOutClick(TObject* /*Sender*/) {
    if (!FreqNavigator)
        return;
    FreqNavigator->zoom_out();
    FrequencyAxisChangedB();
}

void TForm_Fennic::VrBButton_fZoomInClick(TObject* /*Sender*/) {
    if (!FreqNavigator)
        return;
    FreqNavigator->zoom_in();
    FrequencyAxisChangedB();
}

void TForm_Fennic::FindSignificantRange(const FFTDataT& spectrum, double fraction, double& lower,
                                        double& upper) {
    if (!spectrum.Data)
        return;
    const DataSetT<float>& data = *spectrum.Data;
    const double spacing = data.Spacing();
    const auto count = static_cast<long long>(data.Count());
    // Written as a negation so that a NaN spacing is turned away as well, before it becomes a
    // divisor.
    if (!(spacing > 0.0) || count == 0)
        return;
    // Turns a frequency into a line index between 0 and count, rounding the lower bound down and
    // the upper one up. With a spacing of 2 Hz, 7 Hz gives 3 as lower and 4 as upper index; the
    // upper one is exclusive.
    auto line = [&](double f, bool up) {
        const double x = up ? std::ceil(f / spacing) : std::floor(f / spacing);
        // Catches negative frequencies and NaN before the cast to an integer.
        if (!(x > 0.0))
            return 0LL;
        // The comparison is done in floating point, because casting a value too large for the
        // integer type would be undefined.
        return x >= static_cast<double>(count) ? count : static_cast<long long>(x);
    };
    const long long i0 = line(lower, false);
    const long long i1 = line(upper, true);
    const auto points = data.Points();
    // For float, min() is the smallest positive normal number, not the most negative one. The peak
    // therefore stays above zero, and in an all-zero spectrum no line exceeds the threshold, which
    // leaves both bounds as passed in.
    float peak = std::numeric_limits<float>::min();
    for (long long i = i0; i < i1; ++i)
        peak = std::max(peak, std::abs(points[static_cast<std::size_t>(i)]));
    const double threshold = static_cast<double>(peak) * fraction;
    for (long long i = i0; i < i1; ++i)
        if (std::abs(points[static_cast<std::size_t>(i)]) > threshold) {
            lower = static_cast<double>(i) * spacing;
            break;
        }
    // Searches from the top down. The signed index lets the loop end at -1 when i0 is 0.
    for (long long j = i1 - 1; j >= i0; --j)
        if (std::abs(points[static_cast<std::size_t>(j)]) > threshold) {
            upper = static_cast<double>(j) * spacing;
            break;
        }
}

// Fits the frequency axis to the significant part of the shown channels: the union of their ranges
// above 5 percent of the peak, at least 10 Hz wide. It also serves the double click on the axis
// and the chart's undo of a zoom.
void TForm_Fennic::Button_Scale_fClick(TObject* /*Sender*/) {
    FennicChannel* first = GetChannel(0);
    if (!first || !first->CurrentResult || !first->CurrentResult->HasData || !FreqNavigator)
        return;
    // Deliberately reversed start values: the minimum and maximum below then take over the range
    // of the first channel and widen it with the others.
    double lower = InputSampleRate;
    double upper = 0.0;
    // Outside a running mode 0 the channels' own results are searched. In a running mode 0 the FFT
    // covers just the visible range, so signals outside it can be found only in the overview
    // endpoints used by the other branch.
    if (AnalysisMode != 0 || !SwitchedOn) {
        for (int i = 0; i < NumChannels; ++i) {
            FennicChannel* channel = GetChannel(i);
            // Defaults for a channel without data or without a significant line. Such a channel
            // contributes the whole range from the resolution to the highest analysis frequency,
            // and so widens the union to it.
            double a = GetResolution();
            double b = GetAnalysisFmax();
            if (channel && channel->CurrentResult && channel->CurrentResult->HasData)
                FindSignificantRange(*channel->CurrentResult, 0.05, a, b);
            lower = std::min(lower, a);
            upper = std::max(upper, b);
        }
    } else {
        if (!first->AnalogInput() || !first->OverviewEndpoint)
            return;
        // The line spacing of channel 1's overview is used for the lines of every channel.
        const double df = first->OverviewEndpoint->GetFreqAccuracy();
        for (int i = 0; i < NumChannels; ++i) {
            FennicChannel* channel = GetChannel(i);
            VAZEndpoint* endpoint = channel ? channel->OverviewEndpoint : nullptr;
            // A missing endpoint or an empty buffer for one shown channel gives up the whole
            // scaling and leaves the axis alone.
            if (!endpoint)
                return;
            double a = GetResolution();
            double b = GetAnalysisFmax();
            unsigned n = 0;
            // The call also fills n with the number of values, which has to be checked before the
            // search for the largest one.
            const auto* values = static_cast<const float*>(endpoint->GetOutBuffer(VAZ_DT_FLOAT, n));
            if (!values || n == 0)
                return;
            const float largest = *std::max_element(values, values + n);
            const double threshold = 0.05 * static_cast<double>(largest);
            for (unsigned j = 1; j < n; ++j)
                if (values[j] >= threshold) {
                    a = j * df;
                    break;
                }
            for (unsigned j = n - 1; j >= 1; --j)
                if (values[j] >= threshold) {
                    b = j * df;
                    break;
                }
            lower = std::min(lower, a);
            upper = std::max(upper, b);
        }
    }
    // Keeps at least 10 Hz in view. A range of 498 to 502 becomes 498 to 508; if the analysis ends
    // at 500, it is moved down to 490 to 500 instead.
    if (upper - lower < 10.0) {
        upper = lower + 10.0;
        if (GetAnalysisFmax() < upper) {
            upper = GetAnalysisFmax();
            lower = upper - 10.0;
        }
    }
    // The search ran in Hz; the order factor turns both bounds into the units of the axis, whether
    // that is Hz, 1/min or orders.
    const double factor = GetOrderFactor();
    FreqNavigator->auto_scale(lower * factor, upper * factor);
    FrequencyAxisChangedA();
}

void TForm_Fennic::CheckBox_fLockAutoscaleClick(TObject* /*Sender*/) {
    if (!CheckBox_fLockAutoscale || !SpeedButton_fScale)
        return;
    LockAutoscaleButton(SpeedButton_fScale, CheckBox_fLockAutoscale->Checked());
}

void TForm_Fennic::Chart1AllowScroll(TChartAxis* Sender, double& AMin, double& AMax,
                                     bool& AllowScroll) {
    // Cleared at the start of every scroll attempt, so that a flag left by an earlier pan with the
    // mouse cannot pass for the result of this one.
    FreqScrollTailDone = false;
    // The navigator gets the range and the permission by reference, so it can change or refuse the
    // scroll before the chart carries it out.
    if (FreqNavigator)
        FreqNavigator->allow_scroll(Sender, AMin, AMax, AllowScroll);
    // The later scroll event does not tell which axis moved, so the axis is kept here for
    // Chart1Scroll.
    ScrollAxis = Sender;
}

void TForm_Fennic::Chart1Scroll(TObject* /*Sender*/) {
    // A scroll of a value axis ends here, since it neither changes the frequency range nor calls
    // for a restart.
    if (!ScrollAxis || !ScrollAxis->Horizontal() || !FreqNavigator)
        return;
    FreqNavigator->mouse_scroll();
    FrequencyAxisChangedB();
    // Tells ChartTool_Arrows_fClick that the redraw or restart has been done; without it an arrow
    // click in a running mode 0 would restart the measurement twice.
    FreqScrollTailDone = true;
}

void TForm_Fennic::Chart1Zoom(TObject* /*Sender*/) {
    if (!Chart1 || !Chart1->Zoom.Allow || !FreqNavigator)
        return;
    FreqNavigator->mouse_zoom();
    FrequencyAxisChangedB();
}

// ---------------------------------------------------------------- value axes

namespace {

// The phase side of a channel is active while its amplitude axis starts at
// half the plot height or below.
bool OnPhaseSide(const FennicChannel* channel) {
    // Positions are percentages of the plot height. ComboBox_PhaseSizeChange gives the amplitude
    // start and the phase end the same value, so 50 or more means the phase has at least half the
    // plot.
    return channel && channel->ValueAxis && channel->ValueAxis->StartPosition() >= 50.0;
}

// The scale is read from the constraints now set in the navigator, not from the check box. Missing
// parts count as linear.
bool IsLogScale(const FennicChannel* channel) {
    return channel && channel->ValueNavigator && channel->ValueNavigator->constraints &&
           channel->ValueNavigator->constraints->is_log();
}

// Can return null for a missing channel or navigator, so callers test the result.
AxisNavigatorT* SideNavigator(FennicChannel* channel, bool phase) {
    if (!channel)
        return nullptr;
    return phase ? channel->PhaseNavigator.get() : channel->ValueNavigator.get();
}

} // namespace

// Channel 1 stands for all channels, whose axes are split at the same height.
bool TForm_Fennic::PhaseSideActive() const {
    return OnPhaseSide(GetChannel(0));
}

void TForm_Fennic::CheckBox_YGridFineClick(TObject* /*Sender*/) {
    FennicChannel* first = GetChannel(0);
    if (!first || !CheckBox_YGridFine)
        return;
    // The fine grid is shown just where the main grid of the same axis is visible; fine lines
    // without main lines would have no reference.
    for (TChartAxis* axis : {first->ValueAxis, first->PhaseAxis})
        if (axis)
            axis->MinorGrid.Visible = CheckBox_YGridFine->Checked() && axis->Grid.Visible;
    if (Chart1)
        Chart1->Invalidate();
}

// Swaps the constraints of all four channels, hidden ones included, so a channel shown later
// already has the right scale.
void TForm_Fennic::CheckBox_yLogAxisClick(TObject* /*Sender*/) {
    const bool log = CheckBox_yLogAxis && CheckBox_yLogAxis->Checked();
    for (int i = 0; i < 4; ++i) {
        FennicChannel* channel = GetChannel(i);
        if (!channel || !channel->ValueNavigator)
            continue;
        channel->ValueNavigator->set_constraints(log ? YLogConstraints.get()
                                                     : YLinConstraints.get());
        // On the logarithmic scale the channels share one zoom, so the controls of channels 2 to 4
        // are disabled; on the linear scale each channel zooms by itself.
        channel->ValueNavigator->set_zoom_enabled(!log || i == 0);
    }
    // On the logarithmic scale channel 1's buttons zoom every shown channel.
    if (FennicChannel* first = GetChannel(0)) {
        // The linear handlers capture this plain pointer. Replacing the navigator object of
        // channel 1 therefore requires setting these handlers again.
        AxisNavigatorT* navigator = first->ValueNavigator.get();
        if (first->ValueZoomOut)
            first->ValueZoomOut->OnClick =
                log ? TNotifyEvent([this](TObject* s) { BitBtn_YZoomOutClick(s); })
                    : TNotifyEvent([navigator](TObject* s) {
                          if (navigator)
                              navigator->std_zoom_out_click_event(s);
                      });
        if (first->ValueZoomIn)
            first->ValueZoomIn->OnClick =
                log ? TNotifyEvent([this](TObject* s) { BitBtn_YZoomInClick(s); })
                    : TNotifyEvent([navigator](TObject* s) {
                          if (navigator)
                              navigator->std_zoom_in_click_event(s);
                      });
    }
    // The old axis range need not fit the new constraints, so the axes are scaled afresh. This
    // also makes the common scale the current zoom mode.
    BitBtn_ZoomOneScaleClick(nullptr);
}

void TForm_Fennic::ComboBox_YDiffChange(TObject* /*Sender*/) {
    if (!ComboBox_YDiff)
        return;
    const int i = ComboBox_YDiff->ItemIndex();
    if (i < 0 || i >= static_cast<int>(DiffPercent.size()))
        return;
    // One step for both arrow tools of all four channels; an invalid selection has returned above
    // and leaves the old steps.
    const double percent = DiffPercent[static_cast<std::size_t>(i)];
    for (int c = 0; c < 4; ++c)
        if (FennicChannel* channel = GetChannel(c))
            for (TAxisArrowTool* arrows : {channel->ValueArrows, channel->PhaseArrows})
                if (arrows)
                    arrows->ScrollPercent = percent;
}

// Each channel zooms the side that is active for itself, whereas the spinners below take the side
// of channel 1 for all.
void TForm_Fennic::BitBtn_YZoomInClick(TObject* /*Sender*/) {
    for (int i = 0; i < NumChannels; ++i) {
        FennicChannel* channel = GetChannel(i);
        if (AxisNavigatorT* navigator = SideNavigator(channel, OnPhaseSide(channel)))
            navigator->zoom_in();
    }
}

void TForm_Fennic::BitBtn_YZoomOutClick(TObject* /*Sender*/) {
    for (int i = 0; i < NumChannels; ++i) {
        FennicChannel* channel = GetChannel(i);
        if (AxisNavigatorT* navigator = SideNavigator(channel, OnPhaseSide(channel)))
            navigator->zoom_out();
    }
}

namespace {

// The spinner goes by channel 1's phase end position (whole percent).
bool SpinnerOnPhaseSide(const FennicChannel* first) {
    // The cast cuts off the fraction, so an end position of 49.9 counts as 49 and stays on the
    // amplitude side.
    return first && first->PhaseAxis && static_cast<int>(first->PhaseAxis->EndPosition()) >= 50;
}

} // namespace

void TForm_Fennic::VrSpinner_YUpClick(TObject* /*Sender*/) {
    // Decided once before the loop, so every shown channel scrolls on the same side.
    const bool phase = SpinnerOnPhaseSide(GetChannel(0));
    for (int i = 0; i < NumChannels; ++i)
        if (AxisNavigatorT* navigator = SideNavigator(GetChannel(i), phase))
            navigator->scroll_up();
}

void TForm_Fennic::VrSpinner_YDownClick(TObject* /*Sender*/) {
    const bool phase = SpinnerOnPhaseSide(GetChannel(0));
    for (int i = 0; i < NumChannels; ++i)
        if (AxisNavigatorT* navigator = SideNavigator(GetChannel(i), phase))
            navigator->scroll_down();
}

// ---------------------------------------------------------------- zoom modes

namespace {

struct ZoomContextT {
    bool phase = false; // the phase side is active
    bool log = false;   // amplitude side on a logarithmic scale
    double margin = 0;  // percent of the plot height kept for the peak marks
};

// The side and scale of channel 1 decide; peak marks keep 25 pixels free
// above the amplitudes.
ZoomContextT CurrentZoomContext(const TForm_Fennic& window) {
    ZoomContextT z;
    z.phase = window.PhaseSideActive();
    z.log = !z.phase && IsLogScale(window.GetChannel(0));
    // Chart1 is used without a test here; the zoom handlers check it before they call.
    const int height = window.Chart1->Height();
    // 25 pixels as a percentage of the chart height: 2500 / 500 is 5 percent. On the phase side,
    // without peak marks or at height zero nothing is reserved.
    z.margin = window.PeakMarks && !z.phase && height > 0 ? 2500.0 / height : 0.0;
    return z;
}

// The part of the plot height for the data, as fractions from the bottom. A margin of 5 percent
// gives 0 to 0.95. In a chart lower than 25 pixels the margin exceeds 100 percent, and the lower
// bound keeps the part from becoming empty or negative.
AxisPartT WholePart(const ZoomContextT& z) {
    return AxisPartT{0.0, std::max(1.0 - z.margin / 100.0, 0.000001)};
}

// Channel 1 gets the top stripe.
AxisPartT Stripe(const ZoomContextT& z, int i, int n) {
    // Parts count from the bottom, so index 0 gets the highest one. With four channels and a
    // margin of 5 percent, channel 1 gets 0.75 to 0.95 and channel 4 gets 0 to 0.20.
    const double lo = static_cast<double>(n - i - 1) / n;
    // The margin is a share of the whole plot, not of the stripe, so with many channels it could
    // use up a stripe; the second term keeps the top just above the bottom.
    const double hi =
        std::max(static_cast<double>(n - i) / n - z.margin / 100.0, lo + 0.000001 * (n - i) / n);
    return AxisPartT{lo, hi};
}

TChartSeries* SideSeries(FennicChannel* channel, bool phase) {
    if (!channel)
        return nullptr;
    // The casts give both branches the common base type, which the conditional operator needs. The
    // result is null if the channel has no such series.
    return phase ? static_cast<TChartSeries*>(channel->PhaseSeries)
                 : static_cast<TChartSeries*>(channel->SpectrumSeries);
}

// Margins go above the data; logarithmic scales need a range above zero
// and keep their margin below.
void FinishRange(AxisDataRangeT& range, bool log) {
    // On a linear scale an invalid range stays invalid here, and it is left to the callers to test
    // it.
    range.anchor = 1;
    if (!log)
        return;
    // No data, or data that is zero throughout, has no place on a logarithmic axis; 0.1 to 100 is
    // used instead, so the axis still gets a valid scale.
    if (!range.valid || (range.max - range.min == 0.0 && range.min == 0.0))
        range.set_minmax(0.1, 100.0);
    range.anchor = 2;
}

// The data range of a channel on the active side.
AxisDataRangeT ChannelRange(FennicChannel* channel, const ZoomContextT& z) {
    AxisDataRangeT range;
    // A missing channel or series adds nothing to the range, and FinishRange then decides what
    // that means for the scale in use.
    if (TChartSeries* series = SideSeries(channel, z.phase))
        range.include(series->YValues());
    FinishRange(range, z.log);
    return range;
}

// One scale for all shown channels: the parameters with the largest step
// any channel needs, centred on each channel's own data in its part.
template <class PartOf>
void ZoomToCommonStep(TForm_Fennic& window, const ZoomContextT& z, const AxisConstraintsT& rules,
                      PartOf partOf) {
    // First pass: a trial scaling per channel that fills just the local p and leaves the axes
    // untouched. If the channels need steps of 5, 20 and 10, the parameters with 20 win, as a
    // smaller step would not fit the channel with the widest data.
    AxisParmsT best;
    for (int i = 0; i < window.NumChannels; ++i) {
        FennicChannel* channel = window.GetChannel(i);
        if (!channel)
            continue;
        AxisParmsT p;
        rules.auto_scale(p, ChannelRange(channel, z), partOf(i));
        if (p.valid && (!best.valid || p.increment > best.increment))
            best = p;
    }
    // No channel gave a usable scale, so the axes stay as they are.
    if (!best.valid)
        return;
    for (int i = 0; i < window.NumChannels; ++i) {
        FennicChannel* channel = window.GetChannel(i);
        if (AxisNavigatorT* navigator = SideNavigator(channel, z.phase)) {
            // A separate copy for each channel, so that whatever the centring does to the
            // parameters cannot carry over to the next one.
            AxisParmsT p = best;
            navigator->center_data(p, ChannelRange(channel, z), partOf(i));
        }
    }
}

} // namespace

void TForm_Fennic::BitBtn_ZoomMaxClick(TObject* /*Sender*/) {
    // Set before the checks, so the choice is kept even without a chart;
    // CheckBox_YLockAutoscaleClick passes it on to the button group.
    ZoomMode = 0;
    if (!GetChannel(0) || !Chart1)
        return;
    const ZoomContextT z = CurrentZoomContext(*this);
    // On a logarithmic scale the channels do not get individual scales; even this mode uses the
    // largest common step over the full height.
    if (z.log) {
        const AxisPartT whole = WholePart(z);
        ZoomToCommonStep(*this, z, *YLogConstraints, [&](int) { return whole; });
        return;
    }
    for (int i = 0; i < NumChannels; ++i)
        if (FennicChannel* channel = GetChannel(i)) {
            if (z.phase)
                channel->AutoScalePhase();
            else
                channel->AutoScaleY();
        }
}

// Puts all shown channels on an identical range, the union of their data, so their curves can be
// compared directly.
void TForm_Fennic::BitBtn_ZoomOneScaleClick(TObject* /*Sender*/) {
    ZoomMode = 1;
    if (!GetChannel(0) || !Chart1)
        return;
    const ZoomContextT z = CurrentZoomContext(*this);
    AxisDataRangeT range;
    for (int i = 0; i < NumChannels; ++i)
        if (TChartSeries* series = SideSeries(GetChannel(i), z.phase))
            range.include(series->YValues());
    FinishRange(range, z.log);
    if (!range.valid)
        return;
    // Linear axes include the zero line, so data from 40 to 90 is scaled from 0. A logarithmic
    // axis cannot show zero.
    if (!z.log)
        range.include_zero();
    const AxisPartT whole = WholePart(z);
    for (int i = 0; i < NumChannels; ++i) {
        FennicChannel* channel = GetChannel(i);
        AxisNavigatorT* navigator = SideNavigator(channel, z.phase);
        if (!navigator)
            continue;
        // Each navigator works on its own copy, so the common range stays the same for the
        // channels after it.
        AxisDataRangeT own = range;
        // The space for the peak marks matters for amplitudes alone, so the phase is scaled
        // without a part.
        if (z.phase)
            navigator->auto_scale(&own);
        else
            navigator->auto_scale(&own, whole);
    }
}

void TForm_Fennic::BitBtn_SplitZoomMaxClick(TObject* /*Sender*/) {
    if (!GetChannel(0) || !Chart1)
        return;
    const ZoomContextT z = CurrentZoomContext(*this);
    // The logarithmic scale has no individual split; the call is handed on before ZoomMode is set,
    // so the mode becomes 3 and not 2.
    if (z.log) {
        BitBtn_SplitZoomOneScaleClick(nullptr);
        return;
    }
    ZoomMode = 2;
    for (int i = 0; i < NumChannels; ++i) {
        FennicChannel* channel = GetChannel(i);
        AxisDataRangeT range = ChannelRange(channel, z);
        // A channel without valid data keeps its present scale, while the stripes of the others
        // stay where they are, as they depend on the index and not on the data.
        if (AxisNavigatorT* navigator = SideNavigator(channel, z.phase); navigator && range.valid)
            navigator->auto_scale(&range, Stripe(z, i, NumChannels));
    }
}

void TForm_Fennic::BitBtn_SplitZoomOneScaleClick(TObject* /*Sender*/) {
    ZoomMode = 3;
    if (!GetChannel(0) || !Chart1)
        return;
    const ZoomContextT z = CurrentZoomContext(*this);
    // The trial scalings must follow the rules of the axis they end up on, so the constraints are
    // chosen by side first and then by scale.
    const AxisConstraintsT* rules = z.phase ? PhaseConstraints.get()
                                    : z.log ? YLogConstraints.get()
                                            : YLinConstraints.get();
    if (rules)
        ZoomToCommonStep(*this, z, *rules, [&](int i) { return Stripe(z, i, NumChannels); });
}

void TForm_Fennic::CheckBox_YLockAutoscaleClick(TObject* /*Sender*/) {
    if (!CheckBox_YLockAutoscale)
        return;
    // ZoomMode serves as the index of the active button, which works because ZoomButtons has the
    // same order as the modes 0 to 3.
    LockButtonGroup(ZoomButtons.data(), static_cast<int>(ZoomButtons.size()),
                    CheckBox_YLockAutoscale->Checked(), ZoomMode);
}

// ---------------------------------------------------------------- chart split and size

void TForm_Fennic::ComboBox_PhaseSizeChange(TObject* /*Sender*/) {
    // p is the height in percent where the phase ends and the amplitude begins. With p at 30 the
    // phase takes 0 to 30 and the amplitude 30 to 100. A missing combo box counts as its first
    // item.
    const double p =
        PhaseSizeSplitPercent(ComboBox_PhaseSize ? ComboBox_PhaseSize->ItemIndex() : 0);
    for (int i = 0; i < 4; ++i) {
        FennicChannel* channel = GetChannel(i);
        if (!channel)
            continue;
        if (channel->ValueAxis)
            channel->ValueAxis->SetStartPosition(p);
        if (channel->PhaseAxis)
            channel->PhaseAxis->SetEndPosition(p);
    }
    // The line is needed only if both parts are visible; at 0 or 100 percent one of them has the
    // whole plot.
    if (Panel_PhaseSplitter)
        Panel_PhaseSplitter->SetVisible(p > 0.0 && p < 100.0);
    // Has to follow the new axis positions, because the layout reads the phase end to place the
    // splitter line.
    Chart1Resize(nullptr);
    for (int i = 0; i < NumChannels; ++i)
        if (FennicChannel* channel = GetChannel(i))
            channel->ApplyPhaseSplit();
    if (Label_YHeader)
        Label_YHeader->SetCaption(p > 49.0 ? T(" Y-Achsen (Phase) ") : T(" Y-Achsen (Amplitude) "));
}

// Lays out everything that depends on the chart's size. It is also called directly after a change
// of the split, with no size change at all.
void TForm_Fennic::Chart1Resize(TObject* /*Sender*/) {
    // Resize events can still arrive while the window is being built or destroyed, when its parts
    // are not all there.
    if (Destroying || NumChannels <= 0 || !Chart1 || !FreqNavigator)
        return;
    if (DeferChartResize) {
        // While resizing is deferred the request is only noted, and several requests become one.
        // The note is cleared by the next call that does the work.
        ChartResizePending = true;
        return;
    }
    ChartResizePending = false;
    ArrangeChannelAxes();
    for (VrBButton* button : {VrBButton_fZoomOut, VrBButton_fZoomIn})
        if (button)
            button->SetTop(Chart1->Height() - 19);
    // Follows the arrangement of the axes and comes before the redraw, since the resolution
    // depends on the width now available for the plot.
    UpdateDisplayResolution();
    FreqNavigator->arrange_elements();
    FreqNavigator->update_visibility();
    for (int i = 0; i < NumChannels; ++i)
        if (FennicChannel* channel = GetChannel(i))
            channel->ArrangeAnnotations();
    RedrawAllChannels();
    FennicChannel* first = GetChannel(0);
    if (Panel_PhaseSplitter && first && first->PhaseAxis) {
        const TRect plot = Chart1->ChartRect();
        // From the chart's plot area to the coordinates of the panel: with a chart top of 10, a
        // plot top of 20, a plot height of 300 and a phase end of 50 percent, the line lies at
        // 180.
        Panel_PhaseSplitter->SetTop(
            Chart1->Top() + plot.Top +
            static_cast<int>(plot.Height() * first->PhaseAxis->EndPosition() * 0.01));
        Panel_PhaseSplitter->SetWidth(Chart1->Width());
    }
    Chart1->Invalidate();
}

// ---------------------------------------------------------------- chart mouse

void TForm_Fennic::Chart1DblClick(TObject* /*Sender*/) {
    if (!Chart1 || !FreqNavigator)
        return;
    // A double click follows the press of its second click.
    const TPoint screen = Chart1->ClientToScreen(ChartClickPoint);
    // The frequency axis is tested first, then amplitude and phase of each channel; the first hit
    // wins and just that axis is scaled. The point is in screen coordinates here and is passed
    // with true, while the right-button handlers pass chart coordinates with false.
    if (FreqNavigator->is_on_axis(screen, true)) {
        Button_Scale_fClick(nullptr);
        return;
    }
    for (int i = 0; i < NumChannels; ++i) {
        FennicChannel* channel = GetChannel(i);
        if (!channel)
            continue;
        if (channel->ValueNavigator && channel->ValueNavigator->is_on_axis(screen, true)) {
            channel->AutoScaleY();
            return;
        }
        if (channel->PhaseNavigator && channel->PhaseNavigator->is_on_axis(screen, true)) {
            channel->AutoScalePhase();
            return;
        }
    }
}

void TForm_Fennic::Chart1PhaseAxisMouseDown(TMouseButton Button, int X, int Y) {
    if (Button != mbRight)
        return;
    // Forgets an earlier press first, so a press beside the axes leaves -1 and the release does
    // nothing.
    PhaseAxisPressed = -1;
    for (int i = 0; i < NumChannels; ++i) {
        FennicChannel* channel = GetChannel(i);
        if (channel && channel->PhaseNavigator &&
            channel->PhaseNavigator->is_on_axis(TPoint{X, Y}, false)) {
            PhaseAxisPressed = i;
            return;
        }
    }
}

void TForm_Fennic::Chart1MouseUp(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/,
                                 int X, int Y) {
    if (Button != mbRight)
        return;
    for (int i = 0; i < NumChannels; ++i) {
        FennicChannel* channel = GetChannel(i);
        // The range changes only if press and release hit the phase axis of the same channel.
        // Dragging off the axis before letting go cancels the click.
        if (channel && i == PhaseAxisPressed && channel->PhaseNavigator &&
            channel->PhaseNavigator->is_on_axis(TPoint{X, Y}, false))
            channel->CyclePhaseRange();
    }
    PhaseAxisPressed = -1;
}

// ---------------------------------------------------------------- axis labels

void TForm_Fennic::Chart1YAxesDrawLabel(TChartAxis* Sender, int& X, int& Y, int& /*Z*/,
                                        UnicodeString& Text, bool& DrawLabel) {
    if (!Sender || !Chart1)
        return;
    const bool multiLine = Sender->LabelsMultiLine();
    double v = 0.0;
    // The text is turned back into its number for the tests below. For that the closing line break
    // of a multi-line label is left out, while Text itself keeps it. A label that is not a number
    // is hidden.
    if (!AxisLabelValue(multiLine ? WithoutLastLabelBreak(Text) : Text, v)) {
        DrawLabel = false;
        return;
    }
    if (multiLine && ComboBox_PhaseSize && Sender->Increment() > 0.0) {
        const int item = ComboBox_PhaseSize->ItemIndex();
        // Number of the label counted from the lower end of the axis, rounded so that 2.9999
        // counts as 3. With a minimum of 0 and an increment of 10, the label 30 is number 3: item
        // 1 hides it as odd, and item 2 keeps just 2, 6, 10 and so on.
        const double n = std::floor((v - Sender->Minimum()) / Sender->Increment() + 0.5);
        if (item == 1 && std::fmod(n, 2.0) != 0.0)
            DrawLabel = false;
        else if (item == 2 && std::fmod(n, 4.0) != 2.0)
            DrawLabel = false;
    }
    // Both limits are themselves still drawn; labels beyond them are left out on logarithmic axes
    // only.
    if (Sender->Logarithmic() && (v < 0.0001 || v > 10000.0))
        DrawLabel = false;
    for (int i = 0; i < NumChannels && DrawLabel; ++i) {
        FennicChannel* channel = GetChannel(i);
        if (!channel || channel->ValueAxis != Sender)
            continue;
        // Hides labels that would collide with the zoom buttons, and negative ones unless the
        // channel displays dB, because linear amplitudes do not go below zero.
        if (ZoomButtonCoversLabel(channel->ValueZoomOut, 0, Y) ||
            ZoomButtonCoversLabel(channel->ValueZoomIn, 15, Y) ||
            ZoomButtonBesideLabel(channel->ValueZoomOut, Y, LabelHeight(Chart1, Sender)) ||
            ZoomButtonBesideLabel(channel->ValueZoomIn, Y, LabelHeight(Chart1, Sender)) ||
            (v < 0.0 && !channel->DBDisplay))
            DrawLabel = false;
        // An axis belongs to one channel, so the search ends once its owner has been tested.
        break;
    }
    if (DrawLabel)
        PlaceAxisLabel(Chart1, Sender, X, Sender->Logarithmic());
}

void TForm_Fennic::Chart1PhaseAxesDrawLabel(TChartAxis* Sender, int& X, int& Y, int& /*Z*/,
                                            UnicodeString& Text, bool& DrawLabel) {
    if (!Sender || !Chart1)
        return;
    FennicChannel* owner = nullptr;
    for (int i = 0; i < NumChannels && !owner; ++i)
        if (FennicChannel* channel = GetChannel(i); channel && channel->PhaseAxis == Sender)
            owner = channel;
    // The axis of a channel that is not shown is left as the chart wants to draw it.
    if (!owner)
        return;
    double v = 0.0;
    // Parsed before the degree sign is appended below. Range 0 runs from -180 to 180 and range 1
    // from 0 to 360, so a label of 190 is hidden in the first and drawn in the second. Unlike on
    // the value axes, a text that is no number is not hidden here.
    if (AxisLabelValue(Text, v)) {
        if (owner->PhaseRange == 0 && (v < -180.0 || v > 180.0))
            DrawLabel = false;
        else if (owner->PhaseRange == 1 && (v < 0.0 || v > 360.0))
            DrawLabel = false;
    }
    if (DrawLabel)
        Text = Text + "°";
    // These tests can only take the label away; they never bring back one that the range test has
    // hidden.
    if (ZoomButtonCoversLabel(owner->PhaseZoomOut, 0, Y) ||
        ZoomButtonCoversLabel(owner->PhaseZoomIn, 15, Y) ||
        ZoomButtonBesideLabel(owner->PhaseZoomOut, Y, LabelHeight(Chart1, Sender)) ||
        ZoomButtonBesideLabel(owner->PhaseZoomIn, Y, LabelHeight(Chart1, Sender)))
        DrawLabel = false;
    if (DrawLabel)
        PlaceAxisLabel(Chart1, Sender, X, false);
}

// Bound to the first series alone, so one event handles the marks of all shown channels before
// their values are drawn.
void TForm_Fennic::SeriesBeforeDrawValues(TObject* Sender) {
    auto* series = dynamic_cast<TChartSeries*>(Sender);
    for (int i = 0; i < NumChannels; ++i)
        if (FennicChannel* channel = GetChannel(i))
            channel->ResolveMarkOverlaps(series);
}

// ---------------------------------------------------------------- binding

void TForm_Fennic::BindAxisHandlers() {
    // Sets a handler only where none is present, so handlers assigned elsewhere keep priority and
    // a second call changes nothing.
    auto bind = [](TNotifyEvent& event, TNotifyEvent handler) {
        if (!event)
            event = std::move(handler);
    };
    // Spinners, the splitter line and the header of the value-axis group.
    if (TabSheet_Display && !VrSpinner_f) {
        VrSpinner_f =
            PlaceControl<TVrSpinner>(this, TabSheet_Display, "VrSpinner_f", 82, 58, 40, 22);
        VrSpinner_f->Orientation = voHorizontal;
        // As high as the move list beside it: taller, it ran into the
        // autoscale box below.
        VrSpinner_Y =
            PlaceControl<TVrSpinner>(this, TabSheet_Display, "VrSpinner_Y", 254, 30, 22, 22);
        Label_YHeader = PlaceControl<TLabel>(this, TabSheet_Display, "Label_YHeader", 180, 138, 200,
                                             16, " Y-Achsen (Amplitude) ");
        Label_YHeader->SetCaption(T(" Y-Achsen (Amplitude) "));
    }
    if (Panel_ChartExt && !Panel_PhaseSplitter) {
        Panel_PhaseSplitter =
            PlaceControl<TPanel>(this, Panel_ChartExt, "Panel_PhaseSplitter", 0, 0, 504, 2);
        Panel_PhaseSplitter->BevelOuter = bvNone;
        Panel_PhaseSplitter->SetColor(clGray);
        // Starts hidden, as ComboBox_PhaseSizeChange shows the line once the plot is really split.
        Panel_PhaseSplitter->SetVisible(false);
    }

    if (ComboBox_fUnit)
        bind(ComboBox_fUnit->OnChange, [this](TObject* s) { ComboBox_fUnitChange(s); });
    if (CheckBox_fGridFine)
        bind(CheckBox_fGridFine->OnClick, [this](TObject* s) { CheckBox_fGridFineClick(s); });
    if (ComboBox_fDiff)
        bind(ComboBox_fDiff->OnChange, [this](TObject* s) { ComboBox_fDiffChange(s); });
    if (VrSpinner_f) {
        bind(VrSpinner_f->OnDownClick, [this](TObject* s) { VrSpinner_fDownClick(s); });
        bind(VrSpinner_f->OnUpClick, [this](TObject* s) { VrSpinner_fUpClick(s); });
    }
    // Assigned directly because this event has its own signature, which bind does not take.
    if (ChartTool_Arrows_f && !ChartTool_Arrows_f->OnClick)
        ChartTool_Arrows_f->OnClick = [this](TAxisArrowTool* s, bool atStart) {
            ChartTool_Arrows_fClick(s, atStart);
        };
    // The buttons are of different classes, and the cast to their common base lets one list hold
    // both.
    for (TControl* out :
         {static_cast<TControl*>(VrBButton_fZoomOut), static_cast<TControl*>(BitBtn_fZoomOut)})
        if (out)
            bind(out->OnClick, [this](TObject* s) { VrBButton_fZoomOutClick(s); });
    for (TControl* in :
         {static_cast<TControl*>(VrBButton_fZoomIn), static_cast<TControl*>(BitBtn_fZoomIn)})
        if (in)
            bind(in->OnClick, [this](TObject* s) { VrBButton_fZoomInClick(s); });
    if (SpeedButton_fScale)
        bind(SpeedButton_fScale->OnClick, [this](TObject* s) { Button_Scale_fClick(s); });
    if (CheckBox_fLockAutoscale)
        bind(CheckBox_fLockAutoscale->OnClick,
             [this](TObject* s) { CheckBox_fLockAutoscaleClick(s); });

    if (CheckBox_YGridFine)
        bind(CheckBox_YGridFine->OnClick, [this](TObject* s) { CheckBox_YGridFineClick(s); });
    if (CheckBox_yLogAxis)
        bind(CheckBox_yLogAxis->OnClick, [this](TObject* s) { CheckBox_yLogAxisClick(s); });
    if (ComboBox_YDiff)
        bind(ComboBox_YDiff->OnChange, [this](TObject* s) { ComboBox_YDiffChange(s); });
    if (BitBtn_YZoomIn)
        bind(BitBtn_YZoomIn->OnClick, [this](TObject* s) { BitBtn_YZoomInClick(s); });
    if (BitBtn_YZoomOut)
        bind(BitBtn_YZoomOut->OnClick, [this](TObject* s) { BitBtn_YZoomOutClick(s); });
    if (VrSpinner_Y) {
        bind(VrSpinner_Y->OnUpClick, [this](TObject* s) { VrSpinner_YUpClick(s); });
        bind(VrSpinner_Y->OnDownClick, [this](TObject* s) { VrSpinner_YDownClick(s); });
    }
    // The order is binding: each index equals the ZoomMode that its handler sets, and ZoomButtons
    // follows the same order.
    const TNotifyEvent zoomModes[4] = {[this](TObject* s) { BitBtn_ZoomMaxClick(s); },
                                       [this](TObject* s) { BitBtn_ZoomOneScaleClick(s); },
                                       [this](TObject* s) { BitBtn_SplitZoomMaxClick(s); },
                                       [this](TObject* s) { BitBtn_SplitZoomOneScaleClick(s); }};
    for (std::size_t z = 0; z < 4; ++z)
        if (ZoomButtons[z])
            bind(ZoomButtons[z]->OnClick, zoomModes[z]);
    if (CheckBox_YLockAutoscale)
        bind(CheckBox_YLockAutoscale->OnClick,
             [this](TObject* s) { CheckBox_YLockAutoscaleClick(s); });
    if (ComboBox_PhaseSize)
        bind(ComboBox_PhaseSize->OnChange, [this](TObject* s) { ComboBox_PhaseSizeChange(s); });

    // Everything below hangs on the chart; without it the arrow tools and the series are left
    // unbound too.
    if (!Chart1)
        return;
    // Panning along the frequency axis with the left button, zooming it
    // with the right one.
    Chart1->SetAllowPanning(pmHorizontal);
    Chart1->ScrollMouseButton = mbLeft;
    Chart1->Zoom.Direction = tzdHorizontal;
    Chart1->Zoom.MouseButton = mbRight;
    if (!Chart1->OnAllowScroll)
        Chart1->OnAllowScroll = [this](TChartAxis* a, double& lo, double& hi, bool& allow) {
            Chart1AllowScroll(a, lo, hi, allow);
        };
    bind(Chart1->OnScroll, [this](TObject* s) { Chart1Scroll(s); });
    bind(Chart1->OnZoom, [this](TObject* s) { Chart1Zoom(s); });
    // Undoing a zoom does not go back to the former range but scales the axis to the significant
    // one.
    bind(Chart1->OnUndoZoom, [this](TObject* s) { Button_Scale_fClick(s); });
    bind(Chart1->OnDblClick, [this](TObject* s) { Chart1DblClick(s); });
    bind(Chart1->OnResize, [this](TObject* s) { Chart1Resize(s); });
    // Pairs with Chart1PhaseAxisMouseDown, which notes the channel whose phase axis was pressed.
    if (!Chart1->OnMouseUp)
        Chart1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            Chart1MouseUp(s, b, sh, x, y);
        };
    BindChannelAxisLabels(
        Chart1,
        [this](TChartAxis* s, int& x, int& y, int& z, UnicodeString& t, bool& draw) {
            Chart1YAxesDrawLabel(s, x, y, z, t, draw);
        },
        [this](TChartAxis* s, int& x, int& y, int& z, UnicodeString& t, bool& draw) {
            Chart1PhaseAxesDrawLabel(s, x, y, z, t, draw);
        });
    for (int i = 0; i < 4; ++i) {
        // Applies to the arrows of all four channels, so that hidden channels behave alike when
        // they are shown later.
        for (TAxisArrowTool* arrows : {ChartTool_YArrows[static_cast<std::size_t>(i)],
                                       ChartTool_PhaseArrows[static_cast<std::size_t>(i)]})
            if (arrows)
                arrows->ScrollInverted = true;
    }
    if (Series[0])
        bind(Series[0]->OnBeforeDrawValues, [this](TObject* s) { SeriesBeforeDrawValues(s); });
}
