// The result stage of a balance run: the plane views against the run's
// calculated result and the plane's tolerance, the verdict and the choice of
// the side panel, its key in a run file, and the panel drawn as a picture.
#include "BalancerText.h"
#include "Buttons.h"
#include "Chart.h"
#include "ComCtrls.h"
#include "EquonTestWindow.h"
#include "ExtCtrls.h"
#include "Formathelper.h"
#include "IniFiles.h"
#include "Menus.h"
#include "Inihelper.h"
#include "PictureCheck.h"
#include "PxPanels.h"
#include "EquonRig.h"
#include "RunManager.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_CorrectionSum.h"
#include "TFrame_MainPanelBalanceResult.h"
#include "TFrame_Tolerance.h"
#include "TFrame_Unit.h"
#include "TempDir.h"
#include "TreeList.h"
#include "TwoPlaneRotorJob.h"
#include "Workflow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <string>

namespace result_panels {

using Complex = std::complex<double>;
constexpr double Pi = 3.14159265358979323846;

// The result stage's panels become the result kinds, as the run makes them,
// and the run is calculated again.
void InstallResultPanels(TForm_Equon& window, BalanceRunT* run,
                         TFrame_SidePanelBalanceResult*& side,
                         TFrame_MainPanelBalanceResult*& main) {
    RunStageT* stage = run->GetStage(2);
    ASSERT_NE(stage, nullptr);
    side = new TFrame_SidePanelBalanceResult(nullptr, &window);
    stage->SidePanel.reset(side);
    stage->AttachSidePanel();
    side->CaptionChanged();
    main = new TFrame_MainPanelBalanceResult(nullptr, &window);
    stage->MainPanel.reset(main);
    main->SetStage(stage);
    run->Recalculate();
}

// A one-plane job whose test run is calculated: initial vibration 2, test
// mass 10i kg·m giving 2 + 2i, so the total unbalance is 10 + 10i.
struct JobT {
    explicit JobT(int aim = 1) {
        // The runs are added by hand; the tolerance frames show the aim.
        window.MainParams.SwitchPanels = false;
        window.MainParams.BalanceAim = aim;
        for (auto& c : window.Channels)
            c->Frame_Tolerance->ApplyBalanceAim();
        initial = Add<InitialBalanceRunT>();
        const Complex v0[2] = {Complex(2, 0), Complex()};
        Measure(initial, v0);
        test = Add<TestBalanceRunT>(1, true);
        test->UAdd[0] = Complex(0, 10);
        test->URem[0] = test->UAdd[0];
        test->Stages[0]->SetDone();
    }

    template <class R, class... A> R* Add(A... args) {
        return equontest::AppendRun<R>(window, args...);
    }

    void Measure(BalanceRunT* run, const Complex vib[2], double f = 25.0) {
        equontest::MeasurePlanes(window, run, vib, 10, f);
    }

    void InstallResultPanels(BalanceRunT* run) {
        result_panels::InstallResultPanels(window, run, side, main);
    }

    // Measures the test run with its vibration, then shows its result.
    void MeasureTest(const Complex& v) {
        const Complex v1[2] = {v, Complex()};
        Measure(test, v1);
        InstallResultPanels(test);
    }

    EquonChannel& channel() { return *window.Channels[0]; }
    void SetTolerance(double t) {
        channel().Frame_Tolerance->Tolerance.Value = t;
        channel().ToleranceChanged();
    }
    RunStageT& resultStage() { return *test->GetStage(2); }

    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;
    InitialBalanceRunT* initial = nullptr;
    TestBalanceRunT* test = nullptr;
    TFrame_SidePanelBalanceResult* side = nullptr;
    TFrame_MainPanelBalanceResult* main = nullptr;
};

UnicodeString Symbol(const TFrame_Unit& units, int row) {
    return units.FindQuantity(row)->Sign;
}

// The control a click at p (the frame's coordinates) reaches on the
// desktop: the topmost visible, enabled one, searched from the front.
TControl* TopmostAt(const TWinControl& parent, TPoint p) {
    for (int i = parent.ControlCount() - 1; i >= 0; --i) {
        TControl* c = parent.Controls(i);
        if (!c->Visible() || !c->Enabled() || p.X < c->Left() || p.Y < c->Top() ||
            p.X >= c->Left() + c->Width() || p.Y >= c->Top() + c->Height())
            continue;
        if (auto* w = dynamic_cast<TWinControl*>(c))
            if (TControl* inner = TopmostAt(*w, TPoint{p.X - c->Left(), p.Y - c->Top()}))
                return inner;
        return c;
    }
    return nullptr;
}

// The centre of a control in the coordinates of the frame holding it.
TPoint CentreIn(const TControl& frame, const TControl& control) {
    TPoint p{control.Width() / 2, control.Height() / 2};
    for (const TControl* c = &control; c != &frame && c != nullptr; c = c->Parent()) {
        p.X += c->Left();
        p.Y += c->Top();
    }
    return p;
}

} // namespace result_panels

