/*
 * Builds a TcxTreeList in memory, plays the user through calls such as UserEdit, UserClickButton
 * and ShowEditor, and reads back cell values, texts, focus and painted pixels. Most tests share a
 * fixture that makes five columns, sorts by the first and installs an OnSorted handler that fills
 * two computed columns from the row order. Rows added by code stay in insertion order until the
 * outermost EndUpdate, a Sort call or a user edit of the sort column; the computed cells stay
 * empty until then. The last test builds its own tree with bands, styles and hidden rows.
 */
#include "TreeList.h"

#include "Graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A table of curve points as the limit editor builds it: x and y sorted by
// x, computed "to" columns, an on box.
struct TreeListTest : ::testing::Test {
    // The tree's initialiser takes the address of this member, so it must stay declared before the
    // tree.
    TComponent owner{nullptr};
    TcxTreeList* tree = new TcxTreeList(&owner);
    TcxTreeListColumn* x1 = nullptr;
    TcxTreeListColumn* y1 = nullptr;
    TcxTreeListColumn* x2 = nullptr;
    TcxTreeListColumn* y2 = nullptr;
    TcxTreeListColumn* on = nullptr;
    int sorts = 0;
    std::vector<std::string> events;

    // The order of creation fixes the cell indexes: x1 is 0, y1 is 1, x2 is 2, y2 is 3 and on is
    // 4. Row, the handler below and the tests use these bare numbers, so a column inserted here
    // shifts them; columns that a test adds start at 5.
    void SetUp() override {
        TcxTreeListBand* from = tree->CreateBand("Von");
        TcxTreeListBand* to = tree->CreateBand("Bis (automatisch)");
        TcxTreeListBand* third = tree->CreateBand();
        x1 = Spin(from, 0, 40000);
        y1 = Spin(from, 0, 10000);
        x2 = Spin(to, 0, 40000);
        y2 = Spin(to, 0, 10000);
        x2->ReadOnly = y2->ReadOnly = true;
        x2->ContentColor = y2->ContentColor = clBtnFace;
        on = tree->CreateColumn(third);
        on->Kind = ckCheckBox;
        x1->SetSortOrder(soAscending);
        // Runs after each sort and derives the end of a row from the start of the next one. Rows
        // (50, 1), (75, 4), (100, 2) get the ends (75, 4), (100, 2), (40000, 2). It writes to
        // columns 2 and 3 and leaves the sort key in column 0 alone, so the order it has just read
        // stays valid.
        tree->OnSorted = [this](TObject*) {
            ++sorts;
            for (int i = 0; i < tree->Count(); ++i) {
                TcxTreeListNode* n = tree->Items(i);
                TcxTreeListNode* next = n->GetNextSibling();
                // The last row has no next sibling: its x range ends at 40000, the maximum of the
                // x columns, and its y stays level.
                n->SetValues(2, next ? next->Values(0) : TcxValue(40000.0));
                n->SetValues(3, next ? next->Values(1) : n->Values(1));
            }
        };
    }

    TcxTreeListColumn* Spin(TcxTreeListBand* band, double min, double max) {
        TcxTreeListColumn* c = tree->CreateColumn(band);
        c->Kind = ckSpinFloat;
        c->MinValue = min;
        c->MaxValue = max;
        c->DisplayFormat = "#0.000";
        return c;
    }

    // Leaves cells 2 and 3 empty, which the display text test relies on. The returned pointer
    // keeps naming the same row after a sort, while its index may change.
    TcxTreeListNode* Row(double x, double y, int o = 1) {
        TcxTreeListNode* n = tree->Add();
        n->SetValues(0, x);
        n->SetValues(1, y);
        n->SetValues(4, o);
        return n;
    }

    // Reads one column from top to bottom, so a comparison checks the order of the rows as well as
    // their values.
    std::vector<double> Column(int index) const {
        std::vector<double> v;
        for (int i = 0; i < tree->Count(); ++i)
            v.push_back(tree->Items(i)->Values(index).AsFloat());
        return v;
    }
};

