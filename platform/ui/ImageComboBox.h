// The image combo box: a drop-down list whose items carry, beside their
// text (Description), an integer Value and the index of a picture. Code
// chooses items by value; like every list control here, only the user's
// choice (UserSelect) runs OnChange.
#pragma once

#include "ImgList.h"
#include "ListCtrls.h"

#include <memory>
#include <vector>

class TImageComboBox;

struct TImageComboBoxItem {
    UnicodeString Description;
    int Value = 0;
    int ImageIndex = -1;
};

// The items of an image combo box. Texts live in the box's string list, so
// the chosen item follows inserts, deletions and sorting as in any combo box;
// value and picture travel with their text as its list object.
class TImageComboBoxItems {
public:
    explicit TImageComboBoxItems(TImageComboBox* box) : box_(box) {}
    TImageComboBoxItems(const TImageComboBoxItems&) = delete;
    TImageComboBoxItems& operator=(const TImageComboBoxItems&) = delete;

    // Appends an item; returns its index.
    int Add(const UnicodeString& description, int value, int imageIndex = -1);
    int Add(const TImageComboBoxItem& item);
    // Indexes out of range are ignored.
    void Delete(int index);
    void Clear();
    int Count() const;
    // A default item for an index out of range.
    TImageComboBoxItem Item(int index) const;
    TImageComboBoxItem operator[](int index) const { return Item(index); }
    // Changes an item in place (the choice stays).
    void SetItem(int index, const TImageComboBoxItem& item);
    // Index of the first item with the value; -1 if none.
    int IndexOfValue(int value) const;

private:
    TImageComboBox* box_;
};

class TImageComboBox : public TComboBox {
public:
    explicit TImageComboBox(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TImageComboBox"; }

    // The image items (hides the plain string list of the base; texts
    // added there read as value 0 without a picture).
    TImageComboBoxItems* Items() { return &imageItems_; }
    const TImageComboBoxItems* Items() const { return &imageItems_; }

    // Chooses the first item with the value, without running a handler;
    // false, leaving the choice as it was, when no item has it.
    bool SelectByValue(int value);
    // The chosen item's value; -1 when nothing is chosen.
    int Value() const;

    // Pictures drawn before the texts (their size only, see ImgList.h).
    TCustomImageList* Images = nullptr;

    void Paint(TCanvas& canvas) override;

protected:
    void ItemsChanged(ItemsChange change, int index) override;

private:
    friend class TImageComboBoxItems;
    struct Extra {
        int value = 0;
        int imageIndex = -1;
    };
    // The value and picture of an entry of the string list; nullptr for an
    // entry not added through the image items.
    Extra* ExtraOf(int index) const;
    // Values and pictures of the entries, owned here; those whose entry is
    // gone are freed after each change of the list.
    std::vector<std::unique_ptr<Extra>> extras_;
    TImageComboBoxItems imageItems_{this};
};
