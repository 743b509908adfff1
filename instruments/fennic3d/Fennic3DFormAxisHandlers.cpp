// Handlers of the display page and of the 2D chart: frequency unit and axis,
// amplitude and phase axes, the chart's mouse, label and status events.
//
// A change of the frequency view only redraws, it never restarts: the window
// analyses its own range whatever part of it is shown. While "Sync 3D" is
// ticked the waterfall takes over the 2D scaling after every such change.
#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"
#include "Fennic3DFrameChart.h"
#include "Fennic3DFrameCursor.h"

#include "FennicDisplay.h"
#include "FennicKernels.h"
#include "InstrumentFormParts.h"
#include "Numinputhelper.h"
#include "SpectrumHistory.h"
#include "VAZInput.h"

#include <algorithm>
#include <cmath>
#include <string>

using fennic3d::T;

namespace {

// A box that doesn't exist counts as not ticked, so callers need no null check of their own.
bool Ticked(const TCheckBox* box) {
    return box && box->Checked();
}

} // namespace

// ---------------------------------------------------------------- synchronisation

// The amplitude view (and with it the frequency view) to the waterfall,
// only while the two views are coupled.
static void SyncTo3D(TForm_Fennic3D& window, bool withFrequency) {
    if (Ticked(window.CheckBox_Sync3D))
        window.SyncSettingsTo3D(withFrequency);
}

// After a change of the visible frequency range.
static void FrequencyViewChanged(TForm_Fennic3D& window) {
    // The resolution is brought up to date before the redraw. The waterfall comes last, since it
    // takes over the finished 2D scaling.
    window.UpdateDisplayResolution();
    window.RedrawViews();
    SyncTo3D(window, true);
}

// ---------------------------------------------------------------- frequency unit

void TForm_Fennic3D::ComboBox_fUnitChange(TObject* /*Sender*/) {
    // Works on the assumption that the unit really changes. Everything below is multiplied by a
    // factor relative to the other unit, so a second run for the same index would scale the ranges
    // twice; the comparison with unitIndex prevents that.
    const int index = ComboBox_fUnit->GetValue();
    if (index < 0 || index > 1 || index == unitIndex)
        return;
    // Must run before the conversion factors below change, while the cursors still belong to the
    // old unit. ScaleCursors at the end converts them.
    if (cursor2DFrame)
        cursor2DFrame->StoreCursors();

    unitIndex = index;
    // Index 0 gives 1 / 1 = 1, index 1 gives 1 / 60. With index 1, hzToUnit is therefore 60 and 25
    // Hz is shown as 1500. The same index yields 3 decimals for the first unit and 0 for the
    // second.
    unitToHz = 1.0 / (index * 59 + 1);
    hzToUnit = 1.0 / unitToHz;
    unitDecimals = 3 - 3 * index;
    const auto i = static_cast<std::size_t>(index);

    frequencyAxis->Title().Caption = unitSymbols[i] + " in " + unitNames[i];
    const std::string range = "Analysebereich [" + unitNames[i].ToUtf8() + "]";
    Label_fmaxAnalyze->SetCaption(T(range.c_str()));
    if (chartFrame)
        chartFrame->SetAxisTitle(0);
    CheckBox_DrawPeak_f->SetCaption(quantityNames[i]);
    for (TPxDataGrid* grid : {PxDataGrid_PeakList, PxDataGrid_HW})
        grid->SetColumnCaption(0, 0, unitNames[i]);

    // Factor from the old unit to the new one, not from Hz. It fits because there are only two
    // units: an edge of 50 becomes 3000 on the way to index 1, and 3000 becomes 50 again on the
    // way back.
    const double r = index == 1 ? 60.0 : 1.0 / 60.0;
    rangeInput->Rescale(r);
    VrNumEdit_fAnalyzedMin->SetDecimals(unitDecimals);
    VrNumEdit_fAnalyzedMax->SetDecimals(unitDecimals);
    rangeInput->FillValues();
    frequencyConstraints->rescale(r);
    // The visible section is carried over, not reset: 10 to 50 in the old unit is requested as 600
    // to 3000 in the new one. The limits in frequencyConstraints are converted first, so both are
    // in the same unit by then.
    AxisDataRangeT visible(frequencyAxis);
    visible.rescale(r);
    frequencyNavigator->auto_scale(&visible);
    // The waterfall keeps its own frequency axis unless the views are coupled.
    if (chartFrame && Ticked(CheckBox_Sync3D)) {
        chartFrame->RescaleFrequency(r);
        chartFrame->Redraw();
    }

    RedrawViews();
    RedrawLimitCurves();
    if (cursor2DFrame)
        cursor2DFrame->ScaleCursors(r);
}

