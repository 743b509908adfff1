// The DIN 4150 channel's chain against the standards: the KB_F(t) of
// DIN 4150-2 (KB weighting |H| = 1 / sqrt(1 + (5.6 Hz / f)^2), running RMS
// with tau = 0.125 s) and the velocity peak of DIN 4150-3 with its 1-80 Hz
// and 1-315 Hz ranges; the expected values come from those formulas and the
// Butterworth band limits of the chain, never from the code.
#include "Din4150ChannelRig.h"

#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace din4150_channel_chain {

constexpr double kPi = 3.141592653589793;

double HighPass(double f, double fc, int order) {
    return 1.0 / std::sqrt(1.0 + std::pow(fc / f, 2 * order));
}
double LowPass(double f, double fc, int order) {
    return 1.0 / std::sqrt(1.0 + std::pow(f / fc, 2 * order));
}
double Kb(double f) {
    return 1.0 / std::sqrt(1.0 + std::pow(5.6 / f, 2));
}

// The largest value of an exponential running RMS (tau) of a steady sine of
// RMS r: the mean square ripples at 2f by 1 / sqrt(1 + (4 pi f tau)^2).
double RunningRmsPeak(double r, double f, double tau) {
    const double ripple = 1.0 / std::sqrt(1.0 + std::pow(4.0 * kPi * f * tau, 2));
    return r * std::sqrt(1.0 + ripple);
}

// The largest peak of the last seconds of the queue (after the settling).
double SettledPeak(const std::deque<double>& q, std::size_t last) {
    const std::size_t from = q.size() > last ? q.size() - last : 0;
    return *std::max_element(q.begin() + static_cast<long>(from), q.end());
}

// KB_F of a steady sine as DIN 4150-2 defines it, with the chain's band
// limits (0.8 Hz high-pass and 100 Hz low-pass, both second order).
double ExpectedKbFmax(double amplitude, double f) {
    const double rms =
        amplitude / std::sqrt(2.0) * Kb(f) * HighPass(f, 0.8, 2) * LowPass(f, 100.0, 2);
    return RunningRmsPeak(rms, f, 0.125);
}

} // namespace din4150_channel_chain

