// Comment rows made from a recording's comments and handed back, and the
// comment block written back into the recording: checked packet by packet
// with the packet checker, independent of the reader, and read again by the
// reader's fast load.
#include "Clock.h"
#include "CommentRows.h"
#include "HVKInStreamer.h"
#include "HVKPacket.h"
#include "ReplayTestKit.h"
#include "StreamExportKit.h"
#include "WriterTestKit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using exportkit::ExpectClean;
using exportkit::Scan;
using packettest::Bytes;

namespace {

constexpr std::uint64_t Fine = 65536;
using Rows = std::deque<std::unique_ptr<CommentDataT>>;

std::vector<int> Types(const StreamScanT& scan, std::size_t from) {
    std::vector<int> out;
    for (std::size_t i = from; i < scan.Packets.size(); ++i)
        out.push_back(scan.Packets[i].Packet.Header.Type);
    return out;
}

const CommentDataT* FindRow(const Rows& rows, const std::string& text) {
    for (const auto& r : rows)
        if (r->text.bytes() == text)
            return r.get();
    return nullptr;
}

class CommentExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { BuildStreamKeys(packettest::TestKeys()); }

    // A short recording with one note "alt" written in cycle 2.
    std::string Record(const std::string& base, int files = 1) {
        replaytest::KitOptionsT o;
        o.cycles = files > 1 ? 16 : 8;
        o.baseName = base;
        o.comments = {{2, "alt", 0}};
        if (files > 1)
            o.splitSize = 12000;
        kit = replaytest::WriteRecording(dir, o);
        EXPECT_FALSE(kit.failed);
        EXPECT_GE(kit.files.size(), static_cast<std::size_t>(files));
        return kit.files[0];
    }

    // The reader on the recording with its navigation fast-loaded and its
    // rows taken.
    std::unique_ptr<HVKInStreamerT> Open(const std::string& name, Rows& rows) {
        auto reader = std::make_unique<HVKInStreamerT>(UnicodeString(name));
        EXPECT_EQ(reader->LoadNavigation(), 0);
        reader->GetCommentRows(rows);
        EXPECT_FALSE(reader->CommentsChanged());
        return reader;
    }

    // A new note at t seconds handed to the reader; the caller keeps it.
    static std::unique_ptr<CommentDataT> AddNote(HVKInStreamerT& reader, double t,
                                                 const std::string& text) {
        auto row = std::make_unique<CommentData1T>(t);
        row->SetText(text.c_str());
        row->changes = CommentDataT::chNew;
        reader.AddComment(row.get());
        EXPECT_EQ(row->changes, CommentDataT::chHandedOver);
        return row;
    }

    ScopedManualClock clock;
    TempDirT dir{"pxcomments"};
    replaytest::KitRecordingT kit;
};

// ---------------------------------------------------------------- rows

TEST_F(CommentExchangeTest, RowsFromStreamComments) {
    const std::uint64_t start = 800000; // 100 s in stream ticks
    const std::uint64_t o = start * Fine;
    HVKCommentSetT set;
    auto add = [&](std::uint64_t b, std::uint64_t e, std::uint8_t kind, const char* text) {
        auto c = std::make_unique<HVKCommentT>(text, 0, kind);
        if (b != 0)
            c->SetTime(b);
        if (e != 0)
            c->SetEndTime(e);
        set.Append(std::move(c));
        return &set[set.Count() - 1];
    };
    HVKCommentT* none = add(0, 0, 0, "  ohne Zeit ");
    HVKCommentT* at = add(o + 5 * 262144000ull, 0, 0, "punkt");
    HVKCommentT* range = add(o + 524288000ull, o + 3 * 524288000ull, 3, "bereich");
    HVKCommentT* before = add(o - 524288000ull, 0, 0, "davor");
    HVKCommentT* gone = add(o + 1000, 0, 0, "ersetzt");
    gone->SetState(HVKCommentT::csReplaced);
    HVKCommentT* erased = add(o + 1000, 0, 0xC0, "");

    EXPECT_EQ(MakeCommentRow(nullptr, start), nullptr);
    EXPECT_EQ(MakeCommentRow(gone, start), nullptr);
    EXPECT_EQ(MakeCommentRow(erased, start), nullptr);

    auto r0 = MakeCommentRow(none, start);
    ASSERT_NE(dynamic_cast<CommentData0T*>(r0.get()), nullptr);
    EXPECT_EQ(r0->text.bytes(), "ohne Zeit");
    EXPECT_EQ(r0->GetBeginText().bytes(), "");
    EXPECT_EQ(r0->streamComment, none);

    auto r1 = MakeCommentRow(at, start);
    ASSERT_NE(dynamic_cast<CommentData1T*>(r1.get()), nullptr);
    EXPECT_DOUBLE_EQ(r1->GetBegin().seconds, 2.5);
    EXPECT_EQ(r1->GetEndText().bytes(), "");
    EXPECT_EQ(r1->changes, 0);

    auto r2 = MakeCommentRow(range, start);
    ASSERT_NE(dynamic_cast<CommentData2T*>(r2.get()), nullptr);
    EXPECT_DOUBLE_EQ(r2->GetBegin().seconds, 1.0);
    EXPECT_DOUBLE_EQ(r2->GetEnd().seconds, 3.0);
    EXPECT_EQ(r2->kind, 3);
    EXPECT_EQ(r2->GetEndText().bytes(), "00:00:03");

    // Before the recording start the difference stays signed.
    auto r3 = MakeCommentRow(before, start);
    EXPECT_DOUBLE_EQ(r3->GetBegin().seconds, -1.0);
}

