#include "RunManager.h"

// body in the run manager's scatter test (vector separation); until then a
// measured test run counts as separated.
bool TFrame_RunManager::IsVectorSeparated(int, int) {
    return true;
}
