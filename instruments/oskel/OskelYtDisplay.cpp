// The window's side of the y-t picture: axis layout by channel count, the
// time axis and its bookkeeping, the trigger-time marker, the per-cycle
// update with its choice between full and incremental redraw, cursor
// read-outs, evaluation and storage when a record is complete, and the
// exchange of controls between the y-t and the x-y layout.
#include "OskelForm.h"

#include "OskelChannel.h"
#include "OskelMemoryDepth.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"
#include "OskelTrigger.h"

#include "Chart.h"
#include "Graphics.h"
#include "OutputGeneric.h"
#include "RemoteInstrument.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Chart margins and the pixel offset of each channel axis from its chart
// edge (negative: outwards) for one to four channels. Axes 1 and 2 stand on
// the left edge, 3 and 4 on the right one.
struct AxisLayoutT {
    int marginLeft;
    int marginRight;
    int offsets[4];
};
constexpr AxisLayoutT kAxisLayouts[4] = {
    {40, 15, {0, 0, 0, 0}},
    {80, 15, {-40, 0, 0, 0}},
    {80, 55, {-40, 0, 0, 0}},
    {80, 95, {-40, 0, 0, -40}},
};

// Remote command: store the own export now.
constexpr int kStoreNowCode = 500;

// "t: " + a time in ms with three decimals in the user's format + " ms".
UnicodeString TimeCaption(double ms) {
    return "t: " + FloatToStrF(ms, ffFixed, 8, 3) + " ms";
}

bool Ticked(const TCheckBox* box) {
    return box && box->Checked();
}

} // namespace

// Runs f on every shown channel, in index order.
template <class F> static void ForEachShown(TForm_Oskel& w, F f) {
    const int n = std::clamp(w.channelCount, 0, 4);
    for (int i = 0; i < n; ++i)
        if (OskelChannel* c = w.channels[i].get())
            f(*c);
}

