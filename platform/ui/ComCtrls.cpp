/*
 * Implements four controls that lay out and draw themselves: a tabbed page container, a tree, a
 * status bar and a track bar. Rectangles, rows and scroll limits are computed on demand from the
 * current state, so painting and hit testing share the same functions, and a change mostly means
 * updating a field and calling Invalidate. The page control holds plain pointers to its pages, and
 * its list and the pages' back pointers must change together. Tree nodes are owned by their
 * parent's child list below a hidden root and report changes to the view, which sorts, scrolls and
 * raises events. Event handlers may alter the tree in the middle of an operation, so loops that
 * raise events run over copied pointer lists.
 */
#include "ComCtrls.h"

#include <algorithm>
#include <cmath>

namespace {

int MeasureWidth(const TFont& font, const UnicodeString& text) {
    return TextMeasurer::Instance().TextWidth(font, text);
}

// The sample text has a tall letter and one with a descender, so the height covers both extremes
// of a line.
int MeasureHeight(const TFont& font) {
    return TextMeasurer::Instance().TextHeight(font, "Wg");
}

} // namespace

// =============================================================== tab sheet

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    // Pages show only while active.
    SetVisible(false);
    SetAlign(alClient);
    color_ = clBtnFace;
}

// The page control's destructor clears pageControl_, so a page that outlives its control does not
// call back into it.
TTabSheet::~TTabSheet() {
    if (pageControl_)
        pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pageControl) {
    SetParent(pageControl);
}

// Joining and leaving a page control both happen here. The page leaves the old list before the
// base class changes the parent, so the old control can show another page, and enters the new list
// only after it has its new parent. A parent that is not a page control gives a null pc, so the
// page only leaves.
void TTabSheet::SetParent(TWinControl* parent) {
    auto* pc = dynamic_cast<TPageControl*>(parent);
    if (pageControl_ && pageControl_ != pc)
        pageControl_->RemovePage(this);
    TWinControl::SetParent(parent);
    if (pc && pageControl_ != pc)
        pc->InsertPage(this);
}

// Counts pages with hidden tabs too. The search relies on the rule that a page with pageControl_
// set is in that control's list.
int TTabSheet::PageIndex() const {
    if (!pageControl_)
        return -1;
    const auto& pages = pageControl_->pages_;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int index) {
    if (pageControl_)
        pageControl_->MovePage(this, index);
}

// Position among the visible tabs only, or -1 when this page has no tab. With pages A, B, C and
// B's tab hidden, C has page index 2 but tab index 1.
int TTabSheet::TabIndex() const {
    if (!pageControl_ || !tabVisible_)
        return -1;
    int tab = 0;
    for (TTabSheet* p : pageControl_->pages_) {
        if (p == this)
            return tab;
        if (p->tabVisible_)
            ++tab;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool visible) {
    if (visible == tabVisible_)
        return;
    // Must be read before the flag changes, because TabIndex returns -1 for a hidden tab and
    // TabHidden needs the old place to choose a successor.
    const int oldTab = TabIndex();
    tabVisible_ = visible;
    if (pageControl_) {
        if (!visible)
            pageControl_->TabHidden(this, oldTab);
        else if (!pageControl_->activePage_)
            // Tabs shown again after all were hidden: one page is shown, not
            // an empty control under its tabs.
            pageControl_->ShowOnly(this);
        pageControl_->Invalidate();
    }
}

void TTabSheet::Paint(TCanvas& canvas) {
    canvas.Brush.Color = Color();
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(ClientRect());
}

// ============================================================ page control

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
    TabStop = true;
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
    // The pages are deleted as children after this; they must not call back.
    for (TTabSheet* p : pages_)
        p->pageControl_ = nullptr;
    pages_.clear();
    activePage_ = nullptr;
}

// Returns null for an index out of range, so SetActivePageIndex(-1) ends up as
// SetActivePage(nullptr) and shows no page.
TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount())
        return nullptr;
    return pages_[static_cast<size_t>(index)];
}

// Selection from code: it raises neither OnChanging nor OnChange, which belong to UserSelectTab.
// Null is accepted and hides the current page; a page of another control is ignored.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->pageControl_ != this)
        return;
    if (page == activePage_)
        return;
    ShowOnly(page);
}

// Every change to a new active page ends here. The new page is raised and shown before the old one
// is hidden, so the page area is not left empty in between. Null only hides the old page.
void TPageControl::ShowOnly(TTabSheet* page) {
    TTabSheet* old = activePage_;
    activePage_ = page;
    if (page) {
        page->BringToFront();
        page->SetVisible(true);
    }
    if (old && old != page)
        old->SetVisible(false);
    ScrollActiveTabIntoView();
    Invalidate();
}

int TPageControl::ActivePageIndex() const {
    return activePage_ ? activePage_->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index) {
    SetActivePage(Pages(index));
}

int TPageControl::TabIndex() const {
    return activePage_ ? activePage_->TabIndex() : -1;
}

int TPageControl::TabCount() const {
    return static_cast<int>(
        std::count_if(pages_.begin(), pages_.end(), [](TTabSheet* p) { return p->tabVisible_; }));
}

// The reverse of TTabSheet::TabIndex: hidden tabs are skipped without being counted, and null
// means there is no such tab.
TTabSheet* TPageControl::TabPage(int tabIndex) const {
    if (tabIndex < 0)
        return nullptr;
    int tab = 0;
    for (TTabSheet* p : pages_) {
        if (!p->tabVisible_)
            continue;
        if (tab == tabIndex)
            return p;
        ++tab;
    }
    return nullptr;
}

// A TabHeight of zero or less means automatic: the font height plus 6 pixels.
int TPageControl::RowHeight() const {
    return TabHeight > 0 ? TabHeight : MeasureHeight(Font()) + 6;
}

// Tabs at the left share one width, that of the widest caption plus 12 pixels, unless TabWidth
// fixes it. Without tabs the automatic width is 0.
int TPageControl::ColumnWidth() const {
    if (TabWidth > 0)
        return TabWidth;
    int w = 0;
    for (int t = 0; t < TabCount(); ++t)
        w = std::max(w, MeasureWidth(Font(), TabPage(t)->Caption()) + 12);
    return w;
}

// The index must name an existing visible tab, since the page found is used without a null check.
int TPageControl::CaptionTabWidth(int tabIndex) const {
    return TabWidth > 0 ? TabWidth : MeasureWidth(Font(), TabPage(tabIndex)->Caption()) + 12;
}

namespace {
// Each of the two scroll arrows.
constexpr int kArrowWidth = 17;
} // namespace

// Adds up all tab widths from the 2 pixel left margin. With client width 240 and four tabs of 80,
// x reaches 322, which is more than 238, so the arrows are needed. Tabs at the left never scroll.
bool TPageControl::TabsOverflow() const {
    if (TabPosition == tpLeft)
        return false;
    int x = 2;
    for (int t = 0; t < TabCount(); ++t)
        x += CaptionTabWidth(t);
    return x > ClientWidth() - 2;
}

// An empty rectangle also serves as the sign that there are no arrows; callers test for it. At
// client width 240 the arrows span 204 to 238.
TRect TPageControl::ScrollArrowsRect() const {
    if (!TabsOverflow())
        return TRect{};
    const int right = ClientWidth() - 2;
    return TRect{std::max(2, right - 2 * kArrowWidth), 2, right, 2 + RowHeight()};
}

