// The channel manager's workspace sections: what is written, what a load
// restores, the filter of templates, the device-list link of channel
// descriptions and the rule that one bad line never stops a load.
#include "DAQManagerTestAccess.h"
#include "Devicenames.h"
#include "FakeDAQHost.h"
#include "IniFiles.h"
#include "LogCapture.h"
#include "ScriptedDeviceT.h"
#include "Sensor.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "VAZInput.h"
#include "ZDQ7.h"
#include "ZDQ7Demo.h"
#include "daqmanager.h"
#include "sensormanager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Access = DAQManagerTestAccess;

// The warnings and errors logged since the capture was last cleared.
std::vector<std::string> WorkspaceWarnings() {
    std::vector<std::string> lines;
    // Lines are copied in the order they were logged, so a test can expect the first warning at
    // index 0, and clearing the capture later does not touch a result already taken.
    for (const LoggedLineT& line : LogCaptureT::Lines())
        if (line.level >= 1)
            lines.push_back(line.text);
    return lines;
}

// The USB front end without hardware, under a type name the channel ID
// look-up knows.
class Q7Device : public ScriptedDeviceT<ZDQ7> {
public:
    // The base gets two channels, so each device made here adds inputs 0 and 1. The serial becomes
    // part of the channel ID: serial 77 gives "K1 - ZDQ7 #77" and "K2 - ZDQ7 #77".
    explicit Q7Device(std::uint32_t serial) : ScriptedDeviceT<ZDQ7>(2, serial) {
        shortDescr = "ZDQ7";
    }
};

// A front end of another kind: IEPE reported on, TEDS detection off, no
// trigger settings.
class OtherDevice : public ScriptedDeviceT<ZDDevice> {
public:
    // The base is ZDDevice and not ZDQ7, so the fixture's Q7() cannot be used on this device: its
    // reference cast would throw std::bad_cast.
    explicit OtherDevice(std::uint32_t serial) : ScriptedDeviceT<ZDDevice>(2, serial) {
        shortDescr = "ZDR5";
    }
};

// Counts the writes of the device list.
class CountingIniFile : public TMemIniFile {
public:
    using TMemIniFile::TMemIniFile;
    // The call is counted and then passed on, so the file still reaches the disk and a test can
    // open it a second time to see what was stored.
    void UpdateFile() override {
        ++Writes;
        TMemIniFile::UpdateFile();
    }
    int Writes = 0;
};

// The fields stand in the order of the saved value: analog flag, inverted flag, level, hysteresis.
// "1;0;0.5;0.1" therefore corresponds to {true, false, 0.5, 0.1}, and the tables below can use
// brace initialisation.
struct TriggerT {
    bool analog = false;
    bool inverted = false;
    double level = 0.0;
    double hysteresis = 0.0;
};

// Gives each test its own temporary directory, host, manager, device list and workspace. Tests add
// front ends, write or save lines in ws, run a load and then look at the inputs, the log and the
// device list.
class DaqWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The format settings are global to the process. A fixed start with a decimal point keeps
        // results apart from the machine's locale, and TearDown sets the same value again because
        // some tests switch to German.
        SetUserFormatSettings(TFormatSettings::English());
        host.ConfigDir = tmp.upath();
        manager = new TForm_DAQManager(nullptr, &host);
        auto list = std::make_unique<CountingIniFile>(tmp.ufile("Devices.ini"));
        // The plain pointer is taken before the move, since list is empty afterwards. The manager
        // owns the object from then on, so deviceList may be used until the manager is freed in
        // TearDown.
        deviceList = list.get();
        Access::DeviceList(*manager) = std::move(list);
        ws = std::make_unique<TMemIniFile>(tmp.ufile("test.pws"));
    }
    void TearDown() override {
        // Sensors and inputs refer to each other, so the links are cut while both ends still exist
        // and before the inputs go away with the device map.
        for (VAZInput* in : Access::InputList(*manager))
            in->DisconnectSensor();
        // The test's front ends go with the test, not through the removal path.
        Access::InputList(*manager).clear();
        // The input list holds plain pointers to the inputs kept in the map entries. It is emptied
        // first, so at no moment does it point to an input that is already gone.
        Access::DeviceMap(*manager).clear();
        manager->Free();
        // The edition is global as well. The training fixture sets it to 1, and without this reset
        // the tests that run after it would save no trigger lines.
        SetProgramEdition(0);
        SetUserFormatSettings(TFormatSettings::English());
    }

    // Enters the front end under key with one input per channel.
    template <class DeviceT> DeviceT& AddDevice(const UnicodeString& key, std::uint32_t serial) {
        auto device = std::make_unique<DeviceT>(serial);
        // The reference is taken before the pointer is moved away. The object itself stays where
        // it is, so the reference holds for as long as the device is in the manager's map.
        DeviceT& ref = *device;
        AddDevice(key, std::move(device));
        return ref;
    }
    void AddDevice(const UnicodeString& key, std::unique_ptr<ZDDevice> device) {
        // The name has to be read here because device is null once it has been moved. The loads in
        // the training edition match sections by this kind of name, for example "ZDQ7D #3".
        const UnicodeString name = device->GetDeviceDescr();
        Access::PlaceDevice(*manager, key, std::move(device)).name = name;
    }
    VAZInput& Input(const UnicodeString& key, int ch) {
        // Both look-ups use at(), so a mistyped key or a channel beyond the last one throws and
        // fails the test, where operator[] on the map would quietly add an empty entry.
        return *Access::DeviceMap(*manager).at(key).inputs.at(static_cast<std::size_t>(ch));
    }
    ZDQ7& Q7(const UnicodeString& key) {
        // A cast to a reference throws std::bad_cast for another kind of device, so a test that
        // asks the wrong front end for trigger settings stops at once.
        return dynamic_cast<ZDQ7&>(*Access::DeviceMap(*manager).at(key).device);
    }
    TriggerT Trigger(const UnicodeString& key, int ch) {
        TriggerT t;
        Q7(key).GetTriggerSettings(static_cast<unsigned char>(ch), t.analog, t.inverted, t.level,
                                   t.hysteresis);
        return t;
    }

    std::string Value(const char* section, const UnicodeString& key) const {
        return ws->ReadString(section, key, "<none>").ToUtf8();
    }
    std::vector<std::string> Keys(const char* section) const {
        TStringList keys;
        // The keys come back in the order they stand in the section, and several tests compare
        // that order too. A section that does not exist gives an empty list.
        ws->ReadSection(section, &keys);
        std::vector<std::string> out;
        for (int i = 0; i < keys.Count(); ++i)
            out.push_back(keys.Strings(i).ToUtf8());
        return out;
    }
    void Write(const char* section, const UnicodeString& key, const UnicodeString& value) {
        // The line goes into the memory of the ini object, from which the manager then loads. No
        // test needs the workspace on disk, so UpdateFile is not called for it.
        ws->WriteString(section, key, value);
    }

    // Members are destroyed in reverse order of declaration. The log comes first so that it still
    // captures while the others go, and the directory comes before ws so that it outlasts the ini
    // object.
    LogCaptureT log;
    TempDirT tmp{"daqws"};
    FakeDAQHostT host;
    TForm_DAQManager* manager = nullptr;
    CountingIniFile* deviceList = nullptr;
    std::unique_ptr<TMemIniFile> ws;
};

