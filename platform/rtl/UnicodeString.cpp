/*
 * Converts text between Windows-1252, UTF-8, UTF-16 and 32-bit wchar_t, and gives the two string
 * classes their 1-based operations. Text held by UnicodeString is UTF-16, so the constructors
 * decode on the way in and ToUtf8, ToWString and AnsiString encode on the way out. Positions and
 * lengths count UTF-16 units, or bytes in AnsiString, and a search answers 0 for "not found". Two
 * families of case mapping exist: one touches ASCII letters alone, the other goes through
 * FullUpper and FullLower, and CompareText folds with the latter. TryParseInteger does the reading
 * for both ToInt and ToIntDef, which differ in how they report bad text.
 */
#include "UnicodeString.h"

#include "Exceptions.h"

#include <algorithm>
#include <array>
#include <climits>
#include <ostream>

namespace {

// Windows-1252 bytes 0x80..0x9F; the unassigned ones map to the C1 control
// of the same value, as Windows does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Gives the Windows-1252 byte for a UTF-16 unit, or -1 when the code page has none. Outside
// 0x80..0x9F byte and character have the same value; the rest is searched in the table, where the
// index gives the byte: U+2122 stands at index 25 and becomes 0x99. U+0080 yields -1, because byte
// 0x80 belongs to the euro sign.
int EncodeCp1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return c;
    }
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == c) {
            return 0x80 + i;
        }
    }
    return -1;
}

// 0xD7 and 0xF7 are the multiplication and division signs in the middle of the letter ranges, so
// both tests leave them out. The sharp s (0xDF) counts as neither case, as its capital is not 0x20
// below it.
bool IsLatinUpper(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}
bool IsLatinLower(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}

// Maps one unit to one unit, so a text keeps its length and its positions. A letter without a
// single-unit partner here, such as the sharp s, comes back unchanged.
char16_t FullUpper(char16_t c) {
    if (c < 0x80) {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
    }
    if (IsLatinLower(c)) {
        return c - 0x20;
    }
    // The capital of this letter lies outside Latin-1, so the distance of 0x20 does not apply.
    // FullLower has the reverse step.
    if (c == 0xFF) {
        return 0x178;
    }
    // Latin Extended-A pairs: even code upper, odd code lower.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
        c != 0x17F) {
        // Which code of a pair is the small letter changes within the block: from 0x139 to 0x148
        // and from 0x179 on the even one is small. So 0x161 becomes 0x160 by the first branch and
        // 0x17E becomes 0x17D by the second. The codes excluded above have no neighbour as partner
        // and would shift this pairing.
        bool oddLower = (c < 0x139) || (c >= 0x14A && c < 0x179);
        if (oddLower && (c & 1)) {
            return c - 1;
        }
        if (!oddLower && !(c & 1) && c != 0x178) {
            return c - 1;
        }
    }
    return c;
}

// Mirror of FullUpper: the same ranges and exceptions, with the step going up instead of down, so
// 0x160 gives 0x161 and 0x17D gives 0x17E. A change to the ranges in one function has to be made
// in the other too.
char16_t FullLower(char16_t c) {
    if (IsLatinUpper(c)) {
        return c + 0x20;
    }
    if (c == 0x178) {
        return 0xFF;
    }
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
        c != 0x17F && c != 0x178) {
        bool oddLower = (c < 0x139) || (c >= 0x14A && c < 0x179);
        if (oddLower && !(c & 1)) {
            return c + 1;
        }
        if (!oddLower && (c & 1)) {
            return c + 1;
        }
    }
    return c;
}

// Appends a code point as one unit, or as a surrogate pair from 0x10000 on. U+1F600 less 0x10000
// is 0xF600; its upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00. The range
// is not checked here; AppendUtf8 refuses surrogates and values above 0x10FFFF before it calls.
void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

bool IsBlankOrControl(char16_t c) {
    return c <= u' ';
}

} // namespace

