/*
 * Holds the texts of list and combo boxes, keeps track of the chosen item and paints both
 * controls. The string list makes a change first and then calls ItemsChanged on its control, which
 * shifts or clears the chosen index and repaints. When another item or none becomes chosen,
 * SetItemIndex and ItemsChanged call ChoiceChanged, where a combo box brings its text into line.
 * The list box adds scrolling by whole rows. User actions enter through UserSelect and UserType,
 * which update the state before they run handlers.
 */
#include "ListCtrls.h"

#include <algorithm>

// ------------------------------------------------------------------ items

int TListItems::Add(const UnicodeString& s) {
    return AddObject(s, nullptr);
}

int TListItems::AddObject(const UnicodeString& s, void* object) {
    const int before = Count();
    const int index = TStringList::AddObject(s, object);
    // A sorted list ignoring a duplicate adds nothing.
    if (Count() != before)
        control_->ItemsChanged(TCustomListControl::ItemsChange::Inserted, index);
    return index;
}

void TListItems::Insert(int index, const UnicodeString& s) {
    TStringList::Insert(index, s);
    control_->ItemsChanged(TCustomListControl::ItemsChange::Inserted, index);
}

void TListItems::Delete(int index) {
    TStringList::Delete(index);
    control_->ItemsChanged(TCustomListControl::ItemsChange::Deleted, index);
}

void TListItems::Clear() {
    TStringList::Clear();
    Reset();
}

void TListItems::Exchange(int index1, int index2) {
    TStringList::Exchange(index1, index2);
    Reset();
}

void TListItems::SetText(const UnicodeString& text) {
    TStringList::SetText(text);
    Reset();
}

void TListItems::SetCommaText(const UnicodeString& text) {
    TStringList::SetCommaText(text);
    Reset();
}

void TListItems::SetDelimitedText(const UnicodeString& text) {
    TStringList::SetDelimitedText(text);
    Reset();
}

void TListItems::SetSorted(bool sorted) {
    if (sorted == Sorted())
        return;
    TStringList::SetSorted(sorted);
    Reset();
}

void TListItems::Sort() {
    TStringList::Sort();
    Reset();
}

void TListItems::LoadFromFile(const UnicodeString& fileName) {
    TStringList::LoadFromFile(fileName);
    Reset();
}

void TListItems::Assign(const TStringList& source) {
    if (&source == this)
        return;
    // The control decides about sorting, not the source list.
    const bool sorted = Sorted();
    // The base calls are used so that the control hears of one Reset, after both steps, and not of
    // a half-finished list.
    TStringList::Assign(source);
    TStringList::SetSorted(sorted);
    Reset();
}

void TListItems::AddStrings(const TStringList& source) {
    // Goes item by item through AddObject, so each insert shifts the choice; unlike with Assign,
    // the chosen item survives.
    for (int i = 0; i < source.Count(); ++i)
        AddObject(source[i], source.Objects(i));
}

void TListItems::Reset() {
    control_->ItemsChanged(TCustomListControl::ItemsChange::Reset, -1);
}

// ------------------------------------------------------------ list control

TCustomListControl::TCustomListControl(TComponent* AOwner) : TWinControl(AOwner) {
    TabStop = true;
    color_ = clWindow;
}

void TCustomListControl::SetItemIndex(int index) {
    if (index < 0 || index >= items_.Count())
        index = -1;
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    ChoiceChanged();
    Invalidate();
}

void TCustomListControl::SetSorted(bool sorted) {
    if (sorted == items_.Sorted())
        return;
    const bool had = itemIndex_ >= 0;
    // Text and object are copied before sorting, because sorting moves the entries and its Reset
    // clears the choice. Both are compared afterwards, so that of two equal texts with different
    // objects the right one is found.
    const UnicodeString chosen = had ? items_[itemIndex_] : UnicodeString();
    void* object = had ? items_.Objects(itemIndex_) : nullptr;
    items_.SetSorted(sorted);
    if (had) {
        for (int i = 0; i < items_.Count(); ++i)
            if (items_[i] == chosen && items_.Objects(i) == object) {
                SetItemIndex(i);
                break;
            }
    }
}

void TCustomListControl::ItemsChanged(ItemsChange change, int index) {
    switch (change) {
    case ItemsChange::Inserted:
        // An insert at or above the chosen item pushes it down: with item 3 chosen, inserting at 3
        // makes it 4, inserting at 4 leaves it. The text is the same, so ChoiceChanged is not
        // needed.
        if (itemIndex_ >= 0 && index <= itemIndex_)
            ++itemIndex_;
        break;
    case ItemsChange::Deleted:
        if (index == itemIndex_) {
            itemIndex_ = -1;
            ChoiceChanged();
        } else if (itemIndex_ >= 0 && index < itemIndex_) {
            // Deleting item 1 while 3 is chosen gives 2.
            --itemIndex_;
        }
        break;
    case ItemsChange::Reset:
        if (itemIndex_ != -1) {
            itemIndex_ = -1;
            ChoiceChanged();
        }
        break;
    }
    Invalidate();
}

