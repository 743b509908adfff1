// The analyzer's side of the instrument interface: the overridden virtual
// operations of the base, the command codes of its own dispatcher (several
// of them sent by a host that uses the analyzer as its remote window),
// switching on and off, and the step after every acquisition cycle.
#include "FennicForm.h"

#include "FennicChannel.h"
#include "FennicFrameBearing.h"
#include "FennicFrameFFT.h"
#include "FennicFrameMarkers.h"
#include "FennicFrameResampling.h"
#include "FennicKernels.h"
#include "FennicRemote.h"
#include "FennicSignalFrames.h"
#include "InstrumentFormParts.h"
#include "OutputGeneric.h"
#include "ReportTree.h"
#include "Translate.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>

namespace {

using fennic::T;

bool Finite(double v) {
    return std::isfinite(v);
}

} // namespace

// ---------------------------------------------------------------- commands

int TForm_Fennic::VirtF(int code, void* arg) {
    // The code alone decides which record arg points to, so a sender must pair them correctly. 0
    // means done, -100 an unusable argument or channel, and -105 an input that is not in the
    // channel's list. Other codes go to the base.
    switch (code) {
    case kRemoteAddChannel:
        Button_AddChannelClick(nullptr);
        return 0;
    case kRemoteRemoveChannel:
        Button_RemoveChannelClick(nullptr);
        return 0;
    case kRemoteDataModule: {
        const auto* record = static_cast<const FennicChannelRecordT*>(arg);
        if (!record)
            return -100;
        FennicChannel* channel = GetChannelForHostIndex(static_cast<int>(record->HostChannel));
        if (!channel)
            return -100;
        channel->RemoteSource = record->DataModule();
        // A running analyzer rebuilds the chain at once; otherwise the new source is only kept.
        if (SwitchedOn)
            channel->BuildChain();
        return 0;
    }
    case kRemoteInput: {
        const auto* record = static_cast<const FennicChannelRecordT*>(arg);
        if (!record || !record->Input())
            return -100;
        FennicChannel* channel = GetChannelForHostIndex(static_cast<int>(record->HostChannel));
        if (!channel || !channel->SignalFrame)
            return -100;
        InstrumentInputT* selection = channel->GetInput24();
        const int index = selection->IndexOfInputID(record->Input()->GetChannelID());
        // An unknown input leaves the present selection as it was.
        if (index < 0)
            return -105;
        TFrame_SignalFyx* frame = channel->SignalFrame;
        frame->ComboBox_Inputs->SetItemIndex(index);
        // The handler is called directly, so the host's choice takes the same path as one made in
        // the box.
        frame->ComboBox_InputsChange(frame->ComboBox_Inputs);
        return 0;
    }
    case kRemoteTimeIndex: {
        const auto* record = static_cast<const FennicChannelRecordT*>(arg);
        if (!record)
            return -100;
        FennicChannel* channel = GetChannelForHostIndex(static_cast<int>(record->HostChannel));
        if (!channel || !channel->SignalFrame)
            return -100;
        InstrumentInputT* selection = channel->GetInput24();
        selection->SetActiveTimeIndex(static_cast<int>(record->Argument));
        TFrame_SignalFyx* frame = channel->SignalFrame;
        // The position in the list is read back from the selection, since the time index sent by
        // the host need not be the position in the box.
        frame->ComboBox_Measurand->SetItemIndex(selection->GetActiveMeasurandIndex());
        frame->ComboBox_MeasurandChange(frame->ComboBox_Measurand);
        return 0;
    }
    case kRemoteSamplesPerFrame: {
        const auto* record = static_cast<const FennicFrameSizeRecordT*>(arg);
        // The range is checked before the cast to int: 2147483647 still passes, 2147483648 is
        // refused. Zero is allowed.
        if (!record || record->SamplesPerFrame < 0 || record->SamplesPerFrame > INT32_MAX)
            return -100;
        HostSamplesPerFrame = static_cast<int>(record->SamplesPerFrame);
        ApplyHostFrameSize();
        return 0;
    }
    case kRemoteSampleRate: {
        const auto* record = static_cast<const FennicSampleRateRecordT*>(arg);
        if (!record || !record->SampleRate || !record->LowPass)
            return -100;
        const double rate = *record->SampleRate;
        const double lowPass = *record->LowPass;
        // A low pass of 0 is accepted, a rate of 0 is not.
        if (!Finite(rate) || rate <= 0.0 || !Finite(lowPass) || lowPass < 0.0)
            return -100;
        if (rate == InputSampleRate)
            return 0;
        InputSampleRate = rate;
        InputLowPass = lowPass;
        ApplyHostFrameSize();
        ApplyInputLowPass();
        UpdateProcessData();
        // UpdateStartEnabled stands first because it also has to refresh the start state when the
        // host is off. SwitchOn restarts an analyzer that is already running.
        if (UpdateStartEnabled() && HostSwitchedOn())
            SwitchOn();
        return 0;
    }
    case kRemoteAnalysisFmin:
    case kRemoteAnalysisFmax: {
        const auto* record = static_cast<const FennicFrequencyRecordT*>(arg);
        if (!record || !Finite(record->Frequency))
            return -100;
        if (code == kRemoteAnalysisFmin) {
            FftFrame->SetAnalysisFmin(record->Frequency);
            return 0;
        }
        FftFrame->SetAnalysisFmax(record->Frequency);
        // A new upper limit restarts the measurement like a new sample rate; a new lower limit has
        // already returned above without this.
        if (UpdateStartEnabled() && HostSwitchedOn())
            SwitchOn();
        return 0;
    }
    case 401:
        // Switching off comes first, so the chains are released while the channels still have
        // their remote sources.
        SwitchOff();
        if (MainInstrument)
            for (auto& channel : Channels)
                channel->RemoteSource = nullptr;
        return 0;
    case 408:
        // Only a request: SynchronizeStep carries it out near the end of its next complete cycle,
        // after the drawing.
        ExportRequest = true;
        return 0;
    case 500:
        // A stored result on the host's request, only where the results go to
        // files automatically: as a remote window the first method means
        // storing together with the host.
        if (ExportFrame && ExportFrame->RadioButton_ToFile &&
            ExportFrame->RadioButton_ToFile->Checked() &&
            (ExportFrame->GetStorageMethod() != StorageMethod::Manual || IsRemote()))
            ExportRequest = true;
        return 0;
    default:
        return TForm_VAZInstrument::VirtF(code, arg);
    }
}

