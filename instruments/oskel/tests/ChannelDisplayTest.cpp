// The screen elements of the scope channels in the window on the test rig:
// series and envelope, tab pages, status bars, cursor read-outs, the input
// notifications and the playback of the displayed signal.
#include "OskelRigSupport.h"

#include "OskelOrbitChart.h"
#include "OskelSignalFrame.h"
#include "ChartLabelCheck.h"
#include "PictureCheck.h"

#include "Axishelper.h"
#include "Chart.h"
#include "ColorTabPageControl.h"
#include "Formathelper.h"
#include "Graphics.h"
#include "VrMediaButton.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using oskel_rig::OskelRig;

// Converts to UTF-8 so that a panel's text can be compared directly with the narrow string
// literals and std::string values used in these tests.
std::string PanelText(OskelChannel* ch, int panel) {
    return ch->statusBar->Panels()->Items(panel)->Text().ToUtf8();
}

// Gives the place of a series in the chart's list, which the caller reads as drawing order. A
// series that is not in the chart gives -1, lower than any real place, so callers first check
// through ParentChart that the series belongs to the chart.
int SeriesPosition(TChart* chart, TChartSeries* series) {
    for (int i = 0; i < chart->SeriesCount(); ++i)
        if (chart->Series(i) == series)
            return i;
    return -1;
}

TEST(ScopeChannelDisplay, EveryChannelGetsEnvelopeBandTabAndPanelInItsColour) {
    OskelRig rig;
    TChart* chart = rig.form->Chart1;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        OskelChannel* ch = rig.Channel(i);
        ASSERT_NE(ch->maxSeries, nullptr);
        ASSERT_NE(ch->minSeries, nullptr);
        // The expected shade is computed from the channel's current colour, so the test holds
        // whatever colours the channels have. Both envelope series and the band between them share
        // this one shade.
        const TColor light = ColorAdjustLuma(ch->colour, 100, false);
        EXPECT_EQ(ch->mainSeries->SeriesColor(), ch->colour);
        EXPECT_EQ(ch->maxSeries->SeriesColor(), light);
        EXPECT_EQ(ch->minSeries->SeriesColor(), light);
        // All three series must hang on the channel's own vertical axis. An envelope on another
        // axis would be scaled differently and no longer enclose the trace.
        for (TFastLineSeries* s : {ch->mainSeries, ch->maxSeries, ch->minSeries}) {
            EXPECT_EQ(s->ParentChart(), chart);
            EXPECT_EQ(s->CustomVertAxis(), ch->axis);
        }
        // The trace is drawn after (above) the envelope.
        EXPECT_GT(SeriesPosition(chart, ch->mainSeries), SeriesPosition(chart, ch->minSeries));
        EXPECT_GT(SeriesPosition(chart, ch->mainSeries), SeriesPosition(chart, ch->maxSeries));
        ASSERT_NE(ch->bandTool, nullptr);
        // The order matters here: the minimum is the band's first series and the maximum its
        // second.
        EXPECT_EQ(ch->bandTool->Series(), ch->minSeries);
        EXPECT_EQ(ch->bandTool->Series2(), ch->maxSeries);
        EXPECT_EQ(ch->bandTool->Brush.Color, light);
        ASSERT_NE(ch->tabSheet, nullptr);
        // Captions and frame names count from 1 while the loop counts from 0: channel 0 has the
        // tab "1" and the frame "Frame_Signal_1".
        EXPECT_EQ(ch->tabSheet->Caption().ToUtf8(), std::to_string(i + 1));
        EXPECT_EQ(*ch->tabSheet->TabColor, ch->colour);
        ASSERT_NE(ch->signalFrame, nullptr);
        EXPECT_EQ(ch->signalFrame->Name().ToUtf8(), "Frame_Signal_" + std::to_string(i + 1));
        EXPECT_EQ(ch->unitLabel->Font.Color, ch->colour);
    }
}

