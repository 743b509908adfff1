// UTF-16 text with the class library's 1-based positions, and narrow text in
// the system code page (Windows-1252).
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

class AnsiString;

class UnicodeString {
public:
    UnicodeString() = default;
    // Narrow literals in our sources are UTF-8; system code page text comes in
    // as AnsiString.
    UnicodeString(const char* utf8);
    UnicodeString(const std::string& utf8);
    UnicodeString(const char16_t* text);
    UnicodeString(const char16_t* text, int length);
    UnicodeString(std::u16string text) : s_(std::move(text)) {}
    UnicodeString(std::u16string_view text) : s_(text) {}
    // wchar_t is 32 bits here: converted from UTF-32.
    UnicodeString(const wchar_t* text);
    UnicodeString(const std::wstring& text);
    UnicodeString(const AnsiString& text);
    UnicodeString(char16_t c, int count) : s_(count > 0 ? count : 0, c) {}
    explicit UnicodeString(int value);

    static UnicodeString FromUtf8(std::string_view utf8);

    int Length() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void SetLength(int length);

    // 1-based, as the class library counts.
    char16_t& operator[](int index);
    char16_t operator[](int index) const;

    // 1-based position of the first occurrence, 0 when absent or sub is empty.
    int Pos(const UnicodeString& sub) const;
    int LastDelimiter(const UnicodeString& delimiters) const;
    // Characters from 1-based start, at most count of them; out of range parts
    // are cut off, never an error.
    UnicodeString SubString(int start, int count) const;
    UnicodeString& Insert(const UnicodeString& text, int index);
    UnicodeString& Delete(int index, int count);

    // Removes characters up to and including the blank (codes 0 to 32).
    UnicodeString Trim() const;
    UnicodeString TrimLeft() const;
    UnicodeString TrimRight() const;
    // Full mapping of Latin letters (including umlauts); ASCII-only variants
    // are the free UpperCase/LowerCase functions.
    UnicodeString UpperCase() const;
    UnicodeString LowerCase() const;

    int ToInt() const;           // throws EConvertError on bad text
    int ToIntDef(int def) const; // default on bad text

    const char16_t* c_str() const { return s_.c_str(); }
    const std::u16string& u16() const { return s_; }
    std::string ToUtf8() const;
    std::wstring ToWString() const;

    UnicodeString& operator+=(const UnicodeString& o) {
        s_ += o.s_;
        return *this;
    }
    UnicodeString& operator+=(char16_t c) {
        s_ += c;
        return *this;
    }
    // Appended in place: no text of its own for the literal.
    UnicodeString& operator+=(const char* utf8);
    // A UTF-16 piece appended as it is (a name to operator+= would be
    // ambiguous for the literals that already convert to UnicodeString).
    UnicodeString& Append(std::u16string_view text) {
        s_.append(text);
        return *this;
    }
    friend UnicodeString operator+(UnicodeString a, const UnicodeString& b) { return a += b; }
    friend UnicodeString operator+(UnicodeString a, const char* b) { return a += b; }
    friend UnicodeString operator+(const char* a, const UnicodeString& b) {
        return UnicodeString(a) += b;
    }
    friend bool operator==(const UnicodeString& a, const UnicodeString& b) { return a.s_ == b.s_; }
    friend bool operator==(const UnicodeString& a, const char* b) { return a == UnicodeString(b); }
    friend auto operator<=>(const UnicodeString& a, const UnicodeString& b) {
        return a.s_ <=> b.s_;
    }

private:
    std::u16string s_;
};

// Narrow text in the system code page: bytes kept as they are.
class AnsiString {
public:
    AnsiString() = default;
    AnsiString(const char* bytes) : s_(bytes ? bytes : "") {}
    AnsiString(const char* bytes, int length) : s_(bytes, length > 0 ? length : 0) {}
    AnsiString(std::string bytes) : s_(std::move(bytes)) {}
    // Characters the code page cannot hold become "?".
    AnsiString(const UnicodeString& text);

    int Length() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    char& operator[](int index);
    char operator[](int index) const;
    int Pos(const AnsiString& sub) const;
    AnsiString SubString(int start, int count) const;
    AnsiString Trim() const;

    const char* c_str() const { return s_.c_str(); }
    const std::string& bytes() const { return s_; }

    AnsiString& operator+=(const AnsiString& o) {
        s_ += o.s_;
        return *this;
    }
    friend AnsiString operator+(AnsiString a, const AnsiString& b) { return a += b; }
    friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.s_ == b.s_; }
    friend auto operator<=>(const AnsiString& a, const AnsiString& b) { return a.s_ <=> b.s_; }

private:
    std::string s_;
};

using String = UnicodeString;

// System code page (Windows-1252) conversions. Every byte survives a round
// trip: the five unassigned bytes map to the C1 controls of the same value.
std::u16string Cp1252ToUtf16(std::string_view bytes);
std::string Utf16ToCp1252(std::u16string_view text);
// UTF-8 conversions; malformed input becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

// Case mapping of the class library: ASCII only.
UnicodeString UpperCase(const UnicodeString& s);
UnicodeString LowerCase(const UnicodeString& s);
// Full Latin case mapping.
UnicodeString AnsiUpperCase(const UnicodeString& s);
UnicodeString AnsiLowerCase(const UnicodeString& s);
// Case-insensitive comparison as the string list and ini objects use it
// (Latin letters folded, then ordinal): <0, 0 or >0.
int CompareText(const UnicodeString& a, const UnicodeString& b);
bool SameText(const UnicodeString& a, const UnicodeString& b);
UnicodeString Trim(const UnicodeString& s);
UnicodeString IntToStr(long long value);
// Integer text of the class library: optional blanks, optional sign, then
// decimal digits or "$"/"0x" hexadecimal, nothing after them. Decimal text
// must fit the signed range of bits (32, or 64 for anything above); hex text
// may fill all bits and gives their pattern, so "$FFFFFFFF" is -1 at 32 bits.
bool TryParseInteger(std::u16string_view text, int bits, long long& value);

std::ostream& operator<<(std::ostream& os, const UnicodeString& s);
std::ostream& operator<<(std::ostream& os, const AnsiString& s);

template <> struct std::hash<UnicodeString> {
    size_t operator()(const UnicodeString& s) const noexcept {
        return std::hash<std::u16string>()(s.u16());
    }
};
