// The replay program walked through on a desktop as a person works with it:
// its demo (the recording of two front ends and a meter per recorded
// channel) in this process on an X server of the test's own under a real
// window manager (openbox), driven with the mouse and the keyboard through
// xdotool. The timeline played and paused from the main window; every meter
// with its settings opened, a setting changed by mouse and one by keyboard,
// switched off and on, its value checked against the recorded sines while
// the recording plays, and closed; one span exported as text through the
// main window's export, the file dialog answered by typing, and the file
// read back by numpy; the main window closed last, which ends the program
// with status 0. One program start; the clock runs only while the recording
// plays.
#include "DesktopWalk.h"
#include "ReplayDemoRunFixture.h"
#include "replayprogram.h"

#include "CheckLst.h"
#include "CommandOutput.h"
#include "Dialogs.h"
#include "StdCtrls.h"
#include "VAZInstrument.h"
#include "insmanager.h"
#include "korvelmain.h"
#include "timelinereplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// (The leak check's suppressions of this executable are in
// ReplayDesktopExportTest.cpp.)

namespace {

// The recorded sine of channel 0 or 1 behind a Butterworth low-pass of
// order 3 at fmax (0: none): its RMS acceleration in m/s².
double SineRms(int channel, double fmax) {
    const ReplayDemoSineT& sine = ReplayDemoSines[channel];
    const double gain = fmax > 0 ? 1 / std::sqrt(1 + std::pow(sine.hz / fmax, 6)) : 1.0;
    return sine.peakMV / ReplayDemoSensitivity / std::sqrt(2.0) * gain;
}

class ReplayWalkthroughTest : public replay_demo_run::ReplayDemoRunFixtureT {
protected:
    ReplayWalkthroughTest() : ReplayDemoRunFixtureT("replaywalk") {}

    void SetUp() override {
        ReplayDemoRunFixtureT::SetUp();
        if (HasFatalFailure())
            return;
        // A recording long enough for every step that plays it.
        ASSERT_EQ(WriteReplayDemoRecording(UnicodeString(Config() + "/ReplayDemo.hvk"), 30), 0);
        FreeStreamKeys();
        KeepXLibrariesLoaded();
        try {
            server_ = std::make_unique<XServerT>(1920, 1080);
            manager_ = std::make_unique<WindowManagerT>();
        } catch (const std::exception& e) {
            failure_ = e.what();
        }
    }
    void TearDown() override {
        TDesktop::Stop();
        manager_.reset();
        server_.reset();
        ReplayDemoRunFixtureT::TearDown();
    }

    TForm_Korvel_RT* Main() const {
        return dynamic_cast<TForm_Korvel_RT*>(Application->MainForm());
    }
    static bool Listed(const TForm* form) {
        for (TComInstrument* f : Form_InsManager->GetInstrumentForms())
            if (f == form)
                return true;
        return false;
    }
    // The timeline's play button: plays or pauses (true once it does).
    bool PlayOrPause(int state) {
        walk.ClickMiddle(Main(), Form_TimeLine->VrMediaButton_Play);
        return walk.Until([state] { return Form_TimeLine->GetState() == state; });
    }

    void Walk();
    void WalkMeters();
    void WalkExport();

