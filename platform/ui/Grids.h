// Grids: a table of cells with fixed (heading) rows and columns, the current
// cell, owner drawing, and (string grid) a text and an object per cell.
//
// Cells are laid out columns left to right and rows top to bottom, each
// followed by a grid line of GridLineWidth pixels: first the fixed ones at
// the top-left corner, then the scrollable ones from LeftCol and TopRow.
// Scroll bars (ScrollBars.h) show, as far as ScrollBars allows them, while
// the cells reach past the client area; the rows scroll by the bar, and the
// wheel moves the current row, as the class library's grids do.
#pragma once

#include "ControlCanvas.h"
#include "Controls.h"
#include "ScrollBars.h"
#include "StdCtrls.h"

#include <functional>
#include <vector>

enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking,
    goFixedColClick,
    goFixedRowClick
};
using TGridOptions = TUiSet<TGridOption>;

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TUiSet<TGridDrawStateItem>;

// A grid operation outside the grid's rows or columns.
class EInvalidGridOperation : public Exception {
    using Exception::Exception;
};

struct TGridCoord {
    int X = -1, Y = -1;
};

// The rectangle is the handler's to change (some handlers take it by
// non-const reference); the grid passes a copy.
using TDrawCellEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, TRect& Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TGetEditEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, UnicodeString& Value)>;
using TSetEditEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const UnicodeString& Value)>;
using TFixedCellClickEvent = std::function<void(TObject* Sender, int ACol, int ARow)>;

class TDrawGrid;

// Column widths or row heights, indexed like the class library's array
// properties: Grid->ColWidths[1] = 30. An index outside the grid reads 0
// and writes nowhere.
class TGridSizes {
public:
    int& operator[](int index);
    int operator[](int index) const;

private:
    friend class TDrawGrid;
    explicit TGridSizes(std::vector<int>& sizes) : sizes_(sizes) {}
    std::vector<int>& sizes_;
    int scratch_ = 0;
};

// A grid whose cells the owner draws in OnDrawCell.
class TDrawGrid : public TCustomControl, public TInnerScrollBars {
public:
    explicit TDrawGrid(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TDrawGrid"; }

    int ColCount() const { return colCount_; }
    // At least 1; the fixed columns shrink to stay below the count.
    void SetColCount(int count);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int count);
    int FixedCols() const { return fixedCols_; }
    // EInvalidGridOperation unless 0 <= count < ColCount.
    void SetFixedCols(int count);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int count);

    int DefaultColWidth() const { return defaultColWidth_; }
    // Gives every column this width.
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);
    TGridSizes ColWidths{colWidths_};
    TGridSizes RowHeights{rowHeights_};
    int GridLineWidth = 1;

    // The current cell. Setting it from code asks OnSelectCell, which may
    // refuse; EInvalidGridOperation outside the grid. A new current cell is
    // scrolled into view.
    int Col() const { return col_; }
    void SetCol(int col);
    int Row() const { return row_; }
    void SetRow(int row);

    TGridOptions Options{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TColor FixedColor = clBtnFace;
    bool DefaultDrawing = true;
    bool EditorMode = false;
    TScrollStyle ScrollBars = ssBoth;

    // Cell under a client point (from the scroll position, also past the
    // client area); -1, -1 outside the cells and on the bars.
    void MouseToCell(int x, int y, int& col, int& row) const;
    TGridCoord MouseCoord(int x, int y) const;
    // Cell rectangle without its grid lines, where it is laid out from the
    // scroll position (past the client area for cells beyond its end);
    // empty outside the grid and for cells scrolled out before LeftCol or
    // TopRow.
    TRect CellRect(int col, int row) const;
    // The part of the client area the cells are drawn in (without the bars).
    TRect CellsRect() const;

    // The user clicks a cell: a fixed cell or one OnSelectCell refuses stays
    // unchosen; otherwise it becomes current. OnClick runs either way, as
    // the click reaches the grid. A cell of a fixed row (with goFixedRowClick)
    // or of a fixed column (with goFixedColClick) runs OnFixedCellClick first.
    void UserSelectCell(int col, int row);
    // The same without OnClick: what a press of the mouse on the cell does
    // on the desktop, whose click then runs OnClick.
    void UserPressCell(int col, int row);
    // The user edits a cell (needs goEditing, not in a fixed row or column):
    // it becomes current, the editor takes its text (OnGetEditText), and the
    // typed text is stored (OnSetEditText). False when refused.
    bool UserEditCell(int col, int row, const UnicodeString& text);

    TCanvas& Canvas() { return canvas_.Get(); }

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    TFixedCellClickEvent OnFixedCellClick;

    // The first scrollable column and row shown; a change runs
    // OnTopLeftChanged. Held within the scrollable cells; the bars scroll no
    // further than to show the last column and row wholly.
    int LeftCol() const { return leftCol_; }
    void SetLeftCol(int col);
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    TNotifyEvent OnTopLeftChanged;
    // Scrollable columns and rows wholly in view from LeftCol and TopRow
    // (at least one).
    int VisibleColCount() const;
    int VisibleRowCount() const;

    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Click() override;
    void DblClick() override;
    // Unhandled by OnMouseWheel, each notch makes the next row (toward the
    // user) or the one before current, as OnSelectCell allows.
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

protected:
    // Draws one cell on Canvas(), whose brush and font are already set.
    virtual void DrawCell(int col, int row, TRect rect, TGridDrawState state);
    virtual UnicodeString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const UnicodeString& value);
    // The grid got new counts; derived grids resize their cell data.
    virtual void SizeChanged(int oldColCount, int oldRowCount);
    bool InGrid(int col, int row) const {
        return col >= 0 && row >= 0 && col < colCount_ && row < rowCount_;
    }

    TRect ScrollClientRect() const override { return ClientRect(); }
    bool ScrollBarShown(bool vertical) const override;
    TScrollAxis ScrollAxisOf(bool vertical) const override;
    void ScrollAxisTo(bool vertical, int position) override;

