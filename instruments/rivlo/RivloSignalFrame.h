// The signal panel of a recorder channel: input and gain, band corners,
// measurand, unit and characteristic value, and in the Pro edition the
// order, speed and acoustic modes. It keeps the choices the channel's chain
// builder reads, the display factor and the unit text, and restarts a
// running recorder (or discards a stopped channel's recording) when a choice
// that shapes the chain changes.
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
class RivloChannelT;
class TForm_Rivlo;
class TFrame_Acoustic_Rvl;
class TStringList;
class VAZInput;
class VAzNumEdit;

class TSignalFrame_Rvl : public TFrame {
public:
    explicit TSignalFrame_Rvl(TComponent* AOwner);
    ~TSignalFrame_Rvl() override;
    UnicodeString ClassName() const override { return "TSignalFrame_Rvl"; }

    // Binds channel, window and the channel's analog and speed input objects.
    void SetChannel(RivloChannelT* channel);
    // The input objects alone, for a panel without a channel.
    void BindInputs(InstrumentInputT* analog, InstrumentInputT* speed);
    // Lists and start values (mode 0, parameter 5); once after SetChannel.
    void Init();
    // Edition 0 SE, 1 standard, 2 Pro.
    void ApplyEdition();
    // Edition used while no window is bound (0 SE, 1 standard, 2 Pro).
    void SetEdition(int e) { edition = e; }

    // ---- Choices; the bool results are "changed" ----
    bool ApplyInput(bool force);
    bool ApplySpeedInput();
    // With a sender the list's gain goes to the engine input; false without one.
    bool ApplyGain(TObject* sender);
    bool ApplyLowCorner();
    bool ApplyHighCorner();
    bool ApplyMeasurand();
    bool ApplyParameter();
    bool ApplyOrderParameter();
    bool ApplyBandwidth();
    void ApplyUnit();
    void ApplySpeedMeasurand();
    bool ApplySpeedParameter();
    void ApplySpeedUnit();
    void ApplyOwnMeasurand();
    void ApplyOwnUnit();
    // Offers "SE-Faktor" and "Wälzlagerzustand" only where they can be measured.
    void UpdateParameterChoice();
    // After every mode change.
    void ArrangePage();
    // Where a page's groups lie: its scroll box, or the page itself.
    TWinControl* PageContent(TTabSheet* page) const;

    // For example "Eff. 2:1".
    UnicodeString GetOrderCaption() const;
    // Multiplier from measured to shown values.
    double GetDisplayFactor() const;
    // 1 when the unit is dB of that quantity and was applied again, else 0.
    int NotifydBChange(int quantityID);

    void SetUnitText(const UnicodeString& text);
    void SettingChanged(bool changed);
    void DiscardRecording();
    void RefreshChart();

    // Keys are base name + suffix; suffix " n=" when writing.
    void GetConfiguration(TStringList* list, const UnicodeString& suffix);
    // Part 1 reads everything, part 3 only the corners; suffix " n".
    void SetConfiguration(ConfigIOT& reader, const UnicodeString& suffix, int part);

    // ---- Event handlers ----
    void ComboBox_InputsChange(TObject* Sender);
    void ComboBox_GainChange(TObject* Sender);
    void ComboBox_SpeedInputsChange(TObject* Sender);
    void VrNumEdit_fminExit(TObject* Sender);
    void VrNumEdit_fmaxExit(TObject* Sender);
    void ComboBox_MeasurandChange(TObject* Sender);
    void ComboBox_ParameterChange(TObject* Sender);
    void ComboBox_fsParameterChange(TObject* Sender);
    void ComboBox_BWChange(TObject* Sender);
    void ComboBox_UnitChange(TObject* Sender);
    void VrNumEdit_OrderExit(TObject* Sender);
    void VrNumEdit_SimpleExit(TObject* Sender);
    void ComboBox_SpeedMeasurandChange(TObject* Sender);
    void ComboBox_SpeedParameterChange(TObject* Sender);
    void ComboBox_SpeedUnitChange(TObject* Sender);
    void Edit_MyMeasurandChange(TObject* Sender);
    void Edit_MyUnitChange(TObject* Sender);
    void VrNumEdit_PulseMultiplierExit(TObject* Sender);
    void VrNumEdit_OffsetExit(TObject* Sender);
    void PageControl_SignalChange(TObject* Sender);