// The furthest scroll position that still fills the row. It walks back from the last tab while the
// widths fit left of the arrows: with client width 240 the room is 202, so of four tabs of 80 the
// last two fit (160) and a third does not (240), giving 2.
int TPageControl::LastFirstTab() const {
    const int room = ScrollArrowsRect().Left - 2;
    int first = TabCount();
    for (int width = 0; first > 0; --first) {
        width += CaptionTabWidth(first - 1);
        if (width > room)
            break;
    }
    // If even the last tab is wider than the room, the loop stops at TabCount(); the limit keeps
    // the result on an existing tab, or 0 when there are none.
    return std::min(first, std::max(0, TabCount() - 1));
}

// firstTab_ may be out of date after tabs were removed or the control grew, so it is clamped on
// each read instead of at each such change.
int TPageControl::FirstShownTab() const {
    return TabsOverflow() ? std::clamp(firstTab_, 0, LastFirstTab()) : 0;
}

// Steps from the clamped position, not from firstTab_ itself; otherwise a stale value beyond the
// end would swallow the first clicks back.
void TPageControl::ScrollTabs(int delta) {
    const int first = std::clamp(FirstShownTab() + delta, 0, LastFirstTab());
    if (first == firstTab_)
        return;
    firstTab_ = first;
    Invalidate();
}

// Moves the row only as far as needed. An active tab left of the first shown one becomes the
// first; one too far right makes the row advance a tab at a time. With four tabs of 80 in a width
// of 240 and tab 3 active, firstTab_ goes from 0 to 2.
void TPageControl::ScrollActiveTabIntoView() {
    const int active = TabIndex();
    if (active < 0 || !TabsOverflow())
        return;
    if (active < FirstShownTab())
        firstTab_ = active;
    // The bound on firstTab_ ends the loop when the active tab is wider than the room and its
    // rectangle stays empty at every position.
    while (TabRect(active).IsEmpty() && firstTab_ < active)
        ++firstTab_;
}

// Gives an empty rectangle for a tab that does not exist or is scrolled out of view, and painting
// and scrolling rely on that. With arrows shown, a tab that does not fit completely is left out,
// and so are those after it.
TRect TPageControl::TabRect(int tabIndex) const {
    if (tabIndex < 0 || tabIndex >= TabCount())
        return TRect{};
    if (TabPosition == tpLeft) {
        const int top = 2 + tabIndex * RowHeight();
        return TRect{2, top, 2 + ColumnWidth(), top + RowHeight()};
    }
    const int first = FirstShownTab();
    if (tabIndex < first)
        return TRect{};
    const TRect arrows = ScrollArrowsRect();
    const int limit = arrows.IsEmpty() ? ClientWidth() : arrows.Left;
    int x = 2;
    // Needs no upper bound: tabIndex is a valid tab at or after first, so the walk reaches it or
    // returns earlier.
    for (int t = first;; ++t) {
        const int w = CaptionTabWidth(t);
        if (!arrows.IsEmpty() && x + w > limit)
            return TRect{};
        if (t == tabIndex)
            return TRect{x, 2, x + w, 2 + RowHeight()};
        x += w;
    }
}

int TPageControl::IndexOfTabAt(int x, int y) const {
    const int n = TabCount();
    for (int t = 0; t < n; ++t)
        if (TabRect(t).Contains(TPoint{x, y}))
            return t;
    return -1;
}

// Selection by the user: OnChanging can refuse it, and OnChange follows once the page is shown.
// Nothing happens for a disabled control, the tab already active or an index without a tab.
void TPageControl::UserSelectTab(int tabIndex) {
    TTabSheet* page = TabPage(tabIndex);
    if (!page || page == activePage_ || !Enabled())
        return;
    bool allow = true;
    if (OnChanging && !Destroying())
        OnChanging(this, allow);
    if (!allow)
        return;
    SetActivePage(page);
    Fire(OnChange);
}

// The area left for the pages beside or below the tabs. The max calls keep right and bottom from
// falling below left and top when the control is smaller than its tabs.
TRect TPageControl::AlignRect() const {
    if (TabPosition == tpLeft) {
        const int left = ColumnWidth() + 4;
        return TRect{left, 4, std::max(left, ClientWidth() - 4), std::max(4, ClientHeight() - 4)};
    }
    const int top = RowHeight() + 4;
    return TRect{4, top, std::max(4, ClientWidth() - 4), std::max(top, ClientHeight() - 4)};
}

// The width decides how many tabs fit, so the active tab may have dropped out of the row.
void TPageControl::Resize() {
    ScrollActiveTabIntoView();
    TWinControl::Resize();
}

void TPageControl::InsertPage(TTabSheet* page) {
    // List entry and back pointer are both set before ShowOnly, which asks the page for its
    // TabIndex and needs the two.
    pages_.push_back(page);
    page->pageControl_ = this;
    // A page control built in code shows its first page, as a designed one
    // does.
    if (!activePage_ && page->tabVisible_)
        ShowOnly(page);
    else
        page->SetVisible(false);
    Invalidate();
}

// Called from the page's destructor as well as on a change of parent, so the page leaving is not
// shown or hidden here. A page not in the list is ignored.
void TPageControl::RemovePage(TTabSheet* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end())
        return;
    TTabSheet* next = nullptr;
    if (page == activePage_ && !Destroying()) {
        // The next page with a tab, wrapping round, becomes active.
        const size_t n = pages_.size();
        // The successor is sought while the page is still in the list, so its position is the
        // starting point. With three pages, removing index 2 tries index 0 and then 1.
        const size_t start = static_cast<size_t>(it - pages_.begin());
        for (size_t k = 1; k < n; ++k) {
            TTabSheet* candidate = pages_[(start + k) % n];
            if (candidate->tabVisible_) {
                next = candidate;
                break;
            }
        }
    }
    const bool wasActive = page == activePage_;
    pages_.erase(it);
    page->pageControl_ = nullptr;
    if (wasActive) {
        // Cleared before ShowOnly so that ShowOnly finds no old page and does not touch the one
        // being removed. Without a successor the control shows no page.
        activePage_ = nullptr;
        if (next)
            ShowOnly(next);
    }
    Invalidate();
}

// The index is the final position, as it is applied after the page was taken out: moving A to 2 in
// A, B, C gives B, C, A. Values out of range go to the nearest end. The active page is held by
// pointer and is not affected.
void TPageControl::MovePage(TTabSheet* page, int index) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end())
        return;
    pages_.erase(it);
    index = std::clamp(index, 0, PageCount());
    pages_.insert(pages_.begin() + index, page);
    Invalidate();
}

void TPageControl::TabHidden(TTabSheet* page, int oldTabIndex) {
    if (page != activePage_)
        return;
    // The tab that moves into the hidden one's place becomes active, or the
    // last tab when it was the last; no tab left shows no page.
    const int count = TabCount();
    // TabCount no longer includes the hidden tab. Hiding the active tab 1 of three leaves index 1,
    // the former tab 2; hiding the active tab 2 gives 1; hiding the only tab gives -1 and so no
    // page.
    int tab = oldTabIndex >= count ? count - 1 : oldTabIndex;
    ShowOnly(tab >= 0 ? TabPage(tab) : nullptr);
}

