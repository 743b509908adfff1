// Single biquad sections of up to four cascades in the lanes of one vector:
// alone, a section's recursion leaves the multipliers idle for most of each
// sample; side by side, four recursions share the same latency. Each lane
// does exactly the operations of the plain loop in the same order.
#include "DspSectionLanes.h"

#include "DspCascade.h"

namespace {

typedef double V4 __attribute__((vector_size(32)));

// Lanes beyond count read lane 0's input with zero coefficients and are
// never stored.
template <int Count>
__attribute__((always_inline)) inline void Lanes(const double* const* coef, double* const* delay, const double* const* in,
                  double* const* out, int n, const double* scale) {
    V4 b0, b1, b2, a1, a2, z0, z1, g;
    const double* src[4];
    for (int l = 0; l < 4; ++l) {
        const bool used = l < Count;
        b0[l] = used ? coef[l][0] : 0.0;
        b1[l] = used ? coef[l][1] : 0.0;
        b2[l] = used ? coef[l][2] : 0.0;
        a1[l] = used ? coef[l][3] : 0.0;
        a2[l] = used ? coef[l][4] : 0.0;
        z0[l] = used ? delay[l][0] : 0.0;
        z1[l] = used ? delay[l][1] : 0.0;
        g[l] = used && scale != nullptr ? scale[l] : 1.0;
        src[l] = used ? in[l] : in[0];
    }
    for (int i = 0; i < n; ++i) {
        const V4 x = {src[0][i], src[1][i], src[2][i], src[3][i]};
        const V4 y = b0 * x + z0;
        z0 = b1 * x - a1 * y + z1;
        z1 = b2 * x - a2 * y;
        // Times 1 changes nothing, so the lanes without a scale take it too.
        const V4 v = scale != nullptr ? y * g : y;
        for (int l = 0; l < Count; ++l)
            out[l][i] = v[l];
    }
    for (int l = 0; l < Count; ++l) {
        delay[l][0] = z0[l];
        delay[l][1] = z1[l];
    }
}

// Each target's own copy of the loops, the lane count fixed.
#define PX_SECTION_LANES_BY_COUNT                                                                 \
    switch (count) {                                                                              \
    case 1:                                                                                       \
        Lanes<1>(coef, delay, in, out, n, scale);                                                 \
        break;                                                                                    \
    case 2:                                                                                       \
        Lanes<2>(coef, delay, in, out, n, scale);                                                 \
        break;                                                                                    \
    case 3:                                                                                       \
        Lanes<3>(coef, delay, in, out, n, scale);                                                 \
        break;                                                                                    \
    default:                                                                                      \
        Lanes<4>(coef, delay, in, out, n, scale);                                                 \
        break;                                                                                    \
    }

void LanesSse(int count, const double* const* coef, double* const* delay, const double* const* in,
              double* const* out, int n, const double* scale) {
    PX_SECTION_LANES_BY_COUNT
}

__attribute__((target("avx"))) void LanesAvx(int count, const double* const* coef,
                                             double* const* delay, const double* const* in,
                                             double* const* out, int n, const double* scale) {
    PX_SECTION_LANES_BY_COUNT
}

#undef PX_SECTION_LANES_BY_COUNT

} // namespace

void DspSectionLanes(int count, const double* const* coef, double* const* delay,
                     const double* const* in, double* const* out, int n, const double* scale) {
    if (DspGroupKernelRuns(DspGroupKernel::Avx))
        LanesAvx(count, coef, delay, in, out, n, scale);
    else
        LanesSse(count, coef, delay, in, out, n, scale);
}

void DspSectionLanesSse(int count, const double* const* coef, double* const* delay,
                        const double* const* in, double* const* out, int n, const double* scale) {
    LanesSse(count, coef, delay, in, out, n, scale);
}
