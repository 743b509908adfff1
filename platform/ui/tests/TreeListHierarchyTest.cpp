// Tree lists with child rows as an evaluation page uses them: a hierarchy
// of rows, deletion of rows with their children, hit tests, a row dragged
// onto a row of another list, per-cell editors, state images and the
// indented drawing.
#include "TreeList.h"

#include "Graphics.h"
#include "ImgList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Day
//   Activity 1
//     Handle 1
//       Measurement
//     Handle 2
//   Activity 2
// Day 2
struct HierarchyTreeT {
    // The list is created with this owner and nothing here deletes it; it is freed when the owner
    // is destroyed. As the first member, the owner exists before the list needs it and goes last,
    // after the node pointers and the `deleted` log.
    TComponent owner{nullptr};
    TcxTreeList* tree = new TcxTreeList(&owner);
    TcxTreeListColumn* name = tree->CreateColumn();
    TcxTreeListColumn* text = tree->CreateColumn();
    TcxTreeListColumn* value = tree->CreateColumn();
    TcxTreeListNode* day = nullptr;
    TcxTreeListNode* act1 = nullptr;
    TcxTreeListNode* handle1 = nullptr;
    TcxTreeListNode* meas = nullptr;
    TcxTreeListNode* handle2 = nullptr;
    TcxTreeListNode* act2 = nullptr;
    TcxTreeListNode* day2 = nullptr;
    // Captions of the rows reported by OnDeletion, in the order of the events. Text is kept rather
    // than node pointers because the rows are gone by the time a test compares the log.
    std::vector<std::string> deleted;

    // Rows are added parent first and in sibling order, since each Row call appends below a row
    // that must already exist. The OnDeletion handler captures `this`, so an instance has to stay
    // where it was built: a copy would still log into the original.
    HierarchyTreeT() {
        tree->SetBounds(0, 0, 400, 200);
        name->Width = 150;
        text->Width = 120;
        value->Width = 100;
        day = Row(nullptr, "day");
        act1 = Row(day, "act1");
        handle1 = Row(act1, "handle1");
        meas = Row(handle1, "meas");
        handle2 = Row(act1, "handle2");
        act2 = Row(day, "act2");
        day2 = Row(nullptr, "day2");
        tree->OnDeletion = [this](TObject* sender, TcxTreeListNode* node) {
            EXPECT_EQ(sender, tree);
            deleted.push_back(node->Values(0).AsString().ToUtf8());
        };
    }

    // Without a parent the row goes to the top level of the list. The caption is stored in column
    // 0, which is the column the deletion log, Names and the caption searches read back.
    TcxTreeListNode* Row(TcxTreeListNode* parent, const char* caption) {
        TcxTreeListNode* n = parent ? parent->AddChild() : tree->Add();
        n->SetValues(0, caption);
        return n;
    }

    std::vector<std::string> Names(const std::vector<TcxTreeListNode*>& rows) const {
        std::vector<std::string> names;
        for (TcxTreeListNode* n : rows)
            names.push_back(n->Values(0).AsString().ToUtf8());
        return names;
    }

    // Follows GetNext from the top node, so children come right after their parent and before its
    // next sibling. The tests compare this walk with ShownNodes, which leaves out rows that take
    // no place on screen.
    std::vector<std::string> DisplayOrder() const {
        std::vector<TcxTreeListNode*> rows;
        for (TcxTreeListNode* n = tree->TopNode(); n; n = n->GetNext())
            rows.push_back(n);
        return Names(rows);
    }

