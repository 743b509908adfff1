// The planes' vibration views of a measuring balance run: the mean vector
// as text and pointer, the thinned scatter of the single vectors, the
// status bar, and the scatter panel a test run raises when its test mass
// changed the vibration too little. PICTURES_PNG_DIR keeps the picture.
#include "Buttons.h"
#include "Chart.h"
#include "Formathelper.h"
#include "ListCtrls.h"
#include "CategoryPanels.h"
#include "Menus.h"
#include "PictureCheck.h"
#include "RunManager.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_Cal.h"
#include "TFrame_MainPanelBalanceMeasurement.h"
#include "TFrame_MainPanelTestSetup.h"
#include "TFrame_SigmaError.h"
#include "TFrame_Vibration.h"
#include "TempDir.h"
#include "TreeList.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace vibview {

using Complex = std::complex<double>;
constexpr double Pi = std::numbers::pi;

// A one-plane job whose runs are measured through the acquisition road:
// one revolution at f Hz per value, four values a cycle.
struct Job {
    Job() {
        // The measurement panels fill their work area: the views get their
        // size from it.
        // The window places its areas in a group on its page: here the
        // group is 600 px wide, the area 342 px high below its header.
        window.CategoryPanelGroup_Measurement->SetAlign(alNone);
        window.CategoryPanelGroup_Measurement->SetBounds(0, 0, 600, 800);
        window.CategoryPanel_Measurement->SetBounds(
            0, 0, 600, 342 + window.CategoryPanelGroup_Measurement->HeaderHeight());
        manager.PlaneCount = 1;
        manager.UpdateRunSettings();
        manager.ResetRuns();
        initial = manager.Runs[0].get();
        // No speed check: the initial run is the current run.
        manager.SpeedCheckRun->SetDiscarded();
    }

    static TFrame_MainPanelBalanceMeasurement* Panel(BalanceRunT* run) {
        return dynamic_cast<TFrame_MainPanelBalanceMeasurement*>(run->GetStage(1)->MainPanel.get());
    }
    TFrame_Vibration& ViewA(BalanceRunT* run) { return *Panel(run)->Frame_Vibration1; }

    // Starts the measurement and feeds the values; the window switches off
    // by itself once `rounds` values are in.
    void Measure(BalanceRunT* run, const std::vector<Complex>& values, int rounds,
                 double f = 25.0) {
        window.VrNumEdit_Rounds->SetValue(rounds);
        run->StartMeasurement();
        window.MeasurementState = 4;
        Feed(run, values, f);
    }
    void Feed(BalanceRunT* run, const std::vector<Complex>& values, double f = 25.0) {
        EquonChannel* channel = window.GetVibChannel(0);
        for (std::size_t i = 0; i < values.size() && window.MeasurementState == 4; i += 4) {
            for (std::size_t k = i; k < i + 4 && k < values.size(); ++k) {
                run->RevFrequencies.push_back(f);
                run->Speed.Mean.Mean += f;
                run->Speed.Mean.Count += 1;
                channel->NewValues.push_back(values[k]);
            }
            run->ProcessVibration();
        }
    }

    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;
    BalanceRunT* initial = nullptr;
};

// Values scattered around a mean: m + r·e^(i·2πk/7)·(k mod 3)/2.
std::vector<Complex> Scatter(Complex m, double r, int n) {
    std::vector<Complex> v;
    for (int k = 0; k < n; ++k)
        v.push_back(m + std::polar(r * (k % 3) / 2.0, 2.0 * Pi * k / 7.0));
    return v;
}

Complex Mean(const std::vector<Complex>& v) {
    Complex s;
    for (const Complex& x : v)
        s += x;
    return s / static_cast<double>(v.size());
}

// The grid cell where the spread stamps a record's disc (its top left
// corner), by the thinning rule: scale = largest raw magnitude / pixel
// radius, G = 2 (7 + radius) rows.
struct Cell {
    int Column;
    int Row;
};
Cell CellOf(Complex v, double largest, int radius) {
    const double s = largest / radius;
    const int g = 2 * (7 + radius);
    return {static_cast<int>(std::trunc(v.real() / s + 128.0)),
            static_cast<int>(std::trunc(v.imag() / s + g / 2))};
}

} // namespace vibview

