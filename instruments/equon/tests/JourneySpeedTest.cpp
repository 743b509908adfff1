// The window's journey table and charts over a job's runs, and the speed
// view's evaluation, looks, reference speed and keys.
#include "BalancerText.h"
#include "EquonTestWindow.h"
#include "InstrumentRig.h"
#include "VAZEndpoint.h"
#include "Buttons.h"
#include "Chart.h"
#include "ExtCtrls.h"
#include "Formathelper.h"
#include "IniFiles.h"
#include "Inihelper.h"
#include "PictureCheck.h"
#include "EquonRig.h"
#include "RunManager.h"
#include "Runs.h"
#include "SpeedCheckRun.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TForm_Equon.h"
#include "TFrame_Journey.h"
#include "TFrame_Speed.h"
#include "TFrame_Tolerance.h"
#include "TFrame_Unit.h"
#include "TempDir.h"
#include "TreeList.h"
#include "VrExtra.h"
#include "Workflow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>

namespace journey_speed {

using Complex = std::complex<double>;
constexpr double Pi = 3.14159265358979323846;

// A job built by the run manager as the window builds it.
struct JobT {
    explicit JobT(int planes) {
        window.MainParams.SwitchPanels = false;
        equontest::UseUnbalanceAim(window);
        manager.PlaneCount = planes;
        manager.UpdateRunSettings();
        manager.ResetRuns();
        // No speed check in these jobs: the balance runs are current.
        manager.SpeedCheckRun->State = ProcedureItemStateT::Discarded;
    }

    // The run's next run, appended as a finished stage appends it.
    BalanceRunT* Next(BalanceRunT* run) {
        manager.cxTreeList_Runs->SetFocusedNode(run->Node);
        if (manager.GetNextRun(run) == nullptr)
            manager.CreateNextRun();
        return dynamic_cast<BalanceRunT*>(manager.GetNextRun(run));
    }

    // Every revolution at f Hz, every plane in use its vibration.
    void Measure(BalanceRunT* run, const Complex vib[2], double f) {
        equontest::MeasurePlanes(window, run, vib, 10, f);
    }

    TcxTreeList& journey() { return *window.cxTreeList_Journey; }
    UnicodeString Text(TcxTreeListNode* node, TcxTreeListColumn* column) {
        return node->Texts(column->ItemIndex());
    }

    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;
};

// The speed view bound to a bare window.
struct SpeedT {
    SpeedT() {
        speed.Bind(&window);
        speed.MinSpeed = 5.0;
        speed.Deviation = 0.02;
    }
    TForm_Equon window;
    TFrame_Speed& speed = *window.Frame_Speed;
};

} // namespace journey_speed

TEST(JourneyTable, EveryBalanceRunGetsARowWithDashesInThePlanesInUse) {
    for (const int planes : {1, 2}) {
        SCOPED_TRACE(planes);
        journey_speed::JobT job(planes);
        BalanceRunT* initial = job.manager.Runs[0].get();
        BalanceRunT* test = job.Next(initial);
        ASSERT_NE(test, nullptr);
        BalanceRunT* last = planes == 2 ? job.Next(test) : test;
        BalanceRunT* check = job.Next(last);
        ASSERT_NE(check, nullptr);
        ASSERT_EQ(job.manager.Runs.size(), static_cast<std::size_t>(planes + 2));

        TForm_Equon& w = job.window;
        ASSERT_EQ(job.journey().Count(), static_cast<int>(job.manager.Runs.size()));
        for (std::size_t i = 0; i < job.manager.Runs.size(); ++i) {
            BalanceRunT* run = job.manager.Runs[i].get();
            SCOPED_TRACE(run->ShortCaption.ToUtf8());
            TcxTreeListNode* row = job.journey().Items(static_cast<int>(i));
            EXPECT_EQ(run->SecondNode, row);
            EXPECT_EQ(row->Data, static_cast<ProcedureItemT*>(run));
            EXPECT_EQ(job.Text(row, w.cxCol_RunName), run->Caption);
            EXPECT_EQ(job.Text(row, w.cxCol_RunShort), run->ShortCaption);
            EXPECT_EQ(job.Text(row, w.cxCol_Mass_1), "--");
            EXPECT_EQ(job.Text(row, w.cxCol_Vib_1), "--");
            EXPECT_EQ(job.Text(row, w.cxCol_Mass_2), planes == 2 ? "--" : "");
            EXPECT_EQ(job.Text(row, w.cxCol_Vib_2), planes == 2 ? "--" : "");
        }
        EXPECT_EQ(job.manager.Runs[0]->ShortCaption, "Ur");
        EXPECT_EQ(check->ShortCaption, "K1");

        // A new job: the old rows go with their runs.
        job.manager.ResetRuns();
        ASSERT_EQ(job.journey().Count(), 1);
        EXPECT_EQ(job.journey().Items(0), job.manager.Runs[0]->SecondNode);
    }
}

