/*
 * Describes the behaviour expected of TStringList, from single lines to whole files. The first
 * tests cover name=value access, splitting and joining of text with line breaks or delimiters,
 * sorting with its duplicate rules, attached objects and index errors. The later ones use a
 * temporary directory to check that loading detects the encoding and saving keeps it, and that a
 * failed load leaves the list as it was. Options such as Delimiter, StrictDelimiter and Duplicates
 * are state of the list, so they have to be set before the call that depends on them.
 */
#include "Classes.h"
#include "Exceptions.h"
#include "RtlTestSupport.h"
#include "NonRegularFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace std::string_literals;

namespace {

using rtl_test::Lines;

// Adds to an unsorted list, so the lines keep the given order and repeated ones stay.
TStringList Make(std::initializer_list<const char*> lines) {
    TStringList l;
    for (const char* s : lines) {
        l.Add(s);
    }
    return l;
}

} // namespace

TEST(StringList, NameValueSplitsAtFirstEqualsWithoutTrimming) {
    struct Case {
        const char* line;
        const char* name;
        const char* value;
    } cases[] = {
        {"Gain=5", "Gain", "5"},
        {"Gain = 5", "Gain ", " 5"},
        {"a=b=c", "a", "b=c"},
        {"Key=", "Key", ""},
        {"=v", "", "v"},
        {"NoEquals", "", ""},
        {"", "", ""},
        {" x=1", " x", "1"},
    };
    for (const auto& c : cases) {
        TStringList l;
        l.Add(c.line);
        // A line without an equals sign yields an empty name and an empty value, so "=v" and
        // "NoEquals" share the empty name but differ in the value.
        EXPECT_EQ(l.Names(0), c.name) << c.line;
        EXPECT_EQ(l.ValueFromIndex(0), c.value) << c.line;
    }
}

TEST(StringList, ValueLookupIgnoresCaseFirstMatchWinsAndNeedsEquals) {
    TStringList l = Make({"Gain", "Gain = 5", "gain=1", "GAIN=2", "Port=3"});
    EXPECT_EQ(l.IndexOfName("Gain"), 2) << "a line without = has no name";
    EXPECT_EQ(l.Values("Gain"), "1");
    EXPECT_EQ(l.Values("GaIn"), "1");
    EXPECT_EQ(l.Values("Gain "), " 5");
    EXPECT_EQ(l.Values("port"), "3");
    EXPECT_EQ(l.Values("Missing"), "");
    EXPECT_EQ(l.IndexOfName("Missing"), -1);
    // IndexOf compares the whole line, where IndexOfName looks at the part before the equals sign.
    EXPECT_EQ(l.IndexOf("gain = 5"), 1);

    // The setting takes effect on name and whole-line searches at once: "GAIN" now skips "gain=1"
    // and finds the line after it.
    l.SetCaseSensitive(true);
    EXPECT_EQ(l.Values("GAIN"), "2");
    EXPECT_EQ(l.IndexOfName("gAIN"), -1);
    EXPECT_EQ(l.IndexOf("gain = 5"), -1);
}

TEST(StringList, SetValueReplacesDeletesOrAppends) {
    TStringList l = Make({"A=1", "b=2", "B=3", "C"});
    l.SetValue("B", "x"); // replaces the first match, with the caller's spelling
    EXPECT_EQ(Lines(l), (std::vector<UnicodeString>{"A=1", "B=x", "B=3", "C"}));
    // An empty value removes the line instead of leaving "A=", and for an unknown name, as further
    // below, it adds nothing.
    l.SetValue("a", "");
    EXPECT_EQ(Lines(l), (std::vector<UnicodeString>{"B=x", "B=3", "C"}));
    l.SetValue("C", "7"); // "C" alone has no name
    EXPECT_EQ(Lines(l), (std::vector<UnicodeString>{"B=x", "B=3", "C", "C=7"}));
    l.SetValue("Missing", "");
    EXPECT_EQ(l.Count(), 4);
}

