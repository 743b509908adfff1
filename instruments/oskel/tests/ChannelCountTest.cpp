// Adding and removing channels with "+" and "-", the trigger source list that
// follows them, and the channel tabs' colour choice and settings copy.
#include "OskelRigSupport.h"

#include "FennicRemote.h"
#include "OskelSignalFrame.h"
#include "OskelTrigger.h"
#include "QuietInstrument.h"
#include "RemoteInstrument.h"

#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using oskel_rig::OskelRig;
using oskel_rig::RigOptions;


// Each test gets a fixture and a rig of its own, starting with one shown channel and stopped, so
// no channel count carries over.
class ChannelCountTest : public ::testing::Test {
protected:
    ChannelCountTest() : rig(RigOptions{.sampleRate = 24000.0}) {}

    TForm_Oskel* form() { return rig.form; }
    OskelChannel* channel(int i) { return rig.Channel(i); }
    // "+" and "-" as the user clicks them.
    void Add() { form()->Button_AddChannelClick(form()->Button_AddChannel); }
    // The button is passed as sender, as in a real click. For adding this matters: with a null
    // sender the handler neither restarts the run nor copies settings.
    void Remove() { form()->Button_RemoveChannelClick(form()->Button_RemoveChannel); }
    UnicodeString Caption() { return form()->Panel_NumChannels->Caption(); }
    TListItems* Sources() { return form()->ComboBox_TriggerSource->Items(); }
    // A channel counts as connected while its stream endpoint has a parent in the engine graph;
    // detaching clears that parent.
    bool Connected(int i) { return channel(i)->streamEndpoint->GetParent() != nullptr; }

    OskelRig rig;
};

TEST_F(ChannelCountTest, AddingWhileRunningRestartsWithTheLastChannelsSettingsAndOwnColour) {
    rig.Apply({"fmin 0=20", "fmax 0=500", rig.InputLine(0, 1)});
    // The colour is noted before the channel is added, because it must survive the copying of the
    // settings from channel 1.
    const TColor purple = channel(1)->colour;
    ASSERT_NE(channel(0)->colour, purple);
    ASSERT_EQ(0, rig.SwitchOn());
    Add();
    EXPECT_TRUE(form()->SwitchedOn);
    EXPECT_EQ(2, form()->channelCount);
    EXPECT_TRUE(channel(1)->shown);
    EXPECT_TRUE(channel(1)->GetInput24()->IsActive());
    EXPECT_DOUBLE_EQ(20.0, channel(1)->signalFrame->Fmin());
    EXPECT_DOUBLE_EQ(500.0, channel(1)->signalFrame->Fmax());
    // The input choice is copied along with the band limits, so both channels now read the second
    // input.
    EXPECT_EQ(rig.inputs[1].get(), channel(1)->ActiveInput());
    EXPECT_EQ(purple, channel(1)->colour);
    EXPECT_EQ(purple, channel(1)->userColour);
    // The restart built the new channel's chain.
    EXPECT_TRUE(Connected(1));
    EXPECT_EQ("2 " + oskel::T("Kanäle"), Caption());
    EXPECT_TRUE(form()->Button_RemoveChannel->Enabled());
    ASSERT_EQ(2, Sources()->Count());
    // An entry in the source list is the channel number counted from 1, a dash and the name of the
    // chosen input.
    EXPECT_EQ("2 - " + channel(1)->signalFrame->ComboBox_Inputs->Text(), Sources()->Strings(1));
}

TEST_F(ChannelCountTest, AddingFromCodeNeitherStopsNorCopies) {
    rig.Apply({"fmax 0=500"});
    const double ownFmax = channel(1)->signalFrame->Fmax();
    // If the new channel had 500 Hz anyway, the test could not tell whether the settings were
    // copied.
    ASSERT_NE(500.0, ownFmax);
    ASSERT_EQ(0, rig.SwitchOn());
    // Nothing stops the run: the new channel waits for the next start.
    form()->Button_AddChannelClick(nullptr);
    EXPECT_TRUE(form()->SwitchedOn);
    EXPECT_EQ(2, form()->channelCount);
    EXPECT_DOUBLE_EQ(ownFmax, channel(1)->signalFrame->Fmax());
    EXPECT_FALSE(Connected(1));
    EXPECT_TRUE(Connected(0));
}

