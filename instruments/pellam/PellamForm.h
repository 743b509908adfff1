// The meter: one characteristic value of one channel in large digits, with
// its unit, two status bars and (full type) a statistic of the value. The
// window owns one channel with four endpoints, one per value slot: the
// momentary value, its minimum, mean and maximum.
//
// Chains are rebuilt at every switch-on; a settings change while running
// restarts the measurement, while stopped it clears a shown value.
#pragma once

#include "Buttons.h"
#include "ComCtrls.h"
#include "ComboBoxWithIndex.h"
#include "ExtCtrls.h"
#include "Gettext.h"
#include "InstrumentChannel.h"
#include "StdCtrls.h"
#include "VAZInstrument.h"
#include "Vr.h"
#include "VrExtra.h"

#include <cstdint>
#include <memory>

class ConfigIOT;
class RangeInputT;
class TFrame_Acoustic;
class TForm_Pellam;
class VAZEndpoint;
class VAZInput;
class VAZModule;

// Text domain of the meter.
inline constexpr const char* MeterDomain = "Meter";

namespace meter {
// The translation of a German source text of the meter.
inline UnicodeString T(const char* text) {
    return dgettext(MeterDomain, text);
}
} // namespace meter

// The meter's channel: the analog selection is the signal input, the digital
// one the tacho input.
class PellamChannelT : public InstrumentChannelT {
public:
    explicit PellamChannelT(TForm_Pellam* form);
    ~PellamChannelT() override;
    // Stores the flash state and repaints the signal-source status bar.
    void FlashCallback(bool on) override;

    TForm_Pellam* form;
    bool flash = false;
};

// One value slot: its endpoint (owned by the channel), the value in display
// units after the last scaling, the last value taken in SI units, and
// whether its chain is complete (false while settling).
struct EndpointSlotT {
    VAZEndpoint* endpoint = nullptr;
    double shown = 0.0;
    double latest = 0.0;
    bool ready = true;
};

class TForm_Pellam : public TForm_VAZInstrument {
public:
    explicit TForm_Pellam(TComponent* AOwner);
    ~TForm_Pellam() override;

    UnicodeString ClassName() const override { return "TForm_Pellam"; }

    // ---- controls (children of the form; the form frees them) ----
    // mode panel
    TGroupBox* Panel_Mode = nullptr;
    TRadioButton* RadioButton_Wideband = nullptr;
    TRadioButton* RadioButton_fSelective = nullptr;
    TRadioButton* RadioButton_Speed = nullptr;
    TRadioButton* RadioButton_Acoustic = nullptr;
    // statistics panel and list
    TGroupBox* Panel_Statistics = nullptr;
    TRadioButton* RadioButton_AvgIntervall = nullptr;
    TRadioButton* RadioButton_AvgWindow = nullptr;
    VrNumEdit* VrNumEdit_NumAvg = nullptr;
    TLabel* Label_NumAvg = nullptr;
    TComboBoxWithIndex* ComboBox_Averaging = nullptr;
    TBevel* Bevel_Statistics = nullptr;
    // signal input group
    TGroupBox* GroupBox_Input = nullptr;
    TLabel* Label_Inputs = nullptr;
    TComboBox* ComboBox_Inputs = nullptr;
    TLabel* Label_Gain = nullptr;
    TComboBox* ComboBox_Gain = nullptr;
    TLabel* Label_SpeedInputs = nullptr;
    TComboBox* ComboBox_SpeedInputs = nullptr;
    // filter group
    TGroupBox* GroupBox_Filter = nullptr;
    TLabel* Label_fmin = nullptr;
    VrNumEdit* VrNumEdit_fmin = nullptr;
    TLabel* Label_fmax = nullptr;
    VrNumEdit* VrNumEdit_fmax = nullptr;
    // wideband measuring group (measurand and unit lists are shared with the
    // order group)
    TGroupBox* GroupBox_Measurement = nullptr;
    TLabel* Label_Measurand = nullptr;
    TComboBox* ComboBox_Measurand = nullptr;
    TLabel* Label_UnitList = nullptr;
    TComboBox* ComboBox_Unit = nullptr;
    TLabel* Label_Parameter = nullptr;
    TComboBoxWithIndex* ComboBox_Parameter = nullptr;
    TLabel* Label_TimeWindow = nullptr;
    VrNumEdit* VrNumEdit_TimeWindow = nullptr;
    // order measuring group (minimum speed shared with the speed group)
    TGroupBox* GroupBox_Order = nullptr;
    TLabel* Label_Parameter_fs = nullptr;
    TComboBox* ComboBox_Parameter_fs = nullptr;
    TLabel* Label_Order = nullptr;
    VrNumEdit* VrNumEdit_Order1 = nullptr;
    TLabel* Label_OrderColon = nullptr;
    VrNumEdit* VrNumEdit_Order2 = nullptr;
    TLabel* Label_MinSpeed = nullptr;
    VrNumEdit* VrNumEdit_MinSpeed = nullptr;
    TLabel* Label_BW = nullptr;
    TComboBox* ComboBox_BW = nullptr;
    // speed measuring group
    TGroupBox* GroupBox_Speed = nullptr;
    TLabel* Label_SpeedMeasurand = nullptr;
    TComboBox* ComboBox_SpeedMeasurand = nullptr;
    TLabel* Label_SpeedUnit = nullptr;
    TComboBox* ComboBox_SpeedUnit = nullptr;
    TLabel* Label_MyMeasurand = nullptr;
    TEdit* Edit_MyMeasurand = nullptr;
    TLabel* Label_MyUnit = nullptr;
    TEdit* Edit_MyUnit = nullptr;
    TLabel* Label_SrcUnit = nullptr;
    VrNumEdit* VrNumEdit_PulseMultiplier = nullptr;
    TLabel* Label_DstUnit = nullptr;
    VrNumEdit* VrNumEdit_Offset = nullptr;
    TLabel* Label_MyUnit_Offset = nullptr;
    TLabel* Label_SpeedParameter = nullptr;
    TComboBox* ComboBox_SpeedParameter = nullptr;
    // acoustic frame (hidden outside acoustic mode)
    TFrame_Acoustic* Frame_Acoustic = nullptr;
    // value display
    TLabel* Label_Messwert = nullptr;
    TLabel* Label_Unit = nullptr;
    TStatusBar* StatusBar_SignalSource = nullptr;
    TStatusBar* StatusBar_Settings = nullptr;
    VrPowerButton* VrPowerButton_Start = nullptr;
    TButton* Button_Settings = nullptr;
    TBitBtn* BitBtn_Copy = nullptr;
    TBitBtn* BitBtn_AddToClipboard = nullptr;
    TButton* Button_Clone = nullptr;
    // footer
    TPanel* Panel_Footer = nullptr;
    TBevel* Bevel_Footer = nullptr;
    TLabel* Label_Company = nullptr;
    TLabel* Label_Link = nullptr;

