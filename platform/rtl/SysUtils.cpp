// Number text with the class library's rules, independent of the C locale:
// digits come from std::to_chars / std::from_chars with ".", and the
// separators of the format settings are put in afterwards.
//
// Rounding: a double is first turned into its shortest round-trip decimal
// text (at most 17 significant digits), and that decimal text is rounded half
// away from zero. So 0.125 -> "0.13" and 2.675 -> "2.68" although the binary
// values lie slightly below or above the half, which is what a user reading
// the decimal number expects.
#include "SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ------------------------------------------------------------ format settings

// The fixed parts of a settings preset.
struct SettingsPreset {
    char16_t decimal, thousand, date, time;
    const char *shortDate, *longDate, *shortTime, *longTime, *am, *pm;
    const char* const* shortMonths; // 12 each, days from Sunday
    const char* const* longMonths;
    const char* const* shortDays;
    const char* const* longDays;
    const char* currency;
    unsigned char currencyFormat;
};

const char* const kEnglishShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kEnglishLongMonths[12] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
const char* const kEnglishShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kEnglishLongDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
const char* const kGermanShortMonths[12] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                            "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
const char* const kGermanLongMonths[12] = {"Januar",    "Februar", "März",     "April",
                                           "Mai",       "Juni",    "Juli",     "August",
                                           "September", "Oktober", "November", "Dezember"};
const char* const kGermanShortDays[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
const char* const kGermanLongDays[7] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                        "Donnerstag", "Freitag", "Samstag"};

TFormatSettings MakeSettings(const SettingsPreset& p) {
    TFormatSettings fs;
    fs.DecimalSeparator = p.decimal;
    fs.ThousandSeparator = p.thousand;
    fs.DateSeparator = p.date;
    fs.TimeSeparator = p.time;
    fs.ShortDateFormat = p.shortDate;
    fs.LongDateFormat = p.longDate;
    fs.ShortTimeFormat = p.shortTime;
    fs.LongTimeFormat = p.longTime;
    fs.TimeAMString = p.am;
    fs.TimePMString = p.pm;
    for (int i = 0; i < 12; ++i) {
        fs.ShortMonthNames[i] = p.shortMonths[i];
        fs.LongMonthNames[i] = p.longMonths[i];
    }
    for (int i = 0; i < 7; ++i) {
        fs.ShortDayNames[i] = p.shortDays[i];
        fs.LongDayNames[i] = p.longDays[i];
    }
    fs.CurrencyString = p.currency;
    fs.CurrencyFormat = p.currencyFormat;
    fs.CurrencyDecimals = 2;
    return fs;
}

std::mutex& UserSettingsMutex() {
    static std::mutex m;
    return m;
}

TFormatSettings& UserSettingsStore() {
    static TFormatSettings fs = TFormatSettings::English();
    return fs;
}

// ---------------------------------------------------------------- decimals

// value = 0.digits x 10^exp; digits carry no trailing zeros; empty is zero.
struct Decimal {
    bool neg = false;
    int exp = 0;
    std::string digits;
};

void StripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    if (d.digits.empty()) {
        d.exp = 0;
    }
}

// Shortest round-trip decimal of a finite double.
Decimal ShortestDecimal(double v) {
    Decimal d;
    d.neg = std::signbit(v);
    if (v == 0) {
        return d;
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
    size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i) {
        if (text[i] != '.') {
            d.digits += text[i];
        }
    }
    int ex = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), ex);
    d.exp = ex + 1;
    StripTrailingZeros(d);
    return d;
}

// Keeps at most keep significant digits, rounding half away from zero.
void RoundDecimal(Decimal& d, int keep) {
    if (static_cast<int>(d.digits.size()) <= keep) {
        return;
    }
    if (keep < 0) {
        d.digits.clear();
        d.exp = 0;
        return;
    }
    bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exp;
        } else {
            ++d.digits[static_cast<size_t>(i)];
        }
    }
    StripTrailingZeros(d);
}

// Digit at position pos counted from the first significant one; '0' outside.
char DigitAt(const Decimal& d, int pos) {
    return pos >= 0 && pos < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(pos)]
                                                               : '0';
}

std::u16string Ascii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

std::u16string SpecialText(double v) {
    if (std::isnan(v)) {
        return u"NAN";
    }
    return v < 0 ? u"-INF" : u"INF";
}

std::u16string ExponentText(int e, bool alwaysSign, int minDigits) {
    std::u16string out;
    if (e < 0) {
        out += u'-';
    } else if (alwaysSign) {
        out += u'+';
    }
    std::string num = std::to_string(e < 0 ? -e : e);
    if (static_cast<int>(num.size()) < minDigits) {
        num.insert(0, static_cast<size_t>(minDigits) - num.size(), '0');
    }
    return out + Ascii(num);
}

