// The settings controls and the switching between the measuring modes.
#include "MeterWindowSupport.h"

#include "PellamFrameAcoustic.h"
#include "VAZEndpoint.h"

#include <gtest/gtest.h>

namespace {

using pellam_window::MeterWindow;

// Clicks through the settings of a full-type meter and checks how the form rearranges its
// controls, activates its inputs and restarts or clears the measurement. Controls are operated
// through their User... calls and Click, or set in code and followed by a direct call of the
// handler. The results are read from the form's fields, the status bar panels and the requests
// recorded by the manager window. The window starts with an accelerometer and no tacho input, so
// tests of the tacho modes call UseTacho and the acoustic test changes the sensor.
class ModeSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        f = meter.form;
        meter.SetSine(5.0, 100.0);
    }
    UnicodeString Settings(int panel) const {
        return f->StatusBar_Settings->Panels()->Items(panel)->Text();
    }
    // Panel 0 names the sensor or holds a placeholder in angle brackets, and panel 1 repeats the
    // text of the input box in use.
    UnicodeString Source(int panel) const {
        return f->StatusBar_SignalSource->Panels()->Items(panel)->Text();
    }
    // Each switch-on and switch-off tells the manager (request 3).
    int OnOff() const { return meter.manager.Count(3); }

    MeterWindow meter{120};
    TForm_Pellam* f = nullptr;
};

// The table lists what each mode must show. Wideband follows acoustic, so the last case also
// proves that the input group returns from the acoustic frame to the form. Order mode uses both
// inputs, and there the signal input is the one named in the status bar.
TEST_F(ModeSwitchTest, EachModeShowsItsGroupsAndInputs) {
    meter.UseTacho();
    const struct {
        // A pointer to member lets the table name the button without a form; it is applied to the
        // form in the loop.
        TRadioButton* TForm_Pellam::*button;
        int mode;
        bool signal, tacho, gain, filter, wideband, order, speed, frame;
    } cases[] = {
        {&TForm_Pellam::RadioButton_fSelective, 1, true, true, true, false, false, true, false,
         false},
        {&TForm_Pellam::RadioButton_Speed, 2, false, true, false, false, false, false, true, false},
        {&TForm_Pellam::RadioButton_Acoustic, 3, true, false, true, false, false, false, false,
         true},
        {&TForm_Pellam::RadioButton_Wideband, 0, true, false, true, true, true, false, false,
         false},
    };
    for (const auto& c : cases) {
        (f->*c.button)->Click();
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(f->measMode, c.mode);
        EXPECT_EQ(f->ComboBox_Inputs->Visible(), c.signal);
        // Visibility alone is not enough: an input whose box is hidden must also stop being
        // active.
        EXPECT_EQ(f->channel->GetInput24()->IsActive(), c.signal);
        EXPECT_EQ(f->ComboBox_SpeedInputs->Visible(), c.tacho);
        EXPECT_EQ(f->channel->GetInput1()->IsActive(), c.tacho);
        EXPECT_EQ(f->ComboBox_Gain->Visible(), c.gain);
        EXPECT_EQ(f->GroupBox_Filter->Visible(), c.filter);
        EXPECT_EQ(f->GroupBox_Measurement->Visible(), c.wideband);
        EXPECT_EQ(f->GroupBox_Order->Visible(), c.order);
        EXPECT_EQ(f->GroupBox_Speed->Visible(), c.speed);
        EXPECT_EQ(f->Frame_Acoustic->Visible(), c.frame);
        // Acoustic mode moves the input group into its frame. The cast gives both branches of the
        // choice one common pointer type.
        EXPECT_EQ(f->GroupBox_Input->Parent(),
                  c.frame ? static_cast<TWinControl*>(f->Frame_Acoustic) : f);
        // The groups shown differ per mode, so the stored height has to be renewed with each
        // switch, or the expanded window would open at the size of an earlier mode.
        EXPECT_EQ(f->expandedHeight, f->ComputeExpandedHeight());
        // The device panel names the box of the input in use.
        EXPECT_EQ(Source(1),
                  c.signal ? f->ComboBox_Inputs->Text() : f->ComboBox_SpeedInputs->Text());
    }
}

