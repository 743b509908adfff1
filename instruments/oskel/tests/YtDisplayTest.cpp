// The y-t picture of the oscilloscope window: axes per channel count, the
// time axis and its marker, cursor read-outs and their place across axis
// changes, channel buttons, the per-cycle redraw and the storage at trigger.
#include "OskelRigSupport.h"

#include "Chart.h"
#include "Graphics.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"
#include "PictureCheck.h"
#include "TempDir.h"
#include "Vr.h"

#include <string>
#include <utility>

namespace {

using oskel_rig::OskelRig;

// The window's channel count set for the layout alone, every scale +-5
// (wider labels may widen the margin).
void ShowChannels(TForm_Oskel* form, int n) {
    // Count and scales are in place before the arranging call, because the margins follow from
    // both the number of axes and the width of their labels. n must lie within 1 to 4, since
    // GetChannel returns null outside its four channels.
    form->channelCount = n;
    for (int i = 0; i < n; ++i)
        form->GetChannel(i)->navigator->auto_scale(-5.0, 5.0);
    form->ArrangeChannelAxes();
}

} // namespace

// One form runs through all four counts in ascending order, so each layout is built on top of the
// previous one and has to overwrite its margins and offsets.
TEST(YtDisplay, AxesStandByChannelCount) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    struct Case {
        int channels;
        int marginLeft, marginRight;
        int offsets[4];
    };
    // Each axis takes 40 pixels of margin. The left side needs 40 for one axis and 80 for two; the
    // right side keeps 15 when empty and grows to 15 + 40 = 55 with the third channel and 95 with
    // the fourth.
    const Case cases[] = {
        {1, 40, 15, {0, 0, 0, 0}},
        {2, 80, 15, {-40, 0, 0, 0}},
        {3, 80, 55, {-40, 0, 0, 0}},
        {4, 80, 95, {-40, 0, 0, -40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        ShowChannels(form, c.channels);
        TChart* chart = form->Chart1;
        EXPECT_EQ(chart->MarginLeft, c.marginLeft);
        EXPECT_EQ(chart->MarginRight, c.marginRight);
        for (int i = 0; i < c.channels; ++i) {
            TChartAxis* axis = form->GetChannel(i)->axis;
            ASSERT_NE(axis, nullptr);
            EXPECT_EQ(axis->OtherSide(), i >= 2) << i;
            EXPECT_EQ(axis->PositionUnits(), muPixels) << i;
            // With the units set to muPixels, PositionPercent carries pixels despite its name. A
            // negative offset points away from the plot on either side, so -40 moves channel 0 to
            // the left but channel 3 to the right.
            EXPECT_EQ(axis->PositionPercent(), c.offsets[i]) << i;
        }
        // In pixels: axis 1 stands 40 left of axis 2, axis 4 40 right of axis 3.
        const TRect plot = chart->ChartRect();
        // A single channel stands directly on the plot's left edge. As soon as a second one is
        // shown, that one takes the edge and the first moves to the outer place.
        EXPECT_EQ(form->GetChannel(c.channels == 1 ? 0 : 1)->axis->PosAxis(), plot.Left);
        if (c.channels >= 3) {
            EXPECT_EQ(form->GetChannel(2)->axis->PosAxis(), plot.Right);
        }
        if (c.channels >= 2) {
            EXPECT_EQ(form->GetChannel(1)->axis->PosAxis() - form->GetChannel(0)->axis->PosAxis(), 40);
        }
        if (c.channels == 4) {
            EXPECT_EQ(form->GetChannel(3)->axis->PosAxis() - form->GetChannel(2)->axis->PosAxis(), 40);
        }
        // The time zoom buttons in the lower corners, inside the margins,
        // below the time labels and inside the chart.
        VrBButton* out = form->VrBButton_tZoomOut;
        VrBButton* in = form->VrBButton_tZoomIn;
        EXPECT_EQ(out->Left(), c.marginLeft);
        // The zoom-in button is aligned by its right side, so it moves 40 pixels inwards with each
        // right-hand axis.
        EXPECT_EQ(in->Left() + in->Width(), chart->Width() - c.marginRight);
        for (VrBButton* button : {out, in}) {
            EXPECT_GT(button->Top(), form->timeAxis->PosLabelsOuter());
            EXPECT_LE(button->Top() + button->Height(), chart->Height());
        }
    }
}

TEST(YtDisplay, TimeResolutionIsOnePixelButNeverFinerThanOneSample) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    form->timeAxis->SetMinMax(-1000.0, 1000.0);
    form->UpdateTimeScale();
    const int width = form->Chart1->ChartWidth();
    ASSERT_GT(width, 0);
    // The span is divided by the width of the plot, ChartWidth, and not by the control's Width,
    // which includes the margins.
    EXPECT_DOUBLE_EQ(form->msPerPixel, 2000.0 / width);
    struct Case {
        double from, to, sampleMs, resolution;
    };
    // The larger of pixel time and sampling interval is expected. 1 ms over more than 10 pixels
    // gives less than the 0.1 ms sample, so the sample wins; 100 ms at 1/96 ms sampling stays
    // limited by the pixel for plots narrower than 9600 pixels.
    const Case cases[] = {
        {-1000.0, 1000.0, 0.1, 2000.0 / width},  // coarse: one pixel
        {0.0, 1.0, 0.1, 0.1},                    // zoomed in: one sample
        {0.0, 100.0, 1.0 / 96.0, 100.0 / width}, // fast sampling: one pixel again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to - c.from);
        form->timeAxis->SetMinMax(c.from, c.to);
        // The interval is written straight into the form, so no acquisition has to run. The scale
        // is updated after both axis and interval are set.
        form->sampleIntervalMs = c.sampleMs;
        form->UpdateTimeScale();
        EXPECT_DOUBLE_EQ(form->GetTimeResolution(), c.resolution);
    }
}

