// WAVE files of one channel: 32-bit float or 16-bit PCM. Every signal is
// normalised, its largest magnitude written as full scale (1.0, or 32000 for
// 16-bit samples). A signal of zeros is written as silence; samples that are
// not finite are written as 0 and do not count towards the peak.
//
// Results: 0 success, -100 bad argument (nothing written), -102 the file
// could not be opened or written (an incomplete file is removed).
#pragma once

#include "UnicodeString.h"

#include <cstddef>
#include <cstdint>

// Float file: a 46-byte header, then n samples.
int CreateWaveFile(float* samples, unsigned n, int rate, const UnicodeString& path);
// PCM file: signalCount signals of n samples each, one after the other, with
// half a second of silence between two signals.
int CreatePCMWaveFile(float** signals, int n, int signalCount, int rate, const UnicodeString& path);

// Building blocks shared with the playback image.
namespace WaveFormat {
constexpr std::size_t PCMHeaderSize = 44;
constexpr int PCMFullScale = 32000;
// Conversions to 16 bits, both saturating: whole blocks (and the playback
// image) round to nearest, halves away from zero; the last partial block of
// a PCM file truncates toward zero.
constexpr int FlagsRoundClip = 0x1080;
constexpr int FlagsTruncClip = 0x1100;

// The 44-byte PCM header for `samples` samples at `rate`.
void PutPCMHeader(std::uint8_t* header, std::uint32_t samples, std::uint32_t rate);
// Largest magnitude among the finite samples; 0 when there is none.
double Peak(const float* samples, std::size_t n);
// Scales n samples by `scale` and converts them to 16 bits with `flags`,
// stored little-endian at dst.
void ScaleToPCM16(const float* samples, std::size_t n, double scale, int flags, std::uint8_t* dst);
} // namespace WaveFormat
