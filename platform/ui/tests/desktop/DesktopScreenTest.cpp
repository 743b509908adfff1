// Screen on the desktop tells the size of the display (a real X server of
// the test's own, smaller than the headless screen), so that a form placed
// by the screen's size shows on it; after the desktop stops Screen is as
// before.
#include "DesktopFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(DesktopScreenTest, ScreenHasTheDisplaysSizeWhileTheDesktopRuns) {
    KeepXLibrariesLoaded();
    std::unique_ptr<XServerT> server;
    try {
        server = std::make_unique<XServerT>(1024, 768);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    const int width = Screen->Width(), height = Screen->Height();
    const TRect work = Screen->WorkAreaRect();
    ASSERT_TRUE(TDesktop::Start()) << "the desktop did not open on " << server->Display();
    EXPECT_EQ(Screen->Width(), 1024);
    EXPECT_EQ(Screen->Height(), 768);
    const TRect area = Screen->WorkAreaRect();
    EXPECT_GE(area.Left, 0);
    EXPECT_GE(area.Top, 0);
    EXPECT_LE(area.Right, 1024);
    EXPECT_LE(area.Bottom, 768);
    EXPECT_GT(area.Width(), 0);
    EXPECT_GT(area.Height(), 0);

    // A form put at the screen's bottom right corner by its size shows
    // there, wholly on the display.
    auto* form = new TForm(nullptr);
    form->SetCaption("Messplatz Ecke");
    form->SetBounds(Screen->Width() - 300, Screen->Height() - 200, 300, 200);
    form->Show();
    PumpUntil([form] { return TDesktop::DrawCount(form) > 0; });
    ASSERT_NE(TDesktop::WindowId(form), 0u);
    const std::string info =
        RunXCommand("xwininfo -id " + std::to_string(TDesktop::WindowId(form)));
    EXPECT_NE(info.find("Absolute upper-left X:  724"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left Y:  568"), std::string::npos) << info;
    EXPECT_TRUE(ReadXWindow(TDesktop::WindowId(form)).has_value());
    delete form;

    TDesktop::Stop();
    EXPECT_EQ(Screen->Width(), width);
    EXPECT_EQ(Screen->Height(), height);
    EXPECT_EQ(Screen->WorkAreaRect().Left, work.Left);
    EXPECT_EQ(Screen->WorkAreaRect().Bottom, work.Bottom);
}

} // namespace
