// Correction by pieces from a list of available masses, mounted on an
// element with a limited mounting length: as many pieces of which kinds as
// bring the attached mass close to the required one within that length.
#pragma once

#include "Correction.h"
#include "MassData.h"

#include <vector>

using MassListT = std::vector<MassDataT>;

class CorrectionByMasslistT : public CorrectionT {
public:
    CorrectionByMasslistT() {
        CorrectionMode = 5;
        MassChangeMode = 0;
    }

    // Takes a copy of the mass list, orders it by mass per length (largest
    // first, equal ratios in list order) and fills the maximum list for the
    // current Radius, which must be set before.
    void SetParameters(double mountingMass, double maxLength, const MassListT& masses);

    std::unique_ptr<CorrectionT> Clone() const override;
    double GetMaxUnbalance() const override { return MaxUnbalance; }
    void Calculate() override;
    void BuildActions() override;
    void BuildReverseActions() override;
    UnicodeString GetUserValueCaption() const override;
    void SetUserValue(double value) override;
    double GetUserValue() const override { return UserMass; }
    int GetUserValueRow() const override { return 0; }
    void WriteSettings(TStringList* lines) override;
    void ReadSettings(ConfigIOT* config) override;

    const MassListT& AvailableList() const { return available_; }
    const MassListT& MaximumList() const { return maximum_; }
    const MassListT& ChosenList() const { return chosen_; }

    double MountingMass = 0.0;
    double MaxLength = 0.0;
    double MaxUnbalance = 0.0;
    // Proposed attached mass: mounting element plus chosen pieces.
    double Mass = 0.0;
    // Mass actually attached.
    double UserMass = 0.0;

private:
    void FillMaximum();
    // The chosen pieces and, with a mounting mass, the element itself.
    void AddPieceLines(TStringList& lines) const;

    MassListT available_;
    MassListT maximum_;
    MassListT chosen_;
};
