// The measurement storage of the common window: the owned queue of finished
// results, their numbering, and the storage grid that shows one row per
// stored result. Store position i is grid row H + i, H being the header rows.
//
// The grid's Tag counts the rows in use: 0 while the storage is empty, 1 when
// a row is current before any was shown, otherwise the row count.
#include "PellamMultiForm.h"

#include "DateUtils.h"
#include "SysUtils.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The building-vibration window stores without a limit; the others refuse a
// result while the grid has more rows than the storage holds results.
constexpr int StorageGridRowLimit = static_cast<int>(MultiStorageCapacity);

// The catalogue entries are the mode tree's own, not constants; the results
// only look at them through a const pointer.
MeasurementModeT* CountedMode(const ResultT& result) {
    return const_cast<MeasurementModeT*>(result.mode);
}

// The remark editor separates lines by CR LF; remarks keep LF alone.
UnicodeString RemarkOfEditorText(const UnicodeString& text) {
    UnicodeString remark;
    for (int i = 1; i <= text.Length(); ++i)
        if (!(text[i] == u'\r' && i < text.Length() && text[i + 1] == u'\n'))
            remark += UnicodeString(text[i], 1);
    return remark;
}

} // namespace

int TForm_PellamMulti::AddToStorage(const ResultT& result) {
    return AddToStorage(std::make_unique<ResultT>(result));
}

int TForm_PellamMulti::AddToStorage(std::unique_ptr<ResultT> result) {
    if (!result)
        return 5;
    TStringGrid* grid = StringGrid_Storage;
    const int headerRows = StorageHeaderRows();
    if (!IsDin4150() && grid->RowCount() > StorageGridRowLimit)
        return 2;
    // The empty storage's placeholder row takes the first result.
    const bool placeholder = grid->RowCount() <= headerRows + 1 && grid->Tag < 1;
    const int row = placeholder ? grid->RowCount() - 1 : grid->RowCount();

    ResultT* added = result.get();
    added->gridRow = row;
    if (added->eventNumber != 0 && !measurementStorage.empty()) {
        // An event belongs to the last stored measurement, whatever number
        // the caller gave it.
        const ResultT& last = *measurementStorage.back();
        added->number = last.number;
        added->eventNumber = last.eventNumber + 1;
        added->mode = last.mode;
        added->wallClock = last.wallClock;
    } else if (!measurementStorage.empty()) {
        added->number = measurementStorage.back()->number + 1;
    } else {
        added->number = 1;
    }
    measurementStorage.push_back(std::move(result));

    if (grid->RowCount() > headerRows + 1 || grid->Tag > 0) {
        grid->SetRowCount(grid->RowCount() + 1);
        AdjustStorageGridColumn();
    }
    FillStorageRow(added);
    grid->Tag = grid->Tag >= grid->RowCount() - 1 ? grid->RowCount() : 1;

    if (added->eventNumber == 0) {
        if (MeasurementModeT* mode = CountedMode(*added)) {
            ++mode->storedCount;
            ShowModeDescription(mode);
        }
        AddToEvaluationTree(added);
    }
    if (!IsDin4150() && storageLoaded) {
        // A wind-turbine measurement of standard 14 spans 2 entries, 3 with
        // the gearbox.
        std::size_t perMeasurement = 1;
        if (IsVdi3834() && currentMode && currentMode->standard == 14)
            perMeasurement = currentMode->assessment == 31 ? 3 : 2;
        if (measurementStorage.size() > perMeasurement)
            BitBtn_Save->SetEnabled(true);
    }
    Button_SaveUnder->SetEnabled(true);
    return 0;
}

