// Creating, numbering, duplicating, removing and deleting instruments.
#include "InsManagerFixture.h"

namespace insmanager_test {
namespace {

TEST_F(InsManagerTest, ANewInstrumentGetsTheStartUpCommandsInOrder) {
    ScanTestPlugin();
    TComInstrument* window = Create(410);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Owner(), manager.get());
    EXPECT_EQ(Instances(410), (std::vector<TComInstrument*>{window}));

    EXPECT_EQ(Codes(window),
              (std::vector<int>{410, 112, 114, 110, 102, 107, 106, 111, 101, 100, 104, 105}));
    EXPECT_EQ(Details(window, 112), (std::vector<std::string>{"2"}));
    EXPECT_EQ(Details(window, 114), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Details(window, 102), (std::vector<std::string>{"410"}));
    EXPECT_EQ(Details(window, 106), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Details(window, 111), (std::vector<std::string>{"1,0"}));
    EXPECT_EQ(Details(window, 100), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Details(window, 104), (std::vector<std::string>{"16"}));
    EXPECT_EQ(Details(window, 105), (std::vector<std::string>{"8/16"}));

    // Pass 0 puts it on the type's first analog and first digital input.
    const auto passes = Passes(window);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0]->Values.at("pass"), "0");
    EXPECT_EQ(passes[0]->Values.at("Input 0"), A1()->GetChannelID().ToUtf8());
    EXPECT_EQ(passes[0]->Values.at("DInput 0"), A1()->GetDChannelID().ToUtf8());
    EXPECT_EQ(passes[0]->Values.at("IDNr"), "");

    // The instrument asked for the manager kind and the wall clock.
    EXPECT_EQ(Vaz(window)->CentralWallClock, &host.wallClock);
    EXPECT_EQ(Vaz(window)->ManagerKind, 0);
}

TEST_F(InsManagerTest, RemoteControlAddsTheMemoryCommandAndEmptyDigitalListsGiveAnEmptyLine) {
    ScanTestPlugin();
    int memory = 0;
    host.remoteMemory = &memory;
    host.limitFilter = false;
    Type(410).DigitalInputs.clear();
    TComInstrument* window = Create(410);
    EXPECT_EQ(Codes(window),
              (std::vector<int>{410, 112, 114, 110, 102, 107, 106, 109, 111, 101, 100, 104, 105}));
    EXPECT_EQ(Vaz(window)->RemoteControlMemory, &memory);
    EXPECT_EQ(Details(window, 111), (std::vector<std::string>{"0,0"}));
    EXPECT_EQ(Passes(window)[0]->Values.at("DInput 0"), "");
}

TEST_F(InsManagerTest, AStoredInstrumentChecksItsInputsAndGetsItsSettingsPasses) {
    ScanTestPlugin();
    TStringList settings;
    settings.Add("IDNr=410");
    settings.Add("Input 0=" + A2()->GetChannelID());
    settings.Add("Input 1=" + A1()->GetChannelID());
    // A gap ends the check: the bad input after it is never looked at.
    settings.Add("Input 3=K1 - Q7 #9999");

    TComInstrument* first = Create(410, &settings, false);
    ASSERT_NE(first, nullptr);
    auto passes = Passes(first);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0]->Values.at("Input 0"), A2()->GetChannelID().ToUtf8());
    EXPECT_EQ(passes[1]->Values.at("pass"), "1");
    EXPECT_EQ(passes[1]->Values.at("IDNr"), "410");
    EXPECT_EQ(manager->OpenErrors.Count(), 0u);

    TComInstrument* second = Create(410, &settings, true);
    passes = Passes(second);
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(passes[2]->Values.at("pass"), "2");
    EXPECT_EQ(Details(second, 106), (std::vector<std::string>{"2"}));
}

