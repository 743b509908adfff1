/*
 * Checks the rules of the output tree's context menu from two sides: through mouse events sent to
 * a real panel's tree, and by direct calls of the shared functions with a bare tree and menu.
 * Openings are measured as the growth of the menu's counter. The direct calls also cover null
 * trees, menus and items, and the node colours that follow from the selection they leave behind.
 */
#include "FrameOutputRvl.h"

#include "Menus.h"
#include "OutputGeneric.h"
#include "ReporterLog.h"

#include <gtest/gtest.h>

namespace {

// Uses the rectangle of the text alone, not of the whole row, so the point surely lies on the
// text.
TPoint TextCentre(const TTreeNode* node) {
    const TRect r = node->DisplayRect(true);
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// A user's right click: press and release, which asks for the context menu.
int RightClick(TFrameOutput_Rvl& panel, TPoint p) {
    // The counter keeps running, so the result is the number of openings caused by this click
    // alone: 1 or 0.
    const int before = panel.PopupMenu_Tree->PopupCount();
    panel.TreeView_Outputs->MouseDown(mbRight, TShiftState(), p.X, p.Y);
    panel.TreeView_Outputs->MouseUp(mbRight, TShiftState(), p.X, p.Y);
    return panel.PopupMenu_Tree->PopupCount() - before;
}

} // namespace

// The rules reach the tree through its own events, not only through direct
// handler calls.
TEST(OutputTreeRules, UserRightClickOpensTheMenuOnlyOnAReportersText) {
    ReporterLog mail{OutputKind::Email, "Mail"};
    TFrameOutput_Rvl panel(nullptr);
    panel.SetEdition(2);
    panel.InitTree();
    panel.SetOutputList({&mail});
    TTreeNode* node = panel.NodeOf(&mail, false);
    ASSERT_NE(node, nullptr);

    EXPECT_EQ(RightClick(panel, TextCentre(node)), 1);
    EXPECT_EQ(panel.TreeView_Outputs->Selected(), node);
    EXPECT_TRUE(panel.MenuItem_Use->Visible);
    EXPECT_FALSE(panel.MenuItem_Release->Visible);

    // Keeps the height of the reporter's row and only moves past the end of its text, so the row
    // alone must not be enough.
    TPoint beside = TextCentre(node);
    beside.X = node->DisplayRect(true).Right + 5;
    EXPECT_EQ(RightClick(panel, beside), 0);
    EXPECT_EQ(RightClick(panel, TextCentre(panel.AvailableRoot())), 0);
    EXPECT_EQ(RightClick(panel, TPoint(5, 150)), 0) << "below the last node";
}

TEST(OutputTreeRules, MenuItemsFollowUseAndRelease) {
    TTreeView tree(nullptr);
    tree.SetBounds(0, 0, 200, 100);
    TTreeNode* root = tree.Items()->Add(nullptr, "root");
    TTreeNode* child = tree.Items()->AddChild(root, "child");
    TPopupMenu menu(nullptr);
    TMenuItem use(nullptr), release(nullptr), props(nullptr);
    struct Case {
        bool inUse, releasable;
    };
    // The second case is a reporter in use that cannot be released from here: neither use nor
    // release shows, and only the properties remain.
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "in use " << c.inUse << ", releasable " << c.releasable);
        // Hidden again before each call, so finding it visible proves that the call itself showed
        // it.
        props.Visible = false;
        const int before = menu.PopupCount();
        OutputTree::PopupFor(&tree, child, TPoint(10, 20), c.inUse, c.releasable, &menu, &use,
                             &release, &props);
        EXPECT_EQ(menu.PopupCount() - before, 1);
        EXPECT_EQ(menu.PopupPoint(), tree.ClientToScreen(TPoint(10, 20)));
        EXPECT_EQ(use.Visible, !c.inUse);
        EXPECT_EQ(release.Visible, c.releasable);
        EXPECT_TRUE(props.Visible);
    }
    // A window without menu or items still selects the node.
    tree.SetSelected(nullptr);
    // The selection left by the loop was cleared first, so the node found selected comes from this
    // call.
    OutputTree::PopupFor(&tree, child, TPoint(10, 20), false, false, nullptr, nullptr, nullptr,
                         nullptr);
    EXPECT_EQ(tree.Selected(), child);
    // There is nothing to select without a tree; the call only has to return. The following lines
    // pin down the answers for null: no menu node, a click beside the text, the plain window
    // colour.
    OutputTree::PopupFor(nullptr, child, TPoint(10, 20), false, false, &menu, &use, &release,
                         &props);
    EXPECT_EQ(OutputTree::MenuNode(nullptr, TPoint(10, 20), false), nullptr);
    EXPECT_TRUE(OutputTree::ClickBesideText(nullptr, 10, 20));
    EXPECT_EQ(OutputTree::NodeColor(nullptr, child), clWindow);
    EXPECT_EQ(OutputTree::NodeColor(&tree, nullptr), clWindow);
    EXPECT_EQ(OutputTree::NodeColor(&tree, root), clWindow);
    // The child is still selected from the call without a menu, and the tree has no focus, hence
    // the inactive colour. The root is not selected and keeps the window colour.
    EXPECT_EQ(OutputTree::NodeColor(&tree, child), clInactiveCaption);
}
