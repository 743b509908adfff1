#include "FennicFrameBearing.h"

#include "FennicBearingRows.h"
#include "Inihelper.h"

void TFrame_Bearing::WriteConfig(TStringList* /*lines*/) {}

void TFrame_Bearing::ReadConfig(ConfigIOT& /*reader*/, unsigned /*kind*/) {}