TEST(ResultPanels, VerdictFollowsEachPlanesResultAgainstItsTolerance) {
    result_panels::JobT job;
    job.MeasureTest(result_panels::Complex(2, 2));
    ASSERT_EQ(job.test->CalculationResult, 0);
    // The residual unbalance of the aim (1) is the calculated total.
    const double u = std::abs(result_panels::Complex(10, 10));
    ASSERT_NEAR(std::abs(job.test->UAim[1][0]), u, 1e-9);

    const struct {
        double tolerance;
        bool within;
    } cases[] = {{u * 1.01, true}, {u * 0.99, false}, {u * 4.0, true}, {0.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tolerance);
        // The user's choice goes the other way first: an open stage gets
        // the recommended one.
        (c.within ? job.side->Button_Continue : job.side->Button_Finish)->SetChecked(true);
        job.SetTolerance(c.tolerance);
        TFrame_SidePanelBalanceResult& side = *job.side;
        EXPECT_EQ(
            side.Panel_Result->Caption(),
            BalancerTr(c.within ? "Toleranzgrenze eingehalten" : "Toleranzgrenze überschritten"));
        EXPECT_EQ(side.Panel_Result->Color(), c.within ? clLime : clRed);
        EXPECT_EQ(side.Panel_Result->Font().Color, c.within ? clBlack : clWhite);
        EXPECT_EQ(side.Button_Finish->Checked(), c.within);
        EXPECT_EQ(side.Button_Continue->Checked(), !c.within);
        EXPECT_EQ(side.Button_Finish->Font().Style.Contains(fsBold), c.within);
        EXPECT_EQ(side.Button_Continue->Font().Style.Contains(fsBold), !c.within);
        EXPECT_TRUE(side.Button_Finish->Visible());
        EXPECT_FALSE(side.Label_Revert->Visible());
        // The plane view's circle stands at the tolerance in the aim's unit.
        const TPolarSeries& tolerance = *job.main->Frame_Result1->ToleranceSeries;
        ASSERT_EQ(tolerance.Count(), 360);
        const double shown = job.window.Frame_Unit.ToDisplayUnit(2, c.tolerance);
        EXPECT_DOUBLE_EQ(tolerance.YValue(0), shown);
        EXPECT_DOUBLE_EQ(tolerance.YValue(359), shown);
        EXPECT_DOUBLE_EQ(tolerance.XValue(90), 90.0);
    }
}

TEST(ResultPanels, ADoneStageKeepsTheUsersChoiceAndAFinishedOneEndsTheJob) {
    result_panels::JobT job;
    job.MeasureTest(result_panels::Complex(2, 2));
    job.SetTolerance(100.0);
    ASSERT_TRUE(job.side->Button_Finish->Checked());
    // The user continues although the result is within tolerance.
    job.side->Button_Continue->SetChecked(true);
    job.resultStage().SetDone();
    job.side->ShowResult();
    EXPECT_TRUE(job.side->Button_Continue->Checked());
    EXPECT_TRUE(job.side->Button_Finish->Font().Style.Contains(fsBold));
    EXPECT_NE(job.manager.GetCurrentRunPhase(), 4);

    // The choice in a run file, and read back: 0 selects finishing.
    TStringList lines;
    job.side->GetConfiguration(&lines, "RS2_");
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0], "RS2_Input_Finished=0");
    EXPECT_EQ(lines[1], "RS2_ContinueMeasurement=1");
    const struct {
        const char* text;
        bool finish;
    } cases[] = {{"RS2_ContinueMeasurement=0", true},
                 {"RS2_ContinueMeasurement=1", false},
                 {"RS2_Other=0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TStringList file;
        file.Add(c.text);
        ConfigIOT config(&file);
        job.side->SetConfiguration(&config, "RS2_");
        EXPECT_EQ(job.side->Button_Finish->Checked(), c.finish);
        EXPECT_EQ(job.side->Button_Continue->Checked(), !c.finish);
        // The run manager reads the finished job from the panel's button.
        EXPECT_EQ(job.manager.GetCurrentRunPhase() == 4, c.finish);
    }
}

TEST(ResultPanels, AFailedCalculationShowsErrorAndOffersNoChoice) {
    result_panels::JobT job;
    // The test run repeats the initial vibration: no influence to fit.
    job.MeasureTest(result_panels::Complex(2, 0));
    ASSERT_FALSE(job.test->IsCalculationValid());
    // The panel's edit button (the side panels' own) is disabled.
    TControl* edit = job.side->cxButton_RunEdit;
    job.side->ShowResult();
    EXPECT_FALSE(edit->Enabled());
    TFrame_Result& view = *job.main->Frame_Result1;
    EXPECT_EQ(view.Panel_Mag->Caption(), BalancerTr("Fehler"));
    EXPECT_EQ(view.Panel_Ang->Caption(), "");
    EXPECT_FALSE(view.ToleranceSeries->Active());
    EXPECT_EQ(view.ResultSeries->YValue(1), 0.0);
    EXPECT_EQ(view.Chart->LeftAxis()->Maximum(), 1.0);
    EXPECT_EQ(job.side->Panel_Result->Caption(), BalancerTr("Berechnung fehlgeschlagen"));
    EXPECT_EQ(job.side->Panel_Result->Color(), clRed);
    EXPECT_FALSE(job.side->Button_Continue->Visible());
    EXPECT_FALSE(job.side->Button_Finish->Visible());
    EXPECT_FALSE(job.side->Label_Revert->Visible());
}

