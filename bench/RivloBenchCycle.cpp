// One acquisition cycle of the chart recorder with four wideband channels
// (true RMS of 10 Hz to 1 kHz over 1 s) on the scripted four-input device at
// its highest sample rate, 8 frames per second, driven as the manager drives
// it: the inputs' acquisition pass and command 407.
//
//   BM_RivloCycle: one iteration is one such cycle (value histories, bins,
//   limits, display and statistics included).
//   BM_RivloChainsOnly: the same inputs and chains, only the acquisition
//   pass, with the endpoints handed to a quiet instrument: the measuring
//   chains alone deliver their values to the endpoints.
//
// Counters: realtime_factor (seconds of signal per second of wall time) and,
// for the cycle, ratio_to_chains (time of a recorder cycle over the time of
// the chains' pass alone, the endpoints handed to a quiet instrument, both
// timed on the same rig after the loop, the fastest of alternating rounds of
// each).
#include "BenchChainsAlone.h"
#include "RivloBenchSupport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using rivlo_bench::kFrameRate;
using rivlo_bench::TimedLoop;
using rivlo_rig::RigDevice;
using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;

// The recorder with four wideband channels on the four inputs, switched on
// and run past its settling time; null with a reason when a step did not
// take.
std::unique_ptr<RivloRig> Prepare(std::string& error) {
    RigOptions options;
    options.sampleRate = RigDevice::kHighestRate;
    options.frameRate = kFrameRate;
    options.inputs = 4;
    std::vector<std::string> settings = {"NumChannels=4"};
    auto rig = std::make_unique<RivloRig>(options);
    rig->PrecomputeTones();
    for (int ch = 0; ch < 4; ++ch) {
        const std::string s = " " + std::to_string(ch) + "=";
        settings.push_back(rig->InputLine(ch, ch));
        settings.push_back("MeasMode" + s + "0");
        settings.push_back("Parameter" + s + "5");
        settings.push_back("fmin" + s + "10");
        settings.push_back("fmax" + s + "1000");
        settings.push_back("TimeWindow" + s + "1");
        rig->SetTones(ch, {{1.0 + ch, 80.0 * (ch + 1), 0.0}, {0.3, 700.0, 0.5}});
    }
    rig->Apply(settings);
    if (rig->form->NumChannels != 4) {
        error = "four channels were not shown";
        return nullptr;
    }
    if (rig->SwitchOn() != 0 || !rig->form->SwitchedOn) {
        error = "the recorder did not switch on";
        return nullptr;
    }
    // Settling of the band pass (a few tenths of a second), then values.
    rig->Run(3.0);
    if (!rig->form->Settled) {
        error = "the recorder did not settle";
        return nullptr;
    }
    for (int n = 1; n <= 4; ++n) {
        const RivloChannelT* channel = rig->Channel(n);
        if (!channel->History || channel->History->Samples().empty()) {
            error = "channel " + std::to_string(n) + " recorded nothing";
            return nullptr;
        }
    }
    return rig;
}

using ChainsAlone = bench_chains::ChainsAloneT<RivloRig>;

// The chains alone took the four channels' endpoints; false with the reason
// when not.
bool TookEveryEndpoint(const ChainsAlone& alone, std::string& error) {
    if (alone.Rebound() == 4)
        return true;
    error = std::to_string(alone.Rebound()) + " endpoints deliver to the recorder, not 4";
    return false;
}

void BM_RivloCycle(benchmark::State& state) {
    std::string error;
    std::unique_ptr<RivloRig> rig = Prepare(error);
    if (!rig || !TookEveryEndpoint(ChainsAlone(*rig), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double perCycle = TimedLoop(state, [&rig] { benchmark::DoNotOptimize(rig->Cycle()); });
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;

    // The chains alone on the same rig, as many passes as the loop ran (at
    // least 40), in rounds alternating with as many cycles.
    const int n = std::max<int>(40, static_cast<int>(state.iterations()));
    state.counters["ratio_to_chains"] = bench_chains::RatioToChainsAlone(
        *rig, [&rig] { benchmark::DoNotOptimize(rig->Cycle()); }, n);
}

void BM_RivloChainsOnly(benchmark::State& state) {
    std::string error;
    std::unique_ptr<RivloRig> rig = Prepare(error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    const ChainsAlone alone(*rig);
    if (!TookEveryEndpoint(alone, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double perPass = TimedLoop(state, [&rig] { rig->AcquisitionPass(); });
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perPass;
}

} // namespace

BENCHMARK(BM_RivloCycle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RivloChainsOnly)->Unit(benchmark::kMillisecond);