bool TForm_Fennic::HostSwitchedOn() {
    // Without a host the answer is false, so the rate and Fmax commands do not start an analyzer
    // that stands alone.
    return MainInstrument && MainInstrument->InternalF(203, nullptr) != 0;
}

// ---------------------------------------------------------------- type

int TForm_Fennic::ApplyTypeNumber(unsigned typeNumber) {
    // The limit is tested while the number is still unsigned, because a huge value could turn
    // negative in the cast. ActivateInputs then accepts only its three types.
    if (typeNumber > 1000)
        return -100;
    return ActivateInputs(static_cast<int>(typeNumber));
}

// Cuts the window down to the features of the type: 410 keeps everything at level 2, 400 gets
// level 1 and 401 level 0. It expects complete lists and pages, since what is taken away is not
// brought back here.
int TForm_Fennic::ActivateInputs(int type) {
    if (type != 400 && type != 401 && type != 410)
        return -100;
    // Each deletion moves the next entry up to position 2, so deleting there four times removes 2
    // to 5 and keeps 0 and 1.
    if (type == 400 || type == 401) {
        // Modes 2 to 5 stand together from position 2 on.
        for (int k = 0; k < 4; ++k)
            cxComboBox_Mode->Items()->Delete(2);
        if (ComboBox_PeakListMode->Items()->Count() > 2)
            ComboBox_PeakListMode->Items()->Delete(2);
        TabSheet_Limits->SetTabVisible(false);
        HideOrderUnits();
        FeatureLevel = 1;
    }
    // Type 401 comes on top of the cuts above and lowers the level from 1 to 0, so this block has
    // to follow that one.
    if (type == 401) {
        TabSheet_Peak->SetTabVisible(false);
        TabSheet_Report->SetTabVisible(false);
        TabSheet_Output->SetTabVisible(false);
        FeatureLevel = 0;
    }
    if (type == 410)
        FeatureLevel = 2;
    // The storage methods depend on the level and are filled only after it is final.
    if (ExportFrame)
        ExportFrame->FillStorageMethods(FeatureLevel);

    // The brand controls are aligned again by ApplyCompany.
    VrWebLabel1->SetAlign(alNone);
    Label_Copyright->SetAlign(alNone);
    Image_Company->SetAlign(alNone);
    Label_Copyright->SetTop(Label_Copyright->Top() + 1);
    Image_Company->SetTop(Image_Company->Top() + 1);
    TypeNumber = type;
    ActivateInput(Channels[0]->GetInput24());
    // The caption is renewed before it is taken over as the title of the print job.
    SetCaption();
    ReportTree1->InstrumentID = type;
    ReportTree1->PrintJobTitle = Caption();
    return 0;
}

