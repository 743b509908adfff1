/*
 * Checks a range of two numbers, each with its own minimum and maximum, whose high value must stay
 * at least a gap above the low one. A table runs one operation on a new range and compares the
 * result code and all seven numbers, so a side effect on a limit shows as well. Further tests pin
 * the code of each broken rule, then bind the range to two number edits and follow values both
 * ways: from what the user types into the range, and from the range back into the edits. Negative
 * results mean refusal or an inconsistent range.
 */
#include "Numinputhelper.h"

#include "Vr.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// Kept in the order of the arguments of SetValues, so a row of numbers reads the same in both
// places.
struct Values {
    double low, lowMin, lowMax, high, highMin, highMax, gap;
};

Values Of(const RangeInputT& r) {
    return {r.Lo(), r.LoMin(), r.LoMax(), r.Hi(), r.HiMin(), r.HiMax(), r.Gap()};
}

// Compares to within a few units in the last place, since limits derived by adding or subtracting
// the gap may be rounded.
void ExpectValues(const Values& got, const Values& want) {
    EXPECT_DOUBLE_EQ(got.low, want.low);
    EXPECT_DOUBLE_EQ(got.lowMin, want.lowMin);
    EXPECT_DOUBLE_EQ(got.lowMax, want.lowMax);
    EXPECT_DOUBLE_EQ(got.high, want.high);
    EXPECT_DOUBLE_EQ(got.highMin, want.highMin);
    EXPECT_DOUBLE_EQ(got.highMax, want.highMax);
    EXPECT_DOUBLE_EQ(got.gap, want.gap);
}

// One operation on a new range (0, 0 to 1; 2, 2 to 3; gap 1).
struct RangeCase {
    const char* name;
    // Runs on the fresh range and returns the code to compare with result; it may first set up
    // other values or check some of its own.
    std::function<int(RangeInputT&)> op;
    int result;
    // All numbers after the operation, including those it must leave alone.
    Values after;
};

// GoogleTest finds this by its name and argument types and prints the case's name in failures;
// without it the struct would appear as raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

class RangeOnNewRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeOnNewRange, ResultAndValues) {
    const RangeCase& c = GetParam();
    RangeInputT range;
    // The operation runs before the values are read, as it changes range in place.
    EXPECT_EQ(c.op(range), c.result);
    ExpectValues(Of(range), c.after);
}

