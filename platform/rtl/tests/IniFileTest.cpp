/*
 * Checks reading, changing and saving INI files by putting exact bytes on disk and comparing
 * lookups or the bytes written back. TMemIniFile parses the file when constructed, answers from
 * memory and saves only on UpdateFile; TIniFile saves with each change. Section and key names
 * match without regard to case, the first of several equal keys wins, and file order is kept.
 * Encoding and failed saves are covered too, and a large file shows that lookups stay right after
 * changes.
 */
#include "Exceptions.h"
#include "IniFiles.h"
#include "NonRegularFiles.h"
#include "RtlTestSupport.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using rtl_test::Lines;

class IniFileTest : public ::testing::Test {
protected:
    // The user format settings are shared by the whole process. A test that switches them to
    // German would otherwise change how later tests read floats.
    void TearDown() override { SetUserFormatSettings(TFormatSettings::English()); }
    UnicodeString Path(const char* name) const { return tmp_.ufile(name); }
    std::string Bytes(const char* name) const { return tmp_.read(name); }
    void Put(const char* name, const std::string& bytes) const { tmp_.write(name, bytes); }

    TempDirT tmp_{"pxrtl_ini"};
    const std::string dir_ = tmp_.path();
};

// Blanks around "=" and around the whole line are trimmed; comments, lines
// before the first section and lines without "=" are no keys.
const char* const kSample = "orphan=1\r\n"
                            "; leading comment\r\n"
                            "[Device]\r\n"
                            "  Gain = 5 \r\n"
                            "; Gain=9\r\n"
                            "Name=Kanal = A\r\n"
                            "JustText\r\n"
                            "gain=7\r\n"
                            "Empty=\r\n"
                            "\r\n"
                            "[ Other ]\r\n"
                            "x=1\r\n"
                            "[device]\r\n"
                            "Late=2\r\n";

} // namespace

TEST_F(IniFileTest, ParsingTrimsAndSkipsCommentsConsistently) {
    Put("a.ini", kSample);
    TMemIniFile ini(Path("a.ini"));
    TStringList l;
    ini.ReadSections(&l);
    // "[device]" at the end of the sample joins the first "Device" section, whose spelling stays.
    // "orphan" comes before any section and creates none.
    EXPECT_EQ(Lines(l), (std::vector<UnicodeString>{"Device", "Other"}));
    // ReadSection replaces what the list held, so one list serves the calls in turn.
    ini.ReadSection("DEVICE", &l);
    // Repeated keys are listed each time they occur, although a lookup finds only the first.
    EXPECT_EQ(Lines(l), (std::vector<UnicodeString>{"Gain", "Name", "gain", "Empty", "Late"}));
    ini.ReadSectionValues("device", &l);
    // Only the first "=" divides name from value, so "Kanal = A" keeps its own with the blanks
    // around it.
    EXPECT_EQ(Lines(l), (std::vector<UnicodeString>{"Gain=5", "Name=Kanal = A", "gain=7",
                                                    "Empty=", "Late=2"}));
    EXPECT_EQ(l.Values("Gain"), "5") << "the values feed name=value lookups";

    struct Case {
        const char* section;
        const char* ident;
        const char* expected;
    } cases[] = {
        {"Device", "Gain", "5"},     {"dEvIcE", "GAIN", "5"},       {"Device", "Name", "Kanal = A"},
        {"Device", "Empty", ""},     {"Device", "JustText", "def"}, {"Device", "; Gain", "def"},
        {"Device", "orphan", "def"}, {"Other", "x", "1"},           {"Device", "Late", "2"},
        {"Nope", "Gain", "def"},
    };
    // "def" shows that a key was not found. "Empty" exists, so it returns its empty text and not
    // the default.
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.ident, "def"), c.expected)
            << c.section << "/" << c.ident;
    }
    EXPECT_TRUE(ini.ValueExists("device", "empty"));
    EXPECT_FALSE(ini.ValueExists("device", "JustText"));
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_FALSE(ini.SectionExists("orphan"));
}

