// Neutral bodies of window operations whose own files have not landed yet;
// each is removed here when its real definition is added.
#include "RivloForm.h"

#include "RivloChannel.h"

// ---- instrument operations and settings ----
void TForm_Rivlo::InitReport() {}

// ---- services for channels and panels ----
bool TForm_Rivlo::AllChannelsReady() const { return true; }
bool TForm_Rivlo::AllChannelsUsable() const { return true; }
void TForm_Rivlo::ExportPicture(int, int) {}
void TForm_Rivlo::ExportMetafile(int) {}
void TForm_Rivlo::ExportText(int) {}
int TForm_Rivlo::GetOverallState() const { return 0; }
void TForm_Rivlo::OverallState() {}
int TForm_Rivlo::SetupChannel(RivloChannelT*) { return 0; }
void TForm_Rivlo::SetupOutputs() {}
void TForm_Rivlo::ShowChannel(RivloChannelT*) {}
void TForm_Rivlo::HideChannel(RivloChannelT*) {}
int TForm_Rivlo::StartChannel(RivloChannelT*) { return 0; }
void TForm_Rivlo::StoreData() {}
void TForm_Rivlo::StoreNow() {}
void TForm_Rivlo::UpdateOverallState() {}

// ---- time axis and refresh ----
void TForm_Rivlo::SnapCursor(int) {}
double TForm_Rivlo::TimePerPixel() const { return BinWidthDays; }
