// Language switch of the engine library, called by the manager programs.
#pragma once

#include "UnicodeString.h"

// Switches the engine's texts (text domain "VAZ") to the language "de", "en"
// or "zh"; any other code means the German source texts. An empty text
// changes nothing.
void VAZSetLanguage(const UnicodeString& language);