TEST_F(IniFileTest, TypedReads) {
    Put("t.ini", "[S]\nI1=42\nI2= -7 \nI3=$1F\nI4=2.5\nI5=12abc\nI6=\nI7=0x10\n"
                 "B1=1\nB2=-3\nB3=0\nB4=True\nF1=1.5\nF2=1,5\nF3=x\n");
    // The default -1 comes back for text that is not wholly an integer: "2.5", "12abc" or nothing.
    // Both "$" and "0x" introduce hexadecimal, so $1F is 16 + 15 = 31.
    TMemIniFile ini(Path("t.ini"));
    struct IntCase {
        const char* ident;
        int expected;
    } ints[] = {{"I1", 42}, {"I2", -7}, {"I3", 31}, {"I4", -1},
                {"I5", -1}, {"I6", -1}, {"I7", 16}, {"Missing", -1}};
    for (const auto& c : ints) {
        EXPECT_EQ(ini.ReadInteger("s", c.ident, -1), c.expected) << c.ident;
    }
    struct BoolCase {
        const char* ident;
        bool def, expected;
    } bools[] = {{"B1", false, true},  {"B2", false, true}, {"B3", true, false},
                 {"B4", false, false}, {"B4", true, true},  {"Missing", true, true}};
    // Numbers other than zero count as true, -3 included. The word "True" is no number, so the
    // default decides; B4 is read with both defaults to show it.
    for (const auto& c : bools) {
        EXPECT_EQ(ini.ReadBool("S", c.ident, c.def), c.expected) << c.ident << c.def;
    }
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "F1", 9), 1.5);
    // With a point as decimal separator "1,5" is no number, so the default 9 comes back.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "F2", 9), 9);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "F3", 9), 9);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "I6", 9), 9);
    // ini was built before this switch, so the settings are looked up at each read and not kept
    // from construction.
    SetUserFormatSettings(TFormatSettings::German());
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "F2", 9), 1.5) << "floats follow the user settings";
}

TEST_F(IniFileTest, WritesAndUpdateFileFormat) {
    TMemIniFile ini(Path("new.ini"));
    ini.WriteString("Main", "Name", u"K\u20AC");
    ini.WriteInteger("Main", "Count", 3);
    ini.WriteBool("Main", "On", true);
    ini.WriteBool("Main", "Off", false);
    ini.WriteFloat("Main", "F", 2.5);
    ini.WriteString("Second", "a", "");
    // The entry keeps its second place but takes the new spelling, so the file below says
    // "count=4" between Name and On.
    ini.WriteString("MAIN", "count", "4"); // replaces, keeps position
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/new.ini")) << "only UpdateFile writes";
    ini.UpdateFile();
    // A new file gets the UTF-8 mark, CRLF line ends, a blank line after each section, and 1 or 0
    // for booleans.
    EXPECT_EQ(Bytes("new.ini"), "\xEF\xBB\xBF[Main]\r\nName=K\xE2\x82\xAC\r\ncount=4\r\nOn=1\r\n"
                                "Off=0\r\nF=2.5\r\n\r\n[Second]\r\na=\r\n\r\n");
    TMemIniFile back(Path("new.ini"));
    EXPECT_EQ(back.ReadString("Main", "Name", ""), UnicodeString(u"K\u20AC"));
    EXPECT_EQ(back.ReadInteger("Main", "Count", 0), 4);
    EXPECT_TRUE(back.ValueExists("Second", "a"));
    EXPECT_EQ(back.Encoding(), TextEncoding::Utf8);

    TStringList lines;
    lines.Add("keep");
    ini.GetStrings(&lines);
    EXPECT_EQ(lines[0], "keep") << "GetStrings appends";
    EXPECT_EQ(lines[1], "[Main]");
}

