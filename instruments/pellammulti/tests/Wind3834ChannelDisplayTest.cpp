// The wind-turbine channel's charts: the limits of the time and frequency
// ranges, the spectrum points per line or per pixel with the peaks of a sine,
// the live band signal per sample or as minimum and maximum per pixel, and a
// stored signal over clock time.
#include "Wind3834ChannelRig.h"

#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace wind3834_display_test {

// Band 15 of the gearbox (10-2000 Hz) with spectra at 8192 Hz: 1 Hz lines.
struct SpectrumRig {
    wind3834_channel_rig::Rig rig{{171, 8192.0, 8.0}};
    explicit SpectrumRig(bool constraints = false) {
        if (!constraints)
            rig.state.freqConstraints = rig.state.timeConstraints = nullptr;
        rig.BindDisplay(0);
        EXPECT_EQ(rig.Choose(138, 0), 0);
        // Measuring: the charts show the band of the running measurement.
        rig.window->SwitchedOn = true;
    }
    Pellam3834Channel& c() { return rig.channel(); }
    Pellam3834Channel::BandT& band() { return rig.channel().Bands[1]; }
    // Cycles of signal with the ring filled as the window fills it.
    void Run(double seconds) {
        for (int i = rig.CyclesIn(seconds); i > 0; --i) {
            rig.Cycle();
            c().ReadBandBuffer(static_cast<int>(rig.state.bands[1].rawSampleRate),
                               band().rawNewCount, 15);
        }
    }
    float Ring(int back) {
        const auto& b = band();
        return b
            .rawRing[((b.rawWritePosition - back) % b.rawRingSize + b.rawRingSize) % b.rawRingSize];
    }
};

} // namespace wind3834_display_test

