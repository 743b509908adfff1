/*
 * Tests reading dates and times from text, and the choice of date forms from the locale
 * environment. Most tests are tables of texts run under four format settings, picked by number
 * through SettingsOf, and compare results with values built by the encoding functions or written
 * by DateTimeToStr. The two-digit year test works under a manual clock and derives its years from
 * that clock's date. The last test changes the user's format settings and the locale variables, so
 * it saves the settings first and puts them back at the end.
 */
#include "Clock.h"
#include "DateUtils.h"
#include "RtlTestSupport.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using rtl_test::kDe;
using rtl_test::kEn;

// Month before day and a 12-hour clock: the same digits mean another date here than under the
// English settings.
TFormatSettings Us() {
    TFormatSettings fs = TFormatSettings::English();
    fs.ShortDateFormat = "M/d/yyyy";
    fs.LongTimeFormat = "h:nn:ss AMPM";
    return fs;
}

// Year first, with day-half markers that are longer than two letters and end in a dot, so a reader
// that knows just AM and PM fails on them.
TFormatSettings Iso() {
    TFormatSettings fs = TFormatSettings::English();
    fs.ShortDateFormat = "yyyy-mm-dd";
    fs.DateSeparator = u'-';
    fs.TimeAMString = "vorm.";
    fs.TimePMString = "nachm.";
    return fs;
}

// One text with the parts expected from it. For a time alone the date parts merely document day 0;
// the loop over those rows compares the time.
struct ParseCase {
    const char* text;
    int settings; // 0 German, 1 English, 2 US, 3 ISO
    unsigned short y, m, d, h, mi, s;
};

const TFormatSettings& SettingsOf(int i) {
    // Built at the first call and kept, so the returned references stay valid for the rest of the
    // run.
    static const TFormatSettings us = Us(), iso = Iso();
    switch (i) {
    case 0:
        return kDe;
    case 1:
        return kEn;
    case 2:
        return us;
    default:
        return iso;
    }
}

TEST(StrToDateTime, ReadsTheOrderSeparatorsAndTimeOfTheSettings) {
    const ParseCase cases[] = {
        {"03.02.2024 13:04:05", 0, 2024, 2, 3, 13, 4, 5},
        {"3.2.2024 13:04", 0, 2024, 2, 3, 13, 4, 0},
        {"03.02.2024", 0, 2024, 2, 3, 0, 0, 0},
        {"  03.02.2024  ", 0, 2024, 2, 3, 0, 0, 0},
        {"03/02/2024 23:59:59", 1, 2024, 2, 3, 23, 59, 59},
        {"2/3/2024 1:04:05 PM", 2, 2024, 2, 3, 13, 4, 5},
        {"2/3/2024 12:00:00 am", 2, 2024, 2, 3, 0, 0, 0},
        {"2/3/2024 12:30:00 PM", 2, 2024, 2, 3, 12, 30, 0},
        {"2/3/2024 11:30AM", 2, 2024, 2, 3, 11, 30, 0},
        {"2/29/2024", 2, 2024, 2, 29, 0, 0, 0},
        {"2024-02-03 07:08:09", 3, 2024, 2, 3, 7, 8, 9},
        {"2024-02-03 7:08 nachm.", 3, 2024, 2, 3, 19, 8, 0},
        {"2024-02-03 7:08 VORM.", 3, 2024, 2, 3, 7, 8, 0},
    };
    // A time alone: day 0, 1899-12-30.
    const ParseCase times[] = {
        {"13:04:05", 0, 1899, 12, 30, 13, 4, 5},
        {" 1:04:05 PM ", 2, 1899, 12, 30, 13, 4, 5},
        {"7:08 nachm.", 3, 1899, 12, 30, 19, 8, 0},
    };
    for (const ParseCase& c : times) {
        // A time alone has no date part, so it must equal the bare EncodeTime value, which is a
        // fraction of a day.
        EXPECT_EQ(StrToDateTime(c.text, SettingsOf(c.settings)).Val,
                  EncodeTime(c.h, c.mi, c.s, 0).Val)
            << c.text;
    }
    for (const ParseCase& c : cases) {
        TDateTime v;
        // Stops the test on failure, because v is compared in the next step. The texts include
        // both edges of the 12-hour clock: 12 am is hour 0 and 12:30 PM stays at 12.
        ASSERT_TRUE(TryStrToDateTime(c.text, v, SettingsOf(c.settings))) << c.text;
        EXPECT_EQ(v.Val, EncodeDateTime(c.y, c.m, c.d, c.h, c.mi, c.s, 0).Val) << c.text;
        // The throwing form has to give exactly the value of the Try form.
        EXPECT_EQ(StrToDateTime(c.text, SettingsOf(c.settings)).Val, v.Val) << c.text;
    }
}

