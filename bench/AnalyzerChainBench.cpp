// The standard analyzer chain on 64 channels at 51.2 kHz, built through the
// factories exactly as an instrument builds it, one channel after the other
// on one core:
//
//   channel -> high-pass 1 Hz (order 2) -> A weighting -+-> decimating
//   low-pass at 5 kHz -> FFT of 8192 lines (Hann) -> average of 10 spectra
//                                                       +-> third-octave
//   bands 20 Hz to 20 kHz (the 31 bands of nominal mid frequency 20 Hz to
//   20 kHz, RMS over 1 s per band)
//
// BM_AnalyzerChain runs the whole chain; BM_AnalyzerChainNoBands leaves the
// band analysis out, so the cost of the bands shows as the difference.
// BM_FFTWAlone performs only the transforms the chain performs (one real
// FFT of 16384 points per channel and frame) through the signal library's
// FFTW plan.
//
// Counters: realtime_factor (seconds of signal of all 64 channels processed
// per second of wall time; above 1 the chain keeps up on one core),
// fftw_realtime_factor (the same for the bare transforms, timed in rounds
// alternating with the chain's) and ratio_to_fftw (chain / bare transforms
// from the fastest round of each: the share of the time that the FFTs alone
// would take).
#include "BenchChannel.h"
#include "BenchTiming.h"
#include "Dsp.h"
#include "VAZFactories.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace benchchain;

constexpr int kChannels = 64;
constexpr double kFrameSeconds = 1.0 / kFrameRate;

constexpr double kHighPass = 1.0;
constexpr unsigned char kHighPassOrder = 2;
constexpr unsigned char kWeightA = 13;
constexpr double kDecimationCutOff = 5000.0;
constexpr int kLines = 8192;
constexpr int kFFTOrder = 14; // 16384 points
constexpr int kAverages = 10;
// The instrument's end of a chain: asks for a data type and touches it.
class Endpoint : public VAZModule {
public:
    Endpoint(unsigned int type, VAZDataTypeT input) {
        SetType(type);
        SetNativeInput(input);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        if (VAZModule::SignalProcessing() < 0)
            return -2;
        benchmark::DoNotOptimize(GetParentsOutBuffer(GetNativeInput()));
        ++frames;
        return 0;
    }
    int frames = 0;
};

// What one channel's chain is made of, for the checks and the counters.
struct ChainT {
    std::unique_ptr<BenchChannel> channel;
    TVRFFT* fft = nullptr;
    Endpoint* spectrum = nullptr;
    Endpoint* bands = nullptr;
    int bandCount = 0;
    // What the bands are: count, nominal mid frequencies of the first and
    // the last band, detector.
    std::string bandLabel;
    double decimatedRate = 0.0;
};

// Builds the chain of one channel; an empty message means success.
std::string Build(ChainT& c, bool withBands) {
    c.channel = std::make_unique<BenchChannel>();
    VAZModule* hp = VAZConnectHPInt(c.channel.get(), kHighPass, kHighPassOrder, 0);
    TVRIIRWeight* weight = nullptr;
    VAZAutoConnect(weight, hp, kWeightA);
    TVRTPFIRd* down = nullptr;
    VAZAutoConnect(down, weight, kDecimationCutOff);
    if (hp == nullptr || weight == nullptr || down == nullptr)
        return "filters not built";
    c.decimatedRate = down->GetSampleRate();
    VAZAutoConnect(c.fft, down, c.decimatedRate / 2.0 / kLines, VAZ_WIN_HANN);
    VAZAvgF* average = nullptr;
    VAZAutoConnect(average, c.fft, kAverages);
    if (c.fft == nullptr || average == nullptr)
        return "spectrum not built";
    if (c.fft->GetOrder() != kFFTOrder)
        return "unexpected FFT size";
    c.spectrum = new Endpoint(VAZModuleType::VAZEndpointFreq, VAZ_DT_COMPLEX_FLOAT);
    average->ConnectChildModule(c.spectrum, VAZDataTypeBit(VAZ_DT_COMPLEX_FLOAT));

    if (withBands) {
        VAZSubOctave* octave = ConnectBands(weight);
        if (octave == nullptr)
            return "band analysis not built";
        std::vector<double> nominal;
        octave->GetNominalMidFrequencies(nominal);
        c.bandCount = static_cast<int>(nominal.size());
        if (nominal.empty())
            return "band analysis without bands";
        char label[160];
        std::snprintf(label, sizeof label,
                      "%d third-octave bands, nominal %g Hz to %g Hz, RMS over %g s per band",
                      c.bandCount, nominal.front(), nominal.back(), kBandDetectorTime);
        c.bandLabel = label;
        c.bands = new Endpoint(VAZModuleType::VAZEndpointTime, VAZ_DT_DOUBLE);
        octave->ConnectChildModule(c.bands, VAZDataTypeBit(VAZ_DT_DOUBLE));
    }
    return {};
}

