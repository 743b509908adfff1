#include "ComCtrls.h"
#include "Grids.h"
#include "ListCtrls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// ------------------------------------------------------------ page control

struct PageControlTest : ::testing::Test {
    TComponent owner{nullptr};
    TPageControl* pc = new TPageControl(&owner);
    TTabSheet* pages[3]{};
    std::string events;

    void SetUp() override {
        const char* captions[] = {"Basisdaten", "Kalibrierung", "Eigene Messgröße"};
        for (int i = 0; i < 3; ++i) {
            pages[i] = new TTabSheet(&owner);
            pages[i]->SetCaption(captions[i]);
            pages[i]->SetPageControl(pc);
        }
        pc->OnChanging = [this](TObject*, bool&) { events += "changing;"; };
        pc->OnChange = [this](TObject*) { events += "change;"; };
    }
};

TEST_F(PageControlTest, FirstPageShowsAndCodeChangesRunNoHandler) {
    EXPECT_EQ(pc->PageCount(), 3);
    EXPECT_EQ(pc->ActivePage(), pages[0]);
    EXPECT_TRUE(pages[0]->Visible());
    EXPECT_FALSE(pages[1]->Visible());

    pc->SetActivePage(pages[2]);
    EXPECT_EQ(pc->ActivePageIndex(), 2);
    EXPECT_TRUE(pages[2]->Visible());
    EXPECT_FALSE(pages[0]->Visible());
    pc->SetActivePageIndex(1);
    EXPECT_EQ(pc->ActivePage(), pages[1]);
    EXPECT_EQ(events, "");

    // A page of another control is ignored.
    TTabSheet stray(nullptr);
    pc->SetActivePage(&stray);
    EXPECT_EQ(pc->ActivePage(), pages[1]);
}

TEST_F(PageControlTest, UserTabClickAsksOnChangingWhichMayRefuse) {
    pc->UserSelectTab(1);
    EXPECT_EQ(pc->ActivePage(), pages[1]);
    EXPECT_EQ(events, "changing;change;");

    events.clear();
    pc->OnChanging = [this](TObject*, bool& allow) {
        events += "changing;";
        allow = false;
    };
    pc->UserSelectTab(2);
    EXPECT_EQ(pc->ActivePage(), pages[1]);
    EXPECT_EQ(events, "changing;");
}

TEST_F(PageControlTest, HiddenTabShiftsTabIndexesButNotPageIndexes) {
    pages[1]->SetTabVisible(false);
    EXPECT_EQ(pages[1]->PageIndex(), 1);
    EXPECT_EQ(pages[1]->TabIndex(), -1);
    EXPECT_EQ(pages[2]->PageIndex(), 2);
    EXPECT_EQ(pages[2]->TabIndex(), 1);
    EXPECT_EQ(pc->TabCount(), 2);
    EXPECT_EQ(pc->TabPage(1), pages[2]);

    // A click on the second tab opens the third page.
    const TRect tab1 = pc->TabRect(1);
    const int at = pc->IndexOfTabAt(tab1.Left + 2, tab1.Top + 2);
    EXPECT_EQ(at, 1);
    pc->UserSelectTab(at);
    EXPECT_EQ(pc->ActivePage(), pages[2]);
    EXPECT_EQ(pc->TabIndex(), 1);
    EXPECT_EQ(pc->IndexOfTabAt(-5, -5), -1);

    // Tabs lie side by side, each as wide as its caption needs.
    const TRect tab0 = pc->TabRect(0);
    EXPECT_EQ(tab0.Right, tab1.Left);
    EXPECT_GT(tab1.Width(), tab0.Width()); // "Eigene Messgröße" is longer
}

TEST_F(PageControlTest, HidingTheActiveTabActivatesTheTabThatTakesItsPlace) {
    struct Case {
        int alreadyHidden; // -1: none
        int active;        // hidden next
        int expected;      // -1: no page
    };
    for (Case c : {Case{-1, 1, 2}, Case{-1, 2, 1}, Case{-1, 0, 1}, Case{1, 0, 2}, Case{1, 2, 0},
                   Case{0, 1, 2}}) {
        SCOPED_TRACE(std::to_string(c.alreadyHidden) + " " + std::to_string(c.active));
        for (auto* p : pages)
            p->SetTabVisible(true);
        if (c.alreadyHidden >= 0)
            pages[c.alreadyHidden]->SetTabVisible(false);
        pc->SetActivePage(pages[c.active]);
        pages[c.active]->SetTabVisible(false);
        EXPECT_EQ(pc->ActivePage(), c.expected < 0 ? nullptr : pages[c.expected]);
    }
    // No tab left: no page.
    for (auto* p : pages)
        p->SetTabVisible(false);
    EXPECT_EQ(pc->ActivePage(), nullptr);
    // The first tab shown again shows its page (an empty control under
    // shown tabs was the data logger's blank channel pages); the next ones
    // leave it active.
    pages[1]->SetTabVisible(true);
    EXPECT_EQ(pc->ActivePage(), pages[1]);
    EXPECT_TRUE(pages[1]->Visible());
    pages[0]->SetTabVisible(true);
    pages[2]->SetTabVisible(true);
    EXPECT_EQ(pc->ActivePage(), pages[1]);
    EXPECT_FALSE(pages[0]->Visible());
    // Hiding a tab that is not active changes nothing.
    pc->SetActivePage(pages[0]);
    pages[2]->SetTabVisible(false);
    EXPECT_EQ(pc->ActivePage(), pages[0]);
    EXPECT_EQ(events, "");
}

