/*
 * These tests check how a run turns its list of mass corrections into an unbalance change, text
 * lines, a statistics caption and a stage state. A Job supplies the window, the run manager and
 * the units; massFor builds one correction from a chosen unbalance, so the expected result is
 * known beforehand. The lists enter the run through ClearCorrections or SetMeasures, and the tests
 * then read back UAdd, URem, the flags, the counts and the texts. A correction counts towards the
 * unbalance change only when it is finished and its plane is measured.
 */
#include "Classes.h"
#include "Correction.h"
#include "CorrectionSettings.h"
#include "Formathelper.h"
#include "RunManager.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace runmeasures {

using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

// Masses in grams or kilograms, lengths in mm, angles in degrees.
struct TestUnits : CorrectionUnitsT {
    // Flipping this changes factor and name together, since both overrides read it. Corrections
    // hold a pointer to this object, so a flip also reaches those already built.
    bool grams = true;
    // Input is in kilograms, metres and radians: a mass of 0.03 becomes 30 in grams, a radius of
    // 0.1 becomes 100. Other rows pass through unchanged and have an empty unit name.
    double ToDisplayUnit(int row, double value) const override {
        if (row == 0)
            return grams ? value * 1000.0 : value;
        if (row == 3)
            return value * 1000.0;
        if (row == 4)
            return value * 180.0 / kPi;
        return value;
    }
    UnicodeString GetUnitName(int row) const override {
        if (row == 0)
            return grams ? "g" : "kg";
        if (row == 3)
            return "mm";
        if (row == 4)
            return "°";
        return "";
    }
};

// A balancing window with one check run whose set-up stage exists.
struct Job {
    // The plane count is set before a run can be added, so a run already finds it when it is
    // constructed.
    explicit Job(int planes) { manager.PlaneCount = planes; }

    // The manager takes ownership of the run; the returned raw pointer stays usable only while the
    // run remains in its list.
    template <class R, class... A> R* Add(A... args) {
        auto run = std::make_unique<R>(&window, args...);
        R* raw = run.get();
        manager.Runs.push_back(std::move(run));
        raw->Node = manager.cxTreeList_Runs->Add();
        raw->Node->Data = raw;
        raw->CreateFirstStage();
        return raw;
    }

    // Must stay declared before the manager reference, whose initializer reads the window; members
    // are initialized in order of declaration.
    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;
    TestUnits units;
};

// The mass proposed for an unbalance u at radius r: |u| / r, put on opposite
// u when it is added, taken away at u's angle when it is removed.
std::unique_ptr<CorrectionByMassT> massFor(Complex u, double r, int massChangeMode, int index,
                                           const CorrectionUnitsT* units) {
    // All inputs are set before Calculate derives the mass from them. The units may be null when a
    // test writes no text.
    auto m = std::make_unique<CorrectionByMassT>();
    m->Units = units;
    m->Radius = r;
    m->SetLimits(massChangeMode, false, 0.0);
    m->Unbalance = std::abs(u);
    // Mode 0 adds mass, other modes remove it. For u at 40 degrees an added mass sits at 220
    // degrees, a removed one at 40; either way the rotor changes by -u.
    const double angle = std::arg(u) + (massChangeMode == 0 ? kPi : 0.0);
    m->SetRefAngle(angle);
    m->SetAngle(angle);
    m->Index = index;
    m->Calculate();
    return m;
}

std::vector<UnicodeString> linesOf(const TStringList& list) {
    std::vector<UnicodeString> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

// std::arg returns values from -180 to 180 degrees, and the turn used here is 0 or half a circle,
// so one correction by 360 is enough. An unbalance built at 300 degrees comes back as -60 and ends
// at 300 again.
double angleDeg(Complex u, double turn) {
    double a = (std::arg(u) + turn) * 180.0 / kPi;
    return a < 0.0 ? a + 360.0 : a;
}

} // namespace runmeasures

