// Grids larger than their control: which scroll bars show, cells laid out
// and hit from LeftCol and TopRow, a new current cell scrolled into view,
// the bars' presses, the wheel moving the current row, and the cells drawn.
// A default grid's cells are 64 x 24 pixels with a grid line of 1; the
// expected places are worked out by hand from that.
#include "Grids.h"
#include "ScrollBars.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kBar = TInnerScrollBars::Size;

// 5 columns (324 pixels side by side) and 10 rows (249 pixels), one fixed
// of each.
struct GridScrollTest : ::testing::Test {
    TComponent owner{nullptr};
    TStringGrid* grid = new TStringGrid(&owner);
    std::vector<std::pair<int, int>> moves; // OnTopLeftChanged: left, top

    void SetUp() override {
        grid->SetRowCount(10);
        grid->OnTopLeftChanged = [this](TObject*) {
            moves.emplace_back(grid->LeftCol(), grid->TopRow());
        };
    }
    // 200 x 150: both bars, cells in 183 x 133. Below the fixed row 108
    // pixels hold rows 6 to 9 at the end; right of the fixed column 118
    // pixels hold column 4 alone.
    void Small() { grid->SetBounds(0, 0, 200, 150); }
};

TEST_F(GridScrollTest, BarsShowWhereTheCellsReachPastTheClientAreaAsScrollBarsAllows) {
    const struct {
        const char* what;
        TScrollStyle style;
        int width, height;
        bool vert, horz;
    } cases[] = {
        {"all fits", ssBoth, 400, 300, false, false},
        {"exactly fits", ssBoth, 330, 250, false, false},
        {"rows too many", ssBoth, 400, 200, true, false},
        {"columns too wide", ssBoth, 300, 300, false, true},
        {"the horizontal bar takes the last row's room", ssBoth, 300, 260, true, true},
        {"the vertical bar takes the last column's room", ssBoth, 330, 200, true, true},
        {"vertical only", ssVertical, 300, 200, true, false},
        {"horizontal only", ssHorizontal, 300, 200, false, true},
        {"none", ssNone, 300, 200, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid->ScrollBars = c.style;
        grid->SetBounds(0, 0, c.width, c.height);
        EXPECT_EQ(!grid->ScrollBarRect(true).IsEmpty(), c.vert);
        EXPECT_EQ(!grid->ScrollBarRect(false).IsEmpty(), c.horz);
        EXPECT_EQ(grid->CellsRect(),
                  (TRect{0, 0, c.width - (c.vert ? kBar : 0), c.height - (c.horz ? kBar : 0)}));
    }
}

TEST_F(GridScrollTest, CellsAreLaidOutAndHitFromTheScrollPosition) {
    Small();
    grid->SetTopRow(4);
    grid->SetLeftCol(2);
    EXPECT_EQ(grid->CellRect(2, 4), (TRect{65, 25, 129, 49}));
    EXPECT_EQ(grid->CellRect(3, 5), (TRect{130, 50, 194, 74})); // partly under the bar
    EXPECT_EQ(grid->CellRect(0, 4), (TRect{0, 25, 64, 49}));
    EXPECT_EQ(grid->CellRect(2, 0), (TRect{65, 0, 129, 24}));
    EXPECT_EQ(grid->CellRect(0, 0), (TRect{0, 0, 64, 24}));
    EXPECT_TRUE(grid->CellRect(1, 4).IsEmpty()) << "column scrolled out";
    EXPECT_TRUE(grid->CellRect(2, 3).IsEmpty()) << "row scrolled out";
    EXPECT_EQ(grid->VisibleColCount(), 1);
    EXPECT_EQ(grid->VisibleRowCount(), 4);

    const struct {
        int x, y, col, row;
    } hits[] = {
        {70, 30, 2, 4},  {10, 30, 0, 4},    {70, 10, 2, 0},    {129, 49, 2, 4}, // its grid lines
        {130, 50, 3, 5}, {190, 30, -1, -1}, {70, 140, -1, -1},                  // the bars
    };
    for (const auto& h : hits) {
        SCOPED_TRACE(std::to_string(h.x) + "," + std::to_string(h.y));
        int col = 9, row = 9;
        grid->MouseToCell(h.x, h.y, col, row);
        EXPECT_EQ(col, h.col);
        EXPECT_EQ(row, h.row);
    }
}

TEST_F(GridScrollTest, ANewCurrentCellIsScrolledIntoViewWithOneReportAMove) {
    Small();
    grid->SetRow(9);
    grid->SetRow(7); // in view already
    grid->SetRow(2);
    grid->SetCol(3);
    grid->SetCol(1);
    grid->UserSelectCell(4, 9);
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{1, 6}, {1, 2}, {3, 2}, {1, 2}, {4, 6}}));

    // A refused cell leaves the view; a grid without room for a cell (not
    // laid out yet) keeps its scroll position.
    grid->OnSelectCell = [](TObject*, int, int row, bool& can) { can = row != 1; };
    grid->SetRow(1);
    EXPECT_EQ(grid->TopRow(), 6);
    grid->SetBounds(0, 0, 0, 0);
    grid->SetRow(3);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->TopRow(), 6);
}