TEST(ResultPanels, PlaneViewShowsTheRunsResultInDisplayUnits) {
    for (const bool math : {true, false}) {
        SCOPED_TRACE(math ? "counter-clockwise" : "clockwise");
        result_panels::JobT job;
        job.window.MainParams.AngleDirMath = math;
        job.MeasureTest(result_panels::Complex(2, 2));
        job.SetTolerance(1.0);
        const TFrame_Unit& units = job.window.Frame_Unit;
        const result_panels::Complex u = job.test->UCalc[0];
        ASSERT_NEAR(std::abs(u - result_panels::Complex(10, 10)), 0.0, 1e-9);
        const double magnitude = units.ToDisplayUnit(2, std::abs(u));
        const double degrees = 45.0;

        TFrame_Result& view = *job.main->Frame_Result1;
        ASSERT_EQ(view.ResultSeries->Count(), 2);
        EXPECT_EQ(view.ResultSeries->YValue(0), 0.0);
        EXPECT_NEAR(view.ResultSeries->YValue(1), magnitude, 1e-9 * magnitude);
        // Clockwise labels: the point is drawn at minus its angle so that it
        // stands at its labelled angle.
        EXPECT_NEAR(view.ResultSeries->XValue(1), math ? degrees : -degrees, 1e-9);
        EXPECT_EQ(view.ResultSeries->ClockWiseLabels, !math);
        EXPECT_EQ(view.AxisSeries->ClockWiseLabels, !math);
        EXPECT_EQ(view.Label_Sign->Caption(), result_panels::Symbol(units, 2) + "=");
        EXPECT_EQ(view.Panel_Mag->Caption(), DoubleToAmp(magnitude) + " " + units.GetUnitName(2));
        const double shownAngle = units.ToDisplayUnit(AngleUnitRow, result_panels::Pi / 4);
        EXPECT_EQ(view.Panel_Ang->Caption(),
                  DoubleToDeg(shownAngle) + " " + units.GetUnitName(AngleUnitRow));
        // The radius axis holds the result, which is larger than the circle.
        EXPECT_GE(view.Chart->LeftAxis()->Maximum(), magnitude);
        EXPECT_LT(view.Chart->LeftAxis()->Maximum(), 2.5 * magnitude);

        // Further quantities: unbalance and its mass at the correction
        // radius; the quality grade needs rotor mass and speed, so it is 0
        // and shows "--".
        const struct {
            TStatusBar* bar;
            int panel;
            int row;
            double value;
        } rows[] = {
            {view.StatusBar1, 0, 2, std::abs(job.test->UAim[1][0])},
            {view.StatusBar2, 0, 0, std::abs(job.test->UAim[2][0])},
            {view.StatusBar1, 1, 8, std::abs(job.test->UAim[5][0])},
            {view.StatusBar2, 1, 7, std::abs(job.test->UAim[4][0])},
            {view.StatusBar3, 1, 6, std::abs(job.test->UAim[3][0])},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(r.row);
            ASSERT_GT(r.value, 0.0);
            const UnicodeString expected = " " + result_panels::Symbol(units, r.row) + " = " +
                                           DoubleToAmp(units.ToDisplayUnit(r.row, r.value)) + " " +
                                           units.GetUnitName(r.row);
            EXPECT_EQ(r.bar->Panels()->Items(r.panel)->Text(), expected);
        }
        EXPECT_EQ(job.test->UAim[0][0], result_panels::Complex());
        EXPECT_EQ(view.StatusBar3->Panels()->Items(0)->Text(),
                  " " + result_panels::Symbol(units, 9) + " = -- ");

        // Another display unit: the run tells its panels.
        job.window.Frame_Unit.SetDisplayUnit(2, 0);
        EXPECT_EQ(view.Panel_Mag->Caption(), DoubleToAmp(std::abs(u)) + " " + units.GetUnitName(2));
        EXPECT_NEAR(view.ResultSeries->YValue(1), std::abs(u), 1e-12);
    }
}

