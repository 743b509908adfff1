// The order analyzer's chart layout: channel bindings, chart heights and
// margins for one to four channels, the pixel step, the time axis and the
// speed-over-time diagram drawn from the history, the stacked Y zoom modes,
// the run look, and the window drawn to PNG after a run-up.
#include "FennicSpeedRigSupport.h"
#include "RunUpSignal.h"

#include "DataSets.h"
#include "FrequencyHistory.h"
#include "PictureCheck.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

namespace {

using fennicspeed_rig::FennicSpeedRig;

using fennicspeed_rig::Utf8;

std::size_t At(int i) {
    return static_cast<std::size_t>(i);
}

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = rig.form;
        form->ComboBox_fUnit->SetItemIndex(0);
        form->ComboBox_fUnitChange(nullptr);
    }
    void Fill(int i, const std::vector<double>& speeds) {
        FennicSpeedChannel* ch = rig.Channel(i);
        ch->DataSet.reset(new speedsets::DataSetComplexT(form->SpeedResolution));
        for (double s : speeds)
            ch->DataSet->AddAmplitudePhase(s, 10000.0, std::complex<double>(1.0, 0.5), 0);
    }
    void SetHistory(const std::vector<std::pair<double, double>>& entries) {
        form->History.reset(new FrequencyHistoryT(form->SpeedResolution, 1e-6));
        for (const auto& [speed, time] : entries)
            form->History->AddEntry(speed, time);
    }

    FennicSpeedRig rig;
    TForm_FennicSpeed* form = nullptr;
};

TEST_F(LayoutTest, ChannelsAreBoundToTheirSeriesAxesColoursAndControls) {
    const TColor colours[4] = {clBlue, clPurple, clGreen, static_cast<TColor>(16512)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        FennicSpeedChannel* ch = rig.Channel(i);
        EXPECT_EQ(ch->Color, colours[i]);
        EXPECT_EQ(ch->AmpSeries[0], form->Series[At(i)]);
        EXPECT_EQ(ch->PhaseSeries[0], form->Series[At(i + 4)]);
        EXPECT_EQ(ch->AmpAxis, form->Chart1->CustomAxes()->Items(i));
        EXPECT_EQ(ch->PhaseAxis, form->Chart1->CustomAxes()->Items(i + 4));
        EXPECT_EQ(ch->AmpAxis->OtherSide(), i >= 2);
        EXPECT_EQ(ch->StatusBar, form->StatusBars[At(i)]);
        EXPECT_EQ(ch->YZoomIn, form->VrBButton_YZoomIn[At(i)]);
        EXPECT_EQ(ch->PZoomOut, form->VrBButton_PZoomOut[At(i)]);
        EXPECT_EQ(ch->AmpArrows, form->ChartTool_YArrows[At(i)]);
        EXPECT_EQ(ch->CursorLabels[2], form->Label_CursorDiff[At(i)]);
    }
    // Defaults of a new window.
    EXPECT_EQ(form->FAxisTransformation, 1);
    EXPECT_TRUE(form->SpeedButton_fSpeed->Down());
    EXPECT_EQ(form->YZoomMode, 0);
    EXPECT_EQ(form->ComboBox_PhaseSize->ItemIndex(), 1);
    EXPECT_EQ(form->ComboBox_fDiff->ItemIndex(), 2);
    EXPECT_EQ(form->ChartTool_Arrows_f->ScrollPercent, 50.0);
    EXPECT_EQ(form->ChartTool_YArrows[0]->ScrollPercent, 10.0);
    EXPECT_FALSE(form->Expanded);
    EXPECT_EQ(form->Width(), 512);
    EXPECT_EQ(form->TimeAxis, form->Chart_Time->CustomAxes()->Items(0));
    EXPECT_EQ(form->Series_Time->GetVertAxis(), form->TimeAxis);
}

