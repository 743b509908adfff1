// The channel sections a workspace saved during replay carries: the four
// channel settings for every replayed channel, trigger settings only for the
// device kinds that have them, numbers with "." whatever the user's locale.
#include "Clock.h"
#include "DAQManagerTestAccess.h"
#include "FakeDAQHost.h"
#include "HVKRecords.h"
#include "IniFiles.h"
#include "LogCapture.h"
#include "ReplayManagerRig.h"
#include "SRXReplay.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "VAZInput.h"
#include "ZDQ7Replay.h"
#include "daqmanager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Access = DAQManagerTestAccess;

// Passed as the default when reading, so a key that was never written can be told from one written
// with an empty value.
const char* const kNone = "<none>";

class DaqReplayWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramEdition(2);
        // The format settings are shared beyond this fixture, so they are kept before a test
        // changes them and put back in TearDown.
        savedFormat = UserFormatSettings();
        manager = new TForm_DAQManager(nullptr, &host);
        // The ini object keeps its sections in memory, so the tests read back from the same object
        // they saved into and no file has to exist.
        ws = std::make_unique<TMemIniFile>(UnicodeString(dir.file("ws.ini")));
        // A Q7 with both channels, an SRX unit with two, an R5 with one.
        for (auto [code, serial, channel] :
             {std::tuple{3u, 10u, 0}, std::tuple{3u, 10u, 1}, std::tuple{24u, 20u, 0},
              std::tuple{24u, 20u, 1}, std::tuple{2u, 30u, 0}}) {
            auto c = std::make_unique<HVKChannelT>(static_cast<std::uint32_t>(channels.size() + 1));
            // The recorded code is not always the device type in the key: code 24 with serial 20
            // is found under "8-20", while codes 3 and 2 keep their numbers. Channels with the
            // same code and serial become inputs of one device.
            c->SetDevice(code, serial);
            c->SetChannelIndex(static_cast<std::uint8_t>(channel));
            c->SetSampleRate(48000);
            // The manager gets a plain pointer and the fixture keeps ownership. Device, index and
            // rate are set before this call, since the manager makes its device and input from
            // them.
            manager->AttachRecordedChannel(c.get());
            channels.push_back(std::move(c));
        }
    }
    void TearDown() override {
        SetUserFormatSettings(savedFormat);
        // Freed here, before the members are destroyed, so the host and the recorded channels
        // outlive the manager.
        FreeReplayManager(manager);
    }

    VAZInput& Input(const char* key, std::size_t i) {
        return *Access::DeviceMap(*manager).at(UnicodeString(key)).inputs.at(i);
    }
    // D must be the kind really stored under the key, because the result of the cast is used
    // unchecked.
    template <class D> D& Device(const char* key) {
        return *dynamic_cast<D*>(Access::DeviceMap(*manager).at(UnicodeString(key)).device.get());
    }
    std::string Value(const char* section, VAZInput& input) {
        return ws->ReadString(section, input.GetChannelID(), kNone).ToUtf8();
    }

    ScopedManualClock clock;
    LogCaptureT log;
    TempDirT dir{"daqreplayws"};
    FakeDAQHostT host;
    TFormatSettings savedFormat;
    TForm_DAQManager* manager = nullptr;
    std::unique_ptr<TMemIniFile> ws;
    std::vector<std::unique_ptr<HVKChannelT>> channels;
};

TEST_F(DaqReplayWorkspaceTest, SectionsPerDeviceKindOnACommaLocale) {
    // With a decimal comma active, a save using the user's settings would write 0,5 where the
    // table below wants 0.5.
    SetUserFormatSettings(TFormatSettings::German());
    ASSERT_EQ(UserFormatSettings().DecimalSeparator, u',');
    ASSERT_EQ(Device<ZDQ7Replay>("3-10").SetTriggerSettings(0, 1, 0, 0.5, 0.05), 0);
    ASSERT_EQ(Device<SRXReplay>("8-20").SetTriggerEdge(1, 1), 0);
    UnicodeString description("Lager links");
    Input("3-10", 1).SetChannelDescr(description);
    Input("2-30", 0).SetIEPEActive(true);

    EXPECT_EQ(manager->SaveChannelSettings(ws.get(), nullptr), 0);

    struct Row {
        const char* key;
        std::size_t input;
        const char* trigger;
        const char* description;
    };
    // Channels left alone show the defaults "0;0;2;1". SetTriggerEdge changes only the second
    // field of its channel, giving "0;1;2;1". The R5 has no trigger entry at all, and a
    // description is written only where one was set.
    for (const Row& r : {Row{"3-10", 0, "1;0;0.5;0.05", kNone},
                         Row{"3-10", 1, "0;0;2;1", "Lager links"},
                         Row{"8-20", 0, "0;0;2;1", kNone}, Row{"8-20", 1, "0;1;2;1", kNone},
                         Row{"2-30", 0, kNone, kNone}}) {
        VAZInput& input = Input(r.key, r.input);
        SCOPED_TRACE(input.GetChannelID().ToUtf8());
        EXPECT_EQ(Value("ChannelTriggerSettings", input), r.trigger);
        EXPECT_EQ(Value("ChannelDescriptions", input), r.description);
        // This and the two checks below compare with the input's own current state, so they would
        // also hold if every flag were 0. The literal "1" after the loop covers the case of a flag
        // that is set.
        EXPECT_EQ(Value("ChannelHPConfig", input), std::to_string(input.GetChf_HP_3db_Current()));
        EXPECT_EQ(Value("ChannelIEPEActive", input), input.GetIEPEActive() ? "1" : "0");
        EXPECT_EQ(Value("ChannelTEDSActive", input), input.GetTEDSDetectionActive() ? "1" : "0");
    }
    EXPECT_EQ(Value("ChannelIEPEActive", Input("2-30", 0)), "1");
    // The save may use "." for its numbers but must not leave that setting behind.
    EXPECT_EQ(UserFormatSettings().DecimalSeparator, u',') << "the user's settings stay";
}

TEST_F(DaqReplayWorkspaceTest, UnmarkedResourceWritesNothingForItsChannel) {
    ChannelRessourceListT resources;
    manager->GetChannelResources(resources);
    const UnicodeString skipped = Input("3-10", 0).GetChannelID();
    // Only the entry whose full name equals the channel's ID loses its mark, and that one entry
    // has to stop all four sections, trigger settings included.
    for (ChannelRessourceT& r : resources)
        r.Used = r.FullName != skipped;
    manager->SaveChannelSettings(ws.get(), &resources);
    // ChannelDescriptions is left out because no description is set here, so it would be missing
    // for both channels anyway.
    for (const char* section : {"ChannelHPConfig", "ChannelIEPEActive", "ChannelTEDSActive",
                                "ChannelTriggerSettings"}) {
        SCOPED_TRACE(section);
        EXPECT_EQ(Value(section, Input("3-10", 0)), kNone);
        // The neighbour on the same device is still written, so the mark works per channel and not
        // per device.
        EXPECT_NE(Value(section, Input("3-10", 1)), kNone);
    }
}

} // namespace
