// Analyzer window: which pages, frequency units and trigger options it offers
// by analysis mode, order axis, feature level and remote use; the
// transfer-function and order-analysis transitions, the speed input and the
// remote set-up.
#include "FennicForm.h"

#include "FennicChannel.h"
#include "FennicFrameBearing.h"
#include "FennicFrameBearingDB.h"
#include "FennicFrameFFT.h"
#include "FennicFrameMarkers.h"
#include "FennicFrameResampling.h"
#include "FennicRemote.h"
#include "FennicSignalFrames.h"
#include "InstrumentChannel.h"

using fennic::T;

namespace {

// Frequency unit values of the unit list.
constexpr int kUnitHz = 0;
// The values are paired: 0 and 1 are the plain units in Hz and rpm, 2 and 3 the order units in Hz
// and rpm. The hide methods below rely on these pairs when they look for a replacement.
constexpr int kUnitRpm = 1;
constexpr int kUnitOrderHz = 2;
constexpr int kUnitOrderRpm = 3;

// Internal index of the first item with that value in the active list; -1
// when there is none.
int ItemOfValue(const TComboBoxWithIndex* box, int value) {
    // A null box or one without an active list gives the same -1 as a missing value, so callers
    // need just one test.
    if (!box || box->ActiveList() < 0)
        return -1;
    // The loop has no bound of its own. It relies on GetItem answering null past the last item.
    for (int i = 0;; ++i) {
        const TComboBoxWithIndex::ItemT* item = box->GetItem(box->ActiveList(), i);
        if (!item)
            return -1;
        if (item->Value == value)
            return i;
    }
}

// Changes the entry's visibility but not the selection, so a caller that hides the chosen unit has
// to move the selection first. A value the active list lacks is ignored.
void SetValueVisible(TComboBoxWithIndex* box, int value, bool visible) {
    const int item = ItemOfValue(box, value);
    if (item >= 0)
        box->SetVisibility(box->ActiveList(), item, visible);
}

} // namespace

// ---------------------------------------------------------------- frequency units

void TForm_Fennic::HideRpmUnits() {
    TComboBoxWithIndex* units = ComboBox_fUnit;
    if (!units)
        return;
    const int value = units->GetValue();
    // A chosen rpm unit gives way to its Hz partner before it is hidden: 1 becomes 0, and 3
    // becomes 2, so an order unit stays an order unit.
    if (value == kUnitRpm || value == kUnitOrderRpm) {
        units->SetItemIndexOf(value == kUnitRpm ? kUnitHz : kUnitOrderHz);
        ComboBox_fUnitChange(nullptr);
    }
    SetValueVisible(units, kUnitRpm, false);
    SetValueVisible(units, kUnitOrderRpm, false);
}

// Leaves the selection alone. The order unit in rpm comes back only at feature level 2; at other
// levels its visibility stays as it was.
void TForm_Fennic::ShowRpmUnits() {
    TComboBoxWithIndex* units = ComboBox_fUnit;
    SetValueVisible(units, kUnitRpm, true);
    if (FeatureLevel == 2)
        SetValueVisible(units, kUnitOrderRpm, true);
}

void TForm_Fennic::HideOrderUnits() {
    if (TComboBoxWithIndex* units = ComboBox_fUnit) {
        const int value = units->GetValue();
        // The other direction of the pairing in HideRpmUnits: 2 becomes 0 and 3 becomes 1, so Hz
        // stays Hz and rpm stays rpm while the order part is dropped.
        if (value == kUnitOrderHz || value == kUnitOrderRpm) {
            units->SetItemIndexOf(value == kUnitOrderHz ? kUnitHz : kUnitRpm);
            ComboBox_fUnitChange(nullptr);
        }
        SetValueVisible(units, kUnitOrderHz, false);
        SetValueVisible(units, kUnitOrderRpm, false);
    }
    // The resampling page goes together with the order units, even when there is no unit list.
    if (TabSheet_Resampling)
        TabSheet_Resampling->SetTabVisible(false);
}