TEST_F(CommentExchangeTest, TextIsTrimmedWithLineFeedsOnly) {
    CommentData0T row;
    row.SetText("  erste Zeile\r\nzweite Zeile  ");
    EXPECT_EQ(row.text.bytes(), "erste Zeile\nzweite Zeile");
    row.SetText("\t\r\n ");
    EXPECT_EQ(row.text.bytes(), "");
}

TEST_F(CommentExchangeTest, RowTimesBecomeFineTicks) {
    const std::uint64_t start = 1000;
    struct CaseT {
        double seconds;
        std::uint64_t ticks;
    } cases[] = {
        {2.5, (20000 + start) * Fine},
        {0.00012, (0 + start) * Fine},       // floor of 0.96 stream ticks
        {-0.0001, (start - 1) * Fine},       // floor rounds down below zero
        {-10.0, 0},                          // before the stream's time base
        {std::nan(""), start * Fine},        // no number: no offset
        {1e300, (UINT64_MAX / Fine) * Fine}, // held at the counter's end
    };
    for (const CaseT& c : cases)
        EXPECT_EQ(CommentRowTicks(c.seconds, start), c.ticks) << c.seconds;
}

// What handing a row back does to the comment set, for a note that is in
// the file (committed) and for one that is not.
TEST_F(CommentExchangeTest, RowsHandedBackChangeTheStreamComments) {
    const std::uint64_t start = 8000;
    auto committed = [&](HVKCommentSetT& set) {
        auto c = std::make_unique<HVKCommentT>("im File", 0, 0);
        c->SetTime((start + 16000) * Fine);
        c->SetRecordId(7);
        set.Append(std::move(c));
        set.MarkCommitted();
        return &set[0];
    };

    {
        SCOPED_TRACE("editing a committed note");
        HVKCommentSetT set;
        HVKCommentT* old = committed(set);
        auto row = MakeCommentRow(old, start);
        row->SetText("neu");
        row->changes |= CommentDataT::chEdited;
        auto made = WriteCommentRow(*row, start);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(row->streamComment, made.get());
        EXPECT_EQ(row->changes, CommentDataT::chHandedOver);
        EXPECT_EQ(made->GetFlags(), 2 | HVKCommentT::cfReplaces | HVKCommentT::cfReference);
        EXPECT_EQ(made->GetReference(), 7u);
        EXPECT_EQ(made->GetText(), "neu");
        EXPECT_EQ(made->GetStart(), old->GetStart()); // times by reference
        EXPECT_EQ(made->GetState(), HVKCommentT::csNew);
        EXPECT_TRUE(old->GetState() & HVKCommentT::csReplaced);
    }
    {
        SCOPED_TRACE("erasing a committed note");
        HVKCommentSetT set;
        HVKCommentT* old = committed(set);
        auto row = MakeCommentRow(old, start);
        row->changes |= CommentDataT::chErased;
        auto made = WriteCommentRow(*row, start);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetSecondByte() & 0xC0, 0xC0);
        EXPECT_EQ(made->GetText(), ""); // the text is not written again
        EXPECT_TRUE(old->GetState() & HVKCommentT::csReplaced);
    }
    {
        SCOPED_TRACE("a new note, edited and erased before it is saved");
        auto row = std::make_unique<CommentData2T>(1.5, 2.0);
        row->SetText("neu");
        row->kind = 3;
        row->changes = CommentDataT::chNew;
        auto made = WriteCommentRow(*row, start);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetFlags() & 0x03, 2);
        EXPECT_EQ(made->GetSecondByte(), 3);
        EXPECT_EQ(made->GetTime(), (start + 12000) * Fine);
        EXPECT_EQ(made->GetEndTime(), (start + 16000) * Fine);
        EXPECT_EQ(made->GetState(), HVKCommentT::csNew);

        row->SetText("anders");
        row->changes |= CommentDataT::chEdited;
        EXPECT_EQ(WriteCommentRow(*row, start), nullptr); // changed in place
        EXPECT_EQ(made->GetText(), "anders");
        EXPECT_EQ(made->GetSecondByte(), 3); // kind only from a new row
        EXPECT_TRUE(made->GetState() & HVKCommentT::csChanged);

        row->changes |= CommentDataT::chErased;
        EXPECT_EQ(WriteCommentRow(*row, start), nullptr);
        EXPECT_EQ(made->GetSecondByte(), 0xC3);
    }
    {
        SCOPED_TRACE("a note added and erased before it reached the stream");
        CommentData1T row(4.0);
        row.changes = CommentDataT::chNew | CommentDataT::chErased;
        EXPECT_EQ(WriteCommentRow(row, start), nullptr);
        EXPECT_EQ(row.streamComment, nullptr);
        EXPECT_EQ(row.changes, 0);
    }
}

