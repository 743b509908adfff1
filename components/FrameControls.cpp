#include "FrameControls.h"

TComboBox* PlaceDropDownList(TComponent* owner, TWinControl* parent, const UnicodeString& name,
                             int left, int top) {
    auto* box = PlaceControl<TComboBox>(owner, parent, name, left, top, 150, 21);
    box->SetStyle(csDropDownList);
    return box;
}

VAzNumEdit* PlaceNumberEdit(TComponent* owner, TWinControl* parent, const UnicodeString& name,
                            int decimals, double minValue, double value, double maxValue, int left,
                            int top) {
    auto* edit = PlaceControl<VAzNumEdit>(owner, parent, name, left, top, 71, 21);
    edit->SetDecimals(decimals);
    edit->SetupValues(maxValue, value, minValue);
    return edit;
}

void SelectStoredIndex(TComboBox* box, int index) {
    if (index >= 0 && index < box->Items()->Count())
        box->SetItemIndex(index);
}
