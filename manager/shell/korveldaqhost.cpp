// What the channel manager asks of the main window and, through it, of the
// instrument manager. The operations the other managers share (configuration
// directory, info box, load and rate displays, raw-data recording, window
// placement, commands to all instruments) live with the rest of the main
// window.
#include "korvelmain.h"

int TForm_Korvel_RT::GetDisplayRate() {
    return graphicRate_;
}

void TForm_Korvel_RT::ResetLoadDisplay() {
    Label_Load->SetCaption("0%");
    VrLevelBar_Load->SetPosition(0);
}

bool TForm_Korvel_RT::IsSystemRestart() {
    return CheckBox_AutoRestart->Checked();
}

bool TForm_Korvel_RT::IsThrottleChecked() {
    return CheckBox_Throttle->Checked();
}

TCustomImageList* TForm_Korvel_RT::GetNodeImages() {
    return ImageList_Nodes;
}

void TForm_Korvel_RT::ChannelsWindowClosed() {
    SpeedButton_Channels->SetDown(false);
    buttonStates_[1] = false;
}

int TForm_Korvel_RT::SendToInstrumentsOfInput(int code, void* arg, VAZInput* input) {
    return Form_InsManager ? Form_InsManager->SendToInstrumentsOfInput(code, arg, input) : 0;
}

void TForm_Korvel_RT::StopRunningInstruments() {
    if (Form_InsManager)
        Form_InsManager->StopRunningInstruments();
}

void TForm_Korvel_RT::RestartStoppedInstruments() {
    if (Form_InsManager)
        Form_InsManager->RestartStoppedInstruments();
}

void TForm_Korvel_RT::SetInstrumentsReady(bool ready) {
    if (Form_InsManager)
        Form_InsManager->Scanned = ready;
}

void TForm_Korvel_RT::ChannelInputsChanged(const std::vector<VAZInput*>& inputs,
                                           const std::vector<VAZInput*>& removed) {
    if (Form_InsManager)
        Form_InsManager->OnChannelInputsChanged(inputs, removed);
}
