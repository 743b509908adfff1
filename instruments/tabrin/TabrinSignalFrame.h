// The signal settings panel of one data logger channel: input and gain,
// filter band, measurand and unit, the characteristic value with its time
// window and statistics, the order to track, the tacho input and how speed
// is shown, and the acoustic level. It keeps the choices that the channel's
// chains and scaling read, fills the channel's status texts and restarts a
// running logger when a choice that shapes the chain changes.
#pragma once

#include "ComCtrls.h"
#include "ComboBoxWithIndex.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "UnicodeString.h"

#include <memory>

class ConfigIOT;
class InstrumentInputT;
class RangeInputT;
class TabrinChannel;
class TForm_Tabrin;
class TFrame_Acoustic_Tbr;
class TStringList;
class VAZInput;
class VAzNumEdit;

class TSignalFrame : public TFrame {
public:
    // Pages of PageControl_Signal.
    enum : int { PageOverall = 0, PageOrders = 1, PageSpeed = 2, PageAcoustic = 3 };

    explicit TSignalFrame(TComponent* AOwner);
    ~TSignalFrame() override;
    UnicodeString ClassName() const override { return "TSignalFrame"; }

    void Init();
    void Localize();
    // Binds channel, window and the channel's analog and digital inputs.
    void SetChannel(TabrinChannel* channel);
    void SetInstrumentType(int type);
    // Display factor of the page for values in SI units.
    double GetValueFactor() const;
    UnicodeString GetOrderText() const;
    void SetModeCharacteristicValues();
    void SetModeSignals();
    void ArrangePage();
    // The input's shown rows one under the other, the active page's own
    // settings below them.
    void ArrangeInputRows();
    void UpdateParameterVisibility();
    void GetConfiguration(TStringList* list, const UnicodeString& suffix);
    // Full form: every key; filterOnly: only "fmin" and "fmax".
    void SetConfiguration(ConfigIOT& reader, const UnicodeString& suffix, bool filterOnly = false);
    // A running logger is switched on again; a stopped channel shows "--".
    void SettingsChanged(bool changed);
    // The page change of the channel; true when the page differs.
    bool ActivatePage();
    // Short text of a characteristic value for the status bar (0 to 10).
    static UnicodeString ParameterShortText(int code);

    // ---- Handlers; the bool results are "changed" ----
    bool InputChange(bool forced);
    bool SpeedInputChange();
    void GainChange(TObject* Sender);
    bool FminExit();
    bool FmaxExit();
    bool ParameterChange();
    bool StatChange();
    bool FsParameterChange();
    void UnitChange();
    void SpeedMeasurandChange();
    bool SpeedParameterChange();
    void SpeedUnitChange();
    void MyMeasurandChange();
    void MyUnitChange();
    void PulseMultiplierExit();
    void OffsetExit(const VAzNumEdit* edit = nullptr);
    // Changed only when the field's value differs from the one it had on
    // entering; without a field always.
    bool OrderExit(const VAzNumEdit* edit = nullptr);
    bool SimpleExit(const VAzNumEdit* edit = nullptr);
    bool BWChange();
    bool MeasurandChange();

    // Event entry points of the controls.
    void ComboBox_InputsChange(TObject* Sender);
    void ComboBox_SpeedInputsChange(TObject* Sender);
    void ComboBox_GainChange(TObject* Sender);
    void VrNumEdit_fminExit(TObject* Sender);
    void VrNumEdit_fmaxExit(TObject* Sender);
    void ComboBox_ParameterChange(TObject* Sender);
    void ComboBox_StatChange(TObject* Sender);
    void ComboBox_fsParameterChange(TObject* Sender);
    void ComboBox_UnitChange(TObject* Sender);
    void ComboBox_SpeedMeasurandChange(TObject* Sender);
    void ComboBox_SpeedParameterChange(TObject* Sender);
    void ComboBox_SpeedUnitChange(TObject* Sender);
    void Edit_MyMeasurandChange(TObject* Sender);
    void Edit_MyUnitChange(TObject* Sender);
    void VrNumEdit_PulseMultiplierExit(TObject* Sender);
    void VrNumEdit_OffsetExit(TObject* Sender);
    void VrNumEdit_OrderExit(TObject* Sender);
    void VrNumEdit_SimpleExit(TObject* Sender);
    void ComboBox_BWChange(TObject* Sender);
    void PageControl_SignalChange(TObject* Sender);
    void ComboBox_MeasurandChange(TObject* Sender);