// Works from left to right: blanks, sign, prefix, digits. The result is assigned at the very end,
// so value keeps what it held when false is returned.
bool TryParseInteger(std::u16string_view s, int bits, long long& value) {
    size_t i = 0;
    while (i < s.size() && IsBlankOrControl(s[i])) {
        ++i;
    }
    bool neg = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        neg = s[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && s[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Catches blank text as well as a sign or a prefix with no digits behind it, such as "-" or
    // "$".
    if (i >= s.size()) {
        return false;
    }
    const bool wide = bits > 32;
    // Hex text may fill every bit; decimal text stays in the signed range.
    unsigned long long limit;
    // The limit applies to the magnitude, before the sign is put on. A negative decimal may
    // therefore be one larger: "-2147483648" fits 32 bits while "2147483648" does not.
    if (hex) {
        limit = wide ? ULLONG_MAX : 0xFFFFFFFFULL;
    } else if (wide) {
        limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
    } else {
        limit = neg ? 2147483648ULL : 2147483647ULL;
    }
    const unsigned base = hex ? 16 : 10;
    unsigned long long v = 0;
    for (; i < s.size(); ++i) {
        char16_t c = s[i];
        unsigned d;
        if (c >= u'0' && c <= u'9') {
            d = c - u'0';
        } else if (hex && c >= u'a' && c <= u'f') {
            d = c - u'a' + 10;
        } else if (hex && c >= u'A' && c <= u'F') {
            d = c - u'A' + 10;
        } else {
            return false;
        }
        // Tests v * base + d against the limit without computing it, so the product cannot wrap.
        // With limit 2147483647 and v = 214748364, a digit 7 gives a bound of 214748364 and
        // passes, while 8 gives 214748363 and is refused.
        if (v > (limit - d) / base) {
            return false;
        }
        v = v * base + d;
    }
    // Two's complement of the magnitude when negative; hex text thereby gives
    // the bit pattern, as the class library does.
    const unsigned long long pattern = neg ? 0ULL - v : v;
    // At 32 bits the pattern is cut to an unsigned int first and then read as signed, so that its
    // top bit becomes the sign: "$80000000" gives -2147483648. A direct cast to long long would
    // leave it positive.
    value = wide ? static_cast<long long>(pattern)
                 : static_cast<int>(static_cast<unsigned int>(pattern));
    return true;
}

std::u16string Cp1252ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    // The loop variable is unsigned so that bytes from 0x80 up do not turn negative and miss the
    // table.
    for (unsigned char b : bytes) {
        out += (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
    }
    return out;
}

std::string Utf16ToCp1252(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        int b = EncodeCp1252(c);
        if (b < 0) {
            // A surrogate pair is one character and becomes one "?".
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] < 0xE000) {
                ++i;
            }
            b = '?';
        }
        out += static_cast<char>(b);
    }
    return out;
}

