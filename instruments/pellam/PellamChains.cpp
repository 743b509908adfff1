// The meter's chains of the wideband, order and speed modes. Every module
// comes from the engine's factories, so equal stages under one parent are
// shared; the chain ends in the window's four endpoints.
#include "PellamForm.h"

#include "VAZCalcDynamic.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The tracking filter's bandwidth in Hz for a bandwidth list item.
double TrackingBandwidth(int index) {
    // Item 0 and unknown items give the narrowest band. Item 3 means no tracking filter;
    // BuildOrderChain tests for it before asking here.
    switch (index) {
    case 1:
        return 1.0;
    case 2:
        return 10.0;
    default:
        return 0.1;
    }
}

// An order edit as the whole number the chains use.
int OrderNumber(const VrNumEdit* edit) {
    // The cast cuts off decimals before the limits apply: 2.9 becomes 2, and 0.4 becomes 0 and
    // then 1. The lower limit also keeps the divisor of the order ratio from being zero.
    return std::clamp(static_cast<int>(edit->Value()), 1, 999);
}

// Installs a freshly built expression in a calculation module.
template <class Build> void Install(VAZSlowCalc* calc, Build&& build) {
    // A null module is skipped, so callers can pass on the outcome of a failed connection
    // unchecked. Both input variables are handed over, and expressions with one input ignore the
    // second.
    if (calc != nullptr)
        calc->SetCalculation(build(calc->GetInputVariable(0), calc->GetInputVariable(1)));
}

} // namespace