TEST(YtDisplay, TriggerTimeMarkerFollowsTimeZero) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    TImage* marker = form->Image_Trigger_t;
    const int w = marker->Width();
    ASSERT_GT(w, 0);
    struct Case {
        const char* what;
        double from, to;
    };
    const Case cases[] = {
        {"after the trigger", 100.0, 500.0},
        {"before the trigger", -500.0, -100.0},
        {"around it", -1000.0, 1000.0},
        {"off centre", -200.0, 1800.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->timeAxis->SetMinMax(c.from, c.to);
        form->RefreshTimeAxis();
        int expected;
        // Outside the axis range the marker is parked at the border of the whole chart, not at the
        // plot's edge: at 0 when time zero lies to the left, flush with the right border when it
        // lies to the right.
        if (c.from > 0)
            expected = 0;
        else if (c.to < 0)
            expected = form->Chart1->Width() - w;
        else
            expected = form->timeAxis->CalcPosValue(0.0) - w / 2;
        EXPECT_EQ(marker->Left(), expected);
    }
    // Centred means the middle pixel of the 11-pixel marker on time zero.
    form->timeAxis->SetMinMax(-1000.0, 1000.0);
    // Integer halving gives 11 / 2 = 5, so Left stands 5 pixels before time zero and 5 pixels
    // remain on either side of the centre one.
    form->RefreshTimeAxis();
    EXPECT_EQ(marker->Left() + w / 2, form->timeAxis->CalcPosValue(0.0));
}

TEST(YtDisplay, PosttriggerFollowsTheRightEdgeWhenAsked) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    VrNumEdit* post = form->VrNumEdit_Posttrigger;
    // Unticked, the axis leaves the post-trigger time alone.
    form->CheckBox_Posttrigger->SetChecked(false);
    // Edit and member start out agreeing, 1000 ms and 1.0 s, and differ from the coming right edge
    // of 250 ms, so a write by RefreshTimeAxis would show in either of them.
    post->SetValue(1000.0);
    form->posttriggerTime = 1.0;
    form->timeAxis->SetMinMax(-100.0, 250.0);
    form->RefreshTimeAxis();
    EXPECT_DOUBLE_EQ(post->Value(), 1000.0);
    EXPECT_DOUBLE_EQ(form->posttriggerTime, 1.0);

    form->CheckBox_Posttrigger->SetChecked(true);
    form->RefreshTimeAxis();
    EXPECT_DOUBLE_EQ(post->Value(), 250.0);
    // The edit counts in milliseconds and posttriggerTime in seconds: 250 / 1000 = 0.25.
    EXPECT_DOUBLE_EQ(form->posttriggerTime, 0.25);
    // A negative right edge hands 0 to the edit, which keeps its minimum.
    form->timeAxis->SetMinMax(-500.0, -100.0);
    form->RefreshTimeAxis();
    EXPECT_DOUBLE_EQ(post->Value(), std::max(0.0, post->MinValue()));
    // The member follows the edit's value after limiting, not the raw axis edge, so the two still
    // agree when the edge is negative.
    EXPECT_DOUBLE_EQ(form->posttriggerTime, post->Value() / 1000.0);
}

