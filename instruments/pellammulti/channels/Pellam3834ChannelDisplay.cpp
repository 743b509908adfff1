#include "Pellam3834Channel.h"

#include "Pellam3834WindowState.h"

int Pellam3834Channel::SetupDisplay() {
    return 0;
}
void Pellam3834Channel::ClearPeakTables() {}
void Pellam3834Channel::UpdateSpectrum() {}
void Pellam3834Channel::SelectBand(int) {}
void Pellam3834Channel::ShowBand(int, int) {}
void Pellam3834Channel::SetupTimeChart(int, bool) {}
void Pellam3834Channel::UpdateTimeChart(int, int) {}
void Pellam3834Channel::DrawTimeChart(int) {}
void Pellam3834Channel::SetupTimeAxis() {}
void Pellam3834Channel::RefreshTimeRange(bool) {}
void Pellam3834Channel::SetTimeRange(double, double, bool) {}
void Pellam3834Channel::RefreshFrequencyRange() {}
void Pellam3834Channel::SetFrequencyRange(double, double) {}
bool Pellam3834Channel::AutoScaleAxes(bool keep) {
    return keep;
}
bool Pellam3834Channel::AutoScaleTimeAxis() {
    return false;
}
void Pellam3834Channel::OnSpectrumAxisChanged() {}
void Pellam3834Channel::OnTimeAxisChanged() {}
void Pellam3834Channel::ClampTimeRange(double&, double&) {}
void Pellam3834Channel::ClampFrequencyRange(double&, double&) {}
