/*
 * Checks that editing a profile file in place alters the targeted lines and leaves the other bytes
 * alone. Each test writes raw bytes into its own temporary directory, calls ProfileWriteString,
 * ProfileEraseSection or ProfileReadSection, and compares the resulting bytes, so line breaks,
 * blanks, comments and encoding all count. Some results are also read through TMemIniFile, to show
 * that the ordinary reader agrees with the editor. Failure tests look at the error text and at
 * whether the file survived.
 */
#include "IniFiles.h"
#include "NonRegularFiles.h"
#include "ProfileEdit.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

class ProfileEditTest : public ::testing::Test {
protected:
    UnicodeString Path(const char* name) const { return tmp_.ufile(name); }
    std::string Bytes(const char* name) const { return tmp_.read(name); }
    void Put(const char* name, const std::string& bytes) const { tmp_.write(name, bytes); }

    // googletest builds a new fixture object per test, so tests don't see each other's files even
    // where they reuse a name such as a.ini.
    TempDirT tmp_{"pxrtl_profile"};
};

// Holds the awkward cases together: a key with blanks around it, a commented-out key before the
// real one, a section that returns later in other case, and a last line without a line break.
const char* const kBase = "; settings\r\n"
                          "[General]\r\n"
                          "  Gain = 5 \r\n"
                          ";Name=comment\r\n"
                          "Name=A\r\n"
                          "\r\n"
                          "[Other]\r\n"
                          "x=1\r\n"
                          "[general]\r\n"
                          "Late=2";

struct EditCase {
    // Names the case in failure messages.
    const char* what;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
};

} // namespace

// Each edit changes, inserts or appends exactly one line (plus a header for a
// new section); everything else keeps its bytes, comments and blanks included.
TEST_F(ProfileEditTest, EditsTouchOnlyTheirOwnLine) {
    const std::string base = kBase;
    // A replaced line is written afresh as key=value with the caller's spelling, so "  Gain = 5 "
    // becomes "gain=7". A key is searched in each occurrence of its section, but a new one goes
    // into the first occurrence, above the blank lines that close it. Appending a section first
    // has to end the unfinished "Late=2" line.
    const std::vector<EditCase> cases = {
        {"existing key, other case and blanks", "GENERAL", "gain", "7",
         "; settings\r\n[General]\r\ngain=7\r\n;Name=comment\r\nName=A\r\n\r\n[Other]\r\nx=1\r\n"
         "[general]\r\nLate=2"},
        {"commented key is not the key", "General", "Name", "B",
         "; settings\r\n[General]\r\n  Gain = 5 \r\n;Name=comment\r\nName=B\r\n\r\n[Other]\r\n"
         "x=1\r\n[general]\r\nLate=2"},
        {"key of a later occurrence of the section", "General", "Late", "3",
         "; settings\r\n[General]\r\n  Gain = 5 \r\n;Name=comment\r\nName=A\r\n\r\n[Other]\r\n"
         "x=1\r\n[general]\r\nLate=3"},
        {"new key after the last line of the section", "General", "New", "v w",
         "; settings\r\n[General]\r\n  Gain = 5 \r\n;Name=comment\r\nName=A\r\nNew=v w\r\n\r\n"
         "[Other]\r\nx=1\r\n[general]\r\nLate=2"},
        {"new key into a section at the end without a line break", "Other", "y", "",
         "; settings\r\n[General]\r\n  Gain = 5 \r\n;Name=comment\r\nName=A\r\n\r\n[Other]\r\n"
         "x=1\r\ny=\r\n[general]\r\nLate=2"},
        {"new section appended", "Neu", "k", "=v", base + "\r\n[Neu]\r\nk==v\r\n"},
    };
    for (const auto& c : cases) {
        // Starts each case from the same bytes; otherwise edits would pile up from one case to the
        // next.
        Put("a.ini", base);
        UnicodeString error;
        ASSERT_TRUE(ProfileWriteString(Path("a.ini"), c.section, c.key, c.value, &error))
            << c.what << ": " << error;
        EXPECT_EQ(Bytes("a.ini"), c.expected) << c.what;
    }
}