// ---------------------------------------------------------------- texts

void TForm_Fennic::Localize() {
    TForm_VAZInstrument::Localize();
    TranslateComponent(this, AnalyzerDomain);
    const UnicodeString channel = T(" Kanal ");
    const char* bound[5] = {"Sensor", "Signalquelle", "Messgröße", "Einheit", "Kennwert"};
    // The names lie in blocks of four, one per channel: b = 2 and k = 3 fill entry 10, the
    // measurand of channel 3. These are the entries 0 to 19; the single names follow from 20 to
    // 27.
    for (int b = 0; b < 5; ++b)
        for (int k = 1; k <= 4; ++k)
            ReportVariableNames[4 * b + k - 1] = T(bound[b]) + channel + IntToStr(k);
    const char* single[8] = {"FFT-Methode", "Datum",           "Zeit",      "Programmversion",
                             "Messgrafik",  "Amplitudenliste", "Messdatum", "Messzeit"};
    for (int s = 0; s < 8; ++s)
        ReportVariableNames[20 + s] = T(single[s]);
    if (BearingFrame)
        BearingFrame->Localize();
    if (ReportTree1)
        ReportTree1->Localize();
}

UnicodeString TForm_Fennic::FormatAxisValue(double x) {
    // The leading colons reach the free function; without them the method would call itself.
    return ::FormatAxisValue(x);
}

// ---------------------------------------------------------------- view

void TForm_Fennic::SetSettingsReadOnly(bool readOnly) {
    const bool e = !readOnly;
    if (Frame_Signals && Frame_Signals->PageControl_Signal) {
        TPageControl* pages = Frame_Signals->PageControl_Signal;
        // The pages are disabled one by one instead of the whole page control, so its tabs can
        // still be changed.
        for (int i = 0; i < pages->PageCount(); ++i)
            pages->Pages(i)->SetEnabled(e);
    }
    cxComboBox_Mode->SetEnabled(e);
    TabSheet_Trigger->SetEnabled(e);
    TabSheet_ExtendedFFT->SetEnabled(e);
    TabSheet_Display->SetEnabled(e);
    Chart1->SetEnabled(e);
    for (int i = 0; i < PageControl_Peak->PageCount(); ++i)
        PageControl_Peak->Pages(i)->SetEnabled(e);
    TabSheet_Limits->SetEnabled(e);
    TabSheet_Cursor->SetEnabled(e);
    TabSheet_DataTransfer->SetEnabled(e);
    ReportTree1->SetEnabled(e);
    Button_PrinterSettings->SetEnabled(e);
    TabSheet_Output->SetEnabled(e);
    Panel_NumChannels->SetEnabled(e);
    if (BearingFrame)
        BearingFrame->SetReadOnly(readOnly);
}

