// The peak search works on a private copy of the band's magnitudes. Each
// found peak's flanks down to the next valley are flattened to the sea level
// in that copy, so the next maximum of what remains is the next peak and no
// peak is found twice; the region searched only ever shrinks towards peaks.
#include "FennicPeaks.h"

#include "Dsp.h"

#include "FennicKernels.h"
#include "Formathelper.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

using Index = std::ptrdiff_t;

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
// The magnitudes FindPeaks forms, four lines at a time in the vector lanes
// (the same products, sum, root and rounding to float); returns the number
// of lines done, n less its last n mod 4.
__attribute__((target("avx2"))) Index MagnitudesAvx2(const float* parts, float* a, Index n) {
    Index k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256 lines = _mm256_loadu_ps(parts + 2 * k);
        const __m256d l0 = _mm256_cvtps_pd(_mm256_castps256_ps128(lines));
        const __m256d l1 = _mm256_cvtps_pd(_mm256_extractf128_ps(lines, 1));
        // The sums of pairs come out as the lines 0, 2, 1, 3: put in order.
        const __m256d pairs = _mm256_hadd_pd(_mm256_mul_pd(l0, l0), _mm256_mul_pd(l1, l1));
        const __m256d norms = _mm256_permute4x64_pd(pairs, 0xD8);
        _mm_storeu_ps(a + k, _mm256_cvtpd_ps(_mm256_sqrt_pd(norms)));
    }
    return k;
}

// The same eight lines at a time. (Zero-masked forms throughout: the plain
// ones trip a false warning of GCC 12 about their undefined pass-through.)
__attribute__((target("avx512f"))) Index MagnitudesAvx512(const float* parts, float* a, Index n) {
    Index k = 0;
    const __m512i evens = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odds = _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1);
    for (; k + 8 <= n; k += 8) {
        const __m512d l0 = _mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(parts + 2 * k));
        const __m512d l1 = _mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(parts + 2 * k + 8));
        const __m512d q0 = _mm512_mul_pd(l0, l0);
        const __m512d q1 = _mm512_mul_pd(l1, l1);
        // re² + im² of each line, the lines in order.
        const __m512d norms = _mm512_add_pd(_mm512_permutex2var_pd(q0, evens, q1),
                                            _mm512_permutex2var_pd(q0, odds, q1));
        _mm256_storeu_ps(a + k, _mm512_maskz_cvtpd_ps(0xFF, _mm512_maskz_sqrt_pd(0xFF, norms)));
    }
    return k;
}

// The largest squared magnitude re² + im² (in double, as the magnitudes
// form it) of the lines 0 .. done − 1 (n less its last n mod 4), from start:
// max(x, m) is x only when x > m, so lines that are not numbers are passed
// over.
__attribute__((target("avx2"))) double LargestNormAvx2(const float* parts, Index n, Index& done,
                                                       double start) {
    __m256d m = _mm256_set1_pd(start);
    Index k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256 lines = _mm256_loadu_ps(parts + 2 * k);
        const __m256d l0 = _mm256_cvtps_pd(_mm256_castps256_ps128(lines));
        const __m256d l1 = _mm256_cvtps_pd(_mm256_extractf128_ps(lines, 1));
        m = _mm256_max_pd(_mm256_hadd_pd(_mm256_mul_pd(l0, l0), _mm256_mul_pd(l1, l1)), m);
    }
    done = k;
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, m);
    double best = start;
    for (const double x : lanes)
        best = x > best ? x : best;
    return best;
}

// The same eight lines at a time (done: n less its last n mod 8).
__attribute__((target("avx512f"))) double LargestNormAvx512(const float* parts, Index n,
                                                            Index& done, double start) {
    __m512d m = _mm512_set1_pd(start);
    const __m512i evens = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odds = _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1);
    Index k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m512d l0 = _mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(parts + 2 * k));
        const __m512d l1 = _mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(parts + 2 * k + 8));
        const __m512d q0 = _mm512_mul_pd(l0, l0);
        const __m512d q1 = _mm512_mul_pd(l1, l1);
        const __m512d norms = _mm512_add_pd(_mm512_permutex2var_pd(q0, evens, q1),
                                            _mm512_permutex2var_pd(q0, odds, q1));
        m = _mm512_maskz_max_pd(0xFF, norms, m);
    }
    done = k;
    alignas(64) double lanes[8];
    _mm512_store_pd(lanes, m);
    double best = start;
    for (const double x : lanes)
        best = x > best ? x : best;
    return best;
}
#endif

