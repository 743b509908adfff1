// The FFT settings page of the analyzer: time window, evaluation window,
// overlap, spectral statistics and the analysis range, and the process data
// derived from them and the input's sample rate (lines, decimated rate,
// resolution, measuring time, memory load).
#pragma once

#include "Controls.h"
#include "ExtCtrls.h"
#include "FennicHost.h"
#include "FennicSettingsPieces.h"
#include "ImgList.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "UnicodeString.h"

#include <memory>
#include <vector>

class ConfigIOT;
class RangeInputT;
class TComboBoxWithIndex;
class TForm_Fennic;
class TStringList;
class VAzNumEdit;

// What the FFT and order-analysis settings frames ask of the analyzer
// window. The window answers through an adapter (MakeSettingsFrameHost);
// tests give the frames a small stand-in.
class SettingsFrameHostT {
public:
    virtual ~SettingsFrameHostT() = default;

    // Recompute the process data; restart when measuring.
    virtual void SettingsChanged() = 0;
    // Recompute, fit the frequency axis to the analysis range, restart.
    virtual void ApplyFrequencyRange() = 0;
    // Fit the frequency axis, restart; no recomputation.
    virtual void ApplyFrequencyAxisRange() = 0;
    // Every speed-source list shows the list's choice; the first channel's
    // digital input follows.
    virtual void SelectSpeedInput(TComboBox* list, bool byUser) = 0;

    virtual int AnalysisMode() const = 0;
    // Factor from the shown frequency unit (Hz or 1/min) to Hz.
    virtual double UnitToHz() const = 0;
    // "Hz" or "1/min".
    virtual UnicodeString UnitText() const = 0;
    // Decimals of the frequency entries in the shown unit.
    virtual int EditDecimals() const = 0;
    // Sample rate of the first channel's input (or what a main instrument
    // sent), in Hz.
    virtual double InputSampleRate() const = 0;
    virtual double InputHighPass() const = 0;
    // The input's low-pass corner, or the limit a main instrument sent.
    virtual double UpperFrequencyLimit() const = 0;
    // A main instrument feeds the analyzer (remote window).
    virtual bool HasMainInstrument() const = 0;
    // Samples per record that the main instrument sends.
    virtual int RecordSamples() const = 0;
    // Upper envelope frequency of the bearing diagnosis in Hz; 0 while
    // there is none.
    virtual double EnvelopeFmax() const = 0;
};

// The window's adapter; the frame keeps it.
std::unique_ptr<SettingsFrameHostT> MakeSettingsFrameHost(TForm_Fennic* analyzer);

// The FFT analyzer's budget of stored lines (lines x spectra): the 100 % mark.
constexpr double kFennicLineBudget = 1048576.0;
// Memory load in percent of the FFT analyzer's budget, truncated.
double MemoryLoadPercent(int lines, int spectra);

namespace settingsframe {
// The lines and the memory they take with spectra: false, with the frame's
// warning shown and its process data invalid, when there are fewer than two
// lines or the load exceeds 100 %. Also shows the load.
template <class Frame> bool AcceptLines(Frame& frame, int lines, int spectra) {
    if (lines < 2) {
        frame.ShowTooFewLines();
        frame.ProcessDataValid = false;
        return false;
    }
    frame.MemoryLoad = ::MemoryLoadPercent(lines, spectra);
    frame.Label_MemLoadValue->SetCaption(PercentText(frame.MemoryLoad));
    if (frame.MemoryLoad > 100.0) {
        frame.ShowMemoryOverflow();
        frame.ProcessDataValid = false;
        return false;
    }
    return true;
}
} // namespace settingsframe

class TFrame_FFT : public TFrame {
public:
    // Owner and parent are the analyzer window.
    explicit TFrame_FFT(TForm_Fennic* analyzer);
    // A frame on any owner, talking to host (not owned).
    TFrame_FFT(TWinControl* owner, SettingsFrameHostT* host);
    ~TFrame_FFT() override;

    UnicodeString ClassName() const override { return "TFrame_FFT"; }

    void Initialize();
    // Entry limits and values of the analysis range in Hz.
    void SetupAnalysisRange(double minLow, double low, double high, double maxHigh, double gap);
    bool ComputeProcessData();
    // Spectra that the statistics keep: 1 with statistics off or continuous.
    int GetNumAverages() const;
    int GetNumSpectra() const { return GetNumAverages(); }
    // Whether the statistics run without end ("dauernd").
    bool IsStatInfinite() const;
    // The values the first channel's chain yields in the automatic mode;
    // nothing is shown.
    void SetProcessData(int lines, double sampleRate, double timeWindow, double measuringTime,
                        double overlap, double resolution);
    void ShowVisibleLines(int n);
    // The first time-window entry becomes the main instrument's record length.
    void SetRecordTimeWindow(double seconds);
    double GetRecordTimeWindow() const;
    // Analysis limits from a main instrument, in Hz.
    void SetAnalysisFmin(double hz);
    void SetAnalysisFmax(double hz);
    void ApplyFrequencyUnit(const UnicodeString& unitText, double factor);

    // Mode operations of the window.
    void EnableWindowChoice();
    void ForceRectangularWindow();
    void HideQuadraticMean();
    void HideQuadraticMeanAndMaximum();
    void ShowAllAveragingFunctions();
    void ApplyEditValues();
    void UpdateOverlapEnabled();
    void UpdateAnalysisFmaxLimit();
    void ReclaimSharedControls();
    void SetupRemoteMode();

