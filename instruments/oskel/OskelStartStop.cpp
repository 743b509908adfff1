// Start and stop of the oscilloscope, the record timing they fix, the
// memory-depth bounds applied to edits and channels, and what the remote
// analyzers are told about record length and frequency range.
#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelMemoryDepth.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"
#include "OskelTiming.h"
#include "OskelTrigger.h"

#include "FennicRemote.h"
#include "OutputGeneric.h"
#include "RemoteInstrument.h"
#include "VAZDecimCascade.h"
#include "VAZEndpoint.h"
#include "VAZFFT.h"
#include "VAZSpectra.h"

#include <algorithm>
#include <cfenv>
#include <vector>

using oskel::T;

namespace {

// The shown channels that exist, in index order.
std::vector<OskelChannel*> ShownChannels(const TForm_Oskel& window) {
    // The pointers are borrowed: the window's channels array keeps ownership, so the list is for
    // use within one call and must not outlive a change of the channels.
    std::vector<OskelChannel*> shown;
    // Bounds the index to 0 ... 3 whatever channelCount holds; a negative count gives an empty
    // list.
    const int count = std::clamp(window.channelCount, 0, 4);
    for (int i = 0; i < count; ++i) {
        if (window.channels[i])
            shown.push_back(window.channels[i].get());
    }
    return shown;
}

// The lowest lower band limit (or the highest upper one) of the shown
// channels to the remote analyzers under the code.
void SendBandLimit(TForm_Oskel& window, int code, bool upper) {
    const std::vector<OskelChannel*> shown = ShownChannels(window);
    // The first shown channel supplies the starting value, so without its panel nothing is sent,
    // even if later channels have one.
    if (!window.RemoteInstruments || shown.empty() || shown.front()->signalFrame == nullptr)
        return;
    auto limit = [upper](const TFrame_SignalOsk* frame) {
        return upper ? frame->Fmax() : frame->Fmin();
    };
    FennicFrequencyRecordT record{limit(shown.front()->signalFrame)};
    for (OskelChannel* channel : shown) {
        if (channel->signalFrame == nullptr)
            continue;
        const double value = limit(channel->signalFrame);
        // With lower limits of 10 and 20 Hz the remotes get 10; with upper limits of 1000 and 5000
        // Hz they get 5000. The range sent therefore covers each shown channel that has a panel.
        record.Frequency = upper ? std::max(record.Frequency, value)
                                 : std::min(record.Frequency, value);
    }
    window.RemoteInstruments->SendMessageToRIs(code, &record);
}

} // namespace

// ---- record timing ----

void TForm_Oskel::ComputeRecordTiming() {
    if (memSizeFrame == nullptr)
        return;
    // Freezes the edits into the fields that the rest of a start reads, so it must run before the
    // lost-time limit and the dominant-frequency spectrum are worked out. With the 2n box ticked,
    // powerOfTwoSamples from the last ExtendPosttriggerTo2n goes in as it stands; it is not
    // recounted here.
    const oskel::RecordTimingT timing = oskel::ComputeRecordTiming(
        memSizeFrame->GetSampleRate(), VrNumEdit_Pretrigger->Value(),
        VrNumEdit_Posttrigger->Value(), CheckBox_2n->Checked(), powerOfTwoSamples);
    sampleIntervalMs = timing.sampleIntervalMs;
    pretriggerTime = timing.pretriggerTime;
    posttriggerTime = timing.posttriggerTime;
    pretriggerSamples = timing.pretriggerSamples;
    posttriggerSamples = timing.posttriggerSamples;
    recordSamples = timing.recordSamples;
}

double TForm_Oskel::ExtendPosttriggerTo2n() {
    if (memSizeFrame == nullptr)
        return VrNumEdit_Posttrigger->Value();
    // Only the sample count is stored; the caller has to write the returned milliseconds into the
    // post-trigger edit. When the extension does not fit the edit's limits, samples is the plain
    // length and the entered time comes back unchanged.
    const oskel::PowerOfTwoRecordT record = oskel::PowerOfTwoRecord(
        memSizeFrame->GetSampleRate(), VrNumEdit_Pretrigger->Value(),
        VrNumEdit_Posttrigger->Value(), VrNumEdit_Posttrigger->MinValue(),
        VrNumEdit_Posttrigger->MaxValue());
    powerOfTwoSamples = record.samples;
    return record.posttriggerMs;
}

