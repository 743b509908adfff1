// The measuring cursors (switching, dragging, stepping, readouts) and the
// channels' status bars, on the scripted rig.
#include "FennicRigSupport.h"

#include "ComCtrls.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using fennic_rig::ChooseMode;
using fennic_rig::FennicRig;

using fennic_rig::Utf8;

void Fill(TChartSeries* series, const std::vector<double>& xs) {
    series->Clear();
    for (double x : xs)
        series->AddXY(x, 1.0);
}

// Both cursors on, the frequency axis at 0 .. 100 Hz.
struct CursorRig {
    CursorRig() {
        form = rig.form;
        ChooseMode(form, 1);
        form->FreqNavigator->auto_scale(0.0, 100.0);
        form->CheckBox_Cursor1_Active->SetChecked(true);
        form->CheckBox_Cursor2_Active->SetChecked(true);
    }
    TCursorTool* Tool(int c) { return form->Cursors[static_cast<std::size_t>(c)].Tool; }
    FennicRig rig;
    TForm_Fennic* form = nullptr;
};

} // namespace

TEST(Cursors, SwitchingShowsReadoutsAndTheDifference) {
    CursorRig r;
    TForm_Fennic* form = r.form;
    EXPECT_TRUE(form->ChartTool_Cursor1->Active());
    EXPECT_TRUE(form->VrSpinner_Cursor1->Visible());
    EXPECT_TRUE(form->GroupBox_CursorDiff->Visible());
    r.Tool(0)->SetXValue(40.0);
    r.Tool(1)->SetXValue(30.0);
    form->UpdateCursorReadouts();
    EXPECT_EQ(Utf8(form->Label_f1->Caption()), "f: 40.000 Hz");
    EXPECT_EQ(Utf8(form->Label_f2->Caption()), "f: 30.000 Hz");
    // Cursor 2 below cursor 1: the difference is negative.
    EXPECT_EQ(Utf8(form->Label_fDiff->Caption()), "f: -10.000 Hz");
    EXPECT_EQ(form->Label_f1->Font().Color, clBlack);

    form->CheckBox_Cursor2_Active->SetChecked(false);
    EXPECT_FALSE(form->ChartTool_Cursor2->Active());
    EXPECT_FALSE(form->VrSpinner_Cursor2->Visible());
    EXPECT_FALSE(form->GroupBox_CursorDiff->Visible());
    EXPECT_EQ(Utf8(form->Label_f2->Caption()), "f: -- Hz");
    EXPECT_EQ(form->Label_f2->Font().Color, clGray);
    EXPECT_EQ(Utf8(form->Label_Cursor2[0]->Caption()), "K1: --");

    // A click on the group toggles its check box.
    form->GroupBox_Cursor2->Click();
    EXPECT_TRUE(form->CheckBox_Cursor2_Active->Checked());
    EXPECT_TRUE(form->Cursors[1].Active);
}

// A cursor outside the visible range goes to the middle of the axis.
TEST(Cursors, ReadoutsBringACursorBackIntoTheRange) {
    CursorRig r;
    r.form->FreqNavigator->auto_scale(20.0, 100.0);
    TChartAxis* axis = r.form->Chart1->BottomAxis();
    ASSERT_DOUBLE_EQ(axis->Minimum(), 20.0);
    ASSERT_DOUBLE_EQ(axis->Maximum(), 100.0);
    r.Tool(0)->SetXValue(500.0);
    r.form->UpdateCursorReadouts();
    EXPECT_DOUBLE_EQ(r.Tool(0)->XValue(), 60.0);
    EXPECT_EQ(Utf8(r.form->Label_f1->Caption()), "f: 60.000 Hz");
}

// A zoom keeps a cursor inside the new range at its frequency and puts one
// that falls outside back at its place on the screen.
TEST(Cursors, FrequencyZoomKeepsCursorsOnTheScreen) {
    CursorRig r;
    TChartAxis* axis = r.form->Chart1->BottomAxis();
    r.form->FreqNavigator->auto_scale(0.0, 1000.0);
    r.Tool(0)->SetXValue(100.0);
    r.Tool(1)->SetXValue(500.0);
    const int pixel = axis->CalcPosValue(500.0);
    r.form->FreqNavigator->auto_scale(0.0, 200.0);
    EXPECT_DOUBLE_EQ(r.Tool(0)->XValue(), 100.0);
    EXPECT_NEAR(axis->CalcPosValue(r.Tool(1)->XValue()), pixel, 1);
    EXPECT_LE(r.Tool(1)->XValue(), 200.0);
}

