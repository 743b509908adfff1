// Decimation and weighting throughput on one 51.2 kHz channel, frames of
// 5120 samples (10 per second):
//   - the decimating FIR cascade down to 1.6 kHz (factor 32),
//   - the A weighting (a cascade of biquads at the channel's rate),
//   - both under the same channel input,
// each through the module graph against a bare loop that computes the same
// filter on plain arrays (the cascade's stages with the same half-band
// arithmetic, the weighting's biquads in transposed direct form II).
//
// Counters: items_per_second (channel samples per second), plain_samples_per_s
// (the bare loop) and ratio_to_plain (graph / bare; 1 means no overhead).
#include "BenchChannel.h"
#include "Dsp.h"
#include "VAZDecimCascade.h"
#include "VAZWeighting.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using benchchain::kFrame;
using benchchain::kRate;
constexpr double kCutOff = 500.0; // factor 32: 1600 Hz out

// The consumer: asks for the doubles and touches them.
class Sink : public VAZModule {
public:
    Sink() {
        SetType(VAZModuleType::VAZEndpointTime);
        SetNativeInput(VAZ_DT_DOUBLE);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        VAZModule::SignalProcessing();
        const auto* in = static_cast<const double*>(GetParentsOutBuffer(VAZ_DT_DOUBLE));
        benchmark::DoNotOptimize(in);
        return 0;
    }
};

std::vector<double> Signal(std::size_t n) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = std::sin(2.0 * M_PI * 1000.0 * i / kRate) + 0.1 * std::sin(0.37 * i);
    return v;
}

// ---------------------------------------------------------------------------
// Bare loops

// The cascade's stages on plain arrays: each stage holds its last L - 1
// inputs in front of the new ones and writes every second output straight
// behind the next stage's held values.
class PlainCascade {
public:
    explicit PlainCascade(double fc) {
        // The same stages as the module chooses.
        BenchChannel s;
        auto* m = new TVRTPFIRd();
        s.ConnectChildModule(m, VAZDataTypeBit(VAZ_DT_DOUBLE));
        m->SetCutOffFrequency1(fc);
        for (int index : m->GetStageIndices()) {
            Stage st;
            st.s = &TVRTPFIRd::fir_tp[index];
            st.length = st.s->numTaps > 3 ? 2 * st.s->numTaps - 3 : st.s->numTaps;
            st.buffer.assign(st.length + kFrame, 0.0);
            st.fill = st.length - 1;
            stages_.push_back(st);
        }
        out_.resize(kFrame);
    }
    // Returns the number of outputs.
    unsigned int Run(const double* in, unsigned int n) {
        Stage& first = stages_.front();
        std::memcpy(first.buffer.data() + first.fill, in, n * sizeof(double));
        first.fill += static_cast<int>(n);
        int produced = 0;
        for (std::size_t j = 0; j < stages_.size(); ++j) {
            Stage& st = stages_[j];
            const bool last = j + 1 == stages_.size();
            double* y = last ? out_.data() : stages_[j + 1].buffer.data() + stages_[j + 1].fill;
            const int a = st.fill;
            const int outputs = a >= st.length ? (a - st.length) / 2 + 1 : 0;
            const double* b = st.buffer.data();
            const double* t = st.s->taps;
            if (st.s->numTaps > 3) {
                const int half = (st.s->numTaps - 1) / 2;
                const int centre = (st.length - 1) / 2;
                for (int c = 0; c < outputs; ++c) {
                    const double* w = b + 2 * c;
                    double sum = 0.5 * w[centre];
                    for (int i = 0; i < half; ++i)
                        sum += t[i] * (w[2 * i] + w[st.length - 1 - 2 * i]);
                    y[c] = sum;
                }
            } else {
                for (int c = 0; c < outputs; ++c) {
                    const double* w = b + 2 * c;
                    double sum = 0.0;
                    for (int i = 0; i < st.length; ++i)
                        sum += t[i] * w[i];
                    y[c] = sum;
                }
            }
            const int kept = a - 2 * outputs;
            std::memmove(st.buffer.data(), b + 2 * outputs, kept * sizeof(double));
            st.fill = kept;
            if (!last)
                stages_[j + 1].fill += outputs;
            produced = outputs;
        }
        return static_cast<unsigned int>(produced);
    }

private:
    struct Stage {
        const FirTpStageT* s = nullptr;
        int length = 0;
        std::vector<double> buffer;
        int fill = 0;
    };
    std::vector<Stage> stages_;
    std::vector<double> out_;
};

