// The band analyzer window as a new window shows itself, its settling time,
// the acquisition cycle, the expanded and compressed views, the read-only
// state and the answers of a closing window.
#include "FennicBandRigSupport.h"

#include "OutputGeneric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using fennicband_rig::FennicBandRig;
using fennicband_rig::RigOptions;

// A new window starts in mode 2 with its mode applied once: third-octave
// bands over 1 to 100 Hz, one channel, the settings area collapsed.
TEST(WindowTest, NewWindowShowsModeTwoWithThirdOctaveBands) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    EXPECT_EQ(form->Mode, ModeVC);
    EXPECT_EQ(form->cxComboBox_Mode->Value(), ModeVC);
    EXPECT_EQ(form->ComboBox_BW->GetValue(), 3);
    EXPECT_FALSE(form->ComboBox_BW->Enabled());
    ASSERT_EQ(form->MidFrequencies.size(), 21u);
    EXPECT_NEAR(form->MidFrequencies.front(), 1.0, 1e-9);
    EXPECT_NEAR(form->MidFrequencies.back(), 100.0, 1e-9);
    EXPECT_EQ(form->FilterOrder, 16);
    EXPECT_EQ(form->NumChannels, 1);
    EXPECT_EQ(form->Panel_NumChannels->Caption(), "1 Kanal");
    EXPECT_FALSE(form->Button_RemoveChannel->Enabled());
    EXPECT_FALSE(form->Expanded);
    EXPECT_FALSE(form->PageControl_Settings->Visible());
    EXPECT_EQ(form->Label_Mode->Caption(), form->ModeTexts[ModeVC]);
    EXPECT_TRUE(form->CheckBox_yLogAxis->Checked());
    EXPECT_EQ(form->TypeNumber, 456);
    EXPECT_EQ(form->ReportTree1->InstrumentID, 456);
}

// Settling time: (1 / lowest band edge) · filter order · max(active − base
// measurand index + 1, 1), two seconds more in the acoustic mode.
TEST(WindowTest, SettlingTimeTable) {
    const struct {
        double edge;
        int order;
        int active;
        int base;
        int mode;
        double seconds;
    } cases[] = {
        {1.0, 3, 0, 0, ModeFree, 3.0},
        {1.0, 3, 0, 0, ModeAcoustic, 5.0},
        {1.0, 3, 2, 0, ModeFree, 9.0},
        {1.0, 3, 3, 1, ModeVC, 9.0},
        // A differentiated measurand settles like the base one.
        {1.0, 3, 0, 1, ModeFree, 3.0},
        {1.0, 3, 0, 2, ModeFree, 3.0},
        {0.5, 16, 1, 1, ModeISO, 32.0},
        {22.4, 6, 0, 0, ModeAcoustic, 6.0 / 22.4 + 2.0},
        // No bands: nothing to settle.
        {0.0, 16, 0, 0, ModeFree, 0.0},
        {-1.0, 16, 0, 0, ModeAcoustic, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.edge << " " << c.order << " " << c.active << " "
                                        << c.base << " " << c.mode);
        EXPECT_NEAR(TForm_FennicBand::SettlingTime(c.edge, c.order, c.active, c.base, c.mode),
                    c.seconds, 1e-12);
    }
}

// Switching on counts the settling time down by one frame period per cycle;
// the cycle in which it runs out resets the slow results of the channels in
// use, and no other cycle does.
TEST(WindowTest, SwitchOnCountsTheSettlingTimeDown) {
    RigOptions options;
    options.frameRate = 10.0;
    FennicBandRig rig(options);
    TForm_FennicBand* form = rig.form;
    rig.AddChannel();
    ASSERT_EQ(form->NumChannels, 2);
    ASSERT_EQ(rig.SwitchOn(), 0);
    InstrumentInputT* input = rig.Channel(0)->GetInput24();
    const double expected = TForm_FennicBand::SettlingTime(
        form->BandEdges.front(), form->FilterOrder, input->GetActiveMeasurandIndex(),
        input->GetBaseMeasurandIndex(), form->Mode);
    ASSERT_GT(expected, 1.0);
    EXPECT_NEAR(rig.Settling(), expected, 1e-9);
    EXPECT_TRUE(form->TimerPanel->Visible());
    rig.Cycle();
    EXPECT_NEAR(rig.Settling(), expected - 0.1, 1e-9);

    rig.RunUntilSettled();
    EXPECT_LE(rig.Settling(), 0.0);
    EXPECT_FALSE(form->TimerPanel->Visible());
    // The exposure time restarted in the last settling cycle.
    EXPECT_LE(rig.Channel(0)->RMSFramesSinceReset, 1);
    EXPECT_LE(rig.Channel(1)->RMSFramesSinceReset, 1);
    rig.Cycles(5);
    EXPECT_GE(rig.Channel(0)->RMSFramesSinceReset, 5);
}

