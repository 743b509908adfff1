#include "VAZSpectra.h"

#include "Dsp.h"
#include "VAZFFT.h"
#include "VAZAutoConnect.h"

#include <algorithm>

namespace {

constexpr int kBadArgument = -100;
constexpr int kNotAvailable = -105;

unsigned char AddBit(unsigned char set, VAZDataTypeT type) {
    return static_cast<unsigned char>(set | VAZDataTypeBit(type));
}

// The parent's spectrum of this pass, at most as many bins as this module's
// buffers hold; null with n = 0 when there is none.
const DspCplxF* ParentSpectrum(VAZModule& module, unsigned int& n) {
    VAZModule* parent = module.GetParent();
    n = 0;
    if (parent == nullptr)
        return nullptr;
    const auto* x = static_cast<const DspCplxF*>(parent->GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
    if (x == nullptr)
        return nullptr;
    n = std::min(parent->GetOBNumValuesAvailable(), module.GetOBSize());
    return x;
}

} // namespace

// ---------------------------------------------------------------------------
// VAZMag

VAZMag::VAZMag() {
    SetType(VAZModuleType::VAZMag);
    SetNativeInput(VAZ_DT_COMPLEX_FLOAT);
    SetNativeOutput(VAZ_DT_FLOAT);
    SetRBUsage(RB_NONE);
}

VAZMag::~VAZMag() = default;

int VAZMag::SignalProcessing() {
    unsigned int n = 0;
    const DspCplxF* x = ParentSpectrum(*this, n);
    if (n == 0)
        return 0;
    auto* y = static_cast<float*>(GetOutBuffer(VAZ_DT_FLOAT));
    if (y != nullptr) {
        dspcMag(x, y, static_cast<int>(n));
        dspsThreshLT(y, y, static_cast<int>(n), 0.0f);
    }
    SetOBNumValuesAvailable(n);
    CopyFromOutBuffer(VAZ_DT_FLOAT);
    TriggerConnectedModules();
    return 0;
}

int VAZMag::GetModuleDomain() {
    VAZModule* parent = GetParent();
    return parent != nullptr ? parent->GetModuleDomain() : VAZ_DOMAIN_FREQUENCY;
}

int VAZMag::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    if (requiredOutputs != 0)
        requiredOutputs = AddBit(requiredOutputs, VAZ_DT_FLOAT);
    return 1;
}

// ---------------------------------------------------------------------------
// VAZPhase

VAZPhase::VAZPhase() {
    SetType(VAZModuleType::VAZPhase);
    SetNativeInput(VAZ_DT_COMPLEX_FLOAT);
    SetNativeOutput(VAZ_DT_FLOAT);
    SetRBUsage(RB_NONE);
}

VAZPhase::~VAZPhase() = default;

int VAZPhase::SignalProcessing() {
    unsigned int n = 0;
    const DspCplxF* x = ParentSpectrum(*this, n);
    if (n == 0)
        return 0;
    auto* y = static_cast<float*>(GetOutBuffer(VAZ_DT_FLOAT));
    if (y != nullptr)
        dspcPhase(x, y, static_cast<int>(n));
    SetOBNumValuesAvailable(n);
    TriggerConnectedModules();
    return 0;
}

int VAZPhase::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    if (requiredOutputs != 0)
        requiredOutputs = AddBit(requiredOutputs, VAZ_DT_FLOAT);
    return 1;
}

// ---------------------------------------------------------------------------
// TVRPSD

TVRPSD::TVRPSD() {
    SetType(VAZModuleType::TVRPSD);
    SetNativeInput(VAZ_DT_COMPLEX_FLOAT);
    SetNativeOutput(VAZ_DT_FLOAT);
    SetRBUsage(RB_NONE);
}

TVRPSD::~TVRPSD() = default;

int TVRPSD::SignalProcessing() {
    VAZModule::SignalProcessing();
    unsigned int n = 0;
    const DspCplxF* x = ParentSpectrum(*this, n);
    auto* y = static_cast<float*>(GetOutBuffer(VAZ_DT_FLOAT));
    if (y != nullptr && n > 0)
        dspcPower(x, y, static_cast<int>(n));
    SetOBNumValuesAvailable(n);
    CopyFromOutBuffer(VAZ_DT_FLOAT);
    TriggerConnectedModules();
    return 0;
}

int TVRPSD::SetFreqAccuracy(double accuracy) {
    const int result = VAZModule::SetFreqAccuracy(accuracy);
    if (result != 0)
        return result;
    DistributeSIMultiplier();
    return 0;
}

double TVRPSD::FindENBW() const {
    for (VAZModule* m = GetParent(); m != nullptr; m = m->GetParent()) {
        if (const auto* fft = dynamic_cast<const TVRFFT*>(m))
            return fft->GetENBW();
        switch (m->GetType()) {
        // Weightings change the lines' amplitudes, not the noise bandwidth.
        case VAZModuleType::VAZWeightF:
        case VAZModuleType::VAZWeight8041:
        case VAZModuleType::VAZIntF:
        case VAZModuleType::VAZDiffF:
            continue;
        default:
            return 1.0;
        }
    }
    return 1.0;
}

int TVRPSD::SetSIMultiplier(double multiplier) {
    const double df = GetFreqAccuracy();
    const double bandwidth = (df != 0.0 ? df : 1.0) * FindENBW();
    return VAZModule::SetSIMultiplier(multiplier * multiplier / bandwidth);
}

int TVRPSD::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = AddBit(requiredOutputs, VAZ_DT_FLOAT);
    return 1;
}

// ---------------------------------------------------------------------------
// VAZNorm2F