// The magnitude of line k as FindPeaks forms it: the products and the sum
// in double (float parts squared cannot overflow a double: no hypot
// needed), the root rounded to float.
float LineMagnitude(const float* parts, Index k) {
    const double re = parts[2 * k], im = parts[2 * k + 1];
    return static_cast<float>(std::sqrt(re * re + im * im));
}

// The magnitudes of the lines 0 .. n − 1 into a, each LineMagnitude.
void Magnitudes(const float* parts, float* a, Index n) {
    Index k = 0;
#if defined(__SSE2__)
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx512 = DspIsaRuns(DspIsa::Avx512);
    static const bool avx2 = DspIsaRuns(DspIsa::Avx) && __builtin_cpu_supports("avx2");
    if (avx512)
        k = MagnitudesAvx512(parts, a, n);
    if (avx2)
        k += MagnitudesAvx2(parts + 2 * k, a + k, n - k);
#endif
    // Two lines at a time: the same products, sum, root and rounding to
    // float, in the vector lanes.
    for (; k + 2 <= n; k += 2) {
        const __m128 two = _mm_loadu_ps(parts + 2 * k);
        const __m128d l0 = _mm_cvtps_pd(two);
        const __m128d l1 = _mm_cvtps_pd(_mm_movehl_ps(two, two));
        const __m128d q0 = _mm_mul_pd(l0, l0);
        const __m128d q1 = _mm_mul_pd(l1, l1);
        const __m128d norms = _mm_add_pd(_mm_unpacklo_pd(q0, q1), _mm_unpackhi_pd(q0, q1));
        _mm_storel_pi(reinterpret_cast<__m64*>(a + k), _mm_cvtpd_ps(_mm_sqrt_pd(norms)));
    }
#endif
    for (; k < n; ++k)
        a[k] = LineMagnitude(parts, k);
}

// The largest magnitude of the lines 0 .. n − 1 as the search's block
// maximum takes it: from the smallest normal float, a magnitude replaces the
// largest only when greater (magnitudes that are not numbers are passed
// over). Formed from the largest squared magnitude with one root: the root
// rounded to float never decreases as its argument grows, so the root of
// the largest square is the largest root, equal roots of different squares
// included; a line that is not a number has a square that is none.
float MagnitudeOfNorm(double norm) {
    const auto root = static_cast<float>(std::sqrt(norm));
    const float smallest = std::numeric_limits<float>::min();
    return root > smallest ? root : smallest;
}

float LargestMagnitude(const float* parts, Index n) {
    double norm = 0.0;
    Index k = 0;
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
    static const bool avx512 = DspIsaRuns(DspIsa::Avx512);
    static const bool avx2 = DspIsaRuns(DspIsa::Avx) && __builtin_cpu_supports("avx2");
    if (avx512)
        norm = LargestNormAvx512(parts, n, k, norm);
    else if (avx2)
        norm = LargestNormAvx2(parts, n, k, norm);
#endif
    for (; k < n; ++k) {
        const double re = parts[2 * k], im = parts[2 * k + 1];
        const double x = re * re + im * im;
        norm = x > norm ? x : norm;
    }
    return MagnitudeOfNorm(norm);
}

// Products and quotients are formed wider than the stored floats.
using Wide = long double;

float Narrow(Wide v) {
    return static_cast<float>(v);
}

// Where the line between x0 (value y0) and x0 + 1 (value y1) reaches level,
// as a line number; x0 itself when the two values are equal.
Wide Crossing(Index x0, float y0, float y1, float level) {
    const Wide f = y1 == y0 ? Wide{0} : (Wide{level} - y0) / (Wide{y1} - y0);
    return static_cast<Wide>(x0) + f;
}

constexpr auto kBlock = static_cast<Index>(kPeakSearchBlock);

