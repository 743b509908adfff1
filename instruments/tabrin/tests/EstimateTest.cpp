// What one record costs: its size, the texts of the estimate and how many
// records still fit.
#include "TabrinRecord.h"

#include <gtest/gtest.h>

namespace {

using namespace TabrinRecord;

TEST(EstimateTest, RecordSizeAndItsText) {
    struct Case {
        double pre, post, rate;
        int channels, bytes, format;
        std::uint64_t size;
        const char* text;
    };
    const Case cases[] = {
        {5, 60, 4, 2, 8, HeaderBinary, 8256, "8.1 KB"},
        {5, 60, 4, 2, 8, HeaderText, 10596, "10.3 KB"},
        {0, 3600, 25600, 1, 4, HeaderPlusI32, 368644096, "351.6 MB"},
        {0, 0, 4, 4, 8, HeaderBinary, 4096, "4.0 KB"},
        // Truncated, not rounded: 0.1 s at 3 values of 8 bytes.
        {0, 0.1, 3, 1, 8, HeaderBinary, 4098, "4.0 KB"},
        {0, 345600, 51200, 4, 4, HeaderBinary, 283115524096ULL, "263.7 GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::uint64_t size = RecordSize(c.pre, c.post, c.rate, c.channels, c.bytes, c.format);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(SizeText(size, u'.').ToUtf8(), c.text);
    }
    EXPECT_EQ(SizeText(1023, u'.').ToUtf8(), "1023 Byte");
    EXPECT_EQ(SizeText(1024, u'.').ToUtf8(), "1.0 KB");
    EXPECT_EQ(SizeText(1048576, u',').ToUtf8(), "1,0 MB");
    EXPECT_EQ(SizeText(8256, u',').ToUtf8(), "8,1 KB");
}

TEST(EstimateTest, DurationText) {
    EXPECT_EQ(DurationText(0).ToUtf8(), "00:00:00");
    EXPECT_EQ(DurationText(65).ToUtf8(), "00:01:05");
    EXPECT_EQ(DurationText(345600 + 30).ToUtf8(), "96:00:30");
    EXPECT_EQ(DurationText(3600 + 600 + 10).ToUtf8(), "01:10:10");
    // A fraction of a second stays in the seconds part.
    EXPECT_EQ(DurationText(2.5).ToUtf8(), "00:00:02.5");
}

TEST(EstimateTest, FitCountAndItsText) {
    EXPECT_EQ(FitCount(8255, 8256), 0);
    EXPECT_EQ(FitCount(8256, 8256), 1);
    EXPECT_EQ(FitCount(1ULL << 40, 4096), 268435456);
    EXPECT_EQ(FitCount(100, 0), 0);
    EXPECT_EQ(GroupedNumber(0, u'.').ToUtf8(), "0");
    EXPECT_EQ(GroupedNumber(999, u'.').ToUtf8(), "999");
    EXPECT_EQ(GroupedNumber(1000, u'.').ToUtf8(), "1.000");
    EXPECT_EQ(GroupedNumber(268435456, u',').ToUtf8(), "268,435,456");
}

} // namespace
