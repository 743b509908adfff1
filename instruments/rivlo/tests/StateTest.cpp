// The recorder's running and stopped look and its overall limit state: the
// AND/OR combination over the channels that report, the remembered flags and
// their changes, the code the reporters get.
#include "RivloRigSupport.h"

#include "FrameOutputRvl.h"
#include "Inihelper.h"
#include "OutputGeneric.h"
#include "RivloFrames.h"
#include "RivloSignalFrame.h"
#include "TempDir.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using rivlo_rig::ReporterLog;
using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;
using Limits = TForm_Rivlo::ChannelLimitsT;

// One channel's limits as "Melden" boxes and exceeded flags.
Limits L(bool alarmReported, bool alarmExceeded, bool warningReported, bool warningExceeded) {
    Limits l;
    l.alarmReported = alarmReported;
    l.alarmExceeded = alarmExceeded;
    l.warningReported = warningReported;
    l.warningExceeded = warningExceeded;
    return l;
}

TEST(OverallStateTest, CombinationOverReportingChannels) {
    const struct {
        const char* name;
        std::vector<Limits> channels;
        bool orLogic;
        bool alarm;
        bool warning;
    } cases[] = {
        {"or: no channel", {}, true, false, false},
        {"and: no channel is never an alarm", {}, false, false, false},
        {"or: nothing reported", {L(false, true, false, true)}, true, false, false},
        {"and: nothing reported", {L(false, true, false, true), L(false, false, false, false)},
         false, false, false},
        {"or: one of two exceeded",
         {L(true, true, true, false), L(true, false, true, true)}, true, true, true},
        {"and: one of two exceeded",
         {L(true, true, true, false), L(true, false, true, true)}, false, false, false},
        {"and: both exceeded", {L(true, true, true, true), L(true, true, true, true)}, false, true,
         true},
        {"and: the unreported channel takes no part",
         {L(true, true, false, false), L(false, false, false, false)}, false, true, false},
        {"and: warning reported by nobody, alarm by one",
         {L(true, true, false, true), L(false, false, false, true)}, false, true, false},
        {"or: an exceeded level without its box does not count",
         {L(true, false, false, true), L(false, true, true, false)}, true, false, false},
        {"or: four channels, the last one exceeded",
         {L(true, false, true, false), L(true, false, true, false), L(true, false, true, false),
          L(true, true, true, true)},
         true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto flags = TForm_Rivlo::CombineLimits(c.channels, c.orLogic);
        EXPECT_EQ(flags.alarm, c.alarm);
        EXPECT_EQ(flags.warning, c.warning);
    }
}

// A Pro recorder with two shown channels whose limit flags a test sets.
class OverallStateRig : public ::testing::Test {
protected:
    void SetUp() override {
        form->Button_AddChannelClick(nullptr);
        ASSERT_EQ(form->NumChannels, 2);
    }
    TFrame_Alarm& Frame(int n) { return *rig.Channel(n)->AlarmFrame; }
    void Report(int n, bool alarm, bool warning) {
        Frame(n).CheckBox_AlarmMessages->SetChecked(alarm);
        Frame(n).CheckBox_WarningMessages->SetChecked(warning);
    }
    void Exceed(int n, bool alarm, bool warning) {
        Frame(n).Alarm.Exceeded = alarm;
        Frame(n).Warning.Exceeded = warning;
    }
    void UseAnd(bool useAnd) {
        form->RadioButton_AlarmAnd->SetChecked(useAnd);
        form->RadioButton_AlarmOr->SetChecked(!useAnd);
    }

    RivloRig rig;
    TForm_Rivlo* form = rig.form;
};

TEST_F(OverallStateRig, RememberedFlagsAndChangesOverASequence) {
    Report(1, true, true);
    Report(2, true, true);
    // Channel exceeded flags per step: (alarm 1, warning 1, alarm 2, warning 2).
    const struct {
        bool a1, w1, a2, w2;
        bool useAnd;
        int state;
        bool alarmChanged, warningChanged;
    } steps[] = {
        {false, false, false, false, false, 0, false, false},
        {false, true, false, false, false, 1, false, true},
        {true, true, false, false, false, 2, true, false},
        // Same flags again: nothing changed.
        {true, true, false, false, false, 2, false, false},
        // AND now needs both channels.
        {true, true, false, false, true, 0, true, true},
        {true, true, false, true, true, 1, false, true},
        {true, true, true, true, true, 2, true, false},
        {false, false, false, false, false, 0, true, true},
    };
    int i = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(i++);
        UseAnd(s.useAnd);
        Exceed(1, s.a1, s.w1);
        Exceed(2, s.a2, s.w2);
        form->UpdateOverallState();
        EXPECT_EQ(form->GetOverallState(), s.state);
        EXPECT_EQ(form->AlarmChanged(), s.alarmChanged);
        EXPECT_EQ(form->WarningChanged(), s.warningChanged);
    }
}

