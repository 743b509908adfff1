// The real biquad cascades of DspIIRState, fast. Section s works on sample
// t - s while section 0 takes sample t, so that one step carries every
// section one sample on and the recursions of different sections overlap.
// One cascade puts two sections in each vector register; a group of
// cascades puts one cascade in each lane, which keeps the multipliers busier
// still. Each section still does exactly the operations of the plain loop in
// the same order, so the results are the same to the bit.
#include "DspCascade.h"
#include "Dsp.h"

#include <algorithm>

namespace {

// The two lanes SSE2 gives every x86-64, and the four of AVX.
typedef double V2 __attribute__((vector_size(16)));
typedef double V4 __attribute__((vector_size(32)));

// At most this many sections run side by side in one pass: the state,
// coefficients and outputs stay within what the compiler can keep close at
// hand.
constexpr int kMaxSections = 8;

// One transposed direct-form II step; c = b0 b1 b2 a1 a2, z = the two delays.
inline double Step(const double* c, double* z, double x) {
    const double y = c[0] * x + z[0];
    z[0] = c[1] * x - c[3] * y + z[1];
    z[1] = c[2] * x - c[4] * y;
    return y;
}

// Sections one after the other over the block (for blocks too short to
// skew, and the ramps at both ends of a skewed pass).
void Plain(const double* coef, double* delay, int sections, const double* in, double* out, int n) {
    if (sections == 1) {
        // Coefficients and state in locals: in memory, every store to out
        // could alias them and force a reload on each sample.
        double c[5];
        double z[2] = {delay[0], delay[1]};
        std::copy(coef, coef + 5, c);
        for (int i = 0; i < n; ++i)
            out[i] = Step(c, z, in[i]);
        delay[0] = z[0];
        delay[1] = z[1];
        return;
    }
    for (int i = 0; i < n; ++i) {
        double y = in[i];
        for (int s = 0; s < sections; ++s)
            y = Step(coef + 5 * s, delay + 2 * s, y);
        out[i] = y;
    }
}

// Ramp up of a skewed pass of S sections: section s takes samples 0 .. S-2-s
// on its own, so that at the first full step (t = S-1) it stands at sample
// S-1-s. lastOut[s] receives its output of sample S-2-s.
void RampUp(const double* coef, double* delay, int S, const double* in, double* lastOut) {
    double ramp[kMaxSections];
    for (int i = 0; i < S - 1; ++i)
        ramp[i] = in[i];
    for (int s = 0; s < S - 1; ++s) {
        for (int i = 0; i < S - 1 - s; ++i)
            ramp[i] = Step(coef + 5 * s, delay + 2 * s, ramp[i]);
        lastOut[s] = ramp[S - 2 - s];
    }
}

// Ramp down: section s still owes samples n-s .. n-1; the first of them takes
// the last full step's output of section s-1 (final[s-1]), the others what
// section s-1 made of them here. Writes out[n-S+1 .. n-1], times scale.
void RampDown(const double* coef, double* delay, int S, const double* final, double* out, int n,
              double scale = 1.0) {
    double tail[kMaxSections];
    const int base = n - S;
    for (int s = 1; s < S; ++s)
        for (int j = n - s; j < n; ++j)
            tail[j - base] =
                Step(coef + 5 * s, delay + 2 * s, j == n - s ? final[s - 1] : tail[j - base]);
    for (int j = n - S + 1; j < n; ++j)
        out[j] = tail[j - base] * scale;
}

// S sections (2P - 1 or 2P) of one cascade over n >= S samples, two sections
// per register. With an odd S the second lane of the last register runs idle
// and is never read.
template <int P>
void Skewed(const double* coef, double* delay, int S, const double* in, double* out, int n) {
    double lastOut[kMaxSections] = {};
    RampUp(coef, delay, S, in, lastOut);

    V2 c0[P], c1[P], c2[P], c3[P], c4[P], z0[P], z1[P], y[P];
    for (int k = 0; k < P; ++k) {
        for (int l = 0; l < 2; ++l) {
            const int s = 2 * k + l;
            const bool live = s < S;
            const double* c = coef + 5 * s;
            c0[k][l] = live ? c[0] : 0.0;
            c1[k][l] = live ? c[1] : 0.0;
            c2[k][l] = live ? c[2] : 0.0;
            c3[k][l] = live ? c[3] : 0.0;
            c4[k][l] = live ? c[4] : 0.0;
            z0[k][l] = live ? delay[2 * s] : 0.0;
            z1[k][l] = live ? delay[2 * s + 1] : 0.0;
            y[k][l] = lastOut[s];
        }
    }

    // Full steps: the input of each lane is the previous step's output of
    // the section before it.
    const int lastLane = (S - 1) & 1;
    for (int t = S - 1; t < n; ++t) {
        V2 x[P];
        x[0] = V2{in[t], y[0][0]};
        for (int k = 1; k < P; ++k)
            x[k] = __builtin_shufflevector(y[k - 1], y[k], 1, 2);
        for (int k = 0; k < P; ++k) {
            const V2 yk = c0[k] * x[k] + z0[k];
            z0[k] = c1[k] * x[k] - c3[k] * yk + z1[k];
            z1[k] = c2[k] * x[k] - c4[k] * yk;
            y[k] = yk;
        }
        out[t - (S - 1)] = y[P - 1][lastLane];
    }

    double final[kMaxSections];
    for (int k = 0; k < P; ++k) {
        for (int l = 0; l < 2; ++l) {
            const int s = 2 * k + l;
            final[s] = y[k][l];
            if (s < S) {
                delay[2 * s] = z0[k][l];
                delay[2 * s + 1] = z1[k][l];
            }
        }
    }
    RampDown(coef, delay, S, final, out, n);
}

// S sections of up to L cascades (one per lane) over the same n >= S samples,
// the outputs times scale[l]. Register s holds section s of every cascade,
// working on sample t - s at step t; its input is what section s-1 gave one
// step earlier. Unit: every b0 and b2 is 1 (the Butterworth band filters),
// whose products with the input are the input itself, so they are left out:
// two multiplications fewer per section, the same results.
template <class V, int L, int S, bool Unit>
[[gnu::always_inline]] inline void GroupSkewed(const double* const* coef, double* const* delay,
                                               const double* const* in, double* const* out,
                                               const double* scale, int count, int n) {
    // Idle lanes get zero coefficients.
    V c0[S], c1[S], c2[S], c3[S], c4[S], z0[S], z1[S], y[S];
    for (int s = 0; s < S; ++s) {
        for (int l = 0; l < L; ++l) {
            const bool live = l < count;
            const double* c = live ? coef[l] + 5 * s : nullptr;
            c0[s][l] = live ? c[0] : 0.0;
            c1[s][l] = live ? c[1] : 0.0;
            c2[s][l] = live ? c[2] : 0.0;
            c3[s][l] = live ? c[3] : 0.0;
            c4[s][l] = live ? c[4] : 0.0;
            z0[s][l] = live ? delay[l][2 * s] : 0.0;
            z1[s][l] = live ? delay[l][2 * s + 1] : 0.0;
            y[s][l] = 0.0;
        }
    }

    // Idle lanes read and write where the last live one does, before it, so
    // that the steps need no test per lane; what they compute stays bounded
    // and is overwritten.
    const double* src[L];
    double* dst[L];
    V g;
    for (int l = 0; l < L; ++l) {
        src[l] = in[std::min(l, count - 1)];
        dst[l] = out[std::min(l, count - 1)];
        g[l] = scale[std::min(l, count - 1)];
    }
    // One step of sections first .. last at step t; section 0 takes sample t.
    // Last section first, so that y[s-1] still holds the previous step.
    auto step = [&](int t, int first, int last) {
#pragma GCC unroll 8
        for (int s = S - 1; s >= 0; --s) {
            if (s < first || s > last)
                continue;
            V x;
            if (s == 0) {
                for (int l = 0; l < L; ++l)
                    x[l] = src[l][t];
            } else {
                x = y[s - 1];
            }
            const V ys = (Unit ? x : c0[s] * x) + z0[s];
            z0[s] = c1[s] * x - c3[s] * ys + z1[s];
            z1[s] = (Unit ? x : c2[s] * x) - c4[s] * ys;
            y[s] = ys;
        }
    };
    auto put = [&](int t) {
        const V scaled = y[S - 1] * g;
        for (int l = L - 1; l >= 0; --l)
            dst[l][t - (S - 1)] = scaled[l];
    };

    // Ramp up, in the lanes as well: at step t only sections 0 .. t have a
    // sample yet.
    for (int t = 0; t < S - 1; ++t)
        step(t, 0, t);
    for (int t = S - 1; t < n; ++t) {
        // Unrolled, so that the state stays in registers.
#pragma GCC unroll 8
        for (int s = S - 1; s >= 0; --s) {
            V x;
            if (s == 0) {
                for (int l = 0; l < L; ++l)
                    x[l] = src[l][t];
            } else {
                x = y[s - 1];
            }
            const V ys = (Unit ? x : c0[s] * x) + z0[s];
            z0[s] = c1[s] * x - c3[s] * ys + z1[s];
            z1[s] = (Unit ? x : c2[s] * x) - c4[s] * ys;
            y[s] = ys;
        }
        put(t);
    }
    // Ramp down: at step t the sections after t - n still owe a sample.
    for (int t = n; t < n + S - 1; ++t) {
        step(t, t - n + 1, S - 1);
        put(t);
    }

    for (int l = 0; l < count; ++l) {
        for (int s = 0; s < S; ++s) {
            delay[l][2 * s] = z0[s][l];
            delay[l][2 * s + 1] = z1[s][l];
        }
    }
}

template <class V, int L, bool Unit>
[[gnu::always_inline]] inline void GroupPassOf(const double* const* coef, double* const* delay,
                                               int S, const double* const* in, double* const* out,
                                               const double* scale, int count, int n) {
    switch (S) {
    case 2:
        GroupSkewed<V, L, 2, Unit>(coef, delay, in, out, scale, count, n);
        break;
    case 3:
        GroupSkewed<V, L, 3, Unit>(coef, delay, in, out, scale, count, n);
        break;
    case 4:
        GroupSkewed<V, L, 4, Unit>(coef, delay, in, out, scale, count, n);
        break;
    case 5:
        GroupSkewed<V, L, 5, Unit>(coef, delay, in, out, scale, count, n);
        break;
    case 6:
        GroupSkewed<V, L, 6, Unit>(coef, delay, in, out, scale, count, n);
        break;
    case 7:
        GroupSkewed<V, L, 7, Unit>(coef, delay, in, out, scale, count, n);
        break;
    default:
        GroupSkewed<V, L, 8, Unit>(coef, delay, in, out, scale, count, n);
        break;
    }
}

template <class V, int L>
[[gnu::always_inline]] inline void GroupPass(const double* const* coef, double* const* delay, int S,
                                             const double* const* in, double* const* out,
                                             const double* scale, int count, int n) {
    bool unit = true;
    for (int l = 0; l < count; ++l)
        for (int k = 0; k < S; ++k)
            unit = unit && coef[l][5 * k] == 1.0 && coef[l][5 * k + 2] == 1.0;
    if (unit)
        GroupPassOf<V, L, true>(coef, delay, S, in, out, scale, count, n);
    else
        GroupPassOf<V, L, false>(coef, delay, S, in, out, scale, count, n);
}

void GroupPassSse(const double* const* coef, double* const* delay, int S, const double* const* in,
                  double* const* out, const double* scale, int count, int n) {
    GroupPass<V2, 2>(coef, delay, S, in, out, scale, count, n);
}

// Four lanes where the processor has them; the same operations, so the same
// results.
__attribute__((target("avx"))) void GroupPassAvx(const double* const* coef, double* const* delay,
                                                 int S, const double* const* in, double* const* out,
                                                 const double* scale, int count, int n) {
    GroupPass<V4, 4>(coef, delay, S, in, out, scale, count, n);
}

// The same four lanes with the 32 vector registers of AVX-512VL, which hold
// the delays and outputs of eight sections at once (with only 16, some of
// them go to the stack and back on every step).
__attribute__((target("avx512vl"))) void
GroupPassAvx512(const double* const* coef, double* const* delay, int S, const double* const* in,
                double* const* out, const double* scale, int count, int n) {
    GroupPass<V4, 4>(coef, delay, S, in, out, scale, count, n);
}

} // namespace

