// The third-octave bank of the analyzer chain bench on its own (20 Hz to
// 20 kHz at 51.2 kHz, RMS over 1 s per band), built through the factory
// exactly as the chain bench builds it, for a side-by-side run with scipy
// (bench/octave_bank_vs_scipy.py runs this program and compares).
//
// BM_OctaveBank feeds one channel the test samples in frames of 5120 and
// reports the bank's real-time factor (seconds of signal per second).
//
// With --export=DIR the program first writes, before the benchmarks run:
//   DIR/bank.txt   the bank as the modules built it, one stage per line,
//                  parents before children:
//                    stage <id> <parent id, -1 for the input> lowpass|highpass
//                          <rate> <gain> <sections> <b0 b1 b2 a0 a1 a2 ...>
//                    stage <id> <parent id> down <rate> <factor>
//                    band <index> <stage id of its high-pass> <mid frequency>
//                  and "input <samples> <rate> <frame>";
//   DIR/input.f64  the test samples (float64, native byte order);
//   DIR/band<k>.f64  what band k's high-pass published for them, from rest.
// A decimator keeps every factor-th value from the first on, and the bank
// hands values to it and takes them from it as float32.
#include "BenchChannel.h"
#include "VAZFactories.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace benchchain;

constexpr unsigned int kFrames = 20; // two seconds of test signal

// Keeps everything its parent publishes as doubles.
class Recorder : public VAZModule {
public:
    Recorder() {
        SetType(VAZModuleType::VAZEndpointTime);
        SetNativeInput(VAZ_DT_DOUBLE);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        if (VAZModule::SignalProcessing() < 0)
            return -2;
        const auto* in = static_cast<const double*>(GetParentsOutBuffer(VAZ_DT_DOUBLE));
        if (in != nullptr)
            values.insert(values.end(), in, in + GetParentsOBNumValuesAvailable());
        return 0;
    }
    std::vector<double> values;
};

// The chain bench's test signal of channel 0.
std::vector<double> Samples() {
    return BenchSignal(static_cast<std::size_t>(kFrame) * kFrames, 0, kRate);
}

struct Bank {
    std::unique_ptr<BenchChannel> channel = std::make_unique<BenchChannel>();
    VAZSubOctave* octave = ConnectBands(channel.get());

    bool Built() const { return octave != nullptr; }
    // The band modules, lowest first: the collector's parents' parents.
    std::vector<VAZModule*> Bands() const {
        std::vector<VAZModule*> out;
        for (VAZModule* detector : octave->GetParent()->GetParentList())
            out.push_back(detector->GetParent());
        return out;
    }
    void Run(const std::vector<double>& samples) {
        for (std::size_t at = 0; at + kFrame <= samples.size(); at += kFrame)
            channel->Deliver(samples.data() + at, kFrame);
    }
};

bool WriteDoubles(const std::string& path, const std::vector<double>& v) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(v.data()),
              static_cast<std::streamsize>(v.size() * sizeof(double)));
    return static_cast<bool>(out);
}

// Writes the bank's stages, the samples and every band's output; an empty
// message means success.
std::string Export(const std::string& dir) {
    SyncManagerT::StartUp();
    std::string error;
    {
        Bank bank;
        if (!bank.Built()) {
            SyncManagerT::ShutDown();
            return "bank not built";
        }
        std::ofstream text(dir + "/bank.txt");
        text.precision(17);
        const std::vector<double> samples = Samples();
        text << "input " << samples.size() << ' ' << kRate << ' ' << kFrame << '\n';

        // Stages in depth-first order from the input, so that a parent is
        // always written before its children.
        std::map<VAZModule*, int> ids;
        ids[bank.channel.get()] = -1;
        std::vector<VAZModule*> todo{bank.channel.get()};
        while (!todo.empty() && error.empty()) {
            VAZModule* m = todo.back();
            todo.pop_back();
            const auto& children = m->GetConnectedModuleList();
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                VAZModule* c = it->module;
                const unsigned int type = c->GetType();
                if (it->secondary || ids.count(c) != 0)
                    continue;
                if (type != VAZModuleType::TVRTPIIR && type != VAZModuleType::TVRHPIIR &&
                    type != VAZModuleType::VAZDown)
                    continue;
                const int id = static_cast<int>(ids.size()) - 1;
                ids[c] = id;
                text << "stage " << id << ' ' << ids[m] << ' ';
                if (type == VAZModuleType::VAZDown) {
                    const auto* d = static_cast<VAZDown*>(c);
                    text << "down " << c->GetSampleRate() << ' ' << d->GetDownFactor() << '\n';
                } else {
                    const auto* f = static_cast<TVRIIR*>(c);
                    const unsigned int sections = f->GetFilterOrder() / 2u;
                    if (f->GetFilterOrder() % 2 != 0 || f->GetIntegrationOrder() != 0 ||
                        !f->IsFilterActive()) {
                        error = "a band filter that is not a plain cascade of biquads";
                        break;
                    }
                    text << (type == VAZModuleType::TVRTPIIR ? "lowpass " : "highpass ")
                         << c->GetSampleRate() << ' ' << f->GetGain() << ' ' << sections;
                    for (unsigned int k = 0; k < 6 * sections; ++k)
                        text << ' ' << f->GetTaps()[k];
                    text << '\n';
                }
                todo.push_back(c);
            }
        }

        std::vector<double> mids;
        bank.octave->GetMidFrequencies(mids);
        const std::vector<VAZModule*> bands = bank.Bands();
        std::vector<Recorder*> recorders;
        for (std::size_t k = 0; k < bands.size() && error.empty(); ++k) {
            if (ids.count(bands[k]) == 0) {
                error = "a band module outside the exported stages";
                break;
            }
            text << "band " << k << ' ' << ids[bands[k]] << ' ' << mids[k] << '\n';
            recorders.push_back(new Recorder);
            bands[k]->ConnectChildModule(recorders.back(), VAZDataTypeBit(VAZ_DT_DOUBLE));
        }
        if (error.empty()) {
            bank.Run(samples);
            bool ok = static_cast<bool>(text) && WriteDoubles(dir + "/input.f64", samples);
            for (std::size_t k = 0; k < recorders.size(); ++k)
                ok = ok &&
                     WriteDoubles(dir + "/band" + std::to_string(k) + ".f64", recorders[k]->values);
            if (!ok)
                error = "cannot write to " + dir;
        }
    }
    SyncManagerT::ShutDown();
    return error;
}

void BM_OctaveBank(benchmark::State& state) {
    SyncManagerT::StartUp();
    {
        Bank bank;
        if (!bank.Built()) {
            state.SkipWithError("bank not built");
        } else {
            const std::vector<double> samples = Samples();
            state.counters["bands"] = static_cast<double>(bank.Bands().size());
            const auto start = std::chrono::steady_clock::now();
            for (auto _ : state)
                bank.Run(samples);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            const double signalSeconds =
                static_cast<double>(state.iterations()) * samples.size() / kRate;
            state.counters["realtime_factor"] = signalSeconds / took.count();
            state.counters["samples"] = static_cast<double>(samples.size());
        }
    }
    SyncManagerT::ShutDown();
}

} // namespace

// One iteration is the whole test signal (two seconds) through the bank.
BENCHMARK(BM_OctaveBank)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // --export=DIR is ours; everything else goes to the benchmark library.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--export=", 0) == 0) {
            const std::string error = Export(arg.substr(9));
            if (!error.empty()) {
                std::fprintf(stderr, "OctaveBankExport: %s\n", error.c_str());
                return 1;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