TEST(VibrationView, ShowsTheRunsMeanVectorAsTextAndPointer) {
    vibview::Job job;
    // Velocity, peak: one integration, no RMS factor.
    job.window.ComboBox_VibQuantity->SetItemIndex(1);
    job.window.MainParams.VibMagParameter = 1;
    const std::vector<vibview::Complex> values =
        vibview::Scatter(std::polar(0.8, 40.0 * vibview::Pi / 180.0), 0.1, 12);
    job.Measure(job.initial, values, 12);
    ASSERT_EQ(job.initial->GetStage(1)->State, ProcedureItemStateT::Done);

    TFrame_Vibration& view = job.ViewA(job.initial);
    // Mean velocity = mean acceleration · i / (2π f).
    const vibview::Complex velocity =
        vibview::Mean(values) * vibview::Complex(0, 1) / (2.0 * vibview::Pi * 25.0);
    const double magnitude = job.window.Frame_Unit.ToDisplayUnit(7, std::abs(velocity));
    const double degrees = std::arg(velocity) * 180.0 / vibview::Pi;
    EXPECT_EQ(view.Panel_Mag->Caption(),
              DoubleToAmp(magnitude) + " " + job.window.Frame_Unit.GetUnitName(7));
    EXPECT_EQ(view.Panel_Ang->Caption(),
              DoubleToDeg(job.window.Frame_Unit.ToDisplayUnit(4, std::arg(velocity))) + " " +
                  job.window.Frame_Unit.GetUnitName(4));
    // Without the spread the pointer has radius 1 on the fixed axis.
    ASSERT_EQ(view.VibVectorSeries->Count(), 2);
    EXPECT_EQ(view.VibVectorSeries->YValue(0), 0.0);
    EXPECT_NEAR(view.VibVectorSeries->XValue(1), degrees, 1e-9);
    EXPECT_EQ(view.VibVectorSeries->YValue(1), 1.0);
    EXPECT_EQ(view.Chart->LeftAxis()->Maximum(), 1.0);

    // Clockwise labels: the chart angle is negated.
    job.window.MainParams.AngleDirMath = false;
    job.Panel(job.initial)->AngleConventionChanged(0);
    EXPECT_NEAR(view.VibVectorSeries->XValue(1), -degrees, 1e-9);

    // With the spread the pointer shows its true magnitude on an axis up
    // to the largest single vector.
    view.cxButton_Spread->Click();
    ASSERT_TRUE(view.cxButton_Spread->Down());
    EXPECT_TRUE(view.SpreadSeries->Active());
    EXPECT_NEAR(view.VibVectorSeries->YValue(1), magnitude, 1e-12);
    double largest = 0.0;
    for (const vibview::Complex& v : values)
        largest = std::max(largest, std::abs(v));
    EXPECT_NEAR(view.Chart->LeftAxis()->Maximum(),
                job.window.Frame_Unit.ToDisplayUnit(7, largest / (2.0 * vibview::Pi * 25.0)),
                1e-12);
    // Switched off again: axis back to 0..1, pointer at radius 1.
    view.cxButton_Spread->Click();
    EXPECT_FALSE(view.SpreadSeries->Active());
    EXPECT_EQ(view.Chart->LeftAxis()->Maximum(), 1.0);
    EXPECT_EQ(view.VibVectorSeries->YValue(1), 1.0);
}

TEST(VibrationView, AnOpenOrDiscardedMeasurementShowsZeroAndAnEmptyChart) {
    vibview::Job job;
    TFrame_Vibration& view = job.ViewA(job.initial);
    const UnicodeString zeroMag = "0 " + job.window.Frame_Unit.GetUnitName(8);
    const UnicodeString zeroAng = "0 " + job.window.Frame_Unit.GetUnitName(4);
    job.Panel(job.initial)->RefreshPlanes();
    EXPECT_EQ(view.Panel_Mag->Caption(), zeroMag);
    EXPECT_EQ(view.Panel_Ang->Caption(), zeroAng);

    view.cxButton_Spread->Click();
    job.Measure(job.initial, vibview::Scatter(vibview::Complex(1, 1), 0.2, 8), 8);
    EXPECT_GT(view.SpreadSeries->Count(), 0);
    job.initial->GetStage(1)->SetDiscarded();
    job.Panel(job.initial)->RefreshPlanes();
    EXPECT_EQ(view.Panel_Mag->Caption(), zeroMag);
    EXPECT_EQ(view.Panel_Ang->Caption(), zeroAng);
    EXPECT_EQ(view.SpreadSeries->Count(), 0);
    ASSERT_EQ(view.VibVectorSeries->Count(), 2);
    EXPECT_EQ(view.VibVectorSeries->YValue(1), 0.0);
    EXPECT_EQ(view.Chart->LeftAxis()->Maximum(), 1.0);
}

