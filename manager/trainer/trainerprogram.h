// The training build's program: the central manager as edition 1 on the
// simulated front ends.
#pragma once

#include "korvelmain.h"

// Chooses the training edition before the main window exists, then runs the
// manager's entry (RunKorvelProgram). Unlike the real-time program it keeps
// the normal process priority. Returns 0 when the message loop has ended.
int RunKorvelTrainer(const KorvelStartT& start);
