// The band analyzer window's controls: mode, band width, channel count,
// start button, axes, chart mouse, peak marking, band lists, cursors,
// status bars and the reporter tree.
#include "FennicBandForm.h"

#include "FennicBandChannel.h"
#include "FennicBandFrameExport.h"
#include "FennicBandFrameLimit.h"
#include "FennicBandFrameSignal.h"
#include "FrameOutputRvl.h"
#include "InstrumentFormParts.h"
#include "OutputGeneric.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

using fennicband::T;

// Channel and mode numbers are kept as int, while the containers index with an unsigned type. A
// negative int would turn into a huge index here, so callers check the range first, as
// cxComboBox_ModeEnter does.
std::size_t At(int i) {
    return static_cast<std::size_t>(i);
}

using OutputTree::OutputOfNode;

// The data range of a channel's two bar series, with a margin on the upper
// side only (bars stand on the lower end).
void IncludeBars(AxisDataRangeT& range, FennicBandChannelT& channel) {
    // Either series pointer may be null and a series may hold no values; both cases are skipped.
    // If nothing is included, range.valid stays false, which the scaling methods take as a sign to
    // leave the axes alone.
    for (TBarSeries* series : {channel.RMSSeries, channel.PeakSeries})
        if (series && series->Count() > 0)
            range.include(series->YValues());
}

void AddUpperMargin(AxisDataRangeT& range) {
    // The anchor is set before the margin is added because it decides which end stays put. In the
    // other order the margin would be worked out with the range's previous anchor.
    range.anchor = 1;
    range.add_margin();
}

} // namespace

// ---------------------------------------------------------------- handlers

void TForm_FennicBand::BindHandlers() {
    // Each lambda holds the bare this pointer, so no control may fire an event after the form is
    // gone. Handlers that compare Sender with a control depend on it being passed through
    // unchanged.
    cxComboBox_Mode->OnEnter = [this](TObject* s) { cxComboBox_ModeEnter(s); };
    cxComboBox_Mode->OnChange = [this](TObject* s) { ComboBox_ModeChange(s); };
    ComboBox_BW->OnChange = [this](TObject* s) { ComboBox_BWChange(s); };
    Button_AddChannel->OnClick = [this](TObject* s) { Button_AddChannelClick(s); };
    Button_RemoveChannel->OnClick = [this](TObject* s) { Button_RemoveChannelClick(s); };
    VrPowerButton1->OnClick = [this](TObject* s) { VrPowerButton1Click(s); };
    Button_Settings->OnClick = [this](TObject* s) { Button_SettingsClick(s); };
    Button_Clone->OnClick = [this](TObject* s) { Button_CloneClick(s); };
    BitBtn_Copy->OnClick = [this](TObject* s) { BitBtn_CopyClick(s); };

    CheckBox_YGridFine->OnClick = [this](TObject* s) { CheckBox_YGridFineClick(s); };
    BitBtn_YZoomIn->OnClick = [this](TObject* s) { BitBtn_YZoomInClick(s); };
    BitBtn_YZoomOut->OnClick = [this](TObject* s) { BitBtn_YZoomOutClick(s); };
    VrSpinner_Y->OnDownClick = [this](TObject* s) { VrSpinner_YDownClick(s); };
    VrSpinner_Y->OnUpClick = [this](TObject* s) { VrSpinner_YUpClick(s); };
    SpeedButton_SplitZoomMax->OnClick = [this](TObject* s) { SpeedButton_SplitZoomMaxClick(s); };
    SpeedButton_SplitZoomOneScale->OnClick = [this](TObject* s) {
        SpeedButton_SplitZoomOneScaleClick(s);
    };
    CheckBox_YLockAutoscale->OnClick = [this](TObject* s) { CheckBox_YLockAutoscaleClick(s); };
    CheckBox_yLogAxis->OnClick = [this](TObject* s) { CheckBox_yLogAxisClick(s); };

    // Two pairs of buttons zoom the frequency axis. Both lead to the same two handlers, so the bar
    // width follows whichever pair is used.
    VrBButton_fZoomIn->OnClick = [this](TObject* s) { VrBButton_fZoomInClick(s); };
    VrBButton_fZoomOut->OnClick = [this](TObject* s) { VrBButton_fZoomOutClick(s); };
    BitBtn_fZoomIn->OnClick = [this](TObject* s) { VrBButton_fZoomInClick(s); };
    BitBtn_fZoomOut->OnClick = [this](TObject* s) { VrBButton_fZoomOutClick(s); };
    VrSpinner_f->OnDownClick = [this](TObject* s) { VrSpinner_fDownClick(s); };
    VrSpinner_f->OnUpClick = [this](TObject* s) { VrSpinner_fUpClick(s); };
    ComboBox_fDiff->OnChange = [this](TObject* s) { ComboBox_fDiffChange(s); };
    CheckBox_fLockAutoscale->OnClick = [this](TObject* s) { CheckBox_fLockAutoscaleClick(s); };
    SpeedButton_fScale->OnClick = [this](TObject* s) { SpeedButton_fScaleClick(s); };
    CheckBox_fGridDecadic->OnClick = [this](TObject* s) { CheckBox_fGridDecadicClick(s); };
    FrequencyAxis->OnDrawLabel = [this](TChartAxis* a, int& x, int& y, int& z, UnicodeString& t,
                                        bool& draw) { OnFrequencyAxisLabel(a, x, y, z, t, draw); };

    Chart1->OnResize = [this](TObject* s) { Chart1Resize(s); };
    Chart1->OnAllowScroll = [this](TChartAxis* a, double& lo, double& hi, bool& allow) {
        Chart1AllowScroll(a, lo, hi, allow);
    };
    Chart1->OnScroll = [this](TObject* s) { Chart1Scroll(s); };
    Chart1->OnZoom = [this](TObject* s) { Chart1Zoom(s); };
    Chart1->OnClick = [this](TObject* s) { Chart1Click(s); };
    Chart1->OnDblClick = [this](TObject* s) { Chart1DblClick(s); };

    CheckBox_PeakFinderOn->OnClick = [this](TObject* s) { CheckBox_PeakFinderOnClick(s); };
    TrackBar_Valley->OnChange = [this](TObject* s) { TrackBar_ValleyChange(s); };
    TrackBar_SeaLevel->OnChange = [this](TObject* s) { TrackBar_SeaLevelChange(s); };
    // Both grids share one handler, which finds out from Sender which of them was clicked.
    for (TPxDataGrid* grid : {PxDataGrid_PeakList, PxDataGrid_AllBands})
        grid->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            PxDataGrid_PeakListMouseDown(s, b, sh, x, y);
        };
    // Both cursor tools also share a handler; it tells them apart by the tool's Tag, which has to
    // be 0 or 1.
    for (TCursorTool* tool : {ChartTool_Cursor1, ChartTool_Cursor2})
        tool->OnChange = [this](TCursorTool* t, int x, int y, double xv, double yv,
                                TChartSeries* series, int index) {
            ChartTool_CursorChange(t, x, y, xv, yv, series, index);
        };

    TreeView_Outputs->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x,
                                           int y) { TreeView_OutputsMouseDown(s, b, sh, x, y); };
    TreeView_Outputs->OnContextPopup = [this](TObject* s, TPoint p, bool& handled) {
        TreeView_OutputsContextPopup(s, p, handled);
    };
    MenuItem_Use->OnClick = [this](TObject* s) { MenuItem_UseClick(s); };
    MenuItem_Release->OnClick = [this](TObject* s) { MenuItem_ReleaseClick(s); };
}

