/*
 * Decides how the daily exposure and the seat-over-floor total appear in the whole-body and
 * hand-arm windows. ComputeTotalValue forms the total and notes in SeatTotalFormed whether it
 * exists, and RateTotalValue relies on that note, so the total has to be computed first. The
 * storage header is driven by HasOtherRows and HasSeatRows, which must always describe the rows
 * the grid really has, because SetStorageGridColumns moves rows only when they change. Both
 * windows share one function for the report bar.
 */
#include "PellamModeExposure.h"

#include "Frame_Config_MemoChoice.h"
#include "MultiText.h"
#include "Pellam2631Form.h"
#include "Pellam5349Form.h"
#include "PellamMultiForm.h"

#include <cmath>

namespace mode_exposure {

// Puts the bar into one of three states: printable, nothing marked, or a marked day without
// activities. The template choice and print button are switched before the label is looked at, so
// they follow the text even without a label.
void ShowMarkedExposureState(TForm_PellamMulti& window, const UnicodeString& text,
                             const char* noneText) {
    TLabel* label = window.Label_UseReport;
    const bool printable = !text.IsEmpty() && text != "empty";
    if (window.ComboBox_ReportTree2)
        window.ComboBox_ReportTree2->SetEnabled(printable);
    if (window.BitBtn_Print_Evaluation)
        window.BitBtn_Print_Evaluation->SetEnabled(printable);
    if (!label)
        return;
    // The label reaches from its left edge to the template choice, so the
    // right-aligned text ends next to it.
    label->SetAutoSize(false);
    const int left = label->Left();
    int width = label->Width();
    // Left values can be compared only between controls with the same parent; otherwise the label
    // keeps its width. With the choice at 300 and the label at 10, the width is 300 - 4 - 10 =
    // 286.
    if (window.ComboBox_ReportTree2 && window.ComboBox_ReportTree2->Parent() == label->Parent() &&
        window.ComboBox_ReportTree2->Left() - 4 > left)
        width = window.ComboBox_ReportTree2->Left() - 4 - left;
    if (printable) {
        label->SetBounds(left, 18, width, 15);
        label->Alignment = taRightJustify;
        label->WordWrap = false;
        label->SetCaption(MultiTr("Bericht fuer markierte Tagesbelastung drucken, mit Vorlage: "));
        return;
    }
    // The hints are longer than one line, so the label starts higher, is about twice as tall and
    // wraps.
    label->SetBounds(left, 9, width, 29);
    label->Alignment = taLeftJustify;
    label->WordWrap = true;
    label->SetCaption(
        text.IsEmpty()
            ? MultiTr(noneText)
            : MultiTr(
                  "Die markierte Tagesbelastung darf fuer einen Berichsdruck nicht leer sein."));
}

// A floor of 0.2 and a seat of 0.3 give 1.5. The test is written as "not greater", so a NaN floor
// value is refused as well, as is a floor of exactly SeatFloorMinimum.
bool SeatTotal(double floorValue, double seatValue, double& total) {
    // The ratio needs a floor value; below this it would be noise over
    // noise, or a division by zero.
    if (!(floorValue > SeatFloorMinimum)) {
        total = 0.0;
        return false;
    }
    total = seatValue / floorValue;
    return true;
}

// Copies texts and attached objects together, so a row keeps its object when it moves. A first row
// out of range leaves the grid unchanged.
void ShiftGridRows(TStringGrid& grid, int first, bool up) {
    const int columns = grid.ColCount();
    const int rows = grid.RowCount();
    auto copyRow = [&](int from, int to) {
        for (int c = 0; c < columns; ++c) {
            grid.Cells[c][to] = grid.Cells[c][from];
            grid.Objects[c][to] = grid.Objects[c][from];
        }
    };
    if (up) {
        if (first < 1 || first > rows)
            return;
        // Runs upwards so that each row is read before it is overwritten. With 4 rows and first 2,
        // row 2 goes to 1 and row 3 to 2, and 3 rows remain.
        for (int r = first; r < rows; ++r)
            copyRow(r, r - 1);
        if (rows > 1)
            grid.SetRowCount(rows - 1);
        return;
    }
    if (first < 0 || first > rows)
        return;
    grid.SetRowCount(rows + 1);
    // Runs from the bottom for the same reason. With 3 rows and first 1, row 2 goes to 3 and row 1
    // to 2.
    for (int r = rows; r > first; --r)
        copyRow(r - 1, r);
}

} // namespace mode_exposure