TEST_F(IniFileTest, UpdateFileKeepsEncodingOfReadFile) {
    struct Case {
        std::string bytes;
        TextEncoding enc;
    } cases[] = {
        {"[S]\r\nK=\x80\r\n", TextEncoding::Ansi},
        {"\xEF\xBB\xBF[S]\nK=\xE2\x82\xAC\n", TextEncoding::Utf8},
        {EncodeText(u"[S]\nK=\u20AC\n", TextEncoding::Utf16LE, true), TextEncoding::Utf16LE},
        {EncodeText(u"[S]\nK=\u20AC\n", TextEncoding::Utf16BE, true), TextEncoding::Utf16BE},
    };
    // Each file holds the euro sign in its own encoding; byte 0x80 is that sign in Windows-1252.
    // After a save the old value and the new "ä" must be in the same encoding, while the LF line
    // ends become CRLF.
    for (const auto& c : cases) {
        Put("e.ini", c.bytes);
        TMemIniFile ini(Path("e.ini"));
        EXPECT_EQ(ini.Encoding(), c.enc);
        EXPECT_EQ(ini.ReadString("S", "K", ""), UnicodeString(u"\u20AC"));
        ini.WriteString("S", "L", u"\u00E4");
        ini.UpdateFile();
        EXPECT_EQ(Bytes("e.ini"), EncodeText(u"[S]\r\nK=\u20AC\r\nL=\u00E4\r\n\r\n", c.enc, true));
    }
    // An explicit encoding reads a file without mark and is the one written.
    Put("u.ini", "[S]\nK=\xE2\x82\xAC\n");
    TMemIniFile ini(Path("u.ini"), TextEncoding::Utf8);
    EXPECT_EQ(ini.ReadString("S", "K", ""), UnicodeString(u"\u20AC"));
    TMemIniFile ansi(Path("new-ansi.ini"), TextEncoding::Ansi);
    ansi.WriteString("S", "K", u"\u20AC");
    ansi.UpdateFile();
    // The code page has one byte for the euro sign, and no mark is written in front.
    EXPECT_EQ(Bytes("new-ansi.ini"), "[S]\r\nK=\x80\r\n\r\n");
}

TEST_F(IniFileTest, EraseDeleteClearAndSetStrings) {
    Put("d.ini", kSample);
    TMemIniFile ini(Path("d.ini"));
    ini.DeleteKey("DEVICE", "gain"); // the first one, "Gain"
    // DeleteKey takes out one entry only, so the later "gain=7" now answers.
    EXPECT_EQ(ini.ReadString("Device", "Gain", ""), "7");
    // Deleting a name that does not exist does nothing and throws nothing.
    ini.DeleteKey("Device", "Missing");
    ini.DeleteKey("Missing", "x");
    ini.EraseSection("device");
    // The repeated "[device]" part was merged on reading, so a single erase removes it too.
    EXPECT_FALSE(ini.SectionExists("Device"));
    EXPECT_TRUE(ini.SectionExists("Other"));
    ini.EraseSection("Missing");

    TStringList src;
    src.SetText("[A]\r\n k = v \r\n");
    // SetStrings drops the old content and parses the lines as if read from a file, with the same
    // trimming.
    ini.SetStrings(&src);
    EXPECT_FALSE(ini.SectionExists("Other"));
    EXPECT_EQ(ini.ReadString("a", "K", ""), "v");
    ini.Clear();
    TStringList sections;
    ini.ReadSections(&sections);
    EXPECT_EQ(sections.Count(), 0);
}

TEST_F(IniFileTest, MissingOrEmptyFileIsEmptyAndUnreadableFileThrows) {
    // A file that does not exist yet is a normal start, not an error. Even a missing directory
    // goes unnoticed until UpdateFile has to write there.
    TMemIniFile missing(Path("none.ini"));
    EXPECT_EQ(missing.ReadString("S", "K", "d"), "d");
    EXPECT_EQ(missing.FileName(), Path("none.ini"));
    TMemIniFile inMissingDir(Path("nodir/x.ini"));
    EXPECT_FALSE(inMissingDir.SectionExists("S"));
    EXPECT_THROW(inMissingDir.UpdateFile(), EFOpenError);

    Put("empty.ini", "");
    TMemIniFile empty(Path("empty.ini"));
    // An empty file gives no hint of an encoding, so it is saved like a new one, as UTF-8 with the
    // mark.
    empty.WriteString("S", "K", "v");
    empty.UpdateFile();
    EXPECT_EQ(Bytes("empty.ini").substr(0, 3), "\xEF\xBB\xBF");

    std::filesystem::create_directory(dir_ + "/dir.ini");
    // Something that exists but cannot be read as a file must throw, since taking it for empty
    // would hide the error until the save.
    EXPECT_THROW(TMemIniFile(Path("dir.ini")), EFOpenError);
}

