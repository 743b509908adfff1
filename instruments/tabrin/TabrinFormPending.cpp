// Window operations whose full behaviour is not built yet: they answer
// neutrally. Each block is replaced by its owner's implementation.
#include "TabrinForm.h"

// ---- (R) ----
// Built in TabrinFormRecording.cpp.

// ---- (C) ----

// ---- (W) ----
