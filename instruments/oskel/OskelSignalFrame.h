// The settings panel of one analog scope channel: input and gain, band
// limits, measurand and display unit, record statistics, inversion, and the
// playback of the displayed signal as sound. A change that shapes the chain
// restarts a running scope or clears a stopped channel's data.
#pragma once

#include "ComCtrls.h"
#include "ComboBoxWithIndex.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "UnicodeString.h"
#include "Windows.h"

#include <memory>

class ConfigIOT;
class InstrumentInputT;
class OskelChannel;
class PlayThreadT;
class RangeInputT;
class TForm_Oskel;
class TFrame_SignalOrbit;
class TStringList;
class VAZInput;
class VAzNumEdit;
class VrMediaButton;

class TFrame_SignalOsk : public TFrame {
public:
    explicit TFrame_SignalOsk(TComponent* AOwner);
    ~TFrame_SignalOsk() override;
    UnicodeString ClassName() const override { return "TFrame_SignalOsk"; }

    // Binds channel, window and the channel's three input choices.
    void SetChannel(OskelChannel* channel);
    // The analog input choice alone, for a panel without a channel.
    void BindInput(InstrumentInputT* analog) { analogInput = analog; }
    void Init();
    void ApplyVariant();
    // Variant used while no window is bound (0 basic, 1 standard, 2 full).
    void SetVariant(int v) { variantWithoutWindow = v; }

    // ---- Choices; the bool results are "changed" ----
    bool ApplyInput(bool forced);
    // With a sender the list's gain goes to the engine input; only shown without.
    bool GainChanged(TObject* sender);
    bool ApplyMeasurand();
    void ApplyUnit();
    bool FminChanged(bool forced);
    bool FmaxChanged(bool forced);
    // The memory depth's limits: highest fmax and highest statistics count.
    bool SetLimits(double highestFmax, double highestStatCount);
    // Records kept per trigger: the statistics count when ticked, else 1.
    int GetRecordCount() const;

    void ApplyChange(bool changed);
    void ClearIfStopped();
    void RedrawIfData();
    void SendTimeIndex();
    void SendInput();

    // ---- Playback of the displayed signal ----
    void EnablePlayback();
    void ResetPlayback();
    void StopPlayback();
    void StartPlayback();
    void PlaybackFinished();
    // 0 nothing to play, 1 playing, 2 ready to play.
    int PlayState() const { return playState; }
    bool PlaybackRunning() const { return playThread != nullptr; }

    // Keys are base name + suffix; suffix " n=" when writing, " n" reading.
    void GetConfiguration(TStringList* list, const UnicodeString& suffix);
    // Kind 1 reads every key, kind 3 only the band limits.
    void SetConfiguration(ConfigIOT& reader, const UnicodeString& suffix, int kind);

    // Display values: sample x this factor (negated when inverted).
    double UnitFactor() const { return unitFactor; }
    bool Inverted() const;
    double Fmin() const { return fmin; }
    double Fmax() const { return fmax; }
    bool BandLimitsFound() const { return bandLimitsFound; }
    RangeInputT* Range() const { return range.get(); }
    InstrumentInputT* AnalogInput() const { return analogInput; }

    // ---- Event handlers ----
    void ComboBox_InputsChange(TObject* Sender);
    void ComboBox_GainChange(TObject* Sender);
    void ComboBox_MeasurandChange(TObject* Sender);
    void ComboBox_UnitChange(TObject* Sender);
    void VrNumEdit_fminExit(TObject* Sender);
    void VrNumEdit_fmaxExit(TObject* Sender);
    void VrNumEdit_StatExit(TObject* Sender);
    void CheckBox_StatClick(TObject* Sender);
    void CheckBox_InvertClick(TObject* Sender);
    void VrMediaButtonClick(TObject* Sender);

    // ---- Controls ----
    TGroupBox* GroupBox_Input = nullptr;
    TLabel* Label_Input = nullptr;
    TComboBox* ComboBox_Inputs = nullptr;
    TLabel* Label_Gain = nullptr;
    TComboBox* ComboBox_Gain = nullptr;
    TGroupBox* GroupBox_Filter = nullptr;
    TLabel* Label_fMin = nullptr;
    VAzNumEdit* VrNumEdit_fmin = nullptr;
    TLabel* Label_fMax = nullptr;
    VAzNumEdit* VrNumEdit_fmax = nullptr;
    TGroupBox* GroupBox_Measuring = nullptr;
    TLabel* Label_Measurand = nullptr;
    TComboBox* ComboBox_Measurand = nullptr;
    TLabel* Label_Unit = nullptr;
    TComboBoxWithIndex* ComboBox_Unit = nullptr;
    TCheckBox* CheckBox_Invert = nullptr;
    TCheckBox* CheckBox_Stat = nullptr;
    VAzNumEdit* VrNumEdit_Stat = nullptr;
    TLabel* Label_StatCountUnit = nullptr;
    VrMediaButton* MediaButton = nullptr;
    TLabel* Label_Play = nullptr;
    TBevel* Bevel_Play = nullptr;

private:
    VAZInput* EngineInput() const;
    bool Running() const;
    int Variant() const;
    bool XYMode() const;
    // The orbit's signal settings when this is one of channels 0 ... highestIndex
    // in x-y mode; null otherwise.
    TFrame_SignalOrbit* OrbitSettings(int highestIndex) const;
    void SetStatus(int panel, const UnicodeString& text);
    // "fmin" and "fmax" through the range.
    void ReadBandLimits(ConfigIOT& reader, const UnicodeString& suffix);
    void ShowPlaySymbol(bool enabled);
    void SetStatChecked(bool on);

    OskelChannel* channel = nullptr;
    TForm_Oskel* window = nullptr;
    InstrumentInputT* analogInput = nullptr;
    InstrumentInputT* input10 = nullptr;
    InstrumentInputT* digitalInput = nullptr;
    int playState = 0;
    // Owned here (not freed by itself): its end is reported through a posted
    // message, and the pointer must stay valid until that message is handled.
    std::unique_ptr<PlayThreadT> playThread;
    double unitFactor = 1.0;
    double fmin = 10.0;
    double fmax = 1000.0;
    std::unique_ptr<RangeInputT> range;
    bool bandLimitsFound = false;
    // Receives the end of a playback on the main thread.
    HWND notice = 0;
    int variantWithoutWindow = 0;
};
