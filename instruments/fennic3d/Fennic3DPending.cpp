// Build scaffolding while the window's parts land: each owner moves the
// bodies of their block into their own file and deletes them here. This file
// goes away once it is empty.
#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"

// ---- Display modes and FFT settings; configuration (M) ----
int TForm_Fennic3D::GetConfiguration(TStringList* list) {
    return TForm_VAZInstrument::GetConfiguration(list);
}
void TForm_Fennic3D::SetConfiguration(ConfigIOT* config, unsigned pass) {
    TForm_VAZInstrument::SetConfiguration(config, pass);
}

// ---- Channel display (D); the forwarders move to X once the channel has them ----
void TForm_Fennic3D::ShowChannelAfterCreation() {}
int TForm_Fennic3D::NotifyOverload(VAZInput*) {
    return 0;
}
int TForm_Fennic3D::NotifyUnderload(VAZInput*) {
    return 0;
}
int TForm_Fennic3D::NotifyChannelValidChange(VAZInput*) {
    return 0;
}

// ---- Signal frames (Q); the forwarders move to X once the frames exist ----
TPageControl* TForm_Fennic3D::SignalPageControl() const {
    return nullptr;
}


// ---- Mode change steps: Q (signal pages), D (display) ----
void TForm_Fennic3D::LeaveAcousticPages() {}
void TForm_Fennic3D::EnterAcousticPages() {}
void TForm_Fennic3D::ClearChannelDisplay() {}
