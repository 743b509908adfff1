// A data logger channel's values: characteristic values of sines from the
// scripted device against values worked out from the amplitude, scaling and
// dB display, the alarm condition with its delay, the per-sample scan, the
// pretrigger ring and the record-file header keys.
#include "TabrinRigSupport.h"

#include "TabrinAcousticFrame.h"
#include "TabrinAlarmFrame.h"
#include "TabrinSignalFrame.h"

#include "VAZEndpoint.h"
#include "Vr.h"
#include "VrExtra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tabrin_rig::TabrinRig;

class ChannelValuesTest : public ::testing::Test {
protected:
    TabrinChannel* Ch() { return rig.Channel(0); }
    TSignalFrame* Frame() { return Ch()->SignalFrame; }

    void SetLimits(double lo, double hi, double delay, bool outside = true) {
        TAlarmFrame* a = Ch()->AlarmFrame;
        a->VrNumEdit_LimitMin->SetValue(-1e9);
        a->VrNumEdit_LimitMax->SetValue(1e9);
        a->VrNumEdit_LimitMin->SetValue(lo);
        a->VrNumEdit_LimitMax->SetValue(hi);
        a->ComboBoxEx_AlarmLogic->SetItemIndex(outside ? 0 : 1);
        a->ComboBoxEx_AlarmLogicChange(nullptr);
        Ch()->UpdateLimits();
        Ch()->Delay = delay;
    }

    TabrinRig rig;
};

