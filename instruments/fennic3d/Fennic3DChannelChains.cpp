// The module chains of the channel's three analysis modes. Every module comes
// from the chain wrappers, which reuse an equal module under the same parent.
#include "Fennic3DChannel.h"

#include "Fennic3DForm.h"
#include "FennicChainWrappers.h"
#include "FennicSignalFrames.h"

#include "VAZChainBuilders.h"
#include "VAZFactories.h"
#include "VAZEndpoint.h"
#include "VAZFFTPro.h"
#include "VAZGate.h"
#include "VAZInput.h"

#include <algorithm>

namespace {

// Slightly below the requested spacing, so that the engine's rounding of the
// FFT length to a power of two never steps past it.
constexpr double kSpacingMargin = 0.999999999999;
// Engine weighting type of "A"; "B" and "C" follow.
constexpr unsigned char kWeightingTypeA = 13;

} // namespace

VAZModule* Fennic3DChannel::DecimateTo(VAZModule* module, double f, int& factor) {
    factor = 1;
    if (module == nullptr || !(module->GetSampleRate() / 4.0 > f))
        return module;
    TVRTPFIRd* low = ConnectTPFIRd(module, f);
    if (low != nullptr)
        factor = std::max(low->GetDownFactor(), 1);
    return low;
}

void Fennic3DChannel::BuildChain() {
    if (Window == nullptr || SpectrumEndpoint == nullptr)
        return;
    // A chain built again replaces the old one at the endpoint.
    DetachEndpoint(SpectrumEndpoint);
    VAZInput* input = AnalogInput();
    if (input == nullptr)
        return;
    const int mode = AnalysisMode();
    if (mode < ModeFFT || mode > ModeAcoustics)
        return;
    const int k = GetInput24()->GetActiveTimeIndex();
    const auto timeIndex = static_cast<signed char>(k >= -2 && k <= 2 ? k : 0);
    const SensorCorrectionParametersT* correction = GetSensorCorrection(input);
    const int order = Window->FilterOrder;
    const double spacing = Window->blockTime > 0 ? kSpacingMargin / Window->blockTime : 0.0;
    int factor = 1;
    VAZModule* m = input;

    if (mode == ModeEnvelope) {
        m = DecimateTo(m, EnvelopeHigh, factor);
        m = m != nullptr ? ConnectTPIIR(m, EnvelopeHigh, order) : nullptr;
        m = m != nullptr ? ConnectHPIIR(m, EnvelopeLow, order) : nullptr;
        if (m != nullptr)
            m = EnvelopeRectify ? static_cast<VAZModule*>(ConnectRect(m))
                                : static_cast<VAZModule*>(ConnectMag(ConnectIIRHilbert(m)));
        if (m == nullptr)
            return;
        InsertGate(m);
        auto* gate = dynamic_cast<VAZGate*>(m);
        m = DecimateTo(m, FMax, factor);
        // The gate hands over one FFT block of the decimated signal.
        if (gate != nullptr && m != gate && factor > 1)
            gate->SetNumValuesToCopy(2 * Window->linesInternal * factor);
        m = m != nullptr ? ConnectFFTPro(m, spacing, Window->overlap, Window->windowIndex) : nullptr;
        ConnectEndpoint(m, SpectrumEndpoint);
        return;
    }

    if (mode == ModeAcoustics) {
        const int weighting = AcousticFrame != nullptr ? AcousticFrame->GetWeighting() : 0;
        if (weighting >= 1 && weighting <= 3)
            m = ConnectIIRWeight(m, static_cast<unsigned char>(kWeightingTypeA + weighting - 1));
    }
    m = DecimateTo(m, FMax, factor);
    if (m == nullptr)
        return;
    InsertGate(m);
    m = m != nullptr ? ConnectFFTPro(m, spacing, Window->overlap, Window->windowIndex) : nullptr;
    m = m != nullptr ? VAZConnectFIntDiff(m, timeIndex, correction) : nullptr;
    ConnectEndpoint(m, SpectrumEndpoint);
}
