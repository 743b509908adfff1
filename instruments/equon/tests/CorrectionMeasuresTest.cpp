// A plane's measures: the worked cases of a plane's corrections as a table,
// random fixed-position splits against tests/data/make_split_reference.py
// (its rule computed in Python, checked there with numpy vector sums), the
// prototype of each set-up page, what a build keeps and hands over, and the
// remaining unbalance.
#include "CorrectionMeasures.h"

#include "BalancerValues.h"
#include "DataTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace correction_measures_test {

constexpr double Pi = std::numbers::pi;
constexpr double Deg = Pi / 180.0;

// A plane whose unbalance and set-up the test sets.
class PlaneRig : public CorrectionMeasuresT {
public:
    void GetUnbalancePolar(double& magnitude, double& angle) override {
        ComplexToPolar(Unbalance, magnitude, angle);
    }
    std::complex<double> GetUnbalanceVector() override { return Unbalance; }
    MeasureSetupT GetMeasureSetup() override { return Setup; }

    std::complex<double> Unbalance;
    MeasureSetupT Setup;
};

// Adding masses of at most max (radius 1, so mass and unbalance agree).
MeasureSetupT AddMass(double max) {
    MeasureSetupT s;
    s.ActivePage = SetupPageT::AddMass;
    s.LimitAddMass = true;
    s.MaxAddMass = max;
    s.RotorRadius = 1.0;
    return s;
}

MeasureSetupT Fixed(MeasureSetupT s, int n, double startDeg, int first = 1) {
    s.AllPositions = false;
    s.NumFixedPositions = n;
    s.FixedStartAngle = startDeg * Deg;
    s.FixPosStartIndex = first;
    return s;
}

// An unbalance whose added correction points at directionDeg.
std::complex<double> CorrectedTowards(double u, double directionDeg) {
    return std::polar(u, directionDeg * Deg + Pi);
}

double AngleDeg(const CorrectionT* c) {
    return c->AbsAngle / Deg;
}

struct Share {
    double AngleDeg;
    double Unbalance;
};

struct WorkedCase {
    const char* Name;
    MeasureSetupT Setup;
    std::complex<double> Unbalance;
    std::vector<Share> Expected;
    // Negative: not checked.
    double RemainingPercent;
};

TEST(CorrectionMeasuresTest, WorkedCasesGiveTheirSharesAndRemainder) {
    const double c30 = std::cos(30 * Deg);
    // Four positions, direction 30°, at most 3: 3 at 0°, and at 90° what
    // cancels the sideways part of the first; the rest stays.
    const std::complex<double> fourByThree =
        std::polar(3.0, 0.0) + std::polar(3.0 * 0.5 / c30, Pi / 2);
    const double fourByThreeRemaining =
        std::abs(CorrectedTowards(10, 30) + fourByThree) / 10.0 * 100.0;
    const std::vector<WorkedCase> cases = {
        {"free angle adds opposite", AddMass(100), std::polar(40.0, 10 * Deg), {{190, 40}}, 0.0},
        {"free angle cut to the maximum",
         AddMass(30),
         std::polar(40.0, 10 * Deg),
         {{190, 30}},
         25.0},
        {"free angle removes at the unbalance",
         [] {
             MeasureSetupT s = AddMass(0);
             s.ActivePage = SetupPageT::RemMass;
             return s;
         }(),
         std::polar(40.0, 10 * Deg),
         {{10, 40}},
         0.0},
        {"four positions",
         Fixed(AddMass(100), 4, 0),
         CorrectedTowards(10, 30),
         {{0, 10 * c30}, {90, 5.0}},
         0.0},
        {"four positions at most 3",
         Fixed(AddMass(3), 4, 0),
         CorrectedTowards(10, 30),
         {{0, 3.0}, {90, 1.7321}},
         fourByThreeRemaining},
        {"three positions",
         Fixed(AddMass(100), 3, 0),
         CorrectedTowards(10, 60),
         {{0, 10}, {120, 10}},
         0.0},
        {"three positions at most 5",
         Fixed(AddMass(5), 3, 0),
         CorrectedTowards(10, 60),
         {{0, 5}, {120, 5}},
         50.0},
        {"six positions stop beyond a quarter turn",
         Fixed(AddMass(4), 6, 0),
         CorrectedTowards(10, 10),
         {{0, 4}, {60, 4}, {300, 2.5217}},
         -1},
        // Directions on a position: whether the neighbours count as a
        // quarter turn away is rounding; the closest position takes what it
        // can either way.
        {"direction on a position",
         Fixed(AddMass(100), 4, 0),
         CorrectedTowards(10, 90),
         {{90, 10}},
         0.0},
        {"direction on a position at most 4",
         Fixed(AddMass(4), 4, 0),
         CorrectedTowards(10, 0),
         {{0, 4}},
         60.0},
        {"zero unbalance keeps one empty measure", AddMass(100), {0.0, 0.0}, {{180, 0}}, 100.0},
    };
    for (const WorkedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        PlaneRig plane;
        plane.Setup = c.Setup;
        plane.Unbalance = c.Unbalance;
        plane.BuildMeasureList();
        ASSERT_EQ(plane.Measures.size(), c.Expected.size());
        for (std::size_t i = 0; i < c.Expected.size(); ++i) {
            EXPECT_NEAR(AngleDeg(plane.Measures[i]), c.Expected[i].AngleDeg, 1e-9);
            EXPECT_NEAR(plane.Measures[i]->Unbalance, c.Expected[i].Unbalance, 1e-4);
            EXPECT_EQ(plane.Measures[i]->Index, static_cast<int>(i) + 1);
        }
        plane.ComputeRemaining();
        if (c.RemainingPercent >= 0) {
            EXPECT_NEAR(plane.RemainingPercent, c.RemainingPercent, 1e-6);
            EXPECT_NEAR(plane.CorrectionPercent, 100.0 - c.RemainingPercent, 1e-6);
        }
    }
    EXPECT_NEAR(fourByThreeRemaining, 65.36, 0.005);
}

