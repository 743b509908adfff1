// The recorder's limit, storage and acoustic settings frames.
#pragma once

#include "RivloAcousticFrame.h"
#include "RivloAlarmFrame.h"
#include "RivloExportFrame.h"