int TForm_Fennic::ExpandView() {
    // Expanded makes a repeated call do nothing, so growing here and shrinking in CompressView
    // always alternate.
    if (Expanded)
        return 0;
    Chart1->SetEnabled(Chart1->Enabled()); // layout bracket start (no redraw here)
    GrowForSettingsPagesOf(*this, T("<< Nur Anzeige"));
    Panel_Copyright->SetTop(1000);
    Chart1->Invalidate();
    Expanded = true;
    return 0;
}

int TForm_Fennic::CompressView() {
    if (!Expanded)
        return 0;
    ShrinkForSettingsPagesOf(*this, T("Erweitert >>"));
    Chart1->Invalidate();
    Expanded = false;
    return 0;
}

int TForm_Fennic::ApplyCompany(int brand) {
    ApplyBrandOf(*this, brand, 2002, Image_Company);
    return 0;
}

int TForm_Fennic::SetMI(TForm_VAZInstrument* main) {
    const int result = TForm_VAZInstrument::SetMI(main);
    // If the base refuses the main instrument, its code is passed on and the window does not enter
    // remote mode.
    if (result != 0)
        return result;
    EnterRemoteMode();
    UpdateCaption();
    return 0;
}

// ---------------------------------------------------------------- inputs

int TForm_Fennic::SetFilterOrder(std::uint8_t order) {
    // An unchanged order returns early and so does not interrupt a running measurement.
    if (order == FilterOrder)
        return 0;
    FilterOrder = order;
    UpdateProcessData();
    // SwitchOn switches off first, so the chains are built anew with the new order.
    if (SwitchedOn)
        SwitchOn();
    return 0;
}

int TForm_Fennic::SetInputList24(const std::vector<VAZInput*>& inputs) {
    TForm_VAZInstrument::SetInputList24(inputs);
    // All channels are refreshed, also those beyond NumChannels, so their status is right when
    // they are added later.
    for (auto& channel : Channels)
        channel->UpdateInputStatus(channel->AnalogInput());
    return 0;
}

int TForm_Fennic::SetInputList1(const std::vector<VAZInput*>& inputs) {
    TForm_VAZInstrument::SetInputList1(inputs);
    // The speed input belongs to channel 0, and its one selection fills the speed lists of all the
    // pages.
    InstrumentInputT* digital = Channels[0]->GetInput1();
    // The markers and bearing pages keep their own speed lists once they
    // exist; the order page and the window's list are filled here.
    if (ResamplingFrame)
        digital->UpdateInputBox(ResamplingFrame->ComboBox_SpeedInputs);
    if (digital && BearingFrame)
        digital->UpdateInputBox(BearingFrame->ComboBox_SpeedInputs);
    if (digital && FreqMarkersFrame)
        digital->UpdateInputBox(FreqMarkersFrame->ComboBox_SpeedInputs);
    digital->UpdateInputBox(ComboBox_SpeedInputs);
    return 0;
}

void TForm_Fennic::NotifyFrequencyRange() {
    if (!Channels[0]->AnalogInput())
        return;
    ApplyInputLowPass();
    // In mode 0 only the low pass is applied; the process data are left alone.
    if (AnalysisMode != 0)
        UpdateProcessData();
}

int TForm_Fennic::NotifydBChange(int kind) {
    for (auto& channel : Channels)
        if (channel->SignalFrame)
            channel->SignalFrame->OnDbReferenceChange(kind);
    return 0;
}

int TForm_Fennic::NotifySensorChangeCh(VAZInput* input, int channel) {
    // The channel number comes from the caller and is checked before it is used as an index. The
    // start state is refreshed even if no frame was told.
    if (channel >= 0 && channel < 4 && Channels[channel]->SignalFrame)
        Channels[channel]->SignalFrame->OnSensorChange(input);
    UpdateStartEnabled();
    return 0;
}