void TPageControl::Paint(TCanvas& canvas) {
    TControlCanvas::PaintScope scope(canvas_, canvas, Font());
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(ClientRect());
    const int row = RowHeight();
    canvas.Pen.Color = clGray;
    // The page frame is drawn first, and the tabs are then painted beside or above it.
    if (TabPosition == tpLeft)
        canvas.Rectangle(ColumnWidth() + 2, 0, ClientWidth(), ClientHeight());
    else
        canvas.Rectangle(0, row + 2, ClientWidth(), ClientHeight());
    const int n = TabCount();
    const int active = TabIndex();
    for (int t = 0; t < n; ++t) {
        const TRect r = TabRect(t);
        // A tab scrolled out of view has no rectangle and is not drawn.
        if (r.IsEmpty())
            continue;
        // An owner-drawn tab gets only the background brush prepared; the frame and caption are
        // left to the handler.
        if (OwnerDraw && OnDrawTab) {
            canvas.Brush.Color = clBtnFace;
            OnDrawTab(this, t, r, t == active);
            continue;
        }
        canvas.Brush.Color = t == active ? clWindow : clBtnFace;
        canvas.Rectangle(r);
        canvas.Font.Color = Font().Color;
        canvas.TextOut(r.Left + 6, r.Top + 3, TabPage(t)->Caption());
    }
    const TRect arrows = ScrollArrowsRect();
    if (arrows.IsEmpty())
        return;
    // Two buttons with a triangle each, greyed at the end they cannot pass.
    const int first = FirstShownTab();
    for (int side = 0; side < 2; ++side) {
        const int left = arrows.Left + side * kArrowWidth;
        canvas.Brush.Color = clBtnFace;
        canvas.Pen.Color = clGray;
        canvas.Rectangle(left, arrows.Top, left + kArrowWidth, arrows.Bottom);
        const bool can = side == 0 ? first > 0 : first < LastFirstTab();
        canvas.Brush.Color = can ? clBlack : clGray;
        canvas.Pen.Color = canvas.Brush.Color;
        const int cx = left + kArrowWidth / 2, cy = (arrows.Top + arrows.Bottom) / 2;
        if (side == 0)
            canvas.Polygon({TPoint{cx + 2, cy - 4}, TPoint{cx + 2, cy + 4}, TPoint{cx - 2, cy}});
        else
            canvas.Polygon({TPoint{cx - 2, cy - 4}, TPoint{cx - 2, cy + 4}, TPoint{cx + 2, cy}});
    }
}

// A left press on the arrows scrolls by one tab, the left half back and the right half forward.
// The press is still passed to the base class.
void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    const TRect arrows = ScrollArrowsRect();
    if (button == mbLeft && arrows.Contains(TPoint{x, y}))
        ScrollTabs(x < arrows.Left + kArrowWidth ? -1 : 1);
    TWinControl::MouseDown(button, shift, x, y);
}

// =============================================================== tree node

TTreeView* TTreeNode::TreeView() const {
    // The node's owner_ is the node list, and the list's owner_ is the view.
    return owner_->owner_;
}

// Hides the internal root: a top-level node reports no parent although its parent_ points to
// root_. Code that changes child lists uses parent_, not this.
TTreeNode* TTreeNode::Parent() const {
    return parent_ == &owner_->root_ ? nullptr : parent_;
}

int TTreeNode::Level() const {
    // Starts at -1 because the step up to the hidden root is counted too: a top-level node gives 0
    // and its child 1.
    int level = -1;
    for (const TTreeNode* n = this; n->parent_; n = n->parent_)
        ++level;
    return level;
}

