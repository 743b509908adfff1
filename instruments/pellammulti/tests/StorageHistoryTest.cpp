// The list of the last used storage files and the small operations of the
// storage grid: row selection, the first column beside the scroll bar, the
// hint of a clipped cell, the context menu and removing an emptied folder.
#include "StorageRig.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace storage_rig;

// Copies the list into plain strings, so a test can compare it as a whole and a failure prints the
// entries.
std::vector<std::string> Items(const TStringList* strings) {
    std::vector<std::string> items;
    for (int i = 0; i < strings->Count(); ++i)
        items.push_back(strings->Strings(i).ToUtf8());
    return items;
}

// For 3 this gives "/data/Messung_3.dir/Messung_3.csv", which the history box shows as
// "Messung_3".
UnicodeString StoragePath(int n) {
    return "/data/Messung_" + UnicodeString(n) + ".dir/Messung_" + UnicodeString(n) + ".csv";
}

TEST(StorageHistory, NewestFirstAtMostFifteenAndShownByName) {
    StorageRig rig({.type = 160});
    StorageTestWindow* w = rig.form;
    // With true a new path goes to the top. The sixteenth pushes out the oldest, so 16 down to 2
    // remain.
    for (int n = 1; n <= 16; ++n)
        w->AddToHistory(StoragePath(n), true);
    ASSERT_EQ(w->historyList->Count(), 15);
    EXPECT_EQ(w->historyList->Strings(0), StoragePath(16));
    EXPECT_EQ(w->historyList->Strings(14), StoragePath(2));
    std::vector<std::string> shown = Items(w->ComboBox_History->Items());
    ASSERT_EQ(shown.size(), 15u);
    EXPECT_EQ(shown.front(), "Messung_16");
    EXPECT_EQ(shown.back(), "Messung_2");
    EXPECT_EQ(w->ComboBox_History->ItemIndex(), 0);

    // The third entry moves to the top by an exchange, not a rotation.
    w->AddToHistory(StoragePath(14), true);
    // Before the call the list begins 16, 15, 14. Exchanging the first and third entries gives 14,
    // 15, 16; moving 14 up and the others down would give 14, 16, 15.
    EXPECT_EQ(w->historyList->Strings(0), StoragePath(14));
    EXPECT_EQ(w->historyList->Strings(1), StoragePath(15));
    EXPECT_EQ(w->historyList->Strings(2), StoragePath(16));
    EXPECT_EQ(Items(w->ComboBox_History->Items())[2], "Messung_16");
    // A known entry entered behind changes nothing.
    w->AddToHistory(StoragePath(10), false);
    // The order is now 14, 15, 16, 13, 12, 11, 10, so path 10 stands at index 6. It is neither
    // moved to the end nor entered twice.
    EXPECT_EQ(w->historyList->Strings(6), StoragePath(10));
    EXPECT_EQ(w->historyList->Count(), 15);
}

TEST(StorageHistory, AListReadBehindKeepsItsFirstFifteen) {
    StorageRig rig({.type = 160});
    StorageTestWindow* w = rig.form;
    // With false a new path goes to the end, which keeps the order of a list read from top to
    // bottom. Once fifteen are in, paths 16 to 20 are dropped, whereas an entry at the top pushes
    // out the last one.
    for (int n = 1; n <= 20; ++n)
        w->AddToHistory(StoragePath(n), false);
    ASSERT_EQ(w->historyList->Count(), 15);
    EXPECT_EQ(w->historyList->Strings(0), StoragePath(1));
    EXPECT_EQ(w->historyList->Strings(14), StoragePath(15));
    EXPECT_EQ(w->ComboBox_History->Items()->Count(), 15);
}

