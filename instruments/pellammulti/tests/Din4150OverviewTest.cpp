// The overview of the building-vibration window: bar lists merged per pixel
// column, a scripted store drawn as bars, typed periods and the cursor.
#include "Din4150Rig.h"

#include "Chart.h"
#include "ListCtrls.h"
#include "Frame_Config_Report.h"
#include "MaskEdit.h"
#include "Printers.h"
#include "ReportCheck.h"
#include "ReportTree.h"
#include "ReportVariables.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using BarsT = TForm_Pellam4150::OverviewBarsT;
constexpr double kDay = 86400.0;

} // namespace

TEST(Din4150OverviewBars, BarsAreMergedPerPixelColumn) {
    // One hour per pixel over ten days.
    const double dpp = 1.0 / 24.0, lo = 0, hi = 10;
    struct Case {
        const char* what;
        double s1, e1, h1, s2, e2, h2;
        std::vector<double> x, y;
    };
    const double ms = 0.001 / kDay;
    const Case cases[] = {
        // Two bars 1 ms apart in one column: one bar, the larger height.
        {"same column",
         1.0,
         1.0 + 30 / kDay,
         2,
         1.0 + ms,
         1.0 + ms + 30 / kDay,
         5,
         {1.0, 1.0 + ms + dpp},
         {5, 0}},
        // Far apart: two bars, each at least one pixel wide.
        {"apart", 1.0, 1.0 + 30 / kDay, 2, 3.0, 3.5, 4, {1.0, 1.0 + dpp, 3.0, 3.5}, {2, 0, 4, 0}},
        // The second starts in the column of the first one's end but not in
        // its start column: the end point becomes the new bar's top.
        {"next column",
         1.0,
         1.0 + 1.5 * dpp,
         2,
         1.0 + 1.2 * dpp,
         1.0 + 3 * dpp,
         6,
         {1.0, 1.0 + 1.2 * dpp, 1.0 + 3 * dpp},
         {2, 6, 0}},
        // A bar outside the axis is left out.
        {"outside", 1.0, 1.1, 2, 11.0, 11.5, 9, {1.0, 1.1}, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BarsT bars;
        TForm_Pellam4150::AddBarPoints(bars, c.s1, c.e1, c.h1, lo, hi, dpp);
        TForm_Pellam4150::AddBarPoints(bars, c.s2, c.e2, c.h2, lo, hi, dpp);
        ASSERT_EQ(bars.x.size(), c.x.size());
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            EXPECT_NEAR(bars.x[i], c.x[i], 1e-12) << i;
            EXPECT_EQ(bars.y[i], c.y[i]) << i;
        }
        EXPECT_EQ(bars.y.back(), 0); // a series always ends at height 0
    }

    // Many events give at most about two points per pixel column.
    BarsT bars;
    const double fine = 1.0 / 1000; // 1000 columns over one day
    for (int i = 0; i < 100000; ++i) {
        const double t = i * (1.0 / 100000);
        TForm_Pellam4150::AddBarPoints(bars, t, t + 1 / kDay, (i % 7) + 1, 0, 1, fine);
    }
    EXPECT_LE(bars.size(), 2u * 1000u + 2u);
    double top = 0;
    for (double y : bars.y)
        top = std::max(top, y);
    EXPECT_EQ(top, 7);
}