TEST(ResultPanels, ALargerToleranceScalesTheChartAndATakenBackMassIsNamed) {
    result_panels::JobT job;
    job.MeasureTest(result_panels::Complex(2, 2));
    const TFrame_Unit& units = job.window.Frame_Unit;
    const double result = units.ToDisplayUnit(2, std::abs(job.test->UAim[1][0]));
    job.SetTolerance(std::abs(job.test->UAim[1][0]) * 10.0);
    job.main->RefreshPlanes();
    TFrame_Result& view = *job.main->Frame_Result1;
    EXPECT_GE(view.Chart->LeftAxis()->Maximum(), 10.0 * result);

    // Taking the test mass back: the run marks the plane and the verdict
    // names it.
    job.test->MassChangeRev[0] = true;
    job.test->UpdateAddedUnbalance(0);
    job.test->UpdateResult();
    job.side->ShowResult();
    EXPECT_TRUE(job.side->Label_Revert->Visible());
    job.main->RefreshPlanes();
    EXPECT_NEAR(view.ResultSeries->YValue(1), units.ToDisplayUnit(2, 10.0), 1e-6);
    EXPECT_NEAR(view.ResultSeries->XValue(1), 0.0, 1e-9);
}

TEST(ResultPanels, ResultPanelDrawsTheResultLineAndTheToleranceCircle) {
    result_panels::JobT job;
    job.MeasureTest(result_panels::Complex(2, 2));
    job.SetTolerance(std::abs(job.test->UAim[1][0]) * 0.5);

    TempDirT dir("resultpanels");
    TForm form(nullptr);
    form.SetBounds(0, 0, 920, 430);
    job.side->SetParent(&form);
    job.side->SetAlign(alLeft);
    job.side->SetBounds(0, 0, 300, 430);
    job.side->SetVisible(true);
    job.main->SetParent(&form);
    job.main->SetAlign(alClient);
    job.main->SetVisible(true);
    const std::string png = dir.file("result.png");
    ASSERT_TRUE(form.DrawToPng(UnicodeString(png.c_str())));
    if (const char* keep = std::getenv("PICTURES_PNG_DIR"))
        form.DrawToPng(UnicodeString((std::string(keep) + "/result.png").c_str()));
    TBitmap bitmap;
    form.PaintTo(bitmap);

    // Beyond tolerance: the verdict panel is red.
    const TPoint v = equontest::OriginInForm(job.side->Panel_Result);
    EXPECT_EQ(bitmap.Pixel(v.X + 4, v.Y + 4), clRed);
    // The result line runs from the centre to the result point in the
    // plane's colour; plane B's view is hidden in a one-plane job.
    TFrame_Result& view = *job.main->Frame_Result1;
    EXPECT_FALSE(job.main->Frame_Result2->Visible());
    const TPoint o = equontest::OriginInForm(view.Chart);
    const TColor plane = job.channel().GetPlaneColor();
    const int x0 = view.ResultSeries->CalcXPos(0);
    const int y0 = view.ResultSeries->CalcYPos(0);
    const int x1 = view.ResultSeries->CalcXPos(1);
    const int y1 = view.ResultSeries->CalcYPos(1);
    ASSERT_GT(std::hypot(x1 - x0, y1 - y0), 40.0);
    // 45° counter-clockwise: right of and above the centre.
    EXPECT_GT(x1, x0);
    EXPECT_LT(y1, y0);
    const int xm = o.X + (x0 + x1) / 2;
    const int ym = o.Y + (y0 + y1) / 2;
    EXPECT_GT(CountPixelsOfColour(bitmap, plane, TRect{xm - 2, ym - 2, xm + 3, ym + 3}), 3);
    // The tolerance circle: green on its rim on the far side of the result.
    int rx = 0;
    int ry = 0;
    const double rim = view.ToleranceSeries->RadiusFraction(view.ToleranceSeries->YValue(0));
    view.ToleranceSeries->AngleToPos(result_panels::Pi + result_panels::Pi / 4,
                                     rim * view.ToleranceSeries->XRadius(),
                                     rim * view.ToleranceSeries->YRadius(), rx, ry);
    EXPECT_GT(CountPixelsOfColour(bitmap, clGreen,
                                  TRect{o.X + rx - 2, o.Y + ry - 2, o.X + rx + 3, o.Y + ry + 3}),
              0);

    // The report's picture: the chart alone on white, the circle unfilled;
    // the run hands out its own result panel's.
    std::unique_ptr<TBitmap> chart = job.test->GetResultChart(0);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Width(), view.Chart->Width());
    // Inside the circle, away from the result line: filled on screen, white
    // in the report's picture.
    const int cx = x0 + (rx - x0) / 2;
    const int cy = y0 + (ry - y0) / 2;
    const TRect inChart{cx - 2, cy - 2, cx + 3, cy + 3};
    const TRect inForm{o.X + cx - 2, o.Y + cy - 2, o.X + cx + 3, o.Y + cy + 3};
    EXPECT_GT(CountPixelsOfColour(*chart, clWhite, inChart),
              CountPixelsOfColour(bitmap, clWhite, inForm));
    EXPECT_EQ(view.ToleranceSeries->Brush.Style, bsSolid);
    job.side->SetParent(nullptr);
    job.main->SetParent(nullptr);
}

