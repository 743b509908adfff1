/*
 * Checks how chart axes get their limits and grid steps, from raw data to the finished axis. An
 * AxisDataRangeT collects the extent of the data, an AxisConstraintsT turns it into an AxisParmsT
 * under its rules for limits, spans and grid, and set_axis writes that result to a TChartAxis.
 * Most cases run on plain numbers in tables; the tests that need real axes or series share a
 * fixture with a small chart. A valid flag travels with ranges and parameters, and many cases
 * check what an operation does when it is off. Several tests change one object step by step, so
 * their expectations depend on the order of the calls.
 */
#include "Axishelper.h"
#include "UtilsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using utils_test::kNaN;
using utils_test::Range;

// Goes through set_minmax, so a reversed or NaN pair would come back invalid with the default
// ends. The anchor is written separately: 0 holds neither end, 1 holds the lower end and 2 the
// upper one when a range is widened.
AxisDataRangeT MakeRange(double min, double max, int anchor = 0) {
    AxisDataRangeT r;
    r.set_minmax(min, max);
    r.anchor = static_cast<signed char>(anchor);
    return r;
}

// The constructor picks an increment of its own, a tenth of the span, so the wanted one has to be
// assigned afterwards. Passing 0 therefore really means "no increment" and not "use the default".
AxisParmsT MakeParms(double min, double max, double increment) {
    AxisParmsT p(min, max);
    p.increment = increment;
    return p;
}

// A chart with one series on its left and bottom axes.
class AxisChartTest : public ::testing::Test {
protected:
    // The chart has to exist before the series, which takes it as owner and is then attached for
    // drawing. The series pointer is only borrowed; the fixture does not delete it.
    void SetUp() override {
        chart = std::make_unique<TChart>(nullptr);
        chart->SetBounds(0, 0, 600, 400);
        series = new TFastLineSeries(chart.get());
        series->SetParentChart(chart.get());
    }
    std::unique_ptr<TChart> chart;
    TFastLineSeries* series = nullptr;
};

} // namespace

// ---------------------------------------------------------------- data range

TEST(AxisDataRange, SetMinmaxStoresOnlyOrderedPairs) {
    // A refused pair clears valid but leaves the earlier ends in place, which is why those rows
    // expect 10 and 20. Equal ends count as ordered, and a NaN on either side counts as unordered.
    const struct {
        double min, max;
        bool valid;
        Range stored;
    } cases[] = {
        {1, 5, true, {1, 5}},       {-3, -3, true, {-3, -3}},   {5, 1, false, {10, 20}},
        {kNaN, 1, false, {10, 20}}, {1, kNaN, false, {10, 20}},
    };
    for (const auto& c : cases) {
        AxisDataRangeT r = MakeRange(10, 20);
        // A value other than the default, so that the check below would notice set_minmax
        // resetting the anchor.
        r.anchor = 2;
        r.set_minmax(c.min, c.max);
        EXPECT_EQ(r.valid, c.valid) << c.min << " " << c.max;
        EXPECT_EQ(r.min, c.stored.min);
        EXPECT_EQ(r.max, c.stored.max);
        EXPECT_EQ(r.anchor, 2);
    }
    // The second argument is a width.
    AxisDataRangeT w(2.0, 3.0);
    EXPECT_TRUE(w.valid);
    EXPECT_EQ(w.min, 2);
    EXPECT_EQ(w.max, 5);
    EXPECT_EQ(w.anchor, 0);
    EXPECT_FALSE(AxisDataRangeT(2.0, -1.0).valid);
}

TEST(AxisDataRange, RescaleKeepsOrder) {
    AxisDataRangeT r = MakeRange(1, 2);
    // Multiplying by -1 would turn 1 to 2 into -1 to -2, a reversed range. The factor is ignored
    // instead, so the next call still starts from 1 to 2 and gives 3 to 6.
    r.rescale(-1);
    EXPECT_EQ(r.min, 1);
    EXPECT_EQ(r.max, 2);
    r.rescale(3);
    EXPECT_EQ(r.min, 3);
    EXPECT_EQ(r.max, 6);
    // An invalid range is scaled but stays invalid.
    AxisDataRangeT bad = MakeRange(1, 2);
    // The refused pair leaves 1 and 2 stored, so the factor 2 then gives a maximum of 4 while
    // valid stays off.
    bad.set_minmax(5, 1);
    bad.rescale(2);
    EXPECT_FALSE(bad.valid);
    EXPECT_EQ(bad.max, 4);
}

