// The FFT analyzer's window on a desktop (an Xvfb of the bench's own): two
// channels with their spectra, the peak search and both cursors on.
//
//   BM_DesktopRedraw: one iteration draws the window to the screen (the
//   desktop's own drawing of a dirty form: the picture, its pixels into the
//   window's surface, the surface to the server) and the same window to an
//   off-screen image (TForm::PaintTo), each timed on its own.
//
// Counter ratio_screen_to_offscreen: screen time over off-screen time, both
// in the same run. Goal: at most 1.2.
// Counter input_latency_ms (and input_latency_max_ms): after the redraws,
// the window runs in the message loop at the display's load (the spectra
// refreshed and the window redrawn eight times a second) while another
// thread presses the mouse button over the chart through the server's test
// extension (XTest, its own connection) at random moments; the time from the
// press sent to the chart's OnMouseDown. Goal: below one frame (16 ms).
//
// Without Xvfb (package xvfb) or libXtst the bench skips with a message.
#include "FennicRigSupport.h"

#include "Desktop.h"
#include "XServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <complex>
#include <dlfcn.h>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using fennic_rig::FennicRig;
using fennic_rig::RigDevice;
using fennic_rig::RigOptions;

constexpr unsigned kLines = 6400;
constexpr double kTop = 20000.0;

using Clock = std::chrono::steady_clock;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

void FillSpectrum(DataSetT<float>& data, int channel, int round) {
    fennic_rig::MinStd rng(static_cast<std::uint32_t>(77 + 13 * channel + 1000 * round));
    const std::span<std::complex<float>> points = data.Points();
    for (unsigned i = 0; i < data.Count(); ++i) {
        double re = 1e-3 * (1.0 + rng.NextSymmetric());
        const double x = (static_cast<double>(i) - 800.0 * (channel + 1)) / 6.0;
        re += 1.0 / (1.0 + x * x);
        points[i] = {static_cast<float>(re), static_cast<float>(1e-3 * rng.NextSymmetric())};
    }
}

std::unique_ptr<FennicRig> Prepare(std::string& error) {
    RigOptions options;
    options.sampleRate = RigDevice::kHighestRate;
    options.inputs = 2;
    auto rig = std::make_unique<FennicRig>(options);
    std::vector<std::string> settings = {"NumChannels=2", "Mode=1", "PeakMode=1", "PeakXValue=1",
                                         "PeakYValue=1"};
    for (int ch = 0; ch < 2; ++ch)
        settings.push_back(rig->InputLine(ch, ch));
    rig->Apply(settings);
    TForm_Fennic* form = rig->form;
    if (form->NumChannels != 2 || form->AnalysisMode != 1) {
        error = "two channels in mode 1 were not taken";
        return nullptr;
    }
    form->SetBounds(0, 0, 1100, 760);
    form->Chart1->BottomAxis()->SetMinMax(0.0, kTop);
    form->ApplyDisplayResolution();
    for (int ch = 0; ch < 2; ++ch) {
        FennicChannel* channel = rig->Channel(ch);
        channel->AllocateDataSets(kTop / kLines, static_cast<int>(kLines));
        FFTDataT* set = channel->CurrentResult;
        if (!set || !set->Data || set->Data->Count() != kLines) {
            error = "no data set of " + std::to_string(kLines) + " lines";
            return nullptr;
        }
        FillSpectrum(*set->Data, ch, 0);
        set->SetDisplayResolution(form->DisplayResolution);
        set->HasData = true;
        set->NewData = true;
        channel->LowerFrequency = 0.0;
        channel->UpperFrequency = kTop;
    }
    for (std::size_t c = 0; c < 2; ++c) {
        CursorT& cursor = form->Cursors[c];
        if (cursor.Tool) {
            cursor.Active = true;
            cursor.Tool->SetActive(true);
            cursor.Tool->SetXValue(c == 0 ? 4000.0 : 9000.0);
        }
    }
    return rig;
}

// One display cycle: new spectra into the series, the cursors read out.
void Refresh(FennicRig& rig, int round) {
    TForm_Fennic* form = rig.form;
    for (int ch = 0; ch < form->NumChannels; ++ch) {
        FennicChannel* channel = form->GetChannel(ch);
        FillSpectrum(*channel->CurrentResult->Data, ch, round);
        channel->CurrentResult->NewData = true;
        channel->UpdateSpectrumSeries();
    }
    form->UpdateCursorReadouts();
    form->Invalidate();
}

// The server's test extension, loaded by name (its headers would clash with
// the class library's names).
struct XTestT {
    void* x11 = nullptr;
    void* xtst = nullptr;
    void* (*OpenDisplay)(const char*) = nullptr;
    int (*CloseDisplay)(void*) = nullptr;
    int (*Flush)(void*) = nullptr;
    int (*Sync)(void*, int) = nullptr;
    int (*FakeMotion)(void*, int, int, int, unsigned long) = nullptr;
    int (*FakeButton)(void*, unsigned, int, unsigned long) = nullptr;

