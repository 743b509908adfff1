// Handlers of the main window that the main parameters run; they come with
// the window's handlers.
#include "TForm_Equon.h"

// stub until TForm_EquonHandlers.cpp
void TForm_Equon::VrNumEdit_MinSpeedExit(TObject*) {}
// stub until TForm_EquonHandlers.cpp
void TForm_Equon::CheckBox_OwnVectorSeparationClick(TObject*) {}
// stub until TForm_EquonHandlers.cpp
void TForm_Equon::RadioButton_AngleScalingClick(TObject*) {}
// stub until TForm_EquonHandlers.cpp
void TForm_Equon::SpeedButton_HistoryMeasurandClick(TObject*) {}
