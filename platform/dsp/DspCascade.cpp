// The real biquad cascade of DspIIRState, fast: sections run side by side in
// vector lanes, section s working on sample t - s while section 0 takes
// sample t, so that one step carries every section one sample on. Each
// section still does exactly the operations of the plain loop in the same
// order, so the results are the same to the bit; only the recursions of
// different sections overlap.
#include "DspCascade.h"

#include <algorithm>

namespace {

// Two sections per vector register (the lanes SSE2 gives every x86-64).
typedef double V2 __attribute__((vector_size(16)));
typedef long long M2 __attribute__((vector_size(16)));

// At most this many sections run side by side in one pass: four registers of
// state, coefficients and outputs stay within what the compiler can keep
// close at hand.
constexpr int kMaxPairs = 4;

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
    for (int i = 0; i < n; ++i) {
        double y = in[i];
        for (int s = 0; s < sections; ++s)
            y = Step(coef + 5 * s, delay + 2 * s, y);
        out[i] = y;
    }
}

// S sections (2P - 1 or 2P) over n >= S samples. With an odd S the second
// lane of the last register runs idle and is never read.
template <int P>
void Skewed(const double* coef, double* delay, int S, const double* in, double* out, int n) {
    // Ramp up: section s takes samples 0 .. S-2-s on its own, so that at the
    // first full step (t = S-1) it stands at sample S-1-s.
    double ramp[2 * kMaxPairs];
    double lastOut[2 * kMaxPairs] = {};
    for (int i = 0; i < S - 1; ++i)
        ramp[i] = in[i];
    for (int s = 0; s < S - 1; ++s) {
        for (int i = 0; i < S - 1 - s; ++i)
            ramp[i] = Step(coef + 5 * s, delay + 2 * s, ramp[i]);
        lastOut[s] = ramp[S - 2 - s];
    }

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
            x[k] = __builtin_shuffle(y[k - 1], y[k], M2{1, 2});
        for (int k = 0; k < P; ++k) {
            const V2 yk = c0[k] * x[k] + z0[k];
            z0[k] = c1[k] * x[k] - c3[k] * yk + z1[k];
            z1[k] = c2[k] * x[k] - c4[k] * yk;
            y[k] = yk;
        }
        out[t - (S - 1)] = y[P - 1][lastLane];
    }

    double final[2 * kMaxPairs];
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

    // Ramp down: section s still owes samples n-s .. n-1; the first of them
    // takes the last full step's output of section s-1, the others what
    // section s-1 made of them here.
    double tail[2 * kMaxPairs];
    const int base = n - S;
    for (int s = 1; s < S; ++s)
        for (int j = n - s; j < n; ++j)
            tail[j - base] =
                Step(coef + 5 * s, delay + 2 * s, j == n - s ? final[s - 1] : tail[j - base]);
    for (int j = n - S + 1; j < n; ++j)
        out[j] = tail[j - base];
}

} // namespace

void DspBiquadCascade(const double* coef, double* delay, int sections, const double* in,
                      double* out, int n) {
    // Groups of up to 2 kMaxPairs sections, each over the whole block; the
    // first reads in, the others work in place in out.
    const double* src = in;
    for (int s = 0; s < sections;) {
        const int S = std::min(sections - s, 2 * kMaxPairs);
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
