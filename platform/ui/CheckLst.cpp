/*
 * Adds a check mark to each list item, held in checked_, an array parallel to the items.
 * ItemsChanged keeps the two in step by moving the marks with their items, and the index checks
 * elsewhere go by the size of checked_. A user's tick passes through UserToggle to SetChecked
 * before the event fires, so a handler reads the new state.
 */
#include "CheckLst.h"

namespace {
constexpr int boxSize = 11;
constexpr int boxMargin = 2;
} // namespace

TCheckListBox::TCheckListBox(TComponent* AOwner) : TListBox(AOwner) {}

bool TCheckListBox::Checked(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= checked_.size())
        return false;
    return checked_[static_cast<std::size_t>(index)] != 0;
}

void TCheckListBox::SetChecked(int index, bool checked) {
    if (index < 0 || static_cast<std::size_t>(index) >= checked_.size())
        return;
    checked_[static_cast<std::size_t>(index)] = checked ? 1 : 0;
    Invalidate();
}

void TCheckListBox::CheckAll(bool checked) {
    for (auto& c : checked_)
        c = checked ? 1 : 0;
    Invalidate();
}

void TCheckListBox::UserToggle(int index) {
    if (!Enabled() || index < 0 || static_cast<std::size_t>(index) >= checked_.size())
        return;
    SetChecked(index, !Checked(index));
    Fire(OnClickCheck);
}

void TCheckListBox::ItemsChanged(ItemsChange change, int index) {
    switch (change) {
    case ItemsChange::Inserted:
        // An index equal to the size is an append. Inserting at 1 turns the marks 1, 0, 1 into 1,
        // 0, 0, 1.
        if (index >= 0 && static_cast<std::size_t>(index) <= checked_.size())
            checked_.insert(checked_.begin() + index, 0);
        break;
    case ItemsChange::Deleted:
        if (index >= 0 && static_cast<std::size_t>(index) < checked_.size())
            checked_.erase(checked_.begin() + index);
        break;
    case ItemsChange::Reset:
        // Without this the resize below would keep old marks on the new items.
        checked_.clear();
        break;
    }
    // Whatever the change, the marks cover exactly the items.
    checked_.resize(static_cast<std::size_t>(items_.Count()), 0);
    // Comes last, so the base class reacts with the marks already matching the items.
    TListBox::ItemsChanged(change, index);
}

TRect TCheckListBox::CheckBoxRect(int index) const {
    const TRect r = ItemRect(index);
    // In a row 16 high the box starts (16 - 11) / 2 = 2 below the row's top.
    const int top = r.Top + (r.Height() - boxSize) / 2;
    const int left = r.Left + boxMargin;
    return TRect{left, top, left + boxSize, top + boxSize};
}

void TCheckListBox::PaintItem(TCanvas& canvas, int index, const TRect& r, TOwnerDrawState) {
    const int offset = boxMargin * 2 + boxSize;
    // Uses the brush as the caller set it, so it must come before the box changes the brush
    // colour.
    canvas.FillRect(r);
    canvas.TextOut(r.Left + offset + 2, r.Top, items_[index]);
    const TRect box = CheckBoxRect(index);
    canvas.Brush.Color = clWindow;
    canvas.Pen.Color = Enabled() ? clWindowText : clGrayText;
    canvas.Rectangle(box);
    if (Checked(index)) {
        canvas.MoveTo(box.Left + 2, box.Top + 5);
        canvas.LineTo(box.Left + 4, box.Top + 8);
        canvas.LineTo(box.Left + 9, box.Top + 2);
    }
}
