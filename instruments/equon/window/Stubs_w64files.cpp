// Stand-ins for window operations whose bodies come with other parts of the
// window; they do nothing until then.
#include "TForm_Equon.h"

void TForm_Equon::WriteBalancingSettings(TStringList*) {}
void TForm_Equon::ReadBalancingSettings(ConfigIOT*, int) {}
void TForm_Equon::ShowMeasurementPage() {}
