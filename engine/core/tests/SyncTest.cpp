#include "EngineTestSupport.h"
#include "TestModules.h"
#include "VAZSync.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using vaz_test::kDouble;

// A decimator: keeps every factor-th sample of its parent. Its phase is the
// position inside the factor; two decimators with one factor may share it.
class Decimator : public VAZSyncModuleT<TestModule, SyncTypeModuleT<VAZ_SYNC_DECIMATOR>> {
public:
    Decimator(EventLogT& log, std::string name, int factor)
        : VAZSyncModuleT(log, std::move(name), VAZModuleType::VAZDown), factor(factor) {
        SetNativeInput(VAZ_DT_DOUBLE);
        SetNativeOutput(VAZ_DT_DOUBLE);
    }
    int SignalProcessing() override {
        const int r = VAZModule::SignalProcessing();
        if (r < 0)
            return r;
        kept.clear();
        const auto* in = static_cast<const double*>(GetParentsOutBuffer(VAZ_DT_DOUBLE));
        for (unsigned int i = 0; in && i < GetParentsOBNumValuesAvailable(); ++i) {
            if (position == 0)
                kept.push_back(in[i]);
            position = (position + 1) % factor;
        }
        OBNumValuesAvailable = static_cast<unsigned int>(kept.size());
        TriggerConnectedModules();
        return 0;
    }
    bool HasCompatibleParameters(SyncModuleT* other) override {
        auto* d = dynamic_cast<Decimator*>(other);
        return d != nullptr && d->factor == factor;
    }
    int UpdateSyncTo(SyncModuleT* other) override {
        auto* d = dynamic_cast<Decimator*>(other);
        updatedFrom.push_back(d);
        if (d)
            position = d->position;
        return 0;
    }

    int factor;
    int position = 0;
    std::vector<double> kept;
    std::vector<Decimator*> updatedFrom;
};

// A source of consecutive sample numbers.
class Counter : public TestModule {
public:
    explicit Counter(EventLogT& log) : TestModule(log, "in", VAZModuleType::VAZInput) {
        SetSampleRate(7);
        SetFrameRate(1);
        AddOutBuffer(VAZ_DT_DOUBLE);
    }
    // One acquisition pass: synchronisation, then a frame of 7 samples.
    void Pass() {
        DistributeSynchronize();
        auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_DOUBLE));
        for (int i = 0; i < 7; ++i)
            out[i] = next++;
        SetOBNumValuesAvailable(7);
        SignalProcessing();
    }
    int next = 0;
};

class SyncTest : public ::testing::Test {
protected:
    SyncTest() { SyncManagerT::StartUp(); }
    ~SyncTest() override {
        in.DisconnectAllChildModules();
        SyncManagerT::ShutDown();
    }
    Decimator* Add(const std::string& name, int factor) {
        auto* d = new Decimator(log, name, factor);
        in.ConnectChildModule(d, kDouble);
        d->AddOutBuffer(VAZ_DT_DOUBLE);
        return d;
    }
    SyncManagerT& registry() { return *SyncModuleT::manager; }

    EventLogT log;
    Counter in{log};
};

TEST_F(SyncTest, FirstOfItsKindFindsNoPartner) {
    Decimator* a = Add("a", 3);
    ASSERT_EQ(0, a->RequireSyncing());
    EXPECT_TRUE(registry().DoesModuleExist(VAZ_SYNC_DECIMATOR, a));
    EXPECT_EQ(nullptr, a->GetSyncGroup());
    in.Pass();
    in.Pass();
    EXPECT_TRUE(a->updatedFrom.empty());
    EXPECT_TRUE(registry().Groups(VAZ_SYNC_DECIMATOR).empty());
}

TEST_F(SyncTest, LateDecimatorTakesOverThePhaseOfTheRunningOne) {
    Decimator* a = Add("a", 3);
    a->RequireSyncing();
    in.Pass(); // 7 samples: a's position is now 1

    Decimator* b = Add("b", 3);
    ASSERT_EQ(0, b->RequireSyncing());
    // A new group holding only the waiting module; the running one knows it.
    auto* group = b->GetSyncGroup();
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(group, a->GetSyncGroup());
    EXPECT_EQ(SyncModuleT::GroupT{b}, *group);
    EXPECT_TRUE(b->updatedFrom.empty());

    // The next pass: the running one hands its phase over, and both keep the
    // same samples from then on.
    in.Pass();
    EXPECT_EQ(std::vector<Decimator*>{a}, b->updatedFrom);
    EXPECT_EQ(a->kept, b->kept);
    EXPECT_EQ((std::vector<double>{9, 12}), b->kept);

    // All members run: the group is emptied and kept for reuse.
    in.Pass();
    EXPECT_EQ(a->kept, b->kept);
    EXPECT_EQ(nullptr, b->GetSyncGroup());
    EXPECT_EQ(group, a->GetSyncGroup());
    EXPECT_TRUE(group->empty());
    EXPECT_EQ(1u, registry().Groups(VAZ_SYNC_DECIMATOR).size());
    in.Pass();
    EXPECT_EQ(1u, b->updatedFrom.size());
    EXPECT_EQ(a->kept, b->kept);

    // A third one reuses the empty group.
    Decimator* c = Add("c", 3);
    c->RequireSyncing();
    EXPECT_EQ(group, c->GetSyncGroup());
    in.Pass();
    EXPECT_EQ(a->kept, c->kept);
}

