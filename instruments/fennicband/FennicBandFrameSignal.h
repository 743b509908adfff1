// The signal settings of the band analyzer's channels: per channel a signal
// frame (input, gain, measurand, unit, RMS and peak detectors with their time
// windows) and, for the acoustic mode, a sound-level characteristics frame
// (FennicBandFrameAcoustic.h), both on one coloured tab of the signal pages.
// The frames write their choices into the channel and its instrument input,
// restart a running measurement when a choice alters the chain, and warn
// when the sensor does not fit the window's mode.
//
// Where the two halves of the window's description name an operation
// differently, the name used here comes first and the other is noted as
// "alias".
#pragma once

#include "ColorTabPageControl.h"
#include "ExtCtrls.h"
#include "FennicFrameParent.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "UnicodeString.h"
#include "Vr.h"

#include <vector>

class ConfigIOT;
class FennicBandChannelT;
class InstrumentInputT;
class Sensor;
class TForm_FennicBand;
class TFrame_SignalAcousticsFyxB;
class TFrame_SignalsFyxB;
class TStringList;
class VAZInput;

class TFrame_SignalFyxB : public TFennicFrame {
public:
    // Positions of the gain list; "Auto" sets the engine's automatic step.
    static constexpr int AutoGainPosition = 3;
    static constexpr int AutoGainStep = 4;
    // Peak list position "aus".
    static constexpr int PeakOff = 0;

    TFrame_SignalFyxB(TComponent* AOwner, TFrame_SignalsFyxB* pages);
    ~TFrame_SignalFyxB() override;
    UnicodeString ClassName() const override { return "TFrame_SignalFyxB"; }

    // Channel, window and the channel's analog input choice.
    void BindChannel(FennicBandChannelT* channel);
    // Translates the frame and fills gain, RMS and peak lists.
    void FillLists();

    // ---- Apply operations; each returns whether something changed ----
    bool ApplyInputChoice(bool force);
    // With a sender (the list, or stored settings) the list's gain goes to
    // the engine input; the gain text is renewed either way.
    bool ApplyGain(TObject* sender);
    bool ApplyMeasurand();
    bool ApplyUnit();
    bool ApplyRMS();
    bool ApplyPeak();
    // Peak, then RMS.
    bool ApplyDetectors();

    // ---- Queries ----
    // Detector numbers for the chain: 100 or 104; 112, 118 or 116 for the
    // peak, -1 while it is "aus".
    int GetRMSDetector() const;
    int GetPeakDetector() const;
    // Alias of GetPeakDetector.
    int GetPeakCode() const { return GetPeakDetector(); }
    bool IsPeakOn() const;
    // Time windows of the two detectors in s.
    double GetRMSTimeWindow() const;
    double GetPeakTimeWindow() const;
    UnicodeString GetUnitText() const { return UnitText; }
    // Short name of the active measurand; empty without a sensor.
    UnicodeString GetMeasurandName() const;
    // Alias of GetMeasurandName.
    UnicodeString GetQuantityName() const { return GetMeasurandName(); }
    UnicodeString GetRMSText() const;
    UnicodeString GetPeakText() const;
    int GetRMSChoice() const { return RMSChoice; }
    int GetPeakChoice() const { return PeakChoice; }

    // Detector number and status text of a list position; -1 and an empty
    // text outside the lists.
    static int RMSDetectorOf(int position);
    static int PeakDetectorOf(int position);
    static const char* RMSStatusTextOf(int position);
    static const char* PeakStatusTextOf(int position);

    // ---- Sensor checks ----
    // True when the channel is inactive, has no engine input, or its sensor
    // is a microphone (a vibration sensor); with set and a fitting sensor
    // the measurand and unit are set for the mode.
    bool CheckMicrophone(bool set);
    bool CheckVibrationSensor(bool set);
    // A connected sound-pressure sensor on the engine input.
    bool HasMicrophone() const;
    void ShowMicrophoneWarning();
    void HideMicrophoneWarning();
    void ShowVibrationSensorWarning();
    void HideVibrationSensorWarning();

    // ---- Mode locks of the window's mode change ----
    // Acoustic mode: the sensor's own quantity, list disabled.
    void LockMeasurandToBase();
    // ISO, VC and Nano modes: measurand index 1, list disabled.
    void LockMeasurandToIndex1();
    // Modes 1 to 4.
    void DisableUnit();
    // Free mode: the lists enabled again in the window colour.
    void EnableMeasurand();
    void EnableUnit();

    // ---- Notifications of the window; other inputs are ignored ----
    void NotifyGainChange(VAZInput* input);
    void NotifyAutoRangeChange(VAZInput* input);
    void NotifySensorChange(VAZInput* input);
    void NotifydBChange(int quantityID);

    // ---- Settings; suffix " n=" when writing, " n" when reading ----
    void WriteConfig(TStringList* lines, const UnicodeString& suffix);
    void ReadConfig(ConfigIOT& reader, const UnicodeString& suffix);

