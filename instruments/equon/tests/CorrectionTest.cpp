// Correction methods: angles and fixed positions, the drilling and milling
// geometry against the numerically integrated tables of
// tests/data/make_correction_reference.py, the fixed masses as vector sums,
// and the action and report texts.
#include "Correction.h"

#include "Chart.h"
#include "DataTable.h"
#include "Formathelper.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace correction_test {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2.0 * std::numbers::pi;
constexpr double Deg = Pi / 180.0;

// g, mm and degrees shown; the measures keep kg, m and radians.
class GramMillimetreUnits : public CorrectionUnitsT {
public:
    // Row 0 is a mass, 3 a length and 4 an angle, so 0.02 kg shows as 20 and pi rad as 180. Any
    // other row gives -1.0 here and an empty name below, so a text that asks for a row the tests
    // don't expect stands out in the exact comparisons.
    double ToDisplayUnit(int row, double value) const override {
        switch (row) {
        case 0:
        case 3:
            return value * 1000.0;
        case 4:
            return value / Deg;
        default:
            return -1.0;
        }
    }
    UnicodeString GetUnitName(int row) const override {
        switch (row) {
        case 0:
            return "g";
        case 3:
            return "mm";
        case 4:
            return "°";
        default:
            return "";
        }
    }
};

// Copies the list into UTF-8 strings, so that a whole text can be compared in one expectation and
// a mismatch prints every line. Umlauts and the degree sign are compared as their UTF-8 bytes.
std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i].ToUtf8());
    return out;
}

// Unbalance vector of a measure that adds (or removes) its correction at angle.
std::complex<double> Vector(double magnitude, double angle) {
    // std::polar requires a magnitude that is not negative; a removed correction therefore has to
    // be turned by pi in the angle, not given a minus sign.
    return std::polar(magnitude, angle);
}

} // namespace correction_test

TEST(CorrectionAngles, NormalisationAndRelativeAngle) {
    // Angles are brought into one turn: -0.5 becomes 5.783, 7.0 becomes 0.717 and -7.0, which
    // needs two turns added, becomes 5.566. Exactly one full turn stays as it is and does not
    // become 0.
    struct Case {
        double in, expected;
    } cases[] = {{-0.5, correction_test::TwoPi - 0.5},
                 {7.0, 7.0 - correction_test::TwoPi},
                 {-7.0, 2.0 * correction_test::TwoPi - 7.0},
                 {correction_test::TwoPi, correction_test::TwoPi},
                 {1.25, 1.25}};
    for (const Case& c : cases) {
        // A fresh measure for each case, so no angle is left over from the one before. SetAngle
        // also resets the user's angle to the new proposal, which is why both must agree.
        CorrectionByMassT m;
        m.SetAngle(c.in);
        EXPECT_NEAR(m.AbsAngle, c.expected, 1e-12) << c.in;
        EXPECT_DOUBLE_EQ(m.UserAngle, m.AbsAngle);
        m.SetRefAngle(c.in);
        EXPECT_NEAR(m.RefAngle, c.expected, 1e-12) << c.in;
    }

    // The relative angle is signed and goes the short way round: from 6.2 to 0.1 it is +0.183,
    // from 0.1 to 6.2 it is -0.183, not 6.1.
    CorrectionByMassT m;
    m.SetRefAngle(6.2);
    m.SetAngle(0.1);
    EXPECT_NEAR(m.RelAngle, 0.1 - 6.2 + correction_test::TwoPi, 1e-12);
    m.SetRefAngle(0.1);
    m.SetAngle(6.2);
    EXPECT_NEAR(m.RelAngle, 6.2 - 0.1 - correction_test::TwoPi, 1e-12);

    // The applied angle is judged against the proposal; RelAngle stays.
    const double rel = m.RelAngle;
    m.SetUserAngle(m.AbsAngle);
    EXPECT_FALSE(m.UserChangedAngle);
    // 0.01 rad is about 0.57°, enough to count as a change. Going through SetAngle instead would
    // move the proposal as well and no change would be seen.
    m.SetUserAngle(m.AbsAngle + 0.01);
    EXPECT_TRUE(m.UserChangedAngle);
    EXPECT_DOUBLE_EQ(m.RelAngle, rel);
}