namespace wind3834_display_test {

TEST(Wind3834ChannelDisplay, TimeAndFrequencyRangesStayWithinTheirLimits) {
    struct Case {
        double min, max, wantMin, wantMax;
    } times[] = {{-5000, 0, -1000, 4000},
                 {40000, 60000, 30000, 50000},
                 {100, 50, 100, 100},
                 {0, 70000, -1000, 50000}},
      frequencies[] = {{4990, 4990.5, 4990, 4991},
                       {4999.8, 5000.5, 4999, 5000},
                       {-20, 80, 0, 100},
                       {10, 20, 10, 20}};
    SpectrumRig r;
    for (const Case& k : times) {
        r.c().SetTimeRange(k.min, k.max, true);
        EXPECT_DOUBLE_EQ(r.c().TimeAxis->Minimum(), k.wantMin) << k.min << " " << k.max;
        EXPECT_DOUBLE_EQ(r.c().TimeAxis->Maximum(), k.wantMax) << k.min << " " << k.max;
    }
    for (const Case& k : frequencies) {
        r.c().SetFrequencyRange(k.min, k.max);
        EXPECT_NEAR(r.c().FreqAxis->Minimum(), k.wantMin, 1e-9) << k.min << " " << k.max;
        EXPECT_NEAR(r.c().FreqAxis->Maximum(), k.wantMax, 1e-9) << k.min << " " << k.max;
    }
}

TEST(Wind3834ChannelDisplay, AutoScaleZoomsOntoThePeaksOrKeepsTheRange) {
    SpectrumRig r;
    Pellam3834Channel& c = r.c();
    struct Case {
        std::vector<float> peaks;
        double wantMin, wantMax;
    } cases[] = {
        {{}, 100, 300},       // no peak: the current range again
        {{50, 150}, 40, 180}, // 0.8 x lowest to 1.2 x highest
        {{250}, 150, 350},    // one peak: centred, same span
    };
    for (const Case& k : cases) {
        c.FreqAxis->SetMinMax(100, 300);
        std::fill(std::begin(c.PeakFrequencies), std::end(c.PeakFrequencies), -1.0f);
        std::copy(k.peaks.begin(), k.peaks.end(), c.PeakFrequencies);
        c.AutoScaleAxes(true);
        EXPECT_NEAR(c.FreqAxis->Minimum(), k.wantMin, 1e-4);
        EXPECT_NEAR(c.FreqAxis->Maximum(), k.wantMax, 1e-4);
    }
}

TEST(Wind3834ChannelDisplay, SpectrumPointsArePerLineUpToThreeLinesAPixel) {
    SpectrumRig r;
    Pellam3834Channel& c = r.c();
    ASSERT_DOUBLE_EQ(r.band().frequencyResolution, 1.0);
    c.Chart_Frequenz->EnsureLayout();
    const int W = c.Chart_Frequenz->ChartWidth();
    ASSERT_GT(W, 100);
    ASSERT_LT(W, 600);
    // Exactly three lines per pixel: still one point per line, as stairs.
    c.FreqAxis->SetMinMax(100, 100 + 3.0 * W);
    c.SelectBand(0);
    EXPECT_TRUE(c.Series_f->Stairs);
    EXPECT_EQ(c.Series_f->Count(), 3 * W + 1);
    EXPECT_EQ(r.band().firstLine, 100);
    // More: one point per pixel.
    c.FreqAxis->SetMinMax(100, 100 + 3.5 * W);
    c.SelectBand(0);
    EXPECT_FALSE(c.Series_f->Stairs);
    EXPECT_NEAR(c.Series_f->Count(), W + 1, 1);
    // Never beyond the band's upper frequency.
    c.FreqAxis->SetMinMax(1500, 2500);
    c.SelectBand(0);
    EXPECT_LT(c.Series_f->XValue(c.Series_f->Count() - 1), 2000.0);
}

TEST(Wind3834ChannelDisplay, TheSpectrumOfASineShowsItsPeak) {
    for (bool perPixel : {false, true}) {
        SpectrumRig r;
        Pellam3834Channel& c = r.c();
        r.rig.SetSine(0.5, 200.0);
        r.Run(3.0);
        r.rig.state.bands[1].spectrumTimeCounter = 3;
        c.FreqAxis->SetMinMax(perPixel ? 0.0 : 100.0, perPixel ? 2000.0 : 400.0);
        c.SelectBand(0);
        c.UpdateSpectrum();
        SCOPED_TRACE(perPixel ? "per pixel" : "per line");
        const auto& b = r.band();
        const float top = *std::max_element(b.spectrum, b.spectrum + b.spectrumLength);
        EXPECT_EQ(b.spectrum[200], top);
        EXPECT_FLOAT_EQ(c.PeakFrequencies[0], 200.0f);
        EXPECT_FLOAT_EQ(c.PeakAmplitudes[0], static_cast<float>(top * b.spectrumMultiplier));
        EXPECT_NE(c.PeakTable->Cells[1][1].Pos("200"), 0);
        // The chart peak is the point that shows line 200.
        const int point = c.ChartPoints[0];
        ASSERT_GE(point, 0);
        EXPECT_LE(c.Series_f->XValue(point), 200.0);
        if (point + 1 < c.Series_f->Count()) {
            EXPECT_GT(c.Series_f->XValue(point + 1), 200.0);
        }
        EXPECT_FLOAT_EQ(static_cast<float>(c.Series_f->YValue(point)),
                        static_cast<float>(top * b.spectrumMultiplier));
        EXPECT_FLOAT_EQ(c.ChartFrequencies[0], 200.0f);
    }
}

TEST(Wind3834ChannelDisplay, TheLiveBandSignalIsDrawnPerSampleOrAsMinimumAndMaximum) {
    SpectrumRig r;
    Pellam3834Channel& c = r.c();
    r.rig.SetSine(0.5, 30.0);
    r.Run(1.0);
    const double msPerSample = 1000.0 / 8192.0;
    // 20 ms: fewer samples than pixels.
    c.SetTimeRange(0, 20, true);
    ASSERT_TRUE(r.band().everySample);
    int P = c.Series_t->Count();
    EXPECT_EQ(P, static_cast<int>(std::ceil(20 / msPerSample)) + 1);
    c.UpdateTimeChart(r.band().rawWritePosition, 15);
    for (int i : {1, 2, P})
        EXPECT_EQ(c.Series_t->YValue(P - i), r.Ring(i)) << i;
    // 10 s: a minimum and a maximum per pixel, the newest at the end.
    c.SetTimeRange(0, 10000, true);
    ASSERT_FALSE(r.band().everySample);
    P = c.Series_t->Count();
    c.UpdateTimeChart(r.band().rawWritePosition, 15);
    const double s = r.band().samplesPerPixel;
    int taken = 0;
    for (int j = 1; j <= 3; ++j) {
        const int group = static_cast<int>(std::trunc(s * j)) - taken;
        float high = r.Ring(taken + 1), low = high;
        for (int g = 1; g <= group; ++g) {
            high = std::max(high, r.Ring(taken + g));
            low = std::min(low, r.Ring(taken + g));
        }
        taken += group;
        EXPECT_EQ(c.Series_t->YValue(P - 2 * j + 1), high) << j;
        EXPECT_EQ(c.Series_t->YValue(P - 2 * j), low) << j;
    }
}

TEST(Wind3834ChannelDisplay, AStoredSignalIsDrawnOverClockTime) {
    SpectrumRig r;
    Pellam3834Channel& c = r.c();
    // 600 stamps a second apart, rising values.
    r.rig.state.storedTimes.clear();
    c.HistoryValues = new float[600];
    c.HistoryCount = 600;
    for (int i = 0; i < 600; ++i) {
        r.rig.state.storedTimes.push_back(static_cast<float>(i));
        c.HistoryValues[i] = static_cast<float>(i);
    }
    c.TimeAxis->SetMinMax(0, 600 / 86400.0);
    c.DrawTimeChart(15);
    const int P = c.Series_t->Count();
    ASSERT_GT(P, 100);
    EXPECT_EQ(P % 2, 0);
    EXPECT_EQ(c.Series_t->YValue(0), 0.0);
    EXPECT_EQ(c.Series_t->YValue(P - 1), 599.0);
    for (int i = 1; i < P; ++i) {
        // Earlier first within a pair, so rising values stay rising.
        EXPECT_GE(c.Series_t->YValue(i), c.Series_t->YValue(i - 1)) << i;
        EXPECT_GE(c.Series_t->XValue(i), c.Series_t->XValue(i - 1)) << i;
    }
    // Stamps outside the visible range: nothing.
    c.TimeAxis->SetMinMax(700 / 86400.0, 800 / 86400.0);
    c.DrawTimeChart(15);
    EXPECT_EQ(c.Series_t->Count(), 0);
}

} // namespace wind3834_display_test

