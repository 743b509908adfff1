#include "EquonChannel.h"

#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"
#include "VAZInput.h"

#include <cstring>

namespace {

constexpr int kBadArgument = -100;

// The module the chain continues from; null when the factory refused.
template <class M, class... Args> VAZModule* Connect(VAZModule* parent, Args... args) {
    if (parent == nullptr)
        return nullptr;
    M* module = nullptr;
    VAZAutoConnect(module, parent, args...);
    return module;
}

void ConnectEndpoint(VAZModule* parent, VAZEndpoint* endpoint) {
    if (parent != nullptr && endpoint != nullptr)
        parent->ConnectChildModule(endpoint, VAZDataTypeBit(endpoint->GetNativeInput()), false);
}

void Detach(VAZEndpoint* endpoint) {
    if (endpoint != nullptr && endpoint->GetParent() != nullptr)
        endpoint->DisconnectFromParent();
}

} // namespace

EquonChannel::EquonChannel(TForm_Equon* window, int plane)
    : InstrumentChannelT(window), Plane(plane), Window(window) {}

bool EquonChannel::IsMeasured() const {
    return Window != nullptr && Window->GetVibChannel(Plane) == this;
}

double EquonChannel::GetSIMultiplier() const {
    if (VectorEndpoint != nullptr && VectorEndpoint->GetParent() != nullptr)
        return VectorEndpoint->GetSIMultiplier();
    return SIMultiplier;
}

double EquonChannel::GetPhaseShift(double f) const {
    if (VectorEndpoint != nullptr && VectorEndpoint->GetParent() != nullptr)
        return VectorEndpoint->GetPhaseShift(f);
    return PhaseShift;
}

double EquonChannel::GetAmplitudeResponse(double f) const {
    if (VectorEndpoint != nullptr && VectorEndpoint->GetParent() != nullptr)
        return VectorEndpoint->GetAmplitudeResponse(f);
    return AmplitudeResponse;
}

void EquonChannel::CreateEndpoints() {
    if (Window == nullptr || VectorEndpoint != nullptr)
        return;
    AddEndpoint(VectorEndpoint);
    VectorEndpoint->SetInstrument(Window, VAZ_DT_COMPLEX_DOUBLE);
    AddEndpoint(LevelEndpoint);
    LevelEndpoint->SetInstrument(Window, VAZ_DT_FRAME_DOUBLE);
}

void EquonChannel::ConnectCheckChain(double fMin, double fMax) {
    if (!IsMeasured())
        return;
    VAZInput* input = GetInput24()->GetCurrentInput();
    VAZModule* trigger = Window->GetTriggerInput();
    const unsigned char order = Window->FilterOrder;
    ConnectEndpoint(Connect<VAZVector>(input, 1.1 / fMin, 1, 1, trigger), VectorEndpoint);
    if (input != nullptr) {
        VAZModule* m = input;
        if (input->GetfLP() > 10.0 * fMax)
            m = Connect<TVRTPIIR>(m, 10.0 * fMax, order);
        double h = 0.5 * fMin;
        if (input->GetfHP() > h)
            h = input->GetfHP();
        m = m != nullptr
                ? VAZConnectHPInt(m, h, order, static_cast<signed char>(Window->GetIntegrations()))
                : nullptr;
        const double frame = Window->FrameRate > 0.0f ? 1.0 / Window->FrameRate : 1.0;
        ConnectEndpoint(Connect<TVRTRMS>(m, frame), LevelEndpoint);
    }
    NewValues.clear();
}

void EquonChannel::ConnectMeasurementChain() {
    if (Window == nullptr)
        return;
    VAZInput* input = GetInput24()->GetCurrentInput();
    if (input == nullptr)
        return;
    const SpeedBandT& band = Window->Band;
    const unsigned char order = Window->FilterOrder;
    VAZModule* m = input;
    if (input->GetfLP() > band.Upper)
        m = Connect<TVRTPIIR>(m, band.Upper, order);
    if (m != nullptr && band.Lower > input->GetfHP())
        m = Connect<TVRHPIIR>(m, band.Lower, order);
    const double d = Window->MainParams.SpeedDeviation * 0.01;
    const double processTime = 1.1 / ((1.0 - d) * Window->ReferenceSpeed);
    ConnectEndpoint(Connect<VAZVector>(m, processTime, 1, 1, Window->GetTriggerInput()),
                    VectorEndpoint);
}

void EquonChannel::DetachEndpoints() {
    Detach(VectorEndpoint);
    Detach(LevelEndpoint);
}

int EquonChannel::TakeEndpointData(VAZModule* endpoint) {
    if (endpoint == nullptr)
        return kBadArgument;
    if (endpoint == VectorEndpoint) {
        unsigned int n = 0;
        const auto* values = static_cast<const std::complex<double>*>(
            VectorEndpoint->GetOutBuffer(VAZ_DT_COMPLEX_DOUBLE, n));
        if (values == nullptr)
            n = 0;
        NewValues.assign(values, values + n);
        return 0;
    }
    if (endpoint == LevelEndpoint) {
        unsigned int n = 0;
        const auto* values =
            static_cast<const double*>(LevelEndpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, n));
        HasLevel = values != nullptr && n > 0;
        Level = HasLevel ? values[0] : 0.0;
        return 0;
    }
    return kBadArgument;
}
