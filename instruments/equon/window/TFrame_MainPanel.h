// The base of the step panels in the window's work areas.
#pragma once

#include "Controls.h"

class RunStageT;

class TFrame_MainPanel : public TFrame {
public:
    explicit TFrame_MainPanel(TComponent* AOwner) : TFrame(AOwner) {}
    UnicodeString ClassName() const override { return "TFrame_MainPanel"; }

    virtual void Show() { SetVisible(true); }
    virtual void Hide() { SetVisible(false); }
    virtual void CaptionChanged() {}
    virtual void StateChanged() {}
    virtual void Lock() {}
    virtual void Unlock() {}
    virtual void UpdateSettings() {}
    virtual void UnitsChanged() {}
    virtual void SetStage(RunStageT* stage) { Stage = stage; }
    virtual void AngleConventionChanged(int) {}
    virtual void FixedPositionsOn(int) {}
    virtual void FixedPositionsOff(int) {}
    virtual void FixedPositionCountChanged(int, int) {}
    virtual void SetPlaneVisible(int, bool) {}

    // The stage the panel belongs to; not owned.
    RunStageT* Stage = nullptr;
};
