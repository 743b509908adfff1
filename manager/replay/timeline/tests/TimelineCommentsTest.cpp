// The comment rows of the timeline window and the page "Notizen und Masken",
// driven as a user drives them: notes added at the cursor, edited in the
// grid, erased, saved into the recording and jumped to; the order of the
// rows, the "Typ" letters, the text column beside the scroll bar, the time
// display and the blanked-range behaviour.
#include "TimelineRig.h"

#include "DateUtils.h"
#include "StreamExportKit.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using timelinetest::KitOptionsT;
using timelinetest::TimelineRigT;

constexpr double kDay = 86400.0;

class TimelineCommentsTest : public TimelineRigT {
protected:
    // A recording of 2 s with the note "alt" in cycle 2 (0.125 s), opened;
    // paused.
    std::string OpenWithNote(const std::string& base = "notes") {
        KitOptionsT o;
        o.cycles = 32;
        o.comments = {{2, "alt", 0}};
        const std::string name = Record(o, base);
        window->OpenFile(UnicodeString(name));
        EXPECT_EQ(window->GetState(), ReplayTimelineT::stPaused);
        return name;
    }
    TStringGrid& Grid() { return *window->StringGrid_Comments; }
    std::string Cell(int col, int row) { return Grid().Cells[col][row].ToUtf8(); }
    std::vector<std::string> Column(int col) {
        std::vector<std::string> out;
        for (int r = 1; r < Grid().RowCount(); ++r)
            out.push_back(Cell(col, r));
        return out;
    }
    // "Notiz beim Cursor einfügen" with the cursor at t seconds.
    void NoteAtCursor(double t) {
        window->ChartTool_CursorTimeLine->SetXValue(t / kDay);
        window->BitBtn_Comment->Click();
        ASSERT_TRUE(window->MenuItem_CommentAtCursor->Visible);
        window->MenuItem_CommentAtCursor->Click();
    }
    bool Enabled(TControl* c) { return c->Enabled(); }
};

TEST_F(TimelineCommentsTest, RecordedNoteIsShownAndTheListKeepsTimeOrder) {
    OpenWithNote();
    EXPECT_EQ(Column(3), (std::vector<std::string>{"alt"}));
    EXPECT_EQ(Cell(2, 1), "O");
    EXPECT_EQ(Cell(0, 1), "00:00:00");
    EXPECT_EQ(window->RowsInUse(), 2);
    EXPECT_FALSE(Enabled(window->Button_SaveComments));

    // Rows by (begin, end); equal keys keep the order they came in.
    auto range = [](double b, double e, const char* t) {
        auto r = std::make_unique<CommentData2T>(b, e);
        r->SetText(t);
        return r;
    };
    auto at = [](double s, const char* t) {
        auto r = std::make_unique<CommentData1T>(s);
        r->SetText(t);
        return r;
    };
    auto none = std::make_unique<CommentData0T>();
    none->SetText("ohne");
    window->InsertComment(range(0.5, 0.75, "lang"));
    window->InsertComment(at(0.5, "punkt"));
    window->InsertComment(range(0.5, 0.6, "kurz"));
    window->InsertComment(range(0.5, 0.6 + 5e-7, "kurz2"));
    window->InsertComment(std::move(none));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"ohne", "alt", "punkt", "kurz", "kurz2", "lang"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"", "", "", "00:00:00", "00:00:00", "00:00:00"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"U", "O", "U", "U", "U", "U"}));
    EXPECT_EQ(window->RowsInUse(), 7);
    EXPECT_EQ(Grid().Row(), 1); // the row just inserted is the current one

    // Every timed row has a chart mark at its begin; the row without a time
    // has none.
    TFastLineSeries* marks = window->CommentSeries;
    ASSERT_EQ(marks->Count(), 5);
    EXPECT_DOUBLE_EQ(marks->XValue(0), 0.125 / kDay);
    EXPECT_DOUBLE_EQ(marks->XValue(4), 0.5 / kDay);

    // A row at time 0 cannot be jumped to; a timed one can.
    EXPECT_FALSE(Enabled(window->Button_JumpToComment));
    Grid().UserSelectCell(3, 3);
    EXPECT_TRUE(Enabled(window->Button_JumpToComment));
    EXPECT_TRUE(Enabled(window->Button_EditComment));

    // Wall-clock display: the begin as time of day, an empty end stays
    // empty; twice is once; back to measuring time.
    window->MenuItem_Graph_WallClockTime->Click();
    const WallClockMemoryT& memory = window->GetStreamer()->history.wallClock;
    EXPECT_EQ(Cell(0, 1), TimeToStr(memory.sec_to_date_time(SecondsT(0.0))).ToUtf8());
    EXPECT_EQ(Cell(0, 6), TimeToStr(memory.sec_to_date_time(SecondsT(0.5))).ToUtf8());
    EXPECT_EQ(Cell(1, 6), TimeToStr(memory.sec_to_date_time(SecondsT(0.75))).ToUtf8());
    EXPECT_EQ(Cell(1, 3), "");
    const auto shown = Column(0);
    window->MenuItem_Graph_WallClockTime->Click();
    EXPECT_EQ(Column(0), shown);
    window->MenuItem_Graph_MeasureTime->Click();
    EXPECT_EQ(Cell(0, 1), "");
    EXPECT_EQ(Cell(0, 3), "00:00:00");

    // Closing frees the rows and leaves one blank row.
    window->CloseRecording();
    EXPECT_TRUE(window->comments.empty());
    EXPECT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(window->RowsInUse(), 0);
    EXPECT_EQ(Cell(3, 1), "");
}

