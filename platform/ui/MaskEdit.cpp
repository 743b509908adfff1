/*
 * Limits an edit field to a mask. SetEditMask parses the mask into places, one per literal or
 * input character, and content_ holds one character for each, with 0 for an input place still
 * blank. Typing and pasting go through Put, which changes a copy of content_ and hands it to
 * Store, and Store derives Text from it. Since Text may leave out the literals, CaretToPlace and
 * PlaceToCaret convert between caret positions and places. Without places the field behaves as a
 * plain TEdit.
 */
#include "MaskEdit.h"

#include "Clipboard.h"

#include <algorithm>
#include <cwctype>

TMaskEdit::TMaskEdit(TComponent* AOwner) : TEdit(AOwner) {}

void TMaskEdit::SetEditMask(const UnicodeString& mask) {
    const std::u16string& m = mask.u16();
    // The mask is split at the last two field separators; a lone first part
    // is the whole mask.
    std::u16string chars = m;
    saveLiterals_ = true;
    blank_ = u'_';
    // For example "00/00;0;*" gives the places of 00/00, literals left out of Text and * as the
    // blank; "00/00;0" gives the same with _ as the blank.
    const auto last = m.rfind(u';');
    if (last != std::u16string::npos) {
        const auto prev = last > 0 ? m.rfind(u';', last - 1) : std::u16string::npos;
        if (prev != std::u16string::npos) {
            chars = m.substr(0, prev);
            const std::u16string save = m.substr(prev + 1, last - prev - 1);
            saveLiterals_ = save != u"0";
            if (last + 1 < m.size())
                blank_ = m[last + 1];
        } else {
            chars = m.substr(0, last);
            saveLiterals_ = m.substr(last + 1) != u"0";
        }
    }

    const UnicodeString oldValue = Text();
    mask_ = mask;
    places_.clear();
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char16_t c = chars[i];
        switch (c) {
        case u'!':
        case u'>':
        case u'<':
            break;
        case u'\\':
            // The next character becomes a literal even if it is a mask character, so the pair \0
            // gives a plain 0. A backslash at the very end adds nothing.
            if (i + 1 < chars.size())
                places_.push_back(Place{0, chars[++i], false});
            break;
        case u'0':
        case u'L':
        case u'A':
        case u'C':
            places_.push_back(Place{c, 0, true});
            break;
        case u'9':
        case u'#':
        case u'l':
        case u'a':
        case u'c':
            places_.push_back(Place{c, 0, false});
            break;
        default:
            places_.push_back(Place{0, c, false});
        }
    }
    MaxLength = static_cast<int>(places_.size());
    content_.clear();
    SetText(oldValue);
}

bool TMaskEdit::Accepts(const Place& place, char16_t c) {
    const bool digit = c >= u'0' && c <= u'9';
    const bool letter = c < 0x80 ? std::iswalpha(static_cast<wint_t>(c)) != 0 : c > 0xBF;
    switch (place.maskChar) {
    case u'0':
    case u'9':
        return digit;
    case u'#':
        return digit || c == u'+' || c == u'-';
    case u'L':
    case u'l':
        return letter;
    case u'A':
    case u'a':
        return letter || digit;
    case u'C':
    case u'c':
        return c >= u' ';
    default:
        return false;
    }
}

void TMaskEdit::Store(const std::u16string& content) {
    content_ = content;
    std::u16string value;
    for (std::size_t i = 0; i < places_.size(); ++i) {
        if (places_[i].maskChar == 0) {
            if (saveLiterals_)
                value += places_[i].literal;
        } else {
            // With mask 00/00 and only 1 entered, Text is "1 /  " with literals and "1   "
            // without: blanks keep their width, so later characters stay in their places when the
            // text is read back.
            value += content_[i] ? content_[i] : u' ';
        }
    }
    TEdit::SetText(UnicodeString(value));
}

void TMaskEdit::SetText(const UnicodeString& text) {
    if (places_.empty()) {
        TEdit::SetText(text);
        return;
    }
    const std::u16string& t = text.u16();
    std::u16string content(places_.size(), 0);
    std::size_t k = 0;
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const Place& p = places_[i];
        if (p.maskChar == 0) {
            content[i] = p.literal;
            // Literals are in the text only when the mask keeps them.
            if (saveLiterals_ && k < t.size() && t[k] == p.literal)
                ++k;
            continue;
        }
        if (k >= t.size())
            continue;
        // A character the place refuses is used up and leaves the place blank. This is how the
        // spaces written by Store turn back into blanks in places that refuse a space.
        const char16_t c = t[k++];
        if (Accepts(p, c))
            content[i] = c;
    }
    Store(content);
}

UnicodeString TMaskEdit::EditText() const {
    if (places_.empty())
        return Text();
    std::u16string shown = content_;
    for (char16_t& c : shown)
        if (c == 0)
            c = blank_;
    return UnicodeString(shown);
}

