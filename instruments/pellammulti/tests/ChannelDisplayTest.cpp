// What the base channel and the human vibration channels show in the axis
// controls: gain box and gain text, k text, value texts of crest factor,
// MTVV and VDV, sensor and unit, the colours of idle and running axes, and
// which result values a reset clears.
#include "ChannelRig.h"
#include "Pellam2631Channel.h"

#include "Formathelper.h"
#include "Frame_Config_Sensors.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ChannelDisplayRig = channel_rig::ChannelRigT<Pellam2631Channel>;

UnicodeString ChannelDisplayPanel(TStatusBar* bar, int panel) {
    return bar->Panels()->Items(panel)->Text();
}

TEST(ChannelDisplayTest, ValueTextsOfCrestFactorMtvvAndVdv) {
    struct Case {
        double value;
        const char* crest;
        const char* mtvv;
        const char* vdv;
    } cases[] = {
        {0.0, "0.0", "0.00", "0.00"},
        {0.004, "0.0", "<0.01", "<0.01"},
        {0.01, "0.0", "0.01", "0.01"},
        {1.414, "1.4", "1.41", "1.41"},
        {9.96, "10.0", "9.96", "9.96"},
        {10.0, "10", "10.0", "10.0"},
        {99.5, ">99", "99.5", "99.5"},
        {100.0, ">99", "100", "100"},
        {999.0, ">99", "999", "999"},
        // Three digits of 999.5 need a fourth place: the general form.
        {999.5, ">99", ">999", "1E3"},
        {1000.5, ">99", ">999", "1001"},
        {12345.4, ">99", ">999", "12345"},
        {999999.0, ">99", ">999", "999999"},
        {999999.5, ">99", ">999", ">999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PellamVibrationChannel::CrestFactorText(c.value).ToUtf8(), c.crest);
        EXPECT_EQ(PellamVibrationChannel::MtvvText(c.value).ToUtf8(), c.mtvv);
        EXPECT_EQ(PellamVibrationChannel::VdvText(c.value).ToUtf8(), c.vdv);
    }
}

TEST(ChannelDisplayTest, GainBoxAndGainText) {
    ChannelDisplayRig rig({160, 8000.0, 10.0});
    Pellam2631Channel& ch = rig.channel();
    ASSERT_EQ(ch.ComboBox_Gains->Items()->Count(), 4);
    EXPECT_EQ(ch.ComboBox_Gains->Items()->Strings(0), "V :       1");
    EXPECT_EQ(ch.ComboBox_Gains->Items()->Strings(3), "V : Auto");
    VAZInput* input = rig.inputs[0].get();
    ASSERT_EQ(ch.EngineInput(), input);
    // Entry 2 is the factor 100.
    ch.ComboBox_Gains->SetItemIndex(2);
    ASSERT_EQ(ch.ChangeGain(ch.ComboBox_Gains), 0);
    EXPECT_EQ(input->GetGain(), 2);
    EXPECT_EQ(ChannelDisplayPanel(ch.StatusBar_Settings, 2), "V:100");
    // "Auto" is gain index 4: automatic ranging.
    ch.ComboBox_Gains->SetItemIndex(3);
    ASSERT_EQ(ch.ChangeGain(ch.ComboBox_Gains), 0);
    EXPECT_TRUE(input->IsAutoRanged());
    // The auto-range notice selects "Auto" and leaves the gain text.
    ch.StatusBar_Settings->Panels()->Items(2)->SetText("unchanged");
    EXPECT_EQ(ch.OnAutoRangeChanged(input), 0);
    EXPECT_EQ(ch.ComboBox_Gains->ItemIndex(), 3);
    EXPECT_EQ(ChannelDisplayPanel(ch.StatusBar_Settings, 2), "unchanged");
    // Notices of another axis' input change nothing.
    EXPECT_EQ(ch.OnGainChanged(rig.inputs[1].get()), -100);
    EXPECT_EQ(ch.CheckOverload(rig.inputs[1].get()), -100);
    EXPECT_EQ(ch.UpdateSensorText(rig.inputs[1].get()), -100);
}

TEST(ChannelDisplayTest, WithoutAnInputTheGainStaysUnshown) {
    ChannelDisplayRig rig({160, 8000.0, 10.0});
    // Axis Y of a fresh window, its input forgotten.
    Pellam2631Channel* ch = rig.window->Axis(1);
    ch->GetInput24()->ClearInput();
    ch->StatusBar_Settings->Panels()->Items(2)->SetText("");
    EXPECT_EQ(ch->ChangeGain(ch->ComboBox_Gains), -105);
    EXPECT_EQ(ch->ConnectToActiveInput(), -105);
    EXPECT_EQ(ch->UpdateSensorInfo(), 0);
    EXPECT_TRUE(ChannelDisplayPanel(ch->StatusBar_Settings, 2).IsEmpty());
}

TEST(ChannelDisplayTest, WeightingAndKText) {
    ChannelDisplayRig rig({160, 8000.0, 10.0});
    Pellam2631Channel& ch = rig.channel();
    struct Case {
        int weighting;
        double k;
        const char* weightingText;
        const char* kText;
    } cases[] = {
        {8, 1.4, "Wk", "k: 1.400"}, {3, 1.0, "Wd", "k: 1.000"}, {0, 0.0, "ung.", ""},
        {9, 12.5, "Wm", "k: 12.50"}, {2, 0.043, "Wc", "k: 0.043"},
    };
    for (const Case& c : cases) {
        ch.Weighting = c.weighting;
        ch.k = c.k;
        ASSERT_EQ(ch.UpdateWeightingText(), 0);
        EXPECT_EQ(ChannelDisplayPanel(ch.StatusBar_ExtraValues, 0).ToUtf8(), c.weightingText);
        EXPECT_EQ(ChannelDisplayPanel(ch.StatusBar_ExtraValues2, 0).ToUtf8(), c.kText);
    }
}

TEST(ChannelDisplayTest, ShownValuesAfterARun) {
    ChannelDisplayRig rig({160, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(13, 2), 0);
    Pellam2631Channel& ch = rig.channel();
    // Sensor quantity and unit of the mode (acceleration in m/s²).
    EXPECT_EQ(ChannelDisplayPanel(ch.StatusBar_Settings, 0), "Beschl.");
    EXPECT_EQ(ch.Label_Unit->Caption(), "m/s²");
    rig.SetSine(2.0, 10.0);
    rig.Run(4.0);
    ch.ResultValues[0] = 1.23456;
    ch.ResultValues[1] = 1.41;
    ch.ResultValues[2] = 1.5;
    ch.ResultValues[3] = 12.345;
    ch.ShowValue();
    UnicodeString expected;
    DoubleToEngineering(1.23456, expected);
    EXPECT_EQ(ch.Label_Value->Caption(), expected);
    EXPECT_EQ(ChannelDisplayPanel(ch.StatusBar_ExtraValues, 1), "Sf:1.4");
    EXPECT_EQ(ChannelDisplayPanel(ch.StatusBar_ExtraValues, 2), "MTVV:1.50m/s²");
    EXPECT_EQ(ChannelDisplayPanel(ch.StatusBar_ExtraValues2, 1), "VDV: 12.3");
    // Active colours: the value in the input group's colour, bars black.
    EXPECT_EQ(ch.Label_Value->Font().Color, ch.GroupBox_Input->Font().Color);
    EXPECT_EQ(ch.StatusBar_Settings->Font().Color, clBlack);
    // Switch-off greys the bars.
    ch.GreyOutValues();
    EXPECT_EQ(ch.StatusBar_Settings->Font().Color, static_cast<TColor>(0x808080));
}

TEST(ChannelDisplayTest, WhichResetClearsWhichValues) {
    ChannelDisplayRig rig({160, 8000.0, 10.0});
    // Before any chain a reset does nothing.
    Pellam2631Channel& z = *rig.window->Axis(2);
    z.ResultValues[0] = 5.0;
    EXPECT_EQ(z.ResetValues(), 0);
    EXPECT_EQ(z.ResultValues[0], 5.0);
    ASSERT_EQ(rig.Choose(13, 2), 0);
    Pellam2631Channel& ch = rig.channel();
    auto fill = [&] {
        for (int i = 0; i < 8; ++i)
            ch.ResultValues[i] = 10.0 + i;
    };
    fill();
    ASSERT_EQ(ch.RebuildChain(), 0);
    const double afterRebuild[8] = {0, 1, 0, 0, 0, 0, 16, 17};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ch.ResultValues[i], afterRebuild[i]) << i;
    fill();
    ASSERT_EQ(ch.ResetValues(), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ch.ResultValues[i], i == 1 ? 1.0 : 0.0) << i;
    fill();
    ASSERT_EQ(ch.ClearDisplay(), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ch.ResultValues[i], i == 1 ? 1.0 : 0.0) << i;
    EXPECT_EQ(ch.Label_Value->Font().Color, static_cast<TColor>(0x808080));
}

TEST(ChannelDisplayTest, OverloadAndUnderloadReachTheWindow) {
    ChannelDisplayRig rig({160, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(13, 0), 0);
    Pellam2631Channel& ch = rig.channel();
    VAZInput* input = rig.inputs[0].get();
    rig.window->overloadSeen = false;
    rig.window->weakSignal = true;
    // A clean input clears the weak-signal flag and sets no overload.
    EXPECT_EQ(ch.CheckOverload(input), 0);
    EXPECT_EQ(ch.CheckUnderload(input), 0);
    EXPECT_EQ(rig.window->overloadSeen, input->IsOverload());
    EXPECT_EQ(rig.window->weakSignal, input->IsUnderload());
}

TEST(ChannelDisplayTest, SensorTextWithoutTheSensorCheck) {
    ChannelDisplayRig rig({160, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(13, 0), 0);
    Pellam2631Channel& ch = rig.channel();
    VAZInput* input = rig.inputs[0].get();
    // Without the sensor check any described sensor counts as connected.
    ASSERT_FALSE(input->GetSensorDescr().IsEmpty());
    ch.ExpectedSensor = "another sensor";
    EXPECT_EQ(ch.UpdateSensorText(input), 0);
    EXPECT_TRUE(ch.GetInput24()->IsSensorConnected());
    EXPECT_EQ(ChannelDisplayPanel(ch.StatusBar_SignalSource, 0), input->GetSensorDescr());
    // No sensor at all: "<kein Sensor>", not connected, the window runs on.
    input->DisconnectSensor();
    ASSERT_TRUE(input->GetSensorDescr().IsEmpty());
    EXPECT_EQ(ch.UpdateSensorText(input), 0);
    EXPECT_FALSE(ch.GetInput24()->IsSensorConnected());
    EXPECT_EQ(ChannelDisplayPanel(ch.StatusBar_SignalSource, 0), "<kein Sensor>");
    input->ConnectSensor(rig.sensors[0].get());
}

TEST(ChannelDisplayTest, BuildingVibrationShowsVelocityOfEitherSensor) {
    // A DIN 4150-3 window: an accelerometer is integrated once, a velocity
    // sensor shows its own quantity; both in the second unit.
    ChannelDisplayRig rig({131, 8000.0, 10.0});
    Pellam2631Channel& ch = rig.channel();
    Sensor& sensor = *rig.sensors[0];
    sensor.SetQuantityID(1, true);
    const UnicodeString velocityName = sensor.GetQuantityShortName(1);
    const UnicodeString velocityUnit = sensor.GetQuantityUnit(1, 1);
    ASSERT_EQ(ch.UpdateSensorInfo(), 0);
    EXPECT_EQ(ChannelDisplayPanel(ch.StatusBar_Settings, 0), velocityName);
    EXPECT_EQ(ch.Label_Unit->Caption(), velocityUnit);
    const double integrated = sensor.GetQuantityMultiplier(1, 1);

    sensor.SetQuantityID(2, true);
    ASSERT_EQ(ch.UpdateSensorInfo(), 0);
    EXPECT_EQ(ChannelDisplayPanel(ch.StatusBar_Settings, 0), velocityName);
    EXPECT_EQ(ch.Label_Unit->Caption(), velocityUnit);
    // The endpoints scale to that unit: the multiplier of quantity 0 on top
    // of the input's.
    const double own = sensor.GetQuantityMultiplier(0, 1);
    ASSERT_EQ(ch.ConnectToActiveInput(), 0);
    EXPECT_DOUBLE_EQ(ch.Slot(1)->GetSIMultiplier() / rig.inputs[0]->GetSIMultiplier(), own);
    EXPECT_DOUBLE_EQ(integrated, own) << "the same unit either way";
}

TEST(ChannelDisplayTest, SensorCheckEndsARunOnAnotherSensor) {
    ChannelDisplayRig rig({160, 8000.0, 10.0});
    ASSERT_EQ(rig.Choose(13, 0), 0);
    Pellam2631Channel& ch = rig.channel();
    VAZInput* input = rig.inputs[0].get();
    rig.window->Frame_Config_Sensors->CheckBox_SensorAutomatic->SetChecked(true);
    ASSERT_TRUE(rig.window->SensorAutomatic());
    // The expected sensor: connected, the run goes on.
    ch.ExpectedSensor = input->GetSensorDescr();
    rig.window->SwitchedOn = true;
    rig.window->measuredTime = 120.0;
    EXPECT_EQ(ch.UpdateSensorText(input), 0);
    EXPECT_TRUE(ch.GetInput24()->IsSensorConnected());
    EXPECT_EQ(ChannelDisplayPanel(ch.StatusBar_SignalSource, 0), input->GetSensorDescr());
    EXPECT_TRUE(rig.window->SwitchedOn);
    // Another sensor on the active axis: no sensor, the run ends and stores
    // nothing.
    ch.ExpectedSensor = "KS80 9999";
    EXPECT_EQ(ch.UpdateSensorText(input), 0);
    EXPECT_FALSE(ch.GetInput24()->IsSensorConnected());
    EXPECT_EQ(ChannelDisplayPanel(ch.StatusBar_SignalSource, 0), "<kein Sensor>");
    EXPECT_FALSE(rig.window->SwitchedOn);
    EXPECT_TRUE(rig.window->measurementStorage.empty());
    EXPECT_FALSE(rig.window->Button_EraseMeasurement->Visible());
}

} // namespace