TEST(AxisDataRange, MarginZeroAndSecureZone) {
    // The margin is 2.5 percent of the span at each end that is not anchored: 100 * 0.025 = 2.5,
    // so 0 to 100 becomes -2.5 to 102.5 without an anchor.
    const struct {
        int anchor;
        Range expected;
    } margins[] = {{0, {-2.5, 102.5}}, {1, {0, 102.5}}, {2, {-2.5, 100}}};
    for (const auto& c : margins) {
        AxisDataRangeT r = MakeRange(0, 100, c.anchor);
        r.add_margin();
        EXPECT_DOUBLE_EQ(r.min, c.expected.min) << c.anchor;
        EXPECT_DOUBLE_EQ(r.max, c.expected.max) << c.anchor;
    }

    // Only a range lying wholly on one side of zero changes, and only at the end nearer to zero: 3
    // to 8 becomes 0 to 8. A range that touches or spans zero stays as it is.
    const struct {
        Range in, out;
    } zeros[] = {{{3, 8}, {0, 8}}, {{-8, -3}, {-8, 0}}, {{-1, 1}, {-1, 1}}, {{0, 4}, {0, 4}}};
    for (const auto& c : zeros) {
        AxisDataRangeT r = MakeRange(c.in.min, c.in.max);
        r.include_zero();
        EXPECT_EQ(r.min, c.out.min) << c.in.min << " " << c.in.max;
        EXPECT_EQ(r.max, c.out.max) << c.in.min << " " << c.in.max;
    }

    // The zone is a percentage of the present span added on top: 50 + 10 % of 50 = 55. The value
    // 100 is still accepted and doubles the span, while values below 0 or above 100 change
    // nothing.
    const struct {
        double percent;
        double max;
    } zones[] = {{10, 55}, {150, 50}, {-5, 50}, {100, 100}, {0, 50}};
    for (const auto& c : zones) {
        AxisDataRangeT r = MakeRange(0, 50);
        r.add_securezone(c.percent);
        EXPECT_EQ(r.min, 0);
        EXPECT_DOUBLE_EQ(r.max, c.max) << c.percent;
    }
}

TEST_F(AxisChartTest, DataRangeFromSeriesValues) {
    // No points: invalid, and the widening operations change nothing.
    AxisDataRangeT empty(series->YValues());
    EXPECT_FALSE(empty.valid);
    empty.add_margin();
    empty.include_zero();
    empty.add_securezone(10);
    EXPECT_FALSE(empty.valid);
    EXPECT_EQ(empty.min, 0);
    EXPECT_EQ(empty.max, 0);

    series->AddXY(1, 4);
    series->AddXY(2, -1);
    series->AddXY(3, 7);
    AxisDataRangeT r(series->YValues());
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.min, -1);
    EXPECT_EQ(r.max, 7);

    // A value written in place is seen by the next include.
    series->YValues()->SetValue(2, 12);
    r.include(series->YValues());
    EXPECT_EQ(r.max, 12);
    // Widening never narrows.
    AxisDataRangeT wide = MakeRange(-5, 3);
    wide.include(series->YValues());
    EXPECT_EQ(wide.min, -5);
    EXPECT_EQ(wide.max, 12);
    // Nothing to include.
    wide.include(nullptr);
    EXPECT_EQ(wide.min, -5);
}

TEST_F(AxisChartTest, DataRangeFromAxis) {
    chart->LeftAxis()->SetMinMax(3, -2);
    // Unlike set_minmax, the constructor from an axis takes the ends as they stand. For such a
    // range valid does not imply that min is at or below max.
    AxisDataRangeT r(chart->LeftAxis());
    EXPECT_TRUE(r.valid); // no order check
    EXPECT_EQ(r.min, 3);
    EXPECT_EQ(r.max, -2);
    EXPECT_FALSE(AxisDataRangeT(static_cast<TChartAxis*>(nullptr)).valid);
}

// ---------------------------------------------------------------- parameters

TEST_F(AxisChartTest, SetAxisChoosesLabelFormat) {
    // The two-line format is chosen when the digits before the decimal point, taken from the
    // larger end, and the fraction digits of the increment add up to five or more. Four still fit
    // on one line: 20 with step 0.05 has 2 + 2. Without fraction digits the short format stays,
    // even for -50000. The space in the longer format gives the label a place to break.
    const struct {
        double min, max, increment;
        const char* format;
        bool multiLine;
    } cases[] = {
        {0, 2, 0.2, "#0.###", false},     // 1 + 1 digits
        {0, 2000, 0.5, "#0. ###", true},  // 4 + 1 digits
        {0, 20, 0.05, "#0.###", false},   // 2 + 2 digits
        {0, 200, 0.05, "#0. ###", true},  // 3 + 2 digits
        {-50000, 10, 1, "#0.###", false}, // no fraction digits
        {0, 99999, 0, "#0.###", false},   // the chart chooses the step
        {-0.001, 0.001, 1e-4, "#0. ###", true},
    };
    TChartAxis* axis = chart->LeftAxis();
    for (const auto& c : cases) {
        // Set anew for each case, so the zero expected below must come from set_axis and not from
        // the case before.
        axis->SetLabelsSeparation(30);
        MakeParms(c.min, c.max, c.increment).set_axis(axis);
        EXPECT_EQ(axis->AxisValuesFormat().ToUtf8(), c.format) << c.max << " " << c.increment;
        EXPECT_EQ(axis->LabelsMultiLine(), c.multiLine) << c.max << " " << c.increment;
        EXPECT_EQ(axis->LabelsSeparation(), 0);
        EXPECT_EQ(axis->Minimum(), c.min);
        EXPECT_EQ(axis->Maximum(), c.max);
        EXPECT_EQ(axis->Increment(), c.increment);
        EXPECT_FALSE(axis->Automatic());
    }
    // Horizontal axes always get the short format on one line.
    chart->BottomAxis()->SetLabelsMultiLine(true);
    // The same numbers chose the two-line format on the left axis above, so only the direction of
    // the axis makes the difference here.
    MakeParms(0, 2000, 0.5).set_axis(chart->BottomAxis());
    EXPECT_EQ(chart->BottomAxis()->AxisValuesFormat().ToUtf8(), "#0.###");
}