// ---------------------------------------------------------------- frequency axis

void TForm_Fennic3D::CheckBox_fGridFineClick(TObject* /*Sender*/) {
    frequencyAxis->MinorGrid.Visible = Ticked(CheckBox_fGridFine);
    Chart1->Invalidate();
}

// ItemIndex is -1 without a selection; the old step then stays in force. ShiftFrequencyView reads
// the same ScrollPercent, so this choice also sets the step of the spinner buttons.
void TForm_Fennic3D::ComboBox_fDiffChange(TObject* /*Sender*/) {
    const int i = ComboBox_fDiff->ItemIndex();
    if (i >= 0 && i < static_cast<int>(zoomSteps.size()))
        ChartTool_Arrows_f->ScrollPercent = zoomSteps[static_cast<std::size_t>(i)];
}

namespace {

// Moves both ends by the same part of the visible width, so the width is kept. With 100 to 300
// shown and a step of 10 percent the shift is 20: direction 1 requests 120 to 320, direction -1
// requests 80 to 280.
void ShiftFrequencyView(TForm_Fennic3D& window, double direction) {
    TChartAxis* axis = window.frequencyAxis;
    const double shift = window.ChartTool_Arrows_f->ScrollPercent *
                         (axis->Maximum() - axis->Minimum()) / 100.0 * direction;
    window.frequencyNavigator->auto_scale(axis->Minimum() + shift, axis->Maximum() + shift);
    FrequencyViewChanged(window);
}

} // namespace

void TForm_Fennic3D::VrSpinner_fDownClick(TObject* /*Sender*/) {
    ShiftFrequencyView(*this, -1.0);
}

void TForm_Fennic3D::VrSpinner_fUpClick(TObject* /*Sender*/) {
    ShiftFrequencyView(*this, 1.0);
}

void TForm_Fennic3D::ChartTool_Arrows_fClick(TAxisArrowTool* /*Sender*/, bool /*AtStart*/) {
    RedrawViews();
}

void TForm_Fennic3D::VrBButton_fZoomOutClick(TObject* /*Sender*/) {
    frequencyNavigator->zoom_out();
    FrequencyViewChanged(*this);
}

void TForm_Fennic3D::VrBButton_fZoomInClick(TObject* /*Sender*/) {
    frequencyNavigator->zoom_in();
    FrequencyViewChanged(*this);
}

// The range of the lines above 5 % of the largest one in the analysed band,
// at least 10 Hz wide and ending at the analysed maximum at the latest.
void TForm_Fennic3D::Button_Scale_fClick(TObject* /*Sender*/) {
    Fennic3DChannel* channel = Channel();
    const FFTDataT* entry = channel ? channel->GetShownEntry() : nullptr;
    // Without a filled spectrum there is nothing to scale to, and the view stays as it is.
    if (!entry || !entry->data || !entry->filled)
        return;
    // Starts as an inverted range, from the sample rate down to 0, which the first extent found
    // replaces through min and max. If none is found it stays inverted, the width test below
    // applies, and the view becomes the last 10 Hz before the analysed maximum.
    double lo = inputSampleRate;
    double hi = 0.0;
    double first = lineSpacing;
    double last = analysedMax;
    if (FindSpectrumExtent(*entry->data, 0.05, first, last)) {
        lo = std::min(lo, first);
        hi = std::max(hi, last);
    }
    // Lines from 48 to 52 Hz give 48 to 58 Hz. With an analysed maximum of 55 Hz the upper end
    // would lie beyond it, so the range is moved down to 45 to 55 Hz.
    if (hi - lo < 10.0) {
        hi = lo + 10.0;
        if (hi > analysedMax) {
            hi = analysedMax;
            lo = hi - 10.0;
        }
    }
    // Up to here everything is in Hz; the navigator works in the unit of the axis.
    frequencyNavigator->auto_scale(lo * hzToUnit, hi * hzToUnit);
    FrequencyViewChanged(*this);
}

void TForm_Fennic3D::CheckBox_fLockAutoscaleClick(TObject* /*Sender*/) {
    LockAutoscaleButton(SpeedButton_fScale, Ticked(CheckBox_fLockAutoscale));
}

