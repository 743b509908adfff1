/*
 * Pins down how numbers become text and text becomes numbers, as tables of inputs with the exact
 * result expected. The tests go from parsing floats and integers to writing them, first with
 * FloatToStr and FloatToStrF, then with FormatFloat pictures and the printf-like Format.
 * Separators come from an explicit settings argument (kEn or kDe) or, where none is passed, from a
 * process-wide user default. Tests that change this default hold a UserSettingsGuard, because
 * later tests expect a decimal point and English currency from it.
 */
#include "RtlTestSupport.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using rtl_test::kDe;
using rtl_test::kEn;

// Restores the user default after a test that changes it.
class UserSettingsGuard {
public:
    // Create returns the user default in force at this moment, so the guard has to be constructed
    // before the test calls SetUserFormatSettings. The destructor then puts the copy back on each
    // way out, including an early return from a failed ASSERT.
    UserSettingsGuard() : saved_(TFormatSettings::Create()) {}
    ~UserSettingsGuard() { SetUserFormatSettings(saved_); }

private:
    TFormatSettings saved_;
};

struct FloatParseCase {
    // Also printed when an expectation fails, since the loop gives no other hint of which row it
    // was on.
    const char* text;
    bool ok;
    // Read just for rows with ok set; the 0 in failing rows is filler.
    double value;
};

TEST(TryStrToFloat, PointSeparator) {
    // Surrounding blanks and tabs are skipped, but a blank inside the number fails. Digits on one
    // side of the point are enough (".5", "5."), while a bare point, a bare sign or an exponent
    // without digits is not. Range errors are treated unequally: 1e-400 underflows to 0 and
    // succeeds, 1e400 overflows and fails. Thousand separators, hex and the INF and NAN that
    // FloatToStr writes are refused.
    const FloatParseCase cases[] = {
        {"1.5", true, 1.5},    {"  -2.25  ", true, -2.25},
        {"+3", true, 3},       {".5", true, 0.5},
        {"5.", true, 5},       {"1e3", true, 1000},
        {"1E-3", true, 0.001}, {"-1.5e+2", true, -150},
        {"\t7\t", true, 7},    {"0", true, 0},
        {"1e-400", true, 0},   {"123456789012345678", true, 1.2345678901234568e17},
        {"", false, 0},        {"   ", false, 0},
        {"-", false, 0},       {"+", false, 0},
        {".", false, 0},       {"1e", false, 0},
        {"1e+", false, 0},     {"e5", false, 0},
        {"1,5", false, 0},     {"1.2.3", false, 0},
        {"1,000.5", false, 0}, {"$10", false, 0},
        {"0x10", false, 0},    {"INF", false, 0},
        {"NAN", false, 0},     {"1e400", false, 0},
        {"-1e400", false, 0},  {"1 2", false, 0},
        {"--1", false, 0},     {"1.5x", false, 0},
        {"- 1", false, 0},
    };
    for (const auto& c : cases) {
        // A value that no row expects, so a failing call that still wrote to its output parameter
        // would show up.
        double v = -99;
        EXPECT_EQ(TryStrToFloat(c.text, v, kEn), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        } else {
            EXPECT_EQ(v, -99) << "unchanged on failure: " << c.text;
        }
    }
}