// ---------------------------------------------------------------- mode and band width

void TForm_FennicBand::cxComboBox_ModeEnter(TObject* /*Sender*/) {
    // On entering the box its value is still the mode being left, so the ranges now visible are
    // filed under that mode. ComboBox_ModeChange reads YRange back when the mode is chosen again.
    // A value outside the mode table is dropped, as it would index past the arrays.
    const int mode = cxComboBox_Mode->Value();
    if (mode < 0 || mode >= FennicBandModeCount)
        return;
    ViewRange[At(mode)] = {FrequencyAxis->Minimum(), FrequencyAxis->Maximum()};
    for (auto& channel : Channels)
        if (channel && channel->Axis)
            channel->YRange[At(mode)] = {channel->Axis->Minimum(), channel->Axis->Maximum()};
}

// Changing the mode stops a running measurement, sets up controls, axes and channels for the new
// mode, and then either restarts or clears the old data. A null Sender, or one other than the mode
// box, passes the check for an unchanged mode, so code can force a full set-up of the current
// mode.
void TForm_FennicBand::ComboBox_ModeChange(TObject* Sender) {
    // The list reports a pick of the mode already shown too; applying it
    // again would restart a running measurement (and its levels averaged
    // since the start) or clear the bands of a stopped one.
    if (Sender != nullptr && Sender == cxComboBox_Mode && cxComboBox_Mode->Value() == Mode)
        return;
    // The flag covers the whole set-up, during which other handlers run with the controls half
    // changed. It is dropped before SwitchOn, so the restart already sees a finished mode change.
    ModeChanging = true;
    const bool wasRunning = SwitchedOn;
    if (wasRunning)
        SwitchOff();

    const int oldMode = Mode;
    const int chosen = cxComboBox_Mode->Value();
    // With no valid choice in the box the old mode stays, and the rest of the method applies that
    // one again.
    if (chosen >= 0 && chosen < FennicBandModeCount)
        Mode = chosen;
    // Leaving the acoustic mode brings the signal frames back before the loop below locks or frees
    // their fields. Entering it swaps to the acoustic frames further down, after that loop.
    if (oldMode == ModeAcoustic && Mode != ModeAcoustic && Frame_Signals)
        Frame_Signals->ShowSignalFrames();

    // What the mode fixes in the controls.
    const bool free = Mode == ModeFree;
    // The range test relies on ModeISO to ModeNano being consecutive numbers; a mode inserted
    // between them would be treated as a vibration criterion too.
    const bool vibrationCriterion = Mode >= ModeISO && Mode <= ModeNano;
    CheckBox_yLogAxis->SetVisible(false);
    CheckBox_yLogAxis->SetEnabled(false);
    // A change of the box runs its handler; an unchanged box runs it here.
    if (CheckBox_yLogAxis->Checked() == (Mode != ModeAcoustic))
        CheckBox_yLogAxisClick(CheckBox_yLogAxis);
    else
        CheckBox_yLogAxis->SetChecked(Mode != ModeAcoustic);
    // The free mode leaves measurand and unit to the user. In the other modes the unit is locked
    // and the measurand fixed, to index 1 for a vibration criterion and to the base otherwise.
    // Channels not in use are included, so one added later already fits the mode.
    for (auto& channel : Channels) {
        TFrame_SignalFyxB* frame = channel ? channel->SignalFrame : nullptr;
        if (!frame)
            continue;
        if (free) {
            frame->EnableMeasurand();
            frame->EnableUnit();
        } else {
            if (vibrationCriterion)
                frame->LockMeasurandToIndex1();
            else
                frame->LockMeasurandToBase();
            frame->DisableUnit();
        }
    }
    // The element type is spelled out because the controls have different pointer types, from
    // which the compiler could not deduce a common list type.
    for (TControl* control :
         std::initializer_list<TControl*>{VrSpinner_f, SpeedButton_fScale, BitBtn_fZoomIn,
                                          BitBtn_fZoomOut, CheckBox_fLockAutoscale, ComboBox_fDiff})
        control->SetEnabled(free);
    // The band width is set first and the box locked afterwards, so a vibration criterion runs
    // with this one width until another mode frees the box.
    if (vibrationCriterion)
        ComboBox_BW->SetItemIndexOf(3);
    ComboBox_BW->SetEnabled(!vibrationCriterion);
    if (Mode == ModeAcoustic && Frame_Signals)
        Frame_Signals->ShowAcousticFrames();

    Label_Mode->SetCaption(ModeTexts[At(Mode)]);
    SetupFrequencyAxis();

    for (auto& channel : Channels) {
        if (!channel)
            continue;
        // The measurand is applied here, after the locks above have settled which one it is.
        if (channel->SignalFrame)
            channel->SignalFrame->ApplyMeasurand();
        channel->UpdateSensorStatus();
        channel->SelectLimitFrame(Mode);
        // This puts back the Y range saved when the mode was last left. It has to follow the log
        // axis handler above, which scales the channels to their bars and would otherwise
        // overwrite it. A range that set_minmax does not mark valid leaves the navigator alone.
        const auto& range = channel->YRange[At(Mode)];
        channel->DataRange.set_minmax(range[0], range[1]);
        if (channel->Navigator && channel->DataRange.valid)
            channel->Navigator->auto_scale(&channel->DataRange);
    }

    UpdateStartButton();
    ModeChanging = false;
    // UpdateStartButton may have disabled the button for the new mode, and then a measurement that
    // was running stays off. In that case, as when nothing ran before, the channels in use are
    // cleared so that no values of the old mode remain on show.
    if (wasRunning && VrPowerButton1->Enabled()) {
        SwitchOn();
    } else {
        for (int i = 0; i < NumChannels; ++i)
            Channels[At(i)]->ClearData();
    }
}

