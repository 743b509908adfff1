// Value lists: bins raised by spans, merging of lists, and the text form of
// the storage column under both decimal separators.
#include "ValueList.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using VlBinsT = std::vector<std::pair<float, float>>;

// Copies the list into pairs so that a test can compare the bins at once. The comparison is exact
// and in float, which is why expected numbers such as 0.7f carry the suffix: 0.7 as a double is a
// different number.
VlBinsT VlBins(const ValueListT& list) {
    VlBinsT bins;
    for (int i = 0; i < list.GetCount(); ++i)
        bins.emplace_back(list.FirstValueAt(i), list.SecondValueAt(i));
    return bins;
}

TEST(ValueList, AddValueRaisesTheBinsOfTheSpan) {
    struct CaseT {
        const char* what;
        double startTime, interval;
        double a, b, t, d;
        int result;
        VlBinsT bins;
    };
    // The result is the last bin of the span counted from the start of the list. For "all before
    // start" the span ends at 5 s, just inside bin 4, and 4 - 10 gives -6 with nothing stored. For
    // "three bins" the span 0.2..1.2 s reaches from 0.4 to 2.4 intervals, hence bins 0 to 2.
    const std::vector<CaseT> cases = {
        // 2.001 and 2.999 both fall into bin 2.
        {"one bin", 0, 1, 3, 0.5, 2.0, 1.0, 2, {{0, 0}, {0, 0}, {3, 0.5f}}},
        {"three bins", 0, 0.5, 1, 2, 0.2, 1.0, 2, {{1, 2}, {1, 2}, {1, 2}}},
        // A hair before a boundary starts in the later bin.
        {"start tolerance", 0, 1, 1, 1, 0.9995, 1.0005, 1, {{0, 0}, {1, 1}}},
        // List from 10 s on: the span 8..12 s raises bins 0 and 1 only.
        {"before start", 10, 1, 4, 5, 8, 4, 1, {{4, 5}, {4, 5}}},
        {"all before start", 10, 1, 4, 5, 2, 3, -6, {}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        ValueListT list(c.startTime, c.interval);
        EXPECT_EQ(list.AddValue(c.a, c.b, c.t, c.d), c.result);
        // Bins in front of the span are created as (0, 0), so a position in the list always
        // corresponds to a time.
        EXPECT_EQ(VlBins(list), c.bins);
    }

    // A second value in the same bin raises each number on its own: 2 does not replace 3, but 0.7
    // replaces 0.5.
    ValueListT list(0, 1);
    list.AddValue(3, 0.5, 2, 1);
    list.AddValue(2, 0.7, 2, 1);
    EXPECT_EQ(VlBins(list), (VlBinsT{{0, 0}, {0, 0}, {3, 0.7f}}));
    EXPECT_DOUBLE_EQ(ValueListT(10.0, 0.5).TimeAt(0), 10.0);
    // start counts intervals and not seconds: 10 s at 0.5 s per bin is 20.
    EXPECT_EQ(ValueListT(10.0, 0.5).start, 20);
}

TEST(ValueList, RefusesSpansItCannotHold) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct CaseT {
        const char* what;
        double interval, t, d;
    };
    // The last case asks for 1 / 1e-300 bins. Converting such a number to int is undefined in C++,
    // so the limit has to be checked while it is still a double.
    const std::vector<CaseT> cases = {
        {"interval 0", 0, 1, 1},
        {"negative interval", -1, 1, 1},
        {"interval not finite", nan, 1, 1},
        {"interval infinite", inf, 1, 1},
        {"time not finite", 1, nan, 1},
        {"duration infinite", 1, 0, inf},
        {"beyond the bin limit", 1, 0, ValueListT::MaxBins + 1.0},
        {"far beyond the int range", 1e-300, 0, 1},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        ValueListT list(0, c.interval);
        // A refused span returns -1 and must not leave a partly filled list behind.
        EXPECT_EQ(list.AddValue(1, 1, c.t, c.d), -1);
        EXPECT_EQ(list.GetCount(), 0);
    }
    // A list without a usable interval takes no values by merging either.
    ValueListT other(0, 0);
    // The text gives start 0, interval 0 and one bin (5, 6). The source therefore holds something
    // to merge, and its interval equals that of noInterval, so comparing the two intervals alone
    // would not refuse it.
    other.FromText("1;0;0;5;6;");
    ASSERT_EQ(other.GetCount(), 1);
    ValueListT noInterval(0, 0);
    noInterval.Append(other);
    EXPECT_EQ(noInterval.GetCount(), 0);
    // Comparisons with NaN are false, so a check of the form "difference greater than tolerance"
    // would let this list through.
    ValueListT nanInterval(0, nan);
    nanInterval.Append(other);
    EXPECT_EQ(nanInterval.GetCount(), 0);
}