TEST_F(PageControlTest, DeletingPagesAndTheControlInEitherOrder) {
    pc->SetActivePage(pages[1]);
    delete pages[1];
    EXPECT_EQ(pc->PageCount(), 2);
    EXPECT_EQ(pc->ActivePage(), pages[2]);
    pages[0]->SetPageIndex(5); // clamped to the end
    EXPECT_EQ(pc->Pages(1), pages[0]);
    // The control deletes its remaining pages as children.
    delete pc;
    EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST_F(PageControlTest, ActivePageFillsTheAreaBelowTheTabs) {
    pc->SetBounds(0, 0, 300, 200);
    pc->Realign();
    const TRect r = pages[0]->BoundsRect();
    EXPECT_GE(r.Top, pc->TabRect(0).Bottom);
    EXPECT_LE(r.Right, 300);
    EXPECT_GT(r.Height(), 100);
}

TEST_F(PageControlTest, LeftTabsStackDownAndThePageStandsRightOfThem) {
    pc->TabPosition = tpLeft;
    pc->TabWidth = 35;
    pc->TabHeight = 35;
    pc->SetBounds(0, 0, 300, 200);
    pc->Realign();
    // Tabs one below the other, each 35 x 35, from the top left corner.
    for (int t = 0; t < 3; ++t) {
        const TRect tab = pc->TabRect(t);
        EXPECT_EQ(tab.Left, 2) << t;
        EXPECT_EQ(tab.Top, 2 + 35 * t) << t;
        EXPECT_EQ(tab.Width(), 35) << t;
        EXPECT_EQ(tab.Height(), 35) << t;
    }
    EXPECT_EQ(pc->IndexOfTabAt(10, 2 + 35 * 2 + 5), 2);
    // The page takes the whole height and starts right of the tab column.
    const TRect r = pages[0]->BoundsRect();
    EXPECT_GE(r.Left, pc->TabRect(0).Right);
    EXPECT_LE(r.Top, 4);
    EXPECT_GT(r.Height(), 180);
    EXPECT_LE(r.Right, 300);
}

// The tabs shown, by their captions, in order.
std::vector<std::string> ShownTabs(const TPageControl& pc) {
    std::vector<std::string> shown;
    for (int t = 0; t < pc.TabCount(); ++t)
        if (!pc.TabRect(t).IsEmpty())
            shown.push_back(pc.TabPage(t)->Caption().ToUtf8());
    return shown;
}

TEST(PageControlScrollTest, TabsWiderThanTheControlScrollBehindTwoArrows) {
    const std::vector<std::string> captions = {"Betriebsart", "Signal", "Trigger", "Anzeige",
                                               "Auswertung",  "FFT",    "Bericht", "Melder"};
    TComponent owner{nullptr};
    auto* pc = new TPageControl(&owner);
    std::vector<int> widths;
    for (const std::string& caption : captions) {
        auto* page = new TTabSheet(&owner);
        page->SetCaption(UnicodeString(caption));
        page->SetPageControl(pc);
        widths.push_back(TextMeasurer::Instance().TextWidth(pc->Font(), UnicodeString(caption)) +
                         12);
    }
    int all = 0;
    for (int w : widths)
        all += w;
    // The row needs 2 pixels at either end.
    struct Case {
        int width;
        int active;
    };
    for (Case c : {Case{all + 4, 7}, Case{all + 3, 0}, Case{all / 2, 0}, Case{all / 2, 7},
                   Case{all / 2, 4}, Case{all / 3, 5}}) {
        SCOPED_TRACE("width " + std::to_string(c.width) + " active " + std::to_string(c.active));
        pc->SetBounds(0, 0, c.width, 150);
        pc->SetActivePageIndex(c.active);
        const TRect arrows = pc->ScrollArrowsRect();
        const bool fits = all + 4 <= c.width;
        EXPECT_EQ(arrows.IsEmpty(), fits);
        const int limit = fits ? c.width : arrows.Left;
        EXPECT_LE(arrows.Right, c.width);
        // A run of whole tabs from the first shown, side by side, the active
        // one among them, as many as fit before the arrows.
        const int first = pc->FirstShownTab();
        int x = 2, t = first;
        for (; t < pc->TabCount() && x + widths[t] <= limit; x += widths[t], ++t) {
            const TRect r = pc->TabRect(t);
            EXPECT_EQ(r.Left, x) << captions[t];
            EXPECT_EQ(r.Width(), widths[t]) << captions[t];
        }
        EXPECT_EQ(ShownTabs(*pc),
                  std::vector<std::string>(captions.begin() + first, captions.begin() + t));
        EXPECT_FALSE(pc->TabRect(c.active).IsEmpty());
        EXPECT_EQ(pc->IndexOfTabAt(pc->TabRect(c.active).Left + 1, 5), c.active);
    }

    // Clicks on the arrows scroll by one tab, no further than the ends.
    pc->SetBounds(0, 0, all / 2, 150);
    pc->SetActivePageIndex(0);
    ASSERT_EQ(pc->FirstShownTab(), 0);
    const TRect arrows = pc->ScrollArrowsRect();
    auto click = [&](bool forward) {
        pc->MouseDown(mbLeft, TShiftState(), forward ? arrows.Right - 2 : arrows.Left + 2,
                      arrows.Top + 2);
    };
    click(false);
    EXPECT_EQ(pc->FirstShownTab(), 0);
    int scrolls = 0;
    while (pc->TabRect(7).IsEmpty() && scrolls < 8) {
        click(true);
        ++scrolls;
    }
    EXPECT_FALSE(pc->TabRect(7).IsEmpty());
    const int last = pc->FirstShownTab();
    EXPECT_EQ(last, scrolls);
    click(true);
    EXPECT_EQ(pc->FirstShownTab(), last);
    click(false);
    EXPECT_EQ(pc->FirstShownTab(), last - 1);
    // The active page stays the same while the tabs scroll.
    EXPECT_EQ(pc->ActivePageIndex(), 0);
}

// The row of a page control scrolled on by some tabs looks exactly like the
// row of one that has only the tabs it shows: the tabs before and behind the
// arrows leave no trace, and the shown ones stand side by side, each as wide as
// its caption's text and a margin, none over another.
TEST(PageControlScrollTest, TabsScrolledOutOfViewLeaveNoTraceInTheRow) {
    const std::vector<std::string> captions = {"Melder",        "Speichertiefe", "Signal",
                                               "Anzeige",       "Trigger",       "Cursor",
                                               "Datentransfer", "Auswertung"};
    auto build = [](TComponent& owner, const std::vector<std::string>& from, int width) {
        auto* pc = new TPageControl(&owner);
        for (const std::string& caption : from) {
            auto* page = new TTabSheet(&owner);
            page->SetCaption(UnicodeString(caption));
            page->SetPageControl(pc);
        }
        pc->SetBounds(0, 0, width, 80);
        return pc;
    };
    TComponent owner{nullptr};
    TPageControl* pc = build(owner, captions, 300);
    // Scrolled on by two tabs, with tabs hidden behind the arrows too.
    pc->SetActivePageIndex(0);
    pc->ScrollTabs(2);
    pc->SetActivePageIndex(3);
    const int first = pc->FirstShownTab();
    ASSERT_EQ(first, 2);
    ASSERT_TRUE(pc->TabRect(pc->TabCount() - 1).IsEmpty());
    ASSERT_FALSE(pc->ScrollArrowsRect().IsEmpty());
    int right = 2, shown = first;
    for (; shown < pc->TabCount() && !pc->TabRect(shown).IsEmpty(); ++shown) {
        const int t = shown;
        const TRect r = pc->TabRect(t);
        EXPECT_EQ(r.Left, right) << captions[static_cast<size_t>(t)];
        EXPECT_GE(r.Width(),
                  TextMeasurer::Instance().TextWidth(pc->Font(), pc->TabPage(t)->Caption()) + 12)
            << captions[static_cast<size_t>(t)];
        right = r.Right;
    }
    ASSERT_GT(right, 2);
    ASSERT_LE(right, pc->ScrollArrowsRect().Left);

    TComponent otherOwner{nullptr};
    TPageControl* rest =
        build(otherOwner,
              std::vector<std::string>(captions.begin() + first, captions.begin() + shown), 300);
    rest->SetActivePageIndex(3 - first);
    ASSERT_TRUE(rest->ScrollArrowsRect().IsEmpty());

    TBitmap scrolled(pc->Width(), pc->Height()), alone(rest->Width(), rest->Height());
    pc->Paint(scrolled.Canvas());
    rest->Paint(alone.Canvas());
    int differ = 0;
    for (int y = 0; y < pc->TabRect(first).Bottom; ++y)
        for (int x = 0; x < right; ++x)
            differ += scrolled.Pixel(x, y) != alone.Pixel(x, y);
    EXPECT_EQ(differ, 0);
}

// --------------------------------------------------------------- tree view

struct TreeTest : ::testing::Test {
    TComponent owner{nullptr};
    TTreeView* tree = new TTreeView(&owner);
    TTreeNodes* items = tree->Items();
    std::vector<std::string> log;

    static std::string Name(TTreeNode* n) { return n ? n->Text().ToUtf8() : "nil"; }
    // Texts of all nodes in display order, children indented by '.'.
    std::string Outline() {
        std::string s;
        for (TTreeNode* n = items->GetFirstNode(); n; n = n->GetNext())
            s += std::string(static_cast<size_t>(n->Level()), '.') + Name(n) + " ";
        return s;
    }
};

TEST_F(TreeTest, BuildsNodesWithLevelsParentsAndIndexes) {
    TTreeNode* a = items->Add(nullptr, "A");
    TTreeNode* a1 = items->AddChild(a, "A1");
    TTreeNode* a0 = items->AddChildFirst(a, "A0");
    TTreeNode* b = items->Add(a, "B");
    items->Insert(b, "AB");
    int data = 5;
    TTreeNode* b1 = items->AddChildObject(b, "B1", &data);

    EXPECT_EQ(Outline(), "A .A0 .A1 AB B .B1 ");
    EXPECT_EQ(items->Count(), 6);
    EXPECT_EQ(a1->Level(), 1);
    EXPECT_EQ(a1->Parent(), a);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(a0->Index(), 0);
    EXPECT_EQ(b->Index(), 2);
    EXPECT_EQ(b1->AbsoluteIndex(), 5);
    EXPECT_EQ(items->Item(5), b1);
    EXPECT_EQ(items->Item(6), nullptr);
    EXPECT_EQ(b1->Data(), &data);
    EXPECT_EQ(a->Count(), 2);
    EXPECT_EQ(a->getFirstChild(), a0);
    EXPECT_EQ(a0->getNextSibling(), a1);
    EXPECT_TRUE(a1->HasAsParent(a));
    EXPECT_EQ(b1->TreeView(), tree);
}

TEST_F(TreeTest, DeletionRunsOnDeletionChildrenFirstAndMovesTheSelection) {
    tree->OnDeletion = [this](TObject*, TTreeNode* n) { log.push_back("del " + Name(n)); };
    tree->OnChange = [this](TObject*, TTreeNode* n) { log.push_back("change " + Name(n)); };
    TTreeNode* a = items->Add(nullptr, "A");
    TTreeNode* a1 = items->AddChild(a, "A1");
    items->AddChild(a1, "A11");
    TTreeNode* b = items->Add(nullptr, "B");

    tree->SetSelected(a1);
    a->Delete();
    // The selected node went with A: B (the next sibling) is selected.
    EXPECT_EQ(log,
              (std::vector<std::string>{"change A1", "del A11", "del A1", "del A", "change B"}));
    EXPECT_EQ(tree->Selected(), b);

    log.clear();
    TTreeNode* c = items->AddChild(b, "C");
    tree->SetSelected(c);
    items->Delete(c); // no next sibling: the parent
    EXPECT_EQ(tree->Selected(), b);

    log.clear();
    items->Clear(); // the selection goes without OnChange
    EXPECT_EQ(log, (std::vector<std::string>{"del B"}));
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(items->Count(), 0);
}

TEST_F(TreeTest, OnDeletionFreesNodeDataWhileTheFormIsBeingFreed) {
    // Trees whose nodes own records free them in OnDeletion; the form
    // clears the tree in OnDestroy, when its components are already marked
    // as being destroyed.
    auto* form = new TForm(nullptr);
    auto* t = new TTreeView(form);
    t->OnDeletion = [](TObject*, TTreeNode* n) { delete static_cast<int*>(n->Data()); };
    TTreeNode* n = t->Items()->AddObject(nullptr, "x", new int(1));
    t->Items()->AddChildObject(n, "y", new int(2));
    form->OnDestroy = [t](TObject*) { t->Items()->Clear(); };
    form->Free(); // leaks show under the sanitizer
}

TEST_F(TreeTest, SelectionFromCodeAsksOnChanging) {
    TTreeNode* a = items->Add(nullptr, "A");
    TTreeNode* b = items->Add(nullptr, "B");
    bool allow = false;
    tree->OnChanging = [&](TObject*, TTreeNode*, bool& ok) { ok = allow; };
    tree->OnChange = [this](TObject*, TTreeNode* n) { log.push_back(Name(n)); };
    tree->SetSelected(a);
    EXPECT_EQ(tree->Selected(), nullptr);
    allow = true;
    b->SetSelected(true);
    EXPECT_TRUE(b->Selected());
    b->SetSelected(false);
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"B", "nil"}));
    // A node of another tree is ignored.
    TTreeView other(nullptr);
    tree->SetSelected(other.Items()->Add(nullptr, "X"));
    EXPECT_EQ(tree->Selected(), nullptr);
}