TEST(CorrectionAngles, FixedPositionSnap) {
    // Positions lie 360° / count apart from startDeg and are numbered from first. With start 60
    // and count 4 they are 60, 150, 240 and 330°, so an angle of 0° is 30° from the last one and
    // gives index 4. Likewise 350° with start 0 wraps round to index 1, and 181° of 12 positions
    // numbered from 0 gives 6.
    struct Case {
        double startDeg;
        int count, first;
        double angleDeg;
        int expected;
    } cases[] = {{0, 4, 1, 44, 1}, {0, 4, 1, 46, 2},   {0, 4, 1, 350, 1},
                 {60, 4, 1, 0, 4}, {0, 12, 0, 181, 6}, {10, 3, 0, 250, 2}};
    for (const Case& c : cases) {
        CorrectionByMassT m;
        m.SetAngle(c.angleDeg * correction_test::Deg);
        // The snap works on the angle the measure already has, so SetAngle must come first.
        m.SnapToFixedPosition(c.startDeg * correction_test::Deg, c.count, c.first);
        EXPECT_TRUE(m.FixedPositionOn);
        EXPECT_EQ(m.FPIndex, c.expected) << c.angleDeg << " of " << c.count;
        EXPECT_EQ(m.UserFP, c.expected);
        // The position found lies within half a step of the angle.
        const double diff =
            std::remainder(m.FixedPositionAngle(m.FPIndex) - m.AbsAngle, correction_test::TwoPi);
        // std::remainder folds the difference into -pi to pi, so 350° against position 0° counts
        // as 10°, not 350°. Half a step is pi / count, 45° for four positions; the small allowance
        // covers rounding.
        EXPECT_LE(std::fabs(diff), correction_test::Pi / c.count + 1e-12);
    }
    // A position count of 0 from a damaged file gives the first position.
    CorrectionByMassT m;
    m.SetAngle(1.0);
    // With no count there is no step angle to divide by; the index must then be the given first
    // index, here 1, and not 0.
    m.SnapToFixedPosition(0.0, 0, 1);
    EXPECT_EQ(m.FPIndex, 1);
}

namespace correction_test {

// One row of the drilling table, with the fields in the order of its columns. The values up to
// unbalance are inputs; umax is the unbalance of a single hole at maxDepth, and holes and depth
// are the expected proposal.
struct DrillCase {
    std::string name;
    double radius = 0, dia = 0, angle = 0, density = 0, maxDepth = 0;
    int maxHoles = 0;
    double unbalance = 0, umax = 0;
    int holes = 0;
    double depth = 0;
};

std::vector<DrillCase> DrillCases() {
    std::vector<DrillCase> cases;
    testdata::ForEachRow(PX_TEST_DATA_DIR "/correction_drilling.txt",
                         [&](const std::string& tag, std::istream& in) {
                             DrillCase c;
                             c.name = tag;
                             in >> c.radius >> c.dia >> c.angle >> c.density >> c.maxDepth >>
                                 c.maxHoles >> c.unbalance >> c.umax >> c.holes >> c.depth;
                             // A row that is short or has an unreadable number sets the stream's
                             // fail state and is dropped without a message. The tests compare the
                             // number of cases with a fixed count, so such a loss still shows; a
                             // row added to the table needs that count raised.
                             if (in)
                                 cases.push_back(c);
                         });
    return cases;
}

// The radius has to be set before SetParameters, because the diameter and the depth are bounded by
// the rotor's size when they are set.
void SetUp(CorrectionByRadialDrillingT& m, const DrillCase& c) {
    m.Radius = c.radius;
    m.SetParameters(c.maxHoles, c.maxDepth, c.dia, c.angle, c.density);
}

} // namespace correction_test

TEST(CorrectionDrilling, HoleCountAndDepthMatchIntegratedGeometry) {
    const auto cases = correction_test::DrillCases();
    // Without this count an empty or unreadable table would leave the loop below with nothing to
    // check, and the test would pass.
    ASSERT_EQ(cases.size(), 7u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CorrectionByRadialDrillingT m;
        correction_test::SetUp(m, c);
        EXPECT_NEAR(m.HoleUnbalance(c.maxDepth), c.umax, c.umax * 1e-10);
        EXPECT_NEAR(m.GetMaxUnbalance(), c.umax * c.maxHoles, c.umax * 1e-9);
        m.Unbalance = c.unbalance;
        // Calculate reads Unbalance and shares it among as few holes as the table expects; the
        // depth found is also taken over as the user's depth until the user enters another.
        m.Calculate();
        EXPECT_EQ(m.NumDrillings, static_cast<unsigned>(c.holes));
        EXPECT_NEAR(m.Depth, c.depth, 1e-10);
        EXPECT_DOUBLE_EQ(m.UserDepth, m.Depth);
        EXPECT_NEAR(m.CorrectionUnbalance, c.unbalance, c.unbalance * 1e-9);
        // The mass is the one that would give the same unbalance at the surface radius. It is not
        // the mass of the chips, whose centre lies deeper.
        EXPECT_NEAR(m.CorrectionMass, m.CorrectionUnbalance / c.radius, 1e-15);
    }
}

