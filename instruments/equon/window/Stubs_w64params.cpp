// Handlers of the main window that the main parameters run; they come with
// the window's handlers.
#include "TForm_Equon.h"

// stub until TForm_EquonHandlers.cpp
void TForm_Equon::VrNumEdit_MinSpeedExit(TObject*) {}
// stub until TForm_EquonHandlers.cpp
void TForm_Equon::VrNumEdit_SpeedDeviationExit(TObject*) {}
// stub until TForm_EquonHandlers.cpp
void TForm_Equon::CheckBox_RotorMassKnownClick(TObject*) {}
// stub until TForm_EquonHandlers.cpp
void TForm_Equon::CheckBox_VibMassKnownClick(TObject*) {}
// stub until TForm_EquonHandlers.cpp
void TForm_Equon::CheckBox_OwnVectorSeparationClick(TObject*) {}
// stub until TForm_EquonHandlers.cpp
void TForm_Equon::ComboBox_FixPosStartIndexChange(TObject*) {}
// stub until TForm_EquonHandlers.cpp
void TForm_Equon::ComboBox_VibQuantityChange(TObject*) {}
// stub until TForm_EquonHandlers.cpp
void TForm_Equon::ComboBox_VibParameterChange(TObject*) {}
// stub until TForm_EquonHandlers.cpp
void TForm_Equon::RadioButton_AngleScalingClick(TObject*) {}
// stub until TForm_EquonHandlers.cpp
void TForm_Equon::RadioButton_AimClick(TObject*) {}
// stub until TForm_EquonHandlers.cpp
void TForm_Equon::SpeedButton_HistoryMeasurandClick(TObject*) {}
// stub until TForm_EquonHandlers.cpp
void TForm_Equon::SpeedButton_FlexibilityClick(TObject*) {}