std::u16string GeneralText(double v, int precision, int digits, const TFormatSettings& fs) {
    if (!std::isfinite(v)) {
        return SpecialText(v);
    }
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 4);
    Decimal d = ShortestDecimal(v);
    RoundDecimal(d, precision);
    if (d.digits.empty()) {
        return u"0";
    }
    std::u16string out;
    if (d.neg) {
        out += u'-';
    }
    const int n = static_cast<int>(d.digits.size());
    if (d.exp > precision || d.exp < -3) {
        out += static_cast<char16_t>(d.digits[0]);
        if (n > 1) {
            out += fs.DecimalSeparator;
            out += Ascii(d.digits.substr(1));
        }
        out += u'E';
        out += ExponentText(d.exp - 1, false, digits);
        return out;
    }
    if (d.exp <= 0) {
        out += u'0';
        out += fs.DecimalSeparator;
        out += std::u16string(static_cast<size_t>(-d.exp), u'0');
        out += Ascii(d.digits);
        return out;
    }
    for (int i = 0; i < d.exp; ++i) {
        out += static_cast<char16_t>(DigitAt(d, i));
    }
    if (n > d.exp) {
        out += fs.DecimalSeparator;
        out += Ascii(d.digits.substr(static_cast<size_t>(d.exp)));
    }
    return out;
}

std::u16string ExponentFormText(double v, int precision, int digits, const TFormatSettings& fs) {
    if (!std::isfinite(v)) {
        return SpecialText(v);
    }
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 4);
    Decimal d = ShortestDecimal(v);
    RoundDecimal(d, precision);
    std::u16string out;
    if (d.neg && !d.digits.empty()) {
        out += u'-';
    }
    out += static_cast<char16_t>(DigitAt(d, 0));
    if (precision > 1) {
        out += fs.DecimalSeparator;
        for (int i = 1; i < precision; ++i) {
            out += static_cast<char16_t>(DigitAt(d, i));
        }
    }
    out += u'E';
    out += ExponentText(d.digits.empty() ? 0 : d.exp - 1, true, digits);
    return out;
}

// Integer part digits of a rounded decimal, with thousand separators when
// one is given.
std::u16string IntegerDigits(const Decimal& d, char16_t thousands) {
    std::u16string out;
    if (d.exp <= 0 || d.digits.empty()) {
        return u"0";
    }
    for (int i = 0; i < d.exp; ++i) {
        if (thousands != 0 && i > 0 && (d.exp - i) % 3 == 0) {
            out += thousands;
        }
        out += static_cast<char16_t>(DigitAt(d, i));
    }
    return out;
}

// Fixed notation; with allowBig false a value whose integer part has more
// than precision digits falls back to the general form, as the class library
// does for ffFixed and ffNumber.
std::u16string FixedText(double v, int precision, int decimals, bool thousands, bool allowBig,
                         const TFormatSettings& fs) {
    if (!std::isfinite(v)) {
        return SpecialText(v);
    }
    precision = std::clamp(precision, 1, 18);
    decimals = std::clamp(decimals, 0, 18);
    Decimal d = ShortestDecimal(v);
    if (allowBig) {
        RoundDecimal(d, d.exp + decimals);
    } else {
        RoundDecimal(d, std::min(precision, d.exp + decimals));
        if (d.exp > precision) {
            return GeneralText(v, precision, 0, fs);
        }
    }
    std::u16string out;
    if (d.neg && !d.digits.empty()) {
        out += u'-';
    }
    out += IntegerDigits(d, thousands ? fs.ThousandSeparator : 0);
    if (decimals > 0) {
        out += fs.DecimalSeparator;
        for (int i = 0; i < decimals; ++i) {
            out += static_cast<char16_t>(DigitAt(d, d.exp + i));
        }
    }
    return out;
}

std::u16string CurrencyText(double v, int decimals, const TFormatSettings& fs) {
    if (!std::isfinite(v)) {
        return SpecialText(v);
    }
    const std::u16string num = FixedText(std::fabs(v), 18, decimals, true, true, fs);
    const std::u16string& cur = fs.CurrencyString.u16();
    std::u16string out;
    switch (fs.CurrencyFormat) {
    case 1:
        out = num + cur;
        break;
    case 2:
        out = cur + u' ' + num;
        break;
    case 3:
        out = num + u' ' + cur;
        break;
    default:
        out = cur + num;
        break;
    }
    bool zero = num.find_first_of(u"123456789") == std::u16string::npos;
    return v < 0 && !zero ? u'-' + out : out;
}

// ---------------------------------------------------------------- FormatFloat