TEST_F(ChannelCountTest, TheCountStaysBetweenOneAndFour) {
    // The steps build on each other, so their order is part of the test: down at the lower limit,
    // up past the upper one and back to a single channel.
    struct Step {
        bool add;
        int count;
        const char* caption; // after the step
        bool plus, minus;    // buttons enabled
    } steps[] = {
        {false, 1, nullptr, true, false}, // "-" at one channel does nothing
        {true, 2, "Kanäle", true, true},
        {true, 3, "Kanäle", true, true},
        {true, 4, "Kanäle", false, true},
        {true, 4, "Kanäle", false, true}, // "+" at four does nothing
        {false, 3, "Kanäle", true, true},
        {false, 2, "Kanäle", true, true},
        {false, 1, "Kanal", true, false},
    };
    int n = 0;
    for (const Step& s : steps) {
        if (s.add)
            Add();
        else
            Remove();
        ++n;
        EXPECT_EQ(s.count, form()->channelCount) << n;
        // The first step changes nothing, so no caption is expected from it. Later ones are
        // checked with the count in front, singular for one channel.
        if (s.caption != nullptr) {
            EXPECT_EQ(IntToStr(s.count) + " " + oskel::T(s.caption), Caption()) << n;
        }
        EXPECT_EQ(s.plus, form()->Button_AddChannel->Enabled()) << n;
        EXPECT_EQ(s.minus, form()->Button_RemoveChannel->Enabled()) << n;
        EXPECT_EQ(s.count, Sources()->Count()) << n;
        for (int i = 0; i < 4; ++i) {
            // Shown channels are always the first ones, without gaps: at a count of 2, channels 0
            // and 1 are shown with active inputs, and 2 and 3 are neither.
            EXPECT_EQ(i < s.count, channel(i)->shown) << n << " " << i;
            EXPECT_EQ(i < s.count, channel(i)->GetInput24()->IsActive()) << n << " " << i;
        }
    }
}

TEST_F(ChannelCountTest, RemovingWhileRunningDetachesOnlyTheRemovedChannel) {
    Add();
    Add();
    ASSERT_EQ(0, rig.SwitchOn());
    rig.Cycles(2);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Connected(i)) << i;
    Remove();
    EXPECT_TRUE(form()->SwitchedOn);
    EXPECT_FALSE(Connected(2));
    EXPECT_EQ(nullptr, channel(2)->gatedEndpoint->GetParent());
    EXPECT_TRUE(Connected(0));
    EXPECT_TRUE(Connected(1));
    // Its records are freed; the others keep theirs.
    EXPECT_EQ(0, channel(2)->recordLength);
    EXPECT_TRUE(channel(2)->records.empty());
    EXPECT_GT(channel(1)->recordLength, 0);
    // The run continues after the removal, so the remaining channels also have to work with the
    // changed graph.
    rig.Cycles(2);
}

TEST_F(ChannelCountTest, RemovingTheTriggerSourceFallsBackToChannelOne) {
    Add();
    form()->ComboBox_TriggerSource->SetItemIndex(1);
    form()->ComboBox_TriggerSourceChange(form()->ComboBox_TriggerSource);
    // The form keeps the source as a pointer to the channel's trigger base, hence the cast before
    // comparing.
    ASSERT_EQ(static_cast<TriggerChannelT*>(channel(1)), form()->triggerChannel);
    Remove();
    EXPECT_EQ(0, form()->ComboBox_TriggerSource->ItemIndex());
    EXPECT_EQ(static_cast<TriggerChannelT*>(channel(0)), form()->triggerChannel);
    EXPECT_EQ(1, Sources()->Count());
}

