#include "VAZSlow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kBadArgument = -100;
constexpr int kNothingToRead = -103;

// Types 0 to 5: samples and spectra, which a slow module does not produce.
constexpr unsigned char kStreamTypes = 0x3F;

int PreConnectPerFrame(unsigned char& requiredOutputs) {
    if (requiredOutputs & kStreamTypes)
        return 0;
    if (requiredOutputs != 0)
        requiredOutputs |= VAZDataTypeBit(VAZ_DT_FRAME_DOUBLE);
    return 1;
}

void SetupPerFrameModule(VAZModule& module, unsigned int type) {
    module.SetType(type);
    module.SetNativeInput(VAZ_DT_FRAME_DOUBLE);
    module.SetNativeOutput(VAZ_DT_FRAME_DOUBLE);
    module.SetRBUsage(RB_NONE);
}

} // namespace

// ---------------------------------------------------------------------------
// Statistics

VAZSlowMemoryModule::VAZSlowMemoryModule() {
    SetNativeInput(VAZ_DT_FRAME_DOUBLE);
    SetNativeOutput(VAZ_DT_FRAME_DOUBLE);
    SetRBUsage(RB_NONE);
}

int VAZSlowMemoryModule::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    return PreConnectPerFrame(requiredOutputs);
}

double VAZSlowMemoryModule::prepare_1_value(double value) {
    return value;
}

double VAZSlowMemoryModule::finalize_1_value(double value, int) {
    return value;
}

int VAZSlowMemoryModule::SetMemoryLength(int length) {
    if (length < 0)
        return kBadArgument;
    MemoryLength = length;
    return 0;
}

int VAZSlowMemoryModule::GetMemoryLength() const {
    return MemoryLength;
}

int VAZSlowMemoryModule::SignalProcessing() {
    const auto* in = static_cast<const double*>(GetParentsOutBuffer(VAZ_DT_FRAME_DOUBLE));
    if (in == nullptr)
        return kNothingToRead;
    const double v = in[0];

    bool usedUp = false;
    if (Window.empty()) {
        Window.push_back(prepare_1_value(v));
        usedUp = true;
    }
    if (MemoryLength == 0) {
        if (!usedUp)
            Window.back() = combine_2_values(Window.back(), prepare_1_value(v));
        ++ValuesCombined;
    } else {
        if (!usedUp)
            Window.push_back(prepare_1_value(v));
        while (Window.size() > static_cast<std::size_t>(MemoryLength))
            Window.pop_front();
    }

    double acc = Window.front();
    for (auto it = std::next(Window.begin()); it != Window.end(); ++it)
        acc = combine_2_values(acc, *it);
    const unsigned int n =
        MemoryLength == 0 ? ValuesCombined : static_cast<unsigned int>(Window.size());
    const int count = static_cast<int>(std::min<unsigned int>(n, std::numeric_limits<int>::max()));

    if (auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_FRAME_DOUBLE)))
        out[0] = finalize_1_value(acc, count);
    SetOBNumValuesAvailable(1);
    TriggerConnectedModules();
    return 0;
}

VAZSlowMin::VAZSlowMin() {
    SetType(VAZModuleType::VAZSlowMin);
}

double VAZSlowMin::combine_2_values(double a, double b) {
    return a < b ? a : b;
}

VAZSlowMax::VAZSlowMax() {
    SetType(VAZModuleType::VAZSlowMax);
}

double VAZSlowMax::combine_2_values(double a, double b) {
    return a > b ? a : b;
}

VAZSlowMean::VAZSlowMean() {
    SetType(VAZModuleType::VAZSlowMean);
}

double VAZSlowMean::combine_2_values(double a, double b) {
    return a + b;
}

double VAZSlowMean::finalize_1_value(double value, int count) {
    return count > 0 ? value / count : value;
}

VAZSlowRMSMean::VAZSlowRMSMean() {
    SetType(VAZModuleType::VAZSlowRMSMean);
}

double VAZSlowRMSMean::prepare_1_value(double value) {
    return value * value;
}

double VAZSlowRMSMean::combine_2_values(double a, double b) {
    return a + b;
}

double VAZSlowRMSMean::finalize_1_value(double value, int count) {
    if (!(value > 0.0) || count <= 0)
        return 0.0;
    return std::sqrt(value / count);
}

// ---------------------------------------------------------------------------
// Calculation

VAZSlowCalc::VAZSlowCalc() {
    SetupPerFrameModule(*this, VAZModuleType::VAZSlowCalc);
    Parents.reserve(MaxInputs);
}

int VAZSlowCalc::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    return PreConnectPerFrame(requiredOutputs);
}

int VAZSlowCalc::SetSIMultiplier(double) {
    return 0;
}

void VAZSlowCalc::SetCalculation(std::unique_ptr<VAZ_CalcBase_Dynamic_T<double>> calculation) {
    Calculation = std::move(calculation);
}

VAZ_CalcBase_Dynamic_T<double>* VAZSlowCalc::GetCalculation() const {
    return Calculation.get();
}

double* VAZSlowCalc::GetInputVariable(int j) {
    return j >= 0 && j < MaxInputs ? &InputVariables[j] : nullptr;
}

int VAZSlowCalc::SignalProcessing() {
    const int base = VAZModule::SignalProcessing();
    if (base < 0)
        return base;

    const std::size_t inputs = std::min<std::size_t>(Parents.size(), MaxInputs);
    // The smallest delivery (a parent without values counts as one), limited
    // to what this module's and each parent's per-frame buffer holds.
    unsigned int n = OBMultiplier;
    for (std::size_t j = 0; j < inputs; ++j) {
        const unsigned int available = std::max(1u, Parents[j]->GetOBNumValuesAvailable());
        const auto parentLength = static_cast<unsigned int>(Parents[j]->GetOBMultiplier());
        n = std::min({n, available, parentLength});
    }

    auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_FRAME_DOUBLE));
    for (unsigned int k = 0; k < n; ++k) {
        for (std::size_t j = 0; j < inputs; ++j) {
            const auto* in =
                static_cast<const double*>(Parents[j]->GetOutBuffer(VAZ_DT_FRAME_DOUBLE));
            InputVariables[j] = in != nullptr ? in[k] * Parents[j]->GetSIMultiplier() : 0.0;
        }
        const double value = Calculation ? Calculation->evaluate() : 0.0;
        if (out != nullptr)
            out[k] = value;
    }
    SetOBNumValuesAvailable(std::min(n, OBSize));
    TriggerConnectedModules();
    return 0;
}