TEST_F(AxisChartTest, SetAxisLeavesTimeAxisLabelsAndSkipsInvalid) {
    TChartAxis* axis = chart->LeftAxis();
    // A date-time format marks the axis as a time axis. set_axis then still writes the limits but
    // leaves the value format and the label separation to the caller.
    axis->SetDateTimeFormat("hh:nn");
    axis->SetAxisValuesFormat("0.0");
    axis->SetLabelsSeparation(30);
    MakeParms(0, 2000, 0.5).set_axis(axis);
    EXPECT_EQ(axis->Maximum(), 2000);
    EXPECT_EQ(axis->AxisValuesFormat().ToUtf8(), "0.0");
    EXPECT_EQ(axis->LabelsSeparation(), 30);

    // The ends are filled in directly, which does not turn valid on. The flag and not the numbers
    // decides whether anything is written, so the axis keeps its 2000.
    AxisParmsT invalid;
    invalid.min = 5;
    invalid.max = 6;
    invalid.set_axis(axis);
    EXPECT_EQ(axis->Maximum(), 2000);
    invalid.set_axis(nullptr);
}

TEST_F(AxisChartTest, LogarithmicAxisRoundTrip) {
    TChartAxis* axis = chart->LeftAxis();
    axis->SetLogarithmic(true);
    // On a logarithmic axis the minimum is written as 1 * 1.00001 and the increment of 100 is
    // dropped in favour of 0, so the step does not survive a round trip.
    MakeParms(1, 1000, 100).set_axis(axis);
    EXPECT_DOUBLE_EQ(axis->Minimum(), 1.00001);
    EXPECT_EQ(axis->Maximum(), 1000);
    EXPECT_EQ(axis->Increment(), 0);
    EXPECT_EQ(axis->AxisValuesFormat().ToUtf8(), "#0.#####");

    // Reading the axis takes the factor 1.00001 out again. That leaves a rounding error, hence the
    // near comparison for the minimum but an exact one for the maximum.
    AxisParmsT back(axis);
    EXPECT_TRUE(back.valid);
    EXPECT_NEAR(back.min, 1, 1e-12);
    EXPECT_EQ(back.max, 1000);
    EXPECT_EQ(back.increment, 0);

    // Ten grid fields by default.
    AxisParmsT p(2, 7);
    EXPECT_TRUE(p.valid);
    EXPECT_DOUBLE_EQ(p.increment, 0.5);
}

// --------------------------------------------------------------- constraints

TEST(AxisConstraints, Presets) {
    AxisConstraintsT standard;
    EXPECT_EQ(standard.num_grid_fields, 10);
    EXPECT_EQ(standard.grid_type, grid_1_2_4_5_8);
    EXPECT_TRUE(standard.fixed_grid);
    EXPECT_EQ(standard.grid_origin, 0);
    EXPECT_EQ(standard.steps, nullptr);
    // On linear grids the tolerance is a ten-thousandth of the smallest span, here 0.01 * 1e-4.
    EXPECT_DOUBLE_EQ(standard.tolerance, 1e-6);
    AxisParmsT p;
    // The default axis runs from 0 over the smallest span, not from the lower limit, which is
    // -10000 for this preset.
    standard.make_default_axis_parms(p);
    EXPECT_TRUE(p.valid);
    EXPECT_EQ(p.min, 0);
    EXPECT_DOUBLE_EQ(p.max, 0.01);
    EXPECT_EQ(p.increment, 0);

    AxisConstraintsT degrees(constraint_degrees);
    EXPECT_EQ(degrees.grid_type, grid_list);
    EXPECT_EQ(degrees.min, -7200);
    EXPECT_EQ(degrees.min_range, 10);
    EXPECT_EQ(degrees.max_range, 14400);
    ASSERT_NE(degrees.steps, nullptr);
    // The preset's steps live inside the object, with the pointer aimed at its own vector. This is
    // what makes copying delicate, as checked at the end of this test.
    EXPECT_EQ(degrees.steps, &degrees.own_steps);
    EXPECT_EQ(degrees.own_steps.size(), 12u);

    AxisConstraintsT days(constraint_days);
    EXPECT_EQ(days.num_grid_fields, 5);
    EXPECT_EQ(days.max, 14);
    // The unit is one day. The spans are five grid fields of the smallest and of the largest step:
    // 5 * 1 second, and 5 * 7 days = 35.
    EXPECT_DOUBLE_EQ(days.min_range, 5.0 / 86400);
    EXPECT_DOUBLE_EQ(days.max_range, 35);
    EXPECT_EQ(days.own_steps.size(), 32u);

    AxisConstraintsT range(constraint_0_1000);
    range.make_default_axis_parms(p);
    EXPECT_EQ(p.min, 0);
    EXPECT_EQ(p.max, 1);

    // An unknown preset is complete: the standard rules.
    AxisConstraintsT unknown(static_cast<AxisConstraintTypeT>(17));
    EXPECT_EQ(unknown.min, -10000);
    EXPECT_EQ(unknown.max_range, 20000);

    // A copy owns its own step list.
    AxisConstraintsT copy(days);
    // A plain member-by-member copy would leave the pointer aimed at the source's vector, which
    // dangles once the source is gone. Both the copy constructor and the assignment have to
    // redirect it.
    EXPECT_EQ(copy.steps, &copy.own_steps);
    copy = degrees;
    EXPECT_EQ(copy.steps, &copy.own_steps);
    EXPECT_EQ(copy.own_steps.size(), 12u);
}

