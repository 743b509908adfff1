// What a press of the mouse does inside the platform's own controls on the
// desktop, before their mouse handlers run, as the system's controls do it
// themselves: a tree selects the node pressed on and folds or unfolds it at
// its button (or on a double click), a page control shows the page of the
// tab pressed on, a category panel folds or opens at its header (which no
// child covers), a tree list's check box cell is ticked or cleared, a grid
// makes the cell pressed on its current one, a list box chooses the item
// pressed on and a check list box ticks or clears it at its box. Headless,
// the same happens only when the caller asks for it (UserSelectTab,
// SetSelected, SetCollapsed...). Scroll bars, sliders and the wheel are the
// controls' own (ScrollBars.h, TTrackBar).
//
// Keys: the arrow keys, Home, End, Page Up and Page Down move the selected
// node of a tree, the chosen item of a list box, the current cell of a grid
// and the focused row of a tree list, through the same calls a click makes
// (so the same handlers run), and bring it into view; Left and Right fold
// and unfold tree nodes; Space ticks a check list box's chosen item. The
// same keys move a slider and choose a closed combo box's item.
//
// Focus and typing: a control that keeps its own text (TDesktopTypingTarget)
// hears of the focus coming and going and of each character typed.
#include "CategoryPanels.h"
#include "CheckLst.h"
#include "ComCtrls.h"
#include "DesktopTyping.h"
#include "Grids.h"
#include "ListCtrls.h"
#include "TreeList.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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
    if (auto* list = dynamic_cast<TListBox*>(target)) {
        // The item under the pointer is chosen; the click that follows the
        // release runs OnClick. A press on a check list box's check box
        // ticks or clears it too.
        const int index = list->ItemAtPos(TPoint{x, y}, true);
        if (button != mbLeft || index < 0)
            return;
        if (index != list->ItemIndex()) {
            list->SetItemIndex(index);
            list->Invalidate();
        }
        if (auto* checks = dynamic_cast<TCheckListBox*>(list)) {
            // The box with its margins, from the row's left edge.
            if (x < checks->CheckBoxRect(index).Right + 2)
                checks->UserToggle(index);
        }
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

namespace {

constexpr std::uint16_t kPageUp = 0x21;
constexpr std::uint16_t kPageDown = 0x22;
constexpr std::uint16_t kEnd = 0x23;
constexpr std::uint16_t kHome = 0x24;

// The position a vertical key moves to among count rows from current (-1:
// none yet), page rows at a time; -1 for any other key.
int MovedRow(std::uint16_t key, int current, int count, int page) {
    if (count <= 0)
        return -1;
    const int last = count - 1;
    const int step = std::max(1, page - 1);
    switch (key) {
    case VK_UP:
        return current < 0 ? 0 : std::max(current - 1, 0);
    case VK_DOWN:
        return current < 0 ? 0 : std::min(current + 1, last);
    case kPageUp:
        return current < 0 ? 0 : std::max(current - step, 0);
    case kPageDown:
        return current < 0 ? 0 : std::min(current + step, last);
    case kHome:
        return 0;
    case kEnd:
        return last;
    default:
        return -1;
    }
}

bool TreeKey(TTreeView& tree, std::uint16_t key) {
    std::vector<TTreeNode*> rows;
    for (TTreeNode* n = tree.Items()->GetFirstNode(); n; n = n->GetNext())
        if (n->IsVisible())
            rows.push_back(n);
    TTreeNode* selected = tree.Selected();
    const auto at = std::find(rows.begin(), rows.end(), selected);
    const int current = at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
    TTreeNode* next = nullptr;
    if (key == VK_LEFT || key == VK_RIGHT) {
        if (current < 0)
            return true;
        if (key == VK_LEFT && selected->HasChildren() && selected->Expanded())
            selected->SetExpanded(false);
        else if (key == VK_LEFT)
            next = selected->Parent();
        else if (selected->HasChildren() && !selected->Expanded())
            selected->SetExpanded(true);
        else
            next = selected->getFirstChild();
    } else {
        const int page = tree.ItemHeight > 0 ? tree.ItemsRect().Height() / tree.ItemHeight : 1;
        const int row = MovedRow(key, current, static_cast<int>(rows.size()), page);
        if (row < 0)
            return key == VK_UP || key == VK_DOWN || key == kPageUp || key == kPageDown ||
                   key == kHome || key == kEnd;
        next = rows[static_cast<size_t>(row)];
    }
    if (next && next != selected)
        tree.SetSelected(next);
    if (tree.Selected() && tree.Selected()->IsVisible())
        tree.Selected()->MakeVisible();
    return true;
}

bool ListBoxKey(TListBox& list, std::uint16_t key) {
    if (auto* checks = dynamic_cast<TCheckListBox*>(&list); checks && key == VK_SPACE) {
        checks->UserToggle(list.ItemIndex());
        return true;
    }
    const int index = MovedRow(key, list.ItemIndex(), list.Items()->Count(), list.PageRows());
    if (index < 0 && key != VK_UP && key != VK_DOWN && key != kPageUp && key != kPageDown &&
        key != kHome && key != kEnd)
        return false;
    if (index >= 0 && index != list.ItemIndex())
        list.UserSelect(index);
    return true;
}

// A closed combo box with the keyboard, as the system's takes it: Up and
// Down (Left and Right too without an edit field, whose caret they move
// otherwise), Home and End there as well, and the page keys choose another
// item through the call a click in the list makes.
bool ComboBoxKey(TComboBox& combo, std::uint16_t key) {
    const bool caretKey = key == VK_LEFT || key == VK_RIGHT || key == kHome || key == kEnd;
    if (combo.HasEdit() && caretKey)
        return false;
    if (key == VK_LEFT)
        key = VK_UP;
    else if (key == VK_RIGHT)
        key = VK_DOWN;
    // The page keys step by the rows its dropped-down list shows.
    const int index = MovedRow(key, combo.ItemIndex(), combo.Items()->Count(), 8);
    if (index < 0)
        return key == VK_UP || key == VK_DOWN || key == kPageUp || key == kPageDown ||
               key == kHome || key == kEnd;
    if (index != combo.ItemIndex()) {
        combo.UserSelect(index);
        combo.Invalidate();
    }
    return true;
}

bool GridKey(TDrawGrid& grid, std::uint16_t key, TShiftState shift) {
    const int fixedCols = grid.FixedCols(), fixedRows = grid.FixedRows();
    const int cols = grid.ColCount(), rows = grid.RowCount();
    if (fixedCols >= cols || fixedRows >= rows)
        return false;
    const int shownRows = grid.VisibleRowCount();
    const bool rowSelect = grid.Options.Contains(goRowSelect);
    const bool ctrl = shift.Contains(ssCtrl);
    int col = grid.Col(), row = grid.Row();
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
        if (rowSelect)
            return false;
        col = std::clamp(col + (key == VK_LEFT ? -1 : 1), fixedCols, cols - 1);
        break;
    case kHome:
    case kEnd:
        if (rowSelect || ctrl)
            row = key == kHome ? fixedRows : rows - 1;
        if (!rowSelect)
            col = key == kHome ? fixedCols : cols - 1;
        break;
    default: {
        const int moved = MovedRow(key, row - fixedRows, rows - fixedRows, shownRows);
        if (moved < 0)
            return false;
        row = fixedRows + moved;
    }
    }
    // The grid scrolls its new current cell into view.
    if (col != grid.Col() || row != grid.Row())
        grid.UserSelectCell(col, row);
    return true;
}

// Focuses the first row from index on in the direction that its
// OnCanFocusNode lets take the focus; false when none did.
bool FocusFrom(TcxTreeList& list, const std::vector<TcxTreeListNode*>& rows, int index, int step,
               int stop) {
    for (int i = index; i != stop; i += step) {
        TcxTreeListNode* node = rows[static_cast<size_t>(i)];
        if (node == list.FocusedNode())
            return true;
        list.SetFocusedNode(node);
        if (list.FocusedNode() == node)
            return true;
    }
    return false;
}

bool TreeListKey(TcxTreeList& list, std::uint16_t key) {
    TcxTreeListNode* focused = list.FocusedNode();
    if (key == VK_LEFT || key == VK_RIGHT) {
        if (!focused)
            return false;
        if (focused->HasChildren() && focused->Expanded() == (key == VK_LEFT)) {
            focused->SetExpanded(key == VK_RIGHT);
            return true;
        }
        if (key == VK_LEFT && focused->Parent())
            list.SetFocusedNode(focused->Parent());
        return true;
    }
    const std::vector<TcxTreeListNode*> rows = list.ShownNodes();
    const auto at = std::find(rows.begin(), rows.end(), focused);
    const int current = at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
    const int count = static_cast<int>(rows.size());
    const int target = MovedRow(key, current, count, list.PageRows());
    if (target < 0)
        return false;
    // Rows that refuse the focus are passed over: onward in the key's
    // direction (from the last row back for End), else back toward the
    // focused row.
    const bool onward =
        key != kEnd && (current < 0 || key == VK_DOWN || key == kPageDown || key == kHome);
    const int step = onward ? 1 : -1;
    if (!FocusFrom(list, rows, target, step, onward ? count : -1) && current >= 0 && key != kHome &&
        key != kEnd)
        FocusFrom(list, rows, target - step, -step, current);
    return true;
}

// A slider moves as the class library's does: Left and Up back a line,
// Right and Down on a line, Page Up and Page Down a page, Home and End to
// the ends; every such key is a move of the user's, even at an end.
bool TrackBarKey(TTrackBar& track, std::uint16_t key) {
    int position = track.Position();
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        position -= track.LineSize;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        position += track.LineSize;
        break;
    case kPageUp:
        position -= track.PageSize;
        break;
    case kPageDown:
        position += track.PageSize;
        break;
    case kHome:
        position = track.Min();
        break;
    case kEnd:
        position = track.Max();
        break;
    default:
        return false;
    }
    track.UserSetPosition(position);
    return true;
}

} // namespace

// A key that went down on the focused control and that neither its nor the
// form's OnKeyDown took; true when it moved a selection (or was a moving
// key of that control) and goes no further.
bool DesktopControlsKey(TWinControl* target, std::uint16_t key, TShiftState shift) {
    if (!target->Enabled())
        return false;
    if (auto* tree = dynamic_cast<TTreeView*>(target))
        return TreeKey(*tree, key);
    if (auto* list = dynamic_cast<TListBox*>(target))
        return ListBoxKey(*list, key);
    if (auto* grid = dynamic_cast<TDrawGrid*>(target))
        return GridKey(*grid, key, shift);
    if (auto* list = dynamic_cast<TcxTreeList*>(target))
        return TreeListKey(*list, key);
    if (auto* track = dynamic_cast<TTrackBar*>(target))
        return TrackBarKey(*track, key);
    if (auto* combo = dynamic_cast<TComboBox*>(target); combo && !shift.Contains(ssAlt))
        return ComboBoxKey(*combo, key);
    return false;
}
