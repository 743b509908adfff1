// FFT module throughput: an FFT of 8192 lines (blocks of 16384) with a Hann
// window and a moving average of 10 spectra, fed frames of a 51.2 kHz
// stream, against the bare work on the same frames: the real FFT of the same
// size (FFTW's plan, through the signal library's thin wrapper) of the newest
// block of the stream once per frame, followed by a plain loop that keeps the
// running sum of the last 10 spectra.
//
// Counters: samples_per_s (stream samples per second), fftw_samples_per_s
// (the bare transforms and averaging, at one transform per frame of the same
// length) and ratio_to_fftw (module / bare; 1 would mean no overhead at all).
#include "Dsp.h"
#include "VAZFFT.h"
#include "VAZSpecAvg.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kRate = 51200.0;
constexpr double kLineSpacing = kRate / 2.0 / 8192.0; // 8192 lines
constexpr int kOrder = 14;                            // N = 16384
constexpr int kAverages = 10;

class Source : public VAZModule {
public:
    Source(double frameRate) {
        SetNativeOutput(VAZ_DT_FLOAT);
        SetRBUsage(RB_NONE);
        SetSampleRate(kRate);
        SetFrameRate(frameRate);
        ResizeOutBuffers();
    }
    void Deliver(const float* v, unsigned int n) {
        DistributeSynchronize();
        auto* out = static_cast<float*>(GetOutBuffer(VAZ_DT_FLOAT));
        for (unsigned int i = 0; i < n; ++i)
            out[i] = v[i];
        SetOBNumValuesAvailable(n);
        TriggerConnectedModules();
    }
};

class Sink : public VAZModule {
public:
    Sink() {
        SetType(VAZModuleType::VAZEndpointFreq);
        SetNativeInput(VAZ_DT_COMPLEX_FLOAT);
        SetRBUsage(RB_NONE);
    }
};

std::vector<float> Signal(std::size_t n) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / kRate) +
                                  0.1 * std::sin(0.37 * i));
    return v;
}

// The bare work per frame, timed without the benchmark loop, so that the
// module's run can report its ratio to it: the transform of the stream's
// newest block, then the running sum of the last kAverages spectra (the
// oldest leaves, the newest enters and replaces it in the history).
double BareSamplesPerSecond(unsigned int frameLength) {
    const DspRealFFT* fft = DspRealFFT::ForOrder(kOrder);
    const std::size_t n = std::size_t{1} << kOrder;
    const std::size_t bins = n / 2 + 1;
    constexpr unsigned int kCycle = 16;
    const std::vector<float> stream = Signal(n + frameLength * kCycle);
    std::vector<DspCplxF> out(bins);
    std::vector<DspCplxF> sum(bins);
    std::vector<std::vector<DspCplxF>> history(kAverages, std::vector<DspCplxF>(bins));
    const int rounds = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        const float* newest = stream.data() + (r % kCycle) * frameLength;
        fft->Forward(newest, out.data());
        DspCplxF* oldest = history[static_cast<std::size_t>(r % kAverages)].data();
        for (std::size_t i = 0; i < bins; ++i) {
            sum[i] += out[i] - oldest[i];
            oldest[i] = out[i];
        }
        benchmark::DoNotOptimize(sum.data());
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return rounds * static_cast<double>(frameLength) / took.count();
}

void BM_FFTModule(benchmark::State& state) {
    const double frameRate = static_cast<double>(state.range(0));
    auto source = std::make_unique<Source>(frameRate);
    TVRFFT* fft = nullptr;
    VAZAutoConnect(fft, source.get(), kLineSpacing, VAZ_WIN_HANN);
    VAZAvgF* avg = nullptr;
    VAZAutoConnect(avg, fft, kAverages);
    avg->ConnectChildModule(new Sink(), VAZDataTypeBit(VAZ_DT_COMPLEX_FLOAT));
    if (fft->GetOrder() != kOrder) {
        state.SkipWithError("unexpected FFT order");
        return;
    }
    const auto frame = static_cast<unsigned int>(source->GetOBSize());
    const std::vector<float> x = Signal(frame * 16);

    std::size_t i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        source->Deliver(x.data() + (i++ % 16) * frame, frame);
        benchmark::DoNotOptimize(avg->GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double samples = static_cast<double>(state.iterations()) * frame;
    const double own = samples / took.count();
    const double bare = BareSamplesPerSecond(frame);
    state.counters["samples_per_s"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
    state.counters["fftw_samples_per_s"] = bare;
    state.counters["ratio_to_fftw"] = own / bare;
    state.counters["frame"] = frame;
    source->DisconnectAllChildModules();
}

void BM_FFTWAlone(benchmark::State& state) {
    const auto frame = static_cast<unsigned int>(std::ceil(kRate / state.range(0)));
    const DspRealFFT* fft = DspRealFFT::ForOrder(kOrder);
    std::vector<float> in = Signal(std::size_t{1} << kOrder);
    std::vector<DspCplxF> out((std::size_t{1} << (kOrder - 1)) + 1);
    for (auto _ : state) {
        fft->Forward(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["samples_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * frame, benchmark::Counter::kIsRate);
    state.counters["frame"] = frame;
}

} // namespace

// Frame rates 10 and 20 per second: frames of 5120 and 2560 samples.
BENCHMARK(BM_FFTModule)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFTWAlone)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);
