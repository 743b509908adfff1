/*
 * Measures the cell's text against its column and lets the hint appear only when the text is
 * wider.
 */
#include "GridCellHint.h"

#include "Controls.h"

void ShowClippedCellHint(TStringGrid* grid, int x, int y) {
    if (!grid)
        return;
    // Switched off first, so each early return below leaves no hint from an earlier cell.
    grid->ShowHint = false;
    int col = -1;
    int row = -1;
    grid->MouseToCell(x, y, col, row);
    if (col < 0 || row < 0)
        return;
    grid->Canvas().Font.Style = TFontStyles{};
    const UnicodeString text = grid->Cells[col][row];
    if (grid->Canvas().TextWidth(text) <= grid->ColWidths[col])
        return;
    grid->Hint = text;
    grid->ShowHint = true;
    Application->ActivateHint(grid->ClientToScreen(TPoint{x, y}));
}