TEST_F(TreeTest, ExpandingFromCodeAsksTheHandlerEveryTime) {
    TTreeNode* a = items->Add(nullptr, "A");
    items->AddChild(a, "A1");
    TTreeNode* leaf = items->Add(nullptr, "L");
    bool allowExpand = false;
    int asked = 0;
    tree->OnExpanding = [&](TObject*, TTreeNode*, bool& ok) {
        ++asked;
        ok = allowExpand;
    };
    tree->OnCollapsing = [&](TObject*, TTreeNode*, bool& ok) {
        ++asked;
        ok = true;
    };
    a->Expand(false);
    EXPECT_FALSE(a->Expanded());
    allowExpand = true;
    tree->FullExpand();
    EXPECT_TRUE(a->Expanded());
    a->SetExpanded(true); // asked again although expanded
    EXPECT_EQ(asked, 3);
    leaf->Expand(false); // no children: nothing to ask
    EXPECT_FALSE(leaf->Expanded());
    EXPECT_EQ(asked, 3);
    tree->FullCollapse();
    EXPECT_FALSE(a->Expanded());
    EXPECT_EQ(asked, 4);
}

TEST_F(TreeTest, SortingByCompareHandlerIsStableAndFollowsDataChanges) {
    tree->SetSortType(stBoth);
    // Ranks by the int in Data; equal ranks keep their order.
    tree->OnCompare = [](TObject*, TTreeNode* x, TTreeNode* y, int, int& compare) {
        const int rx = x->Data() ? *static_cast<int*>(x->Data()) : 0;
        const int ry = y->Data() ? *static_cast<int*>(y->Data()) : 0;
        compare = rx - ry;
    };
    int one = 1, two = 2;
    items->AddObject(nullptr, "b", &two);
    TTreeNode* a = items->AddObject(nullptr, "a", &two);
    items->AddObject(nullptr, "c", &one);
    EXPECT_EQ(Outline(), "c b a ");
    a->SetData(&one);
    EXPECT_EQ(Outline(), "c a b ");

    // Without a handler: by text, case-insensitively.
    tree->OnCompare = nullptr;
    tree->SetSortType(stNone);
    items->Clear();
    items->Add(nullptr, "b");
    TTreeNode* z = items->Add(nullptr, "Z");
    items->Add(nullptr, "A");
    EXPECT_EQ(Outline(), "b Z A ");
    tree->SetSortType(stText);
    EXPECT_EQ(Outline(), "A b Z ");
    z->SetText("a2");
    EXPECT_EQ(Outline(), "A a2 b ");
}

