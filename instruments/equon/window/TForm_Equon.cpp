#include "TForm_Equon.h"

#include "RunManager.h"
#include "Runs.h"

TForm_Equon::TForm_Equon() {
    CategoryPanel_Procedure = std::make_unique<TPanel>(nullptr);
    CategoryPanel_Setup = std::make_unique<TPanel>(nullptr);
    CategoryPanel_Measurement = std::make_unique<TPanel>(nullptr);
    CategoryPanel_Result = std::make_unique<TPanel>(nullptr);
    Channels[0] = std::make_unique<EquonChannel>(0);
    Channels[1] = std::make_unique<EquonChannel>(1);
    Frame_RunManager = std::make_unique<TFrame_RunManager>(this);
}

TForm_Equon::~TForm_Equon() {
    Destroying = true;
    Frame_RunManager.reset();
}

int TForm_Equon::GetVibChannelCount() const {
    return Frame_RunManager ? Frame_RunManager->PlaneCount : 1;
}

EquonChannel* TForm_Equon::GetVibChannel(int i) const {
    if (i < 0 || i >= GetVibChannelCount() || i > 1)
        return nullptr;
    return Channels[i].get();
}

void TForm_Equon::SwitchOff() {
    if (MeasurementState == 0)
        return;
    MeasurementState = 0;
    if (Frame_RunManager)
        if (RunT* run = Frame_RunManager->FindCurrentRun())
            run->StopMeasurement();
}