TEST_F(TimelineCommentsTest, NoteAtCursorIsSavedIntoTheRecording) {
    const std::string name = OpenWithNote();
    const std::uint64_t sizeBefore = std::filesystem::file_size(name);
    const std::size_t packetsBefore = exportkit::Scan(packettest::ReadBytes(name)).Packets.size();

    // Hidden while the cursor is at the start.
    window->ChartTool_CursorTimeLine->SetXValue(0.0);
    window->BitBtn_Comment->Click();
    EXPECT_FALSE(window->MenuItem_CommentAtCursor->Visible);
    EXPECT_EQ(window->PopupMenu_Comments->PopupCount(), 1);

    NoteAtCursor(0.5);
    ASSERT_EQ(window->comments.size(), 2u);
    EXPECT_EQ(Cell(3, 2), "Notiz beim Cursor");
    EXPECT_EQ(Cell(2, 2), "U");
    EXPECT_TRUE(Enabled(window->Button_SaveComments));

    window->SeekTo(0.25, true);
    const double position = window->GetPositionSeconds();
    window->Button_SaveComments->Click();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    EXPECT_EQ(Cell(2, 2), "");
    EXPECT_FALSE(Enabled(window->Button_SaveComments));
    EXPECT_DOUBLE_EQ(window->GetPositionSeconds(), position);
    EXPECT_FALSE(window->Button_Abort->Visible());
    const auto scan = exportkit::Scan(packettest::ReadBytes(name));
    exportkit::ExpectClean(scan);
    EXPECT_EQ(scan.Packets.size(), packetsBefore + 3);
    EXPECT_GT(std::filesystem::file_size(name), sizeBefore);

    // Opened again: the note is back, saved.
    window->OpenFile(UnicodeString(name));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"alt", "Notiz beim Cursor"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"O", ""}));
    EXPECT_NEAR(window->comments[1]->GetBegin().seconds, 0.5, 1e-3);
}

TEST_F(TimelineCommentsTest, EditingTheTextCellAppliesOnceTrimmed) {
    const std::string name = OpenWithNote();
    // Only column "Text" takes an edit.
    Grid().UserEditCell(0, 1, "12:00:00");
    Grid().UserSelectCell(3, 1);
    EXPECT_EQ(Cell(0, 1), "00:00:00");
    EXPECT_EQ(window->comments[0]->changes, 0);

    Grid().UserEditCell(3, 1, "  neuer Text \r\n zweite  ");
    EXPECT_EQ(window->pendingEditRow, 1);
    window->StringGrid_CommentsExit(nullptr); // the grid loses the focus
    EXPECT_EQ(window->comments[0]->text.bytes(), "neuer Text \n zweite");
    EXPECT_EQ(Cell(3, 1), "neuer Text \n zweite");
    // The recorded note is replaced by one made here: no "O" any more.
    EXPECT_EQ(Cell(2, 1), "U");
    EXPECT_TRUE(Enabled(window->Button_SaveComments));

    window->Button_SaveComments->Click();
    EXPECT_EQ(Cell(2, 1), "");
    // The same text again marks nothing.
    Grid().UserEditCell(3, 1, "neuer Text \n zweite");
    Grid().UserSelectCell(3, 1);
    EXPECT_EQ(window->comments[0]->changes, 0);
    EXPECT_FALSE(Enabled(window->Button_SaveComments));

    window->OpenFile(UnicodeString(name));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"neuer Text \n zweite"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{""}));
}

