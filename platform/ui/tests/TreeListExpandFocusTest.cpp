// Tree lists whose rows fold: a run tree with group rows that never take
// the focus, runs with their stage rows below them, collapsing and
// expanding rows, and rows brought into view by expanding their parents.
#include "TreeList.h"

#include "Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace treelist_expand_focus_test {

// speed             (top level, may take the focus)
// tests             (group row)
//   initial
//     mass
//     vibration
//   test A
//     mass A
// checks            (group row)
//   check 1
//     check mass
struct RunTreeT {
    TComponent owner{nullptr};
    TcxTreeList* tree = new TcxTreeList(&owner);
    TcxTreeListColumn* run = tree->CreateColumn();
    TcxTreeListColumn* ready = tree->CreateColumn();
    TcxTreeListNode* speed = Row(nullptr, "speed");
    TcxTreeListNode* tests = Row(nullptr, "tests");
    TcxTreeListNode* initial = Row(tests, "initial");
    TcxTreeListNode* mass = Row(initial, "mass");
    TcxTreeListNode* vibration = Row(initial, "vibration");
    TcxTreeListNode* testA = Row(tests, "test A");
    TcxTreeListNode* massA = Row(testA, "mass A");
    TcxTreeListNode* checks = Row(nullptr, "checks");
    TcxTreeListNode* check1 = Row(checks, "check 1");
    TcxTreeListNode* checkMass = Row(check1, "check mass");
    // Rows the handler was asked about.
    std::vector<std::string> asked;

    RunTreeT() {
        tree->SetBounds(0, 0, 300, 400);
        run->Width = 200;
        ready->Width = 60;
        // Below the top level every row may be focused; of the top-level
        // rows only the first.
        tree->OnCanFocusNode = [this](TcxTreeList* sender, TcxTreeListNode* node, bool& allow) {
            EXPECT_EQ(sender, tree);
            asked.push_back(Name(node));
            allow = node->Parent() != nullptr || node == tree->Items(0);
        };
    }

    TcxTreeListNode* Row(TcxTreeListNode* parent, const char* caption) {
        TcxTreeListNode* n = tree->AddChild(parent);
        n->SetValues(0, caption);
        return n;
    }

    static std::string Name(const TcxTreeListNode* node) {
        return node ? node->Values(0).AsString().ToUtf8() : std::string("none");
    }

    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        for (TcxTreeListNode* n : tree->ShownNodes())
            names.push_back(Name(n));
        return names;
    }

    // Middle of a drawn cell.
    TPoint At(TcxTreeListNode* node, TcxTreeListColumn* column) const {
        const TRect r = tree->CellRect(node, column);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
};

using Names = std::vector<std::string>;

const Names kAllRows{"speed",  "tests",  "initial", "mass",    "vibration",
                     "test A", "mass A", "checks",  "check 1", "check mass"};

