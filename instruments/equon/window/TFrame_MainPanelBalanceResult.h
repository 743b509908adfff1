// The result stage of a balance run: its side panel, its main panel and the
// result frame of a plane.
#pragma once

#include "TFrame_MainPanel.h"
#include "TFrame_SidePanel.h"

class TForm_Equon;

class TFrame_SidePanelBalanceResult : public TFrame_SidePanel {
public:
    TFrame_SidePanelBalanceResult(TComponent* AOwner, TForm_Equon* window)
        : TFrame_SidePanel(AOwner), Window(window) {}
    UnicodeString ClassName() const override { return "TFrame_SidePanelBalanceResult"; }
    TForm_Equon* Window = nullptr;
};

class TFrame_MainPanelBalanceResult : public TFrame_MainPanel {
public:
    TFrame_MainPanelBalanceResult(TComponent* AOwner, TForm_Equon* window)
        : TFrame_MainPanel(AOwner), Window(window) {}
    UnicodeString ClassName() const override { return "TFrame_MainPanelBalanceResult"; }
    TForm_Equon* Window = nullptr;
};
