// Scaling, scrolling and zooming of the y-t chart's axes and the two time
// cursors, driven through the display and cursor pages' handlers.
#include "OskelRigSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using oskel_rig::OskelRig;

// Two channels with sines of different amplitude, free-running, drawn.
void RunTwoSines(OskelRig& rig, double a0, double a1) {
    // The rig starts with one channel, so a single "+" gives the two that the callers index. The
    // helper returns void because a fatal ASSERT needs that.
    TForm_Oskel* form = rig.form;
    form->Button_AddChannelClick(nullptr);
    ASSERT_EQ(form->channelCount, 2);
    rig.SetSine(0, a0, 50.0);
    rig.SetSine(1, a1, 70.0);
    // Triggered records, so every channel has complete data to scale to.
    form->VrNumEdit_TriggerLevel->SetValue(0.3 * a0);
    form->VrNumEdit_TriggerLevelExit(nullptr);
    form->RadioButton_TriggerNormal->SetChecked(true);
    form->RadioButton_TriggerModeClick(nullptr);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    // The scaling tests read the minimum and maximum of the series, so both traces have to be
    // drawn and non-empty before the helper returns.
    form->RedrawTraces(true);
    for (int i = 0; i < 2; ++i)
        ASSERT_GT(form->GetChannel(i)->mainSeries->Count(), 0) << i;
}

// Where the channel's data lie on its axis, as fractions of the axis.
struct Placement {
    // 0 is the axis minimum and 1 its maximum; values outside 0 .. 1 are data beyond the visible
    // range.
    double lo, hi;
};
// An axis of -5 .. 5 with data from -1 to 1 gives lo = 0.4 and hi = 0.6. The axis must have a span
// other than zero, since both fractions are divided by it.
Placement PlaceOf(const OskelChannel* c) {
    const double amin = c->axis->Minimum(), amax = c->axis->Maximum();
    const double span = amax - amin;
    return {(c->mainSeries->MinYValue() - amin) / span, (c->mainSeries->MaxYValue() - amin) / span};
}

// The range is set in the navigator first and reaches the axis with the refresh, so the order
// matters. Both limits are in milliseconds.
void SetTimeRange(TForm_Oskel* form, double lo, double hi) {
    form->timeNavigator->auto_scale(lo, hi);
    form->RefreshTimeAxis();
}

} // namespace

TEST(AxesCursor, TimeScrollMovesByTheStepOfTheVisibleRange) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    struct Case {
        int item;
        bool down;
        double lo, hi;
    };
    // The start range is 500 ms wide. Item 1 shifts it by 50 ms (10 %), item 0 by 5 ms (1 %) and
    // item 2 by 500 ms (100 %). "Down" goes to earlier times, "up" to later ones, and the width
    // stays 500 ms.
    const Case cases[] = {
        {1, true, -150.0, 350.0},
        {1, false, -50.0, 450.0},
        {0, true, -105.0, 395.0},
        {2, false, 400.0, 900.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << (c.down ? " down" : " up"));
        form->ComboBox_tDiff->SetItemIndex(c.item);
        form->ComboBox_tDiffChange(nullptr);
        EXPECT_EQ(form->ChartTool_Arrows_t->ScrollPercent, form->timeMoveSteps[c.item]);
        // Every case starts from the same range, so the expected limits don't depend on the order
        // of the table.
        SetTimeRange(form, -100.0, 400.0);
        ASSERT_DOUBLE_EQ(form->timeAxis->Minimum(), -100.0);
        if (c.down)
            form->VrSpinner_t->ClickDown();
        else
            form->VrSpinner_t->ClickUp();
        EXPECT_NEAR(form->timeAxis->Minimum(), c.lo, 1e-9);
        EXPECT_NEAR(form->timeAxis->Maximum(), c.hi, 1e-9);
    }
    // "1000 %" would move ten ranges: the constraints stop it at their edge.
    form->ComboBox_tDiff->SetItemIndex(3);
    form->ComboBox_tDiffChange(nullptr);
    SetTimeRange(form, -100.0, 400.0);
    // Unconstrained, ten ranges of 500 ms would put the minimum at -5100 ms. The checks accept any
    // stop between the constraint's edge and the old minimum, as long as the axis keeps a positive
    // width.
    form->VrSpinner_t->ClickDown();
    EXPECT_GE(form->timeAxis->Minimum(), form->timeConstraints->min - 1e-9);
    EXPECT_LT(form->timeAxis->Minimum(), -100.0);
    EXPECT_GT(form->timeAxis->Maximum(), form->timeAxis->Minimum());
}