    // Middle of a data cell.
    TPoint At(TcxTreeListNode* node, TcxTreeListColumn* column) const {
        // The row has to be shown: for one below a hidden parent CellRect is empty, and its middle
        // would point at no cell.
        const TRect r = tree->CellRect(node, column);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
};

using Names = std::vector<std::string>;

TEST(TreeListHierarchyTest, ChildRowsKnowTheirParentLevelAndSiblingsAndShowBelowTheirParent) {
    HierarchyTreeT t;
    // Count covers direct children and no deeper rows: the list reports 2 although it holds 7
    // rows, and `day` reports 2 although 5 rows lie below it.
    EXPECT_EQ(t.tree->Count(), 2);
    EXPECT_EQ(t.day->Count(), 2);
    EXPECT_EQ(t.act1->Count(), 2);

    // Expected links of one row. `index` is the place among the siblings, not in the list: handle2
    // is the fifth row shown but has index 1 under act1. `prev` is null for a first child, which
    // has its parent above it but no sibling.
    struct Case {
        TcxTreeListNode* row;
        TcxTreeListNode* parent;
        int level, index;
        TcxTreeListNode* first;
        TcxTreeListNode* next;
        TcxTreeListNode* prev;
    } cases[] = {
        {t.day, nullptr, 0, 0, t.act1, t.day2, nullptr},
        {t.act1, t.day, 1, 0, t.handle1, t.act2, nullptr},
        {t.handle1, t.act1, 2, 0, t.meas, t.handle2, nullptr},
        {t.meas, t.handle1, 3, 0, nullptr, nullptr, nullptr},
        {t.handle2, t.act1, 2, 1, nullptr, nullptr, t.handle1},
        {t.act2, t.day, 1, 1, nullptr, nullptr, t.act1},
        {t.day2, nullptr, 0, 1, nullptr, nullptr, t.day},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row->Values(0).AsString().ToUtf8());
        EXPECT_EQ(c.row->Parent(), c.parent);
        EXPECT_EQ(c.row->Level(), c.level);
        EXPECT_EQ(c.row->Index(), c.index);
        EXPECT_EQ(c.row->getFirstChild(), c.first);
        EXPECT_EQ(c.row->GetNextSibling(), c.next);
        EXPECT_EQ(c.row->GetPrevSibling(), c.prev);
        EXPECT_TRUE(t.tree->Contains(c.row));
    }

    const Names all{"day", "act1", "handle1", "meas", "handle2", "act2", "day2"};
    EXPECT_EQ(t.DisplayOrder(), all);
    EXPECT_EQ(t.Names(t.tree->ShownNodes()), all);
    // One row height apart in display order.
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        // The tops are compared in the `text` column, which carries no indent; the distance has to
        // be one RowHeight whatever the levels of the two rows.
        const auto shown = t.tree->ShownNodes();
        EXPECT_EQ(t.tree->CellRect(shown[i + 1], t.text).Top -
                      t.tree->CellRect(shown[i], t.text).Top,
                  t.tree->RowHeight);
    }

    // A hidden row hides its children: they take no place.
    t.handle1->Visible = false;
    // `meas` drops out as well although its own Visible was not touched, so seven rows become
    // five.
    EXPECT_EQ(t.Names(t.tree->ShownNodes()), (Names{"day", "act1", "handle2", "act2", "day2"}));
    EXPECT_TRUE(t.tree->CellRect(t.meas, t.name).IsEmpty());
    // handle2 moves up to touch act1, which shows that neither the hidden row nor its child leaves
    // a gap.
    EXPECT_EQ(t.tree->CellRect(t.handle2, t.name).Top, t.tree->CellRect(t.act1, t.name).Bottom);

    // A row of another list takes no child here.
    HierarchyTreeT other;
    // The refused call must change neither list, so the foreign row is checked afterwards for
    // still having its own two children.
    EXPECT_EQ(t.tree->AddChild(other.day), nullptr);
    EXPECT_FALSE(t.tree->Contains(other.day));
    EXPECT_EQ(other.day->Count(), 2);
}