TEST_F(ModeSwitchTest, OrderModeShowsTheTachoBelowTheGain) {
    meter.UseTacho();
    f->RadioButton_fSelective->Click();
    EXPECT_EQ(f->ComboBox_SpeedInputs->Top(), 75);
    EXPECT_EQ(f->Label_SpeedInputs->Top(), 78);
    EXPECT_EQ(f->ComboBox_Measurand->Parent(), f->GroupBox_Order);
    EXPECT_EQ(f->VrNumEdit_MinSpeed->Top(), 112);
    EXPECT_EQ(Settings(1), "Eff. 1:1");
    f->VrNumEdit_Order1->SetValue(3.0);
    f->VrNumEdit_Order2->SetValue(2.0);
    // One exit event is enough for both fields, because the panel text is built from the pair,
    // here 3:2.
    f->VrNumEdit_OrderExit(f->VrNumEdit_Order1);
    EXPECT_EQ(Settings(1), "Eff. 3:2");
    f->ComboBox_Parameter_fs->UserSelect(2);
    EXPECT_EQ(f->ComboBox_Unit->Text(), "°");
    EXPECT_EQ(f->Label_Unit->Caption(), "°");
    EXPECT_EQ(f->Label_Unit->Top(), 25);
    // This is 180 / pi: the phase is held in radians, and 1 rad is shown as about 57.3°.
    EXPECT_DOUBLE_EQ(f->unitMultiplier, 57.29577951308232);
    EXPECT_FALSE(f->dBScale);
}

TEST_F(ModeSwitchTest, SpeedModeEmptiesTheSignalPanels) {
    meter.UseTacho();
    f->RadioButton_Speed->Click();
    EXPECT_EQ(Source(0), "<binär>");
    for (int panel = 2; panel <= 4; ++panel)
        EXPECT_EQ(Settings(panel), "") << panel;
    // The tacho box takes the upper place here, since the signal box is hidden; in order mode it
    // sits at 75.
    EXPECT_EQ(f->ComboBox_SpeedInputs->Top(), 20);
    // The minimum speed field is shared between the modes and changes its parent as well as its
    // position, 112 in the order group and 182 here.
    EXPECT_EQ(f->VrNumEdit_MinSpeed->Parent(), f->GroupBox_Speed);
    EXPECT_EQ(f->VrNumEdit_MinSpeed->Top(), 182);
    EXPECT_EQ(Settings(0), "Drehzahl");
    EXPECT_EQ(Settings(1), "Mittel");
    EXPECT_EQ(f->Label_Unit->Caption(), "1/min");
    // The own measurand with its unit.
    f->ComboBox_SpeedMeasurand->UserSelect(1);
    EXPECT_TRUE(f->Edit_MyUnit->Enabled());
    // The typed unit must reach both labels at once, without leaving the field.
    f->Edit_MyUnit->SetText("l/h");
    EXPECT_EQ(f->Label_Unit->Caption(), "l/h");
    EXPECT_EQ(f->Label_DstUnit->Caption(), "l/h");
    f->ComboBox_SpeedUnit->UserSelect(2);
    EXPECT_EQ(f->Label_SrcUnit->Caption(), "1 Hz ->");
}

// Without a tacho input the button is disabled, and a direct SwitchOn must refuse with -105 as
// well. The refused start may leave no endpoint attached to an input.
TEST_F(ModeSwitchTest, OrderAndSpeedNeedATachoInput) {
    for (TRadioButton* button : {f->RadioButton_fSelective, f->RadioButton_Speed}) {
        button->Click();
        EXPECT_FALSE(f->VrPowerButton_Start->Enabled());
        EXPECT_EQ(f->SwitchOn(), -105);
        EXPECT_FALSE(f->SwitchedOn);
        for (const EndpointSlotT& slot : f->slots)
            EXPECT_EQ(slot.endpoint->GetParent(), nullptr);
    }
    // The loop ends in speed mode, so the new tacho input must enable the button without another
    // mode change.
    meter.UseTacho();
    EXPECT_TRUE(f->VrPowerButton_Start->Enabled());
    EXPECT_EQ(f->SwitchOn(), 0);
    f->RadioButton_Wideband->Click();
    EXPECT_TRUE(f->VrPowerButton_Start->Enabled());
}