TEST(ScopeChannelDisplay, HidingEmptiesTheTraceAndHidesItsElementsShowingBringsThemBack) {
    OskelRig rig;
    OskelChannel* ch = rig.Channel(1);
    ch->Show();
    // One point is needed so that the count of 0 after hiding shows that the trace was emptied. A
    // series that never held a point would pass as well.
    ch->mainSeries->AddXY(0.0, 1.0);
    ch->completeRecords = 1; // records stay while hidden
    ch->Hide();
    EXPECT_FALSE(ch->shown);
    EXPECT_EQ(ch->mainSeries->Count(), 0);
    EXPECT_EQ(ch->completeRecords, 1);
    EXPECT_FALSE(ch->tabSheet->TabVisible());
    EXPECT_FALSE(ch->statusBar->Visible());
    EXPECT_FALSE(ch->axis->Visible());
    EXPECT_FALSE(ch->unitLabel->Active());
    EXPECT_FALSE(ch->arrowTool->Active());
    EXPECT_FALSE(ch->zoomInButton->Visible());
    for (TLabel* label : ch->cursorLabels)
        EXPECT_FALSE(label->Visible());
    // The count was set by hand with no record behind it, so it goes back to 0 before the channel
    // is shown again.
    ch->completeRecords = 0;
    ch->Show();
    EXPECT_TRUE(ch->shown);
    EXPECT_TRUE(ch->tabSheet->TabVisible());
    EXPECT_TRUE(ch->statusBar->Visible());
    EXPECT_TRUE(ch->axis->Visible());
    // The prefix carries the channel number counted from 1, so index 1 reads "K2". The dashes
    // stand where a value would be.
    for (TLabel* label : ch->cursorLabels) {
        EXPECT_TRUE(label->Visible());
        EXPECT_EQ(label->Caption().ToUtf8(), "K2: --"); // no cursor active
    }
}

TEST(ScopeChannelDisplay, TransferLabellingShiftsColoursAndNumbersAndRestores) {
    OskelRig rig;
    // The colours are noted before any relabelling, because SetTransferLabels overwrites colour.
    // They serve as the expected values both for the shifted state and for the restored one.
    TColor own[4];
    for (int i = 0; i < 4; ++i)
        own[i] = rig.Channel(i)->colour;
    // All channels are relabelled before any is checked. When channel 1 is handled, channel 0 has
    // already turned black, yet channel 1 must still get the colour channel 0 had at the start.
    for (int i = 0; i < 4; ++i)
        rig.Channel(i)->SetTransferLabels();
    const char* captions[4] = {"In", "1", "2", "3"};
    // Each channel takes over the number and colour of the one before it: channel 2 is captioned
    // "2" and drawn in own[1]. Channel 0 has no predecessor and becomes "In" in black. The user's
    // colour must not move along, so userColour is compared with own[i].
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        OskelChannel* ch = rig.Channel(i);
        EXPECT_EQ(ch->tabSheet->Caption().ToUtf8(), captions[i]);
        EXPECT_EQ(ch->colour, i == 0 ? clBlack : own[i - 1]);
        EXPECT_EQ(ch->mainSeries->SeriesColor(), ch->colour);
        EXPECT_EQ(ch->userColour, own[i]);
    }
    for (int i = 0; i < 4; ++i)
        rig.Channel(i)->RestoreLabels();
    for (int i = 0; i < 4; ++i) {
        OskelChannel* ch = rig.Channel(i);
        EXPECT_EQ(ch->tabSheet->Caption().ToUtf8(), std::to_string(i + 1));
        EXPECT_EQ(ch->colour, own[i]);
        EXPECT_EQ(ch->axis->AxisPen.Color, own[i]);
    }
}

TEST(ScopeChannelDisplay, TriggerStateTextsAndGreyWhileStopped) {
    OskelRig rig;
    // Channel 0 is the trigger source here and channel 1 is not, which is why the same call gives
    // two different texts.
    for (int i : {0, 1}) {
        OskelChannel* ch = rig.Channel(i);
        ch->ShowActiveState();
        EXPECT_EQ(PanelText(ch, OskelChannel::kPanelTrigger),
                  i == 0 ? "Trigger: Bereit" : "Trigger: Inaktiv");
        EXPECT_EQ(ch->statusBar->Font().Color, ch->colour);
        // The stopped text has no "Trigger: " prefix and is the same for both channels, so the
        // difference between trigger source and other channels disappears along with the channel
        // colour.
        ch->ShowInactiveState();
        EXPECT_EQ(PanelText(ch, OskelChannel::kPanelTrigger), "Inaktiv");
        EXPECT_EQ(ch->statusBar->Font().Color, clGray);
    }
}

