// The orbit evaluation: the common sine fit against a least-squares
// reference (tests/data/orbit_fit.py), degenerate blocks, and the evaluation
// panel on the window: labels, hold, ellipse and the exported record.
#include "OskelOrbitPanels.h"
#include "OskelRigSupport.h"

#include "Chart.h"
#include "DataTable.h"
#include "ListCtrls.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using oskel_rig::OskelRig;
using oskel_rig::RigOptions;

constexpr double kPi = std::numbers::pi;

// One block of samples with its reference results. expectResult stays false for blocks that must
// yield no fit, and then expected is not looked at.
struct FitCase {
    std::string name;
    double period = 0.0;
    std::vector<float> x, y;
    bool expectResult = false;
    std::vector<double> expected; // the ten results in OrbitFitT order
};

// The rows form a small state machine: a "case" row opens a new record, and the x, y and expect
// rows after it go to the record opened last. Such rows ahead of the first case are dropped by the
// empty() checks, since back() on an empty vector is undefined.
std::vector<FitCase> ReadFitCases() {
    std::vector<FitCase> cases;
    testdata::ForEachRow(PX_TEST_DATA_DIR "/orbit_fit.txt",
                         [&cases](const std::string& tag, std::istream& fields) {
                             if (tag == "case") {
                                 FitCase c;
                                 int n = 0;
                                 fields >> c.name >> c.period >> n;
                                 cases.push_back(c);
                             } else if ((tag == "x" || tag == "y") && !cases.empty()) {
                                 // Samples are appended, so a block may be spread over several
                                 // rows with the same tag.
                                 auto& v = tag == "x" ? cases.back().x : cases.back().y;
                                 // Read as written, then narrowed like a device sample.
                                 for (double s; fields >> s;)
                                     v.push_back(static_cast<float>(s));
                             } else if (tag == "expect" && !cases.empty()) {
                                 testdata::AppendFields(fields, cases.back().expected);
                                 // Ten numbers make a reference result. Another count, such as a
                                 // row without numbers, leaves the case as one where the fit must
                                 // fail.
                                 cases.back().expectResult = cases.back().expected.size() == 10;
                             }
                         });
    return cases;
}

// The wrap rows share the data file with the fit cases. Each pair is an angle in radians and the
// degrees WrapDegrees must return for it.
std::vector<std::pair<double, double>> ReadWrapCases() {
    std::vector<std::pair<double, double>> cases;
    testdata::ForEachRow(PX_TEST_DATA_DIR "/orbit_fit.txt",
                         [&cases](const std::string& tag, std::istream& fields) {
                             double rad = 0.0, deg = 0.0;
                             if (tag == "wrap" && fields >> rad >> deg)
                                 cases.emplace_back(rad, deg);
                         });
    return cases;
}

// The difference of two angles, folded into (-pi, pi].
double AngleGap(double a, double b) {
    // Without the folding, two nearly equal angles on either side of the seam would look a full
    // turn apart: 3.1 and -3.1 differ by 6.2, which remainder turns into about -0.083.
    return std::remainder(a - b, 2.0 * kPi);
}

