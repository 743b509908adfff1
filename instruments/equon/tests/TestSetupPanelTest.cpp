#include "Buttons.h"
#include "Classes.h"
#include "Correction.h"
#include "Formathelper.h"
#include "Inihelper.h"
#include "PxPanels.h"
#include "EquonChannel.h"
#include "EquonTestWindow.h"
#include "TFrame_Rotor.h"
#include "TFrame_Tolerance.h"
#include "RunManager.h"
#include "Runs.h"
#include "SettingsKeys.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TFrame_MainPanelTestSetup.h"
#include "TForm_Equon.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

namespace testsetup {

using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// A plane's frames in the window.
struct PlaneFrames {
    TFrame_Rotor* rotor;
    TFrame_Cal* cal;
    TFrame_Tolerance* tolerance;
};

// A balancing job: the initial run and the test runs, each test run's
// mass-change stage holding the panel for its plane.
struct Job {
    explicit Job(int planes) {
        // The unbalance aim and positions numbered from 1, as the numbers
        // of the tests are.
        equontest::UseUnbalanceAim(window);
        window.MainParams.FixPosStartIndex = 1;
        manager.PlaneCount = planes;
        initial = Add<InitialBalanceRunT>();
    }

    template <class R, class... A> R* Add(A... args) {
        auto run = std::make_unique<R>(&window, args...);
        R* raw = run.get();
        manager.Runs.push_back(std::move(run));
        raw->Node = manager.cxTreeList_Runs->Add();
        raw->Node->Data = raw;
        return raw;
    }

    // The test run of the given index (1 or 2) and the panel its set-up
    // stage made for the window's channel at that position.
    TFrame_MainPanelTestSetup* AddTestRun(int index) {
        TestBalanceRunT* run = Add<TestBalanceRunT>(index, false);
        run->CreateFirstStage();
        return run->TestSetupPanel();
    }

    // A one-plane job on plane B: the window lists its channels in plane
    // order, so the stage's panel is put there for plane B's channel.
    TFrame_MainPanelTestSetup* AddTestRunOnPlaneB() {
        TestBalanceRunT* run = Add<TestBalanceRunT>(1, false);
        run->CreateFirstStage();
        RunStageT* stage = run->Stages[0].get();
        auto panel =
            std::make_unique<TFrame_MainPanelTestSetup>(nullptr, &window, window.Channels[1].get());
        TFrame_MainPanelTestSetup* raw = panel.get();
        stage->MainPanel = std::move(panel);
        raw->SetStage(stage);
        return raw;
    }

    // A run measured with the mean acceleration vector a at f Hz.
    static void Measure(BalanceRunT* run, int plane, Complex a, double f) {
        if (!run->Stages[1])
            run->CreateStage(1);
        run->Stages[1]->State = ProcedureItemStateT::Done;
        run->VibVector[plane].Mean = a;
        run->VibVector[plane].Count = 1;
        run->Speed.Mean.Mean = f;
        run->Speed.Mean.Count = 1;
        run->State = ProcedureItemStateT::Done;
    }

    // Peak displacement of an acceleration vector at f Hz, twice
    // integrated.
    static Complex Displacement(Complex a, double f) {
        const Complex step(0.0, 1.0 / (2.0 * kPi * f));
        return a * step * step;
    }

    PlaneFrames plane(int i) {
        EquonChannel& c = *window.Channels[i];
        return {c.Frame_Rotor, c.Frame_CalPreset, c.Frame_Tolerance};
    }
    MainParamsT& settings() { return window.MainParams; }

    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;
    InitialBalanceRunT* initial = nullptr;
};

double Wrap(double a) {
    a = std::fmod(a, 2.0 * kPi);
    return a < 0.0 ? a + 2.0 * kPi : a;
}

} // namespace testsetup

using testsetup::Complex;
using testsetup::Job;
using testsetup::kDeg;
using testsetup::kPi;

