#include "Dsp.h"

#include <cmath>
#include <cstdint>
#include <limits>

float dspsMax(const float* v, int n) {
    bool any = false;
    float best = 0.0f;
    for (int i = 0; v && i < n; ++i) {
        if (!std::isnan(v[i]) && (!any || v[i] > best)) {
            best = v[i];
            any = true;
        }
    }
    return best;
}

float dspsMin(const float* v, int n) {
    bool any = false;
    float best = 0.0f;
    for (int i = 0; v && i < n; ++i) {
        if (!std::isnan(v[i]) && (!any || v[i] < best)) {
            best = v[i];
            any = true;
        }
    }
    return best;
}

void dspsCopy(const float* src, float* dst, int n) {
    for (int i = 0; src && dst && i < n; ++i) {
        dst[i] = src[i];
    }
}

void dspsMpy1(double factor, float* v, int n) {
    for (int i = 0; v && i < n; ++i) {
        v[i] = static_cast<float>(static_cast<double>(v[i]) * factor);
    }
}

namespace {

template <class IntT> void Convert(const float* src, IntT* dst, int n, bool truncate) {
    constexpr double lo = static_cast<double>(std::numeric_limits<IntT>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<IntT>::max());
    for (int i = 0; i < n; ++i) {
        double x = src[i];
        if (std::isnan(x)) {
            x = 0.0;
        }
        x = truncate ? std::trunc(x) : std::round(x);
        if (x < lo) {
            x = lo;
        } else if (x > hi) {
            x = hi;
        }
        dst[i] = static_cast<IntT>(x);
    }
}

} // namespace

bool dspsFloatToInt(const float* src, void* dst, int n, int wordSize, int flags) {
    if (!src || !dst || n < 0) {
        return false;
    }
    const bool truncate = (flags & DSP_TRUNC_ZERO) != 0;
    if (wordSize != 16) {
        return false;
    }
    Convert(src, static_cast<std::int16_t*>(dst), n, truncate);
    return true;
}
