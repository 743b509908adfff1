// What a channel draws from its data set: the stair curves over the visible
// speed range with their certainty classes, gaps, decibel and phase forms,
// the status text, the cursor labels and the exported value arrays.
#include "FennicSpeedChannelSupport.h"

#include "DataSets.h"
#include "FennicSpeedFrameSignal.h"
#include "FrequencyHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fennicspeed_rig::FennicSpeedRig;
using fennicspeed_test::Configure;
using fennicspeed_test::PrepareChannel;

using fennicspeed_test::BinT;

class ChannelDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ch = PrepareChannel(rig, 0);
        ASSERT_NE(ch->AmpSeries[0], nullptr);
        ASSERT_NE(ch->AmpSeries[1], nullptr);
        form = rig.form;
        form->SpeedResolution = 1.0;
        form->UnitScale = 1.0;
        form->UnitFactor = 1.0;
        form->PixelStepHz = 1.0;
        form->Method = 2;
        form->FreqAxis->SetMinMax(0.0, 10.0);
    }
    // A data set of order `order` as the chain build makes it (thresholds
    // 2/K and 10/K), filled with the bins.
    void Fill(double order, const std::vector<BinT>& bins) {
        ch->OpMode = 0;
        ch->ParameterFactor = 1.0;
        ch->UnitMultiplier = 1.0;
        ch->IsDecibel = false;
        ch->Order = order;
        ch->BinWidth = form->SpeedResolution / order;
        ch->Thresholds.Clear();
        ch->Thresholds.Add(2.0 / order);
        ch->Thresholds.Add(10.0 / order);
        ch->DataSet.reset(new speedsets::DataSetComplexT(ch->BinWidth));
        for (const BinT& b : bins)
            for (int i = 0; i < b.count; ++i)
                ch->DataSet->AddAmplitudePhase(b.speed, 10000.0, b.value, 0);
    }
    TFastLineSeries* High() const { return ch->AmpSeries[0]; }
    TFastLineSeries* Low() const { return ch->AmpSeries[1]; }
    TFastLineSeries* Complete() const { return ch->AmpSeries[2]; }
    // The certainty class drawn at point p: 2 high, 1 low, 0 neither.
    int DrawnClass(int p) const {
        const bool high = !High()->IsNull(p), low = !Low()->IsNull(p);
        EXPECT_FALSE(high && low) << p;
        EXPECT_EQ(ch->PhaseSeries[0]->IsNull(p), High()->IsNull(p)) << p;
        EXPECT_EQ(ch->PhaseSeries[1]->IsNull(p), Low()->IsNull(p)) << p;
        return high ? 2 : low ? 1 : 0;
    }

    FennicSpeedRig rig;
    TForm_FennicSpeed* form = nullptr;
    FennicSpeedChannel* ch = nullptr;
};

