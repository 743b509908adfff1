// Handlers of the buttons above the pages, the mode list, the FFT, peak
// list, trigger, reporter and 3D pages, and their binding to the controls.
//
// The restart rule: what changes the analysis (window function, time window,
// overlap, number of spectra, analysed range, mode, trigger) starts a running
// window again; what only changes the view never does.
#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"
#include "FennicFrameBearing.h"
#include "Fennic3DFrameChart.h"
#include "Fennic3DFrameCursor.h"
#include "Fennic3DFrameSignal.h"
#include "FennicDisplay.h"
#include "FennicSignalFrames.h"
#include "FrameOutputRvl.h"
#include "InstrumentOutputs.h"
#include "Numinputhelper.h"
#include "OutputGeneric.h"
#include "SpectrumHistory.h"
#include "SysUtils.h"
#include "VAZInput.h"
#include "VAZTrig.h"

#include <algorithm>
#include <cmath>

namespace {

// A null pointer is skipped, so callers can pass optional controls without a check of their own.
void SetShown(TControl* control, bool visible) {
    if (control)
        control->SetVisible(visible);
}

// The valley tolerance of a track bar position (0 ... 9).
double ValleyPercentOf(int position) {
    // Position 0 gives 100 %, position 1 gives (10 - 1) * 10 - 5 = 85 % and position 9 gives 5 %.
    // The first step is therefore 15 points wide and the later ones 10. The result is positive
    // only up to position 9.
    return position <= 0 ? 100.0 : (10 - position) * 10.0 - 5.0;
}

using OutputTree::OutputOfNode;

} // namespace

// A running window is switched off first; the base class handles the close afterwards.
void TForm_Fennic3D::FormClose(TObject* Sender, TCloseAction& Action) {
    if (SwitchedOn)
        SwitchOff();
    TForm_VAZInstrument::FormClose(Sender, Action);
}

// Toggles the analysis. Only the way off redraws here, while the way on ends with SwitchOn.
void TForm_Fennic3D::VrPowerButton1Click(TObject* /*Sender*/) {
    if (!SwitchedOn) {
        SwitchOn();
        return;
    }
    SwitchOff();
    RedrawViews();
}

void TForm_Fennic3D::Button_SettingsClick(TObject* /*Sender*/) {
    if (Expanded)
        CompressView();
    else
        ExpandView();
}

void TForm_Fennic3D::Button_CloneClick(TObject* /*Sender*/) {
    Clone();
}

void TForm_Fennic3D::Button_3DClick(TObject* /*Sender*/) {
    if (view3D)
        Show2D();
    else
        Show3D();
}

