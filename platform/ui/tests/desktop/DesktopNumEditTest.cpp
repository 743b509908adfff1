// The number field on a real X server (Xvfb of the test's own), driven with
// xdotool as a person does: a click into it, a number typed, Tab to leave.
#include "Desktop.h"
#include "StdCtrls.h"
#include "Vr.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <functional>
#include <thread>

namespace {

bool SettledWithin(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        ProcessMessages();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ProcessMessages();
    return done();
}

TEST(DesktopNumEditTest, ANumberTypedIntoTheFieldIsItsValueOnceTabLeavesIt) {
    for (const char* lib :
         {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2",
          "libXfixes.so.3", "libXss.so.1", "libxkbcommon.so.0", "libdbus-1.so.3"})
        dlopen(lib, RTLD_NOW | RTLD_NODELETE);
    std::unique_ptr<XServerT> server;
    try {
        server = std::make_unique<XServerT>();
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    ASSERT_TRUE(TDesktop::Start()) << "the desktop did not open on " << server->Display();
    auto form = std::make_unique<TForm>(nullptr);
    form->SetCaption("Messplatz Zahlen");
    form->SetBounds(40, 30, 300, 160);
    auto* gain = PlaceControl<VAzNumEdit>(form.get(), form.get(), "Gain", 20, 20, 120, 22);
    gain->SetDecimals(2);
    gain->SetupValues(100, 3.12, 0);
    auto* next = PlaceControl<TButton>(form.get(), form.get(), "Apply", 20, 60, 100, 26);
    int changes = 0, exits = 0;
    bool changedAtExit = false;
    gain->OnChange = [&](TObject*) { ++changes; };
    gain->OnExit = [&](TObject*) {
        ++exits;
        changedAtExit = gain->Changed();
    };
    form->Show();
    ASSERT_TRUE(SettledWithin([&] { return TDesktop::DrawCount(form.get()) > 0; }));
    const std::string id = std::to_string(TDesktop::WindowId(form.get()));
    ASSERT_EQ(RunXCommand("xdotool windowfocus --sync " + id + " 2>&1"), "");

    // A click focuses the field; what is typed replaces its text.
    RunXCommand("xdotool mousemove --window " + id + " 60 31 click 1");
    ASSERT_TRUE(SettledWithin([&] { return gain->Focused(); }));
    RunXCommand("xdotool type --window " + id + " --delay 30 55.5");
    ASSERT_TRUE(SettledWithin([&] { return gain->Text() == "55.5"; }))
        << "text: " << gain->Text().ToUtf8();
    EXPECT_GE(changes, 1);
    // Tab leaves it: the value is committed before OnExit asks for it.
    RunXCommand("xdotool key --window " + id + " Tab");
    ASSERT_TRUE(SettledWithin([&] { return next->Focused(); }));
    EXPECT_DOUBLE_EQ(gain->Value(), 55.5);
    EXPECT_EQ(gain->Text(), "55.50");
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(changedAtExit);

    // Back with Shift+Tab: a number too large, one digit taken back with
    // backspace, is clamped when Tab leaves.
    RunXCommand("xdotool key --window " + id + " shift+Tab");
    ASSERT_TRUE(SettledWithin([&] { return gain->Focused(); }));
    RunXCommand("xdotool type --window " + id + " --delay 30 2509");
    RunXCommand("xdotool key --window " + id + " BackSpace");
    ASSERT_TRUE(SettledWithin([&] { return gain->Text() == "250"; }))
        << "text: " << gain->Text().ToUtf8();
    RunXCommand("xdotool key --window " + id + " Tab");
    ASSERT_TRUE(SettledWithin([&] { return next->Focused(); }));
    EXPECT_DOUBLE_EQ(gain->Value(), 100.0);
    EXPECT_EQ(gain->Text(), "100.00");

    // Escape gives back the value the field had when the focus came.
    RunXCommand("xdotool key --window " + id + " shift+Tab");
    ASSERT_TRUE(SettledWithin([&] { return gain->Focused(); }));
    RunXCommand("xdotool type --window " + id + " --delay 30 7");
    ASSERT_TRUE(SettledWithin([&] { return gain->Text() == "7"; }));
    RunXCommand("xdotool key --window " + id + " Escape");
    ASSERT_TRUE(SettledWithin([&] { return gain->Text() == "100.00"; }))
        << "text: " << gain->Text().ToUtf8();
    EXPECT_DOUBLE_EQ(gain->Value(), 100.0);

    form.reset();
    TDesktop::Stop();
}

} // namespace
