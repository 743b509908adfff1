// The storage settings page of the window. So far what the window's
// handlers and settings name: the storage file's name pattern, the two
// event separation constants and the time-signal recording.
#pragma once

#include "ExtCtrls.h"
#include "ListCtrls.h"

class ConfigIOT;
class TForm_PellamMulti;
class VAzNumEdit;
class VrStrEdit;

class TFrame_Config_MeasurementStorage : public TFrame {
public:
    explicit TFrame_Config_MeasurementStorage(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Config_MeasurementStorage"; }

    TPanel* Panel_Config_MeasurementStorage = nullptr;
    VrStrEdit* VrStrEdit_Autosave_File = nullptr;
    VAzNumEdit* VrNumEdit_TimeConstant_4150 = nullptr;
    VAzNumEdit* VrNumEdit_IntervalConstant = nullptr;
    // Empty until the building-vibration window fills it.
    TComboBox* ComboBox_AnalyseData = nullptr;

    TForm_PellamMulti* Window() const { return window; }

    // "Protocol_File" and "RawDataSavingLevel": a missing key, or an index
    // the list lacks, keeps what the control shows.
    void SetConfiguration(ConfigIOT& config);

private:
    TForm_PellamMulti* window = nullptr;
};