TEST(YtDisplay, CursorReadoutsShowTimeInRangeOrWhenForced) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    TFastLineSeries* series = form->GetChannel(0)->mainSeries;
    ASSERT_NE(series, nullptr);
    // Eleven points at 0, 5 .. 50 ms take the indices 0 to 10. Both cursors are placed between
    // points, so a read-out taken from a point instead of the cursor would give a different text.
    series->Clear();
    for (int i = 0; i <= 10; ++i)
        series->AddXY(i * 5.0, i);
    auto& c1 = form->cursors[0];
    auto& c2 = form->cursors[1];
    c1.tool->SetActive(true);
    c2.tool->SetActive(true);
    c1.tool->SetXValue(12.5);
    c2.tool->SetXValue(32.5);
    // With the counter at 0 a stopped form is on a display cycle, which leaves the unforced cases
    // below to depend on the snap index.
    form->cycleCounter = 0;

    struct Case {
        const char* what;
        int snap;
        bool force;
        const char* label; // "" : unchanged
    };
    // The values -1 and 11 lie just outside the indices of the series. In the last case index 3 is
    // the point at 15 ms, yet the label shows 12.500, the position of the cursor tool.
    const Case cases[] = {
        {"off the series, not forced", -1, false, ""},
        {"off the series, forced", -1, true, "t: 12.500 ms"},
        {"beyond the last point, forced", 11, true, "t: 12.500 ms"},
        {"on the series", 3, false, "t: 12.500 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The caption is emptied for each case, so an empty text afterwards means that the label
        // was not written.
        c1.timeLabel->SetCaption("");
        c1.snapIndex = c.snap;
        c2.snapIndex = -1;
        form->UpdateCursorReadouts(c.force);
        EXPECT_EQ(c1.timeLabel->Caption().ToUtf8(), c.label);
    }
    // The difference read-out while its group is shown.
    form->GroupBox_CursorDiff->SetVisible(true);
    form->UpdateCursorReadouts(true);
    // Second minus first cursor: 32.5 - 12.5 = 20 ms. The second cursor's snap index is still -1,
    // hence the forced call.
    EXPECT_EQ(form->Label_tDiff->Caption().ToUtf8(), "t: 20.000 ms");
    // Stopped and between display cycles nothing changes unless forced.
    c1.timeLabel->SetCaption("");
    // The first cursor's snap index is still 3 from the last case, so it is the counter that keeps
    // the unforced update from writing.
    form->cycleCounter = 3;
    form->UpdateCursorReadouts(false);
    EXPECT_EQ(c1.timeLabel->Caption().ToUtf8(), "");
    form->UpdateCursorReadouts(true);
    EXPECT_EQ(c1.timeLabel->Caption().ToUtf8(), "t: 12.500 ms");
}

TEST(YtDisplay, CursorsNearAnEdgeKeepTheirScreenPlaceAcrossAxisChanges) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    TChartAxis* axis = form->timeAxis;
    axis->SetMinMax(-1000.0, 1000.0);
    auto& inside = form->cursors[0];
    auto& nearEdge = form->cursors[1];
    inside.tool->SetXValue(0.0);
    nearEdge.tool->SetXValue(800.0);
    // The two handlers work together over pixelX: this one notes the cursors' screen columns under
    // the old scale, the other moves cursors at or beyond an edge back to their column under the
    // new scale. The axis may change only between the two calls.
    TForm_Oskel::BeforeTimeAxisChange(form);
    const int pixel = axis->CalcPosValue(800.0);
    EXPECT_EQ(nearEdge.pixelX, pixel);
    // Zoomed to -1000 .. 500: 800 ms lies outside, 0 ms well inside.
    axis->SetMinMax(-1000.0, 500.0);
    TForm_Oskel::AfterTimeAxisChange(form);
    EXPECT_DOUBLE_EQ(inside.tool->XValue(), 0.0);
    // 800 ms stood at 90 % of the old span. On the new axis the same column is worth about -1000 +
    // 0.9 * 1500 = 350 ms, well inside the right edge.
    EXPECT_EQ(axis->CalcPosValue(nearEdge.tool->XValue()), pixel);
    EXPECT_LT(nearEdge.tool->XValue(), 500.0);
    // Within 2 % of an edge counts as at the edge.
    TForm_Oskel::BeforeTimeAxisChange(form);
    // The axis spans 1500 ms, so the edge zone is 30 ms wide and -990 lies in it. Position and
    // pixelX are set after the first handler, which would otherwise overwrite pixelX.
    inside.tool->SetXValue(-990.0);
    inside.pixelX = axis->CalcPosValue(-600.0);
    TForm_Oskel::AfterTimeAxisChange(form);
    // The column is a whole pixel, so the cursor comes back to -600 only as closely as the pixel
    // grid allows.
    EXPECT_NEAR(inside.tool->XValue(), -600.0, 2.0);
}

