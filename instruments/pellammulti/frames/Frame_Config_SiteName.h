// The settings page naming the measuring site; the names go into the
// recorded data.
#pragma once

#include "ExtCtrls.h"
#include "StdCtrls.h"

class ConfigIOT;

class TFrame_Config_SiteName : public TFrame {
public:
    explicit TFrame_Config_SiteName(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Config_SiteName"; }

    TPanel* Panel_Config_EnterNames = nullptr;
    TLabel* Label22 = nullptr;
    TLabel* Label_SiteName = nullptr;
    TEdit* Edit_SiteName = nullptr;
    TLabel* Label_TestPointName = nullptr;
    TEdit* Edit_TestPointName = nullptr;
    TLabel* Label_TestPointNr = nullptr;
    TEdit* Edit_TestPointNr = nullptr;
    TLabel* Label_TestPointID = nullptr;
    TEdit* Edit_TestPointID = nullptr;

    // "SiteName", "TestPointName", "TestPointNr", "TestPointID"; a missing
    // key keeps the edit's text.
    void SetConfiguration(ConfigIOT& config);
};