TEST_F(ChannelCountTest, CopyingSettingsFromATabReachesEveryOtherShownChannel) {
    Add();
    Add();
    rig.Apply({"fmax 1=250", "fmin 1=40"});
    const TColor colours[3] = {channel(0)->colour, channel(1)->colour, channel(2)->colour};
    const double fourthFmax = channel(3)->signalFrame->Fmax();
    // Indexes outside the shown channels are ignored.
    for (int index : {-1, 3, 4}) {
        form()->PageControl_SignalCopySettings(index);
        EXPECT_DOUBLE_EQ(250.0, channel(1)->signalFrame->Fmax()) << index;
        EXPECT_NE(250.0, channel(0)->signalFrame->Fmax()) << index;
    }
    form()->PageControl_SignalCopySettings(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(250.0, channel(i)->signalFrame->Fmax()) << i;
        EXPECT_DOUBLE_EQ(40.0, channel(i)->signalFrame->Fmin()) << i;
        // Colours are not among the copied settings, so each tab stays recognisable.
        EXPECT_EQ(colours[i], channel(i)->colour) << i;
    }
    EXPECT_DOUBLE_EQ(fourthFmax, channel(3)->signalFrame->Fmax());
}

TEST_F(ChannelCountTest, ATabColourBecomesTheShownChannelsOwnColour) {
    Add();
    struct Case {
        int index;
        bool applied; // only shown channels take it
    } cases[] = {{1, true}, {0, true}, {3, false}};
    for (const Case& c : cases) {
        OskelChannel* ch = channel(c.index);
        const TColor before = ch->userColour;
        // The page control writes the chosen colour into the channel first.
        ch->colour = clRed;
        form()->PageControl_SignalUpdateTabColor(c.index);
        EXPECT_EQ(c.applied ? clRed : before, ch->userColour) << c.index;
        if (c.applied) {
            EXPECT_EQ(clRed, ch->mainSeries->SeriesColor()) << c.index;
        }
    }
}

// A remote window that notes the channel commands of its host with the
// host's channel count at that moment, and the gates it is told about.
class ChannelProbe : public QuietInstrument {
public:
    // The host and the log are only borrowed and must outlive the probe. All probes write to one
    // log, which makes the order among them visible.
    ChannelProbe(TComponent* owner, const TForm_Oskel* host, std::vector<std::string>* log,
                 unsigned type)
        : QuietInstrument(owner), host_(host), log_(log), type_(type) {}
    UnicodeString ClassName() const override { return "ChannelProbe"; }

    int VirtF(int code, void* arg) override {
        // An entry reads type:code@count; "401:8@1" is an add command to type 401 while the host
        // still counts one channel.
        if (code == kRemoteAddChannel || code == kRemoteRemoveChannel)
            log_->push_back(std::to_string(type_) + ":" + std::to_string(code) + "@" +
                            std::to_string(host_->channelCount));
        // The record is copied out of the argument, so the test can look at it after the call has
        // returned.
        if (code == kRemoteDataModule)
            gates.push_back(*static_cast<FennicChannelRecordT*>(arg));
        return 0;
    }

    std::vector<FennicChannelRecordT> gates;

private:
    const TForm_Oskel* host_;
    std::vector<std::string>* log_;
    unsigned type_;
};

TEST_F(ChannelCountTest, OpenAnalyzersFollowTheChannelCount) {
    std::vector<std::string> log;
    std::vector<ChannelProbe*> probes;
    // A type that is no analyzer gets no channel of its own.
    for (unsigned type : {410u, 400u, 120u, 401u}) {
        probes.push_back(new ChannelProbe(&rig.manager, form(), &log, type));
        form()->RemoteInstruments->AddRI(type, probes.back());
    }
    Add();
    // Each analyzer gets its channel before the scope counts it; removing
    // tells every remote window after the scope removed its own.
    EXPECT_EQ((std::vector<std::string>{"401:8@1", "400:8@1", "410:8@1"}), log);
    // Without clearing, the entries of the add would stand in front of those expected from the
    // removal.
    log.clear();
    Remove();
    EXPECT_EQ((std::vector<std::string>{"120:9@1", "400:9@1", "401:9@1", "410:9@1"}), log);

    // A start tells every remote window each shown channel's gate.
    Add();
    ASSERT_EQ(0, rig.SwitchOn());
    rig.Run(1.0);
    for (ChannelProbe* probe : probes) {
        // Exactly two records per window means one for each shown channel, and type 120 gets them
        // too although it is no analyzer.
        ASSERT_EQ(2u, probe->gates.size());
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(i, probe->gates[static_cast<std::size_t>(i)].HostChannel);
            EXPECT_EQ(channel(i)->gatedEndpoint->GetParent(),
                      probe->gates[static_cast<std::size_t>(i)].DataModule());
        }
    }
}

} // namespace
