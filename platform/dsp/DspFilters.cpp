// IIR and FIR filter states, the window-method FIR design and the tone
// generator.
#include "Dsp.h"
#include "DspCascade.h"
#include "DspSectionLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool AllFinite(const double* v, int n) {
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i])) {
            return false;
        }
    }
    return true;
}

bool Finite(const DspCplxD& z) {
    return std::isfinite(z.real()) && std::isfinite(z.imag());
}

// One transposed direct-form II biquad step; c = b0 b1 b2 a1 a2 (a0 = 1),
// z = the section's two delay values.
template <class T, class C> T Biquad(T x, const C* c, T* z) {
    // z[0] takes in the old z[1], so z[1] has to be written last. With b0 = 1, a1 = -0.5 and the
    // rest zero, an input of 1 then 0 gives 1 and leaves z[0] = 0.5, which is the next output.
    const T y = c[0] * x + z[0];
    z[0] = c[1] * x - c[3] * y + z[1];
    z[1] = c[2] * x - c[4] * y;
    return y;
}

} // namespace

// --- IIR -------------------------------------------------------------------

int DspIIRState::InitDirect(const double* taps, int order) {
    // taps holds b0..bN followed by a0..aN, 2 * (order + 1) values in all. Everything is checked
    // and built in a local vector before Release, so a refused call leaves the earlier filter and
    // its delays in place.
    if (!taps || order < 0 || order > 1000) {
        return DSP_ERR_SIZE;
    }
    const int len = order + 1;
    const double a0 = taps[len];
    if (!AllFinite(taps, 2 * len) || a0 == 0.0) {
        return DSP_ERR_COEFF;
    }
    std::vector<double> coef(static_cast<std::size_t>(2 * len - 1));
    for (int k = 0; k < len; ++k) {
        coef[static_cast<std::size_t>(k)] = taps[k] / a0;
    }
    // a0 becomes 1 by the division and is not stored. For order 2 the result is b0 b1 b2 a1 a2,
    // with a1 at index 3.
    for (int k = 1; k < len; ++k) {
        coef[static_cast<std::size_t>(len + k - 1)] = taps[len + k] / a0;
    }
    // Release also empties the vectors of the other kinds, so no stale coefficients survive a
    // change of kind.
    Release();
    kind_ = Kind::Direct;
    order_ = order;
    coef_ = std::move(coef);
    delay_.assign(static_cast<std::size_t>(std::max(order, 1)), 0.0);
    return DSP_OK;
}

// Each section comes as six values, b0 b1 b2 a0 a1 a2, and is stored as the five that Biquad and
// the cascade kernels expect. For example, 2 0 0 2 -1 0 becomes 1 0 0 -0.5 0.
int DspIIRState::InitBiquads(const double* taps, int sections) {
    if (!taps || sections < 1 || sections > 1000) {
        return DSP_ERR_SIZE;
    }
    if (!AllFinite(taps, 6 * sections)) {
        return DSP_ERR_COEFF;
    }
    std::vector<double> coef(static_cast<std::size_t>(5 * sections));
    for (int s = 0; s < sections; ++s) {
        const double* t = taps + 6 * s;
        // Any section with a zero a0 refuses the whole filter; the members have not been touched
        // yet.
        if (t[3] == 0.0) {
            return DSP_ERR_COEFF;
        }
        double* c = coef.data() + 5 * s;
        c[0] = t[0] / t[3];
        c[1] = t[1] / t[3];
        c[2] = t[2] / t[3];
        c[3] = t[4] / t[3];
        c[4] = t[5] / t[3];
    }
    Release();
    kind_ = Kind::Biquads;
    sections_ = sections;
    coef_ = std::move(coef);
    delay_.assign(static_cast<std::size_t>(2 * sections), 0.0);
    return DSP_OK;
}

// Same layout and same all-or-nothing rule as InitBiquads, but coefficients and delays go to the
// complex vectors, which only the complex branches of the two Filter overloads read.
int DspIIRState::InitComplexBiquads(const DspCplxD* taps, int sections) {
    if (!taps || sections < 1 || sections > 1000) {
        return DSP_ERR_SIZE;
    }
    std::vector<DspCplxD> coef(static_cast<std::size_t>(5 * sections));
    for (int s = 0; s < sections; ++s) {
        const DspCplxD* t = taps + 6 * s;
        if (!std::all_of(t, t + 6, Finite) || t[3] == 0.0) {
            return DSP_ERR_COEFF;
        }
        DspCplxD* c = coef.data() + 5 * s;
        c[0] = t[0] / t[3];
        c[1] = t[1] / t[3];
        c[2] = t[2] / t[3];
        c[3] = t[4] / t[3];
        c[4] = t[5] / t[3];
    }
    Release();
    kind_ = Kind::ComplexBiquads;
    sections_ = sections;
    ccoef_ = std::move(coef);
    cdelay_.assign(static_cast<std::size_t>(2 * sections), DspCplxD());
    return DSP_OK;
}

