// What the analyzers' shared settings frames need of their window and of one
// channel. Every analyzer (the FFT analyzer and its relatives) implements
// these two interfaces in its own window and channel classes, so the shared
// code never depends on a particular analyzer's classes.
#pragma once

#include "Gettext.h"
#include "Graphics.h"
#include "UnicodeString.h"

// Text domain of the analyzers.
inline constexpr const char* AnalyzerDomain = "Analyzer";

namespace fennic {
// The translation of a German source text of the analyzers.
inline UnicodeString T(const char* text) {
    return dgettext(AnalyzerDomain, text);
}
} // namespace fennic

class FennicWindowHost;
class InstrumentChannelT;
class TChart;
class TColorTabSheet;
class TComboBox;
class TForm;
class TFrame_SignalAcousticsFyx;
class TFrame_SignalFyx;
class TLabel;
class VAZInput;

// One analyzer channel as the signal pages and frames see it.
class FennicChannelHost {
public:
    virtual ~FennicChannelHost() = default;

    // The instrument-base side of the channel: its index (0 to 3) and its
    // three input selections.
    virtual InstrumentChannelT* GetInstrumentChannel() = 0;
    // The window the channel belongs to.
    virtual FennicWindowHost* GetWindowHost() const = 0;

    // ---- Colours ----
    virtual TColor GetColor() const = 0;
    virtual void SetColor(TColor color) = 0;
    virtual TColor GetColor2() const = 0;
    virtual void SetColor2(TColor color) = 0;
    // The colour variable the channel's tab pages paint from; lives as long
    // as the channel.
    virtual TColor* GetColorRef() = 0;
    // Colour applied to curves, axes and the rest of the channel's display.
    virtual void ApplyColor() = 0;

    // True while the channel is among the shown channels.
    virtual bool IsShown() const = 0;
    virtual void Hide() = 0;

    // ---- Display of results ----
    // Text of one panel of the channel's status bar.
    virtual void SetStatusText(int panel, const UnicodeString& text) = 0;
    // The first unit multiplier (results) and the second one (trigger level).
    virtual double GetUnitFactor() const = 0;
    virtual void SetUnitFactor(double factor) = 0;
    virtual double GetLevelFactor() const = 0;
    virtual void SetLevelFactor(double factor) = 0;
    // Whether the channel shows its values in dB.
    virtual bool GetShowsDB() const = 0;
    virtual void SetShowsDB(bool dB) = 0;
    // The unit text in the chart's annotation of the channel.
    virtual void SetAnnotationText(const UnicodeString& text) = 0;
    // The unit caption of the channel's column in the peak list.
    virtual void SetPeakListUnitCaption(const UnicodeString& text) = 0;
    // Copies the current spectrum into the chart series again.
    virtual void UpdateSpectrumSeries() = 0;
    virtual void Redraw() = 0;
    // Characteristic value 0 peak, 1 RMS, 2 peak-to-peak.
    virtual void SetAmplitudeParameter(int position) = 0;
    // Transfer-function mode: the estimator result shown (0 H0, 1 H1, 2 H2,
    // 3 H4, 4 coherence).
    virtual void ShowEstimator(int estimator) = 0;
    virtual int GetEstimator() const = 0;

    // ---- Inputs ----
    // Refills the frame's input list and shows the input's description.
    virtual void UpdateInputStatus(VAZInput* input) = 0;
    // Sensor description in the status bar; marks the sensor as connected.
    virtual void UpdateSensorStatus() = 0;

    // ---- Settings ----
    // Copies this channel's signal settings into the target's signal frame.
    virtual void CopySignalSettingsTo(FennicChannelHost* target) = 0;

    // ---- Pages ----
    // The page and the three frames the signal pages made for the channel.
    virtual void SetSignalPage(TColorTabSheet* page, TFrame_SignalFyx* signal,
                               TFrame_SignalAcousticsFyx* acoustics,
                               TFrame_SignalAcousticsFyx* acousticsLF) = 0;
    virtual TColorTabSheet* GetSignalPage() const = 0;
    virtual TFrame_SignalFyx* GetSignalFrame() const = 0;
    // Mode 5 (weighting filter) and mode 6 (low frequency) acoustics frames.
    virtual TFrame_SignalAcousticsFyx* GetAcousticsFrame() const = 0;
    virtual TFrame_SignalAcousticsFyx* GetAcousticsLFFrame() const = 0;

