// The engine chains behind a recorder channel: wideband (with the detector
// as second stage once settling has ended), order and speed. Every module
// comes from the engine's factories, so channels on one input share the
// stages they have in common; each chain ends in the channel's value
// endpoint.
#include "RivloChannel.h"
#include "RivloForm.h"
#include "RivloFrames.h"
#include "RivloSignalFrame.h"
#include "SignalFrameRules.h"

#include "VAZCalcDynamic.h"
#include "VAZChainBuilders.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Installs an expression; a null one leaves the module as it is.
void Install(VAZSlowCalc* calc, VAZCalc::CalcPtr expression) {
    if (calc != nullptr && expression != nullptr)
        calc->SetCalculation(std::move(expression));
}

void ConnectEndpoint(VAZModule* parent, VAZEndpoint* endpoint) {
    if (parent == nullptr || endpoint == nullptr)
        return;
    const auto mask = static_cast<unsigned char>(1u << endpoint->GetNativeInput());
    parent->ConnectChildModule(endpoint, mask, false);
}

// Detaching before anything is built: a parent left without children goes
// with it, and it must not be a module the new chain gets back from the
// factories.
void Detach(VAZEndpoint* endpoint) {
    if (endpoint != nullptr && endpoint->GetParent() != nullptr)
        endpoint->DisconnectFromParent();
}

// Every builder starts from a channel without chain.
void ForgetChain(RivloChannelT& channel) {
    Detach(channel.ValueEndpoint);
    Detach(channel.SpectralEndpoint);
    channel.MainPath = nullptr;
    channel.SpectralPath = nullptr;
    channel.SettlingTime = 0.0;
}

// The measurand's integration index; 0 when the input gives none.
int TimeIndex(InstrumentInputT* input) {
    const int k = input != nullptr ? input->GetActiveTimeIndex() : 0;
    return k >= -2 && k <= 2 ? k : 0;
}

} // namespace

void RivloChannelT::BuildWidebandChain() {
    ForgetChain(*this);
    if (SignalFrame == nullptr || Form == nullptr)
        return;
    VAZInput* x = SignalInput() != nullptr ? SignalInput()->GetCurrentInput() : nullptr;
    if (x == nullptr)
        return;

    unsigned char n = Form->FilterOrder;
    const double fMin = SignalFrame->GetLowCorner();
    const double fMax = SignalFrame->GetHighCorner();
    const double t = SignalFrame->GetTimeWindow();
    int k = TimeIndex(SignalInput());
    const SensorCorrectionParametersT* c = GetSensorCorrection(x);
    const int p = SignalFrame->GetParameter();

    VAZModule* main = x;
    if ((p >= 0 && p <= 5) || (p >= 7 && p <= 9)) {
        main = VAZConnectBPIntDiff(x, fMin, fMax, n, static_cast<signed char>(k), c);
    } else if (p == 10) {
        // The bearing state: envelope of the high-passed signal, with its own
        // filter order and without integration.
        n = 2;
        k = 0;
        main = VAZConnectHPInt(x, fMin, n, 0);
        VAZPeakRect* rect = VAZConnected<VAZPeakRect>(main, 1e-10, 0.001);
        main = rect != nullptr ? VAZConnectTPDiff(rect, 0.01, 1, 0) : nullptr;
    }
    MainPath = main;

    if (p == 6 || p == 7) {
        VAZModule* head = x;
        if (fMax < TVRTPFIRd::GetLargestDownFrequency(x->GetSampleRate()))
            head = VAZConnected<TVRTPFIRd>(x, fMax);
        TVRFFT* fft = t > 0.0 ? VAZConnected<TVRFFT>(head, 1.0 / t, VAZ_WIN_FLATTOP) : nullptr;
        SpectralPath =
            fft != nullptr ? VAZConnectFIntDiff(fft, static_cast<signed char>(k), c) : nullptr;
        ConnectEndpoint(SpectralPath, SpectralEndpoint);
    }

    ConnectEndpoint(MainPath, ValueEndpoint);
    // A differentiated measurand settles no slower than the plain one.
    if (fMin > 0.0)
        SettlingTime = (1.0 / fMin) * n * (std::max(k, 0) + 1);
}

void RivloChannelT::AttachWidebandDetector() {
    if (SignalFrame == nullptr || MainPath == nullptr || ValueEndpoint == nullptr)
        return;
    // Once per run: a second call finds the endpoint under the detector.
    if (ValueEndpoint->GetParent() != MainPath)
        return;
    const double fMin = SignalFrame->GetLowCorner();
    const double fMax = SignalFrame->GetHighCorner();
    const double t = SignalFrame->GetTimeWindow();
    const int p = SignalFrame->GetParameter();
    VAZModule* main = MainPath;
    VAZModule* spectral = SpectralPath;

    VAZModule* detector = nullptr;
    bool dropSpectral = false;
    switch (p) {
    case 1:
    case 10:
        detector = VAZConnected<VAZPeakAbs>(main, t);
        break;
    case 2:
        detector = VAZConnected<VAZPeakPos>(main, t);
        break;
    case 3:
        detector = VAZConnected<VAZPeakNeg>(main, t);
        break;
    case 4:
        detector = VAZConnected<VAZPeakToPeak>(main, t);
        break;
    case 5:
        detector = VAZConnected<TVRTRMS>(main, t);
        break;
    case 6:
        detector = VAZConnected<VAZMagMaxf>(spectral, fMin, fMax);
        dropSpectral = true;
        break;
    case 7: {
        VAZMagMax* line = VAZConnected<VAZMagMax>(spectral, fMin, fMax);
        const double df = spectral != nullptr ? spectral->GetFreqAccuracy() : 0.0;
        TVRTRMS* rms =
            line != nullptr && df > 0.0 ? VAZConnected<TVRTRMS>(main, 1.0 / df) : nullptr;
        VAZSlowCalc* calc = rms != nullptr ? VAZConnected<VAZSlowCalc>(line, rms) : nullptr;
        if (calc != nullptr)
            Install(calc,
                    VAZCalc::RelativeAgreement(calc->GetInputVariable(0), calc->GetInputVariable(1)));
        detector = calc;
        dropSpectral = true;
        break;
    }
    case 8:
    case 9: {
        VAZPeakAbs* peak = VAZConnected<VAZPeakAbs>(main, t);
        TVRTRMS* rms = peak != nullptr ? VAZConnected<TVRTRMS>(main, t) : nullptr;
        VAZSlowCalc* calc = rms != nullptr ? VAZConnected<VAZSlowCalc>(peak, rms) : nullptr;
        if (calc != nullptr) {
            const double* a = calc->GetInputVariable(0);
            const double* b = calc->GetInputVariable(1);
            Install(calc, p == 8 ? VAZCalc::Quotient(a, b) : VAZCalc::Product(a, b));
        }
        detector = calc;
        break;
    }
    default:
        break;
    }
    if (detector == nullptr)
        return;

    // The detector hangs under the main path, so the main path stays when the
    // endpoint leaves it.
    main->DisconnectMe(ValueEndpoint);
    ConnectEndpoint(detector, ValueEndpoint);
    if (dropSpectral)
        Detach(SpectralEndpoint);
}

