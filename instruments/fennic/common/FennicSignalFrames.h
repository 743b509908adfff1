// The signal settings of the analyzers' channels: per channel a signal frame
// (input, gain, measurand, unit, characteristic value) and two acoustics
// frames (frequency weighting of the two acoustics modes), and the signal
// pages that hold them, one coloured tab per channel, with the
// transfer-function settings below.
//
// The frames reach their channel and window only through FennicHost.h.
#pragma once

#include "Buttons.h"
#include "ColorTabPageControl.h"
#include "ComboBoxWithIndex.h"
#include "ExtCtrls.h"
#include "FennicFrameParent.h"
#include "FennicHost.h"
#include "StdCtrls.h"
#include "UnicodeString.h"

#include <vector>

class ConfigIOT;
class InstrumentInputT;
class QuantityT;
class Sensor;
class TFrame_SignalsFyx;
class TStringList;
class VAZInput;

// Quantity identifiers and units the signal frames rely on.
namespace SignalQuantity {
constexpr int Acceleration = 1;
constexpr int Velocity = 2;
constexpr int Displacement = 3;
constexpr int Force = 4;
constexpr int SoundPressure = 6;
// Unit number of "dB" of the sound pressure.
constexpr int SoundPressureDbUnit = 7;
} // namespace SignalQuantity

// What sets one analyzer build's signal pages apart; the defaults are the
// FFT analyzer's. A mode of -1 is one the build does not have.
struct SignalFramesProfileT {
    // Text domain of the frames' captions, lists and hints.
    const char* Domain = AnalyzerDomain;
    // Analysis modes the frames react to: the transfer function (roles,
    // mode panel, pair checks), the spectral density ("/Hz" units) and the
    // two acoustics modes (microphone check, dB unit, weighting frames).
    int TransferMode = 4;
    int DensityMode = 3;
    int AcousticsMode = 5;
    int AcousticsLFMode = 6;
    // A microphone's unit becomes "dB" whenever a measurand is applied, not
    // only in the acoustics modes.
    bool MicrophoneDbAlways = false;
    // A tab's settings can be copied to the other channels.
    bool CopySettings = true;
    // The input group stands left of the measurement group, each half the
    // page wide, for pages too low to hold them one above the other.
    bool GroupsSideBySide = false;

    bool IsAcoustics(int mode) const {
        return mode >= 0 && (mode == AcousticsMode || mode == AcousticsLFMode);
    }
};

class TFrame_SignalFyx : public TFennicFrame {
public:
    // The frame follows the profile of its pages (the default one without).
    TFrame_SignalFyx(TComponent* AOwner, TFrame_SignalsFyx* pages);
    ~TFrame_SignalFyx() override;
    UnicodeString ClassName() const override { return "TFrame_SignalFyx"; }

    // Takes the channel, its window and its three input selections.
    void BindChannel(FennicChannelHost* channel);
    // Translates the frame, fills gain and characteristic-value lists and
    // sets role 0.
    void Initialize();

    // Transfer-function role: 0 none, 1 input ("In"), 2 response.
    void SetRole(int role);
    // The same operation under the name the channel code uses.
    void SetFRFRole(int role) { SetRole(role); }
    int GetRole() const { return Role; }

    // ---- Choices ----
    // Takes the chosen input; true when it changed (or force).
    bool ApplyInputChoice(bool force);
    // Restarts when measuring, else redraws, when changed.
    void AfterInputChange(bool changed);
    // With a sender the list's gain is set at the engine input; the status
    // bar shows the gain. False without an engine input.
    bool ApplyGain(TObject* sender);
    // True when the measurand changed.
    bool ApplyMeasurand();
    void ApplyUnit();
    void ApplyParameter();
    void RedrawWhenStopped();
    // A connected sound-pressure sensor on the engine input.
    bool IsMicrophone();

    // ---- Mode locks ----
    void EnableMeasurand();
    void EnableUnit();
    void EnableParameter();
    // Sensor's own quantity, list disabled.
    void LockBaseMeasurand();
    // "Echter Effektivwert", list disabled.
    void LockTrueRms();

    // ---- Notifications of the window; ignored for other inputs ----
    void OnAutoRangeChange(VAZInput* input);
    void OnGainChange(VAZInput* input);
    void OnSensorChange(VAZInput* input);
    void OnDbReferenceChange(int quantityID);