    // ---- Limit curve ----
    // Rebuilds the curve in the chart from the current limit frame.
    virtual void DrawLimitCurve() {}
    // Ends the editing of the curve in the chart, then draws it again.
    virtual void HideLimitCurve() {}
    // Shows or hides the curve's series (with the frame's switch).
    virtual void ShowLimitSeries(bool /*visible*/) {}
};

// The analyzer window as the shared frames see it.
class FennicWindowHost {
public:
    virtual ~FennicWindowHost() = default;

    // 0 to 6; 4 is the transfer-function mode, 5 and 6 the acoustics modes.
    virtual int GetAnalysisMode() const = 0;
    // 0, 1 or 2; level 2 offers every analysis mode.
    virtual int GetFeatureLevel() const = 0;
    virtual bool IsRunning() const = 0;
    // Channel 0 to 3; null for any other index.
    virtual FennicChannelHost* GetChannel(int index) const = 0;
    // Number of shown channels (the responses in the transfer-function mode).
    virtual int GetNumChannels() const = 0;
    // The window itself (owner of the settings frames).
    virtual TForm* GetForm() = 0;

    // Enables Start when the window's own condition and the signal pages
    // allow a start; returns the result.
    virtual bool UpdateStartEnabled() = 0;
    // Switches off, rebuilds every chain and switches on again (the
    // instrument base's operation of the same signature).
    virtual int SwitchOn() = 0;
    virtual void RedrawAllChannels() = 0;
    // Renews the caption of the trigger level group (its unit).
    virtual void UpdateTriggerLevelCaption() = 0;

    // ---- Abscissa units and limit curves ----
    // Factor from Hz to the frequency axis (1 on an order axis).
    virtual double GetOrderFactor() const { return 1.0; }
    // Factor from the frequency axis to Hz (1 on an order axis).
    virtual double GetFrequencyUnitFactor() const { return 1.0; }
    // Factor from Hz to the chosen frequency unit, also on an order axis.
    virtual double GetHzToUnit() const { return 1.0; }
    // Text of the chosen frequency unit ("Hz" or "1/min").
    virtual UnicodeString GetFrequencyUnitText() const { return "Hz"; }
    // The highest order the order analysis can be set to.
    virtual double GetOrderLimitMaximum() const { return 0.0; }
    // Instrument type number written into limit-curve files.
    virtual int GetLimitFileType() const { return 410; }
    // Every shown channel draws its limit curve again.
    virtual void UpdateAllLimitCurves() {}
    // The next evaluation sends the reporters' states again.
    virtual void ClearOutputStatesSent() {}

    // ---- Bearing diagnosis ----
    // The spectrum chart the fault-frequency markers are drawn on.
    virtual TChart* GetSpectrumChart() { return nullptr; }
    // The label that names the selected bearing.
    virtual TLabel* GetBearingLabel() { return nullptr; }
    // The rotation frequency the speed measurement gives, in Hz.
    virtual double GetMeasuredSpeed() const { return 0.0; }
    // Whether the order analysis runs.
    virtual bool IsOrderAnalysis() const { return false; }
    // Connects or removes the speed measurement chain as needed.
    virtual void UpdateSpeedChain() {}
    // Makes every speed input list show the source's choice; restarts a
    // running analysis when restart is set.
    virtual void SelectSpeedInput(TComboBox* /*source*/, bool /*restart*/) {}
    // Anti-aliasing cut-off of the active analog input in Hz; 0 without one.
    virtual double GetActiveInputCutOff() { return 0.0; }
    // Limits the analysed range's upper end to maxHz and applies the range
    // when that changed it; returns whether it did.
    virtual bool LimitAnalysisRange(double /*maxHz*/) { return false; }
    // Shown view lower and upper end, resolution, analysed range ends and the
    // factor from Hz to the shown unit.
    virtual void GetFrequencyRange(double& viewLo, double& viewHi, double& resolution,
                                   double& analysedLo, double& analysedHi, double& factor) const {
        viewLo = viewHi = resolution = analysedLo = analysedHi = 0.0;
        factor = 1.0;
    }
    // Scales the frequency axis to lo..hi (shown unit).
    virtual void NavigateFrequency(double /*lo*/, double /*hi*/) {}
    // Sends a request to the instrument manager (code and argument of
    // WM_USER+1) and waits for its answer; 0 without a manager.
    virtual long long SendManagerRequest(unsigned /*code*/, long long /*arg*/) { return 0; }
    // The bearing catalogue in place of the chart, and the chart back.
    virtual void ShowBearingImport() {}
    virtual void HideBearingImport() {}
};
