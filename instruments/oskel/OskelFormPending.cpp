// Window operations whose full behaviour is not built yet: they answer
// neutrally. Each block is replaced by its owner's implementation.
#include "OskelForm.h"

// ---- (O) ----
int TForm_Oskel::VirtF(int code, void* arg) {
    return TForm_VAZInstrument::VirtF(code, arg);
}
void TForm_Oskel::Localize() {
    TForm_VAZInstrument::Localize();
}
void TForm_Oskel::SetSettingsReadOnly(bool readOnly) {
    TForm_VAZInstrument::SetSettingsReadOnly(readOnly);
}
int TForm_Oskel::SetInputList24(const std::vector<VAZInput*>& inputs) {
    return TForm_VAZInstrument::SetInputList24(inputs);
}
int TForm_Oskel::SetInputList1(const std::vector<VAZInput*>& inputs) {
    return TForm_VAZInstrument::SetInputList1(inputs);
}
int TForm_Oskel::SetOutputList(const std::vector<OutputGenericT*>& outputs) {
    if (Destroying)
        return -105;
    return TForm_VAZInstrument::SetOutputList(outputs);
}
void TForm_Oskel::NotifyFrequencyRange() {}
int TForm_Oskel::NotifyOutputLoss(const std::vector<OutputGenericT*>& lost) {
    if (Destroying)
        return -105;
    return TForm_VAZInstrument::NotifyOutputLoss(lost);
}
int TForm_Oskel::NotifySensorChangeCh(VAZInput* input, int channel) {
    return TForm_VAZInstrument::NotifySensorChangeCh(input, channel);
}
int TForm_Oskel::ExportData(int /*kind*/) {
    return 0;
}
bool TForm_Oskel::Synchronize() {
    return TForm_VAZInstrument::Synchronize();
}
int TForm_Oskel::ExpandView() {
    return 0;
}
int TForm_Oskel::CompressView() {
    return 0;
}
int TForm_Oskel::NotifyInputDescriptionChange(VAZInput* /*input*/) {
    return 0;
}
int TForm_Oskel::NotifyOverload(VAZInput* /*input*/) {
    return 0;
}
int TForm_Oskel::NotifyUnderload(VAZInput* /*input*/) {
    return 0;
}
int TForm_Oskel::NotifyGainChange(VAZInput* /*input*/) {
    return 0;
}
int TForm_Oskel::NotifyAutoRangeChange(VAZInput* /*input*/) {
    return 0;
}
int TForm_Oskel::ReconfigureInput(VAZInput* /*input*/) {
    return 0;
}
int TForm_Oskel::NotifyChannelValidChange(VAZInput* /*input*/) {
    return 0;
}
int TForm_Oskel::ApplyTypeNumber(unsigned typeNumber) {
    return ActivateInputs(static_cast<int>(typeNumber));
}
int TForm_Oskel::ActivateInputs(int typeNumber) {
    const int code = OskelVariantOf(typeNumber);
    if (code < 0)
        return -100;
    TypeNumber = typeNumber;
    variant = code;
    return 0;
}
int TForm_Oskel::ProcessEndpointData(VAZEndpoint* /*endpoint*/) {
    return 0;
}
int TForm_Oskel::ApplyCompany(int /*brand*/) {
    return 0;
}
int TForm_Oskel::SwitchOnExt(int reason) {
    return TForm_VAZInstrument::SwitchOnExt(reason);
}
int TForm_Oskel::GetConfiguration(TStringList* list) {
    return TForm_VAZInstrument::GetConfiguration(list);
}
void TForm_Oskel::SetConfiguration(ConfigIOT* config, unsigned pass) {
    TForm_VAZInstrument::SetConfiguration(config, pass);
}
int TForm_Oskel::NotifyRIClose(TForm_VAZInstrument* remote) {
    return TForm_VAZInstrument::NotifyRIClose(remote);
}
void TForm_Oskel::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    TForm_VAZInstrument::Dispatch(msg, wParam, lParam, result);
}
void TForm_Oskel::ApplyVariant() {}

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
