// Analyzer window: the analysis parameters of the active settings frame, the
// frequency axis and cursors, the speed and digital trigger chains the window
// connects itself, start and stop display, and the evaluation that runs once
// per display refresh (settling, limit states, event reporters).
#include "FennicForm.h"

#include "Classes.h"
#include "FennicChainWrappers.h"
#include "FennicChannel.h"
#include "FennicFrameBearing.h"
#include "FennicFrameFFT.h"
#include "FennicFrameLimit.h"
#include "FennicFrameMarkers.h"
#include "FennicFrameResampling.h"
#include "FennicSignalFrames.h"
#include "Formathelper.h"
#include "Graphics.h"
#include "OutputGeneric.h"
#include "SysUtils.h"
#include "VAZDecimCascade.h"
#include "VAZDecimator.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "VAZSpeed.h"
#include "VAZTrig.h"

#include <algorithm>
#include <cmath>

using fennic::T;

namespace {

// The output kind of the e-mail reporters.
constexpr int kMailOutput = 1;

// Export-frame storage methods that store on the limit curve or the trigger.
constexpr int kStoreOnLimitCross = 2;
constexpr int kStoreOnLimitExceeded = 3;
constexpr int kStoreOnTrigger = 4;

// The engine input chosen for a channel's digital (speed) selection; null
// while none is chosen.
VAZInput* DigitalInputOf(const FennicChannel* channel) {
    if (!channel || !channel->GetInput1())
        return nullptr;
    return channel->GetInput1()->GetCurrentInput();
}

} // namespace

// ---------------------------------------------------------------- parameters

namespace {

// A field of the active settings frame: the resampling frame's on the order
// axis, else the FFT frame's; 0 while that frame does not exist.
template <class T>
T ActiveField(bool orders, const TFrame_Resampling* resampling, T TFrame_Resampling::*orderField,
              const TFrame_FFT* fft, T TFrame_FFT::*fftField) {
    // Only the frame of the chosen axis is asked. With orders selected and no resampling frame the
    // result is T{}, not the FFT frame's value, so callers must cope with 0.
    if (orders)
        return resampling ? resampling->*orderField : T{};
    return fft ? fft->*fftField : T{};
}

} // namespace

int TForm_Fennic::GetNumLines() const {
    return ActiveField(OrderAxis, ResamplingFrame, &TFrame_Resampling::NumLines, FftFrame,
                       &TFrame_FFT::NumLines);
}

double TForm_Fennic::GetAnalysisFmax() const {
    return ActiveField(OrderAxis, ResamplingFrame, &TFrame_Resampling::MaxOrder, FftFrame,
                       &TFrame_FFT::AnalysisFmax);
}

double TForm_Fennic::GetAnalysisFmin() const {
    return ActiveField(OrderAxis, ResamplingFrame, &TFrame_Resampling::MinOrder, FftFrame,
                       &TFrame_FFT::AnalysisFmin);
}

double TForm_Fennic::GetResolution() const {
    return ActiveField(OrderAxis, ResamplingFrame, &TFrame_Resampling::OrderResolution, FftFrame,
                       &TFrame_FFT::Resolution);
}

double TForm_Fennic::GetChainFmax() const {
    // Three times the highest order frequency leaves room for resampling.
    const double f = ActiveField(OrderAxis, ResamplingFrame, &TFrame_Resampling::MaxOrderFrequency,
                                 FftFrame, &TFrame_FFT::AnalysisFmax);
    // A highest order frequency of 200 Hz gives 600 Hz here, while on the frequency axis the
    // analysis maximum passes through unchanged.
    return OrderAxis ? 3.0 * f : f;
}

double TForm_Fennic::GetLineSpacing() const {
    // A window of no length has no line spacing (rather than an infinity).
    const double window = ActiveField(OrderAxis, ResamplingFrame, &TFrame_Resampling::AngleWindow,
                                      FftFrame, &TFrame_FFT::TimeWindow);
    return window > 0.0 ? 1.0 / window : 0.0;
}

double TForm_Fennic::GetSampleRateUsed() const {
    return ActiveField(OrderAxis, ResamplingFrame, &TFrame_Resampling::SamplesPerRevolution,
                       FftFrame, &TFrame_FFT::SampleRate);
}