// The weighting's biquads (taken from a designed module) in transposed
// direct form II, then its gain.
class PlainBiquads {
public:
    PlainBiquads() {
        BenchChannel s;
        auto* w = new TVRIIRWeight();
        s.ConnectChildModule(w, VAZDataTypeBit(VAZ_DT_DOUBLE));
        w->SetFilterType(TVRIIRWeight::kA);
        sections_ = (w->GetFilterOrder() + 1) / 2;
        gain_ = w->GetGain();
        const double* t = w->GetTaps();
        for (int k = 0; k < sections_; ++k) {
            const double* s6 = t + 6 * k;
            coef_.insert(coef_.end(), {s6[0] / s6[3], s6[1] / s6[3], s6[2] / s6[3], s6[4] / s6[3],
                                       s6[5] / s6[3]});
        }
        state_.assign(2 * sections_, 0.0);
        out_.resize(kFrame);
    }
    const double* Run(const double* in, unsigned int n) {
        for (unsigned int i = 0; i < n; ++i) {
            double x = in[i];
            for (int k = 0; k < sections_; ++k) {
                const double* c = &coef_[5 * k];
                double* z = &state_[2 * k];
                const double y = c[0] * x + z[0];
                z[0] = c[1] * x - c[3] * y + z[1];
                z[1] = c[2] * x - c[4] * y;
                x = y;
            }
            out_[i] = gain_ * x;
        }
        return out_.data();
    }

private:
    int sections_ = 0;
    double gain_ = 1.0;
    std::vector<double> coef_;
    std::vector<double> state_;
    std::vector<double> out_;
};

enum Path { kCascade = 1, kWeight = 2 };

// Bare samples per second of the chosen paths, timed outside the benchmark
// loop.
double PlainSamplesPerSecond(int paths) {
    const std::vector<double> in = Signal(kFrame);
    PlainCascade cascade(kCutOff);
    PlainBiquads weight;
    const int rounds = 400;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        if (paths & kCascade)
            benchmark::DoNotOptimize(cascade.Run(in.data(), kFrame));
        if (paths & kWeight)
            benchmark::DoNotOptimize(weight.Run(in.data(), kFrame));
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return rounds * static_cast<double>(kFrame) / took.count();
}

void BM_Graph(benchmark::State& state) {
    const int paths = static_cast<int>(state.range(0));
    BenchChannel source;
    if (paths & kCascade) {
        auto* cascade = new TVRTPFIRd();
        source.ConnectChildModule(cascade, VAZDataTypeBit(VAZ_DT_DOUBLE));
        cascade->SetCutOffFrequency1(kCutOff);
        if (cascade->GetSampleRate() != 1600.0)
            state.SkipWithError("cascade does not reach 1.6 kHz");
        cascade->ConnectChildModule(new Sink(), VAZDataTypeBit(VAZ_DT_DOUBLE));
    }
    if (paths & kWeight) {
        auto* weight = new TVRIIRWeight();
        source.ConnectChildModule(weight, VAZDataTypeBit(VAZ_DT_DOUBLE));
        weight->SetFilterType(TVRIIRWeight::kA);
        if (!weight->HasDesign())
            state.SkipWithError("no A weighting at 51.2 kHz");
        weight->ConnectChildModule(new Sink(), VAZDataTypeBit(VAZ_DT_DOUBLE));
    }
    const std::vector<double> in = Signal(kFrame);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        source.Deliver(in.data(), kFrame);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double samples = static_cast<double>(state.iterations()) * kFrame;
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));

    const double plain = PlainSamplesPerSecond(paths);
    state.counters["plain_samples_per_s"] = plain;
    state.counters["ratio_to_plain"] = samples / took.count() / plain;
}

void BM_Plain(benchmark::State& state) {
    const int paths = static_cast<int>(state.range(0));
    const std::vector<double> in = Signal(kFrame);
    PlainCascade cascade(kCutOff);
    PlainBiquads weight;
    for (auto _ : state) {
        if (paths & kCascade)
            benchmark::DoNotOptimize(cascade.Run(in.data(), kFrame));
        if (paths & kWeight)
            benchmark::DoNotOptimize(weight.Run(in.data(), kFrame));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFrame));
}

} // namespace

// 1: cascade, 2: A weighting, 3: both under one channel.
BENCHMARK(BM_Graph)
    ->Arg(kCascade)
    ->Arg(kWeight)
    ->Arg(kCascade | kWeight)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain)
    ->Arg(kCascade)
    ->Arg(kWeight)
    ->Arg(kCascade | kWeight)
    ->Unit(benchmark::kMicrosecond);
