/*
 * Checks conversion between calendar fields, TDateTime values and text. A value carries the day
 * number in its whole part and the time of day in its fraction, so the tests encode fields,
 * compare the number, decode it and expect the same fields back. Text is checked by formatting
 * values under English and German settings. The clock tests first put a manual clock or a chosen
 * zone in place, and those guards must stay alive while the time is read.
 */
#include "Clock.h"
#include "DateUtils.h"
#include "RtlTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using rtl_test::kDe;
using rtl_test::kEn;

// POSIX zone rule, where the sign is reversed: "-1" is one hour ahead of UTC. Summer time runs
// from the last Sunday of March to the last Sunday of October, ending at 03:00.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";

struct Ymd {
    unsigned short y, m, d;
};

Ymd Decoded(TDateTime dt) {
    Ymd r{};
    DecodeDate(dt, r.y, r.m, r.d);
    return r;
}

TEST(EncodeDate, KnownDayNumbers) {
    // Day 0 is 1899-12-30. With 1900-01-01 at 2, 1 February is 33, and 28 days later 1 March is
    // 61. Whole day numbers are exact in a double, so plain equality is enough.
    EXPECT_EQ(EncodeDate(1899, 12, 30).Val, 0);
    EXPECT_EQ(EncodeDate(1899, 12, 31).Val, 1);
    EXPECT_EQ(EncodeDate(1900, 1, 1).Val, 2);
    EXPECT_EQ(EncodeDate(1900, 3, 1).Val, 61); // 1900 is no leap year
    EXPECT_EQ(EncodeDate(1970, 1, 1).Val, UnixDateDelta);
    EXPECT_EQ(EncodeDate(2000, 1, 1).Val, 36526);
    EXPECT_EQ(EncodeDate(1899, 12, 29).Val, -1);
    EXPECT_EQ(EncodeDate(1, 1, 1).Val, -693593);
    EXPECT_EQ(EncodeDate(9999, 12, 31).Val, 2958465);
}

TEST(EncodeDate, InvalidDatesAreRejected) {
    // 1900 and 2100 divide by 100 but not by 400, so they have no 29 February. The other rows step
    // just outside the month, day and year ranges.
    const Ymd bad[] = {{1900, 2, 29}, {2001, 2, 29}, {2100, 2, 29}, {2024, 4, 31}, {2024, 13, 1},
                       {2024, 0, 1},  {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
    for (const auto& b : bad) {
        // 123.0 is a marker: a failed TryEncodeDate must leave its output argument as it was.
        TDateTime r(123.0);
        EXPECT_FALSE(TryEncodeDate(b.y, b.m, b.d, r)) << b.y << "-" << b.m << "-" << b.d;
        EXPECT_EQ(r.Val, 123.0);
        EXPECT_THROW(EncodeDate(b.y, b.m, b.d), EConvertError);
    }
    TDateTime r;
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, r));
    EXPECT_TRUE(TryEncodeDate(2024, 2, 29, r));
}

TEST(EncodeDate, RoundTripOverEveryDayOfFourCenturies) {
    // Consecutive days get consecutive numbers and decode to themselves,
    // across 1899-12-30, the leap-year rules and negative values.
    double expected = EncodeDate(1800, 1, 1).Val;
    // The 400 years hold 146097 days. ASSERT stops at the first wrong day, since one slip would
    // shift the numbers after it too.
    for (unsigned short y = 1800; y < 2200; ++y) {
        for (unsigned short m = 1; m <= 12; ++m) {
            const unsigned short days = DaysInAMonth(y, m);
            for (unsigned short d = 1; d <= days; ++d) {
                const TDateTime dt = EncodeDate(y, m, d);
                ASSERT_EQ(dt.Val, expected) << y << "-" << m << "-" << d;
                const Ymd back = Decoded(dt);
                ASSERT_TRUE(back.y == y && back.m == m && back.d == d) << y << "-" << m << "-" << d;
                expected += 1;
            }
        }
    }
    EXPECT_EQ(DaysInAMonth(2000, 2), 29);
    EXPECT_EQ(DaysInAMonth(1900, 2), 28);
}

