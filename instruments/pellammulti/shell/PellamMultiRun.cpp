// One measurement of the common window: start, stop, the start delay, the
// planned or endless duration, the acquisition cycle with its display
// refresh, the total value with its rating on screen and at the outputs,
// and the hand-over of the result at the end.
#include "PellamMultiForm.h"

#include "InstrumentChannel.h"
#include "OutputGeneric.h"
#include "Timehelper.h"
#include "VAZInput.h"
#include "WallClockMemory.h"

#include <cmath>

#include "PellamMultiChannel.h"

namespace {

// A run shorter than this is not transferred when stopped by hand; the
// measured time is a sum of cycle times, so a second of cycles may fall
// short of it by rounding.
constexpr double kShortestTransferredRun = 1.0 - 1e-9;
// A run ends when no more than this is left of its planned duration.
constexpr double kDurationEpsilon = 0.001;
// Start delay of the next run of a sequence that keeps its band chains.
constexpr double kSequenceDelay = 2.0;

// The output state of rating flags: 2 bad, 1 acceptable, else 0.
int OutputStateOf(unsigned flags) {
    // Bad is tested first, so flags that hold both bits give 2 and not 1. A value with only the
    // good bit set gives 0, the same as no rating at all.
    if (flags & ratingBad)
        return 2;
    if (flags & ratingAcceptable)
        return 1;
    return 0;
}

// Shared by Synchronize and SwitchOff, which both refuse a transfer once the storage has reached
// MultiStorageCapacity.
UnicodeString StorageFullText() {
    return MultiTr("Messwertspeicher ist voll. Die Messwerte koennen nicht uebertragen werden.");
}

} // namespace

// Without a central clock the result is 0.0, and SwitchOn then keeps 0.0 as its start time. The
// length of a run does not depend on this clock: Synchronize counts cycles instead.
double TForm_PellamMulti::ClockNow() const {
    return centralClock ? centralClock->now().Val : 0.0;
}

void TForm_PellamMulti::VrPowerButton1Click(TObject* /*Sender*/) {
    if (SwitchedOn)
        SwitchOff();
    else
        SwitchOn();
}

// Returns 0 once the run is on, else an error code: -105 when the start button is disabled or no
// channel could build its chain, otherwise what NextStorageFileName or PrepareMeasurement gave.
// SwitchedOn is set only after all of these have passed. The method may also be called during a
// run, as CheckBox_ActiveClick does; the measured time then starts again from zero.
int TForm_PellamMulti::SwitchOn() {
    // Floating-point exceptions stay masked, as the platform keeps them.
    if (PageControl1->ActivePage() != TabSheet_Measurement) {
        ChooseMeasurement();
        PageControl1->SetActivePage(TabSheet_Measurement);
    }
    if (!VrPowerButton1->Enabled())
        return -105;
    HideSensorQuestion(true);
    // A negative countdown marks "no delay set yet". Further down the edit's value is taken only
    // if the countdown is still negative, so a delay set in between is kept, even one of 0.
    startDelayCountdown = -1.0;

    // An empty storage gets a new file name, and a failure there ends the start before anything is
    // reset. A storage that already holds results goes on with its current file, and
    // storageHadResults remembers that case.
    if (!IsDin4150()) {
        if (measurementStorage.empty()) {
            storageHadResults = false;
            if (const int error = NextStorageFileName(0); error != 0)
                return error;
        } else {
            if (!currentStorageFileSet)
                currentStorageFile = storageFilePath;
            storageFolder = ExtractFilePath(currentStorageFile);
            storageHadResults = true;
        }
        currentStorageFileSet = true;
        Edit_CurrentFile->SetText(currentStorageFile);
    }

    refreshCounter = 0;
    totalValue = 0.0;
    bandTotals[0] = bandTotals[1] = bandTotals[2] = 0.0;
    overloadSeen = false;
    weakSignal = true;

    if (const int error = PrepareMeasurement(); error != 0)
        return error;

    allInputsDelivered = false;
    bool anyChain = false;
    // The loop has no early exit, so each existing channel rebuilds its chain. One success is
    // enough to start; a run with one working axis out of three is allowed.
    for (PellamMultiChannel* channel : channels)
        if (channel && channel->RebuildChain() == 0)
            anyChain = true;
    if (!anyChain) {
        // The button is set from SwitchedOn, which a failed start has not changed, so its look
        // does not claim a run that did not begin.
        VrPowerButton1->SetActive(SwitchedOn);
        return -105;
    }

    // An endless run holds 0.0 here, and Synchronize then leaves the remaining time alone. For VDI
    // 3834 with a planned duration the value is not touched at this point, so it must have been
    // set before.
    if (SpeedButton_InfDuration->Down())
        remainingTime = 0.0;
    else if (!IsVdi3834())
        remainingTime = TimeStringToSeconds(MaskEdit_Duration->Text());

    measuredTime = 0.0;
    if (startDelayCountdown < 0.0)
        startDelayCountdown = VrNumEdit_DelayStart->Value();
    startTime = ClockNow();

    MeasuringTime = 0.0;
    // On a restart during a run SwitchedOn is already true, and the notification is not sent a
    // second time.
    if (!SwitchedOn) {
        SwitchedOn = true;
        SendOnOffNotification();
    }
    for (PellamMultiChannel* channel : channels)
        if (channel) {
            channel->ClearDisplay();
            channel->ActivateDisplay();
        }
    TabSheet_Choice->SetEnabled(false);
    PageControl1->Invalidate();
    // This must come before ShowRunningState: it writes "Start" and grey fields, which the next
    // call replaces by "Stop" and black ones. In the other order a running measurement would look
    // stopped.
    ResetValueDisplay();
    ShowRunningState();
    Button_EraseMeasurement->SetVisible(false);

    if (currentMode && currentMode->treeNode)
        RefreshModeNodeText(currentMode->treeNode);
    ShowModeDescription(currentMode);

    SendOutputState();

    Button_ProtocolRead->SetEnabled(false);
    BitBtn_Save->SetEnabled(false);
    Button_SaveUnder->SetEnabled(false);
    ComboBox_History->SetEnabled(false);
    BitBtn_Print_Storage->SetEnabled(false);
    StringGrid_StorageClick(nullptr);

    UpdatePeriodicSave();
    AfterSwitchOn();
    return 0;
}