TEST(TestMassAdvice, MassFollowsTheAimAndAngleTheDirection) {
    // m · r against the rule of each aim: twice the permissible residual
    // unbalance over the planes, ISO 1940-1 U = G · m / ω for a quality
    // grade, m_vib · V over the planes with a known vibrating mass.
    const double a = 0.2, r = 0.15, T = 2.5e-3, V = 40e-6, mRot = 120.0, f = 25.0;
    struct Case {
        bool vibMassKnown;
        int aim;
        int n;
        double expectedMassTimesRadius;
    };
    const Case cases[] = {
        {false, 1, 1, 2.0 * T},
        {false, 1, 2, T},
        {false, 0, 1, 2.0 * T * mRot / (2.0 * kPi * f)},
        {false, 0, 2, T * mRot / (2.0 * kPi * f)},
        {false, 2, 1, 2.0 * T * a},
        {true, 4, 2, 30.0 * V / 2.0},
        {true, 1, 1, 30.0 * V},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim * 10 + c.n);
        MainParamsT s;
        s.VibMassKnown = c.vibMassKnown;
        s.mVib = 30.0;
        s.mRot = mRot;
        s.OpSpeed = f;
        s.BalanceAim = c.aim;
        ASSERT_TRUE(IsTestMassAdviceAvailable(s));
        const TestMassAdviceT adv = ComputeTestMassAdvice(s, V, 0.5, a, T, r, c.n, false);
        ASSERT_TRUE(adv.Valid);
        EXPECT_NEAR(adv.Mass * r, c.expectedMassTimesRadius, 1e-12 * c.expectedMassTimesRadius);
    }
    // The vibration aims give none without the vibrating mass; neither does
    // a speed or radius of 0.
    for (int aim : {3, 4, 5}) {
        MainParamsT s;
        s.BalanceAim = aim;
        EXPECT_FALSE(IsTestMassAdviceAvailable(s));
        EXPECT_FALSE(ComputeTestMassAdvice(s, V, 0.5, a, T, r, 1, true).Valid);
    }
    MainParamsT noSpeed;
    noSpeed.BalanceAim = 0;
    noSpeed.mRot = mRot;
    noSpeed.OpSpeed = 0.0;
    EXPECT_FALSE(ComputeTestMassAdvice(noSpeed, V, 0.5, a, T, r, 1, true).Valid);
    MainParamsT aim1;
    aim1.BalanceAim = 1;
    EXPECT_FALSE(ComputeTestMassAdvice(aim1, V, 0.5, 0.0, T, r, 1, true).Valid);
    EXPECT_FALSE(ComputeTestMassAdvice(aim1, V, 0.5, a, T, 0.0, 1, true).Valid);

    // Adding puts the mass opposite the vibration; soft supports turn it
    // once more.
    struct Turn {
        int flexibility;
        bool add;
        double expectedDeg;
    };
    for (const Turn t :
         {Turn{0, false, 30.0}, Turn{0, true, 210.0}, Turn{1, false, 210.0}, Turn{1, true, 30.0}}) {
        MainParamsT s;
        s.SupportFlexibility = t.flexibility;
        const TestMassAdviceT adv = ComputeTestMassAdvice(s, V, 30.0 * kDeg, a, T, r, 1, t.add);
        EXPECT_NEAR(adv.Angle, t.expectedDeg * kDeg, 1e-12);
    }
}

TEST(TestMassAdvice, AnAdviceAngleGoesToTheNearestFixedPosition) {
    // Four positions numbered from 1, the first at 10°: a step of 90°.
    struct Case {
        double deg;
        int expected;
    };
    for (const Case c : {Case{10.0, 1}, Case{54.0, 1}, Case{56.0, 2}, Case{326.0, 1},
                         Case{324.0, 4}, Case{190.0, 3}, Case{9.0, 1}}) {
        SCOPED_TRACE(c.deg);
        EXPECT_EQ(FixedPositionNearAngle(c.deg * kDeg, 10.0 * kDeg, 4, 1), c.expected);
    }
    EXPECT_EQ(FixedPositionNearAngle(100.0 * kDeg, 0.0, 4, 0), 1);
    EXPECT_EQ(FixedPositionNearAngle(std::nan(""), 0.0, 4, 1), 1);
    EXPECT_EQ(FixedPositionNearAngle(1.0, 0.0, 0, 1), 1);
}

