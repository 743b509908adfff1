#include "Grids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct GridTest : ::testing::Test {
    TComponent owner{nullptr};
    TStringGrid* grid = new TStringGrid(&owner);
};

TEST_F(GridTest, CellsSurviveGrowingAndOutsideAccessIsHarmless) {
    grid->SetColCount(2);
    grid->SetRowCount(2);
    grid->Cells[0][0] = "Seriennummer";
    grid->Cells[1][1] = "4711";
    int tag = 3;
    grid->Objects[1][1] = &tag;
    grid->SetRowCount(9);
    grid->SetColCount(3);
    EXPECT_EQ(grid->Cells[0][0], UnicodeString("Seriennummer"));
    EXPECT_EQ(grid->Cells[1][1], UnicodeString("4711"));
    EXPECT_EQ(grid->Objects[1][1], &tag);
    EXPECT_TRUE(grid->Cells[2][8].IsEmpty());

    // Shrinking drops the cells outside; growing again shows them empty.
    grid->SetRowCount(1);
    grid->SetRowCount(2);
    EXPECT_TRUE(grid->Cells[1][1].IsEmpty());
    EXPECT_EQ(grid->Objects[1][1], nullptr);

    grid->Cells[5][5] = "weg";
    grid->Cells[-1][0] = "weg";
    EXPECT_TRUE(grid->Cells[5][5].IsEmpty());
    EXPECT_TRUE(grid->GetCell(-1, 0).IsEmpty());
    const TStringGrid& constGrid = *grid;
    EXPECT_EQ(constGrid.Cells[0][0], UnicodeString("Seriennummer"));
}

// A grid grown one row at a time to a hundred thousand rows (a result list)
// keeps every cell, and the rows dropped again come back empty.
TEST_F(GridTest, RowByRowGrowthKeepsEveryCell) {
    grid->SetColCount(3);
    grid->SetRowCount(1);
    constexpr int rows = 100000;
    for (int r = 1; r < rows; ++r) {
        grid->SetRowCount(r + 1);
        grid->Cells[r % 3][r] = UnicodeString(r);
    }
    ASSERT_EQ(grid->RowCount(), rows);
    for (int r : {1, 2, 3, 4711, rows - 1}) {
        EXPECT_EQ(grid->Cells[r % 3][r], UnicodeString(r)) << r;
        EXPECT_TRUE(grid->Cells[(r + 1) % 3][r].IsEmpty()) << r;
    }
    grid->SetRowCount(10);
    grid->SetRowCount(12);
    EXPECT_EQ(grid->Cells[9 % 3][9], UnicodeString(9));
    EXPECT_TRUE(grid->Cells[10 % 3][10].IsEmpty());
}

TEST_F(GridTest, FixedCountsStayBelowTheCounts) {
    EXPECT_EQ(grid->FixedCols(), 1);
    EXPECT_EQ(grid->FixedRows(), 1);
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    EXPECT_THROW(grid->SetFixedRows(5), EInvalidGridOperation);
    EXPECT_THROW(grid->SetFixedCols(-1), EInvalidGridOperation);
    grid->SetFixedRows(2);
    grid->SetRowCount(2); // the fixed rows shrink with it
    EXPECT_EQ(grid->FixedRows(), 1);
    grid->SetRowCount(0);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->FixedRows(), 0);
}

