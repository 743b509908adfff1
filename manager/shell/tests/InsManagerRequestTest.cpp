// The requests instruments send to the manager, and the command fan-out.
#include "InsManagerFixture.h"

#include "OutStreamer.h"
#include "Sensor.h"

#include <cstring>

namespace insmanager_test {
namespace {

TEST_F(InsManagerTest, UnknownRequestsAnswerMinus107) {
    ScanTestPlugin();
    TComInstrument* window = Create(410);
    for (WPARAM code : {4, 10, 18, 19, 20, 1010, 1012}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Request(code, P(window)), -107);
    }
    // Besides the answer, the unknown codes must have no effect: the one instrument is still there
    // and no second one was created.
    EXPECT_EQ(Instances(410).size(), 1u);
}

TEST_F(InsManagerTest, SimpleRequestsAnswerFromTheManagerAndTheHost) {
    ScanTestPlugin();
    host.edition = 0;
    EXPECT_EQ(Request(11, 0), 0);
    // The answer is the address of the host's own object, so the instrument sees the live clock
    // and not a copy.
    EXPECT_EQ(Request(14, 0), P(&host.wallClock));
    EXPECT_EQ(Request(15, 0), 0);
    EXPECT_EQ(Request(21, 0), P(manager->HeartBeat.get()));
    // Needed beside the comparison above, which would also hold if both sides were null.
    EXPECT_NE(manager->HeartBeat.get(), nullptr);

    // The parameter carries the new state: 1 locks the loop and 0 releases it.
    EXPECT_EQ(Request(5, 1), 0);
    EXPECT_TRUE(host.loopLocked);
    EXPECT_EQ(Request(5, 0), 0);
    EXPECT_FALSE(host.loopLocked);

    // Without a list to fill the answer is -100. With one, the same request copies the host's
    // entries into it and answers 1.
    EXPECT_EQ(Request(24, 0), -100);
    host.fileVars = {"Halle 3", "Pumpe"};
    TStringList vars;
    EXPECT_EQ(Request(24, P(&vars)), 1);
    ASSERT_EQ(vars.Count(), 2);
    EXPECT_EQ(vars[1], "Pumpe");

    int reporter = 0;
    // Just an address that serves as a reporter. Nothing behind it is an OutputGenericT, so the
    // test relies on the request passing the pointer on without reading through it.
    auto* output = reinterpret_cast<OutputGenericT*>(&reporter);
    EXPECT_EQ(Request(16, P(output)), 0);
    EXPECT_EQ(host.stateChanged, (std::vector<OutputGenericT*>{output}));
    // Request 17 allows the use of any reporter.
    EXPECT_EQ(Request(17, P(output)), 0);
}

TEST_F(InsManagerTest, TheManagerPasswordGoesToTheMainWindowOnly) {
    ScanTestPlugin();
    char secret[] = "Geheim-42";
    // An arbitrary value that no answer would produce by chance. The message is dispatched
    // directly so that the test can see whether the result variable was written at all.
    LRESULT result = 77;
    manager->Dispatch(WM_INSTRUMENT_REQUEST, 1011, P(secret), result);
    EXPECT_EQ(result, 77); // the result stays as it was
    EXPECT_EQ(host.password, AnsiString("Geheim-42"));

    result = 78;
    host.password = "";
    manager->Dispatch(WM_INSTRUMENT_REQUEST, 1011, 0, result);
    EXPECT_EQ(result, 78);
    EXPECT_EQ(host.password, AnsiString(""));
    // The password must not turn up in the log either. Part of it is searched for, so a shortened
    // copy would be found too.
    for (const LoggedLineT& line : LogCaptureT::Lines())
        EXPECT_EQ(line.text.find("Geheim"), std::string::npos);
}

TEST_F(InsManagerTest, InstrumentsAreCreatedAndFoundThroughRequests) {
    ScanTestPlugin();
    const LRESULT made = Request(12, 450);
    ASSERT_NE(made, 0);
    auto* window = reinterpret_cast<TComInstrument*>(made);
    EXPECT_EQ(Instances(450), (std::vector<TComInstrument*>{window}));
    // No plug-in registered 999, so there is nothing to create and the answer is 0 instead of a
    // window.
    EXPECT_EQ(Request(12, 999), 0);

    unsigned number = 450;
    int n = 1;
    // The request holds pointers to the two variables, not their values. Changing n below is
    // therefore enough to ask for the second instance. Instances are counted from 1, and a number
    // beyond the last gives 0.
    InstanceRequestT find{&number, &n};
    EXPECT_EQ(Request(13, P(&find)), made);
    n = 2;
    EXPECT_EQ(Request(13, P(&find)), 0);
    EXPECT_EQ(Request(13, 0), 0);
}

TEST_F(InsManagerTest, DockingRequestHandsTheInstrumentEveryWindow) {
    ScanTestPlugin();
    // The window of the higher type is created first, so the order of creation, a, b, c, differs
    // from the expected b, c, a. The asking window is in its own list as well.
    TComInstrument* a = Create(450);
    TComInstrument* b = Create(410);
    TComInstrument* c = Create(410);
    EXPECT_EQ(Request(22, 0), 0);
    EXPECT_EQ(Request(22, P(a)), 1);
    // Types ascending, instances in list order.
    EXPECT_EQ(a->Forms, (std::vector<TComInstrument*>{b, c, a}));
}

TEST_F(InsManagerTest, TypeRequestsReachOnlyTheirTypes) {
    ScanTestPlugin();
    TComInstrument* pro = Create(410);
    TComInstrument* pro3d = Create(450);
    // Drops what was recorded while the windows were created, so the exact lists below hold just
    // the commands from the requests.
    control->Events.clear();

    // Request 23 takes a type number and reaches the windows of that type as command 409. A number
    // without a type also answers 1 and reaches nobody.
    EXPECT_EQ(Request(23, 450), 1);
    EXPECT_EQ(Codes(pro), std::vector<int>{});
    EXPECT_EQ(Codes(pro3d), std::vector<int>{409});
    EXPECT_EQ(Request(23, 999), 1);

    // Request 501 names no type: it arrives under its own code at both.
    EXPECT_EQ(Request(501, 0), 1);
    EXPECT_EQ(Codes(pro), std::vector<int>{501});
    EXPECT_EQ(Codes(pro3d), (std::vector<int>{409, 501}));
}

TEST_F(InsManagerTest, SwitchingInstrumentsUpdatesTheStartStopButtonAndTheTree) {
    ScanTestPlugin();
    // With this filter the tree shows a type only while one of its instruments runs, so the number
    // of nodes below follows the switching.
    manager->SpeedButton_ActiveOnly->SetDown(true);
    manager->SpeedButton_ActiveOnly->Click();
    TComInstrument* window = Create(410);
    EXPECT_EQ(manager->TreeView_Ins->Items()->Count(), 0);

    // Request 3 with nothing switched on.
    EXPECT_EQ(Request(3, P(window)), 0);
    EXPECT_FALSE(host.buttonActive);
    EXPECT_EQ(host.buttonCaption, "Alle Instrumente starten");
    EXPECT_FALSE(manager->IsAnySwitchedOn());

    window->VirtF(400, nullptr); // switches on and sends request 3
    EXPECT_TRUE(manager->IsAnySwitchedOn());
    EXPECT_TRUE(host.buttonActive);
    EXPECT_EQ(host.buttonCaption, "Alle Instrumente stoppen");
    // Two requests 3 have arrived by now, but the first changed nothing and must not have caused
    // an update.
    EXPECT_EQ(host.rawRecordingUpdates, 1);
    ASSERT_EQ(manager->TreeView_Ins->Items()->Count(), 1);
    // The third image, after 0 for offline and 1 for online. The node exists because the count was
    // checked just before.
    EXPECT_EQ(Type(410).Node->ImageIndex(), 2);

    window->VirtF(401, nullptr);
    EXPECT_FALSE(manager->IsAnySwitchedOn());
    EXPECT_EQ(host.buttonCaption, "Alle Instrumente starten");
    EXPECT_EQ(manager->TreeView_Ins->Items()->Count(), 0);
}

TEST_F(InsManagerTest, ASensorRequestSavesTheDatabaseAndTellsTheInputsInstruments) {
    ScanTestPlugin();
    // The two types hold different inputs, so a command meant for one input can be told from one
    // sent to everybody.
    Type(410).AnalogInputs = {A1()};
    Type(450).AnalogInputs = {A2()};
    TComInstrument* onA1 = Create(410);
    TComInstrument* onA2 = Create(450);
    control->Events.clear();

    // An arbitrary answer from saving. It has to come back unchanged as the answer to the request.
    host.saveResult = 3;
    // A null sensor still saves the database, but there is no input whose instruments could be
    // told.
    EXPECT_EQ(Request(0, 0), 3);
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(CountCode(304), 0);

    Sensor sensor;
    sensor.SetInput(A1());
    EXPECT_EQ(Request(0, P(&sensor)), 3);
    EXPECT_EQ(A1()->GetSensor(), &sensor);
    EXPECT_EQ(Codes(onA1), std::vector<int>{304});
    EXPECT_EQ(Codes(onA2), std::vector<int>{});
    // The sensor lives on the stack of this test while the input keeps a pointer to it, so the
    // link must be cut before the test ends.
    A1()->DisconnectSensor();
}

// ---- fan-out ----

TEST_F(InsManagerTest, AFanOutSkipsAnInstrumentThatClosedBeforeItsTurn) {
    struct Case {
        const char* what;
        int closer;  // which instance closes
        int closing; // which instance it closes
        std::vector<int> reached;
    };
    // The numbers are positions in the windows list. A window that closes itself has had its
    // command already, and the one after it must not be skipped. One closed before its turn gets
    // nothing. Closing one that had its turn must not disturb the rest.
    const std::vector<Case> cases = {
        {"the second closes itself", 1, 1, {0, 1, 2}},
        {"the first closes the second", 0, 1, {0, 2}},
        {"the third closes the first", 2, 0, {0, 1, 2}},
    };
    ScanTestPlugin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->DeleteAllInstruments();
        std::vector<TComInstrument*> windows{Create(410), Create(410), Create(410)};
        // An instrument of the next type. It must get the command once, whatever happens in the
        // list of the first type.
        TComInstrument* other = Create(450);
        control->Events.clear();
        control->OnCommand = [&](TComInstrument* instrument, int code) {
            if (code == 407 && instrument == windows[c.closer])
                windows[c.closing]->Close();
        };
        EXPECT_EQ(manager->SendToAllInstruments(407, nullptr), 0);
        // The handler refers to variables of this round, so it must be removed before they go out
        // of scope.
        control->OnCommand = nullptr;
        for (int i = 0; i < 3; ++i) {
            const bool reached =
                std::find(c.reached.begin(), c.reached.end(), i) != c.reached.end();
            EXPECT_EQ(Details(windows[i], 407).size(), reached ? 1u : 0u) << "instance " << i;
        }
        EXPECT_EQ(Codes(other), std::vector<int>{407});
        // One of the three closed in each case, so two remain.
        EXPECT_EQ(Instances(410).size(), 2u);
        // Handles the messages still pending from the closed window before the next round creates
        // new ones.
        Application->ProcessMessages();
    }
}

