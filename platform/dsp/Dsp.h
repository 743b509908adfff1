// Signal-library stand-in: vector arithmetic, windows, the real FFT, IIR and
// FIR filter states, down- and up-sampling and a tone generator.
//
// Naming: dsp<t><Op> where <t> is the element type: w int16, s float,
// d double, c std::complex<float>, z std::complex<double>. Complex values
// hold the real part first (std::complex guarantees it), so a buffer of
// float pairs may be passed as std::complex<float>* and back.
//
// A length below 1 or a null vector makes a routine do nothing; reductions
// then give 0. Unary routines (src -> dst) accept src == dst.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

// Results of the routines that can fail.
constexpr int DSP_OK = 0;
constexpr int DSP_ERR_SIZE = -1;   // length, order or section count out of range
constexpr int DSP_ERR_RANGE = -2;  // a frequency or parameter out of range
constexpr int DSP_ERR_WINDOW = -3; // unknown window type
constexpr int DSP_ERR_COEFF = -4;  // a leading denominator coefficient of 0, or not finite

// Conversion flags of dspsFloatToInt. Every conversion saturates at the
// limits of the word size and turns NaN into 0.
constexpr int DSP_ROUND = 0x0080;      // to nearest, halves away from zero
constexpr int DSP_TRUNC_ZERO = 0x0100; // toward zero
constexpr int DSP_CLIP = 0x1000;       // saturate (always done)

// The vector kernel families the routines choose from at run time. The
// environment variable PX_DSP_ISA ("sse", "avx" or "avx512") caps the family
// that may run, so that a machine with AVX-512 measures the AVX path most
// desktops run; unset, empty or unknown it caps nothing.
enum class DspIsa { Sse, Avx, Avx512 };
// The cap a text names: "sse", "avx" or "avx512" (case ignored); any other
// text, or none, gives Avx512 (no cap).
DspIsa DspIsaFromText(const char* text);
// The cap of this process, read from PX_DSP_ISA once.
DspIsa DspIsaCap();
// Whether kernels of the family may run: the cap allows it and the processor
// has its base (AVX, AVX-512F); a kernel built for a later extension of the
// family (AVX2, AVX-512VL) checks that extension too.
bool DspIsaRuns(DspIsa family);
// The family's name as PX_DSP_ISA spells it.
const char* DspIsaName(DspIsa family);

using DspCplxF = std::complex<float>;
using DspCplxD = std::complex<double>;

// ---------------------------------------------------------------------------
// Fill, zero, copy
void dspwCopy(const std::int16_t* src, std::int16_t* dst, int n);
void dspsZero(float* v, int n);
void dspdZero(double* v, int n);
void dspcZero(DspCplxF* v, int n);
void dspzZero(DspCplxD* v, int n);
void dspsSet(float value, float* v, int n);
void dspdSet(double value, double* v, int n);
void dspcSet(DspCplxF value, DspCplxF* v, int n);
void dspzSet(DspCplxD value, DspCplxD* v, int n);
void dspsCopy(const float* src, float* dst, int n);
void dspdCopy(const double* src, double* dst, int n);
void dspcCopy(const DspCplxF* src, DspCplxF* dst, int n);
void dspzCopy(const DspCplxD* src, DspCplxD* dst, int n);

// ---------------------------------------------------------------------------
// Element-wise arithmetic of two vectors.
// Two-vector forms work in place: srcDst[i] op= src[i].
// Three-vector forms: dst[i] = a[i] op b[i] (dst may be a or b).
void dspsAdd(const float* src, float* srcDst, int n);
void dspsAdd(const float* a, const float* b, float* dst, int n);
void dspdAdd(const double* src, double* srcDst, int n);
void dspdAdd(const double* a, const double* b, double* dst, int n);
void dspcAdd(const DspCplxF* src, DspCplxF* srcDst, int n);
void dspcAdd(const DspCplxF* a, const DspCplxF* b, DspCplxF* dst, int n);
void dspzAdd(const DspCplxD* src, DspCplxD* srcDst, int n);
void dspzAdd(const DspCplxD* a, const DspCplxD* b, DspCplxD* dst, int n);
// srcDst[i] -= src[i]; dst[i] = a[i] - b[i] (the first minus the second).
void dspsSub(const float* src, float* srcDst, int n);
void dspsSub(const float* a, const float* b, float* dst, int n);
void dspdSub(const double* src, double* srcDst, int n);
void dspdSub(const double* a, const double* b, double* dst, int n);
void dspcSub(const DspCplxF* src, DspCplxF* srcDst, int n);
void dspcSub(const DspCplxF* a, const DspCplxF* b, DspCplxF* dst, int n);
void dspzSub(const DspCplxD* src, DspCplxD* srcDst, int n);
void dspzSub(const DspCplxD* a, const DspCplxD* b, DspCplxD* dst, int n);
// Plain element-wise products (no conjugation).
void dspsMul(const float* src, float* srcDst, int n);
void dspsMul(const float* a, const float* b, float* dst, int n);
void dspdMul(const double* src, double* srcDst, int n);
void dspdMul(const double* a, const double* b, double* dst, int n);
void dspcMul(const DspCplxF* src, DspCplxF* srcDst, int n);
void dspcMul(const DspCplxF* a, const DspCplxF* b, DspCplxF* dst, int n);
void dspzMul(const DspCplxD* src, DspCplxD* srcDst, int n);
void dspzMul(const DspCplxD* a, const DspCplxD* b, DspCplxD* dst, int n);
// Cross-spectrum products: dst[i] = conj(a[i]) * b[i];
// in place: srcDst[i] = conj(src[i]) * srcDst[i].
void dspcMulConj(const DspCplxF* a, const DspCplxF* b, DspCplxF* dst, int n);
void dspcMulConj(const DspCplxF* src, DspCplxF* srcDst, int n);
void dspzMulConj(const DspCplxD* a, const DspCplxD* b, DspCplxD* dst, int n);
void dspzMulConj(const DspCplxD* src, DspCplxD* srcDst, int n);