double TForm_Fennic::GetMeasuringTime() const {
    return ActiveField(OrderAxis, ResamplingFrame, &TFrame_Resampling::MeasuringRevolutions,
                       FftFrame, &TFrame_FFT::MeasuringTime);
}

// Multiplies an analysis value to give an axis value. GetFrequencyUnitFactor goes the other way,
// from axis to Hz; both are 1 for orders, which have no unit to convert.
double TForm_Fennic::GetOrderFactor() const {
    return OrderAxis ? 1.0 : HzToUnit;
}

double TForm_Fennic::GetFrequencyUnitFactor() const {
    return OrderAxis ? 1.0 : UnitToHz;
}

UnicodeString TForm_Fennic::GetAxisSymbol() const {
    return OrderAxis ? OrderSymbol : UnitSymbol;
}

UnicodeString TForm_Fennic::GetAxisUnit() const {
    return OrderAxis ? OrderUnitText : UnitText;
}

// The axis limits are converted back to Hz, or left as orders, so that the view and the analysed
// range come out on one scale. The factor is handed over for callers that need axis units again.
// Without a chart the view is 0 to 0, while the other values are still filled in.
void TForm_Fennic::GetFrequencyRange(double& viewLo, double& viewHi, double& resolution,
                                     double& analysedLo, double& analysedHi, double& factor) const {
    TChartAxis* axis = Chart1 ? Chart1->BottomAxis() : nullptr;
    const double toHz = GetFrequencyUnitFactor();
    viewLo = axis ? toHz * axis->Minimum() : 0.0;
    viewHi = axis ? toHz * axis->Maximum() : 0.0;
    resolution = GetResolution();
    analysedLo = GetAnalysisFmin();
    analysedHi = GetAnalysisFmax();
    factor = GetOrderFactor();
}

// ---------------------------------------------------------------- display

void TForm_Fennic::RedrawAllChannels() {
    for (int i = 0; i < NumChannels; ++i)
        if (FennicChannel* channel = GetChannel(i))
            channel->UpdateSpectrumSeries();
    FennicChannel* first = GetChannel(0);
    // With the Y lock set, the handler of the current zoom mode's button is run again so that the
    // scale follows the new data. ZoomMode is checked against 0 to 3 because it indexes
    // ZoomButtons, and the first channel must already hold a result with data.
    if (CheckBox_YLockAutoscale && CheckBox_YLockAutoscale->Checked() && first &&
        first->CurrentResult && first->CurrentResult->HasData && ZoomMode >= 0 && ZoomMode < 4) {
        TSpeedButton* button = ZoomButtons[static_cast<std::size_t>(ZoomMode)];
        if (button && button->OnClick)
            button->OnClick(nullptr);
    }
    // Markers come last, so they are placed on whatever scale the zoom handler has left.
    if (MarkersFrame)
        MarkersFrame->UpdateAll(true);
    if (BearingFrame)
        BearingFrame->UpdateAllMarkers(true);
}

void TForm_Fennic::UpdateAllLimitCurves() {
    // Channel 4 is shown outside the count in the transfer-function mode.
    for (int i = 0; i < 4; ++i)
        if (FennicChannel* channel = GetChannel(i); channel && channel->Shown)
            channel->DrawLimitCurve();
}

void TForm_Fennic::UpdateEnvelopeFactor() {
    // A rectified envelope has 2/pi of the Hilbert envelope's amplitude.
    EnvelopeFactor = 1.0;
    // Pi/2 undoes that loss: an amplitude of 1 that rectifying shows as 0.637 is brought back to
    // 1. The factor is reset to 1 beforehand, so leaving the mode or the rectifier drops the
    // correction.
    if (AnalysisMode == 2 && BearingFrame && BearingFrame->IsRectifying())
        EnvelopeFactor = 1.5707963267948966;
}

// ---------------------------------------------------------------- axis and cursors

void TForm_Fennic::SaveCursorPixels() {
    // The flag is raised even without a chart and stays up until RestoreCursorPixels lowers it, so
    // the two calls must be paired around a change of the axis.
    QuietCursorMove = true;
    TChartAxis* axis = Chart1 ? Chart1->BottomAxis() : nullptr;
    if (!axis)
        return;
    for (CursorT& cursor : Cursors)
        if (cursor.Tool)
            cursor.DefaultPixel = axis->CalcPosValue(cursor.Tool->XValue());
}

