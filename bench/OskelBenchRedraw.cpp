// The oscilloscope's full redraw (RedrawTraces(true)) of a 10 s record: four
// channels at the device's highest sample rate (96 kHz), 1 s before and 9 s
// after the trigger, each record 960,000 samples, the time axis over the
// whole record, so each trace reduces all of them to the plot's steps.
//
//   BM_OskelRedrawTrace: the latest record as the trace.
//   BM_OskelRedrawEnvelope: minimum, mean and maximum over two records, the
//   mean as the trace and the others as the band around it.
//   BM_PlainPass: one pass over the same samples (minimum, maximum and sum
//   of every record), the least any redraw of all of them costs: each sample
//   read once in the vector lanes with independent accumulators
//   (bench/BenchPasses.h); its minima and maxima are checked bit for bit
//   against a plain loop over the same records before anything is timed.
//
// Counter ratio_to_pass: time of one redraw over the time of the plain pass
// over the records it draws from, both timed in the same process after the
// loop, the fastest of alternating rounds of each.
// Goals: at most 3 for the trace, at most 6 for the envelope.
#include "BenchPasses.h"
#include "OskelBenchSupport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using oskel_bench::SecondsPer;
using oskel_rig::OskelRig;

constexpr int kPreMs = 1000;
constexpr int kPostMs = 9000;

// The scope after `records` triggered records of 10 s on every channel
// (statistics mode `mode`); null with a reason when a step did not take.
std::unique_ptr<OskelRig> Prepare(int records, int mode, std::string& error) {
    std::vector<std::string> lines = {"TriggerSources=0",
                                      "TriggerSource=0",
                                      "TriggerMode=1",
                                      "TriggerEdge=1",
                                      "TriggerLevel=0",
                                      "PreTrigger=" + std::to_string(kPreMs),
                                      "PostTrigger=" + std::to_string(kPostMs),
                                      "PostTrigger2n=0",
                                      "StatMode=" + std::to_string(mode),
                                      "tMin=" + std::to_string(-kPreMs),
                                      "tMax=" + std::to_string(kPostMs)};
    for (int ch = 0; ch < 4; ++ch) {
        const std::string s = " " + std::to_string(ch) + "=";
        lines.push_back("StatisticsOn" + s + (records > 1 ? "1" : "0"));
        lines.push_back("StatCount" + s + std::to_string(records));
    }
    std::unique_ptr<OskelRig> rig = oskel_bench::FourChannels(lines, error);
    if (!rig)
        return nullptr;
    TForm_Oskel* form = rig->form;
    if (rig->Channel(0)->statisticsMode != OskelChannel::StatisticsModeOfItem(mode)) {
        error = "channel 0 is in statistics mode " +
                std::to_string(rig->Channel(0)->statisticsMode);
        return nullptr;
    }
    if (rig->SwitchOn() != 0 || !form->SwitchedOn) {
        error = "the scope did not switch on";
        return nullptr;
    }
    const int length = static_cast<int>(oskel_rig::RigDevice::kHighestRate *
                                        (kPreMs + kPostMs) / 1000.0);
    for (int ch = 0; ch < 4; ++ch) {
        const OskelChannel* channel = rig->Channel(ch);
        if (channel->recordLength != length || channel->recordCount != records) {
            error = "channel " + std::to_string(ch) + " keeps " +
                    std::to_string(channel->recordCount) + " records of " +
                    std::to_string(channel->recordLength) + " samples";
            return nullptr;
        }
    }
    // Every record filled once (the next may have begun).
    for (int cycle = 0; cycle < 200 * records && rig->Channel(3)->completeRecords < records;
         ++cycle)
        rig->Cycle();
    if (rig->Channel(3)->completeRecords < records) {
        error = "the records were not completed";
        return nullptr;
    }
    if (rig->Channel(0)->displayCount < length) {
        error = "the time axis shows " + std::to_string(rig->Channel(0)->displayCount) +
                " of the record's " + std::to_string(length) + " samples";
        return nullptr;
    }
    return rig;
}

// Minimum, maximum and sum of every record of the four channels.
double PlainPass(const OskelRig& rig) {
    double total = 0.0;
    for (int ch = 0; ch < 4; ++ch)
        for (const std::vector<float>& record : rig.Channel(ch)->records) {
            const bench_passes::ExtremesT r = bench_passes::Extremes(record);
            total += static_cast<double>(r.lo) + r.hi + r.sum;
        }
    return total;
}

// The pass finds every record's minimum and maximum as a plain loop does;
// false with the reason when not.
bool PassIsExact(const OskelRig& rig, std::string& error) {
    for (int ch = 0; ch < 4; ++ch)
        for (const std::vector<float>& record : rig.Channel(ch)->records)
            if (!bench_passes::SameExtremes(bench_passes::Extremes(record),
                                            bench_passes::PlainExtremes(record))) {
                error = "the pass's extremes of a record of channel " + std::to_string(ch) +
                        " differ from a plain loop's";
                return false;
            }
    return true;
}

void RunRedraw(benchmark::State& state, int records, int mode) {
    std::string error;
    std::unique_ptr<OskelRig> rig = Prepare(records, mode, error);
    if (!rig || !PassIsExact(*rig, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    TForm_Oskel* form = rig->form;
    for (auto _ : state)
        form->RedrawTraces(true);
    const OskelChannel* first = rig->Channel(0);
    state.counters["statistics_mode"] = rig->Channel(0)->statisticsMode;
    state.counters["shown_samples"] = first->displayCount;
    state.counters["points"] = first->mainSeries != nullptr ? first->mainSeries->Count() : 0;

    const int n = std::max<int>(5, std::min<int>(50, static_cast<int>(state.iterations())));
    state.counters["ratio_to_pass"] = oskel_bench::FastestRatio(
        [form] { form->RedrawTraces(true); },
        [&rig](int steps) {
            return SecondsPer([&rig] { benchmark::DoNotOptimize(PlainPass(*rig)); }, steps);
        },
        n);
}

void BM_OskelRedrawTrace(benchmark::State& state) {
    RunRedraw(state, 1, 0);
}

void BM_OskelRedrawEnvelope(benchmark::State& state) {
    RunRedraw(state, 2, 4); // "Min, Momentan, Max"
}

void BM_PlainPass(benchmark::State& state) {
    std::string error;
    std::unique_ptr<OskelRig> rig = Prepare(1, 0, error);
    if (!rig || !PassIsExact(*rig, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainPass(*rig));
    state.counters["samples"] = 4.0 * rig->Channel(0)->recordLength;
}

} // namespace

BENCHMARK(BM_OskelRedrawTrace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OskelRedrawEnvelope)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);
