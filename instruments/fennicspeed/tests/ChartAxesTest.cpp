// The order analyzer's axes: automatic scaling of the frequency axis, the
// split between phase and amplitude, the move steps and lock buttons, the
// label rules of the vertical axes and the right button on a phase axis.
#include "FennicSpeedRigSupport.h"

#include "DataSets.h"
#include "PictureCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

namespace {

using fennicspeed_rig::FennicSpeedRig;

using fennicspeed_rig::Utf8;

TEST(FennicSpeedAxes, AutoScaleRangeKeepsMarginsLimitsAndOneStepPerHundredPixels) {
    const struct {
        const char* what;
        double dataLo, dataHi, resolution;
        int width;
        double lo, hi;
    } cases[] = {
        {"no data: the speed range without margins", 50.0, -1.0, 0.2, 500, 1.0, 50.0},
        {"5 % margins inside the range", 10.0, 20.0, 0.2, 500, 9.5, 21.0},
        {"margins cut at the range", 1.0, 50.0, 0.2, 500, 1.0, 50.0},
        // 28.5 .. 42 is less than one 20 Hz step per 100 pixels: 5 steps
        // wide, and the lower end would be negative.
        {"coarse resolution from zero", 30.0, 40.0, 20.0, 500, 0.0, 100.0},
        {"coarse resolution below the upper end", 40.0, 41.0, 5.0, 500, 43.05 - 25.0, 43.05},
        // New data sets without bins: an empty range the navigator ignores.
        {"empty data sets", 0.0, 0.0, 0.2, 500, 1.0, 0.0},
        {"plot not laid out", 30.0, 40.0, 20.0, 0, 28.5, 42.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double lo = -7.0, hi = -7.0;
        TForm_FennicSpeed::AutoScaleSpeedRange(c.dataLo, c.dataHi, 1.0, 50.0, c.resolution, c.width,
                                               lo, hi);
        EXPECT_NEAR(lo, c.lo, 1e-9);
        EXPECT_NEAR(hi, c.hi, 1e-9);
    }
}

class AxesTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = rig.form;
        // Speeds in Hz, as the numbers below.
        form->ComboBox_fUnit->SetItemIndex(0);
        form->ComboBox_fUnitChange(nullptr);
        form->Chart1->EnsureLayout();
    }
    // Channel i with complex data at the speeds (Hz), order `order`.
    void Fill(int i, double order, const std::vector<double>& speeds) {
        FennicSpeedChannel* ch = rig.Channel(i);
        ch->Order = order;
        ch->DataSet.reset(new speedsets::DataSetComplexT(form->SpeedResolution));
        for (double s : speeds)
            ch->DataSet->AddAmplitudePhase(s, 10000.0, std::complex<double>(1.0, 1.0), 0);
    }
    double AxisMin() const { return form->FreqAxis->Minimum(); }
    double AxisMax() const { return form->FreqAxis->Maximum(); }

    FennicSpeedRig rig;
    TForm_FennicSpeed* form = nullptr;
};

TEST_F(AxesTest, AutomaticScalingFollowsTheDataAndTheTransformation) {
    // Nothing measured yet: the speed range.
    form->FreqAxis->SetMinMax(5.0, 7.0);
    form->Button_Scale_fClick(nullptr);
    EXPECT_NEAR(AxisMin(), 1.0, 1e-9);
    EXPECT_NEAR(AxisMax(), 50.0, 1e-9);

    Fill(0, 1.0, {10.0, 15.0, 19.9});
    form->Button_Scale_fClick(nullptr);
    EXPECT_NEAR(AxisMin(), 9.5, 1e-6);
    EXPECT_NEAR(AxisMax(), 21.0, 1e-6);
    // Unchanged data leave the axis (and its step) alone.
    form->PixelStep = -1.0;
    form->Button_Scale_fClick(nullptr);
    EXPECT_EQ(form->PixelStep, -1.0);
    EXPECT_NEAR(AxisMax(), 21.0, 1e-6);

    // At the order's own frequency a second order doubles the bounds, and
    // the range still caps them.
    Fill(0, 2.0, {10.0, 29.9});
    form->SpeedButton_fOriginalClick(form->SpeedButton_fOriginal);
    EXPECT_EQ(form->FAxisTransformation, 0);
    form->Button_Scale_fClick(nullptr);
    EXPECT_NEAR(AxisMin(), 19.0, 1e-6);
    EXPECT_NEAR(AxisMax(), 50.0, 1e-6);
    form->SpeedButton_fSpeedClick(form->SpeedButton_fSpeed);
    EXPECT_EQ(form->FAxisTransformation, 1);
    EXPECT_TRUE(form->SpeedButton_fSpeed->Down());
    EXPECT_FALSE(form->SpeedButton_fOriginal->Down());

    // A fresh data set without bins keeps the axis.
    Fill(0, 1.0, {});
    form->Button_Scale_fClick(nullptr);
    EXPECT_NEAR(AxisMin(), 9.5 * 2, 1e-6);
    EXPECT_NEAR(AxisMax(), 50.0, 1e-6);
}