// ------------------------------------------------------- whole-body window

namespace {

// Total-value kind of the seat-over-floor mode.
constexpr int kSeatTotalKind = 2;
// Sensor place of the seat-over-floor mode.
constexpr int kSeatPlace = 7;

bool IsSeatMode(const MeasurementModeT* mode) {
    return mode && mode->place == kSeatPlace;
}

} // namespace

void TForm_Pellam2631::ComputeTotalValue() {
    // Set again on each call, so a ratio that failed earlier does not suppress the rating of a
    // later mode.
    SeatTotalFormed = true;
    if (!currentMode || currentMode->totalKind != kSeatTotalKind) {
        TForm_PellamMulti::ComputeTotalValue();
        return;
    }
    // X measures the floor, Y the seat.
    SeatTotalFormed = mode_exposure::SeatTotal(AxisValue(0), AxisValue(1), totalValue);
    // Keeps the first band total equal to the shown total, also when it is 0 for lack of a floor
    // value.
    bandTotals[0] = totalValue;
}

// The order of the tests matters: standard 7 is rated per axis before the seat place is
// considered, and the remaining modes go to the common rating.
int TForm_Pellam2631::RateTotalValue() {
    if (!currentMode)
        return ratingNone;
    // The occupational ordinance rates the daily exposure per axis.
    if (currentMode->standard == 7)
        return RateDailyExposure(currentMode, healthEstimateSeconds, AxisValue(0), AxisValue(1),
                                 AxisValue(2));
    if (!IsSeatMode(currentMode))
        return TForm_PellamModeT<Pellam2631Channel>::RateTotalValue();
    // The total is 0 in this case and would otherwise be compared with the bounds like a measured
    // value.
    if (!SeatTotalFormed)
        return ratingNone;
    const double limit = static_cast<double>(GetLimitValue(3));
    const double warning = static_cast<double>(GetLimitValue(2));
    // With a limit of 2.0 and a warning of 75 percent the bounds are 1.5 and 2.0.
    return RateByTwoBounds(totalValue, limit * warning, limit);
}

// Only 2 asks for the warning; any other number returns the limit. Without the frame or either
// field both are 0.
long double TForm_Pellam2631::GetLimitValue(int which) {
    TFrame_Config_MemoChoice* frame = Frame_Config_MemoChoice;
    if (!frame || !frame->VrNumEdit_Limit || !frame->VrNumEdit_Warning)
        return 0;
    // The warning threshold as a fraction of the limit.
    if (which == 2)
        return frame->VrNumEdit_Warning->Value() / 100.0L;
    return frame->VrNumEdit_Limit->Value();
}

long double TForm_Pellam2631::GetBandLimitValue(int /*bandKey*/, int /*which*/) {
    return 0;
}

// Walks the nodes in tree order and returns the first match, or null. The pointer is the node's
// own data, not a copy.
MeasurementModeT* TForm_Pellam2631::FindModeNode(const UnicodeString& shortName,
                                                 const MeasurementModeT& stored) {
    // Several whole-body modes share a name: the weightings and k-factors
    // tell them apart.
    for (TTreeNode* node = TreeView_Choice->Items()->GetFirstNode(); node; node = node->GetNext()) {
        auto* entry = static_cast<MeasurementModeT*>(node->Data());
        if (!entry)
            continue;
        // The k-factors are compared with a tolerance, so a stored value with a small rounding
        // difference still finds its mode.
        bool same = true;
        for (int a = 0; a < 3 && same; ++a)
            same = entry->weightType[a] == stored.weightType[a] &&
                   std::fabs(entry->kFactor[a] - stored.kFactor[a]) <= 0.0001;
        if (same && entry->GetShortName() == shortName)
            return entry;
    }
    return nullptr;
}