// A linear search through the siblings; nothing is stored, so the result stays right after sorting
// and moving. The root gives -1.
int TTreeNode::Index() const {
    if (!parent_)
        return -1;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

// Position in the order of GetNext, counting nodes under collapsed parents, so it is not a row
// number; RowOf gives that.
int TTreeNode::AbsoluteIndex() const {
    int index = 0;
    for (TTreeNode* n = owner_->GetFirstNode(); n; n = n->GetNext(), ++index)
        if (n == this)
            return index;
    return -1;
}

// Null for an index out of range is what the child and sibling functions build on: the last child
// of an empty node asks for Item(-1), and so does the previous sibling of a first node.
TTreeNode* TTreeNode::Item(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

TTreeNode* TTreeNode::getFirstChild() const {
    return Item(0);
}

TTreeNode* TTreeNode::GetLastChild() const {
    return Item(Count() - 1);
}

TTreeNode* TTreeNode::getNextSibling() const {
    return parent_ ? parent_->Item(Index() + 1) : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
    return parent_ ? parent_->Item(Index() - 1) : nullptr;
}

// Walks depth first: the first child if there is one, else the next sibling of this node or of the
// nearest ancestor that has one. Whether nodes are expanded plays no part, unlike in VisibleNodes.
TTreeNode* TTreeNode::GetNext() const {
    if (HasChildren())
        return getFirstChild();
    for (const TTreeNode* n = this; n && n->parent_; n = n->parent_)
        if (TTreeNode* s = n->getNextSibling())
            return s;
    return nullptr;
}

// True for an ancestor at any distance, the hidden root included, but not for the node itself.
bool TTreeNode::HasAsParent(const TTreeNode* node) const {
    if (!node)
        return false;
    for (const TTreeNode* n = parent_; n; n = n->parent_)
        if (n == node)
            return true;
    return false;
}

// The view may sort the siblings again after this, so the node's Index can change.
void TTreeNode::SetText(const UnicodeString& text) {
    if (text == text_)
        return;
    text_ = text;
    TreeView()->NodeChanged(this, true, false);
}

void TTreeNode::SetData(void* data) {
    if (data == data_)
        return;
    data_ = data;
    TreeView()->NodeChanged(this, false, true);
}

void TTreeNode::SetImageIndex(int index) {
    imageIndex_ = index;
    TreeView()->Invalidate();
}

void TTreeNode::SetSelectedIndex(int index) {
    selectedIndex_ = index;
    TreeView()->Invalidate();
}

void TTreeNode::SetStateIndex(int index) {
    stateIndex_ = index;
    TreeView()->Invalidate();
}

void TTreeNode::SetExpanded(bool expanded) {
    if (expanded)
        Expand(false);
    else
        Collapse(false);
}

// Recursion does not depend on this node: its children are still expanded when OnExpanding refuses
// it.
void TTreeNode::Expand(bool recurse) {
    // Asked each time, as the class library asks its handler for every
    // expansion from code; a node without children does not expand.
    if (HasChildren() && TreeView()->CanExpand(this)) {
        expanded_ = true;
        TTreeView* tree = TreeView();
        if (tree->OnExpanded && !tree->Destroying())
            tree->OnExpanded(tree, this);
        tree->Invalidate();
    }
    if (recurse) {
        // Copy: handlers may change the children.
        std::vector<TTreeNode*> children;
        for (auto& c : children_)
            children.push_back(c.get());
        for (TTreeNode* c : children)
            c->Expand(true);
    }
}

// Mirrors Expand: OnCollapsing may refuse this node, and with recurse the descendants are
// collapsed either way, so they are closed when the parent is opened again.
void TTreeNode::Collapse(bool recurse) {
    if (HasChildren() && TreeView()->CanCollapse(this)) {
        expanded_ = false;
        TTreeView* tree = TreeView();
        if (tree->OnCollapsed && !tree->Destroying())
            tree->OnCollapsed(tree, this);
        tree->Invalidate();
    }
    if (recurse) {
        std::vector<TTreeNode*> children;
        for (auto& c : children_)
            children.push_back(c.get());
        for (TTreeNode* c : children)
            c->Collapse(true);
    }
}

// Tells only whether all ancestors are expanded; a node scrolled out of the window still counts as
// visible.
bool TTreeNode::IsVisible() const {
    for (const TTreeNode* n = Parent(); n; n = n->Parent())
        if (!n->expanded_)
            return false;
    return true;
}

void TTreeNode::MakeVisible() {
    std::vector<TTreeNode*> chain;
    // The chain is gathered from the node upwards but expanded from the top down, so each
    // OnExpanding comes when the levels above have been dealt with. If a handler refuses, the node
    // has no row and the scrolling below does nothing.
    for (TTreeNode* n = Parent(); n; n = n->Parent())
        chain.push_back(n);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!(*it)->expanded_)
            (*it)->Expand(false);
    TreeView()->ScrollIntoView(this);
}

bool TTreeNode::Selected() const {
    return TreeView()->selected_ == this;
}

void TTreeNode::SetSelected(bool selected) {
    TTreeView* tree = TreeView();
    if (selected)
        tree->SetSelected(this);
    else if (tree->selected_ == this)
        tree->SetSelected(nullptr);
}

// In client coordinates: row 7 with top row 5 and ItemHeight 16 gives a top of 32. A node above
// the top row gets a negative top, and one under a collapsed parent an empty rectangle. Only the
// text rectangle moves with horizontal scrolling.
TRect TTreeNode::DisplayRect(bool textOnly) const {
    const TTreeView* tree = TreeView();
    const int row = tree->RowOf(this);
    if (row < 0)
        return TRect{};
    const int rows = static_cast<int>(tree->VisibleNodes().size());
    const int top = (row - tree->ClampedTopRow(rows)) * tree->ItemHeight;
    if (!textOnly)
        return TRect{0, top, tree->ItemsRect().Right, top + tree->ItemHeight};
    const int left = tree->LabelLeft(this) - tree->ScrollLeft();
    return TRect{left, top, left + tree->LabelWidth(this), top + tree->ItemHeight};
}

// Moves the node with its whole subtree. The root, a destination in another list and the node
// itself as destination are refused. Without a destination the node goes to the top level.
void TTreeNode::MoveTo(TTreeNode* destination, TNodeAttachMode mode) {
    if (destination == this || (destination && destination->owner_ != owner_) || !parent_)
        return;
    TTreeNode* root = &owner_->root_;
    TTreeNode* newParent = nullptr;
    switch (mode) {
    case naAdd:
    case naAddFirst:
    case naInsert:
        newParent = destination ? destination->parent_ : root;
        break;
    case naAddChild:
    case naAddChildFirst:
        newParent = destination ? destination : root;
        break;
    }
    // A node must not move below itself: it would then be owned by its own subtree and be cut off
    // from the root.
    if (!newParent || newParent == this || newParent->HasAsParent(this))
        return;

    TTreeNode* oldParent = parent_;
    auto& from = oldParent->children_;
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    // Ownership is taken out of the old list first, so the erase removes only an empty pointer and
    // the node survives.
    std::unique_ptr<TTreeNode> self = std::move(*it);
    from.erase(it);
    // A node without children does not stay expanded, so children added later start out hidden.
    // The root is exempt.
    if (from.empty() && oldParent != root)
        oldParent->expanded_ = false;

    auto& to = newParent->children_;
    // The position is worked out after the removal, because both lists may be the same. Moving A
    // before C in A, B, C leaves B, C with C at 1, which gives B, A, C.
    size_t position = to.size();
    if (mode == naAddFirst || mode == naAddChildFirst)
        position = 0;
    else if (mode == naInsert && destination)
        position = static_cast<size_t>(destination->Index());
    parent_ = newParent;
    to.insert(to.begin() + static_cast<std::ptrdiff_t>(position), std::move(self));

    TTreeView* tree = TreeView();
    // With sorting on, the order decides and the position asked for above is lost.
    if (tree->sortType_ != stNone)
        tree->SortChildren(newParent, false);
    tree->Invalidate();
}

void TTreeNode::AlphaSort(bool recurse) {
    TreeView()->SortChildren(this, recurse);
}

void TTreeNode::Delete() {
    owner_->Delete(this);
}

void TTreeNode::DeleteChildren() {
    // Delete takes entries out of children_, so a loop over that list itself would lose its place.
    std::vector<TTreeNode*> children;
    for (auto& c : children_)
        children.push_back(c.get());
    for (TTreeNode* c : children)
        owner_->Delete(c);
}

// ============================================================== tree nodes

TTreeNodes::TTreeNodes(TTreeView* owner) : owner_(owner) {
    root_.expanded_ = true;
}

TTreeNodes::~TTreeNodes() = default;

// Walks the whole tree on each call, collapsed parts included.
int TTreeNodes::Count() const {
    int count = 0;
    for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext())
        ++count;
    return count;
}

// Index in the order of GetNext. Each call walks from the first node, so a loop over all indices
// costs quadratic time; follow GetNext instead.
TTreeNode* TTreeNodes::Item(int index) const {
    if (index < 0)
        return nullptr;
    TTreeNode* n = GetFirstNode();
    for (; n && index > 0; --index)
        n = n->GetNext();
    return n;
}

TTreeNode* TTreeNodes::GetFirstNode() const {
    return root_.Item(0);
}

// All the Add and Insert functions end here. The position is clamped to the list and, with a sort
// type set, replaced by the sorted place. The returned pointer stays good while the list grows or
// is sorted, since the list holds owning pointers and the node itself does not move.
TTreeNode* TTreeNodes::InsertNode(TTreeNode* parent, int position, const UnicodeString& text,
                                  void* data) {
    auto node = std::unique_ptr<TTreeNode>(new TTreeNode(this));
    TTreeNode* raw = node.get();
    raw->parent_ = parent;
    raw->text_ = text;
    raw->data_ = data;
    auto& siblings = parent->children_;
    position = std::clamp(position, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + position, std::move(node));
    if (owner_->sortType_ != stNone)
        owner_->SortChildren(parent, false);
    owner_->Invalidate();
    return raw;
}

// Follows the parent links up to this list's root. Null and the root itself are refused, so the
// Add functions treat a null sibling or parent as the top level.
bool TTreeNodes::Contains(const TTreeNode* node) const {
    if (!node || node->owner_ != this || node == &root_)
        return false;
    const TTreeNode* n = node;
    while (n->parent_)
        n = n->parent_;
    return n == &root_;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const UnicodeString& text) {
    return AddObject(sibling, text, nullptr);
}

// The sibling only names the level; the new node goes to the end of that level, not next to the
// sibling.
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const UnicodeString& text, void* data) {
    TTreeNode* parent = Contains(sibling) ? sibling->parent_ : &root_;
    return InsertNode(parent, parent->Count(), text, data);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const UnicodeString& text) {
    return AddObjectFirst(sibling, text, nullptr);
}

TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* sibling, const UnicodeString& text, void* data) {
    TTreeNode* parent = Contains(sibling) ? sibling->parent_ : &root_;
    return InsertNode(parent, 0, text, data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const UnicodeString& text) {
    return AddChildObject(parent, text, nullptr);
}

// A null parent puts the node at the top level.
TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const UnicodeString& text, void* data) {
    TTreeNode* p = Contains(parent) ? parent : &root_;
    return InsertNode(p, p->Count(), text, data);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const UnicodeString& text) {
    return AddChildObjectFirst(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* parent, const UnicodeString& text,
                                           void* data) {
    TTreeNode* p = Contains(parent) ? parent : &root_;
    return InsertNode(p, 0, text, data);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const UnicodeString& text) {
    return InsertObject(sibling, text, nullptr);
}

// The new node takes the sibling's place and pushes it down by one. Without a valid sibling it is
// appended at the top level.
TTreeNode* TTreeNodes::InsertObject(TTreeNode* sibling, const UnicodeString& text, void* data) {
    if (!Contains(sibling))
        return InsertNode(&root_, root_.Count(), text, data);
    return InsertNode(sibling->parent_, sibling->Index(), text, data);
}

// Chooses the next selection, raises OnDeletion for the subtree, unlinks and frees it, and only
// then selects. The deleting_ flag makes a second Delete of the same node from within a handler
// return at once.
void TTreeNodes::Delete(TTreeNode* node) {
    if (!Contains(node) || node->deleting_)
        return;
    TTreeView* tree = owner_;
    TTreeNode* replacement = nullptr;
    // A selected node deeper in the subtree counts too, as it goes with its ancestor.
    const bool hadSelection =
        tree->selected_ && (tree->selected_ == node || tree->selected_->HasAsParent(node));
    if (hadSelection) {
        // The window selects the next sibling, else the parent, else the
        // previous sibling.
        replacement = node->getNextSibling();
        if (!replacement)
            replacement = node->Parent();
        if (!replacement)
            replacement = node->getPrevSibling();
        // Cleared before the handlers run, so they do not find a node on its way out as the
        // selection.
        tree->selected_ = nullptr;
    }
    tree->NodeDeleting(node, false);
    // The handlers may have deleted the node's parent chain meanwhile.
    if (!Contains(node))
        return;
    TTreeNode* parent = node->parent_;
    auto& siblings = parent->children_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [node](auto& p) { return p.get() == node; });
    // Erasing the owning pointer destroys the node together with all its descendants.
    if (it != siblings.end())
        siblings.erase(it);
    if (siblings.empty() && parent != &root_)
        parent->expanded_ = false;
    tree->Invalidate();
    // Goes through SetSelected, so OnChanging and OnChange are raised for the replacement. When
    // there is none, the selection becomes empty without either event.
    if (hadSelection && Contains(replacement))
        tree->SetSelected(replacement);
}

// OnDeletion is raised for the nodes while the tree is still linked, and then they are freed in
// one step. The selection is cleared a second time because a handler may have selected a node
// meanwhile.
void TTreeNodes::Clear() {
    owner_->selected_ = nullptr;
    std::vector<TTreeNode*> top;
    for (auto& c : root_.children_)
        top.push_back(c.get());
    for (TTreeNode* n : top)
        owner_->NodeDeleting(n, true);
    root_.children_.clear();
    owner_->selected_ = nullptr;
    owner_->Invalidate();
}

// Updates can nest: only the call that brings the count to 0 repaints. Surplus calls do not take
// the count below 0.
void TTreeNodes::EndUpdate() {
    if (updateCount_ > 0)
        --updateCount_;
    if (updateCount_ == 0)
        owner_->Invalidate();
}

// =============================================================== tree view