TEST_F(GridScrollTest, BarPressesScrollAsFarAsTheLastCellsShowAndNothingElse) {
    Small();
    int downs = 0, clicks = 0;
    grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    grid->OnClick = [&](TObject*) { ++clicks; };
    auto press = [&](int x, int y) {
        grid->MouseDown(mbLeft, {}, x, y);
        grid->MouseUp(mbLeft, {}, x, y);
        grid->Click();
    };
    const int barX = 200 - kBar / 2, barY = 150 - kBar / 2;
    press(barX, 133 - 3); // the down arrow, just above the corner
    EXPECT_EQ(grid->TopRow(), 2);
    press(barX, 100); // the track below the thumb: a page of 4 rows
    EXPECT_EQ(grid->TopRow(), 6);
    press(barX, 133 - 3);
    EXPECT_EQ(grid->TopRow(), 6) << "rows 6 to 9 fill the view";
    press(183 - 3, barY); // the right arrow
    press(183 - 3, barY);
    press(183 - 3, barY);
    press(183 - 3, barY);
    EXPECT_EQ(grid->LeftCol(), 4);
    press(barX, barY); // the corner
    EXPECT_EQ(grid->TopRow(), 6);
    EXPECT_EQ(grid->LeftCol(), 4);
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(grid->Row(), 1) << "the current cell stays";
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(GridScrollTest, EachNotchMovesTheCurrentRowAsOnSelectCellAllows) {
    Small();
    const struct {
        int delta, row, top;
    } turns[] = {
        {-120, 2, 1}, {-360, 5, 2}, {-1200, 9, 6}, {-120, 9, 6}, {240, 7, 6}, {1200, 1, 1},
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(t.delta);
        EXPECT_TRUE(grid->DoMouseWheel({}, t.delta, TPoint{10, 10}));
        EXPECT_EQ(grid->Row(), t.row);
        EXPECT_EQ(grid->TopRow(), t.top);
    }
    grid->OnSelectCell = [](TObject*, int, int row, bool& can) { can = row != 2; };
    grid->DoMouseWheel({}, -120, TPoint{10, 10});
    EXPECT_EQ(grid->Row(), 1);
    grid->OnMouseWheel = [](TObject*, TShiftState, int, TPoint, bool& handled) { handled = true; };
    grid->OnSelectCell = nullptr;
    grid->DoMouseWheel({}, -120, TPoint{10, 10});
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(GridScrollTest, TheFixedCellsAndTheCellsFromTheScrollPositionAreDrawnUnderTheBars) {
    Small();
    grid->SetTopRow(6);
    grid->SetLeftCol(2);
    std::vector<std::string> drawn;
    grid->OnDrawCell = [&](TObject*, int col, int row, TRect&, TGridDrawState) {
        drawn.push_back(std::to_string(col) + "," + std::to_string(row));
    };
    TBitmap picture(grid->Width(), grid->Height());
    grid->Paint(picture.Canvas());
    // Column 3 starts at 130, column 4 would start at 195: past the cells.
    EXPECT_EQ(drawn,
              (std::vector<std::string>{"0,0", "2,0", "3,0", "0,6", "2,6", "3,6", "0,7", "2,7",
                                        "3,7", "0,8", "2,8", "3,8", "0,9", "2,9", "3,9"}));
    // The vertical thumb at the track's end (top row 6 of 1..6), the
    // horizontal one past its start (left column 2 of 1..4): the tracks
    // show next to the first arrows. The corner is blank.
    EXPECT_EQ(picture.Pixel(200 - kBar / 2, kBar + 3), ColorToRGB(clScrollBar));
    EXPECT_EQ(picture.Pixel(kBar + 3, 150 - kBar / 2), ColorToRGB(clScrollBar));
    EXPECT_EQ(picture.Pixel(200 - kBar / 2, 150 - kBar / 2), ColorToRGB(clBtnFace));
    // Column 3 (x 130..194) runs under the vertical bar, which covers it.
    EXPECT_EQ(picture.Pixel(190, 60), ColorToRGB(clScrollBar));
}

} // namespace
