/*
 * Fixes what callers may rely on in the string types and the code page functions: positions that
 * start at one, tolerant cutting, number parsing, case mapping and conversion between
 * Windows-1252, UTF-8 and UTF-16. Narrow text given to UnicodeString is read as UTF-8, while
 * AnsiString holds code page bytes. The tests share no state and can run in any order.
 */
#include "Exceptions.h"
#include "UnicodeString.h"

#include <gtest/gtest.h>

// Valid positions run from 1 to Length(). That leaves 0 free to mean "not found" in Pos, which is
// also the answer for an empty search text, while indexing with 0 or 8 throws.
TEST(UnicodeString, PositionsAreOneBased) {
    UnicodeString s("Kanal 1");
    EXPECT_EQ(s.Length(), 7);
    EXPECT_EQ(s[1], u'K');
    EXPECT_EQ(s[7], u'1');
    EXPECT_THROW(s[0], std::out_of_range);
    EXPECT_THROW(s[8], std::out_of_range);
    EXPECT_EQ(s.Pos("K"), 1);
    EXPECT_EQ(s.Pos("1"), 7);
    EXPECT_EQ(s.Pos("x"), 0);
    EXPECT_EQ(s.Pos(""), 0);
    EXPECT_EQ(s.LastDelimiter(" "), 6);
}

// The result is the overlap of the wanted range with 1 to 6. Start -1 with count 3 wants positions
// -1, 0 and 1, so only "a" is left; start 4 with count 10 stops at the end.
TEST(UnicodeString, SubStringCutsOutOfRangeParts) {
    UnicodeString s("abcdef");
    struct Case {
        int start, count;
        const char* expected;
    } cases[] = {{1, 3, "abc"}, {4, 10, "def"}, {6, 1, "f"}, {7, 1, ""},
                 {0, 2, "a"},   {-1, 3, "a"},   {2, 0, ""},  {3, -1, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(s.SubString(c.start, c.count), UnicodeString(c.expected))
            << c.start << "," << c.count;
    }
}

TEST(UnicodeString, InsertDeleteTrim) {
    UnicodeString s("ac");
    s.Insert("b", 2);
    EXPECT_EQ(s, "abc");
    s.Delete(1, 1);
    EXPECT_EQ(s, "bc");
    // Position 5 lies behind the two characters left, and the call changes nothing instead of
    // throwing.
    s.Delete(5, 1);
    EXPECT_EQ(s, "bc");
    EXPECT_EQ(UnicodeString(" \t x y \r\n").Trim(), "x y");
    EXPECT_EQ(UnicodeString(" \t\r\n ").Trim(), "");
    EXPECT_EQ(UnicodeString("x").Trim(), "x");
    EXPECT_EQ(UnicodeString("  x ").TrimLeft(), "x ");
    EXPECT_EQ(UnicodeString("  x ").TrimRight(), "  x");
}

// The free functions map ASCII letters only, the methods other letters too: "ü" stays as it is in
// the first line and becomes "Ü" in the second. "ß" is kept in both, so the length does not
// change.
TEST(UnicodeString, CaseMapping) {
    EXPECT_EQ(UpperCase("grüße"), UnicodeString("GRüßE"));
    EXPECT_EQ(UnicodeString("grüße").UpperCase(), UnicodeString("GRÜßE"));
    EXPECT_EQ(UnicodeString("ÄÖÜ Łódź").LowerCase(), UnicodeString("äöü łódź"));
    EXPECT_EQ(LowerCase("ÄB"), UnicodeString("Äb"));
    EXPECT_TRUE(SameText("Straße", "STRAßE"));
    EXPECT_TRUE(SameText("Gain", "gain"));
    EXPECT_FALSE(SameText("Gain ", "gain"));
    // By character code "a" (97) comes after "B" (66); the negative result shows that case is
    // ignored in the order too.
    EXPECT_LT(CompareText("a", "B"), 0);
}

// Leading blanks are accepted, trailing ones are not. Hex digits after "$" or "0x" fill all 32
// bits, so $FFFFFFFF is -1, while decimal text must fit an int. The smallest int is written as a
// difference because 2147483648 itself does not fit one.
TEST(UnicodeString, IntegerText) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"12", true, 12},         {" 12", true, 12},         {"12 ", false, 0},
                 {"-7", true, -7},         {"+7", true, 7},           {"$FF", true, 255},
                 {"$FFFFFFFF", true, -1},  {"0x10", true, 16},        {"2147483647", true, 2147483647},
                 {"2147483648", false, 0}, {"-2147483648", true, -2147483647 - 1},
                 {"", false, 0},           {"12abc", false, 0},       {"2.5", false, 0},
                 {"-", false, 0},          {"$", false, 0}};
    for (const auto& c : cases) {
        UnicodeString s(c.text);
        // No row has -99 as its value, so getting it back can only mean that the text was refused.
        EXPECT_EQ(s.ToIntDef(-99), c.ok ? c.value : -99) << c.text;
        if (!c.ok) {
            EXPECT_THROW(s.ToInt(), EConvertError) << c.text;
        }
    }
}

