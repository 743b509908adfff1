// The replay channel manager's device tables: recorded channels make one
// replay device per front end and one input per channel, mapped in the
// reader; a change pass drops inputs and devices whose channels went away.
#include "Clock.h"
#include "DAQManagerTestAccess.h"
#include "FakeDAQHost.h"
#include "HVKInStreamer.h"
#include "HVKRecords.h"
#include "LogCapture.h"
#include "ReplayManagerRig.h"
#include "ReplayTimeline.h"
#include "SRXReplay.h"
#include "StdCtrls.h"
#include "TempDir.h"
#include "VAZInput.h"
#include "ZDQ7Replay.h"
#include "ZDR5Replay.h"
#include "daqmanager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Access = DAQManagerTestAccess;

// The timeline as far as the device tables ask it: the reader.
class ReaderOnlyTimelineT : public ReplayTimelineT {
public:
    int GetState() override { return stPaused; }
    void SetState(int) override {}
    HVKInStreamerT* GetStreamer() override { return reader; }
    void PrepareCycle() override {}
    void ContinueCycle() override {}
    void SyncReplayDevices() override {}
    void FinishCycle(int, bool) override {}
    HVKInStreamerT* reader = nullptr;
};

class DaqReplayDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramEdition(2);
        manager = new TForm_DAQManager(nullptr, &host);
        reader = std::make_unique<HVKInStreamerT>(UnicodeString(dir.file("none.hvk")));
        timeline.reader = reader.get();
        SetReplayTimeline(&timeline);
    }
    void TearDown() override {
        SetReplayTimeline(nullptr);
        reader.reset();
        FreeReplayManager(manager);
    }

    HVKChannelT* Recorded(std::uint32_t code, std::uint32_t serial, std::uint8_t channel,
                          std::uint32_t rate = 48000) {
        auto c = std::make_unique<HVKChannelT>(static_cast<std::uint32_t>(channels.size() + 1));
        c->SetDevice(code, serial);
        c->SetChannelIndex(channel);
        c->SetSampleRate(rate);
        channels.push_back(std::move(c));
        return channels.back().get();
    }
    DeviceMapT& Devices() { return Access::DeviceMap(*manager); }
    const DeviceInfo* Entry(const std::string& key) {
        auto it = Devices().find(UnicodeString(key));
        return it == Devices().end() ? nullptr : &it->second;
    }
    void EndReader() {
        timeline.reader = nullptr;
        reader.reset();
    }

    // Declared first: the manager's timers run on it.
    ScopedManualClock clock;
    LogCaptureT log;
    TempDirT dir{"daqreplaydevices"};
    FakeDAQHostT host;
    ReaderOnlyTimelineT timeline;
    TForm_DAQManager* manager = nullptr;
    // Outlive the reader (its destructor unbinds the devices) and the inputs.
    std::vector<std::unique_ptr<HVKChannelT>> channels;
    std::unique_ptr<HVKInStreamerT> reader;
};

TEST(DaqReplayDeviceKeyTest, KeysAndTypeNumbers) {
    struct Case {
        std::uint32_t code;
        std::uint32_t type;
    };
    for (const Case& c : {Case{3, 3}, Case{0x01000003, 3}, Case{0x00120000, 0}, Case{16, 8},
                          Case{24, 8}, Case{31, 8}, Case{32, 32}, Case{8, 8}, Case{4, 4}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ReplayDeviceTypeNumber(c.code), c.type);
    }
    EXPECT_EQ(MakeDeviceKey(3, 1234), UnicodeString("3-1234"));
    EXPECT_EQ(MakeDeviceKey(8, 4294967295u), UnicodeString("8-4294967295"));
}

// Its front ends come from the recording: no hint about a USB cable.
TEST_F(DaqReplayDevicesTest, NoCableHintBeforeARecordingIsOpen) {
    ASSERT_EQ(manager->StartDevices(), 0);
    EXPECT_TRUE(Devices().empty());
    ASSERT_NE(manager->Label_NoDevice, nullptr);
    EXPECT_FALSE(manager->Label_NoDevice->Visible());
}