TEST_F(OverallStateRig, AndWithoutAnyMeldenBoxStaysClear) {
    Report(1, false, false);
    Report(2, false, false);
    Exceed(1, true, true);
    Exceed(2, true, true);
    UseAnd(true);
    for (int i = 0; i < 3; ++i) {
        form->UpdateOverallState();
        EXPECT_EQ(form->GetOverallState(), 0);
    }
    UseAnd(false);
    form->UpdateOverallState();
    EXPECT_EQ(form->GetOverallState(), 0);
}

TEST_F(OverallStateRig, HiddenChannelTakesNoPart) {
    Report(1, true, true);
    Report(2, true, true);
    Exceed(1, false, false);
    Exceed(2, true, true);
    form->UpdateOverallState();
    EXPECT_EQ(form->GetOverallState(), 2);
    form->Button_RemoveChannelClick(nullptr);
    ASSERT_EQ(form->NumChannels, 1);
    // Hiding may clear the hidden channel's limits; set them again.
    Exceed(2, true, true);
    form->UpdateOverallState();
    EXPECT_EQ(form->GetOverallState(), 0);
}

TEST_F(OverallStateRig, SwitchOnClearsTheFlagsSoAStandingAlarmCountsAsAChange) {
    Report(1, true, false);
    Exceed(1, true, false);
    form->UpdateOverallState();
    ASSERT_EQ(form->GetOverallState(), 2);
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_EQ(form->GetOverallState(), 0);
    EXPECT_FALSE(form->AlarmChanged());
    Exceed(1, true, false);
    form->UpdateOverallState();
    EXPECT_TRUE(form->AlarmChanged());
    EXPECT_EQ(form->GetOverallState(), 2);
}

// ---------------------------------------------------------------- recordings

// A Pro recorder with two channels recording the true RMS of a sine on
// inputs 1 and 2 whose amplitudes the test sets, and a reporter on the
// recorder's own page.
class RecordingState : public ::testing::Test {
protected:
    void SetUp() override {
        RigOptions options;
        options.inputs = 2;
        rig = std::make_unique<RivloRig>(options);
        std::vector<OutputGenericT*> outputs{&lamp};
        rig->form->VirtF(107, &outputs);
        TStringList lines = RivloRig::Lines({"Outputs=1", "Output_0=Lampe 1"});
        ConfigIOT config(&lines);
        rig->form->Frame_Output->SetConfiguration(config, -1);
        ASSERT_TRUE(rig->form->Frame_Output->HasUsedOutputs());
        rig->Apply({"NumChannels=2", rig->InputLine(0, 0), rig->InputLine(1, 1), "Parameter 0=5",
                    "Parameter 1=5"});
        ASSERT_EQ(rig->form->NumChannels, 2);
        for (int input = 0; input < 2; ++input) {
            auto amplitude = amplitudes[input];
            rig->SetSignal(input, [amplitude](std::int64_t i, double rate) {
                return *amplitude * std::sin(2.0 * std::numbers::pi * 80.0 * i / rate);
            });
        }
        // The shown value of amplitude 1, for levels relative to it.
        Amplitudes(1.0, 1.0);
        rig->SwitchOn();
        rig->Run(4.0);
        unit = rig->Channel(1)->DisplayValue;
        ASSERT_GT(unit, 0.0);
        ASSERT_NEAR(rig->Channel(2)->DisplayValue, unit, 1e-3 * unit);
        rig->SwitchOff();
    }
    void Amplitudes(double first, double second) {
        *amplitudes[0] = first;
        *amplitudes[1] = second;
    }
    // Alarm at 1.5 and warning at 0.75 times the value of amplitude 1.
    std::vector<std::string> Levels() const {
        std::vector<std::string> lines;
        for (int ch = 0; ch < 2; ++ch) {
            const std::string s = " " + std::to_string(ch) + "=";
            lines.push_back("AlarmLevel" + s + std::to_string(1.5 * unit));
            lines.push_back("WarningLevel" + s + "50");
        }
        return lines;
    }
    // Past the 1 s detector window after a change of amplitude.
    void Settle() { rig->Run(2.5); }
    // Files handed to the reporter.
    std::size_t Files() const { return lamp.Files().size(); }