// Works both ways: at feature level 2 both order units appear, at any other level both are hidden.
// The resampling page is not brought back here; SwitchOrderAnalysis does that.
void TForm_Fennic::ShowOrderUnits() {
    TComboBoxWithIndex* units = ComboBox_fUnit;
    const bool shown = FeatureLevel == 2;
    SetValueVisible(units, kUnitOrderHz, shown);
    SetValueVisible(units, kUnitOrderRpm, shown);
}

// ---------------------------------------------------------------- phase and FFT page

void TForm_Fennic::ResetPhaseSize() {
    if (ComboBox_PhaseSize)
        ComboBox_PhaseSize->SetItemIndex(0);
    // Called directly, and also without the box, so the window follows the reset in either case.
    // The box is locked only afterwards.
    ComboBox_PhaseSizeChange(nullptr);
    if (ComboBox_PhaseSize)
        ComboBox_PhaseSize->SetEnabled(false);
}

// Used on entering the transfer-function mode, where order analysis is not offered; hence the
// resampling page goes at the same time.
void TForm_Fennic::EnablePhaseSize() {
    if (ComboBox_PhaseSize)
        ComboBox_PhaseSize->SetEnabled(true);
    if (TabSheet_Resampling)
        TabSheet_Resampling->SetTabVisible(false);
}

void TForm_Fennic::UpdateFftPage() {
    // Reads OrderAxis and AnalysisMode, so both must be up to date before the call. Mode 3 on a
    // frequency axis shows the page; mode 0 or an order axis hides it.
    if (TabSheet_ExtendedFFT)
        TabSheet_ExtendedFFT->SetTabVisible(!OrderAxis && AnalysisMode >= 1 && AnalysisMode <= 6);
}

// ---------------------------------------------------------------- trigger page

void TForm_Fennic::UpdateTriggerPage() {
    // The order of the tests matters: under a host, mode 4 ends in HideTrigger and not in
    // ForceTrigger.
    if (OrderAxis || IsRemote() || AnalysisMode == 0)
        HideTrigger();
    else if (AnalysisMode == 4)
        ForceTrigger();
    else
        AllowTrigger();
}

void TForm_Fennic::HideTrigger() {
    if (CheckBox_TriggerOn) {
        // The click handler runs once: through the box when its state
        // changes and it is bound, else here.
        const bool changes = CheckBox_TriggerOn->Checked();
        // With the box checked and its handler bound, this assignment runs the handler and the
        // call below is skipped. With the box already clear nothing changes, so the handler has to
        // be called by hand.
        CheckBox_TriggerOn->SetChecked(false);
        if (!changes || !CheckBox_TriggerOn->OnClick)
            CheckBox_TriggerOnClick(nullptr);
    }
    if (TabSheet_Trigger)
        TabSheet_Trigger->SetTabVisible(false);
}

// Shows the page at every feature level, unlike AllowTrigger, because mode 4 works with the
// trigger on.
void TForm_Fennic::ForceTrigger() {
    if (TabSheet_Trigger)
        TabSheet_Trigger->SetTabVisible(true);
    if (CheckBox_TriggerOn) {
        const bool changes = !CheckBox_TriggerOn->Checked();
        CheckBox_TriggerOn->SetChecked(true);
        if (!changes || !CheckBox_TriggerOn->OnClick)
            CheckBox_TriggerOnClick(nullptr);
        // Locked so the user cannot clear it while the mode needs it; AllowTrigger unlocks it
        // again.
        CheckBox_TriggerOn->SetEnabled(false);
    }
}

// Only unlocks the box. Whether the trigger is on stays as the previous mode left it.
void TForm_Fennic::AllowTrigger() {
    if (TabSheet_Trigger)
        TabSheet_Trigger->SetTabVisible(FeatureLevel == 1 || FeatureLevel == 2);
    if (CheckBox_TriggerOn)
        CheckBox_TriggerOn->SetEnabled(true);
}