TEST_F(TreeListTest, SortsOnlyAtTheOutermostEndUpdateAndThenRunsOnSorted) {
    tree->BeginUpdate();
    tree->BeginUpdate();
    Row(100, 2);
    Row(50, 1);
    Row(75, 4);
    tree->EndUpdate();
    // One level is still open after the first EndUpdate, so the rows stand as they were added.
    EXPECT_EQ(sorts, 0);
    EXPECT_EQ(Column(0), (std::vector<double>{100, 50, 75}));
    tree->EndUpdate();
    EXPECT_EQ(sorts, 1);
    EXPECT_EQ(Column(0), (std::vector<double>{50, 75, 100}));
    // The handler's writes into other columns do not sort again.
    EXPECT_EQ(Column(2), (std::vector<double>{75, 100, 40000}));
    EXPECT_EQ(Column(3), (std::vector<double>{4, 2, 2}));
    tree->EndUpdate(); // unbalanced: harmless
    EXPECT_EQ(sorts, 1);

    // Equal keys keep their order; values set from code do not sort.
    Row(75, 9)->SetValues(0, 1.0);
    // The row came in with x 75 and was then set to 1, yet it stays at the end: neither Add nor
    // SetValues sorts outside an update block.
    EXPECT_EQ(Column(0), (std::vector<double>{50, 75, 100, 1}));
    tree->Sort();
    EXPECT_EQ(Column(0), (std::vector<double>{1, 50, 75, 100}));
    EXPECT_EQ(sorts, 2);

    // A handler that sorts again (or updates) does not recurse.
    auto rechain = tree->OnSorted;
    // The replacement calls the copy of the first handler, which does the counting, and then asks
    // for two more sorts from inside the event. The count rises by one, from 2 to 3, so both
    // nested requests are dropped.
    tree->OnSorted = [&](TObject* sender) {
        rechain(sender);
        tree->BeginUpdate();
        tree->EndUpdate();
        tree->Sort();
    };
    tree->Sort();
    EXPECT_EQ(sorts, 3);
    // Puts the plain handler back, as the replacement refers to a local of this test while the
    // tree belongs to the fixture.
    tree->OnSorted = rechain;

    // Without a sort column nothing sorts and OnSorted stays quiet.
    x1->SetSortOrder(soNone);
    // 500 is the largest x, so a sort would carry this row to the end; finding it still in front
    // shows that none took place.
    tree->Items(0)->SetValues(0, 500.0);
    tree->BeginUpdate();
    tree->EndUpdate();
    EXPECT_EQ(Column(0).front(), 500);
    EXPECT_EQ(sorts, 3);
}

// One attempted user edit and its outcome: accepted is the expected result of UserEdit, and
// refuseEditing makes the OnEditing handler deny the editor.
struct EditCase {
    const char* what;
    int column;
    TcxValue entered;
    bool refuseEditing;
    bool accepted;
    double stored; // value of the cell afterwards
};

