// What the channel manager asks of the main window and, through it, of the
// instrument manager.
#include "WorkspaceFixture.h"

namespace korvel_test {
namespace {

// Gives the window as the interface the channel manager sees, so the calls below go through that
// interface, member pointers included.
DAQManagerHostT& Host(TForm_Korvel_RT* window) {
    return *window;
}

TEST_F(KorvelTest, TheChannelManagerReadsRateAndSwitchesFromTheMainWindow) {
    Start();
    // The cast picks the interface part of the window, whose address may differ from that of the
    // form itself.
    EXPECT_EQ(Form_DAQManager->GetHost(), static_cast<DAQManagerHostT*>(window));
    struct RateCase {
        int position;
        int rate;
    };
    for (RateCase c : {RateCase{0, 1}, RateCase{1, 8}, RateCase{2, 16}}) {
        window->TrackBar_ActSpeed->UserSetPosition(c.position);
        EXPECT_EQ(Host(window).GetDisplayRate(), c.rate) << c.position;
    }

    struct SwitchCase {
        TCheckBox* box;
        // A pointer to the query belonging to the box, so one loop can check each box against its
        // own query.
        bool (DAQManagerHostT::*read)();
    };
    for (SwitchCase c :
         {SwitchCase{window->CheckBox_Throttle, &DAQManagerHostT::IsThrottleChecked},
          SwitchCase{window->CheckBox_AutoRestart, &DAQManagerHostT::IsSystemRestart}}) {
        SCOPED_TRACE(c.box->Name().ToUtf8());
        // Switching on a second time shows that the query follows the box each time and does not
        // keep an earlier value.
        for (bool on : {true, false, true}) {
            c.box->SetChecked(on);
            EXPECT_EQ((Host(window).*c.read)(), on);
        }
    }

    // The channel and sensor trees share the main window's pictures.
    ASSERT_NE(Host(window).GetNodeImages(), nullptr);
    EXPECT_EQ(Form_SManager->TreeView_Sens->Images, Host(window).GetNodeImages());
    EXPECT_EQ(Form_DAQManager->TreeView_Devs->Images, Host(window).GetNodeImages());
}

TEST_F(KorvelTest, TheLastFrontEndGoneResetsTheLoadDisplay) {
    Start(); // graphic rate 16: one ring turn shows a value
    // Sixteen values of 0.5 fill the ring and give an average of 50.0%. The display has to show
    // something other than zero first, or the reset could not be seen.
    for (int i = 0; i < 16; ++i)
        window->UpdateLoadMeter(0.5);
    ASSERT_EQ(window->Label_Load->Caption(), "50.0%");
    AddFrontEnd();
    ASSERT_EQ(Form_DAQManager->OnDeviceRemoved("dev"), 0);
    EXPECT_EQ(window->Label_Load->Caption(), "0%");
    EXPECT_EQ(window->VrLevelBar_Load->Position(), 0);
}

TEST_F(KorvelTest, AClosedChannelWindowDoesNotDragTheMainWindowWhenReopened) {
    Start();
    window->SpeedButton_Channels->Click();
    ASSERT_TRUE(Form_DAQManager->Visible());
    Form_DAQManager->Close();
    EXPECT_FALSE(window->SpeedButton_Channels->Down());

    // Reopened: its first move is its placement, not a drag of the main
    // window.
    window->SpeedButton_Channels->SetDown(true);
    const int left = window->Left();
    // The position is changed and WM_MOVE then sent by hand, which stands for a move by the user.
    // For example, from 500 to 450 the main window stays; the next move to 420 puts it at 420 -
    // 200 = 220.
    Form_DAQManager->SetLeft(Form_DAQManager->Left() - 50);
    Form_DAQManager->Perform(WM_MOVE, 0, 0);
    EXPECT_EQ(window->Left(), left);
    // From then on it drags.
    Form_DAQManager->SetLeft(Form_DAQManager->Left() - 30);
    Form_DAQManager->Perform(WM_MOVE, 0, 0);
    EXPECT_EQ(window->Left(), Form_DAQManager->Left() - 200);
}

TEST_F(KorvelTest, InstrumentRequestsOfTheChannelManagerReachTheInstrumentManager) {
    InstallTestPlugin();
    Start();
    RunStartTimer();
    TComInstrument* instrument = CreateTestInstrument();
    ASSERT_NE(instrument, nullptr);
    VAZInput* input = Form_InsManager->FindType(TestPluginTypes[0])->AnalogInputs.front();
    // An input that is in no type's list; a request for it must reach no instrument.
    VAZInput other;
    // Taking the commands empties the record, so the commands sent on creation do not count in the
    // checks that follow.
    TakeCommands();

    Host(window).SendToInstrumentsOfInput(306, input, input);
    Host(window).SendToInstrumentsOfInput(303, &other, &other);
    auto commands = TakeCommands();
    EXPECT_TRUE(HasCommand(commands, 306));
    EXPECT_FALSE(HasCommand(commands, 303));

    // The instrument is started with 400 first, since stopping and restarting concern running
    // instruments. Its own commands are discarded, so the 401 and the second 400 must come from
    // the two host calls.
    instrument->VirtF(400, nullptr);
    TakeCommands();
    Host(window).StopRunningInstruments();
    EXPECT_TRUE(HasCommand(TakeCommands(), 401));
    Host(window).RestartStoppedInstruments();
    EXPECT_TRUE(HasCommand(TakeCommands(), 400));

    // Cleared ready flag: the instrument tree is left as it is.
    Host(window).SetInstrumentsReady(false);
    // While the flag is cleared the call is refused with -105, and it works again once the flag is
    // set.
    EXPECT_EQ(Form_InsManager->FillInstrumentTree(), -105);
    Host(window).SetInstrumentsReady(true);
    EXPECT_EQ(Form_InsManager->FillInstrumentTree(), 0);
}

TEST_F(KorvelTest, ChangedFrontEndsRefillTheInstrumentTypesInputs) {
    InstallTestPlugin();
    Start();
    RunStartTimer();
    VAZInput* input = AddFrontEnd();
    const std::vector<VAZInput*> inputs{input};
    // The first list holds the inputs now present, the second those that go. Here the digital list
    // takes over the same inputs as the analog one.
    Host(window).ChannelInputsChanged(inputs, {});
    for (std::uint32_t number : TestPluginTypes) {
        EXPECT_EQ(Form_InsManager->FindType(number)->AnalogInputs, inputs) << number;
        EXPECT_EQ(Form_InsManager->FindType(number)->DigitalInputs, inputs) << number;
    }
    ASSERT_NE(Form_InsManager->CreateInstrumentOfType(TestPluginTypes[0]), nullptr);

    // With its input listed as removed, the instrument opened just before must close, hence no
    // plug-in window is left alive.
    Host(window).ChannelInputsChanged({}, inputs);
    EXPECT_EQ(PluginControl()->Alive, 0);
    EXPECT_TRUE(Form_InsManager->FindType(TestPluginTypes[0])->AnalogInputs.empty());
}

using KorvelDaqHostTest = WorkspaceTest;

// The channel manager's own removal: the types let go of the inputs and the
// instruments on them close while the inputs still exist.
TEST_F(KorvelDaqHostTest, RemovingAFrontEndClosesOnlyTheInstrumentsOnItsInputs) {
    StartWithPlugin();
    const auto a = AddDevice("a", 1111, 2);
    const auto b = AddDevice("b", 2222, 2);
    // One instrument goes on the second input of a and one on the first input of b. Removal must
    // thus cover inputs beyond a device's first and leave b's instrument open.
    ASSERT_NE(CreateOn(a[1]), nullptr);
    TComInstrument* onB = CreateOn(b[0]);
    ASSERT_NE(onB, nullptr);

    EXPECT_EQ(Form_DAQManager->OnDeviceRemoved("a"), 0);

    EXPECT_EQ(PluginControl()->Alive, 1);
    std::vector<TComInstrument*> left;
    Form_InsManager->GetInstancesOfType(TestPluginTypes[0], left);
    EXPECT_EQ(left, std::vector<TComInstrument*>{onB});
    for (std::uint32_t number : TestPluginTypes) {
        const InstrumentDataT* type = Form_InsManager->FindType(number);
        EXPECT_EQ(type->AnalogInputs, b) << number;
        EXPECT_EQ(type->DigitalInputs, b) << number;
        // No type may still hold inputs of the removed front end in its list of removed ones once
        // the call has returned.
        EXPECT_TRUE(type->RemovedInputs.empty()) << number;
    }
}

} // namespace
} // namespace korvel_test
