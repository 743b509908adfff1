// The recorder's event reporter panels driven as the manager drives them:
// reporters offered by command 107, their assignment read and written through
// the settings commands, values and states while recording, and reporters
// the manager loses (command 316).
#include "RivloRigSupport.h"

#include "FrameOutputRvl.h"
#include "OutputGeneric.h"
#include "RivloSignalFrame.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;

using RecordingReporter = rivlo_rig::ReporterLog;

RigOptions Type(unsigned type) {
    RigOptions options;
    options.type = type;
    return options;
}

// The manager's reporters: e-mail, two on-screen displays, a socket.
struct ReportersT {
    RecordingReporter mail{OutputKind::Email, "Mail"};
    RecordingReporter display{OutputKind::Light, "Anzeige"};
    RecordingReporter second{OutputKind::Light, "Anzeige", 2};
    RecordingReporter socket{OutputKind::FS20, "Steckdose"};
    std::vector<OutputGenericT*> List() { return {&mail, &display, &second, &socket}; }
    void Offer(RivloRig& rig) {
        std::vector<OutputGenericT*> list = List();
        ASSERT_EQ(rig.form->VirtF(107, &list), 0);
    }
};

bool Holds(const TStringList& lines, const std::string& line) {
    for (int i = 0; i < lines.Count(); ++i)
        if (lines.Strings(i).ToUtf8() == line)
            return true;
    return false;
}

} // namespace

// Each panel lists what the recorder's type offers; the label of the
// recorder's own panel tells that it sends stored files.
TEST(RecorderReporters, PanelsOfferKindsByType) {
    struct Case {
        unsigned type;
        std::vector<int> offered; // positions in the manager's list
    };
    for (const Case& c : {Case{600, {1, 2}}, Case{601, {1, 2}}, Case{610, {0, 1, 2, 3}}}) {
        SCOPED_TRACE(c.type);
        ReportersT reporters;
        RivloRig rig(Type(c.type));
        reporters.Offer(rig);
        std::vector<OutputGenericT*> expected;
        for (int i : c.offered)
            expected.push_back(reporters.List()[static_cast<std::size_t>(i)]);
        EXPECT_EQ(rig.form->Frame_Output->AvailableOutputs(), expected);
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(rig.Channel(n)->OutputFrame->AvailableOutputs(), expected) << n;
        EXPECT_EQ(rig.form->Frame_Output->Label_SendData->Caption(),
                  UnicodeString("Sendet Statusänderungen und gespeicherte Daten."));
        EXPECT_EQ(rig.Channel(1)->OutputFrame->Label_SendData->Caption(),
                  UnicodeString("Sendet Statusänderungen und aktuelle Messwerte."));
        EXPECT_FALSE(rig.form->Frame_Output->IsChannelPanel());
        EXPECT_EQ(rig.Channel(3)->OutputFrame->GetChannelIndex(), 2);
    }
}

// The assignment is read back by name or, for a renamed reporter, by its
// identifier, asks the manager (request 17), is announced (request 16) and
// written again under the reporters' present names.
TEST(RecorderReporters, AssignmentThroughTheSettings) {
    ReportersT reporters; // outlives the window, which lets go of them
    RivloRig rig(Type(610));
    reporters.Offer(rig);
    const std::size_t asked = rig.manager.Count(17);
    const std::size_t announced = rig.manager.Count(16);
    rig.Apply({"NumChannels=2", "Outputs=2", "Output_0=Mail 1", "OutputID_0=1_1", "Output_1=Weg 9",
               "OutputID_1=3_9", "Outputs 1=1", "Output_0 1=Alte Anzeige", "OutputID_0 1=2_2"});

    EXPECT_EQ(rig.form->Frame_Output->UsedOutputs(),
              std::vector<OutputGenericT*>{&reporters.mail});
    EXPECT_EQ(rig.Channel(2)->OutputFrame->UsedOutputs(),
              std::vector<OutputGenericT*>{&reporters.second});
    EXPECT_FALSE(rig.Channel(1)->OutputFrame->HasUsedOutputs());
    EXPECT_EQ(static_cast<std::size_t>(rig.manager.Count(17)) - asked, 2u);
    EXPECT_EQ(static_cast<std::size_t>(rig.manager.Count(16)) - announced, 2u);
    // The channels' keys are read before the window's.
    const std::list<OutputGenericT*> used = {&reporters.second, &reporters.mail};
    EXPECT_EQ(rig.form->UsedOutputs, used);
    // What each panel sends decides what the reporter is told globally.
    EXPECT_TRUE(reporters.mail.HasThirdCapability());
    EXPECT_FALSE(reporters.mail.HasValueCapability());
    EXPECT_TRUE(reporters.second.HasValueCapability());
    EXPECT_FALSE(reporters.second.HasThirdCapability());

    const TStringList written = rig.Written();
    for (const char* line : {"Outputs=1", "Output_0=Mail 1", "OutputID_0=1_1", "Outputs 1=1",
                             "Output_0 1=Anzeige 2", "OutputID_0 1=2_2", "Outputs 0=0"})
        EXPECT_TRUE(Holds(written, line)) << line;
}

