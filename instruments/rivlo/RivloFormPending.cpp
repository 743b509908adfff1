// Neutral bodies of window operations whose own files have not landed yet;
// each is removed here when its real definition is added.
#include "RivloForm.h"

#include "RivloChannel.h"

// ---- instrument operations and settings ----
void TForm_Rivlo::InitReport() {}

// ---- services for channels and panels ----
void TForm_Rivlo::ExportPicture(int, int) {}
void TForm_Rivlo::ExportMetafile(int) {}
void TForm_Rivlo::ExportText(int) {}
int TForm_Rivlo::GetOverallState() const { return 0; }
void TForm_Rivlo::OverallState() {}
void TForm_Rivlo::SetupOutputs() {}
void TForm_Rivlo::StoreData() {}
void TForm_Rivlo::StoreNow() {}
void TForm_Rivlo::UpdateOverallState() {}

// ---- time axis and refresh ----
