// Internal to the signal library: the real biquad cascade that DspIIRState
// runs.
#pragma once

// sections biquads over n samples; coef: b0 b1 b2 a1 a2 per section (a0 = 1),
// delay: the two delay values per section, carried from call to call. in and
// out may be the same array. Bit for bit the plain sample-by-sample loop.
void DspBiquadCascade(const double* coef, double* delay, int sections, const double* in,
                      double* out, int n);

// The ways DspBiquadCascadeGroup can run: two lanes (SSE2, every x86-64), four
// (AVX), four with 32 vector registers (AVX-512VL). All give the same results.
enum class DspGroupKernel { Sse, Avx, Avx512 };

// Whether this processor runs kernel k.
bool DspGroupKernelRuns(DspGroupKernel k);

// The kernel DspBiquadCascadeGroup uses: the last of the list that runs here.
DspGroupKernel DspBestGroupKernel();

// Lanes of kernel k: 2 for Sse, else 4.
int DspGroupKernelLanes(DspGroupKernel k);

// Lanes of DspBiquadCascadeGroup: those of DspBestGroupKernel().
int DspBiquadGroupLanes();

// count (1 to DspBiquadGroupLanes()) cascades of the same section count over
// the same n samples at once, cascade l from in[l] into out[l] (in[l] may be
// out[l]; the inputs may be one array), each output times scale[l] when scale
// is given. Bit for bit count calls of DspBiquadCascade, each followed by the
// multiplication of its outputs.
void DspBiquadCascadeGroup(int count, const double* const* coef, double* const* delay, int sections,
                           const double* const* in, double* const* out, int n,
                           const double* scale = nullptr);

// DspBiquadCascadeGroup on kernel k, which must run here, count up to its
// lanes (tests compare the kernels with it).
void DspBiquadCascadeGroupOn(DspGroupKernel k, int count, const double* const* coef,
                             double* const* delay, int sections, const double* const* in,
                             double* const* out, int n, const double* scale = nullptr);