TEST(VibrationView, AZeroVectorStaysAtTheCentreAndStampsNothing) {
    vibview::Job job;
    TFrame_Vibration& view = job.ViewA(job.initial);
    job.Measure(job.initial, std::vector<vibview::Complex>(8), 8);
    EXPECT_EQ(view.VibVectorSeries->YValue(1), 0.0);
    // With the spread the scale is 0: no record has a finite cell.
    view.cxButton_Spread->Click();
    EXPECT_EQ(view.VibVectorSeries->YValue(1), 0.0);
    EXPECT_TRUE(view.DrawnRecords.empty());
    EXPECT_EQ(view.SpreadSeries->Count(), 0);
    EXPECT_EQ(view.Chart->LeftAxis()->Maximum(), 1.0);
}

TEST(VibrationView, SpreadStampsEachRecordsDiscAndDrawsOnlyNewDots) {
    vibview::Job job;
    TFrame_Vibration& view = job.ViewA(job.initial);
    view.cxButton_Spread->Click();
    // Records: the largest one, a copy of it, one a few pixels away, one on
    // the opposite side; then many copies of the first.
    const vibview::Complex a(0.6, 0.8), near(0.6, 0.74), far(-0.3, -0.5);
    std::vector<vibview::Complex> values = {a, a, near, far};
    for (int k = 0; k < 996; ++k)
        values.push_back(a);
    job.Measure(job.initial, values, 1000);
    ASSERT_EQ(job.initial->GetStage(1)->State, ProcedureItemStateT::Done);

    const int radius = view.PixelRadius;
    ASSERT_GT(radius, 20);
    EXPECT_EQ(radius, std::min(view.VibVectorSeries->XRadius(), view.VibVectorSeries->YRadius()));
    EXPECT_EQ(static_cast<int>(view.Grid.size()), 2 * (7 + radius));
    // Only records that add pixels are drawn: the copies add none.
    EXPECT_EQ(view.DrawnRecords, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(view.SpreadSeries->Count(), 3);
    // Each disc lies in the grid where the rule puts it: its centre row
    // full 7 wide, its top row 3 wide.
    for (const vibview::Complex& v : {a, near, far}) {
        const vibview::Cell c = vibview::CellOf(v, std::abs(a), radius);
        SCOPED_TRACE(c.Column);
        for (int dx = 0; dx < 7; ++dx)
            EXPECT_TRUE(view.GridBit(c.Row + 3, c.Column + dx));
        EXPECT_FALSE(view.GridBit(c.Row, c.Column + 1));
        EXPECT_TRUE(view.GridBit(c.Row, c.Column + 2));
        EXPECT_TRUE(view.GridBit(c.Row, c.Column + 4));
        EXPECT_FALSE(view.GridBit(c.Row, c.Column + 5));
    }
    // Nothing else: the grid holds exactly the three discs' 37 cells each.
    int set = 0;
    for (int r = 0; r < static_cast<int>(view.Grid.size()); ++r)
        for (int c = 0; c < 256; ++c)
            set += view.GridBit(r, c) ? 1 : 0;
    const vibview::Cell ca = vibview::CellOf(a, std::abs(a), radius);
    const vibview::Cell cn = vibview::CellOf(near, std::abs(a), radius);
    ASSERT_GE(ca.Row - cn.Row, 7) << "the discs must not overlap for this count";
    EXPECT_EQ(set, 3 * 37);
    // The drawn points are the records' vectors in the display quantity.
    const double degrees = std::arg(far) * 180.0 / vibview::Pi + 360.0;
    EXPECT_NEAR(view.SpreadSeries->XValue(2), degrees, 1e-9);
    EXPECT_NEAR(view.SpreadSeries->YValue(2),
                job.window.Frame_Unit.ToDisplayUnit(8, std::abs(far) / std::sqrt(2.0)), 1e-12);
}

TEST(VibrationView, SpreadRescalesOnlyWhenTheLargestVectorChangesNoticeably) {
    vibview::Job job;
    TFrame_Vibration& view = job.ViewA(job.initial);
    view.cxButton_Spread->Click();
    std::vector<vibview::Complex> values = {vibview::Complex(1, 0), vibview::Complex(0, 0.5)};
    job.Measure(job.initial, values, 40);
    const double scale = view.SpreadScale;
    EXPECT_EQ(view.DrawnRecords, (std::vector<int>{0, 1}));
    // 0.05 % larger: the axis and the scale stay, only the new record is
    // thinned (it lies on the first one's pixels).
    job.Feed(job.initial, {vibview::Complex(1.0005, 0), vibview::Complex(1.0005, 0),
                           vibview::Complex(1.0005, 0), vibview::Complex(1.0005, 0)});
    EXPECT_EQ(view.SpreadScale, scale);
    EXPECT_EQ(view.ProcessedRecords, 6);
    EXPECT_EQ(view.DrawnRecords, (std::vector<int>{0, 1}));
    // Twice as large: a new scale and every record thinned again from the
    // first; the first record now lies half way out.
    job.Feed(job.initial, {vibview::Complex(-2, 0), vibview::Complex(-2, 0),
                           vibview::Complex(-2, 0), vibview::Complex(-2, 0)});
    EXPECT_NEAR(view.SpreadScale, 2.0 / view.PixelRadius, 1e-15);
    EXPECT_EQ(view.DrawnRecords, (std::vector<int>{0, 1, 6}));
    EXPECT_EQ(view.ProcessedRecords, 10);
    const vibview::Cell first = vibview::CellOf({1, 0}, 2.0, view.PixelRadius);
    EXPECT_TRUE(view.GridBit(first.Row + 3, first.Column + 3));
}

TEST(VibrationView, StatusBarShowsInputStatesWhileSwitchedOn) {
    vibview::Job job;
    TFrame_Vibration& view = job.ViewA(job.initial);
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 342);
    view.SetParent(&form);
    view.SetAlign(alClient);
    const TRect under = view.StatusBar->PanelRect(2);
    const auto pixel = [&](const TRect& r) {
        TBitmap bitmap;
        form.PaintTo(bitmap);
        TPoint p{0, 0};
        for (const TControl* c = view.StatusBar; c && c->Parent(); c = c->Parent()) {
            p.X += c->Left();
            p.Y += c->Top();
        }
        return bitmap.Pixel(p.X + r.Left + 2, p.Y + r.Top + 2);
    };
    EquonChannel& channel = *job.window.Channels[0];
    channel.GetInput24()->SetUnderload(true);
    // Switched off, an underload shows no warning colour.
    EXPECT_NE(pixel(under), clYellow);
    job.window.SwitchedOn = true;
    EXPECT_EQ(pixel(under), clYellow);
    channel.GetInput24()->SetOverload(true);
    EXPECT_EQ(pixel(view.StatusBar->PanelRect(3)), clRed);
    // An invalid channel marks the gain panel red.
    EXPECT_NE(pixel(view.StatusBar->PanelRect(1)), clRed);
    channel.SetValid(false);
    EXPECT_EQ(pixel(view.StatusBar->PanelRect(1)), clRed);
    EXPECT_EQ(pixel(view.StatusBar->PanelRect(0)), clRed);
    job.window.SwitchedOn = false;
    view.SetParent(job.Panel(job.initial));
}

