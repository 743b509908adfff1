// Taking recorded setting changes over into a replay device, its engine
// input, the windows and the sensor database, through fakes of both seams.
#include "Clock.h"
#include "HVKInStreamer.h"
#include "HVKRecords.h"
#include "ReplayFakes.h"
#include "ReplayTestKit.h"
#include "TempDir.h"
#include "VAZInput.h"

#include <gtest/gtest.h>

#include <fstream>

using replayfake::FakeHostT;
using replayfake::FakeReplayDeviceT;

namespace {

// Puts changes into HVKChannelT records, maps them to VAZInput objects and lets the reader apply
// them, then checks what reached the device, the inputs and the host's lists. The change mask
// drives this: setters raise bits, and ApplyRecordedSettings acts on them and clears them unless a
// change stops it with rcSettingsChanged. Its argument selects export mode, in which the replay
// device still gets its settings. The last test takes its channels from a written recording
// instead.
constexpr std::uint32_t NoChanges = 0;

// Reader, inputs and host are linked by raw pointers, so declaration order matters: device and
// host come before inputs and reader and therefore outlive them.
class RecordedSettingsTest : public ::testing::Test {
protected:
    RecordedSettingsTest() {
        std::ofstream(dir.file("empty.hvk")).flush();
        reader = std::make_unique<HVKInStreamerT>(UnicodeString(dir.file("empty.hvk")));
        reader->SetHost(&host);
        for (unsigned char ch = 0; ch < 2; ++ch) {
            inputs[ch].SetDevice(&device);
            inputs[ch].SetChannel(ch);
            channels[ch] = std::make_unique<HVKChannelT>(ch + 1u);
            channels[ch]->SetChannelIndex(ch);
            // Comes last, so that bits left by building the record do not count as recorded
            // changes; a left-over cmChannelIndex would stop the apply before the gain.
            channels[ch]->SetChangeMask(NoChanges);
        }
    }
    ~RecordedSettingsTest() override {
        // The reader goes first because it points to channels and inputs. The inputs then let go
        // of sensors the host owns, while the host still exists.
        reader.reset();
        for (auto& in : inputs)
            in.DisconnectSensor();
    }
    void Map(int n) {
        for (int ch = 0; ch < n; ++ch)
            reader->SetInputForChannel(channels[ch].get(), &inputs[ch]);
    }

