// The identity of the simulated Q7 front end, its generator setters and the
// generator settings it writes to and reads from a workspace.
#include "ZDDemoTestSupport.h"

#include "Classes.h"
#include "DateUtils.h"
#include "Inihelper.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using demotest::Pulses;
using demotest::Read;
using demotest::TwoPi;

namespace {

// Copies the entries in list order, so a test can compare the whole list, including stray or
// missing lines, in one expectation.
std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i].ToUtf8());
    return out;
}

// Return value of Get, so a generator's two settings can be read and compared in one expression.
struct Generator {
    double magnitude;
    double frequency;
};

Generator Get(const ZDDemo& dev, unsigned char ch, unsigned char g) {
    // Starts from -1, which the setter refuses for both values, so a getter that returns 0 without
    // writing cannot pass for a real reading. The check below is EXPECT because ASSERT needs a
    // function returning void.
    Generator r{-1.0, -1.0};
    EXPECT_EQ(dev.GetSineGenerator(ch, g, r.magnitude, r.frequency), 0);
    return r;
}

class ZDDemoSettings : public ::testing::Test {
protected:
    // The format settings are shared by the whole process. One test switches them to German, and
    // without the restore in TearDown a later test would see "12,5" where it expects "12.5".
    void SetUp() override { saved_ = UserFormatSettings(); }
    void TearDown() override { SetUserFormatSettings(saved_); }

    // Reads key=value lines into dev.
    int Load(std::vector<std::string> lines) {
        // The reader is given a pointer to the list, so the list is declared first and outlives
        // it. The result is the device's own: 2 even for no lines at all, so it is no count of
        // keys found.
        TStringList list;
        for (const std::string& l : lines)
            list.Add(UnicodeString(l));
        ConfigIOT reader(&list);
        return dev.SetConfiguration(reader);
    }

    ZDQ7Demo dev;

private:
    TFormatSettings saved_;
};

TEST_F(ZDDemoSettings, LooksLikeAQ7FrontEndWithSixteenBitTransfer) {
    const double before = static_cast<double>(Now());
    // A device of its own instead of dev, because the calibration date is expected to lie between
    // the two clock readings and dev was built before the first of them.
    ZDQ7Demo d;
    const double after = static_cast<double>(Now());
    EXPECT_EQ(d.GetShortDescr().bytes(), "ZDQ7D");
    EXPECT_EQ(d.GetDescr().bytes(), "Zondar Q7 Demo");
    EXPECT_EQ(d.GetCachedProductID(), 3);
    EXPECT_EQ(d.GetTransferMethod(), 0);
    EXPECT_EQ(d.GetNumCh(), 2);
    EXPECT_EQ(d.GetADCSampleRate(), 96000.0);
    EXPECT_EQ(d.GetAATPCutOffFreq(), 40000.0);
    EXPECT_EQ(d.GetVersion(), 1u);
    EXPECT_EQ(d.GetSN(), 1u);
    EXPECT_EQ(d.GetCompany(), 0);
    EXPECT_EQ(d.GetYear(), 4);
    EXPECT_TRUE(d.CanChangeGain());
    EXPECT_FALSE(d.IsDeviceActive());
    EXPECT_EQ(d.GetInternalName().bytes(), "invalid");
    EXPECT_EQ(d.OpenDevice("3"), 0);
    EXPECT_EQ(d.GetInternalName().bytes(), "3");
    EXPECT_EQ(d.SetSN(3), 0);
    EXPECT_EQ(d.GetDeviceDescr().ToUtf8(), "ZDQ7D #3");
    EXPECT_EQ(d.SetCompany(2), 0);
    // The refused company must leave the 2 stored just before it in place, which the next line
    // checks.
    EXPECT_EQ(d.SetCompany(3), -100);
    EXPECT_EQ(d.GetCompany(), 2);

    for (unsigned char ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(static_cast<int>(ch));
        double fullScale = 0, maxInput = 0, underload = 0;
        ASSERT_EQ(d.GetChDynamicRange(ch, fullScale, maxInput, underload), 0);
        EXPECT_EQ(fullScale, 32768.0);
        EXPECT_EQ(maxInput, 8000.0);
        EXPECT_FLOAT_EQ(underload, 0.01f);
        for (unsigned char g = 0; g < 4; ++g) {
            float m = 0;
            ASSERT_EQ(d.GetChMultiplier(ch, g, m), 0);
            // Millivolts per count: 10000 / 32768 = 0.30517578125, a value float holds exactly,
            // hence the exact comparison. It is the same for all four gain steps, so the
            // multiplier does not include the gain.
            EXPECT_EQ(m, 0.30517578125f);
        }
        float m = 0;
        EXPECT_EQ(d.GetChMultiplier(ch, 4, m), -100);
        EXPECT_EQ(d.SetGain(ch, 4, false), -100);
        const float* corners = nullptr;
        unsigned int settings = 0;
        ASSERT_EQ(d.GetChf_HP_3db_Data(ch, corners, settings), 0);
        // Fatal on purpose: the next lines index corners[0] and corners[1], which is valid only if
        // the device reports two settings.
        ASSERT_EQ(settings, 2u);
        EXPECT_FLOAT_EQ(corners[0], 0.1f);
        EXPECT_FLOAT_EQ(corners[1], 1.0f);
        for (unsigned char kind = 0; kind < 3; ++kind) {
            float lp = 0;
            ASSERT_EQ(d.GetChf_LP(ch, kind, lp), 0);
            EXPECT_EQ(lp, 40000.0f);
        }
        // Starts as the opposite of the expected answer, so the check fails if the getter leaves
        // it untouched.
        bool dc = true;
        ASSERT_EQ(d.GetChDCCoupling(ch, dc), 0);
        EXPECT_FALSE(dc);
        double cal = 0;
        ASSERT_EQ(d.GetChCalDate(ch, cal), 0);
        EXPECT_GE(cal, before);
        EXPECT_LE(cal, after);
        EXPECT_TRUE(d.IsChannelValid(ch));
    }
    // The simulated channels keep no buffer.
    EXPECT_EQ(d.StartDAQ(0, 96000.0, false), 0);
    // The same rate as channel 0, since running channels share one rate and a different one would
    // be refused.
    EXPECT_EQ(d.StartDAQ(1, 96000.0, false), 0);
    EXPECT_EQ(d.SyncChannel(1, 0), 0);
    EXPECT_EQ(d.SetBufferSize(2.0), 0);
}

