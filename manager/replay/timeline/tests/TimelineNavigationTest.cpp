// Moving through a recording on the chart: jumps to notes, range ends and
// channel starts, the cursor drag, clicks on the time axis and its mode,
// the row axis' zoom, and the comment marks.
#include "TimelineRig.h"

#include "CommentRows.h"

#include <cmath>

using namespace timelinetest;

namespace {

// A recording of five seconds with two front ends (four rows) and wall
// clocks; channel 0 stops at 1 s and starts again at 2 s, channel 1 starts
// at 0.5 s; notes at 0 s and 1.5 s and a blanked range from 3 s to 3.5 s.
class TimelineNavigationTest : public TimelineRigT {
protected:
    void SetUp() override {
        TimelineRigT::SetUp();
        KitOptionsT o;
        o.frontEnds = 2;
        o.productIds = {2, 2};
        o.cycles = 80;
        o.wallClockCycles = {0, 40};
        window->OpenFile(UnicodeString(Record(o)));
        ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused) << Message();
        reader = window->GetStreamer();
        ASSERT_GE(reader->GetChannels().size(), 2u);
        HVKChannelT* c0 = reader->GetChannels()[0].get();
        HVKChannelT* c1 = reader->GetChannels()[1].get();
        reader->history.channelEvents[c0] = {{0, 0}, {1.0, 1}, {2.0, 0}};
        reader->history.channelEvents[c1] = {{0.5, 0}};

        chart = window->Chart_TimeLine;
        chart->SetAlign(alNone);
        chart->SetBounds(0, 0, 600, 300);
        chart->EnsureLayout();
        window->ResetCursor(window->BuildRows());
        window->Chart_TimeLineResize(chart);

        window->InsertComment(std::make_unique<CommentData1T>(0.0))->SetText("Anfang");
        window->InsertComment(std::make_unique<CommentData1T>(1.5))->SetText("Lager warm");
        window->AddBlankedRange(3.0, 3.5);
        window->RebuildCommentMarks();
    }
    double Position() { return window->GetPositionSeconds(); }
    int GridRow() { return window->StringGrid_Comments->Row(); }
    void SeekTo(double s) {
        window->SeekTo(s, true);
        ASSERT_NEAR(Position(), s, 1e-6);
    }
    int Px(double seconds) { return chart->BottomAxis()->CalcPosValue(seconds / Day); }
    // A pixel row on the bottom axis' labels.
    int AxisY() {
        const TChartAxis* a = chart->BottomAxis();
        return (a->PosAxis() + a->PosLabelsOuter()) / 2;
    }

    HVKInStreamerT* reader = nullptr;
    TChart* chart = nullptr;
};

} // namespace

TEST_F(TimelineNavigationTest, JumpsForwardToChannelStartsNotesAndRangeEnds) {
    // Comment rows in time order: 0 s, 1.5 s, the range (grid rows 1 to 3).
    ASSERT_EQ(window->comments.size(), 3u);
    struct Step {
        double to;
        int gridRow; // 0: the selection stays
    } steps[] = {{0.5, 0}, {1.5, 2}, {2.0, 0}, {3.0, 3}, {3.5, 3}};
    int row = GridRow();
    for (const Step& s : steps) {
        window->VrMediaButton_Next->Click();
        EXPECT_NEAR(Position(), s.to, 1e-6);
        if (s.gridRow)
            row = s.gridRow;
        EXPECT_EQ(GridRow(), row) << "at " << s.to;
        EXPECT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    }
    // Nothing further: one visible width on (the reader keeps it inside).
    const TChartAxis* bottom = chart->BottomAxis();
    const double width = (bottom->Maximum() - bottom->Minimum()) * Day;
    chart->BottomAxis()->SetMinMax(0, 0.4 / Day);
    window->VrMediaButton_Next->Click();
    EXPECT_NEAR(Position(), 3.9, 1e-6);
    EXPECT_GT(width, 0.4);
}