    bool Load() {
        x11 = dlopen("libX11.so.6", RTLD_NOW);
        xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11 || !xtst)
            return false;
        OpenDisplay = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
        CloseDisplay = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
        Flush = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFlush"));
        Sync = reinterpret_cast<int (*)(void*, int)>(dlsym(x11, "XSync"));
        FakeMotion = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(
            dlsym(xtst, "XTestFakeMotionEvent"));
        FakeButton = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(
            dlsym(xtst, "XTestFakeButtonEvent"));
        return OpenDisplay && CloseDisplay && Flush && Sync && FakeMotion && FakeButton;
    }
};

// Presses over the chart at random moments while the loop runs; the
// latencies in milliseconds.
std::vector<double> MeasureInputLatency(FennicRig& rig, const XTestT& xt, std::string& error) {
    TForm_Fennic* form = rig.form;
    TChart* chart = form->Chart1;
    std::atomic<std::int64_t> handled{0};
    TMouseEvent old = chart->OnMouseDown;
    chart->OnMouseDown = [&handled, old](TObject* s, TMouseButton b, TShiftState sh, int x,
                                         int y) {
        handled.store(NowNs());
        if (old)
            old(s, b, sh, x, y);
    };
    const TPoint at = chart->ClientToScreen(TPoint{chart->Width() / 2, chart->Height() / 2});

    int round = 0;
    TWindowTimer cycle;
    cycle.OnTimer = [&](TWindowTimer*) { Refresh(rig, ++round); };
    cycle.SetInterval(125);
    cycle.SetEnabled(true);

    std::vector<double> latencies;
    std::thread presser([&] {
        void* d = xt.OpenDisplay(nullptr);
        if (!d) {
            error = "the test extension's connection did not open";
            PostQuitMessage(0);
            return;
        }
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> pause(20, 90);
        xt.FakeMotion(d, 0, at.X, at.Y, 0);
        xt.Sync(d, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(rng)));
            handled.store(0);
            const std::int64_t sent = NowNs();
            xt.FakeButton(d, 1, 1, 0);
            xt.Flush(d);
            const auto until = Clock::now() + std::chrono::seconds(1);
            while (handled.load() == 0 && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            const std::int64_t got = handled.load();
            if (got != 0)
                latencies.push_back(static_cast<double>(got - sent) / 1e6);
            xt.FakeButton(d, 1, 0, 0);
            xt.Flush(d);
        }
        xt.CloseDisplay(d);
        PostQuitMessage(0);
    });
    RunMessageLoop();
    presser.join();
    cycle.SetEnabled(false);
    chart->OnMouseDown = old;
    if (latencies.empty() && error.empty())
        error = "no press reached the chart";
    return latencies;
}

void BM_DesktopRedraw(benchmark::State& state) {
    std::unique_ptr<XServerT> server;
    try {
        server = std::make_unique<XServerT>(1600, 1000);
    } catch (const std::exception& e) {
        state.SkipWithError((std::string("no X server of the bench's own: ") + e.what()).c_str());
        return;
    }
    std::string error;
    std::unique_ptr<FennicRig> rig = Prepare(error);
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (!TDesktop::Start()) {
        state.SkipWithError("the desktop did not open on the bench's Xvfb");
        return;
    }
    TForm_Fennic* form = rig->form;
    form->Show();
    Refresh(*rig, 0);
    if (!TDesktop::DrawNow(form)) {
        TDesktop::Stop();
        state.SkipWithError("the analyzer's window did not open");
        return;
    }
    TBitmap offscreen;
    form->PaintTo(offscreen); // warm
    double screen = 0.0, image = 0.0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        TDesktop::DrawNow(form);
        auto t1 = Clock::now();
        form->PaintTo(offscreen);
        benchmark::DoNotOptimize(offscreen.Data().data());
        auto t2 = Clock::now();
        screen += std::chrono::duration<double>(t1 - t0).count();
        image += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["screen_ms"] = 1e3 * screen / n;
    state.counters["offscreen_ms"] = 1e3 * image / n;
    state.counters["ratio_screen_to_offscreen"] = screen / image;

    XTestT xt;
    if (!xt.Load()) {
        state.counters["input_latency_ms"] = -1;
        std::fprintf(stderr, "libXtst.so.6 not found (package libxtst6): no input latency\n");
    } else {
        std::vector<double> latencies = MeasureInputLatency(*rig, xt, error);
        if (!error.empty()) {
            std::fprintf(stderr, "input latency: %s\n", error.c_str());
            state.counters["input_latency_ms"] = -1;
        } else {
            double sum = 0.0;
            for (double l : latencies)
                sum += l;
            state.counters["input_latency_ms"] = sum / static_cast<double>(latencies.size());
            state.counters["input_latency_max_ms"] =
                *std::max_element(latencies.begin(), latencies.end());
            state.counters["presses"] = static_cast<double>(latencies.size());
        }
    }
    form->Hide();
    TDesktop::Stop();
}

} // namespace

BENCHMARK(BM_DesktopRedraw)->Unit(benchmark::kMillisecond)->Iterations(60);
