// The wind-turbine channel where it meets its window and the engine: the
// spectrum series of a live run laid out for the band the run shows, the
// live time chart over seconds of the band signal and its zoom, the spectrum
// chart ending at the input's anti-aliasing corner, and a module kept on a
// band chain outliving the channel's switch-off so that the next start finds
// the chain built.
#include "Wind3834ChannelRig.h"
#include "Wind3834Rig.h"

#include "VAZEndpoint.h"
#include "VAZIvDetectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace wind3834_channel_review {

// A sine of `amplitude` m/s² at `f` on every axis input of the window rig.
void Sines(wind3834_rig::Rig& rig, double amplitude, double f) {
    for (int a = 0; a < 3; ++a)
        rig.SetSignal(a, [amplitude, f](std::int64_t i, double rate) {
            return amplitude * std::sin(2 * std::numbers::pi * f * static_cast<double>(i) / rate);
        });
}

// The 10-2000 Hz band (entry 138, 20 s) measured live with the Analyse page
// shown, a sine of 10 m/s² at 100 Hz on every axis, `past` seconds beyond
// the start's wait.
void RunLiveBand(wind3834_rig::Rig& rig, double past) {
    TForm_Pellam3834& w = *rig.form;
    mode_rig::AssignAll(rig);
    ASSERT_TRUE(wind3834_rig::Click(w, 138));
    w.SetBandDuration(1, 20);
    w.ChooseMeasurement();
    Sines(rig, 10.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    rig.Run(w.VrNumEdit_DelayStart->Value() + past);
}

} // namespace wind3834_channel_review

// Nobody touches the charts: the start alone must leave the spectrum series
// holding the points of the band shown, between its band limits, so that
// the running spectrum and its peaks appear on the Analyse page.
TEST(Wind3834ChannelReview, ALiveRunLaysTheSpectrumOutForTheShownBand) {
    struct Case {
        int modeId;
        // The band the run shows: the entry's own, or the first of a
        // combined entry.
        int shownKey;
    } cases[] = {{138, 15}, {137, 14}, {140, 14}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.modeId);
        wind3834_rig::Rig rig(wind3834_rig::Options(171));
        TForm_Pellam3834& w = *rig.form;
        mode_rig::AssignAll(rig);
        ASSERT_TRUE(wind3834_rig::Click(w, k.modeId));
        w.ChooseMeasurement();
        ASSERT_EQ(rig.SwitchOn(), 0);
        ASSERT_EQ(w.currentMode->place, k.shownKey);
        const int b = WindBandIndex(k.shownKey);
        const double f1 = w.WindState.bands[b].lowerFrequency;
        const double f2 = w.WindState.bands[b].upperFrequency;
        ASSERT_GT(f2, f1);
        for (Pellam3834Channel* c : w.AxisChannels) {
            const double df = c->Bands[b].frequencyResolution;
            ASSERT_GT(df, 0);
            const int n = c->Series_f->Count();
            // The window opens the axis on the band: it is laid out whole,
            // one point per line or per pixel.
            ASSERT_GT(n, 1);
            const Pellam3834Channel::BandT& band = c->Bands[b];
            const double step = band.linesPerPoint > 3 ? band.hertzPerPixel : df;
            EXPECT_DOUBLE_EQ(c->Series_f->XValue(0), f1);
            EXPECT_LT(c->Series_f->XValue(n - 1), f2 + 1e-9);
            EXPECT_GT(c->Series_f->XValue(n - 1), f2 - step - 1e-9);
            EXPECT_EQ(band.firstLine, static_cast<int>(std::trunc(f1 / df + 1e-9)));
        }
        rig.SwitchOff();
    }
}