// Asked before the chart scrolls. The axis is remembered because Chart1Scroll isn't told which one
// moved.
void TForm_Fennic3D::Chart1AllowScroll(TChartAxis* Sender, double& AMin, double& AMax,
                                       bool& AllowScroll) {
    frequencyNavigator->allow_scroll(Sender, AMin, AMax, AllowScroll);
    lastScrollAxis = Sender;
}

void TForm_Fennic3D::Chart1Scroll(TObject* /*Sender*/) {
    // Scrolling an amplitude or phase axis doesn't touch the frequency view.
    if (!lastScrollAxis || !lastScrollAxis->Horizontal())
        return;
    frequencyNavigator->mouse_scroll();
    FrequencyViewChanged(*this);
}

void TForm_Fennic3D::Chart1Zoom(TObject* /*Sender*/) {
    if (!Chart1->Zoom.Allow)
        return;
    frequencyNavigator->mouse_zoom();
    FrequencyViewChanged(*this);
}

// ---------------------------------------------------------------- amplitude and phase axes

namespace {

// The phase takes at least half of the height.
bool PhaseSideActive(const Fennic3DChannel* channel) {
    // The phase lies above the amplitude: it ends where the amplitude axis starts, so a start
    // position of 50 percent means an even split. Without a channel or amplitude axis the answer
    // is false.
    return channel && channel->ValueAxis && channel->ValueAxis->StartPosition() >= 50.0;
}

// May return null, which callers have to check. The navigator stays the property of the channel.
AxisNavigatorT* ActiveNavigator(Fennic3DChannel* channel, bool phase) {
    if (!channel)
        return nullptr;
    return phase ? channel->PhaseNavigator.get() : channel->ValueNavigator.get();
}

} // namespace

void TForm_Fennic3D::CheckBox_YGridFineClick(TObject* /*Sender*/) {
    // An axis whose pen is hidden gets no fine grid, even with the box ticked.
    if (Fennic3DChannel* channel = Channel())
        for (TChartAxis* axis : {channel->ValueAxis, channel->PhaseAxis})
            if (axis)
                axis->MinorGrid.Visible = axis->AxisPen.Visible && Ticked(CheckBox_YGridFine);
    Chart1->Invalidate();
    SyncTo3D(*this, false);
}

void TForm_Fennic3D::CheckBox_yLogAxisClick(TObject* /*Sender*/) {
    const bool log = Ticked(CheckBox_yLogAxis);
    Fennic3DChannel* channel = Channel();
    if (channel && channel->ValueNavigator) {
        // On a logarithmic axis the zoom buttons go through the window's handlers, which choose
        // between phase and amplitude and update the waterfall. On a linear axis they call the
        // navigator directly. Those lambdas keep the bare pointer, so they're valid only as long
        // as this ValueNavigator exists; whoever replaces it has to set the handlers again.
        AxisNavigatorT* navigator = channel->ValueNavigator.get();
        navigator->set_constraints(log ? amplitudeConstraintsLog.get()
                                       : amplitudeConstraintsLin.get());
        navigator->set_zoom_enabled(true);
        if (channel->ValueZoomOut)
            channel->ValueZoomOut->OnClick =
                log ? TNotifyEvent([this](TObject* s) { BitBtn_YZoomOutClick(s); })
                    : TNotifyEvent(
                          [navigator](TObject* s) { navigator->std_zoom_out_click_event(s); });
        if (channel->ValueZoomIn)
            channel->ValueZoomIn->OnClick =
                log ? TNotifyEvent([this](TObject* s) { BitBtn_YZoomInClick(s); })
                    : TNotifyEvent(
                          [navigator](TObject* s) { navigator->std_zoom_in_click_event(s); });
    }
    AutoScaleAmplitudeAxis();
    SyncTo3D(*this, false);
}

void TForm_Fennic3D::BitBtn_YZoomOutClick(TObject* /*Sender*/) {
    Fennic3DChannel* channel = Channel();
    // Without a navigator nothing is zoomed, but the waterfall is still synchronised.
    if (AxisNavigatorT* navigator = ActiveNavigator(channel, PhaseSideActive(channel)))
        navigator->zoom_out();
    SyncTo3D(*this, false);
}

void TForm_Fennic3D::BitBtn_YZoomInClick(TObject* /*Sender*/) {
    Fennic3DChannel* channel = Channel();
    if (AxisNavigatorT* navigator = ActiveNavigator(channel, PhaseSideActive(channel)))
        navigator->zoom_in();
    SyncTo3D(*this, false);
}