// The reference script's cases, run through adding masses of at most m at
// radius 1.
TEST(CorrectionMeasuresTest, RandomSplitsMatchTheReferenceAndItsVectorSum) {
    int cases = 0;
    const bool read = testdata::ForEachRow(
        PX_TEST_DATA_DIR "/split_reference.txt", [&](const std::string& tag, std::istream& in) {
            if (tag != "case")
                return;
            int id = 0, n = 0, count = 0;
            double start = 0, direction = 0, u = 0, m = 0;
            in >> id >> n >> start >> direction >> u >> m >> count;
            std::vector<Share> shares(count);
            for (Share& s : shares)
                in >> s.AngleDeg >> s.Unbalance;
            double re = 0, im = 0;
            in >> re >> im;
            ASSERT_TRUE(in) << id;
            SCOPED_TRACE("case " + std::to_string(id));

            PlaneRig plane;
            plane.Setup = Fixed(AddMass(m), n, start);
            plane.Unbalance = CorrectedTowards(u, direction);
            plane.BuildMeasureList();
            ASSERT_EQ(plane.Measures.size(), shares.size());
            std::complex<double> sum;
            for (std::size_t i = 0; i < shares.size(); ++i) {
                const CorrectionT* c = plane.Measures[i];
                EXPECT_NEAR(AngleDeg(c), shares[i].AngleDeg, 1e-9);
                EXPECT_NEAR(c->Unbalance, shares[i].Unbalance, 1e-9 * u);
                sum += std::polar(c->Unbalance, c->AbsAngle);
            }
            EXPECT_NEAR(sum.real(), re, 1e-9 * u);
            EXPECT_NEAR(sum.imag(), im, 1e-9 * u);
            if (!shares.empty()) {
                plane.ComputeRemaining();
                const double remaining =
                    std::abs(plane.Unbalance + std::complex<double>(re, im)) / u * 100.0;
                EXPECT_NEAR(plane.RemainingPercent, remaining, 1e-7);
            }
            ++cases;
        });
    ASSERT_TRUE(read);
    EXPECT_GT(cases, 0);
}

TEST(CorrectionMeasuresTest, ConcentricMassesAlwaysComeAsAPairCutToTheirReach) {
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed positions" : "free angle");
        PlaneRig plane;
        plane.Setup.ActivePage = SetupPageT::FixedMassConcentric;
        plane.Setup.ConcFM = 0.05;
        plane.Setup.RotorRadius = 0.2;
        if (fixed)
            plane.Setup = Fixed(plane.Setup, 36, 0);
        const double reach = 2 * 0.05 * 0.2;
        for (const double u : {0.5 * reach, 3.0 * reach}) {
            plane.Unbalance = std::polar(u, 40 * Deg);
            plane.BuildMeasureList();
            ASSERT_EQ(plane.Measures.size(), 2u);
            const auto* first =
                dynamic_cast<const CorrectionByConcentricFixedMassT*>(plane.Measures[0]);
            const auto* second =
                dynamic_cast<const CorrectionByConcentricFixedMassT*>(plane.Measures[1]);
            ASSERT_TRUE(first && second);
            EXPECT_TRUE(first->FirstMass);
            EXPECT_FALSE(second->FirstMass);
            EXPECT_NEAR(first->Unbalance, std::min(u, reach), 1e-15);
            EXPECT_EQ(first->Index, 1);
            EXPECT_EQ(second->Index, 2);
            if (!fixed) {
                // Turned symmetrically about the opposite of the unbalance.
                const double theta = std::acos(std::min(u, reach) / reach);
                EXPECT_NEAR(first->AbsAngle, 220 * Deg + theta, 1e-9);
                EXPECT_NEAR(second->AbsAngle, 220 * Deg - theta, 1e-9);
            }
        }
    }
}