TEST(YtDisplay, ChannelButtonsFollowTheCountAndTransferFunction) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    struct Case {
        int count;
        bool frf;
        bool remove, add;
    };
    // A toggle that stays down.
    form->SpeedButton_FRF->SetGroupIndex(1);
    form->SpeedButton_FRF->SetAllowAllUp(true);
    // Without the transfer function 1 to 4 channels are allowed. With it the lower limit rises to
    // 2, so a channel can be removed from three but no longer from two.
    const Case cases[] = {
        {1, false, false, true}, {2, false, true, true}, {4, false, true, false},
        {2, true, false, true},  {3, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.frf ? " FRF" : ""));
        form->channelCount = c.count;
        form->SpeedButton_FRF->SetDown(c.frf);
        form->UpdateChannelButtons();
        EXPECT_EQ(form->Button_RemoveChannel->Enabled(), c.remove);
        EXPECT_EQ(form->Button_AddChannel->Enabled(), c.add);
    }
    form->SpeedButton_FRF->SetDown(false);
}

TEST(YtDisplay, ChannelAndTriggerQueriesOutsideTheChannels) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    EXPECT_EQ(form->GetChannel(4), nullptr);
    EXPECT_EQ(form->GetChannel(-1), nullptr);
    EXPECT_FALSE(form->IsTriggerChannel(4));
    EXPECT_FALSE(form->IsTriggerChannel(-1));
    // A new form triggers on channel 0, without any choice made by the test.
    EXPECT_TRUE(form->IsTriggerChannel(0));
    EXPECT_FALSE(form->IsTriggerChannel(1));
    form->triggerChannel = form->GetChannel(2);
    EXPECT_TRUE(form->IsTriggerChannel(2));
    EXPECT_FALSE(form->IsTriggerChannel(0));
    // The form's digitalChannel keeps ownership and get() only lends the pointer. The digital
    // channel is none of the four numbered ones, so the query is false for all of them.
    form->triggerChannel = form->digitalChannel.get();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(form->IsTriggerChannel(i)) << i;
}

TEST(YtDisplay, DigitalTriggerPanelCoversTheLastColumnOfTheShownBars) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    TStatusBar* bar = form->StatusBars[0];
    // The loop stops one panel short, so s becomes the left edge of the last column.
    int s = 0;
    for (int i = 0; i + 1 < bar->Panels()->Count(); ++i)
        s += bar->Panels()->Items(i)->Width();
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        form->channelCount = n;
        form->PlaceDigitalTriggerPanel();
        TPanel* panel = form->Panel_DTrigger;
        EXPECT_EQ(panel->Left(), s + 2);
        // Left plus width is (s + 2) + (ClientWidth - s - 2), which puts the right side exactly on
        // the client edge.
        EXPECT_EQ(panel->Width(), form->ClientWidth() - s - 2);
        EXPECT_EQ(panel->Top(), bar->Top() + 2);
        // Top is 2 pixels in and the height 3 short, so the panel ends at 2 + (n * Height - 3) = n
        // * Height - 1 below the first bar's top.
        EXPECT_EQ(panel->Height(), bar->Height() * n - 3);
    }
}

