// The recorder's running and stopped look and its overall limit state: the
// AND/OR combination over the channels that report, the remembered flags and
// their changes, the code the reporters get.
#include "RivloRigSupport.h"

#include "RivloFrames.h"
#include "RivloSignalFrame.h"

#include <string>
#include <vector>

namespace {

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
    EXPECT_EQ(look(), "Start dark -");
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_EQ(look(), "Stop lit copy");
    rig.Run(1.0);
    EXPECT_EQ(look(), "Stop lit copy");
    ASSERT_EQ(rig.SwitchOff(), 0);
    // Exporting stays possible after the first run.
    EXPECT_EQ(look(), "Start dark copy");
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