TEST(EncodeDate, RoundTripAtTheEndsOfTheRange) {
    // Year 4 is the first leap year in the range, and 1600 is a century year that keeps its 29
    // February.
    const Ymd dates[] = {{1, 1, 1}, {1, 12, 31}, {4, 2, 29}, {1600, 2, 29}, {9999, 12, 31}};
    for (const auto& x : dates) {
        const Ymd back = Decoded(EncodeDate(x.y, x.m, x.d));
        EXPECT_TRUE(back.y == x.y && back.m == x.m && back.d == x.d) << x.y;
    }
}

TEST(EncodeTime, ValidatesAndEncodes) {
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0).Val, 0.5);
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0).Val, 0.25);
    // The upper limits are exclusive: 24:00 or 1000 ms is refused, not carried into the next unit.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 60, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    TDateTime r;
    EXPECT_FALSE(TryEncodeTime(25, 0, 0, 0, r));
    EXPECT_TRUE(TryEncodeTime(23, 59, 59, 999, r));
}

TEST(DecodeTime, RoundTripOfEveryMillisecondPattern) {
    // Every (second, ms) pair at a few hours and days, including a negative
    // day: no 59.999 -> 60 glitches.
    const double days[] = {0, 45000, -5000};
    for (double day : days) {
        for (unsigned short h : {0, 11, 23}) {
            for (unsigned short s = 0; s < 60; s += 7) {
                for (unsigned short ms = 0; ms < 1000; ++ms) {
                    TDateTime dt;
                    // 1899-12-30 is day 0, so dt holds nothing but the fraction for the time.
                    ASSERT_TRUE(TryEncodeDateTime(1899, 12, 30, h, 59, s, ms, dt));
                    // On a negative day the fraction still counts forward in time but is stored
                    // away from zero, so it is subtracted. Day -5000 at 11:59 is about -5000.4993;
                    // adding would give -4999.5007, which is day -4999 at about 12:01.
                    const double v = day < 0 ? day - dt.Val : day + dt.Val;
                    unsigned short hh, mm, ss, zz;
                    DecodeTime(v, hh, mm, ss, zz);
                    ASSERT_TRUE(hh == h && mm == 59 && ss == s && zz == ms)
                        << day << " " << h << ":59:" << s << "." << ms << " -> " << hh << ":" << mm
                        << ":" << ss << "." << zz;
                }
            }
        }
    }
}

TEST(DecodeTime, RoundsTheWholeValueToTheMillisecond) {
    unsigned short h, m, s, ms;
    // Just below the next second: that second's first millisecond.
    DecodeTime(EncodeTime(10, 0, 1, 0).Val - 1e-12, h, m, s, ms);
    // 1e-12 of a day is about 86 nanoseconds, far below half a millisecond, so the value rounds
    // up. Cutting off instead would give 10:00:00.999.
    EXPECT_EQ(h, 10);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(ms, 0);
    // Just below midnight: the next day at 00:00:00.000.
    const double v = EncodeDate(2024, 2, 28).Val + 1 - 1e-12;
    DecodeTime(v, h, m, s, ms);
    // The fields are unsigned, so a sum of zero means that each of them is zero.
    EXPECT_EQ(h + m + s + ms, 0);
    const Ymd d = Decoded(v);
    EXPECT_TRUE(d.y == 2024 && d.m == 2 && d.d == 29);
}

TEST(TDateTimeValue, NegativeValuesCountTheTimeFromTheDaysStart) {
    unsigned short h, m, s, ms;
    // The whole part -1 gives 1899-12-29 and the size of the fraction, 0.25, gives 06:00. Rounding
    // down to -2 would leave 0.75 and read as 18:00 a day earlier.
    const Ymd d = Decoded(-1.25);
    EXPECT_TRUE(d.y == 1899 && d.m == 12 && d.d == 29);
    DecodeTime(-1.25, h, m, s, ms);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0).Val, -1.25);
    EXPECT_EQ(EncodeDateTime(1899, 12, 31, 6, 0, 0, 0).Val, 1.25);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -700.75, kEn), "1898-01-29 18:00");
    // Sunday counts as 1, so Saturday is 7 and Thursday, 2026-01-01, is 5.
    EXPECT_EQ(DayOfWeek(0), 7);  // Saturday
    EXPECT_EQ(DayOfWeek(-1), 6); // Friday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 1, 1)), 5);
}

