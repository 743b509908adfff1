/*
 * Produces every second output of an FIR filter from an input already split into its even and odd
 * samples. DspSplitEvenOdd makes the two halves, and the decimators then read them at neighbouring
 * positions, so one vector holds neighbouring outputs. Each public call goes through a dispatcher
 * to a wrapper compiled for one instruction set, which inlines the shared template at that width.
 * Nothing is carried from call to call, so the caller supplies all the samples that the last
 * output reaches.
 */
#include "DspDecimate.h"
#include "Dsp.h"

namespace {

typedef double V2 __attribute__((vector_size(16)));
typedef double V4 __attribute__((vector_size(32)));
typedef double V8 __attribute__((vector_size(64)));

// Unaligned access to vectors of doubles (the same vector type, alignment
// of one double); no function takes or returns a vector by value, which would
// tie the calls to the vector ABI of one target.
template <class V> struct Unaligned;
template <> struct Unaligned<V2> {
    // The lowered alignment is needed because the filter loops step their load address by single
    // doubles, so most loads miss a vector boundary. may_alias lets the access stand beside
    // ordinary double accesses to the same storage.
    typedef double T __attribute__((vector_size(16), aligned(8), may_alias));
};
template <> struct Unaligned<V4> {
    typedef double T __attribute__((vector_size(32), aligned(8), may_alias));
};
template <> struct Unaligned<V8> {
    typedef double T __attribute__((vector_size(64), aligned(8), may_alias));
};
#define PX_LOAD(V, p) (*reinterpret_cast<const typename Unaligned<V>::T*>(p))
#define PX_STORE(V, p, v) (*reinterpret_cast<typename Unaligned<V>::T*>(p) = (v))

// Blocks of kWays vectors of outputs keep as many sums in flight, then single
// vectors, then single outputs; every lane does the plain loop's operations.
constexpr int kWays = 4;

template <class V>
__attribute__((always_inline)) inline void HalfBand(const double* taps, int half,
                                                    const double* even, const double* odd,
                                                    double* y, int count) {
    // For example, half = 2 is a filter of length 7 with last = 3. Output 0 takes its centre x[3]
    // from odd[1], and its pairs x[0], x[6] and x[2], x[4] from even[0], even[3] and even[1],
    // even[2]. The last output therefore needs even up to index count - 1 + last and odd up to
    // count + half - 2.
    constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(double));
    // Output c: centre x[2c + last] = odd[c + half - 1], pair i
    // x[2c + 2i] = even[c + i] and x[2c + 2 (last - i)] = even[c + last - i].
    const int last = 2 * half - 1;
    // c runs on through all three loops, so each output is made exactly once. With four lanes and
    // count = 23, the first loop makes 16 outputs, the second 4 and the last 3.
    int c = 0;
    for (; c + kWays * kLanes <= count; c += kWays * kLanes) {
        V sum[kWays];
        for (int w = 0; w < kWays; ++w)
            sum[w] = 0.5 * PX_LOAD(V, odd + c + w * kLanes + half - 1);
        // Taps are the outer loop and vectors the inner one, so each lane adds its terms with i
        // rising. Swapping the order of the additions would change the rounding and break the
        // match with the scalar tail.
        for (int i = 0; i < half; ++i) {
            const double t = taps[i];
            for (int w = 0; w < kWays; ++w) {
                const double* e = even + c + w * kLanes;
                sum[w] += t * (PX_LOAD(V, e + i) + PX_LOAD(V, e + last - i));
            }
        }
        for (int w = 0; w < kWays; ++w)
            PX_STORE(V, y + c + w * kLanes, sum[w]);
    }
    for (; c + kLanes <= count; c += kLanes) {
        V sum = 0.5 * PX_LOAD(V, odd + c + half - 1);
        for (int i = 0; i < half; ++i)
            sum += taps[i] * (PX_LOAD(V, even + c + i) + PX_LOAD(V, even + c + last - i));
        PX_STORE(V, y + c, sum);
    }
    for (; c < count; ++c) {
        double sum = 0.5 * odd[c + half - 1];
        for (int i = 0; i < half; ++i)
            sum += taps[i] * (even[c + i] + even[c + last - i]);
        y[c] = sum;
    }
}

