// Edits on a real X server (Xvfb of the test's own): the caret, selecting
// with Shift and the mouse, Ctrl+A/C/X/V, and the clipboard shared with
// another X program (testsupport/x11/clipboard.py through libX11).
#include "Clipboard.h"
#include "DesktopFixture.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace {

std::string ClipboardScript() {
    return std::string("/usr/bin/python3 ") + PX_TESTSUPPORT_DIR + "/x11/clipboard.py";
}

class DesktopEditTest : public DesktopFormTestT {
protected:
    DesktopEditTest() : DesktopFormTestT("EditProbe", "Eingaben", 40, 30, 400, 200) {}
    void SetUp() override {
        Clipboard()->Reset();
        DesktopFormTestT::SetUp();
        if (HasFatalFailure())
            return;
        first_ = PlaceControl<TEdit>(form_, form_, "FirstEdit", 20, 30, 240, 24);
        second_ = PlaceControl<TEdit>(form_, form_, "SecondEdit", 20, 100, 240, 24);
        ShowAndDraw();
    }
    void TearDown() override {
        DesktopFormTestT::TearDown();
        Clipboard()->Reset();
    }

    // A click into the edit, at its left end, and the focus there.
    void ClickInto(TEdit* edit) {
        RunXCommand("xdotool mousemove --window " + Id() + " " + std::to_string(edit->Left() + 4) +
                    " " + std::to_string(edit->Top() + 12) + " click 1");
        ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    }
    void Keys(const std::string& keys) {
        RunXCommand("xdotool key --delay 20 " + keys);
        Settle();
    }
    // Runs a command of another X program while this one's loop answers
    // the server (the clipboard's owner must hand its text over).
    std::string RunWhilePumping(const std::string& command, int* status) {
        auto run = std::async(std::launch::async, [&] { return RunXCommand(command, status); });
        while (run.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            ProcessMessages();
        return run.get();
    }
    // The edit's caret column in the picture: x of the place between
    // characters, whether each of its middle rows has the colour.
    static bool ColumnIs(const TBitmap& picture, const TEdit* edit, int place, TColor colour) {
        const int x = edit->Left() + 3 +
                      TextMeasurer::Instance().TextWidth(edit->Font(),
                                                         edit->Text().SubString(1, place));
        const std::uint32_t want = PixelOf(colour);
        for (int y = edit->Top() + 8; y < edit->Top() + 16; ++y)
            if ((picture.Data()[static_cast<size_t>(y) * picture.Width() + x] & 0xFFFFFF) != want)
                return false;
        return true;
    }
    TEdit* first_ = nullptr;
    TEdit* second_ = nullptr;
};

TEST_F(DesktopEditTest, ShiftLeftSelectsCtrlCCopiesForOtherProgramsAndCtrlVPastesIt) {
    ClickInto(first_);
    RunXCommand("xdotool type --delay 10 'Messwert 12'");
    ASSERT_TRUE(PumpUntil([&] { return first_->Text() == "Messwert 12"; }));
    Keys("shift+Left shift+Left shift+Left shift+Right");
    EXPECT_EQ(first_->SelText(), "12");
    EXPECT_EQ(first_->SelStart(), 9);
    // The selection shows highlighted on the screen as in the picture.
    TBitmap picture;
    first_->PaintTo(picture);
    const TRect sel{3 + TextMeasurer::Instance().TextWidth(first_->Font(), "Messwert "), 6,
                    3 + TextMeasurer::Instance().TextWidth(first_->Font(), "Messwert 12"), 18};
    int highlighted = 0;
    for (int y = sel.Top; y < sel.Bottom; ++y)
        for (int x = sel.Left; x < sel.Right; ++x)
            highlighted += (picture.Data()[static_cast<size_t>(y) * picture.Width() + x] &
                            0xFFFFFF) == PixelOf(clHighlight);
    EXPECT_GT(highlighted, (sel.Right - sel.Left) * (sel.Bottom - sel.Top) / 2);
    form_->PaintTo(picture);
    EXPECT_TRUE(WindowShows(form_, picture));

    Keys("ctrl+c");
    EXPECT_EQ(Clipboard()->AsText(), "12");
    int status = -1;
    EXPECT_EQ(RunWhilePumping(ClipboardScript() + " get", &status), "12");
    EXPECT_EQ(status, 0);

    ClickInto(second_);
    Keys("ctrl+v ctrl+v");
    EXPECT_EQ(second_->Text(), "1212");
    EXPECT_TRUE(second_->Modified);

    // Cut: the first edit's whole text goes to the clipboard.
    ClickInto(first_);
    Keys("End shift+Home ctrl+x");
    EXPECT_EQ(first_->Text(), "");
    EXPECT_EQ(RunWhilePumping(ClipboardScript() + " get", &status), "Messwert 12");
}

TEST_F(DesktopEditTest, TextAnotherProgramCopiedPastesAndCtrlAReplacesTheWholeText) {
    first_->SetText("alt");
    int status = -1;
    // The other program holds the clipboard until this one takes it back.
    auto other = std::async(std::launch::async, [&] {
        return RunXCommand(ClipboardScript() + " set 'Außen 42 °C' 10", &status);
    });
    ASSERT_TRUE(PumpUntil([] { return Clipboard()->AsText() == "Außen 42 °C"; }))
        << Clipboard()->AsText().ToUtf8();
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    ClickInto(first_);
    Keys("ctrl+a ctrl+v");
    EXPECT_EQ(first_->Text(), "Außen 42 °C");
    // A read-only edit takes no paste; a limited one takes what fits.
    second_->MaxLength = 5;
    ClickInto(second_);
    Keys("ctrl+v");
    EXPECT_EQ(second_->Text(), "Außen");
    second_->ReadOnly = true;
    Keys("ctrl+a ctrl+v");
    EXPECT_EQ(second_->Text(), "Außen");
    // Copying here takes the clipboard back: the other program lets go.
    Keys("ctrl+c");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (other.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < until)
        ProcessMessages();
    ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(other.get(), "ready\n");
    EXPECT_EQ(Clipboard()->AsText(), "Außen");
}

TEST_F(DesktopEditTest, TheFocusedEditsCaretBlinksAtTheInsertPlaceAndHeadlessPicturesShowNone) {
    first_->Font().Color = clBlue;
    second_->Font().Color = clBlue;
    first_->SetText("Ab");
    second_->SetText("Ab");
    ClickInto(first_);
    Keys("End");
    // Pictures of the window over more than a blink: the caret after "Ab"
    // is on in some, off in others, each as the form's picture shows it.
    bool on = false, off = false;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while ((!on || !off) && std::chrono::steady_clock::now() < until) {
        PumpUntil([] { return false; }, 60);
        TBitmap picture;
        form_->PaintTo(picture);
        ASSERT_TRUE(WindowShows(form_, picture));
        const bool caret = ColumnIs(picture, first_, 2, clBlue);
        (caret ? on : off) = true;
        if (caret) {
            // The edit without the focus shows no caret.
            EXPECT_TRUE(ColumnIs(picture, second_, 2, clWindow));
        } else {
            EXPECT_TRUE(ColumnIs(picture, first_, 2, clWindow));
        }
    }
    EXPECT_TRUE(on);
    EXPECT_TRUE(off);
    // Left moves it one place; a key shows it at once.
    Keys("Left");
    TBitmap moved;
    form_->PaintTo(moved);
    EXPECT_TRUE(ColumnIs(moved, first_, 1, clBlue));
    // Headless again, the focused edit's picture has no caret and no
    // selection.
    first_->SelectAll();
    TDesktop::Stop();
    TBitmap headless;
    form_->PaintTo(headless);
    EXPECT_TRUE(ColumnIs(headless, first_, 2, clWindow));
    int highlighted = 0;
    for (std::uint32_t p : headless.Data())
        highlighted += (p & 0xFFFFFF) == PixelOf(clHighlight);
    EXPECT_EQ(highlighted, 0);
}

TEST_F(DesktopEditTest, ADragOfTheMouseSelectsAndShiftArrowsExtendFromThere) {
    first_->SetText("Messwert");
    auto xAt = [&](int place) {
        return std::to_string(first_->Left() + 3 +
                              TextMeasurer::Instance().TextWidth(first_->Font(),
                                                                 first_->Text().SubString(1, place)));
    };
    const std::string y = std::to_string(first_->Top() + 12);
    RunXCommand("xdotool mousemove --window " + Id() + " " + xAt(5) + " " + y + " mousedown 1");
    Settle();
    RunXCommand("xdotool mousemove --window " + Id() + " " + xAt(3) + " " + y);
    Settle();
    RunXCommand("xdotool mousemove --window " + Id() + " " + xAt(1) + " " + y + " mouseup 1");
    ASSERT_TRUE(PumpUntil([&] { return first_->SelLength() == 4; })) << first_->SelLength();
    EXPECT_TRUE(first_->Focused());
    EXPECT_EQ(first_->SelText(), "essw");
    // The caret is where the drag ended: Shift+Left grows the selection
    // there, Shift+End turns it over past the press.
    Keys("shift+Left");
    EXPECT_EQ(first_->SelText(), "Messw");
    Keys("shift+End");
    EXPECT_EQ(first_->SelText(), "ert");
    Keys("Left");
    EXPECT_EQ(first_->SelLength(), 0);
    EXPECT_EQ(first_->SelStart(), 5);
}

} // namespace