// Second half of the pair begun by SaveCursorPixels. A cursor whose frequency is still in view
// keeps it; one left outside goes back to its old pixel and so takes a new frequency.
void TForm_Fennic::RestoreCursorPixels() {
    TChartAxis* axis = Chart1 ? Chart1->BottomAxis() : nullptr;
    if (axis) {
        for (CursorT& cursor : Cursors) {
            if (!cursor.Tool)
                continue;
            const double x = cursor.Tool->XValue();
            if (x < axis->Minimum() || x > axis->Maximum())
                cursor.Tool->SetXValue(
                    axis->CalcPosPoint(static_cast<int>(std::lround(cursor.DefaultPixel))));
        }
    }
    // Lowered on every path, with or without an axis, and before the readouts are refreshed, so
    // that refresh already runs with the flag down.
    QuietCursorMove = false;
    UpdateCursorReadouts();
    if (BitBtn_fZoomOut && VrBButton_fZoomOut)
        BitBtn_fZoomOut->SetEnabled(VrBButton_fZoomOut->Visible());
    if (BitBtn_fZoomIn && VrBButton_fZoomIn)
        BitBtn_fZoomIn->SetEnabled(VrBButton_fZoomIn->Visible());
}

// Refreshes the labels of the active cursors and, when both are active, of their difference. It
// can also move a cursor, so it is not a pure display update.
void TForm_Fennic::UpdateCursorReadouts() {
    TChartAxis* axis = Chart1 ? Chart1->BottomAxis() : nullptr;
    if (!axis)
        return;
    const double lo = axis->Minimum();
    const double hi = axis->Maximum();
    auto readout = [this](double value) {
        return GetAxisSymbol() + ": " + FloatToStrF(value, ffFixed, 10, CursorDecimals) + " " +
               GetAxisUnit();
    };
    for (int c = 0; c < 2; ++c) {
        CursorT& cursor = Cursors[static_cast<std::size_t>(c)];
        if (!cursor.Active || !cursor.Tool)
            continue;
        double x = cursor.Tool->XValue();
        // A cursor outside the view is put in its middle: on an axis from 100 to 300 it lands on
        // 200. The label and the channel readouts below then use the moved position.
        if (x < lo || x > hi) {
            x = lo + (hi - lo) * 0.5;
            cursor.Tool->SetXValue(x);
        }
        if (cursor.FreqLabel)
            cursor.FreqLabel->SetCaption(readout(x));
        for (int i = 0; i < NumChannels; ++i)
            if (FennicChannel* channel = GetChannel(i))
                channel->UpdateCursorLabel(c);
    }
    // Computed after the loop, so that both cursors are already inside the view. The group box is
    // hidden as soon as one cursor is off.
    const bool both = Cursors[0].Active && Cursors[1].Active && Cursors[0].Tool && Cursors[1].Tool;
    if (GroupBox_CursorDiff)
        GroupBox_CursorDiff->SetVisible(both);
    if (!both)
        return;
    // The difference is signed, second cursor minus first: 50 and 80 give 30, while 80 and 50 give
    // -30. The channels take index 2 for the difference, next to 0 and 1 for the cursors
    // themselves.
    if (Label_fDiff)
        Label_fDiff->SetCaption(readout(Cursors[1].Tool->XValue() - Cursors[0].Tool->XValue()));
    for (int i = 0; i < NumChannels; ++i)
        if (FennicChannel* channel = GetChannel(i))
            channel->UpdateCursorLabel(2);
}

