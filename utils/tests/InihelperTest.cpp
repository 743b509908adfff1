/*
 * Checks a reader that answers typed lookups by key from name=value lines, which come from a
 * string list, an ini section or a file. Most tests build a small reader through the fixture's
 * helpers and pass a default that differs from the stored value, so that a fallback shows in the
 * result. Number parsing depends on the global format settings, which the fixture saves and
 * restores around each test. Counts that are refused are additionally noted by a collector object
 * whose scope decides what it receives.
 */
#include "Inihelper.h"

#include "Exceptions.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Restores the user's format settings after a test that changes them.
class ConfigIOTTest : public ::testing::Test {
protected:
    // Saving in the constructor and restoring in the destructor covers the whole test body, also
    // when an assertion ends it early.
    ConfigIOTTest() : saved_(UserFormatSettings()) {}
    ~ConfigIOTTest() override { SetUserFormatSettings(saved_); }

    // Starts from the English settings so that the separator is the only thing that varies,
    // whatever the machine is set to.
    static void UseDecimalSeparator(char16_t separator) {
        TFormatSettings fs = TFormatSettings::English();
        fs.DecimalSeparator = separator;
        SetUserFormatSettings(fs);
    }

    // The list is destroyed on return, so the reader must keep its own copy of the lines.
    static std::unique_ptr<ConfigIOT> Reader(std::initializer_list<const char*> lines) {
        TStringList list;
        for (const char* line : lines) {
            list.Add(line);
        }
        return std::make_unique<ConfigIOT>(&list);
    }

    // One key holding the value, for the conversion tables.
    static std::unique_ptr<ConfigIOT> ValueReader(const std::string& value) {
        TStringList list;
        list.Add(UnicodeString("V=") + UnicodeString(value));
        return std::make_unique<ConfigIOT>(&list);
    }

private:
    TFormatSettings saved_;
};

// An empty value and a line without "=" both count as absent: Read gives the default and Contains
// is false. A line is split at its first "=" only, so "Eq=a=b" yields "a=b".
TEST_F(ConfigIOTTest, KeyLookupFollowsNameValueRules) {
    auto r = Reader(
        {"Empty=", "NoValue", "Dup=1", "Dup=2", "level=7", "Gain = 5", "Text= x ", "Eq=a=b"});
    EXPECT_EQ(r->Read("Empty", 9), 9);
    EXPECT_FALSE(r->Contains("Empty"));
    EXPECT_EQ(r->Read("NoValue", 9), 9);
    EXPECT_FALSE(r->Contains("NoValue"));
    EXPECT_FALSE(r->Contains("Missing"));
    EXPECT_EQ(r->Read("Dup", 0), 1);
    EXPECT_EQ(r->Read("LEVEL", 0), 7);
    EXPECT_TRUE(r->Contains("Level"));
    // The key of "Gain = 5" carries a trailing blank.
    EXPECT_EQ(r->Read("Gain", 0), 0);
    // The value is " 5" with its leading blank, which the integer read accepts. A text read, as in
    // the next check, keeps the blanks on both sides.
    EXPECT_EQ(r->Read("Gain ", 0), 5);
    EXPECT_EQ(r->Read("Text", UnicodeString("d")), UnicodeString(" x "));
    EXPECT_EQ(r->Read("Eq", UnicodeString()), UnicodeString("a=b"));
}