    // ---- Read by the channel and its chain builder ----
    RivloChannelT* GetChannel() const { return channel; }
    InstrumentInputT* GetAnalogInput() const { return analogInput; }
    InstrumentInputT* GetSpeedInput() const { return speedInput; }
    RangeInputT* GetCornerRange() const { return cornerRange.get(); }
    int GetMode() const { return Mode; }
    void SetMode(int mode) { Mode = mode; }
    int GetParameter() const { return Parameter; }
    int GetOrderParameter() const { return OrderParameter; }
    int GetSpeedUnit() const { return SpeedUnit; }
    int GetSpeedParameter() const { return SpeedParameter; }
    int GetBandwidth() const { return Bandwidth; }
    double GetPulseMultiplier() const { return PulseMultiplier; }
    bool IsUnitDB() const { return UnitIsDB; }
    bool CornersInSettings() const { return CornersRead; }
    double GetLowCorner() const;
    double GetHighCorner() const;
    double GetTimeWindow() const;
    double GetMinSpeed() const;
    double GetOffset() const;
    int GetOrderNumerator() const;
    int GetOrderDenominator() const;
    // The speed measurand list has the own measurand selected.
    bool HasOwnMeasurand() const;
    const UnicodeString& GetMeasurandText() const { return MeasurandText; }
    const UnicodeString& GetParameterText() const { return ParameterText; }
    const UnicodeString& GetUnitText() const { return UnitText; }

    // ---- Controls ----
    TPageControl* PageControl_Signal = nullptr;
    TTabSheet* TabSheet_Overall = nullptr;
    TTabSheet* TabSheet_fs = nullptr;
    TTabSheet* TabSheet_Speed = nullptr;
    TTabSheet* TabSheet_Acoustic = nullptr;
    // The settings of the first three pages are taller than the pages: each
    // page's groups lie in a box that scrolls.
    TScrollBox* ScrollBox_Overall = nullptr;
    TScrollBox* ScrollBox_fs = nullptr;
    TScrollBox* ScrollBox_Speed = nullptr;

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

    TGroupBox* GroupBox_fs = nullptr;
    TComboBox* ComboBox_fsParameter = nullptr;
    TLabel* Label_Order = nullptr;
    VAzNumEdit* VrNumEdit_OrderNom = nullptr;
    VAzNumEdit* VrNumEdit_OrderDenom = nullptr;
    TLabel* Label_MinSpeed = nullptr;
    VAzNumEdit* VrNumEdit_MinSpeed = nullptr;
    TLabel* Label_BW = nullptr;
    TComboBox* ComboBox_BW = nullptr;

    TGroupBox* GroupBox_SpeedMeasurement = nullptr;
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
    TLabel* Label_PulseFactor = nullptr;
    VAzNumEdit* VrNumEdit_PulseMultiplier = nullptr;
    TLabel* Label_Offset = nullptr;
    VAzNumEdit* VrNumEdit_Offset = nullptr;
    TLabel* Label_SrcUnit = nullptr;
    TLabel* Label_DstUnit = nullptr;
    TLabel* Label_MyUnit_Offset = nullptr;
    // The minimum-speed entry's caption on the speed page.
    TLabel* Label_SpeedMinSpeed = nullptr;

    // On the acoustic page; null until the acoustic panel exists.
    TFrame_Acoustic_Rvl* Frame_Acoustic = nullptr;

private:
    VAZInput* EngineInput() const;
    int Edition() const;
    bool Running() const;
    void SetStatus(int panel, const UnicodeString& text);
    // The sensor's units of the active time index, the active one selected.
    void FillSensorUnits();
    // Corner range between the input's high-pass corner and its
    // anti-aliasing cut-off, fmax at the cut-off.
    void RangeCorners();
    // "fmin" and "fmax" through the corner range.
    void ReadCorners(ConfigIOT& reader, const UnicodeString& suffix);

    RivloChannelT* channel = nullptr;
    TForm_Rivlo* window = nullptr;
    InstrumentInputT* analogInput = nullptr;
    InstrumentInputT* speedInput = nullptr;

    int OrderParameter = 1;
    int SpeedUnit = 0;
    int SpeedParameter = 0;
    int MainFrequencyUnit = 0;
    int Parameter = 5;
    int Bandwidth = 2;
    double PulseMultiplier = 1.0;
    double DisplayFactor = 1.0;
    UnicodeString MeasurandText;
    UnicodeString ParameterText;
    UnicodeString UnitText;
    std::unique_ptr<RangeInputT> cornerRange;
    int Mode = 0;
    bool UnitIsDB = false;
    bool CornersRead = false;
    // Edition used while no window is bound.
    int edition = 0;
};
