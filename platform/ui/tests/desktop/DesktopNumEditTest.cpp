// The number field on a real X server (Xvfb of the test's own), driven with
// xdotool as a person does: a click into it, a number typed, Tab to leave.
#include "DesktopFixture.h"
#include "StdCtrls.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DesktopNumEditTest : public DesktopFormTestT {
protected:
    DesktopNumEditTest() : DesktopFormTestT("", "Messplatz Zahlen", 40, 30, 300, 160) {}
};

TEST_F(DesktopNumEditTest, ANumberTypedIntoTheFieldIsItsValueOnceTabLeavesIt) {
    auto* gain = PlaceControl<VAzNumEdit>(form_, form_, "Gain", 20, 20, 120, 22);
    gain->SetDecimals(2);
    gain->SetupValues(100, 3.12, 0);
    auto* next = PlaceControl<TButton>(form_, form_, "Apply", 20, 60, 100, 26);
    int changes = 0, exits = 0;
    bool changedAtExit = false;
    gain->OnChange = [&](TObject*) { ++changes; };
    gain->OnExit = [&](TObject*) {
        ++exits;
        changedAtExit = gain->Changed();
    };
    ShowAndDraw();
    const std::string id = Id();

    // A click focuses the field; what is typed replaces its text.
    RunXCommand("xdotool mousemove --window " + id + " 60 31 click 1");
    ASSERT_TRUE(PumpUntil([&] { return gain->Focused(); }));
    RunXCommand("xdotool type --window " + id + " --delay 30 55.5");
    ASSERT_TRUE(PumpUntil([&] { return gain->Text() == "55.5"; }))
        << "text: " << gain->Text().ToUtf8();
    EXPECT_GE(changes, 1);
    // Tab leaves it: the value is committed before OnExit asks for it.
    RunXCommand("xdotool key --window " + id + " Tab");
    ASSERT_TRUE(PumpUntil([&] { return next->Focused(); }));
    EXPECT_DOUBLE_EQ(gain->Value(), 55.5);
    EXPECT_EQ(gain->Text(), "55.50");
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(changedAtExit);

    // Back with Shift+Tab: a number too large, one digit taken back with
    // backspace, is clamped when Tab leaves.
    RunXCommand("xdotool key --window " + id + " shift+Tab");
    ASSERT_TRUE(PumpUntil([&] { return gain->Focused(); }));
    RunXCommand("xdotool type --window " + id + " --delay 30 2509");
    RunXCommand("xdotool key --window " + id + " BackSpace");
    ASSERT_TRUE(PumpUntil([&] { return gain->Text() == "250"; }))
        << "text: " << gain->Text().ToUtf8();
    RunXCommand("xdotool key --window " + id + " Tab");
    ASSERT_TRUE(PumpUntil([&] { return next->Focused(); }));
    EXPECT_DOUBLE_EQ(gain->Value(), 100.0);
    EXPECT_EQ(gain->Text(), "100.00");

    // Escape gives back the value the field had when the focus came.
    RunXCommand("xdotool key --window " + id + " shift+Tab");
    ASSERT_TRUE(PumpUntil([&] { return gain->Focused(); }));
    RunXCommand("xdotool type --window " + id + " --delay 30 7");
    ASSERT_TRUE(PumpUntil([&] { return gain->Text() == "7"; }));
    RunXCommand("xdotool key --window " + id + " Escape");
    ASSERT_TRUE(PumpUntil([&] { return gain->Text() == "100.00"; }))
        << "text: " << gain->Text().ToUtf8();
    EXPECT_DOUBLE_EQ(gain->Value(), 100.0);
}

} // namespace