TEST(OrbitFit, MatchesLeastSquaresReference) {
    const std::vector<FitCase> cases = ReadFitCases();
    // The exact count matters beyond this test: the panel tests pick the blocks 0, 3 and 4 by
    // position, so a new case belongs at the end of the data file, together with a new count here.
    ASSERT_EQ(cases.size(), 5u);
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.x.size(), c.y.size());
        const OrbitFitT r =
            ComputeOrbitFit(c.x.data(), c.y.data(), static_cast<int>(c.x.size()), c.period);
        // A phaseDeviation of exactly -1 is the mark of a failed fit, and OrbitFitValid must agree
        // with it.
        if (!c.expectResult) {
            EXPECT_EQ(r.phaseDeviation, -1.0);
            EXPECT_FALSE(OrbitFitValid(r));
            continue;
        }
        const std::vector<double>& e = c.expected;
        // The fit's sums stand for integrals over the block: a block that
        // is no whole number of periods is off by the order of 1/n.
        const double tol = 3.0 / static_cast<double>(c.x.size());
        EXPECT_TRUE(OrbitFitValid(r));
        // The frequency is held to one part in 1e9, far tighter than the other results, which get
        // a tolerance that shrinks with the block length: 0.03 for 100 samples.
        EXPECT_NEAR(r.frequency, e[0], 1e-9 * e[0]);
        EXPECT_NEAR(AngleGap(r.phaseDifference, e[1]), 0.0, tol);
        // The deviation may be off by a tenth of its value. The added tol keeps the check
        // meaningful when the expected deviation is close to zero.
        EXPECT_NEAR(r.phaseDeviation, e[2], 0.1 * e[2] + tol);
        EXPECT_NEAR(AngleGap(r.axisAngle, e[3]), 0.0, tol);
        EXPECT_NEAR(r.amplitudeX, e[4], tol * e[4]);
        EXPECT_NEAR(r.amplitudeY, e[5], tol * e[5]);
        EXPECT_NEAR(AngleGap(r.phaseX, e[6]), 0.0, tol);
        EXPECT_NEAR(AngleGap(r.phaseY, e[7]), 0.0, tol);
        // The tolerance is scaled by the major axis e[9] and not by e[8]: for an orbit that
        // collapses to a line the minor axis is 0, and a relative tolerance would leave no room at
        // all.
        EXPECT_NEAR(r.minorAxis, e[8], tol * e[9]);
        EXPECT_NEAR(r.majorAxis, e[9], tol * e[9]);
    }
}

TEST(OrbitFit, WrapDegreesFoldsIntoHalfOpenRange) {
    const auto cases = ReadWrapCases();
    // An empty list would let the loop pass without having checked anything.
    ASSERT_FALSE(cases.empty());
    for (const auto& [rad, deg] : cases)
        EXPECT_NEAR(WrapDegrees(rad), deg, 1e-9) << rad;
    // Not a number is mapped to 0 instead of being passed on.
    EXPECT_EQ(WrapDegrees(std::nan("")), 0.0);
}

// ---------------------------------------------------------------- panel

class OrbitEvalPanel : public ::testing::Test {
protected:
    // Base and members are built before this body runs, so the rig's form exists when frame is
    // taken from it. frame points into the form and does not own it.
    OrbitEvalPanel() : rig(Options()) {
        frame = rig.form->evalOrbitFrame;
        rig.form->sampleIntervalMs = 0.1;
        rig.form->posttriggerTime = 0.1;
    }
    // Static because it is called from the initializer list, while the fixture is still being
    // built. The export area of 4096 bytes leaves ample room for the record of 112 bytes read by
    // Exported.
    static RigOptions Options() {
        RigOptions o;
        o.sampleRate = 24000.0;
        o.exportArea = 4096;
        return o;
    }
    // Gives the X and Y channels the case's blocks.
    void Load(const FitCase& c) {
        for (int i = 0; i < 2; ++i) {
            OskelChannel* ch = rig.Channel(i);
            ch->evalBuffer = i == 0 ? c.x : c.y;
            // The length is taken from x for both channels, so x and y of a case must have the
            // same size. Loading fills the buffers and evaluates nothing; the tests call
            // EvaluateIfEnabled afterwards.
            ch->evalLength = static_cast<int>(c.x.size());
        }
    }
    // Item 1 switches the evaluation on, item 0 switches it off.
    void Choose(int item) {
        frame->ComboBox_Evaluation->UserSelect(item);
    }
    // Fetches the record through the form's VirtF call and unpacks it from the rig's area: four
    // 32-bit integers (16 bytes), then 12 doubles. The checks are EXPECT and not ASSERT because a
    // fatal assertion cannot be used in a function that returns a value.
    std::vector<double> Exported() {
        int kind = 4;
        EXPECT_EQ(rig.form->VirtF(406, &kind), 0);
        std::int32_t head[4] = {};
        std::memcpy(head, rig.area.data(), sizeof head);
        EXPECT_EQ(head[0], 5);
        EXPECT_EQ(head[3], 12);
        std::vector<double> values(12);
        std::memcpy(values.data(), rig.area.data() + 16, sizeof(double) * 12);
        return values;
    }
    std::string Caption(const TLabel* label) const { return label->Caption().ToUtf8(); }

