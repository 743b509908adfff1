// The ADAM bus: module simulator protocol, type table and module map, the
// port search order, opening and testing the line, transfers against the
// simulator, failures that close the bus, and closing with tasks queued.
#include "AdamTestSupport.h"

#include "Classes.h"

#include <string>

namespace {

// ------------------------------------------------------ simulator protocol

TEST(AdamSimulatorTest, AnswersTheCommandsAsTheModulesDo) {
    // Answer is called directly, with no serial line between, and the commands carry no carriage
    // return while the answers do. All cases share this one simulator, so their order matters: the
    // readdressing command moves the 4068 from 03 to 0C, and the cases after it depend on that.
    ADAMSimulatorT sim;
    sim.AddModule(0x0A, "4056SO");
    sim.AddModule(3, "4068");
    // "#0A1B0001" reads as address 0A, the digit 1, channel B (11) and the value 0001 for on. The
    // 4056SO takes four value digits and the 4068 two. "#031801" is refused because it names
    // channel 8 and the 4068 has channels 0 to 7.
    const struct {
        const char* command;
        const char* answer;
    } cases[] = {
        {"$03M", "!034068\r"}, {"$0AM", "!0A4056SO\r"},  {"$04M", ""}, // nobody at 04
        {"#0A1B0001", ">\r"},  {"#0A1B01", "?0A\r"},                   // short value on a wide type
        {"#031005", "?03\r"},  {"#031001", ">\r"},       {"#031801", "?03\r"}, // 8 channels
        {"#032001", "?03\r"},  {"%030C400600", "!0C\r"}, {"$03M", ""},         // moved away
        {"$0CM", "!0C4068\r"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim.Answer(c.command), c.answer) << c.command;
    EXPECT_TRUE(sim.Output(0x0A, 11));
    // Switched on by "#031001" while the module was still at 03, so the output state moves with
    // the module to its new address.
    EXPECT_TRUE(sim.Output(0x0C, 0));
    sim.Answer("#0C1000");
    EXPECT_FALSE(sim.Output(0x0C, 0));
}

// ------------------------------------------------- type table and module map

TEST(AdamTypesTest, TableAndNamesComparedExactly) {
    ADAM4000T adam;
    ASSERT_EQ(adam.GetTypeCount(), 8);
    const char* names[] = {"4050", "4055", "4056", "4056S", "4056SO", "4060", "4068", "4069"};
    const int channels[] = {8, 8, 12, 12, 12, 4, 8, 8};
    for (unsigned i = 0; i < 8; ++i) {
        EXPECT_EQ(adam.GetTypeName(i), AnsiString(names[i]));
        EXPECT_EQ(adam.GetTypeNumChannels(i), static_cast<unsigned>(channels[i]));
        EXPECT_EQ(adam.GetTypeNumChannels(AnsiString(names[i])), channels[i]);
    }
    // Index 8 is one past the last type.
    EXPECT_EQ(adam.GetTypeName(8), AnsiString());
    // The 8u picks the overload by index, which returns unsigned, so the error code -100 arrives
    // as 4294967196. A caller has to compare with the cast value, because a test for less than
    // zero can never be true.
    EXPECT_EQ(adam.GetTypeNumChannels(8u), static_cast<unsigned>(-100));
    // The lookup neither trims blanks nor folds case. Blanks that pad a module's answer have to be
    // removed earlier, which ADAMNameFromAnswer does in the next test.
    EXPECT_EQ(adam.GetTypeNumChannels(AnsiString("4068 ")), -100);
    EXPECT_EQ(adam.GetTypeNumChannels(AnsiString("4056so")), -100);
    // An unknown type gives a null pointer here, so callers must test it before use.
    EXPECT_EQ(adam.GetAdamType("4017"), nullptr);
    EXPECT_EQ(adam.GetTypeFeature("4060"), AnsiString(UnicodeString("digitale Ausgänge")));
    EXPECT_EQ(adam.GetTypeFeature("x"), AnsiString());
}

TEST(AdamTypesTest, NameAnswers) {
    // The two hex digits after "!" must match the address that was asked, in either case: "0a" is
    // 10 and "C8" is 12 * 16 + 8 = 200. What follows, up to the carriage return and without
    // trailing blanks, is the name. An answer from another address, a refusal, silence or a
    // missing name all give an empty string.
    const struct {
        const char* answer;
        int address;
        const char* name;
    } cases[] = {
        {"!034068\r", 3, "4068"},   {"!0a4056SO\r", 10, "4056SO"},
        {"!034068  \r", 3, "4068"}, {"!044068\r", 3, ""},
        {"?03\r", 3, ""},           {"", 3, ""},
        {"!03\r", 3, ""},           {"!C84060\r", 200, "4060"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ADAMNameFromAnswer(c.answer, c.address), AnsiString(c.name)) << c.answer;
}

TEST(AdamTypesTest, ModuleMap) {
    ADAM4000T adam;
    // Addresses run from 0 to 255, and the type must be in the type table. Either violation gives
    // -100 and adds nothing.
    EXPECT_EQ(adam.AddDeviceToMap(256, "4068"), -100);
    EXPECT_EQ(adam.AddDeviceToMap(5, "4017"), -100);
    EXPECT_EQ(adam.AddDeviceToMap(12, "4068"), 0);
    // Adding the same pair twice is refused with -105, whereas a different type at a used address
    // replaces the entry, as address 3 shows below.
    EXPECT_EQ(adam.AddDeviceToMap(12, "4068"), -105);
    EXPECT_EQ(adam.AddDeviceToMap(3, "4050"), 0);
    EXPECT_EQ(adam.AddDeviceToMap(255, "4060"), 0);
    EXPECT_EQ(adam.AddDeviceToMap(3, "4060"), 0); // replaced

    // Address 3 now holds a 4060. Naming another known type gives -105 and keeps the entry, while
    // an empty address or an unknown type gives -100.
    EXPECT_EQ(adam.RemoveDeviceFromMap(3, "4050"), -105);
    EXPECT_TRUE(adam.IsDeviceValid(3, "4060"));
    EXPECT_EQ(adam.RemoveDeviceFromMap(4, "4050"), -100);
    EXPECT_EQ(adam.RemoveDeviceFromMap(3, "nope"), -100);
    // Address and type must both match; a 4068 is registered at 12.
    EXPECT_FALSE(adam.IsDeviceValid(12, "4060"));

    TStringList addresses, types;
    // Returns the number of entries and fills both lists in parallel by ascending address,
    // although the modules were added in the order 12, 3, 255.
    EXPECT_EQ(adam.GetMap(&addresses, &types), 3);
    EXPECT_EQ(addresses.Text(), UnicodeString("3\r\n12\r\n255\r\n"));
    EXPECT_EQ(types.Text(), UnicodeString("4060\r\n4068\r\n4060\r\n"));

    EXPECT_EQ(adam.RemoveDeviceFromMap(3, "4060"), 0);
    EXPECT_FALSE(adam.IsDeviceValid(3, "4060"));
    adam.ClearDeviceMap();
    // Null lists are accepted when only the count is wanted.
    EXPECT_EQ(adam.GetMap(nullptr, nullptr), 0);
}

// ------------------------------------------------------------- port search

TEST(AdamPortsTest, DriverOrderThenNameOrder) {
    TempDirT tmp("adamports");
    FakeSerialTreeT tree(tmp.path());
    // One empty file serves as the device node of every adapter. Listing only needs the node to
    // exist; whether it is a serial line matters first when the bus is opened.
    const std::string node = tmp.file("node");
    std::ofstream(node) << "";
    tree.AddUsbSerial("ttyUSB0", "USB-Serial Controller", node, "pl2303");
    tree.AddUsbSerial("ttyUSB1", "FT232R USB UART", node, "ftdi_sio"); // not an adapter of ours
    tree.AddUsbSerial("ttyUSB2", "CP2102 USB to UART Bridge", node, "cp210x");
    // Also a cp210x port, so it fits two search steps and must still be listed once. Its product
    // text puts it ahead of ttyUSB2 despite the higher number.
    tree.AddUsbSerial("ttyUSB3", "ADAM-4561 USB to RS-485", node, "cp210x");
    tree.AddUsbSerial("ttyUSB4", "Silicon Labs Bridge", node, "cp210x");

    std::vector<ADAMPortT> ports;
    ASSERT_EQ(ListADAMPorts(tree.SysfsRoot(), tree.DevDir(), ports), 0);
    std::vector<std::string> names;
    for (const auto& p : ports)
        names.push_back(p.name);
    // The adapter's own port first (once), then the CP210x ports, then Prolific.
    EXPECT_EQ(names, (std::vector<std::string>{"ttyUSB3", "ttyUSB2", "ttyUSB4", "ttyUSB0"}));
    EXPECT_EQ(ports[0].devicePath, tree.DevDir() + "/ttyUSB3");
}

TEST(AdamPortsTest, MissingTreeOrNodes) {
    TempDirT tmp("adamports");
    std::vector<ADAMPortT> ports;
    // Missing directories count as no adapter found, with the same code as a tree that holds only
    // foreign drivers.
    EXPECT_EQ(ListADAMPorts(tmp.file("nosys"), tmp.file("nodev"), ports), -111);

    FakeSerialTreeT tree(tmp.path());
    tree.AddUsbSerial("ttyUSB0", "FT232R USB UART", tmp.file("node"), "ftdi_sio");
    // The node file does not exist either, yet the code is -111 and not -112: ports of other
    // drivers are left out before nodes matter.
    EXPECT_EQ(ListADAMPorts(tree.SysfsRoot(), tree.DevDir(), ports), -111);

    // A port of a known driver whose device node is gone.
    tree.AddUsbSerial("ttyUSB1", "CP2102", tmp.file("gone"), "cp210x");
    EXPECT_EQ(ListADAMPorts(tree.SysfsRoot(), tree.DevDir(), ports), -112);
    EXPECT_TRUE(ports.empty());
}

// --------------------------------------------------------------- open

using AdamOpenTest = AdamBusFixture;

TEST_F(AdamOpenTest, NoAdapterIsLoggedAndRefused) {
    EXPECT_EQ(bus->Open(), -111);
    EXPECT_FALSE(bus->IsOpen());
    EXPECT_GT(bus->GetLog()[0].Pos("Kein USB-Modul ADAM 4561 gefunden."), 0);
}

TEST_F(AdamOpenTest, RateCheckAndForce) {
    AddAdapter("ttyUSB0").AddModule(0, "4068");
    ASSERT_EQ(bus->Open(), 0);
    EXPECT_TRUE(bus->IsOpen());
    EXPECT_EQ(bus->GetPortName(), AnsiString("ttyUSB0"));

    // Within the second: refused without touching the port.
    sims[0]->ClearCommands();
    // Force does not lift the limit of one open attempt per second. The code -105 stands for this
    // refusal as well as for a bus that is already open.
    EXPECT_EQ(bus->Open(true), -105);
    EXPECT_TRUE(bus->IsOpen());
    NextSecond();
    EXPECT_EQ(bus->Open(), -105); // open already, no force
    NextSecond();
    // Adding to the map does not ask the line, so no module is needed at 7. The entry is there
    // only to show that reopening empties the map.
    bus->AddDeviceToMap(7, "4068");
    ASSERT_EQ(bus->Open(true), 0); // closes first: the map is emptied
    EXPECT_TRUE(bus->IsOpen());
    EXPECT_EQ(bus->GetMap(nullptr, nullptr), 0);
    // A single question since the commands were cleared: the two refused calls sent nothing, and
    // the forced open stopped asking when address 00 answered.
    EXPECT_EQ(sims[0]->Commands(), (std::vector<std::string>{"$00M"}));
}

TEST_F(AdamOpenTest, ThePortWhereAModuleAnswersIsChosen) {
    AddAdapter("ttyUSB0");                      // opens, nobody answers
    AddAdapter("ttyUSB1").AddModule(2, "4050"); // answers at 02
    ASSERT_EQ(bus->Open(), 0);
    EXPECT_EQ(bus->GetPortName(), AnsiString("ttyUSB1"));
    // A port is asked at 00 to 03 and given up after four silences. On the second port the
    // questions stop at 02, the first address that answers.
    EXPECT_EQ(sims[0]->Commands(), (std::vector<std::string>{"$00M", "$01M", "$02M", "$03M"}));
    EXPECT_EQ(sims[1]->Commands(), (std::vector<std::string>{"$00M", "$01M", "$02M"}));
}

TEST_F(AdamOpenTest, WithoutAnswersTheFirstPortThatOpenedIsUsed) {
    AddAdapter("ttyUSB0");
    AddAdapter("ttyUSB1");
    // Silence on every port is no error, so a result of 0 does not prove that any module is
    // connected.
    ASSERT_EQ(bus->Open(), 0);
    EXPECT_EQ(bus->GetPortName(), AnsiString("ttyUSB0"));
    const TStringList& log = bus->GetLog();
    int asks = 0;
    for (int i = 0; i < log.Count(); ++i)
        asks += log[i].Pos("Modul with address 00..03 connected?") > 0 ? 1 : 0;
    // One such log line for each port tried.
    EXPECT_EQ(asks, 2);
    EXPECT_GT(log[0].Pos("Verbindung zum ADAM-Netzwerk über ttyUSB0"), 0);
}

TEST_F(AdamOpenTest, NoPortOpens) {
    // A device node that is no tty.
    std::ofstream(tmp.file("plain")) << "";
    tree.AddUsbSerial("ttyUSB0", "CP2102", tmp.file("plain"), "cp210x");
    // The node exists, so the port is listed, but it cannot be opened as a serial line. That gives
    // -113, apart from -111 for no adapter and -112 for a missing node.
    EXPECT_EQ(bus->Open(), -113);
    EXPECT_FALSE(bus->IsOpen());
    EXPECT_GT(bus->GetLog()[0].Pos("Keine Verbindung zum ADAM-Netzwerk."), 0);
}

// ------------------------------------------------------------- transfers

using AdamTransferTest = AdamBusFixture;

TEST_F(AdamTransferTest, ClosedBusRefusesTasks) {
    AdamRecordingTask task;
    task.command = "$00M";
    task.answerLength = 20;
    EXPECT_EQ(bus->ProcessTask(&task), -105);
    // A refused task is left untouched: still New, and without the carriage return that an
    // accepted command gets.
    EXPECT_EQ(task.GetState(), ComTaskState::New);
    EXPECT_EQ(task.command, AnsiString("$00M"));
    // Bad arguments give -100 even though the bus is closed, so they are checked before the state
    // of the bus.
    EXPECT_EQ(bus->ProcessTask(nullptr), -100);
    task.answerLength = 257;
    EXPECT_EQ(bus->ProcessTask(&task), -100);
}

TEST_F(AdamTransferTest, SetOutputsAndReadBack) {
    ADAMSimulatorT& sim = AddAdapter("ttyUSB0");
    sim.AddModule(1, "4068");
    sim.AddModule(0x0A, "4056SO");
    ASSERT_EQ(bus->Open(), 0);

    // Declared before the tasks, which hold its address, so that it is destroyed after them.
    std::vector<AdamRecordingTask*> back;
    // The length is an upper limit, not an exact count: the two characters of ">\r" complete a
    // task that allows 5.
    const struct {
        const char* command;
        int length;
        const char* answer;
    } cases[] = {
        {"#011001", 5, ">\r"},     {"#0A1B0001", 5, ">\r"},
        {"$01M", 20, "!014068\r"}, {"$05M", 20, ""}, // no module there: result 0, empty answer
        {"#011000", 5, ">\r"},
    };
    std::vector<std::unique_ptr<AdamRecordingTask>> tasks;
    for (const auto& c : cases) {
        tasks.push_back(std::make_unique<AdamRecordingTask>(&back));
        tasks.back()->command = c.command;
        tasks.back()->answerLength = c.length;
        // A result of 0 only means that the task was queued. How the transfer went is known from
        // GetResult once the task has been handed back.
        ASSERT_EQ(bus->ProcessTask(tasks.back().get()), 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return back.size() == tasks.size(); }));
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        EXPECT_EQ(back[i], tasks[i].get()) << "handed back in order";
        EXPECT_EQ(tasks[i]->GetState(), ComTaskState::HandedBack);
        EXPECT_EQ(tasks[i]->GetResult(), 0) << cases[i].command;
        EXPECT_EQ(tasks[i]->answer, AnsiString(cases[i].answer)) << cases[i].command;
        // The bus appends the carriage return to the task's own command text.
        EXPECT_EQ(tasks[i]->command, AnsiString(cases[i].command) + AnsiString("\r"));
    }
    EXPECT_TRUE(sim.Output(0x0A, 11));
    // The first command switched this output on and the last one off, so the end state also shows
    // that the order was kept.
    EXPECT_FALSE(sim.Output(1, 0));
    // The unanswered "$05M" counts as a success, and the questions asked by Open are not included.
    EXPECT_EQ(bus->GetTransfersSucceeded(), 5);
    EXPECT_EQ(bus->GetTransfersFailed(), 0);
    EXPECT_GT(bus->GetLog()[0].Pos(" Meldungen erfolgreich abgesetzt."), 0);
}

TEST_F(AdamTransferTest, FirstFailedTransferClosesTheBus) {
    ADAMSimulatorT& sim = AddAdapter("ttyUSB0");
    sim.AddModule(0, "4068");
    ASSERT_EQ(bus->Open(), 0);
    // The simulator is stopped before its side of the line is closed, so that it is not still
    // using it.
    sim.Stop();
    ptys[0]->CloseMaster(); // the line hangs up

    std::vector<AdamRecordingTask*> back;
    std::vector<std::unique_ptr<AdamRecordingTask>> tasks;
    for (int i = 0; i < 4; ++i) {
        tasks.push_back(std::make_unique<AdamRecordingTask>(&back));
        tasks.back()->command = "#001001";
        tasks.back()->answerLength = 5;
        // Tasks are still accepted after the hang-up. The failure shows in the task's result, not
        // in this return value.
        ASSERT_EQ(bus->ProcessTask(tasks.back().get()), 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return back.size() == tasks.size(); }));
    EXPECT_FALSE(bus->IsOpen());
    EXPECT_EQ(back[0], tasks[0].get());
    const int first = tasks[0]->GetResult();
    EXPECT_TRUE(first == -102 || first == -103) << first;
    for (const auto& t : tasks)
        EXPECT_EQ(t->GetState(), ComTaskState::HandedBack);
    for (std::size_t i = 1; i < tasks.size(); ++i) {
        const int r = tasks[i]->GetResult();
        EXPECT_TRUE(r == -102 || r == -103) << i << ": " << r;
    }
    // Index 0 holds the newest log entry.
    EXPECT_GT(bus->GetLog()[0].Pos("Beende Verbindung zum ADAM-Netzwerk."), 0);
    // All four tasks carry an error code, but only the transfer that closed the bus is counted as
    // failed.
    EXPECT_EQ(bus->GetTransfersFailed(), 1);
}

