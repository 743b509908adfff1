// Presses of the mouse inside trees, page controls and category panels on a
// real X server (Xvfb of the test's own), driven with xdotool: a person
// selects and unfolds tree nodes, switches pages by their tabs and folds
// category panels by their headers.
#include "CategoryPanels.h"
#include "ComCtrls.h"
#include "DesktopFixture.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "StdCtrls.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

class DesktopControlsTest : public DesktopFormTestT {
protected:
    DesktopControlsTest() : DesktopFormTestT("ControlsProbe", "Messplatz Bedienelemente") {}
};

TEST_F(DesktopControlsTest, AClickSelectsATreeNodeAndItsButtonOrADoubleClickFoldsIt) {
    auto* tree = PlaceControl<TTreeView>(form_, form_, "Channels", 20, 20, 220, 200);
    TTreeNode* channels = tree->Items()->Add(nullptr, "Kanäle");
    TTreeNode* first = tree->Items()->AddChild(channels, "Kanal 1");
    tree->Items()->AddChild(channels, "Kanal 2");
    TTreeNode* sensors = tree->Items()->Add(nullptr, "Sensoren");
    tree->Items()->AddChild(sensors, "Sensor A");
    TTreeNode* outputs = tree->Items()->Add(nullptr, "Ausgänge");
    int changes = 0, doubles = 0;
    tree->OnChange = [&](TObject*, TTreeNode*) { ++changes; };
    tree->OnDblClick = [&](TObject*) { ++doubles; };
    ShowAndDraw();
    const int row = tree->ItemHeight;
    const int label = tree->Indent + 8;

    // A click on the third row's label selects it, and the row shows so.
    ClickAt(tree, label, 2 * row + row / 2);
    ASSERT_TRUE(PumpUntil([&] { return tree->Selected() == outputs; }))
        << "selected: " << (tree->Selected() ? tree->Selected()->Text().ToUtf8() : "none");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(tree->Focused());
    ASSERT_TRUE(PumpUntil(
        [&] { return PixelAt(tree, tree->Indent + 1, 2 * row + 1) == PixelOf(clHighlight); }));

    // A click on the first node's button unfolds it and selects nothing.
    ClickAt(tree, tree->Indent / 2, row / 2);
    ASSERT_TRUE(PumpUntil([&] { return channels->Expanded(); })) << "not unfolded";
    EXPECT_EQ(tree->Selected(), outputs);
    ClickAt(tree, 2 * tree->Indent + 8, row + row / 2);
    ASSERT_TRUE(PumpUntil([&] { return tree->Selected() == first; }));

    // A double click on a folded node's label unfolds it; its handler runs.
    ClickAt(tree, label, 3 * row + row / 2, 2);
    ASSERT_TRUE(PumpUntil([&] { return sensors->Expanded() && doubles == 1; }))
        << "expanded " << sensors->Expanded() << ", double clicks " << doubles;
    EXPECT_EQ(tree->Selected(), sensors);

    // Right of the labels and below the rows nothing is chosen.
    const int before = changes;
    ClickAt(tree, 200, 2 * row + row / 2);
    ClickAt(tree, label, 190);
    Settle();
    EXPECT_EQ(tree->Selected(), sensors);
    EXPECT_EQ(changes, before);
}