    // ---- Controls ----
    TPageControl* PageControl_Signal = nullptr;
    TTabSheet* TabSheet_Overall = nullptr;
    TTabSheet* TabSheet_Orders = nullptr;
    TTabSheet* TabSheet_Speed = nullptr;
    TTabSheet* TabSheet_Acoustic = nullptr;
    TGroupBox* GroupBox_Input = nullptr;
    TLabel* Label_Inputs = nullptr;
    TComboBox* ComboBox_Inputs = nullptr;
    TLabel* Label_Gain = nullptr;
    TComboBox* ComboBox_Gain = nullptr;
    TLabel* Label_SpeedInputs = nullptr;
    TComboBox* ComboBox_SpeedInputs = nullptr;
    TGroupBox* GroupBox_Filter = nullptr;
    TLabel* Label_fmin = nullptr;
    VAzNumEdit* VrNumEdit_fmin = nullptr;
    TLabel* Label_fmax = nullptr;
    VAzNumEdit* VrNumEdit_fmax = nullptr;
    TGroupBox* GroupBox_Measuring = nullptr;
    TLabel* Label_Measurand = nullptr;
    TComboBox* ComboBox_Measurand = nullptr;
    TLabel* Label_Unit = nullptr;
    TComboBox* ComboBox_Unit = nullptr;
    TLabel* Label_Parameter = nullptr;
    TComboBoxWithIndex* ComboBox_Parameter = nullptr;
    TLabel* Label_TimeWindow = nullptr;
    VAzNumEdit* VrNumEdit_TimeWindow = nullptr;
    TLabel* Label_Stat = nullptr;
    TComboBox* ComboBox_Stat = nullptr;
    TGroupBox* GroupBox_Orders = nullptr;
    TComboBox* ComboBox_fsParameter = nullptr;
    TLabel* Label_Order = nullptr;
    VAzNumEdit* VrNumEdit_OrderNom = nullptr;
    VAzNumEdit* VrNumEdit_OrderDenom = nullptr;
    TLabel* Label_MinSpeed = nullptr;
    TLabel* Label_SpeedMinSpeed = nullptr;
    VAzNumEdit* VrNumEdit_MinSpeed = nullptr;
    TLabel* Label_BW = nullptr;
    TComboBox* ComboBox_BW = nullptr;
    TGroupBox* GroupBox_Speed = nullptr;
    TLabel* Label_SpeedMeasurand = nullptr;
    TComboBox* ComboBox_SpeedMeasurand = nullptr;
    TLabel* Label_SpeedUnit = nullptr;
    TComboBox* ComboBox_SpeedUnit = nullptr;
    TLabel* Label_SpeedParameter = nullptr;
    TComboBox* ComboBox_SpeedParameter = nullptr;
    TLabel* Label_MyMeasurand = nullptr;
    TEdit* Edit_MyMeasurand = nullptr;
    TLabel* Label_MyUnit = nullptr;
    TEdit* Edit_MyUnit = nullptr;
    TLabel* Label_PulseMultiplier = nullptr;
    TLabel* Label_Conversion = nullptr;
    VAzNumEdit* VrNumEdit_PulseMultiplier = nullptr;
    TLabel* Label_ConversionUnit = nullptr;
    TLabel* Label_Offset = nullptr;
    VAzNumEdit* VrNumEdit_Offset = nullptr;
    TLabel* Label_OffsetUnit = nullptr;
    // Acoustic page's frame; created by the acoustic frame's owner when
    // available.
    TFrame_Acoustic_Tbr* Frame_Acoustic = nullptr;

    // ---- State ----
    TabrinChannel* Channel = nullptr;
    TForm_Tabrin* Form = nullptr;
    InstrumentInputT* Input = nullptr;
    InstrumentInputT* SpeedInput = nullptr;
    int InstrumentType = 200;
    int PageIndex = 0;
    int ParameterCode = 5;
    int StatIndex = 0;
    int BwIndex = 2;
    int FsParameterIndex = 1;
    int SpeedUnitIndex = 0;
    int SpeedParameterIndex = 1;
    int FreqUnitIndex = 0;
    double PulseMultiplier = 1.0;
    double UnitFactor = 1.0;
    bool Decibel = false;
    std::unique_ptr<RangeInputT> FilterRange;
    // True while the signals recording mode is shown.
    bool SignalsMode = false;

private:
    VAZInput* EngineInput() const;
    void SetStatus(int panel, const UnicodeString& text);
    void ShowUnitText(const UnicodeString& text);
    bool Running() const;
    void ResetIfStopped();
    // The sensor's units at the active measurand into the unit list.
    void FillSensorUnits();
};
