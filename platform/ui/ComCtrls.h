// Common controls: page controls with tab sheets, tree views, status bars
// and track bars.
#pragma once

#include "ControlCanvas.h"
#include "Controls.h"
#include "ImgList.h"
#include "ScrollBars.h"

#include <functional>
#include <memory>
#include <vector>

class TPageControl;

// ------------------------------------------------------------ page control

// One page of a page control. Only the active page is visible. A page
// whose tab is hidden keeps its place among the pages but has no tab, so
// its tab index differs from its page index.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    UnicodeString ClassName() const override { return "TTabSheet"; }

    TPageControl* PageControl() const { return pageControl_; }
    // Appends the page to that control's pages (or takes it out).
    void SetPageControl(TPageControl* pageControl);
    // A page control as parent is the same as SetPageControl.
    void SetParent(TWinControl* parent) override;

    // Position among the pages; -1 without a page control.
    int PageIndex() const;
    // Moves the page (clamped to the pages).
    void SetPageIndex(int index);
    // Position among the shown tabs; -1 when the tab is hidden.
    int TabIndex() const;
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool visible);

    int ImageIndex = -1;

    void Paint(TCanvas& canvas) override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
};

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
using TDrawTabEvent =
    std::function<void(TPageControl* Control, int TabIndex, const TRect& Rect, bool Active)>;

// Where the tabs stand: a row above the pages or a column left of them.
enum TTabPosition { tpTop, tpLeft };

// Pages with a row of tabs at the top. Setting ActivePage from code runs
// neither OnChanging nor OnChange; a user's click on a tab runs both. A row
// of tabs wider than the control gets two scroll arrows at its right end;
// only the tabs that fit wholly before them are shown, and the active tab
// is scrolled into view.
class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;
    UnicodeString ClassName() const override { return "TPageControl"; }

    int PageCount() const { return static_cast<int>(pages_.size()); }
    // nullptr out of range.
    TTabSheet* Pages(int index) const;

    TTabSheet* ActivePage() const { return activePage_; }
    // Shows the page (even one whose tab is hidden); a page of another
    // control is ignored; nullptr shows none.
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);

    // The active page's position among the shown tabs; -1 when it has none.
    int TabIndex() const;
    // Number of shown tabs.
    int TabCount() const;
    // The page shown at that tab; nullptr out of range.
    TTabSheet* TabPage(int tabIndex) const;
    // Tab rectangle in client coordinates; empty out of range and for a tab
    // scrolled out of view.
    TRect TabRect(int tabIndex) const;
    // The two scroll arrows (left half back, right half on); empty while the
    // tabs fit.
    TRect ScrollArrowsRect() const;
    // The first tab shown, and scrolling by tabs (within the tabs there are).
    int FirstShownTab() const;
    void ScrollTabs(int delta);
    // The tab at a client point; -1 when there is none.
    int IndexOfTabAt(int x, int y) const;

    // 0 sizes tabs by their captions.
    int TabHeight = 0;
    int TabWidth = 0;
    bool OwnerDraw = false;
    // Left tabs stand one below the other, TabWidth wide and TabHeight high.
    TTabPosition TabPosition = tpTop;

    // The user clicks a tab: OnChanging may refuse; otherwise the tab's page
    // becomes active and OnChange runs. A click on the active tab does nothing.
    void UserSelectTab(int tabIndex);

    TCanvas& Canvas() { return canvas_.Get(); }

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;
    TDrawTabEvent OnDrawTab;

    void Paint(TCanvas& canvas) override;
    // A left click on a scroll arrow scrolls the tabs.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

protected:
    TRect AlignRect() const override;
    void Resize() override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void MovePage(TTabSheet* page, int index);
    void TabHidden(TTabSheet* page, int oldTabIndex);
    void TabShown(TTabSheet* page);
    void ShowOnly(TTabSheet* page);
    int RowHeight() const;
    int ColumnWidth() const;
    int CaptionTabWidth(int tabIndex) const;
    bool TabsOverflow() const;
    // The first tab from which the rest fill the row up to the arrows.
    int LastFirstTab() const;
    void ScrollActiveTabIntoView();

    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
    int firstTab_ = 0;
    TControlCanvas canvas_;
};

// --------------------------------------------------------------- tree view

class TTreeView;
class TTreeNodes;

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };
enum TSortType { stNone, stData, stText, stBoth };

enum THitTest {
    htAbove,
    htBelow,
    htNowhere,
    htOnItem,
    htOnButton,
    htOnIcon,
    htOnIndent,
    htOnLabel,
    htOnRight,
    htOnStateIcon,
    htToLeft,
    htToRight
};
using THitTests = TUiSet<THitTest>;