    ScopedManualClock clock;
    std::shared_ptr<double> amplitudes[2] = {std::make_shared<double>(0.0),
                                             std::make_shared<double>(0.0)};
    ReporterLog lamp{2, "Lampe"};
    std::unique_ptr<RivloRig> rig;
    double unit = 0.0;
};

TEST_F(RecordingState, OverallStateOverRecordedValues) {
    // Amplitude 0.5 lies below both levels, 1 above the warning, 2 above
    // both.
    struct Step {
        double first, second;
        int state;
    };
    const struct {
        const char* name;
        std::vector<std::string> settings;
        std::vector<Step> steps;
    } cases[] = {
        {"or, all boxes",
         {"AlarmAnd=0", "AlarmMessages 0=1", "WarningMessages 0=1", "AlarmMessages 1=1",
          "WarningMessages 1=1"},
         {{0.5, 0.5, 0}, {1, 0.5, 1}, {0.5, 2, 2}, {1, 1, 1}, {0.5, 0.5, 0}}},
        {"and, all boxes",
         {"AlarmAnd=1", "AlarmMessages 0=1", "WarningMessages 0=1", "AlarmMessages 1=1",
          "WarningMessages 1=1"},
         {{0.5, 0.5, 0}, {1, 0.5, 0}, {2, 1, 1}, {2, 2, 2}, {0.5, 2, 0}}},
        {"and, only channel 2 reports",
         {"AlarmAnd=1", "AlarmMessages 0=0", "WarningMessages 0=0", "AlarmMessages 1=1",
          "WarningMessages 1=1"},
         {{2, 0.5, 0}, {0.5, 1, 1}, {0.5, 2, 2}}},
        {"or, warnings only",
         {"AlarmAnd=0", "AlarmMessages 0=0", "WarningMessages 0=1", "AlarmMessages 1=0",
          "WarningMessages 1=1"},
         {{2, 2, 1}, {0.5, 0.5, 0}}},
        {"and, no box at all",
         {"AlarmAnd=1", "AlarmMessages 0=0", "WarningMessages 0=0", "AlarmMessages 1=0",
          "WarningMessages 1=0"},
         {{0.5, 0.5, 0}, {2, 2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> settings = Levels();
        settings.insert(settings.end(), c.settings.begin(), c.settings.end());
        rig->Apply(settings);
        Amplitudes(c.steps.front().first, c.steps.front().second);
        rig->SwitchOn();
        rig->Run(2.0);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::Message() << step.first << " " << step.second);
            Amplitudes(step.first, step.second);
            Settle();
            EXPECT_EQ(rig->form->GetOverallState(), step.state);
            // Every numeric update hands the state on.
            ASSERT_FALSE(lamp.events.empty());
            EXPECT_EQ(lamp.events.back(), "state " + std::to_string(step.state));
        }
        rig->SwitchOff();
    }
}

TEST_F(RecordingState, ReportersAreActivatedWithStateZeroAndGetTheStateWithoutAValue) {
    rig->Apply({"AlarmMessages 0=1", "AlarmLevel 0=-10", "WarningLevel 0=50"});
    // An alarm from the last run does not reach the new one.
    Amplitudes(1.0, 1.0);
    rig->SwitchOn();
    rig->Run(3.0);
    ASSERT_EQ(rig->form->GetOverallState(), 2);
    rig->SwitchOff();
    lamp.events.clear();

    rig->SwitchOn();
    ASSERT_GE(lamp.events.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lamp.events.begin(), lamp.events.begin() + 3),
              (std::vector<std::string>{"on", "state 0", "value --"}));
    rig->Run(3.0);
    EXPECT_EQ(lamp.events.back(), "state 2");
    // The recorder's own state comes without a value text.
    EXPECT_EQ(std::count(lamp.events.begin(), lamp.events.end(), "value --"), 1);
    EXPECT_EQ(std::count_if(lamp.events.begin(), lamp.events.end(),
                            [](const std::string& s) { return s.rfind("value", 0) == 0; }),
              1);
    rig->SwitchOff();
    EXPECT_EQ(lamp.events.back(), "off");
}

