/*
 * Pins down the text forms of durations, exact sample counting across different rates and the
 * one-byte amplitude code, mostly through tables of inputs and results. SecondsT prints times, and
 * the parser reads the printed clock form back. SampleCounterT acts as a fraction samples/rate
 * whose sums are reduced. Tests that replace the user format settings put English back, because
 * the other tests expect it.
 */
#include "Timehelper.h"

#include "SysUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

TEST(SecondsT, ClockText) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},      {3725.9, "01:02:05"}, // truncated, not rounded
        {-5, "-00:00:05"},    {-0.5, "-00:00:00"},        {-0.0, "00:00:00"}, {360000, "100:00:00"},
        {59.999, "00:00:59"}, {7199.9999999, "01:59:59"}, {NAN, "-00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiString(SecondsT(c.seconds)).bytes(), c.text) << c.seconds;
        EXPECT_EQ(SecondsToTimeString(c.seconds).ToUtf8(), c.text) << c.seconds;
    }
    // Out of range values print something bounded instead of failing.
    EXPECT_FALSE(AnsiString(SecondsT(INFINITY)).IsEmpty());
    EXPECT_EQ(AnsiString(SecondsT(-1e300)).bytes()[0], '-');
    // Equal texts for 1e300 and 1e15 mean that huge values are cut to a bound no higher than 1e15
    // before they are split into units.
    EXPECT_EQ(SecondsT(1e300).asString(SecondsT::print_words | SecondsT::print_hms).bytes(),
              SecondsT(1e15).asString(SecondsT::print_words | SecondsT::print_hms).bytes());
}

TEST(SecondsT, ParsesClockTexts) {
    // Fields weigh 3600, 60 and 1: 1:2:3 is 3600 + 120 + 3 = 3723, and 1:-30 is 3600 - 1800 =
    // 1800. Results beyond int are clamped, as 999999 * 3600 = 3599996400 shows.
    const struct {
        const char* text;
        int seconds;
    } cases[] = {
        {"2", 7200},       // no separator: hours
        {"1:30", 5400},    // hours and minutes
        {"1:xx:5", 3605},  // a bad field counts 0
        {"-1:30", -5400},  // a leading minus negates the whole time
        {"-00:00:05", -5}, // the printed form reads back
        {"", 0},
        {"::", 0},
        {"1:2:3:4", 3723}, // fields after the third are ignored
        {"0:90", 5400},    // fields are not limited
        {"1:-30", 1800},   // later fields keep their own sign
        {"999999:0:0", INT_MAX},
        {"-999999", INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeStringToSeconds(UnicodeString(c.text), ":"), c.seconds) << c.text;
        // Without a separator argument the user's TimeSeparator is used, which is a colon in the
        // English settings.
        EXPECT_EQ(TimeStringToSeconds(UnicodeString(c.text)), c.seconds) << c.text;
        EXPECT_EQ(SecondsT(AnsiString(c.text)).seconds, c.seconds) << c.text;
    }
    EXPECT_EQ(TimeStringToSeconds("1.30", "."), 5400);
    EXPECT_EQ(TimeStringToSeconds("1:30", "."), 0); // "1:30" is no integer
    EXPECT_EQ(TimeStringToSeconds("2", ""), 7200);
    for (double s : {-5400.0, -5.0, 3725.0, 0.0}) {
        EXPECT_EQ(TimeStringToSeconds(SecondsToTimeString(s)), s);
    }
}

TEST(SecondsT, ParsesWithTheUserTimeSeparator) {
    TFormatSettings settings = TFormatSettings::English();
    settings.TimeSeparator = u'.';
    SetUserFormatSettings(settings);
    EXPECT_EQ(TimeStringToSeconds("1.30"), 5400);
    EXPECT_EQ(SecondsT(AnsiString("0.1.5")).seconds, 65);
    // The printed clock text keeps ":" whatever the settings.
    EXPECT_EQ(SecondsToTimeString(65).ToUtf8(), "00:01:05");
    // The checks above are EXPECT, not ASSERT, so a failing one still reaches this line and the
    // settings do not leak into other tests.
    SetUserFormatSettings(TFormatSettings::English());
}

