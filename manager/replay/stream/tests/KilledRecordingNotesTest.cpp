// Notes saved while recording reach the file when they are saved: a recording
// process killed after its last note, with no cycle written since, leaves
// every note in the file, and the replay build, opening the file as its
// timeline does, lists each with its text, identifier and time; a recording
// closed in order lists the same notes once each.
#include "Clock.h"
#include "CommentRows.h"
#include "HVKCipher.h"
#include "HVKInStreamer.h"
#include "HVKOutStreamer.h"
#include "HVKPacket.h"
#include "HVKRecords.h"
#include "PacketTestKit.h"
#include "TempDir.h"
#include "WriterTestKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct NoteAtT {
    // Saved before this cycle; the case's cycle count: after the last one.
    int cycle = 0;
    std::string text;
    // As AddComment takes them: the main window's notes pass 0, 4 asks for
    // an identifier.
    int flags = 0;
};

struct NotesCaseT {
    const char* name;
    int cycles = 0;
    std::vector<NoteAtT> notes;
};

void PrintTo(const NotesCaseT& c, std::ostream* os) {
    *os << c.name;
}

// What the writer answered for a note, and its stream time then.
struct SavedNoteT {
    std::uint64_t id = 0;
    std::uint64_t streamTime = 0;
};

// The child: records the case, saving each note where it is due and
// reporting it, closes the recording when asked, then reports the end and
// waits to be killed.
[[noreturn]] void RecordNotesUntilKilled(const std::string& file, const NotesCaseT& c, bool close,
                                         int fd) {
    writertest::KillRigT rig;
    HVKOutStreamerT w{UnicodeString(file)};
    for (int cycle = 0; cycle <= c.cycles; ++cycle) {
        for (const NoteAtT& note : c.notes) {
            if (note.cycle != cycle)
                continue;
            std::uint8_t report[16];
            HVK::PutU64(report + 8, w.Sender().GetStreamTime());
            HVK::PutU64(report, w.AddComment(note.text.c_str(), note.flags));
            if (::write(fd, report, sizeof report) != static_cast<ssize_t>(sizeof report))
                ::_exit(3);
        }
        if (cycle < c.cycles && rig.Cycle(w) != 0)
            ::_exit(4);
    }
    if (close)
        w.Close();
    const std::uint8_t done = 1;
    if (::write(fd, &done, 1) != 1)
        ::_exit(5);
    for (;;)
        ::pause();
}

