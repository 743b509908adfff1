/*
 * Keeps a list of strings with an untyped pointer beside each, in two parallel vectors that must
 * have the same length and order. Lines enter through InsertItem, and the text, comma and
 * delimited forms clear the list and refill it through Add, so sorting and the duplicate rule hold
 * for them too. While the list is sorted, Find searches by halves and relies on the order that
 * Compare defines, so whatever changes that order has to sort again. The object pointers are only
 * stored and dropped, never deleted.
 */
#include "Classes.h"

#include "Exceptions.h"

#include <algorithm>
#include <numeric>

namespace {

// NUL is left out on purpose: joining tests for it separately, and splitting ends the text there.
bool IsBlank(char16_t c) {
    return c >= 1 && c <= 32;
}

// The text before the first "=", and whether there is one.
bool SplitName(const UnicodeString& line, UnicodeString& name) {
    // The first "=" counts: "a=b=c" has the name "a", and "=x" has an empty name. Without one,
    // name is left untouched, which is why Names gives an empty string for such a line.
    auto p = line.u16().find(u'=');
    if (p == std::u16string::npos) {
        return false;
    }
    name = UnicodeString(line.u16().substr(0, p));
    return true;
}

} // namespace

// The case-sensitive order goes by UTF-16 code units, not by a language's alphabet. Callers use
// just the sign of the result or test it for 0.
int TStringList::Compare(const UnicodeString& a, const UnicodeString& b) const {
    if (caseSensitive_) {
        int c = a.u16().compare(b.u16());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return CompareText(a, b);
}

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) {
        throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
    }
}

// Writing through the reference does not move the line, so in a sorted list the new text must
// still fit between its neighbours.
UnicodeString& TStringList::operator[](int index) {
    CheckIndex(index);
    return strings_[static_cast<size_t>(index)];
}

const UnicodeString& TStringList::operator[](int index) const {
    CheckIndex(index);
    return strings_[static_cast<size_t>(index)];
}

// Expects an index from 0 to Count(), where Count() appends; callers ensure this. Both vectors
// grow at the same place, which keeps each object beside its line.
void TStringList::InsertItem(int index, const UnicodeString& s, void* object) {
    strings_.insert(strings_.begin() + index, s);
    objects_.insert(objects_.begin() + index, object);
}

int TStringList::Add(const UnicodeString& s) {
    return AddObject(s, nullptr);
}

// Duplicates matters only while the list is sorted; an unsorted list appends without looking. With
// dupIgnore the index of the existing line is returned and that line keeps its own object.
int TStringList::AddObject(const UnicodeString& s, void* object) {
    int index = Count();
    if (sorted_) {
        // Find sets index in either case: to the first equal line, or to the place where the new
        // one belongs.
        if (Find(s, index)) {
            if (Duplicates == dupIgnore) {
                return index;
            }
            if (Duplicates == dupError) {
                throw EStringListError("String list does not allow duplicates");
            }
            // dupAccept: after the equal lines, so equal lines keep their order.
            while (index < Count() && Compare(strings_[static_cast<size_t>(index)], s) == 0) {
                // With a, b, b, c and a new b, Find gives 1 and the loop stops at 3, just before
                // c.
                ++index;
            }
        }
    }
    InsertItem(index, s, object);
    return index;
}

// A sorted list decides the place itself, so a caller's index is refused. Count() is allowed here,
// unlike in CheckIndex, and appends.
void TStringList::Insert(int index, const UnicodeString& s) {
    if (sorted_) {
        throw EStringListError("Operation not allowed on sorted list");
    }
    if (index < 0 || index > Count()) {
        throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
    }
    InsertItem(index, s, nullptr);
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    strings_.erase(strings_.begin() + index);
    objects_.erase(objects_.begin() + index);
}

void TStringList::Clear() {
    strings_.clear();
    objects_.clear();
}

void TStringList::Exchange(int index1, int index2) {
    // Both indexes are checked before anything is swapped, so a bad second one leaves the list
    // unchanged.
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(strings_[static_cast<size_t>(index1)], strings_[static_cast<size_t>(index2)]);
    std::swap(objects_[static_cast<size_t>(index1)], objects_[static_cast<size_t>(index2)]);
}

void* TStringList::Objects(int index) const {
    CheckIndex(index);
    return objects_[static_cast<size_t>(index)];
}

void TStringList::SetObject(int index, void* object) {
    CheckIndex(index);
    objects_[static_cast<size_t>(index)] = object;
}

// Compares addresses and returns the first match; a null pointer finds the first line without an
// object.
int TStringList::IndexOfObject(const void* object) const {
    auto it = std::find(objects_.begin(), objects_.end(), object);
    return it == objects_.end() ? -1 : static_cast<int>(it - objects_.begin());
}

