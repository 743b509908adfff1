// Scope channel: its screen elements (series, envelope band, axis tools,
// status bar, cursor read-outs, tab page) and the input notifications.
#include "OskelChannel.h"

#include "OskelForm.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"

#include "Chart.h"
#include "ColorTabPageControl.h"
#include "ComCtrls.h"
#include "Formathelper.h"
#include "Graphics.h"
#include "Sensor.h"
#include "StdCtrls.h"
#include "Translate.h"
#include "VAZInput.h"
#include "Vr.h"

#include <algorithm>

namespace {

using oskel::T;

// The envelope is the channel colour lightened by this much.
constexpr int kEnvelopeLuma = 100;
// The glyph pixel whose area takes the channel colour.
constexpr int kGlyphX = 9;
constexpr int kGlyphY = 4;

void SetPanel(TStatusBar* bar, int panel, const UnicodeString& text) {
    if (bar == nullptr)
        return;
    // A panel number beyond those the bar has is dropped silently, so a bar with fewer panels
    // loses only those texts.
    TStatusPanels* panels = bar->Panels();
    if (panel >= 0 && panel < panels->Count())
        panels->Items(panel)->SetText(text);
}

} // namespace

// ------------------------------------------------------------ presentation

void OskelChannel::InitPresentation() {
    // The chart is reached through the main series. Without it none of the elements below are
    // created and their pointers stay null, which is why the other methods test them one by one.
    TChart* chart = mainSeries != nullptr ? mainSeries->ParentChart() : nullptr;
    if (chart == nullptr || window == nullptr)
        return;
    const TColor light = ColorAdjustLuma(colour, kEnvelopeLuma, false);
    maxSeries = new TFastLineSeries(mainSeries);
    minSeries = new TFastLineSeries(mainSeries);
    maxSeries->SetParentChart(chart);
    minSeries->SetParentChart(chart);
    mainSeries->SetSeriesColor(colour);
    maxSeries->SetSeriesColor(light);
    minSeries->SetSeriesColor(light);
    // All three series share the channel's vertical axis, so trace and envelope always have the
    // same scale.
    for (TFastLineSeries* series : {mainSeries, maxSeries, minSeries}) {
        series->LinePen.Width = 1;
        series->SetCustomVertAxis(axis);
    }
    // The trace is drawn above the envelope.
    chart->ExchangeSeries(mainSeries, minSeries);

    // The band fills the area between minimum and maximum series. Pen and brush have the same
    // light colour, so the band shows no separate outline.
    bandTool = new TSeriesBandTool(chart);
    bandTool->SetParentChart(chart);
    bandTool->SetSeries(minSeries);
    bandTool->SetSeries2(maxSeries);
    bandTool->Brush.Style = bsSolid;
    bandTool->Brush.Color = light;
    bandTool->Pen.Color = light;

    unitLabel = new TAnnotationTool(chart);
    unitLabel->SetParentChart(chart);
    unitLabel->Font.Color = colour;
    unitLabel->Color = chart->Color();
    unitLabel->SetTop(chart->ChartRect().Top + 1);

    // The axis limits are read, bounded by the window's constraints and written back before the
    // navigator takes over the axis.
    if (axis != nullptr && window->yConstraints) {
        AxisParmsT parms(axis);
        window->yConstraints->bound_minmax(parms);
        parms.set_axis(axis);
    }

    navigator = std::make_unique<AxisNavigatorT>(axis, arrowTool, unitLabel, zoomInButton,
                                                 zoomOutButton, window->yConstraints.get(), chart,
                                                 &dataRange);
    navigator->activate_std_events();
    // The callback is a static function and gets the channel through the context pointer, so the
    // channel must stay at its address as long as its navigator lives.
    navigator->after_change = &OskelChannel::AxisChanged;
    navigator->after_change_context = this;

    if (window->PageControl_Signal != nullptr) {
        tabSheet = window->PageControl_Signal->AppendPage(&colour, true, true);
        // Captions count from 1 while index counts from 0, so the channel with index 0 gets the
        // page "1".
        tabSheet->SetCaption(IntToStr(index + 1));
        signalFrame = new TFrame_SignalOsk(window);
        // Component names must be unique within their owner, and all signal panels belong to the
        // same window; the number keeps them apart.
        signalFrame->SetName("Frame_Signal_" + IntToStr(index + 1));
        signalFrame->SetParent(tabSheet);
        signalFrame->SetAlign(alClient);
        // The panel has to know its channel before its Init runs.
        signalFrame->SetChannel(this);
        signalFrame->Init();
    }
}