// One node of a tree view. Nodes belong to their tree's node list; delete
// them with Delete or through the list, never with delete.
class TTreeNode {
public:
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    TTreeNodes* Owner() const { return owner_; }
    TTreeView* TreeView() const;
    // nullptr for a top-level node.
    TTreeNode* Parent() const;
    // 0 for top-level nodes.
    int Level() const;
    // Position among its siblings.
    int Index() const;
    // Position in the whole tree, counted in display order (every node).
    int AbsoluteIndex() const;

    int Count() const { return static_cast<int>(children_.size()); }
    // Child by position; nullptr out of range.
    TTreeNode* Item(int index) const;
    bool HasChildren() const { return !children_.empty(); }
    TTreeNode* getFirstChild() const;
    TTreeNode* GetLastChild() const;
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    // The next node in display order (children first); nullptr at the end.
    TTreeNode* GetNext() const;
    bool HasAsParent(const TTreeNode* node) const;

    const UnicodeString& Text() const { return text_; }
    // Re-sorts the siblings when the tree sorts by text.
    void SetText(const UnicodeString& text);
    void* Data() const { return data_; }
    // Re-sorts the siblings when the tree sorts by data.
    void SetData(void* data);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);
    int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int index);

    bool Expanded() const { return expanded_; }
    // Runs OnExpanding / OnCollapsing, which may refuse.
    void SetExpanded(bool expanded);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    // Every parent expanded.
    bool IsVisible() const;
    // Expands the parents.
    void MakeVisible();

    bool Selected() const;
    // Selecting runs OnChanging and OnChange as any selection does.
    void SetSelected(bool selected);
    bool Focused() const { return Selected(); }

    // The node's row, or with textOnly its label, in client coordinates;
    // empty while the node is not visible.
    TRect DisplayRect(bool textOnly) const;

    // Moves the node (with its children) relative to destination; nullptr
    // with naAdd/naAddChild moves it to the top level. A move into its own
    // subtree is ignored.
    void MoveTo(TTreeNode* destination, TNodeAttachMode mode);
    // Sorts the children with the tree's comparison.
    void AlphaSort(bool recurse = false);

    // Deletes the node with its children (OnDeletion for each, children
    // first).
    void Delete();
    void DeleteChildren();
    bool Deleting() const { return deleting_; }

private:
    friend class TTreeNodes;
    friend class TTreeView;
    explicit TTreeNode(TTreeNodes* owner) : owner_(owner) {}

    TTreeNodes* owner_;
    TTreeNode* parent_ = nullptr; // the list's hidden root for top-level nodes
    std::vector<std::unique_ptr<TTreeNode>> children_;
    UnicodeString text_;
    void* data_ = nullptr;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
    int stateIndex_ = -1;
    bool expanded_ = false;
    bool deleting_ = false;
};

// The nodes of one tree view.
class TTreeNodes {
public:
    explicit TTreeNodes(TTreeView* owner);
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    TTreeView* Owner() const { return owner_; }
    // All nodes.
    int Count() const;
    // Node by absolute index (display order); nullptr out of range.
    TTreeNode* Item(int index) const;
    TTreeNode* GetFirstNode() const;

    // Appends a sibling of the node (a top-level node for nullptr).
    TTreeNode* Add(TTreeNode* sibling, const UnicodeString& text);
    TTreeNode* AddObject(TTreeNode* sibling, const UnicodeString& text, void* data);
    TTreeNode* AddFirst(TTreeNode* sibling, const UnicodeString& text);
    TTreeNode* AddObjectFirst(TTreeNode* sibling, const UnicodeString& text, void* data);
    // Appends a child of the node (a top-level node for nullptr).
    TTreeNode* AddChild(TTreeNode* parent, const UnicodeString& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const UnicodeString& text, void* data);
    TTreeNode* AddChildFirst(TTreeNode* parent, const UnicodeString& text);
    TTreeNode* AddChildObjectFirst(TTreeNode* parent, const UnicodeString& text, void* data);
    // Inserts before the node (appends at the top level for nullptr).
    TTreeNode* Insert(TTreeNode* sibling, const UnicodeString& text);
    TTreeNode* InsertObject(TTreeNode* sibling, const UnicodeString& text, void* data);

    // Deletes a node of this list with its children; others are ignored.
    void Delete(TTreeNode* node);
    // Deletes every node (OnDeletion for each); the selection goes without
    // OnChange.
    void Clear();

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    bool Updating() const { return updateCount_ > 0; }

private:
    friend class TTreeNode;
    friend class TTreeView;
    TTreeNode* InsertNode(TTreeNode* parent, int position, const UnicodeString& text, void* data);
    bool Contains(const TTreeNode* node) const;

    TTreeView* owner_;
    TTreeNode root_{this};
    int updateCount_ = 0;
};

