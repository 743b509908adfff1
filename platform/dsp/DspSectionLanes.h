// Internal to the signal library: single biquad sections of several
// cascades side by side.
#pragma once

// count (1 to 4) single sections over the same n samples at once, section l
// (coef[l]: b0 b1 b2 a1 a2, delay[l]: its two delays) from in[l] into out[l]
// (in[l] may be out[l]), each output times scale[l] when scale is given.
// Bit for bit count calls of the plain transposed direct-form II loop, each
// followed by the multiplication of its outputs.
void DspSectionLanes(int count, const double* const* coef, double* const* delay,
                     const double* const* in, double* const* out, int n,
                     const double* scale = nullptr);

// The same on the two-lane vectors every x86-64 has (tests compare the two
// ways with it); DspSectionLanes takes four-lane vectors where they run.
void DspSectionLanesSse(int count, const double* const* coef, double* const* delay,
                        const double* const* in, double* const* out, int n,
                        const double* scale = nullptr);
