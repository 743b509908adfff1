#include "TForm_Equon.h"

// stub until the main parameters carry "ForceInputs" (default 1)
bool TForm_Equon::ForceInputsSet() const {
    return true;
}
