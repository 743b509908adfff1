// Switching the controller on and off: every row's endpoint directly under
// its input, asking for data while on and for nothing while off; rows
// removed and inputs changed while it runs.
#include "ControllerRigSupport.h"

#include <gtest/gtest.h>

namespace {

using controller_rig::ControllerRig;
using controller_rig::ScopedUserLanguageT;

class SwitchingTest : public ::testing::Test {
protected:
    SwitchingTest() {
        rig.AddRows(3);
        // Rows 0 to 3 on inputs 0, 1, 2 and again 1.
        const int inputs[] = {0, 1, 2, 1};
        for (int row = 0; row < 4; ++row)
            rig.ChooseInput(row, inputs[row]);
    }
    VAZInput* InputOf(int row) { return rig.Row(row)->EngineInput(); }
    static unsigned char DataBit() { return VAZDataTypeBit(VAZ_DT_FRAME_DOUBLE); }

    ScopedUserLanguageT language{"de_DE.UTF-8"};
    ControllerRig rig;
};

TEST_F(SwitchingTest, OnTwiceConnectsEveryEndpointOnceAndOffParksThemIdle) {
    const int before = rig.manager.Count(InstrumentRequest::OnOffChanged);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    // On, the off in between, on again.
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged), before + 3);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        VAZEndpoint* endpoint = rig.Row(row)->endpoint;
        EXPECT_EQ(endpoint->GetParent(), InputOf(row));
        EXPECT_EQ(endpoint->GetParentList().size(), 1u);
        EXPECT_EQ(rig.TimesUnder(InputOf(row), endpoint), 1);
        // The input adds what it delivers itself to the endpoint's type.
        EXPECT_EQ(rig.AskedFor(InputOf(row), endpoint) & DataBit(), DataBit());
    }
    for (unsigned char ch = 0; ch < 3; ++ch) {
        EXPECT_TRUE(rig.device.IsRunning(ch)) << int(ch);
        EXPECT_EQ(rig.device.Calls(ch).startDAQ, 2) << int(ch);
    }
    EXPECT_EQ(rig.form->VrPowerButton1->Caption().ToUtf8(), "Stop");
    EXPECT_TRUE(rig.form->VrPowerButton1->Active());
    rig.Cycles(3);

    ASSERT_EQ(rig.SwitchOff(), 0);
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged), before + 4);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        VAZEndpoint* endpoint = rig.Row(row)->endpoint;
        EXPECT_EQ(endpoint->GetParent(), InputOf(row));
        EXPECT_EQ(rig.TimesUnder(InputOf(row), endpoint), 1);
        EXPECT_EQ(rig.AskedFor(InputOf(row), endpoint), 0);
    }
    for (unsigned char ch = 0; ch < 3; ++ch) {
        EXPECT_FALSE(rig.device.IsRunning(ch)) << int(ch);
        EXPECT_EQ(rig.device.Calls(ch).startDAQ, 2) << int(ch);
    }
    EXPECT_EQ(rig.form->VrPowerButton1->Caption().ToUtf8(), "Start");
    EXPECT_FALSE(rig.form->VrPowerButton1->Active());
    EXPECT_EQ(rig.form->InternalF(203, nullptr), 0);
}

TEST_F(SwitchingTest, RowsRemovedWhileRunningLeaveTheChainsAndCyclesGoOn) {
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Cycles(3);
    VAZInput* shared = InputOf(1);
    VAZEndpoint* gone = rig.Row(1)->endpoint;
    rig.RemoveRowByButton(1);
    // Row 3 still measures on the shared input.
    EXPECT_TRUE(rig.device.IsRunning(1));
    EXPECT_EQ(rig.TimesUnder(shared, gone), 0);
    EXPECT_EQ(shared->GetNumConnected(), 1u);
    rig.Cycles(5);
    rig.RemoveRowByButton(2);
    EXPECT_FALSE(rig.device.IsRunning(1));
    EXPECT_EQ(shared->GetNumConnected(), 0u);
    EXPECT_TRUE(rig.device.IsRunning(0));
    EXPECT_TRUE(rig.device.IsRunning(2));
    rig.Cycles(5);
    EXPECT_TRUE(rig.form->SwitchedOn);
    ASSERT_EQ(rig.SwitchOff(), 0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_EQ(rig.RowCount(), 2);
    rig.Cycles(2);
}

TEST_F(SwitchingTest, AnInputChosenWhileRunningTakesTheRowsEndpoint) {
    ASSERT_EQ(rig.SwitchOn(), 0);
    VAZEndpoint* endpoint = rig.Row(0)->endpoint;
    rig.ChooseInput(0, 2);
    EXPECT_TRUE(rig.form->SwitchedOn);
    EXPECT_EQ(endpoint->GetParent(), rig.inputs[2].get());
    EXPECT_EQ(rig.TimesUnder(rig.inputs[2].get(), endpoint), 1);
    EXPECT_EQ(rig.TimesUnder(rig.inputs[0].get(), endpoint), 0);
    EXPECT_FALSE(rig.device.IsRunning(0));
    EXPECT_TRUE(rig.device.IsRunning(2));
    rig.Cycles(2);
}

TEST_F(SwitchingTest, PowerButtonAndClosingSwitch) {
    rig.form->VrPowerButton1->Click();
    EXPECT_TRUE(rig.form->SwitchedOn);
    rig.form->VrPowerButton1->Click();
    EXPECT_FALSE(rig.form->SwitchedOn);
    rig.form->VrPowerButton1->Click();
    ASSERT_TRUE(rig.device.IsRunning(0));
    // The manager closes its instruments: the controller switches off first.
    TCloseAction action = caHide;
    rig.form->FormClose(&rig.manager, action);
    EXPECT_FALSE(rig.form->SwitchedOn);
    for (unsigned char ch = 0; ch < 3; ++ch)
        EXPECT_FALSE(rig.device.IsRunning(ch)) << int(ch);
}

} // namespace
