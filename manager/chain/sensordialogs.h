// The sensor manager's two properties dialogs: one for a sensor (type,
// serial number, quantity, sensitivity, calibration interval and state) and
// one for a group (name and note). Both are modeless, disable the sensor
// manager while shown and free themselves when closed.
#pragma once

#include "ComCtrls.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "Vr.h"

class QuantityDBT;
class Sensor;
struct SensorGroup;

// Calibration state of a sensor: its last calibration d (days; 0 or below:
// never), the interval in months and the present time.
enum class CalStateT { OK, Soon, Due };
CalStateT CalibrationState(double lastCal, int intervalMonths, double now);
// d plus whole calendar months, the day clipped to the month's end.
double AddMonths(double d, int months);
// The state label of a calibration: its text and colours.
void ShowCalibrationStateLabel(TLabel* label, CalStateT state);

// What both dialogs share: the owner is disabled while one is shown; closing
// enables it again and frees the dialog, and the sensor manager forgets it.
class TSManagerDialog : public TForm {
public:
    explicit TSManagerDialog(TComponent* AOwner);
    ~TSManagerDialog() override;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    void ForgetMe();
};

class TForm_SensorProps : public TSManagerDialog {
public:
    explicit TForm_SensorProps(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TForm_SensorProps"; }

    // Fills the dialog from the sensor and shows it modelessly; 0.
    int ShowForSensor(Sensor* sensor, QuantityDBT* quantities);
    // Shows the sensor's sensitivity and calibration date and state again; 0.
    int ShowSensitivity();
    // Type, serial, sensitivity, interval and the own-quantity fields
    // read-only, the quantity list disabled (or the reverse).
    void SetReadOnly(bool readOnly);
    // Shows d (or "<unbekannt>") and the state for the interval field's value.
    void ShowCalibrationDate(double d);

    // WM_USER+1: wParam 0 refreshes the sensitivity display (0), any other
    // answers -107.
    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    // ---- replay (IS) ----
    // The replay build's sensors come from the recording: the dialog only
    // shows them and judges no calibration age (daqreplaydialogs.cpp).
    void SetUpForReplay();
    void ShowReplayCalibrationDate(double d);

    TButton* Button_OK = nullptr;
    TButton* Button_Esc = nullptr;
    TPageControl* PageControl_Sensor = nullptr;
    TTabSheet* TabSheet_Acc = nullptr;
    TTabSheet* TabSheet_Other = nullptr;
    TTabSheet* TabSheet_Cal = nullptr;
    TComboBox* ComboBox_Quantities = nullptr;
    TEdit* Edit_Type = nullptr;
    TEdit* Edit_Serial = nullptr;
    VrNumEdit* VrNumEdit_Sensitivity = nullptr;
    TLabel* Label_CalUnit = nullptr;
    TEdit* Edit_QuantityFullName = nullptr;
    TEdit* Edit_QuantityShortName = nullptr;
    TEdit* Edit_QuantitySign = nullptr;
    TEdit* Edit_QuantityUnit = nullptr;
    VrNumEdit* VrNumEdit_CalInterval = nullptr;
    TLabel* Label_LastCalTime = nullptr;
    TLabel* Label_CalState = nullptr;

    void ComboBox_QuantitiesChange(TObject* Sender);
    void Edit_QuantityUnitExit(TObject* Sender);
    void VrNumEdit_SensitivityEnter(TObject* Sender);
    void VrNumEdit_SensitivityExit(TObject* Sender);
    void VrNumEdit_CalIntervalEnter(TObject* Sender);
    void VrNumEdit_CalIntervalExit(TObject* Sender);
    void Button_OKClick(TObject* Sender);
    void Button_EscClick(TObject* Sender);

    Sensor* EditedSensor() const { return sensor_; }
    // Whether the user edited the sensitivity since the dialog was filled.
    bool SensitivityEdited() const { return sensitivityEdited_; }

private:
    // The quantity id the list position stands for.
    int SelectedQuantityID() const;

    Sensor* sensor_ = nullptr;
    QuantityDBT* quantities_ = nullptr;
    double sensitivityOnEnter_ = 1.0;
    double intervalOnEnter_ = 12.0;
    bool sensitivityEdited_ = false;
};

class TForm_SensorGroupProps : public TSManagerDialog {
public:
    explicit TForm_SensorGroupProps(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TForm_SensorGroupProps"; }

    // Fills the dialog from the group and shows it modelessly; 0.
    int ShowForGroup(SensorGroup* group);

    TEdit* Edit_Name = nullptr;
    TEdit* Edit_Note = nullptr;
    TStringGrid* StringGrid_Statistics = nullptr;
    TButton* Button_OK = nullptr;
    TButton* Button_ESC = nullptr;

    void Button_OKClick(TObject* Sender);
    void Button_ESCClick(TObject* Sender);

    SensorGroup* EditedGroup() const { return group_; }

private:
    SensorGroup* group_ = nullptr;
};