// ---------------------------------------------------------------- write-back

TEST_F(CommentExchangeTest, SaveAppendsOneBlockAndReplacesItLater) {
    const std::string name = Record("save");
    const Bytes original = packettest::ReadBytes(name);
    const StreamScanT before = Scan(original);
    ASSERT_FALSE(before.Packets.empty());

    Rows rows;
    auto reader = Open(name, rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->text.bytes(), "alt");
    const std::uint64_t at = reader->commentAppendPosition;
    ASSERT_EQ(at, before.Packets.back().Position);

    // One save: commit, comments and index packet behind the last index
    // packet, everything before untouched.
    const std::string longText(600, 'x');
    auto note = AddNote(*reader, 0.25, longText);
    EXPECT_TRUE(reader->CommentsChanged());
    reader->SaveComments();
    EXPECT_EQ(reader->status, 0);
    EXPECT_EQ(reader->saveResult, 0);
    EXPECT_FALSE(reader->CommentsChanged());
    const Bytes once = packettest::ReadBytes(name);
    const StreamScanT first = Scan(once);
    ExpectClean(first);
    ASSERT_EQ(first.Packets.size(), before.Packets.size() + 3);
    EXPECT_EQ(Types(first, before.Packets.size()),
              (std::vector<int>{HVK::ptCommit, HVK::ptComments, HVK::ptIndex}));
    EXPECT_EQ(first.Packets[before.Packets.size()].Position, original.size());
    EXPECT_TRUE(std::equal(original.begin(), original.end(), once.begin()));

    // A second save while open: the block is written again in place, now
    // shorter, and the file is cut right after it.
    note->SetText("kurz");
    note->changes |= CommentDataT::chEdited;
    reader->AddComment(note.get());
    reader->SaveComments();
    EXPECT_EQ(reader->status, 0);
    const Bytes twice = packettest::ReadBytes(name);
    const StreamScanT second = Scan(twice);
    ExpectClean(second);
    ASSERT_EQ(second.Packets.size(), before.Packets.size() + 3);
    EXPECT_LT(twice.size(), once.size());
    EXPECT_EQ(second.GoodEnd, twice.size());

    // The reader reads on after a save.
    reader->SeekToTime(0.0, true);
    EXPECT_EQ(reader->status, 0);
    EXPECT_EQ(reader->ReadUntil(false, false) & ~3, 0);
    reader.reset();

    // Opened again: the fast load finds the block, the position is the
    // index packet before it, and both notes are rows.
    Rows again;
    reader = Open(name, again);
    EXPECT_EQ(reader->commentAppendPosition, at);
    EXPECT_EQ(reader->commitMark.position, original.size());
    ASSERT_EQ(again.size(), 2u);
    const CommentDataT* kurz = FindRow(again, "kurz");
    ASSERT_NE(kurz, nullptr);
    EXPECT_NEAR(kurz->GetBegin().seconds, 0.25, 1e-6);
    EXPECT_EQ(FindRow(again, longText), nullptr);

    // After reopening, erasing the recorded note and saving replaces the
    // block once more: still three packets more than the recording had.
    CommentDataT* alt = const_cast<CommentDataT*>(FindRow(again, "alt"));
    ASSERT_NE(alt, nullptr);
    alt->changes |= CommentDataT::chErased;
    reader->AddComment(alt);
    reader->SaveComments();
    EXPECT_EQ(reader->status, 0);
    const StreamScanT third = Scan(packettest::ReadBytes(name));
    ExpectClean(third);
    EXPECT_EQ(third.Packets.size(), before.Packets.size() + 3);
    reader.reset();

    Rows last;
    reader = Open(name, last);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0]->text.bytes(), "kurz");
}

