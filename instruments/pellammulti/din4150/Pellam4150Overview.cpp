#include "Pellam4150Form.h"

void TForm_Pellam4150::BuildOverviewControls() {}

void TForm_Pellam4150::FitOverviewValueAxis() {}