// The delays stay in the object between calls, so a signal fed in pieces gives the same output as
// in one call. A state without a filter passes its input through.
void DspIIRState::Filter(const double* in, double* out, int n) {
    if (!in || !out || n < 1) {
        return;
    }
    switch (kind_) {
    case Kind::None:
        if (in != out) {
            std::memmove(out, in, static_cast<std::size_t>(n) * sizeof(double));
        }
        return;
    case Kind::ComplexBiquads:
        for (int i = 0; i < n; ++i) {
            DspCplxD y = in[i];
            for (int s = 0; s < sections_; ++s) {
                y = Biquad(y, ccoef_.data() + 5 * s, cdelay_.data() + 2 * s);
            }
            // Only the real part leaves, but the sections and their delays stay complex. The
            // overload with complex output keeps both parts.
            out[i] = y.real();
        }
        return;
    case Kind::Biquads:
        DspBiquadCascade(coef_.data(), delay_.data(), sections_, in, out, n);
        return;
    case Kind::Direct: {
        const double* b = coef_.data();
        // The pointer is set so that a[1] lands on the first stored feedback value, coef_[order_ +
        // 1]. a[0] is really the last b value and must not be used as a0.
        const double* a = coef_.data() + order_; // a[k] for k = 1..order
        double* z = delay_.data();
        for (int i = 0; i < n; ++i) {
            // Read before out[i] is written, so in and out may be the same array.
            const double x = in[i];
            if (order_ == 0) {
                out[i] = b[0] * x;
                continue;
            }
            const double y = b[0] * x + z[0];
            // k must rise: each step reads z[k + 1] before the next step overwrites it. The last
            // delay has no successor and is set after the loop.
            for (int k = 0; k < order_ - 1; ++k) {
                z[k] = b[k + 1] * x - a[k + 1] * y + z[k + 1];
            }
            z[order_ - 1] = b[order_] * x - a[order_] * y;
            out[i] = y;
        }
        return;
    }
    }
}

int DspIIRState::GroupLanes() {
    return DspBiquadGroupLanes();
}

// Runs many states side by side, each with its own input, output and optional scale. All of them
// must be real biquads with equal section counts. That is checked before any sample is processed,
// so false means that no state or output has changed and the caller can filter one by one instead.
bool DspIIRState::FilterGroup(DspIIRState* const* states, const double* const* in,
                              double* const* out, int count, int n, const double* scale) {
    if (!states || !in || !out || count < 1) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!states[i] || states[i]->kind_ != Kind::Biquads ||
            states[i]->sections_ != states[0]->sections_ || !in[i] || !out[i]) {
            return false;
        }
    }
    if (n < 1) {
        return true;
    }
    const int lanes = DspBiquadGroupLanes();
    for (int first = 0; first < count; first += lanes) {
        // The last group may be smaller: seven states on four lanes run as 4 and 3, on two lanes
        // as 2, 2, 2 and 1. A single state left over goes to the cascade kernel even when it has
        // one section.
        const int m = std::min(lanes, count - first);
        // Four is the largest lane count of any kernel; a wider one would need larger arrays here.
        const double* coef[4];
        double* delay[4];
        for (int l = 0; l < m; ++l) {
            coef[l] = states[first + l]->coef_.data();
            delay[l] = states[first + l]->delay_.data();
        }
        const double* g = scale != nullptr ? scale + first : nullptr;
        // Single sections: the cascade kernels run each alone, one
        // recursion at a time; side by side they share the latency.
        if (states[0]->sections_ == 1 && m > 1)
            DspSectionLanes(m, coef, delay, in + first, out + first, n, g);
        else
            DspBiquadCascadeGroup(m, coef, delay, states[0]->sections_, in + first, out + first,
                                  n, g);
    }
    return true;
}