int TStringList::IndexOf(const UnicodeString& s) const {
    // Find calls IndexOf only for an unsorted list and IndexOf calls Find only for a sorted one,
    // so the two never call each other in a circle.
    if (sorted_) {
        int index;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i) {
        if (Compare(strings_[static_cast<size_t>(i)], s) == 0) {
            return i;
        }
    }
    return -1;
}

// Goes through all lines even when sorted, because the order is that of whole lines and not of
// names. Lines without "=" are passed over.
int TStringList::IndexOfName(const UnicodeString& name) const {
    UnicodeString lineName;
    for (int i = 0; i < Count(); ++i) {
        if (SplitName(strings_[static_cast<size_t>(i)], lineName) && Compare(lineName, name) == 0) {
            return i;
        }
    }
    return -1;
}

UnicodeString TStringList::Names(int index) const {
    UnicodeString name;
    SplitName((*this)[index], name);
    return name;
}

// Everything after the first "=" is the value: "a=b=c" gives "b=c".
UnicodeString TStringList::ValueFromIndex(int index) const {
    const std::u16string& line = (*this)[index].u16();
    auto p = line.find(u'=');
    return p == std::u16string::npos ? UnicodeString() : UnicodeString(line.substr(p + 1));
}

// A missing name and a name with an empty value look the same to the caller.
UnicodeString TStringList::Values(const UnicodeString& name) const {
    int i = IndexOfName(name);
    return i < 0 ? UnicodeString() : ValueFromIndex(i);
}

void TStringList::SetValue(const UnicodeString& name, const UnicodeString& value) {
    int i = IndexOfName(name);
    // An empty value removes the line; if the name is absent, nothing happens.
    if (value.IsEmpty()) {
        if (i >= 0) {
            Delete(i);
        }
        return;
    }
    UnicodeString line = name + "=" + value;
    if (i < 0) {
        Add(line);
    } else if (sorted_) {
        // The value is part of the sort order, so the line may have to move. Its object is fetched
        // first because Delete drops it.
        void* object = objects_[static_cast<size_t>(i)];
        Delete(i);
        AddObject(line, object);
    } else {
        strings_[static_cast<size_t>(i)] = line;
    }
}

// The last line gets a line end too, so a list with one empty line gives CR LF while an empty list
// gives no text.
UnicodeString TStringList::Text() const {
    std::u16string out;
    for (const auto& s : strings_) {
        out += s.u16();
        out += u"\r\n";
    }
    return UnicodeString(std::move(out));
}

void TStringList::SetText(const UnicodeString& text) {
    Clear();
    const std::u16string& t = text.u16();
    size_t start = 0;
    while (start < t.size()) {
        // CR, LF and CR LF each end a line, and a break at the very end adds no empty line:
        // "a\n\nb" gives a, an empty line and b, but "a\r\n" gives just a.
        size_t end = t.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos) {
            Add(UnicodeString(t.substr(start)));
            break;
        }
        Add(UnicodeString(t.substr(start, end - start)));
        start = end + 1;
        if (t[end] == u'\r' && start < t.size() && t[start] == u'\n') {
            ++start;
        }
    }
}

UnicodeString TStringList::JoinDelimited(const std::vector<UnicodeString>& fields,
                                         char16_t delimiter, char16_t quote, bool strict) {
    std::u16string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::u16string& f = fields[i].u16();
        // An empty field is quoted so that a list with one empty line differs from an empty list.
        // Blanks need quotes only when not strict, because splitting then takes them as
        // separators. With commas, the fields a, b c and an empty one become a,"b c","".
        bool needsQuote =
            f.empty() || std::any_of(f.begin(), f.end(), [&](char16_t c) {
                return c == delimiter || c == quote || c == 0 || (!strict && IsBlank(c));
            });
        if (i > 0) {
            out += delimiter;
        }
        if (needsQuote) {
            out += quote;
            for (char16_t c : f) {
                out += c;
                if (c == quote) {
                    out += quote;
                }
            }
            out += quote;
        } else {
            out += f;
        }
    }
    return UnicodeString(std::move(out));
}