TEST(TryStrToFloat, CommaSeparator) {
    // With a comma as decimal separator the point has no meaning left: "1.5" fails instead of
    // being read as 1.5 or 15, and grouped input such as "1.000,5" fails too.
    const FloatParseCase cases[] = {
        {"1,5", true, 1.5}, {",5", true, 0.5},     {"-2,5e1", true, -25}, {"5,", true, 5},
        {"1.5", false, 0},  {"1.000,5", false, 0}, {",", false, 0},       {"1,5,", false, 0},
    };
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(TryStrToFloat(c.text, v, kDe), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(TryStrToFloat, UserDefaultDecidesSeparator) {
    UserSettingsGuard guard;
    double v = 0;
    // Relies on the default having a decimal point when the test starts, which is why other tests
    // have to restore it.
    EXPECT_TRUE(TryStrToFloat("2.5", v));
    SetUserFormatSettings(kDe);
    EXPECT_FALSE(TryStrToFloat("2.5", v));
    EXPECT_TRUE(TryStrToFloat("2,5", v));
    EXPECT_EQ(v, 2.5);
    // Create follows the changed default, and that is what lets UserSettingsGuard save and restore
    // it.
    EXPECT_EQ(TFormatSettings::Create().DecimalSeparator, u',');
    // The three variants differ just in how they report bad text: a false result, a fallback value
    // or EConvertError.
    EXPECT_EQ(StrToFloatDef("x", 7.5), 7.5);
    EXPECT_THROW(StrToFloat("2.5"), EConvertError);
}

TEST(TryStrToInt, Cases) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Hex with $ or 0x is read as a 32-bit pattern, so $FFFFFFFF gives -1, whereas decimal text
    // must lie in the signed range and 2147483648 fails. Leading blanks are skipped but a trailing
    // one fails, unlike in TryStrToFloat.
    const Case cases[] = {
        {"42", true, 42},
        {"  -17", true, -17},
        {"+5", true, 5},
        {"$FF", true, 255},
        {"0x1a", true, 26},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int>::min()},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"0", true, 0},
        {"1", true, 1},
        {"", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"12 ", false, 0},
        {"2.5", false, 0},
        {"1e3", false, 0},
        {"abc", false, 0},
    };
    for (const auto& c : cases) {
        int v = -99;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        // One check serves both outcomes: the parsed value on success, the untouched -99 on
        // failure.
        EXPECT_EQ(v, c.ok ? c.value : -99) << c.text;
    }
    EXPECT_EQ(StrToIntDef("x", 3), 3);
    EXPECT_THROW(StrToInt("x"), EConvertError);
}

TEST(TryStrToInt64, RangeAndHex) {
    long long v = 0;
    EXPECT_TRUE(TryStrToInt64("9223372036854775807", v));
    EXPECT_EQ(v, std::numeric_limits<long long>::max());
    EXPECT_TRUE(TryStrToInt64("-9223372036854775808", v));
    EXPECT_EQ(v, std::numeric_limits<long long>::min());
    EXPECT_FALSE(TryStrToInt64("9223372036854775808", v));
    // Sixteen hex digits fill the 64 bits and wrap to -1. The seventeen digits of the next hex
    // case need 65 bits and must fail rather than lose the top bit.
    EXPECT_TRUE(TryStrToInt64("$FFFFFFFFFFFFFFFF", v));
    EXPECT_EQ(v, -1);
    EXPECT_FALSE(TryStrToInt64("$1FFFFFFFFFFFFFFFF", v));
    EXPECT_TRUE(TryStrToInt64(" 4294967296", v));
    EXPECT_EQ(v, 4294967296LL);
    EXPECT_FALSE(TryStrToInt64("1 ", v));
}

