// The data logger window: up to four channels shown as level bars with their
// values and limit marks, the settings pages (mode, signals, limits,
// recording, reporters) and the recording control around alarms.
//
// One window class serves the instrument types 200 and 210; the type is the
// base's `TypeNumber`, the running flag the base's `SwitchedOn`. Everything
// runs on the main thread.
#pragma once

#include "Buttons.h"
#include "ColorTabPageControl.h"
#include "ComCtrls.h"
#include "ComboBoxWithIndex.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Gettext.h"
#include "MaskEdit.h"
#include "StdCtrls.h"
#include "TabrinRecord.h"
#include "Translate.h"
#include "UTFStreams.h"
#include "UnicodeString.h"
#include "VAZInstrument.h"
#include "Vr.h"
#include "VrExtra.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ConfigIOT;
class InstrumentChannelT;
class OutputGenericT;
class TFrameOutput;
class TabrinChannel;
class VAZEndpoint;
class VAZInput;

// Text domain of the data logger.
inline constexpr const char* LoggerDomain = "Logger";

namespace tabrin {
// The translation of a German source text of the data logger.
inline UnicodeString T(const char* text) {
    return dgettext(LoggerDomain, text);
}
} // namespace tabrin

// Instrument types of the plug-in, in the order of `_GetInstrument`.
inline constexpr int TabrinTypes[2] = {200, 210};
inline constexpr int TabrinMajorVersion = 1;
inline constexpr int TabrinMinorVersion = 9;
inline constexpr int TabrinChannelCount = 4;
// Longest pre-trigger time and post-trigger time (four days), s.
inline constexpr double TabrinMaxPretrigger = 30.0;
inline constexpr double TabrinMaxPosttrigger = 345600.0;

class TForm_Tabrin : public TForm_VAZInstrument {
public:
    explicit TForm_Tabrin(TComponent* AOwner);
    ~TForm_Tabrin() override;

    UnicodeString ClassName() const override { return "TForm_Tabrin"; }

    // ---- window (W) ----
    // top row
    TStatusBar* StatusBar_Record = nullptr;
    TPanel* Panel_NumChannels = nullptr;
    TButton* Button_RemoveChannel = nullptr;
    TButton* Button_AddChannel = nullptr;
    TLabel* Label_NumChannels = nullptr;
    // channel panels, index 0 to 3 ("Panel_1" ...)
    std::array<TPanel*, 4> Panel{};
    std::array<TVrPowerMeter*, 4> VrPowerMeter{};
    std::array<TLabel*, 4> Label_Value{};
    std::array<TLabel*, 4> Label_Unit{};
    std::array<TLabel*, 4> Label_ChannelNum{};
    std::array<TStatusBar*, 4> StatusBar_Settings{};
    // buttons
    TButton* Button_Settings = nullptr;
    TButton* Button_Clone = nullptr;
    TVrPowerButton* VrPowerButton_Start = nullptr;
    // settings pages, in page-index order ("Tab")
    TPageControl* PageControl_Settings = nullptr;
    TTabSheet* TabSheet_Mode = nullptr;
    TTabSheet* TabSheet_Signal = nullptr;
    TTabSheet* TabSheet_Alarm = nullptr;
    TTabSheet* TabSheet_Record = nullptr;
    TTabSheet* TabSheet_Output = nullptr;
    TColorTabPageControl* PageControl_Signal = nullptr;
    TColorTabPageControl* PageControl_Alarm = nullptr;
    TColorTabPageControl* PageControl_Output = nullptr;
    TPageControl* PageControl_Record = nullptr;
    TTabSheet* TabSheet_File = nullptr;
    TTabSheet* TabSheet_Block = nullptr;
    TTabSheet* TabSheet_Options = nullptr;
    TTabSheet* TabSheet_OutputAll = nullptr;
    // mode page
    TRadioButton* RadioButton_SpeedFrame = nullptr;
    TRadioButton* RadioButton_SpeedSample = nullptr;
    TLabel* Label_SpeedFrame = nullptr;
    TLabel* Label_SpeedSample = nullptr;
    TComboBox* ComboBox_SampleRate = nullptr;
    TGroupBox* GroupBox_DInput = nullptr;
    TCheckBox* CheckBox_DInput = nullptr;
    TLabel* Label_DInputSource = nullptr;
    TComboBox* ComboBox_DInputs = nullptr;
    // alarm page
    TLabel* Label_Logic = nullptr;
    TRadioButton* RadioButton_And = nullptr;
    TRadioButton* RadioButton_Or = nullptr;
    // record page: file
    TCheckBox* CheckBox_DefaultFilename = nullptr;
    TLabel* Label_Filename = nullptr;
    VrStrEdit* Edit_Filename = nullptr;
    TButton* Button_ChoosePath = nullptr;
    TComboBox* ComboBox_Format = nullptr;
    TComboBox* ComboBox_LogEvent = nullptr;
    VrNumEdit* VrNumEdit_Pretrigger_s = nullptr;
    TMaskEdit* MaskEdit_Posttrigger = nullptr;
    TLabel* Label_Estimate = nullptr;
    // record page: blocking rules
    TCheckBox* CheckBox_MaxFileCount = nullptr;
    VrNumEdit* VrNumEdit_MaxFileCount = nullptr;
    TLabel* Label_MaxFileCount = nullptr;
    TCheckBox* CheckBox_LowMem = nullptr;
    VrNumEdit* VrNumEdit_LowMem = nullptr;
    TLabel* Label_LowMem = nullptr;
    TCheckBox* CheckBox_DeadTime = nullptr;
    VrNumEdit* VrNumEdit_DeadTime = nullptr;
    TLabel* Label_DeadTime = nullptr;
    TTimer* Timer_DeadTime = nullptr;
    // record page: options
    TCheckBox* CheckBox_DeleteIncomplete = nullptr;
    TCheckBox* CheckBox_LastValueOnly = nullptr;
    // brand row
    TShape* Shape_CopyrightLine = nullptr;
    TPanel* Panel_Copyright = nullptr;
    TImage* Image_Brannok = nullptr;
    TVrWebLabel* VrWebLabel1 = nullptr;
    TLabel* Label_Copyright = nullptr;

