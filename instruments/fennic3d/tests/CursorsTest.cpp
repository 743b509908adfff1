// Cursors of the window with 3D views: the nearest-point walk and the clamped,
// echo-free partner move of a cursor record; the two cursor panels (switching
// with synchronisation and its guard, difference group, texts in both
// frequency units, step buttons, configuration keys, value label by the chart
// split); the waterfall's frequency lines through the history; the spectrum
// cursor (stepping, dragging against the axis ends, the selected row's
// colour) and the inverse projection it drags with.
#include "Fennic3DRigSupport.h"
#include "SpectrumFeed.h"

#include "Chart.h"
#include "Chart3D.h"
#include "Fennic3DFrameChart.h"
#include "Fennic3DFrameCursor.h"
#include "Fennic3DWaterfallCursors.h"
#include "FennicSignalFrames.h"
#include "Inihelper.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

namespace {

using fennic3d_rig::Fennic3DRig;

// Captions are compared as UTF-8, so an expected text such as "43°" matches byte for byte.
std::string Text(const TLabel* label) { return label->Caption().ToUtf8(); }

// ---------------------------------------------------------------- cursor record

// A cursor record whose value list is a series the test fills.
class ListCursor : public CursorDataT {
public:
    // The base gets a null pointer because these records need no form behind them; each test
    // attaches a tool itself before it asks for a position.
    ListCursor() : CursorDataT(nullptr) {}
    // The search gets its points through this override: the count goes out by reference, and the
    // returned list still belongs to the series, so it is valid as long as this cursor lives.
    const TChartValueList* GetValueList(int& count) override {
        count = series.Count();
        return series.XValues();
    }
    TFastLineSeries series{nullptr};
};

TEST(CursorDataTest, NearestIndexWalksToTheClosestPointAndPrefersTheEarlierOfEqualX) {
    struct Case {
        double x;
        int expected;
    } cases[] = {
        {-3.0, 0}, // before the first point
        {1.4, 0},
        {1.6, 1},  // the pair at 2: the earlier one
        {2.0, 1},
        {2.9, 3},
        {4.2, 4},  // the walk reaches the end
        {100.0, 4},
    };
    for (const Case& c : cases) {
        // Record and tool are built anew for each case, so no index found for one position can
        // serve as the start or the answer of the next.
        SCOPED_TRACE(c.x);
        ListCursor cursor;
        TCursorTool tool(nullptr);
        cursor.tool = &tool;
        for (double v : {1.0, 2.0, 2.0, 3.0, 5.0})
            cursor.series.AddXY(v, 0.0);
        tool.SetXValue(c.x);
        EXPECT_EQ(c.expected, cursor.GetIndex());
        // A finished search clears the flag. The index then counts as valid until something marks
        // it dirty again, as ScaleX does in the next test.
        EXPECT_FALSE(cursor.indexDirty);
    }
    // An empty list changes nothing and leaves the index to be computed.
    ListCursor empty;
    TCursorTool tool(nullptr);
    empty.tool = &tool;
    // No point of an empty list could have index 7, so getting it back shows that the stored value
    // was returned and no search wrote over it.
    empty.index = 7;
    EXPECT_EQ(7, empty.GetIndex());
    EXPECT_TRUE(empty.indexDirty);
}

// SetX hands the position to the partner when its second argument is true and the record's own
// sync flag is set. The ranges differ (0 to 100 and 0 to 50) so that a clamped partner can be told
// from a copied position.
TEST(CursorDataTest, SetXClampsToTheAxisAndThePartnerFollowsWithoutEcho) {
    TChart wide(nullptr);
    TChart narrow(nullptr);
    wide.BottomAxis()->SetMinMax(0.0, 100.0);
    narrow.BottomAxis()->SetMinMax(0.0, 50.0);
    TCursorTool toolA(nullptr);
    TCursorTool toolB(nullptr);
    toolA.SetParentChart(&wide);
    toolB.SetParentChart(&narrow);
    CursorDataT a(nullptr);
    CursorDataT b(nullptr);
    a.tool = &toolA;
    b.tool = &toolB;
    // The records point at each other and both synchronise, the arrangement in which a move could
    // come back to its sender.
    a.partner = &b;
    b.partner = &a;
    a.sync = b.sync = true;

    // An echo would be visible here: b stops at 50, and handing that back would pull a down from
    // 80 to 50.
    a.SetX(80.0, true);
    EXPECT_DOUBLE_EQ(80.0, a.X());
    // Clamped on the partner's axis, and not handed back to a.
    EXPECT_DOUBLE_EQ(50.0, b.X());
    // With false the partner stays out of it although both sync flags are set; otherwise b would
    // have gone to 0 as well.
    a.SetX(-5.0, false);
    EXPECT_DOUBLE_EQ(0.0, a.X());
    EXPECT_DOUBLE_EQ(50.0, b.X());
    // Now the flag of the moved record alone is off. b still has its own set, yet a move of a no
    // longer reaches it.
    a.sync = false;
    a.SetX(30.0, true);
    EXPECT_DOUBLE_EQ(50.0, b.X());
    // Unit change: the stored position scaled, clamped to the new range.
    a.StoreX();
    // The position is stored before the axis changes and scaled after it: 30 · 60 = 1800 fits into
    // the new range, while the old one would have cut it to 100.
    wide.BottomAxis()->SetMinMax(0.0, 6000.0);
    a.ScaleX(60.0);
    EXPECT_DOUBLE_EQ(1800.0, a.X());
    // The position is a new one, so the nearest point has to be searched again.
    EXPECT_TRUE(a.indexDirty);
}

// ---------------------------------------------------------------- panels

class CursorPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        flat = form->cursor2DFrame;
        deep = form->cursor3DFrame;
        // The form holds the chart frame under a more general type; the cast gives null if it is
        // another kind of frame, and the assertion below then ends the set-up before the test body
        // can use it.
        chart = dynamic_cast<TFrame_Chart*>(form->chartFrame);
        ASSERT_NE(flat, nullptr);
        ASSERT_NE(deep, nullptr);
        ASSERT_NE(chart, nullptr);
        // Both frequency axes start with the same range, so a position carries over unchanged
        // between the panels until a test narrows one of them.
        form->frequencyAxis->SetMinMax(0.0, 100.0);
        chart->frequencyAxis->SetMinMax(0.0, 100.0);
    }
    // Changing the box from code has to run its handler too: the tests read the result from the
    // cursor's active flag, not just from the box.
    static void Tick(TCheckBox* box, bool on) { box->SetChecked(on); }

    Fennic3DRig rig;
    // Initialised from the rig, so it has to be declared after it; members are constructed in the
    // order of their declaration.
    TForm_Fennic3D* form = rig.form;
    TFrame_Cursor_Fyx3D* flat = nullptr;
    TFrame_Cursor3D_Fyx3D* deep = nullptr;
    TFrame_Chart* chart = nullptr;
};