TEST_F(AdamTransferTest, CloseComSendsWhatIsQueuedThenHandsBackTheRest) {
    ADAMSimulatorT& sim = AddAdapter("ttyUSB0");
    sim.AddModule(0, "4068");
    ASSERT_EQ(bus->Open(), 0);

    std::vector<AdamRecordingTask*> back;
    std::vector<std::unique_ptr<AdamRecordingTask>> tasks;
    for (int i = 0; i < 3; ++i) {
        tasks.push_back(std::make_unique<AdamRecordingTask>(&back));
        // Gives "#001001", "#001101" and "#001201", which switch on channels 0, 1 and 2.
        tasks.back()->command = "#001" + AnsiString(std::to_string(i)) + "01";
        tasks.back()->answerLength = 5;
        ASSERT_EQ(bus->ProcessTask(tasks.back().get()), 0);
    }
    // Closing sends the queue and hands every task back before it returns, so the checks below
    // need no pumping.
    EXPECT_EQ(bus->CloseCom(), 0);
    EXPECT_FALSE(bus->IsOpen());
    ASSERT_EQ(back.size(), 3u);
    for (const auto& t : tasks)
        EXPECT_EQ(t->GetResult(), 0);
    EXPECT_TRUE(sim.Output(0, 0) && sim.Output(0, 1) && sim.Output(0, 2));

    // Nothing can be sent in the drain time: handed back unsent with -103.
    NextSecond();
    sim.AddModule(1, "4068");
    // This would be refused with -105 had the clock not been moved on after the first open.
    ASSERT_EQ(bus->Open(), 0);
    back.clear();
    tasks.clear();
    for (int i = 0; i < 5; ++i) {
        tasks.push_back(std::make_unique<AdamRecordingTask>(&back));
        tasks.back()->command = "$07M"; // nobody answers: every read waits
        tasks.back()->answerLength = 20;
        ASSERT_EQ(bus->ProcessTask(tasks.back().get()), 0);
    }
    bus->SetCloseDrainMs(0);
    bus->CloseCom();
    ASSERT_EQ(back.size(), 5u);
    int unsent = 0;
    for (const auto& t : tasks) {
        EXPECT_EQ(t->GetState(), ComTaskState::HandedBack);
        unsent += t->GetResult() == -103 ? 1 : 0;
    }
    // One task may already be on the line when the bus closes and then ends with its own result,
    // so at least four of the five are unsent.
    EXPECT_GE(unsent, 4);
}

TEST_F(AdamTransferTest, CancelledTasksAreDestroyedByTheBus) {
    AddAdapter("ttyUSB0").AddModule(0, "4068");
    ASSERT_EQ(bus->Open(), 0);
    std::vector<AdamRecordingTask*> back;
    auto* task = new AdamRecordingTask(&back);
    task->command = "#001001";
    task->answerLength = 5;
    ASSERT_EQ(bus->ProcessTask(task), 0);
    // The task must not be touched after this call, since the bus may free it at any moment. That
    // is why it is a plain pointer and not a unique_ptr.
    ComTaskT::Release(task); // the owner goes away
    // Without waiting for the bus to finish, the empty list below would prove nothing.
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(back.empty()); // freed, not handed back (the sanitizer sees no leak)
}

} // namespace