namespace vibview {

// Records which controls asked to be drawn again.
struct RepaintRecorder : TFormDisplay {
    void ControlInvalidated(TControl* control) override { invalidated.push_back(control); }
    void FormVisibilityChanged(TForm*) override {}
    void ControlDestroyed(TControl*) override {}
    std::vector<TControl*> invalidated;
};

} // namespace vibview

// While the plane's input flashes, its input and gain panels are yellow
// whatever the instrument's state; when it stops they follow the input's
// validity again. A change of the phase has the plane's status bar redrawn.
TEST(VibrationView, AFlashingInputLightsTheInputAndGainPanels) {
    vibview::Job job;
    TFrame_Vibration& view = job.ViewA(job.initial);
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 342);
    view.SetParent(&form);
    view.SetAlign(alClient);
    const TColor frame = ColorToRGB(view.Color());
    const auto pixel = [&](int panel) {
        TBitmap bitmap;
        form.PaintTo(bitmap);
        TPoint p{0, 0};
        for (const TControl* c = view.StatusBar; c && c->Parent(); c = c->Parent()) {
            p.X += c->Left();
            p.Y += c->Top();
        }
        const TRect r = view.StatusBar->PanelRect(panel);
        return bitmap.Pixel(p.X + r.Left + 2, p.Y + r.Top + 2);
    };
    EquonChannel& channel = *job.window.Channels[0];
    // The base flashes a channel through its own interface.
    InstrumentChannelT& base = channel;
    const struct {
        const char* name;
        bool switchedOn, valid, flash;
        TColor input, gain;
    } cases[] = {
        {"off, valid, flashing", false, true, true, clYellow, clYellow},
        {"on, invalid, flashing", true, false, true, clYellow, clYellow},
        {"on, invalid, dark", true, false, false, clRed, clRed},
        {"on, valid, dark", true, true, false, frame, frame},
        {"off, invalid, dark", false, false, false, frame, frame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        job.window.SwitchedOn = c.switchedOn;
        channel.SetValid(c.valid);
        base.FlashCallback(c.flash);
        EXPECT_EQ(pixel(0), c.input);
        EXPECT_EQ(pixel(1), c.gain);
        // Under- and overload panels do not flash.
        EXPECT_EQ(pixel(2), frame);
        EXPECT_EQ(pixel(3), frame);
    }

    vibview::RepaintRecorder recorder;
    TFormDisplay* const display = FormDisplay;
    FormDisplay = &recorder;
    base.FlashCallback(true);
    const bool redrawn =
        std::count(recorder.invalidated.begin(), recorder.invalidated.end(), view.StatusBar) > 0;
    recorder.invalidated.clear();
    base.FlashCallback(true);
    const bool redrawnAgain =
        std::count(recorder.invalidated.begin(), recorder.invalidated.end(), view.StatusBar) > 0;
    // Plane B's view of the same run is not told.
    base.FlashCallback(false);
    const bool otherPlane = std::count(recorder.invalidated.begin(), recorder.invalidated.end(),
                                       job.Panel(job.initial)->Frame_Vibration2->StatusBar) > 0;
    FormDisplay = display;
    EXPECT_TRUE(redrawn);
    EXPECT_FALSE(redrawnAgain) << "an unchanged phase needs no redraw";
    EXPECT_FALSE(otherPlane);
    job.window.SwitchedOn = false;
    view.SetParent(job.Panel(job.initial));
}