TEST_F(ChannelValuesTest, OverallValuesOfASine) {
    // 100 Hz lies a decade inside the default band of 10 Hz to 1 kHz. The
    // scripted front end's sine reaches about 1 % further up than down, so
    // single peaks get that much room; RMS and span are tighter.
    const double a = 5.0, f = 100.0;
    rig.SetSine(0, a, f);
    const struct {
        int parameter;
        double expected; // in SI units times the unit factor
        double tolerance;
    } cases[] = {
        {1, a, 0.015},     {2, a, 0.015},  {3, -a, 0.015}, {4, 2 * a, 0.01},
        {5, a / std::sqrt(2.0), 0.005}, {8, std::sqrt(2.0), 0.02},
        {9, a * a / std::sqrt(2.0), 0.02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        Frame()->ParameterCode = c.parameter;
        ASSERT_EQ(0, rig.SwitchOn());
        rig.Run(3.0);
        ASSERT_TRUE(Ch()->ValueValid);
        const double factor = c.parameter == 8 ? 1.0 : Frame()->GetValueFactor();
        EXPECT_NEAR(Ch()->Value, c.expected * factor, c.tolerance * std::fabs(c.expected * factor));
        EXPECT_FALSE(Ch()->ValueError);
        rig.SwitchOff();
    }
}

TEST_F(ChannelValuesTest, ScalingByPageAndDecibel) {
    const struct {
        int page;
        int parameter;
        bool decibel;
        double raw;
        double expected;
        bool error;
    } cases[] = {
        {0, 5, false, 2.0, 2.0, false},
        {0, 5, true, 10.0, 20.0, false},
        {0, 5, true, 0.0, 0.0, true},   // no level: the linear number is kept
        {0, 5, true, -3.0, -3.0, true},
        {0, 7, false, 0.25, 25.0, false},
        {0, 8, false, 1.5, 1.5, false},
        {0, 10, false, 5.0, 1.0, false},
        {2, 0, false, -5.0, 0.0, false}, // speeds never negative
        {3, 0, false, 2e-5, 0.0, false},
        {3, 0, false, 1.0, 20.0 * std::log10(1.0 / 2e-5), false},
        {3, 0, false, 1e-101, 0.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.page << "/" << c.parameter << "/" << c.raw);
        Frame()->PageIndex = c.page;
        Frame()->ParameterCode = c.parameter;
        Frame()->UnitFactor = 1.0;
        Frame()->PulseMultiplier = 1.0 / 60.0; // 1/min shows Hz
        Frame()->SpeedUnitIndex = 0;
        Frame()->Decibel = c.decibel;
        Ch()->RawValue = c.raw;
        Ch()->ScaleValue();
        EXPECT_NEAR(Ch()->Value, c.expected, 1e-9);
        EXPECT_EQ(Ch()->ValueError, c.error);
    }
    // A value without level shows the error text, not a number.
    Frame()->PageIndex = 0;
    Frame()->ParameterCode = 5;
    Frame()->Decibel = true;
    Ch()->RawValue = 0.0;
    Ch()->ValueValid = true;
    Ch()->ShowValue();
    EXPECT_EQ(Ch()->ValueLabel->Caption().ToUtf8(), "Fehler");
    Ch()->ResetValue();
    EXPECT_EQ(Ch()->ValueLabel->Caption().ToUtf8(), "--");
}

TEST_F(ChannelValuesTest, LevelBarFollowsLimitsAndAlarmState) {
    TAlarmFrame* a = Ch()->AlarmFrame;
    a->VrNumEdit_ExtendMin->SetValue(10.0);
    a->VrNumEdit_ExtendMax->SetValue(20.0);
    Ch()->LevelBar->SetValue(42.0);
    SetLimits(20.0, 120.0, 0.0);
    TVrPowerMeter* bar = Ch()->LevelBar;
    EXPECT_DOUBLE_EQ(bar->MinValue(), 10.0);
    EXPECT_DOUBLE_EQ(bar->MaxValue(), 140.0);
    EXPECT_DOUBLE_EQ(bar->Value(), 42.0) << "the position survives the new scale";
    EXPECT_DOUBLE_EQ(bar->Marker1.Position, 120.0);
    EXPECT_DOUBLE_EQ(bar->Marker2.Position, 20.0);
    EXPECT_DOUBLE_EQ(bar->Step(), 13.0);

    const struct {
        bool pending;
        bool fired;
        TColor colour;
    } cases[] = {{false, false, clLime}, {true, false, clYellow}, {true, true, clRed}};
    Frame()->PageIndex = 0;
    Frame()->ParameterCode = 5;
    Frame()->UnitFactor = 1.0;
    Frame()->Decibel = false;
    for (const auto& c : cases) {
        Ch()->AlarmPending = c.pending;
        Ch()->AlarmFired = c.fired;
        Ch()->RawValue = 55.5;
        Ch()->ValueValid = true;
        Ch()->ShowValue();
        EXPECT_EQ(bar->FillColor, c.colour);
        EXPECT_DOUBLE_EQ(bar->Value(), 55.5);
        EXPECT_EQ(Ch()->ValueLabel->Caption().ToUtf8(), "55.500");
    }
}

TEST_F(ChannelValuesTest, AlarmDelayAndLogic) {
    rig.form->NumericRate = 4.0f; // 0.25 s per value
    const struct {
        bool outside;
        double delay;
        std::vector<double> values;
        std::vector<int> states;
    } cases[] = {
        // Outside the band 0 .. 10: the first value breaking it counts 0.25 s
        // and is pending, the second covers the delay; any value inside resets.
        {true, 0.5, {5, 11, 12, 13, 5, 11}, {0, 1, 2, 2, 0, 1}},
        {true, 0.75, {11, 12, 5, 11, 12, 13}, {1, 1, 0, 1, 1, 2}},
        // A zero delay fires with the first value; a value on a limit is inside.
        {true, 0.0, {10, 0, -1, 10}, {0, 0, 2, 0}},
        // Inside the band.
        {false, 0.5, {11, 5, 5, 10}, {0, 1, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        SetLimits(0.0, 10.0, c.delay, c.outside);
        Ch()->ClearAlarm();
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            Ch()->Value = c.values[i];
            Ch()->ApplyValueAlarm();
            EXPECT_EQ(Ch()->GetAlarmState(), c.states[i]) << "value " << i;
        }
    }
}

TEST_F(ChannelValuesTest, SampleScanStopsAtTheFiringSampleAndNeverPastTheFrame) {
    rig.form->ValueRate = 1000.0;
    SetLimits(-1.0, 1.0, 0.002);
    const std::vector<float> samples = {0.f, 2.f, 0.f, 3.f, 3.f, 3.f, 3.f, 0.f};
    Ch()->FrameData = samples.data();
    Ch()->FrameCount = static_cast<int>(samples.size());
    Ch()->ThresholdHigh = 1.0f;
    Ch()->ThresholdLow = -1.0f;
    Ch()->ScanIndex = 0;
    Ch()->ClearAlarm();
    // Sample by sample, as the window does for the combined alarm.
    std::vector<int> states;
    for (int i = 0; i < 8 && !Ch()->AlarmFired; ++i) {
        Ch()->ScanSignalAlarm(1);
        states.push_back(Ch()->GetAlarmState());
    }
    EXPECT_EQ(states, (std::vector<int>{0, 1, 0, 1, 2}));
    EXPECT_EQ(Ch()->ScanIndex, 4) << "names the sample at which the alarm fired";

    // A count beyond the frame stops at its end.
    Ch()->ScanIndex = 0;
    Ch()->ClearAlarm();
    Ch()->Delay = 100.0;
    Ch()->ScanSignalAlarm(1000);
    EXPECT_EQ(Ch()->ScanIndex, Ch()->FrameCount);
    EXPECT_EQ(Ch()->GetAlarmState(), 0) << "the last sample is inside";

    // On the tacho page the frame holds 16-bit words: no sample scan.
    Ch()->SignalFrame->PageIndex = TabrinChannel::PageSpeed;
    Ch()->ScanIndex = 0;
    Ch()->ScanSignalAlarm(4);
    EXPECT_EQ(Ch()->ScanIndex, 0);
    Ch()->SignalFrame->PageIndex = TabrinChannel::PageOverall;

    // The tacho scan counts whole frames.
    Ch()->ClearAlarm();
    Ch()->Violation = true;
    Ch()->Delay = 0.01;
    Ch()->ScanTachoAlarm(5);
    EXPECT_EQ(Ch()->GetAlarmState(), 1);
    Ch()->ScanTachoAlarm(5);
    EXPECT_EQ(Ch()->GetAlarmState(), 2);
    Ch()->Violation = false;
    Ch()->ScanTachoAlarm(5);
    EXPECT_EQ(Ch()->GetAlarmState(), 0);
}

TEST_F(ChannelValuesTest, SignalFramesInDecibelUseRawThresholds) {
    const double a = 4.0;
    rig.SetSine(0, a, 100.0);
    rig.form->signalsMode = 1;
    Frame()->PageIndex = 0;
    Frame()->UnitFactor = 1.0;
    Frame()->Decibel = true;
    // Upper limit 6 dB below the amplitude: the frame breaks it.
    const double limit = 20.0 * std::log10(a / 2.0);
    SetLimits(-40.0, limit, 0.0);
    ASSERT_EQ(0, Ch()->SwitchOn());
    for (int i = 0; i < 8; ++i)
        rig.AcquisitionPass();
    ASSERT_EQ(0, Ch()->ProcessSignal(Ch()->SignalEndpoint));
    const double c = Ch()->SignalEndpoint->GetSIMultiplier();
    EXPECT_NEAR(Ch()->ThresholdHigh, std::pow(10.0, limit / 20.0) / c, 1e-3 / c);
    EXPECT_NEAR(Ch()->ThresholdLow, std::pow(10.0, -40.0 / 20.0) / c, 1e-3 / c);
    EXPECT_TRUE(Ch()->Violation);
    Ch()->ScaleValue();
    EXPECT_NEAR(Ch()->Value, 20.0 * std::log10(a), 0.2) << "level of the larger extreme";
    Ch()->ScanSignalAlarm(Ch()->FrameCount);
    EXPECT_TRUE(Ch()->AlarmFired);

    // No samples: nothing to process; a foreign endpoint is refused.
    EXPECT_EQ(-100, Ch()->ProcessSignal(Ch()->ValueEndpoint));
    EXPECT_EQ(-100, Ch()->ProcessValue(Ch()->SignalEndpoint));
}

TEST_F(ChannelValuesTest, PretriggerRingFillsOncePerPass) {
    rig.form->pretriggerTime = 5.0;
    rig.form->ValueRate = 4.0;
    rig.form->signalsMode = 0;
    Ch()->PreparePretrigger();
    ASSERT_EQ(Ch()->PreLength, 21);
    Ch()->PreFilling = true;
    std::vector<int> percents;
    for (int i = 0; i < 21; ++i) {
        Ch()->Value = i;
        Ch()->StorePretrigger();
        percents.push_back(Ch()->PrePercent);
    }
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100) << "full at the last entry of the first pass";
    EXPECT_FALSE(Ch()->PreFilling);
    EXPECT_EQ(Ch()->PreCount, 0);
    Ch()->Value = 99;
    Ch()->StorePretrigger();
    EXPECT_EQ(Ch()->PreValues[0], 99.0);
    EXPECT_EQ(Ch()->PreCount, 1);

    // An absurd pretrigger is refused, not allocated.
    rig.form->pretriggerTime = 1e12;
    Ch()->PreparePretrigger();
    EXPECT_EQ(Ch()->PreLength, 0);
}

// The frequency weightings of IEC 61672-1 from their defining poles, in dB.
double WeightingA(double f) {
    const double f2 = f * f;
    const double r = 12194.0 * 12194.0 * f2 * f2 /
                     ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) *
                      (f2 + 12194.0 * 12194.0));
    return 20.0 * std::log10(r) + 2.0;
}
double WeightingC(double f) {
    const double f2 = f * f;
    const double r = 12194.0 * 12194.0 * f2 / ((f2 + 20.6 * 20.6) * (f2 + 12194.0 * 12194.0));
    return 20.0 * std::log10(r) + 0.062;
}