TEST(JourneyChart, VibrationPathFollowsTheMeasuredRunsAndResultsWaitForTheCalculation) {
    journey_speed::JobT job(1);
    TForm_Equon& w = job.window;
    TFrame_Journey& journey = *w.Frame_Journey_1;
    journey.SetChannel(w.Channels[0].get());
    journey.InitChart();

    BalanceRunT* initial = job.manager.Runs[0].get();
    const journey_speed::Complex v0[2] = {{0.02, 0.0}, {}};
    const journey_speed::Complex v1[2] = {{0.0, 0.05}, {}};
    const double f = 25.0;
    job.Measure(initial, v0, f);
    BalanceRunT* test = job.Next(initial);
    test->UAdd[0] = {0.0, 0.001};
    test->URem[0] = test->UAdd[0];
    test->Stages[0]->SetDone();

    // Velocity (kind 4, row 7): once integrated, RMS, in mm/s; the test
    // run is not measured yet, so the path ends at the initial run.
    w.MainParams.HistoryMeasurand = 4;
    journey.Rebuild();
    const TFrame_Unit& units = w.Frame_Unit;
    auto velocity = [&](const journey_speed::Complex& a) {
        return units.ToDisplayUnit(7, std::abs(a) / (2 * journey_speed::Pi * f) / std::sqrt(2.0));
    };
    ASSERT_EQ(journey.ResultSeries->Count(), 1);
    EXPECT_NEAR(journey.ResultSeries->YValue(0), velocity(v0[0]), 1e-9);
    EXPECT_NEAR(journey.ResultSeries->XValue(0), 90.0, 1e-9);
    EXPECT_EQ(journey.ResultSeries->Labels(0), "Ur");

    // The unbalance has no point while the job's phase is 1.
    w.MainParams.HistoryMeasurand = 1;
    journey.Rebuild();
    EXPECT_EQ(journey.ResultSeries->Count(), 0);

    job.Measure(test, v1, f);
    ASSERT_EQ(job.manager.GetCurrentRunPhase(), 2);
    w.MainParams.HistoryMeasurand = 4;
    journey.Rebuild();
    ASSERT_EQ(journey.ResultSeries->Count(), 2);
    EXPECT_NEAR(journey.ResultSeries->YValue(1), velocity(v1[0]), 1e-9);
    EXPECT_NEAR(journey.ResultSeries->XValue(1), 180.0, 1e-9);
    EXPECT_EQ(journey.ResultSeries->Labels(1), "TA");
    EXPECT_DOUBLE_EQ(journey.MaxRadius, velocity(v1[0]));

    // Now the unbalance: every run's calculated result, clockwise labels
    // drawing the points at minus their angles.
    w.MainParams.AngleDirMath = false;
    w.MainParams.HistoryMeasurand = 1;
    journey.SetAngleConvention();
    ASSERT_EQ(journey.ResultSeries->Count(), 2);
    for (int n = 0; n < 2; ++n) {
        const journey_speed::Complex u = job.manager.Runs[static_cast<std::size_t>(n)]->UAim[1][0];
        ASSERT_GT(std::abs(u), 0.0);
        EXPECT_NEAR(journey.ResultSeries->YValue(n), units.ToDisplayUnit(2, std::abs(u)),
                    1e-9 * units.ToDisplayUnit(2, std::abs(u)));
        double degrees = std::arg(u) * 180.0 / journey_speed::Pi;
        if (degrees < 0)
            degrees += 360.0;
        EXPECT_NEAR(journey.ResultSeries->XValue(n), -degrees, 1e-9);
    }
}