    OskelRig rig;
    TFrame_EvalOrbit* frame = nullptr;
    // googletest builds a new fixture for each test, so the file is read anew and no test sees
    // blocks changed by another.
    std::vector<FitCase> cases = ReadFitCases();
};

TEST_F(OrbitEvalPanel, ShowsAndExportsTheFittedOrbit) {
    ASSERT_GE(cases.size(), 2u);
    struct Shown {
        const char* name;
        const char* phase;
        const char* angle;
        double minor, major;
    };
    // The axes are full lengths, not half lengths. Two amplitudes of 1 a quarter turn apart give a
    // circle with both axes 2. In opposite phase the orbit is the line from (1, -1) to (-1, 1):
    // length 2.828, minor axis 0, at -45 degrees.
    const Shown shown[] = {{"quarter_circle", "90.000\u00b0", "0.000\u00b0", 2.0, 2.0},
                           {"opposite_line", "180.00\u00b0", "-45.000\u00b0", 0.0, 2.0 * std::sqrt(2.0)}};
    Choose(1);
    frame->CheckBox_ShowEllipse->SetChecked(true);
    EXPECT_TRUE(frame->Panel->Visible());
    for (const Shown& want : shown) {
        SCOPED_TRACE(want.name);
        const FitCase* c = nullptr;
        for (const FitCase& candidate : cases)
            if (candidate.name == want.name)
                c = &candidate;
        // A case renamed in the data file stops the test here, before the pointer is used.
        ASSERT_NE(c, nullptr);
        Load(*c);
        frame->EvaluateIfEnabled();
        ASSERT_TRUE(frame->resultValid);
        EXPECT_EQ(Caption(frame->Label_FreqResult), "100.00 Hz");
        EXPECT_EQ(Caption(frame->Label_PhaseResult), want.phase);
        EXPECT_EQ(Caption(frame->Label_AngleResult), want.angle);

        // The fit works in the units of the samples, while lengths in the record and in the drawn
        // ellipse carry this factor. Expected values and tolerances are therefore both multiplied
        // by k.
        const double k = frame->Scale();
        const std::vector<double> v = Exported();
        const double tol = 3e-3;
        EXPECT_EQ(v[0], 0.0);
        EXPECT_DOUBLE_EQ(v[1], 0.1);
        EXPECT_NEAR(v[2], 100.0, 1e-9);
        EXPECT_NEAR(v[6], k * 1.0, k * tol);
        EXPECT_NEAR(v[7], k * 1.0, k * tol);
        // The record holds the major axis before the minor one, the reverse of the order in the
        // reference rows.
        EXPECT_NEAR(v[10], k * want.major, k * tol);
        EXPECT_NEAR(v[11], k * want.minor, k * tol);
        EXPECT_GE(v[10], v[11]);

        // The ellipse closes on itself and spans the fitted amplitudes.
        const TFastLineSeries* ellipse = frame->ellipseSeries;
        ASSERT_NE(ellipse, nullptr);
        // 1001 points make 1000 steps round the ellipse, with the last point repeating the first.
        ASSERT_EQ(ellipse->Count(), 1001);
        EXPECT_TRUE(ellipse->Active());
        EXPECT_NEAR(ellipse->XValue(0), ellipse->XValue(1000), 1e-9 * k);
        EXPECT_NEAR(ellipse->YValue(0), ellipse->YValue(1000), 1e-9 * k);
        double lo = 0.0, hi = 0.0;
        for (int i = 0; i < ellipse->Count(); ++i) {
            // Starting both limits from 0 fits a curve around the origin, whose x values reach to
            // both sides of it.
            lo = std::min(lo, ellipse->XValue(i));
            hi = std::max(hi, ellipse->XValue(i));
        }
        // The x amplitude is 1, so the width from edge to edge is 2 in sample units.
        EXPECT_NEAR(hi - lo, 2.0 * k, 2.0 * k * tol);
    }
}

