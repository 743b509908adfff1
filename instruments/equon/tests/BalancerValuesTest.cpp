// The balancer's value helpers: polar form against the reference table of
// tests/data/make_params_reference.py, the in-place series update, the
// speed-check area order and the unit rows of aims.
#include "BalancerValues.h"

#include "Chart.h"
#include "DataTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <list>
#include <string>
#include <vector>

namespace balancer_values_test {

struct PolarRow {
    double re = 0, im = 0, magnitude = 0, angle = 0, degrees = 0;
};

std::vector<PolarRow> PolarRows() {
    std::vector<PolarRow> rows;
    testdata::ForEachRow(PX_TEST_DATA_DIR "/params_polar.txt",
                         [&](const std::string& tag, std::istream& in) {
                             PolarRow r;
                             in >> r.re >> r.im >> r.magnitude >> r.angle >> r.degrees;
                             if (tag == "polar" && in)
                                 rows.push_back(r);
                         });
    return rows;
}

// The fields the area order reads, as the speed check's ranges carry them.
struct Area {
    int WorstRating = 0;
    double MeanRating = 0.0;
    double Start = 0.0;
    double End = 0.0;
    int id = 0;
};

} // namespace balancer_values_test

TEST(BalancerValuesPolar, FollowsTheReferenceTable) {
    const auto rows = balancer_values_test::PolarRows();
    ASSERT_FALSE(rows.empty());
    for (const auto& r : rows) {
        const std::complex<double> z(r.re, r.im);
        double mag = -1, ang = -1, magDeg = -1, deg = -1;
        ComplexToPolar(z, mag, ang);
        ComplexToPolarDeg(z, magDeg, deg);
        const std::string what = std::to_string(r.re) + "," + std::to_string(r.im);
        EXPECT_NEAR(r.magnitude, mag, 1e-15 * r.magnitude) << what;
        EXPECT_TRUE(std::isfinite(mag)) << what;
        EXPECT_EQ(mag, magDeg) << what;
        EXPECT_NEAR(r.angle, ang, 1e-14) << what;
        EXPECT_NEAR(r.degrees, deg, 1e-12) << what;
        EXPECT_GE(ang, 0.0) << what;
        EXPECT_LT(ang, 6.283185307179586) << what;
        EXPECT_LT(deg, 360.0) << what;
    }
}

TEST(BalancerValuesPolar, AnglesJustBelowZeroStayInsideTheTurn) {
    // atan2 gives -1e-20 here; adding a full turn rounds to 2π itself,
    // which lies outside [0, 2π) and would print as 360°.
    for (const double im : {-1e-20, -1e-17, -4e-16}) {
        double mag = 0, ang = -1, deg = -1;
        ComplexToPolar({1.0, im}, mag, ang);
        EXPECT_LT(ang, 6.283185307179586) << im;
        EXPECT_GE(ang, 0.0) << im;
        ComplexToPolarDeg({1.0, im}, mag, deg);
        EXPECT_LT(deg, 360.0) << im;
        // Whatever is shown lies within rounding of the true angle 0 (mod 2π).
        EXPECT_LT(std::min(ang, 6.283185307179586 - ang), 1e-15) << im;
    }
    // The largest angle below a full turn stays what it is.
    const double below = std::nextafter(6.283185307179586, 0.0);
    double mag = 0, ang = 0;
    ComplexToPolar(std::polar(2.0, below), mag, ang);
    EXPECT_GT(ang, 6.28);
    double deg = 0;
    ComplexToPolarDeg(std::polar(2.0, below), mag, deg);
    EXPECT_LT(deg, 360.0);
    EXPECT_GT(deg, 359.99);
}

TEST(BalancerValuesPolar, NotANumberGivesAngleZero) {
    double mag = 0, ang = -1;
    ComplexToPolar({std::numeric_limits<double>::quiet_NaN(), 1.0}, mag, ang);
    EXPECT_EQ(0.0, ang);
}