// ---- writing and reading back ----

TEST_F(DaqWorkspaceTest, ChannelSettingsRoundTripOnBothKindsOfFrontEnd) {
    AddDevice<Q7Device>("usb-a", 77);
    AddDevice<OtherDevice>("usb-b", 5);
    UnicodeString gearbox = "Getriebe links";
    Input("usb-a", 0).SetChannelDescr(gearbox);
    Input("usb-a", 0).SetIEPEActive(true);
    Input("usb-a", 1).SetTEDSDetectionActive(true);
    Q7("usb-a").SetTriggerSettings(0, true, false, 0.5, 0.1);
    Q7("usb-a").SetTriggerSettings(1, false, true, 3.25, 0.75);

    // A null filter means no filter, so both front ends are written in full. The second argument
    // matters only for templates, which pass a list of channel resources.
    manager->SaveChannelSettings(ws.get(), nullptr);

    const UnicodeString a0 = Input("usb-a", 0).GetChannelID();
    const UnicodeString a1 = Input("usb-a", 1).GetChannelID();
    const UnicodeString b0 = Input("usb-b", 0).GetChannelID();
    // Just one channel was given a description, and just that one has a line. The high-pass
    // section differs: two devices with two channels each give four lines, whether or not a value
    // was changed.
    EXPECT_EQ(Keys("ChannelDescriptions"), std::vector<std::string>{a0.ToUtf8()});
    EXPECT_EQ(Value("ChannelDescriptions", a0), "Getriebe links");
    EXPECT_EQ(Keys("ChannelHPConfig").size(), 4u);
    EXPECT_EQ(Value("ChannelIEPEActive", a0), "1");
    EXPECT_EQ(Value("ChannelIEPEActive", a1), "0");
    EXPECT_EQ(Value("ChannelTEDSActive", a1), "1");
    // Other front ends report IEPE on and TEDS detection off.
    EXPECT_EQ(Value("ChannelIEPEActive", b0), "1");
    EXPECT_EQ(Value("ChannelTEDSActive", b0), "0");
    EXPECT_EQ(Value("ChannelTriggerSettings", a0), "1;0;0.5;0.1");
    EXPECT_EQ(Value("ChannelTriggerSettings", a1), "0;1;3.25;0.75");
    EXPECT_EQ(Keys("ChannelTriggerSettings").size(), 2u) << "no trigger lines for other kinds";

    // Everything changed, then the workspace loads it back.
    UnicodeString other = "anders";
    // Each setting is moved away from its saved value, the flags to their opposite, so a load that
    // did nothing would fail the checks below.
    Input("usb-a", 0).SetChannelDescr(other);
    Input("usb-a", 0).SetIEPEActive(false);
    Input("usb-a", 1).SetTEDSDetectionActive(false);
    Q7("usb-a").SetTriggerSettings(0, false, true, 7.0, 2.0);
    Q7("usb-a").SetTriggerSettings(1, true, false, 1.0, 1.0);

    EXPECT_EQ(manager->LoadChannelSettings(ws.get()), 0);

    EXPECT_EQ(Input("usb-a", 0).GetChannelDescr(), "Getriebe links");
    EXPECT_TRUE(Input("usb-a", 0).GetIEPEActive());
    EXPECT_TRUE(Input("usb-a", 1).GetTEDSDetectionActive());
    TriggerT t0 = Trigger("usb-a", 0);
    EXPECT_TRUE(t0.analog);
    EXPECT_FALSE(t0.inverted);
    EXPECT_DOUBLE_EQ(t0.level, 0.5);
    EXPECT_DOUBLE_EQ(t0.hysteresis, 0.1);
    TriggerT t1 = Trigger("usb-a", 1);
    EXPECT_FALSE(t1.analog);
    EXPECT_TRUE(t1.inverted);
    EXPECT_DOUBLE_EQ(t1.level, 3.25);
    EXPECT_TRUE(WorkspaceWarnings().empty());
}

TEST_F(DaqWorkspaceTest, HighPassIndexRoundTrips) {
    AddDevice<Q7Device>("usb-a", 77);
    const float* corners = nullptr;
    unsigned int count = 0;
    Input("usb-a", 0).GetChf_HP_3db_Data(corners, count);
    // The test needs index 1 to be valid, which takes at least two corners. With a single corner,
    // 0 is the sole index and a round trip could not be told from a load that did nothing.
    if (count < 2)
        GTEST_SKIP() << "the test front end offers one high-pass corner only";
    Input("usb-a", 0).SetChf_HP_3db_Current(1);
    manager->SaveChannelSettings(ws.get(), nullptr);
    EXPECT_EQ(Value("ChannelHPConfig", Input("usb-a", 0).GetChannelID()), "1");
    EXPECT_EQ(Value("ChannelHPConfig", Input("usb-a", 1).GetChannelID()), "0");

    // Back to 0, so that the 1 expected below can come from the workspace alone.
    Input("usb-a", 0).SetChf_HP_3db_Current(0);
    manager->LoadChannelSettings(ws.get());
    EXPECT_EQ(Input("usb-a", 0).GetChf_HP_3db_Current(), 1u);
}

