/*
 * Lays out, scrolls, paints and edits a grid whose leading columns and rows can be fixed while the
 * others scroll by whole columns and rows. Positions, hits and scroll ranges are not stored but
 * worked out on demand from the column widths, row heights, GridLineWidth and the scroll position
 * in leftCol_ and topRow_. A request for another current cell goes through MoveCurrent, which asks
 * SelectCell and then scrolls the cell into view, while ClampCurrent corrects the position without
 * asking. The string grid adds a store with one entry per cell and resizes it in SizeChanged,
 * which the count setters call once the new counts are in place.
 */
#include "Grids.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// ------------------------------------------------------------------- sizes

int& TGridSizes::operator[](int index) {
    // An index out of range yields a scratch value, reset to 0 each time, so a write to it is
    // dropped and a later read does not see it.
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
    // At least one column always remains; the clamps elsewhere rely on colCount_ - 1 being a valid
    // index.
    count = std::max(1, count);
    if (count == colCount_)
        return;
    const int old = colCount_;
    colCount_ = count;
    colWidths_.resize(static_cast<size_t>(count), defaultColWidth_);
    // Keeps one scrollable column: reducing a grid with 3 fixed columns to 2 columns leaves 1
    // fixed.
    if (fixedCols_ >= count)
        fixedCols_ = count - 1;
    // The order matters: SizeChanged gets the old count but reads the new one from the grid, and
    // the current cell is clamped only after the fixed count has been corrected.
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
    // Changing the fixed columns also scrolls back to the first scrollable one. This sets the
    // field directly, so OnTopLeftChanged does not run.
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
    // Overwrites the width of every column, including those set one by one.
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
    MoveTopLeft(col, topRow_);
}

void TDrawGrid::SetTopRow(int row) {
    MoveTopLeft(leftCol_, row);
}

void TDrawGrid::MoveTopLeft(int left, int top) {
    // The lower bound is the first scrollable column, so a fixed column can never become the
    // scroll position.
    left = std::clamp(left, std::min(fixedCols_, colCount_ - 1), colCount_ - 1);
    top = std::clamp(top, std::min(fixedRows_, rowCount_ - 1), rowCount_ - 1);
    if (left == leftCol_ && top == topRow_)
        return;
    leftCol_ = left;
    topRow_ = top;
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

// Throws for a cell outside the grid, does nothing for the cell that is already current, and
// leaves everything as it was when SelectCell refuses. Callers that need to know the outcome must
// compare col_ and row_ afterwards, as UserEditCell does.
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
    // Scrolling comes last, so OnTopLeftChanged already sees the new current cell.
    ClampInView(col_, row_);
}

void TDrawGrid::SetCol(int col) {
    MoveCurrent(col, row_);
}

void TDrawGrid::SetRow(int row) {
    MoveCurrent(col_, row);
}

int TDrawGrid::ColExtent(int col) const {
    // A negative stored width counts as 0, so positions never run backwards.
    return std::max(0, colWidths_[static_cast<size_t>(col)]);
}

int TDrawGrid::RowExtent(int row) const {
    return std::max(0, rowHeights_[static_cast<size_t>(row)]);
}

int TDrawGrid::FixedWidth() const {
    int x = 0;
    for (int c = 0; c < fixedCols_; ++c)
        x += ColExtent(c) + GridLineWidth;
    return x;
}

int TDrawGrid::FixedHeight() const {
    int y = 0;
    for (int r = 0; r < fixedRows_; ++r)
        y += RowExtent(r) + GridLineWidth;
    return y;
}

// Gives the left edge in client coordinates. Fixed columns are summed from 0, the others from the
// scroll position.
int TDrawGrid::ColLeft(int col) const {
    int x = 0;
    if (col < fixedCols_) {
        for (int c = 0; c < col; ++c)
            x += ColExtent(c) + GridLineWidth;
        return x;
    }
    x = FixedWidth();
    for (int c = leftCol_; c < col; ++c)
        x += ColExtent(c) + GridLineWidth;
    // A column scrolled out lies left of the scrollable area, so its offset is subtracted; at most
    // one of the two loops runs. With one fixed column, leftCol_ 3 and 65 pixels per column and
    // line, column 1 is at 65 - 130 = -65.
    for (int c = col; c < leftCol_; ++c)
        x -= ColExtent(c) + GridLineWidth;
    return x;
}

int TDrawGrid::RowTop(int row) const {
    int y = 0;
    if (row < fixedRows_) {
        for (int r = 0; r < row; ++r)
            y += RowExtent(r) + GridLineWidth;
        return y;
    }
    y = FixedHeight();
    for (int r = topRow_; r < row; ++r)
        y += RowExtent(r) + GridLineWidth;
    for (int r = row; r < topRow_; ++r)
        y -= RowExtent(r) + GridLineWidth;
    return y;
}

