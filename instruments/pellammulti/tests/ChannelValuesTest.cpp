// Values through the channels' chains: a sine of amplitude A at f gives the
// weighted RMS A / sqrt2 × |W(f)| × k, the crest factor sqrt2, an MTVV equal
// to the RMS after settling and the VDV A × |W(f)| × (3T/8)^(1/4); a burst
// raises the MTVV and VDV criteria. Expected numbers come from the analogue
// weightings (ChannelWeighting.h) and the signal itself.
#include "ChannelRig.h"
#include "ChannelWeighting.h"
#include "Pellam20283Channel.h"
#include "Pellam2631Channel.h"
#include "Pellam5349Channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

namespace cw = channel_weighting;

struct ChannelValuesCase {
    const char* name;
    int mode, axis;
    double rate, frequency, amplitude;
    const cw::WeightingT* weighting;
    double k;
};

// Runs the chain settled, restarts the intervals (the end of the start
// delay) and measures `seconds`.
template <class Rig> void ChannelValuesSettleAndMeasure(Rig& rig, double settle, double seconds) {
    rig.Run(settle);
    ASSERT_EQ(rig.channel().ResetValues(), 0);
    rig.Run(seconds);
    rig.window->measuredTime = seconds;
}

TEST(ChannelValuesTest, WholeBodySineGivesWeightedRmsCrestMtvvAndVdv) {
    const ChannelValuesCase cases[] = {
        {"Wk Z 10 Hz", 13, 2, 8000.0, 10.0, 0.8, &cw::Wk, 1.0},
        {"Wk Z 5 Hz", 13, 2, 10000.0, 5.0, 0.3, &cw::Wk, 1.0},
        {"Wd X 2 Hz, k 1.4", 13, 0, 8000.0, 2.0, 1.2, &cw::Wd, 1.4},
        {"Wc X 10 Hz, k 0.8", 14, 0, 8000.0, 10.0, 0.5, &cw::Wc, 0.8},
        {"Wm Y 20 Hz", 31, 1, 8000.0, 20.0, 0.5, &cw::Wm, 1.0},
        {"Wk Z 10 Hz at 96 kHz", 13, 2, 96000.0, 10.0, 0.8, &cw::Wk, 1.0},
    };
    for (const ChannelValuesCase& c : cases) {
        SCOPED_TRACE(c.name);
        channel_rig::ChannelRigT<Pellam2631Channel> rig({160, c.rate, 10.0});
        ASSERT_EQ(rig.Choose(c.mode, c.axis), 0);
        rig.SetSine(c.amplitude, c.frequency);
        const double T = 4.0;
        ChannelValuesSettleAndMeasure(rig, 6.0, T);
        const Pellam2631Channel& ch = rig.channel();
        const double weighted = c.amplitude * cw::Magnitude(*c.weighting, c.frequency);
        const double rms = weighted / std::sqrt(2.0) * c.k;
        EXPECT_NEAR(ch.ResultValues[0], rms, 0.02 * rms);
        EXPECT_NEAR(ch.ResultValues[1], std::sqrt(2.0), 0.01);
        // A whole number of periods in every second: the running RMS equals
        // the RMS from its first full second on.
        EXPECT_NEAR(ch.ResultValues[2], rms, 0.03 * rms);
        // Fourth powers of a sine average 3/8 of A^4; the VDV carries no k.
        const double vdv = weighted * std::pow(3.0 * T / 8.0, 0.25);
        EXPECT_NEAR(ch.ResultValues[3], vdv, 0.02 * vdv);
        // A steady sine calls for no additional method.
        EXPECT_FALSE(rig.channel().ExceedsCriterion(1));
        EXPECT_FALSE(rig.channel().ExceedsCriterion(2));
        EXPECT_FALSE(rig.channel().ExceedsCriterion(6));
    }
}

