// Small placing helpers for the controls the settings frames of the
// instruments share: drop-down lists and number fields.
#pragma once

#include "ListCtrls.h"
#include "Vr.h"

// A list to pick from (no free text), 150 x 21 pixels.
TComboBox* PlaceDropDownList(TComponent* owner, TWinControl* parent, const UnicodeString& name,
                             int left, int top);

// A number field of 71 x 21 pixels with its decimals, limits and value.
VAzNumEdit* PlaceNumberEdit(TComponent* owner, TWinControl* parent, const UnicodeString& name,
                            int decimals, double minValue, double value, double maxValue, int left,
                            int top);

// Selects a stored list index, only when the list has it: settings written
// with a longer list leave the selection as it was.
void SelectStoredIndex(TComboBox* box, int index);
