// Number text, format settings and file name helpers with the class library's
// rules. Never locale-dependent: the decimal separator always comes from a
// TFormatSettings, by default the injectable user settings.
#pragma once

#include "Exceptions.h"
#include "UnicodeString.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

struct TFormatSettings {
    char16_t DecimalSeparator = u'.';
    char16_t ThousandSeparator = u',';
    char16_t DateSeparator = u'/';
    char16_t TimeSeparator = u':';
    UnicodeString ShortDateFormat, LongDateFormat, ShortTimeFormat, LongTimeFormat;
    UnicodeString TimeAMString, TimePMString;
    // Names for "mmm", "mmmm", "ddd" and "dddd"; days start with Sunday.
    UnicodeString ShortMonthNames[12], LongMonthNames[12];
    UnicodeString ShortDayNames[7], LongDayNames[7];
    // For ffCurrency and "%m": 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    UnicodeString CurrencyString;
    unsigned char CurrencyFormat = 0;
    unsigned char CurrencyDecimals = 2;

    static TFormatSettings German();
    static TFormatSettings English();
    static TFormatSettings Invariant();
    // A copy of the current user default.
    static TFormatSettings Create();
};

// The user default (the English preset until a program or test sets another).
// Set it at start-up or in a test, not while other threads format numbers.
const TFormatSettings& UserFormatSettings();
void SetUserFormatSettings(const TFormatSettings& settings);
// Gives the user default the date and time forms of the user's regional
// settings: those of the locale that names them (LC_ALL, else LC_TIME, else
// LANG), German or English by its language; where that names none ("C",
// "POSIX", unset) or one without forms here, those of the program's language
// ("de" German, any other English). The number separators stay, so that
// files keep their number formats. Programs call it whenever their language
// is set.
void ApplyRegionalDateFormats(const UnicodeString& programLanguage);

// Optional blanks, optional sign, digits with at most one decimal separator of
// the settings, optional exponent. No thousand separators, no INF/NAN.
bool TryStrToFloat(const UnicodeString& s, double& value);
bool TryStrToFloat(const UnicodeString& s, double& value, const TFormatSettings& fs);
double StrToFloat(const UnicodeString& s); // EConvertError on bad text
double StrToFloat(const UnicodeString& s, const TFormatSettings& fs);
double StrToFloatDef(const UnicodeString& s, double def);
double StrToFloatDef(const UnicodeString& s, double def, const TFormatSettings& fs);

// Decimal or "$"/"0x" hexadecimal, within the signed range of the result.
bool TryStrToInt(const UnicodeString& s, int& value);
int StrToInt(const UnicodeString& s); // EConvertError on bad text
int StrToIntDef(const UnicodeString& s, int def);
bool TryStrToInt64(const UnicodeString& s, long long& value);
long long StrToInt64(const UnicodeString& s);
long long StrToInt64Def(const UnicodeString& s, long long def);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Shortest text of at most 15 significant digits.
UnicodeString FloatToStr(double value);
UnicodeString FloatToStr(double value, const TFormatSettings& fs);
UnicodeString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
UnicodeString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                          const TFormatSettings& fs);
// Pattern of "0", "#", ".", ",", "E+"/"E-"/"e+"/"e-", quoted literals and up to
// three ";" sections (positive, negative, zero).
UnicodeString FormatFloat(const UnicodeString& format, double value);
UnicodeString FormatFloat(const UnicodeString& format, double value, const TFormatSettings& fs);

// Upper-case hex with at least digits digits; negative values as their
// two's complement pattern of the argument's width (32 or 64 bits).
UnicodeString IntToHex(long long value, int digits);
UnicodeString IntToHex(int value, int digits);
UnicodeString IntToHex(unsigned value, int digits);
UnicodeString IntToHex(long value, int digits);
UnicodeString IntToHex(unsigned long value, int digits);
UnicodeString IntToHex(unsigned long long value, int digits);