TEST_F(TreeTest, MoveToKeepsChildrenAndRefusesItsOwnSubtree) {
    TTreeNode* a = items->Add(nullptr, "A");
    TTreeNode* a1 = items->AddChild(a, "A1");
    items->AddChild(a1, "A11");
    TTreeNode* b = items->Add(nullptr, "B");

    a1->MoveTo(b, naAddChild);
    EXPECT_EQ(Outline(), "A B .A1 ..A11 ");
    b->MoveTo(a1, naAddChild); // into its own subtree: ignored
    EXPECT_EQ(Outline(), "A B .A1 ..A11 ");
    a1->MoveTo(a, naInsert);
    EXPECT_EQ(Outline(), "A1 .A11 A B ");
    a1->MoveTo(nullptr, naAdd);
    EXPECT_EQ(Outline(), "A B A1 .A11 ");
    EXPECT_EQ(a1->Level(), 0);
}

TEST_F(TreeTest, HitTestAndDisplayRectFollowTheRowLayout) {
    tree->SetBounds(0, 0, 200, 200);
    TImageList images(nullptr);
    tree->Images = &images;
    TTreeNode* a = items->Add(nullptr, "Gruppe");
    TTreeNode* s = items->AddChild(a, "Sensor");
    // Collapsed: the child has no row.
    EXPECT_TRUE(s->DisplayRect(true).IsEmpty());
    EXPECT_EQ(tree->GetNodeAt(5, tree->ItemHeight + 2), nullptr);
    a->Expand(false);

    const TRect text = s->DisplayRect(true);
    EXPECT_EQ(text.Top, tree->ItemHeight);
    EXPECT_EQ(text.Left, 2 * tree->Indent + images.Width + 3);
    EXPECT_EQ(text.Width(), TextMeasurer::Instance().TextWidth(tree->Font(), "Sensor") + 4);
    EXPECT_EQ(s->DisplayRect(false).Width(), 200);

    const int y = text.Top + 2;
    struct Case {
        int x;
        THitTest hit;
        bool onItem;
    };
    for (Case c : {Case{2, htOnIndent, false}, Case{tree->Indent + 3, htOnButton, false},
                   Case{text.Left - 2, htOnIcon, true}, Case{text.Left + 1, htOnLabel, true},
                   Case{text.Right + 1, htOnRight, false}}) {
        SCOPED_TRACE(c.x);
        const THitTests hits = tree->GetHitTestInfoAt(c.x, y);
        EXPECT_TRUE(hits.Contains(c.hit));
        EXPECT_EQ(hits.Contains(htOnItem), c.onItem);
        EXPECT_EQ(tree->GetNodeAt(c.x, y), s);
    }
    EXPECT_TRUE(tree->GetHitTestInfoAt(5, 150).Contains(htNowhere));
    EXPECT_TRUE(tree->GetHitTestInfoAt(5, -1).Contains(htAbove));
    EXPECT_EQ(tree->GetNodeAt(5, 150), nullptr);
    tree->Images = nullptr;
}

