// Human-vibration weightings in the time domain: the cascade against scipy's
// bilinear design and the weighting functions of the standards, processing
// across frames, and the rules for types and sample rates.
#include "../../core/tests/EngineTestSupport.h"
#include "IIRTestSupport.h"
#include "VAZIIR.h"
#include "VAZVibWeighting.h"
#include "WeightTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vaz_test::kDouble;
using vaz_test::kPi;

// Source, weighting and sink wired as one graph. The factory hands out a module even when the rate
// is too low for a cascade, so a test has to check HasDesign() before it reads taps.
struct VibChain {
    VibChain(double fs, unsigned char type) : src(fs, 0.5) {
        created = VAZAutoConnect(weight, &src, type);
        sink = new iirtest::Sink(VAZ_DT_DOUBLE);
        EXPECT_EQ(weight->ConnectChildModule(sink, kDouble), 0);
    }
    ~VibChain() { src.DisconnectAllChildModules(); }
    // The cascade times the gain at f.
    double Response(double f) const {
        // The taps leave the overall gain out, so it is multiplied in here. The frequency becomes
        // radians per sample: 1000 Hz at a rate of 4000 gives pi/2, and 0 Hz reduces each section
        // to the sum of its b over the sum of its a.
        return weight->GetGain() *
               weighttest::CascadeMagnitude(weight->GetTaps(), weight->GetSectionCount(),
                                            2.0 * kPi * f / src.GetSampleRate());
    }
    iirtest::Source src;
    TVRIIR8041* weight = nullptr;
    iirtest::Sink* sink = nullptr;
    int created = 0;
};

} // namespace

TEST(IIR8041Design, MatchesBilinearDesignAcrossFrames) {
    const auto& ref = weighttest::LoadReference();
    const auto cases = ref.Of("vib");
    // A fixed count, because an unreadable or shortened reference file would otherwise leave the
    // loop with fewer cases and still pass.
    ASSERT_EQ(cases.size(), 9u);
    for (const weighttest::Case* c : cases) {
        const std::string name = c->header[0];
        // Header field 0 is the name, 1 the type code and 2 the sample rate.
        VibChain chain(c->Num(2), static_cast<unsigned char>(c->Num(1)));
        ASSERT_EQ(chain.created, 1);
        ASSERT_TRUE(chain.weight->HasDesign()) << name;
        const std::vector<double>& taps = c->Row("taps");
        // Six values per section, b0 b1 b2 a0 a1 a2. The sizes must agree before the loop indexes
        // both lists.
        ASSERT_EQ(chain.weight->GetSectionCount() * 6, taps.size()) << name;
        // The tolerance is absolute for small taps and relative for large ones: 1e-12 for a tap of
        // 0, 3e-12 for a tap of -2.
        for (std::size_t i = 0; i < taps.size(); ++i)
            EXPECT_NEAR(chain.weight->GetTaps()[i], taps[i], 1e-12 * (1.0 + std::fabs(taps[i])))
                << name << " tap " << i;
        EXPECT_NEAR(chain.weight->GetGain(), c->Row("gain")[0], 1e-12 * c->Row("gain")[0]);
        // The frame sizes 37, 0, 1, 50 and 40 add up to the 128 input values, so the result
        // matches only if the delay line carries over each frame boundary, the empty frame
        // included.
        chain.src.DeliverInFrames(ref.input, weighttest::kFrameSizes);
        iirtest::ExpectClose(chain.sink->values, c->Row("output"), 1e-9, name);
    }
}

TEST(IIR8041Design, FollowsTheWeightingFunctions) {
    // Transition, step and gain of the standards (band limits excluded, as
    // instruments put those in front).
    const auto& ref = weighttest::LoadReference();
    int checked = 0;
    for (const weighttest::Case* c : ref.Of("vib")) {
        VibChain chain(c->Num(2), static_cast<unsigned char>(c->Num(1)));
        for (const auto& r : c->Rows("iso")) {
            // Each row holds a frequency and the expected magnitude, compared within 0.5 %: 0.8
            // may be off by 0.004.
            EXPECT_NEAR(chain.Response(r[0]), r[1], 0.005 * r[1])
                << c->header[0] << " at " << r[0] << " Hz";
            ++checked;
        }
    }
    // Rows() returns an empty list for a missing tag, so without this count the test could pass
    // having compared nothing.
    EXPECT_GT(checked, 70);
}