TEST_F(RecordingState, AStandingAlarmStoresOnceRightAfterTheStart) {
    // The first evaluation compares with the flags cleared at switch-on.
    const struct {
        int method;
        std::size_t files;
    } cases[] = {{2, 1}, {3, 1}, {4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        TempDirT dir{"rivlo-state"};
        lamp.events.clear();
        rig->Apply({"AlarmMessages 0=1", "AlarmLevel 0=-10", "DataDestination=1", "DataFormat=1",
                    "Filename=" + dir.path() + "/Zustand.png",
                    "StorageMethod=" + std::to_string(c.method), "LimitStorageFrequency=0"});
        Amplitudes(1.0, 1.0);
        rig->SwitchOn();
        rig->Run(5.0);
        EXPECT_EQ(rig->form->GetOverallState(), 2);
        EXPECT_EQ(Files(), c.files);
        rig->SwitchOff();
    }
}

TEST_F(RecordingState, AnEdgeWhileBlockedIsLostForGood) {
    TempDirT dir{"rivlo-state"};
    rig->Apply({"AlarmMessages 0=1", "AlarmLevel 0=-10", "DataDestination=1", "DataFormat=1",
                "Filename=" + dir.path() + "/Zustand.png", "StorageMethod=2",
                "LimitStorageFrequency=1", "BlockStorageTime=00:00:10"});
    Amplitudes(1.0, 1.0);
    rig->SwitchOn();
    rig->Run(5.0);
    ASSERT_EQ(Files(), 1u);
    // The alarm goes while the blocking timer runs (the manual clock stands).
    TFrame_Alarm* limits = rig->Channel(1)->AlarmFrame;
    limits->VrNumEdit_Alarm->SetValue(1000.0);
    limits->VrNumEdit_AlarmExit(limits->VrNumEdit_Alarm);
    rig->Run(2.0);
    EXPECT_EQ(rig->form->GetOverallState(), 0);
    EXPECT_EQ(Files(), 1u);
    // Once the timer has stopped, the state it missed is not stored later.
    clock->AdvanceMs(11000);
    ::ProcessMessages();
    ASSERT_FALSE(rig->form->ExportFrame->Timer_Storage->Enabled());
    rig->Run(2.0);
    EXPECT_EQ(Files(), 1u);
    rig->SwitchOff();
}

// ---------------------------------------------------------------- look

TEST(RecorderLookTest, StartButtonAndCopyButtonFollowTheRun) {
    RigOptions options;
    options.inputs = 1;
    RivloRig rig(options);
    TForm_Rivlo* form = rig.form;
    const auto look = [form] {
        return form->VrPowerButton_Start->Caption().ToUtf8() +
               (form->VrPowerButton_Start->Active() ? " lit" : " dark") +
               (form->BitBtn_Copy->Enabled() ? " copy" : " -");
    };
    RivloChannelT* channel = rig.Channel(1);
    const auto barColour = [channel] { return channel->StatusBar->Font().Color; };
    EXPECT_EQ(look(), "Start dark -");
    EXPECT_EQ(barColour(), clGray);
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_EQ(look(), "Stop lit copy");
    // The channel shows its running look too: its status bar in its colour.
    EXPECT_EQ(barColour(), channel->Color);
    rig.Run(1.0);
    EXPECT_EQ(look(), "Stop lit copy");
    ASSERT_EQ(rig.SwitchOff(), 0);
    // Exporting stays possible after the first run.
    EXPECT_EQ(look(), "Start dark copy");
    EXPECT_EQ(barColour(), clGray);
    EXPECT_FALSE(form->TimerPanel1->Visible());
    // The button toggles the run.
    form->VrPowerButton_Start->Click();
    EXPECT_TRUE(form->SwitchedOn);
    EXPECT_EQ(look(), "Stop lit copy");
    form->VrPowerButton_Start->Click();
    EXPECT_FALSE(form->SwitchedOn);
    EXPECT_EQ(look(), "Start dark copy");
}

TEST(RecorderLookTest, SettlingCountdownIsHiddenByTheStop) {
    RivloRig rig;
    TForm_Rivlo* form = rig.form;
    ASSERT_EQ(rig.SwitchOn(), 0);
    // A wideband channel settles for a while: the countdown shows.
    ASSERT_TRUE(form->TimerPanel1->Visible());
    ASSERT_EQ(rig.SwitchOff(), 0);
    EXPECT_FALSE(form->TimerPanel1->Visible());
}

// ---------------------------------------------------------------- orders

TEST(OrderSettingsTest, StoredOrdersAreCutToWholeNumbers) {
    const struct {
        const char* nom;
        const char* denom;
        int numerator;
        int denominator;
    } cases[] = {{"3.7", "2.2", 3, 2}, {"4", "1", 4, 1}, {"1.99", "998.9", 1, 998}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nom);
        RigOptions options;
        options.inputs = 1;
        RivloRig rig(options, {std::string("OrderNom 0=") + c.nom,
                               std::string("OrderDenom 0=") + c.denom});
        const TSignalFrame_Rvl& frame = *rig.Channel(1)->SignalFrame;
        EXPECT_EQ(frame.GetOrderNumerator(), c.numerator);
        EXPECT_EQ(frame.GetOrderDenominator(), c.denominator);
    }
}

} // namespace