// The measurement is stopped before the bands are rebuilt and started again at the end, so no
// measurement runs while bands and series are being replaced. SelectionChanged counts only if the
// box itself is the Sender; calls from code get through regardless.
void TForm_FennicBand::ComboBox_BWChange(TObject* Sender) {
    // A user's pick of the item already chosen changes nothing.
    if (Sender == ComboBox_BW && !ComboBox_BW->SelectionChanged)
        return;
    const bool wasRunning = SwitchedOn;
    if (wasRunning)
        SwitchOff();
    SetupBands();
    for (auto& channel : Channels)
        if (channel)
            channel->ResetSeries();
    // The new bands have other mid frequencies, so both cursors are moved onto a band of the new
    // set before their texts are renewed.
    SnapCursor(0);
    SnapCursor(1);
    // The panels show the band the cursors now stand on, not the old one.
    if (CursorSwitchedOn(0) || CursorSwitchedOn(1)) {
        UpdateCursorTexts(0);
        UpdateCursorTexts(1);
        KeepCursorsVisible();
    }
    if (wasRunning)
        SwitchOn();
}

// ---------------------------------------------------------------- channel count, buttons

void TForm_FennicBand::Button_AddChannelClick(TObject* Sender) {
    // NumChannels is both the count in use and the index of the next free channel. With 2 in use,
    // Channels[2] is added and takes its settings from Channels[1]. The limit of 4 keeps the index
    // inside the array.
    if (NumChannels >= 4)
        return;
    FennicBandChannelT* added = Channels[At(NumChannels)].get();
    // The input is claimed before anything else changes. A result other than 0 means it was not
    // granted, and returning here leaves count, buttons and a running measurement as they were.
    if (ActivateInput(added->GetInput24()) != 0)
        return;
    // A null Sender marks a call from code: it neither restarts the measurement nor copies
    // settings from the previous channel.
    const bool restart = Sender != nullptr && SwitchedOn;
    if (restart)
        SwitchOff();
    if (Sender != nullptr && NumChannels > 0)
        Channels[At(NumChannels - 1)]->CopySettingsTo(added);
    // The count goes up before the calls below, since ArrangeChannelAxes, for one, loops up to
    // NumChannels and would otherwise leave the new channel out.
    ++NumChannels;
    Button_RemoveChannel->SetEnabled(true);
    Button_AddChannel->SetEnabled(NumChannels < 4);
    UpdateReportVariables();
    added->Activate();
    ArrangeChannelAxes();
    if (Frame_Signals)
        Frame_Signals->CheckSensors();
    Panel_NumChannels->SetCaption(IntToStr(NumChannels) + " " + T("Kanäle"));
    if (restart)
        SwitchOn();
}