TEST_F(TreeListTest, UserEditGoesThroughTheEditorAndTheColumnLimits) {
    // Being accepted does not mean being stored as entered. 50000 in x1 is cut to 40000, -3 in y1
    // is raised to 0, "abc" becomes 0 and 5 in a check box becomes 1. A refused edit leaves the
    // old cell: 2 in y1 or 99 in x2.
    const EditCase cases[] = {
        {"inside the limits", 1, 12.5, false, true, 12.5},
        {"above the maximum is clamped", 0, 50000.0, false, true, 40000},
        {"below the minimum is clamped", 1, -3.0, false, true, 0},
        {"text that parses", 1, "7.25", false, true, 7.25},
        {"text that does not parse", 1, "abc", false, true, 0},
        {"a check box takes 1 or 0", 4, 5, false, true, 1},
        {"a read-only column opens no editor", 2, 3.0, false, false, 99},
        {"OnEditing refuses", 1, 3.0, true, false, 2},
        {"infinity is not a number", 1, 1.0 / 0.0, false, false, 2},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh row, so no value from the case before can pass for the
        // result of this one.
        tree->Clear();
        TcxTreeListNode* node = Row(10, 2);
        // Nothing sorts here, so the computed cell would be empty; 99 gives the read-only case a
        // value to keep.
        node->SetValues(2, 99.0);
        std::vector<std::string> seen;
        tree->OnEditing = [&](TcxTreeList*, TcxTreeListColumn* col, bool& allow) {
            seen.push_back("editing " + std::to_string(col->ItemIndex()));
            allow = !c.refuseEditing;
        };
        // The column's event comes before the tree's, and the order of the entries in seen checks
        // that.
        tree->Columns(c.column)->OnEditValueChanged = [&](TObject* sender) {
            EXPECT_EQ(sender, tree->Columns(c.column));
            seen.push_back("column changed");
        };
        tree->OnEditValueChanged = [&](TcxTreeList*, TcxTreeListColumn* col) {
            // The handler posts, as the editors' handlers do; the node then
            // holds the entered value before the editor closes.
            tree->PostEditValue();
            EXPECT_EQ(node->Values(col->ItemIndex()), tree->EditValue());
            seen.push_back("tree changed");
        };
        EXPECT_EQ(tree->UserEdit(node, tree->Columns(c.column), c.entered), c.accepted);
        EXPECT_DOUBLE_EQ(node->Values(c.column).AsFloat(), c.stored);
        EXPECT_FALSE(tree->IsEditing());
        EXPECT_EQ(tree->FocusedNode(), node);
        std::vector<std::string> expected;
        // A read-only column is turned down before OnEditing is asked, so column 2 expects no
        // entry at all. Infinity is refused later, after the editor was allowed: it expects the
        // editing entry but no change events.
        if (c.column != 2)
            expected.push_back("editing " + std::to_string(c.column));
        if (c.accepted) {
            expected.push_back("column changed");
            expected.push_back("tree changed");
        }
        EXPECT_EQ(seen, expected);
        // The handler refers to locals of this pass and sits on a column that the next case may
        // not touch, so it is taken off before they go out of scope.
        tree->Columns(c.column)->OnEditValueChanged = nullptr;
    }
}

TEST_F(TreeListTest, EditingTheSortColumnResortsAndTheFocusStaysOnTheRow) {
    // The update block gathers the three rows into one sort, which gives the count of 1 that the
    // later checks build on.
    tree->BeginUpdate();
    Row(10, 1);
    TcxTreeListNode* moved = Row(20, 2);
    Row(30, 3);
    tree->EndUpdate();
    ASSERT_EQ(sorts, 1);

    // Editing y does not sort; editing x does, after the handlers ran.
    ASSERT_TRUE(tree->UserEdit(moved, y1, 5.0));
    EXPECT_EQ(sorts, 1);
    // 35 passes the 30 below it, so the row moves from index 1 to 2 and the handler recomputes the
    // ends as 30, 35, 40000. Focus is tied to the node and not to the position, so it moves along.
    EXPECT_TRUE(tree->UserEdit(moved, x1, 35.0));
    EXPECT_EQ(sorts, 2);
    EXPECT_EQ(Column(0), (std::vector<double>{10, 30, 35}));
    EXPECT_EQ(Column(2), (std::vector<double>{30, 35, 40000}));
    EXPECT_EQ(tree->FocusedNode(), moved);
    EXPECT_EQ(tree->FocusedColumn(), x1);
    EXPECT_EQ(moved->Index(), 2);

    // An editor left open (the new-point button opens one) posts when the
    // focus moves on.
    tree->SetFocusedNode(tree->Items(0));
    tree->SetFocusedColumn(x1);
    // Must succeed, or the check below that the editor has closed would hold without having tested
    // anything.
    ASSERT_TRUE(tree->ShowEditor());
    tree->SetFocusedNode(moved);
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_EQ(sorts, 2); // nothing changed, nothing sorted
}