TEST(CorrectionDrilling, PointOnlyDepthAndLimits) {
    // A per-hole unbalance below that of the point alone: the point is taken
    // at the surface radius, volume pi x³ / (3 t²).
    CorrectionByRadialDrillingT m;
    m.Radius = 0.1;
    m.SetParameters(2, 0.02, 0.01, 120.0 * correction_test::Deg, 7800.0);
    // Height of the drill point per unit of its radius, the cotangent of half the point angle. For
    // 120° it is tan 30° = 0.577, so the point h of a 10 mm drill is 2.89 mm high.
    const double t = std::tan(correction_test::Pi / 2.0 - m.DrillAngle / 2.0);
    const double h = 0.01 * t / 2.0;
    m.Unbalance = 1e-7;
    m.Calculate();
    EXPECT_EQ(m.NumDrillings, 1u);
    // Solves unbalance = density * volume * radius for the depth x, with the volume pi x³ / (3
    // t²); 0.2 is twice the radius, hence the 6 in place of 3. The result is about 0.34 mm, well
    // inside the point.
    const double expected = std::cbrt(6.0 * t * t * 1e-7 / (7800.0 * correction_test::Pi * 0.2));
    EXPECT_NEAR(m.Depth, expected, 1e-15);
    EXPECT_LT(m.Depth, h);
    const double volume = correction_test::Pi * std::pow(m.Depth, 3) / (3.0 * t * t);
    EXPECT_NEAR(7800.0 * volume * 0.1, 1e-7, 1e-13);

    // The setters bound diameter and depth by the rotor; equal values stay.
    CorrectionByRadialDrillingT big;
    // The diameter may reach twice the radius and the depth the radius, so 0.03 becomes 0.02 and
    // 0.05 becomes 0.01. The angle of 2.0 is in radians.
    big.Radius = 0.01;
    big.SetParameters(3, 0.05, 0.03, 2.0, 7800.0);
    EXPECT_DOUBLE_EQ(big.DrillDia, 0.02);
    EXPECT_DOUBLE_EQ(big.MaxDepth, 0.01);
    big.SetParameters(3, 0.01, 0.02, 2.0, 7800.0);
    EXPECT_DOUBLE_EQ(big.DrillDia, 0.02);
    EXPECT_DOUBLE_EQ(big.MaxDepth, 0.01);
}

namespace correction_test {

// One row of the table for holes that end within the point. unbalance is what is asked for and
// moment what the hole of that depth is expected to take out; they are separate because the depth
// is found with the material taken at the surface radius, while it really lies a little deeper.
struct PointCase {
    std::string name;
    double radius = 0, dia = 0, angle = 0, density = 0, maxDepth = 0, unbalance = 0, depth = 0,
           moment = 0;
};

std::vector<PointCase> PointCases() {
    std::vector<PointCase> cases;
    testdata::ForEachRow(PX_TEST_DATA_DIR "/correction_drilling_point.txt",
                         [&](const std::string& tag, std::istream& in) {
                             PointCase c;
                             c.name = tag;
                             in >> c.radius >> c.dia >> c.angle >> c.density >> c.maxDepth >>
                                 c.unbalance >> c.depth >> c.moment;
                             if (in)
                                 cases.push_back(c);
                         });
    return cases;
}

} // namespace correction_test

TEST(CorrectionDrilling, HoleShallowerThanItsPoint) {
    // The unbalance of a hole that is only part of the point, proposed or
    // drilled by the user, is that of the material drilled out: positive and
    // as integrated, never the closed form's value beyond its range.
    const auto cases = correction_test::PointCases();
    ASSERT_EQ(cases.size(), 4u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CorrectionByRadialDrillingT m;
        m.Radius = c.radius;
        // With one hole allowed the whole unbalance falls on it, so the depth can be compared
        // directly with the row.
        m.SetParameters(1, c.maxDepth, c.dia, c.angle, c.density);
        m.Unbalance = c.unbalance;
        m.Calculate();
        EXPECT_EQ(m.NumDrillings, 1u);
        EXPECT_NEAR(m.Depth, c.depth, c.depth * 1e-12);
        EXPECT_NEAR(m.CorrectionUnbalance, c.moment, c.moment * 1e-9);
        EXPECT_NEAR(m.CorrectionMass, c.moment / c.radius, c.moment / c.radius * 1e-9);
        // For drilling the user's value is a depth in metres. It updates the correction unbalance
        // at once, without another Calculate.
        m.SetUserValue(c.depth);
        EXPECT_NEAR(m.CorrectionUnbalance, c.moment, c.moment * 1e-9);
    }
    // The point alone meets the closed form where it is whole; no depth
    // takes nothing away.
    CorrectionByRadialDrillingT m;
    m.Radius = 0.1;
    m.SetParameters(1, 0.02, 0.01, 118.0 * correction_test::Deg, 7800.0);
    const double h = 0.01 * std::tan(correction_test::Pi / 2.0 - m.DrillAngle / 2.0) / 2.0;
    // The two formulas are compared just below and just above the full point height, about 3.0 mm
    // for this drill. The step of 2e-12 changes the true value far less than the tolerance, so a
    // larger difference would mean a jump between the formulas.
    EXPECT_NEAR(m.HoleUnbalance(h * (1.0 - 1e-12)), m.HoleUnbalance(h * (1.0 + 1e-12)),
                m.HoleUnbalance(h) * 1e-9);
    EXPECT_EQ(m.HoleUnbalance(0.0), 0.0);
}