TEST_F(DaqWorkspaceTest, TriggerLevelsUsePointOnAnyLocale) {
    AddDevice<Q7Device>("usb-a", 77);
    // German uses a decimal comma. The user's settings are changed before the save, so a writer
    // that followed them would produce "1,5" in place of "1.5".
    SetUserFormatSettings(TFormatSettings::German());
    Q7("usb-a").SetTriggerSettings(0, true, true, 1.5, 0.25);
    manager->SaveChannelSettings(ws.get(), nullptr);
    const UnicodeString a0 = Input("usb-a", 0).GetChannelID();
    EXPECT_EQ(Value("ChannelTriggerSettings", a0), "1;1;1.5;0.25");

    // The second half checks reading under the same German settings. The numbers differ from those
    // just saved, so the values found afterwards must come from this line.
    Write("ChannelTriggerSettings", a0, "1;0;2.75;0.5");
    manager->LoadChannelSettings(ws.get());
    EXPECT_DOUBLE_EQ(Trigger("usb-a", 0).level, 2.75);
    EXPECT_DOUBLE_EQ(Trigger("usb-a", 0).hysteresis, 0.5);
    EXPECT_EQ(UserFormatSettings().DecimalSeparator, u',') << "the user's settings stay";
}

TEST_F(DaqWorkspaceTest, TriggerValuesNeedExactlyFourFields) {
    AddDevice<Q7Device>("usb-a", 77);
    const UnicodeString a0 = Input("usb-a", 0).GetChannelID();
    struct CaseT {
        const char* value;
        bool applied;
        TriggerT expected;
        // A wrong number of fields is passed over without a warning, while a field that is not a
        // number is logged. "1;0;0.5;" counts as four fields with the last one empty, so it falls
        // into the second group.
        bool warned;
    };
    // The settings in force before each row. Level 4.0 and hysteresis 0.5 differ from the values
    // of the applied rows, so an applied line and an ignored one cannot look the same.
    const TriggerT kept{false, true, 4.0, 0.5};
    const CaseT cases[] = {
        {"1;0;0.5;0.1", true, {true, false, 0.5, 0.1}, false},
        {"1;0;0.5", false, kept, false},
        {"1;0;0.5;0.1;7", false, kept, false},
        {"", false, kept, false},
        // Only 1 sets a flag.
        {"2;1;3;1", true, {false, true, 3.0, 1.0}, false},
        // The device clamps the threshold into its range.
        {"1;0;20;0.1", true, {true, false, 10.974, 0.1}, false},
        {"1;0;0,5;0.1", false, kept, true},
        {"x;0;0.5;0.1", false, kept, true},
        {"1;0;0.5;", false, kept, true},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.value);
        // Device, log and workspace are all reset for each row. Otherwise values applied by an
        // earlier row, or its warning, would be taken for the result of the present one.
        Q7("usb-a").SetTriggerSettings(0, kept.analog, kept.inverted, kept.level, kept.hysteresis);
        LogCaptureT::Lines().clear();
        ws->Clear();
        Write("ChannelTriggerSettings", a0, c.value);
        manager->LoadChannelSettings(ws.get());
        const TriggerT t = Trigger("usb-a", 0);
        // For a line that is not applied, all four settings must still be the old ones. A row such
        // as "1;0;0,5;0.1" has two good flags, yet neither of them may reach the device.
        const TriggerT& want = c.applied ? c.expected : kept;
        EXPECT_EQ(t.analog, want.analog);
        EXPECT_EQ(t.inverted, want.inverted);
        EXPECT_DOUBLE_EQ(t.level, want.level);
        EXPECT_DOUBLE_EQ(t.hysteresis, want.hysteresis);
        EXPECT_EQ(!WorkspaceWarnings().empty(), c.warned);
    }
}

TEST_F(DaqWorkspaceTest, TriggerLinesOfOtherFrontEndsAreIgnored) {
    AddDevice<OtherDevice>("usb-b", 5);
    // Two lines with well-formed values but no place to go: one names a channel whose device has
    // no trigger settings, the other a serial that is not connected. Neither counts as a bad line,
    // so nothing is logged.
    Write("ChannelTriggerSettings", Input("usb-b", 0).GetChannelID(), "1;0;0.5;0.1");
    Write("ChannelTriggerSettings", "K1 - ZDQ7 #999", "1;0;0.5;0.1");
    EXPECT_EQ(manager->LoadChannelSettings(ws.get()), 0);
    EXPECT_TRUE(WorkspaceWarnings().empty());
}

