// The value controls: the numeric edit, the string edit, the bitmap button and
// the run-once guard.
//
// The edits fire their events (OnChange, OnEnter, OnExit, OnKeyUp ...) only
// for user input. Setting Value, Text, limits or decimals from code runs no
// handler, so a handler that refills its own edits cannot recurse. Tests and
// scripted steps play the user through the User* methods and the key calls.
#pragma once

#include "Controls.h"
#include "DesktopTyping.h"
#include "StdCtrls.h"

#include <cstdint>
#include <functional>

// A numeric entry field. The text is the value with Decimals decimals and the
// user's decimal separator (that text is what settings store); with
// FullPrecision set the text shows the value unrounded. The value always lies
// within [MinValue, MaxValue] after a change from code or a committed entry:
// it is clamped first, then rounded to Decimals, so a limit that is not on the
// decimals grid can be rounded past (callers round their limits inward).
//
// The user types into the text; Enter or leaving the field commits it: a
// number is clamped and shown in the edit's format, anything else gives the
// last committed value back. Escape restores the value the field had when the
// user entered it.
class VAzNumEdit : public TWinControl, public TDesktopTypingTarget {
public:
    explicit VAzNumEdit(TComponent* AOwner);
    UnicodeString ClassName() const override { return "VAzNumEdit"; }

    double Value() const { return value_; }
    // Clamped and rounded; NaN and infinities are ignored. No handler runs.
    void SetValue(double value);
    double MinValue() const { return min_; }
    double MaxValue() const { return max_; }
    // The value is clamped to the new limit. A minimum above the maximum is
    // kept; the maximum then wins when clamping.
    void SetMinValue(double value);
    void SetMaxValue(double value);
    // Always (maximum, value, minimum), whatever order a caller's text names
    // them in.
    void SetupValues(double maxValue, double value, double minValue);

    // 0 to 15; the value is rounded to the new count.
    int Decimals() const { return decimals_; }
    void SetDecimals(int decimals);

    // Shows the value unrounded (shortest text of at most 15 digits); while
    // set, values are not rounded to Decimals.
    bool FullPrecision() const { return fullPrecision_; }
    void SetFullPrecision(bool full);

    // A text from code: a number in the user's format becomes the value
    // (clamped, rounded, reformatted); other text is ignored.
    void SetText(const UnicodeString& text) override;

    // Whether the value differs from the one the field had when the user last
    // entered it (or when it was created): exit handlers ask this.
    bool Changed() const { return value_ != enterValue_; }

    // The selected part of the text (0-based start and length). SelectAll
    // selects the whole text, so that what the user types next replaces
    // it; any change of the text drops the selection.
    void SelectAll();
    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    UnicodeString SelText() const { return text_.SubString(selStart_ + 1, selLength_); }

    TAlignment Alignment = taRightJustify;

    // The user: focuses the field (OnEnter), replaces its whole text by
    // typing (each character through KeyPress; OnChange when the text
    // changed), presses a key (KeyDown, then KeyUp), leaves the field
    // (commit, then OnExit).
    void UserEnter();
    void UserTypes(const UnicodeString& text);
    void UserKey(std::uint16_t key, TShiftState shift = TShiftState());
    void UserExit();

    // On the desktop: the focus coming selects the whole text (and is the
    // user's entering), a character replaces the selection or goes in at the
    // caret (backspace takes the one before it), the focus leaving commits.
    void DesktopFocusEntered() override;
    void DesktopTyped(char16_t ch) override;
    void DesktopFocusLeaving() override;

    // Keeps digits, one sign, the decimal separator (a '.' or ',' typed
    // becomes it), 'E'/'e' and backspace; drops other characters.
    void KeyPress(char16_t& key) override;
    // Escape restores, Enter commits; then OnKeyDown.
    void KeyDown(std::uint16_t& key, TShiftState shift) override;

    TNotifyEvent OnChange;

    void Paint(TCanvas& canvas) override;

private:
    void Assign(double value);
    double Clamp(double value) const;
    double Round(double value) const;
    UnicodeString Format(double value) const;
    // Text from a user action; OnChange when it changed.
    void UserSetsText(const UnicodeString& text);
    void Commit();