TEST(RunMeasures, OnePlaneMassProposalCancelsTheUnbalanceOnceFinished) {
    runmeasures::Job job(1);
    auto* run = job.Add<CorrectionBalanceRunT>(0);
    ASSERT_NE(run->Label_Statistics, nullptr);
    const runmeasures::Complex u = std::polar(0.003, 40.0 * runmeasures::kPi / 180.0);
    const double r = 0.1;

    CorrectionListT list;
    list.push_back(runmeasures::massFor(u, r, 0, 1, &job.units));
    // The list is handed over, and the next check expects the caller's list to be left empty.
    run->ClearCorrections(std::move(list), 0);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(run->Measures[0].size(), 1u);

    TStringList lines;
    run->WriteProposals(&lines, 0);
    const double grams = std::abs(u) / r * 1000.0;
    // For this case 0.003 / 0.1 gives 0.03 kg, shown as 30 g, at 40 + 180 = 220 degrees. The empty
    // fifth line closes the entry of one measure.
    const std::vector<UnicodeString> expected = {
        "Maßnahme 1",
        "   Position: " + DoubleToDeg(runmeasures::angleDeg(u, runmeasures::kPi)) + " °",
        "   Masse hinzufügen", "   " + DoubleToAmp(grams) + " g", ""};
    EXPECT_EQ(runmeasures::linesOf(lines), expected);

    // Proposed but not carried out: nothing is on the rotor yet.
    EXPECT_EQ(run->UAdd[0], runmeasures::Complex());
    EXPECT_EQ(run->CountMeasures(), 1);
    EXPECT_EQ(run->CountFinishedMeasures(), 0);
    EXPECT_EQ(run->Label_Statistics->Caption(), UnicodeString("0 von 1 Maßnahme erledigt."));
    EXPECT_EQ(run->Stages[0]->State, ProcedureItemStateT::Pending);

    run->Measures[0][0]->Finished = true;
    // Setting Finished alone updates nothing the test relies on; handing the list in again makes
    // the run recalculate. The list is the run's own, so the size check makes sure the measure
    // survives the round trip.
    run->SetMeasures(std::move(run->Measures[0]), 0);
    ASSERT_EQ(run->Measures[0].size(), 1u);
    EXPECT_NEAR(std::abs(run->UAdd[0] + u), 0.0, 1e-12);
    // The added mass stays on the rotor after the run, so the lasting change equals the change
    // during the run.
    EXPECT_EQ(run->URem[0], run->UAdd[0]);
    EXPECT_TRUE(run->MassChangeAdd[0]);
    EXPECT_FALSE(run->MassChangeRev[0]);
    EXPECT_EQ(run->Label_Statistics->Caption(), UnicodeString("1 von 1 Maßnahme erledigt."));
    EXPECT_EQ(run->Stages[0]->State, ProcedureItemStateT::Done);
    // With the set-up stage done, the run must have its measuring stage.
    EXPECT_NE(run->GetStage(1), nullptr);

    // The reverse action takes the same mass away again.
    TStringList reverse;
    run->WriteCorrections(&reverse, 0);
    ASSERT_EQ(reverse.Count(), 5);
    EXPECT_EQ(reverse[2], UnicodeString("   Masse entfernen"));
    EXPECT_EQ(reverse[3], "   " + DoubleToAmp(grams) + " g");

    // An empty list takes the mass change back to nothing.
    run->ClearCorrections(CorrectionListT(), 0);
    EXPECT_TRUE(run->Measures[0].empty());
    EXPECT_EQ(run->UAdd[0], runmeasures::Complex());
    EXPECT_EQ(run->URem[0], runmeasures::Complex());
    EXPECT_EQ(run->Label_Statistics->Caption(),
              UnicodeString("Es wurden noch keine Maßnahmen eingestellt."));
    // No measures at all counts as pending, not as done, although nothing is left unfinished.
    EXPECT_EQ(run->Stages[0]->State, ProcedureItemStateT::Pending);
}