TEST(TreeListExpandTest, CollapsedRowsKeepTheirChildRowsOutOfTheGridUntilExpanded) {
    RunTreeT t;
    // Rows start expanded: the whole tree is drawn.
    EXPECT_EQ(t.Shown(), kAllRows);
    EXPECT_TRUE(t.initial->Expanded());

    struct Case {
        const char* what;
        std::vector<TcxTreeListNode*> collapse;
        Names shown;
    } cases[] = {
        {"a run",
         {t.initial},
         {"speed", "tests", "initial", "test A", "mass A", "checks", "check 1", "check mass"}},
        {"a group", {t.tests}, {"speed", "tests", "checks", "check 1", "check mass"}},
        {"a group and a run below it",
         {t.tests, t.initial},
         {"speed", "tests", "checks", "check 1", "check mass"}},
        {"a row without children", {t.mass}, kAllRows},
        {"every group", {t.tests, t.checks}, {"speed", "tests", "checks"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunTreeT f;
        std::vector<TcxTreeListNode*> rows;
        for (TcxTreeListNode* n : c.collapse) {
            // The same row in the fresh tree.
            for (TcxTreeListNode* r = f.tree->TopNode(); r; r = r->GetNext())
                if (RunTreeT::Name(r) == RunTreeT::Name(n))
                    rows.push_back(r);
        }
        for (TcxTreeListNode* r : rows)
            r->SetExpanded(false);
        EXPECT_EQ(f.Shown(), c.shown);
        // Each drawn row stands one row height below the one before it.
        const auto shown = f.tree->ShownNodes();
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(f.tree->CellRect(shown[i], f.run).Top,
                      2 * f.tree->HeaderHeight + static_cast<int>(i) * f.tree->RowHeight);
        // Rows out of the grid have no cell and are not hit.
        for (TcxTreeListNode* r = f.tree->TopNode(); r; r = r->GetNext())
            if (std::find(shown.begin(), shown.end(), r) == shown.end()) {
                EXPECT_TRUE(f.tree->CellRect(r, f.run).IsEmpty()) << RunTreeT::Name(r);
            }
    }

    // A click where a folded-away stage stood hits the row that moved up.
    const TPoint vibrationAt = t.At(t.vibration, t.run);
    t.initial->SetExpanded(false);
    EXPECT_EQ(t.tree->GetNodeAt(vibrationAt.X, vibrationAt.Y), t.massA);

    // Collapsing keeps the values, the focus and the children's own state.
    t.tree->SetFocusedNode(t.mass);
    t.tests->SetExpanded(false);
    EXPECT_EQ(t.tree->FocusedNode(), t.mass);
    EXPECT_EQ(t.mass->Values(0).AsString(), "mass");
    t.tests->SetExpanded(true);
    EXPECT_FALSE(t.initial->Expanded());
    EXPECT_EQ(t.Shown(), (Names{"speed", "tests", "initial", "test A", "mass A", "checks",
                                "check 1", "check mass"}));

    // FullExpand opens every level.
    t.tests->SetExpanded(false);
    t.check1->SetExpanded(false);
    t.tree->FullExpand();
    EXPECT_EQ(t.Shown(), kAllRows);
    for (TcxTreeListNode* r = t.tree->TopNode(); r; r = r->GetNext())
        EXPECT_TRUE(r->Expanded()) << RunTreeT::Name(r);
}

TEST(TreeListExpandTest, ARowMadeVisibleExpandsEveryParentButNotItself) {
    RunTreeT t;
    t.tests->SetExpanded(false);
    t.initial->SetExpanded(false);
    t.testA->SetExpanded(false);
    t.checks->SetExpanded(false);

    t.vibration->MakeVisible();
    EXPECT_TRUE(t.tests->Expanded());
    EXPECT_TRUE(t.initial->Expanded());
    // Rows that are no parents of it stay as they were.
    EXPECT_FALSE(t.testA->Expanded());
    EXPECT_FALSE(t.checks->Expanded());
    EXPECT_EQ(t.Shown(),
              (Names{"speed", "tests", "initial", "mass", "vibration", "test A", "checks"}));
    EXPECT_FALSE(t.tree->CellRect(t.vibration, t.ready).IsEmpty());

    // A row made visible keeps its own children folded.
    t.testA->MakeVisible();
    EXPECT_FALSE(t.testA->Expanded());
    EXPECT_TRUE(t.tree->CellRect(t.massA, t.run).IsEmpty());

    // A hidden parent stays hidden: expanding does not show a row.
    t.check1->Visible = false;
    t.checkMass->MakeVisible();
    EXPECT_TRUE(t.checks->Expanded());
    EXPECT_TRUE(t.check1->Expanded());
    EXPECT_TRUE(t.tree->CellRect(t.checkMass, t.run).IsEmpty());
    t.check1->Visible = true;
    EXPECT_FALSE(t.tree->CellRect(t.checkMass, t.run).IsEmpty());
}

TEST(TreeListCanFocusNodeTest, RefusedRowsLeaveTheFocusWhereItWas) {
    struct Case {
        TcxTreeListNode* RunTreeT::*from;
        TcxTreeListNode* RunTreeT::*to;
        TcxTreeListNode* RunTreeT::*expected;
    } cases[] = {
        {&RunTreeT::mass, &RunTreeT::tests, &RunTreeT::mass},
        {&RunTreeT::mass, &RunTreeT::checks, &RunTreeT::mass},
        {&RunTreeT::mass, &RunTreeT::speed, &RunTreeT::speed},
        {&RunTreeT::speed, &RunTreeT::initial, &RunTreeT::initial},
        {&RunTreeT::speed, &RunTreeT::checkMass, &RunTreeT::checkMass},
    };
    for (const Case& c : cases) {
        RunTreeT t;
        SCOPED_TRACE(RunTreeT::Name(t.*c.to));
        t.tree->SetFocusedNode(t.*c.from);
        int changes = 0;
        t.tree->OnFocusedNodeChanged = [&changes](TObject*) { ++changes; };
        t.asked.clear();
        t.tree->SetFocusedNode(t.*c.to);
        EXPECT_EQ(t.tree->FocusedNode(), t.*c.expected);
        EXPECT_EQ(changes, t.*c.expected == t.*c.from ? 0 : 1);
        EXPECT_EQ(t.asked, Names{RunTreeT::Name(t.*c.to)});
    }

    RunTreeT t;
    t.tree->SetFocusedNode(t.vibration);
    t.tree->SetFocusedColumn(t.run);
    // A user's click on a group row changes neither the row nor the column.
    const TPoint group = t.At(t.tests, t.ready);
    t.tree->UserClickAt(group.X, group.Y);
    EXPECT_EQ(t.tree->FocusedNode(), t.vibration);
    EXPECT_EQ(t.tree->FocusedColumn(), t.run);
    t.tests->SetFocused(true);
    EXPECT_FALSE(t.tests->Focused());
    // Nor does an edit of a group row's cell.
    EXPECT_FALSE(t.tree->UserEdit(t.checks, t.run, "renamed"));
    EXPECT_EQ(t.checks->Values(0).AsString(), "checks");
    EXPECT_EQ(t.tree->FocusedNode(), t.vibration);
    // A click on a stage row moves the focus there.
    const TPoint stage = t.At(t.checkMass, t.ready);
    t.tree->UserClickAt(stage.X, stage.Y);
    EXPECT_EQ(t.tree->FocusedNode(), t.checkMass);
    EXPECT_EQ(t.tree->FocusedColumn(), t.ready);

    // Dropping the focus is not asked about.
    t.asked.clear();
    t.tree->SetFocusedNode(nullptr);
    EXPECT_EQ(t.tree->FocusedNode(), nullptr);
    EXPECT_TRUE(t.asked.empty());
}

TEST(TreeListCanFocusNodeTest, ADeletedFocusedRowPassesTheFocusOnlyToARowThatMayTakeIt) {
    struct Case {
        const char* what;
        TcxTreeListNode* RunTreeT::*focused;
        TcxTreeListNode* RunTreeT::*deleted;
        const char* expected;
    } cases[] = {
        {"next sibling", &RunTreeT::mass, &RunTreeT::mass, "vibration"},
        {"previous sibling", &RunTreeT::vibration, &RunTreeT::vibration, "mass"},
        {"parent run", &RunTreeT::massA, &RunTreeT::massA, "test A"},
        // The only check run under its group: the group may not take it.
        {"refused parent", &RunTreeT::checkMass, &RunTreeT::check1, "none"},
        // The group row after the speed check may not, the speed check
        // itself has no previous sibling or parent.
        {"refused next sibling", &RunTreeT::speed, &RunTreeT::speed, "none"},
        // Next sibling (checks) refused, previous one (speed) taken.
        {"previous after a refused next", &RunTreeT::initial, &RunTreeT::tests, "speed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunTreeT t;
        t.tree->SetFocusedNode(t.*c.focused);
        ASSERT_EQ(t.tree->FocusedNode(), t.*c.focused);
        t.tree->Delete(t.*c.deleted);
        EXPECT_EQ(RunTreeT::Name(t.tree->FocusedNode()), c.expected);
    }
}

TEST(TreeListCanFocusNodeTest, AHandlerThatFreesTheAskedRowLeavesNoFocusOnIt) {
    RunTreeT t;
    t.tree->SetFocusedNode(t.mass);
    t.tree->OnCanFocusNode = [&t](TcxTreeList*, TcxTreeListNode* node, bool& allow) {
        allow = true;
        if (node == t.testA)
            t.tree->Delete(node);
    };
    t.tree->SetFocusedNode(t.testA);
    EXPECT_EQ(t.tree->FocusedNode(), t.mass);
    EXPECT_EQ(t.tests->Count(), 1);

    // While passing the focus on: the next sibling is freed when asked, the
    // focus goes to the next candidate.
    t.tree->OnCanFocusNode = [&t](TcxTreeList*, TcxTreeListNode* node, bool& allow) {
        allow = node != t.vibration;
        if (node == t.vibration)
            t.tree->Delete(node);
    };
    t.tree->Delete(t.mass);
    EXPECT_EQ(t.tree->FocusedNode(), t.initial);
    EXPECT_EQ(t.initial->Count(), 0);
}

} // namespace treelist_expand_focus_test