namespace {

// The demo's first recorder channel: the true RMS (parameter 5) behind a
// 10 Hz to 1 kHz band of the tones 20, 8 and 5 mV at 25, 50 and 400 Hz on a
// 10.197 mV/(m/s²) sensor, with an alarm at 1.8 m/s² and the warning at 75 %
// of it. The RMS of the three tones is sqrt(20² + 8² + 5²) / sqrt(2) / 10.197
// = 1.5334 m/s², above the warning (1.35) and below the alarm: the channel
// and the recorder are in the warning state, and the reporters hear it.
TEST(DemoRecorderState, RmsAboveTheWarningLineGivesTheWarningState) {
    ScopedManualClock clock;
    // The reporter outlives the window that uses it.
    ReporterLog lamp{2, "Lampe"};
    RigOptions options;
    options.inputs = 1;
    RivloRig rig(options);
    std::vector<OutputGenericT*> outputs{&lamp};
    rig.form->VirtF(107, &outputs);
    TStringList used = RivloRig::Lines({"Outputs=1", "Output_0=Lampe 1"});
    ConfigIOT config(&used);
    rig.form->Frame_Output->SetConfiguration(config, -1);
    rig.Apply({"NumChannels=1", rig.InputLine(0, 0), "fmin 0=10.000", "fmax 0=1000.000",
               "Parameter 0=5", "TimeWindow 0=1.000", "MeasMode 0=0", "AlarmMessages 0=1",
               "WarningMessages 0=1", "AlarmVisible 0=1", "WarningVisible 0=1",
               "AlarmLevel 0=1.8", "WarningLevel 0=75", "AlarmAnd=0"});
    const double mV = 1.0 / 10.197;
    rig.SetTones(0, {{20.0 * mV, 25.0, 0.0}, {8.0 * mV, 50.0, 0.0}, {5.0 * mV, 400.0, 0.0}});
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(6.0);

    RivloChannelT* channel = rig.Channel(1);
    const double rms = std::sqrt(20.0 * 20.0 + 8.0 * 8.0 + 5.0 * 5.0) / std::numbers::sqrt2 / 10.197;
    EXPECT_NEAR(channel->DisplayValue, rms, 0.01 * rms);
    EXPECT_NEAR(channel->AlarmFrame->GetWarningLevel(), 1.35, 1e-9);
    EXPECT_EQ(channel->AlarmFrame->GetState(), 1);
    EXPECT_EQ(rig.form->GetOverallState(), 1);
    ASSERT_FALSE(lamp.events.empty());
    EXPECT_EQ(lamp.events.back(), "state 1");
    rig.SwitchOff();
}

} // namespace