TEST(BalancerValuesSeries, PointsAreReusedInPlaceAndMissingOnesAppended) {
    TLineSeries series(nullptr);
    series.SetSeriesColor(clRed);
    for (int i = 0; i < 5; ++i)
        series.AddXY(i, 10.0 * i, "p", clBlue);

    int k = 3;
    TChartSeries_AddPolarPoint(&series, k, 30.5, -1.0);
    EXPECT_EQ(4, k);
    ASSERT_EQ(5, series.Count());
    EXPECT_EQ(30.5, series.XValue(3));
    EXPECT_EQ(-1.0, series.YValue(3));
    EXPECT_EQ(4.0, series.XValue(4)) << "later points stay";

    k = 5;
    TChartSeries_AddPolarPoint(&series, k, 7.0, 8.0);
    EXPECT_EQ(6, k);
    ASSERT_EQ(6, series.Count());
    EXPECT_EQ(7.0, series.XValue(5));
    EXPECT_EQ(8.0, series.YValue(5));
    EXPECT_EQ("", series.Labels(5).ToUtf8());
    EXPECT_EQ(clRed, series.ValueColor(5)) << "an appended point takes the series colour";

    // A redraw from an empty series appends every point in order.
    TLineSeries fresh(nullptr);
    int n = 0;
    for (int i = 0; i < 3; ++i)
        TChartSeries_AddPolarPoint(&fresh, n, i * 1.5, -i);
    EXPECT_EQ(3, n);
    ASSERT_EQ(3, fresh.Count());
    EXPECT_EQ(3.0, fresh.XValue(2));
    EXPECT_EQ(-2.0, fresh.YValue(2));

    int unchanged = 2;
    TChartSeries_AddPolarPoint(nullptr, unchanged, 0, 0);
    EXPECT_EQ(2, unchanged);
}

TEST(BalancerValuesAreas, SortWorstRatingThenMeanRatingThenWiderFirst) {
    using balancer_values_test::Area;
    std::list<Area> areas = {
        {1, 0.5, 10, 20, 0}, {0, 1.0, 10, 11, 1}, {0, 0.3, 10, 12, 2}, {0, 0.3, 30, 40, 3},
        {0, 0.3, 50, 60, 4}, {2, 0.1, 0, 100, 5}, {0, 1.0, 5, 15, 6},
    };
    areas.sort(AreaOrder<Area>);
    std::vector<int> order;
    for (const Area& a : areas)
        order.push_back(a.id);
    // Equal spans (3 and 4) are equivalent: the stable list sort keeps them.
    EXPECT_EQ((std::vector<int>{3, 4, 2, 6, 1, 0, 5}), order);

    const Area a{0, 0.3, 30, 40, 0}, b{0, 0.3, 50, 60, 1};
    EXPECT_FALSE(AreaOrder(a, b));
    EXPECT_FALSE(AreaOrder(b, a));
    EXPECT_FALSE(AreaOrder(a, a)) << "irreflexive";
}

TEST(BalancerValuesRows, AimsAndVibrationRowsFollowTheUnitTable) {
    // aim: 0 quality grade, 1 unbalance, 2 unbalance mass, 3 to 5 vibration.
    const int expected[] = {9, 2, 0, 6, 7, 8};
    for (int aim = 0; aim < 6; ++aim) {
        EXPECT_EQ(expected[aim], AimUnitRow(aim)) << aim;
        EXPECT_EQ(aim >= 3, IsVibrationRow(AimUnitRow(aim))) << aim;
    }
    for (const int other : {6, -1, 100, std::numeric_limits<int>::min()})
        EXPECT_EQ(11, AimUnitRow(other)) << other;
    for (const int row : {-6, -1, 0, 5, 9, 10, 11})
        EXPECT_FALSE(IsVibrationRow(row)) << row;
}

TEST(BalancerValuesChange, RelativeToTheLargerMagnitude) {
    struct Case {
        double x, a, limit;
        bool changed;
    };
    const Case cases[] = {
        {1.0005, 1.0, 0.001, false},   {1.0011, 1.0, 0.001, true},
        {0.0, 0.0, 0.0, false},        {1.0, 1.0011, 0.001, true}, // symmetric
        {-2.0, 2.0, 0.001, true},      {1e-101, 0.0, 0.0, false},  // below the absolute floor
        {1e-99, 0.0, 0.5, true},                                   // against itself: 100 %
        {-1.0, -1.0009, 0.001, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.changed, IsRelativeChange(c.x, c.a, c.limit)) << c.x << " " << c.a;
}