TEST_F(SyncTest, WithoutSynchronisationPhasesDiffer) {
    Decimator* a = Add("a", 3);
    in.Pass();
    Decimator* b = Add("b", 3);
    in.Pass();
    EXPECT_NE(a->kept, b->kept);
}

TEST_F(SyncTest, IncompatibleModulesNeverShareAGroup) {
    Decimator* a = Add("a", 3);
    a->RequireSyncing();
    Decimator* b = Add("b", 4);
    b->RequireSyncing();
    EXPECT_EQ(nullptr, a->GetSyncGroup());
    EXPECT_EQ(nullptr, b->GetSyncGroup());

    // Two waiting threes join one group; the four stays out of it.
    Decimator* c = Add("c", 3);
    c->RequireSyncing();
    ASSERT_NE(nullptr, c->GetSyncGroup());
    EXPECT_EQ((SyncModuleT::GroupT{a, c}), *c->GetSyncGroup());
    Decimator* d = Add("d", 4);
    d->RequireSyncing();
    EXPECT_NE(c->GetSyncGroup(), d->GetSyncGroup());
    EXPECT_EQ((SyncModuleT::GroupT{b, d}), *d->GetSyncGroup());
}

TEST_F(SyncTest, DestroyingAWaitingMemberMakesTheOthersLookAgain) {
    // a and b wait in one group; a starts running before anyone handed over.
    Decimator* a = Add("a", 3);
    a->RequireSyncing();
    Decimator* b = Add("b", 3);
    b->RequireSyncing();
    Decimator* c = Add("c", 3);
    c->RequireSyncing();
    auto* group = a->GetSyncGroup();
    ASSERT_EQ(3u, group->size());
    a->position = 2;
    a->SetOBNumValuesAvailable(1);

    c->DisconnectFromParent();
    delete c;
    // b found its group again and took a's phase at once.
    EXPECT_EQ(std::vector<Decimator*>{a}, b->updatedFrom);
    EXPECT_EQ(2, b->position);
    EXPECT_FALSE(registry().DoesModuleExist(VAZ_SYNC_DECIMATOR, c));
    EXPECT_EQ(0u, group->count(c));
}

TEST_F(SyncTest, UnregisteredMemberIsDroppedAndNotAligned) {
    Decimator* a = Add("a", 3);
    a->RequireSyncing();
    in.Pass();
    Decimator* b = Add("b", 3);
    b->RequireSyncing();
    ASSERT_EQ(0, b->UnregisterSyncing());
    EXPECT_FALSE(registry().DoesModuleExist(VAZ_SYNC_DECIMATOR, b));
    EXPECT_EQ(nullptr, b->GetSyncGroup());
    in.Pass();
    EXPECT_TRUE(b->updatedFrom.empty());
}

TEST_F(SyncTest, SyncTypeOutsideTheRangeIsRefused) {
    class Odd : public SyncTypeModuleT<5> {
    public:
        bool HasSyncInfo() override { return false; }
        int UpdateSyncTo(SyncModuleT*) override { return 0; }
        bool HasCompatibleParameters(SyncModuleT*) override { return true; }
    } odd;
    EXPECT_EQ(-100, odd.RequireSyncing());
    EXPECT_EQ(-100, registry().SynchronizeMe(&odd));
    EXPECT_FALSE(registry().DoesModuleExist(5, &odd));
    EXPECT_FALSE(registry().DoesModuleExist(-1, &odd));
}

TEST(SyncRegistryTest, WithoutRegistryNothingHappens) {
    EventLogT log;
    ASSERT_EQ(nullptr, SyncModuleT::manager);
    auto a = std::make_unique<Decimator>(log, "a", 2);
    EXPECT_EQ(-100, a->RequireSyncing());
    a->SetOBNumValuesAvailable(1);
    EXPECT_EQ(0, a->TryToSync());
    EXPECT_EQ(0, a->UnregisterSyncing());

    // Modules that outlive the registry leave nothing behind when destroyed.
    SyncManagerT::StartUp();
    auto b = std::make_unique<Decimator>(log, "b", 2);
    b->RequireSyncing();
    a->RequireSyncing();
    SyncManagerT::ShutDown();
    EXPECT_EQ(nullptr, SyncModuleT::manager);
    EXPECT_EQ(0, b->Synchronize());
    b.reset();
    a.reset();
    EXPECT_EQ(0, log.live);
}

} // namespace
