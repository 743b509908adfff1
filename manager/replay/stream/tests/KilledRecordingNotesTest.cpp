// Notes saved while recording reach the file when they are saved: a recording
// process killed after its last note, with no cycle written since, leaves
// every note in the file, and the replay build's reader reads each back with
// its text, identifier and time.
#include "Clock.h"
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
// reporting it, then reports the end and waits to be killed.
[[noreturn]] void RecordNotesUntilKilled(const std::string& file, const NotesCaseT& c, int fd) {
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

class KilledRecordingNotesTest : public ::testing::TestWithParam<NotesCaseT> {
protected:
    void SetUp() override { BuildStreamKeys(packettest::TestKeys()); }
    ScopedManualClock clock;
    TempDirT dir{"pxnotes"};
};

TEST_P(KilledRecordingNotesTest, EveryNoteSavedIsInTheFile) {
    const NotesCaseT& c = GetParam();
    const std::string file = dir.file("notes.hvk");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        RecordNotesUntilKilled(file, c, fds[1]);
    }
    ::close(fds[1]);
    std::vector<SavedNoteT> saved;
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
    ASSERT_TRUE(recorded) << "the recording ended by itself, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status));

    // Killed between packets: whole packets only, and no closing index.
    const writertest::RecordingT r = writertest::ReadRecording(file);
    EXPECT_TRUE(r.Clean());
    EXPECT_EQ(r.Find(HVK::ptIndex), r.Count());

    HVKInStreamerT reader{UnicodeString(file)};
    ASSERT_EQ(reader.status, 0);
    // As the timeline opens it: no index to load, so the whole file is
    // scanned; then every packet is read from the start.
    EXPECT_NE(reader.LoadNavigation(), 0);
    reader.ScanNavigation();
    EXPECT_TRUE(reader.navigationReady);
    reader.Rewind();
    for (;;) {
        reader.ReadHeaderOrNextFile();
        const std::uint8_t type = reader.PacketAvailable();
        if (type == 0 || reader.status > 3)
            break;
        if (type == HVK::ptData)
            reader.SkipCurrentPacket();
        else
            reader.ReadPacket();
    }
    EXPECT_LE(reader.status, 3);
    const HVKCommentSetT& notes = reader.GetReceiver().Comments();
    ASSERT_EQ(notes.Count(), c.notes.size());
    for (std::size_t i = 0; i < c.notes.size(); ++i) {
        SCOPED_TRACE(c.notes[i].text);
        EXPECT_EQ(notes[i].GetFullText(), c.notes[i].text);
        EXPECT_EQ(notes[i].GetStart(), saved[i].streamTime * HVK::CommentTimeFactor);
        EXPECT_EQ(notes[i].GetId(), saved[i].id);
        EXPECT_EQ((c.notes[i].flags & HVKCommentT::cfId) != 0, saved[i].id != 0);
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