namespace {

// Appends to what out holds already, so that text can grow in place.
void AppendUtf8(std::u16string& out, std::string_view s) {
    // Malformed input costs one U+FFFD per bad sequence, and i moves on by at least one byte in
    // each round, so the loop ends whatever the bytes are.
    size_t i = 0;
    while (i < s.size()) {
        // A run of ASCII in one append: most texts are nothing else.
        size_t end = i;
        while (end < s.size() && static_cast<unsigned char>(s[end]) < 0x80)
            ++end;
        if (end > i) {
            const size_t at = out.size();
            out.resize(at + (end - i));
            std::copy(s.begin() + static_cast<std::ptrdiff_t>(i),
                      s.begin() + static_cast<std::ptrdiff_t>(end),
                      out.begin() + static_cast<std::ptrdiff_t>(at));
            i = end;
            if (i == s.size())
                break;
        }
        unsigned char b = s[i];
        char32_t cp;
        int extra;
        // Smallest code point that needs this many bytes. Anything below it was written in a
        // longer form than necessary and is refused further down.
        char32_t min;
        if (b < 0x80) {
            out += b;
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
            min = 0x10000;
        } else {
            // A continuation byte without a lead, or a byte that cannot start a sequence: it is
            // replaced alone and reading resumes at the next byte.
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // j counts the bytes used so far, the lead included. For E2 82 AC the value grows from
        // 0x02 over 0x82 to 0x20AC. When the loop breaks early, j stops before the byte that did
        // not fit.
        size_t j = 1;
        for (; j <= static_cast<size_t>(extra); ++j) {
            if (i + j >= s.size() || (static_cast<unsigned char>(s[i + j]) & 0xC0) != 0x80) {
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + j]) & 0x3F);
        }
        // Refuses cut-off sequences, overlong forms (C0 AF would be 0x2F), values beyond Unicode
        // and encoded surrogates. Since i advances by j, a byte that broke the sequence is read
        // again as a start: E2 82 41 gives U+FFFD and then "A".
        if (j <= static_cast<size_t>(extra) || cp < min || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp < 0xE000)) {
            out += u'\uFFFD';
            i += j;
            continue;
        }
        AppendUtf16(out, cp);
        i += j;
    }
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // Enough for any input: a UTF-8 byte never yields more than one unit, and four bytes yield
    // two.
    out.reserve(s.size());
    AppendUtf8(out, s);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    // A lower bound only, exact for ASCII; other text makes the string grow.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        size_t end = i;
        while (end < s.size() && s[end] < 0x80)
            ++end;
        if (end > i) {
            const size_t at = out.size();
            out.resize(at + (end - i));
            std::transform(s.begin() + static_cast<std::ptrdiff_t>(i),
                           s.begin() + static_cast<std::ptrdiff_t>(end),
                           out.begin() + static_cast<std::ptrdiff_t>(at),
                           [](char16_t c) { return static_cast<char>(c); });
            i = end;
            if (i == s.size())
                break;
        }
        char32_t cp = s[i];
        // Joins a high surrogate with the low one behind it and skips the latter. A surrogate
        // without its partner has no UTF-8 form and becomes U+FFFD.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // Splits the value into 4, 6 and 6 bits: U+20AC gives E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// ---------------------------------------------------------------- UnicodeString

UnicodeString::UnicodeString(const char* utf8) : s_(utf8 ? Utf8ToUtf16(utf8) : u"") {}
UnicodeString::UnicodeString(const std::string& utf8) : s_(Utf8ToUtf16(utf8)) {}
UnicodeString::UnicodeString(const char16_t* text) : s_(text ? text : u"") {}
// Takes length units as given, zero characters included. A null pointer or a length of zero or
// less gives empty text.
UnicodeString::UnicodeString(const char16_t* text, int length) {
    if (text && length > 0) {
        s_.assign(text, static_cast<size_t>(length));
    }
}
UnicodeString::UnicodeString(const wchar_t* text) {
    if (text) {
        for (; *text; ++text) {
            AppendUtf16(s_, static_cast<char32_t>(*text));
        }
    }
}
UnicodeString::UnicodeString(const std::wstring& text) : UnicodeString(text.c_str()) {}
UnicodeString::UnicodeString(const AnsiString& text) : s_(Cp1252ToUtf16(text.bytes())) {}
UnicodeString::UnicodeString(int value) : UnicodeString(std::to_string(value)) {}

UnicodeString& UnicodeString::operator+=(const char* utf8) {
    if (utf8)
        AppendUtf8(s_, utf8);
    return *this;
}

UnicodeString UnicodeString::FromUtf8(std::string_view utf8) {
    return UnicodeString(Utf8ToUtf16(utf8));
}

// A negative length counts as 0. Growing fills up with zero characters, which count in Length.
void UnicodeString::SetLength(int length) {
    s_.resize(length > 0 ? length : 0);
}

// Position 0 and the one just past the end both throw. A character beyond U+FFFF takes two
// positions, one for each surrogate.
char16_t& UnicodeString::operator[](int index) {
    if (index < 1 || index > Length()) {
        throw std::out_of_range("UnicodeString index out of range");
    }
    return s_[index - 1];
}