// Brings the axis limits in line with the analysis range while keeping as much of the user's view
// as still fits. The limits are scaled to axis units first, because the chart axis works in those.
void TForm_Fennic::UpdateFrequencyAxisRange() {
    if (!FreqConstraints || !FreqNavigator || !Chart1)
        return;
    const double lo = GetAnalysisFmin() * GetOrderFactor();
    const double hi = GetAnalysisFmax() * GetOrderFactor();
    FreqConstraints->set_minmax(lo, hi);
    FreqConstraints->set_max_range(hi);
    // Needs the limits set just above, since the grid is fitted to the span between them. The
    // result decides below whether a view that fits must still be scaled again.
    const bool refit = FitFrequencyGrid();
    TChartAxis* axis = Chart1->BottomAxis();
    const double min = axis->Minimum();
    const double max = axis->Maximum();
    const bool minInside = min >= lo && min <= hi;
    const bool maxInside = max >= lo && max <= hi;
    // With an analysis range of 10 to 1000, a view of 200 to 800 stays, 200 to 2000 becomes 200 to
    // 1000, 5 to 500 becomes 10 to 500, and 1500 to 2000 falls back to the whole range. A view
    // that stays is passed to auto_scale again only when the grid changed; otherwise refreshing
    // the visibility is enough.
    if (minInside && maxInside && refit && max > min)
        FreqNavigator->auto_scale(min, max);
    else if (minInside && maxInside)
        FreqNavigator->update_visibility();
    else if (!minInside && maxInside)
        FreqNavigator->auto_scale(lo, max);
    else if (minInside)
        FreqNavigator->auto_scale(min, hi);
    else
        FreqNavigator->auto_scale(lo, hi);
}

// For changes that affect the process data; ApplyFrequencyAxisRange is the variant that leaves
// those alone. SwitchOn is called only while already switched on, so a new range never starts a
// stopped measurement.
void TForm_Fennic::ApplyFrequencyRange() {
    UpdateProcessData();
    UpdateFrequencyAxisRange();
    if (SwitchedOn)
        SwitchOn();
}

void TForm_Fennic::ApplyFrequencyAxisRange() {
    UpdateFrequencyAxisRange();
    if (SwitchedOn)
        SwitchOn();
}

// Sets how far the axis can be zoomed in: 0.01 orders, 10 Hz in mode 0 and 1 Hz in the other
// modes. The Hz values are scaled to axis units, so with an axis in kHz the 10 Hz become 0.01.
void TForm_Fennic::UpdateMinimumSpan() {
    if (!FreqConstraints)
        return;
    if (OrderAxis) {
        FreqConstraints->set_min_range(0.01);
    } else if (AnalysisMode == 0) {
        FreqConstraints->set_min_range(10.0 * GetOrderFactor());
        if (FreqNavigator)
            FreqNavigator->auto_scale();
    } else {
        FreqConstraints->set_min_range(1.0 * GetOrderFactor());
    }
}

void TForm_Fennic::ArrangeChannelAxes() {
    if (!Chart1)
        return;
    // Margins and the outward offset of each channel's axes, in pixels: the
    // margins leave 40 pixels per axis column, so an offset of 40 puts the
    // first channel's axes outside the second's. (The chart takes offsets in
    // percent of the plot width; a 40 percent offset would leave the chart.)
    struct LayoutT {
        int left, right;
        int offset[4];
    };
    static constexpr LayoutT kLayouts[4] = {
        {40, 15, {0, 0, 0, 0}},
        {80, 15, {-40, 0, 0, 0}},
        {80, 55, {-40, 0, 0, 0}},
        {80, 95, {-40, 0, 0, -40}},
    };
    // The count is clamped to 1 to 4 because it selects the row of the table.
    const int n = NumChannels < 1 ? 1 : (NumChannels > 4 ? 4 : NumChannels);
    const LayoutT& layout = kLayouts[n - 1];
    // The chart lays itself out again when a margin or an axis changed.
    Chart1->MarginLeft = layout.left;
    Chart1->MarginRight = layout.right;
    // Read after the margins are set, since they change the plot width that the percentages refer
    // to. At a width of 800 pixels an offset of -40 becomes -5 percent.
    const int width = Chart1->ChartWidth();
    // Runs over all four channels, not just those in use, so the axes of a channel beyond the
    // count go back to position 0.
    for (int i = 0; i < 4; ++i) {
        FennicChannel* channel = GetChannel(i);
        if (!channel)
            continue;
        const double percent =
            i < n && width > 0 ? 100.0 * layout.offset[i] / static_cast<double>(width) : 0.0;
        if (channel->ValueAxis)
            channel->ValueAxis->SetPositionPercent(percent);
        if (channel->PhaseAxis)
            channel->PhaseAxis->SetPositionPercent(percent);
    }
    TChartAxis* freq = Chart1->BottomAxis();
    // A changed field count takes effect through auto_scale, so the present view is applied again
    // with its own ends.
    if (FitFrequencyGrid() && FreqNavigator && freq->Maximum() > freq->Minimum())
        FreqNavigator->auto_scale(freq->Minimum(), freq->Maximum());
    if (VrBButton_fZoomOut)
        VrBButton_fZoomOut->SetLeft(Chart1->MarginLeft);
    if (VrBButton_fZoomIn)
        VrBButton_fZoomIn->SetLeft(Chart1->Width() - Chart1->MarginRight -
                                   VrBButton_fZoomIn->Width());
}