void RivloChannelT::AttachSecondStage() {
    switch (MeasMode()) {
    case 0:
        AttachWidebandDetector();
        break;
    case 3:
        if (SignalFrame != nullptr && SignalFrame->Frame_Acoustic != nullptr)
            SignalFrame->Frame_Acoustic->AttachSecondStage();
        break;
    default:
        break;
    }
}

void RivloChannelT::BuildOrderChain() {
    ForgetChain(*this);
    if (SignalFrame == nullptr || Form == nullptr)
        return;
    VAZInput* g = SpeedInput() != nullptr ? SpeedInput()->GetCurrentInput() : nullptr;
    VAZInput* x = SignalInput() != nullptr ? SignalInput()->GetCurrentInput() : nullptr;
    if (g == nullptr || x == nullptr)
        return;

    const int k = TimeIndex(SignalInput());
    const SensorCorrectionParametersT* c = GetSensorCorrection(x);
    const double minSpeed = std::clamp(SignalFrame->GetMinSpeed(), 6.0, 600000.0);
    const int numerator = std::clamp(SignalFrame->GetOrderNumerator(), 1, 999);
    const int denominator = std::clamp(SignalFrame->GetOrderDenominator(), 1, 999);

    VAZModule* s = x;
    if (c != nullptr)
        s = VAZConnectBPIntDiff(x, minSpeed / 60.0, 40000.0, 0, 0, c);

    const double q = static_cast<double>(numerator) / static_cast<double>(denominator);
    const int bandwidth = SignalFrame->GetBandwidth();
    if (bandwidth != 3)
        s = VAZConnected<VAZTrackingBP>(s, g, 0.1, q, signalrules::TrackingBandwidth(bandwidth), 4);

    // 1.1 revolutions at the minimum speed.
    const double h = 1.1 * 60.0 / minSpeed;
    VAZVector* v = VAZConnected<VAZVector>(s, h, numerator, denominator, g);
    const int frames = std::max(Form->FramesPerNumericUpdate, 1);

    VAZModule* m = nullptr;
    if (SignalFrame->GetOrderParameter() == 2) {
        VAZAvgV* phase = VAZConnected<VAZAvgV>(v, frames, VAZAvgV::Phase);
        VAZSlowCalc* calc = VAZConnected<VAZSlowCalc>(phase);
        if (calc != nullptr)
            Install(calc, VAZCalc::OrderPhase(calc->GetInputVariable(0), k));
        m = calc;
    } else {
        m = VAZConnected<VAZAvgV>(v, frames, VAZAvgV::Magnitude);
        if (SignalFrame->GetOrderParameter() == 1) {
            VAZSlowCalc* rms = VAZConnected<VAZSlowCalc>(m);
            if (rms != nullptr)
                Install(rms, VAZCalc::AmplitudeToRMS(rms->GetInputVariable(0)));
            m = rms;
        }
        if (k != 0 && m != nullptr) {
            VAZSpeed* speed = VAZConnected<VAZSpeed>(g, h, 0.0);
            VAZSlowCalc* calc = speed != nullptr ? VAZConnected<VAZSlowCalc>(m, speed) : nullptr;
            if (calc != nullptr) {
                const double omega = 2.0 * std::numbers::pi * q;
                Install(calc, VAZCalc::OrderAmplitude(calc->GetInputVariable(0),
                                                      calc->GetInputVariable(1), k, omega));
            }
            m = calc;
        }
    }
    MainPath = m;
    ConnectEndpoint(MainPath, ValueEndpoint);
}

void RivloChannelT::BuildSpeedChain() {
    ForgetChain(*this);
    if (SignalFrame == nullptr)
        return;
    VAZInput* g = SpeedInput() != nullptr ? SpeedInput()->GetCurrentInput() : nullptr;
    const int parameter = SignalFrame->GetSpeedParameter();
    if (g == nullptr || parameter < 0 || parameter > 1)
        return;
    const double minSpeed = std::clamp(SignalFrame->GetMinSpeed(), 6.0, 600000.0);
    // One revolution at the minimum speed.
    MainPath = VAZConnected<VAZSpeed>(g, 60.0 / minSpeed, parameter == 0 ? 0.0 : 1.0);
    ConnectEndpoint(MainPath, ValueEndpoint);
}