TEST(CorrectionDrilling, UnbalanceBeyondTheLimits) {
    // The case has to be a copy: the vector returned by DrillCases ends with this statement, and a
    // reference into it would dangle.
    const auto c = correction_test::DrillCases().front();
    // Around the whole circumference the proposal is capped at the limits.
    CorrectionByRadialDrillingT m;
    correction_test::SetUp(m, c);
    // The request is ten times what all holes together can take. Calculate writes the cap back
    // into Unbalance itself, so the original request is gone afterwards.
    m.Unbalance = 10.0 * m.GetMaxUnbalance();
    m.Calculate();
    EXPECT_DOUBLE_EQ(m.Unbalance, m.GetMaxUnbalance());
    EXPECT_EQ(m.NumDrillings, static_cast<unsigned>(c.maxHoles));
    EXPECT_NEAR(m.Depth, c.maxDepth, 1e-9);

    // With fixed positions nothing is capped; a fresh measure then has no
    // hole count and proposes nothing, with no number that is not finite.
    CorrectionByRadialDrillingT f;
    correction_test::SetUp(f, c);
    // The switch must be on before Calculate, which looks at it to decide whether to cap the
    // unbalance.
    f.FixedPositionOn = true;
    f.NumFP = 4;
    f.Unbalance = 10.0 * f.GetMaxUnbalance();
    f.Calculate();
    EXPECT_EQ(f.NumDrillings, 0u);
    EXPECT_EQ(f.Depth, 0.0);
    EXPECT_EQ(f.CorrectionUnbalance, 0.0);
    EXPECT_TRUE(std::isfinite(f.CorrectionMass));
}

namespace correction_test {

// One row of the milling table: umax belongs to the flat at maxDepth, depth is the proposal
// expected for unbalance.
struct MillCase {
    std::string name;
    double radius = 0, width = 0, density = 0, maxDepth = 0, unbalance = 0, umax = 0, depth = 0;
};

std::vector<MillCase> MillCases() {
    std::vector<MillCase> cases;
    testdata::ForEachRow(PX_TEST_DATA_DIR "/correction_milling.txt", [&](const std::string& tag,
                                                                         std::istream& in) {
        MillCase c;
        c.name = tag;
        in >> c.radius >> c.width >> c.density >> c.maxDepth >> c.unbalance >> c.umax >> c.depth;
        if (in)
            cases.push_back(c);
    });
    return cases;
}

} // namespace correction_test

