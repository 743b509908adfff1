// Blanked ranges of the reader: entered in seconds, merged into disjoint
// intervals, and handed by reference to the replay devices of mapped inputs.
#include "HVKInStreamer.h"
#include "HVKRecords.h"
#include "Intervals.h"
#include "ReplayFakes.h"
#include "TempDir.h"
#include "VAZInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <utility>
#include <vector>

using replayfake::FakeReplayDeviceT;

namespace {

using FineT = FixedRateCounterT<524288000>;
using Seconds = std::vector<std::pair<double, double>>;

// Ranges are compared as whole ticks of 1/524288000 s, which avoids comparing doubles for
// equality.
std::int64_t FineCount(double s) { return FineT::FromSeconds(s).count; }

class BlankedRangeTest : public ::testing::Test {
protected:
    // Sets up a reader on an empty file, since these tests need its range lists but no recording.
    // Both inputs belong to the same device, as channels 0 and 1, while the recorded channels are
    // numbered 1 and 2.
    BlankedRangeTest() {
        // The stream is a temporary, so the file exists and is closed again before the reader
        // opens it.
        std::ofstream(dir.file("empty.hvk")).flush();
        reader = std::make_unique<HVKInStreamerT>(UnicodeString(dir.file("empty.hvk")));
        for (unsigned char ch = 0; ch < 2; ++ch) {
            inputs[ch].SetDevice(&device);
            inputs[ch].SetChannel(ch);
            channels[ch] = std::make_unique<HVKChannelT>(ch + 1u);
            channels[ch]->SetChannelIndex(ch);
        }
    }
    // Ends the reader first, while the device, inputs and channels that it was given pointers to
    // still exist.
    ~BlankedRangeTest() override { reader.reset(); }

    // Reads the merged intervals, which the reader keeps apart from blankedRanges, the ranges as
    // they were entered.
    std::vector<std::pair<std::int64_t, std::int64_t>> Merged() const {
        std::vector<std::pair<std::int64_t, std::int64_t>> out;
        for (const auto& i : reader->blankedIntervals) {
            out.emplace_back(i.begin.count, i.end.count);
        }
        return out;
    }

    TempDirT dir{"pxblanked"};
    FakeReplayDeviceT device;
    VAZInput inputs[2];
    VAZInput noDevice;
    std::unique_ptr<HVKChannelT> channels[2];
    std::unique_ptr<HVKInStreamerT> reader;
};

TEST_F(BlankedRangeTest, RangesMergeWhenTheyOverlapOrTouch) {
    struct {
        const char* name;
        Seconds ranges;
        Seconds merged;
    } cases[] = {
        {"none", {}, {}},
        {"overlapping", {{1, 3}, {2, 5}}, {{1, 5}}},
        {"touching", {{1, 2}, {2, 3}}, {{1, 3}}},
        {"apart", {{1, 2}, {2.5, 3}}, {{1, 2}, {2.5, 3}}},
        {"inside another", {{1, 10}, {2, 3}}, {{1, 10}}},
        {"same begin, longer later", {{1, 2}, {1, 4}}, {{1, 4}}},
        {"entered out of order", {{7, 8}, {4, 5}, {1, 2}, {1.5, 4.5}}, {{1, 5}, {7, 8}}},
        {"a bridge joins three", {{1, 2}, {3, 4}, {5, 6}, {2, 5}}, {{1, 6}}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        reader->ClearBlankedRanges();
        // Clearing leaves the merged intervals alone. Without this rebuild the case that adds no
        // range would still see those of the case before it.
        reader->RebuildIntervals();
        for (const auto& [a, b] : tc.ranges) {
            // Each call also rebuilds the merged list, so it can be read right after the last
            // range is added.
            reader->AddBlankedInterval(a, b);
        }
        std::vector<std::pair<std::int64_t, std::int64_t>> want;
        for (const auto& [a, b] : tc.merged) {
            want.emplace_back(FineCount(a), FineCount(b));
        }
        EXPECT_EQ(Merged(), want);
    }
}

TEST_F(BlankedRangeTest, RangesAreKeptOnceAndClearingWaitsForTheNextRebuild) {
    reader->AddBlankedInterval(1, 3);
    reader->AddBlankedInterval(1, 3);
    reader->AddBlankedInterval(6, 7);
    EXPECT_EQ(reader->blankedRanges.size(), 2u);

    // Erasing a range: clear, then add the others back.
    reader->ClearBlankedRanges();
    EXPECT_TRUE(reader->blankedRanges.empty());
    // Until the next rebuild, the devices go on blanking by the old merged list.
    EXPECT_EQ(reader->blankedIntervals.Size(), 2u);
    reader->AddBlankedInterval(6, 7);
    EXPECT_EQ(Merged(),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{FineCount(6), FineCount(7)}}));
}

TEST_F(BlankedRangeTest, SecondsConvertByFloorToFineTicks) {
    EXPECT_EQ(FineCount(0.5), 262144000);
    EXPECT_EQ(FineCount(1.0), 524288000);
    EXPECT_EQ(FineCount(1e-9), 0);
    // -1e-9 s is about -0.52 ticks. Rounding down gives -1, where a plain cast to an integer would
    // give 0.
    EXPECT_EQ(FineCount(-1e-9), -1);
    // Out-of-range values stay inside the counter.
    EXPECT_EQ(FineCount(1e300), std::numeric_limits<std::int64_t>::max());
    // Converting a double that doesn't fit an integer type is undefined in C++, so the conversion
    // has to limit the value first. Not-a-number has no nearest tick and becomes 0.
    EXPECT_EQ(FineCount(-1e300), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(FineCount(std::nan("")), 0);

    reader->AddBlankedInterval(0.5, 0.75);
    ASSERT_EQ(reader->blankedRanges.size(), 1u);
    EXPECT_EQ(reader->blankedRanges.begin()->begin.count, 262144000);
    EXPECT_EQ(reader->blankedRanges.begin()->end.count, 393216000);
}

TEST_F(BlankedRangeTest, DevicesOfMappedInputsGetTheReadersOwnSet) {
    reader->SetInputForChannel(channels[0].get(), &inputs[0]);
    reader->SetInputForChannel(channels[1].get(), &inputs[1]);
    // An input of no replay device is passed over.
    auto other = std::make_unique<HVKChannelT>(9u);
    reader->SetInputForChannel(other.get(), &noDevice);

    // The set is handed out even while it is empty, once for each mapped input that has a device.
    reader->RebuildIntervals();
    ASSERT_EQ(device.blanked.size(), 2u);
    for (const auto& [channel, set] : device.blanked) {
        EXPECT_EQ(set, &reader->blankedIntervals);
        EXPECT_TRUE(set->Empty());
    }
    // The channels are 0 and 1 in either order, as the order of the calls isn't fixed.
    EXPECT_EQ(device.blanked[0].first + device.blanked[1].first, 1);

    device.blanked.clear();
    reader->AddBlankedInterval(2, 4);
    ASSERT_EQ(device.blanked.size(), 2u);
    // The device's reference sees the merged list.
    const BlankedIntervalSetT* seen = device.blanked[0].second;
    ASSERT_EQ(seen->Size(), 1u);
    EXPECT_EQ((*seen)[0].begin.count, FineCount(2));
    EXPECT_EQ((*seen)[0].end.count, FineCount(4));

    // Forgets the calls noted so far, so the two counted below can come only from the rewind.
    device.blanked.clear();
    reader->Rewind();
    EXPECT_EQ(device.blanked.size(), 2u);
    // The map still points to the channel that other owns, which dies at the end of this test,
    // before the reader does.
    reader->ClearInputMap();
}

} // namespace
