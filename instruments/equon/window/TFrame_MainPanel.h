// The base of the step panels in the window's work areas.
#pragma once

#include "Controls.h"

class ConfigIOT;
class RunStageT;
class RunT;
class TForm_Equon;
class TFrame_RunManager;
class TFrame_Unit;
class TStringList;

class TFrame_MainPanel : public TFrame {
public:
    // The window is the owner when none is given apart.
    explicit TFrame_MainPanel(TComponent* AOwner);
    TFrame_MainPanel(TComponent* AOwner, TForm_Equon* window);
    UnicodeString ClassName() const override { return "TFrame_MainPanel"; }

    virtual void Show() { SetVisible(true); }
    virtual void Hide() { SetVisible(false); }
    virtual void StateChanged() {}
    // The run's vibration measurement starts; the run settled its
    // measurement stage from the recorded data (after a measurement and on
    // reading a run file).
    virtual void MeasurementStarted() {}
    virtual void MeasurementStopped() {}
    virtual void Lock() {}
    virtual void Unlock() {}
    // Keeps the stage and the run that owns it.
    virtual void SetStage(RunStageT* stage);
    virtual void CaptionChanged() {}
    virtual void UpdateSettings() {}
    virtual void UnitsChanged() {}
    virtual void AngleConventionChanged(int) {}
    virtual void FixedPositionsOn(int) {}
    virtual void FixedPositionsOff(int) {}
    virtual void FixedPositionCountChanged(int, int) {}
    // The panel's keys in a run file behind the stage's prefix; the base
    // keeps none.
    virtual void GetConfiguration(TStringList*, const UnicodeString&) {}
    virtual void SetConfiguration(ConfigIOT*, const UnicodeString&) {}
    virtual void SetPlaneVisible(int, bool) {}

    // None of these is owned; any may be absent in a bare model test.
    TForm_Equon* EquonWindow = nullptr;
    TFrame_RunManager* RunManager = nullptr;
    TFrame_Unit* UnitFrame = nullptr;
    RunT* BoundRun = nullptr;
    // The stage the panel belongs to.
    RunStageT* Stage = nullptr;

    // The size a panel has before its work area aligns it.
    static constexpr int DefaultWidth = 616;
    static constexpr int DefaultHeight = 342;
    // The height the panel was laid out for, kept before its work area
    // aligns it: the setup area fits it.
    int LaidOutHeight = DefaultHeight;

protected:
    // The two planes' views, aligned left, share the panel's width half and
    // half, each at least `least` wide: no strip is left beside plane B.
    void SplitPlaneViews(TControl* a, TControl* b, int least);
};