TEST(WindowTest, SwitchOffOfAStoppedWindowChangesNothing) {
    FennicBandRig rig;
    const int before = rig.OnOffNotifications();
    EXPECT_EQ(rig.SwitchOff(), 0);
    EXPECT_EQ(rig.OnOffNotifications(), before);
    EXPECT_EQ(rig.form->VrPowerButton1->Caption(), "Start");
}

// A stopped window ignores the cycle command; a running one keeps drawing
// while the manager does not suppress the display.
TEST(WindowTest, CyclesOnlyWhileRunning) {
    FennicBandRig rig;
    rig.SetSine(0, 1.0, 10.0);
    rig.Cycles(3);
    EXPECT_TRUE(rig.Channel(0)->RMSValues.empty() ||
                std::all_of(rig.Channel(0)->RMSValues.begin(), rig.Channel(0)->RMSValues.end(),
                            [](double v) { return v <= FennicBandChannelT::MinBandValue; }));
    rig.SwitchOn();
    rig.Cycles(3);
    EXPECT_EQ(rig.Channel(0)->RMSValues.size(), rig.form->MidFrequencies.size());
    EXPECT_EQ(rig.form->DisplayCycleCounter, 0);
}

TEST(WindowTest, ExpandAndCompressChangeTheSizeOnce) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    const int compressed = form->ClientHeight();
    const int minimum = form->Constraints.MinHeight;
    const int pages = form->PageControl_Settings->Height();
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(form->VirtF(402, nullptr), 0);
        EXPECT_TRUE(form->Expanded);
        EXPECT_EQ(form->ClientHeight(), compressed + pages);
        EXPECT_EQ(form->Constraints.MinHeight, minimum + pages);
        EXPECT_TRUE(form->PageControl_Settings->Visible());
        EXPECT_FALSE(form->Shape_CopyrightLine->Visible());
        EXPECT_EQ(form->Button_Settings->Caption(), "<< Nur Anzeige");
    }
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(form->VirtF(403, nullptr), 0);
        EXPECT_FALSE(form->Expanded);
        EXPECT_EQ(form->ClientHeight(), compressed);
        EXPECT_EQ(form->Constraints.MinHeight, minimum);
        EXPECT_FALSE(form->PageControl_Settings->Visible());
        EXPECT_TRUE(form->Shape_CopyrightLine->Visible());
        EXPECT_EQ(form->Button_Settings->Caption(), "Erweitert >>");
    }
}

TEST(WindowTest, ReadOnlySettingsDisableTheSettingControls) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    const std::vector<TControl*> controls = {form->cxComboBox_Mode, form->Chart1,
                                             form->TabSheet_Limits, form->TabSheet_DataTransfer,
                                             form->ReportTree1,     form->Button_PrinterSettings,
                                             form->TabSheet_Output, form->Panel_NumChannels};
    for (bool readOnly : {true, false}) {
        form->SetSettingsReadOnly(readOnly);
        for (TControl* control : controls)
            EXPECT_EQ(control->Enabled(), !readOnly) << control->Name().ToUtf8();
    }
}

// While the window closes, the reporter commands are refused.
TEST(WindowTest, ClosingWindowRefusesReporterLists) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    std::vector<OutputGenericT*> none;
    form->Destroying = true;
    EXPECT_EQ(form->VirtF(107, &none), -105);
    EXPECT_EQ(form->NotifyOutputLoss(none), -105);
    form->Destroying = false;
    EXPECT_EQ(form->VirtF(107, &none), 0);
    EXPECT_EQ(form->NotifyOutputLoss(none), 0);
}

// A sensor change runs the start check: acceleration sensors do not fit the
// acoustic mode, so the button is disabled, the hint shown, and a start
// leaves the window stopped.
TEST(WindowTest, SensorChangeRunsTheStartCheck) {
    RigOptions options;
    options.sampleRate = 48000.0;
    FennicBandRig rig(options);
    TForm_FennicBand* form = rig.form;
    EXPECT_TRUE(form->VrPowerButton1->Enabled());
    rig.ChooseMode(ModeAcoustic);
    EXPECT_EQ(form->VirtF(304, rig.inputs[0].get()), 0);
    EXPECT_FALSE(form->VrPowerButton1->Enabled());
    EXPECT_TRUE(form->Panel_Buttons->ShowHint);
    EXPECT_EQ(rig.SwitchOn(), 0);
    EXPECT_FALSE(form->SwitchedOn);
    EXPECT_FALSE(form->VrPowerButton1->Active());
}

} // namespace