void DspBiquadCascade(const double* coef, double* delay, int sections, const double* in,
                      double* out, int n) {
    // Passes of up to kMaxSections sections, each over the whole block; the
    // first reads in, the others work in place in out.
    const double* src = in;
    for (int s = 0; s < sections;) {
        const int S = std::min(sections - s, kMaxSections);
        const double* c = coef + 5 * s;
        double* z = delay + 2 * s;
        if (n < S || S == 1) {
            Plain(c, z, S, src, out, n);
        } else {
            switch ((S + 1) / 2) {
            case 1:
                Skewed<1>(c, z, S, src, out, n);
                break;
            case 2:
                Skewed<2>(c, z, S, src, out, n);
                break;
            case 3:
                Skewed<3>(c, z, S, src, out, n);
                break;
            default:
                Skewed<4>(c, z, S, src, out, n);
                break;
            }
        }
        src = out;
        s += S;
    }
}

bool DspGroupKernelRuns(DspGroupKernel k) {
    switch (k) {
    case DspGroupKernel::Sse:
        return true;
    case DspGroupKernel::Avx:
        return DspIsaRuns(DspIsa::Avx);
    case DspGroupKernel::Avx512:
        return DspIsaRuns(DspIsa::Avx512) && __builtin_cpu_supports("avx512vl");
    }
    return false;
}

