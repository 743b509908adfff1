// Window operations whose full behaviour is not built yet: they answer
// neutrally. Each block is replaced by its owner's implementation.
#include "OskelForm.h"

// ---- (G) ----

// ---- (S) ----

// ---- (Y) ----
void TForm_Oskel::UpdateDisplay() {}
void TForm_Oskel::RedrawTraces() {}
void TForm_Oskel::RefreshTimeAxis() {}
void TForm_Oskel::ArrangeChannelAxes() {}
void TForm_Oskel::PlaceDigitalTriggerPanel() {}
void TForm_Oskel::PlaceTriggerTimeMarker() {}
void TForm_Oskel::UpdateChannelButtons() {}
void TForm_Oskel::UpdateTimeScale() {}
void TForm_Oskel::UpdateCursorReadouts() {}
void TForm_Oskel::ShowYtLayout() {}
void TForm_Oskel::ShowOrbitLayout() {}
void TForm_Oskel::ApplyDisplayMode() {}
void TForm_Oskel::UpdateOrbit() {}
void TForm_Oskel::EvaluateIfEnabled() {}
void TForm_Oskel::ResetEvaluation() {}
void TForm_Oskel::ResetResults() {}
void TForm_Oskel::ClearEvaluation() {}
double TForm_Oskel::GetTimeResolution() const {
    return sampleIntervalMs;
}
bool TForm_Oskel::IsTriggerChannel(const OskelChannel* /*channel*/) const {
    return false;
}
void TForm_Oskel::BeforeTimeAxisChange(void* /*form*/) {}
void TForm_Oskel::AfterTimeAxisChange(void* /*form*/) {}
void TForm_Oskel::Chart1Resize(TObject* /*Sender*/) {}
void TForm_Oskel::cxButton_Mode_ytClick(TObject* /*Sender*/) {}
void TForm_Oskel::cxButton_Mode_xyClick(TObject* /*Sender*/) {}
void TForm_Oskel::ComboBox_StatModeChange(TObject* /*Sender*/) {}
void TForm_Oskel::ComboBox_YDiffChange(TObject* /*Sender*/) {}
void TForm_Oskel::ComboBox_tDiffChange(TObject* /*Sender*/) {}
void TForm_Oskel::ComboBox_EvaluationChange(TObject* /*Sender*/) {}
void TForm_Oskel::RadioButton_DestinationClick(TObject* /*Sender*/) {}
void TForm_Oskel::MaskEdit_BlockStorageTimeChange(TObject* /*Sender*/) {}
void TForm_Oskel::BuildReportVariableList() {}
void TForm_Oskel::BuildSampleReport() {}