TEST_F(TreeTest, ScrollBarsShowWhenRowsOrLabelsExceedTheClientArea) {
    const char* longLabel = "Lager A (DemoAcc 1001)";
    // A child's label ends two indents, the text and its margins to the right.
    const int longRight =
        2 * tree->Indent + TextMeasurer::Instance().TextWidth(tree->Font(), longLabel) + 4;
    ASSERT_GT(longRight, 150);
    ASSERT_LT(longRight, 200 - TTreeView::ScrollBarSize);
    struct Case {
        const char* what;
        int width, height, children;
        const char* label;
        bool vert, horz;
    };
    const Case cases[] = {
        {"all fits", 200, 200, 3, "A", false, false},
        // 11 rows of 17 px in 100.
        {"rows too many", 200, 100, 10, "A", true, false},
        {"rows fit exactly", 200, 68, 3, "A", false, false},
        {"label too wide", 150, 200, 3, longLabel, false, true},
        // 4 rows (68 px) fit in 80, not in the 64 the horizontal bar leaves.
        {"the horizontal bar takes the room of the last row", 150, 80, 3, longLabel, true, true},
        // The vertical bar leaves too little width for the labels.
        {"the vertical bar narrows the rows", longRight + 8, 100, 10, longLabel, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        items->Clear();
        tree->SetBounds(0, 0, c.width, c.height);
        TTreeNode* top = items->Add(nullptr, "G");
        for (int i = 0; i < c.children; ++i)
            items->AddChild(top, c.label);
        tree->FullExpand();
        EXPECT_EQ(tree->VertScrollBarShown(), c.vert);
        EXPECT_EQ(tree->HorzScrollBarShown(), c.horz);
        const TRect rows = tree->ItemsRect();
        EXPECT_EQ(rows.Width(), c.width - (c.vert ? TTreeView::ScrollBarSize : 0));
        EXPECT_EQ(rows.Height(), c.height - (c.horz ? TTreeView::ScrollBarSize : 0));
        // Collapsed, one short row fits everywhere.
        top->Collapse(false);
        EXPECT_FALSE(tree->VertScrollBarShown());
        EXPECT_FALSE(tree->HorzScrollBarShown());
    }
}

TEST_F(TreeTest, ScrolledRowsKeepHitTestsDisplayRectsAndMakeVisibleInStep) {
    tree->SetBounds(0, 0, 200, 5 * tree->ItemHeight);
    int presses = 0;
    tree->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++presses; };
    TTreeNode* top = items->Add(nullptr, "Front end");
    std::vector<TTreeNode*> channels;
    for (int i = 0; i < 20; ++i)
        channels.push_back(items->AddChild(top, "K" + IntToStr(i + 1)));
    // Collapsed: the last channel shows once its parent opens, scrolled to
    // the bottom row of the view.
    TTreeNode* last = channels.back();
    last->MakeVisible();
    ASSERT_TRUE(top->Expanded());
    ASSERT_TRUE(tree->VertScrollBarShown());
    const TRect view = tree->ItemsRect();
    const TRect row = last->DisplayRect(false);
    EXPECT_EQ(row.Bottom, view.Bottom - view.Height() % tree->ItemHeight);
    EXPECT_EQ(tree->GetNodeAt(5, row.Top + 2), last);
    // 21 rows, 5 in view: the sixth-last is on top.
    EXPECT_EQ(tree->TopItem(), channels[15]);
    EXPECT_EQ(channels[15]->DisplayRect(false).Top, 0);
    EXPECT_LT(top->DisplayRect(false).Top, 0);

    // The bar's arrows step a row, its track a page; rows take presses.
    const int barX = tree->ClientWidth() - TTreeView::ScrollBarSize / 2;
    tree->MouseDown(mbLeft, {}, barX, 2);
    EXPECT_EQ(tree->TopItem(), channels[14]);
    tree->MouseDown(mbLeft, {}, barX, tree->ClientHeight() - 2);
    EXPECT_EQ(tree->TopItem(), channels[15]);
    tree->MouseDown(mbLeft, {}, barX, TTreeView::ScrollBarSize + 1);
    EXPECT_EQ(tree->TopItem(), channels[10]);
    EXPECT_EQ(presses, 0);
    tree->MouseDown(mbLeft, {}, 5, 2);
    EXPECT_EQ(presses, 1);

    // Scrolled to the top, never beyond either end.
    tree->SetTopItem(top);
    EXPECT_EQ(tree->TopItem(), top);
    tree->MouseDown(mbLeft, {}, barX, 2);
    EXPECT_EQ(tree->TopItem(), top);
    tree->SetTopItem(last);
    EXPECT_EQ(tree->TopItem(), channels[15]);

    // A long label scrolls sideways by whole pixels, as far as it reaches.
    TTreeNode* wide = items->AddChild(top, "Getriebe (DemoAcc 1003) Antriebsseite");
    wide->MakeVisible();
    ASSERT_TRUE(tree->HorzScrollBarShown());
    const TRect label = wide->DisplayRect(true);
    tree->SetScrollLeft(30);
    EXPECT_EQ(wide->DisplayRect(true).Left, label.Left - 30);
    tree->SetScrollLeft(10000);
    EXPECT_EQ(wide->DisplayRect(true).Right, tree->ItemsRect().Right);
    EXPECT_EQ(tree->GetNodeAt(5, wide->DisplayRect(true).Top + 2), wide);

    // The bars are drawn over what runs past the rows; scrolled to the end,
    // their tracks show next to the first arrows.
    TBitmap picture(tree->Width(), tree->Height());
    tree->Paint(picture.Canvas());
    const int track = TTreeView::ScrollBarSize + 2;
    EXPECT_EQ(picture.Pixel(barX, track), ColorToRGB(clScrollBar));
    EXPECT_EQ(picture.Pixel(track, tree->ClientHeight() - 8), ColorToRGB(clScrollBar));
}

