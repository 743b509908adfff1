#include "VAZVibWeighting.h"

#include "Logger.h"
#include "VAZAutoConnect.h"
#include "VAZIIR.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kBadArgument = -100;
constexpr int kNotAvailable = -105;

constexpr double kPi = 3.141592653589793;
constexpr double kNone = 2000000.0;
// Stands for an absent corner in the design.
constexpr double kAbsentW = 1000000.0;
constexpr double kQ12 = 0.70710678118654752; // 1/sqrt(2)

const VibWeightingParamsT* Table() {
    // The powers of ten are computed once, when the table is filled.
    static const VibWeightingParamsT table[] = {
        {2, "Wb", 0.4, kQ12, 100.0, kQ12, 16.0, 16.0, 0.55, 2.5, 0.9, 4.0, 0.95, 1.024, 4000.0},
        {3, "Wc", 0.4, kQ12, 100.0, kQ12, 8.0, 8.0, 0.63, kNone, 1.0, kNone, 1.0, 1.0, 4000.0},
        {4, "Wd", 0.4, kQ12, 100.0, kQ12, 2.0, 2.0, 0.63, kNone, 1.0, kNone, 1.0, 1.0, 4000.0},
        {5, "We", 0.4, kQ12, 100.0, kQ12, 1.0, 1.0, 0.63, kNone, 1.0, kNone, 1.0, 1.0, 4000.0},
        {6, "Wf", 0.08, kQ12, 0.63, kQ12, kNone, 0.25, 0.86, 0.0625, 0.8, 0.1, 0.8, 1.0, 40.0},
        {7, "Wh", std::pow(10.0, 0.8), kQ12, std::pow(10.0, 3.1), kQ12, 15.915494309189533,
         15.915494309189533, 0.64, kNone, 1.0, kNone, 1.0, 1.0, 7999.9},
        {9, "Wj", 0.4, kQ12, 100.0, kQ12, kNone, kNone, 1.0, 3.75, 0.91, 5.32, 0.91, 1.0, 4000.0},
        {10, "Wk", 0.4, kQ12, 100.0, kQ12, 12.5, 12.5, 0.63, 2.37, 0.91, 3.35, 0.91, 1.0, 4000.0},
        {12, "Wm", std::pow(10.0, -0.1), kQ12, 100.0, kQ12, 5.6841051104248335, 5.6841051104248335,
         0.5, kNone, 1.0, kNone, 1.0, 1.0, 4000.0},
        {0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    return table;
}

// Prewarped angular frequency of a table frequency; absent ones stay large.
double Prewarp(double f, double x) {
    return VibFrequencyPresent(f) ? x * std::tan(2.0 * kPi * f / x) : kAbsentW;
}

// 1/W, or 0 for an absent corner.
double Inverse(double w) {
    return w >= kAbsentW ? 0.0 : 1.0 / w;
}

// c0 + c1 s + c2 s^2 under s = x (1 - z^-1) / (1 + z^-1), times (1 + z^-1)^2.
void Bilinear(const double c[3], double x, double out[3]) {
    out[0] = c[0] + x * c[1] + x * x * c[2];
    out[1] = 2.0 * (c[0] - x * x * c[2]);
    out[2] = c[0] - x * c[1] + x * x * c[2];
}

void MakeSection(const double num[3], const double den[3], double x, double* s) {
    Bilinear(num, x, s);
    Bilinear(den, x, s + 3);
    const double a0 = s[3];
    if (std::fabs(a0) > 1e-100) {
        for (int i = 0; i < 6; ++i)
            s[i] /= a0;
        s[3] = 1.0;
    }
}

} // namespace

const VibWeightingParamsT* FindVibWeighting(unsigned char type) {
    for (const VibWeightingParamsT* p = Table(); p->name != nullptr; ++p)
        if (p->type == type)
            return p;
    return nullptr;
}

TVRIIR8041::TVRIIR8041() {
    SetType(VAZModuleType::TVRIIR8041);
    SetNativeInput(VAZ_DT_DOUBLE);
    SetNativeOutput(VAZ_DT_DOUBLE);
    SetRBUsage(RB_NONE);
}

TVRIIR8041::~TVRIIR8041() {
    filterState.Release();
}

int TVRIIR8041::Design(const VibWeightingParamsT& p, double fs) {
    const double x = 2.0 * fs;
    double g = p.k;
    double designed[6 * kMaxSections] = {};
    unsigned int count = 0;

    if (VibFrequencyPresent(p.f3) || VibFrequencyPresent(p.f4)) {
        const double w3 = Prewarp(p.f3, x), w4 = Prewarp(p.f4, x);
        const double num[3] = {1.0, Inverse(w3), 0.0};
        const double i4 = Inverse(w4);
        const double den[3] = {1.0, i4 / p.q4, i4 * i4};
        MakeSection(num, den, x, designed + 6 * count++);
    }
    if (VibFrequencyPresent(p.f5) || VibFrequencyPresent(p.f6)) {
        const double w5 = Prewarp(p.f5, x), w6 = Prewarp(p.f6, x);
        const double i5 = Inverse(w5), i6 = Inverse(w6);
        double num[3] = {1.0, i5 / p.q5, i5 * i5};
        // Scaled so that the prewarped step and the gain below keep the
        // analogue step's gain (f5/f6)^2 at 0 Hz.
        if (std::fabs(i5) > 1e-50) {
            const double scale = (w5 / w6) * (w5 / w6);
            for (double& c : num)
                c *= scale;
        }
        const double den[3] = {1.0, i6 / p.q6, i6 * i6};
        MakeSection(num, den, x, designed + 6 * count++);
        const double r = (w6 / w5) * (p.f5 / p.f6);
        g *= r * r;
    }

    // Every weighting of the table has a transition or a step.
    filterState.Release();
    filterState.InitBiquads(designed, static_cast<int>(count));
    std::copy(designed, designed + 6 * kMaxSections, taps);
    sectionCount = count;
    gain = g;
    designRate = fs;
    loggedType = kNoType;
    return 0;
}

int TVRIIR8041::RefuseRate(const VibWeightingParamsT& p, double fs) {
    filterState.Release();
    sectionCount = 0;
    designRate = 0.0;
    if (loggedType != p.type || loggedRate != fs) {
        loggedType = p.type;
        loggedRate = fs;
        char text[160];
        std::snprintf(text, sizeof text,
                      "Vibration weighting %s: sample rate %g Hz below %g Hz, no weighted values",
                      p.name, fs, p.minSampleRate);
        std::wstring message(text, text + std::char_traits<char>::length(text));
        MsgToLogger(1, 2, message.data());
    }
    return kBadArgument;
}

int TVRIIR8041::SetFilterType(unsigned char type) {
    if (type == filterType)
        return 0;
    const VibWeightingParamsT* p = FindVibWeighting(type);
    if (p == nullptr)
        return kBadArgument;
    const double fs = GetParentsSampleRate();
    filterType = type;
    if (!(fs >= p->minSampleRate))
        return RefuseRate(*p, fs);
    return Design(*p, fs);
}

int TVRIIR8041::SetSampleRate(double rate) {
    const VibWeightingParamsT* p = FindVibWeighting(filterType);
    if (p == nullptr)
        return kNotAvailable;
    const int r = VAZModule::SetSampleRate(rate);
    if (r != 0)
        return r;
    if (!(rate >= p->minSampleRate))
        return RefuseRate(*p, rate);
    if (filterState.IsInitialized() && designRate == rate)
        return 0;
    return Design(*p, rate);
}

int TVRIIR8041::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs |= VAZDataTypeBit(VAZ_DT_DOUBLE);
    return 1;
}