TEST_F(AxesTest, ResolutionSetsTheSmallestRangeAndDecimals) {
    const struct {
        int item;
        double resolution;
        int decimals;
    } cases[] = {{0, 0.05, 2}, {1, 0.1, 1}, {4, 1.0, 0}, {8, 20.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        form->ComboBox_DeltaFMin->SetItemIndex(c.item);
        form->ComboBox_DeltaFMinChange(form->ComboBox_DeltaFMin);
        EXPECT_DOUBLE_EQ(form->SpeedResolution, c.resolution);
        EXPECT_EQ(form->SpeedDecimals, c.decimals);
        EXPECT_DOUBLE_EQ(form->FreqAxisConstraints->min_range,
                         10.0 * c.resolution * form->UnitFactor);
    }
}

TEST_F(AxesTest, PhaseSizeSplitsEveryChannelAndPicksTheSideOfTheButtons) {
    const struct {
        int item;
        double split;
        bool splitter;
        const char* header;
    } cases[] = {
        {0, 0.0, false, " Y-Achsen (Amplitude) "},  {1, 33.0, true, " Y-Achsen (Amplitude) "},
        {2, 66.0, true, " Y-Achsen (Phase) "},      {3, 100.0, false, " Y-Achsen (Phase) "},
        {-1, 0.0, false, " Y-Achsen (Amplitude) "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        form->ComboBox_PhaseSize->SetItemIndex(c.item);
        form->ComboBox_PhaseSizeChange(form->ComboBox_PhaseSize);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rig.Channel(i)->AmpAxis->StartPosition(), c.split) << i;
            EXPECT_EQ(rig.Channel(i)->PhaseAxis->EndPosition(), c.split) << i;
        }
        EXPECT_EQ(form->Panel_PhaseSplitter->Visible(), c.splitter);
        EXPECT_EQ(Utf8(form->Label_YHeader->Caption()), c.header);
    }

    // "nur Phase anzeigen": the Y zoom buttons act on the phase axis.
    FennicSpeedChannel* ch = rig.Channel(0);
    form->ComboBox_PhaseSize->SetItemIndex(3);
    form->ComboBox_PhaseSizeChange(nullptr);
    const double amp = ch->AmpAxis->Maximum() - ch->AmpAxis->Minimum();
    const double phase = ch->PhaseAxis->Maximum() - ch->PhaseAxis->Minimum();
    form->BitBtn_YZoomOutClick(form->BitBtn_YZoomOut);
    EXPECT_EQ(ch->AmpAxis->Maximum() - ch->AmpAxis->Minimum(), amp);
    EXPECT_GT(ch->PhaseAxis->Maximum() - ch->PhaseAxis->Minimum(), phase);
}

