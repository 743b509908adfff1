#include "PellamVibrationChannel.h"

#include "Pellam20283Channel.h"
#include "Pellam2631Channel.h"
#include "Pellam5349Channel.h"
#include "Pellam6954Channel.h"

PellamVibrationChannel::PellamVibrationChannel(TForm_PellamMulti* owner,
                                               const PellamChannelFamilyT& family)
    : PellamMultiChannel(owner), Family_(family) {}

PellamVibrationChannel::~PellamVibrationChannel() = default;

int PellamVibrationChannel::SetupDisplay() { return 0; }
int PellamVibrationChannel::RegisterEndpoint() { return 0; }
int PellamVibrationChannel::BuildChain() { return 0; }
void PellamVibrationChannel::RestartIntervals() {}
int PellamVibrationChannel::ProcessOutput(VAZModule* /*endpoint*/) { return 0; }
bool PellamVibrationChannel::ExceedsCriterion(int /*panelCode*/) { return false; }
void PellamVibrationChannel::ShowValue() {}
void PellamVibrationChannel::SetUnitText(Sensor* /*sensor*/, int& /*quantity*/, int& /*unit*/) {}
int PellamVibrationChannel::ActivateDisplay() { return 0; }
void PellamVibrationChannel::ConnectWeightedAverage() {}
void PellamVibrationChannel::ShowCrestFactor() {}
void PellamVibrationChannel::ShowMtvvAndVdv() {}
void PellamVibrationChannel::PrepareUnweightedSpectrum(int /*index*/) {}
void PellamVibrationChannel::PrepareWeightedSpectrum(int /*index*/) {}
void PellamVibrationChannel::UpdateSpectrum(int /*spectrum*/) {}
void PellamVibrationChannel::AutoScaleSpectrum(int /*spectrum*/) {}
void PellamVibrationChannel::OnUnweightedAxisChanged() {}
void PellamVibrationChannel::OnWeightedAxisChanged() {}
UnicodeString PellamVibrationChannel::CrestFactorText(double /*value*/) { return {}; }
UnicodeString PellamVibrationChannel::MtvvText(double /*value*/) { return {}; }
UnicodeString PellamVibrationChannel::VdvText(double /*value*/) { return {}; }

bool PellamVibrationChannel::HasSpectrumBranch() const {
    return false;
}

// ---- The four families ----

const PellamChannelFamilyT& Pellam2631Channel::FamilyDescription() {
    static const PellamChannelFamilyT family{161, false, true, false, 0.1, 400.0, "m/s²"};
    return family;
}

const PellamChannelFamilyT& Pellam5349Channel::FamilyDescription() {
    static const PellamChannelFamilyT family{141, true, false, false, 0.5, 1250.0, "m/s²"};
    return family;
}

const PellamChannelFamilyT& Pellam20283Channel::FamilyDescription() {
    static const PellamChannelFamilyT family{154, false, false, true, 0.7, 400.0, "mm/s²"};
    return family;
}

const PellamChannelFamilyT& Pellam6954Channel::FamilyDescription() {
    static const PellamChannelFamilyT family{152, false, false, true, 0.7, 400.0, "mm/s²"};
    return family;
}

Pellam2631Channel::Pellam2631Channel(TForm_PellamMulti* owner)
    : PellamVibrationChannel(owner, FamilyDescription()) {}
Pellam5349Channel::Pellam5349Channel(TForm_PellamMulti* owner)
    : PellamVibrationChannel(owner, FamilyDescription()) {}
Pellam20283Channel::Pellam20283Channel(TForm_PellamMulti* owner)
    : PellamVibrationChannel(owner, FamilyDescription()) {}
Pellam6954Channel::Pellam6954Channel(TForm_PellamMulti* owner)
    : PellamVibrationChannel(owner, FamilyDescription()) {}
