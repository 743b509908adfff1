// Internal to the signal library: the real biquad cascade that DspIIRState
// runs.
#pragma once

// sections biquads over n samples; coef: b0 b1 b2 a1 a2 per section (a0 = 1),
// delay: the two delay values per section, carried from call to call. in and
// out may be the same array. Bit for bit the plain sample-by-sample loop.
void DspBiquadCascade(const double* coef, double* delay, int sections, const double* in,
                      double* out, int n);

// Lanes of DspBiquadCascadeGroup: 4 with AVX, else 2.
int DspBiquadGroupLanes();

// count (1 to DspBiquadGroupLanes()) cascades of the same section count over
// the same n samples at once, cascade l from in[l] into out[l] (in[l] may be
// out[l]; the inputs may be one array), each output times scale[l] when scale
// is given. Bit for bit count calls of DspBiquadCascade, each followed by the
// multiplication of its outputs.
void DspBiquadCascadeGroup(int count, const double* const* coef, double* const* delay, int sections,
                           const double* const* in, double* const* out, int n,
                           const double* scale = nullptr);
