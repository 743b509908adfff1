// The speed view of the balancing window: measures the rotor speed while the
// instrument is on, compares it with the minimum speed and, while
// monitoring, with its own mean or a reference speed, and offers pausing.
// Its status drives the window's measurement control.
#pragma once

#include "Controls.h"

class ConfigIOT;
class TBevel;
class TForm_Equon;
class TFrame_Unit;
class TGroupBox;
class TLabel;
class TPanel;
class TSpeedButton;
class TStringList;
class TVrPowerMeter;
class VAZEndpoint;

class TFrame_Speed : public TFrame {
public:
    // Status of the last evaluation.
    enum : int {
        NoData = 0,
        NoSpeed = 1,
        BelowMinimum = 2,
        NotStable = 3,
        Paused = 4,
        SpeedGood = 5,
    };
    // The endpoints: speed and its minimum, mean and maximum over the
    // statistics window.
    static constexpr int EndpointCount = 4;

    explicit TFrame_Speed(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Speed"; }

    // Creates the four endpoints on the window's first plane channel, bound
    // to the window; switched off, monitor mode 0.
    void Bind(TForm_Equon* window);
    // 0 off, 1 the deviation from the speed's own mean, 2 from RefSpeed.
    void SetMonitorMode(int mode);
    // The speed chain under the window's speed input, sized for the frame
    // rate; the switched-on look.
    void SwitchOn(double frameRate);
    void SwitchOff();
    // The status from the endpoints' latest values; NoData while any
    // endpoint has none. With showTexts the texts and the bar follow.
    int Evaluate(bool showTexts);
    // The same from values in base unit (Hz): speed, minimum, mean, maximum.
    int EvaluateValues(const double values[EndpointCount], bool showTexts);
    // Bar range ±1.5 × percent, markers at ±percent, scale step 0.5 ×
    // percent; the bar keeps its value.
    void SetDeviationRange(double percent);
    void TakeReference();
    void SetHaveReference() { HaveRefSpeed = true; }
    bool HasReference() const { return HaveRefSpeed; }
    void ClearState();
    bool IsPaused() const;
    // "RefSpeed", "HaveRefSpeed" and "SpeedMonitorMode"; read back with the
    // current values as defaults.
    void WriteConfig(TStringList* lines) const;
    void ReadConfig(ConfigIOT* config);

    void cxButton_PauseClick(TObject* Sender);
    void cxButton_RecordClick(TObject* Sender);

    TGroupBox* GroupBox = nullptr;
    TLabel* Label1 = nullptr;
    TPanel* Panel_Actual = nullptr;
    TPanel* Panel_AdditionalInfo = nullptr;
    TLabel* Label_Set = nullptr;
    TPanel* Panel_Set = nullptr;
    TBevel* Bevel2 = nullptr;
    TVrPowerMeter* VrBar_Diff = nullptr;
    TLabel* Label_Difference = nullptr;
    TLabel* Label_Err = nullptr;
    TBevel* Bevel_BottomLine = nullptr;
    TLabel* Label_Pause = nullptr;
    TSpeedButton* cxButton_Pause = nullptr;
    TSpeedButton* cxButton_Record = nullptr;

    TForm_Equon* Window = nullptr;
    TFrame_Unit* Frame_Unit = nullptr;
    VAZEndpoint* Endpoints[EndpointCount] = {};
    double Values[EndpointCount] = {};
    double DisplayValues[EndpointCount] = {};
    int SpeedMonitorMode = 0;
    int Status = NoSpeed;
    // The minimum speed (Hz) and the permitted relative deviation, taken
    // from the main parameters at binding and at switching on.
    double MinSpeed = 5.0;
    double Deviation = 0.02;
    // The deviation of the last evaluation (relative; −1 without a speed).
    double LastDeviation = 0.0;
    double RefSpeed = 0.0;
    bool HaveRefSpeed = false;
    double PrevMeanSpeed = 0.0;
    bool PauseFlag = false;

private:
    void ShowSwitchedOn();
    void ShowSwitchedOff();
    void ShowPauseControls(bool visible);
    UnicodeString SpeedText(double displayValue) const;
};
