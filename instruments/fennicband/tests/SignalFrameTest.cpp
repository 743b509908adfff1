// The band analyzer's signal frames: the sensor each mode needs and how the
// pages warn and block the start, the measurand and unit lists a sensor
// offers, the detector numbers handed to the chain, the settings lines both
// ways and which changes restart a running measurement.
#include "SignalPagesSupport.h"

#include "MoCatalogue.h"
#include "Sensor.h"
#include "VAZInput.h"

#include <gtest/gtest.h>

namespace {

using signal_pages::Items;
using signal_pages::Options;
using signal_pages::ReadInto;
using signal_pages::Rig;
using signal_pages::WrittenBy;

constexpr int kAcceleration = 1;
constexpr int kVelocity = 2;
constexpr int kSoundPressure = 6;

class SignalFrameTest : public ::testing::Test {
protected:
    explicit SignalFrameTest(Options options = signal_pages::Fast()) : rig(options) {}

    void SetUp() override {
        ASSERT_NE(channel, nullptr);
        ASSERT_NE(frame, nullptr);
    }

    bool StartAllowed() const { return rig.form->VrPowerButton1->Enabled(); }
    static bool Warned(TComboBox* list) { return list->Color() == clYellow; }

    Rig rig;
    FennicBandChannelT* channel = rig.Channel(0);
    TFrame_SignalFyxB* frame = rig.Frame(0);
};

class MicrophoneFrameTest : public SignalFrameTest {
protected:
    MicrophoneFrameTest() : SignalFrameTest(Microphones()) {}
    static Options Microphones() { return signal_pages::Fast(true); }
};

// The vibration-criterion modes need a vibration sensor on every channel in
// use; a microphone shows the warning on its measuring group and blocks the
// start until the sensor is swapped, which also sets the measurand to the
// list's second entry and the unit to its third.
TEST_F(SignalFrameTest, VibrationModesNeedAVibrationSensorOnEveryChannel) {
    rig.AddChannel();
    TFrame_SignalFyxB* second = rig.Frame(1);
    second->ComboBox_Inputs->SetItemIndex(1);
    second->ComboBox_InputsChange(second->ComboBox_Inputs);
    ASSERT_EQ(rig.Channel(1)->GetInput24()->GetCurrentInput(), rig.inputs.at(1).get());
    for (int mode : {ModeISO, ModeVC, ModeNano}) {
        SCOPED_TRACE(mode);
        rig.ChooseMode(mode);
        EXPECT_TRUE(StartAllowed());
        EXPECT_TRUE(rig.form->Frame_Signals->SensorsFitMode());

        rig.SwapSensor(1, kSoundPressure);
        EXPECT_FALSE(StartAllowed());
        EXPECT_FALSE(rig.form->Frame_Signals->CanStart());
        EXPECT_TRUE(Warned(second->ComboBox_Measurand));
        EXPECT_TRUE(Warned(second->ComboBox_Unit));
        EXPECT_TRUE(second->GroupBox_Measuring->ShowHint);
        EXPECT_FALSE(Warned(frame->ComboBox_Measurand));

        rig.SwapSensor(1, kAcceleration);
        EXPECT_TRUE(StartAllowed());
        EXPECT_FALSE(Warned(second->ComboBox_Measurand));
        EXPECT_FALSE(second->GroupBox_Measuring->ShowHint);
        InstrumentInputT* input = rig.Channel(1)->GetInput24();
        EXPECT_EQ(input->GetActiveMeasurandIndex(), 1);
        EXPECT_EQ(second->ComboBox_Measurand->ItemIndex(), 1);
        EXPECT_EQ(input->GetActiveUnit(input->GetActiveTimeIndex()), 2);
    }
    // A channel not in use has no requirement.
    rig.form->Button_RemoveChannelClick(rig.form->Button_RemoveChannel);
    rig.SwapSensor(1, kSoundPressure);
    EXPECT_TRUE(StartAllowed());
}

// The acoustic mode needs microphones: an accelerometer warns on the input
// list (the input group sits in the characteristics frame then) and blocks
// the start; leaving the mode removes that warning.
TEST_F(SignalFrameTest, AcousticModeNeedsAMicrophone) {
    rig.ChooseMode(ModeAcoustic);
    EXPECT_FALSE(StartAllowed());
    EXPECT_TRUE(Warned(frame->ComboBox_Inputs));
    EXPECT_TRUE(frame->GroupBox_Input->ShowHint);
    EXPECT_EQ(frame->GroupBox_Input->Parent(), rig.Acoustics(0)->GridPanel1);

    rig.SwapSensor(0, kSoundPressure);
    EXPECT_TRUE(StartAllowed());
    EXPECT_FALSE(Warned(frame->ComboBox_Inputs));
    EXPECT_EQ(frame->GetUnitText(), "dB");

    rig.SwapSensor(0, kAcceleration);
    EXPECT_FALSE(StartAllowed());
    rig.ChooseMode(ModeFree);
    EXPECT_TRUE(StartAllowed());
    EXPECT_FALSE(Warned(frame->ComboBox_Inputs));
    EXPECT_EQ(frame->GroupBox_Input->Parent(), frame->GridPanel1);
}

// The free mode takes any sensor and enables the measurand and unit lists
// in the window colour again.
TEST_F(SignalFrameTest, FreeModeTakesAnySensor) {
    rig.ChooseMode(ModeISO);
    rig.SwapSensor(0, kSoundPressure);
    ASSERT_TRUE(Warned(frame->ComboBox_Measurand));
    ASSERT_FALSE(frame->ComboBox_Measurand->Enabled());
    rig.ChooseMode(ModeFree);
    EXPECT_TRUE(StartAllowed());
    EXPECT_TRUE(frame->ComboBox_Measurand->Enabled());
    EXPECT_TRUE(frame->ComboBox_Unit->Enabled());
    EXPECT_FALSE(Warned(frame->ComboBox_Measurand));
    EXPECT_FALSE(Warned(frame->ComboBox_Unit));
    EXPECT_FALSE(frame->GroupBox_Measuring->ShowHint);
}

// A sensor offers its quantity and what one or two integrations and
// differentiations make of it; the unit list holds the units of the chosen
// measurand, and the chosen unit's multiplier reaches the channel.
TEST_F(SignalFrameTest, MeasurandAndUnitListsFollowTheSensor) {
    rig.ChooseMode(ModeFree);
    InstrumentInputT* input = channel->GetInput24();
    Sensor* sensor = rig.sensors.at(0).get();
    for (int quantity : {kAcceleration, kVelocity, kSoundPressure}) {
        SCOPED_TRACE(quantity);
        rig.SwapSensor(0, quantity);
        const std::vector<std::string> measurands = Items(frame->ComboBox_Measurand);
        std::vector<std::string> expected;
        const UnicodeString names = input->GetMeasurandStrings();
        int start = 1;
        for (int i = 1; i <= names.Length(); ++i)
            if (names[i] == u'\n') {
                expected.push_back(names.SubString(start, i - start).ToUtf8());
                start = i + 1;
            }
        EXPECT_EQ(measurands, expected);
        EXPECT_EQ(frame->ComboBox_Measurand->ItemIndex(), input->GetActiveMeasurandIndex());

        for (int position = 0; position < frame->ComboBox_Measurand->Items()->Count(); ++position) {
            frame->ComboBox_Measurand->SetItemIndex(position);
            frame->ComboBox_MeasurandChange(frame->ComboBox_Measurand);
            const int k = input->GetActiveTimeIndex();
            std::vector<std::string> units;
            for (int u = 0; u < sensor->GetUnitCount(k); ++u)
                units.push_back(sensor->GetQuantityUnit(k, static_cast<unsigned>(u)).ToUtf8());
            EXPECT_EQ(Items(frame->ComboBox_Unit), units);
            EXPECT_EQ(channel->GetStatusText(2), sensor->GetQuantityShortName(k));
            EXPECT_EQ(frame->GetMeasurandName(), sensor->GetQuantityShortName(k));
        }
        const int last = frame->ComboBox_Unit->Items()->Count() - 1;
        frame->ComboBox_Unit->SetItemIndex(last);
        frame->ComboBox_UnitChange(frame->ComboBox_Unit);
        const int k = input->GetActiveTimeIndex();
        EXPECT_EQ(input->GetActiveUnit(k), last);
        EXPECT_EQ(channel->UnitMultiplier, sensor->GetQuantityMultiplier(k, static_cast<unsigned>(last)));
        EXPECT_EQ(frame->GetUnitText(), frame->ComboBox_Unit->Text());
    }
}

// In the acoustic mode a microphone's unit list shows "dB", whatever unit
// was chosen before, and the Y axes leave the logarithmic rule.
TEST_F(MicrophoneFrameTest, AcousticModeShowsDecibels) {
    rig.ChooseMode(ModeFree);
    const int pa = frame->ComboBox_Unit->Items()->IndexOf("Pa");
    ASSERT_GE(pa, 0);
    frame->ComboBox_Unit->SetItemIndex(pa);
    frame->ComboBox_UnitChange(frame->ComboBox_Unit);
    EXPECT_TRUE(rig.form->CheckBox_yLogAxis->Checked());
    rig.ChooseMode(ModeAcoustic);
    EXPECT_EQ(frame->ComboBox_Unit->Text(), "dB");
    EXPECT_EQ(frame->GetUnitText(), "dB");
    EXPECT_FALSE(rig.form->CheckBox_yLogAxis->Checked());
    EXPECT_TRUE(StartAllowed());
}

// Each list position hands its detector number to the chain and its status
// text to the channel; only the rectangular and the exponential peak show a
// time window.
TEST_F(SignalFrameTest, DetectorNumbersAndStatusTexts) {
    rig.ChooseMode(ModeFree);
    struct Case {
        int position;
        int number;
        const char* status;
    };
    for (const Case& c : {Case{0, 100, "Eff. R."}, Case{1, 104, "Eff. exp."}}) {
        frame->ComboBox_RMS->SetItemIndex(c.position);
        frame->ComboBox_RMSChange(frame->ComboBox_RMS);
        EXPECT_EQ(frame->GetRMSDetector(), c.number);
        EXPECT_EQ(channel->GetStatusText(3), c.status);
    }
    for (const Case& c : {Case{1, 112, "Sp. R."}, Case{2, 118, "Sp. exp."}, Case{3, 116, "Sp. Int."},
                          Case{0, -1, "aus"}}) {
        SCOPED_TRACE(c.position);
        frame->ComboBox_Peak->SetItemIndex(c.position);
        frame->ComboBox_PeakChange(frame->ComboBox_Peak);
        EXPECT_EQ(frame->GetPeakDetector(), c.number);
        EXPECT_EQ(frame->GetPeakCode(), c.number);
        EXPECT_EQ(frame->IsPeakOn(), c.number != -1);
        EXPECT_EQ(channel->HasPeakDetector(), c.number != -1);
        EXPECT_EQ(channel->GetStatusText(4), c.status);
        EXPECT_EQ(frame->VrNumEdit_TimeWindowPeak->Visible(), c.position == 1 || c.position == 2);
    }
    EXPECT_EQ(TFrame_SignalFyxB::RMSDetectorOf(2), -1);
    EXPECT_EQ(TFrame_SignalFyxB::PeakDetectorOf(-1), -1);

    frame->VrNumEdit_TimeWindowRMS->SetValue(2.5);
    EXPECT_EQ(frame->GetRMSText(),
              frame->ComboBox_RMS->Text() + " (" + frame->VrNumEdit_TimeWindowRMS->Text() + " s)");
    EXPECT_NE(frame->VrNumEdit_TimeWindowRMS->Text().Pos("5"), 0);
    EXPECT_EQ(frame->GetPeakText(), "Spitzenwert: ausgeschaltet");
    frame->ComboBox_Peak->SetItemIndex(1);
    frame->ComboBox_PeakChange(frame->ComboBox_Peak);
    EXPECT_EQ(frame->GetPeakText(),
              frame->ComboBox_Peak->Text() + " (" + frame->VrNumEdit_TimeWindowPeak->Text() + " s)");
}

// "Auto" sets the engine's automatic gain step and the status shows the
// input's step as a power of ten; a notification about another input
// changes nothing.
TEST_F(SignalFrameTest, GainReachesTheInputAndTheStatus) {
    VAZInput* input = channel->GetInput24()->GetCurrentInput();
    frame->ComboBox_Gain->SetItemIndex(2);
    frame->ComboBox_GainChange(frame->ComboBox_Gain);
    EXPECT_EQ(input->GetGain(), 2);
    EXPECT_EQ(channel->GetStatusText(5), "V: 100");

    frame->ComboBox_Gain->SetItemIndex(TFrame_SignalFyxB::AutoGainPosition);
    frame->ComboBox_GainChange(frame->ComboBox_Gain);
    EXPECT_TRUE(input->IsAutoRanged());
    EXPECT_EQ(channel->GetStatusText(5), "V: " + FloatToStr(std::pow(10.0, input->GetGain())));

    VAZInput* other = rig.inputs.at(1).get();
    other->SetGain(1);
    rig.form->NotifyGainChange(other);
    EXPECT_EQ(frame->ComboBox_Gain->ItemIndex(), TFrame_SignalFyxB::AutoGainPosition);

    input->SetGain(1);
    rig.form->NotifyAutoRangeChange(input);
    EXPECT_EQ(frame->ComboBox_Gain->ItemIndex(), 1);
    EXPECT_EQ(channel->GetStatusText(5), "V: 10");
}

// The keys in their order with the caller's suffix, and back: a second
// frame reads what the first wrote; a stored 4 is "Auto"; an input that no
// longer exists leaves the choice as it was.
TEST_F(SignalFrameTest, SettingsKeysBothWays) {
    rig.ChooseMode(ModeFree);
    rig.AddChannel();
    frame->ComboBox_Inputs->SetItemIndex(2);
    frame->ComboBox_InputsChange(frame->ComboBox_Inputs);
    frame->ComboBox_Gain->SetItemIndex(1);
    frame->ComboBox_GainChange(frame->ComboBox_Gain);
    frame->ComboBox_Measurand->SetItemIndex(frame->ComboBox_Measurand->Items()->Count() - 1);
    frame->ComboBox_MeasurandChange(frame->ComboBox_Measurand);
    frame->ComboBox_Unit->SetItemIndex(1);
    frame->ComboBox_UnitChange(frame->ComboBox_Unit);
    frame->ComboBox_RMS->SetItemIndex(1);
    frame->ComboBox_RMSChange(frame->ComboBox_RMS);
    frame->ComboBox_Peak->SetItemIndex(3);
    frame->ComboBox_PeakChange(frame->ComboBox_Peak);
    frame->VrNumEdit_TimeWindowRMS->SetValue(12.5);
    frame->VrNumEdit_TimeWindowPeak->SetValue(0.1);

    const signal_pages::Written lines = WrittenBy(frame);
    const std::vector<std::string> keys = {"Input 0", "Gain 0", "TimeIndex 0", "Measurand 0", "Unit 0",
                                           "RMS 0", "Peak 0", "RMSTimeWindow 0", "PeakTimeWindow 0"};
    EXPECT_EQ(lines.keys, keys);
    EXPECT_EQ(lines.values.at("Input 0"), rig.InputID(2).ToUtf8());
    EXPECT_EQ(lines.values.at("Gain 0"), "1");
    EXPECT_EQ(lines.values.at("Unit 0"), "1");
    EXPECT_EQ(lines.values.at("RMS 0"), "1");
    EXPECT_EQ(lines.values.at("Peak 0"), "3");
    EXPECT_EQ(lines.values.at("RMSTimeWindow 0"), frame->VrNumEdit_TimeWindowRMS->Text().ToUtf8());
    EXPECT_EQ(lines.values.at("PeakTimeWindow 0"), frame->VrNumEdit_TimeWindowPeak->Text().ToUtf8());

    std::vector<std::string> text;
    for (const auto& [key, value] : lines.values)
        text.push_back(key + "=" + value);
    TFrame_SignalFyxB* second = rig.Frame(1);
    ReadInto(second, text);
    InstrumentInputT* input = rig.Channel(1)->GetInput24();
    EXPECT_EQ(input->GetCurrentInput(), rig.inputs.at(2).get());
    EXPECT_EQ(second->ComboBox_Gain->ItemIndex(), 1);
    EXPECT_EQ(input->GetActiveMeasurandIndex(), channel->GetInput24()->GetActiveMeasurandIndex());
    EXPECT_EQ(second->ComboBox_Unit->ItemIndex(), 1);
    EXPECT_EQ(second->GetRMSDetector(), 104);
    EXPECT_EQ(second->GetPeakDetector(), 116);
    EXPECT_DOUBLE_EQ(second->GetRMSTimeWindow(), 12.5);
    EXPECT_DOUBLE_EQ(second->GetPeakTimeWindow(), 0.1);
    EXPECT_EQ(WrittenBy(second).values, lines.values);

    ReadInto(second, {"Input 0=no such input", "Gain 0=4"});
    EXPECT_EQ(input->GetCurrentInput(), rig.inputs.at(2).get());
    EXPECT_EQ(second->ComboBox_Gain->ItemIndex(), TFrame_SignalFyxB::AutoGainPosition);
    // Missing time windows go back to one second; other missing keys keep.
    EXPECT_DOUBLE_EQ(second->GetRMSTimeWindow(), 1.0);
    EXPECT_EQ(second->GetPeakDetector(), 116);
}

// Input, measurand, RMS detector and a changed time window restart a
// running measurement; gain, unit and peak detector, and leaving a time
// window unchanged, do not.
TEST_F(SignalFrameTest, OnlyChainChangesRestart) {
    rig.ChooseMode(ModeFree);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(rig.form->IsRunning());
    int seen = rig.OnOffNotifications();
    auto restarted = [&] {
        const bool again = rig.OnOffNotifications() != seen;
        seen = rig.OnOffNotifications();
        return again;
    };
    auto leave = [](VrNumEdit* edit, const char* text) {
        edit->UserEnter();
        edit->UserTypes(text);
        edit->UserExit();
    };

    frame->ComboBox_Gain->SetItemIndex(1);
    frame->ComboBox_GainChange(frame->ComboBox_Gain);
    frame->ComboBox_Unit->SetItemIndex(1);
    frame->ComboBox_UnitChange(frame->ComboBox_Unit);
    frame->ComboBox_Peak->SetItemIndex(2);
    frame->ComboBox_PeakChange(frame->ComboBox_Peak);
    EXPECT_NE(channel->PeakModule, nullptr);
    leave(frame->VrNumEdit_TimeWindowRMS, "1");
    EXPECT_FALSE(restarted());

    leave(frame->VrNumEdit_TimeWindowRMS, "2");
    EXPECT_TRUE(restarted());
    frame->ComboBox_RMS->SetItemIndex(1);
    frame->ComboBox_RMSChange(frame->ComboBox_RMS);
    EXPECT_TRUE(restarted());
    frame->ComboBox_RMS->SetItemIndex(1);
    frame->ComboBox_RMSChange(frame->ComboBox_RMS);
    EXPECT_FALSE(restarted());
    frame->ComboBox_Measurand->SetItemIndex(frame->ComboBox_Measurand->ItemIndex() == 0 ? 1 : 0);
    frame->ComboBox_MeasurandChange(frame->ComboBox_Measurand);
    EXPECT_TRUE(restarted());
    frame->ComboBox_Inputs->SetItemIndex(3);
    frame->ComboBox_InputsChange(frame->ComboBox_Inputs);
    EXPECT_TRUE(restarted());
    EXPECT_TRUE(rig.form->IsRunning());
}

// Stopped, a chain change clears the channel's values instead.
TEST_F(SignalFrameTest, StoppedChangesClearTheValues) {
    rig.ChooseMode(ModeFree);
    channel->RMSFresh = true;
    std::fill(channel->RMSValues.begin(), channel->RMSValues.end(), 1.0);
    frame->ComboBox_RMS->SetItemIndex(1);
    frame->ComboBox_RMSChange(frame->ComboBox_RMS);
    EXPECT_FALSE(channel->RMSFresh);
    for (double value : channel->RMSValues)
        EXPECT_EQ(value, 0.0);
    EXPECT_FALSE(rig.form->IsRunning());
}

// One coloured tab per channel with its two frames; a new tab colour
// reaches the channel, and a channel's settings go to every other channel
// in use, not to those outside.
TEST_F(SignalFrameTest, PagesHoldTheFramesAndPassColoursAndSettingsOn) {
    rig.ChooseMode(ModeFree);
    rig.AddChannel();
    const auto& pages = rig.form->Frame_Signals->GetChannels();
    ASSERT_EQ(pages.size(), 4u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string caption = std::to_string(i + 1);
        EXPECT_EQ(pages[i].Page->Caption(), caption);
        EXPECT_EQ(pages[i].SignalFrame->Name(), "Frame_Signal_" + caption);
        EXPECT_EQ(pages[i].AcousticsFrame->Name(), "Frame_SignalAcoustics_" + caption);
        EXPECT_EQ(pages[i].SignalFrame->Parent(), pages[i].Page);
        EXPECT_EQ(pages[i].Channel->SignalFrame, pages[i].SignalFrame);
        EXPECT_FALSE(pages[i].AcousticsFrame->Visible());
    }

    rig.form->Frame_Signals->PageControl_Signal->SetTabColor(pages[1].Page, clRed);
    EXPECT_EQ(rig.Channel(1)->Color, clRed);
    ASSERT_NE(rig.Channel(1)->RMSSeries, nullptr);
    EXPECT_EQ(rig.Channel(1)->RMSSeries->SeriesColor(), clRed);
    // The channel's axis ticks and arrows follow; its grid stays neutral.
    ASSERT_NE(rig.Channel(1)->Axis, nullptr);
    ASSERT_NE(rig.Channel(1)->ArrowTool, nullptr);
    EXPECT_EQ(rig.Channel(1)->Axis->Ticks.Color, clRed);
    EXPECT_EQ(rig.Channel(1)->Axis->MinorTicks.Color, clRed);
    EXPECT_NE(rig.Channel(1)->Axis->MinorGrid.Color, clRed);
    EXPECT_EQ(rig.Channel(1)->ArrowTool->Brush.Color, clRed);

    frame->ComboBox_RMS->SetItemIndex(1);
    frame->ComboBox_RMSChange(frame->ComboBox_RMS);
    frame->ComboBox_Peak->SetItemIndex(2);
    frame->ComboBox_PeakChange(frame->ComboBox_Peak);
    rig.form->Frame_Signals->PageControl_SignalCopySettings(nullptr, 0);
    EXPECT_EQ(rig.Frame(1)->GetRMSDetector(), 104);
    EXPECT_EQ(rig.Frame(1)->GetPeakDetector(), 118);
    EXPECT_EQ(rig.Frame(2)->GetRMSDetector(), 100);
    EXPECT_EQ(rig.Frame(2)->GetPeakDetector(), -1);
}

// Captions, list and status texts come from the text domain "AnalyzerBand".
TEST(SignalFrameLanguage, TextsComeFromTheBandAnalyzersDomain) {
    ScopedCatalogue english(BandDomain, {{" Signaleingang ", " Signal input "},
                                         {"Intervall-Spitzenwert", "Interval peak value"},
                                         {"Sp. Int.", "Pk. int."}});
    Rig rig;
    TFrame_SignalFyxB* frame = rig.Frame(0);
    EXPECT_EQ(frame->GroupBox_Input->Caption(), " Signal input ");
    EXPECT_EQ(Items(frame->ComboBox_Peak)[3], "Interval peak value");
    frame->ComboBox_Peak->SetItemIndex(3);
    frame->ComboBox_PeakChange(frame->ComboBox_Peak);
    EXPECT_EQ(rig.Channel(0)->GetStatusText(4), "Pk. int.");
}

} // namespace
