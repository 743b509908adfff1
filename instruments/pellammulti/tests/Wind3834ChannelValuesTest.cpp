// The wind-turbine channel's values: the texts of the band values and where
// each band goes, the MTVV highlight, the units and multipliers of the
// bands, the spectrum taken per cycle and the raw-data ring.
#include "Wind3834ChannelRig.h"

#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace wind3834_values_test {

constexpr double kPi = 3.141592653589793;

UnicodeString PanelText(TStatusBar* bar, int panel) {
    return bar->Panels()->Items(panel)->Text();
}

} // namespace wind3834_values_test

namespace wind3834_values_test {

// The rows sit around the changes of format. The RMS text gives up decimals as the number grows
// (10.000, 100.00, 1000.0, 99999), and the fine text starts with more of them. Zero is exempt from
// the lower limit of the maximum's text and reads 0.00, while 0.004 and -0.004 both read <0.01.
TEST(Wind3834ChannelValues, TextsKeepTheirDigitsAndLimits) {
    struct Case {
        double value;
        const char* rms;
        const char* fine;
        const char* max;
    } cases[] = {
        {0.0, "0.000", "0.000", "0.00"},         {0.004, "0.004", "0.00400", "<0.01"},
        {-0.004, "-0.004", "-0.00400", "<0.01"}, {0.05, "0.050", "0.05000", "0.05"},
        {9.99, "9.990", "9.9900", "9.99"},       {10.0, "10.000", "10.000", "10.0"},
        {100.0, "100.00", "100.00", "100"},      {999.0, "999.00", "999.00", "999"},
        {1000.0, "1000.0", "1000.0", ">999"},    {99999.0, "99999", "99999", ">999"},
        {100000.0, ">99999", ">99999", ">999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pellam3834Channel::FormatRmsText(c.value).ToUtf8(), c.rms) << c.value;
        EXPECT_EQ(Pellam3834Channel::FormatFineText(c.value).ToUtf8(), c.fine) << c.value;
        EXPECT_EQ(Pellam3834Channel::FormatMaxText(c.value).ToUtf8(), c.max) << c.value;
    }
}

// The ratio has to exceed 100: with an RMS of 0.001 a maximum of 0.11 (110 times) lights panel 2,
// one of 0.1 (100 times) does not. An RMS of zero leaves it dark, and panel 1 stays dark even at
// 110 times.
TEST(Wind3834ChannelValues, TheMtvvPanelLightsWhenTheMaximumIsAHundredTimesTheRms) {
    wind3834_channel_rig::Rig rig({170, 2000.0, 10.0});
    ASSERT_EQ(rig.Choose(140, 0), 0);
    Pellam3834Channel& c = rig.channel();
    struct Case {
        int shown;
        double rms, max;
        int panel;
        bool lit;
    } cases[] = {
        {14, 0.0, 0.11, 2, false},  {14, 1e-3, 0.11, 2, true}, {14, 1e-3, 0.1, 2, false},
        {14, 1e-3, 0.11, 1, false}, {16, 1e-3, 0.11, 2, true}, {15, 1e-3, 0.11, 2, true},
    };
    for (const Case& k : cases) {
        // One rig serves all the rows, so values left by the previous band must go before the next
        // one is set.
        for (double& v : c.ResultValues)
            v = 0;
        rig.state.shownBandKey = k.shown;
        // Band keys 14 to 16 become table positions 0 to 2, and the tables give each band's slot
        // in ResultValues.
        c.ResultValues[Pellam3834Channel::RmsValueIndex[k.shown - 14]] = k.rms;
        c.ResultValues[Pellam3834Channel::MaxValueIndex[k.shown - 14]] = k.max;
        EXPECT_EQ(c.ExceedsCriterion(k.panel), k.lit) << k.shown << " " << k.rms << " " << k.max;
        // The other bands' values do not count.
        rig.state.shownBandKey = k.shown == 14 ? 15 : 14;
        // The band now shown has zero RMS and maximum, so a highlight here could only come from
        // the band set above.
        EXPECT_FALSE(c.ExceedsCriterion(2));
    }
}

// The label carries the shown band, and the remaining bands follow in ascending order: first panel
// of the first bar, then the second bar. Entry 140 combines three bands; entry 150 has only 14 and
// 16, so nothing is left for the second bar.
TEST(Wind3834ChannelValues, ACombinedRunShowsTheOtherBandsBesideTheShownOne) {
    // Values that tell the bands apart: RMS 0.1234 / 2.5 / 61 (bands 14, 15,
    // 16), maxima 0.15 / 3.25 / 71.5.
    struct Case {
        int modeId;
        int shown;
        const char* label;
        const char* extra0;
        const char* extra1;
        const char* second0;
    } cases[] = {
        {140, 14, "0.123", "2.500 m/s²", "MTVV: 0.15 m/s²", "61.000 mm/s"},
        {140, 15, "2.500", "0.123 m/s²", "MTVV: 3.25 m/s²", "61.000 mm/s"},
        {140, 16, "61.000", "0.123 m/s²", "MTVV: 71.5 mm/s", "2.500 m/s²"},
        {150, 14, "0.123", "61.000 mm/s", "MTVV: 0.15 m/s²", "unchanged"},
        {150, 16, "61.000", "0.123 m/s²", "MTVV: 71.5 mm/s", "unchanged"},
    };
    for (const Case& k : cases) {
        wind3834_channel_rig::Rig rig({170, 2000.0, 10.0});
        ASSERT_EQ(rig.Choose(k.modeId, 0), 0);
        Pellam3834Channel& c = rig.channel();
        // A marker set after the chain is built: it survives ShowValue only if the second bar is
        // not written, as expected for entry 150.
        c.StatusBar_ExtraValues2->Panels()->Items(0)->SetText("unchanged");
        rig.state.shownBandKey = k.shown;
        const double rms[3] = {0.1234, 2.5, 61.0}, max[3] = {0.15, 3.25, 71.5};
        // Band 15 gets its values for entry 150 as well, so a 2.500 turning up in its texts would
        // reveal a band that is not part of the run.
        for (int i = 0; i < 3; ++i) {
            c.ResultValues[Pellam3834Channel::RmsValueIndex[i]] = rms[i];
            c.ResultValues[Pellam3834Channel::MaxValueIndex[i]] = max[i];
        }
        c.ShowValue();
        SCOPED_TRACE(testing::Message() << "mode " << k.modeId << " band " << k.shown);
        EXPECT_EQ(c.Label_Value->Caption().ToUtf8(), k.label);
        EXPECT_EQ(PanelText(c.StatusBar_ExtraValues, 0).ToUtf8(), k.extra0);
        EXPECT_EQ(PanelText(c.StatusBar_ExtraValues, 1).ToUtf8(), k.extra1);
        EXPECT_EQ(PanelText(c.StatusBar_ExtraValues2, 0).ToUtf8(), k.second0);
    }
}

TEST(Wind3834ChannelValues, ASingleBandShowsItsValueInItsOwnUnit) {
    wind3834_channel_rig::Rig rig({170, 2000.0, 10.0});
    ASSERT_EQ(rig.Choose(139, 0), 0); // gearbox velocity band, mm/s
    Pellam3834Channel& c = rig.channel();
    c.ResultValues[Pellam3834Channel::RmsValueIndex[2]] = 3.14159;
    c.ResultValues[Pellam3834Channel::MaxValueIndex[2]] = 4.5;
    c.ShowValue();
    EXPECT_EQ(c.Label_Value->Caption().ToUtf8(), "3.142");
    EXPECT_EQ(PanelText(c.StatusBar_ExtraValues, 1).ToUtf8(), "MTVV: 4.50 mm/s");
    // With no other band to show, the panel holds a single blank, not an empty text.
    EXPECT_EQ(PanelText(c.StatusBar_ExtraValues, 0).ToUtf8(), " ");
    EXPECT_EQ(c.Label_Unit->Caption().ToUtf8(), "mm/s");
    // Calibration precision adds a digit to the label, 3.142 becoming 3.1416; ShowValue writes the
    // caption, so it has to run again.
    rig.window->calibrationPrecision = true;
    c.ShowValue();
    EXPECT_EQ(c.Label_Value->Caption().ToUtf8(), "3.1416");
}

TEST(Wind3834ChannelValues, ACombinedRunMeasuresAccelerationAndVelocityInTheirUnits) {
    // 0.5 m/s² at 100 Hz is in the gearbox's bands 15 (10-2000 Hz) and 16
    // (10-1000 Hz, velocity): 0.5 / sqrt 2 m/s² and 0.5 / (2 pi 100) / sqrt 2
    // m/s = 0.5627 mm/s.
    wind3834_channel_rig::Rig rig({170, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(140, 0), 0);
    rig.state.shownBandKey = 16;
    rig.channel().UpdateSensorInfo();
    EXPECT_EQ(rig.channel().Label_Unit->Caption().ToUtf8(), "mm/s");
    rig.SetSine(0.5, 100.0);
    rig.Run(2.0);
    // The first two seconds let the filters settle. Without the reset their transient would stay
    // in the interval RMS, which now covers just the following second, 100 whole periods of the
    // sine.
    rig.channel().ResetValues();
    rig.Run(1.0);
    const Pellam3834Channel& c = rig.channel();
    const double a = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(c.ResultValues[4], a, 0.01 * a);
    // Integrating a sine divides its amplitude by 2 pi f; the factor 1000 is there because the
    // result slot of the velocity band is already in mm/s.
    const double v = a / (2 * kPi * 100.0) * 1000.0;
    EXPECT_NEAR(c.ResultValues[5], v, 0.01 * v);
    // The running RMS of a steady sine stays close to its RMS.
    EXPECT_NEAR(c.ResultValues[6], a, 0.05 * a);
    EXPECT_NEAR(c.ResultValues[7], v, 0.05 * v);
    rig.state.shownBandKey = 14;
    rig.channel().UpdateSensorInfo();
    EXPECT_EQ(rig.channel().Label_Unit->Caption().ToUtf8(), "m/s²");
}

TEST(Wind3834ChannelValues, SpectraAreTakenOncePerCycleUntilTheMinimumDuration) {
    wind3834_channel_rig::Rig rig({171, 8192.0, 8.0});
    ASSERT_EQ(rig.Choose(138, 0), 0);
    Pellam3834Channel& c = rig.channel();
    Pellam3834Channel::BandT& b = c.Bands[1];
    ASSERT_GT(b.spectrumLength, 0);
    ASSERT_GT(b.frequencyResolution, 0);
    rig.SetSine(0.5, 200.0);
    rig.Run(3.0);
    // The line number is the frequency divided by the line spacing, rounded to the nearest line.
    const int line = static_cast<int>(std::lround(200.0 / b.frequencyResolution));
    ASSERT_LT(line, b.spectrumLength);
    EXPECT_EQ(b.spectrum[0], 0.0f); // the DC line
    const float peak = *std::max_element(b.spectrum, b.spectrum + b.spectrumLength);
    EXPECT_EQ(b.spectrum[line], peak);
    EXPECT_GT(peak, 0.1f);
    // Once the minimum duration has passed, the last spectrum stays.
    rig.state.bands[1].minimumDuration = 3;
    std::vector<float> kept(b.spectrum, b.spectrum + b.spectrumLength);
    // A different frequency makes the check meaningful: a spectrum still being renewed would move
    // its peak to 400 Hz and differ from the copy.
    rig.SetSine(0.5, 400.0);
    rig.Run(2.0);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), b.spectrum));
    // Cycle clears this flag before every pass, so the channel has set it again in the last cycle
    // although the spectrum stayed as it was.
    EXPECT_TRUE(b.spectrumTaken);
}