TEST_F(CursorPanelTest, PanelsArePairedAndStartOff) {
    EXPECT_EQ(flat->partnerPanel, deep);
    EXPECT_EQ(deep->partnerPanel, flat);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(flat->cursor[i], nullptr);
        ASSERT_NE(deep->cursor[i], nullptr);
        // The 3D panel has no line records of its own: it points at those the chart frame holds,
        // and the 2D panel's records are partnered with the same objects.
        EXPECT_EQ(deep->cursor[i], chart->freqLines[i].get());
        EXPECT_EQ(flat->cursor[i]->partner, deep->cursor[i]);
        EXPECT_EQ(deep->cursor[i]->partner, flat->cursor[i]);
        EXPECT_FALSE(flat->cursor[i]->active);
        EXPECT_FALSE(deep->cursor[i]->active);
    }
    EXPECT_EQ(deep->fftCursor, chart->spectrumCursor.get());
    EXPECT_EQ(flat->cursor[0]->pixelPos, 100);
    EXPECT_EQ(flat->cursor[1]->pixelPos, 200);
    // The blank at the end belongs to the text of the empty label.
    EXPECT_EQ(Text(deep->Label_Index), "Index: -- ");
}

// The panel that was ticked decides with its own sync box whether the other follows, so the 3D box
// alone changes nothing when the 2D cursor is ticked.
TEST_F(CursorPanelTest, TickingWithSyncSwitchesThePartnerOnceEitherWay) {
    struct Case {
        bool flatSync, deepSync;
        bool deepFollows;
    } cases[] = {
        {true, true, true},   // both synchronised: the guard stops the echo
        {true, false, true},  // the partner does not hand it back
        {false, true, false}, // the 2D panel does not pass it on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flatSync << c.deepSync);
        flat->CheckBox_SyncOtherDim->SetChecked(c.flatSync);
        deep->CheckBox_SyncOtherDim->SetChecked(c.deepSync);
        Tick(flat->CheckBox_Cursor1_Active, true);
        EXPECT_TRUE(flat->CheckBox_Cursor1_Active->Checked());
        EXPECT_TRUE(flat->cursor[0]->active);
        EXPECT_EQ(c.deepFollows, deep->CheckBox_Cursor1_Active->Checked());
        EXPECT_EQ(c.deepFollows, deep->cursor[0]->active);
        // The line series in the waterfall is switched together with the 3D cursor, so it shows
        // whether the whole handler ran and not just the box changed.
        EXPECT_EQ(c.deepFollows, chart->SeriesC1->Active());
        EXPECT_FALSE(deep->cursor[1]->active);
        // Both guards have to be down again after the exchange; one left set would hold back the
        // next switch.
        EXPECT_FALSE(flat->toggleGuard);
        EXPECT_FALSE(deep->toggleGuard);
        Tick(flat->CheckBox_Cursor1_Active, false);
        EXPECT_FALSE(flat->cursor[0]->active);
        EXPECT_FALSE(deep->cursor[0]->active);
        // Switching off also empties the line's series, so no old points are left for the next
        // time it is shown.
        EXPECT_EQ(0, chart->SeriesC1->Count());
        // Anything the sync-off case left on goes off for the next case.
        Tick(deep->CheckBox_Cursor1_Active, false);
    }
}

