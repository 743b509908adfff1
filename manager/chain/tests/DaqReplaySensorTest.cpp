// The replay build's sensor window: recorded sensors in a group of their
// own, no database file read or written, a menu that only shows properties.
#include "SensorManagerFixture.h"

#include "TempDir.h"
#include "daqmanager.h"
#include "sensordialogs.h"

namespace {

using Lines = std::vector<std::string>;

// The edition becomes 2 before the base SetUp runs and returns to 0 only after the base TearDown,
// so all that the base fixture builds and takes down sees the replay edition. The order of the two
// calls in each method matters: swapped, the base part would run under edition 0.
class DaqReplaySensorTest : public SensorManagerFixture {
protected:
    void SetUp() override {
        SetProgramEdition(2);
        SensorManagerFixture::SetUp();
    }
    void TearDown() override {
        SensorManagerFixture::TearDown();
        SetProgramEdition(0);
    }
};

// One group, "Halle", with one Acc sensor. The name differs from the recorded group's, so a load
// that read this text would show in the group list.
const char* const FileOnDisk = "[General]\r\nMajorVersion=2\r\nMinorVersion=0\r\nGroupCount=1\r\n"
                               "[G0]\r\nName=Halle\r\nCount=1\r\n[G0_S0]\r\nType=Acc\r\n";

TEST_F(DaqReplaySensorTest, RecordedSensorsGatherInOneGroupInOrderOfApplication) {
    EXPECT_TRUE(manager->Groups.empty());
    EXPECT_EQ(TreeLines(), Lines{});

    // Kinds other than 1 make nothing.
    for (int kind : {0, 2, -1}) {
        // A refused kind must also leave no trace: the checks after the loop want no empty group
        // left behind and no list sent.
        EXPECT_EQ(manager->AddRecordedSensor(kind, "Acc", "1"), nullptr) << kind;
    }
    EXPECT_TRUE(manager->Groups.empty());
    EXPECT_EQ(sensorListSends, 0);

    Sensor* first = manager->AddRecordedSensor(1, "Acc", "17");
    Sensor* second = manager->AddRecordedSensor(1, "Mic", "4");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(manager->Groups.size(), 1u);
    EXPECT_EQ(manager->Groups.front().Name, UnicodeString("BrannokDataStream Sensoren"));
    EXPECT_EQ(manager->Groups.front().Name, TForm_SManager::RecordedSensorGroupName());
    // Serial 17 stands before serial 4, so the rows follow the order of the calls and not the
    // serial numbers.
    EXPECT_EQ(TreeLines(),
              (Lines{"BrannokDataStream Sensoren", "  Acc 17 [0]", "  Mic 4 [0]"}));
    EXPECT_EQ(first->GetType(), UnicodeString("Acc"));
    EXPECT_EQ(first->GetSerial(), UnicodeString("17"));
    EXPECT_EQ(first->GetQuantityID(), 1);
    // The reader finds a recorded sensor again by its description.
    EXPECT_EQ(manager->FindSensor(second->GetDescription()), second);
    // Every change of the sensor set reaches the instruments.
    EXPECT_EQ(sensorListSends, 2);
}

TEST_F(DaqReplaySensorTest, NoDatabaseFileIsReadOrWritten) {
    TempDirT dir{"pxreplaysens"};
    dir.write("Sensors.ini", FileOnDisk);
    SManagerHost.ConfigDir = [&dir] { return dir.upath(); };

    // As after a change of the interface language: the groups stay.
    manager->AddRecordedSensor(1, "Acc", "17");
    // The load reports success with 0 but changes nothing: reading the file would add "Halle" or
    // replace the recorded group, and clearing first would leave none.
    EXPECT_EQ(manager->LoadSensorDatabase(), 0);
    ASSERT_EQ(manager->Groups.size(), 1u);
    EXPECT_EQ(manager->Groups.front().Sensors.size(), 1u);

    // Adding the sensor has already sent the list, so the count is taken here and only the send
    // made by the save is measured.
    const int sendsBefore = sensorListSends;
    EXPECT_EQ(manager->SaveSensorDatabase(), 0);
    EXPECT_EQ(sensorListSends, sendsBefore + 1);
    EXPECT_EQ(dir.read("Sensors.ini"), FileOnDisk);
    // Comparing the content alone would miss a save that wrote the same text again after setting
    // the old file aside, so the backup must be absent too.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Sensors.Backup.ini")));
}

TEST_F(DaqReplaySensorTest, SaveRefreshesTheOpenSensorDialog) {
    Sensor* s = manager->AddRecordedSensor(1, "Acc", "17");
    ASSERT_NE(s, nullptr);
    // The click below gets no sender, so the sensor is chosen by selecting its node first.
    manager->TreeView_Sens->SetSelected(NodeOf(*s));
    manager->MenuItem_PropsSensorClick(nullptr);
    auto* dialog = dynamic_cast<TForm_SensorProps*>(manager->OpenDialog);
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(manager->Enabled());

    // The new value goes into the sensor and not into the dialog, so 42.5 in the edit field shows
    // that the dialog was refreshed, even though the save writes no file.
    s->SetSensitivity(42.5, false);
    manager->SaveSensorDatabase();
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit_Sensitivity->Value(), 42.5);
    dialog->Close();
    ProcessMessages();
}

