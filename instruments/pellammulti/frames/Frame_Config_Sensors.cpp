#include "Frame_Config_Sensors.h"

#include "Frame_Config_Read.h"
#include "PellamMultiForm.h"

#include "Inihelper.h"

TFrame_Config_Sensors::TFrame_Config_Sensors(TComponent* AOwner) : TFrame(AOwner) {
    window = dynamic_cast<TForm_PellamMulti*>(AOwner);
    SetBounds(0, 0, 265, 292);
    Panel_Config_Sensors = PlaceControl<TPanel>(this, this, "Panel_Config_Sensors", 0, 0, 265, 292);
    Panel_Config_Sensors->SetCaption("");
    Panel_Config_Sensors->BevelOuter = bvLowered;
    Panel_Config_Sensors->SetAlign(alClient);
    Label10 = PlaceFixedLabel(
        this, Panel_Config_Sensors, "Label10", 8, 8, 249, 92,
        "Bei einigen Messverfahren weichen die Achsen (x,y,z) eines 3-Achs-Sensors von den durch "
        "die Norm für die Messung vorgegebenen Achsenbezeichnungen (X,Y,Z) ab. Diese Zuordnung "
        "kann von der Software automatisch durchgeführt werden. ");
    Label10->WordWrap = true;
    CheckBox_SensorAutomatic = PlaceControl<TCheckBox>(this, Panel_Config_Sensors,
                                                       "CheckBox_SensorAutomatic", 8, 106, 17, 17);
    CheckBox_SensorAutomatic->SetCaption("");
    Label5 = PlaceFixedLabel(this, Panel_Config_Sensors, "Label5", 28, 106, 229, 40,
                             "Ich möchte die Zuordnung der Messkanäle zu den Sensoren durch "
                             "die Software treffen lassen.");
    Label5->WordWrap = true;

    Panel_Config_Sensors1 =
        PlaceControl<TPanel>(this, Panel_Config_Sensors, "Panel_Config_Sensors1", 1, 160, 263, 130);
    Panel_Config_Sensors1->SetCaption("");
    Panel_Config_Sensors1->BevelOuter = bvNone;
    Panel_Config_Sensors1->SetAlign(alBottom);
    Label11 =
        PlaceControl<TLabel>(this, Panel_Config_Sensors1, "Label11", 8, 8, 100, 13, "Sensorachse:");
    Label9 =
        PlaceControl<TLabel>(this, Panel_Config_Sensors1, "Label9", 112, 8, 100, 13, "Sensor:");
    struct SensorRow {
        TLabel** label;
        const char* labelName;
        const char* caption;
        TComboBox** box;
        const char* boxName;
    };
    const SensorRow rows[3] = {
        {&Label6, "Label6", "In x-Achse misst", &ComboBox_XSensor, "ComboBox_XSensor"},
        {&Label8, "Label8", "In y-Achse misst", &ComboBox_YSensor, "ComboBox_YSensor"},
        {&Label7, "Label7", "In z-Achse misst", &ComboBox_ZSensor, "ComboBox_ZSensor"},
    };
    for (int i = 0; i < 3; ++i) {
        const int top = 30 + 30 * i;
        *rows[i].label = PlaceControl<TLabel>(this, Panel_Config_Sensors1, rows[i].labelName, 8,
                                              top + 4, 100, 13, rows[i].caption);
        TComboBox* box = PlaceControl<TComboBox>(this, Panel_Config_Sensors1, rows[i].boxName, 112,
                                                 top, 145, 21);
        box->SetStyle(csDropDownList);
        box->Tag = i;
        box->OnChange = [this](TObject* s) { ComboBox_SensorChange(s); };
        *rows[i].box = box;
    }
    Panel_Config_Sensors1->SetVisible(false);
    CheckBox_SensorAutomatic->OnClick = [this](TObject* s) { CheckBox_SensorAutomaticClick(s); };
}

TComboBox* TFrame_Config_Sensors::SensorBox(int axis) const {
    switch (axis) {
    case 0:
        return ComboBox_XSensor;
    case 1:
        return ComboBox_YSensor;
    case 2:
        return ComboBox_ZSensor;
    default:
        return nullptr;
    }
}

void TFrame_Config_Sensors::SetConfiguration(ConfigIOT& config) {
    multi_frames::ReadCheckBox(config, "SensorAutomatic", CheckBox_SensorAutomatic);
    const char* const keys[3] = {"Sensor X", "Sensor Y", "Sensor Z"};
    for (int axis = 0; axis < 3; ++axis) {
        TComboBox* box = SensorBox(axis);
        // A missing key keeps the box's choice.
        const UnicodeString text = config.Read(keys[axis], box->Text());
        multi_frames::SelectItemWithText(box, text);
    }
}

void TFrame_Config_Sensors::CheckBox_SensorAutomaticClick(TObject* Sender) {
    if (window != nullptr)
        window->CheckBox_SensorAutomaticClick(Sender);
}

void TFrame_Config_Sensors::ComboBox_SensorChange(TObject* Sender) {
    if (window != nullptr)
        window->ComboBox_SensorChange(Sender);
}