TEST(VibrationView, TestRunThatBarelyMovesTheVibrationOffersTheScatterPanel) {
    vibview::Job job;
    job.Measure(job.initial, vibview::Scatter(vibview::Complex(1, 0), 0.3, 20), 20);
    for (int k = job.initial->FirstStage; k <= job.initial->LastStage; ++k)
        if (RunStageT* stage = job.initial->GetStage(k);
            stage && stage->State != ProcedureItemStateT::Done)
            stage->SetDone();
    if (job.manager.Runs.size() < 2) {
        job.manager.cxTreeList_Runs->SetFocusedNode(job.initial->Node);
        job.manager.CreateNextRun();
    }
    ASSERT_GE(job.manager.Runs.size(), 2u);
    auto* test = dynamic_cast<TestBalanceRunT*>(job.manager.Runs[1].get());
    ASSERT_NE(test, nullptr);
    test->UAdd[0] = vibview::Complex(0, 0.01);
    test->GetStage(0)->SetDone();
    TFrame_SigmaError& panel = *job.window.Frame_SigmaError;
    // The mean moved by 0.01 against spreads of about 0.05 each: too small.
    job.Measure(test, vibview::Scatter(vibview::Complex(1.01, 0), 0.3, 20), 20);
    ASSERT_EQ(test->GetStage(1)->State, ProcedureItemStateT::Done);
    EXPECT_EQ(panel.Run, test);
    EXPECT_EQ(test->CalculationResult, 3);

    // Repeat: the measurement is discarded and its row focused.
    panel.Button_Repeat->Click();
    EXPECT_EQ(test->GetStage(1)->State, ProcedureItemStateT::Discarded);
    EXPECT_EQ(job.manager.cxTreeList_Runs->FocusedNode(), test->GetStage(1)->Node);

    // Measured again with the test mass on: separated, calculated, no panel.
    panel.SetRun(nullptr);
    job.Measure(test, vibview::Scatter(vibview::Complex(1, 1), 0.3, 20), 20);
    EXPECT_EQ(panel.Run, nullptr);
    EXPECT_NE(test->CalculationResult, 3);
}

TEST(VibrationView, IgnoringTheWarningCalculatesTheRun) {
    vibview::Job job;
    job.Measure(job.initial, vibview::Scatter(vibview::Complex(1, 0), 0.3, 20), 20);
    for (int k = job.initial->FirstStage; k <= job.initial->LastStage; ++k)
        if (RunStageT* stage = job.initial->GetStage(k);
            stage && stage->State != ProcedureItemStateT::Done)
            stage->SetDone();
    if (job.manager.Runs.size() < 2) {
        job.manager.cxTreeList_Runs->SetFocusedNode(job.initial->Node);
        job.manager.CreateNextRun();
    }
    auto* test = dynamic_cast<TestBalanceRunT*>(job.manager.Runs[1].get());
    ASSERT_NE(test, nullptr);
    test->UAdd[0] = vibview::Complex(0, 0.01);
    test->GetStage(0)->SetDone();
    job.Measure(test, vibview::Scatter(vibview::Complex(1.01, 0.01), 0.3, 20), 20);
    TFrame_SigmaError& panel = *job.window.Frame_SigmaError;
    ASSERT_EQ(panel.Run, test);
    ASSERT_EQ(test->CalculationResult, 3);
    panel.Button_IgnoreAndContinue->Click();
    EXPECT_NE(test->CalculationResult, 3);
    EXPECT_EQ(test->GetStage(1)->State, ProcedureItemStateT::Done);
}

