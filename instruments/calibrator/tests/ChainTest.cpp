// The chain the calibrator builds under its input, and what switching on and
// off does to the window.
#include "CalibratorRigSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calibrator_chain_test {

using calibrator_rig::Options;
using calibrator_rig::Rig;

// Walks the chain upwards from its two endpoints with GetParent, against the flow of the data:
// input, low pass, high pass, then one branch through the RMS module and one through FFT and
// magnitude. A module inserted, dropped or swapped makes a cast or a parent comparison fail.
TEST(CalibratorChain, BandFilterRmsAndSpectrumUnderTheChosenInput) {
    // The filter order is an option of the rig, so each order gets a rig of its own.
    for (std::uint8_t order : {std::uint8_t{2}, std::uint8_t{4}, std::uint8_t{6}}) {
        SCOPED_TRACE(static_cast<int>(order));
        Options options;
        options.filterOrder = order;
        Rig rig(options);
        // Puts the second input in the window's slot 0, so that the checks below can tell the
        // chosen input from the first one.
        rig.Apply({rig.InputLine(0, 1)});
        ASSERT_EQ(rig.form->SignalInput(), rig.inputs[1].get());
        ASSERT_EQ(rig.SwitchOn(), 0);
        EXPECT_TRUE(rig.form->SwitchedOn);

        VAZModule* rmsParent = rig.form->channel->rmsEndpoint->GetParent();
        auto* rms = dynamic_cast<TVRTRMS*>(rmsParent);
        ASSERT_NE(rms, nullptr);
        // 1.024 s are 4096 samples at 4 kHz; the tolerance is one sample period, 0.25 ms.
        EXPECT_NEAR(rms->GetRBProcessTime(), 1.024, 1.0 / 4000.0);
        auto* highPass = dynamic_cast<TVRHPIIR*>(rms->GetParent());
        ASSERT_NE(highPass, nullptr);
        EXPECT_DOUBLE_EQ(highPass->GetCutOffFrequency1(), 10.0);
        EXPECT_EQ(highPass->GetFilterOrder(), order);
        auto* lowPass = dynamic_cast<TVRTPIIR*>(highPass->GetParent());
        ASSERT_NE(lowPass, nullptr);
        EXPECT_DOUBLE_EQ(lowPass->GetCutOffFrequency1(), 1000.0);
        EXPECT_EQ(lowPass->GetFilterOrder(), order);
        EXPECT_EQ(lowPass->GetParent(), rig.inputs[1].get());

        auto* magnitude = dynamic_cast<VAZMag*>(rig.form->channel->spectrumEndpoint->GetParent());
        ASSERT_NE(magnitude, nullptr);
        auto* fft = dynamic_cast<TVRFFT*>(magnitude->GetParent());
        ASSERT_NE(fft, nullptr);
        EXPECT_EQ(fft->GetWindowType(), VAZ_WIN_HANN);
        EXPECT_DOUBLE_EQ(fft->GetRequestedFreqAccuracy(), 1.0);
        // The spectrum branches off behind the high pass, not behind the RMS module, so both
        // measurements see the same band-limited signal.
        EXPECT_EQ(fft->GetParent(), highPass);
        EXPECT_TRUE(rig.inputs[1]->IsActive());
        EXPECT_FALSE(rig.inputs[0]->IsActive());

        // Switching on again builds the chain anew, once.
        ASSERT_EQ(rig.SwitchOn(), 0);
        // The chain has been built anew, so the modules are fetched again from the endpoints and
        // the earlier pointers are no longer used.
        rms = dynamic_cast<TVRTRMS*>(rig.form->channel->rmsEndpoint->GetParent());
        ASSERT_NE(rms, nullptr);
        magnitude = dynamic_cast<VAZMag*>(rig.form->channel->spectrumEndpoint->GetParent());
        ASSERT_NE(magnitude, nullptr);
        // Two steps up from the magnitude, past the FFT, must end at the very filter that feeds
        // the RMS module: both branches belong to one chain.
        EXPECT_EQ(magnitude->GetParent()->GetParent(), rms->GetParent());

        // One switching off is enough after two switchings on: both endpoints are detached and the
        // input is inactive.
        ASSERT_EQ(rig.SwitchOff(), 0);
        EXPECT_EQ(rig.form->channel->rmsEndpoint->GetParent(), nullptr);
        EXPECT_EQ(rig.form->channel->spectrumEndpoint->GetParent(), nullptr);
        EXPECT_FALSE(rig.inputs[1]->IsActive());
    }
}

