// The frames and the digital channel that this edition only carries along:
// they must take part in the window's calls without recording, storing or
// reporting anything, and keep the few rules they already follow.
#include "RivloDChannel.h"
#include "RivloFrames.h"

#include "RivloChannel.h"
#include "RivloForm.h"
#include "RivloRigSupport.h"

#include "Inihelper.h"
#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;

// Editions 0 and 1 offer the same two storage methods, and edition 2 adds the three event and edge
// driven ones. The order matters as well as the texts, because the whole list is compared.
TEST(StandInTest, StorageMethodsByEdition) {
    struct Case {
        int edition;
        std::vector<std::string> methods;
    };
    const Case cases[] = {
        {0, {"Nur manuell speichern", "Periodisch speichern"}},
        {1, {"Nur manuell speichern", "Periodisch speichern"}},
        {2,
         {"Nur manuell speichern", "Periodisch speichern", "Ereignisgesteuert speichern",
          "Steigende Flanke speichern", "Fallende Flanke speichern"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        TFrame_ExportRvl frame(nullptr);
        frame.Init();
        // Entry 1 is in every expected list, so the 0 expected from StorageMethod() after
        // SetEdition means the selection went back to the first entry, not that the chosen entry
        // dropped out.
        frame.ComboBox_StorageMethod->SetItemIndex(1);
        frame.SetEdition(c.edition);
        std::vector<std::string> shown;
        for (int i = 0; i < frame.ComboBox_StorageMethod->Items()->Count(); ++i)
            shown.push_back(frame.ComboBox_StorageMethod->Items()->Strings(i).ToUtf8());
        EXPECT_EQ(shown, c.methods);
        EXPECT_EQ(frame.StorageMethod(), 0);
        EXPECT_FALSE(frame.CheckBox_ExportLimits->Visible());
        // Nothing is stored in this edition: no event storage, no file.
        EXPECT_FALSE(frame.EventStorageAllowed());
        frame.ExportNow();
        EXPECT_TRUE(frame.LastFileName.IsEmpty());
        EXPECT_FALSE(frame.Timer_Storage->Enabled());
    }
}

TEST(StandInTest, AcousticFrameGivesTheChannelItsSettlingTime) {
    RivloRig rig;
    RivloChannelT* channel = rig.form->AnalogChannels[0].get();
    auto* frame = new TFrame_Acoustic_Rvl(rig.form);
    frame->SetChannel(channel);
    // The start value differs from the expected 0.25, so the check passes only if ConnectWeighting
    // has written the settling time into the channel.
    channel->SettlingTime = 16.0;
    frame->ConnectWeighting();
    EXPECT_DOUBLE_EQ(channel->SettlingTime, 0.25);
}

TEST(StandInTest, DigitalChannelIsSetUpButRecordsNothingUntilSwitchedOn) {
    RivloRig rig;
    RivloDChannelT* digital = rig.form->DigitalChannel.get();
    ASSERT_NE(digital, nullptr);
    ASSERT_NE(digital->DataEndpoint, nullptr);
    EXPECT_EQ(digital->DataEndpoint->GetInstrument(), rig.form);
    ASSERT_NE(digital->Frame, nullptr);
    EXPECT_EQ(digital->Frame->Name(), "Frame_DSignal");
    EXPECT_EQ(digital->Series, rig.form->Series6);
    EXPECT_FALSE(digital->IsEnabled());

    // Runs the calls of a whole measurement on a channel that is off. Start leaves DataSet null,
    // so each later call has to cope without one, and the second null check shows that none of
    // them created it.
    digital->Start(1.0 / 8 / 86400);
    EXPECT_EQ(digital->DataSet, nullptr);
    EXPECT_EQ(digital->ProcessEndpointData(digital->DataEndpoint), 0);
    digital->Synchronize();
    digital->RefreshSeries();
    digital->Stop();
    EXPECT_EQ(digital->DataSet, nullptr);
}

TEST(StandInTest, DigitalChannelSwitchKeyByConfigurationVersion) {
    RivloRig rig;
    RivloDChannelT* digital = rig.form->DigitalChannel.get();
    struct Case {
        const char* line;
        unsigned version;
        bool on;
    };
    // The version picks the key: the rows with 108 react to DigitalChannel, those with 107 to
    // DigiChannel, and the other key has no effect. A value that is not a number leaves the
    // channel off.
    const Case cases[] = {
        {"DigitalChannel=1", 108, true},
        {"DigitalChannel=1", 107, false},
        {"DigiChannel=1", 107, true},
        {"DigiChannel=1", 108, false},
        {"DigitalChannel=kaputt", 108, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Without this the "on" of the first row could carry over into the second, which expects
        // off.
        digital->Disable();
        TStringList lines;
        lines.Add(c.line);
        ConfigIOT config(&lines);
        digital->Frame->SetConfiguration(config, c.version);
        EXPECT_EQ(digital->IsEnabled(), c.on);

        TStringList written;
        // Writing does not depend on the version read: the third row reads DigiChannel=1 and still
        // writes DigitalChannel=1.
        digital->Frame->GetConfiguration(&written);
        ASSERT_EQ(written.Count(), 2);
        EXPECT_EQ(written.Strings(0), c.on ? "DigitalChannel=1" : "DigitalChannel=0");
        EXPECT_EQ(written.Strings(1), "DChInput=" + digital->GetInput1()->GetActiveChannelID());
    }
    // Switched on, a start creates the data set with the frame period.
    digital->Enable();
    // The last row left the channel off, hence the Enable before this start. The period passed in
    // must reach the data set unchanged.
    digital->Start(0.5);
    ASSERT_NE(digital->DataSet, nullptr);
    EXPECT_DOUBLE_EQ(digital->DataSet->FramePeriod(), 0.5);
}
