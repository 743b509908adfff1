// Correction measures: turning the unbalance of a plane into one action on
// the rotor (add or remove a mass, drill holes, mill a flat, turn or shift a
// fixed mass) at an angle or fixed position, with the action that undoes it,
// what the user actually applied and whether it has been carried out.
//
// All values are in base units (m, kg, kg·m, kg/m³, radians); only the
// action texts convert them through the display units.
#pragma once

#include "Classes.h"
#include "Inihelper.h"
#include "UnicodeString.h"

#include <memory>

class TChart;

// What the measures need of the window's unit table: conversion of a value
// of a unit row into the unit shown and that unit's name. Rows used here:
// 0 attached mass, 3 length, 4 angle.
class CorrectionUnitsT {
public:
    virtual ~CorrectionUnitsT() = default;
    virtual double ToDisplayUnit(int row, double value) const = 0;
    virtual UnicodeString GetUnitName(int row) const = 0;
};

class CorrectionT {
public:
    CorrectionT() = default;
    CorrectionT(const CorrectionT&) = delete;
    CorrectionT& operator=(const CorrectionT&) = delete;
    virtual ~CorrectionT() = default;

    // A further measure of the same kind and settings; calculated by its
    // user before it is shown.
    virtual std::unique_ptr<CorrectionT> Clone() const = 0;
    // The largest unbalance the method can correct within its limits.
    virtual double GetMaxUnbalance() const = 0;
    // The proposal from Unbalance, Radius and RefAngle. Every method ends
    // with this base step: applied angle and position from the proposal,
    // changed flags cleared, both text lists rebuilt.
    virtual void Calculate();
    virtual void BuildActions() = 0;
    virtual void BuildReverseActions() = 0;
    virtual UnicodeString GetUserValueCaption() const = 0;
    virtual bool HasUserValue() const { return true; }
    // The value the user actually applied (mass, depth, displacement).
    virtual void SetUserValue(double value) = 0;
    virtual double GetUserValue() const = 0;
    // The unit row of that value.
    virtual int GetUserValueRow() const = 0;
    // Appends key=value lines, the base keys first.
    virtual void WriteSettings(TStringList* lines);
    // Reads the same keys, each with the current value as default, then
    // rebuilds both text lists.
    virtual void ReadSettings(ConfigIOT* config);

    void SetRefAngle(double angle);
    // Sets the proposed and the applied angle.
    void SetAngle(double angle);
    void SetUserAngle(double angle);
    // Switches fixed positions on and takes the position nearest AbsAngle.
    void SnapToFixedPosition(double startAngle, int count, int firstIndex);
    // The angle of fixed position number n.
    double FixedPositionAngle(int n) const;
    void CopyActionsTo(TStringList* dest) const;
    void AppendProposalText(TStringList* lines) const;
    void AppendReverseText(TStringList* lines) const;
    // The numbered marker on the first (polar) series of the chart;
    // chartOffsetDeg is the plane channel's rotation of the correction chart
    // against its base rotation, in whole degrees.
    void DrawPolar(TChart* chart, int selectedIndex, int chartOffsetDeg) const;

    const TStringList& Actions() const { return actions_; }
    const TStringList& ReverseActions() const { return reverseActions_; }

    double RefAngle = 0.0;
    bool FixedPositionOn = false;
    int FPFirstIndex = 0;
    double FPStartAngle = 0.0;
    int NumFP = 0;
    int CorrectionMode = 0;
    // 0: the measure adds unbalance at its angle, 1: it takes it away.
    int MassChangeMode = 0;
    bool UserChangedMag = false;
    bool UserChangedAngle = false;
    // Not owned; may be absent (values then shown unconverted, no unit).
    const CorrectionUnitsT* Units = nullptr;
    double AbsAngle = 0.0;
    double UserAngle = 0.0;
    double RelAngle = 0.0;
    double Radius = 0.0;
    double Unbalance = 0.0;
    double CorrectionUnbalance = 0.0;
    double CorrectionMass = 0.0;
    int Index = 0;
    int FPIndex = 0;
    int UserFP = 0;
    bool Finished = false;
    bool MassChangeKept = true;
    // The reverse text shows the radius (a test mass with a radius of its own).
    bool ShowRadius = false;

protected:
    // Copies the base fields a clone shares with its source.
    void CopyBaseTo(CorrectionT& copy) const;
    void ReadBaseSettings(ConfigIOT* config);
    void UpdateRelAngle();

    // Number texts in the display unit of a row, and the unit's name.
    UnicodeString Amp(int row, double value) const;
    UnicodeString Deg(int row, double value) const;
    UnicodeString Unit(int row) const;
    // "Masse hinzufügen" (true) or "Masse entfernen".
    static UnicodeString MassActionText(bool add);

    TStringList actions_;
    TStringList reverseActions_;
};

class CorrectionByMassT : public CorrectionT {
public:
    CorrectionByMassT() { CorrectionMode = 0; }

    void SetLimits(int massChangeMode, bool limitMass, double maxMass);

