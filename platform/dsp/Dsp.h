// The few signal-library vector routines the utilities use: extremes, copy,
// scaling and conversion of float vectors to integers.
//
// A length below 1 or a null vector makes a routine do nothing (extremes
// then give 0).
#pragma once

// Conversion flags of dspsFloatToInt. Every conversion saturates at the
// limits of the word size and turns NaN into 0.
constexpr int DSP_ROUND = 0x0080;      // to nearest, halves away from zero
constexpr int DSP_TRUNC_ZERO = 0x0100; // toward zero
constexpr int DSP_CLIP = 0x1000;       // saturate (always done)

// Largest and smallest element; NaN elements are skipped.
float dspsMax(const float* v, int n);
float dspsMin(const float* v, int n);
void dspsCopy(const float* src, float* dst, int n);
// v[i] := v[i] * factor, computed in double and rounded to float once, so a
// large factor (the reciprocal of a tiny peak) stays exact enough.
void dspsMpy1(double factor, float* v, int n);
// Converts n floats to signed integers of wordSize bits (only 16 is needed)
// stored at dst. Rounding: DSP_TRUNC_ZERO truncates, otherwise rounds to nearest.
// Returns false (nothing written) for another word size or bad arguments.
bool dspsFloatToInt(const float* src, void* dst, int n, int wordSize, int flags);