TEST(AxisConstraints, StepListByPointerOrArray) {
    const std::vector<double> list = {0.5, 1, 2.5};
    AxisConstraintsT shared(4, 0, 100, &list);
    // A list passed by pointer is not copied, so the caller must keep it alive as long as the
    // constraints use it. The spans follow from the list: 4 fields * 0.5 = 2 and 4 * 2.5 = 10.
    EXPECT_EQ(shared.steps, &list);
    EXPECT_EQ(shared.min_range, 2);
    EXPECT_EQ(shared.max_range, 10);
    EXPECT_DOUBLE_EQ(shared.tolerance, 2e-4);
    AxisConstraintsT copy(shared);
    // The pointer is redirected only if it aimed at the source's own list; an outside list stays
    // shared between copies.
    EXPECT_EQ(copy.steps, &list);

    // No values: every step is 1.
    AxisConstraintsT none(4, 0, 100, static_cast<const double*>(nullptr), 0);
    EXPECT_EQ(none.steps, nullptr);
    EXPECT_EQ(none.min_range, 4);
    // Rounding up 2.7 still gives 1, because there is no larger step to go to.
    EXPECT_EQ(none.snap_grid(2.7, true), 1);
}

TEST(AxisConstraints, SnapGrid) {
    AxisConstraintsT days(constraint_days);
    AxisConstraintsT g1(10, grid_1_2_4_5_8, -10000, 10000, 0.01, 20000);
    AxisConstraintsT g2(10, grid_1_2_5, -10000, 10000, 0.01, 20000);
    AxisConstraintsT g3(10, grid_integer, -10000, 10000, 0.01, 20000);
    AxisConstraintsT g4(10, grid_log_decades, 0.001, 1e6, 10, 1e9);
    // A list grid without a list: its only step is 1, whatever is asked for.
    AxisConstraintsT g0(10, grid_list, -10000, 10000, 0.01, 20000);
    // The wish is first limited to the smallest and largest span divided by the number of fields,
    // for g1 0.001 to 2000, and then moved up or down to an allowed step. On the decimal grids the
    // sequence repeats in each decade, so 0.98 goes down to 0.8. A wish that already is a step
    // stays put in both directions. For days, 0.01 is 864 seconds, which lies between 10 and 15
    // minutes.
    const struct {
        const AxisConstraintsT* c;
        double g;
        bool up;
        double expected;
    } cases[] = {
        {&days, 0.01, true, 900.0 / 86400},  // 15 min
        {&days, 0.01, false, 600.0 / 86400}, // 10 min
        {&days, 100, true, 7},               // last step
        {&days, 1e-9, false, 1.0 / 86400},   // first step
        {&days, 1.0 / 86400, true, 1.0 / 86400},
        {&g1, 3, true, 4},
        {&g1, 3, false, 2},
        {&g1, 10, true, 10},
        {&g1, 10, false, 10},
        {&g1, 0.73, true, 0.8},
        {&g1, 0.98, false, 0.8},
        {&g1, 0.0001, false, 0.001}, // limited by the smallest span first
        {&g1, 1e6, true, 2000},      // and by the largest
        {&g2, 3, true, 5},
        {&g2, 6, true, 10},
        {&g2, 6, false, 5},
        {&g3, 0.3, false, 1},
        {&g3, 2.5, true, 3},
        {&g3, 2.5, false, 2},
        {&g4, 23, true, 100},
        {&g4, 23, false, 10},
        {&g0, 37, true, 1},
    };
    // The allowed error scales with the expected step, since the steps reach from about 1e-5, one
    // second in days, up to 2000.
    for (const auto& c : cases)
        EXPECT_NEAR(c.c->snap_grid(c.g, c.up), c.expected, 1e-12 * c.expected)
            << "g " << c.g << " up " << c.up << " grid " << c.c->grid_type;
    // Steps that are not positive become the smallest allowed step.
    for (double bad : {-5.0, 0.0})
        EXPECT_DOUBLE_EQ(g1.snap_grid(bad, true), 0.001) << bad;
}

