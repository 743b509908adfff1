// Signal, evaluation and cursor panels of x-y (orbit) mode.
#pragma once

#include "OskelPanelBase.h"

#include "Graphics.h"

#include <vector>

class TComboBox;
class TFastLineSeries;
class TFrame_OrbitChart;
class TLabel;
class TPanel;
class VAzNumEdit;

// One sine of a common frequency fitted to the X and the Y block, and the
// ellipse the two sines draw. Angles in radians, amplitudes and axis lengths
// in the blocks' raw units (peak amplitudes, peak-to-peak axis lengths).
struct OrbitFitT {
    double frequency = 0.0;
    double phaseDifference = 0.0;
    // -1 when no period was found (no result).
    double phaseDeviation = -1.0;
    double axisAngle = 0.0;
    double amplitudeX = 0.0;
    double amplitudeY = 0.0;
    double phaseX = 0.0;
    double phaseY = 0.0;
    double minorAxis = 0.0;
    double majorAxis = 0.0;
};

// The fit of n samples x, y at the sample period T (s). Blocks of four
// samples or fewer, blocks without a complete return of the path to its end
// point and frequencies at or above half the sample rate give
// phaseDeviation -1.
OrbitFitT ComputeOrbitFit(const float* x, const float* y, int n, double T);
// Degrees in (-180, 180].
double WrapDegrees(double radians);
// A result counts while its phase deviation lies in [0, 18 degrees).
bool OrbitFitValid(const OrbitFitT& fit);

// Signal settings of x-y mode; in x-y mode the window moves the first two
// channels' input and gain choices into the X and Y groups and channel 1's
// measuring group and band limits into this panel.
class TFrame_SignalOrbit : public OskelOrbitFrame {
public:
    explicit TFrame_SignalOrbit(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_SignalOrbit"; }
    void SetChannels(OskelChannel* x, OskelChannel* y) override;
    void CheckQuantities();
    void FollowMeasurand();
    void FollowBandLimits();
    void EnableFilterMode(bool on);
    // Shows the band limits in the filter group unless the order panel
    // stands in their place.
    void ShowBandLimits();
    bool IsSameQuantity() const { return sameQuantity; }
    // Restarts a running measurement (or clears the data) when changed.
    void ApplyChange(bool changed);
    void GetConfiguration(TStringList* list) const;
    void SetConfiguration(ConfigIOT& config);
    // Bandwidth of the tracking filter in Hz.
    double Bandwidth() const;

    void ComboBox_FiltermodeChange(TObject* Sender);
    void VrNumEdit_NomExit(TObject* Sender);
    void VrNumEdit_DenExit(TObject* Sender);
    void VrNumEdit_BandwidthExit(TObject* Sender);

    // Controls that carry the warning about different quantities.
    std::vector<TControl*> hintControls;
    bool sameQuantity = true;
    // 0 band limits, 1 order tracking.
    int filterMode = 0;
    // Order of the tracking filter's frequency to the speed.
    double orderRatio = 1.0;

    TGroupBox* GroupBox_Input1 = nullptr; // " X "
    TGroupBox* GroupBox_Input2 = nullptr; // " Y "
    TGroupBox* GroupBox_Filter = nullptr;
    TComboBox* ComboBox_Filtermode = nullptr;
    TLabel* Label_fMin = nullptr;
    TLabel* Label_fMax = nullptr;
    TPanel* Panel_Order = nullptr;
    VAzNumEdit* VrNumEdit_Nom = nullptr;
    VAzNumEdit* VrNumEdit_Den = nullptr;
    VAzNumEdit* VrNumEdit_Bandwidth = nullptr;

private:
    void UpdateOrderRatio();
};

// Phase evaluation of x-y mode.
class TFrame_EvalOrbit : public OskelOrbitFrame {
public:
    static constexpr int kResultCount = 12;
    static constexpr int kEllipsePoints = 1001;