// Bins of 12, 5 and 1 values, a gap of two steps and a bin of 10 values:
// classes 2, 1, 0, one class-0 gap segment at the last level, then 2 again;
// the curves end with an empty step and a point at the axis maximum.
TEST_F(ChannelDisplay, StairsWithCertaintyClassesAndOneGapSegment) {
    Fill(1.0, {{2.5, 12, {3.0, 0.0}}, {3.5, 5, {0.0, 2.0}}, {4.5, 1, {1.0, 0.0}},
               {7.5, 10, {0.0, -4.0}}});
    ch->RedrawCurves();
    const struct {
        double x;
        double amplitude;
        double phase;
        int cls;
    } points[] = {{-1, 0, 0, 0}, {0, 0, 0, 0},   {2, 3, 0, 2},   {3, 3, 0, 2},  {3, 2, 90, 1},
                  {4, 2, 90, 1}, {4, 1, 0, 0},   {5, 1, 0, 0},   {5, 1, 0, 0},  {6, 1, 0, 0},
                  {7, 4, -90, 2}, {8, 4, -90, 2}, {8, 4, -90, 0}, {9, 4, -90, 0}, {9, 0, 0, 0},
                  {10, 0, 0, 0}, {10, 0, 0, 0},  {10, 0, 0, 0}};
    ASSERT_EQ(High()->Count(), static_cast<int>(std::size(points)));
    for (int p = 0; p < High()->Count(); ++p) {
        SCOPED_TRACE(p);
        const auto& e = points[p];
        for (TFastLineSeries* s : {ch->AmpSeries[0], ch->AmpSeries[1], ch->AmpSeries[2],
                                   ch->PhaseSeries[0], ch->PhaseSeries[1], ch->PhaseSeries[2]})
            EXPECT_DOUBLE_EQ(s->XValue(p), e.x);
        EXPECT_NEAR(High()->YValue(p), e.amplitude, 1e-12);
        EXPECT_NEAR(ch->PhaseSeries[0]->YValue(p), e.phase, 1e-9);
        EXPECT_EQ(DrawnClass(p), e.cls);
    }

    // A narrower drawing overwrites in place and moves the rest out of sight.
    form->FreqAxis->SetMinMax(0.0, 3.0);
    ch->RedrawCurves();
    ASSERT_EQ(High()->Count(), static_cast<int>(std::size(points)));
    EXPECT_DOUBLE_EQ(High()->XValue(2), 2.0);
    for (int p = 8; p < High()->Count(); ++p) {
        EXPECT_DOUBLE_EQ(High()->XValue(p), 4.0) << p;
        EXPECT_DOUBLE_EQ(ch->PhaseSeries[2]->YValue(p), 0.0) << p;
    }
}

// Order 2: thresholds 1 and 5, so 4 values are of class 1 and 5 of class 2.
// In the sum mode every non-empty bin is of class 2.
TEST_F(ChannelDisplay, ClassesFollowTheOrderAndTheMode) {
    Fill(2.0, {{1.0, 4, {1.0, 0.0}}, {3.0, 5, {1.0, 0.0}}});
    EXPECT_EQ(ch->Thresholds.Select(0.0), 0);
    EXPECT_EQ(ch->Thresholds.Select(4.0), 1);
    EXPECT_EQ(ch->Thresholds.Select(5.0), 2);
    form->PixelStepHz = 0.5;
    ch->RedrawCurves();
    EXPECT_EQ(DrawnClass(2), 1);
    EXPECT_EQ(DrawnClass(4), 0); // the gap after the first bin
    EXPECT_EQ(DrawnClass(6), 2);

    ch->Thresholds.Clear();
    ch->Thresholds.Add(1.0);
    ch->Thresholds.Add(1.0);
    EXPECT_EQ(ch->Thresholds.Select(0.0), 0);
    EXPECT_EQ(ch->Thresholds.Select(1.0), 2);
    EXPECT_EQ(ch->Thresholds.Select(100.0), 2);
    ValueSelectConversionT none;
    EXPECT_EQ(none.Select(3.0), -1);
}

// Decibels: 20·log10 of the scaled amplitude, -1000000 for an amplitude 0
// (the values 1 and -1 in one bin cancel).
TEST_F(ChannelDisplay, DecibelCurves) {
    Fill(1.0, {{2.5, 12, {10.0, 0.0}}});
    ch->DataSet->AddAmplitudePhase(4.5, 10000.0, {1.0, 0.0}, 0);
    ch->DataSet->AddAmplitudePhase(4.5, 10000.0, {-1.0, 0.0}, 0);
    ch->IsDecibel = true;
    ch->ParameterFactor = 1.0;
    ch->UnitMultiplier = 1.0;
    ch->RedrawCurves();
    EXPECT_NEAR(High()->YValue(2), 20.0, 1e-9);
    EXPECT_DOUBLE_EQ(High()->YValue(6), -1000000.0);
    EXPECT_DOUBLE_EQ(ch->PhaseSeries[0]->YValue(6), 0.0);
}