TEST(ResultPanels, TheAngleMarkIsHiddenWhileAVibrationAimIsOnlyMeasured) {
    // The initial run of a vibration aim has a result stage of its own.
    result_panels::JobT job(4);
    job.InstallResultPanels(job.initial);
    EXPECT_FALSE(job.main->Frame_Result1->Label_Angle->Visible());
    EXPECT_EQ(job.main->Frame_Result1->Label_Sign->Caption(),
              result_panels::Symbol(job.window.Frame_Unit, 7) + "=");
    // The last test run of the job is calculated: its angle is named.
    job.initial->GetStage(2)->SetDone();
    job.MeasureTest(result_panels::Complex(2, 2));
    EXPECT_TRUE(job.main->Frame_Result1->Label_Angle->Visible());
}

TEST(ResultPanels, APanelMadeForAPictureShowsTheRunsResult) {
    result_panels::JobT job;
    job.MeasureTest(result_panels::Complex(2, 2));
    // As a report makes one: bound to a stage of the run, never refreshed.
    RunStageT stage(&job.window, job.test);
    TFrame_MainPanelBalanceResult panel(nullptr, &job.window);
    panel.SetBounds(0, 0, 620, 430);
    panel.SetStage(&stage);
    std::unique_ptr<TBitmap> picture = job.window.GetPlaneChart(&panel, 0);
    ASSERT_NE(picture, nullptr);
    TFrame_Result& view = *panel.Frame_Result1;
    EXPECT_EQ(view.Panel_Mag->Caption(), job.main->Frame_Result1->Panel_Mag->Caption());
    const int x = view.ResultSeries->CalcXPos(1);
    const int y = view.ResultSeries->CalcYPos(1);
    EXPECT_GT(CountPixelsOfColour(*picture, job.channel().GetPlaneColor(),
                                  TRect{x - 2, y - 2, x + 3, y + 3}),
              10);
    // Not a result panel: no picture.
    TFrame_MainPanel other(nullptr);
    EXPECT_EQ(job.window.GetPlaneChart(&other, 0), nullptr);
}

// The result stage's own flag goes into the run file before the choice and
// comes back; a file without it keeps the panel's flag.
TEST(ResultPanels, TheResultStagesInputFinishedRoundTrips) {
    result_panels::JobT job;
    job.MeasureTest(result_panels::Complex(2, 2));
    job.side->cxButton_RunEdit->Click();
    ASSERT_TRUE(job.side->Input_Finished.Value);
    ASSERT_EQ(job.resultStage().State, ProcedureItemStateT::Done);
    TStringList lines;
    job.side->GetConfiguration(&lines, "RS2_");
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0], "RS2_Input_Finished=1");

    const struct {
        const char* text;
        bool before;
        bool after;
    } cases[] = {{"RS2_Input_Finished=1", false, true},
                 {"RS2_Input_Finished=0", true, false},
                 {"RS2_ContinueMeasurement=1", true, true},
                 {"RS2_ContinueMeasurement=1", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.before ? " over 1" : " over 0"));
        TFrame_SidePanelBalanceResult fresh(nullptr, &job.window);
        fresh.Input_Finished.Value = c.before;
        TStringList file;
        file.Add(c.text);
        ConfigIOT config(&file);
        fresh.SetConfiguration(&config, "RS2_");
        EXPECT_EQ(fresh.Input_Finished.Value, c.after);
    }
    // Written and read again, the panel's lines stay the same.
    TFrame_SidePanelBalanceResult back(nullptr, &job.window);
    ConfigIOT config(&lines);
    back.SetConfiguration(&config, "RS2_");
    TStringList again;
    back.GetConfiguration(&again, "RS2_");
    ASSERT_EQ(again.Count(), lines.Count());
    for (int i = 0; i < lines.Count(); ++i)
        EXPECT_EQ(again[i], lines[i]);
}

// Confirming a result stage that finishes balancing leaves only the first
// plane's correction summary and brings up the report page where it has a
// tab; continuing, or a stage opened again, changes neither.
TEST(ResultPanels, FinishingTheJobShowsTheFirstSummaryAndTheReportPage) {
    const struct {
        bool finish;
        bool tab;
        bool report;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.finish ? "finish" : "continue") + (c.tab ? ", tab" : ""));
        result_panels::JobT job;
        TForm_Equon& w = job.window;
        job.MeasureTest(result_panels::Complex(2, 2));
        if (w.TabSheet_Report == nullptr)
            w.InitReportsAndPrinter();
        ASSERT_NE(w.TabSheet_Report, nullptr);
        TPageControl pages(nullptr);
        auto* setup = new TTabSheet(&pages);
        setup->SetPageControl(&pages);
        w.TabSheet_Report->SetPageControl(&pages);
        w.TabSheet_Report->SetTabVisible(c.tab);
        pages.SetActivePage(setup);
        for (const auto& channel : w.Channels)
            channel->Frame_CorrectionSum->SetVisible(true);

        (c.finish ? job.side->Button_Finish : job.side->Button_Continue)->SetChecked(true);
        job.side->cxButton_RunEdit->Click();
        ASSERT_EQ(job.resultStage().State, ProcedureItemStateT::Done);
        EXPECT_EQ(pages.ActivePage() == w.TabSheet_Report, c.report);
        EXPECT_TRUE(w.Channels[0]->Frame_CorrectionSum->Visible());
        EXPECT_EQ(w.Channels[1]->Frame_CorrectionSum->Visible(), !c.finish);

        // Opened again for editing: the page stays where the user put it.
        pages.SetActivePage(setup);
        job.side->cxButton_RunEdit->Click();
        EXPECT_NE(job.resultStage().State, ProcedureItemStateT::Done);
        EXPECT_EQ(pages.ActivePage(), setup);
        w.TabSheet_Report->SetParent(nullptr);
    }
}

