// Build scaffolding while the window's parts land: each owner moves the
// bodies of their block into their own file and deletes them here. This file
// goes away once it is empty.
#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"

// ---- Display modes and FFT settings; configuration (M) ----
void TForm_Fennic3D::UpdateFFTSettings() {}
void TForm_Fennic3D::UpdateDisplayResolution() {}
void TForm_Fennic3D::UpdateVisibleLines() {}
void TForm_Fennic3D::ApplyFrequencyRange() {}
void TForm_Fennic3D::ApplyFrequencyLimit() {}
void TForm_Fennic3D::ResetFrequencyLimit() {}
void TForm_Fennic3D::FitFrequencyAxis() {}
void TForm_Fennic3D::SetFrequencyWindow(double, double) {}
void TForm_Fennic3D::SetAmplitudeWindow(double, double) {}
void TForm_Fennic3D::AutoScaleAmplitudeAxis() {}
void TForm_Fennic3D::Show3D() {}
void TForm_Fennic3D::Show2D() {}
void TForm_Fennic3D::UpdatePageVisibility() {}
void TForm_Fennic3D::SyncSettingsTo3D(bool) {}
void TForm_Fennic3D::SetSync3D(bool) {}
void TForm_Fennic3D::SetSync2D(bool) {}
void TForm_Fennic3D::FixFrequencyUnitToHz() {}
void TForm_Fennic3D::FixAmplitudeOnly() {}
void TForm_Fennic3D::UpdateOverlapEnabled() {}
void TForm_Fennic3D::RedrawLimitCurves() {}
void TForm_Fennic3D::InitFrequencyRange() {}
void TForm_Fennic3D::InitChart() {}
void TForm_Fennic3D::InitDefaults() {}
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
// (Y) The start permission's signal-page check; Y moves it to
// Fennic3DFormCycle.cpp as Frame_Signals->SignalsValid() once the pages exist.
bool TForm_Fennic3D::SignalPagesValid() const {
    return true;
}
TPageControl* TForm_Fennic3D::SignalPageControl() const {
    return nullptr;
}


// ---- Mode change steps: Q (signal pages), D (display) ----
void TForm_Fennic3D::LeaveAcousticPages() {}
void TForm_Fennic3D::EnterAcousticPages() {}
void TForm_Fennic3D::ClearChannelDisplay() {}
