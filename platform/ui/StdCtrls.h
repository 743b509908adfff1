// Standard controls: labels, buttons, check and radio buttons, edits, memos,
// group boxes. Programmatic changes run the handlers the class library runs:
// Checked of a check box runs OnClick when the state changes, a radio button
// runs OnClick when it becomes checked (and unchecks its siblings quietly),
// Text of an edit or memo runs OnChange when the text changes.
#pragma once

#include "Classes.h"
#include "Controls.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// A caption. With AutoSize the size follows the text as the one measurer
// gives it.
// A text. With Font().Orientation 900 the text runs upwards, centred in
// the label's box whatever Alignment and Layout say.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TLabel"; }

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    // Takes the size of the text again (after a font change).
    void AdjustSize();
    TAlignment Alignment = taLeftJustify;
    TTextLayout Layout = tlTop;
    bool WordWrap = false;
    bool Transparent = false;
    TWinControl* FocusControl = nullptr;

    void Paint(TCanvas& canvas) override;

protected:
    void TextChanged() override;

private:
    bool autoSize_ = true;
};

// A label that keeps the bounds it is placed with whatever its caption:
// AutoSize goes off before the caption is set, so the text never sizes it.
inline TLabel* PlaceFixedLabel(TComponent* owner, TWinControl* parent, const UnicodeString& name,
                               int left, int top, int width, int height, const char* caption) {
    TLabel* label = PlaceControl<TLabel>(owner, parent, name, left, top, width, height);
    label->SetAutoSize(false);
    label->SetBounds(left, top, width, height);
    if (caption)
        label->SetCaption(caption);
    return label;
}

enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

class TStaticText : public TWinControl {
public:
    explicit TStaticText(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TStaticText"; }
    TAlignment Alignment = taLeftJustify;
    TStaticBorderStyle BorderStyle = sbsNone;
    void Paint(TCanvas& canvas) override;
};

// A push button. A click sets its ModalResult on the parent form (ending a
// modal form) and runs OnClick.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TButton"; }

    void Click() override;
    TModalResult ModalResult = mrNone;
    bool Default = false;
    bool Cancel = false;

    void Paint(TCanvas& canvas) override;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TCheckBox"; }

    bool Checked() const { return state_ == cbChecked; }
    // Runs OnClick when the state changes.
    void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState state);
    bool AllowGrayed = false;
    TAlignment Alignment = taRightJustify;

    // A user's click: unchecked -> checked (or grayed when allowed),
    // checked -> unchecked, grayed -> checked.
    void Click() override;
    void Paint(TCanvas& canvas) override;

private:
    TCheckBoxState state_ = cbUnchecked;
};

class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TRadioButton"; }

    bool Checked() const { return checked_; }
    // Checking unchecks the other radio buttons of the same parent and runs
    // OnClick; unchecking runs nothing.
    void SetChecked(bool checked);
    TAlignment Alignment = taRightJustify;

    // A user's click checks the button.
    void Click() override;
    void Paint(TCanvas& canvas) override;

private:
    bool checked_ = false;
};

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// A one-line edit. Setting Text runs OnChange when the text changes; so does
// typing. MaxLength limits typing only, as in the window system.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TEdit"; }

    int MaxLength = 0; // 0: no limit
    char16_t PasswordChar = 0;
    bool ReadOnly = false;
    bool Modified = false;
    bool AutoSelect = true;

    // 0-based caret position and selection length, clamped to the text.
    int SelStart() const { return selStart_; }
    void SetSelStart(int start);
    int SelLength() const { return selLength_; }
    void SetSelLength(int length);
    UnicodeString SelText() const;
    // Replaces the selection (runs OnChange when that changes the text).
    void SetSelText(const UnicodeString& text);
    void SelectAll();
    void Clear() { SetText(UnicodeString()); }
    // The text as the edit shows it (masked by PasswordChar).
    UnicodeString ShownText() const { return DisplayText(); }

    // What a user typing the characters does: each goes through KeyPress
    // (which may change or drop it), then into the text at the caret,
    // replacing the selection; backspace (8) deletes. Ignored while
    // read-only or disabled.
    void TypeText(const UnicodeString& chars);

    TNotifyEvent OnChange;

    void Paint(TCanvas& canvas) override;

protected:
    void TextChanged() override;
    // Text as shown (masked by PasswordChar).
    virtual UnicodeString DisplayText() const;

private:
    // The selection and the caret (EditCaretHandler).
    void PaintFocusLook(TCanvas& canvas, const UnicodeString& shown, int y);

    int selStart_ = 0;
    int selLength_ = 0;
};

// How a desktop shows the focused edit, set by the desktop unit while it
// runs: the caret's place in the text (0-based) while the caret is on in its
// blink, else -1. The focused edit then draws its selection and that caret;
// unset (headless), edits draw neither, so their pictures stay as they were.
extern int (*EditCaretHandler)(const TEdit& edit);

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line edit. Lines is the text line by line; Text joins the lines
// with CR LF (no line break after the last). Setting Text runs OnChange when
// it changes; call Changed after editing Lines to report the change.
class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TMemo"; }

    TStringList Lines;
    UnicodeString Text() const;
    void SetText(const UnicodeString& text) override;
    void Clear() { SetText(UnicodeString()); }
    // Runs OnChange (after Lines were edited directly).
    void Changed();

    bool ReadOnly = false;
    bool WordWrap = true;
    int MaxLength = 0;
    TScrollStyle ScrollBars = ssNone;

    TNotifyEvent OnChange;

    void Paint(TCanvas& canvas) override;
};

// A frame with a caption around child controls.
class TGroupBox : public TCustomControl {
public:
    explicit TGroupBox(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TGroupBox"; }
    void Paint(TCanvas& canvas) override;

protected:
    TRect AlignRect() const override;
};