    void WriteConfig(TStringList* list);
    void ReadConfig(ConfigIOT& config);

    void ClearWarnings();
    void ShowTooFewLines();
    void ShowMemoryOverflow();
    void ShowMemoryLoad(double load);
    void ShowProcessData();

    // Handlers of the controls.
    void VrNumEdit_OverlappingExit(TObject* Sender);
    void VrNumEdit_NumFFTsExit(TObject* Sender);
    void ComboBoxWithIndex_StatFunctionChange(TObject* Sender);
    void CheckBox_StatOnClick(TObject* Sender);
    void VrNumEdit_fAnalyzedMinExit(TObject* Sender);
    void VrNumEdit_fAnalyzedMaxExit(TObject* Sender);
    void ComboBox_TimeWindowChange(TObject* Sender);
    void ComboBox_WinChange(TObject* Sender);

    // The owning window; null for a frame on a stand-in host.
    TForm_Fennic* analyzer = nullptr;

    // 0 off, 1 arithmetic mean, 2 quadratic mean, 3 maximum.
    int StatFunction = 0;
    // Evaluation window 0 to 5, handed unchanged to the FFT modules.
    int WindowType = 1;
    // Seconds of each time-window entry.
    std::vector<double> TimeWindows;
    int NumAverages = 1;
    std::unique_ptr<RangeInputT> AnalysisRange;
    bool ProcessDataValid = false;
    int NumLines = 0;
    // Fraction 0 to 0.99.
    double Overlap = 0.99;
    double TimeWindow = 0.0;
    double MeasuringTime = 0.0;
    // After decimation, in Hz.
    double SampleRate = 0.0;
    double SpectraPerSecond = 0.0;
    double Resolution = 0.0;
    // In Hz.
    double AnalysisFmin = 10.0;
    double AnalysisFmax = 1000.0;
    // Percent of the line budget, as last computed.
    double MemoryLoad = 0.0;

    // Settings.
    TLabel* Label_TimeWindow = nullptr;
    TComboBoxWithIndex* ComboBox_TimeWindow = nullptr;
    TLabel* Label_Win = nullptr;
    TComboBox* ComboBox_Win = nullptr;
    TLabel* Label_Overlapping = nullptr;
    VAzNumEdit* VrNumEdit_Overlapping = nullptr;
    TLabel* Label_OverlappingUnit = nullptr;
    // Statistics: the check box, the averaging list, both radio buttons and
    // the number of spectra.
    TPanel* Panel_Statistics = nullptr;
    TCheckBox* CheckBox_StatOn = nullptr;
    TComboBoxWithIndex* ComboBoxWithIndex_StatFunction = nullptr;
    TRadioButton* RadioButton_StatInfinite = nullptr;
    TRadioButton* RadioButton_StatWindow = nullptr;
    VAzNumEdit* VrNumEdit_NumFFTs = nullptr;
    TLabel* Label_NumFFTsUnit = nullptr;
    TLabel* Label_fmaxAnalyze = nullptr;
    VAzNumEdit* VrNumEdit_fAnalyzedMin = nullptr;
    VAzNumEdit* VrNumEdit_fAnalyzedMax = nullptr;
    // Direction hints of the warnings (image 0 up, 1 down, -1 none).
    TImageList* ImageList_UpDown = nullptr;
    DirectionImageT* Image_TimeWindowDir = nullptr;
    DirectionImageT* Image_fmaxDir = nullptr;
    DirectionImageT* Image_AverageDir = nullptr;

    // Process data (Tag 1).
    TLabel* Label_NumLines = nullptr;
    TLabel* Label_NumLinesValue = nullptr;
    TLabel* Label_NumVisibleLines = nullptr;
    TLabel* Label_NumVisibleLinesValue = nullptr;
    TLabel* Label_fmaxFFT = nullptr;
    TLabel* Label_fmaxFFTValue = nullptr;
    TLabel* Label_fmaxFFTUnit = nullptr;
    TLabel* Label_fmaxFFTView = nullptr;
    TLabel* Label_fmaxFFTViewValue = nullptr;
    TLabel* Label_fmaxFFTViewUnit = nullptr;
    TLabel* Label_fres = nullptr;
    TLabel* Label_fresValue = nullptr;
    TLabel* Label_fresUnit = nullptr;
    TLabel* Label_fsamp = nullptr;
    TLabel* Label_fsampValue = nullptr;
    TLabel* Label_fsampUnit = nullptr;
    TLabel* Label_OverallTime = nullptr;
    TLabel* Label_OverallTimeValue = nullptr;
    TLabel* Label_OverallTimeUnit = nullptr;
    TLabel* Label_MemLoad = nullptr;
    TLabel* Label_MemLoadValue = nullptr;
    TLabel* Label_MemLoadUnit = nullptr;
    TLabel* Label_FFTps = nullptr;
    TLabel* Label_FFTpsValue = nullptr;

private:
    void CreateControls();
    // Handlers detached while code sets the controls.
    void WireHandlers(bool on);
    // The analysis-range entries from AnalysisRange.
    void FillRangeEntries();
    void TakeEditValues();

    std::unique_ptr<SettingsFrameHostT> ownHost;
    SettingsFrameHostT* host = nullptr;
};