    // ---- state ----
    PellamChannelT* channel = nullptr; // owned
    int expandedHeight = 0;
    int cycleCount = 0;
    double unitMultiplier = 1.0;
    int statSelection = 0;
    int parameter = 5;
    int fsParameter = 1;
    int speedUnit = 0;
    int speedParameter = 1;
    int frequencyUnit = 0;
    int bandwidthIndex = 2;
    double userFactor = 1.0;
    double userOffset = 0.0;
    double fMin = 10.0;
    double fMax = 1000.0;
    double timeWindow = 1.0;
    double waitTime = 0.0;
    double waitLeft = 0.0;
    std::unique_ptr<RangeInputT> range;
    bool hasValues = false;
    bool dBScale = false;
    int measMode = 0;
    EndpointSlotT slots[4];
    // The RMS module of a running mono-harmonic chain (set by the wideband
    // builder, cleared at switch-off): while it delivers 0 the value is shown
    // as "--".
    VAZModule* monoRms = nullptr;
    // Seconds since the acoustic detector was connected, counted per cycle
    // step; the daily exposure level uses it.
    double acousticTime = 0.0;
    bool detectorConnected = false;

    // ---- overrides of the base ----
    void Localize() override;
    void SetSettingsReadOnly(bool readOnly) override;
    int SetInputList24(const std::vector<VAZInput*>& inputs) override;
    int SetInputList1(const std::vector<VAZInput*>& inputs) override;
    void RefreshBearingDB() override {}
    void NotifyFrequencyRange() override;
    int NotifydBChange(int quantity) override;
    int ExportData(int kind) override;
    bool Synchronize() override;
    int AddToClipboard() override;
    void ExitSizeMove() override {}
    void EnterSizeMove() override {}
    int ExpandView() override;
    int CompressView() override;
    int NotifyInputDescriptionChange(VAZInput* input) override;
    int NotifyOverload(VAZInput* input) override;
    int NotifyUnderload(VAZInput* input) override;
    int NotifyGainChange(VAZInput* input) override;
    int NotifyAutoRangeChange(VAZInput* input) override;
    int ReconfigureInput(VAZInput* input) override;
    int NotifyChannelValidChange(VAZInput* input) override;
    void NotifyGlobalOutputOn() override {}
    int SwitchOn() override;
    int SwitchOff() override;
    // Command 102: ActivateInputs.
    int ApplyTypeNumber(unsigned typeNumber) override;
    int ProcessEndpointData(VAZEndpoint*) override { return 0; }
    int ApplyCompany(int brand) override;
    int GetConfiguration(TStringList* list) override;
    void SetConfiguration(ConfigIOT* config, unsigned kind) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    // Set-up per type: -100 for a type other than 110, 111 and 120.
    int ActivateInputs(int type);
    // The synchronize step with its result: 0, or -105 when an endpoint has
    // no buffer of per-frame doubles.
    int SynchronizeStep();

