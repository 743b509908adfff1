// Date and time values. Day numbers use the proleptic Gregorian calendar;
// the local time zone comes from the C library (TZ), never from a locale.
#include "DateUtils.h"

#include "Clock.h"

#include <cmath>
#include <ctime>
#include <string>

namespace {

constexpr long long kMsPerDay = 86400000LL;
constexpr long long kUsPerDay = 86400000000LL;
// TDateTime day numbers of 0001-01-01 and 9999-12-31.
constexpr long long kMinDay = -693593;
constexpr long long kMaxDay = 2958465;

// Counts days from 1970-01-01, which itself gives 0. The year is taken to start in March, so the
// leap day falls at its end and the month lengths fit the 153 / 5 formula. Month and day are not
// validated here; TryEncodeDate checks them before calling.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    // Integer division truncates toward zero, so a negative year is shifted first to get the
    // floor. That keeps yoe within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // For 30 December, m - 3 is 9, (153 * 9 + 2) / 5 gives 275 days before the month, and 29 more
    // make day 304 of the March year.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1899-12-30, era 4 and doe 109511 give 584388 + 109511 - 719468 = -25569, which is the
    // value of kEpochOffset.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Day number 0 of TDateTime is 1899-12-30.
const long long kEpochOffset = DaysFromCivil(1899, 12, 30);

// Inverse of DaysFromCivil. It expects days from 1970-01-01, not a TDateTime day number, so
// callers add kEpochOffset first.
void CivilFromDays(long long z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. On the last day of an era, doe 146096, this
    // gives (146096 - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March. Day 306 gives mp 10, which becomes 1 January; the year is then
    // raised by one, because January and February belong to the March year that began before them.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

// A day number plus a time of day measured from the day's start; before
// 1899-12-30 the fraction is subtracted, as the class library counts.
double Compose(long long day, double timeOfDay) {
    // Day -1 at 06:00 becomes -1.25. Plain addition would give -0.75, which Split truncates to day
    // 0.
    return day < 0 ? static_cast<double>(day) - timeOfDay : static_cast<double>(day) + timeOfDay;
}

// Splits a value rounded to the millisecond into its day number and the
// milliseconds of the day. False for values outside the years 1 to 9999.
bool Split(double v, long long& day, long long& msOfDay) {
    // Stops NaN, infinities and far-off values before llround, whose result is unspecified when it
    // does not fit. The margin of one day lets through the times of day on the first and last day.
    if (!std::isfinite(v) || v < kMinDay - 1.0 || v > kMaxDay + 1.0) {
        return false;
    }
    // Rounds before splitting, so that the carry reaches the day: 1.999999999 becomes 172800000
    // ms, which is day 2 at 00:00 and not day 1 with 86400000 ms.
    const long long total = std::llround(v * MSecsPerDay);
    day = total / kMsPerDay;
    // The time of day is a magnitude on both sides of day 0: -1.25 is -108000000 ms, giving day -1
    // and 21600000 ms, or 06:00.
    msOfDay = (total < 0 ? -total : total) % kMsPerDay;
    // Tested again on the whole day, since the margin above and the rounding can both yield a day
    // just outside the range.
    return day >= kMinDay && day <= kMaxDay;
}

// Calendar fields of one value. The defaults also stand for a value that Split rejected: month and
// day 0 occur in no real date, while dayOfWeek 0 remains a usable index.
struct Parts {
    int year = 0;
    unsigned month = 0, day = 0;
    unsigned hour = 0, minute = 0, second = 0, ms = 0;
    int dayOfWeek = 0; // 0 Sunday
};

// Does not report failure: an unrepresentable value comes back as all zeros, and the public decode
// and format functions pass that on to their callers.
Parts DecodeAll(double v) {
    Parts p;
    long long day, ms;
    if (!Split(v, day, ms)) {
        return p;
    }
    CivilFromDays(day + kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<unsigned>(ms / 3600000);
    p.minute = static_cast<unsigned>(ms / 60000 % 60);
    p.second = static_cast<unsigned>(ms / 1000 % 60);
    p.ms = static_cast<unsigned>(ms % 1000);
    // 1899-12-30 was a Saturday.
    p.dayOfWeek = static_cast<int>(((day + 6) % 7 + 7) % 7);
    return p;
}

// Pads with zeros up to minDigits but never cuts, so 7 with a width of 2 gives 07 and 123 with a
// width of 1 stays 123. The sign is dropped.
std::u16string Digits(long long v, int minDigits) {
    std::string s = std::to_string(v < 0 ? -v : v);
    if (static_cast<int>(s.size()) < minDigits) {
        s.insert(0, static_cast<size_t>(minDigits) - s.size(), '0');
    }
    return std::u16string(s.begin(), s.end());
}

char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// word must be in upper case, because only the characters of s are raised before comparing.
// Reaching the end of s first counts as no match.
bool StartsWithNoCase(const std::u16string& s, size_t i, const char* word) {
    for (size_t k = 0; word[k] != 0; ++k) {
        if (i + k >= s.size() || Upper(s[i + k]) != static_cast<char16_t>(word[k])) {
            return false;
        }
    }
    return true;
}

// Expands a format string for one decoded value and collects the text in out. It keeps references
// to the parts and the settings, so both must outlive it.
class DateTimeWriter {
public:
    DateTimeWriter(const Parts& p, const TFormatSettings& fs) : p_(p), fs_(fs) {}

    // level is 0 for the caller's format and one more for each format pulled in from the settings.
    // Nested calls append to the same out but have their own last, so an hour in the outer format
    // does not affect an m in the inner one.
    void Write(const std::u16string& f, int level) {
        if (level > 2) {
            return; // formats that name themselves stop here
        }
        char16_t last = 0;
        size_t i = 0;
        while (i < f.size()) {
            const char16_t starter = f[i];
            char16_t token = Upper(starter);
            const size_t count = Count(f, i);
            if (token >= u'A' && token <= u'Z') {
                // In hh:mm the m run means minutes. last remembers letters only, so the colon does
                // not matter, but another specifier in between, as in h:n m, makes the m a month
                // again.
                if (token == u'M' && last == u'H') {
                    token = u'N';
                }
                last = token;
            }
            switch (token) {
            case u'Y':
                i += count;
                // One or two letters print the year within its century, three or more the full
                // year: 2026 gives 26 for yy and 2026 for yyy.
                out += count <= 2 ? Digits(p_.year % 100, 2) : Digits(p_.year, 4);
                break;
            case u'M':
                i += count;
                if (count <= 2) {
                    // The run length doubles as the minimum width, so March is 3 for m and 03 for
                    // mm.
                    out += Digits(p_.month, static_cast<int>(count));
                } else if (p_.month >= 1) {
                    // The name tables start with January at index 0. Month 0, from a value that
                    // could not be decoded, adds nothing, as it would index before the table.
                    out +=
                        (count == 3 ? fs_.ShortMonthNames : fs_.LongMonthNames)[p_.month - 1].u16();
                }
                break;
            case u'D':
                i += count;
                if (count <= 2) {
                    out += Digits(p_.day, static_cast<int>(count));
                } else if (count <= 4) {
                    out += (count == 3 ? fs_.ShortDayNames : fs_.LongDayNames)[p_.dayOfWeek].u16();
                } else {
                    // Five letters expand to the short date format of the settings, six or more to
                    // the long one.
                    Write((count == 5 ? fs_.ShortDateFormat : fs_.LongDateFormat).u16(), level + 1);
                }
                break;
            case u'H': {
                i += count;
                unsigned h = p_.hour;
                // i is already past the hour letters, so the search covers the rest of the current
                // format only. With a marker, hour 0 prints as 12 and hour 15 as 3.
                if (TwelveHourClock(f, i)) {
                    h = h % 12 == 0 ? 12 : h % 12;
                }
                out += Digits(h, count == 1 ? 1 : 2);
                break;
            }
            case u'N':
                i += count;
                out += Digits(p_.minute, count == 1 ? 1 : 2);
                break;
            case u'S':
                i += count;
                out += Digits(p_.second, count == 1 ? 1 : 2);
                break;
            case u'Z':
                i += count;
                // There is no two-digit form: 7 ms prints as 7 for z and as 007 for zz or zzz.
                out += Digits(p_.ms, count == 1 ? 1 : 3);
                break;
            case u'T':
                i += count;
                Write((count == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat).u16(), level + 1);
                break;
            case u'C':
                i += count;
                Write(fs_.ShortDateFormat.u16(), level + 1);
                // At midnight the date stands alone. Milliseconds do not count here, so half a
                // second past midnight still shows no time.
                if (p_.hour != 0 || p_.minute != 0 || p_.second != 0) {
                    out += u' ';
                    Write(fs_.LongTimeFormat.u16(), level + 1);
                }
                break;
            case u'A':
                if (StartsWithNoCase(f, i, "AM/PM")) {
                    // The text is cut from the format itself and so keeps its letter case: am/pm
                    // at 15:00 gives pm, which starts three characters in.
                    out += f.substr(p_.hour >= 12 ? i + 3 : i, 2);
                    i += 5;
                } else if (StartsWithNoCase(f, i, "A/P")) {
                    out += f[p_.hour >= 12 ? i + 2 : i];
                    i += 3;
                } else if (StartsWithNoCase(f, i, "AMPM")) {
                    // Unlike the two forms above, this one takes its text from the settings.
                    out += (p_.hour >= 12 ? fs_.TimePMString : fs_.TimeAMString).u16();
                    i += 4;
                } else {
                    // An a that begins no marker is copied as a literal, one character at a time.
                    out += starter;
                    ++i;
                }
                break;
            case u'/':
                out += fs_.DateSeparator;
                ++i;
                break;
            case u':':
                out += fs_.TimeSeparator;
                ++i;
                break;
            case u'\'':
            case u'"': {
                // Quoted text is copied unchanged and may contain the other kind of quote. Without
                // a closing quote, the rest of the format is literal.
                const size_t end = f.find(starter, i + 1);
                if (end == std::u16string::npos) {
                    out += f.substr(i + 1);
                    i = f.size();
                } else {
                    out += f.substr(i + 1, end - i - 1);
                    i = end + 1;
                }
                break;
            }
            default:
                out += starter;
                ++i;
                break;
            }
        }
    }

    std::u16string out;

private:
    // Length of the run of the same letter (any case) starting at i.
    static size_t Count(const std::u16string& f, size_t i) {
        size_t n = 1;
        while (i + n < f.size() && Upper(f[i + n]) == Upper(f[i])) {
            ++n;
        }
        return n;
    }

    // An am/pm marker before the next hour specifier makes hours 1 to 12.
    static bool TwelveHourClock(const std::u16string& f, size_t from) {
        char16_t quote = 0;
        // Quoted stretches are skipped, so a letter inside a literal does not decide the clock.
        // The first unquoted a settles the answer, whether or not it begins a marker.
        for (size_t i = from; i < f.size(); ++i) {
            const char16_t c = f[i];
            if (quote != 0) {
                if (c == quote) {
                    quote = 0;
                }
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u'a' || c == u'A') {
                return StartsWithNoCase(f, i, "AM/PM") || StartsWithNoCase(f, i, "A/P") ||
                       StartsWithNoCase(f, i, "AMPM");
            } else if (c == u'h' || c == u'H') {
                return false;
            }
        }
        return false;
    }

    const Parts& p_;
    const TFormatSettings& fs_;
};

} // namespace

// ---------------------------------------------------------------- TDateTime

TDateTime TDateTime::CurrentDateTime() {
    return Now();
}
TDateTime TDateTime::CurrentDate() {
    return Date();
}
TDateTime TDateTime::CurrentTime() {
    return Time();
}

UnicodeString TDateTime::DateTimeString() const {
    return DateTimeToStr(*this);
}
UnicodeString TDateTime::DateString() const {
    return DateToStr(*this);
}
UnicodeString TDateTime::TimeString() const {
    return TimeToStr(*this);
}
UnicodeString TDateTime::FormatString(const UnicodeString& fmt) const {
    return FormatDateTime(fmt, *this);
}

// Each pointer may be null when that field is not wanted. The leading :: on the call below is
// needed, because the member's own name hides the free function.
void TDateTime::DecodeDate(unsigned short* y, unsigned short* m, unsigned short* d) const {
    unsigned short yy, mm, dd;
    ::DecodeDate(*this, yy, mm, dd);
    if (y) {
        *y = yy;
    }
    if (m) {
        *m = mm;
    }
    if (d) {
        *d = dd;
    }
}

void TDateTime::DecodeTime(unsigned short* h, unsigned short* mi, unsigned short* s,
                           unsigned short* ms) const {
    unsigned short hh, nn, ss, zz;
    ::DecodeTime(*this, hh, nn, ss, zz);
    if (h) {
        *h = hh;
    }
    if (mi) {
        *mi = nn;
    }
    if (s) {
        *s = ss;
    }
    if (ms) {
        *ms = zz;
    }
}

// ---------------------------------------------------------------- clock

TDateTime Now() {
    return UnixMicrosecondsToDateTime(GetClock().UnixMicroseconds());
}

TDateTime Date() {
    long long day, ms;
    const double now = Now();
    return Split(now, day, ms) ? TDateTime(static_cast<double>(day)) : TDateTime(std::trunc(now));
}

// Split measures from the start of the day even before 1899-12-30, so the result is never
// negative: 06:00 is 0.25. Date and Time each read the clock, so take both from one Now when they
// must belong to the same day.
TDateTime Time() {
    long long day, ms;
    return Split(Now(), day, ms) ? TDateTime(static_cast<double>(ms) / MSecsPerDay) : TDateTime();
}

TDateTime UnixMicrosecondsToDateTime(std::int64_t us) {
    std::int64_t secs = us / 1000000;
    std::int64_t rem = us % 1000000;
    // Moves a negative remainder into the second before, since rem must be a forward offset: -1 us
    // becomes second -1 plus 999999 us.
    if (rem < 0) {
        rem += 1000000;
        --secs;
    }
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm lt{};
    // If the C library cannot convert the time, the value is computed without a zone offset, as
    // UTC.
    if (localtime_r(&t, &lt) == nullptr) {
        return TDateTime(UnixDateDelta + static_cast<double>(us) / static_cast<double>(kUsPerDay));
    }
    const long long day = DaysFromCivil(lt.tm_year + 1900LL, static_cast<unsigned>(lt.tm_mon + 1),
                                        static_cast<unsigned>(lt.tm_mday)) -
                          kEpochOffset;
    const double timeOfDay =
        (static_cast<double>(lt.tm_hour * 3600LL + lt.tm_min * 60LL + lt.tm_sec) * 1e6 +
         static_cast<double>(rem)) /
        static_cast<double>(kUsPerDay);
    return TDateTime(Compose(day, timeOfDay));
}

// Reads the value as local time, the reverse of UnixMicrosecondsToDateTime. Values that are not
// finite or lie far outside the years 1 to 9999 give 0, the same result as the Unix epoch itself.
std::int64_t DateTimeToUnixMicroseconds(TDateTime dt) {
    const double v = dt.Val;
    if (!std::isfinite(v) || v < kMinDay - 1.0 || v > kMaxDay + 1.0) {
        return 0;
    }
    long long day = static_cast<long long>(std::trunc(v));
    long long us = std::llround(std::fabs(v - static_cast<double>(day)) * kUsPerDay);
    // Rounding can reach a full 24 hours; the carry keeps the hour below 24 and moves to the next
    // day.
    if (us >= kUsPerDay) {
        us -= kUsPerDay;
        ++day;
    }
    int y;
    unsigned m, d;
    CivilFromDays(day + kEpochOffset, y, m, d);
    std::tm lt{};
    lt.tm_year = y - 1900;
    lt.tm_mon = static_cast<int>(m) - 1;
    lt.tm_mday = static_cast<int>(d);
    lt.tm_hour = static_cast<int>(us / 3600000000LL);
    lt.tm_min = static_cast<int>(us / 60000000LL % 60);
    lt.tm_sec = static_cast<int>(us / 1000000 % 60);
    // A negative value makes mktime work out for itself whether daylight saving time applies on
    // that date.
    lt.tm_isdst = -1;
    const std::time_t t = std::mktime(&lt);
    // mktime deals in whole seconds, so the microseconds within the second are added back here.
    return static_cast<std::int64_t>(t) * 1000000 + us % 1000000;
}

// Keeps the low 32 bits of the millisecond count, so it wraps to 0 about every 49.7 days. Measure
// intervals by unsigned subtraction, which stays right across one wrap.
unsigned int GetTickCount() {
    return static_cast<unsigned int>(
        static_cast<std::uint64_t>(GetClock().MonotonicMicroseconds() / 1000));
}

void Sleep(unsigned int ms) {
    // Widened before multiplying, since the product overflows 32 bits from about 4295 seconds on.
    GetClock().SleepMicroseconds(static_cast<std::int64_t>(ms) * 1000);
}

// ---------------------------------------------------------------- encode

bool IsLeapYear(unsigned short year) {
    // The century rule makes 1900 a common year and 2000 a leap year.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

unsigned short DaysInAMonth(unsigned short year, unsigned short month) {
    static const unsigned short days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(unsigned short y, unsigned short m, unsigned short d, TDateTime& result) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInAMonth(y, m)) {
        return false;
    }
    // 1900-01-01 is -25567 days from 1970, and subtracting -25569 gives day number 2. On failure
    // result is left as it was.
    result = TDateTime(static_cast<double>(DaysFromCivil(y, m, d) - kEpochOffset));
    return true;
}

TDateTime EncodeDate(unsigned short y, unsigned short m, unsigned short d) {
    TDateTime r;
    if (!TryEncodeDate(y, m, d, r)) {
        throw EConvertError("Invalid argument to date encode");
    }
    return r;
}

bool TryEncodeTime(unsigned short h, unsigned short mi, unsigned short s, unsigned short ms,
                   TDateTime& result) {
    // 24:00 and a leap second of 60 are refused. Accepted times give a fraction from 0 up to but
    // not including 1, so 18:00 is 0.75.
    if (h >= 24 || mi >= 60 || s >= 60 || ms >= 1000) {
        return false;
    }
    result = TDateTime(static_cast<double>(h * 3600000LL + mi * 60000LL + s * 1000LL + ms) /
                       MSecsPerDay);
    return true;
}

TDateTime EncodeTime(unsigned short h, unsigned short mi, unsigned short s, unsigned short ms) {
    TDateTime r;
    if (!TryEncodeTime(h, mi, s, ms, r)) {
        throw EConvertError("Invalid argument to time encode");
    }
    return r;
}

bool TryEncodeDateTime(unsigned short y, unsigned short m, unsigned short d, unsigned short h,
                       unsigned short mi, unsigned short s, unsigned short ms, TDateTime& result) {
    TDateTime date, time;
    if (!TryEncodeDate(y, m, d, date) || !TryEncodeTime(h, mi, s, ms, time)) {
        return false;
    }
    // Compose, not a plain sum, keeps dates before 1899-12-30 right: 1899-12-29 06:00 is stored as
    // -1.25. Both halves have been checked by now, so result is written only on success.
    result = TDateTime(Compose(static_cast<long long>(date.Val), time.Val));
    return true;
}

TDateTime EncodeDateTime(unsigned short y, unsigned short m, unsigned short d, unsigned short h,
                         unsigned short mi, unsigned short s, unsigned short ms) {
    TDateTime r;
    if (!TryEncodeDateTime(y, m, d, h, mi, s, ms, r)) {
        throw EConvertError("Invalid argument to date encode");
    }
    return r;
}

// ---------------------------------------------------------------- decode

void DecodeDate(TDateTime dt, unsigned short& y, unsigned short& m, unsigned short& d) {
    const Parts p = DecodeAll(dt.Val);
    y = static_cast<unsigned short>(p.year);
    m = static_cast<unsigned short>(p.month);
    d = static_cast<unsigned short>(p.day);
}

void DecodeTime(TDateTime dt, unsigned short& h, unsigned short& mi, unsigned short& s,
                unsigned short& ms) {
    const Parts p = DecodeAll(dt.Val);
    h = static_cast<unsigned short>(p.hour);
    mi = static_cast<unsigned short>(p.minute);
    s = static_cast<unsigned short>(p.second);
    ms = static_cast<unsigned short>(p.ms);
}

void DecodeDateTime(TDateTime dt, unsigned short& y, unsigned short& m, unsigned short& d,
                    unsigned short& h, unsigned short& mi, unsigned short& s, unsigned short& ms) {
    DecodeDate(dt, y, m, d);
    DecodeTime(dt, h, mi, s, ms);
}

// Shifts the 0-based field to 1 for Sunday through 7 for Saturday. A value outside the supported
// years also gives 1, because its fields stay at their defaults.
int DayOfWeek(TDateTime dt) {
    return DecodeAll(dt.Val).dayOfWeek + 1;
}

// ---------------------------------------------------------------- text

UnicodeString FormatDateTime(const UnicodeString& fmt, TDateTime dt) {
    return FormatDateTime(fmt, dt, UserFormatSettings());
}

UnicodeString FormatDateTime(const UnicodeString& fmt, TDateTime dt, const TFormatSettings& fs) {
    const Parts p = DecodeAll(dt.Val);
    DateTimeWriter w(p, fs);
    // An empty format means c: the short date, followed by the long time unless it is midnight.
    w.Write(fmt.IsEmpty() ? std::u16string(u"c") : fmt.u16(), 0);
    return UnicodeString(w.out);
}

UnicodeString DateTimeToStr(TDateTime dt) {
    return DateTimeToStr(dt, UserFormatSettings());
}
UnicodeString DateTimeToStr(TDateTime dt, const TFormatSettings& fs) {
    return FormatDateTime("c", dt, fs);
}
UnicodeString DateToStr(TDateTime dt) {
    return DateToStr(dt, UserFormatSettings());
}
UnicodeString DateToStr(TDateTime dt, const TFormatSettings& fs) {
    return FormatDateTime(fs.ShortDateFormat, dt, fs);
}
UnicodeString TimeToStr(TDateTime dt) {
    return TimeToStr(dt, UserFormatSettings());
}
UnicodeString TimeToStr(TDateTime dt, const TFormatSettings& fs) {
    return FormatDateTime(fs.LongTimeFormat, dt, fs);
}

// ---------------------------------------------------------------- parse

namespace {

// Parses a date, a time, or a date followed by a time, moving pos_ forward through the text. It
// holds references to the text and settings, and pos_ is not reset, so one object serves one Scan.
class DateTimeScanner {
public:
    DateTimeScanner(const std::u16string& text, const TFormatSettings& fs) : s_(text), fs_(fs) {}

    bool Scan(TDateTime& value) {
        SkipBlanks();
        const size_t start = pos_;
        unsigned short y, m, d;
        // The date is tried first. For 12:30 it normally stops at the colon, and the text is then
        // read again from start as a time.
        if (!ScanDate(y, m, d)) {
            // A time alone is the time of day 0.
            pos_ = start;
            unsigned short h, mi, sec;
            if (!ScanTime(h, mi, sec)) {
                return false;
            }
            SkipBlanks();
            return pos_ == s_.size() && TryEncodeTime(h, mi, sec, 0, value);
        }
        unsigned short h = 0, mi = 0, sec = 0;
        const size_t afterDate = pos_;
        SkipBlanks();
        if (pos_ < s_.size()) {
            // At least one blank must separate date and time, and whatever follows the date must
            // parse as a time.
            if (pos_ == afterDate || !ScanTime(h, mi, sec)) {
                return false;
            }
            SkipBlanks();
        }
        if (pos_ != s_.size()) {
            return false;
        }
        // The scanning steps do not check the calendar, so a date such as 31 February is refused
        // here.
        return TryEncodeDateTime(y, m, d, h, mi, sec, 0, value);
    }

private:
    enum Order { kDmy, kMdy, kYmd };

    // The first d, m or y in the short date format decides the order of all three numbers; a
    // format with none of them is read as day, month, year.
    Order DateOrder() const {
        for (char16_t c : fs_.ShortDateFormat.u16()) {
            switch (c) {
            case u'd':
            case u'D':
                return kDmy;
            case u'm':
            case u'M':
                return kMdy;
            case u'y':
            case u'Y':
                return kYmd;
            default:
                break;
            }
        }
        return kDmy;
    }

    void SkipBlanks() {
        while (pos_ < s_.size() && (s_[pos_] == u' ' || s_[pos_] == u'\t')) {
            ++pos_;
        }
    }

    // One to four digits.
    bool ScanNumber(unsigned& n, unsigned& digits) {
        n = 0;
        digits = 0;
        while (pos_ < s_.size() && s_[pos_] >= u'0' && s_[pos_] <= u'9') {
            // A fifth digit fails the scan, which also keeps n within 9999 and the later casts to
            // unsigned short exact.
            if (++digits > 4) {
                return false;
            }
            n = n * 10 + static_cast<unsigned>(s_[pos_] - u'0');
            ++pos_;
        }
        return digits > 0;
    }

    bool ScanChar(char16_t c) {
        // A separator of 0 matches nothing, so with such a setting the date or time that needs it
        // cannot be scanned.
        if (c == 0 || pos_ >= s_.size() || s_[pos_] != c) {
            return false;
        }
        ++pos_;
        return true;
    }

    bool ScanDate(unsigned short& y, unsigned short& m, unsigned short& d) {
        unsigned n[3], digits[3];
        for (int i = 0; i < 3; ++i) {
            if ((i > 0 && !ScanChar(fs_.DateSeparator)) || !ScanNumber(n[i], digits[i])) {
                return false;
            }
        }
        unsigned year, yearDigits;
        switch (DateOrder()) {
        case kDmy:
            d = static_cast<unsigned short>(n[0]);
            m = static_cast<unsigned short>(n[1]);
            year = n[2];
            yearDigits = digits[2];
            break;
        case kMdy:
            m = static_cast<unsigned short>(n[0]);
            d = static_cast<unsigned short>(n[1]);
            year = n[2];
            yearDigits = digits[2];
            break;
        default:
            year = n[0];
            yearDigits = digits[0];
            m = static_cast<unsigned short>(n[1]);
            d = static_cast<unsigned short>(n[2]);
            break;
        }
        // Short years go to the century that puts them between 50 years before and 49 years after
        // the current one. In 2026, 75 becomes 2075, while 76 becomes 2076 and then 1976. The
        // current year comes from the process clock, so a manual clock moves this window.
        if (yearDigits <= 2) {
            unsigned short cy, cm, cd;
            DecodeDate(Date(), cy, cm, cd);
            year += cy / 100 * 100;
            if (year + 50 < cy) {
                year += 100;
            } else if (year > cy + 49u) {
                year -= 100;
            }
        }
        y = static_cast<unsigned short>(year);
        return true;
    }

    // True with the word's length when the text at the position starts with
    // it, compared without regard to case.
    bool MatchWord(const UnicodeString& word, size_t& length) const {
        const std::u16string& w = word.u16();
        // An empty word is refused, since it would match everywhere and make any time look like it
        // had a marker.
        if (w.empty() || s_.size() - pos_ < w.size()) {
            return false;
        }
        const UnicodeString here(s_.substr(pos_, w.size()));
        if (here.UpperCase() != word.UpperCase()) {
            return false;
        }
        length = w.size();
        return true;
    }

    bool ScanTime(unsigned short& h, unsigned short& mi, unsigned short& sec) {
        unsigned hour, minute, second = 0, digits;
        if (!ScanNumber(hour, digits) || !ScanChar(fs_.TimeSeparator) ||
            !ScanNumber(minute, digits)) {
            return false;
        }
        // Seconds are optional, but a second separator demands them: 12:30 is accepted and 12:30:
        // is not.
        if (ScanChar(fs_.TimeSeparator) && !ScanNumber(second, digits)) {
            return false;
        }
        SkipBlanks();
        size_t length = 0;
        int half = 0; // 1 AM, 2 PM
        // The plain English markers are accepted beside those of the settings. Matching does not
        // move pos_; that happens below, once the hour has been accepted.
        if (MatchWord(fs_.TimeAMString, length) || MatchWord("AM", length)) {
            half = 1;
        } else if (MatchWord(fs_.TimePMString, length) || MatchWord("PM", length)) {
            half = 2;
        }
        if (half != 0) {
            if (hour < 1 || hour > 12) {
                return false;
            }
            // The remainder turns 12 into 0 first, so 12 AM is hour 0, 12 PM is 12 and 3 PM is 15.
            hour = hour % 12 + (half == 2 ? 12 : 0);
            pos_ += length;
        }
        if (hour >= 24 || minute >= 60 || second >= 60) {
            return false;
        }
        h = static_cast<unsigned short>(hour);
        mi = static_cast<unsigned short>(minute);
        sec = static_cast<unsigned short>(second);
        return true;
    }

    const std::u16string& s_;
    const TFormatSettings& fs_;
    size_t pos_ = 0;
};

} // namespace

bool TryStrToDateTime(const UnicodeString& s, TDateTime& value) {
    return TryStrToDateTime(s, value, UserFormatSettings());
}

bool TryStrToDateTime(const UnicodeString& s, TDateTime& value, const TFormatSettings& fs) {
    // Parsing goes into a local, so the caller's value keeps its content when the text is refused.
    TDateTime parsed;
    if (!DateTimeScanner(s.u16(), fs).Scan(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

TDateTime StrToDateTime(const UnicodeString& s) {
    return StrToDateTime(s, UserFormatSettings());
}

TDateTime StrToDateTime(const UnicodeString& s, const TFormatSettings& fs) {
    TDateTime value;
    if (!TryStrToDateTime(s, value, fs)) {
        throw EConvertError(u"'" + s + "' is not a valid date and time");
    }
    return value;
}
