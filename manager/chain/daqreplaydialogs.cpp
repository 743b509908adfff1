// The replay build's channel and sensor dialogs: the channels belong to
// replay devices and the sensors come from the recording, so the dialogs
// show what was recorded and judge no calibration age.
#include "MasterText.h"
#include "daqdialogs.h"
#include "daqmanager.h"
#include "sensordialogs.h"

#include "DateUtils.h"
#include "SRXReplay.h"
#include "SysUtils.h"
#include "VAZInput.h"
#include "ZDQ7Replay.h"

using master::Tr;

namespace {

// No state is judged in the replay build: an empty label on the face colour.
void ClearCalibrationState(TLabel* label) {
    label->SetCaption("");
    label->SetColor(clBtnFace);
}

UnicodeString CalibrationText(double date, bool known) {
    return known ? DateTimeToStr(TDateTime(date)) : "<" + Tr("unbekannt") + ">";
}

} // namespace

// ---- channel dialog

int TForm_DAQChProps::FillChannelTable() {
    FillFromChannel();
    return 0;
}

void TForm_DAQChProps::ShowCalibrationDate(double date) {
    Label_LastCalTime->SetCaption(CalibrationText(date, !(date < 0.0)));
    ClearCalibrationState(Label_CalState);
}

ZDDevice* TForm_DAQChProps::ReplayDevice() const {
    if (input_ && input_->GetDevice())
        return input_->GetDevice();
    return Device();
}

void TForm_DAQChProps::FillReplayTrigger(TTreeNode* typeNode, TTreeNode* deviceNode) {
    Label_TriggerDevName->SetCaption(typeNode->Text() + " " + deviceNode->Text());

    bool analog = false;
    bool falling = false;
    double threshold = 2.0;
    double hysteresis = 1.0;
    ZDDevice* device = ReplayDevice();
    auto* unit = dynamic_cast<SRXReplay*>(device);
    auto* q7 = dynamic_cast<ZDQ7Replay*>(device);
    // The unit switches on its digital level alone: no threshold to offer.
    const bool offerThreshold = !unit;
    for (TControl* c : std::initializer_list<TControl*>{
             Label_TriggerRange, VrNumEdit_TriggerThreshold, VrNumEdit_TriggerHysteresis,
             RadioButton_TriggerSourceAnalog})
        c->SetVisible(offerThreshold);

    if (unit) {
        GroupBox_Trigger->SetCaption(UnicodeString(unit->TriggerChannelName(channel_)));
        unsigned char edge = 0;
        if (unit->GetTriggerEdge(channel_, edge) == 0)
            falling = edge != 0;
    } else {
        GroupBox_Trigger->SetCaption(Tr(" Triggerkanal ") + "Sys" + IntToStr(channel_ + 1) + " ");
    }
    if (q7) {
        if (q7->GetAnalogTriggerRange(channel_, triggerMin_, triggerMax_) == 0)
            ShowTriggerRange();
        q7->GetTriggerSettings(channel_, analog, falling, threshold, hysteresis);
    }
    ShowTriggerValues(analog, falling, threshold, hysteresis);
}

void TForm_DAQChProps::ApplyReplayTrigger(bool analog, bool falling) {
    ZDDevice* device = ReplayDevice();
    if (auto* unit = dynamic_cast<SRXReplay*>(device)) {
        unit->SetTriggerEdge(channel_, falling ? 1 : 0);
    } else if (auto* q7 = dynamic_cast<ZDQ7Replay*>(device)) {
        q7->SetTriggerSettings(channel_, analog ? 1 : 0, falling ? 1 : 0,
                               VrNumEdit_TriggerThreshold->Value(),
                               VrNumEdit_TriggerHysteresis->Value());
    }
}

// ---- sensor dialog

void TForm_SensorProps::SetUpForReplay() {
    PageControl_Sensor->SetActivePage(TabSheet_Acc);
    SetReadOnly(true);
}

void TForm_SensorProps::ShowReplayCalibrationDate(double d) {
    // A sensor's date 0 is "never", unlike a channel's.
    Label_LastCalTime->SetCaption(CalibrationText(d, d > 0));
    ClearCalibrationState(Label_CalState);
}