void OskelChannel::Show() {
    if (tabSheet != nullptr)
        tabSheet->SetTabVisible(true);
    if (statusBar != nullptr)
        statusBar->SetVisible(true);
    if (axis != nullptr)
        axis->SetVisible(true);
    // Done once the axis is visible again, because the buttons are positioned from the outer edge
    // of its labels.
    PlaceAxisButtons();
    if (navigator)
        navigator->update_visibility();
    for (int i = 0; i < kNumCursorLabels; ++i) {
        if (cursorLabels[i] == nullptr)
            continue;
        cursorLabels[i]->SetVisible(true);
        // An active cursor's label keeps its text and only regains its colour; the others go back
        // to the empty read-out with value 0.
        if (window != nullptr && CursorActive(i))
            HighlightCursorLabel(i);
        else
            ClearCursorLabel(i);
    }
    // Must precede SwitchEvaluation, which switches an evaluation on only for a shown channel.
    shown = true;
    SwitchEvaluation();
}

void OskelChannel::Hide() {
    // Cleared first so that SwitchEvaluation at the end sees a hidden channel, resets both
    // evaluations and turns them off.
    shown = false;
    if (tabSheet != nullptr)
        tabSheet->SetTabVisible(false);
    if (statusBar != nullptr)
        statusBar->SetVisible(false);
    if (axis != nullptr)
        axis->SetVisible(false);
    if (unitLabel != nullptr)
        unitLabel->SetActive(false);
    for (VAzBitmapButton* button : {zoomInButton, zoomOutButton})
        if (button != nullptr)
            button->SetVisible(false);
    if (arrowTool != nullptr)
        arrowTool->SetActive(false);
    for (TLabel* label : cursorLabels)
        if (label != nullptr)
            label->SetVisible(false);
    if (mainSeries != nullptr)
        mainSeries->Clear();
    SwitchEvaluation();
}

bool OskelChannel::CursorActive(int label) const {
    if (window == nullptr || label < 0 || label >= kNumCursorLabels)
        return false;
    // The difference read-out has no cursor of its own and therefore depends on both.
    if (label == kCursorDiff)
        return window->cursors[0].active && window->cursors[1].active;
    return window->cursors[static_cast<std::size_t>(label)].active;
}

void OskelChannel::PlaceAxisButtons() {
    TChart* chart = window != nullptr ? window->Chart1 : nullptr;
    if (chart == nullptr || axis == nullptr || zoomInButton == nullptr || zoomOutButton == nullptr)
        return;
    // Every channel's labels and unit box decide the room beside its axis
    // (their width follows the scale and the unit): the window lays the axes
    // out anew, which may move the others.
    static bool arranging = false;
    // The flag is static and so shared by all channels. The first call lays out the axes and then
    // places the other channels, whose nested calls skip this block; without the flag they would
    // call each other endlessly.
    if (!arranging && index < window->channelCount) {
        arranging = true;
        window->ArrangeChannelAxes();
        for (int i = 0; i < std::min(4, window->channelCount); ++i)
            if (OskelChannel* other = window->GetChannel(i); other != nullptr && other != this)
                other->PlaceAxisButtons();
        // No path may leave the block before this line, or no channel would trigger a new layout
        // again.
        arranging = false;
    }
    // The buttons and the unit box stand beyond the labels' outer edge, so
    // that they cover none of the labels (whose width follows the scale).
    const int outer = axis->PosLabelsOuter();
    int left = 0;
    int labelLeft = 0;
    if (index < 2) {
        // Left of the labels, but inside the chart and not over the axis of
        // the channel before.
        const int lane = index == 0 ? 0 : chart->CustomAxes()->Items(index - 1)->PosAxis() + 1;
        // Example for index 1 with the previous axis at 60, so lane is 61: outer edge 150 and
        // button width 16 give max(61, 133) = 133.
        left = std::max(lane, outer - zoomInButton->Width() - 1);
        const int box = unitLabel != nullptr ? unitLabel->Width() : 0;
        // Continuing that example, a unit box 30 wide starts at min(125, 119) = 119 and ends
        // before the labels. One 10 wide starts at 125, as the box always begins at least 8 pixels
        // left of the buttons unless lane stops it.
        labelLeft = std::max(lane, std::min(left - 8, outer - box - 1));
    } else {
        // Right of the labels, where the window left room for both.
        left = outer + 1;
        // Box and buttons may share the left edge here, since the box sits at the top of the chart
        // and the zoom-out button near the bottom.
        labelLeft = outer + 1;
    }
    zoomInButton->SetLeft(left);
    zoomOutButton->SetLeft(left);
    // Measured from the chart's lower edge: height 400 and button height 16 put the top at 352.
    zoomOutButton->SetTop(chart->Height() - zoomOutButton->Height() - 32);
    if (unitLabel != nullptr) {
        unitLabel->SetLeft(labelLeft);
        unitLabel->SetTop(chart->ChartRect().Top + 1);
    }
}

