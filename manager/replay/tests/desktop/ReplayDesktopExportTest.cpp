// The replay main window on a real X server of the test's own, its export
// driven from outside as a person does it with the mouse: the button
// "Export" and its menu, the channel choice over the timeline, "Start
// Export", "Abbruch" while it runs and "Abbrechen"; the file read back by
// numpy.
#include "DesktopFixture.h"
#include "KorvelReplayFixture.h"

#include "CheckLst.h"
#include "CommandOutput.h"
#include "ReplayDemoRecording.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

// The session-bus library that SDL loads keeps its connection's
// allocations until the process ends; nothing else is let through.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

namespace fs = std::filesystem;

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

class ReplayDesktopExportTest : public replay_test::KorvelReplayTest {
protected:
    static void SetUpTestSuite() {
        KeepXLibrariesLoaded();
        try {
            server_ = new XServerT(1920, 1080);
        } catch (const std::exception& e) {
            failure_ = e.what();
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        KorvelReplayTest::SetUp();
        ASSERT_TRUE(server_) << failure_;
        ASSERT_TRUE(TDesktop::Start()) << "the desktop did not open on " << server_->Display();
    }
    void TearDown() override {
        KorvelReplayTest::TearDown();
        TDesktop::Stop();
    }

    // The window on the screen with a demo recording of the given seconds
    // open, the timeline on its replay page, the chart showing the span.
    void OpenShowing(int seconds, double start, double end) {
        fs::create_directories(tmp.file("data"));
        const std::string recording = tmp.file("data/rec.hvk");
        ASSERT_EQ(WriteReplayDemoRecording(UnicodeString(recording), seconds), 0);
        Start();
        Form_TimeLine->OpenFile(UnicodeString(recording));
        ASSERT_TRUE(Form_TimeLine->IsRecordingOpen());
        window->GetTimelineHost()->ShowReplayPage();
        Form_TimeLine->Chart_TimeLine->BottomAxis()->SetMinMax(start / 86400.0, end / 86400.0);
        window->Show();
        ASSERT_NE(TDesktop::WindowId(window), 0u);
        ASSERT_TRUE(PumpUntil([this] { return TDesktop::DrawCount(window) > 0; }));
        ASSERT_EQ(RunXCommand("xdotool windowfocus --sync " + WindowIdOf(window) + " 2>&1"), "");
    }
    // A click in the middle of the control.
    void Click(const TControl* control) {
        ClickInWindow(window, control, control->Width() / 2, control->Height() / 2);
    }
    // The page "Navigator" by its tab, then "Export" and the item in the
    // menu that it opens (the item's row: 22 pixels each below a 2-pixel
    // frame).
    void Choose(int row) {
        TPageControl* pages = Form_TimeLine->PageControl1;
        const TRect tab = pages->TabRect(Form_TimeLine->TabSheet_Grafik->TabIndex());
        ClickInWindow(window, pages, (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2);
        ASSERT_TRUE(
            PumpUntil([&] { return pages->ActivePage() == Form_TimeLine->TabSheet_Grafik; }));
        Click(Form_TimeLine->BitBtn_Export);
        ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; })) << "no menu";
        RunXCommand("xdotool mousemove --window " + std::to_string(TDesktop::PopupWindowId()) +
                    " 40 " + std::to_string(2 + 22 * row + 11) + " click 1");
        ASSERT_TRUE(PumpUntil([] {
            return Form_TimeLine->GroupBox_ExportChannelChoice->Showing();
        })) << "no channel choice";
    }
    std::string Message() const { return Form_TimeLine->Label_ErrorMessage->Caption().ToUtf8(); }
    // numpy's view of an analog text export (the time and the four
    // channels): its rows and its first time.
    static std::pair<int, double> ReadTable(const std::string& path) {
        std::istringstream out(CommandOutput(
            "/usr/bin/python3 -c \"import sys, numpy as np; "
            "a = np.loadtxt(sys.argv[1], delimiter='\\t', skiprows=2, usecols=range(5), ndmin=2, "
            "encoding='latin-1'); print(len(a), '%.9f' % a[0, 0])\" " +
            path));
        std::pair<int, double> t{0, -1.0};
        out >> t.first >> t.second;
        return t;
    }

    inline static XServerT* server_ = nullptr;
    inline static std::string failure_;
};

