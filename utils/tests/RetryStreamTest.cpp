/*
 * Drives a buffered output stream, and a list of such streams, against real files in a temporary
 * directory. Text collects in buffer and reaches the file in flush, which opens the file when
 * needed and keeps the text if writing fails. In these tests current_state is 3 for closed with
 * nothing pending, 2 for pending text, 0 for an open file with nothing pending and 1 for a failure
 * whose text was given up.
 */
#include "RetryStream.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class RetryStreamTest : public ::testing::Test {
protected:
    std::string Abs(const std::string& rel) const { return tmp_.file(rel); }
    AnsiString Name(const std::string& rel) const { return AnsiString(Abs(rel)); }
    std::string Bytes(const std::string& rel) const { return tmp_.read(rel); }
    void Put(const std::string& rel, const std::string& bytes) const { tmp_.write(rel, bytes); }

    // Declaration order matters: root_ reads its path from tmp_, and cwd_ is built from root_.
    // Destruction runs in reverse, so cwd_ goes before the directory object does.
    TempDirT tmp_{"pxutils-retry"};
    const std::string root_ = tmp_.path();
    ScopedCurrentDirT cwd_{root_};
};

TEST_F(RetryStreamTest, WritesBufferedTextOnFlush) {
    Put("f.txt", "old contents");
    RetryOfstreamT s(Name("f.txt"), std::ios::trunc | std::ios::binary);
    EXPECT_EQ(s.current_state(), 3);
    s.buffer << "one;";
    EXPECT_TRUE(s.is_pending());
    EXPECT_EQ(s.current_state(), 2);
    s.handle_updated_buffer(); // flush_on_update is off
    // The old contents survive construction with trunc, because the file is first opened, and so
    // emptied, by a flush that has text.
    EXPECT_EQ(Bytes("f.txt"), "old contents");

    s.flush();
    EXPECT_FALSE(s.is_pending());
    EXPECT_EQ(s.current_state(), 0); // open until closed
    EXPECT_EQ(Bytes("f.txt"), "one;");

    // Nothing pending: the open file stays open and untouched.
    s.flush();
    EXPECT_EQ(s.current_state(), 0);

    s.flush_on_update = true;
    s.buffer << "two;";
    s.handle_updated_buffer();
    EXPECT_EQ(Bytes("f.txt"), "one;two;");
    EXPECT_FALSE(s.is_finished()); // never closed

    s.close();
    EXPECT_EQ(s.current_state(), 3);
    EXPECT_TRUE(s.is_finished());
}

TEST_F(RetryStreamTest, MissingDirectoryIsCreatedWithTheFirstText) {
    RetryOfstreamT s(AnsiString("new/sub/f.txt"), std::ios::trunc);
    EXPECT_EQ(s.pending_dir, Name("new/sub")); // relative: made absolute
    s.flush();
    EXPECT_FALSE(fs::exists(Abs("new"))); // nothing to write, nothing touched
    s.buffer << "text";
    s.flush();
    EXPECT_EQ(Bytes("new/sub/f.txt"), "text");
    EXPECT_TRUE(s.pending_dir.IsEmpty());
}

TEST_F(RetryStreamTest, DirectoryThatCannotBeMadeKeepsTextPending) {
    // A regular file stands where the parent directory must be, so each flush fails until it is
    // removed; no failed attempt may lose the text.
    Put("blocker", "a file where a directory should go");
    RetryOfstreamT s(Name("blocker/f.txt"), std::ios::trunc);
    s.buffer << "keep me";
    for (int i = 0; i < 3; ++i) {
        s.flush();
        EXPECT_TRUE(s.is_pending());
        EXPECT_EQ(s.current_state(), 2);
    }
    fs::remove(Abs("blocker"));
    s.flush();
    EXPECT_FALSE(s.is_pending());
    EXPECT_EQ(Bytes("blocker/f.txt"), "keep me");
}

TEST_F(RetryStreamTest, FailedWriteIsRetriedExactlyOnce) {
    Put("f.txt", "previous run");
    RetryOfstreamT s(Name("f.txt"), std::ios::trunc | std::ios::binary);
    s.buffer << "0123456789";
    s.flush();
    ASSERT_EQ(Bytes("f.txt"), "0123456789"); // the first open emptied the file

    s.buffer << "abcdefghijklmnopqrst";
    {
        // Ten bytes are in the file and twenty wait, so the limit lets only abcde through. Keeping
        // those five would duplicate them when the whole text is written again, which is why the
        // file must be back at ten bytes afterwards.
        ScopedFileSizeLimitT limit(15); // room for five more bytes only
        s.flush();
    }
    // The partial write was cut off again; the whole text waits.
    EXPECT_EQ(Bytes("f.txt"), "0123456789");
    EXPECT_TRUE(s.is_pending());
    EXPECT_EQ(s.current_state(), 2);
    EXPECT_FALSE(s.file.is_open());

    // trunc applies to the first open only; using it again here would lose the first ten bytes. 10
    // + 20 gives the 30 expected.
    s.flush(); // reopens appending, not truncating
    EXPECT_FALSE(s.is_pending());
    EXPECT_EQ(Bytes("f.txt"), "0123456789abcdefghijklmnopqrst");
}

