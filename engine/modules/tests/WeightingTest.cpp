// A, B and C weightings: the cascade against scipy's bilinear design and the
// standards' responses and class 1 limits, processing across frames, and the
// rules for types, rates and the missing design.
#include "../../core/tests/EngineTestSupport.h"
#include "IIRTestSupport.h"
#include "VAZWeighting.h"
#include "WeightTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vaz_test::kDouble;

// Source -> weighting (through the factory) -> sink; the graph below the
// source is torn down with the chain.
struct WeightChain {
    WeightChain(double fs, unsigned char type) : src(fs, 10.0) {
        created = VAZAutoConnect(weight, &src, type);
        sink = new iirtest::Sink(VAZ_DT_DOUBLE);
        EXPECT_EQ(weight->ConnectChildModule(sink, kDouble), 0);
    }
    ~WeightChain() { src.DisconnectAllChildModules(); }
    iirtest::Source src;
    TVRIIRWeight* weight = nullptr;
    iirtest::Sink* sink = nullptr;
    int created = 0;
};

double Db(double v) {
    return 20.0 * std::log10(v);
}

} // namespace

TEST(IIRWeightDesign, MatchesBilinearDesignAcrossFrames) {
    const auto& ref = weighttest::LoadReference();
    const auto cases = ref.Of("weight");
    ASSERT_EQ(cases.size(), 7u);
    for (const weighttest::Case* c : cases) {
        const std::string name = c->header[0] + " at " + c->header[2];
        WeightChain chain(c->Num(2), static_cast<unsigned char>(c->Num(1)));
        ASSERT_EQ(chain.created, 1);
        ASSERT_TRUE(chain.weight->HasDesign()) << name;
        chain.src.DeliverInFrames(ref.input, weighttest::kFrameSizes);
        iirtest::ExpectClose(chain.sink->values, c->Row("output"), 1e-9, name);
        for (const auto& r : c->Rows("resp")) {
            EXPECT_NEAR(chain.weight->GetAmplitudeResponse(r[0]), r[1], 1e-9 * r[1])
                << name << " amplitude at " << r[0];
            // The delay from the roots loses digits for the poles near z = 1.
            EXPECT_NEAR(chain.weight->GetGroupDelay(r[0]), r[2], 1e-4 * std::fabs(r[2]))
                << name << " group delay at " << r[0];
        }
    }
}

TEST(IIRWeightDesign, AAndCWithinClassOneLimitsOfTheStandard) {
    const auto& ref = weighttest::LoadReference();
    int checked = 0;
    for (const weighttest::Case* c : ref.Of("weight")) {
        WeightChain chain(c->Num(2), static_cast<unsigned char>(c->Num(1)));
        for (const auto& r : c->Rows("iec")) {
            const double dev = Db(chain.weight->GetAmplitudeResponse(r[0])) - r[1];
            EXPECT_LE(dev, r[2]) << c->header[0] << " at " << r[0] << " Hz, fs " << c->Num(2);
            EXPECT_GE(dev, r[3]) << c->header[0] << " at " << r[0] << " Hz, fs " << c->Num(2);
            ++checked;
        }
    }
    EXPECT_GT(checked, 150);
}