    explicit TFrame_EvalOrbit(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_EvalOrbit"; }
    void Localize();
    void SetChannels(OskelChannel* x, OskelChannel* y) override;
    void ResetResults();
    void EvaluateIfEnabled();
    // Fits the X and Y channels' evaluation blocks and shows the result.
    void Evaluate();
    void ComputeOrbitFit();
    void DrawEllipse();
    // Twelve results; -100 for any other count (nothing written).
    int GetResults(double* results, int count) const;
    void PrintResults(TCanvas& canvas, int x, int y) const;
    void ApplyResultColor();
    bool EllipseWanted() const;
    // The choice is not "Keine Auswertung".
    bool EvaluationChosen() const;
    void GetConfiguration(TStringList* list) const;
    void SetConfiguration(ConfigIOT& config);

    void ComboBox_EvaluationChange(TObject* Sender);
    void CheckBox_ShowEllipseClick(TObject* Sender);

    // Display and export scale: the X channel's SI multiplier times its
    // display-unit factor.
    double Scale() const;

    TFrame_OrbitChart* orbitChart = nullptr;
    // The fitted ellipse on the orbit chart, in display units; owned by the
    // chart frame, so that it goes with the chart.
    TFastLineSeries* ellipseSeries = nullptr;
    bool resultValid = false;
    OrbitFitT fit;

    TComboBox* ComboBox_Evaluation = nullptr;
    TPanel* Panel = nullptr;
    TLabel* Label_Frequency = nullptr;
    TLabel* Label_FreqResult = nullptr;
    TLabel* Label_Phase = nullptr;
    TLabel* Label_PhaseResult = nullptr;
    TLabel* Label_PhaseTolerance = nullptr;
    TLabel* Label_Angle = nullptr;
    TLabel* Label_AngleResult = nullptr;
    TCheckBox* CheckBox_ShowEllipse = nullptr;
    // "Letztes Ergebnis halten" of x-y mode.
    TCheckBox* CheckBox_KeepEval = nullptr;

private:
    void ClearEllipse();
    void ShowEllipse(bool on);
};

class TFrame_CursorOrbit;

// The read-out of one orbit cursor. The position is kept here; the orbit
// chart's cursor tool follows it through CursorMoved.
class TFrame_Cursor : public OskelPanelFrame {
public:
    explicit TFrame_Cursor(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Cursor"; }
    void Bind(OskelChannel* x, OskelChannel* y, TCursorTool* cursorTool, int index);
    void CursorMoved(TCursorTool* cursorTool);
    void UpdateReadout();
    bool Active() const;
    // The cursor line style for the visible window (bounds excluded); an
    // inactive cursor is left alone.
    void AdjustStyle(double xMin, double xMax, double yMin, double yMax);
    void PrintCursor(TCanvas& canvas, int x, int y) const;
    void CheckBox_ActiveClick(TObject* Sender);
    void GroupBox_CursorClick(TObject* Sender);
    void GetConfiguration(TStringList* list, const UnicodeString& prefix) const;
    void SetConfiguration(ConfigIOT& config, const UnicodeString& prefix);

    TFrame_CursorOrbit* cursorOrbit = nullptr;
    OskelChannel* xChannel = nullptr;
    OskelChannel* yChannel = nullptr;
    TCursorTool* tool = nullptr;
    double xValue = 0.0;
    double yValue = 0.0;

    TGroupBox* GroupBox_Cursor = nullptr;
    TLabel* Label_X = nullptr;
    TLabel* Label_Y = nullptr;
    TCheckBox* CheckBox_Active = nullptr;
};

// Cursor read-outs of x-y mode.
class TFrame_CursorOrbit : public OskelOrbitFrame {
public:
    explicit TFrame_CursorOrbit(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_CursorOrbit"; }
    void SetChannels(OskelChannel* x, OskelChannel* y) override;
    void UpdateReadouts();
    void CursorMoved(TCursorTool* tool);
    // A cursor was moved by the user to (x, y) in display units.
    void MoveCursor(int index, double x, double y);
    void UpdateDifference();
    void UpdateDifferenceState();
    // After each chart paint: the visible window for both cursors' styles.
    void ChartDrawn(double xMin, double xMax, double yMin, double yMax);
    bool AnyCursorActive() const;
    // Each active cursor's read-out at (left + gap * k, y), k = 0, 1.
    void PrintCursors(TCanvas& canvas, int left, int gap, int y) const;
    // The X channel's unit text.
    UnicodeString UnitText() const;
    void GetConfiguration(TStringList* list) const;
    void SetConfiguration(ConfigIOT& config);

    TGroupBox* GroupBox_CursorDiff = nullptr;
    TLabel* Label_DiffX = nullptr;
    TLabel* Label_DiffY = nullptr;
    TLabel* Label_DiffVector = nullptr;
    TCheckBox* CheckBox_ShowCursorTab = nullptr;
    TFrame_Cursor* Frame_Cursor1 = nullptr;
    TFrame_Cursor* Frame_Cursor2 = nullptr;

private:
    // A cursor moved by the user: the view opens on the cursor page when
    // "Bei Cursorbewegung diese Tafel aufklappen" is ticked.
    void ShowCursorPage();
};
