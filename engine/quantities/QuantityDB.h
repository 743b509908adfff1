// The built-in quantity catalogue; declared with the quantity record so that
// users of either need only one include.
#pragma once

#include "Quantity.h"