TEST_F(CommentExchangeTest, FullScanSavesNothing) {
    const std::string name = Record("scan");
    const Bytes original = packettest::ReadBytes(name);
    HVKInStreamerT reader{UnicodeString(name)};
    reader.ScanNavigation();
    ASSERT_EQ(reader.commentAppendPosition, 0u);
    Rows rows;
    reader.GetCommentRows(rows);
    auto note = AddNote(reader, 0.1, "neu");
    reader.SaveComments();
    EXPECT_EQ(reader.saveResult, 0);
    EXPECT_TRUE(reader.CommentsChanged());
    EXPECT_EQ(packettest::ReadBytes(name), original);
}

// A recording with a written-back block read through by the full pass, as
// it is when its index cannot be used: the same rows as the fast load, the
// edited note in place of the recorded one and the note added after it.
TEST_F(CommentExchangeTest, FullPassListsTheWrittenBackNotes) {
    const std::string name = Record("back");
    {
        Rows rows;
        auto reader = Open(name, rows);
        ASSERT_EQ(rows.size(), 1u);
        rows[0]->SetText("alt, berichtigt");
        rows[0]->changes |= CommentDataT::chEdited;
        reader->AddComment(rows[0].get());
        auto note = AddNote(*reader, 0.25, "dazu");
        reader->SaveComments();
        ASSERT_EQ(reader->saveResult, 0);
    }
    // The recorded note's time from the writer, counted from the file's
    // first data packet; the added one's as given.
    ASSERT_EQ(kit.comments.size(), 1u);
    const writertest::RecordingT written = writertest::ReadRecording(name);
    const std::size_t firstData = written.Find(HVK::ptData);
    ASSERT_LT(firstData, written.Count());
    const double alt = (static_cast<double>(kit.comments[0].streamTime) -
                        static_cast<double>(written.Packet(firstData).Header.Time)) /
                       8000.0;

    Rows fast;
    auto indexed = Open(name, fast);
    HVKInStreamerT scanned{UnicodeString(name)};
    scanned.ScanNavigation();
    EXPECT_EQ(scanned.status, 0);
    Rows full;
    scanned.GetCommentRows(full);
    for (const Rows* rows : {&fast, &full}) {
        SCOPED_TRACE(rows == &fast ? "fast load" : "full pass");
        ASSERT_EQ(rows->size(), 2u);
        EXPECT_EQ((*rows)[0]->text.bytes(), "alt, berichtigt");
        EXPECT_NEAR((*rows)[0]->GetBegin().seconds, alt, 1e-6);
        EXPECT_EQ((*rows)[1]->text.bytes(), "dazu");
        EXPECT_NEAR((*rows)[1]->GetBegin().seconds, 0.25, 1e-6);
    }
}

TEST_F(CommentExchangeTest, NoCommentsNoRows) {
    replaytest::KitOptionsT o;
    o.cycles = 4;
    o.baseName = "plain";
    kit = replaytest::WriteRecording(dir, o);
    Rows rows;
    auto reader = Open(kit.files[0], rows);
    EXPECT_TRUE(rows.empty());
}