// After "Nur Ebene B weiter auswuchten" plane B is the window's first
// channel: the result panel still shows plane A left and plane B right,
// and only B's view is shown.
TEST(ResultPanels, APlaneBOnlyJobShowsPlaneB) {
    TForm_Equon w;
    w.MainParams.SwitchPanels = false;
    w.Frame_RunManager->ResetRuns();
    w.RadioButton_TwoPlanes->SetChecked(true);
    ASSERT_EQ(w.GetVibChannelCount(), 2);
    w.MenuItem_ContinueB->Click();
    ASSERT_EQ(w.GetVibChannelCount(), 1);
    ASSERT_EQ(w.GetVibChannel(0)->GetPlane(), 1);
    TFrame_MainPanelBalanceResult panel(nullptr, &w);
    for (int plane = 0; plane < 2; ++plane) {
        SCOPED_TRACE(plane);
        TFrame_Result& view = *panel.ViewOfPlane(plane);
        EXPECT_EQ(view.Channel, w.ChannelOfPlane(plane));
        EXPECT_EQ(view.GroupBox->Caption(),
                  BalancerTr("Ebene ") + UnicodeString(plane == 0 ? "A" : "B"));
        EXPECT_EQ(view.GroupBox->Font().Color, plane == 0 ? clBlue : clPurple);
        EXPECT_EQ(view.Visible(), plane == 1);
    }
}

// A confirmed choice against the verdict is the user's: written into the
// run file and read into a fresh window it stays, and so does the end of
// balancing the run manager reads from it.
TEST(ResultPanels, AConfirmedChoiceAgainstTheVerdictSurvivesTheRunFile) {
    for (const bool within : {true, false}) {
        SCOPED_TRACE(within ? "within, continued" : "beyond, finished");
        result_panels::JobT job;
        job.MeasureTest(result_panels::Complex(2, 2));
        const double u = std::abs(job.test->UAim[1][0]);
        const double tolerance = within ? 2.0 * u : 0.5 * u;
        job.SetTolerance(tolerance);
        ASSERT_EQ(job.side->Button_Finish->Checked(), within);
        (within ? job.side->Button_Continue : job.side->Button_Finish)->SetChecked(true);
        job.side->cxButton_RunEdit->Click();
        ASSERT_EQ(job.resultStage().State, ProcedureItemStateT::Done);
        ASSERT_EQ(job.manager.GetCurrentRunPhase() == 4, !within);
        TStringList lines;
        lines.Add("[General]");
        lines.Add("Version=1.9");
        job.manager.SaveRuns(&lines);

        TForm_Equon fresh;
        fresh.MainParams.SwitchPanels = false;
        fresh.MainParams.BalanceAim = 1;
        for (auto& c : fresh.Channels)
            c->Frame_Tolerance->ApplyBalanceAim();
        fresh.Channels[0]->Frame_Tolerance->Tolerance.Value = tolerance;
        fresh.Channels[0]->ToleranceChanged();
        TMemIniFile ini("");
        ini.SetStrings(&lines);
        fresh.Frame_RunManager->LoadRuns(&ini);
        ASSERT_EQ(fresh.Frame_RunManager->Runs.size(), job.manager.Runs.size());
        RunStageT* stage = fresh.Frame_RunManager->Runs[1]->GetStage(2);
        ASSERT_NE(stage, nullptr);
        ASSERT_EQ(stage->State, ProcedureItemStateT::Done);
        auto* side = dynamic_cast<TFrame_SidePanelBalanceResult*>(stage->SidePanel.get());
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->Button_Continue->Checked(), within);
        EXPECT_EQ(side->Button_Finish->Checked(), !within);
        // The verdict itself is the recommendation of the result read.
        EXPECT_EQ(side->Button_Finish->Font().Style.Contains(fsBold), within);
        EXPECT_EQ(fresh.Frame_RunManager->GetCurrentRunPhase() == 4, !within);
    }
}

