// The channel's 2D display: the series filled from the shown history entry
// (points per display step, hold point, parked surplus points, dB and phase
// range), the cleared display, the half-value-width bands, the axis split,
// the status bar texts, the input texts and the limit check of the shown
// spectrum.
#include "Fennic3DRigSupport.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "ComboBoxWithIndex.h"
#include "FennicSignalFrames.h"
#include "StdCtrls.h"
#include "VAZInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace {

using fennic3d_rig::Fennic3DRig;

// A channel whose history holds one entry of 64 lines 1 Hz apart; line i has
// magnitude i + 1 at phase phaseDegrees.
struct DisplayRig {
    Fennic3DRig rig;
    Fennic3DChannel* channel = nullptr;
    FFTDataT* entry = nullptr;

    explicit DisplayRig(double phaseDegrees = 0.0) {
        channel = rig.Channel();
        channel->History.Rebuild(1, channel, nullptr);
        channel->History.Allocate(1.0, 64);
        entry = channel->History.Entry(0);
        entry->filled = true;
        const double p = phaseDegrees * M_PI / 180.0;
        auto points = entry->data->Points();
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = std::polar(static_cast<float>(i + 1), static_cast<float>(p));
        channel->UnitFactor = 1.0;
        channel->AmplitudeFactor = 1.0;
        channel->SIMultiplier = 1.0;
        channel->DBDisplay = false;
        channel->PhaseRange = 0;
        rig.form->rectifierFactor = 1.0;
        rig.form->peakListActive = false;
        rig.form->hzToUnit = 1.0;
        rig.form->unitToHz = 1.0;
    }

    void Fill(double lo, double hi, double step) {
        rig.form->frequencyAxis->SetMinMax(lo, hi);
        rig.form->displayResolution = step;
        channel->UpdateSpectrumSeries();
    }
    TFastLineSeries* Amplitude() const { return channel->SpectrumSeries; }
    TFastLineSeries* Phase() const { return channel->PhaseSeries; }
};

TEST(Fennic3DChannelDisplay, SeriesHoldOneOrTwoPointsPerDisplayStep) {
    struct Case {
        const char* name;
        double lo, hi, step;
        int points;
        double firstX, firstY, secondY;
    };
    const Case cases[] = {
        // One line per step: 11 positions and the closing point at 21 Hz.
        {"one line per step", 10, 20, 1, 12, 10, 11, 12},
        // Two lines per step: maximum then minimum at the same x; the last
        // step holds line 20 alone.
        {"two lines per step", 10, 20, 2, 12, 10, 12, 11},
        // Lines end at 63 Hz: one hold point at 64 Hz, then none, no closing.
        {"range beyond the lines", 50, 80, 1, 15, 50, 51, 52},
    };
    for (const Case& c : cases) {
        DisplayRig d;
        d.Fill(c.lo, c.hi, c.step);
        ASSERT_EQ(d.Amplitude()->Count(), c.points) << c.name;
        EXPECT_EQ(d.Phase()->Count(), c.points) << c.name;
        EXPECT_DOUBLE_EQ(d.Amplitude()->XValue(0), c.firstX) << c.name;
        EXPECT_NEAR(d.Amplitude()->YValue(0), c.firstY, 1e-4) << c.name;
        EXPECT_NEAR(d.Amplitude()->YValue(1), c.secondY, 1e-4) << c.name;
    }
    DisplayRig d;
    d.Fill(50, 80, 1);
    // The hold point repeats the last line's value at the first empty step.
    EXPECT_DOUBLE_EQ(d.Amplitude()->XValue(14), 64.0);
    EXPECT_NEAR(d.Amplitude()->YValue(14), 64.0, 1e-4);
}

TEST(Fennic3DChannelDisplay, ShorterFillParksSurplusPointsAtTheClosingPosition) {
    DisplayRig d;
    d.Fill(50, 80, 1);
    ASSERT_EQ(d.Amplitude()->Count(), 15);
    d.Fill(10, 20, 1);
    // Nothing deleted: 12 new points, the last three parked at 21 Hz with
    // the closing values (line 20, magnitude 21).
    ASSERT_EQ(d.Amplitude()->Count(), 15);
    for (int i = 12; i < 15; ++i) {
        EXPECT_DOUBLE_EQ(d.Amplitude()->XValue(i), 21.0) << i;
        EXPECT_NEAR(d.Amplitude()->YValue(i), 21.0, 1e-4) << i;
        EXPECT_DOUBLE_EQ(d.Phase()->XValue(i), 21.0) << i;
    }
}