TEST(TestSetupPanel, ConfirmGivesTheRunOneMassCorrectionWithTheTypedValues) {
    Job job(1);
    // The preset of plane A: 5 g at 45°, radius 120 mm, removed, left in.
    testsetup::PlaneFrames preset = job.plane(0);
    equontest::Type(preset.cal->VrNumEdit_Mass, "5");
    equontest::Type(preset.cal->VrNumEdit_Angle, "45");
    equontest::Type(preset.cal->VrNumEdit_Radius, "120");
    preset.cal->RadioButton_Remove->Click();
    preset.cal->RadioButton_Remain->Click();

    TFrame_MainPanelTestSetup* panel = job.AddTestRun(1);
    auto* run = dynamic_cast<TestBalanceRunT*>(job.manager.Runs[1].get());
    ASSERT_NE(run, nullptr);
    // The stage to do took the preset over.
    EXPECT_NEAR(panel->Frame_Cal->CalMass.Value, 0.005, 1e-15);
    EXPECT_NEAR(panel->Frame_Cal->CalAngle.Value, 45.0 * kDeg, 1e-12);
    EXPECT_NEAR(panel->Frame_Cal->CalRadius.Value, 0.12, 1e-15);
    EXPECT_TRUE(panel->Frame_Cal->RadioButton_Remove->Checked());
    // First test run: no reversion column.
    EXPECT_FALSE(panel->Panel_Reversion->Visible());
    EXPECT_EQ(panel->Panel_Testmass->Align(), alLeft);
    EXPECT_EQ(panel->EditGlyphIndex, 1);

    // The user changes the mass in the panel, then confirms.
    equontest::Type(panel->Frame_Cal->VrNumEdit_Mass, "7.5");
    panel->cxButton_Edit->Click();
    ASSERT_EQ(run->Measures[0].size(), 1u);
    auto* m = dynamic_cast<CorrectionByMassT*>(run->Measures[0].front().get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Index, 1);
    EXPECT_EQ(m->MassChangeMode, 1);
    EXPECT_TRUE(m->MassChangeKept);
    EXPECT_TRUE(m->Finished);
    EXPECT_TRUE(m->ShowRadius);
    EXPECT_FALSE(m->FixedPositionOn);
    EXPECT_NEAR(m->Radius, 0.12, 1e-15);
    EXPECT_NEAR(m->CorrectionMass, 0.0075, 1e-15);
    EXPECT_NEAR(m->AbsAngle, 45.0 * kDeg, 1e-12);
    // The run counts the mass taken away as negative unbalance.
    const Complex expected = -std::polar(0.12 * 0.0075, 45.0 * kDeg);
    EXPECT_NEAR(std::abs(run->UAdd[0] - expected), 0.0, 1e-15);
    EXPECT_TRUE(panel->TestCorrections.empty());
    EXPECT_TRUE(panel->TestSetupFinished.Value);
    EXPECT_EQ(run->Stages[0]->State, ProcedureItemStateT::Done);
    EXPECT_TRUE(panel->BlockingPanel->Visible());
    EXPECT_EQ(panel->EditGlyphIndex, 0);
    // No fixed positions, but the initial run is not measured yet: the
    // plane choice may still change, so "Mehr ..." stays offered.
    EXPECT_TRUE(job.window.BitBtn_MoreActions->Visible());

    // Reopening takes the test mass back from the run.
    panel->cxButton_Edit->Click();
    EXPECT_TRUE(run->Measures[0].empty());
    EXPECT_FALSE(panel->TestSetupFinished.Value);
    EXPECT_EQ(run->Stages[0]->State, ProcedureItemStateT::Running);
    EXPECT_FALSE(panel->BlockingPanel->Visible());
}

