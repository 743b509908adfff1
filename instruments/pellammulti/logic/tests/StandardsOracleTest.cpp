// The catalogue, its guide values and its ratings against the values of the
// published standards (tests/data/standards_oracle.txt, one value a line
// with the standard, table and row it comes from).
#include "PellamMultiTypes.h"

#include "DataTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The row is held by pointer and read as a stream: a test takes its columns in order with >> and
// then checks fail() once, which catches a missing column as well as a malformed one.
struct OracleRowT {
    std::string source; // standard, table, row: for the failure message
    std::string name;   // the row alone
    std::istringstream fields;
};

// The rows of one tag; the three naming fields are read off into source.
std::vector<std::unique_ptr<OracleRowT>> OracleRows(const std::string& wanted) {
    std::vector<std::unique_ptr<OracleRowT>> rows;
    // Rows of other tags are skipped inside the callback, so each test walks the entire data file
    // and keeps its own rows only.
    const bool ok = testdata::ForEachRow(std::string(PX_TEST_DATA_DIR) + "/standards_oracle.txt",
                                         [&](const std::string& tag, std::istream& in) {
                                             if (tag != wanted)
                                                 return;
                                             std::string standard, table, rest;
                                             in >> standard >> table;
                                             // What getline leaves in rest starts with the blank
                                             // before the row name, and restIn >> name skips it. A
                                             // row "band S T Wk 0.4 100" gives the source "S T
                                             // Wk", the name "Wk" and the fields " 0.4 100".
                                             std::getline(in, rest);
                                             auto row = std::make_unique<OracleRowT>();
                                             std::istringstream restIn(rest);
                                             std::string name;
                                             restIn >> name;
                                             row->source = standard + " " + table + " " + name;
                                             row->name = name;
                                             std::string tail;
                                             std::getline(restIn, tail);
                                             row->fields.str(tail);
                                             rows.push_back(std::move(row));
                                         });
    EXPECT_TRUE(ok);
    // Without this check a tag that matches nothing would give an empty loop, and the calling test
    // would pass without comparing a single value.
    EXPECT_FALSE(rows.empty()) << wanted;
    return rows;
}

// The position in the table is the number that weightType and fWeightType are compared with, so
// the order of the names must not change: "Wb" gives 1, "Wm" gives 9. Entry 0 is never matched
// because the search starts at 1.
int OracleWeighting(const std::string& name) {
    const char* names[] = {"", "Wb", "Wc", "Wd", "We", "Wf", "Wh", "Wj", "Wk", "Wm"};
    for (int i = 1; i < 10; ++i)
        if (name == names[i])
            return i;
    // The failure is only recorded and the caller goes on with -1, which is not an index of the
    // table.
    ADD_FAILURE() << "unknown weighting " << name;
    return -1;
}

// The result serves as index into weightType and kFactor and as bit position in axisMask. Any word
// other than X and Y counts as Z.
int OracleAxis(const std::string& name) {
    return name == "X" ? 0 : name == "Y" ? 1 : 2;
}

TEST(StandardsOracle, WeightingsAndMultiplyingFactorsOfTheAxes) {
    for (auto& row : OracleRows("axis")) {
        unsigned id = 0;
        std::string axis, weighting;
        double k = 0;
        row->fields >> id >> axis >> weighting >> k;
        // The assertion leaves the test at the first unreadable row; going on would compare the
        // mode with the zeros the variables start from.
        ASSERT_FALSE(row->fields.fail()) << row->source;
        const MeasurementModeT m(id);
        const int a = OracleAxis(axis);
        EXPECT_EQ(m.weightType[a], OracleWeighting(weighting)) << row->source;
        EXPECT_DOUBLE_EQ(m.kFactor[a], k) << row->source;
        // Bit 0 stands for X, bit 1 for Y and bit 2 for Z, so an axis named by the standard must
        // also be switched on in the mode: for Z the mask has to contain 4.
        EXPECT_TRUE(m.axisMask & (1u << a)) << row->source;
    }
}

TEST(StandardsOracle, BandLimitsOfTheWeightings) {
    for (auto& row : OracleRows("band")) {
        // In these rows the row name is the weighting itself, so fields begins directly with the
        // lower frequency.
        const std::string& weighting = row->name;
        double f1 = 0, f2 = 0;
        row->fields >> f1 >> f2;
        ASSERT_FALSE(row->fields.fail()) << row->source;
        const auto w = static_cast<fWeightType>(OracleWeighting(weighting));
        // The standard prints the exact powers of ten rounded to 4 or 5 digits.
        EXPECT_NEAR(WeightingLowerFrequency(w), f1, f1 * 1e-4) << row->source;
        // The tolerance is relative: a limit of 100 Hz may differ by 0.01 Hz.
        EXPECT_NEAR(WeightingUpperFrequency(w), f2, f2 * 1e-4) << row->source;
    }
}

