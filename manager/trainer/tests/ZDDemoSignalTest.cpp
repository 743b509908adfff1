// The samples a simulated channel delivers, and starting and stopping it.
#include "ZDDemoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using demotest::Analog;
using demotest::Pulses;
using demotest::Read;
using demotest::TwoPi;

namespace {

constexpr double Rate = 96000.0;
// One period of the default 10 Hz generator.
constexpr std::size_t Period = 9600;

class ZDDemoSignal : public ::testing::Test {
protected:
    void Start(unsigned char ch = 0, double rate = Rate) { ASSERT_EQ(dev.StartDAQ(ch, rate, false), 0); }

    ZDQ7Demo dev;
};

// Peak counts of the default 100 mV sine by gain step: 3.2768 counts per mV,
// ten times more per step, limited to the 16-bit range, bit 0 cleared.
struct GainCase {
    unsigned char gain;
    int max;
    int min;
};

class ZDDemoGain : public ZDDemoSignal, public ::testing::WithParamInterface<GainCase> {};

TEST_P(ZDDemoGain, DefaultSinePeaksScaleByTenPerStep) {
    const GainCase c = GetParam();
    Start();
    ASSERT_EQ(dev.SetGain(0, c.gain, false), 0);
    const std::vector<short> v = Read(dev, 0, Period);
    int hi = -40000, lo = 40000;
    for (short s : v) {
        hi = std::max(hi, Analog(s));
        lo = std::min(lo, Analog(s));
    }
    EXPECT_EQ(hi, c.max);
    EXPECT_EQ(lo, c.min);
}

INSTANTIATE_TEST_SUITE_P(Steps, ZDDemoGain,
                         ::testing::Values(GainCase{0, 328, -328}, GainCase{1, 3276, -3278},
                                           GainCase{2, 32766, -32768}, GainCase{3, 32766, -32768}));

TEST_F(ZDDemoSignal, SaturatesWhereTheScaledSineLeavesTheSixteenBitRange) {
    // At gain step 3 the 100 mV sine is 327680 counts peak: limited wherever
    // |sin| > 0.1, that is for (pi - 2 asin 0.1) / 2 pi of each half period.
    Start();
    ASSERT_EQ(dev.SetGain(0, 3, false), 0);
    const std::vector<short> v = Read(dev, 0, Period);
    const auto high = std::count_if(v.begin(), v.end(), [](short s) { return Analog(s) == 32766; });
    const auto low = std::count_if(v.begin(), v.end(), [](short s) { return s == -32768; });
    const double expected = (std::numbers::pi - 2.0 * std::asin(0.1)) / TwoPi * Period;
    EXPECT_NEAR(static_cast<double>(high), expected, 2.0);
    EXPECT_NEAR(static_cast<double>(low), expected, 2.0);
}

TEST_F(ZDDemoSignal, SumsThreeGenerators) {
    ASSERT_EQ(dev.SetSineGenerator(0, 1, 50.0, 1000.0), 0);
    ASSERT_EQ(dev.SetSineGenerator(0, 2, 25.0, 3000.0), 0);
    ASSERT_EQ(dev.SetPulseSync(0, ZDDemo::NoPulse, 0.0), 0);
    Start();
    ASSERT_EQ(dev.SetGain(0, 1, false), 0);
    const std::vector<short> v = Read(dev, 0, 2000);
    for (std::size_t k = 0; k < v.size(); ++k) {
        const double t = static_cast<double>(k) / Rate;
        const double mv = 100.0 * std::sin(TwoPi * 10.0 * t) + 50.0 * std::sin(TwoPi * 1000.0 * t) +
                          25.0 * std::sin(TwoPi * 3000.0 * t);
        ASSERT_NEAR(v[k], mv * 32.768, 1.5) << "sample " << k;
    }
}

TEST_F(ZDDemoSignal, DefaultPulsesAreOnePeriodApart) {
    // One simulated second in blocks of 16 frames per second.
    Start();
    const std::vector<std::size_t> at = Pulses(Read(dev, 0, 96000, 6000));
    ASSERT_EQ(at.size(), 10u);
    EXPECT_LE(at[0], 1u);
    int longer = 0;
    for (std::size_t i = 1; i < at.size(); ++i) {
        const std::size_t spacing = at[i] - at[i - 1];
        EXPECT_TRUE(spacing == Period || spacing == Period + 1 || spacing == Period - 1) << spacing;
        longer += spacing == Period + 1;
    }
    EXPECT_LE(longer, 1);
}

TEST_F(ZDDemoSignal, NoPulsesForIndexThree) {
    ASSERT_EQ(dev.SetPulseSync(0, ZDDemo::NoPulse, 0.0), 0);
    Start();
    EXPECT_TRUE(Pulses(Read(dev, 0, 30000, 6000)).empty());
}

// Whatever the block lengths, the channel delivers the same sequence: the
// sines continue without a jump, and each pulse marks the first sample at or
// after the instant at which the pulse generator's phase passes the angle.
class ZDDemoBlocks : public ZDDemoSignal, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ZDDemoBlocks, SameSamplesAndPulsesForAnyBlockLength) {
    const std::size_t total = 60000;
    const double angle = 1.0;
    auto setUp = [&](ZDDemo& d) {
        ASSERT_EQ(d.SetSineGenerator(0, 1, 40.0, 7.0), 0);
        ASSERT_EQ(d.SetSineGenerator(0, 2, 10.0, 2500.0), 0);
        ASSERT_EQ(d.SetPulseSync(0, 1, angle), 0);
        ASSERT_EQ(d.StartDAQ(0, Rate, false), 0);
    };
    ZDQ7Demo whole;
    setUp(whole);
    setUp(dev);
    const std::vector<short> reference = Read(whole, 0, total);
    const std::vector<short> blocks = Read(dev, 0, total, GetParam());
    EXPECT_EQ(blocks, reference);