int TForm_Fennic::NotifyInputDescriptionChange(VAZInput* input) {
    for (auto& channel : Channels)
        channel->UpdateInputStatus(input);
    return 0;
}

int TForm_Fennic::NotifyOverload(VAZInput* input) {
    for (auto& channel : Channels)
        channel->UpdateOverload(input);
    return 0;
}

int TForm_Fennic::NotifyUnderload(VAZInput* input) {
    for (auto& channel : Channels)
        channel->UpdateUnderload(input);
    return 0;
}

int TForm_Fennic::NotifyGainChange(VAZInput* input) {
    for (auto& channel : Channels)
        if (channel->SignalFrame)
            channel->SignalFrame->OnGainChange(input);
    return 0;
}

int TForm_Fennic::NotifyAutoRangeChange(VAZInput* input) {
    for (auto& channel : Channels)
        if (channel->SignalFrame)
            channel->SignalFrame->OnAutoRangeChange(input);
    return 0;
}

int TForm_Fennic::ReconfigureInput(VAZInput* input) {
    // No channel number is given here, so every signal frame gets the input.
    for (auto& channel : Channels)
        if (channel->SignalFrame)
            channel->SignalFrame->OnSensorChange(input);
    UpdateStartEnabled();
    return 0;
}

int TForm_Fennic::NotifyChannelValidChange(VAZInput* input) {
    for (auto& channel : Channels)
        channel->UpdateValidity(input);
    return 0;
}

// ---------------------------------------------------------------- reporters

int TForm_Fennic::SetOutputList(const std::vector<OutputGenericT*>& outputs) {
    // Once destruction has begun, neither the base's list nor the output tree is touched.
    if (Destroying)
        return -105;
    TForm_VAZInstrument::SetOutputList(outputs);
    RefillAvailableOutputs(*this, TreeView_Outputs, OutputTree, OutputsRoot, 1, 4);
    // Cleared so that the states are sent again to the new outputs; SwitchOn does the same before
    // SendOutputState.
    OutputStatesSent = false;
    return 0;
}

int TForm_Fennic::NotifyOutputLoss(const std::vector<OutputGenericT*>& lost) {
    if (Destroying)
        return -105;
    // The outputs in use are checked only when the base answers 1.
    if (TForm_VAZInstrument::NotifyOutputLoss(lost) == 1)
        CheckUsedOutputs(OutputTree, UsedOutputs);
    return 0;
}

void TForm_Fennic::NotifyGlobalOutputOn() {
    OutputStatesSent = false;
}

void TForm_Fennic::RefreshBearingDB() {
    // Another window changed the user bearing table.
    if (AnalysisMode == 2 && BearingFrame)
        BearingFrame->RefreshUserTable();
}

// ---------------------------------------------------------------- switching

void TForm_Fennic::StartChannels() {
    // In mode 4 the channel with index 3 goes first, whatever NumChannels says, and the loop
    // leaves it out so that it is not prepared twice. With two channels the order is 3, 0, 1.
    // StopChannels and ProcessEndpointData follow the same scheme.
    if (AnalysisMode == 4)
        Channels[3]->PrepareMeasurement();
    for (int i = 0; i < NumChannels && i < 4; ++i)
        if (!(AnalysisMode == 4 && i == 3))
            Channels[i]->PrepareMeasurement();
}

void TForm_Fennic::StopChannels() {
    // The present mode and channel count decide what is released. They must still be those of the
    // start, so switch off before changing either.
    if (AnalysisMode == 4)
        Channels[3]->ReleaseChain();
    for (int i = 0; i < NumChannels && i < 4; ++i)
        if (!(AnalysisMode == 4 && i == 3))
            Channels[i]->ReleaseChain();
}