// A(8) = a·sqrt(T / 8 h) against the action and limit values, on both sides
// of each bound and at several durations.
TEST(StandardsOracle, DailyExposureActionAndLimitValues) {
    // Seconds, from 15 min to 10 h. The last one is longer than the 8-h reference, so there A(8)
    // is larger than the value itself: sqrt(36000 / 28800) is about 1.118.
    const double durations[] = {900, 3600, 7200, 28800, 36000};
    for (auto& row : OracleRows("exposure")) {
        const std::string& kind = row->name;
        double action = 0, limitXY = 0, limitZ = 0;
        row->fields >> action >> limitXY >> limitZ;
        ASSERT_FALSE(row->fields.fail()) << row->source;
        for (double t : durations) {
            const double toA8 = std::sqrt(t / 28800.0);
            for (double a8 : {action, limitXY, limitZ})
                for (double side : {1 - 1e-6, 1 + 1e-6}) {
                    // Works back from the wanted A(8) to the value that yields it. For a bound of
                    // 0.5 and 7200 s, toA8 is 0.5, so v is 0.999999 just below the bound and
                    // 1.000001 just above it. The offset of 1e-6 is far larger than the rounding
                    // of the division and multiplication, so a case cannot slip to the other side.
                    const double v = a8 * side / toA8;
                    const double got = v * toA8;
                    if (kind == "hand-arm") {
                        // The ratings are 8 below the action value, 16 from there up to the limit
                        // and 32 from the limit on. The expectation comes from got and not from
                        // the bound being probed, because a value next to one bound still has to
                        // be placed against the others. For hand-arm rows limitZ is just one more
                        // value to try.
                        const int expected = got < action ? 8 : got < limitXY ? 16 : 32;
                        EXPECT_EQ(MeasurementModeT(50).RateValue(t, v), expected)
                            << row->source << " T " << t << " A(8) " << got;
                    } else {
                        // The same value on every axis, then on Z alone.
                        const int all = got < action                      ? 8
                                        : (got < limitZ && got < limitXY) ? 16
                                                                          : 32;
                        EXPECT_EQ(RateDailyExposure(t, v, v, v), all)
                            << row->source << " T " << t << " A(8) " << got;
                        // With X and Y at zero only limitZ can lead to 32; the call with X alone
                        // does the same for limitXY. Together they show that each limit is applied
                        // to its own axis.
                        const int onZ = got < action ? 8 : got < limitZ ? 16 : 32;
                        EXPECT_EQ(RateDailyExposure(t, 0, 0, v), onZ)
                            << row->source << " T " << t << " A(8) on Z " << got;
                        const int onX = got < action ? 8 : got < limitXY ? 16 : 32;
                        EXPECT_EQ(RateDailyExposure(t, v, 0, 0), onX)
                            << row->source << " T " << t << " A(8) on X " << got;
                    }
                }
        }
    }
}

// Health rating of ISO 2631-1: the 8-h bounds moved by equation B.1; at
// 10 min and below the fixed bounds are B.1's values rounded to 3 digits.
TEST(StandardsOracle, HealthBoundsFollowEquationB1) {
    const MeasurementModeT seat(13);
    for (auto& row : OracleRows("healthB1")) {
        double t = 0;
        row->fields >> t;
        ASSERT_FALSE(row->fields.fail()) << row->source;
        for (double a8 : {0.45, 0.8}) {
            // For 7200 s the root is 2, so the bounds 0.45 and 0.8 become 0.9 and 1.6.
            const double bound = a8 * std::sqrt(28800.0 / t);
            // The margin of 0.2 % has to cover the rounded fixed bounds. At 600 s, 0.45 gives
            // 3.118, and 3.12 is off by less than 0.1 %.
            const double low = bound * (1 - 2e-3), high = bound * (1 + 2e-3);
            // The lower bound separates 8 from 16 and the upper one 16 from 32, so the rating
            // above a bound is twice the one below. The exact comparison holds because a8 is a
            // copy of the same literal.
            const int below = a8 == 0.45 ? 8 : 16;
            EXPECT_EQ(seat.RateValue(t, low), below) << row->source << " T " << t;
            EXPECT_EQ(seat.RateValue(t, high), below * 2) << row->source << " T " << t;
        }
    }
}

