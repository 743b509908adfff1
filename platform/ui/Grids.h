// Grids: a table of cells with fixed (heading) rows and columns, the current
// cell, owner drawing, and (string grid) a text and an object per cell.
//
// The grid does not scroll: cell rectangles are laid out from the top-left
// corner, columns left to right and rows top to bottom, each followed by a
// grid line of GridLineWidth pixels.
#pragma once

#include "ControlCanvas.h"
#include "Controls.h"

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
class TDrawGrid : public TCustomControl {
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
    // refuse; EInvalidGridOperation outside the grid.
    int Col() const { return col_; }
    void SetCol(int col);
    int Row() const { return row_; }
    void SetRow(int row);

    TGridOptions Options{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TColor FixedColor = clBtnFace;
    bool DefaultDrawing = true;
    bool EditorMode = false;

    // Cell under a client point; -1, -1 outside the cells.
    void MouseToCell(int x, int y, int& col, int& row) const;
    TGridCoord MouseCoord(int x, int y) const;
    // Cell rectangle without its grid lines; empty outside the grid.
    TRect CellRect(int col, int row) const;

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

    // The first scrollable column and row shown. The stand-in lays cells out
    // from the corner whatever they are; they are kept for the program and
    // a change runs OnTopLeftChanged. Held within the scrollable cells.
    int LeftCol() const { return leftCol_; }
    void SetLeftCol(int col);
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    TNotifyEvent OnTopLeftChanged;

    void Paint(TCanvas& canvas) override;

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

private:
    bool SelectCell(int col, int row);
    void MoveCurrent(int col, int row);
    void ClampCurrent();
    // Sets the first shown column or row (field) within the scrollable
    // cells; a change runs OnTopLeftChanged.
    void MoveTopLeft(int& field, int value, int fixed, int count);
    int ColLeft(int col) const;
    int RowTop(int row) const;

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