TEST_F(LayoutTest, TimeChartTakesAQuarterOfTheChartArea) {
    const int bars = form->Panel_Channels->Height();
    form->Panel_Charts->SetAlign(alNone);
    form->Panel_Charts->SetHeight(400 + bars);
    form->CheckBox_TimeChart->SetChecked(false);
    form->CheckBox_TimeChartClick(nullptr);
    EXPECT_EQ(form->Chart1->Height(), 400);
    EXPECT_FALSE(form->Chart_Time->Visible());
    form->CheckBox_TimeChart->SetChecked(true);
    form->CheckBox_TimeChartClick(nullptr);
    EXPECT_EQ(form->Chart1->Height(), 300);
    EXPECT_EQ(form->Chart_Time->Top(), 300);
    EXPECT_EQ(form->Chart_Time->Height(), 100);
    EXPECT_TRUE(form->Chart_Time->Visible());
}

TEST_F(LayoutTest, MarginsAndAxisOffsetsByTheNumberOfChannels) {
    const struct {
        int left, right;
        double offsets[4];
    } rows[] = {
        {40, 15, {0, 0, 0, 0}},
        {80, 15, {-40, 0, 0, 0}},
        {80, 55, {-40, 0, 0, 0}},
        {80, 95, {-40, 0, 0, -40}},
    };
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        form->NumChannels = n;
        form->ArrangeChartMargins();
        const auto& row = rows[n - 1];
        EXPECT_EQ(form->Chart1->MarginLeft, row.left);
        EXPECT_EQ(form->Chart1->MarginRight, row.right);
        EXPECT_EQ(form->Chart_Time->MarginLeft, row.left);
        EXPECT_EQ(form->Chart_Time->MarginRight, row.right);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(rig.Channel(i)->AmpAxis->PositionPercent(), row.offsets[i]) << i;
            EXPECT_EQ(rig.Channel(i)->PhaseAxis->PositionPercent(), row.offsets[i]) << i;
        }
        EXPECT_EQ(form->VrBButton_fZoomOut->Left(), form->Chart1->Left() + row.left);
        EXPECT_EQ(form->VrBButton_fZoomIn->Left() + form->VrBButton_fZoomIn->Width(),
                  form->Chart1->Left() + form->Chart1->Width() - row.right);
    }
    // Three channels: channel 3's axes stand at the right plot edge.
    form->NumChannels = 3;
    form->ArrangeChartMargins();
    form->Chart1->EnsureLayout();
    EXPECT_EQ(rig.Channel(2)->AmpAxis->PosAxis(), form->Chart1->ChartRect().Right);
}

TEST_F(LayoutTest, PixelStepIsOnePixelButAtLeastOneResolutionStep) {
    form->Chart1->EnsureLayout();
    const int w = form->Chart1->ChartWidth();
    ASSERT_GT(w, 100);
    form->UnitFactor = 1.0;
    form->UnitScale = 1.0;
    form->SpeedResolution = 0.05;
    form->FreqAxis->SetMinMax(0.0, 10.0);
    form->UpdatePixelStep();
    EXPECT_DOUBLE_EQ(form->PixelStep, 0.05);
    form->FreqAxis->SetMinMax(0.0, 1000.0);
    form->UnitScale = 1.0 / 60.0;
    form->UpdatePixelStep();
    EXPECT_DOUBLE_EQ(form->PixelStep, 1000.0 / w);
    EXPECT_DOUBLE_EQ(form->PixelStepHz, 1000.0 / w / 60.0);
}

