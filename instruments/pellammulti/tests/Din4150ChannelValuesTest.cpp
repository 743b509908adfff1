// What the DIN 4150 channel hands the window per acquisition cycle: the held
// display value, the dominant frequency of the spectrum, the time and sign
// of each cycle's peak in the recorded block and the disturbance flag of the
// unfiltered input.
#include "Din4150ChannelRig.h"

#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace din4150_channel_values {

constexpr double kPi = 3.141592653589793;

} // namespace din4150_channel_values

using din4150_channel_values::kPi;

TEST(Din4150ChannelValues, IsApproximatelyEqualUsesTheRelativeTolerance) {
    struct Case {
        long double a, b;
        int p;
        bool equal;
    } cases[] = {
        {1.0L, 1.0L + 4.9e-6L, 6, true},
        {1.0L, 1.0L + 5.1e-6L, 6, false},
        {1000.0L, 1000.004L, 6, true},
        {1000.0L, 1000.006L, 6, false},
        {0.0L, 4e-6L, 6, true},
        {0.0L, 6e-6L, 6, false},
        {2.0L, 2.9L, 0, true},
        {1.0L, 1.0L + 2e-10L, 17, false},
        {1.0L, 1.0L + 0.5e-10L, -1, true},
        {-3.0L, -3.0L, 6, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pellam4150Channel::IsApproximatelyEqual(c.a, c.b, c.p), c.equal)
            << static_cast<double>(c.a) << " " << static_cast<double>(c.b) << " p " << c.p;
}

TEST(Din4150ChannelValues, FindPeakTimeGivesTheFirstMatchingSampleAndItsSign) {
    const float block[] = {0.1f, -0.5f, 0.3f, 0.5f, -0.2f};
    UnicodeString sign = "x";
    EXPECT_DOUBLE_EQ(Pellam4150Channel::FindPeakTime(block, 5, 0.0, 0.01, 0.5, sign), 0.01);
    EXPECT_EQ(sign, "-");
    // Samples before time 0 are skipped: the positive one at index 3.
    sign = "";
    EXPECT_NEAR(Pellam4150Channel::FindPeakTime(block, 5, -0.015, 0.01, 0.5, sign), 0.015, 1e-12);
    EXPECT_EQ(sign, "+");
    // A peak of a neighbouring block: -1 and the sign left alone.
    sign = "x";
    EXPECT_EQ(Pellam4150Channel::FindPeakTime(block, 5, 0.0, 0.01, 0.5000051, sign), -1.0);
    EXPECT_EQ(sign, "x");
    EXPECT_EQ(Pellam4150Channel::FindPeakTime(block, 0, 0.0, 0.01, 0.5, sign), -1.0);
}

TEST(Din4150ChannelValues, FindDisturbanceFlagsALoneSpikeButNotAStep) {
    const double dt = 1.0 / 8000.0;
    std::vector<float> quiet(800, 0.001f);
    // One sample 2 ms into the block's middle stands out.
    std::vector<float> spike = quiet;
    spike[400] = 0.02f;
    std::vector<float> step = quiet;
    std::fill(step.begin() + 400, step.end(), 0.02f);
    // A burst of 10 ms is no spike: its edges are steps.
    std::vector<float> burst = quiet;
    std::fill(burst.begin() + 400, burst.begin() + 480, 0.02f);
    EXPECT_TRUE(Pellam4150Channel::FindDisturbance(spike.data(), 800, dt, 0.005f, 0.01f));
    EXPECT_FALSE(Pellam4150Channel::FindDisturbance(step.data(), 800, dt, 0.005f, 0.01f));
    EXPECT_FALSE(Pellam4150Channel::FindDisturbance(burst.data(), 800, dt, 0.005f, 0.01f));
    EXPECT_FALSE(Pellam4150Channel::FindDisturbance(quiet.data(), 800, dt, 0.005f, 0.01f));
    // The spike must stand out by more than the spike limit.
    EXPECT_FALSE(Pellam4150Channel::FindDisturbance(spike.data(), 800, dt, 0.005f, 0.05f));
}

TEST(Din4150ChannelValues, DisturbanceFlagsFollowTheWindowsLimits) {
    // A quiet input with one spike of 20 mm/s in the sixth cycle.
    const auto signal = [](double t) {
        const long i = std::lround(t * 8000.0);
        return i == 4400 ? 0.02 : 0.0005 * std::sin(2 * kPi * 10.0 * t);
    };
    for (bool limits : {false, true}) {
        din4150_channel_rig::Rig rig({131, 8000.0, 10.0, 2});
        rig.window->reportStoredResults = true;
        if (limits) {
            rig.window->quiet_value_limit = 0.002;
            rig.window->spike_value_limit = 0.01;
        }
        ASSERT_EQ(rig.Choose(71, 2), 0);
        rig.SetSignal(signal);
        rig.Run(1.0);
        const std::deque<bool>& flags = rig.channel().disturbanceFlags;
        ASSERT_EQ(flags.size(), 10u);
        for (std::size_t i = 0; i < flags.size(); ++i)
            EXPECT_EQ(flags[i], limits && i == 5) << "cycle " << i << " limits " << limits;
    }
}

TEST(Din4150ChannelValues, TheHeldValueRisesWithinADisplayIntervalAndDropsAtItsStart) {
    din4150_channel_rig::Rig rig({131, 8000.0, 10.0, 2});
    ASSERT_EQ(rig.Choose(71, 2), 0);
    rig.SetSine(0.004, 10.0);
    rig.window->refreshCounter = 0;
    rig.Run(3.0);
    rig.SetSine(0.001, 10.0);
    rig.window->refreshCounter = 1;
    rig.Run(2.0);
    Pellam4150Channel& c = rig.channel();
    EXPECT_NEAR(c.Value(), 4.0, 0.04);
    EXPECT_NEAR(c.peakValues.back(), 1.0, 0.01);
    rig.window->refreshCounter = 0;
    rig.Cycle();
    EXPECT_DOUBLE_EQ(c.Value(), c.peakValues.back());
    EXPECT_NEAR(c.Value(), 1.0, 0.01);
}

TEST(Din4150ChannelValues, TheDominantFrequencyIsTheLargestLineFromOneHertz) {
    struct Case {
        int type, mode;
        double f;
        double upper;
    } cases[] = {{131, 71, 12.4, 630.0}, {129, 180, 31.0, 160.0}};
    for (const Case& k : cases) {
        din4150_channel_rig::Rig rig({k.type, 8000.0, 10.0, 2});
        ASSERT_EQ(rig.Choose(k.mode, 1), 0);
        // A strong line below 1 Hz is never chosen.
        rig.SetSignal([f = k.f](double t) {
            return 0.002 * std::sin(2 * kPi * f * t) + 0.01 * std::sin(2 * kPi * 0.5 * t);
        });
        rig.Run(14.0);
        Pellam4150Channel& c = rig.channel();
        const double df = c.frequencyResolution;
        ASSERT_GT(df, 0.0);
        EXPECT_NEAR(c.ResultValues[2], k.f, df) << k.mode;
        ASSERT_NE(c.spectrumSlice, nullptr);
        unsigned n = 0;
        c.Slot(17)->GetOutBuffer(VAZ_DT_FLOAT, n);
        const int i0 = static_cast<int>(1.0 / df);
        const int iEnd = std::min(static_cast<int>(k.upper / df), static_cast<int>(n) - 1);
        EXPECT_EQ(c.spectrumSliceCount, iEnd - i0) << k.mode;
        const float* top =
            std::max_element(c.spectrumSlice, c.spectrumSlice + c.spectrumSliceCount);
        EXPECT_NEAR((i0 + (top - c.spectrumSlice)) * df, k.f, df);
    }
}

TEST(Din4150ChannelValues, PeakTimesAndSignsPointAtTheCyclesPeakInTheRecordedBlock) {
    struct Case {
        int type, mode;
        double polarity;
        const char* sign;
    } cases[] = {{132, 60, 1.0, "+"},
                 {132, 61, -1.0, "-"},
                 {134, 228, -1.0, nullptr},
                 {130, 180, -1.0, "+"}};
    for (const Case& k : cases) {
        din4150_channel_rig::Rig rig({k.type, 8000.0, 10.0, 2});
        rig.SetRecording(1);
        ASSERT_EQ(rig.Choose(k.mode, 0), 0);
        // Uneven half waves: the peak's sign is that of the larger one.
        rig.SetSignal([polarity = k.polarity](double t) {
            const double s = std::sin(2 * kPi * 7.0 * t);
            return polarity * (0.002 * s + 0.0008 * s * s);
        });
        Pellam4150Channel& c = rig.channel();
        int found = 0;
        for (int cycle = 0; cycle < 40; ++cycle) {
            rig.Cycle();
            ASSERT_EQ(c.peakTimes.size(), c.peakValues.size());
            ASSERT_EQ(c.peakSigns.size(), c.peakValues.size());
            if (cycle < 20 || c.rawBlock == nullptr)
                continue;
            // The block's largest magnitude, found here, and the first sample
            // that agrees with it within 5e-6 (a flat KB_F top has several).
            const float* first = c.rawBlock;
            const float* last = first + c.rawBlockCount;
            const float* largest = std::max_element(
                first, last, [](float a, float b) { return std::fabs(a) < std::fabs(b); });
            const double top = std::fabs(*largest);
            const float* match = std::find_if(
                first, last, [top](float x) { return std::fabs(x) >= top * (1 - 5e-6); });
            const double t = c.peakTimes.back();
            if (t < 0)
                continue;
            ++found;
            const double dt = 1.0 / c.Slot(18)->GetSampleRate();
            EXPECT_NEAR(t, (match - first) * dt, 1e-9) << k.mode << " cycle " << cycle;
            EXPECT_EQ(c.peakSigns.back(), *match >= 0 ? "+" : "-");
            // KB_F(t) is never negative; the FIR weighting reshapes the wave.
            if (k.sign != nullptr) {
                EXPECT_EQ(c.peakSigns.back(), k.sign);
            }
        }
        EXPECT_GT(found, 15) << k.mode;
    }
}

TEST(Din4150ChannelValues, OnlyTheAnalysisTypesQueuePeakTimes) {
    din4150_channel_rig::Rig rig({131, 8000.0, 10.0, 2});
    rig.SetRecording(2);
    ASSERT_EQ(rig.Choose(71, 0), 0);
    rig.SetSine(0.002, 10.0);
    rig.Run(1.0);
    EXPECT_EQ(rig.channel().peakValues.size(), 10u);
    EXPECT_GT(rig.channel().rawBlockCount, 0u);
    EXPECT_TRUE(rig.channel().peakTimes.empty());
}

TEST(Din4150ChannelValues, AnAxisWithoutKOrWithoutAPeakQueuesNoPeakTime) {
    din4150_channel_rig::Rig rig({132, 8000.0, 10.0, 2});
    rig.SetRecording(1);
    ASSERT_EQ(rig.Choose(60, 0), 0);
    Pellam4150Channel& c = rig.channel();
    c.k = 0.0;
    rig.SetSine(0.002, 10.0);
    rig.Run(0.5);
    EXPECT_EQ(c.peakValues.size(), 5u);
    EXPECT_TRUE(c.peakTimes.empty());
    // The window took every peak: the raw block alone gives no time.
    c.k = 1.0;
    c.peakValues.clear();
    EXPECT_EQ(c.ProcessOutput(c.Slot(18)), 0);
    EXPECT_TRUE(c.peakTimes.empty());
}

TEST(Din4150ChannelValues, EndpointsWithoutValuesChangeNothing) {
    din4150_channel_rig::Rig rig({132, 8000.0, 10.0, 2});
    rig.SetRecording(1);
    rig.window->reportStoredResults = true;
    rig.window->quiet_value_limit = 0.002;
    rig.window->spike_value_limit = 0.01;
    ASSERT_EQ(rig.Choose(60, 0), 0);
    Pellam4150Channel& c = rig.channel();
    // Nothing has run yet: no values in any endpoint.
    c.ResultValues[0] = 2.5;
    c.ResultValues[2] = 17.0;
    EXPECT_EQ(c.ProcessOutput(c.Slot(1)), -110);
    EXPECT_EQ(c.ProcessOutput(c.Slot(17)), -105);
    EXPECT_EQ(c.ProcessOutput(c.RawInputEndpoint()), -105);
    EXPECT_TRUE(c.peakValues.empty());
    EXPECT_TRUE(c.disturbanceFlags.empty());
    EXPECT_DOUBLE_EQ(c.ResultValues[0], 2.5);
    EXPECT_DOUBLE_EQ(c.ResultValues[2], 17.0);
    // A module that is none of the four endpoints is ignored.
    EXPECT_EQ(c.ProcessOutput(c.ChainHead), 0);
    EXPECT_EQ(c.ProcessOutput(nullptr), 0);
    // The crest factor stays at 1, so no panel is ever highlighted.
    rig.SetSine(0.002, 10.0);
    rig.Run(1.0);
    EXPECT_DOUBLE_EQ(c.ResultValues[1], 1.0);
    EXPECT_FALSE(c.ExceedsCriterion(1));
}

TEST(Din4150ChannelValues, ActivateDisplayNeedsATickedAxisAndAnEntry) {
    din4150_channel_rig::Rig rig({131, 8000.0, 10.0, 2});
    Pellam4150Channel& c = *rig.window->axis_channels[0];
    ASSERT_NE(c.CheckBox_Active, nullptr);
    c.CheckBox_Active->SetChecked(false);
    EXPECT_EQ(c.ActivateDisplay(), -105);
    c.CheckBox_Active->SetChecked(true);
    rig.window->currentMode = nullptr;
    EXPECT_EQ(c.ActivateDisplay(), 0);
    ASSERT_EQ(rig.Choose(71, 0), 0);
    c.Label_Value->Font().Color = clGray;
    EXPECT_EQ(c.ActivateDisplay(), 0);
    EXPECT_EQ(c.Label_Value->Font().Color, c.GroupBox_Input->Font().Color);
}
