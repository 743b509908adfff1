// What a press of the mouse does inside the platform's own controls on the
// desktop, before their mouse handlers run, as the system's controls do it
// themselves: a tree selects the node pressed on and folds or unfolds it at
// its button (or on a double click), a page control shows the page of the
// tab pressed on, a category panel folds or opens at its header (which no
// child covers), a tree
// list's check box cell is ticked or cleared, a grid makes the cell pressed
// on its current one. Headless,
// the same happens only when the caller asks for it (UserSelectTab,
// SetSelected, SetCollapsed...).
//
// Focus and typing: a control that keeps its own text (TDesktopTypingTarget)
// hears of the focus coming and going and of each character typed.
#include "CategoryPanels.h"
#include "ComCtrls.h"
#include "DesktopTyping.h"
#include "Grids.h"
#include "TreeList.h"

void DesktopControlsPress(TControl* target, TMouseButton button, int x, int y, bool doubled) {
    if (auto* tree = dynamic_cast<TTreeView*>(target)) {
        // The scroll bars are the tree's own.
        if (!tree->ItemsRect().Contains(TPoint{x, y}))
            return;
        if (button != mbLeft && !(button == mbRight && tree->RightClickSelect))
            return;
        TTreeNode* node = tree->GetNodeAt(x, y);
        if (!node)
            return;
        const THitTests hit = tree->GetHitTestInfoAt(x, y);
        if (button == mbLeft && hit.Contains(htOnButton)) {
            if (node->HasChildren())
                node->SetExpanded(!node->Expanded());
            return;
        }
        if (!hit.Contains(htOnItem))
            return;
        tree->SetSelected(node);
        if (button == mbLeft && doubled && node->HasChildren() && tree->Selected() == node)
            node->SetExpanded(!node->Expanded());
        return;
    }
    if (auto* pages = dynamic_cast<TPageControl*>(target)) {
        if (button != mbLeft)
            return;
        const int tab = pages->IndexOfTabAt(x, y);
        if (tab >= 0)
            pages->UserSelectTab(tab);
        return;
    }
    if (auto* grid = dynamic_cast<TDrawGrid*>(target)) {
        int col = -1, row = -1;
        grid->MouseToCell(x, y, col, row);
        if (button == mbLeft && col >= 0 && row >= 0)
            grid->UserPressCell(col, row);
        return;
    }
    if (auto* list = dynamic_cast<TcxTreeList*>(target)) {
        if (button != mbLeft)
            return;
        const TcxTreeListHitTest hit = list->HitTest(x, y);
        if (hit.HitNode && hit.HitColumn && hit.HitColumn->Kind == ckCheckBox)
            list->UserToggle(hit.HitNode, hit.HitColumn);
        return;
    }
    if (auto* panel = dynamic_cast<TCategoryPanel*>(target)) {
        if (button == mbLeft && y >= 0 && y < panel->HeaderHeight())
            panel->SetCollapsed(!panel->Collapsed());
        return;
    }
}

// Whether a point of the control (its client coordinates) is its own even
// where a child lies over it: a category panel's header is outside the area
// its children show in, so a child placed at the panel's top (a cover over
// the whole panel) never takes the header's presses.
bool DesktopControlsKeepsPoint(const TControl* control, int /*x*/, int y) {
    if (auto* panel = dynamic_cast<const TCategoryPanel*>(control))
        return y >= 0 && y < panel->HeaderHeight();
    return false;
}

// Moves the focus to the control as a click or Tab does.
void DesktopControlsFocus(TWinControl* control) {
    TForm* form = GetParentForm(control);
    TWinControl* old = form ? form->ActiveControl() : nullptr;
    if (old != control) {
        if (auto* leaving = dynamic_cast<TDesktopTypingTarget*>(old))
            leaving->DesktopFocusLeaving();
        if (auto* entering = dynamic_cast<TDesktopTypingTarget*>(control))
            entering->DesktopFocusEntered();
    }
    control->SetFocus();
}

// A character that the target's KeyPress let through.
void DesktopControlsTyped(TWinControl* target, char16_t ch) {
    if (auto* typing = dynamic_cast<TDesktopTypingTarget*>(target); typing && ch)
        typing->DesktopTyped(ch);
}