// The analysis mode of the list's value; restarts when the window was on and
// the power button still allows it, else the display is emptied.
void TForm_Fennic3D::ComboBox_ModeChange(TObject* /*Sender*/) {
    // Remembered before SwitchOff, because the end of the handler decides from it whether the
    // window starts again.
    const bool wasOn = SwitchedOn;
    // Everything below changes the mode, the overlap and the range while the window is off, so no
    // running analysis sees a half-changed setup.
    if (wasOn)
        SwitchOff();

    const int chosen = cxComboBox_Mode->Value();
    // Nothing chosen (an empty list) keeps the mode.
    const int next = chosen >= 0 && chosen <= 2 ? chosen : mode;
    // Leaving mode 2 brings the normal signal pages back, while choosing mode 2 again leaves them
    // alone. This must be tested before the switch below overwrites mode. ShowAcousticPages in the
    // last case is the counterpart.
    if (mode == 2 && next != 2 && Frame_Signals)
        Frame_Signals->ShowSignalPages();

    // Stays null when there is no channel, so each use below is guarded.
    TFrame_SignalFyx* signal = Channel() ? Channel()->GetSignalFrame() : nullptr;
    // The edit holds percent and the member a fraction: 75 in the edit becomes 0.75. Cases 0 and 1
    // store it in overlap.
    const double overlapEdit = VrNumEdit_Overlapping->Value() * 0.01;
    switch (next) {
    case 0:
        mode = 0;
        VrPowerButton1->SetEnabled(true);
        EnableTriggerOption();
        // The bearing frame is optional. Its markers are shown in mode 1 and hidden in modes 0 and
        // 2.
        if (bearingFrame) // B
            bearingFrame->HideMarkers();
        // L: the marker page is offered in this mode (level set, 2D view)
        if (featureLevel != 0 && !view3D)
            ShowFrequencyMarkers();
        else
            HideFrequencyMarkers();
        TabSheet_ExtendedFFT->SetCaption("FFT");
        overlap = overlapEdit;
        // Mode 0 leaves measurand, parameter and unit open to choice, after mode 1 called
        // LockBaseMeasurand or mode 2 called LockTrueRms.
        if (signal) {
            signal->EnableMeasurand();
            signal->EnableParameter();
            signal->EnableUnit();
        }
        ResetFrequencyLimit();
        // The unit and phase lists are opened again here; in their place case 1 calls
        // FixFrequencyUnitToHz and FixAmplitudeOnly.
        ComboBox_Win->SetEnabled(true);
        ComboBox_fUnit->SetEnabled(true);
        ComboBox_PhaseSize->SetEnabled(true);
        break;
    case 1:
        mode = 1;
        VrPowerButton1->SetEnabled(true);
        EnableTriggerOption();
        TabSheet_ExtendedFFT->SetCaption("FFT");
        overlap = overlapEdit;
        if (signal) {
            // The envelope analysis works on a fixed measurand, so only parameter and unit stay
            // open.
            signal->LockBaseMeasurand();
            signal->EnableParameter();
            signal->EnableUnit();
        }
        HideFrequencyMarkers(); // L
        if (bearingFrame) { // B
            bearingFrame->ShowMarkers();
            bearingFrame->ApplyEnvelopeBand();
        }
        ComboBox_Win->SetEnabled(true);
        // The unit is fixed before the analysed range is read below, because that reading
        // multiplies the edits by unitToHz.
        FixFrequencyUnitToHz();
        FixAmplitudeOnly();
        break;
    default:
        mode = 2;
        EnableTriggerOption();
        if (bearingFrame) // B
            bearingFrame->HideMarkers();
        if (signal)
            signal->LockTrueRms();
        ResetFrequencyLimit();
        ComboBox_Win->SetEnabled(true);
        // The pages are swapped after LockTrueRms has been called on the channel's signal frame.
        if (Frame_Signals)
            Frame_Signals->ShowAcousticPages();
        break;
    }

    // These updates follow the switch so that they run with the new mode and overlap already
    // stored.
    UpdatePageVisibility();
    UpdateRectifierFactor();
    // Applied after the case above has opened or locked the choices of the signal frame.
    if (signal)
        signal->ApplyMeasurand();
    if (Channel())
        Channel()->UpdateSensorStatus();
    // A window driven by a main window loses its trigger here, whatever EnableTriggerOption did in
    // the switch. The overlap is updated afterwards, as in CheckBox_TriggerOnClick, where it also
    // follows the change of the trigger.
    if (MainInstrument)
        SwitchTriggerOffAndHide();
    UpdateOverlapEnabled();

    // The edits show the chosen unit while analysedMin and analysedMax are kept in Hz: with a
    // factor of 1000, 2.5 in the edit becomes 2500. They are read only now because the switch may
    // have reset the limits or fixed the unit.
    analysedMin = VrNumEdit_fAnalyzedMin->Value() * unitToHz;
    analysedMax = VrNumEdit_fAnalyzedMax->Value() * unitToHz;
    UpdateFFTSettings();
    FitFrequencyAxis();
    // The waterfall keeps to the same range as the spectrum chart.
    if (chartFrame)
        chartFrame->ApplyAnalysedRange();
    UpdateStartAllowed();

    // With the power button disabled the handler ends here: a window that was on stays off, and
    // ClearChannelDisplay is not called either.
    if (!VrPowerButton1->Enabled())
        return;
    if (wasOn)
        SwitchOn();
    else
        ClearChannelDisplay();
}

// ---------------------------------------------------------------- FFT page

void TForm_Fennic3D::ComboBox_WinChange(TObject* /*Sender*/) {
    const int index = ComboBox_Win->ItemIndex();
    // An empty selection (-1) and the window function already in use change nothing, so neither
    // restarts a running analysis.
    if (index < 0 || index == windowIndex)
        return;
    // Stored even while the window is off, so that the choice is in place at the next start.
    windowIndex = index;
    if (!SwitchedOn)
        return;
    // A remotely driven window restarts through its main window.
    if (MainInstrument)
        MainInstrument->VirtF(400, nullptr);
    else
        SwitchOn();
}

void TForm_Fennic3D::ComboBox_TimeWindowChange(TObject* /*Sender*/) {
    UpdateFFTSettings();
    // SwitchOn is called on a running window without SwitchOff before it; that is how most
    // handlers of this page restart. The settings must be updated first, or the new run would
    // begin with the old time window.
    if (SwitchedOn)
        SwitchOn();
}