void TForm_Oskel::ArrangeChannelAxes() {
    // The status area does not size itself: one status bar per channel.
    FitChannelPanel();
    if (!Chart1)
        return;
    AxisLayoutT layout = kAxisLayouts[std::clamp(channelCount, 1, 4) - 1];
    auto axisOf = [this](int i) {
        OskelChannel* channel = channels[i].get();
        return channel && channel->axis ? channel->axis : Chart1->CustomAxes()->Items(i);
    };
    auto apply = [&] {
        Chart1->MarginLeft = layout.marginLeft;
        Chart1->MarginRight = layout.marginRight;
        for (int i = 0; i < 4; ++i) {
            TChartAxis* axis = axisOf(i);
            if (!axis)
                continue;
            axis->SetOtherSide(i >= 2);
            axis->SetPositionUnits(muPixels);
            axis->SetPositionPercent(i < channelCount ? layout.offsets[i] : 0);
        }
        Chart1->Changed();
        Chart1->EnsureLayout();
    };
    apply();
    // The lane between the first two axes holds the second axis' labels and
    // its unit box beside them; where 40 pixels are too few for both, the
    // first axis and the plot move apart by what is missing.
    if (channelCount >= 2 && axisOf(1) && channels[1] && channels[1]->unitLabel) {
        TChartAxis* second = axisOf(1);
        const int need =
            second->PosAxis() - second->PosLabelsOuter() + channels[1]->unitLabel->Width() + 2;
        const int gap = -layout.offsets[0];
        if (need > gap) {
            layout.marginLeft += need - gap;
            layout.offsets[0] = -need;
            apply();
        }
    }
    // Left of the labels beside it (at the top of the first axis) the chart
    // keeps room for the first unit box; where wide labels leave too little,
    // the plot moves right by what is missing.
    if (channelCount >= 1 && axisOf(0) && channels[0] && channels[0]->unitLabel) {
        TChartAxis* first = axisOf(0);
        TextMeasurer& measure = TextMeasurer::Instance();
        const int half = measure.TextHeight(first->LabelsFont(), "0") / 2 + 1;
        const int boxTop = Chart1->ChartRect().Top + 1;
        const int boxBottom = boxTop + channels[0]->unitLabel->Height();
        int widest = 0;
        for (const TAxisLabel& label : first->VisibleLabels())
            if (label.Pos - half < boxBottom && boxTop < label.Pos + half)
                widest = std::max(widest, measure.TextWidth(first->LabelsFont(), label.Text));
        const int missing = channels[0]->unitLabel->Width() - (first->PosLabels() - widest);
        if (missing > 0) {
            layout.marginLeft += missing;
            apply();
        }
    }
    // On the right the labels stand right of their axis, the unit box and the
    // zoom buttons right of the labels: the lane between the last two axes
    // and the margin beyond the outer one widen by what is missing.
    auto besideRight = [this](int i) {
        const OskelChannel* channel = channels[i].get();
        int wide = channel && channel->unitLabel ? channel->unitLabel->Width() : 0;
        if (channel && channel->zoomInButton)
            wide = std::max(wide, channel->zoomInButton->Width());
        return wide;
    };
    if (channelCount >= 4 && axisOf(2) && axisOf(3)) {
        TChartAxis* third = axisOf(2);
        const int need = third->PosLabelsOuter() - third->PosAxis() + besideRight(2) + 2;
        const int gap = -layout.offsets[3];
        if (need > gap) {
            layout.marginRight += need - gap;
            layout.offsets[3] = -need;
            apply();
        }
    }
    if (channelCount >= 3 && axisOf(channelCount - 1)) {
        TChartAxis* outer = axisOf(channelCount - 1);
        const int missing =
            outer->PosLabelsOuter() + besideRight(channelCount - 1) + 2 - Chart1->Width();
        if (missing > 0) {
            layout.marginRight += missing;
            apply();
        }
    }
    // The time zoom buttons stand below the time labels, as low as the chart
    // lets them.
    auto timeButtonTop = [this](const TControl* button) {
        const int below = timeAxis ? timeAxis->PosLabelsOuter() + 1 : 0;
        return std::max(below, Chart1->Height() - button->Height() - 6);
    };
    if (VrBButton_tZoomOut) {
        VrBButton_tZoomOut->SetLeft(layout.marginLeft);
        VrBButton_tZoomOut->SetTop(timeButtonTop(VrBButton_tZoomOut));
    }
    if (VrBButton_tZoomIn) {
        VrBButton_tZoomIn->SetLeft(Chart1->Width() - layout.marginRight - VrBButton_tZoomIn->Width());
        VrBButton_tZoomIn->SetTop(timeButtonTop(VrBButton_tZoomIn));
    }
    Chart1->Invalidate();
}

void TForm_Oskel::UpdateTimeScale() {
    if (!Chart1 || !timeAxis)
        return;
    const int width = Chart1->ChartWidth();
    if (width != 0)
        msPerPixel = (timeAxis->Maximum() - timeAxis->Minimum()) / width;
}

double TForm_Oskel::GetTimeResolution() const {
    return msPerPixel > sampleIntervalMs ? msPerPixel : sampleIntervalMs;
}

void TForm_Oskel::RefreshTimeAxis() {
    UpdateTimeScale();
    if (Ticked(CheckBox_Posttrigger) && VrNumEdit_Posttrigger && timeAxis) {
        const double before = std::floor(posttriggerTime * 1000.0 + 0.5);
        // The edit keeps the value within its own limits.
        VrNumEdit_Posttrigger->SetValue(std::max(timeAxis->Maximum(), 0.0));
        posttriggerTime = VrNumEdit_Posttrigger->Value() / 1000.0;
        if (std::floor(posttriggerTime * 1000.0 + 0.5) != before && SwitchedOn) {
            ComputeRecordTiming();
            ForEachShown(*this, [](OskelChannel& c) { c.AllocateRecords(); });
        }
    }
    ForEachShown(*this, [](OskelChannel& c) { c.UpdateDisplayWindow(); });
    PlaceTriggerTimeMarker();
}