// Which line answers a key: the first line of the name, names compared as the
// upper-cased text (Latin letters with accents too, other letters only as
// they are), blanks kept, the first line winning even with an empty value. The
// same lines answer alike whether few or many follow them.
TEST_F(ConfigIOTTest, KeysMatchTheFirstLineOfTheUpperCasedName) {
    // The order of these lines matters, as the earlier of two equal names answers. "Empty=" hides
    // "Empty=later", but "NoValue" has no "=" and is no entry, so "NoValue=x" still answers.
    const char16_t* const lines[] = {
        u"Dup=1",      u"dup=2",        u"DUP=3",       u"Gain = 5",    u" Pad=p",
        u"Empty=",     u"Empty=later",  u"NoValue",     u"NoValue=x",   u"=leer",
        u"Eq=a=b",     u"Gr\u00f6\u00dfe=1", u"GR\u00d6SSE=2", u"GR\u00d6\u00dfE=3",
        u"\u00c4rger=\u00e4", u"\u0141\u00f3d\u017a=city", u"\u0131d=dotless", u"ID=plain",
        u"\u017f=long", u"k=kay",     u"Z\u00fcrich=zh", u"MixedCase=m", u"mixedcase=n",
        u"x=1",        u"\u00ff=y",     u"\u0178=Y",
    };
    const struct {
        const char16_t* key;
        const char16_t* expected; // "-" for the default
    } cases[] = {
        {u"Dup", u"1"},
        {u"DUP", u"1"},
        {u"dUp", u"1"},
        {u"Du", u"-"},
        {u"Dup1", u"-"},
        {u"Gain", u"-"},
        {u"Gain ", u" 5"},
        {u"GAIN ", u" 5"},
        {u"Pad", u"-"},
        {u" pad", u"p"},
        {u"Empty", u"-"},
        {u"NoValue", u"x"},
        {u"", u"leer"},
        {u"eq", u"a=b"},
        {u"Eq=a", u"-"},
        {u"gr\u00f6\u00dfe", u"1"},
        {u"GR\u00d6\u00dfE", u"1"},
        {u"gr\u00f6sse", u"2"},
        {u"\u00e4rger", u"\u00e4"},
        {u"\u00c4RGER", u"\u00e4"},
        {u"Arger", u"-"},
        {u"\u0142\u00d3D\u0179", u"city"},
        {u"Lodz", u"-"},
        {u"id", u"plain"},
        {u"\u0131D", u"dotless"},
        {u"I", u"-"},
        {u"s", u"-"},
        {u"S", u"-"},
        {u"\u017f", u"long"},
        {u"K", u"kay"},
        {u"\u212a", u"-"},
        {u"Z\u00dcRICH", u"zh"},
        {u"zurich", u"-"},
        {u"MIXEDCASE", u"m"},
        {u"X", u"1"},
        {u"\u0178", u"y"},
        {u"\u00ff", u"y"},
        {u"Missing", u"-"},
    };
    for (const int filler : {0, 200}) {
        TStringList list;
        for (const char16_t* line : lines)
            list.Add(line);
        // The filler names match none of the keys above, so the expected answers hold for both
        // sizes.
        for (int i = 0; i < filler; ++i)
            list.Add(UnicodeString("Fill") + UnicodeString(std::to_string(i).c_str()) + "=f");
        ConfigIOT r(&list);
        for (const auto& c : cases) {
            const UnicodeString key(c.key);
            EXPECT_EQ(r.Read(key, UnicodeString("-")), UnicodeString(c.expected))
                << key.ToUtf8() << " after " << filler;
            // Contains must agree with Read: it is true exactly where Read does not fall back, so
            // a key with an empty value is not contained.
            EXPECT_EQ(r.Contains(key), UnicodeString(c.expected) != UnicodeString("-"))
                << key.ToUtf8() << " after " << filler;
            // The list's own line-by-line lookup agrees.
            const UnicodeString listed = list.Values(key);
            // Values returns an empty text for a missing key as well as for an empty value. Both
            // are mapped to "-" before comparing.
            EXPECT_EQ(listed.IsEmpty() ? UnicodeString("-") : listed, UnicodeString(c.expected))
                << key.ToUtf8();
        }
    }
}

// A large reader answers every name as the list's own line-by-line lookup
// does: first occurrence, names compared without case (umlauts too).
TEST_F(ConfigIOTTest, LargeReadersAnswerAsTheListsOwnLookup) {
    // Each duplicate comes right after its original, for example "Run7=21" and then "RUN7=dup", so
    // a lookup that lets the later line win is noticed. Lines without "=" are scattered in
    // between, so line numbers and entry numbers drift apart.
    TStringList list;
    for (int i = 0; i < 20000; ++i) {
        list.Add(UnicodeString("Run") + UnicodeString(std::to_string(i).c_str()) + "=" +
                 UnicodeString(std::to_string(i * 3).c_str()));
        if (i % 7 == 0)
            list.Add(UnicodeString("RUN") + UnicodeString(std::to_string(i).c_str()) + "=dup");
        if (i % 11 == 0)
            list.Add("kein Schlüssel");
    }
    list.Add(u"Größe=1");
    list.Add(u"GRÖSSE=2");
    list.Add(u"GRÖßE=3");
    list.Add("=leer");
    ConfigIOT r(&list);
    // A step of 13 also reaches numbers with a duplicate (91) and numbers followed by a line
    // without a key (143).
    for (int i = 0; i < 20000; i += 13) {
        const UnicodeString key = UnicodeString("run") + UnicodeString(std::to_string(i).c_str());
        EXPECT_EQ(r.Read(key, UnicodeString("-")), list.Values(key)) << i;
        // No stored number is negative, so -1 can only mean that the key was missed or that a
        // "dup" line was found.
        EXPECT_EQ(r.Read(key, -1), i * 3) << i;
    }
    for (const char16_t* key : {u"größe", u"GRÖSSE", u"gröSSe", u"Grösse", u"", u"Missing"})
        EXPECT_EQ(r.Read(key, UnicodeString("-")),
                  list.Values(key).IsEmpty() ? UnicodeString("-") : list.Values(key))
            << UnicodeString(key).ToUtf8();
}

