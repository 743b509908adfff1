// The two cursors of the order analyzer window: switched on and off, moved
// by mouse and by the spinners from data point to data point, kept in place
// on zoom and scroll, and their speed, time and difference readings.
#include "FennicSpeedRigSupport.h"

#include "DateUtils.h"
#include "PictureCheck.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using fennicspeed_rig::FennicSpeedRig;

using fennicspeed_rig::Utf8;

class CursorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form->ComboBox_fUnit->SetItemIndex(0);
        form->ComboBox_fUnitChange(form->ComboBox_fUnit);
        form->FreqAxis->SetMinMax(0.0, 100.0);
        form->CheckBox_ShowCursorTab->SetChecked(false);
    }
    void SwitchOn(int k, bool on) {
        TCheckBox* box = k == 0 ? form->CheckBox_Cursor1_Active : form->CheckBox_Cursor2_Active;
        box->SetChecked(on);
    }
    // What a drag of cursor k's line on the given chart reports.
    void Drag(TCursorTool* tool, double x) {
        tool->SetXValue(x);
        tool->OnChange(tool, 0, 0, x, 0.0, tool->Series, -1);
    }
    static void Fill(TChartSeries* series, std::initializer_list<double> xs) {
        series->Clear();
        for (double x : xs)
            series->AddXY(x, 1.0);
    }
    void Spin(int k, bool down) {
        TVrSpinner* spinner = k == 0 ? form->VrSpinner_Cursor1 : form->VrSpinner_Cursor2;
        if (down)
            spinner->ClickDown();
        else
            spinner->ClickUp();
    }

    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
};

// Both cursors start off; switching one on shows its line on both charts,
// its spinner and its readings; the difference box is there exactly while
// both are on; a click on a group box toggles its cursor.
TEST_F(CursorsTest, SwitchingOnAndOff) {
    EXPECT_FALSE(form->ChartTool_Cursor1->Active());
    EXPECT_FALSE(form->GroupBox_CursorDiff->Visible());
    EXPECT_EQ(form->ChartTool_Cursor1->Pen.Color, clTeal);
    EXPECT_EQ(form->ChartTool_CursorTime2->Pen.Color, clFuchsia);

    form->MoveCursor(0, 30.0);
    SwitchOn(0, true);
    EXPECT_TRUE(form->ChartTool_Cursor1->Active());
    EXPECT_TRUE(form->ChartTool_CursorTime1->Active());
    EXPECT_TRUE(form->VrSpinner_Cursor1->Visible());
    EXPECT_FALSE(form->ChartTool_Cursor2->Active());
    EXPECT_EQ(Utf8(form->Label_f1->Caption()), "f: 30.0 Hz");
    EXPECT_EQ(form->Label_f1->Font().Color, clWindowText);
    EXPECT_FALSE(form->GroupBox_CursorDiff->Visible());

    form->MoveCursor(1, 42.5);
    form->GroupBox_CursorClick(form->GroupBox_Cursor2);
    EXPECT_TRUE(form->CheckBox_Cursor2_Active->Checked());
    EXPECT_TRUE(form->CursorDiffShown);
    EXPECT_TRUE(form->GroupBox_CursorDiff->Visible());
    EXPECT_EQ(Utf8(form->Label_fDiff->Caption()), "f: 12.5 Hz");

    SwitchOn(0, false);
    EXPECT_FALSE(form->ChartTool_CursorTime1->Active());
    EXPECT_FALSE(form->VrSpinner_Cursor1->Visible());
    EXPECT_FALSE(form->GroupBox_CursorDiff->Visible());
    EXPECT_EQ(Utf8(form->Label_f1->Caption()), "f: -- Hz");
    EXPECT_EQ(Utf8(form->Label_CursorT_1->Caption()), "t : --");
    EXPECT_EQ(form->Label_f1->Font().Color, clGray);

    // A control without a cursor tag does nothing.
    form->Label_f2->Tag = -1;
    form->GroupBox_CursorClick(form->Label_f2);
    form->CheckBox_Cursor_ActiveClick(nullptr);
    EXPECT_TRUE(form->ChartTool_Cursor2->Active());
}

