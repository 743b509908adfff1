// The sound-level lists: a tree view as a sorted, read-only list whose rows
// paint their columns, left-aligned or centred in their widths.
#include "ColumnTreeList.h"

#include "Graphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ColumnTreeListTest : ::testing::Test {
    std::unique_ptr<TTreeView> tree = std::make_unique<TTreeView>(nullptr);

    // Columns of ink (any pixel unlike the row's background) between x0 and x1
    // on the row of the node.
    static bool Ink(const TBitmap& bitmap, TTreeNode* node, int x0, int x1) {
        const TRect r = node->DisplayRect(false);
        const TColor background = bitmap.Pixel(r.Right - 1, r.Top + 1);
        for (int x = x0; x < x1; ++x)
            for (int y = r.Top; y < r.Bottom; ++y)
                if (bitmap.Pixel(x, y) != background)
                    return true;
        return false;
    }
};

TEST_F(ColumnTreeListTest, RowsPaintTheirColumnsFromTheLeftEdgeOrCentred) {
    tree->SetBounds(0, 0, 300, 60);
    SetUpColumnTreeList(tree.get(), {{4, 100, false}, {150, 100, true}},
                        [](TTreeNode* node) -> std::vector<UnicodeString> {
                            if (node->Data() == nullptr)
                                return {};
                            return {"WW", "WW", "beyond the columns"};
                        });
    int data = 0;
    TTreeNode* row = tree->Items()->AddObject(nullptr, "WW", &data);
    TBitmap bitmap(tree->Width(), tree->Height());
    tree->Paint(bitmap.Canvas());
    const int left = row->DisplayRect(false).Left;
    // The first column starts at its edge, the second is centred on 200.
    EXPECT_TRUE(Ink(bitmap, row, left + 4, left + 20));
    EXPECT_FALSE(Ink(bitmap, row, left + 60, left + 180));
    EXPECT_TRUE(Ink(bitmap, row, left + 190, left + 210));
    EXPECT_FALSE(Ink(bitmap, row, left + 220, left + 300));
}

TEST_F(ColumnTreeListTest, ListIsSortedReadOnlyAndLeavesRowsWithoutTextsToTheTree) {
    const std::vector<TreeListColumnT> columns = {{4, 96, false}, {100, 40, true}, {140, 50, true}};
    EXPECT_EQ(ColumnTreeListWidth(columns), 186);
    SetUpColumnTreeList(tree.get(), columns, [](TTreeNode* node) -> std::vector<UnicodeString> {
        if (node->Data() == nullptr)
            return {};
        return {node->Text(), "A", "FAST"};
    });
    EXPECT_TRUE(tree->ReadOnly);
    EXPECT_TRUE(tree->RowSelect);
    EXPECT_FALSE(tree->HideSelection);
    EXPECT_EQ(tree->SortType(), stText);

    int data = 0;
    TTreeNode* plain = tree->Items()->Add(nullptr, "LS");
    TTreeNode* painted = tree->Items()->AddObject(nullptr, "LAeq", &data);
    tree->Items()->Add(nullptr, "aus");
    EXPECT_EQ(tree->Items()->GetFirstNode()->Text(), UnicodeString("aus"));

    bool defaultDraw = true;
    tree->OnCustomDrawItem(tree.get(), plain, TCustomDrawState(), defaultDraw);
    EXPECT_TRUE(defaultDraw);
    tree->OnCustomDrawItem(tree.get(), painted, TCustomDrawState(), defaultDraw);
    EXPECT_FALSE(defaultDraw);
}

} // namespace