TEST_F(ReplayDesktopExportTest, AnExportIsChosenStartedAbortedAndFinishedWithTheMouse) {
    OpenShowing(4, 0.5, 1.5);
    TCheckListBox* list = Form_TimeLine->CheckListBox_ExportChannels;

    // "Export Text (ACh)": the choice with every channel ticked; the marking
    // buttons untick and tick them all.
    Choose(1);
    EXPECT_EQ(Form_TimeLine->exportItem, Form_TimeLine->MenuItem_ExportText);
    ASSERT_EQ(list->Items()->Count(), 4);
    auto ticked = [&] {
        int n = 0;
        for (int i = 0; i < list->Items()->Count(); ++i)
            n += list->Checked(i) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(ticked(), 4);
    Click(Form_TimeLine->Button_ExportNoChannels);
    ASSERT_TRUE(PumpUntil([&] { return ticked() == 0; }));
    Click(Form_TimeLine->Button_ExportAllChannels);
    ASSERT_TRUE(PumpUntil([&] { return ticked() == 4; }));

    // "Start Export" asks for the file (answered here) and writes the second
    // of the span at 8000 Hz.
    const std::string path = tmp.file("data/span.txt");
    DialogService().PushFile(UnicodeString(path));
    Click(Form_TimeLine->Button_StartExport);
    const std::string done = "Daten für 1 Sekunden in Datei " + path + " geschrieben.";
    ASSERT_TRUE(PumpUntil([&] { return Message() == done; }, 20000)) << Message();
    EXPECT_FALSE(Form_TimeLine->GroupBox_ExportChannelChoice->Visible());
    EXPECT_EQ(Form_TimeLine->GetState(), ReplayTimelineT::stPaused);
    EXPECT_EQ(ReadTable(path), std::make_pair(8000, 0.5));

    // "Abbrechen" leaves the choice without asking for a file.
    DialogService().Reset();
    Choose(1);
    Click(Form_TimeLine->Button_AbortExport);
    ASSERT_TRUE(PumpUntil([] { return !Form_TimeLine->GroupBox_ExportChannelChoice->Visible(); }));
    EXPECT_EQ(Form_TimeLine->GetState(), ReplayTimelineT::stPaused);
    EXPECT_TRUE(DialogService().Asked().empty());

    // The whole recording: at the first progress text "Abbruch" is clicked
    // on the page "Info" that it brought up, and the export ends there.
    Form_TimeLine->Chart_TimeLine->BottomAxis()->SetMinMax(0.0, 4.0 / 86400.0);
    Choose(1);
    const std::string part = tmp.file("data/part.txt");
    DialogService().PushFile(UnicodeString(part));
    bool clicked = false;
    {
        EachProcessingT watch([&] {
            if (clicked || Message().rfind("Exportiere Daten in " + part + "\n", 0) != 0)
                return;
            clicked = true;
            Click(Form_TimeLine->Button_Abort);
            PumpUntil([] { return Form_TimeLine->abortRequested; }, 10000);
        });
        Click(Form_TimeLine->Button_StartExport);
        ASSERT_TRUE(PumpUntil(
            [&] {
                return clicked && !Form_TimeLine->exportItem &&
                       !Form_TimeLine->Button_Abort->Visible();
            },
            20000))
            << Message();
    }
    EXPECT_TRUE(Form_TimeLine->abortRequested);
    EXPECT_EQ(Form_TimeLine->GetState(), ReplayTimelineT::stPaused);
    // The 17 packets of 1/16 s (500 samples) up to the first progress point
    // and the one its pass still exports.
    EXPECT_EQ(ReadTable(part), std::make_pair(18 * 500, 0.0));
}

} // namespace
