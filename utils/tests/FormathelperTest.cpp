/*
 * Pins the exact text that the helpers return for replaced characters, trimmed strings and
 * formatted numbers. Tables pair an input with its expected text, and small wrappers bring
 * functions of differing shape into one table. The number tables expect a decimal point, so the
 * last test, which switches the shared user settings to German, has to set English again before it
 * ends.
 */
#include "Formathelper.h"

#include "SysUtils.h"

#include <gtest/gtest.h>

#include <string>

TEST(Formathelper, ReplaceCharsNarrow) {
    // Each character found in from becomes the one at the same position in to. The swap row needs
    // a single pass: replacing "." first and "," afterwards would turn both into the same sign. In
    // the last row "a" has "A" as its partner, while "b" and "c" have none and vanish.
    const struct {
        const char* text;
        const char* from;
        const char* to;
        const char* result;
    } cases[] = {
        {"1.234,5", ".,", ",.", "1,234.5"}, // swap
        {"a\rb\r\n", "\r", "", "ab\n"},     // empty to deletes
        {"hello", "xyz", "XYZ", "hello"},   // nothing to replace
        {"", ".,", ",.", ""},
        {"abc", "abc", "A", "A"}, // positions past the end of to delete too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replace_chars(AnsiString(c.text), c.from, c.to).bytes(), c.result) << c.text;
    }
    // A null from leaves the text alone, and a null to acts like an empty one.
    EXPECT_EQ(replace_chars(AnsiString("a.b"), nullptr, nullptr).bytes(), "a.b");
    EXPECT_EQ(replace_chars(AnsiString("a.b"), ".", nullptr).bytes(), "ab");
}

TEST(Formathelper, ReplaceCharsWide) {
    EXPECT_EQ(replace_chars(UnicodeString("1.234,5"), L".,", L",.").ToUtf8(), "1,234.5");
    EXPECT_EQ(replace_chars(UnicodeString("a\r\nb"), L"\r", L"").ToUtf8(), "a\nb");
    // Both signs take several bytes in UTF-8, so this row would break if bytes were matched
    // instead of characters.
    EXPECT_EQ(replace_chars(UnicodeString("Maß €5"), L"ß€", L"sE").ToUtf8(), "Mas E5");
    // Characters beyond 16 bits are matched and written whole.
    EXPECT_EQ(replace_chars(UnicodeString("x\U0001F600y"), L"\U0001F600x", L"?\U0001F601").ToUtf8(),
              "\U0001F601?y");
    EXPECT_EQ(replace_chars(UnicodeString(""), L"a", L"b").ToUtf8(), "");
}

TEST(Formathelper, ReplaceNewlineAndTrim) {
    EXPECT_EQ(replace_newline(AnsiString("one\r\ntwo\r\nthree"), ' ').bytes(), "one two three");
    // Only the line feed becomes the replacement; a carriage return is dropped even when it stands
    // alone.
    EXPECT_EQ(replace_newline(AnsiString("a\nb\rc"), ';').bytes(), "a;bc");

    EXPECT_EQ(trim_whitespace(AnsiString(" \t\r\n a b\t c \n")).bytes(), "a b\t c");
    EXPECT_EQ(trim_whitespace(AnsiString(" \t \t")).bytes(), "");
    EXPECT_EQ(trim_whitespace(AnsiString("")).bytes(), "");
    EXPECT_EQ(trim_whitespace(AnsiString("\vx\v")).bytes(), "\vx\v"); // only the four
}

namespace {

struct NumberCaseT {
    UnicodeString (*format)(double);
    double value;
    const char* text;
};

// The result comes back through a parameter. Its starting text would show up in a comparison if
// the call left it unwritten.
UnicodeString Engineering(double value) {
    UnicodeString out = "unchanged";
    EXPECT_EQ(DoubleToEngineering(value, out), 0);
    return out;
}

// DoubleToAmp has a second parameter with a default value. A function pointer does not carry
// defaults, so the table needs this wrapper.
UnicodeString Amp(double value) {
    return DoubleToAmp(value);
}

} // namespace

TEST(Formathelper, MagnitudeDependentFormats) {
    // The number of decimals follows the magnitude before rounding: -999.9996 still counts as
    // below 1000, keeps three decimals and reads -1000.000. The overflow text ">99999" carries no
    // sign, so -100000 gives the same as 100000.
    const NumberCaseT cases[] = {
        {DoubleToHz, 50, "50.000"},
        {DoubleToHz, 1000, "1000.00"}, // bounds are strict
        {DoubleToHz, 1234.5678, "1234.57"},
        {DoubleToHz, 98765.4321, "98765.4"},
        {DoubleToHz, 123456.7, "123457"},
        {DoubleToHz, -999.9996, "-1000.000"},
        {DoubleToRpm, 5.1234, "5.123"},
        {DoubleToRpm, 10, "10.00"},
        {DoubleToRpm, 1500, "1500"},
        {Amp, 0.001234, "0.001"},
        {Amp, 250.25, "250.25"},
        {Amp, -100, "-100.00"},
        {Amp, 5000.6, "5000.6"},
        {Amp, 123456.7, "123457"},
        {Amp, 1234567, "1.2E+06"},
        {Amp, -0.0000123e12, "-1.2E+07"},
        {DoubleToDeg, 359.96, "360.0"},
        {DoubleToDeg, 1000, "1000"},
        {Engineering, 12.3456, "12.346"},
        {Engineering, 99999.4, "99999"},
        {Engineering, 100000, ">99999"},
        {Engineering, -100000, ">99999"},
        {Engineering, 150000, ">99999"},
        {DoubleTo10PPM, 0.123456, "0.12346"},
        {DoubleTo10PPM, -3.2, "-3.2000"},
        {DoubleTo10PPM, 1, "1.0000"},
        {DoubleTo10PPM, 100000, ">99999"},
        {DoubleTo10PPM, -250000, ">99999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.format(c.value).ToUtf8(), c.text) << c.value;
    }
}

TEST(Formathelper, AmplitudeWithDecimals) {
    // The decimals argument is held to a range: 9 gives three places for 50 and -2 gives none.
    // Larger values allow fewer, so 5000.25 with 3 shows one, and 2e6 keeps its exponent form.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.5, 1, "0.5"},   {0.5, 5, "0.500"},      {50, 0, "50"},       {50, 9, "50.000"},
        {500, 1, "500.0"}, {5000.25, 3, "5000.3"}, {2e6, 3, "2.0E+06"}, {50, -2, "50"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DoubleToAmp(c.value, c.decimals).ToUtf8(), c.text)
            << c.value << " " << c.decimals;
    }
}

TEST(Formathelper, NumbersUseTheUserDecimalSeparator) {
    SetUserFormatSettings(TFormatSettings::German());
    UnicodeString engineering;
    DoubleToEngineering(1234.5678, engineering);
    EXPECT_EQ(DoubleToHz(50).ToUtf8(), "50,000");
    EXPECT_EQ(DoubleToAmp(1234567).ToUtf8(), "1,2E+06");
    EXPECT_EQ(engineering.ToUtf8(), "1234,6");
    EXPECT_EQ(DoubleToHz(123456.7).ToUtf8(), "123457"); // never a thousands separator
    // Put back for tests that run later in the same process.
    SetUserFormatSettings(TFormatSettings::English());
}