void TForm_PellamMulti::FillStorageRow(ResultT* entry) {
    SetStorageGridColumns();
    TStringGrid* grid = StringGrid_Storage;
    if (grid->Tag < 1 && grid->Row() > 0)
        grid->Tag = 1;
    if (!entry)
        return;
    const int row = entry->gridRow;
    if (row < 1 || row >= grid->RowCount())
        return;
    grid->Cells[0][row] = entry->GetRemarkLine();
    if (entry->flags & resultEvent)
        grid->Cells[1][row] = UnicodeString();
    else if (entry->flags & resultNoteMask)
        grid->Cells[1][row] = "!";
    else
        grid->Cells[1][row] = u"\u00fc"; // a check mark in the symbol font
    if (IsDin4150()) {
        grid->Cells[2][row] = (entry->flags & resultRunning) ? MultiTr("L") : UnicodeString();
        grid->Cells[3][row] = DateToStr(entry->time, UserFormatSettings());
        grid->Cells[4][row] = TimeToStr(entry->time, UserFormatSettings());
    } else {
        for (int axis = 0; axis < 3; ++axis) {
            const bool measured = !entry->mode || (entry->mode->axisMask & (1u << axis));
            grid->Cells[2 + axis][row] =
                measured ? EngineeringText(entry->value[axis]) : UnicodeString();
        }
    }
    grid->Cells[5][row] = entry->hidden ? UnicodeString() : EngineeringText(entry->total);
    grid->Cells[6][row] = entry->hidden ? UnicodeString() : RatingText(*entry);
    if (grid->Tag > 1 && row == grid->Row())
        StringGrid_StorageClick(TabSheet_Measurement);
    // The building-vibration overall row sums up its events.
    if (IsDin4150())
        FillOverallRow(grid);
    grid->Repaint();
}

void TForm_PellamMulti::ClearStorage() {
    ResetEvaluationState();
    TStringGrid* grid = StringGrid_Storage;
    grid->Tag = 0;
    grid->SetRowCount(2);
    grid->SetRow(1);
    for (int c = 0; c < grid->ColCount(); ++c)
        grid->Cells[c][1] = UnicodeString();
    AdjustStorageGridColumn();
    StringGrid_StorageClick(nullptr);
    // Newest first, so that each result's rows are the last of their lists,
    // and each mode's description once: a store of 100000 results empties in
    // one pass.
    std::vector<MeasurementModeT*> counted;
    for (auto entry = measurementStorage.rbegin(); entry != measurementStorage.rend(); ++entry) {
        if ((*entry)->eventNumber != 0)
            continue;
        if (MeasurementModeT* mode = CountedMode(**entry)) {
            --mode->storedCount;
            if (std::find(counted.begin(), counted.end(), mode) == counted.end())
                counted.push_back(mode);
        }
        RemoveFromEvaluationTree(entry->get());
    }
    for (auto mode = counted.rbegin(); mode != counted.rend(); ++mode)
        ShowModeDescription(*mode);
    measurementStorage.clear();
    // An emptied table shows the header of no particular kind again.
    SetStorageGridColumns();
    StorageChanged(0);
    currentStorageFileSet = false;
    storageLoaded = false;
    BitBtn_Save->SetEnabled(false);
    Button_SaveUnder->SetEnabled(false);
    Edit_CurrentFile->SetText(UnicodeString());
    storageFilePath = UnicodeString();
}

