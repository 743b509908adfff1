// The waterfall's view and graph settings pages: the signed angles against
// the chart's 0 to 360 degrees, the fit arithmetic (and its flat-box guard),
// the state after set-up, the limits of every step, the side of the amplitude
// axis, the height of the amplitude axis, the hand-over to the 2D chart and
// back, and both pages' keys.
#include "Fennic3DRigSupport.h"
#include "SettingsKeys.h"

#include "Chart.h"
#include "Chart3D.h"
#include "Fennic3DFrameChart.h"
#include "Fennic3DFrameChartSettings.h"
#include "Fennic3DFrameChartView.h"
#include "Fennic3DFrameCursor.h"
#include "Inihelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

namespace {

using fennic3d_rig::Fennic3DRig;
namespace view = fennic3d::view;

// ---------------------------------------------------------------- arithmetic

TEST(Fennic3DChartViewAngles, SignedAnglesAgainstTheChartsDegrees) {
    // Each row is read in both directions: edit holds the signed angle of the input field, chart
    // the degree value the chart stores. The conversion to the chart adds 360 to zero and negative
    // angles, so -20 becomes 340 while 10 stays 10.
    struct Case {
        double edit;
        double chart;
    };
    // 0 goes to the chart as 360; the chart's 180 still reads as 180.
    const Case cases[] = {{-20, 340}, {0, 360}, {10, 10}, {80, 80}, {-80, 280}, {-90, 270}};
    for (const Case& c : cases) {
        EXPECT_EQ(view::AngleToChart(c.edit), c.chart) << c.edit;
        EXPECT_EQ(view::AngleFromChart(c.chart), c.edit) << c.chart;
    }
    // The way back subtracts 360 from what lies above 180: 181 gives -179, and 180 is the last
    // value left alone. The chart's 0 and 360 both read as 0, so a chart value of 0 does not
    // survive a round trip; it comes back as 360.
    EXPECT_EQ(view::AngleFromChart(180), 180);
    EXPECT_EQ(view::AngleFromChart(181), -179);
    EXPECT_EQ(view::AngleFromChart(0), 0);
}

// The divisor s is the larger of box width over plot width and box height over plot height. Zoom
// is 100 / s, and each offset is the distance from the box centre to the plot centre, divided by
// s. The wide box gives s = max(800/400, 200/200) = 2, hence zoom 50, (200 - 500) / 2 = -150 and
// (100 - 150) / 2 = -25.
TEST(Fennic3DChartViewFit, ScaleAndCentreOfTheBox) {
    struct Case {
        const char* what;
        TRect plot;
        TPoint a, b;
        view::ViewFitT expected;
    };
    // In the truncation row the box's middle counts as the whole pixel 225, not 225.5: (150 - 225)
    // / 1.503 = -49.9 is cut to -49, whereas 225.5 would give -50.2 and so -50. Rounding instead
    // of cutting would turn the zoom of 66.5 into 67.
    const Case cases[] = {
        // Twice as wide as the plot: half the zoom, centres matched.
        {"wide box", TRect(0, 0, 400, 200), TPoint(100, 50), TPoint(900, 250), {50, -150, -25}},
        // Already fitting in width: only moved.
        {"moved only", TRect(0, 0, 300, 300), TPoint(-10, 0), TPoint(290, 150), {100, 10, 75}},
        // s = 451/300: zoom and offsets truncated towards zero (-49.9 -> -49).
        {"truncation", TRect(0, 0, 300, 300), TPoint(0, 0), TPoint(451, 100), {66, -49, 66}},
    };
    for (const Case& c : cases) {
        const std::array<TPoint, 2> points{c.a, c.b};
        view::ViewFitT fit;
        ASSERT_TRUE(view::FitBox(c.plot, points.data(), 2, fit)) << c.what;
        EXPECT_EQ(fit.zoom, c.expected.zoom) << c.what;
        EXPECT_EQ(fit.horizOffset, c.expected.horizOffset) << c.what;
        EXPECT_EQ(fit.vertOffset, c.expected.vertOffset) << c.what;
    }
}

// A zero extent would put a zero into one of the divisions of the fit. FitBox answers false for it
// and must leave its output alone, so that a caller can keep the view it had.
TEST(Fennic3DChartViewFit, AFlatRectangleOrBoxGivesNoFit) {
    struct Case {
        const char* what;
        TRect plot;
        TPoint a, b;
    };
    const Case cases[] = {
        {"plot without width", TRect(10, 0, 10, 200), TPoint(0, 0), TPoint(50, 50)},
        {"plot without height", TRect(0, 30, 300, 30), TPoint(0, 0), TPoint(50, 50)},
        {"box without width", TRect(0, 0, 300, 200), TPoint(20, 0), TPoint(20, 50)},
        {"box without height", TRect(0, 0, 300, 200), TPoint(0, 40), TPoint(50, 40)},
    };
    for (const Case& c : cases) {
        const std::array<TPoint, 2> points{c.a, c.b};
        // These values are arbitrary markers that differ from one another. If FitBox wrote even
        // one field before it noticed the flat extent, the comparisons below would show which.
        view::ViewFitT fit{77, 5, -6};
        EXPECT_FALSE(view::FitBox(c.plot, points.data(), 2, fit)) << c.what;
        EXPECT_EQ(fit.zoom, 77) << c.what;
        EXPECT_EQ(fit.horizOffset, 5) << c.what;
        EXPECT_EQ(fit.vertOffset, -6) << c.what;
    }
    // With a count of 0 there is no box at all, and the pointer may be null. The count therefore
    // has to be tested before the first point is read.
    view::ViewFitT fit;
    EXPECT_FALSE(view::FitBox(TRect(0, 0, 300, 200), nullptr, 0, fit));
}

// ---------------------------------------------------------------- the window's pages

struct Pages {
    // Plain pointers into the window of the rig they were taken from. Pages frees nothing, and a
    // copy must not be used after that rig has gone.
    TForm_Fennic3D* form;
    TChartView_Fyx3D* viewFrame;
    TChartSettings_Fyx3D* settings;
    TFrame_Chart* chartFrame;
    TChart* chart;
};

// The form holds the chart frame under a more general type, hence the cast. If it fails,
// chartFrame and chart are both null and ASSERT_PAGES ends the test before anything is
// dereferenced.
Pages PagesOf(Fennic3DRig& rig) {
    TForm_Fennic3D* form = rig.form;
    auto* chartFrame = dynamic_cast<TFrame_Chart*>(form->chartFrame);
    return {form, form->chartViewFrame, form->chartSettingsFrame, chartFrame,
            chartFrame ? chartFrame->Chart : nullptr};
}

// This is a macro because a failed ASSERT_NE returns from the function it stands in: written here
// it leaves the test itself, while in a helper function the test would run on with null pointers.
// It expands to several statements, so it belongs on a line of its own in a test body, not behind
// an if without braces.
#define ASSERT_PAGES(p)                                                                            \
    ASSERT_NE((p).viewFrame, nullptr);                                                             \
    ASSERT_NE((p).settings, nullptr);                                                              \
    ASSERT_NE((p).chartFrame, nullptr);                                                            \
    ASSERT_NE((p).chart, nullptr)

TEST(Fennic3DChartView, StateAfterSetUp) {
    Fennic3DRig rig;
    Pages p = PagesOf(rig);
    ASSERT_PAGES(p);
    EXPECT_EQ(p.viewFrame->VrNumEdit_HorAngle->Value(), -20);
    EXPECT_EQ(p.viewFrame->VrNumEdit_VertAngle->Value(), -20);
    // The edits carry signed angles and the chart 0 to 360, so -20 in both edits appears as -20 +
    // 360 = 340 in rotation and elevation.
    EXPECT_EQ(p.chart->View3DOptions.Rotation, 340);
    EXPECT_EQ(p.chart->View3DOptions.Elevation, 340);
    EXPECT_EQ(p.viewFrame->VrNumEdit_3DDepth->Value(), 35);
    EXPECT_EQ(p.chart->Chart3DPercent, 35);
    // The fit ran, then the view was lowered by 50 pixels; the edits show it.
    EXPECT_EQ(p.chart->View3DOptions.VertOffset, -50);
    EXPECT_EQ(p.viewFrame->VrNumEdit_VertTrans->Value(), -50);
    // The fitted zoom depends on the layout, so no fixed number is expected. The edit has to show
    // the chart's own zoom, limited to the 50 to 2000 it accepts.
    EXPECT_EQ(p.viewFrame->VrNumEdit_Zoom->Value(),
              std::clamp(p.chart->View3DOptions.Zoom, 50, 2000));
    // Amplitude axis on the left, the series drawn against it, depth ticks.
    EXPECT_TRUE(p.chart->LeftAxis()->Visible());
    EXPECT_FALSE(p.chart->RightAxis()->Visible());
    EXPECT_EQ(p.chartFrame->Series->VertAxis(), aLeftAxis);
    EXPECT_TRUE(p.chart->DepthAxis()->Ticks.Visible);
    // Bottom wall only; the surface filled.
    EXPECT_TRUE(p.chart->View3DWalls);
    EXPECT_TRUE(p.chart->BottomWall.Visible);
    EXPECT_FALSE(p.chart->LeftWall.Visible);
    EXPECT_FALSE(p.chart->RightWall.Visible);
    EXPECT_FALSE(p.chart->BackWall.Visible);
    EXPECT_FALSE(p.chartFrame->Series->WireFrame);
    // Grid on, not fine; frequency grid visible.
    EXPECT_TRUE(p.settings->CheckBox_yGrid_on->Checked());
    EXPECT_FALSE(p.settings->CheckBox_YGridFine->Checked());
    EXPECT_TRUE(p.chart->LeftAxis()->Grid.Visible);
    EXPECT_FALSE(p.chart->LeftAxis()->MinorGrid.Visible);
    EXPECT_TRUE(p.chart->BottomAxis()->Grid.Visible);
    // Height 50: the amplitude axis and the walls from the middle down, 5 fields.
    EXPECT_EQ(p.settings->VrNumEdit_yHeight->Value(), 50);
    EXPECT_EQ(p.chart->LeftAxis()->StartPosition(), 50);
    EXPECT_EQ(p.chart->RightAxis()->StartPosition(), 50);
    EXPECT_EQ(p.chart->BackWall.StartPosition, 50);
    EXPECT_EQ(p.chartFrame->amplitudeConstraintsLin.num_grid_fields, 5);
    EXPECT_TRUE(p.settings->CheckBox_Sync2D->Checked());
    EXPECT_FALSE(p.settings->Initialising());
}

// The horizontal angle runs from -80 to 80 in steps of 10, the vertical one from -90 to 0. The two
// spinners count in opposite senses: up lowers the horizontal angle but raises the vertical one.
TEST(Fennic3DChartView, RotationStaysWithinItsLimitsAndMovesTheAmplitudeAxis) {
    Fennic3DRig rig;
    Pages p = PagesOf(rig);
    ASSERT_PAGES(p);
    TChartView_Fyx3D* v = p.viewFrame;

    v->VrNumEdit_HorAngle->SetValue(-80);
    // Setting the edit's value is followed by a direct call of its exit handler, which takes the
    // value to the chart as leaving the field would. The tests below use the same pair of calls
    // wherever they set an edit from code.
    v->VrNumEdit_HorAngleExit(nullptr);
    v->VrSpinner_RotHor->ClickUp(); // -10 degrees
    // The step would lead to -90, beyond the limit, so the angle stays at -80 and the chart at -80
    // + 360 = 280.
    EXPECT_EQ(v->VrNumEdit_HorAngle->Value(), -80);
    EXPECT_EQ(p.chart->View3DOptions.Rotation, 280);

    // -10 -> 0 -> +10: 0 reaches the chart as 360, then the axis changes sides.
    v->VrNumEdit_HorAngle->SetValue(-10);
    v->VrNumEdit_HorAngleExit(nullptr);
    v->VrSpinner_RotHor->ClickDown(); // +10 degrees
    EXPECT_EQ(v->VrNumEdit_HorAngle->Value(), 0);
    EXPECT_EQ(p.chart->View3DOptions.Rotation, 360);
    // The amplitude axis changes sides above 0, not at 0. At exactly 0 the left axis is still
    // shown; at 10 the right one takes over, the series is drawn against it and the depth ticks
    // disappear.
    EXPECT_TRUE(p.chart->LeftAxis()->Visible());
    v->VrSpinner_RotHor->ClickDown();
    EXPECT_EQ(v->VrNumEdit_HorAngle->Value(), 10);
    EXPECT_EQ(p.chart->View3DOptions.Rotation, 10);
    EXPECT_FALSE(p.chart->LeftAxis()->Visible());
    EXPECT_TRUE(p.chart->RightAxis()->Visible());
    EXPECT_EQ(p.chartFrame->Series->VertAxis(), aRightAxis);
    EXPECT_FALSE(p.chart->DepthAxis()->Ticks.Visible);

    // Elevation: -90 to 0.
    v->VrSpinner_RotVert->ClickUp(); // +10 from -20
    // The first two clicks lead from -20 over -10 to 0, and the third would give +10 and is held
    // at 0. The chart receives that 0 as 360.
    v->VrSpinner_RotVert->ClickUp();
    v->VrSpinner_RotVert->ClickUp();
    EXPECT_EQ(v->VrNumEdit_VertAngle->Value(), 0);
    EXPECT_EQ(p.chart->View3DOptions.Elevation, 360);
    // Nine clicks lead from 0 to -90; the other three press against the limit and must change
    // nothing. -90 reaches the chart as 270.
    for (int i = 0; i < 12; ++i)
        v->VrSpinner_RotVert->ClickDown();
    EXPECT_EQ(v->VrNumEdit_VertAngle->Value(), -90);
    EXPECT_EQ(p.chart->View3DOptions.Elevation, 270);
}

TEST(Fennic3DChartView, MouseRotationSnapsBackToTheLimits) {
    Fennic3DRig rig;
    Pages p = PagesOf(rig);
    ASSERT_PAGES(p);
    // The options are written directly, as a drag with the mouse leaves them, past the edits and
    // their limits. TakeRotationFromChart converts them to signed angles, limits them and writes
    // the result back: 95 becomes 80, and 20 becomes 0, which the chart stores as 360.
    p.chart->View3DOptions.Rotation = 95;
    p.chart->View3DOptions.Elevation = 20; // above the horizon: not allowed
    p.viewFrame->TakeRotationFromChart();
    EXPECT_EQ(p.viewFrame->VrNumEdit_HorAngle->Value(), 80);
    EXPECT_EQ(p.chart->View3DOptions.Rotation, 80);
    EXPECT_TRUE(p.chart->RightAxis()->Visible());
    EXPECT_EQ(p.viewFrame->VrNumEdit_VertAngle->Value(), 0);
    EXPECT_EQ(p.chart->View3DOptions.Elevation, 360);
}

TEST(Fennic3DChartView, ZoomDepthAndTranslationSteps) {
    Fennic3DRig rig;
    Pages p = PagesOf(rig);
    ASSERT_PAGES(p);
    TChartView_Fyx3D* v = p.viewFrame;
    auto& options = p.chart->View3DOptions;

    // A zoom step is five percent of the present zoom: 100 * 1.05 = 105 on the way in, and a
    // factor of 0.95 on the way out. The zoom is set on the chart and not in the edit, so the
    // handlers have to start from the chart's value.
    options.Zoom = 100;
    v->BitBtn_ZoomInClick(nullptr);
    EXPECT_EQ(options.Zoom, 105);
    EXPECT_EQ(v->VrNumEdit_Zoom->Value(), 105);
    options.Zoom = 50;
    v->BitBtn_ZoomOutClick(nullptr); // 47.5 is below the limit
    EXPECT_EQ(options.Zoom, 50);
    EXPECT_EQ(v->VrNumEdit_Zoom->Value(), 50);

    // One click moves 10 pixels at zoom 100 and 20 at zoom 200.
    options.Zoom = 200;
    options.HorizOffset = 0;
    options.VertOffset = 0;
    // The shift is 10 * zoom / 100 pixels, so one click moves the picture by the same share of its
    // size at any zoom. Down adds to the horizontal offset, up subtracts from the vertical one.
    v->VrSpinner_MoveHor->ClickDown();
    EXPECT_EQ(options.HorizOffset, 20);
    v->VrSpinner_MoveVert->ClickUp();
    EXPECT_EQ(options.VertOffset, -20);
    EXPECT_EQ(options.Zoom, 200); // no fit

    // Depth 5 to 100.
    p.chart->Chart3DPercent = 10;
    v->BitBtn_Less3DClick(nullptr);
    v->BitBtn_Less3DClick(nullptr);
    EXPECT_EQ(p.chart->Chart3DPercent, 5);
    EXPECT_EQ(v->VrNumEdit_3DDepth->Value(), 5);

    // Typed values beyond the limits.
    struct Typed {
        VrNumEdit* edit;
        const char* text;
        double shown;
    };
    const Typed typed[] = {{v->VrNumEdit_Zoom, "5000", 2000},
                           {v->VrNumEdit_HorTrans, "-12000", -9999},
                           {v->VrNumEdit_3DDepth, "150", 100},
                           {v->VrNumEdit_HorAngle, "95", 80}};
    // Enter, type and exit imitate a user. The limit takes effect by the time the field is left,
    // and the edit then shows the limited value instead of the typed one.
    for (const Typed& t : typed) {
        t.edit->UserEnter();
        t.edit->UserTypes(t.text);
        t.edit->UserExit();
        EXPECT_EQ(t.edit->Value(), t.shown) << t.text;
    }
    // The chart has to hold the limited values as well. Zoom and horizontal offset were typed
    // first, so finding them unchanged here also shows that the later depth and angle entries did
    // not refit the view.
    EXPECT_EQ(options.Zoom, 2000);
    EXPECT_EQ(options.HorizOffset, -9999);
    EXPECT_EQ(p.chart->Chart3DPercent, 100);
    EXPECT_EQ(options.Rotation, 80);
}

TEST(Fennic3DChartView, AutoZoomFromTheRightKeepsTheLabelsInside) {
    Fennic3DRig rig;
    Pages p = PagesOf(rig);
    ASSERT_PAGES(p);
    TChartView_Fyx3D* v = p.viewFrame;
    // One angle on either side of 0, because the room for the amplitude labels is needed on the
    // left at -40 and on the right at 30.
    for (double angle : {-40.0, 30.0}) {
        v->VrNumEdit_HorAngle->SetValue(angle);
        v->VrNumEdit_HorAngleExit(nullptr);
        v->Button_ZoomFitClick(nullptr);
        EXPECT_EQ(v->VrNumEdit_Zoom->Value(), std::clamp(p.chart->View3DOptions.Zoom, 50, 2000));
        EXPECT_EQ(v->VrNumEdit_HorTrans->Value(), p.chart->View3DOptions.HorizOffset);
        // The data box with the room for the amplitude labels (front) and
        // the depth labels, in the fitted view, lies in the plot.
        p.chart->Changed();
        // The layout is brought up to date before positions are read. Plot rectangle, label widths
        // and projected points all depend on it and must belong to the view just fitted.
        p.chart->EnsureLayout();
        const TRect plot = p.chart->ChartRect();
        const int width = plot.Right - plot.Left;
        const int height = plot.Bottom - plot.Top;
        // The front box reaches past the frequency axis' end on the side of
        // the visible amplitude axis by at least its widest label.
        TChartAxis* frequency = p.chart->BottomAxis();
        TChartAxis* amplitude = angle > 0 ? p.chart->RightAxis() : p.chart->LeftAxis();
        TChartAxis* left = p.chart->LeftAxis();
        // The edge is the end of the frequency axis next to the visible amplitude axis: its
        // maximum when that axis is on the right, its minimum on the left. Projected at depth 0
        // and at the top of the amplitude axis, it gives the bare front corner without room for
        // labels.
        const int edge =
            frequency->CalcPosValue(angle > 0 ? frequency->Maximum() : frequency->Minimum());
        const TPoint bare =
            p.chart->Calculate3DPosition(edge, left->CalcPosValue(left->Maximum()), 0);
        // CornerPoints includes the label room. Of the front plane, index 1 is compared on the
        // right and index 0 on the left, so the distance to the bare corner is the room that was
        // added.
        const auto front = v->CornerPoints(0);
        const TPoint& labelled = angle > 0 ? front[1] : front[0];
        // A label's width lies in the chart plane, so on screen it shrinks with the cosine of the
        // rotation and scales with the zoom. At 30 degrees and zoom 50, a label 40 pixels wide
        // covers 40 * 0.866 * 0.5 = 17.3 pixels.
        const double scale = std::cos(angle * M_PI / 180) * p.chart->View3DOptions.Zoom / 100.0;
        // With a label width of 0 the next comparison would hold even if no room had been added.
        ASSERT_GT(amplitude->MaxLabelsWidth(), 0);
        EXPECT_GE(std::abs(labelled.X - bare.X), amplitude->MaxLabelsWidth() * scale - 1) << angle;
        // Both the front plane at depth 0 and the back plane at Width3D are tested, since either
        // can reach furthest out once the box is turned.
        for (int z : {0, p.chart->Width3D()})
            for (const TPoint& corner : v->CornerPoints(z)) {
                // 2 pixels for the rounding of the offsets.
                EXPECT_GE(corner.X, plot.Left - 2) << angle << " z " << z;
                EXPECT_LE(corner.X, plot.Left + width + 2) << angle << " z " << z;
                EXPECT_GE(corner.Y, plot.Top - 2) << angle << " z " << z;
                EXPECT_LE(corner.Y, plot.Top + height + 2) << angle << " z " << z;
            }
    }
}

TEST(Fennic3DChartView, FitOfAChartWithoutRoomLeavesTheView) {
    Fennic3DRig rig;
    Pages p = PagesOf(rig);
    ASSERT_PAGES(p);
    p.chart->SetAlign(alNone);
    // The alignment is taken off first, because the parent sets the bounds of an aligned control.
    // After the new layout the plot has no width, which the assertion confirms before the fit is
    // tried.
    p.chart->SetBounds(0, 0, 0, 0);
    p.chart->Changed();
    p.chart->EnsureLayout();
    ASSERT_LE(p.chart->ChartRect().Width(), 0);
    auto& options = p.chart->View3DOptions;
    options.Zoom = 123;
    options.HorizOffset = 7;
    options.VertOffset = -9;
    // This takes the guard for flat rectangles through the page itself: the fit fails, and neither
    // zoom nor offsets may be written. The odd starting values make any write visible.
    p.viewFrame->FitToWindow(true);
    EXPECT_EQ(options.Zoom, 123);
    EXPECT_EQ(options.HorizOffset, 7);
    EXPECT_EQ(options.VertOffset, -9);
}

// ---------------------------------------------------------------- graph settings

TEST(Fennic3DChartSettings, HeightOfTheAmplitudeAxis) {
    Fennic3DRig rig;
    Pages p = PagesOf(rig);
    ASSERT_PAGES(p);
    TChartSettings_Fyx3D* s = p.settings;
    struct Case {
        const char* typed;
        double start;
        int fields;
    };
    // The axis starts at 100 minus the height, and the number of grid fields is the height divided
    // by 10 without its remainder: 35 gives start 65 and 3 fields. Heights below 20 are raised to
    // 20, so typing 10 ends at 80 and 2 like typing 20.
    const Case cases[] = {{"100", 0, 10}, {"20", 80, 2}, {"10", 80, 2}, {"35", 65, 3}};
    for (const Case& c : cases) {
        s->VrNumEdit_yHeight->UserEnter();
        s->VrNumEdit_yHeight->UserTypes(c.typed);
        s->VrNumEdit_yHeight->UserExit();
        EXPECT_EQ(p.chart->LeftAxis()->StartPosition(), c.start) << c.typed;
        EXPECT_EQ(p.chart->RightAxis()->StartPosition(), c.start) << c.typed;
        EXPECT_EQ(p.chart->LeftWall.StartPosition, c.start) << c.typed;
        EXPECT_EQ(p.chart->BackWall.StartPosition, c.start) << c.typed;
        EXPECT_EQ(p.chartFrame->amplitudeConstraintsLin.num_grid_fields, c.fields) << c.typed;
    }
    // Leaving the edit without a change touches nothing.
    p.chart->BackWall.StartPosition = 7;
    p.chartFrame->amplitudeConstraintsLin.num_grid_fields = 9;
    // The height is still 35 from the last case. Had the handler applied it again, 7 would have
    // become 65 and 9 would have become 3.
    s->VrNumEdit_yHeightExit(nullptr);
    EXPECT_EQ(p.chart->BackWall.StartPosition, 7);
    EXPECT_EQ(p.chartFrame->amplitudeConstraintsLin.num_grid_fields, 9);
}

TEST(Fennic3DChartSettings, GridFillAndWalls) {
    Fennic3DRig rig;
    Pages p = PagesOf(rig);
    ASSERT_PAGES(p);
    TChartSettings_Fyx3D* s = p.settings;
    s->CheckBox_YGridFine->Click();
    // Both amplitude axes are checked because only one is visible at a time. A setting missing on
    // the hidden one would show up once the view is turned past 0.
    for (TChartAxis* axis : {p.chart->LeftAxis(), p.chart->RightAxis()}) {
        EXPECT_TRUE(axis->Grid.Visible);
        EXPECT_TRUE(axis->MinorGrid.Visible);
        EXPECT_TRUE(axis->MinorTicks.Visible);
    }
    // The fine grid depends on the main one: it was ticked just above, yet minor grid and minor
    // ticks go off together with the main grid, and its box is disabled.
    s->CheckBox_yGrid_on->Click();
    EXPECT_FALSE(s->CheckBox_YGridFine->Enabled());
    for (TChartAxis* axis : {p.chart->LeftAxis(), p.chart->RightAxis()}) {
        EXPECT_FALSE(axis->Grid.Visible);
        EXPECT_FALSE(axis->MinorGrid.Visible);
        EXPECT_FALSE(axis->MinorTicks.Visible);
    }
    // The box says "filled" and the series says "wire frame", so the two values are opposites:
    // unticking the box sets WireFrame.
    s->CheckBox_Fill->Click();
    EXPECT_TRUE(p.chartFrame->Series->WireFrame);
    // Each click reverses the state after set-up, in which only the bottom wall is visible. One
    // box drives the left and the right wall together.
    s->CheckBox_SideWall->Click();
    s->CheckBox_BottomWall->Click();
    s->CheckBox_BackWall->Click();
    EXPECT_TRUE(p.chart->LeftWall.Visible);
    EXPECT_TRUE(p.chart->RightWall.Visible);
    EXPECT_FALSE(p.chart->BottomWall.Visible);
    EXPECT_TRUE(p.chart->BackWall.Visible);
}

TEST(Fennic3DChartSettings, FrequencyZoomWithSyncMovesThe2DWindow) {
    Fennic3DRig rig;
    Pages p = PagesOf(rig);
    ASSERT_PAGES(p);
    TChartSettings_Fyx3D* s = p.settings;
    ASSERT_TRUE(s->CheckBox_Sync2D->Checked());
    TChartAxis* frequency3D = p.chart->BottomAxis();
    TChartAxis* frequency2D = p.form->Chart1->BottomAxis();
    s->BitBtn_fZoomInClick(nullptr);
    s->BitBtn_fZoomInClick(nullptr);
    EXPECT_NEAR(frequency2D->Minimum(), frequency3D->Minimum(), 1e-9);
    EXPECT_NEAR(frequency2D->Maximum(), frequency3D->Maximum(), 1e-9);
    s->VrSpinner_fUpClick(nullptr);
    EXPECT_NEAR(frequency2D->Minimum(), frequency3D->Minimum(), 1e-9);
    EXPECT_NEAR(frequency2D->Maximum(), frequency3D->Maximum(), 1e-9);
    // The cursor frames are not left updating.
    ASSERT_NE(p.form->cursor2DFrame, nullptr);
    ASSERT_NE(p.form->cursor3DFrame, nullptr);
    EXPECT_FALSE(p.form->cursor2DFrame->updating);
    EXPECT_FALSE(p.form->cursor3DFrame->updating);

    // An amplitude zoom reaches the 2D chart through the waterfall's
    // amplitude callback (3D view, the window's own auto-scaling off).
    ASSERT_TRUE(p.form->view3D);
    p.form->CheckBox_YLockAutoscale->SetChecked(false);
    TChartAxis* amplitude3D = p.chartFrame->amplitudeAxis;
    // The old span is kept to prove that the zoom really changed the axis. Without that, two
    // ranges that were equal all along would pass the comparison below.
    const double span = amplitude3D->Maximum() - amplitude3D->Minimum();
    s->BitBtn_YZoomInClick(nullptr);
    EXPECT_LT(amplitude3D->Maximum() - amplitude3D->Minimum(), span);
    TChartAxis* amplitude2D = p.form->Channel()->ValueAxis;
    ASSERT_NE(amplitude2D, nullptr);
    EXPECT_NEAR(amplitude2D->Minimum(), amplitude3D->Minimum(), 1e-9);
    EXPECT_NEAR(amplitude2D->Maximum(), amplitude3D->Maximum(), 1e-9);

    // Without the sync the 2D window stays.
    s->CheckBox_Sync2D->Click();
    const double min2D = frequency2D->Minimum();
    const double max2D = frequency2D->Maximum();
    // The 3D axis is zoomed in at this point, so zooming out has room to act. The 2D limits are
    // compared exactly, because with the sync off nothing may write to them.
    s->BitBtn_fZoomOutClick(nullptr);
    EXPECT_EQ(frequency2D->Minimum(), min2D);
    EXPECT_EQ(frequency2D->Maximum(), max2D);
}

// A zoom on the 2D chart's own amplitude axis reaches the waterfall only
// while "Sync 3D" is ticked, the 2D view is shown and the waterfall does not
// scale itself.
TEST(Fennic3DChartSettings, TwoDAmplitudeZoomReachesTheWaterfallWhenCoupled) {
    struct Case {
        const char* name;
        bool sync3D, view3D, waterfallAutoScale;
        bool follows;
    };
    // The first row meets all three conditions, and each of the others breaks exactly one. A
    // failing row therefore points at the condition that was ignored.
    const Case cases[] = {
        {"coupled", true, false, false, true},
        {"Sync 3D off", false, false, false, false},
        {"3D view shown", true, true, false, false},
        {"waterfall scales itself", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fennic3DRig rig;
        Pages p = PagesOf(rig);
        ASSERT_PAGES(p);
        TForm_Fennic3D* form = p.form;
        Fennic3DChannel* channel = form->Channel();
        ASSERT_NE(channel->ValueNavigator, nullptr);
        c.view3D ? form->Show3D() : form->Show2D();
        form->SetSync3D(c.sync3D);
        p.settings->CheckBox_YLockAutoscale->SetChecked(c.waterfallAutoScale);
        TChartAxis* amplitude2D = channel->ValueAxis;
        TChartAxis* amplitude3D = p.chartFrame->amplitudeAxis;
        // The waterfall's range is read after view and boxes have been set, so whatever those
        // switches move is not mistaken for an effect of the zoom.
        const double min3D = amplitude3D->Minimum();
        const double max3D = amplitude3D->Maximum();

        channel->ValueNavigator->zoom_in();
        // The 2D range must now be narrower than the waterfall's old one. Otherwise "follows" and
        // "stays" could not be told apart.
        ASSERT_LT(amplitude2D->Maximum() - amplitude2D->Minimum(), max3D - min3D);
        if (c.follows) {
            EXPECT_NEAR(amplitude3D->Minimum(), amplitude2D->Minimum(), 1e-9);
            EXPECT_NEAR(amplitude3D->Maximum(), amplitude2D->Maximum(), 1e-9);
        } else {
            EXPECT_EQ(amplitude3D->Minimum(), min3D);
            EXPECT_EQ(amplitude3D->Maximum(), max3D);
        }
    }
}

TEST(Fennic3DChartSettings, AmplitudeSettingsReachTheWindowOnceUnderTheGuard) {
    Fennic3DRig rig;
    Pages p = PagesOf(rig);
    ASSERT_PAGES(p);
    TChartSettings_Fyx3D* s = p.settings;
    ASSERT_TRUE(s->CheckBox_Sync2D->Checked());
    s->CheckBox_yLogAxis->Click();
    EXPECT_TRUE(p.form->CheckBox_yLogAxis->Checked());
    // The guard has to be down again after the hand-over, since a set guard blocks every later
    // one, as the end of this test shows.
    EXPECT_FALSE(p.form->syncGuard);
    s->CheckBox_YGridFine->Click(); // the grid alone hands nothing over
    EXPECT_FALSE(p.form->CheckBox_YGridFine->Checked());
    // The explicit hand-over carries the fine grid too, which its own click had left on the page.
    s->SyncSettingsTo2D(false);
    EXPECT_TRUE(p.form->CheckBox_YGridFine->Checked());

    // While the window's guard is set nothing is handed over.
    s->CheckBox_YGridFine->Click();
    p.form->syncGuard = true;
    // The page's fine-grid box is now off and the window's still on. With the guard set, the call
    // must leave that difference standing.
    s->SyncSettingsTo2D(false);
    EXPECT_TRUE(p.form->CheckBox_YGridFine->Checked());
    p.form->syncGuard = false;
}

TEST(Fennic3DChartSettings, Sync2DCouplesTheCursorPanelAndHandsTheSettingsOver) {
    Fennic3DRig rig;
    Pages p = PagesOf(rig);
    ASSERT_PAGES(p);
    ASSERT_NE(p.form->cursor3DFrame, nullptr);
    TChartSettings_Fyx3D* s = p.settings;
    EXPECT_TRUE(p.form->cursor3DFrame->CheckBox_SyncOtherDim->Checked());

    s->CheckBox_Sync2D->Click(); // off
    EXPECT_FALSE(p.form->cursor3DFrame->CheckBox_SyncOtherDim->Checked());
    // The log setting now differs between page and window. Ticking the sync box again has to make
    // up for it without another click on the log box.
    s->CheckBox_yLogAxis->Click(); // not handed over while off
    EXPECT_FALSE(p.form->CheckBox_yLogAxis->Checked());

    s->CheckBox_Sync2D->Click(); // on: the settings follow at once
    EXPECT_TRUE(p.form->cursor3DFrame->CheckBox_SyncOtherDim->Checked());
    EXPECT_TRUE(p.form->CheckBox_yLogAxis->Checked());
    EXPECT_FALSE(p.form->syncGuard);

    // The window's switch reaches the box too.
    p.form->SetSync2D(false);
    EXPECT_FALSE(s->CheckBox_Sync2D->Checked());
    EXPECT_FALSE(p.form->cursor3DFrame->CheckBox_SyncOtherDim->Checked());
}

// ---------------------------------------------------------------- keys

TEST(Fennic3DChartViewKeys, BothPagesComeBackThroughANewWindow) {
    Fennic3DRig first;
    Pages a = PagesOf(first);
    ASSERT_PAGES(a);
    // Angles, depth, vertical offset, height and the clicked boxes all end up different from the
    // state after set-up. A key that the second window failed to read would leave its default
    // there and be noticed.
    a.viewFrame->VrNumEdit_HorAngle->SetValue(30);
    a.viewFrame->VrNumEdit_HorAngleExit(nullptr);
    a.viewFrame->VrNumEdit_VertAngle->SetValue(-45);
    a.viewFrame->VrNumEdit_VertAngleExit(nullptr);
    a.viewFrame->VrNumEdit_3DDepth->SetValue(60);
    a.viewFrame->VrNumEdit_3DDepthExit(nullptr);
    a.viewFrame->VrNumEdit_Zoom->SetValue(140);
    a.viewFrame->VrNumEdit_ZoomExit(nullptr);
    a.viewFrame->VrNumEdit_HorTrans->SetValue(-33);
    a.viewFrame->VrNumEdit_HorTransExit(nullptr);
    a.viewFrame->VrNumEdit_VertTrans->SetValue(12);
    a.viewFrame->VrNumEdit_VertTransExit(nullptr);
    a.settings->CheckBox_YGridFine->Click();
    a.settings->CheckBox_yLogAxis->Click();
    a.settings->CheckBox_Fill->Click();
    a.settings->CheckBox_BackWall->Click();
    a.settings->VrNumEdit_yHeight->SetValue(70);
    a.settings->VrNumEdit_yHeightExit(nullptr);
    a.settings->CheckBox_Sync2D->Click();

    TStringList lines;
    a.viewFrame->WriteConfig(&lines);
    a.settings->WriteConfig(&lines);
    const auto keys = SettingsKeys(lines);
    const std::pair<const char*, const char*> expected[] = {
        {"HorAngle", "30"},    {"VertAngle", "-45"},  {"3DDepth", "60"},   {"3DZoom", "140"},
        {"HorTrans", "-33"},   {"VertTrans", "12"},   {"3DYGridOn", "1"},  {"3DYGridFine", "1"},
        {"3DYAutoScale", "0"}, {"3DYLog", "1"},       {"3DYHeight", "70"}, {"3DFillGraph", "0"},
        {"3DFillSide", "0"},   {"3DFillBottom", "1"}, {"3DFillBack", "1"}, {"3DSync2D", "0"}};
    // A key that was not written is reported as "<missing>" under its name; at() alone would throw
    // and hide the remaining keys.
    for (const auto& [key, value] : expected)
        EXPECT_EQ(keys.count(key) ? keys.at(key) : "<missing>", value) << key;
    EXPECT_EQ(lines[0].ToUtf8(), std::string("VertAngle=-45")); // the view's keys in their order

    Fennic3DRig second;
    Pages b = PagesOf(second);
    ASSERT_PAGES(b);
    ConfigIOT reader(&lines);
    b.viewFrame->ReadConfig(reader);
    b.settings->ReadConfig(reader);
    // The values are checked on the second window's chart, not just in its edits: -45 arrives as
    // 315, height 70 as start 30, the cleared fill as a wire frame, and 30 degrees brings the
    // right axis.
    EXPECT_EQ(b.chart->View3DOptions.Rotation, 30);
    EXPECT_EQ(b.chart->View3DOptions.Elevation, 315);
    EXPECT_EQ(b.chart->Chart3DPercent, 60);
    EXPECT_EQ(b.chart->View3DOptions.Zoom, 140);
    EXPECT_EQ(b.chart->View3DOptions.HorizOffset, -33);
    EXPECT_EQ(b.chart->View3DOptions.VertOffset, 12);
    EXPECT_TRUE(b.chart->RightAxis()->Visible());
    EXPECT_TRUE(b.chart->LeftAxis()->MinorGrid.Visible);
    EXPECT_TRUE(b.chartFrame->Series->WireFrame);
    EXPECT_TRUE(b.chart->BackWall.Visible);
    EXPECT_EQ(b.chart->LeftAxis()->StartPosition(), 30);
    EXPECT_FALSE(b.settings->CheckBox_Sync2D->Checked());
    TStringList again;
    b.viewFrame->WriteConfig(&again);
    b.settings->WriteConfig(&again);
    // Writing what was read must give the same keys and values, so repeated saving and loading
    // does not drift.
    EXPECT_EQ(SettingsKeys(again), keys);
}

TEST(Fennic3DChartViewKeys, MissingKeysKeepAndReapplyTheSettings) {
    Fennic3DRig rig;
    Pages p = PagesOf(rig);
    ASSERT_PAGES(p);
    TStringList before;
    p.viewFrame->WriteConfig(&before);
    p.settings->WriteConfig(&before);
    // The chart was changed behind the edits' back: reading re-applies them.
    p.chart->View3DOptions.Rotation = 123;
    p.chart->BottomWall.Visible = false;
    p.chart->LeftAxis()->SetStartPosition(0);
    TStringList empty;
    ConfigIOT reader(&empty);
    // The list is empty, so every key is missing. The pages then keep the edits' values and apply
    // them again, which takes the rotation from 123 back to 340 and the axis start from 0 back to
    // 50.
    p.viewFrame->ReadConfig(reader);
    p.settings->ReadConfig(reader);
    EXPECT_EQ(p.chart->View3DOptions.Rotation, 340);
    EXPECT_TRUE(p.chart->BottomWall.Visible);
    EXPECT_EQ(p.chart->LeftAxis()->StartPosition(), 50);
    TStringList after;
    p.viewFrame->WriteConfig(&after);
    p.settings->WriteConfig(&after);
    EXPECT_EQ(SettingsKeys(after), SettingsKeys(before));

    // Unusable values keep the current value too; out-of-range ones are limited.
    TStringList odd;
    // Text that is no number leaves the angle at -20. Numbers out of range are limited as typed
    // ones are: zoom 9999 becomes 2000, and height 5 becomes 20, which puts the axis start at 80.
    odd.Add("HorAngle=abc");
    odd.Add("3DZoom=9999");
    odd.Add("3DYHeight=5");
    ConfigIOT oddReader(&odd);
    p.viewFrame->ReadConfig(oddReader);
    p.settings->ReadConfig(oddReader);
    EXPECT_EQ(p.viewFrame->VrNumEdit_HorAngle->Value(), -20);
    EXPECT_EQ(p.chart->View3DOptions.Zoom, 2000);
    EXPECT_EQ(p.settings->VrNumEdit_yHeight->Value(), 20);
    EXPECT_EQ(p.chart->LeftAxis()->StartPosition(), 80);
}

} // namespace