// In the cases that move an outer limit, the result is 1 where only the low value had to move, 2
// where only the high one did and 3 where both did. ChangeHiMax(1.5) on the new range pulls high
// from 2 to 1.5 and the low maximum to 1.5 - 1 = 0.5, while low stays at 0, hence 2. ChangeLo,
// ChangeHi and ChangeLoHi instead return 1 for an accepted change and 0 for values equal to the
// old ones.
INSTANTIATE_TEST_SUITE_P(Table, RangeOnNewRange,
                         ::testing::
                             Values(RangeCase{"NewRangeIsValid",
                                              [](RangeInputT& r) { return r.Validate(); },
                                              0,
                                              {0, 0, 1, 2, 2, 3, 1}},
                                    RangeCase{"ChangeLoAboveMaxRefusedAndRestored",
                                              [](RangeInputT& r) {
                                                  // Above the low maximum of 1, so the change is
                                                  // refused; v is passed by reference and comes back
                                                  // as the old value 0.
                                                  double v = 1.5;
                                                  int result = r.ChangeLo(v);
                                                  EXPECT_DOUBLE_EQ(v, 0);
                                                  return result;
                                              },
                                              -100,
                                              {0, 0, 1, 2, 2, 3, 1}},
                                    RangeCase{"ChangeLoWithinUpperFactor",
                                              [](RangeInputT& r) {
                                                  // Above the maximum by half a millionth, which the
                                                  // tolerance lets through. The value is stored as
                                                  // given, not clamped to 1, and the high minimum
                                                  // follows as 1.0000005 + 1. High stays at 2, a hair
                                                  // below that minimum, and passes by the same
                                                  // tolerance.
                                                  double v = 1.0000005;
                                                  return r.ChangeLo(v);
                                              },
                                              1,
                                              {1.0000005, 0, 1, 2, 2.0000005, 3, 1}},
                                    RangeCase{"ChangeLoUnchangedStillSetsHighMinimum",
                                              [](RangeInputT& r) {
                                                  // The high minimum starts at 2.5, away from low +
                                                  // gap. Setting low to the value it has returns 0,
                                                  // yet the minimum is derived anew as 0 + 1 = 1.
                                                  r.SetValues(0, 0, 1, 2.5, 2.5, 3, 1);
                                                  double v = 0;
                                                  return r.ChangeLo(v);
                                              },
                                              0,
                                              {0, 0, 1, 2.5, 1, 3, 1}},
                                    RangeCase{"ChangeHiBreakingTheGap",
                                              [](RangeInputT& r) {
                                                  r.SetValues(0.9, 0, 1, 2, 1, 3, 1);
                                                  // Within the high limits 1 to 3, but only 0.6 above
                                                  // the low value 0.9 where the gap asks for 1.
                                                  double v = 1.5;
                                                  // The rule broken by the attempt is the gap.
                                                  RangeInputT probe;
                                                  // Holds the very numbers the attempt would produce,
                                                  // to show which rule refuses them. ChangeHi itself
                                                  // answers with the general -100, not with the rule's
                                                  // -110.
                                                  probe.SetValues(0.9, 0, 1, 1.5, 1, 3, 1);
                                                  EXPECT_EQ(probe.Validate(), -110);
                                                  int result = r.ChangeHi(v);
                                                  EXPECT_DOUBLE_EQ(v, 2);
                                                  return result;
                                              },
                                              -100,
                                              {0.9, 0, 1, 2, 1, 3, 1}},
                                    RangeCase{"ChangeHiSetsLowMaximum",
                                              [](RangeInputT& r) {
                                                  // The low maximum follows the high value: 2.5 - 1 =
                                                  // 1.5. The high minimum stays, since it depends on
                                                  // the low value.
                                                  double v = 2.5;
                                                  return r.ChangeHi(v);
                                              },
                                              1,
                                              {0, 0, 1.5, 2.5, 2, 3, 1}},
                                    RangeCase{"ChangeLoHi",
                                              [](RangeInputT& r) { return r.ChangeLoHi(0.5, 2.5); },
                                              1,
                                              {0.5, 0, 1.5, 2.5, 1.5, 3, 1}},
                                    RangeCase{"ChangeLoHiUnchanged",
                                              [](RangeInputT& r) { return r.ChangeLoHi(0, 2); },
                                              0,
                                              {0, 0, 1, 2, 1, 3, 1}},
                                    // Refused: both values back, the cross limits opened and
                                    // re-derived from the old values.
                                    RangeCase{"ChangeLoHiRefusedRestores",
                                              [](RangeInputT& r) { return r.ChangeLoHi(0.5, 1.2); },
                                              -100,
                                              {0, 0, 1, 2, 1, 3, 1}},
                                    RangeCase{"ChangeLoMin",
                                              [](RangeInputT& r) { return r.ChangeLoMin(0.5); },
                                              1,
                                              {0.5, 0.5, 1, 2, 2, 3, 1}},
                                    RangeCase{"ChangeLoMinPushesEverything",
                                              [](RangeInputT& r) { return r.ChangeLoMin(2.5); },
                                              3,
                                              {2.5, 2.5, 2.5, 3.5, 3.5, 3.5, 1}},
                                    RangeCase{"ChangeHiMax",
                                              [](RangeInputT& r) { return r.ChangeHiMax(1.5); },
                                              2,
                                              {0, 0, 0.5, 1.5, 1.5, 1.5, 1}},
                                    RangeCase{"ChangeHiMaxPushesEverything",
                                              [](RangeInputT& r) { return r.ChangeHiMax(0.5); },
                                              3,
                                              {-0.5, -0.5, -0.5, 0.5, 0.5, 0.5, 1}},
                                    RangeCase{"Rescale",
                                              [](RangeInputT& r) { return r.Rescale(60); },
                                              0,
                                              {0, 0, 60, 120, 120, 180, 60}},
                                    RangeCase{"SetValuesReportsTheFirstBrokenRule",
                                              [](RangeInputT& r) {
                                                  // These numbers break three rules at once: high is
                                                  // only 0.5 above low, below its minimum 2 and above
                                                  // its maximum 0.4. The gap is checked first, so -110
                                                  // comes back, and the values are stored all the
                                                  // same.
                                                  return r.SetValues(0, 0, 1, 0.5, 2, 0.4, 1);
                                              },
                                              -110,
                                              {0, 0, 1, 0.5, 2, 0.4, 1}},
                                    RangeCase{"AssignInnerValuesKeepsOuterLimits",
                                              [](RangeInputT& r) {
                                                  RangeInputT other;
                                                  // Low -5 is raised to the range's own minimum 0 and
                                                  // high 12 lowered to its own maximum 3; the inner
                                                  // limits 4 and 6 and the gap 2 are taken over as
                                                  // they are. The result is the general -102 for an
                                                  // inconsistent range, not the -113 of the broken
                                                  // rule.
                                                  other.SetValues(-5, -10, 4, 12, 6, 20, 2);
                                                  return r.AssignInnerValues(&other);
                                              },
                                              -102, // the high minimum 6 lies above the clamped
                                                    // high value 3
                                              {0, 0, 4, 3, 6, 3, 2}},
                                    RangeCase{
                                        "AssignInnerValuesNull",
                                        [](RangeInputT& r) { return r.AssignInnerValues(nullptr); },
                                        -100,
                                        {0, 0, 1, 2, 2, 3, 1}}),
                         [](const ::testing::TestParamInfo<RangeCase>& info) {
                             // Becomes part of the test's name, so each case needs a unique name
                             // of letters and digits.
                             return info.param.name;
                         });