// Also serves as the restart after a changed setting: a running analyzer is switched off first and
// then set up from the beginning.
int TForm_Fennic::SwitchOn() {
    // Overflows and invalid operations in the chains give infinities and
    // NaNs, never traps.
    fedisableexcept(FE_ALL_EXCEPT);
    if (!UpdateStartEnabled()) {
        // When starting is not possible, the button goes back to the real state, since a click may
        // already have changed it.
        VrPowerButton1->SetActive(SwitchedOn);
        return 0;
    }
    if (SwitchedOn)
        SwitchOff();
    // A countdown left over from the last run must not delay this one.
    TimerPanel1->RemainingTime = 0;
    UpdateDisplayResolution();
    ConnectTriggerChain();
    ResetLostMeasuringTime();
    // With an armed trigger the channels wait; SynchronizeStep starts them when the countdown has
    // ended.
    if (!TriggerArmed)
        StartChannels();
    UpdateSpeedChain();
    if (AnalysisMode == 2 && BearingFrame)
        BearingFrame->TakeMeasuredSpeed();
    UpdateEnvelopeFactor();
    // Set only after the chains stand, because SynchronizeStep works as soon as this is true, and
    // before the notification that reports it.
    SwitchedOn = true;
    SendOnOffNotification();
    ShowRunning();
    CheckBox_Cursor_ActiveClick(CheckBox_Cursor1_Active);
    CheckBox_Cursor_ActiveClick(CheckBox_Cursor2_Active);
    TriggerLevelValue = 0.0;
    UpdateTriggerLevelDisplay();
    OutputStatesSent = false;
    SendOutputState();
    if (ExportFrame)
        ExportFrame->UpdateStorageTimer();
    DisplayCounter = 0;
    // Results of the last run must not pass for new ones. In trigger mode 2 a leftover flag could
    // make SynchronizeStep switch off again at once.
    for (int i = 0; i < NumChannels && i < 4; ++i)
        for (int k = 0; k < 5; ++k)
            if (FFTDataT* set = Channels[i]->ResultSet(k))
                set->NewData = false;
    Settled = false;
    return 0;
}

int TForm_Fennic::SwitchOff() {
    if (!SwitchedOn)
        return 0;
    // Cleared before the notification and the release, so whoever asks in between finds the
    // analyzer off.
    SwitchedOn = false;
    SendOnOffNotification();
    StopChannels();
    RemoveSpeedChain();
    // The endpoint is only taken off its parent and stays for the next start; the module pointer
    // is dropped.
    if (TriggerEndpoint)
        TriggerEndpoint->DisconnectFromParent();
    TriggerModule = nullptr;
    if (ExportFrame)
        ExportFrame->StopStorageTimer();
    ShowStopped();
    UpdateTriggerLevelDisplay();
    // In mode 0 the visible range decides the analysis range.
    if (AnalysisMode == 0)
        FftFrame->AnalysisFmax = FreqConstraints->max * UnitToHz;
    DisplayCounter = 0;
    return 0;
}

bool TForm_Fennic::Synchronize() {
    return SynchronizeStep() == 0;
}