// Finds the largest number of grid fields, from ten downwards, whose labels do not collide.
// Returns true only if the number changed; the caller must then rescale the axis, as this method
// does not touch the view.
bool TForm_Fennic::FitFrequencyGrid() {
    if (!Chart1 || !FreqConstraints)
        return false;
    // Ten fields where the labels have room; the side axes of more channels
    // narrow the plot, and an odd step's labels ("276.48") are wider than
    // those of the axis' ends.
    constexpr int kMostFields = 10;
    constexpr int kLabelGap = 2;
    TChartAxis* axis = Chart1->BottomAxis();
    TextMeasurer& measure = TextMeasurer::Instance();
    const double lo = FreqConstraints->min;
    const double hi = FreqConstraints->max;
    const int width = Chart1->ChartWidth();
    int fields = kMostFields;
    if (hi > lo && width > 0) {
        // Candidates are tried on a copy, so the real constraints stay as they are until the
        // number is settled.
        AxisConstraintsT trial(*FreqConstraints);
        // If nothing from ten down to three fits, the loop ends with two fields, which are
        // accepted without a measurement.
        for (; fields > 2; --fields) {
            trial.set_num_grid_fields(fields);
            // Snapping can round the step, so the test below works with the snapped step and not
            // with the plain span divided by the fields.
            const double step = trial.snap_grid((hi - lo) / fields, true);
            if (!(step > 0.0))
                break;
            int widest = 0;
            const double first = std::ceil(lo / step - 1e-9);
            for (int k = 0; k <= kMostFields + 1; ++k) {
                const double v = (first + k) * step;
                if (v > hi + step * 1e-9)
                    break;
                widest = std::max(widest, measure.TextWidth(axis->LabelsFont(), axis->LabelText(v)));
            }
            // Pixels per step against the widest label. At a width of 600 and a step of 100 over a
            // span of 1000 there are 60 pixels, so a label of 58 just fits and one of 59 calls for
            // fewer fields.
            if (width * step / (hi - lo) >= widest + kLabelGap)
                break;
        }
    }
    if (fields == FreqConstraints->num_grid_fields)
        return false;
    FreqConstraints->set_num_grid_fields(fields);
    return true;
}

// Grows or shrinks the bottom margin to the largest room a shown unit box asks for.
// FittingChartBottom stops a nested call during the resize from starting the work again.
void TForm_Fennic::FitChartBottom() {
    if (!Chart1 || FittingChartBottom)
        return;
    // Only shown boxes count; a hidden one keeps its last need.
    int extra = 0;
    for (int i = 0; i < NumChannels; ++i)
        if (FennicChannel* channel = GetChannel(i))
            if (channel->LabelTool && channel->LabelTool->Active())
                extra = std::max(extra, channel->UnitBoxBottomRoom);
    if (extra == ChartBottomExtra)
        return;
    // Only the difference is added, so the basic margin survives repeated calls: going from 12 to
    // 20 adds 8, and going back to 0 takes the 20 away. ChartBottomExtra must therefore always
    // match what the margin contains.
    Chart1->MarginBottom += extra - ChartBottomExtra;
    ChartBottomExtra = extra;
    Chart1->Changed();
    // Everything placed by the plot follows it once, with the boxes.
    FittingChartBottom = true;
    Chart1Resize(nullptr);
    FittingChartBottom = false;
}

// ---------------------------------------------------------------- chains of the window

