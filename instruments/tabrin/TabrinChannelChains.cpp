// The chains of a data logger channel: overall, order and speed values, the
// sensor and the tacho signal. Every module comes from the engine's
// factories, so equal stages under one parent are shared between channels.
#include "TabrinAlarmFrame.h"
#include "TabrinChannel.h"
#include "TabrinForm.h"
#include "TabrinSignalFrame.h"

#include "SignalFrameRules.h"
#include "VAZCalcDynamic.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

int WholeEditValue(const VAzNumEdit* edit, int lo, int hi) {
    if (edit == nullptr)
        return lo;
    return std::clamp(static_cast<int>(edit->Value()), lo, hi);
}

double EditValue(const VAzNumEdit* edit, double fallback) {
    return edit != nullptr ? edit->Value() : fallback;
}

// Installs a freshly built expression in a calculation module.
template <class Build> void Install(VAZSlowCalc* calc, Build&& build) {
    if (calc != nullptr)
        calc->SetCalculation(build(calc->GetInputVariable(0), calc->GetInputVariable(1)));
}

// The endpoint under the module with the bit of its native input.
int ConnectEndpoint(VAZModule* module, VAZEndpoint* endpoint) {
    if (module == nullptr || endpoint == nullptr)
        return -100;
    const auto mask = static_cast<unsigned char>(1u << endpoint->GetNativeInput());
    return module->ConnectChildModule(endpoint, mask, false);
}

// Seconds a band-pass chain needs before its output is trustworthy: never 0
// or negative, also for differentiated measurands.
double ChainSettleTime(double fmin, int order, int timeIndex) {
    if (!(fmin > 0.0))
        return 0.0;
    return (1.0 / fmin) * order * std::max(timeIndex + 1, 1);
}

} // namespace

double TabrinChainSettleTime(double fmin, int order, int timeIndex) {
    return ChainSettleTime(fmin, order, timeIndex);
}

int TabrinChannel::SwitchOn() {
    if (!Active)
        return 0;
    SettleTime = 0.0;
    int result = 0;
    const int page = GetPage();
    if (Form != nullptr && Form->signalsMode == 1)
        result = page == PageSpeed ? BuildTachoSignalChain() : BuildSensorSignalChain();
    else if (page == PageOrders)
        result = BuildOrderChain();
    else if (page == PageSpeed)
        result = BuildSpeedChain();
    else if (page == PageAcoustic)
        result = BuildAcousticChain();
    else
        result = BuildOverallChain();

    ResetValue();
    PreparePretrigger();
    PrePercent = 0;
    PreFilling = Form != nullptr && Form->pretriggerTime > 0.0;
    TimeOverLimit = 0.0;
    if (AlarmFrame != nullptr && AlarmFrame->VrNumEdit_Delay != nullptr)
        Delay = AlarmFrame->VrNumEdit_Delay->Value();
    FrameCount = 0;
    FrameData = nullptr;
    ScanIndex = 0;
    AlarmPending = false;
    Violation = false;
    AlarmFired = false;
    return result;
}

int TabrinChannel::BuildOverallChain() {
    VAZInput* x = AnalogInput();
    FilterEnd = x;
    SpectrumEnd = x;
    if (x == nullptr || SignalFrame == nullptr)
        return -105;
    const double fmin = EditValue(SignalFrame->VrNumEdit_fmin, 10.0);
    const double fmax = EditValue(SignalFrame->VrNumEdit_fmax, 1000.0);
    const double window = std::max(EditValue(SignalFrame->VrNumEdit_TimeWindow, 1.0), 1e-3);
    const int p = SignalFrame->ParameterCode;
    int t = GetInput24()->GetActiveTimeIndex();
    if (t < -2 || t > 2)
        t = 0;
    const SensorCorrectionParametersT* c = GetSensorCorrection(x);
    int n = Form != nullptr ? Form->FilterOrder : 4;

    if (p == 10) {
        VAZModule* hp = VAZConnectHPInt(x, fmin, 2, 0);
        VAZPeakRect* rect = hp != nullptr ? VAZConnected<VAZPeakRect>(hp, 1e-10, 0.001) : nullptr;
        FilterEnd = rect != nullptr ? VAZConnectTPDiff(rect, 0.01, 1, 0) : nullptr;
        n = 2;
        t = 0;
    } else if (p != 6) {
        FilterEnd = VAZConnectBPIntDiff(x, fmin, fmax, static_cast<unsigned char>(n),
                                        static_cast<signed char>(t), c);
    }
    if (p == 6 || p == 7) {
        VAZModule* head = x;
        if (fmax < TVRTPFIRd::GetLargestDownFrequency(x->GetSampleRate()))
            head = VAZConnected<TVRTPFIRd>(x, fmax);
        TVRFFT* fft = head != nullptr ? VAZConnected<TVRFFT>(head, 1.0 / window, VAZ_WIN_FLATTOP)
                                      : nullptr;
        SpectrumEnd = fft != nullptr ? VAZConnectFIntDiff(fft, static_cast<signed char>(t), c)
                                     : nullptr;
        if (ConnectEndpoint(SpectrumEnd, SpectrumEndpoint) != 0)
            return -100;
    }
    SettleTime = ChainSettleTime(fmin, n, t);
    return ConnectEndpoint(FilterEnd, ValueEndpoint) == 0 ? 0 : -100;
}