TEST_F(IniFileTest, NonRegularFileThrows) {
    for (const auto& f : NonRegularFiles(tmp_)) {
        SCOPED_TRACE(f.what);
        // Detected encoding, given encoding and the write-through class are separate ways in, and
        // each has to refuse.
        EXPECT_THROW(TMemIniFile(UnicodeString(f.path)), EFOpenError);
        EXPECT_THROW(TMemIniFile(UnicodeString(f.path), TextEncoding::Utf8), EFOpenError);
        EXPECT_THROW(TIniFile(UnicodeString(f.path)), EFOpenError);
    }
}

TEST_F(IniFileTest, FailedUpdateLeavesFileUntouched) {
    Put("keep.ini", "[S]\r\nK=old\r\n");
    TMemIniFile ini(Path("keep.ini"));
    ini.WriteString("S", "K", "a much longer new value");
    // A file size limit makes the write itself fail.
    bool threw = false;
    {
        // The new text is longer than the limit. The block keeps the limit to the save alone, so
        // the checks below run without it.
        ScopedFileSizeLimitT limit(8);
        // If the limit could not be set, the save would succeed and the test would prove nothing
        // about failure.
        ASSERT_TRUE(limit.ok());
        try {
            ini.UpdateFile();
        } catch (const EWriteError&) {
            threw = true;
        }
    }
    EXPECT_TRUE(threw);
    // The old bytes survive only if the new text is not written over them in place.
    EXPECT_EQ(Bytes("keep.ini"), "[S]\r\nK=old\r\n");
    // The empty braces make the end iterator; the one entry left is keep.ini itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1)
        << "no temp file left";
}

TEST_F(IniFileTest, IniFileWritesThrough) {
    Put("w.ini", "[S]\r\nA=1\r\nB=2\r\n");
    TIniFile ini(Path("w.ini"));
    // No UpdateFile follows here: the bytes on disk are compared right after each change.
    ini.WriteInteger("S", "A", 5);
    EXPECT_EQ(Bytes("w.ini"), "[S]\r\nA=5\r\nB=2\r\n\r\n") << "code page file stays code page";
    ini.DeleteKey("s", "b");
    EXPECT_EQ(Bytes("w.ini"), "[S]\r\nA=5\r\n\r\n");
    ini.EraseSection("S");
    // With no section left the file has no bytes at all, not even a mark.
    EXPECT_EQ(Bytes("w.ini"), "");
    // Writing through the base class must reach the disk as well, so the value is read back by a
    // new object and not from ini's memory.
    TCustomIniFile& base = ini;
    base.WriteBool("T", "On", true);
    EXPECT_EQ(TMemIniFile(Path("w.ini")).ReadString("T", "On", ""), "1");
}

