// The settings page assigning the sensors to the axes the standard names:
// whether the software makes the assignment and, when it does, which
// sensor measures in the x, y and z direction. Its events go to the window.
#pragma once

#include "ExtCtrls.h"
#include "ListCtrls.h"
#include "StdCtrls.h"

class ConfigIOT;
class TForm_PellamMulti;

class TFrame_Config_Sensors : public TFrame {
public:
    explicit TFrame_Config_Sensors(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Config_Sensors"; }

    TPanel* Panel_Config_Sensors = nullptr;
    TLabel* Label10 = nullptr;
    TCheckBox* CheckBox_SensorAutomatic = nullptr;
    TLabel* Label5 = nullptr;
    // The assignment rows, hidden until the software makes the assignment.
    TPanel* Panel_Config_Sensors1 = nullptr;
    TLabel* Label11 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label6 = nullptr;
    TComboBox* ComboBox_XSensor = nullptr;
    TLabel* Label8 = nullptr;
    TComboBox* ComboBox_YSensor = nullptr;
    TLabel* Label7 = nullptr;
    TComboBox* ComboBox_ZSensor = nullptr;

    TForm_PellamMulti* Window() const { return window; }
    // The box of an axis (0 x, 1 y, 2 z); null for another index.
    TComboBox* SensorBox(int axis) const;

    // "SensorAutomatic", then "Sensor X", "Sensor Y", "Sensor Z": each box
    // chooses the item of exactly that text, none when the list lacks it.
    void SetConfiguration(ConfigIOT& config);

    void CheckBox_SensorAutomaticClick(TObject* Sender);
    void ComboBox_SensorChange(TObject* Sender);

private:
    TForm_PellamMulti* window = nullptr;
};