TEST(SecondsT, AsString) {
    using S = SecondsT;
    // Rounding to the finest unit comes before the split into fields: 1.9999996 with milliseconds
    // carries into the seconds and gives 2.000. The worded form drops zero units at the end but
    // keeps them between others (3660 is 1h 1min, 3605 is 1h 0min 5s), and 65.25 loses its .25
    // once minutes are shown. With no unit left to print it says <1s, as 3600 does when only days
    // are asked for.
    const struct {
        double seconds;
        unsigned options;
        const char* text;
    } cases[] = {
        // worded form
        {3605, S::print_words | S::print_hms, "1h 0min 5s"},
        {3660, S::print_words | S::print_hms, "1h 1min"},
        {90061, S::print_words | S::print_days | S::print_hms, "1d 1h 1min 1s"},
        {86405, S::print_words | S::print_days | S::print_hms, "1d 0h 0min 5s"},
        {86400, S::print_words | S::print_days | S::print_hms, "1d"},
        {0.25, S::print_words | S::print_hms | S::print_ms, "0.250s"},
        {0.012345, S::print_words | S::print_hms | S::print_ms | S::print_us, "12ms 345micros"},
        {0.000345, S::print_words | S::print_hms | S::print_ms | S::print_us, "345micros"},
        {0.0000001, S::print_words | S::print_hms | S::print_ms, "<1s"},
        {-0.0000001, S::print_words | S::print_hms | S::print_ms, "<1s"},
        {3600, S::print_words | S::print_days, "<1s"},
        {-65, S::print_words | S::print_hms, "- 1min 5s"},
        {-0.25, S::print_words | S::print_hms | S::print_ms, "- 0.250s"},
        {65.25, S::print_words | S::print_hms | S::print_ms, "1min 5s"},
        // clock form
        {3725.25, S::print_hms, "01:02:05"},
        {3725.25, S::print_hms | S::print_ms, "01:02:05.250"},
        {90000, S::print_days | S::print_hms, "1d01:00:00"},
        {3600, S::print_days | S::print_hms, "01:00:00"},
        {3725.25, S::print_ms, "250"},
        {1.9999996, S::print_hms | S::print_ms, "00:00:02.000"},
        {-1.5, S::print_hms | S::print_ms, "-00:00:01.500"},
        {1.0123456, S::print_hms | S::print_ms | S::print_us, "00:00:01.012346"},
        {0.000042, S::print_us, "042"},
        {0.5, S::print_us, "500000"},
        {5, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecondsT(c.seconds).asString(c.options).bytes(), c.text)
            << c.seconds << " options " << c.options;
    }
}

TEST(SecondsT, WordedMillisecondsUseTheUserDecimalSeparator) {
    SetUserFormatSettings(TFormatSettings::German());
    EXPECT_EQ(SecondsT(0.25).asString(SecondsT::print_words | SecondsT::print_ms).bytes(),
              "0,250s");
    SetUserFormatSettings(TFormatSettings::English());
}

namespace {

SampleCounterT Counter(std::uint32_t rate, std::int64_t samples) {
    SampleCounterT c;
    c.rate = rate;
    c.samples = samples;
    return c;
}

void ExpectCounter(const SampleCounterT& c, std::uint32_t rate, std::int64_t samples) {
    EXPECT_EQ(c.rate, rate);
    EXPECT_EQ(c.samples, samples);
}

} // namespace

TEST(SampleCounterT, LowestTerms) {
    // Both parts are divided by their greatest common divisor: -24000 and 48000 share 24000 and
    // give -1/2. INT64_MIN is included because its magnitude does not fit in int64_t.
    const struct {
        std::uint32_t rate;
        std::int64_t samples, reducedRate, reducedSamples;
    } cases[] = {
        {48000, 48000, 1, 1}, {48000, 0, 1, 0}, {48000, -24000, 2, -1},
        {6, 4, 3, 2},         {7, 5, 7, 5},     {2, INT64_MIN, 1, INT64_MIN / 2},
        {0, 12, 0, 12}, // an empty counter stays as it is
    };
    for (const auto& c : cases) {
        SampleCounterT counter = Counter(c.rate, c.samples);
        counter.to_lowest_terms();
        ExpectCounter(counter, static_cast<std::uint32_t>(c.reducedRate), c.reducedSamples);
    }
}

