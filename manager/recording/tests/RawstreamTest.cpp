#include "Rawstream.h"

#include "Clock.h"
#include "NonRegularFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Exists(const TempDirT& dir, const std::string& name) {
    return std::filesystem::exists(dir.file(name));
}

class RawByteFileTest : public ::testing::Test {
protected:
    TempDirT dir{"rawstream"};
    ScopedManualClock clock; // the retry of Open waits on this clock, not on the wall
};

TEST_F(RawByteFileTest, NewAndClosedObjectsAreFailed) {
    RawByteFileT f;
    EXPECT_EQ(f.GetState(), RawByteStreamT::StateFailed);
    EXPECT_EQ(f.GetPosition(), 0u);
    EXPECT_EQ(f.GetHandle(), -1);
    EXPECT_EQ(f.GetSizeCache(), -1);
    char c = 'x';
    EXPECT_EQ(f.Write(&c, 1), -1);
    EXPECT_EQ(f.Read(&c, 1), RawByteStreamT::StateFailed) << "Read returns the state";
    EXPECT_EQ(f.Flush(), -1);
    EXPECT_EQ(f.Close(), 0);
}

TEST_F(RawByteFileTest, OpenModes) {
    struct Case {
        const char* name;
        int mode;
        bool existing;
        int open;        // Open's result
        bool canRead;    // one byte reads back
        bool canWrite;   // one byte is written
        bool createdNow; // the file exists afterwards when it did not before
    };
    const Case cases[] = {
        {"read, missing file", 1, false, -1, false, false, false},
        {"read", 1, true, 0, true, false, false},
        {"write creates", 2, false, 0, false, true, true},
        {"writer's mode 130", 130, false, 0, false, true, true},
        {"bit 3 implies write", 8, false, 0, false, true, true},
        {"bit 4 implies write", 16, false, 0, false, true, true},
        {"read and write", 3, true, 0, true, true, false},
        {"other bits only, missing file", 4 | 32 | 64, false, -1, false, false, false},
        {"no access, existing file", 0, true, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name =
            std::string("mode-") + std::to_string(c.mode) + (c.existing ? "-old" : "-new") + ".hvk";
        if (c.existing) {
            dir.write(name, "abc");
        }
        RawByteFileT f;
        ASSERT_EQ(f.Open(dir.ufile(name), c.mode), c.open);
        EXPECT_EQ(f.GetState(), c.open == 0 ? 0 : RawByteStreamT::StateFailed);
        EXPECT_EQ(f.GetName(), dir.ufile(name));
        EXPECT_EQ(Exists(dir, name), c.existing || c.createdNow);
        if (c.open != 0) {
            EXPECT_EQ(f.GetHandle(), -1);
            continue;
        }
        char byte = 0;
        EXPECT_EQ(f.Read(&byte, 1) == 1 && byte == 'a', c.canRead);
        f.Seek(0, 0);
        EXPECT_EQ(f.Write("Z", 1) == 0, c.canWrite);
        f.Close();
        if (c.canWrite) {
            EXPECT_EQ(dir.read(name), c.existing ? "Zbc" : "Z") << "never truncated";
        }
    }
}

TEST_F(RawByteFileTest, FailedOpenWaitsOnceAndLeavesTheFileClosed) {
    RawByteFileT f;
    const auto before = clock->MonotonicMicroseconds();
    EXPECT_EQ(f.Open(dir.ufile("missing/dir/x.hvk"), 130), -1);
    EXPECT_EQ(clock->MonotonicMicroseconds() - before, 20000) << "one retry after 20 ms";
    EXPECT_EQ(f.GetState(), RawByteStreamT::StateFailed);
    EXPECT_EQ(f.Write("abc", 3), -1);

    EXPECT_EQ(f.Open(UnicodeString(), 130), -1) << "empty name";
    EXPECT_EQ(f.GetState(), RawByteStreamT::StateFailed);
    EXPECT_EQ(f.GetHandle(), -1);

    // A good Open after a failed one works, and a failed one closes the good one.
    ASSERT_EQ(f.Open(dir.ufile("a.hvk"), 130), 0);
    EXPECT_EQ(f.Write("abc", 3), 0);
    EXPECT_EQ(f.Open(dir.ufile("missing/b.hvk"), 130), -1);
    EXPECT_EQ(f.GetHandle(), -1);
    EXPECT_EQ(dir.read("a.hvk"), "abc");
}

// A FIFO or device named as a recording is refused at once, without the
// retry; writing to it alone is still allowed.
TEST_F(RawByteFileTest, ReadingRefusesFifoAndDevice) {
    for (const auto& f : NonRegularFiles(dir)) {
        SCOPED_TRACE(f.what);
        for (int mode :
             {RawByteFileT::ModeRead, RawByteFileT::ModeRead | RawByteFileT::ModeWrite}) {
            RawByteFileT file;
            const auto before = clock->MonotonicMicroseconds();
            EXPECT_EQ(file.Open(UnicodeString(f.path), mode), -1) << mode;
            EXPECT_EQ(clock->MonotonicMicroseconds(), before) << "no retry";
            EXPECT_EQ(file.GetHandle(), -1);
            EXPECT_EQ(file.GetState(), RawByteStreamT::StateFailed);
        }
    }
    RawByteFileT sink;
    EXPECT_EQ(sink.Open("/dev/null", RawByteFileT::ModeWrite), 0);
    EXPECT_EQ(sink.Write("abc", 3), 0);
}

TEST_F(RawByteFileTest, WriteFlushAndPosition) {
    RawByteFileT f;
    ASSERT_EQ(f.Open(dir.ufile("w.hvk"), 130), 0);
    const std::string block(5000, 'q');
    EXPECT_EQ(f.Write(block.data(), 5000), 0);
    EXPECT_EQ(f.Write("end", 3), 0);
    EXPECT_EQ(f.Write(nullptr, 0), 0);
    EXPECT_EQ(f.GetPosition(), 5003u);
    EXPECT_EQ(f.Flush(), 0);
    EXPECT_EQ(dir.read("w.hvk"), block + "end");
    EXPECT_EQ(f.Write("x", -1), -1) << "a negative length is refused";
    EXPECT_EQ(f.GetState(), 0) << "and leaves the file usable";

    // 64-bit positions: a sparse write far past 4 GB.
    const std::int64_t far = 5'000'000'000LL;
    EXPECT_EQ(f.Seek(far, 0), 0);
    EXPECT_EQ(f.GetPosition(), static_cast<std::uint64_t>(far));
    EXPECT_EQ(f.Write("!", 1), 0);
    EXPECT_EQ(f.GetPosition(), static_cast<std::uint64_t>(far + 1));
    EXPECT_EQ(f.Seek(0, 2), 0);
    EXPECT_EQ(f.GetPosition(), static_cast<std::uint64_t>(far + 1));
}

// A full disk: the bytes up to the limit are counted, the failure sticks until
// the file is repositioned or opened again.
TEST_F(RawByteFileTest, FailedWriteIsSticky) {
    RawByteFileT f;
    ASSERT_EQ(f.Open(dir.ufile("full.hvk"), 130), 0);
    ScopedFileSizeLimitT limit(1000);
    ASSERT_TRUE(limit.ok());
    const std::string block(1500, 'f');
    EXPECT_EQ(f.Write(block.data(), 1500), -1);
    EXPECT_EQ(f.GetState(), RawByteStreamT::StateFailed);
    EXPECT_EQ(f.GetPosition(), 1000u) << "the part that reached the disk";
    EXPECT_EQ(f.Write("x", 1), -1);
    EXPECT_EQ(f.GetPosition(), 1000u);

    EXPECT_EQ(f.Seek(0, 0), 0);
    EXPECT_EQ(f.GetState(), 0);
    EXPECT_EQ(f.Write("y", 1), 0);
}

TEST_F(RawByteFileTest, ReadEndOfFileAndShortRead) {
    dir.write("r.hvk", "0123456789");
    RawByteFileT f;
    ASSERT_EQ(f.Open(dir.ufile("r.hvk"), 1), 0);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(f.GetPosition(), 4u);

    // Fewer bytes than asked for: their count, failed state, position kept.
    EXPECT_EQ(f.Read(buf, 10), 6);
    EXPECT_EQ(std::string(buf, 6), "456789");
    EXPECT_EQ(f.GetState(), RawByteStreamT::StateFailed);
    EXPECT_EQ(f.GetPosition(), 4u);

    // Nothing left: 1 and the end-of-file flag; then the state, unread.
    EXPECT_EQ(f.Seek(0, 2), 0);
    EXPECT_EQ(f.Read(buf, 4), 1);
    EXPECT_EQ(f.GetState(), RawByteStreamT::StateEof);
    EXPECT_EQ(f.Read(buf, 4), 1);
    EXPECT_EQ(f.Seek(-3, 1), 0) << "seeking clears end of file";
    EXPECT_EQ(f.GetState(), 0);
    EXPECT_EQ(f.Read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(f.Read(buf, 0), 0) << "nothing asked, nothing read";
}

TEST_F(RawByteFileTest, SeekOrigins) {
    dir.write("s.hvk", "0123456789");
    RawByteFileT f;
    ASSERT_EQ(f.Open(dir.ufile("s.hvk"), 1), 0);
    struct Step {
        std::int64_t offset;
        int origin;
        int result;
        std::uint64_t position;
        int state;
    };
    const Step steps[] = {
        {6, 0, 0, 6, 0},
        {-2, 1, 0, 4, 0},
        {-1, 2, 0, 9, 0},
        {3, 7, -1, 9, 0},                            // unknown origin: nothing moves
        {-20, 0, 0, 9, RawByteStreamT::StateFailed}, // before the start: refused
        {2, 0, 0, 2, 0},                             // and cleared by the next Seek
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.offset << "/" << s.origin);
        EXPECT_EQ(f.Seek(s.offset, s.origin), s.result);
        EXPECT_EQ(f.GetPosition(), s.position);
        EXPECT_EQ(f.GetState(), s.state);
    }
    f.Close();
    EXPECT_EQ(f.Seek(0, 0), 0);
    EXPECT_EQ(f.GetState(), RawByteStreamT::StateFailed) << "a closed file stays closed";
}

// The file's Skip moves without reading (it works on a write-only file); the
// stream's Skip reads what it skips and stops at the end.
TEST_F(RawByteFileTest, SkipSeeksWhileStreamSkipReads) {
    RawByteFileT w;
    ASSERT_EQ(w.Open(dir.ufile("k.hvk"), 2), 0);
    w.Skip(3000);
    EXPECT_EQ(w.GetState(), 0);
    EXPECT_EQ(w.GetPosition(), 3000u);
    w.RawByteStreamT::Skip(10);
    EXPECT_EQ(w.GetState(), RawByteStreamT::StateFailed) << "reading a write-only file fails";
    w.Close();

    dir.write("k2.hvk", std::string(2500, 'k'));
    RawByteFileT r;
    ASSERT_EQ(r.Open(dir.ufile("k2.hvk"), 1), 0);
    RawByteStreamT& stream = r;
    stream.RawByteStreamT::Skip(2100); // three reads
    EXPECT_EQ(r.GetPosition(), 2100u);
    EXPECT_EQ(r.GetState(), 0);
    stream.RawByteStreamT::Skip(400);
    EXPECT_EQ(r.GetPosition(), 2500u);
    stream.RawByteStreamT::Skip(1);
    EXPECT_EQ(r.GetState(), RawByteStreamT::StateEof);
    stream.Skip(-2); // the override, through the base: Seek(-2, 1)
    EXPECT_EQ(r.GetState(), 0);
    EXPECT_EQ(r.GetPosition(), 2498u);
}

TEST_F(RawByteFileTest, CloseAndOpenResetTheSizeCache) {
    RawByteFileT f;
    ASSERT_EQ(f.Open(dir.ufile("c.hvk"), 130), 0);
    f.SetSizeCache(77);
    ASSERT_EQ(f.Open(dir.ufile("c.hvk"), 1), 0);
    EXPECT_EQ(f.GetSizeCache(), -1);
    f.SetSizeCache(77);
    const int fd = f.GetHandle();
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(f.GetSizeCache(), -1);
    EXPECT_EQ(f.GetHandle(), -1);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the descriptor is released";
    EXPECT_EQ(f.Close(), 0) << "closing twice is harmless";
}

} // namespace