void TForm_PellamMulti::EraseMarkedEntries() {
    TStringGrid* grid = StringGrid_Storage;
    if (grid->Tag <= 1)
        return;
    const int headerRows = StorageHeaderRows();
    const int selected = grid->Row();
    if (grid->RowCount() > headerRows + 1 && selected >= headerRows) {
        const auto first = static_cast<std::size_t>(selected - headerRows);
        if (first >= measurementStorage.size())
            return;
        ResultT* marked = measurementStorage[first].get();
        // Only measurements count for their mode; the events that follow go
        // with them.
        if (marked->eventNumber == 0) {
            if (MeasurementModeT* mode = CountedMode(*marked)) {
                --mode->storedCount;
                ShowModeDescription(mode);
            }
        }
        RemoveFromEvaluationTree(marked);
        std::size_t last = first + 1;
        while (last < measurementStorage.size() &&
               measurementStorage[last]->number == marked->number)
            ++last;
        const int n = static_cast<int>(last - first);
        measurementStorage.erase(measurementStorage.begin() + static_cast<std::ptrdiff_t>(first),
                                 measurementStorage.begin() + static_cast<std::ptrdiff_t>(last));
        const int rows = grid->RowCount();
        for (int r = selected; r <= rows - n - 1; ++r) {
            for (int c = 0; c < grid->ColCount(); ++c)
                grid->Cells[c][r] = grid->Cells[c][r + n];
            const auto position = static_cast<std::size_t>(r - headerRows);
            if (position < measurementStorage.size()) {
                ResultT& moved = *measurementStorage[position];
                --moved.number;
                moved.gridRow = r;
                grid->Cells[0][r] = moved.GetRemarkLine();
            }
        }
        BitBtn_Save->SetEnabled(true);
        if (!measurementStorage.empty()) {
            const int lastRow = rows - n - 1;
            if (lastRow < selected)
                grid->SetRow(lastRow <= 0 ? headerRows : lastRow);
            grid->SetRowCount(rows - n);
            grid->Tag = std::max<std::intptr_t>(grid->Tag - n, 0);
            StorageChanged(0);
            AdjustStorageGridColumn();
            SetStorageGridColumns();
            StringGrid_StorageClick(nullptr);
            return;
        }
    }
    ClearStorage();
}

void TForm_PellamMulti::RefreshStorageGrid() {
    ResetEvaluationState();
    TStringGrid* grid = StringGrid_Storage;
    grid->Tag = 0;
    grid->SetRowCount(2);
    for (int c = 0; c < grid->ColCount(); ++c)
        grid->Cells[c][1] = UnicodeString();
    for (const std::unique_ptr<ResultT>& entry : measurementStorage) {
        const int headerRows = StorageHeaderRows();
        const bool placeholder = grid->RowCount() <= headerRows + 1 && grid->Tag < 1;
        entry->gridRow = placeholder ? grid->RowCount() - 1 : grid->RowCount();
        if (!placeholder)
            grid->SetRowCount(grid->RowCount() + 1);
        FillStorageRow(entry.get());
        grid->Tag = grid->Tag >= grid->RowCount() - 1 ? grid->RowCount() : 1;
    }
    AdjustStorageGridColumn();
    StringGrid_StorageClick(nullptr);
}

void TForm_PellamMulti::Button_EraseMeasurementClick(TObject* /*Sender*/) {
    // A wind-turbine measurement of standard 14 stored one entry per band.
    int steps = 1;
    if (currentMode && currentMode->standard == 14)
        steps = currentMode->assessment == 31 ? 3 : 2;
    for (int i = 0; i < steps; ++i)
        EraseMarkedEntries();
    DeleteStorageFolder();
    Button_EraseMeasurement->SetVisible(false);
    ChooseMeasurement(0);
}

void TForm_PellamMulti::Memo_Comment_StorageExit(TObject* /*Sender*/) {
    TStringGrid* grid = StringGrid_Storage;
    int row = grid->Row();
    if (row >= grid->Tag)
        row = 0;
    const int headerRows = StorageHeaderRows();
    if (row < headerRows)
        return;
    const auto position = static_cast<std::size_t>(row - headerRows);
    if (position >= measurementStorage.size())
        return;
    ResultT& entry = *measurementStorage[position];
    const UnicodeString text = RemarkOfEditorText(Memo_Comment_Storage->Text());
    if (text == entry.remarks)
        return;
    entry.remarks = text;
    grid->Cells[0][row] = entry.GetRemarkLine();
    MarkEventChanged(static_cast<unsigned>(position), 1);
    evaluationTree.Recompute();
    BitBtn_Save->SetEnabled(true);
}

void TForm_PellamMulti::StringGrid_StorageContextPopup(TObject* Sender, TPoint MousePos,
                                                       bool& Handled) {
    Handled = true;
    StorageGridPopup(dynamic_cast<TControl*>(Sender), MousePos);
}