TEST(TestSetupPanel, AFixedPositionTestMassIsConfirmedAtThatPosition) {
    Job job(1);
    testsetup::PlaneFrames plane = job.plane(1);
    equontest::Type(plane.rotor->VrNumEdit_NumFixed, "4");
    equontest::Type(plane.rotor->VrNumEdit_FixedStartPos, "10");
    plane.rotor->RadioButton_FixedPositions->Click();

    TFrame_MainPanelTestSetup* panel = job.AddTestRunOnPlaneB();
    auto* run = dynamic_cast<BalanceRunT*>(job.manager.Runs[1].get());
    // The single plane B sits right.
    EXPECT_EQ(panel->Panel_Testmass->Align(), alRight);
    EXPECT_TRUE(panel->Frame_Cal->VrNumEdit_FixPos->Visible());
    EXPECT_EQ(panel->Frame_Cal->CalFixPos.Value, 1);
    equontest::Type(panel->Frame_Cal->VrNumEdit_FixPos, "3");
    EXPECT_NEAR(panel->Frame_Cal->CalAngle.Value, 190.0 * kDeg, 1e-12);

    job.manager.PlaneCount = 2;
    panel->cxButton_Edit->Click();
    ASSERT_EQ(run->Measures[1].size(), 1u);
    const CorrectionT& m = *run->Measures[1].front();
    EXPECT_TRUE(m.FixedPositionOn);
    EXPECT_EQ(m.NumFP, 4);
    EXPECT_EQ(m.FPFirstIndex, 1);
    EXPECT_EQ(m.FPIndex, 3);
    EXPECT_NEAR(m.AbsAngle, 190.0 * kDeg, 1e-12);
    EXPECT_EQ(m.MassChangeMode, 0);
    EXPECT_FALSE(m.MassChangeKept);
    // A plane in use with fixed positions offers the further actions.
    EXPECT_TRUE(job.window.BitBtn_MoreActions->Visible());
}

TEST(TestSetupPanel, TheAdviceComesFromTheInitialRunAndIsTakenOver) {
    Job job(1);
    const Complex a = std::polar(0.8, 60.0 * kDeg);
    Job::Measure(job.initial, 0, a, 20.0);
    testsetup::PlaneFrames plane = job.plane(0);
    equontest::Type(plane.tolerance->VrNumEdit_Tolerance, "100"); // g·mm
    TFrame_MainPanelTestSetup* panel = job.AddTestRun(1);

    // Aim 1: m · r = 2 T over one plane; the radius is the test mass's.
    const double T = 100e-6;
    const double r = panel->Frame_Cal->CalRadius.Value;
    ASSERT_TRUE(panel->AdviceAvailable);
    EXPECT_NEAR(panel->AdviceMass, 2.0 * T / r, 1e-15);
    const double phi = testsetup::Wrap(std::arg(Job::Displacement(a, 20.0)));
    EXPECT_NEAR(panel->AdviceAngle, testsetup::Wrap(phi + kPi), 1e-12);
    const UnicodeString text = DoubleToAmp(2.0 * T / r * 1000.0) + " g / " +
                               DoubleToDeg(testsetup::Wrap(phi + kPi) / kDeg) + "°";
    EXPECT_EQ(panel->Label_AdviceResult->Caption(), text);

    // Removing the test mass turns the advice by half a turn.
    panel->Frame_Cal->RadioButton_Remove->Click();
    EXPECT_NEAR(panel->AdviceAngle, phi, 1e-12);
    EXPECT_EQ(panel->Frame_Cal->RadioButton_Revert->Caption(), "zugefügt");
    // A larger test mass radius asks for less mass.
    equontest::Type(panel->Frame_Cal->VrNumEdit_Radius, "200");
    EXPECT_NEAR(panel->AdviceMass, 2.0 * T / 0.2, 1e-15);

    panel->cxButton_AcceptAdvice->Click();
    EXPECT_NEAR(panel->Frame_Cal->CalMass.Value, 2.0 * T / 0.2, 1e-15);
    EXPECT_NEAR(panel->Frame_Cal->CalAngle.Value, phi, 1e-12);
    EXPECT_NEAR(panel->Frame_Cal->VrNumEdit_Mass->Value(), 2.0 * T / 0.2 * 1000.0, 1e-9);
}