// The block goes into the file whose index packets gave the position, even
// when a follow-on file is being read.
TEST_F(CommentExchangeTest, SaveWritesIntoTheIndexedFile) {
    Record("chain", 2);
    ASSERT_GE(kit.files.size(), 2u);
    const std::string follow = kit.files[1];
    const Bytes followBefore = packettest::ReadBytes(follow);
    const Bytes firstBefore = packettest::ReadBytes(kit.files[0]);

    Rows rows;
    auto reader = Open(kit.files[0], rows);
    ASSERT_EQ(reader->AppendFile(UnicodeString(follow)), 0);
    ASSERT_TRUE(reader->SelectFile(1));
    auto note = AddNote(*reader, 0.1, "neu");
    reader->SaveComments();
    EXPECT_EQ(reader->status, 0);
    EXPECT_EQ(reader->saveResult, 0);
    EXPECT_EQ(reader->GetCurrentFileIndex(), 1);
    EXPECT_EQ(packettest::ReadBytes(follow), followBefore);
    const StreamScanT after = Scan(packettest::ReadBytes(kit.files[0]));
    ExpectClean(after);
    EXPECT_EQ(after.Packets.size(), Scan(firstBefore).Packets.size() + 3);
}

// A file that cannot be opened for writing: nothing is written, the note
// stays unsaved, and a vanished file is not made anew.
TEST_F(CommentExchangeTest, FileThatCannotBeWritten) {
    struct CaseT {
        const char* name;
        bool directory; // the path is a directory now, else it is gone
        int status;
    } cases[] = {
        {"gone", false, HVKInStreamerT::rcCannotOpen},
        // A directory is no recording to reopen: refused at the open.
        {"directory", true, HVKInStreamerT::rcCannotOpen},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = Record(std::string("nowrite_") + c.name);
        Rows rows;
        auto reader = Open(name, rows);
        std::filesystem::remove(name);
        if (c.directory)
            std::filesystem::create_directory(name);
        auto note = AddNote(*reader, 0.1, "neu");
        reader->SaveComments();
        EXPECT_EQ(reader->saveResult, HVKInStreamerT::rcCannotWrite);
        EXPECT_EQ(reader->status, c.status);
        EXPECT_TRUE(reader->CommentsChanged());
        EXPECT_EQ(std::filesystem::is_directory(name), c.directory);
        EXPECT_EQ(std::filesystem::exists(name), c.directory);
    }
}

// An index packet at the write-back position that no longer authenticates:
// nothing is written, the reader's code is the save's result, the reader
// reads on.
TEST_F(CommentExchangeTest, DamagedIndexPacketWritesNothing) {
    const std::string name = Record("damaged");
    Rows rows;
    auto reader = Open(name, rows);
    const std::uint64_t at = reader->commentAppendPosition;
    Bytes bytes = packettest::ReadBytes(name);
    ASSERT_LT(at + 40, bytes.size());
    bytes[at + 30] ^= 0x5A; // inside the body: the tag no longer matches
    {
        std::FILE* f = std::fopen(name.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fseek(f, static_cast<long>(at + 30), SEEK_SET);
        std::fputc(bytes[at + 30], f);
        std::fclose(f);
    }
    auto note = AddNote(*reader, 0.1, "neu");
    reader->SaveComments();
    EXPECT_GT(reader->saveResult, 3);
    EXPECT_EQ(reader->status, 0);
    EXPECT_TRUE(reader->CommentsChanged());
    EXPECT_EQ(packettest::ReadBytes(name), bytes);
    reader->SeekToTime(0.0, true);
    EXPECT_LE(reader->ReadUntil(false, false), 3);
}

// A write that fails half-way (a file-size limit in a child process) leaves
// the file ending with the index packet at the write-back position, still
// fast-loadable, and the reader reading on.
TEST_F(CommentExchangeTest, FailedWriteLeavesNoTornBlock) {
    const std::string name = Record("limit");
    const Bytes original = packettest::ReadBytes(name);

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = original.size() + 40;
        int code = 1;
        if (setrlimit(RLIMIT_FSIZE, &limit) == 0) {
            Rows rows;
            HVKInStreamerT reader{UnicodeString(name)};
            if (reader.LoadNavigation() == 0) {
                reader.GetCommentRows(rows);
                auto note = std::make_unique<CommentData1T>(0.1);
                note->SetText(std::string(300, 'y').c_str());
                note->changes = CommentDataT::chNew;
                reader.AddComment(note.get());
                reader.SaveComments();
                code = reader.saveResult == HVKInStreamerT::rcWriteFailed && reader.status == 0 &&
                               reader.CommentsChanged()
                           ? 0
                           : 2;
            }
        }
        _exit(code);
    }
    int wstatus = 0;
    ASSERT_EQ(waitpid(child, &wstatus, 0), child);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);

    EXPECT_EQ(packettest::ReadBytes(name), original);
    Rows rows;
    auto reader = Open(name, rows);
    EXPECT_EQ(rows.size(), 1u);
}

} // namespace