TEST(StringList, TextEndsEveryLineWithCrLf) {
    struct Case {
        const char16_t* text;
        std::vector<UnicodeString> lines;
    } cases[] = {
        {u"", {}},
        {u"a", {"a"}},
        {u"a\r\n", {"a"}},
        {u"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {u"a\n\nb\r\n\r\n", {"a", "", "b", ""}},
        {u"\r\n", {""}},
        {u"\n\r", {"", ""}},
        {u" a \t\r\n", {" a \t"}},
    };
    // CR LF, a lone LF and a lone CR each end one line, so LF followed by CR makes two. The final
    // break closes the last line and does not open another: "a" and "a" with CR LF both load as
    // one line.
    for (const auto& c : cases) {
        TStringList l;
        l.SetText(UnicodeString(c.text));
        EXPECT_EQ(Lines(l), c.lines) << UnicodeString(c.text);
    }
    TStringList l = Make({"a", "", "b"});
    // The last line gets its break too, which lets an empty line at the end survive a round trip.
    EXPECT_EQ(l.Text(), "a\r\n\r\nb\r\n");
    TStringList copy;
    copy.SetText(l.Text());
    EXPECT_EQ(Lines(copy), Lines(l));
    EXPECT_EQ(TStringList().Text(), "");
}

// Without StrictDelimiter, blanks and control characters separate fields as well, so "a b" gives
// two. A delimiter at the very end opens an empty field, but "a, " with a blank after it doesn't.
// A closing quote ends its field even with text right behind it, and an open quote runs to the
// end. One literal is split after \x01 because the following c would otherwise be read as a hex
// digit.
TEST(StringList, DelimitedSplitNonStrict) {
    struct Case {
        char16_t delimiter;
        const char* text;
        std::vector<UnicodeString> fields;
    } cases[] = {
        {u',', "", {}},
        {u',', "   ", {}},
        {u',', "a,b", {"a", "b"}},
        {u',', "  a , b ", {"a", "b"}},
        {u',', "a b", {"a", "b"}},
        {u',',
         "a\tb\x01"
         "c",
         {"a", "b", "c"}},
        {u',', "a,,b", {"a", "", "b"}},
        {u',', "a, ,b", {"a", "", "b"}},
        {u',', ",a", {"", "a"}},
        {u',', "a,", {"a", ""}},
        {u',', ",", {"", ""}},
        {u',', "a, ", {"a"}},
        {u',', "\"x, y\",z", {"x, y", "z"}},
        {u',', "\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {u',', "\"\",a", {"", "a"}},
        {u',', "\"open", {"open"}},
        {u',', "\"ab\"cd", {"ab", "cd"}},
        {u';', "1.5;2", {"1.5", "2"}},
        {u';', "1.5;", {"1.5", ""}},
        {u';', "1.5; 2", {"1.5", "2"}},
        {u';', "1.5 2", {"1.5", "2"}},
        {u'-', "K-12--3", {"K", "12", "", "3"}},
        {u' ', "1   2 x", {"1", "2", "x"}},
        {u' ', "  3.5 7 ", {"3.5", "7"}},
    };
    for (const auto& c : cases) {
        TStringList l;
        // Must be gone afterwards, including for empty input: setting the text replaces the
        // content.
        l.Add("old");
        // Set before the text, since the split uses the delimiter in force at the time.
        l.Delimiter = c.delimiter;
        l.SetDelimitedText(c.text);
        EXPECT_EQ(Lines(l), c.fields) << "[" << c.text << "] with " << char(c.delimiter);
    }
}

// In strict mode the delimiter alone splits and blanks stay part of the field, but quotes still
// protect a delimiter.
TEST(StringList, DelimitedSplitStrictKeepsBlanks) {
    struct Case {
        char16_t delimiter;
        const char* text;
        std::vector<UnicodeString> fields;
    } cases[] = {
        {u';', "", {}},
        {u',', " a , b ", {" a ", " b "}},
        {u';', "a b;c", {"a b", "c"}},
        {u';', "a;;", {"a", "", ""}},
        {u';', "\"x;y\";z", {"x;y", "z"}},
        {u'-', "K-12--3", {"K", "12", "", "3"}},
    };
    for (const auto& c : cases) {
        TStringList l;
        l.Delimiter = c.delimiter;
        l.StrictDelimiter = true;
        l.SetDelimitedText(c.text);
        EXPECT_EQ(Lines(l), c.fields) << "[" << c.text << "]";
    }
}

// A field is quoted if it is empty or contains a blank, control character, delimiter or quote, and
// inner quotes are doubled. A single empty field has to be written as two quotes, because empty
// text reads back as no fields at all.
TEST(StringList, DelimitedOutputQuotesWhereNeededAndRoundTrips) {
    struct Case {
        std::vector<UnicodeString> fields;
        const char* comma;
    } cases[] = {
        {{}, ""},
        {{"a", "b"}, "a,b"},
        {{""}, "\"\""},
        {{"a", "", "b"}, "a,\"\",b"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"a,b"}, "\"a,b\""},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"tab\there"}, "\"tab\there\""},
        {{"a", ""}, "a,\"\""},
        {{u"\u20AC"}, "\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        TStringList l;
        for (const auto& f : c.fields) {
            l.Add(f);
        }
        EXPECT_EQ(l.CommaText(), c.comma);
        TStringList back;
        back.SetCommaText(l.CommaText());
        EXPECT_EQ(Lines(back), c.fields) << c.comma;
    }
    // Another delimiter and quote; strict output leaves blanks unquoted.
    TStringList l = Make({"a b", "c;d", "it's"});
    l.Delimiter = u';';
    l.QuoteChar = u'\'';
    EXPECT_EQ(l.DelimitedText(), "'a b';'c;d';'it''s'");
    TStringList back;
    back.Delimiter = u';';
    back.QuoteChar = u'\'';
    // Reading back works only with the same delimiter and quote character that wrote the text.
    back.SetDelimitedText(l.DelimitedText());
    EXPECT_EQ(Lines(back), Lines(l));
    l.StrictDelimiter = true;
    // "it's" stays quoted even in strict mode, because it contains the quote character.
    EXPECT_EQ(l.DelimitedText(), "a b;'c;d';'it''s'");
    // CommaText ignores the list's own delimiter settings.
    EXPECT_EQ(l.CommaText(), "\"a b\",c;d,it's");
}