TEST_F(TreeListTest, DeletingAndClearingKeepTheFocusOnExistingRows) {
    TcxTreeListNode* a = Row(1, 1);
    TcxTreeListNode* b = Row(2, 2);
    TcxTreeListNode* c = Row(3, 3);
    int focusChanges = 0;
    // Counts three changes: the explicit focus on b, then c when b is deleted, then a when c is
    // deleted. The focus goes to the following row, or to the one before when the last row goes.
    tree->OnFocusedNodeChanged = [&](TObject*) { ++focusChanges; };
    b->SetFocused(true);
    EXPECT_TRUE(b->Focused());
    b->Delete();
    EXPECT_EQ(tree->FocusedNode(), c);
    c->Delete();
    EXPECT_EQ(tree->FocusedNode(), a);
    EXPECT_EQ(tree->Count(), 1);
    EXPECT_EQ(focusChanges, 3);

    TcxTreeList other(nullptr);
    // A node of another tree: Delete, SetFocusedNode and UserEdit must leave this tree's rows and
    // focus as they are, and so must deleting null.
    TcxTreeListNode* foreign = other.Add();
    tree->Delete(foreign);
    tree->Delete(nullptr);
    tree->SetFocusedNode(foreign);
    EXPECT_EQ(tree->Count(), 1);
    EXPECT_EQ(tree->FocusedNode(), a);
    EXPECT_FALSE(tree->UserEdit(foreign, x1, 1.0));

    // An editing handler that deletes the row opens no editor on another.
    TcxTreeListNode* d = Row(4, 4);
    // The row vanishes between the request to edit and the opening of the editor. The tree has to
    // notice this after the handler returns: the focus has fallen back to a, and the 7 must not
    // land there, so a keeps its y of 1.
    tree->OnEditing = [&](TcxTreeList*, TcxTreeListColumn*, bool&) { d->Delete(); };
    EXPECT_FALSE(tree->UserEdit(d, y1, 7.0));
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_EQ(tree->FocusedNode(), a);
    EXPECT_EQ(a->Values(1).AsFloat(), 1);
    // The handler would call Delete on a node that no longer exists if it ran again.
    tree->OnEditing = nullptr;

    tree->Clear();
    EXPECT_EQ(tree->FocusedNode(), nullptr);
    EXPECT_EQ(tree->Items(0), nullptr);
    EXPECT_EQ(tree->LastNode(), nullptr);
    EXPECT_FALSE(tree->ShowEditor());
}

TEST_F(TreeListTest, DisplayTextsFollowTheColumnKinds) {
    // The format "#0.000" rounds to three decimals, so 1234.5678 shows as 1234.568 and 0.0004 as
    // 0.000. The stored values are not rounded by this.
    TcxTreeListNode* n = Row(1234.5678, 0.0004, 0);
    EXPECT_EQ(n->Texts(0), UnicodeString("1234.568"));
    EXPECT_EQ(n->Texts(1), UnicodeString("0.000"));
    EXPECT_EQ(n->Texts(4), UnicodeString("0"));
    EXPECT_EQ(n->Texts(2), UnicodeString()); // empty cell
    // Index 9 lies beyond the last column: it reads as an empty text and a null value instead of
    // failing.
    EXPECT_EQ(n->Texts(9), UnicodeString());
    EXPECT_TRUE(n->Values(9).IsNull());

    TcxTreeListColumn* harmonics = tree->CreateColumn();
    harmonics->Kind = ckSpinInt;
    // Gets the text already formatted and may replace it through the reference. The comparison is
    // with the text "0", so a 3 passes through unchanged.
    harmonics->OnGetDisplayText = [](TcxTreeListColumn*, TcxTreeListNode*, UnicodeString& t) {
        if (t == "0")
            t = "-";
    };
    n->SetValues(harmonics->ItemIndex(), 0);
    EXPECT_EQ(n->Texts(harmonics->ItemIndex()), UnicodeString("-"));
    n->SetValues(harmonics->ItemIndex(), 3);
    EXPECT_EQ(n->Texts(harmonics->ItemIndex()), UnicodeString("3"));

    TcxTreeListColumn* mode = tree->CreateColumn();
    // Takes entries of its list and nothing else: "x rpm" is refused and the cell keeps "x fn".
    mode->Kind = ckComboText;
    mode->Items.Add("f abs");
    mode->Items.Add("x fn");
    EXPECT_TRUE(tree->UserEdit(n, mode, "x fn"));
    EXPECT_FALSE(tree->UserEdit(n, mode, "x rpm"));
    EXPECT_EQ(n->Texts(mode->ItemIndex()), UnicodeString("x fn"));
}

