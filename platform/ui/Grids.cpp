#include "Grids.h"

#include <algorithm>

// ------------------------------------------------------------------- sizes

int& TGridSizes::operator[](int index) {
    if (index < 0 || index >= static_cast<int>(sizes_.size())) {
        scratch_ = 0;
        return scratch_;
    }
    return sizes_[static_cast<size_t>(index)];
}

int TGridSizes::operator[](int index) const {
    if (index < 0 || index >= static_cast<int>(sizes_.size()))
        return 0;
    return sizes_[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------- draw grid

TDrawGrid::TDrawGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    TabStop = true;
    color_ = clWindow;
    colWidths_.assign(static_cast<size_t>(colCount_), defaultColWidth_);
    rowHeights_.assign(static_cast<size_t>(rowCount_), defaultRowHeight_);
    SetBounds(0, 0, 320, 120);
}

void TDrawGrid::SetColCount(int count) {
    count = std::max(1, count);
    if (count == colCount_)
        return;
    const int old = colCount_;
    colCount_ = count;
    colWidths_.resize(static_cast<size_t>(count), defaultColWidth_);
    if (fixedCols_ >= count)
        fixedCols_ = count - 1;
    SizeChanged(old, rowCount_);
    ClampCurrent();
    Invalidate();
}

void TDrawGrid::SetRowCount(int count) {
    count = std::max(1, count);
    if (count == rowCount_)
        return;
    const int old = rowCount_;
    rowCount_ = count;
    rowHeights_.resize(static_cast<size_t>(count), defaultRowHeight_);
    if (fixedRows_ >= count)
        fixedRows_ = count - 1;
    SizeChanged(colCount_, old);
    ClampCurrent();
    Invalidate();
}

void TDrawGrid::SetFixedCols(int count) {
    if (count < 0 || count >= colCount_)
        throw EInvalidGridOperation("Fixed column count must be less than column count");
    fixedCols_ = count;
    leftCol_ = count;
    ClampCurrent();
    Invalidate();
}

void TDrawGrid::SetFixedRows(int count) {
    if (count < 0 || count >= rowCount_)
        throw EInvalidGridOperation("Fixed row count must be less than row count");
    fixedRows_ = count;
    topRow_ = count;
    ClampCurrent();
    Invalidate();
}

void TDrawGrid::SetDefaultColWidth(int width) {
    defaultColWidth_ = std::max(0, width);
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    Invalidate();
}

void TDrawGrid::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = std::max(0, height);
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
    Invalidate();
}

void TDrawGrid::ClampCurrent() {
    // The current cell stays among the scrollable cells (or the last one).
    col_ = std::clamp(col_, std::min(fixedCols_, colCount_ - 1), colCount_ - 1);
    row_ = std::clamp(row_, std::min(fixedRows_, rowCount_ - 1), rowCount_ - 1);
    leftCol_ = std::clamp(leftCol_, std::min(fixedCols_, colCount_ - 1), colCount_ - 1);
    topRow_ = std::clamp(topRow_, std::min(fixedRows_, rowCount_ - 1), rowCount_ - 1);
}

void TDrawGrid::SetLeftCol(int col) {
    MoveTopLeft(leftCol_, col, fixedCols_, colCount_);
}

void TDrawGrid::SetTopRow(int row) {
    MoveTopLeft(topRow_, row, fixedRows_, rowCount_);
}

void TDrawGrid::MoveTopLeft(int& field, int value, int fixed, int count) {
    value = std::clamp(value, std::min(fixed, count - 1), count - 1);
    if (value == field)
        return;
    field = value;
    Invalidate();
    if (OnTopLeftChanged && !Destroying())
        OnTopLeftChanged(this);
}