TEST_F(TimelineNavigationTest, JumpsBackSkipTheTenMillisecondsBeforeThePosition) {
    SeekTo(3.5);
    window->VrMediaButton_Prev->Click(); // the range's begin beats channel 0's start at 2 s
    EXPECT_NEAR(Position(), 3.0, 1e-6);
    EXPECT_EQ(GridRow(), 3);

    SeekTo(3.005); // 5 ms after the range's begin: it is skipped
    window->VrMediaButton_Prev->Click();
    EXPECT_NEAR(Position(), 2.0, 1e-6);
    window->VrMediaButton_Prev->Click();
    EXPECT_NEAR(Position(), 1.5, 1e-6);
    EXPECT_EQ(GridRow(), 2);
    window->VrMediaButton_Prev->Click();
    EXPECT_NEAR(Position(), 0.5, 1e-6);
    // The note at 0 s is no target; channel 0's start at 0 s is.
    window->VrMediaButton_Prev->Click();
    EXPECT_NEAR(Position(), 0.0, 1e-6);
    EXPECT_EQ(GridRow(), 2);

    // At the end (state 1) the jump back pauses; state 6 ignores the buttons.
    SeekTo(4.5);
    window->SetState(ReplayTimelineT::stEnd);
    window->VrMediaButton_Prev->Click();
    EXPECT_NEAR(Position(), 3.5 - 0.5, 1e-6) << "the range's begin";
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    window->SetState(ReplayTimelineT::stSeeking);
    window->VrMediaButton_PrevClick(nullptr);
    window->VrMediaButton_NextClick(nullptr);
    EXPECT_NEAR(Position(), 3.0, 1e-6);
}

TEST_F(TimelineNavigationTest, CursorDragSeeksOnReleaseOnlyWhileBrowsing) {
    TCursorTool* cursor = window->ChartTool_CursorTimeLine;
    ASSERT_TRUE(cursor->Active());
    const int y = chart->LeftAxis()->CalcPosValue(-1.0);
    chart->MouseDown(mbLeft, TShiftState(), Px(0.0), y);
    chart->MouseMove(TShiftState(), Px(2.5), y);
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stSeeking);
    EXPECT_EQ(std::string(window->Label_ReplayControl->Caption().ToUtf8()), "00:00:02");
    EXPECT_NEAR(Position(), 0.0, 1e-6); // no seek before the release
    chart->MouseUp(mbLeft, TShiftState(), Px(2.5), y);
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    EXPECT_NEAR(Position(), 2.5, 100.0 / chart->ChartWidth());

    // While playing the cursor cannot be taken: it stays at the position.
    const double at = Position();
    window->SetState(ReplayTimelineT::stNormal);
    chart->MouseDown(mbLeft, TShiftState(), Px(at), y);
    chart->MouseMove(TShiftState(), Px(4.0), y);
    chart->MouseUp(mbLeft, TShiftState(), Px(4.0), y);
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stNormal);
    EXPECT_NEAR(cursor->XValue() * Day, at, 1e-6);
    EXPECT_NEAR(Position(), at, 1e-6);
}

TEST_F(TimelineNavigationTest, TimeAxisClicksSeekAndRightClicksSwitchWallClock) {
    window->SetState(ReplayTimelineT::stEnd);
    chart->MouseDown(mbLeft, TShiftState(), Px(1.25), AxisY());
    chart->MouseUp(mbLeft, TShiftState(), Px(1.25), AxisY());
    EXPECT_NEAR(Position(), 1.25, 100.0 / chart->ChartWidth());
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    // Starting on the axis and ending in the plot does nothing.
    const double at = Position();
    chart->MouseDown(mbLeft, TShiftState(), Px(3.0), AxisY());
    chart->MouseUp(mbLeft, TShiftState(), Px(3.0), chart->ChartYCenter());
    EXPECT_NEAR(Position(), at, 1e-9);

    auto rightClick = [&] {
        chart->MouseDown(mbRight, TShiftState(), Px(2.0), AxisY());
        chart->MouseUp(mbRight, TShiftState(), Px(2.0), AxisY());
    };
    rightClick();
    EXPECT_TRUE(window->IsWallClockAxis());
    EXPECT_EQ(std::string(chart->BottomAxis()->Title().Caption.ToUtf8()), "Uhrzeit");
    EXPECT_FALSE(window->Label_ReplayMilliSeconds->Visible());
    EXPECT_NE(window->timeNavigator.get_wall_clock(), nullptr);
    EXPECT_TRUE(window->MenuItem_Graph_WallClockTime->Checked());
    // The axis is labelled with times of day through the label series.
    EXPECT_GT(window->LabelSeries->Count(), 0);
    rightClick();
    EXPECT_FALSE(window->IsWallClockAxis());
    EXPECT_EQ(std::string(chart->BottomAxis()->Title().Caption.ToUtf8()), "Zeit seit Start");
    EXPECT_TRUE(window->Label_ReplayMilliSeconds->Visible());
    EXPECT_EQ(window->timeNavigator.get_wall_clock(), nullptr);
    EXPECT_EQ(window->LabelSeries->Count(), 0);

    // Playing: neither click acts.
    window->SetState(ReplayTimelineT::stNormal);
    rightClick();
    EXPECT_FALSE(window->IsWallClockAxis());
}