void TForm_PellamMulti::ShowRunningState() {
    VrPowerButton1->SetCaption(MultiTr("Stop"));
    VrPowerButton1->SetActive(SwitchedOn);
    Panel_TotalValue->SetColor(clBtnFace);
    Label_Value->Font().Color = clBlack;
    Label_Unit->Font().Color = clBlack;
    const bool endless = SpeedButton_InfDuration->Down();
    Panel_TimeRemaining->SetColor(clBtnFace);
    Panel_TimeRemaining->Font().Color = endless ? clGrayText : clBlack;
    Panel_TimeRemaining->SetCaption(SecondsToTimeString(remainingTime));
    Panel_TimeGone->Font().Color = clBlack;
    // The countdown is handed over negated, so with a delay of 5 seconds the time gone runs from
    // -5 up to 0 and then on into the measured time.
    Panel_TimeGone->SetCaption(SecondsToTimeString(-startDelayCountdown));
    if (IsDin4150()) {
        // Adding 0.5 before the cast rounds to the nearest whole second: 4.6 becomes 5.1 and gives
        // 5, while 4.4 becomes 4.9 and gives 4.
        const int delay = static_cast<int>(startDelayCountdown + 0.5);
        Label_Command->SetCaption(
            MultiTr("Messung laeuft.") + MultiTr(" Messwertaufnahme beginnt nach ") +
            UnicodeString(std::to_string(delay).c_str()) + MultiTr(" Sekunden Messdauer."));
    } else {
        Label_Command->SetCaption(
            MultiTr("Messung laeuft. Nach dem Ablauf der Messdauer werden die Messwerte in den "
                    "Messwertspeicher uebernommen."));
    }
    // Outputs in use start with dashes and state 0, so they do not go on showing the last run's
    // value until the first refresh.
    UnicodeString dashes("--");
    for (std::list<OutputInfo>* used : {&usedLevelOutputs, &usedEventOutputs})
        for (const OutputInfo& info : *used) {
            info.Output->Activate();
            info.Output->OutputState(0);
            info.Output->OutputValue(dashes);
        }
}

