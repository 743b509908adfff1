// Window operations of the exports, the report, event storage and the
// overall limit state not yet built: they answer neutrally.
#include "RivloForm.h"

void TForm_Rivlo::InitReport() {}

// (X)
void TForm_Rivlo::ExportPicture(int, int) {}
void TForm_Rivlo::ExportMetafile(int) {}
void TForm_Rivlo::ExportText(int) {}