void DspIIRState::Filter(const double* in, DspCplxD* out, int n) {
    if (!in || !out || n < 1) {
        return;
    }
    if (kind_ != Kind::ComplexBiquads) {
        // Real filtering, then the results spread backwards into (y, 0) pairs.
        auto* pairs = reinterpret_cast<double*>(out);
        Filter(in, pairs, n); // the first n doubles of out hold the real results
        // Going backwards keeps unread results intact. With n = 3 the reals sit at 0, 1, 2 and
        // move to 4, 2, 0; going forwards, the first step would put its zero over result 1.
        for (int i = n - 1; i >= 0; --i) {
            const double y = pairs[i];
            pairs[2 * i + 1] = 0.0;
            pairs[2 * i] = y;
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        DspCplxD y = in[i];
        for (int s = 0; s < sections_; ++s) {
            y = Biquad(y, ccoef_.data() + 5 * s, cdelay_.data() + 2 * s);
        }
        out[i] = y;
    }
}

// Clears the past signal but keeps the coefficients, so the next sample is filtered as the first
// one after Init.
void DspIIRState::Reset() {
    std::fill(delay_.begin(), delay_.end(), 0.0);
    std::fill(cdelay_.begin(), cdelay_.end(), DspCplxD());
}

// After this both Filter overloads pass the input through until one of the Init methods succeeds.
void DspIIRState::Release() {
    kind_ = Kind::None;
    order_ = 0;
    sections_ = 0;
    coef_.clear();
    delay_.clear();
    ccoef_.clear();
    cdelay_.clear();
}

// --- FIR -------------------------------------------------------------------

namespace {

// Block length of the FIR work buffer: outputs computed per pass.
constexpr int kFirBlock = 1024;

// Symmetric window of length n at position i (as a filter design uses).
double FirWindow(int type, int i, int n) {
    // A single tap would divide by zero below.
    if (n == 1) {
        return 1.0;
    }
    // x runs from 0 to 1 with both ends included. For Bartlett with n = 5 the weights are 0, 0.5,
    // 1, 0.5, 0, so the outer taps vanish.
    const double x = static_cast<double>(i) / static_cast<double>(n - 1);
    switch (type) {
    case DSP_FIR_WIN_BARTLETT:
        return 1.0 - std::fabs(2.0 * x - 1.0);
    case DSP_FIR_WIN_BLACKMAN:
        return 0.42 - 0.5 * std::cos(kTwoPi * x) + 0.08 * std::cos(2.0 * kTwoPi * x);
    case DSP_FIR_WIN_HAMMING:
        return 0.54 - 0.46 * std::cos(kTwoPi * x);
    case DSP_FIR_WIN_HANN:
        return 0.5 - 0.5 * std::cos(kTwoPi * x);
    default:
        return 1.0;
    }
}

double Sinc(double x) {
    // The limit at zero, reached by the middle tap whenever the tap count is odd.
    if (x == 0.0) {
        return 1.0;
    }
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

} // namespace

int DspFIRDesignLowpass(double cutoffRatio, int numTaps, int windowType, double* taps) {
    if (!taps || numTaps < 1) {
        return DSP_ERR_SIZE;
    }
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(cutoffRatio > 0.0 && cutoffRatio < 0.5)) {
        return DSP_ERR_RANGE;
    }
    if (windowType < DSP_FIR_WIN_RECT || windowType > DSP_FIR_WIN_HANN) {
        return DSP_ERR_WINDOW;
    }
    // Built apart from the caller's array, which stays unchanged when the design is refused.
    std::vector<double> h(static_cast<std::size_t>(numTaps));
    const double c = 2.0 * cutoffRatio; // relative to the Nyquist frequency
    // Falls between two taps when the count is even: four taps have offsets -1.5, -0.5, 0.5 and
    // 1.5, so the filter is symmetric either way.
    const double centre = 0.5 * (numTaps - 1);
    double sum = 0.0;
    for (int i = 0; i < numTaps; ++i) {
        const double m = i - centre;
        h[static_cast<std::size_t>(i)] = c * Sinc(c * m) * FirWindow(windowType, i, numTaps);
        sum += h[static_cast<std::size_t>(i)];
    }
    // A window that vanishes on every tap (Bartlett of two) cannot be normalised.
    if (!std::isfinite(sum) || std::fabs(sum) < 1e-300) {
        return DSP_ERR_SIZE;
    }
    // Dividing by the sum makes the taps add up to 1, so a constant input keeps its level.
    for (int i = 0; i < numTaps; ++i) {
        taps[i] = h[static_cast<std::size_t>(i)] / sum;
    }
    return DSP_OK;
}

int DspFIRDesignLowpass(double cutoffRatio, int numTaps, int windowType,
                        std::vector<double>& taps) {
    // A negative count gives an empty vector here and is then refused by the call below. The
    // caller's vector is replaced only on success.
    std::vector<double> h(static_cast<std::size_t>(std::max(numTaps, 0)));
    const int r = DspFIRDesignLowpass(cutoffRatio, numTaps, windowType, h.data());
    if (r == DSP_OK) {
        taps = std::move(h);
    }
    return r;
}

int DspFIRState::Init(const double* taps, int numTaps) {
    if (!taps || numTaps < 1) {
        return DSP_ERR_SIZE;
    }
    // Stored reversed so that an output is a forward dot product with the
    // inputs in time order.
    taps_.assign(taps, taps + numTaps);
    std::reverse(taps_.begin(), taps_.end());
    // The buffer holds the numTaps - 1 inputs before the current block, then the block itself. The
    // zeros stand for silence before the first sample.
    work_.assign(static_cast<std::size_t>(numTaps - 1 + kFirBlock), 0.0);
    return DSP_OK;
}

void DspFIRState::Filter(const double* in, double* out, int n) {
    if (!in || !out || n < 1) {
        return;
    }
    if (taps_.empty()) {
        if (in != out) {
            std::memmove(out, in, static_cast<std::size_t>(n) * sizeof(double));
        }
        return;
    }
    const int len = NumTaps();
    const int hist = len - 1;
    const double* h = taps_.data();
    double* w = work_.data();
    for (int done = 0; done < n;) {
        // Long inputs go through in blocks: 2500 samples run as 1024, 1024 and 452.
        const int m = std::min(kFirBlock, n - done);
        // The inputs are copied before any output is written: in may be out.
        std::memcpy(w + hist, in + done, static_cast<std::size_t>(m) * sizeof(double));
        // With three taps, w[0] and w[1] are the two inputs before the block and w[2] is its
        // first. Output 0 is therefore taps[2], taps[1] and taps[0], as passed to Init, times
        // those three in turn.
        for (int i = 0; i < m; ++i) {
            const double* x = w + i;
            double acc = 0.0;
            for (int k = 0; k < len; ++k) {
                acc += h[k] * x[k];
            }
            out[done + i] = acc;
        }
        if (hist > 0) {
            // The newest hist inputs move to the front for the next block or call. The ranges
            // overlap when m is less than hist, hence memmove.
            std::memmove(w, w + m, static_cast<std::size_t>(hist) * sizeof(double));
        }
        done += m;
    }
}

void DspFIRState::Reset() {
    // The size must stay as Init set it, since Filter writes into this buffer without resizing it.
    std::fill(work_.begin(), work_.end(), 0.0);
}

void DspFIRState::Release() {
    taps_.clear();
    work_.clear();
}

// --- tone ------------------------------------------------------------------

DspTone::DspTone(double freqCyclesPerSample, double phase, double magnitude) {
    Init(freqCyclesPerSample, phase, magnitude);
}

// The frequency is in cycles per sample and must lie strictly between -0.5 and 0.5; the phase is
// in radians. Refused values leave the current tone as it was, while accepted ones restart it at
// the given phase.
int DspTone::Init(double freqCyclesPerSample, double phase, double magnitude) {
    if (!std::isfinite(freqCyclesPerSample) || !std::isfinite(phase) || !std::isfinite(magnitude) ||
        std::fabs(freqCyclesPerSample) >= 0.5) {
        return DSP_ERR_RANGE;
    }
    freq_ = freqCyclesPerSample;
    phase0_ = phase;
    magnitude_ = magnitude;
    cycles_ = 0.0;
    return DSP_OK;
}

void DspTone::Next(DspCplxD* out, int n) {
    if (!out || n < 1) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        const double a = kTwoPi * cycles_ + phase0_;
        out[i] = {magnitude_ * std::cos(a), magnitude_ * std::sin(a)};
        cycles_ += freq_;
        // Drops whole turns, so the angle stays small and keeps its precision over a long run, and
        // the next call continues where this one stopped. It works for negative frequencies as
        // well: -0.25 has floor -1 and becomes 0.75.
        cycles_ -= std::floor(cycles_);
    }
}