TEST_F(AxesTest, MoveStepsAndLockedButtons) {
    const double steps[] = {10, 20, 50, 100};
    for (int item = 0; item < 4; ++item) {
        form->ComboBox_fDiff->SetItemIndex(item);
        form->ComboBox_fDiffChange(nullptr);
        form->ComboBox_YDiff->SetItemIndex(item);
        form->ComboBox_YDiffChange(nullptr);
        EXPECT_EQ(form->ChartTool_Arrows_f->ScrollPercent, steps[item]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rig.Channel(i)->AmpArrows->ScrollPercent, steps[item]);
            EXPECT_EQ(rig.Channel(i)->PhaseArrows->ScrollPercent, steps[item]);
        }
    }

    // The spinner moves the frequency axis by the step of its arrows.
    form->FreqAxis->SetMinMax(10.0, 30.0);
    form->ComboBox_fDiff->SetItemIndex(2);
    form->ComboBox_fDiffChange(nullptr);
    form->VrSpinner_fUpClick(nullptr);
    EXPECT_NEAR(form->FreqAxis->Minimum(), 20.0, 1e-9);
    EXPECT_NEAR(form->FreqAxis->Maximum(), 40.0, 1e-9);
    form->VrSpinner_fDownClick(nullptr);
    EXPECT_NEAR(form->FreqAxis->Minimum(), 10.0, 1e-9);

    form->CheckBox_fLockAutoscale->SetChecked(true);
    form->CheckBox_fLockAutoscaleClick(nullptr);
    EXPECT_EQ(form->SpeedButton_fScale->GroupIndex(), 2);
    EXPECT_TRUE(form->SpeedButton_fScale->Down());
    form->CheckBox_fLockAutoscale->SetChecked(false);
    form->CheckBox_fLockAutoscaleClick(nullptr);
    EXPECT_EQ(form->SpeedButton_fScale->GroupIndex(), 0);
    EXPECT_FALSE(form->SpeedButton_fScale->Down());

    form->BitBtn_SplitZoomMaxClick(nullptr);
    EXPECT_EQ(form->YZoomMode, 2);
    form->CheckBox_YLockAutoscale->SetChecked(true);
    form->CheckBox_YLockAutoscaleClick(nullptr);
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(form->YZoomButtons[static_cast<std::size_t>(m)]->Down(), m == 2) << m;
    form->CheckBox_YLockAutoscale->SetChecked(false);
    form->CheckBox_YLockAutoscaleClick(nullptr);
    for (TSpeedButton* b : form->YZoomButtons)
        EXPECT_FALSE(b->Down());
}

// ---- labels ----

struct LabelCase {
    const char* text;
    int phaseRange;
    bool drawn;
    const char* shown;
};

TEST_F(AxesTest, PhaseLabelsStayInsideThePhaseRangeAndGetADegreeSign) {
    const LabelCase cases[] = {
        {"190", 0, false, "190"}, {"190", 1, true, "190°"}, {"190", 2, true, "190°"},
        {"-90", 0, true, "-90°"}, {"-90", 1, false, "-90"}, {"-400", 2, true, "-400°"},
        {"x", 0, true, "x"},
    };
    FennicSpeedChannel* ch = rig.Channel(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " range " + std::to_string(c.phaseRange));
        ch->PhaseRange = c.phaseRange;
        int x = 10, y = -1000, z = 0;
        UnicodeString text(c.text);
        bool draw = true;
        form->Chart1CustomAxesPhaseDrawLabel(ch->PhaseAxis, x, y, z, text, draw);
        EXPECT_EQ(draw, c.drawn);
        EXPECT_EQ(Utf8(text), c.shown);
    }
    // An axis no channel in use owns is left to the chart.
    int x = 10, y = 0, z = 0;
    UnicodeString text("190");
    bool draw = true;
    form->Chart1CustomAxesPhaseDrawLabel(rig.Channel(3)->PhaseAxis, x, y, z, text, draw);
    EXPECT_TRUE(draw);
    EXPECT_EQ(Utf8(text), "190");
}

