// One acquisition cycle of the data logger recording signals: four channels
// on the scripted four-input device at its highest sample rate, 8 frames per
// second, "immer aufzeichnen" with 10 s records one after another, every
// sample of every channel scanned against its limits (the limits lie inside
// the signal, the alarm delay is longer than the run, so the scan runs each
// frame without ending it early). Driven as the manager drives it: the
// inputs' acquisition pass and command 407.
//
//   BM_TabrinRecord/0: binary records (format 0), /1: text records (format 1).
//
// Counters: realtime_factor (seconds of signal per second of wall time),
// records (finished during the run) and ratio_to_chains (time of a logger
// cycle over the time of the acquisition pass alone, which runs the same
// chains down to the endpoints, timed on the same rig after the loop, the
// fastest of alternating rounds of each).
// Goal for text records: at least 20 times real time (four channels within
// 5 % of a core).
#include "BenchTiming.h"
#include "TabrinAlarmFrame.h"
#include "TabrinRigSupport.h"
#include "TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kFrameRate = 8.0;

std::unique_ptr<tabrin_rig::TabrinRig> Prepare(int format, const TempDirT& dir, std::string& error) {
    tabrin_rig::RigOptions options;
    options.sampleRate = tabrin_rig::RigDevice::kHighestRate;
    options.frameRate = kFrameRate;
    options.inputs = 4;
    auto rig = std::make_unique<tabrin_rig::TabrinRig>(options);
    rig->PrecomputeTones();
    std::vector<std::string> lines = {"NumChannels=4",     "FastLogging=1",        "FastLoggingType=0",
                                      "LogEvent=0",        "Pretrigger_s=1",       "Posttrigger_s=10",
                                      "CreateDefaultFilenames=0",
                                      "TargetFilename=" + dir.file("bench"),
                                      "TargetFileformat=" + std::to_string(format)};
    for (int ch = 0; ch < 4; ++ch) {
        lines.push_back(rig->InputLine(ch, ch));
        rig->SetTones(ch, {{1.0 + ch, 50.0 * (ch + 1), 0.0}, {0.2, 3000.0, 0.3 * ch}});
    }
    rig->Apply(lines);
    TForm_Tabrin& f = *rig->form;
    if (f.GetNumChannels() != 4 || f.signalsMode != 1) {
        error = "four channels in signals mode were not set up";
        return nullptr;
    }
    for (int ch = 0; ch < 4; ++ch) {
        TabrinChannel* c = rig->Channel(ch);
        TAlarmFrame* a = c->AlarmFrame;
        a->VrNumEdit_LimitMin->SetValue(-0.1);
        a->VrNumEdit_LimitMax->SetValue(0.1);
        c->UpdateLimits();
        c->Delay = 1e6;
    }
    if (rig->SwitchOn() != 0 || !f.SwitchedOn) {
        error = "the logger did not switch on";
        return nullptr;
    }
    // Settling and the pre-trigger fill, then the first record runs.
    for (int cycle = 0; cycle < 200 && !f.recorder->Recording(); ++cycle)
        rig->Cycle();
    if (!f.recorder->Recording()) {
        error = "no record started";
        return nullptr;
    }
    return rig;
}

void BM_TabrinRecord(benchmark::State& state) {
    TempDirT dir("tabrin-bench");
    std::string error;
    auto rig = Prepare(static_cast<int>(state.range(0)), dir, error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int before = rig->form->RecordCount;
    const double perCycle = bench_timing::TimedLoop(state, [&] { rig->Cycle(); });
    state.counters["realtime_factor"] = (1.0 / kFrameRate) / perCycle;
    state.counters["records"] = rig->form->RecordCount - before;
    state.counters["ratio_to_chains"] = bench_timing::FastestRatio(
        [&] { rig->Cycle(); },
        [&](int n) { return bench_timing::SecondsPer([&] { rig->AcquisitionPass(); }, n); }, 40);
    rig->SwitchOff();
}

} // namespace

BENCHMARK(BM_TabrinRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