TEST(Din4150OverviewBars, CutAndRemoveEndTheBarsAtATime) {
    auto make = [] {
        BarsT b;
        b.x = {1, 2, 3, 4};
        b.y = {5, 0, 6, 0};
        return b;
    };
    BarsT cut = make();
    TForm_Pellam4150::CutBarsAt(cut, 3.5); // inside the second bar
    EXPECT_EQ(cut.x, (std::vector<double>{1, 2, 3, 3.5}));
    EXPECT_EQ(cut.y, (std::vector<double>{5, 0, 6, 0}));
    cut = make();
    TForm_Pellam4150::CutBarsAt(cut, 1.5); // inside the first: the rest goes
    EXPECT_EQ(cut.x, (std::vector<double>{1, 1.5, 1.5}));
    EXPECT_EQ(cut.y, (std::vector<double>{5, 0, 0}));
    cut = make();
    TForm_Pellam4150::CutBarsAt(cut, 0.5); // before everything
    EXPECT_EQ(cut.size(), 0u);

    BarsT removed = make();
    TForm_Pellam4150::RemoveBarsFrom(removed, 3.5);
    EXPECT_EQ(removed.x, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(removed.y, (std::vector<double>{5, 0, 6, 0}));
    removed = make();
    TForm_Pellam4150::RemoveBarsFrom(removed, 2.5); // in the gap
    EXPECT_EQ(removed.x, (std::vector<double>{1, 2}));
    EXPECT_EQ(removed.y, (std::vector<double>{5, 0}));
}

namespace {

// A stored measurement of one hour with four events (wall clock: axis time
// 0 is midnight of day 46000).
class Din4150OverviewStore : public ::testing::Test {
protected:
    Din4150OverviewStore() : rig(din4150_rig::Options(131)) {
        auto& w = *rig.form;
        clock = std::make_shared<WallClockMemoryT>(0.0, TDateTime(46000.0));
        add(0, 0, 3600, 0, 0x20, 0.9);
        add(1, 600, 30, 2.0, 0x08, 0.2);
        add(2, 1200, 30, 5.0, 0x20, 1.2);
        add(3, 1200.001, 30, 7.0, 0x20, 1.4);
        add(4, 2400, 30, 3.0, 0x10, 0.9);
        w.measurementStorage[0]->gridRow = 1;
        w.ShowMeasurementInOverview(0);
        w.RedrawOverview();
    }
    void add(int event, double t, double d, double total, unsigned rating, double ratio) {
        auto r = std::make_unique<ResultT>();
        r->number = 1;
        r->eventNumber = event;
        r->timeSinceStart = t;
        r->duration = d;
        r->total = total;
        r->flags = rating;
        r->ratio = ratio;
        r->wallClock = clock;
        rig.form->measurementStorage.push_back(std::move(r));
    }
    din4150_rig::Rig rig;
    std::shared_ptr<WallClockMemoryT> clock;
};

} // namespace

// The overview of the store prints as the window's chart, as lines and
// text: its axis labels stand as words where the bitmap shows them.
TEST_F(Din4150OverviewStore, TheOverviewPrintsItsLabelsAsText) {
    auto& w = *rig.form;
    // A printer of the test's own: the process printer keeps its last job.
    TPrinter printer;
    PdfSpool spool(&printer);
    const auto picture = PrintedVariable(w.Frame_Config_Report->ReportTree1, 77);
    ASSERT_NE(dynamic_cast<BMPReportVariable*>(picture.get()), nullptr);
    const UnicodeString job = PrintPictureReport(w.Frame_Config_Report->ReportTree1,
                                                 w.ComboBox_ReportTree1, &printer, 77, 20, 20);
    ASSERT_FALSE(job.IsEmpty());
    EXPECT_EQ(PdfImageCount(job), 0);
    std::vector<PictureTextT> texts;
    AddChartLabelTexts(texts, w.Chart_Overview, 0, 0);
    ASSERT_GE(texts.size(), 4u);
    ExpectPictureTexts(job, PicturePlaceT{20, 20}, texts);
}

TEST_F(Din4150OverviewStore, EveryEventIsABarOfItsRatingAndHeight) {
    auto& w = *rig.form;
    ASSERT_EQ(w.overview_result, w.measurementStorage[0].get());
    EXPECT_EQ(w.overview_first, w.measurementStorage[1].get());
    EXPECT_EQ(w.overview_last, w.measurementStorage[4].get());
    // The period is the measurement with 10 % margins.
    EXPECT_NEAR(w.overview_data_from, -360 / kDay, 1e-9);
    EXPECT_NEAR(w.overview_data_to, 3960 / kDay, 1e-9);
    ASSERT_GT(w.overview_days_per_pixel, 0);
    ASSERT_LT(w.overview_days_per_pixel, 60 / kDay); // the events lie columns apart

    struct Expect {
        TAreaSeries* series;
        double start, height;
    };
    const Expect expects[] = {
        {w.Series4, 600, 2.0}, {w.Series1, 2400, 3.0}, {w.Series2, 1200, 7.0}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.series->Name().ToUtf8());
        ASSERT_EQ(e.series->Count(), 2);
        EXPECT_NEAR(e.series->XValue(0), e.start / kDay, 1e-9);
        EXPECT_EQ(e.series->YValue(0), e.height);
        EXPECT_GE(e.series->XValue(1), (e.start + 30) / kDay - 1e-9);
        EXPECT_EQ(e.series->YValue(1), 0);
        EXPECT_TRUE(e.series->Active());
    }

    // Percent: heights are the ratios x 100 and the title says so.
    w.overview_in_percent = true;
    w.RedrawOverview();
    EXPECT_NEAR(w.Series2->YValue(0), 140.0, 1e-9);
    EXPECT_EQ(w.overview_value_axis->Title().Caption.ToUtf8(), "%");
    w.overview_in_percent = false;

    // Only alarms: the good and warning bars go, the value fit covers alarms.
    w.SpeedButton_Overview_NoWarn->SetDown(true);
    w.RedrawOverview();
    EXPECT_EQ(w.Series4->Count(), 0);
    EXPECT_EQ(w.Series1->Count(), 0);
    EXPECT_EQ(w.Series2->Count(), 2);
    w.FitOverviewValueAxis();
    EXPECT_GE(w.overview_value_axis->Maximum(), 7.0);
    EXPECT_LE(w.overview_value_axis->Minimum(), 0.0);

    // A hidden event is left out.
    w.SpeedButton_Overview_NoWarn->SetDown(false);
    w.measurementStorage[1]->hidden = true;
    w.RedrawOverview();
    EXPECT_EQ(w.Series4->Count(), 0);

    // The good bar drawn on the chart is lime at its place.
    w.measurementStorage[1]->hidden = false;
    w.RedrawOverview();
    w.overview_value_nav.auto_scale(0, 10);
    w.RedrawOverview();
    auto picture = w.Chart_Overview->TeeCreateBitmap(
        clWhite, TRect{0, 0, w.Chart_Overview->Width(), w.Chart_Overview->Height()});
    const int x = w.Series4->CalcXPosValue(615 / kDay);
    const int y = w.Series4->CalcYPosValue(1.0);
    EXPECT_EQ(picture->Pixel(x, y), ColorToRGB(clLime));
    EXPECT_NE(picture->Pixel(x, w.Series4->CalcYPosValue(2.5)), ColorToRGB(clLime));
}