TEST(RunMeasures, TwoPlanesAddAndRemoveCountOnlyFinishedMeasures) {
    runmeasures::Job job(2);
    auto* run = job.Add<CorrectionBalanceRunT>(0);
    const double r = 0.08;
    const runmeasures::Complex uA = std::polar(0.002, 100.0 * runmeasures::kPi / 180.0);
    const runmeasures::Complex uB1 = std::polar(0.0015, 300.0 * runmeasures::kPi / 180.0);
    const runmeasures::Complex uB2 = std::polar(0.0007, 10.0 * runmeasures::kPi / 180.0);

    CorrectionListT a;
    a.push_back(runmeasures::massFor(uA, r, 0, 1, &job.units));
    a.back()->Finished = true;
    run->ClearCorrections(std::move(a), 0);

    // Plane B: two removals taken back after the run; the second one is not
    // carried out.
    CorrectionListT b;
    // Mode 1 removes mass at the angle of the unbalance itself, so no half turn is involved in
    // this plane.
    b.push_back(runmeasures::massFor(uB1, r, 1, 1, &job.units));
    b.back()->MassChangeKept = false;
    b.back()->Finished = true;
    b.push_back(runmeasures::massFor(uB2, r, 1, 2, &job.units));
    run->ClearCorrections(std::move(b), 1);

    EXPECT_NEAR(std::abs(run->UAdd[0] + uA), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(run->URem[0] + uA), 0.0, 1e-12);
    EXPECT_TRUE(run->MassChangeAdd[0]);
    EXPECT_FALSE(run->MassChangeRev[0]);
    // Only the finished first removal counts, so uB2 is absent from the sum. As the removal is
    // taken back after the run, nothing of it remains in URem.
    EXPECT_NEAR(std::abs(run->UAdd[1] + uB1), 0.0, 1e-12);
    EXPECT_EQ(run->URem[1], runmeasures::Complex());
    EXPECT_FALSE(run->MassChangeAdd[1]);
    EXPECT_TRUE(run->MassChangeRev[1]);

    EXPECT_EQ(run->CountMeasures(), 3);
    EXPECT_EQ(run->CountFinishedMeasures(), 2);
    EXPECT_EQ(run->Label_Statistics->Caption(), UnicodeString("2 von 3 Maßnahmen erledigt."));
    // Two of three finished, counted over both planes, leaves the stage running; plane A alone
    // would already be done.
    EXPECT_EQ(run->Stages[0]->State, ProcedureItemStateT::Running);

    TStringList lines;
    run->WriteProposals(&lines, 1);
    // Two measures of five lines each: proposals list unfinished measures too.
    ASSERT_EQ(lines.Count(), 10);
    EXPECT_EQ(lines[0], UnicodeString("Maßnahme 1"));
    EXPECT_EQ(lines[1], "   Position: " + DoubleToDeg(runmeasures::angleDeg(uB1, 0.0)) + " °");
    EXPECT_EQ(lines[2], UnicodeString("   Masse entfernen"));
    // 0.0015 / 0.08 gives 0.01875 kg, so 18.75 g; the second measure comes to 8.75 g.
    EXPECT_EQ(lines[3], "   " + DoubleToAmp(std::abs(uB1) / r * 1000.0) + " g");
    EXPECT_EQ(lines[4], UnicodeString());
    EXPECT_EQ(lines[5], UnicodeString("Maßnahme 2"));
    EXPECT_EQ(lines[8], "   " + DoubleToAmp(std::abs(uB2) / r * 1000.0) + " g");
    EXPECT_EQ(lines[9], UnicodeString());

    run->Measures[1][1]->Finished = true;
    run->SetMeasures(std::move(run->Measures[1]), 1);
    // The two removals add up as vectors, so the plane's change is now -(uB1 + uB2).
    EXPECT_NEAR(std::abs(run->UAdd[1] + uB1 + uB2), 0.0, 1e-12);
    EXPECT_EQ(run->Label_Statistics->Caption(), UnicodeString("3 von 3 Maßnahmen erledigt."));
    EXPECT_EQ(run->Stages[0]->State, ProcedureItemStateT::Done);
}