TEST(ScopeChannelDisplay, NotificationsForForeignInputsChangeNothing) {
    OskelRig rig;
    OskelChannel* ch = rig.Channel(0);
    VAZInput* own = ch->ActiveInput();
    ASSERT_NE(own, nullptr);
    // The test is meaningful only if this input is not the one channel 0 uses, hence the ASSERT_NE
    // below.
    VAZInput* foreign = rig.inputs[3].get();
    ASSERT_NE(own, foreign);
    using Notify = int (OskelChannel::*)(VAZInput*);
    // The handlers share one signature, so a member pointer can run them all through the same
    // three calls. A handler answers -100 for an input that is not its channel's, and null counts
    // as such an input; its own input gives 0. The own input comes last, so an earlier refusal
    // must not affect a later valid notice.
    for (Notify notify : {&OskelChannel::NotifyOverload, &OskelChannel::NotifyUnderload,
                          &OskelChannel::NotifyChannelValid, &OskelChannel::NotifyGainChange,
                          &OskelChannel::NotifyAutoRangeChange, &OskelChannel::NotifySensorChange}) {
        EXPECT_EQ((ch->*notify)(foreign), -100);
        EXPECT_EQ((ch->*notify)(nullptr), -100);
        EXPECT_EQ((ch->*notify)(own), 0);
    }
}

TEST(ScopeChannelDisplay, GainAndSensorNotificationsReachPanelAndStatusBar) {
    OskelRig rig;
    OskelChannel* ch = rig.Channel(0);
    VAZInput* in = ch->ActiveInput();
    ASSERT_NE(in, nullptr);
    // The gain is set on the input itself, past the frame's list. The list and the status bar are
    // then expected to follow through the notification.
    in->SetGain(2);
    EXPECT_EQ(ch->NotifyGainChange(in), 0);
    EXPECT_EQ(ch->signalFrame->ComboBox_Gain->ItemIndex(), 2);
    EXPECT_EQ(PanelText(ch, OskelChannel::kPanelGain), "V: 100");
    // The gain value and the list position need not be equal: gain 4 is expected at position 3,
    // whereas gain 2 stood at position 2.
    in->SetGain(4);
    EXPECT_EQ(ch->NotifyAutoRangeChange(in), 0);
    EXPECT_EQ(ch->signalFrame->ComboBox_Gain->ItemIndex(), 3);

    // The expected text and the number of measurands are read from the connected sensor and input,
    // so the check does not depend on which sensor the rig provides.
    EXPECT_EQ(ch->NotifySensorChange(in), 0);
    EXPECT_EQ(PanelText(ch, OskelChannel::kPanelSensor), in->GetSensor()->GetDescription().ToUtf8());
    EXPECT_EQ(ch->signalFrame->ComboBox_Measurand->Items()->Count(),
              static_cast<int>(ch->GetInput24()->GetMeasurands().size()));
    // Without a sensor the panel must show its placeholder instead of keeping the former
    // description, and the channel's 24-bit input must report the loss too.
    in->DisconnectSensor();
    EXPECT_EQ(ch->NotifySensorChange(in), 0);
    EXPECT_EQ(PanelText(ch, OskelChannel::kPanelSensor), "<kein Sensor>");
    EXPECT_FALSE(ch->GetInput24()->IsSensorConnected());
}

// Pixels of r in the picture that differ from the colour at its top-left
// corner: what was written on the panel's background.
int MarkedPixels(const TBitmap& picture, const TRect& r) {
    // The corner pixel has to be plain background. If text or a frame covered it, the count would
    // be turned round and measure the background instead.
    const TColor background = picture.Pixel(r.Left, r.Top);
    // The result is the area less the background pixels: a panel of 60 by 18 has 1080 pixels, and
    // with 1000 of them in the background colour 80 are marked. An evenly filled panel gives 0.
    return r.Width() * r.Height() - CountPixelsOfColour(picture, background, r);
}