// Dragging either line moves both lines of that cursor and renews its
// readings; the cursor page opens only for a user's move with the box
// ticked, never within a settings phase.
TEST_F(CursorsTest, MouseMoveAndCursorPage) {
    const double other = form->ChartTool_Cursor1->XValue();
    SwitchOn(1, true);
    Drag(form->ChartTool_CursorTime2, 64.0);
    EXPECT_DOUBLE_EQ(form->ChartTool_Cursor2->XValue(), 64.0);
    EXPECT_EQ(Utf8(form->Label_f2->Caption()), "f: 64.0 Hz");
    EXPECT_DOUBLE_EQ(form->ChartTool_Cursor1->XValue(), other);

    form->PageControl_Settings->SetActivePage(form->TabSheet_Signal);
    form->CompressView();
    ASSERT_FALSE(form->Expanded);
    form->CheckBox_ShowCursorTab->SetChecked(true);
    form->ApplyingSettings = true;
    Drag(form->ChartTool_Cursor2, 50.0);
    EXPECT_FALSE(form->Expanded);
    EXPECT_EQ(form->PageControl_Settings->ActivePage(), form->TabSheet_Signal);

    form->ApplyingSettings = false;
    Drag(form->ChartTool_Cursor2, 51.0);
    EXPECT_TRUE(form->Expanded);
    EXPECT_EQ(form->PageControl_Settings->ActivePage(), form->TabSheet_Cursor);
    EXPECT_DOUBLE_EQ(form->ChartTool_CursorTime2->XValue(), 51.0);

    // With the mouse: pressed on the line in the plot and dragged along.
    const TRect plot = form->Chart1->ChartRect();
    const int from = form->FreqAxis->CalcPosValue(51.0);
    const int to = from - 40;
    const int y = (plot.Top + plot.Bottom) / 2;
    form->Chart1->MouseDown(mbLeft, TShiftState(), from, y);
    form->Chart1->MouseMove(TShiftState(), to, y);
    form->Chart1->MouseUp(mbLeft, TShiftState(), to, y);
    const double dragged = form->FreqAxis->CalcPosPoint(to);
    EXPECT_LT(dragged, 51.0);
    EXPECT_DOUBLE_EQ(form->ChartTool_Cursor2->XValue(), dragged);
    EXPECT_DOUBLE_EQ(form->ChartTool_CursorTime2->XValue(), dragged);
    EXPECT_EQ(Utf8(form->Label_f2->Caption()),
              "f: " + Utf8(FloatToStrF(dragged, ffFixed, 5, 1)) + " Hz");
}

