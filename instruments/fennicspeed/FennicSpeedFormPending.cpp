// Window operations whose full behaviour is not built yet: they answer
// neutrally. Each block is replaced by its owner's implementation.
#include "FennicSpeedChannel.h"
#include "FennicSpeedForm.h"
