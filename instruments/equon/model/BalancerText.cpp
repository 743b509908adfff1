#include "BalancerText.h"
