// Ratings and guide values at their edges: bounds fall into the worse class,
// durations switch the bound rules, codes outside the tables stay unrated.
#include "PellamMultiTypes.h"

#include "DateUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RateCaseT {
    unsigned id;
    double duration, value;
    int expected;
};

TEST(Ratings, RateValueByAssessment) {
    const RateCaseT cases[] = {
        // Health (entry 13): fixed bounds up to 600 s, 0.45/0.8 at 8 h.
        {13, 600, 3.119, 8},
        {13, 600, 3.12, 16},
        {13, 600, 5.54, 32},
        {13, 28800, 0.4499, 8},
        {13, 28800, 0.45, 16},
        {13, 28800, 0.7999, 16},
        {13, 28800, 0.8, 32},
        // Health under the occupational ordinance is rated elsewhere.
        {93, 28800, 5.0, 0},
        // Comfort levels (entry 41, comfort under ISO 2631-4).
        {41, 60, 0.0, 9},
        {41, 60, 0.01, 10},
        {41, 60, 0.02, 11},
        {41, 60, 0.08, 12},
        {41, 60, 0.315, 17},
        {41, 60, 0.63, 18},
        {41, 60, 1.0, 19},
        {41, 60, 1.6, 20},
        {41, 60, 2.5, 32},
        // Assessments without a rule of their own take the comfort steps.
        {19, 60, 0.5, 17},
        {180, 60, 0.005, 9},
        {103, 60, 3.0, 32},
        // Unweighted hand-arm measurement: not rated; unweighted elsewhere: comfort.
        {27, 60, 0.005, 9},
        // Hand-arm: not rated without a duration; 2.5/5 at 8 h, twice at 2 h.
        {50, 0, 1.0, 0},
        {50, -5, 1.0, 0},
        {50, 28800, 2.4999, 8},
        {50, 28800, 2.5, 16},
        {50, 28800, 5.0, 32},
        {50, 7200, 4.999, 8},
        {50, 7200, 5.0, 16},
        {50, 7200, 10.0, 32},
        // Ships after ISO 20283-5: equal bounds, no "acceptable".
        {259, 60, 213.9, 8},
        {259, 60, 214, 32},
        {266, 60, 5.99, 8},
        {266, 60, 6.0, 32},
        {264, 60, 160, 8},
        {271, 60, 4.5, 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeasurementModeT(c.id).RateValue(c.duration, c.value), c.expected)
            << "id " << c.id << " T " << c.duration << " v " << c.value;
}

TEST(Ratings, PerceptionSteps) {
    MeasurementModeT m(0);
    m.assessment = 11;
    const double values[] = {0.0, 0.0099, 0.01, 0.02, 0.08, 0.315, 10};
    const int codes[] = {8, 8, 17, 18, 19, 32, 32};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(m.RateValue(60, values[i]), codes[i]) << values[i];
    // An unweighted hand-arm measurement is not rated.
    m.assessment = 8;
    m.standard = 9;
    EXPECT_EQ(m.RateValue(28800, 100), 0);
}

// A ship entry outside the table (none exists) is not rated rather than
// judged by some other class's bounds.
TEST(Ratings, ShipEntryOutsideTheTableIsNotRated) {
    MeasurementModeT m(262);
    m.place = 19; // passenger area has no working-area row
    m.category = 33;
    EXPECT_EQ(m.RateValue(60, 1e6), 0);
    m.category = 25;
    EXPECT_EQ(m.RateValue(60, 0), 0);
    MeasurementModeT velocity(86);
    velocity.category = 40;
    EXPECT_EQ(velocity.RateValue(60, 100), 0);
}

TEST(Ratings, TwoBoundsAndDailyExposureEdges) {
    EXPECT_EQ(RateByTwoBounds(0.5, 0.5, 1), 16);
    EXPECT_EQ(RateByTwoBounds(0.49, 0.5, 1), 8);
    EXPECT_EQ(RateByTwoBounds(1, 0.5, 1), 32);
    EXPECT_EQ(RateByTwoBounds(nullptr, 0.2, 0.5, 1), 8);
    // Z above 0.8 at 8 h is bad although X and Y would be acceptable.
    EXPECT_EQ(RateDailyExposure(28800, 0.9, 0.3, 0.5), 16);
    EXPECT_EQ(RateDailyExposure(28800, 0.3, 0.3, 0.9), 32);
    EXPECT_EQ(RateDailyExposure(nullptr, 28800, 0.3, 0.3, 0.4), 8);
}

TEST(GuideValues, Din4150Part3FrequencyDependenceAnd2016Weighting) {
    const MeasurementModeT dwelling(60);
    EXPECT_TRUE(dwelling.HasFrequencyDependentGuideValue());
    EXPECT_DOUBLE_EQ(static_cast<double>(dwelling.GetGuideValue(0, 10)), 5);
    EXPECT_DOUBLE_EQ(static_cast<double>(dwelling.GetGuideValue(2, 50)), 15);
    EXPECT_DOUBLE_EQ(static_cast<double>(dwelling.GetGuideValue(1, 100)), 20);
    EXPECT_DOUBLE_EQ(static_cast<double>(dwelling.GetGuideValue(1, 5000)), 20);
    const MeasurementModeT alternative(228);
    EXPECT_FALSE(alternative.HasFrequencyDependentGuideValue());
    for (double f : {1.0, 10.0, 50.0, 100.0, 400.0})
        EXPECT_DOUBLE_EQ(static_cast<double>(alternative.GetGuideValue(0, f)), 5) << f;

    double freqs[4] = {}, values[4] = {};
    MeasurementModeT(59).GetGuideValueCurve(freqs, values, 2);
    const double expectF[4] = {1, 10, 50, 100}, expectV[4] = {20, 20, 40, 50};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(freqs[i], expectF[i]);
        EXPECT_DOUBLE_EQ(values[i], expectV[i]);
    }
}