// The highest channel is the one to go, and at least one stays. Lowering the count first turns it
// into the index of the removed channel: from 3 it drops to 2, and Channels[2] is taken out.
void TForm_FennicBand::Button_RemoveChannelClick(TObject* /*Sender*/) {
    if (NumChannels <= 1)
        return;
    Button_AddChannel->SetEnabled(true);
    --NumChannels;
    FennicBandChannelT* removed = Channels[At(NumChannels)].get();
    Button_RemoveChannel->SetEnabled(NumChannels > 1);
    Panel_NumChannels->SetCaption(IntToStr(NumChannels) + " " +
                                  T(NumChannels == 1 ? "Kanal" : "Kanäle"));
    const bool running = SwitchedOn;
    // A running channel is stopped before it is deactivated, and its input is given back last,
    // once the channel no longer uses it.
    if (running)
        removed->Stop();
    UpdateReportVariables();
    removed->Deactivate();
    ArrangeChannelAxes();
    DeactivateInput(removed->GetInput24());
    if (Frame_Signals)
        Frame_Signals->CheckSensors();
    if (running) {
        removed->ClearData();
        SwitchOn();
    } else {
        RedrawAllChannels();
    }
}

void TForm_FennicBand::VrPowerButton1Click(TObject* /*Sender*/) {
    if (!SwitchedOn) {
        SwitchOn();
        return;
    }
    SwitchOff();
    RedrawAllChannels();
}

void TForm_FennicBand::Button_SettingsClick(TObject* /*Sender*/) {
    if (Expanded)
        CompressView();
    else
        ExpandView();
}

void TForm_FennicBand::Button_CloneClick(TObject* /*Sender*/) {
    Clone();
}

void TForm_FennicBand::BitBtn_CopyClick(TObject* /*Sender*/) {
    if (ExportFrame)
        ExportFrame->StoreByChoice();
}

// ---------------------------------------------------------------- Y axes

void TForm_FennicBand::CheckBox_YGridFineClick(TObject* /*Sender*/) {
    for (auto& channel : Channels)
        if (channel)
            channel->SetFineGrid(CheckBox_YGridFine->Checked());
}

void TForm_FennicBand::BitBtn_YZoomInClick(TObject* /*Sender*/) {
    for (int i = 0; i < NumChannels; ++i)
        if (Channels[At(i)]->Navigator)
            Channels[At(i)]->Navigator->zoom_in();
}

void TForm_FennicBand::BitBtn_YZoomOutClick(TObject* /*Sender*/) {
    for (int i = 0; i < NumChannels; ++i)
        if (Channels[At(i)]->Navigator)
            Channels[At(i)]->Navigator->zoom_out();
}

void TForm_FennicBand::VrSpinner_YUpClick(TObject* /*Sender*/) {
    for (int i = 0; i < NumChannels; ++i)
        if (Channels[At(i)]->Navigator)
            Channels[At(i)]->Navigator->scroll_up();
}

void TForm_FennicBand::VrSpinner_YDownClick(TObject* /*Sender*/) {
    for (int i = 0; i < NumChannels; ++i)
        if (Channels[At(i)]->Navigator)
            Channels[At(i)]->Navigator->scroll_down();
}

// Fits one channel's Y axis to its own bars. Without bars the current scale stays. The navigator
// is handed the address of the channel's DataRange, not of the local range, which ends with this
// call.
void TForm_FennicBand::ScaleChannelToBars(FennicBandChannelT* channel) {
    if (!channel || !channel->Navigator)
        return;
    AxisDataRangeT range;
    IncludeBars(range, *channel);
    if (!range.valid)
        return;
    AddUpperMargin(range);
    channel->DataRange = range;
    channel->Navigator->auto_scale(&channel->DataRange);
}

// Collects the bars of the channels in use into one range and gives each channel its own copy. If
// one channel's bars span 0 to 40 and another's 0 to 70, both axes run from 0 to a little over 70,
// and bars can be compared by height. YZoomMode is left alone, so other handlers can call this
// too.
void TForm_FennicBand::ScaleToCommonRange() {
    AxisDataRangeT range;
    for (int i = 0; i < NumChannels; ++i)
        IncludeBars(range, *Channels[At(i)]);
    if (!range.valid)
        return;
    AddUpperMargin(range);
    for (int i = 0; i < NumChannels; ++i) {
        FennicBandChannelT& channel = *Channels[At(i)];
        if (!channel.Navigator)
            continue;
        channel.DataRange = range;
        channel.Navigator->auto_scale(&channel.DataRange);
    }
}

// The mode number is also the index of the button in ZoomButtons, 2 here and 3 for the common
// scale. CheckBox_YLockAutoscaleClick uses it to press the right button again.
void TForm_FennicBand::SpeedButton_SplitZoomMaxClick(TObject* /*Sender*/) {
    YZoomMode = 2;
    for (int i = 0; i < NumChannels; ++i)
        ScaleChannelToBars(Channels[At(i)].get());
}

void TForm_FennicBand::SpeedButton_SplitZoomOneScaleClick(TObject* /*Sender*/) {
    YZoomMode = 3;
    ScaleToCommonRange();
}

