// The output manager's window requests and its workspace sections.
#include "OutManagerFixture.h"

#include "EmailSender.h"
#include "IniFiles.h"
#include "ListCtrls.h"
#include "OutputADAM_D.h"
#include "StdCtrls.h"

#include <string>

namespace {

LRESULT Request(TForm_OutManager& manager, WPARAM code, LPARAM argument) {
    return SendMessage(manager.Handle(), WM_USER + 1, code, argument);
}

TEST_F(OutManagerTest, RequestsAnswerByCodeAndArgument) {
    struct Case {
        WPARAM code;
        LPARAM argument;
        LRESULT result;
    };
    const Case cases[] = {
        {2, 0, 0},           {3, 0, 0},        {18, 0x10000, 0},    {18, 0x30000, 0},
        {18, 0x40000, 0},    {18, 0x40063, 0}, {18, 0x400FF, 0},    {18, 0x40064, -100},
        {18, 0x400FE, -100}, {18, 0x0, -100},  {18, 0x20000, -100}, {18, 0x50000, -100},
        {18, -1, -100},      {19, 4, 0},       {19, 3, -100},       {0, 0, -107},
        {16, 0, -107},       {1000, 0, -107},
    };
    Create(4, {"Address=3", "Channel=1", "AdamType=4068"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.argument));
        EXPECT_EQ(Request(*manager, c.code, c.argument), c.result);
    }
}

TEST_F(OutManagerTest, ModuleChangesCheckOnlyTheShownReportersOfThatAddress) {
    ASSERT_EQ(bus->AddDeviceToMap(3, "4068"), 0);
    ASSERT_EQ(bus->AddDeviceToMap(99, "4068"), 0);
    Create(4, {"Address=3", "Channel=1", "AdamType=4068"});
    Create(4, {"Address=99", "Channel=0", "AdamType=4068"});
    manager->RefreshTree();
    ASSERT_TRUE(At(0)->IsValid());
    ASSERT_TRUE(At(1)->IsValid());

    // The module at 3 leaves the bus; only a report for address 3 checks it.
    ASSERT_EQ(bus->RemoveDeviceFromMap(3, "4068"), 0);
    ASSERT_EQ(bus->RemoveDeviceFromMap(99, "4068"), 0);
    EXPECT_EQ(Request(*manager, 18, 0x40004), 0);
    EXPECT_TRUE(At(0)->IsValid());
    EXPECT_EQ(Request(*manager, 18, 0x40003), 0);
    EXPECT_FALSE(At(0)->IsValid());
    EXPECT_TRUE(At(1)->IsValid());
    // Invalid now: the refreshed tree shows its icon.
    EXPECT_EQ(NodeOf(0)->ImageIndex(), 5);

    // Hidden by the filter, the reporter at 99 is not checked.
    manager->SpeedButton_OnlineOnly->Click();
    ASSERT_EQ(NodeOf(1), nullptr);
    EXPECT_EQ(Request(*manager, 18, 0x40063), 0);
    EXPECT_TRUE(At(1)->IsValid());
    EXPECT_EQ(Request(*manager, 18, 0x400FF), 0);
    EXPECT_TRUE(At(1)->IsValid());
    // Shown again, the end of a bus scan checks it.
    manager->SpeedButton_AllOn->Click();
    EXPECT_EQ(Request(*manager, 18, 0x400FF), 0);
    EXPECT_FALSE(At(1)->IsValid());
}

TEST_F(OutManagerTest, OnOffNotificationRefreshesTheTree) {
    Create(2);
    manager->SpeedButton_ActiveOnly->Click();
    ASSERT_EQ(NodeOf(0), nullptr);
    At(0)->SetInUse(true);
    ASSERT_EQ(At(0)->Activate(), 0);
    // The reporter tells its owner window itself.
    EXPECT_EQ(At(0)->SendOnOffNotification(), 0);
    ASSERT_NE(NodeOf(0), nullptr);
    EXPECT_EQ(NodeOf(0)->ImageIndex(), 4);
}