// One display cycle: the base's step, the trigger countdown, the slower numeric displays, the work
// on a new result, a pending export, and last the clearing of the flags. A return on the way
// leaves an export request pending for a later cycle.
int TForm_Fennic::SynchronizeStep() {
    if (!SwitchedOn)
        return 0;
    // When the base's step fails, the sample counters restart and the results no longer count as
    // present, so older data are not taken for valid.
    if (!TForm_VAZInstrument::Synchronize()) {
        for (int i = 0; i < NumChannels && i < 4; ++i) {
            Channels[i]->SampleCounter = 0;
            for (int k = 0; k < 5; ++k)
                if (FFTDataT* set = Channels[i]->ResultSet(k))
                    set->HasData = false;
        }
        return 0;
    }

    // Pre-trigger countdown of the analog trigger path; a path armed with no
    // time to settle starts its channels at once.
    if (TriggerMode != 0 && RadioButton_analog->Checked() &&
        (TimerPanel1->RemainingTime > 0 || TriggerArmed)) {
        // Each cycle takes off one frame's time, 0.04 s at 25 frames per second. Without a frame
        // rate the whole rest is taken at once, which avoids dividing by zero.
        if (TimerPanel1->RemainingTime > 0)
            TimerPanel1->Clock(FrameRate > 0.0f ? 1.0 / FrameRate : TimerPanel1->RemainingTime);
        // While time is left, the rest of the cycle is skipped, including drawing and export.
        if (TimerPanel1->RemainingTime > 0) {
            UpdateTriggerLevelDisplay();
            return 0;
        }
        TriggerArmed = false;
        Settling = false;
        // The trigger channel is used as an index and may be out of range; the channels then start
        // without this connection.
        if (TriggerChannel >= 0 && TriggerChannel < 4)
            Channels[TriggerChannel]->ConnectAnalogTrigger();
        StartChannels();
    }

    // With a value of 5 the counter runs 1, 2, 3, 4, 0, so the numbers are refreshed in every
    // fifth cycle. A value of 1 or less refreshes them in every cycle.
    if (++DisplayCounter >= FramesPerNumericUpdate)
        DisplayCounter = 0;
    if (DisplayCounter == 0) {
        for (int i = 0; i < NumChannels && i < 4; ++i)
            Channels[i]->RefreshDisplay();
        UpdateTriggerLevelDisplay();
        if (ResamplingFrame)
            ResamplingFrame->ShowSpeed(Speed);
    }

    // Channel 0 decides for all channels whether there is something new to show.
    const FFTDataT* current = Channels[0]->CurrentResult;
    if (current && current->NewData) {
        // Throttling leaves out only the redraw of the channels; readouts, peak lists and
        // triggered storage go on.
        if (!Throttled)
            RedrawAllChannels();
        UpdateCursorReadouts();
        for (int i = 0; i < NumChannels && i < 4; ++i)
            Channels[i]->UpdatePeakList();
        UpdateSettling();
        if (PeakMarks)
            PxDataGrid_PeakList->Invalidate();
        UpdateTriggerLevelDisplay();
        if (TriggerMode != 0 && ExportFrame &&
            ExportFrame->GetStorageMethod() == StorageMethod::Trigger)
            ExportFrame->TriggerStorage();
        // A single measurement ends here, after its result has been shown and handed to the
        // storage. An export request is still served below.
        if (TriggerMode == 2)
            SwitchOff();
    }

    // Placed after the drawing, so the copy shows the newest result.
    if (ExportRequest) {
        BitBtn_CopyClick(nullptr);
        ExportRequest = false;
    }

    // The flags are cleared last because the steps above read them. With an order axis only the
    // order result is cleared, and the other sets keep their flags.
    for (int i = 0; i < NumChannels && i < 4; ++i) {
        if (OrderAxis) {
            if (FFTDataT* set = Channels[i]->ResultSet(FennicChannel::kOrder))
                set->NewData = false;
            continue;
        }
        for (int k = 0; k < 5; ++k)
            if (FFTDataT* set = Channels[i]->ResultSet(k))
                set->NewData = false;
    }
    return 0;
}

// ---------------------------------------------------------------- endpoints

int TForm_Fennic::ProcessEndpointData(VAZEndpoint* endpoint) {
    // The channels are offered every endpoint first; the window then handles its own two, speed
    // and trigger.
    if (!endpoint)
        return -100;
    if (AnalysisMode == 4)
        Channels[3]->ProcessEndpointData(endpoint);
    for (int i = 0; i < NumChannels && i < 4; ++i)
        if (!(AnalysisMode == 4 && i == 3))
            Channels[i]->ProcessEndpointData(endpoint);

    if (endpoint == SpeedEndpoint) {
        unsigned count = 0;
        const auto* values =
            static_cast<const double*>(endpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, count));
        // An empty buffer keeps the last speed, which is still passed on to the frames.
        if (values && count > 0)
            Speed = values[0];
        if (MarkersFrame)
            MarkersFrame->SetSpeed(Speed);
        if (BearingFrame && AnalysisMode == 2)
            BearingFrame->UpdateSpeed();
    }
    if (endpoint == TriggerEndpoint) {
        unsigned count = 0;
        const auto* words =
            static_cast<const std::uint16_t*>(endpoint->GetOutBuffer(VAZ_DT_DIGITAL, count));
        // Without data the trigger level stays as it was.
        if (!words || count == 0)
            return -105;
        // One nonzero word in the block is enough: 0, 0, 4 gives 1.0.
        TriggerLevelValue =
            std::any_of(words, words + count, [](std::uint16_t w) { return w != 0; }) ? 1.0 : 0.0;
    }
    return 0;
}

