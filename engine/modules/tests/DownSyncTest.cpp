#include "DecimTestSupport.h"
#include "VAZDecimCascade.h"
#include "VAZDecimator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class DownSyncTest : public ::testing::Test {
protected:
    // Declared first: outlives the sources and their modules.
    decimtest::ScopedSyncManager registry;
    // Two channels of one front end: 1000 Hz in frames of 10.
    decimtest::Source a{1000, 100};
    decimtest::Source b{1000, 100};

    static VAZDown* Down(decimtest::Source& s, double fc = 50, unsigned char order = 8) {
        VAZDown* d = nullptr;
        EXPECT_EQ(VAZAutoConnect(d, &s, fc, order), 1);
        decimtest::Sink::Under(*d, VAZ_DT_FLOAT);
        return d;
    }
    void Passes(int count, unsigned int n = 10) {
        for (int i = 0; i < count; ++i) {
            a.PassCount(n);
            b.PassCount(n);
        }
    }
};

TEST_F(DownSyncTest, CompatibilityNeedsFamilyFactorAndRate) {
    // Factor 3 everywhere at 1000 Hz.
    VAZDown* down = Down(a);
    auto* digital = new VAZDigitalDown();
    ASSERT_EQ(b.ConnectChildModule(digital, VAZDataTypeBit(VAZ_DT_DIGITAL)), 0);
    ASSERT_EQ(digital->SetDownFactor(3), 0);
    TVRTPIIRd* iir = nullptr;
    ASSERT_EQ(VAZAutoConnect(iir, &a, 50.0, 8), 1);
    ASSERT_EQ(iir->GetDownFactor(), 3);
    auto* fir = new TVRTPFIRd();
    ASSERT_EQ(b.ConnectChildModule(fir, VAZDataTypeBit(VAZ_DT_DOUBLE)), 0);
    // Cut-off 10 Hz at 1000 Hz: factor 32.
    ASSERT_EQ(fir->GetDownFactor(), 32);

    EXPECT_TRUE(down->HasCompatibleParameters(digital));
    EXPECT_TRUE(digital->HasCompatibleParameters(down));
    // Other families never, even at the same factor and rate.
    EXPECT_FALSE(down->HasCompatibleParameters(iir));
    EXPECT_FALSE(iir->HasCompatibleParameters(digital));
    ASSERT_EQ(digital->SetDownFactor(32), 0);
    ASSERT_EQ(digital->GetSampleRate(), fir->GetSampleRate());
    EXPECT_FALSE(fir->HasCompatibleParameters(digital));
    EXPECT_FALSE(digital->HasCompatibleParameters(fir));

    // Same factor, rates apart by a hair below and above 0.001 %.
    struct RateCase {
        double rate;
        bool compatible;
    } cases[] = {{1000.0 * (1 + 0.99e-5), true}, {1000.0 * (1 + 1.01e-5), false}};
    for (const auto& c : cases) {
        decimtest::Source other(c.rate, 100);
        VAZDown* d = Down(other);
        ASSERT_EQ(d->GetDownFactor(), 3);
        EXPECT_EQ(d->HasCompatibleParameters(down), c.compatible) << c.rate;
    }
    // Same rate, other factor.
    VAZDown* six = Down(b, 25, 8);
    ASSERT_EQ(six->GetDownFactor(), 6);
    EXPECT_FALSE(six->HasCompatibleParameters(down));
}

TEST_F(DownSyncTest, LateDecimatorTakesOverThePhaseBeforeItsFirstBlock) {
    VAZDown* running = Down(a);
    Passes(1, 10);
    Passes(1, 7);
    // 17 values kept 0, 3, ..., 15: the next block starts at position 1.
    ASSERT_EQ(running->GetPhase(), 1);
    ASSERT_TRUE(running->HasSyncInfo());

    // The newcomer joins a group that the running module serves; the phase
    // arrives with the next synchronisation pass, before the first block.
    VAZDown* late = Down(b);
    EXPECT_EQ(late->GetPhase(), 0);
    ASSERT_NE(late->GetSyncGroup(), nullptr);
    a.DistributeSynchronize();
    EXPECT_EQ(late->GetPhase(), 1);
    auto* lateSink = static_cast<decimtest::Sink*>(late->GetConnectedModuleList().front().module);
    auto* runningSink =
        static_cast<decimtest::Sink*>(running->GetConnectedModuleList().front().module);
    for (unsigned int n : {10u, 4u, 9u, 10u}) {
        Passes(1, n);
        EXPECT_EQ(lateSink->last, runningSink->last);
    }
    EXPECT_FALSE(lateSink->values.empty());
    // Everyone has sync information now: the group has dissolved.
    EXPECT_EQ(late->GetSyncGroup(), nullptr);
    ASSERT_NE(running->GetSyncGroup(), nullptr);
    EXPECT_TRUE(running->GetSyncGroup()->empty());
}