// Files with thousands of sections (a long balancing history) or of
// keys in one section: every name is found, file order and the merging of
// repeated sections are kept, and changes keep the lookups right. Reading
// such a file takes time in proportion to its size (bench/IniFileBench.cpp).
TEST_F(IniFileTest, LargeFileKeepsOrderMergesRepeatsAndFindsEveryName) {
    constexpr int kSections = 5000;
    constexpr int kKeys = 5000; // in the section "Big"
    const auto num = [](int i) { return std::to_string(i); };
    // Section i is "Run_i" (upper case for odd i); every tenth one comes
    // again at the end in lower case, with a key of its own and a repeated
    // "Index" that must not win.
    std::string text = "; history\r\n";
    for (int i = 0; i < kSections; ++i) {
        text += (i % 2 ? "[RUN_" : "[Run_") + num(i) + "]\r\nGroup=" + num(i % 3) +
                "\r\nIndex=" + num(i) + "\r\n\r\n";
        // "Big" follows section 2500, in the middle of the file, so its place in the order can be
        // checked.
        if (i == kSections / 2) {
            text += "[Big]\r\n";
            for (int k = 0; k < kKeys; ++k) {
                text += "K" + num(k) + "=" + num(k * 7) + "\r\n";
            }
            // Repeats of every fifth key: the first value stays.
            for (int k = 0; k < kKeys; k += 5) {
                text += "k" + num(k) + "=late\r\n";
            }
        }
    }
    for (int i = 0; i < kSections; i += 10) {
        text += "[run_" + num(i) + "]\r\nLate=" + num(i) + "\r\nIndex=999\r\n";
    }
    Put("big.ini", text);
    TMemIniFile ini(Path("big.ini"));

    TStringList l;
    ini.ReadSections(&l);
    ASSERT_EQ(l.Count(), kSections + 1);
    // "at" is the list position and runs one ahead of i after "Big": at i = 2501 entry 2501 is
    // "Big", and RUN_2501 is entry 2502.
    for (int i = 0, at = 0; i < kSections; ++i, ++at) {
        if (i == kSections / 2 + 1) {
            ASSERT_EQ(l[at++], "Big");
        }
        ASSERT_EQ(l[at], UnicodeString((i % 2 ? "RUN_" : "Run_") + num(i))) << at;
    }
    for (int i = 0; i < kSections; ++i) {
        const UnicodeString name("rUn_" + num(i));
        // The spelling "rUn_" occurs nowhere in the file. For every tenth section this also shows
        // that the first Index wins over the later 999.
        ASSERT_EQ(ini.ReadInteger(name, "INDEX", -1), i) << i;
        ASSERT_EQ(ini.ReadInteger(name, "group", -1), i % 3) << i;
        ASSERT_EQ(ini.ReadInteger(name, "Late", -1), i % 10 ? -1 : i) << i;
    }
    ini.ReadSection("Run_20", &l);
    // Run_20 was merged: its own two keys come first, then the two of its repeat, where Index
    // occurs again.
    EXPECT_EQ(Lines(l), (std::vector<UnicodeString>{"Group", "Index", "Late", "Index"}));
    EXPECT_FALSE(ini.SectionExists("Run_" + num(kSections)));

    ini.ReadSection("big", &l);
    // 5000 keys and 1000 repeats make 6000 entries, with the repeats after the originals.
    ASSERT_EQ(l.Count(), kKeys + kKeys / 5);
    EXPECT_EQ(l[kKeys - 1], UnicodeString("K" + num(kKeys - 1)));
    EXPECT_EQ(l[kKeys], UnicodeString("k0"));
    for (int k = 0; k < kKeys; ++k) {
        ASSERT_EQ(ini.ReadInteger("Big", "k" + num(k), -1), k * 7) << k;
    }

    // Changes: a deleted key lets its repeat show, an erased section goes
    // from the order and the lookups, a new one comes last.
    ini.DeleteKey("Big", "K5");
    EXPECT_EQ(ini.ReadString("Big", "K5", ""), "late");
    // The entries behind K5 have moved up by one, so a stored position that was not adjusted would
    // find the wrong key; 6 * 7 = 42.
    EXPECT_EQ(ini.ReadInteger("Big", "K6", -1), 42) << "keys after the deleted one";
    ini.EraseSection("RUN_101");
    EXPECT_FALSE(ini.SectionExists("Run_101"));
    EXPECT_EQ(ini.ReadInteger("Run_102", "Index", -1), 102);
    // The section was erased, so writing to it creates a new one at the end and does not bring
    // back the old place.
    ini.WriteString("RUN_101", "Index", "x");
    ini.WriteString("run_102", "New", "1");
    ini.ReadSections(&l);
    EXPECT_EQ(l[l.Count() - 1], "RUN_101");
    // Entries 0 to 100 are untouched, so Run_102 takes the place that RUN_101 had.
    EXPECT_EQ(l[101], "Run_102") << "the next one moved up";
    ini.ReadSection("Run_102", &l);
    EXPECT_EQ(Lines(l), (std::vector<UnicodeString>{"Group", "Index", "New"}));

    // Written and read again: the same sections, the repeats merged.
    ini.UpdateFile();
    TMemIniFile back(Path("big.ini"));
    TStringList a, b;
    ini.GetStrings(&a);
    back.GetStrings(&b);
    EXPECT_TRUE(Lines(a) == Lines(b));
    // K5 was 35 before it was deleted; "late" after reloading shows that both the deletion and the
    // surviving repeat were saved.
    EXPECT_EQ(back.ReadString("big", "k5", ""), "late");
}
