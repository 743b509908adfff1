// The band channel's display: bars from band values (null below the axis),
// the limit line with its gaps and its editing by dragging, the channel's
// strip of the chart, the "LEX,8h" levels, the status texts and copying
// settings to another channel.
#include "FennicBandChannelSupport.h"
#include "FennicBandFrameAcoustic.h"
#include "FennicBandFrameSignal.h"
#include "FennicBandFrameVCNano.h"

#include "Formathelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using fennicband_rig::FennicBandRig;
using fennicband_test::Configure;
using fennicband_test::FakeLimitFrame;
using fennicband_test::SwapSensor;
using Section = TFrame_LimitBase::LimitSectionT;

// The limit line's points as (x, y, null).
struct Point {
    double x, y;
    bool null;
    bool operator==(const Point&) const = default;
};

std::vector<Point> LinePoints(const TLineSeries* line) {
    std::vector<Point> points;
    for (int i = 0; i < line->Count(); ++i)
        points.push_back({line->XValue(i), line->IsNull(i) ? 0.0 : line->YValue(i), line->IsNull(i)});
    return points;
}

class ChannelDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ch = rig.Channel(0);
        frame = new FakeLimitFrame(rig.form, ch);
        frame->Sections = {{1.0, 10.0, 10.0, 20.0, 1}, {10.0, 20.0, 50.0, 20.0, 0},
                           {50.0, 5.0, 40000.0, 5.0, 1}};
    }
    // The fake frame as the current one (and the user frame of mode 0).
    void UseFrame() {
        ch->CurrentLimitFrame = frame;
        ch->UserFrame = frame;
        ch->DrawLimitLine();
    }

    FennicBandRig rig;
    FennicBandChannelT* ch = nullptr;
    FakeLimitFrame* frame = nullptr;
};

// Two points per section in order; a switched-off section leaves two null
// points (a gap); a curve that is not shown, or no frame, empties the line.
TEST_F(ChannelDisplay, LimitLineHasGapsForSwitchedOffSections) {
    UseFrame();
    const std::vector<Point> expected = {{1, 10, false},  {10, 20, false}, {10, 0, true},
                                         {50, 0, true},   {50, 5, false},  {40000, 5, false}};
    EXPECT_EQ(LinePoints(ch->LimitLine), expected);
    EXPECT_TRUE(ch->LimitLine->Active());
    EXPECT_EQ(ch->LimitLine->TreatNulls, tnDontPaint);
    frame->Shown = false;
    ch->DrawLimitLine();
    EXPECT_EQ(ch->LimitLine->Count(), 0);
    EXPECT_FALSE(ch->LimitLine->Active());
    frame->Shown = true;
    ch->CurrentLimitFrame = nullptr;
    ch->DrawLimitLine();
    EXPECT_EQ(ch->LimitLine->Count(), 0);
}

// The line is refilled also while the drag tool is on (free mode): the tool
// always has the curve's points.
TEST_F(ChannelDisplay, LimitLineRefilledWhileDragging) {
    rig.ChooseMode(ModeFree);
    UseFrame();
    ch->DragTool->SetActive(true);
    frame->Sections[0].y1 = 12.0;
    ch->DrawLimitLine();
    ASSERT_EQ(ch->LimitLine->Count(), 6);
    EXPECT_EQ(ch->LimitLine->YValue(0), 12.0);
}

// Mode selection: the predefined frame of the mode becomes current, the
// drag tool is on only in the modes with user curves; an unknown mode
// keeps the frame.
TEST_F(ChannelDisplay, ModeSelectsLimitFrameAndDragTool) {
    const struct {
        int mode;
        TFrame_LimitBase* frame;
        bool drag;
    } cases[] = {{ModeISO, ch->ISOFrame, false}, {ModeVC, ch->VCFrame, false},
                 {ModeNano, ch->NanoFrame, false}, {ModeFree, ch->UserFrame, true},
                 {ModeAcoustic, ch->AcousticFrame, true}, {7, ch->AcousticFrame, true}};
    for (const auto& c : cases) {
        ch->SelectLimitFrame(c.mode);
        EXPECT_EQ(ch->CurrentLimitFrame, c.frame) << c.mode;
        EXPECT_EQ(ch->DragTool->Active(), c.drag) << c.mode;
    }
    ch->SelectLimitFrame(ModeNano);
    EXPECT_TRUE(ch->NanoFrame->Visible());
    EXPECT_FALSE(ch->VCFrame->Visible());
}

