// The frequency weightings of human vibration as analogue transfer functions
// (band limits, acceleration-velocity transition, upward step, gain), with
// the parameters of ISO 2631-1, -2, -4 and ISO 5349-1 written out here, so
// that the tests compare the channels' digital chains with an independent
// magnitude |W(f)|.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>

namespace channel_weighting {

struct WeightingT {
    double f1, f2;         // band-limiting high-pass and low-pass, Q 1/sqrt2
    double f3, f4, q4;     // transition (f3 0: none; f4 0: no transition)
    double f5, q5, f6, q6; // upward step (f5 0: none)
    double k;
};

constexpr WeightingT Wc{0.4, 100, 8, 8, 0.63, 0, 0, 0, 0, 1};
constexpr WeightingT Wd{0.4, 100, 2, 2, 0.63, 0, 0, 0, 0, 1};
constexpr WeightingT Wk{0.4, 100, 12.5, 12.5, 0.63, 2.37, 0.91, 3.35, 0.91, 1};
// Wh: f3 = f4 = 100 / (2 pi) Hz.
inline const WeightingT Wh{std::pow(10.0, 0.8), std::pow(10.0, 3.1), 15.915, 15.915, 0.64,
                           0, 0, 0, 0, 1};
inline const WeightingT Wm{std::pow(10.0, -0.1), 100, 5.6841, 5.6841, 0.5, 0, 0, 0, 0, 1};
// Band limits alone (unweighted axes).
constexpr WeightingT Band{0.4, 100, 0, 0, 0, 0, 0, 0, 0, 1};
inline const WeightingT HandArmBand{std::pow(10.0, 0.8), std::pow(10.0, 3.1), 0, 0, 0,
                                    0, 0, 0, 0, 1};

inline double Magnitude(const WeightingT& w, double f) {
    using C = std::complex<double>;
    const double two_pi = 2 * std::numbers::pi;
    const C s(0, two_pi * f);
    const double q = 1 / std::sqrt(2.0);
    const double w1 = two_pi * w.f1, w2 = two_pi * w.f2;
    C h = (s * s) / (s * s + s * w1 / q + w1 * w1);
    h *= (w2 * w2) / (s * s + s * w2 / q + w2 * w2);
    if (w.f4 > 0) {
        const double w3 = two_pi * w.f3, w4 = two_pi * w.f4;
        h *= (1.0 + s / w3) / (1.0 + s / (w.q4 * w4) + s * s / (w4 * w4));
    }
    if (w.f5 > 0) {
        const double w5 = two_pi * w.f5, w6 = two_pi * w.f6;
        // From (f5/f6)^2 at low frequencies up to 1.
        h *= (1.0 + s / (w.q5 * w5) + s * s / (w5 * w5)) /
             (1.0 + s / (w.q6 * w6) + s * s / (w6 * w6)) * (w.f5 * w.f5) / (w.f6 * w.f6);
    }
    return std::abs(h) * w.k;
}

} // namespace channel_weighting
