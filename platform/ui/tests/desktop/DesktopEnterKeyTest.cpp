// Enter and Escape on a real X server (Xvfb of the test's own), as the
// class library's forms take them: the default and the cancel button first,
// unless a modifier is held or the focused memo makes new lines itself;
// otherwise the focused control's key handlers, Enter and Escape also as
// typed characters; and the handlers that apply a field's value on Enter by
// moving the focus away and back.
#include "DesktopFixture.h"
#include "MaskEdit.h"
#include "StdCtrls.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

class DesktopEnterKeyTest : public DesktopFormTestT {
protected:
    DesktopEnterKeyTest() : DesktopFormTestT("EnterProbe", "Messplatz Eingabe", 40, 30, 380, 240) {}

    void SetUp() override {
        DesktopFormTestT::SetUp();
        if (HasFatalFailure())
            return;
        edit_ = PlaceControl<TEdit>(form_, form_, "Edit", 20, 20, 200, 24);
        memo_ = PlaceControl<TMemo>(form_, form_, "Memo", 20, 60, 200, 50);
        note_ = PlaceControl<TMemo>(form_, form_, "Note", 20, 120, 200, 50);
        note_->WantReturns = false;
        ok_ = PlaceControl<TButton>(form_, form_, "OK", 260, 20, 90, 26);
        ok_->OnClick = [this](TObject*) { ++oks_; };
        cancel_ = PlaceControl<TButton>(form_, form_, "Cancel", 260, 60, 90, 26);
        cancel_->Cancel = true;
        cancel_->OnClick = [this](TObject*) { ++cancels_; };
        for (TWinControl* c : {static_cast<TWinControl*>(edit_), static_cast<TWinControl*>(memo_),
                               static_cast<TWinControl*>(note_)}) {
            c->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
                if (key == VK_RETURN || key == VK_ESCAPE)
                    log_ += "D" + std::to_string(key) + " ";
            };
            c->OnKeyPress = [this](TObject*, char16_t& key) {
                if (key < u' ')
                    log_ += "P" + std::to_string(static_cast<int>(key)) + " ";
            };
            c->OnKeyUp = [this](TObject*, std::uint16_t& key, TShiftState) {
                if (key == VK_RETURN || key == VK_ESCAPE)
                    log_ += "U" + std::to_string(key) + " ";
            };
        }
        // Every release of Enter or Escape reaches the focused control and,
        // first, the form: the sign that a key was handled.
        form_->KeyPreview = true;
        form_->OnKeyUp = [this](TObject*, std::uint16_t& key, TShiftState) {
            if (key == VK_RETURN || key == VK_ESCAPE)
                ++releases_;
        };
        ShowAndDraw();
    }

    TEdit* edit_ = nullptr;
    TMemo* memo_ = nullptr;
    TMemo* note_ = nullptr;
    TButton* ok_ = nullptr;
    TButton* cancel_ = nullptr;
    int oks_ = 0, cancels_ = 0, releases_ = 0;
    std::string log_;
};