bool TDrawGrid::SelectCell(int col, int row) {
    bool canSelect = true;
    if (OnSelectCell && !Destroying())
        OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

void TDrawGrid::MoveCurrent(int col, int row) {
    if (!InGrid(col, row))
        throw EInvalidGridOperation("Grid index out of range");
    if (col == col_ && row == row_)
        return;
    if (!SelectCell(col, row))
        return;
    col_ = col;
    row_ = row;
    Invalidate();
}

void TDrawGrid::SetCol(int col) {
    MoveCurrent(col, row_);
}

void TDrawGrid::SetRow(int row) {
    MoveCurrent(col_, row);
}

int TDrawGrid::ColLeft(int col) const {
    int x = 0;
    for (int c = 0; c < col; ++c)
        x += std::max(0, colWidths_[static_cast<size_t>(c)]) + GridLineWidth;
    return x;
}

int TDrawGrid::RowTop(int row) const {
    int y = 0;
    for (int r = 0; r < row; ++r)
        y += std::max(0, rowHeights_[static_cast<size_t>(r)]) + GridLineWidth;
    return y;
}

TRect TDrawGrid::CellRect(int col, int row) const {
    if (!InGrid(col, row))
        return TRect{};
    const int x = ColLeft(col);
    const int y = RowTop(row);
    return TRect{x, y, x + std::max(0, colWidths_[static_cast<size_t>(col)]),
                 y + std::max(0, rowHeights_[static_cast<size_t>(row)])};
}

void TDrawGrid::MouseToCell(int x, int y, int& col, int& row) const {
    col = -1;
    row = -1;
    if (x < 0 || y < 0)
        return;
    // A cell's grid line counts as part of the cell.
    int left = 0;
    for (int c = 0; c < colCount_; ++c) {
        left += std::max(0, colWidths_[static_cast<size_t>(c)]) + GridLineWidth;
        if (x < left) {
            col = c;
            break;
        }
    }
    int top = 0;
    for (int r = 0; r < rowCount_; ++r) {
        top += std::max(0, rowHeights_[static_cast<size_t>(r)]) + GridLineWidth;
        if (y < top) {
            row = r;
            break;
        }
    }
    if (col < 0 || row < 0) {
        col = -1;
        row = -1;
    }
}

TGridCoord TDrawGrid::MouseCoord(int x, int y) const {
    TGridCoord coord;
    MouseToCell(x, y, coord.X, coord.Y);
    return coord;
}

void TDrawGrid::UserSelectCell(int col, int row) {
    if (!Enabled())
        return;
    UserPressCell(col, row);
    Click();
}

void TDrawGrid::UserPressCell(int col, int row) {
    if (!Enabled())
        return;
    if (InGrid(col, row) && col >= fixedCols_ && row >= fixedRows_)
        MoveCurrent(col, row);
    const bool fixedClick =
        InGrid(col, row) && ((row < fixedRows_ && Options.Contains(goFixedRowClick)) ||
                             (col < fixedCols_ && Options.Contains(goFixedColClick)));
    if (fixedClick && OnFixedCellClick && !Destroying())
        OnFixedCellClick(this, col, row);
}

bool TDrawGrid::UserEditCell(int col, int row, const UnicodeString& text) {
    if (!Enabled() || !Options.Contains(goEditing) || !InGrid(col, row) || col < fixedCols_ ||
        row < fixedRows_)
        return false;
    MoveCurrent(col, row);
    if (col_ != col || row_ != row)
        return false;
    EditorMode = true;
    GetEditText(col, row);
    SetEditText(col, row, text);
    EditorMode = false;
    return true;
}

UnicodeString TDrawGrid::GetEditText(int col, int row) {
    UnicodeString value;
    if (OnGetEditText && !Destroying())
        OnGetEditText(this, col, row, value);
    return value;
}

void TDrawGrid::SetEditText(int col, int row, const UnicodeString& value) {
    if (OnSetEditText && !Destroying())
        OnSetEditText(this, col, row, value);
}

void TDrawGrid::SizeChanged(int, int) {}

void TDrawGrid::DrawCell(int col, int row, TRect rect, TGridDrawState state) {
    if (OnDrawCell && !Destroying())
        OnDrawCell(this, col, row, rect, state);
}

void TDrawGrid::Paint(TCanvas& canvas) {
    TControlCanvas::PaintScope scope(canvas_, canvas, Font());
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color();
    canvas.FillRect(ClientRect());
    const bool focused = Focused();
    for (int r = 0; r < rowCount_; ++r) {
        for (int c = 0; c < colCount_; ++c) {
            const TRect rect = CellRect(c, r);
            if (rect.Left >= ClientWidth() || rect.Top >= ClientHeight())
                continue;
            TGridDrawState state;
            const bool fixed = c < fixedCols_ || r < fixedRows_;
            const bool current = r == row_ && (c == col_ || Options.Contains(goRowSelect));
            if (fixed)
                state << gdFixed;
            else if (current)
                state << gdSelected;
            if (!fixed && r == row_ && c == col_ && focused)
                state << gdFocused;
            canvas.Font = Font();
            canvas.Brush.Style = bsSolid;
            canvas.Brush.Color = fixed ? FixedColor : Color();
            if (state.Contains(gdSelected) && DefaultDrawing) {
                canvas.Brush.Color = clHighlight;
                canvas.Font.Color = clHighlightText;
            }
            if (DefaultDrawing)
                canvas.FillRect(rect);
            DrawCell(c, r, rect, state);
            // Grid lines right and below the cell.
            if (GridLineWidth > 0) {
                canvas.Brush.Color = fixed ? clBlack : clSilver;
                canvas.FillRect(TRect{rect.Right, rect.Top, rect.Right + GridLineWidth,
                                      rect.Bottom + GridLineWidth});
                canvas.FillRect(
                    TRect{rect.Left, rect.Bottom, rect.Right, rect.Bottom + GridLineWidth});
            }
        }
    }
}

// -------------------------------------------------------------- string grid

UnicodeString& TStringGridCells::Column::operator[](int row) {
    return *grid_.CellAt(col_, row);
}

UnicodeString TStringGridCells::ConstColumn::operator[](int row) const {
    return grid_.GetCell(col_, row);
}

void*& TStringGridObjects::Column::operator[](int row) {
    return *grid_.ObjectAt(col_, row);
}

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {
    cells_.resize(static_cast<size_t>(ColCount() * RowCount()));
}

UnicodeString* TStringGrid::CellAt(int col, int row) {
    if (!InGrid(col, row)) {
        scratchText_ = UnicodeString();
        return &scratchText_;
    }
    Invalidate();
    return &cells_[static_cast<size_t>(row * ColCount() + col)].text;
}

void** TStringGrid::ObjectAt(int col, int row) {
    if (!InGrid(col, row)) {
        scratchObject_ = nullptr;
        return &scratchObject_;
    }
    return &cells_[static_cast<size_t>(row * ColCount() + col)].object;
}

UnicodeString TStringGrid::GetCell(int col, int row) const {
    if (!InGrid(col, row))
        return UnicodeString();
    return cells_[static_cast<size_t>(row * ColCount() + col)].text;
}

void TStringGrid::SetCell(int col, int row, const UnicodeString& text) {
    *CellAt(col, row) = text;
}

void TStringGrid::SizeChanged(int oldColCount, int oldRowCount) {
    // Rows are stored one after the other: a change of the row count alone
    // keeps every cell where it is, so a grid grown row by row costs no copy.
    if (oldColCount == ColCount()) {
        cells_.resize(static_cast<size_t>(ColCount() * RowCount()));
        return;
    }
    std::vector<Cell> cells(static_cast<size_t>(ColCount() * RowCount()));
    const int cols = std::min(oldColCount, ColCount());
    const int rows = std::min(oldRowCount, RowCount());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            cells[static_cast<size_t>(r * ColCount() + c)] =
                std::move(cells_[static_cast<size_t>(r * oldColCount + c)]);
    cells_ = std::move(cells);
}

void TStringGrid::DrawCell(int col, int row, TRect rect, TGridDrawState state) {
    if (DefaultDrawing)
        Canvas().TextRect(rect, rect.Left + 2, rect.Top + 2, GetCell(col, row));
    TDrawGrid::DrawCell(col, row, rect, state);
}

UnicodeString TStringGrid::GetEditText(int col, int row) {
    UnicodeString value = GetCell(col, row);
    if (OnGetEditText && !Destroying())
        OnGetEditText(this, col, row, value);
    return value;
}

void TStringGrid::SetEditText(int col, int row, const UnicodeString& value) {
    SetCell(col, row, value);
    TDrawGrid::SetEditText(col, row, value);
}