TEST(FloatToStr, ShortestFifteenDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // At most 15 significant digits are written and trailing zeros dropped, so 0.1 + 0.2, which is
    // 0.30000000000000004, becomes "0.3". Plain notation covers integer parts of up to 15 digits:
    // 1e14 is written out, 1e15 gets an exponent. On the small side 0.0001 stays plain and 1e-5
    // does not. The choice follows rounding, so 999999999999999.9 becomes "1E15". Negative zero
    // loses its sign.
    const Case cases[] = {
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e-5, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {0.0001, "0.0001"},
        {-0.0, "0"},
        {0, "0"},
        {-2.5, "-2.5"},
        {100, "100"},
        {1e14, "100000000000000"},
        {1e100, "1E100"},
        {-1.25e-100, "-1.25E-100"},
        {999999999999999.9, "1E15"},
        {5e-324, "5E-324"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::nan(""), "NAN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToStr(c.value, kEn), c.text) << c.text;
    }
    EXPECT_EQ(FloatToStr(-1.5, kDe), "-1,5");
    EXPECT_EQ(FloatToStr(1.5e-7, kDe), "1,5E-7");
}

TEST(FloatToStr, RoundTripsThroughTryStrToFloat) {
    // What the settings files write must read back with the same settings.
    const double values[] = {0.1, 1.0 / 3, 12345.678, -9.75e-12, 6.02214076e23, 1e15};
    for (const auto& fs : {kEn, kDe}) {
        for (double v : values) {
            double back = 0;
            // Stops the test on failure, because comparing a value that was never read back would
            // only add noise.
            ASSERT_TRUE(TryStrToFloat(FloatToStr(v, fs), back, fs)) << v;
            // Fifteen digits can't reproduce each double exactly. Rounding at the fifteenth digit
            // shifts a value by at most 5 parts in 1e15, so a relative tolerance of 1e-14 leaves
            // room for that and little more.
            EXPECT_NEAR(back, v, std::fabs(v) * 1e-14);
        }
    }
}

struct FormatCase {
    double value;
    TFloatFormat format;
    int precision;
    // Means decimals for ffFixed and ffNumber, but the minimum number of exponent digits for
    // ffExponent and ffGeneral.
    int digits;
    const char* text;
};

TEST(FloatToStrF, Formats) {
    // Rounding can lengthen a number, and the layout has to follow: -999.5 without decimals
    // becomes -1000 and so gains a separator, and -9.99 with two digits becomes -10, written as
    // -1.0E+1. A negative value that rounds to zero loses its sign. For ffGeneral, 123456 has six
    // integer digits against a precision of 4, so it turns to exponent form, 1.235E5.
    const FormatCase cases[] = {
        // Fixed: at most precision significant digits and digits decimals.
        {50, ffFixed, 7, 3, "50.000"},
        {1234.5678, ffFixed, 7, 2, "1234.57"},
        {98765.4321, ffFixed, 7, 1, "98765.4"},
        {123456.7, ffFixed, 7, 0, "123457"},
        {0.001234, ffFixed, 7, 3, "0.001"},
        {-100, ffFixed, 7, 2, "-100.00"},
        {359.96, ffFixed, 7, 1, "360.0"},
        {0.123456, ffFixed, 6, 5, "0.12346"},
        {-3.2, ffFixed, 5, 4, "-3.2000"},
        {12.3456, ffFixed, 5, 3, "12.346"},
        {-0.001, ffFixed, 15, 2, "0.00"},
        {0.5, ffFixed, 15, 0, "1"},
        {9.9999, ffFixed, 15, 2, "10.00"},
        // An integer part longer than the precision: general form.
        {12345678.9, ffFixed, 7, 0, "1.234568E7"},
        {1e20, ffFixed, 15, 2, "1E20"},
        // Number: thousand separators.
        {1234567.891, ffNumber, 15, 2, "1,234,567.89"},
        {-999.5, ffNumber, 15, 0, "-1,000"},
        {123, ffNumber, 15, 1, "123.0"},
        // Exponent: precision digits, signed exponent of at least digits digits.
        {1234.5, ffExponent, 5, 3, "1.2345E+003"},
        {1234567, ffExponent, 2, 2, "1.2E+06"},
        {0.00012, ffExponent, 3, 0, "1.20E-4"},
        {0, ffExponent, 3, 2, "0.00E+00"},
        {-9.99, ffExponent, 2, 1, "-1.0E+1"},
        // General: as FloatToStr with the given precision.
        {1234.5678, ffGeneral, 5, 0, "1234.6"},
        {123456, ffGeneral, 4, 0, "1.235E5"},
        {123456, ffGeneral, 4, 3, "1.235E005"},
        {0.00001, ffGeneral, 15, 2, "1E-05"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, kEn), c.text) << c.text;
    }
    EXPECT_EQ(FloatToStrF(1234567.891, ffNumber, 15, 2, kDe), "1.234.567,89");
    EXPECT_EQ(FloatToStrF(1234.5, ffFixed, 15, 1, kDe), "1234,5");
}