int TabrinChannel::BuildOrderChain() {
    VAZInput* x = AnalogInput();
    VAZInput* g = TachoInput();
    if (x == nullptr || g == nullptr || SignalFrame == nullptr)
        return -105;
    const int t = GetInput24()->GetActiveTimeIndex();
    const SensorCorrectionParametersT* c = GetSensorCorrection(x);
    const double minSpeed = std::clamp(EditValue(SignalFrame->VrNumEdit_MinSpeed, 30.0), 6.0,
                                       600000.0);
    VAZModule* s = x;
    if (c != nullptr)
        s = VAZConnectBPIntDiff(x, minSpeed / 60.0, 40000.0, 0, 0, c);

    const int k = WholeEditValue(SignalFrame->VrNumEdit_OrderNom, 1, 999);
    const int m = WholeEditValue(SignalFrame->VrNumEdit_OrderDenom, 1, 999);
    const double ratio = static_cast<double>(k) / static_cast<double>(m);
    if (SignalFrame->BwIndex != 3 && s != nullptr)
        s = VAZConnected<VAZTrackingBP>(s, g, 0.1, ratio,
                                        signalrules::TrackingBandwidth(SignalFrame->BwIndex), 4);
    // 1.1 revolutions at the minimum speed.
    const double processTime = 60.0 / minSpeed * 1.1;
    VAZVector* vector = s != nullptr ? VAZConnected<VAZVector>(s, processTime, k, m, g) : nullptr;
    if (vector == nullptr)
        return -100;

    const int frames = Form != nullptr ? std::max(Form->FramesPerNumericUpdate, 1) : 1;
    VAZModule* result = nullptr;
    if (SignalFrame->FsParameterIndex == 2) {
        VAZAvgV* phase = VAZConnected<VAZAvgV>(vector, frames, VAZAvgV::Phase);
        VAZSlowCalc* calc = phase != nullptr ? VAZConnected<VAZSlowCalc>(phase) : nullptr;
        Install(calc, [t](const double* a, const double*) { return VAZCalc::OrderPhase(a, t); });
        result = calc;
    } else {
        result = VAZConnected<VAZAvgV>(vector, frames, VAZAvgV::Magnitude);
        if (SignalFrame->FsParameterIndex == 1 && result != nullptr) {
            VAZSlowCalc* rms = VAZConnected<VAZSlowCalc>(result);
            Install(rms, [](const double* a, const double*) { return VAZCalc::AmplitudeToRMS(a); });
            result = rms;
        }
        if (t != 0 && result != nullptr) {
            VAZSpeed* speed = VAZConnected<VAZSpeed>(g, processTime, 0.0);
            VAZSlowCalc* calc =
                speed != nullptr ? VAZConnected<VAZSlowCalc>(result, speed) : nullptr;
            const double omega = 2.0 * std::numbers::pi * ratio;
            Install(calc, [t, omega](const double* a, const double* b) {
                return VAZCalc::OrderAmplitude(a, b, t, omega);
            });
            result = calc;
        }
    }
    SettleTime = 0.0;
    return ConnectEndpoint(result, ValueEndpoint) == 0 ? 0 : -100;
}

int TabrinChannel::BuildSpeedChain() {
    VAZInput* g = TachoInput();
    if (g == nullptr || SignalFrame == nullptr)
        return -105;
    const double minSpeed = std::clamp(EditValue(SignalFrame->VrNumEdit_MinSpeed, 30.0), 6.0,
                                       600000.0);
    const double averaging = SignalFrame->SpeedParameterIndex == 0 ? 0.0 : 1.0;
    VAZSpeed* speed = VAZConnected<VAZSpeed>(g, 60.0 / minSpeed, averaging);
    SettleTime = 0.0;
    return ConnectEndpoint(speed, ValueEndpoint) == 0 ? 0 : -100;
}

int TabrinChannel::BuildSensorSignalChain() {
    VAZInput* x = AnalogInput();
    if (x == nullptr || SignalFrame == nullptr)
        return -105;
    const double fmin = EditValue(SignalFrame->VrNumEdit_fmin, 10.0);
    const double fmax = EditValue(SignalFrame->VrNumEdit_fmax, 1000.0);
    int t = GetInput24()->GetActiveTimeIndex();
    if (t < -2 || t > 2)
        t = 0;
    const int n = Form != nullptr ? Form->FilterOrder : 4;
    VAZModule* end = VAZConnectBPIntDiff(x, fmin, fmax, static_cast<unsigned char>(n),
                                         static_cast<signed char>(t), GetSensorCorrection(x));
    if (end != nullptr && Form != nullptr && Form->dataRateMode == 1)
        end = VAZConnected<VAZDown>(end, fmax, static_cast<unsigned char>(n));
    FilterEnd = end;
    SettleTime = ChainSettleTime(fmin, n, t);
    return ConnectEndpoint(end, SignalEndpoint) == 0 ? 0 : -100;
}

