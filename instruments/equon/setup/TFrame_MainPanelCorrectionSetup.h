// The mass-change panel of a check run: one correction display per plane,
// each leading to the other, bound to the stage the panel is given.
#pragma once

#include "TFrame_CorrectionPerRun.h"
#include "TFrame_MainPanel.h"

class BalanceRunT;
class ConfigIOT;
class TForm_Equon;
class TStringList;

class TFrame_MainPanelCorrectionSetup : public TFrame_MainPanel {
public:
    TFrame_MainPanelCorrectionSetup(TComponent* AOwner, TForm_Equon* window);
    UnicodeString ClassName() const override { return "TFrame_MainPanelCorrectionSetup"; }

    void SetStage(RunStageT* stage) override;
    void Lock() override;
    void Unlock() override;
    void UnitsChanged() override;
    void AngleConventionChanged(int plane) override;
    void FixedPositionsOn(int plane) override;
    void FixedPositionsOff(int plane) override;
    void FixedPositionCountChanged(int plane, int count) override;
    void SetPlaneVisible(int plane, bool visible) override;

    // Each measured plane's frame with the suffix "_Pl" and the plane.
    void GetConfiguration(TStringList* lines, const UnicodeString& prefix) override;
    // The same keys back; run files of version 1 add "_Ch" and the plane.
    void SetConfiguration(ConfigIOT* config, const UnicodeString& prefix) override;
    // Recalculates the plane's frame when the run measures the plane.
    void RefreshPlane(int plane);
    // The frame of a plane the run measures; none otherwise.
    TFrame_CorrectionPerRun* GetPlaneFrame(int plane) const;

    TFrame_CorrectionPerRun* Frame_CorrectionPerRun1 = nullptr;
    TFrame_CorrectionPerRun* Frame_CorrectionPerRun2 = nullptr;
    // Not owned.
    TForm_Equon* Window;
    BalanceRunT* Run = nullptr;

private:
    TFrame_CorrectionPerRun* FrameOf(int plane) const;
};