std::vector<std::u16string> SplitSections(const std::u16string& fmt) {
    std::vector<std::u16string> sections(1);
    char16_t quote = 0;
    for (char16_t c : fmt) {
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            if (sections.size() == 3) {
                break;
            }
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

struct SectionInfo {
    int intPlaces = 0;    // "0" and "#" before the decimal point
    int firstZero = -1;   // index among them of the first "0"
    int fracPlaces = 0;   // placeholders after the decimal point
    int lastFracZero = 0; // decimals always shown (up to the last "0")
    bool hasPoint = false;
    bool thousands = false;
    bool scientific = false;
};

bool IsExponentAt(const std::u16string& s, size_t i) {
    return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() &&
           (s[i + 1] == u'+' || s[i + 1] == u'-');
}

SectionInfo AnalyseSection(const std::u16string& s) {
    SectionInfo info;
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c == u'\'' || c == u'"') {
            size_t end = s.find(c, i + 1);
            i = end == std::u16string::npos ? s.size() : end;
        } else if (c == u'0' || c == u'#') {
            if (info.hasPoint) {
                ++info.fracPlaces;
                if (c == u'0') {
                    info.lastFracZero = info.fracPlaces;
                }
            } else {
                if (c == u'0' && info.firstZero < 0) {
                    info.firstZero = info.intPlaces;
                }
                ++info.intPlaces;
            }
        } else if (c == u'.') {
            info.hasPoint = true;
        } else if (c == u',') {
            info.thousands = true;
        } else if (IsExponentAt(s, i)) {
            info.scientific = true;
            // The exponent's own "0"s are no digit placeholders.
            i += 2;
            while (i < s.size() && s[i] == u'0') {
                ++i;
            }
            --i;
        }
    }
    return info;
}

// Writes one section for |v| (the caller has settled the sign).
std::u16string ApplySection(const std::u16string& s, const SectionInfo& info, const Decimal& d,
                            int expValue, bool minus, const TFormatSettings& fs) {
    // Integer digit k is DigitAt(d, k) for k < intDigits; decimal j is
    // DigitAt(d, fracStart + j).
    const int intDigits = info.scientific ? info.intPlaces : std::max(d.exp, 0);
    const int fracStart = info.scientific ? info.intPlaces : d.exp;
    const int sigFrac = std::max(static_cast<int>(d.digits.size()) - fracStart, 0);
    const int fracShown = std::clamp(sigFrac, info.lastFracZero, info.fracPlaces);
    const bool grouping = info.thousands && !info.scientific;

    std::u16string out;
    bool signDone = !minus;
    bool pointDone = false;
    bool anyIntDigit = false;
    int intIndex = 0;
    int fracIndex = 0;
    auto emitSign = [&] {
        if (!signDone) {
            out += u'-';
            signDone = true;
        }
    };
    // k may be negative for a leading zero; grouping counts from the right.
    auto emitIntDigit = [&](int k, char16_t digit) {
        if (grouping && anyIntDigit && (intDigits - k) % 3 == 0) {
            out += fs.ThousandSeparator;
        }
        out += digit;
        anyIntDigit = true;
    };
    auto emitExtraDigits = [&](int count) {
        for (int k = 0; k < count; ++k) {
            emitIntDigit(k, static_cast<char16_t>(DigitAt(d, k)));
        }
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == u'\'' || c == u'"') {
            const size_t end = s.find(c, i + 1);
            if (end == std::u16string::npos) {
                out += s.substr(i + 1);
                break;
            }
            out += s.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == u'0' || c == u'#') {
            emitSign();
            if (pointDone) {
                if (fracIndex < fracShown) {
                    out += static_cast<char16_t>(DigitAt(d, fracStart + fracIndex));
                }
                ++fracIndex;
                continue;
            }
            const int p = intIndex++;
            if (p == 0 && intDigits > info.intPlaces) {
                // More digits than placeholders: the extra ones come first.
                emitExtraDigits(intDigits - info.intPlaces);
            }
            const int k = intDigits - (info.intPlaces - p);
            if (k >= 0) {
                emitIntDigit(k, static_cast<char16_t>(DigitAt(d, k)));
            } else if (info.firstZero >= 0 && p >= info.firstZero) {
                emitIntDigit(k, u'0');
            }
        } else if (c == u'.') {
            if (pointDone) {
                continue;
            }
            emitSign();
            if (info.intPlaces == 0) {
                emitExtraDigits(intDigits);
            }
            pointDone = true;
            if (fracShown > 0) {
                out += fs.DecimalSeparator;
            }
        } else if (c == u',') {
            // Only switches grouping on.
        } else if (IsExponentAt(s, i)) {
            out += c;
            const bool always = s[i + 1] == u'+';
            i += 2;
            int minDigits = 0;
            while (i < s.size() && s[i] == u'0') {
                ++minDigits;
                ++i;
            }
            --i;
            out += ExponentText(expValue, always, std::min(minDigits, 4));
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string FormatFloatText(const std::u16string& fmt, double v, const TFormatSettings& fs) {
    if (!std::isfinite(v)) {
        return SpecialText(v);
    }
    if (fmt.empty()) {
        return GeneralText(v, 15, 0, fs);
    }
    const std::vector<std::u16string> sections = SplitSections(fmt);
    auto usable = [&](size_t i) { return sections.size() > i && !sections[i].empty(); };
    size_t index = 0;
    if (v < 0 && usable(1)) {
        index = 1;
    } else if (v == 0 && usable(2)) {
        index = 2;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::u16string& s = sections[index];
        const SectionInfo info = AnalyseSection(s);
        Decimal d = ShortestDecimal(v);
        int expValue = 0;
        if (info.scientific) {
            RoundDecimal(d, std::max(info.intPlaces + info.fracPlaces, 1));
            if (!d.digits.empty()) {
                expValue = d.exp - info.intPlaces;
            }
        } else {
            RoundDecimal(d, d.exp + info.fracPlaces);
        }
        if (d.digits.empty() && index != 2 && usable(2)) {
            index = 2; // rounds to zero: the zero section takes over
            continue;
        }
        const bool minus = index == 0 && d.neg && !d.digits.empty();
        return ApplySection(s, info, d, expValue, minus, fs);
    }
    return u"0";
}

// ---------------------------------------------------------------- Format

[[noreturn]] void FormatError(const UnicodeString& fmt) {
    throw EConvertError(u"Format '" + fmt + "' invalid or incompatible with argument");
}

std::u16string UnsignedText(unsigned long long v, int base, int minDigits) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, base);
    std::string s(buf, r.ptr);
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 32) : c; });
    if (static_cast<int>(s.size()) < minDigits) {
        s.insert(0, static_cast<size_t>(minDigits) - s.size(), '0');
    }
    return Ascii(s);
}

