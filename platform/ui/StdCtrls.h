// Standard controls: labels, buttons, check and radio buttons, edits, memos,
// group boxes. Programmatic changes run the handlers the class library runs:
// Checked of a check box runs OnClick when the state changes, a radio button
// runs OnClick when it becomes checked (and unchecks its siblings quietly),
// Text of an edit or memo runs OnChange when the text changes.
#pragma once

#include "Classes.h"
#include "Controls.h"

#include <vector>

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
    bool ClicksOnEveryPress() const override { return true; }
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
    bool ClicksOnEveryPress() const override { return true; }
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
    bool ClicksOnEveryPress() const override { return true; }
    void Paint(TCanvas& canvas) override;

private:
    bool checked_ = false;
};

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// A one-line edit. Setting Text runs OnChange when the text changes; so does
// typing. MaxLength limits typing and pasting only, as in the window system.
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
    virtual void TypeText(const UnicodeString& chars);

    // What the edit's keys do with the selection: ClearSelection deletes it
    // (Delete), CopyToClipboard puts it on the clipboard (never a password
    // edit's), CutToClipboard does both, PasteFromClipboard replaces it by
    // the clipboard's text up to its first line break, as much of it as
    // MaxLength leaves room for. A read-only edit only copies. A change sets
    // Modified and runs OnChange.
    virtual void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    virtual void PasteFromClipboard();

    // The text is drawn ScrollX pixels to the left of its place, so that
    // the caret stays in view in a text longer than the edit. Only the
    // desktop scrolls (ScrollToPlace); headless it stays 0.
    int ScrollX() const;
    // Scrolls as little as brings the place (0-based) into view.
    void ScrollToPlace(int place);
    // The place between characters nearest to x, and the x of a place, in
    // client coordinates as drawn.
    int PlaceAt(int x) const;
    int PlaceX(int place) const;

    TNotifyEvent OnChange;

    void Paint(TCanvas& canvas) override;

protected:
    void TextChanged() override;
    // Text as shown (masked by PasswordChar).
    virtual UnicodeString DisplayText() const;

private:
    // The selection and the caret (TextCaretHandler).
    void PaintFocusLook(TCanvas& canvas, const UnicodeString& shown, int y);

    int selStart_ = 0;
    int selLength_ = 0;
    int scrollX_ = 0;
};

// How a desktop shows the focused edit or memo, set by the desktop unit
// while it runs: the caret's place in the text (0-based) while the caret is
// on in its blink, else -1. The focused control then draws its selection
// and that caret; unset (headless), edits and memos draw neither, so their
// pictures stay as they were.
extern int (*TextCaretHandler)(const TWinControl& control);

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line edit. Lines is the text line by line; Text joins the lines
// with CR LF (no line break after the last). Setting Text runs OnChange when
// it changes; call Changed after editing Lines to report the change.
//
// The caret and the selection count characters of Text, a line break as
// two, as those of an edit do. With WordWrap (and no horizontal scroll bar)
// a line wider than the memo goes on in the next row, broken after a blank
// or, in a word wider than the memo, inside it; without, it runs on to the
// right. Tabs stop every eight average characters.
class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TMemo"; }

    TStringList Lines;
    UnicodeString Text() const;
    // Puts the caret at the start and shows the first row.
    void SetText(const UnicodeString& text) override;
    void Clear() { SetText(UnicodeString()); }
    // Runs OnChange (after Lines were edited directly).
    void Changed();

    bool ReadOnly = false;
    bool WordWrap = true;
    // Enter makes a new line. Without, Enter is left to the key handlers
    // and the form's default button; Ctrl+Enter still makes one.
    bool WantReturns = true;
    int MaxLength = 0;
    TScrollStyle ScrollBars = ssNone;

    // 0-based caret position and selection length, clamped to the text and
    // never between the two characters of a line break.
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    UnicodeString SelText() const;
    // Replaces the selection and puts the caret after the new text (runs
    // OnChange when that changes the text).
    void SetSelText(const UnicodeString& text);
    void SelectAll();

    // Typing as into an edit; backspace takes a whole line break, Enter
    // (13) makes a new line while WantReturns is set, Ctrl+Enter (10)
    // always. MaxLength counts a line break as two characters.
    void TypeText(const UnicodeString& chars);
    // As those of an edit; what is pasted keeps its line breaks (CR LF,
    // whichever breaks the clipboard's text has).
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    // A row of the memo: a line (index into Lines), or the part of it that
    // wrapping puts into one row; `from` counts characters of the line,
    // `start` those of Text.
    struct TRow {
        int line = 0;
        int from = 0;
        int start = 0;
        int length = 0;
    };
    // The rows from the first, at least `count` of them when the text has
    // as many (all by default).
    std::vector<TRow> Rows(int count = -1) const;
    int RowHeight() const;
    // Rows wholly inside the memo, at least one.
    int VisibleRows() const;
    // The first row shown, and how far the rows are drawn to the left of
    // their place (only without wrapping). Only the desktop scrolls
    // (ScrollToPlace); headless both stay 0.
    int TopRow() const { return topRow_; }
    int ScrollX() const { return scrollX_; }
    // Scrolls as little as brings the place (0-based) into view.
    void ScrollToPlace(int place);
    // The row a place is shown in, the place nearest to a client point, and
    // where a place's caret stands (its left and top, client coordinates).
    int RowOfPlace(const std::vector<TRow>& rows, int place) const;
    int PlaceAt(int x, int y) const;
    TPoint PlacePoint(int place) const;

    TNotifyEvent OnChange;

    void Paint(TCanvas& canvas) override;

private:
    bool Wraps() const;
    int TextLength() const;
    // The text after an edit: the lines split again at its line breaks,
    // the caret at the place.
    void Store(const UnicodeString& text, int caret);
    // Measured at the canvas's resolution.
    std::vector<TRow> RowsAt(int dpi, int count) const;
    int TabWidth(int dpi) const;
    // How far from the row's left edge a place of the line (0-based) lies.
    int RowX(const TRow& row, int to, int tab, int dpi) const;
    void PaintRow(TCanvas& canvas, const TRow& row, const TRect& clip, int y, int tab) const;
    void PaintFocusLook(TCanvas& canvas, const std::vector<TRow>& rows, int tab);

    int selStart_ = 0;
    int selLength_ = 0;
    int topRow_ = 0;
    int scrollX_ = 0;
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