TEST(VibrationView, MeasurementPanelPicture) {
    vibview::Job job;
    job.manager.SetPlaneCount(2);
    job.manager.PlaneCount = 2;
    TFrame_MainPanelBalanceMeasurement& panel = *job.Panel(job.initial);
    panel.SetPlaneVisible(1, true);
    // The spread on in plane A only.
    panel.Frame_Vibration1->cxButton_Spread->Click();
    // Plane A scatters widely around 45°, plane B is steady at 200°.
    job.window.VrNumEdit_Rounds->SetValue(64);
    job.initial->StartMeasurement();
    job.window.MeasurementState = 4;
    for (int cycle = 0; cycle < 16 && job.window.MeasurementState == 4; ++cycle) {
        for (int k = 0; k < 4; ++k) {
            const int n = cycle * 4 + k;
            job.initial->RevFrequencies.push_back(25.0);
            job.initial->Speed.Mean.Mean += 25.0;
            job.initial->Speed.Mean.Count += 1;
            job.window.Channels[0]->NewValues.push_back(std::polar(1.0, vibview::Pi / 4.0) +
                                                        std::polar(0.35 * (n % 5) / 4.0, 2.4 * n));
            job.window.Channels[1]->NewValues.push_back(
                std::polar(0.5, 200.0 * vibview::Pi / 180.0));
        }
        job.initial->ProcessVibration();
    }
    ASSERT_EQ(job.initial->GetStage(1)->State, ProcedureItemStateT::Done);

    TempDirT dir("vibrationview");
    TForm form(nullptr);
    form.SetBounds(0, 0, 600, 342);
    TWinControl* oldParent = panel.Parent();
    panel.SetParent(&form);
    panel.SetAlign(alClient);
    panel.SetVisible(true);
    const std::string png = dir.file("measurement.png");
    ASSERT_TRUE(form.DrawToPng(UnicodeString(png.c_str())));
    if (const char* keep = std::getenv("PICTURES_PNG_DIR"))
        form.DrawToPng(UnicodeString((std::string(keep) + "/measurement.png").c_str()));
    TBitmap bitmap;
    form.PaintTo(bitmap);

    const auto origin = [](const TControl* control) {
        TPoint p{0, 0};
        for (const TControl* c = control; c && c->Parent(); c = c->Parent()) {
            p.X += c->Left();
            p.Y += c->Top();
        }
        return p;
    };
    // Plane A: spread dots in its second colour where the series puts
    // them; plane B: the pointer's end in its colour.
    TFrame_Vibration& a = *panel.Frame_Vibration1;
    ASSERT_GT(a.SpreadSeries->Count(), 3);
    const TPoint oa = origin(a.Chart);
    int aqua = 0;
    for (int i = 0; i < a.SpreadSeries->Count(); ++i)
        aqua += bitmap.Pixel(oa.X + a.SpreadSeries->CalcXPos(i),
                             oa.Y + a.SpreadSeries->CalcYPos(i)) == clAqua
                    ? 1
                    : 0;
    EXPECT_GT(aqua, 0);
    TFrame_Vibration& b = *panel.Frame_Vibration2;
    const TPoint ob = origin(b.Chart);
    EXPECT_EQ(
        bitmap.Pixel(ob.X + b.VibVectorSeries->CalcXPos(1), ob.Y + b.VibVectorSeries->CalcYPos(1)),
        clPurple);
    // The pointer of B points to the lower left (200° counter-clockwise).
    EXPECT_LT(b.VibVectorSeries->CalcXPos(1), b.VibVectorSeries->CircleXCenter());
    EXPECT_GT(b.VibVectorSeries->CalcYPos(1), b.VibVectorSeries->CircleYCenter());
    panel.SetParent(oldParent);
}

// A channel event that the run manager hands to a run reaches the plane's
// view of the run's measurement panel; another plane's view keeps its text.
TEST(VibrationView, ARunPassesChannelEventsToItsMeasurementPanel) {
    vibview::Job job;
    TFrame_MainPanelBalanceMeasurement* panel = vibview::Job::Panel(job.initial);
    ASSERT_NE(panel, nullptr);
    for (int code : {0, 1}) {
        SCOPED_TRACE(code);
        for (TFrame_Vibration* view : {panel->Frame_Vibration1, panel->Frame_Vibration2})
            view->StatusBar->Panels()->Items(code)->SetText("stale");
        // Plane A has no input on a bare window: its texts empty.
        job.initial->SetPlaneValue(0, code);
        EXPECT_EQ(panel->Frame_Vibration1->StatusBar->Panels()->Items(code)->Text(), "");
        EXPECT_EQ(panel->Frame_Vibration2->StatusBar->Panels()->Items(code)->Text(), "stale");
    }
}

