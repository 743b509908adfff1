// The class library's string list: lines with name=value access, delimited
// text, optional sorting, and file load/save in the remembered encoding.
#pragma once

#include "TextFile.h"
#include "UnicodeString.h"

#include <vector>

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    TStringList() = default;
    virtual ~TStringList() = default;
    TStringList(const TStringList&) = default;
    TStringList& operator=(const TStringList&) = default;

    int Count() const { return static_cast<int>(strings_.size()); }
    // 0-based; EStringListError when out of range.
    UnicodeString& operator[](int index);
    const UnicodeString& operator[](int index) const;
    UnicodeString& Strings(int index) { return (*this)[index]; }
    const UnicodeString& Strings(int index) const { return (*this)[index]; }

    // On a sorted list Add inserts in order and applies Duplicates; the
    // result is the index of the line (the existing one for dupIgnore).
    int Add(const UnicodeString& s);
    int AddObject(const UnicodeString& s, void* object);
    // EStringListError on a sorted list or an index outside 0..Count().
    void Insert(int index, const UnicodeString& s);
    void Delete(int index);
    void Clear();
    void Exchange(int index1, int index2);

    void* Objects(int index) const;
    void SetObject(int index, void* object);
    int IndexOfObject(const void* object) const;

    int IndexOf(const UnicodeString& s) const;

    // name=value: the name is the text before the first "=", nothing trimmed;
    // a line without "=" has no name. Lookups follow CaseSensitive; the
    // first line in order wins.
    int IndexOfName(const UnicodeString& name) const;
    UnicodeString Names(int index) const;
    UnicodeString Values(const UnicodeString& name) const;
    UnicodeString ValueFromIndex(int index) const;
    // Replaces the first line of that name, deletes it for an empty value,
    // or appends "name=value" when the name is missing.
    void SetValue(const UnicodeString& name, const UnicodeString& value);

    // Every line followed by CR LF.
    UnicodeString Text() const;
    // Splits at CR LF, LF or a lone CR; a final line break adds no line.
    void SetText(const UnicodeString& text);

    // Delimiter "," and QuoteChar '"', non-strict, whatever the fields say.
    UnicodeString CommaText() const;
    void SetCommaText(const UnicodeString& text);
    UnicodeString DelimitedText() const;
    void SetDelimitedText(const UnicodeString& text);

    char16_t Delimiter = u',';
    char16_t QuoteChar = u'"';
    bool StrictDelimiter = false;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates = dupIgnore;
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);

    void Sort();
    // Binary search on a sorted list (linear otherwise): true when found;
    // index is the first match or where s would be inserted.
    bool Find(const UnicodeString& s, int& index) const;

    // Load decodes by byte-order mark, else Windows-1252, and remembers the
    // encoding; save writes it back (byte-order mark when WriteBOM), lines
    // ending CR LF. EFOpenError / EWriteError on failure.
    void LoadFromFile(const UnicodeString& fileName);
    void SaveToFile(const UnicodeString& fileName) const;
    TextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }
    bool WriteBOM = true;

    // Lines, objects and settings (delimiters, sorting, case, encoding).
    void Assign(const TStringList& source);
    // Adds every line with its object (in order on a sorted list).
    void AddStrings(const TStringList& source);

    std::vector<UnicodeString>::const_iterator begin() const { return strings_.begin(); }
    std::vector<UnicodeString>::const_iterator end() const { return strings_.end(); }

private:
    int Compare(const UnicodeString& a, const UnicodeString& b) const;
    void CheckIndex(int index) const;
    void InsertItem(int index, const UnicodeString& s, void* object);
    static UnicodeString JoinDelimited(const std::vector<UnicodeString>& fields, char16_t delimiter,
                                       char16_t quote, bool strict);
    void SplitDelimited(const UnicodeString& text, char16_t delimiter, char16_t quote, bool strict);

    std::vector<UnicodeString> strings_;
    std::vector<void*> objects_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TextEncoding encoding_ = TextEncoding::Ansi;
};
