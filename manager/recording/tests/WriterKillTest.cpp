// A recording process killed at random moments leaves whole packets that
// verify, followed at most by a torn tail that the checker skips and never
// takes for data; the same holds for a file cut at any byte.
#include "Clock.h"
#include "HVKOutStreamer.h"
#include "TempDir.h"
#include "WriterTestKit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace writertest;

namespace {

// Accepted packets tile the file from its start, in sequence; whatever the
// checker refused lies behind them.
void ExpectWholePacketsThenTail(const RecordingT& r, const std::string& what) {
    std::uint64_t end = 0;
    for (std::size_t i = 0; i < r.Count(); ++i) {
        ASSERT_EQ(r.Position(i), end) << what << " packet " << i;
        EXPECT_EQ(r.Packet(i).Header.Sequence, i + 1) << what;
        end += r.Packet(i).Size();
    }
    EXPECT_EQ(r.scan.GoodEnd, end) << what;
    for (const auto& reject : r.scan.Rejects)
        EXPECT_GE(reject.Position, end) << what;
    EXPECT_EQ(r.scan.TornTail, r.bytes.size() > end) << what;
}

class WriterKillTest : public ::testing::Test {
protected:
    void SetUp() override { BuildStreamKeys(packettest::TestKeys()); }
    ScopedManualClock clock;
};

// One kill per run, at a moment drawn from the run's seed; compression
// alternates.
class WriterKillRunTest : public WriterKillTest, public ::testing::WithParamInterface<int> {};

TEST_P(WriterKillRunTest, KilledRecordingLeavesOnlyVerifiablePackets) {
    TempDirT dir("pxkill");
    KilledRecordingT killed = RecordAndKill(dir, GetParam());
    ASSERT_TRUE(killed.error.empty()) << killed.error;
    ASSERT_GT(killed.files.size(), killed.last.file);
    for (std::size_t n = 0; n < killed.files.size(); ++n) {
        RecordingT r = ReadRecording(killed.files[n]);
        std::string what = "file " + std::to_string(n);
        ExpectWholePacketsThenTail(r, what);
        // A file with a successor was closed before it was opened.
        if (n + 1 < killed.files.size()) {
            EXPECT_TRUE(r.Clean()) << what;
        }
        if (n == killed.last.file) {
            EXPECT_GE(r.scan.GoodEnd, killed.last.position) << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, WriterKillRunTest, ::testing::Values(15, 16, 17));

TEST_F(WriterKillTest, FileCutAtAnyByteKeepsThePacketsBeforeTheCut) {
    TempDirT dir("pxcut");
    {
        KillRigT rig;
        HVKOutStreamerT w(UnicodeString(dir.file("cut.hvk")));
        w.SetCompression(false);
        w.AddComment("Anfang", 4);
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(rig.Cycle(w), 0);
        w.Close();
    }
    RecordingT full = ReadRecording(dir.file("cut.hvk"));
    ASSERT_TRUE(full.Clean());
    std::vector<std::uint64_t> ends;
    for (std::size_t i = 0; i < full.Count(); ++i)
        ends.push_back(full.Position(i) + full.Packet(i).Size());

    std::mt19937 rng(4);
    std::vector<std::size_t> cuts = {0,
                                     1,
                                     3,
                                     4,
                                     19,
                                     20,
                                     static_cast<std::size_t>(ends[0]),
                                     static_cast<std::size_t>(ends[0]) + 1,
                                     full.bytes.size() - 1};
    for (int i = 0; i < 40; ++i)
        cuts.push_back(std::uniform_int_distribution<std::size_t>(0, full.bytes.size())(rng));
    for (std::size_t cut : cuts) {
        RecordingT r;
        r.bytes.assign(full.bytes.begin(), full.bytes.begin() + static_cast<long>(cut));
        HVKPacketCheckT checker(packettest::TestKeys());
        r.scan = ScanStream(r.bytes.data(), r.bytes.size(), checker);
        std::size_t whole = static_cast<std::size_t>(
            std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin());
        EXPECT_EQ(r.Count(), whole) << "cut at " << cut;
        ExpectWholePacketsThenTail(r, "cut at " + std::to_string(cut));
    }
}

} // namespace