TEST(TreeListHierarchyTest, SortingOrdersTheRowsOfEachLevelAmongTheirSiblings) {
    HierarchyTreeT t;
    // Both rows are appended last among their siblings, so they reach their expected places
    // through the sort alone: "aaa" moves ahead of act1, and "early" ahead of meas.
    t.Row(t.day, "aaa");
    t.Row(t.handle1, "early");
    t.name->SetSortOrder(soAscending);
    t.tree->Sort();
    // act1 moves down with its whole subtree. A flat sort of the captions would have put "aaa"
    // first, ahead of its parent "day".
    EXPECT_EQ(t.DisplayOrder(), (Names{"day", "aaa", "act1", "handle1", "early", "meas",
                                       "handle2", "act2", "day2"}));
}

TEST(TreeListHierarchyTest, DeletingARowFreesItsChildrenFirstAndPassesTheFocusOn) {
    // One deletion on a fresh tree. `events` lists captions children first: deleting act1 reports
    // meas before handle1, then handle2, and act1 itself last.
    struct Case {
        const char* deleted;
        const char* focusedBefore;
        Names events;
        const char* focusedAfter; // nullptr: none
    } cases[] = {
        // The next sibling takes the focus, else the previous one, else the parent.
        {"act1", "act1", {"meas", "handle1", "handle2", "act1"}, "act2"},
        {"act2", "act2", {"act2"}, "act1"},
        {"meas", "meas", {"meas"}, "handle1"},
        // A focused row below the deleted one goes with it.
        {"act1", "meas", {"meas", "handle1", "handle2", "act1"}, "act2"},
        {"day2", "day2", {"day2"}, "day"},
        // A focus elsewhere stays.
        {"handle1", "act2", {"meas", "handle1"}, "act2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deleted) + " with " + c.focusedBefore + " focused");
        HierarchyTreeT t;
        // Each case builds its own tree, so the table names rows by caption and they are looked up
        // here. The captions are unique, so the first match is the right one.
        auto find = [&t](const char* caption) -> TcxTreeListNode* {
            for (TcxTreeListNode* n = t.tree->TopNode(); n; n = n->GetNext())
                if (n->Values(0).AsString() == caption)
                    return n;
            return nullptr;
        };
        TcxTreeListNode* gone = find(c.deleted);
        // The focus is set before the counting handler is attached, so that this change is not
        // counted with those the deletion causes.
        find(c.focusedBefore)->SetFocused(true);
        int focusChanges = 0;
        t.tree->OnFocusedNodeChanged = [&focusChanges](TObject*) { ++focusChanges; };
        gone->Delete();
        EXPECT_EQ(t.deleted, c.events);
        // `gone` has been deleted by now. It is passed on as a mere address to ask about and must
        // not be dereferenced here.
        EXPECT_FALSE(t.tree->Contains(gone));
        TcxTreeListNode* focused = t.tree->FocusedNode();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->Values(0).AsString(), c.focusedAfter);
        // One event is expected when the focus had to move, and none when it stayed. With meas
        // focused and act1 deleted, four rows go but the focus changes once, straight to act2;
        // with act2 focused and handle1 deleted it does not change.
        EXPECT_EQ(focusChanges, std::string(c.focusedBefore) == c.focusedAfter ? 0 : 1);
    }

    // Clear frees every row, each one's children first; deleting a child
    // row leaves its parent.
    HierarchyTreeT t;
    t.handle1->DeleteChildren();
    EXPECT_EQ(t.deleted, (Names{"meas"}));
    EXPECT_TRUE(t.tree->Contains(t.handle1));
    EXPECT_FALSE(t.handle1->HasChildren());
    // Emptied so that the next comparison sees the events of Clear alone, without the "meas"
    // logged by DeleteChildren.
    t.deleted.clear();
    t.tree->Clear();
    EXPECT_EQ(t.deleted, (Names{"handle1", "handle2", "act1", "act2", "day", "day2"}));
    EXPECT_EQ(t.tree->Count(), 0);
}