TEST_F(AxesTest, AmplitudeLabelsDropNegativesTextAndCoveredPlaces) {
    FennicSpeedChannel* ch = rig.Channel(0);
    TChartAxis* axis = ch->AmpAxis;
    auto drawn = [&](const char* label, int y = -1000) {
        int x = 10, z = 0;
        UnicodeString text(label);
        bool draw = true;
        form->Chart1CustomAxesDrawLabel(axis, x, y, z, text, draw);
        return draw;
    };
    EXPECT_TRUE(drawn("2"));
    EXPECT_FALSE(drawn("-2"));
    EXPECT_FALSE(drawn("abc"));
    ch->IsDecibel = true;
    EXPECT_TRUE(drawn("-2"));
    ch->IsDecibel = false;

    // The zoom-out button of the channel hides a label 8 to 23 pixels above
    // its top.
    ch->YZoomOut->SetVisible(true);
    const int top = ch->YZoomOut->Top();
    EXPECT_FALSE(drawn("2", top - 10));
    EXPECT_TRUE(drawn("2", top - 8));
    EXPECT_TRUE(drawn("2", top - 23));
    ch->YZoomOut->SetVisible(false);
    EXPECT_TRUE(drawn("2", top - 10));

    // Multi-line labels with a shared chart: every second, or with the
    // time chart and "vorwiegend Phase" every fourth from the second.
    axis->SetLabelsMultiLine(true);
    axis->SetMinMax(0.0, 10.0);
    axis->SetIncrement(1.0);
    const struct {
        int item;
        bool timeChart;
        std::vector<bool> drawnFrom0;
    } cases[] = {
        {1, true, {true, false, true, false, true, false}},
        {2, false, {true, false, true, false, true, false}},
        {2, true, {false, false, true, false, false, false}},
        {0, true, {true, true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        form->ComboBox_PhaseSize->SetItemIndex(c.item);
        form->CheckBox_TimeChart->SetChecked(c.timeChart);
        for (int v = 0; v < 6; ++v) {
            const std::string text = std::to_string(v) + " ";
            EXPECT_EQ(drawn(text.c_str()), c.drawnFrom0[static_cast<std::size_t>(v)]) << v;
        }
    }
}

// ---- the right button on a phase axis ----

// A client point on the phase axis of channel i (found by its navigator).
TPoint PointOnPhaseAxis(TForm_FennicSpeed* form, int i) {
    AxisNavigatorT* nav = form->GetChannel(i)->PhaseNavigator.get();
    const TRect plot = form->Chart1->ChartRect();
    const int y = plot.Top + static_cast<int>(plot.Height() * nav->axis->EndPosition() / 200.0);
    for (int x = 0; x < form->Chart1->Width(); ++x)
        if (nav->is_on_axis(TPoint{x, y}, false))
            return TPoint{x, y};
    return TPoint{-1, -1};
}

TEST_F(AxesTest, RightClickOnAPhaseAxisCyclesItsRangeOnlyWhenPressedAndReleasedThere) {
    form->Button_AddChannelClick(nullptr);
    ASSERT_EQ(form->NumChannels, 2);
    form->ArrangeChartMargins();
    form->ComboBox_PhaseSize->SetItemIndex(2);
    form->ComboBox_PhaseSizeChange(nullptr);
    const TPoint first = PointOnPhaseAxis(form, 0);
    const TPoint second = PointOnPhaseAxis(form, 1);
    ASSERT_GE(first.X, 0);
    ASSERT_GE(second.X, 0);
    ASSERT_NE(first.X, second.X);

    auto click = [&](TMouseButton button, TPoint down, TPoint up) {
        form->Chart1MouseDown(nullptr, button, TShiftState(), down.X, down.Y);
        form->Chart1MouseUp(nullptr, button, TShiftState(), up.X, up.Y);
    };
    click(mbRight, first, first);
    EXPECT_EQ(rig.Channel(0)->PhaseRange, 1);
    click(mbRight, first, second);
    EXPECT_EQ(rig.Channel(0)->PhaseRange, 1);
    EXPECT_EQ(rig.Channel(1)->PhaseRange, 0);
    click(mbLeft, second, second);
    EXPECT_EQ(rig.Channel(1)->PhaseRange, 0);
    click(mbRight, second, second);
    click(mbRight, second, second);
    click(mbRight, second, second);
    EXPECT_EQ(rig.Channel(1)->PhaseRange, 0);
    EXPECT_EQ(form->PhaseAxisPressed, -1);
}

} // namespace

namespace {

// A curve leaving its amplitude section is cut at the section's edge and
// never reaches the phase section above it.
TEST_F(AxesTest, CurvesAreClippedToTheirSection) {
    FennicSpeedChannel* ch = rig.Channel(0);
    form->FreqAxis->SetMinMax(0.0, 30.0);
    ch->AmpAxis->SetMinMax(0.0, 10.0);
    for (TFastLineSeries* s : ch->AmpSeries)
        s->Clear();
    for (TFastLineSeries* s : ch->PhaseSeries)
        s->Clear();
    TFastLineSeries* curve = ch->AmpSeries[0];
    curve->SetActive(true);
    curve->AddXY(10.0, 5.0);
    curve->AddXY(15.0, 1000.0);
    curve->AddXY(20.0, 5.0);
    form->ComboBox_PhaseSize->SetItemIndex(1);
    form->ComboBox_PhaseSizeChange(nullptr);

    auto bitmap = form->Chart1->TeeCreateBitmap(clWhite, TRect{});
    ASSERT_NE(bitmap, nullptr);
    const TRect plot = form->Chart1->ChartRect();
    const int split = plot.Top + plot.Height() * 33 / 100;
    const TRect phaseSection{plot.Left + 20, plot.Top + 20, plot.Right - 20, split - 3};
    const TRect ampSection{plot.Left + 20, split + 3, plot.Right - 20, plot.Bottom - 3};
    EXPECT_GT(CountPixelsOfColour(*bitmap, ch->Color, ampSection), 0);
    EXPECT_EQ(CountPixelsOfColour(*bitmap, ch->Color, phaseSection), 0);
}

TEST_F(AxesTest, SpeedRangeMovesOnlyTheEndsThatLeaveIt) {
    const struct {
        double min, max, lo, hi, axisMin, axisMax;
    } cases[] = {
        {10.0, 20.0, 5.0, 40.0, 10.0, 20.0},
        {2.0, 20.0, 5.0, 40.0, 5.0, 20.0},
        {10.0, 45.0, 5.0, 40.0, 10.0, 40.0},
        {2.0, 45.0, 5.0, 40.0, 5.0, 40.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + " .. " + std::to_string(c.max));
        form->FreqAxisConstraints->set_minmax(0.0, 100.0);
        form->FreqAxis->SetMinMax(c.min, c.max);
        form->MinSpeedHz = c.lo;
        form->MaxSpeedHz = c.hi;
        form->ApplySpeedRange();
        EXPECT_NEAR(form->FreqAxis->Minimum(), c.axisMin, 1e-9);
        EXPECT_NEAR(form->FreqAxis->Maximum(), c.axisMax, 1e-9);
        EXPECT_EQ(form->FreqAxisConstraints->min, c.lo);
        EXPECT_EQ(form->FreqAxisConstraints->max, c.hi);
    }
}

// The middle of the label band of an axis, or (-1, -1).
TPoint PointOnAxis(TChart* chart, TChartAxis* axis) {
    chart->EnsureLayout();
    TRect band{chart->Width(), chart->Height(), -1, -1};
    for (int y = 0; y < chart->Height(); ++y)
        for (int x = 0; x < chart->Width(); ++x)
            if (axis->Clicked(x, y))
                band = TRect{std::min(band.Left, x), std::min(band.Top, y), std::max(band.Right, x),
                             std::max(band.Bottom, y)};
    if (band.Right < 0)
        return TPoint{-1, -1};
    return TPoint{(band.Left + band.Right) / 2, (band.Top + band.Bottom) / 2};
}

TEST_F(AxesTest, DoubleClickOnAnAxisScalesThatAxis) {
    auto doubleClick = [](TChart* chart, TPoint p) {
        chart->MouseDown(mbLeft, TShiftState(), p.X, p.Y);
        chart->MouseUp(mbLeft, TShiftState(), p.X, p.Y);
        chart->MouseDown(mbLeft, TShiftState() << ssDouble, p.X, p.Y);
        chart->MouseUp(mbLeft, TShiftState(), p.X, p.Y);
    };
    // The speed axis of the time chart: the frequency axis is scaled (no
    // data: to the speed range).
    form->FreqAxis->SetMinMax(5.0, 7.0);
    const TPoint speed = PointOnAxis(form->Chart_Time, form->Chart_Time->TopAxis());
    ASSERT_GE(speed.X, 0);
    doubleClick(form->Chart_Time, speed);
    EXPECT_NEAR(form->FreqAxis->Minimum(), 1.0, 1e-9);
    EXPECT_NEAR(form->FreqAxis->Maximum(), 50.0, 1e-9);

    // The time axis: scaled to the history (none: 0 .. 100 s).
    form->TimeAxis->SetMinMax(0.5, 0.7);
    const TPoint time = PointOnAxis(form->Chart_Time, form->TimeAxis);
    ASSERT_GE(time.X, 0);
    doubleClick(form->Chart_Time, time);
    EXPECT_NEAR(form->TimeAxis->Minimum(), 0.0, 1e-12);
    EXPECT_NEAR(form->TimeAxis->Maximum() * 86400.0, 100.0, 1e-6);

    // The frequency axis of the main chart.
    form->FreqAxis->SetMinMax(5.0, 7.0);
    const TPoint freq = PointOnAxis(form->Chart1, form->FreqAxis);
    ASSERT_GE(freq.X, 0);
    doubleClick(form->Chart1, freq);
    EXPECT_NEAR(form->FreqAxis->Minimum(), 1.0, 1e-9);
    EXPECT_NEAR(form->FreqAxis->Maximum(), 50.0, 1e-9);
}

} // namespace

namespace {

// Whether a pixel shows the label colour, or an anti-aliased edge of it: it
// lies nearer to the colour than to white.
bool Inked(TColor pixel, TColor colour) {
    const TColor rgb = ColorToRGB(colour);
    int toColour = 0, toWhite = 0;
    for (int k = 0; k < 3; ++k) {
        const int p = static_cast<int>((pixel >> (8 * k)) & 0xFF);
        toColour += std::abs(p - static_cast<int>((rgb >> (8 * k)) & 0xFF));
        toWhite += 255 - p;
    }
    return toColour < toWhite;
}

// The labels of a channel's amplitude and phase axes stand clear of the
// channel's zoom buttons, which sit in the labels' column at the ends of
// both axes: with an amplitude axis from 0, as a magnitude has, no label is
// drawn into the rows of a button, and none touches it.
TEST(FennicSpeedAxisButtons, NoAxisLabelIsDrawnAgainstAZoomButton) {
    const struct {
        const char* what;
        int phaseSize;
        double ampMax;
    } cases[] = {
        {"a third for the phase", 1, 1.9},
        {"a third for the phase, larger values", 1, 4.6},
        {"values only", 0, 9.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FennicSpeedRig rig;
        TForm_FennicSpeed* form = rig.form;
        FennicSpeedChannel* ch = rig.Channel(0);
        form->ComboBox_PhaseSize->SetItemIndex(c.phaseSize);
        form->ComboBox_PhaseSizeChange(form->ComboBox_PhaseSize);
        ch->AmpAxis->SetMinMax(0.0, c.ampMax);
        form->Chart1Resize(nullptr);
        // The window as a person sees it: the buttons are controls of their
        // own over the chart.
        TBitmap picture;
        form->PaintTo(picture);
        auto onForm = [&](const TControl* control) {
            return form->ScreenToClient(control->ClientToScreen(TPoint{0, 0}));
        };
        const TPoint chartAt = onForm(form->Chart1);
        ASSERT_EQ(ch->AmpAxis->VisibleLabels().front().Text, UnicodeString("0"));
        ASSERT_TRUE(ch->YZoomOut->Visible());
        for (const auto& [axis, button] :
             {std::pair{ch->AmpAxis, ch->YZoomOut}, std::pair{ch->AmpAxis, ch->YZoomIn},
              std::pair{ch->PhaseAxis, ch->PZoomOut}, std::pair{ch->PhaseAxis, ch->PZoomIn}}) {
            SCOPED_TRACE(Utf8(button->Name()));
            // The full phase range cannot be widened: no zoom-out there.
            if (!button->Visible())
                continue;
            // The button's rows two pixels wider, from its left edge to the
            // labels' right end; the button's own glyph left out.
            const TPoint at = onForm(button);
            const TRect b{at.X, at.Y, at.X + button->Width(), at.Y + button->Height()};
            // Short of the axis line, where the axis' arrows stand.
            const TRect zone{b.Left - 2, b.Top - 2, chartAt.X + axis->PosLabels() - 1,
                             b.Bottom + 2};
            ASSERT_GT(zone.Right, b.Right);
            int ink = 0;
            for (int y = zone.Top; y < zone.Bottom; ++y)
                for (int x = zone.Left; x < zone.Right; ++x)
                    if (!(x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom))
                        ink += Inked(picture.Pixel(x, y), axis->LabelsFont().Color) ? 1 : 0;
            EXPECT_EQ(ink, 0);
        }
    }
}

// The time chart's unit label ("mm:ss") stands in its labels' column at the
// plot's foot: the labels in its rows are left out, the others drawn.
TEST(FennicSpeedAxisButtons, NoTimeLabelIsDrawnUnderTheTimeUnit) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    form->Chart1Resize(nullptr);
    TBitmap picture;
    form->PaintTo(picture);
    TChartAxis* axis = form->TimeAxis;
    ASSERT_TRUE(axis->OnDrawLabel);
    const int unitTop = form->Label_TimeAxis->Top() - form->Chart_Time->Top();
    const int unitBottom = unitTop + form->Label_TimeAxis->Height();
    const int height = axis->LabelsHeight();
    int hidden = 0, drawn = 0;
    for (const TAxisLabel& label : axis->VisibleLabels()) {
        int x = 0, y = label.Pos, z = 0;
        UnicodeString text = label.Text;
        bool draw = true;
        axis->OnDrawLabel(axis, x, y, z, text, draw);
        const int top = label.Pos - height / 2;
        const bool under = top < unitBottom && unitTop < top + height;
        EXPECT_EQ(draw, !under) << Utf8(label.Text);
        (draw ? drawn : hidden) += 1;
    }
    EXPECT_GT(hidden, 0);
    EXPECT_GT(drawn, 0);
}

} // namespace