void TForm_Fennic::UpdateSpeedChain() {
    // Connects or removes the speed measurement as the axis, the markers and the bearing frame
    // need it. The endpoint's parent serves as the record of the connection, so repeated calls
    // with the same need change nothing.
    if (!SpeedEndpoint)
        return;
    const bool needed = OrderAxis || (MarkersFrame && MarkersFrame->UsesSpeed()) ||
                        (AnalysisMode == 2 && BearingFrame && BearingFrame->IsSpeedMeasured());
    const bool connected = SpeedEndpoint->GetParent() != nullptr;
    if (needed == connected)
        return;
    if (!needed) {
        RemoveSpeedChain();
        return;
    }
    Speed = 0.0;
    VAZInput* digital = DigitalInputOf(GetChannel(0));
    // Without a digital input the endpoint stays without a parent, so a later call tries again.
    if (!digital)
        return;
    // These defaults also hold for orders when the lowest rotation is 0. Otherwise both values
    // follow from it: 0.5 gives 2.2, a tenth more than one period.
    double a = 10.0;
    double b = 1.0;
    if (OrderAxis) {
        const double fmin = ResamplingFrame ? ResamplingFrame->RotationFmin : 0.0;
        // A lowest rotation of 0 would ask for an endless process time.
        if (fmin > 0.0)
            a = b = 1.1 / fmin;
    }
    VAZSpeed* speed = nullptr;
    VAZAutoConnect(speed, digital, a, b);
    if (speed)
        ConnectEndpoint(speed, SpeedEndpoint);
}

void TForm_Fennic::RemoveSpeedChain() {
    if (SpeedEndpoint && SpeedEndpoint->GetParent())
        SpeedEndpoint->DisconnectFromParent();
}

// An analog trigger uses the level path of the trigger channel, a digital one always the digital
// input of the first channel. The armed state is cleared first, even when no trigger is selected.
void TForm_Fennic::ConnectTriggerChain() {
    TriggerArmed = false;
    if (TriggerMode == 0)
        return;
    if (RadioButton_analog && RadioButton_analog->Checked()) {
        if (FennicChannel* channel = GetChannel(TriggerChannel))
            channel->BuildLevelPath();
        return;
    }
    VAZInput* digital = DigitalInputOf(GetChannel(0));
    if (!digital || !FftFrame)
        return;
    VAZModule* parent = digital;
    const double s = digital->GetSampleRate();
    const double fmax = FftFrame->AnalysisFmax;
    // Decimation is considered only if a quarter of the sample rate is still above the analysis
    // maximum: 48000 Hz and 5000 Hz qualify, since 12000 exceeds 5000. If no decimator can be
    // connected, the trigger stays on the input itself.
    if (s * 0.5 * 0.5 > fmax && fmax > 0.0) {
        const int d = TVRTPFIRd::GetDownFactor(s, fmax);
        if (d > 1)
            if (VAZModule* down = ConnectDigitalDown(digital, d))
                parent = down;
    }
    TVRDTrig* trigger = nullptr;
    VAZAutoConnect(trigger, parent, true, FftFrame->TimeWindow);
    TriggerModule = trigger;
    ConnectEndpoint(digital, TriggerEndpoint);
}

// ---------------------------------------------------------------- start and stop

bool TForm_Fennic::UpdateStartEnabled() {
    // Mode 0 needs no valid FFT data. On the order axis the resampling frame's verdict replaces
    // this one altogether, and in either case invalid signals still block the start.
    bool ok = AnalysisMode == 0 ? true : (FftFrame && FftFrame->ProcessDataValid);
    if (OrderAxis)
        ok = ResamplingFrame && ResamplingFrame->ProcessDataValid;
    ok = ok && (!Frame_Signals || Frame_Signals->SignalsValid());
    if (VrPowerButton1)
        VrPowerButton1->SetEnabled(ok);
    return ok;
}

bool TForm_Fennic::IsFreeRunning() {
    return TriggerMode == 0 && !IsRemote();
}

void TForm_Fennic::ShowRunning() {
    if (VrPowerButton1) {
        VrPowerButton1->SetCaption(T("Stop"));
        // Shows SwitchedOn as it stands, so the caller must update that before calling; the same
        // goes for ShowStopped.
        VrPowerButton1->SetActive(SwitchedOn);
    }
    for (int i = 0; i < NumChannels; ++i)
        if (FennicChannel* channel = GetChannel(i))
            channel->ShowStarted();
    SetOutputsActive(UsedOutputs, true);
}

void TForm_Fennic::ShowStopped() {
    if (VrPowerButton1) {
        VrPowerButton1->SetCaption(T("Start"));
        VrPowerButton1->SetActive(SwitchedOn);
    }
    if (TimerPanel1)
        TimerPanel1->Hide();
    SetOutputsActive(UsedOutputs, false);
    if (ResamplingFrame)
        ResamplingFrame->ClearSpeed();
}