// ---------------------------------------------------------------- transfer function

int TForm_Fennic::EnterTransferMode() {
    // Index 3 is channel 4, the reference of the transfer function. The result is 0, or -105 when
    // the channel or its input is not to be had; ComboBox_ModeChange then returns to the previous
    // mode.
    FennicChannel* reference = GetChannel(3);
    if (!reference)
        return -105;
    // A channel 4 in use for measuring is removed through the button's handler, so that the count
    // goes from 4 to 3 and caption, axes and trigger source follow. That handler also deactivates
    // the input, which is why the activation below has to come later.
    if (reference->IsShown() && NumChannels == 4)
        Button_RemoveChannelClick(nullptr);
    else
        reference->Hide();
    if (ActivateInput(reference->GetInput24()) != 0)
        return -105;
    // With three measuring channels the limit of this mode is reached, matching the maximum of 3
    // in Button_AddChannelClick. With one or two, adding stays possible.
    if (NumChannels > 2 && Button_AddChannel)
        Button_AddChannel->SetEnabled(false);
    if (Frame_Signals)
        Frame_Signals->EnterTransferFunctionMode();
    // Internal item 0 of the trigger list is offered only in this mode; LeaveTransferMode hides it
    // again.
    if (ComboBoxWithIndex_Trigger && ComboBoxWithIndex_Trigger->ActiveList() >= 0)
        ComboBoxWithIndex_Trigger->SetVisibility(ComboBoxWithIndex_Trigger->ActiveList(), 0, true);
    ComboBox_TriggerSourceChange(nullptr);
    return 0;
}

void TForm_Fennic::LeaveTransferMode() {
    if (Frame_Signals)
        Frame_Signals->LeaveTransferFunctionMode();
    if (ComboBoxWithIndex_Trigger && ComboBoxWithIndex_Trigger->ActiveList() >= 0)
        ComboBoxWithIndex_Trigger->SetVisibility(ComboBoxWithIndex_Trigger->ActiveList(), 0, false);
    // Runs after item 0 is hidden, so the handler works with the list as it now stands.
    ComboBox_TriggerSourceChange(nullptr);
    // With three channels or fewer, the fourth is free for measuring again, so adding is allowed.
    if (NumChannels <= 3 && Button_AddChannel)
        Button_AddChannel->SetEnabled(true);
}

// ---------------------------------------------------------------- order analysis

void TForm_Fennic::EnterOrderAnalysis() {
    // Pairs with ReclaimSharedControls in LeaveOrderAnalysis; each direction moves the shared
    // controls before the pages are switched.
    if (ResamplingFrame)
        ResamplingFrame->TakeSharedControls();
    double lo = 0.0, hi = 0.0;
    // Both edits must exist. Otherwise the zeros in lo and hi are not used and the navigator keeps
    // its range.
    const bool range = ResamplingFrame && ResamplingFrame->VrNumEdit_OrdersMin &&
                       ResamplingFrame->VrNumEdit_OrdersMax;
    if (range) {
        lo = ResamplingFrame->VrNumEdit_OrdersMin->Value();
        hi = ResamplingFrame->VrNumEdit_OrdersMax->Value();
    }
    SwitchOrderAnalysis(true, range, lo, hi);
}

void TForm_Fennic::LeaveOrderAnalysis() {
    if (FftFrame)
        FftFrame->ReclaimSharedControls();
    // The stored limits are scaled by the order factor before they reach the axis: limits of 10
    // and 500 with a factor of 2 give 20 to 1000.
    const double lo = FftFrame ? FftFrame->AnalysisFmin * GetOrderFactor() : 0.0;
    const double hi = FftFrame ? FftFrame->AnalysisFmax * GetOrderFactor() : 0.0;
    SwitchOrderAnalysis(false, FftFrame != nullptr, lo, hi);
}

