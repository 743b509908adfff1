// The digital output reporter and its panel against a simulated module bus:
// command texts, the hold time, the module check, the channel-use map and
// the choices built from it, settings, and the off command of a reporter
// that goes away.
#include "AdamTestSupport.h"

#include "OutputADAM_D.h"

#include "Classes.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "StdCtrls.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace {

class AdamOutputTest : public AdamBusFixture {
protected:
    void SetUp() override {
        AdamBusFixture::SetUp();
        ADAMSimulatorT& sim = AddAdapter("ttyUSB0");
        sim.AddModule(0, "4050");
        sim.AddModule(3, "4068");
        sim.AddModule(0x0A, "4056SO");
    }
    void TearDown() override {
        reporter.reset();
        AdamBusFixture::TearDown();
    }
    ADAMSimulatorT& Sim() { return *sims[0]; }

    // Built and set up as the output manager does it.
    OutputADAM_DT& Make(std::initializer_list<const char*> settings) {
        reporter = std::make_unique<OutputADAM_DT>(&manager);
        reporter->GetAdamForm()->SetMap(map);
        reporter->Init();
        TStringList lines;
        for (const char* line : settings)
            lines.Add(line);
        ConfigIOT config(&lines);
        reporter->SetConfiguration(config, 1);
        reporter->CheckValidity();
        // The answer puts the module into the bus map; the manager, told
        // with request 18, lets the reporter check its validity again.
        reporter->GetAdamForm()->CheckValidity();
        EXPECT_TRUE(Drain());
        reporter->CheckValidity();
        return *reporter;
    }
    // Taken by an instrument and running.
    void Run(OutputADAM_DT& r) {
        r.SetInUse(true);
        ASSERT_EQ(r.Activate(), 0);
        ASSERT_EQ(r.GlobalActivate(), 0);
        ASSERT_TRUE(r.GetAdamForm()->IsSwitchedOn());
    }
    // Seconds of the hold timer.
    void Seconds(int n) {
        for (int i = 0; i < n; ++i) {
            clock->AdvanceMs(1000);
            ProcessMessages();
        }
    }
    // The switching commands the bus got, in order.
    std::vector<std::string> Switches() {
        std::vector<std::string> out;
        for (const std::string& c : Sim().Commands())
            if (!c.empty() && c[0] == '#')
                out.push_back(c);
        return out;
    }

    RecordingForm manager;
    std::uint32_t map[100] = {};
    std::unique_ptr<OutputADAM_DT> reporter;
};

TEST_F(AdamOutputTest, WideTypeCommandsAndReadBack) {
    OutputADAM_DT& r = Make({"AdamType=4056SO", "Address=10", "Channel=11", "SwitchAtState_2=1"});
    EXPECT_EQ(r.GetID(), UnicodeString("4056SO:10:11"));
    EXPECT_EQ(r.GetFullName(), UnicodeString("ADAM-4056SO:10:11"));
    EXPECT_EQ(map[10], 1u << 11);
    EXPECT_TRUE(r.IsValid());
    Run(r);
    Seconds(1); // the panel's first timer tick
    const int errors = r.GetAdamForm()->GetErrorCount();

    ASSERT_EQ(r.OutputState(2), 0);
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(Sim().Output(10, 11));
    EXPECT_EQ(Switches(), (std::vector<std::string>{"#0A1B0001"}));
    EXPECT_EQ(r.OutputState(2), 0); // unchanged: nothing sent
    ASSERT_EQ(r.OutputState(1), 0); // off once the hold timer has ticked
    Seconds(1);
    ASSERT_TRUE(Drain());
    EXPECT_FALSE(Sim().Output(10, 11));
    EXPECT_EQ(Switches(), (std::vector<std::string>{"#0A1B0001", "#0A1B0000"}));
    TForm_ADAM_D* panel = r.GetAdamForm();
    EXPECT_EQ(panel->GetErrorCount(), errors);
    EXPECT_EQ(panel->StatusText(1), UnicodeString("Zuletzt gesendet: Aus"));
}

TEST_F(AdamOutputTest, HoldTimeDefersTheOffCommand) {
    OutputADAM_DT& r =
        Make({"AdamType=4068", "Address=3", "Channel=5", "SwitchAtState_2=1", "HoldTime=5"});
    Run(r);
    Seconds(1);
    Sim().ClearCommands();

    r.OutputState(0);
    EXPECT_EQ(r.GetAdamForm()->GetLastSent(), 0);
    r.OutputState(2);
    r.OutputState(0);
    EXPECT_TRUE(r.GetAdamForm()->IsOffPending());
    Seconds(4);
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Switches(), (std::vector<std::string>{"#031500", "#031501"}));
    EXPECT_TRUE(Sim().Output(3, 5));
    Seconds(1);
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Switches(), (std::vector<std::string>{"#031500", "#031501", "#031500"}));
    EXPECT_FALSE(Sim().Output(3, 5));
}