TTreeView::TTreeView(TComponent* AOwner) : TWinControl(AOwner) {
    TabStop = true;
    color_ = clWindow;
    SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView() {
    // The nodes go with the list, without OnDeletion.
    selected_ = nullptr;
}

// OnChanging may refuse the change; the selection is set before the scrolling and OnChange, so the
// handler sees the new state. Selecting the current node again raises nothing, and null clears the
// selection.
void TTreeView::SetSelected(TTreeNode* node) {
    if (node == selected_)
        return;
    if (node && !items_.Contains(node))
        return;
    if (OnChanging && !Destroying()) {
        bool allow = true;
        OnChanging(this, node, allow);
        if (!allow)
            return;
        // The handler may have deleted the node.
        if (node && !items_.Contains(node))
            return;
    }
    selected_ = node;
    // A selected row in the drawn rows comes into view.
    if (node && node->IsVisible())
        ScrollIntoView(node);
    Invalidate();
    if (OnChange && !Destroying())
        OnChange(this, node);
}

// Setting a type sorts all levels at once; going back to stNone keeps the order reached.
void TTreeView::SetSortType(TSortType sortType) {
    if (sortType == sortType_)
        return;
    sortType_ = sortType;
    if (sortType_ != stNone)
        AlphaSort(true);
}

void TTreeView::AlphaSort(bool recurse) {
    SortChildren(&items_.root_, recurse);
}

void TTreeView::FullExpand() {
    std::vector<TTreeNode*> top;
    for (auto& c : items_.root_.children_)
        top.push_back(c.get());
    for (TTreeNode* n : top)
        n->Expand(true);
}

void TTreeView::FullCollapse() {
    std::vector<TTreeNode*> top;
    for (auto& c : items_.root_.children_)
        top.push_back(c.get());
    for (TTreeNode* n : top)
        n->Collapse(true);
}

// Lists the nodes whose ancestors are all expanded, from top to bottom; a node's place in the list
// is its row number. It is built anew on each call, so fetch it once where several rows are
// needed.
std::vector<TTreeNode*> TTreeView::VisibleNodes() const {
    std::vector<TTreeNode*> rows;
    for (TTreeNode* n = items_.GetFirstNode(); n;) {
        rows.push_back(n);
        if (n->HasChildren() && n->expanded_) {
            n = n->getFirstChild();
            continue;
        }
        // Past a collapsed subtree: the next sibling of the nearest parent
        // that has one.
        TTreeNode* next = nullptr;
        for (TTreeNode* up = n; up && up->parent_ && !next; up = up->parent_)
            next = up->getNextSibling();
        n = next;
    }
    return rows;
}

// Gives -1 for null, a node of another list or one under a collapsed parent.
int TTreeView::RowOf(const TTreeNode* node) const {
    if (!node || !items_.Contains(node) || !node->IsVisible())
        return -1;
    const auto rows = VisibleNodes();
    auto it = std::find(rows.begin(), rows.end(), node);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// Measured from the left of the content, before horizontal scrolling; callers subtract ScrollLeft.
// With Indent 19, a level 1 node and images 16 wide it is 38 + 19 = 57. State images take room
// only for nodes with a state index.
int TTreeView::LabelLeft(const TTreeNode* node) const {
    int x = (node->Level() + 1) * Indent;
    if (StateImages && node->stateIndex_ >= 0)
        x += StateImages->Width;
    if (Images)
        x += Images->Width + 3;
    return x;
}

// The 4 extra pixels leave 2 on each side; Paint writes the text at left + 2.
int TTreeView::LabelWidth(const TTreeNode* node) const {
    return MeasureWidth(Font(), node->text_) + 4;
}

// Looks only at the row, so a point right of the label still finds the node. With top row 5 and
// ItemHeight 16, y = 40 is row 7. The ItemHeight test also keeps the division from dividing by
// zero.
TTreeNode* TTreeView::GetNodeAt(int x, int y) const {
    const TRect items = ItemsRect();
    if (x < 0 || y < 0 || x >= items.Right || y >= items.Bottom || ItemHeight <= 0)
        return nullptr;
    const auto rows = VisibleNodes();
    const size_t row =
        static_cast<size_t>(ClampedTopRow(static_cast<int>(rows.size())) + y / ItemHeight);
    return row < rows.size() ? rows[row] : nullptr;
}

// Each bar takes room from the other direction. If bars are 16 pixels, content 120 by 90 in a
// client area of 100 by 100 first needs only the horizontal bar; that leaves 84 in height, so the
// vertical one follows.
TTreeView::BarsT TTreeView::Bars() const {
    BarsT bars;
    if (ItemHeight <= 0)
        return bars;
    const int height = static_cast<int>(VisibleNodes().size()) * ItemHeight;
    const int width = ItemsWidth();
    bars.vert = height > ClientHeight();
    bars.horz = width > ClientWidth() - (bars.vert ? ScrollBarSize : 0);
    // The horizontal bar takes rows away and may call for the other.
    if (bars.horz && !bars.vert)
        bars.vert = height > ClientHeight() - ScrollBarSize;
    return bars;
}

TRect TTreeView::ItemsRect() const {
    return ScrollContentRect();
}

// The widest of the visible rows, so expanding or collapsing a node can change the horizontal
// range.
int TTreeView::ItemsWidth() const {
    int width = 0;
    for (const TTreeNode* node : VisibleNodes())
        width = std::max(width, LabelLeft(node) + LabelWidth(node));
    return width;
}

// Whole rows only: an area 97 high with rows of 16 holds 6. At least 1, so paging always moves and
// the scroll limits stay usable.
int TTreeView::PageRows() const {
    return ItemHeight > 0 ? std::max(1, ItemsRect().Height() / ItemHeight) : 1;
}

// topRow_ may point too far down after nodes were collapsed or deleted. Clamping on read keeps the
// last page filled: topRow_ 10 with 12 rows and 6 per page gives 6.
int TTreeView::ClampedTopRow(int rows) const {
    return std::clamp(topRow_, 0, std::max(0, rows - PageRows()));
}

TTreeNode* TTreeView::TopItem() const {
    const auto rows = VisibleNodes();
    if (rows.empty())
        return nullptr;
    return rows[static_cast<size_t>(ClampedTopRow(static_cast<int>(rows.size())))];
}

void TTreeView::SetTopItem(TTreeNode* node) {
    const int row = RowOf(node);
    if (row < 0)
        return;
    topRow_ = row;
    // Stored first and then read back clamped, so a node on the last page comes into view without
    // becoming the top row.
    topRow_ = ClampedTopRow(static_cast<int>(VisibleNodes().size()));
    Invalidate();
}

int TTreeView::ScrollLeft() const {
    return std::clamp(scrollLeft_, 0, std::max(0, ItemsWidth() - ItemsRect().Width()));
}

void TTreeView::SetScrollLeft(int pixels) {
    // ScrollLeft clamps the stored value to the content width, so the raw value is stored first
    // and then replaced.
    scrollLeft_ = std::max(0, pixels);
    scrollLeft_ = ScrollLeft();
    Invalidate();
}

// Scrolls as little as possible: with top row 0 and 6 rows to a page, row 8 makes row 3 the top,
// so rows 3 to 8 show. A row already in view leaves the position as it is, apart from dropping a
// stale topRow_.
void TTreeView::ScrollIntoView(const TTreeNode* node) {
    const int row = RowOf(node);
    if (row < 0)
        return;
    const int rows = static_cast<int>(VisibleNodes().size());
    const int top = ClampedTopRow(rows);
    if (row < top)
        topRow_ = row;
    else if (row >= top + PageRows())
        topRow_ = row - PageRows() + 1;
    else
        topRow_ = top;
    Invalidate();
}

// The vertical axis counts rows and the horizontal one pixels. Max is the largest position, not
// the size of the content, and matches the limits used by ClampedTopRow and ScrollLeft.
TScrollAxis TTreeView::ScrollAxisOf(bool vertical) const {
    TScrollAxis axis;
    if (vertical) {
        const int rows = static_cast<int>(VisibleNodes().size());
        axis.Position = ClampedTopRow(rows);
        axis.Page = PageRows();
        axis.Max = std::max(0, rows - axis.Page);
    } else {
        const int width = ItemsRect().Width();
        axis.Position = ScrollLeft();
        axis.Page = std::max(1, width);
        axis.Max = std::max(0, ItemsWidth() - width);
        axis.Line = std::max(1, Indent);
    }
    return axis;
}

void TTreeView::ScrollAxisTo(bool vertical, int position) {
    if (vertical) {
        topRow_ = std::max(0, position);
        topRow_ = ClampedTopRow(static_cast<int>(VisibleNodes().size()));
        Invalidate();
    } else {
        SetScrollLeft(position);
    }
}

// The scroll bars see the mouse first; what they take does not reach the base class. Move, release
// and clicks follow the same rule.
void TTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (ScrollBarsPress(button, x, y))
        return;
    TWinControl::MouseDown(button, shift, x, y);
}

void TTreeView::MouseMove(TShiftState shift, int x, int y) {
    if (ScrollBarsDrag(x, y))
        return;
    TWinControl::MouseMove(shift, x, y);
}

void TTreeView::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (ScrollBarsRelease(x, y))
        return;
    TWinControl::MouseUp(button, shift, x, y);
}

void TTreeView::Click() {
    if (!ScrollBarsTakeClick())
        TWinControl::Click();
}

void TTreeView::DblClick() {
    if (!ScrollBarsTakeClick())
        TWinControl::DblClick();
}

bool TTreeView::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    return ScrollBarsWheel(*this, shift, wheelDelta, mousePos);
}

// Outside the client area the result can hold two directions: (-1, -1) gives htAbove and htToLeft.
// Inside it, the parts of the row are told apart by x.
THitTests TTreeView::GetHitTestInfoAt(int x, int y) const {
    THitTests result;
    if (y < 0)
        result << htAbove;
    else if (y >= ClientHeight())
        result << htBelow;
    if (x < 0)
        result << htToLeft;
    else if (x >= ClientWidth())
        result << htToRight;
    if (!result.Empty())
        return result;
    TTreeNode* node = GetNodeAt(x, y);
    if (!node) {
        result << htNowhere;
        return result;
    }
    // From here x is a content coordinate, because LabelLeft knows nothing of scrolling.
    x += ScrollLeft();
    const int lines = node->Level() * Indent;
    const int stateLeft = lines + Indent;
    const int imageLeft =
        stateLeft + (StateImages && node->stateIndex_ >= 0 ? StateImages->Width : 0);
    const int textLeft = LabelLeft(node);
    // The zones run from left to right and each test relies on the ones before it having failed.
    // At level 1 with Indent 19, x below 19 is indent and 19 to 37 the button. A missing image
    // gives its zone no width, so it cannot match.
    if (x < lines)
        result << htOnIndent;
    else if (x < stateLeft)
        result << htOnButton;
    else if (x < imageLeft)
        result << htOnStateIcon << htOnItem;
    else if (x < textLeft)
        result << htOnIcon << htOnItem;
    else if (x < textLeft + LabelWidth(node))
        result << htOnLabel << htOnItem;
    else
        result << htOnRight;
    return result;
}

// A handler replaces the text comparison altogether. One that leaves compare alone reports 0,
// which keeps the two nodes in their order.
int TTreeView::CompareNodes(TTreeNode* a, TTreeNode* b) {
    if (OnCompare && !Destroying()) {
        int compare = 0;
        OnCompare(this, a, b, 0, compare);
        return compare;
    }
    return CompareText(a->text_, b->text_);
}