DspGroupKernel DspBestGroupKernel() {
    static const DspGroupKernel best =
        DspGroupKernelRuns(DspGroupKernel::Avx512) ? DspGroupKernel::Avx512
        : DspGroupKernelRuns(DspGroupKernel::Avx)  ? DspGroupKernel::Avx
                                                   : DspGroupKernel::Sse;
    return best;
}

int DspGroupKernelLanes(DspGroupKernel k) {
    return k == DspGroupKernel::Sse ? 2 : 4;
}

int DspBiquadGroupLanes() {
    return DspGroupKernelLanes(DspBestGroupKernel());
}

void DspBiquadCascadeGroup(int count, const double* const* coef, double* const* delay, int sections,
                           const double* const* in, double* const* out, int n,
                           const double* scale) {
    DspBiquadCascadeGroupOn(DspBestGroupKernel(), count, coef, delay, sections, in, out, n, scale);
}

void DspBiquadCascadeGroupOn(DspGroupKernel kernel, int count, const double* const* coef,
                             double* const* delay, int sections, const double* const* in,
                             double* const* out, int n, const double* scale) {
    // Passes of up to kMaxSections sections over the whole block; the first
    // reads in, the others work in place in out.
    const double* c[4];
    double* z[4];
    const double* src[4];
    // Only the last pass scales; times 1 changes nothing.
    const double none[4] = {1.0, 1.0, 1.0, 1.0};
    for (int l = 0; l < count; ++l)
        src[l] = in[l];
    for (int s = 0; s < sections;) {
        const int S = std::min(sections - s, kMaxSections);
        for (int l = 0; l < count; ++l) {
            c[l] = coef[l] + 5 * s;
            z[l] = delay[l] + 2 * s;
        }
        const double* g = s + S == sections && scale != nullptr ? scale : none;
        if (n < S || S == 1) {
            for (int l = 0; l < count; ++l) {
                Plain(c[l], z[l], S, src[l], out[l], n);
                for (int i = 0; g != none && i < n; ++i)
                    out[l][i] *= g[l];
            }
        } else if (kernel == DspGroupKernel::Avx512) {
            GroupPassAvx512(c, z, S, src, out, g, count, n);
        } else if (kernel == DspGroupKernel::Avx) {
            GroupPassAvx(c, z, S, src, out, g, count, n);
        } else {
            GroupPassSse(c, z, S, src, out, g, count, n);
        }
        for (int l = 0; l < count; ++l)
            src[l] = out[l];
        s += S;
    }
}
