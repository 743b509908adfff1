// The grid's first shown column and row: changes run OnTopLeftChanged once,
// values outside the scrollable cells are held at their ends, and a handler
// may put the column back.
#include "Grids.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct GridTopLeftTest : ::testing::Test {
    TComponent owner{nullptr};
    TStringGrid* grid = new TStringGrid(&owner);
    std::vector<std::pair<int, int>> seen;

    void SetUp() override {
        grid->SetColCount(4);
        grid->SetRowCount(6);
        grid->OnTopLeftChanged = [this](TObject* sender) {
            EXPECT_EQ(sender, grid);
            seen.emplace_back(grid->LeftCol(), grid->TopRow());
        };
    }
};

TEST_F(GridTopLeftTest, ChangesAreReportedAndHeldInRange) {
    EXPECT_EQ(grid->LeftCol(), 1);
    EXPECT_EQ(grid->TopRow(), 1);
    grid->SetLeftCol(2);
    grid->SetLeftCol(2); // no change, no event
    grid->SetTopRow(9);  // held at the last row
    grid->SetLeftCol(0); // fixed column: held at the first scrollable one
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 1}, {2, 5}, {1, 5}}));

    // Without fixed columns the first column scrolls too; shrinking the grid
    // pulls the first shown row back inside it.
    grid->SetFixedCols(0);
    EXPECT_EQ(grid->LeftCol(), 0);
    grid->SetRowCount(3);
    EXPECT_EQ(grid->TopRow(), 2);
}

TEST_F(GridTopLeftTest, HandlerMayScrollBack) {
    grid->SetFixedCols(0);
    grid->OnTopLeftChanged = [this](TObject*) {
        seen.emplace_back(grid->LeftCol(), grid->TopRow());
        grid->SetLeftCol(0);
    };
    grid->SetLeftCol(3);
    EXPECT_EQ(grid->LeftCol(), 0);
    // The move and the move back, nothing more.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 1}, {0, 1}}));
}

} // namespace