void TTreeView::SortChildren(TTreeNode* parent, bool recurse) {
    auto& c = parent->children_;
    // Stable insertion sort: equal nodes keep their order, and a handler
    // that compares inconsistently cannot take it out of bounds.
    for (size_t i = 1; i < c.size(); ++i)
        for (size_t j = i; j > 0 && CompareNodes(c[j].get(), c[j - 1].get()) < 0; --j)
            std::swap(c[j], c[j - 1]);
    if (recurse)
        for (auto& child : c)
            SortChildren(child.get(), true);
    Invalidate();
}

// Sorts again only when the changed part is a key of the current sort type; stBoth reacts to text
// and data alike.
void TTreeView::NodeChanged(TTreeNode* node, bool textChanged, bool dataChanged) {
    const bool byText = sortType_ == stText || sortType_ == stBoth;
    const bool byData = sortType_ == stData || sortType_ == stBoth;
    if (((textChanged && byText) || (dataChanged && byData)) && node->parent_)
        SortChildren(node->parent_, false);
    Invalidate();
}

// Without a handler, or during destruction, the answer is yes.
bool TTreeView::CanExpand(TTreeNode* node) {
    bool allow = true;
    if (OnExpanding && !Destroying())
        OnExpanding(this, node, allow);
    return allow;
}

bool TTreeView::CanCollapse(TTreeNode* node) {
    bool allow = true;
    if (OnCollapsing && !Destroying())
        OnCollapsing(this, node, allow);
    return allow;
}

// Marks and reports a subtree but frees nothing; the caller does that afterwards. Children come
// before their parent, so the handler for a parent runs after those of its children. The mark is
// set before the handlers run, so that Delete ignores the node.
void TTreeView::NodeDeleting(TTreeNode* node, bool clearing) {
    node->deleting_ = true;
    std::vector<TTreeNode*> children;
    for (auto& c : node->children_)
        children.push_back(c.get());
    for (TTreeNode* c : children)
        NodeDeleting(c, clearing);
    // Also while the owner is being destroyed: handlers free node data here.
    if (OnDeletion)
        OnDeletion(this, node);
}

void TTreeView::Paint(TCanvas& canvas) {
    TControlCanvas::PaintScope scope(canvas_, canvas, Font());
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color();
    canvas.FillRect(ClientRect());
    canvas.Pen.Color = clGray;
    canvas.FrameRect(ClientRect());
    const auto rows = VisibleNodes();
    const bool focused = Focused();
    const TRect items = ItemsRect();
    const int firstRow = ClampedTopRow(static_cast<int>(rows.size()));
    const int shift = ScrollLeft();
    // Starts at the top row and stops at the first row below the area, so the drawing cost depends
    // on the window and not on the number of nodes.
    for (size_t i = static_cast<size_t>(firstRow); i < rows.size(); ++i) {
        TTreeNode* node = rows[i];
        const int top = (static_cast<int>(i) - firstRow) * ItemHeight;
        if (top >= items.Bottom)
            break;
        TCustomDrawState state;
        const bool selected = node == selected_;
        if (selected)
            state << cdsSelected;
        if (selected && focused)
            state << cdsFocused;
        // With HideSelection set, the selection loses its highlight while the control is not
        // focused.
        canvas.Brush.Color = selected && (focused || !HideSelection) ? clHighlight : Color();
        // Set anew for each row, as the row before may have left the highlight colour or a
        // handler's font.
        canvas.Font = Font();
        if (selected && (focused || !HideSelection))
            canvas.Font.Color = clHighlightText;
        bool defaultDraw = true;
        // Called after brush and font are set, so a handler can change them for this row and still
        // leave the drawing to the code below.
        if (OnCustomDrawItem && !Destroying())
            OnCustomDrawItem(this, node, state, defaultDraw);
        if (!defaultDraw)
            continue;
        const int level = node->Level();
        if (node->HasChildren()) {
            // The expand button: a small box with + or -.
            const int cx = level * Indent + Indent / 2 - shift;
            const int cy = top + ItemHeight / 2;
            // The button box needs its own fill, and the label below is filled with the row's
            // brush, so that brush is kept and put back.
            const TBrush brush = canvas.Brush;
            canvas.Brush.Color = clWindow;
            canvas.Rectangle(cx - 4, cy - 4, cx + 5, cy + 5);
            canvas.MoveTo(cx - 2, cy);
            canvas.LineTo(cx + 3, cy);
            // The vertical stroke turns the minus into a plus for a collapsed node.
            if (!node->expanded_) {
                canvas.MoveTo(cx, cy - 2);
                canvas.LineTo(cx, cy + 3);
            }
            canvas.Brush = brush;
        }
        if (Images) {
            // The image starts where LabelLeft would put the label if there were no images; the
            // two sums must stay in step.
            const int x = (level + 1) * Indent - shift +
                          (StateImages && node->stateIndex_ >= 0 ? StateImages->Width : 0);
            Images->Draw(canvas, x, top + (ItemHeight - Images->Height) / 2,
                         selected ? node->selectedIndex_ : node->imageIndex_);
        }
        const int left = LabelLeft(node) - shift;
        const TRect label{left, top, left + LabelWidth(node), top + ItemHeight};
        canvas.FillRect(label);
        canvas.TextOut(left + 2, top + 1, node->text_);
    }
    // Drawn last: the bars cover what runs past the rows' area.
    PaintScrollBars(canvas);
}

// ============================================================== status bar