void TForm_Fennic3D::VrNumEdit_OverlappingExit(TObject* /*Sender*/) {
    // Leaving the edit without a change must not restart a running analysis.
    if (!VrNumEdit_Overlapping->Changed())
        return;
    // Percent to fraction, so 50 becomes 0.5. It is stored before UpdateFFTSettings and the
    // restart, which belong to the new overlap.
    overlap = VrNumEdit_Overlapping->Value() * 0.01;
    UpdateFFTSettings();
    if (SwitchedOn)
        SwitchOn();
}

void TForm_Fennic3D::VrNumEdit_NumFFTsExit(TObject* /*Sender*/) {
    if (!VrNumEdit_NumFFTs->Changed())
        return;
    // The handler stores no count of its own; the new number takes effect through the settings
    // update and the restart.
    UpdateFFTSettings();
    if (SwitchedOn)
        SwitchOn();
}

void TForm_Fennic3D::VrNumEdit_fAnalyzedMinExit(TObject* /*Sender*/) {
    // Only a positive result of ChangeLo means that there is a new lower limit to apply; otherwise
    // the range and the running analysis stay as they are.
    if (rangeInput->ChangeLo() <= 0)
        return;
    // FillValues runs before the edits are read, so the range is taken from the values as the
    // input helper leaves them. Both limits are read again, not just the lower one.
    rangeInput->FillValues();
    analysedMin = VrNumEdit_fAnalyzedMin->Value() * unitToHz;
    analysedMax = VrNumEdit_fAnalyzedMax->Value() * unitToHz;
    // The axis and the 3D chart follow the new range before the restart, so both views already fit
    // when new spectra arrive.
    FitFrequencyAxis();
    if (chartFrame)
        chartFrame->ApplyAnalysedRange();
    if (SwitchedOn)
        SwitchOn();
}

void TForm_Fennic3D::VrNumEdit_fAnalyzedMaxExit(TObject* /*Sender*/) {
    // Same rule as for the lower limit, but a change of the upper one is applied through
    // ApplyFrequencyRange.
    if (rangeInput->ChangeHi() <= 0)
        return;
    ApplyFrequencyRange();
}

// Bound to VrNumEdit_fEnvelopeMax. The edit is taken from Sender, so a call with null or with
// another kind of control does nothing.
void TForm_Fennic3D::VrNumEdit_fHP_EnvelopeExit(TObject* Sender) {
    auto* edit = dynamic_cast<VrNumEdit*>(Sender);
    if (!edit || !edit->Changed())
        return;
    // A running window restarts with the new band. A stopped one has no new data coming, so its
    // old results are cleared below instead.
    if (SwitchedOn) {
        SwitchOn();
        return;
    }
    // The stored spectra were taken with the old band.
    if (Fennic3DChannel* channel = Channel(); channel && channel->HasLastEntry())
        channel->ClearResults();
}

// ---------------------------------------------------------------- peak list page

void TForm_Fennic3D::ComboBox_PeakListModeChange(TObject* /*Sender*/) {
    // 0 is off, 1 the peak list and 2 the half-value widths. An empty selection gives -1, which
    // the clamp turns into 0, so the list is then off.
    peakListMode = std::clamp(ComboBox_PeakListMode->ItemIndex(), 0, 2);
    const bool on = peakListMode != 0;
    const bool halfValue = peakListMode == 2;
    peakListActive = on;
    // Each kind of result has its own page. At most one of the two shows, and with mode 0 neither
    // does.
    TabSheet_PeakList->SetTabVisible(peakListMode == 1);
    TabSheet_HWList->SetTabVisible(halfValue);
    for (TControl* control : {static_cast<TControl*>(CheckBox_DrawPeak_f),
                              static_cast<TControl*>(CheckBox_DrawPeak_A),
                              static_cast<TControl*>(CheckBox_MarksOverlapAxes),
                              static_cast<TControl*>(TrackBar_SeaLevel)})
        SetShown(control, on);
    // The valley bar is offered only in mode 1, because mode 2 works with the fixed level of 100 /
    // sqrt(2), about 70.7 %.
    SetShown(TrackBar_Valley, peakListMode == 1);
    SetShown(CheckBox_DrawHW, halfValue);
    SetShown(CheckBox_HWInterpolation, halfValue);
    // The half-value width is measured at 1/sqrt(2) whatever the track bar
    // says; back in the peak list its position holds again.
    if (halfValue)
        valleyPercent = 100.0 / std::sqrt(2.0);
    else if (peakListMode == 1)
        valleyPercent = ValleyPercentOf(TrackBar_Valley->Position());

    Fennic3DChannel* channel = Channel();
    if (channel) {
        // The peaks and both grids are emptied before the redraw, so that results of the previous
        // mode do not linger under the new one.
        channel->Peaks.clear();
        for (TPxDataGrid* grid : {PxDataGrid_PeakList, PxDataGrid_HW})
            grid->ClearData(0);
        // Switching the list off hides the marks here, before the redraw; switching it on shows
        // them only after the redraw.
        if (!on && channel->SpectrumSeries)
            channel->SpectrumSeries->Marks()->Visible = false;
    }
    RedrawViews();
    // With the list off, or without a channel, there is nothing to compute.
    if (!peakListActive || !channel)
        return;
    if (channel->SpectrumSeries)
        channel->SpectrumSeries->Marks()->Visible = true;
    // Computed at once for the new mode and level, so the lists cleared above need not wait for
    // the next spectrum. A stopped window would not get one.
    channel->UpdatePeakList();
    PxDataGrid_PeakList->Invalidate();
}

