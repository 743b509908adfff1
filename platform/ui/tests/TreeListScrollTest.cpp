// Tree lists longer or wider than their control: rows drawn, hit and laid
// out from the top visible row, focused and made-visible rows scrolled into
// view, columns scrolled sideways, and columns sharing the width the bar
// leaves. Rows and headers are 18 pixels high (two header rows); the
// expected places are worked out by hand from that.
#include "Graphics.h"
#include "ScrollBars.h"
#include "SysUtils.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kBar = TInnerScrollBars::Size;

// 250 x 150 with 12 rows: below the headers (36 pixels) 114 pixels hold 6
// whole rows, so the top row runs 0 to 6.
struct TreeListScrollTest : ::testing::Test {
    TComponent owner{nullptr};
    TcxTreeList* tree = new TcxTreeList(&owner);
    TcxTreeListColumn* name = nullptr;
    std::vector<TcxTreeListNode*> rows;

    void SetUp() override {
        tree->SetBounds(0, 0, 250, 150);
        name = tree->CreateColumn();
        name->Width = 100;
        for (int i = 0; i < 12; ++i) {
            rows.push_back(tree->Add());
            rows.back()->SetValues(0, "Zeile " + IntToStr(i));
        }
    }
};

TEST_F(TreeListScrollTest, RowsAreLaidOutHitAndFocusedFromTheTopVisibleRow) {
    ASSERT_EQ(tree->PageRows(), 6);
    EXPECT_EQ(tree->RowsRect(), (TRect{0, 36, 250 - kBar, 150}));
    EXPECT_TRUE(tree->ScrollBarRect(false).IsEmpty());

    tree->SetFocusedNode(rows[10]);
    EXPECT_EQ(tree->TopVisibleNode(), rows[5]);
    EXPECT_EQ(tree->CellRect(rows[10], name), (TRect{0, 126, 100, 144}));
    EXPECT_TRUE(tree->CellRect(rows[2], name).IsEmpty()) << "scrolled out above";
    EXPECT_EQ(tree->GetNodeAt(10, 38), rows[5]);
    EXPECT_EQ(tree->GetNodeAt(10, 20), nullptr) << "the headers";
    EXPECT_EQ(tree->GetNodeAt(240, 38), nullptr) << "the bar";
    tree->SetFocusedNode(rows[1]);
    EXPECT_EQ(tree->TopVisibleNode(), rows[1]);

    // Made visible, a child of a folded row unfolds it and comes into view
    // (14 rows now, the child the last).
    TcxTreeListNode* a = rows[11]->AddChild();
    TcxTreeListNode* b = rows[11]->AddChild();
    rows[11]->SetExpanded(false);
    b->MakeVisible();
    EXPECT_TRUE(rows[11]->Expanded());
    EXPECT_EQ(tree->TopVisibleNode(), rows[8]);
    EXPECT_EQ(tree->GetNodeAt(10, 36 + 4 * 18 + 2), a);
    // Set, the top row is held where the rows below fill the view; fewer
    // rows pull it back.
    tree->SetTopVisibleNode(rows[0]);
    EXPECT_EQ(tree->TopVisibleNode(), rows[0]);
    tree->SetTopVisibleNode(b);
    EXPECT_EQ(tree->TopVisibleNode(), rows[8]);
    rows[11]->SetExpanded(false);
    EXPECT_EQ(tree->TopVisibleNode(), rows[6]);
    // A click on the fourth row focuses the row shown there.
    tree->UserClickAt(10, 36 + 3 * 18 + 2);
    EXPECT_EQ(tree->FocusedNode(), rows[9]);
    EXPECT_EQ(tree->TopNode(), rows[0]) << "the first row in display order";
}

TEST_F(TreeListScrollTest, ColumnsWiderThanTheViewScrollSideways) {
    // Three columns of 120 in 250 pixels, three rows that fit above the
    // horizontal bar: 110 pixels to scroll.
    while (tree->Count() > 3)
        tree->Delete(tree->Items(3));
    name->Width = 120;
    TcxTreeListColumn* value = tree->CreateColumn();
    value->Width = 120;
    tree->CreateColumn()->Width = 120;
    EXPECT_TRUE(tree->ScrollBarRect(true).IsEmpty());
    EXPECT_EQ(tree->ScrollBarRect(false), (TRect{0, 150 - kBar, 250, 150}));
    tree->SetLeftPos(50);
    EXPECT_EQ(tree->CellRect(rows[0], name), (TRect{-50, 36, 70, 54}));
    EXPECT_EQ(tree->CellRect(rows[0], value), (TRect{70, 36, 190, 54}));
    EXPECT_EQ(tree->HitTest(10, 40).HitColumn, name);
    EXPECT_EQ(tree->HitTest(80, 40).HitColumn, value);
    tree->SetLeftPos(1000);
    EXPECT_EQ(tree->LeftPos(), 110);
    // The left arrow scrolls back by an indent.
    tree->MouseDown(mbLeft, {}, 3, 150 - kBar / 2);
    EXPECT_EQ(tree->LeftPos(), 110 - tree->Indent);

    // Sharing the width, the columns take what a vertical bar leaves and
    // never scroll sideways: 233 pixels in the proportion 1 : 2 : 1.
    tree->ColumnAutoWidth = true;
    value->Width = 240;
    for (int i = 0; i < 9; ++i)
        tree->Add();
    EXPECT_FALSE(tree->ScrollBarRect(true).IsEmpty());
    EXPECT_TRUE(tree->ScrollBarRect(false).IsEmpty());
    EXPECT_EQ(tree->LeftPos(), 0);
    EXPECT_EQ(tree->ColumnWidth(name), 233 * 120 / 480);
    EXPECT_EQ(tree->ColumnWidth(value), 233 * 360 / 480 - 233 * 120 / 480);
}

TEST_F(TreeListScrollTest, ThePictureShowsTheRowsFromTheTopAndTheBar) {
    tree->SetFocusedNode(rows[10]);
    tree->SetFocusedColumn(name);
    TBitmap picture(tree->Width(), tree->Height());
    tree->Paint(picture.Canvas());
    // Row 10 is the sixth row in view (y 126..144), its cell highlighted;
    // row 5 (y 36..54) is not. Right of the texts, at x 95.
    EXPECT_EQ(picture.Pixel(95, 135), ColorToRGB(clHighlight));
    EXPECT_EQ(picture.Pixel(95, 45), ColorToRGB(clWindow));
    // The thumb shows 6 of 12 rows: half the track (116 / 2 = 58 pixels),
    // 5 / 6 of the way down what is left, from y 17 + 48 = 65 to 123.
    const int x = 250 - kBar / 2;
    EXPECT_EQ(picture.Pixel(x, 60), ColorToRGB(clScrollBar));
    EXPECT_EQ(picture.Pixel(x, 70), ColorToRGB(clBtnFace));
    EXPECT_EQ(picture.Pixel(x, 120), ColorToRGB(clBtnFace));
    EXPECT_EQ(picture.Pixel(x, 128), ColorToRGB(clScrollBar));
}

} // namespace
