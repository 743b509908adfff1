// FFT module throughput: an FFT of 8192 lines (blocks of 16384) with a Hann
// window and a moving average of 10 spectra, fed frames of a 51.2 kHz
// stream, against the bare work on the same frames: the real FFT of the same
// size (FFTW's plan, through the signal library's thin wrapper) of the newest
// block of the stream once per frame, followed by a plain loop that keeps the
// running sum of the last 10 spectra.
//
// Counters: samples_per_s (stream samples per second), fftw_samples_per_s
// (the bare transforms and averaging, at one transform per frame of the same
// length) and ratio_to_fftw (module / bare; 1 would mean no overhead at all),
// the last two from alternating rounds of both, the fastest of each.
#include "Dsp.h"
#include "VAZFFT.h"
#include "VAZSpecAvg.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The bare work per frame: the transform of the stream's newest block, then
// the running sum of the last kAverages spectra (the oldest leaves, the
// newest enters and replaces it in the history).
class BareWork {
public:
    explicit BareWork(unsigned int frameLength)
        : fft_(DspRealFFT::ForOrder(kOrder)), frameLength_(frameLength),
          stream_(Signal((std::size_t{1} << kOrder) + frameLength * kCycle)), out_(Bins()),
          sum_(Bins()), history_(kAverages, std::vector<DspCplxF>(Bins())) {}

    void Step() {
        const float* newest = stream_.data() + (r_ % kCycle) * frameLength_;
        fft_->Forward(newest, out_.data());
        DspCplxF* oldest = history_[static_cast<std::size_t>(r_ % kAverages)].data();
        for (std::size_t i = 0; i < out_.size(); ++i) {
            sum_[i] += out_[i] - oldest[i];
            oldest[i] = out_[i];
        }
        ++r_;
        benchmark::DoNotOptimize(sum_.data());
    }

private:
    static constexpr unsigned int kCycle = 16;
    static std::size_t Bins() { return (std::size_t{1} << kOrder) / 2 + 1; }
    const DspRealFFT* fft_;
    unsigned int frameLength_;
    std::vector<float> stream_;
    std::vector<DspCplxF> out_;
    std::vector<DspCplxF> sum_;
    std::vector<std::vector<DspCplxF>> history_;
    unsigned int r_ = 0;
};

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
    auto step = [&] {
        source->Deliver(x.data() + (i++ % 16) * frame, frame);
        benchmark::DoNotOptimize(avg->GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
    };
    const double perFrame = bench_timing::TimedLoop(state, step);
    // The ratio from alternating rounds of the module and the bare work, the
    // fastest of each, so that load on the machine weighs on neither alone.
    BareWork bare(frame);
    constexpr int kRounds = 5;
    const int perRound = std::max<int>(40, static_cast<int>(state.iterations()) / kRounds);
    double own = 1e300;
    double reference = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        reference = std::min(reference, bench_timing::SecondsPer([&] { bare.Step(); }, perRound));
        own = std::min(own, bench_timing::SecondsPer(step, perRound));
    }
    state.counters["samples_per_s"] = frame / perFrame;
    state.counters["fftw_samples_per_s"] = frame / reference;
    state.counters["ratio_to_fftw"] = reference / own;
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
