// The timeline's envelope redraw (DrawChannelEnvelopes with automatic
// maximising): 16 rows on a plot 1,000 pixels wide, each row a channel with
// data over the whole recording and an amplitude summary of one entry per
// 1/8 s cycle in arrays of one minute each, filled directly (no file).
//
//   BM_EnvelopesWholeRecording/<seconds>: the view shows the whole recording
//   (one minute, or 24 hours): every entry is looked at once per redraw.
//   BM_EnvelopesOneMinuteView/<seconds>: the view shows one minute in the
//   middle of the recording: the redraw follows the width, not the length.
//
// Counter ratio_to_one_minute (on the 24-hour runs): seconds per redraw of
// the 24-hour recording over those of the one-minute recording with the same
// kind of view, timed in alternating rounds in the same process.
#include "BenchTiming.h"
#include "HVKHistory.h"
#include "HVKIndex.h"
#include "timelinereplay.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

constexpr double kDay = 86400.0;
constexpr int kRows = 16;
constexpr int kPlotWidth = 1000;
constexpr std::uint64_t kTicksPerCycle = 1000; // 1/8 s in stream ticks
constexpr int kCyclesPerArray = 8 * 60;

class EnvelopeScene {
public:
    // A recording of `seconds`, the view from `from` to `to` seconds.
    EnvelopeScene(double seconds, double from, double to) {
        window = new TForm_TimeLine(nullptr);
        TChart* chart = window->Chart_TimeLine;
        chart->SetAlign(alNone);
        chart->SetBounds(0, 0, kPlotWidth + 100, 400);
        chart->EnsureLayout();
        chart->SetBounds(0, 0, kPlotWidth + 100 + kPlotWidth - chart->ChartWidth(), 400);
        chart->EnsureLayout();
        window->timeDataRange.set_minmax(0, seconds / kDay);
        chart->BottomAxis()->SetMinMax(from / kDay, to / kDay);
        chart->LeftAxis()->SetMinMax(-kRows - 0.5, -0.5);

        const auto cycles = static_cast<std::uint64_t>(seconds * 8);
        for (int r = 0; r < kRows; ++r) {
            histories.push_back({{0.0, StreamHistoryEventT::kindStart}});
            std::vector<AmplitudeArrayT> summary;
            std::vector<std::uint8_t> levels(kCyclesPerArray);
            for (std::uint64_t c = 0; c < cycles; c += kCyclesPerArray) {
                const std::size_t n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(kCyclesPerArray, cycles - c));
                for (std::size_t k = 0; k < n; ++k)
                    levels[k] = static_cast<std::uint8_t>(40 + (c + k * 7 + static_cast<unsigned>(r)) % 160);
                summary.emplace_back(c * kTicksPerCycle, kTicksPerCycle, levels.data(), n);
            }
            summaries.push_back(std::move(summary));
            auto row = std::make_unique<SeriesDataT>();
            row->rowValue = -(r + 1);
            row->history = &histories.back();
            row->amplitudes = &summaries.back();
            row->series = new TFastLineSeries(chart);
            row->series->SetParentChart(chart);
            window->rows.push_back(std::move(row));
        }
    }
    ~EnvelopeScene() {
        window->rows.clear();
        window->Free();
    }
    EnvelopeScene(const EnvelopeScene&) = delete;
    EnvelopeScene& operator=(const EnvelopeScene&) = delete;

    void Redraw() { window->DrawChannelEnvelopes(); }
    int Points() const { return window->rows.front()->series->Count(); }

    TForm_TimeLine* window = nullptr;
    std::deque<std::vector<StreamHistoryEventT>> histories;
    std::deque<std::vector<AmplitudeArrayT>> summaries;
};

constexpr double kMinute = 60.0;
constexpr double kFullDay = 24 * 3600.0;

void Run(benchmark::State& state, bool wholeRecording) {
    const double seconds = static_cast<double>(state.range(0));
    auto viewOf = [&](double length, double& from, double& to) {
        from = wholeRecording ? 0.0 : length / 2 - kMinute / 2;
        to = wholeRecording ? length : length / 2 + kMinute / 2;
    };
    double from = 0, to = 0;
    viewOf(seconds, from, to);
    EnvelopeScene scene(seconds, from, to);
    scene.Redraw();
    if (scene.Points() < kPlotWidth) {
        state.SkipWithError("the rows were not drawn across the plot");
        return;
    }
    bench_timing::TimedLoop(state, [&] { scene.Redraw(); });
    state.counters["points_per_row"] = scene.Points();
    if (seconds > kMinute) {
        viewOf(kMinute, from, to);
        EnvelopeScene minute(kMinute, from, to);
        state.counters["ratio_to_one_minute"] = bench_timing::FastestRatio(
            [&] { scene.Redraw(); },
            [&](int n) { return bench_timing::SecondsPer([&] { minute.Redraw(); }, n); }, 20);
    }
}

void BM_EnvelopesWholeRecording(benchmark::State& state) {
    Run(state, true);
}
void BM_EnvelopesOneMinuteView(benchmark::State& state) {
    Run(state, false);
}

} // namespace

BENCHMARK(BM_EnvelopesWholeRecording)->Arg(60)->Arg(86400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvelopesOneMinuteView)->Arg(60)->Arg(86400)->Unit(benchmark::kMillisecond);