    TempDirT dir{"pxsettings"};
    FakeReplayDeviceT device;
    FakeHostT host;
    VAZInput inputs[2];
    std::unique_ptr<HVKChannelT> channels[2];
    std::unique_ptr<HVKInStreamerT> reader;
};

TEST_F(RecordedSettingsTest, GainAndHighPassReachDeviceAndInputOutsideExport) {
    for (bool exportMode : {false, true}) {
        SCOPED_TRACE(exportMode ? "export" : "replay");
        channels[0]->SetChangeMask(NoChanges);
        // The replay round leaves gain 2 and high-pass 1 behind, so without these resets the
        // export round would find them where it expects an untouched 0.
        inputs[0].SetGain(0);
        inputs[0].SetChf_HP_3db_Current(0);
        device.SetGain(0, 0, true);
        device.SetChf_HP_3db_Current(0, 0, true);
        channels[0]->SetGain(2, 7);
        channels[0]->SetHighPass(1, 7);
        Map(1);
        reader->ApplyRecordedSettings(exportMode);
        EXPECT_EQ(device.Gain(0), 2);
        EXPECT_EQ(device.HighPass(0), 1u);
        EXPECT_EQ(inputs[0].GetGain(), exportMode ? 0 : 2);
        EXPECT_EQ(inputs[0].GetChf_HP_3db_Current(), exportMode ? 0u : 1u);
        EXPECT_EQ(channels[0]->GetChangeMask(), 0u);
        EXPECT_EQ(reader->status & HVKInStreamerT::rcSettingsChanged, 0);
        // Back to 0, so that 2 and 1 are a change of value again in the next round, whose
        // SetChangeMask wipes the bits raised here.
        channels[0]->SetGain(0, 7);
        channels[0]->SetHighPass(0, 7);
    }
}

TEST_F(RecordedSettingsTest, DescriptionUpToLineFeedAndWindowsTold) {
    channels[0]->SetDescriptionText("Lager links\nzweite Zeile");
    Map(1);
    reader->ApplyRecordedSettings(true);
    EXPECT_TRUE(host.instrumentCalls.empty()) << "export mode leaves the windows alone";
    EXPECT_EQ(inputs[0].GetChannelDescr().ToUtf8(), "");

    // The text must end before the first line feed and keep the two UTF-8 bytes of its last
    // letter.
    channels[0]->SetDescriptionText("Lager rechts\xC3\xBC\nmore");
    reader->ApplyRecordedSettings(false);
    EXPECT_EQ(inputs[0].GetChannelDescr().ToUtf8(), "Lager rechts\xC3\xBC");
    ASSERT_EQ(host.instrumentCalls.size(), 1u);
    EXPECT_EQ(host.instrumentCalls[0].first, 306);
    EXPECT_EQ(host.instrumentCalls[0].second, &inputs[0]);
    EXPECT_EQ(host.nodeUpdates, std::vector<VAZInput*>{&inputs[0]});
    EXPECT_EQ(host.labelUpdates, std::vector<VAZInput*>{&inputs[0]});
}

// The upper half of the device word is dropped, and the values tried from 16 to 31 are reported as
// 8: 0x00050003 gives 3, 0x00010015 is 21 and gives 8, while 32 stays 32.
TEST_F(RecordedSettingsTest, ConfigurationBytesMarkTheRecordedDevice) {
    struct CaseT {
        std::uint32_t deviceWord;
        std::uint32_t reported;
    } cases[] = {{0x00050003, 3}, {16, 8}, {31, 8}, {32, 32}, {0x00010015, 8}};
    Map(1);
    for (const auto& c : cases) {
        host.changedDevices.clear();
        channels[0]->SetDevice(c.deviceWord, 4711);
        // Overwrites the whole mask after SetDevice, since a cmDevice bit would end the apply with
        // rcSettingsChanged.
        channels[0]->SetChangeMask(0x10);
        reader->ApplyRecordedSettings(false);
        ASSERT_EQ(host.changedDevices.size(), 1u) << c.deviceWord;
        EXPECT_EQ(host.changedDevices[0].first, c.reported) << c.deviceWord;
        EXPECT_EQ(host.changedDevices[0].second, 4711u);
    }
    channels[0]->SetChangeMask(0x10);
    host.changedDevices.clear();
    reader->ApplyRecordedSettings(true);
    EXPECT_TRUE(host.changedDevices.empty());
}

// Channel 0 has the bit but no bytes and must still cause a call with an empty string; channel 1
// gets its bit from SetDeviceData. Lengths are explicit, so the zero byte in the middle does not
// end the data. Export mode does not hold these calls back.
TEST_F(RecordedSettingsTest, ExtraBytesGoToTheReplayDeviceEvenWhenEmpty) {
    Map(2);
    ScatterBufferT<char> pieces;
    char bytes[] = {'\x01', '\x00', '\x7f'};
    pieces.Add(bytes, 3);
    channels[1]->SetDeviceData(pieces);
    channels[0]->SetChangeMask(HVKChannelT::cmDeviceData);
    reader->ApplyRecordedSettings(true);
    ASSERT_EQ(device.configData.size(), 2u);
    EXPECT_EQ(device.configData[0], (std::pair<unsigned char, std::string>{0, ""}));
    EXPECT_EQ(device.configData[1], (std::pair<unsigned char, std::string>{1, std::string(bytes, 3)}));
}

// Channel 0 records gain 3 in each case. A changed device or channel number stops before the gain,
// so the device keeps 0; a changed sample rate stops after it, so the device shows 3.
TEST_F(RecordedSettingsTest, IdentityOrRateChangeStopsWithCode32) {
    struct CaseT {
        const char* name;
        std::uint32_t bits;
        bool gainApplied; // bits before the stop are taken over
    } cases[] = {
        {"device", HVKChannelT::cmDevice | HVKChannelT::cmGain, false},
        {"channel number", HVKChannelT::cmChannelIndex | HVKChannelT::cmGain, false},
        {"sample rate", HVKChannelT::cmSampleRate | HVKChannelT::cmGain, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reader->status = 0;
        device.SetGain(0, 0, true);
        device.SetGain(1, 0, true);
        channels[0]->SetGain(3, 0);
        channels[0]->SetChangeMask(c.bits);
        // A pending change on channel 1: its device gain staying 0 and its mask non-zero show that
        // the loop ended at channel 0.
        channels[1]->SetGain(1, 0);
        Map(2);
        reader->ApplyRecordedSettings(false);
        EXPECT_EQ(reader->status, HVKInStreamerT::rcSettingsChanged);
        EXPECT_EQ(device.Gain(0), c.gainApplied ? 3 : 0);
        EXPECT_EQ(channels[0]->GetChangeMask(), c.bits) << "the bits stay for the report";
        EXPECT_EQ(device.Gain(1), 0) << "later channels are not looked at";
        EXPECT_NE(channels[1]->GetChangeMask(), 0u);
    }
}

// An input gets its gain even if its device is not the replay device. Two inputs are mapped, yet
// the fake notes one position and one mode.
TEST_F(RecordedSettingsTest, InputOfAnotherDeviceGetsTheInputSteps) {
    writertest::RecDeviceT plain(9);
    VAZInput other;
    other.SetDevice(&plain);
    other.SetChannel(0);
    HVKChannelT channel(5);
    channel.SetChangeMask(NoChanges);
    channel.SetGain(2, 0);
    reader->SetInputForChannel(&channel, &other);
    Map(1);
    channels[0]->SetGain(1, 0);
    reader->ApplyRecordedSettings(false);
    EXPECT_EQ(other.GetGain(), 2);
    EXPECT_EQ(inputs[0].GetGain(), 1);
    reader->PositionDevices(123);
    reader->SetReplayDeviceMode(3);
    EXPECT_EQ(device.positions, (std::vector<std::pair<unsigned char, std::uint64_t>>{{0, 123}}));
    EXPECT_EQ(device.modes, std::vector<int>{3});
    // The map points to channel and other, which die at the end of this body, before the fixture's
    // reader.
    reader->ClearInputMap();
}

// The host knows no such sensor, so one is added to group 1 and connected. Quantity 255 without a
// settings text yields one unit and "?" as names.
TEST_F(RecordedSettingsTest, NewSensorOfUnknownQuantityGetsTheTemplate) {
    HVKSensorT& s = channels[0]->Sensor();
    s.SetQuantity(255);
    s.SetScale(0.01);
    s.SetType(" Acc ");
    s.SetSerial("1234\x01");
    Map(1);
    reader->ApplyRecordedSettings(false);
    // The lookup text is type, blank, serial. The leading blank and the \x01 are gone but the
    // blank after Acc stays, hence two blanks before 1234.
    ASSERT_EQ(host.lookups, std::vector<std::string>{"Acc  1234"});
    ASSERT_EQ(host.groups, std::vector<int>{1});
    Sensor* made = inputs[0].GetSensor();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, host.sensors.begin()->second.get());
    EXPECT_EQ(made->GetQuantityID(), 255);
    EXPECT_TRUE(made->IsInitialized());
    EXPECT_EQ(made->GetUnitCount(0), 1);
    EXPECT_EQ(made->GetQuantityUnit(0, 0).ToUtf8(), "?");
    EXPECT_EQ(made->GetQuantityFullName(0).ToUtf8(), "?");
    EXPECT_EQ(s.GetMask(), 0u);
}

TEST_F(RecordedSettingsTest, RecordedSettingsTextReachesTheSensor) {
    HVKSensorT& s = channels[0]->Sensor();
    s.SetQuantity(255);
    s.SetType("Mic");
    s.SetSerial("9");
    s.SetConfigText("MajorVersion=2\r\nQuantityID=255\r\nQuantityCount=3\r\nFullName 0=Druck\nUnitCount 0=1\nUnit 0 0=Pa\n");
    Map(1);
    reader->ApplyRecordedSettings(false);
    Sensor* made = inputs[0].GetSensor();
    ASSERT_NE(made, nullptr);
    // Entry 0 of the three quantities in the text is asked for as index -2, not as 0.
    EXPECT_EQ(made->GetQuantityFullName(-2).ToUtf8(), "Druck");
    EXPECT_EQ(made->GetQuantityUnit(-2, 0).ToUtf8(), "Pa");
}

// The first lookup misses and adds the sensor, the second finds it: two lookups against one added
// sensor. Setting quantity 0 afterwards takes the shared sensor off the second input.
TEST_F(RecordedSettingsTest, TwoChannelsWithOneSensorShareItAndNoSensorDisconnects) {
    for (auto& c : channels) {
        c->Sensor().SetQuantity(1);
        c->Sensor().SetType("Acc");
        c->Sensor().SetSerial("42");
    }
    Map(2);
    reader->ApplyRecordedSettings(false);
    EXPECT_EQ(host.groups.size(), 1u) << "the second channel finds the first one's sensor";
    EXPECT_EQ(host.lookups, (std::vector<std::string>{"Acc 42", "Acc 42"}));
    ASSERT_EQ(host.sensors.size(), 1u);
    Sensor* shared = host.sensors.begin()->second.get();
    EXPECT_EQ(inputs[1].GetSensor(), shared);

    channels[1]->Sensor().SetQuantity(0);
    reader->ApplyRecordedSettings(false);
    EXPECT_NE(inputs[1].GetSensor(), shared);
    EXPECT_EQ(channels[1]->Sensor().GetMask(), 0u);
}

TEST_F(RecordedSettingsTest, RegisteringSensorsConnectsNothing) {
    ScopedManualClock clock;
    replaytest::KitOptionsT o;
    o.cycles = 4;
    // The second input has quantity 0 and so no sensor, which is why two channels give one entry
    // in the host.
    o.sensors = {{7, "Acc", "100", 0.5}, {}};
    auto kit = replaytest::WriteRecording(dir, o);
    ASSERT_FALSE(kit.failed);
    HVKInStreamerT r{UnicodeString(kit.files[0])};
    r.SetHost(&host);
    // The channels are known once the description packet is read, so packets before it are skipped
    // and reading ends there.
    while (r.ReadHeaderOrNextFile() < 4 && r.PacketAvailable() != 0) {
        if (r.PacketAvailable() == HVK::ptDescription) {
            r.ReadPacket();
            break;
        }
        r.SkipCurrentPacket();
    }
    ASSERT_EQ(r.GetChannels().size(), 2u);
    r.RegisterRecordedSensors();
    ASSERT_EQ(host.sensors.size(), 1u);
    Sensor* made = host.sensors.begin()->second.get();
    EXPECT_EQ(made->GetDescription().ToUtf8(), "Acc 100");
    EXPECT_EQ(made->GetQuantityID(), 7);
    EXPECT_EQ(made->GetInput(), nullptr);
    for (const auto& c : r.GetChannels())
        EXPECT_EQ(c->Sensor().GetMask(), 0u);

    // Unmapped channels: both, with their identity bits taken as they are.
    std::vector<HVKChannelT*> fresh = r.GetUnmappedChannels();
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0], r.GetChannels()[0].get());
    for (HVKChannelT* c : fresh)
        EXPECT_EQ(c->GetChangeMask() & 0x07u, 0u);
    r.SetInputForChannel(fresh[0], &inputs[0]);
    r.SetInputForChannel(fresh[1], &inputs[1]);
    EXPECT_TRUE(r.GetUnmappedChannels().empty());
}

} // namespace