TEST(TDateTimeValue, OutOfRangeValuesDecodeToZeros) {
    // The values are far too large, far too small, not a number, and just past the last day,
    // 2958465.
    for (double v : {1e300, -1e9, std::nan(""), 3e6}) {
        const Ymd d = Decoded(v);
        EXPECT_EQ(d.y + d.m + d.d, 0) << v;
        EXPECT_NO_THROW(FormatDateTime("c", v, kEn));
    }
}

TEST(FormatDateTime, Patterns) {
    // Day, month, minute and second have one digit, so padding shows; hour 14 tells the 12-hour
    // and 24-hour forms apart.
    const TDateTime dt = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    struct Case {
        const char* format;
        const char* en;
        const char* de;
    };
    // "/" stands for the date separator of the settings, hence the dots in German. The German
    // settings have no am/pm texts, so "h ampm" leaves "2 " with its blank, while "am/pm" and
    // "a/p" bring their own letters. An empty pattern acts like "c".
    const Case cases[] = {
        {"d.m.yy", "5.3.24", "5.3.24"},
        {"dd/mm/yyyy", "05/03/2024", "05.03.2024"},
        {"ddd dddd", "Tue Tuesday", "Di Dienstag"},
        {"mmm mmmm", "Mar March", "Mär März"},
        {"h:n:s", "14:7:9", "14:7:9"},
        {"hh:nn:ss.zzz", "14:07:09.045", "14:07:09.045"},
        {"z", "45", "45"},
        {"hh:mm", "14:07", "14:07"}, // "mm" after an hour is minutes
        {"hh 'h' mm", "14 h 07", "14 h 07"},
        {"mm/dd", "03/05", "03.05"}, // otherwise the month
        {"h:nn am/pm", "2:07 pm", "2:07 pm"},
        {"hh:nn AM/PM", "02:07 PM", "02:07 PM"},
        {"h a/p", "2 p", "2 p"},
        {"h ampm", "2 PM", "2 "},
        {"c", "05/03/2024 14:07:09", "05.03.2024 14:07:09"},
        {"ddddd", "05/03/2024", "05.03.2024"},
        {"dddddd", "05 March 2024", "Dienstag, 5. März 2024"},
        {"t|tt", "14:07|14:07:09", "14:07|14:07:09"},
        {"'yyyy' \"dd\" yyyy", "yyyy dd 2024", "yyyy dd 2024"},
        {"YYYY-MM-DD", "2024-03-05", "2024-03-05"},
        {"", "05/03/2024 14:07:09", "05.03.2024 14:07:09"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDateTime(c.format, dt, kEn), c.en) << c.format;
        EXPECT_EQ(FormatDateTime(c.format, dt, kDe), c.de) << c.format;
    }
    const TDateTime midnight = EncodeDate(2024, 3, 5);
    // "c" leaves the time out when it is exactly midnight; "hh:nn" still prints it.
    EXPECT_EQ(FormatDateTime("c", midnight, kEn), "05/03/2024");
    EXPECT_EQ(FormatDateTime("h am/pm", midnight, kEn), "12 am");
    EXPECT_EQ(FormatDateTime("hh:nn", midnight, kEn), "00:00");
}

TEST(FormatDateTime, SeparatorsComeFromTheSettings) {
    TFormatSettings fs = kEn;
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u'.';
    const TDateTime dt = EncodeDateTime(2024, 12, 31, 23, 59, 58, 0);
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss", dt, fs), "2024-12-31 23.59.58");
    const TFormatSettings inv = TFormatSettings::Invariant();
    EXPECT_EQ(DateToStr(dt, inv), "12/31/2024");
    EXPECT_EQ(TimeToStr(dt, inv), "23:59:58");
    EXPECT_EQ(DateTimeToStr(dt, kDe), "31.12.2024 23:59:58");
    EXPECT_EQ(TimeToStr(dt, kEn), "23:59:58");
}

