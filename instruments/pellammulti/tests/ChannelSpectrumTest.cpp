// The spectra of the spectrum types: a sine on a line through the flat-top
// window reads its RMS value at its frequency in the unweighted spectrum and
// the weighted RMS in the weighted one; the peak tables, the chart points of
// both layouts, the wait of T + 1 seconds, the upper display frequency and
// the auto-scale of the frequency axis.
#include "ChannelRig.h"
#include "ChannelWeighting.h"
#include "Pellam5349Channel.h"
#include "Pellam6954Channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

namespace cw = channel_weighting;

// Hand-arm spectrum type at 8000 samples/s: no decimation (2 × 1250 Hz is
// above the decimator's reach), an 8192-point FFT, lines of 0.9765625 Hz;
// T = 1 s.
class ChannelSpectrumTest : public ::testing::Test {
protected:
    ChannelSpectrumTest() : rig({141, 8000.0, 10.0}) {
        rig.settings.upperFrequency = 1250.0;
        rig.settings.waitSeconds = 1.0;
        rig.settings.peakCutPercent = 10;
        rig.settings.peakLowLimitPercent = 1;
        rig.BindSpectrumControls(0);
        EXPECT_EQ(rig.Choose(50, 0), 0);
    }
    Pellam5349Channel& ch() { return rig.channel(); }
    // The window's part of a run: averages from T on, then one spectrum
    // taken after the flags were cleared.
    void RunSpectra(double seconds) {
        rig.Run(1.5);
        ch().ConnectWeightedAverage();
        rig.Run(seconds);
        ch().SpectrumReady1 = ch().SpectrumReady2 = false;
        rig.Cycle();
    }

    static constexpr double kSpacing = 8000.0 / 8192.0;
    channel_rig::ChannelRigT<Pellam5349Channel> rig;
};

TEST_F(ChannelSpectrumTest, SineOnALineReadsItsRmsAtItsFrequency) {
    const double a = 10.0, f = 64 * kSpacing; // 62.5 Hz
    rig.SetSine(a, f);
    RunSpectra(1.0);
    ASSERT_DOUBLE_EQ(ch().LineSpacing1, kSpacing);
    ASSERT_EQ(ch().SpectrumLines1, 4097);
    EXPECT_EQ(ch().Spectrum1[0], 0.0f) << "the DC line is zeroed";
    ch().UpdateSpectrum(1);
    ch().UpdateSpectrum(2);
    // Largest first: the sine.
    EXPECT_EQ(ch().PeakBins1[0], 64);
    EXPECT_FLOAT_EQ(ch().PeakFrequencies1[0], static_cast<float>(f));
    EXPECT_NEAR(ch().PeakAmplitudes1[0], a / std::sqrt(2.0), 0.005 * a);
    EXPECT_EQ(ch().PeakAmplitudeRanks1[0], 1);
    const double weighted = a / std::sqrt(2.0) * cw::Magnitude(cw::Wh, f);
    EXPECT_EQ(ch().PeakBins2[0], 64);
    EXPECT_NEAR(ch().PeakAmplitudes2[0], weighted, 0.02 * weighted);
    // The grids show the tables: row 1 is the sine.
    EXPECT_FALSE(ch().PeakTable1->Cells[1][1].IsEmpty());
    EXPECT_FALSE(ch().PeakTable1->Cells[2][1].IsEmpty());
    EXPECT_EQ(ch().PeakTable1->Cells[2][0], " m/s²");
    EXPECT_EQ(ch().PeakTable1->Cells[0][9], " 9");
    EXPECT_EQ(ch().PeakTable1->Cells[0][20], "20");
    // Both auto-scales were due once.
    EXPECT_FALSE(ch().AutoScalePending1);
    EXPECT_FALSE(ch().AutoScalePending2);
}