TEST_F(DesktopControlsTest, AClickOnATabShowsItsPage) {
    auto* pages = PlaceControl<TPageControl>(form_, form_, "Pages", 10, 10, 360, 240);
    TColor colours[] = {clRed, clLime, clBlue};
    const char* captions[] = {"Signal", "Trigger", "Anzeige"};
    TTabSheet* sheets[3] = {};
    for (int i = 0; i < 3; ++i) {
        sheets[i] = new TTabSheet(form_);
        sheets[i]->SetCaption(captions[i]);
        sheets[i]->SetPageControl(pages);
        auto* fill = PlaceControl<TPanel>(form_, sheets[i], UnicodeString("Fill") + captions[i], 0,
                                          0, 10, 10);
        fill->SetAlign(alClient);
        fill->SetColor(colours[i]);
        fill->BevelOuter = bvNone;
    }
    pages->SetActivePage(sheets[0]);
    int changes = 0;
    bool refuse = false;
    pages->OnChange = [&](TObject*) { ++changes; };
    pages->OnChanging = [&](TObject*, bool& allow) { allow = !refuse; };
    ShowAndDraw();

    const TRect third = pages->TabRect(2);
    ClickAt(pages, (third.Left + third.Right) / 2, (third.Top + third.Bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return pages->ActivePage() == sheets[2]; })) << "page not shown";
    EXPECT_EQ(changes, 1);
    const TPoint mid{pages->Width() / 2, pages->Height() / 2};
    ASSERT_TRUE(PumpUntil([&] { return PixelAt(pages, mid.X, mid.Y) == PixelOf(clBlue); }));

    // OnChanging may refuse the page.
    refuse = true;
    const TRect second = pages->TabRect(1);
    ClickAt(pages, (second.Left + second.Right) / 2, (second.Top + second.Bottom) / 2);
    Settle();
    EXPECT_EQ(pages->ActivePage(), sheets[2]);
    EXPECT_EQ(changes, 1);
}

TEST_F(DesktopControlsTest, AClickOnACategoryHeaderFoldsAndOpensThePanel) {
    auto* group = PlaceControl<TCategoryPanelGroup>(form_, form_, "Steps", 10, 10, 300, 260);
    auto* top = new TCategoryPanel(form_);
    top->SetCaption("Messung");
    top->SetParent(group);
    top->SetHeight(120);
    auto* button = PlaceControl<TButton>(form_, top, "Go", 10, 40, 80, 24);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    auto* next = new TCategoryPanel(form_);
    next->SetCaption("Auswertung");
    next->SetParent(group);
    next->SetHeight(80);
    int folds = 0, opens = 0;
    top->OnCollapse = [&](TObject*) { ++folds; };
    top->OnExpand = [&](TObject*) { ++opens; };
    ShowAndDraw();
    const int nextTop = next->Top();

    ClickAt(top, 150, top->HeaderHeight() / 2);
    ASSERT_TRUE(PumpUntil([&] { return top->Collapsed(); })) << "not folded";
    EXPECT_EQ(folds, 1);
    EXPECT_LT(next->Top(), nextTop);
    ClickAt(top, 150, top->HeaderHeight() / 2);
    ASSERT_TRUE(PumpUntil([&] { return !top->Collapsed(); })) << "not opened";
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(next->Top(), nextTop);
    // A press below the header goes to what lies there, not to the fold.
    ClickAt(button, 40, 12);
    ASSERT_TRUE(PumpUntil([&] { return clicks == 1; }));
    ClickAt(top, 200, top->Height() - 10);
    Settle();
    EXPECT_FALSE(top->Collapsed());
    EXPECT_EQ(folds, 1);
}

// A panel laid over each whole category panel from its top (as a cover over
// confirmed settings) leaves the headers theirs: each header's click folds
// its own panel and the next click opens it again; below the header the
// cover takes the press.
TEST_F(DesktopControlsTest, ACategoryHeaderUnderACoverStillFoldsItsOwnPanel) {
    auto* group = PlaceControl<TCategoryPanelGroup>(form_, form_, "Setup", 10, 10, 300, 270);
    TCategoryPanel* panels[3]{};
    int coverPresses = 0;
    const char* captions[] = {"Rotorliste", "Rotor", "Auswuchtziel"};
    for (int i = 0; i < 3; ++i) {
        panels[i] = new TCategoryPanel(form_);
        panels[i]->SetCaption(captions[i]);
        panels[i]->SetParent(group);
        panels[i]->SetHeight(80);
        auto* cover = PlaceControl<TPanel>(form_, panels[i], ("Cover" + std::to_string(i)).c_str(),
                                           0, 0, panels[i]->Width(), 80);
        cover->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++coverPresses; };
    }
    panels[0]->Collapse();
    ShowAndDraw();
    for (TCategoryPanel* panel : panels) {
        SCOPED_TRACE(panel->Caption().ToUtf8());
        const bool wasFolded = panel->Collapsed();
        ClickAt(panel, panel->Width() / 2, panel->HeaderHeight() / 2);
        ASSERT_TRUE(PumpUntil([&] { return panel->Collapsed() != wasFolded; }));
        for (TCategoryPanel* other : panels) {
            if (other != panel) {
                EXPECT_EQ(other->Collapsed(), other == panels[0]);
            }
        }
        ClickAt(panel, panel->Width() / 2, panel->HeaderHeight() / 2);
        ASSERT_TRUE(PumpUntil([&] { return panel->Collapsed() == wasFolded; }));
    }
    EXPECT_EQ(coverPresses, 0);
    ClickAt(panels[1], 150, panels[1]->HeaderHeight() + 20);
    ASSERT_TRUE(PumpUntil([&] { return coverPresses == 1; }));
    EXPECT_FALSE(panels[1]->Collapsed());
}