TEST(Fennic3DChannelDisplay, AmplitudeScaleDbAndFrequencyUnit) {
    DisplayRig d;
    d.channel->AmplitudeFactor = 2.0;
    d.rig.form->rectifierFactor = 1.5;
    d.Fill(10, 20, 1);
    EXPECT_NEAR(d.Amplitude()->YValue(0), 11.0 * 3.0, 1e-3);
    d.channel->DBDisplay = true;
    d.Fill(10, 20, 1);
    EXPECT_NEAR(d.Amplitude()->YValue(0), 20.0 * std::log10(33.0), 1e-4);
    // In 1/min the axis shows 600 .. 1200 for the lines 10 .. 20 Hz.
    d.channel->DBDisplay = false;
    d.rig.form->hzToUnit = 60.0;
    d.rig.form->unitToHz = 1.0 / 60.0;
    d.Fill(600, 1200, 1);
    EXPECT_NEAR(d.Amplitude()->XValue(0), 600.0, 1e-6);
    EXPECT_NEAR(d.Amplitude()->YValue(0), 33.0, 1e-3);
}

TEST(Fennic3DChannelDisplay, PhaseRangesAndTheirCycle) {
    struct Case {
        int range;
        double phase;
    };
    for (const Case c : {Case{0, -90.0}, Case{1, 270.0}, Case{2, -90.0}}) {
        DisplayRig d(-90.0);
        d.channel->PhaseRange = c.range;
        d.Fill(10, 20, 1);
        EXPECT_NEAR(d.Phase()->YValue(0), c.phase, 1e-3) << "range " << c.range;
        EXPECT_NEAR(d.Phase()->YValue(5), c.phase, 1e-3) << "range " << c.range;
    }
    DisplayRig d;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        d.channel->NextPhaseRange();
        seen.push_back(d.channel->PhaseRange);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
}

TEST(Fennic3DChannelDisplay, AutoScaleShowsTheShownSpectrum) {
    {
        // Nothing shown: the axis stays.
        Fennic3DRig rig;
        rig.Channel()->ValueAxis->SetMinMax(2, 3);
        rig.Channel()->AutoScaleAmplitude();
        EXPECT_DOUBLE_EQ(rig.Channel()->ValueAxis->Minimum(), 2);
        EXPECT_DOUBLE_EQ(rig.Channel()->ValueAxis->Maximum(), 3);
    }
    DisplayRig d;
    d.Fill(10, 20, 1);
    d.channel->AutoScaleAmplitude();
    const double plain = d.channel->ValueAxis->Maximum();
    EXPECT_LE(d.channel->ValueAxis->Minimum(), 11.0);
    EXPECT_GE(plain, 21.0);
    // Room above the data for the peak marks.
    d.rig.form->peakListActive = true;
    d.channel->ValueRange = AxisDataRangeT();
    d.channel->ValueRange.anchor = 1;
    d.channel->AutoScaleAmplitude();
    EXPECT_GE(d.channel->ValueAxis->Maximum(), plain);
    EXPECT_GE(d.channel->ValueRange.max, 21.0 + 0.15 * 10.0);
}

TEST(Fennic3DChannelDisplay, ClearDisplayLeavesTwoPointsAndNoPeaks) {
    DisplayRig d;
    d.Fill(10, 20, 1);
    d.channel->Peaks.resize(3);
    d.channel->ClearDisplay();
    for (TFastLineSeries* series : {d.Amplitude(), d.Phase()}) {
        ASSERT_EQ(series->Count(), 2);
        EXPECT_DOUBLE_EQ(series->XValue(0), 0.0);
        EXPECT_DOUBLE_EQ(series->XValue(1), 100000.0);
        EXPECT_DOUBLE_EQ(series->YValue(1), 0.0);
    }
    EXPECT_TRUE(d.channel->Peaks.empty());
    EXPECT_FALSE(d.Amplitude()->Marks()->Visible);
}