TEST(CorrectionMeasuresTest, FixedPositionsAreNumberedFromTheFirstNumber) {
    PlaneRig plane;
    plane.Setup = Fixed(AddMass(100), 4, 100, 1);
    // Correction direction 55°: the positions at 10° and 100° take it.
    plane.Unbalance = CorrectedTowards(10, 55);
    plane.BuildMeasureList();
    ASSERT_EQ(plane.Measures.size(), 2u);
    EXPECT_NEAR(AngleDeg(plane.Measures[0]), 10, 1e-9);
    EXPECT_EQ(plane.Measures[0]->FPIndex, 4);
    EXPECT_EQ(plane.Measures[0]->UserFP, 4);
    EXPECT_NEAR(AngleDeg(plane.Measures[1]), 100, 1e-9);
    EXPECT_EQ(plane.Measures[1]->FPIndex, 1);
    EXPECT_EQ(plane.Measures[0]->Index, 1);
    EXPECT_EQ(plane.Measures[1]->Index, 2);
}

TEST(CorrectionMeasuresTest, NoMeasureKeepsThePreviousRemainder) {
    PlaneRig plane;
    plane.Setup = AddMass(30);
    plane.Unbalance = std::polar(40.0, 0.0);
    plane.BuildMeasureList();
    plane.ComputeRemaining();
    ASSERT_NEAR(plane.RemainingPercent, 25.0, 1e-9);

    // A maximum of 0 per position leaves nothing to do.
    plane.Setup = Fixed(AddMass(0), 4, 0);
    plane.BuildMeasureList();
    EXPECT_TRUE(plane.Measures.empty());
    EXPECT_FALSE(plane.HasUntakenMeasures());
    plane.ComputeRemaining();
    EXPECT_NEAR(plane.RemainingPercent, 25.0, 1e-9);
    EXPECT_NEAR(plane.CorrectionPercent, 75.0, 1e-9);
}

TEST(CorrectionMeasuresTest, RemainderCountsWorkerValuesUpToTheFirstEmptyMeasure) {
    // A stored list: 3 at 0°, 4 at 90°, then one without unbalance whose
    // values must not count, then one more after it.
    CorrectionListT stored;
    const double values[][2] = {{3, 0}, {4, 90}, {0, 180}, {5, 270}};
    for (const auto& v : values) {
        auto c = std::make_unique<CorrectionByMassT>();
        c->Radius = 1.0;
        c->Unbalance = v[0];
        c->CorrectionUnbalance = 2.0;
        c->SetAngle(v[1] * Deg);
        stored.push_back(std::move(c));
    }
    PlaneRig plane;
    for (auto& c : stored)
        plane.Measures.push_back(c.get());
    plane.Unbalance = {-1.0, -3.0};
    plane.ComputeRemaining();
    const std::complex<double> sum = std::polar(2.0, 0.0) + std::polar(2.0, Pi / 2);
    EXPECT_NEAR(plane.CorrectionSum.real(), sum.real(), 1e-12);
    EXPECT_NEAR(plane.CorrectionSum.imag(), sum.imag(), 1e-12);
    const std::complex<double> rest = plane.Unbalance + sum;
    EXPECT_NEAR(plane.RemainingUnbalance.real(), rest.real(), 1e-12);
    EXPECT_NEAR(plane.RemainingPercent, std::abs(rest) / std::abs(plane.Unbalance) * 100, 1e-9);

    // Removing measures take their vector away; a worker's own angle and
    // size count instead of the proposal.
    auto removed = std::make_unique<CorrectionByMassT>();
    removed->SetLimits(1, false, 0);
    removed->Radius = 0.5;
    removed->Unbalance = 1.0;
    removed->SetAngle(0.0);
    removed->Calculate();
    removed->SetUserValue(4.0);
    removed->SetUserAngle(45 * Deg);
    plane.Measures = {removed.get()};
    plane.Unbalance = {1.0, 0.0};
    plane.ComputeRemaining();
    const std::complex<double> expected = std::complex<double>(1.0, 0.0) - std::polar(2.0, Pi / 4);
    EXPECT_NEAR(plane.RemainingUnbalance.real(), expected.real(), 1e-12);
    EXPECT_NEAR(plane.RemainingUnbalance.imag(), expected.imag(), 1e-12);
}

