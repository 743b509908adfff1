#include "timelinereplay.h"

void TForm_TimeLine::CreateExportControls() {}

void TForm_TimeLine::Button_ExportClick(TObject*) {}
void TForm_TimeLine::Button_ExportChannelsChoiceClick(TObject*) {}
void TForm_TimeLine::Button_AbortExportClick(TObject*) {}
void TForm_TimeLine::Button_StartExportClick(TObject*) {}

UnicodeString TForm_TimeLine::ExportSizeText(std::uint64_t) {
    return UnicodeString();
}