    ScopedEnvT noClick{"PX_CLICK", nullptr};
    ScopedEnvT noExitAfter{"PX_EXIT_AFTER", nullptr};
    std::unique_ptr<XServerT> server_;
    std::unique_ptr<WindowManagerT> manager_;
    std::string failure_;
    DesktopWalkT walk{*clock};
};

void ReplayWalkthroughTest::WalkMeters() {
    // The meters of the R5's and then the Q7's channels 0 and 1, in the
    // workspace's order; each recorded channel carries its sine.
    std::vector<TForm_VAZInstrument*> meters;
    for (TComInstrument* f : Form_InsManager->GetInstrumentForms())
        meters.push_back(dynamic_cast<TForm_VAZInstrument*>(f));
    ASSERT_EQ(meters.size(), 4u);
    // By mouse acceleration in place of velocity; by keyboard the upper
    // corner at 60 Hz, below the 80 Hz sine and above the 50 Hz one.
    for (size_t i = 0; i < meters.size(); ++i) {
        TForm_VAZInstrument* meter = meters[i];
        SCOPED_TRACE(meter->Caption().ToUtf8());
        ASSERT_TRUE(walk.Raise(meter));
        auto* settings = Control<TButton>(meter, {"Button_Settings"});
        auto* measurand = Control<TComboBox>(meter, {"ComboBox_Measurand"});
        auto* fmax = Control<TWinControl>(meter, {"VrNumEdit_fmax"});
        auto* power = Control<TControl>(meter, {"VrPowerButton_Start"});
        ASSERT_TRUE(settings && measurand && fmax && power);
        walk.ClickMiddle(meter, settings);
        ASSERT_TRUE(walk.Until([&] { return meter->Expanded; }));
        ASSERT_TRUE(walk.Choose(meter, measurand, 0));
        EXPECT_EQ(Control<TLabel>(meter, {"Label_Unit"})->Caption(), "m/s²");
        ASSERT_TRUE(walk.Type(meter, fmax, "60"));
        ASSERT_TRUE(walk.Until([&] { return fmax->Text() == "60.000"; }));
        // Off and on again by its button.
        const bool on = meter->SwitchedOn;
        walk.ClickMiddle(meter, power);
        ASSERT_TRUE(walk.Until([&] { return meter->SwitchedOn != on; }));
        if (!meter->SwitchedOn) {
            walk.ClickMiddle(meter, power);
            ASSERT_TRUE(walk.Until([&] { return meter->SwitchedOn; }));
        }
    }

    // Played, every meter shows its channel's sine behind the low-pass.
    ASSERT_TRUE(walk.Raise(Main()));
    ASSERT_TRUE(PlayOrPause(ReplayTimelineT::stNormal));
    auto shows = [&](size_t i) {
        return Near(ShownNumber(Control<TLabel>(meters[i], {"Label_Messwert"})->Caption()),
                    SineRms(static_cast<int>(i % 2), 60), 0.005);
    };
    EXPECT_TRUE(walk.Measure([&] { return shows(0) && shows(1) && shows(2) && shows(3); }, 6000));
    for (size_t i = 0; i < meters.size(); ++i)
        EXPECT_TRUE(shows(i)) << meters[i]->Caption().ToUtf8();
    ASSERT_TRUE(PlayOrPause(ReplayTimelineT::stPaused));

    for (TForm_VAZInstrument* meter : meters) {
        SCOPED_TRACE(meter->Caption().ToUtf8());
        EXPECT_TRUE(walk.Close(meter));
        EXPECT_TRUE(walk.Until([&] { return !Listed(meter); }));
    }
}

void ReplayWalkthroughTest::WalkExport() {
    // One second of the recording as text: the page "Navigator" by its tab,
    // the button "Export" and its menu's "Export Text (ACh)", every channel
    // ticked, "Start Export", the file named by typing into the dialog.
    TForm_Korvel_RT* main = Main();
    ASSERT_TRUE(walk.Raise(main));
    Form_TimeLine->Chart_TimeLine->BottomAxis()->SetMinMax(2.0 / 86400.0, 3.0 / 86400.0);
    ASSERT_TRUE(walk.Tab(main, Form_TimeLine->PageControl1, Form_TimeLine->TabSheet_Grafik));
    walk.ClickMiddle(main, Form_TimeLine->BitBtn_Export);
    ASSERT_TRUE(walk.Until([] { return TDesktop::PopupWindowId() != 0; })) << "no menu";
    // The menu's second row (22 pixels a row below a 2-pixel frame).
    RunXCommand("xdotool mousemove --window " + std::to_string(TDesktop::PopupWindowId()) + " 40 " +
                std::to_string(2 + 22 + 11) + " click 1");
    ASSERT_TRUE(walk.Until([] { return Form_TimeLine->GroupBox_ExportChannelChoice->Showing(); }));
    EXPECT_EQ(Form_TimeLine->exportItem, Form_TimeLine->MenuItem_ExportText);
    TCheckListBox* channels = Form_TimeLine->CheckListBox_ExportChannels;
    ASSERT_EQ(channels->Items()->Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(channels->Checked(i));

    // The file dialog's own loop runs while "Start Export" waits for it: a
    // timer types the path into it once it shows.
    const std::string path = tmp.file("span.txt");
    bool typed = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    TWindowTimer answer;
    answer.SetInterval(20);
    answer.OnTimer = [&](TWindowTimer* timer) {
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TForm* f = Screen->Forms(i);
            if (!f->Visible() || f->Name().Pos("Desktop") != 1 || TDesktop::DrawCount(f) == 0)
                continue;
            timer->SetEnabled(false);
            typed = true;
            RunXCommand("xdotool windowfocus --sync " + WindowIdOf(f) + " type --delay 10 '" +
                        path + "'");
            RunXCommand("xdotool key Return");
            return;
        }
        // A dialog that never shows is cancelled, so the test fails
        // instead of hanging.
        if (std::chrono::steady_clock::now() > until)
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (Screen->Forms(i)->Name().Pos("Desktop") == 1)
                    Screen->Forms(i)->SetModalResult(mrCancel);
    };
    answer.SetEnabled(true);
    walk.ClickMiddle(main, Form_TimeLine->Button_StartExport);
    const std::string done = "Daten für 1 Sekunden in Datei " + path + " geschrieben.";
    ASSERT_TRUE(walk.Until(
        [&] { return Form_TimeLine->Label_ErrorMessage->Caption().ToUtf8() == done; }, 60))
        << Form_TimeLine->Label_ErrorMessage->Caption().ToUtf8();
    EXPECT_TRUE(typed);
    EXPECT_FALSE(Form_TimeLine->GroupBox_ExportChannelChoice->Visible());

    // numpy's view of the file: the time and the four channels, the second
    // from 2 s at the recording's rate, each channel's RMS that of its sine
    // (in the recorded unit, m/s²).
    std::istringstream out(CommandOutput(
        "/usr/bin/python3 -c \"import sys, numpy as np; "
        "a = np.loadtxt(sys.argv[1], delimiter='\\t', skiprows=2, usecols=range(5), ndmin=2, "
        "encoding='latin-1'); print(len(a), '%.9f' % a[0, 0], "
        "' '.join('%.6f' % np.sqrt(np.mean(a[:, k] ** 2)) for k in range(1, 5)))\" " +
        path));
    int rows = 0;
    double first = -1;
    std::vector<double> rms(4, std::nan(""));
    out >> rows >> first >> rms[0] >> rms[1] >> rms[2] >> rms[3];
    EXPECT_EQ(rows, 8000);
    EXPECT_DOUBLE_EQ(first, 2.0);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(Near(rms[k], SineRms(k % 2, 0), 0.002)) << "channel " << k;
}

void ReplayWalkthroughTest::Walk() {
    // The start timers open the workspace and its recording; every window
    // shows.
    ASSERT_TRUE(walk.Measure(
        [] {
            if (!Form_InsManager || Form_InsManager->GetInstrumentForms().size() < 4 ||
                !Form_TimeLine || !Form_TimeLine->IsRecordingOpen())
                return false;
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (Screen->Forms(i)->Visible() && TDesktop::DrawCount(Screen->Forms(i)) == 0)
                    return false;
            return true;
        },
        5000, 10));
    WalkMeters();
    if (HasFatalFailure())
        return;
    WalkExport();
}

TEST_F(ReplayWalkthroughTest, TheMetersAndTheExportAnswerTheMouseAndTheKeyboard) {
    ASSERT_TRUE(server_ && manager_) << failure_;
    TTimer probe(nullptr);
    probe.SetInterval(1);
    bool walked = false;
    probe.OnTimer = [&](TObject*) {
        probe.SetEnabled(false);
        Walk();
        walked = true;
        // Closing the main window ends the program.
        if (TForm_Korvel_RT* main = Main()) {
            if (!HasFailure())
                EXPECT_TRUE(CloseXWindow(TDesktop::WindowId(main)));
            else
                main->Close();
        }
    };
    probe.SetEnabled(true);
    KorvelStartT start;
    start.ProgramDir = UnicodeString(Prog());
    start.StartDisplay = TDesktop::Start;
    EXPECT_EQ(RunKorvelReplay(start), 0);
    EXPECT_TRUE(walked);
}

} // namespace