// The advice text stands centred in its line, whatever its length.
TEST(TestSetupPanel, TheAdviceTextIsCentredInItsLine) {
    Job job(1);
    Job::Measure(job.initial, 0, std::polar(0.8, 60.0 * kDeg), 20.0);
    equontest::Type(job.plane(0).tolerance->VrNumEdit_Tolerance, "100");
    TFrame_MainPanelTestSetup* panel = job.AddTestRun(1);
    ASSERT_TRUE(panel->AdviceAvailable);
    TLabel& label = *panel->Label_AdviceResult;
    ASSERT_FALSE(label.Caption().IsEmpty());
    EXPECT_EQ(label.Width(), 293);
    TBitmap picture;
    panel->Panel_Advice->PaintTo(picture);
    const TColor ground = picture.Pixel(label.Left() + 1, label.Top() + 1);
    int first = -1;
    int last = -1;
    for (int x = label.Left(); x < label.Left() + label.Width(); ++x)
        for (int y = label.Top(); y < label.Top() + label.Height(); ++y)
            if (picture.Pixel(x, y) != ground) {
                if (first < 0)
                    first = x;
                last = x;
            }
    ASSERT_GE(first, 0) << "the text is drawn";
    const double middle = label.Left() + label.Width() / 2.0;
    EXPECT_NEAR((first + last + 1) / 2.0, middle, 2.0);
    EXPECT_GT(first, label.Left() + 20) << "not at the left edge";
}

TEST(TestSetupPanel, AcceptingTheAdviceWithFixedPositionsTakesTheNearestPosition) {
    Job job(1);
    // Vibration at 100° displacement: adding puts the mass at 280°.
    const Complex a = -std::polar(1.0, 100.0 * kDeg);
    Job::Measure(job.initial, 0, a, 10.0);
    testsetup::PlaneFrames plane = job.plane(0);
    equontest::Type(plane.rotor->VrNumEdit_NumFixed, "6");
    equontest::Type(plane.rotor->VrNumEdit_FixedStartPos, "20");
    plane.rotor->RadioButton_FixedPositions->Click();
    TFrame_MainPanelTestSetup* panel = job.AddTestRun(1);
    ASSERT_NEAR(panel->AdviceAngle, 280.0 * kDeg, 1e-9);

    panel->cxButton_AcceptAdvice->Click();
    // Positions at 20°, 80°, ... 260°, 320°: 280° is nearest 260°, number 5.
    EXPECT_EQ(panel->Frame_Cal->CalFixPos.Value, 5);
    EXPECT_NEAR(panel->Frame_Cal->CalAngle.Value, 260.0 * kDeg, 1e-12);
    EXPECT_NEAR(panel->Frame_Cal->VrNumEdit_FixPos->Value(), 5.0, 1e-12);
}