// Steps to the neighbouring line of any shown channel; the first and the
// last point of a series are never targets.
TEST(Cursors, SpinnerStepsTable) {
    CursorRig r;
    TForm_Fennic* form = r.form;
    form->Button_AddChannelClick(nullptr);
    Fill(r.rig.Channel(0)->SpectrumSeries, {20, 30, 40, 50, 60});
    Fill(r.rig.Channel(1)->SpectrumSeries, {25, 35, 45, 100});
    struct CaseT {
        double from;
        bool up;
        double to;
    };
    const CaseT cases[] = {
        {10, false, 10},                 // left of every first line: stays
        {22, false, 30},                 // next line above of channel 1 before channel 2's 35
        {32, false, 35},                 // channel 2's line is nearer
        {46, false, 50},                 // 60 and 100 are last points, 50 is not
        {55, false, 55},                 // only last points above: stays
        {33, true, 30},                  // largest line below
        {37, true, 35},  {26, true, 26}, // 20 and 25 are first points
        {95, true, 45},                  // 60 and 100 are last points
    };
    for (const CaseT& c : cases) {
        r.Tool(0)->SetXValue(c.from);
        if (c.up)
            form->VrSpinner_Cursor1->ClickUp();
        else
            form->VrSpinner_Cursor1->ClickDown();
        EXPECT_DOUBLE_EQ(r.Tool(0)->XValue(), c.to) << c.from << (c.up ? " up" : " down");
    }
    // The cursor is clamped into the visible range before the search.
    form->FreqNavigator->auto_scale(10.0, 40.0);
    ASSERT_DOUBLE_EQ(form->Chart1->BottomAxis()->Maximum(), 40.0);
    r.Tool(0)->SetXValue(500.0);
    form->VrSpinner_Cursor1->ClickUp();
    EXPECT_DOUBLE_EQ(r.Tool(0)->XValue(), 35.0);
    // Cursor 2's spinner moves cursor 2 only.
    r.Tool(0)->SetXValue(22);
    r.Tool(1)->SetXValue(22);
    form->VrSpinner_Cursor2->ClickDown();
    EXPECT_DOUBLE_EQ(r.Tool(0)->XValue(), 22.0);
    EXPECT_DOUBLE_EQ(r.Tool(1)->XValue(), 30.0);
}

// Dragging opens the cursor page (expanding a compressed view) when asked
// to; a move the program makes does not.
TEST(Cursors, DraggingOpensTheCursorPage) {
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "programmatic" : "dragged");
        CursorRig r;
        TForm_Fennic* form = r.form;
        form->CheckBox_ShowCursorTab->SetChecked(true);
        form->CompressView();
        ASSERT_FALSE(form->Expanded);
        form->PageControl_Settings->SetActivePage(form->TabSheet_Mode);
        form->QuietCursorMove = quiet;
        TChartAxis* axis = form->Chart1->BottomAxis();
        form->Chart1->EnsureLayout();
        const int x = axis->CalcPosValue(25.0);
        r.Tool(0)->MoveTo(x, form->Chart1->ChartYCenter());
        EXPECT_NEAR(r.Tool(0)->XValue(), 25.0, 1.0);
        EXPECT_EQ(form->Expanded, !quiet);
        EXPECT_EQ(form->PageControl_Settings->ActivePage() == form->TabSheet_Cursor, !quiet);
        EXPECT_NE(Utf8(form->Label_f1->Caption()).find("f: 2"), std::string::npos);
    }
}

