#include "UTFStreams.h"
#include "NonRegularFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class UTFStreamsTest : public ::testing::Test {
protected:
    std::string Abs(const std::string& rel) const { return tmp_.file(rel); }
    UnicodeString Path(const std::string& rel) const { return tmp_.ufile(rel); }
    std::string Bytes(const std::string& rel) const { return tmp_.read(rel); }
    void Put(const std::string& rel, const std::string& bytes) const { tmp_.write(rel, bytes); }
    static std::string ReadAll(std::istream& in) {
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDirT tmp_{"pxutils-utf"};
    const std::string root_ = tmp_.path();
};

TEST(UTFStreamsMode, ModeTexts) {
    using std::ios;
    struct Case {
        ios::openmode mode;
        const char* text;
    };
    const Case cases[] = {
        {ios::in, "r"},
        {ios::in | ios::binary, "rb"},
        {ios::out | ios::app, "a"},
        {ios::app, "a"},
        {ios::in | ios::out, "r+"},
        {ios::in | ios::out | ios::trunc, "w+"},
        {ios::out | ios::trunc | ios::binary, "wb"},
        {ios::out, "w"},
        {ios::trunc, "w"},
        {ios::out | ios::ate, "w"},
        {ios::in | ios::app, ""},
        {ios::in | ios::out | ios::app, "+"},
        {ios::in | ios::trunc, ""},
        {ios::out | ios::app | ios::trunc, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UTF::OpenModeText(c.mode), c.text);
    }
}

TEST_F(UTFStreamsTest, WideNamesOutsideTheCodePage) {
    // Greek, Cyrillic and CJK: none of them in the system code page.
    const UnicodeString name = Path("") + UnicodeString(u"\u03a9-\u0416-\u65e5\u672c.bin");
    const std::string bytes("\xEF\xBB\xBF\x01\xFF\x00 abc\r", 9); // no LF: text mode keeps it
    {
        UTF::ofstream out(name, std::ios::trunc);
        ASSERT_TRUE(out.good());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string native = name.ToUtf8();
    std::ifstream raw(native, std::ios::binary);
    EXPECT_EQ(ReadAll(raw), bytes); // unchanged, no byte-order mark added

    // Reading back through each kind of name.
    UTF::ifstream byString(name);
    EXPECT_EQ(ReadAll(byString), bytes);
    UTF::ifstream byChar16(name.c_str(), std::ios::binary);
    EXPECT_EQ(ReadAll(byChar16), bytes);
    UTF::ifstream byWide(name.ToWString().c_str(), std::ios::binary);
    EXPECT_EQ(ReadAll(byWide), bytes);
    UTF::ifstream byNarrow(native.c_str(), std::ios::binary);
    EXPECT_EQ(ReadAll(byNarrow), bytes);

    // trunc empties an existing file.
    { UTF::ofstream again(name, std::ios::trunc); }
    EXPECT_EQ(fs::file_size(native), 0u);
}

TEST_F(UTFStreamsTest, FilesThatDoNotOpenLeaveTheStreamBad) {
    Put("exists.txt", "abc");
    fs::create_directories(Abs("dir"));
    struct Case {
        UnicodeString name;
        const char* why;
    };
    const Case readers[] = {
        {Path("missing.txt"), "missing"},
        {UnicodeString(), "empty name"},
        {Path("dir"), "a directory"},
        {"C:\\x.txt", "drive letter"},
    };
    for (const auto& c : readers) {
        SCOPED_TRACE(c.why);
        UTF::ifstream in(c.name);
        EXPECT_TRUE(in.bad());
        EXPECT_FALSE(in.is_open());
        char ch = 0;
        EXPECT_FALSE(in.get(ch));
        EXPECT_EQ(ch, 0);
    }

    UTF::ofstream none(UnicodeString(), std::ios::trunc);
    EXPECT_TRUE(none.bad());

    // in + app has no letter: nothing opens, nothing is created.
    UTF::ofstream noLetter(Path("new.txt"), std::ios::in | std::ios::app);
    EXPECT_TRUE(noLetter.bad());
    noLetter << "x";
    EXPECT_FALSE(fs::exists(Abs("new.txt")));
    UTF::ofstream noLetter2(Path("exists.txt"), std::ios::in | std::ios::app);
    EXPECT_TRUE(noLetter2.bad());
    EXPECT_EQ(Bytes("exists.txt"), "abc");
}

TEST_F(UTFStreamsTest, ReadersRefuseFilesThatAreNotRegular) {
    for (const auto& f : NonRegularFiles(tmp_)) {
        SCOPED_TRACE(f.what);
        const std::ios::openmode modes[] = {std::ios::in, std::ios::in | std::ios::binary,
                                            std::ios::in | std::ios::out};
        for (auto mode : modes) {
            UTF::ifstream in(f.path.c_str(), mode);
            EXPECT_TRUE(in.bad());
            EXPECT_FALSE(in.is_open());
        }
        UTF::ifstream reopened(Path("missing.txt"));
        reopened.open(UnicodeString(f.path));
        EXPECT_FALSE(reopened.is_open());
    }
}

TEST_F(UTFStreamsTest, AtEndAndAppend) {
    Put("f.txt", "abc");
    UTF::ifstream in(Path("f.txt"), std::ios::ate);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(in.tellg(), std::streampos(3));
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    EXPECT_TRUE(in.eof());

    {
        // in + out + ate: opened for update ("r+"), written at the end.
        UTF::ofstream update(Path("f.txt"), std::ios::in | std::ios::ate);
        ASSERT_TRUE(update.good());
        update << "d";
    }
    {
        UTF::ofstream append(Path("f.txt"), std::ios::app);
        append << "e";
    }
    EXPECT_EQ(Bytes("f.txt"), "abcde");
}

TEST_F(UTFStreamsTest, OpenClosesTheFirstFileWithItsPendingBytes) {
    UTF::ofstream out(Path("one.txt"), std::ios::trunc);
    out << "first";
    out.setf(std::ios::hex, std::ios::basefield);
    out.width(8);
    out.open(Path("two.txt"), std::ios::trunc);
    EXPECT_EQ(Bytes("one.txt"), "first");
    ASSERT_TRUE(out.good());
    out << 255; // formatting starts afresh: decimal, no width
    out.close();
    EXPECT_FALSE(out.is_open());
    EXPECT_EQ(Bytes("two.txt"), "255");

    // A closed writer can be opened again; a missing file leaves it bad, a
    // later good open makes it good again.
    out.open(Path("nodir/x.txt"));
    EXPECT_TRUE(out.bad());
    out.open(Path("three.txt"));
    EXPECT_TRUE(out.good());
    out << "3";
    out.close();
    EXPECT_EQ(Bytes("three.txt"), "3");
}

TEST_F(UTFStreamsTest, TextModeTranslatesLineEnds) {
    {
        UTF::ofstream text(Path("t.txt"));
        text << "a\nb\n\n";
        UTF::ofstream binary(Path("b.txt"), std::ios::binary);
        binary << "a\nb\n\n";
    }
    EXPECT_EQ(Bytes("t.txt"), "a\r\nb\r\n\r\n");
    EXPECT_EQ(Bytes("b.txt"), "a\nb\n\n");

    Put("r.txt", "one\r\ntwo\rthree\r\n\r\nend");
    UTF::ifstream in(Path("r.txt"));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "one");
    EXPECT_EQ(in.tellg(), std::streampos(5)); // file bytes, CR LF counts two
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "two\rthree"); // a lone CR stays
    const std::streampos mark = in.tellg();
    EXPECT_EQ(mark, std::streampos(16));
    EXPECT_EQ(ReadAll(in), "\nend");
    in.clear();
    in.seekg(mark);
    EXPECT_EQ(ReadAll(in), "\nend");

    UTF::ifstream raw(Path("r.txt"), std::ios::binary);
    EXPECT_EQ(ReadAll(raw), "one\r\ntwo\rthree\r\n\r\nend");
}