namespace vibview {

// Measures the initial run, then a test run whose mean moves by about 0.01
// against spreads of about 0.05: the scatter panel comes up for it.
TestBalanceRunT* TestRunWithTooSmallAChange(Job& job) {
    job.Measure(job.initial, Scatter(Complex(1, 0), 0.3, 20), 20);
    for (int k = job.initial->FirstStage; k <= job.initial->LastStage; ++k)
        if (RunStageT* stage = job.initial->GetStage(k);
            stage && stage->State != ProcedureItemStateT::Done)
            stage->SetDone();
    if (job.manager.Runs.size() < 2) {
        job.manager.cxTreeList_Runs->SetFocusedNode(job.initial->Node);
        job.manager.CreateNextRun();
    }
    auto* test = job.manager.Runs.size() >= 2
                     ? dynamic_cast<TestBalanceRunT*>(job.manager.Runs[1].get())
                     : nullptr;
    if (test == nullptr)
        return nullptr;
    test->UAdd[0] = Complex(0, 0.01);
    test->GetStage(0)->SetDone();
    job.Measure(test, Scatter(Complex(1.01, 0), 0.3, 20), 20);
    return test;
}

} // namespace vibview

// More revolutions: the measurement is discarded as by "repeat", and the
// settings open for editing at the vibration measurement's area, scrolled
// into view.
TEST(VibrationView, RepeatingWithMoreRevolutionsOpensTheMeasurementSettings) {
    vibview::Job job;
    TForm_Equon& w = job.window;
    w.SetEditFinished(true);
    ASSERT_TRUE(w.SetupFinished);
    TestBalanceRunT* test = vibview::TestRunWithTooSmallAChange(job);
    ASSERT_NE(test, nullptr);
    TFrame_SigmaError& panel = *w.Frame_SigmaError;
    ASSERT_EQ(panel.Run, test);

    TCategoryPanelGroup& group = *w.CategoryPanelGroup_Setup;
    TCategoryPanel& area = *w.CategoryPanel_MeasurementSetup;
    group.SetBounds(0, 0, 300, 120);
    area.Collapse();
    group.SetVertScrollPosition(0);
    ASSERT_GE(area.Top(), group.ClientHeight());

    panel.Button_RepeatWithMoreRev->Click();
    EXPECT_EQ(test->GetStage(1)->State, ProcedureItemStateT::Discarded);
    EXPECT_EQ(job.manager.cxTreeList_Runs->FocusedNode(), test->GetStage(1)->Node);
    EXPECT_FALSE(w.SetupFinished);
    EXPECT_FALSE(area.Collapsed());
    EXPECT_GT(group.VertScrollPosition(), 0);
    EXPECT_GE(area.Top(), 0);
    EXPECT_LT(area.Top(), group.ClientHeight());
    // On the settings page, the revolutions editor takes what is typed next
    // in place of its whole text.
    EXPECT_EQ(w.PageControl_Main->ActivePage(), w.TabSheet_Setup);
    VAzNumEdit& rounds = *w.VrNumEdit_Rounds;
    EXPECT_TRUE(rounds.Focused());
    EXPECT_GT(rounds.SelLength(), 0);
    EXPECT_EQ(rounds.SelText(), rounds.Text());
}

// Another test mass: the test-mass setup opens again with its mass editor's
// whole text selected.
TEST(VibrationView, RepeatingWithAnotherTestMassSelectsTheMass) {
    vibview::Job job;
    TForm_Equon& w = job.window;
    w.SetEditFinished(true);
    TestBalanceRunT* test = vibview::TestRunWithTooSmallAChange(job);
    ASSERT_NE(test, nullptr);
    w.Frame_SigmaError->Button_RepeatWithOtherCalMass->Click();
    EXPECT_EQ(test->GetStage(1)->State, ProcedureItemStateT::Discarded);
    TFrame_MainPanelTestSetup* setup = test->TestSetupPanel();
    ASSERT_NE(setup, nullptr);
    ASSERT_NE(setup->Frame_Cal, nullptr);
    VAzNumEdit& mass = *setup->Frame_Cal->VrNumEdit_Mass;
    EXPECT_GT(mass.SelLength(), 0);
    EXPECT_EQ(mass.SelText(), mass.Text());
}