TEST_F(ZDDemoSettings, DefaultGenerators) {
    for (unsigned char ch = 0; ch < 2; ++ch) {
        // Magnitude in mV and frequency in Hz per generator. Only generator 0 is audible by
        // default; the other two have a frequency but no magnitude.
        const double expected[3][2] = {{100.0, 10.0}, {0.0, 100.0}, {0.0, 1000.0}};
        for (unsigned char g = 0; g < 3; ++g) {
            const Generator r = Get(dev, ch, g);
            EXPECT_EQ(r.magnitude, expected[g][0]);
            EXPECT_EQ(r.frequency, expected[g][1]);
        }
        // 9 and -1 lie outside what SetPulseSync accepts, so the zeros expected below must have
        // been written by the getter.
        unsigned char index = 9;
        double angle = -1;
        ASSERT_EQ(dev.GetPulseSync(ch, index, angle), 0);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(angle, 0.0);
    }
}

// One call of SetSineGenerator and the result it must give. The name becomes part of the test's
// name, so it has to be unique in the list and made of letters and digits.
struct SineCase {
    const char* name;
    unsigned char ch;
    unsigned char generator;
    double magnitude;
    double frequency;
    int result;
};

class ZDDemoSine : public ZDDemoSettings, public ::testing::WithParamInterface<SineCase> {};

TEST_P(ZDDemoSine, StoresOnlyWhatItAccepts) {
    const SineCase c = GetParam();
    EXPECT_EQ(dev.SetSineGenerator(c.ch, c.generator, c.magnitude, c.frequency), c.result);
    // An index that does not exist has nothing to read back. The getter must refuse it as the
    // setter does, and Get would report a failure here because it expects 0.
    if (c.ch > 1 || c.generator > 2) {
        double m = 0, f = 0;
        EXPECT_EQ(dev.GetSineGenerator(c.ch, c.generator, m, f), -100);
        return;
    }
    const Generator r = Get(dev, c.ch, c.generator);
    if (c.result == 0) {
        EXPECT_EQ(r.magnitude, c.magnitude);
        EXPECT_EQ(r.frequency, c.frequency);
    } else {
        // Each case runs on a new dev, so an untouched generator equals that of a fresh device. A
        // refusal must store neither value: FrequencyBelowLowest passes 1.0 mV with 0.099 Hz, and
        // generator 1 must still hold 0 mV at 100 Hz.
        const Generator fresh = Get(ZDQ7Demo(), c.ch, c.generator);
        EXPECT_EQ(r.magnitude, fresh.magnitude);
        EXPECT_EQ(r.frequency, fresh.frequency);
    }
}

