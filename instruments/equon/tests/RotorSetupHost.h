// A plane channel and unit table for driving the rotor, test mass and
// tolerance frames as the instrument's channel drives them.
#pragma once

#include "TFrame_Cal.h"
#include "TFrame_Rotor.h"
#include "TFrame_Tolerance.h"

#include <memory>
#include <vector>

namespace rotorsetup {

constexpr double kPi = 3.14159265358979323846;

inline BalanceQuantityT MakeRow(int row, std::vector<UnicodeString> units, std::vector<double> mult,
                                int shown, int decimals) {
    BalanceQuantityT q;
    q.RowIndex = row;
    q.Units = std::move(units);
    q.Multipliers = std::move(mult);
    q.DisplayUnitIndex = shown;
    q.BaseUnitIndex = 0;
    q.Decimals = decimals;
    return q;
}

// The rows the frames use, with the window's default display units.
struct Units : SetupUnitTableT {
    Units() {
        rows[0] = MakeRow(0, {"kg", "g"}, {1.0, 1000.0}, 1, 3);
        rows[2] = MakeRow(2, {"kg•m", "g•mm"}, {1.0, 1e6}, 1, 3);
        rows[3] = MakeRow(3, {"m", "mm"}, {1.0, 1000.0}, 1, 1);
        rows[4] = MakeRow(4, {"rad", "°"}, {1.0, 180.0 / kPi}, 1, 1);
        rows[6] = MakeRow(6, {"m", "µm"}, {1.0, 1e6}, 1, 1);
        rows[7] = MakeRow(7, {"m/s", "mm/s"}, {1.0, 1000.0}, 1, 1);
        rows[8] = MakeRow(8, {"m/s²"}, {1.0}, 0, 1);
        rows[9] = MakeRow(9, {"m/s", "mm/s"}, {1.0, 1000.0}, 1, 1);
    }
    BalanceQuantityT* FindQuantity(int row) const override {
        if (row < 0 || row > 10 || rows[row].Units.empty())
            return nullptr;
        return const_cast<BalanceQuantityT*>(&rows[row]);
    }
    BalanceQuantityT rows[11];
};

// A plane channel as the frames see it: it owns the three frames and
// switches them as the instrument's channel does.
struct Plane : PlaneSetupHostT {
    explicit Plane(int plane = 0, int firstNumber = 1) : plane_(plane), first(firstNumber) {
        rotor = std::make_unique<TFrame_Rotor>(nullptr);
        cal = std::make_unique<TFrame_Cal>(nullptr);
        tolerance = std::make_unique<TFrame_Tolerance>(nullptr);
        rotor->SetChannel(this);
        tolerance->SetChannel(this);
        cal->Setup(this);
        rotor->UnitsChanged();
        cal->UnitsChanged();
        tolerance->ApplyBalanceAim();
        tolerance->UnitsChanged();
    }

    int GetPlane() const override { return plane_; }
    TColor GetPlaneColor() const override { return plane_ == 0 ? clRed : clGreen; }
    SetupUnitTableT* GetUnits() const override { return const_cast<Units*>(&units); }
    TFrame_Rotor* GetRotorFrame() const override { return rotor.get(); }
    TFrame_Cal* GetTestMassFrame() const override { return cal.get(); }
    TFrame_Tolerance* GetToleranceFrame() const override { return tolerance.get(); }
    bool UsesFixedPositions() const override { return fixed; }
    void UseFixedPositions() override {
        fixed = true;
        cal->ShowFixedPositionInput();
        ApplyFixedPosition();
    }
    void UseAllPositions() override {
        fixed = false;
        cal->ShowAngleInput();
    }
    int ApplyFixedPosition() override {
        if (!fixed)
            return 0;
        const int n = static_cast<int>(rotor->VrNumEdit_NumFixed->Value());
        applied.push_back(n);
        cal->SetFixedPositionRange(n);
        return n;
    }
    void RefreshPlane() override { ++refreshes; }
    int GetFixPosStartIndex() const override { return first; }
    void UpdateFixPosStartVisibility() override { ++visibilityUpdates; }
    int GetBalanceAim() const override { return aim; }
    void ToleranceChanged() override { ++toleranceChanges; }
    void UpdateTestRuns() override { ++testRunUpdates; }

    // The user types into an edit and leaves it.
    static void Type(VrNumEdit* e, const char* text) {
        e->UserEnter();
        e->UserTypes(text);
        e->UserExit();
    }

    int plane_;
    int first;
    int aim = 1;
    bool fixed = false;
    Units units;
    std::vector<int> applied;
    int refreshes = 0;
    int visibilityUpdates = 0;
    int toleranceChanges = 0;
    int testRunUpdates = 0;
    std::unique_ptr<TFrame_Rotor> rotor;
    std::unique_ptr<TFrame_Cal> cal;
    std::unique_ptr<TFrame_Tolerance> tolerance;
};

} // namespace rotorsetup