TEST_F(ProfileEditTest, NewFileAndLineFeedFilesAndReadBack) {
    // A missing file is created, with CR LF as its line break. A new section follows directly,
    // without a blank line in between.
    ASSERT_TRUE(ProfileWriteString(Path("new.ini"), "S", "a", "1"));
    ASSERT_TRUE(ProfileWriteString(Path("new.ini"), "S", "b", "2"));
    ASSERT_TRUE(ProfileWriteString(Path("new.ini"), "T", "c", "3"));
    EXPECT_EQ(Bytes("new.ini"), "[S]\r\na=1\r\nb=2\r\n[T]\r\nc=3\r\n");

    Put("lf.ini", "[S]\na=1\n");
    // Added lines take over the line break the file already uses, here a lone LF.
    ASSERT_TRUE(ProfileWriteString(Path("lf.ini"), "S", "b", "2"));
    ASSERT_TRUE(ProfileWriteString(Path("lf.ini"), "U", "c", "3"));
    EXPECT_EQ(Bytes("lf.ini"), "[S]\na=1\nb=2\n[U]\nc=3\n");

    TMemIniFile ini(Path("lf.ini"));
    EXPECT_EQ(ini.ReadString("s", "B", ""), "2");
    EXPECT_EQ(ini.ReadString("u", "c", ""), "3");
}

