#include "Heartbeat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives a heartbeat on the manual clock through the message loop. The clock
// is installed before the heartbeat's timer exists.
class HeartBeatTest : public ::testing::Test {
protected:
    struct Call {
        int who;
        bool phase;
        long long atMs;
        friend bool operator==(const Call&, const Call&) = default;
        friend std::ostream& operator<<(std::ostream& os, const Call& c) {
            return os << "{" << c.who << ", " << c.phase << ", " << c.atMs << "}";
        }
    };

    void Make(int falseInterval, int trueInterval, int defaultLifetime, int startDelay) {
        beat_ =
            std::make_unique<HeartBeatT>(falseInterval, trueInterval, defaultLifetime, startDelay);
    }

    // A callback that records who was called with which phase, and when.
    HeartBeatCallbackT Recorder(int who) {
        return [this, who](bool phase) { calls_.push_back({who, phase, nowMs_}); };
    }

    // Lets ms pass in 10 ms steps, running the loop after each.
    void Run(long long ms) {
        for (long long t = 0; t < ms; t += 10) {
            clock_->AdvanceMs(10);
            nowMs_ += 10;
            ProcessMessages();
        }
    }

    ScopedManualClock clock_;
    std::unique_ptr<HeartBeatT> beat_;
    std::vector<Call> calls_;
    long long nowMs_ = 0;
};

TEST_F(HeartBeatTest, DefaultLifetimeGivesFivePhaseCallsAndAFinalFalse) {
    Make(500, 500, 3000, 100);
    EXPECT_EQ(beat_->register_callback(Recorder(1), 0), 1);
    Run(5000);
    const std::vector<Call> expected = {{1, true, 100},   {1, false, 600}, {1, true, 1100},
                                        {1, false, 1600}, {1, true, 2100}, {1, false, 2600}};
    EXPECT_EQ(calls_, expected);
}

TEST_F(HeartBeatTest, PhasesAlternateWithTheirOwnIntervals) {
    Make(300, 100, 1000, 50);
    beat_->register_callback(Recorder(1));
    // The first tick charges the false phase (300), not the start delay.
    beat_->register_callback(Recorder(2), 250);
    Run(1000);
    // After the start delay: true for 100 ms, false for 300 ms, forever.
    const std::vector<Call> expected = {{1, true, 50},  {2, false, 50},  {1, false, 150},
                                        {1, true, 450}, {1, false, 550}, {1, true, 850},
                                        {1, false, 950}};
    EXPECT_EQ(calls_, expected);
}

TEST_F(HeartBeatTest, LimitedEntryIsChargedTheEndedPhaseAndStopsTheTimer) {
    Make(500, 500, 3000, 100);
    beat_->register_callback(Recorder(1), 1200);
    Run(3000);
    // 1200 - 500 - 500 leaves 200; the third tick ends it although its phase is true.
    const std::vector<Call> expected = {{1, true, 100}, {1, false, 600}, {1, false, 1100}};
    EXPECT_EQ(calls_, expected);

    // The stopped timer starts again with the start delay and phase false.
    calls_.clear();
    EXPECT_EQ(beat_->register_callback(Recorder(2)), 2);
    Run(600);
    const std::vector<Call> restarted = {{2, true, 3100}, {2, false, 3600}};
    EXPECT_EQ(calls_, restarted);
}

TEST_F(HeartBeatTest, SecondRegistrationDoesNotRestartTheTimer) {
    Make(500, 500, 3000, 100);
    beat_->register_callback(Recorder(1));
    Run(300);
    beat_->register_callback(Recorder(2));
    Run(400);
    const std::vector<Call> expected = {{1, true, 100}, {1, false, 600}, {2, false, 600}};
    EXPECT_EQ(calls_, expected);
}

TEST_F(HeartBeatTest, DeregisteringTheLastEntryThenRegisteringStartsOver) {
    Make(500, 500, 3000, 100);
    const int a = beat_->register_callback(Recorder(1));
    const int b = beat_->register_callback(Recorder(2));
    Run(100); // phase is now true
    beat_->deregister_callback(a);
    beat_->deregister_callback(a); // unknown ids are ignored
    beat_->deregister_callback(99);
    Run(500);
    beat_->deregister_callback(b);
    Run(2000);
    const std::vector<Call> expected = {{1, true, 100}, {2, true, 100}, {2, false, 600}};
    EXPECT_EQ(calls_, expected);

    calls_.clear();
    EXPECT_EQ(beat_->register_callback(Recorder(3)), 3); // identifiers are not reused
    Run(100);
    const std::vector<Call> restarted = {{3, true, 2700}};
    EXPECT_EQ(calls_, restarted);
}

