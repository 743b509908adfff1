// The summed correction of a plane: the unbalance that taking masses off
// leaves (typed old masses, and the measures a job left on a simulated
// rotor) against vectors computed here, the combined correction built for
// it and owned by the frame, fixed positions, and the table's editing.
#include "BalancerValues.h"
#include "Classes.h"
#include "Correction.h"
#include "Formathelper.h"
#include "ParamsCorrectionSetup.h"
#include "EquonRig.h"
#include "RunManager.h"
#include "Runs.h"
#include "TForm_Equon.h"
#include "TFrame_CorrectionPerRun.h"
#include "EquonTestWindow.h"
#include "TFrame_CorrectionPreset.h"
#include "TFrame_CorrectionSum.h"
#include "TFrame_MainPanelCorrectionSetup.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

namespace csum_test {

using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

double Rad(double deg) {
    return deg * kPi / 180.0;
}

// A window with plane A at radius r and its summed frame bound to it; no
// runs unless a test adds them.
struct SumFixture {
    SumFixture() {
        // Runs are added by hand: none follows on its own.
        window.MainParams.SwitchPanels = false;
        // The reversion is mass times this radius, so the radius has to be in the rotor frame
        // before Bind() is called.
        channel().Frame_Rotor->RotorRadius.Value = r;
    }

    EquonChannel& channel() { return *window.Channels[0]; }

    // The plane's own summed frame, bound again as the radius is set now.
    TFrame_CorrectionSum* Bind() {
        TFrame_CorrectionSum* frame = channel().Frame_CorrectionSum;
        // Binding also empties the table of old masses, so rows have to be typed after Bind() and
        // not before.
        frame->ShowCorrection(&channel());
        return frame;
    }

    // A row typed by the user: grams and degrees (the default display units).
    static void TypeRow(TFrame_CorrectionSum& frame, double grams, double degrees) {
        // The button appends a row, which LastNode() then returns. A failed assertion further down
        // leaves this function but not the calling test, which goes on with the row unfinished.
        frame.BitBtn_AddRemoveMass->Click();
        TcxTreeList* t = frame.cxTreeList_OldMeasures;
        TcxTreeListNode* node = t->LastNode();
        ASSERT_TRUE(t->UserEdit(node, frame.cxCol_Mag, grams));
        // At fixed positions the angle column is read-only and follows the position, so the
        // degrees passed in are ignored.
        if (!frame.FixedPositionMode) {
            ASSERT_TRUE(t->UserEdit(node, frame.cxCol_Ang, degrees));
        }
    }

    const double r = 0.25;
    // Has to stand before manager, which is bound to a frame inside the window; in the other order
    // it would read a window not yet constructed.
    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;
};

// A one-plane job on a rotor v = h (u0 + added): initial run, test run
// (test mass taken back), one check run whose proposal was carried out and
// measured.
struct JobFixture : SumFixture {
    JobFixture() {
        // Replaces the 0.25 of the base fixture in the rotor frame but not in r. Tests of a job
        // therefore reckon with 0.1 and must not use r.
        channel().Frame_Rotor->RotorRadius.Value = 0.1;
        auto* initial = Add<InitialBalanceRunT>("Initiallauf");
        // The simulated reading is h * u0 = (0.3 - 0.4i)(0.002 + 0.001i) = 0.001 - 0.0005i.
        Measure(initial, h * u0);
        auto* test = Add<TestBalanceRunT>("Testlauf 1", 1, true);
        equontest::TakeBackTestMass(test, testMass);
        // The reading includes the test mass, because it sat on the rotor during this run. Being
        // taken back matters for the runs after it, whose readings leave it out.
        Measure(test, h * (u0 + testMass));
        test->Stages[2]->SetDone();

        check = Add<CorrectionBalanceRunT>("Kontrolllauf 1", 0);
        checkPanel = check->CorrectionSetupPanel();
        TFrame_CorrectionPerRun* frame = checkPanel->Frame_CorrectionPerRun1;
        frame->cxButton_Revert->Click();
        // A pass finishes the measure that is current at that moment. Current() is asked anew
        // because a click can change it, and the number of measures bounds the loop.
        for (std::size_t i = 0; i < frame->Measures.size(); ++i)
            if (!frame->Current()->Finished)
                frame->cxButton_EditMeasure->Click();
        // Has to follow the loop above: UAdd[0] is what the measures add in plane A, and the
        // reading is reckoned from it as if they were already on the rotor.
        Measure(check, h * (u0 + check->UAdd[0]));
        check->Stages[2]->SetDone();
        manager.PropagatePreviousUnbalance();
    }

