/*
 * Registers the limits of a plane's correction set-up as parameters with key, unit, default and
 * range, and carries their values to the editors of the frame. The constructor binds each
 * parameter to a member of this object, and showing or removing later finds it again through that
 * same member. Entries of the mass list have two parameters each, whose keys follow the position
 * in the list, so entries, parameters and keys must change together.
 */
#include "ParamsCorrectionSetup.h"

#include "TFrame_Unit.h"

#include "TFrame_CorrectionSetup.h"

#include <algorithm>

ParamsCorrectionSetupT::ParamsCorrectionSetupT(TFrame_CorrectionSetup* frame, TFrame_Unit* units)
    : Frame(frame), Units(units) {
    // The order of creation is the order of the written lines.
    AddLimit(MaxAddMass, "MaxAddMass", 0.1, MassUnitRow, 1e-6, 10000.0);
    AddLimit(MaxRemMass, "MaxRemMass", 0.1, MassUnitRow, 1e-6, 10000.0);
    AddLimit(MaxDrillDepth, "MaxDrillDepth", 0.01, LengthUnitRow, 0.0001, 10.0);
    // A count has no unit, hence row -1; it is a double like the other limits, held between 1 and
    // 3.
    AddLimit(MaxNumDrillings, "MaxNumDrillings", 1.0, -1, 1.0, 3.0);
    AddLimit(DrillDia, "DrillDia", 0.01, LengthUnitRow, 0.0001, 1.0);
    // Angles are in radians: the default is 120 degrees, the range 10 to 180 degrees.
    AddLimit(DrillAngle, "DrillAngle", 2.0943951023931953, AngleUnitRow, 0.17453292519943295,
             3.141592653589793);
    AddLimit(Density, "Density", 7800.0, DensityUnitRow, 100.0, 50000.0);
    AddLimit(MaxMillDepth, "MaxMillDepth", 0.01, LengthUnitRow, 0.0001, 10.0);
    AddLimit(MillDia, "MillDia", 0.01, LengthUnitRow, 0.0001, 1.0);
    AddLimit(ConcFM, "ConcFM", 0.1, MassUnitRow, 1e-6, 10000.0);
    AddLimit(RadialAddFM, "RadialAddFM", 0.1, MassUnitRow, 1e-6, 10000.0);
    AddLimit(MaxRadAddDisp, "MaxRadAddDisp", 0.1, LengthUnitRow, 0.0001, 1000.0);
    AddLimit(RadialRemFM, "RadialRemFM", 0.1, MassUnitRow, 1e-6, 10000.0);
    AddLimit(MaxRadRemDisp, "MaxRadRemDisp", 0.1, LengthUnitRow, 0.0001, 1000.0);
    AddLimit(MaxMountLength, "MaxMountLength", 0.01, LengthUnitRow, 0.0001, 10.0);
    // Unlike the other masses this one may be 0, which is also its default.
    AddLimit(MountMass, "MountMass", 0.0, MassUnitRow, 0.0, 1000.0);
}

// The entries go before the parameters that refer to them; neither looks
// at the other on the way out.
ParamsCorrectionSetupT::~ParamsCorrectionSetupT() = default;

GUIParamT<double>* ParamsCorrectionSetupT::AddLimit(double& member, const char* key, double def,
                                                    int row, double lower, double upper) {
    // Overwrites the initial value from the class, so the default passed here is the one that
    // counts.
    member = def;
    auto* p = AddParam(std::make_unique<GUIParamT<double>>(member));
    p->Key = key;
    // Without a unit table, or with a negative row, the parameter has no unit.
    p->Unit = row >= 0 && Units ? Units->FindQuantity(row) : nullptr;
    p->Lower = lower;
    p->Upper = upper;
    p->Unrounded = false;
    return p;
}

void ParamsCorrectionSetupT::ShowParameters() {
    if (!Frame)
        return;
    TFrame_CorrectionSetup& f = *Frame;
    // The lookup goes by member, not by key, so one parameter can fill two editors, as Density
    // does below.
    const auto show = [this](double& member, VAzNumEdit* edit) {
        GUIParamT<double>::ToEdit(FindGUIParam(member), edit);
    };
    show(MaxAddMass, f.VrNumEdit_MaxAddMass);
    show(MaxRemMass, f.VrNumEdit_MaxRemMass);
    show(MaxNumDrillings, f.VrNumEdit_MaxNumDrills);
    show(DrillDia, f.VrNumEdit_DrillDia);
    show(MaxDrillDepth, f.VrNumEdit_MaxDrillDepth);
    show(DrillAngle, f.VrNumEdit_DrillAngle);
    show(Density, f.VrNumEdit_DrillDensity);
    show(MaxMillDepth, f.VrNumEdit_MaxMillDepth);
    show(MillDia, f.VrNumEdit_MillDia);
    show(Density, f.VrNumEdit_MillDensity);
    show(ConcFM, f.VrNumEdit_ConcentricFixedMass);
    show(RadialAddFM, f.VrNumEdit_FixedMassToBorder);
    show(MaxRadAddDisp, f.VrNumEdit_MaxDisplacementToBorder);
    show(RadialRemFM, f.VrNumEdit_FixedMassToCenter);
    show(MaxRadRemDisp, f.VrNumEdit_MaxDisplacementToCenter);
    show(MaxMountLength, f.VrNumEdit_MaxMasslistLength);
    show(MountMass, f.VrNumEdit_MountingMass);
    if (!f.cxTreeList_Mass)
        return;
    // Walks the rows of the tree, not MassList; the frame fills both cells of each row.
    for (int i = 0; i < f.cxTreeList_Mass->Count(); ++i) {
        TcxTreeListNode* node = f.cxTreeList_Mass->Items(i);
        f.ShowMassCell(node, f.cxCol_Mass);
        f.ShowMassCell(node, f.cxCol_Length);
    }
}

void ParamsCorrectionSetupT::RemoveMass(MassDataT* entry) {
    const auto it = std::find_if(MassList.begin(), MassList.end(),
                                 [entry](const auto& e) { return e.get() == entry; });
    if (it == MassList.end())
        return;
    // Both parameters refer to fields of the entry, so they must go before the erase frees it.
    RemoveParam(FindParam(&entry->Mass));
    RemoveParam(FindParam(&entry->Length));
    MassList.erase(it);
    // The keys are the entries' positions, which have moved up.
    for (size_t i = 0; i < MassList.size(); ++i) {
        // With three entries, removing entry 0 turns MLMass1 and MLMass2 into MLMass0 and MLMass1.
        const UnicodeString n = ValueToString(static_cast<int>(i));
        if (auto* p = FindGUIParam(MassList[i]->Mass))
            p->Key = "MLMass" + n;
        if (auto* p = FindGUIParam(MassList[i]->Length))
            p->Key = "MLLength" + n;
    }
}

MassListT ParamsCorrectionSetupT::CopyMassList() const {
    MassListT copy;
    copy.reserve(MassList.size());
    for (const auto& e : MassList)
        copy.push_back(*e);
    return copy;
}