TEST_F(RetryStreamTest, DeviceThatFailsEveryWrite) {
    // /dev/full can be opened but reports no space left on every write, so it is the write that
    // fails here, not the open.
    RetryOfstreamT s(AnsiString("/dev/full"), std::ios::trunc);
    s.buffer << "never written";
    s.flush();
    EXPECT_TRUE(s.is_pending());
    EXPECT_FALSE(s.file.is_open());
    s.buffer.str(std::string()); // the owner gives up on the text
    s.flush();
    EXPECT_EQ(s.current_state(), 1); // the failure stays visible until the next open
}

TEST_F(RetryStreamTest, CloseAfterFlushOpensAndClosesEveryTime) {
    Put("f.txt", "old");
    RetryOfstreamT s(Name("f.txt"), std::ios::trunc);
    s.close_after_flush = true;
    s.buffer << "a";
    s.flush();
    EXPECT_EQ(s.current_state(), 3);
    EXPECT_EQ(Bytes("f.txt"), "a");
    s.buffer << "b";
    s.flush();
    EXPECT_EQ(s.current_state(), 3);
    EXPECT_EQ(Bytes("f.txt"), "ab"); // later opens append
}

TEST_F(RetryStreamTest, Reopen) {
    RetryOfstreamT s(Name("f.txt"), std::ios::trunc);
    s.buffer << "x";
    // reopen acts only on a stream whose close was requested, so even trunc leaves the pending x
    // alone.
    s.reopen(std::ios::trunc); // not closed: nothing happens
    EXPECT_TRUE(s.is_pending());
    EXPECT_FALSE(s.close_requested);

    Put("blocker", "");
    RetryOfstreamT blocked(Name("blocker/f.txt"), std::ios::trunc);
    blocked.buffer << "pending";
    blocked.close();
    ASSERT_TRUE(blocked.is_pending());
    blocked.reopen(std::ios::app); // keeps the text
    EXPECT_FALSE(blocked.close_requested);
    EXPECT_TRUE(blocked.is_pending());
    blocked.close();
    blocked.reopen(std::ios::trunc); // drops it
    EXPECT_FALSE(blocked.is_pending());
    // Nothing is pending now, but reopen has withdrawn the close request, and is_finished needs
    // both.
    EXPECT_FALSE(blocked.is_finished());
}

TEST_F(RetryStreamTest, DestructionWritesPendingText) {
    {
        RetryOfstreamT s(Name("f.txt"), std::ios::trunc);
        s.buffer << "last words";
    }
    EXPECT_EQ(Bytes("f.txt"), "last words");
}

TEST_F(RetryStreamTest, CopyIsEmpty) {
    RetryOfstreamT s(Name("f.txt"), std::ios::trunc);
    s.buffer << "text";
    s.flush();
    const RetryOfstreamT copy(s);
    EXPECT_TRUE(copy.filename.IsEmpty());
    EXPECT_FALSE(copy.is_pending());
    EXPECT_FALSE(copy.file.is_open());
    EXPECT_TRUE(s.file.is_open());
}

TEST_F(RetryStreamTest, ListHandsOutOneStreamPerName) {
    RetryOfstreamListT list;
    RetryOfstreamT* a = list.get_new_stream(Name("f.txt"), std::ios::trunc);
    EXPECT_EQ(list.get_new_stream(Name("f.txt"), std::ios::app), a);
    EXPECT_EQ(list.get_new_stream(AnsiString("f.txt"), std::ios::app), a);
    EXPECT_EQ(list.get_new_stream(AnsiString("./sub/../f.txt"), std::ios::app), a);
    EXPECT_NE(list.get_new_stream(Name("F.txt"), std::ios::app), a); // letter case counts

    a->buffer << "a";
    EXPECT_TRUE(list.is_pending());
    EXPECT_EQ(list.flush(), 0);
    EXPECT_FALSE(list.is_pending());
    EXPECT_EQ(Bytes("f.txt"), "a");

    // A closed stream is taken back into use as long as the list keeps it.
    a->close();
    EXPECT_TRUE(a->is_finished());
    EXPECT_EQ(list.get_new_stream(Name("f.txt"), std::ios::app), a);
    EXPECT_FALSE(a->close_requested);
}

TEST_F(RetryStreamTest, ListDropsFinishedStreams) {
    Put("blocker", "");
    RetryOfstreamListT list;
    RetryOfstreamT* ok = list.get_new_stream(Name("ok.txt"), std::ios::trunc);
    RetryOfstreamT* stuck = list.get_new_stream(Name("blocker/stuck.txt"), std::ios::trunc);
    ok->buffer << "done";
    stuck->buffer << "waiting";
    ok->close();
    stuck->close();

    // The result is 0 with nothing left waiting, 1 while text still waits and 2 when a stream was
    // given up with its text. ok is not used after this call, since the list has let go of it.
    EXPECT_EQ(list.flush(), 1); // ok is written and dropped, stuck stays
    EXPECT_EQ(Bytes("ok.txt"), "done");
    EXPECT_EQ(list.flush(), 1);
    EXPECT_TRUE(list.is_pending());

    // With no retries left, the next failed flush drops the stream instead of keeping it.
    stuck->retry_budget = 0;
    EXPECT_EQ(list.flush(), 2); // dropped with its text
    EXPECT_FALSE(list.is_pending());
    EXPECT_EQ(list.flush(), 0);

    // ok.txt was dropped: a new stream starts afresh.
    RetryOfstreamT* again = list.get_new_stream(Name("ok.txt"), std::ios::trunc);
    again->buffer << "new";
    EXPECT_EQ(list.flush(), 0);
    EXPECT_EQ(Bytes("ok.txt"), "new");
}

} // namespace