TEST(RangeInput, ValidateNamesEachRule) {
    struct {
        // Each of the first five rows breaks a single rule, so the order of the checks plays no
        // part: gap, low minimum, low maximum, high minimum, high maximum. The last row exceeds
        // the maximum 3 by less than a millionth of it and still passes.
        Values v;
        int result;
    } const rows[] = {
        {{0, 0, 1, 0.9, 0.5, 3, 1}, -110}, {{-1, 0, 1, 2, 2, 3, 1}, -111},
        {{2, 0, 1, 3, 2, 3, 1}, -112},     {{0, 0, 1, 2, 2.5, 3, 1}, -113},
        {{0, 0, 1, 4, 2, 3, 1}, -114},     {{0, 0, 1, 3.000002, 2, 3, 1}, 0},
    };
    for (const auto& row : rows) {
        RangeInputT r;
        const Values& v = row.v;
        EXPECT_EQ(r.SetValues(v.low, v.lowMin, v.lowMax, v.high, v.highMin, v.highMax, v.gap),
                  row.result)
            << v.low << " " << v.high;
    }
    // The factors multiply the limit: they widen a positive limit and narrow
    // a negative one, so a low value right at a negative maximum is refused.
    RangeInputT r;
    EXPECT_EQ(r.SetValues(9.999995, 10, 20, 30, 25, 40, 1), 0);
    // As far below its minimum as the value one line up, 0.000005, but with a negative limit the
    // factor moves the bound towards zero, so this one is refused.
    EXPECT_EQ(r.SetValues(-10.000005, -10, 0, 5, 2, 10, 1), -111);
    EXPECT_EQ(r.SetValues(-5, -10, -5, 5, 2, 10, 1), -112);
}

class RangeWithEdits : public ::testing::Test {
protected:
    void SetUp() override {
        lo.SetDecimals(3);
        hi.SetDecimals(3);
        // The arguments are maximum, value and minimum, in that order. The limits already agree
        // with a gap of 1: 1000 - 1 = 999 for the low maximum and 10 + 1 = 11 for the high
        // minimum.
        lo.SetupValues(999, 10, 0.1);
        hi.SetupValues(40000, 1000, 11);
        // Set after the values, so that filling the edits here cannot count as a change.
        lo.OnChange = hi.OnChange = [this](TObject*) { ++changes; };
    }
    VAzNumEdit lo{nullptr};
    VAzNumEdit hi{nullptr};
    RangeInputT range;
    int changes = 0;
};

