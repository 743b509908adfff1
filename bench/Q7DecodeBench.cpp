// Miniframe decoding and frame delivery of the USB front end at its highest
// sample rate (96 kHz), both channels, for one front end and for four at
// once. One iteration is one block of each channel as the device sends it
// (16 miniframes, 2,048 samples): the miniframes the driver read put into the
// channel's raw ring are checked and accounted, and a frame of 2,048 float
// samples is delivered (conversion, gain handling, equaliser) and committed.
//
// The rings hold 64 s each (24 MiB of raw words per channel), filled once
// before timing, so decoding reads its input from memory as it would after
// the driver's transfers, never from a block that stays in a cache; the
// driver's copy itself is not timed. The comparison is a plain memcpy of the
// same bytes from the same rings into a 64 MiB target, cycling the same way.
//
// Counters: samples_per_s (decoded samples of all channels per second),
// realtime_factor (above 1 the front ends are served faster than they
// sample), copy_samples_per_s (the memcpy of the same bytes through memory)
// and decode_to_copy (how many times longer decoding takes than the copy).
#include "ZDQ7.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kRate = 96000.0;
constexpr std::uint32_t kMiniframes = 16; // one device block
constexpr std::uint32_t kSamples = kMiniframes * 128;

// A block of one channel: a sine in the upper 24 bits, the header bits of
// miniframes with counters 0 to 15 in bit 6.
std::vector<std::int32_t> Block(int ch) {
    std::vector<std::int32_t> w(kSamples);
    for (std::uint32_t f = 0; f < kMiniframes; ++f) {
        const std::uint32_t h0 = 0xACu | (static_cast<std::uint32_t>(ch) << 8) | (f << 12);
        for (std::uint32_t k = 0; k < 128; ++k) {
            const std::uint32_t n = f * 128 + k;
            const auto sample =
                static_cast<std::int32_t>(2000000.0 * std::sin(6.283185307179586 * n / 96.0));
            std::uint32_t v = static_cast<std::uint32_t>(sample) << 8;
            if (k < 32)
                v |= ((h0 >> k) & 1u) << 6;
            w[n] = static_cast<std::int32_t>(v);
        }
    }
    return w;
}

constexpr double kRingSeconds = 64.0;
// Whole blocks per ring, so that no block is split at the wrap.
static_assert(static_cast<std::uint32_t>(kRate * kRingSeconds) % kSamples == 0);
constexpr std::size_t kCopyTargetWords = (64u << 20) / 4;

// A front end with both channels started on rings of kRingSeconds, every
// block of them holding the channel's block as the driver read would leave it.
class BenchFrontEnd : public ZDQ7 {
public:
    explicit BenchFrontEnd(const std::vector<std::int32_t> (&blocks)[2]) {
        fwMajor = 2;
        fwMinor = 0;
        fwBuild = 430;
        adcSampleRate = kRate;
        bufferSeconds = kRingSeconds;
        for (unsigned char ch = 0; ch < 2; ++ch) {
            ResizeBuffer(ch);
            auto& ring = rawChannels[ch].ring;
            for (std::uint32_t at = 0; at + kSamples <= ring.Size(); at += kSamples)
                std::memcpy(ring.Data() + at, blocks[ch].data(), kSamples * 4);
            floatChannels[ch].active = true;
        }
        deviceActive = true;
    }

    // Blocks per ring; decoding and the copy both cycle over them.
    std::uint32_t RingBlocks() const { return rawChannels[0].ring.Size() / kSamples; }
    const std::int32_t* BlockAt(unsigned char ch, std::uint32_t block) const {
        return rawChannels[ch].ring.Data() + static_cast<std::size_t>(block) * kSamples;
    }

    // What the acquisition pass does with the block the driver read: its
    // miniframes are checked and accounted in place. Non-zero on a fault.
    int Decode(unsigned char ch) {
        auto& ring = rawChannels[ch].ring;
        rawChannels[ch].lastCounter = 0x10000; // the block's counters restart
        return ProcessMiniFramesBuffer(ring.Data() + RBIndex(ring.writePos), kMiniframes, ch);
    }
    // What the engine input does in a cycle.
    void Deliver(unsigned char ch, float* frame) {
        unsigned count = kSamples;
        FrameDataPropertiesT props;
        benchmark::DoNotOptimize(GetData(ch, frame, count, props));
        SyncAllChannels(ch);
    }
};

void RunFrontEnds(benchmark::State& state) {
    const auto devices = static_cast<std::size_t>(state.range(0));
    const std::vector<std::int32_t> blocks[2] = {Block(0), Block(1)};
    std::vector<std::unique_ptr<BenchFrontEnd>> frontEnds;
    for (std::size_t i = 0; i < devices; ++i)
        frontEnds.push_back(std::make_unique<BenchFrontEnd>(blocks));
    std::vector<float> frame(kSamples);

    int faults = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (auto& d : frontEnds)
            for (unsigned char ch = 0; ch < 2; ++ch) {
                faults += d->Decode(ch) != 0;
                d->Deliver(ch, frame.data());
            }
        benchmark::ClobberMemory();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (faults != 0) {
        state.SkipWithError("the blocks did not decode");
        return;
    }
    const double samples = static_cast<double>(state.iterations()) * devices * 2 * kSamples;
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
    state.SetBytesProcessed(static_cast<std::int64_t>(samples * 4));
    if (seconds <= 0.0)
        return;
    state.counters["samples_per_s"] = samples / seconds;
    state.counters["realtime_factor"] = samples / seconds / (devices * 2 * kRate);

    // The same bytes from the same rings, copied plainly into a target larger
    // than the caches, as many times.
    std::vector<std::int32_t> target(kCopyTargetWords);
    const std::uint32_t ringBlocks = frontEnds[0]->RingBlocks();
    std::uint32_t block = 0;
    std::size_t to = 0;
    const auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        for (auto& d : frontEnds)
            for (unsigned char ch = 0; ch < 2; ++ch) {
                if (to + kSamples > target.size())
                    to = 0;
                std::memcpy(target.data() + to, d->BlockAt(ch, block), kSamples * 4);
                to += kSamples;
            }
        block = block + 1 == ringBlocks ? 0 : block + 1;
        benchmark::ClobberMemory();
    }
    const double copySeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (copySeconds > 0.0) {
        state.counters["copy_samples_per_s"] = samples / copySeconds;
        state.counters["decode_to_copy"] = seconds / copySeconds;
    }
}

} // namespace

BENCHMARK(RunFrontEnds)
    ->Name("BM_Q7DecodeAndDeliver")
    ->Arg(1)
    ->Arg(4)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