// Repaints every element from colour and leaves userColour alone, so a temporary colour can be
// applied and taken back.
void OskelChannel::ApplyColour() {
    const TColor light = ColorAdjustLuma(colour, kEnvelopeLuma, false);
    if (mainSeries != nullptr)
        mainSeries->SetSeriesColor(colour);
    for (TFastLineSeries* series : {maxSeries, minSeries})
        if (series != nullptr)
            series->SetSeriesColor(light);
    if (bandTool != nullptr) {
        bandTool->Brush.Color = light;
        bandTool->Pen.Color = light;
    }
    if (axis != nullptr) {
        axis->AxisPen.Color = colour;
        axis->LabelsFont().Color = colour;
    }
    if (unitLabel != nullptr)
        unitLabel->Font.Color = colour;
    // While the window is not running the status bar keeps its font colour, so the grey of the
    // inactive state is not painted over.
    if (statusBar != nullptr && window != nullptr && window->IsRunning()) {
        statusBar->Font().Color = colour;
        statusBar->Invalidate();
    }
    FillGlyphArea(zoomInButton, kGlyphX, kGlyphY, colour);
    FillGlyphArea(zoomOutButton, kGlyphX, kGlyphY, colour);
    if (markerImages)
        markerImages->Colourize(colour);
    // Runs after the marker images have been recoloured, so that the trigger channel is updated
    // with the new ones.
    if (window != nullptr && window->IsTriggerChannel(index))
        EdgeChanged();
    // Labels of inactive cursors are skipped and stay grey.
    for (int i = 0; i < kNumCursorLabels; ++i)
        if (cursorLabels[i] != nullptr && CursorActive(i))
            cursorLabels[i]->Font().Color = colour;
    if (window != nullptr && window->Chart1 != nullptr)
        window->Chart1->Invalidate();
}

void OskelChannel::SetTransferLabels() {
    // Saved before colour is replaced, as RestoreLabels brings it back from here. Calling this
    // twice without RestoreLabels in between would save the borrowed colour instead.
    userColour = colour;
    if (index == 0) {
        colour = clBlack;
        if (tabSheet != nullptr)
            tabSheet->SetCaption("In");
    } else {
        OskelChannel* before = window != nullptr ? window->GetChannel(index - 1) : nullptr;
        // Each channel borrows from the one before it: blue, red, green become black, blue, red,
        // with the captions In, 1, 2. It reads userColour because the neighbour's colour may
        // already have been exchanged.
        if (before != nullptr)
            colour = before->userColour;
        if (tabSheet != nullptr)
            tabSheet->SetCaption(IntToStr(index));
    }
    ApplyColour();
}

void OskelChannel::RestoreLabels() {
    // Undoes SetTransferLabels; ApplyColour has to follow because assigning the colour alone
    // changes nothing on the screen.
    colour = userColour;
    ApplyColour();
    if (tabSheet != nullptr)
        tabSheet->SetCaption(IntToStr(index + 1));
}

void OskelChannel::ShowActiveState() {
    if (statusBar != nullptr)
        statusBar->Font().Color = colour;
    if (mainSeries != nullptr)
        mainSeries->SetSeriesColor(colour);
    // Only the channel serving as the trigger source reports ready; the others show their trigger
    // as inactive even while they run.
    const bool trigger = window != nullptr && window->IsTriggerChannel(index);
    SetPanel(statusBar, kPanelTrigger, T("Trigger") + ": " + (trigger ? T("Bereit") : T("Inaktiv")));
    // The cursor labels are coloured in the y-t display only.
    if (window != nullptr && window->displayMode == 0) {
        for (int i = 0; i < kNumCursorLabels; ++i)
            if (CursorActive(i))
                HighlightCursorLabel(i);
    }
    if (statusBar != nullptr)
        statusBar->Invalidate();
}

