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
        if (index >= 0 && static_cast<std::size_t>(index) <= checked_.size())
            checked_.insert(checked_.begin() + index, 0);
        break;
    case ItemsChange::Deleted:
        if (index >= 0 && static_cast<std::size_t>(index) < checked_.size())
            checked_.erase(checked_.begin() + index);
        break;
    case ItemsChange::Reset:
        checked_.clear();
        break;
    }
    // Whatever the change, the marks cover exactly the items.
    checked_.resize(static_cast<std::size_t>(items_.Count()), 0);
    TListBox::ItemsChanged(change, index);
}

void TCheckListBox::Paint(TCanvas& canvas) {
    TControlCanvas::PaintScope scope(canvas_, canvas, Font());
    PaintBox(canvas, Color(), true, false);
    const int offset = boxMargin * 2 + boxSize;
    for (int i = 0; i < items_.Count(); ++i) {
        TRect r = ItemRect(i);
        if (r.Top >= ClientHeight())
            break;
        canvas.Brush.Color = i == itemIndex_ ? clHighlight : Color();
        canvas.Font.Color = i == itemIndex_ ? clHighlightText : Font().Color;
        canvas.FillRect(r);
        canvas.TextOut(r.Left + offset + 2, r.Top, items_[i]);
        const int top = r.Top + (r.Height() - boxSize) / 2;
        const int left = r.Left + boxMargin;
        canvas.Brush.Color = clWindow;
        canvas.Pen.Color = Enabled() ? clWindowText : clGrayText;
        canvas.Rectangle(left, top, left + boxSize, top + boxSize);
        if (Checked(i)) {
            canvas.MoveTo(left + 2, top + 5);
            canvas.LineTo(left + 4, top + 8);
            canvas.LineTo(left + 9, top + 2);
        }
    }
}