// Common part of both directions. It does not set OrderAxis itself, while UpdateFftPage and
// UpdateTriggerPage read it, so the flag must already hold the new state.
void TForm_Fennic::SwitchOrderAnalysis(bool orders, bool range, double lo, double hi) {
    if (TabSheet_Resampling)
        TabSheet_Resampling->SetTabVisible(orders);
    UpdateFftPage();
    UpdateMinimumSpan();
    UpdateTriggerPage();
    // The two marker frames' visibility follows once those frames exist.
    if (BearingFrame)
        BearingFrame->UpdateSpeedSource();
    // May become null when that frame does not exist; ShowMarkerLabels checks for this.
    MarkersFrame = orders ? OrderMarkersFrame : FreqMarkersFrame;
    // Only the active frame is shown and shows its labels.
    if (FreqMarkersFrame && OrderMarkersFrame) {
        TFrame_Markers* idle = orders ? FreqMarkersFrame : OrderMarkersFrame;
        idle->HideAllLabels();
        idle->SetVisible(false);
        MarkersFrame->SetVisible(true);
        // Labels appear only while the marker page is offered, so a mode without markers keeps a
        // clean chart.
        if (TabSheet_Markers && TabSheet_Markers->TabVisible())
            MarkersFrame->ShowActiveLabels();
    }
    if (range && FreqConstraints && FreqNavigator) {
        // The permitted maximum is set before the limits, so that the new limits meet the bound
        // belonging to them and not that of the former axis.
        FreqConstraints->set_max_range(hi);
        FreqConstraints->set_minmax(lo, hi);
        FreqNavigator->auto_scale(lo, hi);
    }
    UpdateFrequencyAxisRange();
    // Goes through all four indexes, not just the channels in use, so that a channel added later
    // already has the right kind of data.
    for (int i = 0; i < 4; ++i) {
        FennicChannel* channel = GetChannel(i);
        if (channel && orders)
            channel->ShowOrderData();
        else if (channel)
            channel->ShowFrequencyData();
    }
    UpdateProcessData();
}

// ---------------------------------------------------------------- speed input, catalogue

void TForm_Fennic::SelectSpeedInput(TComboBox* source, bool restart) {
    if (!source)
        return;
    // The index is passed on unchanged to the other lists and to ChangeInput, so all of them must
    // keep the inputs in the same order.
    const int i = source->ItemIndex();
    // The markers frames keep speed lists too once they exist.
    if (BearingFrame && BearingFrame->ComboBox_SpeedInputs)
        BearingFrame->ComboBox_SpeedInputs->SetItemIndex(i);
    if (ResamplingFrame && ResamplingFrame->ComboBox_SpeedInputs)
        ResamplingFrame->ComboBox_SpeedInputs->SetItemIndex(i);
    if (FreqMarkersFrame)
        FreqMarkersFrame->ComboBox_SpeedInputs->SetItemIndex(i);
    if (ComboBox_SpeedInputs)
        ComboBox_SpeedInputs->SetItemIndex(i);
    if (FennicChannel* first = GetChannel(0))
        if (InstrumentInputT* digital = first->GetInput1())
            digital->ChangeInput(i);
    // Callers that are still setting up pass false; with true, a restart happens only if the
    // measurement was running.
    if (restart && SwitchedOn)
        SwitchOn();
}

void TForm_Fennic::ShowBearingImport() {
    // The catalogue frame takes the chart's place; without it the chart
    // stays.
    if (!BearingDBFrame)
        return;
    if (Panel_ChartExt)
        Panel_ChartExt->Hide();
    if (Panel_Buttons)
        Panel_Buttons->Hide();
    BearingDBFrame->Show();
    BearingDBFrame->BringToFront();
    BearingDBFrame->Initialize();
}

// Brings chart and buttons back even without a catalogue frame, so the window cannot be left
// without them.
void TForm_Fennic::HideBearingImport() {
    if (BearingDBFrame)
        BearingDBFrame->Hide();
    if (Panel_ChartExt)
        Panel_ChartExt->Show();
    if (Panel_Buttons)
        Panel_Buttons->Show();
}

// ---------------------------------------------------------------- remote use

