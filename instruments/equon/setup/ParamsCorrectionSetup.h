// The correction set-up of one plane: the limits of every correction method,
// bound to their keys, limits and unit rows, and the plane's mass list.
#pragma once

#include "CorrectionMasslist.h"
#include "MassData.h"
#include "Params.h"

#include <memory>
#include <vector>

class TFrame_CorrectionSetup;
class TFrame_Unit;

// Unit rows of the values of a correction set-up.
inline constexpr int MassUnitRow = 0;
inline constexpr int LengthUnitRow = 3;
inline constexpr int DensityUnitRow = 10;

class ParamsCorrectionSetupT : public ParamManagerT {
public:
    ParamsCorrectionSetupT(TFrame_CorrectionSetup* frame, TFrame_Unit* units);
    ~ParamsCorrectionSetupT() override;

    // Every limit into its editor of the frame, the density into both
    // density editors, then every row of the mass list.
    void ShowParameters();
    // Frees the entry's two parameters and the entry (found by identity);
    // the entries behind it take their new positions as keys. The tree row
    // is the caller's to delete.
    void RemoveMass(MassDataT* entry);
    // The mass list as the mass-list correction takes it (its own copy).
    MassListT CopyMassList() const;

    TFrame_CorrectionSetup* Frame;
    TFrame_Unit* Units;

    double MaxAddMass = 0.1;
    double MaxRemMass = 0.1;
    // A count held as a float.
    double MaxNumDrillings = 1.0;
    double MaxDrillDepth = 0.01;
    double DrillDia = 0.01;
    double DrillAngle = 2.0943951023931953;
    double Density = 7800.0;
    double MaxMillDepth = 0.01;
    double MillDia = 0.01;
    double ConcFM = 0.1;
    double RadialRemFM = 0.1;
    double MaxRadRemDisp = 0.1;
    double RadialAddFM = 0.1;
    double MaxRadAddDisp = 0.1;
    double MaxMountLength = 0.01;
    double MountMass = 0.0;
    // The available masses; each entry lives at a fixed address, since two
    // parameters refer to its fields.
    std::vector<std::unique_ptr<MassDataT>> MassList;

private:
    GUIParamT<double>* AddLimit(double& member, const char* key, double def, int row, double lower,
                                double upper);
};
