#include "Pellam4150Form.h"