TEST(YtDisplay, StorageAtTriggerWaitsForTheMinimumInterval) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    // Stored files go to a folder of the test's own.
    TempDirT dir("oskelstore");
    form->CheckBox_SaveAtTrigger->SetChecked(true);
    form->RadioButton_ToFile->SetChecked(true);
    form->VrStrEdit_File->SetText(dir.upath() + "/Daten.bmp");
    // The timer starts from off, so finding it enabled later shows that EvaluateRecord started it.
    form->Timer_Storage->SetEnabled(false);
    // Stopped: records are evaluated but never stored.
    form->EvaluateRecord();
    EXPECT_FALSE(form->Timer_Storage->Enabled());
    // Only the flag is set and no device is started, because EvaluateRecord is called by hand. The
    // flag is taken back at the end of the test.
    form->SwitchedOn = true;
    form->EvaluateRecord();
    EXPECT_TRUE(form->Timer_Storage->Enabled());
    // To the clipboard nothing is stored at trigger.
    form->Timer_Storage->SetEnabled(false);
    form->RadioButton_ToClipboard->SetChecked(true);
    form->EvaluateRecord();
    EXPECT_FALSE(form->Timer_Storage->Enabled());
    form->SwitchedOn = false;
}

TEST(YtDisplay, KeepEvaluationByMode) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    struct Case {
        int mode;
        bool ytBox, xyBox, keep;
    };
    // Mode 0 listens to the window's own box and mode 1 to the one in the orbit frame, each shown
    // with the other box set the opposite way. Mode 2 keeps the evaluation with both boxes clear.
    const Case cases[] = {
        {0, true, false, true},  {0, false, true, false}, {1, false, true, true},
        {1, true, false, false}, {2, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        form->displayMode = c.mode;
        form->CheckBox_KeepEval->SetChecked(c.ytBox);
        form->evalOrbitFrame->CheckBox_KeepEval->SetChecked(c.xyBox);
        EXPECT_EQ(form->KeepEvaluation(), c.keep);
    }
    form->displayMode = 0;
}

TEST(YtDisplay, LayoutsExchangeTheSignalControlsAndPanels) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    // The signal controls exist once and change their parent between the layouts. The test
    // therefore goes there and back, since the return has to undo positions and widths as well as
    // parents.
    form->ShowOrbitLayout();
    EXPECT_FALSE(form->Chart1->Visible());
    EXPECT_FALSE(form->PageControl_Signal->Visible());
    EXPECT_TRUE(form->orbitChartFrame->Visible());
    EXPECT_TRUE(form->signalOrbitFrame->Visible());
    // memSizeFrame only points at the frame of the current layout, so a pointer copied from it
    // before a switch would lead to the other layout's frame.
    EXPECT_EQ(form->memSizeFrame, form->memSizeFrameXy);
    EXPECT_EQ(form->TimerPanel1->Parent(), form->orbitChartFrame);
    for (int i = 0; i < 2; ++i) {
        TFrame_SignalOsk* frame = form->GetChannel(i)->signalFrame;
        ASSERT_NE(frame, nullptr);
        TGroupBox* group = i == 0 ? form->signalOrbitFrame->GroupBox_Input1
                                  : form->signalOrbitFrame->GroupBox_Input2;
        EXPECT_EQ(frame->ComboBox_Inputs->Parent(), group) << i;
        EXPECT_EQ(frame->ComboBox_Gain->Parent(), group) << i;
        EXPECT_EQ(frame->ComboBox_Inputs->Width(), 149) << i;
    }
    TFrame_SignalOsk* first = form->GetChannel(0)->signalFrame;
    EXPECT_EQ(first->GroupBox_Measuring->Parent(), form->signalOrbitFrame);
    EXPECT_EQ(first->VrNumEdit_fmin->Parent(), form->signalOrbitFrame->GroupBox_Filter);
    EXPECT_EQ(first->VrNumEdit_fmax->Left(), 170);

    form->ShowYtLayout();
    EXPECT_TRUE(form->Chart1->Visible());
    EXPECT_FALSE(form->orbitChartFrame->Visible());
    EXPECT_EQ(form->memSizeFrame, form->memSizeFrameYt);
    EXPECT_EQ(form->TimerPanel1->Parent(), form->Chart1);
    for (int i = 0; i < 2; ++i) {
        TFrame_SignalOsk* frame = form->GetChannel(i)->signalFrame;
        EXPECT_EQ(frame->ComboBox_Inputs->Parent(), frame->GroupBox_Input) << i;
        EXPECT_EQ(frame->ComboBox_Inputs->Width(), 124) << i;
        EXPECT_EQ(frame->ComboBox_Gain->Left(), 132) << i;
    }
    EXPECT_EQ(first->GroupBox_Measuring->Parent(), first);
    EXPECT_EQ(first->VrNumEdit_fmin->Parent(), first->GroupBox_Filter);
    EXPECT_EQ(first->VrNumEdit_fmin->Left(), 72);
}