// ---------------------------------------------------------------- trigger display

void TForm_Fennic::UpdateTriggerLevelDisplay() {
    if (TriggerMode == 0)
        return;
    if (!SwitchedOn) {
        if (Label_CurrentLevel)
            Label_CurrentLevel->SetCaption("--");
        if (VrPowerMeter_TriggerLevel)
            VrPowerMeter_TriggerLevel->SetValue(0.0);
        return;
    }
    // The analog meter shows the level as a share of its scale: a level of 0.5 on a scale of 2
    // gives 0.25, and a scale of 0 shows 0 instead of dividing. A digital level goes to the meter
    // as it is, and any value other than 0 reads as high.
    if (RadioButton_analog && RadioButton_analog->Checked()) {
        if (VrPowerMeter_TriggerLevel)
            VrPowerMeter_TriggerLevel->SetValue(
                TriggerMeterScale != 0.0 ? TriggerLevelValue / TriggerMeterScale : 0.0);
        if (Label_CurrentLevel)
            Label_CurrentLevel->SetCaption(DoubleToAmp(TriggerLevelValue));
    } else {
        if (VrPowerMeter_TriggerLevel)
            VrPowerMeter_TriggerLevel->SetValue(TriggerLevelValue);
        if (Label_CurrentLevel)
            Label_CurrentLevel->SetCaption(TriggerLevelValue != 0.0 ? "High" : "Low");
    }
}

void TForm_Fennic::UpdateTriggerLevelCaption() {
    if (!GroupBox_TriggerLevel)
        return;
    if (RadioButton_analog && RadioButton_analog->Checked()) {
        // The level is one of the trigger channel's time signal: its unit as
        // chosen, without the density or transfer-function decoration.
        UnicodeString unit;
        // If the channel or its signal frame does not exist, the unit stays empty and the caption
        // shows empty brackets.
        if (FennicChannel* channel = GetChannel(TriggerChannel))
            if (TFrame_SignalFyx* frame = channel->GetSignalFrame())
                unit = frame->GetPlainUnitText();
        GroupBox_TriggerLevel->SetCaption(T(" Pegel ") + "[" + unit + "] ");
    } else {
        GroupBox_TriggerLevel->SetCaption(T(" Pegel ") + T("<binär> "));
    }
}

// ---------------------------------------------------------------- evaluation

void TForm_Fennic::UpdateSettling() {
    // There is no settling to wait for when triggered or remote, nor once it is done, so each
    // refresh goes straight to the limits.
    if (!IsFreeRunning() || Settled) {
        EvaluateLimitStates();
        return;
    }
    // On the order axis an unsettled measurement is neither timed nor evaluated here.
    if (OrderAxis)
        return;
    FennicChannel* first = GetChannel(0);
    if (!first || !FftFrame)
        return;
    const double fs = FftFrame->SampleRate;
    const double window = FftFrame->TimeWindow;
    // Without a sample rate no time has passed.
    const double elapsed =
        fs > 0.0 ? static_cast<double>(first->SampleCounter) / fs * (1.0 - FftFrame->Overlap) : 0.0;
    if (TimerPanel1)
        TimerPanel1->ShowTime(window - elapsed);
    if (elapsed < window)
        return;
    if (TimerPanel1)
        TimerPanel1->Hide();
    // Set once the window is filled, so later refreshes leave at the top and the result sinks are
    // connected here a single time. The first limit evaluation comes before that connection.
    Settled = true;
    EvaluateLimitStates();
    const bool averaging = AnalysisMode == 1 || AnalysisMode == 2 || AnalysisMode == 3 ||
                           AnalysisMode == 5 || AnalysisMode == 6;
    if (averaging && TriggerMode == 0)
        for (int i = 0; i < NumChannels; ++i)
            if (FennicChannel* channel = GetChannel(i))
                channel->ConnectResultSinks();
}

