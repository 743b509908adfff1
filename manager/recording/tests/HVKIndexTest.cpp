#include "HVKIndex.h"
#include "HVKRecords.h"

#include "PacketTestKit.h"

#include <gtest/gtest.h>

using namespace packettest;

TEST(NavigationDataTest, EntriesByPacketType) {
    NavigationDataT nav;
    // Sample data packets: at most one entry per 8000 ticks.
    const std::uint64_t dataTimes[] = {1000, 5000, 8999, 9000, 9001, 30000};
    for (std::uint64_t t : dataTimes) {
        nav.AddEntry(HVK::ptData, t, t * 10, 0);
    }
    ASSERT_EQ(nav.DataEntries().size(), 3u);
    EXPECT_EQ(nav.DataEntries()[0].Time, 1000u);
    EXPECT_EQ(nav.DataEntries()[1].Time, 9000u);
    EXPECT_EQ(nav.DataEntries()[2].Time, 30000u);
    EXPECT_EQ(nav.NextDataTime(), 38000u);

    nav.AddEntry(HVK::ptDescription, 7, 70, 3);
    nav.AddEntry(HVK::ptDescription, 8, 80, 2);
    ASSERT_EQ(nav.DescriptionEntries().size(), 2u);
    EXPECT_EQ(nav.DescriptionEntries()[1].Kind, 2);

    const std::uint8_t others[] = {
        HVK::ptStreamStart, HVK::ptAmplitude, HVK::ptEmpty, HVK::ptComments, 2, 200};
    for (std::uint8_t type : others) {
        nav.AddEntry(type, 1, 100 + type, 0);
    }
    EXPECT_EQ(nav.OtherEntries().size(), 6u);
    nav.AddEntry(HVK::ptIndex, 1, 5555, 0);
    EXPECT_EQ(nav.LastIndexPosition(), 5555u);
    EXPECT_EQ(nav.OtherEntries().size(), 6u);

    // A stream start forgets the last index and the data interval, not the
    // entries.
    nav.StartStream();
    EXPECT_EQ(nav.LastIndexPosition(), 0u);
    EXPECT_EQ(nav.NextDataTime(), 0u);
    EXPECT_EQ(nav.DataEntries().size(), 3u);
    nav.AddEntry(HVK::ptData, 2, 20, 0);
    EXPECT_EQ(nav.DataEntries().size(), 4u);
    nav.ClearEntries();
    EXPECT_TRUE(nav.DataEntries().empty() && nav.DescriptionEntries().empty() &&
                nav.OtherEntries().empty());
}

TEST(NavigationDataTest, IndexRecordsCountBackFromTheIndexPacket) {
    NavigationDataT nav;
    nav.AddEntry(HVK::ptStreamStart, 100, 0, 0);
    nav.AddEntry(HVK::ptDescription, 100, 60, 3);
    nav.AddEntry(HVK::ptData, 100, 300, 0);
    nav.AddEntry(HVK::ptData, 600, 700, 0); // inside the data interval
    nav.AddEntry(HVK::ptAmplitude, 600, 900, 0);

    // T = 1100, P = 1000; 29 bytes of pending records come first.
    PacketPoolT pool;
    nav.AddIndexRecords(pool, 1100, 1000, 29);
    ASSERT_EQ(pool.Count(), 4u);
    const std::uint8_t types[] = {15, 14, 16, 13};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pool[i].Type, types[i]);
        EXPECT_EQ(pool[i].FirstTag, 0u);
        EXPECT_EQ(pool[i].SecondTag, 0u);
    }
    EXPECT_EQ(HexOf(pool[0]), "e80300000000"
                              "ac030000"
                              "03");
    EXPECT_EQ(HexOf(pool[1]), "e80300000000"
                              "bc020000");
    EXPECT_EQ(HexOf(pool[2]), "e8030000"
                              "64000000");
    // No index packet before: back distance 0; then 20 + 29 + all four records.
    const std::uint32_t toClosing = 20 + 29 + 23 + 22 + 20 + 20;
    std::uint8_t expect[8];
    HVK::PutU32(expect, 0);
    HVK::PutU32(expect + 4, toClosing);
    EXPECT_EQ(HexOf(pool[3]), ToHex(expect, 8));
    EXPECT_EQ(nav.IndexRecordsLength(), pool.TotalLength());
}

// An index packet right after another: only the amplitude packet between them
// and the distance back to the previous index packet.
TEST(NavigationDataTest, BackToBackIndexPackets) {
    NavigationDataT nav;
    nav.AddEntry(HVK::ptIndex, 50, 4000, 0);
    nav.AddEntry(HVK::ptAmplitude, 50, 4100, 0);
    PacketPoolT pool;
    nav.AddIndexRecords(pool, 50, 4160, 0);
    ASSERT_EQ(pool.Count(), 2u);
    EXPECT_EQ(pool[0].Type, 16);
    EXPECT_EQ(HexOf(pool[0]), "3c000000");
    EXPECT_EQ(HexOf(pool[1]), "a0000000"
                              "38000000");
    nav.ClearEntries();
    pool.Clear();
    nav.AddIndexRecords(pool, 50, 4160, 0);
    ASSERT_EQ(pool.Count(), 1u);
    EXPECT_EQ(pool[0].Type, 13);
}

TEST(AmplitudeTest, ArraysFollowCycleLengthAndGaps) {
    HVKChannelT c(2);
    struct {
        std::uint64_t start, length;
        std::uint8_t level;
    } const cycles[] = {
        {1000, 500, 10},  {1500, 500, 11},  {2000, 500, 12}, // contiguous
        {2500, 1000, 13},                                    // other display rate
        {3500, 1000, 14}, {9000, 1000, 15},                  // gap
    };
    for (const auto& k : cycles) {
        c.AddAmplitude({k.start, k.length, k.start + k.length}, k.level);
    }
    const auto& a = c.GetAmplitudes();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].Values.size(), 3u);
    EXPECT_EQ(a[0].StartTime, 1000u);
    EXPECT_EQ(a[0].EndTime, 2500u);
    EXPECT_EQ(a[1].Values.size(), 2u);
    EXPECT_EQ(a[1].CycleLength, 1000u);
    EXPECT_EQ(a[2].StartTime, 9000u);

    PacketPoolT pool;
    c.AddAmplitudeRecords(pool);
    ASSERT_EQ(pool.Count(), 3u);
    EXPECT_EQ(pool[0].Type, 22);
    EXPECT_EQ(pool[0].FirstTag, 2u);
    EXPECT_EQ(pool[2].SecondTag, 3u);
    EXPECT_EQ(HexOf(pool[0]), "e80300000000"
                              "c40900000000"
                              "0a0b0c");
    c.ClearAmplitudes();
    pool.Clear();
    c.AddAmplitudeRecords(pool);
    EXPECT_TRUE(pool.Empty()) << "a channel without levels adds no record";
}