TEST(AxesCursor, AutomaticTimeScalingShowsThreePeriods) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    SetTimeRange(form, -100.0, 400.0);
    // Stopped: nothing happens.
    form->dominantFrequency = 50.0f;
    // With 50 Hz preset, a scaling that did run would show 0 .. 60 ms, so the unchanged limits
    // prove that the click had no effect.
    form->Button_Scale_tClick(nullptr);
    EXPECT_DOUBLE_EQ(form->timeAxis->Minimum(), -100.0);
    EXPECT_DOUBLE_EQ(form->timeAxis->Maximum(), 400.0);

    // A running 40 Hz sine: its dominant frequency gives 0 .. 75 ms.
    rig.SetSine(0, 1.0, 40.0);
    form->VrNumEdit_Posttrigger->SetValue(3000.0);
    form->VrNumEdit_PosttriggerExit(nullptr);
    form->RadioButton_TriggerFree->SetChecked(true);
    form->RadioButton_TriggerModeClick(nullptr);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(2.0);
    ASSERT_NEAR(form->dominantFrequency, 40.0, 2.0);
    // The measured frequency is only known to within 2 Hz, and 42 Hz would already give 71.4 ms
    // instead of 75. The exact value is therefore set by hand, with no further cycle before the
    // click.
    form->dominantFrequency = 40.0f;
    form->SpeedButton_tScale->Click();
    EXPECT_DOUBLE_EQ(form->timeAxis->Minimum(), 0.0);
    EXPECT_NEAR(form->timeAxis->Maximum(), 75.0, 1e-3);

    struct Case {
        float frequency;
        double hi;
    };
    // Three periods of 50 Hz are 60 ms. The 0 Hz case is scaled as 1 Hz, which gives 3000 ms, and
    // it has to stay last because the check after the loop looks at the frequency it leaves
    // behind.
    for (const Case& c : {Case{50.0f, 60.0}, Case{0.0f, 3000.0}}) {
        SCOPED_TRACE(c.frequency);
        form->dominantFrequency = c.frequency;
        form->Button_Scale_tClick(nullptr);
        EXPECT_DOUBLE_EQ(form->timeAxis->Minimum(), 0.0);
        EXPECT_NEAR(form->timeAxis->Maximum(), c.hi, 1e-3);
    }
    // No frequency found: the window keeps 1 Hz.
    EXPECT_FLOAT_EQ(form->dominantFrequency, 1.0f);
    rig.SwitchOff();
}