// A confirmed result stage is closed: a click on its verdict or its choice
// reaches the blocking panel, while the edit button stays free to open it
// again; an open stage takes the click on the button itself.
TEST(ResultPanels, AConfirmedStageTakesNoClickOnItsChoice) {
    result_panels::JobT job;
    job.MeasureTest(result_panels::Complex(2, 2));
    TFrame_SidePanelBalanceResult& side = *job.side;
    // The panel at the size it is made with (no category group lays it out).
    side.SetBounds(0, 0, 300, 215);
    for (const bool done : {false, true}) {
        SCOPED_TRACE(done ? "confirmed" : "open");
        if (done)
            side.cxButton_RunEdit->Click();
        ASSERT_EQ(job.resultStage().State == ProcedureItemStateT::Done, done);
        for (TControl* control : std::initializer_list<TControl*>{
                 side.Button_Continue, side.Button_Finish, side.Panel_Result, side.Panel_Header}) {
            SCOPED_TRACE(control->Name().ToUtf8());
            ASSERT_TRUE(control->Visible());
            TControl* hit = result_panels::TopmostAt(side, result_panels::CentreIn(side, *control));
            EXPECT_EQ(hit, done ? static_cast<TControl*>(side.BlockingPanel) : control);
        }
        EXPECT_EQ(
            result_panels::TopmostAt(side, result_panels::CentreIn(side, *side.cxButton_RunEdit)),
            side.cxButton_RunEdit);
    }
    // The same holds for the used run's check box of a measured run.
    TCheckBox* useRun = job.initial->CheckBox_UseRun;
    ASSERT_NE(useRun, nullptr);
    auto* runPanel = dynamic_cast<TFrame_SidePanel*>(useRun->Parent()->Parent());
    ASSERT_NE(runPanel, nullptr);
    runPanel->SetBounds(0, 0, 300, 215);
    ASSERT_TRUE(runPanel->BlockingPanel->Visible());
    EXPECT_EQ(result_panels::TopmostAt(*runPanel, result_panels::CentreIn(*runPanel, *useRun)),
              runPanel->BlockingPanel);
}

