// Date and time values of the class library: days since 1899-12-30 in local
// time, the fraction the time of day. Everything reads the one process clock.
#pragma once

#include "SysUtils.h"

#include <cstdint>

constexpr double MSecsPerDay = 86400000.0;
constexpr int SecsPerDay = 86400;
constexpr int MinsPerDay = 1440;
constexpr int HoursPerDay = 24;
// TDateTime of 1970-01-01.
constexpr double UnixDateDelta = 25569.0;

class TDateTime {
public:
    double Val = 0;

    TDateTime() = default;
    TDateTime(double v) : Val(v) {}
    operator double() const { return Val; }

    TDateTime& operator+=(double d) {
        Val += d;
        return *this;
    }
    TDateTime& operator-=(double d) {
        Val -= d;
        return *this;
    }
    TDateTime& operator+=(const TDateTime& d) { return *this += d.Val; }
    TDateTime& operator-=(const TDateTime& d) { return *this -= d.Val; }

    static TDateTime CurrentDateTime();
    static TDateTime CurrentDate();
    static TDateTime CurrentTime();

    UnicodeString DateTimeString() const;
    UnicodeString DateString() const;
    UnicodeString TimeString() const;
    UnicodeString FormatString(const UnicodeString& fmt) const;
    void DecodeDate(unsigned short* y, unsigned short* m, unsigned short* d) const;
    void DecodeTime(unsigned short* h, unsigned short* mi, unsigned short* s,
                    unsigned short* ms) const;
};

TDateTime Now();
TDateTime Date();
TDateTime Time();

// EConvertError on an invalid date (year 1..9999) or time (h < 24, mi < 60,
// s < 60, ms < 1000).
TDateTime EncodeDate(unsigned short y, unsigned short m, unsigned short d);
bool TryEncodeDate(unsigned short y, unsigned short m, unsigned short d, TDateTime& result);
TDateTime EncodeTime(unsigned short h, unsigned short mi, unsigned short s, unsigned short ms);
bool TryEncodeTime(unsigned short h, unsigned short mi, unsigned short s, unsigned short ms,
                   TDateTime& result);
TDateTime EncodeDateTime(unsigned short y, unsigned short m, unsigned short d, unsigned short h,
                         unsigned short mi, unsigned short s, unsigned short ms);
bool TryEncodeDateTime(unsigned short y, unsigned short m, unsigned short d, unsigned short h,
                       unsigned short mi, unsigned short s, unsigned short ms, TDateTime& result);

// Both round the value to the millisecond first.
void DecodeDate(TDateTime dt, unsigned short& y, unsigned short& m, unsigned short& d);
void DecodeTime(TDateTime dt, unsigned short& h, unsigned short& mi, unsigned short& s,
                unsigned short& ms);
void DecodeDateTime(TDateTime dt, unsigned short& y, unsigned short& m, unsigned short& d,
                    unsigned short& h, unsigned short& mi, unsigned short& s, unsigned short& ms);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime dt);
bool IsLeapYear(unsigned short year);
unsigned short DaysInAMonth(unsigned short year, unsigned short month);

UnicodeString FormatDateTime(const UnicodeString& fmt, TDateTime dt);
UnicodeString FormatDateTime(const UnicodeString& fmt, TDateTime dt, const TFormatSettings& fs);
UnicodeString DateTimeToStr(TDateTime dt);
UnicodeString DateTimeToStr(TDateTime dt, const TFormatSettings& fs);
UnicodeString DateToStr(TDateTime dt);
UnicodeString DateToStr(TDateTime dt, const TFormatSettings& fs);
UnicodeString TimeToStr(TDateTime dt);
UnicodeString TimeToStr(TDateTime dt, const TFormatSettings& fs);

// Date and time text back to a value: day, month and year in the order of
// the short date format (its first d, m or y), separated by the date
// separator; then, after blanks, hours and minutes with optional seconds,
// separated by the time separator, and optionally the AM or PM word
// (TimeAMString/TimePMString or "AM"/"PM", any case). The time may be left
// out (midnight), and so may the date (a time alone has day 0). A year of one or two digits lies
// within 50 years before the current year and 49 after it. Blanks around the text are allowed.
// StrToDateTime throws EConvertError for a text that does not fit.
bool TryStrToDateTime(const UnicodeString& s, TDateTime& value);
bool TryStrToDateTime(const UnicodeString& s, TDateTime& value, const TFormatSettings& fs);
TDateTime StrToDateTime(const UnicodeString& s);
TDateTime StrToDateTime(const UnicodeString& s, const TFormatSettings& fs);

// Local time zone of the process (TZ), via localtime_r / mktime.
TDateTime UnixMicrosecondsToDateTime(std::int64_t us);
std::int64_t DateTimeToUnixMicroseconds(TDateTime dt);

// Milliseconds of the monotonic clock, wrapping at 2^32.
unsigned int GetTickCount();
void Sleep(unsigned int ms);