void TForm_Oskel::PlaceTriggerTimeMarker() {
    if (!Image_Trigger_t || !Chart1 || !timeAxis)
        return;
    const int width = Image_Trigger_t->Width();
    if (timeAxis->Minimum() > 0)
        Image_Trigger_t->SetLeft(0);
    else if (timeAxis->Maximum() < 0)
        Image_Trigger_t->SetLeft(Chart1->Width() - width);
    else
        Image_Trigger_t->SetLeft(timeAxis->CalcPosValue(0.0) - width / 2);
}

void TForm_Oskel::UpdateDisplay() {
    TriggerChannelT* trigger = triggerChannel;
    if (trigger && trigger->armed) {
        if (const OskelChannel* first = channels[0].get())
            trigger->UpdateProgress(first->recordLength, first->fillPosition);
        trigger->PollModule();
        const bool pending = trigger->found || trigger->collecting;
        if (trigger->toggled) {
            if (!pending || KeepEvaluation())
                EvaluateRecord();
            else
                ResetEvaluation();
        }
        if (!pending && triggerMode == 0 && !KeepEvaluation())
            ResetEvaluation();
    }
    if (Throttled)
        return;
    if (Ticked(CheckBox_tLockAutoscale) && displayMode == 0) {
        Button_Scale_tClick(nullptr);
        return;
    }
    if (displayMode == 1 && Ticked(CheckBox_OneTriggerPerFrame) && triggerMode != 0 &&
        !(trigger && (trigger->found || trigger->collecting)))
        return;
    if (ThrottleChanged) {
        RedrawTraces(true);
    } else {
        // The incremental redraw leaves cursor snapping and read-outs alone.
        suppressReadouts = true;
        RedrawTraces(false);
        suppressReadouts = false;
    }
}

void TForm_Oskel::RedrawTraces(bool full) {
    if (!synchronised || !settled)
        return;
    const bool oneTrigger = Ticked(CheckBox_OneTriggerPerFrame);
    if (displayMode == 1) {
        if (orbitChartFrame)
            orbitChartFrame->UpdateOrbit(full || oneTrigger);
        return;
    }
    const TriggerChannelT* trigger = triggerChannel;
    const bool pending = trigger && (trigger->found || trigger->collecting);
    if (full || oneTrigger) {
        if (triggerMode == 0 && !pending)
            ForEachShown(*this, [](OskelChannel& c) { c.DrawLive(); });
        else if (trigger && trigger->seen)
            ForEachShown(*this, [](OskelChannel& c) { c.DrawRecords(); });
    } else if (triggerMode != 0 || pending) {
        ForEachShown(*this, [](OskelChannel& c) { c.DrawProgress(); });
    } else {
        ForEachShown(*this, [](OskelChannel& c) { c.DrawLive(); });
    }
    ForEachShown(*this, [](OskelChannel& c) { c.ShowEvaluation(); });
    if (Ticked(CheckBox_YLockAutoscale)) {
        switch (yZoomMode) {
        case 0: BitBtn_ZoomMaxClick(nullptr); break;
        case 1: BitBtn_ZoomOneScaleClick(nullptr); break;
        case 2: BitBtn_SplitZoomMaxClick(nullptr); break;
        case 3: BitBtn_SplitZoomOneScaleClick(nullptr); break;
        default: break;
        }
    }
    if (!suppressReadouts)
        for (CursorT& cursor : cursors)
            if (cursor.tool)
                cursor.snapIndex = NearestPoint(cursor.tool->Series, cursor.tool->XValue());
    UpdateCursorReadouts(false);
}

