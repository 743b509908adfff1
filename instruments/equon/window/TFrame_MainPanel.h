// The base of the step panels in the window's work areas.
#pragma once

#include "Controls.h"

class ConfigIOT;
class RunStageT;
class TStringList;

class TFrame_MainPanel : public TFrame {
public:
    explicit TFrame_MainPanel(TComponent* AOwner) : TFrame(AOwner) {}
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
    virtual void SetStage(RunStageT* stage) { Stage = stage; }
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

    // The stage the panel belongs to; not owned.
    RunStageT* Stage = nullptr;
};
