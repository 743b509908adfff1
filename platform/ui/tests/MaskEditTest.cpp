#include "Clipboard.h"
#include "MaskEdit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MaskEditTest : ::testing::Test {
    TComponent owner{nullptr};
    TMaskEdit* edit = new TMaskEdit(&owner);
    int changes = 0;
    void SetUp() override {
        edit->SetEditMask("!90:00:00;1;");
        edit->OnChange = [this](TObject*) { ++changes; };
    }
};

struct MaskCase {
    const char* text;
    const char* editText; // as shown
    const char* value;    // Text
    bool valid;
};

TEST_F(MaskEditTest, TextIsLaidIntoThePlacesAndValidatedAgainstTheRequiredOnes) {
    const MaskCase cases[] = {
        {"24:00:00", "24:00:00", "24:00:00", true},
        {"00:00:01", "00:00:01", "00:00:01", true},
        {" 1:30:00", "_1:30:00", " 1:30:00", true}, // the first hour digit is optional
        {"12:3", "12:3_:__", "12:3 :  ", false},    // required places left blank
        {"", "__:__:__", "  :  :  ", false},
        {"ab:cd:ef", "__:__:__", "  :  :  ", false},   // letters are not digits
        {"123456", "12:34:56", "12:34:56", true},      // literals may be left out
        {"12:34:56:78", "12:34:56", "12:34:56", true}, // surplus is dropped
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.text);
        edit->SetText(c.text);
        EXPECT_EQ(edit->EditText(), UnicodeString(c.editText));
        EXPECT_EQ(edit->Text(), UnicodeString(c.value));
        if (c.valid)
            EXPECT_NO_THROW(edit->ValidateEdit());
        else
            EXPECT_THROW(edit->ValidateEdit(), EDBEditError);
    }
    EXPECT_EQ(edit->MaxLength, 8);
}

TEST_F(MaskEditTest, OnChangeRunsOnlyWhenTheValueChanges) {
    edit->SetText("24:00:00");
    EXPECT_EQ(changes, 1);
    edit->SetText("24:00:00");
    edit->SetText("24:00:00:99"); // the same value after masking
    EXPECT_EQ(changes, 1);
    edit->SetText("01:00:00");
    EXPECT_EQ(changes, 2);
}

TEST_F(MaskEditTest, TypingFillsPlacesAndSkipsLiterals) {
    edit->SetText("");
    edit->SetSelStart(0);
    edit->TypeText("1x2:3");
    EXPECT_EQ(edit->EditText(), UnicodeString("12:3_:__"));
    EXPECT_THROW(edit->ValidateEdit(), EDBEditError);
    edit->TypeText("0001");
    EXPECT_EQ(edit->EditText(), UnicodeString("12:30:00"));
    EXPECT_EQ(edit->SelStart(), 8);
    edit->TypeText("9"); // no place left
    edit->TypeText("\b\b");
    EXPECT_EQ(edit->EditText(), UnicodeString("12:30:__"));
    edit->ReadOnly = true;
    edit->TypeText("5");
    EXPECT_EQ(edit->EditText(), UnicodeString("12:30:__"));
}

// The Delete and clipboard keys, called through the edit as the desktop
// calls every edit: deleting empties the places and keeps the literals,
// pasted text goes into the places as typed text does.
TEST_F(MaskEditTest, DeletingBlanksPlacesAndPastingFillsThemThroughTheEdit) {
    Clipboard()->Reset();
    TEdit& asEdit = *edit;
    edit->SetText("12:34:56");
    edit->SetSelStart(1);
    edit->SetSelLength(4);
    asEdit.CutToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), UnicodeString("2:34"));
    EXPECT_EQ(edit->EditText(), UnicodeString("1_:__:56"));
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_TRUE(edit->Modified);
    // Only the first line; what the next place does not take is dropped.
    Clipboard()->SetAsText("09:3x0\r\n99");
    asEdit.PasteFromClipboard();
    EXPECT_EQ(edit->EditText(), UnicodeString("10:93:06"));
    EXPECT_EQ(edit->SelStart(), 7);
    asEdit.TypeText("\b");
    EXPECT_EQ(edit->EditText(), UnicodeString("10:93:_6"));
    // Typed over a selection, a character replaces it; backspace empties it.
    edit->SetSelStart(3);
    edit->SetSelLength(4);
    asEdit.TypeText("4");
    EXPECT_EQ(edit->EditText(), UnicodeString("10:4_:_6"));
    EXPECT_EQ(edit->SelStart(), 4);
    edit->SetSelStart(0);
    edit->SetSelLength(2);
    asEdit.TypeText("\b");
    EXPECT_EQ(edit->EditText(), UnicodeString("__:4_:_6"));
    EXPECT_EQ(edit->SelStart(), 0);
    edit->SelectAll();
    asEdit.ClearSelection();
    EXPECT_EQ(edit->EditText(), UnicodeString("__:__:__"));
    edit->ReadOnly = true;
    asEdit.PasteFromClipboard();
    EXPECT_EQ(edit->EditText(), UnicodeString("__:__:__"));
    Clipboard()->Reset();
}

TEST_F(MaskEditTest, MaskFieldsSetLiteralsAndBlank) {
    TMaskEdit plain(nullptr);
    plain.SetText("frei");
    EXPECT_FALSE(plain.IsMasked());
    EXPECT_EQ(plain.EditText(), UnicodeString("frei"));
    EXPECT_NO_THROW(plain.ValidateEdit());

    // Without saved literals the value holds the places only; the blank
    // character comes from the third field; \ escapes a mask character.
    plain.SetEditMask("00\\0-99;0;*");
    EXPECT_EQ(plain.EditText(), UnicodeString("**0-**"));
    plain.SetText("123");
    EXPECT_EQ(plain.EditText(), UnicodeString("120-3*"));
    EXPECT_EQ(plain.Text(), UnicodeString("123 "));
    EXPECT_NO_THROW(plain.ValidateEdit());
    plain.SetText("1");
    EXPECT_THROW(plain.ValidateEdit(), EDBEditError);

    // Typing counts the caret in the value's characters.
    plain.SetText("");
    plain.SetSelStart(0);
    plain.TypeText("1234");
    EXPECT_EQ(plain.EditText(), UnicodeString("120-34"));
    EXPECT_EQ(plain.Text(), UnicodeString("1234"));
    plain.TypeText("\b");
    EXPECT_EQ(plain.EditText(), UnicodeString("120-3*"));
    EXPECT_EQ(plain.SelStart(), 3);
}

} // namespace