// Decides from the given state alone and has no effects, so EvaluateLimitStates can call it twice:
// first to learn whether a check is needed, which does not depend on before and after, then with
// both filled in for the actions.
TForm_Fennic::LimitStepT TForm_Fennic::DecideLimitStep(const LimitStateT& s) {
    LimitStepT step;
    // With all limits off there is nothing to do once the outputs know the state. While it is
    // unsent, the report below still goes out once.
    if (!s.anyOn && s.sent)
        return step;
    const bool report = s.anyReportBox || !s.sent;
    const bool store = s.storageMethod == kStoreOnLimitCross ||
                       s.storageMethod == kStoreOnLimitExceeded ||
                       s.storageMethod == kStoreOnTrigger;
    if (!report && !store)
        return step;
    step.evaluate = true;
    const bool flip = s.before != s.after;
    if (report) {
        // Mail goes with the state: only on a change or when the state was
        // never sent, not on every refresh while the limit stays exceeded.
        const bool announce = flip || !s.sent;
        // Going from kept to violated sends the state and mails; going back sends the state
        // without a mail; staying violated does neither once the state was sent.
        step.mail = s.mailInUse && s.after && announce;
        step.send = announce;
    }
    // Storing on a crossing acts in both directions, storing on exceeding at every evaluation
    // while violated. The trigger method keeps the evaluation going but requests no storage here.
    if (store)
        step.store = (s.storageMethod == kStoreOnLimitCross && flip) ||
                     (s.storageMethod == kStoreOnLimitExceeded && s.after);
    return step;
}

void TForm_Fennic::EvaluateLimitStates() {
    // The limit frames of the channels keep the on, violated and report
    // states, the export frame the storage method.
    auto violated = [](const TFrame_LimitFyx& frame) { return frame.LimitViolated; };
    LimitStateT state;
    state.anyOn = AnyShownLimitFrame([](const TFrame_LimitFyx& frame) { return frame.LimitsOn; });
    state.anyReportBox = AnyShownLimitFrame([](const TFrame_LimitFyx& frame) {
        return frame.CheckBox_CheckLimits != nullptr && frame.CheckBox_CheckLimits->Checked();
    });
    state.sent = OutputStatesSent;
    state.mailInUse = IsOutputTypeUsed(kMailOutput);
    state.storageMethod = ExportFrame ? ExportFrame->GetStorageMethod() : 0;
    // Must be read before the curves are checked below, as that check renews the violated states;
    // read later, before and after would be equal and no change would be noticed.
    state.before = AnyShownLimitFrame(violated);
    LimitStepT step = DecideLimitStep(state);
    if (!step.evaluate)
        return;
    // Covers all four channels and goes by Shown rather than by the channel count, as
    // UpdateAllLimitCurves does.
    for (int i = 0; i < 4; ++i)
        if (FennicChannel* channel = GetChannel(i); channel && channel->Shown)
            channel->CheckLimitCurve();
    state.after = AnyShownLimitFrame(violated);
    // The sent flag in the state is still the one from before the check, so a first report counts
    // as new even without a change.
    step = DecideLimitStep(state);
    if (step.mail)
        MailStoredResult();
    if (step.send)
        SendOutputStates();
    if (step.store && ExportFrame)
        ExportFrame->TriggerStorage();
}

void TForm_Fennic::SendOutputStates() {
    // State 2 while a shown channel's limit frame reports a violation (state
    // 1 is never sent).
    const int state = AnyShownLimitFrame([](const TFrame_LimitFyx& frame) {
                          return frame.IsReportingViolation();
                      })
                          ? 2
                          : 0;
    for (const OutputInfo& info : UsedOutputs)
        if (info.Output)
            info.Output->OutputState(state);
    // Marks the present state as reported, which keeps DecideLimitStep from repeating it at each
    // refresh. Whoever needs the state sent anew has to clear this flag.
    OutputStatesSent = true;
}

void TForm_Fennic::MailStoredResult() {
    // Only a file this export wrote completely is mailed; an export that
    // wrote nothing leaves the name empty.
    if (!ExportFrame)
        return;
    // The export has to run first, because the name fetched next is that of the file it wrote. An
    // empty name is then dropped by SendFileToMailOutputs.
    ExportFrame->Export(3);
    SendFileToMailOutputs(ExportFrame->GetLastFileName());
}

void TForm_Fennic::SendFileToMailOutputs(const UnicodeString& fileName) {
    if (fileName.IsEmpty() || !FileExists(fileName))
        return;
    // The list lives on the stack and ends with this call, so an output must not keep the pointer
    // it is given.
    TStringList files;
    files.Add(fileName);
    for (const OutputInfo& info : UsedOutputs)
        if (info.Output && info.Output->GetType() == kMailOutput)
            info.Output->OutputFiles(&files);
}