void TForm_PellamMulti::ResetValueDisplay() {
    VrPowerButton1->SetCaption(MultiTr("Start"));
    VrPowerButton1->SetActive(SwitchedOn);
    for (TControl* control : std::initializer_list<TControl*>{Label_Value, Label_Unit,
                                                              Panel_TimeRemaining, Panel_TimeGone})
        control->Font().Color = clGrayText;
    Label_Value->SetCaption("0");
    Panel_TimeRemaining->SetCaption("00:00:00");
    Panel_TimeGone->SetCaption("00:00:00");
    Panel_TimeRemaining->SetColor(clBtnFace);
}

// The total value and its colour are left as they are, so the last reading can still be read after
// the stop; only the two time panels turn grey.
void TForm_PellamMulti::ShowStoppedState() {
    VrPowerButton1->SetCaption(MultiTr("Start"));
    VrPowerButton1->SetActive(SwitchedOn);
    Panel_TimeRemaining->Font().Color = clGrayText;
    Panel_TimeGone->Font().Color = clGrayText;
    for (std::list<OutputInfo>* used : {&usedLevelOutputs, &usedEventOutputs})
        for (const OutputInfo& info : *used)
            info.Output->Deactivate();
}

// A call that gets past the base counts as 1 / FrameRate seconds, so the method has to be called
// at that rate. It passes through the base's data check, then the start delay, then measuring,
// where one cycle in FramesPerNumericUpdate also refreshes the display and takes down the
// remaining time. All paths return false, so the result says nothing about the run.
bool TForm_PellamMulti::Synchronize() {
    if (!SwitchedOn)
        return false;
    allInputsDelivered = TForm_VAZInstrument::Synchronize();
    if (!allInputsDelivered) {
        // A gap in the data restarts the measured time; the start delay
        // does not move.
        measuredTime = 0.0;
        refreshCounter = 0;
        ResetRunningValues();
        return false;
    }
    const double cycle = 1.0 / FrameRate;
    if (startDelayCountdown > 0.0) {
        startDelayCountdown -= cycle;
        // The cycle times do not add up exactly: a delay of whole cycles
        // must not run one cycle long on a rounding rest.
        if (startDelayCountdown > kDurationEpsilon) {
            measuredTime = 0.0;
            refreshCounter = 0;
        } else {
            // The cycle that ends the delay is not measured itself; the first measured cycle is
            // the next call. The channels are reset here so that values gathered during the delay
            // do not enter the run.
            startDelayCountdown = 0.0;
            // The delay has just ended: the run's level states start from
            // the inputs as they are now.
            overloadSeen = false;
            // The signal counts as weak only if all axes that have an input report underload. With
            // no input at all it stays true.
            bool allUnder = true;
            for (int a = 0; a < 3; ++a) {
                VAZInput* input = AxisInput(a);
                if (!input)
                    continue;
                overloadSeen = overloadSeen || input->IsOverload();
                allUnder = allUnder && input->IsUnderload();
            }
            weakSignal = allUnder;
            for (PellamMultiChannel* channel : channels)
                if (channel)
                    channel->ResetValues();
        }
        Panel_TimeGone->SetCaption(SecondsToTimeString(-startDelayCountdown));
        return false;
    }

    // With FramesPerNumericUpdate at 4 the counter runs 1, 2, 3, 0, and the fourth cycle does the
    // refresh. The measured time still grows in the cycles between.
    if (++refreshCounter >= FramesPerNumericUpdate)
        refreshCounter = 0;
    measuredTime += cycle;
    OnMeasuringCycle();
    if (refreshCounter > 0)
        return false;

    // ---- display refresh ----
    for (PellamMultiChannel* channel : channels)
        if (channel)
            channel->ShowValue();
    // The order matters: the rating and the outputs both use the total computed here, and
    // RefreshLevelOutputs reads its text back from the label that ShowTotalValue has just written.
    ComputeTotalValue();
    ShowTotalValue(Label_Value);
    ShowRating();
    RefreshLevelOutputs();

    if (!SpeedButton_InfDuration->Down()) {
        // In a DIN 4150 run the remaining time stands still until durationCounting is set; in the
        // other modes it falls from the first refresh on.
        if (!IsDin4150() || durationCounting)
            remainingTime -= 1.0 / NumericRate;
        // Repeated subtraction leaves a rounding rest: 1 second taken down in ten steps of 0.1
        // ends near 1.4e-16, not at 0. Without the tolerance such a run would need an eleventh
        // refresh.
        if (remainingTime <= kDurationEpsilon) {
            // This has to be set before SwitchOff, which would otherwise take the end for a stop
            // by hand and transfer the result a second time.
            finishedByDuration = true;
            if (measurementStorage.size() < MultiStorageCapacity)
                TransferResult();
            else
                Label_Command->SetCaption(StorageFullText());
            // The next run is started from inside this cycle. SwitchOn sets the countdown itself,
            // so the short delay for kept chains can only be put in afterwards, and the extra
            // chains are released only once the new run has built its own.
            if (CheckBox_SequentialMeasurements->Checked()) {
                const int kept = AdvanceSequence();
                SwitchOff();
                SwitchOn();
                if (kept > 0)
                    startDelayCountdown = kSequenceDelay;
                ReleaseExtraChains();
            } else {
                SwitchOff();
            }
        } else {
            Panel_TimeRemaining->SetCaption(SecondsToTimeString(remainingTime));
        }
    }

    // After a planned end the full planned duration is shown rather than the summed cycles, which
    // may differ from it by rounding. If a sequence has started its next run, SwitchedOn is true
    // again and the freshly zeroed measured time is shown.
    if (SwitchedOn || SpeedButton_InfDuration->Down()) {
        Panel_TimeGone->SetCaption(SecondsToTimeString(measuredTime));
    } else {
        const double planned =
            IsVdi3834() ? plannedDurationOwn : TimeStringToSeconds(MaskEdit_Duration->Text());
        Panel_TimeGone->SetCaption(SecondsToTimeString(planned));
        Panel_TimeRemaining->SetCaption("00:00:00");
    }
    return false;
}