void TForm_Fennic3D::CheckBox_DrawPeakMarkClick(TObject* /*Sender*/) {
    // The handler serves both mark boxes and keeps no copy of their states. Only the view changes,
    // so nothing restarts.
    RedrawViews();
}

void TForm_Fennic3D::CheckBox_DrawHWClick(TObject* /*Sender*/) {
    // Unchecking hides bands that are already on the chart explicitly; checking needs no such step
    // and relies on the redraw.
    if (!CheckBox_DrawHW->Checked())
        if (Fennic3DChannel* channel = Channel())
            channel->HideBandwidthBands();
    RedrawViews();
}

void TForm_Fennic3D::CheckBox_MarksOverlapAxesClick(TObject* /*Sender*/) {
    // The box means that marks may reach over the axes, so clipping is its opposite: checked gives
    // Clip = false.
    if (Fennic3DChannel* channel = Channel(); channel && channel->SpectrumSeries)
        channel->SpectrumSeries->Marks()->Clip = !CheckBox_MarksOverlapAxes->Checked();
}

void TForm_Fennic3D::CheckBox_HWInterpolationClick(TObject* /*Sender*/) {
    // The choice is kept in every mode, but it affects the picture only in mode 2, so the other
    // modes skip the redraw.
    interpolateWidth = CheckBox_HWInterpolation->Checked();
    if (peakListMode == 2)
        RedrawViews();
}

void TForm_Fennic3D::TrackBar_ValleyChange(TObject* /*Sender*/) {
    const int position = TrackBar_Valley->Position();
    // A change event that brings the same position ends here, without a needless redraw.
    if (position == valleyPosition)
        return;
    valleyPosition = position;
    // A saved position read in the half-value-width mode must not move its
    // level off 1/sqrt(2).
    if (peakListMode != 2)
        valleyPercent = ValleyPercentOf(position);
    RedrawViews();
}

void TForm_Fennic3D::TrackBar_SeaLevelChange(TObject* /*Sender*/) {
    const int position = TrackBar_SeaLevel->Position();
    if (position == seaLevelPosition)
        return;
    seaLevelPosition = position;
    // Position 3 gives 30 % and position 0 gives 0 %, so unlike the valley bar this scale has no
    // special first step.
    seaLevelPercent = position * 10.0;
    RedrawViews();
}

void TForm_Fennic3D::BitBtn_CopyPeaksClick(TObject* /*Sender*/) {
    CopyGridToClipboard(*this, PxDataGrid_PeakList);
}

void TForm_Fennic3D::BitBtn_CopyHWClick(TObject* /*Sender*/) {
    CopyGridToClipboard(*this, PxDataGrid_HW);
}

// A frequency of a result list: the view centres on it when it is outside,
// and cursor 1 (cursor 2 for the right button) moves to it.
void TForm_Fennic3D::PxDataGrid_MouseDown(TObject* Sender, TMouseButton Button,
                                          TShiftState /*Shift*/, int X, int Y) {
    // Both result grids share this handler; Sender tells which one was pressed.
    auto* grid = dynamic_cast<TPxDataGrid*>(Sender);
    if (!grid)
        return;
    // Both start at -1, so a press that hits no cell ends at the check below.
    int col = -1;
    int row = -1;
    grid->MouseToCell(X, Y, col, row);
    if (col < 0 || row < 0)
        return;
    // Empty cells, text that is no number, and infinite or NaN values are ignored, so none of them
    // can reach the axis or the cursors.
    const UnicodeString text = grid->GetCellContent(col, row);
    double f = 0.0;
    if (text.IsEmpty() || !TryStrToFloat(text, f) || !std::isfinite(f))
        return;
    // A frequency already in view leaves the zoom alone. One outside moves the view first, so that
    // the cursor set below lands in the visible part.
    if (f < frequencyAxis->Minimum() || f > frequencyAxis->Maximum()) {
        frequencyNavigator->center_data(f);
        UpdateDisplayResolution();
        RedrawViews();
    }
    // The cursors count from zero here: index 0 is cursor 1, index 1 is cursor 2.
    if (cursor2DFrame)
        cursor2DFrame->MoveCursorTo(Button == mbRight ? 1 : 0, f);
    // Both cursor panels show the new position.
    if (cursor3DFrame)
        cursor3DFrame->UpdateTexts();
}