TEST(JourneyChart, ZoomingHalvesTheRangeAndTheToleranceShowsOnlyForTheAim) {
    journey_speed::JobT job(1);
    TForm_Equon& w = job.window;
    TFrame_Journey& journey = *w.Frame_Journey_1;
    journey.SetChannel(w.Channels[0].get());
    journey.InitChart();
    const journey_speed::Complex v0[2] = {{0.02, 0.01}, {}};
    job.Measure(job.manager.Runs[0].get(), v0, 25.0);
    w.MainParams.HistoryMeasurand = 4;
    w.MainParams.BalanceAim = 1;
    journey.ShowTolerance();
    EXPECT_FALSE(journey.ToleranceSeries->Active());
    journey.Rebuild();
    const double r = journey.MaxRadius;
    ASSERT_GT(r, 0.0);
    const TChartAxis& axis = *journey.Chart->LeftAxis();
    // The scale fits the range within one grid step (1, 2, 4, 5, 8).
    EXPECT_GE(axis.Maximum(), r);
    EXPECT_LT(axis.Maximum(), 2 * r);
    journey.cxButton_ZoomIn->Click();
    journey.cxButton_ZoomIn->Click();
    EXPECT_EQ(journey.ZoomFactor, 4.0);
    EXPECT_GE(axis.Maximum(), r / 4);
    EXPECT_LT(axis.Maximum(), r / 2);
    EXPECT_EQ(journey.ResultSeries->Count(), 1);
    journey.cxButton_ZoomOut->Click();
    EXPECT_GE(axis.Maximum(), r / 2);
    EXPECT_LT(axis.Maximum(), r);

    // The journey of the aim quantity shows the tolerance, which widens the
    // range when it is larger.
    w.MainParams.BalanceAim = 4;
    const double t = 0.001; // m/s
    w.Channels[0]->Frame_Tolerance->Tolerance.Value = t;
    journey.ZoomFactor = 1.0;
    journey.ShowTolerance();
    ASSERT_TRUE(journey.ToleranceSeries->Active());
    const double shown = w.Frame_Unit.ToDisplayUnit(7, t);
    ASSERT_GT(shown, r);
    EXPECT_DOUBLE_EQ(journey.ToleranceSeries->YValue(180), shown);
    EXPECT_GE(axis.Maximum(), shown);
    EXPECT_LT(axis.Maximum(), 2 * shown);
}

TEST(JourneyChart, PointsCarryFramedLabelsAndTheSelectedOneIsBold) {
    journey_speed::JobT job(1);
    TForm_Equon& w = job.window;
    TFrame_Journey& journey = *w.Frame_Journey_1;
    journey.SetChannel(w.Channels[0].get());
    journey.InitChart();
    BalanceRunT* initial = job.manager.Runs[0].get();
    const journey_speed::Complex v0[2] = {{0.02, 0.0}, {}};
    const journey_speed::Complex v1[2] = {{-0.01, 0.03}, {}};
    job.Measure(initial, v0, 25.0);
    BalanceRunT* test = job.Next(initial);
    test->UAdd[0] = {0.0, 0.001};
    test->Stages[0]->SetDone();
    job.Measure(test, v1, 25.0);
    w.MainParams.HistoryMeasurand = 4;
    journey.Rebuild();
    ASSERT_EQ(journey.ResultSeries->Count(), 2);
    journey.SelectPoint(1);
    journey.SelectPoint(5); // no such point: the selection stays
    EXPECT_EQ(journey.SelectedPoint, 1);

    TempDirT dir("journey");
    TForm form(nullptr);
    form.SetBounds(0, 0, 325, 322);
    journey.SetParent(&form);
    journey.SetAlign(alClient);
    const std::string png = dir.file("journey.png");
    ASSERT_TRUE(form.DrawToPng(UnicodeString(png.c_str())));
    if (const char* keep = std::getenv("PICTURES_PNG_DIR"))
        form.DrawToPng(UnicodeString((std::string(keep) + "/journey.png").c_str()));
    TBitmap bitmap;
    form.PaintTo(bitmap);
    const TPoint o = equontest::OriginInForm(journey.Chart);
    const TColor plane = w.Channels[0]->GetPlaneColor();
    // The zoom buttons sit at the chart's bottom corners.
    EXPECT_EQ(journey.cxButton_ZoomOut->Left(), journey.Chart->Left());
    EXPECT_EQ(journey.cxButton_ZoomIn->Left() + 40, journey.Chart->Left() + journey.Chart->Width());
    EXPECT_EQ(journey.cxButton_ZoomIn->Top() + 40, journey.Chart->Top() + journey.Chart->Height());
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        const int x = o.X + journey.ResultSeries->CalcXPos(n);
        const int y = o.Y + journey.ResultSeries->CalcYPos(n);
        // White inside the box around the point, framed in the plane's
        // colour (two pixels wide for the selected point).
        TFont font;
        font.Size = 10;
        if (n == 1)
            font.Style << fsBold;
        const TSize text =
            TextMeasurer::Instance().TextExtent(font, journey.ResultSeries->Labels(n));
        const int w2 = (text.cx + (text.cx & 1)) / 2;
        const int h2 = (text.cy + (text.cy & 1)) / 2;
        const int top = y - h2 - 2;
        const TRect edge{x - w2 + 1, top - 1, x + w2 - 1, top + 2};
        EXPECT_EQ(CountPixelsOfColour(bitmap, plane, edge), (n == 1 ? 2 : 1) * edge.Width());
        EXPECT_EQ(bitmap.Pixel(x - w2 - 1, y - h2), clWhite);
    }
    journey.SetParent(nullptr);
}