// A leading blank, a sign and "$" for hexadecimal are accepted; a trailing blank, trailing letters
// and a fraction are not. Nothing is cut to fit: "2.5" does not become 2, and 2147483648, one
// above the largest int, gives the default.
TEST_F(ConfigIOTTest, IntegerReads) {
    const struct {
        const char* value;
        int expected;
    } cases[] = {
        {"12", 12},  {" 12", 12}, {"12 ", 42}, {"12abc", 42},
        {"2.5", 42}, {"-7", -7},  {"$10", 16}, {"2147483648", 42},
        {"", 42},    {"abc", 42}, {"+3", 3},   {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueReader(c.value)->Read("V", 42), c.expected) << '"' << c.value << '"';
    }
}

// A count passes only if it exceeds neither the lines after it nor the maximum: 4 fails with three
// lines left, and 3 fails with a maximum of 2. Refused counts read as -1, whereas an empty or
// unreadable count reads as 0 and is not refused.
TEST_F(ConfigIOTTest, CountsAreBoundedByTheLinesThatFollowAndTheMaximum) {
    // Three lines follow the count; the maximum is 2 or 5.
    const struct {
        const char* count;
        int maximum;
        int expected;
    } cases[] = {
        {"N=0", 5, 0},  {"N=3", 5, 3},           {"N=4", 5, -1},
        {"N=3", 2, -1}, {"N=2", 2, 2},           {"N=-1", 5, -1},
        {"N=", 5, 0},   {"N=2147483647", 5, -1}, {"N=-2147483648", 5, -1},
        {"N=x", 5, 0},
    };
    // Each refused count is noted as its line, the others not.
    RefusedCountsT refused;
    for (const auto& c : cases) {
        auto r = Reader({c.count, "E_0=a", "E_1=b", "E_2=c"});
        EXPECT_EQ(r->ReadCount("N", c.maximum), c.expected) << c.count << " max " << c.maximum;
        // Take empties the collector, so each row sees only its own refusal. The line is noted as
        // it stands, such as "N=4".
        EXPECT_EQ(refused.Take(), c.expected < 0 ? std::vector<UnicodeString>{c.count}
                                                 : std::vector<UnicodeString>{})
            << c.count << " max " << c.maximum;
    }
    // A missing count reads 0 even with no lines at all.
    EXPECT_EQ(Reader({})->ReadCount("N", 5), 0);
    // With the other limit at the largest int, 1000 alone decides: a count equal to it passes and
    // a larger one is refused.
    EXPECT_EQ(CheckedCount(2147483647, 2147483647, 1000), -1);
    EXPECT_EQ(CheckedCount(1000, 2147483647, 1000), 1000);
}

// Collectors nest by scope. While the inner one lives it alone receives refusals; when its block
// ends, notes go to the outer one again. The refusal made before any collector existed is not
// added later, so "A=9" appears just once at the end.
TEST_F(ConfigIOTTest, RefusedCountsGoToTheInnermostLivingCollector) {
    auto r = Reader({"A=9", "B=8", "C=7"});
    EXPECT_EQ(r->ReadCount("A", 1), -1); // no collector: nothing to note it
    RefusedCountsT outer;
    EXPECT_EQ(r->ReadCount("A", 1), -1);
    {
        RefusedCountsT inner;
        EXPECT_EQ(r->ReadCount("B", 1), -1);
        EXPECT_EQ(r->ReadCount("C", 1), -1);
        EXPECT_EQ(inner.Take(), (std::vector<UnicodeString>{"B=8", "C=7"}));
        // The first Take handed the notes over, so a second one finds nothing.
        EXPECT_TRUE(inner.Take().empty());
    }
    EXPECT_EQ(r->ReadCount("B", 1), -1);
    EXPECT_EQ(outer.Take(), (std::vector<UnicodeString>{"A=9", "B=8"}));
}