// Both ends of the frequency range are accepted, 0.1 Hz and the 40000 Hz cut-off, with a value
// just outside each refused. NaN has its own cases because every ordered comparison with it is
// false, so a test for "too low or too high" alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZDDemoSine,
    ::testing::Values(SineCase{"ChannelOutOfRange", 2, 0, 1.0, 10.0, -100},
                      SineCase{"GeneratorOutOfRange", 0, 3, 1.0, 10.0, -100},
                      SineCase{"FrequencyBelowLowest", 1, 1, 1.0, 0.099, -100},
                      SineCase{"LowestFrequency", 1, 1, 1.0, 0.1, 0},
                      SineCase{"CutOffFrequency", 0, 2, 1.0, 40000.0, 0},
                      SineCase{"AboveCutOff", 0, 2, 1.0, 40000.5, -100},
                      SineCase{"FrequencyNotANumber", 0, 0, 1.0, std::nan(""), -100},
                      SineCase{"NegativeMagnitude", 0, 0, -0.001, 10.0, -100},
                      SineCase{"SilentGenerator", 0, 0, 0.0, 10.0, 0},
                      SineCase{"MagnitudeNotANumber", 0, 1, std::nan(""), 10.0, -100}),
    [](const auto& info) { return std::string(info.param.name); });

struct PulseCase {
    const char* name;
    unsigned char ch;
    unsigned char index;
    double angle;
    int result;
};

class ZDDemoPulseSync : public ZDDemoSettings, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(ZDDemoPulseSync, StoresOnlyWhatItAccepts) {
    const PulseCase c = GetParam();
    EXPECT_EQ(dev.SetPulseSync(c.ch, c.index, c.angle), c.result);
    unsigned char index = 9;
    double angle = -1.0;
    if (c.ch > 1) {
        EXPECT_EQ(dev.GetPulseSync(c.ch, index, angle), -100);
        return;
    }
    ASSERT_EQ(dev.GetPulseSync(c.ch, index, angle), 0);
    // A refused call must leave index and angle both at their initial 0, even if only one of them
    // was out of range.
    EXPECT_EQ(index, c.result == 0 ? c.index : 0);
    EXPECT_EQ(angle, c.result == 0 ? c.angle : 0.0);
}