TEST_F(OutManagerTest, ReportersThatReportWhileTheyGoDoNotDisturbTheList) {
    // A running digital output switches off as it goes and finds the bus
    // closed: its panel reports to the manager from inside the destructor.
    ASSERT_EQ(bus->AddDeviceToMap(3, "4068"), 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Create(4, {"Address=3", "Channel=1", "AdamType=4068"});
        Create(2);
        manager->RefreshTree();
        ASSERT_TRUE(At(0)->IsValid());
        At(0)->SetInUse(true);
        ASSERT_EQ(At(0)->Activate(), 0);
        ASSERT_TRUE(At(0)->IsRunning());
        if (round == 0) {
            ASSERT_EQ(manager->DeleteOutput(NodeOf(0)), 0);
            ASSERT_EQ(manager->Outputs().size(), 1u);
            EXPECT_EQ(At(0)->GetType(), 2);
            EXPECT_EQ(Shown(2).size(), 1u);
            EXPECT_TRUE(Shown(4).empty());
            manager->DeleteOutput(NodeOf(0));
        } else {
            TMemIniFile ini((tmp.path() + "/empty.ini").c_str());
            ASSERT_EQ(manager->LoadOutputs(&ini), 0);
            EXPECT_TRUE(manager->Outputs().empty());
        }
    }
}

TEST_F(OutManagerTest, WorkspaceRoundTripKeepsOrderNumbersAndSettingsOfEveryKind) {
    EmailSenderT* sender = nullptr;
    GetEmailSender(sender);
    ASSERT_EQ(sender->SetServer("smtp.example.org"), 0);
    ASSERT_EQ(sender->SetPort(2525), 0);
    Create(1, {"Active=1"});
    Create(4, {"Address=3", "Channel=5", "AdamType=4068", "SwitchAtState_2=1", "HoldTime=4"});
    Create(1);
    Create(2, {"Active=1"});
    Create(3);

    const std::string file = tmp.path() + "/ws.ini";
    std::vector<std::vector<std::string>> saved;
    {
        TMemIniFile ini(file.c_str());
        ASSERT_EQ(manager->SaveOutputs(&ini), 0);
        EXPECT_EQ(ini.ReadInteger("General", "Outputs", -1), 5);
        EXPECT_EQ(ini.ReadInteger("Output_1", "Type", 0), 4);
        EXPECT_EQ(ini.ReadString("Outputs", "SMTPServer", ""), "smtp.example.org");
        ini.UpdateFile();
        for (auto& info : manager->Outputs()) {
            TStringList lines;
            info.Output->GetConfiguration(&lines);
            std::vector<std::string> text;
            for (int i = 0; i < lines.Count(); ++i)
                text.push_back(lines[i].ToUtf8());
            saved.push_back(text);
        }
    }
    // Another manager, other mail settings: the workspace brings both back.
    manager.reset();
    ASSERT_EQ(sender->SetServer("other.example.org"), 0);
    ASSERT_EQ(sender->SetPort(25), 0);
    manager = std::make_unique<TForm_OutManager>(nullptr, &host);
    Create(2);

    TMemIniFile ini(file.c_str());
    ASSERT_EQ(manager->LoadOutputs(&ini), 0);
    ASSERT_EQ(manager->Outputs().size(), 5u);
    const int kinds[] = {1, 4, 1, 2, 3};
    const int numbers[] = {1, 1, 2, 1, 1};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(At(i)->GetType(), kinds[i]);
        EXPECT_EQ(At(i)->GetEnumIndex(), numbers[i]);
        TStringList lines;
        At(i)->GetConfiguration(&lines);
        std::vector<std::string> text;
        for (int j = 0; j < lines.Count(); ++j)
            text.push_back(lines[j].ToUtf8());
        EXPECT_EQ(text, saved[static_cast<std::size_t>(i)]);
    }
    EXPECT_TRUE(At(3)->IsActive());
    // The digital output took its channel in this manager's map.
    EXPECT_EQ(manager->AdamMap()[3], 1u << 5);
    UnicodeString server;
    int port = 0;
    ASSERT_EQ(sender->GetServer(server), 0);
    ASSERT_EQ(sender->GetPort(port), 0);
    EXPECT_EQ(server, "smtp.example.org");
    EXPECT_EQ(port, 2525);
    // The tree shows what was loaded.
    EXPECT_EQ(Shown(1).size(), 2u);
    EXPECT_EQ(Shown(4).size(), 1u);

    // Loading the same workspace again gives the digital output its own
    // channel back, not the next free one.
    ASSERT_EQ(manager->LoadOutputs(&ini), 0);
    auto* adam = dynamic_cast<OutputADAM_DT*>(At(1));
    ASSERT_NE(adam, nullptr);
    EXPECT_EQ(adam->GetAdamForm()->GetChannel(), 5);
    EXPECT_EQ(manager->AdamMap()[3], 1u << 5);
}