    double value_ = 0.0;
    double min_ = 0.0;
    double max_ = 100.0;
    int decimals_ = 0;
    bool fullPrecision_ = false;
    double enterValue_ = 0.0;
    // The last value set from code or committed; bad text falls back to it.
    double committed_ = 0.0;
    int selStart_ = 0;
    int selLength_ = 0;
};
using VrNumEdit = VAzNumEdit;

// A one-line text field that accepts only its valid characters, at most
// MaxLength of them when typed. By default those are the characters of a
// file name or path: the code page characters 32 to 254, '/' (this
// platform's separator, where the original took its own) among them, as a
// name here can hold any of them. Setting Text from code runs no handler.
//
// Enter puts a line break (CR LF) into the text at the caret, as the original
// control does; KeyUp handlers that act on Enter remove it.
class VrStrEdit : public TEdit {
public:
    explicit VrStrEdit(TComponent* AOwner);
    UnicodeString ClassName() const override { return "VrStrEdit"; }

    // Replaces the valid characters; an empty set restores the default.
    void SetValidChars(const UnicodeString& chars);
    bool IsValidChar(char16_t c) const;

    // The user: focus (OnEnter), typing at the caret (TEdit::TypeText),
    // a key (KeyDown then KeyUp), leaving (OnExit).
    void UserEnter();
    void UserTypes(const UnicodeString& chars);
    void UserKey(std::uint16_t key, TShiftState shift = TShiftState());
    void UserExit();

    void KeyPress(char16_t& key) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;

protected:
    void TextChanged() override;

private:
    UnicodeString validChars_;
    int userInput_ = 0;
};
using VAzStrEdit = VrStrEdit;

// A button showing a glyph. A click runs OnClick while it is enabled.
class VAzBitmapButton : public TGraphicControl {
public:
    explicit VAzBitmapButton(TComponent* AOwner);
    UnicodeString ClassName() const override { return "VAzBitmapButton"; }

    TBitmap Glyph;
    int NumGlyphs = 1;

    void Click() override;
    bool ClicksOnEveryPress() const override { return true; }
    void Paint(TCanvas& canvas) override;
};
using VrBButton = VAzBitmapButton;

// Gives the glyph's area around (x, y) (the pixels of its colour joined to
// it) the colour and repaints the button. Nothing for a null button, a point
// outside the glyph, or an area already of that colour or transparent.
void FillGlyphArea(VAzBitmapButton* button, int x, int y, TColor color);

// The single-instance guard. Check takes an exclusive lock on a file named
// after Identifier and ClassText, so programs that share both exclude each
// other; the first one leaves its window id in the file. A later one gets
// OnExists with that id. The lock ends with the object (or the process).
class TVrRunOnce : public TComponent {
public:
    explicit TVrRunOnce(TComponent* AOwner);
    ~TVrRunOnce() override;
    UnicodeString ClassName() const override { return "TVrRunOnce"; }

    UnicodeString Identifier;
    UnicodeString ClassText;
    // Where the lock file lives; empty: the user's private run-time folder
    // (UserRuntimeDirectory: $XDG_RUNTIME_DIR when it is private, else one
    // below the home folder), never a folder someone else could own.
    UnicodeString LockDirectory;

    // true: this is the only instance and now holds the guard (own window id
    // stored); false: another instance holds it, OnExists has run with its
    // window id. Also false, without OnExists and with Failure saying why,
    // when no lock file can be made: then nothing says another instance runs.
    bool Check(HWND ownWindow);
    // Why the last Check could not take the lock; empty when it could or
    // when another instance holds it.
    UnicodeString Failure;
    bool Holding() const { return fd_ >= 0; }
    // The lock file's path for the current properties.
    UnicodeString LockFileName() const;

    std::function<void(TObject* Sender, HWND existing)> OnExists;

private:
    int fd_ = -1;
};
using VrRunOnce = TVrRunOnce;