TEST_F(InsManagerTest, AnInstrumentCreatedDuringAFanOutDoesNotGetTheCommand) {
    ScanTestPlugin();
    TComInstrument* first = Create(410);
    TComInstrument* made = nullptr;
    control->Events.clear();
    control->OnCommand = [&](TComInstrument* instrument, int code) {
        // The check of made lets the handler create one window at most. The new one joins the very
        // list being walked, so without a fixed set of receivers it would get the command as well.
        if (code == 318 && instrument == first && !made)
            made = reinterpret_cast<TComInstrument*>(Request(12, 410));
    };
    manager->SendToInstrumentType(318, nullptr, 410);
    control->OnCommand = nullptr;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Details(first, 318).size(), 1u);
    EXPECT_EQ(Details(made, 318).size(), 0u);
}

TEST_F(InsManagerTest, AFanOutByInputReachesOnlyTypesHoldingTheInput) {
    ScanTestPlugin();
    Type(410).AnalogInputs = {A1()};
    Type(450).AnalogInputs = {A2()};
    TComInstrument* pro = Create(410);
    TComInstrument* pro3d = Create(450);
    TComInstrument* pro3dToo = Create(450);
    control->Events.clear();
    // Both windows of the type with this input are reached, not just the first, and the type with
    // the other input is left out.
    manager->SendToInstrumentsOfInput(306, A2(), A2());
    EXPECT_EQ(Codes(pro), std::vector<int>{});
    EXPECT_EQ(Codes(pro3d), std::vector<int>{306});
    EXPECT_EQ(Codes(pro3dToo), std::vector<int>{306});
}

