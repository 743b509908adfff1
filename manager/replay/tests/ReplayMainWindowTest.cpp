// The replay main window with recordings: workspaces with the section
// "Replay" (by absolute path, relative path and dialog), the language change
// through "tmp.pws", the shut-down with a recording open, and the exports
// chosen, started and aborted over the window's timeline.
#include "KorvelReplayFixture.h"

#include "CheckLst.h"
#include "Chart.h"
#include "CommandOutput.h"
#include "Controls.h"
#include "Dialogs.h"
#include "ReplayDemoRecording.h"
#include "SeriesData.h"
#include "Windows.h"
#include "timelinereplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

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

// Stored panel sizes from a damaged workspace: the window that grows with
// the panel is cut to the desktop without the taskbar (1920 x 1040 here),
// with the panel open and closed.
TEST_F(ReplayMainWindowTest, ExpandedSizesAreCutToTheDesktop) {
    constexpr int Max = INT_MAX;
    struct ScreenKept {
        int width = Screen->Width(), height = Screen->Height();
        TRect workArea = Screen->WorkAreaRect();
        ~ScreenKept() {
            Screen->SetSize(width, height);
            Screen->SetWorkArea(workArea);
        }
    } const kept;
    Screen->SetSize(1920, 1080);
    Screen->SetWorkArea(TRect{0, 0, 1920, 1040});
    Start();
    // The open panel sits at the window's left edge below the replay's bar,
    // 104 pixels down, and the window's client ends with it: the panel holds
    // at most 1920 x 936.
    ASSERT_EQ(window->PageControl_Settings->Left(), 0);
    ASSERT_EQ(window->PageControl_Settings->Top(), 104);
    const struct {
        const char* name;
        bool open;
        int storedWidth, storedHeight;
        int panelWidth, panelHeight;   // with the panel open
        int windowWidth, windowHeight; // with the panel open or closed
    } rows[] = {
        {"ordinary size kept", true, 900, 400, 900, 400, 900, 504},
        {"100000", true, 100000, 100000, 1920, 936, 1920, 1040},
        {"30000 wide", true, 30000, 400, 1920, 400, 1920, 504},
        {"largest int", true, Max, Max, 1920, 936, 1920, 1040},
        // Closed, the window's width is the bar's again after reading.
        {"closed, 100000", false, 100000, 100000, 0, 0, 600, 1040},
        {"closed, largest int", false, Max, Max, 0, 0, 600, 1040},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        window->Button_Settings->Tag = row.open ? 1 : 0;
        window->Button_SettingsClick(nullptr);
        ASSERT_EQ(window->PageControl_Settings->Visible(), row.open);
        tmp.write("sizes.pws", "[General]\r\nMajorVersion=1\r\nExpandedSizeW=" +
                                   std::to_string(row.storedWidth) + "\r\nExpandedSizeH=" +
                                   std::to_string(row.storedHeight) + "\r\n");
        ASSERT_EQ(window->LoadWorkspace(UnicodeString(tmp.file("sizes.pws"))), 0);
        EXPECT_EQ(window->Width(), row.windowWidth);
        EXPECT_EQ(window->Height(), row.windowHeight);
        if (row.open) {
            EXPECT_EQ(window->PageControl_Settings->Width(), row.panelWidth);
            EXPECT_EQ(window->PageControl_Settings->Height(), row.panelHeight);
        }
        // The window stays on the desktop.
        EXPECT_GE(window->Left(), 0);
        EXPECT_GE(window->Top(), 0);
        EXPECT_LE(window->Left() + window->Width(), 1920);
        EXPECT_LE(window->Top() + window->Height(), 1040);
    }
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

namespace {

// Whether a person can reach the control on the window (shown or not): it
// and every parent below the window are visible and enabled (an inactive
// page is not visible).
bool Reachable(const TControl* control, const TForm* window) {
    for (const TControl* c = control; c; c = c->Parent()) {
        if (c == window)
            return c->Enabled();
        if (!c->Visible() || !c->Enabled())
            return false;
    }
    return false;
}

// Whether the window's picture shows the control's own picture at its place.
::testing::AssertionResult WindowShowsControl(TForm* window, TControl* control) {
    TBitmap whole, part;
    window->PaintTo(whole);
    control->PaintTo(part);
    const TPoint at = control->ClientToScreen(TPoint{0, 0});
    const TPoint origin = window->ClientToScreen(TPoint{0, 0});
    const int left = at.X - origin.X, top = at.Y - origin.Y;
    if (part.Width() != control->Width() || part.Height() != control->Height() ||
        left + part.Width() > whole.Width() || top + part.Height() > whole.Height())
        return ::testing::AssertionFailure() << "the control does not lie on the window";
    for (int y = 0; y < part.Height(); ++y)
        for (int x = 0; x < part.Width(); ++x)
            if (whole.Pixel(left + x, top + y) != part.Pixel(x, y))
                return ::testing::AssertionFailure()
                       << "the window differs at " << left + x << "," << top + y;
    return ::testing::AssertionSuccess();
}

// Runs once in every message processing while it lives (it posts itself
// again each time).
class EachProcessingT {
public:
    explicit EachProcessingT(std::function<void()> run) : run_(std::move(run)) {
        hwnd_ = AllocateHWnd([this](HWND h, UINT msg, WPARAM, LPARAM) -> LRESULT {
            if (msg == WM_USER) {
                PostMessage(h, WM_USER, 0, 0);
                run_();
            }
            return 0;
        });
        PostMessage(hwnd_, WM_USER, 0, 0);
    }
    ~EachProcessingT() { DeallocateHWnd(hwnd_); }

private:
    std::function<void()> run_;
    HWND hwnd_ = 0;
};

class ReplayExportTest : public replay_test::KorvelReplayTest {
protected:
    // The window with a demo recording of the given seconds open, its
    // timeline shown on the replay page and the chart showing the span.
    void OpenShowing(int seconds, double start, double end) {
        fs::create_directories(tmp.file("data"));
        recording = tmp.file("data/rec.hvk");
        ASSERT_EQ(WriteReplayDemoRecording(UnicodeString(recording), seconds), 0);
        Start();
        Form_TimeLine->OpenFile(UnicodeString(recording));
        ASSERT_TRUE(Form_TimeLine->IsRecordingOpen());
        ASSERT_EQ(Form_TimeLine->GetState(), ReplayTimelineT::stPaused);
        ASSERT_EQ(Form_TimeLine->rows.size(), 4u);
        window->GetTimelineHost()->ShowReplayPage();
        Form_TimeLine->PageControl1->SetActivePage(Form_TimeLine->TabSheet_Grafik);
        Form_TimeLine->Chart_TimeLine->BottomAxis()->SetMinMax(start / 86400.0, end / 86400.0);
    }
    // The export item as a person chooses it on the window: the button, then
    // the item of the menu it opens.
    void Choose(TMenuItem* item) {
        // Messages bring the page "Info" up; the person goes back.
        Form_TimeLine->PageControl1->SetActivePage(Form_TimeLine->TabSheet_Grafik);
        ASSERT_TRUE(Reachable(Form_TimeLine->BitBtn_Export, window));
        const int opened = Form_TimeLine->PopupMenu_Export->PopupCount();
        Form_TimeLine->BitBtn_Export->Click();
        ASSERT_EQ(Form_TimeLine->PopupMenu_Export->PopupCount(), opened + 1);
        item->Click();
    }
    // numpy's view of an analog text export (the time and the four
    // channels): its rows and the first and last time.
    struct TableT {
        int rows = 0;
        double first = -1, last = -1;
    };
    static TableT ReadTable(const std::string& path) {
        std::istringstream out(CommandOutput(
            "/usr/bin/python3 -c \"import sys, numpy as np; "
            "a = np.loadtxt(sys.argv[1], delimiter='\\t', skiprows=2, usecols=range(5), ndmin=2, "
            "encoding='latin-1'); print(len(a), '%.9f %.9f' % (a[0, 0], a[-1, 0]))\" " +
            path));
        TableT t;
        out >> t.rows >> t.first >> t.last;
        return t;
    }
    std::string Message() const { return Form_TimeLine->Label_ErrorMessage->Caption().ToUtf8(); }
    // The page as before the export, reachable again on the window.
    void ExpectBack() {
        EXPECT_EQ(Form_TimeLine->GetState(), ReplayTimelineT::stPaused);
        EXPECT_FALSE(Form_TimeLine->GroupBox_ExportChannelChoice->Visible());
        EXPECT_TRUE(Reachable(Form_TimeLine->VrMediaButton_Play, window));
        EXPECT_TRUE(Reachable(Form_TimeLine->PageControl1, window));
        EXPECT_TRUE(Form_TimeLine->TabSheet_Grafik->Enabled());
    }

    std::string recording;
};

TEST_F(ReplayExportTest, EveryExportIsChosenAndFinishedOverTheTimelineOfTheMainWindow) {
    OpenShowing(2, 0.5, 1.5);
    struct Case {
        const char* name;
        TMenuItem* TForm_TimeLine::*item;
        const char* file;
        const char* header; // the binary export's header file, else null
    };
    const Case cases[] = {
        {"stream", &TForm_TimeLine::MenuItem_ExportHVK, "out.hvk", nullptr},
        {"analog text", &TForm_TimeLine::MenuItem_ExportText, "analog.txt", nullptr},
        {"digital text", &TForm_TimeLine::MenuItem_ExportDigText, "digital.txt", nullptr},
        {"binary", &TForm_TimeLine::MenuItem_ExportBinary, "out.bin", "out.txt"},
    };
    TGroupBox* choice = Form_TimeLine->GroupBox_ExportChannelChoice;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(Form_TimeLine->*c.item);
        ASSERT_EQ(Form_TimeLine->GetState(), ReplayTimelineT::stExporting);
        // The choice covers the timeline on the window, above it, with one
        // ticked entry per chart row and its buttons in reach; the
        // transport bar waits.
        EXPECT_EQ(GetParentForm(choice), window);
        EXPECT_EQ(choice->BoundsRect(), Form_TimeLine->Panel_TimeLine->BoundsRect());
        EXPECT_TRUE(WindowShowsControl(window, choice));
        EXPECT_EQ(Form_TimeLine->CheckListBox_ExportChannels->Items()->Count(), 4);
        for (TControl* button : {static_cast<TControl*>(Form_TimeLine->Button_ExportAllChannels),
                                 static_cast<TControl*>(Form_TimeLine->Button_ExportNoChannels),
                                 static_cast<TControl*>(Form_TimeLine->Button_StartExport),
                                 static_cast<TControl*>(Form_TimeLine->Button_AbortExport)})
            EXPECT_TRUE(Reachable(button, window)) << button->Name().ToUtf8();
        EXPECT_FALSE(Reachable(Form_TimeLine->VrMediaButton_Play, window));

        const std::string path = tmp.file(std::string("data/") + c.file);
        DialogService().PushFile(UnicodeString(path));
        Form_TimeLine->Button_StartExport->Click();
        EXPECT_EQ(Message(), "Daten für 1 Sekunden in Datei " + path + " geschrieben.");
        EXPECT_GT(fs::file_size(path), 0u);
        if (c.header) {
            EXPECT_GT(fs::file_size(tmp.file(std::string("data/") + c.header)), 0u);
        }
        ExpectBack();
    }

    // numpy reads the analog table: the second of the span at 8000 Hz.
    const TableT table = ReadTable(tmp.file("data/analog.txt"));
    EXPECT_EQ(table.rows, 8000);
    EXPECT_NEAR(table.first, 0.5, 1e-9);
    EXPECT_NEAR(table.last, 1.5 - 1.0 / 8000.0, 1e-9);
}

TEST_F(ReplayExportTest, AbbrechenLeavesTheChoiceAndAbbruchEndsARunningExportEarly) {
    OpenShowing(4, 0.0, 4.0);
    Choose(Form_TimeLine->MenuItem_ExportText);
    Form_TimeLine->Button_AbortExport->Click();
    ExpectBack();
    EXPECT_TRUE(DialogService().Asked().empty());

    // Running, the page "Info" comes up with the first progress text and
    // "Abbruch" in reach on the window; a click there ends the export at
    // once, the progress text staying.
    Choose(Form_TimeLine->MenuItem_ExportText);
    const std::string path = tmp.file("data/short.txt");
    DialogService().PushFile(UnicodeString(path));
    const std::string progress = "Exportiere Daten in " + path + "\n26.5% (";
    bool clicked = false;
    {
        EachProcessingT watch([&] {
            if (!clicked && Reachable(Form_TimeLine->Button_Abort, window) &&
                Message().rfind(progress, 0) == 0) {
                clicked = true;
                Form_TimeLine->Button_Abort->Click();
            }
        });
        Form_TimeLine->Button_StartExport->Click();
    }
    EXPECT_TRUE(clicked) << Message();
    EXPECT_EQ(Message().rfind(progress, 0), 0u) << Message();
    ExpectBack();
    // The 17 packets of 1/16 s (500 samples) up to the first progress point
    // and the one its pass still exports.
    const TableT table = ReadTable(path);
    EXPECT_EQ(table.rows, 18 * 500);
    EXPECT_NEAR(table.first, 0.0, 1e-9);
}

} // namespace
