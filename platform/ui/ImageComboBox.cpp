/*
 * Keeps a value and a picture index beside each text of a drop-down list and draws a frame for the
 * picture before the chosen text. The object pointer of a list entry links it to an Extra record
 * owned by the box, so a lookup goes from index to object to record. Changes to the string list
 * come back through ItemsChanged, which frees the records that have lost their entry.
 */
#include "ImageComboBox.h"

#include <algorithm>

// ------------------------------------------------------------------ items

int TImageComboBoxItems::Add(const UnicodeString& description, int value, int imageIndex) {
    return Add(TImageComboBoxItem{description, value, imageIndex});
}

int TImageComboBoxItems::Add(const TImageComboBoxItem& item) {
    auto extra = std::make_unique<TImageComboBox::Extra>();
    extra->value = item.Value;
    extra->imageIndex = item.ImageIndex;
    TImageComboBox::Extra* object = extra.get();
    // The box owns the record before the list points to it. If a sorted list refuses a duplicate
    // text, the record stays unreferenced until the next deletion or reset sweeps it out.
    box_->extras_.push_back(std::move(extra));
    return box_->items_.AddObject(item.Description, object);
}

void TImageComboBoxItems::Delete(int index) {
    if (index >= 0 && index < Count())
        box_->items_.Delete(index);
}

void TImageComboBoxItems::Clear() {
    box_->items_.Clear();
}

int TImageComboBoxItems::Count() const {
    return box_->items_.Count();
}

TImageComboBoxItem TImageComboBoxItems::Item(int index) const {
    if (index < 0 || index >= Count())
        return TImageComboBoxItem{};
    TImageComboBoxItem item;
    item.Description = box_->items_[index];
    if (const TImageComboBox::Extra* extra = box_->ExtraOf(index)) {
        item.Value = extra->value;
        item.ImageIndex = extra->imageIndex;
    }
    return item;
}

void TImageComboBoxItems::SetItem(int index, const TImageComboBoxItem& item) {
    if (index < 0 || index >= Count())
        return;
    TImageComboBox::Extra* extra = box_->ExtraOf(index);
    // An entry added as plain text has no record yet; it gets one here, linked through the list
    // object like those Add makes.
    if (!extra) {
        box_->extras_.push_back(std::make_unique<TImageComboBox::Extra>());
        extra = box_->extras_.back().get();
        box_->items_.SetObject(index, extra);
    }
    extra->value = item.Value;
    extra->imageIndex = item.ImageIndex;
    box_->items_[index] = item.Description;
    // The shown text follows a renamed chosen item.
    box_->ChoiceChanged();
    box_->Invalidate();
}

int TImageComboBoxItems::IndexOfValue(int value) const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i).Value == value)
            return i;
    return -1;
}

// ------------------------------------------------------------- combo box

TImageComboBox::TImageComboBox(TComponent* AOwner) : TComboBox(AOwner) {
    SetStyle(csDropDownList);
}

TImageComboBox::Extra* TImageComboBox::ExtraOf(int index) const {
    void* object = items_.Objects(index);
    // The pointer is only compared with the owned records, since AddItem of the base can attach an
    // object of another type.
    for (const auto& extra : extras_)
        if (extra.get() == object)
            return extra.get();
    return nullptr;
}

bool TImageComboBox::SelectByValue(int value) {
    const int index = imageItems_.IndexOfValue(value);
    if (index < 0)
        return false;
    SetItemIndex(index);
    return true;
}

int TImageComboBox::Value() const {
    return ItemIndex() >= 0 ? imageItems_.Item(ItemIndex()).Value : -1;
}

void TImageComboBox::ItemsChanged(ItemsChange change, int index) {
    TComboBox::ItemsChanged(change, index);
    // An insert takes no entry away. Deleting, clearing and sorting do reach the sweep; sorted
    // entries keep their objects and so their records.
    if (change == ItemsChange::Inserted)
        return;
    // Free what no entry refers to any more.
    std::erase_if(extras_, [this](const std::unique_ptr<Extra>& extra) {
        return items_.IndexOfObject(extra.get()) < 0;
    });
}

void TImageComboBox::Paint(TCanvas& canvas) {
    TComboBox::Paint(canvas);
    const int image = ItemIndex() >= 0 ? imageItems_.Item(ItemIndex()).ImageIndex : -1;
    if (!Images || image < 0)
        return;
    // The picture's place before the text; the pictures themselves are not
    // kept, so a frame of the picture's size stands for it.
    const int h = ClientHeight();
    const int button = h > 4 ? h - 4 : 0;
    const TRect edit{2, 2, ClientWidth() - button - 2, h - 2};
    canvas.Font = Font();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Enabled() ? Color() : clBtnFace;
    // The base has already drawn the text at the left edge; filling the area removes it before
    // frame and text are drawn further right.
    canvas.FillRect(edit);
    // A client area of 145 x 21 with 16 x 16 pictures gives an edit area from (2, 2) to (126, 19),
    // a frame from (3, 2) to (19, 18) and text starting at x = 22.
    const int size = std::min(Images->Height, edit.Height());
    const TRect picture{edit.Left + 1, edit.Top + (edit.Height() - size) / 2,
                        edit.Left + 1 + Images->Width, edit.Top + (edit.Height() - size) / 2 + size};
    canvas.Brush.Color = clGray;
    canvas.FrameRect(picture);
    canvas.Brush.Style = bsClear;
    canvas.TextRect(TRect{picture.Right + 3, edit.Top, edit.Right, edit.Bottom}, picture.Right + 3,
                    edit.Top, Text());
}
