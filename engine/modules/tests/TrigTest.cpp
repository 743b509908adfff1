#include "VAZTrig.h"

#include "../../core/tests/EngineTestSupport.h"
#include "TrigTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vaz_test::kPi;

using Frames = std::vector<std::vector<double>>;
using Positions = std::vector<std::vector<int>>;

// A trigger of either class under a source at 1000 Hz in frames of 100, with
// a recorder of its positions.
struct TrigChain {
    trigtest::Source source;
    VAZTrig* trig = nullptr;
    trigtest::PositionSink* sink = nullptr;

    TrigChain(bool analog, bool rising, double deadTime, double level = 0.5,
              double sourceMultiplier = 1.0)
        : source(1000.0, 10.0, analog ? VAZ_DT_DOUBLE : VAZ_DT_DIGITAL) {
        source.SetSIMultiplier(sourceMultiplier);
        if (analog) {
            TVRATrig* a = nullptr;
            VAZAutoConnect(a, &source, rising, deadTime, level);
            trig = a;
        } else {
            TVRDTrig* d = nullptr;
            VAZAutoConnect(d, &source, rising, deadTime);
            trig = d;
        }
        sink = trigtest::PositionSink::Under(*trig);
    }
    Positions Run(const Frames& frames) {
        for (const auto& f : frames)
            source.Pass(f);
        return sink->frames;
    }
};

std::vector<double> Pattern(const std::string& bits) {
    std::vector<double> v;
    for (char c : bits)
        v.push_back(c == '1' ? 1.0 : 0.0);
    return v;
}

} // namespace