TEST_F(InsManagerTest, RefusedCreationsLeaveNoWindowAndNoListEntry) {
    ScanTestPlugin();
    InstrumentDataT orphan;
    orphan.SoftwareNumber = 777;
    orphan.AnalogInputs = {A1()};
    manager->Types[777] = orphan;

    struct Case {
        const char* what;
        std::uint32_t number;
        std::vector<std::string> lines;
        int result;
    };
    const std::string a1 = A1()->GetChannelID().ToUtf8();
    const std::string a2 = A2()->GetChannelID().ToUtf8();
    const std::vector<Case> cases = {
        {"unregistered number", 999, {}, -105},
        {"stored number without its first input", 410, {"IDNr=410"}, -105},
        {"stored input of a missing front end", 410, {"IDNr=410", "Input 0=K1 - Q7 #5678"}, -105},
        {"second stored input missing", 410, {"Input 0=" + a1, "Input 1=K2 - Q7 #5678"}, -105},
        {"stored input the type cannot use", 450, {"IDNr=450", "Input 0=" + a1}, -105},
        {"type without plug-in", 777, {}, -130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TStringList settings;
        for (const std::string& line : c.lines)
            settings.Add(UnicodeString::FromUtf8(line));
        TComInstrument* out = reinterpret_cast<TComInstrument*>(&settings);
        EXPECT_EQ(manager->CreateInstrument(c.number, &settings, out, false), c.result);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(control->Alive, 0);
    EXPECT_EQ(CountCode(TestPluginEventT::Created), 0);
    EXPECT_TRUE(Instances(410).empty());
    EXPECT_TRUE(Instances(450).empty());
    // Two refusals for the same missing front end name it once.
    ASSERT_EQ(manager->OpenErrors.Count(), 1u);
    const OpenErrorEntryT& entry = manager->OpenErrors.Entries().front();
    EXPECT_EQ(entry.Kind, 2);
    EXPECT_EQ(entry.DeviceText, "Q7 Nr.5678");
    EXPECT_EQ(entry.InstrumentName, Type(410).Name);
}

TEST_F(InsManagerTest, ATypeWithoutAnalogInputsIsRefusedBeforeThePluginIsCalled) {
    ScanTestPlugin();
    Type(450).AnalogInputs.clear();
    TComInstrument* out = nullptr;
    EXPECT_EQ(manager->CreateInstrument(450, nullptr, out, false), -105);
    EXPECT_EQ(manager->CreateInstrumentOfType(450), nullptr);
    EXPECT_EQ(CountCode(TestPluginEventT::Created), 0);
    EXPECT_TRUE(Instances(450).empty());
}

TEST_F(InsManagerTest, AFailingWindowConstructionIsLoggedAndRefused) {
    ScanTestPlugin();
    control->FailCreations = 1;
    TComInstrument* out = nullptr;
    EXPECT_EQ(manager->CreateInstrument(410, nullptr, out, false), -105);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(Instances(410).empty());
    EXPECT_TRUE(Logged(2, Type(410).Name.ToUtf8()));
    EXPECT_TRUE(Logged(2, "Testfenster kann nicht gebaut werden"));
    // The plug-in works again afterwards, and the new window is number 1.
    TComInstrument* window = Create(410);
    EXPECT_EQ(Details(window, 106), (std::vector<std::string>{"1"}));
}

TEST_F(InsManagerTest, InstancesAreNumberedAndRenumberedWhenOneCloses) {
    ScanTestPlugin();
    TComInstrument* one = Create(410);
    TComInstrument* two = Create(410);
    TComInstrument* three = Create(410);
    EXPECT_EQ(Details(three, 106), (std::vector<std::string>{"3"}));
    EXPECT_EQ(manager->GetInstrumentInstance(410, 2), two);
    EXPECT_EQ(manager->GetInstrumentInstance(410, 0), nullptr);
    EXPECT_EQ(manager->GetInstrumentInstance(410, 4), nullptr);
    EXPECT_EQ(manager->GetInstrumentInstance(999, 1), nullptr);

    control->Events.clear();
    two->Close(); // the user closes it: request 2, then the window frees itself
    EXPECT_EQ(Instances(410), (std::vector<TComInstrument*>{one, three}));
    EXPECT_EQ(Details(one, 106), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Details(three, 106), (std::vector<std::string>{"2"}));
    EXPECT_EQ(Codes(two), std::vector<int>{});
    EXPECT_EQ(Vaz(three)->EnumIndex, 2);
    Application->ProcessMessages();
    EXPECT_EQ(control->Alive, 2);
}

TEST_F(InsManagerTest, ADuplicateGetsAllPassesWithoutRemoteWindowsAndIsAlignedToItsSource) {
    ScanTestPlugin();
    TStringList settings;
    settings.Add("IDNr=450");
    settings.Add("Input 0=" + A2()->GetChannelID());
    TComInstrument* source = Create(450, &settings);

    // The source asks for its clone (request 1).
    EXPECT_EQ(Vaz(source)->Clone(), 0);
    const auto list = Instances(450);
    ASSERT_EQ(list.size(), 2u);
    TComInstrument* copy = list[1];
    const auto passes = Passes(copy);
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(passes[0]->Values.at("Input 0"), A2()->GetChannelID().ToUtf8());
    for (int pass = 1; pass <= 2; ++pass) {
        EXPECT_EQ(passes[pass]->Values.at("pass"), std::to_string(pass));
        EXPECT_EQ(passes[pass]->Values.at("IDNr"), "450");
        EXPECT_EQ(passes[pass]->Values.at("NumRI"), "");
    }
    int aligned = 0;
    for (const TestPluginEventT& e : control->Events)
        if (e.Code == TestPluginEventT::Align) {
            ++aligned;
            EXPECT_EQ(e.Instrument, copy);
            EXPECT_EQ(e.Arg, static_cast<void*>(source));
        }
    EXPECT_EQ(aligned, 1);
}

TEST_F(InsManagerTest, ADuplicateThatCannotBeCreatedReturnsTheError) {
    ScanTestPlugin();
    TComInstrument* source = Create(410);
    Type(410).AnalogInputs = {A2()}; // the source's input is no longer offered
    EXPECT_EQ(manager->DuplicateInstrument(source), -105);
    EXPECT_EQ(Instances(410).size(), 1u);
    EXPECT_EQ(CountCode(TestPluginEventT::Align), 0);
}

TEST_F(InsManagerTest, DeleteAllInstrumentsFreesEveryWindowWithoutCloseRequests) {
    ScanTestPlugin();
    Create(410);
    Create(410);
    TComInstrument* other = Create(450);
    manager->Views["Sicht"].push_back({other, 0, 1, 2, 0});
    manager->RestartList.push_back(other);

    EXPECT_EQ(manager->DeleteAllInstruments(), 0);
    EXPECT_EQ(control->Alive, 0);
    EXPECT_TRUE(Instances(410).empty());
    EXPECT_TRUE(Instances(450).empty());
    EXPECT_TRUE(manager->Views.empty());
    EXPECT_TRUE(manager->RestartList.empty());
    EXPECT_EQ(host.viewsCleared, 1);
}

TEST_F(InsManagerTest, DetachingTheLastEntryOfAViewRemovesTheView) {
    ScanTestPlugin();
    TComInstrument* one = Create(410);
    TComInstrument* two = Create(410);
    manager->Views["A"] = {{one, 0, 0, 0, 0}, {two, 0, 0, 0, 0}};
    manager->Views["B"] = {{two, 0, 0, 0, 0}};

    two->Close();
    EXPECT_EQ(manager->Views.count("B"), 0u);
    ASSERT_EQ(manager->Views.count("A"), 1u);
    EXPECT_EQ(manager->Views["A"].size(), 1u);
    EXPECT_EQ(host.removedViews, (std::vector<UnicodeString>{"B"}));
}

TEST_F(InsManagerTest, RefreshingTypeInputsClosesTheInstancesOfRemovedInputs) {
    ScanTestPlugin();
    TStringList onSecond;
    onSecond.Add("IDNr=410");
    onSecond.Add("Input 0=" + A2()->GetChannelID());
    TComInstrument* first = Create(410);
    Create(410, &onSecond);
    TComInstrument* third = Create(410);

    control->Events.clear();
    Type(410).AnalogInputs = {A1()};
    Type(410).RemovedInputs = {A2()};
    manager->RefreshTypeInputs(Type(410));

    EXPECT_EQ(Instances(410), (std::vector<TComInstrument*>{first, third}));
    EXPECT_TRUE(Type(410).RemovedInputs.empty());
    EXPECT_EQ(control->Alive, 2);
    for (TComInstrument* kept : {first, third}) {
        EXPECT_EQ(Codes(kept), (std::vector<int>{112, 114, 106}));
        EXPECT_EQ(Details(kept, 112), (std::vector<std::string>{"1"}));
    }
    EXPECT_EQ(Details(third, 106), (std::vector<std::string>{"2"}));

    // Without any analog input left every instance is closed.
    Type(410).AnalogInputs.clear();
    manager->RefreshTypeInputs(Type(410));
    EXPECT_TRUE(Instances(410).empty());
    EXPECT_EQ(control->Alive, 0);
}

TEST_F(InsManagerTest, LookUpsForTheRemoteControlNeverRegisterTypes) {
    ScanTestPlugin();
    const UnicodeString proName = manager->GetSoftwareNameOfNumber(410);
    EXPECT_EQ(manager->GetSoftwareNumberOfName(proName), 410);

    TComInstrument* out = nullptr;
    EXPECT_EQ(manager->CreateInstrumentByName(proName, nullptr, out), 0);
    EXPECT_NE(out, nullptr);

    TStringList names;
    EXPECT_EQ(manager->GetTypeNames(&names), 0);
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names[0], proName);
    names.Clear();
    EXPECT_EQ(manager->GetTypeNamesForInput(A1(), &names), 0);
    EXPECT_EQ(names.Count(), 1);

    EXPECT_EQ(manager->GetAnalogInputsOfType(proName)->size(), 2u);
    EXPECT_TRUE(manager->GetAnalogInputsOfType("gibt es nicht")->empty());
    std::vector<TComInstrument*> list{out};
    EXPECT_EQ(manager->GetInstancesOfType(4711, list), -100);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(manager->Types.size(), 2u);
}

} // namespace
} // namespace insmanager_test
