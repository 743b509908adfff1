// Presses of the mouse inside trees, page controls and category panels on a
// real X server (Xvfb of the test's own), driven with xdotool: a person
// selects and unfolds tree nodes, switches pages by their tabs and folds
// category panels by their headers; the arrow keys, Home, End and the page
// keys move the selection of trees, list boxes, grids and tree lists and
// the position of sliders; long lists scroll by their bars and the wheel.
#include "CategoryPanels.h"
#include "CheckLst.h"
#include "ComCtrls.h"
#include "DesktopFixture.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "ListCtrls.h"
#include "ScrollBars.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

class DesktopControlsTest : public DesktopFormTestT {
protected:
    DesktopControlsTest() : DesktopFormTestT("ControlsProbe", "Messplatz Bedienelemente") {}
};

TEST_F(DesktopControlsTest, AClickOnAListBoxItemChoosesItAndRunsOnClickOnce) {
    auto* list = PlaceControl<TListBox>(form_, form_, "Files", 10, 10, 200, 120);
    for (const char* item : {"Lager A", "Lager B", "Lager C"})
        list->Items()->Add(item);
    int clicks = 0;
    int chosenOnClick = -2;
    list->OnClick = [&](TObject*) {
        ++clicks;
        chosenOnClick = list->ItemIndex();
    };
    ShowAndDraw();
    const TRect second = list->ItemRect(1);
    ClickAt(list, second.Left + 20, (second.Top + second.Bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return clicks == 1; })) << "clicks " << clicks;
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(chosenOnClick, 1);
    // Below the last item nothing is chosen; the click still runs OnClick.
    ClickAt(list, 20, list->ItemRect(2).Bottom + 20);
    ASSERT_TRUE(PumpUntil([&] { return clicks == 2; }));
    EXPECT_EQ(list->ItemIndex(), 1);
}

// The same with the keys of a person: each key pressed (by its X name,
// with modifiers as xdotool writes them) and handled before the next one.
class DesktopKeysTest : public DesktopControlsTest {
protected:
    void SetUp() override {
        DesktopControlsTest::SetUp();
        if (HasFatalFailure())
            return;
        form_->KeyPreview = true;
        form_->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
            if (key < 0x10 || key > 0x12) // not Shift, Ctrl or Alt alone
                ++keys_;
        };
    }
    // Shows the form with the keyboard's focus on the control.
    void ShowFocused(TWinControl* control) {
        ShowAndDraw();
        if (HasFatalFailure())
            return;
        control->SetFocus();
        ASSERT_TRUE(control->Focused());
    }
    void Press(const std::string& key) {
        const int before = keys_;
        RunXCommand("xdotool key " + key);
        ASSERT_TRUE(PumpUntil([&] { return keys_ > before; })) << key << " did not arrive";
    }

    int keys_ = 0;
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
    ASSERT_TRUE(PumpUntilHandled());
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
    ASSERT_TRUE(PumpUntilHandled());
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
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_FALSE(top->Collapsed());
    EXPECT_EQ(folds, 1);
}