TEST_F(CursorPanelTest, DraggedCursorMovesItsPartnerAndOpensTheCursorPage) {
    // Both charts need a size, and the 2D chart a finished layout, before an axis value can be
    // turned into a pixel for the drag.
    form->Chart1->SetBounds(0, 0, 600, 400);
    form->Chart1->EnsureLayout();
    chart->Chart->SetBounds(0, 0, 600, 400);
    chart->frequencyAxis->SetMinMax(0.0, 60.0); // narrower: the partner clamps
    Tick(flat->CheckBox_Cursor1_Active, true);
    ASSERT_TRUE(deep->cursor[0]->active);
    // Another page is opened first, otherwise the jump to the cursor page could not be seen.
    form->PageControl_Settings->SetActivePage(form->TabSheet_Signal);

    TChartAxis* axis = form->Chart1->BottomAxis();
    // The tool is moved in whole pixels, as a mouse would move it. On a plot at most 600 pixels
    // wide a pixel is at least 1/6 Hz, so 40 is met only roughly, and the checks that follow use
    // the position really reached.
    form->ChartTool_Cursor1->MoveTo(axis->CalcPosValue(40.0), 100);
    const double moved = flat->cursor[0]->X();
    EXPECT_NEAR(40.0, moved, 0.5);
    EXPECT_DOUBLE_EQ(moved, deep->cursor[0]->X());
    EXPECT_EQ(form->TabSheet_Cursor, form->PageControl_Settings->ActivePage());
    EXPECT_EQ(Text(flat->Label_f1), "f: " + FloatToStrF(moved, ffFixed, 10, 3).ToUtf8() + " Hz");

    form->ChartTool_Cursor1->MoveTo(axis->CalcPosValue(90.0), 100);
    EXPECT_NEAR(90.0, flat->cursor[0]->X(), 0.5);
    // The 3D axis ends at 60, so the partner stops there while the 2D cursor goes on to about 90.
    EXPECT_DOUBLE_EQ(60.0, deep->cursor[0]->X());

    // During an axis change the page stays where it is.
    form->PageControl_Settings->SetActivePage(form->TabSheet_Signal);
    // StorePixelPositions begins an axis change and KeepCursorsVisible ends it. A move reported
    // between the two comes from the axis and not from the user, so it must not switch pages.
    flat->StorePixelPositions();
    flat->CursorMoved(0);
    EXPECT_EQ(form->TabSheet_Signal, form->PageControl_Settings->ActivePage());
    flat->KeepCursorsVisible();
    EXPECT_FALSE(flat->updating);

    // Without synchronisation the line stays.
    flat->SetSync(false);
    // The partner still stands at 60 from the drag before, so that value shows that this move did
    // not reach it.
    form->ChartTool_Cursor1->MoveTo(axis->CalcPosValue(20.0), 100);
    EXPECT_NEAR(20.0, flat->cursor[0]->X(), 0.5);
    EXPECT_DOUBLE_EQ(60.0, deep->cursor[0]->X());
}

// A zoom or scroll of the 2D frequency axis keeps a cursor that would leave
// the plot at its place on the plot; one still inside keeps its frequency.
TEST_F(CursorPanelTest, FrequencyAxisChangeKeepsThe2DCursorsOnThePlot) {
    form->Show2D();
    form->Chart1->SetBounds(0, 0, 600, 400);
    form->Chart1->EnsureLayout();
    // Without synchronisation the 3D panel cannot take part, and what is seen comes from the 2D
    // axis alone.
    flat->SetSync(false);
    form->frequencyNavigator->auto_scale(10.0, 110.0);
    ASSERT_DOUBLE_EQ(form->frequencyAxis->Minimum(), 10.0);
    ASSERT_DOUBLE_EQ(form->frequencyAxis->Maximum(), 110.0);
    Tick(flat->CheckBox_Cursor1_Active, true);
    Tick(flat->CheckBox_Cursor2_Active, true);
    // On the axis from 10 to 110 the value 90 lies at (90 − 10) / 100 = 80 % of the width. After
    // the change to 10 to 50 that place means 10 + 0.8 · 40 = 42, whereas 30 is still in range.
    flat->cursor[0]->SetX(90.0, false);
    flat->cursor[1]->SetX(30.0, false);

    form->frequencyNavigator->auto_scale(10.0, 50.0);
    ASSERT_DOUBLE_EQ(form->frequencyAxis->Maximum(), 50.0);
    // 80 % of the way along the axis before, and after.
    const double pixel = 40.0 / form->Chart1->ChartWidth();
    // The place on the plot is kept in pixels, so the frequency comes back with a pixel's error;
    // the tolerance is two pixels expressed in Hz.
    EXPECT_NEAR(flat->cursor[0]->X(), 10.0 + 0.8 * 40.0, 2 * pixel);
    // The exact comparison shows that a cursor still in range is not sent through pixels and back,
    // which would shift it a little with each zoom.
    EXPECT_DOUBLE_EQ(flat->cursor[1]->X(), 30.0);
    EXPECT_FALSE(flat->updating);
    EXPECT_EQ(Text(flat->Label_f1),
              "f: " + FloatToStrF(flat->cursor[0]->X(), ffFixed, 10, 3).ToUtf8() + " Hz");
}