TEST(TestSetupPanel, AnAcceptedPositionBeyondAFullTurnKeepsItsAngleWithinOneTurn) {
    // Six positions from a start angle near a full turn; the advice at 280°
    // lies nearest the last one, whose angle passes 360°.
    struct Case {
        const char* Name;
        double StartDeg;
        int Position;
        double AngleDeg;
    };
    const Case cases[] = {
        {"start 350°", 350.0, 6, 290.0},
        {"start 330°", 330.0, 6, 270.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Job job(1);
        const Complex a = -std::polar(1.0, 100.0 * kDeg);
        Job::Measure(job.initial, 0, a, 10.0);
        testsetup::PlaneFrames plane = job.plane(0);
        equontest::Type(plane.rotor->VrNumEdit_NumFixed, "6");
        equontest::Type(plane.rotor->VrNumEdit_FixedStartPos,
                        std::to_string(static_cast<int>(c.StartDeg)).c_str());
        plane.rotor->RadioButton_FixedPositions->Click();
        TFrame_MainPanelTestSetup* panel = job.AddTestRun(1);
        ASSERT_NEAR(panel->AdviceAngle, 280.0 * kDeg, 1e-9);

        panel->cxButton_AcceptAdvice->Click();
        EXPECT_EQ(panel->Frame_Cal->CalFixPos.Value, c.Position);
        EXPECT_NEAR(panel->Frame_Cal->CalAngle.Value, c.AngleDeg * kDeg, 1e-9);
        // The angle editor shows the position's angle, rounded as usual.
        EXPECT_NEAR(panel->Frame_Cal->VrNumEdit_Angle->Value(), c.AngleDeg, 1e-9);
        EXPECT_FALSE(panel->Frame_Cal->VrNumEdit_Angle->FullPrecision());
    }
}

TEST(TestSetupPanel, AVibrationAimWithoutTheVibratingMassOffersTheMassInput) {
    Job job(1);
    job.settings().BalanceAim = 4;
    Job::Measure(job.initial, 0, Complex(1.0, 0.0), 20.0);
    TFrame_MainPanelTestSetup* panel = job.AddTestRun(1);
    EXPECT_FALSE(panel->AdviceAvailable);
    EXPECT_FALSE(panel->Panel_Advice->Visible());
    EXPECT_TRUE(panel->Panel_Missing->Visible());
    EXPECT_FALSE(panel->cxButton_AcceptAdvice->Enabled());

    // With the vibrating mass known the displacement gives the advice.
    job.settings().VibMassKnown = true;
    job.settings().mVib = 50.0;
    panel->StateChanged();
    ASSERT_TRUE(panel->AdviceAvailable);
    const double V = std::abs(Job::Displacement(Complex(1.0, 0.0), 20.0));
    EXPECT_NEAR(panel->AdviceMass * panel->Frame_Cal->CalRadius.Value, 50.0 * V, 1e-12 * 50.0 * V);
}

TEST(TestSetupPanel, TheAdviceWaitsForAMeasuredReferenceRun) {
    Job job(1);
    TFrame_MainPanelTestSetup* panel = job.AddTestRun(1);
    EXPECT_TRUE(panel->AdviceAvailable);
    EXPECT_EQ(panel->Label_AdviceResult->Caption(), "");
    EXPECT_EQ(panel->AdviceMass, 0.0);
}

TEST(TestSetupPanel, TheSecondTestRunChoosesWhetherTheFirstTestMassIsTakenBack) {
    // Plane A measured first, or plane B: the second test run undoes the
    // first one's test mass in the first plane, and the first test run
    // leaves the initial run as measured.
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "plane B first" : "plane A first");
        Job job(2);
        const int pa = swapped ? 1 : 0; // plane of the first test run
        const int pb = 1 - pa;
        job.window.Channels[0]->Plane = pa;
        job.window.Channels[1]->Plane = pb;
        job.initial->PlaneMapping[0] = pa;
        job.initial->PlaneMapping[1] = pb;
        const Complex a0(0.5, 0.0);
        const Complex a1(0.0, 0.9);
        Job::Measure(job.initial, 0, a0, 20.0);
        Job::Measure(job.initial, 1, a0, 20.0);
        const Complex initialRem[2] = {job.initial->URem[0], job.initial->URem[1]};
        TFrame_MainPanelTestSetup* first = job.AddTestRun(1);
        EXPECT_EQ(first->Plane, pa);
        EXPECT_FALSE(job.initial->MassChangeRev[0] || job.initial->MassChangeRev[1]);
        equontest::Type(first->Frame_Cal->VrNumEdit_Mass, "4");
        first->cxButton_Edit->Click();
        auto* firstRun = dynamic_cast<BalanceRunT*>(job.manager.Runs[1].get());
        ASSERT_EQ(firstRun->Measures[pa].size(), 1u);
        Job::Measure(firstRun, pb, a1, 20.0);

        TFrame_MainPanelTestSetup* second = job.AddTestRun(2);
        EXPECT_EQ(second->Plane, pb);
        EXPECT_TRUE(second->Panel_Reversion->Visible());
        // The memo lists what undoes the first test mass.
        TStringList reverse;
        firstRun->Measures[pa].front()->AppendReverseText(&reverse);
        ASSERT_GT(reverse.Count(), 0);
        ASSERT_GE(second->Memo_LastMeasures->Lines.Count(), reverse.Count());
        for (int i = 0; i < reverse.Count(); ++i)
            EXPECT_EQ(second->Memo_LastMeasures->Lines[i], reverse[i]);
        // The first test mass was taken back after its run (the default).
        EXPECT_TRUE(second->RadioButton_Revert->Checked());
        EXPECT_TRUE(second->Panel_ReversionActions->Visible());
        const double phiInitial = testsetup::Wrap(std::arg(Job::Displacement(a0, 20.0)) + kPi);
        EXPECT_NEAR(second->AdviceAngle, phiInitial, 1e-12);
        EXPECT_EQ(firstRun->URem[pa], Complex());

        second->RadioButton_Keep->Click();
        EXPECT_FALSE(second->Panel_ReversionActions->Visible());
        EXPECT_FALSE(firstRun->MassChangeRev[pa]);
        EXPECT_EQ(firstRun->URem[pa], firstRun->UAdd[pa]);
        const double phiFirst = testsetup::Wrap(std::arg(Job::Displacement(a1, 20.0)) + kPi);
        EXPECT_NEAR(second->AdviceAngle, phiFirst, 1e-12);
        // Two planes share the advice: half the mass.
        EXPECT_NEAR(second->AdviceMass * second->Frame_Cal->CalRadius.Value,
                    2.0 * second->Channel->Frame_Tolerance->Tolerance.Value / 2.0, 1e-18);

        second->RadioButton_Revert->Click();
        EXPECT_TRUE(firstRun->MassChangeRev[pa]);
        EXPECT_NEAR(second->AdviceAngle, phiInitial, 1e-12);
        // The initial run's results stayed as measured throughout.
        EXPECT_FALSE(job.initial->MassChangeRev[0] || job.initial->MassChangeRev[1]);
        EXPECT_EQ(job.initial->URem[0], initialRem[0]);
        EXPECT_EQ(job.initial->URem[1], initialRem[1]);
    }
}