TEST_F(DesktopControlsTest, AClickOnATreeListsCheckBoxCellTicksOrClearsIt) {
    auto* list = PlaceControl<TcxTreeList>(form_, form_, "Decay", 10, 10, 360, 200);
    TcxTreeListColumn* name = list->CreateColumn();
    name->Width = 120;
    TcxTreeListColumn* show = list->CreateColumn();
    show->Kind = ckCheckBox;
    show->Width = 60;
    TcxTreeListColumn* fixed = list->CreateColumn();
    fixed->Kind = ckCheckBox;
    fixed->ReadOnly = true;
    fixed->Width = 60;
    TcxTreeListNode* rows[2] = {list->Add(), list->Add()};
    for (TcxTreeListNode* row : rows) {
        row->SetValues(0, "Kanal");
        row->SetValues(1, 1);
        row->SetValues(2, 1);
    }
    int changed = 0;
    show->OnEditValueChanged = [&](TObject*) { ++changed; };
    ShowAndDraw();
    auto clickCell = [&](TcxTreeListNode* row, TcxTreeListColumn* column) {
        const TRect r = list->CellRect(row, column);
        ClickAt(list, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };

    clickCell(rows[1], show);
    ASSERT_TRUE(PumpUntil([&] { return rows[1]->Values(1).AsInteger() == 0; })) << "not cleared";
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(rows[0]->Values(1).AsInteger(), 1);
    EXPECT_EQ(list->FocusedNode(), rows[1]);
    clickCell(rows[1], show);
    ASSERT_TRUE(PumpUntil([&] { return rows[1]->Values(1).AsInteger() == 1; })) << "not ticked";
    EXPECT_EQ(changed, 2);
    // A read-only check box and a text cell stay as they are.
    clickCell(rows[0], fixed);
    clickCell(rows[0], name);
    Settle();
    EXPECT_EQ(rows[0]->Values(2).AsInteger(), 1);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(list->FocusedNode(), rows[0]);
}

TEST_F(DesktopControlsTest, AClickOnAGridCellMakesItTheCurrentCellOnce) {
    auto* grid = PlaceControl<TStringGrid>(form_, form_, "Limits", 10, 10, 340, 160);
    grid->SetColCount(4);
    grid->SetRowCount(4);
    int asked = 0, clicks = 0;
    grid->OnSelectCell = [&](TObject*, int col, int row, bool& can) {
        ++asked;
        can = !(col == 3 && row == 1);
    };
    grid->OnClick = [&](TObject*) { ++clicks; };
    ShowAndDraw();
    auto clickCell = [&](int col, int row) {
        const TRect r = grid->CellRect(col, row);
        ClickAt(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };

    clickCell(2, 3);
    ASSERT_TRUE(PumpUntil([&] { return grid->Col() == 2 && grid->Row() == 3; }))
        << "current cell " << grid->Col() << ", " << grid->Row();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(PumpUntil([&] { return clicks == 1; }));
    // A refused cell and a fixed one leave the current cell; OnClick runs.
    clickCell(3, 1);
    clickCell(0, 2);
    ASSERT_TRUE(PumpUntil([&] { return clicks == 3; }));
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 3);
}

} // namespace