// Locked, the two scale buttons form a group in which one stays pressed; unlocked, they are plain
// push buttons.
void TForm_FennicBand::CheckBox_YLockAutoscaleClick(TObject* /*Sender*/) {
    const bool locked = CheckBox_YLockAutoscale->Checked();
    for (TSpeedButton* button : {SpeedButton_SplitZoomMax, SpeedButton_SplitZoomOneScale}) {
        if (locked) {
            button->SetGroupIndex(1);
            button->SetAllowAllUp(false);
        } else {
            // AllowAllUp has to come first: a speed button that is down in a group without it
            // ignores SetDown(false) and would stay pressed.
            button->SetAllowAllUp(true);
            button->SetDown(false);
            button->SetGroupIndex(0);
        }
    }
    // The button of the last chosen zoom mode is shown as pressed. If neither of the two was
    // chosen yet, both stay up.
    if (locked && YZoomMode >= 2 && YZoomMode <= 3 && ZoomButtons[At(YZoomMode)])
        ZoomButtons[At(YZoomMode)]->SetDown(true);
}

void TForm_FennicBand::CheckBox_yLogAxisClick(TObject* /*Sender*/) {
    const bool logarithmic = CheckBox_yLogAxis->Checked();
    // Channels not in use change their constraints as well, so that one added later matches the
    // others. The scaling and limit lines below cover the channels in use.
    for (auto& channel : Channels) {
        if (!channel)
            continue;
        if (logarithmic)
            channel->UseLogConstraints();
        else
            channel->UseLinearConstraints();
    }
    // Same scale for all, without changing the chosen zoom mode.
    ScaleToCommonRange();
    // The limit lines are drawn last, on axes that already have their new constraints and scale.
    for (int i = 0; i < NumChannels; ++i)
        Channels[At(i)]->DrawLimitLine();
}

// ---------------------------------------------------------------- frequency axis

void TForm_FennicBand::VrBButton_fZoomInClick(TObject* /*Sender*/) {
    FrequencyNavigator->zoom_in();
    // Bars have a width in pixels, so each zoom has to work it out anew; scrolling keeps the
    // frequency ratio of the view and needs no such step.
    AdjustBarWidth();
}

void TForm_FennicBand::VrBButton_fZoomOutClick(TObject* /*Sender*/) {
    FrequencyNavigator->zoom_out();
    AdjustBarWidth();
}

// Gives the factor by which both ends of the view are multiplied or divided for one scroll step.
// For a view of 10 to 1000 and 50 percent it is (1000 / 10) to the power 0.5, which is 10. An
// empty, reversed or non-positive view gives 1.0, which moves nothing.
double TForm_FennicBand::FrequencyStepFactor(double a, double b, double percent) {
    if (!(a > 0.0) || !(b > a))
        return 1.0;
    // On the logarithmic axis a step of p percent of the view is the p-th
    // percent of its frequency ratio; 100 % moves by one whole view.
    return std::pow(b / a, percent / 100.0);
}

void TForm_FennicBand::VrSpinner_fDownClick(TObject* /*Sender*/) {
    const double a = FrequencyAxis->Minimum();
    const double b = FrequencyAxis->Maximum();
    const double c = FrequencyStepFactor(a, b, ChartTool_Arrows_f->ScrollPercent);
    // Dividing both ends by the same factor keeps their ratio, and with it the zoom. The view of
    // 10 to 1000 with factor 10 moves to 1 to 100; the up click would move it to 100 to 10000.
    FrequencyNavigator->auto_scale(a / c, b / c);
    RedrawAllChannels();
}

void TForm_FennicBand::VrSpinner_fUpClick(TObject* /*Sender*/) {
    const double a = FrequencyAxis->Minimum();
    const double b = FrequencyAxis->Maximum();
    const double c = FrequencyStepFactor(a, b, ChartTool_Arrows_f->ScrollPercent);
    FrequencyNavigator->auto_scale(a * c, b * c);
    RedrawAllChannels();
}

void TForm_FennicBand::ComboBox_fDiffChange(TObject* /*Sender*/) {
    const int item = ComboBox_fDiff->ItemIndex();
    // The items of the box and MoveSteps go by the same order. With nothing selected the index is
    // negative and the last step size stays.
    if (item >= 0 && item < static_cast<int>(MoveSteps.size()))
        ChartTool_Arrows_f->ScrollPercent = MoveSteps[At(item)];
}

void TForm_FennicBand::CheckBox_fLockAutoscaleClick(TObject* /*Sender*/) {
    LockAutoscaleButton(SpeedButton_fScale, CheckBox_fLockAutoscale->Checked());
}

void TForm_FennicBand::SpeedButton_fScaleClick(TObject* /*Sender*/) {}

void TForm_FennicBand::CheckBox_fGridDecadicClick(TObject* /*Sender*/) {
    AdjustBarWidth();
    SetupFrequencyAxis();
}

void TForm_FennicBand::OnFrequencyAxisLabel(TChartAxis* Sender, int& X, int& /*Y*/, int& /*Z*/,
                                            UnicodeString& Text, bool& DrawLabel) {
    if (Sender != FrequencyAxis)
        return;
    // The title, and the first label of the axis, start a new pass.
    if (Text == Sender->Title().Caption) {
        LastLabelRight = 0;
        return;
    }
    // Labels arrive one at a time, so LastLabelRight carries the right edge of the last drawn one
    // from call to call. It has to start at 0 in each pass, or the edge left from the previous
    // pass would hide the first labels.
    const std::vector<TAxisLabel> labels = Sender->VisibleLabels();
    if (!labels.empty() && labels.front().Pos == X)
        LastLabelRight = 0;
    // X is taken as the middle of the label. A label 40 wide at 100 covers 80 to 120. The next at
    // 140 would begin at 120, not beyond 125, and is hidden; one at 180 begins at 160 and is
    // drawn. Hidden labels do not move the edge, so they take no room from those after them.
    const int half = Chart1->Canvas()->TextWidth(Text) / 2;
    if (X - half > LastLabelRight + 5) {
        LastLabelRight = X + half;
        return;
    }
    DrawLabel = false;
}