TEST(AxesCursor, VerticalAutoScaleKinds) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    RunTwoSines(rig, 1.0, 4.0);
    OskelChannel* c0 = form->GetChannel(0);
    OskelChannel* c1 = form->GetChannel(1);
    // The small tolerance allows for rounding where an extreme of the data lies exactly on an axis
    // limit.
    const auto inside = [](const OskelChannel* c) {
        const Placement p = PlaceOf(c);
        return p.lo >= -1e-9 && p.hi <= 1.0 + 1e-9;
    };

    form->SpeedButton_ZoomMax->Click();
    EXPECT_EQ(form->yZoomMode, 0);
    for (OskelChannel* c : {c0, c1}) {
        EXPECT_TRUE(inside(c)) << c->index;
        // Each channel fills most of its own axis.
        const Placement p = PlaceOf(c);
        // The limit of 0.4 tells separate scales from a common one: on an axis wide enough for the
        // 4.0 sine, at least about 8 units, the 1.0 sine covers 2 units, or a quarter at most.
        EXPECT_GT(p.hi - p.lo, 0.4) << c->index;
    }

    form->SpeedButton_ZoomOneScale->Click();
    EXPECT_EQ(form->yZoomMode, 1);
    EXPECT_DOUBLE_EQ(c0->axis->Minimum(), c1->axis->Minimum());
    EXPECT_DOUBLE_EQ(c0->axis->Maximum(), c1->axis->Maximum());
    EXPECT_TRUE(inside(c0));
    EXPECT_TRUE(inside(c1));

    // Channel 1 in the upper half, channel 2 in the lower half.
    for (TSpeedButton* button : {form->SpeedButton_SplitZoomMax, form->SpeedButton_SplitZoomOneScale}) {
        SCOPED_TRACE(button->Name().ToUtf8());
        button->Click();
        // The placement is taken anew after each click, as both axes have changed. On an axis the
        // fraction 0.5 is the middle of the plot, so the two channels may touch there but not
        // overlap.
        const Placement p0 = PlaceOf(c0), p1 = PlaceOf(c1);
        EXPECT_GE(p0.lo, 0.5 - 1e-9);
        EXPECT_LE(p0.hi, 1.0 + 1e-9);
        EXPECT_GE(p1.lo, -1e-9);
        EXPECT_LE(p1.hi, 0.5 + 1e-9);
    }
    EXPECT_EQ(form->yZoomMode, 3);
    // One scale: both axes span the same range.
    EXPECT_NEAR(c0->axis->Maximum() - c0->axis->Minimum(),
                c1->axis->Maximum() - c1->axis->Minimum(), 1e-9);
    rig.SwitchOff();
}

TEST(AxesCursor, VerticalScrollAndZoomActOnEveryShownChannel) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    RunTwoSines(rig, 1.0, 4.0);
    // Separate scaling gives the two axes different ranges, so the checks below must compare each
    // axis with its own saved limits.
    form->SpeedButton_ZoomMax->Click();
    std::array<double, 2> lo{}, hi{};
    // Captures by reference, so a second call overwrites the limits and makes the current state
    // the new reference.
    const auto save = [&] {
        for (int i = 0; i < 2; ++i) {
            lo[i] = form->GetChannel(i)->axis->Minimum();
            hi[i] = form->GetChannel(i)->axis->Maximum();
        }
    };
    save();
    form->ComboBox_YDiff->SetItemIndex(3);
    form->ComboBox_YDiffChange(nullptr);
    for (TAxisArrowTool* tool : form->ChartTool_YArrows)
        EXPECT_EQ(tool->ScrollPercent, 100.0);
    // A scroll shifts the limits and keeps their distance. The direction is left open here; the
    // click up below must lead back to the saved minimum.
    form->VrSpinner_Y->ClickDown();
    for (int i = 0; i < 2; ++i) {
        const TChartAxis* axis = form->GetChannel(i)->axis;
        EXPECT_NE(axis->Minimum(), lo[i]) << i;
        EXPECT_NEAR(axis->Maximum() - axis->Minimum(), hi[i] - lo[i], 1e-9) << i;
    }
    form->VrSpinner_Y->ClickUp();
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(form->GetChannel(i)->axis->Minimum(), lo[i], 1e-9) << i;

    save();
    form->BitBtn_YZoomIn->Click();
    for (int i = 0; i < 2; ++i) {
        const TChartAxis* axis = form->GetChannel(i)->axis;
        EXPECT_LT(axis->Maximum() - axis->Minimum(), hi[i] - lo[i]) << i;
    }
    // Two clicks out follow one click in, so the net result has to be wider than the range saved
    // before zooming.
    form->BitBtn_YZoomOut->Click();
    form->BitBtn_YZoomOut->Click();
    for (int i = 0; i < 2; ++i) {
        const TChartAxis* axis = form->GetChannel(i)->axis;
        EXPECT_GT(axis->Maximum() - axis->Minimum(), hi[i] - lo[i]) << i;
    }
    rig.SwitchOff();
}