// Dragging: the last point moves the whole last section up or down and
// keeps its end at 40000 Hz; a boundary point stops at the far end of its
// neighbour sections; negative values become 0.
TEST_F(ChannelDisplay, DraggingLimitPoints) {
    rig.ChooseMode(ModeFree);
    UseFrame();
    TLineSeries* line = ch->LimitLine;
    line->SetXValue(5, 30000.0);
    line->SetYValue(5, 8.0);
    ch->OnLimitPointDrag(5);
    EXPECT_EQ(line->XValue(5), 40000.0);
    for (int i : {3, 4, 5})
        EXPECT_EQ(line->YValue(i), 8.0) << i;
    // Point 1 (end of section 0) dragged left past point 0: stops at 1 Hz,
    // and point 2 (start of section 1) moves with it.
    line->SetXValue(1, 0.5);
    line->SetYValue(1, 15.0);
    ch->OnLimitPointDrag(1);
    EXPECT_EQ(line->XValue(1), 1.0);
    EXPECT_EQ(line->XValue(2), 1.0);
    EXPECT_EQ(line->YValue(2), 15.0);
    // Point 2 dragged right past point 3 (50 Hz) stops there.
    line->SetXValue(2, 900.0);
    line->SetYValue(2, -3.0);
    ch->OnLimitPointDrag(2);
    EXPECT_EQ(line->XValue(2), 50.0);
    EXPECT_EQ(line->XValue(1), 50.0);
    EXPECT_EQ(line->YValue(1), 0.0);
    // Without a user frame (vibration modes) dragging does nothing.
    ch->UserFrame = nullptr;
    line->SetXValue(5, 100.0);
    ch->OnLimitPointDrag(5);
    EXPECT_EQ(line->XValue(5), 100.0);
}

// A click beside the limit line ends editing: drag tool off, markers hidden.
TEST_F(ChannelDisplay, ClickOutsideEndsEditing) {
    rig.ChooseMode(ModeFree);
    UseFrame();
    ch->DragTool->SetActive(true);
    ch->LimitLine->Pointer().Visible = true;
    ch->HandleChartClick(-500, -500);
    EXPECT_FALSE(ch->DragTool->Active());
    EXPECT_FALSE(ch->LimitLine->Pointer().Visible);
    EXPECT_EQ(ch->LimitLine->Count(), 6);
}

// One bar per band at the exact mid frequency labelled with the nominal
// one; values below the axis minimum give null bars, not clipped ones.
TEST_F(ChannelDisplay, BarsFromBandValues) {
    ch->ResetSeries();
    const std::size_t n = rig.form->MidFrequencies.size();
    ASSERT_GT(n, 3u);
    ASSERT_EQ(static_cast<std::size_t>(ch->RMSSeries->Count()), n);
    EXPECT_EQ(ch->RMSSeries->XValue(0), rig.form->MidFrequencies[0]);
    EXPECT_EQ(ch->RMSSeries->Labels(0), FloatToStr(rig.form->NominalFrequencies[0]));
    ch->Axis->SetMinMax(1.0, 1000.0);
    ch->SIMultiplier = 1.0;
    ch->UnitMultiplier = 10.0;
    ch->RMSValues.assign(n, 1.0);
    ch->RMSValues[1] = 0.05; // shows 0.5, below the axis
    ch->UpdateDisplay();
    EXPECT_EQ(ch->RMSSeries->YValue(0), 10.0);
    EXPECT_FALSE(ch->RMSSeries->IsNull(0));
    EXPECT_TRUE(ch->RMSSeries->IsNull(1));
    double rms = 0, peak = 0;
    ch->GetBandValues(0, rms, peak);
    EXPECT_EQ(rms, 10.0);
    EXPECT_EQ(peak, 0.0);
    ch->GetBandValues(static_cast<int>(n), rms, peak);
    EXPECT_EQ(rms, 0.0);
    // While the window changes its mode nothing is drawn.
    rig.form->ModeChanging = true;
    ch->RMSValues[0] = 3.0;
    ch->UpdateDisplay();
    EXPECT_EQ(ch->RMSSeries->YValue(0), 10.0);
    rig.form->ModeChanging = false;
}

// A new window shows channel 1's signal and limit pages; its axis shows
// values, not the bars' band labels.
TEST_F(ChannelDisplay, FirstChannelPagesAndAxisLabels) {
    for (TTabSheet* page : {ch->SignalPage, ch->LimitPage}) {
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->TabVisible());
        EXPECT_EQ(page->PageControl()->ActivePage(), page);
    }
    EXPECT_FALSE(rig.Channel(1)->SignalPage->TabVisible());
    EXPECT_EQ(ch->Axis->LabelStyle(), talValue);
}

