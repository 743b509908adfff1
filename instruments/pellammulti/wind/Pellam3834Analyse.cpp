#include "Pellam3834Form.h"

void TForm_Pellam3834::UpdateAnalysePage() {}
void TForm_Pellam3834::ShowBandUnits(int, int) {}
TBitmap* TForm_Pellam3834::BuildChartBitmap(int) {
    return nullptr;
}
void TForm_Pellam3834::VrPowerButton_TimeOrClock_Click(TObject*) {}
void TForm_Pellam3834::PageControl_AnalyzeExit(TObject*) {}
void TForm_Pellam3834::BitBtn_ChartOutClick(TObject*) {}
void TForm_Pellam3834::Button_EraseMeasurementClick(TObject*) {}
void TForm_Pellam3834::TrackBar_PeakCutProzChange(TObject*) {}
void TForm_Pellam3834::TrackBar_PeakLowLimitChange(TObject*) {}
void TForm_Pellam3834::AutoScaleSpectrumValues(int) {}
PrintableReportVariable* TForm_Pellam3834::GetReportPicture(int) {
    return nullptr;
}
bool TForm_Pellam3834::BuildCsvLayout(CSVFormatT&, int) {
    return false;
}
void TForm_Pellam3834::InitReportTree() {}
void TForm_Pellam3834::AddReportText(TTreeNode*, TReportTree*, int&, int&, TFont&, int) {}
void TForm_Pellam3834::GetShortDurationWarning(UnicodeString& text) {
    text = UnicodeString();
}
void TForm_Pellam3834::PrintReport() {}