enum TCustomDrawStateItem {
    cdsSelected,
    cdsGrayed,
    cdsDisabled,
    cdsChecked,
    cdsFocused,
    cdsDefault,
    cdsHot,
    cdsMarked,
    cdsIndeterminate
};
using TCustomDrawState = TUiSet<TCustomDrawStateItem>;

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent =
    std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent =
    std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVCompareEvent = std::function<void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2,
                                           int Data, int& Compare)>;
using TTVCustomDrawItemEvent = std::function<void(TTreeView* Sender, TTreeNode* Node,
                                                  TCustomDrawState State, bool& DefaultDraw)>;

// A tree of texts. Rows have ItemHeight pixels; each level indents by
// Indent, the first Indent of a row holding its expand button, then the
// image (when Images is set; the selected index on the selected row) and
// the label.
//
// Sorting (SortType other than stNone) keeps siblings ordered by OnCompare,
// or case-insensitively by text without it; nodes of equal rank keep their
// order. Selecting a node from code runs OnChanging and OnChange, as the
// window does. Deleting the tree does not run OnDeletion (its owner's
// handlers may be gone): clear the nodes first when OnDeletion frees data.
//
// A scroll bar shows while the shown rows are higher (or wider) than the
// client area (ScrollBars.h); the wheel scrolls the rows.
class TTreeView : public TWinControl, public TInnerScrollBars {
public:
    explicit TTreeView(TComponent* AOwner);
    ~TTreeView() override;
    UnicodeString ClassName() const override { return "TTreeView"; }

    TTreeNodes* Items() { return &items_; }
    const TTreeNodes* Items() const { return &items_; }

    TTreeNode* Selected() const { return selected_; }
    // A node whose parents are expanded is scrolled into view.
    void SetSelected(TTreeNode* node);
    // The node on the first row in view.
    TTreeNode* TopItem() const;
    // Scrolls the node's row to the top (as far as the rows allow).
    void SetTopItem(TTreeNode* node);
    // Pixels the rows are scrolled to the left.
    int ScrollLeft() const;
    void SetScrollLeft(int pixels);

    // The rows share the client area with the shown bars.
    static constexpr int ScrollBarSize = TInnerScrollBars::Size;
    bool VertScrollBarShown() const { return Bars().vert; }
    bool HorzScrollBarShown() const { return Bars().horz; }
    // The part of the client area the rows are drawn in.
    TRect ItemsRect() const;
    // Width of the widest shown row from its left edge, unscrolled.
    int ItemsWidth() const;

    TSortType SortType() const { return sortType_; }
    // Sorts the whole tree when sorting is switched on.
    void SetSortType(TSortType sortType);
    // Sorts the top-level nodes (and with recurse all levels).
    void AlphaSort(bool recurse = false);

    void FullExpand();
    void FullCollapse();

    // The node on the row at y (any x inside the client width); nullptr when
    // there is none.
    TTreeNode* GetNodeAt(int x, int y) const;
    THitTests GetHitTestInfoAt(int x, int y) const;

    int Indent = 19;
    int ItemHeight = 17;
    bool ReadOnly = false;
    bool HideSelection = true;
    bool RightClickSelect = false;
    bool RowSelect = false;
    TCustomImageList* Images = nullptr;
    TCustomImageList* StateImages = nullptr;

    TCanvas& Canvas() { return canvas_.Get(); }

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVChangedEvent OnDeletion;
    TTVExpandingEvent OnExpanding;
    TTVCollapsingEvent OnCollapsing;
    TTVChangedEvent OnExpanded;
    TTVChangedEvent OnCollapsed;
    TTVCompareEvent OnCompare;
    TTVCustomDrawItemEvent OnCustomDrawItem;

    void Paint(TCanvas& canvas) override;
    // A press on a scroll bar scrolls and goes no further.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Click() override;
    void DblClick() override;
    // Unhandled by OnMouseWheel, the wheel scrolls the rows.
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

protected:
    TRect ScrollClientRect() const override { return ClientRect(); }
    bool ScrollBarShown(bool vertical) const override {
        return vertical ? Bars().vert : Bars().horz;
    }
    TScrollAxis ScrollAxisOf(bool vertical) const override;
    void ScrollAxisTo(bool vertical, int position) override;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    struct BarsT {
        bool vert = false;
        bool horz = false;
    };
    BarsT Bars() const;
    // Rows that fit wholly in the items area (at least one).
    int PageRows() const;
    int ClampedTopRow(int rows) const;
    // Scrolls the least so that the row is in view.
    void ScrollIntoView(const TTreeNode* node);
    // Shown nodes in display order.
    std::vector<TTreeNode*> VisibleNodes() const;
    int RowOf(const TTreeNode* node) const;
    // Left edge of the label of a node on its row.
    int LabelLeft(const TTreeNode* node) const;
    int LabelWidth(const TTreeNode* node) const;
    int CompareNodes(TTreeNode* a, TTreeNode* b);
    void SortChildren(TTreeNode* parent, bool recurse);
    void NodeChanged(TTreeNode* node, bool textChanged, bool dataChanged);
    bool CanExpand(TTreeNode* node);
    bool CanCollapse(TTreeNode* node);
    // A node and its subtree are about to go: runs OnDeletion, moves the
    // selection away from them.
    void NodeDeleting(TTreeNode* node, bool clearing);