    // ---- Restart rule ----
    // Nothing unless changed; a running window switches on again, a stopped
    // one clears the channel's data.
    void RestartOrClear(bool changed);
    void ClearIfStopped();

    // ---- Event handlers ----
    void ComboBox_InputsChange(TObject* Sender);
    void ComboBox_GainChange(TObject* Sender);
    void ComboBox_GainDrawItem(TWinControl* Control, int Index, TRect& Rect, TOwnerDrawState State);
    void ComboBox_MeasurandChange(TObject* Sender);
    void ComboBox_UnitChange(TObject* Sender);
    void ComboBox_RMSChange(TObject* Sender);
    void ComboBox_PeakChange(TObject* Sender);
    void VrNumEdit_TimeWindowExit(TObject* Sender);

    // Puts the input group into its cell of this frame's grid again.
    void TakeInputGroup();

    FennicBandChannelT* GetChannel() const { return Channel; }
    InstrumentInputT* GetInput() const { return Input; }

    // ---- Controls (children of the frame) ----
    TPanel* GridPanel1 = nullptr;
    TGroupBox* GroupBox_Input = nullptr;
    TLabel* Label_Inputs = nullptr;
    TComboBox* ComboBox_Inputs = nullptr;
    TLabel* Label_Gain = nullptr;
    TComboBox* ComboBox_Gain = nullptr;
    TGroupBox* GroupBox_Measuring = nullptr;
    TLabel* Label_Measurand = nullptr;
    TComboBox* ComboBox_Measurand = nullptr;
    TLabel* Label_Unit = nullptr;
    TComboBox* ComboBox_Unit = nullptr;
    TGroupBox* GroupBox_Parameter = nullptr;
    TLabel* Label_RMS = nullptr;
    TComboBox* ComboBox_RMS = nullptr;
    VrNumEdit* VrNumEdit_TimeWindowRMS = nullptr;
    TLabel* Label_RMSSeconds = nullptr;
    TLabel* Label_Peak = nullptr;
    TComboBox* ComboBox_Peak = nullptr;
    VrNumEdit* VrNumEdit_TimeWindowPeak = nullptr;
    TLabel* Label_PeakSeconds = nullptr;

    // ---- State ----
    TFrame_SignalsFyxB* Pages = nullptr;
    FennicBandChannelT* Channel = nullptr;
    TForm_FennicBand* Form = nullptr;
    InstrumentInputT* Input = nullptr;
    // List positions as last applied; -1 before the first.
    int RMSChoice = -1;
    int PeakChoice = -1;
    // The unit list's text as last applied.
    UnicodeString UnitText;

private:
    VAZInput* EngineInput() const;
    Sensor* EngineSensor() const;
    int WindowMode() const;
    // Lays the three groups out in the grid of two columns and two rows.
    void ArrangeGrid();
    void StartCheck();
};

class TFrame_SignalsFyxB : public TFennicFrame {
public:
    // One page and the frames on it; nothing owned.
    struct ChannelT {
        FennicBandChannelT* Channel = nullptr;
        TColorTabSheet* Page = nullptr;
        TFrame_SignalFyxB* SignalFrame = nullptr;
        TFrame_SignalAcousticsFyxB* AcousticsFrame = nullptr;
    };

    explicit TFrame_SignalsFyxB(TComponent* AOwner);
    ~TFrame_SignalsFyxB() override;
    UnicodeString ClassName() const override { return "TFrame_SignalsFyxB"; }

    // A page with the channel's two frames; the first channel gives the
    // pages their window.
    void AddChannelPage(FennicBandChannelT* channel);

    // Alias: ShowAcousticPages.
    void ShowAcousticFrames();
    // Alias: ShowSignalPages.
    void ShowSignalFrames();
    void ShowAcousticPages() { ShowAcousticFrames(); }
    void ShowSignalPages() { ShowSignalFrames(); }

    // Both checks without setting (after a channel was added or removed).
    void CheckSensors();
    // Outside mode 4 true; else every page's microphone check.
    bool CheckMicrophones(bool set);
    // Outside modes 1 to 3 true; else every page's vibration-sensor check.
    bool CheckVibrationSensors(bool set);
    // The sensor requirement of the window's mode. Alias: CanStart.
    bool SensorsFitMode();
    bool CanStart() { return SensorsFitMode(); }

    const std::vector<ChannelT>& GetChannels() const { return Channels; }
    TForm_FennicBand* GetForm() const { return Form; }

    // ---- Handlers ----
    void PageControl_SignalUpdateTabColor(TObject* Sender, int Index);
    void PageControl_SignalCopySettings(TObject* Sender, int Index);

    TColorTabPageControl* PageControl_Signal = nullptr;
    bool VibrationSensorsFit = true;
    bool MicrophonesFit = true;

private:
    int WindowMode() const;
    // The window's start check and the cursor frames' unit text.
    void AfterPagesSwitched();

    std::vector<ChannelT> Channels;
    TForm_FennicBand* Form = nullptr;
};