// Describes a table with the single ordinary header. The grid itself is not touched here.
void TForm_Pellam2631::ResetEvaluationState() {
    HasOtherRows = true;
    HasSeatRows = false;
    storageSummaryRow = false;
}

// Compares the kinds of measurement now stored with the kinds the header was built for, inserts or
// removes the second header row, and then writes the titles anew.
void TForm_Pellam2631::SetStorageGridColumns() {
    bool seatSeen = false;
    bool otherSeen = false;
    for (const auto& result : measurementStorage) {
        if (IsSeatMode(result->mode))
            seatSeen = true;
        else
            otherSeen = true;
    }
    // An empty storage gets the ordinary header.
    if (!seatSeen)
        otherSeen = true;

    // One header row for one kind of measurement, two for both; going from
    // one kind to the other keeps one.
    const bool changes = (seatSeen != HasSeatRows) != (otherSeen != HasOtherRows);
    // The old flags are needed for the comparison above, so they are replaced only afterwards.
    HasSeatRows = seatSeen;
    HasOtherRows = otherSeen;
    TStringGrid& grid = *StringGrid_Storage;
    if (changes) {
        const bool twoRows = seatSeen && otherSeen;
        // Going to two headers opens a gap at row 1; going back to one lets row 2 overwrite row 1.
        mode_exposure::ShiftGridRows(grid, twoRows ? 1 : 2, !twoRows);
        // The stored results remember their grid row and have to move with it, or they would point
        // at a neighbour's row.
        for (const auto& result : measurementStorage)
            result->gridRow += twoRows ? 1 : -1;
    }

    storageSummaryRow = false;
    const UnicodeString seatTitle = MultiTr("Messverfahren") + " " + MultiTr("SEAT-Wert");
    auto writeHeader = [&](int row, const UnicodeString(&texts)[7]) {
        for (int c = 0; c < 7; ++c)
            grid.Cells[c][row] = texts[c];
    };
    if (HasOtherRows) {
        const UnicodeString texts[7] = {MultiTr("Messverfahren"), "",
                                        MultiTr("X-Wert"),        MultiTr("Y-Wert"),
                                        MultiTr("Z-Wert"),        MultiTr("Gesamt"),
                                        MultiTr("Bewertung")};
        writeHeader(0, texts);
    }
    if (HasSeatRows) {
        const bool both = HasOtherRows;
        // With both headers the total and rating cells stay blank, since the row above already
        // names those columns.
        const UnicodeString texts[7] = {seatTitle,
                                        "",
                                        MultiTr("Z1-Wert"),
                                        MultiTr("Z2-Wert"),
                                        "",
                                        both ? UnicodeString() : MultiTr("Gesamt"),
                                        both ? UnicodeString() : MultiTr("Bewertung")};
        writeHeader(both ? 1 : 0, texts);
        storageSummaryRow = both;
    }
}

void TForm_Pellam2631::PrintMarkedExposure(const UnicodeString& text) {
    mode_exposure::ShowMarkedExposureState(
        *this, text,
        "Fuer einen Berichtsdruck Tagesbelastung, Taetigkeit oder Gesamtwert markieren. ");
}

// ------------------------------------------------------- hand-arm window

void TForm_Pellam5349::PrintMarkedExposure(const UnicodeString& text) {
    mode_exposure::ShowMarkedExposureState(
        *this, text,
        "Fuer einen Berichtsdruck Tagesbelastung, Taetigkeit, Handgriff oder Gesamtwert "
        "markieren.");
}