// A bad number skips its line only: every other line of the workspace is
// applied, and the skip is logged.
TEST_F(DaqWorkspaceTest, BadNumberSkipsOnlyItsLine) {
    AddDevice<Q7Device>("usb-a", 77);
    const UnicodeString a0 = Input("usb-a", 0).GetChannelID();
    const UnicodeString a1 = Input("usb-a", 1).GetChannelID();
    // The index is remembered rather than assumed, because the line with "hoch" must leave
    // whatever value the device started with.
    const unsigned int hp0 = Input("usb-a", 0).GetChf_HP_3db_Current();
    // Both flags are set to a known state first. If "1.5" were rounded or cut to 1, the IEPE flag
    // would turn on and the check below would fail.
    Input("usb-a", 0).SetIEPEActive(false);
    Input("usb-a", 0).SetTEDSDetectionActive(false);
    Write("ChannelDescriptions", a1, "Lager");
    Write("ChannelHPConfig", a0, "hoch");
    Write("ChannelHPConfig", a1, "0");
    Write("ChannelIEPEActive", a0, "1.5");
    Write("ChannelIEPEActive", a1, "1");
    Write("ChannelTEDSActive", a0, "");
    Write("ChannelTEDSActive", a1, "1");
    Write("ChannelTriggerSettings", a0, "1;ja;0.5;0.1");
    Write("ChannelTriggerSettings", a1, "1;1;0.5;0.1");

    // The result is 0 even though four lines are skipped. A caller cannot learn of bad lines from
    // the return value; they show in the log and in SkippedWorkspaceLines.
    EXPECT_EQ(manager->LoadChannelSettings(ws.get()), 0);

    EXPECT_EQ(Input("usb-a", 1).GetChannelDescr(), "Lager");
    EXPECT_EQ(Input("usb-a", 0).GetChf_HP_3db_Current(), hp0);
    EXPECT_FALSE(Input("usb-a", 0).GetIEPEActive());
    EXPECT_TRUE(Input("usb-a", 1).GetIEPEActive());
    EXPECT_FALSE(Input("usb-a", 0).GetTEDSDetectionActive());
    EXPECT_TRUE(Input("usb-a", 1).GetTEDSDetectionActive());
    // The first field of this line is a good "1", but the second is "ja". The analog flag stays
    // off, so the fields are checked together before the device is changed.
    EXPECT_FALSE(Trigger("usb-a", 0).analog);
    EXPECT_TRUE(Trigger("usb-a", 1).analog);
    EXPECT_TRUE(Trigger("usb-a", 1).inverted);
    // One warning for each bad line of channel 0: "hoch", "1.5", the empty TEDS value and "ja". An
    // empty value is logged here because it is no number, unlike an empty trigger value, which has
    // the wrong count of fields.
    ASSERT_EQ(WorkspaceWarnings().size(), 4u);
    EXPECT_NE(WorkspaceWarnings()[0].find("ChannelHPConfig"), std::string::npos);
    EXPECT_NE(WorkspaceWarnings()[0].find("hoch"), std::string::npos);
}

TEST_F(DaqWorkspaceTest, MissingSectionsChangeNothing) {
    AddDevice<Q7Device>("usb-a", 77);
    UnicodeString descr = "bleibt";
    Input("usb-a", 0).SetChannelDescr(descr);
    Input("usb-a", 0).SetIEPEActive(true);
    Q7("usb-a").SetTriggerSettings(0, true, true, 1.0, 0.5);
    EXPECT_EQ(manager->LoadChannelSettings(ws.get()), 0);
    EXPECT_EQ(manager->LoadSensorAssignments(ws.get()), 0);
    EXPECT_EQ(Input("usb-a", 0).GetChannelDescr(), "bleibt");
    EXPECT_TRUE(Input("usb-a", 0).GetIEPEActive());
    EXPECT_TRUE(Trigger("usb-a", 0).analog);
    // A load that brings no description for the device list must not rewrite the file.
    EXPECT_EQ(deviceList->Writes, 0);
}

// ---- channel descriptions and the device list ----

TEST_F(DaqWorkspaceTest, DescriptionKeysWithASectionNameReachTheDeviceList) {
    AddDevice<Q7Device>("usb-a", 77);
    // The device list has a section per device, named by type and serial. Serial 77 is connected
    // and 12 is not, which shows that a description can be stored for a device that is absent at
    // the moment.
    deviceList->WriteString("ZDQ7 #77", "SN", "77");
    deviceList->WriteString("ZDQ7 #12", "SN", "12");
    const UnicodeString a0 = Input("usb-a", 0).GetChannelID();
    Write("ChannelDescriptions", a0, "Motor");
    // The part after " / " is a section name followed by one more character, and the number after
    // the dot is the channel counted from 0. The keys in the device list count from 1, so ".3"
    // ends up in Ch4_Descr.
    Write("ChannelDescriptions", "Pumpe.3 / ZDQ7 #77x", "Pumpe");
    Write("ChannelDescriptions", "Band.0 / ZDQ7 #12)", "Band");
    Write("ChannelDescriptions", "Luefter.1 / ZDQ7 #55x", "Luefter");
    // Names a section but no channel number: skipped and logged.
    Write("ChannelDescriptions", "Welle / ZDQ7 #77x", "Welle");
    Write("ChannelHPConfig", a0, "bad");

    manager->LoadChannelSettings(ws.get());

    EXPECT_EQ(Input("usb-a", 0).GetChannelDescr(), "Motor");
    EXPECT_EQ(deviceList->ReadString("ZDQ7 #77", "Ch4_Descr", "<none>"), "Pumpe");
    EXPECT_EQ(deviceList->ReadString("ZDQ7 #12", "Ch1_Descr", "<none>"), "Band");
    // The key for serial 55 was well formed, but its section is not in the list. The load must not
    // create one, and it logs no warning for it.
    EXPECT_FALSE(deviceList->SectionExists("ZDQ7 #55"));
    // A key in the channel-ID form never writes into the device list.
    TStringList keys;
    deviceList->ReadSection("ZDQ7 #77", &keys);
    // The two keys are SN, written at the start, and Ch4_Descr from "Pumpe". A third one would
    // mean that "Motor" had been stored here as well as on the input.
    EXPECT_EQ(keys.Count(), 2);
    // The two warnings belong to the "Welle" line and to the bad high-pass value. The latter also
    // shows that a bad line elsewhere does not keep the descriptions from being stored.
    ASSERT_EQ(WorkspaceWarnings().size(), 2u);
    EXPECT_NE(WorkspaceWarnings()[0].find("Welle"), std::string::npos);

    // Written once for the whole load, and what is on disk has every line.
    EXPECT_EQ(deviceList->Writes, 1);
    // A second ini object reads the file afresh, so these checks do not see what is merely held in
    // the memory of deviceList.
    TMemIniFile onDisk(tmp.ufile("Devices.ini"));
    EXPECT_EQ(onDisk.ReadString("ZDQ7 #77", "Ch4_Descr", ""), "Pumpe");
    EXPECT_EQ(onDisk.ReadString("ZDQ7 #12", "Ch1_Descr", ""), "Band");
}