TEST_F(TreeListTest, ButtonsReportTheirIndexForTheClickedRow) {
    TcxTreeListNode* a = Row(1, 1);
    TcxTreeListNode* b = Row(2, 2);
    TcxTreeListColumn* nav = tree->CreateColumn();
    nav->Kind = ckButtons;
    nav->ButtonCount = 3;
    std::vector<int> clicks;
    nav->OnButtonClick = [&](TObject* sender, int index) {
        EXPECT_EQ(sender, nav);
        // The clicked row has the focus before the handler runs, so a handler can act on
        // FocusedNode.
        EXPECT_EQ(tree->FocusedNode(), b);
        clicks.push_back(index);
    };
    EXPECT_TRUE(tree->UserClickButton(b, nav, 2));
    EXPECT_TRUE(tree->UserClickButton(b, nav, 0));
    // With three buttons the valid indexes are 0 to 2, so 3 is refused, as is a click on the spin
    // column x1. Neither reaches the handler, and clicks ends as 2, 0.
    EXPECT_FALSE(tree->UserClickButton(b, nav, 3));
    EXPECT_FALSE(tree->UserClickButton(a, x1, 0));
    EXPECT_FALSE(tree->UserEdit(b, nav, 1));
    EXPECT_EQ(clicks, (std::vector<int>{2, 0}));
}

TEST_F(TreeListTest, DrawsAGridWithGreyComputedCellsAndCustomDrawnCells) {
    tree->SetBounds(0, 0, 420, 120);
    TcxTreeListNode* n = Row(10, 2, 1);
    n->SetValues(2, 20.0);
    TcxTreeListColumn* colour = tree->CreateColumn();
    colour->Kind = ckColor;
    colour->Width = 40;
    n->SetValues(colour->ItemIndex(), static_cast<int>(clRed));
    // Changes the brush and leaves the bool alone, so the tree still paints the cell itself, now
    // with the yellow background.
    tree->OnCustomDrawDataCell = [&](TcxTreeList*, TCanvas& canvas, TcxTreeListNode*,
                                     TcxTreeListColumn* column, const TRect&, bool&) {
        if (column == y1)
            canvas.Brush.Color = clYellow;
    };
    TBitmap bitmap(tree->Width(), tree->Height());
    tree->Paint(bitmap.Canvas());
    const TRect grey = tree->CellRect(n, x2);
    const TRect yellow = tree->CellRect(n, y1);
    const TRect swatch = tree->CellRect(n, colour);
    // Two header rows, one for the bands and one for the columns, lie above the first data row.
    EXPECT_EQ(grey.Top, 2 * tree->HeaderHeight);
    // The samples are taken near the lower right corner of the cell to meet its background.
    EXPECT_EQ(bitmap.Canvas().Pixel(grey.Right - 2, grey.Bottom - 2), ColorToRGB(clBtnFace));
    EXPECT_EQ(bitmap.Canvas().Pixel(yellow.Right - 2, yellow.Bottom - 2), ColorToRGB(clYellow));
    EXPECT_EQ(bitmap.Canvas().Pixel((swatch.Left + swatch.Right) / 2, swatch.Top + 6),
              ColorToRGB(clRed));
    EXPECT_TRUE(tree->CellRect(nullptr, x1).IsEmpty());
}