TEST(Rounding, HalfAwayFromZeroOnDecimalDigits) {
    // The double below 2.675 and the one at 0.125 both round up as their
    // decimal text says.
    EXPECT_EQ(FormatFloat("0.00", 0.125, kEn), "0.13");
    EXPECT_EQ(FormatFloat("0.00", -0.125, kEn), "-0.13");
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67. Rounding the decimal digits 2.675 gives 2.68; 1.005 and 0.045 below depend on the same
    // rule.
    EXPECT_EQ(FloatToStrF(2.675, ffFixed, 15, 2, kEn), "2.68");
    EXPECT_EQ(FloatToStrF(-2.675, ffFixed, 15, 2, kEn), "-2.68");
    EXPECT_EQ(FloatToStrF(1.005, ffFixed, 15, 2, kEn), "1.01");
    EXPECT_EQ(FloatToStrF(0.045, ffFixed, 15, 2, kEn), "0.05");
    EXPECT_EQ(FormatFloat("0", 2.5, kEn), "3");
    EXPECT_EQ(FormatFloat("0", -2.5, kEn), "-3");
    EXPECT_EQ(FormatFloat("0", 0.5, kEn), "1");
    // Guards against rounding twice: cut to 15 digits first, this value would become 0.5 and then
    // 1. The digits used here must therefore go beyond 15.
    EXPECT_EQ(FormatFloat("0", 0.49999999999999994, kEn), "0");
    EXPECT_EQ(Format("%.2f", 0.125), "0.13");
    EXPECT_EQ(FloatToStrF(0.15, ffExponent, 1, 0, kEn), "2E-1");
    // A digit string 0.99999... carries into a new leading digit.
    EXPECT_EQ(FloatToStrF(0.9996, ffFixed, 15, 3, kEn), "1.000");
}

TEST(FormatFloat, Placeholders) {
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    // A 0 forces a digit and a # writes one only if it is significant, so "#.##" turns 3 into "3"
    // without a separator and 0.5 into ".5". Placeholders never cut the integer part: "#" still
    // writes 12346. One comma among the integer placeholders turns on grouping, wherever it
    // stands. E+ writes the exponent's sign always, E- only when negative. Two integer
    // placeholders before an exponent shift it: 1234.5 in "00.0E+0" is 12.345 times 10 to the 2,
    // hence "12.3E+2".
    const Case cases[] = {
        {"0.00", 3.14159, "3.14"},
        {"0.00", 3, "3.00"},
        {"#.##", 3.1, "3.1"},
        {"#.##", 3, "3"},
        {"0.##", 0.5, "0.5"},
        {"#.##", 0.5, ".5"},
        {"00000", 42, "00042"},
        {"#", 12345.6, "12346"},
        {"0", 12345.6, "12346"},
        {"0.0#", 1.234, "1.23"},
        {"0.0#", 1.2, "1.2"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0", 999, "999"},
        {"#,##0", 0, "0"},
        {"#,##0", -1234, "-1,234"},
        {",0", 1234567, "1,234,567"},
        {".00", 12.5, "12.50"},
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.00E-00", 1234.5, "1.23E03"},
        {"0.00e-0", 0.00012345, "1.23e-4"},
        {"00.0E+0", 1234.5, "12.3E+2"},
        {"0.0E+00", 0, "0.0E+00"},
        {"'Wert: '0.0' V'", 2.25, "Wert: 2.3 V"},
        {"\"x\"0", 7, "x7"},
        {"0.0 Hz", -1.25, "-1.3 Hz"},
        {"", 0.1, "0.1"},
        {"0.00", -0.001, "0.00"},
        {"0.00", 1e20, "100000000000000000000.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFloat(c.format, c.value, kEn), c.text) << c.format << " " << c.value;
    }
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, kDe), "1.234,50");
    EXPECT_EQ(FormatFloat("0.0", 0.25, kDe), "0,3");
}

