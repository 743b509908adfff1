#include "ColumnTreeList.h"

#include "Graphics.h"

#include <algorithm>
#include <utility>

void SetUpColumnTreeList(TTreeView* tree, std::vector<TreeListColumnT> columns,
                         TreeListTextsT texts) {
    if (tree == nullptr)
        return;
    tree->ReadOnly = true;
    tree->HideSelection = false;
    tree->RowSelect = true;
    tree->SetSortType(stText);
    tree->OnCustomDrawItem = [columns = std::move(columns), texts = std::move(texts)](
                                 TTreeView* sender, TTreeNode* node, TCustomDrawState,
                                 bool& defaultDraw) {
        if (!texts)
            return;
        const std::vector<UnicodeString> cells = texts(node);
        if (cells.empty())
            return;
        defaultDraw = false;
        TCanvas& canvas = sender->Canvas();
        const TRect r = node->DisplayRect(false);
        canvas.FillRect(r);
        const int y = r.Top + (r.Height() - canvas.TextHeight(cells.front())) / 2;
        const std::size_t count = std::min(cells.size(), columns.size());
        for (std::size_t i = 0; i < count; ++i) {
            const TreeListColumnT& column = columns[i];
            if (column.Centred) {
                canvas.TextAlign = TA_CENTER;
                canvas.TextOut(r.Left + column.Left + column.Width / 2, y, cells[i]);
            } else {
                canvas.TextAlign = TA_LEFT;
                canvas.TextOut(r.Left + column.Left, y, cells[i]);
            }
        }
        canvas.TextAlign = TA_LEFT;
    };
}

int ColumnTreeListWidth(const std::vector<TreeListColumnT>& columns) {
    int width = 0;
    for (const TreeListColumnT& column : columns)
        width += column.Width;
    return width;
}
