// The one-line text dialog: its key filter (file-name form and secret form),
// OK and Enter writing the bound text, and the close message to the owner.
#include "formedit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An owner window that records the WM_USER+1 messages it gets.
class OwnerForm : public TForm {
public:
    OwnerForm() : TForm(nullptr) {}
    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (msg == WM_USER + 1)
            requests.push_back(static_cast<int>(wParam));
        TForm::Dispatch(msg, wParam, lParam, result);
    }
    std::vector<int> requests;
};

class FormEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner = new OwnerForm;
        owner->Show();
    }
    void TearDown() override {
        ProcessMessages();
        owner->Free();
        ProcessMessages();
    }

    // A dialog bound to text and shown, as the main window uses it.
    TFormEdit* Open(bool secret = false) {
        auto* dialog = new TFormEdit(owner, text);
        if (secret)
            dialog->VrStrEdit1->PasswordChar = u'*';
        dialog->Show();
        return dialog;
    }

    // Whether a dialog is still among the screen's forms.
    static bool Alive(const TFormEdit* dialog) {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i) == dialog)
                return true;
        return false;
    }

    OwnerForm* owner = nullptr;
    UnicodeString text;
};

TEST_F(FormEditTest, FileNameFormRefusesWhatAFileNameCannotHold) {
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"a*b/c?d\\e|f", "abcdef"},
        // Code page 1252: ù is 249 (the last taken), ú 250 and ÿ 255 are
        // above it; € is 128 and taken.
        {"ùúÿ€", "ù€"},
        // Not in the code page at all.
        {"Ω→x", "x"},
        {"Mess 1.hvk", "Mess 1.hvk"},
    };
    for (const Case& c : cases) {
        TFormEdit* dialog = Open();
        dialog->VrStrEdit1->UserTypes(c.typed);
        EXPECT_EQ(dialog->VrStrEdit1->Text(), UnicodeString(c.shown)) << c.typed;
        dialog->Close();
        ProcessMessages();
    }
}

TEST_F(FormEditTest, SecretFormTakesEveryPrintableCharacter) {
    TFormEdit* dialog = Open(true);
    const UnicodeString password = "a*/?\\|úÿΩ€ x";
    dialog->VrStrEdit1->UserTypes(password);
    EXPECT_EQ(dialog->VrStrEdit1->Text(), password);
    dialog->Button1->Click();
    ProcessMessages();
    EXPECT_EQ(text, password);
    EXPECT_EQ(owner->requests, std::vector<int>({2}));
}

TEST_F(FormEditTest, FieldTakesAtMost200Characters) {
    TFormEdit* dialog = Open();
    dialog->VrStrEdit1->UserTypes(UnicodeString(std::u16string(250, u'x')));
    EXPECT_EQ(dialog->VrStrEdit1->Text().Length(), 200);
    dialog->Close();
}

TEST_F(FormEditTest, OkAndEnterWriteTheTextCloseBoxDoesNot) {
    enum class How { OkButton, EnterKey, CloseBox };
    struct Case {
        How how;
        const char* expected;
    } cases[] = {
        {How::OkButton, "neu"},
        {How::EnterKey, "neu"},
        {How::CloseBox, "alt"},
    };
    for (const Case& c : cases) {
        text = "alt";
        owner->requests.clear();
        TFormEdit* dialog = Open();
        EXPECT_EQ(dialog->VrStrEdit1->Text(), "alt");
        EXPECT_FALSE(owner->Enabled());
        dialog->VrStrEdit1->SetText("");
        dialog->VrStrEdit1->UserTypes("neu");
        switch (c.how) {
        case How::OkButton:
            dialog->Button1->Click();
            break;
        case How::EnterKey:
            dialog->VrStrEdit1->UserKey(VK_RETURN);
            break;
        case How::CloseBox:
            dialog->Close();
            break;
        }
        ProcessMessages();
        EXPECT_EQ(text, UnicodeString(c.expected));
        EXPECT_TRUE(owner->Enabled());
        EXPECT_EQ(owner->requests, std::vector<int>({2}));
        EXPECT_FALSE(Alive(dialog));
    }
}

TEST_F(FormEditTest, WithoutBoundTextOkOnlyCloses) {
    auto* dialog = new TFormEdit(owner);
    EXPECT_EQ(dialog->Caption(), "Dateiname");
    dialog->Show();
    dialog->VrStrEdit1->UserTypes("x");
    dialog->Button1->Click();
    ProcessMessages();
    EXPECT_EQ(owner->requests, std::vector<int>({2}));
    EXPECT_FALSE(Alive(dialog));
}

} // namespace
