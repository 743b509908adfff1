#include "Frame_Config_Read.h"

#include "Inihelper.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "Vr.h"

#include <cmath>

namespace multi_frames {

bool ReadNumberEdit(ConfigIOT& config, const UnicodeString& key, VAzNumEdit* edit) {
    if (edit == nullptr)
        return false;
    const double value = config.Read(key, edit->Value());
    if (!std::isfinite(value) || value < edit->MinValue() || value > edit->MaxValue())
        return false;
    edit->SetValue(value);
    return true;
}

bool ReadItemIndex(ConfigIOT& config, const UnicodeString& key, TComboBox* box) {
    if (box == nullptr)
        return false;
    const int index = config.Read(key, box->ItemIndex());
    if (index < -1 || index >= box->Items()->Count())
        return false;
    box->SetItemIndex(index);
    return true;
}

void ReadCheckBox(ConfigIOT& config, const UnicodeString& key, TCheckBox* box) {
    if (box != nullptr)
        box->SetChecked(config.Read(key, box->Checked()));
}

int SelectItemWithText(TComboBox* box, const UnicodeString& text) {
    if (box == nullptr)
        return -1;
    // Exactly the text: the list's own lookup ignores case.
    int index = -1;
    for (int i = 0; i < box->Items()->Count() && index < 0; ++i)
        if (box->Items()->Strings(i) == text)
            index = i;
    // A drop-down list shows the chosen item's text, or none.
    box->SetItemIndex(index);
    box->Invalidate();
    return index;
}

} // namespace multi_frames
