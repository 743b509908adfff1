// One display refresh of the FFT analyzer window: four channels, each with a
// spectrum of 2^19 lines (0 to 40 kHz), drawn into a plot 1000 pixels wide
// that shows the whole range. Per channel the spectrum goes into its series
// with the peak search on (peak-list mode 1, marks with frequency and
// amplitude) and is checked against a limit curve of three segments; then
// both measuring cursors read out every channel.
//
//   BM_FennicDisplayRefresh: one iteration is one such refresh.
//   BM_EngineFFT: one real transform of 2^20 points (2^19 lines), the
//   transform the engine's FFT module runs.
//
// Counter ratio_to_fft: time of a refresh over the time of one transform of
// the same length, both timed in the same process (the transforms after the
// refresh loop).
// Counter ratio_to_pass: time of a refresh over the time of one pass over the
// lines it reads, the least a refresh can cost: the smallest and largest
// squared magnitude of the 4 x 2^19 lines of the same data sets, each line
// read once in the vector lanes with independent accumulators
// (bench/BenchPasses.h; its extremes are checked bit for bit against a plain
// loop before anything is timed), the fastest of alternating rounds of
// refreshes and passes in the same process after the refresh loop.
// Goal: below 2.
#include "BenchPasses.h"
#include "BenchTiming.h"
#include "FennicRigSupport.h"

#include "Dsp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using fennic_rig::FennicRig;
using fennic_rig::RigDevice;
using fennic_rig::RigOptions;

constexpr int kOrder = 20;
constexpr unsigned kLines = 1u << (kOrder - 1);
constexpr double kTop = 40000.0;
constexpr int kPlotWidth = 1000;

// A noise floor with a few dozen resonances of different heights and widths,
// so that the search finds its 20 peaks and the marks overlap.
void FillSpectrum(DataSetT<float>& data, int channel) {
    fennic_rig::MinStd rng(static_cast<std::uint32_t>(1234 + channel));
    std::vector<double> centre, height, width;
    for (int k = 0; k < 40; ++k) {
        centre.push_back(kTop * (0.02 + 0.95 * (rng.Next() % 10000) / 10000.0));
        height.push_back(0.1 + 2.0 * (rng.Next() % 1000) / 1000.0);
        width.push_back(2.0 + 50.0 * (rng.Next() % 1000) / 1000.0);
    }
    const std::span<std::complex<float>> points = data.Points();
    const double spacing = data.Spacing();
    for (unsigned i = 0; i < data.Count(); ++i) {
        const double f = i * spacing;
        double re = 1e-3 * (1.0 + rng.NextSymmetric());
        double im = 1e-3 * rng.NextSymmetric();
        for (std::size_t k = 0; k < centre.size(); ++k) {
            // A resonance's frequency response: h / (1 + j (f - fc) / w).
            const double x = (f - centre[k]) / width[k];
            if (std::fabs(x) > 200.0)
                continue;
            const double d = 1.0 + x * x;
            re += height[k] / d;
            im -= height[k] * x / d;
        }
        points[i] = {static_cast<float>(re), static_cast<float>(im)};
    }
}

// The window with four channels holding their spectra, the peak search and
// the limit curves on, both cursors active, the whole range in a plot of
// kPlotWidth pixels; null with a reason when a step did not take.
std::unique_ptr<FennicRig> Prepare(std::string& error) {
    RigOptions options;
    options.sampleRate = RigDevice::kHighestRate;
    options.inputs = 4;
    auto rig = std::make_unique<FennicRig>(options);
    std::vector<std::string> settings = {"NumChannels=4", "Mode=1", "PeakMode=1", "PeakXValue=1",
                                         "PeakYValue=1"};
    for (int ch = 0; ch < 4; ++ch) {
        const std::string s = " " + std::to_string(ch) + "=";
        settings.push_back(rig->InputLine(ch, ch));
        settings.push_back("LimitsOn" + s + "1");
        settings.push_back("CheckLimits" + s + "1");
        settings.push_back("LimitCount" + s + "3");
        const double x[3] = {100.0, 10000.0, 30000.0};
        const double y[3] = {1.5, 1.0, 0.5};
        for (int p = 0; p < 3; ++p) {
            const std::string point = std::to_string(p) + s;
            settings.push_back("xLimit_" + point + std::to_string(x[p]));
            settings.push_back("yLimit_" + point + std::to_string(y[p]));
            settings.push_back("LimitOn_" + point + "1");
        }
    }
    rig->Apply(settings);
    TForm_Fennic* form = rig->form;
    if (form->NumChannels != 4 || form->AnalysisMode != 1 || !form->PeakSearchOn()) {
        error = "four channels in mode 1 with the peak search were not taken";
        return nullptr;
    }

    // The plot: kPlotWidth pixels over 0 .. kTop.
    // The chart fills the window's width: the window is widened by what the
    // plot lacks.
    TChart* chart = form->Chart1;
    for (int attempt = 0; attempt < 3 && chart->ChartWidth() != kPlotWidth; ++attempt)
        form->SetWidth(form->Width() + kPlotWidth - chart->ChartWidth());
    if (chart->ChartWidth() != kPlotWidth) {
        error = "the plot is " + std::to_string(chart->ChartWidth()) + " pixels wide, not " +
                std::to_string(kPlotWidth);
        return nullptr;
    }
    chart->BottomAxis()->SetMinMax(0.0, kTop);
    form->ApplyDisplayResolution();

    const double spacing = kTop / kLines;
    for (int ch = 0; ch < 4; ++ch) {
        FennicChannel* channel = rig->Channel(ch);
        channel->AllocateDataSets(spacing, static_cast<int>(kLines));
        FFTDataT* set = channel->CurrentResult;
        if (!set || !set->Data || set->Data->Count() != kLines) {
            error = "no data set of " + std::to_string(kLines) + " lines";
            return nullptr;
        }
        FillSpectrum(*set->Data, ch);
        set->SetDisplayResolution(form->DisplayResolution);
        set->HasData = true;
        set->NewData = true;
        channel->LowerFrequency = 0.0;
        channel->UpperFrequency = kTop;
    }
    for (std::size_t c = 0; c < 2; ++c) {
        CursorT& cursor = form->Cursors[c];
        if (!cursor.Tool) {
            error = "no cursor tool";
            return nullptr;
        }
        cursor.Active = true;
        cursor.Tool->SetActive(true);
        cursor.Tool->SetXValue(c == 0 ? 12345.0 : 23456.0);
    }
    return rig;
}

