#include "VAZWeighting.h"

#include "Logger.h"
#include "VAZAutoConnect.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>

namespace {

constexpr int kBadArgument = -100;
constexpr int kNotAvailable = -105;

// Corner angular frequencies (rad/s) of the analogue weightings.
constexpr double kW1 = 129.4336173278995;      // 2 pi 20.6 Hz
constexpr double kW2 = 676.6990575832415;      // 2 pi 107.7 Hz
constexpr double kW3 = 4636.362438167816;      // 2 pi 737.9 Hz
constexpr double kW4 = 76654.86074759095;      // 2 pi 12200 Hz
constexpr double kW5 = 995.8848711879644;      // 2 pi 158.5 Hz
constexpr double kOmega1k = 6283.185307179586; // 2 pi 1000 Hz

bool KnownType(unsigned char type) {
    return type == TVRIIRWeight::kA || type == TVRIIRWeight::kB || type == TVRIIRWeight::kC;
}

const char* TypeName(unsigned char type) {
    return type == TVRIIRWeight::kA ? "A" : (type == TVRIIRWeight::kB ? "B" : "C");
}

// q2 s^2 + q1 s + q0 under s = x (1 - z^-1) / (1 + z^-1), times (1 + z^-1)^2:
// the coefficients of z^0, z^-1, z^-2.
void Bilinear(double q2, double q1, double q0, double x, double* c) {
    c[0] = x * x * q2 + x * q1 + q0;
    c[1] = 2.0 * (q0 - x * x * q2);
    c[2] = x * x * q2 - x * q1 + q0;
}

// One section from numerator and denominator polynomials {q2, q1, q0},
// normalised to a0 = 1.
void MakeSection(const double num[3], const double den[3], double x, double* s) {
    Bilinear(num[0], num[1], num[2], x, s);
    Bilinear(den[0], den[1], den[2], x, s + 3);
    const double a0 = s[3];
    if (std::fabs(a0) > 1e-100) {
        for (int i = 0; i < 6; ++i)
            s[i] /= a0;
        s[3] = 1.0;
    }
}

} // namespace

TVRIIRWeight::TVRIIRWeight() {
    SetType(VAZModuleType::TVRIIRWeight);
    cutOffFrequency1 = 0.0;
    cutOffFrequency2 = 0.0;
}

TVRIIRWeight::~TVRIIRWeight() = default;

int TVRIIRWeight::SetFilterType(unsigned char type) {
    if (type == filterType)
        return 0;
    filterType = type;
    const int check = CheckFrequencies();
    if (check != 0)
        return check;
    return ReconfigureFilter();
}

int TVRIIRWeight::CheckFrequencies() {
    if (!KnownType(filterType))
        return kNotAvailable;
    const double fs = GetParentsSampleRate();
    if (!(fs >= kMinSampleRate)) {
        // Never weight with a cascade made for another rate.
        filterState.Release();
        if (loggedType != filterType || loggedRate != fs) {
            loggedType = filterType;
            loggedRate = fs;
            char text[160];
            std::snprintf(text, sizeof text,
                          "%s weighting: sample rate %g Hz below %g Hz, no weighted values",
                          TypeName(filterType), fs, kMinSampleRate);
            std::wstring message(text, text + std::char_traits<char>::length(text));
            MsgToLogger(1, 2, message.data());
        }
        return kBadArgument;
    }
    return 0;
}

int TVRIIRWeight::CalcTaps() {
    // SetFilterOrder reaches here without a check of its own.
    const int check = CheckFrequencies();
    if (check != 0) {
        if (filterState.IsInitialized())
            filterOrder = designedOrder;
        return check;
    }

    const double fs = GetParentsSampleRate();
    const double x = 2.0 * fs;
    auto warp = [x](double w) { return x * std::tan(w / x); };
    const double w1 = warp(kW1), w4 = warp(kW4);

    unsigned int sections = 0;
    auto add = [&](const double num[3], const double den[3]) {
        MakeSection(num, den, x, &taps[6 * sections++]);
    };
    {
        const double num[3] = {1.0, 0.0, 0.0};
        const double den[3] = {1.0, 2.0 * w1, w1 * w1};
        add(num, den);
    }
    {
        const double num[3] = {0.0, 0.0, w4 * w4};
        const double den[3] = {1.0, 2.0 * w4, w4 * w4};
        add(num, den);
    }
    if (filterType == kA) {
        const double w2 = warp(kW2), w3 = warp(kW3);
        const double num[3] = {1.0, 0.0, 0.0};
        const double den[3] = {1.0, w2 + w3, w2 * w3};
        add(num, den);
    } else if (filterType == kB) {
        // First order, carried as a biquad with the common factor (1 + z^-1).
        const double w5 = warp(kW5);
        const double num[3] = {0.0, 1.0, 0.0};
        const double den[3] = {0.0, 1.0, w5};
        add(num, den);
    }

    // Unity gain at 1000 Hz.
    gain = 1.0 / IIRCascadeMagnitude(taps.data(), sections, kOmega1k / fs);
    filterOrder = static_cast<unsigned char>(2 * sections);
    designedOrder = filterOrder;
    loggedType = kNoType;
    return 0;
}

int TVRIIRWeight::SignalProcessing() {
    if (filterState.IsInitialized())
        return TVRIIR::SignalProcessing();
    VAZModule::SignalProcessing();
    if (GetParentsOBNumValuesAvailable() == 0)
        return 0;
    SetOBNumValuesAvailable(0);
    TriggerConnectedModules();
    return 0;
}

int VAZAutoConnect(TVRIIRWeight*& module, VAZModule* parent, unsigned char type) {
    return VAZFactory::Matched(
        module, parent, VAZModuleType::TVRIIRWeight,
        [type](TVRIIRWeight& m) { return m.GetFilterType() == type; },
        [type, parent](TVRIIRWeight& m) {
            m.SetFilterType(type);
            m.SetSampleRate(parent->GetSampleRate());
        });
}
