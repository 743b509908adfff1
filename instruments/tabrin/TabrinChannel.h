// One measuring channel of the data logger. The window owns four of them
// (index 0 to 3); one to four are shown. A channel binds one analog and one
// digital input, owns its signal, alarm and output frames and, at switch-on,
// builds the chain that delivers either one characteristic value per value
// period or the conditioned sensor or tacho signal. It scales what arrives,
// keeps the pretrigger ring of values, evaluates its alarm condition and
// writes its block of record-file header keys.
#pragma once

#include "InstrumentChannel.h"

#include "Graphics.h"
#include "UnicodeString.h"

#include <functional>
#include <memory>
#include <ostream>

class ConfigIOT;
class TAlarmFrame;
class TForm_Tabrin;
class TFrameOutput;
class TLabel;
class TPanel;
class TSignalFrame;
class TStatusBar;
class TStatusPanel;
class TStringList;
class TTabSheet;
class VAZEndpoint;
class VAZInput;
class VAZModule;
class TVrPowerMeter;

// Level of a sound pressure in Pa re 20 uPa; invalid (and 0) below 1e-100.
double TabrinSoundLevel(double pressure, bool& invalid);
// Seconds a band-pass chain settles: (1 / fmin) * order * max(t + 1, 1).
double TabrinChainSettleTime(double fmin, int order, int timeIndex);

class TabrinChannel : public InstrumentChannelT {
public:
    // ---- Channel, chains, values, alarms, header keys (C) ----
    // Recording pages of the signal frame.
    enum : int { PageOverall = 0, PageOrders = 1, PageSpeed = 2, PageAcoustic = 3 };
    // Alarm states (level bar colours lime, yellow, red).
    enum : int { AlarmNone = 0, AlarmPendingState = 1, AlarmFiredState = 2 };

    // Every pointer null, no pretrigger ring, not active.
    explicit TabrinChannel(TForm_Tabrin* form);
    ~TabrinChannel() override;

    // Endpoints, tab pages and frames; hidden afterwards.
    void Init();
    void Localize();
    // 200 (basic) or 210 (extended), handed to the signal frame.
    void SetInstrumentType(int type);
    void Show();
    void Hide();
    // Builds the chain of the window's recording mode and the frame's page
    // (only when Active); 0, -105 without the inputs it needs, -100 when the
    // engine refused a module.
    int SwitchOn();
    // After the settling time: the final detectors of the overall page and
    // the acoustic detector.
    void AttachDetectors();
    // Detaches the four endpoints from their parents, then OnRecordStop.
    void SwitchOff();
    void OnRecordStart();
    void OnRecordStop();
    void UpdateTabColor();
    void UpdateOrderText();
    // Keys with the suffix " " + index (index < 0: the channel's own).
    void GetConfiguration(TStringList* list, int index);
    void SetConfiguration(ConfigIOT& config);
    // The target reads this channel's settings and keeps its own colour.
    void CopySettingsTo(TabrinChannel* target);
    void PreparePretrigger();

    // Endpoint deliveries: 0 processed, -100 not this channel's endpoint,
    // -105 no data.
    int ProcessValue(VAZEndpoint* endpoint);
    int ProcessSignal(VAZEndpoint* endpoint);
    int ProcessTacho(VAZEndpoint* endpoint);
    void ScanSignalAlarm(int count);
    void ScanTachoAlarm(int count);
    void ScaleValue();
    void ShowValue();
    void ResetValue();
    int GetAlarmState() const;
    void UpdateLimits();
    bool HasSuitableSensor();
    // Appends this channel's header keys (each line ended by lineEnd) and
    // counts them in lineCount.
    void WriteHeaderKeys(int& lineCount);
    void WriteHeaderKeys(std::ostream& out, const char* lineEnd, int& lineCount);
    void DrawStatusPanel(TStatusPanel* panel, const TRect& rect);
    int NotifyOverload(VAZInput* input);
    int NotifyUnderload(VAZInput* input);
    int NotifyValidChange(InstrumentInputT* input);
    int NotifyGainChange(VAZInput* input);
    int NotifyAutoRangeChange(VAZInput* input);
    void NotifyInputChange(VAZInput* input);
    void NotifySensorChange(VAZInput* input);
    void SelectDecibel();
    void NotifyDecibelChange(int quantity);
    void NotifyFrequencyRange();

    // Alarm condition of one value in display units.
    bool ConditionHolds(double value) const;
    // The analog / digital engine input chosen, null when none.
    VAZInput* AnalogInput() const;
    VAZInput* TachoInput() const;
    int GetPage() const;
    static UnicodeString KeySuffix(int index);

    // Chains of SwitchOn by recording mode and page.
    int BuildOverallChain();
    int BuildOrderChain();
    int BuildSpeedChain();
    int BuildSensorSignalChain();
    int BuildTachoSignalChain();
    int BuildAcousticChain();

    // Pieces of the value handling.
    double RawFromEndpoint(double v, VAZEndpoint* endpoint) const;
    void AdvanceDelay(double seconds);
    void ClearAlarm();
    void FillPretrigger(int received);
    // The endpoint's samples of the data type as the current frame; false
    // when it holds none.
    bool TakeFrame(VAZEndpoint* endpoint, int dataType);
    // The endpoint's first value as the scaled Value; false when it holds
    // none.
    bool TakeValue(VAZEndpoint* endpoint);
    // Of ProcessValue: Value into the pretrigger ring, then the alarm
    // condition with its delay at the base's value rate.
    void StorePretrigger();
    void ApplyValueAlarm();
    bool DecibelDisplay() const;
    // Level bar between bottom and top, marks at the limits.
    void LevelBarRange(double bottom, double top);
    // Of the analog input: its sensor's quantity (-1 without), its name and
    // its sensor's description.
    int AnalogSensorQuantity() const;
    UnicodeString AnalogInputName() const;
    UnicodeString AnalogSensorDescription() const;
    void SetStatusText(int panel, const UnicodeString& text);
    void RepaintStatus();

    // The acoustic page's frame plugs in here: the weighting chain at
    // switch-on, the detector after settling and the level of a value
    // (TabrinSoundLevel when empty).
    struct AcousticHooksT {
        std::function<int(TabrinChannel*)> build;
        std::function<void(TabrinChannel*)> attach;
        std::function<double(double, bool&)> level;
        std::function<void(TStringList*, const UnicodeString&)> getConfiguration;
        std::function<void(ConfigIOT&, const UnicodeString&)> setConfiguration;
    } AcousticHooks;
    // The unit text beside the alarm frame's two limits.
    void ShowUnitInAlarmFrame(const UnicodeString& text);

    TPanel* ChannelPanel = nullptr;
    TVrPowerMeter* LevelBar = nullptr;
    TLabel* NumberLabel = nullptr;
    TLabel* ValueLabel = nullptr;
    TLabel* UnitLabel = nullptr;
    TStatusBar* StatusBar = nullptr;
    // Pages and frames belong to the window's page controls.
    TTabSheet* SignalTab = nullptr;
    TSignalFrame* SignalFrame = nullptr;
    TTabSheet* AlarmTab = nullptr;
    TAlarmFrame* AlarmFrame = nullptr;
    TTabSheet* OutputTab = nullptr;
    TFrameOutput* OutputFrame = nullptr;
    double Delay = 0.0;
    double LimitMin = 0.0;
    double LimitMax = 0.0;
    double ExtendMin = 0.0;
    double ExtendMax = 0.0;
    std::unique_ptr<double[]> PreValues;
    int PreLength = 0;
    int PreCount = 0;
    int PrePercent = 0;
    bool Active = false;
    bool PreFilling = false;
    bool Violation = false;
    bool AlarmPending = false;
    bool AlarmFired = false;
    bool ValueError = false;
    bool ValueValid = false;
    TForm_Tabrin* Form = nullptr;
    unsigned char Index = 0;
    // Owned by InstrumentChannelT.
    VAZEndpoint* ValueEndpoint = nullptr;
    VAZEndpoint* SignalEndpoint = nullptr;
    VAZEndpoint* TachoEndpoint = nullptr;
    VAZEndpoint* SpectrumEndpoint = nullptr;
    // Engine graph's.
    VAZModule* FilterEnd = nullptr;
    VAZModule* SpectrumEnd = nullptr;
    int ScanIndex = 0;
    double TimeOverLimit = 0.0;
    double SettleTime = 0.0;
    double Value = 0.0;
    double RawValue = 0.0;
    float ThresholdHigh = 0.0f;
    float ThresholdLow = 0.0f;
    const void* FrameData = nullptr;
    int FrameCount = 0;
    TColor Colour = clBlue;
    // ---- end (C) ----

    // ---- Recording (R) ----
    // Puts the acoustic level list on the signal frame's acoustic page and
    // hands this channel its chain, level and settings operations.
    void AttachAcousticFrame();
    // ---- end (R) ----

    // ---- Window (W) ----
    // ---- end (W) ----
};
