// Reading the settings panels' keys: stored settings are outside input, so a
// value the control could not hold keeps what the control shows.
#pragma once

#include "UnicodeString.h"

class ConfigIOT;
class TCheckBox;
class TComboBox;
class VAzNumEdit;

namespace multi_frames {

// The stored number, only when it is finite and within the edit's limits.
// Sets the value without running a handler; returns whether it was taken.
bool ReadNumberEdit(ConfigIOT& config, const UnicodeString& key, VAzNumEdit* edit);
// The stored item index, only when the list has it (-1, no selection, too).
bool ReadItemIndex(ConfigIOT& config, const UnicodeString& key, TComboBox* box);
// The stored flag (0/1) into the box; a change runs its click handler.
void ReadCheckBox(ConfigIOT& config, const UnicodeString& key, TCheckBox* box);
// Selects the item with exactly that text and shows it; no such item: no
// selection and an empty text. Returns the index chosen (-1 for none).
int SelectItemWithText(TComboBox* box, const UnicodeString& text);

} // namespace multi_frames
