// The band analyzer window: its controls as the form stores them,
// construction and destruction, and the base interface it answers itself.
#include "FennicBandForm.h"

#include "FennicBandChannel.h"
#include "Translate.h"

TForm_FennicBand::TForm_FennicBand(TComponent* AOwner) : TForm_VAZInstrument(AOwner) {
    CreateControls();
}

TForm_FennicBand::~TForm_FennicBand() {
    Destroying = true;
}

void TForm_FennicBand::CreateControls() {}
void TForm_FennicBand::BindHandlers() {}

FennicBandChannelT* TForm_FennicBand::GetChannel(int index) const {
    if (index < 0 || index > 3)
        return nullptr;
    return Channels[static_cast<std::size_t>(index)].get();
}

double TForm_FennicBand::RemainingSettlingTime() const {
    return TimerPanel ? TimerPanel->RemainingTime : 0.0;
}

double TForm_FennicBand::SettlingTime(double, int, int, int, int) { return 0.0; }
void TForm_FennicBand::Localize() { TForm_VAZInstrument::Localize(); }
void TForm_FennicBand::SetSettingsReadOnly(bool) {}
int TForm_FennicBand::SetFilterOrder(std::uint8_t) { return 0; }
int TForm_FennicBand::SetInputList24(const std::vector<VAZInput*>& inputs) { return TForm_VAZInstrument::SetInputList24(inputs); }
int TForm_FennicBand::SetOutputList(const std::vector<OutputGenericT*>& outputs) { return TForm_VAZInstrument::SetOutputList(outputs); }
int TForm_FennicBand::NotifyOutputLoss(const std::vector<OutputGenericT*>& lost) { return TForm_VAZInstrument::NotifyOutputLoss(lost); }
int TForm_FennicBand::NotifydBChange(int) { return 0; }
int TForm_FennicBand::NotifySensorChangeCh(VAZInput*, int) { return 0; }
int TForm_FennicBand::ExportData(int) { return 0; }
bool TForm_FennicBand::Synchronize() { return false; }
int TForm_FennicBand::ExpandView() { return 0; }
int TForm_FennicBand::CompressView() { return 0; }
int TForm_FennicBand::NotifyInputDescriptionChange(VAZInput*) { return 0; }
int TForm_FennicBand::NotifyOverload(VAZInput*) { return 0; }
int TForm_FennicBand::NotifyUnderload(VAZInput*) { return 0; }
int TForm_FennicBand::NotifyGainChange(VAZInput*) { return 0; }
int TForm_FennicBand::NotifyAutoRangeChange(VAZInput*) { return 0; }
int TForm_FennicBand::ReconfigureInput(VAZInput*) { return 0; }
int TForm_FennicBand::NotifyChannelValidChange(VAZInput*) { return 0; }
void TForm_FennicBand::NotifyGlobalOutputOn() { OutputStateSent = false; }
int TForm_FennicBand::SwitchOn() { return 0; }
int TForm_FennicBand::SwitchOff() { return 0; }
int TForm_FennicBand::ApplyTypeNumber(unsigned typeNumber) { return typeNumber == 456 ? 0 : -100; }
int TForm_FennicBand::ProcessEndpointData(VAZEndpoint*) { return 0; }
int TForm_FennicBand::ApplyCompany(int) { return 0; }
void TForm_FennicBand::FormClose(TObject* Sender, TCloseAction& Action) { TForm_VAZInstrument::FormClose(Sender, Action); }