// Seconds per frame of the chain's transforms alone: one real FFT of 16384
// points per channel and frame, over the given frames.
double FFTWSecondsPerFrame(int frames) {
    const DspRealFFT* fft = DspRealFFT::ForOrder(kFFTOrder);
    std::vector<float> in(std::size_t{1} << kFFTOrder);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(std::sin(0.01 * i));
    std::vector<DspCplxF> out((std::size_t{1} << (kFFTOrder - 1)) + 1);
    return bench_timing::SecondsPer(
        [&] {
            for (int ch = 0; ch < kChannels; ++ch) {
                fft->Forward(in.data(), out.data());
                benchmark::DoNotOptimize(out.data());
            }
        },
        frames);
}

// Runs the chain; the bare transforms are timed in rounds alternating with
// the chain's (outside the benchmark's timing), and the fastest round of each
// side gives the ratio, so load from elsewhere weighs on neither.
void RunChain(benchmark::State& state, bool withBands) {
    SyncManagerT::StartUp();
    std::vector<ChainT> chains(kChannels);
    for (ChainT& c : chains) {
        const std::string error = Build(c, withBands);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            chains.clear();
            SyncManagerT::ShutDown();
            return;
        }
    }
    // Eight frames of signal per channel, cycled.
    constexpr unsigned int kCycle = 8;
    std::vector<std::vector<double>> signal;
    for (int ch = 0; ch < kChannels; ++ch)
        signal.push_back(BenchSignal(kFrame * kCycle, ch, kRate));

    // As the acquisition loop runs them: every channel publishes its frame,
    // then the chains run channel after channel.
    std::vector<BenchChannel*> channels;
    for (ChainT& c : chains)
        channels.push_back(c.channel.get());
    constexpr int kRound = 8;
    std::size_t frame = 0;
    int inRound = 0;
    double chainSeconds = 0.0;
    double bestChain = 1e300;
    double bestFFTW = 1e300;
    auto roundStart = std::chrono::steady_clock::now();
    auto endRound = [&] {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - roundStart;
        chainSeconds += took.count();
        bestChain = std::min(bestChain, took.count() / inRound);
        bestFFTW = std::min(bestFFTW, FFTWSecondsPerFrame(kRound));
        inRound = 0;
        roundStart = std::chrono::steady_clock::now();
    };
    for (auto _ : state) {
        const std::size_t offset = (frame++ % kCycle) * kFrame;
        for (int ch = 0; ch < kChannels; ++ch)
            chains[ch].channel->Publish(signal[ch].data() + offset, kFrame);
        BenchChannel::RunPass(channels);
        if (++inRound == kRound) {
            state.PauseTiming();
            endRound();
            state.ResumeTiming();
        }
    }
    if (inRound > 0)
        endRound();
    const double signalSeconds = static_cast<double>(state.iterations()) * kFrameSeconds;
    state.counters["realtime_factor"] = signalSeconds / chainSeconds;
    state.counters["fftw_realtime_factor"] = kFrameSeconds / bestFFTW;
    state.counters["ratio_to_fftw"] = bestFFTW / bestChain;
    state.counters["channels"] = kChannels;
    state.counters["bands"] = chains.front().bandCount;
    state.SetLabel(withBands ? chains.front().bandLabel : "no band analysis");
    state.counters["fft_rate_hz"] = chains.front().decimatedRate;
    if (chains.front().spectrum->frames != static_cast<int>(state.iterations()))
        state.SkipWithError("the spectrum did not arrive every frame");
    chains.clear();
    SyncManagerT::ShutDown();
}

void BM_AnalyzerChain(benchmark::State& state) {
    RunChain(state, true);
}

void BM_AnalyzerChainNoBands(benchmark::State& state) {
    RunChain(state, false);
}

void BM_FFTWAlone(benchmark::State& state) {
    const DspRealFFT* fft = DspRealFFT::ForOrder(kFFTOrder);
    std::vector<float> in(std::size_t{1} << kFFTOrder);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(std::sin(0.01 * i));
    std::vector<DspCplxF> out((std::size_t{1} << (kFFTOrder - 1)) + 1);
    for (auto _ : state)
        for (int ch = 0; ch < kChannels; ++ch) {
            fft->Forward(in.data(), out.data());
            benchmark::DoNotOptimize(out.data());
        }
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrameSeconds, benchmark::Counter::kIsRate);
}

} // namespace

// One iteration is one frame (0.1 s) of all 64 channels.
BENCHMARK(BM_AnalyzerChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzerChainNoBands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFTWAlone)->Unit(benchmark::kMillisecond);