// A bool is true for any nonzero integer, so "-3" is true. The word "True" is no integer and
// yields the default, whichever that is.
TEST_F(ConfigIOTTest, BoolAndUnsignedReadsGoThroughTheIntRead) {
    const struct {
        const char* value;
        bool def;
        bool expected;
    } cases[] = {
        {"1", false, true},   {"-3", false, true}, {"0", true, false},    {"True", false, false},
        {"True", true, true}, {"", true, true},    {"0.5", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueReader(c.value)->Read("V", c.def), c.expected)
            << '"' << c.value << "\" default " << c.def;
    }
    // The int -1 turns into the largest unsigned value, since the conversion works modulo 2^32.
    EXPECT_EQ(ValueReader("-1")->Read("V", 0u), 4294967295u);
    EXPECT_EQ(ValueReader("17")->Read("V", 0u), 17u);
    // The default's bits survive the detour through int.
    EXPECT_EQ(ValueReader("x")->Read("V", 4000000000u), 4000000000u);
    // 4294967295 does not fit an int, so it is refused even though an unsigned could hold it.
    EXPECT_EQ(ValueReader("4294967295")->Read("V", 5u), 5u);
}

// An empty value gives the default for text too, so a stored empty text cannot be told from a
// missing one.
TEST_F(ConfigIOTTest, TextReadsTakeEveryDefaultForm) {
    auto r = Reader({"Name=Hallo", "Blank="});
    EXPECT_EQ(r->Read("Name", UnicodeString("d")), UnicodeString("Hallo"));
    EXPECT_EQ(r->Read("Name", L"d"), UnicodeString("Hallo"));
    EXPECT_EQ(r->Read("Blank", UnicodeString("Vorgabe")), UnicodeString("Vorgabe"));
    EXPECT_EQ(r->Read("Blank", L"Gr\u00fc\u00dfe"), UnicodeString(u"Gr\u00fc\u00dfe"));
    EXPECT_EQ(r->Read("Blank", u"Gr\u00fc\u00dfe"), UnicodeString(u"Gr\u00fc\u00dfe"));
    // Narrow defaults are in the system code page: 0xE4 is "a umlaut".
    EXPECT_EQ(r->Read("Missing", "Ma\xe4"), UnicodeString(u"Ma\u00e4"));
    // The casts choose the overload, as a bare nullptr would fit several of them. A null default
    // reads as empty text.
    EXPECT_EQ(r->Read("Missing", static_cast<const char*>(nullptr)), UnicodeString());
    EXPECT_EQ(r->Read("Missing", static_cast<const wchar_t*>(nullptr)), UnicodeString());
}

// The locale uses a comma, so "1.5" needs the other separator. Reading A, B and A again makes the
// reader switch back and forth, and reading C twice shows that a value failing with both still
// gives the default.
TEST_F(ConfigIOTTest, DoublesAcceptEitherSeparatorAndKeepTheFlip) {
    UseDecimalSeparator(u',');
    auto r = Reader({"A=1.5", "B=2,5", "C=abc", "D= -1.25e2 ", "E=1,000.5", "F="});
    EXPECT_DOUBLE_EQ(r->Read("A", 0.0), 1.5);
    EXPECT_DOUBLE_EQ(r->Read("B", 0.0), 2.5);
    EXPECT_DOUBLE_EQ(r->Read("A", 0.0), 1.5);
    EXPECT_DOUBLE_EQ(r->Read("C", 7.0), 7.0);
    EXPECT_DOUBLE_EQ(r->Read("C", 7.0), 7.0);
    // Unlike the integer read, the double read accepts a trailing blank.
    EXPECT_DOUBLE_EQ(r->Read("D", 0.0), -125.0);
    EXPECT_DOUBLE_EQ(r->Read("E", 3.0), 3.0); // no thousand separators
    EXPECT_DOUBLE_EQ(r->Read("F", 3.0), 3.0);
    EXPECT_DOUBLE_EQ(r->Read("Missing", 3.0), 3.0);
}