// Focusing a run in the journey list selects its point in both planes'
// journeys; a run without a point leaves the selection.
TEST(JourneyChart, TheFocusedJourneyRowSelectsItsRunsPoint) {
    journey_speed::JobT job(2);
    TForm_Equon& w = job.window;
    TFrame_Journey* views[2] = {w.Frame_Journey_1, w.Frame_Journey_2};
    BalanceRunT* initial = job.manager.Runs[0].get();
    const journey_speed::Complex v0[2] = {{0.02, 0.0}, {0.0, 0.01}};
    job.Measure(initial, v0, 25.0);
    BalanceRunT* test = job.Next(initial);
    test->UAdd[0] = {0.0, 0.001};
    test->Stages[0]->SetDone();
    const journey_speed::Complex v1[2] = {{-0.01, 0.03}, {0.01, 0.01}};
    job.Measure(test, v1, 25.0);
    BalanceRunT* second = job.Next(test);
    ASSERT_NE(second, nullptr);
    w.MainParams.HistoryMeasurand = 4;
    for (TFrame_Journey* view : views) {
        view->InitChart();
        view->Rebuild();
        ASSERT_EQ(view->ResultSeries->Count(), 2);
    }
    TcxTreeList& table = job.journey();
    ASSERT_EQ(table.Count(), 3);
    // A run not measured yet has no point: its row does not take the focus,
    // which stays on the row focused before.
    const struct {
        BalanceRunT* run;
        BalanceRunT* focused;
        int point;
    } cases[] = {{test, test, 1},
                 {initial, initial, 0},
                 {second, initial, 0},
                 {test, test, 1},
                 {second, test, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run->Caption.ToUtf8());
        ASSERT_NE(c.run->SecondNode, nullptr);
        table.SetFocusedNode(c.run->SecondNode);
        ASSERT_EQ(table.FocusedNode(), c.focused->SecondNode);
        for (TFrame_Journey* view : views)
            EXPECT_EQ(view->SelectedPoint, c.point);
    }
}