    std::vector<std::size_t> expected;
    const double step = TwoPi * 7.0 / Rate;
    for (int m = 0;; ++m) {
        const auto k = static_cast<std::size_t>(std::ceil((angle + TwoPi * m) / step));
        if (k >= total)
            break;
        expected.push_back(k);
    }
    EXPECT_EQ(Pulses(blocks), expected);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ZDDemoBlocks, ::testing::Values(1, 997, 4096, 4097, 6000, 13714, 60000));

TEST_F(ZDDemoSignal, PulseBetweenTwoBlocksMarksTheFirstSampleOfTheLaterBlock) {
    // Instant half-way between samples 2400 and 2401.
    const double step = TwoPi * 10.0 / Rate;
    ASSERT_EQ(dev.SetPulseSync(0, 0, 2400.5 * step), 0);
    Start();
    EXPECT_TRUE(Pulses(Read(dev, 0, 2401)).empty());
    const std::vector<std::size_t> next = Pulses(Read(dev, 0, 100));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0], 0u);

    ZDQ7Demo other;
    ASSERT_EQ(other.SetPulseSync(0, 0, 2400.5 * step), 0);
    ASSERT_EQ(other.StartDAQ(0, Rate, false), 0);
    EXPECT_EQ(Pulses(Read(other, 0, 2500)), std::vector<std::size_t>{2401});
}

TEST_F(ZDDemoSignal, PulsesFasterThanTheSampleRateMarkEverySampleAndEnd) {
    // At 0.1 Hz sampling a 40 kHz generator passes its angle 400000 times per
    // sample; the block must still be finished in one pass per sample.
    Start(0, 0.1);
    ASSERT_EQ(dev.SetSineGenerator(0, 0, 100.0, 40000.0), 0);
    const std::vector<short> v = Read(dev, 0, 6000);
    EXPECT_EQ(Pulses(v).size(), v.size());
}

TEST_F(ZDDemoSignal, SettingAGeneratorRestartsOnlyItsChannel) {
    // Same block lengths as the reads below: where a pulse instant falls on a
    // sample, rounding may place its mark by the block's length.
    ZDQ7Demo fresh;
    ASSERT_EQ(fresh.StartDAQ(0, Rate, false), 0);
    ASSERT_EQ(fresh.StartDAQ(1, Rate, false), 0);
    const std::vector<short> restarted = Read(fresh, 0, 100);
    Read(fresh, 1, 1000);
    const std::vector<short> continued = Read(fresh, 1, 100);

    Start(0);
    Start(1);
    Read(dev, 0, 1000);
    Read(dev, 1, 1000);
    // A silent generator changes nothing but the phases.
    ASSERT_EQ(dev.SetSineGenerator(0, 2, 0.0, 1000.0), 0);
    EXPECT_EQ(Read(dev, 0, 100), restarted);
    EXPECT_EQ(Read(dev, 1, 100), continued);
}

TEST_F(ZDDemoSignal, GeneratorsKeepTheirStepWhenTheRateChanges) {
    // Set at 96 kHz, run at 48 kHz: still 9600 samples per period, half the
    // frequency, until the generator is set again.
    Start(0, 48000.0);
    std::vector<std::size_t> at = Pulses(Read(dev, 0, 30000, 6000));
    ASSERT_GE(at.size(), 3u);
    EXPECT_NEAR(static_cast<double>(at[2] - at[1]), 9600.0, 1.0);

    ASSERT_EQ(dev.SetSineGenerator(0, 0, 100.0, 10.0), 0);
    at = Pulses(Read(dev, 0, 30000, 6000));
    ASSERT_GE(at.size(), 3u);
    EXPECT_NEAR(static_cast<double>(at[2] - at[1]), 4800.0, 1.0);
}

// GetData's refusals come before anything is written; a read of nothing
// writes nothing. The count stays as it was in every case.
struct ReadCase {
    const char* name;
    unsigned char ch;
    bool started;
    bool withArray;
    unsigned int count;
    int result;
};