void TStringList::SplitDelimited(const UnicodeString& text, char16_t delimiter, char16_t quote,
                                 bool strict) {
    Clear();
    // A NUL ends the text, as it ends a C string.
    std::u16string t = text.u16().substr(0, text.u16().find(u'\0'));
    const size_t n = t.size();
    auto skipBlanks = [&](size_t& p) {
        if (!strict) {
            while (p < n && IsBlank(t[p])) {
                ++p;
            }
        }
    };
    size_t p = 0;
    skipBlanks(p);
    // When not strict, blanks separate fields just as the delimiter does: a b, "c d" gives a, b
    // and c d. Each pass uses up at least one character, so the loop ends.
    while (p < n) {
        std::u16string field;
        if (t[p] == quote) {
            // Up to the matching quote, two quotes standing for one; an
            // unterminated quote runs to the end.
            ++p;
            while (p < n) {
                if (t[p] == quote) {
                    // The pair is tested before the closing quote, or the first of two quotes
                    // would end the field.
                    if (p + 1 < n && t[p + 1] == quote) {
                        field += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += t[p++];
            }
        } else {
            size_t start = p;
            // A quote inside an unquoted field is an ordinary character: a"b stays as it is.
            while (p < n && t[p] != delimiter && (strict || !IsBlank(t[p]))) {
                ++p;
            }
            field = t.substr(start, p - start);
        }
        Add(UnicodeString(std::move(field)));
        skipBlanks(p);
        if (p < n && t[p] == delimiter) {
            // A delimiter that ends the text leaves an empty field behind it, which the loop would
            // not reach: "a," gives a and an empty line.
            if (p + 1 == n) {
                Add(UnicodeString());
            }
            ++p;
            skipBlanks(p);
        }
    }
}

// Uses fixed characters, whatever Delimiter, QuoteChar and StrictDelimiter are set to.
UnicodeString TStringList::CommaText() const {
    return JoinDelimited(strings_, u',', u'"', false);
}

void TStringList::SetCommaText(const UnicodeString& text) {
    SplitDelimited(text, u',', u'"', false);
}

UnicodeString TStringList::DelimitedText() const {
    return JoinDelimited(strings_, Delimiter, QuoteChar, StrictDelimiter);
}

void TStringList::SetDelimitedText(const UnicodeString& text) {
    SplitDelimited(text, Delimiter, QuoteChar, StrictDelimiter);
}

void TStringList::SetSorted(bool sorted) {
    // Sorting comes before the flag is set, as Find trusts the order once it is. Existing
    // duplicates stay, and switching off leaves the lines where they are.
    if (sorted && !sorted_) {
        Sort();
    }
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive != caseSensitive_) {
        caseSensitive_ = caseSensitive;
        // The old order need not hold under the new comparison, and the search by halves could
        // then miss lines.
        if (sorted_) {
            Sort();
        }
    }
}

// Sorts positions instead of lines, so one order can be applied to both vectors: c, a, b gives 1,
// 2, 0. The sort is stable, so equal lines keep their order. The strings are moved out only after
// the last comparison.
void TStringList::Sort() {
    std::vector<size_t> order(strings_.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Compare(strings_[a], strings_[b]) < 0; });
    std::vector<UnicodeString> strings;
    std::vector<void*> objects;
    strings.reserve(order.size());
    objects.reserve(order.size());
    for (size_t i : order) {
        strings.push_back(std::move(strings_[i]));
        objects.push_back(objects_[i]);
    }
    strings_ = std::move(strings);
    objects_ = std::move(objects);
}

// On success index is the first equal line, otherwise the place to insert, which is Count() when
// unsorted. In the sorted lines a, c, c, e, looking for c narrows the range 0-4 to 0-2, 0-1 and
// 1-1 and finds 1; looking for d ends at 3 and returns false.
bool TStringList::Find(const UnicodeString& s, int& index) const {
    if (!sorted_) {
        index = IndexOf(s);
        if (index >= 0) {
            return true;
        }
        index = Count();
        return false;
    }
    int lo = 0;
    int hi = Count();
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (Compare(strings_[static_cast<size_t>(mid)], s) < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    index = lo;
    return lo < Count() && Compare(strings_[static_cast<size_t>(lo)], s) == 0;
}

void TStringList::LoadFromFile(const UnicodeString& fileName) {
    TextEncoding enc;
    // The file is read before the list is cleared, so an exception while reading leaves the old
    // lines. The encoding is kept for SaveToFile and is taken over only after the lines are in.
    UnicodeString text = LoadTextFile(fileName, &enc);
    SetText(text);
    encoding_ = enc;
}

void TStringList::SaveToFile(const UnicodeString& fileName) const {
    SaveTextFile(fileName, Text(), encoding_, WriteBOM);
}

void TStringList::Assign(const TStringList& source) {
    if (&source != this) {
        *this = source;
    }
}

void TStringList::AddStrings(const TStringList& source) {
    // Copy first: source may be this list.
    std::vector<UnicodeString> strings = source.strings_;
    std::vector<void*> objects = source.objects_;
    for (size_t i = 0; i < strings.size(); ++i) {
        // Goes through AddObject, so this list's sorting and duplicate rule apply. An exception
        // for a duplicate leaves the lines added so far. An unsorted a, b added to itself gives a,
        // b, a, b.
        AddObject(strings[i], objects[i]);
    }
}