TEST_F(TimelineNavigationTest, RowZoomKeepsRowsBetweenGridLines) {
    ASSERT_EQ(window->rows.size(), 4u);
    TChartAxis* left = chart->LeftAxis();
    for (VAzBitmapButton* button :
         {window->VrBButton_YZoomIn, window->VrBButton_YZoomOut, window->VrBButton_YZoomIn}) {
        button->Click();
        const double frac = left->Minimum() - std::floor(left->Minimum());
        EXPECT_NEAR(frac, 0.5, 0.001) << left->Minimum();
        const double width = left->Maximum() - left->Minimum();
        EXPECT_DOUBLE_EQ(window->ChartTool_Arrows_y->ScrollPercent, std::trunc(100.0 / width));
    }
    // Comment marks stay at the bottom edge of the rows.
    window->KeepCommentMarksAtBottom();
    ASSERT_GT(window->CommentSeries->Count(), 0);
    EXPECT_DOUBLE_EQ(window->CommentSeries->YValue(0), left->Minimum());
}

TEST_F(TimelineNavigationTest, CommentMarksPerDisplayMode) {
    TChartSeries* marks = window->CommentSeries;
    // Every note but the one at 0 s; the range's begin too; in time order.
    ASSERT_EQ(marks->Count(), 2);
    EXPECT_NEAR(marks->XValue(0) * Day, 1.5, 1e-9);
    EXPECT_NEAR(marks->XValue(1) * Day, 3.0, 1e-9);
    EXPECT_EQ(std::string(marks->Marks()->ItemOf(0).Text.ToUtf8()), "Lager warm");
    // A mark added out of order lands at its sorted place with its text.
    window->AddCommentMark(2.0, "zwischen");
    ASSERT_EQ(marks->Count(), 3);
    EXPECT_NEAR(marks->XValue(1) * Day, 2.0, 1e-9);
    EXPECT_EQ(std::string(marks->Marks()->ItemOf(1).Text.ToUtf8()), "zwischen");
    EXPECT_EQ(std::string(marks->Marks()->ItemOf(2).Text.ToUtf8()), "Ausgeblendeter Bereich");

    // Only the note nearest the cursor, the others numbered.
    window->MenuItem_CommentShowAtCursor->Click();
    SeekTo(2.8);
    window->UpdateCommentMarks(false);
    ASSERT_EQ(marks->Count(), 2);
    EXPECT_EQ(std::string(marks->Marks()->ItemOf(0).Text.ToUtf8()), "1");
    EXPECT_EQ(std::string(marks->Marks()->ItemOf(1).Text.ToUtf8()), "Ausgeblendeter Bereich");
    EXPECT_EQ(GridRow(), 3);
    // Without hinting at hidden ones only the chosen mark is left.
    window->MenuItem_CommentShowHidden->Click();
    SeekTo(1.6);
    window->UpdateCommentMarks(true);
    ASSERT_EQ(marks->Count(), 1);
    EXPECT_NEAR(marks->XValue(0) * Day, 1.5, 1e-9);
    EXPECT_EQ(GridRow(), 2);
}
