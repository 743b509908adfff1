// Window operations of the exports, the report, event storage and the
// overall limit state not yet built: they answer neutrally.
#include "RivloForm.h"

