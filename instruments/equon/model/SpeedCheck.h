// The speed check: while the rotor speed sweeps a range, the vibration of
// every plane is binned over the speed; ranges in which the phase stays
// steady are rated and ranked as recommended balancing speeds.
//
// The run and the window around it reach this code through two small
// plain interfaces: SpeedCheckPlaneT (the data sets of one plane in use) and
// SpeedCheckSourceT (what the measurement panel reads of its run, its
// settings and the window).
#pragma once

#include "DataSetsOverSpeed.h"
#include "Grids.h"
#include "Inihelper.h"
#include "Params.h"
#include "UnicodeString.h"

#include <array>
#include <complex>
#include <cstddef>
#include <list>
#include <memory>
#include <vector>

class TAreaSeries;
class TChart;
class TChartAxis;
class TColorLineTool;
class TComponent;
class TLabel;
class VAzNumEdit;
class TStringList;
struct BalanceQuantityT;

// One speed range of the evaluation.
struct AreaT {
    // 0 for the ±5° evaluation, 1 for ±15°, 2 for ±30°.
    int ToleranceClass = 0;
    // Ratings 0 (best) to 3: the largest and the mean of the three.
    int WorstRating = 0;
    double MeanRating = 0.0;
    // Lowest and highest speed of the range, Hz.
    double Start = 0.0;
    double End = 0.0;
    // Once-per-revolution share of the vibration, percent, 0 to 100.
    double Share = 0.0;
    bool Complete = false;

    // Ratings from the tolerance class, the share and the width against q0,
    // the permitted relative speed deviation (SpeedDeviation × 0.01).
    static void Rate(AreaT& area, double q0);
};

// How fast a ramp through fmin .. fmax may run when c revolutions are to
// fall into every width (fmax - fmin) / a.
struct RampAdviceT {
    // Hz, at least 0.01.
    double Width = 0.0;
    // Seconds.
    double Duration = 0.0;
    // "5 min, 21 s", "12 s", "3 min"; empty for a duration below half a
    // second.
    UnicodeString Text;
};
RampAdviceT SpeedCheckRampAdvice(double fmin, double fmax, double a);

// The range of a measurement and the widths it is binned and grouped with.
struct SpeedRangeT {
    double fMin = 1.0;
    double fMax = 50.0;
    // Bin width of the data sets (the exact advice's width).
    double wExact = 0.245;
    // Largest width of an evaluation group (the fast advice's width).
    double wFast = 2.45;
};
// fmin, fmax and the widths of the fast (a = 20) and exact (a = 200) advice.
SpeedRangeT SpeedCheckRange(double fmin, double fmax);

// A speed within 1e-6 of a width from a bin edge (a multiple of wExact)
// moved by that much onto its own side of the edge, so that rounding in
// the bin lookup cannot put it into the neighbour bin.
double SpeedCheckBinSpeed(double f, double wExact);

// The speed range of a speed check as its settings panel edits it: two
// editors in the speed unit, kept at least MinGap apart, and the ramp advice
// for the range. Editors and labels belong to the owner component given.
class SpeedCheckSetupT {
public:
    static constexpr double MinGap = 1.0;

    // speedUnit: the speed row of the display units (not owned, may be null).
    SpeedCheckSetupT(TComponent* owner, BalanceQuantityT* speedUnit);
    SpeedCheckSetupT(const SpeedCheckSetupT&) = delete;
    SpeedCheckSetupT& operator=(const SpeedCheckSetupT&) = delete;

    // Both editors shown again in the speed unit, and the unit labels.
    void UnitsChanged();
    // The editor's value into its parameter; the other parameter's limit
    // follows at MinGap, its editor is shown again; the advice follows.
    void VrNumEdit_minExit();
    void VrNumEdit_maxExit();
    // prefix + "SpeedUp_fMinHz=" and prefix + "SpeedUp_fMaxHz=", in Hz.
    void GetConfiguration(TStringList* lines, const UnicodeString& prefix);
    // Both keys (default: the current values), editors and advice again.
    void SetConfiguration(ConfigIOT& config, const UnicodeString& prefix);
    SpeedRangeT GetSpeedRange() const;

