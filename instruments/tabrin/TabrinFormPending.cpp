// Window operations whose full behaviour is not built yet: they answer
// neutrally. Each block is replaced by its owner's implementation.
#include "TabrinForm.h"

// ---- (R) ----
int TForm_Tabrin::SwitchOn() {
    SwitchedOn = true;
    return 0;
}

int TForm_Tabrin::SwitchOff() {
    SwitchedOn = false;
    return 0;
}

bool TForm_Tabrin::Synchronize() { return TForm_VAZInstrument::Synchronize(); }

int TForm_Tabrin::ProcessEndpointData(VAZEndpoint* /*endpoint*/) { return 0; }

int TForm_Tabrin::GetOverallState() { return 0; }

void TForm_Tabrin::UpdateEstimate() {}

void TForm_Tabrin::StatusBar_RecordDrawPanel(TStatusBar* /*bar*/, TStatusPanel* /*panel*/,
                                             const TRect& /*rect*/) {}

// ---- (C) ----

// ---- (W) ----
int TForm_Tabrin::GetConfiguration(TStringList* list) {
    return TForm_VAZInstrument::GetConfiguration(list);
}

void TForm_Tabrin::SetConfiguration(ConfigIOT* config, unsigned pass) {
    TForm_VAZInstrument::SetConfiguration(config, pass);
}