void TForm_Oskel::ApplyMemoryDepth() {
    if (memSizeFrame == nullptr)
        return;
    const TFrame_MemSize::SelectionT selection = memSizeFrame->GetSelection();
    bool changed = false;
    for (OskelChannel* channel : ShownChannels(*this)) {
        if (channel->signalFrame != nullptr &&
            channel->signalFrame->SetLimits(selection.maxFrequency, selection.maxAverages))
            changed = true;
    }

    const double preMax = selection.maxPretriggerTime * 1000.0;
    const double postMax = selection.maxPosttriggerTime * 1000.0;
    // Both times are read before the new maxima are set, so that a value altered by them or by the
    // extension below shows up in the comparison.
    const double pre = VrNumEdit_Pretrigger->Value();
    const double post = VrNumEdit_Posttrigger->Value();
    VrNumEdit_Pretrigger->SetMaxValue(preMax);
    VrNumEdit_Posttrigger->SetMaxValue(postMax);
    // A power-of-two record counted at another rate would not be the record
    // the times show: it is counted anew at this rate. The times mostly stay
    // (halving the rate halves the count), so the remotes are told the new
    // length here when no edit changed.
    const int extendedBefore = powerOfTwoSamples;
    const bool extended = CheckBox_2n != nullptr && CheckBox_2n->Checked();
    // Has to follow SetMaxValue, because the extension is fitted to the edit's current maximum.
    // Example without pre-trigger: 102.4 ms are 1024 samples at 10000 Hz and 512 at 5000 Hz, so
    // the time stays while the length changes.
    if (extended)
        VrNumEdit_Posttrigger->SetValue(ExtendPosttriggerTo2n());
    const bool timesChanged =
        VrNumEdit_Pretrigger->Value() != pre || VrNumEdit_Posttrigger->Value() != post;
    const bool lengthChanged = extended && powerOfTwoSamples != extendedBefore;
    if (timesChanged)
        changed = true;
    // Each acts only when its edit's value changed.
    VrNumEdit_PretriggerExit(nullptr);
    VrNumEdit_PosttriggerExit(nullptr);
    if (lengthChanged && !timesChanged)
        SendRecordLength();

    SendSampleRate();

    if (!changed)
        return;
    if (displayMode == 1) {
        // In this display mode only the orbit chart is emptied; the channels' data and the time
        // axis are left alone.
        if (orbitChartFrame != nullptr)
            orbitChartFrame->Clear();
        return;
    }
    for (OskelChannel* channel : ShownChannels(*this))
        channel->ClearData();
    if (timeConstraints) {
        // The trigger instant is time 0, so the pre-trigger part lies on the negative side. Maxima
        // of 500 and 1500 ms give an axis from -500 to 1500 and a widest view of 2000 ms.
        timeConstraints->min = -preMax;
        timeConstraints->max = postMax;
        timeConstraints->set_max_range(preMax + postMax);
    }
    if (timeNavigator) {
        timeNavigator->auto_scale();
        timeNavigator->obey_constraints();
    }
    RefreshTimeAxis();
}

// ---- remote analyzers ----

void TForm_Oskel::SendRecordLength() {
    if (!RemoteInstruments || memSizeFrame == nullptr)
        return;
    FennicFrameSizeRecordT record;
    // The length is counted from the edits rather than taken from recordSamples, which
    // ComputeRecordTiming refreshes only when it runs; an edit made since then would otherwise go
    // out with the old length.
    record.SamplesPerFrame = CheckBox_2n->Checked()
                                 ? powerOfTwoSamples
                                 : oskel::PlainRecordSamples(memSizeFrame->GetSampleRate(),
                                                             VrNumEdit_Pretrigger->Value(),
                                                             VrNumEdit_Posttrigger->Value());
    RemoteInstruments->SendMessageToRIs(kRemoteSamplesPerFrame, &record);
}