    // Settings hidden and locked ("ReadOnly").
    std::uint8_t readOnly = 0;
    // The four channels, created at construction; owned.
    std::array<std::unique_ptr<TabrinChannel>, 4> channels;
    // Visible channels 0 .. numChannels - 1.
    int numChannels = 1;
    // Owns the start/stop digital input and its endpoint.
    std::unique_ptr<InstrumentChannelT> digitalChannel;
    VAZEndpoint* digitalEndpoint = nullptr;
    // Pre- and post-trigger time, s.
    double pretriggerTime = 0.0;
    double posttriggerTime = 0.0;
    // Values per second.
    double ValueRate = 1.0;
    // 0 "Maximale Datenrate", 1 "Adaptive Datenrate".
    int dataRateMode = 0;
    // 0 characteristic values, 1 signals.
    int signalsMode = 0;
    UnicodeString recordFileName;
    // Stream of the record being written; closed otherwise.
    std::unique_ptr<UTF::ofstream> recordStream;
    int PostTriggerCount = 0;
    int PostTriggerTarget = 0;
    int RecordCount = 0;
    int FitCount = 0;
    std::uint64_t freeBytes = 0;
    int BytesPerValue = 8;
    int HeaderBlockSize = 4096;
    // Combination of the channels' alarms: 0 "ODER", 1 "UND".
    int overallLogic = 0;
    // The window's reporter panel on the tab "G"; owned by the form.
    TFrameOutput* Frame_Output = nullptr;
    // Text of the post-trigger field when it got the focus.
    UnicodeString savedPosttriggerText;
    // Set when destruction begins.
    bool closing = false;
    // Set while a handler runs on behalf of the program, not the user.
    bool programmatic = false;
    bool updatingTabColor = false;

    // Channel 0 to 3; null for any other index.
    TabrinChannel* GetChannel(int index) const;
    int GetNumChannels() const { return numChannels; }
    bool IsRunning() const { return SwitchedOn; }
    bool IsReadOnly() const { return readOnly != 0; }

    // Construction steps.
    void CreateControls();
    void CreateChannels();
    void CreateOutputPage();
    void ResetRecordState();
    void InitLists();
    void BindHandlers();
    void ArrangeControls();
    void ConnectDigitalInput();
    bool IsChannelPageShown(int index);
    bool AllChannelsReady();
    // Whether a character may be typed into the file-name field.
    static bool FileNameCharAllowed(char16_t c);
    // The channel-count caption for n channels.
    UnicodeString ChannelCountCaption(int n) const;
    // Fills the export record of kind 0: the int32 words 5, 2, visible, 1,
    // then the values as doubles; false when the area is too small.
    static bool WriteExportRecord(void* area, std::size_t size, const std::vector<double>& values);