TEST_F(GridTest, GeometryFromColumnWidthsAndRowHeights) {
    grid->SetColCount(2);
    grid->SetRowCount(3);
    grid->ColWidths[0] = 30;
    grid->ColWidths[1] = 100;
    grid->SetDefaultRowHeight(20);
    grid->RowHeights[2] = 40;
    grid->ColWidths[7] = 99; // outside: nowhere
    EXPECT_EQ(grid->ColWidths[7], 0);

    EXPECT_EQ(grid->CellRect(1, 2), (TRect{31, 42, 131, 82}));
    EXPECT_TRUE(grid->CellRect(2, 0).IsEmpty());

    struct Case {
        int x, y, col, row;
    };
    for (Case c :
         {Case{0, 0, 0, 0}, Case{30, 20, 0, 0}, Case{31, 21, 1, 1}, Case{130, 81, 1, 2},
          Case{131, 10, 1, 0}, Case{132, 10, -1, -1}, Case{10, 83, -1, -1}, Case{-1, 5, -1, -1}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        int col = 9, row = 9;
        grid->MouseToCell(c.x, c.y, col, row);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(row, c.row);
    }
}

TEST_F(GridTest, CurrentCellAsksOnSelectCell) {
    std::vector<std::pair<int, int>> asked;
    bool allow = true;
    grid->OnSelectCell = [&](TObject*, int c, int r, bool& ok) {
        asked.emplace_back(c, r);
        ok = allow;
    };
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 1);
    grid->SetRow(3);
    EXPECT_EQ(grid->Row(), 3);
    allow = false;
    grid->SetCol(2);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
    EXPECT_THROW(grid->SetRow(5), EInvalidGridOperation);

    // A click on a fixed cell reaches OnClick but chooses nothing.
    allow = true;
    int clicks = 0;
    grid->OnClick = [&](TObject*) { ++clicks; };
    grid->UserSelectCell(0, 0);
    grid->UserSelectCell(2, 2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(GridTest, FixedCellClicksReachTheirEventOnlyWhereTheOptionsAllow) {
    std::vector<std::pair<int, int>> clicked;
    grid->OnFixedCellClick = [&](TObject* sender, int c, int r) {
        EXPECT_EQ(sender, grid);
        clicked.emplace_back(c, r);
    };
    grid->UserSelectCell(2, 0); // no option set
    grid->Options << goFixedRowClick;
    grid->UserSelectCell(2, 0);
    grid->UserSelectCell(0, 3); // a fixed column needs its own option
    grid->UserSelectCell(3, 3); // not fixed
    grid->Options << goFixedColClick;
    grid->UserSelectCell(0, 3);
    grid->UserSelectCell(9, 0); // outside the grid
    EXPECT_EQ(clicked, (std::vector<std::pair<int, int>>{{2, 0}, {0, 3}}));
}

TEST_F(GridTest, EditingGoesThroughGetAndSetEditText) {
    std::vector<std::string> log;
    grid->OnGetEditText = [&](TObject*, int, int, UnicodeString& v) {
        log.push_back("get " + v.ToUtf8());
    };
    grid->OnSetEditText = [&](TObject* s, int c, int r, const UnicodeString& v) {
        // The cell already holds the new text.
        log.push_back("set " + v.ToUtf8() + " " +
                      static_cast<TStringGrid*>(s)->GetCell(c, r).ToUtf8());
    };
    grid->Cells[1][1] = "alt";
    EXPECT_FALSE(grid->UserEditCell(1, 1, "neu")); // goEditing not set
    grid->Options << goEditing;
    EXPECT_FALSE(grid->UserEditCell(0, 1, "neu")); // fixed column
    EXPECT_TRUE(grid->UserEditCell(1, 1, "neu"));
    EXPECT_EQ(log, (std::vector<std::string>{"get alt", "set neu neu"}));
}

// The property-grid drawing of the utilities: fixed colour for fixed cells,
// the cell text 2 pixels in. Here the handler records what it would draw.
TEST_F(GridTest, DrawCellHandlerSeesEveryCellWithItsStateOnTheGridCanvas) {
    grid->SetColCount(2);
    grid->SetRowCount(2);
    grid->SetFixedCols(0);
    grid->DefaultDrawing = false;
    grid->Cells[1][1] = "Ja";
    std::vector<std::string> drawn;
    grid->OnDrawCell = [&](TObject* sender, int col, int row, TRect& rect, TGridDrawState state) {
        auto* g = dynamic_cast<TStringGrid*>(sender);
        ASSERT_NE(g, nullptr);
        TCanvas& canvas = g->Canvas();
        canvas.Brush.Color =
            col < g->FixedCols() || row < g->FixedRows() ? g->FixedColor : g->Color();
        canvas.FillRect(rect);
        canvas.TextOut(rect.Left + 2, rect.Top, g->Cells[col][row]);
        EXPECT_EQ(rect, g->CellRect(col, row));
        drawn.push_back(std::to_string(col) + std::to_string(row) +
                        (state.Contains(gdFixed) ? "f" : "") +
                        (state.Contains(gdSelected) ? "s" : ""));
    };
    TBitmap bitmap(grid->Width(), grid->Height());
    grid->Paint(bitmap.Canvas());
    // The current cell stays (1, 1) when the fixed column goes.
    EXPECT_EQ(drawn, (std::vector<std::string>{"00f", "10f", "01", "11s"}));
    // The fixed row was filled with the fixed colour.
    const TRect fixed = grid->CellRect(1, 0);
    EXPECT_EQ(bitmap.Pixel(fixed.Right - 2, fixed.Bottom - 2), ColorToRGB(clBtnFace));
}

} // namespace
