// The main window built as the replay edition: the timeline window made
// before the managers with its panels on the main window, what the edition
// hides, its program settings, workspaces with the section "Replay" (by
// absolute path, relative path and dialog), the language change through
// "tmp.pws" and the shut-down.
#include "KorvelFixture.h"

#include "ReplayDemoRecording.h"
#include "timelinereplay.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class ReplayMainWindowTest : public korvel_test::KorvelTest {
protected:
    void SetUp() override {
        SetProgramEdition(2);
        KorvelTest::SetUp();
    }
    void TearDown() override {
        KorvelTest::TearDown();
        SetProgramEdition(0);
    }

    std::string ReplayConfigDir() const { return Base() + "/1.9.0/ConfigReplay"; }
    void WriteReplaySettings(const std::string& body) {
        fs::create_directories(ReplayConfigDir());
        tmp.write("prog/base/1.9.0/ConfigReplay/Pexaro.ini", body);
    }
    std::string ReplaySettingsText() const {
        return tmp.read("prog/base/1.9.0/ConfigReplay/Pexaro.ini");
    }
    // A short demo recording at dir/name; its full path.
    std::string MakeRecording(const std::string& dir, const std::string& name) {
        fs::create_directories(tmp.file(dir));
        const std::string path = tmp.file(dir + "/" + name);
        EXPECT_EQ(WriteReplayDemoRecording(UnicodeString(path), 2), 0);
        return path;
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    static std::string ReplayValue(const std::string& workspace, const char* key) {
        TMemIniFile ini{UnicodeString(workspace)};
        return ini.ReadString("Replay", key, "<none>").ToUtf8();
    }
};