TEST_F(OrbitEvalPanel, FailedBlocksShowNoResultOrKeepTheLast) {
    const FitCase& good = cases.at(0);
    struct Bad {
        const char* name;
        std::vector<float> x, y;
    };
    // The four samples lie exactly on a circle, so it is their small number that must make the fit
    // fail. The blocks 3 and 4 come from the data file.
    const Bad bad[] = {
        {"four samples", {1, 0, -1, 0}, {0, 1, 0, -1}},
        {"one sample", {1}, {1}},
        {"short_block", cases.at(3).x, cases.at(3).y},
        {"silent", cases.at(4).x, cases.at(4).y},
    };
    Choose(1);
    for (const bool hold : {false, true}) {
        for (const Bad& b : bad) {
            SCOPED_TRACE(std::string(b.name) + (hold ? " held" : ""));
            frame->CheckBox_KeepEval->SetChecked(hold);
            // A good block goes first in each round, so that there is a result to lose or to keep
            // and no round depends on the one before.
            Load(good);
            frame->EvaluateIfEnabled();
            ASSERT_TRUE(frame->resultValid);
            const std::string freq = Caption(frame->Label_FreqResult);
            const double exportedFrequency = Exported()[2];

            // Load reads just x and y, so the other fields can keep their defaults.
            FitCase c;
            c.x = b.x;
            c.y = b.y;
            Load(c);
            frame->EvaluateIfEnabled();
            if (hold) {
                EXPECT_TRUE(frame->resultValid);
                EXPECT_EQ(Caption(frame->Label_FreqResult), freq);
                EXPECT_EQ(Exported()[2], exportedFrequency);
            } else {
                EXPECT_FALSE(frame->resultValid);
                EXPECT_EQ(Caption(frame->Label_FreqResult), "Kein Ergebnis");
                EXPECT_EQ(Caption(frame->Label_PhaseResult), "");
                EXPECT_EQ(Caption(frame->Label_AngleResult), "");
                // Without a result the export still succeeds and keeps its header with the count
                // 12; the values are zeros.
                EXPECT_EQ(Exported(), std::vector<double>(12, 0.0));
            }
        }
    }
}

TEST_F(OrbitEvalPanel, NoEvaluationResetsEverything) {
    Choose(1);
    frame->CheckBox_ShowEllipse->SetChecked(true);
    Load(cases.at(0));
    frame->EvaluateIfEnabled();
    ASSERT_TRUE(frame->resultValid);
    ASSERT_NE(frame->ellipseSeries, nullptr);
    ASSERT_EQ(frame->ellipseSeries->Count(), 1001);

    // Back to no evaluation. The series is emptied and switched off but stays allocated, as the
    // pointer is still used below.
    Choose(0);
    EXPECT_FALSE(frame->Panel->Visible());
    EXPECT_FALSE(frame->resultValid);
    EXPECT_FALSE(frame->ellipseSeries->Active());
    EXPECT_EQ(frame->ellipseSeries->Count(), 0);
    // The dashes stand for "not evaluated" and differ from the text shown after a failed block.
    for (const TLabel* label : {frame->Label_FreqResult, frame->Label_PhaseResult, frame->Label_AngleResult})
        EXPECT_EQ(Caption(label), "--");
    // Not chosen: a new block is not evaluated.
    frame->EvaluateIfEnabled();
    // The good block is still in both channels, so it is the choice in the box alone that prevents
    // a result.
    EXPECT_FALSE(frame->resultValid);

    // Any count but 12 is refused and nothing is written.
    std::vector<double> out(13, 7.0);
    // The buffer has 13 elements, so even a call that wrongly wrote 13 values would stay within
    // it. The 7.0 in each element would reveal a write.
    EXPECT_EQ(frame->GetResults(out.data(), 11), -100);
    EXPECT_EQ(frame->GetResults(out.data(), 13), -100);
    EXPECT_EQ(frame->GetResults(nullptr, 12), -100);
    EXPECT_EQ(out, std::vector<double>(13, 7.0));
}

} // namespace