char16_t UnicodeString::operator[](int index) const {
    if (index < 1 || index > Length()) {
        throw std::out_of_range("UnicodeString index out of range");
    }
    return s_[index - 1];
}

// An empty sub needs its own answer, because find would report it at the start and give 1.
int UnicodeString::Pos(const UnicodeString& sub) const {
    if (sub.s_.empty()) {
        return 0;
    }
    auto p = s_.find(sub.s_);
    return p == std::u16string::npos ? 0 : static_cast<int>(p) + 1;
}

// Finds the last unit that equals any one of the delimiters, not the delimiters as a whole. With
// no delimiters the answer is 0.
int UnicodeString::LastDelimiter(const UnicodeString& delimiters) const {
    auto p = s_.find_last_of(delimiters.s_);
    return p == std::u16string::npos ? 0 : static_cast<int>(p) + 1;
}

UnicodeString UnicodeString::SubString(int start, int count) const {
    // Positions before the text still use up count: start -1 with count 4 covers -1, 0, 1 and 2,
    // so two characters remain from position 1.
    if (start < 1) {
        count += start - 1;
        start = 1;
    }
    if (count <= 0 || start > Length()) {
        return {};
    }
    return UnicodeString(s_.substr(start - 1, count));
}

UnicodeString& UnicodeString::Insert(const UnicodeString& text, int index) {
    // Index 0 or less inserts in front, and anything past the end appends.
    index = std::clamp(index, 1, Length() + 1);
    s_.insert(index - 1, text.s_);
    return *this;
}

UnicodeString& UnicodeString::Delete(int index, int count) {
    // Unlike SubString, a start outside the text deletes nothing, even if the range would reach
    // into it. A count running past the end is cut there.
    if (index >= 1 && index <= Length() && count > 0) {
        s_.erase(index - 1, count);
    }
    return *this;
}

UnicodeString UnicodeString::Trim() const {
    // One copy of what is left, not one per end.
    size_t i = 0;
    size_t n = s_.size();
    while (i < n && IsBlankOrControl(s_[i])) {
        ++i;
    }
    // Stopping at i keeps the length from going negative when the text is all blanks.
    while (n > i && IsBlankOrControl(s_[n - 1])) {
        --n;
    }
    return UnicodeString(s_.substr(i, n - i));
}

UnicodeString UnicodeString::TrimLeft() const {
    size_t i = 0;
    while (i < s_.size() && IsBlankOrControl(s_[i])) {
        ++i;
    }
    return UnicodeString(s_.substr(i));
}

UnicodeString UnicodeString::TrimRight() const {
    size_t n = s_.size();
    while (n > 0 && IsBlankOrControl(s_[n - 1])) {
        --n;
    }
    return UnicodeString(s_.substr(0, n));
}

UnicodeString UnicodeString::UpperCase() const {
    return AnsiUpperCase(*this);
}
UnicodeString UnicodeString::LowerCase() const {
    return AnsiLowerCase(*this);
}

// Reads hex text as well, so values from "$80000000" up come out negative. The exception carries
// the text as it was, blanks included.
int UnicodeString::ToInt() const {
    long long v;
    if (!TryParseInteger(s_, 32, v)) {
        throw EConvertError(u"'" + *this + "' is not a valid integer value");
    }
    return static_cast<int>(v);
}

// The default also stands in for numbers outside 32 bits, not just for text that is no number.
int UnicodeString::ToIntDef(int def) const {
    long long v;
    return TryParseInteger(s_, 32, v) ? static_cast<int>(v) : def;
}

std::string UnicodeString::ToUtf8() const {
    return Utf16ToUtf8(s_);
}

std::wstring UnicodeString::ToWString() const {
    std::wstring out;
    for (size_t i = 0; i < s_.size(); ++i) {
        char32_t cp = s_[i];
        // Pairs are joined as in Utf16ToUtf8, but a lone surrogate is passed on as it is instead
        // of becoming U+FFFD.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s_.size() && s_[i + 1] >= 0xDC00 &&
            s_[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s_[i + 1] - 0xDC00);
            ++i;
        }
        out += static_cast<wchar_t>(cp);
    }
    return out;
}