TEST(StandardsOracle, Din4150Part2GuideValuesByAreaAndTime) {
    for (auto& row : OracleRows("din2")) {
        int category = 0, assessment = 0;
        std::string when;
        double au = 0, ao = 0, ar = 0;
        row->fields >> category >> assessment >> when >> au >> ao >> ar;
        ASSERT_FALSE(row->fields.fail()) << row->source;
        MeasurementModeT m(0);
        m.category = category;
        m.assessment = assessment;
        // Starting from -1 shows an output that the call leaves unset, which a start value of 0
        // could hide where the guide value is 0.
        double gu = -1, go = -1, gr = -1;
        // Any word other than "day" asks for the values with the flag false.
        m.GetGuideValuesDin4150Part2(gu, go, gr, when == "day");
        EXPECT_NEAR(gu, au, 1e-12) << row->source;
        EXPECT_NEAR(go, ao, 1e-12) << row->source;
        EXPECT_NEAR(gr, ar, 1e-12) << row->source;
    }
}

TEST(StandardsOracle, Din4150Part2ConstructionWork) {
    for (auto& row : OracleRows("construction")) {
        int category = 0, stage = 0;
        double au = 0, ao = 0, ar = 0;
        row->fields >> category >> stage >> au >> ao >> ar;
        ASSERT_FALSE(row->fields.fail()) << row->source;
        MeasurementModeT m(0);
        m.category = category;
        double gu = -1, go = -1, gr = -1;
        // The stage is an argument of the call, while the category is read from the mode and must
        // be set beforehand.
        m.GetGuideValuesConstruction(gu, go, gr, stage);
        EXPECT_DOUBLE_EQ(gu, au) << row->source;
        EXPECT_DOUBLE_EQ(go, ao) << row->source;
        EXPECT_DOUBLE_EQ(gr, ar) << row->source;
    }
}

TEST(StandardsOracle, Din4150Part3VelocityGuideValues) {
    for (auto& row : OracleRows("din3")) {
        unsigned id = 0;
        double f = 0, guide = 0;
        row->fields >> id >> f >> guide;
        ASSERT_FALSE(row->fields.fail()) << row->source;
        const MeasurementModeT m(id);
        // The guide value depends on the frequency, and axes 0 and 1 must give the same one for
        // each row.
        EXPECT_NEAR(static_cast<double>(m.GetGuideValue(0, f)), guide, 1e-9)
            << row->source << " at " << f << " Hz";
        EXPECT_NEAR(static_cast<double>(m.GetGuideValue(1, f)), guide, 1e-9)
            << row->source << " at " << f << " Hz, Y";
    }
}

TEST(StandardsOracle, ShipComfortBounds) {
    for (auto& row : OracleRows("ship")) {
        unsigned id = 0;
        double lower = 0, upper = 0;
        row->fields >> id >> lower >> upper;
        ASSERT_FALSE(row->fields.fail()) << row->source;
        const MeasurementModeT m(id);
        // A bound belongs to the class above it. With a lower bound of 2, the value 1.998 rates 8
        // and 2 itself rates 16; the upper bound separates 16 from 32 in the same way.
        EXPECT_EQ(m.RateValue(60, lower * 0.999), 8) << row->source;
        EXPECT_EQ(m.RateValue(60, lower), 16) << row->source;
        EXPECT_EQ(m.RateValue(60, upper * 0.999), 16) << row->source;
        EXPECT_EQ(m.RateValue(60, upper), 32) << row->source;
    }
}

TEST(StandardsOracle, WindTurbineBandsAndZoneLimits) {
    for (auto& row : OracleRows("turbine")) {
        unsigned id = 0;
        double f1 = 0, f2 = 0, zone12 = 0, zone23 = 0;
        row->fields >> id >> f1 >> f2 >> zone12 >> zone23;
        ASSERT_FALSE(row->fields.fail()) << row->source;
        const MeasurementModeT m(id);
        // The band limits are asked for at the mode's own place, as the constructor left it, so
        // this also covers the place that goes with the id.
        EXPECT_NEAR(static_cast<double>(m.GetLowerBandLimit(m.place)), f1, 1e-12) << row->source;
        EXPECT_NEAR(static_cast<double>(m.GetUpperBandLimit(m.place)), f2, 1e-12) << row->source;
        EXPECT_DOUBLE_EQ(m.limitValue1, zone12) << row->source;
        EXPECT_DOUBLE_EQ(m.limitValue2, zone23) << row->source;
    }
}

} // namespace