TEST(AxisConstraints, SettersRepairRules) {
    AxisConstraintsT c(10, grid_1_2_4_5_8, 5, 10, 1, 100);
    // The maximum lies below the minimum, so it is moved to the minimum plus the smallest span: 5
    // + 1 = 6.
    c.set_minmax(5, 2);
    EXPECT_EQ(c.min, 5);
    EXPECT_EQ(c.max, 6);

    // The new largest span is below the smallest one of 1, so the smallest follows it down, and
    // the tolerance is derived anew from it.
    c.set_max_range(0.5);
    EXPECT_EQ(c.max_range, 0.5);
    EXPECT_EQ(c.min_range, 0.5);
    EXPECT_DOUBLE_EQ(c.tolerance, 0.5e-4);

    // A negative smallest span becomes 1000 tolerances.
    c.set_min_range(-1);
    // 1000 * 0.5e-4 = 0.05, using the tolerance left by the call before.
    EXPECT_DOUBLE_EQ(c.min_range, 0.05);
    EXPECT_EQ(c.max_range, 0.5);

    // Limits and spans are scaled together. The numbers continue from the calls above: limits 5
    // and 6, spans 0.05 and 0.5.
    c.rescale(10);
    EXPECT_EQ(c.min, 50);
    EXPECT_EQ(c.max, 60);
    EXPECT_DOUBLE_EQ(c.min_range, 0.5);
    EXPECT_EQ(c.max_range, 5);

    // Logarithmic grids: spans are ratios, tolerance follows the minimum.
    AxisConstraintsT log(10, grid_log, 1, 100, 10, 1000);
    EXPECT_EQ(log.max, 100);
    EXPECT_DOUBLE_EQ(log.tolerance, 0.001);
    // The smallest span is the ratio 10, so a maximum of 5 is too close to 1 and becomes 1 * 10.
    log.set_minmax(1, 5);
    EXPECT_EQ(log.max, 10);

    c.set_fixed_grid(0.5);
    EXPECT_TRUE(c.fixed_grid);
    EXPECT_EQ(c.grid_origin, 0.5);
    c.set_free_grid();
    EXPECT_FALSE(c.fixed_grid);
    c.set_num_grid_fields(4);
    EXPECT_EQ(c.num_grid_fields, 4);
}

TEST(AxisConstraints, BoundGridAndInterval) {
    AxisConstraintsT c;
    // The bounds are the spans 0.01 and 20000 over ten fields. Nothing is rounded to an allowed
    // step here: 3 stays 3, although the grid has only 2 and 4 around it.
    EXPECT_DOUBLE_EQ(c.bound_grid(0.0001), 0.001);
    EXPECT_DOUBLE_EQ(c.bound_grid(5000), 2000);
    EXPECT_DOUBLE_EQ(c.bound_grid(3), 3);

    c.set_max_range(100);
    const struct {
        Range in, out;
    } cases[] = {
        {{0, 500}, {400, 500}},  // too wide: the upper end stays
        {{3, 3.001}, {3, 3.01}}, // too narrow: the lower end stays
        {{10, 60}, {10, 60}},
    };
    for (const auto& k : cases) {
        AxisParmsT p = MakeParms(k.in.min, k.in.max, 1);
        c.bound_interval(p);
        EXPECT_DOUBLE_EQ(p.min, k.out.min) << k.in.max;
        EXPECT_DOUBLE_EQ(p.max, k.out.max) << k.in.max;
        EXPECT_EQ(p.increment, 1);
    }
    // The limits narrower than the largest span bound it too.
    AxisConstraintsT narrow(10, grid_1_2_4_5_8, 0, 50, 1, 1000);
    AxisParmsT p = MakeParms(0, 200, 10);
    narrow.bound_interval(p);
    EXPECT_EQ(p.min, 150);
    EXPECT_EQ(p.max, 200);

    AxisParmsT invalid;
    // Invalid parameters are replaced by the default axis, so the caller gets something usable
    // back.
    c.bound_interval(invalid);
    EXPECT_TRUE(invalid.valid);
    EXPECT_EQ(invalid.min, 0);
    EXPECT_DOUBLE_EQ(invalid.max, 0.01);
}

TEST(AxisConstraints, BoundMinmax) {
    auto make = [](double min, double max, bool fixed) {
        AxisConstraintsT c(10, grid_1_2_4_5_8, min, max, 0.01, 20000);
        if (!fixed)
            c.set_free_grid();
        return c;
    };
    // An axis beyond a limit is shifted as a whole and keeps its span. With limit 105 and step 10
    // the last grid line allowed is 110, so 30 to 130 moves down by 20 to 10 to 110. At the lower
    // limit it works the other way round: -105 allows -110.
    const struct {
        Range limits;
        bool fixed;
        AxisParmsT in;
        Range out;
    } cases[] = {
        // Limit off the grid: the axis may end on the grid line beyond it.
        {{0, 105}, true, MakeParms(30, 130, 10), {10, 110}},
        {{0, 105}, true, MakeParms(5, 108, 10), {5, 108}},
        // Limit on a grid line.
        {{0, 100}, true, MakeParms(30, 130, 10), {0, 100}},
        {{-105, 1000}, true, MakeParms(-130, -30, 10), {-110, -10}},
        {{-100, 1000}, true, MakeParms(-130, -30, 10), {-100, 0}},
        // Free grid, or no increment: plain limits.
        {{0, 105}, false, MakeParms(30, 130, 10), {5, 105}},
        {{0, 105}, true, MakeParms(30, 130, 0), {5, 105}},
        // Inside: untouched.
        {{0, 105}, true, MakeParms(20, 40, 10), {20, 40}},
        // Reversed axis ends collapse to 0 to 1.
        {{0, 10}, true, MakeParms(20, 15, 0), {0, 1}},
    };
    for (const auto& k : cases) {
        AxisConstraintsT c = make(k.limits.min, k.limits.max, k.fixed);
        AxisParmsT p = k.in;
        c.bound_minmax(p);
        EXPECT_DOUBLE_EQ(p.min, k.out.min) << k.in.min << ".." << k.in.max;
        EXPECT_DOUBLE_EQ(p.max, k.out.max) << k.in.min << ".." << k.in.max;
        EXPECT_EQ(p.increment, k.in.increment);
    }
    AxisParmsT invalid;
    AxisConstraintsT standard;
    standard.bound_minmax(invalid);
    EXPECT_TRUE(invalid.valid);
    EXPECT_EQ(invalid.min, 0);
    EXPECT_DOUBLE_EQ(invalid.max, 0.01);
}