TEST_F(TimelineCommentsTest, ErasingRowsAndSaving) {
    const std::string name = OpenWithNote();
    NoteAtCursor(0.5);
    NoteAtCursor(0.625);
    ASSERT_EQ(window->RowsInUse(), 4);

    // Erasing the last row selects the new last one.
    Grid().UserSelectCell(3, 3);
    window->Button_EraseComment->Click();
    EXPECT_EQ(Grid().Row(), 2);
    EXPECT_EQ(Grid().RowCount(), 3);
    EXPECT_EQ(window->RowsInUse(), 3);
    // The recorded note goes too.
    Grid().UserSelectCell(3, 1);
    window->Button_EraseComment->Click();
    EXPECT_EQ(Column(3), (std::vector<std::string>{"Notiz beim Cursor"}));
    window->Button_SaveComments->Click();
    EXPECT_EQ(Column(2), (std::vector<std::string>{""}));

    // Erasing the only row leaves one blank row and the row buttons off.
    window->Button_EraseComment->Click();
    EXPECT_TRUE(window->comments.empty());
    EXPECT_EQ(window->RowsInUse(), 0);
    EXPECT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(Cell(3, 1), "");
    EXPECT_FALSE(Enabled(window->Button_EditComment));
    EXPECT_FALSE(Enabled(window->Button_EraseComment));
    EXPECT_FALSE(Enabled(window->Button_JumpToComment));
    window->Button_EraseComment->Click(); // nothing left: nothing happens
    EXPECT_TRUE(Enabled(window->Button_SaveComments));
    window->Button_SaveComments->Click();

    window->OpenFile(UnicodeString(name));
    EXPECT_TRUE(window->comments.empty());
}

// A save that cannot write (a read-only file, saved by a user who is not
// the superuser, in a child process): the text of the file state, the rows
// keep "U", the play state returns.
TEST_F(TimelineCommentsTest, SaveThatCannotWriteIsReported) {
    const std::string name = OpenWithNote();
    NoteAtCursor(0.5);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_read |
                                                 std::filesystem::perms::others_exec);
    std::filesystem::permissions(name, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    const std::uint64_t size = std::filesystem::file_size(name);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (getuid() == 0 && setuid(65534) != 0)
            _exit(3);
        window->Button_SaveComments->Click();
        const bool shown = Message().find("Datei lässt sich nicht schreiben.") != std::string::npos;
        const bool kept = Cell(2, 2) == "U" && window->Button_SaveComments->Enabled();
        const bool paused = window->GetState() == ReplayTimelineT::stPaused;
        _exit(shown && kept && paused ? 0 : 4 + (shown ? 0 : 1) + (kept ? 0 : 2) + (paused ? 0 : 4));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(std::filesystem::file_size(name), size);
}

// A save whose recording has gone away meanwhile (it can be neither written
// nor opened again): the rows keep "U", "Speichern" stays on and the window
// goes back to the state it had, paused or at the end, not to "closed".
TEST_F(TimelineCommentsTest, SaveWhoseReopeningFailsReturnsToTheStateBefore) {
    for (const int before : {ReplayTimelineT::stPaused, ReplayTimelineT::stEnd}) {
        SCOPED_TRACE(before);
        const std::string name = OpenWithNote(before == ReplayTimelineT::stEnd ? "reopen-end"
                                                                               : "reopen-paused");
        NoteAtCursor(0.5);
        window->SetState(before);
        ASSERT_TRUE(std::filesystem::remove(name));

        window->Button_SaveComments->Click();
        const HVKInStreamerT* streamer = window->GetStreamer();
        ASSERT_NE(streamer, nullptr);
        EXPECT_EQ(streamer->status, HVKInStreamerT::rcCannotOpen);
        EXPECT_NE(Message(), "");
        EXPECT_EQ(window->GetState(), before);
        EXPECT_EQ(Cell(2, 2), "U");
        EXPECT_TRUE(Enabled(window->Button_SaveComments));
        EXPECT_FALSE(window->Button_Abort->Visible());
        EXPECT_TRUE(window->Panel_ReplayControl->Enabled());
        EXPECT_FALSE(std::filesystem::exists(name));
    }
}

TEST_F(TimelineCommentsTest, JumpToNoteInPausedOrEndStateOnly) {
    OpenWithNote();
    NoteAtCursor(0.5);
    Grid().UserSelectCell(3, 2);
    window->PageControl1->SetActivePage(window->TabSheet_Msgs);

    window->SetState(ReplayTimelineT::stNormal);
    window->Button_JumpToComment->Click();
    EXPECT_NEAR(window->GetPositionSeconds(), 0.0, 1e-3);

    window->SetState(ReplayTimelineT::stEnd);
    window->StringGrid_CommentsMouseMove(nullptr, TShiftState{}, Grid().CellRect(3, 2).Left + 2,
                                         Grid().CellRect(3, 2).Top + 2);
    Grid().OnDblClick(&Grid());
    EXPECT_NEAR(window->GetPositionSeconds(), 0.5, 1e-3);
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    EXPECT_EQ(window->PageControl1->ActivePage(), window->TabSheet_Grafik);
}

