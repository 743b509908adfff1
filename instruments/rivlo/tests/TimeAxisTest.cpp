// The recorder's time axis: titles, the first range, clock texts, cursors
// kept off the edges, automatic scrolling and the one-day horizon.
#include "ChartCursor.h"
#include "DateUtils.h"
#include "RivloChannel.h"
#include "RivloForm.h"
#include "RivloFrames.h"
#include "RivloHistory.h"
#include "TimeDisplaySupport.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using time_display::kSecond;

namespace {

// Times on the axes are fractions of a day, so one second is 1/86400; the tests write seconds as
// multiples of kSecond.
class TimeAxisTest : public time_display::WindowTest {
protected:
    // Setting the axis limits is only half of a range change; ApplyTimeRange then brings what
    // depends on them, such as the title and the cursors, into line.
    void Show(double min, double max) {
        form->TimeAxis->SetMinMax(min, max);
        form->ApplyTimeRange();
    }
    ChartCursorT& Cursor(int c) { return *form->Cursors[c]; }
};

} // namespace

TEST_F(TimeAxisTest, FirstRangeIsOneMinuteAndTheClockAxisFollows) {
    EXPECT_NEAR(form->TimeAxis->Minimum(), 0.0, 1e-12);
    // Multiplying by 86400 turns days into seconds, so the tolerance is a millionth of a second.
    EXPECT_NEAR(form->TimeAxis->Maximum() * 86400.0, 60.0, 1e-6);
    EXPECT_EQ(form->ClockAxis->Minimum(), form->TimeAxis->Minimum());
    EXPECT_EQ(form->ClockAxis->Maximum(), form->TimeAxis->Maximum());
    // The expected frame period corresponds to 8 frames per second, expressed in days.
    EXPECT_NEAR(form->FramePeriodDays, 1.0 / (86400.0 * 8.0), 1e-15);
    // One bin per pixel column of the plot.
    ASSERT_GT(form->Chart1->ChartWidth(), 0);
    EXPECT_DOUBLE_EQ(form->BinWidthDays,
                     (form->TimeAxis->Maximum() - form->TimeAxis->Minimum()) /
                         form->Chart1->ChartWidth());
}