// ---------------------------------------------------------------------------
// Scaling and constants, in place.
// v[i] := v[i] * factor, computed in double and rounded to float once, so a
// large factor (the reciprocal of a tiny peak) stays exact enough.
void dspsMpy1(double factor, float* v, int n);
void dspdMpy1(double factor, double* v, int n);
void dspcMpy1(DspCplxF factor, DspCplxF* v, int n);
void dspzMpy1(DspCplxD factor, DspCplxD* v, int n);
// v[i] -= value (removal of a mean).
void dspsSubC(float value, float* v, int n);
void dspdSubC(double value, double* v, int n);

// ---------------------------------------------------------------------------
// Element-wise functions of one vector (src -> dst, src == dst allowed).
void dspsAbs(const float* src, float* dst, int n);
void dspdAbs(const double* src, double* dst, int n);
void dspsSqr(const float* src, float* dst, int n);
void dspdSqr(const double* src, double* dst, int n);
// Square root; a negative value gives NaN (callers threshold at 0 first).
void dspsSqrt(const float* src, float* dst, int n);
void dspdSqrt(const double* src, double* dst, int n);
// Lower threshold: dst[i] = src[i] < level ? level : src[i] (NaN stays NaN).
void dspsThreshLT(const float* src, float* dst, int n, float level);
void dspdThreshLT(const double* src, double* dst, int n, double level);

// Complex vectors into real ones: magnitude |z|, phase atan2(im, re) in
// radians within [-pi, pi] (0 for 0 + 0i), power re^2 + im^2.
void dspcMag(const DspCplxF* src, float* dst, int n);
void dspzMag(const DspCplxD* src, double* dst, int n);
void dspcPhase(const DspCplxF* src, float* dst, int n);
void dspzPhase(const DspCplxD* src, double* dst, int n);
void dspcPower(const DspCplxF* src, float* dst, int n);
void dspzPower(const DspCplxD* src, double* dst, int n);

// ---------------------------------------------------------------------------
// Reductions. Float sums and means accumulate in double and round once.
float dspsSum(const float* v, int n);
// The sum of floats in double precision (partial sums, so the rounding may
// differ from a strictly sequential sum in the last bits of the double).
double dspsSumD(const float* v, int n);
// The same on the given machine family (which must run; Sse is the plain
// loop, Avx and Avx512 the four-lane vectors), for the tests.
double dspsSumDOn(DspIsa family, const float* v, int n);
// dst[i] = (src[i] - mean) * w[i]: a block with its mean removed and a
// window applied, in one pass (dst must not overlap src or w).
void dspsCentreWindow(const float* src, float mean, const float* w, float* dst, int n);
void dspsCentreWindowOn(DspIsa family, const float* src, float mean, const float* w, float* dst,
                        int n);
double dspdSum(const double* v, int n);
DspCplxF dspcSum(const DspCplxF* v, int n);
DspCplxD dspzSum(const DspCplxD* v, int n);
float dspsMean(const float* v, int n);
double dspdMean(const double* v, int n);
// Largest and smallest element; NaN elements are skipped.
float dspsMax(const float* v, int n);
float dspsMin(const float* v, int n);
double dspdMax(const double* v, int n);
double dspdMin(const double* v, int n);
// As above with the 0-based position of the first extreme in index (0 when
// there is none).
float dspsMaxIdx(const float* v, int n, int& index);
float dspsMinIdx(const float* v, int n, int& index);
double dspdMaxIdx(const double* v, int n, int& index);
double dspdMinIdx(const double* v, int n, int& index);

