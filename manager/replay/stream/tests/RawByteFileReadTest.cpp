#include "Rawstream.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class RawByteFileReadTest : public testing::Test {
protected:
    void SetUp() override { dir_.write("f.bin", std::string(100, 'x')); }
    std::uintmax_t DiskSize() const { return std::filesystem::file_size(dir_.file("f.bin")); }

    TempDirT dir_{"pxrawfile"};
    RawByteFileT file_;
};

} // namespace

// The size is asked once and kept until the file is opened again; a closed
// file answers the kept value.
TEST_F(RawByteFileReadTest, SizeIsKept) {
    EXPECT_EQ(file_.GetSize(), -1);
    ASSERT_EQ(file_.Open(dir_.ufile("f.bin"), RawByteFileT::ModeRead), 0);
    EXPECT_EQ(file_.GetSizeCache(), -1);
    EXPECT_EQ(file_.GetSize(), 100);
    dir_.write("f.bin", std::string(300, 'y'));
    EXPECT_EQ(file_.GetSize(), 100);
    ASSERT_EQ(file_.Open(dir_.ufile("f.bin"), RawByteFileT::ModeRead), 0);
    EXPECT_EQ(file_.GetSize(), 300);
    file_.Close();
    EXPECT_EQ(file_.GetSize(), -1);
}

// Clearing the error state and seeking lets a file that reported its end be
// read again from any position.
TEST_F(RawByteFileReadTest, ClearErrorAndSeekAfterEnd) {
    ASSERT_EQ(file_.Open(dir_.ufile("f.bin"), RawByteFileT::ModeRead), 0);
    char buf[200];
    file_.Read(buf, 100);
    file_.Read(buf, 1);
    EXPECT_NE(file_.GetState() & RawByteStreamT::StateEof, 0);
    EXPECT_EQ(file_.Read(buf, 4), file_.GetState());
    file_.ClearErrorAndSeek(96);
    EXPECT_EQ(file_.GetState(), 0);
    EXPECT_EQ(file_.GetPosition(), 96u);
    EXPECT_EQ(file_.Read(buf, 4), 4);
    // A short read fails; clearing brings the file back.
    file_.ClearErrorAndSeek(90);
    file_.Read(buf, 20);
    EXPECT_NE(file_.GetState() & RawByteStreamT::StateFailed, 0);
    file_.ClearErrorAndSeek(0);
    EXPECT_EQ(file_.Read(buf, 100), 100);
}

// Truncate cuts only a longer file, from wherever the position stands, and
// leaves the kept size as it was.
TEST_F(RawByteFileReadTest, Truncate) {
    struct CaseT {
        const char* name;
        std::int64_t readFirst; // position before the cut
        std::int64_t cutAt;
        std::uintmax_t sizeAfter;
    };
    const CaseT cases[] = {
        {"cut behind the read position", 10, 60, 60},
        {"cut at the read position", 60, 60, 60},
        {"not longer than the cut", 0, 100, 100},
        {"beyond the end", 0, 150, 100},
        {"to nothing", 30, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir_.write("f.bin", std::string(100, 'x'));
        ASSERT_EQ(file_.Open(dir_.ufile("f.bin"), RawByteFileT::ModeRead | RawByteFileT::ModeWrite), 0);
        file_.ClearErrorAndSeek(c.readFirst);
        file_.Truncate(c.cutAt);
        EXPECT_EQ(file_.GetState(), 0);
        EXPECT_EQ(DiskSize(), c.sizeAfter);
        EXPECT_EQ(file_.GetSize(), 100);
        if (c.cutAt < 100) {
            EXPECT_EQ(file_.GetPosition(), static_cast<std::uint64_t>(c.cutAt));
            // Writing on goes at the cut.
            EXPECT_EQ(file_.Write("ab", 2), 0);
            file_.Flush();
            EXPECT_EQ(DiskSize(), c.sizeAfter + 2);
        }
    }
    // A file opened for reading only cannot be cut: the failure shows.
    dir_.write("f.bin", std::string(100, 'x'));
    ASSERT_EQ(file_.Open(dir_.ufile("f.bin"), RawByteFileT::ModeRead), 0);
    file_.Truncate(40);
    EXPECT_NE(file_.GetState() & RawByteStreamT::StateFailed, 0);
    EXPECT_EQ(DiskSize(), 100u);
}