TEST(CalibratorChain, SwitchingShowsInTheButtonsLabelsAndQuality) {
    Rig rig;
    calibrator_rig::SetSensorSensitivity(rig, 0, 100.0);
    rig.SetSine(0, 10.0, 125.0);
    TForm_Calibrator* form = rig.form;
    EXPECT_FALSE(form->Button_Save->Enabled());
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_EQ(form->VrPowerButton1->Caption(), "Stop");
    EXPECT_TRUE(form->VrPowerButton1->Active());
    // Saving is offered as soon as the window is on, before the test has run it for any time.
    EXPECT_TRUE(form->Button_Save->Enabled());
    EXPECT_EQ(form->Label_Messwert->Font().Color, clWindowText);
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged), 1);
    rig.Run(3.0);
    EXPECT_EQ(form->Label_SignalQualityPercent->Caption(), "100 %");
    EXPECT_EQ(form->VrLevelBar_SignalQuality->Position(), 100);
    const UnicodeString shown = form->Label_Messwert->Caption();
    // Without this check the comparison after switching off would also pass if no value had ever
    // been shown.
    EXPECT_NE(shown, "0");

    ASSERT_EQ(rig.SwitchOff(), 0);
    EXPECT_EQ(form->VrPowerButton1->Caption(), "Start");
    EXPECT_FALSE(form->VrPowerButton1->Active());
    // The quality falls back to 0, unlike the measured value, which stays.
    EXPECT_EQ(form->Label_SignalQualityPercent->Caption(), "0 %");
    EXPECT_EQ(form->VrLevelBar_SignalQuality->Position(), 0);
    EXPECT_EQ(form->Label_SignalQuality->Font().Color, clGrayText);
    // The value and the save button outlive switching off.
    EXPECT_EQ(form->Label_Messwert->Caption(), shown);
    EXPECT_TRUE(form->Button_Save->Enabled());
    EXPECT_TRUE(form->hasValue);
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged), 2);
}

// Records the frames at which the sensitivity changes, in two rounds on the same window, so that a
// count left over from the first round would show in the second.
TEST(CalibratorChain, TheUpdateDividerCountsRmsFramesAndRestartsAtSwitchOn) {
    Rig rig;
    // A growing amplitude: every RMS frame gives another value.
    rig.SetSignal(0, [](std::int64_t i, double rate) {
        // With a constant amplitude an update could repeat the old value and go unnoticed.
        const double t = static_cast<double>(i) / rate;
        return (1.0 + t) * std::sin(2.0 * std::numbers::pi * 125.0 * t);
    });
    // One update per second at 8 frames per second gives 8 frames per update.
    ASSERT_EQ(rig.form->SetFrameRate(1.0f, 8.0f), 0);
    ASSERT_EQ(rig.form->FramesPerNumericUpdate, 8);
    // The first round ends after 27 frames, 3 into a period. If the count went on, the second
    // round would change at frames 5, 13 and 21 instead of 8, 16 and 24.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(rig.SwitchOn(), 0);
        std::vector<int> changes;
        // Read after switching on because the value outlives switching off; starting from 0 would
        // record a false change at frame 1 of the second round.
        double last = rig.form->measuredSensitivity;
        for (int frame = 1; frame <= 24; ++frame) {
            rig.Cycle();
            if (rig.form->measuredSensitivity != last)
                changes.push_back(frame);
            last = rig.form->measuredSensitivity;
        }
        EXPECT_EQ(changes, (std::vector<int>{8, 16, 24}));
        // Three frames into the next period, then off: the count starts over.
        rig.Cycles(3);
        rig.SwitchOff();
    }
}

TEST(CalibratorChain, AnotherInputChosenWhileRunningTakesTheChainAlong) {
    Rig rig;
    calibrator_rig::SetSensorSensitivity(rig, 0, 100.0);
    calibrator_rig::SetSensorSensitivity(rig, 1, 50.0);
    rig.SetSine(0, 10.0, 125.0);
    rig.SetSine(1, 4.0, 125.0);
    TForm_Calibrator* form = rig.form;
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    // About 707.1, far from the 141.4 expected of the second input, so the reading shows which
    // input is measured.
    EXPECT_NEAR(form->measuredSensitivity, 100.0 * 10.0 / std::sqrt(2.0), 0.1);

    // The user picks the second input while the window measures.
    form->ComboBox_Inputs->SetItemIndex(1);
    form->ComboBox_InputsChange(form->ComboBox_Inputs);
    ASSERT_EQ(form->SignalInput(), rig.inputs[1].get());
    EXPECT_TRUE(form->SwitchedOn);
    VAZModule* top = form->channel->rmsEndpoint->GetParent();
    // Climbs to the root, whatever the number of modules between; a detached endpoint leaves top
    // null and fails the comparison below.
    while (top && top->GetParent())
        top = top->GetParent();
    EXPECT_EQ(top, rig.inputs[1].get());
    EXPECT_FALSE(rig.inputs[0]->IsActive());
    // Long enough for the 1.024 s RMS value to hold nothing but the new input's signal.
    rig.Run(3.0);
    // 50 mV per unit, 4 units amplitude, against the reference 1.
    EXPECT_NEAR(form->measuredSensitivity, 50.0 * 4.0 / std::sqrt(2.0), 0.05);
    EXPECT_EQ(form->StatusBar_SignalSource->Panels()->Items(0)->Text(),
              rig.sensors[1]->GetDescription());
    EXPECT_EQ(form->StatusBar_SignalSource->Panels()->Items(1)->Text(),
              form->ComboBox_Inputs->Text());
}