TEST(SpeedView, EvaluationGivesStatusAndDeviationByMonitorMode) {
    journey_speed::SpeedT s;
    TFrame_Speed& v = s.speed;
    v.RefSpeed = 25.0;
    const struct {
        int mode;
        double speed, min, mean, max, previousMean;
        int status;
        double bar;
    } cases[] = {
        // No speed and too slow: -100 % in the monitor modes.
        {1, 0.0, 0.0, 0.0, 0.0, 0.0, TFrame_Speed::NoSpeed, -100.0},
        {2, 3.0, 2.9, 3.0, 3.1, 0.0, TFrame_Speed::BelowMinimum, -100.0},
        {0, 0.0, 0.0, 0.0, 0.0, 0.0, TFrame_Speed::NoSpeed, 0.0},
        {0, 25.0, 20.0, 25.0, 30.0, 0.0, TFrame_Speed::SpeedGood, 0.0},
        // Against the reference: the larger departure, with its sign.
        {2, 25.1, 24.9, 25.0, 25.3, 0.0, TFrame_Speed::SpeedGood, 0.3 / 25.0 * 100.0},
        {2, 24.5, 24.0, 24.6, 25.3, 0.0, TFrame_Speed::NotStable, -1.0 / 25.0 * 100.0},
        // A tie takes max - ref; exactly the permitted 2 % is still good.
        {2, 25.0, 24.5, 25.0, 25.5, 0.0, TFrame_Speed::SpeedGood, 2.0},
        // Against the speed's own mean: rising negative, falling positive.
        {1, 25.0, 24.9, 25.0, 25.2, 24.0, TFrame_Speed::SpeedGood, -0.2 / 25.0 * 100.0},
        {1, 24.0, 23.0, 24.0, 24.2, 25.0, TFrame_Speed::NotStable, 1.0 / 24.0 * 100.0},
        {1, 24.0, 23.9, 24.0, 24.1, 24.0, TFrame_Speed::SpeedGood, 0.1 / 24.0 * 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " speed " << c.speed << " mean " << c.mean);
        v.SetMonitorMode(c.mode);
        v.PrevMeanSpeed = c.previousMean;
        v.VrBar_Diff->SetValue(0);
        const double values[4] = {c.speed, c.min, c.mean, c.max};
        EXPECT_EQ(v.EvaluateValues(values, true), c.status);
        EXPECT_NEAR(v.VrBar_Diff->Value(), c.bar, 1e-9);
        if (c.mode != 0) {
            EXPECT_EQ(v.VrBar_Diff->FillColor,
                      c.status == TFrame_Speed::SpeedGood ? clGreen : clRed);
            EXPECT_EQ(v.Label_Err->Caption(), FloatToStrF(c.bar, ffFixed, 4, 1) + " %");
        }
        if (c.mode == 1 && c.speed >= v.MinSpeed) {
            EXPECT_EQ(v.PrevMeanSpeed, c.mean);
        }
    }
    // The speed in the display unit: 1/min by default, Hz when chosen.
    const double values[4] = {25.0, 25.0, 25.0, 25.0};
    v.EvaluateValues(values, true);
    EXPECT_EQ(v.Panel_Actual->Caption(), DoubleToRpm(1500.0) + " 1/min");
    s.window.Frame_Unit.SetDisplayUnit(5, 1);
    v.EvaluateValues(values, true);
    EXPECT_EQ(v.Panel_Actual->Caption(), DoubleToHz(25.0) + " Hz");
    // Without a reference the deviation is no number: never a good speed.
    v.RefSpeed = 0.0;
    v.SetMonitorMode(2);
    EXPECT_EQ(v.EvaluateValues(values, false), TFrame_Speed::NotStable);
}

TEST(SpeedView, PausingNeedsTheParameterAndSizesTheView) {
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow);
        journey_speed::SpeedT s;
        TFrame_Speed& v = s.speed;
        s.window.MainParams.AllowPause = allow;
        EXPECT_EQ(v.Height(), 64);
        EXPECT_EQ(v.Panel_Actual->Caption(), BalancerTr("Aus"));
        v.SwitchOn(16.0);
        EXPECT_EQ(v.Height(), allow ? 112 : 64);
        EXPECT_EQ(v.cxButton_Pause->Visible(), allow);
        EXPECT_EQ(v.Label_Pause->Visible(), allow);
        EXPECT_EQ(v.IsPaused(), allow);
        EXPECT_EQ(v.Panel_Actual->Caption(), " -- ");
        EXPECT_TRUE(v.VrBar_Diff->Enabled());
        // No chain behind the endpoints: no data, no status.
        EXPECT_EQ(v.Evaluate(true), TFrame_Speed::NoData);
        const double good[4] = {25.0, 25.0, 25.0, 25.0};
        EXPECT_EQ(v.EvaluateValues(good, false),
                  allow ? TFrame_Speed::Paused : TFrame_Speed::SpeedGood);
        v.cxButton_Record->Click();
        EXPECT_EQ(v.EvaluateValues(good, false), TFrame_Speed::SpeedGood);
        v.cxButton_Pause->Click();
        EXPECT_EQ(v.EvaluateValues(good, false),
                  allow ? TFrame_Speed::Paused : TFrame_Speed::SpeedGood);
        v.SetMonitorMode(1);
        v.EvaluateValues(good, true);
        v.SwitchOff();
        EXPECT_EQ(v.Height(), 64);
        EXPECT_FALSE(v.cxButton_Pause->Visible());
        EXPECT_EQ(v.VrBar_Diff->Value(), 0.0);
        EXPECT_FALSE(v.VrBar_Diff->Enabled());
        EXPECT_EQ(v.Label_Err->Caption(), " -- ");
        EXPECT_EQ(v.Panel_Actual->Caption(), BalancerTr("Aus"));
    }
}