TEST(FormatDateTime, SelfReferringFormatsStop) {
    TFormatSettings fs = kEn;
    // "c" expands to the short date format, which here contains "c" again and "ddddd", another
    // name for itself. Without a stop the expansion would recurse without end. The resulting text
    // is left open.
    fs.ShortDateFormat = "c ddddd";
    EXPECT_NO_THROW(FormatDateTime("c", 45000.5, fs));
}

TEST(Clock, NowFollowsTheManualClockInTheLocalZone) {
    ScopedManualClock clock(1767225600000000LL); // 2026-01-01 00:00 UTC
    {
        // The inner block ends the UTC zone before the Berlin zone is set below; the manual clock
        // stays in place for both.
        ScopedTimeZoneT tz("UTC0");
        EXPECT_EQ(Now().Val, EncodeDate(2026, 1, 1).Val);
        EXPECT_EQ(DateTimeToStr(Now(), kDe), "01.01.2026");
    }
    ScopedTimeZoneT tz(kBerlin);
    // 00:00 UTC is 01:00 in Berlin in winter. One hour is 1/24 of a day, which a double cannot
    // hold exactly, hence the tolerant comparison.
    EXPECT_DOUBLE_EQ(Now().Val, EncodeDateTime(2026, 1, 1, 1, 0, 0, 0).Val);
    clock->AdvanceMs(1500);
    EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", Now(), kEn), "01:00:01.500");
    EXPECT_EQ(Date().Val, EncodeDate(2026, 1, 1).Val);
    EXPECT_DOUBLE_EQ(Time().Val, EncodeTime(1, 0, 1, 500).Val);
    EXPECT_DOUBLE_EQ(TDateTime::CurrentDateTime().Val, Now().Val);
    // Summer time: two hours ahead of UTC.
    clock->SetUnixMicroseconds(1782820800000000LL); // 2026-06-30 12:00 UTC
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", Now(), kEn), "2026-06-30 14:00");
}

TEST(Clock, UnixMicrosecondsRoundTrip) {
    ScopedTimeZoneT tz(kBerlin);
    const std::int64_t samples[] = {
        0,
        1767225600000000LL,
        1767225600123456LL,
        1782820800000001LL,
        -86400000000LL * 365 * 80, // 1890, a negative TDateTime
    };
    for (std::int64_t us : samples) {
        const TDateTime dt = UnixMicrosecondsToDateTime(us);
        // Near day 46000 neighbouring doubles lie about 0.63 microseconds apart, so a round trip
        // cannot be exact to the microsecond.
        EXPECT_NEAR(static_cast<double>(DateTimeToUnixMicroseconds(dt)), static_cast<double>(us),
                    2.0)
            << us;
    }
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", UnixMicrosecondsToDateTime(0), kEn),
              "1970-01-01 01:00:00");
    // Local 2026-06-30 14:00 in summer time is 12:00 UTC.
    EXPECT_EQ(DateTimeToUnixMicroseconds(EncodeDateTime(2026, 6, 30, 14, 0, 0, 0)),
              1782820800000000LL);
    // Not a number gives 0, the same result as 1970-01-01 00:00 UTC, so a caller cannot tell the
    // two apart.
    EXPECT_EQ(DateTimeToUnixMicroseconds(std::nan("")), 0);
}

TEST(Clock, TickCountWrapsAndSleepAdvancesTheClock) {
    ScopedManualClock clock;
    const unsigned start = GetTickCount();
    Sleep(250);
    // Unsigned subtraction gives the right distance even if the counter wraps in between.
    EXPECT_EQ(GetTickCount() - start, 250u);
    // The counter stands at start + 250, so this step brings it to 2^32 + 7, which wraps to 7.
    // With start = 1000 the step is 4294966053 ms.
    clock->AdvanceMs(4294967296LL - 250 - start + 7);
    EXPECT_EQ(GetTickCount(), 7u);
}

} // namespace