TEST_F(ReplayMainWindowTest, StartsWithTheTimelineOnTheWindowAndWithoutRecordingControls) {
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

TEST_F(ReplayMainWindowTest, ShutDownWithARecordingOpenLetsTheReaderGoFirst) {
    const std::string recording = MakeRecording("data", "rec.hvk");
    Start();
    Form_TimeLine->OpenFile(UnicodeString(recording));
    ASSERT_TRUE(Form_TimeLine->IsRecordingOpen());
    // The channels of the recording are in the channel manager.
    TStringList ids;
    Form_DAQManager->ListChannelIDs(&ids);
    EXPECT_EQ(ids.Count(), 4);
    // Under the sanitizers: no reader touches the freed inputs.
    Close();
    EXPECT_EQ(Form_TimeLine, nullptr);
}

TEST_F(ReplayMainWindowTest, ProgramSettingsKeepTheTimelinesGraphAndBlankedBehaviour) {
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

TEST_F(ReplayMainWindowTest, WorkspaceFindsItsRecordingByFullPathThenRelativePathThenDialog) {
    const std::string recording = MakeRecording("work", "rec.hvk");
    const std::string workspace = tmp.file("work/replay.pws");
    Start();
    Form_TimeLine->OpenFile(UnicodeString(recording));
    ASSERT_TRUE(Form_TimeLine->IsRecordingOpen());
    // Paused somewhere inside, the time axis on wall-clock time.
    Form_TimeLine->SeekToPosition(1.0);
    const double position = Form_TimeLine->GetPositionSeconds();
    EXPECT_GT(position, 0.5);
    Form_TimeLine->MenuItem_Graph_WallClockTimeClick(nullptr);
    ASSERT_TRUE(Form_TimeLine->IsWallClockAxis());
    ASSERT_EQ(window->SaveWorkspace(UnicodeString(workspace)), 0);
    Form_TimeLine->MenuItem_Graph_MeasureTimeClick(nullptr);

    const std::string text = tmp.read("work/replay.pws");
    EXPECT_EQ(ReplayValue(workspace, "DataFileName"), recording);
    EXPECT_EQ(ReplayValue(workspace, "DataFileRelative"), "rec.hvk");
    EXPECT_EQ(ReplayValue(workspace, "WallClock"), "1");
    EXPECT_NEAR(std::stod(ReplayValue(workspace, "ReplayPosition")), position, 1e-6);
    EXPECT_TRUE(Has(text, "ExpandedSizeW=")) << text;
    EXPECT_TRUE(Has(text, "ExpandedSizeH=")) << text;
    // No raw-data keys, and channels come from the recording.
    EXPECT_FALSE(Has(text, "DataExport")) << text;

    // By its full path.
    Form_TimeLine->CloseRecording();
    ASSERT_FALSE(Form_TimeLine->IsRecordingOpen());
    ASSERT_EQ(window->LoadWorkspace(UnicodeString(workspace)), 0);
    EXPECT_TRUE(Form_TimeLine->IsRecordingOpen());
    EXPECT_NEAR(Form_TimeLine->GetPositionSeconds(), position, 1.0 / 16);
    EXPECT_TRUE(Form_TimeLine->IsWallClockAxis());
    Close();

    // Moved together: the full path fails, the relative one finds it.
    fs::rename(tmp.file("work"), tmp.file("moved"));
    Start();
    ASSERT_EQ(window->LoadWorkspace(UnicodeString(tmp.file("moved/replay.pws"))), 0);
    EXPECT_TRUE(Form_TimeLine->IsRecordingOpen());
    Close();

    // The workspace alone: the dialog offers the bare name; the user picks
    // the file, or cancels.
    fs::create_directories(tmp.file("alone"));
    fs::copy_file(tmp.file("moved/replay.pws"), tmp.file("alone/replay.pws"));
    DialogService().Reset();
    DialogService().PushFile(UnicodeString(tmp.file("moved/rec.hvk")));
    Start();
    ASSERT_EQ(window->LoadWorkspace(UnicodeString(tmp.file("alone/replay.pws"))), 0);
    EXPECT_TRUE(Form_TimeLine->IsRecordingOpen());
    bool offered = false;
    for (const TDialogQuestion& q : DialogService().Asked())
        offered = offered || q.Initial == "rec.hvk";
    EXPECT_TRUE(offered);
    Close();

    DialogService().Reset();
    DialogService().PushCancel();
    Start();
    ASSERT_EQ(window->LoadWorkspace(UnicodeString(tmp.file("alone/replay.pws"))), 0);
    EXPECT_FALSE(Form_TimeLine->IsRecordingOpen());
}

TEST_F(ReplayMainWindowTest, WorkspaceWithoutRecordingOrAsTemplateAsksNothing) {
    Start();
    const std::string empty = tmp.file("empty.pws");
    ASSERT_EQ(window->SaveWorkspace(UnicodeString(empty)), 0);
    EXPECT_EQ(ReplayValue(empty, "DataFileName"), "");
    EXPECT_EQ(ReplayValue(empty, "DataFileRelative"), "");
    EXPECT_EQ(ReplayValue(empty, "ReplayPosition"), "0");
    DialogService().Reset();
    ASSERT_EQ(window->LoadWorkspace(UnicodeString(empty)), 0);
    EXPECT_FALSE(Form_TimeLine->IsRecordingOpen());
    EXPECT_TRUE(DialogService().Asked().empty());

    // A template carries no recording.
    const std::string recording = MakeRecording("data", "rec.hvk");
    Form_TimeLine->OpenFile(UnicodeString(recording));
    ASSERT_TRUE(Form_TimeLine->IsRecordingOpen());
    ASSERT_EQ(window->SaveWorkspace(UnicodeString(tmp.file("plan.px_wst"))), 0);
    EXPECT_FALSE(Has(tmp.read("plan.px_wst"), "[Replay]"));

    // Sizes of 0 leave the window as it is.
    const int width = window->Width();
    const int height = window->Height();
    tmp.write("sizes.pws", "[General]\r\nMajorVersion=1\r\nExpandedSizeW=0\r\nExpandedSizeH=0\r\n");
    ASSERT_EQ(window->LoadWorkspace(UnicodeString(tmp.file("sizes.pws"))), 0);
    EXPECT_EQ(window->Width(), width);
    EXPECT_EQ(window->Height(), height);
}

TEST_F(ReplayMainWindowTest, LanguageChangeReloadsTheRecordingThroughTheTemporaryWorkspace) {
    const std::string recording = MakeRecording("data", "rec.hvk");
    Start();
    Form_TimeLine->OpenFile(UnicodeString(recording));
    ASSERT_TRUE(Form_TimeLine->IsRecordingOpen());
    window->ComboBox_Lang->SetItemIndex(2);
    window->ComboBox_LangChange(window->ComboBox_Lang);
    EXPECT_TRUE(Form_TimeLine->IsRecordingOpen());
    EXPECT_EQ(window->GetTimelineHost()->GetLanguage(), "en");
    EXPECT_FALSE(fs::exists(ReplayConfigDir() + "/tmp.pws"));
    EXPECT_TRUE(DialogService().Asked().empty());
}

} // namespace