bool TDrawGrid::ColsFit(int width) const {
    long long right = FixedWidth();
    for (int c = fixedCols_; c < colCount_; ++c)
        right += ColExtent(c) + GridLineWidth;
    // The line after the last column need not fit: three columns of 64 with lines of 1 sum to 195
    // but fit in 194. The sum starts from all columns, not from the scroll position, so scrolling
    // does not make the bar come and go.
    return right - GridLineWidth <= width;
}

bool TDrawGrid::RowsFit(int height) const {
    long long bottom = FixedHeight();
    for (int r = fixedRows_; r < rowCount_; ++r)
        bottom += RowExtent(r) + GridLineWidth;
    return bottom - GridLineWidth <= height;
}

bool TDrawGrid::ScrollBarShown(bool vertical) const {
    const bool mayVert = ScrollBars == ssVertical || ScrollBars == ssBoth;
    const bool mayHorz = ScrollBars == ssHorizontal || ScrollBars == ssBoth;
    const int w = ClientWidth(), h = ClientHeight();
    bool vert = mayVert && !RowsFit(h);
    // A vertical bar narrows the room for columns, so it has to be decided first.
    const bool horz = mayHorz && !ColsFit(w - (vert ? Size : 0));
    // The horizontal bar takes rows away and may call for the other.
    if (horz && !vert)
        vert = mayVert && !RowsFit(h - Size);
    return vertical ? vert : horz;
}

TRect TDrawGrid::CellsRect() const {
    return ScrollContentRect();
}

// Walks back from last while whole columns still fit beside it, and returns the leftmost one. With
// widths of 64, lines of 1 and a room of 200, last 9 gives 64, 129, 194 and then 259, so the
// result is 7. A last column wider than the room is returned itself.
int TDrawGrid::FirstColFitting(int last) const {
    const int room = CellsRect().Right - FixedWidth();
    int first = last;
    int used = ColExtent(last);
    while (first - 1 >= fixedCols_ && used + ColExtent(first - 1) + GridLineWidth <= room) {
        used += ColExtent(first - 1) + GridLineWidth;
        --first;
    }
    return first;
}

int TDrawGrid::FirstRowFitting(int last) const {
    const int room = CellsRect().Bottom - FixedHeight();
    int first = last;
    int used = RowExtent(last);
    while (first - 1 >= fixedRows_ && used + RowExtent(first - 1) + GridLineWidth <= room) {
        used += RowExtent(first - 1) + GridLineWidth;
        --first;
    }
    return first;
}

// Counts the whole scrollable columns shown from leftCol_; a column cut off at the right edge does
// not count. The result is at least 1, so a column wider than the area still counts as in view
// when it is the first, and a scroll page is never 0.
int TDrawGrid::VisibleColCount() const {
    const int right = CellsRect().Right;
    int count = 0;
    for (int c = leftCol_, x = FixedWidth(); c < colCount_; ++c) {
        x += ColExtent(c);
        if (x > right)
            break;
        x += GridLineWidth;
        ++count;
    }
    return std::max(1, count);
}

int TDrawGrid::VisibleRowCount() const {
    const int bottom = CellsRect().Bottom;
    int count = 0;
    for (int r = topRow_, y = FixedHeight(); r < rowCount_; ++r) {
        y += RowExtent(r);
        if (y > bottom)
            break;
        y += GridLineWidth;
        ++count;
    }
    return std::max(1, count);
}

void TDrawGrid::ClampInView(int col, int row) {
    const TRect cells = CellsRect();
    int left = leftCol_, top = topRow_;
    // A grid not laid out yet (no room for a cell) keeps its scroll position.
    if (col >= fixedCols_ && cells.Right > FixedWidth()) {
        if (col < leftCol_)
            left = col;
        else if (col >= leftCol_ + VisibleColCount())
            left = FirstColFitting(col);
    }
    if (row >= fixedRows_ && cells.Bottom > FixedHeight()) {
        if (row < topRow_)
            top = row;
        else if (row >= topRow_ + VisibleRowCount())
            top = FirstRowFitting(row);
    }
    MoveTopLeft(left, top);
}

TScrollAxis TDrawGrid::ScrollAxisOf(bool vertical) const {
    TScrollAxis axis;
    if (vertical) {
        // Positions count rows from the first scrollable one, and the largest is the one that
        // shows the last row whole. With 10 rows, 1 fixed and room for 4 more, FirstRowFitting(9)
        // is 6, so Max is 5.
        axis.Max = std::max(0, FirstRowFitting(rowCount_ - 1) - fixedRows_);
        // topRow_ may be set past the last useful position, up to the last row, so the value
        // reported to the bar is limited.
        axis.Position = std::clamp(topRow_ - fixedRows_, 0, axis.Max);
        axis.Page = VisibleRowCount();
    } else {
        axis.Max = std::max(0, FirstColFitting(colCount_ - 1) - fixedCols_);
        axis.Position = std::clamp(leftCol_ - fixedCols_, 0, axis.Max);
        axis.Page = VisibleColCount();
    }
    return axis;
}