TEST_F(TreeTest, EachRowShowsItsImageAndTheSelectedRowItsSelectedImage) {
    tree->SetBounds(0, 0, 200, 100);
    TImageList images(nullptr);
    const TColor colours[] = {clRed, clLime, clBlue};
    for (TColor colour : colours) {
        TBitmap picture(images.Width, images.Height);
        picture.Canvas().Brush.Color = colour;
        picture.Canvas().FillRect(TRect{0, 0, images.Width, images.Height});
        ASSERT_GE(images.Add(picture), 0);
    }
    tree->Images = &images;
    TTreeNode* group = items->Add(nullptr, "Gruppe");
    TTreeNode* sensor = items->AddChild(group, "Sensor");
    group->SetImageIndex(0);
    group->SetSelectedIndex(1);
    sensor->SetImageIndex(2);
    sensor->SetSelectedIndex(2);
    group->Expand(false);
    struct Case {
        TTreeNode* selected;
        TColor group, sensor;
    };
    for (const Case& c : {Case{nullptr, clRed, clBlue}, Case{group, clLime, clBlue}}) {
        tree->SetSelected(c.selected);
        TBitmap bitmap(tree->Width(), tree->Height());
        tree->Paint(bitmap.Canvas());
        // The picture's middle, right of each row's expand button.
        auto at = [&](TTreeNode* n) {
            const TRect label = n->DisplayRect(true);
            return bitmap.Pixel(label.Left - 3 - images.Width / 2, (label.Top + label.Bottom) / 2);
        };
        EXPECT_EQ(at(group), ColorToRGB(c.group));
        EXPECT_EQ(at(sensor), ColorToRGB(c.sensor));
    }
    tree->Images = nullptr;
}