// The magnitudes with the largest value of each block of kBlock of them, so
// that the maximum of a range reads the blocks it covers in whole and only
// the lines of the blocks cut at its ends; the same value and index as
// MaxInRange over the magnitudes. The block maxima come from one sweep over
// the squared magnitudes; a block's magnitudes are formed (with their roots)
// only when the search first reads one of them. Block norms a sweep over
// the band's lines gave (the largest of each block's squares) save that sweep.
class BlockMaxima {
public:
    BlockMaxima(const float* parts, Index n, std::vector<float>& a, std::vector<float>& maxima,
                std::vector<unsigned char>& formed, const std::vector<double>* norms)
        : parts_(parts), n_(n), a_(a), maxima_(maxima), formed_(formed) {
        const auto blocks = static_cast<std::size_t>((n + kBlock - 1) / kBlock);
        a_.resize(static_cast<std::size_t>(n));
        maxima_.resize(blocks);
        formed_.assign(blocks, 0);
        if (norms != nullptr) {
            for (std::size_t b = 0; b < blocks; ++b)
                maxima_[b] = MagnitudeOfNorm((*norms)[b]);
            return;
        }
        for (Index b = 0; b * kBlock < n; ++b)
            maxima_[static_cast<std::size_t>(b)] =
                LargestMagnitude(parts_ + 2 * b * kBlock, std::min(kBlock, n - b * kBlock));
    }

    // The magnitude of line k, formed with its block when not yet.
    float& At(Index k) {
        Form(k / kBlock);
        return a_[static_cast<std::size_t>(k)];
    }

    // a[from] .. a[to - 1] become level; the blocks they touch are measured again.
    void Fill(Index from, Index to, float level) {
        if (from >= to)
            return;
        FormLines(from, to);
        std::fill(a_.begin() + from, a_.begin() + to, level);
        for (Index b = from / kBlock; b <= (to - 1) / kBlock; ++b)
            Refresh(b);
    }

    // The walks of the search, each the same comparisons as line by line
    // with at(), four lines a vector within each block (formed as reached).
    // From i down while i >= s and a[i] >= level: the first line that is not
    // (s − 1 when none is).
    Index DownAtLeast(Index i, Index s, float level) {
        while (i >= s) {
            const Index lo = std::max(s, FormLine(i));
            const float* a = a_.data();
#if defined(__SSE2__)
            const __m128 l = _mm_set1_ps(level);
            for (; i - 3 >= lo; i -= 4) {
                const int m = _mm_movemask_ps(_mm_cmpge_ps(_mm_loadu_ps(a + i - 3), l));
                if (m != 0xF)
                    return i - 3 + HighestClear(m);
            }
#endif
            for (; i >= lo; --i)
                if (!(a[i] >= level))
                    return i;
        }
        return i;
    }

    // From j up while j <= last and a[j] >= level (last + 1 when all are).
    Index UpAtLeast(Index j, Index last, float level) {
        while (j <= last) {
            const Index hi = std::min(last, FormLine(j) + kBlock - 1);
            const float* a = a_.data();
#if defined(__SSE2__)
            const __m128 l = _mm_set1_ps(level);
            for (; j + 3 <= hi; j += 4) {
                const int m = _mm_movemask_ps(_mm_cmpge_ps(_mm_loadu_ps(a + j), l));
                if (m != 0xF)
                    return j + LowestClear(m);
            }
#endif
            for (; j <= hi; ++j)
                if (!(a[j] >= level))
                    return j;
        }
        return j;
    }

    // From i down while i >= s and the flank still falls towards i: a[i]
    // below the sea level (unless halfValue), or a[i] <= a[i + 1] + eps as
    // the wide type compares it. a[i + 1] must be formed.
    Index DownFalling(Index i, Index s, float sea, bool halfValue, float eps) {
        while (i >= s) {
            const Index lo = std::max(s, FormLine(i));
            const float* a = a_.data();
#if defined(__SSE2__)
            for (; i - 3 >= lo; i -= 4) {
                const int m = FallingLanes(a + i - 3, a + i - 2, sea, halfValue, eps);
                if (m < 0)
                    break; // a near tie: the wide type decides below
                if (m != 0xF)
                    return i - 3 + HighestClear(m);
            }
#endif
            // What is left of the block, or the four lines of a near tie
            // and what follows them in the block.
            for (; i >= lo; --i)
                if (!Falls(a[i], a[i + 1], sea, halfValue, eps))
                    return i;
        }
        return i;
    }

