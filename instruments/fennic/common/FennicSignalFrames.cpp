#include "FennicSignalFrames.h"