// Returns 0 on success, -105 without a signal input and -100 when no result module came about. The
// member settings are refreshed from the edits even if it fails. The statistics slots are left to
// ConnectStatistics.
int TForm_Pellam::BuildWidebandChain() {
    timeWindow = VrNumEdit_TimeWindow->Value();
    fMin = VrNumEdit_fmin->Value();
    fMax = VrNumEdit_fmax->Value();
    monoRms = nullptr;
    for (EndpointSlotT& slot : slots)
        slot.ready = false;

    VAZInput* x = SignalInput();
    if (x == nullptr)
        return -105;
    const int p = parameter;
    // Values outside -2 .. 2 are treated as 0, so the narrowing casts further down cannot lose
    // anything.
    int k = channel->GetInput24()->GetActiveTimeIndex();
    if (k < -2 || k > 2)
        k = 0;
    const SensorCorrectionParametersT* c = GetSensorCorrection(x);
    // The bearing-state chain runs with its own order 2; the manager's order
    // stays for every other chain.
    unsigned char n = FilterOrder;

    VAZModule* m = nullptr;
    // Both changes also reach the waiting time at the end, which becomes 2 / fMin for this
    // parameter.
    if (p == 10) {
        k = 0;
        n = 2;
        m = VAZConnectHPInt(x, fMin, n, 0);
        VAZPeakRect* rect = m != nullptr ? VAZConnected<VAZPeakRect>(m, 1e-10, 0.001) : nullptr;
        m = rect != nullptr ? VAZConnectTPDiff(rect, 0.01, 1, 0) : nullptr;
    } else if (p == 6) {
        m = x;
    } else {
        m = VAZConnectBPIntDiff(x, fMin, fMax, n, static_cast<signed char>(k), c);
    }

    VAZModule* s = nullptr;
    // Parameters 6 and 7 need a spectrum. The low-pass goes ahead of it only if fMax is below its
    // largest possible frequency; otherwise the FFT works on the input directly. A window of 2 s
    // asks for a resolution of 1 / 2 = 0.5 Hz.
    if (p == 6 || p == 7) {
        VAZModule* head = x;
        if (fMax < TVRTPFIRd::GetLargestDownFrequency(x->GetSampleRate()))
            head = VAZConnected<TVRTPFIRd>(x, fMax);
        TVRFFT* fft = head != nullptr
                          ? VAZConnected<TVRFFT>(head, 1.0 / timeWindow, VAZ_WIN_FLATTOP)
                          : nullptr;
        if (fft != nullptr)
            s = VAZConnectFIntDiff(fft, static_cast<signed char>(k), c);
    }

    VAZModule* r = nullptr;
    switch (p) {
    case 0:
        r = m;
        break;
    case 1:
    case 10:
        r = VAZConnected<VAZPeakAbs>(m, timeWindow);
        break;
    case 2:
        r = VAZConnected<VAZPeakPos>(m, timeWindow);
        break;
    case 3:
        r = VAZConnected<VAZPeakNeg>(m, timeWindow);
        break;
    case 4:
        r = VAZConnected<VAZPeakToPeak>(m, timeWindow);
        break;
    case 5:
        r = VAZConnected<TVRTRMS>(m, timeWindow);
        break;
    case 6:
        r = VAZConnected<VAZMagMaxf>(s, fMin, fMax);
        break;
    case 7: {
        VAZMagMax* line = VAZConnected<VAZMagMax>(s, fMin, fMax);
        // The RMS time comes from the resolution the spectrum really has, not from timeWindow, so
        // both inputs of the comparison cover matching spans: 0.5 Hz gives 2 s.
        TVRTRMS* rms =
            s != nullptr ? VAZConnected<TVRTRMS>(m, 1.0 / s->GetFreqAccuracy()) : nullptr;
        VAZSlowCalc* calc =
            line != nullptr && rms != nullptr ? VAZConnected<VAZSlowCalc>(line, rms) : nullptr;
        Install(calc, VAZCalc::RelativeAgreement);
        // Set for parameter 7 only; the reset at the start of the method keeps a pointer from an
        // earlier chain from lingering.
        monoRms = rms;
        r = calc;
        break;
    }
    case 8:
    case 9: {
        VAZPeakAbs* peak = VAZConnected<VAZPeakAbs>(m, timeWindow);
        TVRTRMS* rms = VAZConnected<TVRTRMS>(m, timeWindow);
        VAZSlowCalc* calc =
            peak != nullptr && rms != nullptr ? VAZConnected<VAZSlowCalc>(peak, rms) : nullptr;
        // The peak is input variable 0 and the RMS variable 1, an order that matters for the
        // quotient.
        Install(calc, p == 8 ? VAZCalc::Quotient : VAZCalc::Product);
        r = calc;
        break;
    }
    default:
        break;
    }

    ConnectSlot(0, r);
    // One period of fMin per filter order, multiplied by one more than k when k is positive;
    // negative k counts as 0. With fMin = 10, n = 4 and k = 1 this is 0.1 * 4 * 2 = 0.8 s.
    waitTime = (1.0 / fMin) * n * (std::max(k, 0) + 1);
    return r != nullptr ? 0 : -100;
}

namespace {

// The minimum, mean and maximum of source, each with the memory length,
// under the statistics slots.
void ConnectStatisticSlots(TForm_Pellam& form, VAZModule* source, int length) {
    VAZSlowMin* minimum = VAZConnected<VAZSlowMin>(source, length);
    VAZSlowMean* mean = VAZConnected<VAZSlowMean>(source, length);
    VAZSlowMax* maximum = VAZConnected<VAZSlowMax>(source, length);
    form.ConnectSlot(1, minimum);
    form.ConnectSlot(2, mean);
    form.ConnectSlot(3, maximum);
}

// The momentary endpoint under the result and the three statistics of the
// result under it.
void ConnectAllSlots(TForm_Pellam& form, VAZModule* result, int length) {
    if (result == nullptr)
        return;
    form.ConnectSlot(0, result);
    ConnectStatisticSlots(form, result, length);
}

} // namespace

int TForm_Pellam::ConnectStatistics() {
    // The result module is found again as the parent of the momentary endpoint, so
    // BuildWidebandChain has to run first. The order and speed chains connect their statistics
    // themselves.
    VAZModule* source = slots[0].endpoint != nullptr ? slots[0].endpoint->GetParent() : nullptr;
    const int length = StatisticsLength();
    if (source != nullptr)
        ConnectStatisticSlots(*this, source, length);
    for (EndpointSlotT& slot : slots)
        slot.ready = true;
    return source != nullptr ? 0 : -105;
}

