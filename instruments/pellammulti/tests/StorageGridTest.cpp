// The measurement store of the common window and its grid: numbering, the
// rows and cells of the grid, the capacity, erasing, clearing and
// rebuilding, and the remark editor.
#include "Formathelper.h"
#include "ModeWindowRig.h"
#include "PellamModeWindowImpl.h"
#include "StorageRig.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using namespace storage_rig;

// Expected cell texts are built with DoubleToEngineering, so the tests state plain numbers and
// need no literal that depends on the number format.
std::string Engineering(double value) {
    UnicodeString text;
    DoubleToEngineering(value, text);
    return text.ToUtf8();
}

// The totals column, data rows only.
std::vector<std::string> Totals(TStringGrid* grid, int headerRows = 1) {
    // Reads column 5 from the first row below the header to the end. A grid with a summary row
    // needs headerRows = 2. An empty grid still has its placeholder row, so the answer is then one
    // empty string and not an empty vector.
    std::vector<std::string> totals;
    for (int r = headerRows; r < grid->RowCount(); ++r)
        totals.push_back(Cell(grid, 5, r));
    return totals;
}

TEST(StorageRows, FirstResultTakesThePlaceholderRowAndLaterOnesAddRows) {
    StorageRig rig({.type = 160});
    StorageTestWindow* w = rig.form;
    TStringGrid* grid = w->StringGrid_Storage;
    std::deque<MeasurementModeT> modes;
    MeasurementModeT& mode = NewMode(modes, 3);

    // An empty storage shows two rows, the header and a blank placeholder. Tag 0 says that no row
    // is in use; with the results below it goes to 2 and then 3, in step with the row count.
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Tag, 0);
    EXPECT_FALSE(w->Button_SaveUnder->Enabled());
    ASSERT_EQ(w->AddToStorage(NewResult(&mode, 0.5)), 0);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Tag, 2);
    EXPECT_EQ(w->measurementStorage[0]->gridRow, 1);
    EXPECT_EQ(w->measurementStorage[0]->number, 1);
    EXPECT_TRUE(w->Button_SaveUnder->Enabled());

    // Here the result is passed as an object and not as an owning pointer. The temporary dies at
    // the end of this statement, so the checks that follow hold only if the storage keeps a copy
    // of its own.
    ASSERT_EQ(w->AddToStorage(*NewResult(&mode, 1.5)), 0);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Tag, 3);
    EXPECT_EQ(w->measurementStorage[1]->gridRow, 2);
    EXPECT_EQ(w->measurementStorage[1]->number, 2);
    EXPECT_EQ(Totals(grid), (std::vector<std::string>{Engineering(0.5), Engineering(1.5)}));
    // Two measurements of the mode; the evaluation page lists both.
    EXPECT_EQ(mode.storedCount, 2);
    EXPECT_EQ(w->cxTreeList_Values->Count(), 2);
}

TEST(StorageRows, WithTheSummaryRowThePlaceholderIsRowTwo) {
    StorageRig rig({.type = 160});
    StorageTestWindow* w = rig.form;
    TStringGrid* grid = w->StringGrid_Storage;
    std::deque<MeasurementModeT> modes;
    // The flag and the third row belong together: row 0 is the header, row 1 the summary and row 2
    // the placeholder. Both must be in place before the first result is added, because the row of
    // that result depends on them.
    w->storageSummaryRow = true;
    grid->SetRowCount(3);
    ASSERT_EQ(w->AddToStorage(NewResult(&NewMode(modes, 3), 0.5)), 0);
    EXPECT_EQ(w->measurementStorage[0]->gridRow, 2);
    EXPECT_EQ(grid->RowCount(), 3);
    // Without the summary row Tag is 2 after the first result, here it is 1. Tag can therefore not
    // be taken for the row count in every state.
    EXPECT_EQ(grid->Tag, 1);
    EXPECT_EQ(Cell(grid, 5, 2), Engineering(0.5));
}

