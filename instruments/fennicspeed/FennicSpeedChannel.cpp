// Channel lifetime, input notifications and settings.
#include "FennicSpeedChannel.h"

#include "FennicSpeedForm.h"

FennicSpeedChannel::FennicSpeedChannel(TForm_FennicSpeed* form)
    : InstrumentChannelT(form), Form(form) {}

FennicSpeedChannel::~FennicSpeedChannel() = default;

void FennicSpeedChannel::FlashCallback(bool phase) {
    FlashPhase = phase;
    RepaintStatusBar();
}

int ValueSelectConversionT::Select(double x) const {
    if (Values.empty())
        return -1;
    for (std::size_t i = Values.size(); i-- > 0;)
        if (x >= Values[i])
            return static_cast<int>(i) + 1;
    return 0;
}

void FennicSpeedChannel::Init() {}
void FennicSpeedChannel::Show() { Shown = true; }
void FennicSpeedChannel::Hide() { Shown = false; }
void FennicSpeedChannel::BuildChain() {}
void FennicSpeedChannel::ReleaseChain() {}
void FennicSpeedChannel::MarkRunning() {}
void FennicSpeedChannel::MarkIdle() {}
bool FennicSpeedChannel::CanMeasure() const { return true; }
void FennicSpeedChannel::TakeEndpointData(VAZModule*) {}
void FennicSpeedChannel::ProcessCycle() {}
bool FennicSpeedChannel::AcceptSpeed(double, bool) { return true; }
bool FennicSpeedChannel::HasData() const { return false; }
void FennicSpeedChannel::ResetData() {}
void FennicSpeedChannel::UpdateInputName(VAZInput*) {}
void FennicSpeedChannel::UpdateOverload(VAZInput*) {}
void FennicSpeedChannel::UpdateUnderload(VAZInput*) {}
void FennicSpeedChannel::UpdateValidity(VAZInput*) {}
void FennicSpeedChannel::UpdateSensorStatus() {}
void FennicSpeedChannel::UpdateCorners() {}
void FennicSpeedChannel::RedrawCurves() {}
void FennicSpeedChannel::ClearSeries() {}
void FennicSpeedChannel::ShowCertainty(bool) {}
void FennicSpeedChannel::ApplyColor() {}
void FennicSpeedChannel::PlaceAxisButtons() {}
void FennicSpeedChannel::UpdateAxisNavigation() {}
void FennicSpeedChannel::AutoScaleAmplitude() {}
void FennicSpeedChannel::AutoScalePhase() {}
void FennicSpeedChannel::ApplyUnitText() {}
void FennicSpeedChannel::ApplyParameter() {}
void FennicSpeedChannel::ForceDecibel() {}
void FennicSpeedChannel::CyclePhaseRange() {}
void FennicSpeedChannel::UpdateStatusText() {}
void FennicSpeedChannel::ResetCursorLabel(int) {}
void FennicSpeedChannel::ActivateCursorLabel(int) {}
void FennicSpeedChannel::UpdateCursorLabel(int) {}
void FennicSpeedChannel::ExportValues(float*, float*, float*, float*, int& number) { number = 0; }
void FennicSpeedChannel::WriteTextBlock(std::ostream&) {}
void FennicSpeedChannel::GetConfiguration(TStringList*, int) {}
void FennicSpeedChannel::SetConfiguration(ConfigIOT*) {}
void FennicSpeedChannel::CopySettingsFrom(FennicSpeedChannel&) {}
UnicodeString FennicSpeedChannel::GetStatusText(int) const { return {}; }
void FennicSpeedChannel::SetStatusText(int, const UnicodeString&) {}
VAZModule* FennicSpeedChannel::ConnectOrderPath(VAZModule* parent, bool) { return parent; }
std::complex<double> FennicSpeedChannel::ConvertOrderValue(std::complex<double> v, double) const { return v; }
void FennicSpeedChannel::RepaintStatusBar() {}
void SpeedDataSetDeleter::operator()(speedsets::DataSetT*) const {}
