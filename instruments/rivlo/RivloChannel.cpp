// Recorder analog channel: set-up, showing, measuring mode, start and stop.
#include "RivloChannel.h"

RivloChannelT::RivloChannelT(TForm_Rivlo* form)
    : InstrumentChannelT(nullptr), Form(form) {}

RivloChannelT::~RivloChannelT() = default;

void RivloChannelT::FlashCallback(bool on) { FlashOn = on; }
void RivloChannelT::SetUp() {}
void RivloChannelT::Localize() {}
void RivloChannelT::ActivateInputs() {}
void RivloChannelT::Show() { Shown = true; }
void RivloChannelT::Hide() { Shown = false; }
void RivloChannelT::ShowStarted() {}
void RivloChannelT::ShowStopped() {}
void RivloChannelT::UpdateParameterPanel() {}
void RivloChannelT::ClearData() {}
bool RivloChannelT::ApplyMeasMode() { return false; }
bool RivloChannelT::IsUsable() { return true; }
int RivloChannelT::Start(double) { return Shown ? 0 : -105; }
int RivloChannelT::Stop() { return 0; }
int RivloChannelT::MeasMode() const { return 0; }

// Stubs of the chain and value-history operations until their files land.
void RivloChannelT::BuildWidebandChain() {}
void RivloChannelT::BuildOrderChain() {}
void RivloChannelT::BuildSpeedChain() {}
void RivloChannelT::AttachSecondStage() {}
void RivloChannelT::AttachWidebandDetector() {}
void RivloChannelT::ProcessEndpointData(VAZEndpoint*) {}
void RivloChannelT::Synchronize() {}
void RivloChannelT::SendValue() {}
void RivloChannelT::Refresh() {}
void RivloChannelT::UpdateStatistics(double, double) {}
void RivloChannelT::UpdateCursorReadout(int) {}
void RivloChannelT::ForgetTextsBefore(double) {}
void RivloChannelT::NewHistory(double) {}
void RivloChannelT::FreeHistory() {}
bool RivloChannelT::HasHistory() const { return false; }