struct GuideCaseT {
    unsigned id;
    int axis;
    double expected;
};

TEST(GuideValues, Din4150Part3WithoutFrequencyDependence) {
    const GuideCaseT cases[] = {
        {62, 2, 20}, {62, 0, 40},  {63, 2, 20},  {63, 1, 15},  {64, 2, 20},  {64, 0, 8},
        {69, 0, 50}, {231, 1, 80}, {233, 0, 80}, {234, 0, 60}, {235, 2, 40}, {71, 2, 10},
        {72, 2, 10}, {73, 2, 0},   {78, 0, 25},  {180, 0, 0},  {13, 0, 0},
    };
    for (const auto& c : cases) {
        const MeasurementModeT m(c.id);
        EXPECT_FALSE(m.HasFrequencyDependentGuideValue()) << c.id;
        EXPECT_DOUBLE_EQ(static_cast<double>(m.GetGuideValue(c.axis, 30)), c.expected)
            << "id " << c.id << " axis " << c.axis;
    }
}

TEST(GuideValues, Din4150Part2UnknownAreaAndConstructionLeaveOutValues) {
    MeasurementModeT m(0);
    m.category = 7;
    double au = -1, ao = -2, ar = -3;
    m.GetGuideValuesDin4150Part2(au, ao, ar, true);
    m.GetGuideValuesConstruction(au, ao, ar, 1);
    m.category = 17;
    m.GetGuideValuesConstruction(au, ao, ar, 4);
    EXPECT_EQ(au, -1);
    EXPECT_EQ(ao, -2);
    EXPECT_EQ(ar, -3);
    // Blasting: 8 by day and night, the rail factors do not apply.
    m.category = 21;
    m.assessment = 19;
    m.GetGuideValuesDin4150Part2(au, ao, ar, false);
    EXPECT_EQ(au, 0);
    EXPECT_EQ(ao, 8);
    EXPECT_EQ(ar, 0);
}

// The traffic rules change the area table only where they say: rail at night
// lifts Ao to 0.6 everywhere, underground rail at night sets it to 0.3 in the
// mixed, residential and special areas only, public local transport raises Au
// and Ar by half by day and night. Expected values: area table with the rule
// applied by hand.
struct RatingsTrafficRuleCaseT {
    int category, assessment;
    bool day;
    double au, ao, ar;
};

TEST(GuideValues, Din4150Part2TrafficRulesTouchOnlyTheirAreasAndTimes) {
    const RatingsTrafficRuleCaseT cases[] = {
        // Underground rail at night: 0.3 in areas 14, 15, 16 ...
        {14, 18, false, 0.15, 0.3, 0.07},
        {15, 18, false, 0.1, 0.3, 0.05},
        {16, 18, false, 0.1, 0.3, 0.05},
        // ... while industrial and commercial areas keep their night Ao.
        {12, 18, false, 0.3, 0.6, 0.15},
        {13, 18, false, 0.2, 0.4, 0.1},
        // By day underground rail is the plain table.
        {15, 18, true, 0.15, 3, 0.07},
        // Other rail at night: 0.6 in every area, Au and Ar as in the table.
        {13, 20, false, 0.2, 0.6, 0.1},
        {16, 20, false, 0.1, 0.6, 0.05},
        {14, 20, true, 0.2, 5, 0.1},
        // Public local transport: 1.5 x Au and Ar, Ao as for rail.
        {13, 19, false, 0.3, 0.6, 0.15},
        {16, 19, true, 0.15, 3, 0.075},
        {12, 19, true, 0.6, 6, 0.3},
        // Road traffic and other sources follow the table unchanged.
        {14, 17, false, 0.15, 0.3, 0.07},
        {16, 23, false, 0.1, 0.15, 0.05},
    };
    for (const auto& c : cases) {
        MeasurementModeT m(0);
        m.category = c.category;
        m.assessment = c.assessment;
        double au = -1, ao = -1, ar = -1;
        m.GetGuideValuesDin4150Part2(au, ao, ar, c.day);
        EXPECT_NEAR(au, c.au, 1e-12) << c.category << "/" << c.assessment << " day " << c.day;
        EXPECT_NEAR(ao, c.ao, 1e-12) << c.category << "/" << c.assessment << " day " << c.day;
        EXPECT_NEAR(ar, c.ar, 1e-12) << c.category << "/" << c.assessment << " day " << c.day;
    }
}