TEST(StorageRows, EventsJoinTheLastMeasurementAndDoNotCountForTheirMode) {
    StorageRig rig({.type = 131});
    StorageTestWindow* w = rig.form;
    std::deque<MeasurementModeT> modes;
    MeasurementModeT& mode = NewMode(modes, 11);
    MeasurementModeT& other = NewMode(modes, 11);
    auto overall = NewResult(&mode, 1.0);
    // Only the measurement itself gets a wall clock memory. The events are added without one and
    // have to take it over from the measurement.
    overall->wallClock = std::make_shared<WallClockMemoryT>();
    ASSERT_EQ(w->AddToStorage(std::move(overall)), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(w->AddToStorage(NewResult(nullptr, 2.0, 1)), 0);
    // Whatever event number and mode the caller gives.
    ASSERT_EQ(w->AddToStorage(NewResult(&other, 3.0, 7)), 0);
    // The measurement sits in row 1 and three events in rows 2 to 4, so this one lands in row 5 as
    // event 4. The 7 and the other mode passed in are replaced by the running count and by the
    // mode of the measurement.
    const ResultT& fourth = *w->measurementStorage.back();
    EXPECT_EQ(fourth.number, 1);
    EXPECT_EQ(fourth.eventNumber, 4);
    EXPECT_EQ(fourth.mode, &mode);
    // Comparing the shared pointers checks that both results use the same object, not merely equal
    // contents.
    EXPECT_EQ(fourth.wallClock, w->measurementStorage.front()->wallClock);
    EXPECT_EQ(fourth.gridRow, 5);
    EXPECT_EQ(mode.storedCount, 1);
    EXPECT_EQ(other.storedCount, 0);
}

TEST(StorageRows, CellsShowMarksValuesAndRatingsByTheResult) {
    // One result and the texts expected for it. Bit 0 to bit 2 of axisMask stand for X, Y and Z: 7
    // fills columns 2 to 4, while 4 leaves X and Y blank and shows Z alone.
    struct CaseT {
        const char* what;
        std::uint32_t flags;
        bool hidden;
        std::uint8_t axisMask;
        std::vector<std::string> cells; // columns 1 to 6
    };
    const std::string x = Engineering(0.1234), y = Engineering(12.5), z = Engineering(1234.5);
    const std::string total = Engineering(0.75);
    // Column 1 holds the mark, columns 2 to 4 the axes, column 5 the total and column 6 the
    // rating. A result with no flags still gets the "ü" but reads "unbewertet". An event row has
    // an empty mark, and a hidden result loses its total and rating while its axis values stay.
    const std::vector<CaseT> cases = {
        {"plausible, rated good", 0x08, false, 7, {"ü", x, y, z, total, "gut"}},
        {"crest factor note, bad", 0x20 | 0x200, false, 7, {"!", x, y, z, total, "schlecht"}},
        {"event row", 0x20000000 | 0x10, false, 7, {"", x, y, z, total, "akzeptabel"}},
        {"hidden event", 0x20000000, true, 7, {"", x, y, z, "", ""}},
        {"Z only, unrated", 0, false, 4, {"ü", "", "", z, total, "unbewertet"}},
    };
    for (const CaseT& c : cases) {
        // Each case gets a window of its own, so its result takes the placeholder and can be read
        // from row 1.
        StorageRig rig({.type = 160});
        StorageTestWindow* w = rig.form;
        std::deque<MeasurementModeT> modes;
        auto result = NewResult(&NewMode(modes, 3, 0, 0, c.axisMask), 0.75);
        result->flags = c.flags;
        result->hidden = c.hidden;
        result->value[0] = 0.1234;
        result->value[1] = 12.5;
        result->value[2] = 1234.5;
        // Only the first line of the remark may follow the title in column 0; a second line would
        // not belong in a grid cell.
        result->remarks = "Halle 3\nzweite Zeile";
        ASSERT_EQ(w->AddToStorage(std::move(result)), 0);
        // The pointer was moved into the storage, so the title has to be read from the stored
        // entry.
        const ResultT& stored = *w->measurementStorage.back();
        EXPECT_EQ(Cell(w->StringGrid_Storage, 0, 1), (stored.GetTitle() + ": Halle 3").ToUtf8())
            << c.what;
        std::vector<std::string> cells;
        for (int col = 1; col <= 6; ++col)
            cells.push_back(Cell(w->StringGrid_Storage, col, 1));
        EXPECT_EQ(cells, c.cells) << c.what;
    }
}

TEST(StorageRows, BuildingWindowsShowTheRunningMarkDateAndTime) {
    StorageRig rig({.type = 129});
    StorageTestWindow* w = rig.form;
    std::deque<MeasurementModeT> modes;
    auto result = NewResult(&NewMode(modes, 10), 0.75);
    // A date is a count of whole days and a time of day a fraction of one, so the sum holds both.
    // Columns 3 and 4 then show the two parts separately, where other windows show axis values.
    result->time = EncodeDate(2026, 12, 19) + EncodeTime(14, 5, 6, 0);
    result->flags = 0x40000000;
    ASSERT_EQ(w->AddToStorage(std::move(result)), 0);
    EXPECT_EQ(Cell(w->StringGrid_Storage, 2, 1), "L");
    EXPECT_EQ(Cell(w->StringGrid_Storage, 3, 1), "19/12/2026");
    EXPECT_EQ(Cell(w->StringGrid_Storage, 4, 1), "14:05:06");
}

// With one header row the storage takes exactly 100000 results; the
// building-vibration window keeps adding.
TEST(StorageRows, FullStorageRefusesAndChangesNothing) {
    StorageRig rig({.type = 150});
    StorageTestWindow* w = rig.form;
    // Results without a mode and without an event number count as measurements of their own, so
    // the last one carries number 100000. Together with the header that makes 100001 rows.
    for (std::size_t i = 0; i < MultiStorageCapacity; ++i)
        ASSERT_EQ(w->AddToStorage(NewResult(nullptr, 1.0)), 0) << i;
    ASSERT_EQ(w->StringGrid_Storage->RowCount(), 100001);
    EXPECT_EQ(w->measurementStorage.back()->number, 100000);
    // The return value 2 reports the refusal, where 0 means stored. The size and row count checked
    // next show that nothing was added halfway.
    EXPECT_EQ(w->AddToStorage(NewResult(nullptr, 2.0)), 2);
    EXPECT_EQ(w->measurementStorage.size(), MultiStorageCapacity);
    EXPECT_EQ(w->StringGrid_Storage->RowCount(), 100001);

    StorageRig building({.type = 131});
    TStringGrid* grid = building.form->StringGrid_Storage;
    // The full grid is only imitated here: the row count is raised past the 100001 rows of a full
    // storage while the storage itself stays empty. Tag is set to match, since it tells which rows
    // are in use.
    grid->SetRowCount(100002);
    grid->Tag = grid->RowCount();
    EXPECT_EQ(building.form->AddToStorage(NewResult(nullptr, 2.0)), 0);
    EXPECT_EQ(grid->RowCount(), 100003);
}

// A refused transfer says so and stores nothing: the whole-body window's
// grid with its second header row is full at 99999 results, one below the
// count the window tests before the transfer.
TEST(StorageRows, ATransferThatTheFullGridRefusesIsNotReportedAsStored) {
    mode_rig::ModeRig<TForm_Pellam2631> rig(mode_rig::ModeRigOptions(161));
    mode_rig::AssignAll(rig);
    TForm_Pellam2631& w = *rig.form;
    mode_rig::Choose(rig, 13);
    w.measuredTime = 300.0;
    // A first transfer has to succeed. It shows that the window is ready to transfer, so the later
    // refusal can only come from the raised row count.
    ASSERT_TRUE(w.TransferResult());
    const std::size_t stored = w.measurementStorage.size();
    // The grid as the full storage leaves it.
    TStringGrid* grid = w.StringGrid_Storage;
    // With two header rows, 100001 rows mean 99999 results. The storage really holds far fewer, so
    // a test of its size lets the transfer through and the refusal has to come from adding to the
    // grid.
    grid->SetRowCount(100001);
    grid->Tag = grid->RowCount();
    EXPECT_FALSE(w.TransferResult());
    EXPECT_EQ(w.measurementStorage.size(), stored);
    EXPECT_EQ(w.Label_Command->Caption().ToUtf8(),
              "Messwertspeicher ist voll. Die Messwerte koennen nicht uebertragen werden.");
}

// Five measurements, the second with two events.
struct ErasedStorageT {
    // Members are initialised in the order they are declared, so rig and modes must stand before
    // the pointers taken from them. A deque keeps its elements in place when it grows at the end,
    // which keeps mode valid when a test adds further modes.
    StorageRig rig{{.type = 160}};
    std::deque<MeasurementModeT> modes;
    MeasurementModeT* mode = &NewMode(modes, 3);
    StorageTestWindow* w = rig.form;
    TStringGrid* grid = w->StringGrid_Storage;

    // Rows after this: 1 is measurement 1, 2 is measurement 2 with its events in 3 and 4, and 5 to
    // 7 are measurements 3 to 5. The totals are 1, 2, 20, 21, 3, 4 and 5, so each row can be told
    // by its value.
    ErasedStorageT() {
        for (int m = 1; m <= 5; ++m) {
            w->AddToStorage(NewResult(mode, m));
            if (m == 2)
                for (int e = 0; e < 2; ++e)
                    w->AddToStorage(NewResult(nullptr, 20 + e, 1));
        }
    }
    // Events repeat the number of their measurement, so the untouched storage gives 1, 2, 2, 2, 3,
    // 4, 5.
    std::vector<int> Numbers() const {
        std::vector<int> numbers;
        for (const auto& entry : w->measurementStorage)
            numbers.push_back(entry->number);
        return numbers;
    }
    // These are the rows the results remember, not the rows of the grid. With one header row they
    // must run from 1 without a gap, or a result would point at the row of another.
    std::vector<int> Rows() const {
        std::vector<int> rows;
        for (const auto& entry : w->measurementStorage)
            rows.push_back(entry->gridRow);
        return rows;
    }
};

TEST(StorageErase, TheMarkedMeasurementGoesAndLaterOnesMoveUpRenumbered) {
    ErasedStorageT s;
    s.w->SelectLastStorageRow();
    s.grid->SetRow(5); // measurement 3
    s.w->EraseMarkedEntries();
    EXPECT_EQ(s.Numbers(), (std::vector<int>{1, 2, 2, 2, 3, 4}));
    EXPECT_EQ(s.Rows(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(s.grid->RowCount(), 7);
    EXPECT_EQ(Totals(s.grid),
              (std::vector<std::string>{Engineering(1), Engineering(2), Engineering(20),
                                        Engineering(21), Engineering(4), Engineering(5)}));
    // Entry 4 is the former measurement 4, now number 3 in row 5. Its title contains the number,
    // so column 0 has to be written anew; moving the old text up would leave "4. ".
    EXPECT_EQ(Cell(s.grid, 0, 5), s.w->measurementStorage[4]->GetTitle().ToUtf8());
    EXPECT_EQ(s.w->measurementStorage[4]->GetTitle().SubString(1, 3).ToUtf8(), "3. ");
    EXPECT_TRUE(s.w->BitBtn_Save->Enabled());
    EXPECT_EQ(s.mode->storedCount, 4);
    EXPECT_EQ(s.w->cxTreeList_Values->Count(), 4);
    // Seven results were added and one erased, and the counter stands at 1: adding does not count
    // as a change here, and one erase is reported once.
    EXPECT_EQ(s.w->storageChanges, 1);
    EXPECT_EQ(s.w->lastChange, 0);
}

TEST(StorageErase, AMeasurementGoesWithItsEventsAndTheLastRowStaysSelected) {
    ErasedStorageT s;
    s.w->SelectLastStorageRow();
    // Row 2 is the measurement that owns the events in rows 3 and 4. All three rows go, which
    // leaves the totals 1, 3, 4 and 5.
    s.grid->SetRow(2);
    s.w->EraseMarkedEntries();
    EXPECT_EQ(s.Numbers(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Totals(s.grid), (std::vector<std::string>{Engineering(1), Engineering(3),
                                                        Engineering(4), Engineering(5)}));
    // The last row erased: the row above it becomes the selected one.
    s.grid->SetRow(4);
    s.w->EraseMarkedEntries();
    EXPECT_EQ(s.grid->Row(), 3);
    EXPECT_EQ(s.grid->RowCount(), 4);
    EXPECT_EQ(s.grid->Tag, 4);
}

TEST(StorageErase, BelowTheSummaryRowTheRowsMoveUpToTheirOwnRows) {
    StorageRig rig({.type = 160});
    StorageTestWindow* w = rig.form;
    TStringGrid* grid = w->StringGrid_Storage;
    std::deque<MeasurementModeT> modes;
    MeasurementModeT& mode = NewMode(modes, 3);
    w->storageSummaryRow = true;
    grid->SetRowCount(3);
    for (int m = 1; m <= 3; ++m)
        w->AddToStorage(NewResult(&mode, m));
    ASSERT_EQ(grid->RowCount(), 5);
    // The index counts results from 0. Header and summary row come before them, so index 1 is grid
    // row 3.
    w->SelectStorageRow(1); // grid row 3
    ASSERT_EQ(grid->Row(), 3);
    w->EraseMarkedEntries();
    ASSERT_EQ(w->measurementStorage.size(), 2u);
    EXPECT_EQ(w->measurementStorage[1]->gridRow, 3);
    EXPECT_EQ(w->measurementStorage[1]->number, 2);
    EXPECT_EQ(Totals(grid, 2), (std::vector<std::string>{Engineering(1), Engineering(3)}));
    // The mark stays on row 3, and the window must now show the result that moved up into it, not
    // the erased one.
    EXPECT_EQ(w->ShownStorageResult(), w->measurementStorage[1].get());
}

TEST(StorageErase, NothingHappensWithoutARowInUse) {
    ErasedStorageT s;
    // The seven results and their rows are still there. Tag alone says that no row below the
    // header is in use, and that is enough to stop the erase.
    s.grid->Tag = 1;
    s.w->EraseMarkedEntries();
    EXPECT_EQ(s.w->measurementStorage.size(), 7u);
}

TEST(StorageErase, TheOnlyResultErasedEmptiesTheStorage) {
    StorageRig rig({.type = 160});
    StorageTestWindow* w = rig.form;
    std::deque<MeasurementModeT> modes;
    MeasurementModeT& mode = NewMode(modes, 3);
    w->AddToStorage(NewResult(&mode, 1.0));
    w->SelectLastStorageRow();
    w->EraseMarkedEntries();
    EXPECT_TRUE(w->measurementStorage.empty());
    // The last data row is not removed but blanked and kept as the placeholder, so the grid is
    // back at two rows and Tag 0, ready for the next first result.
    EXPECT_EQ(w->StringGrid_Storage->RowCount(), 2);
    EXPECT_EQ(w->StringGrid_Storage->Tag, 0);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(Cell(w->StringGrid_Storage, c, 1), "") << c;
    EXPECT_EQ(mode.storedCount, 0);
    EXPECT_EQ(w->cxTreeList_Values->Count(), 0);
}

TEST(StorageErase, TheEraseButtonTakesEveryBandOfAWindTurbineMeasurement) {
    ErasedStorageT s;
    MeasurementModeT& combined = NewMode(s.modes, 14, 31);
    // The click goes by the current mode of the window. The stored results belong to another mode,
    // and still three measurements are taken at once.
    s.w->currentMode = &combined;
    s.w->SelectLastStorageRow();
    s.grid->SetRow(1);
    // The button is shown first so that the check at the end can see the click hide it.
    s.w->Button_EraseMeasurement->SetVisible(true);
    s.w->Button_EraseMeasurementClick(nullptr);
    // Measurement 1, then 2 with its events, then 3.
    EXPECT_EQ(Totals(s.grid), (std::vector<std::string>{Engineering(4), Engineering(5)}));
    EXPECT_EQ(s.Numbers(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(s.w->Button_EraseMeasurement->Visible());
}

TEST(StorageClear, AllResultsGoAndTheWindowForgetsTheStorageFile) {
    ErasedStorageT s;
    // Each field is set to something other than its cleared value, so that a reset left out of
    // ClearStorage shows up below.
    s.w->storageLoaded = true;
    s.w->currentStorageFileSet = true;
    s.w->storageFilePath = "/tmp/Messung.csv";
    s.w->Edit_CurrentFile->SetText("/tmp/Messung.csv");
    s.w->BitBtn_Save->SetEnabled(true);
    s.w->SelectLastStorageRow();
    s.w->ClearStorage();
    EXPECT_TRUE(s.w->measurementStorage.empty());
    EXPECT_EQ(s.grid->RowCount(), 2);
    EXPECT_EQ(s.grid->Row(), 1);
    EXPECT_EQ(s.grid->Tag, 0);
    EXPECT_EQ(Cell(s.grid, 5, 1), "");
    EXPECT_EQ(s.mode->storedCount, 0);
    EXPECT_EQ(s.w->cxTreeList_Values->Count(), 0);
    EXPECT_EQ(s.w->storageChanges, 1);
    EXPECT_EQ(s.w->headerResets, 1);
    EXPECT_FALSE(s.w->storageLoaded);
    EXPECT_FALSE(s.w->currentStorageFileSet);
    EXPECT_TRUE(s.w->storageFilePath.IsEmpty());
    EXPECT_TRUE(s.w->Edit_CurrentFile->Text().IsEmpty());
    EXPECT_FALSE(s.w->BitBtn_Save->Enabled());
    EXPECT_FALSE(s.w->Button_SaveUnder->Enabled());
    // The menu entry of the storage grid does the same.
    s.w->AddToStorage(NewResult(s.mode, 1.0));
    s.w->MenuItem_EvalAllEvalClear->Click();
    EXPECT_TRUE(s.w->measurementStorage.empty());
}

TEST(StorageRefresh, TheGridIsWrittenAgainFromTheStorage) {
    ErasedStorageT s;
    std::vector<std::vector<std::string>> before;
    for (int r = 0; r < s.grid->RowCount(); ++r) {
        before.emplace_back();
        for (int c = 0; c < 7; ++c)
            before.back().push_back(Cell(s.grid, c, r));
    }
    // Cutting the grid to three rows loses rows 3 to 7, and the stale text spoils a row that
    // remains. The refresh must therefore add rows as well as overwrite existing ones.
    s.grid->SetRowCount(3);
    s.grid->Cells[5][1] = "stale";
    s.w->RefreshStorageGrid();
    // This has to be an ASSERT: with more rows than before, the loop would read past the end of
    // the saved texts.
    ASSERT_EQ(s.grid->RowCount(), static_cast<int>(before.size()));
    for (int r = 0; r < s.grid->RowCount(); ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(Cell(s.grid, c, r), before[r][c]) << c << "," << r;
    EXPECT_EQ(s.Rows(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(s.w->headerResets, 1);
}

TEST(StorageRemark, LeavingTheEditorStoresAChangedRemarkOnly) {
    StorageRig rig({.type = 160});
    StorageTestWindow* w = rig.form;
    std::deque<MeasurementModeT> modes;
    auto result = NewResult(&NewMode(modes, 3), 1.0);
    result->remarks = "Fahrer A\nStrecke 2";
    w->AddToStorage(std::move(result));
    w->SelectLastStorageRow();
    EXPECT_EQ(w->Memo_Comment_Storage->Lines.Count(), 2);
    // Leaving the editor without a change must not enable saving. The remark is stored with "\n"
    // alone, so line ends that differ in the editor may not count as a change.
    w->Memo_Comment_StorageExit(w->Memo_Comment_Storage);
    EXPECT_FALSE(w->BitBtn_Save->Enabled());
    EXPECT_EQ(w->measurementStorage[0]->remarks.ToUtf8(), "Fahrer A\nStrecke 2");

    // The editor text has "\r\n" between its lines, the stored remark must have "\n". The grid
    // cell follows the new first line.
    w->Memo_Comment_Storage->SetText("Fahrer B\r\nStrecke 2");
    w->Memo_Comment_StorageExit(w->Memo_Comment_Storage);
    EXPECT_EQ(w->measurementStorage[0]->remarks.ToUtf8(), "Fahrer B\nStrecke 2");
    EXPECT_EQ(Cell(w->StringGrid_Storage, 0, 1),
              (w->measurementStorage[0]->GetTitle() + ": Fahrer B").ToUtf8());
    EXPECT_TRUE(w->BitBtn_Save->Enabled());
}

} // namespace
