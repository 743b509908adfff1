// The simple side panel kinds of the procedure list.
#pragma once

#include "TFrame_SidePanel.h"

class TForm_Equon;

class TFrame_SidePanelNoSetup : public TFrame_SidePanel {
public:
    TFrame_SidePanelNoSetup(TComponent* AOwner, TForm_Equon* window)
        : TFrame_SidePanel(AOwner), Window(window) {}
    UnicodeString ClassName() const override { return "TFrame_SidePanelNoSetup"; }
    TForm_Equon* Window = nullptr;
};

class TFrame_SidePanelMeasurement : public TFrame_SidePanel {
public:
    TFrame_SidePanelMeasurement(TComponent* AOwner, TForm_Equon* window)
        : TFrame_SidePanel(AOwner), Window(window) {}
    UnicodeString ClassName() const override { return "TFrame_SidePanelMeasurement"; }
    TForm_Equon* Window = nullptr;
};

class TFrame_SidePanelBalanceRun : public TFrame_SidePanel {
public:
    TFrame_SidePanelBalanceRun(TComponent* AOwner, TForm_Equon* window)
        : TFrame_SidePanel(AOwner), Window(window) {}
    UnicodeString ClassName() const override { return "TFrame_SidePanelBalanceRun"; }
    TForm_Equon* Window = nullptr;
};

class TFrame_SidePanelTestSetup : public TFrame_SidePanel {
public:
    TFrame_SidePanelTestSetup(TComponent* AOwner, TForm_Equon* window)
        : TFrame_SidePanel(AOwner), Window(window) {}
    UnicodeString ClassName() const override { return "TFrame_SidePanelTestSetup"; }
    TForm_Equon* Window = nullptr;
};

class TFrame_SidePanelCorrectionSetup : public TFrame_SidePanel {
public:
    TFrame_SidePanelCorrectionSetup(TComponent* AOwner, TForm_Equon* window)
        : TFrame_SidePanel(AOwner), Window(window) {}
    UnicodeString ClassName() const override { return "TFrame_SidePanelCorrectionSetup"; }
    TForm_Equon* Window = nullptr;
};