// Only the whole days of the left edge count, and they are cut off, not rounded: 0.999 gives no
// suffix although the range shown reaches 1.009, and 1.5 still reads one day. The singular is used
// for exactly one day.
TEST_F(TimeAxisTest, TitleCountsTheWholeDaysOfTheRangeStart) {
    const UnicodeString zeit = rivlo::T("Zeit");
    struct Case {
        double min;
        UnicodeString title;
    };
    const Case cases[] = {
        {0.0, zeit},
        {0.999, zeit},
        {1.0, zeit + " (1 " + rivlo::T("Tag") + " + ...)"},
        {1.5, zeit + " (1 " + rivlo::T("Tag") + " + ...)"},
        {2.25, zeit + " (2 " + rivlo::T("Tage") + " + ...)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min);
        Show(c.min, c.min + 0.01);
        EXPECT_EQ(form->TimeAxis->Title().Caption, c.title);
    }
}

// The text drops whole days: 1 day and 3725.5 s reads 01:02:05 and 500 ms. Milliseconds need a
// rate above 1, so a rate of exactly 1 shows none. At 0.3 ms before noon the fraction rounds up to
// a full second, which must carry into 12:00:00.
TEST_F(TimeAxisTest, ClockTextShowsMillisecondsOnlyAboveOneFramePerSecond) {
    const double t = 0.5 + 0.125 * kSecond; // 12 h 0 min 0.125 s
    // The separator comes from the user's format settings, so the expected texts do not depend on
    // the locale.
    const UnicodeString sep(UserFormatSettings().DecimalSeparator);
    struct Case {
        float rate;
        double t;
        UnicodeString text;
    };
    const Case cases[] = {
        {8.0f, t, "12:00:00" + sep + "125"},
        {8.0f, 1.0 + 3725.5 * kSecond, "01:02:05" + sep + "500"},
        // Just below a whole second: the second is complete, not "1000" ms.
        {8.0f, 0.5 - 0.0003 * kSecond, "12:00:00" + sep + "000"},
        {1.0f, t, "12:00:00"},
        {0.5f, t, "12:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        form->FrameRate = c.rate;
        EXPECT_EQ(form->FormatClockTime(c.t), c.text);
    }
}

TEST_F(TimeAxisTest, ApplyingARangeKeepsCursorsOffTheEdges) {
    // The margin is 2 % of the span, here 2 s of 100 s. A cursor at 1 s moves to 2 s, and cursors
    // at 100 s and 200 s both end at 98 s.
    const double min = 0.0, max = 100 * kSecond, span = max - min;
    struct Case {
        double x, expected;
    };
    const Case cases[] = {
        {min + 0.01 * span, min + 0.02 * span}, // into the left margin: pushed out
        {min + 0.02 * span, min + 0.02 * span}, // on the margin: stays
        {min + 0.5 * span, min + 0.5 * span},
        {max, max - 0.02 * span},
        {max + span, max - 0.02 * span}, // outside the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x / kSecond);
        // The cursor is placed before the range is applied, because applying it is what moves the
        // cursor.
        Cursor(0).SetXValue(c.x);
        Show(min, max);
        EXPECT_NEAR(Cursor(0).XValue(), c.expected, 1e-15);
    }
}

TEST_F(TimeAxisTest, AfterAZoomCursorsInTheMarginsKeepTheirPixel) {
    Show(0.0, 100 * kSecond);
    Cursor(0).SetXValue(50 * kSecond); // stays inside the new range
    Cursor(1).SetXValue(90 * kSecond); // will fall outside
    // Has to run before the limits change: the old pixel positions can be found only while the old
    // scale is in force.
    TForm_Rivlo::BeforeTimeAxisChange(form);
    EXPECT_TRUE(form->TimeAxisChanging);
    // Taken under the old scale, where 90 s lies at 90 % of the plot. After the zoom to 25..75 s
    // the same pixel means 25 + 0.9 * 50 = 70 s, inside the new range, so the cursor's time
    // changes and its place on screen does not.
    const int pixel1 = form->TimeAxis->CalcPosValue(90 * kSecond);
    form->TimeAxis->SetMinMax(25 * kSecond, 75 * kSecond);
    TForm_Rivlo::AfterTimeAxisChange(form);
    EXPECT_FALSE(form->TimeAxisChanging);
    EXPECT_DOUBLE_EQ(Cursor(0).XValue(), 50 * kSecond);
    EXPECT_EQ(form->TimeAxis->CalcPosValue(Cursor(1).XValue()), pixel1);
    EXPECT_LT(Cursor(1).XValue(), 75 * kSecond);
}

TEST_F(TimeAxisTest, AutomaticScrollingStaysAtTheStartUntilTheSpanIsFilled) {
    form->SpeedButton_AutoScroll->SetDown(true);
    const double span = form->TimeAxis->Maximum() - form->TimeAxis->Minimum();
    // Half the span is filled, so the range must not move and the trace grows from the left edge.
    form->AxisTimeNow = 0.5 * span;
    form->UpdateDisplay(false);
    EXPECT_NEAR(form->TimeAxis->Minimum(), 0.0, 1e-12);
    EXPECT_NEAR(form->TimeAxis->Maximum(), span, 1e-12);

    // Past the span the newest time stays 2 % of the span before the edge.
    form->AxisTimeNow = 3.0 * span;
    form->UpdateDisplay(false);
    // The range ends at 3.02 spans and so begins at 2.02; scrolling moves it without stretching
    // it.
    EXPECT_NEAR(form->TimeAxis->Maximum(), 3.02 * span, 1e-9 * span);
    EXPECT_NEAR(form->TimeAxis->Maximum() - form->TimeAxis->Minimum(), span, 1e-9 * span);
    EXPECT_FALSE(form->TimeAxisChanging);
}

TEST_F(TimeAxisTest, ValuesOlderThanOneDayAreForgotten) {
    RivloChannelT* channel = rig.Channel(1);
    ASSERT_NE(channel, nullptr);
    channel->NewHistory(0.25);
    for (int k = 0; k < 12; ++k)
        channel->History->Append(k, k * 0.25); // 0 .. 2.75 days
    // One text on either side of day 0.5 and one after day 1, to tell the entry that is kept
    // before the cut from the one that goes.
    for (double t : {0.0, 0.5, 1.5})
        channel->Messages.Add("x", t);
    ASSERT_NE(channel->AlarmFrame, nullptr);
    Rivlo_TresholdT& alarm = channel->AlarmFrame->Alarm;
    alarm.Clear();
    alarm.Add(0.0, 5.0);
    alarm.Add(0.0, 5.0);
    alarm.Add(0.5, 6.0);
    alarm.Add(1.5, 7.0); // segments 5, 6, 7 and the trailing record
    auto count = [&] { return channel->History->Samples().size(); };
    const std::size_t all = count();

    // Less than a day has been recorded, so the cut would lie before the start and nothing may go.
    form->AxisTimeNow = 0.99;
    form->ForgetOldData();
    EXPECT_EQ(count(), all);
    EXPECT_EQ(channel->Messages.Items().size(), 3u);
    EXPECT_EQ(alarm.History.size(), 4u);

    // The cut is now at day 1. Of the samples, those at 0, 0.25, 0.5 and 0.75 go and 8 of 12 stay.
    // The text from 0.5 stays because it still applies at the cut.
    form->AxisTimeNow = 2.0;
    form->ForgetOldData();
    EXPECT_EQ(count(), 8u); // from day 1 on
    // Texts and limits keep the newest entry before the cut.
    EXPECT_EQ(channel->Messages.Items().size(), 2u);
    ASSERT_EQ(alarm.History.size(), 3u);
    // The limit of 6 set at day 0.5 is still in force at day 1, so it must remain as the first
    // record.
    EXPECT_EQ(alarm.History.front().Value, 6.0);
}

// A refresh is due when the newest time or the time one day before it lies in the visible range:
// at 1.55 the horizon is at 0.55. If the newest time is past the right edge, a refresh is needed
// only until the trace reaches that edge. A range that lies wholly after the newest data is left
// alone unless forced.
TEST_F(TimeAxisTest, WithoutScrollingTheDisplayIsRefreshedOnlyWhenNewDataCanShow) {
    RivloChannelT* channel = rig.Channel(1);
    // No samples: the statistics read "--" once refreshed.
    ASSERT_NE(PrepareStatistics(channel, form->FramePeriodDays), nullptr);
    form->SpeedButton_AutoScroll->SetDown(false);
    form->CheckBox_tLockAutoscale->SetChecked(false);
    form->CycleCounter = 0;

    struct Case {
        const char* what;
        double t;
        bool force;
        double lastPoint; // < 0: the trace holds no point
        bool refreshed;
    };
    // Visible range 0.5 .. 0.6 days.
    const Case cases[] = {
        {"range lies after the newest data", 0.4, false, -1, false},
        {"forced", 0.4, true, -1, true},
        {"newest data visible", 0.55, false, -1, true},
        {"one-day horizon visible", 1.55, false, 0.59, true},
        {"no trace holds a point", 0.8, false, -1, true},
        {"trace reaches the right edge", 0.8, false, 0.6, false},
        {"trace ends before the right edge", 0.8, false, 0.55, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Range, bin width and trace are set anew for each case, since a refresh in the previous
        // one may have changed them.
        form->TimeAxis->SetMinMax(0.5, 0.6);
        form->BinWidthDays = 0.1 / 500;
        channel->Series->Clear();
        if (c.lastPoint >= 0) {
            channel->Series->AddXY(0.5, 1.0);
            channel->Series->AddXY(c.lastPoint, 1.0);
        }
        form->AxisTimeNow = c.t;
        // Serves as a marker: a refresh overwrites the cell, so a surviving "old" proves that none
        // took place.
        SetMaximumCell(channel, "old");
        form->UpdateDisplay(c.force);
        EXPECT_EQ(MaximumCell(channel) != "old", c.refreshed);
    }
}
// A wall clock that runs with the recording from 12:18:05.
class RecordingClock : public WallClockT {
public:
    // Keeps only a pointer to the window, which must outlive the clock.
    explicit RecordingClock(const TForm_Rivlo* form) : form_(form) {}
    static constexpr double kStart = (12 * 3600 + 18 * 60 + 5) / 86400.0;
    // Computed from the axis time on each call, so both axes describe the same instants however
    // fast the test runs.
    TDateTime now() override { return TDateTime(kStart + form_->AxisTimeNow); }

private:
    const TForm_Rivlo* form_;
};

// The bottom axis reads the recording time, the top axis the wall clock of
// the same instants; the recording starts at 00:00:00 whatever the hour.
TEST_F(TimeAxisTest, BottomAxisReadsTheRecordingTimeTopAxisTheWallClock) {
    RecordingClock clock(form);
    // The clock is a local object and goes before the fixture's window does, so the window's own
    // clock is kept here and put back at the end.
    WallClockT* const saved = form->CentralWallClock;
    form->CentralWallClock = &clock;
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(10.0);
    TBitmap picture(form->Chart1->Width(), form->Chart1->Height());
    // Draws the chart into a bitmap after the run, before the visible labels are read below.
    form->Chart1->Draw(picture.Canvas(),
                       TRect{0, 0, form->Chart1->Width(), form->Chart1->Height()});
    // Turns "h:m:s" into seconds of the day. A text that does not parse gives -1, which matches no
    // label position, so a wrong format fails the comparison.
    auto secondsOfDay = [](const UnicodeString& text) {
        const std::string s = text.ToUtf8();
        int h = -1, m = -1, sec = -1;
        return std::sscanf(s.c_str(), "%d:%d:%d", &h, &m, &sec) == 3 ? h * 3600 + m * 60 + sec : -1;
    };

    const auto recording = form->TimeAxis->VisibleLabels();
    ASSERT_GE(recording.size(), 2u);
    EXPECT_EQ(recording.front().Text.ToUtf8(), "00:00:00");
    // Each text must name the very position of its label, so the labels sit on whole seconds of
    // the recording.
    for (const TAxisLabel& label : recording)
        EXPECT_EQ(secondsOfDay(label.Text), std::lround(label.Value * 86400.0))
            << label.Text.ToUtf8();

    const auto wall = form->ClockAxis->VisibleLabels();
    ASSERT_GE(wall.size(), 2u);
    // The same position shifted by the start at 12:18:05, which is 44285 s; a label at 10 s has to
    // read 12:18:15, within half a second.
    for (const TAxisLabel& label : wall)
        EXPECT_NEAR(secondsOfDay(label.Text), (RecordingClock::kStart + label.Value) * 86400.0, 0.5)
            << label.Text.ToUtf8();
    EXPECT_EQ(form->ClockAxis->Title().Caption, rivlo::T("Uhrzeit"));
    // Stops the recorder first, so that it does not change its wall clock in the middle of a run.
    rig.SwitchOff();
    form->CentralWallClock = saved;
}