TEST(RunMeasures, TheFirstMeasureDecidesAddAndTakeBack) {
    struct Case {
        int mode;
        bool kept;
        bool add;
        bool rev;
    };
    // The add flag follows mode 0 and the take-back flag is the opposite of kept; the four rows
    // cover each combination.
    const Case cases[] = {{0, true, true, false},
                          {0, false, true, true},
                          {1, true, false, false},
                          {1, false, false, true}};
    for (const Case& c : cases) {
        // Encodes the case in one number: mode 1 with kept set shows as 11, mode 0 without it as
        // 0.
        SCOPED_TRACE(c.mode * 10 + c.kept);
        runmeasures::Job job(1);
        auto* run = job.Add<TestBalanceRunT>(1, true);
        const runmeasures::Complex u(0.001, -0.002);
        CorrectionListT list;
        list.push_back(runmeasures::massFor(u, 0.05, c.mode, 1, nullptr));
        list.back()->MassChangeKept = c.kept;
        list.back()->Finished = true;
        // A later measure of the other kind does not change the flags.
        list.push_back(runmeasures::massFor(u, 0.05, 1 - c.mode, 2, nullptr));
        // Opposite to the first measure in both mode and kept, so flags taken from the last
        // measure would fail. It stays unfinished and therefore adds nothing to UAdd.
        list.back()->MassChangeKept = !c.kept;
        run->SetMeasures(std::move(list), 0);
        EXPECT_EQ(run->MassChangeAdd[0], c.add);
        EXPECT_EQ(run->MassChangeRev[0], c.rev);
        // Holds in both modes, because adding opposite u and removing at u both change the rotor
        // by -u.
        EXPECT_NEAR(std::abs(run->UAdd[0] + u), 0.0, 1e-12);
        EXPECT_EQ(run->URem[0], c.rev ? runmeasures::Complex() : run->UAdd[0]);
    }
}

TEST(RunMeasures, AnUnmeasuredPlaneIsLeftOutAndTheMeasuredOneFollowsTheUnits) {
    // One plane, measured by the channel of plane B.
    runmeasures::Job job(1);
    job.window.Channels[0]->Plane = 1;
    job.window.Channels[1]->Plane = 0;
    auto* run = job.Add<CorrectionBalanceRunT>(0);
    ASSERT_TRUE(run->IsPlaneMeasured(1));
    ASSERT_FALSE(run->IsPlaneMeasured(0));
    const runmeasures::Complex u = std::polar(0.004, 1.0);
    const double r = 0.2;

    CorrectionListT inA;
    inA.push_back(runmeasures::massFor(u, r, 0, 1, &job.units));
    // Finished on purpose: if plane A were counted, the totals below would be 2 and 1 instead of 1
    // and 0, and UAdd[0] would not be zero.
    inA.back()->Finished = true;
    run->ClearCorrections(std::move(inA), 0);
    CorrectionListT inB;
    inB.push_back(runmeasures::massFor(u, r, 0, 1, &job.units));
    run->ClearCorrections(std::move(inB), 1);

    EXPECT_EQ(run->CountMeasures(), 1);
    EXPECT_EQ(run->CountFinishedMeasures(), 0);
    EXPECT_EQ(run->UAdd[0], runmeasures::Complex());
    TStringList none;
    // Both writers share one list, so a count of zero shows that neither wrote a line for the
    // unmeasured plane.
    run->WriteProposals(&none, 0);
    run->WriteCorrections(&none, 0);
    EXPECT_EQ(none.Count(), 0);

    job.units.grams = false;
    // The correction was built while grams were in use; after this call its line must show 0.004 /
    // 0.2 = 0.02 in kg rather than 20 in g.
    run->UnitsChanged();
    TStringList lines;
    run->WriteProposals(&lines, 1);
    ASSERT_EQ(lines.Count(), 5);
    EXPECT_EQ(lines[3], "   " + DoubleToAmp(std::abs(u) / r) + " kg");
}
