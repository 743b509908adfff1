// The replay main window with recordings: workspaces with the section
// "Replay" (by absolute path, relative path and dialog), the language change
// through "tmp.pws" and the shut-down with a recording open.
#include "KorvelReplayFixture.h"

#include "Dialogs.h"
#include "ReplayDemoRecording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class ReplayMainWindowTest : public replay_test::KorvelReplayTest {
protected:
    // A short demo recording at dir/name; its full path.
    std::string MakeRecording(const std::string& dir, const std::string& name) {
        fs::create_directories(tmp.file(dir));
        const std::string path = tmp.file(dir + "/" + name);
        EXPECT_EQ(WriteReplayDemoRecording(UnicodeString(path), 2), 0);
        return path;
    }
};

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

    // The workspace alone: a box names both files tried and why they did
    // not open, then the dialog offers the bare name; the user picks the
    // file, or cancels.
    fs::create_directories(tmp.file("alone"));
    fs::copy_file(tmp.file("moved/replay.pws"), tmp.file("alone/replay.pws"));
    DialogService().Reset();
    DialogService().PushAnswer(IDOK);
    DialogService().PushFile(UnicodeString(tmp.file("moved/rec.hvk")));
    Start();
    ASSERT_EQ(window->LoadWorkspace(UnicodeString(tmp.file("alone/replay.pws"))), 0);
    EXPECT_TRUE(Form_TimeLine->IsRecordingOpen());
    const std::string notFound = "\" kann nicht erfolgreich gelesen werden: Datei nicht gefunden.";
    bool said = false;
    bool offered = false;
    for (const TDialogQuestion& q : DialogService().Asked()) {
        said = said ||
               (q.Kind == "MessageBox" &&
                q.Text.ToUtf8() == "Die Messdatei des Arbeitsplatzes lässt sich nicht öffnen.\n"
                                   "Die Datei \"" +
                                       recording + notFound + "\nDie Datei \"" +
                                       tmp.file("alone/rec.hvk") + notFound +
                                       "\n\nBitte wählen Sie die Messdatei aus.");
        offered = offered || (q.Kind == "OpenDialog" && q.Initial == "rec.hvk");
    }
    EXPECT_TRUE(said);
    EXPECT_TRUE(offered);
    EXPECT_EQ(DialogService().PendingAnswers(), 0);
    Close();

    DialogService().Reset();
    DialogService().PushAnswer(IDOK);
    DialogService().PushCancel();
    Start();
    ASSERT_EQ(window->LoadWorkspace(UnicodeString(tmp.file("alone/replay.pws"))), 0);
    EXPECT_FALSE(Form_TimeLine->IsRecordingOpen());
}

TEST_F(ReplayMainWindowTest, RelativePathStepsOutOfTheWorkspaceFolder) {
    const std::string recording = MakeRecording("site/data", "rec.hvk");
    fs::create_directories(tmp.file("site/ws"));
    Start();
    Form_TimeLine->OpenFile(UnicodeString(recording));
    ASSERT_TRUE(Form_TimeLine->IsRecordingOpen());
    ASSERT_EQ(window->SaveWorkspace(UnicodeString(tmp.file("site/ws/a.pws"))), 0);
    EXPECT_EQ(ReplayValue(tmp.file("site/ws/a.pws"), "DataFileRelative"), "../data/rec.hvk");
    Close();

    fs::rename(tmp.file("site"), tmp.file("elsewhere"));
    DialogService().Reset();
    Start();
    ASSERT_EQ(window->LoadWorkspace(UnicodeString(tmp.file("elsewhere/ws/a.pws"))), 0);
    EXPECT_TRUE(Form_TimeLine->IsRecordingOpen());
    EXPECT_TRUE(DialogService().Asked().empty());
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
