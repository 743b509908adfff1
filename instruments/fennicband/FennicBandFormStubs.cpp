// Empty bodies of window operations whose code is still being written, so
// that the library links meanwhile. Whoever writes an operation removes its
// line here in the same change.
#include "FennicBandForm.h"