void Refresh(TForm_Fennic* form) {
    for (int ch = 0; ch < form->NumChannels; ++ch) {
        FennicChannel* channel = form->GetChannel(ch);
        channel->UpdateSpectrumSeries();
        channel->CheckLimitCurve();
    }
    form->UpdateCursorReadouts();
}

std::vector<float> TimeSignal() {
    std::vector<float> v(std::size_t{1} << kOrder);
    fennic_rig::MinStd rng(99);
    for (float& x : v)
        x = static_cast<float>(rng.NextSymmetric());
    return v;
}

// Seconds per transform over n transforms.
double SecondsPerFFT(int n) {
    const DspRealFFT* fft = DspRealFFT::ForOrder(kOrder);
    const std::vector<float> in = TimeSignal();
    std::vector<DspCplxF> out(kLines + 1);
    fft->Forward(in.data(), out.data()); // planned before timing
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        fft->Forward(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / n;
}

// The smallest and largest squared magnitude over the lines of every channel.
float PassOverLines(FennicRig& rig) {
    float lo = std::numeric_limits<float>::max();
    float hi = 0.0f;
    for (int ch = 0; ch < 4; ++ch) {
        const bench_passes::ExtremesT r =
            bench_passes::SquaredMagnitudeExtremes(rig.Channel(ch)->CurrentResult->Data->Points());
        lo = std::min(lo, r.lo);
        hi = std::max(hi, r.hi);
    }
    return lo + hi;
}

// The pass finds every channel's extremes as a plain loop does; false with
// the reason when not.
bool PassIsExact(FennicRig& rig, std::string& error) {
    for (int ch = 0; ch < 4; ++ch) {
        const std::span<const std::complex<float>> points =
            rig.Channel(ch)->CurrentResult->Data->Points();
        if (!bench_passes::SameExtremes(bench_passes::SquaredMagnitudeExtremes(points),
                                        bench_passes::PlainSquaredMagnitudeExtremes(points))) {
            error = "the pass's extremes of channel " + std::to_string(ch) +
                    " differ from a plain loop's";
            return false;
        }
    }
    return true;
}

void BM_FennicDisplayRefresh(benchmark::State& state) {
    std::string error;
    std::unique_ptr<FennicRig> rig = Prepare(error);
    if (!rig || !PassIsExact(*rig, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    TForm_Fennic* form = rig->form;
    Refresh(form); // first fill of the series and marks
    std::size_t peaks = 0;
    for (int ch = 0; ch < 4; ++ch)
        peaks += rig->Channel(ch)->Peaks.size();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        Refresh(form);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double perRefresh = took.count() / static_cast<double>(state.iterations());
    state.counters["peaks"] = static_cast<double>(peaks);
    state.counters["lines_per_channel"] = kLines;
    const int repeats = std::max<int>(10, static_cast<int>(state.iterations()));
    state.counters["ratio_to_pass"] = bench_timing::FastestRatio(
        [form] { Refresh(form); },
        [&rig](int n) {
            return bench_timing::SecondsPer(
                [&rig] { benchmark::DoNotOptimize(PassOverLines(*rig)); }, n);
        },
        repeats);
    state.counters["ratio_to_fft"] = perRefresh / SecondsPerFFT(repeats);
}

void BM_EngineFFT(benchmark::State& state) {
    const DspRealFFT* fft = DspRealFFT::ForOrder(kOrder);
    const std::vector<float> in = TimeSignal();
    std::vector<DspCplxF> out(kLines + 1);
    for (auto _ : state) {
        fft->Forward(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["lines"] = kLines;
}

} // namespace

BENCHMARK(BM_FennicDisplayRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineFFT)->Unit(benchmark::kMillisecond);