TEST(Fennic3DChannelDisplay, BandsFollowThePeaksWhileTheBoxIsTicked) {
    DisplayRig d;
    TForm_Fennic3D* form = d.rig.form;
    if (form->CheckBox_DrawHW == nullptr)
        form->CheckBox_DrawHW = new TCheckBox(form);
    ASSERT_EQ(d.channel->Bands.size(), 20u);
    auto active = [&] {
        int n = 0;
        for (TColorBandTool* band : d.channel->Bands)
            n += band->Active() ? 1 : 0;
        return n;
    };
    form->hzToUnit = 60.0;
    // The box's handler redraws, which searches the peaks again: the
    // peaks are set after each tick.
    auto setPeaks = [&] {
        d.channel->Peaks.assign(20, PeakDataT{});
        for (std::size_t i = 0; i < 20; ++i) {
            d.channel->Peaks[i].lowerEdge = static_cast<float>(i);
            d.channel->Peaks[i].upperEdge = static_cast<float>(i) + 0.5f;
        }
    };
    form->CheckBox_DrawHW->SetChecked(false);
    setPeaks();
    d.channel->ShowBandwidthBands();
    EXPECT_EQ(active(), 0) << "box unticked";
    form->CheckBox_DrawHW->SetChecked(true);
    setPeaks();
    d.channel->ShowBandwidthBands();
    EXPECT_EQ(active(), 20);
    EXPECT_DOUBLE_EQ(d.channel->Bands[3]->StartValue, 180.0);
    EXPECT_DOUBLE_EQ(d.channel->Bands[3]->EndValue, 210.0);
    d.channel->Peaks.resize(3);
    d.channel->ShowBandwidthBands();
    EXPECT_EQ(active(), 3);
    d.channel->HideBandwidthBands();
    EXPECT_EQ(active(), 0);
}

TEST(Fennic3DChannelDisplay, SplitPositionDecidesZoomGridAndSeries) {
    DisplayRig d;
    Fennic3DChannel* ch = d.channel;
    d.rig.form->CheckBox_YGridFine->SetChecked(true);
    ch->ValueAxis->SetStartPosition(50);
    ch->ApplyAxisSplit();
    EXPECT_FALSE(ch->ValueNavigator->zoom_enabled);
    EXPECT_FALSE(ch->PhaseNavigator->zoom_enabled);
    EXPECT_FALSE(ch->ValueAxis->Grid.Visible);
    EXPECT_FALSE(ch->PhaseAxis->Grid.Visible);
    EXPECT_TRUE(ch->ValueAxis->MinorGrid.Visible);
    EXPECT_FALSE(ch->PhaseAxis->MinorGrid.Visible);

    ch->PhaseAxis->SetEndPosition(100);
    ch->ArrangeZoomButtons();
    EXPECT_FALSE(ch->SpectrumSeries->Active());
    EXPECT_TRUE(ch->PhaseSeries->Active());
    ch->PhaseAxis->SetEndPosition(0);
    ch->ArrangeZoomButtons();
    EXPECT_TRUE(ch->SpectrumSeries->Active());
    EXPECT_FALSE(ch->PhaseSeries->Active());
}

TEST(Fennic3DChannelDisplay, AmplitudeKindSetsFactorAndStatusText) {
    struct Case {
        int kind;
        double factor;
        const char* text;
    };
    const Case cases[] = {{0, std::sqrt(2.0), "Spitz."},
                          {1, 1.0, "Eff."},
                          {2, 2.0 * std::sqrt(2.0), "SpSp."}};
    DisplayRig d;
    TStatusPanel* panel = d.channel->StatusBar->Panels()->Items(3);
    for (const Case& c : cases) {
        d.channel->SetAmplitudeMode(c.kind);
        EXPECT_DOUBLE_EQ(d.channel->AmplitudeFactor, c.factor) << c.kind;
        EXPECT_EQ(panel->Text().ToUtf8(), c.text) << c.kind;
    }
    d.channel->SetAmplitudeMode(3);
    EXPECT_DOUBLE_EQ(d.channel->AmplitudeFactor, 2.0 * std::sqrt(2.0));
    EXPECT_EQ(panel->Text().ToUtf8(), "SpSp.");
}

TEST(Fennic3DChannelDisplay, SensorStatusNamesTheSensor) {
    DisplayRig d;
    d.channel->UpdateSensorStatus();
    const std::string text = d.channel->StatusBar->Panels()->Items(0)->Text().ToUtf8();
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, "<kein Sensor>");
    // An accelerometer is no microphone for the acoustics mode.
    d.rig.form->mode = Fennic3DChannel::ModeAcoustics;
    d.channel->UpdateSensorStatus();
    EXPECT_EQ(d.channel->StatusBar->Panels()->Items(0)->Text().ToUtf8(), "<kein Mikrofon>");
}