// The marker tree of the bearing page: the sideband cell is read-only in
// some rows only, decided per row by the column's handler.
TEST_F(TreeListTest, EditingPropertiesDecideReadOnlyCellsRowByRow) {
    TcxTreeListColumn* sidebands = tree->CreateColumn();
    sidebands->Kind = ckSpinInt;
    sidebands->MaxValue = 5;
    std::vector<int> asked;
    // Asked for a cell's properties row by row; the answer is decided by the node's current index,
    // here read-only for rows 1 and 4.
    sidebands->OnGetEditingProperties = [&](TcxTreeListColumn*, TcxTreeListNode* node,
                                            TcxEditProperties& p) {
        asked.push_back(node->Index());
        p.ReadOnly = node->Index() == 1 || node->Index() == 4;
    };
    // The x values 0 to 4 are added in ascending order, so the sort leaves each row at the index
    // it was created with, and the edits below do not touch the sort column.
    tree->BeginUpdate();
    for (int i = 0; i < 5; ++i)
        Row(i, 0)->SetValues(sidebands->ItemIndex(), 2);
    tree->EndUpdate();
    // A null member pointer stands for the local sidebands column, which is no member of the
    // fixture; the last entry names x2 through the fixture instead.
    const struct {
        int row;
        TcxTreeListColumn* TreeListTest::*column;
        bool editable;
    } cells[] = {
        {0, nullptr, true}, {1, nullptr, false}, {4, nullptr, false}, {3, nullptr, true},
        {0, &TreeListTest::x2, false}, // a read-only column without handler
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.row);
        TcxTreeListColumn* column = c.column ? this->*c.column : sidebands;
        TcxTreeListNode* node = tree->Items(c.row);
        // Read before the edit, because what a refused edit must keep differs: 2 in a sidebands
        // cell, but in x2 of row 0 the computed 1, the x of the next row.
        const TcxValue before = node->Values(column->ItemIndex());
        EXPECT_EQ(column->EditingProperties(node).ReadOnly, !c.editable);
        EXPECT_EQ(tree->UserEdit(node, column, 4), c.editable);
        EXPECT_EQ(node->Values(column->ItemIndex()), c.editable ? TcxValue(4) : before);
        EXPECT_FALSE(tree->IsEditing());
    }
    // Locked settings: a read-only column stays read-only in every row.
    sidebands->ReadOnly = true;
    // Drops the rows asked about so far, so that an empty list afterwards proves the column's own
    // ReadOnly settles the matter without calling the handler.
    asked.clear();
    EXPECT_FALSE(tree->UserEdit(tree->Items(0), sidebands, 1));
    EXPECT_TRUE(sidebands->EditingProperties(tree->Items(3)).ReadOnly);
    EXPECT_TRUE(asked.empty());
}

