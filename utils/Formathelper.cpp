#include "Formathelper.h"

#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// One row of a magnitude table: values below bound get digits decimals.
struct RowT {
    double bound;
    int precision;
    int digits;
};

UnicodeString Fixed(double value, int precision, int digits) {
    return FloatToStrF(value, ffFixed, precision, digits, UserFormatSettings());
}

// The first row whose bound |value| stays below; nullptr when none does (also
// for a value that is not a number).
template <std::size_t N> const RowT* PickRow(const RowT (&rows)[N], double value) {
    const double magnitude = std::fabs(value);
    for (const RowT& row : rows) {
        if (magnitude < row.bound) {
            return &row;
        }
    }
    return nullptr;
}

template <std::size_t N>
UnicodeString FormatByMagnitude(const RowT (&rows)[N], double value, int lastPrecision,
                                int lastDigits) {
    const RowT* row = PickRow(rows, value);
    return row ? Fixed(value, row->precision, row->digits)
               : Fixed(value, lastPrecision, lastDigits);
}

// Two significant digits and an exponent of at least two digits: 1.2E+06.
UnicodeString Exponent(double value) {
    return FloatToStrF(value, ffExponent, 2, 2, UserFormatSettings());
}

// Appends one code point as UTF-16; values that are no code point are dropped.
void AppendCodePoint(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else if (c <= 0x10FFFF) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

} // namespace

AnsiString replace_chars(const AnsiString& text, const char* from, const char* to) {
    if (!from) {
        return text;
    }
    const std::size_t toLength = to ? std::strlen(to) : 0;
    const std::string& in = text.bytes();
    std::string out;
    out.reserve(in.size());
    for (char c : in) {
        const char* hit = c != '\0' ? std::strchr(from, c) : nullptr;
        if (!hit) {
            out += c;
            continue;
        }
        // A position at or past the end of to drops the character.
        const std::size_t k = static_cast<std::size_t>(hit - from);
        if (k < toLength) {
            out += to[k];
        }
    }
    return AnsiString(std::move(out));
}

UnicodeString replace_chars(const UnicodeString& text, const wchar_t* from, const wchar_t* to) {
    if (!from) {
        return text;
    }
    const std::size_t toLength = to ? std::wcslen(to) : 0;
    const std::u16string& in = text.u16();
    std::u16string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Whole code points are compared, as from and to hold UTF-32.
        char32_t c = in[i];
        std::size_t units = 1;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            units = 2;
        }
        const wchar_t* hit = c != 0 ? std::wcschr(from, static_cast<wchar_t>(c)) : nullptr;
        if (!hit) {
            out.append(in, i, units);
        } else {
            const std::size_t k = static_cast<std::size_t>(hit - from);
            if (k < toLength) {
                AppendCodePoint(out, static_cast<char32_t>(to[k]));
            }
        }
        i += units - 1;
    }
    return UnicodeString(std::move(out));
}

AnsiString replace_newline(const AnsiString& text, char c) {
    std::string out;
    out.reserve(text.bytes().size());
    for (char ch : text.bytes()) {
        if (ch == '\r') {
            continue;
        }
        out += ch == '\n' ? c : ch;
    }
    return AnsiString(std::move(out));
}

AnsiString trim_whitespace(const AnsiString& text) {
    static const char* const blanks = " \t\n\r";
    const std::string& s = text.bytes();
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return AnsiString();
    }
    const std::size_t last = s.find_last_not_of(blanks);
    return AnsiString(s.substr(first, last - first + 1));
}

UnicodeString DoubleToHz(double value) {
    static const RowT rows[] = {{1000, 7, 3}, {10000, 7, 2}, {100000, 7, 1}};
    return FormatByMagnitude(rows, value, 7, 0);
}

UnicodeString DoubleToRpm(double value) {
    static const RowT rows[] = {{10, 7, 3}, {100, 7, 2}, {1000, 7, 1}};
    return FormatByMagnitude(rows, value, 7, 0);
}

UnicodeString DoubleToAmp(double value) {
    static const RowT rows[] = {{100, 7, 3}, {1000, 7, 2}, {10000, 7, 1}, {1000000, 7, 0}};
    const RowT* row = PickRow(rows, value);
    return row ? Fixed(value, row->precision, row->digits) : Exponent(value);
}

UnicodeString DoubleToAmp(double value, int decimals) {
    const int n = std::max(decimals, 0);
    const RowT rows[] = {{100, 7, std::min(n, 3)},
                         {1000, 7, std::min(n, 2)},
                         {10000, 7, std::min(n, 1)},
                         {1000000, 7, 0}};
    const RowT* row = PickRow(rows, value);
    return row ? Fixed(value, row->precision, row->digits) : Exponent(value);
}

UnicodeString DoubleToDeg(double value) {
    static const RowT rows[] = {{1000, 7, 1}};
    return FormatByMagnitude(rows, value, 7, 0);
}

UnicodeString DoubleTo10PPM(double value) {
    static const RowT rows[] = {{1, 6, 5},    {10, 5, 4},    {100, 5, 3},
                                {1000, 5, 2}, {10000, 5, 1}, {100000, 5, 0}};
    const RowT* row = PickRow(rows, value);
    return row ? Fixed(value, row->precision, row->digits) : UnicodeString(">99999");
}

int DoubleToEngineering(double value, UnicodeString& out) {
    static const RowT rows[] = {{100, 5, 3}, {1000, 5, 2}, {10000, 5, 1}, {100000, 5, 0}};
    const RowT* row = PickRow(rows, value);
    out = row ? Fixed(value, row->precision, row->digits) : UnicodeString(">99999");
    return 0;
}