TEST_F(LayoutTest, TimeAxisSpanAndLabels) {
    const struct {
        bool history;
        double first, last, t0, t1;
    } spans[] = {
        {false, 5.0, 7.0, 0.0, 100.0},
        {true, 10.0, 500.0, 9.5, 525.0},
        {true, 2.0, 500.0, 0.0, 525.0},
    };
    for (const auto& s : spans) {
        double t0 = -1.0, t1 = -1.0;
        TForm_FennicSpeed::TimeAxisSpan(s.history, s.first, s.last, t0, t1);
        EXPECT_DOUBLE_EQ(t0, s.t0) << s.first;
        EXPECT_DOUBLE_EQ(t1, s.t1) << s.first;
    }

    SetHistory({{10.0, 10.0}, {20.0, 500.0}});
    form->ScaleTimeAxis();
    EXPECT_NEAR(form->TimeAxis->Minimum() * 86400.0, 9.5, 1e-6);
    EXPECT_NEAR(form->TimeAxis->Maximum() * 86400.0, 525.0, 1e-6);
    EXPECT_EQ(Utf8(form->TimeAxis->DateTimeFormat()), "nn:ss");
    EXPECT_EQ(Utf8(form->Label_TimeAxis->Caption()), "mm:ss");
    // 3450 s × 1.05 is beyond one hour.
    SetHistory({{10.0, 100.0}, {20.0, 3450.0}});
    form->ScaleTimeAxis();
    EXPECT_EQ(Utf8(form->TimeAxis->DateTimeFormat()), "hh:nn");
    EXPECT_EQ(Utf8(form->Label_TimeAxis->Caption()), "hh:mm");
}

TEST_F(LayoutTest, TimeChartIsDrawnFromTheHistoryInPairsAndNeverShrinks) {
    form->UnitFactor = 1.0;
    form->UnitScale = 1.0;
    form->PixelStepHz = 1.0;
    Fill(0, {10.5});
    TFastLineSeries* series = form->Series_Time;

    // Speeds within one pixel step are one point; the last entry closes it.
    SetHistory({{10.0, 1.0}, {10.4, 2.0}, {12.0, 3.0}, {12.5, 4.0}, {15.0, 5.0}, {15.2, 6.0}});
    form->TimeAxis->SetMinMax(0.0, 100.0 / 86400.0);
    form->RedrawCurves();
    const std::vector<std::pair<double, double>> expected = {
        {10.0, 1.0}, {12.0, 3.0}, {15.0, 5.0}, {15.2, 6.0}};
    ASSERT_EQ(series->Count(), 4);
    for (int p = 0; p < 4; ++p) {
        EXPECT_DOUBLE_EQ(series->XValue(p), expected[At(p)].first) << p;
        EXPECT_NEAR(series->YValue(p) * 86400.0, expected[At(p)].second, 1e-9) << p;
    }

    // A shorter drawing keeps the points and repeats its last one; an odd
    // number gets one more copy.
    SetHistory({{20.0, 1.0}, {25.0, 2.0}, {30.0, 3.0}});
    form->RedrawCurves();
    ASSERT_EQ(series->Count(), 4);
    for (int p = 2; p < 4; ++p) {
        EXPECT_DOUBLE_EQ(series->XValue(p), 30.0) << p;
        EXPECT_NEAR(series->YValue(p) * 86400.0, 3.0, 1e-9) << p;
    }
    // The visible time range starts the drawing at the entry before it.
    form->TimeAxis->SetMinMax(2.5 / 86400.0, 100.0 / 86400.0);
    form->RedrawCurves();
    EXPECT_DOUBLE_EQ(series->XValue(0), 25.0);
    EXPECT_DOUBLE_EQ(series->XValue(1), 30.0);

    // Without data in channel 1 nothing is drawn.
    rig.Channel(0)->DataSet.reset();
    SetHistory({{40.0, 1.0}});
    form->RedrawCurves();
    EXPECT_DOUBLE_EQ(series->XValue(0), 25.0);
}

