/*
 * Stacks foldable panels in a scrolling column and keeps their heights, the scroll position and
 * the bar in step. Changes of a panel's height, visibility or membership end in the group's
 * LayoutPanels, which clamps the scroll position, updates the bar and then places the visible
 * panels from the top down. Placing a panel can call back into LayoutPanels, so laying_ guards
 * against re-entry. A panel keeps its open height apart from its actual height, which lets the
 * layout hand over the open height in either state.
 */
#include "CategoryPanels.h"

#include "ScrollBars.h"

#include <algorithm>

// ----------------------------------------------------------- TCategoryPanel

TCategoryPanel::TCategoryPanel(TComponent* AOwner) : TPanel(AOwner) {
    BevelOuter = bvNone;
    // Runs this class's own SetBounds, which also records 200 as the open height.
    SetBounds(0, 0, 185, 200);
}

TCategoryPanel::~TCategoryPanel() {
    // Must happen while this is still a TCategoryPanel: the group's ControlChanged finds its entry
    // by dynamic_cast, which would give null once this destructor has finished, leaving a dangling
    // pointer in panels_.
    if (PanelGroup() != nullptr)
        SetParent(nullptr);
}

TCategoryPanelGroup* TCategoryPanel::PanelGroup() const {
    return dynamic_cast<TCategoryPanelGroup*>(Parent());
}

int TCategoryPanel::HeaderHeight() const {
    const TCategoryPanelGroup* group = PanelGroup();
    return group ? group->HeaderHeight() : 24;
}

void TCategoryPanel::SetCollapsed(bool collapsed) {
    if (collapsed == collapsed_)
        return;
    // Set before the height changes. The call below goes to TPanel because this class's SetBounds
    // would take a folded height of 24 for a new open height.
    collapsed_ = collapsed;
    // The folded height is the header's; the open height stays kept.
    TPanel::SetBounds(Left(), Top(), Width(), collapsed ? HeaderHeight() : expandedHeight_);
    if (TCategoryPanelGroup* group = PanelGroup())
        group->LayoutPanels();
    Fire(collapsed ? OnCollapse : OnExpand);
}

void TCategoryPanel::SetBounds(int left, int top, int width, int height) {
    // With a header of 24 and an open height of 200, a call with height 24 keeps the 200, while
    // one with 150 makes 150 the open height; the panel stays 24 high both times.
    if (collapsed_) {
        // The parent re-placing a folded panel hands its folded height back:
        // that is no new open height.
        if (height != Height())
            expandedHeight_ = std::max(height, 0);
        height = HeaderHeight();
    } else {
        expandedHeight_ = std::max(height, 0);
    }
    const int oldHeight = Height();
    TPanel::SetBounds(left, top, width, height);
    // A move or a new width leaves the stacking alone; a new height shifts the panels below.
    if (Height() != oldHeight)
        if (TCategoryPanelGroup* group = PanelGroup())
            group->LayoutPanels();
}

void TCategoryPanel::SetVisible(bool visible) {
    const bool changed = visible != Visible();
    TPanel::SetVisible(visible);
    if (changed)
        if (TCategoryPanelGroup* group = PanelGroup())
            group->LayoutPanels();
}

void TCategoryPanel::SetParent(TWinControl* parent) {
    TPanel::SetParent(parent);
    // The header height depends on the parent: a folded panel that leaves a group with 30 high
    // headers goes to 24. TPanel's SetBounds leaves the open height untouched.
    if (collapsed_)
        TPanel::SetBounds(Left(), Top(), Width(), HeaderHeight());
}

TRect TCategoryPanel::AlignRect() const {
    const TRect r = TPanel::AlignRect();
    // The minimum keeps the rectangle from turning inside out when the panel is lower than its
    // header; a folded panel leaves its aligned children no height.
    return TRect{r.Left, std::min(r.Top + HeaderHeight(), r.Bottom), r.Right, r.Bottom};
}

void TCategoryPanel::Paint(TCanvas& canvas) {
    canvas.Brush.Color = Color();
    canvas.FillRect(ClientRect());
    const int header = std::min(HeaderHeight(), Height());
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(TRect{0, 0, Width(), header});
    canvas.Font = Font();
    canvas.TextOut(8, std::max(0, (header - canvas.TextHeight(Caption())) / 2), Caption());
}

// ------------------------------------------------------ TCategoryPanelGroup