    std::unique_ptr<CorrectionT> Clone() const override;
    double GetMaxUnbalance() const override;
    void Calculate() override;
    void BuildActions() override;
    void BuildReverseActions() override;
    UnicodeString GetUserValueCaption() const override;
    void SetUserValue(double value) override;
    double GetUserValue() const override { return CorrectionMass; }
    int GetUserValueRow() const override { return 0; }
    void WriteSettings(TStringList* lines) override;
    void ReadSettings(ConfigIOT* config) override;

    bool LimitMass = false;
    double MaxMass = 0.0;
    double CalculatedMass = 0.0;
};

class CorrectionByRadialDrillingT : public CorrectionT {
public:
    CorrectionByRadialDrillingT() {
        CorrectionMode = 1;
        MassChangeMode = 1;
    }

    // Drill diameter limited to the rotor diameter, depth to the radius.
    void SetParameters(int maxNumDrillings, double maxDepth, double drillDia, double drillAngle,
                       double density);
    // Unbalance of one hole drilled to depth x (to the tip of its point).
    double HoleUnbalance(double x) const;

    std::unique_ptr<CorrectionT> Clone() const override;
    double GetMaxUnbalance() const override;
    void Calculate() override;
    void BuildActions() override;
    void BuildReverseActions() override;
    UnicodeString GetUserValueCaption() const override;
    void SetUserValue(double value) override;
    double GetUserValue() const override { return UserDepth; }
    int GetUserValueRow() const override { return 3; }
    void WriteSettings(TStringList* lines) override;
    void ReadSettings(ConfigIOT* config) override;

    int MaxNumDrillings = 1;
    double MaxDepth = 0.0;
    double DrillDia = 0.0;
    // Point angle of the drill.
    double DrillAngle = 2.0943951023931957;
    double Density = 7800.0;
    unsigned int NumDrillings = 0;
    double Depth = 0.0;
    double UserDepth = 0.0;
};

class CorrectionByMillingT : public CorrectionT {
public:
    CorrectionByMillingT() {
        CorrectionMode = 2;
        MassChangeMode = 1;
    }

    // Cutter diameter limited to the rotor diameter, depth to the radius.
    void SetParameters(double maxDepth, double millDia, double density);
    // Unbalance of a flat of depth x.
    double SegmentUnbalance(double x) const;

    std::unique_ptr<CorrectionT> Clone() const override;
    double GetMaxUnbalance() const override;
    void Calculate() override;
    void BuildActions() override;
    void BuildReverseActions() override;
    UnicodeString GetUserValueCaption() const override;
    void SetUserValue(double value) override;
    double GetUserValue() const override { return UserDepth; }
    int GetUserValueRow() const override { return 3; }
    void WriteSettings(TStringList* lines) override;
    void ReadSettings(ConfigIOT* config) override;

    double MaxDepth = 0.0;
    // Width of the flat along the axis (the cutter diameter).
    double MillDia = 0.0;
    double Density = 7800.0;
    double Depth = 0.0;
    double UserDepth = 0.0;
};

// One of two equal fixed masses turned symmetrically about RefAngle; the
// clone of the first is the second.
class CorrectionByConcentricFixedMassT : public CorrectionT {
public:
    CorrectionByConcentricFixedMassT() {
        CorrectionMode = 3;
        MassChangeMode = 0;
    }

    void SetParameters(double fixedMass, bool firstMass);

    std::unique_ptr<CorrectionT> Clone() const override;
    double GetMaxUnbalance() const override;
    void Calculate() override;
    void BuildActions() override;
    void BuildReverseActions() override;
    UnicodeString GetUserValueCaption() const override;
    bool HasUserValue() const override { return false; }
    void SetUserValue(double) override {}
    double GetUserValue() const override { return -1.0; }
    int GetUserValueRow() const override { return 11; }
    void WriteSettings(TStringList* lines) override;
    void ReadSettings(ConfigIOT* config) override;

    double FixedMass = 0.0;
    bool FirstMass = true;
};

class CorrectionByRadialFixedMassT : public CorrectionT {
public:
    CorrectionByRadialFixedMassT() { CorrectionMode = 4; }

    // Largest displacement limited to the radius.
    void SetParameters(int massChangeMode, double fixedMass, bool limitDisplacement,
                       double maxDisp);

    std::unique_ptr<CorrectionT> Clone() const override;
    double GetMaxUnbalance() const override;
    void Calculate() override;
    void BuildActions() override;
    void BuildReverseActions() override;
    UnicodeString GetUserValueCaption() const override;
    void SetUserValue(double value) override;
    double GetUserValue() const override { return UserDisplacement; }
    int GetUserValueRow() const override { return 3; }
    void WriteSettings(TStringList* lines) override;
    void ReadSettings(ConfigIOT* config) override;

    bool LimitDisplacement = false;
    double MaxDisp = 0.0;
    double FixedMass = 0.0;
    double Displacement = 0.0;
    double UserDisplacement = 0.0;
};

// Angle in [0, 2π]: the remainder after division by 2π when beyond a full
// turn, then a negative angle turned by 2π (exactly 2π stays).
double NormalizeCorrectionAngle(double angle);