TEST(StrToDateTime, RefusesTextsThatDoNotFit) {
    const struct {
        const char* text;
        int settings;
    } cases[] = {
        {"", 0},
        {"   ", 0},
        {"03/02/2024", 0},            // another date separator
        {"03.02.2024 13.04", 0},      // another time separator
        {"13/25/2024", 2},            // a day 25 as month in M/d/yyyy
        {"25.13.2024", 0},            // month 13
        {"30.02.2024", 0},            // no such day
        {"29.02.2023", 0},            // no leap year
        {"03.02", 0},                 // no year
        {"03.02.2024 24:00", 0},      // hour 24
        {"03.02.2024 12:60", 0},      // minute 60
        {"03.02.2024 12", 0},         // no minutes
        {"03.02.2024 12:30:", 0},     // separator without seconds
        {"03.02.202413:04", 0},       // no blank before the time
        {"03.02.2024 12:30 x", 0},    // text after the time
        {"2/3/2024 13:00 PM", 2},     // PM after hour 13
        {"2/3/2024 0:30 AM", 2},      // AM with hour 0
        {"03.02.12024", 0},           // five-digit year
        {"03.02.2024 12:30:05.5", 0}, // milliseconds are no part of the formats
        {"2024-02-03", 0},
        {"12.30", 0},               // neither a date nor a time
        {"13:04:05 03.02.2024", 0}, // the time first
    };
    for (const auto& c : cases) {
        // Starts from a value that no row could produce by being cleared to zero, so a reader that
        // writes to v before it fails is noticed.
        TDateTime v(42.5);
        EXPECT_FALSE(TryStrToDateTime(c.text, v, SettingsOf(c.settings))) << c.text;
        EXPECT_EQ(v.Val, 42.5) << "a failed read keeps the value: " << c.text;
        EXPECT_THROW(StrToDateTime(c.text, SettingsOf(c.settings)), EConvertError) << c.text;
    }
    try {
        // The message must quote the whole text, not just the part that could not be read.
        StrToDateTime("1.1.x", kDe);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "'1.1.x' is not a valid date and time");
    }
}

TEST(StrToDateTime, ReadsBackWhatDateTimeToStrWrote) {
    // A whole day, noon, the last second of a day (86399/86400), the first second after midnight,
    // and a quarter past the start of day 2958465, which is 9999-12-31. Day 45321 is 2024-01-30,
    // whose 30 cannot pass for a month if the order is mixed up.
    const double values[] = {45321.0, 45321.5, 45321.999988425926, 36526.0 + 1.0 / 86400.0,
                             2958465.25};
    for (int i = 0; i < 4; ++i) {
        const TFormatSettings& fs = SettingsOf(i);
        for (double v : values) {
            const UnicodeString text = DateTimeToStr(v, fs);
            const double back = StrToDateTime(text, fs).Val;
            // The text holds whole seconds, so the way back may be off by rounding; half a second
            // is the most allowed.
            EXPECT_NEAR(back, v, 0.5 / 86400.0) << text.ToUtf8();
        }
    }
}

TEST(StrToDateTime, TwoDigitYearsLieAroundTheCurrentYear) {
    ScopedManualClock clock;
    // The clock's start is the current date the window turns on.
    unsigned short cy, cm, cd;
    DecodeDate(Date(), cy, cm, cd);
    // Integer division drops the last two digits: 2024 gives century 2000 and leaves 24 for near.
    const unsigned short century = cy / 100 * 100;
    const unsigned short near = cy % 100;
    TFormatSettings fs = kDe;
    fs.ShortDateFormat = "dd.mm.yy";
    // The "00" format keeps the leading zero, so a year such as 2005 is still written with two
    // digits.
    const UnicodeString text = UnicodeString("01.02.") + FormatFloat("00", near);
    EXPECT_EQ(StrToDateTime(text, fs).Val, EncodeDate(cy, 2, 1).Val);
    // 60 years on lies more than 49 years ahead: the century before.
    const unsigned short ahead = static_cast<unsigned short>((near + 60) % 100);
    // The expected year is 40 years back in both cases. For 2024, ahead is 84 and 2000 + 84 - 100
    // gives 1984; for 2050, 110 wraps to 10 and 2000 + 10 gives 2010 with nothing to subtract.
    const unsigned short aheadYear =
        static_cast<unsigned short>(century + ahead - (near + 60 >= 100 ? 0 : 100));
    EXPECT_EQ(StrToDateTime(UnicodeString("01.02.") + FormatFloat("00", ahead), fs).Val,
              EncodeDate(aheadYear, 2, 1).Val);
}