namespace {

// The spinner goes by the phase axis' end position.
bool SpinnerOnPhase(const Fennic3DChannel* channel) {
    // The limit lies just below 50, so an even split counts as phase here as it does in
    // PhaseSideActive.
    return channel && channel->PhaseAxis && channel->PhaseAxis->EndPosition() > 49.0;
}

} // namespace

void TForm_Fennic3D::VrSpinner_YDownClick(TObject* /*Sender*/) {
    Fennic3DChannel* channel = Channel();
    if (AxisNavigatorT* navigator = ActiveNavigator(channel, SpinnerOnPhase(channel)))
        navigator->scroll_down();
    SyncTo3D(*this, false);
}

void TForm_Fennic3D::VrSpinner_YUpClick(TObject* /*Sender*/) {
    Fennic3DChannel* channel = Channel();
    if (AxisNavigatorT* navigator = ActiveNavigator(channel, SpinnerOnPhase(channel)))
        navigator->scroll_up();
    SyncTo3D(*this, false);
}

void TForm_Fennic3D::VrBButton_YAutoScaleClick(TObject* Sender) {
    auto* control = dynamic_cast<TComponent*>(Sender);
    // The tag holds the channel number. A null sender fails the cast and ends here as well.
    if (!control || control->Tag < 0)
        return;
    if (auto* channel = dynamic_cast<Fennic3DChannel*>(GetChannel(static_cast<int>(control->Tag))))
        channel->AutoScaleAmplitude();
}

void TForm_Fennic3D::ComboBox_YDiffChange(TObject* /*Sender*/) {
    const int i = ComboBox_YDiff->ItemIndex();
    if (i < 0 || i >= static_cast<int>(zoomSteps.size()))
        return;
    for (TAxisArrowTool* arrows : {ChartTool_YArrows_1, ChartTool_PhaseArrows_1})
        arrows->ScrollPercent = zoomSteps[static_cast<std::size_t>(i)];
}

void TForm_Fennic3D::CheckBox_YLockAutoscaleClick(TObject* /*Sender*/) {
    // RedrawViews reads the lock itself.
    SyncTo3D(*this, false);
}

void TForm_Fennic3D::ComboBox_PhaseSizeChange(TObject* /*Sender*/) {
    // Share of the height taken by the phase, in percent from the top: at 50 the phase runs from 0
    // to 50 and the amplitude from 50 to 100. At 0 or 100 only one of them is left and the
    // splitter disappears.
    const double p = PhaseSizeSplitPercent(ComboBox_PhaseSize->ItemIndex());
    if (Fennic3DChannel* channel = Channel()) {
        if (channel->ValueAxis)
            channel->ValueAxis->SetStartPosition(p);
        if (channel->PhaseAxis)
            channel->PhaseAxis->SetEndPosition(p);
    }
    Panel_PhaseSplitter->SetVisible(p > 0.0 && p < 100.0);
    // Called only after the axis positions are set, because it places the splitter by the end
    // position of the phase axis.
    Chart1Resize(nullptr);
    if (Fennic3DChannel* channel = Channel())
        channel->ApplyAxisSplit();
    Label_YHeader->SetCaption(p > 49.0 ? T(" Y-Achsen (Phase) ") : T(" Y-Achsen (Amplitude) "));
}

// ---------------------------------------------------------------- chart size and mouse

void TForm_Fennic3D::Chart1Resize(TObject* /*Sender*/) {
    Fennic3DChannel* channel = Channel();
    // Resize events can also arrive while the window is being torn down or before it has a
    // channel.
    if (Destroying || !channel)
        return;
    for (VrBButton* button : {VrBButton_fZoomOut, VrBButton_fZoomIn})
        button->SetTop(Chart1->Height() - 19);
    UpdateDisplayResolution();
    frequencyNavigator->arrange_elements();
    frequencyNavigator->update_visibility();
    channel->ArrangeZoomButtons();
    RedrawViews();
    if (channel->PhaseAxis) {
        const TRect plot = Chart1->ChartRect();
        // The plot area is relative to the chart, so the chart's own top is added. With the chart
        // at 30, the plot at 10 with a height of 400 and a phase end of 50 percent, the splitter
        // lies at 30 + 10 + 200 = 240.
        Panel_PhaseSplitter->SetTop(
            Chart1->Top() + plot.Top +
            static_cast<int>(plot.Height() * channel->PhaseAxis->EndPosition() / 100.0));
        Panel_PhaseSplitter->SetWidth(Chart1->Width());
    }
    Chart1->Invalidate();
    resized2D = true;
}