    // From j up while j <= last and a[j] falls from a[j − 1] likewise
    // (a[j − 1] must be formed).
    Index UpFalling(Index j, Index last, float sea, bool halfValue, float eps) {
        while (j <= last) {
            const Index hi = std::min(last, FormLine(j) + kBlock - 1);
            const float* a = a_.data();
#if defined(__SSE2__)
            for (; j + 3 <= hi; j += 4) {
                const int m = FallingLanes(a + j, a + j - 1, sea, halfValue, eps);
                if (m < 0)
                    break;
                if (m != 0xF)
                    return j + LowestClear(m);
            }
#endif
            for (; j <= hi; ++j)
                if (!Falls(a[j], a[j - 1], sea, halfValue, eps))
                    return j;
        }
        return j;
    }

    float Max(Index start, Index n, unsigned& at) {
        const Index end = std::min(n_, start + n);
        const Index firstWhole = (start + kBlock - 1) / kBlock;
        const Index endWhole = end / kBlock;
        if (firstWhole >= endWhole) {
            FormLines(start, end);
            return MaxInRange(a_, static_cast<unsigned>(start), static_cast<unsigned>(n), at);
        }
        FormLines(start, firstWhole * kBlock);
        unsigned headAt = 0;
        float best = MaxInRange(a_, static_cast<unsigned>(start),
                                static_cast<unsigned>(firstWhole * kBlock - start), headAt);
        at = headAt;
        // The first block whose maximum is above all before it and the
        // head's: the first block that holds the largest block maximum, when
        // that is above the head's (block maxima are numbers).
        Index bestBlock = -1;
        const float top = LargestOf(maxima_.data() + firstWhole, endWhole - firstWhole);
        if (top > best) {
            best = top;
            bestBlock = firstWhole;
            while (!(maxima_[static_cast<std::size_t>(bestBlock)] == top))
                ++bestBlock;
        }
        if (bestBlock >= 0) {
            Form(bestBlock);
            Index i = bestBlock * kBlock;
            while (!(a_[static_cast<std::size_t>(i)] == best))
                ++i;
            at = static_cast<unsigned>(i);
        }
        FormLines(endWhole * kBlock, end);
        unsigned tailAt = 0;
        const float tail = MaxInRange(a_, static_cast<unsigned>(endWhole * kBlock),
                                      static_cast<unsigned>(end - endWhole * kBlock), tailAt);
        if (tail > best) {
            best = tail;
            at = tailAt;
        }
        return best;
    }

private:
    // The largest of n numbers (n > 0), in the vector lanes with four
    // independent maxima.
    static float LargestOf(const float* v, Index n) {
        float best = v[0];
        Index i = 0;
#if defined(__SSE2__)
        if (n >= 16) {
            __m128 m[4];
            for (__m128& x : m)
                x = _mm_set1_ps(best);
            for (; i + 16 <= n; i += 16)
                for (int k = 0; k < 4; ++k)
                    m[k] = _mm_max_ps(_mm_loadu_ps(v + i + 4 * k), m[k]);
            alignas(16) float lanes[4];
            _mm_store_ps(lanes, _mm_max_ps(_mm_max_ps(m[0], m[1]), _mm_max_ps(m[2], m[3])));
            for (const float x : lanes)
                best = x > best ? x : best;
        }
#endif
        for (; i < n; ++i)
            best = v[i] > best ? v[i] : best;
        return best;
    }

    void Form(Index b) {
        unsigned char& formed = formed_[static_cast<std::size_t>(b)];
        if (formed)
            return;
        formed = 1;
        const Index start = b * kBlock;
        Magnitudes(parts_ + 2 * start, a_.data() + start, std::min(kBlock, n_ - start));
    }

    // Line k's block formed; its first line.
    Index FormLine(Index k) {
        const Index b = k / kBlock;
        Form(b);
        return b * kBlock;
    }

