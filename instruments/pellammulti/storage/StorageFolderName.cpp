#include "StorageFolderName.h"

#include "MultiText.h"
#include "VAZInstrument.h"

#include <vector>

namespace {

bool IsSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

// A leading separator or a drive letter.
bool IsAbsoluteName(const UnicodeString& name) {
    if (name.Length() >= 1 && IsSeparator(name[1]))
        return true;
    if (name.Length() >= 2 && name[2] == u':') {
        const char16_t c = name[1];
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    }
    return false;
}

int ParentComponents(const UnicodeString& name) {
    int count = 0;
    int start = 1;
    const int length = name.Length();
    for (int i = 1; i <= length + 1; ++i) {
        if (i <= length && !IsSeparator(name[i]))
            continue;
        if (i - start == 2 && name[start] == u'.' && name[start + 1] == u'.')
            ++count;
        start = i + 1;
    }
    return count;
}

// The pieces of a pattern as ParseFilename reads it: literal text, and for
// each "%" with a key behind it the key.
struct PatternPieceT {
    UnicodeString literal;
    char16_t key = 0;
};

std::vector<PatternPieceT> SplitPattern(const UnicodeString& pattern) {
    std::vector<PatternPieceT> pieces(1);
    const int length = pattern.Length();
    for (int i = 1; i <= length; ++i) {
        if (pattern[i] != u'%') {
            pieces.back().literal += UnicodeString(pattern[i], 1);
            continue;
        }
        if (i == length)
            break;
        pieces.back().key = pattern[++i];
        pieces.emplace_back();
    }
    return pieces;
}

} // namespace

bool PlaceholderValuesEscape(const UnicodeString& pattern, const UnicodeString* values,
                             int valueCount) {
    // The expanded name against the same name with a neutral stand-in for
    // each value: whatever ".." or root the stand-in version lacks came from
    // a value. An empty value gets its stand-in too: left out, it can join
    // two dots or bring a separator to the front.
    const std::vector<PatternPieceT> pieces = SplitPattern(pattern);
    UnicodeString expanded;
    UnicodeString neutral;
    int next = 0;
    for (const PatternPieceT& piece : pieces) {
        expanded += piece.literal;
        neutral += piece.literal;
        if (piece.key == 0)
            continue;
        const UnicodeString value = next < valueCount ? values[next] : UnicodeString();
        ++next;
        expanded += value;
        neutral += "_";
    }
    if (IsAbsoluteName(expanded) && !IsAbsoluteName(neutral))
        return true;
    return ParentComponents(expanded) > ParentComponents(neutral);
}

int ParseStorageFolderName(TForm_VAZInstrument& window, UnicodeString& name,
                           UnicodeString* message) {
    // Each placeholder alone, behind a folder so that nothing is put before
    // it.
    std::vector<UnicodeString> values;
    for (const PatternPieceT& piece : SplitPattern(name)) {
        if (piece.key == 0)
            continue;
        UnicodeString one = UnicodeString("x/%") + UnicodeString(piece.key, 1);
        if (window.ParseFilename(one) != 0)
            one = "x/";
        values.push_back(one.SubString(3, one.Length() - 2));
    }
    UnicodeString expanded = name;
    const int result = window.ParseFilename(expanded);
    if (result != 0)
        return result;
    if (PlaceholderValuesEscape(name, values.data(), static_cast<int>(values.size()))) {
        if (message)
            *message = MultiTr("Fehler beim Schreiben der Datei \"") + expanded + "\".";
        return -102;
    }
    name = expanded;
    return 0;
}