TEST_F(DownSyncTest, HandOverHappensInTheSynchronisationPass) {
    VAZDown* running = Down(a);
    VAZDown* late = Down(b);
    // Both without sync information: grouped, nothing copied.
    ASSERT_NE(late->GetSyncGroup(), nullptr);
    EXPECT_EQ(late->GetSyncGroup(), running->GetSyncGroup());
    // Only one channel runs for a cycle (the other delivers nothing).
    a.PassCount(10);
    b.Pass(nullptr, 0);
    ASSERT_EQ(running->GetPhase(), 2);
    EXPECT_EQ(late->GetPhase(), 0);
    EXPECT_FALSE(late->HasSyncInfo());
    // The next synchronisation hands the phase over before the frame.
    a.DistributeSynchronize();
    EXPECT_EQ(late->GetPhase(), 2);
}

TEST_F(DownSyncTest, IncompatibleNewcomersKeepPhaseZero) {
    Down(a);
    Passes(1, 7);
    VAZDown* other = Down(b, 25, 8); // factor 6
    decimtest::Source slow(999.9, 100);
    VAZDown* offRate = Down(slow); // factor 3 at another rate
    Passes(1, 7);
    slow.PassCount(7);
    EXPECT_EQ(other->GetPhase(), (0 - 7 + 6 * 2) % 6);
    EXPECT_EQ(offRate->GetPhase(), 2);
}

TEST_F(DownSyncTest, DecimatorsCreatedTogetherStayAligned) {
    VAZDown* first = Down(a);
    VAZDown* second = Down(b);
    for (unsigned int n : {7u, 10u, 5u}) {
        Passes(1, n);
        EXPECT_EQ(first->GetPhase(), second->GetPhase());
        EXPECT_EQ(first->GetOBNumValuesAvailable(), second->GetOBNumValuesAvailable());
    }
}

TEST_F(DownSyncTest, ShortBlockGivesNoSyncInfo) {
    VAZDown* down = Down(a, 25, 8); // factor 6
    a.PassCount(10);
    EXPECT_TRUE(down->HasSyncInfo());
    a.PassCount(1); // phase 2: nothing kept
    EXPECT_FALSE(down->HasSyncInfo());
}

TEST_F(DownSyncTest, DestroyedMemberLeavesGroupAndRegistry) {
    VAZDown* first = Down(a);
    VAZDown* second = Down(b);
    decimtest::Source c(1000, 100);
    VAZDown* third = Down(c);
    SyncModuleT::GroupT* group = first->GetSyncGroup();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->size(), 3u);

    // Removing the consumer dissolves the chain up to the channel.
    VAZModule* sink = second->GetConnectedModuleList().front().module;
    ASSERT_EQ(second->DisconnectMe(sink), 1);
    delete sink;
    delete second;
    EXPECT_EQ(group->count(second), 0u);
    EXPECT_EQ(SyncModuleT::manager->Registered(VAZ_SYNC_DECIMATOR).count(second), 0u);
    EXPECT_EQ(b.GetNumConnected(), 0u);

    for (int i = 0; i < 3; ++i) {
        a.PassCount(7);
        c.PassCount(7);
        EXPECT_EQ(first->GetPhase(), third->GetPhase());
    }
}

TEST(DownSyncMixIn, UpdateSyncToCopiesThePhase) {
    decimtest::ScopedSyncManager registry;
    decimtest::Source s(1000, 100);
    auto* x = new VAZDown();
    auto* y = new VAZDigitalDown();
    ASSERT_EQ(s.ConnectChildModule(x, VAZDataTypeBit(VAZ_DT_FLOAT)), 0);
    ASSERT_EQ(s.ConnectChildModule(y, VAZDataTypeBit(VAZ_DT_DIGITAL)), 0);
    ASSERT_EQ(x->SetFilterOrder(8), 0);
    ASSERT_EQ(x->SetCutOffFrequency(50), 0);
    ASSERT_EQ(y->SetDownFactor(3), 0);
    EXPECT_EQ(x->GetSyncType(), 0);
    s.PassCount(10);
    ASSERT_EQ(x->GetPhase(), 2);
    ASSERT_EQ(y->GetPhase(), 2);
    ASSERT_EQ(y->SetDownFactor(3), 0);
    ASSERT_EQ(y->GetPhase(), 0);
    EXPECT_EQ(y->UpdateSyncTo(x), 0);
    EXPECT_EQ(y->GetPhase(), 2);
}

} // namespace