TEST(AxisConstraints, BoundAxisParametersSnapsIncrement) {
    AxisConstraintsT c;
    AxisParmsT p = MakeParms(0, 30, 0);
    // 30 over ten fields is 3, which goes up to the allowed step 4. The ends stay, even though 30
    // is no multiple of 4.
    c.bound_axis_parameters(p);
    EXPECT_EQ(p.min, 0);
    EXPECT_EQ(p.max, 30);
    EXPECT_DOUBLE_EQ(p.increment, 4);
}

TEST_F(AxisChartTest, ZoomAndScrollQuestions) {
    // Limits 0 to 100, spans 1 to 50, and so a tolerance of 1e-4. The row 0 to 1.0000001 exceeds
    // the smallest span by only 1e-7 and counts as fully zoomed in. The row 50 to 100 has the
    // largest span and touches the upper limit, so neither zooming out nor scrolling up is left.
    AxisConstraintsT c(10, grid_1_2_4_5_8, 0, 100, 1, 50);
    TChartAxis* axis = chart->LeftAxis();
    const struct {
        Range axis;
        bool zoomIn, zoomOut, up, down;
    } cases[] = {
        {{10, 20}, true, true, true, true},         {{0, 1}, false, true, true, false},
        {{0, 1.0000001}, false, true, true, false}, // within tolerance
        {{50, 100}, true, false, false, true},      {{99.99995, 100}, false, true, false, true},
    };
    for (const auto& k : cases) {
        axis->SetMinMax(k.axis.min, k.axis.max);
        EXPECT_EQ(c.can_zoom_in(axis), k.zoomIn) << k.axis.min << ".." << k.axis.max;
        EXPECT_EQ(c.can_zoom_out(axis), k.zoomOut) << k.axis.min << ".." << k.axis.max;
        EXPECT_EQ(c.can_scroll_up(axis), k.up) << k.axis.min << ".." << k.axis.max;
        EXPECT_EQ(c.can_scroll_down(axis), k.down) << k.axis.min << ".." << k.axis.max;
    }
    // Without an axis the answer is no, so a caller may ask before a chart is set up.
    EXPECT_FALSE(c.can_zoom_in(nullptr));
    EXPECT_FALSE(c.can_scroll_up(nullptr));
}

// ------------------------------------------------------- scaling operations

TEST(AxisScaling, AutoScaleFixedGrid) {
    AxisConstraintsT c;
    // The step is the data span over ten fields, rounded up: 0.73 becomes 0.8. Without an anchor
    // the data is centred and the lower end pulled down to the grid; with step 1 that is 3.65 - 5
    // = -1.35, then -2. A part is the share of the axis the data may fill: half the axis needs
    // twice the span, so 0 to 10 in the upper half gives -10 to 10.
    const struct {
        Range data;
        int anchor;
        AxisPartT part;
        Range out;
        double increment;
    } cases[] = {
        // Step 0.8 gives -0.8 to 7.2, which misses 7.3; step 1 fits.
        {{0, 7.3}, 0, {0, 1}, {-2, 8}, 1},
        {{0, 7.3}, 1, {0, 1}, {0, 8}, 0.8},
        {{0, 7.3}, 2, {0, 1}, {0, 8}, 0.8},
        // The upper of two stacked channels.
        {{0, 10}, 0, {0.5, 1}, {-10, 10}, 2},
        // The lower one.
        {{0, 10}, 0, {0, 0.5}, {0, 20}, 2},
        // A nonsense part counts as the whole axis.
        {{0, 7.3}, 1, {0.5, 0.5}, {0, 8}, 0.8},
    };
    for (const auto& k : cases) {
        // Starts out invalid, since auto_scale needs no earlier limits and sets them all from the
        // data.
        AxisParmsT p;
        c.auto_scale(p, MakeRange(k.data.min, k.data.max, k.anchor), k.part);
        EXPECT_TRUE(p.valid);
        EXPECT_NEAR(p.min, k.out.min, 1e-9) << k.data.max << " anchor " << k.anchor;
        EXPECT_NEAR(p.max, k.out.max, 1e-9) << k.data.max << " anchor " << k.anchor;
        EXPECT_NEAR(p.increment, k.increment, 1e-12) << k.data.max << " anchor " << k.anchor;
    }
}