void TForm_Oskel::SendSampleRate() {
    if (!RemoteInstruments || memSizeFrame == nullptr)
        return;
    // Valid for the duration of the call only.
    const double rate = memSizeFrame->GetSampleRate();
    const double maxFrequency = memSizeFrame->GetMaxFrequency();
    FennicSampleRateRecordT record{&rate, &maxFrequency};
    RemoteInstruments->SendMessageToRIs(kRemoteSampleRate, &record);
}

void TForm_Oskel::SendHighPassMinimum() {
    SendBandLimit(*this, kRemoteAnalysisFmin, false);
}

void TForm_Oskel::SendLowPassMaximum() {
    SendBandLimit(*this, kRemoteAnalysisFmax, true);
}

// ---- dominant frequency ----

int TForm_Oskel::ConnectDominantFrequency() {
    // The cast gives null both without a trigger channel and for a trigger that is not an
    // OskelChannel; the first channel is then analysed instead.
    OskelChannel* source = dynamic_cast<OskelChannel*>(triggerChannel);
    if (source == nullptr)
        source = channels[0].get();
    if (source == nullptr || source->chainEnd == nullptr || frequencyEndpoint == nullptr)
        return -100;
    VAZModule* module = source->chainEnd;
    const double upper = source->signalFrame != nullptr ? source->signalFrame->Fmax() : 0.0;
    // The low pass is put in only when the rate can be reduced by a factor of at least 2 for the
    // channel's upper band limit. Otherwise the FFT is connected straight to the end of the chain.
    if (TVRTPFIRd::GetDownFactor(module->GetSampleRate(), upper) > 1) {
        TVRTPFIRd* lowPass = nullptr;
        if (VAZAutoConnect(lowPass, module, upper) < 0 || lowPass == nullptr)
            return -100;
        module = lowPass;
    }
    TVRFFT* fft = nullptr;
    if (VAZAutoConnect(fft, module, oskel::SpectrumResolution(pretriggerTime, posttriggerTime),
                       VAZ_WIN_FLATTOP) < 0 ||
        fft == nullptr)
        return -100;
    VAZMag* magnitude = nullptr;
    if (VAZAutoConnect(magnitude, fft) < 0 || magnitude == nullptr)
        return -100;
    // The mask has one bit per input of the endpoint, and just its native one is set: input 2
    // gives 4.
    const auto mask = static_cast<unsigned char>(1u << frequencyEndpoint->GetNativeInput());
    return magnitude->ConnectChildModule(frequencyEndpoint, mask, false);
}

// ---- start conditions ----

void TForm_Oskel::SetLostTimeLimit() {
    std::vector<oskel::StatisticsUseT> uses;
    for (OskelChannel* channel : ShownChannels(*this)) {
        const TFrame_SignalOsk* frame = channel->signalFrame;
        if (frame != nullptr && frame->CheckBox_Stat != nullptr && frame->VrNumEdit_Stat != nullptr)
            uses.push_back({frame->CheckBox_Stat->Checked(), frame->VrNumEdit_Stat->Value()});
    }
    // The countdown is read from the timer panel, so the panel must already hold the settle time
    // of this start. With 2 s left, 10 averages and a record of 0.5 s the limit is 2 + 10 x 0.5 =
    // 7 s.
    const double countdown = TimerPanel1 != nullptr ? std::max(0.0, TimerPanel1->RemainingTime) : 0.0;
    MaxMeasuringTime = oskel::LostTimeLimit(countdown, uses, pretriggerTime + posttriggerTime);
    MeasuringTime = 0.0;
}

void TForm_Oskel::UpdateStartEnabled() {
    // A start needs a finished memory-depth calculation that is not exceeded and, in x-y mode, the
    // same quantity on the orbit's signals.
    bool allowed = memSizeFrame != nullptr && memSizeFrame->Finished() &&
                   !memSizeFrame->Exceeded();
    if (displayMode == 1 && signalOrbitFrame != nullptr && !signalOrbitFrame->IsSameQuantity())
        allowed = false;
    // A running scope is stopped as soon as its conditions no longer hold, before the button is
    // disabled.
    if (IsRunning() && !allowed)
        SwitchOff();
    if (VrPowerButton1 != nullptr)
        VrPowerButton1->SetEnabled(allowed);
}