// Past its wait the live spectrum of a 100 Hz sine in the 10-2000 Hz band
// shows its peak at 100 Hz in the grid and on the chart.
TEST(Wind3834ChannelReview, ALiveRunShowsTheBandSpectrumsPeak) {
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    ASSERT_NO_FATAL_FAILURE(wind3834_channel_review::RunLiveBand(rig, 3));
    ASSERT_TRUE(w.SwitchedOn);
    for (Pellam3834Channel* c : w.AxisChannels) {
        const Pellam3834Channel::BandT& band = c->Bands[1];
        ASSERT_NE(band.spectrum, nullptr);
        const float* top = std::max_element(band.spectrum, band.spectrum + band.spectrumLength);
        const double peakAt = (top - band.spectrum) * band.frequencyResolution;
        ASSERT_NEAR(peakAt, 100.0, band.frequencyResolution);
        EXPECT_NEAR(c->PeakFrequencies[0], 100.0, band.frequencyResolution);
        // The grid's first row is that peak.
        const std::string cell = c->PeakTable->Cells[1][1].ToUtf8();
        ASSERT_FALSE(cell.empty());
        EXPECT_NEAR(std::stod(cell), c->PeakFrequencies[0], 0.1) << cell;
        // The chart keeps the peak at the point whose pixel holds its line.
        const int point = c->ChartPoints[0];
        ASSERT_GE(point, 0);
        EXPECT_LE(c->Series_f->XValue(point), c->PeakFrequencies[0]);
        EXPECT_GT(c->Series_f->XValue(point) + band.hertzPerPixel, c->PeakFrequencies[0]);
        EXPECT_FLOAT_EQ(static_cast<float>(c->Series_f->YValue(point)),
                        static_cast<float>(*top * band.spectrumMultiplier));
    }
    rig.SwitchOff();
}

// The live time chart keeps the window's opening range of 3 s (in
// milliseconds, within the longest band's duration) and draws the band
// signal over all of it: a 100 Hz sine of 10 m/s² in the 10-2000 Hz band
// fills it with its minima and maxima.
TEST(Wind3834ChannelReview, TheLiveTimeChartShowsSecondsOfTheBandSignal) {
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    ASSERT_NO_FATAL_FAILURE(wind3834_channel_review::RunLiveBand(rig, 2));
    ASSERT_TRUE(w.SwitchedOn);
    for (Pellam3834Channel* c : w.AxisChannels) {
        EXPECT_DOUBLE_EQ(c->TimeAxis->Minimum(), 0.0);
        EXPECT_DOUBLE_EQ(c->TimeAxis->Maximum(), 3000.0);
        const int n = c->Series_t->Count();
        ASSERT_GT(n, 2);
        EXPECT_DOUBLE_EQ(c->Series_t->XValue(0), 0.0);
        EXPECT_GT(c->Series_t->XValue(n - 1), 3000.0 - 2 * c->Bands[1].msPerPixel);
        double low = 0, high = 0;
        for (int i = 0; i < n; ++i) {
            low = std::min(low, c->Series_t->YValue(i));
            high = std::max(high, c->Series_t->YValue(i));
        }
        EXPECT_NEAR(high, 10.0, 0.3);
        EXPECT_NEAR(low, -10.0, 0.3);
    }
    rig.SwitchOff();
}

// The time navigator zooms the live chart by its own millisecond steps,
// and the points follow the new range.
TEST(Wind3834ChannelReview, TheLiveTimeChartZoomsInMilliseconds) {
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    ASSERT_NO_FATAL_FAILURE(wind3834_channel_review::RunLiveBand(rig, 1));
    Pellam3834Channel& c = *w.AxisChannels[0];
    ASSERT_DOUBLE_EQ(c.TimeAxis->Maximum() - c.TimeAxis->Minimum(), 3000.0);
    struct Step {
        bool in;
        double span;
    } steps[] = {{true, 1500.0}, {false, 3000.0}, {false, 6000.0}};
    for (const Step& step : steps) {
        if (step.in)
            c.TimeNavigator->zoom_in();
        else
            c.TimeNavigator->zoom_out();
        const double min = c.TimeAxis->Minimum(), max = c.TimeAxis->Maximum();
        EXPECT_DOUBLE_EQ(max - min, step.span);
        EXPECT_GE(min, 0.0);
        EXPECT_LE(max, 20000.0);
        const int n = c.Series_t->Count();
        ASSERT_GT(n, 2);
        EXPECT_DOUBLE_EQ(c.Series_t->XValue(0), min);
        EXPECT_GT(c.Series_t->XValue(n - 1), max - 2 * c.Bands[1].msPerPixel);
    }
    rig.SwitchOff();
}