bool TForm_Fennic::IsRemote() {
    // Request 205 answers with the main instrument's pointer as an integer; zero means that no
    // host drives this window.
    return InternalF(205, nullptr) != 0;
}

void TForm_Fennic::EnterRemoteMode() {
    for (TControl* control :
         std::initializer_list<TControl*>{Button_Clone, VrPowerButton1, Panel_NumChannels})
        if (control)
            control->Hide();

    // Stays 0 when no host answers, which selects mode 1 below.
    HostChannelLayout = 0;
    auto* main = reinterpret_cast<TComInstrument*>(InternalF(205, nullptr));
    if (main) {
        FennicHostLayoutRecordT record;
        main->VirtF(kRemoteHostLayout, &record);
        HostChannelLayout = static_cast<int>(record.Layout);
    }

    if (TabSheet_Mode)
        TabSheet_Mode->SetEnabled(false);
    // Layout 2 selects the transfer function, mode 4; every other layout gives mode 1. The
    // selection must come before ComboBox_ModeChange, which reads it from the box.
    if (cxComboBox_Mode)
        cxComboBox_Mode->SelectByValue(HostChannelLayout == 2 ? 4 : 1);
    ComboBox_ModeChange(nullptr);

    HideTrigger();
    // Zero means that the host has not given a frame size; ApplyHostFrameSize then does nothing.
    HostSamplesPerFrame = 0;
    if (FftFrame)
        FftFrame->SetupRemoteMode();
    if (CheckBox_YLockAutoscale)
        CheckBox_YLockAutoscale->SetChecked(true);

    // The host chooses inputs and measurands (commands 307 and 308).
    for (int i = 0; i < 4; ++i)
        if (FennicChannel* channel = GetChannel(i))
            if (TFrame_SignalFyx* frame = channel->GetSignalFrame()) {
                if (frame->ComboBox_Inputs)
                    frame->ComboBox_Inputs->SetEnabled(false);
                if (frame->ComboBox_Measurand)
                    frame->ComboBox_Measurand->SetEnabled(false);
            }
    // Results are stored together with the host's records (command 500):
    // the first storage method stands for that and cannot be changed.
    if (ExportFrame && ExportFrame->ComboBox_StorageMethod) {
        TComboBox* methods = ExportFrame->ComboBox_StorageMethod;
        // Delete and insert together replace the first text, so the other methods keep their
        // indexes. An empty list simply gains the one entry.
        if (methods->Items()->Count() > 0)
            methods->Items()->Delete(0);
        methods->Items()->Insert(0, T("Automatisch gemeinsam mit Oskel speichern"));
        methods->SetItemIndex(0);
        ExportFrame->ComboBox_StorageMethodChange(methods);
        methods->SetEnabled(false);
    }

    // Comes after the mode change, because that decides through UpdateFftPage whether this page is
    // visible.
    if (PageControl_Settings && TabSheet_ExtendedFFT)
        PageControl_Settings->SetActivePage(TabSheet_ExtendedFFT);
    ExpandView();
}

void TForm_Fennic::ApplyHostFrameSize() {
    // Without a rate or a frame size there is no frame length to take.
    if (!FftFrame || !(InputSampleRate > 0.0) || HostSamplesPerFrame <= 0)
        return;
    // The frame length in seconds: 4096 samples at 8192 Hz give 0.5 s.
    const double t = HostSamplesPerFrame / InputSampleRate;
    // A repeated command with the same size ends here and does not restart a running measurement.
    if (FftFrame->GetRecordTimeWindow() == t)
        return;
    FftFrame->SetRecordTimeWindow(t);
    UpdateProcessData();
    auto* main = reinterpret_cast<TComInstrument*>(InternalF(205, nullptr));
    // UpdateStartEnabled stands first so that the button is refreshed in every case, also when
    // there is no host or its answer to 203 is zero.
    if (UpdateStartEnabled() && main && main->InternalF(203, nullptr) != 0)
        SwitchOn();
}