// The group's column is its content: the bar reaches as far as the shown
// panels and scrolls by the group's own position.
class TCategoryPanelGroup::BarsT : public TControlScrollBars {
public:
    explicit BarsT(TCategoryPanelGroup& group) : TControlScrollBars(group), group_(group) {}
    void Hold(int position) { SetHeldPosition(true, position); }
    void ScrollInView(const TControl* control) override { group_.ScrollInView(control); }

protected:
    int Extent(bool vertical) const override { return vertical ? group_.ContentHeight() : 0; }
    // The way back from the bar: the new position goes to the group, whose layout reports it to
    // the bar again through Hold.
    void MoveContent(bool vertical, int position) override {
        if (vertical)
            group_.SetVertScrollPosition(position);
    }

private:
    TCategoryPanelGroup& group_;
};

TCategoryPanelGroup::TCategoryPanelGroup(TComponent* AOwner)
    : TWinControl(AOwner), bars_(std::make_unique<BarsT>(*this)) {
    // Lays out the column at once, so bars_ must already exist.
    SetBounds(0, 0, 200, 400);
}

TCategoryPanelGroup::~TCategoryPanelGroup() {
    // The panels leave without asking the bars.
    MarkDestroying();
}

TControlScrollBars* TCategoryPanelGroup::ChildScrollBars() const {
    return bars_.get();
}

void TCategoryPanelGroup::SetHeaderHeight(int height) {
    headerHeight_ = std::max(height, 0);
    // Handing back the open height leaves it unchanged, while the panel's SetBounds picks up the
    // new header height.
    for (TCategoryPanel* panel : panels_)
        if (panel->Collapsed())
            panel->SetBounds(panel->Left(), panel->Top(), panel->Width(), panel->ExpandedHeight());
    LayoutPanels();
}

TCategoryPanel* TCategoryPanelGroup::Panels(int index) const {
    return index >= 0 && index < PanelCount() ? panels_[static_cast<std::size_t>(index)] : nullptr;
}

int TCategoryPanelGroup::ContentHeight() const {
    int height = 0;
    for (const TCategoryPanel* panel : panels_)
        if (panel->Visible())
            height += panel->Height();
    return height;
}

void TCategoryPanelGroup::SetVertScrollPosition(int position) {
    const int most = std::max(0, ContentHeight() - ClientHeight());
    // With 600 of content in a client height of 400 the range is 0 to 200, so 250 becomes 200.
    const int clamped = std::clamp(position, 0, most);
    if (clamped == scroll_)
        return;
    scroll_ = clamped;
    LayoutPanels();
}

void TCategoryPanelGroup::ScrollInView(const TControl* control) {
    if (control == nullptr)
        return;
    int top = 0;
    const TControl* c = control;
    // Adds up the offsets until c is the group's direct child; reaching null means the control
    // lies outside the group.
    while (c != nullptr && c->Parent() != this) {
        top += c->Top();
        c = c->Parent();
    }
    if (c == nullptr || !control->Visible())
        return;
    // From the top of the column, not of the view.
    const int contentTop = top + c->Top() + scroll_;
    const int contentBottom = contentTop + control->Height();
    int position = scroll_;
    // With a client height of 400 and no scroll, a control from 450 to 500 moves the position to
    // 100. The top is tested afterwards, so it wins when the control is higher than the view.
    if (contentBottom > position + ClientHeight())
        position = contentBottom - ClientHeight();
    if (contentTop < position)
        position = contentTop;
    SetVertScrollPosition(position);
}

void TCategoryPanelGroup::LayoutPanels() {
    if (laying_)
        return;
    laying_ = true;
    // A column that became shorter leaves no gap below its end.
    scroll_ = std::clamp(scroll_, 0, std::max(0, ContentHeight() - ClientHeight()));
    bars_->Hold(scroll_);
    // Must precede Shown below, so that the panel width follows the bar's new state.
    bars_->Update();
    // The panels leave room for the bar.
    const int width =
        std::max(0, ClientWidth() - (bars_->Shown(true) ? TInnerScrollBars::Size : 0));
    // Scrolled by 50, panels 200 and 24 high get the tops -50 and 150.
    int y = -scroll_;
    for (TCategoryPanel* panel : panels_) {
        if (!panel->Visible())
            continue;
        panel->SetBounds(0, y, width, panel->ExpandedHeight());
        y += panel->Height();
    }
    laying_ = false;
}

void TCategoryPanelGroup::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    LayoutPanels();
}

void TCategoryPanelGroup::Paint(TCanvas& canvas) {
    canvas.Brush.Color = Color();
    canvas.FillRect(ClientRect());
}

void TCategoryPanelGroup::ControlChanged(TControl* control, TOperation operation) {
    TWinControl::ControlChanged(control, operation);
    auto* panel = dynamic_cast<TCategoryPanel*>(control);
    if (panel == nullptr)
        return;
    // Appending makes the order of joining the stacking order; the pointers are not owned.
    if (operation == opInsert)
        panels_.push_back(panel);
    else
        panels_.erase(std::remove(panels_.begin(), panels_.end(), panel), panels_.end());
    if (!Destroying())
        LayoutPanels();
}