TEST(Wind3834ChannelValues, TheRawRingHoldsTheBandSignalAcrossItsWrap) {
    // Band 15 at 8000 Hz: 409224 samples; 52 s wrap the ring once.
    const double fs = 8000.0, f = 50.0, a = 0.5;
    wind3834_channel_rig::Rig rig({171, fs, 10.0});
    ASSERT_EQ(rig.Choose(138, 0), 0);
    rig.SetSine(a, f);
    Pellam3834Channel& c = rig.channel();
    const Pellam3834Channel::BandT& b = c.Bands[1];
    ASSERT_EQ(b.rawRingSize, 409224);
    long long total = 0;
    for (int cycle = 0; cycle < 520; ++cycle) {
        rig.Cycle();
        ASSERT_TRUE(b.rawReady);
        // The count of new samples belongs to the current cycle, so the ring has to be filled
        // before the next one. Each cycle brings 800 samples, 416000 in total, which leaves the
        // write position at 416000 - 409224 = 6776.
        c.ReadBandBuffer(static_cast<int>(rig.state.bands[1].rawSampleRate), b.rawNewCount, 15);
        total += b.rawNewCount;
    }
    EXPECT_EQ(total, 416000);
    EXPECT_EQ(b.rawWritePosition, total % b.rawRingSize);
    // The last second is the steady band signal.
    float high = 0;
    // Reading 8000 samples back from position 6776 crosses the ring's start; adding the ring size
    // keeps the index from going negative, so i = 8000 gives 408000.
    for (int i = 1; i <= 8000; ++i)
        high = std::max(
            high, std::fabs(b.rawRing[(b.rawWritePosition - i + b.rawRingSize) % b.rawRingSize]));
    EXPECT_NEAR(high, a, 0.01 * a);
    // Where the ring wrapped the signal goes on from sample to sample.
    const double step = a * 2 * kPi * f / fs;
    // After the wrap, element 0 is the sample following the last element. A sine changes by at
    // most a * 2 pi f / fs per sample, about 0.02 here, so lost or repeated samples would usually
    // show as a larger jump.
    EXPECT_LT(std::fabs(b.rawRing[0] - b.rawRing[b.rawRingSize - 1]), 1.1 * step);
}

} // namespace wind3834_values_test