// The problem area shows the scatter panel whole while the problem stands:
// its warning, question and choices lie inside it, one below the other; the
// area and the panel go once the user has chosen.
TEST(VibrationView, TheProblemAreaShowsItsChoicesUntilOneIsTaken) {
    vibview::Job job;
    TForm_Equon& w = job.window;
    TestBalanceRunT* test = vibview::TestRunWithTooSmallAChange(job);
    ASSERT_NE(test, nullptr);
    TFrame_SigmaError& panel = *w.Frame_SigmaError;
    ASSERT_EQ(panel.Run, test);
    TCategoryPanel& area = *w.CategoryPanel_Error;
    ASSERT_TRUE(area.Visible());
    EXPECT_TRUE(panel.Visible());
    EXPECT_EQ(panel.Parent(), &area);
    const int header = w.CategoryPanelGroup_Measurement->HeaderHeight();
    EXPECT_EQ(panel.Top(), header);
    EXPECT_EQ(panel.Width(), area.ClientWidth());
    EXPECT_EQ(panel.Height(), area.Height() - header);
    // Top to bottom, none covering the one before.
    const TControl* order[] = {panel.Panel1, panel.Label1, panel.GroupBox1,
                               panel.Button_IgnoreAndContinue};
    int bottom = 0;
    for (const TControl* c : order) {
        EXPECT_TRUE(c->Visible()) << c->Name().ToUtf8();
        EXPECT_GE(c->Top(), bottom) << c->Name().ToUtf8();
        EXPECT_GE(c->Left(), 0) << c->Name().ToUtf8();
        EXPECT_LE(c->Left() + c->Width(), panel.ClientWidth()) << c->Name().ToUtf8();
        bottom = c->Top() + c->Height();
    }
    EXPECT_LE(bottom, panel.ClientHeight());
    for (const TButton* b : {panel.Button_Repeat, panel.Button_RepeatWithOtherCalMass,
                             panel.Button_RepeatWithMoreRev}) {
        EXPECT_TRUE(b->Visible()) << b->Name().ToUtf8();
        EXPECT_LE(b->Top() + b->Height(), panel.GroupBox1->ClientHeight()) << b->Name().ToUtf8();
    }
    EXPECT_EQ(panel.Panel1->Caption(), UnicodeString("Die Messgenauigkeit ist gefährdet!"));
    EXPECT_EQ(panel.Button_IgnoreAndContinue->Caption(),
              UnicodeString("Diese Warnung ignorieren und weitermachen."));

    panel.Button_Repeat->Click();
    EXPECT_FALSE(area.Visible());
    EXPECT_FALSE(panel.Visible());
    EXPECT_TRUE(w.CategoryPanel_Procedure->Visible());
}

// Measuring turns the status bars of the job's planes black, whichever
// plane goes first; a plane outside the job stays grey.
TEST(VibrationView, MeasuringMarksTheStatusBarsOfTheJobsPlanes) {
    const struct {
        const char* job;
        bool a;
        bool b;
    } cases[] = {{"A", true, false}, {"B", false, true}, {"AB", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        vibview::Job job;
        TForm_Equon& w = job.window;
        if (std::string(c.job) != "A") {
            w.RadioButton_TwoPlanes->SetChecked(true);
            ASSERT_EQ(w.GetVibChannelCount(), 2);
        }
        if (std::string(c.job) == "B") {
            w.MenuItem_ContinueB->Click();
            ASSERT_EQ(w.GetVibChannelCount(), 1);
            ASSERT_EQ(w.GetVibChannel(0)->GetPlane(), 1);
        }
        auto* run = dynamic_cast<BalanceRunT*>(job.manager.Runs[0].get());
        ASSERT_NE(run, nullptr);
        TFrame_MainPanelBalanceMeasurement& panel = *vibview::Job::Panel(run);
        const auto colour = [](const TFrame_Vibration* view) {
            return view->StatusBar->Font().Color;
        };
        panel.MeasurementStarted();
        EXPECT_EQ(colour(panel.Frame_Vibration1), c.a ? clBlack : clGrayText);
        EXPECT_EQ(colour(panel.Frame_Vibration2), c.b ? clBlack : clGrayText);
        panel.MeasurementStopped();
        EXPECT_EQ(colour(panel.Frame_Vibration1), clGrayText);
        EXPECT_EQ(colour(panel.Frame_Vibration2), clGrayText);
    }
}

// A view bound to no channel (as a report's panel may be) draws its status
// bar in the frame's colours.
TEST(VibrationView, AViewWithoutChannelDrawsItsStatusBar) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 342);
    auto* view = new TFrame_Vibration(&form);
    view->SetParent(&form);
    view->SetAlign(alClient);
    view->StatusBar->Panels()->Items(0)->SetText("K1");
    TBitmap bitmap;
    form.PaintTo(bitmap);
    TPoint p{0, 0};
    for (const TControl* c = view->StatusBar; c && c->Parent(); c = c->Parent()) {
        p.X += c->Left();
        p.Y += c->Top();
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TRect r = view->StatusBar->PanelRect(i);
        EXPECT_EQ(bitmap.Pixel(p.X + r.Left + 2, p.Y + r.Top + 2), ColorToRGB(view->Color()));
    }
}