TEST(SpeedView, MonitorModesShowTheReferenceAndTheRangeFollowsTheDeviation) {
    journey_speed::SpeedT s;
    TFrame_Speed& v = s.speed;
    const double values[4] = {25.0, 24.8, 25.0, 25.1};
    v.EvaluateValues(values, false);
    v.TakeReference();
    EXPECT_EQ(v.RefSpeed, 25.0);
    EXPECT_FALSE(v.HasReference());
    v.SetHaveReference();
    EXPECT_TRUE(v.HasReference());
    const struct {
        int mode;
        bool info;
        bool set;
        const char* text;
    } modes[] = {{0, false, false, "--"}, {1, true, false, "--"}, {2, true, true, "1500 1/min"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        v.SetMonitorMode(m.mode);
        EXPECT_EQ(v.Panel_AdditionalInfo->Visible(), m.info);
        EXPECT_EQ(v.Panel_Set->Visible(), m.set);
        EXPECT_EQ(v.Label_Set->Visible(), m.set);
        EXPECT_EQ(v.Panel_Set->Caption(),
                  m.mode == 2 ? DoubleToRpm(1500.0) + " 1/min" : UnicodeString(m.text));
    }
    v.VrBar_Diff->SetValue(-1.5);
    v.SetDeviationRange(4.0);
    EXPECT_EQ(v.VrBar_Diff->MinValue(), -6.0);
    EXPECT_EQ(v.VrBar_Diff->MaxValue(), 6.0);
    EXPECT_EQ(v.VrBar_Diff->Marker1.Position, -4.0);
    EXPECT_EQ(v.VrBar_Diff->Marker2.Position, 4.0);
    EXPECT_EQ(v.VrBar_Diff->Step(), 2.0);
    EXPECT_EQ(v.VrBar_Diff->Value(), -1.5);
    // The bar fills from its middle towards the deviation.
    EXPECT_TRUE(v.VrBar_Diff->Bidirectional);
    const TRect fill = v.VrBar_Diff->FillRect();
    const TRect bar = v.VrBar_Diff->BarRect();
    EXPECT_NEAR(fill.Right, bar.Left + bar.Width() / 2.0, 1.0);
    EXPECT_NEAR(fill.Left, bar.Left + bar.Width() * 4.5 / 12.0, 1.0);

    // The keys of the history file, read back with either separator; a
    // missing key keeps the value.
    v.RefSpeed = 25.5;
    v.SetMonitorMode(2);
    TStringList lines;
    v.WriteConfig(&lines);
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines[1], "HaveRefSpeed=1");
    EXPECT_EQ(lines[2], "SpeedMonitorMode=2");
    ConfigIOT written(&lines);
    journey_speed::SpeedT other;
    other.speed.ReadConfig(&written);
    EXPECT_EQ(other.speed.RefSpeed, 25.5);
    EXPECT_TRUE(other.speed.HasReference());
    EXPECT_EQ(other.speed.SpeedMonitorMode, 2);
    for (const char* text : {"RefSpeed=12.25", "RefSpeed=12,25"}) {
        TStringList file;
        file.Add(text);
        ConfigIOT config(&file);
        other.speed.ReadConfig(&config);
        EXPECT_EQ(other.speed.RefSpeed, 12.25) << text;
        EXPECT_TRUE(other.speed.HasReference());
        EXPECT_EQ(other.speed.SpeedMonitorMode, 2);
    }
}