TEST_F(CursorPanelTest, DifferenceGroupOnlyWhileBothCursorsAreOn) {
    flat->CheckBox_SyncOtherDim->SetChecked(false);
    const bool states[][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& s : states) {
        SCOPED_TRACE(testing::Message() << s[0] << s[1]);
        Tick(flat->CheckBox_Cursor1_Active, s[0]);
        Tick(flat->CheckBox_Cursor2_Active, s[1]);
        EXPECT_EQ(s[0] && s[1], flat->GroupBox_CursorDiff->Visible());
        // A refresh of the texts runs while cursors are off too and must not bring the group back
        // or hide it.
        flat->UpdateTexts();
        EXPECT_EQ(s[0] && s[1], flat->GroupBox_CursorDiff->Visible());
        EXPECT_EQ(s[0], flat->VrSpinner_Cursor1->Visible());
    }
    // Off: the "f" label is grey and empty.
    Tick(flat->CheckBox_Cursor1_Active, false);
    EXPECT_EQ(Text(flat->Label_f1), "f: -- Hz");
    EXPECT_EQ(flat->Label_f1->Font().Color, clGray);
}

// A unit change has a fixed order: store the positions, change the axis range and the unit, then
// scale. Scaling before the axis is widened would cut 740.736 to 100.
TEST_F(CursorPanelTest, UnitSwitchScalesBySixtyAndShowsWholeRevolutionsAndBack) {
    flat->CheckBox_SyncOtherDim->SetChecked(false);
    Tick(flat->CheckBox_Cursor1_Active, true);
    Tick(flat->CheckBox_Cursor2_Active, true);
    flat->cursor[0]->SetX(12.3456, false);
    flat->cursor[1]->SetX(20.0, false);
    flat->UpdateTexts();
    EXPECT_EQ(Text(flat->Label_f1), "f: 12.346 Hz");
    EXPECT_EQ(Text(flat->Label_f2), "f: 20.000 Hz");
    EXPECT_EQ(Text(flat->Label_fDiff), "f: 7.654 Hz");

    flat->StoreCursors();
    // The flag stays set from storing to scaling, so moves caused by the changing axis are not
    // taken for moves by the user.
    EXPECT_TRUE(flat->updating);
    form->frequencyAxis->SetMinMax(0.0, 6000.0);
    form->unitIndex = 1;
    form->unitDecimals = 0;
    flat->ScaleCursors(60.0);
    EXPECT_FALSE(flat->updating);
    // 12.3456 · 60 = 740.736. The label rounds this to 741 by the unit's number of decimals, but
    // the cursor keeps the full value.
    EXPECT_NEAR(740.736, flat->cursor[0]->X(), 1e-9);
    EXPECT_EQ(Text(flat->Label_f1), "n: 741 1/min");
    EXPECT_EQ(Text(flat->Label_f2), "n: 1200 1/min");

    flat->StoreCursors();
    // The axis shrinks while the cursor still stands at 740.736. This does no harm, since scaling
    // starts from the stored position and 740.736 / 60 is back in range.
    form->frequencyAxis->SetMinMax(0.0, 100.0);
    form->unitIndex = 0;
    form->unitDecimals = 3;
    flat->ScaleCursors(1.0 / 60.0);
    // Had the position been taken from the rounded text, 741 / 60 would give 12.35 here instead of
    // 12.3456.
    EXPECT_NEAR(12.3456, flat->cursor[0]->X(), 1e-9);
    EXPECT_EQ(Text(flat->Label_f1), "f: 12.346 Hz");
}

// The points lie at 0, 10, up to 90. The down button goes to the higher frequency and the up
// button to the lower one. From between two points a step ends on the next point in its direction:
// 15 goes up to 10. A step that would end on 0 or 90 leaves the cursor where it is.
TEST_F(CursorPanelTest, StepButtonsNeverMoveOntoTheFirstOrLastPoint) {
    TFastLineSeries* series = rig.Channel()->SpectrumSeries;
    series->Clear();
    for (int k = 0; k < 10; ++k)
        series->AddXY(10.0 * k, 1.0);
    flat->CheckBox_SyncOtherDim->SetChecked(false);
    Tick(flat->CheckBox_Cursor1_Active, true);
    struct Case {
        double from;
        bool down;
        double to;
    } cases[] = {
        {40.0, true, 50.0}, {50.0, false, 40.0}, {45.0, true, 50.0},
        {85.0, true, 85.0}, // the next point is the last: no move
        {5.0, false, 5.0},  // the previous point is the first: no move
        {15.0, false, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.down ? " down" : " up"));
        flat->cursor[0]->SetX(c.from, false);
        if (c.down)
            flat->VrSpinner_fCursorDownClick(flat->VrSpinner_Cursor1);
        else
            flat->VrSpinner_fCursorUpClick(flat->VrSpinner_Cursor1);
        EXPECT_DOUBLE_EQ(c.to, flat->cursor[0]->X());
    }
}

