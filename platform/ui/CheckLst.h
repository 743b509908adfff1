// A list box whose items carry check marks. Ticking from code runs no
// handler; a user's tick (UserToggle) runs OnClickCheck. The marks follow
// inserts and deletions; replacing or reordering the whole content clears
// them.
#pragma once

#include "ListCtrls.h"

#include <vector>

class TCheckListBox : public TListBox {
public:
    explicit TCheckListBox(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TCheckListBox"; }

    // false for an index outside the items.
    bool Checked(int index) const;
    // Ignored for an index outside the items.
    void SetChecked(int index, bool checked);
    void CheckAll(bool checked);

    // The user clicks an item's check box (or presses Space on the chosen
    // item): the mark flips, then OnClickCheck runs. Ignored while disabled
    // or outside the items.
    void UserToggle(int index);
    // Where the item's check box lies (client coordinates, as ItemRect).
    TRect CheckBoxRect(int index) const;

    TNotifyEvent OnClickCheck;

protected:
    void ItemsChanged(ItemsChange change, int index) override;
    void PaintItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) override;

private:
    std::vector<char> checked_;
};
