// Window handles, messages, the message loop, timers and system services.
#pragma once

#include "Clock.h"
#include "UnicodeString.h"