void OskelChannel::ShowInactiveState() {
    // Only the font and the trigger panel change; the texts for sensor, input and gain remain
    // readable on a stopped channel.
    if (statusBar != nullptr)
        statusBar->Font().Color = clGray;
    SetPanel(statusBar, kPanelTrigger, T("Inaktiv"));
    if (statusBar != nullptr)
        statusBar->Invalidate();
}

// -------------------------------------------------------- cursor read-outs

void OskelChannel::ClearCursorLabel(int label) {
    if (label < 0 || label >= kNumCursorLabels)
        return;
    // The value is reset even without a label, so a later difference is not formed with an old
    // reading.
    cursorValues[label] = 0.0;
    if (cursorLabels[label] == nullptr)
        return;
    // For the first channel this reads "K1: --".
    cursorLabels[label]->SetCaption(T("K") + IntToStr(index + 1) + ": --");
    cursorLabels[label]->Font().Color = clGray;
}

void OskelChannel::HighlightCursorLabel(int label) {
    if (label < 0 || label >= kNumCursorLabels || cursorLabels[label] == nullptr)
        return;
    // In a stopped window the label keeps its present colour, so an active cursor does not make it
    // look live.
    if (window != nullptr && window->IsRunning())
        cursorLabels[label]->Font().Color = colour;
}

void OskelChannel::UpdateCursorLabel(int label) {
    if (label < 0 || label >= kNumCursorLabels || completeRecords <= 0 || window == nullptr)
        return;
    UnicodeString text;
    if (label == kCursorDiff) {
        // The difference needs both cursors.
        if (!CursorActive(kCursorDiff))
            return;
        // Uses the stored readings and not the series, so cursors 1 and 2 must be updated before
        // the difference. Readings of 1.5 and 4.0 give 2.5.
        text = DoubleToAmp(cursorValues[kCursor2] - cursorValues[kCursor1]);
    } else {
        // The snap index is a point number in the main series. If the series is now shorter, or no
        // point was snapped, the label keeps its previous text and value.
        const int snap = window->cursors[static_cast<std::size_t>(label)].snapIndex;
        if (mainSeries == nullptr || snap < 0 || snap >= mainSeries->Count())
            return;
        const double value = mainSeries->YValue(snap);
        // Stored before the label is tested, because the difference read-out needs it even if this
        // cursor has no label.
        cursorValues[label] = value;
        text = DoubleToAmp(value);
    }
    if (cursorLabels[label] == nullptr)
        return;
    // The unit comes from the unit box, so the box has to receive a new unit before the labels are
    // rewritten.
    const UnicodeString unit = unitLabel != nullptr ? unitLabel->Text() : UnicodeString();
    cursorLabels[label]->SetCaption(T("K") + IntToStr(index + 1) + ": " + text + " " + unit);
}

void OskelChannel::UpdateUnitText() {
    if (signalFrame == nullptr)
        return;
    const UnicodeString unit = signalFrame->ComboBox_Unit->Text();
    // The trigger level is shown in the unit of the channel that supplies the trigger, so only
    // that channel may set this caption.
    if (window != nullptr && window->IsTriggerChannel(index) && window->Label_TriggerLevel != nullptr)
        window->Label_TriggerLevel->SetCaption(unit);
    if (unitLabel != nullptr) {
        unitLabel->SetText(unit);
        // The box is as wide as its text.
        PlaceAxisButtons();
    }
    // Channel 1 feeds the orbit's horizontal axis.
    if (index == 0 && window != nullptr && window->orbitChartFrame != nullptr &&
        window->orbitChartFrame->xAxis != nullptr)
        window->orbitChartFrame->xAxis->Title().Caption =
            signalFrame->ComboBox_Measurand->Text() + " [" + unit + "]";
    if (window != nullptr && window->displayMode == 0) {
        // Ascending order matters: both cursor values are refreshed before the difference, the
        // last slot, is formed from them.
        for (int i = 0; i < kNumCursorLabels; ++i)
            UpdateCursorLabel(i);
    }
}