TEST(ScopeChannelDisplay, RunningWithTwoChannelsShowsBothStatusBarsWithTheirTexts) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    // The second channel is added through the button's own handler, and the assert below makes
    // sure that it exists before signals are set on both.
    form->Button_AddChannelClick(nullptr);
    ASSERT_EQ(form->channelCount, 2);
    for (int i : {0, 1})
        rig.SetSine(i, 1.0, 50.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(1.0);

    // The window is painted after the run, so the picture holds the texts of a measurement in
    // progress and not those of the start.
    TBitmap picture;
    form->PaintTo(picture);
    const TRect chart = form->Chart1->BoundsRect();
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        OskelChannel* ch = rig.Channel(i);
        TStatusBar* bar = ch->statusBar;
        ASSERT_TRUE(bar->Visible());
        // Going through screen coordinates yields a position in the form's client area however
        // deeply the bar is nested. The chart's lower edge is converted the same way below, so the
        // two can be compared.
        const TPoint at = form->ScreenToClient(bar->ClientToScreen(TPoint{0, 0}));
        // The whole bar lies inside the window, below the chart.
        EXPECT_GE(at.Y, form->ScreenToClient(form->Chart1->ClientToScreen(TPoint{0, chart.Height()})).Y);
        EXPECT_LE(at.Y + bar->Height(), form->ClientHeight());
        EXPECT_EQ(PanelText(ch, OskelChannel::kPanelSensor),
                  ch->ActiveInput()->GetSensor()->GetDescription().ToUtf8());
        // Every panel but the trigger column (under the digital panel when
        // that triggers) carries its text in the picture.
        for (int p = OskelChannel::kPanelSensor; p < OskelChannel::kPanelTrigger; ++p) {
            SCOPED_TRACE(p);
            // An empty panel would fail the pixel check without telling why, so the text is
            // asserted first.
            ASSERT_FALSE(bar->Panels()->Items(p)->Text().IsEmpty());
            // PanelRect is relative to the bar, while the picture covers the whole form, so the
            // rectangle is moved by the bar's position before pixels are counted.
            TRect r = bar->PanelRect(p);
            r = TRect{at.X + r.Left, at.Y + r.Top, at.X + r.Right, at.Y + r.Bottom};
            EXPECT_GT(MarkedPixels(picture, r), 0);
        }
    }
    // The second bar starts exactly where the first ends, with neither a gap nor an overlap.
    EXPECT_EQ(rig.Channel(1)->statusBar->Top(),
              rig.Channel(0)->statusBar->Top() + rig.Channel(0)->statusBar->Height());
    rig.SwitchOff();
}

// The panel colours by input and trigger state; what the canvas holds after
// drawing is what was painted.
TEST(ScopeChannelDisplay, StatusPanelColoursFollowInputAndTriggerState) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    OskelChannel* ch = rig.Channel(0);
    ASSERT_TRUE(form->IsTriggerChannel(0));
    // The sensor, underload and overload flags in the table are set on this object, the channel's
    // 24-bit selection.
    InstrumentInputT* input = ch->GetSelection(InputKind::In24);
    TStatusBar* bar = ch->statusBar;
    // These colours are read before the first drawing, so they are the untouched reference for the
    // rows in which a panel keeps its normal look.
    const TColor window = form->Color();
    const TColor barBack = bar->Color();
    const TColor barText = bar->Font().Color;
    // A row names the panel to draw, the complete state to set and the two colours expected on the
    // canvas afterwards.
    struct Case {
        const char* name;
        int panel;
        bool running, sensor, valid, flash, under, over, found;
        TColor back, text;
    };
    // Several states are listed both running and stopped, because warnings depend on it: a missing
    // sensor is white on red while running but has the bar's own colours when stopped. Flashing is
    // the exception, as its yellow is expected although the instrument is stopped. Underload and
    // overload without a warning are grey text, not hidden.
    const Case cases[] = {
        {"sensor", 0, true, true, true, false, false, false, false, window, barText},
        {"no sensor", 0, true, false, true, false, false, false, false, clRed, clWhite},
        {"no sensor, stopped", 0, false, false, true, false, false, false, false, barBack, barText},
        {"valid", 1, true, true, true, false, false, false, false, window, barText},
        {"invalid", 1, true, true, false, false, false, false, false, clRed, clWhite},
        {"flashing", 1, false, true, false, true, false, false, false, clYellow, barText},
        {"invalid, stopped", 1, false, true, false, false, false, false, false, barBack, barText},
        {"quantity", 2, true, true, true, false, true, true, false, clBtnFace, barText},
        {"underload", 4, true, true, true, false, true, false, false, clYellow, clBlack},
        {"underload, stopped", 4, false, true, true, false, true, false, false, window, clGrayText},
        {"overload", 5, true, true, true, false, false, true, false, clRed, clWhite},
        {"no overload", 5, true, true, true, false, false, false, false, window, clGrayText},
        {"trigger found", 6, true, true, true, false, false, false, true, ch->colour, clWhite},
        {"trigger waiting", 6, true, true, true, false, false, false, false, window, barText},
        {"trigger, stopped", 6, false, true, true, false, false, false, true, window, clGrayText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is written straight into the fields without starting a measurement. Each row
        // sets all seven flags, so no row depends on what the one before it left behind.
        form->SwitchedOn = c.running;
        input->SetSensorConnected(c.sensor);
        ch->SetValid(c.valid);
        ch->flashOn = c.flash;
        input->SetUnderload(c.under);
        input->SetOverload(c.over);
        ch->found = c.found;
        // The canvas keeps its brush and font between drawings. Without this reset, a colour left
        // by the previous row could pass for one chosen in this row.
        bar->Canvas().Brush.Color = barBack;
        bar->Canvas().Font.Color = barText;
        // The draw handler is called directly with a rectangle of its own, so neither the bar's
        // layout nor a repaint of the window plays a part.
        form->StatusBar_DrawPanel(bar, bar->Panels()->Items(c.panel), TRect{0, 0, 60, 18});
        EXPECT_EQ(bar->Canvas().Brush.Color, c.back);
        EXPECT_EQ(bar->Canvas().Font.Color, c.text);
    }
    // Another channel's trigger column stays grey while running.
    form->SwitchedOn = true;
    OskelChannel* other = rig.Channel(1);
    // The flag is set although this channel is not the trigger source. The grey text therefore
    // shows that the source decides, not the flag alone.
    other->found = true;
    form->StatusBar_DrawPanel(other->statusBar, other->statusBar->Panels()->Items(6),
                              TRect{0, 0, 60, 18});
    EXPECT_EQ(other->statusBar->Canvas().Font.Color, clGrayText);
    // The flag was set by hand with no measurement behind it, so it is taken back before the rig
    // is destroyed.
    form->SwitchedOn = false;
}