    // ---- Settings; keys are "Key" + suffix, suffix " n" for channel n ----
    void WriteConfig(TStringList* lines, const UnicodeString& suffix);
    void ReadConfig(ConfigIOT& reader, const UnicodeString& suffix);

    // ---- Result texts ----
    UnicodeString GetUnitText() const;
    UnicodeString GetUnitTextSingleLine() const;
    UnicodeString GetPlainUnitText() const;
    UnicodeString GetMeasurandText() const;
    // Sign of the quantity the input delivers ("a", "v" ...); empty
    // without a sensor.
    UnicodeString GetMeasurandSign() const;

    // ---- Transfer-function checks (pure queries) ----
    // Modes 0 to 5: the measurand the role requires; name receives it.
    bool CheckRequiredMeasurand(int frfMode, UnicodeString& name) const;
    // Modes 6 to 8, on the input frame: the other channel's measurand fits.
    bool MatchesChannelMeasurand(int frfMode, int channelIndex) const;

    // ---- Warnings ----
    void ShowSameSourceWarning();
    void HideSameSourceWarning();
    void ShowMicrophoneWarning();
    void HideMicrophoneWarning();
    void ShowRequiredMeasurandWarning(const UnicodeString& name);
    void ShowInputMismatchWarning(int frfMode);
    void ShowChannelMismatchWarning(int frfMode, const std::vector<int>& channels);
    void HideMeasurandWarning();

    // ---- Event handlers ----
    void ComboBox_InputsChange(TObject* Sender);
    void ComboBox_GainChange(TObject* Sender);
    void ComboBox_MeasurandChange(TObject* Sender);
    void ComboBox_UnitChange(TObject* Sender);
    void ComboBox_ParameterChange(TObject* Sender);
    void ComboBox_GainDrawItem(TWinControl* Control, int Index, TRect& Rect, TOwnerDrawState State);

    FennicChannelHost* GetChannel() const { return channel; }
    InstrumentInputT* GetInput() const { return input; }

    // ---- Controls ----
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
    TLabel* Label_Parameter = nullptr;
    TComboBox* ComboBox_Parameter = nullptr;

    int Role = 0;
    UnicodeString UnitText;
    UnicodeString PlainUnitText;

private:
    // The engine input of the analog selection; null without one.
    VAZInput* EngineInput() const;
    // The sensor on the engine input; null without one.
    Sensor* EngineSensor() const;
    // The quantity the input delivers at its active time index.
    const QuantityT* Measurand() const;
    // Channel 4's signal frame (the transfer-function input).
    TFrame_SignalFyx* ReferenceFrame() const;
    bool CoherenceShown() const;
    void FillMeasurands();
    // ChangeInput with a position of the input selection.
    bool ApplyInputPosition(int position, bool force);
    // The list entry showing a unit of the sensor; -1 when none.
    int EntryOfUnit(int unit) const;
    // The sensor's unit shown by the chosen entry; -1 when none.
    int ChosenUnit() const;
    void SetWarning(TGroupBox* box, TComboBox* list, const UnicodeString& hint);
    // A text translated in the profile's domain.
    UnicodeString Tr(const char* text) const;
    void ClearWarning(TGroupBox* box, TComboBox* list);

    FennicChannelHost* channel = nullptr;
    FennicWindowHost* analyzer = nullptr;
    TFrame_SignalsFyx* pages;
    SignalFramesProfileT profile;
    InstrumentInputT* input = nullptr;
    InstrumentInputT* input2 = nullptr;
    InstrumentInputT* digitalInput = nullptr;
    // Sensor unit of each unit list entry: the list can lack "dB".
    std::vector<int> unitOfEntry;
};

class TFrame_SignalAcousticsFyx : public TFennicFrame {
public:
    // mode: 5 (weighting filter) or 6 (low frequency, linear).
    TFrame_SignalAcousticsFyx(TComponent* AOwner, int mode, TFrame_SignalsFyx* pages);
    UnicodeString ClassName() const override { return "TFrame_SignalAcousticsFyx"; }

    void BindChannel(FennicChannelHost* channel);
    // Translates the frame and fills the weighting list of its mode.
    void Initialize();
    // Weighting = value of the chosen item; true when it changed.
    bool TakeWeighting();
    void AfterWeightingChange(bool changed);
    void ComboBox_WeighingChange(TObject* Sender);

    // Key "AcousticWeighing" + suffix.
    void WriteConfig(TStringList* lines, const UnicodeString& suffix);
    void ReadConfig(ConfigIOT& reader, const UnicodeString& suffix);

