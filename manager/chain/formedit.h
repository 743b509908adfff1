// The one-line text dialog: a field of at most 200 characters that refuses
// the characters a file name cannot hold, and an OK button. Bound to a text
// of the caller, which it shows and overwrites on OK or Enter. While shown it
// disables its owner; closing, however it happens, enables the owner again,
// posts WM_USER+1 with wParam 2 to the owner's window and frees the dialog.
// With a password character set (a secret is asked for) the field takes
// every printable character.
#pragma once

#include "Controls.h"
#include "StdCtrls.h"
#include "Vr.h"

class TFormEdit : public TForm {
public:
    explicit TFormEdit(TComponent* AOwner);
    // The same, bound to the caller's text at once.
    TFormEdit(TComponent* AOwner, UnicodeString& target);
    UnicodeString ClassName() const override { return "TFormEdit"; }

    // Binds the caller's text and shows it in the field; 0.
    int SetTarget(UnicodeString& target);

    VrStrEdit* VrStrEdit1 = nullptr;
    TButton* Button1 = nullptr;
    // The manager shell's name for the field.
    VrStrEdit* const& Edit = VrStrEdit1;

    // Whether the field takes the character (the rule depends on whether it
    // masks a secret).
    bool IsValidKey(char16_t key) const;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Button1Click(TObject* Sender);
    void VrStrEdit1KeyUp(TObject* Sender, std::uint16_t& Key, TShiftState Shift);

    // The manager shell's names for showing and for OK.
    void Open() { Show(); }
    void Confirm() { Button1Click(Button1); }

private:
    UnicodeString* target_ = nullptr;
};