TEST_F(TreeTest, ClassNameMarksTheDragSource) {
    EXPECT_TRUE(tree->ClassNameIs("TTreeView"));
}

// -------------------------------------------------------------- status bar

TEST(StatusBarTest, OwnerDrawnPanelsGetTheirRectanglesAndTheCanvas) {
    TComponent owner(nullptr);
    auto* bar = new TStatusBar(&owner);
    bar->SetBounds(0, 0, 400, 20);
    for (int w : {50, 145, 85, 50}) {
        TStatusPanel* p = bar->Panels()->Add();
        p->SetWidth(w);
        p->Style = psOwnerDraw;
    }
    bar->Panels()->Items(1)->SetText("Zuletzt gesendet: ");
    EXPECT_EQ(bar->Panels()->Count(), 4);
    EXPECT_EQ(bar->Panels()->Items(2)->Index(), 2);

    std::vector<TRect> rects;
    std::vector<int> widths;
    bar->OnDrawPanel = [&](TStatusBar* sb, TStatusPanel* panel, const TRect& rect) {
        rects.push_back(rect);
        widths.push_back(sb->Canvas().TextWidth(panel->Text()));
    };
    TBitmap bitmap(400, 20);
    bar->Paint(bitmap.Canvas());
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[1].Left, 51);
    EXPECT_EQ(rects[2].Left, 50 + 145 + 1);
    EXPECT_EQ(rects[3].Right, 399); // the last panel takes the rest
    EXPECT_EQ(widths[1], TextMeasurer::Instance().TextWidth(bar->Font(), "Zuletzt gesendet: "));
    EXPECT_EQ(widths[0], 0);

    bar->Panels()->Delete(0);
    EXPECT_EQ(bar->PanelRect(0).Left, 1);
    EXPECT_TRUE(bar->PanelRect(9).IsEmpty());
}

// --------------------------------------------------------------- track bar

TEST(TrackBarTest, PositionStaysInRangeAndEveryChangeRunsOnChange) {
    TComponent owner(nullptr);
    auto* tb = new TTrackBar(&owner);
    std::vector<int> seen;
    tb->OnChange = [&](TObject* s) { seen.push_back(static_cast<TTrackBar*>(s)->Position()); };
    tb->SetMax(2);
    tb->SetPosition(2);
    tb->SetPosition(2); // unchanged: nothing
    tb->SetPosition(9); // clamped to 2: unchanged
    tb->SetMin(3);      // above Max: ignored
    EXPECT_EQ(tb->Min(), 0);
    tb->SetMax(1); // the position follows into the range
    EXPECT_EQ(tb->Position(), 1);
    tb->UserSetPosition(1); // the user's move reports even without a change
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 1}));
}

// A slider 150 pixels wide (the default): the channel runs from 10 to 140,
// so over 0..10 the thumb's centre stands at 10 + 13 * position, 11 by 20
// pixels around the middle of the 45 pixel high control.
struct TrackBarMouseTest : ::testing::Test {
    TComponent owner{nullptr};
    TTrackBar* tb = new TTrackBar(&owner);
    std::vector<int> seen;
    int downs = 0;

    void SetUp() override {
        tb->SetPosition(4);
        tb->OnChange = [this](TObject*) { seen.push_back(tb->Position()); };
        tb->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    }
    void Press(int x, int y) {
        tb->MouseDown(mbLeft, {}, x, y);
        tb->MouseUp(mbLeft, {}, x, y);
    }
};

