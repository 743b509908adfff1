// The replay main window with recordings: workspaces with the section
// "Replay" (by absolute path, relative path and dialog), the language change
// through "tmp.pws" and the shut-down with a recording open.
#include "KorvelReplayFixture.h"

#include "Chart.h"
#include "ReplayDemoRecording.h"
#include "SeriesData.h"
#include "timelinereplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

namespace fs = std::filesystem;

class ReplayMainWindowTest : public replay_test::KorvelReplayTest {
protected:
    // A short demo recording at dir/name; its full path.
    std::string MakeRecording(const std::string& dir, const std::string& name, int seconds = 2) {
        fs::create_directories(tmp.file(dir));
        const std::string path = tmp.file(dir + "/" + name);
        EXPECT_EQ(WriteReplayDemoRecording(UnicodeString(path), seconds), 0);
        return path;
    }
};

// Largest distance of a row's points from its line between from and to s.
double Reach(const SeriesDataT& row, double from, double to) {
    double reach = 0;
    for (int i = 0; i < row.series->Count(); ++i) {
        const double x = row.series->XValue(i) * 86400.0;
        if (!row.series->IsNull(i) && x >= from && x <= to)
            reach = std::max(reach, std::fabs(row.series->YValue(i) - row.rowValue));
    }
    return reach;
}

// The demo's bearing noise from the note on doubles the peak of the "Lager"
// channels (a second sine of their peak): their amplitude rows stand twice
// as high there as before, maximised to 0.3 rows; the "Gehäuse" rows keep
// their height.
TEST_F(ReplayMainWindowTest, TheAmplitudeRowsOfTheDemoFollowItsBearingNoise) {
    const std::string recording = MakeRecording("data", "rec.hvk", 10);
    Start();
    Form_TimeLine->OpenFile(UnicodeString(recording));
    ASSERT_TRUE(Form_TimeLine->IsRecordingOpen());
    Form_TimeLine->DrawChannelEnvelopes();
    ASSERT_EQ(Form_TimeLine->rows.size(), 4u);
    const double noiseFrom = 5.0, noiseTo = noiseFrom + ReplayDemoNoiseSeconds;
    for (const auto& row : Form_TimeLine->rows) {
        SCOPED_TRACE(row->label.ToUtf8());
        const double before = Reach(*row, 1.0, noiseFrom - 0.5);
        const double during = Reach(*row, noiseFrom + 0.5, noiseTo - 0.5);
        const bool bearing = row->label.Pos("Lager") > 0;
        EXPECT_NEAR(during, 0.3, 0.01);
        const double expected = bearing ? ReplayDemoSines[0].peakMV /
                                              (ReplayDemoSines[0].peakMV + ReplayDemoNoise.peakMV)
                                        : 1.0;
        EXPECT_NEAR(before / during, expected, 0.06);
    }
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