TEST_F(HeartBeatTest, RefreshExtendsLifetimeAndFallsBackToTheDefault) {
    Make(100, 100, 300, 100);
    const int id = beat_->register_callback(Recorder(1), 200);
    Run(100);                                     // 100 left
    EXPECT_TRUE(beat_->refresh_callback(id, -5)); // default: 300
    Run(1000);
    ASSERT_EQ(calls_.size(), 4u);
    EXPECT_EQ(calls_.back(), (Call{1, false, 400}));

    EXPECT_FALSE(beat_->refresh_callback(id, 1000)); // expired and gone
    EXPECT_FALSE(beat_->refresh_callback(0, 1000));
    EXPECT_FALSE(beat_->refresh_callback(-1, 1000));
}

TEST_F(HeartBeatTest, RegisterOrRefresh) {
    Make(100, 100, 300, 100);
    // Identifier 0 is never refreshed: each call registers anew.
    EXPECT_EQ(beat_->register_or_refresh_callback(0, Recorder(1), 1000), 1);
    EXPECT_EQ(beat_->register_or_refresh_callback(0, Recorder(2), 1000), 2);
    // A live identifier is refreshed; its callback stays the old one.
    EXPECT_EQ(beat_->register_or_refresh_callback(1, Recorder(3), 1000), 1);
    Run(100);
    const std::vector<Call> expected = {{1, true, 100}, {2, true, 100}};
    EXPECT_EQ(calls_, expected);
    EXPECT_EQ(beat_->register_or_refresh_callback(7, Recorder(4), 1000), 3);
}

TEST_F(HeartBeatTest, CallbacksMayChangeTheListDuringAPass) {
    Make(100, 100, 1000, 100);
    int b = 0;
    int self = 0;
    const int a = beat_->register_callback([&](bool phase) {
        calls_.push_back({1, phase, nowMs_});
        if (b != 0) {
            beat_->deregister_callback(b); // b comes later in this pass
            b = 0;
            beat_->register_callback(Recorder(3));
        }
    });
    b = beat_->register_callback(Recorder(2));
    self = beat_->register_callback([&](bool phase) {
        calls_.push_back({4, phase, nowMs_});
        beat_->deregister_callback(self);
        beat_->register_callback(Recorder(5));
    });
    Run(200);
    // b is not called once removed, the entry that removed itself is not
    // called again, and entries added during a pass wait for the next tick.
    const std::vector<Call> expected = {
        {1, true, 100}, {4, true, 100}, {1, false, 200}, {3, false, 200}, {5, false, 200}};
    EXPECT_EQ(calls_, expected);
    EXPECT_FALSE(beat_->refresh_callback(self, 100));
    EXPECT_TRUE(beat_->refresh_callback(a, 100));
}

TEST_F(HeartBeatTest, ExpiringEntryCannotBeRefreshedFromItsLastCall) {
    Make(100, 100, 1000, 100);
    int id = 0;
    std::vector<bool> refreshed;
    id = beat_->register_callback(
        [&](bool phase) {
            calls_.push_back({1, phase, nowMs_});
            refreshed.push_back(beat_->refresh_callback(id, 1000));
        },
        100);
    Run(500);
    EXPECT_EQ(calls_, (std::vector<Call>{{1, false, 100}}));
    EXPECT_EQ(refreshed, (std::vector<bool>{false}));
}

TEST_F(HeartBeatTest, DeregisteringEverythingDuringAPassIsSafe) {
    Make(100, 100, 1000, 100);
    std::vector<int> ids;
    ids.push_back(beat_->register_callback([&](bool phase) {
        calls_.push_back({1, phase, nowMs_});
        for (int id : ids) {
            beat_->deregister_callback(id);
        }
    }));
    ids.push_back(beat_->register_callback(Recorder(2)));
    Run(1000);
    EXPECT_EQ(calls_, (std::vector<Call>{{1, true, 100}}));
    // Later registrations start from the beginning again.
    beat_->register_callback(Recorder(3));
    Run(100);
    EXPECT_EQ(calls_.back(), (Call{3, true, 1100}));
}

TEST(VersionQueryTest, IntVersion) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"", -100},           {"1.9", 109},
        {"1.12", 101},        {"99.99", 9909},
        {"2", 200},           {"10", 1000},
        {"1.9.3", 109},       {"1.x", -100},
        {"1.", -100},         {".5", -100},
        {"x", -100},          {"1 .9", -100},
        {"1.-", -100},        {"21474836.4", 2147483604},
        {"21474837.0", -100}, {"2147483647", -100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetIntVersion(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(VersionQueryTest, WinVersionIsTheNewestKnownCode) {
    EXPECT_EQ(GetWinVersion(), 12);
}

} // namespace