// The readings: a cursor outside the visible range jumps to its middle;
// the time is that of the last history point not above the cursor's speed;
// large speeds turn to exponent notation.
TEST_F(CursorsTest, Readings) {
    SwitchOn(0, true);
    form->MoveCursor(0, 150.0);
    form->UpdateCursorTexts();
    EXPECT_DOUBLE_EQ(form->ChartTool_Cursor1->XValue(), 50.0);
    EXPECT_DOUBLE_EQ(form->ChartTool_CursorTime1->XValue(), 50.0);

    const double t1 = 1.0 / 24.0, t2 = 2.0 / 24.0, t3 = 3.5 / 24.0;
    const struct {
        std::vector<std::pair<double, double>> points;
        double x;
        double time;
    } cases[] = {{{}, 20.0, 0.0},
                 {{{30.0, t1}, {40.0, t2}}, 20.0, 0.0},
                 {{{10.0, t1}, {30.0, t2}, {40.0, t3}}, 20.0, t1},
                 {{{10.0, t1}, {20.0, t2}, {40.0, t3}}, 20.0, t2},
                 {{{10.0, t1}, {15.0, t2}, {18.0, t3}}, 20.0, t3}};
    for (const auto& c : cases) {
        form->Series_Time->Clear();
        for (const auto& [speed, time] : c.points)
            form->Series_Time->AddXY(speed, time);
        EXPECT_DOUBLE_EQ(TForm_FennicSpeed::TimeAtSpeed(form->Series_Time, c.x), c.time);
        form->MoveCursor(0, c.x);
        form->UpdateCursorTexts();
        EXPECT_EQ(Utf8(form->Label_CursorT_1->Caption()), "t : " + Utf8(TimeToStr(c.time)));
    }
    EXPECT_EQ(Utf8(form->Label_CursorT_1->Caption()), "t : 03:30:00");

    form->ComboBox_fUnit->SetItemIndex(1);
    form->ComboBox_fUnitChange(form->ComboBox_fUnit);
    form->FreqAxis->SetMinMax(0.0, 200000.0);
    form->MoveCursor(0, 123456.7);
    form->UpdateCursorTexts();
    const std::string text = Utf8(form->Label_f1->Caption());
    EXPECT_EQ(text.rfind("n: 1.2346E", 0), 0u) << text;
    EXPECT_NE(text.find(" 1/min"), std::string::npos) << text;
}

// The spinners step from data point to data point of the channels' curves
// in use, never onto the first or the last point of a curve.
TEST_F(CursorsTest, SpinnerSteps) {
    SwitchOn(0, true);
    Fill(form->Series[0], {10.0, 20.0, 30.0});
    form->MoveCursor(0, 10.0);
    Spin(0, true);
    EXPECT_DOUBLE_EQ(form->ChartTool_Cursor1->XValue(), 20.0);
    EXPECT_EQ(Utf8(form->Label_f1->Caption()), "f: 20.0 Hz");
    Spin(0, true);
    EXPECT_DOUBLE_EQ(form->ChartTool_Cursor1->XValue(), 20.0);
    Spin(0, false);
    EXPECT_DOUBLE_EQ(form->ChartTool_Cursor1->XValue(), 20.0);
    form->MoveCursor(0, 5.0);
    Spin(0, true);
    EXPECT_DOUBLE_EQ(form->ChartTool_Cursor1->XValue(), 5.0);

    // Two channels: the nearest candidate of either curve; a curve of a
    // channel not in use does not count.
    Fill(form->Series[0], {10.0, 20.0, 30.0, 40.0, 50.0});
    Fill(form->Series[1], {12.0, 24.0, 26.0, 60.0});
    const struct {
        int channels;
        double from;
        bool down;
        double to;
    } steps[] = {{1, 20.0, true, 30.0},  {2, 20.0, true, 24.0},  {2, 24.0, true, 26.0},
                 {2, 30.0, false, 26.0}, {1, 30.0, false, 20.0}, {2, 20.0, false, 20.0},
                 {2, 45.0, true, 45.0},  {1, 45.0, false, 40.0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.from);
        form->NumChannels = s.channels;
        form->MoveCursor(0, s.from);
        Spin(0, s.down);
        EXPECT_DOUBLE_EQ(form->ChartTool_Cursor1->XValue(), s.to);
    }
    form->NumChannels = 1;

    // A cursor beyond the visible range steps from the range's end.
    form->FreqAxis->SetMinMax(0.0, 35.0);
    form->MoveCursor(0, 90.0);
    Spin(0, false);
    EXPECT_DOUBLE_EQ(form->ChartTool_Cursor1->XValue(), 30.0);
}