// ------------------------------------------------------------ vertical axis

void OskelChannel::AxisChanged(void* context) {
    auto* channel = static_cast<OskelChannel*>(context);
    if (channel == nullptr)
        return;
    // The labels' width follows the scale.
    channel->PlaceAxisButtons();
    // The trigger level belongs to this channel's scale, so the trigger display is refreshed
    // whenever that scale moves.
    if (channel->window != nullptr && channel->window->IsTriggerChannel(channel->index))
        channel->EdgeChanged();
}

void OskelChannel::AutoScaleY() {
    if (completeRecords <= 0)
        return;
    // Starts with the minimum above the maximum, thus with no range. The valid flag, tested after
    // the series have been included, decides whether the axis is scaled at all.
    dataRange.set_minmax(1.0, 0.0);
    IncludeSeriesInRange(dataRange);
    if (!dataRange.valid)
        return;
    dataRange.add_margin();
    if (navigator)
        navigator->auto_scale(&dataRange);
    if (window != nullptr && window->IsTriggerChannel(index))
        EdgeChanged();
}

void OskelChannel::IncludeSeriesInRange(AxisDataRangeT& range) {
    if (mainSeries != nullptr && mainSeries->Count() > 0)
        range.include(mainSeries->YValues());
    // The envelope counts only while it is displayed; the state of maxSeries stands for both
    // halves, so minSeries must be switched together with it.
    if (maxSeries == nullptr || !maxSeries->Active())
        return;
    for (TFastLineSeries* series : {maxSeries, minSeries})
        if (series != nullptr && series->Count() > 0)
            range.include(series->YValues());
}

void OskelChannel::DrawBandBar() {
    // Only these two statistics modes get the bar.
    if (statisticsMode != 4 && statisticsMode != 5)
        return;
    TChart* chart = window != nullptr ? window->Chart1 : nullptr;
    if (chart == nullptr || axis == nullptr || window->timeAxis == nullptr)
        return;
    // Pixel rows grow downwards, so the axis maximum yields the smaller y. Arrows shorten the bar
    // from either end: 20 to 320 with arrows of length 10 on both ends becomes 30 to 310.
    int y1 = axis->CalcPosValue(axis->Maximum());
    int y2 = axis->CalcPosValue(axis->Minimum());
    const int x = window->timeAxis->CalcPosValue(window->timeAxis->Minimum());
    if (arrowTool != nullptr && arrowTool->Active()) {
        const TAxisArrowToolPosition where = arrowTool->Position();
        if (where == aaStart || where == aaBoth)
            y1 += arrowTool->Length;
        if (where == aaEnd || where == aaBoth)
            y2 -= arrowTool->Length;
    }
    // The line goes straight onto the canvas and is kept nowhere, so it has to be drawn again with
    // every repaint of the chart.
    TCanvas* canvas = chart->Canvas();
    canvas->Pen.Color = colour;
    canvas->Pen.Width = 1;
    canvas->Pen.Style = psSolid;
    canvas->MoveTo(x, y1);
    canvas->LineTo(x, y2);
}

// ------------------------------------------------------- status and inputs

void OskelChannel::FlashCallback(bool on) {
    flashOn = on;
    if (statusBar != nullptr)
        statusBar->Invalidate();
}

void OskelChannel::Localize() {
    if (signalFrame != nullptr)
        TranslateComponent(signalFrame, ScopeDomain);
}

void OskelChannel::UpdateCorners() {
    if (window == nullptr || signalFrame == nullptr || ActiveInput() == nullptr)
        return;
    // The window updates the corners first; the edit's exit handler is then run by hand, with no
    // sender, to process the lower limit again.
    window->UpdateCorners(signalFrame->Range(), ActiveInput());
    signalFrame->VrNumEdit_fminExit(nullptr);
}

int OskelChannel::InputChanged(VAZInput* input) {
    InstrumentInputT* analog = GetSelection(InputKind::In24);
    if (analog == nullptr || signalFrame == nullptr)
        return 0;
    // The list is refreshed for a change of any input, since each may appear in it; only the
    // active input goes on to the status bar and the trigger list.
    analog->UpdateInputBox(signalFrame->ComboBox_Inputs);
    if (input == nullptr || input != ActiveInput())
        return 0;
    const UnicodeString text = signalFrame->ComboBox_Inputs->Text();
    SetPanel(statusBar, kPanelInput, text);
    TComboBox* sources = window != nullptr ? window->ComboBox_TriggerSource : nullptr;
    if (shown && sources != nullptr && index < sources->Items()->Count()) {
        // Replacing an item's text can lose the combo box's selection, so the selection is
        // remembered and set again. The second channel's entry becomes "2 - " and the input's
        // name.
        const int selected = sources->ItemIndex();
        (*sources->Items())[index] = IntToStr(index + 1) + " - " + text;
        sources->SetItemIndex(selected);
    }
    return 0;
}