// Two to six days of work lie linearly between the classes of up to 1 day
// and of 7 to 26 days.
TEST(GuideValues, ConstructionWorkOfTwoToSixDaysIsInterpolated) {
    MeasurementModeT shortWork(0), longWork(0), m(0);
    shortWork.category = 17;
    longWork.category = 19;
    m.category = 18;
    for (int stage = 1; stage <= 3; ++stage) {
        double su = 0, so = 0, sr = 0, lu = 0, lo = 0, lr = 0;
        shortWork.GetGuideValuesConstruction(su, so, sr, stage);
        longWork.GetGuideValuesConstruction(lu, lo, lr, stage);
        for (int days = 2; days <= 6; ++days) {
            double au = 0, ao = 0, ar = 0;
            m.GetInterpolatedGuideValues(au, ao, ar, stage, days);
            const double w = (7.0 - days) / 6.0;
            EXPECT_NEAR(au, lu + w * (su - lu), 1e-12) << stage << " " << days;
            EXPECT_NEAR(ar, lr + w * (sr - lr), 1e-12) << stage << " " << days;
            EXPECT_EQ(ao, 5);
        }
        for (int days : {1, 7}) {
            double au = 9, ao = 9, ar = 9;
            m.GetInterpolatedGuideValues(au, ao, ar, stage, days);
            EXPECT_EQ(au + ao + ar, 0) << days;
        }
    }
    double au = 9, ao = 9, ar = 9;
    MeasurementModeT(0).GetInterpolatedGuideValues(au, ao, ar, 1, 3);
    EXPECT_EQ(au + ao + ar, 0);
}

TEST(GuideValues, DayTimeAndRestPeriods) {
    struct {
        unsigned short day, h, mi;
        bool dayTime, rest;
    } cases[] = {
        // 2026-12-20 is a Sunday, 2026-12-21 a Monday.
        {20, 5, 59, false, false}, {20, 6, 0, true, true},    {20, 13, 0, true, true},
        {20, 21, 59, true, true},  {20, 22, 0, false, false}, {21, 6, 30, true, true},
        {21, 7, 0, true, false},   {21, 18, 59, true, false}, {21, 19, 0, true, true},
        {21, 21, 59, true, true},  {21, 23, 0, false, false},
    };
    for (const auto& c : cases) {
        const TDateTime t = EncodeDateTime(2026, 12, c.day, c.h, c.mi, 0, 0);
        EXPECT_EQ(IsDayTime(t), c.dayTime) << c.day << " " << c.h << ":" << c.mi;
        EXPECT_EQ(IsRestPeriod(t), c.rest) << c.day << " " << c.h << ":" << c.mi;
    }
}

TEST(GuideValues, WeightingFilterTypes) {
    const int expected[16] = {0, 2, 3, 4, 5, 6, 7, 9, 10, 12, 0, 0, 0, 0, 0, 0};
    for (int w = 0; w < 16; ++w) {
        EXPECT_EQ(WeightingFilterType(static_cast<fWeightType>(w)), expected[w]) << w;
        EXPECT_EQ(SpectrumWeightingFilterType(static_cast<fWeightType>(w)), expected[w]) << w;
    }
    EXPECT_DOUBLE_EQ(WeightingLowerFrequency(fwDin4150Part2), 0.8);
    EXPECT_DOUBLE_EQ(WeightingLowerFrequency(fwAxisOff), 0.4);
}

TEST(WindBands, MinimumDurationOfSingleAndCombinedEntries) {
    const MeasurementModeT low(137), high(138), velocity(139);
    MeasurementModeT combined(140);
    EXPECT_EQ(combined.GetMinimumDuration(15), -1);
    combined.bandEntry[0] = &low;
    combined.bandEntry[2] = &velocity; // a gap stays skipped
    EXPECT_EQ(combined.GetMinimumDuration(14), 600);
    EXPECT_EQ(combined.GetMinimumDuration(15), -1);
    combined.bandEntry[1] = &high;
    EXPECT_EQ(combined.GetMinimumDuration(15), 60);
    EXPECT_EQ(combined.GetMinimumDuration(16), 60);
    EXPECT_EQ(low.GetMinimumDuration(14), 600);
    EXPECT_EQ(low.GetMinimumDuration(16), -1);
    EXPECT_EQ(MeasurementModeT(60).GetMinimumDuration(14), -1);
    MeasurementModeT edition2015(246);
    edition2015.standard = 16;
    EXPECT_EQ(edition2015.GetMinimumDuration(16), 60);
    // A band the component does not have.
    EXPECT_EQ(static_cast<double>(MeasurementModeT(103).GetLowerBandLimit(17)), 0);
    EXPECT_EQ(static_cast<double>(MeasurementModeT(60).GetUpperBandLimit(14)), 0);
}

} // namespace