// A zoom that would push a cursor out of view keeps it at its pixel column
// with a new speed; one that keeps it in view keeps its speed.
TEST_F(CursorsTest, KeptOnZoomAndScroll) {
    SwitchOn(0, true);
    SwitchOn(1, true);
    form->MoveCursor(0, 20.0);
    form->MoveCursor(1, 90.0);
    const int column = form->FreqAxis->CalcPosValue(90.0);

    form->BeforeFreqAxisChange();
    EXPECT_TRUE(form->ApplyingSettings);
    form->FreqAxis->SetMinMax(0.0, 50.0);
    form->AfterFreqAxisChange();
    EXPECT_FALSE(form->ApplyingSettings);
    EXPECT_DOUBLE_EQ(form->ChartTool_Cursor1->XValue(), 20.0);
    const double moved = form->ChartTool_Cursor2->XValue();
    EXPECT_GT(moved, 0.0);
    EXPECT_LE(moved, 50.0);
    EXPECT_EQ(form->FreqAxis->CalcPosValue(moved), column);
    EXPECT_DOUBLE_EQ(form->ChartTool_CursorTime2->XValue(), moved);
    EXPECT_EQ(Utf8(form->Label_f2->Caption()), "f: " + Utf8(FloatToStrF(moved, ffFixed, 5, 1)) +
                                                    " Hz");

    // Through the navigator, as the zoom buttons and the mouse do it; the
    // page does not open for these moves.
    form->CheckBox_ShowCursorTab->SetChecked(true);
    form->PageControl_Settings->SetActivePage(form->TabSheet_Signal);
    form->FreqAxisNavigator->zoom_in();
    for (TCursorTool* cursor : {form->ChartTool_Cursor1, form->ChartTool_Cursor2}) {
        EXPECT_GE(cursor->XValue(), form->FreqAxis->Minimum());
        EXPECT_LE(cursor->XValue(), form->FreqAxis->Maximum());
    }
    EXPECT_FALSE(form->ApplyingSettings);
    EXPECT_EQ(form->PageControl_Settings->ActivePage(), form->TabSheet_Signal);

    // An outer settings phase survives an axis change.
    form->ApplyingSettings = true;
    form->BeforeFreqAxisChange();
    form->AfterFreqAxisChange();
    EXPECT_TRUE(form->ApplyingSettings);
}

// Drawn, each active cursor is a vertical line in its colour at its speed's
// column of the speed chart, and a line on the time chart; a cursor that is
// off is not drawn.
TEST_F(CursorsTest, LinesAreDrawnOnBothCharts) {
    // Within the speed range, which the time chart's speed axis shows.
    form->Series_Time->Clear();
    form->Series_Time->AddXY(10.0, 0.0);
    form->Series_Time->AddXY(90.0, 0.01);
    form->MoveCursor(0, 20.0);
    form->MoveCursor(1, 40.0);
    SwitchOn(0, true);

    auto bitmap = form->Chart1->TeeCreateBitmap(clWhite, TRect{});
    ASSERT_NE(bitmap, nullptr);
    const TRect plot = form->Chart1->ChartRect();
    const int column = form->FreqAxis->CalcPosValue(20.0);
    ASSERT_GT(column, plot.Left);
    ASSERT_LT(column, plot.Right);
    const TRect line{column, plot.Top, column + 1, plot.Bottom};
    EXPECT_GT(CountPixelsOfColour(*bitmap, clTeal, line), (plot.Bottom - plot.Top) / 2);
    EXPECT_EQ(CountPixelsOfColour(*bitmap, clFuchsia, plot), 0);

    SwitchOn(1, true);
    for (TChart* chart : {form->Chart1, form->Chart_Time}) {
        SCOPED_TRACE(Utf8(chart->Name()));
        auto drawn = chart->TeeCreateBitmap(clWhite, TRect{});
        ASSERT_NE(drawn, nullptr);
        const TRect area = chart->ChartRect();
        EXPECT_GT(CountPixelsOfColour(*drawn, clTeal, area), 0);
        EXPECT_GT(CountPixelsOfColour(*drawn, clFuchsia, area), 0);
    }
}

} // namespace