TEST(SampleCounterT, Advance) {
    // 1/3 + 1/2 = 5/6, and another 1/6 brings it to 1/1.
    SampleCounterT c = Counter(3, 1);
    c.advance(2, 1);
    ExpectCounter(c, 6, 5);
    c.advance(6, 1);
    ExpectCounter(c, 1, 1);

    SampleCounterT empty;
    // 10/44100 would reduce to 1/4410, but the first amount is stored as given; the later sum
    // 44100/44100 is reduced.
    empty.advance(44100, 10); // taken over unreduced
    ExpectCounter(empty, 44100, 10);
    empty.advance(44100, 44090);
    ExpectCounter(empty, 1, 1);

    SampleCounterT zero = Counter(48000, 48000);
    zero.advance(48000, -48000); // a zero amount ends as 0/1 ...
    ExpectCounter(zero, 1, 0);
    zero.advance(44100, 7); // ... and the next advance replaces it
    ExpectCounter(zero, 44100, 7);

    SampleCounterT kept = Counter(48000, 5);
    kept.advance(0, 10);
    ExpectCounter(kept, 48000, 5);
    kept.advance(44100, 0);
    ExpectCounter(kept, 48000, 5);

    // 1/48000 + 1/44100: the least common multiple of the rates is 7056000.
    SampleCounterT mixed = Counter(48000, 1);
    mixed.advance(44100, 1);
    ExpectCounter(mixed, 7056000, 147 + 160);

    // Rates whose common multiple needs more than 32 bits cannot be summed exactly.
    SampleCounterT big = Counter(4294967291u, 1); // a prime
    big.advance(4294967279u, 1);
    ExpectCounter(big, 4294967291u, 1);
}

TEST(SampleCounterT, Arithmetic) {
    // As fractions: 2 + 1 = 3, 3 - 1/2 = 5/2, times 4 is 10, by 4 is 5/2, by 3 is 5/6, and times 0
    // leaves 0/1.
    SampleCounterT c = Counter(48000, 96000);
    SampleCounterT other = Counter(44100, 44100);
    c += other;
    ExpectCounter(c, 1, 3);
    c -= Counter(2, 1);
    ExpectCounter(c, 2, 5);
    c *= 4;
    ExpectCounter(c, 1, 10);
    c /= 4;
    ExpectCounter(c, 2, 5);
    c /= 3;
    ExpectCounter(c, 6, 5);
    c *= 0;
    ExpectCounter(c, 1, 0);

    SampleCounterT d = Counter(10, -6);
    d /= 4;
    ExpectCounter(d, 20, -3);
    // Dividing by zero or by a negative number leaves the value alone, while multiplying by a
    // negative one works: -3/20 * -2 = 6/20 = 3/10.
    d /= 0;
    d /= -2;
    ExpectCounter(d, 20, -3);
    d *= -2;
    ExpectCounter(d, 10, 3);
}

TEST(SampleCounterT, SmallSampleNumber) {
    // Counts from 0 to 2147483647 come back unchanged; a negative or larger one gives 0 rather
    // than a clamped value, so 0 does not prove an empty count.
    const struct {
        std::int64_t samples;
        int expected;
    } cases[] = {{0, 0},  {1, 1},        {2147483647, 2147483647}, {2147483648LL, 0},
                 {-1, 0}, {INT64_MIN, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Counter(48000, c.samples).get_small_sample_number(), c.expected) << c.samples;
    }
}

TEST(AmplitudeCode, Encoding) {
    // Amplitudes up to 43 are their own code; above that a code covers a growing range, such as 46
    // to 49 for code 44. The values ending in E2 and E3 pin the edge between 248 and 249.
    const struct {
        std::uint32_t amplitude;
        unsigned code;
    } cases[] = {
        {0, 0},
        {43, 43},
        {44, 43},
        {45, 43},
        {46, 44},
        {49, 44},
        {50, 45},
        {64, 48},
        {0x80000000, 248},
        {0x8B95C1E2, 248},
        {0x8B95C1E3, 249},
        {0xEAC0C6E7, 255},
        {0xFFFFFFFF, 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(u32_amplitude_to_u8(c.amplitude), c.code) << c.amplitude;
    }
}

TEST(AmplitudeCode, DecodingGivesTheLargestAmplitudeOfTheCode) {
    EXPECT_EQ(u8_amplitude_to_u32(44), 49u);
    EXPECT_EQ(u8_amplitude_to_u32(248), 0x8B95C1E2u);
    EXPECT_EQ(u8_amplitude_to_u32(255), 0xFFFFFFFFu);
    // Code 43 covers 43 to 45 yet decodes to 43, so these small amplitudes survive a round trip
    // exactly and the largest-amplitude rule is tested from 44 on.
    for (std::uint32_t a = 0; a <= 43; ++a) {
        EXPECT_EQ(u8_amplitude_to_u32(u32_amplitude_to_u8(a)), a);
    }
    for (unsigned q = 44; q <= 255; ++q) {
        const std::uint32_t top = u8_amplitude_to_u32(static_cast<std::uint8_t>(q));
        EXPECT_EQ(u32_amplitude_to_u8(top), q) << q;
        // top + 1 must belong to the next code, so the ranges join without gaps; for 255 top is
        // 0xFFFFFFFF and adding 1 would wrap to 0.
        if (q < 255) {
            EXPECT_EQ(u32_amplitude_to_u8(top + 1), q + 1) << q;
        }
    }
}