    TTreeNodes items_{this};
    TTreeNode* selected_ = nullptr;
    TSortType sortType_ = stNone;
    int topRow_ = 0;
    int scrollLeft_ = 0;
    TControlCanvas canvas_;
};

// -------------------------------------------------------------- status bar

class TStatusBar;
class TStatusPanels;

enum TStatusPanelStyle { psText, psOwnerDraw };

class TStatusPanel {
public:
    TStatusPanel(const TStatusPanel&) = delete;
    TStatusPanel& operator=(const TStatusPanel&) = delete;

    TStatusPanels* Collection() const { return owner_; }
    int Index() const;

    const UnicodeString& Text() const { return text_; }
    void SetText(const UnicodeString& text);
    int Width() const { return width_; }
    void SetWidth(int width);
    TStatusPanelStyle Style = psText;

private:
    friend class TStatusPanels;
    explicit TStatusPanel(TStatusPanels* owner) : owner_(owner) {}
    TStatusPanels* owner_;
    UnicodeString text_;
    int width_ = 50;
};

class TStatusPanels {
public:
    explicit TStatusPanels(TStatusBar* owner) : owner_(owner) {}
    TStatusPanels(const TStatusPanels&) = delete;
    TStatusPanels& operator=(const TStatusPanels&) = delete;

    TStatusBar* Owner() const { return owner_; }
    int Count() const { return static_cast<int>(panels_.size()); }
    // nullptr out of range.
    TStatusPanel* Items(int index) const;
    TStatusPanel* operator[](int index) const { return Items(index); }
    TStatusPanel* Add();
    TStatusPanel* Insert(int index);
    void Delete(int index);
    void Clear();

private:
    friend class TStatusPanel;
    TStatusBar* owner_;
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

using TDrawPanelEvent =
    std::function<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

// Panels side by side from the left; the last one takes the rest of the
// width. Owner-drawn panels are drawn by OnDrawPanel on Canvas().
class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TStatusBar"; }

    TStatusPanels* Panels() { return &panels_; }
    const TStatusPanels* Panels() const { return &panels_; }
    // Panel rectangle in client coordinates; empty out of range.
    TRect PanelRect(int index) const;

    bool SimplePanel = false;
    UnicodeString SimpleText;
    bool SizeGrip = true;

    TCanvas& Canvas() { return canvas_.Get(); }

    TDrawPanelEvent OnDrawPanel;

    void Paint(TCanvas& canvas) override;

private:
    TStatusPanels panels_{this};
    TControlCanvas canvas_;
};

// --------------------------------------------------------------- track bar

// A slider. Position stays within Min..Max; every change of Position, from
// code or from the user, runs OnChange.
//
// The user moves it as the class library's slider moves: a left press on
// the thumb drags it (the position follows the pointer), a press beside it
// moves it a page (PageSize) toward the press, the wheel a line (LineSize)
// a notch, back when turned away from the user; the keys are the desktop's
// (DesktopControls.cpp). Each move is a UserSetPosition.
class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TTrackBar"; }

    int Position() const { return position_; }
    void SetPosition(int position);
    int Min() const { return min_; }
    // Ignored above Max; the position follows into the range.
    void SetMin(int min);
    int Max() const { return max_; }
    // Ignored below Min; the position follows into the range.
    void SetMax(int max);

    int LineSize = 1;
    int PageSize = 2;

    // The user moves the slider: the position follows (clamped) and
    // OnChange runs even when it stays the same, as the window reports
    // every move.
    void UserSetPosition(int position);

    // The thumb in client coordinates, and the position whose thumb centre
    // lies nearest to x.
    TRect ThumbRect() const;
    int PositionAt(int x) const;

    TNotifyEvent OnChange;

    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

private:
    // The thumb centre of a position.
    int ThumbX(int position) const;

    int position_ = 0;
    int min_ = 0;
    int max_ = 10;
    bool dragging_ = false;
    // From the thumb centre to where it was taken.
    int grab_ = 0;
};

// A page of a page control, made by a form built in code.
TTabSheet* PlacePage(TComponent* owner, TPageControl* pages, const UnicodeString& name,
                     const char* caption);

// The text of an owner-drawn status panel, centred in the bar's font on the
// given colours.
void DrawStatusPanelText(TCanvas& canvas, const TRect& rect, TStatusBar* bar, TColor back,
                         TColor text, const UnicodeString& caption);