void TForm_Oskel::UpdateCursorReadouts(bool force) {
    if (!SwitchedOn && !force && (cycleCounter != 0 || suppressReadouts))
        return;
    const OskelChannel* first = channels[0].get();
    const int points = first && first->mainSeries ? first->mainSeries->Count() : 0;
    for (int c = 0; c < 2; ++c) {
        const CursorT& cursor = cursors[c];
        if (!cursor.tool || !cursor.tool->Active())
            continue;
        const bool inRange = cursor.snapIndex >= 0 && cursor.snapIndex < points;
        if ((force || inRange) && cursor.timeLabel)
            cursor.timeLabel->SetCaption(TimeCaption(cursor.tool->XValue()));
        if (inRange)
            ForEachShown(*this, [c](OskelChannel& ch) { ch.UpdateCursorLabel(c); });
    }
    if (GroupBox_CursorDiff && GroupBox_CursorDiff->Visible() && cursors[0].tool &&
        cursors[1].tool) {
        if (Label_tDiff)
            Label_tDiff->SetCaption(
                TimeCaption(cursors[1].tool->XValue() - cursors[0].tool->XValue()));
        ForEachShown(*this,
                     [](OskelChannel& ch) { ch.UpdateCursorLabel(OskelChannel::kCursorDiff); });
    }
}

void TForm_Oskel::BeforeTimeAxisChange(void* form) {
    auto* w = static_cast<TForm_Oskel*>(form);
    if (!w || !w->timeAxis)
        return;
    for (CursorT& cursor : w->cursors)
        if (cursor.tool)
            cursor.pixelX = w->timeAxis->CalcPosValue(cursor.tool->XValue());
}

void TForm_Oskel::AfterTimeAxisChange(void* form) {
    auto* w = static_cast<TForm_Oskel*>(form);
    if (!w || !w->timeAxis)
        return;
    const double lo = w->timeAxis->Minimum(), hi = w->timeAxis->Maximum();
    const double margin = 0.02 * (hi - lo);
    // A cursor pushed to or over an edge keeps its place on the screen.
    for (CursorT& cursor : w->cursors) {
        if (!cursor.tool)
            continue;
        const double x = cursor.tool->XValue();
        if (x <= lo + margin || x >= hi - margin)
            cursor.tool->SetXValue(w->timeAxis->CalcPosPoint(cursor.pixelX));
    }
    w->UpdateCursorReadouts(false);
    if (w->BitBtn_tZoomOut && w->VrBButton_tZoomOut)
        w->BitBtn_tZoomOut->SetEnabled(w->VrBButton_tZoomOut->Enabled());
    if (w->BitBtn_tZoomIn && w->VrBButton_tZoomIn)
        w->BitBtn_tZoomIn->SetEnabled(w->VrBButton_tZoomIn->Enabled());
}

void TForm_Oskel::Chart1Resize(TObject* /*Sender*/) {
    if (!triggerChannel)
        return;
    ArrangeChannelAxes();
    ForEachShown(*this, [](OskelChannel& c) { c.PlaceAxisButtons(); });
    if (Image_Trigger_Y)
        Image_Trigger_Y->SetLeft(ClientWidth() - Image_Trigger_Y->Width());
    PlaceTriggerTimeMarker();
    triggerChannel->EdgeChanged();
    UpdateTimeScale();
    if (displayMode != 0)
        return;
    ForEachShown(*this, [](OskelChannel& c) { c.UpdateDisplayWindow(); });
    resizing = true;
    RedrawTraces(true);
    for (CursorT& cursor : cursors) {
        if (!cursor.tool || !cursor.tool->Active())
            continue;
        cursor.snapIndex = NearestPoint(cursor.tool->Series, cursor.tool->XValue());
        if (cursor.snapIndex >= 0)
            cursor.tool->SetXValue(cursor.tool->Series->XValue(cursor.snapIndex));
    }
    resizing = false;
}

bool TForm_Oskel::KeepEvaluation() const {
    if (displayMode == 0)
        return Ticked(CheckBox_KeepEval);
    if (displayMode == 1)
        return evalOrbitFrame && Ticked(evalOrbitFrame->CheckBox_KeepEval);
    return true;
}

void TForm_Oskel::ResetEvaluation() {
    if (displayMode == 0)
        ForEachShown(*this, [](OskelChannel& c) { c.ClearEvaluation(); });
    else if (displayMode == 1 && evalOrbitFrame)
        evalOrbitFrame->ResetResults();
}