constexpr int kMaxFormatWidth = 100000;

// ---------------------------------------------------------------- parsing

bool IsBlank(char16_t c) {
    return c <= u' ';
}

bool ParseFloat(const std::u16string& s, double& out, char16_t sep) {
    size_t i = 0;
    size_t end = s.size();
    while (i < end && IsBlank(s[i])) {
        ++i;
    }
    while (end > i && IsBlank(s[end - 1])) {
        --end;
    }
    std::string text;
    if (i < end && (s[i] == u'-' || s[i] == u'+')) {
        if (s[i] == u'-') {
            text += '-';
        }
        ++i;
    }
    int mantissaDigits = 0;
    int firstNonZero = -1; // index among the mantissa digits
    int pointPos = -1;
    int intCount = 0;
    for (; i < end; ++i) {
        char16_t c = s[i];
        if (c >= u'0' && c <= u'9') {
            if (c != u'0' && firstNonZero < 0) {
                firstNonZero = mantissaDigits;
            }
            if (pointPos < 0) {
                ++intCount;
            }
            ++mantissaDigits;
            text += static_cast<char>(c);
        } else if (c == sep && pointPos < 0) {
            pointPos = mantissaDigits;
            text += '.';
        } else {
            break;
        }
    }
    if (mantissaDigits == 0) {
        return false;
    }
    long long exponent = 0;
    if (i < end && (s[i] == u'e' || s[i] == u'E')) {
        text += 'e';
        ++i;
        if (i < end && (s[i] == u'-' || s[i] == u'+')) {
            if (s[i] == u'-') {
                text += '-';
            }
            ++i;
        }
        bool neg = text.back() == '-';
        int expDigits = 0;
        for (; i < end && s[i] >= u'0' && s[i] <= u'9'; ++i) {
            text += static_cast<char>(s[i]);
            if (exponent < 100000) {
                exponent = exponent * 10 + (s[i] - u'0');
            }
            ++expDigits;
        }
        if (expDigits == 0) {
            return false;
        }
        if (neg) {
            exponent = -exponent;
        }
    }
    if (i != end) {
        return false;
    }
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ptr != text.data() + text.size()) {
        return false;
    }
    if (r.ec == std::errc::result_out_of_range) {
        // Too small to hold is zero; too large fails.
        if (firstNonZero < 0) {
            out = text[0] == '-' ? -0.0 : 0.0;
            return true;
        }
        // Power of ten of the first significant digit.
        const long long magnitude = intCount - 1 - firstNonZero + exponent;
        if (magnitude < 0) {
            out = text[0] == '-' ? -0.0 : 0.0;
            return true;
        }
        return false;
    }
    if (r.ec != std::errc()) {
        return false;
    }
    out = v;
    return true;
}

