// The oscilloscope's evaluations and x-y panels.
#pragma once

#include "OskelDecay.h"
#include "OskelHIC.h"
#include "OskelOrbitChart.h"
#include "OskelOrbitPanels.h"