TEST(YtDisplay, WindowPictureShowsTheTracesOfTheShownChannels) {
    for (int shown : {1, 4}) {
        SCOPED_TRACE(shown);
        OskelRig rig;
        TForm_Oskel* form = rig.form;
        // Channels are added through the button's handler here, not by writing channelCount as the
        // layout tests do, because real acquisition follows.
        for (int n = 2; n <= shown; ++n)
            form->Button_AddChannelClick(nullptr);
        ASSERT_EQ(form->channelCount, shown);
        // All four inputs carry a sine, including those of hidden channels, so a missing colour
        // below comes from the channel not being drawn and not from a missing signal.
        for (int i = 0; i < 4; ++i)
            rig.SetSine(i, 1.0 + 0.5 * i, 50.0 + 20.0 * i);
        form->RadioButton_TriggerFree->SetChecked(true);
        form->RadioButton_TriggerModeClick(nullptr);
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Run(3.0);
        form->RedrawTraces(true);
        // Each trace in its own band of the plot, so none hides another.
        for (int i = 0; i < shown; ++i) {
            OskelChannel* channel = form->GetChannel(i);
            ASSERT_GT(channel->mainSeries->Count(), 0) << i;
            const double a = 1.2 * std::max(std::fabs(channel->mainSeries->MinYValue()),
                                            std::fabs(channel->mainSeries->MaxYValue()));
            // An amplitude of zero would give the axis an empty range in the next step.
            ASSERT_GT(a, 0.0) << i;
            // The axis spans 2 * shown * a and the trace needs less than 2 * a of it. With four
            // channels, channel 0 gets -a .. 7a and lies in the lowest quarter, channel 3 gets -7a
            // .. a and lies in the highest. The factor 1.2 leaves a gap between bands.
            channel->axis->SetMinMax(-a * (1 + 2 * i), a * (2 * shown - 1 - 2 * i));
        }

        TempDirT dir("oskel");
        const std::string file = dir.file("oskel.png");
        ASSERT_TRUE(form->DrawToPng(UnicodeString(file)));
        EXPECT_EQ(PngFileSize(file), std::make_pair(form->Width(), form->Height()));

        TBitmap picture;
        form->PaintTo(picture);
        // The plot rectangle is relative to the chart, while the picture shows the whole form, so
        // the chart's corner is converted through screen coordinates and added.
        const TPoint at = form->ScreenToClient(form->Chart1->ClientToScreen(TPoint{0, 0}));
        const TRect inner = form->Chart1->ChartRect();
        const TRect plot{at.X + inner.Left, at.Y + inner.Top, at.X + inner.Right,
                         at.Y + inner.Bottom};
        for (int i = 0; i < 4; ++i) {
            // Counting is limited to the plot, so that a channel's colour used elsewhere in the
            // window does not count as a trace.
            const int pixels = CountPixelsOfColour(picture, ColorToRGB(form->GetChannel(i)->colour), plot);
            if (i < shown) {
                EXPECT_GT(pixels, 0) << "channel " << i + 1;
            } else {
                EXPECT_EQ(pixels, 0) << "channel " << i + 1;
            }
        }
        rig.SwitchOff();
    }
}

namespace {

// Returns a copy, so a snapshot stays as it was when the series is redrawn and can be compared
// with the later state.
std::vector<double> Trace(const OskelChannel* channel) {
    return channel->mainSeries->YValues()->Values();
}

} // namespace