TEST_F(TrackBarMouseTest, APressBesideTheThumbMovesAPageTowardIt) {
    EXPECT_EQ(tb->ThumbRect(), (TRect{62 - 5, 22 - 10, 62 + 6, 22 + 10}));
    Press(120, 22); // right of the thumb
    Press(20, 22);  // left of it
    Press(100, 2);  // above the channel, right of the thumb
    tb->PageSize = 3;
    Press(140, 40);
    Press(140, 40); // past the end: held there
    Press(140, 40); // at the end, still a move
    Press(10, 22);
    EXPECT_EQ(seen, (std::vector<int>{6, 4, 6, 9, 10, 10, 7}));
    EXPECT_EQ(downs, 7) << "the slider's own mouse events run";
}

TEST_F(TrackBarMouseTest, TheThumbFollowsThePointerWhileHeld) {
    tb->MouseDown(mbLeft, {}, 64, 22); // 2 right of the thumb's centre
    const struct {
        int x, position;
    } moves[] = {
        // The centre goes to x - 2: position (x - 12) / 13, rounded.
        {100, 7},                     // 88 / 13 = 6.77
        {101, 7},                     // 6.85: no move
        {30, 1},                      // 1.38
        {-50, 0}, {500, 10}, {95, 6}, // 6.38
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.x);
        tb->MouseMove({ssLeft}, m.x, 22);
        EXPECT_EQ(tb->Position(), m.position);
    }
    tb->MouseUp(mbLeft, {}, 95, 22);
    tb->MouseMove({}, 30, 22);
    EXPECT_EQ(tb->Position(), 6);
    // Each position taken once; the move to the same one reported nothing.
    EXPECT_EQ(seen, (std::vector<int>{7, 1, 0, 10, 6}));

    // The nearest position to a point, for another range and width.
    tb->SetMin(1);
    tb->SetBounds(0, 0, 158, 20); // channel 10..148: 138 pixels for 9 steps
    for (const auto& c : {std::pair{10, 1}, std::pair{17, 1}, std::pair{18, 2}, std::pair{148, 10},
                          std::pair{-9, 1}, std::pair{79, 6}}) {
        SCOPED_TRACE(c.first);
        // 1 + (x - 10) * 9 / 138, rounded: 7 * 9 / 138 = 0.46, 8 * 9 / 138 = 0.52,
        // 69 * 9 / 138 = 4.5 rounds up to 5.
        EXPECT_EQ(tb->PositionAt(c.first), c.second);
    }
}

TEST_F(TrackBarMouseTest, TheWheelMovesALineANotchBackWhenTurnedAway) {
    tb->DoMouseWheel({}, 120, TPoint{});
    tb->DoMouseWheel({}, -240, TPoint{});
    tb->LineSize = 2;
    tb->DoMouseWheel({}, -120, TPoint{});
    tb->DoMouseWheel({}, 60, TPoint{}); // less than a notch
    EXPECT_EQ(seen, (std::vector<int>{3, 5, 7}));
    tb->OnMouseWheel = [](TObject*, TShiftState, int, TPoint, bool& handled) { handled = true; };
    tb->DoMouseWheel({}, -120, TPoint{});
    tb->OnMouseWheel = nullptr;
    // Disabled, nothing moves it.
    tb->SetEnabled(false);
    tb->DoMouseWheel({}, -120, TPoint{});
    Press(120, 22);
    tb->MouseDown(mbLeft, {}, tb->ThumbRect().Left + 2, 22);
    tb->MouseMove({ssLeft}, 140, 22);
    EXPECT_EQ(tb->Position(), 7);
    EXPECT_EQ(seen.size(), 3u);
}

// ------------------------------------------------------------------ render

TEST(CommonControlsRender, AFormWithEveryControlDrawsToPng) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("comctrls_render_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        TForm form(nullptr);
        form.SetBounds(0, 0, 420, 320);
        auto* pc = new TPageControl(&form);
        pc->SetParent(&form);
        pc->SetBounds(0, 0, 420, 200);
        auto* sheet = new TTabSheet(&form);
        sheet->SetCaption("Bäume");
        sheet->SetPageControl(pc);
        auto* other = new TTabSheet(&form);
        other->SetCaption("Tabellen");
        other->SetPageControl(pc);
        auto* tree = new TTreeView(&form);
        tree->SetParent(sheet);
        tree->SetBounds(0, 0, 150, 150);
        TTreeNode* g = tree->Items()->Add(nullptr, "Gruppe");
        tree->Items()->AddChild(g, "Sensor");
        tree->FullExpand();
        tree->SetSelected(g);
        auto* grid = new TStringGrid(&form);
        grid->SetParent(sheet);
        grid->SetBounds(160, 0, 240, 150);
        grid->Cells[1][1] = "4711";
        auto* combo = new TComboBox(&form);
        combo->SetParent(&form);
        combo->SetBounds(10, 210, 150, 21);
        combo->Items()->Add("English");
        combo->SetItemIndex(0);
        auto* track = new TTrackBar(&form);
        track->SetParent(&form);
        track->SetBounds(170, 205, 150, 40);
        auto* bar = new TStatusBar(&form);
        bar->SetParent(&form);
        bar->Panels()->Add()->SetText("Aus");
        const auto file = dir / "form.png";
        ASSERT_TRUE(form.DrawToPng(UnicodeString(file.string())));
        EXPECT_GT(std::filesystem::file_size(file), 0u);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
