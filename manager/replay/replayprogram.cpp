#include "replayprogram.h"

#include "daqmanager.h"

int RunKorvelReplay(const KorvelStartT& start) {
    // Everything the window builds reads the edition: it must be set first.
    SetProgramEdition(2);
    return RunKorvelProgram(start);
}