TEST_F(InsManagerTest, AFanOutByInputStartsAgainWhenTheInstancesChange) {
    ScanTestPlugin();
    TComInstrument* one = Create(450);
    TComInstrument* two = Create(450);
    TComInstrument* three = Create(450);
    control->Events.clear();
    // The second window closes in its own turn. The commands then go: one, two, and after the
    // restart one again, then three. So a command sent this way may reach a window twice, and its
    // receiver must bear that.
    control->OnCommand = [&](TComInstrument* instrument, int code) {
        if (code == 306 && instrument == two)
            two->Close();
    };
    manager->SendToInstrumentsOfInput(306, A2(), A2());
    control->OnCommand = nullptr;
    // The walk restarts at the first instance after the second one left.
    EXPECT_EQ(Details(one, 306).size(), 2u);
    EXPECT_EQ(Details(two, 306).size(), 1u);
    EXPECT_EQ(Details(three, 306).size(), 1u);
}

TEST_F(InsManagerTest, StartAndStopAllLeaveRemoteWindowsToTheirMaster) {
    ScanTestPlugin();
    TComInstrument* master = Create(410);
    TComInstrument* remote = Create(450);
    // Links the second window to the first. From here on the manager leaves starting and stopping
    // it to the master.
    ASSERT_EQ(Vaz(remote)->SetMI(Vaz(master)), 0);
    control->Events.clear();

    manager->StartAllInstruments();
    EXPECT_EQ(Codes(master), std::vector<int>{400});
    EXPECT_EQ(Codes(remote), std::vector<int>{});
    EXPECT_TRUE(manager->IsAnySwitchedOn());
    EXPECT_EQ(host.buttonCaption, "Alle Instrumente stoppen");
    EXPECT_FALSE(manager->StartStopBusy);

    // Done by hand here in place of the master. It gives a running remote window, which
    // StopAllInstruments must then leave running.
    remote->VirtF(400, nullptr); // the master switches its remote window on
    control->Events.clear();
    manager->StopAllInstruments();
    EXPECT_EQ(Codes(master), std::vector<int>{401});
    EXPECT_EQ(Codes(remote), std::vector<int>{});
    EXPECT_TRUE(manager->IsAnySwitchedOn()); // the remote window still runs

    // A rate change stops every running window, remote ones included, and
    // starts them again.
    master->VirtF(400, nullptr);
    control->Events.clear();
    // Unlike StopAllInstruments this takes the remote window too and notes both in RestartList, so
    // that exactly these are started again.
    manager->StopRunningInstruments();
    EXPECT_EQ(manager->RestartList, (std::list<TComInstrument*>{master, remote}));
    // Must lie between stopping and restarting, so that the windows learn the new rates while they
    // stand still. Hence the order 401, 105, 400 for both.
    manager->SendFrameRates();
    manager->RestartStoppedInstruments();
    EXPECT_EQ(Codes(master), (std::vector<int>{401, 105, 400}));
    EXPECT_EQ(Codes(remote), (std::vector<int>{401, 105, 400}));
    EXPECT_EQ(Details(master, 105), (std::vector<std::string>{"8/16"}));
    // The list is used up by the restart, so these windows would not be started a second time by a
    // later call.
    EXPECT_TRUE(manager->RestartList.empty());
    Vaz(remote)->UnSetMI();
}

