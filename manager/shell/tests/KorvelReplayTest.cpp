// The main window built as the replay edition: the timeline window made
// before the managers with its panels on the main window, what the edition
// hides and its program settings.
#include "KorvelReplayFixture.h"

#include <gtest/gtest.h>

namespace {

using replay_test::KorvelReplayTest;

TEST_F(KorvelReplayTest, StartsWithTheTimelineOnTheWindowAndWithoutRecordingControls) {
    Start();
    ASSERT_NE(Form_TimeLine, nullptr);
    EXPECT_EQ(window->EditionCaption(), "Korvel - Replay    1.9.0");
    // The timeline exists before the managers and answers to this window.
    EXPECT_NE(Form_DAQManager, nullptr);
    EXPECT_EQ(Form_TimeLine->GetHost(), window->GetTimelineHost());
    EXPECT_EQ(Form_TimeLine->Panel_TimeLine->Parent(), window->TabSheet_RawData);
    EXPECT_EQ(Form_TimeLine->Panel_ReplayControl->Parent(), window);
    EXPECT_TRUE(Form_TimeLine->Panel_TimeLine->Visible());
    for (TControl* hidden :
         {static_cast<TControl*>(window->CheckBox_OutStream),
          static_cast<TControl*>(window->CheckBox_CompressOutStream),
          static_cast<TControl*>(window->VrStrEdit_OutStream_File),
          static_cast<TControl*>(window->Memo_Msg), static_cast<TControl*>(window->Button_SaveMsg),
          static_cast<TControl*>(window->VrLevelBar_Load),
          static_cast<TControl*>(window->Label_Load),
          static_cast<TControl*>(window->CheckBox_AutoRestart),
          static_cast<TControl*>(window->CheckBox_Throttle)}) {
        SCOPED_TRACE(hidden->Name().ToUtf8());
        EXPECT_FALSE(hidden->Visible());
    }
    EXPECT_TRUE(window->TabSheet_RawData->TabVisible());
    EXPECT_FALSE(window->TabSheet_SignalProcess->TabVisible());
    // A replay does not reopen the last workspace unless the settings say so.
    EXPECT_FALSE(window->CheckBox_LoadLastWorkspace->Checked());

    // The host opens the settings panel on the replay page.
    TimelineHostT* host = window->GetTimelineHost();
    EXPECT_FALSE(host->IsReplayPageShown());
    host->ShowReplayPage();
    EXPECT_TRUE(host->IsReplayPageShown());
    EXPECT_EQ(window->Button_Settings->Tag, 1);
    EXPECT_EQ(host->GetLanguage(), "");

    // Recording buttons do nothing here.
    window->CheckBox_OutStream->SetChecked(true);
    window->UpdateRawRecording();
    EXPECT_TRUE(window->GetRawFileName().IsEmpty());

    Close();
    EXPECT_EQ(Form_TimeLine, nullptr);
    EXPECT_EQ(Form_DAQManager, nullptr);
}

TEST_F(KorvelReplayTest, ProgramSettingsKeepTheTimelinesGraphAndBlankedBehaviour) {
    struct Case {
        const char* name;
        const char* keys;
        bool graph;
        int behaviour;
    } cases[] = {
        {"both set", "ShowReplayGraph=0\r\nReplayBlankedBehavior=2\r\n", false, 2},
        {"zeros then skipped", "ShowReplayGraph=1\r\nReplayBlankedBehavior=3\r\n", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteReplaySettings(std::string("[General]\r\nMajorVersion=1\r\n[Workspace]\r\n") + c.keys);
        Start();
        EXPECT_EQ(Form_TimeLine->CheckBox_ShowTimeLine->Checked(), c.graph);
        EXPECT_EQ(Form_TimeLine->GetBlankedRangeBehavior(), c.behaviour);
        Close();
        const std::string text = ReplaySettingsText();
        EXPECT_TRUE(Has(text, std::string("ShowReplayGraph=") + (c.graph ? "1" : "0"))) << text;
        EXPECT_TRUE(Has(text, "ReplayBlankedBehavior=" + std::to_string(c.behaviour))) << text;
        // The replay edition keeps no log or restart settings.
        EXPECT_FALSE(Has(text, "LogToFile")) << text;
        EXPECT_FALSE(Has(text, "AutoRestart")) << text;
    }

    // Without the keys: the graph shows and the timeline keeps its choice.
    WriteReplaySettings("[General]\r\nMajorVersion=1\r\n");
    Start();
    const int initial = Form_TimeLine->GetBlankedRangeBehavior();
    Close();
    WriteReplaySettings("[General]\r\nMajorVersion=1\r\n[Workspace]\r\nShowReplayGraph=1\r\n");
    Start();
    EXPECT_TRUE(Form_TimeLine->CheckBox_ShowTimeLine->Checked());
    EXPECT_EQ(Form_TimeLine->GetBlankedRangeBehavior(), initial);
}

} // namespace