void TDrawGrid::ScrollAxisTo(bool vertical, int position) {
    const TScrollAxis axis = ScrollAxisOf(vertical);
    position = std::clamp(position, 0, axis.Max);
    if (vertical)
        SetTopRow(fixedRows_ + position);
    else
        SetLeftCol(fixedCols_ + position);
}

// The rectangle leaves out the cell's grid lines. It is empty for a cell outside the grid or
// scrolled out before the first one shown, but a cell beyond the right or bottom edge still gets
// its real place, which Paint has to test for.
TRect TDrawGrid::CellRect(int col, int row) const {
    if (!InGrid(col, row))
        return TRect{};
    // Scrolled out before the first shown column or row.
    if ((col >= fixedCols_ && col < leftCol_) || (row >= fixedRows_ && row < topRow_))
        return TRect{};
    const int x = ColLeft(col);
    const int y = RowTop(row);
    return TRect{x, y, x + ColExtent(col), y + RowExtent(row)};
}

void TDrawGrid::MouseToCell(int x, int y, int& col, int& row) const {
    // Both stay -1 unless a column and a row are found, so a caller never gets half a cell.
    col = -1;
    row = -1;
    // The bars (and the corner between them) hold no cell.
    const TPoint p{x, y};
    if (x < 0 || y < 0 || (ClientRect().Contains(p) && !CellsRect().Contains(p)))
        return;
    // A cell's grid line counts as part of the cell.
    auto find = [](int at, int fixed, int first, int count, auto extent, int line) {
        // Walks the same edges as the layout: the fixed cells, then on from the scroll position.
        // With one fixed column of 64, a line of 1 and leftCol_ 4, x 64 falls on the line and
        // gives column 0, while x 65 gives column 4.
        int edge = 0;
        for (int i = 0; i < fixed; ++i) {
            edge += extent(i) + line;
            if (at < edge)
                return i;
        }
        for (int i = first; i < count; ++i) {
            edge += extent(i) + line;
            if (at < edge)
                return i;
        }
        return -1;
    };
    const int c = find(
        x, fixedCols_, leftCol_, colCount_, [this](int i) { return ColExtent(i); }, GridLineWidth);
    const int r = find(
        y, fixedRows_, topRow_, rowCount_, [this](int i) { return RowExtent(i); }, GridLineWidth);
    if (c >= 0 && r >= 0) {
        col = c;
        row = r;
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
    // Runs even when the press moved nothing, for instance on a fixed cell or after a refusal.
    Click();
}

void TDrawGrid::UserPressCell(int col, int row) {
    if (!Enabled())
        return;
    // The test keeps MoveCurrent from throwing for a press outside the grid, and keeps fixed cells
    // from becoming current.
    if (InGrid(col, row) && col >= fixedCols_ && row >= fixedRows_)
        MoveCurrent(col, row);
    // In the corner, where row and column are both fixed, either option is enough.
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
    // A handler may have refused the move; text must then not go into a cell that was not chosen.
    if (col_ != col || row_ != row)
        return false;
    EditorMode = true;
    // Called so that OnGetEditText runs before OnSetEditText, as when an editor opens; the text
    // comes from the caller.
    GetEditText(col, row);
    SetEditText(col, row, text);
    EditorMode = false;
    return true;
}

void TDrawGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The scroll bars get the first chance at each mouse event, and what they take does not reach
    // the inherited handling.
    if (ScrollBarsPress(button, x, y))
        return;
    TCustomControl::MouseDown(button, shift, x, y);
}

void TDrawGrid::MouseMove(TShiftState shift, int x, int y) {
    if (ScrollBarsDrag(x, y))
        return;
    TCustomControl::MouseMove(shift, x, y);
}

void TDrawGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (ScrollBarsRelease(x, y))
        return;
    TCustomControl::MouseUp(button, shift, x, y);
}

void TDrawGrid::Click() {
    if (!ScrollBarsTakeClick())
        TCustomControl::Click();
}

void TDrawGrid::DblClick() {
    if (!ScrollBarsTakeClick())
        TCustomControl::DblClick();
}