int OskelChannel::NotifyOverload(VAZInput* input) {
    // The notifications from here on answer -100 for an input that does not concern this channel
    // and 0 once handled.
    if (input == nullptr || input != ActiveInput())
        return -100;
    // The new state is stored first, whether or not there is a status bar; the bar is repainted
    // only if the setter returns true.
    if (GetSelection(InputKind::In24)->SetOverload(input->IsOverload()) && statusBar != nullptr)
        statusBar->Invalidate();
    return 0;
}

int OskelChannel::NotifyUnderload(VAZInput* input) {
    if (input == nullptr || input != ActiveInput())
        return -100;
    if (GetSelection(InputKind::In24)->SetUnderload(input->IsUnderload()) && statusBar != nullptr)
        statusBar->Invalidate();
    return 0;
}

int OskelChannel::NotifyChannelValid(VAZInput* input) {
    // Asks IsInputActive instead of comparing with ActiveInput as the neighbouring notifications
    // do, and stores the result in the channel itself.
    if (input == nullptr || !IsInputActive(input))
        return -100;
    if (SetValid(input->IsValid()) && statusBar != nullptr)
        statusBar->Invalidate();
    return 0;
}

int OskelChannel::NotifyGainChange(VAZInput* input) {
    if (input == nullptr || input != ActiveInput())
        return -100;
    if (signalFrame == nullptr)
        return 0;
    // Under auto-ranging the list keeps its auto-range entry while the gain varies; GainChanged
    // still runs so that the panel follows the actual gain.
    if (!input->IsAutoRanged())
        signalFrame->ComboBox_Gain->SetItemIndex(input->GetGain());
    signalFrame->GainChanged(nullptr);
    return 0;
}

int OskelChannel::NotifyAutoRangeChange(VAZInput* input) {
    if (input == nullptr || input != ActiveInput())
        return -100;
    if (signalFrame == nullptr)
        return 0;
    if (input->IsAutoRanged()) {
        // Item 3 is the auto-range entry. In the other case GetGain serves directly as the item
        // index, so the entries must stay in the order of the gain codes.
        signalFrame->ComboBox_Gain->SetItemIndex(3);
        return 0;
    }
    signalFrame->ComboBox_Gain->SetItemIndex(input->GetGain());
    signalFrame->GainChanged(nullptr);
    return 0;
}

int OskelChannel::NotifySensorChange(VAZInput* input) {
    if (input == nullptr || input != ActiveInput())
        return -100;
    InstrumentInputT* analog = GetSelection(InputKind::In24);
    const bool full = window != nullptr && window->variant == 2;
    analog->NotifySensorChange(!full);
    if (signalFrame != nullptr) {
        // The strings are replaced before the index is set, as the index refers to the new list,
        // and ApplyMeasurand then works with that selection.
        signalFrame->ComboBox_Measurand->Items()->SetText(analog->GetMeasurandStrings());
        signalFrame->ComboBox_Measurand->SetItemIndex(analog->GetActiveMeasurandIndex());
        signalFrame->ApplyMeasurand();
    }
    Sensor* sensor = input->GetSensor();
    UnicodeString text = sensor != nullptr ? sensor->GetDescription() : UnicodeString();
    // Must be decided before the placeholder text is filled in below, or every input would count
    // as connected. A sensor with an empty description is treated like none.
    analog->SetSensorConnected(!text.IsEmpty());
    if (text.IsEmpty())
        text = T("<kein Sensor>");
    SetPanel(statusBar, kPanelSensor, text);
    // Only the first two channels feed the orbit, so a new sensor on the others needs no check of
    // matching quantities.
    if (window != nullptr && window->displayMode == 1 && index < 2 && window->signalOrbitFrame != nullptr)
        window->signalOrbitFrame->CheckQuantities();
    return 0;
}
