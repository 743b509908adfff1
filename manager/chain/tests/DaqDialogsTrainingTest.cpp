// The training edition's variants of the properties dialogs: the channel
// dialog's signal simulation page on a simulated front end, its OK, the
// device rows of simulated and absent front ends, and the sensor dialog's OK
// without a raw-data writer.
#include "DaqDialogsFixture.h"
#include "SensorManagerFixture.h"

#include "DateUtils.h"
#include "ZDQ7Demo.h"
#include "sensordialogs.h"

#include <numbers>

namespace {

using namespace daqdialogs_test;

// The simulated front end comes from the manager's own OpenDevice instead of AddPresent, so these
// tests run against the real generator code of ZDDemo.
class DaqDialogsTrainingTest : public DaqDialogsFixture {
protected:
    // 1 selects the training edition and 0 the real-time edition, as the sensor test at the end
    // also uses them.
    int Edition() const override { return 1; }
    // The base set-up has to run first, because it provides the manager and registers the writer.
    // Events recorded while the front end was being opened are dropped, so that a test sees only
    // its own.
    void SetUp() override {
        DaqDialogsFixture::SetUp();
        ASSERT_EQ(manager->OpenDevice(UnicodeString("1"), 0), 0);
        manager->FillDeviceTree();
        // Points into the manager's device map, so it is valid only while that entry exists; at()
        // throws if the front end was not registered under this path.
        info = &Access::DeviceMap(*manager).at("1");
        demo = dynamic_cast<ZDDemo*>(info->device.get());
        ASSERT_NE(demo, nullptr);
        writer.events.clear();
    }
    TForm_DAQChProps* OpenChannel(int ch) {
        return Open<TForm_DAQChProps>(AnalogNode(Input(*info, ch)));
    }
    // Goes through a whole edit as a user would. Leaving the field is part of it, because a
    // changed value is taken over on exit.
    static void Enter(VrNumEdit* edit, const char* text) {
        edit->UserEnter();
        edit->UserTypes(text);
        edit->UserExit();
    }
    // Looks at channel 0 only, so it says nothing about generators set on another channel.
    double Frequency(int generator) const {
        double magnitude = 0.0, frequency = 0.0;
        demo->GetSineGenerator(0, static_cast<unsigned char>(generator), magnitude, frequency);
        return frequency;
    }

    DeviceInfo* info = nullptr;
    // The same device that info holds, seen as its simulated class; it is not owned here.
    ZDDemo* demo = nullptr;
};

// Channel 1 gets its own settings before the dialog opens, so values taken from channel 0 or from
// the defaults would be noticed.
TEST_F(DaqDialogsTrainingTest, OpensOnTheSimulationOfTheChannel) {
    ASSERT_EQ(demo->SetSineGenerator(1, 1, 250.0, 50.5), 0);
    // The front end keeps the angle in radians and the dialog shows degrees: pi/2 * 180/pi = 90.
    ASSERT_EQ(demo->SetPulseSync(1, 2, std::numbers::pi / 2), 0);
    TForm_DAQChProps* dialog = OpenChannel(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->PageControl1->ActivePage(), dialog->TabSheet_Signalsimulation);
    EXPECT_EQ(dialog->HelpContexts[dialog->Button_OK], 2050);
    EXPECT_EQ(dialog->HelpContexts[dialog->Button_Esc], 2045);
    EXPECT_TRUE(dialog->TabSheet_Properties->TabVisible());
    EXPECT_TRUE(dialog->TabSheet_Signalsimulation->TabVisible());
    EXPECT_FALSE(dialog->TabSheet_Synthesizer->TabVisible());
    EXPECT_FALSE(dialog->TabSheet_DigitalTrigger->TabVisible());
    EXPECT_FALSE(dialog->CheckBox_IEPE->Visible());
    EXPECT_FALSE(dialog->Label_IEPE->Visible());
    EXPECT_FALSE(dialog->CheckBox_TEDS->Visible());
    EXPECT_FALSE(dialog->Label_TEDS->Visible());
    EXPECT_EQ(dialog->Label_SimInfo->Caption(),
              "In der Vollversion empfängt der Zondar  reale Signale von Ihren Sensoren. Hier in "
              "der Demoversion können Sie diese Signale simulieren.");
    ASSERT_EQ(dialog->ComboBox_Speed_f->Items()->Count(), 4);
    // Entries 0 to 2 match the generator indexes, so the pulse set on generator 2 appears as item
    // 2, and the last entry switches the pulse off.
    EXPECT_EQ(dialog->ComboBox_Speed_f->Items()->Strings(3), "Aus");

    // Generator 0 as the simulated front end starts, generator 1 as set.
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit1->Value(), 100.0);
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit2->Value(), 10.0);
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit3->Value(), 250.0);
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit4->Value(), 50.5);
    EXPECT_EQ(dialog->ComboBox_Speed_f->ItemIndex(), 2);
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit_SpeedPhase->Value(), 90.0);
    // The frequencies stop at the channel's low-pass corner.
    float lowPass = 0.0f;
    Input(*info, 1)->GetChf_LP(0, lowPass);
    // These three fields hold the frequencies; the fields numbered 1 and 3 hold magnitudes and
    // have no such bound here.
    for (VrNumEdit* edit : {dialog->VrNumEdit2, dialog->VrNumEdit4, dialog->VrNumEdit6})
        EXPECT_DOUBLE_EQ(edit->MaxValue(), lowPass);
    // Identity and calibration as in the real-time edition.
    EXPECT_EQ(dialog->GroupBox_Info->Caption(), " Kanal 2 ");
    EXPECT_EQ(dialog->Label_DevName->Caption(), "Zondar Q7 ZDQ7D #1");
    dialog->Button_Esc->Click();
    EXPECT_TRUE(Closed());
}