TEST_F(DaqWorkspaceTest, ParseChannelIDNeedsAListedSectionAndANumber) {
    deviceList->WriteString("ZDQ7 #77", "SN", "77");
    struct CaseT {
        const char* key;
        bool found;
        int channel;
    };
    // The channel is returned in eight bits, so 255 is the highest number accepted. 256 must not
    // wrap round to 0, nor -1 to 255. "A.3 / ZDQ7 #77" fails because the character after the
    // section name is missing.
    const CaseT cases[] = {
        {"A.3 / ZDQ7 #77x", true, 3},     {"A.0 / ZDQ7 #77 ", true, 0},
        {"A.255 / ZDQ7 #77x", true, 255}, {"A.256 / ZDQ7 #77x", false, 0},
        {"A.-1 / ZDQ7 #77x", false, 0},   {"A.3 / ZDQ7 #77", false, 0},
        {"K1 - ZDQ7 #77", false, 0},      {"A / ZDQ7 #77x", false, 0},
        {"A.x / ZDQ7 #77x", false, 0},    {" / ", false, 0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.key);
        UnicodeString section;
        std::uint8_t channel = 0;
        EXPECT_EQ(manager->ParseChannelID(c.key, section, channel), c.found);
        // The outputs are compared on success alone; after a false result their contents are not
        // part of what the test asks for.
        if (c.found) {
            EXPECT_EQ(section, "ZDQ7 #77");
            EXPECT_EQ(channel, c.channel);
        }
    }
}

// ---- sensors ----

class DaqWorkspaceSensorTest : public DaqWorkspaceTest {
protected:
    void SetUp() override {
        DaqWorkspaceTest::SetUp();
        sensors = new TForm_SManager(nullptr);
        // The form is made known through the global pointer. TearDown clears that pointer before
        // it frees the form, so it does not outlive the object.
        Form_SManager = sensors;
        SensorGroup& group = sensors->Groups.emplace_back();
        group.Name = "G";
        for (const char* type : {"KS80", "KS95", "MK250"}) {
            Sensor& s = group.Sensors.emplace_back();
            s.SetQuantityDB(sensors->Quantities.get());
            s.SetQuantityID(1, false);
            s.SetType(type);
            // Type and serial together form the name used for look-up and in the workspace, here
            // "KS80 1", "KS95 1" and "MK250 1".
            s.SetSerial("1");
            // Count is kept beside the container and does not follow it by itself, so it is raised
            // with each sensor added.
            ++group.Count;
        }
    }
    void TearDown() override {
        // This has to happen before the sensors are freed. The base TearDown also disconnects the
        // inputs, but by then the sensors they point to would be gone.
        for (VAZInput* in : Access::InputList(*manager))
            in->DisconnectSensor();
        Form_SManager = nullptr;
        sensors->Free();
        DaqWorkspaceTest::TearDown();
    }
    TForm_SManager* sensors = nullptr;
};

TEST_F(DaqWorkspaceSensorTest, AssignmentsRoundTripAndUnknownSensorsLeaveTheChannelAlone) {
    AddDevice<Q7Device>("usb-a", 77);
    AddDevice<OtherDevice>("usb-b", 5);
    Input("usb-a", 0).ConnectSensor(sensors->FindSensor("KS80 1"));
    Input("usb-b", 1).ConnectSensor(sensors->FindSensor("KS95 1"));

    manager->SaveSensorAssignments(ws.get(), nullptr);
    // The expected vector stands in parentheses because the preprocessor would otherwise take the
    // comma inside its braces as a separator between macro arguments.
    EXPECT_EQ(Keys("Sensors"),
              (std::vector<std::string>{Input("usb-a", 0).GetChannelID().ToUtf8(),
                                        Input("usb-b", 1).GetChannelID().ToUtf8()}));
    EXPECT_EQ(Value("Sensors", Input("usb-a", 0).GetChannelID()), "KS80 1");

    // The saved assignments come back; lines of absent channels are skipped.
    Input("usb-a", 0).ConnectSensor(sensors->FindSensor("MK250 1"));
    Input("usb-b", 1).DisconnectSensor();
    Write("Sensors", "K2 - ZDQ7 #999", "MK250 1");
    EXPECT_EQ(manager->LoadSensorAssignments(ws.get()), 0);
    EXPECT_EQ(Input("usb-a", 0).GetSensorDescr(), "KS80 1");
    EXPECT_EQ(Input("usb-b", 1).GetSensorDescr(), "KS95 1");
    // The sensor put on the channel in between has lost its input again. This also shows that the
    // line for the absent serial 999, which names the same sensor, had no effect.
    EXPECT_EQ(sensors->FindSensor("MK250 1")->GetInput(), nullptr);
}

TEST_F(DaqWorkspaceSensorTest, UnknownSensorKeepsThePresentOne) {
    AddDevice<Q7Device>("usb-a", 77);
    Input("usb-a", 0).ConnectSensor(sensors->FindSensor("KS95 1"));
    Write("Sensors", Input("usb-a", 0).GetChannelID(), "Unbekannt 9");
    manager->LoadSensorAssignments(ws.get());
    EXPECT_EQ(Input("usb-a", 0).GetSensorDescr(), "KS95 1");
}

