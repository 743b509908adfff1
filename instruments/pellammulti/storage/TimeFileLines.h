// What the building-vibration and wind-turbine windows share about their time
// files: a file cut inside its last line (a crash while it was written) is
// read up to its last whole line, and the user is told so once.
#pragma once

#include "Windows.h"

#include <cstdio>

class UnicodeString;

// The position just after the last line end before `limit`; 0 when there is
// none. Called with the file size it gives where the whole lines end.
long LineEndBefore(std::FILE* f, long limit);

// Says that the shown file ended early and only its whole lines are shown.
void ShowTimeFileEndedEarly(HWND owner, const UnicodeString& fileName);