TEST_F(CursorPanelTest, ConfigurationKeysInOrderAndPositionsClampedOnRead) {
    flat->SetSync(false);
    deep->SetSync(false);
    Tick(flat->CheckBox_Cursor2_Active, true);
    flat->cursor[0]->SetX(12.5, false);
    flat->cursor[1]->SetX(40.0, false);
    flat->CheckBox_ShowCursorTab->SetChecked(false);
    // Both panels append to one list, so the order of the two calls is the order of the keys. The
    // 3D keys carry "3D" in their names and do not collide with those of the 2D panel.
    TStringList lines;
    flat->GetConfiguration(&lines);
    deep->GetConfiguration(&lines);
    const std::vector<std::string> expected = {
        "CursorOn 0=0",   "Cursor_f 0=12.5",   "CursorOn 1=1",   "Cursor_f 1=40",
        "TabAutoOpen=0",  "CursorOn3D 0=0",    "Cursor_f3D 0=0", "CursorOn3D 1=0",
        "Cursor_f3D 1=0", "TabAutoOpen3D=1",
    };
    // The count is asserted first because the loop uses the list's index on the expected lines as
    // well.
    ASSERT_EQ(static_cast<int>(expected.size()), lines.Count());
    for (int i = 0; i < lines.Count(); ++i)
        EXPECT_EQ(expected[static_cast<std::size_t>(i)], lines[i].ToUtf8());

    TStringList read;
    for (const char* line : {"CursorOn 0=1", "Cursor_f 0=1e9", "CursorOn 1=0", "Cursor_f 1=-3",
                             "TabAutoOpen=1", "CursorOn3D 1=1", "Cursor_f3D 1=33.5"})
        read.Add(line);
    ConfigIOT reader(&read);
    // Positions are limited to the axis on reading: 1e9 becomes 100 and -3 becomes 0. The second
    // cursor takes its position although its key switches it off.
    flat->SetConfiguration(reader);
    deep->SetConfiguration(reader);
    EXPECT_TRUE(flat->cursor[0]->active);
    EXPECT_DOUBLE_EQ(100.0, flat->cursor[0]->X());
    EXPECT_FALSE(flat->cursor[1]->active);
    EXPECT_DOUBLE_EQ(0.0, flat->cursor[1]->X());
    EXPECT_TRUE(flat->CheckBox_ShowCursorTab->Checked());
    EXPECT_FALSE(flat->updating);
    // Missing keys keep the current state.
    EXPECT_FALSE(deep->cursor[0]->active);
    EXPECT_TRUE(deep->cursor[1]->active);
    EXPECT_DOUBLE_EQ(33.5, deep->cursor[1]->X());
    // TabAutoOpen3D is missing from the text read, so the box stays ticked as it was.
    EXPECT_TRUE(deep->CheckBox_ShowCursorTab->Checked());
}

// The point nearest to 21 is number 2, at 20, with amplitude 1.25 · 2 = 2.5 and phase 45.7 − 2 =
// 43.7. The label shows 43°, so the phase is cut to whole degrees and not rounded.
TEST_F(CursorPanelTest, ValueLabelShowsAmplitudePhaseOrBothBySplit) {
    Fennic3DChannel* channel = rig.Channel();
    channel->SpectrumSeries->Clear();
    channel->PhaseSeries->Clear();
    for (int k = 0; k < 5; ++k) {
        channel->SpectrumSeries->AddXY(10.0 * k, 1.25 * k);
        channel->PhaseSeries->AddXY(10.0 * k, 45.7 - k);
    }
    flat->CheckBox_SyncOtherDim->SetChecked(false);
    Tick(flat->CheckBox_Cursor1_Active, true);
    flat->cursor[0]->SetX(21.0, false); // nearest point 2
    // Sign and unit are taken from the channel's signal frame, so the expected texts follow
    // whatever measurand the rig has set up.
    const std::string sign = channel->SignalFrame->GetMeasurandSign().ToUtf8();
    const std::string unit = channel->SignalFrame->GetUnitTextSingleLine().ToUtf8();
    struct Case {
        double split;
        std::string text;
    } cases[] = {
        {50.0, sign + ": 2.500 " + unit + "   43°"},
        {95.0, sign + ": 43°"},
        {5.0, sign + ": 2.500 " + unit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.split);
        // The start of the value axis, in percent, is the split between the two plots. At 50 both
        // have room, at 95 the amplitude is too small to be named, and at 5 the phase is.
        channel->ValueAxis->SetStartPosition(c.split);
        channel->UpdateCursorLabel(0);
        EXPECT_EQ(c.text, Text(flat->Label_Cursor1_1));
    }
    channel->ClearCursorLabel(0);
    EXPECT_EQ(sign + ": --", Text(flat->Label_Cursor1_1));
    EXPECT_EQ(clGray, flat->Label_Cursor1_1->Font().Color);
}