int TabrinChannel::BuildTachoSignalChain() {
    VAZInput* g = TachoInput();
    if (g == nullptr || SignalFrame == nullptr)
        return -105;
    VAZModule* end = g;
    if (Form != nullptr && Form->dataRateMode == 1) {
        const double fmax = EditValue(SignalFrame->VrNumEdit_fmax, 1000.0);
        const int factor = VAZDown::GetDownFactor(g->GetSampleRate(), fmax, Form->FilterOrder);
        end = VAZConnected<VAZDigitalDown>(g, factor);
    }
    const double window = std::max(EditValue(SignalFrame->VrNumEdit_TimeWindow, 1.0), 1e-3);
    VAZSpeed* speed = VAZConnected<VAZSpeed>(g, window, 0.0);
    SettleTime = 0.0;
    if (ConnectEndpoint(end, TachoEndpoint) != 0)
        return -100;
    return ConnectEndpoint(speed, ValueEndpoint) == 0 ? 0 : -100;
}

int TabrinChannel::BuildAcousticChain() {
    // The acoustic frame builds the weighting under the input; until its
    // detector follows nothing is evaluated.
    SettleTime = 0.0;
    if (AcousticHooks.build)
        return AcousticHooks.build(this);
    return AnalogInput() != nullptr ? 0 : -105;
}

void TabrinChannel::AttachDetectors() {
    if (!Active || (Form != nullptr && Form->signalsMode == 1))
        return;
    const int page = GetPage();
    if (page == PageAcoustic) {
        if (AcousticHooks.attach)
            AcousticHooks.attach(this);
        return;
    }
    if (page != PageOverall || SignalFrame == nullptr)
        return;
    VAZModule* q = FilterEnd;
    VAZModule* s = SpectrumEnd;
    if (q == nullptr)
        return;
    const double window = std::max(EditValue(SignalFrame->VrNumEdit_TimeWindow, 1.0), 1e-3);
    const double fmin = EditValue(SignalFrame->VrNumEdit_fmin, 10.0);
    const double fmax = EditValue(SignalFrame->VrNumEdit_fmax, 1000.0);
    VAZModule* r = nullptr;
    switch (SignalFrame->ParameterCode) {
    case 0:
        r = q;
        break;
    case 1:
    case 10:
        r = VAZConnected<VAZPeakAbs>(q, window);
        break;
    case 2:
        r = VAZConnected<VAZPeakPos>(q, window);
        break;
    case 3:
        r = VAZConnected<VAZPeakNeg>(q, window);
        break;
    case 4:
        r = VAZConnected<VAZPeakToPeak>(q, window);
        break;
    case 5:
        r = VAZConnected<TVRTRMS>(q, window);
        break;
    case 6:
        r = s != nullptr ? VAZConnected<VAZMagMaxf>(s, fmin, fmax) : nullptr;
        SpectrumEndpoint->DisconnectFromParent();
        break;
    case 7: {
        VAZMagMax* line = s != nullptr ? VAZConnected<VAZMagMax>(s, fmin, fmax) : nullptr;
        TVRTRMS* rms =
            s != nullptr ? VAZConnected<TVRTRMS>(q, 1.0 / s->GetFreqAccuracy()) : nullptr;
        VAZSlowCalc* calc =
            line != nullptr && rms != nullptr ? VAZConnected<VAZSlowCalc>(line, rms) : nullptr;
        Install(calc, VAZCalc::RelativeAgreement);
        r = calc;
        SpectrumEndpoint->DisconnectFromParent();
        break;
    }
    case 8:
    case 9: {
        VAZPeakAbs* peak = VAZConnected<VAZPeakAbs>(q, window);
        TVRTRMS* rms = VAZConnected<TVRTRMS>(q, window);
        VAZSlowCalc* calc =
            peak != nullptr && rms != nullptr ? VAZConnected<VAZSlowCalc>(peak, rms) : nullptr;
        Install(calc, SignalFrame->ParameterCode == 8 ? VAZCalc::Quotient : VAZCalc::Product);
        r = calc;
        break;
    }
    default:
        break;
    }
    if (r != nullptr) {
        switch (SignalFrame->StatIndex) {
        case 1:
            r = VAZConnected<VAZSlowMin>(r, 0);
            break;
        case 2:
            r = VAZConnected<VAZSlowMean>(r, 0);
            break;
        case 3:
            r = VAZConnected<VAZSlowMax>(r, 0);
            break;
        default:
            break;
        }
    }
    if (r == nullptr || r == q)
        return;
    // Connect first: leaving q before would let the engine free the filter.
    if (ConnectEndpoint(r, ValueEndpoint) == 0)
        q->DisconnectMe(ValueEndpoint);
}

void TabrinChannel::SwitchOff() {
    for (VAZEndpoint* endpoint : {ValueEndpoint, SignalEndpoint, TachoEndpoint, SpectrumEndpoint})
        if (endpoint != nullptr)
            endpoint->DisconnectFromParent();
    FilterEnd = nullptr;
    SpectrumEnd = nullptr;
    FrameData = nullptr;
    FrameCount = 0;
    OnRecordStop();
}