// The module reports the weighting's whole magnitude on top of what the chain
// in front of it reports, as the other filters do: here a band-limiting
// high-pass, as instruments put in front.
TEST(IIR8041Design, ReportsTheWeightingTimesTheChainInFront) {
    const auto& ref = weighttest::LoadReference();
    int checked = 0;
    for (const weighttest::Case* c : ref.Of("vib")) {
        const std::string name = c->header[0];
        iirtest::Source src(c->Num(2), 0.5);
        TVRHPIIR* hp = nullptr;
        ASSERT_EQ(VAZAutoConnect(hp, &src, 0.4, 4), 1);
        TVRIIR8041* weight = nullptr;
        // The weighting hangs below the high-pass, not the source, so its reported response has to
        // include the high-pass.
        ASSERT_EQ(VAZAutoConnect(weight, hp, static_cast<unsigned char>(c->Num(1))), 1);
        ASSERT_TRUE(weight->HasDesign()) << name;
        for (const auto& r : c->Rows("iso")) {
            const double f = r[0];
            const double front = hp->GetAmplitudeResponse(f);
            // The expected value is the product: a weighting of 0.5 behind a front response of 0.9
            // gives 0.45, within 0.00225.
            EXPECT_NEAR(weight->GetAmplitudeResponse(f), r[1] * front, 0.005 * r[1] * front)
                << name << " at " << f << " Hz";
            ++checked;
        }
        src.DisconnectAllChildModules();
    }
    EXPECT_GT(checked, 70);

    // Without a cascade for the rate it adds nothing of its own.
    weighttest::LogCapture log;
    // 2000 Hz is below the 4000 Hz that type 10 needs. The factory still returns 1 and a connected
    // module, only without a design.
    iirtest::Source src(2000.0, 0.5);
    TVRHPIIR* hp = nullptr;
    ASSERT_EQ(VAZAutoConnect(hp, &src, 0.4, 4), 1);
    TVRIIR8041* weight = nullptr;
    ASSERT_EQ(VAZAutoConnect(weight, hp, 10), 1);
    ASSERT_FALSE(weight->HasDesign());
    for (double f : {0.2, 1.0, 50.0})
        EXPECT_EQ(weight->GetAmplitudeResponse(f), hp->GetAmplitudeResponse(f)) << f;
    src.DisconnectAllChildModules();
}

TEST(IIR8041Design, GainAtZeroHertz) {
    struct DcCase {
        unsigned char type;
        double expected;
    };
    // Expected gains are squared frequency ratios where the weighting has a step, else 1. Type 6
    // gives 0.625 squared = 0.390625, and type 2 gives 1.024 times the same ratio squared = 0.4.
    const DcCase cases[] = {
        {2, 1.024 * (2.5 / 4.0) * (2.5 / 4.0)},
        {3, 1.0},
        {4, 1.0},
        {5, 1.0},
        {6, (0.0625 / 0.1) * (0.0625 / 0.1)},
        {7, 1.0},
        {9, (3.75 / 5.32) * (3.75 / 5.32)},
        {10, (2.37 / 3.35) * (2.37 / 3.35)},
        {12, 1.0},
    };
    for (const DcCase& c : cases) {
        // Type 7 is refused at 4000 Hz, so it alone runs at 8000 Hz.
        VibChain chain(c.type == 7 ? 8000.0 : 4000.0, c.type);
        // Sums of coefficients near 1 cancel at z = 1: a few digits go.
        EXPECT_NEAR(chain.Response(0.0), c.expected, 1e-7 * c.expected) << int(c.type);
    }
}

TEST(IIR8041Rules, TypesAndMinimumRates) {
    weighttest::LogCapture log;
    iirtest::Source src(4000.0, 10.0);
    // Built by hand, because the factory would already have set a type.
    auto* w = new TVRIIR8041;
    ASSERT_EQ(src.ConnectChildModule(w, kDouble), 0);
    // No type yet: -105, the rate not stored, nothing logged.
    EXPECT_EQ(w->SetSampleRate(4000.0), -105);
    // Refused codes are not stored: the type stays at 255, the value for none chosen.
    for (unsigned char bad : {0, 1, 8, 11, 13, 254}) {
        EXPECT_EQ(w->SetFilterType(bad), -100) << int(bad);
        EXPECT_EQ(w->GetFilterType(), 255);
    }
    EXPECT_FALSE(w->HasDesign());
    EXPECT_EQ(log.Errors(), 0u);

    struct RateCase {
        unsigned char type;
        double rate;
        int result;
    };
    // Pairs on either side of a minimum rate pin the limit: type 7 passes at 7999.9 Hz and fails
    // at 7999.8 Hz. A refused row after an accepted one also shows that the earlier cascade is
    // dropped.
    const RateCase rates[] = {
        {7, 7999.9, 0},     {7, 7999.8, -100}, {6, 40.0, 0},     {6, 39.9, -100},
        {10, 3999.0, -100}, {10, 4000.0, 0},   {4, 200000.0, 0},
    };
    for (const RateCase& r : rates) {
        // The source changes first, so that the type and rate steps below both meet the new rate.
        ASSERT_EQ(src.SetSampleRate(r.rate), 0);
        w->SetFilterType(r.type);
        EXPECT_EQ(w->SetSampleRate(r.rate), r.result) << int(r.type) << " at " << r.rate;
        EXPECT_EQ(w->HasDesign(), r.result == 0) << int(r.type) << " at " << r.rate;
    }
    src.DisconnectAllChildModules();
}