TEST(CorrectionMeasuresTest, BuiltObjectsGoToTheRunInListOrderAndNoneLeak) {
    PlaneRig plane;
    plane.Setup = Fixed(AddMass(4), 6, 0);
    plane.Unbalance = CorrectedTowards(10, 10);
    plane.BuildMeasureList();
    ASSERT_EQ(plane.Measures.size(), 3u);
    const std::vector<CorrectionT*> shown = plane.Measures;
    CorrectionListT taken = plane.TakeBuiltMeasures();
    ASSERT_EQ(taken.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(taken[i].get(), shown[i]);
    EXPECT_FALSE(plane.HasUntakenMeasures());
    // The taken objects are the run's: a rebuild leaves them alone, and an
    // untaken list goes with the next rebuild or the plane (the sanitizer
    // build reports any object left behind).
    plane.BuildMeasureList();
    plane.BuildMeasureList();
    EXPECT_EQ(taken[0]->Index, 1);
    EXPECT_TRUE(plane.HasUntakenMeasures());
}

struct PrototypeCase {
    SetupPageT Page;
    int CorrectionMode;
    int MassChangeMode;
    // The most one measure does, worked out from the set-up below.
    double MaxUnbalance;
};

TEST(CorrectionMeasuresTest, EachSetupPageGivesItsMethodWithItsLimits) {
    MeasureSetupT s;
    s.RotorRadius = 0.2;
    s.LimitAddMass = true;
    s.MaxAddMass = 0.3;
    s.LimitRemMass = true;
    s.MaxRemMass = 0.1;
    s.MaxNumDrillings = 2.7; // two holes: the fraction is dropped
    s.MaxDrillDepth = 0.01;
    s.DrillDia = 0.01;
    s.DrillAngle = 120 * Deg;
    s.Density = 7800;
    s.MaxMillDepth = 0.01;
    s.MillDia = 0.02;
    s.ConcFM = 0.05;
    // Travel beyond the radius is cut to it, so the radius comes first.
    s.RadialRemFM = 0.4;
    s.MaxRadRemDisp = 5.0;
    s.LimitDisplacementToCenter = true;
    s.RadialAddFM = 0.6;
    s.MaxRadAddDisp = 0.05;
    s.LimitDisplacementToBorder = true;
    s.MountMass = 0.01;
    s.MaxMountLength = 0.03;
    s.Masses = {{"A", 0.02, 0.01, 0}};

    CorrectionByRadialDrillingT hole;
    hole.Radius = 0.2;
    hole.SetParameters(1, 0.01, 0.01, 120 * Deg, 7800);
    CorrectionByMillingT flat;
    flat.Radius = 0.2;
    flat.SetParameters(0.01, 0.02, 7800);

    const std::vector<PrototypeCase> cases = {
        {SetupPageT::AddMass, 0, 0, 0.3 * 0.2},
        {SetupPageT::RemMass, 0, 1, 0.1 * 0.2},
        {SetupPageT::RadialDrilling, 1, 1, 2 * hole.HoleUnbalance(0.01)},
        {SetupPageT::Milling, 2, 1, flat.SegmentUnbalance(0.01)},
        {SetupPageT::FixedMassConcentric, 3, 0, 2 * 0.05 * 0.2},
        {SetupPageT::FixedMassToCenter, 4, 1, 0.4 * 0.2},
        {SetupPageT::FixedMassToBorder, 4, 0, 0.6 * 0.05},
        // Three pieces of 0.02 kg fill the 0.03 m, plus the mounting mass.
        {SetupPageT::MassList, 5, 0, (0.01 + 3 * 0.02) * 0.2},
    };
    CorrectionUnitsT* units = nullptr;
    for (const PrototypeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Page));
        s.ActivePage = c.Page;
        const std::unique_ptr<CorrectionT> proto = CreatePrototypeMeasure(s, units);
        EXPECT_EQ(proto->CorrectionMode, c.CorrectionMode);
        EXPECT_EQ(proto->MassChangeMode, c.MassChangeMode);
        EXPECT_DOUBLE_EQ(proto->Radius, 0.2);
        EXPECT_NEAR(proto->GetMaxUnbalance(), c.MaxUnbalance, 1e-12 * c.MaxUnbalance);
    }
    // Unchecked limits do not limit.
    s.ActivePage = SetupPageT::AddMass;
    s.LimitAddMass = false;
    EXPECT_GT(CreatePrototypeMeasure(s, units)->GetMaxUnbalance(), 1e20);
}

} // namespace correction_measures_test