TEST(CodePage, Windows1252RoundTripsEveryByte) {
    std::string all;
    // The counter is an int because an unsigned char would wrap to 0 and never reach 256.
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    std::u16string wide = Cp1252ToUtf16(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(Utf16ToCp1252(wide), all);
    // The assigned high bytes and the five unassigned ones.
    EXPECT_EQ(wide[0x80], u'\u20AC');
    EXPECT_EQ(wide[0x9F], u'\u0178');
    EXPECT_EQ(wide[0xE4], u'ä');
    // Unassigned bytes become the code point of the same number, which is what lets the round trip
    // above succeed for them.
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(wide[b], static_cast<char16_t>(b)) << b;
    }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
    // U+1F600 takes two UTF-16 units but must give one question mark, not two.
    UnicodeString s(u"a\u4E2Db\U0001F600c\u20AC");
    AnsiString a(s);
    EXPECT_EQ(a.bytes(), std::string("a?b?c\x80"));
    EXPECT_EQ(UnicodeString(a), UnicodeString(u"a?b?c\u20AC"));
}

TEST(CodePage, Utf8ConversionsAndMalformedInput) {
    EXPECT_EQ(Utf8ToUtf16("\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"), u"ä€\U0001F600");
    EXPECT_EQ(Utf16ToUtf8(u"ä€\U0001F600"), "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
    // ASCII runs before, between and after other characters.
    EXPECT_EQ(Utf8ToUtf16("ab\xC3\xA4" "cd\xE2\x82\xAC" "e"), u"abäcd€e");
    EXPECT_EQ(Utf16ToUtf8(u"ab\U0001F600cd\u00e4"), "ab\xF0\x9F\x98\x80" "cd\xC3\xA4");
    // The cut sequence E2 82 gives one replacement character and the "z" after it is kept, so
    // decoding resumes at the first byte that does not fit.
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82z"), u"\uFFFDz");
    // Stray continuation, overlong form, truncated sequence, lone surrogate.
    EXPECT_EQ(Utf8ToUtf16("a\x80z"), u"a\uFFFDz");
    // C0 AF is a two-byte form of "/". It must not decode to that character, and both bytes
    // together count as one error.
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD");
    // EF BF BD is U+FFFD in UTF-8, so a lone surrogate is replaced in this direction as well.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

// Narrow text appended in place converts as the narrow constructor does,
// after what the text held; a null text appends nothing.
TEST(UnicodeString, NarrowAndUtf16Appends) {
    struct Case {
        const char16_t* start;
        const char* appended;
        const char16_t* expected;
    };
    for (const Case& c : {Case{u"ab", "cd", u"abcd"}, Case{u"", "", u""},
                          Case{u"\u00e4", "\xC3\xA4z", u"\u00e4\u00e4z"},
                          Case{u"a", "b\x80", u"ab\uFFFD"}, Case{u"a", nullptr, u"a"}}) {
        UnicodeString text(c.start);
        text += c.appended;
        EXPECT_EQ(text.u16(), c.expected) << text.ToUtf8();
        EXPECT_EQ((UnicodeString(c.start) + c.appended).u16(), c.expected);
    }
    UnicodeString key("Report0_");
    // The view covers 4 of the 8 characters, so "YPos" must not appear: Append goes by the length
    // of the view, not by a terminator.
    key.Append(u"Text").Append(std::u16string_view(u"XPosYPos", 4));
    EXPECT_EQ(key.u16(), u"Report0_TextXPos");
}

TEST(UnicodeString, WideAndNarrowConstructors) {
    // On Linux wchar_t has 32 bits, so U+1F600 is one unit in the wide literal and a surrogate
    // pair in the string.
    EXPECT_EQ(UnicodeString(L"Wärme\U0001F600").u16(), u"Wärme\U0001F600");
    EXPECT_EQ(UnicodeString(u"Wärme\U0001F600").ToWString(), L"Wärme\U0001F600");
    // The byte E4 is "ä" in the code page; as UTF-8 it would be malformed, so the route through
    // AnsiString matters.
    EXPECT_EQ(UnicodeString(AnsiString("\xE4")), UnicodeString("ä"));
    EXPECT_EQ(AnsiString("abc").Pos("c"), 3);
    EXPECT_EQ(AnsiString("abcdef").SubString(2, 2), AnsiString("bc"));
}