TEST(StringList, SortedListKeepsOrderAndHandlesDuplicates) {
    TStringList l;
    // The order ignores case by default, which puts "D" after "c". Add returns the index where the
    // line landed, not the end of the list.
    l.SetSorted(true);
    EXPECT_EQ(l.Add("b"), 0);
    EXPECT_EQ(l.Add("D"), 1);
    EXPECT_EQ(l.Add("a"), 0);
    EXPECT_EQ(l.Add("c"), 2);
    EXPECT_EQ(Lines(l), (std::vector<UnicodeString>{"a", "b", "c", "D"}));

    EXPECT_EQ(l.Add("B"), 1) << "dupIgnore returns the existing index";
    EXPECT_EQ(l.Count(), 4);
    l.Duplicates = dupError;
    EXPECT_THROW(l.Add("C"), EStringListError);
    EXPECT_EQ(l.Count(), 4);
    // Among equal lines the new one goes behind the old, so "B" lands at 2, after "b".
    l.Duplicates = dupAccept;
    EXPECT_EQ(l.Add("B"), 2);
    EXPECT_EQ(Lines(l), (std::vector<UnicodeString>{"a", "b", "B", "c", "D"}));

    int index = -1;
    EXPECT_TRUE(l.Find("C", index));
    EXPECT_EQ(index, 3);
    // On a miss the index tells where the line would have to go: "bb" before "c" at 3, and "z" at
    // 5, which equals Count.
    EXPECT_FALSE(l.Find("bb", index));
    EXPECT_EQ(index, 3) << "insert position";
    EXPECT_FALSE(l.Find("z", index));
    EXPECT_EQ(index, 5);
    EXPECT_EQ(l.IndexOf("d"), 4);
    EXPECT_EQ(l.IndexOf("x"), -1);

    // A position chosen by the caller could break the order that Find relies on.
    EXPECT_THROW(l.Insert(0, "x"), EStringListError);

    l.SetCaseSensitive(true); // re-sorts ordinally: upper case first
    EXPECT_EQ(Lines(l), (std::vector<UnicodeString>{"B", "D", "a", "b", "c"}));
    EXPECT_FALSE(l.Find("d", index));
}