// A failed calculation stays an error when the units or the angle
// convention change: no value, no angle and no tolerance circle appear.
TEST(ResultPanels, AFailedCalculationStaysAnErrorAfterUnitAndAngleChanges) {
    const struct {
        const char* name;
        void (*change)(TFrame_RunManager&);
    } cases[] = {
        {"units", [](TFrame_RunManager& m) { m.UpdateUnits(); }},
        {"angle convention", [](TFrame_RunManager& m) { m.NotifyAngleConventionChanged(0); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        result_panels::JobT job;
        job.MeasureTest(result_panels::Complex(2, 0));
        ASSERT_FALSE(job.test->IsCalculationValid());
        TFrame_Result& view = *job.main->Frame_Result1;
        ASSERT_EQ(view.Panel_Mag->Caption(), BalancerTr("Fehler"));
        c.change(job.manager);
        EXPECT_EQ(view.Panel_Mag->Caption(), BalancerTr("Fehler"));
        EXPECT_EQ(view.Panel_Ang->Caption(), "");
        EXPECT_FALSE(view.ToleranceSeries->Active());
        EXPECT_EQ(view.ResultSeries->YValue(1), 0.0);
        EXPECT_EQ(view.Chart->LeftAxis()->Maximum(), 1.0);
    }
}

namespace result_panels {

// The jobs of the reference whose planes act alike (the last test run's rows
// keep a rank of 2, fitted with class 2) and act apart (rank 3, class 0).
struct PlanesCaseT {
    const char* job;
    bool uncertain;
    int resultClass;
};
constexpr PlanesCaseT PlanesCases[] = {{"two_planes_alike", true, 2}, {"two_planes", false, 0}};

// A window of two planes aiming at the unbalance, with a tolerance far
// above any result of the jobs: a plain result is within it.
void SetUpTwoPlaneWindow(TForm_Equon& window) {
    window.MainParams.SwitchPanels = false;
    equontest::UseUnbalanceAim(window);
    window.Frame_RunManager->PlaneCount = 2;
    for (auto& channel : window.Channels) {
        channel->Frame_Tolerance->Tolerance.Value = 1.0;
        channel->ToleranceChanged();
    }
}

// The verdict of an uncertain result, or of one within tolerance.
void ExpectVerdict(const TFrame_SidePanelBalanceResult& side, bool uncertain) {
    EXPECT_EQ(side.Panel_Result->Caption(),
              BalancerTr(uncertain ? "Ergebnis unsicher" : "Toleranzgrenze eingehalten"));
    EXPECT_EQ(side.Panel_Result->Color(), uncertain ? clYellow : clLime);
    EXPECT_EQ(side.Label_Uncertain->Visible(), uncertain);
    // A further run is recommended, but the user may still finish.
    EXPECT_TRUE(side.Button_Continue->Visible());
    EXPECT_TRUE(side.Button_Finish->Visible());
    EXPECT_EQ(side.Button_Continue->Font().Style.Contains(fsBold), uncertain);
}

// Both plane views show the result, an uncertain one under a red title.
void ExpectViews(const TFrame_MainPanelBalanceResult& main, bool uncertain) {
    for (int plane = 0; plane < 2; ++plane) {
        SCOPED_TRACE(plane);
        const TFrame_Result& view = *main.ViewOfPlane(plane);
        EXPECT_NE(view.Panel_Mag->Caption(), BalancerTr("Fehler"));
        EXPECT_EQ(view.Chart->Title.Visible, uncertain);
        EXPECT_EQ(view.Chart->Title.Text,
                  uncertain ? BalancerTr("Ebenen nicht unterscheidbar, Ergebnis unsicher")
                            : UnicodeString());
    }
}

} // namespace result_panels

// The class cannot tell an uncertain result: the rows of planes that act
// alike fit with class 2, and a square system with class 0 whatever its
// noise. The panels show the rank instead: never a plain verdict, even
// within tolerance, and the report's picture of the chart carries the title.
TEST(ResultPanels, AResultOfPlanesThatCannotBeToldApartIsShownAsUncertain) {
    for (const auto& c : result_panels::PlanesCases) {
        SCOPED_TRACE(c.job);
        TForm_Equon window;
        result_panels::SetUpTwoPlaneWindow(window);
        equontest::TwoPlaneRotorJobT job;
        job.Run(window, c.job);
        ASSERT_FALSE(HasFatalFailure());
        TFrame_SidePanelBalanceResult* side = nullptr;
        TFrame_MainPanelBalanceResult* main = nullptr;
        result_panels::InstallResultPanels(window, job.testB, side, main);
        ASSERT_FALSE(HasFatalFailure());

        ASSERT_TRUE(job.testB->IsCalculationValid());
        EXPECT_EQ(job.testB->CalculationResult, c.resultClass);
        EXPECT_EQ(job.testB->IsCalculationUncertain(), c.uncertain);
        // The earlier runs are solved again from the same rows.
        EXPECT_EQ(job.initial->IsCalculationUncertain(), c.uncertain);
        EXPECT_EQ(job.testA->IsCalculationUncertain(), c.uncertain);
        ASSERT_TRUE(job.testB->AllPlanesInTolerance());
        result_panels::ExpectVerdict(*side, c.uncertain);
        EXPECT_TRUE(side->Button_Continue->Checked() == c.uncertain);
        result_panels::ExpectViews(*main, c.uncertain);

        // Units and the angle convention show the result again, mark and all.
        window.Frame_RunManager->UpdateUnits();
        window.Frame_RunManager->NotifyAngleConventionChanged(1);
        result_panels::ExpectViews(*main, c.uncertain);

        // The title in red above the chart: in the picture's top rows.
        main->SetBounds(0, 0, 620, 430);
        std::unique_ptr<TBitmap> chart = job.testB->GetResultChart(1);
        ASSERT_NE(chart, nullptr);
        const int red = CountPixelsOfColour(*chart, clRed, TRect{0, 0, chart->Width(), 20});
        EXPECT_EQ(red > 20, c.uncertain) << red;
        EXPECT_EQ(red == 0, !c.uncertain) << red;
    }
}

// Written into a run file and read into a fresh window, the result keeps its
// mark, on the last test run and on the earlier runs it solved again.
TEST(ResultPanels, AnUncertainResultStaysUncertainInARunFile) {
    for (const auto& c : result_panels::PlanesCases) {
        SCOPED_TRACE(c.job);
        TForm_Equon window;
        result_panels::SetUpTwoPlaneWindow(window);
        equontest::TwoPlaneRotorJobT job;
        job.Run(window, c.job);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(job.testB->IsCalculationUncertain(), c.uncertain);
        TStringList lines;
        lines.Add("[General]");
        lines.Add("Version=1.9");
        window.Frame_RunManager->SaveRuns(&lines);

        TForm_Equon fresh;
        result_panels::SetUpTwoPlaneWindow(fresh);
        TMemIniFile ini("");
        ini.SetStrings(&lines);
        fresh.Frame_RunManager->LoadRuns(&ini);
        TFrame_RunManager& manager = *fresh.Frame_RunManager;
        ASSERT_EQ(manager.Runs.size(), 3u);
        ASSERT_EQ(manager.PlaneCount, 2);
        BalanceRunT& last = *manager.Runs[2];
        EXPECT_EQ(last.CalculationResult, c.resultClass);
        for (const auto& run : manager.Runs)
            EXPECT_EQ(run->IsCalculationUncertain(), c.uncertain) << run->Index;
        // The results read are kept as they were written.
        for (int p = 0; p < 2; ++p)
            EXPECT_LE(std::abs(last.UCalc[p] - job.testB->UCalc[p]),
                      1e-12 * std::abs(job.testB->UCalc[p]))
                << p;
        RunStageT* stage = last.GetStage(2);
        ASSERT_NE(stage, nullptr);
        auto* side = dynamic_cast<TFrame_SidePanelBalanceResult*>(stage->SidePanel.get());
        auto* main = dynamic_cast<TFrame_MainPanelBalanceResult*>(stage->MainPanel.get());
        ASSERT_NE(side, nullptr);
        ASSERT_NE(main, nullptr);
        result_panels::ExpectVerdict(*side, c.uncertain);
        result_panels::ExpectViews(*main, c.uncertain);
    }
}