TEST(StorageHistory, FoldersOfOlderHistoryFilesShowTheirLastPart) {
    StorageRig rig({.type = 160});
    StorageTestWindow* w = rig.form;
    // The shown name must be found with either kind of separator. The first path loses its ".dir",
    // the second the slash at its end, which would otherwise leave an empty name.
    w->AddToHistory("C:\\Messungen\\Messung_1.dir", false);
    w->AddToHistory("/home/x/Projekt/", false);
    EXPECT_EQ(Items(w->ComboBox_History->Items()),
              (std::vector<std::string>{"Messung_1", "Projekt"}));
}

TEST(StorageRowSelection, TheSummaryRowStandsBeforeTheFirstResult) {
    StorageRig rig({.type = 160});
    StorageTestWindow* w = rig.form;
    std::deque<MeasurementModeT> modes;
    MeasurementModeT& mode = NewMode(modes, 3);
    for (int i = 0; i < 3; ++i)
        w->AddToStorage(NewResult(&mode, 1.0 + i));
    // One header row stands before the results, so index 1 is grid row 2. The focus moves to the
    // result along with the row.
    w->SelectStorageRow(1);
    EXPECT_EQ(w->StringGrid_Storage->Row(), 2);
    EXPECT_EQ(w->focused, w->measurementStorage[1].get());
    // Only the flag and the row count change; the results are not placed again. This checks the
    // offset alone: with two rows before the results, index 0 is now grid row 2.
    w->storageSummaryRow = true;
    w->StringGrid_Storage->SetRowCount(5);
    w->SelectStorageRow(0);
    EXPECT_EQ(w->StringGrid_Storage->Row(), 2);
    // A negative index is ignored and the marked row stays.
    w->SelectStorageRow(-1);
    EXPECT_EQ(w->StringGrid_Storage->Row(), 2);
}

TEST(StorageGridColumn, TheFirstColumnGivesWayToTheScrollBarAndGetsItBack) {
    StorageRig rig({.type = 160});
    StorageTestWindow* w = rig.form;
    TStringGrid* grid = w->StringGrid_Storage;
    const int width = grid->ColWidths[0];
    // Each row takes its height and one pixel of grid line. With a client height of 201 and a row
    // height of 24, for example, 200 / 25 gives 8 rows that fit.
    const int fitting = (grid->ClientHeight() - 1) / (grid->DefaultRowHeight() + 1);
    // The header is one of the fitting rows and the first result takes the placeholder. One result
    // fewer than rows that fit therefore fills the grid exactly, and the column keeps its width.
    for (int i = 0; i < fitting - 1; ++i)
        w->AddToStorage(NewResult(nullptr, 1.0));
    EXPECT_EQ(grid->RowCount(), fitting);
    EXPECT_EQ(grid->ColWidths[0], width);
    w->AddToStorage(NewResult(nullptr, 1.0));
    EXPECT_EQ(grid->ColWidths[0], width - 17);
    // A further row must not narrow the column again: the 17 pixels are taken once and given back
    // when the rows fit again.
    w->AddToStorage(NewResult(nullptr, 1.0));
    EXPECT_EQ(grid->ColWidths[0], width - 17);
    w->ClearStorage();
    EXPECT_EQ(grid->ColWidths[0], width);
}

TEST(StorageGridHint, AClippedCellShowsItsTextAsHint) {
    StorageRig rig({.type = 160});
    StorageTestWindow* w = rig.form;
    std::deque<MeasurementModeT> modes;
    auto result = NewResult(&NewMode(modes, 3), 1.0);
    result->remarks = "Ein sehr langer Kommentar zu dieser Messung, der nicht in die Spalte passt";
    w->AddToStorage(std::move(result));
    TStringGrid* grid = w->StringGrid_Storage;
    // CellRect takes the column first, then the row. The mouse is placed five pixels inside the
    // cell, clear of its borders.
    const TRect name = grid->CellRect(0, 1);
    w->StringGrid_StorageMouseMove(grid, TShiftState{}, name.Left + 5, name.Top + 5);
    EXPECT_TRUE(grid->ShowHint);
    EXPECT_EQ(grid->Hint, grid->Cells[0][1]);
    const TRect total = grid->CellRect(5, 1);
    // The short total fits its cell, so the hint left on by the cell before has to be switched
    // off.
    w->StringGrid_StorageMouseMove(grid, TShiftState{}, total.Left + 5, total.Top + 5);
    EXPECT_FALSE(grid->ShowHint);
}

