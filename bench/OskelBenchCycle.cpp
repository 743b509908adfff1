// One acquisition cycle of the oscilloscope with four channels on the
// scripted four-input device at its highest sample rate (96 kHz), 8 frames
// per second, driven as the manager drives it: the inputs' acquisition pass
// and command 407. The scope triggers normally on channel 0 (50 ms before,
// 500 ms after the trigger, so a record spans several cycles and is drawn
// incrementally) and keeps 10 records per channel for minimum, mean and
// maximum.
//
//   BM_OskelCycle: one iteration is one such cycle (records, statistics,
//   incremental drawing included).
//   BM_OskelChainsOnly: the same inputs and chains, only the acquisition
//   pass, with the endpoints handed to a quiet instrument: the engine's work
//   alone, no records, no drawing, no cycle command.
//
// Counters: realtime_factor (seconds of signal per second of wall time) and,
// for the cycle, points (of channel 0's trace) and ratio_to_chains (time of a
// scope cycle over the time of the chains' pass alone, both timed on the same
// rig after the loop, the fastest of alternating rounds of each).
#include "OskelBenchSupport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using oskel_bench::kFrameRate;
using oskel_bench::SecondsPer;
using oskel_bench::TimedLoop;
using oskel_rig::OskelRig;

constexpr int kRecords = 10;

// The running scope past its first complete records; null with a reason
// when a step did not take.
std::unique_ptr<OskelRig> Prepare(std::string& error) {
    std::vector<std::string> lines = {"TriggerSources=0", "TriggerSource=0", "TriggerMode=1",
                                      "TriggerEdge=1",    "TriggerLevel=0",  "PreTrigger=50",
                                      "PostTrigger=500",  "PostTrigger2n=0", "StatMode=5" /* "Min, Mittel, Max" */};
    for (int ch = 0; ch < 4; ++ch) {
        const std::string s = " " + std::to_string(ch) + "=";
        lines.push_back("StatisticsOn" + s + "1");
        lines.push_back("StatCount" + s + std::to_string(kRecords));
    }
    std::unique_ptr<OskelRig> rig = oskel_bench::FourChannels(lines, error);
    if (!rig)
        return nullptr;
    if (rig->form->triggerMode != 1) {
        error = "the trigger is not in normal mode";
        return nullptr;
    }
    if (rig->Channel(0)->statisticsMode != 4) {
        error = "channel 0 is in statistics mode " +
                std::to_string(rig->Channel(0)->statisticsMode);
        return nullptr;
    }
    if (rig->SwitchOn() != 0 || !rig->form->SwitchedOn) {
        error = "the scope did not switch on";
        return nullptr;
    }
    for (int ch = 0; ch < 4; ++ch)
        if (rig->Channel(ch)->recordCount != kRecords) {
            error = "channel " + std::to_string(ch) + " keeps " +
                    std::to_string(rig->Channel(ch)->recordCount) + " records, not " +
                    std::to_string(kRecords);
            return nullptr;
        }
    // Settling, then records until every channel has a few complete ones.
    for (int cycle = 0; cycle < 200 && rig->Channel(3)->completeRecords < 3; ++cycle)
        rig->Cycle();
    for (int ch = 0; ch < 4; ++ch)
        if (rig->Channel(ch)->completeRecords < 3) {
            error = "channel " + std::to_string(ch) + " completed fewer than 3 records";
            return nullptr;
        }
    return rig;
}

void BM_OskelCycle(benchmark::State& state) {
    std::string error;
    std::unique_ptr<OskelRig> rig = Prepare(error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double perCycle = TimedLoop(state, [&rig] { benchmark::DoNotOptimize(rig->Cycle()); });
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;
    state.counters["records"] = rig->Channel(0)->completeRecords;

    const OskelChannel* first = rig->Channel(0);
    state.counters["statistics_mode"] = rig->Channel(0)->statisticsMode;
    state.counters["points"] = first->mainSeries != nullptr ? first->mainSeries->Count() : 0;

    // The chains alone on the same rig against scope cycles, as many steps
    // of each as the loop ran (at least 40).
    const int n = std::max<int>(40, static_cast<int>(state.iterations()));
    state.counters["ratio_to_chains"] = oskel_bench::FastestRatio(
        [&rig] { rig->Cycle(); },
        [&rig](int steps) {
            const oskel_bench::ChainsAlone alone(*rig);
            return SecondsPer([&rig] { rig->AcquisitionPass(); }, steps);
        },
        n);
}

void BM_OskelChainsOnly(benchmark::State& state) {
    std::string error;
    std::unique_ptr<OskelRig> rig = Prepare(error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    const oskel_bench::ChainsAlone alone(*rig);
    if (alone.Rebound() == 0) {
        state.SkipWithError("no endpoints of the scope below the inputs");
        return;
    }
    const double perPass = TimedLoop(state, [&rig] { rig->AcquisitionPass(); });
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perPass;
    state.counters["endpoints"] = alone.Rebound();
}

} // namespace

BENCHMARK(BM_OskelCycle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OskelChainsOnly)->Unit(benchmark::kMillisecond);