// ---------------------------------------------------------------- file names

bool IsPathDelim(char16_t c) {
    return c == u'/' || c == u'\\';
}

bool HasDrive(const std::u16string& s) {
    return s.size() >= 2 && s[1] == u':' &&
           ((s[0] >= u'A' && s[0] <= u'Z') || (s[0] >= u'a' && s[0] <= u'z'));
}

// 0-based index of the last path delimiter (or the colon of a drive), npos
// when there is none.
size_t LastPathDelim(const std::u16string& s) {
    for (size_t i = s.size(); i > 0; --i) {
        if (IsPathDelim(s[i - 1])) {
            return i - 1;
        }
    }
    return HasDrive(s) ? 1 : std::u16string::npos;
}

size_t ExtensionDot(const std::u16string& s) {
    size_t delim = LastPathDelim(s);
    size_t dot = s.rfind(u'.');
    if (dot == std::u16string::npos || (delim != std::u16string::npos && dot < delim)) {
        return std::u16string::npos;
    }
    return dot;
}

} // namespace

// ---------------------------------------------------------------- settings

TFormatSettings TFormatSettings::German() {
    return MakeSettings({u',', u'.', u'.', u':', "dd.mm.yyyy", "dddd, d. mmmm yyyy", "hh:nn",
                         "hh:nn:ss", "", "", kGermanShortMonths, kGermanLongMonths,
                         kGermanShortDays, kGermanLongDays, "€", 3});
}

TFormatSettings TFormatSettings::English() {
    return MakeSettings({u'.', u',', u'/', u':', "dd/mm/yyyy", "dd mmmm yyyy", "hh:nn", "hh:nn:ss",
                         "AM", "PM", kEnglishShortMonths, kEnglishLongMonths, kEnglishShortDays,
                         kEnglishLongDays, "£", 0});
}

TFormatSettings TFormatSettings::Invariant() {
    return MakeSettings({u'.', u',', u'/', u':', "MM/dd/yyyy", "dddd, dd MMMMM yyyy", "HH:mm",
                         "HH:mm:ss", "AM", "PM", kEnglishShortMonths, kEnglishLongMonths,
                         kEnglishShortDays, kEnglishLongDays, "\u00A4", 0});
}

TFormatSettings TFormatSettings::Create() {
    std::lock_guard<std::mutex> lock(UserSettingsMutex());
    return UserSettingsStore();
}

const TFormatSettings& UserFormatSettings() {
    return UserSettingsStore();
}

void SetUserFormatSettings(const TFormatSettings& settings) {
    std::lock_guard<std::mutex> lock(UserSettingsMutex());
    UserSettingsStore() = settings;
}

namespace {

// The language part of a locale name ("de_AT.UTF-8" -> "de"), lower case;
// empty for none: unset, "C", "C.UTF-8", "POSIX".
std::string LocaleLanguage(const char* name) {
    std::string language;
    for (const char* c = name; c != nullptr && *c != '\0'; ++c) {
        if (*c == '_' || *c == '.' || *c == '@' || *c == '-')
            break;
        language += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    }
    return language == "c" || language == "posix" ? std::string() : language;
}

// The locale that names the date forms, as the C library would choose it.
const char* DateLocaleName() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
            return value;
    return nullptr;
}

// The preset whose date forms a language has; false for one with none here.
bool DatePresetOf(const std::string& language, TFormatSettings& preset) {
    if (language == "de")
        preset = TFormatSettings::German();
    else if (language == "en")
        preset = TFormatSettings::English();
    else
        return false;
    return true;
}

} // namespace

void ApplyRegionalDateFormats(const UnicodeString& programLanguage) {
    TFormatSettings preset;
    if (!DatePresetOf(LocaleLanguage(DateLocaleName()), preset)) {
        std::string language = programLanguage.ToUtf8();
        for (char& c : language)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (!DatePresetOf(language, preset))
            preset = TFormatSettings::English();
    }
    std::lock_guard<std::mutex> lock(UserSettingsMutex());
    TFormatSettings& fs = UserSettingsStore();
    fs.DateSeparator = preset.DateSeparator;
    fs.TimeSeparator = preset.TimeSeparator;
    fs.ShortDateFormat = preset.ShortDateFormat;
    fs.LongDateFormat = preset.LongDateFormat;
    fs.ShortTimeFormat = preset.ShortTimeFormat;
    fs.LongTimeFormat = preset.LongTimeFormat;
    fs.TimeAMString = preset.TimeAMString;
    fs.TimePMString = preset.TimePMString;
    for (int i = 0; i < 12; ++i) {
        fs.ShortMonthNames[i] = preset.ShortMonthNames[i];
        fs.LongMonthNames[i] = preset.LongMonthNames[i];
    }
    for (int i = 0; i < 7; ++i) {
        fs.ShortDayNames[i] = preset.ShortDayNames[i];
        fs.LongDayNames[i] = preset.LongDayNames[i];
    }
}