// Each channel owns the n-th strip of the plot; its bars may reach up into
// the strips above, never below its own.
TEST_F(ChannelDisplay, StripsOfFourChannels) {
    for (int i = 0; i < 3; ++i)
        rig.AddChannel();
    ASSERT_EQ(rig.form->NumChannels, 4);
    FennicBandChannelT* last = rig.Channel(3);
    last->LayoutAxis();
    EXPECT_DOUBLE_EQ(last->Axis->StartPosition(), 75.0);
    EXPECT_DOUBLE_EQ(last->Axis->EndPosition(), 100.0);
    rig.Channel(1)->LayoutAxis();
    EXPECT_DOUBLE_EQ(rig.Channel(1)->Axis->StartPosition(), 25.0);
    EXPECT_DOUBLE_EQ(rig.Channel(1)->Axis->EndPosition(), 50.0);
}

// Overlapping labels of the vertical axis are left out, in either order.
TEST_F(ChannelDisplay, AxisLabelsNeverOverlap) {
    const int h = rig.form->Chart1->Canvas()->TextHeight("0");
    ASSERT_GT(h, 2);
    for (const std::vector<int>& ys : {std::vector<int>{10, 12, 40, 41, 80},
                                       std::vector<int>{80, 78, 40, 39, 10}}) {
        UnicodeString title = ch->Axis->Title().Caption;
        bool draw = true;
        ch->ThinAxisLabels(ch->Axis, title, 0, draw);
        std::vector<bool> drawn;
        for (int y : ys) {
            UnicodeString text = "1";
            bool d = true;
            ch->ThinAxisLabels(ch->Axis, text, y * h / 10, d);
            drawn.push_back(d);
        }
        EXPECT_EQ(drawn, (std::vector<bool>{true, false, true, false, true}));
    }
}

// Sensor texts: a missing sensor outside the acoustic mode, a sensor that
// is no microphone in it.
TEST_F(ChannelDisplay, SensorStatusTexts) {
    ch->UpdateSensorStatus();
    EXPECT_FALSE(ch->GetStatusText(0).IsEmpty());
    EXPECT_NE(ch->GetStatusText(0), "<kein Sensor>");
    rig.form->Mode = ModeAcoustic;
    ch->UpdateSensorStatus();
    EXPECT_EQ(ch->GetStatusText(0), "<kein Mikrofon>");
    rig.form->Mode = ModeVC;
    rig.inputs[0]->DisconnectSensor();
    ch->UpdateSensorStatus();
    EXPECT_EQ(ch->GetStatusText(0), "<kein Sensor>");
    EXPECT_FALSE(ch->GetInput24()->IsSensorConnected());
}

// A channel's settings copied to another keep everything but its colour.
TEST_F(ChannelDisplay, CopySettingsKeepsTheTargetColour) {
    rig.AddChannel();
    FennicBandChannelT* target = rig.Channel(1);
    Configure(ch, {"Peak 0=2", "RMS 0=1", "YMin 0=2", "YMax 0=500"});
    const TColor own = target->Color;
    ch->CopySettingsTo(target);
    EXPECT_EQ(target->Color, own);
    EXPECT_EQ(target->SignalFrame->GetPeakDetector(), 118);
    EXPECT_EQ(target->SignalFrame->GetRMSDetector(), 104);
    TStringList lines;
    target->GetConfiguration(&lines, -1);
    bool renumbered = false;
    for (int i = 0; i < lines.Count(); ++i)
        renumbered = renumbered || lines[i].Pos("Peak 1=2") == 1;
    EXPECT_TRUE(renumbered);
}