TEST(TreeListHierarchyTest, NoDeletionEventWhileTheListIsBeingDestroyed) {
    // The owner frees the list with its rows.
    int deletions = 0;
    {
        HierarchyTreeT t;
        // Replaces the fixture's handler, which writes to `deleted`. That vector is destroyed
        // before the owner frees the list, so this test counts in a variable outside the block,
        // which is still alive at that moment.
        t.tree->OnDeletion = [&deletions](TObject*, TcxTreeListNode*) { ++deletions; };
    }
    EXPECT_EQ(deletions, 0);
}

TEST(TreeListHierarchyTest, HitTestNamesTheRowAndColumnUnderAPoint) {
    HierarchyTreeT t;
    TImageList images(&t.owner);
    images.Width = 16;
    t.tree->StateImages = &images;
    // The index is set for act1 and left as passed in for the other rows, so act1 is the one row
    // where a state image can be hit.
    t.tree->OnGetNodeImageIndex = [&t](TcxTreeList*, TcxTreeListNode* node,
                                       TcxTreeListImageIndexType type, int& index) {
        EXPECT_EQ(type, tlitStateIndex);
        if (node == t.act1)
            index = 10;
    };
    // Data rows start below two header rows, so this is the y of the first row's top edge.
    const int rows = 2 * t.tree->HeaderHeight;
    const int h = t.tree->RowHeight;
    // act1 is the second row, level 1: its state image lies right after
    // one indent in the first column.
    const int act1Y = rows + h + h / 2;
    const int imageLeft = t.tree->Indent;
    // The column widths 150, 120 and 100 put the column edges at x 150, 270 and 370 in a control
    // 400 wide. Thus x 390 still finds a row but no column, while x 400 is already outside. The
    // image covers 16 pixels from imageLeft, so its last one is at +15 and +16 belongs to the
    // text.
    struct Case {
        int x, y;
        TcxTreeListNode* node;
        TcxTreeListColumn* column;
        bool stateImage;
    } cases[] = {
        {5, rows / 2, nullptr, nullptr, false},                  // header
        {5, rows + h / 2, t.day, t.name, false},                 // first row
        {160, act1Y, t.act1, t.text, false},                     // second column
        {300, act1Y, t.act1, t.value, false},                    // third column
        {390, act1Y, t.act1, nullptr, false},                    // right of the columns
        {imageLeft - 1, act1Y, t.act1, t.name, false},           // in the indent
        {imageLeft, act1Y, t.act1, t.name, true},                // on the state image
        {imageLeft + 15, act1Y, t.act1, t.name, true},
        {imageLeft + 16, act1Y, t.act1, t.name, false},          // on the text
        {5, rows + 6 * h + h / 2, t.day2, t.name, false},        // last row
        {5, rows + 7 * h + 1, nullptr, nullptr, false},          // below the rows
        {-1, act1Y, nullptr, nullptr, false},                    // outside
        {400, act1Y, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        const TcxTreeListHitTest hit = t.tree->HitTest(c.x, c.y);
        EXPECT_EQ(hit.HitNode, c.node);
        EXPECT_EQ(hit.HitColumn, c.column);
        EXPECT_EQ(hit.HitAtStateImage, c.stateImage);
        EXPECT_EQ(t.tree->GetNodeAt(c.x, c.y), c.node);
    }

    // A click there focuses the row and the column, then runs OnClick; a
    // click off the rows keeps the focus.
    std::vector<TcxTreeListNode*> clicked;
    // The handler records the focused row rather than the point, which proves that the focus has
    // moved before OnClick runs.
    t.tree->OnClick = [&](TObject*) { clicked.push_back(t.tree->FocusedNode()); };
    const TPoint p = t.At(t.handle2, t.value);
    t.tree->UserClickAt(p.X, p.Y);
    EXPECT_EQ(t.tree->FocusedNode(), t.handle2);
    EXPECT_EQ(t.tree->FocusedColumn(), t.value);
    t.tree->UserClickAt(5, rows + 7 * h + 1);
    EXPECT_EQ(t.tree->FocusedNode(), t.handle2);
    // handle2 appears twice because the click below the rows also raises OnClick, with the focus
    // left where it was.
    EXPECT_EQ(clicked, (std::vector<TcxTreeListNode*>{t.handle2, t.handle2}));
    // A right button focuses the row under it before the context popup.
    std::vector<TcxTreeListNode*> popups;
    t.tree->OnContextPopup = [&](TObject*, TPoint, bool& handled) {
        popups.push_back(t.tree->FocusedNode());
        // Marks the popup request as dealt with, so that no default menu handling follows.
        handled = true;
    };
    const TPoint q = t.At(t.meas, t.name);
    t.tree->MouseDown(mbRight, {}, q.X, q.Y);
    t.tree->MouseUp(mbRight, {}, q.X, q.Y);
    EXPECT_EQ(popups, (std::vector<TcxTreeListNode*>{t.meas}));
}

TEST(TreeListHierarchyTest, ARowDroppedOntoARowOfAnotherListThroughTheDragEvents) {
    HierarchyTreeT target;
    TComponent owner{nullptr};
    auto* source = new TcxTreeList(&owner);
    source->CreateColumn();
    TcxTreeListNode* first = source->Add();
    TcxTreeListNode* second = source->Add();
    second->SetValues(0, "second");
    source->DragMode = dmAutomatic;

    // Only rows without children take a drop, and only rows of another list.
    std::vector<std::pair<TcxTreeListNode*, TcxTreeListNode*>> drops;
    // The order of the conditions matters: the class name is checked before `list` is used, and
    // `under` before HasChildren is called on it, because a point off the rows gives a null node.
    target.tree->OnDragOver = [&](TObject* sender, TObject* src, int x, int y, TDragState,
                                  bool& accept) {
        auto* list = dynamic_cast<TcxTreeList*>(src);
        TcxTreeListNode* under = target.tree->GetNodeAt(x, y);
        accept = src->ClassName() == "TcxTreeList" && src != sender && under &&
                 list->FocusedNode() && !under->HasChildren();
    };
    target.tree->OnDragDrop = [&](TObject*, TObject* src, int x, int y) {
        drops.emplace_back(dynamic_cast<TcxTreeList*>(src)->FocusedNode(),
                           target.tree->GetNodeAt(x, y));
    };
    std::vector<TObject*> ends;
    source->OnEndDrag = [&](TObject*, TObject* to, int, int) { ends.push_back(to); };

    const TPoint onMeas = target.At(target.meas, target.text);
    const TPoint onAct1 = target.At(target.act1, target.name);
    // meas is a leaf and the source is another list, so the drop is accepted. The dragged row also
    // becomes the source's focused row, which is how the OnDragDrop handler learns what was
    // dropped.
    EXPECT_TRUE(source->UserDragNode(second, target.tree, onMeas.X, onMeas.Y));
    EXPECT_EQ(source->FocusedNode(), second);
    // act1 has children, so the handler refuses it as a target.
    EXPECT_FALSE(source->UserDragNode(first, target.tree, onAct1.X, onAct1.Y));
    EXPECT_FALSE(source->UserDragNode(first, target.tree, 5, 190)); // below the rows
    // Within the list itself: refused by the handler.
    target.tree->DragMode = dmAutomatic;
    EXPECT_FALSE(target.tree->UserDragNode(target.meas, target.tree, onMeas.X, onMeas.Y));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].first, second);
    EXPECT_EQ(drops[0].second, target.meas);
    // A refused drag still ends with an event, with a null target. The target list's own drag is
    // missing here because OnEndDrag is set on the source list.
    EXPECT_EQ(ends, (std::vector<TObject*>{target.tree, nullptr, nullptr}));

    // Hidden rows and lists in manual drag mode start no drag.
    first->Visible = false;
    EXPECT_FALSE(source->UserDragNode(first, target.tree, onMeas.X, onMeas.Y));
    source->DragMode = dmManual;
    EXPECT_FALSE(source->UserDragNode(second, target.tree, onMeas.X, onMeas.Y));
    EXPECT_EQ(drops.size(), 1u);
    // The counts are unchanged: a drag that never starts raises no OnEndDrag, unlike a refused
    // one.
    EXPECT_EQ(ends.size(), 3u);
}