// The date forms of the user's regional settings: the locale named for dates
// decides (LC_ALL before LC_TIME before LANG); where it names none, or one
// without forms here, the program's language does. The number separators
// stay as they were.
TEST(RegionalDateFormats, FollowTheDateLocaleOrElseTheProgramLanguage) {
    // In order: short date with time, long date, and the abbreviated day and month names. Day 28
    // cannot be taken for a month, so a swapped order shows.
    const char* const german[3] = {"28.12.2026 06:35:48", "Montag, 28. Dezember 2026", "Mo Dez"};
    const char* const english[3] = {"28/12/2026 06:35:48", "28 December 2026", "Mon Dec"};
    // The first three fields are the values for LC_ALL, LC_TIME and LANG, followed by the
    // program's language and the texts expected. An empty value counts as naming nothing: the row
    // with LC_TIME "" takes its forms from LANG. "C" in LC_ALL still hides LC_TIME, and the
    // program's language decides.
    struct CaseT {
        const char *all, *time, *lang, *language;
        const char* const* expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, "de", german},
        {nullptr, nullptr, nullptr, "en", english},
        {nullptr, nullptr, nullptr, "zh", english},
        {nullptr, nullptr, nullptr, "DE", german},
        {nullptr, nullptr, "C.UTF-8", "de", german},
        {nullptr, nullptr, "POSIX", "en", english},
        {nullptr, "en_US.UTF-8", nullptr, "de", english},
        {nullptr, "de_DE.UTF-8", "en_US.UTF-8", "en", german},
        {nullptr, "", "en_GB.UTF-8", "de", english},
        {nullptr, nullptr, "de_AT", "zh", german},
        {"C", "de_DE.UTF-8", nullptr, "en", english},
        {"de_CH.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "en", german},
        // No forms for French: the program's language.
        {nullptr, "fr_FR.UTF-8", nullptr, "de", german},
        {nullptr, "fr_FR.UTF-8", nullptr, "en", english},
    };
    // A copy, since the settings it is taken from are replaced in the loop.
    const TFormatSettings saved = UserFormatSettings();
    const TDateTime when = EncodeDateTime(2026, 12, 28, 6, 35, 48, 0);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.time ? c.time : "-") + " " +
                     (c.lang ? c.lang : "-") + " " + c.language);
        // All three variables are set for each row, so the environment the tests are started in
        // has no say in the result.
        ScopedEnvT all("LC_ALL", c.all), time("LC_TIME", c.time), lang("LANG", c.lang);
        // Starting from both settings shows that the date forms do not depend on what was there
        // before, and that either decimal separator survives.
        for (const TFormatSettings& before : {kDe, kEn}) {
            SetUserFormatSettings(before);
            ApplyRegionalDateFormats(c.language);
            const TFormatSettings& fs = UserFormatSettings();
            EXPECT_EQ(DateTimeToStr(when).ToUtf8(), c.expected[0]);
            EXPECT_EQ(FormatDateTime(fs.LongDateFormat, when).ToUtf8(), c.expected[1]);
            EXPECT_EQ(FormatDateTime("ddd mmm", when).ToUtf8(), c.expected[2]);
            // Read back with the same forms.
            EXPECT_EQ(StrToDateTime(DateTimeToStr(when)).Val, when.Val);
            EXPECT_EQ(fs.DecimalSeparator, before.DecimalSeparator);
            EXPECT_EQ(fs.ThousandSeparator, before.ThousandSeparator);
            // Checks the kept separator in use as well, not just in the settings.
            EXPECT_EQ(FloatToStr(1234.5).ToUtf8(),
                      before.DecimalSeparator == u',' ? "1234,5" : "1234.5");
        }
    }
    SetUserFormatSettings(saved);
}

} // namespace