// "LEX,8h": LAeq + 10 lg(T / 8 h) with T since the detectors' last reset,
// on the bars and the peaks; no level and no peak while T is 0.
TEST(ExposureDisplay, LevelShiftedByExposureTime) {
    fennicband_rig::RigOptions o;
    o.microphones = true;
    o.sampleRate = 48000.0;
    FennicBandRig rig(o);
    rig.ChooseMode(ModeAcoustic);
    FennicBandChannelT* ch = rig.Channel(0);
    Configure(ch, {"AcousticCharacteristicRMS 0=12", "AcousticCharacteristicPeak 0=0"});
    ASSERT_TRUE(ch->ShowsExposure());
    ch->ResetSeries();
    const std::size_t n = rig.form->MidFrequencies.size();
    ch->Axis->SetMinMax(0.0, 200.0);
    ch->SIMultiplier = 1.0;
    ch->UnitMultiplier = 1.0;
    ch->RMSValues.assign(n, 1000.0); // 60 dB
    ch->RMSValues[2] = 10000.0;      // 80 dB, the peak
    ch->RMSFresh = true;
    rig.form->CheckBox_PeakFinderOn->SetChecked(true);
    rig.form->CheckBox_PeakFinderOnClick(rig.form->CheckBox_PeakFinderOn);
    ch->RMSFramesSinceReset = 0;
    ch->UpdateDisplay();
    EXPECT_TRUE(ch->RMSSeries->IsNull(0));
    EXPECT_TRUE(ch->Peaks.empty());
    // 2880 s: 10 dB below LAeq, on the bars and at the peak alike.
    ch->RMSFramesSinceReset = static_cast<long long>(2880.0 * rig.form->FrameRate);
    ch->UpdateDisplay();
    EXPECT_FALSE(ch->RMSSeries->IsNull(0));
    EXPECT_NEAR(ch->RMSSeries->YValue(0), 50.0, 1e-9);
    ASSERT_FALSE(ch->Peaks.empty());
    EXPECT_EQ(ch->Peaks.front().BandIndex, 2);
    EXPECT_NEAR(ch->Peaks.front().Amplitude, 70.0, 1e-9);
    ch->ResetSlowResults();
    EXPECT_EQ(ch->RMSFramesSinceReset, 0);
}

// A 1 kHz tone measured as "LEX,8h" for 30 s after settling: the bar, the
// peak label, the "Max. Bänder" row, the cursor value and the limit check
// all carry LAeq + 10 lg(30 s / 8 h).
TEST(ExposureDisplay, PeaksAndListsShowTheShiftedLevel) {
    fennicband_rig::RigOptions o;
    o.microphones = true;
    o.sampleRate = 40000.0; // the lowest the acoustic mode takes: 30 s cost least
    FennicBandRig rig(o);
    TForm_FennicBand* form = rig.form;
    rig.ChooseMode(ModeAcoustic);
    rig.ChooseBandWidth(1);
    fennicband_test::NarrowBands(form, 500.0, 2000.0);
    FennicBandChannelT* ch = rig.Channel(0);
    Configure(ch, {"AcousticCharacteristicRMS 0=12", "AcousticCharacteristicPeak 0=0"});
    form->CheckBox_PeakFinderOn->SetChecked(true);
    form->CheckBox_PeakFinderOnClick(form->CheckBox_PeakFinderOn);
    const double amplitude = 2.0; // Pa; A-weighting is 0 dB at 1 kHz
    rig.SetSine(0, amplitude, 1000.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.RunUntilSettled();
    rig.Run(30.0);
    const double laeq = 20.0 * std::log10(amplitude / std::sqrt(2.0) / 2e-5);
    const double lex = laeq + 10.0 * std::log10(30.0 / (8.0 * 3600.0));
    const double tolerance = 0.2;

    ch->UpdateDisplay();
    ch->UpdateBandLists();
    const int band = fennicband_test::BandNear(form, 1000.0);
    ASSERT_GE(band, 0);
    EXPECT_NEAR(ch->RMSSeries->YValue(band), lex, tolerance);
    double rms = 0.0, peak = 0.0;
    ch->GetBandValues(band, rms, peak);
    EXPECT_NEAR(rms, lex, tolerance);

    // The number after the last ": " of a shown text.
    auto number = [](const UnicodeString& text) {
        std::string s = text.ToUtf8();
        s = s.substr(s.rfind(": ") + 2);
        for (char& c : s)
            if (c == ',')
                c = '.';
        return std::stod(s);
    };
    ASSERT_FALSE(ch->Peaks.empty());
    EXPECT_EQ(ch->Peaks.front().BandIndex, band);
    EXPECT_NEAR(ch->Peaks.front().Amplitude, lex, tolerance);
    const UnicodeString label = ch->RMSSeries->Marks()->ItemOf(band).Text;
    ASSERT_GT(label.Pos("A: "), 0) << label.ToUtf8();
    EXPECT_NEAR(number(label), lex, tolerance);
    const auto& rows = form->PxDataGrid_PeakList->Channels(0)->Rows;
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().at(0), DoubleToHz(1000.0));
    EXPECT_NEAR(number(": " + rows.front().at(1)), lex, tolerance);

    auto* frame = new FakeLimitFrame(form, ch);
    ch->CurrentLimitFrame = frame;
    for (const double offset : {-1.0, 1.0}) {
        SCOPED_TRACE(offset);
        frame->Sections = {{20.0, lex + offset, 40000.0, lex + offset, 1}};
        frame->CheckState = -1;
        ch->CheckLimits();
        EXPECT_EQ(frame->CheckState, offset < 0.0 ? 1 : 0);
    }
}

} // namespace