TEST_F(TreeListTest, ColourCombosOfferTheX11ColoursAndMayHideTheirNames) {
    const std::vector<TcxColorItem>& x11 = X11Colors();
    ASSERT_GT(x11.size(), 100u);
    // Strictly ascending names mean that the list is sorted and that no name occurs twice.
    for (size_t i = 1; i < x11.size(); ++i)
        EXPECT_LT(x11[i - 1].Name.ToUtf8(), x11[i].Name.ToUtf8());
    // Compares names exactly, case included, and gives -1 for a missing name, which no colour
    // number can equal.
    const auto find = [&](const char* name) {
        for (const auto& c : x11)
            if (c.Name == UnicodeString(name))
                return static_cast<int>(c.Color);
        return -1;
    };
    // Colour numbers carry red in the lowest byte.
    EXPECT_EQ(find("Black"), 0x000000);
    EXPECT_EQ(find("Red"), 0x0000FF);
    // Red 0x1E, green 0x90 and blue 0xFF, read from the lowest byte up.
    EXPECT_EQ(find("DodgerBlue"), 0xFF901E);
    EXPECT_EQ(find("Grey"), -1); // one spelling each

    TcxTreeListColumn* fg = tree->CreateColumn();
    fg->Kind = ckColorCombo;
    fg->PrepareX11Colors();
    TcxTreeListNode* n = Row(1, 1);
    // The entries run one after another on the same cell, so a refused one expects the value of
    // the last accepted. "12632256" is 0xC0C0C0 in decimal, and the five refusals after it keep
    // that. 0x1000000 is one past the 24 bits of a colour, 2.5 is not whole and "Rot" is no name
    // in the list, whereas "red" finds "Red" regardless of case. A colour without a name is stored
    // but shows no text.
    const struct {
        TcxValue entered;
        bool accepted;
        int stored;
        const char* shown;
    } edits[] = {
        {static_cast<int>(clBlack), true, 0, "Black"},
        {0xFF901E, true, 0xFF901E, "DodgerBlue"},
        {static_cast<int>(clSilver), true, static_cast<int>(clSilver), ""}, // not in the list
        {"red", true, 0x0000FF, "Red"},
        {"12632256", true, 0xC0C0C0, ""},
        {-1, false, 0xC0C0C0, ""},
        {0x1000000, false, 0xC0C0C0, ""},
        {2.5, false, 0xC0C0C0, ""},
        {"Rot", false, 0xC0C0C0, ""},
        {TcxValue(), false, 0xC0C0C0, ""},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.entered.AsString().ToUtf8());
        EXPECT_EQ(tree->UserEdit(n, fg, e.entered), e.accepted);
        EXPECT_EQ(n->Values(fg->ItemIndex()).AsInteger(), e.stored);
        EXPECT_EQ(n->Texts(fg->ItemIndex()), UnicodeString(e.shown));
    }

    // The naming convention empties every name: the swatch alone shows.
    std::vector<int> named;
    // Receives the name found for the colour and may change it; reading the text once calls it
    // once, which named confirms before any painting is done.
    fg->OnNamingConvention = [&](TObject* sender, TColor color, UnicodeString& name) {
        EXPECT_EQ(sender, fg);
        named.push_back(static_cast<int>(color));
        name = UnicodeString();
    };
    n->SetValues(fg->ItemIndex(), 0xFF901E);
    EXPECT_EQ(n->Texts(fg->ItemIndex()), UnicodeString());
    EXPECT_EQ(named, std::vector<int>{0xFF901E});

    tree->SetBounds(0, 0, 600, 100);
    fg->Width = 60;
    TBitmap bitmap(tree->Width(), tree->Height());
    tree->Paint(bitmap.Canvas());
    const TRect cell = tree->CellRect(n, fg);
    // Six pixels from the right edge lies inside the swatch when there is no name. Once the name
    // is back that spot is no longer swatch, while six pixels from the left edge still is.
    EXPECT_EQ(bitmap.Canvas().Pixel(cell.Right - 6, (cell.Top + cell.Bottom) / 2),
              ColorToRGB(static_cast<TColor>(0xFF901E)));
    // With its name, the swatch leaves room for the text.
    fg->OnNamingConvention = nullptr;
    tree->Paint(bitmap.Canvas());
    EXPECT_NE(bitmap.Canvas().Pixel(cell.Right - 6, (cell.Top + cell.Bottom) / 2),
              ColorToRGB(static_cast<TColor>(0xFF901E)));
    EXPECT_EQ(bitmap.Canvas().Pixel(cell.Left + 6, (cell.Top + cell.Bottom) / 2),
              ColorToRGB(static_cast<TColor>(0xFF901E)));
}

} // namespace