TEST(CalibratorChain, ATedsSensorDoesNotOfferSaving) {
    Rig rig;
    rig.sensors[0]->SetTEDS(true);
    // The window is told of the changed sensor before it is switched on.
    rig.form->VirtF(304, rig.inputs[0].get());
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_FALSE(rig.form->Button_Save->Enabled());
}

TEST(CalibratorChain, ExportWithoutAreaRefusesAndWithAreaWritesNoRecord) {
    Rig plain;
    EXPECT_EQ(plain.form->ExportData(0), -105);
    // Only the call with 0 needs the area; with 1 it succeeds without one.
    EXPECT_EQ(plain.form->ExportData(1), 0);
    Options options;
    options.exportArea = 16;
    Rig remote(options);
    // A known filling makes untouched bytes recognisable.
    std::fill(remote.area.begin(), remote.area.end(), char{7});
    EXPECT_EQ(remote.form->ExportData(0), 0);
    std::int32_t kind = 0;
    std::memcpy(&kind, remote.area.data(), sizeof kind);
    EXPECT_EQ(kind, -1);
    // Byte 4 is the first behind the 32-bit kind and still holds the filling.
    EXPECT_EQ(remote.area[4], 7);
}

TEST(CalibratorChain, CallsForAnotherInputAreRefused) {
    Rig rig;
    VAZInput* other = rig.inputs[1].get();
    TForm_Calibrator* form = rig.form;
    EXPECT_EQ(form->NotifyOverload(other), -100);
    EXPECT_EQ(form->NotifyUnderload(other), -100);
    EXPECT_EQ(form->NotifyGainChange(other), -100);
    EXPECT_EQ(form->NotifyAutoRangeChange(other), -100);
    EXPECT_EQ(form->ReconfigureInput(other), -100);
    EXPECT_EQ(form->NotifyChannelValidChange(other), -100);
    // The same call with the window's own input succeeds, so the refusals above depend on the
    // input.
    EXPECT_EQ(form->ReconfigureInput(rig.inputs[0].get()), 0);
}

// The window follows its signal input: the level flags reach the channel's
// selection, a fixed gain shows in the box and on the settings bar as its
// amplification, automatic ranging selects the box's last entry.
TEST(CalibratorChain, FollowsTheLevelFlagsAndTheGainOfItsInput) {
    Rig rig;
    TForm_Calibrator* form = rig.form;
    VAZInput* input = form->SignalInput();
    ASSERT_NE(input, nullptr);
    InstrumentInput24T* selection = form->channel->GetInput24();
    // The two flags are always opposite, so a mix-up would show, and the second pass proves that a
    // set flag is also cleared.
    for (bool over : {true, false}) {
        SCOPED_TRACE(over);
        input->SetOverload(over);
        input->SetUnderload(!over);
        EXPECT_EQ(form->NotifyOverload(input), 0);
        EXPECT_EQ(form->NotifyUnderload(input), 0);
        EXPECT_EQ(selection->IsOverload(), over);
        EXPECT_EQ(selection->IsUnderload(), !over);
    }

    // A change of gain leaves the box alone under automatic ranging.
    const struct {
        unsigned char gain;
        // Box index after NotifyGainChange; -1 means the box was left as the test had set it.
        int afterGain;
        // Box index after NotifyAutoRangeChange. Gains 3 and 4 both end at index 3, so only
        // IsAutoRanged tells them apart.
        int afterRanging;
        // 10 to the power of the gain, for example V:100 for gain 2; null skips the check under
        // automatic ranging.
        const char* amplification;
    } cases[] = {{2, 2, 2, "V:100"},
                 {4, -1, 3, nullptr},
                 {0, 0, 0, "V:1"},
                 {3, 3, 3, "V:1000"},
                 {1, 1, 1, "V:10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.gain));
        ASSERT_EQ(input->SetGain(c.gain), 0);
        form->ComboBox_Gain->SetItemIndex(-1);
        EXPECT_EQ(form->NotifyGainChange(input), 0);
        EXPECT_EQ(form->ComboBox_Gain->ItemIndex(), c.afterGain);
        // Cleared again so that the index set by the first notification cannot pass for the work
        // of the second.
        form->ComboBox_Gain->SetItemIndex(-1);
        EXPECT_EQ(form->NotifyAutoRangeChange(input), 0);
        EXPECT_EQ(form->ComboBox_Gain->ItemIndex(), c.afterRanging);
        if (c.amplification) {
            EXPECT_EQ(form->StatusBar_Settings->Panels()->Items(0)->Text(), c.amplification);
        }
        // Neither answer sets the input's gain anew.
        EXPECT_EQ(input->IsAutoRanged(), c.gain == 4);
    }
}

} // namespace calibrator_chain_test