TEST(AxesCursor, LocksGroupTheButtons) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    // The mode is set directly, without scaling anything: the lock has to press the button that
    // belongs to the current mode, here the third one.
    form->yZoomMode = 2;
    form->CheckBox_YLockAutoscale->SetChecked(true);
    form->CheckBox_YLockAutoscaleClick(nullptr);
    for (int k = 0; k < 4; ++k) {
        // As in the VCL, speed buttons with the same non-zero group index stay down and release
        // one another, while index 0 makes them plain push buttons.
        EXPECT_EQ(form->yZoomButtons[k]->GroupIndex(), 1) << k;
        EXPECT_EQ(form->yZoomButtons[k]->Down(), k == 2) << k;
    }
    form->CheckBox_YLockAutoscale->SetChecked(false);
    form->CheckBox_YLockAutoscaleClick(nullptr);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(form->yZoomButtons[k]->GroupIndex(), 0) << k;
        EXPECT_FALSE(form->yZoomButtons[k]->Down()) << k;
    }
    form->CheckBox_tLockAutoscale->SetChecked(true);
    form->CheckBox_tLockAutoscaleClick(nullptr);
    // The time button has a group of its own, 2 instead of 1, so pressing it doesn't release the
    // locked button of the vertical scaling.
    EXPECT_EQ(form->SpeedButton_tScale->GroupIndex(), 2);
    EXPECT_TRUE(form->SpeedButton_tScale->Down());
    form->CheckBox_tLockAutoscale->SetChecked(false);
    form->CheckBox_tLockAutoscaleClick(nullptr);
    EXPECT_EQ(form->SpeedButton_tScale->GroupIndex(), 0);
    EXPECT_FALSE(form->SpeedButton_tScale->Down());
}