// A scroll box 200 x 100 whose lower edit lies at 250: its bar (x 183..200)
// lies over a button that reaches under it and is the box's own; the wheel
// over a control inside scrolls the box; Tab into the edit out of view
// scrolls it into view.
TEST_F(DesktopControlsTest, AScrollBoxScrollsByItsBarTheWheelAndTab) {
    auto* box = PlaceControl<TScrollBox>(form_, form_, "Box", 10, 10, 200, 100);
    // Anchored to the right edge, it reaches nowhere: no horizontal bar.
    auto* wide = PlaceControl<TButton>(form_, box, "Wide", 10, 10, 185, 24, "Start");
    wide->SetAnchors(TAnchors{akLeft, akTop, akRight});
    auto* lower = PlaceControl<TEdit>(form_, box, "Lower", 10, 250, 100, 21);
    wide->TabStop = lower->TabStop = true;
    int clicks = 0;
    wide->OnClick = [&](TObject*) { ++clicks; };
    TControlScrollBars* bars = box->ChildScrollBars();
    ShowAndDraw();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(bars->Shown(true));
    ASSERT_FALSE(bars->Shown(false));

    // The down arrow a line of 8 pixels, the up arrow back: the button
    // under the bar hears nothing of a press there.
    ClickAt(box, 192, 95);
    ASSERT_TRUE(PumpUntil([&] { return bars->Position(true) == 8; })) << bars->Position(true);
    ClickAt(box, 192, 5);
    ASSERT_TRUE(PumpUntil([&] { return bars->Position(true) == 0; })) << bars->Position(true);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(wide->Top(), 10);
    // Two notches toward the user over the button: 24 pixels each.
    const TPoint p = InWindow(wide, 40, 12);
    RunXCommand("xdotool mousemove --window " + Id() + " " + std::to_string(p.X) + " " +
                std::to_string(p.Y) + " click 5 click 5");
    ASSERT_TRUE(PumpUntil([&] { return bars->Position(true) == 48; })) << bars->Position(true);
    EXPECT_EQ(lower->Top(), 250 - 48);
    // Tab from the button to the edit: it ends at the box's bottom.
    wide->SetFocus();
    RunXCommand("xdotool key Tab");
    ASSERT_TRUE(PumpUntil([&] { return lower->Focused(); }));
    EXPECT_EQ(bars->Position(true), 171);
    EXPECT_EQ(lower->Top() + lower->Height(), 100);
    ASSERT_TRUE(PumpUntil([&] { return WindowShowsPaintTo(); }));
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
    ASSERT_TRUE(PumpUntilHandled());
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

TEST_F(DesktopKeysTest, ArrowsHomeEndAndPagesMoveATreesSelectionFoldItAndScrollItIntoView) {
    auto* tree = PlaceControl<TTreeView>(form_, form_, "Channels", 20, 20, 300, 100);
    tree->SetClientHeight(5 * tree->ItemHeight);
    TTreeNode* channels = tree->Items()->Add(nullptr, "Kanäle");
    tree->Items()->AddChild(channels, "Kanal 1");
    tree->Items()->AddChild(channels, "Kanal 2");
    TTreeNode* sensors = tree->Items()->Add(nullptr, "Sensoren");
    tree->Items()->AddChild(sensors, "Sensor A");
    for (const char* text : {"Ausgänge", "Trigger", "Zeitbasis", "Anzeige", "Speicher", "Export"})
        tree->Items()->Add(nullptr, text);
    int changes = 0;
    TTreeNode* changed = nullptr;
    tree->OnChange = [&](TObject*, TTreeNode* node) {
        ++changes;
        changed = node;
    };
    ShowFocused(tree);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(tree->ItemsRect().Height() / tree->ItemHeight, 5) << "rows in view";
    auto text = [](const TTreeNode* n) { return n ? n->Text().ToUtf8() : std::string("none"); };

    struct Step {
        const char* key;
        const char* selected;
        bool channelsOpen;
        const char* top; // the first row in view, where it matters
    };
    const Step steps[] = {
        {"Down", "Kanäle", false, "Kanäle"},   {"Right", "Kanäle", true, nullptr},
        {"Right", "Kanal 1", true, nullptr},   {"Down", "Kanal 2", true, nullptr},
        {"Down", "Sensoren", true, nullptr},   {"Left", "Sensoren", true, nullptr},
        {"Up", "Kanal 2", true, nullptr},      {"Left", "Kanäle", true, nullptr},
        {"Left", "Kanäle", false, "Kanäle"},   {"Next", "Zeitbasis", false, "Kanäle"},
        {"End", "Export", false, "Trigger"},   {"Prior", "Trigger", false, "Trigger"},
        {"Up", "Ausgänge", false, "Ausgänge"}, {"Home", "Kanäle", false, "Kanäle"},
        {"Home", "Kanäle", false, "Kanäle"},
    };
    int expectedChanges = 0;
    std::string before = "none";
    for (const Step& step : steps) {
        Press(step.key);
        ASSERT_FALSE(HasFatalFailure());
        if (before != step.selected)
            ++expectedChanges;
        before = step.selected;
        ASSERT_EQ(text(tree->Selected()), step.selected) << "after " << step.key;
        EXPECT_EQ(channels->Expanded(), step.channelsOpen) << "after " << step.key;
        EXPECT_EQ(changes, expectedChanges) << "OnChange after " << step.key;
        EXPECT_EQ(changed, tree->Selected());
        if (step.top) {
            EXPECT_EQ(text(tree->TopItem()), step.top) << "after " << step.key;
        }
        // The window shows it: its pixels are the form's picture.
        if (step.key == std::string("End")) {
            ASSERT_TRUE(PumpUntil([&] { return WindowShowsPaintTo(); }));
        }
    }
}

TEST_F(DesktopKeysTest, ArrowsHomeEndAndPagesChooseAListBoxItemAsAClickDoes) {
    auto* list = PlaceControl<TListBox>(form_, form_, "Units", 20, 20, 200, 100);
    list->SetClientHeight(5 * list->ItemHeight);
    for (const char* item : {"V", "mV", "A", "mA", "Pa", "bar", "°C", "K"})
        list->Items()->Add(item);
    int clicks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    ShowFocused(list);
    ASSERT_FALSE(HasFatalFailure());

    const struct {
        const char* key;
        int index;
    } steps[] = {{"Down", 0}, {"Down", 1}, {"End", 7},   {"Home", 0}, {"Next", 4},
                 {"Next", 7}, {"Up", 6},   {"Prior", 2}, {"Home", 0}, {"Home", 0}};
    int expectedClicks = 0, before = -1;
    for (const auto& step : steps) {
        Press(step.key);
        ASSERT_FALSE(HasFatalFailure());
        if (step.index != before)
            ++expectedClicks;
        before = step.index;
        ASSERT_EQ(list->ItemIndex(), step.index) << "after " << step.key;
        EXPECT_EQ(clicks, expectedClicks) << "OnClick after " << step.key;
    }
}

TEST_F(DesktopKeysTest, ArrowsHomeEndAndPagesChooseAClosedComboBoxsItemAsTheListDoes) {
    auto* units = PlaceControl<TComboBox>(form_, form_, "Units", 20, 20, 160, 21);
    units->SetStyle(csDropDownList);
    for (const char* item :
         {"m/s²", "mm/s²", "µm/s²", "nm/s²", "pm/s²", "g", "mg", "µg", "km/s²", "kg", "dB", "gal"})
        units->Items()->Add(item);
    units->SetItemIndex(0);
    // With an edit field the keys that move the caret stay the field's.
    auto* named = PlaceControl<TComboBox>(form_, form_, "Named", 20, 60, 160, 21);
    for (const char* item : {"Lager A", "Lager B", "Getriebe"})
        named->Items()->Add(item);
    named->SetItemIndex(0);
    int changes = 0, clicks = 0;
    units->OnChange = [&](TObject*) { ++changes; };
    units->OnClick = [&](TObject*) { ++clicks; };
    ShowFocused(units);
    ASSERT_FALSE(HasFatalFailure());

    const struct {
        const char* key;
        int index;
    } steps[] = {{"Down", 1},  {"Right", 2}, {"Next", 9}, {"Next", 11}, {"Down", 11},
                 {"Left", 10}, {"Prior", 3}, {"Home", 0}, {"Up", 0},    {"End", 11}};
    int expected = 0, before = 0;
    for (const auto& step : steps) {
        Press(step.key);
        ASSERT_FALSE(HasFatalFailure());
        if (step.index != before)
            ++expected;
        before = step.index;
        ASSERT_EQ(units->ItemIndex(), step.index) << "after " << step.key;
        EXPECT_EQ(units->Text(), units->Items()->Strings(step.index));
        EXPECT_EQ(changes, expected) << "OnChange after " << step.key;
        EXPECT_EQ(clicks, expected) << "OnClick after " << step.key;
    }

    named->SetFocus();
    ASSERT_TRUE(named->Focused());
    for (const char* key : {"End", "Left", "Home", "Right"}) {
        Press(key);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(named->ItemIndex(), 0) << "after " << key;
    }
    Press("Down");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(named->ItemIndex(), 1);
    EXPECT_EQ(named->Text(), "Lager B");
}

TEST_F(DesktopKeysTest, ArrowsHomeEndAndPagesMoveAGridsCurrentCellAsOnSelectCellAllows) {
    // Wide enough for the columns and the vertical bar: no horizontal bar.
    auto* grid = PlaceControl<TStringGrid>(form_, form_, "Limits", 10, 10, 360, 160);
    grid->SetColCount(5);
    grid->SetRowCount(12);
    grid->SetDefaultRowHeight(20);
    // The fixed row and five scrollable rows fit wholly.
    grid->SetClientHeight(6 * 21);
    int clicks = 0, tops = 0;
    grid->OnSelectCell = [&](TObject*, int col, int row, bool& can) {
        can = !(col == 2 && row == 3);
    };
    grid->OnClick = [&](TObject*) { ++clicks; };
    grid->OnTopLeftChanged = [&](TObject*) { ++tops; };
    ShowFocused(grid);
    ASSERT_FALSE(HasFatalFailure());

    const struct {
        const char* key;
        int col, row, topRow;
        bool click; // the key asked for another cell
    } steps[] = {
        {"Right", 2, 1, 1, true}, {"Down", 2, 2, 1, true},      {"Down", 2, 2, 1, true},
        {"Left", 1, 2, 1, true},  {"Left", 1, 2, 1, false},     {"End", 4, 2, 1, true},
        {"Home", 1, 2, 1, true},  {"ctrl+End", 4, 11, 7, true}, {"Prior", 4, 7, 7, true},
        {"Prior", 4, 3, 3, true}, {"ctrl+Home", 1, 1, 1, true}, {"Next", 1, 5, 1, true},
        {"Up", 1, 4, 1, true},
    };
    int expectedClicks = 0;
    for (const auto& step : steps) {
        Press(step.key);
        ASSERT_FALSE(HasFatalFailure());
        expectedClicks += step.click ? 1 : 0;
        ASSERT_EQ(grid->Col(), step.col) << "after " << step.key;
        ASSERT_EQ(grid->Row(), step.row) << "after " << step.key;
        EXPECT_EQ(grid->TopRow(), step.topRow) << "after " << step.key;
        EXPECT_EQ(clicks, expectedClicks) << "OnClick after " << step.key;
    }
    EXPECT_EQ(tops, 3);
    EXPECT_EQ(grid->LeftCol(), 1);
}

TEST_F(DesktopKeysTest, ArrowsHomeEndAndPagesFocusTreeListRowsThatMayTakeTheFocus) {
    auto* list = PlaceControl<TcxTreeList>(form_, form_, "Channels", 10, 10, 360, 200);
    list->CreateColumn()->Width = 200;
    std::map<const TcxTreeListNode*, std::string> names;
    auto add = [&](TcxTreeListNode* parent, const char* name) {
        TcxTreeListNode* node = list->AddChild(parent);
        node->SetValues(0, name);
        names[node] = name;
        return node;
    };
    TcxTreeListNode* group = add(nullptr, "Gruppe 1");
    add(nullptr, "Kanal 1");
    TcxTreeListNode* second = add(nullptr, "Kanal 2");
    add(second, "Kanal 2 X");
    add(second, "Kanal 2 Y");
    TcxTreeListNode* group2 = add(nullptr, "Gruppe 2");
    add(nullptr, "Kanal 3");
    int asked = 0, changes = 0;
    list->OnCanFocusNode = [&](TcxTreeList*, TcxTreeListNode* node, bool& allow) {
        ++asked;
        allow = node != group && node != group2;
    };
    list->OnFocusedNodeChanged = [&](TObject*) { ++changes; };
    ShowFocused(list);
    ASSERT_FALSE(HasFatalFailure());
    auto name = [&](const TcxTreeListNode* n) { return n ? names[n] : std::string("none"); };

    const struct {
        const char* key;
        const char* focused;
        bool secondOpen;
    } steps[] = {
        {"Down", "Kanal 1", true},  {"Home", "Kanal 1", true},   {"Down", "Kanal 2", true},
        {"Left", "Kanal 2", false}, {"Down", "Kanal 3", false},  {"Up", "Kanal 2", false},
        {"Right", "Kanal 2", true}, {"Down", "Kanal 2 X", true}, {"Down", "Kanal 2 Y", true},
        {"Left", "Kanal 2", true},  {"End", "Kanal 3", true},    {"Prior", "Kanal 1", true},
        {"Next", "Kanal 3", true},
    };
    int expectedChanges = 0;
    std::string before = "none";
    for (const auto& step : steps) {
        Press(step.key);
        ASSERT_FALSE(HasFatalFailure());
        if (before != step.focused)
            ++expectedChanges;
        before = step.focused;
        ASSERT_EQ(name(list->FocusedNode()), step.focused) << "after " << step.key;
        EXPECT_EQ(second->Expanded(), step.secondOpen) << "after " << step.key;
        EXPECT_EQ(changes, expectedChanges) << "focus changes after " << step.key;
    }
    EXPECT_GT(asked, expectedChanges) << "the group rows were never asked";
}

TEST_F(DesktopKeysTest, ASliderMovesByItsKeysItsThumbAPressBesideItAndTheWheel) {
    // Thumb centres at 10 + 13 * position over 0..10.
    auto* track = PlaceControl<TTrackBar>(form_, form_, "Rate", 20, 20, 150, 45);
    std::vector<int> seen;
    track->OnChange = [&](TObject*) { seen.push_back(track->Position()); };
    int downs = 0, ups = 0;
    track->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    track->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    ShowFocused(track);
    ASSERT_FALSE(HasFatalFailure());

    const struct {
        const char* key;
        int position;
    } steps[] = {{"Right", 1}, {"Down", 2}, {"Next", 4},  {"End", 10}, {"End", 10},
                 {"Left", 9},  {"Up", 8},   {"Prior", 6}, {"Home", 0}};
    std::vector<int> expected;
    for (const auto& step : steps) {
        Press(step.key);
        ASSERT_FALSE(HasFatalFailure());
        expected.push_back(step.position);
        ASSERT_EQ(track->Position(), step.position) << "after " << step.key;
    }
    EXPECT_EQ(seen, expected) << "each key is a move, also at the end";

    // The thumb taken at its centre and dragged to x 88: position 6.
    auto at = [&](int x, int y) {
        const TPoint p = InWindow(track, x, y);
        return " " + std::to_string(p.X) + " " + std::to_string(p.Y);
    };
    RunXCommand("xdotool mousemove --window " + Id() + at(10, 22) + " mousedown 1");
    ASSERT_TRUE(PumpUntil([&] { return downs == 1; }));
    RunXCommand("xdotool mousemove --window " + Id() + at(60, 22));
    ASSERT_TRUE(PumpUntil([&] { return track->Position() == 4; })) << track->Position();
    RunXCommand("xdotool mousemove --window " + Id() + at(88, 22) + " mouseup 1");
    ASSERT_TRUE(PumpUntil([&] { return ups == 1; }));
    EXPECT_EQ(track->Position(), 6);
    // A press right of the thumb: a page of 2 on.
    ClickAt(track, 140, 22);
    ASSERT_TRUE(PumpUntil([&] { return track->Position() == 8; })) << track->Position();
    // The wheel: turned away (button 4) a line back, toward the user on.
    RunXCommand("xdotool mousemove --window " + Id() + at(75, 22) + " click 4");
    ASSERT_TRUE(PumpUntil([&] { return track->Position() == 7; })) << track->Position();
    RunXCommand("xdotool click 5 click 5");
    ASSERT_TRUE(PumpUntil([&] { return track->Position() == 9; })) << track->Position();
    ASSERT_TRUE(PumpUntil([&] { return WindowShowsPaintTo(); }));
}

TEST_F(DesktopKeysTest, ALongCheckListScrollsByWheelAndBarAndTicksByClickAndSpace) {
    // 20 rows of 16 pixels in 100: 6 in view, the bar at x 183..200.
    auto* list = PlaceControl<TCheckListBox>(form_, form_, "Channels", 10, 10, 200, 100);
    for (int i = 0; i < 20; ++i)
        list->Items()->Add(UnicodeString("Kanal ") + IntToStr(i + 1));
    int clicks = 0, ticks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    list->OnClickCheck = [&](TObject*) { ++ticks; };
    ShowFocused(list);
    ASSERT_FALSE(HasFatalFailure());
    auto at = [&](int x, int y) {
        const TPoint p = InWindow(list, x, y);
        return " " + std::to_string(p.X) + " " + std::to_string(p.Y);
    };
    // Two notches toward the user: 3 rows each.
    RunXCommand("xdotool mousemove --window " + Id() + at(60, 50) + " click 5 click 5");
    ASSERT_TRUE(PumpUntil([&] { return list->TopIndex() == 6; })) << list->TopIndex();
    // The bar's down arrow a row, its track above the thumb a page back.
    ClickAt(list, 192, 95);
    ASSERT_TRUE(PumpUntil([&] { return list->TopIndex() == 7; })) << list->TopIndex();
    ClickAt(list, 192, 20);
    ASSERT_TRUE(PumpUntil([&] { return list->TopIndex() == 1; })) << list->TopIndex();
    EXPECT_EQ(clicks, 0) << "the bar is no part of the list";
    EXPECT_EQ(list->ItemIndex(), -1);

    // A click on the second row's box chooses and ticks item 2; one on its
    // text chooses item 4 alone.
    ClickAt(list, 6, 16 + 8);
    ASSERT_TRUE(PumpUntil([&] { return clicks == 1; }));
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_TRUE(list->Checked(2));
    ClickAt(list, 80, 3 * 16 + 8);
    ASSERT_TRUE(PumpUntil([&] { return clicks == 2; }));
    EXPECT_EQ(list->ItemIndex(), 4);
    EXPECT_FALSE(list->Checked(4));
    EXPECT_EQ(ticks, 1);
    // Space ticks the chosen item; End goes to the last, scrolled into view.
    Press("space");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(list->Checked(4));
    Press("End");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(list->ItemIndex(), 19);
    EXPECT_EQ(list->TopIndex(), 14);
    EXPECT_EQ(ticks, 2);
    ASSERT_TRUE(PumpUntil([&] { return WindowShowsPaintTo(); }));
}

TEST_F(DesktopControlsTest, TheWheelMovesAGridsCurrentRowAndScrollsATreeListUnderThePointer) {
    auto* grid = PlaceControl<TStringGrid>(form_, form_, "Storage", 10, 10, 360, 126);
    grid->SetRowCount(20);
    auto* list = PlaceControl<TcxTreeList>(form_, form_, "Runs", 10, 150, 360, 36 + 5 * 18);
    list->CreateColumn()->Width = 200;
    for (int i = 0; i < 12; ++i)
        list->Add()->SetValues(0, UnicodeString("Lauf ") + IntToStr(i + 1));
    ShowAndDraw();
    auto over = [&](const TControl* c) {
        const TPoint p = InWindow(c, 40, c->Height() / 2);
        return " " + std::to_string(p.X) + " " + std::to_string(p.Y);
    };
    // Rows of 25 below a fixed one in 126 (the columns and the vertical bar
    // fit the width): rows 1 to 4 in view; at row 5 the top row is 2.
    RunXCommand("xdotool mousemove --window " + Id() + over(grid) + " click 5 click 5 click 5" +
                " click 5");
    ASSERT_TRUE(PumpUntil([&] { return grid->Row() == 5; })) << grid->Row();
    EXPECT_EQ(grid->TopRow(), 2);
    EXPECT_TRUE(grid->ScrollBarRect(false).IsEmpty());
    RunXCommand("xdotool mousemove --window " + Id() + over(list) + " click 5 click 5");
    ASSERT_TRUE(PumpUntil([&] { return list->TopVisibleNode() == list->Items(6); }));
    RunXCommand("xdotool click 4");
    ASSERT_TRUE(PumpUntil([&] { return list->TopVisibleNode() == list->Items(3); }));
    EXPECT_EQ(grid->Row(), 5);
    ASSERT_TRUE(PumpUntil([&] { return WindowShowsPaintTo(); }));
}

} // namespace