// The limits the user edits while the view is on judge the next speed: the
// permitted deviation and the minimum speed typed into the window's editors.
TEST(SpeedView, EditedLimitsJudgeTheNextSpeed) {
    journey_speed::SpeedT s;
    TFrame_Speed& v = s.speed;
    TForm_Equon& w = s.window;
    v.RefSpeed = 25.0;
    v.SetMonitorMode(2);
    // The editors in their display units and limits.
    w.MainParams.ShowUnitEdits();
    // 1.2 Hz above the reference: 4.8 %.
    const double values[4] = {25.0, 24.9, 25.0, 26.2};
    ASSERT_NEAR((values[3] - v.RefSpeed) / v.RefSpeed * 100.0, 4.8, 1e-9);
    const struct {
        VAzNumEdit* edit;
        const char* text;
        int status;
    } cases[] = {
        {w.VrNumEdit_SpeedDeviation, "5", TFrame_Speed::SpeedGood},
        {w.VrNumEdit_SpeedDeviation, "4", TFrame_Speed::NotStable},
        {w.VrNumEdit_SpeedDeviation, "6", TFrame_Speed::SpeedGood},
        // The minimum speed in 1/min: 1800 1/min is 30 Hz, 1200 1/min 20 Hz.
        {w.VrNumEdit_MinSpeed, "1800", TFrame_Speed::BelowMinimum},
        {w.VrNumEdit_MinSpeed, "1200", TFrame_Speed::SpeedGood},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edit->Name().ToUtf8()) + " " + c.text);
        c.edit->SetEnabled(true);
        equontest::Type(c.edit, c.text);
        EXPECT_EQ(v.EvaluateValues(values, true), c.status);
    }
    EXPECT_DOUBLE_EQ(w.MainParams.MinSpeed, 20.0);
    EXPECT_DOUBLE_EQ(w.MainParams.SpeedDeviation, 6.0);
}

TEST(SpeedView, TheJobTellsTheViewAboutItsReferenceSpeed) {
    journey_speed::JobT job(1);
    TForm_Equon& w = job.window;
    TFrame_Speed& speed = *w.Frame_Speed;
    speed.Bind(&w);
    BalanceRunT* initial = job.manager.Runs[0].get();
    // A measurement given up without values: monitoring starts afresh.
    speed.RefSpeed = 30.0;
    speed.SetHaveReference();
    speed.SetMonitorMode(2);
    initial->StartMeasurement();
    initial->StopMeasurement();
    ASSERT_EQ(initial->GetStage(1)->State, ProcedureItemStateT::Pending);
    EXPECT_EQ(speed.SpeedMonitorMode, 1);
    EXPECT_FALSE(speed.HasReference());
    EXPECT_EQ(speed.RefSpeed, 0.0);
    // A complete measurement keeps the reference.
    const journey_speed::Complex v[2] = {{0.02, 0.0}, {}};
    job.Measure(initial, v, 25.0);
    ASSERT_EQ(initial->GetStage(1)->State, ProcedureItemStateT::Done);
    EXPECT_TRUE(speed.HasReference());
    // The speed check's measurement shows no deviation.
    SpeedCheckRunT* check = dynamic_cast<SpeedCheckRunT*>(job.manager.SpeedCheckRun.get());
    ASSERT_NE(check, nullptr);
    check->GetStage(0)->SetDone();
    ASSERT_NE(check->MeasurementPanel, nullptr);
    speed.SetMonitorMode(2);
    check->MeasurementPanel->Show();
    EXPECT_EQ(speed.SpeedMonitorMode, 0);
    EXPECT_FALSE(speed.Panel_AdditionalInfo->Visible());
    // A new job forgets it.
    speed.RefSpeed = 25.0;
    job.manager.ResetRuns();
    EXPECT_FALSE(speed.HasReference());
    EXPECT_EQ(speed.RefSpeed, 0.0);
}

namespace journey_speed {

// The balancing window on the instrument rig; the speed from input 0's
// trigger line, high for the first half of each revolution.
class SpeedRig : public equontest::RigT<> {
public:
    using InstrumentRigT::InstrumentRigT;
    void SetRevolution(std::int64_t samples) {
        device.SetTrigger(0, [samples](std::int64_t i) { return i % samples < samples / 2; });
        form->Channels[0]->GetInput24()->ChangeInput(0);
        form->TriggerInput->ChangeInput(0);
    }
};

} // namespace journey_speed