TEST(ValueList, AppendMergesMatchingListsOnly) {
    struct CaseT {
        const char* what;
        double otherStartTime, otherInterval;
        VlBinsT bins;
    };
    // This list: bins 0..1 from 0 s, each (1, 1). The other: two bins (5, 0.5).
    const std::vector<CaseT> cases = {
        {"overlap", 1, 1, {{1, 1}, {5, 1}, {5, 0.5f}}},
        {"joined at the end", 2, 1, {{1, 1}, {1, 1}, {5, 0.5f}, {5, 0.5f}}},
        {"gap", 3, 1, {{1, 1}, {1, 1}}},
        {"starts earlier", -1, 1, {{5, 1}, {1, 1}}},
        {"interval within 1e-7", 2, 1.00000005, {{1, 1}, {1, 1}, {5, 0.5f}, {5, 0.5f}}},
        {"other interval", 2, 1.000001, {{1, 1}, {1, 1}}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        ValueListT list(0, 1);
        list.AddValue(1, 1, 0, 2);
        ValueListT other(0, c.otherInterval);
        // Despite its name otherStartTime counts bins here; the next line multiplies it by the
        // interval to get seconds.
        other.start = static_cast<int>(c.otherStartTime);
        other.AddValue(5, 0.5, c.otherStartTime * c.otherInterval, 2 * c.otherInterval);
        ASSERT_EQ(other.GetCount(), 2);
        list.Append(other);
        EXPECT_EQ(VlBins(list), c.bins);
    }
    // Appending a list to itself reads and writes the same bins; it must neither grow nor change.
    ValueListT self(0, 1);
    self.AddValue(2, 3, 0, 2);
    self.Append(self);
    EXPECT_EQ(VlBins(self), (VlBinsT{{2, 3}, {2, 3}}));
}

TEST(ValueList, TextFormUnderBothSeparators) {
    const TFormatSettings point = TFormatSettings::English();
    TFormatSettings comma = TFormatSettings::English();
    comma.DecimalSeparator = u',';
    // 6 s at 0.5 s per bin is start 12. The text holds the version 1, the start, the interval and
    // then two numbers per bin; the semicolon stays the same whatever the decimal separator.
    ValueListT list(6.0, 0.5);
    list.AddValue(1.25, 0.4, 6.0, 0.5);
    list.AddValue(2, 0.5, 6.5, 0.5);
    EXPECT_EQ(list.ToText(point), UnicodeString("1;12;0.5;1.250;0.400;2.000;0.500;"));
    EXPECT_EQ(list.ToText(comma), UnicodeString("1;12;0,5;1,250;0,400;2,000;0,500;"));

    struct CaseT {
        const char* what;
        const char* text;
        const TFormatSettings* fs;
        int start;
        double interval;
        VlBinsT bins;
    };
    // Empty or absent fields read as 0, so "1;;;;4;" is start 0, interval 0 and one bin (0, 4).
    // Text of another version gives an empty list and no exception.
    const std::vector<CaseT> cases = {
        {"point", "1;12;0.5;1.250;0.400;2.000;0.500;", &point, 12, 0.5, {{1.25f, 0.4f}, {2, 0.5f}}},
        {"comma", "1;12;0,5;1,250;0,400;2,000;0,500;", &comma, 12, 0.5, {{1.25f, 0.4f}, {2, 0.5f}}},
        {"missing last second value", "1;3;2;7;", &point, 3, 2, {{7, 0}}},
        {"no final separator", "1;3;2;7;8", &point, 3, 2, {{7, 8}}},
        {"empty fields", "1;;;;4;", &point, 0, 0, {{0, 4}}},
        {"large value", "1;0;1;1.2346E+05;0.000;", &point, 0, 1, {{123460, 0}}},
        {"empty", "", &point, 0, 0, {}},
        {"one character", "1", &point, 0, 0, {}},
        {"other version", "2;12;0.5;1.250;0.400;", &point, 0, 0, {}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        const ValueListT read{UnicodeString(c.text), *c.fs};
        EXPECT_EQ(read.start, c.start);
        EXPECT_DOUBLE_EQ(read.interval, c.interval);
        EXPECT_EQ(VlBins(read), c.bins);
    }
    // A list without bins is written as empty text, even though it has a start and an interval.
    EXPECT_TRUE(ValueListT(0, 1).ToText(point).IsEmpty());

    // Written and read again under each separator, the list is the same.
    for (const TFormatSettings* fs : std::vector<const TFormatSettings*>{&point, &comma}) {
        // The exact comparison holds because the values have no more than three decimals, as many
        // as the text carries for them.
        const ValueListT again(list.ToText(*fs), *fs);
        EXPECT_EQ(again.start, list.start);
        EXPECT_EQ(again.interval, list.interval);
        EXPECT_EQ(VlBins(again), VlBins(list));
    }
}

TEST(ValueList, ValuesBeyondTheFloatRangeAreWrittenReadably) {
    for (const TFormatSettings& fs : {TFormatSettings::English(), TFormatSettings::German()}) {
        ValueListT list(0, 1);
        list.AddValue(1e300, 2, 0, 1);
        // A new bin begins at 0 and is only ever raised, so the first number stays 0 here, while
        // 3e39 is cut to the float range.
        list.AddValue(-1e300, 3e39, 1, 1);
        const ValueListT again(list.ToText(fs), fs);
        ASSERT_EQ(again.GetCount(), 2);
        EXPECT_GT(again.FirstValueAt(0), 3.4e38f);
        // An infinity would pass the check before this one, so finiteness is asked for separately.
        EXPECT_TRUE(std::isfinite(again.FirstValueAt(0)));
        EXPECT_GT(again.SecondValueAt(1), 3.4e38f);
        EXPECT_EQ(again.FirstValueAt(1), 0.0f);
    }
    // Read from a text, a number beyond the float range stays readable too.
    const TFormatSettings point = TFormatSettings::English();
    const ValueListT read(UnicodeString("1;0;1;1E300;-1E300;"), point);
    // Writing, reading and writing again must give the same text, so a number cut once to the
    // float range stays put.
    EXPECT_EQ(read.ToText(point), ValueListT(read.ToText(point), point).ToText(point));
    // Reading stores the number as given, so unlike in AddValue a negative one survives.
    EXPECT_LT(read.SecondValueAt(0), -3.4e38f);
}

TEST(ValueList, FieldThatIsNoNumberLeavesTheListAsItWas) {
    const TFormatSettings point = TFormatSettings::English();
    // In the second text the start, the interval and a whole bin are valid before "zz" is met, so
    // the list may be changed only once the entire text has been read. In the third, "1,5" is no
    // number with a decimal point set.
    for (const char* text : {"1;x;1;2;3;", "1;4;1;2;3;zz;5;", "1;4;1,5;2;3;"}) {
        SCOPED_TRACE(text);
        ValueListT list(0, 1);
        list.AddValue(9, 8, 0, 1);
        EXPECT_THROW(list.FromText(text, point), EConvertError);
        EXPECT_EQ(list.start, 0);
        EXPECT_EQ(list.interval, 1.0);
        EXPECT_EQ(VlBins(list), (VlBinsT{{9, 8}}));
    }
}

} // namespace