// One argument of Format, kept by value; built implicitly from the accepted types.
class TVarRec {
public:
    enum Kind { vkInt, vkUInt, vkInt64, vkUInt64, vkDouble, vkString, vkPointer };
    TVarRec(int v) : kind_(vkInt), i_(v) {}
    TVarRec(long v) : kind_(vkInt64), i_(v) {}
    TVarRec(long long v) : kind_(vkInt64), i_(v) {}
    TVarRec(unsigned v) : kind_(vkUInt), u_(v) {}
    TVarRec(unsigned long v) : kind_(vkUInt64), u_(v) {}
    TVarRec(unsigned long long v) : kind_(vkUInt64), u_(v) {}
    TVarRec(short v) : kind_(vkInt), i_(v) {}
    TVarRec(unsigned short v) : kind_(vkUInt), u_(v) {}
    TVarRec(double v) : kind_(vkDouble), d_(v) {}
    TVarRec(float v) : kind_(vkDouble), d_(v) {}
    TVarRec(long double v) : kind_(vkDouble), d_(static_cast<double>(v)) {}
    TVarRec(const UnicodeString& v) : kind_(vkString), s_(v) {}
    TVarRec(const AnsiString& v) : kind_(vkString), s_(v) {}
    TVarRec(const char* v) : kind_(vkString), s_(v ? UnicodeString(v) : UnicodeString()) {}
    TVarRec(const char16_t* v) : kind_(vkString), s_(v ? UnicodeString(v) : UnicodeString()) {}
    TVarRec(const wchar_t* v) : kind_(vkString), s_(v ? UnicodeString(v) : UnicodeString()) {}
    TVarRec(const std::string& v) : kind_(vkString), s_(v) {}
    TVarRec(const std::u16string& v) : kind_(vkString), s_(v) {}
    TVarRec(char16_t v) : kind_(vkString), s_(v, 1) {}
    TVarRec(const void* v) : kind_(vkPointer), u_(reinterpret_cast<std::uintptr_t>(v)) {}

    Kind kind() const { return kind_; }
    long long AsInt() const { return i_; }
    unsigned long long AsUInt() const { return u_; }
    double AsDouble() const { return d_; }
    const UnicodeString& AsString() const { return s_; }

private:
    Kind kind_;
    long long i_ = 0;
    unsigned long long u_ = 0;
    double d_ = 0;
    UnicodeString s_;
};

// The formatter behind Format: %[index:][-][width][.precision]type with types
// d u x X s f e g n m p and "*" for width or precision; "%%" is a percent sign.
// A bad format or an argument of the wrong kind throws EConvertError.
UnicodeString FormatArgs(const UnicodeString& fmt, const std::vector<TVarRec>& args,
                         const TFormatSettings& fs);

template <class... A> UnicodeString Format(const UnicodeString& fmt, const A&... args) {
    return FormatArgs(fmt, std::vector<TVarRec>{TVarRec(args)...}, UserFormatSettings());
}
template <class... A>
UnicodeString Format(const TFormatSettings& fs, const UnicodeString& fmt, const A&... args) {
    return FormatArgs(fmt, std::vector<TVarRec>{TVarRec(args)...}, fs);
}

// File names: "\" and "/" are both delimiters; names are built with "/".
const char16_t PathDelim = u'/';
// The name with every "\" written as "/".
UnicodeString SlashPath(const UnicodeString& path);
// The same as UTF-8, the form POSIX calls take.
std::string NativePath(const UnicodeString& fileName);
UnicodeString ExtractFilePath(const UnicodeString& fileName); // with the trailing delimiter
UnicodeString ExtractFileDir(const UnicodeString& fileName);  // without it, except for a root
UnicodeString ExtractFileName(const UnicodeString& fileName);
UnicodeString ExtractFileExt(const UnicodeString& fileName); // with the dot
UnicodeString ChangeFileExt(const UnicodeString& fileName, const UnicodeString& ext);
UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& s);
UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& s);

// POSIX file system with UTF-8 paths, "\" read as "/". A drive-letter path is
// foreign: nothing is created for it.
bool FileExists(const UnicodeString& fileName);
bool DirectoryExists(const UnicodeString& dir);
bool ForceDirectories(const UnicodeString& dir);
bool DeleteFile(const UnicodeString& fileName);
bool RenameFile(const UnicodeString& oldName, const UnicodeString& newName);