TEST(TreeListHierarchyTest, CellsGetTheirOwnEditorsAndOnEditedFollowsThePost) {
    HierarchyTreeT t;
    const std::vector<UnicodeString> times{"00:10:00", "01:00:00"};
    // act rows: a combo of times with free h:mm:ss text; handles: a text of
    // at most 5 characters; other rows: read-only.
    t.text->OnGetEditingProperties = [&](TcxTreeListColumn*, TcxTreeListNode* node,
                                         TcxEditProperties& p) {
        // Level 1 holds act1 and act2, level 2 the two handles. The last branch takes the
        // remaining levels, 0 for the days and 3 for meas.
        if (node->Level() == 1) {
            p.Editor = ekCombo;
            p.Items = times;
            // One or two digits for the hours, then minutes and seconds whose first digit is 0 to
            // 5. "2:30:00" fits although it is no item; "2:70:00" fails at the 7.
            p.EditMask = R"((\d?\d):[0-5]\d:[0-5]\d)";
        } else if (node->Level() == 2) {
            p.Editor = ekText;
            p.MaxLength = 5;
        } else {
            p.ReadOnly = true;
        }
    };
    std::vector<std::string> events;
    t.text->OnEditValueChanged = [&](TObject*) { events.push_back("column changed"); };
    t.tree->OnEditValueChanged = [&](TcxTreeList*, TcxTreeListColumn*) {
        events.push_back("changed");
    };
    t.tree->OnEdited = [&](TcxTreeList* sender, TcxTreeListColumn* column) {
        // By the time OnEdited runs the editor is closed and the value is in the row, so the
        // handler can read the new text from the focused node.
        EXPECT_FALSE(sender->IsEditing());
        events.push_back("edited " + t.tree->FocusedNode()->Values(column->ItemIndex())
                                         .AsString()
                                         .ToUtf8());
    };

    struct Case {
        TcxTreeListNode* row;
        const char* entered;
        bool accepted;
        const char* stored;
    } cases[] = {
        {t.act1, "01:00:00", true, "01:00:00"},   // an item
        {t.act1, "2:30:00", true, "2:30:00"},     // free text on the mask
        {t.act1, "2:70:00", false, ""},           // off the mask
        {t.act1, "abc", false, ""},
        {t.handle1, "Grinder", true, "Grind"},    // cut at the maximum length
        {t.handle1, "abc", true, "abc"},
        {t.meas, "x", false, ""},                 // read-only row
        {t.day, "x", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        // Rows are used by several cases. Without this reset, act1 would still hold "2:30:00" when
        // the refused "2:70:00" expects an empty cell. The log is cleared after it, so the reset
        // cannot add to the events compared below.
        c.row->SetValues(1, TcxValue());
        events.clear();
        EXPECT_EQ(t.tree->UserEdit(c.row, t.text, c.entered), c.accepted);
        // The stored text can differ from the entered one: "Grinder" is accepted and kept as its
        // first five characters, "Grind".
        EXPECT_EQ(c.row->Values(1).AsString(), c.stored);
        EXPECT_FALSE(t.tree->IsEditing());
        if (c.accepted)
            EXPECT_EQ(events, (std::vector<std::string>{"column changed", "changed",
                                                        std::string("edited ") + c.stored}));
        else
            EXPECT_TRUE(events.empty());
    }

    // A mask that is no expression admits no free text; items stay open.
    t.text->OnGetEditingProperties = [&](TcxTreeListColumn*, TcxTreeListNode*,
                                         TcxEditProperties& p) {
        p.Editor = ekCombo;
        p.Items = times;
        p.EditMask = "((";
    };
    // "1:00:00" is not the item "01:00:00": items have to match as written, and the unusable mask
    // lets nothing else through.
    EXPECT_FALSE(t.tree->UserEdit(t.act2, t.text, "1:00:00"));
    EXPECT_TRUE(t.tree->UserEdit(t.act2, t.text, "00:10:00"));
    EXPECT_EQ(t.act2->Values(1).AsString(), "00:10:00");
}

TEST(TreeListHierarchyTest, IndentedRowsAndStateImagesAreDrawnToPng) {
    HierarchyTreeT t;
    TImageList images(&t.owner);
    images.Width = 12;
    t.tree->StateImages = &images;
    // Gives meas an index of its own for the handler below to override with -1. If the row's index
    // won, its text would start one image width further right.
    t.meas->StateIndex = 3;
    int asked = 0;
    t.tree->OnGetNodeImageIndex = [&](TcxTreeList*, TcxTreeListNode* node,
                                      TcxTreeListImageIndexType, int& index) {
        ++asked;
        if (node == t.act2)
            index = 10;
        if (node == t.meas)
            index = -1; // the event wins over the row's own index
    };
    t.tree->Font().Color = clBlack;
    // With the same caption in each row, the first glyph starts the same way everywhere, so
    // differences in the text's left edge come from the indent and the image alone.
    for (TcxTreeListNode* n = t.tree->TopNode(); n; n = n->GetNext())
        n->SetValues(0, "WW");

    TBitmap drawn(t.tree->Width(), t.tree->Height());
    t.tree->Paint(drawn.Canvas());
    EXPECT_GT(asked, 0);
    // The process id in the name keeps test runs going on at the same time out of each other's
    // directory.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("treelist_hierarchy_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const UnicodeString file = UnicodeString((dir / "tree.png").string());
    ASSERT_TRUE(SaveBitmapToPng(drawn, file));
    TBitmap bitmap;
    ASSERT_TRUE(LoadBitmapFromPng(bitmap, file));
    // The picture is already loaded, so the directory can go before the pixel checks, whatever
    // their outcome.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(bitmap.Width(), t.tree->Width());

    // Leftmost black pixel of the row's first cell: its text.
    auto textLeft = [&](TcxTreeListNode* node) {
        const TRect r = t.tree->CellRect(node, t.name);
        // Scans column by column, so the first black pixel met is the leftmost one. One pixel is
        // left out on each side to keep the cell border from counting as text; -1 means no text
        // was found.
        for (int x = r.Left + 1; x < r.Right - 1; ++x)
            for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
                if (bitmap.Pixel(x, y) == ColorToRGB(clBlack))
                    return x;
        return -1;
    };
    auto marked = [&](TcxTreeListNode* node) {
        const TRect r = t.tree->CellRect(node, t.name);
        for (int x = r.Left + 1; x < r.Right - 1; ++x)
            for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
                if (bitmap.Pixel(x, y) == ColorToRGB(clYellow))
                    return true;
        return false;
    };
    // `day` has level 0 and no image, so its offset is just the text margin. Subtracting it leaves
    // the part that depends on level and image.
    const int base = textLeft(t.day);
    ASSERT_GE(base, 0);
    struct Case {
        TcxTreeListNode* row;
        int level;
        bool image;
    } cases[] = {
        {t.day, 0, false},  {t.act1, 1, false}, {t.handle1, 2, false},
        {t.meas, 3, false}, {t.act2, 1, true},  {t.day2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row->Values(0).AsString().ToUtf8() + " " + std::to_string(c.level));
        // For act2 the distance is one Indent plus the 12 pixels of the image; for meas it is
        // three Indents and nothing more.
        EXPECT_EQ(textLeft(c.row) - base, c.level * t.tree->Indent + (c.image ? images.Width : 0));
        EXPECT_EQ(marked(c.row), c.image);
    }
}

} // namespace