TEST(TestSetupPanel, TheSettingsRoundTripUnderThePrefix) {
    const TFormatSettings saved = UserFormatSettings();
    for (const TFormatSettings& format : {TFormatSettings::German(), TFormatSettings::English()}) {
        SetUserFormatSettings(format);
        const std::string sep(1, static_cast<char>(format.DecimalSeparator));
        Job job(1);
        TFrame_MainPanelTestSetup* panel = job.AddTestRun(1);
        equontest::Type(panel->Frame_Cal->VrNumEdit_Mass, "2.5");
        panel->Frame_Cal->RadioButton_Remove->Click();
        panel->cxButton_Edit->Click();
        TStringList lines;
        panel->GetConfiguration(&lines, "Run11_");
        const std::vector<std::string> expected = {
            "Run11_TestSetupFinished=1",
            "Run11_CalMass=0" + sep + "0025",
            "Run11_CalAngle=0",
            "Run11_CalFixPos=1",
            "Run11_TestMassAdded=0",
            "Run11_TestMassRemains=0",
            "Run11_CalRadius=0" + sep + "1",
        };
        EXPECT_EQ(SettingsLines(lines), expected);

        Job other(1);
        TFrame_MainPanelTestSetup* read = other.AddTestRun(1);
        ConfigIOT config(&lines);
        read->SetConfiguration(&config, "Run11_");
        EXPECT_TRUE(read->TestSetupFinished.Value);
        TStringList again;
        read->GetConfiguration(&again, "Run11_");
        EXPECT_EQ(SettingsLines(again), expected);
    }
    SetUserFormatSettings(saved);
}

TEST(TestSetupPanel, TheTestRunPlacesItsMassAtTheTestMassRadius) {
    Job job(1);
    testsetup::PlaneFrames plane = job.plane(0);
    // Leaving the rotor radius (mm) gives the plane's test mass that radius.
    equontest::Type(plane.rotor->VrNumEdit_RotorRadius, "250");
    TFrame_MainPanelTestSetup* panel = job.AddTestRun(1);
    BalanceRunT* test = job.manager.Runs[1].get();
    EXPECT_DOUBLE_EQ(panel->Frame_Cal->CalRadius.Value, 0.25);
    EXPECT_DOUBLE_EQ(test->GetCorrectionRadius(0), 0.25);
    // A radius of its own for the test mass: the test run's radius, while
    // the other runs keep the rotor's.
    equontest::Type(panel->Frame_Cal->VrNumEdit_Radius, "300");
    EXPECT_DOUBLE_EQ(test->GetCorrectionRadius(0), 0.3);
    EXPECT_DOUBLE_EQ(job.initial->GetCorrectionRadius(0), 0.25);
    EXPECT_DOUBLE_EQ(job.window.Channels[0]->GetCorrectionRadius(), 0.25);
    // An inactive channel has no radius.
    job.window.Channels[0]->Active = false;
    EXPECT_EQ(test->GetCorrectionRadius(0), 0.0);
}