// The front end is read back after each edit while the dialog is still open, so nothing may wait
// for OK.
TEST_F(DaqDialogsTrainingTest, ChangedValuesReachTheFrontEndAtOnce) {
    TForm_DAQChProps* dialog = OpenChannel(0);
    ASSERT_NE(dialog, nullptr);
    Enter(dialog->VrNumEdit4, "50");
    EXPECT_DOUBLE_EQ(Frequency(1), 50.0);

    // Leaving a field unchanged sends nothing: a setting made behind the
    // dialog's back survives.
    ASSERT_EQ(demo->SetSineGenerator(0, 2, 7.0, 70.0), 0);
    // The field still holds the value from before the direct change. Writing it back on exit would
    // overwrite the 70.0.
    dialog->VrNumEdit6->UserEnter();
    dialog->VrNumEdit6->UserExit();
    EXPECT_DOUBLE_EQ(Frequency(2), 70.0);

    unsigned char index = 0;
    double angle = 0.0;
    // 45 degrees must arrive as pi/4; the small tolerance allows for rounding in the conversion.
    Enter(dialog->VrNumEdit_SpeedPhase, "45");
    demo->GetPulseSync(0, index, angle);
    EXPECT_NEAR(angle, std::numbers::pi / 4, 1e-12);
    // Item 3 is "Aus", which the front end stores as NoPulse instead of a generator index.
    dialog->ComboBox_Speed_f->UserSelect(3);
    demo->GetPulseSync(0, index, angle);
    EXPECT_EQ(index, ZDDemo::NoPulse);
    // A phase beyond a full turn is refused by the front end.
    Enter(dialog->VrNumEdit_SpeedPhase, "400");
    // The angle is still the pi/4 from the accepted 45 degrees, not a wrapped value of 40.
    demo->GetPulseSync(0, index, angle);
    EXPECT_NEAR(angle, std::numbers::pi / 4, 1e-12);

    // "Abbrechen" keeps what was applied.
    dialog->Button_Esc->Click();
    EXPECT_TRUE(Closed());
    EXPECT_DOUBLE_EQ(Frequency(1), 50.0);

    dialog = OpenChannel(0);
    ASSERT_NE(dialog, nullptr);
    // The new dialog reads the front end again, so it shows the last accepted phase and not the
    // 400 typed before.
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit_SpeedPhase->Value(), 45.0);
    EXPECT_EQ(dialog->ComboBox_Speed_f->ItemIndex(), 3);
    dialog->Button_Esc->Click();
    EXPECT_TRUE(Closed());
    // Changes to the simulated signal are not announced to the instruments; only the description
    // and its code 306 are, as the next test shows.
    EXPECT_TRUE(host.SentToInput.empty());
}

// The unchanged OK comes first, so that the one message counted later belongs to the new name
// alone.
TEST_F(DaqDialogsTrainingTest, OkStoresAChangedNameWithoutRawDataEvent) {
    VAZInput* input = Input(*info, 0);
    TForm_DAQChProps* dialog = OpenChannel(0);
    ASSERT_NE(dialog, nullptr);
    dialog->Button_OK->Click();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(Sent(306), 0);

    dialog = OpenChannel(0);
    ASSERT_NE(dialog, nullptr);
    dialog->Edit_ChName->SetText("Motor");
    dialog->Button_OK->Click();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(input->GetChannelDescr(), "Motor");
    ASSERT_EQ(Sent(306), 1);
    EXPECT_EQ(host.SentToInput[0].Input, input);
    EXPECT_TRUE(writer.events.empty());
}

