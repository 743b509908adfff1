// An edit with an edit mask such as "!90:00:00;1;": mask characters, then
// ";" and 1 or 0 (whether Text keeps the literal characters), then ";" and
// the blank character shown in empty places ("_" when not given).
//
// Mask characters: 0 a required digit, 9 an optional digit, # an optional
// digit or sign, L/l a required/optional letter, A/a a required/optional
// letter or digit, C/c a required/optional character; ! > < are flags and
// take no place; \ makes the next character a literal; any other character
// is a literal that stays in its place.
#pragma once

#include "StdCtrls.h"

// The entry does not fill the mask's required places.
class EDBEditError : public Exception {
    using Exception::Exception;
};

class TMaskEdit : public TEdit {
public:
    explicit TMaskEdit(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TMaskEdit"; }

    const UnicodeString& EditMask() const { return mask_; }
    // Reformats the current text into the new mask; MaxLength becomes the
    // number of places.
    void SetEditMask(const UnicodeString& mask);
    bool IsMasked() const { return !places_.empty(); }

    // The text as shown: every place, blanks as the blank character.
    UnicodeString EditText() const;
    // Without a mask as TEdit. With one, the text is laid into the places in
    // order (a literal in the text matching the place's literal is taken as
    // it; a character a place does not accept leaves the place blank); Text
    // then reads the value: blanks as spaces, literals only when the mask
    // saves them. Runs OnChange when the value changes.
    void SetText(const UnicodeString& text) override;

    // Typing: each character goes into the next place that is not a literal
    // from the caret on (a typed literal skips to after its place); a
    // character the place does not accept is dropped; backspace (8) blanks
    // the place before the caret.
    void TypeText(const UnicodeString& chars) override;
    // With a mask, deleting blanks the selected places (the literals stay)
    // and leaves the caret at the selection's start; pasting puts the
    // clipboard's characters into the places from there on as typing does,
    // without KeyPress.
    void ClearSelection() override;
    void PasteFromClipboard() override;

    // Throws EDBEditError when a required place is blank.
    void ValidateEdit();

protected:
    // The edit text with its blank characters while a mask is set.
    UnicodeString DisplayText() const override;

private:
    struct Place {
        char16_t maskChar; // 0 for a literal
        char16_t literal;
        bool required;
    };
    static bool Accepts(const Place& place, char16_t c);
    // Stores the places' content and the value it gives.
    void Store(const std::u16string& content);
    // One typed character after KeyPress.
    void Put(char16_t key);
    // Empties the selected places; the caret goes to the selection's start.
    void BlankSelection();
    int NextInputPlace(int from) const;
    int CaretToPlace(int caret) const;
    int PlaceToCaret(int place) const;

    UnicodeString mask_;
    std::vector<Place> places_;
    bool saveLiterals_ = true;
    char16_t blank_ = u'_';
    // One character per place, 0 for a blank; literals hold their literal.
    std::u16string content_;
};