TEST(AxesCursor, CursorsSnapReadOutAndStep) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    rig.SetSine(0, 2.0, 25.0);
    form->VrNumEdit_TriggerLevel->SetValue(0.5);
    form->VrNumEdit_TriggerLevelExit(nullptr);
    form->RadioButton_TriggerNormal->SetChecked(true);
    form->RadioButton_TriggerModeClick(nullptr);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    // The run ends before the redraw, so the series stays fixed while the test works with indexes
    // into it.
    rig.SwitchOff();
    form->RedrawTraces(true);
    OskelChannel* channel = form->GetChannel(0);
    const TChartSeries* series = channel->mainSeries;
    ASSERT_GT(series->Count(), 10);

    // A column may hold two points at one time: the first of them is taken.
    const auto firstAt = [series](int i) {
        while (i > 0 && series->XValue(i - 1) == series->XValue(i))
            --i;
        return i;
    };
    // On: snapped to the nearest point, time and value read out.
    const int near = firstAt(12);
    // The cursor is placed slightly after the point, by a tenth of the gap before it: with
    // neighbours at 10 and 12 ms it is set to 12.2 ms. As near is the first point at its time,
    // that gap is not zero.
    const double wanted = series->XValue(near) + 0.1 * (series->XValue(near) - series->XValue(near - 1));
    form->ChartTool_Cursor1->SetXValue(wanted);
    form->CheckBox_Cursor1_Active->SetChecked(true);
    form->CheckBox_Cursor_ActiveClick(form->CheckBox_Cursor1_Active);
    EXPECT_TRUE(form->ChartTool_Cursor1->Active());
    EXPECT_TRUE(form->VrSpinner_Cursor1->Visible());
    EXPECT_EQ(form->cursors[0].snapIndex, near);
    EXPECT_DOUBLE_EQ(form->ChartTool_Cursor1->XValue(), series->XValue(near));
    const std::string time = form->Label_t1->Caption().ToUtf8();
    EXPECT_EQ(time.rfind("t: ", 0), 0u) << time;
    EXPECT_NE(time.find(" ms"), std::string::npos) << time;
    // One active cursor has no difference to show; the group appears only once the second is on.
    EXPECT_FALSE(form->GroupBox_CursorDiff->Visible());
    EXPECT_DOUBLE_EQ(channel->cursorValues[0], series->YValue(near));
    // Within the amplitude of the 2.0 sine.
    EXPECT_LE(std::fabs(channel->cursorValues[0]), 2.0 * 1.02);

    // Spinner: one point per click, two while a pixel holds at most one sample.
    struct Case {
        double msPerPixel;
        bool down;
        int index;
    };
    const double dt = form->sampleIntervalMs;
    // The cases build on one another: from near, one step to near + 1, two to near + 3, two back
    // to near + 1 and one back to near. "Down" moves to later points here, whereas on the time
    // axis spinner it moves to earlier times.
    for (const Case& c : {Case{4 * dt, true, near + 1}, Case{0.5 * dt, true, near + 3},
                          Case{0.5 * dt, false, near + 1}, Case{4 * dt, false, near}}) {
        SCOPED_TRACE(testing::Message() << c.msPerPixel << (c.down ? " down" : " up"));
        form->msPerPixel = c.msPerPixel;
        if (c.down)
            form->VrSpinner_Cursor1->ClickDown();
        else
            form->VrSpinner_Cursor1->ClickUp();
        EXPECT_EQ(form->cursors[0].snapIndex, c.index);
        EXPECT_DOUBLE_EQ(form->ChartTool_Cursor1->XValue(), series->XValue(c.index));
    }
    // The index stays within the series.
    form->msPerPixel = 4 * dt;
    // Starting at near with one point per click, near + 2 clicks would end at -2, so the last two
    // have to be held at index 0.
    for (int i = 0; i < near + 2; ++i)
        form->VrSpinner_Cursor1->ClickUp();
    EXPECT_EQ(form->cursors[0].snapIndex, 0);

    // Both on: the difference group shows cursor 2 - cursor 1.
    const int second = firstAt(20);
    form->ChartTool_Cursor2->SetXValue(series->XValue(second));
    // A click on the group box is enough to switch the cursor on: the handler itself checks the
    // box, which the next line confirms.
    form->GroupBox_CursorClick(form->GroupBox_Cursor2);
    ASSERT_TRUE(form->CheckBox_Cursor2_Active->Checked());
    EXPECT_TRUE(form->GroupBox_CursorDiff->Visible());
    EXPECT_EQ(form->cursors[1].snapIndex, second);
    EXPECT_NE(form->Label_tDiff->Caption().ToUtf8().find(" ms"), std::string::npos);

    // Off: the time label reads "t    : --" and the difference goes.
    form->CheckBox_Cursor1_Active->SetChecked(false);
    form->CheckBox_Cursor_ActiveClick(form->CheckBox_Cursor1_Active);
    EXPECT_EQ(form->Label_t1->Caption().ToUtf8(), "t    : --");
    EXPECT_FALSE(form->ChartTool_Cursor1->Active());
    EXPECT_FALSE(form->VrSpinner_Cursor1->Visible());
    EXPECT_FALSE(form->GroupBox_CursorDiff->Visible());
}