TEST(ScopeChannelDisplay, CursorReadOutsNeedRecordsAndTheDifferenceBothCursors) {
    OskelRig rig;
    OskelChannel* ch = rig.Channel(0);
    ch->unitLabel->SetText("m/s²");
    // The points share one x because the cursors pick by index, not by position: snap index 1
    // reads 1.25 and snap index 2 reads -2.0.
    for (double y : {0.5, 1.25, -2.0})
        ch->mainSeries->AddXY(0.0, y);
    rig.form->cursors[0].snapIndex = 1;
    rig.form->cursors[1].snapIndex = 2;
    rig.form->cursors[0].active = true;
    rig.form->cursors[1].active = false;

    // The series already holds a point under the cursor, so a value of 0 shows that the missing
    // record, not missing data, stops the read-out.
    ch->completeRecords = 0;
    ch->UpdateCursorLabel(OskelChannel::kCursor1);
    EXPECT_DOUBLE_EQ(ch->cursorValues[0], 0.0);

    ch->completeRecords = 1;
    // Clearing gives the difference label a known text first. With one active cursor the update
    // further down must leave "K1: --" standing.
    ch->ClearCursorLabel(OskelChannel::kCursorDiff);
    ch->UpdateCursorLabel(OskelChannel::kCursor1);
    // The second cursor is still inactive at this point, yet its value is expected to be stored
    // below. The active flags decide about the difference.
    ch->UpdateCursorLabel(OskelChannel::kCursor2);
    ch->UpdateCursorLabel(OskelChannel::kCursorDiff);
    EXPECT_DOUBLE_EQ(ch->cursorValues[0], 1.25);
    EXPECT_DOUBLE_EQ(ch->cursorValues[1], -2.0);
    const std::string first = ch->cursorLabels[0]->Caption().ToUtf8();
    // rfind with position 0 tests for a prefix. Only the label's start and its unit are checked,
    // so the number format stays open here.
    EXPECT_EQ(first.rfind("K1: ", 0), 0u) << first;
    EXPECT_NE(first.find(" m/s²"), std::string::npos) << first;
    EXPECT_EQ(ch->cursorLabels[2]->Caption().ToUtf8(), "K1: --"); // one cursor only

    rig.form->cursors[1].active = true;
    ch->UpdateCursorLabel(OskelChannel::kCursorDiff);
    // The difference is the second cursor less the first: -2.0 - 1.25 = -3.25. The stored cursor
    // values are used, without updating either label again.
    EXPECT_EQ(ch->cursorLabels[2]->Caption(),
              "K1: " + DoubleToAmp(-3.25) + " m/s²");
    ch->ClearCursorLabel(OskelChannel::kCursor2);
    EXPECT_DOUBLE_EQ(ch->cursorValues[1], 0.0);
    EXPECT_EQ(ch->cursorLabels[1]->Font().Color, clGray);
}