TEST_F(TimelineCommentsTest, TextColumnGivesWayToTheScrollBarOnce) {
    OpenWithNote();
    // 140 pixels hold the header and five rows of 20 pixels with their lines.
    Grid().SetAlign(alNone);
    Grid().SetBounds(0, 0, 400, 140);
    window->TabSheet_MsgsResize(nullptr);
    window->FitCommentColumns();
    const int wide = Grid().ColWidths[3];
    auto note = [&](double t) {
        auto row = std::make_unique<CommentData1T>(t);
        row->SetText("n");
        window->InsertComment(std::move(row));
    };
    for (int i = 1; i <= 4; ++i)
        note(0.1 * i);
    EXPECT_EQ(Grid().ColWidths[3], wide);
    note(0.5);
    note(0.6);
    EXPECT_EQ(Grid().ColWidths[3], wide - 17);
    Grid().UserSelectCell(3, 1);
    window->Button_EraseComment->Click();
    EXPECT_EQ(Grid().ColWidths[3], wide - 17);
    window->Button_EraseComment->Click();
    EXPECT_EQ(Grid().ColWidths[3], wide);

    // No sideways scrolling.
    Grid().SetLeftCol(2);
    EXPECT_EQ(Grid().LeftCol(), 0);
}

TEST_F(TimelineCommentsTest, DisplayModesBlankedRangeBehaviourAndLeavingTheNavigator) {
    OpenWithNote();
    window->MenuItem_CommentHide->Click();
    EXPECT_TRUE(window->MenuItem_CommentHide->Checked());
    EXPECT_FALSE(window->MenuItem_CommentShow->Checked());
    EXPECT_FALSE(window->CommentSeries->Active());
    window->MenuItem_CommentShowFokus->Click();
    EXPECT_TRUE(window->CommentSeries->Active());
    window->MenuItem_AbortPlayAtNotes->Click();
    EXPECT_TRUE(window->MenuItem_AbortPlayAtNotes->Checked());
    window->MenuItem_CommentShowHidden->Click();
    EXPECT_FALSE(window->MenuItem_CommentShowHidden->Checked());
    EXPECT_TRUE(window->MenuItem_CommentShowFokus->Checked());

    EXPECT_EQ(window->GetBlankedRangeBehavior(), 3);
    const int table[][2] = {{2, 2}, {5, 2}, {3, 3}, {0, 3}};
    for (const auto& c : table) {
        window->SetBlankedRangeBehavior(c[0]);
        EXPECT_EQ(window->GetBlankedRangeBehavior(), c[1]) << c[0];
    }
    window->MenuItem_ZeroMasks->Click();
    EXPECT_EQ(window->GetBlankedRangeBehavior(), 2);

    // Leaving "Navigator" by a tab while a range is being placed abandons it.
    window->PageControl1->SetActivePage(window->TabSheet_Grafik);
    window->MenuItem_InsertMask->Click();
    ASSERT_TRUE(window->ChartTool_ColorBand->Active());
    window->PageControl1->UserSelectTab(window->TabSheet_Msgs->TabIndex());
    EXPECT_EQ(window->PageControl1->ActivePage(), window->TabSheet_Msgs);
    EXPECT_FALSE(window->ChartTool_ColorBand->Active());
    EXPECT_TRUE(window->MenuItem_InsertMask->Enabled);
    EXPECT_TRUE(window->GetStreamer()->blankedRanges.empty());
}

// Erasing one blanked range leaves the others in force with the reader.
TEST_F(TimelineCommentsTest, ErasingABlankedRangeKeepsTheOthers) {
    OpenWithNote();
    HVKInStreamerT* reader = window->GetStreamer();
    BlankedRangeDataT* first = window->AddBlankedRange(0.25, 0.375);
    BlankedRangeDataT* second = window->AddBlankedRange(0.5, 0.625);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(reader->blankedRanges.size(), 2u);
    EXPECT_EQ(window->CommentTypeText(first).bytes(), "MU");

    // Rows: the note at 0.125, the range at 0.25, the range at 0.5.
    Grid().UserSelectCell(3, 2);
    window->Button_EraseComment->Click();
    ASSERT_EQ(reader->blankedRanges.size(), 1u);
    const auto& kept = *reader->blankedRanges.begin();
    EXPECT_EQ(kept.begin.count, static_cast<std::int64_t>(0.5 * 524288000));
    EXPECT_EQ(window->comments.size(), 2u);
}

TEST_F(TimelineCommentsTest, PageDrawnToPng) {
    OpenWithNote();
    NoteAtCursor(0.5);
    window->PageControl1->SetActivePage(window->TabSheet_Msgs);
    const UnicodeString picture = PicturePath("Form_TimeLine_Notes.png");
    ASSERT_TRUE(window->DrawToPng(picture));
    EXPECT_GT(std::filesystem::file_size(picture.ToUtf8()), 1000u);
}

} // namespace