TEST_F(ChannelSpectrumTest, ChartPointsPerPixelAndPerLine) {
    const double a = 4.0, f = 64 * kSpacing;
    rig.SetSine(a, f);
    RunSpectra(1.0);
    // 1250 Hz over the plot width (400 pixels less the axis room): more
    // than 3 lines per point, drawn without stairs, each point the largest
    // of its lines.
    // (the plot width depends on the axis labels of the moment).
    ASSERT_GT(ch().HertzPerPixel1, 1250.0 / 400.0);
    ASSERT_LT(ch().HertzPerPixel1, 1250.0 / 300.0);
    ASSERT_DOUBLE_EQ(ch().LinesPerPoint1, ch().HertzPerPixel1 / kSpacing);
    ASSERT_GT(ch().LinesPerPoint1, 3.0);
    ch().UpdateSpectrum(1);
    TFastLineSeries* series = ch().Series_f1;
    EXPECT_FALSE(series->Stairs);
    int top = 0;
    for (int i = 1; i < series->Count(); ++i)
        if (series->YValue(i) > series->YValue(top))
            top = i;
    EXPECT_NEAR(series->YValue(top), a / std::sqrt(2.0), 0.005 * a);
    EXPECT_NEAR(series->XValue(top), f, ch().HertzPerPixel1 + 1e-9);
    EXPECT_EQ(ch().ChartPoints1[0], top);
    EXPECT_FLOAT_EQ(ch().ChartFrequencies1[0], static_cast<float>(f));
    EXPECT_EQ(ch().ChartNeighbours1[0], 0);

    // Zoomed to 50..75 Hz: one point per line, drawn as stairs, the points
    // starting on the line at or below 50 Hz.
    ch().Chart1_Frequenz->BottomAxis()->SetMinMax(50.0, 75.0);
    ch().PrepareUnweightedSpectrum(0);
    EXPECT_TRUE(series->Stairs);
    const int b0 = static_cast<int>(std::trunc(50.0 / kSpacing));
    EXPECT_EQ(ch().FirstLine1, b0);
    EXPECT_NEAR(series->XValue(0), b0 * kSpacing, 1e-9);
    ch().UpdateSpectrum(1);
    EXPECT_NEAR(series->YValue(64 - b0), a / std::sqrt(2.0), 0.005 * a);
    EXPECT_EQ(ch().ChartPoints1[0], 64 - b0);
    EXPECT_FLOAT_EQ(ch().ChartFrequencies1[0], static_cast<float>(f));
    // Far from the sine the floor shows instead of 0.
    for (int i = 0; i < series->Count(); ++i)
        EXPECT_GE(series->YValue(i), 1e-35) << i;
}

TEST_F(ChannelSpectrumTest, ExactlyThreeLinesPerPixelLaysOutLinesButFillsPixels) {
    // Line l carries 1 + l: a point's value tells which lines it took.
    for (int l = 0; l < ch().SpectrumLines1; ++l)
        ch().Spectrum1[static_cast<std::size_t>(l)] = static_cast<float>(1 + l);
    ch().SpectrumScale1 = 1.0;
    rig.settings.secondsSinceStart = 100.0;
    // A span of 3 lines per pixel of the plot as the layout measures it, on
    // the emptied chart (its width follows the axis labels, so settle it).
    TChart* chart = ch().Chart1_Frequenz;
    TFastLineSeries* series = ch().Series_f1;
    const double from = 100.0;
    int width = 0;
    for (int i = 0; i < 3; ++i) {
        series->Clear();
        width = chart->ChartWidth();
        chart->BottomAxis()->SetMinMax(from, from + 3 * kSpacing * width);
    }
    ch().PrepareUnweightedSpectrum(0);
    ASSERT_EQ(ch().LinesPerPoint1, 3.0) << width;
    EXPECT_TRUE(series->Stairs) << "one point per line";
    const int b0 = ch().FirstLine1;
    EXPECT_NEAR(series->XValue(1) - series->XValue(0), kSpacing, 1e-9);
    ch().UpdateSpectrum(1);
    // Filled per pixel: point i is the largest of lines b0 + 3i .. b0 + 3i + 2.
    const int filled = std::min(series->Count(), (ch().SpectrumLines1 - b0) / 3);
    ASSERT_GT(filled, 10);
    for (int i = 0; i < filled; ++i)
        ASSERT_EQ(series->YValue(i), 1 + b0 + 3 * i + 2) << i;
}

