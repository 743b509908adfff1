// Editors of the tree list as settings panels use them: spin limits that
// depend on the row, three-state check boxes, per-row cell colours.
#include "TreeList.h"

#include "Graphics.h"

#include <gtest/gtest.h>

namespace {

// Two limit columns in percent that must stay one apart, a three-state
// check box.
struct LimitTable {
    TComponent owner{nullptr};
    TcxTreeList* tree = new TcxTreeList(&owner);
    TcxTreeListColumn* upper = Spin();
    TcxTreeListColumn* lower = Spin();
    TcxTreeListColumn* show = tree->CreateColumn();

    LimitTable() {
        show->Kind = ckCheckBox;
        show->AllowGrayed = true;
        tree->OnInitEdit = [this](TcxTreeList*, TcxTreeListColumn* column, TcxEditProperties& p) {
            TcxTreeListNode* row = tree->FocusedNode();
            if (column == lower) {
                p.MaxValue = row->Values(0).AsFloat() - 1;
                p.Limited = true;
            } else if (column == upper) {
                p.MinValue = row->Values(1).AsFloat() + 1;
                p.Limited = true;
            }
        };
    }

    TcxTreeListColumn* Spin() {
        TcxTreeListColumn* c = tree->CreateColumn();
        c->Kind = ckSpinFloat;
        c->MaxValue = 100;
        c->DisplayFormat = "#0.0";
        return c;
    }

    TcxTreeListNode* Row(double up, double low, int shown) {
        TcxTreeListNode* n = tree->Add();
        n->SetValues(0, up);
        n->SetValues(1, low);
        n->SetValues(2, shown);
        return n;
    }
};

TEST(TreeListEditorsTest, SpinLimitsFollowTheRowWhenTheEditorOpens) {
    struct Case {
        double up, low;
        bool editUpper;
        double entered, stored;
    } cases[] = {
        {90, 10, false, 95, 89}, // lower capped below the upper limit
        {90, 10, false, 50, 50},
        {90, 10, false, -5, 0}, // the column's own minimum stays
        {90, 10, true, 5, 11},  // upper kept above the lower limit
        {90, 10, true, 120, 100},
        {1, 0, false, 50, 0}, // a 0..0 range still limits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.up << "/" << c.low << " <- " << c.entered);
        LimitTable t;
        t.Row(50, 40, 1);
        TcxTreeListNode* row = t.Row(c.up, c.low, 1);
        TcxTreeListColumn* column = c.editUpper ? t.upper : t.lower;
        ASSERT_TRUE(t.tree->UserEdit(row, column, c.entered));
        EXPECT_DOUBLE_EQ(row->Values(column->ItemIndex()).AsFloat(), c.stored);
        // The editor's limits were for this edit only.
        EXPECT_EQ(column->MinValue, 0);
        EXPECT_EQ(column->MaxValue, 100);
    }
    // The open editor reports the limits it uses; another row gets its own.
    LimitTable t;
    TcxTreeListNode* a = t.Row(90, 10, 1);
    TcxTreeListNode* b = t.Row(60, 30, 1);
    for (auto [row, max] : {std::pair{a, 89.0}, std::pair{b, 59.0}}) {
        t.tree->SetFocusedNode(row);
        t.tree->SetFocusedColumn(t.lower);
        ASSERT_TRUE(t.tree->ShowEditor());
        EXPECT_TRUE(t.tree->EditProperties().Limited);
        EXPECT_DOUBLE_EQ(t.tree->EditProperties().MaxValue, max);
        t.tree->HideEditor();
    }
}

TEST(TreeListEditorsTest, CheckBoxesKnowAGrayedState) {
    LimitTable t;
    TcxTreeListNode* row = t.Row(90, 10, -1);
    EXPECT_EQ(row->Texts(2), "-1");
    // A user's click leaves grayed for checked, then toggles.
    for (const char* expected : {"1", "0", "1"}) {
        ASSERT_TRUE(t.tree->UserToggle(row, t.show));
        EXPECT_EQ(row->Texts(2), expected);
    }
    EXPECT_TRUE(t.tree->UserEdit(row, t.show, -1));
    EXPECT_EQ(row->Values(2).AsInteger(), -1);
    // Without the third state any non-zero value is checked.
    t.show->AllowGrayed = false;
    EXPECT_EQ(row->Texts(2), "1");
    EXPECT_TRUE(t.tree->UserEdit(row, t.show, -1));
    EXPECT_EQ(row->Values(2).AsInteger(), 1);
    ASSERT_TRUE(t.tree->UserToggle(row, t.show));
    EXPECT_EQ(row->Values(2).AsInteger(), 0);
}

TEST(TreeListEditorsTest, RowsDrawInTheirOwnColourAndHiddenRowsTakeNoPlace) {
    LimitTable t;
    t.tree->SetBounds(0, 0, 300, 100);
    t.upper->Kind = ckText;
    TcxTreeListNode* red = t.Row(0, 0, 1);
    TcxTreeListNode* hidden = t.Row(0, 0, 1);
    TcxTreeListNode* blue = t.Row(0, 0, 1);
    for (TcxTreeListNode* n : {red, hidden, blue})
        n->SetValues(0, "WWWW");
    hidden->Visible = false;
    t.tree->OnCustomDrawDataCell = [&](TcxTreeList*, TCanvas& canvas, TcxTreeListNode* node,
                                       TcxTreeListColumn*, const TRect&, bool& done) {
        canvas.Font.Color = node == red ? clRed : clBlue;
        canvas.Brush.Color = clWhite;
        done = false;
    };
    EXPECT_TRUE(t.tree->CellRect(hidden, t.upper).IsEmpty());
    EXPECT_EQ(t.tree->CellRect(blue, t.upper).Top - t.tree->CellRect(red, t.upper).Top,
              t.tree->RowHeight);

    TBitmap bitmap(t.tree->Width(), t.tree->Height());
    t.tree->Paint(bitmap.Canvas());
    auto inks = [&](TcxTreeListNode* node, TColor colour) {
        const TRect r = t.tree->CellRect(node, t.upper);
        for (int x = r.Left + 1; x < r.Right - 1; ++x)
            for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
                if (bitmap.Pixel(x, y) == ColorToRGB(colour))
                    return true;
        return false;
    };
    EXPECT_TRUE(inks(red, clRed));
    EXPECT_FALSE(inks(red, clBlue));
    EXPECT_TRUE(inks(blue, clBlue));
    EXPECT_FALSE(inks(blue, clRed));

    // The focused row follows the user's edit.
    ASSERT_TRUE(t.tree->UserEdit(blue, t.lower, 5));
    EXPECT_EQ(t.tree->FocusedNode(), blue);
}

} // namespace
