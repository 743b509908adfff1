// The replay build's program: the central manager as edition 2, playing
// recordings back through the timeline window.
#pragma once

#include "korvelmain.h"

// Chooses the replay edition before the main window exists, then runs the
// manager's entry (RunKorvelProgram). Returns 0 when the message loop has
// ended.
int RunKorvelReplay(const KorvelStartT& start);