// A cursor dragged past an edge of the plot stops at that edge.
TEST(Cursors, DraggedPastThePlotEdgeStopsAtTheEdge) {
    CursorRig r;
    TForm_Fennic* form = r.form;
    form->FreqNavigator->auto_scale(20.0, 100.0);
    TChartAxis* axis = form->Chart1->BottomAxis();
    form->Chart1->EnsureLayout();
    const int left = axis->CalcPosValue(20.0);
    const int right = axis->CalcPosValue(100.0);
    ASSERT_LT(left, right);
    struct CaseT {
        const char* what;
        int cursor;
        int x;
        double edge;
        const char* readout;
    };
    const CaseT cases[] = {
        {"cursor 1 past the left edge", 0, left - 40, 20.0, "f: 20.000 Hz"},
        {"cursor 1 past the right edge", 0, right + 40, 100.0, "f: 100.000 Hz"},
        {"cursor 2 past the left edge", 1, left - 5, 20.0, "f: 20.000 Hz"},
        {"cursor 2 past the right edge", 1, right + 5, 100.0, "f: 100.000 Hz"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        r.Tool(c.cursor)->SetXValue(50.0);
        r.Tool(c.cursor)->MoveTo(c.x, form->Chart1->ChartYCenter());
        EXPECT_DOUBLE_EQ(r.Tool(c.cursor)->XValue(), c.edge);
        const TLabel* label = c.cursor == 0 ? form->Label_f1 : form->Label_f2;
        EXPECT_EQ(Utf8(label->Caption()), c.readout);
    }
}

TEST(Cursors, UnitChangeDoesNotOpenTheCursorPage) {
    CursorRig r;
    TForm_Fennic* form = r.form;
    form->CheckBox_ShowCursorTab->SetChecked(true);
    form->CompressView();
    form->PageControl_Settings->SetActivePage(form->TabSheet_Mode);
    form->ComboBox_fUnit->SetItemIndexOf(1);
    form->ComboBox_fUnit->Change();
    ASSERT_EQ(form->FreqUnit, 1);
    EXPECT_FALSE(form->Expanded);
    EXPECT_EQ(form->PageControl_Settings->ActivePage(), form->TabSheet_Mode);
}

// ---------------------------------------------------------------- status bars

namespace {

// The colour in the middle of a panel's left edge area and whether the
// panel holds a pixel of the given text colour.
struct PanelLookT {
    TColor back;
    bool hasText;
};

PanelLookT Look(TStatusBar* bar, int panel, TColor text) {
    TBitmap bitmap(bar->Width(), bar->Height());
    bar->Paint(bitmap.Canvas());
    const TRect r = bar->PanelRect(panel);
    PanelLookT look{bitmap.Pixel(r.Left + 1, r.Bottom - 2), false};
    for (int y = r.Top; y < r.Bottom && !look.hasText; ++y)
        for (int x = r.Left; x < r.Right && !look.hasText; ++x)
            look.hasText = bitmap.Pixel(x, y) == text;
    return look;
}

} // namespace

TEST(StatusBars, SensorPanelByStateTable) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    FennicChannel* first = rig.Channel(0);
    TStatusBar* bar = form->StatusBars[0];
    ASSERT_EQ(rig.SwitchOn(), 0);
    first->GetInput24()->SetSensorConnected(false);
    const PanelLookT missing = Look(bar, 0, clWhite);
    EXPECT_EQ(missing.back, ColorToRGB(clRed));
    EXPECT_TRUE(missing.hasText);
    first->GetInput24()->SetSensorConnected(true);
    EXPECT_EQ(Look(bar, 0, clWhite).back, ColorToRGB(clWindow));
    // Range panels in the window colour while in range; fixed panels in
    // the button face colour.
    EXPECT_EQ(Look(bar, 5, clWhite).back, ColorToRGB(clWindow));
    EXPECT_EQ(Look(bar, 6, clWhite).back, ColorToRGB(clWindow));
    EXPECT_EQ(Look(bar, 2, clWhite).back, ColorToRGB(clBtnFace));
    first->GetInput24()->SetOverload(true);
    EXPECT_EQ(Look(bar, 6, clWhite).back, ColorToRGB(clRed));
    first->GetInput24()->SetUnderload(true);
    EXPECT_EQ(Look(bar, 5, clBlack).back, ColorToRGB(clYellow));

    rig.SwitchOff();
    first->GetInput24()->SetSensorConnected(false);
    EXPECT_EQ(Look(bar, 0, clWhite).back, ColorToRGB(bar->Color()));
    EXPECT_EQ(Look(bar, 6, clWhite).back, ColorToRGB(clWindow));
}
