// Screen on the desktop tells the size of the display (a real X server of
// the test's own, smaller than the headless screen), so that a form placed
// by the screen's size shows on it; after the desktop stops Screen is as
// before. A window that opens or grows past the screen's edge moves back
// onto it.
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

namespace {

// The window's place on the server, as xwininfo tells it.
TPoint XPlaceOf(const TForm* form) {
    const std::string info =
        RunXCommand("xwininfo -id " + std::to_string(TDesktop::WindowId(form)));
    auto field = [&](const std::string& name) {
        const size_t at = info.find(name);
        return at == std::string::npos ? -99999 : std::stoi(info.substr(at + name.size()));
    };
    return TPoint{field("Absolute upper-left X:"), field("Absolute upper-left Y:")};
}

TEST(DesktopScreenTest, AWindowThatOpensOrGrowsPastTheScreensEdgeMovesBackOntoIt) {
    KeepXLibrariesLoaded();
    std::unique_ptr<XServerT> server;
    try {
        server = std::make_unique<XServerT>(1920, 1080);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    ASSERT_TRUE(TDesktop::Start()) << "the desktop did not open on " << server->Display();
    struct Case {
        const char* name;
        int left, top, width, height; // as the form is shown
        int grow;                     // then its height grows by this much
        int keptLeft, keptTop;        // where it then lies, by hand
    };
    const Case cases[] = {
        {"inside stays", 100, 200, 400, 300, 0, 100, 200},
        {"below the bottom moves up", 100, 655, 300, 615, 0, 100, 1080 - 615},
        {"past the right moves left", 1700, 100, 400, 300, 0, 1920 - 400, 100},
        {"past both", 1800, 900, 300, 400, 0, 1920 - 300, 1080 - 400},
        {"above and left of the screen", -50, -20, 300, 200, 0, 0, 0},
        {"growing past the bottom moves up", 200, 440, 520, 400, 430, 200, 1080 - 830},
        {"growing inside stays", 200, 100, 520, 400, 300, 200, 100},
        {"taller than the screen keeps its top on it", 10, 300, 300, 900, 400, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* form = new TForm(nullptr);
        form->SetCaption("Messplatz Rand");
        form->SetBounds(c.left, c.top, c.width, c.height);
        form->Show();
        ASSERT_TRUE(PumpUntil([form] { return TDesktop::DrawCount(form) > 0; }));
        if (c.grow != 0) {
            const int draws = TDesktop::DrawCount(form);
            form->SetHeight(c.height + c.grow);
            ASSERT_TRUE(PumpUntil([&] { return TDesktop::DrawCount(form) > draws; }));
        }
        EXPECT_EQ(form->Left(), c.keptLeft);
        EXPECT_EQ(form->Top(), c.keptTop);
        EXPECT_EQ(form->Height(), c.height + c.grow);
        const TPoint expected{c.keptLeft, c.keptTop};
        EXPECT_TRUE(PumpUntil([&] { return XPlaceOf(form) == expected; }))
            << XPlaceOf(form).X << "," << XPlaceOf(form).Y;
        delete form;
    }
    TDesktop::Stop();
}

} // namespace