TEST_F(Din4150OverviewStore, TypedPeriodsAreCorrectedToTheRules) {
    auto& w = *rig.form;
    // Every calendar day the period touches: the margin reaches the day before.
    ASSERT_EQ(w.ComboBox_OverviewDateFrom->Items()->Count(), 2);
    EXPECT_EQ(w.ComboBox_OverviewDateFrom->Items()->IndexOf(DateToStr(TDateTime(46000.0))), 1);
    auto type = [&](const char* from, const char* to) {
        w.overview_edit_lock = true;
        w.ComboBox_OverviewDateFrom->SetItemIndex(1);
        w.ComboBox_OverviewDateTo->SetItemIndex(1);
        w.MaskEdit_OverviewTimeFrom->SetText(from);
        w.MaskEdit_OverviewTimeTo->SetText(to);
        w.overview_edit_lock = false;
    };
    auto lo = [&] { return w.overview_time_axis->Minimum() * kDay; };
    auto hi = [&] { return w.overview_time_axis->Maximum() * kDay; };

    type("00:10:00", "00:40:00");
    w.ApplyOverviewTimeEdit(true);
    EXPECT_NEAR(lo(), 600, 1);
    EXPECT_NEAR(hi(), 2400, 1);
    // The controls show the wall-clock period.
    EXPECT_EQ(w.MaskEdit_OverviewTimeFrom->Text().ToUtf8(), "00:10:00");

    // "bis" before "von": the span stays and the start moves back.
    type("00:50:00", "00:45:00");
    w.ApplyOverviewTimeEdit(false);
    EXPECT_NEAR(hi() - lo(), 1800, 1);
    EXPECT_NEAR(hi(), 2700, 1);

    // Shorter than 3 s: 3 s.
    type("00:20:00", "00:20:01");
    w.ApplyOverviewTimeEdit(true);
    EXPECT_NEAR(lo(), 1200, 0.01);
    EXPECT_NEAR(hi() - lo(), 3, 0.01);

    // Longer than the data: the data period (the end 3 s inside it).
    type("00:00:00", "23:59:59");
    w.ApplyOverviewTimeEdit(false);
    EXPECT_NEAR(lo(), 0, 1);
    EXPECT_NEAR(hi(), 3960 - 3, 1);

    // The constraints hold the zoom between 3 s and 31 days.
    EXPECT_NEAR(w.overview_time_constraints.min_range * kDay, 3, 1e-9);
    EXPECT_EQ(w.overview_time_constraints.max_range, 31.0);
    for (int i = 0; i < 40; ++i)
        w.overview_time_nav.zoom_in();
    EXPECT_GE((hi() - lo()), 3 - 1e-6);
}

TEST_F(Din4150OverviewStore, CursorFollowsTheStoreRow) {
    auto& w = *rig.form;
    w.SpeedButton_OverviewFollowsFocus->SetDown(true);
    w.ChartTool_Cursor->SetActive(true);
    // The overall result puts the cursor on the event with its ratio.
    w.PlaceCursorOnResult(w.measurementStorage[0].get());
    EXPECT_NEAR(w.ChartTool_Cursor->XValue() * kDay, 2400, 1e-6);
    w.PlaceCursorOnResult(w.measurementStorage[2].get());
    EXPECT_NEAR(w.ChartTool_Cursor->XValue() * kDay, 1200, 1e-6);
    // A result of another measurement leaves the cursor.
    ResultT other;
    other.number = 2;
    other.timeSinceStart = 100;
    w.PlaceCursorOnResult(&other);
    EXPECT_NEAR(w.ChartTool_Cursor->XValue() * kDay, 1200, 1e-6);
    // With the button up nothing moves.
    w.SpeedButton_OverviewFollowsFocus->SetDown(false);
    w.PlaceCursorOnResult(w.measurementStorage[1].get());
    EXPECT_NEAR(w.ChartTool_Cursor->XValue() * kDay, 1200, 1e-6);
}