TEST(CorrectionMilling, DepthMatchesIntegratedGeometry) {
    const auto cases = correction_test::MillCases();
    ASSERT_EQ(cases.size(), 4u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CorrectionByMillingT m;
        m.Radius = c.radius;
        m.SetParameters(c.maxDepth, c.width, c.density);
        EXPECT_NEAR(m.GetMaxUnbalance(), c.umax, c.umax * 1e-10);
        m.Unbalance = c.unbalance;
        m.Calculate();
        EXPECT_NEAR(m.Depth, c.depth, 1e-10);
        // The way back: the proposed depth, put into SegmentUnbalance, must return the unbalance
        // asked for. This ties the two directions together independently of the table's depth.
        EXPECT_NEAR(m.SegmentUnbalance(m.Depth), c.unbalance, c.unbalance * 1e-8);
        // The user's depth gives the unbalance of that flat.
        m.SetUserValue(c.depth / 2.0);
        EXPECT_TRUE(m.UserChangedMag);
        EXPECT_NEAR(m.CorrectionUnbalance, m.SegmentUnbalance(c.depth / 2.0), 1e-15);
    }

    CorrectionByMillingT m;
    m.Radius = 0.05;
    m.SetParameters(0.0, 0.01, 7800.0);
    // A maximum depth of zero is a valid setting: it allows no unbalance, and the proposal must
    // come out as exactly zero and not as a value that is not finite.
    EXPECT_EQ(m.GetMaxUnbalance(), 0.0);
    m.Unbalance = 0.0;
    m.Calculate();
    EXPECT_EQ(m.Depth, 0.0);
    // The cutter and the depth are bounded by the rotor.
    m.SetParameters(0.2, 0.5, 7800.0);
    // The flat may reach the axis, at 0.05, and the cutter may be as wide as the rotor, at 0.1.
    EXPECT_DOUBLE_EQ(m.MaxDepth, 0.05);
    EXPECT_DOUBLE_EQ(m.MillDia, 0.1);

    // Around the whole circumference the unbalance is capped at the deepest
    // flat; with fixed positions it is not, and beyond what any flat takes
    // out the flat through the axis is proposed.
    m.SetParameters(0.01, 0.02, 7800.0);
    m.Unbalance = 3.0 * m.GetMaxUnbalance();
    m.Calculate();
    EXPECT_DOUBLE_EQ(m.Unbalance, m.GetMaxUnbalance());
    EXPECT_NEAR(m.Depth, 0.01, 1e-12);
    m.FixedPositionOn = true;
    m.NumFP = 6;
    // A flat through the axis takes out the most unbalance, since anything cut beyond it lies on
    // the opposite side and counts against it. Twice that value has no solution, so the depth
    // stops at the radius, here even past the MaxDepth of 0.01.
    m.Unbalance = 2.0 * m.SegmentUnbalance(0.05);
    m.Calculate();
    EXPECT_DOUBLE_EQ(m.Depth, 0.05);
}

TEST(CorrectionFixedMass, ConcentricPairAddsUpToTheUnbalance) {
    const double mass = 0.02, radius = 0.1, ref = 0.7;
    // Each mass gives 0.002, the pair at most 0.004. Both turn away from the reference by
    // acos(fraction): 0° at 1.0, 90° at 0.0, where they cancel, and about 69.5° at 0.35, where the
    // sum is 0.0014.
    for (double fraction : {1.0, 0.0, 0.35, 0.9}) {
        SCOPED_TRACE(fraction);
        CorrectionByConcentricFixedMassT first;
        first.Radius = radius;
        first.SetParameters(mass, true);
        // GetMaxUnbalance depends on the radius and the mass, so both have to be set before this
        // line.
        first.Unbalance = fraction * first.GetMaxUnbalance();
        first.SetRefAngle(ref);
        first.SetAngle(ref);
        first.Calculate();
        // Clone carries over the unbalance and the reference angle but turns FirstMass round, so
        // the copy is the partner on the other side of the reference. It needs its own Calculate,
        // as the angle it should have differs from the one of the first mass.
        auto second = first.Clone();
        auto* s = dynamic_cast<CorrectionByConcentricFixedMassT*>(second.get());
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->FirstMass);
        s->Calculate();
        const std::complex<double> sum = correction_test::Vector(mass * radius, first.AbsAngle) +
                                         correction_test::Vector(mass * radius, s->AbsAngle);
        const std::complex<double> wanted =
            correction_test::Vector(fraction * 2.0 * mass * radius, ref);
        // An absolute tolerance, because at fraction 0.0 the wanted vector is zero and a relative
        // one would allow nothing.
        EXPECT_NEAR(std::abs(sum - wanted), 0.0, 1e-12);
        // Mass and unbalance of a single fixed mass do not depend on the fraction; the pair is
        // adjusted by its angles alone.
        EXPECT_DOUBLE_EQ(first.CorrectionMass, mass);
        EXPECT_DOUBLE_EQ(first.CorrectionUnbalance, mass * radius);
    }
    CorrectionByConcentricFixedMassT m;
    m.Radius = radius;
    m.SetParameters(mass, true);
    m.SetRefAngle(ref);
    m.Unbalance = 0.0;
    m.Calculate();
    // With no unbalance the first mass stands a quarter turn ahead of the reference and its
    // partner a quarter turn behind.
    EXPECT_NEAR(m.AbsAngle, ref + correction_test::Pi / 2.0, 1e-12);
    // Capped at the pair's reach around the whole circumference.
    m.Unbalance = 3.0 * m.GetMaxUnbalance();
    m.Calculate();
    EXPECT_DOUBLE_EQ(m.Unbalance, m.GetMaxUnbalance());
    EXPECT_NEAR(m.AbsAngle, ref, 1e-12);
    // Turning FirstMass round twice gives the first mass again. The copy in between lives until
    // the end of the statement, long enough for the second Clone.
    auto back = m.Clone()->Clone();
    EXPECT_TRUE(dynamic_cast<CorrectionByConcentricFixedMassT&>(*back).FirstMass);

    // Beyond the pair's reach (uncapped with fixed positions) both point at
    // the reference angle's nearest position instead of becoming undefined.
    CorrectionByConcentricFixedMassT f;
    f.Radius = radius;
    f.SetParameters(mass, true);
    // The positions are 0, 90, 180 and 270°, numbered from 1, so 95° is nearest to the second. At
    // three times the reach the cosine would be 3, for which acos has no value.
    f.SetRefAngle(95.0 * correction_test::Deg);
    f.FixedPositionOn = true;
    f.NumFP = 4;
    f.FPFirstIndex = 1;
    f.Unbalance = 3.0 * f.GetMaxUnbalance();
    f.Calculate();
    EXPECT_EQ(f.FPIndex, 2);
    // Here the angle of the measure itself moves to the position, 90° instead of 95°.
    EXPECT_NEAR(f.AbsAngle, correction_test::Pi / 2.0, 1e-12);
}