TEST_F(LayoutTest, StackedZoomModePutsChannelOneOnTop) {
    form->NumChannels = 3;
    for (int i = 0; i < 3; ++i) {
        TFastLineSeries* s = rig.Channel(i)->AmpSeries[0];
        s->Clear();
        s->AddXY(1.0, 2.0 + i);
        s->AddXY(2.0, 4.0 + 3 * i);
    }
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        form->ApplyYZoomMode(false, mode);
        for (int j = 0; j < 3; ++j) {
            TChartAxis* axis = rig.Channel(j)->AmpAxis;
            const double span = axis->Maximum() - axis->Minimum();
            ASSERT_GT(span, 0.0);
            const double lo = (2.0 + j - axis->Minimum()) / span;
            const double hi = (4.0 + 3 * j - axis->Minimum()) / span;
            EXPECT_GE(lo, (2.0 - j) / 3.0 - 1e-9) << j;
            EXPECT_LE(hi, (3.0 - j) / 3.0 + 1e-9) << j;
        }
    }
    // Common scale: one span for all.
    form->ApplyYZoomMode(false, 1);
    const double span = rig.Channel(0)->AmpAxis->Maximum() - rig.Channel(0)->AmpAxis->Minimum();
    for (int j = 0; j < 3; ++j) {
        TChartAxis* axis = rig.Channel(j)->AmpAxis;
        EXPECT_DOUBLE_EQ(axis->Maximum() - axis->Minimum(), span) << j;
        EXPECT_LE(axis->Minimum(), 0.0) << j;
        EXPECT_GE(axis->Maximum(), 10.0) << j;
    }
}

TEST_F(LayoutTest, RunLookAndAmplitudeOnlyKinds) {
    form->SwitchedOn = true;
    form->ShowRunState();
    EXPECT_EQ(Utf8(form->VrPowerButton1->Caption()), "Stop");
    EXPECT_TRUE(form->VrPowerButton1->Active());
    form->SwitchedOn = false;
    form->ShowRunState();
    EXPECT_EQ(Utf8(form->VrPowerButton1->Caption()), "Start");
    EXPECT_FALSE(form->VrPowerButton1->Active());

    rig.Channel(0)->OpMode = FennicSpeedChannel::ModeSum;
    form->UpdatePhaseSizeEnabled();
    EXPECT_EQ(form->ComboBox_PhaseSize->ItemIndex(), 0);
    EXPECT_FALSE(form->ComboBox_PhaseSize->Enabled());
    rig.Channel(0)->OpMode = FennicSpeedChannel::ModeOrder;
    form->UpdatePhaseSizeEnabled();
    EXPECT_TRUE(form->ComboBox_PhaseSize->Enabled());
}

// A run-up drawn: the curves of channel 1 in its colour inside the plot,
// the time chart below in the same colour, cursor 1 on both.
TEST_F(LayoutTest, RunUpIsDrawnToPng) {
    TempDirT dir("fennicspeed_layout");
    rig.UseInputs();
    fennicspeed_rig::ApplyRunUp(rig);
    ASSERT_EQ(form->SwitchOn(), 0);
    rig.Run(fennicspeed_rig::runup::RiseSeconds);
    ASSERT_TRUE(rig.Channel(0)->HasData());
    form->Button_Scale_fClick(nullptr);
    form->ScaleTimeAxis();
    form->RedrawCurves();
    EXPECT_GT(form->Series_Time->Count(), 1);

    // Cursor 1 in the middle of the frequency axis, on both charts.
    TCheckBox* cursorBox = form->Cursors[0].ActiveBox;
    cursorBox->SetChecked(true);
    form->CheckBox_Cursor_ActiveClick(cursorBox);
    form->MoveCursor(0, 0.5 * (form->FreqAxis->Minimum() + form->FreqAxis->Maximum()));

    const std::string file = dir.file("window.png");
    ASSERT_TRUE(form->DrawToPng(dir.ufile("window.png")));
    EXPECT_GT(PngFileSize(file).first, 0);

    for (TChart* chart : {form->Chart1, form->Chart_Time}) {
        SCOPED_TRACE(Utf8(chart->Name()));
        auto bitmap = chart->TeeCreateBitmap(clWhite, TRect{});
        ASSERT_NE(bitmap, nullptr);
        const TRect plot = chart->ChartRect();
        EXPECT_GT(CountPixelsOfColour(*bitmap, clBlue, plot), 0);
        EXPECT_GT(CountPixelsOfColour(*bitmap, clTeal, plot), 0);
    }
    form->SwitchOff();
}

} // namespace
