// Column layout of the tree list: columns sharing the client width and the
// placement of text within a cell.
#include "TreeList.h"

#include "Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Table {
    TComponent owner{nullptr};
    TcxTreeList* tree = new TcxTreeList(&owner);
    std::vector<TcxTreeListColumn*> columns;
    TcxTreeListNode* row = nullptr;

    // Columns are created in the order of `widths`, so `columns[i]` belongs to `widths[i]`. The
    // single row exists to give CellRect and Paint a cell to work on.
    Table(const std::vector<int>& widths, int clientWidth) {
        tree->SetBounds(0, 0, clientWidth, 80);
        for (int w : widths) {
            TcxTreeListColumn* c = tree->CreateColumn();
            c->Width = w;
            columns.push_back(c);
        }
        row = tree->Add();
    }
};

TEST(TreeListLayoutTest, AutoWidthColumnsShareTheClientWidth) {
    struct Case {
        std::vector<int> widths;
        int client;
        bool autoWidth;
        int hidden; // index of a hidden column, -1 for none
        // Expected left edge and width of each column. Shares follow the set widths: 100, 50 and
        // 50 in 300 pixels give 150, 75 and 75. For three equal columns in 100 pixels the edges
        // fall at 33, 66 and 100, so the last column gets the odd pixel and is 34 wide.
        std::vector<int> lefts, shown;
    } cases[] = {
        {{80, 80, 80}, 600, false, -1, {0, 80, 160}, {80, 80, 80}},
        {{80, 80, 80}, 600, true, -1, {0, 200, 400}, {200, 200, 200}},
        {{100, 50, 50}, 300, true, -1, {0, 150, 225}, {150, 75, 75}},
        // Narrower than the columns: they shrink alike.
        {{100, 100}, 100, true, -1, {0, 50}, {50, 50}},
        // A hidden column takes no share.
        {{100, 60, 100}, 400, true, 1, {0, -1, 200}, {200, 0, 200}},
        // Odd shares still end at the client's right edge.
        {{1, 1, 1}, 100, true, -1, {0, 33, 66}, {33, 33, 34}},
    };
    for (const Case& c : cases) {
        Table t(c.widths, c.client);
        t.tree->ColumnAutoWidth = c.autoWidth;
        if (c.hidden >= 0)
            t.columns[static_cast<std::size_t>(c.hidden)]->Visible = false;
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << c.client << " column " << i);
            EXPECT_EQ(t.tree->ColumnWidth(t.columns[i]), c.shown[i]);
            const TRect r = t.tree->CellRect(t.row, t.columns[i]);
            // A left edge of -1 marks the hidden column. Its cell is empty, so there are no edges
            // to compare.
            if (c.lefts[i] < 0) {
                EXPECT_TRUE(r.IsEmpty());
                continue;
            }
            EXPECT_EQ(r.Left, c.lefts[i]);
            EXPECT_EQ(r.Width(), c.shown[i]);
        }
    }
}

// Left and right edges of the text drawn in a cell (dark pixels inside its
// border).
std::pair<int, int> InkSpan(const TBitmap& bitmap, const TRect& cell) {
    // Starts with the edges crossed over, so that a cell without ink returns left greater than
    // right; the caller's ASSERT_LT relies on that.
    int left = cell.Right, right = cell.Left;
    for (int x = cell.Left + 1; x < cell.Right - 1; ++x)
        for (int y = cell.Top + 1; y < cell.Bottom - 1; ++y)
            if (bitmap.Pixel(x, y) != ColorToRGB(clWindow)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

TEST(TreeListLayoutTest, TextStandsWhereTheColumnAlignsIt) {
    Table t({200}, 200);
    t.row->SetValues(0, "FAST");
    TBitmap bitmap(t.tree->Width(), t.tree->Height());
    const TRect cell = t.tree->CellRect(t.row, t.columns[0]);

    t.tree->Paint(bitmap.Canvas());
    const auto [leftL, leftR] = InkSpan(bitmap, cell);
    ASSERT_LT(leftL, leftR);
    EXPECT_LE(leftL, cell.Left + 4);
    // The same text must keep this width in the other two alignments. As the bitmap is reused,
    // that also shows each Paint covers the previous text: leftovers would widen the span.
    const int inkWidth = leftR - leftL;

    t.columns[0]->Alignment = taCenter;
    t.tree->Paint(bitmap.Canvas());
    const auto [centreL, centreR] = InkSpan(bitmap, cell);
    EXPECT_EQ(centreR - centreL, inkWidth);
    // The middle of the ink is compared with a tolerance of 3 pixels, because glyphs need not fill
    // their advance width evenly on both sides.
    EXPECT_NEAR((centreL + centreR) / 2.0, (cell.Left + cell.Right) / 2.0, 3.0);

    t.columns[0]->Alignment = taRightJustify;
    t.tree->Paint(bitmap.Canvas());
    const auto [rightL, rightR] = InkSpan(bitmap, cell);
    EXPECT_EQ(rightR - rightL, inkWidth);
    EXPECT_GE(rightR, cell.Right - 5);
}

} // namespace