int TStatusPanel::Index() const {
    // A linear search, so the index follows panels being inserted or deleted.
    const auto& panels = owner_->panels_;
    for (size_t i = 0; i < panels.size(); ++i)
        if (panels[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

void TStatusPanel::SetText(const UnicodeString& text) {
    text_ = text;
    owner_->owner_->Invalidate();
}

void TStatusPanel::SetWidth(int width) {
    // Negative widths become 0. The last panel's width has no effect on its rectangle, since
    // PanelRect stretches it.
    width_ = std::max(0, width);
    owner_->owner_->Invalidate();
}

TStatusPanel* TStatusPanels::Items(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return panels_[static_cast<size_t>(index)].get();
}

TStatusPanel* TStatusPanels::Add() {
    return Insert(Count());
}

// An index out of range goes to the nearest end. The returned pointer stays good as the list
// grows, until the panel is deleted or the list cleared.
TStatusPanel* TStatusPanels::Insert(int index) {
    index = std::clamp(index, 0, Count());
    auto panel = std::unique_ptr<TStatusPanel>(new TStatusPanel(this));
    TStatusPanel* raw = panel.get();
    panels_.insert(panels_.begin() + index, std::move(panel));
    owner_->Invalidate();
    return raw;
}

void TStatusPanels::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    panels_.erase(panels_.begin() + index);
    owner_->Invalidate();
}

void TStatusPanels::Clear() {
    panels_.clear();
    owner_->Invalidate();
}

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner) {
    color_ = clBtnFace;
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

// Panels follow one another by width and the last one reaches to the right edge. Widths 50 and 60
// in a client width of 200 give 1 to 49 and 51 to 199, with a pixel of space on each side.
TRect TStatusBar::PanelRect(int index) const {
    if (index < 0 || index >= panels_.Count())
        return TRect{};
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += panels_.Items(i)->Width();
    const bool last = index == panels_.Count() - 1;
    const int right = last ? std::max(left, ClientWidth()) : left + panels_.Items(index)->Width();
    return TRect{left + 1, 2, std::max(left + 1, right - 1), std::max(2, ClientHeight())};
}

void TStatusBar::Paint(TCanvas& canvas) {
    TControlCanvas::PaintScope scope(canvas_, canvas, Font());
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color();
    canvas.FillRect(ClientRect());
    // In simple mode the panels are kept but not drawn.
    if (SimplePanel) {
        canvas.TextOut(3, 3, SimpleText);
        return;
    }
    for (int i = 0; i < panels_.Count(); ++i) {
        TStatusPanel* panel = panels_.Items(i);
        const TRect r = PanelRect(i);
        canvas.Brush.Color = Color();
        // OnDrawPanel may have changed the font for the panel before, so it is set again for each
        // one.
        canvas.Font = Font();
        if (panel->Style == psOwnerDraw) {
            if (OnDrawPanel && !Destroying())
                OnDrawPanel(this, panel, r);
            continue;
        }
        canvas.Pen.Color = clGray;
        canvas.FrameRect(r);
        canvas.TextRect(r, r.Left + 2, r.Top + 1, panel->Text());
    }
}

// =============================================================== track bar

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {
    TabStop = true;
    SetBounds(0, 0, 150, 45);
}

// Raises OnChange only when the clamped position really differs, so a handler that sets the same
// position does not start a loop.
void TTrackBar::SetPosition(int position) {
    position = std::clamp(position, min_, max_);
    if (position == position_)
        return;
    position_ = position;
    Invalidate();
    Fire(OnChange);
}

// A minimum above the maximum is ignored, as clamping needs an ordered range. To go from 0..10 to
// 20..30, set the maximum first; otherwise the new minimum is dropped.
void TTrackBar::SetMin(int min) {
    if (min > max_)
        return;
    min_ = min;
    // Pulls the position into the new range and raises OnChange if that moved it.
    SetPosition(position_);
}

void TTrackBar::SetMax(int max) {
    if (max < min_)
        return;
    max_ = max;
    SetPosition(position_);
}

// Unlike SetPosition, it raises OnChange even when the clamped position stays the same, as when
// paging at the end of the range. Callers that do not want this compare first, as MouseMove does.
void TTrackBar::UserSetPosition(int position) {
    if (!Enabled())
        return;
    position = std::clamp(position, min_, max_);
    position_ = position;
    Invalidate();
    Fire(OnChange);
}

namespace {
// The channel runs between these margins; the thumb is 11 by 20 pixels.
constexpr int kTrackMargin = 10;
constexpr int kThumbHalfWidth = 5;
constexpr int kThumbHalfHeight = 10;
} // namespace

int TTrackBar::ThumbX(int position) const {
    const int span = max_ - min_;
    const int track = std::max(0, ClientWidth() - 2 * kTrackMargin);
    // Works in long long because the offset times the track width can exceed an int. Range 0..10
    // with a client width of 150 has a track of 130, so position 3 lies at 10 + 39 = 49. An empty
    // range puts the thumb at the left margin.
    return kTrackMargin +
           (span > 0 ? static_cast<int>(static_cast<long long>(position - min_) * track / span)
                     : 0);
}

TRect TTrackBar::ThumbRect() const {
    const int x = ThumbX(position_);
    const int cy = ClientHeight() / 2;
    return TRect{x - kThumbHalfWidth, cy - kThumbHalfHeight, x + kThumbHalfWidth + 1,
                 cy + kThumbHalfHeight};
}

// The reverse of ThumbX, rounded to the nearest position: with range 0..10 and a track of 130, x =
// 56 gives 3.54 and so 4. Points beyond the track give the nearest end.
int TTrackBar::PositionAt(int x) const {
    const int span = max_ - min_;
    const int track = ClientWidth() - 2 * kTrackMargin;
    if (span <= 0 || track <= 0)
        return min_;
    const double at = static_cast<double>(x - kTrackMargin) * span / track;
    return std::clamp(min_ + static_cast<int>(std::lround(at)), min_, max_);
}

void TTrackBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && Enabled()) {
        if (ThumbRect().Contains(TPoint{x, y})) {
            dragging_ = true;
            // Remembers how far from the thumb's centre it was gripped, so the thumb does not jump
            // to the pointer on the first move.
            grab_ = x - ThumbX(position_);
        } else {
            // A press beside the thumb moves one page towards the pointer; it does not start a
            // drag.
            UserSetPosition(position_ + (x < ThumbX(position_) ? -PageSize : PageSize));
        }
    }
    TWinControl::MouseDown(button, shift, x, y);
}

void TTrackBar::MouseMove(TShiftState shift, int x, int y) {
    if (dragging_ && Enabled()) {
        const int position = PositionAt(x - grab_);
        // Most small moves stay within one position; without this test each would raise OnChange.
        if (position != position_)
            UserSetPosition(position);
    }
    TWinControl::MouseMove(shift, x, y);
}

void TTrackBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Ends the drag even if the control was disabled meanwhile.
    if (button == mbLeft)
        dragging_ = false;
    TWinControl::MouseUp(button, shift, x, y);
}

// The wheel event handler comes first and can take the turn. After that the turn counts as handled
// even when nothing moves.
bool TTrackBar::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (MouseWheelEventHandled(*this, shift, wheelDelta, mousePos))
        return true;
    // One wheel notch is 120, and smaller turns give 0 and are dropped. Turning forward lowers the
    // position: 240 with LineSize 1 goes from 5 to 3.
    const int notches = wheelDelta / 120;
    if (notches != 0 && Enabled())
        UserSetPosition(position_ - notches * LineSize);
    return true;
}

void TTrackBar::Paint(TCanvas& canvas) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color();
    canvas.FillRect(ClientRect());
    const int w = ClientWidth();
    const int cy = ClientHeight() / 2;
    canvas.Pen.Color = clGray;
    canvas.Brush.Color = clWindow;
    // The channel is drawn first so that the thumb lies over it; max keeps its right edge from
    // passing the left one in a narrow control.
    canvas.Rectangle(kTrackMargin, cy - 2, std::max(kTrackMargin, w - kTrackMargin), cy + 2);
    canvas.Brush.Color = Enabled() ? clBtnFace : clSilver;
    canvas.Rectangle(ThumbRect());
}

TTabSheet* PlacePage(TComponent* owner, TPageControl* pages, const UnicodeString& name,
                     const char* caption) {
    auto* page = new TTabSheet(owner);
    page->SetName(name);
    // Enters the page into the control's list through SetParent, so the first page placed in an
    // empty control is also the one shown.
    page->SetPageControl(pages);
    page->SetCaption(caption);
    return page;
}

void DrawStatusPanelText(TCanvas& canvas, const TRect& rect, TStatusBar* bar, TColor back,
                         TColor text, const UnicodeString& caption) {
    canvas.Brush.Color = back;
    canvas.FillRect(rect);
    // Takes only name, height and colour; other font settings on the canvas remain. This must
    // precede TextWidth, which depends on the font.
    canvas.Font.Name = bar->Font().Name;
    canvas.Font.SetHeight(bar->Font().Height());
    canvas.Font.Color = text;
    const int free = (rect.Right - rect.Left) - canvas.TextWidth(caption);
    // Centres the caption: 40 pixels of text in a width of 100 start 30 from the left. A caption
    // wider than the panel starts at its left edge, so its beginning stays readable.
    canvas.TextOut(rect.Left + std::max(0, free / 2), rect.Top, caption);
}