TEST(SpeedView, MeasuresTheShaftSpeedFromTheTriggerLine) {
    // 300 samples a revolution at 12 kHz: 40 Hz.
    journey_speed::SpeedRig rig;
    rig.SetRevolution(300);
    TForm_Equon& window = *rig.form;
    TFrame_Speed& speed = *window.Frame_Speed;
    // The window bound the view at its initialisation and switches it on
    // and off with the measurement, here of the job's initial run.
    ASSERT_NE(equontest::StartJobsInitialRun(window), nullptr);
    window.SetEditFinished(true);
    ASSERT_EQ(rig.SwitchOn(), 0);
    for (VAZEndpoint* endpoint : speed.Endpoints) {
        ASSERT_NE(endpoint, nullptr);
        ASSERT_NE(endpoint->GetParent(), nullptr);
    }
    // A reference 1 % above the speed, kept by the measurement control: the
    // deviation is -1/1.01 %.
    speed.RefSpeed = 40.4;
    speed.SetHaveReference();
    speed.SetMonitorMode(2);
    rig.Run(3.0);
    // The steady speed started the settling with the reference kept.
    EXPECT_GE(window.MeasurementState, 3);
    EXPECT_DOUBLE_EQ(speed.RefSpeed, 40.4);
    ASSERT_EQ(speed.Evaluate(true), TFrame_Speed::SpeedGood);
    for (int i = 0; i < TFrame_Speed::EndpointCount; ++i)
        EXPECT_NEAR(speed.Values[i], 40.0, 1e-6) << i;
    EXPECT_NEAR(speed.VrBar_Diff->Value(), (40.0 - 40.4) / 40.4 * 100.0, 1e-4);
    EXPECT_EQ(speed.Panel_Actual->Caption(), DoubleToRpm(2400.0) + " 1/min");
    // The permitted deviation below 1 %: no stable speed.
    speed.Deviation = 0.005;
    EXPECT_EQ(speed.Evaluate(false), TFrame_Speed::NotStable);
    window.SwitchOff();
    for (VAZEndpoint* endpoint : speed.Endpoints)
        EXPECT_EQ(endpoint->GetParent(), nullptr);
    EXPECT_EQ(speed.Panel_Actual->Caption(), BalancerTr("Aus"));
    // Switched on twice, the view keeps one chain: switching off frees the
    // endpoints of every chain (a second chain used to leave them in the
    // first).
    ASSERT_EQ(rig.SwitchOn(), 0);
    speed.SwitchOn(10.0);
    window.SwitchOff();
    for (VAZEndpoint* endpoint : speed.Endpoints)
        EXPECT_EQ(endpoint->GetParent(), nullptr);
}

// Each plane's journey chart belongs to its channel from the start; a
// measurement panel shown monitors the speed against a known reference.
TEST(SpeedView, ThePlanesJourneysAndTheMeasurementPanelAreBound) {
    TForm_Equon window;
    const struct {
        TFrame_Journey* journey;
        int plane;
        const char* letter;
    } cases[] = {{window.Frame_Journey_1, 0, "A"}, {window.Frame_Journey_2, 1, "B"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        EXPECT_EQ(c.journey->Channel, window.Channels[c.plane].get());
        EXPECT_EQ(window.Channels[c.plane]->Frame_Journey, c.journey);
        EXPECT_EQ(c.journey->GroupBox->Caption(),
                  BalancerTr("Schwingungsvektoren in Ebene ") + c.letter);
    }
    journey_speed::JobT job(1);
    TFrame_Speed& speed = *job.window.Frame_Speed;
    speed.Bind(&job.window);
    BalanceRunT* initial = job.manager.Runs[0].get();
    TFrame_MainPanel* panel = initial->GetStage(1)->MainPanel.get();
    ASSERT_NE(panel, nullptr);
    panel->Show();
    EXPECT_EQ(speed.SpeedMonitorMode, 1);
    speed.RefSpeed = 25.0;
    speed.SetHaveReference();
    panel->Show();
    EXPECT_EQ(speed.SpeedMonitorMode, 2);
    EXPECT_TRUE(speed.Panel_Set->Visible());
}