// The list gets a description for the absent front end on purpose: the empty name field further
// down proves that this edition does not read it.
TEST_F(DaqDialogsTrainingTest, AbsentFrontEndsShowNoDeviceListEntries) {
    AddOffline("ZDQ7D #9", 3, 9, 2);
    manager->GetDeviceList()->WriteString("ZDQ7D #9", "Ch1_Descr", "Alt");
    Press(manager->SpeedButton_AllOn);
    TTreeNode* offline = FindNode("ZDQ7D #9");
    ASSERT_NE(offline, nullptr);

    // A simulated front end has no firmware or driver rows, only its number and state.
    auto* devices = Open<TForm_DAQDevProps>(info->treeNode);
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(GridRows(devices->StringGrid_DevProp),
              (std::vector<std::string>{"Seriennummer=1", "Status=online"}));
    devices->Button_OK->Click();
    EXPECT_TRUE(Closed());

    devices = Open<TForm_DAQDevProps>(offline);
    ASSERT_NE(devices, nullptr);
    EXPECT_TRUE(devices->Visible());
    // An absent front end may have rows, but label and value must both be empty, which GridRows
    // joins to a bare "=".
    for (const std::string& row : GridRows(devices->StringGrid_DevProp))
        EXPECT_EQ(row, "=");
    devices->Button_OK->Click();
    EXPECT_TRUE(Closed());

    // A channel without an input: its identity, calibrated "now".
    auto* dialog = new TForm_DAQChProps(manager, false);
    manager->OpenDialog = dialog;
    manager->TreeView_Devs->SetSelected(offline->Item(0));
    // The selected node supplies the channel, so it has to be set before this call.
    dialog->FillFromChannel();
    EXPECT_EQ(dialog->Edit_ChName->Text(), "");
    // With the current day as calibration date the full interval is left, hence the "OK" below.
    EXPECT_EQ(dialog->Label_LastCalTime->Caption(), DateToStr(Now()));
    EXPECT_EQ(dialog->Label_CalState->Caption(), "OK");
    EXPECT_FALSE(dialog->Edit_ChName->Visible());
    // Nothing to simulate without an input.
    Enter(dialog->VrNumEdit2, "20");
    // The connected front end must keep its starting 10.0 Hz, even though a value was typed into a
    // dialog that has no input.
    EXPECT_DOUBLE_EQ(Frequency(0), 10.0);
    dialog->Button_OK->Click();
    EXPECT_TRUE(Closed());
}

// The sensor dialog's OK reports the changed sensor to the instruments in
// both editions, to the raw-data writer only in the real-time edition.
class SensorOkEditionTest : public SensorManagerFixture {
protected:
    // The registered writer and the edition are program-wide settings, so both are put back for
    // the tests that follow.
    void TearDown() override {
        SensorManagerFixture::TearDown();
        SetOutStreamer(nullptr);
        SetProgramEdition(0);
    }
};

TEST_F(SensorOkEditionTest, OnlyTheRealTimeEditionRecordsTheSensorChange) {
    EventWriter writer;
    SetOutStreamer(&writer);
    std::vector<int> sent;
    // Replaces the host's callback to collect the message codes in order.
    SManagerHost.SendToInstrumentsOfInput = [&sent](int code, void*, VAZInput*) {
        sent.push_back(code);
        return 0;
    };
    SensorGroup& group = AddGroup("G");
    Sensor& sensor = AddSensor(group, "Mine", "1");
    TestChannel& channel = Connect(sensor, 1);
    manager->FillSensorTree();
    // The same sensor and channel serve both rounds, so the edition is the only difference between
    // them.
    for (int edition : {0, 1}) {
        SetProgramEdition(edition);
        // Both records are emptied per round, otherwise the second would still contain the reports
        // of the first.
        writer.events.clear();
        sent.clear();
        manager->TreeView_Sens->SetSelected(NodeOf(sensor));
        manager->MenuItem_PropsSensor->Click();
        auto* dialog = dynamic_cast<TForm_SensorProps*>(manager->OpenDialog);
        ASSERT_NE(dialog, nullptr);
        dialog->Edit_Serial->SetText("2");
        dialog->Button_OK->Click();
        ProcessMessages();
        EXPECT_EQ(sensor.GetDescription(), "Mine 2");
        // Puts the serial back, so that typing "2" is a change again in the next round; an
        // unchanged sensor would have nothing to report.
        sensor.SetSerial("1");
        // 304 is the code for a changed sensor, and the instruments must get it exactly once in
        // either edition.
        EXPECT_EQ(sent, std::vector<int>{304}) << edition;
        if (edition == 0)
            EXPECT_EQ(writer.events, (std::vector<std::pair<VAZInput*, int>>{{&channel.in, 304}}));
        else
            EXPECT_TRUE(writer.events.empty());
    }
}

} // namespace
