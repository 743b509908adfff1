#include "Pellam3834Channel.h"

#include "Pellam3834WindowState.h"

#include <cmath>

Pellam3834Channel::Pellam3834Channel(TForm_PellamMulti* owner, Pellam3834WindowStateT* state)
    : PellamMultiChannel(owner), State(state) {}

Pellam3834Channel::~Pellam3834Channel() {
    for (auto& b : Bands) {
        delete[] b.spectrum;
        delete[] b.rawRing;
    }
    delete[] HistoryValues;
}

int Pellam3834Channel::RawRingSize(double sampleRate) {
    return static_cast<int>(
        std::trunc(std::trunc(sampleRate + sampleRate * 50000 * 0.001) * 1.003));
}

int Pellam3834Channel::RegisterEndpoint() {
    return 0;
}
int Pellam3834Channel::BuildChain() {
    return 0;
}
void Pellam3834Channel::RestartIntervals() {}
void Pellam3834Channel::ConnectBand(const MeasurementModeT*) {}
void Pellam3834Channel::ConnectBandResults(const MeasurementModeT*) {}
void Pellam3834Channel::ConnectSpectrumAverage(int) {}
int Pellam3834Channel::ProcessOutput(VAZModule*) {
    return 0;
}
bool Pellam3834Channel::ExceedsCriterion(int) {
    return false;
}
void Pellam3834Channel::ShowValue() {}
void Pellam3834Channel::SetUnitText(Sensor*, int&, int&) {}
int Pellam3834Channel::ActivateDisplay() {
    return ShowActiveColours();
}
void Pellam3834Channel::ShowCombinedValues(TLabel*) {}
void Pellam3834Channel::ShowBandValues(TLabel*) {}
UnicodeString Pellam3834Channel::FormatRmsText(double) {
    return {};
}
UnicodeString Pellam3834Channel::FormatMaxText(double) {
    return {};
}
UnicodeString Pellam3834Channel::FormatFineText(double) {
    return {};
}
int Pellam3834Channel::AllocateRawBuffers() {
    return 0;
}
int Pellam3834Channel::ReadBandBuffer(int, int, int) {
    return 0;
}
const MeasurementModeT* Pellam3834Channel::CurrentEntry() const {
    return nullptr;
}
int Pellam3834Channel::DisplayedBandKey(bool) const {
    return 0;
}
int Pellam3834Channel::CurrentBandKey() const {
    return 0;
}
int Pellam3834Channel::BandOfEndpoint(const VAZModule*, bool) const {
    return -1;
}
