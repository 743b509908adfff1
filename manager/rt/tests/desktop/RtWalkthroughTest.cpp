// The real-time program's main window walked through on a desktop: without a
// front end the program has no instruments, so its main window is what a
// person works with, in this process on an X server of the test's own under
// a real window manager (openbox), driven with the mouse and the keyboard
// through xdotool; closing it ends the program with status 0.
#include "DesktopWalk.h"
#include "ProgramRunFixture.h"

#include "insmanager.h"
#include "korvelmain.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The session-bus library that SDL loads keeps its connection's
// allocations until the process ends; nothing else is let through.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

class RtWalkthroughTest : public program_run_test::ProgramRunFixtureT {
protected:
    RtWalkthroughTest() : ProgramRunFixtureT("rtwalk", "ConfigRT", "", {}) {}

    void SetUp() override {
        ProgramRunFixtureT::SetUp();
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
        ProgramRunFixtureT::TearDown();
    }

    TForm_Korvel_RT* Main() const {
        return dynamic_cast<TForm_Korvel_RT*>(Application->MainForm());
    }

    ScopedEnvT noExitAfter{"PX_EXIT_AFTER", nullptr};
    std::unique_ptr<XServerT> server_;
    std::unique_ptr<WindowManagerT> manager_;
    std::string failure_;
    DesktopWalkT walk{*clock};
};

TEST_F(RtWalkthroughTest, TheMainWindowAnswersTheMouseAndTheKeyboardAndItsCloseEndsTheProgram) {
    ASSERT_TRUE(server_ && manager_) << failure_;
    TTimer probe(nullptr);
    probe.SetInterval(1);
    bool walked = false;
    probe.OnTimer = [&](TObject*) {
        probe.SetEnabled(false);
        [&] {
            // The start timers run; the main window shows and takes input.
            ASSERT_TRUE(walk.Measure(
                [&] { return Main() && Main()->Enabled() && TDesktop::DrawCount(Main()) > 0; },
                5000, 10));
            TForm_Korvel_RT* main = Main();
            ASSERT_TRUE(walk.Raise(main));
            EXPECT_TRUE(Form_InsManager->GetInstrumentForms().empty());
            WalkMainWindowSettings(walk, main);
            // The real-time build's own page, of the raw data.
            walk.ClickMiddle(main, main->Button_Settings);
            ASSERT_TRUE(walk.Until([&] { return main->PageControl_Settings->Showing(); }));
            ASSERT_TRUE(main->TabSheet_RawData->TabVisible());
            ASSERT_TRUE(walk.Tab(main, main->PageControl_Settings, main->TabSheet_RawData));
            EXPECT_TRUE(main->CheckBox_OutStream->Showing());
        }();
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
    EXPECT_EQ(RunKorvelProgram(start), 0);
    EXPECT_TRUE(walked);
    EXPECT_EQ(ProgramEdition(), 0);
}

} // namespace