double TVRIIR8041::GetAmplitudeResponse(double f) {
    const double parent = VAZModule::GetAmplitudeResponse(f);
    if (!filterState.IsInitialized())
        return parent;
    const double w = 2.0 * kPi * f / SampleRate;
    return gain * IIRCascadeMagnitude(taps, sectionCount, w) * parent;
}

int TVRIIR8041::SignalProcessing() {
    VAZModule::SignalProcessing();
    unsigned int n = GetParentsOBNumValuesAvailable();
    if (n == 0)
        return 0;
    // Without a cascade for the current rate nothing is published, so that
    // unweighted values are never taken for weighted ones.
    if (!filterState.IsInitialized()) {
        SetOBNumValuesAvailable(0);
        TriggerConnectedModules();
        return 0;
    }
    const auto* in = static_cast<const double*>(GetParentsOutBuffer(VAZ_DT_DOUBLE));
    auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_DOUBLE));
    if (in == nullptr || out == nullptr)
        return 0;
    n = std::min(n, GetOBSize());
    const int len = static_cast<int>(n);
    filterState.Filter(in, out, len);
    dspdMpy1(gain, out, len);
    SetOBNumValuesAvailable(n);
    CopyFromOutBuffer(VAZ_DT_DOUBLE);
    TriggerConnectedModules();
    return 0;
}

int VAZAutoConnect(TVRIIR8041*& module, VAZModule* parent, unsigned char type) {
    return VAZFactory::Matched(
        module, parent, VAZModuleType::TVRIIR8041,
        [type](TVRIIR8041& m) { return m.GetFilterType() == type; },
        [type, parent](TVRIIR8041& m) {
            m.SetFilterType(type);
            m.SetSampleRate(parent->GetSampleRate());
        });
}