// ---------------------------------------------------------------- export

int TForm_Fennic::ExportData(int kind) {
    if (kind == 0)
        return ExportBlock();
    // 1 the clipboard, 2 a file, in the format the export frame shows.
    if ((kind == 1 || kind == 2) && ExportFrame)
        ExportFrame->Export(kind);
    return 0;
}

// The block of command 406 (0) in the manager's area given with command 109:
// four ints (4, 2, columns, lines), then the columns of single floats.
int TForm_Fennic::ExportBlock() {
    if (!RemoteControlMemory)
        return -105;
    const bool phase = ComboBox_PhaseSize->ItemIndex() > 0;
    const int channels = std::clamp(NumChannels, 0, 4);
    // Two channels take 3 columns without phase (abscissa and two amplitudes) and 5 with it, each
    // phase directly behind its amplitude.
    const int columns = phase ? 2 * channels + 1 : channels + 1;
    const double factor = GetFrequencyUnitFactor();
    // The axis shows the display unit while the lines are counted in Hz, so the visible limits are
    // converted.
    const double lo = Chart1->BottomAxis()->Minimum() * factor;
    const double hi = Chart1->BottomAxis()->Maximum() * factor;
    auto linesOf = [&](FennicChannel* channel) {
        const FFTDataT* set = channel->CurrentResult;
        if (!set || !set->Data)
            return 0;
        return std::max(0, CountLinesInRange(*set->Data, lo, hi));
    };
    // Channel 0 sets the number of rows for all columns. Without a result there it is 0, and the
    // block is only the header.
    const int n = linesOf(Channels[0].get());

    // The area has to hold 16 bytes of header and 4 bytes per value: 5 columns of 400 lines need
    // 8016 bytes.
    auto* out = static_cast<std::byte*>(RemoteControlMemory);
    const std::int32_t head[4] = {4, 2, columns, n};
    std::memcpy(out, head, sizeof head);
    float* column = reinterpret_cast<float*>(out + sizeof head);
    // Zeros stay where a channel has fewer lines than channel 0 or no result at all.
    std::fill(column, column + static_cast<std::size_t>(columns) * n, 0.0f);

    // Each channel fills its own rows; only the first n reach the block.
    std::vector<float> x, a, p;
    for (int i = 0; i < channels; ++i) {
        FennicChannel* channel = Channels[i].get();
        // The buffers have the channel's own length, which may be more than n, so it cannot write
        // straight into the block without running into the next column.
        const int own = linesOf(channel);
        x.assign(own, 0.0f);
        a.assign(own, 0.0f);
        p.assign(own, 0.0f);
        if (own > 0)
            channel->FillExportColumns(x.data(), a.data(), phase ? p.data() : nullptr);
        const int rows = std::min(own, n);
        // The abscissa is taken from channel 0 alone and stands for all columns.
        if (i == 0)
            std::copy_n(x.begin(), rows, column);
        // The block is stored column by column. For the second channel with phase this gives
        // amplitude column 3 and phase column 4; at 400 lines they start at the values 1200 and
        // 1600.
        const int ampColumn = phase ? 1 + 2 * i : 1 + i;
        std::copy_n(a.begin(), rows, column + static_cast<std::size_t>(ampColumn) * n);
        if (phase)
            std::copy_n(p.begin(), rows, column + static_cast<std::size_t>(ampColumn + 1) * n);
    }
    return 0;
}