// Reads n bytes, waiting at most until the deadline.
bool ReadReport(int fd, std::uint8_t* into, std::size_t n,
                std::chrono::steady_clock::time_point deadline) {
    while (n > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            return false;
        const ssize_t got = ::read(fd, into, n);
        if (got <= 0)
            return false;
        into += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

// A recording of the case in a child process that is killed at its end,
// after closing the recording when asked; the writer's answers for the notes.
::testing::AssertionResult Record(const std::string& file, const NotesCaseT& c, bool close,
                                  std::vector<SavedNoteT>& saved) {
    int fds[2];
    if (::pipe(fds) != 0)
        return ::testing::AssertionFailure() << "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0)
        return ::testing::AssertionFailure() << "no fork";
    if (pid == 0) {
        ::close(fds[0]);
        RecordNotesUntilKilled(file, c, close, fds[1]);
    }
    ::close(fds[1]);
    bool recorded = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (std::size_t i = 0; i < c.notes.size() && recorded; ++i) {
        std::uint8_t report[16];
        recorded = ReadReport(fds[0], report, sizeof report, deadline);
        saved.push_back({HVK::GetU64(report), HVK::GetU64(report + 8)});
    }
    std::uint8_t done = 0;
    recorded = recorded && ReadReport(fds[0], &done, 1, deadline);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    if (!recorded)
        return ::testing::AssertionFailure() << "the recording ended by itself, status " << status;
    if (!WIFSIGNALED(status))
        return ::testing::AssertionFailure() << "the recording was not killed";
    return ::testing::AssertionSuccess();
}

using RowsT = std::deque<std::unique_ptr<CommentDataT>>;

// Opens the recording as the timeline does: the index at the file's end if
// there is one, else the whole file; then the comment rows. Returns what the
// fast load answered.
int OpenAsTheTimeline(HVKInStreamerT& reader, RowsT& rows) {
    const int loaded = reader.LoadNavigation();
    if (loaded != 0)
        reader.ScanNavigation();
    reader.GetCommentRows(rows);
    return loaded;
}

class KilledRecordingNotesTest : public ::testing::TestWithParam<NotesCaseT> {
protected:
    void SetUp() override { BuildStreamKeys(packettest::TestKeys()); }
    ScopedManualClock clock;
    TempDirT dir{"pxnotes"};
};

TEST_P(KilledRecordingNotesTest, EveryNoteSavedIsListedWhenTheRecordingIsOpened) {
    const NotesCaseT& c = GetParam();
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed, then killed" : "killed");
        const std::string file = dir.file(close ? "closed.hvk" : "killed.hvk");
        std::vector<SavedNoteT> saved;
        ASSERT_TRUE(Record(file, c, close, saved));

        // Killed between packets: whole packets only, and no closing index;
        // closed: the index packet is the last one.
        const writertest::RecordingT r = writertest::ReadRecording(file);
        ASSERT_TRUE(r.Clean());
        ASSERT_GT(r.Count(), 0u);
        if (close)
            EXPECT_EQ(r.Packet(r.Count() - 1).Header.Type, HVK::ptIndex);
        else
            EXPECT_EQ(r.Find(HVK::ptIndex), r.Count());
        // Row times count from the first data packet.
        const std::size_t firstData = r.Find(HVK::ptData);
        ASSERT_LT(firstData, r.Count());
        const std::uint64_t start = r.Packet(firstData).Header.Time;

        HVKInStreamerT reader{UnicodeString(file)};
        ASSERT_EQ(reader.status, 0);
        RowsT rows;
        const int loaded = OpenAsTheTimeline(reader, rows);
        EXPECT_EQ(loaded == 0, close);
        EXPECT_TRUE(reader.navigationReady);
        EXPECT_LE(reader.status, 3);
        // The whole recording is there, not only up to a note.
        EXPECT_EQ(reader.endTime, r.Packet(r.Count() - 1).Header.Time - start);

        // Each note once, in the order saved.
        const HVKCommentSetT& notes = reader.GetReceiver().Comments();
        ASSERT_EQ(notes.Count(), c.notes.size());
        ASSERT_EQ(rows.size(), c.notes.size());
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            SCOPED_TRACE(c.notes[i].text);
            EXPECT_EQ(notes[i].GetFullText(), c.notes[i].text);
            EXPECT_EQ(notes[i].GetStart(), saved[i].streamTime * HVK::CommentTimeFactor);
            EXPECT_EQ(notes[i].GetId(), saved[i].id);
            EXPECT_EQ((c.notes[i].flags & HVKCommentT::cfId) != 0, saved[i].id != 0);

            EXPECT_EQ(rows[i]->streamComment, &notes[i]);
            EXPECT_EQ(rows[i]->text.bytes(), c.notes[i].text);
            const auto* at = dynamic_cast<const CommentData1T*>(rows[i].get());
            ASSERT_NE(at, nullptr);
            const double seconds =
                (static_cast<double>(saved[i].streamTime) - static_cast<double>(start)) / 8000.0;
            EXPECT_NEAR(at->time, seconds, 1e-9);
        }

        // With the index there, the whole file read through without it
        // gives the same notes.
        if (close) {
            HVKInStreamerT scanned{UnicodeString(file)};
            scanned.ScanNavigation();
            EXPECT_LE(scanned.status, 3);
            const HVKCommentSetT& again = scanned.GetReceiver().Comments();
            ASSERT_EQ(again.Count(), notes.Count());
            for (std::size_t i = 0; i < notes.Count(); ++i) {
                EXPECT_EQ(again[i].GetRecordId(), notes[i].GetRecordId());
                EXPECT_EQ(again[i].GetId(), notes[i].GetId());
                EXPECT_EQ(again[i].GetStart(), notes[i].GetStart());
                EXPECT_EQ(again[i].GetFullText(), notes[i].GetFullText());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Notes, KilledRecordingNotesTest,
    ::testing::Values(
        NotesCaseT{"NoteAfterTheLastCycle", 4, {{4, "Lager klopft", 0}}},
        NotesCaseT{"NotesBetweenCyclesTheLastRightBeforeTheKill",
                   6,
                   {{2, "Messfahrt beginnt", 4}, {6, "Drehzahl erh\xf6ht", 0}, {6, "Ende", 4}}},
        NotesCaseT{"NoteBeforeTheFirstCycle", 3, {{0, "vor dem ersten Zyklus", 0}}}),
    [](const ::testing::TestParamInfo<NotesCaseT>& info) { return info.param.name; });

} // namespace