// The spectrum of the 10-2000 Hz band is drawn up to the band's upper
// frequency or to the input's anti-aliasing corner, whichever is lower (the
// rig's inputs have their corner at 0.45 x the sample rate).
TEST(Wind3834ChannelReview, TheSpectrumEndsAtTheInputsLowPassCorner) {
    for (double fs : {4096.0, 8192.0}) {
        SCOPED_TRACE(fs);
        wind3834_channel_rig::Rig rig({171, fs, 8.0});
        rig.state.freqConstraints = nullptr;
        rig.BindDisplay(0);
        ASSERT_EQ(rig.Choose(138, 0), 0);
        rig.window->SwitchedOn = true;
        Pellam3834Channel& c = rig.channel();
        const double corner = rig.input().GetfLP();
        ASSERT_NEAR(corner, 0.45 * fs, 0.01);
        const double limit = std::min(corner, 2000.0);
        c.FreqAxis->SetMinMax(1500, 2500);
        c.SelectBand(0);
        const int n = c.Series_f->Count();
        ASSERT_GT(n, 0);
        const double df = c.Bands[1].frequencyResolution;
        EXPECT_LT(c.Series_f->XValue(n - 1), limit);
        EXPECT_GE(c.Series_f->XValue(n - 1), limit - 2 * df);
    }
}

// A sequential restart keeps one interval RMS module on each band chain over
// the switch-off: the channel's switch-off detaches only its endpoints, so
// the kept module holds the chain under the input, the restart builds on the
// same (settled) filters, and releasing the kept module afterwards frees it
// once and leaves the new run measuring.
TEST(Wind3834ChannelReview, AModuleKeptOnABandChainOutlivesTheSwitchOff) {
    for (int type : {170, 171}) {
        SCOPED_TRACE(type);
        wind3834_channel_rig::Rig rig({type, 20000.0, 10.0});
        ASSERT_EQ(rig.Choose(138, 0), 0);
        rig.SetSine(1.0, 100.0);
        rig.Run(1.0);
        Pellam3834Channel& c = rig.channel();
        VAZModule* chain = c.Bands[1].output;
        ASSERT_NE(chain, nullptr);
        VAZIvTRMS* kept = nullptr;
        ASSERT_GE(VAZAutoConnect(kept, chain), 0);
        ASSERT_NE(kept, nullptr);

        c.ReleaseChain();
        EXPECT_EQ(c.Bands[1].rmsEndpoint->GetParent(), nullptr);
        EXPECT_EQ(c.Bands[1].maxEndpoint->GetParent(), nullptr);
        // The kept module still hangs under the chain, the chain under the
        // input.
        ASSERT_EQ(kept->GetParent(), chain);
        VAZModule* root = chain;
        while (root->GetParent() != nullptr)
            root = root->GetParent();
        EXPECT_EQ(root, &rig.input());

        ASSERT_EQ(c.RebuildChain(), 0);
        EXPECT_EQ(c.Bands[1].output, chain);
        kept->DisconnectFromParent();
        delete kept;
        EXPECT_EQ(c.Bands[1].rmsEndpoint->GetParent()->GetParent(), chain);
        c.ResetValues();
        rig.Run(1.0);
        EXPECT_NEAR(c.ResultValues[4], 1.0 / std::numbers::sqrt2, 0.01 / std::numbers::sqrt2);
        c.ReleaseChain();
    }
}
