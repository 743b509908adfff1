#include "Wavehelper.h"

#include "Dsp.h"
#include "ExportFile.h"
#include "TextFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

static_assert(std::endian::native == std::endian::little, "samples are written as in memory");

namespace {

constexpr int kBlock = 1024;
constexpr std::uint64_t kRiffMax = std::numeric_limits<std::uint32_t>::max();

void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = std::uint8_t(v >> (8 * i));
    }
}

// Copies a block; samples that are not finite become 0.
void LoadBlock(const float* src, int n, float* buf) {
    dspsCopy(src, buf, n);
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(buf[i])) {
            buf[i] = 0.0f;
        }
    }
}

// Multiplies by scale; a zero scale (a silent signal) gives clean zeros.
void ScaleBlock(float* buf, int n, double scale) {
    if (scale == 0.0) {
        std::fill(buf, buf + n, 0.0f);
    } else {
        dspsMpy1(scale, buf, n);
    }
}

double ScaleFor(double fullScale, double peak) {
    return peak > 0.0 ? fullScale / peak : 0.0;
}

// A file written in one go; any failure leaves no file behind.
// Written by way of a temporary file beside the name, so a failed write
// leaves no partial file and nothing planted at the name is written through.
class WaveFileT {
public:
    // Drive-letter paths belong to another system and are never created.
    bool Open(const UnicodeString& path) { return file_.Create(path) == 0; }
    void Write(const void* data, std::size_t bytes) { file_.Write(data, bytes); }
    // 0, or -102 after removing what was written.
    int Close() { return file_.Commit() == 0 ? 0 : -102; }

private:
    ExportFileT file_;
};

} // namespace

namespace WaveFormat {

void PutPCMHeader(std::uint8_t* h, std::uint32_t samples, std::uint32_t rate) {
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 2 * samples + 36);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);
    Put16(h + 22, 1);
    Put32(h + 24, rate);
    Put32(h + 28, 2 * rate);
    Put16(h + 32, 2);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, 2 * samples);
}

double Peak(const float* samples, std::size_t n) {
    float buf[kBlock];
    double peak = 0.0;
    for (std::size_t pos = 0; pos < n; pos += kBlock) {
        const int count = static_cast<int>(std::min<std::size_t>(kBlock, n - pos));
        LoadBlock(samples + pos, count, buf);
        peak = std::max({peak, static_cast<double>(dspsMax(buf, count)),
                         -static_cast<double>(dspsMin(buf, count))});
    }
    return peak;
}

void ScaleToPCM16(const float* samples, std::size_t n, double scale, int flags, std::uint8_t* dst) {
    float buf[kBlock];
    std::int16_t words[kBlock];
    for (std::size_t pos = 0; pos < n; pos += kBlock) {
        const int count = static_cast<int>(std::min<std::size_t>(kBlock, n - pos));
        LoadBlock(samples + pos, count, buf);
        ScaleBlock(buf, count, scale);
        dspsFloatToInt(buf, words, count, 16, flags);
        std::memcpy(dst + 2 * pos, words, 2 * std::size_t(count));
    }
}

} // namespace WaveFormat

int CreateWaveFile(float* samples, unsigned n, int rate, const UnicodeString& path) {
    if (!samples || n == 0 || path.IsEmpty() || rate < 1 || 4 * std::uint64_t(rate) > kRiffMax ||
        4 * std::uint64_t(n) + 38 > kRiffMax) {
        return -100;
    }
    std::uint8_t h[46];
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 4 * n + 38);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 18);
    Put16(h + 20, 3);
    Put16(h + 22, 1);
    Put32(h + 24, std::uint32_t(rate));
    Put32(h + 28, 4 * std::uint32_t(rate));
    Put16(h + 32, 4);
    Put16(h + 34, 32);
    Put16(h + 36, 0);
    std::memcpy(h + 38, "data", 4);
    Put32(h + 42, 4 * n);

    WaveFileT file;
    if (!file.Open(path)) {
        return -102;
    }
    file.Write(h, sizeof h);
    const double scale = ScaleFor(1.0, WaveFormat::Peak(samples, n));
    float buf[kBlock];
    for (std::size_t pos = 0; pos < n; pos += kBlock) {
        const int count = static_cast<int>(std::min<std::size_t>(kBlock, n - pos));
        LoadBlock(samples + pos, count, buf);
        ScaleBlock(buf, count, scale);
        file.Write(buf, 4 * std::size_t(count));
    }
    return file.Close();
}

int CreatePCMWaveFile(float** signals, int n, int signalCount, int rate,
                      const UnicodeString& path) {
    if (!signals || n < 1 || signalCount < 1 || path.IsEmpty() || rate < 1) {
        return -100;
    }
    for (int s = 0; s < signalCount; ++s) {
        if (!signals[s]) {
            return -100;
        }
    }
    const std::uint64_t gap = std::uint64_t(rate / 2);
    const std::uint64_t total =
        std::uint64_t(n) * std::uint64_t(signalCount) + std::uint64_t(signalCount - 1) * gap;
    if (2 * total + 36 > kRiffMax) {
        return -100;
    }
    std::uint8_t h[WaveFormat::PCMHeaderSize];
    WaveFormat::PutPCMHeader(h, std::uint32_t(total), std::uint32_t(rate));

    WaveFileT file;
    if (!file.Open(path)) {
        return -102;
    }
    file.Write(h, sizeof h);
    std::uint8_t out[2 * kBlock];
    for (int s = 0; s < signalCount; ++s) {
        if (s > 0) {
            std::memset(out, 0, sizeof out);
            for (std::uint64_t left = gap; left > 0;) {
                const std::uint64_t count = std::min<std::uint64_t>(kBlock, left);
                file.Write(out, 2 * count);
                left -= count;
            }
        }
        const float* signal = signals[s];
        const double scale = ScaleFor(WaveFormat::PCMFullScale, WaveFormat::Peak(signal, n));
        const int whole = n / kBlock * kBlock;
        for (int pos = 0; pos < whole; pos += kBlock) {
            WaveFormat::ScaleToPCM16(signal + pos, kBlock, scale, WaveFormat::FlagsRoundClip, out);
            file.Write(out, sizeof out);
        }
        if (const int rest = n - whole; rest > 0) {
            WaveFormat::ScaleToPCM16(signal + whole, rest, scale, WaveFormat::FlagsTruncClip, out);
            file.Write(out, 2 * std::size_t(rest));
        }
    }
    return file.Close();
}