TEST_F(ConfigIOTTest, ChangeDecimalSwitchesBetweenPointAndComma) {
    // A locale separator other than "." or "," becomes "." at the first flip.
    UseDecimalSeparator(u'\'');
    // The cast picks the list constructor. A null list gives a reader without lines, which is
    // enough here because ToValue parses the text it is handed and looks up no key.
    ConfigIOT r(static_cast<TStringList*>(nullptr));
    EXPECT_DOUBLE_EQ(r.ToValue("1'5", 0.0), 1.5);
    r.ChangeDecimal();
    // After the flip the apostrophe is no longer tried, so text that parsed two lines earlier now
    // yields the default.
    EXPECT_DOUBLE_EQ(r.ToValue("1'5", 9.0), 9.0); // "." and "," both fail
    EXPECT_DOUBLE_EQ(r.ToValue("1.5", 0.0), 1.5);
    EXPECT_DOUBLE_EQ(r.ToValue("1,5", 0.0), 1.5);
}

// Two parts are needed, or the whole default comes back, as for "1.5". With two parts each falls
// back on its own: "1.5;" keeps 1.5 and takes 9 from the default, and "x;2" gives 8 and 2. A blank
// also separates the parts, and a third part is ignored.
TEST_F(ConfigIOTTest, ComplexValues) {
    const std::complex<double> def(8.0, 9.0);
    const struct {
        const char* value;
        std::complex<double> expected;
    } cases[] = {
        {"1.5;2", {1.5, 2.0}},
        {"1.5", def},
        {"1.5;", {1.5, 9.0}},
        {"1.5; 2", {1.5, 2.0}},
        {" 1.5 ; 2 ", {1.5, 2.0}},
        {"x;2", {8.0, 2.0}},
        {"1;2;3", {1.0, 2.0}},
        {"", def},
        {";", def},
        {"1.5 2", {1.5, 2.0}},
        {"-1e1;-2,5", {-10.0, -2.5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueReader(c.value)->Read("V", def), c.expected) << '"' << c.value << '"';
    }
}

// Too few fields give the whole default, so "3.5" alone returns 4.0 and not 3.5. With both fields
// present each falls back separately. The count drops a fraction (7.9 gives 7) and wraps for -1,
// but a number far out of range such as 1e20 takes the default.
TEST_F(ConfigIOTTest, MeanValueRecord) {
    const MeanValueT<double> def{4.0, 11};
    const struct {
        const char* value;
        double mean;
        std::uint32_t count;
    } cases[] = {
        {"3.5 7", 3.5, 7},
        {"3.5", 4.0, 11},
        {"3.5 x", 3.5, 11},
        {"x 7", 4.0, 7},
        {"  3.5    7 9", 3.5, 7},
        {"3.5 7.9", 3.5, 7},
        {"3.5 -1", 3.5, 4294967295u},
        {"3.5 1e20", 3.5, 11},
        {"", 4.0, 11},
    };
    for (const auto& c : cases) {
        const MeanValueT<double> v = ValueReader(c.value)->Read("V", def);
        EXPECT_DOUBLE_EQ(v.Mean, c.mean) << '"' << c.value << '"';
        EXPECT_EQ(v.Count, c.count) << '"' << c.value << '"';
    }
}

// The fields come in the order minimum, maximum, mean, count. Each default is a different number,
// so a fallback taken from the wrong field would show.
TEST_F(ConfigIOTTest, MinMaxMeanRecord) {
    const MinMaxMeanValueT<double> def{-1.0, -2.0, {-3.0, 4}};
    MinMaxMeanValueT<double> v = ValueReader("1 2 3 5")->Read("V", def);
    EXPECT_EQ(v.Min, 1.0);
    EXPECT_EQ(v.Max, 2.0);
    EXPECT_EQ(v.Mean.Mean, 3.0);
    EXPECT_EQ(v.Mean.Count, 5u);

    v = ValueReader("1 x 3 y")->Read("V", def);
    EXPECT_EQ(v.Min, 1.0);
    EXPECT_EQ(v.Max, -2.0);
    EXPECT_EQ(v.Mean.Mean, 3.0);
    EXPECT_EQ(v.Mean.Count, 4u);

    // Three of four fields are not enough, and even the readable ones are dropped in favour of the
    // default.
    v = ValueReader("1 2 3")->Read("V", def);
    EXPECT_EQ(v.Min, -1.0);
    EXPECT_EQ(v.Max, -2.0);
    EXPECT_EQ(v.Mean.Mean, -3.0);
    EXPECT_EQ(v.Mean.Count, 4u);
}

// Inside a record blanks separate the fields, so a complex number must be written with ";".
TEST_F(ConfigIOTTest, ComplexRecords) {
    const MaxValueT<std::complex<double>> maxDef{{1, 1}, {2, 2}, 3};
    MaxValueT<std::complex<double>> m = ValueReader("1;2 3;4 5")->Read("V", maxDef);
    EXPECT_EQ(m.First, std::complex<double>(1, 2));
    EXPECT_EQ(m.Second, std::complex<double>(3, 4));
    EXPECT_EQ(m.Count, 5u);
    // The lone "3" still takes up the second field: that value falls back to (2, 2), and 5 is read
    // as the count.
    m = ValueReader("1;2 3 5")->Read("V", maxDef); // second complex lacks its ";"
    EXPECT_EQ(m.First, std::complex<double>(1, 2));
    EXPECT_EQ(m.Second, std::complex<double>(2, 2));
    EXPECT_EQ(m.Count, 5u);
    m = ValueReader("1;2 3;4")->Read("V", maxDef);
    EXPECT_EQ(m.First, std::complex<double>(1, 1));
    EXPECT_EQ(m.Count, 3u);

    const MeanSigmaValueT<std::complex<double>> sigmaDef{{7, 7}, 0.7, 0.8, 0.9, 6};
    // Five fields are present, so only the unreadable fourth one falls back, to 0.9, and the count
    // after it is still read.
    MeanSigmaValueT<std::complex<double>> s = ValueReader("1;-2 0.1 0.2 x 9")->Read("V", sigmaDef);
    EXPECT_EQ(s.Mean, std::complex<double>(1, -2));
    EXPECT_DOUBLE_EQ(s.Spread1, 0.1);
    EXPECT_DOUBLE_EQ(s.Spread2, 0.2);
    EXPECT_DOUBLE_EQ(s.Spread3, 0.9);
    EXPECT_EQ(s.Count, 9u);
    // One field is missing, so nothing of the line is used, not even the valid mean.
    s = ValueReader("1;-2 0.1 0.2 0.3")->Read("V", sigmaDef);
    EXPECT_EQ(s.Mean, std::complex<double>(7, 7));
    EXPECT_DOUBLE_EQ(s.Spread1, 0.7);
    EXPECT_EQ(s.Count, 6u);
}

// The read adds to what the vector already holds; a caller that wants only the stored values must
// clear it first. An unreadable element becomes 0.0 instead of being skipped, so later elements
// keep their position.
TEST_F(ConfigIOTTest, VectorReadAppends) {
    auto r = Reader({"V=1 2 x", "Spaced=  4   5  ", "Empty="});
    std::vector<double> values{9.0};
    r->Read("V", values);
    EXPECT_EQ(values, (std::vector<double>{9.0, 1.0, 2.0, 0.0}));
    // An empty value and a missing key add nothing, not even a 0.0, so the size stays 4.
    r->Read("Empty", values);
    r->Read("Missing", values);
    EXPECT_EQ(values.size(), 4u);
    values.clear();
    r->Read("Spaced", values);
    // Runs of blanks and blanks at the ends produce no extra elements.
    EXPECT_EQ(values, (std::vector<double>{4.0, 5.0}));
}

TEST_F(ConfigIOTTest, ListConstructorCopiesTheLines) {
    TStringList source;
    source.Add("A=1");
    source.Add("");
    source.Add("B=2");
    ConfigIOT r(&source);
    // Changing the source after construction must not reach the reader: A still reads 1 and not 5.
    // The empty line between the entries does not stop B from being found.
    source.Clear();
    source.Add("A=5");
    EXPECT_EQ(r.Read("A", 0), 1);
    EXPECT_EQ(r.Read("B", 0), 2);

    ConfigIOT empty(static_cast<TStringList*>(nullptr));
    EXPECT_EQ(empty.Read("A", 3), 3);
    EXPECT_FALSE(empty.Contains("A"));
}

// A line holding line breaks is as many lines as the list's text has there.
TEST_F(ConfigIOTTest, ALineWithLineBreaksIsReadAsItsLines) {
    TStringList source;
    source.Add("A=1");
    // The value mixes all three kinds of line break. "\r\n" counts as one break, so this entry
    // makes four lines, and with the two around it LineCount is 6.
    source.Add(UnicodeString(u"B=2\r\nC=3\rD=4\nE=5"));
    source.Add("F=6");
    ConfigIOT r(&source);
    EXPECT_EQ(r.LineCount(), 6);
    EXPECT_EQ(r.Read("B", 0), 2);
    EXPECT_EQ(r.Read("C", 0), 3);
    EXPECT_EQ(r.Read("D", 0), 4);
    EXPECT_EQ(r.Read("E", 0), 5);
    EXPECT_EQ(r.Read("F", 0), 6);
}

// Both sections hold Gain with different values, so the number read tells which section filled the
// reader.
TEST_F(ConfigIOTTest, IniSectionsFillAndRefillTheReader) {
    TempDirT dir("pxutils-config");
    dir.write("s.ini", "[One]\r\nGain=5\r\nName=erste\r\n\r\n[Two]\r\nGain=7\r\n");
    TMemIniFile ini(UnicodeString(dir.file("s.ini")));

    ConfigIOT r(&ini, "one"); // sections match as the ini object matches them
    EXPECT_EQ(r.Read("Gain", 0), 5);
    EXPECT_EQ(r.Read("Name", UnicodeString()), UnicodeString("erste"));

    // Reading a section replaces the former lines instead of adding to them, so Name from the
    // first section is gone.
    r.ReadSection(&ini, "Two");
    EXPECT_EQ(r.Read("Gain", 0), 7);
    EXPECT_FALSE(r.Contains("Name"));

    r.ReadSection(&ini, "Missing");
    EXPECT_EQ(r.Read("Gain", 0), 0);
    // Filled again first, because otherwise the 0 after the null call could still stem from the
    // missing section. A null ini object empties the reader as well.
    r.ReadSection(&ini, "One");
    r.ReadSection(nullptr, "One");
    EXPECT_EQ(r.Read("Gain", 0), 0);

    ConfigIOT none(static_cast<TMemIniFile*>(nullptr), "One");
    EXPECT_EQ(none.Read("Gain", -1), -1);
}

TEST_F(ConfigIOTTest, FileConstructorDecodesByByteOrderMark) {
    TempDirT dir("pxutils-config");
    // The literal is split before "e" because that letter is a hexadecimal digit and would be
    // taken into the preceding escape.
    dir.write("utf8.txt", "\xEF\xBB\xBFName=Gr\xC3\xBC\xC3\x9F"
                          "e\r\nGain=3\r\n");
    dir.write("ansi.txt", "Name=Gr\xFC\xDF"
                          "e\nGain=4");
    // The length is given because the text contains zero bytes, which would end it early. The 8
    // bytes are the byte order mark and three characters of two bytes each.
    dir.write("utf16.txt", std::string("\xFF\xFEN\0=\0\xFC\0", 8));

    ConfigIOT utf8(UnicodeString(dir.file("utf8.txt")));
    EXPECT_EQ(utf8.Read("Name", UnicodeString()), UnicodeString(u"Gr\u00fc\u00dfe"));
    EXPECT_EQ(utf8.Read("Gain", 0), 3);

    // Without a byte order mark the bytes are read in the system code page, where 0xFC and 0xDF
    // are the two letters expected here. The last line is read although no line break ends it.
    ConfigIOT ansi(UnicodeString(dir.file("ansi.txt")));
    EXPECT_EQ(ansi.Read("Name", UnicodeString()), UnicodeString(u"Gr\u00fc\u00dfe"));
    EXPECT_EQ(ansi.Read("Gain", 0), 4);

    ConfigIOT utf16(UnicodeString(dir.file("utf16.txt")));
    EXPECT_EQ(utf16.Read("N", UnicodeString()), UnicodeString(u"\u00fc"));

    // A file that cannot be opened raises an exception, unlike a null list or ini object, which
    // just gives an empty reader.
    EXPECT_THROW(ConfigIOT(UnicodeString(dir.file("missing.txt"))), EFOpenError);
}

} // namespace