// The meter is running when acoustic mode is chosen. With an accelerometer on the input it has to
// stop and stay off until a microphone is connected.
TEST_F(ModeSwitchTest, AcousticModeWantsAMicrophone) {
    ASSERT_EQ(f->SwitchOn(), 0);
    f->RadioButton_Acoustic->Click();
    EXPECT_EQ(Source(0), "<kein Mikro>");
    EXPECT_FALSE(f->VrPowerButton_Start->Enabled());
    EXPECT_FALSE(f->SwitchedOn);
    EXPECT_FALSE(f->Panel_Statistics->Visible());
    // The statistics panel is hidden in this mode, so the selection must fall back to 0; otherwise
    // the display would follow a choice the user cannot see.
    EXPECT_EQ(f->statSelection, 0);
    EXPECT_EQ(f->Label_Unit->Caption(), "dB");

    meter.UseMicrophone();
    EXPECT_TRUE(f->VrPowerButton_Start->Enabled());
    EXPECT_EQ(Source(0), "MK250 7");
    EXPECT_EQ(f->channel->GetInput24()->GetActiveTimeIndex(), 0);
    ASSERT_EQ(f->SwitchOn(), 0);
    EXPECT_DOUBLE_EQ(f->waitTime, 0.25);

    // Back to speed: the input group returns and the settling is gone.
    meter.UseTacho();
    // The switch happens while the acoustic measurement runs, with the tacho input already handed
    // over.
    f->RadioButton_Speed->Click();
    EXPECT_EQ(f->GroupBox_Input->Parent(), f);
    // The group's place is derived from the mode panel, 10 pixels below its lower edge.
    EXPECT_EQ(f->GroupBox_Input->Top(), f->Panel_Mode->Top() + f->Panel_Mode->Height() + 10);
    EXPECT_FALSE(f->Frame_Acoustic->Visible());
    EXPECT_EQ(f->waitTime, 0.0);
    EXPECT_TRUE(f->Panel_Statistics->Visible());
}

TEST_F(ModeSwitchTest, UnchangedSettingsNeitherRestartNorClear) {
    ASSERT_EQ(f->SwitchOn(), 0);
    // Taken after SwitchOn, which has already sent a request of its own.
    int before = OnOff();
    f->ComboBox_BW->UserSelect(2);
    f->VrNumEdit_TimeWindow->UserEnter();
    f->VrNumEdit_TimeWindow->UserExit();
    EXPECT_EQ(OnOff(), before);
    f->VrNumEdit_TimeWindow->UserEnter();
    f->VrNumEdit_TimeWindow->UserTypes("2");
    f->VrNumEdit_TimeWindow->UserExit();
    // A real change restarts the meter, one request for off and one for on, hence plus 2.
    EXPECT_EQ(OnOff(), before + 2);
    EXPECT_EQ(f->timeWindow, 2.0);
    before = OnOff();
    f->ComboBox_BW->UserSelect(1);
    EXPECT_EQ(OnOff(), before + 2);

    // Stopped with values: a change clears the display.
    meter.Cycles(6);
    f->SwitchOff();
    ASSERT_TRUE(f->hasValues);
    // Index 1 is already selected, so even a stopped meter keeps its last value; index 0 is a
    // change and clears it.
    f->ComboBox_BW->UserSelect(1);
    EXPECT_TRUE(f->hasValues);
    f->ComboBox_BW->UserSelect(0);
    EXPECT_FALSE(f->hasValues);
    EXPECT_EQ(f->Label_Messwert->Caption(), "0");
}

// A null unit or a negative multiplier in the table means that the case does not check it. The
// empty unit of code 10 is different: there the label must really be empty.
TEST_F(ModeSwitchTest, ParameterChoosesUnitsAndScaling) {
    const struct {
        int code;
        const char* unit;
        double multiplier;
        bool fmaxEnabled;
    } cases[] = {{6, "kHz", 0.001, true},
                 {7, "%", 100.0, true},
                 {10, "", 0.2, false},
                 {9, "(m/s²)²", -1.0, true},
                 {5, nullptr, -1.0, true}};
    for (const auto& c : cases) {
        // Selects by parameter code, not by position in the list, and then runs the change handler
        // directly.
        f->ComboBox_Parameter->SetItemIndexOf(c.code);
        f->ComboBox_ParameterChange(f->ComboBox_Parameter);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(f->parameter, c.code);
        EXPECT_EQ(Settings(1), TForm_Pellam::ParameterStatusText(c.code));
        if (c.unit) {
            EXPECT_EQ(f->Label_Unit->Caption(), c.unit);
        }
        if (c.multiplier > 0) {
            EXPECT_DOUBLE_EQ(f->unitMultiplier, c.multiplier);
        }
        EXPECT_EQ(f->VrNumEdit_fmax->Enabled(), c.fmaxEnabled);
        EXPECT_FALSE(f->dBScale);
    }
    // Code 10 widens the band up to the input's anti-aliasing cut-off.
    f->ComboBox_Parameter->SetItemIndexOf(10);
    // The loop ended with code 5, so this is a real change and the upper limit is set again.
    f->ComboBox_ParameterChange(f->ComboBox_Parameter);
    EXPECT_EQ(f->VrNumEdit_fmax->Value(), meter.Signal()->GetAATPCutOffFreqHz());
    // A 120 Hz main frequency in kHz.
    f->ComboBox_Parameter->SetItemIndexOf(6);
    f->ComboBox_ParameterChange(f->ComboBox_Parameter);
    EXPECT_EQ(f->frequencyUnit, 0);
    EXPECT_DOUBLE_EQ(120.0 * f->unitMultiplier, 0.12);
    // The second unit is plain hertz: the factor becomes 1, and 120 Hz would show as 120 instead
    // of 0.12.
    f->ComboBox_Unit->UserSelect(1);
    EXPECT_EQ(f->frequencyUnit, 1);
    EXPECT_EQ(f->unitMultiplier, 1.0);
}