TEST(AxesCursor, DraggedCursorSnapsAndOpensTheCursorPage) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    rig.SetSine(0, 1.0, 25.0);
    form->RadioButton_TriggerFree->SetChecked(true);
    form->RadioButton_TriggerModeClick(nullptr);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(2.0);
    rig.SwitchOff();
    form->RedrawTraces(true);
    const TChartSeries* series = form->GetChannel(0)->mainSeries;
    ASSERT_GT(series->Count(), 10);
    // The view has to start compressed, otherwise the drag could not be seen to expand it.
    form->CompressView();
    ASSERT_FALSE(form->Expanded);
    form->CheckBox_Cursor1_Active->SetChecked(true);
    form->CheckBox_Cursor_ActiveClick(form->CheckBox_Cursor1_Active);

    const int target = series->Count() / 2;
    // A mouse position is a whole pixel, so the time of the target is hit only approximately. The
    // check below therefore compares times within two pixels instead of demanding the same index.
    const int x = form->timeAxis->CalcPosValue(series->XValue(target));
    form->ChartTool_Cursor1->MoveTo(x, form->Chart1->ChartRect().Top + 5);
    const int snapped = form->cursors[0].snapIndex;
    EXPECT_EQ(snapped, form->ChartTool_Cursor1->SnapIndex());
    EXPECT_NEAR(series->XValue(snapped), series->XValue(target), 2 * form->msPerPixel);
    EXPECT_TRUE(form->Expanded);
    EXPECT_EQ(form->PageControl_Settings->ActivePage(), form->TabSheet_Cursor);

    // Without "diese Tafel aufklappen" the view stays as it is.
    form->CompressView();
    form->CheckBox_ShowCursorTab->SetChecked(false);
    // The second position lies at about a quarter of the series instead of the half. The changed
    // index proves that this drag was handled, so the view stayed compressed because of the
    // unchecked box alone.
    const int other = form->timeAxis->CalcPosValue(series->XValue(target / 2));
    form->ChartTool_Cursor1->MoveTo(other, form->Chart1->ChartRect().Top + 5);
    EXPECT_NE(form->cursors[0].snapIndex, snapped);
    EXPECT_FALSE(form->Expanded);
}

TEST(AxesCursor, StatisticsChoiceReachesTheChannels) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    // Fewer than two records: every channel shows the momentary trace.
    form->ComboBox_StatisticMode->SetItemIndex(4);
    form->ComboBox_StatModeChange(nullptr);
    // The loop covers all four channels, including the three that are not shown at the start.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form->GetChannel(i)->statisticsMode, 0) << i;
}

TEST(AxesCursor, DoubleClickScalesTheAxisUnderTheMouse) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    rig.SetSine(0, 1.0, 50.0);
    form->RadioButton_TriggerFree->SetChecked(true);
    form->RadioButton_TriggerModeClick(nullptr);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(1.0);
    // The ranges are set after the run, so that the checks below start from known limits on both
    // axes. The rig stays switched on because time scaling does nothing while it is stopped.
    SetTimeRange(form, -100.0, 400.0);
    const TRect plot = form->Chart1->ChartRect();
    OskelChannel* channel = form->GetChannel(0);
    channel->axis->SetMinMax(-50.0, 50.0);

    // Inside the plot, away from every axis: nothing changes.
    form->chartMouse = TPoint{(plot.Left + plot.Right) / 2, (plot.Top + plot.Bottom) / 2};
    form->Chart1DblClick(nullptr);
    EXPECT_DOUBLE_EQ(form->timeAxis->Minimum(), -100.0);
    EXPECT_DOUBLE_EQ(form->timeAxis->Maximum(), 400.0);
    EXPECT_DOUBLE_EQ(channel->axis->Minimum(), -50.0);

    // On the time axis' labels: three periods of the dominant frequency.
    form->dominantFrequency = 50.0f;
    // The point lies below the plot, three pixels beyond the tick marks, and thus among the
    // labels. At 50 Hz three periods end at 60 ms.
    form->chartMouse =
        TPoint{(plot.Left + plot.Right) / 2, plot.Bottom + form->timeAxis->TickLength + 3};
    form->Chart1DblClick(nullptr);
    EXPECT_DOUBLE_EQ(form->timeAxis->Minimum(), 0.0);
    EXPECT_NEAR(form->timeAxis->Maximum(), 60.0, 1e-3);
    rig.SwitchOff();
}