TEST(ScopeChannelDisplay, UnitTextGoesToAxisLabelAndTriggerLevelOfTheTriggerChannel) {
    OskelRig rig;
    TChartAxis* orbitX = rig.form->orbitChartFrame->xAxis;
    for (int i : {0, 1}) {
        OskelChannel* ch = rig.Channel(i);
        // The dashes are markers: where one is still present after UpdateUnitText, the channel has
        // not written there. They are set anew for each channel, so the texts of channel 0 cannot
        // be taken for those of channel 1.
        rig.form->Label_TriggerLevel->SetCaption("-");
        orbitX->Title().Caption = "-";
        ch->UpdateUnitText();
        const UnicodeString unit = ch->signalFrame->ComboBox_Unit->Text();
        EXPECT_FALSE(unit.IsEmpty());
        EXPECT_EQ(ch->unitLabel->Text(), unit);
        EXPECT_EQ(rig.form->Label_TriggerLevel->Caption(), i == 0 ? unit : UnicodeString("-"));
        // Channel 1 names the orbit's horizontal axis: measurand and unit.
        const UnicodeString measurand = ch->signalFrame->ComboBox_Measurand->Text();
        EXPECT_FALSE(measurand.IsEmpty());
        EXPECT_EQ(orbitX->Title().Caption,
                  i == 0 ? measurand + " [" + unit + "]" : UnicodeString("-"));
    }
}

TEST(ScopeChannelDisplay, AxisButtonsSitBesideTheirAxisOnEitherSide) {
    OskelRig rig;
    TChart* chart = rig.form->Chart1;
    // On the left, the first channel's axis 40 pixels outside the second's:
    // the buttons end before the labels, for narrow and for wide labels
    // alike (a new scale places them again), and inside the chart.
    rig.Apply({"NumChannels=2", rig.InputLine(0, 0), rig.InputLine(1, 1)});
    ASSERT_EQ(rig.form->channelCount, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        OskelChannel* ch = rig.Channel(i);
        // The second range needs an extra digit, which widens the labels and moves their outer
        // edge. The buttons have to follow without a new call from the test.
        for (double range : {5.0, 10.0}) {
            SCOPED_TRACE(range);
            ch->navigator->auto_scale(-range, range);
            // On the left side PosLabelsOuter is the left end of the labels, so it limits the
            // right edge of the button.
            EXPECT_LE(ch->zoomInButton->Left() + ch->zoomInButton->Width(),
                      ch->axis->PosLabelsOuter());
            EXPECT_GE(ch->zoomInButton->Left(), 0);
            EXPECT_EQ(ch->zoomOutButton->Left(), ch->zoomInButton->Left());
            EXPECT_EQ(ch->zoomOutButton->Top(), chart->Height() - ch->zoomOutButton->Height() - 32);
        }
    }
    // The first channel's unit box, at the width of its text, lies on none
    // of its axis' labels as the window draws them.
    OskelChannel* first = rig.Channel(0);
    first->navigator->auto_scale(-5.0, 5.0);
    first->UpdateUnitText();
    ASSERT_FALSE(first->unitLabel->Text().IsEmpty());
    // Painting comes before DrawnLabels is read, since the labels of interest are those really
    // drawn. The assert on the list keeps the overlap check from passing merely because there was
    // nothing to compare.
    TBitmap picture;
    rig.form->PaintTo(picture);
    const TRect box = first->unitLabel->Bounds();
    EXPECT_GE(box.Left, 0);
    ASSERT_FALSE(first->axis->DrawnLabels().empty());
    chart_label_check::ExpectNoLabelUnder(box, first->axis, "first unit box");
    // On the right the buttons and the unit box begin beyond the labels of
    // the third and fourth axis, before the next axis and inside the chart,
    // for narrow and for wide labels.
    rig.Apply({"NumChannels=4", rig.InputLine(0, 0), rig.InputLine(1, 1), rig.InputLine(2, 2),
               rig.InputLine(3, 3)});
    ASSERT_EQ(rig.form->channelCount, 4);
    for (int i = 2; i < 4; ++i) {
        SCOPED_TRACE(i);
        OskelChannel* ch = rig.Channel(i);
        ch->UpdateUnitText();
        ASSERT_FALSE(ch->unitLabel->Text().IsEmpty());
        // The span from 5 to 10000 changes the label width far more than the pair used on the
        // left, and the limits must hold at both ends.
        for (double range : {5.0, 10000.0}) {
            SCOPED_TRACE(range);
            ch->navigator->auto_scale(-range, range);
            // The space on the right ends at the neighbour's axis for the third channel. The
            // fourth has no neighbour, so the chart's width is its limit.
            const int end = i == 2 ? rig.Channel(3)->axis->PosAxis() : chart->Width();
            // The casts bring both buttons to one common type, which the braced list needs for its
            // element type to be deduced.
            for (const TControl* button : {static_cast<TControl*>(ch->zoomInButton),
                                           static_cast<TControl*>(ch->zoomOutButton)}) {
                EXPECT_GT(button->Left(), ch->axis->PosLabelsOuter());
                EXPECT_LE(button->Left() + button->Width(), end);
            }
            EXPECT_EQ(ch->zoomOutButton->Top(), chart->Height() - ch->zoomOutButton->Height() - 32);
            EXPECT_GT(ch->unitLabel->Left(), ch->axis->PosLabelsOuter());
            EXPECT_LE(ch->unitLabel->Left() + ch->unitLabel->Width(), end);
        }
    }
}

