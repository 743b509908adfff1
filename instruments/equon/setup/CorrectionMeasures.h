// The measures of one balancing plane: the unbalance to compensate turned
// into correction objects of the method chosen in the plane's correction
// set-up (one measure, two turned fixed masses, or one share per fixed
// position), and what the measures, with the worker's actual values, leave
// of the unbalance. The correction display of a plane derives from it and
// supplies the unbalance and the set-up.
#pragma once

#include "Correction.h"
#include "CorrectionMasslist.h"
#include "CorrectionSettings.h"

#include <complex>
#include <memory>
#include <vector>

// The pages of the correction set-up, in page order.
enum class SetupPageT {
    AddMass,
    RemMass,
    RadialDrilling,
    Milling,
    FixedMassConcentric,
    FixedMassToCenter,
    FixedMassToBorder,
    MassList
};

// What a plane's measures are built from, as the set-up frame and the rotor
// frame show it when the measures are built: the active page, the state of
// its limit switches, the set-up parameters (base units) and the rotor.
struct MeasureSetupT {
    SetupPageT ActivePage = SetupPageT::AddMass;
    bool LimitAddMass = false;
    bool LimitRemMass = false;
    bool LimitDisplacementToCenter = false;
    bool LimitDisplacementToBorder = false;

    double MaxAddMass = 0.0;
    double MaxRemMass = 0.0;
    double MaxNumDrillings = 0.0;
    double MaxDrillDepth = 0.0;
    double DrillDia = 0.0;
    double DrillAngle = 0.0;
    double Density = 0.0;
    double MaxMillDepth = 0.0;
    double MillDia = 0.0;
    double ConcFM = 0.0;
    double RadialRemFM = 0.0;
    double MaxRadRemDisp = 0.0;
    double RadialAddFM = 0.0;
    double MaxRadAddDisp = 0.0;
    double MaxMountLength = 0.0;
    double MountMass = 0.0;
    MassListT Masses;

    double RotorRadius = 0.0;
    // Any angle on the circumference; else only the fixed positions.
    bool AllPositions = true;
    int NumFixedPositions = 0;
    // Angle of the first fixed position, radians.
    double FixedStartAngle = 0.0;
    // Number of the first fixed position.
    int FixPosStartIndex = 1;
};

// A new measure of the active page's method with the page's parameters, at
// the rotor radius and with the unit table; not yet sized or placed.
std::unique_ptr<CorrectionT> CreatePrototypeMeasure(const MeasureSetupT& setup,
                                                    const CorrectionUnitsT* units);

class CorrectionMeasuresT {
public:
    CorrectionMeasuresT() = default;
    CorrectionMeasuresT(const CorrectionMeasuresT&) = delete;
    CorrectionMeasuresT& operator=(const CorrectionMeasuresT&) = delete;
    virtual ~CorrectionMeasuresT() = default;

    // The unbalance to compensate in this plane: magnitude and angle
    // (radians), and the same as a vector.
    virtual void GetUnbalancePolar(double& magnitude, double& angle) = 0;
    virtual std::complex<double> GetUnbalanceVector() = 0;
    // The set-up and rotor as shown now.
    virtual MeasureSetupT GetMeasureSetup() = 0;

    // Rebuilds Measures from the set-up and the unbalance with new objects,
    // sorted by angle, computed and numbered from 1.
    void BuildMeasureList();
    // Gives each fixed-position measure of Measures its share of u, at most
    // m per measure.
    void SplitOverFixedPositions(double u, double m);
    // CorrectionSum, RemainingUnbalance and the two percentages from
    // Measures; nothing changes without measures.
    void ComputeRemaining();

    // The objects of the last build that no run has taken yet. A run takes
    // them from here; what is still here when the list is built again or
    // this object goes is deleted.
    CorrectionListT TakeBuiltMeasures();
    bool HasUntakenMeasures() const { return !built_.empty(); }

    // Not owned: the objects belong to the run that holds them (or, until
    // taken, to this object).
    std::vector<CorrectionT*> Measures;
    std::complex<double> CorrectionSum;
    std::complex<double> RemainingUnbalance;
    double CorrectionPercent = 0.0;
    double RemainingPercent = 100.0;
    // Not owned; handed to every measure.
    const CorrectionUnitsT* UnitTable = nullptr;

private:
    CorrectionListT built_;
};