TEST_F(DaqReplayDevicesTest, EachRecordedFrontEndMakesItsDeviceClass) {
    struct Case {
        std::uint32_t code;
        const char* key;
        const char* kind; // "" none
        int row;
    };
    const Case cases[] = {
        {0, "0-7", "R5", -1},        {2, "2-7", "R5", 0},        {3, "3-7", "Q7", 1},
        {0x01000005, "5-7", "Q7", 3}, {7, "7-7", "Q7", 5},        {24, "8-7", "SRX", 6},
        {8, "8-8", "SRX", 6},        {1, "1-7", "", -1},         {4, "4-7", "", -1},
        {26, "8-9", "", -1},         {0x10020, "32-7", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::uint32_t serial = std::string(c.key) == "8-8" ? 8 : (c.code == 26 ? 9 : 7);
        HVKChannelT* recorded = Recorded(c.code, serial, 1);
        EXPECT_EQ(manager->AttachRecordedChannel(recorded), 0);
        const DeviceInfo* entry = Entry(c.key);
        VAZInput* mapped = reader->GetInputForChannel(recorded);
        if (std::string(c.kind).empty()) {
            EXPECT_EQ(entry, nullptr);
            EXPECT_EQ(mapped, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        ZDDevice* device = entry->device.get();
        if (std::string(c.kind) == "R5")
            EXPECT_NE(dynamic_cast<ZDR5Replay*>(device), nullptr);
        else if (std::string(c.kind) == "Q7")
            EXPECT_NE(dynamic_cast<ZDQ7Replay*>(device), nullptr);
        else
            EXPECT_NE(dynamic_cast<SRXReplay*>(device), nullptr);
        ASSERT_EQ(entry->inputs.size(), 1u);
        VAZInput* input = entry->inputs[0].get();
        EXPECT_EQ(mapped, input);
        EXPECT_EQ(input->GetDevice(), device);
        EXPECT_EQ(input->GetChannel(), 1);
        EXPECT_EQ(device->GetSN(), serial);
        EXPECT_EQ(entry->name, device->GetDeviceDescr());
        EXPECT_TRUE(static_cast<ZDReplay*>(device)->IsChannelBound(1));
        if (c.row >= 0) {
            EXPECT_GE(Access::TypeTable(*manager)[c.row].OpenCount, 1);
        }
    }
    // The first device chose the type offered first; there was exactly one
    // "added" message per device.
    EXPECT_EQ(Access::FamilyType(*manager), 0);
    int added = 0;
    for (const auto& info : host.Infos)
        added += info.Text == UnicodeString("DAQManager: Device successfully added.") &&
                 info.Level == 1;
    EXPECT_EQ(added, static_cast<int>(Devices().size()));
    EXPECT_EQ(Devices().size(), 7u);
}

TEST_F(DaqReplayDevicesTest, ChannelsOfOneFrontEndShareItsDevice) {
    HVKChannelT* q0 = Recorded(3, 1234, 0);
    HVKChannelT* q1 = Recorded(3, 1234, 1);
    HVKChannelT* s24 = Recorded(24, 55, 0);
    HVKChannelT* s27 = Recorded(27, 55, 5);
    for (HVKChannelT* c : {q0, q1, s24, s27})
        manager->AttachRecordedChannel(c);

    ASSERT_EQ(Devices().size(), 2u);
    const DeviceInfo* q7 = Entry("3-1234");
    const DeviceInfo* srx = Entry("8-55");
    ASSERT_NE(q7, nullptr);
    ASSERT_NE(srx, nullptr);
    ASSERT_EQ(q7->inputs.size(), 2u);
    EXPECT_EQ(reader->GetInputForChannel(q0), q7->inputs[0].get());
    EXPECT_EQ(reader->GetInputForChannel(q1), q7->inputs[1].get());
    EXPECT_EQ(q7->inputs[1]->GetChannel(), 1);
    EXPECT_NE(dynamic_cast<SRXReplay*>(srx->device.get()), nullptr);
    ASSERT_EQ(srx->inputs.size(), 2u);
    EXPECT_EQ(srx->inputs[1]->GetChannel(), 5);
    EXPECT_EQ(Access::TypeTable(*manager)[1].OpenCount, 1);
    EXPECT_EQ(Access::TypeTable(*manager)[6].OpenCount, 1);
    EXPECT_EQ(manager->GetInputList().size(), 4u);
}

TEST_F(DaqReplayDevicesTest, ChannelNumberOutsideTheDeviceMakesNothing) {
    // A new front end whose first channel does not exist on it: no entry at all.
    HVKChannelT* q7Bad = Recorded(3, 1, 2);
    HVKChannelT* srxBad = Recorded(8, 2, 8);
    HVKChannelT* r5Bad = Recorded(2, 3, 255);
    for (HVKChannelT* c : {q7Bad, srxBad, r5Bad}) {
        manager->AttachRecordedChannel(c);
        EXPECT_EQ(reader->GetInputForChannel(c), nullptr);
    }
    EXPECT_TRUE(Devices().empty());
    EXPECT_TRUE(manager->GetInputList().empty());
    EXPECT_FALSE(manager->Timer1->Enabled());

    // Beside an existing device: no input is added to it.
    manager->AttachRecordedChannel(Recorded(3, 1, 0));
    HVKChannelT* late = Recorded(3, 1, 7);
    manager->AttachRecordedChannel(late);
    ASSERT_EQ(Devices().size(), 1u);
    EXPECT_EQ(Entry("3-1")->inputs.size(), 1u);
    EXPECT_EQ(reader->GetInputForChannel(late), nullptr);
}

TEST_F(DaqReplayDevicesTest, FirstDeviceStartsTheTimerAtTheDisplayRate) {
    for (auto [rate, interval] : {std::pair{8, 125u}, std::pair{16, 62u}, std::pair{1, 1000u}}) {
        SCOPED_TRACE(rate);
        host.DisplayRate = rate;
        manager->Timer1->SetEnabled(false);
        manager->Timer1->SetInterval(7);
        Access::LoopBusy(*manager) = true;
        const std::uint32_t serial = static_cast<std::uint32_t>(rate);
        manager->AttachRecordedChannel(Recorded(3, serial, 0, 16000));
        EXPECT_TRUE(manager->Timer1->Enabled());
        EXPECT_EQ(manager->Timer1->Interval(), interval);
        EXPECT_FALSE(Access::LoopBusy(*manager));
        EXPECT_EQ(Access::FamilyType(*manager), 3);
        EXPECT_EQ(Access::FamilyRow(*manager), 1);
        VAZInput* input = Entry("3-" + std::to_string(serial))->inputs[0].get();
        EXPECT_DOUBLE_EQ(input->GetFrameRate(), rate);
        EXPECT_DOUBLE_EQ(input->GetSampleRate(), 16000.0);
        reader->ClearInputMap();
        Devices().clear();
        Access::InputList(*manager).clear();
    }
    // A second device leaves the timer alone.
    manager->AttachRecordedChannel(Recorded(3, 900, 0));
    manager->Timer1->SetInterval(7);
    manager->AttachRecordedChannel(Recorded(2, 901, 0));
    EXPECT_EQ(manager->Timer1->Interval(), 7u);
}

TEST_F(DaqReplayDevicesTest, ChannelReadAgainIsMappedToItsInput) {
    HVKChannelT* recorded = Recorded(3, 40, 1);
    manager->AttachRecordedChannel(recorded);
    VAZInput* first = reader->GetInputForChannel(recorded);
    ASSERT_NE(first, nullptr);
    // A seek: the reader forgot its map and a new channel object stands for
    // the same recorded channel.
    reader->ClearInputMap();
    HVKChannelT* again = Recorded(3, 40, 1);
    manager->AttachRecordedChannel(again);
    manager->AttachRecordedChannel(again);
    EXPECT_EQ(reader->GetInputForChannel(again), first);
    EXPECT_EQ(Entry("3-40")->inputs.size(), 1u);
    EXPECT_EQ(manager->GetInputList().size(), 1u);
    const auto* device = static_cast<const ZDReplay*>(Entry("3-40")->device.get());
    EXPECT_EQ(device->GetReplayChannel(1)->recordedChannel, again);
}

TEST_F(DaqReplayDevicesTest, ChangePassDropsWhatIsNoLongerBound) {
    HVKChannelT* q0 = Recorded(3, 10, 0);
    HVKChannelT* q1 = Recorded(3, 10, 1);
    HVKChannelT* r5 = Recorded(2, 11, 0);
    for (HVKChannelT* c : {q0, q1, r5}) {
        manager->AttachRecordedChannel(c);
        manager->MarkDeviceChanged(ReplayDeviceTypeNumber(c->GetDeviceWord()),
                                   c->GetSerialNumber());
    }
    // A pair whose device does not exist is passed over.
    manager->MarkDeviceChanged(5, 99);
    host.InputsChanged.clear();
    manager->ApplyDeviceChanges();
    EXPECT_TRUE(manager->GetChangedDevices().empty());
    EXPECT_EQ(Devices().size(), 2u);
    ASSERT_EQ(host.InputsChanged.size(), 1u);
    EXPECT_EQ(host.InputsChanged[0].Inputs.size(), 3u);
    EXPECT_TRUE(host.InputsChanged[0].Removed.empty());

    // One channel of the Q7 released: its input goes, the device stays; the
    // instruments hear of it while the input is still alive.
    VAZInput* gone = Entry("3-10")->inputs[1].get();
    VAZInput* kept = Entry("3-10")->inputs[0].get();
    static_cast<ZDReplay*>(Entry("3-10")->device.get())->SetChannelInput(1, nullptr);
    host.InputsChanged.clear();
    bool seenAlive = false;
    host.OnInputsChanged = [&](const std::vector<VAZInput*>&, const std::vector<VAZInput*>& r) {
        seenAlive = r.size() == 1 && r[0] == gone && gone->GetChannel() == 1;
    };
    manager->MarkDeviceChanged(3, 10);
    manager->ApplyDeviceChanges();
    host.OnInputsChanged = nullptr;
    EXPECT_TRUE(seenAlive);
    ASSERT_EQ(Entry("3-10")->inputs.size(), 1u);
    EXPECT_EQ(Entry("3-10")->inputs[0].get(), kept);
    EXPECT_EQ(manager->GetInputList().size(), 2u);
    // The reader keeps no channel mapped to a freed input.
    EXPECT_EQ(reader->GetInputForChannel(q1), nullptr);
    EXPECT_EQ(reader->GetInputForChannel(q0), kept);

    // Every channel of the R5 released while the reader stays: the device
    // goes, and with it the reader's mapping.
    static_cast<ZDReplay*>(Entry("2-11")->device.get())->SetChannelInput(0, nullptr);
    manager->MarkDeviceChanged(2, 11);
    manager->ApplyDeviceChanges();
    EXPECT_EQ(Entry("2-11"), nullptr);
    EXPECT_EQ(reader->GetInputForChannel(r5), nullptr);
    EXPECT_EQ(manager->GetInputList().size(), 1u);

    // Unchanged pass: no word to the instruments.
    host.InputsChanged.clear();
    manager->MarkDeviceChanged(3, 10);
    manager->ApplyDeviceChanges();
    EXPECT_TRUE(host.InputsChanged.empty());

    // The reader goes: every device is unbound, the next pass removes all of
    // them and stops the timers.
    EndReader();
    manager->MarkDeviceChanged(3, 10);
    manager->MarkDeviceChanged(2, 11);
    manager->ApplyDeviceChanges();
    EXPECT_TRUE(Devices().empty());
    EXPECT_TRUE(manager->GetInputList().empty());
    EXPECT_FALSE(manager->Timer1->Enabled());
}

TEST_F(DaqReplayDevicesTest, SrxUnitNamesItsTypeRowAndDigitalChannels) {
    auto& row = Access::TypeTable(*manager)[6];
    manager->AttachRecordedChannel(Recorded(24, 5, 0));
    VAZInput* srxInput = Entry("8-5")->inputs[0].get();
    UnicodeString stale("old");
    srxInput->SetDChannelID(stale);
    row.Name = "x";
    manager->MarkDeviceChanged(8, 5);
    manager->ApplyDeviceChanges();
    // The first device is an SRX unit: the row takes its description.
    EXPECT_EQ(row.Name, UnicodeString(Entry("8-5")->device->GetDescr()));
    EXPECT_NE(row.Name, UnicodeString("x"));
    // Without a trigger input the digital channel has no name of its own.
    EXPECT_EQ(srxInput->GetDChannelID(),
              UnicodeString("Sys1 ") + Entry("8-5")->device->GetDeviceDescr());
    EXPECT_EQ(Entry("8-5")->name, Entry("8-5")->device->GetDeviceDescr());

    // The recorded configuration assigns trigger input 2 named "Pedal" (an
    // item 0x801B with its CRC-32): the digital channel takes its name.
    const std::uint8_t pedal[] = {0x1b, 0x80, 0x0f, 0x00, 0xb8, 0x30, 0x36, 0x21,
                                  0x02, 0x50, 0x65, 0x64, 0x61, 0x6c, 0x00};
    auto* srx = dynamic_cast<SRXReplay*>(Entry("8-5")->device.get());
    ASSERT_EQ(srx->ApplyConfigData(0, pedal, sizeof pedal), 0);
    host.InputsChanged.clear();
    manager->MarkDeviceChanged(8, 5);
    manager->ApplyDeviceChanges();
    EXPECT_EQ(srxInput->GetDChannelID(), UnicodeString("Trig3 (Pedal)"));
    // The instruments hear of the new name once.
    EXPECT_EQ(host.InputsChanged.size(), 1u);
    manager->MarkDeviceChanged(8, 5);
    manager->ApplyDeviceChanges();
    EXPECT_EQ(host.InputsChanged.size(), 1u);

    // "3-6" sorts before "8-5": the first entry is no SRX unit, the row keeps
    // its name.
    manager->AttachRecordedChannel(Recorded(3, 6, 0));
    row.Name = "x";
    manager->MarkDeviceChanged(8, 5);
    manager->ApplyDeviceChanges();
    EXPECT_EQ(row.Name, UnicodeString("x"));
}

TEST_F(DaqReplayDevicesTest, CreateDevicesFromStreamWithoutReaderDoesNothing) {
    EndReader();
    manager->CreateDevicesFromStream();
    EXPECT_TRUE(Devices().empty());
    EXPECT_TRUE(manager->GetChangedDevices().empty());
}

} // namespace
