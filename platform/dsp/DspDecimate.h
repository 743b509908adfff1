// Internal to the signal library: FIR filters that keep every second output,
// computed on the input split into its even and odd values so that vector
// lanes run over neighbouring outputs, each output adding its terms in the
// order of the plain loop.
#pragma once

#include "DspCascade.h"

// even[k] = x[2k] for k < (n + 1) / 2, odd[k] = x[2k + 1] for k < n / 2.
void DspSplitEvenOdd(const double* x, int n, double* even, double* odd);

// count outputs of a half-band filter of length 4 * half - 1 (taps[i], i <
// half, at positions 2i and length - 1 - 2i, 0.5 at the centre), output c
// from x[2c, + length), x given as its split halves:
//   y[c] = 0.5 * x[2c + centre] + taps[0] * (x[2c] + x[2c + length - 1]) + ...
// added from the centre term on, i rising. Bit for bit the plain loop.
void DspHalfBandDecimate2(const double* taps, int half, const double* even, const double* odd,
                          double* y, int count);

// count outputs of a full FIR of length taps, output c from x[2c, + length),
// x given as its split halves: y[c] = ((0 + taps[0] * x[2c]) + taps[1] *
// x[2c + 1]) + ..., bit for bit the plain loop.
void DspFirDecimate2(const double* taps, int length, const double* even, const double* odd,
                     double* y, int count);

// The same with the vector width of the given kernel (which must run; tests
// compare the widths with it).
void DspHalfBandDecimate2On(DspGroupKernel kernel, const double* taps, int half, const double* even,
                            const double* odd, double* y, int count);
void DspFirDecimate2On(DspGroupKernel kernel, const double* taps, int length, const double* even,
                       const double* odd, double* y, int count);
