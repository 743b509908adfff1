// Signal, evaluation and cursor panels of x-y (orbit) mode.
#pragma once

#include "OskelPanelBase.h"

// Signal settings of x-y mode; in x-y mode the window moves the first two
// channels' input and gain choices into the X and Y groups and channel 1's
// measuring group and band limits into this panel.
class TFrame_SignalOrbit : public OskelOrbitFrame {
public:
    explicit TFrame_SignalOrbit(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_SignalOrbit"; }
    void CheckQuantities() {}
    void FollowMeasurand() {}
    void FollowBandLimits() {}
    void EnableFilterMode(bool /*on*/) {}
    bool IsSameQuantity() const { return true; }
    void GetConfiguration(TStringList* /*list*/) const {}
    void SetConfiguration(ConfigIOT& /*config*/) {}
    // Bandwidth of the tracking filter in Hz.
    double Bandwidth() const { return 1.0; }

    // 0 band limits, 1 order tracking.
    int filterMode = 0;
    // Order of the tracking filter's frequency to the speed.
    double orderRatio = 1.0;
    TGroupBox* GroupBox_Input1 = nullptr; // " X "
    TGroupBox* GroupBox_Input2 = nullptr; // " Y "
    TGroupBox* GroupBox_Filter = nullptr;
};

// Phase evaluation of x-y mode.
class TFrame_EvalOrbit : public OskelOrbitFrame {
public:
    explicit TFrame_EvalOrbit(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_EvalOrbit"; }
    void Localize() {}
    void ResetResults() {}
    void EvaluateIfEnabled() {}
    // Twelve results; -100 for any other count. Nothing is valid yet: zeros.
    int GetResults(double* results, int count) const;
    void PrintResults(TCanvas& /*canvas*/, int /*x*/, int /*y*/) const {}
    void ApplyResultColor() {}
    bool EllipseWanted() const { return false; }
    // The choice is not "Keine Auswertung".
    bool EvaluationChosen() const { return false; }
    void GetConfiguration(TStringList* /*list*/) const {}
    void SetConfiguration(ConfigIOT& /*config*/) {}

    // "Letztes Ergebnis halten" of x-y mode.
    TCheckBox* CheckBox_KeepEval = nullptr;
};

// Cursor read-outs of x-y mode.
class TFrame_CursorOrbit : public OskelOrbitFrame {
public:
    using OskelOrbitFrame::OskelOrbitFrame;
    UnicodeString ClassName() const override { return "TFrame_CursorOrbit"; }
    void UpdateReadouts() {}
    void CursorMoved(TCursorTool* /*tool*/) {}
    void GetConfiguration(TStringList* /*list*/) const {}
    void SetConfiguration(ConfigIOT& /*config*/) {}
};