TEST_F(AdamOutputTest, ChangeBetweenCheckedStatesRestartsTheHoldTime) {
    OutputADAM_DT& r = Make({"AdamType=4068", "Address=3", "Channel=5", "SwitchAtState_1=1",
                             "SwitchAtState_2=1", "HoldTime=3"});
    Run(r);
    Seconds(1);
    Sim().ClearCommands();

    r.OutputState(1);
    Seconds(2);
    r.OutputState(2); // on again, the hold time starts anew
    r.OutputState(0);
    Seconds(2);
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Switches(), (std::vector<std::string>{"#031501", "#031501"}));
    Seconds(1);
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Switches(), (std::vector<std::string>{"#031501", "#031501", "#031500"}));
}

TEST_F(AdamOutputTest, ModuleCheck) {
    const struct {
        const char* name;    // module at address 3, or none
        const char* channel; // own channel
        bool valid;
        int errors;
    } cases[] = {
        {"4068", "5", true, 0},
        {nullptr, "5", false, 1}, // no answer: the module is absent
        {"4060", "6", false, 1},  // reports fewer channels than the own channel
        {"4060", "2", true, 0},   // channel fits the reported type
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "none");
        if (c.name)
            Sim().AddModule(3, c.name);
        else
            Sim().RemoveModule(3);
        bus->ClearDeviceMap();
        std::string channel = std::string("Channel=") + c.channel;
        OutputADAM_DT& r = Make({"AdamType=4068", "Address=3", channel.c_str()});
        TForm_ADAM_D* panel = r.GetAdamForm();
        panel->Button_CounterResetClick(nullptr);
        manager.received.clear();
        bus->ClearDeviceMap();

        ASSERT_EQ(panel->CheckValidity(), 0);
        ASSERT_TRUE(Drain());
        EXPECT_EQ(panel->GetErrorCount(), c.errors);
        EXPECT_EQ(bus->IsDeviceValid(3, c.name ? c.name : "4068"), c.valid);
        if (c.valid) {
            EXPECT_TRUE(manager.Got(18, 0x40003));
        }
        reporter.reset();
        std::fill(std::begin(map), std::end(map), 0u);
    }
}

TEST_F(AdamOutputTest, ValidModuleThatStopsAnsweringIsRemoved) {
    OutputADAM_DT& r = Make({"AdamType=4068", "Address=3", "Channel=5"});
    ASSERT_TRUE(r.IsValid());
    manager.received.clear();
    Sim().RemoveModule(3);
    r.GetAdamForm()->CheckValidity();
    ASSERT_TRUE(Drain());
    EXPECT_FALSE(bus->IsDeviceValid(3, "4068"));
    EXPECT_TRUE(manager.Got(18, 0x40003));
    EXPECT_FALSE(r.CheckValidity());
    EXPECT_EQ(r.GetAdamForm()->StatusText(1), UnicodeString("Störung!"));
}

TEST_F(AdamOutputTest, ClosedBusDropsCommandsAsErrors) {
    OutputADAM_DT& r = Make({"AdamType=4068", "Address=3", "Channel=5", "SwitchAtState_2=1"});
    Run(r);
    bus->CloseCom();
    TForm_ADAM_D* panel = r.GetAdamForm();
    const int errors = panel->GetErrorCount();
    manager.received.clear();
    // Within the second of the last open attempt the bus stays closed.
    EXPECT_EQ(panel->SwitchADAM_DOn(), -105);
    EXPECT_EQ(panel->GetErrorCount(), errors + 1);
    EXPECT_EQ(panel->PendingCount(), 0u);
    // The panel still thought the module valid: the manager is told.
    EXPECT_TRUE(manager.Got(18, 0x400FF));
    // A second later the command reopens the bus.
    NextSecond();
    EXPECT_EQ(panel->SwitchADAM_DOn(), 0);
    EXPECT_TRUE(bus->IsOpen());
}

TEST_F(AdamOutputTest, CounterReset) {
    OutputADAM_DT& r = Make({"AdamType=4068", "Address=4", "Channel=0"}); // nobody at 4
    TForm_ADAM_D* panel = r.GetAdamForm();
    EXPECT_GT(panel->GetSentCount(), 0);
    EXPECT_GT(panel->GetErrorCount(), 0);
    EXPECT_TRUE(panel->Button_CounterReset->Enabled());
    panel->Button_CounterReset->Click();
    EXPECT_EQ(panel->StatusText(2), UnicodeString("Gesendet: 0"));
    EXPECT_EQ(panel->StatusText(3), UnicodeString("Fehler: 0"));
    EXPECT_FALSE(panel->Button_CounterReset->Enabled());
    // The owner-drawn status bar paints.
    EXPECT_TRUE(panel->DrawToPng(UnicodeString(tmp.file("panel.png"))));
}