TEST_F(DaqReplaySensorTest, ContextMenuOffersOnlyASensorsProperties) {
    Sensor* s = manager->AddRecordedSensor(1, "Acc", "17");
    ASSERT_NE(s, nullptr);
    TTreeNode* group = manager->Groups.front().Node;

    struct Case {
        const char* what;
        TTreeNode* node;
        Lines shown;
    } cases[] = {
        {"empty space", nullptr, {}},
        {"group", group, {}},
        {"sensor", NodeOf(*s), {"Eigenschaften"}},
    };
    // The sensor row has to stay last: the two visibility checks after the loop look at the menu
    // as the final right click left it.
    for (const Case& c : cases) {
        RightClick(c.node);
        EXPECT_EQ(ShownItems(), c.shown) << c.what;
        if (c.node) {
            EXPECT_EQ(manager->TreeView_Sens->Selected(), c.node) << c.what;
        }
    }
    // The sensor's item is the sensor's, not the group's.
    EXPECT_TRUE(manager->MenuItem_PropsSensor->Visible);
    EXPECT_FALSE(manager->MenuItem_PropsGroup->Visible);
}

TEST_F(DaqReplaySensorTest, ReaderHostReachesTheSensorManagerWhileItExists) {
    ReplayWindowsHostT host;
    ASSERT_EQ(Form_DAQManager, nullptr);
    // With the global pointer cleared, adding and finding both answer nullptr instead of reaching
    // the fixture's manager, which still exists.
    Form_SManager = nullptr;
    EXPECT_EQ(host.AddRecordedSensor(1, "Acc", "17"), nullptr);
    EXPECT_EQ(host.FindSensor("Acc 17"), nullptr);
    // Without the other windows the calls go nowhere.
    host.MarkDeviceChanged(3, 17);
    host.UpdateInputNodes(nullptr);
    host.SendToInstrumentsOfInput(306, nullptr);
    host.UpdateChannelLabel(nullptr);

    // The same host object now reaches the manager, so it has to look at the global pointer on
    // each call and not keep what it saw when it was made.
    Form_SManager = manager;
    EXPECT_EQ(host.AddRecordedSensor(2, "Acc", "17"), nullptr);
    Sensor* made = host.AddRecordedSensor(1, "Acc", "17");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(host.FindSensor(made->GetDescription()), made);
    EXPECT_EQ(manager->Groups.front().Name, TForm_SManager::RecordedSensorGroupName());

    VAZInput* labelled = nullptr;
    // The earlier label call ran with no callback set. Now that one is set, the very input passed
    // in must arrive there.
    host.ChannelLabelChanged = [&labelled](VAZInput* input) { labelled = input; };
    VAZInput input;
    host.UpdateChannelLabel(&input);
    EXPECT_EQ(labelled, &input);
    Form_SManager = nullptr;
}

} // namespace