TEST(AxisScaling, AutoScaleFreeGridAndInvalidRange) {
    AxisConstraintsT c;
    c.set_free_grid();
    AxisParmsT p;
    c.auto_scale(p, MakeRange(0, 7.3), AxisPartT{0, 1});
    EXPECT_NEAR(p.min, 0, 1e-9);
    EXPECT_NEAR(p.max, 7.3, 1e-9);
    // The step is still rounded, from 0.73 to 0.8, while the ends follow the data exactly.
    EXPECT_DOUBLE_EQ(p.increment, 0.8);

    // Both calls must leave these values alone, because an invalid data range says nothing about
    // where to go.
    AxisParmsT kept = MakeParms(1, 2, 0.1);
    AxisDataRangeT invalid;
    c.auto_scale(kept, invalid, AxisPartT{0, 1});
    c.center_data(kept, invalid, AxisPartT{0, 1});
    EXPECT_EQ(kept.min, 1);
    EXPECT_EQ(kept.max, 2);
    EXPECT_EQ(kept.increment, 0.1);
}

TEST(AxisScaling, AutoScaleLogarithmicUsesRatios) {
    AxisConstraintsT c(10, grid_log, 0.001, 1e6, 10, 1e9);
    AxisParmsT p;
    c.auto_scale(p, MakeRange(3, 700), AxisPartT{0, 1});
    EXPECT_NEAR(p.min, 1, 1e-12);
    EXPECT_NEAR(p.max, 1000, 1e-9);
    // On logarithmic grids the increment is the ratio of the ends over the number of fields: 1000
    // / 1 / 10 = 100.
    EXPECT_NEAR(p.increment, 100, 1e-12);
}

TEST(AxisScaling, Zoom) {
    AxisConstraintsT c;
    AxisConstraintsT log(10, grid_log_decades, 0.001, 1e6, 10, 1e9);
    // Zooming moves the grid step to its neighbour: from 1 down to 0.8 or up to 2, from 2 down to
    // 1. An axis that contains zero is scaled about zero, another one about its middle and then
    // down to a grid line: 11 with step 0.8 becomes 13 * 0.8 = 10.4. Decade grids gain or lose one
    // decade at the top, unless the limit forces it to the bottom.
    const struct {
        const AxisConstraintsT* c;
        Range in;
        bool out;
        Range result;
        double increment;
    } cases[] = {
        {&c, {0, 10}, false, {0, 8}, 0.8},
        {&c, {0, 10}, true, {0, 20}, 2},
        // Scaled about the middle to 11 to 19, then pulled onto the grid.
        {&c, {10, 20}, false, {10.4, 18.4}, 0.8},
        {&c, {-20, -10}, true, {-26, -6}, 2}, // about the middle, then onto the grid
        {&c, {-10, 10}, false, {-5, 5}, 1},   // about zero
        {&log, {1, 1000}, false, {1, 100}, 10},
        {&log, {1, 1000}, true, {1, 10000}, 1000},
        // Zooming out at the upper limit keeps the top at the limit.
        {&log, {1000, 1e6}, true, {100, 1e6}, 1000},
    };
    for (const auto& k : cases) {
        // No increment is given, so the present step has to come from the span.
        AxisParmsT p = MakeParms(k.in.min, k.in.max, 0);
        k.c->zoom(p, k.out);
        // The error is relative for large ends but does not shrink below 1e-9, so an expected end
        // of 0 does not demand an exact match.
        EXPECT_NEAR(p.min, k.result.min, 1e-9 * std::max(1.0, std::fabs(k.result.min)))
            << k.in.min << ".." << k.in.max << " out " << k.out;
        EXPECT_NEAR(p.max, k.result.max, 1e-9 * std::max(1.0, std::fabs(k.result.max)))
            << k.in.min << ".." << k.in.max << " out " << k.out;
        EXPECT_NEAR(p.increment, k.increment, 1e-12 * k.increment);
    }
}

TEST(AxisScaling, Scroll) {
    AxisConstraintsT c;
    AxisConstraintsT decades(10, grid_log_decades, 0.001, 1e6, 10, 1e9);
    AxisConstraintsT log(10, grid_log, 1, 1000, 10, 1000);
    // The shift is a percentage of the span, 10 % of 10 = 1. On the logarithmic grid it is a share
    // of the logarithmic span: half of one decade multiplies both ends by the square root of 10. A
    // shift past a limit is taken back for both ends together.
    const struct {
        const AxisConstraintsT* c;
        Range in;
        double percent;
        bool down;
        Range out;
    } cases[] = {
        {&c, {0, 10}, 10, false, {1, 11}},
        {&c, {0, 10}, 10, true, {-1, 9}},
        {&c, {9990, 10000}, 50, false, {9990, 10000}}, // held at the limit
        {&decades, {1, 100}, 10, false, {10, 1000}},   // one decade, whatever percent
        {&decades, {1, 100}, 77, true, {0.1, 10}},
        {&log, {10, 100}, 50, false, {std::sqrt(10.0) * 10, std::sqrt(10.0) * 100}},
        // Beyond a limit the ratio is kept.
        {&log, {100, 1000}, 50, false, {100, 1000}},
        {&log, {1, 10}, 100, true, {1, 10}},
    };
    for (const auto& k : cases) {
        AxisParmsT p = MakeParms(k.in.min, k.in.max, 1);
        k.c->scroll(p, k.percent, k.down);
        EXPECT_NEAR(p.min, k.out.min, 1e-9 * std::max(1.0, std::fabs(k.out.min)))
            << k.in.min << ".." << k.in.max;
        EXPECT_NEAR(p.max, k.out.max, 1e-9 * std::max(1.0, std::fabs(k.out.max)))
            << k.in.min << ".." << k.in.max;
    }
}