void TForm_Oskel::EvaluateRecord() {
    ForEachShown(*this, [](OskelChannel& c) { c.PrepareEvaluation(); });
    if (displayMode == 1 && evalOrbitFrame)
        evalOrbitFrame->EvaluateIfEnabled();
    if (!SwitchedOn || !Ticked(CheckBox_SaveAtTrigger) || !RadioButton_ToFile ||
        !RadioButton_ToFile->Checked() || !Timer_Storage || Timer_Storage->Enabled())
        return;
    // The export names its file afresh; a name left from before is no file
    // of this record.
    exportFileName = UnicodeString();
    BitBtn_CopyClick(nullptr);
    const UnicodeString file = exportFileName;
    // The minimum interval between two stored records starts now.
    if (Ticked(CheckBox_SaveAtTrigger))
        Timer_Storage->SetEnabled(true);
    if (RemoteInstruments)
        RemoteInstruments->SendMessageToRIs(kStoreNowCode, nullptr);
    if (file.IsEmpty() || !FileExists(file))
        return;
    TStringList files;
    files.Add(file);
    for (const OutputInfo& used : usedOutputs)
        if (used.Output)
            used.Output->OutputFiles(&files);
}

bool TForm_Oskel::IsTriggerChannel(int index) const {
    if (index < 0 || index > 3 || !channels[index] || !triggerChannel)
        return false;
    return triggerChannel == static_cast<const TriggerChannelT*>(channels[index].get());
}

void TForm_Oskel::PlaceDigitalTriggerPanel() {
    TStatusBar* bar = StatusBars[0];
    if (!Panel_DTrigger || !bar)
        return;
    const TStatusPanels* panels = bar->Panels();
    int s = 0;
    for (int i = 0; i + 1 < panels->Count(); ++i)
        s += panels->Items(i)->Width();
    Panel_DTrigger->SetBounds(s + 2, bar->Top() + 2, ClientWidth() - s - 2,
                              bar->Height() * channelCount - 3);
    Panel_DTrigger->SetColor(clBtnFace);
    Panel_DTrigger->Font().Color = clGray;
}

void TForm_Oskel::UpdateChannelButtons() {
    const bool frf = SpeedButton_FRF && SpeedButton_FRF->Down();
    // The transfer function needs two channels.
    if (Button_RemoveChannel)
        Button_RemoveChannel->SetEnabled(channelCount > (frf ? 2 : 1));
    if (Button_AddChannel)
        Button_AddChannel->SetEnabled(channelCount < 4);
}

namespace {

// Places of the controls that move between a channel's signal panel (y-t)
// and the orbit signal panel (x-y).
struct PlaceT {
    int left, top, width, height; // -1: unchanged
};

void Place(TControl* control, TWinControl* parent, PlaceT p) {
    if (!control)
        return;
    if (parent)
        control->SetParent(parent);
    control->SetBounds(p.left >= 0 ? p.left : control->Left(), p.top >= 0 ? p.top : control->Top(),
                       p.width >= 0 ? p.width : control->Width(),
                       p.height >= 0 ? p.height : control->Height());
}

void SetShown(TControl* control, bool visible) {
    if (control)
        control->SetVisible(visible);
}

} // namespace