template <class V>
__attribute__((always_inline)) inline void Full(const double* taps, int length, const double* even,
                                                const double* odd, double* y, int count) {
    constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(double));
    int c = 0;
    for (; c + kWays * kLanes <= count; c += kWays * kLanes) {
        // Starting from zero rather than from the first product matters for signed zeros: 0.0 +
        // -0.0 gives 0.0, as in the scalar loop below.
        V sum[kWays] = {};
        for (int i = 0; i < length; ++i) {
            const double t = taps[i];
            // Term i of output c is x[2c + i], whose half follows from the parity of i. For c = 5
            // and i = 3 that is x[13], read as odd[5 + 1].
            const double* x = (i % 2 == 0 ? even : odd) + c + i / 2;
            for (int w = 0; w < kWays; ++w)
                sum[w] += t * PX_LOAD(V, x + w * kLanes);
        }
        for (int w = 0; w < kWays; ++w)
            PX_STORE(V, y + c + w * kLanes, sum[w]);
    }
    for (; c + kLanes <= count; c += kLanes) {
        V sum = {};
        for (int i = 0; i < length; ++i)
            sum += taps[i] * PX_LOAD(V, (i % 2 == 0 ? even : odd) + c + i / 2);
        PX_STORE(V, y + c, sum);
    }
    for (; c < count; ++c) {
        double sum = 0.0;
        for (int i = 0; i < length; ++i)
            sum += taps[i] * (i % 2 == 0 ? even : odd)[c + i / 2];
        y[c] = sum;
    }
}

#undef PX_LOAD
#undef PX_STORE

void HalfBandSse(const double* taps, int half, const double* even, const double* odd, double* y,
                 int count) {
    HalfBand<V2>(taps, half, even, odd, y, count);
}
// The target attribute covers the template inlined into it, so the whole loop uses AVX
// instructions. It may be entered only on a processor that has them.
__attribute__((target("avx"))) void HalfBandAvx(const double* taps, int half, const double* even,
                                                const double* odd, double* y, int count) {
    HalfBand<V4>(taps, half, even, odd, y, count);
}
// Eight lanes here, although DspGroupKernelLanes gives four for this kernel. That count describes
// the cascades and must not be used to size work for this filter.
__attribute__((target("avx512f"))) void HalfBandAvx512(const double* taps, int half,
                                                       const double* even, const double* odd,
                                                       double* y, int count) {
    HalfBand<V8>(taps, half, even, odd, y, count);
}
void FullSse(const double* taps, int length, const double* even, const double* odd, double* y,
             int count) {
    Full<V2>(taps, length, even, odd, y, count);
}
__attribute__((target("avx"))) void FullAvx(const double* taps, int length, const double* even,
                                            const double* odd, double* y, int count) {
    Full<V4>(taps, length, even, odd, y, count);
}

// Four-lane vectors serve the full taps on AVX-512 machines too: those
// stages are short.
bool Wide(DspGroupKernel kernel) {
    return kernel != DspGroupKernel::Sse;
}

// Split on the kernel's machine (the compiler picks the shuffles).
template <int>
__attribute__((always_inline)) inline void Split(const double* __restrict x, int n,
                                                 double* __restrict even, double* __restrict odd) {
    // The template's int is never read; it only gives the two wrappers separate instantiations.
    // The restrict qualifiers require that neither output overlaps the input or the other output.
    const int pairs = n / 2;
    for (int k = 0; k < pairs; ++k) {
        even[k] = x[2 * k];
        odd[k] = x[2 * k + 1];
    }
    // An odd n leaves one last sample, which has an even index: n = 5 gives three even values and
    // two odd ones.
    if (n % 2 != 0)
        even[pairs] = x[n - 1];
}
void SplitSse(const double* x, int n, double* even, double* odd) {
    Split<0>(x, n, even, odd);
}
__attribute__((target("avx2"))) void SplitAvx(const double* x, int n, double* even, double* odd) {
    Split<1>(x, n, even, odd);
}

} // namespace

void DspSplitEvenOdd(const double* x, int n, double* even, double* odd) {
    // Tested once, on the first call, and kept. SplitAvx is compiled for AVX2, so the AVX check
    // alone would not be enough.
    static const bool avx2 = DspIsaRuns(DspIsa::Avx) && __builtin_cpu_supports("avx2");
    if (avx2)
        SplitAvx(x, n, even, odd);
    else
        SplitSse(x, n, even, odd);
}

void DspHalfBandDecimate2On(DspGroupKernel kernel, const double* taps, int half, const double* even,
                            const double* odd, double* y, int count) {
    // The kernel is taken as given, without asking whether this processor runs it; that is the
    // caller's duty.
    if (kernel == DspGroupKernel::Avx512)
        HalfBandAvx512(taps, half, even, odd, y, count);
    else if (Wide(kernel))
        HalfBandAvx(taps, half, even, odd, y, count);
    else
        HalfBandSse(taps, half, even, odd, y, count);
}

void DspFirDecimate2On(DspGroupKernel kernel, const double* taps, int length, const double* even,
                       const double* odd, double* y, int count) {
    if (Wide(kernel))
        FullAvx(taps, length, even, odd, y, count);
    else
        FullSse(taps, length, even, odd, y, count);
}

void DspHalfBandDecimate2(const double* taps, int half, const double* even, const double* odd,
                          double* y, int count) {
    DspHalfBandDecimate2On(DspBestGroupKernel(), taps, half, even, odd, y, count);
}

void DspFirDecimate2(const double* taps, int length, const double* even, const double* odd,
                     double* y, int count) {
    DspFirDecimate2On(DspBestGroupKernel(), taps, length, even, odd, y, count);
}