TEST(StringList, SortingMovesObjectsAlong) {
    int one = 1, two = 2, three = 3;
    TStringList l;
    // The objects are addresses of local variables, so the list must hold them without ever
    // freeing them.
    l.AddObject("c", &three);
    l.AddObject("a", &one);
    l.AddObject("b", &two);
    l.SetSorted(true);
    EXPECT_EQ(Lines(l), (std::vector<UnicodeString>{"a", "b", "c"}));
    EXPECT_EQ(l.Objects(0), &one);
    EXPECT_EQ(l.Objects(2), &three);
    EXPECT_EQ(l.IndexOfObject(&two), 1);
    l.SetValue("b", ""); // no "=", nothing to delete
    // Removes the line together with its object, and the object of "c" moves from 2 to 1.
    l.Delete(1);
    EXPECT_EQ(l.Objects(1), &three);
}

TEST(StringList, IndexErrors) {
    TStringList l = Make({"a"});
    EXPECT_THROW(l[1], EStringListError);
    EXPECT_THROW(l[-1], EStringListError);
    EXPECT_THROW(l.Names(1), EStringListError);
    EXPECT_THROW(l.Delete(1), EStringListError);
    EXPECT_THROW(l.Objects(1), EStringListError);
    // Insert accepts an index equal to Count, which appends; with one line, 1 works and 2 throws.
    EXPECT_THROW(l.Insert(2, "x"), EStringListError);
    l.Insert(1, "z");
    l.Insert(0, "y");
    EXPECT_EQ(Lines(l), (std::vector<UnicodeString>{"y", "a", "z"}));
    // The index operator gives access to the stored line, so assigning through it changes the
    // list.
    l[1] = "b";
    EXPECT_EQ(l.Strings(1), "b");
}

TEST(StringList, AssignCopiesSettingsAndAddStringsKeepsOrder) {
    TStringList src = Make({"b", "a"});
    src.SetSorted(true);
    src.Duplicates = dupAccept;
    src.Delimiter = u';';
    TStringList dst = Make({"old"});
    dst.Assign(src);
    EXPECT_EQ(Lines(dst), (std::vector<UnicodeString>{"a", "b"}));
    EXPECT_TRUE(dst.Sorted());
    EXPECT_EQ(dst.Duplicates, dupAccept);
    EXPECT_EQ(dst.Delimiter, u';');
    // Source and target are the same list, which grows while it is being added. Just the two
    // original lines may be taken, or the loop would not end. With dupAccept copied from src, each
    // then appears twice.
    dst.AddStrings(dst);
    EXPECT_EQ(Lines(dst), (std::vector<UnicodeString>{"a", "a", "b", "b"}));
}

namespace {

class StringListFileTest : public ::testing::Test {
protected:
    UnicodeString Path(const char* name) const { return tmp_.ufile(name); }
    std::string Bytes(const char* name) const { return tmp_.read(name); }
    void Put(const char* name, const std::string& bytes) const { tmp_.write(name, bytes); }