TEST(StorageGridMenu, TheMenuOffersErasingTheMarkedRowOrAll) {
    StorageRig rig({.type = 160});
    StorageTestWindow* w = rig.form;
    TStringGrid* grid = w->StringGrid_Storage;
    bool handled = false;
    // An empty storage opens no menu.
    w->MenuItem_EvalAllEvalClear->Visible = false;
    w->StringGrid_StorageContextPopup(grid, TPoint{5, 30}, handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(w->MenuItem_EvalAllEvalClear->Visible);

    std::deque<MeasurementModeT> modes;
    MeasurementModeT& mode = NewMode(modes, 3);
    for (int i = 0; i < 2; ++i)
        w->AddToStorage(NewResult(&mode, 1.0 + i));
    const TRect second = grid->CellRect(2, 2);
    // The click itself marks the row under the mouse, and the erase entry then works on that row.
    // The second result goes and the one with total 1.0 stays.
    w->StorageGridPopup(grid, TPoint{second.Left + 2, second.Top + 2});
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_TRUE(w->MenuItem_EvalMarkedClear->Visible);
    EXPECT_TRUE(w->MenuItem_EvalAllEvalClear->Visible);
    EXPECT_FALSE(w->MenuItem_EvalClear->Visible);
    EXPECT_FALSE(w->MenuItem_EvalPrint->Visible);
    w->MenuItem_EvalMarkedClear->Click();
    ASSERT_EQ(w->measurementStorage.size(), 1u);
    EXPECT_EQ(w->measurementStorage[0]->total, 1.0);

    // On the title row only erasing all is offered.
    w->StorageGridPopup(grid, TPoint{2, 2});
    EXPECT_FALSE(w->MenuItem_EvalMarkedClear->Visible);
    EXPECT_TRUE(w->MenuItem_EvalAllEvalClear->Visible);
}

TEST(StorageFolder, AnEmptiedStorageTakesItsFileAndFolderAlong) {
    TempDirT temp;
    StorageRig rig({.type = 160});
    StorageTestWindow* w = rig.form;
    const std::filesystem::path folder = std::filesystem::path(temp.path()) / "Messung_1";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "Messung_1.csv";
    // The stream is a temporary and closes at the end of the statement, so the file is complete on
    // disk before the window works with it.
    std::ofstream(file) << "x\n";
    w->storageFolder = UnicodeString::FromUtf8(folder.string() + "/");
    w->currentStorageFile = UnicodeString::FromUtf8(file.string());
    w->storageHadResults = true;

    w->AddToStorage(NewResult(nullptr, 1.0));
    EXPECT_EQ(w->DeleteStorageFolder(), 0);
    // The storage still holds a result: the file is saved again and stays.
    EXPECT_EQ(ReadFileBytes(file.string()).substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_TRUE(w->storageHadResults);

    // Emptied: the file goes; a folder that still holds other files stays.
    w->ClearStorage();
    // The file and folder remembered by the window must outlive ClearStorage, because the deletion
    // that follows finds them through these fields. A folder that has to stay is no failure, the
    // result is still 0.
    std::ofstream(folder / "Event_1.dat") << "x\n";
    EXPECT_EQ(w->DeleteStorageFolder(), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(folder));
    EXPECT_FALSE(w->storageHadResults);

    std::filesystem::remove(folder / "Event_1.dat");
    // The storage file is already gone and storageHadResults is false, yet the call must still
    // remove the folder now that it is empty.
    EXPECT_EQ(w->DeleteStorageFolder(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace
