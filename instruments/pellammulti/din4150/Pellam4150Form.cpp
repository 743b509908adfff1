#include "Pellam4150Form.h"

TForm_Pellam4150::TForm_Pellam4150(TComponent* AOwner, int type) : TForm_PellamMulti(AOwner, type) {
    BuildOverviewControls();
    BuildAnalysisControls();
    for (int i = 0; i < 3; ++i) {
        axis_channels[i] = new Pellam4150Channel(this);
        channels[i] = axis_channels[i];
    }
    Localize();
    InitAxes();
    for (int i = 0; i < 3; ++i)
        axis_channels[i]->SetupDisplay();
}

TForm_Pellam4150::~TForm_Pellam4150() {
    Destroying = true;
    SaveHistory();
    if (SwitchedOn)
        SwitchOff();
}

int TForm_Pellam4150::GetCopyrightStartYear() {
    return 2003;
}

int TForm_Pellam4150::InitMode(int /*type*/) {
    return 0;
}

void TForm_Pellam4150::Localize() {
    TForm_PellamMulti::Localize();
}

int TForm_Pellam4150::PrepareMeasurement() {
    return 0;
}

void TForm_Pellam4150::UpdateFir2016Captions(bool /*alternative*/) {}