    TempDirT tmp_{"pxrtl_strlist"};
    // Members are initialised in declaration order, so this has to stay below tmp_.
    const std::string dir_ = tmp_.path();
};

} // namespace

// The samples mix LF, CR and CR LF, and saving turns them all into CR LF while the encoding stays.
// The s suffix keeps the zero bytes in the literals, and these are split before the digit 1
// because a zero escape followed by 1 would be read as a single octal escape.
TEST_F(StringListFileTest, LoadAndSaveKeepEncodingAndMark) {
    struct Case {
        std::string bytes;
        TextEncoding enc;
    } cases[] = {
        {"K\x80=1\nx\r\n", TextEncoding::Ansi},
        {"\xEF\xBB\xBFK\xE2\x82\xAC=1\rx", TextEncoding::Utf8},
        {"\xFF\xFEK\0\xAC\x20=\0"
         "1\0\n\0x\0"s,
         TextEncoding::Utf16LE},
        {"\xFE\xFF\0K\x20\xAC\0=\0"
         "1\0\r\0\n\0x"s,
         TextEncoding::Utf16BE},
    };
    for (const auto& c : cases) {
        Put("in.txt", c.bytes);
        TStringList l;
        l.LoadFromFile(Path("in.txt"));
        EXPECT_EQ(l.Encoding(), c.enc);
        ASSERT_EQ(l.Count(), 2);
        EXPECT_EQ(l.Values(UnicodeString(u"K\u20AC")), "1");
        l.SaveToFile(Path("out.txt"));
        EXPECT_EQ(Bytes("out.txt"), EncodeText(u"K\u20AC=1\r\nx\r\n", c.enc, true));
    }
    // out.txt still holds the last case, whose big-endian mark is checked here against fixed bytes
    // rather than against EncodeText.
    EXPECT_EQ(Bytes("out.txt").substr(0, 2), "\xFE\xFF");

    TStringList l;
    l.Add(u"\u20AC");
    l.SaveToFile(Path("ansi.txt")); // a fresh list writes the code page
    EXPECT_EQ(Bytes("ansi.txt"), "\x80\r\n");
    l.SetEncoding(TextEncoding::Utf8);
    // The mark is a separate option, so UTF-8 can be chosen without one.
    l.WriteBOM = false;
    l.SaveToFile(Path("nobom.txt"));
    EXPECT_EQ(Bytes("nobom.txt"), "\xE2\x82\xAC\r\n");
}

TEST_F(StringListFileTest, MissingFileThrowsWithName) {
    TStringList l = Make({"keep"});
    // Catches by hand because the message has to be checked as well: it must contain the file
    // name.
    try {
        l.LoadFromFile(Path("nope.txt"));
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_GT(e.Message.Pos("nope.txt"), 0);
    }
    // The old content survives, so nothing may be cleared before the file is open.
    EXPECT_EQ(l.Count(), 1);
    EXPECT_THROW(l.SaveToFile(Path("no/dir.txt")), EFOpenError);
}

TEST_F(StringListFileTest, NonRegularFileThrowsAndKeepsList) {
    for (const auto& f : NonRegularFiles(tmp_)) {
        SCOPED_TRACE(f.what);
        // A fresh list per entry, so a load that wrongly succeeded cannot affect the next one.
        TStringList l = Make({"keep"});
        EXPECT_THROW(l.LoadFromFile(UnicodeString(f.path)), EFOpenError);
        EXPECT_EQ(l.Count(), 1);
    }
}

TEST_F(StringListFileTest, WindowsSeparatorsInNames) {
    TStringList l = Make({"a"});
    // The backslash must act as a directory separator. Taken as part of the name, it would put the
    // file beside the directory, and the load through Path would not find it.
    l.SaveToFile(UnicodeString(dir_) + "\\win.txt");
    TStringList back;
    back.LoadFromFile(Path("win.txt"));
    EXPECT_EQ(Lines(back), Lines(l));
}
