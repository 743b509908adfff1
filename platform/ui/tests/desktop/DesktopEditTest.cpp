// Edits and memos on a real X server (Xvfb of the test's own): the caret,
// selecting with Shift and the mouse, Ctrl+A/C/X/V, the clipboard shared
// with another X program (testsupport/x11/clipboard.py through libX11), and
// scrolling to the caret.
#include "Clipboard.h"
#include "DesktopFixture.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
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
        ASSERT_TRUE(PumpUntilHandled()) << keys;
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
        const int x =
            edit->Left() + 3 +
            TextMeasurer::Instance().TextWidth(edit->Font(), edit->Text().SubString(1, place));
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
    // Pictures of the window as it draws over more than a blink: the caret
    // after "Ab" is on in some, off in others, each as the form's picture
    // shows it.
    bool on = false, off = false;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((!on || !off) && std::chrono::steady_clock::now() < until) {
        const int drawn = TDesktop::DrawCount(form_);
        PumpUntil([&] { return TDesktop::DrawCount(form_) > drawn; });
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
        return std::to_string(
            first_->Left() + 3 +
            TextMeasurer::Instance().TextWidth(first_->Font(), first_->Text().SubString(1, place)));
    };
    const std::string y = std::to_string(first_->Top() + 12);
    RunXCommand("xdotool mousemove --window " + Id() + " " + xAt(5) + " " + y + " mousedown 1");
    ASSERT_TRUE(PumpUntilHandled());
    RunXCommand("xdotool mousemove --window " + Id() + " " + xAt(3) + " " + y);
    ASSERT_TRUE(PumpUntilHandled());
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

// The same edits with the keys of a person, each key handled before the
// next is pressed (the form previews every key).
class DesktopTextKeysTest : public DesktopEditTest {
protected:
    void SetUp() override {
        DesktopEditTest::SetUp();
        if (HasFatalFailure())
            return;
        form_->KeyPreview = true;
        form_->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
            if (key < 0x10 || key > 0x12) // not Shift, Ctrl or Alt alone
                ++keys_;
        };
    }
    // Presses the keys (X names, with modifiers as xdotool writes them)
    // one after another.
    void Press(const std::string& keys) {
        std::size_t from = 0;
        while (from < keys.size()) {
            std::size_t to = keys.find(' ', from);
            if (to == std::string::npos)
                to = keys.size();
            const std::string key = keys.substr(from, to - from);
            const int before = keys_;
            RunXCommand("xdotool key " + key);
            ASSERT_TRUE(PumpUntil([&] { return keys_ > before; })) << key << " did not arrive";
            from = to + 1;
        }
    }
    void Type(TWinControl* field, const std::string& utf8,
              const std::function<UnicodeString()>& text, const UnicodeString& want) {
        RunXCommand("xdotool type --delay 10 '" + utf8 + "'");
        ASSERT_TRUE(PumpUntil([&] { return text() == want; }))
            << UnicodeString(text()).ToUtf8() << " in " << field->Name().ToUtf8();
    }
    // Waits until the window shows what the form draws (the last change
    // may not have reached the screen yet).
    ::testing::AssertionResult ScreenShowsForm() {
        if (PumpUntil([&] {
                TBitmap picture;
                form_->PaintTo(picture);
                return bool(WindowShows(form_, picture));
            }))
            return ::testing::AssertionSuccess();
        TBitmap picture;
        form_->PaintTo(picture);
        return WindowShows(form_, picture);
    }
    int keys_ = 0;
};

TEST_F(DesktopTextKeysTest, ADoubleClickTakesAWordTabSelectsAllAndALongTextScrollsToTheCaret) {
    first_->SetText("Lager warm und trocken");
    const int word = 6; // "warm "
    const int x = first_->PlaceX(word + 2);
    RunXCommand("xdotool mousemove --window " + Id() + " " + std::to_string(first_->Left() + x) +
                " " + std::to_string(first_->Top() + 12) + " click --repeat 2 --delay 80 1");
    ASSERT_TRUE(PumpUntil([&] { return first_->SelLength() > 0; }));
    EXPECT_EQ(first_->SelText(), "warm ");
    // Tab brings the focus to the next edit with all its text selected, so
    // that what is typed replaces it.
    second_->SetText("alt");
    RunXCommand("xdotool key Tab");
    ASSERT_TRUE(PumpUntil([&] { return second_->Focused(); }));
    EXPECT_EQ(second_->SelText(), "alt");
    Type(
        second_, "neu", [&] { return second_->Text(); }, "neu");

    // Typed past the right edge, the text moves left so that the caret
    // stays inside the edit; Home brings its start back.
    second_->SetBounds(second_->Left(), second_->Top(), 90, second_->Height());
    const UnicodeString longText = "neu: Schwingung am Lager 3";
    Type(
        second_, ": Schwingung am Lager 3", [&] { return second_->Text(); }, longText);
    EXPECT_GT(second_->ScrollX(), 0);
    const int caretX = second_->PlaceX(longText.Length());
    EXPECT_GE(caretX, 3);
    EXPECT_LE(caretX, second_->Width() - 3);
    EXPECT_EQ(second_->ScrollX(),
              TextMeasurer::Instance().TextWidth(second_->Font(), longText) - (90 - 6));
    EXPECT_TRUE(ScreenShowsForm());
    Press("Home");
    EXPECT_EQ(second_->ScrollX(), 0);
    EXPECT_EQ(second_->SelStart(), 0);
    Press("ctrl+Right ctrl+Right shift+ctrl+Right");
    EXPECT_EQ(second_->SelText(), "am ");
}

