// The analyzers this window opens as its remote windows: spectra of every
// channel, or transfer functions of channels 2 to n against channel 1. Once
// open, the analyzer is driven only by the command codes this window sends.
#include "OskelForm.h"

#include "OskelChannel.h"
#include "OskelSignalFrame.h"
#include "RemoteInstrument.h"

#include <vector>

namespace {

constexpr unsigned kTransferType = 410;

} // namespace

void TForm_Oskel::BindRemoteHandlers() {
    if (SpeedButton_FFT)
        SpeedButton_FFT->OnClick = [this](TObject* sender) { SpeedButton_FFTClick(sender); };
    if (SpeedButton_FRF)
        SpeedButton_FRF->OnClick = [this](TObject* sender) { SpeedButton_FRFClick(sender); };
}

unsigned TForm_Oskel::RemoteSpectrumType() const {
    switch (TypeNumber) {
    case 301:
        return 401;
    case 300:
        return 400;
    case 310:
        return kTransferType;
    default:
        return 0;
    }
}

unsigned TForm_Oskel::RemoteSpectrumFallbackType() const {
    return TypeNumber == 300 ? kTransferType : 0;
}

void TForm_Oskel::CloseRemoteAnalyzers() {
    if (!RemoteInstruments)
        return;
    std::vector<TForm_VAZInstrument*> windows;
    while (TForm_VAZInstrument* window = RemoteInstruments->GetFirstRI()) {
        RemoteInstruments->ForgetRI(window);
        windows.push_back(window);
    }
    // The windows are released later; detached now, none of them reports
    // its end into an analyzer opened in the meantime.
    for (TForm_VAZInstrument* window : windows) {
        if (window->MainInstrument == this)
            window->UnSetMI();
        window->Close();
    }
    UpdateTriggerTimingOptions();
    if (CheckBox_2n && CheckBox_2n->Checked())
        CheckBox_2n->SetChecked(false);
}

void TForm_Oskel::SpeedButton_FFTClick(TObject* /*Sender*/) {
    if (!SpeedButton_FFT || !RemoteInstruments)
        return;
    if (!SpeedButton_FFT->Down()) {
        CloseRemoteAnalyzers();
        return;
    }
    // Only one remote mode at a time: a transfer-function analyzer goes
    // first, and its channel roles with it.
    if (SpeedButton_FRF && SpeedButton_FRF->Down())
        SpeedButton_FRF->SetDown(false);
    SpeedButton_FRFClick(nullptr);
    UpdateChannelButtons();

    unsigned type = RemoteSpectrumType();
    TForm_VAZInstrument* analyzer = type != 0 ? RemoteInstruments->CreateRI(type) : nullptr;
    if (!analyzer && RemoteSpectrumFallbackType() != 0) {
        type = RemoteSpectrumFallbackType();
        analyzer = RemoteInstruments->CreateRI(type);
    }
    if (!analyzer) {
        SpeedButton_FFT->SetDown(false);
        return;
    }
    RemoteInstruments->AddRI(type, analyzer);
    const bool wasRunning = SwitchedOn;
    if (wasRunning)
        SwitchOff();
    // The analyzer starts with one channel.
    ConnectRemoteAnalyzer(analyzer, type, channelCount - 1, wasRunning);
}

void TForm_Oskel::SpeedButton_FRFClick(TObject* /*Sender*/) {
    if (!SpeedButton_FRF || !RemoteInstruments)
        return;
    if (!SpeedButton_FRF->Down()) {
        CloseRemoteAnalyzers();
        for (auto& channel : channels)
            if (channel)
                channel->RestoreLabels();
        UpdateChannelButtons();
        return;
    }
    if (SpeedButton_FFT && SpeedButton_FFT->Down())
        SpeedButton_FFT->SetDown(false);
    SpeedButton_FFTClick(nullptr);

    // A transfer function needs an excitation and a response channel; the
    // added one copies the settings of the one before it.
    if (channelCount < 2)
        Button_AddChannelClick(SpeedButton_FRF);
    if (channelCount < 2) {
        SpeedButton_FRF->SetDown(false);
        UpdateChannelButtons();
        return;
    }
    UpdateChannelButtons();

    TForm_VAZInstrument* analyzer = RemoteInstruments->CreateRI(kTransferType);
    if (!analyzer) {
        SpeedButton_FRF->SetDown(false);
        UpdateChannelButtons();
        return;
    }
    RemoteInstruments->AddRI(kTransferType, analyzer);
    const bool wasRunning = SwitchedOn;
    if (wasRunning)
        SwitchOff();
    for (auto& channel : channels)
        if (channel)
            channel->SetTransferLabels();
    // One analyzer channel per response channel.
    ConnectRemoteAnalyzer(analyzer, kTransferType, channelCount - 2, wasRunning);
}

void TForm_Oskel::ConnectRemoteAnalyzer(TForm_VAZInstrument* analyzer, unsigned type,
                                        int channelsToAdd, bool wasRunning) {
    // The analyzer asks back (code 209) which analysis it runs.
    analyzer->SetMI(this);

    UpdateTriggerTimingOptions();
    // The analyzer needs a record of 2^n samples.
    if (CheckBox_Posttrigger)
        CheckBox_Posttrigger->SetChecked(false);
    if (CheckBox_2n)
        CheckBox_2n->SetChecked(true);
    if (PageControl_Settings && TabSheet_Trigger)
        PageControl_Settings->SetActivePage(TabSheet_Trigger);
    analyzer->AlignToInstrument(this);

    for (int i = 0; i < channelsToAdd; ++i)
        RemoteInstruments->AddChannelAtRIs(type);
    for (int i = 0; i < channelCount; ++i)
        if (OskelChannel* channel = GetChannel(i); channel && channel->signalFrame) {
            channel->signalFrame->SendInput();
            channel->signalFrame->SendTimeIndex();
        }

    ApplyMemoryDepth();
    if (OskelChannel* first = GetChannel(0); first && first->signalFrame) {
        first->signalFrame->FmaxChanged(true);
        first->signalFrame->FminChanged(true);
    }
    VrNumEdit_PosttriggerExit(nullptr);
    if (wasRunning)
        SwitchOn();
}
