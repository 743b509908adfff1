// Stand-ins for operations of other parts of the window that the settings
// call before those parts are in.
#include "TForm_Equon.h"

// stub until window/TForm_EquonHandlers.cpp
void TForm_Equon::ComboBox_TriggerChange(TObject*) {}
