// The small operations around the storage grid: the list of the last used
// storage files, selecting rows, the first column's width beside the scroll
// bar, hints for clipped cells, the grid's context menu and removing an
// emptied storage folder.
#include "PellamMultiForm.h"

#include "GridCellHint.h"
#include "SysUtils.h"

#include <filesystem>
#include <system_error>

namespace {

// The history keeps this many entries, newest first.
constexpr int HistoryLength = 15;
// The vertical scroll bar takes this much of the first column.
constexpr int ScrollBarWidth = 17;

} // namespace

void TForm_PellamMulti::AddToHistory(const UnicodeString& path, bool toFront) {
    if (!historyList)
        historyList = std::make_unique<TStringList>();
    TListItems* items = ComboBox_History->Items();
    const int known = historyList->IndexOf(path);
    if (known < 0) {
        if (historyList->Count() >= HistoryLength) {
            // A list read from the file keeps its first entries.
            if (!toFront)
                return;
            historyList->Delete(historyList->Count() - 1);
            if (items->Count() > 0)
                items->Delete(items->Count() - 1);
        }
        const UnicodeString name = ExtractFileName(ExcludeTrailingPathDelimiter(path));
        if (name.IsEmpty())
            return;
        const UnicodeString shown = ChangeFileExt(name, UnicodeString());
        if (toFront) {
            historyList->Insert(0, path);
            items->Insert(0, shown);
        } else {
            historyList->Add(path);
            items->Add(shown);
        }
    } else if (known > 0 && toFront) {
        // An exchange, not a rotation: the former first entry takes the
        // place of the chosen one.
        historyList->Exchange(0, known);
        if (known < items->Count())
            items->Exchange(0, known);
    }
    if (toFront)
        ComboBox_History->SetItemIndex(0);
}

void TForm_PellamMulti::SelectStorageRow(int index) {
    const int summary = storageSummaryRow ? 1 : 0;
    if (index < 0 || index - summary >= static_cast<int>(measurementStorage.size()))
        return;
    TStringGrid* grid = StringGrid_Storage;
    const int target = index + summary + 1;
    if (target >= grid->RowCount())
        return;
    grid->Tag = grid->RowCount();
    if (target != grid->Row())
        grid->SetRow(target);
    // Setting the row from code raises no click here.
    StringGrid_StorageClick(grid);
}

void TForm_PellamMulti::SelectLastStorageRow() {
    TStringGrid* grid = StringGrid_Storage;
    grid->Tag = grid->RowCount();
    grid->SetRow(grid->RowCount() - 1);
    StringGrid_StorageClick(grid);
}

void TForm_PellamMulti::AdjustStorageGridColumn() {
    TStringGrid* grid = StringGrid_Storage;
    const int needed =
        grid->GridLineWidth + (grid->DefaultRowHeight() + grid->GridLineWidth) * grid->RowCount();
    if (grid->ClientHeight() < needed && !firstColumnNarrowed) {
        grid->ColWidths[0] = grid->ColWidths[0] - ScrollBarWidth;
        firstColumnNarrowed = true;
    } else if (grid->ClientHeight() >= needed && firstColumnNarrowed) {
        grid->ColWidths[0] = grid->ColWidths[0] + ScrollBarWidth;
        firstColumnNarrowed = false;
    }
}

void TForm_PellamMulti::StringGrid_StorageMouseMove(TObject* /*Sender*/, TShiftState /*Shift*/,
                                                    int X, int Y) {
    ShowClippedCellHint(StringGrid_Storage, X, Y);
}

void TForm_PellamMulti::StorageGridPopup(TControl* control, TPoint point) {
    if (measurementStorage.empty())
        return;
    TStringGrid* grid = StringGrid_Storage;
    int col = -1;
    int row = -1;
    grid->MouseToCell(point.X, point.Y, col, row);
    const bool dataRow = row > 0;
    if (dataRow) {
        if (row != grid->Row())
            grid->SetRow(row);
        StringGrid_StorageClick(grid);
    }
    HideEvaluationMenuItems();
    int marked = storageSummaryRow ? grid->Row() - 1 : grid->Row();
    if (grid->Tag <= 1)
        marked = 0;
    MenuItem_EvalMarkedClear->Visible = dataRow && marked > 0;
    MenuItem_EvalAllEvalClear->Visible = true;
    const TPoint screen = (control ? control : grid)->ClientToScreen(point);
    PopupMenu_EvalTree->Popup(screen.X, screen.Y);
}

int TForm_PellamMulti::DeleteStorageFolder() {
    // The storage file follows the erase first.
    Button_ProtocolClick(nullptr);
    // The mode window says what counts as empty (a lone overall result in
    // the building-vibration window).
    if (IsStorageEmpty()) {
        if (!currentStorageFile.IsEmpty())
            DeleteFile(currentStorageFile);
        // Only an empty folder goes; one that still holds files stays.
        std::error_code ec;
        if (!storageFolder.IsEmpty())
            std::filesystem::remove(NativePath(ExcludeTrailingPathDelimiter(storageFolder)), ec);
        storageHadResults = false;
    }
    return 0;
}