// A template's filter: exactly the channels marked used, in all six sections.
TEST_F(DaqWorkspaceSensorTest, FilterWritesOnlyTheUsedChannels) {
    const char* keys[] = {"usb-1", "usb-2", "usb-3", "usb-4"};
    std::uint32_t serial = 10;
    for (const char* key : keys) {
        AddDevice<Q7Device>(key, serial++);
        for (int ch = 0; ch < 2; ++ch) {
            // Each channel gets its own description, such as "usb-2/1". Without one a channel
            // would have no line in ChannelDescriptions, and the filter could not be tested on
            // that section.
            UnicodeString d = UnicodeString(key) + "/" + IntToStr(ch);
            Input(key, ch).SetChannelDescr(d);
        }
    }
    Input("usb-2", 1).ConnectSensor(sensors->FindSensor("KS80 1"));
    Input("usb-4", 0).ConnectSensor(sensors->FindSensor("KS95 1"));
    // This channel has a sensor but is not marked as used, so it must be missing from the Sensors
    // section.
    Input("usb-1", 0).ConnectSensor(sensors->FindSensor("MK250 1"));

    ChannelRessourceListT resources;
    manager->GetChannelResources(resources);
    // Four devices with two channels each, and an analog and a digital entry per channel: 4 x 2 x
    // 2 = 16.
    ASSERT_EQ(resources.size(), 16u);
    // Listed in the order of the device keys, since the comparison with the saved sections below
    // covers order as well as content.
    const std::vector<std::string> used = {Input("usb-2", 1).GetChannelID().ToUtf8(),
                                           Input("usb-4", 0).GetChannelID().ToUtf8()};
    for (ChannelRessourceT& r : resources)
        for (const std::string& id : used)
            if (r.FullName.ToUtf8() == id)
                r.Used = true;
    // A used digital entry does not let its analog channel through.
    for (ChannelRessourceT& r : resources)
        if (r.Input == &Input("usb-1", 0) && r.InputType == 2)
            r.Used = true;

    manager->SaveSensorAssignments(ws.get(), &resources);
    manager->SaveChannelSettings(ws.get(), &resources);
    for (const char* section :
         {"Sensors", "ChannelDescriptions", "ChannelHPConfig", "ChannelIEPEActive",
          "ChannelTEDSActive", "ChannelTriggerSettings"}) {
        SCOPED_TRACE(section);
        EXPECT_EQ(Keys(section), used);
    }

    // An empty filter writes nothing; none writes everything.
    ws->Clear();
    // An empty list and a null pointer are opposites: the first lets no channel through, the
    // second lets through all eight.
    ChannelRessourceListT none;
    manager->SaveChannelSettings(ws.get(), &none);
    EXPECT_TRUE(Keys("ChannelHPConfig").empty());
    manager->SaveChannelSettings(ws.get(), nullptr);
    EXPECT_EQ(Keys("ChannelHPConfig").size(), 8u);
}

// ---- look-ups ----

TEST_F(DaqWorkspaceTest, ChannelResourcesFollowTheInputOrderTwoPerInput) {
    // The map orders by key; the input list by opening.
    AddDevice<OtherDevice>("usb-z", 5);
    // Opened second, although its key sorts first. If the entries followed the map, the ZDQ7 would
    // stand at the front, and the DevType checks at the end would fail.
    AddDevice<Q7Device>("usb-a", 77);
    ChannelRessourceListT list;
    ChannelRessourceT kept;
    kept.FullName = "schon da";
    list.push_back(kept);
    manager->GetChannelResources(list);
    // The entry that was there before stays in front, so the call appends and does not clear. With
    // two devices of two channels and two entries each, that makes 1 + 8 = 9.
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list.front().FullName, "schon da");
    // Removed so that the iterator below runs in step with the inputs, two entries for each.
    list.pop_front();

    const std::vector<VAZInput*>& inputs = Access::InputList(*manager);
    auto it = list.begin();
    for (VAZInput* in : inputs) {
        // 0 is the analog entry and 2 the digital one, in that order for each input. They share
        // device, channel and serial and differ in name and type.
        for (int kind : {0, 2}) {
            SCOPED_TRACE(in->GetChannelID().ToUtf8() + " kind " + std::to_string(kind));
            EXPECT_EQ(it->Input, in);
            EXPECT_EQ(it->FullName, kind == 0 ? in->GetChannelID() : in->GetDChannelID());
            EXPECT_EQ(it->InputType, kind);
            EXPECT_EQ(it->Channel, static_cast<int>(in->GetChannel()));
            EXPECT_EQ(it->Serial, static_cast<int>(in->GetDevice()->GetSN()));
            EXPECT_FALSE(it->Used);
            ++it;
        }
    }
    EXPECT_EQ(list.front().DevType, GetDevType("ZDR5"));
    EXPECT_EQ(list.back().DevType, GetDevType("ZDQ7"));
    EXPECT_EQ(list.back().Channel, 1);
}

TEST_F(DaqWorkspaceTest, LookUpsWalkTheDeviceMap) {
    AddDevice<Q7Device>("usb-b", 77);
    AddDevice<Q7Device>("usb-a", 12);
    TStringList ids;
    ids.Add("vorher");
    EXPECT_EQ(manager->ListChannelIDs(&ids), 0);
    // The IDs are added behind the text already in the list: one old entry and four new ones. They
    // follow the map, so "usb-a" with serial 12 comes before "usb-b", though it was added later.
    ASSERT_EQ(ids.Count(), 5);
    EXPECT_EQ(ids.Strings(1), "K1 - ZDQ7 #12");
    EXPECT_EQ(ids.Strings(4), "K2 - ZDQ7 #77");

    EXPECT_EQ(manager->FindInputByChannelID("K2 - ZDQ7 #77"), &Input("usb-b", 1));
    // Another form of the same channel.
    EXPECT_EQ(manager->FindInputByChannelID("Ch2 - Q7 #77"), &Input("usb-b", 1));
    // Channel numbers in an ID count from 1, so K3 lies beyond a device with two channels. A
    // number out of range, an unknown serial and an empty ID all give null and do not throw.
    EXPECT_EQ(manager->FindInputByChannelID("K3 - ZDQ7 #77"), nullptr);
    EXPECT_EQ(manager->FindInputByChannelID("K1 - ZDQ7 #78"), nullptr);
    EXPECT_EQ(manager->FindInputByChannelID(""), nullptr);
}

// ---- training edition ----

class DaqWorkspaceTrainingTest : public DaqWorkspaceTest {
protected:
    void SetUp() override {
        DaqWorkspaceTest::SetUp();
        // Set after the base has built the manager and before any device is added or setting
        // saved. The base TearDown puts it back to 0.
        SetProgramEdition(1);
        for (std::uint32_t n = 1; n <= 4; ++n) {
            auto demo = std::make_unique<ZDQ7Demo>();
            // The serial is set first because AddDevice copies the device's description as the
            // entry's name, and that name carries the serial, as in "ZDQ7D #1".
            demo->SetSN(n);
            AddDevice(IntToStr(static_cast<int>(n)), std::move(demo));
        }
    }
    ZDDemo& Demo(const UnicodeString& key) {
        return dynamic_cast<ZDDemo&>(*Access::DeviceMap(*manager).at(key).device);
    }
    // Both fields start at 0, which none of the tests expects, so a getter that left them unset
    // would be noticed.
    struct GeneratorT {
        double magnitude = 0.0;
        double frequency = 0.0;
    };
    GeneratorT Generator(const UnicodeString& key, int ch, int g) {
        GeneratorT out;
        Demo(key).GetSineGenerator(static_cast<unsigned char>(ch), static_cast<unsigned char>(g),
                                   out.magnitude, out.frequency);
        return out;
    }
};

TEST_F(DaqWorkspaceTrainingTest, GeneratorSettingsRoundTripWithoutTriggerSettings) {
    UnicodeString descr = "Simulation";
    Input("2", 1).SetChannelDescr(descr);
    // Channel 1, generator 2, then magnitude in mV and frequency in Hz. The values have binary
    // fractions, so they can be compared exactly after the trip through text.
    Demo("2").SetSineGenerator(1, 2, 42.5, 123.25);
    Demo("3").SetPulseSync(0, 1, 1.5);

    manager->SaveChannelSettings(ws.get(), nullptr);

    EXPECT_TRUE(Keys("ChannelTriggerSettings").empty());
    EXPECT_EQ(Keys("ChannelHPConfig").size(), 8u);
    EXPECT_EQ(Value("ChannelDescriptions", Input("2", 1).GetChannelID()), "Simulation");
    EXPECT_EQ(Value("DemoDevices", "Count"), "4");
    for (int n = 0; n < 4; ++n) {
        const std::string section = "DemoDevice_" + std::to_string(n);
        SCOPED_TRACE(section);
        // Sections are numbered from 0 in the order of the map, while the serials start at 1, so
        // DemoDevice_0 belongs to "ZDQ7D #1".
        EXPECT_EQ(Value(section.c_str(), "Name"), "ZDQ7D #" + std::to_string(n + 1));
        EXPECT_EQ(Value(section.c_str(), "InputCount"), "2");
    }
    const std::vector<std::string> keys = Keys("DemoDevice_0");
    const std::vector<std::string> start(keys.begin(), keys.begin() + 5);
    EXPECT_EQ(start, (std::vector<std::string>{"Name", "InputCount", "PulseSyncIndex_0",
                                               "PulseAngle_rad_0", "Magnitude_mV_0_0"}));
    // Two keys for the device, then eight per channel: pulse index, pulse angle, and magnitude and
    // frequency for each of three generators. That makes 2 + 2 x 8 = 18.
    EXPECT_EQ(keys.size(), 2u + 2u * 8u) << "each key once";
    EXPECT_EQ(Value("DemoDevice_0", "Magnitude_mV_0_0"), "100");
    EXPECT_EQ(Value("DemoDevice_0", "Frequency_Hz_0_2"), "1000");

    Demo("2").SetSineGenerator(1, 2, 5.0, 50.0);
    Demo("3").SetPulseSync(0, 0, 0.0);
    // Device 1 was saved with its initial values, so the load must bring back 100 here as well and
    // not just the values set by hand.
    Demo("1").SetSineGenerator(0, 0, 7.0, 70.0);
    manager->LoadChannelSettings(ws.get());

    EXPECT_DOUBLE_EQ(Generator("2", 1, 2).magnitude, 42.5);
    EXPECT_DOUBLE_EQ(Generator("2", 1, 2).frequency, 123.25);
    EXPECT_DOUBLE_EQ(Generator("1", 0, 0).magnitude, 100.0);
    unsigned char index = 0;
    double angle = 0.0;
    Demo("3").GetPulseSync(0, index, angle);
    EXPECT_EQ(index, 1);
    EXPECT_DOUBLE_EQ(angle, 1.5);
    EXPECT_TRUE(WorkspaceWarnings().empty());
}

// A workspace saved under a locale with "," loads under one with ".".
TEST_F(DaqWorkspaceTrainingTest, GeneratorSettingsMoveBetweenLocales) {
    SetUserFormatSettings(TFormatSettings::German());
    // Both numbers have a fraction, so a decimal comma left in the file would show when it is read
    // under English settings.
    Demo("4").SetSineGenerator(0, 1, 2.5, 60.5);
    manager->SaveChannelSettings(ws.get(), nullptr);
    SetUserFormatSettings(TFormatSettings::English());
    Demo("4").SetSineGenerator(0, 1, 9.0, 90.0);
    manager->LoadChannelSettings(ws.get());
    EXPECT_DOUBLE_EQ(Generator("4", 0, 1).magnitude, 2.5);
    EXPECT_DOUBLE_EQ(Generator("4", 0, 1).frequency, 60.5);
}

TEST_F(DaqWorkspaceTrainingTest, SectionsAreMatchedByDeviceName) {
    Write("DemoDevices", "Count", "2");
    // The first section names device 3 and the second a device that is not there. The number in a
    // section's name has no bearing on which device receives its values.
    Write("DemoDevice_0", "Name", "ZDQ7D #3");
    Write("DemoDevice_0", "Magnitude_mV_1_0", "33");
    Write("DemoDevice_1", "Name", "ZDQ7D #9");
    Write("DemoDevice_1", "Magnitude_mV_1_0", "99");
    // Beyond Count: not read.
    Write("DemoDevice_2", "Name", "ZDQ7D #4");
    Write("DemoDevice_2", "Magnitude_mV_1_0", "44");

    manager->LoadChannelSettings(ws.get());

    // The two numbers at the end of the key are channel and generator, so Magnitude_mV_1_0 is read
    // back as Generator("3", 1, 0).
    EXPECT_DOUBLE_EQ(Generator("3", 1, 0).magnitude, 33.0);
    // Keys the section lacks read as missing.
    EXPECT_DOUBLE_EQ(Generator("3", 0, 0).magnitude, 1.0);
    // A missing key gives 1.0. It neither keeps the present value nor returns to the initial 100,
    // so a partial section still changes the whole device.
    EXPECT_DOUBLE_EQ(Generator("3", 0, 0).frequency, 1.0);
    // Devices the workspace does not name keep their settings.
    EXPECT_DOUBLE_EQ(Generator("4", 1, 0).magnitude, 100.0);
    EXPECT_DOUBLE_EQ(Generator("1", 1, 0).magnitude, 100.0);
}