TEST_F(ChannelSpectrumTest, NothingBeforeTheAveragingTimeHasPassed) {
    rig.SetSine(10.0, 64 * kSpacing);
    rig.Run(1.5); // below T + 1 = 2 s
    ch().SpectrumReady1 = false;
    rig.Cycle();
    ch().UpdateSpectrum(1);
    EXPECT_EQ(ch().PeakBins1[0], -1);
    EXPECT_TRUE(ch().PeakTable1->Cells[1][1].IsEmpty());
    for (int i = 0; i < ch().Series_f1->Count(); ++i)
        ASSERT_EQ(ch().Series_f1->YValue(i), 0.0) << i;
}

TEST_F(ChannelSpectrumTest, FrequencyRangeEndsAtTheHighestLine) {
    // 0 to 5000 Hz asked; the spectrum's lines end at 4000 Hz.
    EXPECT_DOUBLE_EQ(ch().UpperDisplayFrequency, 4096 * kSpacing);
    ch().Chart1_Frequenz->BottomAxis()->SetMinMax(0.0, 5000.0);
    ch().PrepareUnweightedSpectrum(0);
    TFastLineSeries* series = ch().Series_f1;
    ASSERT_GT(series->Count(), 0);
    const double last = series->XValue(series->Count() - 1);
    EXPECT_LT(last, 4000.0);
    EXPECT_GE(last, 4000.0 - ch().HertzPerPixel1);
    // The lowest display frequency of the hand-arm charts.
    EXPECT_DOUBLE_EQ(series->XValue(0), 0.5);
}

TEST_F(ChannelSpectrumTest, InactiveAxisShowsItsNote) {
    // Y ticked first: the window keeps one axis active.
    rig.window->Axis(1)->CheckBox_Active->SetChecked(true);
    ch().CheckBox_Active->SetChecked(false);
    ASSERT_FALSE(ch().IsAxisActive());
    ch().PeakTable1->Cells[1][3] = "12.0";
    ch().Label_NoChannelData1->SetVisible(false);
    ch().PrepareUnweightedSpectrum(0);
    EXPECT_TRUE(ch().Label_NoChannelData1->Visible());
    EXPECT_EQ(ch().Label_NoChannelData1->Caption(), "Dieser Kanal liefert keine Daten.");
    EXPECT_TRUE(ch().PeakTable1->Cells[1][3].IsEmpty());
    EXPECT_EQ(ch().Series_f1->Count(), 0);
}

TEST_F(ChannelSpectrumTest, AutoScaleFitsThePeaks) {
    // Two tones: 62.5 Hz and 250 Hz; the axis takes 0.8 × 62.5 to 1.2 × 250.
    rig.SetSignal([](double t) {
        return 5.0 * std::sin(2 * M_PI * 62.5 * t) + 5.0 * std::sin(2 * M_PI * 250.0 * t);
    });
    RunSpectra(1.0);
    ch().UpdateSpectrum(1);
    ASSERT_FLOAT_EQ(ch().PeakFrequencies1[0] + ch().PeakFrequencies1[1], 312.5f);
    ch().AutoScaleSpectrum(1);
    TChartAxis* axis = ch().Chart1_Frequenz->BottomAxis();
    EXPECT_LE(axis->Minimum(), 50.0);
    EXPECT_GE(axis->Maximum(), 300.0);
    EXPECT_LT(axis->Maximum() - axis->Minimum(), 500.0);
}

