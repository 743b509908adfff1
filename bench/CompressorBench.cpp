// Block coder of the raw recording against libFLAC restricted to its fixed
// predictors, on the same samples: bits per stored sample (counters
// "bits_per_sample" and "ratio", the coded size over the packed samples) and
// speed. One second at 48 kHz, cut into cycles of 3000 samples as the
// recording sees them; the coder runs as the writer runs it (code, then
// verify by decoding). Coding and the verifying decode are timed apart:
// counters "coding_samples_per_s" (coding alone), "with_verify_samples_per_s"
// (coding and verification, as the writer runs them) and "verify_cost" (the
// time of both over the time of coding alone).
//
// 24-bit samples reach the coder as the front end delivers them: in the top
// three bytes of a 32-bit word, the low byte clear. libFLAC gets the 24-bit
// values.
#include "Compressor.h"

#include <FLAC/stream_encoder.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kCycle = 3000;

enum SignalKind { kNoise, kSineNoise, kSilence };

const char* SignalName(int kind) {
    switch (kind) {
    case kNoise:
        return "noise";
    case kSineNoise:
        return "sine+noise";
    default:
        return "silence";
    }
}

// One second of a signal at the given bit depth, as signed values.
std::vector<std::int32_t> MakeSignal(int kind, int bits) {
    std::vector<std::int32_t> v(kRate, 0);
    const std::int32_t top = (1 << (bits - 1)) - 1;
    std::mt19937 rng(static_cast<unsigned>(kind * 100 + bits));
    if (kind == kNoise) {
        std::uniform_int_distribution<std::int32_t> full(-top - 1, top);
        for (auto& x : v) {
            x = full(rng);
        }
    } else if (kind == kSineNoise) {
        // 1 kHz at half scale plus noise of a few steps of the lowest bit.
        std::uniform_int_distribution<std::int32_t> small(-8, 8);
        const double pi = std::acos(-1.0);
        for (int i = 0; i < kRate; ++i) {
            v[i] = static_cast<std::int32_t>(
                       std::lround(0.5 * top * std::sin(2 * pi * 1000 * i / kRate))) +
                   small(rng);
        }
    }
    return v;
}

template <class T> void RunCoder(benchmark::State& state, const std::vector<T>& samples, int bits) {
    CompressorT<T> coder;
    std::vector<std::uint32_t> words((kCycle * sizeof(T) + 3) / 4 + 4);
    std::int64_t codedBytes = 0;
    int fallbacks = 0;
    using Clock = std::chrono::steady_clock;
    Clock::duration coding{};
    Clock::duration verifying{};
    for (auto _ : state) {
        codedBytes = 0;
        fallbacks = 0;
        for (int at = 0; at < kRate; at += kCycle) {
            ScatterBufferT<char> buffer;
            buffer.Add(reinterpret_cast<char*>(const_cast<T*>(samples.data() + at)),
                       kCycle * static_cast<int>(sizeof(T)));
            const auto t0 = Clock::now();
            const int used = coder.Compress(buffer, words.data(), static_cast<int>(words.size()));
            const auto t1 = Clock::now();
            const bool verified = used >= 0 && coder.Verify(buffer, words.data(), used);
            verifying += Clock::now() - t1;
            coding += t1 - t0;
            if (!verified) {
                ++fallbacks; // stored as they are
                codedBytes += buffer.TotalSize;
            } else {
                codedBytes += 4 * used;
            }
        }
        benchmark::DoNotOptimize(codedBytes);
    }
    const auto samplesCoded = static_cast<double>(state.iterations()) * kRate;
    state.SetItemsProcessed(state.iterations() * kRate);
    state.counters["bits_per_sample"] = 8.0 * codedBytes / kRate;
    state.counters["ratio"] = static_cast<double>(codedBytes) / (kRate * bits / 8.0);
    state.counters["uncoded_cycles"] = fallbacks;
    const double codingSeconds = std::chrono::duration<double>(coding).count();
    const double bothSeconds = std::chrono::duration<double>(coding + verifying).count();
    if (codingSeconds > 0.0) {
        state.counters["coding_samples_per_s"] = samplesCoded / codingSeconds;
        state.counters["with_verify_samples_per_s"] = samplesCoded / bothSeconds;
        state.counters["verify_cost"] = bothSeconds / codingSeconds;
    }
}

void BM_Compressor(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int bits = static_cast<int>(state.range(1));
    state.SetLabel(SignalName(kind));
    const auto values = MakeSignal(kind, bits);
    if (bits == 16) {
        const std::vector<short> samples(values.begin(), values.end());
        RunCoder(state, samples, bits);
    } else {
        std::vector<int> samples(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            samples[i] = static_cast<int>(static_cast<std::uint32_t>(values[i]) << 8);
        }
        RunCoder(state, samples, bits);
    }
}

FLAC__StreamEncoderWriteStatus CountBytes(const FLAC__StreamEncoder*, const FLAC__byte[],
                                          size_t bytes, uint32_t, uint32_t, void* context) {
    *static_cast<std::int64_t*>(context) += static_cast<std::int64_t>(bytes);
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

void BM_FLACFixed(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int bits = static_cast<int>(state.range(1));
    state.SetLabel(SignalName(kind));
    const auto values = MakeSignal(kind, bits);
    std::vector<FLAC__int32> samples(values.begin(), values.end());
    std::int64_t codedBytes = 0;
    for (auto _ : state) {
        codedBytes = 0;
        FLAC__StreamEncoder* enc = FLAC__stream_encoder_new();
        if (!enc) {
            state.SkipWithError("no encoder");
            return;
        }
        bool ok = FLAC__stream_encoder_set_channels(enc, 1) &&
                  FLAC__stream_encoder_set_bits_per_sample(enc, bits) &&
                  FLAC__stream_encoder_set_sample_rate(enc, kRate) &&
                  FLAC__stream_encoder_set_compression_level(enc, 5) &&
                  FLAC__stream_encoder_set_blocksize(enc, kCycle) &&
                  // Fixed predictors only: no linear prediction search.
                  FLAC__stream_encoder_set_max_lpc_order(enc, 0) &&
                  FLAC__stream_encoder_set_verify(enc, false);
        ok = ok &&
             FLAC__stream_encoder_init_stream(enc, CountBytes, nullptr, nullptr, nullptr,
                                              &codedBytes) == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
        const FLAC__int32* channel = samples.data();
        ok = ok && FLAC__stream_encoder_process(enc, &channel, kRate);
        ok = FLAC__stream_encoder_finish(enc) && ok;
        FLAC__stream_encoder_delete(enc);
        if (!ok) {
            state.SkipWithError("libFLAC failed");
            return;
        }
        benchmark::DoNotOptimize(codedBytes);
    }
    state.SetItemsProcessed(state.iterations() * kRate);
    state.counters["bits_per_sample"] = 8.0 * codedBytes / kRate;
    state.counters["ratio"] = static_cast<double>(codedBytes) / (kRate * bits / 8.0);
}

void Signals(benchmark::internal::Benchmark* b) {
    b->ArgNames({"signal", "bits"});
    for (int bits : {16, 24}) {
        for (int kind : {kNoise, kSineNoise, kSilence}) {
            b->Args({kind, bits});
        }
    }
}

} // namespace

BENCHMARK(BM_Compressor)->Apply(Signals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FLACFixed)->Apply(Signals)->Unit(benchmark::kMicrosecond);
