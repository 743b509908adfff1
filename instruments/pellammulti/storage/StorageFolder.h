// Helpers of the storage folder's naming that the tests check on their own.
#pragma once

#include "UnicodeString.h"

// Whether the placeholders that turned pattern into parsed kept the name
// where the pattern puts it: no ".." component and no absolute path that
// the pattern itself did not have.
bool PlaceholdersKeepFolder(const UnicodeString& pattern, const UnicodeString& parsed);