TEST_F(DesktopEnterKeyTest, TheDefaultAndCancelButtonsComeFirstUnlessTheControlTakesTheKey) {
    struct Step {
        const char* what;
        // The focused control: 'e' the edit, 'm' the memo, 'n' the memo
        // without new lines.
        char focus;
        bool withDefault;
        const char* key;
        int oks, cancels;
        const char* log;
        // What the memos hold afterwards.
        const char* memo;
        const char* note;
    };
    const Step steps[] = {
        {"Enter in an edit presses the default button; the release still reaches the edit", 'e',
         true, "Return", 1, 0, "U13 ", "", ""},
        {"Shift+Enter does not", 'e', true, "shift+Return", 0, 0, "D13 P13 U13 ", "", ""},
        {"without a default button the edit's handlers have it", 'e', false, "Return", 0, 0,
         "D13 P13 U13 ", "", ""},
        {"Escape presses the cancel button", 'e', true, "Escape", 0, 1, "U27 ", "", ""},
        {"a memo makes a new line and keeps the default button out", 'm', true, "Return", 0, 0,
         "D13 P13 U13 ", "\r\n", ""},
        {"and Escape stays in it too", 'm', true, "Escape", 0, 0, "D27 P27 U27 ", "\r\n", ""},
        {"a memo without new lines leaves Enter to the default button", 'n', true, "Return", 1, 0,
         "U13 ", "\r\n", ""},
        {"or to its handlers, making no new line", 'n', false, "Return", 0, 0, "D13 P13 U13 ",
         "\r\n", ""},
        {"Ctrl+Enter makes one all the same", 'n', false, "ctrl+Return", 0, 0, "D13 P10 U13 ",
         "\r\n", "\r\n"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        TWinControl* target = s.focus == 'e'   ? static_cast<TWinControl*>(edit_)
                              : s.focus == 'm' ? static_cast<TWinControl*>(memo_)
                                               : static_cast<TWinControl*>(note_);
        ok_->Default = s.withDefault;
        target->SetFocus();
        ASSERT_TRUE(target->Focused());
        oks_ = cancels_ = 0;
        log_.clear();
        const int before = releases_;
        RunXCommand("xdotool key " + std::string(s.key));
        ASSERT_TRUE(PumpUntil([&] { return releases_ > before; })) << s.key << " was not released";
        EXPECT_EQ(oks_, s.oks);
        EXPECT_EQ(cancels_, s.cancels);
        EXPECT_EQ(log_, s.log);
        EXPECT_EQ(memo_->Text(), UnicodeString(s.memo));
        EXPECT_EQ(note_->Text(), UnicodeString(s.note));
        EXPECT_EQ(edit_->Text(), UnicodeString());
    }
}

// The fields whose value the forms take on Enter, as their handlers do it:
// the exit handling runs and the focus comes back (a masked time and a
// number field); what was typed reaches the masked places on the desktop.
TEST_F(DesktopEnterKeyTest, EnterHandlersApplyTheTypedValueOfMaskedAndNumberFields) {
    ok_->Default = false;
    auto* time = PlaceControl<TMaskEdit>(form_, form_, "Time", 20, 180, 100, 24);
    time->SetEditMask("!90:00:00;1;");
    time->SetText("00:00:00");
    auto* gain = PlaceControl<VAzNumEdit>(form_, form_, "Gain", 140, 180, 100, 24);
    gain->SetDecimals(2);
    gain->SetupValues(100, 3.12, 0);
    UnicodeString saved, appliedTime;
    double appliedGain = -1;
    int exits = 0;
    time->OnEnter = [&](TObject*) { saved = time->Text(); };
    time->OnExit = [&](TObject*) {
        ++exits;
        try {
            time->ValidateEdit();
            appliedTime = time->Text();
        } catch (const EDBEditError&) {
            time->SetText(saved);
        }
    };
    time->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
        if (key != VK_RETURN)
            return;
        ok_->SetFocus();
        time->SetFocus();
    };
    gain->OnExit = [&](TObject*) {
        ++exits;
        appliedGain = gain->Value();
    };
    gain->OnKeyUp = [&](TObject*, std::uint16_t& key, TShiftState) {
        if (key != VK_RETURN)
            return;
        ok_->SetFocus();
        gain->SetFocus();
    };

    ClickAt(time, 4, 12);
    ASSERT_TRUE(PumpUntil([&] { return time->Focused(); }));
    RunXCommand("xdotool key Home");
    RunXCommand("xdotool type --delay 20 1230");
    ASSERT_TRUE(PumpUntil([&] { return time->EditText() == "12:30:00"; }))
        << time->EditText().ToUtf8();
    RunXCommand("xdotool key Return");
    ASSERT_TRUE(PumpUntil([&] { return exits == 1; }));
    EXPECT_EQ(appliedTime, "12:30:00");
    EXPECT_TRUE(time->Focused());
    // Delete empties the place after the caret; Enter then finds a
    // required place blank and the exit handling puts the text back.
    RunXCommand("xdotool key Home Delete");
    ASSERT_TRUE(PumpUntil([&] { return time->EditText() == "_2:30:00"; }))
        << time->EditText().ToUtf8();
    RunXCommand("xdotool key Home Right Delete Return");
    ASSERT_TRUE(PumpUntil([&] { return exits == 2; }));
    EXPECT_EQ(time->EditText(), "12:30:00");

    ClickAt(gain, 20, 12);
    ASSERT_TRUE(PumpUntil([&] { return gain->Focused(); }));
    ASSERT_EQ(exits, 3);
    RunXCommand("xdotool type --delay 20 55.5");
    ASSERT_TRUE(PumpUntil([&] { return gain->Text() == "55.5"; })) << gain->Text().ToUtf8();
    RunXCommand("xdotool key Return");
    ASSERT_TRUE(PumpUntil([&] { return exits == 4; }));
    EXPECT_DOUBLE_EQ(appliedGain, 55.5);
    EXPECT_EQ(gain->Text(), "55.50");
    EXPECT_TRUE(gain->Focused());
}

} // namespace