// ---------------------------------------------------------------- chart events

void TForm_FennicBand::Chart1Resize(TObject* /*Sender*/) {
    // A resize can do nothing useful until channel 0 exists, and ArrangeChannelAxes uses the
    // channels without checking them.
    if (!Channels[0])
        return;
    ArrangeChannelAxes();
    AdjustBarWidth();
}

void TForm_FennicBand::Chart1AllowScroll(TChartAxis* Sender, double& AMin, double& AMax,
                                         bool& AllowScroll) {
    FrequencyNavigator->allow_scroll(Sender, AMin, AMax, AllowScroll);
    // OnScroll does not say which axis moved, so the axis is remembered here for Chart1Scroll.
    // There a vertical axis leaves the frequency navigator untouched.
    ScrollAxis = Sender;
}

void TForm_FennicBand::Chart1Scroll(TObject* /*Sender*/) {
    if (ScrollAxis && ScrollAxis->Horizontal())
        FrequencyNavigator->mouse_scroll();
}

void TForm_FennicBand::Chart1Zoom(TObject* /*Sender*/) {
    if (!Chart1->Zoom.Allow)
        return;
    FrequencyNavigator->mouse_zoom();
    AdjustBarWidth();
}

void TForm_FennicBand::Chart1Click(TObject* /*Sender*/) {
    // The click events carry no position, so the point of the last mouse press is used, here and
    // in Chart1DblClick.
    const TPoint p = Chart1->MouseDownPoint();
    for (int i = 0; i < NumChannels; ++i)
        Channels[At(i)]->HandleChartClick(p.X, p.Y);
}

void TForm_FennicBand::Chart1DblClick(TObject* /*Sender*/) {
    const TPoint p = Chart1->MouseDownPoint();
    // On the frequency axis the scale button acts, which does nothing.
    if (FrequencyNavigator->is_on_axis(p, false))
        return;
    // The first channel whose Y axis lies under the pointer is scaled, and the search ends there.
    for (int i = 0; i < NumChannels; ++i) {
        FennicBandChannelT& channel = *Channels[At(i)];
        if (channel.Navigator && channel.Navigator->is_on_axis(p, false)) {
            channel.AutoScaleY();
            return;
        }
    }
}

// ---------------------------------------------------------------- peak marking

void TForm_FennicBand::CheckBox_PeakFinderOnClick(TObject* /*Sender*/) {
    PeakFinderOn = CheckBox_PeakFinderOn->Checked();
    TabSheet_PeakList->SetTabVisible(PeakFinderOn);
    Panel_PeakSettings->SetVisible(PeakFinderOn);
    // Switching on sets the marks of the channels in use first and refreshes the band lists in a
    // second pass. Switching off goes through all 4 places, so a channel taken out of use in the
    // meantime loses its peaks as well.
    if (PeakFinderOn) {
        for (int i = 0; i < NumChannels; ++i)
            if (FennicBandChannelT* channel = GetChannel(i))
                channel->ShowPeakMarks();
        for (int i = 0; i < NumChannels; ++i)
            if (FennicBandChannelT* channel = GetChannel(i))
                channel->UpdateBandLists();
        PxDataGrid_PeakList->Invalidate();
    } else {
        for (int i = 0; i < 4; ++i)
            if (FennicBandChannelT* channel = GetChannel(i))
                channel->ClearPeaks();
    }
    RedrawAllChannels();
}

// Turns a slider position into a level that falls by 10 per step: position 1 gives (10 - 1) * 10 -
// 5 = 85, position 3 gives 65. Position 0 and below give 99 instead of the 95 the formula would
// yield.
int TForm_FennicBand::ValleyLevelOf(int position) {
    return position <= 0 ? 99 : (10 - position) * 10 - 5;
}

void TForm_FennicBand::TrackBar_ValleyChange(TObject* /*Sender*/) {
    const int position = TrackBar_Valley->Position();
    // A change event with the position already applied is ignored, which saves redrawing the
    // channels. TrackBar_SeaLevelChange does the same.
    if (position == LastValleyPosition)
        return;
    LastValleyPosition = position;
    ValleyLevel = ValleyLevelOf(position);
    RedrawAllChannels();
}

void TForm_FennicBand::TrackBar_SeaLevelChange(TObject* /*Sender*/) {
    const int position = TrackBar_SeaLevel->Position();
    if (position == LastSeaLevelPosition)
        return;
    LastSeaLevelPosition = position;
    // Position 3 gives a level of 30.0.
    SeaLevel = position * 10.0;
    RedrawAllChannels();
}

// ---------------------------------------------------------------- band lists, cursors