TEST(ScopeChannelDisplay, ChosenInputReachesStatusBarAndTriggerSourceList) {
    OskelRig rig;
    OskelChannel* ch = rig.Channel(0);
    TFrame_SignalOsk* frame = ch->signalFrame;
    ASSERT_GE(frame->ComboBox_Inputs->Items()->Count(), 3);
    // The selection is remembered because rewriting an entry of the trigger source list must not
    // change which source is selected.
    const int selected = rig.form->ComboBox_TriggerSource->ItemIndex();
    frame->ComboBox_Inputs->SetItemIndex(2);
    // The test calls the change handler itself after setting the index, standing in for the user's
    // choice in the list.
    frame->ComboBox_InputsChange(frame->ComboBox_Inputs);
    EXPECT_EQ(ch->ActiveInput(), rig.inputs[2].get());
    const UnicodeString text = frame->ComboBox_Inputs->Text();
    EXPECT_EQ(ch->statusBar->Panels()->Items(OskelChannel::kPanelInput)->Text(), text);
    EXPECT_EQ(rig.form->ComboBox_TriggerSource->Items()->Strings(0), "1 - " + text);
    EXPECT_EQ(rig.form->ComboBox_TriggerSource->ItemIndex(), selected);

    // The user's gain choice goes to the input and the status bar.
    frame->ComboBox_Gain->SetItemIndex(1);
    frame->ComboBox_GainChange(frame->ComboBox_Gain);
    // The gain must arrive at the input chosen above, the third one, and not at the input the
    // channel had before.
    EXPECT_EQ(rig.inputs[2]->GetGain(), 1);
    EXPECT_EQ(PanelText(ch, OskelChannel::kPanelGain), "V: 10");
}

TEST(ScopeChannelDisplay, ChangedBandLimitClearsAStoppedChannelsRecordsAndPlayback) {
    OskelRig rig;
    OskelChannel* ch = rig.Channel(0);
    // One record of four samples is built by hand, together with a trace point and enabled
    // playback, so that each thing to be cleared exists beforehand.
    ch->recordLength = 4;
    ch->recordCount = 1;
    ch->records.assign(1, std::vector<float>(4, 1.0f));
    ch->completeRecords = 1;
    ch->mainSeries->AddXY(0.0, 1.0);
    ch->signalFrame->EnablePlayback();
    // Unchanged: nothing is cleared.
    ch->signalFrame->VrNumEdit_fmaxExit(nullptr);
    EXPECT_EQ(ch->completeRecords, 1);
    // The value has to differ from the current limit, because leaving the field unchanged clears
    // nothing. The exit handler then applies it.
    ch->signalFrame->VrNumEdit_fmax->SetValue(2000.0);
    ch->signalFrame->VrNumEdit_fmaxExit(nullptr);
    EXPECT_EQ(ch->completeRecords, 0);
    EXPECT_EQ(ch->mainSeries->Count(), 0);
    EXPECT_EQ(ch->signalFrame->PlayState(), 0);
    EXPECT_FALSE(ch->signalFrame->MediaButton->Enabled());
}

TEST(ScopeChannelDisplay, AutoScaleTakesTraceAndShownEnvelopeOnlyWithRecords) {
    OskelRig rig;
    OskelChannel* ch = rig.Channel(0);
    // The wide range is a starting point that the data cannot produce, so any scaling is visible
    // as a change.
    ch->axis->SetMinMax(-100.0, 100.0);
    for (double y : {-1.0, 2.0})
        ch->mainSeries->AddXY(0.0, y);
    // The envelope reaches beyond the trace on both sides, so the resulting range tells whether it
    // was taken into account.
    ch->maxSeries->AddXY(0.0, 30.0);
    ch->minSeries->AddXY(0.0, -3.0);
    ch->completeRecords = 0;
    ch->AutoScaleY();
    EXPECT_DOUBLE_EQ(ch->axis->Minimum(), -100.0); // nothing recorded yet

    struct Case {
        bool envelope;
        double low, high; // the data the axis has to show
    };
    // Without the envelope the data run from -1 to 2, so the axis must span less than 4 * 3 = 12.
    // With it they run from -3 to 30 and the limit is 4 * 33 = 132, still below the 200 of the
    // starting range.
    for (const Case c : {Case{false, -1.0, 2.0}, Case{true, -3.0, 30.0}}) {
        // Only the maximum series is switched, yet the low bound of -3 comes from the minimum
        // series: the state of the maximum series stands for the whole envelope.
        ch->maxSeries->SetActive(c.envelope);
        ch->completeRecords = 1;
        ch->axis->SetMinMax(-100.0, 100.0);
        ch->AutoScaleY();
        EXPECT_LE(ch->axis->Minimum(), c.low) << c.envelope;
        EXPECT_GE(ch->axis->Maximum(), c.high) << c.envelope;
        // Scaled to the data, not left at the wide range.
        EXPECT_LT(ch->axis->Maximum() - ch->axis->Minimum(), 4.0 * (c.high - c.low)) << c.envelope;
    }
}