TEST_F(DaqWorkspaceTrainingTest, RefusedGeneratorValuesReadAsMissing) {
    // A full save comes first, so the changed lines below are the only odd ones. DemoDevice_1 is
    // the section of device 2.
    manager->SaveChannelSettings(ws.get(), nullptr);
    Write("DemoDevice_1", "Frequency_Hz_0_0", "50000");
    Write("DemoDevice_1", "Magnitude_mV_0_1", "-5");
    Write("DemoDevice_1", "Frequency_Hz_1_0", "viel");
    Write("DemoDevice_1", "Magnitude_mV_1_1", "12.5");
    Demo("2").SetSineGenerator(0, 0, 3.0, 30.0);

    manager->LoadChannelSettings(ws.get());

    // The refused 50000 is replaced by 1.0, and the 30.0 set just before is lost as well. The
    // magnitude of the same generator is still taken from the file, so each value is judged on its
    // own.
    EXPECT_DOUBLE_EQ(Generator("2", 0, 0).frequency, 1.0);
    EXPECT_DOUBLE_EQ(Generator("2", 0, 0).magnitude, 100.0);
    EXPECT_DOUBLE_EQ(Generator("2", 0, 1).magnitude, 1.0);
    EXPECT_DOUBLE_EQ(Generator("2", 1, 0).frequency, 1.0);
    EXPECT_DOUBLE_EQ(Generator("2", 1, 1).magnitude, 12.5);
}

TEST_F(DaqWorkspaceTrainingTest, MissingOrBadCountLeavesTheGenerators) {
    Demo("1").SetSineGenerator(0, 0, 8.0, 80.0);
    UnicodeString descr = "x";
    Input("1", 0).SetChannelDescr(descr);
    Write("ChannelHPConfig", Input("1", 0).GetChannelID(), "0");
    Write("DemoDevice_0", "Name", "ZDQ7D #1");
    Write("DemoDevice_0", "Magnitude_mV_0_0", "55");
    manager->LoadChannelSettings(ws.get());
    // The section for this device is present, but without a Count no generator section is read, so
    // the 55 does not arrive.
    EXPECT_DOUBLE_EQ(Generator("1", 0, 0).magnitude, 8.0);

    Write("DemoDevices", "Count", "zwei");
    Write("ChannelDescriptions", Input("1", 0).GetChannelID(), "geladen");
    manager->LoadChannelSettings(ws.get());
    EXPECT_DOUBLE_EQ(Generator("1", 0, 0).magnitude, 8.0);
    EXPECT_EQ(Input("1", 0).GetChannelDescr(), "geladen");
    // One warning after two loads: a missing Count passes without a word, and "zwei" is logged.
    // The description loaded in the same run shows that the rest of the workspace was still
    // applied.
    ASSERT_EQ(WorkspaceWarnings().size(), 1u);
    EXPECT_NE(WorkspaceWarnings()[0].find("Count"), std::string::npos);

    // Skipped lines are kept for the workspace loader's summary.
    EXPECT_EQ(manager->SkippedWorkspaceLines,
              std::vector<UnicodeString>{"[DemoDevices] Count=zwei"});

    // A huge count reads only the sections that are there, and names the
    // first ones it misses.
    manager->SkippedWorkspaceLines.clear();
    // The largest value of a 32-bit int. A load that visited that many sections one by one, or
    // noted each missing one, would take far too long or fill the memory.
    Write("DemoDevices", "Count", "2147483647");
    manager->LoadChannelSettings(ws.get());
    // With a usable Count the section that was there all along is read at last, and 8.0 becomes
    // 55.0.
    EXPECT_DOUBLE_EQ(Generator("1", 0, 0).magnitude, 55.0);
    EXPECT_EQ(manager->SkippedWorkspaceLines,
              std::vector<UnicodeString>{
                  "[DemoDevice_1], [DemoDevice_2], [DemoDevice_3], [DemoDevice_4], "
                  "[DemoDevice_5], [DemoDevice_6], [DemoDevice_7], [DemoDevice_8], ..."});
    // Cleared so that the next comparison sees the entries of one load alone.
    manager->SkippedWorkspaceLines.clear();
    Write("DemoDevices", "Count", "4");
    // With a Count of 4, sections 0 and 2 now exist, so 1 and 3 are reported. Two names fit in the
    // entry, and it ends without "...".
    Write("DemoDevice_2", "Name", "ZDQ7D #3");
    manager->LoadChannelSettings(ws.get());
    EXPECT_EQ(manager->SkippedWorkspaceLines,
              std::vector<UnicodeString>{"[DemoDevice_1], [DemoDevice_3]"});
}

TEST_F(DaqWorkspaceTrainingTest, RealTimeWorkspaceTriggerLinesAreIgnored) {
    AddDevice<Q7Device>("usb-a", 77);
    Q7("usb-a").SetTriggerSettings(0, false, false, 2.0, 1.0);
    manager->SaveChannelSettings(ws.get(), nullptr);
    // The front end is a ZDQ7 with trigger settings, yet no line is written, so the edition
    // decides here and not the kind of device.
    EXPECT_TRUE(Keys("ChannelTriggerSettings").empty());
    // The count takes in the four demo devices and the ZDQ7 added above.
    EXPECT_EQ(Value("DemoDevices", "Count"), "5");

    // The line is well formed and names a connected channel. In edition 0 it would be applied and
    // switch the analog flag on; here the flag must stay off.
    Write("ChannelTriggerSettings", Input("usb-a", 0).GetChannelID(), "1;1;0.5;0.1");
    manager->LoadChannelSettings(ws.get());
    EXPECT_FALSE(Trigger("usb-a", 0).analog);
}

} // namespace