void TCustomListControl::DrawItem(int index, TRect rect, TOwnerDrawState state) {
    if (OnDrawItem && !Destroying()) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    TCanvas& canvas = Canvas();
    canvas.FillRect(rect);
    // A combo box with nothing chosen passes index -1; a handler receives it as it is, the default
    // drawing leaves the area blank.
    if (index >= 0 && index < items_.Count())
        canvas.TextOut(rect.Left + 2, rect.Top, items_[index]);
}

// ---------------------------------------------------------------- list box

TListBox::TListBox(TComponent* AOwner) : TCustomListControl(AOwner) {
    SetBounds(0, 0, 121, 97);
}

bool TListBox::ScrollBarShown(bool vertical) const {
    const int h = ItemHeight > 0 ? ItemHeight : 1;
    // The product is taken in 64 bits so that a long list cannot overflow it. With rows of 16 and
    // a client height of 97, six items (96) need no bar and seven (112) do.
    return vertical && static_cast<long long>(items_.Count()) * h > ClientHeight();
}

TRect TListBox::ItemsRect() const {
    return ScrollContentRect();
}

int TListBox::PageRows() const {
    const int h = ItemHeight > 0 ? ItemHeight : 1;
    return std::max(1, ItemsRect().Height() / h);
}

int TListBox::TopIndex() const {
    // Clamped on every read, since deletions change the count without touching topIndex_. With 10
    // items and 6 rows the highest top is 4; after two deletions the same stored 4 reads as 2.
    return std::clamp(topIndex_, 0, std::max(0, items_.Count() - PageRows()));
}

void TListBox::SetTopIndex(int index) {
    const int before = TopIndex();
    topIndex_ = std::max(0, index);
    topIndex_ = TopIndex();
    if (topIndex_ != before)
        Invalidate();
}

TScrollAxis TListBox::ScrollAxisOf(bool vertical) const {
    TScrollAxis axis;
    if (!vertical)
        return axis;
    axis.Position = TopIndex();
    axis.Page = PageRows();
    axis.Max = std::max(0, items_.Count() - axis.Page);
    return axis;
}

void TListBox::ScrollAxisTo(bool vertical, int position) {
    if (vertical)
        SetTopIndex(position);
}

void TListBox::SetItemIndex(int index) {
    TCustomListControl::SetItemIndex(index);
    if (itemIndex_ < 0)
        return;
    // Runs even when the choice did not change, so choosing a scrolled-out item again brings it
    // back. With 6 rows from top 0, choosing item 8 moves the top to 3, which puts 8 on the last
    // row.
    const int top = TopIndex();
    if (itemIndex_ < top)
        SetTopIndex(itemIndex_);
    else if (itemIndex_ >= top + PageRows())
        SetTopIndex(itemIndex_ - PageRows() + 1);
}

TRect TListBox::ItemRect(int index) const {
    const int h = ItemHeight > 0 ? ItemHeight : 1;
    const int row = index - TopIndex();
    return TRect{0, row * h, ItemsRect().Right, (row + 1) * h};
}

int TListBox::ItemAtPos(TPoint pos, bool existing) const {
    const int h = ItemHeight > 0 ? ItemHeight : 1;
    // Negative heights are excluded first: integer division rounds toward zero, so -5 / 16 would
    // otherwise name the top row.
    if (pos.Y >= 0 && pos.X >= 0 && pos.X < ItemsRect().Right) {
        const int index = TopIndex() + pos.Y / h;
        if (index < items_.Count())
            return index;
    }
    return existing ? -1 : items_.Count();
}

void TListBox::UserSelect(int index) {
    if (!Enabled() || index < 0 || index >= items_.Count())
        return;
    SetItemIndex(index);
    Click();
}

void TListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The scroll bars see the mouse first; what they take never reaches the base handling.
    if (ScrollBarsPress(button, x, y))
        return;
    TCustomListControl::MouseDown(button, shift, x, y);
}

void TListBox::MouseMove(TShiftState shift, int x, int y) {
    if (ScrollBarsDrag(x, y))
        return;
    TCustomListControl::MouseMove(shift, x, y);
}

void TListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (ScrollBarsRelease(x, y))
        return;
    TCustomListControl::MouseUp(button, shift, x, y);
}

void TListBox::Click() {
    if (!ScrollBarsTakeClick())
        TCustomListControl::Click();
}

void TListBox::DblClick() {
    if (!ScrollBarsTakeClick())
        TCustomListControl::DblClick();
}

bool TListBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    return ScrollBarsWheel(*this, shift, wheelDelta, mousePos);
}

void TListBox::PaintItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) {
    // Only these styles run OnDrawItem; the other two draw plain text even when a handler is set.
    const bool ownerDraw =
        Style == lbOwnerDrawFixed || Style == lbOwnerDrawVariable || Style == lbVirtualOwnerDraw;
    if (ownerDraw) {
        DrawItem(index, rect, state);
        return;
    }
    canvas.FillRect(rect);
    canvas.TextOut(rect.Left + 2, rect.Top, items_[index]);
}