namespace wind3834_display_test {

TEST(Wind3834ChannelDisplay, TheLiveTimeAxisKeepsMillisecondsUnderTheWindowsRules) {
    // The rules of the live time axis count milliseconds like the axis: up
    // to the longest minimum duration (60 s for the gearbox's band 15).
    SpectrumRig r(true);
    Pellam3834Channel& c = r.c();
    c.SetTimeRange(0, 5000, true);
    EXPECT_NEAR(c.TimeAxis->Minimum(), 0, 1e-6);
    EXPECT_NEAR(c.TimeAxis->Maximum(), 5000, 1e-6);
    EXPECT_DOUBLE_EQ(r.rig.timeRules.max, 60000.0);
    EXPECT_GT(c.Series_t->Count(), 100);
}

TEST(Wind3834ChannelDisplay, OutsideAMeasurementTheSelectedResultChoosesTheBand) {
    SpectrumRig r;
    Pellam3834Channel& c = r.c();
    r.rig.window->SwitchedOn = false;
    EXPECT_EQ(c.DisplayedBandKey(false), 0); // no stored result
    EXPECT_EQ(c.DisplayedBandKey(true), 15);
    auto result = std::make_unique<ResultT>();
    MeasurementModeT velocity(139);
    result->mode = &velocity;
    r.rig.window->measurementStorage.push_back(std::move(result));
    TStringGrid* grid = r.rig.window->StringGrid_Storage;
    ASSERT_NE(grid, nullptr);
    grid->SetRowCount(2);
    grid->SetRow(1);
    EXPECT_EQ(c.DisplayedBandKey(false), 16);
    grid->SetRow(0); // the header: no result
    EXPECT_EQ(c.DisplayedBandKey(false), 0);
}

} // namespace wind3834_display_test
