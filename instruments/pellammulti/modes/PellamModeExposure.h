// The daily exposure evaluation as the whole-body and hand-arm windows take
// part in it: the report bar under the evaluation tree, the seat-over-floor
// total and the two-part header of the whole-body storage table.
#pragma once

#include "UnicodeString.h"

class TForm_PellamMulti;
class TStringGrid;

namespace mode_exposure {

// The report bar for the marked evaluation entry: text is empty (nothing
// marked), "empty" (a day without activities) or the entry's description.
// noneText is the window's hint for the unmarked case.
void ShowMarkedExposureState(TForm_PellamMulti& window, const UnicodeString& text,
                             const char* noneText);

// The floor below which the seat-over-floor ratio is not formed.
constexpr double SeatFloorMinimum = 1e-10;

// Seat over floor; false (and total 0) when the floor value is too small
// for a ratio.
bool SeatTotal(double floorValue, double seatValue, double& total);

// Moves the rows from first on by one: up (the row before first is
// overwritten, the table loses its last row) or down (a row is added, the
// row first is left as it was).
void ShiftGridRows(TStringGrid& grid, int first, bool up);

} // namespace mode_exposure