// ---------------------------------------------------------------- trigger page

void TForm_Fennic3D::CheckBox_TriggerOnClick(TObject* /*Sender*/) {
    const bool on = CheckBox_TriggerOn->Checked();
    // Taken from triggerMode before it is overwritten below. The comparison at the end then
    // restarts only on a real change, not when the handler runs again with the same state.
    const bool wasOn = triggerMode != 0;
    for (TControl* control : {static_cast<TControl*>(GroupBox_TriggerMode),
                              static_cast<TControl*>(GroupBox_TriggerTiming),
                              static_cast<TControl*>(GroupBox_TriggerLevel)})
        SetShown(control, on);
    // The radio button handler is called directly to turn the current selection into mode 1 or 2.
    // With the trigger off, triggerMode is 0.
    if (on)
        RadioButton_TriggerRepeatClick(nullptr);
    else
        triggerMode = 0;
    // Runs once triggerMode has its final value and before the restart.
    UpdateOverlapEnabled();
    if (on != wasOn && SwitchedOn)
        SwitchOn();
}

void TForm_Fennic3D::RadioButton_TriggerRepeatClick(TObject* /*Sender*/) {
    // 1 triggers repeatedly, 2 once. If neither button is checked, the mode stays as it was.
    if (RadioButton_TriggerRepeat->Checked())
        triggerMode = 1;
    else if (RadioButton_TriggerSingle->Checked())
        triggerMode = 2;
}

void TForm_Fennic3D::RadioButton_TriggerSourceClick(TObject* Sender) {
    // A null Sender marks a call from code, which only arranges the controls. A click also
    // restarts a running window: off before the source changes, on again at the end.
    const bool restart = Sender && SwitchedOn;
    if (restart)
        SwitchOff();
    const bool analog = RadioButton_analog->Checked();
    settingsframe::ArrangeTriggerSource(analog, VrPowerMeter_TriggerLevel, VrNumEdit_TriggerLevel,
                                        Label_CurrentLevel, ComboBox_SpeedInputs,
                                        ComboBoxWithIndex_Trigger);
    // Takes over the channel shown in the list. After a click on a running window the analysis is
    // already off, so the inner handler does not restart it and the only start is the one below.
    if (analog)
        ComboBox_TriggerSourceChange(nullptr);
    UpdateTriggerLevelCaption();
    if (restart)
        SwitchOn();
}

void TForm_Fennic3D::ComboBox_TriggerSourceChange(TObject* /*Sender*/) {
    // Kept so that choosing the same channel again does not restart the analysis.
    const int old = triggerChannel;
    const int value = ComboBoxWithIndex_Trigger->GetValue();
    // Without a valid selection the trigger stays on its channel.
    if (value >= 0 && value < channelCount)
        triggerChannel = value;
    if (Fennic3DChannel* channel = Channel()) {
        Label_CurrentLevel->Font().Color = channel->Color;
        VrPowerMeter_TriggerLevel->FillColor = channel->Color;
    }
    UpdateTriggerLevelCaption();
    if (triggerChannel != old && SwitchedOn)
        SwitchOn();
}

void TForm_Fennic3D::VrNumEdit_TriggerLevelExit(TObject* /*Sender*/) {
    // Compared with the stored level, so leaving the edit unchanged does nothing.
    if (VrNumEdit_TriggerLevel->Value() == triggerLevel)
        return;
    triggerLevel = VrNumEdit_TriggerLevel->Value();
    UpdateLevelDisplay();
    // A stopped window only keeps the number, whereas a running one hands it to the trigger module
    // without a restart. If the module is null or not analog, the cast gives null and nothing is
    // sent. What is sent comes from GetTriggerLevelSI, not straight from the edit.
    if (!SwitchedOn)
        return;
    // Only an analog trigger has a level.
    if (auto* analog = dynamic_cast<TVRATrig*>(triggerModule))
        if (Fennic3DChannel* channel = Channel())
            analog->SetTriggerLevel(channel->GetTriggerLevelSI());
}

