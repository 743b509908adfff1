// Panels and evaluations of the oscilloscope that are not built yet: the x-y
// (orbit) panels, the decay and head-injury evaluations. They exist so the
// window and the channels can create, bind and call them; every operation
// does nothing and answers neutrally (no result, nothing valid, nothing
// drawn, no settings keys).
#pragma once

#include "Controls.h"
#include "StdCtrls.h"
#include "UnicodeString.h"

class ConfigIOT;
class OskelChannel;
class TCanvas;
class TCursorTool;
class TForm_Oskel;
class TStringList;

// An evaluation of one channel's complete records, switched on by the
// window's evaluation choice.
class OskelEvaluationT {
public:
    void Init(OskelChannel* owner) { channel = owner; }
    void SwitchOn() {}
    void SwitchOff() {}
    void Reset() {}
    void Evaluate() {}
    void ShowResults() {}
    void UpdateChart() {}
    void AllocateBuffer() {}
    void FreeBuffer() {}
    UnicodeString GetReportText() const { return UnicodeString(); }
    void GetConfiguration(TStringList* /*list*/, const UnicodeString& /*suffix*/) const {}
    void SetConfiguration(ConfigIOT& /*config*/, const UnicodeString& /*suffix*/) {}

    OskelChannel* channel = nullptr;
    bool active = false;
    bool valid = false;
};

// Decay time of the record's envelope.
class DecayT : public OskelEvaluationT {
public:
    void LayoutCurve() {}
};

// Head injury criterion of the record.
class HICT : public OskelEvaluationT {};

// Common ground of the window's panels: the owner is the window.
class OskelPanelFrame : public TFrame {
public:
    explicit OskelPanelFrame(TComponent* AOwner);
    UnicodeString ClassName() const override { return "OskelPanelFrame"; }
    TForm_Oskel* window = nullptr;
};

// Settings of the decay evaluation (the evaluation page).
class TFrame_Decay : public OskelPanelFrame {
public:
    using OskelPanelFrame::OskelPanelFrame;
    UnicodeString ClassName() const override { return "TFrame_Decay"; }
    void RefreshTree() {}
    void GetConfiguration(TStringList* /*list*/) const {}
    void SetConfiguration(ConfigIOT& /*config*/) {}
};

// Settings of the head injury criterion (the evaluation page).
class TFrame_HIC : public OskelPanelFrame {
public:
    using OskelPanelFrame::OskelPanelFrame;
    UnicodeString ClassName() const override { return "TFrame_HIC"; }
    void Localize() {}
    void GetConfiguration(TStringList* /*list*/) const {}
    void SetConfiguration(ConfigIOT& /*config*/) {}
};

// Base of the x-y panels bound to the X (channel 0) and Y (channel 1)
// channels.
class OskelOrbitFrame : public OskelPanelFrame {
public:
    using OskelPanelFrame::OskelPanelFrame;
    UnicodeString ClassName() const override { return "OskelOrbitFrame"; }
    void SetChannels(OskelChannel* x, OskelChannel* y);
    OskelChannel* xChannel = nullptr;
    OskelChannel* yChannel = nullptr;
};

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

// The x-y chart.
class TFrame_OrbitChart : public OskelOrbitFrame {
public:
    using OskelOrbitFrame::OskelOrbitFrame;
    UnicodeString ClassName() const override { return "TFrame_OrbitChart"; }
    void Clear() {}
    void Reset() {}
    void UpdateOrbit(bool /*full*/) {}
    void UpdateTriggerPoint() {}
    void PlaceTriggerImage(int /*axisIndex*/) {}
    void SetDigitalTrigger(bool /*on*/) {}
    void ApplyChannelColor(int /*axisIndex*/) {}
    void GetConfiguration(TStringList* /*list*/) const {}
    void SetConfiguration(ConfigIOT& /*config*/) {}
};

// Axis and zoom settings of x-y mode.
class TFrame_DisplaySettingsOrbit : public OskelPanelFrame {
public:
    using OskelPanelFrame::OskelPanelFrame;
    UnicodeString ClassName() const override { return "TFrame_DisplaySettingsOrbit"; }
    void FillScrollSteps() {}
    void GetConfiguration(TStringList* /*list*/) const {}
    void SetConfiguration(ConfigIOT& /*config*/) {}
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