namespace din4150_channel_chain {

TEST(Din4150ChannelChain, KbFOfSteadySinesFollowsTheKbWeightingAndTheRunningRms) {
    // Velocity amplitude 1 mm/s; the queue holds mm/s.
    for (int quantity : {2, 1}) {
        for (double f : {1.0, 5.6, 10.0, 20.0, 80.0}) {
            din4150_channel_rig::Rig rig({129, 8000.0, 10.0, quantity});
            ASSERT_EQ(rig.Choose(180, 2), 0);
            const double v = 0.001;
            if (quantity == 2)
                rig.SetSine(v, f);
            else // acceleration of the same velocity, one integration in the chain
                rig.SetSignal(
                    [v, f](double t) { return v * 2 * kPi * f * std::cos(2 * kPi * f * t); });
            rig.Run(12.0);
            const double expected = ExpectedKbFmax(1.0, f);
            EXPECT_NEAR(SettledPeak(rig.channel().peakValues, 30), expected, 0.01 * expected)
                << "f " << f << " quantity " << quantity;
        }
    }
}

TEST(Din4150ChannelChain, KbFOfTheWeightingAloneWithinTheBand) {
    // Where the band limits do not matter the KB weighting alone within 1 %:
    // v^ / sqrt(2) x |H(f)|, with the running RMS's ripple.
    for (double f : {5.6, 10.0, 20.0}) {
        din4150_channel_rig::Rig rig({129, 8000.0, 10.0, 2});
        ASSERT_EQ(rig.Choose(180, 0), 0);
        rig.SetSine(0.002, f);
        rig.Run(10.0);
        const double expected = RunningRmsPeak(2.0 / std::sqrt(2.0) * Kb(f), f, 0.125);
        EXPECT_NEAR(SettledPeak(rig.channel().peakValues, 30), expected, 0.01 * expected) << f;
    }
}

TEST(Din4150ChannelChain, Din4150Part2IgnoresTheInstrumentPage) {
    // 315 Hz and an own 5 Hz high-pass serve DIN 4150-3 only.
    din4150_channel_rig::Rig rig({129, 8000.0, 10.0, 2});
    rig.window->Frame_Config_Instrument->ComboBox_LimitFrequency->SetItemIndex(1);
    rig.window->Frame_Config_Instrument->CheckBox_HP->SetChecked(true);
    rig.window->Frame_Config_Instrument->VrNumEdit_HP->SetValue(5.0);
    ASSERT_EQ(rig.Choose(180, 1), 0);
    rig.SetSine(0.001, 2.0);
    rig.Run(12.0);
    const double expected = ExpectedKbFmax(1.0, 2.0);
    EXPECT_NEAR(SettledPeak(rig.channel().peakValues, 30), expected, 0.01 * expected);
}

TEST(Din4150ChannelChain, VelocityPeakOfASineInTheBandIsItsAmplitude) {
    struct Case {
        int type, mode, quantity;
        double f;
    } cases[] = {
        {131, 71, 2, 10.0}, {131, 71, 2, 40.0}, {131, 59, 1, 12.5},
        {132, 60, 2, 20.0}, {132, 61, 1, 8.0},
    };
    for (const Case& c : cases) {
        din4150_channel_rig::Rig rig({c.type, 8000.0, 10.0, c.quantity});
        ASSERT_EQ(rig.Choose(c.mode, 2), 0);
        const double v = 0.004;
        if (c.quantity == 2)
            rig.SetSine(v, c.f);
        else
            rig.SetSignal(
                [v, f = c.f](double t) { return v * 2 * kPi * f * std::cos(2 * kPi * f * t); });
        rig.Run(10.0);
        const double expected = 4.0 * HighPass(c.f, 0.8, 2) * LowPass(c.f, 100.0, 2);
        EXPECT_NEAR(SettledPeak(rig.channel().peakValues, 30), expected, 0.01 * expected)
            << "mode " << c.mode << " f " << c.f;
    }
}

TEST(Din4150ChannelChain, A200HzSinePassesOnlyWithThe315HzRange) {
    for (int item : {-1, 0, 1}) {
        din4150_channel_rig::Rig rig({131, 8000.0, 10.0, 2});
        rig.window->Frame_Config_Instrument->ComboBox_LimitFrequency->SetItemIndex(item);
        ASSERT_EQ(rig.Choose(71, 0), 0);
        rig.SetSine(0.004, 200.0);
        rig.Run(6.0);
        const double peak = SettledPeak(rig.channel().peakValues, 20);
        if (item == 1) {
            // Low-pass at 393.75 Hz; the decimation at 787.5 Hz is flat here.
            const double expected = 4.0 * LowPass(200.0, 393.75, 2);
            EXPECT_NEAR(peak, expected, 0.02 * expected);
        } else {
            // 100 Hz low-pass and the decimation's edge at 200 Hz.
            EXPECT_LT(peak, 4.0 * LowPass(200.0, 100.0, 2)) << item;
        }
    }
}

TEST(Din4150ChannelChain, AnOwnHighPassChangesTheLowerEdgeOfDin4150Part3) {
    din4150_channel_rig::Rig rig({131, 8000.0, 10.0, 2});
    rig.window->Frame_Config_Instrument->CheckBox_HP->SetChecked(true);
    rig.window->Frame_Config_Instrument->VrNumEdit_HP->SetValue(5.0);
    ASSERT_EQ(rig.Choose(71, 2), 0);
    rig.SetSine(0.004, 4.0);
    rig.Run(12.0);
    const double expected = 4.0 * HighPass(4.0, 5.0, 2);
    EXPECT_NEAR(SettledPeak(rig.channel().peakValues, 30), expected, 0.02 * expected);
}

TEST(Din4150ChannelChain, The2016EditionGetsTheFirWeightingOfItsStructureType) {
    struct Case {
        int mode;
        unsigned char filter;
    } cases[] = {{227, 1}, {228, 2}, {229, 3}};
    for (const Case& c : cases) {
        din4150_channel_rig::Rig rig({133, 8000.0, 10.0, 2});
        ASSERT_EQ(rig.Choose(c.mode, 0), 0);
        auto* weighting = dynamic_cast<TVRFIRWeight*>(rig.channel().ChainHead);
        ASSERT_NE(weighting, nullptr) << c.mode;
        EXPECT_EQ(weighting->GetFilterType(), c.filter) << c.mode;
    }
    // The 1999 edition has none.
    din4150_channel_rig::Rig rig({131, 8000.0, 10.0, 2});
    ASSERT_EQ(rig.Choose(59, 0), 0);
    EXPECT_EQ(dynamic_cast<TVRFIRWeight*>(rig.channel().ChainHead), nullptr);
}

TEST(Din4150ChannelChain, RecordingSizesTheRingForHalfASpectrumWindowAndThreeSeconds) {
    for (int type : {130, 132}) {
        din4150_channel_rig::Rig rig({type, 8000.0, 10.0, 2});
        rig.SetRecording(1);
        ASSERT_EQ(rig.Choose(type == 130 ? 180 : 60, 0), 0);
        Pellam4150Channel& c = rig.channel();
        ASSERT_GT(c.frequencyResolution, 0.0);
        EXPECT_LE(c.frequencyResolution, 0.2 + 1e-9);
        const int half = static_cast<int>(std::floor(0.49 * (1.0 / c.frequencyResolution) * 10.0));
        EXPECT_EQ(c.halfSpectrumCycles, half);
        ASSERT_NE(c.Slot(18)->GetParent(), nullptr);
        EXPECT_NEAR(c.Slot(18)->GetRBProcessTime(), half / 10.0 + 3.0, 0.01);
    }
}

TEST(Din4150ChannelChain, WithoutRecordingTheRawDataEndpointStaysUnconnected) {
    din4150_channel_rig::Rig rig({132, 8000.0, 10.0, 2});
    rig.SetRecording(0);
    ASSERT_EQ(rig.Choose(60, 1), 0);
    EXPECT_EQ(rig.channel().Slot(18)->GetParent(), nullptr);
    rig.SetSine(0.002, 10.0);
    rig.Run(2.0);
    EXPECT_EQ(rig.channel().peakValues.size(), 20u);
    EXPECT_TRUE(rig.channel().peakTimes.empty());
    EXPECT_TRUE(rig.channel().peakSigns.empty());
}

TEST(Din4150ChannelChain, EveryBuildEmptiesTheQueuesAndReleasingDetachesTheRawInput) {
    din4150_channel_rig::Rig rig({132, 8000.0, 10.0, 2});
    rig.SetRecording(2);
    rig.window->reportStoredResults = true;
    ASSERT_EQ(rig.Choose(60, 0), 0);
    Pellam4150Channel& c = rig.channel();
    ASSERT_NE(c.RawInputEndpoint()->GetParent(), nullptr);
    EXPECT_NEAR(c.inputSampleInterval, 1.0 / 8000.0, 1e-12);
    rig.SetSine(0.002, 10.0);
    rig.Run(1.0);
    EXPECT_EQ(c.peakValues.size(), 10u);
    EXPECT_EQ(c.disturbanceFlags.size(), 10u);
    c.RebuildChain();
    EXPECT_TRUE(c.peakValues.empty());
    EXPECT_TRUE(c.peakTimes.empty());
    EXPECT_TRUE(c.peakSigns.empty());
    EXPECT_TRUE(c.disturbanceFlags.empty());
    c.ReleaseChain();
    EXPECT_EQ(c.RawInputEndpoint()->GetParent(), nullptr);
}

} // namespace din4150_channel_chain