void TForm_Fennic3D::VrNumEdit_PretriggerExit(TObject* /*Sender*/) {
    if (VrNumEdit_Pretrigger->Value() == pretriggerTime)
        return;
    pretriggerTime = VrNumEdit_Pretrigger->Value();
    // Pre-trigger and post-trigger time together make one block: with a block of 1.6 s and 0.4 s
    // before the trigger, 1.2 s remain after it.
    VrNumEdit_Posttrigger->SetValue(blockTime - pretriggerTime);
    if (SwitchedOn)
        SwitchOn();
}

void TForm_Fennic3D::ComboBox_SpeedInputsChange(TObject* /*Sender*/) {
    SelectSpeedInput(ComboBox_SpeedInputs, true);
}

// ---------------------------------------------------------------- reporter page

void TForm_Fennic3D::TreeView_OutputsMouseDown(TObject* Sender, TMouseButton /*Button*/,
                                               TShiftState /*Shift*/, int X, int Y) {
    // The menu handlers act on the tree remembered here. Whether the press was beside the text is
    // recorded now because the popup event that follows needs it.
    popupTree = OutputTree::EventTree(Sender, TreeView_Outputs);
    pressOutsideText = OutputTree::ClickBesideText(popupTree, X, Y);
}

void TForm_Fennic3D::TreeView_OutputsContextPopup(TObject* Sender, TPoint MousePos,
                                                  bool& Handled) {
    // Determined again, because a context menu can also be opened by keyboard, without a mouse
    // press before it.
    popupTree = OutputTree::EventTree(Sender, TreeView_Outputs);
    // Marking the event as handled stops the default popup; the menu is opened by PopupForReporter
    // instead.
    Handled = true;
    OutputTree::PopupForReporter(popupTree, MousePos, pressOutsideText, PopupMenu_Tree,
                                 MenuItem_Use, MenuItem_Release, MenuItem_Props);
}

void TForm_Fennic3D::MenuItem_UseClick(TObject* /*Sender*/) {
    // Falls back to this window's own tree when no mouse or popup event has chosen one yet.
    TTreeView* tree = popupTree ? popupTree : TreeView_Outputs;
    OutputGenericT* output = OutputOfNode(tree->Selected());
    // Nothing happens for a node without an output, for an output already in use, or when
    // UseOfOutputAllowed returns anything but 0.
    if (!output || output->IsInUse() || UseOfOutputAllowed(output) != 0)
        return;
    TTreeNode* node = nullptr;
    // Only this window's own tree gets a new node and list entries. For another tree node stays
    // null, and the output is taken into use without a new selection.
    if (tree == TreeView_Outputs) {
        tree->Items()->BeginUpdate();
        AddOutput(tree, usedOutputs, usedOutputRoot, node, output);
        // The output is now recorded twice, with its node in usedOutputs and alone in the base
        // class's list. Releasing it has to undo both.
        TForm_VAZInstrument::UsedOutputs.push_back(output);
        tree->Items()->EndUpdate();
    }
    TakeOutputIntoUse(*this, output);
    if (node)
        tree->SetSelected(node);
}

void TForm_Fennic3D::MenuItem_ReleaseClick(TObject* /*Sender*/) {
    TTreeView* tree = popupTree ? popupTree : TreeView_Outputs;
    // Fetched before any node is deleted, since deleting one can change the tree's selection.
    OutputGenericT* output = OutputOfNode(tree->Selected());
    if (!output)
        return;
    // An output without an entry in this list is still released by the steps further down.
    auto it = std::find_if(usedOutputs.begin(), usedOutputs.end(),
                           [output](const OutputInfo& info) { return info.Output == output; });
    if (it != usedOutputs.end()) {
        // The node goes first because it is reached through the iterator, which erase invalidates.
        if (it->Node)
            it->Node->Delete();
        usedOutputs.erase(it);
    }
    DeleteUsedOutput(output);
    // Deactivated first, then marked as free, so the state sent last already shows the output as
    // released.
    output->Deactivate();
    output->SetInUse(false);
    SendOutputState(output);
}

void TForm_Fennic3D::MenuItem_PropsClick(TObject* /*Sender*/) {
    TTreeView* tree = popupTree ? popupTree : TreeView_Outputs;
    if (OutputGenericT* output = OutputOfNode(tree->Selected()))
        output->ShowSettings();
}

void TForm_Fennic3D::TreeView_OutputsCustomDrawItem(TTreeView* Sender, TTreeNode* Node,
                                                    TCustomDrawState /*State*/,
                                                    bool& /*DefaultDraw*/) {
    OutputTree::DrawItem(Sender, Node);
}

// ---------------------------------------------------------------- 3D page

void TForm_Fennic3D::CheckBox_Sync3DClick(TObject* /*Sender*/) {
    SetSync3D(CheckBox_Sync3D->Checked());
}

// ---------------------------------------------------------------- binding