void TForm_FennicBand::PxDataGrid_PeakListMouseDown(TObject* Sender, TMouseButton Button,
                                                    TShiftState /*Shift*/, int X, int Y) {
    // Clicking a frequency in either grid brings it into view and moves a cursor there: the right
    // button moves cursor 1, other buttons cursor 0.
    auto* grid = dynamic_cast<TPxDataGrid*>(Sender);
    if (!grid)
        return;
    int col = -1;
    int row = -1;
    grid->MouseToCell(X, Y, col, row);
    if (col < 0 || row < 0)
        return;
    const UnicodeString text = grid->GetCellContent(col, row);
    double f = 0.0;
    // Only the frequency cells move anything.
    if (text.IsEmpty() || !TryStrToFloat(text, f) || !(f > 0.0))
        return;
    // The view moves only if the frequency lies outside it. This happens before the cursor is
    // checked, so a click also brings a band into view with the cursor switched off.
    if (f < FrequencyAxis->Minimum() || f > FrequencyAxis->Maximum()) {
        FrequencyNavigator->center_data(f);
        AdjustBarWidth();
        RedrawAllChannels();
    }
    const int k = Button == mbRight ? 1 : 0;
    CursorDataT& cursor = Cursors[At(k)];
    if (!cursor.Tool || !CursorSwitchedOn(k))
        return;
    // SnapCursor works from the position just set, and the texts are renewed after it so that they
    // describe the band the cursor ended on.
    cursor.Tool->SetXValue(f);
    SnapCursor(k);
    UpdateCursorTexts(k);
    KeepCursorsVisible();
}

// If the cursor has an Active control, that control decides, whatever the state of the tool; the
// tool is asked only without one. An index other than 0 or 1 counts as off.
bool TForm_FennicBand::CursorSwitchedOn(int k) const {
    if (k < 0 || k > 1)
        return false;
    const CursorDataT& cursor = Cursors[At(k)];
    if (cursor.Active)
        return cursor.Active->Checked();
    return cursor.Tool && cursor.Tool->Active();
}

void TForm_FennicBand::ChartTool_CursorChange(TCursorTool* Sender, int /*x*/, int /*y*/,
                                              double /*XValue*/, double /*YValue*/,
                                              TChartSeries* /*Series*/, int ValueIndex) {
    if (!Sender)
        return;
    const int k = static_cast<int>(Sender->Tag);
    if (k < 0 || k > 1)
        return;
    // The band index is stored before the texts are renewed, since they describe the cursor's
    // current band.
    Cursors[At(k)].BandIndex = ValueIndex;
    UpdateCursorTexts(k);
    KeepCursorsVisible();
    // While saved cursor settings are being applied the tools report changes as well; the flag
    // keeps these from opening the settings view and switching its page.
    if (ApplyingCursorSettings || !CheckBox_ShowCursorTab->Checked())
        return;
    if (!Expanded)
        ExpandView();
    PageControl_Settings->SetActivePage(TabSheet_Cursor);
}

// ---------------------------------------------------------------- status bars

void TForm_FennicBand::StatusBar_DrawPanel(TStatusBar* bar, TStatusPanel* panel,
                                           const TRect& rect) {
    if (!bar || !panel)
        return;
    // The bar's Tag holds its channel number. Without such a channel nothing is drawn.
    FennicBandChannelT* channel = GetChannel(static_cast<int>(bar->Tag));
    if (!channel)
        return;
    const InstrumentInputT* input = channel->GetInput24();
    const bool on = SwitchedOn;
    TCanvas& canvas = bar->Canvas();
    canvas.Brush.Style = bsSolid;
    TColor back = bar->Color();
    TColor text = bar->Font().Color;
    UnicodeString caption = panel->Text();
    switch (panel->Index()) {
    // The sensor panel is coloured during a measurement only: plain when connected, white on red
    // when not. Otherwise it keeps the bar's own colours.
    case 0:
        if (on) {
            const bool connected = input && input->IsSensorConnected();
            back = connected ? clWindow : clRed;
            text = connected ? bar->Font().Color : clWhite;
        }
        break;
    case 1:
        // Flashing takes precedence over the valid or invalid colours and also shows while the
        // measurement is off.
        if (channel->FlashPhase) {
            back = clYellow;
        } else if (on) {
            const bool valid = GetChannelValid(channel->GetIndex()) != 0;
            back = valid ? clWindow : clRed;
            text = valid ? bar->Font().Color : clWhite;
        }
        break;
    case 6: {
        // Underload, and overload in the next case, light up only during a measurement. At other
        // times the text stays visible in grey.
        const bool under = on && input && input->IsUnderload();
        back = under ? clYellow : clWindow;
        text = under ? clBlack : clGrayText;
        break;
    }
    case 7: {
        const bool over = on && input && input->IsOverload();
        back = over ? clRed : clWindow;
        text = over ? clWhite : clGrayText;
        break;
    }
    case 8:
        back = clBtnFace;
        // Without a limit frame (the user frames of modes 0 and 4 are not
        // there yet) the panel keeps its own text.
        if (channel->CurrentLimitFrame)
            caption = channel->CurrentLimitFrame->GetStatusText();
        // The window has to be wider than 600 for the heading to be put in front; a narrower one
        // shows the status text alone.
        if (Width() > 600)
            caption = T("Grenzwerte") + ": " + caption;
        break;
    default:
        back = clBtnFace;
        break;
    }
    DrawStatusPanelText(canvas, rect, bar, back, text, caption);
}

// ---------------------------------------------------------------- event reporters