void TListBox::Paint(TCanvas& canvas) {
    TControlCanvas::PaintScope scope(canvas_, canvas, Font());
    PaintBox(canvas, Color(), true, false);
    const int bottom = ItemsRect().Bottom;
    for (int i = TopIndex(); i < items_.Count(); ++i) {
        const TRect r = ItemRect(i);
        // The first row that starts below the area ends the loop; a last row that starts inside it
        // is drawn even if it does not fit.
        if (r.Top >= bottom)
            break;
        TOwnerDrawState state;
        if (i == itemIndex_)
            state << odSelected;
        if (!Enabled())
            state << odDisabled;
        // Set anew for each row, because an owner-draw handler may have changed the canvas in the
        // row before.
        canvas.Brush.Color = i == itemIndex_ ? clHighlight : Color();
        canvas.Font.Color = i == itemIndex_ ? clHighlightText : Font().Color;
        PaintItem(canvas, i, r, state);
    }
    // Drawn last: the bar covers what runs past the items' area.
    PaintScrollBars(canvas);
}

// --------------------------------------------------------------- combo box

TComboBox::TComboBox(TComponent* AOwner) : TCustomListControl(AOwner) {
    SetBounds(0, 0, 145, 21);
}

void TComboBox::SetStyle(TComboBoxStyle style) {
    style_ = style;
    // Without an edit field free text has no place, so the text falls back to the chosen item's,
    // or to empty.
    if (!HasEdit())
        ChoiceChanged();
    Invalidate();
}

void TComboBox::SetText(const UnicodeString& text) {
    const int index = items_.IndexOf(text);
    if (HasEdit()) {
        // The index is set directly: SetItemIndex would call ChoiceChanged and replace the given
        // text with the item's spelling. With an item "Red", setting "red" chooses it and keeps
        // "red".
        itemIndex_ = index;
        TControl::SetText(text);
        return;
    }
    if (index >= 0)
        SetItemIndex(index);
}

void TComboBox::ChoiceChanged() {
    // Without an edit field the text is always the chosen item's.
    const UnicodeString text = itemIndex_ >= 0 ? items_[itemIndex_] : UnicodeString();
    // TControl::SetText is called rather than this class's own, which would look the text up and,
    // with two equal texts, move the choice to the first one.
    if (text != Text())
        TControl::SetText(text);
}

void TComboBox::ItemsChanged(ItemsChange change, int index) {
    // Remembered before the base runs, since its call of ChoiceChanged blanks the text when the
    // chosen item is deleted.
    const UnicodeString text = Text();
    TCustomListControl::ItemsChanged(change, index);
    // Deleting the chosen item leaves an edit field's text alone.
    if (change == ItemsChange::Deleted && HasEdit() && Text() != text)
        TControl::SetText(text);
    // Emptying the list empties the edit field too.
    if (change == ItemsChange::Reset && items_.Count() == 0 && !Text().IsEmpty())
        TControl::SetText(UnicodeString());
}

void TComboBox::UserSelect(int index) {
    if (!Enabled() || index < 0 || index >= items_.Count())
        return;
    itemIndex_ = -2; // forces the text to follow even for the same item
    SetItemIndex(index);
    Click();
    Fire(OnChange);
}

void TComboBox::UserType(const UnicodeString& text) {
    if (!Enabled() || !HasEdit())
        return;
    itemIndex_ = items_.IndexOf(text);
    TControl::SetText(text);
    Fire(OnChange);
}

void TComboBox::Paint(TCanvas& canvas) {
    TControlCanvas::PaintScope scope(canvas_, canvas, Font());
    // Face and frame only: the text is drawn once, in the edit field below.
    const TColor face = Enabled() ? Color() : clBtnFace;
    canvas.Brush.Color = face;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(ClientRect());
    canvas.Brush.Color = clGray;
    canvas.FrameRect(ClientRect());
    const int h = ClientHeight();
    // At a client size of 145 x 21 the button is 17 wide: the edit area spans x 2 to 126 and the
    // button 126 to 143.
    const int button = h > 4 ? h - 4 : 0;
    TRect edit{2, 2, ClientWidth() - button - 2, h - 2};
    canvas.Brush.Color = face;
    if (!Enabled())
        canvas.Font.Color = clGrayText;
    if (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable) {
        TOwnerDrawState state;
        state << odComboBoxEdit;
        if (!Enabled())
            state << odDisabled;
        DrawItem(itemIndex_, edit, state);
    } else {
        const int y = edit.Top + std::max(0, (edit.Height() - canvas.TextHeight(Text())) / 2);
        canvas.TextRect(edit, edit.Left + 1, y, Text());
    }
    // The drop-down button.
    canvas.Brush.Color = clBtnFace;
    canvas.Rectangle(ClientWidth() - button - 2, 2, ClientWidth() - 2, h - 2);
    // With that size the arrow's centre is (135, 10) and its corners are (132, 9), (138, 9) and
    // (135, 12).
    const int cx = ClientWidth() - 2 - button / 2;
    const int cy = h / 2;
    canvas.Brush.Color = clBlack;
    canvas.Polygon({TPoint{cx - 3, cy - 1}, TPoint{cx + 3, cy - 1}, TPoint{cx, cy + 2}});
}