int TMaskEdit::NextInputPlace(int from) const {
    for (int i = std::max(from, 0); i < static_cast<int>(places_.size()); ++i)
        if (places_[i].maskChar != 0)
            return i;
    return -1;
}

// The caret counts characters of Text; without saved literals that skips
// the literal places.
int TMaskEdit::CaretToPlace(int caret) const {
    if (saveLiterals_)
        return caret;
    int chars = 0;
    for (int i = 0; i < static_cast<int>(places_.size()); ++i) {
        if (places_[i].maskChar == 0)
            continue;
        // For mask 00/00 without literals, caret 2 is place 3, past the slash, and caret 4 is the
        // end, 5.
        if (chars++ == caret)
            return i;
    }
    return static_cast<int>(places_.size());
}

int TMaskEdit::PlaceToCaret(int place) const {
    if (saveLiterals_)
        return place;
    int chars = 0;
    for (int i = 0; i < place && i < static_cast<int>(places_.size()); ++i)
        if (places_[i].maskChar != 0)
            ++chars;
    return chars;
}

void TMaskEdit::TypeText(const UnicodeString& chars) {
    if (places_.empty()) {
        TEdit::TypeText(chars);
        return;
    }
    const std::u16string& typed = chars.u16();
    for (char16_t key : typed) {
        // Checked for every key, since a KeyPress handler may change the control; it may also set
        // the key to 0 to drop it.
        if (ReadOnly || !Enabled() || Destroying())
            return;
        KeyPress(key);
        if (key != 0)
            Put(key);
    }
}

void TMaskEdit::Put(char16_t key) {
    // A character typed over a selection replaces it: its places empty
    // first, and backspace only empties them.
    if (SelLength() > 0) {
        BlankSelection();
        if (key == u'\b')
            return;
    }
    // Copied only after the selection was blanked; an earlier copy would bring the old characters
    // back.
    std::u16string content = content_;
    const int caret = CaretToPlace(SelStart());
    if (key == u'\b') {
        // Backspace skips literals: in 00/00 with saved literals, from caret 3 it empties place 1
        // and puts the caret there. Later characters do not move up.
        int i = caret - 1;
        while (i >= 0 && places_[i].maskChar == 0)
            --i;
        if (i < 0)
            return;
        content[i] = 0;
        Store(content);
        Modified = true;
        SetSelStart(PlaceToCaret(i));
        return;
    }
    // Typing the literal at the caret just steps over it, with nothing stored.
    if (caret < static_cast<int>(places_.size()) && places_[caret].maskChar == 0 &&
        places_[caret].literal == key) {
        SetSelStart(PlaceToCaret(caret + 1));
        return;
    }
    const int i = NextInputPlace(caret);
    if (i < 0 || !Accepts(places_[i], key))
        return;
    content[i] = key;
    Store(content);
    Modified = true;
    // The caret stands after the place and any literals that follow.
    const int next = NextInputPlace(i + 1);
    // In 00/00 a digit in place 1 moves the caret on to place 3, so the slash need not be typed.
    SetSelStart(PlaceToCaret(next < 0 ? static_cast<int>(places_.size()) : next));
}

void TMaskEdit::ClearSelection() {
    if (places_.empty()) {
        TEdit::ClearSelection();
        return;
    }
    if (ReadOnly || SelLength() == 0)
        return;
    BlankSelection();
}

void TMaskEdit::BlankSelection() {
    const int start = SelStart();
    const int last = std::min(CaretToPlace(start + SelLength()), static_cast<int>(places_.size()));
    std::u16string content = content_;
    for (int i = CaretToPlace(start); i < last; ++i)
        if (places_[i].maskChar != 0)
            content[i] = 0;
    Store(content);
    Modified = true;
    SetSelStart(start);
}

void TMaskEdit::PasteFromClipboard() {
    if (places_.empty()) {
        TEdit::PasteFromClipboard();
        return;
    }
    if (ReadOnly || !Clipboard()->HasFormat(CF_TEXT))
        return;
    const UnicodeString text = Clipboard()->AsText();
    ClearSelection();
    // Put is called without KeyPress, and its refusals let separators pass: when 12/34 is pasted
    // into an empty 00/00 from the start, the slash meets place 3, is refused, and 34 follows.
    for (char16_t c : text.u16()) {
        if (c == u'\r' || c == u'\n')
            break;
        if (c >= u' ')
            Put(c);
    }
}

void TMaskEdit::ValidateEdit() {
    for (std::size_t i = 0; i < places_.size(); ++i) {
        // Optional places may stay blank. The caret moves to the first missing character before
        // the exception leaves.
        if (places_[i].required && content_[i] == 0) {
            SetSelStart(PlaceToCaret(static_cast<int>(i)));
            throw EDBEditError("Invalid input value. Use escape key to abandon changes");
        }
    }
}

UnicodeString TMaskEdit::DisplayText() const {
    // Text holds blanks as spaces; the display uses the mask's blank character instead.
    return places_.empty() ? TEdit::DisplayText() : EditText();
}