    // Weighting values: 0 lin, 1 A, 2 B, 3 C, 4 D.
    int GetWeighting() const { return Weighting; }
    int GetMode() const { return Mode; }

    TGroupBox* GroupBox_Measuring = nullptr;
    TLabel* Label_Weighing = nullptr;
    TComboBoxWithIndex* ComboBox_Weighing = nullptr;

    int Mode;
    int Weighting = 0;

private:
    FennicChannelHost* channel = nullptr;
    FennicWindowHost* analyzer = nullptr;
    InstrumentInputT* input = nullptr;
    TFrame_SignalsFyx* pages;
    SignalFramesProfileT profile;
};

class TFrame_SignalsFyx : public TFennicFrame {
public:
    // One page and the frames on it; nothing owned.
    struct ChannelT {
        FennicChannelHost* Channel = nullptr;
        TColorTabSheet* Page = nullptr;
        TFrame_SignalFyx* SignalFrame = nullptr;
        TFrame_SignalAcousticsFyx* AcousticsFrame = nullptr;
        TFrame_SignalAcousticsFyx* AcousticsLFFrame = nullptr;
    };

    explicit TFrame_SignalsFyx(TComponent* AOwner, const SignalFramesProfileT& profile = {});
    UnicodeString ClassName() const override { return "TFrame_SignalsFyx"; }

    // Translates, fills the transfer-function modes (when the build has
    // them), hides their panel.
    void Init();
    // A page with the channel's frames (the low-frequency acoustics frame
    // only when the build has that mode); channels come in index order.
    void AddChannel(FennicChannelHost* channel);

    void EnterTransferFunctionMode();
    void LeaveTransferFunctionMode();
    // The one page content shown on every page.
    void ShowSignalPages();
    void ShowAcousticsPages();
    void ShowAcousticsLFPages();

    // The signal pair, then the microphones.
    void Validate();
    void CheckTransferFunction();
    void CheckMicrophones();
    // Whether the signals allow a start in the current analysis mode.
    bool SignalsValid() const;

    // The same operations under the names the channel code uses.
    void EnterFRFMode() { EnterTransferFunctionMode(); }
    void LeaveFRFMode() { LeaveTransferFunctionMode(); }
    void ValidateSignals() { Validate(); }
    void ValidateSignalPair() { CheckTransferFunction(); }
    void ValidateMicrophones() { CheckMicrophones(); }
    bool AreSignalsValid() const { return SignalsValid(); }

    // Estimator of the first pressed button (0 when none).
    int GetEstimator() const;
    int GetTransferMode() const { return TransferMode; }
    FennicWindowHost* GetAnalyzer() const { return Analyzer; }
    const std::vector<ChannelT>& GetChannels() const { return Channels; }
    const SignalFramesProfileT& GetProfile() const { return Profile; }

    // Keys "FRFMode" and "FRFEstimator"; read only in part 1.
    void GetConfiguration(TStringList* lines);
    void SetConfiguration(ConfigIOT& reader, int part);

    // ---- Handlers ----
    void ComboBox_FRFModeChange(TObject* Sender);
    void SpeedButton_HxClick(TObject* Sender);
    void PageControl_SignalUpdateTabColor(TObject* Sender, int Index);
    void PageControl_SignalCopySettings(TObject* Sender, int Index);

    // ---- Controls ----
    TColorTabPageControl* PageControl_Signal = nullptr;
    TPanel* Panel_FRFMode = nullptr;
    TLabel* Label_FRFMode = nullptr;
    TComboBox* ComboBox_FRFMode = nullptr;
    TSpeedButton* SpeedButton_H0 = nullptr;
    TSpeedButton* SpeedButton_H1 = nullptr;
    TSpeedButton* SpeedButton_H2 = nullptr;
    TSpeedButton* SpeedButton_H4 = nullptr;
    TSpeedButton* SpeedButton_Coh = nullptr;

    bool MeasurandsFit = true;
    bool InputsDistinct = true;
    bool MicrophonesFit = true;
    int TransferMode = 0;

private:
    // The channel shown on a page (the input's page is at the front in the
    // transfer-function mode); null when none.
    FennicChannelHost* ChannelOfPage(int pageIndex) const;
    // Shows one of the three frames on every page: 0 signal, 1 acoustics,
    // 2 low-frequency acoustics.
    void ShowPages(int which);

    std::vector<ChannelT> Channels;
    FennicWindowHost* Analyzer = nullptr;
    SignalFramesProfileT Profile;
};