// Phase ranges: 0 from -180 to 180, 1 (and any stored other value) from 0
// to 360, 2 continuous over the bins; the right click cycles 0, 1, 2.
TEST_F(ChannelDisplay, PhaseRanges) {
    Fill(1.0, {{1.5, 12, std::polar(1.0, -M_PI / 2)},
               {2.5, 12, std::polar(1.0, 170.0 * M_PI / 180.0)},
               {3.5, 12, std::polar(1.0, -170.0 * M_PI / 180.0)}});
    const struct {
        int range;
        double phases[3];
    } cases[] = {{0, {-90, 170, -170}}, {1, {270, 170, 190}}, {5, {270, 170, 190}},
                 {2, {-90, -190, -170}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        ch->PhaseRange = c.range;
        ch->RedrawCurves();
        for (int b = 0; b < 3; ++b)
            EXPECT_NEAR(ch->PhaseSeries[0]->YValue(2 + 2 * b), c.phases[b], 1e-9) << b;
    }
    ch->PhaseRange = 5;
    ch->CyclePhaseRange();
    EXPECT_EQ(ch->PhaseRange, 0);
    ch->CyclePhaseRange();
    ch->CyclePhaseRange();
    EXPECT_EQ(ch->PhaseRange, 2);
    ch->CyclePhaseRange();
    EXPECT_EQ(ch->PhaseRange, 0);
}

// With the certainty display off the null marks stay as they were; the
// complete curves take the channel colour and the other four are hidden.
TEST_F(ChannelDisplay, CertaintyDisplayOffLeavesTheMarks) {
    Fill(1.0, {{2.5, 12, {1.0, 0.0}}});
    ch->RedrawCurves();
    ASSERT_FALSE(High()->IsNull(2));
    ch->ShowCertainty(false);
    EXPECT_FALSE(High()->Active());
    EXPECT_FALSE(Low()->Active());
    EXPECT_TRUE(Complete()->Active());
    EXPECT_EQ(Complete()->SeriesColor(), ch->Color);
    ch->DataSet.reset(new speedsets::DataSetComplexT(1.0));
    ch->DataSet->AddAmplitudePhase(2.5, 10000.0, {1.0, 0.0}, 0);
    ch->RedrawCurves();
    EXPECT_FALSE(High()->IsNull(2)); // class 0 now, but not marked
    ch->ShowCertainty(true);
    EXPECT_TRUE(High()->Active());
    EXPECT_EQ(Complete()->SeriesColor(), static_cast<TColor>(8421504));
}

// A channel put in use shows its curves by the certainty display and the
// phase split; hidden, it shows none.
TEST_F(ChannelDisplay, ShowAndHide) {
    ch->PhaseAxis->SetEndPosition(30.0);
    ch->Hide();
    for (TFastLineSeries* s : {ch->AmpSeries[0], ch->AmpSeries[1], ch->AmpSeries[2],
                               ch->PhaseSeries[0], ch->PhaseSeries[1], ch->PhaseSeries[2]})
        EXPECT_FALSE(s->Active());
    EXPECT_FALSE(ch->StatusBar->Visible());
    ch->Show();
    EXPECT_TRUE(ch->Shown);
    for (TFastLineSeries* s : {ch->AmpSeries[0], ch->AmpSeries[1], ch->AmpSeries[2],
                               ch->PhaseSeries[0], ch->PhaseSeries[1], ch->PhaseSeries[2]})
        EXPECT_TRUE(s->Active());
    ch->PhaseAxis->SetEndPosition(0.0);
    ch->PlaceAxisButtons();
    EXPECT_TRUE(ch->AmpSeries[0]->Active());
    EXPECT_FALSE(ch->PhaseSeries[0]->Active());
    EXPECT_FALSE(ch->PhaseSeries[2]->Active());
}

// Automatic scaling covers the high-certainty curve; without data the axes
// stay.
TEST_F(ChannelDisplay, AutoScaleCoversTheCurve) {
    ch->AmpAxis->SetMinMax(0.0, 1.0);
    ch->AutoScaleAmplitude();
    EXPECT_DOUBLE_EQ(ch->AmpAxis->Maximum(), 1.0);
    Fill(1.0, {{2.5, 12, {30.0, 0.0}}, {3.5, 12, {0.0, -20.0}}});
    ch->RedrawCurves();
    ch->AutoScaleAmplitude();
    ch->AutoScalePhase();
    EXPECT_LE(ch->AmpAxis->Minimum(), 0.0);
    EXPECT_GE(ch->AmpAxis->Maximum(), 30.0);
    EXPECT_LE(ch->PhaseAxis->Minimum(), -90.0);
    EXPECT_GE(ch->PhaseAxis->Maximum(), 0.0);
}

// Amplitudes are magnitudes: scaled to them, alone or with the others, the
// axis starts at zero and never shows a range below it.
TEST_F(ChannelDisplay, AmplitudeScalingNeverReachesBelowZero) {
    const struct {
        const char* what;
        int mode; // -1: the channel's own automatic scaling
        std::vector<BinT> bins;
        double top;
    } cases[] = {
        {"own, one level", -1, {{2.5, 12, {30.0, 0.0}}}, 30.0},
        {"own, small levels", -1, {{2.5, 12, {0.3, 0.4}}, {4.5, 12, {0.01, 0.0}}}, 0.5},
        {"own, levels far above zero",
         -1,
         {{2.5, 12, {900.0, 0.0}}, {3.5, 12, {1000.0, 0.0}}},
         1000.0},
        {"all the same", 1, {{2.5, 12, {3.0, 4.0}}, {3.5, 12, {1.0, 0.0}}}, 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(1.0, c.bins);
        ch->RedrawCurves();
        ch->AmpAxis->SetMinMax(-50.0, -40.0);
        if (c.mode < 0)
            ch->AutoScaleAmplitude();
        else
            form->ApplyYZoomMode(false, c.mode);
        // The stairs drop to zero outside their bins, so zero is the data's minimum.
        EXPECT_DOUBLE_EQ(ch->AmpAxis->Minimum(), 0.0);
        EXPECT_GE(ch->AmpAxis->Maximum(), c.top);
        EXPECT_LT(ch->AmpAxis->Maximum(), c.top * 2.5);
    }
}

TEST_F(ChannelDisplay, ClearSeriesShowsOnlyTheLowCertaintyZeroLine) {
    ch->ClearSeries();
    for (TFastLineSeries* s : {ch->AmpSeries[0], ch->AmpSeries[1], ch->AmpSeries[2],
                               ch->PhaseSeries[0], ch->PhaseSeries[1], ch->PhaseSeries[2]}) {
        ASSERT_EQ(s->Count(), 2);
        EXPECT_DOUBLE_EQ(s->XValue(0), 0.0);
        EXPECT_DOUBLE_EQ(s->XValue(1), 10.0);
        const bool low = s == ch->AmpSeries[1] || s == ch->PhaseSeries[1];
        EXPECT_EQ(s->IsNull(0), !low);
        EXPECT_EQ(s->IsNull(1), !low);
    }
}

// Channel 1 shows the newest speed unless it is older than both 1.1 frame
// periods and two periods of the lowest speed.
TEST_F(ChannelDisplay, StatusTextOfTheCurrentSpeed) {
    ch->UpdateStatusText();
    EXPECT_EQ(ch->GetStatusText(8).ToUtf8(), "Keine Daten");
    Fill(1.0, {{2.5, 12, {1.0, 0.0}}});
    form->History.reset(new FrequencyHistoryT(1.0, 1e-6));
    form->History->AddEntry(0.0, 0.0);
    form->History->AddEntry(12.25, 3.0);
    form->FrameRate = 10.0f;
    form->MinSpeedHz = 1.0;
    const struct {
        double clock;
        const char* text;
    } cases[] = {{3.5, "12 Hz"}, {4.9, "12 Hz"}, {5.1, "0 Hz"}};
    form->UnitIndex = 0;
    form->UnitNames[0] = "Hz";
    form->SpeedDecimals = 0;
    form->SpeedResolution = 1.0;
    for (const auto& c : cases) {
        form->MeasurementClock = c.clock;
        ch->UpdateStatusText();
        EXPECT_EQ(ch->GetStatusText(8).ToUtf8(), c.text) << c.clock;
    }
    PrepareChannel(rig, 1);
    rig.Channel(1)->DataSet.reset(new speedsets::DataSetComplexT(1.0));
    rig.Channel(1)->DataSet->AddAmplitudePhase(2.5, 10000.0, {1.0, 0.0}, 0);
    rig.Channel(1)->UpdateStatusText();
    EXPECT_EQ(rig.Channel(1)->GetStatusText(8).ToUtf8(), "");
}

// A cursor reads the high-certainty curves at the step left of it; left
// of the second point or at the last point it reads 0.
TEST_F(ChannelDisplay, CursorLabels) {
    Fill(1.0, {{2.5, 12, {3.0, 0.0}}, {3.5, 12, {0.0, 2.0}}});
    ch->RedrawCurves();
    const struct {
        double x;
        double amplitude;
        double phase;
    } cases[] = {{2.5, 3.0, 0.0}, {3.5, 2.0, 90.0}, {-1.0, 0.0, 0.0}, {50.0, 0.0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        form->ChartTool_Cursor1->SetXValue(c.x);
        ch->UpdateCursorLabel(0);
        EXPECT_NEAR(ch->CursorAmplitude[0], c.amplitude, 1e-12);
        EXPECT_NEAR(ch->CursorPhase[0], c.phase, 1e-9);
    }
    form->ChartTool_Cursor1->SetXValue(2.5);
    form->ChartTool_Cursor2->SetXValue(3.5);
    ch->PhaseAxis->SetEndPosition(30.0);
    ch->UpdateCursorLabel(0);
    ch->UpdateCursorLabel(1);
    ch->UpdateCursorLabel(2);
    const std::string diff = ch->CursorLabels[2]->Caption().ToUtf8();
    EXPECT_EQ(diff.rfind("K 1: ", 0), 0u) << diff;
    EXPECT_NE(diff.find("90°"), std::string::npos) << diff;
    ch->ResetCursorLabel(0);
    EXPECT_EQ(ch->CursorLabels[0]->Caption().ToUtf8(), "K 1: --");
    EXPECT_EQ(ch->CursorLabels[0]->Font().Color, clGray);
    EXPECT_EQ(ch->CursorAmplitude[0], 0.0);
}

// The exported steps hold data only; the text block ends with them.
TEST_F(ChannelDisplay, ExportValuesAndTextBlockRows) {
    Fill(1.0, {{2.5, 12, {3.0, 0.0}}, {3.5, 5, {0.0, 2.0}}, {7.5, 10, {0.0, -4.0}}});
    std::vector<float> speed(12), count(12), amplitude(12), phase(12);
    int n = 0;
    ch->ExportValues(speed.data(), count.data(), amplitude.data(), phase.data(), n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(speed[0], 2.0f);
    EXPECT_EQ(speed[2], 7.0f);
    EXPECT_EQ(count[1], 5.0f);
    EXPECT_NEAR(amplitude[2], 4.0f, 1e-6);
    EXPECT_NEAR(phase[1], 90.0f, 1e-4);
    ch->ExportValues(nullptr, count.data(), nullptr, nullptr, n);
    EXPECT_EQ(n, 3);

    // The block with the phase shown: the phase columns and the trailing
    // tabs; the sum mode names its band instead of the order.
    ch->PhaseAxis->SetEndPosition(30.0);
    form->UnitIndex = 0;
    ch->SetStatusText(0, "KS80 1001");
    ch->SetStatusText(1, "Kanal A");
    auto text = [](const TComboBox* box) { return box->Text().ToUtf8(); };
    const std::string header2 = text(form->ComboBox_Trigger) + "\t\tKanal A\t\n";
    const std::string rows456 = "f\tU\t" + text(ch->Frame->ComboBox_Measurand) + "\tPhase\n" +
                                "Hz\t\t" + text(ch->Frame->ComboBox_Unit) + "\t\u00b0\n" +
                                text(ch->Frame->ComboBox_Parameter) + "\t\t\n";
    const std::string values = "+2.0000e+00\t+1.2000e+01\t+3.0000e+00\t+0.0000e+00\n"
                               "+3.0000e+00\t+5.0000e+00\t+2.0000e+00\t+9.0000e+01\n"
                               "+7.0000e+00\t+1.0000e+01\t+4.0000e+00\t-9.0000e+01\n";
    std::ostringstream order;
    ch->WriteTextBlock(order);
    EXPECT_EQ(order.str(), "\t\tKS80 1001\t\n" + header2 + "\t\tOrdnung 1\t\n" + rows456 + values +
                               "\n\n");

    ch->OpMode = 1;
    ch->Frame->VrNumEdit_fmin->SetValue(10.0);
    ch->Frame->VrNumEdit_fmax->SetValue(1000.0);
    std::ostringstream sum;
    ch->WriteTextBlock(sum);
    EXPECT_NE(sum.str().find("\t\tBP 10..1000 Hz\t\n"), std::string::npos) << sum.str();
}

// The six keys of a channel carry its own index; reading them back limits
// the axes, keeps an odd phase range as stored and applies the colour. A
// copy takes another channel's settings under its own index but keeps its
// colour.
TEST_F(ChannelDisplay, SettingsKeysRoundTripAndCopy) {
    ch->AmpAxis->SetMinMax(0.5, 4.0);
    ch->PhaseAxis->SetMinMax(-90.0, 90.0);
    ch->PhaseRange = 2;
    ch->Color = static_cast<TColor>(255);
    TStringList lines;
    ch->GetConfiguration(&lines, -1);
    std::vector<std::string> own;
    for (int i = 0; i < lines.Count(); ++i)
        own.push_back(lines[i].ToUtf8());
    for (const char* key : {"YMin 0=0.5", "YMax 0=4", "PhaseMin 0=-90", "PhaseMax 0=90",
                            "PhaseRange 0=2", "Color 0=255"})
        EXPECT_NE(std::find(own.begin(), own.end(), key), own.end()) << key;

    FennicSpeedChannel* second = PrepareChannel(rig, 1);
    const TColor secondColor = second->Color;
    second->CopySettingsFrom(*ch);
    EXPECT_EQ(second->PhaseRange, 2);
    EXPECT_DOUBLE_EQ(second->AmpAxis->Minimum(), 0.5);
    EXPECT_DOUBLE_EQ(second->AmpAxis->Maximum(), 4.0);
    EXPECT_DOUBLE_EQ(second->PhaseAxis->Maximum(), 90.0);
    EXPECT_EQ(second->Color, secondColor);

    Configure(second, {"PhaseRange 1=5", "Color 1=16512"});
    EXPECT_EQ(second->PhaseRange, 5);
    EXPECT_EQ(second->Color, static_cast<TColor>(16512));
    EXPECT_EQ(second->AmpSeries[0]->SeriesColor(), static_cast<TColor>(16512));
    // Axes and their arrows take the colour too; the grid across the chart stays neutral.
    for (TChartAxis* axis : {second->AmpAxis, second->PhaseAxis}) {
        EXPECT_EQ(axis->Ticks.Color, static_cast<TColor>(16512));
        EXPECT_EQ(axis->MinorTicks.Color, static_cast<TColor>(16512));
    }
    for (TAxisArrowTool* arrows : {second->AmpArrows, second->PhaseArrows}) {
        ASSERT_NE(arrows, nullptr);
        EXPECT_EQ(arrows->Brush.Color, static_cast<TColor>(16512));
    }
    // Keys of another channel are not read.
    Configure(second, {"PhaseRange 0=1"});
    EXPECT_EQ(second->PhaseRange, 5);
}

// Panel 0 shows the sensor, "<kein Sensor>" without a description and
// "<kein Mikro>" in the acoustic mode without a microphone.
TEST_F(ChannelDisplay, SensorStatusTexts) {
    ch->UpdateSensorStatus();
    EXPECT_EQ(ch->GetStatusText(0).ToUtf8(), "KS80 1001");
    rig.sensors[0]->SetType("");
    rig.sensors[0]->SetSerial("");
    ch->UpdateSensorStatus();
    EXPECT_EQ(ch->GetStatusText(0).ToUtf8(), "<kein Sensor>");
    Configure(ch, {"OpMode 0=3"});
    ch->UpdateSensorStatus();
    EXPECT_EQ(ch->GetStatusText(0).ToUtf8(), "<kein Mikro>");
}

} // namespace