TEST_F(AdamOutputTest, SettingsRoundTripAndOnlyVersionOne) {
    OutputADAM_DT& r = Make({"AdamType=4068", "Address=3", "Channel=5", "SwitchAtState_1=1",
                             "SwitchAtState_2=1", "HoldTime=7", "Expanded=1", "Active=1"});
    TStringList lines;
    r.GetConfiguration(&lines);
    ASSERT_EQ(lines.Count(), 13);
    EXPECT_EQ(lines[0], UnicodeString("Type=4"));
    EXPECT_EQ(lines[1], UnicodeString("Active=1"));
    EXPECT_EQ(lines.Names(2), UnicodeString("Top"));
    EXPECT_EQ(lines[5], UnicodeString("Expanded=1"));
    const char* expected[] = {"Address=3",         "Channel=5",         "AdamType=4068",
                              "SwitchAtState_0=0", "SwitchAtState_1=1", "SwitchAtState_2=1"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(lines[6 + i], UnicodeString(expected[i]));
    EXPECT_EQ(lines.Names(12), UnicodeString("HoldTime"));
    EXPECT_DOUBLE_EQ(StrToFloat(lines.ValueFromIndex(12)), 7.0);

    // Another version leaves the panel as it is.
    TStringList other;
    other.Add("Address=9");
    other.Add("SwitchAtState_0=1");
    ConfigIOT config(&other);
    r.GetAdamForm()->SetConfiguration(config, 2);
    EXPECT_EQ(r.GetAdamForm()->GetAddress(), 3);
    EXPECT_FALSE(r.GetAdamForm()->CheckBox_OK->Checked());
}

TEST_F(AdamOutputTest, ChoicesFollowTheChannelMap) {
    map[7] = 0xFF;    // address 7 is full for 8 channels
    map[3] = 0x0F;    // channels 0..3 of address 3 are taken by others
    map[4] = 1u << 5; // channel 5 of address 4 too
    OutputADAM_DT& r = Make({"AdamType=4068", "Address=3", "Channel=5"});
    TForm_ADAM_D* panel = r.GetAdamForm();
    EXPECT_EQ(map[3], 0x2Fu);
    panel->NotifyNewMap();

    TListItems* addresses = panel->ComboBox_Address->Items();
    EXPECT_EQ(addresses->IndexOf(TForm_ADAM_D::FormatAdr(7)), -1);
    EXPECT_GE(addresses->IndexOf(TForm_ADAM_D::FormatAdr(3)), 0);
    EXPECT_EQ(addresses->Count(), 99);
    EXPECT_EQ(panel->ComboBox_Address->Text(), UnicodeString("  3"));

    TListItems* channels = panel->ComboBox_Channel->Items();
    EXPECT_EQ(channels->CommaText(), UnicodeString("4,5,6,7"));
    EXPECT_EQ(panel->ComboBox_Channel->Text(), UnicodeString("5"));

    // A 4-channel type cannot hold the own channel 5 at an address whose
    // first four channels are taken.
    TListItems* types = panel->ComboBox_Type->Items();
    EXPECT_EQ(types->IndexOf("4060"), -1);
    EXPECT_EQ(types->Count(), 7);

    // Moving to address 4, where channel 5 is taken: the lowest free channel.
    manager.received.clear();
    panel->ComboBox_Address->UserSelect(addresses->IndexOf(TForm_ADAM_D::FormatAdr(4)));
    EXPECT_EQ(panel->GetAddress(), 4);
    EXPECT_EQ(panel->GetChannel(), 0);
    EXPECT_EQ(map[3], 0x0Fu);
    EXPECT_EQ(map[4], (1u << 5) | 1u);
    EXPECT_TRUE(manager.Got(19, 4));
    EXPECT_TRUE(manager.Got(3, 0));
    EXPECT_EQ(r.GetFullName(), UnicodeString("ADAM-4068:4:0"));

    // A type with fewer channels moves the channel below its count.
    panel->NotifyNewMap();
    panel->ComboBox_Channel->UserSelect(channels->IndexOf("6"));
    EXPECT_EQ(map[4], (1u << 5) | (1u << 6));
    panel->ComboBox_Type->UserSelect(types->IndexOf("4060"));
    EXPECT_EQ(panel->GetChannel(), 0);
    EXPECT_EQ(map[4], (1u << 5) | 1u);
}

TEST_F(AdamOutputTest, DeletedReporterLeavesNoOutputOn) {
    OutputADAM_DT& r =
        Make({"AdamType=4068", "Address=3", "Channel=5", "SwitchAtState_2=1", "HoldTime=60"});
    Run(r);
    r.OutputState(2);
    ASSERT_TRUE(Drain());
    ASSERT_TRUE(Sim().Output(3, 5));
    r.OutputState(0); // held for a minute
    reporter.reset();
    ASSERT_TRUE(Drain());
    EXPECT_FALSE(Sim().Output(3, 5));
}

} // namespace