// A memo takes lines, moves and selects across them with the keys and the
// mouse, gives its text to other programs and scrolls to its caret.
TEST_F(DesktopTextKeysTest, AMemoTakesLinesSelectsAcrossThemAndScrollsToItsCaret) {
    auto* memo = PlaceControl<TMemo>(form_, form_, "Notes", 20, 130, 240, 0);
    const int h = memo->RowHeight();
    memo->SetBounds(20, 130, 240, 4 + 3 * h);
    ASSERT_EQ(memo->VisibleRows(), 3);
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    RunXCommand("xdotool mousemove --window " + Id() + " " + std::to_string(memo->Left() + 30) +
                " " + std::to_string(memo->Top() + 6) + " click 1");
    ASSERT_TRUE(PumpUntil([&] { return memo->Focused(); }));
    // The empty memo's caret blinks at its first place.
    const std::uint32_t ink = PixelOf(memo->Font().Color);
    ASSERT_TRUE(PumpUntil([&] {
        TBitmap shown;
        form_->PaintTo(shown);
        for (int y = memo->Top() + 4; y < memo->Top() + h; ++y)
            if ((shown.Data()[static_cast<size_t>(y) * shown.Width() + memo->Left() + 3] &
                 0xFFFFFF) != ink)
                return false;
        return true;
    }));
    auto text = [&] { return memo->Text(); };
    Type(memo, "Lager warm", text, "Lager warm");
    Press("Return");
    Type(memo, "zweite Zeile", text, "Lager warm\r\nzweite Zeile");
    EXPECT_EQ(memo->Lines.Count(), 2);
    EXPECT_GE(changes, 23);

    // Up keeps to the caret's column as near as the row allows; Shift with
    // Down selects over the line break.
    Press("Home Up shift+Down");
    EXPECT_EQ(memo->SelText(), "Lager warm\r\n");
    // The selection shows highlighted in the memo's first row, on the
    // screen as in the picture.
    EXPECT_TRUE(ScreenShowsForm());
    TBitmap picture;
    form_->PaintTo(picture);
    int highlighted = 0;
    const int rowWidth = TextMeasurer::Instance().TextWidth(memo->Font(), "Lager warm");
    for (int y = memo->Top() + 3; y < memo->Top() + 2 + h - 1; ++y)
        for (int x = memo->Left() + 3; x < memo->Left() + 3 + rowWidth; ++x)
            highlighted += (picture.Data()[static_cast<size_t>(y) * picture.Width() + x] &
                            0xFFFFFF) == PixelOf(clHighlight);
    EXPECT_GT(highlighted, rowWidth * (h - 3) / 2);
    Press("ctrl+c");
    int status = -1;
    EXPECT_EQ(RunWhilePumping(ClipboardScript() + " get", &status), "Lager warm\r\n");
    // An edit takes the first line of it only.
    ClickInto(first_);
    Press("End ctrl+v");
    EXPECT_EQ(first_->Text(), "Lager warm");

    // Back in the memo: a double click takes the word "Zeile"; the text
    // pasted over it keeps its lines.
    const TPoint word = memo->PlacePoint(memo->Text().Length() - 2);
    RunXCommand("xdotool mousemove --window " + Id() + " " + std::to_string(memo->Left() + word.X) +
                " " + std::to_string(memo->Top() + word.Y + h / 2) +
                " click --repeat 2 --delay 80 1");
    ASSERT_TRUE(PumpUntil([&] { return memo->SelText() == "Zeile"; })) << memo->SelText();
    Press("ctrl+v");
    EXPECT_EQ(memo->Text(), "Lager warm\r\nzweite Lager warm\r\n");
    EXPECT_EQ(memo->Lines.Count(), 3);

    // Lines typed below the last row shown scroll the memo so that the
    // caret's row is its last; Ctrl+Home goes back to the start and the
    // first row, Page Down a page of rows on.
    Press("ctrl+End Return");
    Type(memo, "vier", text, "Lager warm\r\nzweite Lager warm\r\n\r\nvier");
    ASSERT_EQ(memo->Rows().size(), 4u);
    EXPECT_EQ(memo->TopRow(), 1);
    EXPECT_TRUE(ScreenShowsForm());
    Press("ctrl+Home");
    EXPECT_EQ(memo->TopRow(), 0);
    EXPECT_EQ(memo->SelStart(), 0);
    Press("Next");
    EXPECT_EQ(memo->SelStart(), memo->Rows()[3].start);
    EXPECT_EQ(memo->TopRow(), 1);
    // Backspace at a line's start joins it to the line before.
    Press("BackSpace");
    EXPECT_EQ(memo->Text(), "Lager warm\r\nzweite Lager warm\r\nvier");
    // A read-only memo still moves and selects, and copies, but keeps its
    // text.
    memo->ReadOnly = true;
    Press("ctrl+Home shift+ctrl+Right ctrl+x Delete BackSpace");
    EXPECT_EQ(memo->SelText(), "Lager ");
    EXPECT_EQ(memo->Text(), "Lager warm\r\nzweite Lager warm\r\nvier");
    EXPECT_EQ(RunWhilePumping(ClipboardScript() + " get", &status), "Lager ");
}

} // namespace