// Without a byte-order mark the file stays one byte per character as long as
// Windows-1252 holds the text; a character beyond it makes the whole file
// UTF-8 with a mark. A mark keeps its encoding.
TEST_F(ProfileEditTest, EncodingFollowsTheByteOrderMark) {
    const std::string ansi = "[S]\r\nName=M\xFC"
                             "ller\r\n";
    Put("a.ini", ansi);
    // Both characters exist in Windows-1252, the euro sign as 80 and the a-umlaut as E4, so the
    // file needs no conversion.
    ASSERT_TRUE(ProfileWriteString(Path("a.ini"), "S", "Unit", "\u20ac \u00e4"));
    EXPECT_EQ(Bytes("a.ini"), ansi + "Unit=\x80 \xE4\r\n");

    // Omega has no place in Windows-1252. The lines already there must be converted too, or the
    // old FC byte would be invalid UTF-8 behind the new mark.
    ASSERT_TRUE(ProfileWriteString(Path("a.ini"), "S", "Sign", "\u03a9"));
    EXPECT_EQ(Bytes("a.ini"), "\xEF\xBB\xBF[S]\r\nName=M\xC3\xBCller\r\nUnit=\xE2\x82\xAC "
                              "\xC3\xA4\r\nSign=\xCE\xA9\r\n");

    // Now UTF-8 with a mark: it stays so, even for plain text.
    ASSERT_TRUE(ProfileWriteString(Path("a.ini"), "S", "Sign", "O"));
    EXPECT_EQ(Bytes("a.ini").substr(0, 3), "\xEF\xBB\xBF");
    TMemIniFile ini(Path("a.ini"));
    EXPECT_EQ(ini.ReadString("S", "Name", ""), "M\u00fcller");
    EXPECT_EQ(ini.ReadString("S", "Unit", ""), "\u20ac \u00e4");

    // The length is given because the text contains zero bytes, at which a plain C string would
    // end: 2 for the mark and 10 for five UTF-16 characters. The added line brings five more
    // characters, hence 22 below.
    Put("w.ini", std::string("\xFF\xFE[\0S\0]\0\r\0\n\0", 12));
    ASSERT_TRUE(ProfileWriteString(Path("w.ini"), "S", "k", "\u03a9"));
    EXPECT_EQ(Bytes("w.ini"), std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xA9\x03\r\0\n\0", 22));

    // A forced encoding converts the whole file.
    Put("p.ini", "[General]\r\nUser=J\xF6rg\r\n");
    // The new text is plain ASCII, so the encoding argument alone causes the conversion.
    ASSERT_TRUE(ProfileWriteString(Path("p.ini"), "General", "Language", "de", TextEncoding::Utf8));
    EXPECT_EQ(Bytes("p.ini"), "\xEF\xBB\xBF[General]\r\nUser=J\xC3\xB6rg\r\nLanguage=de\r\n");
}

TEST_F(ProfileEditTest, FailuresLeaveTheFileAsItWas) {
    Put("ro.ini", "[S]\r\na=1\r\n");
    ASSERT_EQ(chmod(tmp_.file("ro.ini").c_str(), 0444), 0);
    EXPECT_TRUE(IsReadOnlyFile(Path("ro.ini")));
    UnicodeString error;
    EXPECT_FALSE(ProfileWriteString(Path("ro.ini"), "S", "a", "2", &error));
    // Pos counts from 1 and returns 0 for text that isn't found.
    EXPECT_NE(error.Pos("read-only"), 0);
    EXPECT_FALSE(ProfileEraseSection(Path("ro.ini"), "S"));
    EXPECT_EQ(Bytes("ro.ini"), "[S]\r\na=1\r\n");
    // Nothing to erase: no write, no failure.
    EXPECT_TRUE(ProfileEraseSection(Path("ro.ini"), "Missing"));

    // A directory under the file's name must fail for both writing and reading.
    ASSERT_EQ(mkdir(tmp_.file("dir.ini").c_str(), 0755), 0);
    ProfileLines lines;
    EXPECT_FALSE(ProfileWriteString(Path("dir.ini"), "S", "a", "1", &error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_FALSE(ProfileReadSection(Path("dir.ini"), "S", lines));
    // The missing parent directory is not created.
    EXPECT_FALSE(ProfileWriteString(Path("nodir/x.ini"), "S", "a", "1"));

    // A line break would smuggle in lines of its own.
    Put("a.ini", "[S]\r\n");
    EXPECT_FALSE(ProfileWriteString(Path("a.ini"), "S", "a", "1\r\n[T]"));
    EXPECT_FALSE(ProfileWriteString(Path("a.ini"), "S", "", "1"));
    EXPECT_EQ(Bytes("a.ini"), "[S]\r\n");
}

TEST_F(ProfileEditTest, NonRegularFileIsNeitherReadNorReplaced) {
    for (const auto& f : NonRegularFiles(tmp_)) {
        SCOPED_TRACE(f.what);
        const UnicodeString name(f.path);
        ProfileLines lines;
        UnicodeString error;
        EXPECT_FALSE(ProfileReadSection(name, "S", lines, &error));
        EXPECT_GT(error.Pos(name), 0) << error;
    }
    // Only the FIFO is tried for writing: a faulty save would replace the name.
    UnicodeString error;
    EXPECT_FALSE(ProfileWriteString(Path("fifo"), "S", "a", "1", &error));
    EXPECT_GT(error.Pos("not a regular file"), 0) << error;
    struct stat st {};
    // lstat looks at the name itself, so a link put in place of the FIFO would not pass for it.
    ASSERT_EQ(lstat(tmp_.file("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ProfileEditTest, EraseSectionRemovesEveryOccurrence) {
    // The name must match as a whole, ignoring case: [g1] goes, [G1_S0] stays. Blank lines belong
    // to the section above them, so the one after "Name=x" disappears and the one after "Type=A"
    // remains.
    Put("a.ini", "[G1]\r\nName=x\r\n\r\n[G1_S0]\r\nType=A\r\n\r\n[g1]\r\nCount=3\r\n[G2]\r\n");
    ASSERT_TRUE(ProfileEraseSection(Path("a.ini"), "G1"));
    EXPECT_EQ(Bytes("a.ini"), "[G1_S0]\r\nType=A\r\n\r\n[G2]\r\n");
}

TEST_F(ProfileEditTest, ReadSectionKeepsValuesAsTheyStand) {
    Put("a.ini", "[Sensor_0]\r\n Type = A B \r\n;x=1\r\nnoKey\r\n[Other]\r\ny=2\r\n"
                 "[SENSOR_0]\r\nSerial=\xE4\r\n");
    ProfileLines lines;
    ASSERT_TRUE(ProfileReadSection(Path("a.ini"), "sensor_0", lines));
    // Names are trimmed but values keep their blanks. Comments and lines without an equals sign
    // are left out, and both occurrences of the section are joined in file order.
    EXPECT_EQ(lines, (ProfileLines{{"Type", " A B "}, {"Serial", "\u00e4"}}));
    // A missing file counts as an empty section, not as a failure, and the two entries from the
    // previous call must be cleared.
    ASSERT_TRUE(ProfileReadSection(Path("missing.ini"), "S", lines));
    EXPECT_TRUE(lines.empty());
}