// Outputs get the live total unless reportStoredResults is set and something is stored. An output
// of type 1 then gets the result before the last, which with five stored is index 3; the other
// types get the last one.
void TForm_PellamMulti::RefreshLevelOutputs() {
    const UnicodeString liveText = Label_Value->Caption() + " " + Label_Unit->Caption();
    const int liveState = OutputStateOf(ratingFlags);
    for (const OutputInfo& info : usedLevelOutputs) {
        UnicodeString text = liveText;
        int state = liveState;
        if (reportStoredResults && !measurementStorage.empty()) {
            const ResultT* stored = nullptr;
            if (info.Output->GetType() == 1) {
                // The one before the last; with fewer than three stored the
                // output keeps what it shows.
                if (measurementStorage.size() < 3)
                    continue;
                stored = measurementStorage[measurementStorage.size() - 2].get();
            } else {
                stored = measurementStorage.back().get();
            }
            if (stored->hidden) {
                text = UnicodeString();
            } else {
                text = EngineeringText(stored->total) + " " + Label_Unit->Caption();
                state = OutputStateOf(stored->flags & resultRatingMask);
            }
        }
        // A hidden stored result leaves the text empty, and the output is passed over with its
        // previous text and state unchanged.
        if (text.IsEmpty())
            continue;
        info.Output->OutputValue(text);
        info.Output->OutputState(state);
    }
}

void TForm_PellamMulti::ComputeTotalValue() {
    totalValue = 0.0;
    if (!currentMode)
        return;
    double values[3] = {0.0, 0.0, 0.0};
    bool active[3] = {false, false, false};
    for (int a = 0; a < 3; ++a) {
        active[a] = IsAxisChecked(a);
        values[a] = AxisValue(a);
    }
    totalValue = TotalOfAxes(currentMode->totalKind, values, active);
    bandTotals[0] = totalValue;
}

// Kind 0 takes the largest active value, kind 1 the root of the sum of squares, and another kind
// gives 0. With values 3, 4 and 12 and the third axis inactive, kind 0 gives 4 and kind 1 gives
// sqrt(9 + 16) = 5. As kind 0 starts from 0, a negative value cannot win.
double TForm_PellamMulti::TotalOfAxes(int kind, const double values[3], const bool active[3]) {
    double total = 0.0;
    if (kind == 0) {
        for (int a = 0; a < 3; ++a)
            if (active[a] && values[a] > total)
                total = values[a];
    } else if (kind == 1) {
        double sum = 0.0;
        for (int a = 0; a < 3; ++a)
            if (active[a])
                sum += values[a] * values[a];
        total = std::sqrt(sum);
    }
    return total;
}

// The axis is not checked here; callers must stay within 0 to 2.
double TForm_PellamMulti::AxisValue(int axis) const {
    return channels[axis] ? channels[axis]->Value() : 0.0;
}