// ---------------------------------------------------------------- AnsiString

AnsiString::AnsiString(const UnicodeString& text) : s_(Utf16ToCp1252(text.u16())) {}

char& AnsiString::operator[](int index) {
    if (index < 1 || index > Length()) {
        throw std::out_of_range("AnsiString index out of range");
    }
    return s_[index - 1];
}

char AnsiString::operator[](int index) const {
    if (index < 1 || index > Length()) {
        throw std::out_of_range("AnsiString index out of range");
    }
    return s_[index - 1];
}

int AnsiString::Pos(const AnsiString& sub) const {
    if (sub.s_.empty()) {
        return 0;
    }
    auto p = s_.find(sub.s_);
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

AnsiString AnsiString::SubString(int start, int count) const {
    if (start < 1) {
        count += start - 1;
        start = 1;
    }
    if (count <= 0 || start > Length()) {
        return {};
    }
    return AnsiString(s_.substr(start - 1, count));
}

AnsiString AnsiString::Trim() const {
    size_t b = 0, e = s_.size();
    // Without the cast, bytes from 0x80 up are negative where char is signed and would be trimmed
    // as blanks, such as a leading 0xC4.
    while (b < e && static_cast<unsigned char>(s_[b]) <= ' ') {
        ++b;
    }
    while (e > b && static_cast<unsigned char>(s_[e - 1]) <= ' ') {
        --e;
    }
    return AnsiString(s_.substr(b, e - b));
}

// ---------------------------------------------------------------- free functions

UnicodeString UpperCase(const UnicodeString& s) {
    std::u16string r = s.u16();
    for (auto& c : r) {
        // Umlauts and other letters beyond ASCII stay as they are; AnsiUpperCase maps those.
        if (c >= u'a' && c <= u'z') {
            c -= 0x20;
        }
    }
    return UnicodeString(std::move(r));
}

UnicodeString LowerCase(const UnicodeString& s) {
    std::u16string r = s.u16();
    for (auto& c : r) {
        if (c >= u'A' && c <= u'Z') {
            c += 0x20;
        }
    }
    return UnicodeString(std::move(r));
}

UnicodeString AnsiUpperCase(const UnicodeString& s) {
    std::u16string r = s.u16();
    for (auto& c : r) {
        c = FullUpper(c);
    }
    return UnicodeString(std::move(r));
}

UnicodeString AnsiLowerCase(const UnicodeString& s) {
    std::u16string r = s.u16();
    for (auto& c : r) {
        c = FullLower(c);
    }
    return UnicodeString(std::move(r));
}

int CompareText(const UnicodeString& a, const UnicodeString& b) {
    const auto& x = a.u16();
    const auto& y = b.u16();
    size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
        // Folding to capitals decides where signs between the two ASCII alphabets sort: "_" (0x5F)
        // comes after "B" (0x42), so "ab" precedes "a_". Folding to small letters would turn that
        // round.
        char16_t p = FullUpper(x[i]);
        char16_t q = FullUpper(y[i]);
        if (p != q) {
            return p < q ? -1 : 1;
        }
    }
    // Equal up to the shorter length: the shorter text comes first.
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

bool SameText(const UnicodeString& a, const UnicodeString& b) {
    return CompareText(a, b) == 0;
}

UnicodeString Trim(const UnicodeString& s) {
    return s.Trim();
}

UnicodeString IntToStr(long long value) {
    return UnicodeString(std::to_string(value));
}

std::ostream& operator<<(std::ostream& os, const UnicodeString& s) {
    return os << s.ToUtf8();
}
std::ostream& operator<<(std::ostream& os, const AnsiString& s) {
    // Goes through UTF-16 so that the stream receives UTF-8, as it does for UnicodeString, and not
    // code page bytes: 0x80 is written as E2 82 AC.
    return os << UnicodeString(s).ToUtf8();
}