TEST(CorrectionFixedMass, ConcentricHasNoUserValue) {
    correction_test::GramMillimetreUnits units;
    CorrectionByConcentricFixedMassT m;
    m.Units = &units;
    m.Radius = 0.1;
    m.SetParameters(0.01, true);
    m.Unbalance = 0.002;
    m.SetRefAngle(0.0);
    m.Calculate();
    m.Index = 2;
    m.SetUserValue(5.0);
    EXPECT_FALSE(m.HasUserValue());
    EXPECT_FALSE(m.UserChangedMag);
    // The entered 5.0 is ignored: the unbalance stays that of the fixed mass, 0.01 * 0.1.
    EXPECT_DOUBLE_EQ(m.CorrectionUnbalance, 0.001);
    // theta = acos(0.5 * 0.002 / 0.001) = 0: the mass sits at 0°.
    m.SetUserAngle(90.0 * correction_test::Deg);
    TStringList text;
    // The proposal keeps its own angle of 0° and the user's follows as a change. That line shows
    // no mass, because this method has no user value.
    m.AppendProposalText(&text);
    EXPECT_EQ(
        correction_test::Lines(text),
        (std::vector<std::string>{"Maßnahme 2", "   Position: 0.0 °",
                                  "   Festmasse (10.000 g) verschieben auf Winkel", "   0.0 °",
                                  "   ->Vorschlag wurde geändert:", "     90.0 °"}));
    // Undoing starts from what was really done, so the reverse action names the user's 90° and not
    // the proposed 0°.
    m.BuildReverseActions();
    EXPECT_EQ(
        correction_test::Lines(m.ReverseActions()),
        (std::vector<std::string>{"Festmasse (10.000 g) entfernen von Winkel", "", "90.0 °"}));
}

TEST(CorrectionFixedMass, RadialDisplacementTexts) {
    correction_test::GramMillimetreUnits units;
    CorrectionByRadialFixedMassT m;
    m.Units = &units;
    m.Radius = 0.1;
    m.SetParameters(0, 0.05, true, 0.5);
    // The displacement limit of 0.5 is cut down to the radius, as a mass cannot move inwards past
    // the axis; the maximum is then 0.05 * 0.1.
    EXPECT_DOUBLE_EQ(m.MaxDisp, 0.1);
    EXPECT_DOUBLE_EQ(m.GetMaxUnbalance(), 0.005);
    m.SetParameters(1, 0.05, false, 0.02);
    // With the limit switched off the given 0.02 has no effect and the radius counts again; with
    // it the result would be 0.001.
    EXPECT_DOUBLE_EQ(m.GetMaxUnbalance(), 0.005);
    // Never limited in Calculate.
    m.Unbalance = 0.05 * 0.15;
    m.Calculate();
    // The displacement is simply unbalance / mass, here 0.15, although that is more than the
    // radius of 0.1.
    EXPECT_DOUBLE_EQ(m.Displacement, 0.15);
    m.Unbalance = 0.05 * 0.0123456;
    m.Calculate();
    // Lengths print in the amplitude format (3 decimals below 100).
    EXPECT_EQ(correction_test::Lines(m.Actions()),
              (std::vector<std::string>{"Festmasse (50.000 g) zum Zentrum verschieben um", "",
                                        "12.346 mm"}));
    m.SetUserValue(0.01);
    EXPECT_TRUE(m.UserChangedMag);
    EXPECT_DOUBLE_EQ(m.CorrectionUnbalance, 0.0005);
    // The equivalent mass at the radius, 0.0005 / 0.1, and not the 50 g of the fixed mass, which
    // the texts go on naming.
    EXPECT_DOUBLE_EQ(m.CorrectionMass, 0.005);
    m.BuildReverseActions();
    EXPECT_EQ(correction_test::Lines(m.ReverseActions()),
              (std::vector<std::string>{"Festmasse (50.000 g) zum Rand verschieben um", "",
                                        "10.000 mm"}));
}