TEST(YtDisplay, CyclesRedrawUnlessThrottledAndOnlyOnceReady) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    rig.SetSine(0, 2.0, 37.0);
    // A level the signal never reaches: no trigger is ever pending.
    form->VrNumEdit_TriggerLevel->SetValue(50.0);
    form->VrNumEdit_TriggerLevelExit(nullptr);
    form->RadioButton_TriggerFree->SetChecked(true);
    form->RadioButton_TriggerModeClick(nullptr);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(2.0);
    OskelChannel* channel = form->GetChannel(0);
    // Free-running without a trigger: the continuous memory is drawn live.
    ASSERT_TRUE(form->synchronised && form->settled);
    const std::vector<double> live = Trace(channel);
    ASSERT_FALSE(live.empty());
    rig.Cycle();
    EXPECT_NE(Trace(channel), live) << "the next cycle shows newer samples";

    // Throttled: the picture stands still while acquisition goes on.
    form->Throttled = true;
    const std::vector<double> still = Trace(channel);
    rig.Cycles(3);
    EXPECT_EQ(Trace(channel), still);
    form->Throttled = false;
    // The change flag is set along with the released throttle; the next cycle has to draw again.
    form->ThrottleChanged = true;
    rig.Cycle();
    EXPECT_NE(Trace(channel), still);

    // Nothing is drawn before the first cycle and the end of the countdown:
    // newer samples wait in the memory until both hold.
    rig.AcquisitionPass();
    const std::vector<double> shown = Trace(channel);
    for (auto [synchronised, settled] : {std::pair{false, true}, std::pair{true, false}}) {
        form->synchronised = synchronised;
        form->settled = settled;
        form->RedrawTraces(true);
        EXPECT_EQ(Trace(channel), shown) << synchronised << settled;
    }
    // The counterpart to the loop: the same call now changes the trace, which shows that new
    // samples were waiting and that the flags had held them back.
    form->synchronised = form->settled = true;
    form->RedrawTraces(true);
    EXPECT_NE(Trace(channel), shown);
    rig.SwitchOff();
}

TEST(YtDisplay, FreeRunningWithoutTriggerClearsResultsUnlessHeld) {
    for (bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "held" : "not held");
        OskelRig rig;
        TForm_Oskel* form = rig.form;
        rig.SetSine(0, 2.0, 37.0);
        form->VrNumEdit_TriggerLevel->SetValue(50.0);
        form->VrNumEdit_TriggerLevelExit(nullptr);
        form->RadioButton_TriggerFree->SetChecked(true);
        form->RadioButton_TriggerModeClick(nullptr);
        form->CheckBox_KeepEval->SetChecked(hold);
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Run(1.0);
        // Still armed after the run means that no trigger has come, the condition under which
        // results are cleared.
        ASSERT_TRUE(form->triggerChannel->armed);
        OskelChannel* channel = form->GetChannel(0);
        // The result is marked ready by hand, so whatever the flag says after one cycle is the
        // work of that cycle and the hold box.
        channel->evalReady = true;
        rig.Cycle();
        EXPECT_EQ(channel->evalReady, hold);
        rig.SwitchOff();
    }
}

TEST(YtDisplay, ResizeLaysOutAgainAndSnapsActiveCursorsToTheirNearestPoint) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    TFastLineSeries* series = form->GetChannel(0)->mainSeries;
    series->Clear();
    // 21 points, 100 ms apart. For a cursor at -640 the neighbours are -700, 60 ms away, and -600,
    // 40 ms away, so it belongs to index 4: -1000 + 4 * 100 = -600.
    for (int i = 0; i <= 20; ++i)
        series->AddXY(-1000.0 + i * 100.0, i);
    auto& active = form->cursors[0];
    auto& idle = form->cursors[1];
    active.tool->SetActive(true);
    active.tool->SetXValue(-640.0);
    // The inactive cursor starts at the same place, so the two differ in nothing but the active
    // flag.
    idle.tool->SetActive(false);
    idle.tool->SetXValue(-640.0);
    form->timeAxis->SetMinMax(-1000.0, 1000.0);
    const double before = form->msPerPixel;
    const int chartWidth = form->Chart1->Width();
    form->SetWidth(form->Width() + 200);
    ASSERT_EQ(form->Chart1->Width(), chartWidth + 200);
    // The handler is called directly, after the assertion that the chart has grown with the
    // window.
    form->Chart1Resize(nullptr);
    EXPECT_EQ(active.snapIndex, 4);
    EXPECT_DOUBLE_EQ(active.tool->XValue(), -600.0);
    EXPECT_DOUBLE_EQ(idle.tool->XValue(), -640.0);
    EXPECT_LT(form->msPerPixel, before);
    EXPECT_DOUBLE_EQ(form->msPerPixel, 2000.0 / form->Chart1->ChartWidth());
    // The flag must be down again when the handler returns.
    EXPECT_FALSE(form->resizing);
    VrBButton* in = form->VrBButton_tZoomIn;
    EXPECT_EQ(in->Left() + in->Width(), form->Chart1->Width() - form->Chart1->MarginRight);
}