    StandaloneGUIParamT<double> SpeedUp_fMinHz{1.0};
    StandaloneGUIParamT<double> SpeedUp_fMaxHz{50.0};
    VAzNumEdit* VrNumEdit_min = nullptr;
    VAzNumEdit* VrNumEdit_max = nullptr;
    TLabel* Label_minUnit = nullptr;
    TLabel* Label_maxUnit = nullptr;
    TLabel* Label_FastValue = nullptr;
    TLabel* Label_ExactValue = nullptr;
    double wExact = 0.0;
    double wFast = 0.0;

private:
    void ShowEditors();
    void UpdateAdvice();
};

// The data sets of one plane in use; not owned.
struct SpeedCheckPlaneT {
    equon::DataSetT* Vector = nullptr;
    equon::DataSetT* Rms = nullptr;
};
using SpeedCheckPlanesT = std::vector<SpeedCheckPlaneT>;

// Consecutive groups of filled bins of a plane's vector set, each at most
// wFast wide and holding at least 10 vector values: their starts and widths.
void BuildEvaluationPoints(const equon::DataSetT& vectorSet, double wExact, double wFast,
                           std::vector<double>& starts, std::vector<double>& widths);

// The once-per-revolution share of the vibration of a plane over x .. x + dx
// in percent (at most 100): the mean vector's RMS against the largest
// overall RMS. False when either set has no data there or a value is 0.
bool SpeedCheckShare(const SpeedCheckPlaneT& plane, double x, double dx, double& share);

// The evaluation for one phase tolerance and its band on the chart.
class EvaluationT {
public:
    // The area series is created on the chart and owned by it.
    EvaluationT(TChart* chart, double tolerance, int index);
    EvaluationT(const EvaluationT&) = delete;
    EvaluationT& operator=(const EvaluationT&) = delete;

    // Ranges over the groups (starts s_j, widths w_j) in which the phase of
    // every plane stays within the tolerance of its phase at the range's
    // first group; each spans at least two groups. Shares as SpeedCheckShare
    // gives them, the largest over the planes.
    void Evaluate(const std::vector<double>& starts, const std::vector<double>& widths,
                  const SpeedCheckPlanesT& planes);
    // Each complete range as a rectangle over its band, in the speed unit;
    // points are moved in place, the ones left over lie on the band's bottom.
    void Draw(const BalanceQuantityT* speedUnit);

    TAreaSeries* Series = nullptr;
    std::list<AreaT> Areas;
    double Tolerance = 0.0;
    int Index = 0;
    int Top = 0;
    int Bottom = 0;
};

// What the measurement panel reads of its run, settings and window.
class SpeedCheckSourceT {
public:
    virtual ~SpeedCheckSourceT() = default;
    // The settings panel's range and widths.
    virtual SpeedRangeT GetSpeedRange() const = 0;
    // The data sets of the planes in use; plane A first.
    virtual SpeedCheckPlanesT GetPlanes() const = 0;
    // The main parameter SpeedDeviation, percent.
    virtual double GetSpeedDeviation() const = 0;
    // The speed row of the display units (conversion, decimals, unit text);
    // null shows Hz.
    virtual const BalanceQuantityT* GetSpeedUnit() const = 0;
};

// The evaluation, chart and recommendation grid of a speed-check
// measurement. Owns the three evaluations; chart, grid and line tool belong
// to the owner component given.
class SpeedCheckMeasurementT {
public:
    SpeedCheckMeasurementT(TComponent* owner, SpeedCheckSourceT* source);
    ~SpeedCheckMeasurementT();
    SpeedCheckMeasurementT(const SpeedCheckMeasurementT&) = delete;
    SpeedCheckMeasurementT& operator=(const SpeedCheckMeasurementT&) = delete;