TEST(TrigSearch, ReportsEntriesIntoTheConditionAcrossFrames) {
    struct Case {
        const char* name;
        bool analog, rising;
        double deadTime; // seconds at 1000 Hz: 0.001 per sample
        double level;
        double sourceMultiplier;
        Frames frames;
        Positions expected;
    };
    const Case cases[] = {
        {"rising, one dead sample", false, true, 0.001, 0, 1, {Pattern("001101")}, {{2, 5}}},
        // High from the start: the first rise after a low phase triggers.
        {"high at the start", false, true, 0.0, 0, 1, {Pattern("11001100")}, {{4}}},
        {"falling digital", false, false, 0.0, 0, 1, {Pattern("1101100")}, {{2, 5}}},
        // A trigger 3 before the end with 10 dead samples holds the next
        // frame off until index 7: the rise at 5 is suppressed, 7 counts.
        {"hold-off across frames",
         false,
         true,
         0.010,
         0,
         1,
         {Pattern("00000000000000000100"), Pattern("00000101000")},
         {{17}, {7}}},
        // Hold-off longer than a whole frame is carried on, shortened.
        {"hold-off over frames",
         false,
         true,
         0.025,
         0,
         1,
         {Pattern("0000000010"), Pattern("0101010101"), Pattern("0101010101"),
          Pattern("0101010101")},
         {{8}, {}, {}, {3}}},
        // Dead time 0: the next search still starts past the trigger.
        {"no dead time", false, true, 0.0, 0, 1, {Pattern("1010")}, {{2}}},
        // The condition carries over the frame boundary: no trigger at 0.
        {"condition carried over",
         false,
         true,
         0.0,
         0,
         1,
         {Pattern("0001"), Pattern("1100")},
         {{3}, {}}},
        {"analog rising at the level",
         true,
         true,
         0.0,
         0.5,
         1,
         {{0.0, 0.4, 0.5, 0.7, 0.2, 0.6}},
         {{2, 5}}},
        // The level is in SI units; samples are in the source's units.
        {"analog level scaled",
         true,
         true,
         0.0,
         1.0,
         2.0,
         {{0.0, 0.4, 0.5, 0.7, 0.2, 0.6}},
         {{2, 5}}},
        {"analog falling below the level",
         true,
         false,
         0.0,
         0.5,
         1,
         {{1.0, 0.4, 0.6, 0.5, 0.49, 0.7}},
         {{1, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrigChain chain(c.analog, c.rising, c.deadTime, c.level, c.sourceMultiplier);
        EXPECT_EQ(chain.Run(c.frames), c.expected);
    }
}

TEST(TrigSearch, FallingSineTriggersOncePerPeriod) {
    TrigChain chain(true, false, 0.005, 0.0);
    std::vector<double> wave(200);
    // Period 20 samples; the falling zero crossing lies between 9 and 10.
    for (int i = 0; i < 200; ++i)
        wave[i] = std::sin(2.0 * kPi * (i + 0.5) / 20.0);
    chain.source.PassAll(wave, 100);
    EXPECT_EQ(chain.sink->frames, (Positions{{10, 30, 50, 70, 90}, {10, 30, 50, 70, 90}}));
}

TEST(TrigCount, LimitsTheTriggersAndRearms) {
    TrigChain chain(false, true, 0.0);
    chain.trig->SetTriggerCount(2);
    ASSERT_EQ(chain.trig->SetDeadTime(0.001), 0);
    const std::vector<double> fourRises = Pattern("0101010100");
    chain.source.Pass(fourRises);
    chain.source.Pass(fourRises);
    EXPECT_EQ(chain.sink->frames, (Positions{{1, 3}, {}}));
    EXPECT_EQ(chain.trig->GetTriggerCount(), 0);

    // Re-armed for one shot: exactly one trigger, then silent again.
    chain.trig->SetTriggerCount(1);
    chain.source.Pass(fourRises);
    chain.source.Pass(fourRises);
    EXPECT_EQ(chain.sink->frames.back(), std::vector<int>{});
    EXPECT_EQ(chain.sink->frames[2], std::vector<int>{1});
    EXPECT_EQ(chain.trig->GetTriggerCount(), 0);

    // Negative: never runs out.
    chain.trig->SetTriggerCount(-1);
    chain.source.Pass(fourRises);
    EXPECT_EQ(chain.sink->frames.back(), (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(chain.trig->GetTriggerCount(), -1);
}

TEST(TrigCount, TriggersBeyondTheBufferAreNeitherPublishedNorCounted) {
    // Dead time 0: multiplier 1, room for two positions per frame.
    TrigChain chain(false, true, 0.0);
    ASSERT_EQ(chain.trig->GetPositionCapacity(), 2u);
    chain.trig->SetTriggerCount(5);
    chain.source.Pass(Pattern("0101010101"));
    EXPECT_EQ(chain.sink->frames, (Positions{{1, 3}}));
    EXPECT_EQ(chain.trig->GetTriggerCount(), 3);
}

TEST(TrigCount, NothingHappensWithoutAChild) {
    trigtest::Source source(1000.0, 10.0, VAZ_DT_DIGITAL);
    TVRDTrig* trig = nullptr;
    ASSERT_EQ(VAZAutoConnect(trig, &source, true, 0.01), 1);
    trig->SetTriggerCount(1);
    source.Pass(Pattern("0000000001"));
    EXPECT_EQ(trig->GetTriggerCount(), 1);
    EXPECT_EQ(trig->GetHoldOff(), 0u);
    // With a recorder the pending rise of a new frame is found.
    trigtest::PositionSink* sink = trigtest::PositionSink::Under(*trig);
    source.Pass(Pattern("0001000000"));
    EXPECT_EQ(sink->frames, (Positions{{3}}));
    EXPECT_EQ(trig->GetTriggerCount(), 0);
}

TEST(TrigDeadTime, SizesTheBufferForTheMostTriggersOfAFrame) {
    // 10000 Hz in frames of 1000 values.
    trigtest::Source source(10000.0, 10.0, VAZ_DT_DIGITAL);
    TVRDTrig* trig = nullptr;
    ASSERT_EQ(VAZAutoConnect(trig, &source, true, 0.0), 1);
    trigtest::PositionSink::Under(*trig);
    struct Case {
        double deadTime;
        int result;
        double stored;
        unsigned int deadSamples;
        double multiplier;
    };
    const Case cases[] = {
        {0.0, 0, 0.0, 0, 1},
        {0.001, 0, 0.001, 10, 100},
        // 1 dead sample would need 1000 elements: refused, the multiplier
        // stays while the dead time is stored.
        {0.0001, -100, 0.0001, 1, 100},
        {-0.001, -100, 0.0001, 1, 100},
        {40000.5, -100, 0.0001, 1, 100},
        {0.05, 0, 0.05, 500, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deadTime);
        EXPECT_EQ(trig->SetDeadTime(c.deadTime), c.result);
        EXPECT_DOUBLE_EQ(trig->GetDeadTime(), c.stored);
        EXPECT_EQ(trig->GetDeadSamples(), c.deadSamples);
        EXPECT_EQ(trig->GetOBMultiplier(), c.multiplier);
    }
    // A new sample rate recounts the dead samples and resizes.
    ASSERT_EQ(trig->SetDeadTime(0.001), 0);
    EXPECT_EQ(trig->SetSampleRate(20000.0), 0);
    EXPECT_EQ(trig->GetDeadSamples(), 20u);
    EXPECT_EQ(trig->GetOBMultiplier(), 100.0);
    EXPECT_EQ(trig->SetSampleRate(0.5), -100);
}

TEST(TrigFactory, ReusesByPolarityDeadTimeAndLevel) {
    trigtest::Source source(1000.0, 10.0, VAZ_DT_DOUBLE);
    TVRATrig* first = nullptr;
    ASSERT_EQ(VAZAutoConnect(first, &source, true, 0.01, 2.0), 1);
    EXPECT_EQ(first->GetType(), VAZModuleType::TVRATrig);
    EXPECT_TRUE(first->GetEdgePolarity());
    EXPECT_DOUBLE_EQ(first->GetDeadTime(), 0.01);
    EXPECT_DOUBLE_EQ(first->GetTriggerLevel(), 2.0);
    EXPECT_EQ(first->GetDeadSamples(), 10u);

    struct Case {
        bool rising;
        double deadTime, level;
        bool reused;
    };
    const Case cases[] = {
        {true, 0.010009, 2.0001, true},
        {true, 0.01002, 2.0, false},
        {true, 0.01, 2.0004, false},
        {false, 0.01, 2.0, false},
    };
    for (const Case& c : cases) {
        TVRATrig* t = nullptr;
        const int result = VAZAutoConnect(t, &source, c.rising, c.deadTime, c.level);
        EXPECT_EQ(result, c.reused ? 0 : 1);
        EXPECT_EQ(t == first, c.reused);
    }
    // A level of zero or below never matches: a new module every time.
    TVRATrig* zero1 = nullptr;
    TVRATrig* zero2 = nullptr;
    EXPECT_EQ(VAZAutoConnect(zero1, &source, true, 0.0, 0.0), 1);
    EXPECT_EQ(VAZAutoConnect(zero2, &source, true, 0.0, 0.0), 1);
    EXPECT_NE(zero1, zero2);

    trigtest::Source digital(1000.0, 10.0, VAZ_DT_DIGITAL);
    TVRDTrig* d1 = nullptr;
    TVRDTrig* d2 = nullptr;
    TVRDTrig* d3 = nullptr;
    ASSERT_EQ(VAZAutoConnect(d1, &digital, false, 0.5), 1);
    EXPECT_EQ(d1->GetType(), VAZModuleType::TVRDTrig);
    EXPECT_EQ(VAZAutoConnect(d2, &digital, false, 0.500001), 0);
    EXPECT_EQ(d2, d1);
    EXPECT_EQ(VAZAutoConnect(d3, &digital, true, 0.5), 1);
    EXPECT_NE(d3, d1);
}