TEST(IIRWeightDesign, BFollowsTheAnalogueWeighting) {
    const auto& ref = weighttest::LoadReference();
    int checked = 0;
    for (const weighttest::Case* c : ref.Of("weight")) {
        WeightChain chain(c->Num(2), static_cast<unsigned char>(c->Num(1)));
        for (const auto& r : c->Rows("bform")) {
            // The bilinear transform bends the response toward fs/2.
            const double tol = r[0] <= 2000.0 ? 0.1 : 1.0;
            EXPECT_NEAR(Db(chain.weight->GetAmplitudeResponse(r[0])), Db(r[1]), tol)
                << "B at " << r[0] << " Hz, fs " << c->Num(2);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 18);
}

TEST(IIRWeightDesign, UnityAtOneKilohertzAndSectionCounts) {
    struct TypeCase {
        unsigned char type;
        unsigned char order;
    };
    for (TypeCase t : {TypeCase{13, 6}, TypeCase{14, 6}, TypeCase{15, 4}}) {
        for (double fs : {40000.0, 44100.0, 48000.0, 51200.0, 96000.0, 200000.0}) {
            WeightChain chain(fs, t.type);
            EXPECT_EQ(chain.weight->GetFilterOrder(), t.order);
            EXPECT_NEAR(chain.weight->GetAmplitudeResponse(1000.0), 1.0, 1e-12)
                << int(t.type) << " at " << fs;
            // Every section is a biquad with a0 = 1.
            for (unsigned int s = 0; s < t.order / 2u; ++s)
                EXPECT_EQ(chain.weight->GetTaps()[6 * s + 3], 1.0);
        }
    }
}

TEST(IIRWeightRules, TypeChecksAndSameType) {
    weighttest::LogCapture log;
    iirtest::Source src(48000.0, 10.0);
    auto* w = new TVRIIRWeight;
    ASSERT_EQ(src.ConnectChildModule(w, kDouble), 0);
    // No type chosen yet: the documented code, nothing logged, nothing designed.
    EXPECT_EQ(w->GetFilterType(), 255);
    EXPECT_EQ(w->SetSampleRate(48000.0), -105);
    EXPECT_FALSE(w->HasDesign());
    EXPECT_EQ(w->SetIntegrationOrder(1), -107);

    EXPECT_EQ(w->SetFilterType(13), 0);
    ASSERT_TRUE(w->HasDesign());
    const double gainA = w->GetGain();
    EXPECT_EQ(w->SetFilterType(13), 0);

    // A code that is no A/B/C weighting is stored, the previous cascade stays.
    EXPECT_EQ(w->SetFilterType(7), -105);
    EXPECT_EQ(w->GetFilterType(), 7);
    EXPECT_TRUE(w->HasDesign());
    EXPECT_EQ(w->GetGain(), gainA);
    EXPECT_EQ(w->SetSampleRate(48000.0), -105);
    EXPECT_EQ(log.Errors(), 0u);

    // SetFilterOrder has no lasting effect on the weighting's order.
    EXPECT_EQ(w->SetFilterType(15), 0);
    EXPECT_EQ(w->SetFilterOrder(3), 0);
    EXPECT_EQ(w->GetFilterOrder(), 4);
    src.DisconnectAllChildModules();
}

TEST(IIRWeightRules, SameTypeKeepsTheDelayLine) {
    const auto& ref = weighttest::LoadReference();
    WeightChain whole(48000.0, 13);
    whole.src.Deliver(ref.input);
    WeightChain split(48000.0, 13);
    split.src.Deliver(ref.input.data(), 64);
    EXPECT_EQ(split.weight->SetFilterType(13), 0);
    split.src.Deliver(ref.input.data() + 64, 64);
    iirtest::ExpectClose(split.sink->values, whole.sink->values, 1e-15, "split");
}

TEST(IIRWeightRules, RateBelowFortyKilohertzPublishesNothing) {
    const auto& ref = weighttest::LoadReference();
    weighttest::LogCapture log;
    // 40000 Hz passes, 39999 Hz does not.
    WeightChain edge(40000.0, 13);
    EXPECT_TRUE(edge.weight->HasDesign());
    EXPECT_EQ(log.Errors(), 0u);

    WeightChain low(39999.0, 13);
    EXPECT_FALSE(low.weight->HasDesign());
    EXPECT_EQ(low.weight->GetFilterType(), 13);
    // The factory's type and rate steps both refused, logged once.
    EXPECT_EQ(log.Errors(), 1u);
    EXPECT_EQ(low.weight->SetSampleRate(39999.0), -100);
    EXPECT_EQ(log.Errors(), 1u);

    // The children run, but see no values.
    low.src.Deliver(ref.input);
    EXPECT_EQ(low.sink->frames, 1);
    EXPECT_TRUE(low.sink->values.empty());
    EXPECT_EQ(low.weight->GetOBNumValuesAvailable(), 0u);
    // No design: the response is the parent's.
    EXPECT_EQ(low.weight->GetAmplitudeResponse(100.0), 1.0);
}

TEST(IIRWeightRules, RateDropReleasesAndRecoveryRedesigns) {
    const auto& ref = weighttest::LoadReference();
    weighttest::LogCapture log;
    WeightChain chain(48000.0, 15);
    ASSERT_TRUE(chain.weight->HasDesign());
    chain.src.Deliver(ref.input.data(), 64);

    // The parent drops below 40 kHz: no cascade made for another rate runs.
    ASSERT_EQ(chain.src.SetSampleRate(32000.0), 0);
    EXPECT_EQ(chain.weight->SetSampleRate(32000.0), -100);
    EXPECT_FALSE(chain.weight->HasDesign());
    EXPECT_EQ(log.Errors(), 1u);
    const std::size_t before = chain.sink->values.size();
    chain.src.Deliver(ref.input.data(), 64);
    EXPECT_EQ(chain.sink->values.size(), before);

    // Back at 48 kHz the cascade is designed anew and starts empty.
    ASSERT_EQ(chain.src.SetSampleRate(48000.0), 0);
    EXPECT_EQ(chain.weight->SetSampleRate(48000.0), 0);
    ASSERT_TRUE(chain.weight->HasDesign());
    chain.sink->values.clear();
    chain.src.Deliver(ref.input);
    WeightChain fresh(48000.0, 15);
    fresh.src.Deliver(ref.input);
    iirtest::ExpectClose(chain.sink->values, fresh.sink->values, 1e-15, "recovered");
}

TEST(IIRWeightFactory, ReusesTheSameWeighting) {
    iirtest::Source src(48000.0, 10.0);
    TVRIIRWeight *a = nullptr, *b = nullptr, *c = nullptr;
    EXPECT_EQ(VAZAutoConnect(a, &src, 13), 1);
    EXPECT_EQ(VAZAutoConnect(b, &src, 13), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(VAZAutoConnect(c, &src, 15), 1);
    EXPECT_NE(a, c);
    EXPECT_EQ(c->GetType(), 331u);
    EXPECT_EQ(VAZAutoConnect(a, nullptr, 13), -100);
    EXPECT_EQ(a, nullptr);
    src.DisconnectAllChildModules();
}