    // Empties shares, ranking and ranges, then ResetDisplay.
    void MeasurementStarted();
    // Groups, evaluations, ranking and shares from the data sets (when
    // there are at least two groups), then the drawing.
    void UpdateDisplay();
    // Empty chart over fmin .. fmax, five empty columns.
    void ResetDisplay();
    void UnitsChanged();
    bool HasRecommendations() const { return !Ranked.empty(); }

    void RankAreas();
    void BuildShares();
    void DrawShares();

    // The phase bands' labels on the left axis.
    void ChartGetAxisLabel(TChartAxis* axis, UnicodeString& text) const;
    // The colour line to the centre of the recommendation shown in column.
    void StringGridSelectCell(int column);
    // Fixed, selected and other cells in their colours, the text centred.
    void StringGridDrawCell(int column, int row, const TRect& rect, TGridDrawState state);

    TChart* Chart = nullptr;
    TStringGrid* StringGrid = nullptr;
    TColorLineTool* ChartTool_Line = nullptr;
    TChartAxis* BottomAxis = nullptr;
    TChartAxis* ShareAxis = nullptr;
    TAreaSeries* ShareSeries = nullptr;
    SpeedRangeT Range;
    std::vector<double> GroupStarts;
    std::vector<double> GroupWidths;
    std::vector<AreaT> Shares;
    std::list<AreaT> Ranked;
    std::array<std::unique_ptr<EvaluationT>, 3> Evaluations;

private:
    SpeedCheckSourceT* source_;
};

// One plane's output of a display cycle, as its channel delivers it.
struct SpeedCheckChannelCycleT {
    // The channel's new vector records; emptied by the collection.
    std::vector<std::complex<double>>* Vectors = nullptr;
    // SI multiplier of the vector endpoint.
    double VectorSI = 1.0;
    // The level endpoint delivered a buffer; Level is its first value.
    bool HasLevel = false;
    double Level = 0.0;
    double LevelSI = 1.0;
};

// The per-plane data sets of a speed check and the per-cycle collection
// into them.
class SpeedCheckCollectionT {
public:
    static constexpr int MaxPlanes = 2;

    // Fresh data sets with bin width wExact for the planes in use (1 or 2),
    // RMS combination cleared, no speeds.
    void Start(const SpeedRangeT& range, int planeCount);
    // Speed records of the speed endpoint: 16 bytes each, the first double
    // the speed in Hz. A shorter remainder at the end is ignored.
    void AddSpeedRecords(const void* data, std::size_t bytes);
    // One display cycle. Unsynchronised: every channel's vectors dropped and
    // its RMS combination restarted. Otherwise each vector record j with
    // speed j inside fmin .. fmax goes into its plane's vector set after
    // integrations (0 to 2) and scaling to RMS, and the level into the RMS
    // set. The cycle's speeds are emptied. True after a synchronised cycle
    // when plane A's vector set holds data, so that the display should be
    // updated.
    bool ProcessVibration(bool synchronized, std::vector<SpeedCheckChannelCycleT>& channels,
                          int integrations);

    // The data sets of planes 0 .. planeCount - 1 under "VectorSet_Ch" + i
    // and "RmsSet_Ch" + i; planes without sets write nothing.
    void Save(TStringList* lines, int planeCount) const;
    // Missing sets are created (width wExact) and read their keys.
    void Load(ConfigIOT& config, int planeCount);

    SpeedCheckPlanesT Planes(int planeCount) const;
    const std::vector<double>& Speeds() const { return speeds_; }
    const SpeedRangeT& Range() const { return range_; }

private:
    using VectorSetT = equon::AmplitudePhaseDataSetT<speedsets::MeanValueT<double>>;
    using RmsSetT = equon::AmplitudeDataSetT<speedsets::MaxValueT<double>>;

    SpeedRangeT range_;
    double lo_ = 0.0;
    double hi_ = 0.0;
    std::vector<double> speeds_;
    std::array<double, MaxPlanes> previousRms_{};
    std::array<double, MaxPlanes> currentRms_{};
    std::array<std::unique_ptr<VectorSetT>, MaxPlanes> vectorSets_;
    std::array<std::unique_ptr<RmsSetT>, MaxPlanes> rmsSets_;
};