// The first two channels' input and gain choices and channel 1's measuring
// group and band limits go to the orbit signal panel (xy) or back.
static void MoveSignalControls(TForm_Oskel& w, bool xy) {
    TFrame_SignalOrbit* orbit = w.signalOrbitFrame;
    if (xy && !orbit)
        return;
    for (int i = 0; i < 2; ++i) {
        OskelChannel* channel = w.channels[i].get();
        TFrame_SignalOsk* frame = channel ? channel->signalFrame : nullptr;
        if (!frame)
            continue;
        TWinControl* inputGroup =
            xy ? (i == 0 ? orbit->GroupBox_Input1 : orbit->GroupBox_Input2) : frame->GroupBox_Input;
        Place(frame->ComboBox_Inputs, inputGroup, xy ? PlaceT{-1, 16, 149, -1} : PlaceT{-1, 20, 124, -1});
        Place(frame->ComboBox_Gain, inputGroup, xy ? PlaceT{160, 40, 65, -1} : PlaceT{132, 48, 68, -1});
        if (i != 0)
            continue;
        Place(frame->GroupBox_Measuring, xy ? static_cast<TWinControl*>(orbit) : frame,
              xy ? PlaceT{4, 78, -1, 67} : PlaceT{228, 2, -1, 79});
        Place(frame->ComboBox_Measurand, nullptr, PlaceT{-1, xy ? 16 : 20, -1, -1});
        Place(frame->ComboBox_Unit, nullptr, PlaceT{-1, xy ? 40 : 48, -1, -1});
        TWinControl* filterGroup = xy ? orbit->GroupBox_Filter : frame->GroupBox_Filter;
        Place(frame->VrNumEdit_fmin, filterGroup, PlaceT{xy ? 100 : 72, xy ? 36 : 24, -1, -1});
        Place(frame->VrNumEdit_fmax, filterGroup, PlaceT{xy ? 170 : 142, xy ? 36 : 24, -1, -1});
        // In x-y the order panel hides them in its place; in y-t they show.
        if (xy) {
            orbit->ShowBandLimits();
        } else {
            SetShown(frame->VrNumEdit_fmin, true);
            SetShown(frame->VrNumEdit_fmax, true);
        }
    }
}

void TForm_Oskel::ShowOrbitLayout() {
    MoveSignalControls(*this, true);
    SetShown(PageControl_Signal, false);
    SetShown(Chart1, false);
    SetShown(Panel_DisplaySettingsYT, false);
    SetShown(memSizeFrameYt, false);
    SetShown(Panel_Evaluation, false);
    SetShown(Panel_Cursor, false);
    SetShown(signalOrbitFrame, true);
    if (orbitChartFrame) {
        orbitChartFrame->SetTop(0);
        orbitChartFrame->SetVisible(true);
        // Over the y-t chart's panel, which stays in place.
        orbitChartFrame->BringToFront();
    }
    SetShown(displaySettingsOrbitFrame, true);
    SetShown(evalOrbitFrame, true);
    SetShown(cursorOrbitFrame, true);
    SetShown(memSizeFrameXy, true);
    if (memSizeFrameXy)
        memSizeFrame = memSizeFrameXy;
    if (TimerPanel1 && orbitChartFrame)
        TimerPanel1->SetParent(orbitChartFrame);
    if (orbitChartFrame)
        orbitChartFrame->Clear();
    if (evalOrbitFrame)
        evalOrbitFrame->ResetResults();
}

void TForm_Oskel::ShowYtLayout() {
    MoveSignalControls(*this, false);
    SetShown(signalOrbitFrame, false);
    SetShown(orbitChartFrame, false);
    SetShown(displaySettingsOrbitFrame, false);
    SetShown(evalOrbitFrame, false);
    SetShown(cursorOrbitFrame, false);
    SetShown(memSizeFrameXy, false);
    SetShown(PageControl_Signal, true);
    SetShown(Chart1, true);
    SetShown(Panel_DisplaySettingsYT, true);
    SetShown(memSizeFrameYt, true);
    SetShown(Panel_Evaluation, true);
    SetShown(Panel_Cursor, true);
    if (memSizeFrameYt)
        memSizeFrame = memSizeFrameYt;
    ForEachShown(*this, [](OskelChannel& c) {
        c.ClearData();
        c.UpdateDisplayWindow();
    });
    if (TimerPanel1 && Chart1)
        TimerPanel1->SetParent(Chart1);
}

void TForm_Oskel::ApplyDisplayMode() {
    PlaceDigitalTriggerPanel();
    // The lock state also decides the Start button anew for the new mode:
    // the quantity check of X and Y holds in x-y mode only.
    if (memSizeFrame) {
        memSizeFrame->Recompute();
        memSizeFrame->UpdateLockState();
    }
    ApplyMemoryDepth();
    UpdateTriggerTimingOptions();
}