// Complex scalars from parts and their sum.
inline DspCplxD dspzCplx(double re, double im) {
    return {re, im};
}
inline DspCplxD dspzAdd(DspCplxD a, DspCplxD b) {
    return a + b;
}

// ---------------------------------------------------------------------------
// Conversions. Integer targets round to nearest, saturate and map NaN to 0.
void dspwToS(const std::int16_t* src, float* dst, int n);
void dspwToD(const std::int16_t* src, double* dst, int n);
void dspsToD(const float* src, double* dst, int n);
void dspdToS(const double* src, float* dst, int n);
void dspdToW(const double* src, std::int16_t* dst, int n);
// Real to complex: dst[i] = (src[i], 0).
void dspsToC(const float* src, DspCplxF* dst, int n);
void dspdToZ(const double* src, DspCplxD* dst, int n);
// Converts n floats to signed integers of wordSize bits (only 16 is needed)
// stored at dst. Rounding: DSP_TRUNC_ZERO truncates, otherwise rounds to nearest.
// Returns false (nothing written) for another word size or bad arguments.
bool dspsFloatToInt(const float* src, void* dst, int n, int wordSize, int flags);

// ---------------------------------------------------------------------------
// Sampling.
// Streaming down-sampling: keeps src[phase], src[phase + factor], ... and
// writes them to dst in order; returns their number. phase becomes the
// position of the next value to keep counted from the start of the next
// block, (phase - n) mod factor. A phase outside 0..factor-1 is first reduced
// modulo factor; factor 1 copies. factor < 1 or bad arguments: returns 0 and
// changes nothing. dst must hold n / factor + 1 values.
int dspsDownSample(const float* src, int n, int factor, int& phase, float* dst);
int dspdDownSample(const double* src, int n, int factor, int& phase, double* dst);
// Up-sampling by 2 with phase 0: dst[2i] = src[i], dst[2i + 1] = 0; dst holds
// 2n values. This writes real values as complex pairs (value, 0).
void dspsUpSample2(const float* src, int n, float* dst);
void dspdUpSample2(const double* src, int n, double* dst);

// ---------------------------------------------------------------------------
// Windows for spectral analysis: multiply v[0..n) in place by the periodic
// (DFT-even) window of length n, w[i] = f(i / n), as the flat-top window of
// the FFT module is. The callers fill v with 1.0 first. n == 1 gives 1.
void dspsWinHann(float* v, int n);
void dspsWinHamming(float* v, int n);
void dspsWinBlackman(float* v, int n); // 0.42 - 0.5 cos + 0.08 cos 2
void dspsWinBartlett(float* v, int n); // triangle, 0 at i = 0, 1 at i = n/2
// Kaiser window with shape parameter beta = p (0 is rectangular); p < 0 is
// taken as 0.
void dspsWinKaiserLike(float* v, int n, double p);

// ---------------------------------------------------------------------------
// Real forward FFT of order m (N = 2^m, 0 <= m <= DSP_FFT_MAX_ORDER) on
// FFTW single precision. Bin k = sum x[n] e^(-2 pi i k n / N), unscaled,
// N/2 + 1 bins; bins 0 and N/2 have imaginary part 0.
//
// Plans are made once per order and kept for the life of the process. Look
// the transform up with ForOrder when configuring (it may plan, which takes
// a lock and some time); Forward itself never plans, allocates or locks and
// may run on several threads at once.
constexpr int DSP_FFT_MAX_ORDER = 24;
class DspRealFFT {
public:
    // The transform of order m, planned on first use; nullptr for an order
    // outside 0..DSP_FFT_MAX_ORDER.
    static const DspRealFFT* ForOrder(int m);

    int Order() const { return order_; }
    int Size() const { return size_; }
    // in: Size() floats (left unchanged); out: Size()/2 + 1 bins. in and out
    // must not overlap. Any alignment is accepted.
    void Forward(const float* in, DspCplxF* out) const;

    DspRealFFT(const DspRealFFT&) = delete;
    DspRealFFT& operator=(const DspRealFFT&) = delete;
    ~DspRealFFT();

private:
    explicit DspRealFFT(int m);
    friend class DspFFTCache;
    int order_;
    int size_;
    void* alignedPlan_;   // for SIMD-aligned arrays
    void* unalignedPlan_; // for any other arrays
};