TEST(AxisScaling, CenterAroundValue) {
    AxisConstraintsT c;
    // The span of 10 is kept and laid around x, so 42 gives 37 to 47. With step 2 the lower end
    // goes down to 36, or with anchor 2 the upper end goes up to 48. For 9999 the result 9994 to
    // 10004 is shifted back below the limit of 10000.
    const struct {
        double increment;
        double x;
        int anchor;
        Range out;
    } cases[] = {
        {1, 42, 0, {37, 47}},        {2, 42, 0, {36, 46}}, // pulled down onto the grid
        {2, 42, 2, {38, 48}},                              // held at the maximum: pulled up
        {0, 41.3, 0, {36.3, 46.3}},                        // no increment: no grid to pull onto
        {1, 9999, 0, {9990, 10000}},
    };
    for (const auto& k : cases) {
        AxisParmsT p = MakeParms(0, 10, k.increment);
        c.center_data(p, k.x, static_cast<char>(k.anchor), AxisPartT{0, 1});
        EXPECT_NEAR(p.min, k.out.min, 1e-9) << k.x << " inc " << k.increment;
        EXPECT_NEAR(p.max, k.out.max, 1e-9) << k.x << " inc " << k.increment;
    }
    // Logarithmic: a span of two decades around 50.
    AxisConstraintsT log(10, grid_log, 0.001, 1e6, 10, 1e9);
    AxisParmsT p = MakeParms(1, 100, 0);
    // One decade to each side of 50 would be 5 to 500. The lower end goes down to the decade at 1,
    // and the ratio of 100 is kept.
    log.center_data(p, 50, 0, AxisPartT{0, 1});
    EXPECT_NEAR(p.min, 1, 1e-12);
    EXPECT_NEAR(p.max, 100, 1e-9);
}

TEST_F(AxisChartTest, AxisFormsWriteBackOnlyValidResults) {
    AxisConstraintsT c;
    TChartAxis* axis = chart->LeftAxis();
    axis->SetMinMax(0, 10);
    // A default range is invalid, so neither call may write to the axis.
    c.auto_scale(axis, AxisDataRangeT(), AxisPartT{0, 1});
    c.center_data(axis, AxisDataRangeT(), AxisPartT{0, 1});
    EXPECT_EQ(axis->Minimum(), 0);
    EXPECT_EQ(axis->Maximum(), 10);

    c.auto_scale(axis, MakeRange(0, 7.3), AxisPartT{0, 1});
    EXPECT_DOUBLE_EQ(axis->Minimum(), -2);
    EXPECT_DOUBLE_EQ(axis->Maximum(), 8);
    EXPECT_DOUBLE_EQ(axis->Increment(), 1);

    // From here on each call reads what the one before wrote. The axis contains zero, so going
    // from step 1 to 2 doubles both ends: -2 to 8 becomes -4 to 16.
    c.zoom(axis, true);
    EXPECT_DOUBLE_EQ(axis->Minimum(), -4);
    EXPECT_DOUBLE_EQ(axis->Maximum(), 16);
    c.scroll(axis, 10, false);
    EXPECT_DOUBLE_EQ(axis->Minimum(), -2);
    EXPECT_DOUBLE_EQ(axis->Maximum(), 18);
    // The middle of the data is 105 and the span stays 20, which gives 95 to 115; the step of 2
    // pulls it down to 94 to 114.
    c.center_data(axis, MakeRange(100, 110), AxisPartT{0, 1});
    EXPECT_DOUBLE_EQ(axis->Minimum(), 94);
    EXPECT_DOUBLE_EQ(axis->Maximum(), 114);

    // A logarithmic axis is read without its nudge and written with it.
    AxisConstraintsT log(10, grid_log_decades, 0.001, 1e6, 10, 1e9);
    // Must come before set_axis, which looks at the axis to decide whether the minimum gets its
    // factor.
    axis->SetLogarithmic(true);
    MakeParms(1, 100, 0).set_axis(axis);
    log.scroll(axis, 10, false);
    // The factor appears once. Were it not removed on reading, every operation on the axis would
    // multiply the minimum by it again.
    EXPECT_DOUBLE_EQ(axis->Minimum(), 10 * 1.00001);
    EXPECT_DOUBLE_EQ(axis->Maximum(), 1000);
}