void TForm_Fennic3D::BindHandlers() {
    // The menu items are created once; without this guard a second call would add the three
    // entries again.
    if (!MenuItem_Use) {
        const char* names[3] = {"MenuItem_Use", "MenuItem_Release", "MenuItem_Props"};
        const char* captions[3] = {"Verwenden", "Freigeben", "Eigenschaften"};
        TMenuItem* items[3] = {};
        for (int i = 0; i < 3; ++i) {
            // The form owns the items, so they are freed together with it.
            items[i] = new TMenuItem(this);
            items[i]->SetName(names[i]);
            // Only the caption passes through the translation; the component name stays fixed.
            items[i]->SetCaption(fennic3d::T(captions[i]));
            PopupMenu_Tree->Items()->Add(items[i]);
        }
        MenuItem_Use = items[0];
        MenuItem_Release = items[1];
        MenuItem_Props = items[2];
        MenuItem_Use->OnClick = [this](TObject* s) { MenuItem_UseClick(s); };
        MenuItem_Release->OnClick = [this](TObject* s) { MenuItem_ReleaseClick(s); };
        MenuItem_Props->OnClick = [this](TObject* s) { MenuItem_PropsClick(s); };
    }
    OutputTree::BindHandlers(TreeView_Outputs, this);

    // Wraps a member function as a notify event. The lambda keeps this, so the handlers are valid
    // as long as the form lives; the form also owns the controls they are attached to.
    auto click = [this](void (TForm_Fennic3D::*handler)(TObject*)) {
        return TNotifyEvent([this, handler](TObject* s) { (this->*handler)(s); });
    };
    BitBtn_Copy->OnClick = click(&TForm_Fennic3D::BitBtn_CopyClick);
    // display page
    ComboBox_fUnit->OnChange = click(&TForm_Fennic3D::ComboBox_fUnitChange);
    CheckBox_fGridFine->OnClick = click(&TForm_Fennic3D::CheckBox_fGridFineClick);
    ComboBox_fDiff->OnChange = click(&TForm_Fennic3D::ComboBox_fDiffChange);
    CheckBox_fLockAutoscale->OnClick = click(&TForm_Fennic3D::CheckBox_fLockAutoscaleClick);
    SpeedButton_fScale->OnClick = click(&TForm_Fennic3D::Button_Scale_fClick);
    // The small button on the chart and the one on the display page do the same thing.
    for (TControl* out :
         {static_cast<TControl*>(VrBButton_fZoomOut), static_cast<TControl*>(BitBtn_fZoomOut)})
        out->OnClick = click(&TForm_Fennic3D::VrBButton_fZoomOutClick);
    for (TControl* in :
         {static_cast<TControl*>(VrBButton_fZoomIn), static_cast<TControl*>(BitBtn_fZoomIn)})
        in->OnClick = click(&TForm_Fennic3D::VrBButton_fZoomInClick);
    ChartTool_Arrows_f->OnClick = [this](TAxisArrowTool* s, bool atStart) {
        ChartTool_Arrows_fClick(s, atStart);
    };
    CheckBox_YGridFine->OnClick = click(&TForm_Fennic3D::CheckBox_YGridFineClick);
    CheckBox_yLogAxis->OnClick = click(&TForm_Fennic3D::CheckBox_yLogAxisClick);
    BitBtn_YZoomOut->OnClick = click(&TForm_Fennic3D::BitBtn_YZoomOutClick);
    BitBtn_YZoomIn->OnClick = click(&TForm_Fennic3D::BitBtn_YZoomInClick);
    ComboBox_YDiff->OnChange = click(&TForm_Fennic3D::ComboBox_YDiffChange);
    CheckBox_YLockAutoscale->OnClick = click(&TForm_Fennic3D::CheckBox_YLockAutoscaleClick);
    ComboBox_PhaseSize->OnChange = click(&TForm_Fennic3D::ComboBox_PhaseSizeChange);
    CheckBox_Sync3D->OnClick = click(&TForm_Fennic3D::CheckBox_Sync3DClick);
    // chart
    Chart1->OnAllowScroll = [this](TChartAxis* a, double& lo, double& hi, bool& allow) {
        Chart1AllowScroll(a, lo, hi, allow);
    };
    Chart1->OnScroll = click(&TForm_Fennic3D::Chart1Scroll);
    Chart1->OnZoom = click(&TForm_Fennic3D::Chart1Zoom);
    // Undoing a zoom with the mouse runs the same handler as the scale button of the frequency
    // axis.
    Chart1->OnUndoZoom = click(&TForm_Fennic3D::Button_Scale_fClick);
    Chart1->OnDblClick = click(&TForm_Fennic3D::Chart1DblClick);
    Chart1->OnResize = click(&TForm_Fennic3D::Chart1Resize);
    Chart1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Chart1MouseDown(s, b, sh, x, y);
    };
    Chart1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Chart1MouseUp(s, b, sh, x, y);
    };
    // The first function draws the labels of the amplitude axes, the second those of the phase
    // axes.
    BindChannelAxisLabels(
        Chart1,
        [this](TChartAxis* a, int& x, int& y, int& z, UnicodeString& t, bool& draw) {
            Chart1YAxesDrawLabel(a, x, y, z, t, draw);
        },
        [this](TChartAxis* a, int& x, int& y, int& z, UnicodeString& t, bool& draw) {
            Chart1PhaseAxesDrawLabel(a, x, y, z, t, draw);
        });
    // Both cursors share one handler, which is told only which tool moved; the positions in the
    // event are dropped.
    for (TCursorTool* tool : {ChartTool_Cursor1, ChartTool_Cursor2})
        tool->OnChange = [this](TCursorTool* s, int, int, double, double, TChartSeries*, int) {
            ChartTool_CursorChange(s);
        };
    StatusBar_1->OnDrawPanel = [this](TStatusBar* b, TStatusPanel* p, const TRect& r) {
        StatusBar_DrawPanel(b, p, r);
    };
    // FFT page
    ComboBox_Win->OnChange = click(&TForm_Fennic3D::ComboBox_WinChange);
    ComboBox_TimeWindow->OnChange = click(&TForm_Fennic3D::ComboBox_TimeWindowChange);
    // Number edits are bound to OnExit, not to each keystroke, so a half-typed value never
    // restarts the analysis.
    VrNumEdit_Overlapping->OnExit = click(&TForm_Fennic3D::VrNumEdit_OverlappingExit);
    VrNumEdit_NumFFTs->OnExit = click(&TForm_Fennic3D::VrNumEdit_NumFFTsExit);
    VrNumEdit_fAnalyzedMin->OnExit = click(&TForm_Fennic3D::VrNumEdit_fAnalyzedMinExit);
    VrNumEdit_fAnalyzedMax->OnExit = click(&TForm_Fennic3D::VrNumEdit_fAnalyzedMaxExit);
    VrNumEdit_fEnvelopeMax->OnExit = click(&TForm_Fennic3D::VrNumEdit_fHP_EnvelopeExit);
    // peak list page
    ComboBox_PeakListMode->OnChange = click(&TForm_Fennic3D::ComboBox_PeakListModeChange);
    for (TCheckBox* box : {CheckBox_DrawPeak_f, CheckBox_DrawPeak_A})
        box->OnClick = click(&TForm_Fennic3D::CheckBox_DrawPeakMarkClick);
    CheckBox_DrawHW->OnClick = click(&TForm_Fennic3D::CheckBox_DrawHWClick);
    CheckBox_MarksOverlapAxes->OnClick = click(&TForm_Fennic3D::CheckBox_MarksOverlapAxesClick);
    CheckBox_HWInterpolation->OnClick = click(&TForm_Fennic3D::CheckBox_HWInterpolationClick);
    TrackBar_Valley->OnChange = click(&TForm_Fennic3D::TrackBar_ValleyChange);
    TrackBar_SeaLevel->OnChange = click(&TForm_Fennic3D::TrackBar_SeaLevelChange);
    for (TPxDataGrid* grid : {PxDataGrid_PeakList, PxDataGrid_HW})
        grid->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            PxDataGrid_MouseDown(s, b, sh, x, y);
        };
    // trigger page
    CheckBox_TriggerOn->OnClick = click(&TForm_Fennic3D::CheckBox_TriggerOnClick);
    // The handler reads the state of both buttons itself, so either one may call it.
    for (TRadioButton* button : {RadioButton_TriggerRepeat, RadioButton_TriggerSingle})
        button->OnClick = click(&TForm_Fennic3D::RadioButton_TriggerRepeatClick);
    for (TRadioButton* button : {RadioButton_analog, RadioButton_digital})
        button->OnClick = click(&TForm_Fennic3D::RadioButton_TriggerSourceClick);
    ComboBoxWithIndex_Trigger->OnChange = click(&TForm_Fennic3D::ComboBox_TriggerSourceChange);
    VrNumEdit_TriggerLevel->OnExit = click(&TForm_Fennic3D::VrNumEdit_TriggerLevelExit);
    VrNumEdit_Pretrigger->OnExit = click(&TForm_Fennic3D::VrNumEdit_PretriggerExit);
    ComboBox_SpeedInputs->OnChange = click(&TForm_Fennic3D::ComboBox_SpeedInputsChange);
}