TEST(Fennic3DChannelDisplay, LimitCheckOfTheShownSpectrum) {
    struct Case {
        const char* name;
        std::vector<LimitRowT> rows;
        bool dB = false;
        double amplitudeFactor = 1.0;
        bool logarithmic = false;
        double hzToUnit = 1.0;
        bool exceeded = false;
    };
    // Lines 10 .. 20 Hz carry 11 .. 21.
    const double dB20 = 20.0 * std::log10(20.0);
    const double dB22 = 20.0 * std::log10(22.0);
    const Case cases[] = {
        {"no rows", {}, false, 1.0, false, 1.0, false},
        {"level below the top line", {{10, 20, 20, 20, true}}, false, 1.0, false, 1.0, true},
        {"level above every line", {{10, 21.5, 20, 21.5, true}}, false, 1.0, false, 1.0, false},
        {"switched-off row", {{10, 1, 20, 1, false}}, false, 1.0, false, 1.0, false},
        {"dB row below", {{10, dB20, 20, dB20, true}}, true, 1.0, false, 1.0, true},
        {"dB row above", {{10, dB22, 20, dB22, true}}, true, 1.0, false, 1.0, false},
        {"scaled row below", {{10, 40, 20, 40, true}}, false, 2.0, false, 1.0, true},
        {"scaled row above", {{10, 44, 20, 44, true}}, false, 2.0, false, 1.0, false},
        {"vertical row tests one line", {{30, 10, 30, 30.5, true}}, false, 1.0, false, 1.0, true},
        {"vertical row above its line", {{30, 10, 30, 31.5, true}}, false, 1.0, false, 1.0, false},
        {"log row from 0 tests inner lines against 0",
         {{10, 0, 20, 1e6, true}}, false, 1.0, true, 1.0, true},
        // Rows are in Hz whatever unit the axis shows.
        {"1/min display", {{10, 20, 20, 20, true}}, false, 1.0, false, 60.0, true},
        {"1/min display above", {{10, 21.5, 20, 21.5, true}}, false, 1.0, false, 60.0, false},
    };
    // One window for all cases: each sets every input the check reads, and
    // the check changes nothing.
    DisplayRig d;
    for (const Case& c : cases) {
        d.channel->DBDisplay = c.dB;
        d.channel->AmplitudeFactor = c.amplitudeFactor;
        d.rig.form->hzToUnit = c.hzToUnit;
        d.rig.form->unitToHz = 1.0 / c.hzToUnit;
        d.channel->ValueNavigator->constraints = c.logarithmic
                                                     ? d.rig.form->amplitudeConstraintsLog.get()
                                                     : d.rig.form->amplitudeConstraintsLin.get();
        EXPECT_EQ(d.channel->CheckLimits(c.rows), c.exceeded) << c.name;
    }
    // Without a limit table (the next stage brings it) nothing is exceeded.
    DisplayRig fresh;
    EXPECT_FALSE(fresh.channel->CheckLimits());
}

} // namespace

// The channel's input names it in the status bar and in the trigger-source
// list ("1 - " and the input, the leading item "In: " and the input); a
// change of another input only refills the input box.
TEST(Fennic3DChannelDisplay, InputTextsInStatusBarAndTriggerList) {
    DisplayRig d;
    Fennic3DChannel* channel = d.channel;
    TComboBox* box = channel->GetSignalFrame()->ComboBox_Inputs;
    ASSERT_NE(box, nullptr);
    VAZInput* own = channel->AnalogInput();
    VAZInput* other = d.rig.inputs[1].get();
    ASSERT_NE(own, other);
    TComboBoxWithIndex* trigger = d.rig.form->ComboBoxWithIndex_Trigger;
    TStatusPanel* panel = channel->StatusBar->Panels()->Items(1);
    ASSERT_NE(trigger->GetItem(0, 0), nullptr);
    ASSERT_NE(trigger->GetItem(0, 1), nullptr);
    const std::string leading = trigger->GetItem(0, 0)->Text.ToUtf8();
    const std::string item = trigger->GetItem(0, 1)->Text.ToUtf8();

    // The texts take what the box showed before its refill.
    box->Items()->Clear();
    box->Items()->Add("vorher");
    box->SetItemIndex(0);
    panel->SetText("Gerät");
    channel->UpdateInputStatus(other);
    EXPECT_EQ(panel->Text().ToUtf8(), "Gerät");
    EXPECT_EQ(trigger->GetItem(0, 0)->Text.ToUtf8(), leading);
    EXPECT_EQ(trigger->GetItem(0, 1)->Text.ToUtf8(), item);

    const std::string shown = box->Text().ToUtf8();
    EXPECT_EQ(shown, channel->GetInput24()->GetInputDescription(own).ToUtf8());
    channel->UpdateInputStatus(own);
    EXPECT_EQ(panel->Text().ToUtf8(), shown);
    EXPECT_EQ(trigger->GetItem(0, 1)->Text.ToUtf8(), "1 - " + shown);
    EXPECT_EQ(trigger->GetItem(0, 0)->Text.ToUtf8(), "In: " + shown);
}
