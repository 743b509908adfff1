// The calibrator: measures the RMS value of one input in the band 10 Hz to
// 1 kHz while the sensor is excited with a known sine, shows the sensitivity
// that would make the reading equal the reference, judges how pure the
// excitation is from the magnitude spectrum, and on "Speichern" writes the
// sensitivity into the sensor record once the manager allows it.
#pragma once

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Gettext.h"
#include "InstrumentChannel.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "VAZInstrument.h"
#include "Vr.h"
#include "VrExtra.h"

#include <vector>

class ConfigIOT;
class Sensor;
class TForm_Calibrator;
class VAZEndpoint;
class VAZInput;

// Text domain of the calibrator.
inline constexpr const char* CalibratorDomain = "Calibrator";
inline constexpr int CalibratorType = 500;
inline constexpr int CalibratorMajorVersion = 1;
inline constexpr int CalibratorMinorVersion = 9;

namespace calibrator {
// The translation of a German source text of the calibrator.
inline UnicodeString T(const char* text) {
    return dgettext(CalibratorDomain, text);
}

// Excitation quality in percent of a magnitude spectrum of n lines: the
// largest line against the largest line at least ten lines away from it on
// either side. 0 for an empty or all-zero spectrum.
int ExcitationQuality(const float* lines, unsigned n);
} // namespace calibrator

// The one measuring channel; its analog selection is the calibrated input.
class CalibratorChannelT : public InstrumentChannelT {
public:
    explicit CalibratorChannelT(TForm_Calibrator* form);
    ~CalibratorChannelT() override;
    // Stores the blink state and repaints the signal-source status bar.
    void FlashCallback(bool on) override;

    TForm_Calibrator* form;
    bool flash = false;
    VAZEndpoint* rmsEndpoint = nullptr;      // owned by the channel
    VAZEndpoint* spectrumEndpoint = nullptr; // owned by the channel
};

class TForm_Calibrator : public TForm_VAZInstrument {
public:
    explicit TForm_Calibrator(TComponent* AOwner);
    ~TForm_Calibrator() override;

    UnicodeString ClassName() const override { return "TForm_Calibrator"; }

    // ---- controls (children of the form; the form frees them) ----
    TLabel* Label_Messwert = nullptr;
    TLabel* Label_Unit1 = nullptr;
    TLabel* Label_Unit2 = nullptr;
    TShape* Shape_FractionLine = nullptr;
    TStatusBar* StatusBar_SignalSource = nullptr;
    TStatusBar* StatusBar_Settings = nullptr;
    TButton* Button_Save = nullptr;
    TLabel* Label_Note = nullptr;
    TLabel* Label_SignalQuality = nullptr;
    TLabel* Label_SignalQualityPercent = nullptr;
    TVrLevelBar* VrLevelBar_SignalQuality = nullptr;
    TButton* Button_Settings = nullptr;
    TVrPowerButton* VrPowerButton1 = nullptr;
    TGroupBox* GroupBox_Input = nullptr;
    TComboBox* ComboBox_SignalSource = nullptr;
    VAzNumEdit* VrNumEdit_CalRMS = nullptr;
    TLabel* Label_FeedUnit = nullptr;
    TComboBox* ComboBox_Inputs = nullptr;
    TComboBox* ComboBox_Gain = nullptr;
    TPanel* Panel_Copyright = nullptr;
    TLabel* Label_Copyright = nullptr;
    TVrWebLabel* VrWebLabel1 = nullptr;
    TShape* Shape_CopyrightLine = nullptr;
    TImage* Image_Logo = nullptr;

    // ---- state ----
    CalibratorChannelT* channel = nullptr; // owned
    int updateCounter = 0;
    double measuredSensitivity = 0.0;
    double sensorSensitivity = 1.0;
    double unitMultiplier = 1.0;
    std::vector<double> referenceValues;
    double referenceRMS = 1.0;
    bool hasValue = false;
    int quality = 0;
    // The stored "AccRMS" text when it was no number; empty once the
    // reference is known. While set, "Speichern" stays off and the text is
    // written back as it stood.
    UnicodeString unreadReference;

    // ---- overrides of the base ----
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Localize() override;
    void SetSettingsReadOnly(bool readOnly) override;
    int SetInputList24(const std::vector<VAZInput*>& inputs) override;
    void RefreshBearingDB() override {}
    int ExportData(int kind) override;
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
    int ProcessEndpointData(VAZEndpoint* endpoint) override;
    int ApplyCompany(int brand) override;
    int GetConfiguration(TStringList* list) override;
    void SetConfiguration(ConfigIOT* config, unsigned kind) override;

    int ActivateInputs();

    // The selected input; null without one.
    VAZInput* SignalInput() const;
    // The selected input's sensor; null without an input.
    Sensor* SignalSensor() const;

    // ---- published handlers ----
    void VrPowerButton1Click(TObject* Sender);
    void Button_SettingsClick(TObject* Sender);
    void ComboBox_SignalSourceChange(TObject* Sender);
    void VrNumEdit_CalRMSExit(TObject* Sender);
    void ComboBox_InputsChange(TObject* Sender);
    void ComboBox_GainChange(TObject* Sender);
    void Button_SaveClick(TObject* Sender);
    void StatusBar_DrawPanel(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect);
    void StatusBar_SignalSourceMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

private:
    void CreateControls();
    // Step results of the endpoints.
    int TakeRMS(VAZEndpoint* endpoint);
    int TakeSpectrum(VAZEndpoint* endpoint);
    void ResetDisplay();
    // Text colour of the value display (value, units, fraction line).
    void ColourValueDisplay(TColor colour);
    void ShowQuality(int percent);
    // Refused saves: a message box, nothing else.
    void RefuseSave(const UnicodeString& why);
    // Whether "Speichern" may be offered: switched on, a sensor connected
    // that is no TEDS sensor, and a known reference.
    bool CanOfferSave() const;
    // The user gave the reference (typed or chosen): saving may be offered.
    void ReferenceGiven();
    // What the user is told about an unreadable stored reference.
    UnicodeString UnreadReferenceText() const;
};