TEST(ChannelValuesTest, BurstSetsTheMtvvAndVdvCriteria) {
    // 10 Hz on Z (Wk): amplitude 0.1 for 9 s and 2.0 for one whole second.
    channel_rig::ChannelRigT<Pellam2631Channel> rig({160, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(13, 2), 0);
    const double quiet = 0.1, loud = 2.0, f = 10.0;
    const double settle = 6.0, burstStart = settle + 4.0, T = 10.0;
    rig.SetSignal([=](double t) {
        const double a = t >= burstStart && t < burstStart + 1.0 ? loud : quiet;
        return a * std::sin(2 * M_PI * f * t);
    });
    ChannelValuesSettleAndMeasure(rig, settle, T);
    const Pellam2631Channel& ch = rig.channel();
    const double w = cw::Magnitude(cw::Wk, f);
    const double rms = w / std::sqrt(2.0) * std::sqrt((quiet * quiet * (T - 1) + loud * loud) / T);
    const double mtvv = w * loud / std::sqrt(2.0);
    const double vdv =
        w * std::pow(3.0 / 8.0 * (std::pow(quiet, 4) * (T - 1) + std::pow(loud, 4)), 0.25);
    EXPECT_NEAR(ch.ResultValues[0], rms, 0.03 * rms);
    EXPECT_NEAR(ch.ResultValues[2], mtvv, 0.03 * mtvv);
    EXPECT_NEAR(ch.ResultValues[3], vdv, 0.03 * vdv);
    // The ratios of the signal: MTVV/RMS about 4.4, VDV/(RMS T^1/4) 1.96.
    ASSERT_GT(mtvv / rms, 1.5 * 1.1);
    ASSERT_GT(vdv / (rms * std::pow(T, 0.25)), 1.75 * 1.05);
    EXPECT_TRUE(rig.channel().ExceedsCriterion(2));
    EXPECT_TRUE(rig.channel().ExceedsCriterion(6));
    // The peak of the burst over the RMS: sqrt2 × 4.4 is below 9.
    EXPECT_FALSE(rig.channel().ExceedsCriterion(1));
    // Without a measured time the VDV criterion has nothing to judge.
    rig.window->measuredTime = 0.0;
    EXPECT_FALSE(rig.channel().ExceedsCriterion(6));
}

TEST(ChannelValuesTest, NoSignalKeepsTheResetValues) {
    channel_rig::ChannelRigT<Pellam2631Channel> rig({160, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(13, 2), 0);
    rig.SetSignal([](double) { return 0.0; });
    ChannelValuesSettleAndMeasure(rig, 1.0, 2.0);
    const Pellam2631Channel& ch = rig.channel();
    EXPECT_EQ(ch.ResultValues[0], 0.0);
    EXPECT_EQ(ch.ResultValues[1], 1.0);
    EXPECT_FALSE(rig.channel().ExceedsCriterion(1));
    EXPECT_FALSE(rig.channel().ExceedsCriterion(2));
    EXPECT_FALSE(rig.channel().ExceedsCriterion(6));
}

TEST(ChannelValuesTest, HandArmAndShipRmsThroughTheirWeightings) {
    {
        // Wh on Y at 80 Hz, and the unweighted hand-arm mode in the Wh band.
        channel_rig::ChannelRigT<Pellam5349Channel> rig({140, 8000.0, 10.0});
        ASSERT_EQ(rig.Choose(50, 1), 0);
        rig.SetSine(20.0, 80.0);
        ChannelValuesSettleAndMeasure(rig, 2.0, 2.0);
        const double rms = 20.0 / std::sqrt(2.0) * cw::Magnitude(cw::Wh, 80.0);
        EXPECT_NEAR(rig.channel().ResultValues[0], rms, 0.02 * rms);
        // Only the RMS: the crest factor stays at its reset value.
        EXPECT_EQ(rig.channel().ResultValues[1], 1.0);

        ASSERT_EQ(rig.Choose(79, 1), 0);
        rig.SetSine(20.0, 8.0);
        ChannelValuesSettleAndMeasure(rig, 3.0, 2.0);
        const double band = 20.0 / std::sqrt(2.0) * cw::Magnitude(cw::HandArmBand, 8.0);
        EXPECT_NEAR(rig.channel().ResultValues[0], band, 0.02 * band);
    }
    {
        // Ship mode 83 (Wm, m/s² shown as mm/s²: the sensor's unit 1).
        channel_rig::ChannelRigT<Pellam20283Channel> rig({153, 8000.0, 10.0});
        ASSERT_EQ(rig.Choose(83, 2), 0);
        rig.SetSine(0.1, 10.0);
        ChannelValuesSettleAndMeasure(rig, 6.0, 2.0);
        const double rms = 0.1 / std::sqrt(2.0) * cw::Magnitude(cw::Wm, 10.0) * 1000.0;
        EXPECT_NEAR(rig.channel().ResultValues[0], rms, 0.02 * rms);
    }
}

TEST(ChannelValuesTest, ConsumerStoresTheSiValueOfTheEndpoint) {
    channel_rig::ChannelRigT<Pellam2631Channel> rig({160, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(13, 2), 0);
    Pellam2631Channel& ch = rig.channel();
    double target = -1.0;
    ch.Consumers.push_back(std::make_unique<VAZDataConsumerSingleRefValueT>(ch.Slot(1), target));
    // No data yet: -110 and the target untouched.
    EXPECT_EQ(ch.Consumers.back()->Consume(), -110);
    EXPECT_EQ(target, -1.0);
    rig.SetSine(0.8, 10.0);
    rig.Run(3.0);
    // The window's pass feeds the consumer: it holds the unscaled RMS, the
    // channel its k-fold.
    EXPECT_GT(target, 0.0);
    EXPECT_DOUBLE_EQ(ch.ResultValues[0], ch.k * target);
    // Released with the chain: the endpoint hangs nowhere.
    ch.ReleaseChain();
    EXPECT_EQ(ch.Slot(2)->GetParent(), nullptr);
}

} // namespace
