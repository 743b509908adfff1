// The placeholders of a storage folder or file name. The values put in for
// them (the manager's variables, the window caption) are outside input: one
// that would add a ".." component or make the name absolute is refused, so a
// name never leaves the folder its pattern names; an empty value counts as
// a value.
#pragma once

#include "UnicodeString.h"

class TForm_VAZInstrument;

// Expands the placeholders of name as TForm_VAZInstrument::ParseFilename
// does. A refused value leaves name as it was and answers -102, with the
// writing-failed message for the name it would have made in message (when
// given); ParseFilename's own failures come back unchanged.
int ParseStorageFolderName(TForm_VAZInstrument& window, UnicodeString& name,
                           UnicodeString* message = nullptr);

// Whether the values put in for the placeholders of pattern (in the order
// of their "%" keys; a "%" with nothing behind it takes none) add a ".."
// component or make the name absolute, against the same name with a
// neutral stand-in for each value.
bool PlaceholderValuesEscape(const UnicodeString& pattern, const UnicodeString* values,
                             int valueCount);