// A statistics table: a caption band and one band per channel, rows for
// maximum, mean and minimum; hidden bands, hidden rows and text colours.
TEST(TreeListStatisticsTest, HiddenBandsAndRowsGiveUpTheirPlaceAndStylesColourTheText) {
    TComponent owner{nullptr};
    TcxTreeList* tree = new TcxTreeList(&owner);
    tree->SetBounds(0, 0, 400, 200);
    // The caption column comes first and so has index 0; the channels K1 to K3 follow as 1 to 3.
    TcxTreeListColumn* caption = tree->CreateColumn(tree->CreateBand());
    std::vector<TcxTreeListBand*> bands;
    std::vector<TcxTreeListColumn*> columns;
    for (const char* name : {"K1", "K2", "K3"}) {
        bands.push_back(tree->CreateBand(name));
        columns.push_back(tree->CreateColumn(bands.back()));
    }
    std::vector<TcxTreeListNode*> rows;
    for (const char* row : {"Maximum", "Mittel", "Minimum"}) {
        rows.push_back(tree->Add());
        rows.back()->SetValues(0, TcxValue(UnicodeString(row)));
    }
    // Bands and columns take pointers to these styles, so both must live until the painting below
    // is done.
    TcxStyle red, blue;
    red.TextColor = clRed;
    blue.TextColor = clBlue;
    bands[0]->Styles.Content = &red;
    bands[2]->Styles.Content = &red;
    columns[2]->Styles.Content = &blue; // the column's own style wins
    // The tree's font supplies the colour where neither the column nor its band has a style, here
    // in the caption column.
    tree->Font().Color = clGreen;

    bands[1]->Visible = false;
    rows[1]->Visible = false;

    EXPECT_TRUE(tree->CellRect(rows[0], columns[1]).IsEmpty());
    EXPECT_TRUE(tree->CellRect(rows[1], columns[0]).IsEmpty());
    // K3 moves next to K1, the minimum row up under the maximum.
    EXPECT_EQ(tree->CellRect(rows[0], columns[2]).Left, tree->CellRect(rows[0], columns[0]).Right);
    EXPECT_EQ(tree->CellRect(rows[2], columns[0]).Top, tree->CellRect(rows[0], columns[0]).Bottom);
    // IsShown takes the band into account, while Visible is the column's own flag and stays true
    // when its band is hidden.
    EXPECT_FALSE(columns[1]->IsShown());
    EXPECT_TRUE(columns[1]->Visible);

    struct Drawn {
        TcxTreeListNode* node;
        TcxTreeListColumn* column;
        TColor text;
    };
    std::vector<Drawn> drawn;
    tree->OnCustomDrawDataCell = [&](TcxTreeList*, TCanvas& canvas, TcxTreeListNode* node,
                                     TcxTreeListColumn* column, const TRect&, bool&) {
        // Notes the font colour as the handler finds it, so the style must have been applied to
        // the canvas before the event.
        drawn.push_back({node, column, canvas.Font.Color});
    };
    TBitmap bitmap(tree->Width(), tree->Height());
    tree->Paint(bitmap.Canvas());
    ASSERT_EQ(drawn.size(), 6u); // two rows of three columns
    for (const Drawn& d : drawn) {
        EXPECT_TRUE(d.node->Visible);
        EXPECT_NE(d.column, columns[1]);
        // Green comes from the tree's font, red from the band of K1, and blue from the column of
        // K3 over the red of its band.
        EXPECT_EQ(d.text, d.column == caption ? clGreen : d.column == columns[0] ? clRed : clBlue);
    }

    // Shown again: everything back in place, values kept.
    bands[1]->Visible = true;
    rows[1]->Visible = true;
    // With the mean row back, it is the one directly under the maximum, and K3 starts where K2
    // ends instead of at K1.
    EXPECT_EQ(tree->CellRect(rows[1], columns[0]).Top, tree->CellRect(rows[0], columns[0]).Bottom);
    EXPECT_EQ(tree->CellRect(rows[0], columns[2]).Left, tree->CellRect(rows[0], columns[1]).Right);
    EXPECT_EQ(rows[1]->Values(0).AsString(), "Mittel");
}