class ZDDemoRead : public ZDDemoSignal, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ZDDemoRead, RefusesOrWritesNothing) {
    const ReadCase c = GetParam();
    if (c.started)
        Start(0);
    std::vector<short> buf(8, 0x5555);
    unsigned int count = c.count;
    EXPECT_EQ(dev.GetData(c.ch, c.withArray ? buf.data() : nullptr, count), c.result);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(buf, std::vector<short>(8, 0x5555));
}

INSTANTIATE_TEST_SUITE_P(Cases, ZDDemoRead,
                         ::testing::Values(ReadCase{"ChannelOutOfRange", 2, true, true, 8, -100},
                                           ReadCase{"NotStarted", 0, false, true, 8, -110},
                                           ReadCase{"OtherChannelNotStarted", 1, true, true, 8, -110},
                                           ReadCase{"NoArray", 0, true, false, 8, -112},
                                           ReadCase{"NothingWanted", 0, true, true, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZDDemoSignal, DeliversEveryValueWanted) {
    Start();
    std::vector<short> buf(6000);
    unsigned int count = 6000;
    ASSERT_EQ(dev.GetData(0, buf.data(), count), 0);
    EXPECT_EQ(count, 6000u);
}

TEST_F(ZDDemoSignal, FloatReadsAreNotHandled) {
    Start();
    float buf[4];
    unsigned int count = 4;
    FrameDataPropertiesT props{};
    EXPECT_EQ(dev.GetData(0, buf, count, props), -107);
    EXPECT_EQ(count, 0u);
    count = 4;
    EXPECT_EQ(dev.GetData(0, buf, count, props, &dev, 1), -107);
    EXPECT_EQ(count, 0u);
    short s[4];
    count = 4;
    EXPECT_EQ(dev.GetData10(0, s, count), -107);
    EXPECT_EQ(count, 0u);
}

struct StartCase {
    const char* name;
    unsigned char ch;
    double rate;
    int result;
};

class ZDDemoStart : public ZDDemoSignal, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ZDDemoStart, RefusesBadChannelOrRate) {
    const StartCase c = GetParam();
    EXPECT_EQ(dev.StartDAQ(c.ch, c.rate, false), c.result);
    EXPECT_EQ(dev.IsDeviceActive(), c.result == 0);
    EXPECT_EQ(dev.GetADCSampleRate(), c.result == 0 ? c.rate : Rate);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZDDemoStart,
                         ::testing::Values(StartCase{"ChannelOutOfRange", 2, Rate, -100},
                                           StartCase{"BelowLowestRate", 0, 0.09, -100},
                                           StartCase{"LowestRate", 1, 0.1, 0},
                                           StartCase{"HighestRate", 0, 96000.0, 0},
                                           StartCase{"AboveHighestRate", 0, 96000.5, -100},
                                           StartCase{"NotANumber", 0, std::nan(""), -100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZDDemoSignal, AllRunningChannelsShareOneRate) {
    Start(0, 48000.0);
    EXPECT_EQ(dev.StartDAQ(1, 96000.0, false), -104);
    EXPECT_EQ(dev.StartDAQ(1, 48000.0, false), 0);
    EXPECT_EQ(dev.StopDAQ(0), 0);
    EXPECT_EQ(dev.StartDAQ(0, 96000.0, false), -104);
    EXPECT_EQ(dev.StopDAQ(1), 0);
    EXPECT_FALSE(dev.IsDeviceActive());
    EXPECT_EQ(dev.StartDAQ(0, 96000.0, false), 0);
    EXPECT_EQ(dev.GetADCSampleRate(), 96000.0);
}

TEST_F(ZDDemoSignal, StoppingResetsTheGainAndTheLastChannelDeactivates) {
    Start(0);
    Start(1);
    ASSERT_EQ(dev.SetGain(0, 3, false), 0);
    ASSERT_EQ(dev.SetGain(1, 2, false), 0);
    EXPECT_EQ(dev.StopDAQ(0), 0);
    unsigned char gain = 9;
    ASSERT_EQ(dev.GetGain(0, gain), 0);
    EXPECT_EQ(gain, 0);
    EXPECT_TRUE(dev.IsDeviceActive());
    unsigned int count = 4;
    short buf[4];
    EXPECT_EQ(dev.GetData(0, buf, count), -110);

    EXPECT_EQ(dev.StopDAQ(1), 0);
    EXPECT_FALSE(dev.IsDeviceActive());
    ASSERT_EQ(dev.GetGain(1, gain), 0);
    EXPECT_EQ(gain, 0);
}

TEST_F(ZDDemoSignal, StoppingAStoppedChannelChangesNothing) {
    ASSERT_EQ(dev.SetGain(0, 2, false), 0);
    Start(1);
    EXPECT_EQ(dev.StopDAQ(0), 0);
    unsigned char gain = 9;
    ASSERT_EQ(dev.GetGain(0, gain), 0);
    EXPECT_EQ(gain, 2);
    EXPECT_TRUE(dev.IsDeviceActive());
    EXPECT_EQ(dev.StopDAQ(2), -100);
}

} // namespace