// Index 3 means no pulses, yet its angle is still stored. The angle range includes both 0 and a
// full turn; 1e-9 is far larger than the spacing of doubles near 6.28, so the sum really lies
// above the limit.
INSTANTIATE_TEST_SUITE_P(Cases, ZDDemoPulseSync,
                         ::testing::Values(PulseCase{"ChannelOutOfRange", 2, 0, 0.0, -100},
                                           PulseCase{"NoPulses", 1, 3, 1.0, 0},
                                           PulseCase{"IndexAboveThree", 0, 4, 1.0, -100},
                                           PulseCase{"FullTurn", 0, 2, TwoPi, 0},
                                           PulseCase{"AboveFullTurn", 0, 1, TwoPi + 1e-9, -100},
                                           PulseCase{"NegativeAngle", 1, 1, -1e-9, -100},
                                           PulseCase{"AngleNotANumber", 1, 1, std::nan(""), -100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZDDemoSettings, WritesChannelByChannelInKeyOrder) {
    ASSERT_EQ(dev.SetSineGenerator(1, 2, 12.5, 0.25), 0);
    ASSERT_EQ(dev.SetPulseSync(1, 2, 1.5), 0);
    TStringList list;
    // An entry already in the list must survive in front: GetConfiguration appends and does not
    // clear.
    list.Add("Kept=1");
    EXPECT_EQ(dev.GetConfiguration(&list), 0);
    const std::vector<std::string> expected = {
        "Kept=1",
        "PulseSyncIndex_0=0", "PulseAngle_rad_0=0",
        "Magnitude_mV_0_0=100", "Frequency_Hz_0_0=10",
        "Magnitude_mV_0_1=0", "Frequency_Hz_0_1=100",
        "Magnitude_mV_0_2=0", "Frequency_Hz_0_2=1000",
        "PulseSyncIndex_1=2", "PulseAngle_rad_1=1.5",
        "Magnitude_mV_1_0=100", "Frequency_Hz_1_0=10",
        "Magnitude_mV_1_1=0", "Frequency_Hz_1_1=100",
        "Magnitude_mV_1_2=12.5", "Frequency_Hz_1_2=0.25"};
    EXPECT_EQ(Lines(list), expected);
}

TEST_F(ZDDemoSettings, RoundTripsUnderTheUsersDecimalSeparator) {
    SetUserFormatSettings(TFormatSettings::German());
    ASSERT_EQ(dev.SetSineGenerator(0, 1, 33.125, 1234.5678), 0);
    ASSERT_EQ(dev.SetSineGenerator(1, 0, 0.001, 39999.9), 0);
    ASSERT_EQ(dev.SetPulseSync(1, 3, 2.75), 0);
    TStringList list;
    dev.GetConfiguration(&list);
    EXPECT_EQ(list.Values("Magnitude_mV_0_1").ToUtf8(), "33,125");

    // A second device, still at its defaults, so matching values can only have come through the
    // text. The comma written under German settings must be read back with the same separator.
    ZDQ7Demo other;
    ConfigIOT reader(&list);
    EXPECT_EQ(other.SetConfiguration(reader), 2);
    for (unsigned char ch = 0; ch < 2; ++ch) {
        for (unsigned char g = 0; g < 3; ++g) {
            EXPECT_EQ(Get(other, ch, g).magnitude, Get(dev, ch, g).magnitude);
            EXPECT_EQ(Get(other, ch, g).frequency, Get(dev, ch, g).frequency);
        }
        unsigned char a = 0, b = 0;
        double x = 0, y = 0;
        dev.GetPulseSync(ch, a, x);
        other.GetPulseSync(ch, b, y);
        EXPECT_EQ(a, b);
        EXPECT_EQ(x, y);
    }
}

TEST_F(ZDDemoSettings, MissingKeysGiveOneMillivoltAtOneHertz) {
    // An empty list is not a no-op. Generator 0 goes from its default 100 mV at 10 Hz to 1 mV at 1
    // Hz, and the two silent generators become audible at 1 mV.
    EXPECT_EQ(Load({}), 2);
    for (unsigned char ch = 0; ch < 2; ++ch) {
        for (unsigned char g = 0; g < 3; ++g) {
            EXPECT_EQ(Get(dev, ch, g).magnitude, 1.0);
            EXPECT_EQ(Get(dev, ch, g).frequency, 1.0);
        }
        unsigned char index = 9;
        double angle = -1;
        dev.GetPulseSync(ch, index, angle);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(angle, 0.0);
    }
}

// A value the setters would refuse is read as if its key were missing; the
// other keys of the same channel are read as written.
struct RefusedCase {
    const char* name;
    const char* line;
};

class ZDDemoRefusedOnRead : public ZDDemoSettings, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ZDDemoRefusedOnRead, ReadsAsMissing) {
    const std::string bad = GetParam().line;
    const std::string key = bad.substr(0, bad.find('='));
    std::vector<std::string> lines;
    for (const char* good : {"PulseSyncIndex_1=2", "PulseAngle_rad_1=0.5", "Magnitude_mV_1_2=20",
                             "Frequency_Hz_1_2=50"})
        lines.push_back(std::string(good).starts_with(key + "=") ? bad : std::string(good));
    Load(lines);

    unsigned char index = 9;
    double angle = -1;
    dev.GetPulseSync(1, index, angle);
    const Generator g = Get(dev, 1, 2);
    // Each good value differs from the fallback for its key (2 and 0, 0.5 and 0, 20 and 1, 50 and
    // 1), so these four lines show which keys were refused and that the other three were kept.
    EXPECT_EQ(index, key == "PulseSyncIndex_1" ? 0 : 2);
    EXPECT_EQ(angle, key == "PulseAngle_rad_1" ? 0.0 : 0.5);
    EXPECT_EQ(g.magnitude, key == "Magnitude_mV_1_2" ? 1.0 : 20.0);
    EXPECT_EQ(g.frequency, key == "Frequency_Hz_1_2" ? 1.0 : 50.0);
}

// 259 and -1 guard the order of checking and narrowing: cut to an unsigned char first, 259 would
// become 3, a valid index. 6.3 is just above a full turn of about 6.283.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZDDemoRefusedOnRead,
    ::testing::Values(RefusedCase{"IndexAboveThree", "PulseSyncIndex_1=4"},
                      RefusedCase{"NegativeIndex", "PulseSyncIndex_1=-1"},
                      RefusedCase{"HugeIndex", "PulseSyncIndex_1=259"},
                      RefusedCase{"IndexNotANumber", "PulseSyncIndex_1=two"},
                      RefusedCase{"NegativeAngle", "PulseAngle_rad_1=-0.1"},
                      RefusedCase{"AngleAboveFullTurn", "PulseAngle_rad_1=6.3"},
                      RefusedCase{"NegativeMagnitude", "Magnitude_mV_1_2=-5"},
                      RefusedCase{"MagnitudeNotANumber", "Magnitude_mV_1_2=loud"},
                      RefusedCase{"ZeroFrequency", "Frequency_Hz_1_2=0"},
                      RefusedCase{"NegativeFrequency", "Frequency_Hz_1_2=-10"},
                      RefusedCase{"FrequencyBelowLowest", "Frequency_Hz_1_2=0.05"},
                      RefusedCase{"FrequencyAboveCutOff", "Frequency_Hz_1_2=40001"},
                      RefusedCase{"FrequencyFarAboveCutOff", "Frequency_Hz_1_2=1e300"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZDDemoSettings, RefusedPulseFrequencyStillGivesPulsesOncePerSecond) {
    // Would leave the pulse placement without progress if stored as read.
    Load({"Frequency_Hz_0_0=0", "Magnitude_mV_0_0=100"});
    ASSERT_EQ(dev.StartDAQ(0, 96000.0, false), 0);
    // With the fallback of 1 Hz at 96000 samples per second, pulses fall near samples 0, 96000 and
    // 192000, which makes three within 200000.
    const std::vector<std::size_t> at = Pulses(Read(dev, 0, 200000, 6000));
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(static_cast<double>(at[1] - at[0]), 96000.0, 1.0);
}

TEST_F(ZDDemoSettings, ReadingRestartsEveryChannelAtThePresentRate) {
    TStringList list;
    dev.GetConfiguration(&list);
    // Running at 48 kHz: the settings read now give 10 Hz at 48 kHz.
    ASSERT_EQ(dev.StartDAQ(0, 48000.0, false), 0);
    ASSERT_EQ(dev.StartDAQ(1, 48000.0, false), 0);
    // Different lengths leave the two channels at different phases, so both can match the fresh
    // device below only if reading the settings restarted each of them.
    Read(dev, 0, 1234);
    Read(dev, 1, 777);
    ConfigIOT reader(&list);
    ASSERT_EQ(dev.SetConfiguration(reader), 2);

    ZDQ7Demo fresh;
    ASSERT_EQ(fresh.StartDAQ(0, 48000.0, false), 0);
    // Set after the start on purpose: a generator keeps the step computed when it was set, so the
    // default one would still take 9600 samples per period at 48 kHz instead of 4800.
    ASSERT_EQ(fresh.SetSineGenerator(0, 0, 100.0, 10.0), 0);
    // One block of 20000 for all three reads, as the block length can shift a pulse mark by
    // rounding. Both channels have the same default settings, so one sequence serves for both.
    const std::vector<short> expected = Read(fresh, 0, 20000);
    EXPECT_EQ(Read(dev, 0, 20000), expected);
    EXPECT_EQ(Read(dev, 1, 20000), expected);
    const std::vector<std::size_t> at = Pulses(expected);
    ASSERT_GE(at.size(), 3u);
    EXPECT_NEAR(static_cast<double>(at[2] - at[1]), 4800.0, 1.0);
}

TEST_F(ZDDemoSettings, GetConfigurationWithoutAListDoesNothing) {
    // A null list gives the same 0 as a successful write, so the result does not tell a caller
    // whether anything was written.
    EXPECT_EQ(dev.GetConfiguration(nullptr), 0);
}

} // namespace
