// Operations of the scope channel that are not built yet: each does nothing
// and returns a neutral value, so the channel links while its parts grow.
#include "OskelChannel.h"
