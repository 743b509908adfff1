#include "DataSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

namespace bin_restore {

using Rec = MinMaxSumValueT<double>;
using Set = DataBinSetT<Rec, double>;

// Width 1 from origin 10: bins 0 (one value), 2 (two) and 4 (one) filled,
// 1 and 3 empty.
inline Set GappedSet() {
    Set s(1.0);
    s.BinFor(10.5)->Add(1.0);
    s.BinFor(12.2)->Add(2.0);
    s.BinFor(12.7)->Add(3.0);
    s.BinFor(14.0)->Add(4.0);
    return s;
}

} // namespace bin_restore

TEST(DataBinSetNext, FindsTheFirstFilledBinStartingAtOrAfterX) {
    const bin_restore::Set s = bin_restore::GappedSet();
    ASSERT_EQ(s.Origin(), 10.0);
    ASSERT_EQ(s.Bins().size(), 5u);
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double x;
        double start; // NaN: nothing found
        std::int64_t count;
    } cases[] = {
        {5.0, 10.0, 1},
        {-inf, 10.0, 1},
        {10.0, 10.0, 1},
        {10.0 + 0.5e-6, 10.0, 1}, // within a millionth of a bin: still bin 0
        {10.0 + 2e-6, 12.0, 2},
        {11.5, 12.0, 2},
        {12.0 - 1e-9, 12.0, 2},
        {12.0, 12.0, 2},
        {12.9, 14.0, 1},
        {14.0, 14.0, 1},
        {14.2, std::nan(""), 0},
        {100.0, std::nan(""), 0},
        {inf, std::nan(""), 0},
        {std::nan(""), std::nan(""), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x);
        std::int64_t count = -7;
        double start = -7.0;
        const bool found = s.GetNextFrom(c.x, count, start);
        EXPECT_EQ(found, !std::isnan(c.start));
        EXPECT_EQ(count, c.count);
        if (found) {
            EXPECT_EQ(start, c.start);
        }
    }
    std::int64_t count = 5;
    double start = 0.0;
    EXPECT_FALSE(bin_restore::Set(1.0).GetNextFrom(0.0, count, start));
    EXPECT_EQ(count, 0);
}

// The lookup with a start passes over a bin that starts at x; the next-from
// search is the one a scan from bin end to bin end needs.
TEST(DataBinSetNext, ABinStartingAtXIsFoundWhereGetFirstFromPassesOverIt) {
    const bin_restore::Set s = bin_restore::GappedSet();
    bin_restore::Rec bin;
    double first = 0.0;
    ASSERT_TRUE(s.GetFirstFrom(12.0, bin, first));
    EXPECT_EQ(first, 14.0);
    std::int64_t count = 0;
    double next = 0.0;
    ASSERT_TRUE(s.GetNextFrom(12.0, count, next));
    EXPECT_EQ(next, 12.0);
}

// Widths whose multiples do not add up exactly: a scan that continues at
// the end of each bin found visits each filled bin once and in order.
TEST(DataBinSetNext, ScanFromBinEndToBinEndVisitsEveryFilledBinOnce) {
    for (const double w : {0.1, 0.245, 0.7, 1.0 / 3.0}) {
        SCOPED_TRACE(::testing::Message() << "width " << w);
        bin_restore::Set s(w);
        const std::vector<int> filled = {0, 1, 2, 5, 6, 9, 30, 31, 33};
        const double firstX = 3.37;
        // Values in the middle of bins counted from the first value's bin.
        const double base = std::floor(firstX / w);
        for (const int k : filled)
            for (int n = 0; n <= k % 3; ++n)
                s.BinFor((base + k + 0.5) * w)->Add(static_cast<double>(k));
        ASSERT_EQ(s.Origin(), base * w);

        std::vector<int> visited;
        std::vector<std::int64_t> counts;
        double pos = s.Origin();
        std::int64_t count = 0;
        double start = 0.0;
        while (s.GetNextFrom(pos, count, start) && visited.size() < 2 * filled.size()) {
            visited.push_back(static_cast<int>(std::lround((start - s.Origin()) / w)));
            counts.push_back(count);
            pos = start + w;
        }
        EXPECT_EQ(visited, filled);
        for (std::size_t i = 0; i < visited.size() && i < filled.size(); ++i)
            EXPECT_EQ(counts[i], filled[i] % 3 + 1);
    }
}

// A set rebuilt from its width, origin and bins answers every lookup as the
// original and grows the same way.
TEST(DataBinSetRestore, RebuiltSetAnswersAndGrowsLikeTheOriginal) {
    bin_restore::Set original = bin_restore::GappedSet();
    bin_restore::Set rebuilt(0.25);
    rebuilt.SetWidth(original.Width());
    rebuilt.SetOrigin(original.Origin());
    for (const auto& b : original.Bins())
        rebuilt.PushBack(b);
    ASSERT_EQ(rebuilt.Width(), 1.0);
    ASSERT_EQ(rebuilt.Origin(), 10.0);

    const auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(rebuilt.Bins().size(), original.Bins().size());
        for (double x = 6.0; x < 17.0; x += 0.5) {
            SCOPED_TRACE(::testing::Message() << "x " << x);
            const bin_restore::Rec a = original.GetRange(x, 2.0), b = rebuilt.GetRange(x, 2.0);
            EXPECT_EQ(a.Count, b.Count);
            EXPECT_EQ(a.Sum, b.Sum);
            EXPECT_EQ(original.GetFirstFrom(x).Maximum, rebuilt.GetFirstFrom(x).Maximum);
            EXPECT_EQ(original.GetLastBefore(x).Count, rebuilt.GetLastBefore(x).Count);
        }
    };
    same("restored");
    original.BinFor(7.5)->Add(9.0);
    rebuilt.BinFor(7.5)->Add(9.0);
    EXPECT_EQ(rebuilt.Origin(), 7.0);
    same("grown in front");

    // The bins appended go behind those held, with the origin unchanged.
    rebuilt.PushBack(bin_restore::Rec{});
    EXPECT_EQ(rebuilt.Bins().size(), original.Bins().size() + 1);
    EXPECT_EQ(rebuilt.Origin(), 7.0);
}