TEST(IIR8041Rules, RateChangeRedesigns) {
    const auto& ref = weighttest::LoadReference();
    VibChain chain(4000.0, 10);
    // A copy of both sections (2 x 6 taps), since the redesign below changes what GetTaps() shows.
    const std::vector<double> at4k(chain.weight->GetTaps(), chain.weight->GetTaps() + 12);
    // The same type again keeps taps and delay line.
    chain.src.Deliver(ref.input.data(), 64);
    EXPECT_EQ(chain.weight->SetFilterType(10), 0);
    chain.src.Deliver(ref.input.data() + 64, 64);
    // The reference is the same input in a single frame. Had the repeated type cleared the delay
    // line after 64 values, the second half would differ.
    VibChain whole(4000.0, 10);
    whole.src.Deliver(ref.input);
    iirtest::ExpectClose(chain.sink->values, whole.sink->values, 1e-15, "same type");

    ASSERT_EQ(chain.src.SetSampleRate(8000.0), 0);
    EXPECT_EQ(chain.weight->SetSampleRate(8000.0), 0);
    VibChain at8k(8000.0, 10);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(chain.weight->GetTaps()[i], at8k.weight->GetTaps()[i]) << i;
    // Tap 4 is a1 of the first section. It must differ between the rates, or the equality above
    // would also hold for taps that never changed.
    EXPECT_NE(chain.weight->GetTaps()[4], at4k[4]);
}

TEST(IIR8041Rules, TooLowRatePublishesNothingAndLogsOnce) {
    const auto& ref = weighttest::LoadReference();
    // Has to exist before the chain, whose constructor already triggers the error counted below.
    weighttest::LogCapture log;
    VibChain chain(2000.0, 10);
    EXPECT_EQ(chain.weight->GetFilterType(), 10);
    EXPECT_FALSE(chain.weight->HasDesign());
    EXPECT_EQ(log.Errors(), 1u);
    EXPECT_EQ(weighttest::LogCapture::Messages().front().source, 1);

    // The sink still runs once for the frame but receives no values.
    chain.src.Deliver(ref.input);
    EXPECT_EQ(chain.sink->frames, 1);
    EXPECT_TRUE(chain.sink->values.empty());

    // A designed cascade is released when the rate falls below the minimum.
    VibChain good(4000.0, 4);
    ASSERT_TRUE(good.weight->HasDesign());
    ASSERT_EQ(good.src.SetSampleRate(1000.0), 0);
    EXPECT_EQ(good.weight->SetSampleRate(1000.0), -100);
    EXPECT_FALSE(good.weight->HasDesign());
    // The count covers both chains: one error from the first, one from this rate drop.
    EXPECT_EQ(log.Errors(), 2u);
    good.src.Deliver(ref.input);
    EXPECT_TRUE(good.sink->values.empty());
    // Back above it, a new cascade for the new rate.
    ASSERT_EQ(good.src.SetSampleRate(5000.0), 0);
    EXPECT_EQ(good.weight->SetSampleRate(5000.0), 0);
    EXPECT_TRUE(good.weight->HasDesign());
    good.src.Deliver(ref.input);
    // The sink was empty until now, so its size shows one output per input from this frame alone.
    EXPECT_EQ(good.sink->values.size(), ref.input.size());
}

TEST(IIR8041Factory, ReusesTheSameWeighting) {
    iirtest::Source src(4000.0, 10.0);
    TVRIIR8041 *a = nullptr, *b = nullptr, *c = nullptr;
    EXPECT_EQ(VAZAutoConnect(a, &src, 10), 1);
    EXPECT_EQ(VAZAutoConnect(b, &src, 10), 0);
    EXPECT_EQ(a, b);
    // Reuse depends on the type: another weighting on the same source gets its own module.
    EXPECT_EQ(VAZAutoConnect(c, &src, 4), 1);
    EXPECT_NE(a, c);
    EXPECT_EQ(a->GetSampleRate(), 4000.0);
    EXPECT_EQ(c->GetType(), 330u);
    src.DisconnectAllChildModules();
}