// ---------------------------------------------------------------- conversions

bool TryStrToFloat(const UnicodeString& s, double& value) {
    return TryStrToFloat(s, value, UserFormatSettings());
}

bool TryStrToFloat(const UnicodeString& s, double& value, const TFormatSettings& fs) {
    double v;
    if (!ParseFloat(s.u16(), v, fs.DecimalSeparator)) {
        return false;
    }
    value = v;
    return true;
}

double StrToFloat(const UnicodeString& s) {
    return StrToFloat(s, UserFormatSettings());
}

double StrToFloat(const UnicodeString& s, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(s, v, fs)) {
        throw EConvertError(u"'" + s + "' is not a valid floating point value");
    }
    return v;
}

double StrToFloatDef(const UnicodeString& s, double def) {
    return StrToFloatDef(s, def, UserFormatSettings());
}

double StrToFloatDef(const UnicodeString& s, double def, const TFormatSettings& fs) {
    double v;
    return TryStrToFloat(s, v, fs) ? v : def;
}

bool TryStrToInt(const UnicodeString& s, int& value) {
    long long v;
    if (!TryParseInteger(s.u16(), 32, v)) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const UnicodeString& s) {
    int v;
    if (!TryStrToInt(s, v)) {
        throw EConvertError(u"'" + s + "' is not a valid integer value");
    }
    return v;
}

int StrToIntDef(const UnicodeString& s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(const UnicodeString& s, long long& value) {
    long long v;
    if (!TryParseInteger(s.u16(), 64, v)) {
        return false;
    }
    value = v;
    return true;
}

long long StrToInt64(const UnicodeString& s) {
    long long v;
    if (!TryStrToInt64(s, v)) {
        throw EConvertError(u"'" + s + "' is not a valid integer value");
    }
    return v;
}

long long StrToInt64Def(const UnicodeString& s, long long def) {
    long long v;
    return TryStrToInt64(s, v) ? v : def;
}

UnicodeString FloatToStr(double value) {
    return FloatToStr(value, UserFormatSettings());
}

UnicodeString FloatToStr(double value, const TFormatSettings& fs) {
    return UnicodeString(GeneralText(value, 15, 0, fs));
}

UnicodeString FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    return FloatToStrF(value, format, precision, digits, UserFormatSettings());
}

UnicodeString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                          const TFormatSettings& fs) {
    switch (format) {
    case ffExponent:
        return UnicodeString(ExponentFormText(value, precision, digits, fs));
    case ffFixed:
        return UnicodeString(FixedText(value, precision, digits, false, false, fs));
    case ffNumber:
        return UnicodeString(FixedText(value, precision, digits, true, false, fs));
    case ffCurrency:
        return UnicodeString(CurrencyText(value, std::clamp(digits, 0, 18), fs));
    case ffGeneral:
    default:
        return UnicodeString(GeneralText(value, precision, digits, fs));
    }
}

UnicodeString FormatFloat(const UnicodeString& format, double value) {
    return FormatFloat(format, value, UserFormatSettings());
}

UnicodeString FormatFloat(const UnicodeString& format, double value, const TFormatSettings& fs) {
    return UnicodeString(FormatFloatText(format.u16(), value, fs));
}

UnicodeString IntToHex(long long value, int digits) {
    return UnicodeString(UnsignedText(static_cast<unsigned long long>(value), 16, digits));
}
UnicodeString IntToHex(int value, int digits) {
    return UnicodeString(UnsignedText(static_cast<unsigned>(value), 16, digits));
}
UnicodeString IntToHex(unsigned value, int digits) {
    return UnicodeString(UnsignedText(value, 16, digits));
}
UnicodeString IntToHex(long value, int digits) {
    return UnicodeString(UnsignedText(static_cast<unsigned long long>(value), 16, digits));
}
UnicodeString IntToHex(unsigned long value, int digits) {
    return UnicodeString(UnsignedText(value, 16, digits));
}
UnicodeString IntToHex(unsigned long long value, int digits) {
    return UnicodeString(UnsignedText(value, 16, digits));
}

// ---------------------------------------------------------------- Format