    // ---- base overrides ----
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Localize() override;
    void SetSettingsReadOnly(bool flag) override;
    int SetFilterOrder(std::uint8_t order) override;
    int SetInputList24(const std::vector<VAZInput*>& inputs) override;
    int SetInputList1(const std::vector<VAZInput*>& inputs) override;
    int SetOutputList(const std::vector<OutputGenericT*>& outputs) override;
    void RefreshBearingDB() override {}
    void NotifyFrequencyRange() override;
    int NotifyFrameRateChange() override;
    int NotifyOutputLoss(const std::vector<OutputGenericT*>& lost) override;
    int NotifydBChange(int kind) override;
    int NotifySensorChangeCh(VAZInput* input, int channel) override;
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
    int ApplyTypeNumber(unsigned typeNumber) override;
    // -100 for a type other than 200 and 210.
    int ActivateInputs(int type);
    int ApplyCompany(int brand) override;
    int GetConfiguration(TStringList* list) override;
    void SetConfiguration(ConfigIOT* config, unsigned pass) override;

    // ---- settings passes ----
    void ReadInputAssignment(ConfigIOT& config);
    void ReadSettings(ConfigIOT& config);
    void ReadBandLimits(ConfigIOT& config);
    void ConfigurationEnd(ConfigIOT& config);

    // ---- handlers ----
    void VrPowerButton_StartClick(TObject* Sender);
    void Button_CloneClick(TObject* Sender);
    void Button_SettingsClick(TObject* Sender);
    void Button_AddChannelClick(TObject* Sender);
    void Button_RemoveChannelClick(TObject* Sender);
    void ChannelPageControlChange(TObject* Sender);
    void PageControl_SettingsChange(TObject* Sender);
    void PageControl_CopySettings(TObject* Sender, int index);
    void PageControl_UpdateTabColor(TObject* Sender, int index);
    void StatusBar_DrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect);
    void VrNumEdit_TriggerExit(TObject* Sender);
    void RadioButton_SpeedFrameClick(TObject* Sender);
    void RadioButton_SpeedSampleClick(TObject* Sender);
    void ChangeSpeed(TObject* Sender);
    void CheckBox_DefaultFilenameClick(TObject* Sender);
    void Button_ChoosePathClick(TObject* Sender);
    void ComboBox_FormatChange(TObject* Sender);
    void CheckBox_DInputClick(TObject* Sender);
    void ComboBox_DInputsChange(TObject* Sender);
    void MaskEdit_PosttriggerChange(TObject* Sender);
    void MaskEdit_PosttriggerEnter(TObject* Sender);
    void MaskEdit_PosttriggerExit(TObject* Sender);
    void MaskEdit_PosttriggerKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void CheckBox_MaxFileCountClick(TObject* Sender);
    void CheckBox_LowMemClick(TObject* Sender);
    void CheckBox_DeadTimeClick(TObject* Sender);
    void Timer_DeadTimeTimer(TObject* Sender);
    void RadioButton_LogicClick(TObject* Sender);
    // ---- end (W) ----

    // ---- recording control, files, estimate (R) ----
    int SwitchOn() override;
    int SwitchOff() override;
    bool Synchronize() override;
    int ProcessEndpointData(VAZEndpoint* endpoint) override;
    // Combined alarm state of the visible channels.
    int GetOverallState();
    // Data rate and storage estimate.
    void UpdateEstimate();
    void StatusBar_RecordDrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect);
    // One tick of either mode; the post-trigger part of a frame.
    void ProcessValueTick();
    void ProcessSignalTick();
    int WritePostTriggerSignals(int offset, int count);
    void FinishRecord();
    void CloseIncompleteRecord();
    // Starts a record: 0, -105 blocked, -102 no file.
    int WriteRecordFile(int triggerOffset);
    // Placeholders replaced, made unique; empty when no file can be made.
    UnicodeString ResolveFileName(const UnicodeString& name);
    void UpdateProgressTimes(double target, double elapsed);
    void ShowStarted();
    void ShowStopped();
    // Whether all visible channels deliver frames of one length at one rate.
    bool SignalFramesUniform();
    // Where the next record goes: the resolved folder, else the data folder.
    UnicodeString RecordFolder();
    // Progress bar on panel 0 of the status bar.
    RecordGaugeT RecordGauge;
    std::unique_ptr<TabrinRecordHostT> recordHost;
    std::unique_ptr<TabrinRecorderT> recorder;
    bool settled = false;
    bool prePending = false;
    double settleTime = 0.0;
    int valueDecimator = 0;
    bool digitalState = false;
    bool settingsWereShown = false;
    // The start/stop level after a frame of the digital input: all samples 0
    // low, all 1 high, anything else keeps the previous level.
    static bool DigitalInputLevel(const std::uint16_t* words, unsigned n, bool previous);
    // Seconds of signal in the cycles completed since switch-on.
    double signalTime = 0.0;
    // The estimate's labels: duration, rate, size, free space.
    UnicodeString EstimateDuration, EstimateRate, EstimateSize, EstimateFree;
    TColor EstimateFreeColor = clGreen;
    // ---- end (R) ----

    // ---- channels (C) ----
    // ---- end (C) ----
};