// The SE edition neither reads nor writes an assignment.
TEST(RecorderReporters, NoAssignmentInTheSmallEdition) {
    ReportersT reporters; // outlives the window, which lets go of them
    RivloRig rig(Type(601));
    reporters.Offer(rig);
    rig.Apply({"Outputs=1", "Output_0=Anzeige 1", "Outputs 0=1", "Output_0 0=Anzeige 1"});
    EXPECT_FALSE(rig.form->Frame_Output->HasUsedOutputs());
    EXPECT_FALSE(rig.Channel(1)->OutputFrame->HasUsedOutputs());
    const TStringList written = rig.Written();
    for (int i = 0; i < written.Count(); ++i)
        EXPECT_NE(written.Strings(i).Pos("Output"), 1) << written.Strings(i).ToUtf8();
}

// A channel's reporter gets the channel's value with its unit and limit
// state every display period while recording; it is switched on at the
// start and off at the stop.
TEST(RecorderReporters, ChannelReporterFollowsTheRecording) {
    ReportersT reporters; // outlives the window, which lets go of them
    RivloRig rig(Type(610));
    reporters.Offer(rig);
    rig.Apply({"Outputs 0=1", "Output_0 0=Anzeige 1", "OutputID_0 0=2_1"});
    RecordingReporter& display = reporters.display;
    EXPECT_EQ(display.events, std::vector<std::string>{"off"});
    rig.SetSine(0, 1.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    rig.SwitchOff();

    const auto& ev = display.events;
    ASSERT_GE(ev.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(ev.begin() + 1, ev.begin() + 4),
              (std::vector<std::string>{"on", "state 0", "value --"}));
    EXPECT_EQ(ev.back(), "off");
    const UnicodeString unit = rig.Channel(1)->SignalFrame->GetUnitText();
    int values = 0;
    for (const std::string& e : ev) {
        if (e.rfind("value ", 0) != 0 || e == "value --")
            continue;
        ++values;
        EXPECT_EQ(e.substr(e.size() - unit.ToUtf8().size()), unit.ToUtf8()) << e;
    }
    EXPECT_GT(values, 0);
}

// Taking a reporter into use from the menu while the recorder records
// switches it on at once with the recorder's overall state.
TEST(RecorderReporters, UseWhileRecordingActivatesAtOnce) {
    ReportersT reporters; // outlives the window, which lets go of them
    RivloRig rig(Type(610));
    reporters.Offer(rig);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Cycles(2);
    TFrameOutput_Rvl* panel = rig.form->Frame_Output;
    panel->TreeView_Outputs->SetSelected(panel->NodeOf(&reporters.socket, false));
    panel->MenuItem_UseClick(nullptr);
    EXPECT_EQ(reporters.socket.events,
              (std::vector<std::string>{"on", "state " + std::to_string(rig.form->GetOverallState())}));
    rig.SwitchOff();
    EXPECT_EQ(reporters.socket.events.back(), "off");
}

// A reporter the manager lost leaves every panel and the window's list.
TEST(RecorderReporters, LostReporterLeavesEveryPanel) {
    ReportersT reporters; // outlives the window, which lets go of them
    RivloRig rig(Type(610));
    reporters.Offer(rig);
    rig.Apply({"NumChannels=3", "Outputs=1", "Output_0=Anzeige 1", "Outputs 1=1", "Output_0 1=Anzeige 1",
               "Outputs 2=1", "Output_0 2=Anzeige 2"});
    ASSERT_EQ(rig.Channel(2)->OutputFrame->UsedOutputs(),
              std::vector<OutputGenericT*>{&reporters.display});
    std::vector<OutputGenericT*> lost = {&reporters.display};
    EXPECT_EQ(rig.form->VirtF(316, &lost), 0);
    EXPECT_FALSE(rig.form->Frame_Output->HasUsedOutputs());
    EXPECT_FALSE(rig.Channel(2)->OutputFrame->HasUsedOutputs());
    EXPECT_EQ(rig.Channel(3)->OutputFrame->UsedOutputs(),
              std::vector<OutputGenericT*>{&reporters.second});
    for (TFrameOutput_Rvl* panel : {rig.form->Frame_Output, rig.Channel(1)->OutputFrame})
        EXPECT_EQ(panel->NodeOf(&reporters.display, false), nullptr);
    EXPECT_EQ(rig.form->UsedOutputs, std::list<OutputGenericT*>{&reporters.second});
    // Recording after the loss touches the lost reporter no more.
    reporters.display.events.clear();
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Cycles(10);
    rig.SwitchOff();
    EXPECT_TRUE(reporters.display.events.empty());
}

// The manager's language reaches the reporter panels of the window and of
// the channels.
TEST(RecorderReporters, PanelsSpeakTheInstrumentLanguage) {
    _FundelLanguageID = "en";
    {
        RivloRig rig(Type(610));
        TFrameOutput_Rvl* own = rig.form->Frame_Output;
        TFrameOutput_Rvl* channel = rig.Channel(1)->OutputFrame;
        EXPECT_EQ(own->Label_SendData->Caption(), "Sends state changes and stored data.");
        EXPECT_EQ(channel->Label_SendData->Caption(), "Sends state changes and current values.");
        for (TFrameOutput_Rvl* panel : {own, channel}) {
            EXPECT_EQ(panel->AvailableRoot()->Text(), "Available reporters");
            EXPECT_EQ(panel->UsedRoot()->Text(), "Used reporters");
            EXPECT_EQ(panel->MenuItem_Use->Caption(), "Use");
            EXPECT_EQ(panel->MenuItem_Release->Caption(), "Release");
            EXPECT_EQ(panel->MenuItem_Props->Caption(), "Properties");
        }
    }
    _FundelLanguageID = "";
    UseLanguage("de");
}