UnicodeString FormatArgs(const UnicodeString& fmtText, const std::vector<TVarRec>& args,
                         const TFormatSettings& fs) {
    const std::u16string& fmt = fmtText.u16();
    std::u16string out;
    size_t argIndex = 0;
    auto nextArg = [&]() -> const TVarRec& {
        if (argIndex >= args.size()) {
            FormatError(fmtText);
        }
        return args[argIndex++];
    };
    auto intArg = [&]() -> int {
        const TVarRec& a = nextArg();
        long long v;
        if (a.kind() == TVarRec::vkInt || a.kind() == TVarRec::vkInt64) {
            v = a.AsInt();
        } else if (a.kind() == TVarRec::vkUInt || a.kind() == TVarRec::vkUInt64) {
            v = a.AsUInt() > static_cast<unsigned long long>(kMaxFormatWidth)
                    ? kMaxFormatWidth + 1
                    : static_cast<long long>(a.AsUInt());
        } else {
            FormatError(fmtText);
        }
        if (v > kMaxFormatWidth || v < -kMaxFormatWidth) {
            FormatError(fmtText);
        }
        return static_cast<int>(v);
    };
    // A number of the format text, or "*" for one taken from the arguments.
    auto readNumber = [&](size_t& i) -> std::optional<int> {
        if (i < fmt.size() && fmt[i] == u'*') {
            ++i;
            return intArg();
        }
        if (i >= fmt.size() || fmt[i] < u'0' || fmt[i] > u'9') {
            return std::nullopt;
        }
        long long v = 0;
        while (i < fmt.size() && fmt[i] >= u'0' && fmt[i] <= u'9') {
            v = v * 10 + (fmt[i] - u'0');
            if (v > kMaxFormatWidth) {
                FormatError(fmtText);
            }
            ++i;
        }
        return static_cast<int>(v);
    };

    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != u'%') {
            out += fmt[i];
            continue;
        }
        ++i;
        if (i >= fmt.size()) {
            FormatError(fmtText);
        }
        if (fmt[i] == u'%') {
            out += u'%';
            continue;
        }
        // [index ":"]
        {
            size_t j = i;
            if (j < fmt.size() && fmt[j] >= u'0' && fmt[j] <= u'9') {
                long long idx = 0;
                while (j < fmt.size() && fmt[j] >= u'0' && fmt[j] <= u'9') {
                    idx = std::min<long long>(idx * 10 + (fmt[j] - u'0'), 1000000);
                    ++j;
                }
                if (j < fmt.size() && fmt[j] == u':') {
                    argIndex = static_cast<size_t>(idx);
                    i = j + 1;
                }
            }
        }
        bool left = false;
        if (i < fmt.size() && fmt[i] == u'-') {
            left = true;
            ++i;
        }
        int width = readNumber(i).value_or(0);
        if (width < 0) {
            left = true;
            width = -width;
        }
        int prec = -1; // the type's default
        if (i < fmt.size() && fmt[i] == u'.') {
            ++i;
            prec = std::max(readNumber(i).value_or(0), -1);
            if (prec < 0) {
                prec = -1;
            }
        }
        if (i >= fmt.size()) {
            FormatError(fmtText);
        }
        char16_t type = fmt[i];
        if (type >= u'A' && type <= u'Z') {
            type = static_cast<char16_t>(type + 32);
        }
        std::u16string item;
        switch (type) {
        case u'd':
        case u'u':
        case u'x': {
            const TVarRec& a = nextArg();
            const int minDigits = std::max(prec, 0);
            bool neg = false;
            unsigned long long mag;
            switch (a.kind()) {
            case TVarRec::vkInt:
            case TVarRec::vkInt64: {
                const long long v = a.AsInt();
                if (type == u'd') {
                    neg = v < 0;
                    mag = neg ? 0ULL - static_cast<unsigned long long>(v)
                              : static_cast<unsigned long long>(v);
                } else if (a.kind() == TVarRec::vkInt) {
                    mag = static_cast<unsigned>(static_cast<int>(v));
                } else {
                    mag = static_cast<unsigned long long>(v);
                }
                break;
            }
            case TVarRec::vkUInt:
            case TVarRec::vkUInt64:
                mag = a.AsUInt();
                break;
            default:
                FormatError(fmtText);
            }
            item = neg ? u"-" : u"";
            item += UnsignedText(mag, type == u'x' ? 16 : 10, minDigits);
            break;
        }
        case u'p': {
            const TVarRec& a = nextArg();
            if (a.kind() != TVarRec::vkPointer) {
                FormatError(fmtText);
            }
            item = UnsignedText(a.AsUInt(), 16, static_cast<int>(2 * sizeof(void*)));
            break;
        }
        case u's': {
            const TVarRec& a = nextArg();
            if (a.kind() != TVarRec::vkString) {
                FormatError(fmtText);
            }
            item = a.AsString().u16();
            if (prec >= 0 && item.size() > static_cast<size_t>(prec)) {
                item.resize(static_cast<size_t>(prec));
            }
            break;
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm': {
            const TVarRec& a = nextArg();
            if (a.kind() != TVarRec::vkDouble) {
                FormatError(fmtText);
            }
            const double v = a.AsDouble();
            if (type == u'e') {
                item = ExponentFormText(v, prec < 0 || prec > 18 ? 15 : prec, 3, fs);
            } else if (type == u'g') {
                item = GeneralText(v, prec <= 0 || prec > 18 ? 15 : prec, 3, fs);
            } else if (type == u'm') {
                item = CurrencyText(v, prec < 0 ? fs.CurrencyDecimals : std::min(prec, 18), fs);
            } else {
                item = FixedText(v, 18, prec < 0 ? 2 : std::min(prec, 18), type == u'n', true, fs);
            }
            break;
        }
        default:
            FormatError(fmtText);
        }
        if (width > 0 && item.size() < static_cast<size_t>(width)) {
            const std::u16string pad(static_cast<size_t>(width) - item.size(), u' ');
            item = left ? item + pad : pad + item;
        }
        out += item;
    }
    return UnicodeString(out);
}

