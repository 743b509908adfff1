#include "Rawstream.h"

#include "Clock.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class RawByteFileModeTest : public ::testing::Test {
protected:
    TempDirT dir{"rawmode"};
    ScopedManualClock clock;

    std::string Path(const std::string& name) const { return dir.file(name); }
    void Put(const std::string& name, const std::string& content) const {
        std::ofstream(Path(name), std::ios::binary) << content;
    }
    std::string Get(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// Bit 128 empties an existing file only where the file is opened for
// writing; the comment write-back (mode 3) and plain writing keep the bytes.
TEST_F(RawByteFileModeTest, EmptyBitCutsOnlyFilesOpenedForWriting) {
    struct Case {
        int mode;
        const char* after; // the file after writing "ab" at its start (reads write nothing)
    };
    const Case cases[] = {
        {RawByteFileT::ModeWrite, "ab3456"},
        {RawByteFileT::ModeRead | RawByteFileT::ModeWrite, "ab3456"},
        {RawByteFileT::ModeWrite | RawByteFileT::ModeEmpty, "ab"},
        {RawByteFileT::ModeWrite16 | RawByteFileT::ModeEmpty, "ab"},
        {RawByteFileT::ModeRead | RawByteFileT::ModeEmpty, "123456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Put("f.bin", "123456");
        RawByteFileT f;
        ASSERT_EQ(f.Open(UnicodeString(Path("f.bin")), c.mode), 0);
        f.Write("ab", 2);
        f.Close();
        EXPECT_EQ(Get("f.bin"), c.after);
    }
    // A missing file is still created.
    RawByteFileT f;
    ASSERT_EQ(f.Open(UnicodeString(Path("new.bin")), 130), 0);
    EXPECT_EQ(f.Write("xyz", 3), 0);
    f.Close();
    EXPECT_EQ(Get("new.bin"), "xyz");
}

TEST_F(RawByteFileModeTest, WrittenCountAddsEveryWriteAndStartsAgainAtEachOpen) {
    RawByteFileT f;
    EXPECT_EQ(f.GetBytesWritten(), 0u);
    ASSERT_EQ(f.Open(UnicodeString(Path("c.bin")), 130), 0);
    ASSERT_EQ(f.Write("0123456789", 10), 0);
    ASSERT_EQ(f.Write("ab", 2), 0);
    EXPECT_EQ(f.GetBytesWritten(), 12u);
    // Rewriting earlier bytes counts too: the count is not the position.
    ASSERT_EQ(f.Seek(0, 0), 0);
    ASSERT_EQ(f.Write("XY", 2), 0);
    EXPECT_EQ(f.GetPosition(), 2u);
    EXPECT_EQ(f.GetBytesWritten(), 14u);
    f.Close();
    // A refused write adds nothing.
    char c = 'q';
    EXPECT_EQ(f.Write(&c, 1), -1);
    EXPECT_EQ(f.GetBytesWritten(), 14u);
    ASSERT_EQ(f.Open(UnicodeString(Path("c.bin")), RawByteFileT::ModeRead), 0);
    EXPECT_EQ(f.GetBytesWritten(), 0u);
    EXPECT_EQ(f.Write(&c, 1), -1) << "a read-only file takes no bytes";
    EXPECT_EQ(f.GetBytesWritten(), 0u);
}

} // namespace