TEST_F(ModeSwitchTest, BearingParametersNeedAFastAccelerationInput) {
    auto visible = [&](int code) { return f->ComboBox_Parameter->GetItem(0, code)->Visible; };
    EXPECT_TRUE(visible(9));
    EXPECT_TRUE(visible(10));
    // Selects one of the two parameters that are about to disappear, to see what happens to a
    // choice in use.
    f->ComboBox_Parameter->SetItemIndexOf(10);
    f->ComboBox_ParameterChange(f->ComboBox_Parameter);
    // A cut-off of 10000 Hz is already too low for codes 9 and 10. The device only stores it, so
    // the list is updated by hand afterwards.
    meter.device.SetCutOff(10000.0);
    f->UpdateBearingParameters();
    EXPECT_FALSE(visible(9));
    EXPECT_FALSE(visible(10));
    // The form's parameter and the box must both fall back to code 5, or the meter would go on
    // measuring something the list no longer offers.
    EXPECT_EQ(f->parameter, 5);
    EXPECT_EQ(f->ComboBox_Parameter->GetValue(), 5);
}

TEST_F(ModeSwitchTest, DecibelUnitShowsTheLevel) {
    // The dB unit of the measurand, if the catalogue offers one.
    int dB = -1;
    // The position of the dB entry depends on the catalogue, so it is searched by its text.
    for (int i = 0; i < f->ComboBox_Unit->Items()->Count(); ++i)
        if ((*f->ComboBox_Unit->Items())[i] == "dB")
            dB = i;
    // The skip leaves the test here, so -1 is never used as an index.
    if (dB < 0)
        GTEST_SKIP() << "no dB unit for this measurand";
    f->ComboBox_Unit->UserSelect(dB);
    EXPECT_TRUE(f->dBScale);
    EXPECT_EQ(f->Label_Unit->Caption(), "dB");
    EndpointSlotT slot;
    bool invalid = false;
    // Zero has no finite logarithm, so its level must be reported as invalid rather than shown as
    // a number.
    slot.latest = 0.0;
    f->DisplayValue(slot, invalid);
    EXPECT_TRUE(invalid);
}

TEST_F(ModeSwitchTest, StatisticChoiceAndWindowButton) {
    f->ComboBox_Averaging->UserSelect(0); // "Maximum" is the first item
    // The selection holds the code of the item, not its position: the first item has code 3.
    EXPECT_EQ(f->statSelection, 3);
    EXPECT_FALSE(f->VrNumEdit_NumAvg->Enabled());
    f->RadioButton_AvgWindow->Click();
    EXPECT_TRUE(f->VrNumEdit_NumAvg->Enabled());
    EXPECT_EQ(f->StatisticsLength(), 10);
    f->RadioButton_AvgIntervall->Click();
    // A length of 0 stands for a statistic without a window, in contrast to the 10 values before.
    EXPECT_EQ(f->StatisticsLength(), 0);
}

// Slot values are per second: 20 becomes 1200 per minute (times 60), 2 becomes 7200 per hour
// (times 3600), and unit 2 leaves 20 as it is. A negative value is shown as 0 and still counts as
// valid.
TEST_F(ModeSwitchTest, SpeedDisplayConvertsUnitsAndClampsNegatives) {
    meter.UseTacho();
    f->RadioButton_Speed->Click();
    const struct {
        int unit;
        double latest, shown;
    } cases[] = {{0, 20.0, 1200.0}, {3, 2.0, 7200.0}, {2, 20.0, 20.0}, {0, -3.0, 0.0}};
    for (const auto& c : cases) {
        f->ComboBox_SpeedUnit->UserSelect(c.unit);
        // A slot of its own is enough, since the conversion uses only its latest value and the
        // form's settings.
        EndpointSlotT slot;
        slot.latest = c.latest;
        bool invalid = false;
        EXPECT_DOUBLE_EQ(f->DisplayValue(slot, invalid), c.shown);
        EXPECT_FALSE(invalid);
    }
}

} // namespace
