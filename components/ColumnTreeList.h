// A tree view used as a flat, read-only list sorted by its text, whose rows
// paint several columns side by side (the sound-level lists of the meter,
// the data logger and the band analyzer). Column captions are the caller's
// labels above the list.
#pragma once

#include "ComCtrls.h"
#include "UnicodeString.h"

#include <functional>
#include <vector>

struct TreeListColumnT {
    // Left edge from the row's left edge and width, in pixels.
    int Left = 0;
    int Width = 0;
    // Centred in its width, else from its left edge.
    bool Centred = false;
};

// The texts of a node's columns; an empty result leaves the node to the
// tree's own drawing.
using TreeListTextsT = std::function<std::vector<UnicodeString>(TTreeNode* node)>;

// Read-only, rows selected whole, the selection kept visible, sorted by
// text; every row painted as its columns. Texts beyond the columns are not
// drawn.
void SetUpColumnTreeList(TTreeView* tree, std::vector<TreeListColumnT> columns,
                         TreeListTextsT texts);

// Sum of the column widths.
int ColumnTreeListWidth(const std::vector<TreeListColumnT>& columns);
