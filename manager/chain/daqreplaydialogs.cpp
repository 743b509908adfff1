// The replay build's channel and sensor dialogs: the channels belong to
// replay devices and the sensors come from the recording, so the dialogs
// show what was recorded and judge no calibration age.
#include "MasterText.h"
#include "daqmanager.h"
#include "sensordialogs.h"

#include "DateUtils.h"
#include "SysUtils.h"

using master::Tr;

namespace {

// No state is judged in the replay build: an empty label on the face colour.
void ClearCalibrationState(TLabel* label) {
    label->SetCaption("");
    label->SetColor(clBtnFace);
}

} // namespace

// ---- sensor dialog

void TForm_SensorProps::SetUpForReplay() {
    PageControl_Sensor->SetActivePage(TabSheet_Acc);
    SetReadOnly(true);
}

void TForm_SensorProps::ShowReplayCalibrationDate(double d) {
    if (!(d > 0))
        Label_LastCalTime->SetCaption("<" + Tr("unbekannt") + ">");
    else
        Label_LastCalTime->SetCaption(DateTimeToStr(TDateTime(d)));
    ClearCalibrationState(Label_CalState);
}