    template <class R, class... A> R* Add(const char* caption, A... args) {
        R* raw = equontest::AppendRun<R>(window, args...);
        raw->SetCaption(caption);
        return raw;
    }

    void Measure(BalanceRunT* run, Complex vib) {
        equontest::MeasureChannel(window, run, channel(), vib, 8, 30.0);
    }

    const Complex h{0.3, -0.4};
    const Complex u0{0.002, 0.001};
    const Complex testMass{0.0, 0.004};
    TFrame_CorrectionPreset& preset = *window.Frame_CorrectionPreset_1;
    CorrectionBalanceRunT* check = nullptr;
    TFrame_MainPanelCorrectionSetup* checkPanel = nullptr;
};

// What a measure puts on the rotor, as applied.
Complex Applied(const CorrectionT* c) {
    const Complex v = std::polar(c->CorrectionUnbalance, c->UserAngle);
    // Taking mass off acts like adding it on the opposite side, so direction 1 changes the sign:
    // 0.003 kg•m removed at 90° counts as 0.003 kg•m at 270°.
    return c->MassChangeMode == 1 ? -v : v;
}

Complex SumApplied(const std::vector<CorrectionT*>& measures) {
    Complex s;
    for (const CorrectionT* c : measures)
        s += Applied(c);
    return s;
}

std::vector<UnicodeString> Lines(const TStringList& list) {
    std::vector<UnicodeString> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

} // namespace csum_test

using csum_test::Complex;

TEST(CorrectionSum, TypedOldMassesGiveTheOppositeOfTheirUnbalance) {
    struct Mass {
        double Grams;
        double Degrees;
    };
    struct Case {
        const char* Name;
        std::vector<Mass> Rows;
    };
    const Case cases[] = {
        {"one mass", {{12.0, 30.0}}},
        {"one mass past a half turn", {{5.0, 300.0}}},
        {"two masses", {{12.0, 30.0}, {7.5, 135.0}}},
        {"cancelling masses", {{4.0, 90.0}, {4.0, 270.0}}},
        {"three masses", {{1.0, 0.0}, {2.0, 120.0}, {3.0, 240.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        csum_test::SumFixture fx;
        auto frame = fx.Bind();
        Complex expected;
        for (const Mass& m : c.Rows) {
            csum_test::SumFixture::TypeRow(*frame, m.Grams, m.Degrees);
            const double a = csum_test::Rad(m.Degrees);
            // Grams become kilograms first, since the vector is in kg•m. 12 g at 30° on 0.25 m
            // subtract 0.003 kg•m there, which is 0.003 kg•m at 210°.
            expected -= fx.r * (m.Grams / 1000.0) * Complex(std::cos(a), std::sin(a));
        }
        EXPECT_NEAR(std::abs(frame->ReversionUnbalance - expected), 0.0, 1e-15);
        EXPECT_EQ(frame->GetUnbalanceVector(), frame->ReversionUnbalance);
        double mag = -1.0, ang = -1.0;
        frame->GetUnbalancePolar(mag, ang);
        EXPECT_NEAR(mag, std::abs(expected), 1e-15);
        // The angle has to lie from 0 up to, but not including, a full turn. A plain std::arg
        // would give -150° for the first case instead of 210°.
        EXPECT_GE(ang, 0.0);
        EXPECT_LT(ang, 2 * csum_test::kPi);
        // The chart's unbalance line ends at the reversion unbalance.
        ASSERT_EQ(frame->UnbalanceSeries->Count(), 2);
        EXPECT_NEAR(frame->UnbalanceSeries->YValue(1), std::abs(expected), 1e-15);
        // The axis ends a tenth above the length of the vector. A length of exactly zero gives
        // nothing to scale by, so the axis then ends at 1.
        EXPECT_NEAR(frame->Chart->LeftAxis()->Maximum(),
                    std::abs(expected) > 0 ? 1.1 * std::abs(expected) : 1.0, 1e-15);
    }
}

TEST(CorrectionSum, OneMassShowsItsMassOppositeOnTheLabel) {
    csum_test::SumFixture fx;
    auto frame = fx.Bind();
    csum_test::SumFixture::TypeRow(*frame, 12.0, 30.0);
    // 12 g at 30° come off: 12 g at 210° are what is missing.
    EXPECT_EQ(frame->Label_MassByReversion->Caption(),
              DoubleToAmp(12.0) + " g / " + DoubleToDeg(210.0) + "°");
    // The unbalance in g•mm: 1e6 g•mm in a kg•m.
    const double u = 0.012 * fx.r * 1e6;
    // 0.012 kg on 0.25 m are 3000 g•mm. Pos() counts from 1 and gives 0 when nothing is found, so
    // 1 means that the caption begins with this text.
    EXPECT_EQ(frame->Label_UnbalanceByReversion->Caption().Pos(DoubleToAmp(u) + " g•mm"), 1);
    EXPECT_TRUE(frame->Label_UnbalanceByReversion->Caption().Pos(" / " + DoubleToDeg(210.0) + "°") >
                0);
}

TEST(CorrectionSum, NothingToTakeOffLeavesTheConfirmationWithoutEffect) {
    csum_test::SumFixture fx;
    auto frame = fx.Bind();
    EXPECT_EQ(frame->ReversionUnbalance, Complex());
    EXPECT_EQ(frame->Label_MassByReversion->Caption(),
              DoubleToAmp(0.0) + " g / " + DoubleToDeg(0.0) + "°");
    // Without runs only the typed masses are offered.
    EXPECT_FALSE(frame->TabSheet_RevertCurrent->TabVisible());
    EXPECT_EQ(frame->PageControl_Revert->ActivePage(), frame->TabSheet_RevertOld);
    EXPECT_EQ(frame->PageControl_Correction->ActivePage(), frame->TabSheet_Revert);
    frame->cxButton_Revert->Click();
    EXPECT_FALSE(frame->ReversionFinished);
    EXPECT_FALSE(frame->BlockingPanel_Reversion->Visible());
    EXPECT_TRUE(frame->Measures.empty());
    // A row of zero mass is still nothing to correct.
    frame->BitBtn_AddRemoveMass->Click();
    // The new row has no mass yet, so the table is no longer empty while the vector is still zero.
    // The confirmation goes by the vector, not by the number of rows.
    frame->cxButton_Revert->Click();
    EXPECT_FALSE(frame->ReversionFinished);
    EXPECT_EQ(frame->Panel_Header->Caption(), UnicodeString("Zusammenfassung in Ebene A"));
    EXPECT_FALSE(frame->ToleranceSeries->Active());
}

TEST(CorrectionSum, ConfirmedReversionBuildsMeasuresThatCancelIt) {
    csum_test::SumFixture fx;
    auto frame = fx.Bind();
    csum_test::SumFixture::TypeRow(*frame, 12.0, 30.0);
    csum_test::SumFixture::TypeRow(*frame, 5.0, 100.0);
    // Copied before the click, so the measures are checked against what was asked for and not
    // against what the frame holds afterwards.
    const Complex reversion = frame->ReversionUnbalance;
    frame->cxButton_Revert->Click();
    ASSERT_TRUE(frame->ReversionFinished);
    EXPECT_TRUE(frame->BlockingPanel_Reversion->Visible());
    EXPECT_TRUE(frame->Panel_Output->Visible());
    EXPECT_EQ(frame->PageControl_Correction->ActivePage(), frame->TabSheet_Execution);
    ASSERT_FALSE(frame->Measures.empty());
    // The reversion is the unbalance left behind, so the measures have to sum to its negative,
    // whether they add or remove mass.
    EXPECT_NEAR(std::abs(csum_test::SumApplied(frame->Measures) + reversion), 0.0, 1e-15);
    EXPECT_NEAR(frame->RemainingPercent, 0.0, 1e-9);
    // One added mass at the radius: its mass is |U| / r.
    ASSERT_EQ(frame->Measures.size(), 1u);
    // 12 g at 30° and 5 g at 100° make sqrt(144 + 25 + 120 cos 70°), about 14.49 g; the radius
    // cancels out.
    EXPECT_NEAR(frame->Measures[0]->CorrectionMass, std::abs(reversion) / fx.r, 1e-15);
}

TEST(CorrectionSum, EveryRebuildReplacesTheMeasuresTheFrameOwns) {
    csum_test::SumFixture fx;
    auto frame = fx.Bind();
    csum_test::SumFixture::TypeRow(*frame, 12.0, 30.0);
    frame->cxButton_Revert->Click();
    ASSERT_EQ(frame->Measures.size(), 1u);
    // Good only until the next build, which replaces the measures the frame owns.
    const CorrectionT* first = frame->Measures[0];
    EXPECT_NEAR(first->CorrectionMass, 0.012, 1e-15);

    // Reopened, another mass added, confirmed again: new measures for the
    // new reversion (the sanitizer build reports the old ones if kept).
    frame->cxButton_Revert->Click();
    // The button works both ways: on a finished reversion a click takes the confirmation back, and
    // the table can be extended again.
    EXPECT_FALSE(frame->ReversionFinished);
    csum_test::SumFixture::TypeRow(*frame, 12.0, 210.0);
    csum_test::SumFixture::TypeRow(*frame, 3.0, 90.0);
    frame->cxButton_Revert->Click();
    ASSERT_TRUE(frame->ReversionFinished);
    ASSERT_EQ(frame->Measures.size(), 1u);
    // 12 g at 30° and 12 g at 210° cancel, so 3 g at 90° are left, which one mass of 0.003 kg
    // corrects.
    EXPECT_NEAR(frame->Measures[0]->CorrectionMass, 0.003, 1e-15);
    EXPECT_NEAR(std::abs(csum_test::SumApplied(frame->Measures) + frame->ReversionUnbalance), 0.0,
                1e-15);
    // Confirming the set-up again builds once more.
    frame->cxButton_CorrectionEdit->Click();
    // The first click reopens the set-up; the second confirms it and builds again from the same
    // reversion.
    EXPECT_FALSE(frame->SetupFinished);
    frame->cxButton_CorrectionEdit->Click();
    ASSERT_TRUE(frame->SetupFinished);
    ASSERT_EQ(frame->Measures.size(), 1u);
    EXPECT_NEAR(frame->Measures[0]->CorrectionMass, 0.003, 1e-15);
}

TEST(CorrectionSum, TheJobsMeasuresOnTheRotorAreListedAndTakenBackOnRequest) {
    csum_test::JobFixture job;
    // Guards what follows: without a correction on the rotor the sums below would agree trivially.
    ASSERT_GT(std::abs(job.check->UAdd[0]), 1e-6);
    auto frame = job.Bind();
    EXPECT_TRUE(frame->TabSheet_RevertCurrent->TabVisible());
    EXPECT_TRUE(frame->RadioButton_KeepMeasures->Checked());
    EXPECT_FALSE(frame->Memo_CurrentMeasures->Visible());
    EXPECT_FALSE(frame->ReversionFinished);
    // Kept on the rotor, nothing comes off.
    EXPECT_EQ(frame->ReversionUnbalance, Complex());

    // The test mass was taken back; the check run's measures are on it.
    TStringList expected;
    expected.Add("Kontrolllauf 1");
    // The run supplies its own text for plane A, so what is tested is the frame around it: the
    // caption before, an empty line after, and no entry for the test run.
    job.check->WriteCorrections(&expected, 0);
    expected.Add("");
    EXPECT_EQ(csum_test::Lines(frame->Memo_CurrentMeasures->Lines), csum_test::Lines(expected));

    frame->RadioButton_RevertMeasures->Click();
    EXPECT_TRUE(frame->Memo_CurrentMeasures->Visible());
    EXPECT_TRUE(frame->Label_LastMeasures->Visible());
    // What the finished measures put on the rotor, taken off again.
    Complex onRotor;
    // An unfinished measure is a mere proposal and not on the rotor, so it does not count.
    for (const auto& m : job.check->Measures[0])
        if (m->Finished)
            onRotor += csum_test::Applied(m.get());
    // The measures sum to -u0, so taking them off asks for u0 = 0.002 + 0.001i again. The next
    // check allows 1e-12, because the simulated readings and the correction computed from them lie
    // in between.
    EXPECT_NEAR(std::abs(frame->ReversionUnbalance + onRotor), 0.0, 1e-15);
    // Taking them all off asks for the correction the rotor had before.
    EXPECT_NEAR(std::abs(frame->ReversionUnbalance - job.u0), 0.0, 1e-12);

    // Further typed masses add their own share.
    csum_test::SumFixture::TypeRow(*frame, 2.0, 45.0);
    const double a = csum_test::Rad(45.0);
    // 2 g on 0.1 m are 0.0002 kg•m at 45°, subtracted in the same way as the measures of the job.
    EXPECT_NEAR(std::abs(frame->ReversionUnbalance -
                         (-onRotor - 0.1 * 0.002 * Complex(std::cos(a), std::sin(a)))),
                0.0, 1e-15);
    // Keeping the measures takes out their share alone; the typed row stays in the table and still
    // counts.
    frame->RadioButton_KeepMeasures->Click();
    EXPECT_NEAR(
        std::abs(frame->ReversionUnbalance - (-0.1 * 0.002 * Complex(std::cos(a), std::sin(a)))),
        0.0, 1e-15);

    // The combined correction stays the frame's: the check run keeps its own.
    frame->RadioButton_RevertMeasures->Click();
    const std::size_t runMeasures = job.check->Measures[0].size();
    frame->cxButton_Revert->Click();
    ASSERT_TRUE(frame->ReversionFinished);
    ASSERT_FALSE(frame->Measures.empty());
    EXPECT_EQ(job.check->Measures[0].size(), runMeasures);
    for (const auto& m : job.check->Measures[0])
        EXPECT_NE(m.get(), frame->Measures[0]);

    // Listed anew, the choice starts over.
    frame->RunChanged();
    EXPECT_FALSE(frame->ReversionFinished);
    EXPECT_TRUE(frame->RadioButton_KeepMeasures->Checked());
    EXPECT_EQ(frame->PageControl_Correction->ActivePage(), frame->TabSheet_Revert);
}

TEST(CorrectionSum, MemoSaysNoneWhenEveryMeasureWasTakenBack) {
    csum_test::JobFixture job;
    // Set before Bind(), since the memo is put together while binding. The flag marks this run's
    // measures in plane A as taken off, so the run drops out of the list together with its
    // caption, and the single line "keine" remains.
    job.check->MassChangeRev[0] = true;
    auto frame = job.Bind();
    ASSERT_EQ(frame->Memo_CurrentMeasures->Lines.Count(), 1);
    EXPECT_EQ(frame->Memo_CurrentMeasures->Lines[0], UnicodeString("keine"));
}

TEST(CorrectionSum, FixedPositionsPlaceTheRowsAndSwitchingEmptiesTheTable) {
    csum_test::SumFixture fx;
    // Positions numbered from 1, as the numbers below are.
    fx.window.MainParams.FixPosStartIndex = 1;
    auto frame = fx.Bind();
    csum_test::SumFixture::TypeRow(*frame, 5.0, 40.0);
    ASSERT_EQ(frame->cxTreeList_OldMeasures->Count(), 1);
    EXPECT_FALSE(frame->cxCol_FP->Visible);

    // The channel switches the plane to four positions from 10°.
    equontest::UseFixedPositions(fx.channel(), "4", "10");
    // An angle typed freely need not lie on a position, so the switch drops the rows with their
    // parameters and the reversion returns to zero.
    EXPECT_EQ(frame->cxTreeList_OldMeasures->Count(), 0);
    EXPECT_EQ(frame->Params->ParamCount(), 0);
    EXPECT_EQ(frame->ReversionUnbalance, Complex());
    EXPECT_TRUE(frame->cxCol_FP->Visible);
    EXPECT_TRUE(frame->cxCol_Ang->ReadOnly);
    EXPECT_EQ(frame->cxCol_FP->MinValue, 1.0);
    EXPECT_EQ(frame->cxCol_FP->MaxValue, 4.0);

    // A new row stands at the first position.
    csum_test::SumFixture::TypeRow(*frame, 6.0, 0.0);
    TcxTreeList* t = frame->cxTreeList_OldMeasures;
    TcxTreeListNode* node = t->Items(0);
    EXPECT_EQ(node->Values(frame->cxCol_FP->ItemIndex()).AsInteger(), 1);
    const auto expectAt = [&](double degrees) {
        const double a = csum_test::Rad(degrees);
        const Complex expected = -fx.r * 0.006 * Complex(std::cos(a), std::sin(a));
        EXPECT_NEAR(std::abs(frame->ReversionUnbalance - expected), 0.0, 1e-15);
    };
    expectAt(10.0);
    // The edit is refused because the angle follows from the position, and the vector must stay as
    // it was.
    EXPECT_FALSE(t->UserEdit(node, frame->cxCol_Ang, 77.0));
    expectAt(10.0);

    struct Move {
        int Typed;
        int Position;
        double Degrees;
    };
    // Steps of 90° from 10°: position 3 lies at 10 + 2 * 90 = 190°. The typed 9 is beyond the
    // range and becomes 4, at 280°.
    for (const Move m : {Move{3, 3, 190.0}, Move{2, 2, 100.0}, Move{9, 4, 280.0}}) {
        SCOPED_TRACE(m.Typed);
        ASSERT_TRUE(t->UserEdit(node, frame->cxCol_FP, m.Typed));
        EXPECT_EQ(node->Values(frame->cxCol_FP->ItemIndex()).AsInteger(), m.Position);
        EXPECT_NEAR(node->Values(frame->cxCol_Ang->ItemIndex()).AsFloat(), m.Degrees, 1e-9);
        expectAt(m.Degrees);
    }

    // Confirming the set-up again keeps the plane at fixed positions, and
    // the masses typed stay where they are.
    frame->cxButton_CorrectionEdit->Click();
    frame->cxButton_CorrectionEdit->Click();
    ASSERT_TRUE(frame->SetupFinished);
    EXPECT_EQ(t->Count(), 1);
    expectAt(280.0);

    // The way back keeps the row, unlike the switch to fixed positions: the angle of a position is
    // a valid free angle too.
    fx.channel().Frame_Rotor->RadioButton_AllPositions->SetChecked(true);
    EXPECT_FALSE(frame->cxCol_FP->Visible);
    EXPECT_FALSE(frame->cxCol_Ang->ReadOnly);
    EXPECT_EQ(t->Count(), 1);
}

TEST(CorrectionSum, APositionBeyondAFullTurnGivesItsRowAnAngleWithinOneTurn) {
    csum_test::SumFixture fx;
    // Positions numbered from 1, as the numbers below are.
    fx.window.MainParams.FixPosStartIndex = 1;
    auto frame = fx.Bind();
    // Four positions from 350°: 350°, 80°, 170°, 260°.
    equontest::UseFixedPositions(fx.channel(), "4", "350");
    csum_test::SumFixture::TypeRow(*frame, 6.0, 0.0);
    TcxTreeList* t = frame->cxTreeList_OldMeasures;
    TcxTreeListNode* node = t->Items(0);
    // The row's Data points to the stored mass. The edits below change that object in place, so
    // the pointer serves for the whole loop.
    const auto* mass = static_cast<const RevertMassT*>(node->Data);
    ASSERT_NE(mass, nullptr);
    EXPECT_NEAR(mass->Ang, csum_test::Rad(350.0), 1e-12);

    struct Move {
        int Position;
        double Degrees;
    };
    // 350 + 90 = 440 becomes 80, and 350 + 3 * 90 = 620 becomes 260.
    for (const Move m : {Move{2, 80.0}, Move{4, 260.0}, Move{1, 350.0}}) {
        SCOPED_TRACE(m.Position);
        ASSERT_TRUE(t->UserEdit(node, frame->cxCol_FP, m.Position));
        // The stored angle itself is reduced, not just the cell. The vector alone could not show
        // this, since sine and cosine repeat after a full turn.
        EXPECT_NEAR(mass->Ang, csum_test::Rad(m.Degrees), 1e-12);
        EXPECT_NEAR(node->Values(frame->cxCol_Ang->ItemIndex()).AsFloat(), m.Degrees, 1e-9);
        const double a = csum_test::Rad(m.Degrees);
        const Complex expected = -fx.r * 0.006 * Complex(std::cos(a), std::sin(a));
        EXPECT_NEAR(std::abs(frame->ReversionUnbalance - expected), 0.0, 1e-15);
    }
}

TEST(CorrectionSum, ADamagedPositionCountLimitsTheRowsToTheRotorsPositions) {
    csum_test::SumFixture fx;
    // Positions numbered from 1, as the numbers below are.
    fx.window.MainParams.FixPosStartIndex = 1;
    auto frame = fx.Bind();
    equontest::UseFixedPositions(fx.channel(), "4", "0");
    // With the largest int, adding the start index 1 to the count would overflow, so the count has
    // to be cut to 360 before the range is worked out.
    for (const int count : {1000000, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(count);
        frame->SetFixedPositionCount(count);
        EXPECT_EQ(frame->cxCol_FP->MinValue, 1.0);
        EXPECT_EQ(frame->cxCol_FP->MaxValue, 360.0);
    }
}

TEST(CorrectionSum, RowsAreDeletedWithTheirParametersAndAtMostAHundredAreAdded) {
    csum_test::SumFixture fx;
    auto frame = fx.Bind();
    TcxTreeList* t = frame->cxTreeList_OldMeasures;
    // Opening the menu is what sets the visibility of its entries, so it is opened again once rows
    // have been typed.
    frame->PopupMenu_OldMasses->Popup(0, 0);
    EXPECT_FALSE(frame->MenuItem_DelLine->Visible);
    EXPECT_FALSE(frame->MenuItem_DelTable->Visible);

    const double grams[] = {1.0, 2.0, 4.0};
    const double degrees[] = {0.0, 90.0, 180.0};
    for (int i = 0; i < 3; ++i)
        csum_test::SumFixture::TypeRow(*frame, grams[i], degrees[i]);
    frame->PopupMenu_OldMasses->Popup(0, 0);
    EXPECT_TRUE(frame->MenuItem_DelLine->Visible);
    EXPECT_TRUE(frame->MenuItem_DelTable->Visible);
    EXPECT_EQ(frame->Params->ParamCount(), 6);

    // The middle row goes: 1 g at 0° and 4 g at 180° are left.
    t->SetFocusedNode(t->Items(1));
    frame->MenuItem_DelLine->Click();
    ASSERT_EQ(t->Count(), 2);
    EXPECT_EQ(frame->Params->ParamCount(), 4);
    EXPECT_EQ(frame->Params->OldMasses.size(), 2u);
    // -0.25 * (0.001 - 0.004) gives +0.00075 kg•m: the 4 g at 180° outweigh the 1 g at 0°.
    EXPECT_NEAR(std::abs(frame->ReversionUnbalance - (-fx.r * Complex(0.001 - 0.004, 0.0))), 0.0,
                1e-15);
    // The table is not stored.
    TStringList lines;
    frame->WriteConfig(&lines, "_Pl0", "");
    for (int i = 0; i < lines.Count(); ++i)
        EXPECT_EQ(lines[i].Pos("RevertMass"), 0) << lines[i].ToUtf8();

    t->SetFocusedNode(nullptr);
    frame->MenuItem_DelLine->Click();
    EXPECT_EQ(t->Count(), 2);
    frame->MenuItem_DelTable->Click();
    EXPECT_EQ(t->Count(), 0);
    EXPECT_EQ(frame->Params->ParamCount(), 0);
    EXPECT_TRUE(frame->Params->OldMasses.empty());
    EXPECT_EQ(frame->ReversionUnbalance, Complex());

    for (int i = 0; i < 99; ++i)
        frame->BitBtn_AddRemoveMass->Click();
    EXPECT_TRUE(frame->BitBtn_AddRemoveMass->Enabled());
    frame->BitBtn_AddRemoveMass->Click();
    EXPECT_FALSE(frame->BitBtn_AddRemoveMass->Enabled());
    EXPECT_EQ(t->Count(), 100);
    // Calls the handler directly, past the disabled button: the limit of a hundred rows has to
    // hold in the handler as well.
    frame->BitBtn_AddRemoveMassClick(nullptr);
    EXPECT_EQ(t->Count(), 100);
    EXPECT_EQ(frame->Params->ParamCount(), 200);
    auto* last = static_cast<RevertMassT*>(t->Items(99)->Data);
    ASSERT_NE(frame->Params->FindGUIParam(last->Mag), nullptr);
    // The keys carry the row index counted from 0, so the hundredth row ends in 99. Its two
    // parameters are found through the members they belong to.
    EXPECT_EQ(frame->Params->FindGUIParam(last->Mag)->Key, UnicodeString("RevertMassMag99"));
    EXPECT_EQ(frame->Params->FindGUIParam(last->Ang)->Key, UnicodeString("RevertMassAng99"));
}

TEST(CorrectionSum, CellsShowRoundedValuesUnlessRoundingWouldChangeThem) {
    struct Case {
        const char* Name;
        double Grams;
        double Shown;
        const char* Format;
    };
    // At three decimals 12.34567 g becomes 12.346, close enough to be shown rounded. 0.0004 g
    // would become 0, so the cell keeps the full value and the column changes to the exponent
    // form.
    const Case cases[] = {
        {"rounded", 12.34567, 12.346, "0.###"},
        {"too small for the decimals", 0.0004, 0.0004, "0.000E+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        csum_test::SumFixture fx;
        auto frame = fx.Bind();
        csum_test::SumFixture::TypeRow(*frame, c.Grams, 0.0);
        auto* mass = static_cast<RevertMassT*>(frame->cxTreeList_OldMeasures->Items(0)->Data);
        // The member keeps the typed digits; the rounding checked below happens in the cell.
        EXPECT_NEAR(mass->Mag, c.Grams / 1000.0, 1e-18);
        frame->UnitsChanged();
        TcxTreeListNode* node = frame->cxTreeList_OldMeasures->Items(0);
        EXPECT_NEAR(node->Values(frame->cxCol_Mag->ItemIndex()).AsFloat(), c.Shown, 1e-12);
        EXPECT_EQ(frame->cxCol_Mag->DisplayFormat, UnicodeString(c.Format));
    }
}

TEST(CorrectionSum, CaptionsFollowTheDisplayUnits) {
    csum_test::SumFixture fx;
    auto frame = fx.Bind();
    EXPECT_EQ(frame->cxCol_Mag->Caption, UnicodeString("Masse [g]"));
    EXPECT_EQ(frame->cxCol_Ang->Caption, UnicodeString("Winkel [°]"));
    csum_test::SumFixture::TypeRow(*frame, 12.0, 30.0);
    fx.window.Frame_Unit.FindQuantity(0)->DisplayUnitIndex = 1; // kg
    // Changing the index does not touch the table by itself; this call converts the cells and
    // rewrites the captions.
    frame->UnitsChanged();
    EXPECT_EQ(frame->cxCol_Mag->Caption, UnicodeString("Masse [kg]"));
    EXPECT_NEAR(
        frame->cxTreeList_OldMeasures->Items(0)->Values(frame->cxCol_Mag->ItemIndex()).AsFloat(),
        0.012, 1e-12);
    // An edit in the new unit is taken in that unit.
    ASSERT_TRUE(frame->cxTreeList_OldMeasures->UserEdit(frame->cxTreeList_OldMeasures->Items(0),
                                                        frame->cxCol_Mag, 0.02));
    const auto* mass = static_cast<RevertMassT*>(frame->cxTreeList_OldMeasures->Items(0)->Data);
    // 0.02 typed in kilograms is stored as 0.02; with the factor for grams it would have become
    // 0.00002.
    EXPECT_NEAR(mass->Mag, 0.02, 1e-15);
}

TEST(CorrectionSum, TheMassListIsShownButNotEditedHere) {
    csum_test::SumFixture fx;
    auto frame = fx.Bind();
    TFrame_CorrectionSetup* setup = frame->Frame_Setup;
    // ShowCorrection() has bound the inner set-up as well, so its mass list and mounting mass can
    // be read from here on.
    ASSERT_NE(setup->Params, nullptr);
    const std::size_t entries = setup->Params->MassList.size();
    const double mountMass = setup->Params->MountMass;
    setup->BitBtn_NewMass->Click();
    EXPECT_EQ(setup->Params->MassList.size(), entries);
    EXPECT_EQ(setup->cxTreeList_Mass->Count(), static_cast<int>(entries));
    setup->VrNumEdit_MountingMass->UserEnter();
    // Would be stored as 0.25 kg if it were taken over. The member is compared exactly afterwards,
    // because this edit must not write to it.
    setup->VrNumEdit_MountingMass->UserTypes("250");
    setup->VrNumEdit_MountingMass->UserExit();
    EXPECT_EQ(setup->Params->MountMass, mountMass);

    // Bound again, the frame starts with an empty table.
    csum_test::SumFixture::TypeRow(*frame, 3.0, 10.0);
    frame->ShowCorrection(&fx.channel());
    EXPECT_EQ(frame->cxTreeList_OldMeasures->Count(), 0);
    EXPECT_EQ(frame->ReversionUnbalance, Complex());
}