void TForm_FennicBand::TreeView_OutputsMouseDown(TObject* Sender, TMouseButton /*Button*/,
                                                 TShiftState /*Shift*/, int X, int Y) {
    // The press comes before the context menu, so the tree and whether the click fell beside the
    // text are noted here for TreeView_OutputsContextPopup. The menu items then act on the same
    // tree.
    CurrentTree = OutputTree::EventTree(Sender, TreeView_Outputs);
    ClickOutside = OutputTree::ClickBesideText(CurrentTree, X, Y);
}

void TForm_FennicBand::TreeView_OutputsContextPopup(TObject* Sender, TPoint MousePos,
                                                    bool& Handled) {
    CurrentTree = OutputTree::EventTree(Sender, TreeView_Outputs);
    // Marking the event as handled keeps the control from opening a menu of its own besides the
    // one shown below.
    Handled = true;
    OutputTree::PopupForReporter(CurrentTree, MousePos, ClickOutside, PopupMenu_Tree,
                                 MenuItem_Use, MenuItem_Release, MenuItem_Props);
}

void TForm_FennicBand::MenuItem_UseClick(TObject* /*Sender*/) {
    TTreeView* tree = CurrentTree ? CurrentTree : TreeView_Outputs;
    OutputGenericT* output = OutputOfNode(tree->Selected());
    // An output can be taken once; one already in use is left alone. UseOfOutputAllowed may also
    // refuse with a result other than 0, and both checks come before the tree or the lists change.
    if (!output || output->IsInUse())
        return;
    if (UseOfOutputAllowed(output) != 0)
        return;
    TTreeNode* node = nullptr;
    // Each BeginUpdate needs its EndUpdate or the tree stops repainting, so no return may be
    // placed between them.
    tree->Items()->BeginUpdate();
    AddOutput(tree, UsedOutputs, UsedRoot, node, output);
    // Two lists are kept in step: the one handed to AddOutput holds OutputInfo entries with their
    // tree nodes, this one the bare output pointers. MenuItem_ReleaseClick has to clear both.
    TForm_VAZInstrument::UsedOutputs.push_back(output);
    TakeOutputIntoUse(*this, output);
    tree->Items()->EndUpdate();
    if (node)
        tree->SetSelected(node);
}

void TForm_FennicBand::MenuItem_ReleaseClick(TObject* /*Sender*/) {
    TTreeView* tree = CurrentTree ? CurrentTree : TreeView_Outputs;
    OutputGenericT* output = OutputOfNode(tree->Selected());
    if (!output)
        return;
    auto it = std::find_if(UsedOutputs.begin(), UsedOutputs.end(),
                           [output](const OutputInfo& info) { return info.Output == output; });
    if (it != UsedOutputs.end()) {
        // The node is deleted before the entry, because erase makes the iterator invalid and the
        // node could no longer be reached through it.
        if (it->Node)
            it->Node->Delete();
        UsedOutputs.erase(it);
    }
    // An output without an entry in the list is still released. Its state is sent last, so that it
    // reports the output as inactive and free.
    DeleteUsedOutput(output);
    output->Deactivate();
    output->SetInUse(false);
    SendOutputState(output);
}

// ---------------------------------------------------------------- bar widths, channel axes

void TForm_FennicBand::AdjustBarWidth() {
    // The width needs two mid frequencies for the band spacing and channel 0 for the width in
    // percent. If either is absent the old width stays.
    if (MidFrequencies.size() < 2 || !Channels[0] || !Channels[0]->RMSSeries)
        return;
    const double lo = FrequencyAxis->Minimum();
    const double hi = FrequencyAxis->Maximum();
    if (!(lo > 0.0) || !(hi > lo))
        return;
    // Counts how many bands fit into the view, taking the ratio of the first two mid frequencies
    // as that of the whole set. A view of 10 to 10000 with mid frequencies 100 and 1000 holds 3.
    // On an axis of 610 pixels, 70 percent gives 427 / 3, cut to 142 pixels.
    const double steps = std::log(hi / lo) / std::log(MidFrequencies[1] / MidFrequencies[0]);
    if (!(steps > 0.0))
        return;
    const int width = static_cast<int>(Channels[0]->RMSSeries->BarWidthPercent * 0.01 *
                                       FrequencyAxis->IAxisSize() / steps);
    for (auto& channel : Channels) {
        if (!channel)
            continue;
        for (TBarSeries* series : {channel->RMSSeries, channel->PeakSeries})
            if (series)
                series->BarWidth = width;
    }
}

void TForm_FennicBand::FitStatusBars() {
    int height = 0;
    // Hidden bars add nothing, so the panel shrinks when a channel goes, leaving more room for the
    // chart.
    for (TStatusBar* bar : StatusBars)
        if (bar && bar->Visible())
            height += bar->Height();
    Panel_Channels->SetHeight(height);
}

void TForm_FennicBand::ArrangeChannelAxes() {
    // The status bars of the channels in use, no room for the others.
    FitStatusBars();
    Chart1->Invalidate();
    // More channels leave less height for each axis, so three or four get 5 grid fields and one or
    // two get 10. The number is set before LayoutAxis runs for the channels.
    LinearYConstraints->set_num_grid_fields(NumChannels < 3 ? 10 : 5);
    for (int i = 0; i < NumChannels; ++i)
        Channels[At(i)]->LayoutAxis();
    FrequencyNavigator->arrange_elements();
}