    // A line of the flank falls: the comparisons of the search's walk.
    static bool Falls(float x, float before, float sea, bool halfValue, float eps) {
        return (x < sea && !halfValue) || Wide{x} <= Wide{before} + eps;
    }

#if defined(__SSE2__)
    // Falls for the four lines x[0..3] against before[0..3], as bits; −1
    // when a line's sum in double meets it exactly (the wide type may then
    // tell otherwise). A sum in double above or below x is so in the wide
    // type as well: x is a double, and the wide type's rounding is finer.
    static int FallingLanes(const float* x, const float* before, float sea, bool halfValue,
                            float eps) {
        const __m128 v = _mm_loadu_ps(x);
        const __m128 b = _mm_loadu_ps(before);
        int below = 0;
        if (!halfValue)
            below = _mm_movemask_ps(_mm_cmplt_ps(v, _mm_set1_ps(sea)));
        const __m128d e = _mm_set1_pd(static_cast<double>(eps));
        const __m128d v0 = _mm_cvtps_pd(v), v1 = _mm_cvtps_pd(_mm_movehl_ps(v, v));
        const __m128d s0 = _mm_add_pd(_mm_cvtps_pd(b), e);
        const __m128d s1 = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(b, b)), e);
        const int under =
            _mm_movemask_pd(_mm_cmplt_pd(v0, s0)) | (_mm_movemask_pd(_mm_cmplt_pd(v1, s1)) << 2);
        const int meets =
            _mm_movemask_pd(_mm_cmpeq_pd(v0, s0)) | (_mm_movemask_pd(_mm_cmpeq_pd(v1, s1)) << 2);
        const int falls = below | under;
        if ((meets & ~falls) != 0)
            return -1;
        return falls;
    }

    static Index HighestClear(int m) {
        return 31 - __builtin_clz(static_cast<unsigned>(~m & 0xF));
    }
    static Index LowestClear(int m) {
        return __builtin_ctz(static_cast<unsigned>(~m & 0xF));
    }
#endif

    // The blocks of the lines from .. to − 1 formed.
    void FormLines(Index from, Index to) {
        if (from < to)
            for (Index b = from / kBlock; b <= (to - 1) / kBlock; ++b)
                Form(b);
    }

    // The block's largest value as MaxInRange gives it (its index is not
    // kept): from the smallest normal float, a value replaces the largest
    // only when greater, so values that are not numbers are passed over.
    void Refresh(Index b) {
        const auto start = static_cast<std::size_t>(b * kBlock);
        const std::size_t end = std::min(a_.size(), start + static_cast<std::size_t>(kBlock));
        std::size_t i = start;
        float best = std::numeric_limits<float>::min();
#if defined(__SSE2__)
        // max(x, m) is x when x > m, else m: a lane that is not a number keeps m.
        __m128 m = _mm_set1_ps(best);
        for (; i + 4 <= end; i += 4)
            m = _mm_max_ps(_mm_loadu_ps(a_.data() + i), m);
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, m);
        for (const float x : lanes)
            best = x > best ? x : best;
#endif
        for (; i < end; ++i)
            best = a_[i] > best ? a_[i] : best;
        maxima_[static_cast<std::size_t>(b)] = best;
    }

    const float* parts_;
    Index n_;
    std::vector<float>& a_;
    std::vector<float>& maxima_;
    std::vector<unsigned char>& formed_;
};

} // namespace

bool PeakSearchBlocks(const DataSetT<float>& data, double fromHz, double toHz,
                      LineBlockNormsT& blocks) {
    blocks.First = blocks.Count = 0;
    blocks.Size = kPeakSearchBlock;
    const double df = data.Spacing();
    if (!std::isfinite(fromHz) || !std::isfinite(toHz) || !std::isfinite(df) || !(df > 0) ||
        fromHz > toHz)
        return false;
    // The band's lines, clipped to the spectrum.
    const double lo = std::max(0.0, std::floor(fromHz / df));
    const double hi = std::min(static_cast<double>(data.Count()), std::ceil(toHz / df));
    if (!(hi - lo >= 1))
        return false;
    blocks.First = static_cast<std::size_t>(lo);
    blocks.Count = static_cast<std::size_t>(hi - lo);
    return true;
}

void FindPeaks(const DataSetT<float>& data, double fromHz, double toHz, double valleyPercent,
               double seaLevelPercent, std::vector<FoundPeakT>& peaks, int mode, bool interpolate,
               unsigned maxPeaks) {
    PeakSearchScratchT scratch;
    FindPeaks(data, fromHz, toHz, valleyPercent, seaLevelPercent, peaks, mode, interpolate,
              maxPeaks, scratch);
}

