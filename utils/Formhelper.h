// Window helpers of the measuring windows: the owner-drawn cells of property
// grids, right-aligned combo box items, pulling a window back onto the
// desktop, and stored window sizes kept to what the desktop holds.
#pragma once

#include "Controls.h"

// A grid's cell-drawing handler: fixed cells in the grid's fixed colour, the
// others in its colour, the text 2 pixels in. Other senders: nothing.
void StringGrid_PropsDrawCell(TObject* sender, int col, int row, TRect& rect);
// An owner-drawn combo box's item-drawing handler: the item text right-aligned
// 4 pixels from the right edge. Other controls: nothing.
void ComboBox_DrawItemRightJustified(TWinControl* control, int index, TRect& rect);
// Moves the window back into the desktop without the taskbar.
void CorrectFormPosition(TForm* form);
// Gives the window a client size read from a file, each side no larger than
// lets the whole window fit the desktop without the taskbar (the rectangle
// CorrectFormPosition keeps it in). A side that is not above 0 keeps its
// size.
void SetStoredClientSize(TForm* form, int clientWidth, int clientHeight);