bool TDrawGrid::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (MouseWheelEventHandled(*this, shift, wheelDelta, mousePos))
        return true;
    // One notch is 120, so -240 moves two rows down; a smaller turn moves nothing but still counts
    // as handled.
    const int notches = wheelDelta / 120;
    // Enabled is asked at each step because a handler run by SetRow may disable the grid midway.
    for (int i = 0; i < std::abs(notches) && Enabled(); ++i) {
        if (notches < 0 && row_ < rowCount_ - 1)
            SetRow(row_ + 1);
        else if (notches > 0 && row_ > fixedRows_)
            SetRow(row_ - 1);
    }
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
    const TRect cells = CellsRect();
    // The fixed cells, then the scrollable ones from the scroll position,
    // as far as they reach into the cells' area.
    auto shown = [](int fixed, int first, int count, auto start, int end) {
        std::vector<int> shown;
        for (int i = 0; i < count && i < fixed; ++i)
            shown.push_back(i);
        // A cell that only starts inside the area is included, so partly visible columns and rows
        // are painted too.
        for (int i = first; i < count && start(i) < end; ++i)
            shown.push_back(i);
        return shown;
    };
    const std::vector<int> rows = shown(
        fixedRows_, topRow_, rowCount_, [this](int r) { return RowTop(r); }, cells.Bottom);
    const std::vector<int> cols = shown(
        fixedCols_, leftCol_, colCount_, [this](int c) { return ColLeft(c); }, cells.Right);
    for (const int r : rows) {
        for (const int c : cols) {
            const TRect rect = CellRect(c, r);
            if (rect.Left >= cells.Right || rect.Top >= cells.Bottom)
                continue;
            TGridDrawState state;
            const bool fixed = c < fixedCols_ || r < fixedRows_;
            // With goRowSelect the whole current row is marked selected, while gdFocused further
            // down stays with the one current cell.
            const bool current = r == row_ && (c == col_ || Options.Contains(goRowSelect));
            if (fixed)
                state << gdFixed;
            else if (current)
                state << gdSelected;
            if (!fixed && r == row_ && c == col_ && focused)
                state << gdFocused;
            // Set anew for each cell, since the highlight or a draw handler may have changed the
            // font and brush for the cell before.
            canvas.Font = Font();
            canvas.Brush.Style = bsSolid;
            canvas.Brush.Color = fixed ? FixedColor : Color();
            if (state.Contains(gdSelected) && DefaultDrawing) {
                canvas.Brush.Color = clHighlight;
                canvas.Font.Color = clHighlightText;
            }
            if (DefaultDrawing)
                canvas.FillRect(rect);
            // Runs after the background and before the grid lines, so the lines stay on top of
            // what a handler draws.
            DrawCell(c, r, rect, state);
            // Grid lines right and below the cell.
            if (GridLineWidth > 0) {
                canvas.Brush.Color = fixed ? clBlack : clSilver;
                // The right strip reaches down over the corner, so the bottom strip can stop at
                // rect.Right.
                canvas.FillRect(TRect{rect.Right, rect.Top, rect.Right + GridLineWidth,
                                      rect.Bottom + GridLineWidth});
                canvas.FillRect(
                    TRect{rect.Left, rect.Bottom, rect.Right, rect.Bottom + GridLineWidth});
            }
        }
    }
    // Drawn last: the bars cover what runs past the cells' area.
    PaintScrollBars(canvas);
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
    // The base constructor has already set the counts, but SizeChanged has not run for this class,
    // so the store gets its first size here.
    cells_.resize(static_cast<size_t>(ColCount() * RowCount()));
}

// Returns a place the caller may write to. The pointer leads into cells_ and is good only until
// the grid changes size; for a cell outside the grid it is a scratch text, emptied each time.
UnicodeString* TStringGrid::CellAt(int col, int row) {
    if (!InGrid(col, row)) {
        scratchText_ = UnicodeString();
        return &scratchText_;
    }
    // The write happens after the return and cannot be noticed, so a repaint is asked for
    // beforehand, even if the caller only reads. GetCell reads without this.
    Invalidate();
    // Rows lie one after the other: with 5 columns, the cell in column 2 of row 3 is entry 3 * 5 +
    // 2 = 17.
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
    // A new column count shifts the index of every cell after the first row, so the cells move to
    // a new store. Going from 3 to 5 columns, column 1 of row 2 moves from entry 7 to 11. Cells
    // outside the smaller of both sizes are dropped, and new ones start empty.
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
    // The text is drawn first, so an OnDrawCell handler paints over it.
    if (DefaultDrawing)
        Canvas().TextRect(rect, rect.Left + 2, rect.Top + 2, GetCell(col, row));
    TDrawGrid::DrawCell(col, row, rect, state);
}

UnicodeString TStringGrid::GetEditText(int col, int row) {
    // The handler starts from the stored text and may replace it; without a handler the stored
    // text is the result.
    UnicodeString value = GetCell(col, row);
    if (OnGetEditText && !Destroying())
        OnGetEditText(this, col, row, value);
    return value;
}

void TStringGrid::SetEditText(int col, int row, const UnicodeString& value) {
    // Stored before the event, so an OnSetEditText handler that reads the cell finds the new text.
    SetCell(col, row, value);
    TDrawGrid::SetEditText(col, row, value);
}