TEST(ChannelAcousticTest, WeightedLevelsOfSines) {
    tabrin_rig::RigOptions options;
    options.microphones = true;
    TabrinRig rig(options);
    TabrinChannel* ch = rig.Channel(0);
    TSignalFrame* f = ch->SignalFrame;
    ASSERT_NE(f->Frame_Acoustic, nullptr);
    f->PageControl_Signal->SetActivePageIndex(TabrinChannel::PageAcoustic);
    f->ActivatePage();
    ASSERT_EQ(f->PageIndex, TabrinChannel::PageAcoustic);
    ASSERT_TRUE(ch->HasSuitableSensor());

    auto row = [&](const char* name) {
        for (const auto& r : f->Frame_Acoustic->Table())
            if (r.Name.ToUtf8() == name)
                return r.Node;
        return static_cast<TTreeNode*>(nullptr);
    };
    const double p = 1.0; // Pa amplitude: 90.97 dB unweighted RMS
    const double lin = 20.0 * std::log10(p / std::sqrt(2.0) / 2e-5);
    const struct {
        const char* row;
        double frequency;
        double expected;
    } cases[] = {
        {"LAeq", 1000.0, lin + WeightingA(1000.0)}, {"LAeq", 100.0, lin + WeightingA(100.0)},
        {"LAeq", 4000.0, lin + WeightingA(4000.0)}, {"LCeq", 100.0, lin + WeightingC(100.0)},
        {"LCeq", 4000.0, lin + WeightingC(4000.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.row << " " << c.frequency);
        TTreeNode* node = row(c.row);
        ASSERT_NE(node, nullptr);
        f->Frame_Acoustic->cxTreeList_ParamsFocusedNodeChanged(nullptr, node);
        rig.SetSine(0, p, c.frequency);
        ASSERT_EQ(0, rig.SwitchOn());
        rig.Run(3.0);
        ASSERT_TRUE(ch->ValueValid);
        EXPECT_FALSE(ch->ValueError);
        EXPECT_NEAR(ch->Value, c.expected, 0.3);
        rig.SwitchOff();
    }
}

std::vector<std::string> HeaderLines(TabrinChannel* ch, int& count) {
    std::ostringstream out;
    ch->WriteHeaderKeys(out, "\r\n", count);
    std::vector<std::string> lines;
    const std::string text = out.str();
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> Keys(const std::vector<std::string>& lines) {
    std::vector<std::string> keys;
    for (const std::string& line : lines)
        keys.push_back(line.substr(0, line.find('=')));
    return keys;
}

TEST_F(ChannelValuesTest, HeaderKeysByPage) {
    SetLimits(-2.5, 7.5, 0.0);
    const std::vector<std::string> common = {"UnitName_1", "LimitMax_1", "LimitMin_1", "UpperAdd_1",
                                             "LowerAdd_1"};
    auto with = [&](std::vector<std::string> keys) {
        keys.insert(keys.end(), common.begin(), common.end());
        return keys;
    };
    const struct {
        int page;
        std::vector<std::string> keys;
    } cases[] = {
        {0, with({"InputID_1", "InputName_1", "Sensor_1", "Measurand_1", "MeasurandName_1", "Unit_1",
                  "Parameter_1", "ParameterName_1", "Stat_1", "StatName_1", "fmin_1", "fmax_1"})},
        {1, with({"InputID_1", "InputName_1", "DInputID_1", "Measurand_1", "MeasurandName_1",
                  "Unit_1", "Parameter_1", "ParameterName_1", "OrderN_1", "OrderD_1"})},
        {2, with({"DInputID_1", "Measurand_1", "MeasurandName_1", "Unit_1", "Parameter_1",
                  "ParameterName_1"})},
        {3, common},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        Frame()->PageIndex = c.page;
        int count = 3;
        const std::vector<std::string> lines = HeaderLines(Ch(), count);
        EXPECT_EQ(Keys(lines), c.keys);
        EXPECT_EQ(count, 3 + static_cast<int>(c.keys.size()));
        EXPECT_EQ(lines[lines.size() - 4], "LimitMax_1=7.5");
        EXPECT_EQ(lines[lines.size() - 3], "LimitMin_1=-2.5");
    }
    Frame()->PageIndex = 0;
    int count = 0;
    const std::vector<std::string> lines = HeaderLines(Ch(), count);
    EXPECT_EQ(lines[0], "InputID_1=" + rig.InputID(0).ToUtf8());
    EXPECT_EQ(lines[6], "Parameter_1=5");
    EXPECT_EQ(lines[7], "ParameterName_1=Echter Effektivwert");
}

} // namespace
