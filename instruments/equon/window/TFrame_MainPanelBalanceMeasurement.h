// The measurement stage of a balance run: its main panel with the planes'
// vibration views.
#pragma once

#include "TFrame_MainPanel.h"

class TForm_Equon;

class TFrame_MainPanelBalanceMeasurement : public TFrame_MainPanel {
public:
    TFrame_MainPanelBalanceMeasurement(TComponent* AOwner, TForm_Equon* window)
        : TFrame_MainPanel(AOwner), Window(window) {}
    UnicodeString ClassName() const override { return "TFrame_MainPanelBalanceMeasurement"; }
    TForm_Equon* Window = nullptr;
};
