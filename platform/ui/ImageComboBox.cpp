#include "ImageComboBox.h"

int TImageComboBoxItems::Add(const UnicodeString& description, int value, int imageIndex) {
    return Add(TImageComboBoxItem{description, value, imageIndex});
}

int TImageComboBoxItems::Add(const TImageComboBoxItem&) {
    return -1;
}

void TImageComboBoxItems::Delete(int) {}
void TImageComboBoxItems::Clear() {}
int TImageComboBoxItems::Count() const {
    return 0;
}
TImageComboBoxItem TImageComboBoxItems::Item(int) const {
    return TImageComboBoxItem{};
}
void TImageComboBoxItems::SetItem(int, const TImageComboBoxItem&) {}
int TImageComboBoxItems::IndexOfValue(int) const {
    return -1;
}

TImageComboBox::TImageComboBox(TComponent* AOwner) : TComboBox(AOwner) {
    SetStyle(csDropDownList);
}

bool TImageComboBox::SelectByValue(int) {
    return false;
}
int TImageComboBox::Value() const {
    return -1;
}
void TImageComboBox::Paint(TCanvas& canvas) {
    TComboBox::Paint(canvas);
}
void TImageComboBox::ItemsChanged(ItemsChange change, int index) {
    TComboBox::ItemsChanged(change, index);
}