TEST_F(InsManagerTest, AnInstrumentClosedBetweenStopAndRestartIsNotRestarted) {
    ScanTestPlugin();
    TComInstrument* one = Create(410);
    TComInstrument* two = Create(410);
    one->VirtF(400, nullptr);
    two->VirtF(400, nullptr);
    manager->StopRunningInstruments();
    // The closed window is still noted for the restart at this point. Closing must take it off the
    // list, or the restart would send a command to a window that has gone.
    one->Close();
    control->Events.clear();
    manager->RestartStoppedInstruments();
    EXPECT_EQ(Codes(one), std::vector<int>{});
    EXPECT_EQ(Codes(two), std::vector<int>{400});
}

TEST_F(InsManagerTest, TheLongestLostTimeIsTheLargestAnswer) {
    ScanTestPlugin();
    TComInstrument* idle = Create(410);
    TComInstrument* running = Create(450);
    // Nothing is switched on yet, so the largest answer is 0.
    EXPECT_EQ(manager->GetMaxLostTime(nullptr), 0);
    running->VirtF(400, nullptr);
    // The answer below is 12: the fraction is cut off, where rounding would give 13. The idle
    // window holds the larger 30.0, so a result of 30 would show that it was counted although it
    // is off.
    Vaz(running)->MeasuringTime = 12.7;
    Vaz(idle)->MeasuringTime = 30.0; // switched off: holds nothing
    EXPECT_EQ(manager->GetMaxLostTime(nullptr), 12);
}

} // namespace
} // namespace insmanager_test
