// The hint of a string grid whose cells may be cut by their column: the
// whole text of the cell under the pointer, shown at once.
#pragma once

#include "Grids.h"

// Shows the text of the cell at (x, y) of the grid as its hint at the
// pointer when the cell's column is too narrow for it; otherwise the grid
// shows no hint.
void ShowClippedCellHint(TStringGrid* grid, int x, int y);