TEST_F(Din4150OverviewStore, EmptyingTheStoreReturnsToTheLivePeriod) {
    auto& w = *rig.form;
    w.ShowMeasurementInOverview(-1);
    EXPECT_EQ(w.overview_result, nullptr);
    const double now = w.ClockNow();
    EXPECT_NEAR(w.overview_data_from, now - 60 / kDay, 1e-6);
    EXPECT_NEAR(w.overview_data_to, now + 660 / kDay, 1e-6);
    w.RedrawOverview();
    EXPECT_EQ(w.Series4->Count() + w.Series1->Count() + w.Series2->Count(), 0);
}

namespace {

// How many pixels of the picture have the colour.
int CountPixels(const TBitmap& picture, TColor colour) {
    const TColor rgb = ColorToRGB(colour);
    int n = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            n += picture.Pixel(x, y) == rgb;
    return n;
}

const TBitmap* PictureOf(const std::unique_ptr<PrintableReportVariable>& v) {
    auto* bmp = dynamic_cast<BMPReportVariable*>(v.get());
    return bmp ? bmp->bitmap.get() : nullptr;
}

} // namespace

TEST_F(Din4150OverviewStore, ReportPicturesShowTheViewTheEventOrTheWholeMeasurement) {
    auto& w = *rig.form;
    w.overview_value_nav.auto_scale(0, 10);
    // The view holds only the acceptable event at 2400 s.
    w.overview_time_nav.auto_scale(2300 / kDay, 2500 / kDay);
    const double lo = w.overview_time_axis->Minimum(), hi = w.overview_time_axis->Maximum();
    w.StringGrid_Storage->SetRowCount(6);
    w.StringGrid_Storage->SetRow(2); // store position 1: the good event at 600 s

    for (int variable : {42, 77}) {
        SCOPED_TRACE(variable);
        std::unique_ptr<PrintableReportVariable> v(w.GetReportPicture(variable));
        const TBitmap* picture = PictureOf(v);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), w.Chart_Overview->Width());
        EXPECT_GT(CountPixels(*picture, clYellow), 0);
        EXPECT_EQ(CountPixels(*picture, clLime), 0);
    }

    // Around the selected event: its bar only; the view comes back.
    std::unique_ptr<PrintableReportVariable> single(w.GetReportPicture(78));
    ASSERT_NE(PictureOf(single), nullptr);
    EXPECT_GT(CountPixels(*PictureOf(single), clLime), 0);
    EXPECT_EQ(CountPixels(*PictureOf(single), clYellow), 0);
    EXPECT_EQ(CountPixels(*PictureOf(single), clRed), 0);
    EXPECT_NEAR(w.overview_time_axis->Minimum(), lo, 1e-9);
    EXPECT_NEAR(w.overview_time_axis->Maximum(), hi, 1e-9);

    // The overall result's row stands for its deciding event (ratio 0.9:
    // the acceptable one).
    w.StringGrid_Storage->SetRow(1);
    single.reset(w.GetReportPicture(78));
    ASSERT_NE(PictureOf(single), nullptr);
    EXPECT_GT(CountPixels(*PictureOf(single), clYellow), 0);
    EXPECT_EQ(CountPixels(*PictureOf(single), clLime), 0);

    // The whole measurement: every rating.
    std::unique_ptr<PrintableReportVariable> all(w.GetReportPicture(79));
    ASSERT_NE(PictureOf(all), nullptr);
    for (TColor c : {clLime, clYellow, clRed})
        EXPECT_GT(CountPixels(*PictureOf(all), c), 0) << c;
    EXPECT_NEAR(w.overview_time_axis->Minimum(), lo, 1e-9);

    // Any other variable, or an empty store for the event pictures: none.
    EXPECT_EQ(w.GetReportPicture(43), nullptr);
    w.measurementStorage.clear();
    w.ShowMeasurementInOverview(-1);
    for (int variable : {78, 79, 104})
        EXPECT_EQ(w.GetReportPicture(variable), nullptr) << variable;
}

TEST_F(Din4150OverviewStore, AnExpandedViewPrintsTheOverviewAtTheReportHeight) {
    auto& w = *rig.form;
    w.Expanded = true;
    std::unique_ptr<PrintableReportVariable> v(w.GetReportPicture(42));
    ASSERT_NE(PictureOf(v), nullptr);
    EXPECT_EQ(PictureOf(v)->Height(), w.report_chart_height);
    EXPECT_EQ(w.Chart_Overview->Align(), alClient);
}
