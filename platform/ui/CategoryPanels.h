// The category panel group: a scrolling column of captioned panels, each of
// which folds to its header. The panels stack in the order they joined the
// group; a hidden panel takes no room. While they are higher than the group
// a vertical scroll bar shows at its right (the panels leave it room), and
// the bar, the wheel and the focus moving to a control inside scroll the
// column (ScrollBars.h).
#pragma once

#include "ExtCtrls.h"

#include <memory>
#include <vector>

class TCategoryPanelGroup;

class TCategoryPanel : public TPanel {
public:
    explicit TCategoryPanel(TComponent* AOwner);
    // Leaves its group first, so that the group forgets it.
    ~TCategoryPanel() override;
    UnicodeString ClassName() const override { return "TCategoryPanel"; }

    // The group the panel sits in; nullptr when its parent is none.
    TCategoryPanelGroup* PanelGroup() const;

    bool Collapsed() const { return collapsed_; }
    // Folds the panel to its header (OnCollapse) or opens it to its height
    // (OnExpand); nothing happens when the state does not change.
    void SetCollapsed(bool collapsed);
    void Collapse() { SetCollapsed(true); }
    void Expand() { SetCollapsed(false); }
    // The height the panel has when open, whether or not it is open now.
    int ExpandedHeight() const { return expandedHeight_; }
    // The header's height (the group's, else 24); a press there folds or
    // opens the panel on the desktop.
    int HeaderHeight() const;

    // A height set while the panel is folded is kept for when it opens.
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void SetParent(TWinControl* parent) override;
    void Paint(TCanvas& canvas) override;

    TNotifyEvent OnExpand;
    TNotifyEvent OnCollapse;

protected:
    // Aligned children go below the header.
    TRect AlignRect() const override;

private:
    bool collapsed_ = false;
    int expandedHeight_ = 0;
};

class TCategoryPanelGroup : public TWinControl {
public:
    explicit TCategoryPanelGroup(TComponent* AOwner);
    ~TCategoryPanelGroup() override;
    UnicodeString ClassName() const override { return "TCategoryPanelGroup"; }

    // The height of every panel's header.
    int HeaderHeight() const { return headerHeight_; }
    void SetHeaderHeight(int height);

    // The category panels in their stacking order.
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    TCategoryPanel* Panels(int index) const;

    // The height of the visible panels together.
    int ContentHeight() const;
    // How far the column is scrolled up, between 0 and what the content
    // leaves beyond the client height.
    int VertScrollPosition() const { return scroll_; }
    void SetVertScrollPosition(int position);
    // Scrolls the least distance that brings the control (a panel or any
    // control inside one) wholly into view, its top first when it is
    // higher than the group; a control outside the group changes nothing.
    void ScrollInView(const TControl* control);

    // Places the panels again (after a panel changed its height or
    // visibility).
    void LayoutPanels();

    void SetBounds(int left, int top, int width, int height) override;
    void Paint(TCanvas& canvas) override;
    TControlScrollBars* ChildScrollBars() const override;

protected:
    void ControlChanged(TControl* control, TOperation operation) override;

private:
    class BarsT;
    std::unique_ptr<BarsT> bars_;
    std::vector<TCategoryPanel*> panels_;
    int headerHeight_ = 24;
    int scroll_ = 0;
    bool laying_ = false;
};
