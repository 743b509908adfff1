#include "Pellam3834Form.h"

void TForm_Pellam3834::OnMeasuringCycle() {}
int TForm_Pellam3834::RateTotalValue() {
    return 0;
}
int TForm_Pellam3834::PrepareMeasurement() {
    return 0;
}
int TForm_Pellam3834::AfterSwitchOn() {
    return 0;
}
int TForm_Pellam3834::FinishMeasurement() {
    return 0;
}
bool TForm_Pellam3834::TransferResult() {
    return false;
}
void TForm_Pellam3834::PrintEvaluationReport() {}
void TForm_Pellam3834::BuildPointResult(ResultT&, MeasurementModeT*, int) {}