TEST(FormatFloat, Sections) {
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    // Sections are split at semicolons outside quotes and serve positive, negative and zero values
    // in that order. A negative section of its own gets no automatic sign, so "(0.0)" turns -1.5
    // into "(1.5)" and a minus has to be written into the format.
    const Case cases[] = {
        {"0.0;(0.0)", 1.5, "1.5"},
        {"0.0;(0.0)", -1.5, "(1.5)"},
        {"0.0;(0.0);'zero'", 0, "zero"},
        {"0.0;(0.0);'zero'", -1.5, "(1.5)"},
        // Values that round to zero take the zero section.
        {"0.0;(0.0);'zero'", 0.01, "zero"},
        {"0.0;(0.0);'zero'", -0.01, "zero"},
        // An empty negative section falls back to the positive one with a sign.
        {"0.0;;'zero'", -2, "-2.0"},
        {"0.0;;'zero'", 0, "zero"},
        // An empty zero section falls back too.
        {"0.0;-0.0;", 0, "0.0"},
        {"+0;-0;0", 5, "+5"},
        {"+0;-0;0", -5, "-5"},
        {"'a;b'0", 1, "a;b1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFloat(c.format, c.value, kEn), c.text) << c.format << " " << c.value;
    }
}

TEST(FormatFloat, ReferenceTable) {
    // Columns: 1234, -1234, 0.5, 0.
    struct Row {
        const char* format;
        const char* texts[4];
    };
    // For zero, "#.##" yields an empty text, as no placeholder forces a digit. With an exponent,
    // the same kind of picture still writes "0E0".
    const Row rows[] = {
        {"", {"1234", "-1234", "0.5", "0"}},
        {"0", {"1234", "-1234", "1", "0"}},
        {"0.00", {"1234.00", "-1234.00", "0.50", "0.00"}},
        {"#.##", {"1234", "-1234", ".5", ""}},
        {"#,##0.00", {"1,234.00", "-1,234.00", "0.50", "0.00"}},
        {"#,##0.00;(#,##0.00)", {"1,234.00", "(1,234.00)", "0.50", "0.00"}},
        {"#,##0.00;;Zero", {"1,234.00", "-1,234.00", "0.50", "Zero"}},
        {"0.000E+00", {"1.234E+03", "-1.234E+03", "5.000E-01", "0.000E+00"}},
        {"#.###E-0", {"1.234E3", "-1.234E3", "5E-1", "0E0"}},
    };
    const double values[4] = {1234, -1234, 0.5, 0};
    for (const auto& r : rows) {
        for (int i = 0; i < 4; ++i) {
            // Column i of a row belongs to values[i], so the two arrays must be kept in the same
            // order.
            EXPECT_EQ(FormatFloat(r.format, values[i], kEn), r.texts[i])
                << r.format << " " << values[i];
        }
    }
}

TEST(Format, Specifiers) {
    // Precision means something different per type: at least that many digits for integers (-5
    // with .3 is "-005"), at most that many characters for %s, decimals for %f and %n, significant
    // digits for %e.
    EXPECT_EQ(Format("%d|%5d|%-5d|%.3d", 42, 7, 7, -5), "42|    7|7    |-005");
    EXPECT_EQ(Format("%u %u", 5u, -1), "5 4294967295");
    EXPECT_EQ(Format("%x %X %.4x", 255, 255, 10), "FF FF 000A");
    // The argument's type decides the width of a negative number in hex: eight digits for an int,
    // sixteen for a long long.
    EXPECT_EQ(Format("%x", -1), "FFFFFFFF");
    EXPECT_EQ(Format("%x", -1LL), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(Format("%d", 9000000000LL), "9000000000");
    EXPECT_EQ(Format("[%s] [%6s] [%-6s] [%.2s]", "abc", "abc", "abc", "abc"),
              "[abc] [   abc] [abc   ] [ab]");
    EXPECT_EQ(Format("%s/%s/%s", UnicodeString("ä"), u"ö", std::string("ü")), "ä/ö/ü");
    EXPECT_EQ(Format("%f %.1f %.0f %8.3f", 1.0, 2.25, 2.5, -3.14159), "1.00 2.3 3   -3.142");
    EXPECT_EQ(Format("%e", 1234.5), "1.23450000000000E+003");
    EXPECT_EQ(Format("%.3e", -0.0012345), "-1.23E-003");
    EXPECT_EQ(Format("%g %g %g", 0.5, 1e20, 1.0 / 3), "0.5 1E020 0.333333333333333");
    EXPECT_EQ(Format("%n %.0n", 1234567.891, 1234.5), "1,234,567.89 1,235");
    EXPECT_EQ(Format("%m", -1234.5), "-£1,234.50");
    // Each star takes its number from the arguments, ahead of the value itself: 4 is the width for
    // 1, 3 the width for 2, and 1 the precision for 3.25.
    EXPECT_EQ(Format("%*d|%-*d|%.*f", 4, 1, 3, 2, 1, 3.25), "   1|2  |3.3");
    // An explicit index also moves the position for what follows: after %0:s the plain %s takes
    // argument 1, "b". The unused "c" is no error.
    EXPECT_EQ(Format("%1:s %0:s %s", "a", "b", "c"), "b a b");
    EXPECT_EQ(Format("100%%"), "100%");
    EXPECT_EQ(Format("no args"), "no args");
}

TEST(Format, UsesSettingsSeparators) {
    // The settings also place the currency sign: behind the amount with a blank in German,
    // directly before it in the English default.
    EXPECT_EQ(Format(kDe, "%.2f|%n|%g|%m", 1.5, 12345.678, 0.25, 3.0),
              "1,50|12.345,68|0,25|3,00 €");
    UserSettingsGuard guard;
    SetUserFormatSettings(kDe);
    EXPECT_EQ(Format("%.1f", 2.25), "2,3");
}

TEST(Format, BadFormatOrArgumentThrows) {
    // Arguments are not converted between integer, float and string; even the whole number 1 is
    // refused for %f.
    EXPECT_THROW(Format("%d", 1.5), EConvertError);
    EXPECT_THROW(Format("%f", 1), EConvertError);
    EXPECT_THROW(Format("%s", 1), EConvertError);
    EXPECT_THROW(Format("%d", "x"), EConvertError);
    EXPECT_THROW(Format("%d %d", 1), EConvertError);
    EXPECT_THROW(Format("%d"), EConvertError);
    EXPECT_THROW(Format("%q", 1), EConvertError);
    // A percent sign with no conversion letter after it fails, with or without a width.
    EXPECT_THROW(Format("50%"), EConvertError);
    EXPECT_THROW(Format("%5", 1), EConvertError);
    EXPECT_THROW(Format("%*d", 1.5, 1), EConvertError);
    // This width would still fit an int, so the refusal comes from a limit on the width itself,
    // and a width passed through a star is held to a limit as well.
    EXPECT_THROW(Format("%999999999d", 1), EConvertError);
    EXPECT_THROW(Format("%*d", 1000000000, 1), EConvertError);
    EXPECT_THROW(Format("%5:d", 1), EConvertError);
    try {
        Format("%z", 1);
        // Reached only if Format did not throw; without it the test would pass silently.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "Format '%z' invalid or incompatible with argument");
    }
}

TEST(IntToHex, WidthAndNegatives) {
    // The width is a minimum that pads with zeros and never cuts: 0x12345 keeps five digits at
    // width 2. Zero at width 0 still gives one digit.
    EXPECT_EQ(IntToHex(255LL, 4), "00FF");
    EXPECT_EQ(IntToHex(0x12345, 2), "12345");
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(-1LL, 2), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(0u, 0), "0");
}

} // namespace