TEST_F(CursorPanelTest, AStartClearsTheTextsAndTheSelectionAndEachSpectrumShowsTheValuesAgain) {
    rig.SetSine(0, 1.0, 50.0);
    Tick(flat->CheckBox_Cursor1_Active, true);
    Tick(deep->CheckBox_FFT_Cursor_Active, true);
    FFTCursorT* spectrum = deep->fftCursor;
    ASSERT_NE(spectrum, nullptr);
    // The selection is written straight into the record, so that the start has something to clear.
    spectrum->row = 3;
    spectrum->historyIndex = 3;
    spectrum->placed = true;
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(form->SwitchedOn) << "start refused";
    EXPECT_EQ(Text(flat->Label_f1), "f: -- Hz");
    EXPECT_EQ(Text(deep->Label_Index), "Index: -- ");
    EXPECT_FALSE(spectrum->placed);
    EXPECT_EQ(0, spectrum->row);

    // The middle of the current range is inside the axis whatever range the start has set, so no
    // clamping can alter the expected text.
    const double x = 0.5 * (form->frequencyAxis->Minimum() + form->frequencyAxis->Maximum());
    // Moved as a drag moves it: the waterfall line follows (each redraw
    // hands the line's position back to its partner).
    flat->MoveCursorTo(0, x);
    rig.Run(2.0);
    // Without a received spectrum the label checks below would say nothing about the cycle.
    ASSERT_GT(rig.Channel()->History.Received(), 0);
    EXPECT_EQ(Text(flat->Label_f1), "f: " + FloatToStrF(x, ffFixed, 10, 3).ToUtf8() + " Hz");
    // The cycle reads the value at the cursor: the sine's line.
    EXPECT_GT(rig.Channel()->CursorValues[0], 0.01);
    EXPECT_NE(Text(flat->Label_Cursor1_1).find(": "), std::string::npos);
    EXPECT_EQ(Text(flat->Label_Cursor1_1).find("--"), std::string::npos);
    // rfind with position 0 tests whether the text begins with the prefix.
    EXPECT_EQ(Text(deep->Label_Index).rfind("Index: ", 0), 0u);
    EXPECT_EQ(Text(deep->Label_Index).find("--"), std::string::npos);
    rig.SwitchOff();
}

// ---------------------------------------------------------------- waterfall

class WaterfallCursorTest : public CursorPanelTest {
protected:
    // A ring of capacity entries fed with count spectra, spectrum k (from 1)
    // at 0.5·k s.
    void FillHistory(int capacity, int count) {
        Fennic3DChannel* channel = rig.Channel();
        // The ring is rebuilt for each call, so its entries and write index start afresh. The 8
        // given to Allocate has to agree with the length of the spectra the feed delivers.
        channel->History.Rebuild(capacity, channel, feed.endpoint.get());
        channel->History.Allocate(1.0, 8);
        for (int k = 1; k <= count; ++k) {
            // All eight values of spectrum k equal k, which makes the spectra tell apart by their
            // amplitude.
            feed.source->Deliver(std::vector<std::complex<float>>(
                8, std::complex<float>(static_cast<float>(k), 0.0f)));
            double si = 1.0;
            ASSERT_EQ(channel->History.Offer(feed.endpoint.get(), 0.5 * k, si), 0);
        }
    }
    spectrum_feed::SpectrumFeed feed{8};
};

// Spectrum k goes to entry (k − 1) mod capacity. With 6 spectra in 4 entries, numbers 5 and 6
// overwrite entries 0 and 1, so the oldest one left is number 3 in entry 2 and the line runs 2, 3,
// 0, 1.
TEST_F(WaterfallCursorTest, FrequencyLineRunsThroughEveryFilledRowOldestFirst) {
    struct Case {
        int capacity, count;
        std::vector<int> rows; // history indexes the line passes, in order
    } cases[] = {
        {20, 5, {0, 1, 2, 3, 4}},
        {4, 6, {2, 3, 0, 1}}, // wrapped: write index 2 is the oldest
    };
    deep->CheckBox_SyncOtherDim->SetChecked(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " of " << c.capacity);
        FillHistory(c.capacity, c.count);
        // Three columns per history row: x = column, y = 100·row + column.
        TWaterFallSeries* w = chart->Series;
        // The waterfall is filled by hand with values that name their own cell: y = 203 would be
        // column 3 of row 2. Rows are added for the whole capacity, so the first case also shows
        // that the line leaves out the 15 rows without a spectrum.
        w->Clear();
        w->NumXValues = 3;
        w->NumZValues = c.capacity;
        for (int row = 0; row < c.capacity; ++row)
            for (int col = 0; col < 3; ++col)
                w->AddXYZ(col, 100.0 * row + col, row);
        chart->frequencyAxis->SetMinMax(0.0, 2.0);
        Tick(deep->CheckBox_Cursor2_Active, true);
        FreqLineT* line = chart->freqLines[1].get();
        line->SetX(1.1, false);
        // The points of the line are rebuilt by the move handler, called here by hand in place of
        // a drag.
        line->OnMoved();
        TPoint3DSeries* s = chart->SeriesC2;
        ASSERT_EQ(static_cast<int>(c.rows.size()), s->Count());
        for (int n = 0; n < s->Count(); ++n) {
            SCOPED_TRACE(n);
            const int row = c.rows[static_cast<std::size_t>(n)];
            EXPECT_DOUBLE_EQ(1.1, s->XValue(n));
            // The line keeps the cursor's own x of 1.1 but takes its height from the nearest
            // column, 1: in row 2 that is 201.
            EXPECT_DOUBLE_EQ(100.0 * row + 1, s->YValue(n));
            EXPECT_DOUBLE_EQ(row, s->ZValue(n));
        }
        Tick(deep->CheckBox_Cursor2_Active, false);
        EXPECT_EQ(0, s->Count());
        EXPECT_FALSE(s->Active());
    }
}

