#include "Pellam4150Form.h"

void TForm_Pellam4150::PrintReport() {}

void TForm_Pellam4150::SetEventFaded() {}