void TForm_Fennic3D::Chart1DblClick(TObject* /*Sender*/) {
    // A double click follows the press of its second click.
    const TPoint screen = Chart1->ClientToScreen(chartPressPoint);
    // The first axis hit wins: frequency, then amplitude, then phase. The true goes with a screen
    // position; the mouse handlers pass chart coordinates with false.
    if (frequencyNavigator->is_on_axis(screen, true)) {
        Button_Scale_fClick(nullptr);
        return;
    }
    Fennic3DChannel* channel = Channel();
    if (!channel)
        return;
    if (channel->ValueNavigator && channel->ValueNavigator->is_on_axis(screen, true))
        channel->AutoScaleAmplitude();
    else if (channel->PhaseNavigator && channel->PhaseNavigator->is_on_axis(screen, true))
        channel->AutoScalePhase();
}

void TForm_Fennic3D::Chart1MouseDown(TObject* /*Sender*/, TMouseButton Button,
                                     TShiftState /*Shift*/, int X, int Y) {
    // Stored for every button, before the test for the right one, because Chart1DblClick needs the
    // position of a left press.
    chartPressPoint = TPoint{X, Y};
    if (Button != mbRight)
        return;
    Fennic3DChannel* channel = Channel();
    // 0 marks a right press on the phase axis, -1 none. Chart1MouseUp switches the phase range
    // only if the release is on that axis too, so dragging away cancels the click.
    rightClickChannel = channel && channel->PhaseNavigator &&
                                channel->PhaseNavigator->is_on_axis(TPoint{X, Y}, false)
                            ? 0
                            : -1;
}

void TForm_Fennic3D::Chart1MouseUp(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/,
                                   int X, int Y) {
    if (Button != mbRight)
        return;
    Fennic3DChannel* channel = Channel();
    if (rightClickChannel == 0 && channel && channel->PhaseNavigator &&
        channel->PhaseNavigator->is_on_axis(TPoint{X, Y}, false))
        channel->NextPhaseRange();
    // Cleared after every right release, so that an old press can't count for a later one.
    rightClickChannel = -1;
}

void TForm_Fennic3D::SeriesBeforeDrawValues(TObject* Sender) {
    if (Fennic3DChannel* channel = Channel())
        channel->ArrangePeakMarks(dynamic_cast<TChartSeries*>(Sender));
}

void TForm_Fennic3D::ChartTool_CursorChange(TObject* Sender) {
    auto* tool = dynamic_cast<TComponent*>(Sender);
    // The tag is the cursor number, 0 or 1; other tools are ignored.
    if (!tool || tool->Tag < 0 || tool->Tag > 1 || !cursor2DFrame)
        return;
    cursor2DFrame->CursorMoved(static_cast<int>(tool->Tag));
}

// ---------------------------------------------------------------- labels

void TForm_Fennic3D::Chart1YAxesDrawLabel(TChartAxis* Sender, int& X, int& Y, int& /*Z*/,
                                          UnicodeString& Text, bool& DrawLabel) {
    Fennic3DChannel* channel = Channel();
    if (!Sender || !channel)
        return;
    double v = 0.0;
    // The value is read back from the label text; a text that yields no number isn't drawn.
    if (!AxisLabelValue(Text, v)) {
        DrawLabel = false;
        return;
    }
    // Thinning follows the display mode items alone.
    const int item = ComboBox_PhaseSize->ItemIndex();
    // The increment is a divisor below, hence the test for a positive value.
    if ((item == 1 || item == 2) && Sender->Increment() > 0.0) {
        // Number of the label counted from the axis minimum; adding 0.5 before floor rounds away
        // floating-point error. With a minimum of -60 and an increment of 10, the label -40 has k
        // = 2. Item 1 keeps every second label, item 2 keeps k = 2, 6, 10 and so on. The double
        // remainder makes negative k fit the same pattern: -2 becomes 2.
        const auto k =
            static_cast<long long>(std::floor((v - Sender->Minimum()) / Sender->Increment() + 0.5));
        if (item == 1 && k % 2 != 0)
            DrawLabel = false;
        else if (item == 2 && ((k % 4) + 4) % 4 != 2)
            DrawLabel = false;
    }
    if (Sender->Logarithmic() && (v < 0.0001 || v > 10000.0))
        DrawLabel = false;
    // On the amplitude axis a label also gives way to the zoom buttons, whether they cover it or
    // stand beside it. Negative values are shown only in dB display, where they're levels below
    // the reference.
    if (DrawLabel && Sender == channel->ValueAxis &&
        (ZoomButtonCoversLabel(channel->ValueZoomOut, 0, Y) ||
         ZoomButtonCoversLabel(channel->ValueZoomIn, 15, Y) ||
         ZoomButtonBesideLabel(channel->ValueZoomOut, Y, LabelHeight(Chart1, Sender)) ||
         ZoomButtonBesideLabel(channel->ValueZoomIn, Y, LabelHeight(Chart1, Sender)) ||
         (v < 0.0 && !channel->DBDisplay)))
        DrawLabel = false;
    // Moved only once it's certain that the label is drawn.
    if (DrawLabel)
        PlaceAxisLabel(Chart1, Sender, X, Sender->Logarithmic());
}