TEST(CorrectionMass, LimitAndTexts) {
    correction_test::GramMillimetreUnits units;
    CorrectionByMassT m;
    m.Units = &units;
    m.Radius = 0.2;
    m.SetLimits(0, false, 0.0);
    // Without a limit the maximum is a very large finite number, so comparisons with it need no
    // special case.
    EXPECT_EQ(m.GetMaxUnbalance(), 1e30);
    m.SetLimits(0, true, 0.01);
    EXPECT_DOUBLE_EQ(m.GetMaxUnbalance(), 0.002);
    // This would need 0.02 kg at the radius of 0.2, so the limit of 0.01 kg takes effect and
    // halves the unbalance.
    m.Unbalance = 0.004;
    m.SetRefAngle(1.0 + correction_test::Pi);
    m.SetAngle(1.0 + correction_test::Pi);
    m.Calculate();
    EXPECT_DOUBLE_EQ(m.CalculatedMass, 0.01);
    EXPECT_DOUBLE_EQ(m.CorrectionUnbalance, 0.002);
    EXPECT_EQ(m.GetUserValueCaption().ToUtf8(), "Tatsächlich angesetzt");

    // A change within 0.1 % is no change.
    m.SetUserValue(0.010005);
    // 0.010005 against the proposed 0.01 is a difference of 0.05 %; the 0.012 below differs by 20
    // % and counts.
    EXPECT_FALSE(m.UserChangedMag);
    m.SetUserValue(0.012);
    EXPECT_TRUE(m.UserChangedMag);
    EXPECT_DOUBLE_EQ(m.CorrectionUnbalance, 0.012 * 0.2);
    m.Index = 1;
    // Built after the user's value is set, so that the 12 g really added are removed again and not
    // the proposed 10 g.
    m.BuildReverseActions();
    TStringList text;
    m.AppendProposalText(&text);
    // Both calls add to the same list, so the expected text also shows that the second one keeps
    // the lines already there.
    m.AppendReverseText(&text);
    const std::string angle = "237.3 °"; // 1 + pi rad
    EXPECT_EQ(correction_test::Lines(text),
              (std::vector<std::string>{
                  "Maßnahme 1", "   Position: " + angle, "   Masse hinzufügen", "   10.000 g",
                  "   ->Vorschlag wurde geändert:", "     12.000 g / " + angle, "Maßnahme 1",
                  "   Position: " + angle, "   Masse entfernen", "   12.000 g"}));

    // Removing: the other phrases, and the fixed position in the texts.
    CorrectionByMassT r;
    r.Units = &units;
    r.Radius = 0.1;
    // The first argument chooses the direction: 0 above adds mass, 1 removes it, which swaps the
    // caption and the phrases of the reverse action.
    r.SetLimits(1, false, 0.0);
    r.Unbalance = 0.0005;
    r.SetAngle(92.0 * correction_test::Deg);
    r.SnapToFixedPosition(0.0, 4, 1);
    r.Calculate();
    r.Index = 3;
    r.ShowRadius = true;
    EXPECT_EQ(r.GetUserValueCaption().ToUtf8(), "Tatsächlich entfernt");
    TStringList rev;
    // 92° is nearest to position 2 at 90°, but the text gives the measure's own angle beside the
    // position. The radius line is there because ShowRadius is set, and 0.0005 / 0.1 gives the 5
    // g.
    r.AppendReverseText(&rev);
    EXPECT_EQ(
        correction_test::Lines(rev),
        (std::vector<std::string>{"Maßnahme 3", "   Position: Festort 2 (92.0 °)",
                                  "    Radius: 100.00 mm", "   Masse hinzufügen", "   5.000 g"}));
}