class SpectrumCursorTest : public WaterfallCursorTest {
protected:
    void SetUp() override {
        WaterfallCursorTest::SetUp();
        FillHistory(kRows, kRows);
        // The form's figures have to match the ring just filled: five spectra, 0.5 s apart, make
        // 2.5 s. They are set before the redraw that builds the waterfall.
        form->spectraKept = kRows;
        form->hopTime = 0.5;
        form->spectrumTime = 0.5 * kRows;
        chart->Chart->SetBounds(0, 0, 640, 400);
        // At this rotation the depth axis has a sideways share on the screen; at a multiple of 180
        // degrees a horizontal drag could not be turned into a depth.
        chart->Chart->View3DOptions.Rotation = 340;
        chart->Chart->View3DOptions.Elevation = 340;
        chart->Redraw();
        chart->Chart->EnsureLayout();
        cursor = chart->spectrumCursor.get();
        ASSERT_NE(cursor, nullptr);
        depth = chart->Chart->DepthAxis();
        // The depth axis has its length in pixels only after the layout, and the cursor's
        // positions are measured along it.
        ASSERT_GT(depth->IAxisSize(), 0);
        deep->CheckBox_FFT_Cursor_Active->SetChecked(true);
        ASSERT_TRUE(cursor->active);
    }
    // The screen point of the cursor line's middle at depth z.
    TPoint LinePoint(int z) const {
        return chart->Chart->Calculate3DPosition(cursor->x, (cursor->yTop + cursor->yBottom) / 2,
                                                  z);
    }
    // Used as capacity and as count, so the ring is exactly full and not wrapped: row and history
    // index run alike from 0 to 4.
    static constexpr int kRows = 5;
    FFTCursorT* cursor = nullptr;
    TChartAxis* depth = nullptr;
};

TEST_F(SpectrumCursorTest, StepsRowByRowAndStaysAtTheEnds) {
    // More steps down than needed, so that the lower end is tried whatever row the cursor starts
    // on.
    for (int k = 0; k < 3; ++k)
        cursor->StepDown();
    EXPECT_EQ(0, cursor->row);
    EXPECT_EQ(depth->IStartPos(), cursor->z);
    int last = cursor->row;
    for (int k = 1; k < kRows; ++k) {
        SCOPED_TRACE(k);
        cursor->StepUp();
        EXPECT_EQ(last + 1, cursor->row);
        last = cursor->row;
        const FFTDataT* entry = rig.Channel()->History.Entry(cursor->historyIndex);
        ASSERT_NE(entry, nullptr);
        EXPECT_DOUBLE_EQ(entry->time, cursor->time);
        // The channel has to show the same spectrum the line marks, so both indexes are compared
        // after each step.
        EXPECT_EQ(cursor->historyIndex, rig.Channel()->GetShownIndex());
    }
    // The newest row: a further step keeps the line at the axis' end.
    for (int k = 0; k < 2; ++k) {
        // The line can still move to the far edge of the newest row, but the row number stops at
        // 4.
        cursor->StepUp();
        EXPECT_EQ(kRows - 1, cursor->row);
        EXPECT_EQ(depth->IEndPos(), cursor->z);
    }
    EXPECT_EQ("Index: " + std::to_string(kRows - 1), Text(deep->Label_Index));
    // From the end the first step down reaches the newest row's boundary,
    // the next one the row before.
    cursor->StepDown();
    EXPECT_EQ(kRows - 1, cursor->row);
    EXPECT_LT(cursor->z, depth->IEndPos());
    cursor->StepDown();
    EXPECT_EQ(kRows - 2, cursor->row);
}

TEST_F(SpectrumCursorTest, SelectedRowIsDrawnLimeAndFollowsTheCursorOnly) {
    cursor->StepUp();
    cursor->StepUp();
    const double selected = cursor->time;
    TWaterFallSeries* w = chart->Series;
    ASSERT_GT(w->Count(), 0);
    int lime = 0;
    for (int i = 0; i < w->Count(); ++i) {
        SCOPED_TRACE(i);
        // The depth value of a point is the time of its spectrum. The exact comparison works
        // because cursor and series carry the same unaltered number.
        const bool inRow = w->ZValue(i) == selected;
        EXPECT_EQ(inRow, cursor->ContainsTime(w->ZValue(i)));
        EXPECT_EQ(inRow, chart->SeriesGetColor(w, i) == clLime);
        lime += inRow ? 1 : 0;
    }
    // If no point had the selected time, the loop would pass without a single lime one; the count
    // rules that out.
    EXPECT_GT(lime, 0);
    deep->CheckBox_FFT_Cursor_Active->SetChecked(false);
    for (int i = 0; i < w->Count(); ++i)
        EXPECT_NE(clLime, chart->SeriesGetColor(w, i));
    // -1 stands for no selected spectrum, so the channel stops following a row that is no longer
    // marked.
    EXPECT_EQ(-1, rig.Channel()->SpectrumCursorIndex);
    EXPECT_EQ(Text(deep->Label_Index), "Index: -- ");
}

