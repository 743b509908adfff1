// Window operations whose full behaviour is not built yet: they answer
// neutrally. Each block is replaced by its owner's implementation.
#include "TabrinForm.h"

// ---- (R) ----
// Built in TabrinFormRecording.cpp.

// ---- (C) ----

// ---- (W) ----
int TForm_Tabrin::GetConfiguration(TStringList* list) {
    return TForm_VAZInstrument::GetConfiguration(list);
}

void TForm_Tabrin::SetConfiguration(ConfigIOT* config, unsigned pass) {
    TForm_VAZInstrument::SetConfiguration(config, pass);
}
