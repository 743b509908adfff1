#include "trainerprogram.h"

#include "daqmanager.h"

int RunKorvelTrainer(const KorvelStartT& start) {
    // Everything the window builds reads the edition: it must be set first.
    SetProgramEdition(1);
    return RunKorvelProgram(start);
}
