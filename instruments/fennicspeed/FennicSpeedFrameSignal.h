// The signal settings of one order analyzer channel: input and gain, the
// operating mode with its order, filter edges or weighting, the measurand
// with its unit, and the value kind. The frame writes the choices into its
// channel and the channel's input choice, shows them in the channel's status
// bar, keeps them as key=value lines, and decides after each change whether
// a running measurement must start again.
#pragma once

#include "ComCtrls.h"
#include "ComboBoxWithIndex.h"
#include "ExtCtrls.h"
#include "FennicFrameParent.h"
#include "StdCtrls.h"
#include "UnicodeString.h"
#include "Vr.h"

#include <memory>

class ConfigIOT;
class FennicSpeedChannel;
class InstrumentInputT;
class RangeInputT;
class Sensor;
class TForm_FennicSpeed;
class TStringList;
class VAZInput;

class TFrame_SignalFyxS : public TFennicFrame {
public:
    explicit TFrame_SignalFyxS(TComponent* AOwner);
    ~TFrame_SignalFyxS() override;
    UnicodeString ClassName() const override { return "TFrame_SignalFyxS"; }

    // Channel, window and the channel's three input choices.
    void Bind(FennicSpeedChannel* channel);
    // Translations, lists, the start mode and the filter edges.
    void Init();

    // ---- Choices; each returns whether it changed something ----
    bool InputChanged(bool force);
    // With a sender (a user change) the list's gain goes to the input.
    bool GainChanged(TObject* sender);
    bool MeasurandChanged();
    void UnitChanged();
    void ParameterChanged();
    bool OpModeChanged();
    bool OrderChanged();
    bool FminChanged(bool force);
    bool FmaxChanged(bool force);
    bool WeightingChanged();

    // ---- Notifications of the window; other inputs are ignored ----
    void OnGainChange(VAZInput* input);
    void OnAutoRangeChange(VAZInput* input);
    void OnSensorChange(VAZInput* input);
    void OnDecibelChange(int quantity);

    // Restarts a running measurement when changed, else drops idle data.
    void ApplyChange(bool changed);
    void ResetIfIdle();

    UnicodeString GetDescription() const;
    // 0 order, 2 prefiltered order, 1 band value, 3 acoustic value.
    int GetOpModeFromButtons() const;

    // Keys are "Key" + suffix + "=value"; the suffix is " n" for channel n.
    void GetConfiguration(TStringList* list, const UnicodeString& suffix);
    void SetConfiguration(ConfigIOT* reader, const UnicodeString& suffix);

    // ---- Event handlers ----
    void ComboBox_InputsChange(TObject* Sender);
    void ComboBox_GainChange(TObject* Sender);
    void ComboBox_MeasurandChange(TObject* Sender);
    void ComboBox_UnitChange(TObject* Sender);
    void ComboBox_ParameterChange(TObject* Sender);
    void RadioButton_OrderClick(TObject* Sender);
    void VrNumEdit_OrderExit(TObject* Sender);
    void VrNumEdit_fminExit(TObject* Sender);
    void VrNumEdit_fmaxExit(TObject* Sender);
    void ComboBox_WeighingChange(TObject* Sender);

    // ---- Controls (children of the frame; the frame frees them) ----
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TLabel* Label_Input_1 = nullptr;
    TComboBox* ComboBox_Inputs = nullptr;
    TLabel* Label_Gain_1 = nullptr;
    TComboBox* ComboBox_Gain = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    // The filter page holds more than the page shows: its controls scroll.
    TScrollBox* ScrollBox_Filter = nullptr;
    TRadioButton* RadioButton_Order = nullptr;
    TRadioButton* RadioButton_PrefilteredOrder = nullptr;
    TRadioButton* RadioButton_Sum = nullptr;
    TRadioButton* RadioButton_Acoustic = nullptr;
    TPanel* Panel_Filter = nullptr;
    TLabel* Label_fmin = nullptr;
    VrNumEdit* VrNumEdit_fmin = nullptr;
    TLabel* Label_fMax = nullptr;
    VrNumEdit* VrNumEdit_fmax = nullptr;
    TPanel* Panel_Order = nullptr;
    TLabel* Label_Order = nullptr;
    VrNumEdit* VrNumEdit_OrderNom = nullptr;
    TLabel* Label_Divide_1 = nullptr;
    VrNumEdit* VrNumEdit_OrderDen = nullptr;
    TPanel* Panel_Weighing = nullptr;
    TLabel* Label_Weighing = nullptr;
    TComboBoxWithIndex* ComboBox_Weighing = nullptr;
    TTabSheet* TabSheet3 = nullptr;
    TLabel* Label_Measurand = nullptr;
    TComboBox* ComboBox_Measurand = nullptr;
    TLabel* Label_Unit = nullptr;
    TComboBox* ComboBox_Unit = nullptr;
    TLabel* Label_Parameter = nullptr;
    TComboBox* ComboBox_Parameter = nullptr;

    // ---- State ----
    FennicSpeedChannel* Channel = nullptr;
    TForm_FennicSpeed* Form = nullptr;
    InstrumentInputT* Input24 = nullptr;
    InstrumentInputT* Input10 = nullptr;
    InstrumentInputT* Input1 = nullptr;
    // 0 lin, 1 A, 3 C (2 B and 4 D exist, hidden).
    int Weighting = 0;
    // 0 instantaneous, 1 peak (absolute), 2 positive peak, 3 negative peak,
    // 4 peak-to-peak, 5 true RMS.
    int ValueKind = 5;
    // Keeps fmin at least 1 Hz below fmax.
    std::unique_ptr<RangeInputT> EdgeRange;

private:
    VAZInput* ActiveInput() const;
    Sensor* ActiveSensor() const;
    // The start button follows the channel's CanMeasure; a running window
    // whose button went disabled stops.
    void UpdateStartButton();
    void SetStatus(int panel, const UnicodeString& text);
    // The value kind lists of the modes and their kinds.
    void FillParameterList(int mode);

    // Set while stored settings check a radio button (which runs its click).
    bool loadingMode_ = false;
};