void FindPeaks(const DataSetT<float>& data, double fromHz, double toHz, double valleyPercent,
               double seaLevelPercent, std::vector<FoundPeakT>& peaks, int mode, bool interpolate,
               unsigned maxPeaks, PeakSearchScratchT& scratch, const LineBlockNormsT* swept) {
    peaks.clear();
    const double df = data.Spacing();
    if (mode != kPeakSearchNormal && mode != kPeakSearchHalfValue)
        return;
    if (maxPeaks == 0 || !std::isfinite(valleyPercent) || !std::isfinite(seaLevelPercent))
        return;
    LineBlockNormsT band;
    if (!PeakSearchBlocks(data, fromHz, toHz, band))
        return;
    const auto first = static_cast<Index>(band.First);
    const auto n = static_cast<Index>(band.Count);
    const bool useSwept = swept != nullptr && swept->Filled && swept->First == band.First &&
                          swept->Count == band.Count && swept->Size == band.Size &&
                          swept->Maxima.size() == (band.Count + band.Size - 1) / band.Size;
    const float* parts = reinterpret_cast<const float*>(data.Points().data() + first);
    BlockMaxima maxima(parts, n, scratch.magnitudes, scratch.blockMaxima, scratch.formedBlocks,
                       useSwept ? &swept->Maxima : nullptr);
    auto at = [&maxima](Index k) -> float& { return maxima.At(k); };
    auto lineHz = [first, df](Wide line) { return Narrow((static_cast<Wide>(first) + line) * df); };

    const bool halfValue = mode == kPeakSearchHalfValue;
    Index s = 0, e = n, last = n - 1;
    unsigned found = 0;
    float v = maxima.Max(0, n, found);
    Index p = found;

    const float seaLevel = Narrow(Wide{v} * seaLevelPercent * Wide{0.01});
    float tolerance = Narrow((Wide{v} - seaLevel) * valleyPercent * Wide{0.01});
    float eps = Narrow(Wide{v} * Wide{1e-6});

    for (;;) {
        FoundPeakT peak;
        peak.frequency = static_cast<float>(static_cast<double>(first + p) * df);
        peak.amplitude = v;
        peaks.push_back(peak);
        if (halfValue) {
            tolerance = Narrow((Wide{v} - seaLevel) * valleyPercent * Wide{0.01});
            eps = Narrow(Wide{v} * Wide{1e-6});
        }
        // Not prominent enough: the strongest peak stays, any other goes.
        if (Wide{v} - seaLevel - eps < tolerance) {
            if (peaks.size() > 1)
                peaks.pop_back();
            break;
        }
        const float level = Narrow(Wide{v} - tolerance);

        Index i = maxima.DownAtLeast(p - 1, s, level);
        // A flank that runs into the region's border has no line below the
        // level to interpolate towards: the border line is the edge then.
        if (halfValue)
            peaks.back().lowerEdge = interpolate && i >= s
                                         ? lineHz(Crossing(i, at(i), at(i + 1), level))
                                         : lineHz(static_cast<Wide>(i + 1));
        i = maxima.DownFalling(i, s, seaLevel, halfValue, eps);
        if (i < s)
            s = p;
        else
            maxima.Fill(i + 1, p, seaLevel);

        Index j = maxima.UpAtLeast(p + 1, last, level);
        if (halfValue)
            peaks.back().upperEdge = interpolate && j <= last
                                         ? lineHz(Crossing(j - 1, at(j - 1), at(j), level))
                                         : lineHz(static_cast<Wide>(j));
        j = maxima.UpFalling(j, last, seaLevel, halfValue, eps);
        if (j > last) {
            e = p;
            last = p;
        } else {
            maxima.Fill(p, j, seaLevel);
        }

        if (e - s < 1 || peaks.size() >= maxPeaks)
            break;
        v = maxima.Max(s, e - s, found);
        p = found;
        // What remains is flattened or below the sea level: no further peak.
        // Otherwise the half-value mode, which measures a candidate only
        // against its own height, lists the search's start value as peaks.
        if (!(at(p) > seaLevel))
            break;
    }
}

UnicodeString PeakLabelText(const PeakDataT& peak, bool showFrequency, bool showAmplitude,
                            const UnicodeString& frequencyPrefix,
                            const UnicodeString& amplitudePrefix) {
    UnicodeString text;
    if (showFrequency)
        text = frequencyPrefix + ": " + DoubleToHz(peak.frequency);
    if (showAmplitude) {
        if (!text.IsEmpty())
            text += "\r";
        text += amplitudePrefix + ": " + DoubleToAmp(peak.amplitude);
    }
    return text;
}