TEST_F(OutManagerTest, DeletingADigitalOutputFreesItsChannel) {
    Create(4, {"Address=3", "Channel=5", "AdamType=4068"});
    Create(4, {"Address=3", "Channel=6", "AdamType=4068"});
    manager->RefreshTree();
    ASSERT_EQ(manager->AdamMap()[3], 0b1100000u);
    ASSERT_EQ(manager->DeleteOutput(NodeOf(0)), 0);
    EXPECT_EQ(manager->AdamMap()[3], 0b1000000u);
    // The remaining panel offers the freed channel again.
    auto* adam = dynamic_cast<OutputADAM_DT*>(At(0));
    ASSERT_NE(adam, nullptr);
    EXPECT_GE(adam->GetAdamForm()->ComboBox_Channel->Items()->IndexOf("5"), 0);
}

TEST_F(OutManagerTest, LoadingReadsOnlyReporterSectionsBelowTheCountThatNameAKind) {
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"second section only", {"[General]", "Outputs=2", "[Output_1]", "Type=2"}, {2}},
        {"no count", {"[Output_0]", "Type=2"}, {}},
        {"type zero or missing",
         {"[General]", "Outputs=2", "[Output_0]", "Type=0", "[Output_1]", "Active=1"},
         {}},
        {"unknown kind skipped",
         {"[General]", "Outputs=3", "[Output_0]", "Type=9", "[Output_1]", "Type=2", "[Output_2]",
          "Type=1"},
         {2, 1}},
        {"above the count", {"[General]", "Outputs=1", "[Output_1]", "Type=2"}, {}},
        {"huge count", {"[General]", "Outputs=2147483647", "[Output_5]", "Type=2"}, {2}},
        {"not a section number",
         {"[General]", "Outputs=3", "[Output_01]", "Type=2", "[Output_$2]", "Type=2"},
         {}},
        {"negative count", {"[General]", "Outputs=-4", "[Output_0]", "Type=2"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Create(1);
        TStringList lines;
        for (const char* line : c.lines)
            lines.Add(line);
        TMemIniFile ini((tmp.path() + "/none.ini").c_str());
        ini.SetStrings(&lines);
        ASSERT_EQ(manager->LoadOutputs(&ini), 0);
        std::vector<int> kinds;
        for (auto& info : manager->Outputs())
            kinds.push_back(info.Output->GetType());
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(KindNode(1)->Count() + KindNode(2)->Count(), static_cast<int>(c.kinds.size()));
    }
}

TEST_F(OutManagerTest, BusyMailSettingsAreLoggedAsErrorsAndTheReportersStillGo) {
    manager->GetConfigFn = +[](TStringList*) { return -108; };
    manager->SetConfigFn = +[](TStringList*) { return -108; };
    Create(2);
    TMemIniFile ini((tmp.path() + "/busy.ini").c_str());
    ASSERT_EQ(manager->SaveOutputs(&ini), 0);
    EXPECT_EQ(ini.ReadInteger("Output_0", "Type", 0), 2);
    EXPECT_FALSE(ini.SectionExists("Outputs"));
    ASSERT_EQ(LogCaptureT::Lines().size(), 1u);
    EXPECT_EQ(LogCaptureT::Lines()[0].source, 3);
    EXPECT_EQ(LogCaptureT::Lines()[0].level, 2);
    EXPECT_NE(LogCaptureT::Lines()[0].text.find("-108"), std::string::npos);

    ini.WriteString("Outputs", "SMTPServer", "x");
    ASSERT_EQ(manager->LoadOutputs(&ini), 0);
    EXPECT_EQ(manager->Outputs().size(), 1u);
    ASSERT_EQ(LogCaptureT::Lines().size(), 2u);
    EXPECT_EQ(LogCaptureT::Lines()[1].level, 2);
    EXPECT_NE(LogCaptureT::Lines()[1].text.find("-108"), std::string::npos);
}

} // namespace
