/*
 * Checks two decimators by pushing short, hand-built frames from a source through the module into
 * a recording sink. The float one picks samples at a factor derived from rate, cut-off and order,
 * while the digital one is given its factor and merges the words in between. Both carry a phase
 * from block to block, so most expectations depend on the passes made earlier in the same test.
 * The last test covers the connect helpers, which reuse a decimator whose settings match or create
 * another.
 */
#include "DecimTestSupport.h"
#include "VAZDecimator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct DownFactorCase {
    double fs, fc;
    unsigned char order;
    int factor;
};

// The in-range rows fit floor(fs / (2 * fc * 10^(4/order))), where 10^(4/order) is the distance
// from fc at which a Butterworth slope reaches 80 dB. For 25000, 100, 4 that is 25000 / 2000 =
// 12.5, so 12. Rates, cut-offs or orders outside the accepted range give 1, meaning no reduction.
TEST(VAZDownStatics, DownFactorFollowsThe80dBRule) {
    const DownFactorCase cases[] = {
        {25000, 100, 2, 1},  {25000, 100, 4, 12}, {25000, 100, 8, 39},
        {2500, 80, 14, 8},   {1000, 50, 8, 3},    {0.5, 100, 4, 1},
        {25000, 0.05, 4, 1}, {25000, 100, 0, 1},  {25000, 100, 101, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VAZDown::GetDownFactor(c.fs, c.fc, c.order), c.factor)
            << c.fs << " " << c.fc << " " << int(c.order);
    // 25000 / 12. A negative rate yields 0, while 0.5 comes back undivided because its factor is
    // 1.
    EXPECT_NEAR(VAZDown::GetSampleRate(25000, 100, 4), 2083.333333, 1e-6);
    EXPECT_EQ(VAZDown::GetSampleRate(-1, 100, 4), 0.0);
    EXPECT_EQ(VAZDown::GetSampleRate(0.5, 100, 4), 0.5);
}

class VAZDownTest : public ::testing::Test {
protected:
    // 1000 Hz in frames of 10: an order-8 filter at 50 Hz gives factor 3.
    VAZDownTest() : source(1000, 100) {
        down = new VAZDown();
        EXPECT_EQ(source.ConnectChildModule(down, VAZDataTypeBit(VAZ_DT_FLOAT)), 0);
        EXPECT_EQ(down->SetCutOffFrequency(50), 0);
        EXPECT_EQ(down->SetFilterOrder(8), 0);
        sink = decimtest::Sink::Under(*down, VAZ_DT_FLOAT);
    }
    decimtest::Source source;
    // Raw pointers without a delete: both modules belong to the source's subtree and go when it is
    // destroyed.
    VAZDown* down;
    decimtest::Sink* sink;
};

TEST_F(VAZDownTest, KeepsEveryFactorthValueAcrossBlocks) {
    EXPECT_EQ(down->GetDownFactor(), 3);
    EXPECT_NEAR(down->GetSampleRate(), 1000.0 / 3, 1e-9);
    // Ten is not a multiple of three, so the kept positions shift per block: after 9, two values
    // are skipped and the next block starts at 12. Exact comparison works because no filtering is
    // applied and small integers are exact in float.
    const std::vector<std::vector<double>> expected = {
        {0, 3, 6, 9}, {12, 15, 18}, {21, 24, 27}, {30, 33, 36, 39}};
    for (const auto& e : expected) {
        source.PassCount(10);
        EXPECT_EQ(sink->last, e);
    }
    EXPECT_EQ(sink->runs, 4);
}

TEST_F(VAZDownTest, SettersRefuseBadValuesAndResetThePhase) {
    EXPECT_EQ(down->SetCutOffFrequency(0.05), -100);
    EXPECT_EQ(down->SetFilterOrder(0), -100);
    EXPECT_EQ(down->SetFilterOrder(101), -100);
    EXPECT_EQ(down->GetCutOffFrequency(), 50.0);
    EXPECT_EQ(down->GetFilterOrder(), 8);

    source.PassCount(10);
    // The phase counts the values still to skip before the next kept one: here 10 and 11.
    EXPECT_EQ(down->GetPhase(), 2);
    // The same cut-off changes nothing; the same order reconfigures.
    EXPECT_EQ(down->SetCutOffFrequency(50), 0);
    EXPECT_EQ(down->GetPhase(), 2);
    EXPECT_EQ(down->SetFilterOrder(8), 0);
    EXPECT_EQ(down->GetPhase(), 0);
    source.PassCount(10);
    // With the phase back at 0 the block's first value is kept; a surviving phase of 2 would have
    // given 12, 15, 18.
    EXPECT_EQ(sink->last, (std::vector<double>{10, 13, 16, 19}));

    // A new order changes factor and rate; a bad rate is refused.
    EXPECT_EQ(down->SetFilterOrder(4), 0);
    EXPECT_EQ(down->GetDownFactor(), 1);
    EXPECT_EQ(down->GetSampleRate(), 1000.0);
    EXPECT_EQ(down->SetSampleRate(0.5), -100);
}

TEST_F(VAZDownTest, EmptyAndShortBlocks) {
    source.PassCount(10);
    ASSERT_EQ(sink->runs, 1);
    // Nothing arrives: the previous count stays, no child runs.
    source.Pass(nullptr, 0);
    EXPECT_EQ(down->GetOBNumValuesAvailable(), 4u);
    EXPECT_EQ(sink->runs, 1);
    // Phase 2 after the first block: one value yields nothing, and the child
    // still runs.
    source.PassCount(1);
    EXPECT_EQ(down->GetOBNumValuesAvailable(), 0u);
    EXPECT_EQ(sink->runs, 2);
    EXPECT_EQ(down->GetPhase(), 1);
}

TEST(VAZDownRates, RefusedOwnRateKeepsThePreviousOne) {
    decimtest::Source source(2, 1);
    auto* down = new VAZDown();
    ASSERT_EQ(source.ConnectChildModule(down, VAZDataTypeBit(VAZ_DT_FLOAT)), 0);
    EXPECT_EQ(down->GetSampleRate(), 2.0);
    // Factor 8 would give 0.25 Hz, below what the base accepts.
    EXPECT_EQ(down->SetCutOffFrequency(0.1), 0);
    EXPECT_EQ(down->SetFilterOrder(100), 0);
    // The new factor is stored even though the rate it implies is refused, so rate and factor no
    // longer correspond here.
    EXPECT_EQ(down->GetDownFactor(), VAZDown::GetDownFactor(2, 0.1, 100));
    EXPECT_GT(down->GetDownFactor(), 2);
    EXPECT_EQ(down->GetSampleRate(), 2.0);
}

class VAZDigitalDownTest : public ::testing::Test {
protected:
    VAZDigitalDownTest() : source(1000, 100, VAZ_DT_DIGITAL) {
        down = new VAZDigitalDown();
        EXPECT_EQ(source.ConnectChildModule(down, VAZDataTypeBit(VAZ_DT_DIGITAL)), 0);
        sink = decimtest::Sink::Under(*down, VAZ_DT_DIGITAL);
    }
    decimtest::Source source;
    VAZDigitalDown* down;
    decimtest::Sink* sink;
};

TEST_F(VAZDigitalDownTest, OrsTheWordsSinceThePreviousOutput) {
    ASSERT_EQ(down->SetDownFactor(4), 0);
    EXPECT_EQ(down->GetSampleRate(), 250.0);
    source.Pass({1, 2, 4, 8, 16, 32, 64, 128, 256});
    // The first word is output alone, then each output ORs four: 2|4|8|16 = 30 and 32|64|128|256 =
    // 480. Three words are then still due.
    EXPECT_EQ(sink->last, (std::vector<double>{1, 30, 480}));
    // A pulse in the middle of the next group survives; the 16-bit top bit
    // too.
    source.Pass({0, 0x8000, 0, 0, 0, 0});
    EXPECT_EQ(sink->last, (std::vector<double>{0x8000}));
    // The output fell on the fourth word and two more followed, leaving one of four to go.
    EXPECT_EQ(down->GetPhase(), 1);
}

TEST_F(VAZDigitalDownTest, FactorOneCopiesAndBadFactorsAreRefused) {
    EXPECT_EQ(down->SetDownFactor(0), -100);
    EXPECT_EQ(down->SetDownFactor(-3), -100);
    ASSERT_EQ(down->SetDownFactor(1), 0);
    source.Pass({5, 0, 65535, 7});
    EXPECT_EQ(sink->last, (std::vector<double>{5, 0, 65535, 7}));
    // Reconfiguring empties the accumulator and restarts the phase.
    ASSERT_EQ(down->SetDownFactor(3), 0);
    source.Pass({1, 2});
    EXPECT_EQ(sink->last, (std::vector<double>{1}));
    ASSERT_EQ(down->SetDownFactor(3), 0);
    source.Pass({4, 8, 16, 32});
    // The pending 2 is dropped and 4 is output at once, then 8|16|32 = 56. Without the reset the
    // first output would be 2|4|8 = 14.
    EXPECT_EQ(sink->last, (std::vector<double>{4, 56}));
}

TEST_F(VAZDigitalDownTest, EmptyAndShortBlocks) {
    ASSERT_EQ(down->SetDownFactor(4), 0);
    source.Pass({1});
    ASSERT_EQ(sink->runs, 1);
    source.Pass(nullptr, 0);
    EXPECT_EQ(down->GetOBNumValuesAvailable(), 1u);
    EXPECT_EQ(sink->runs, 1);
    source.Pass({2, 4});
    // After the 1, three words are due; two arrive, so the count drops to 0 but the sink still
    // runs, unlike on the empty pass.
    EXPECT_EQ(down->GetOBNumValuesAvailable(), 0u);
    EXPECT_EQ(sink->runs, 2);
}

TEST(DecimatorFactories, ReuseOnlyExactMatches) {
    decimtest::ScopedSyncManager registry;
    decimtest::Source analog(25000, 10);
    VAZDown* a = nullptr;
    VAZDown* b = nullptr;
    // The helper returns 1 when it creates a module, 0 when it hands back an existing one and -100
    // on refusal.
    EXPECT_EQ(VAZAutoConnect(a, &analog, 100.0, 4), 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetDownFactor(), 12);
    EXPECT_EQ(a->GetParent(), &analog);
    EXPECT_EQ(VAZAutoConnect(b, &analog, 100.0, 4), 0);
    EXPECT_EQ(b, a);
    // The cut-off is compared without tolerance: a difference of 0.000001 Hz is enough for a
    // separate module.
    EXPECT_EQ(VAZAutoConnect(b, &analog, 100.000001, 4), 1);
    EXPECT_NE(b, a);
    EXPECT_EQ(VAZAutoConnect(b, &analog, 100.0, 5), 1);
    EXPECT_NE(b, a);
    EXPECT_EQ(VAZAutoConnect(b, nullptr, 100.0, 4), -100);
    // A refused call also clears the caller's pointer, which still held the order-5 module.
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(SyncModuleT::manager->Registered(VAZ_SYNC_DECIMATOR).count(a), 1u);

    decimtest::Source digital(25000, 10, VAZ_DT_DIGITAL);
    VAZDigitalDown* d = nullptr;
    VAZDigitalDown* e = nullptr;
    EXPECT_EQ(VAZAutoConnect(d, &digital, 12), 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetDownFactor(), 12);
    EXPECT_EQ(VAZAutoConnect(e, &digital, 12), 0);
    EXPECT_EQ(e, d);
    EXPECT_EQ(VAZAutoConnect(e, &digital, 6), 1);
    EXPECT_NE(e, d);
}

} // namespace
