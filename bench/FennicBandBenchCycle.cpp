// The band analyzer on the scripted four-input device at its highest sample
// rate (96 kHz), 16 frames per second, driven as the manager drives it: the
// inputs' acquisition pass and command 407. Four channels in the free mode
// on the four inputs, sixth-octave bands over 1 to 40000 Hz, RMS and peak
// values per band.
//
//   BM_FennicBandCycle: one iteration is one such cycle (the fractional-octave
//   chains of four channels, the bars of every band updated, the limit check
//   of each channel and the window's limit reporting). Argument peaks: 1 with
//   the peak finder on (peak search, bar labels and both band lists of every
//   channel in each cycle), 0 without.
//   BM_FennicBandCycleDrawn: the same cycle, then the chart drawn into a
//   bitmap of its size, as the screen shows it at every frame.
//
// Counters: realtime_factor, bands, and ratio_to_chains: time of the cycle
// over the time of the chains' pass alone (the same endpoints handed to a
// quiet instrument), both timed on the same rig after the loop, the fastest
// of alternating rounds of each.
#include "BenchChainsAlone.h"
#include "BenchTiming.h"
#include "FennicBandRigSupport.h"

#include "Chart.h"
#include "Graphics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench_chains::RatioToChainsAlone;
using bench_timing::TimedLoop;
using fennicband_rig::FennicBandRig;

constexpr double kFrameRate = 16.0;
constexpr int kSixthOctaves = 6;

// Four channels on the four inputs in the free mode with sixth-octave bands,
// switched on and past their settling time; null with the reason when a step
// did not take. With peaks, the peak finder is switched on.
std::unique_ptr<FennicBandRig> Prepare(bool peaks, std::string& error) {
    fennicband_rig::RigOptions options;
    options.sampleRate = fennicband_rig::RigDevice::kHighestRate;
    options.frameRate = kFrameRate;
    options.inputs = 4;
    auto rig = std::make_unique<FennicBandRig>(options);
    rig->PrecomputeTones();
    TForm_FennicBand* form = rig->form;
    // As the user picks them (the rig's helpers assert, which a bench cannot).
    form->cxComboBox_ModeEnter(form->cxComboBox_Mode);
    form->cxComboBox_Mode->SelectByValue(ModeFree);
    form->ComboBox_ModeChange(form->cxComboBox_Mode);
    TComboBoxWithIndex* bandWidth = form->ComboBox_BW;
    for (int i = 0;; ++i) {
        const TComboBoxWithIndex::ItemT* item = bandWidth->GetItem(bandWidth->ActiveList(), i);
        if (item == nullptr)
            break;
        if (item->Value == kSixthOctaves) {
            bandWidth->UserSelect(i);
            break;
        }
    }
    while (form->NumChannels < 4) {
        const int before = form->NumChannels;
        rig->AddChannel();
        if (form->NumChannels == before) {
            error = "a channel could not be added";
            return nullptr;
        }
    }
    std::vector<std::string> lines;
    for (int ch = 0; ch < 4; ++ch) {
        lines.push_back(rig->InputLine(ch, ch));
        lines.push_back("Peak " + std::to_string(ch) + "=1");
        // Acceleration in m/s^2: a strong tone low, a weaker one high, a
        // different pair on every input.
        rig->SetTones(ch, {{1.0 + ch, 31.5 * (ch + 1), 0.0}, {0.2, 2000.0 * (ch + 1), 0.5 * ch}});
    }
    rig->Apply(lines);
    if (peaks) {
        form->CheckBox_PeakFinderOn->SetChecked(true);
        form->CheckBox_PeakFinderOnClick(form->CheckBox_PeakFinderOn);
        if (!form->PeakFinderOn) {
            error = "the peak finder did not switch on";
            return nullptr;
        }
    }
    if (form->Mode != ModeFree || form->ComboBox_BW->GetValue() != kSixthOctaves) {
        error = "the free mode with sixth-octave bands was not taken";
        return nullptr;
    }
    if (form->MidFrequencies.size() < 80 || form->MidFrequencies.back() < 35000.0) {
        error =
            "the bands do not span 1 to 40000 Hz: " + std::to_string(form->MidFrequencies.size());
        return nullptr;
    }
    if (rig->SwitchOn() != 0 || !form->IsRunning()) {
        error = "the analyzer did not switch on";
        return nullptr;
    }
    for (int ch = 0; ch < 4; ++ch) {
        const FennicBandChannelT* channel = rig->Channel(ch);
        if (!channel->Active || channel->RMSModule == nullptr || channel->PeakModule == nullptr) {
            error = "channel " + std::to_string(ch) + " has no RMS and peak chain";
            return nullptr;
        }
    }
    rig->RunUntilSettled(static_cast<int>(120 * kFrameRate));
    if (rig->Settling() > 0) {
        error = "the window did not settle";
        return nullptr;
    }
    return rig;
}

void BM_FennicBandCycle(benchmark::State& state) {
    std::string error;
    const bool peaks = state.range(0) != 0;
    std::unique_ptr<FennicBandRig> rig = Prepare(peaks, error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    rig->Cycles(4);
    if (peaks && rig->Channel(0)->Peaks.empty()) {
        state.SkipWithError("no band peaks were found");
        return;
    }
    const double perCycle = TimedLoop(state, [&rig] { benchmark::DoNotOptimize(rig->Cycle()); });
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;
    state.counters["bands"] = static_cast<double>(rig->form->MidFrequencies.size());

    const int n = std::max<int>(40, static_cast<int>(state.iterations()));
    state.counters["ratio_to_chains"] = RatioToChainsAlone(
        *rig, [&rig] { rig->Cycle(); }, n);
}

void BM_FennicBandCycleDrawn(benchmark::State& state) {
    std::string error;
    std::unique_ptr<FennicBandRig> rig = Prepare(false, error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    rig->Cycles(4);
    TChart* chart = rig->form->Chart1;
    const TRect area{0, 0, chart->Width(), chart->Height()};
    TBitmap bitmap(area.Width(), area.Height());
    auto step = [&] {
        benchmark::DoNotOptimize(rig->Cycle());
        chart->Draw(bitmap.Canvas(), area);
    };
    const double perCycle = TimedLoop(state, step);
    state.counters["realtime_factor"] = 1.0 / kFrameRate / perCycle;
    state.counters["pixels"] = static_cast<double>(area.Width()) * area.Height();

    const int n = std::max<int>(40, static_cast<int>(state.iterations()));
    state.counters["ratio_to_chains"] = RatioToChainsAlone(*rig, step, n);
}

} // namespace

BENCHMARK(BM_FennicBandCycle)->ArgName("peaks")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FennicBandCycleDrawn)->Unit(benchmark::kMillisecond);