// ---- start and stop ----

void TForm_Oskel::ShowRunning() {
    VrPowerButton1->SetCaption(T("Stop"));
    VrPowerButton1->SetActive(true);
    SetOutputsActive(usedOutputs, true);
    for (OskelChannel* channel : ShownChannels(*this))
        channel->ShowActiveState();
    if (digitalChannel)
        digitalChannel->ShowReady();
}

void TForm_Oskel::ShowStopped() {
    VrPowerButton1->SetCaption(T("Start"));
    // Reads SwitchedOn, so the flag must be cleared before this is called, as SwitchOff does.
    VrPowerButton1->SetActive(SwitchedOn);
    if (TimerPanel1 != nullptr)
        TimerPanel1->Hide();
    SetOutputsActive(usedOutputs, false);
    for (OskelChannel* channel : ShownChannels(*this))
        channel->ShowInactiveState();
    if (digitalChannel)
        digitalChannel->ShowInactive();
}

int TForm_Oskel::SwitchOn() {
    // Bad samples become infinities or NaN rather than traps for the whole run.
    fedisableexcept(FE_ALL_EXCEPT);
    // A start while running is a restart: the old chains are detached first, so that BuildChain
    // below does not meet channels still connected from the previous run.
    if (SwitchedOn)
        SwitchOff();
    ResetEvaluation();
    ComputeRecordTiming();
    if (displayMode == 0) {
        RefreshTimeAxis();
        if (Chart1 != nullptr)
            Chart1->Invalidate();
    } else if (orbitChartFrame != nullptr) {
        orbitChartFrame->Reset();
    }
    synchronised = false;

    double settle = 0.0;
    for (OskelChannel* channel : ShownChannels(*this)) {
        channel->BuildChain();
        // The slowest channel decides: settle times of 0.5 and 3 s give a countdown of 3 s for
        // all. The value is read after BuildChain, which belongs to the same start.
        settle = std::max(settle, channel->settleTime);
    }
    if (TimerPanel1 != nullptr) {
        TimerPanel1->Set(settle);
        settled = TimerPanel1->RemainingTime <= 0.0;
    } else {
        // Without a timer panel nothing would count the settling down, so the scope counts as
        // settled at once.
        settled = true;
    }
    SetLostTimeLimit();

    if (triggerChannel != nullptr) {
        triggerChannel->ConnectDisplay();
        triggerChannel->ResetStatus();
    }
    if (displayMode == 0)
        ConnectDominantFrequency();

    SwitchedOn = true;
    SendOnOffNotification();
    ShowRunning();
    SendOutputState();
    cycleCounter = 0;
    if (ChartTool_UpdateLine != nullptr)
        ChartTool_UpdateLine->SetActive(false);
    if (RemoteInstruments)
        RemoteInstruments->SendMessageToRIs(400, nullptr);
    return 0;
}

int TForm_Oskel::SwitchOff() {
    // Makes repeated calls harmless: notifications and the remote message go out once per stop.
    if (!SwitchedOn)
        return 0;
    // Cleared first, since ShowStopped further down takes the button's state from it.
    SwitchedOn = false;
    SendOnOffNotification();
    // The endpoint may have no parent, as it is connected only in display mode 0 and
    // ConnectDominantFrequency can give up early.
    if (frequencyEndpoint != nullptr && frequencyEndpoint->GetParent() != nullptr)
        frequencyEndpoint->DisconnectFromParent();
    for (OskelChannel* channel : ShownChannels(*this)) {
        channel->Detach();
        channel->ShowInactiveState();
    }
    if (triggerChannel != nullptr)
        triggerChannel->Detach();
    if (RemoteInstruments)
        RemoteInstruments->SendMessageToRIs(401, nullptr);
    ShowStopped();
    cycleCounter = 0;
    if (Timer_Storage != nullptr)
        Timer_Storage->SetEnabled(false);
    return 0;
}