TEST(CorrectionDrilling, ActionTexts) {
    correction_test::GramMillimetreUnits units;
    CorrectionByRadialDrillingT m;
    m.Units = &units;
    m.Radius = 0.1;
    m.SetParameters(4, 0.02, 0.008, 118.0 * correction_test::Deg, 7800.0);
    // Two and a half full holes need three, each taking about 83 % of the most one hole can give,
    // so the proposed depth stays below 20 mm.
    m.Unbalance = 2.5 * m.HoleUnbalance(0.02);
    m.Calculate();
    ASSERT_EQ(m.NumDrillings, 3u);
    // The expected depth is formatted from the measure's own result, so this test checks the
    // wording and the format; the value of the depth is checked against the tables.
    const std::string depth = DoubleToAmp(m.Depth * 1000.0).ToUtf8();
    EXPECT_EQ(
        correction_test::Lines(m.Actions()),
        (std::vector<std::string>{"3x bohren", "", "Ø: 8.000 mm", "Tiefe: " + depth + " mm"}));
    m.SetUserValue(0.015);
    m.BuildReverseActions();
    EXPECT_EQ(correction_test::Lines(m.ReverseActions()),
              (std::vector<std::string>{"3x füllen", "", "Ø: 8.000 mm", "Tiefe: 15.000 mm"}));
    // The user's depth applies to every hole and leaves their number at three.
    EXPECT_NEAR(m.CorrectionUnbalance, 3.0 * m.HoleUnbalance(0.015), 1e-15);
}

namespace correction_test {

// Pixels of colour within a square of half-width r around p.
int CountColour(TBitmap& bitmap, TPoint p, int r, TColor colour) {
    // The square includes its edges, so r = 8 looks at 17 * 17 = 289 pixels. Only exact matches of
    // the colour count, and the square is not clipped to the bitmap.
    int n = 0;
    for (int y = p.Y - r; y <= p.Y + r; ++y)
        for (int x = p.X - r; x <= p.X + r; ++x)
            n += bitmap.Canvas().Pixel(x, y) == colour;
    return n;
}

} // namespace correction_test

TEST(CorrectionDrawing, MarkerStandsAtTheAppliedAngle) {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 400, 400);
    chart.LeftAxis()->SetMinMax(0, 1);
    TPolarSeries series(nullptr);
    series.SetParentChart(&chart);
    series.AddPolar(0, 0);
    series.ClockWiseLabels = true;
    series.RotationAngle = 90;

    CorrectionByMassT done;
    done.Radius = 0.1;
    done.Unbalance = 0.001;
    done.SetAngle(30.0 * correction_test::Deg);
    done.Calculate();
    done.Index = 1;
    // A finished measure is looked for in green below, an open one in silver.
    done.Finished = true;
    CorrectionByMassT open;
    open.Radius = 0.1;
    open.Unbalance = 0.001;
    open.SetAngle(200.0 * correction_test::Deg);
    open.Calculate();
    // Has to follow SetAngle, which would set the user's angle back to the proposal.
    open.SetUserAngle(250.0 * correction_test::Deg);
    open.Index = 2;
    // Drawn while the chart's canvas is the bitmap's (after the chart has
    // drawn, the stand-in chart's canvas is no longer the bitmap).
    chart.OnBeforeDrawSeries = [&](TObject*) {
        chart.Canvas()->Font.Size = 10;
        done.DrawPolar(&chart, 2, 10);
        open.DrawPolar(&chart, 2, 10);
    };
    TBitmap bitmap(400, 400);
    // Drawing runs the callback above, which uses both measures by reference, so they must still
    // exist here. The positions are read from the series only afterwards, when the chart has been
    // laid out.
    chart.Draw(bitmap.Canvas(), TRect{0, 0, 400, 400});

    // Clockwise: the angle negated, then the chart offset of 10° taken off,
    // then the series' rotation; on the circle's radius.
    auto at = [&](double angleDeg) {
        // For 30° this gives -30 - 10 + 90 = 50° counted mathematically. The sine is subtracted
        // because y grows downwards in the bitmap.
        const double t = (-angleDeg - 10.0 + 90.0) * correction_test::Deg;
        return TPoint{
            series.CircleXCenter() + static_cast<int>(std::lround(series.XRadius() * std::cos(t))),
            series.CircleYCenter() - static_cast<int>(std::lround(series.YRadius() * std::sin(t)))};
    };
    EXPECT_GT(correction_test::CountColour(bitmap, at(30.0), 8, clGreen), 20);
    // -30° maps to 110°, just where the marker would land if the angle were not negated, so this
    // catches a wrong direction of rotation.
    EXPECT_EQ(correction_test::CountColour(bitmap, at(-30.0), 8, clGreen), 0);
    // The open measure stands at the user's angle, not the proposal's.
    EXPECT_GT(correction_test::CountColour(bitmap, at(250.0), 8, clSilver), 20);
    EXPECT_EQ(correction_test::CountColour(bitmap, at(200.0), 8, clSilver), 0);
}