int TForm_Pellam::BuildOrderChain() {
    VAZInput* x = SignalInput();
    VAZInput* g = TachoInput();
    if (x == nullptr || g == nullptr)
        return -105;
    const int k = channel->GetInput24()->GetActiveTimeIndex();
    const SensorCorrectionParametersT* c = GetSensorCorrection(x);
    const int o1 = OrderNumber(VrNumEdit_Order1);
    const int o2 = OrderNumber(VrNumEdit_Order2);
    // Revolutions per minute. The lower limit of 6 bounds the time derived below to 60 / 6 * 1.1 =
    // 11 s and rules out a division by zero.
    const double minSpeed = std::clamp(VrNumEdit_MinSpeed->Value(), 6.0, 600000.0);

    VAZModule* s = x;
    if (c != nullptr)
        s = VAZConnectBPIntDiff(x, minSpeed / 60.0, 40000.0, 0, 0, c);

    // The ratio of the two orders, for example 1 / 2 = 0.5, is used for the tracking filter and
    // again for omega.
    const double q = static_cast<double>(o1) / static_cast<double>(o2);
    if (bandwidthIndex != 3 && s != nullptr)
        s = VAZConnected<VAZTrackingBP>(s, g, 0.1, q, TrackingBandwidth(bandwidthIndex), 4);

    // 1.1 revolutions at the minimum speed.
    const double h = 60.0 / minSpeed * 1.1;
    VAZVector* vector = s != nullptr ? VAZConnected<VAZVector>(s, h, o1, o2, g) : nullptr;
    if (vector == nullptr)
        return -100;

    const int frames = FramesPerNumericUpdate;
    const int orderParameter = ComboBox_Parameter_fs->ItemIndex();
    VAZModule* result = nullptr;
    // Phase is averaged on its own path, where k enters through the expression. The other
    // parameters average the magnitude, convert it to RMS if asked, and apply k last.
    if (orderParameter == 2) {
        VAZAvgV* phase = VAZConnected<VAZAvgV>(vector, frames, VAZAvgV::Phase);
        VAZSlowCalc* calc = phase != nullptr ? VAZConnected<VAZSlowCalc>(phase) : nullptr;
        Install(calc, [k](const double* a, const double*) { return VAZCalc::OrderPhase(a, k); });
        result = calc;
    } else {
        result = VAZConnected<VAZAvgV>(vector, frames, VAZAvgV::Magnitude);
        if (orderParameter == 1 && result != nullptr) {
            VAZSlowCalc* rms = VAZConnected<VAZSlowCalc>(result);
            Install(rms, [](const double* a, const double*) { return VAZCalc::AmplitudeToRMS(a); });
            result = rms;
        }
        // The correction for k depends on the rotational speed, so a speed module joins as the
        // second input. With k = 0 the step is left out.
        if (k != 0 && result != nullptr) {
            VAZSpeed* speed = VAZConnected<VAZSpeed>(g, h, 0.0);
            VAZSlowCalc* calc =
                speed != nullptr ? VAZConnected<VAZSlowCalc>(result, speed) : nullptr;
            const double omega = 2.0 * std::numbers::pi * q;
            Install(calc, [k, omega](const double* a, const double* b) {
                return VAZCalc::OrderAmplitude(a, b, k, omega);
            });
            result = calc;
        }
    }

    ConnectAllSlots(*this, result, StatisticsLength());
    return result != nullptr ? 0 : -100;
}

int TForm_Pellam::BuildSpeedChain() {
    VAZInput* g = TachoInput();
    if (g == nullptr)
        return -105;
    const double minSpeed = std::clamp(VrNumEdit_MinSpeed->Value(), 6.0, 600000.0);
    // One revolution at the minimum speed.
    timeWindow = 60.0 / minSpeed;
    VAZSpeed* speed = VAZConnected<VAZSpeed>(g, timeWindow, speedParameter == 0 ? 0.0 : 1.0);
    ConnectAllSlots(*this, speed, StatisticsLength());
    return speed != nullptr ? 0 : -100;
}
