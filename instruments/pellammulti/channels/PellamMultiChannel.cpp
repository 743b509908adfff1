#include "PellamMultiChannel.h"

#include "VAZEndpoint.h"
#include "VAZModule.h"

#if __has_include("PellamMultiForm.h")
#include "PellamMultiForm.h"
#define PELLAM_MULTI_CHANNEL_HAS_WINDOW 1
#endif

namespace {
TForm_VAZInstrument* BaseWindow(TForm_PellamMulti* owner) {
#ifdef PELLAM_MULTI_CHANNEL_HAS_WINDOW
    return owner;
#else
    (void)owner;
    return nullptr;
#endif
}
} // namespace

void VAZDataConsumerT::Release() {
    if (Module != nullptr)
        Module->DisconnectFromParent();
}

int VAZDataConsumerSingleRefValueT::Consume() {
    if (Module == nullptr)
        return -110;
    unsigned int count = 0;
    auto* values = static_cast<const double*>(Module->GetOutBuffer(VAZ_DT_DOUBLE, count));
    if (values == nullptr || count == 0)
        return -110;
    Target = Module->GetSIMultiplier() * values[0];
    return 0;
}

PellamMultiChannel::PellamMultiChannel(TForm_PellamMulti* owner)
    : InstrumentChannelT(BaseWindow(owner)), Window(owner) {}

PellamMultiChannel::~PellamMultiChannel() = default;

void PellamMultiChannel::FlashCallback(bool on) {
    FlashPhase = on;
}

VAZInput* PellamMultiChannel::EngineInput() const {
    return GetInput24() != nullptr ? GetInput24()->GetCurrentInput() : nullptr;
}

bool PellamMultiChannel::IsAxisActive() const {
    return false;
}

int PellamMultiChannel::InitControls() { return 0; }
int PellamMultiChannel::ChangeGain(TObject* /*sender*/) { return 0; }
int PellamMultiChannel::OnInputBoxChange() { return 0; }
int PellamMultiChannel::UpdateInputBox(VAZInput* /*input*/) { return 0; }
int PellamMultiChannel::UpdateWeightingText() { return 0; }
int PellamMultiChannel::UpdateSensorText(VAZInput* /*input*/) { return 0; }
int PellamMultiChannel::UpdateSensorInfo() { return 0; }
int PellamMultiChannel::CheckOverload(VAZInput* /*input*/) { return 0; }
int PellamMultiChannel::CheckUnderload(VAZInput* /*input*/) { return 0; }
int PellamMultiChannel::UpdateValidity(VAZInput* /*input*/) { return 0; }
int PellamMultiChannel::OnGainChanged(VAZInput* /*input*/) { return 0; }
int PellamMultiChannel::OnAutoRangeChanged(VAZInput* /*input*/) { return 0; }
int PellamMultiChannel::ClearDisplay() { return 0; }
int PellamMultiChannel::GreyOutValues() { return 0; }
int PellamMultiChannel::ShowActiveColours() { return 0; }
int PellamMultiChannel::RebuildChain() { return 0; }
int PellamMultiChannel::ReleaseChain() { return 0; }
int PellamMultiChannel::ResetValues() { return 0; }
int PellamMultiChannel::ConnectToActiveInput() { return 0; }

int PellamMultiChannel::NotifyConsumers(VAZModule* endpoint) {
    for (auto& consumer : Consumers)
        if (consumer->GetModule() == endpoint)
            consumer->Consume();
    ProcessOutput(endpoint);
    return 0;
}
