// Window operations of the exports, the report, event storage and the
// overall limit state. This edition of the recorder has none of them: they
// answer neutrally (no state, nothing stored or exported).
#include "RivloForm.h"

void TForm_Rivlo::InitReport() {}

void TForm_Rivlo::ExportPicture(int, int) {}
void TForm_Rivlo::ExportMetafile(int) {}
void TForm_Rivlo::ExportText(int) {}
int TForm_Rivlo::GetOverallState() const { return 0; }
void TForm_Rivlo::OverallState() {}
void TForm_Rivlo::SetupOutputs() {}
void TForm_Rivlo::StoreData() {}
void TForm_Rivlo::StoreNow() {}
void TForm_Rivlo::UpdateOverallState() {}