void TForm_Fennic3D::Chart1PhaseAxesDrawLabel(TChartAxis* Sender, int& X, int& Y, int& /*Z*/,
                                              UnicodeString& Text, bool& DrawLabel) {
    Fennic3DChannel* channel = Channel();
    if (!Sender || !channel || channel->PhaseAxis != Sender)
        return;
    double v = 0.0;
    if (AxisLabelValue(Text, v)) {
        // The label 200 is dropped in range 0 (-180 to 180) but kept in range 1 (0 to 360). Other
        // ranges have no limit here.
        if (channel->PhaseRange == 0 && (v < -180.0 || v > 180.0))
            DrawLabel = false;
        else if (channel->PhaseRange == 1 && (v < 0.0 || v > 360.0))
            DrawLabel = false;
        // Appended only after the value has been read, so the number is parsed without the degree
        // sign.
        if (DrawLabel)
            Text = Text + "°";
    }
    if (ZoomButtonCoversLabel(channel->PhaseZoomOut, 0, Y) ||
        ZoomButtonCoversLabel(channel->PhaseZoomIn, 15, Y) ||
        ZoomButtonBesideLabel(channel->PhaseZoomOut, Y, LabelHeight(Chart1, Sender)) ||
        ZoomButtonBesideLabel(channel->PhaseZoomIn, Y, LabelHeight(Chart1, Sender)))
        DrawLabel = false;
    if (DrawLabel)
        PlaceAxisLabel(Chart1, Sender, X, false);
}

// ---------------------------------------------------------------- status bar

// Sensor and device turn red when missing or invalid while measuring, the
// range panels show under- and overload, the flash state marks the device.
void TForm_Fennic3D::StatusBar_DrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect) {
    Fennic3DChannel* channel = Channel();
    if (!bar || !panel || !channel)
        return;
    const InstrumentInputT* input = channel->GetInput24();
    // While switched off, neither range panel signals anything and a missing sensor isn't
    // reported.
    const bool on = SwitchedOn;
    const TColor window = Color();
    TColor back = bar->Color();
    TColor text = bar->Font().Color;
    switch (panel->Index()) {
    case 5: {
        const bool low = on && input && input->IsUnderload();
        back = low ? clYellow : window;
        text = low ? clBlack : clGrayText;
        break;
    }
    case 6: {
        const bool high = on && input && input->IsOverload();
        back = high ? clRed : window;
        text = high ? clWhite : clGrayText;
        break;
    }
    case 0:
        // A failed initialisation shows red even when switched off, and takes precedence over the
        // sensor state.
        if (!channel->Initialised) {
            back = clRed;
            text = clWhite;
        } else if (on) {
            // A missing input counts as a missing sensor.
            const bool connected = input && input->IsSensorConnected();
            back = connected ? window : clRed;
            text = connected ? bar->Font().Color : clWhite;
        }
        break;
    case 1:
        // Flashing hides the validity colour for as long as it lasts; the text keeps the bar's own
        // colour.
        if (channel->FlashState) {
            back = clYellow;
        } else if (on) {
            const bool valid = GetChannelValid(0) != 0;
            back = valid ? window : clRed;
            text = valid ? bar->Font().Color : clWhite;
        }
        break;
    default:
        back = clBtnFace;
        break;
    }
    TCanvas& canvas = bar->Canvas();
    canvas.Brush.Style = bsSolid;
    DrawStatusPanelText(canvas, rect, bar, back, text, panel->Text());
}