TEST_F(UTFStreamsTest, TextModeAcrossBufferBoundaries) {
    // CR LF pairs split between two reads of the stream buffer.
    std::string bytes;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        bytes += std::string(static_cast<size_t>(i % 7), 'x') + "\r\n";
        expected += std::string(static_cast<size_t>(i % 7), 'x') + "\n";
    }
    // And one pair exactly on the first boundary, a lone CR at the very end.
    bytes = std::string(4095, 'x') + "\r\n" + bytes + "\r";
    expected = std::string(4095, 'x') + "\n" + expected + "\r";
    Put("big.txt", bytes);
    UTF::ifstream in(Path("big.txt"));
    EXPECT_EQ(ReadAll(in), expected);

    {
        UTF::ofstream out(Path("out.txt"));
        out << expected;
    }
    EXPECT_EQ(Bytes("out.txt"), bytes);
}

TEST_F(UTFStreamsTest, ReadThenWriteInUpdateMode) {
    Put("u.bin", "abcdef");
    {
        UTF::ifstream update(Path("u.bin"), std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(update.good());
        EXPECT_EQ(update.get(), 'a');
        EXPECT_EQ(update.get(), 'b');
        update.rdbuf()->sputn("XY", 2);
        EXPECT_EQ(update.get(), 'e');
    }
    EXPECT_EQ(Bytes("u.bin"), "abXYef");
}

TEST_F(UTFStreamsTest, FailedWriteOutSetsFailBit) {
    UTF::ofstream full("/dev/full");
    ASSERT_TRUE(full.good());
    full << "lost";
    full.close();
    EXPECT_TRUE(full.fail());
    EXPECT_FALSE(full.is_open());

    UTF::ofstream flushed("/dev/full");
    flushed << "lost" << std::flush;
    EXPECT_TRUE(flushed.bad());
}

} // namespace