// ---------------------------------------------------------------- file names

UnicodeString ExtractFilePath(const UnicodeString& fileName) {
    const std::u16string& s = fileName.u16();
    size_t d = LastPathDelim(s);
    return d == std::u16string::npos ? UnicodeString() : UnicodeString(s.substr(0, d + 1));
}

UnicodeString ExtractFileDir(const UnicodeString& fileName) {
    const std::u16string& s = fileName.u16();
    size_t d = LastPathDelim(s);
    if (d == std::u16string::npos) {
        return UnicodeString();
    }
    // Keep the delimiter of a root ("/", "C:\") and after a drive colon.
    size_t len = d + 1;
    if (d > 0 && IsPathDelim(s[d]) && !IsPathDelim(s[d - 1]) && !(d == 2 && HasDrive(s))) {
        len = d;
    }
    return UnicodeString(s.substr(0, len));
}

UnicodeString ExtractFileName(const UnicodeString& fileName) {
    const std::u16string& s = fileName.u16();
    size_t d = LastPathDelim(s);
    return d == std::u16string::npos ? fileName : UnicodeString(s.substr(d + 1));
}

UnicodeString ExtractFileExt(const UnicodeString& fileName) {
    const std::u16string& s = fileName.u16();
    size_t dot = ExtensionDot(s);
    return dot == std::u16string::npos ? UnicodeString() : UnicodeString(s.substr(dot));
}

UnicodeString ChangeFileExt(const UnicodeString& fileName, const UnicodeString& ext) {
    const std::u16string& s = fileName.u16();
    size_t dot = ExtensionDot(s);
    return UnicodeString(s.substr(0, dot)) + ext;
}

UnicodeString SlashPath(const UnicodeString& path) {
    std::u16string s = path.u16();
    std::replace(s.begin(), s.end(), u'\\', u'/');
    return UnicodeString(std::move(s));
}

std::string NativePath(const UnicodeString& fileName) {
    return SlashPath(fileName).ToUtf8();
}

UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& s) {
    if (!s.IsEmpty() && IsPathDelim(s.u16().back())) {
        return s;
    }
    return s + UnicodeString(PathDelim, 1);
}

UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& s) {
    if (!s.IsEmpty() && IsPathDelim(s.u16().back())) {
        return UnicodeString(s.u16().substr(0, s.u16().size() - 1));
    }
    return s;
}

// ---------------------------------------------------------------- file system

bool FileExists(const UnicodeString& fileName) {
    struct stat st;
    return !fileName.IsEmpty() && stat(NativePath(fileName).c_str(), &st) == 0 &&
           !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const UnicodeString& dir) {
    struct stat st;
    return !dir.IsEmpty() && stat(NativePath(dir).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const UnicodeString& dir) {
    if (dir.IsEmpty() || HasDrive(dir.u16())) {
        return false;
    }
    std::string path = NativePath(dir);
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    // Create every missing level from the top down.
    for (size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1)) {
        const std::string level = path.substr(0, pos);
        if (!level.empty() && level.back() != '/' && stat(level.c_str(), &st) != 0) {
            if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
                return false;
            }
        }
        if (pos == std::string::npos) {
            break;
        }
    }
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const UnicodeString& fileName) {
    if (fileName.IsEmpty() || DirectoryExists(fileName)) {
        return false;
    }
    return unlink(NativePath(fileName).c_str()) == 0;
}

bool RenameFile(const UnicodeString& oldName, const UnicodeString& newName) {
    if (oldName.IsEmpty() || newName.IsEmpty()) {
        return false;
    }
    const std::string from = NativePath(oldName);
    const std::string to = NativePath(newName);
    struct stat st;
    // As on the original platform, an existing target is not replaced.
    if (lstat(to.c_str(), &st) == 0 || lstat(from.c_str(), &st) != 0) {
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}