int TForm_PellamMulti::ShowTotalValue(TLabel* label) {
    if (!label)
        return -100;
    label->SetCaption(EngineeringText(totalValue));
    return 0;
}

void TForm_PellamMulti::ShowRating() {
    // The flags are stored before the colour is chosen because RefreshLevelOutputs derives the
    // output state from them. The worst rating wins, and without a rating the panel keeps the
    // plain button colour.
    ratingFlags = static_cast<std::uint8_t>(RateTotalValue());
    TColor colour = clBtnFace;
    if (ratingFlags & ratingBad)
        colour = clRed;
    else if (ratingFlags & ratingAcceptable)
        colour = clYellow;
    else if (ratingFlags & ratingGood)
        colour = clLime;
    Panel_TotalValue->SetColor(colour);
    Panel_TotalValue->Invalidate();
}

// May be called when nothing runs: the controls are then put into their stopped state again, but
// no notification is sent, nothing is transferred and FinishMeasurement is not called. The earlier
// state is kept in wasRunning because SwitchedOn is cleared long before the transfer is decided.
int TForm_PellamMulti::SwitchOff() {
    for (PellamMultiChannel* channel : channels)
        if (channel)
            channel->ReleaseChain();
    if (!keepExtraChains)
        ReleaseExtraChains();
    const bool wasRunning = SwitchedOn;
    if (wasRunning) {
        SwitchedOn = false;
        SendOnOffNotification();
    }
    for (PellamMultiChannel* channel : channels)
        if (channel)
            channel->GreyOutValues();
    TabSheet_Choice->SetEnabled(true);
    PageControl1->Invalidate();
    ShowStoppedState();

    if (currentMode && currentMode->treeNode)
        RefreshModeNodeText(currentMode->treeNode);
    ShowModeDescription(currentMode);

    Button_ProtocolRead->SetEnabled(true);
    ComboBox_History->SetEnabled(true);
    BitBtn_Print_Storage->SetEnabled(true);
    StringGrid_StorageClick(nullptr);

    // Only a stop before the planned end is handled here, since Synchronize has already dealt with
    // the result of a run that reached it. Ten cycles of 0.1 add up to just under 1 second, which
    // the lowered limit still accepts.
    if (wasRunning && !finishedByDuration) {
        if (measurementStorage.size() >= MultiStorageCapacity) {
            Label_Command->SetCaption(StorageFullText());
        } else if (IsDin4150() || measuredTime < kShortestTransferredRun) {
            Label_Command->SetCaption(
                MultiTr("Die Messwerte wurden in den Messwertspeicher uebertragen."));
        } else if (TransferResult()) {
            // Only a stored result may be erased again; a transfer that
            // stored nothing has said why in the command line.
            Label_Command->SetCaption(MultiTr(
                "Sie haben die Messung abgebrochen. Druecken Sie auf \"Messung loeschen\" um die "
                "automatisch in den Messwertspeicher uebernommenen Messwerte zu loeschen."));
            Button_EraseMeasurement->SetEnabled(true);
            Button_EraseMeasurement->SetVisible(true);
        }
    }
    // Cleared only after the test above, so that the next run starts without it.
    finishedByDuration = false;
    UpdatePeriodicSave();
    for (const OutputInfo& info : usedLevelOutputs)
        info.Output->Deactivate();
    for (const OutputInfo& info : usedEventOutputs)
        info.Output->Deactivate();
    if (wasRunning)
        FinishMeasurement();
    return 0;
}

void TForm_PellamMulti::FormClose(TObject* Sender, TCloseAction& Action) {
    if (SwitchedOn) {
        // Closing is no reason to store the run.
        finishedByDuration = true;
        SwitchOff();
    }
    TForm_VAZInstrument::FormClose(Sender, Action);
}

// Unless forced, the question stays while the sensors are assigned by hand or two checked axes
// share an input. CheckInputs calls this last, when the shared flags are up to date; SwitchOn
// forces it away.
void TForm_PellamMulti::HideSensorQuestion(bool forced) {
    if (!Label_SensorQuestion1->Visible())
        return;
    if (!forced && (!SensorAutomatic() || AnyInputShared()))
        return;
    Label_SensorQuestion1->SetVisible(false);
    Label_SensorQuestion2->SetVisible(false);
}

bool TForm_PellamMulti::AnyInputShared() const {
    for (bool shared : axisInputShared)
        if (shared)
            return true;
    return false;
}