// ---------------------------------------------------------------------------
// IIR filter state: coefficients (normalised by a0) and a delay line that
// carries over from call to call. Sections run in transposed direct form II,
// as scipy.signal.lfilter does. Filtering a state that is not initialised
// copies the input (real output) or writes (x, 0) (complex output).
class DspIIRState {
public:
    // Direct form of the given order (>= 0): taps = b0..bN, a0..aN.
    int InitDirect(const double* taps, int order);
    // Cascade of real biquads: b0, b1, b2, a0, a1, a2 per section.
    int InitBiquads(const double* taps, int sections);
    // Cascade of complex biquads, same layout with complex coefficients.
    int InitComplexBiquads(const DspCplxD* taps, int sections);
    // The coefficients are copied and the delay line starts at zero. Up to
    // 1000 (order or sections); DSP_ERR_SIZE beyond, DSP_ERR_COEFF for a0 == 0
    // or a value not finite; a failure leaves the state as it was.

    // in and out may be the same array for the real form.
    void Filter(const double* in, double* out, int n); // complex states: real part
    void Filter(const double* in, DspCplxD* out, int n);
    // count real biquad cascades of one section count at once, state i from
    // in[i] into out[i], n values each, the outputs times scale[i] when scale
    // is given: the same results as count calls of Filter, each followed by
    // that multiplication, in less time (the cascades share the vector
    // lanes). false, filtering nothing, when a state is no real biquad
    // cascade or the section counts differ.
    static bool FilterGroup(DspIIRState* const* states, const double* const* in, double* const* out,
                            int count, int n, const double* scale = nullptr);
    // States FilterGroup runs at once: 4 with AVX, else 2.
    static int GroupLanes();
    int Sections() const { return sections_; }
    void Reset();   // delay line to zero
    void Release(); // back to not initialised
    bool IsInitialized() const { return kind_ != Kind::None; }
    bool IsComplex() const { return kind_ == Kind::ComplexBiquads; }

private:
    enum class Kind { None, Direct, Biquads, ComplexBiquads };
    Kind kind_ = Kind::None;
    int order_ = 0;                // direct form order
    int sections_ = 0;             // biquad count
    std::vector<double> coef_;     // direct: b0..bN, a1..aN; biquads: b0 b1 b2 a1 a2
    std::vector<double> delay_;    // real delay line
    std::vector<DspCplxD> ccoef_;  // complex biquads: b0 b1 b2 a1 a2
    std::vector<DspCplxD> cdelay_; // complex delay line
};

// ---------------------------------------------------------------------------
// FIR window types of the window-method design (symmetric windows).
constexpr int DSP_FIR_WIN_RECT = 0;
constexpr int DSP_FIR_WIN_BARTLETT = 1;
constexpr int DSP_FIR_WIN_BLACKMAN = 2;
constexpr int DSP_FIR_WIN_HAMMING = 3;
constexpr int DSP_FIR_WIN_HANN = 4;

// Window-method low-pass of `numTaps` taps for cut-off / sample rate
// `cutoffRatio` (0 < r < 0.5), normalised so the taps sum to 1 (unit gain at
// 0 Hz); matches scipy.signal.firwin(numTaps, 2 r, window). Returns DSP_OK,
// or DSP_ERR_SIZE / DSP_ERR_RANGE / DSP_ERR_WINDOW writing nothing.
int DspFIRDesignLowpass(double cutoffRatio, int numTaps, int windowType, double* taps);
int DspFIRDesignLowpass(double cutoffRatio, int numTaps, int windowType, std::vector<double>& taps);

// Single-rate FIR state: y[i] = sum_k h[k] x[i - k], h[0] weighing the
// newest input; inputs before Init count as 0. An uninitialised state copies.
class DspFIRState {
public:
    int Init(const double* taps, int numTaps); // copies the taps; DSP_ERR_SIZE for numTaps < 1
    // in and out may be the same array. Allocates nothing.
    void Filter(const double* in, double* out, int n);
    void Reset();
    void Release();
    bool IsInitialized() const { return !taps_.empty(); }
    int NumTaps() const { return static_cast<int>(taps_.size()); }

private:
    std::vector<double> taps_;
    std::vector<double> work_; // last numTaps - 1 inputs, then a block of new ones
};

// ---------------------------------------------------------------------------
// Complex tone: sample i = magnitude * e^(j (2 pi f i + phase)), f in cycles
// per sample (|f| < 0.5), phase in radians. Next continues where the last
// call stopped.
class DspTone {
public:
    DspTone() = default;
    DspTone(double freqCyclesPerSample, double phase, double magnitude);
    // DSP_ERR_RANGE (state unchanged) for |f| >= 0.5 or values not finite.
    int Init(double freqCyclesPerSample, double phase, double magnitude);
    void Next(DspCplxD* out, int n);

private:
    double freq_ = 0.0;
    double phase0_ = 0.0; // radians
    double cycles_ = 0.0; // fraction of a cycle reached, 0 <= cycles_ < 1
    double magnitude_ = 0.0;
};
