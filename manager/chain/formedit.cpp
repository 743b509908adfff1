#include "formedit.h"

#include "Translate.h"

namespace {

constexpr int MaxChars = 200;

// The field's own filter (code page characters 32 to 249 without the ones a
// file name cannot hold) as its list of valid characters.
UnicodeString FileNameChars() {
    std::string bytes;
    for (int code = 32; code <= 249; ++code) {
        const char c = static_cast<char>(code);
        if (c == '*' || c == '/' || c == '?' || c == '\\' || c == '|')
            continue;
        bytes += c;
    }
    return UnicodeString(Cp1252ToUtf16(bytes));
}

// A password may hold any character that can be typed: everything but the
// control characters.
bool Printable(char16_t c) {
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F);
}

// The field of this dialog: its key filter follows the dialog's rule, which
// changes when the field masks a secret.
class TFormEditField : public VrStrEdit {
public:
    TFormEditField(TComponent* owner, const TFormEdit& dialog)
        : VrStrEdit(owner), dialog_(dialog) {}

    void KeyPress(char16_t& key) override {
        // The events first, as the control runs them; the filter after.
        TEdit::KeyPress(key);
        if (key >= u' ' && !dialog_.IsValidKey(key))
            key = 0;
    }

private:
    const TFormEdit& dialog_;
};

} // namespace

TFormEdit::TFormEdit(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Dateiname");
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    SetClientWidth(394);
    SetClientHeight(37);

    VrStrEdit1 = new TFormEditField(this, *this);
    VrStrEdit1->SetName("VrStrEdit1");
    VrStrEdit1->SetParent(this);
    VrStrEdit1->SetBounds(8, 8, 297, 21);
    VrStrEdit1->MaxLength = MaxChars;
    VrStrEdit1->SetValidChars(FileNameChars());
    VrStrEdit1->OnKeyUp = [this](TObject* s, std::uint16_t& k, TShiftState sh) {
        VrStrEdit1KeyUp(s, k, sh);
    };

    Button1 = new TButton(this);
    Button1->SetName("Button1");
    Button1->SetParent(this);
    Button1->SetCaption("OK");
    Button1->Default = true;
    Button1->SetBounds(312, 6, 75, 25);
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };

    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    TranslateComponent(this, "Master");
}

TFormEdit::TFormEdit(TComponent* AOwner, UnicodeString& target) : TFormEdit(AOwner) {
    SetTarget(target);
}

int TFormEdit::SetTarget(UnicodeString& target) {
    target_ = &target;
    VrStrEdit1->SetText(target);
    return 0;
}

bool TFormEdit::IsValidKey(char16_t key) const {
    if (VrStrEdit1->PasswordChar != 0)
        return Printable(key);
    return VrStrEdit1->IsValidChar(key);
}

void TFormEdit::FormShow(TObject*) {
    if (auto* owner = dynamic_cast<TControl*>(Owner()))
        owner->SetEnabled(false);
    SetActiveControl(VrStrEdit1);
}

void TFormEdit::Button1Click(TObject*) {
    if (target_)
        *target_ = VrStrEdit1->Text();
    Close();
}

void TFormEdit::VrStrEdit1KeyUp(TObject*, std::uint16_t& Key, TShiftState) {
    if (Key != VK_RETURN)
        return;
    // The field put a line break in for the Enter key; it is no part of the
    // text.
    UnicodeString text = VrStrEdit1->Text();
    for (int p = text.Pos("\r\n"); p > 0; p = text.Pos("\r\n"))
        text.Delete(p, 2);
    VrStrEdit1->SetText(text);
    Button1Click(Button1);
}

void TFormEdit::FormClose(TObject*, TCloseAction& Action) {
    if (auto* owner = dynamic_cast<TControl*>(Owner())) {
        owner->SetEnabled(true);
        PostMessage(owner->Handle(), WM_USER + 1, 2, 0);
    }
    Action = caFree;
}
