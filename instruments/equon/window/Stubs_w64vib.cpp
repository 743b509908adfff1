// Window operations of the workflow control that the scatter panel calls;
// empty until their own bodies come.
#include "TForm_Equon.h"

// stub until the workflow control's body
void TForm_Equon::ShowMeasurementError() {}
// stub until the workflow control's body
void TForm_Equon::HideMeasurementError() {}