// The first argument of MouseEvent is 0 for a press, 1 for a move and 2 for a release. The mouse
// points come from projecting the wanted depth to the screen, which the cursor has to undo.
TEST_F(SpectrumCursorTest, DragBeyondTheAxisEndsStopsThere) {
    cursor->StepUp();
    const int start = cursor->z;
    const TPoint grip = LinePoint(start);
    TShiftState none;
    cursor->MouseEvent(0, mbLeft, none, grip.X, grip.Y);
    ASSERT_TRUE(cursor->dragging);
    const struct {
        int z;
        int expected;
    } moves[] = {
        {depth->IEndPos() + 400, depth->IEndPos()},
        {depth->IStartPos() + depth->IAxisSize() / 2, depth->IStartPos() + depth->IAxisSize() / 2},
        {depth->IStartPos() - 400, depth->IStartPos()},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.z);
        const TPoint p = LinePoint(m.z);
        cursor->MouseEvent(1, mbLeft, none, p.X, p.Y);
        // A screen pixel is several depth pixels at a small rotation.
        EXPECT_NEAR(m.expected, cursor->z, 3);
        // The flag keeps the chart from using the same mouse move for its own actions while the
        // line is dragged.
        EXPECT_TRUE(chart->Chart->CancelMouse);
    }
    EXPECT_EQ(0, cursor->row);
    // The release lies far from the line and still ends the drag; the position matters for the
    // press.
    cursor->MouseEvent(2, mbLeft, none, 0, 0);
    EXPECT_FALSE(cursor->dragging);
    // Far from the line a press does not take it.
    const TPoint away = LinePoint(depth->IEndPos());
    cursor->MouseEvent(0, mbLeft, none, away.X, away.Y + 400);
    EXPECT_FALSE(cursor->dragging);
}

// The inversion is tied to the plane at the cursor's x. Points of that plane are projected and
// mapped back, in views turned to either side, tilted both ways and zoomed in and out.
TEST_F(SpectrumCursorTest, MapToDepthInvertsTheProjectionOnTheFrequencyAxisEnd) {
    struct View {
        int rotation, elevation, zoom;
    } views[] = {{340, 340, 100}, {20, 350, 100}, {300, 10, 150}, {345, 330, 70}};
    for (const View& v : views) {
        SCOPED_TRACE(testing::Message() << v.rotation << "/" << v.elevation << " " << v.zoom);
        chart->Chart->View3DOptions.Rotation = v.rotation;
        chart->Chart->View3DOptions.Elevation = v.elevation;
        chart->Chart->View3DOptions.Zoom = v.zoom;
        for (int z : {0, depth->IAxisSize() / 3, depth->IAxisSize()})
            for (int y : {cursor->yTop, (cursor->yTop + cursor->yBottom) / 2, cursor->yBottom}) {
                double sx = 0;
                double sy = 0;
                chart->Chart->Project(cursor->x, y, z, sx, sy);
                // A mouse reports whole pixels, so the projected point is rounded first; the
                // tolerance of 2 takes up what this loses.
                int mx = static_cast<int>(std::lround(sx));
                int my = static_cast<int>(std::lround(sy));
                int mz = -1;
                cursor->MapToDepth(mx, my, mz);
                EXPECT_NEAR(z, mz, 2) << "y " << y;
                EXPECT_NEAR(y, my, 2) << "z " << z;
            }
    }
}

// At 0, 180 and 360 degrees the sine of the rotation is zero. Depth then no longer shifts a point
// sideways, and solving for it would divide by zero, so the current depth is returned.
TEST_F(SpectrumCursorTest, MapToDepthWithAZeroSineKeepsTheDepth) {
    cursor->StepUp();
    const int kept = cursor->z;
    for (int rotation : {360, 180, 0}) {
        SCOPED_TRACE(rotation);
        chart->Chart->View3DOptions.Rotation = rotation;
        const TPoint p = LinePoint(kept);
        int mx = p.X;
        int my = p.Y;
        // A value no depth can have, so the check also shows that the result is written and not
        // merely left alone.
        int mz = -12345;
        cursor->MapToDepth(mx, my, mz);
        EXPECT_EQ(kept, mz);
        EXPECT_NEAR((cursor->yTop + cursor->yBottom) / 2, my, 2);
        // Dragging in that view leaves the line where it is.
        cursor->MoveTo(p.X + 50, p.Y);
        EXPECT_EQ(kept, cursor->z);
    }
}

} // namespace
