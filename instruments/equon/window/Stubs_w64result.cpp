// Window operations of the workflow control that the views call; stubs until
// their own file provides them.
#include "TForm_Equon.h"

void TForm_Equon::FitMeasurementArea() {}