TEST_F(RangeWithEdits, BindsFillsAndFollowsTheUser) {
    // Binding reads values and limits out of the edits; the range keeps the pointers, so both
    // edits must live as long as it uses them.
    EXPECT_EQ(range.SetValues(&lo, &hi, 1), 0);
    ExpectValues(Of(range), {10, 0.1, 999, 1000, 11, 40000, 1});
    EXPECT_EQ(range.GetLo(), &lo);
    EXPECT_EQ(range.GetHi(), &hi);

    // The user raises the low corner; the high edit's minimum follows.
    lo.UserEnter();
    lo.UserTypes("20");
    lo.UserExit();
    // Without an argument the new value is read from the bound edit. The derived limit 20 + 1 = 21
    // goes into the range and into the other edit.
    EXPECT_EQ(range.ChangeLo(), 1);
    EXPECT_DOUBLE_EQ(hi.MinValue(), 21);
    EXPECT_DOUBLE_EQ(range.HiMin(), 21);

    // A high value below the edit's new minimum is clamped by the edit.
    hi.UserEnter();
    hi.UserTypes("15");
    hi.UserExit(); // clamped to the edit's minimum 21 on commit
    EXPECT_DOUBLE_EQ(hi.Value(), 21);
    // The range sees only the clamped 21, a change from 1000, and sets the low edit's maximum to
    // 21 - 1 = 20.
    EXPECT_EQ(range.ChangeHi(), 1);
    EXPECT_DOUBLE_EQ(lo.MaxValue(), 20);
    // Taken after the last user action, so any later difference would come from code filling the
    // edits.
    const int userChanges = changes;

    // Both values move together, and each cross limit comes from the new partner: 500 - 1 = 499
    // and 5 + 1 = 6. Low 5 and high 500 lie outside no outer limit, so 0.1 stays the low minimum.
    EXPECT_EQ(range.ChangeLoHi(5, 500), 1);
    EXPECT_EQ(range.FillValues(), 0);
    EXPECT_DOUBLE_EQ(lo.Value(), 5);
    EXPECT_DOUBLE_EQ(lo.MaxValue(), 499);
    EXPECT_DOUBLE_EQ(lo.MinValue(), 0.1);
    EXPECT_DOUBLE_EQ(hi.Value(), 500);
    EXPECT_DOUBLE_EQ(hi.MinValue(), 6);
    EXPECT_EQ(hi.Text(), UnicodeString("500.000"));
    // Filling the edits from code runs none of their handlers.
    EXPECT_EQ(changes, userChanges);
}

TEST_F(RangeWithEdits, RefusedChangePutsTheOldValueIntoTheEdit) {
    range.SetValues(&lo, &hi, 1);
    // Widens the edit only; the range keeps the maximum 999 it read when it was bound. Without
    // this the edit's own limit of 999 would stand in the way of the 2000 below.
    lo.SetMaxValue(5000); // an edit wider than the range
    lo.SetValue(2000);
    EXPECT_EQ(range.ChangeLo(), -100);
    // The refusal writes the old value back, so edit and range agree again.
    EXPECT_DOUBLE_EQ(lo.Value(), 10);
    EXPECT_DOUBLE_EQ(range.Lo(), 10);
}

TEST_F(RangeWithEdits, MissingEditsAndInconsistentRanges) {
    RangeInputT unbound;
    // There is no edit to read a new value from, which has its own code, -105. Filling is
    // different: with no edits bound there is nothing to write, and the result is 0.
    EXPECT_EQ(unbound.ChangeLo(), -105);
    EXPECT_EQ(unbound.ChangeHi(), -105);
    EXPECT_EQ(unbound.FillValues(), 0);

    range.SetValues(7, 0, 10, 20, 8, 30, 1);
    EXPECT_EQ(range.GetLo(), nullptr); // bound by values only
    // One edit may be missing; only the operation that needs it fails.
    range.SetValues(&lo, nullptr, 1);
    EXPECT_EQ(range.GetHi(), nullptr);
    EXPECT_EQ(range.ChangeHi(), -105);

    RangeInputT broken;
    // Low 5 is above its maximum 1 and above the high value 2, but the numbers are kept, so the
    // range stays inconsistent until it is filled.
    broken.SetValues(5, 0, 1, 2, 2, 3, 1);
    EXPECT_EQ(broken.FillValues(&lo, &hi), -102);
    // The range is checked before anything is written, so both edits still show the values from
    // SetUp.
    EXPECT_DOUBLE_EQ(lo.Value(), 10);
    EXPECT_EQ(hi.Text(), UnicodeString("1000.000"));
}

} // namespace