private:
    bool SelectCell(int col, int row);
    void MoveCurrent(int col, int row);
    void ClampCurrent();
    // Sets the first shown column and row within the scrollable cells; a
    // change runs OnTopLeftChanged once.
    void MoveTopLeft(int left, int top);
    // Scrolls the least so that the cell is wholly in view (as far as it
    // fits).
    void ClampInView(int col, int row);
    // The extent of a column or row, its grid line left out.
    int ColExtent(int col) const;
    int RowExtent(int row) const;
    int FixedWidth() const;
    int FixedHeight() const;
    // Where a column or row starts from the scroll position (before the
    // fixed cells' end for one scrolled out).
    int ColLeft(int col) const;
    int RowTop(int row) const;
    // Whether all scrollable columns (rows) fit into that width (height).
    bool ColsFit(int width) const;
    bool RowsFit(int height) const;
    // The first scrollable column (row) from which the cells up to last
    // fit wholly into the cells' area; last itself when it alone does not.
    int FirstColFitting(int last) const;
    int FirstRowFitting(int last) const;

    int colCount_ = 5;
    int rowCount_ = 5;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    int col_ = 1;
    int row_ = 1;
    int leftCol_ = 1;
    int topRow_ = 1;
    TControlCanvas canvas_;
};

class TStringGrid;

// Cells[col][row]: a text per cell. Outside the grid a read gives an empty
// text and a write goes nowhere.
class TStringGridCells {
public:
    class Column {
    public:
        UnicodeString& operator[](int row);

    private:
        friend class TStringGridCells;
        Column(TStringGrid& grid, int col) : grid_(grid), col_(col) {}
        TStringGrid& grid_;
        int col_;
    };
    class ConstColumn {
    public:
        UnicodeString operator[](int row) const;

    private:
        friend class TStringGridCells;
        ConstColumn(const TStringGrid& grid, int col) : grid_(grid), col_(col) {}
        const TStringGrid& grid_;
        int col_;
    };
    Column operator[](int col) { return Column(grid_, col); }
    ConstColumn operator[](int col) const { return ConstColumn(grid_, col); }

private:
    friend class TStringGrid;
    explicit TStringGridCells(TStringGrid& grid) : grid_(grid) {}
    TStringGrid& grid_;
};

// Objects[col][row]: a pointer per cell, not owned.
class TStringGridObjects {
public:
    class Column {
    public:
        void*& operator[](int row);

    private:
        friend class TStringGridObjects;
        Column(TStringGrid& grid, int col) : grid_(grid), col_(col) {}
        TStringGrid& grid_;
        int col_;
    };
    Column operator[](int col) { return Column(grid_, col); }

private:
    friend class TStringGrid;
    explicit TStringGridObjects(TStringGrid& grid) : grid_(grid) {}
    TStringGrid& grid_;
};

// A grid with a text and an object per cell. Growing the grid keeps the
// cells; shrinking it drops those outside.
class TStringGrid : public TDrawGrid {
public:
    explicit TStringGrid(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TStringGrid"; }

    TStringGridCells Cells{*this};
    TStringGridObjects Objects{*this};

    // The text of a cell; empty outside the grid.
    UnicodeString GetCell(int col, int row) const;
    void SetCell(int col, int row, const UnicodeString& text);

protected:
    // With DefaultDrawing the cell's text first, then OnDrawCell.
    void DrawCell(int col, int row, TRect rect, TGridDrawState state) override;
    UnicodeString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const UnicodeString& value) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;

private:
    friend class TStringGridCells;
    friend class TStringGridObjects;
    UnicodeString* CellAt(int col, int row);
    void** ObjectAt(int col, int row);

    struct Cell {
        UnicodeString text;
        void* object = nullptr;
    };
    // Row-major, ColCount() cells per row.
    std::vector<Cell> cells_;
    UnicodeString scratchText_;
    void* scratchObject_ = nullptr;
};