    // ---- chains (PellamChains.cpp) ----
    int BuildWidebandChain();
    int ConnectStatistics();
    int BuildOrderChain();
    int BuildSpeedChain();

    // ---- services for the chain builders ----
    VAZInput* SignalInput() const;
    VAZInput* TachoInput() const;
    // Whether the signal input's sensor is a microphone (sound pressure).
    bool HasMicrophone() const;
    // Statistics memory length: the number-of-values edit when the window
    // button is selected, else 0 (all values since connection).
    int StatisticsLength() const;
    // Connects the slot's endpoint under the module (mask by the endpoint's
    // native input); the engine's result, -100 for a null module.
    int ConnectSlot(int slot, VAZModule* parent);

    // ---- display ----
    void ShowValue();
    void ResetDisplay();
    // The value of the selected slot in display units; invalid when it
    // cannot be shown (non-positive in dB, zero reference, too small a
    // pressure).
    double DisplayValue(const EndpointSlotT& slot, bool& invalid);
    // "Sp. 1:1", "Eff. 3:2", "Ph. 1:1".
    UnicodeString OrderText() const;

    // ---- rules of the controls ----
    void ApplyChange(bool changed);
    bool IsModeAllowed();
    void LeaveAcousticMode();
    void UpdateBearingParameters();
    bool TakeBandwidth();
    void CheckMicrophoneTimeIndex();
    // Restart rule of the input and band-edge handlers.
    void RestartRule(TObject* Sender);
    // Bottom of the lowest visible group + footer height + 6.
    int ComputeExpandedHeight();

    // ---- published handlers ----
    void RadioButton_WidebandClick(TObject* Sender);
    void RadioButton_SpeedClick(TObject* Sender);
    void RadioButton_AcousticClick(TObject* Sender);
    void ComboBox_InputsChange(TObject* Sender);
    void ComboBox_GainChange(TObject* Sender);
    void ComboBox_MeasurandChange(TObject* Sender);
    void ComboBox_ParameterChange(TObject* Sender);
    void ComboBox_Parameter_fsChange(TObject* Sender);
    void ComboBox_UnitChange(TObject* Sender);
    void ComboBox_SpeedInputsChange(TObject* Sender);
    void ComboBox_SpeedUnitChange(TObject* Sender);
    void ComboBox_SpeedMeasurandChange(TObject* Sender);
    void ComboBox_SpeedParameterChange(TObject* Sender);
    void Edit_MyUnitChange(TObject* Sender);
    void Edit_MyMeasurandChange(TObject* Sender);
    void VrNumEdit_PulseMultiplierExit(TObject* Sender);
    void VrNumEdit_OffsetExit(TObject* Sender);
    void VrNumEdit_SimpleExit(TObject* Sender);
    void VrNumEdit_OrderExit(TObject* Sender);
    void VrNumEdit_fminExit(TObject* Sender);
    void VrNumEdit_fmaxExit(TObject* Sender);
    void ComboBox_AveragingChange(TObject* Sender);
    void RadioButton_AvgClick(TObject* Sender);
    void ComboBox_BWChange(TObject* Sender);
    void Button_SettingsClick(TObject* Sender);
    void VrPowerButton_StartClick(TObject* Sender);
    void BitBtn_CopyClick(TObject* Sender);
    void BitBtn_AddToClipboardClick(TObject* Sender);
    void Button_CloneClick(TObject* Sender);
    void StatusBar_DrawPanel(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect);

    // List and status texts of the wideband parameter codes 0 to 10.
    static UnicodeString ParameterText(int code);
    static UnicodeString ParameterStatusText(int code);

private:
    void CreateControls();
    void LayoutAfterConstruction();
    void ArrangeGroups();
    // Checks a radio button without running its click handler.
    static void SetCheckedQuietly(TRadioButton* button, bool checked);
    void SelectSignalInput(ConfigIOT& config);
    void SelectTachoInput(ConfigIOT& config);
    void ApplyBandEdges(ConfigIOT& config);
    void SetStoredConfiguration(ConfigIOT& config);
    // Unit list of the measurand with the input's active unit chosen.
    void FillMeasurandUnits();
    void SetSpeedUnitLabel();
    // Sensor state of source panel 0 for the current mode.
    bool SensorStateGood();
    void FinishModeSwitch(TObject* Sender);
    void SetInputGroupHeight();
    void ShowSignalInput(bool shown);
    void ShowTachoInput(bool shown, int top);
    // Level panels with their texts and the input's present states.
    void RenewLevelPanels();
    void FillMeasurandList();
    bool OwnMeasurand() const;
    // Enabled when the mode may run: a microphone in acoustic mode, a tacho
    // input in order and speed mode; a disabled button stops the meter.
    void UpdateStartButton();
};