// ------------------------------------------------------------- playback

// Waits for the posted end of a playback (the sound is a few milliseconds).
bool PumpUntilReady(TFrame_SignalOsk* frame) {
    // The messages must be pumped here, because the end of a playback is posted to this thread's
    // queue. The loop gives up after 2000 rounds of at least 2 ms, about 4 seconds, and the result
    // is then false, so a lost notice fails the test instead of hanging it.
    for (int i = 0; i < 2000 && frame->PlaybackRunning(); ++i) {
        ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return !frame->PlaybackRunning();
}

TEST(ScopeChannelDisplay, OneChannelPlaysAtATimeAndItsEndArrivesThroughTheMessageQueue) {
    OskelRig rig;
    for (int i : {0, 1}) {
        OskelChannel* ch = rig.Channel(i);
        ch->displayBuffer.assign(96, 0.0f);
        // The samples form a sawtooth with a period of eight, rising from -3.5 at k = 0 to 3.5 at
        // k = 7, so the signal is symmetrical about zero.
        for (std::size_t k = 0; k < ch->displayBuffer.size(); ++k)
            ch->displayBuffer[k] = static_cast<float>(k % 8) - 3.5f;
        ch->displayCount = 96;
        ch->completeRecords = 1;
        ch->signalFrame->EnablePlayback();
    }
    TFrame_SignalOsk* a = rig.Channel(0)->signalFrame;
    TFrame_SignalOsk* b = rig.Channel(1)->signalFrame;
    a->MediaButton->Click();
    // The play states used here are 0 for nothing to play, 1 for playing and 2 for ready.
    ASSERT_EQ(a->PlayState(), 1);
    EXPECT_EQ(a->MediaButton->Symbol(), msStop);
    EXPECT_EQ(b->PlayState(), 0); // reset while the other plays
    EXPECT_FALSE(b->MediaButton->Enabled());
    a->StartPlayback(); // ignored while playing
    ASSERT_TRUE(PumpUntilReady(a));
    EXPECT_EQ(a->PlayState(), 2);
    EXPECT_EQ(a->MediaButton->Symbol(), msPlay);
    EXPECT_EQ(b->PlayState(), 2); // all channels with records are ready again
    EXPECT_TRUE(b->MediaButton->Enabled());

    // Stopping: the thread is asked to end, the state follows its notice.
    b->MediaButton->Click();
    ASSERT_EQ(b->PlayState(), 1);
    // The same button stops a running playback. Its state is not checked straight after the click,
    // since it changes only once the notice has been pumped.
    b->MediaButton->Click();
    ASSERT_TRUE(PumpUntilReady(b));
    EXPECT_EQ(b->PlayState(), 2);
}

TEST(ScopeChannelDisplay, ClosingTheWindowWhilePlayingLeavesNoThreadBehind) {
    // The rig is held by a pointer so that the test can destroy it in the middle of a playback and
    // still handle messages afterwards.
    auto rig = std::make_unique<OskelRig>();
    OskelChannel* ch = rig->Channel(0);
    ch->displayBuffer.assign(96000, 0.25f); // long enough to still play
    ch->displayBuffer[5] = 1.0f;
    ch->displayCount = 96000;
    ch->completeRecords = 1;
    ch->signalFrame->EnablePlayback();
    ch->signalFrame->MediaButton->Click();
    // If the playback had already ended, destroying the window would prove nothing, so the test
    // stops here in that case.
    ASSERT_TRUE(ch->signalFrame->PlaybackRunning());
    rig.reset();
    ProcessMessages(); // a notice of the gone panel is dropped
}

} // namespace
