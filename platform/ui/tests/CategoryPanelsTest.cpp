// The category panel group: panels stacked in their order, folding to the
// header, hidden panels taking no room, and the scrolling that brings a
// panel or a control inside one into view.
#include "CategoryPanels.h"
#include "ScrollBars.h"

#include <gtest/gtest.h>

#include <vector>

namespace category_panels_test {

// A 200 px high group with three panels of 100, 150 and 80 px.
struct GroupT {
    TComponent owner{nullptr};
    TCategoryPanelGroup* group = new TCategoryPanelGroup(&owner);
    std::vector<TCategoryPanel*> panels;

    GroupT() {
        group->SetBounds(0, 0, 300, 200);
        group->SetHeaderHeight(20);
        for (int height : {100, 150, 80}) {
            auto* panel = new TCategoryPanel(&owner);
            panel->SetHeight(height);
            panel->SetParent(group);
            panels.push_back(panel);
        }
    }
    std::vector<int> Tops() const {
        std::vector<int> tops;
        for (const TCategoryPanel* panel : panels)
            tops.push_back(panel->Top());
        return tops;
    }
};

} // namespace category_panels_test

TEST(CategoryPanelsTest, PanelsStackInOrderAndFollowHeightsFoldingAndVisibility) {
    category_panels_test::GroupT g;
    EXPECT_EQ(g.group->PanelCount(), 3);
    EXPECT_EQ(g.Tops(), (std::vector<int>{0, 100, 250}));
    // Higher than the group, the panels leave room for its bar.
    EXPECT_EQ(g.panels[1]->Width(), 300 - TInnerScrollBars::Size);
    EXPECT_EQ(g.group->ContentHeight(), 330);

    int expanded = 0, collapsed = 0;
    g.panels[0]->OnExpand = [&](TObject* sender) {
        EXPECT_EQ(sender, g.panels[0]);
        ++expanded;
    };
    g.panels[0]->OnCollapse = [&](TObject*) { ++collapsed; };
    g.panels[0]->Collapse();
    g.panels[0]->Collapse();
    EXPECT_EQ(collapsed, 1);
    EXPECT_TRUE(g.panels[0]->Collapsed());
    EXPECT_EQ(g.panels[0]->Height(), 20);
    EXPECT_EQ(g.Tops(), (std::vector<int>{0, 20, 170}));

    // A height set while folded is the one the panel opens to.
    g.panels[0]->SetHeight(60);
    EXPECT_EQ(g.panels[0]->Height(), 20);
    g.panels[0]->Expand();
    EXPECT_EQ(expanded, 1);
    EXPECT_EQ(g.panels[0]->Height(), 60);
    EXPECT_EQ(g.Tops(), (std::vector<int>{0, 60, 210}));

    g.panels[1]->SetVisible(false);
    EXPECT_EQ(g.panels[2]->Top(), 60);
    EXPECT_EQ(g.group->ContentHeight(), 140);
    g.panels[1]->SetVisible(true);
    g.panels[2]->SetHeight(30);
    EXPECT_EQ(g.Tops(), (std::vector<int>{0, 60, 210}));
    EXPECT_EQ(g.group->ContentHeight(), 240);

    // A panel that goes away leaves no gap and no trace in the group.
    delete g.panels[1];
    g.panels.erase(g.panels.begin() + 1);
    EXPECT_EQ(g.group->PanelCount(), 2);
    EXPECT_EQ(g.Tops(), (std::vector<int>{0, 60}));
}

TEST(CategoryPanelsTest, AlignedChildrenFillThePanelBelowItsHeader) {
    category_panels_test::GroupT g;
    auto* inner = new TPanel(&g.owner);
    inner->BevelOuter = bvNone;
    inner->SetAlign(alClient);
    inner->SetParent(g.panels[1]);
    EXPECT_EQ(inner->Top(), 20);
    EXPECT_EQ(inner->Height(), 130);
}

TEST(CategoryPanelsTest, ScrollInViewMovesTheLeastDistanceAndStaysInTheContent) {
    category_panels_test::GroupT g;
    // Content 330 px in a 200 px view: at most 130 px up.
    g.group->SetVertScrollPosition(500);
    EXPECT_EQ(g.group->VertScrollPosition(), 130);
    EXPECT_EQ(g.Tops(), (std::vector<int>{-130, -30, 120}));
    g.group->SetVertScrollPosition(-4);
    EXPECT_EQ(g.group->VertScrollPosition(), 0);

    // The last panel (250..330) comes up until its bottom is the view's.
    g.group->ScrollInView(g.panels[2]);
    EXPECT_EQ(g.group->VertScrollPosition(), 130);
    // A panel above the view comes down to the top.
    g.group->ScrollInView(g.panels[0]);
    EXPECT_EQ(g.group->VertScrollPosition(), 0);
    // Already in view (100..250 in 50..250): nothing moves.
    g.group->SetVertScrollPosition(50);
    g.group->ScrollInView(g.panels[1]);
    EXPECT_EQ(g.group->VertScrollPosition(), 50);

    // A control inside a panel: a 10 px box 120 px into the second panel
    // lies at 220..230 of the column.
    g.group->SetVertScrollPosition(0);
    auto* box = new TPanel(&g.owner);
    box->SetBounds(5, 120, 50, 10);
    box->SetParent(g.panels[1]);
    g.group->ScrollInView(box);
    EXPECT_EQ(g.group->VertScrollPosition(), 30);
    EXPECT_EQ(g.panels[1]->Top(), 70);

    // A control elsewhere changes nothing.
    TPanel stranger(nullptr);
    g.group->ScrollInView(&stranger);
    EXPECT_EQ(g.group->VertScrollPosition(), 30);

    // Hiding panels shortens the column: the scroll follows its end.
    g.panels[2]->SetVisible(false);
    g.panels[1]->SetVisible(false);
    EXPECT_EQ(g.group->VertScrollPosition(), 0);
    EXPECT_EQ(g.panels[0]->Top(), 0);
}

// A group that changes its size re-places its folded panels; each still
// opens to the height it had before it was folded.
TEST(CategoryPanelsTest, FoldedPanelsKeepTheirOpenHeightWhenTheGroupResizes) {
    category_panels_test::GroupT g;
    g.panels[1]->Collapse();
    g.panels[2]->Collapse();
    for (int height : {150, 330, 90})
        g.group->SetHeight(height);
    g.group->SetWidth(250);
    EXPECT_EQ(g.panels[1]->Height(), 20);
    EXPECT_EQ(g.panels[1]->Width(), 250 - TInnerScrollBars::Size);
    g.panels[1]->Expand();
    g.panels[2]->Expand();
    EXPECT_EQ(g.panels[1]->Height(), 150);
    EXPECT_EQ(g.panels[2]->Height(), 80);
    EXPECT_EQ(g.Tops(), (std::vector<int>{0, 100, 250}));
}