TEST(ChannelSpectrumLineTest, EachPointShowsTheLineAtItsFrequency) {
    // Hand-arm spectrum type at 96000 samples/s: decimated to 10666.67/s,
    // lines of 0.651 Hz, a spacing that no binary fraction holds. Every
    // spectral line l carries the value 1 + l, so a point drawn at x must
    // show the line at or below x.
    channel_rig::ChannelRigT<Pellam5349Channel> rig({141, 96000.0, 10.0});
    rig.settings.upperFrequency = 1250.0;
    rig.settings.waitSeconds = 1.0;
    rig.BindSpectrumControls(0);
    ASSERT_EQ(rig.Choose(50, 0), 0);
    Pellam5349Channel& ch = rig.channel();
    const double df = ch.LineSpacing1;
    ASSERT_NEAR(df, 96000.0 / 9.0 / 16384.0, 1e-12);
    for (int l = 0; l < ch.SpectrumLines1; ++l)
        ch.Spectrum1[static_cast<std::size_t>(l)] = static_cast<float>(1 + l);
    ch.SpectrumScale1 = 1.0;
    rig.settings.secondsSinceStart = 100.0;
    TFastLineSeries* series = ch.Series_f1;
    // Lower ends of a zoomed frequency axis (one point per line, stairs),
    // among them ends whose aligned frequency divides to just below a
    // whole line.
    for (double from : {4.56, 4.6, 12.3, 17.05, 25.0, 33.33, 58.9}) {
        SCOPED_TRACE(from);
        ch.Chart1_Frequenz->BottomAxis()->SetMinMax(from, from + 20.0);
        ch.PrepareUnweightedSpectrum(0);
        ASSERT_TRUE(series->Stairs);
        ASSERT_GT(series->Count(), 20);
        ch.UpdateSpectrum(1);
        for (int i = 0; i < series->Count(); ++i) {
            const double line = std::floor(series->XValue(i) / df + 1e-6);
            ASSERT_EQ(series->YValue(i), 1 + line) << "point " << i << " at " << series->XValue(i);
        }
        EXPECT_EQ(ch.FirstLine1, static_cast<int>(std::floor(series->XValue(0) / df + 1e-6)));
    }
}

TEST(ChannelSpectrumShipTest, VelocityModeShowsVelocitySpectraInMillimetres) {
    // DIN ISO 6954 spectrum type, velocity mode 86 (Wm, mm/s). A shorter
    // averaging time than the window's 9 s keeps the test quick: 1 Hz lines
    // behind the decimation to 4000 samples/s.
    channel_rig::ChannelRigT<Pellam6954Channel> rig({152, 8000.0, 10.0});
    rig.settings.upperFrequency = 400.0;
    rig.settings.waitSeconds = 1.0;
    rig.BindSpectrumControls(2);
    ASSERT_EQ(rig.Choose(86, 2), 0);
    Pellam6954Channel& ch = rig.channel();
    ASSERT_NEAR(ch.SpectrumRate1, 4000.0, 1e-9);
    const double spacing = ch.LineSpacing1;
    ASSERT_NEAR(spacing, 4000.0 / 4096.0, 1e-12);
    const double a = 2.0, f = 20 * spacing;
    rig.SetSine(a, f);
    rig.Run(1.5);
    ch.ConnectWeightedAverage();
    rig.Run(1.0);
    ch.SpectrumReady1 = ch.SpectrumReady2 = false;
    rig.Cycle();
    ch.UpdateSpectrum(1);
    ch.UpdateSpectrum(2);
    // The flat-top window is flat over a line either side of the sine: the
    // five-term window reads a1 / 2 = 0.96630859 of the sine one line off.
    // Integration divides each line by its own 2 pi f, so the line below
    // the sine is the largest: its velocity RMS in mm/s.
    const double below = 19 * spacing;
    const double lobe = 1.93261719 / 2.0;
    const double velocity = a / std::sqrt(2.0) * lobe / (2 * M_PI * below) * 1000.0;
    EXPECT_EQ(ch.PeakBins1[0], 19);
    EXPECT_NEAR(ch.PeakAmplitudes1[0], velocity, 0.005 * velocity);
    const double weighted = velocity * cw::Magnitude(cw::Wm, below);
    EXPECT_EQ(ch.PeakBins2[0], 19);
    EXPECT_NEAR(ch.PeakAmplitudes2[0], weighted, 0.01 * weighted);
    EXPECT_EQ(ch.PeakTable1->Cells[2][0], " mm/s²");
}

} // namespace