VAZNorm2F::VAZNorm2F() {
    SetType(VAZModuleType::VAZNorm2F);
    SetNativeInput(VAZ_DT_COMPLEX_FLOAT);
    SetNativeOutput(VAZ_DT_FLOAT);
    SetRBUsage(RB_NONE);
}

VAZNorm2F::~VAZNorm2F() = default;

int VAZNorm2F::SignalProcessing() {
    const int base = VAZModule::SignalProcessing();
    if (base < 0)
        return base;
    unsigned int n = 0;
    const DspCplxF* x = ParentSpectrum(*this, n);
    auto* y = static_cast<float*>(GetOutBuffer(VAZ_DT_FLOAT));
    if (y != nullptr) {
        for (unsigned int k = 0; k < n; ++k) {
            const long double re = x[k].real();
            const long double im = x[k].imag();
            y[k] = static_cast<float>(re * re + im * im);
        }
    }
    SetOBNumValuesAvailable(n);
    CopyFromOutBuffer(VAZ_DT_FLOAT);
    TriggerConnectedModules();
    return 0;
}

int VAZNorm2F::SetSIMultiplier(double multiplier) {
    VAZModule* parent = GetParent();
    const double s = parent != nullptr ? parent->GetSIMultiplier() : multiplier;
    return VAZModule::SetSIMultiplier(s * s);
}

int VAZNorm2F::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = AddBit(requiredOutputs, VAZ_DT_FLOAT);
    return 1;
}

// ---------------------------------------------------------------------------
// VAZMulF

VAZMulF::VAZMulF() {
    SetType(VAZModuleType::VAZMulF);
    SetNativeInput(VAZ_DT_COMPLEX_FLOAT);
    SetNativeOutput(VAZ_DT_COMPLEX_FLOAT);
    SetRBUsage(RB_NONE);
    Parents.reserve(2);
}

VAZMulF::~VAZMulF() = default;

VAZModule* VAZMulF::GetSecondParent() const {
    return Parents.size() >= 2 ? Parents[1] : nullptr;
}

bool VAZMulF::AreParentsConsistent() const {
    if (Parents.size() != 2 || Parents[0] == nullptr || Parents[1] == nullptr)
        return false;
    return Parents[0]->GetSampleRate() == Parents[1]->GetSampleRate() &&
           Parents[0]->GetFreqAccuracy() == Parents[1]->GetFreqAccuracy();
}

int VAZMulF::SetSecondParent(VAZModule* second) {
    if (second == nullptr)
        return kBadArgument;
    if (Parents.size() != 1)
        return kNotAvailable;
    AddParent(second);
    if (second->ConnectChildModule(this, VAZDataTypeBit(VAZ_DT_COMPLEX_FLOAT), true) != 0) {
        Parents.pop_back();
        NoteGraphChange();
        return kBadArgument;
    }
    ParentsInconsistent = !AreParentsConsistent();
    return 0;
}

int VAZMulF::SetSampleRate(double rate) {
    const int result = VAZModule::SetSampleRate(rate);
    ParentsInconsistent = !AreParentsConsistent();
    return result;
}

int VAZMulF::SetFreqAccuracy(double accuracy) {
    const int result = VAZModule::SetFreqAccuracy(accuracy);
    ParentsInconsistent = !AreParentsConsistent();
    return result;
}

int VAZMulF::SetSIMultiplier(double) {
    if (Parents.size() < 2)
        return -1;
    return VAZModule::SetSIMultiplier(Parents[0]->GetSIMultiplier() *
                                      Parents[1]->GetSIMultiplier());
}

int VAZMulF::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs = AddBit(requiredOutputs, VAZ_DT_COMPLEX_FLOAT);
    return 1;
}

int VAZMulF::SignalProcessing() {
    const int base = VAZModule::SignalProcessing();
    if (base < 0)
        return base;
    if (ParentsInconsistent || Parents.size() < 2)
        return 0;
    const auto* a = static_cast<const DspCplxF*>(Parents[0]->GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
    const auto* b = static_cast<const DspCplxF*>(Parents[1]->GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
    auto* y = static_cast<DspCplxF*>(GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
    if (a == nullptr || b == nullptr)
        return 0;
    unsigned int n =
        std::min(Parents[0]->GetOBNumValuesAvailable(), Parents[1]->GetOBNumValuesAvailable());
    n = std::min(n, GetOBSize());
    if (n == 0)
        return 0;
    // Conjugating the first factor keeps the phase of the cross spectrum
    // stable across untriggered frames, so averages do not cancel.
    if (y != nullptr)
        dspcMulConj(a, b, y, static_cast<int>(n));
    SetOBNumValuesAvailable(n);
    TriggerConnectedModules();
    return 0;
}

// ---------------------------------------------------------------------------
// Factories

int VAZAutoConnect(VAZMag*& module, VAZModule* parent) {
    return VAZFactory::FirstOfType(module, parent, VAZModuleType::VAZMag);
}

int VAZAutoConnect(VAZPhase*& module, VAZModule* parent) {
    return VAZFactory::FirstOfType(module, parent, VAZModuleType::VAZPhase);
}

int VAZAutoConnect(TVRPSD*& module, VAZModule* parent) {
    return VAZFactory::FirstOfType(module, parent, VAZModuleType::TVRPSD);
}

int VAZAutoConnect(VAZNorm2F*& module, VAZModule* parent) {
    return VAZFactory::FirstOfType(module, parent, VAZModuleType::VAZNorm2F);
}

int VAZAutoConnect(VAZMulF*& module, VAZModule* first, VAZModule* second) {
    return VAZFactory::Matched(
        module, first, VAZModuleType::VAZMulF,
        [&](VAZMulF& m) { return m.GetSecondParent() == second; },
        [&](VAZMulF& m) {
            m.SetSecondParent(second);
            m.DistributeSIMultiplier();
        });
}
