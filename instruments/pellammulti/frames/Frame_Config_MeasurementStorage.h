// The storage settings page of the window. Only what the window places and
// names so far: the page, the storage file's name pattern and the two event
// separation constants its handlers follow.
#pragma once

#include "ExtCtrls.h"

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

    TForm_PellamMulti* Window() const { return window; }

private:
    TForm_PellamMulti* window = nullptr;
};
