// The measurement stage of a balance run: its main panel with the planes'
// vibration views.
#pragma once

#include "TFrame_MainPanel.h"

class TForm_Equon;
class TFrame_Vibration;

class TFrame_MainPanelBalanceMeasurement : public TFrame_MainPanel {
public:
    // Without a window (model tests of the runs alone) the views have no
    // channel.
    TFrame_MainPanelBalanceMeasurement(TComponent* AOwner, TForm_Equon* window);
    UnicodeString ClassName() const override { return "TFrame_MainPanelBalanceMeasurement"; }

    void Show() override;
    void SetStage(RunStageT* stage) override;
    void UpdateSettings() override;
    void SetPlaneVisible(int plane, bool visible) override;
    void AngleConventionChanged(int plane) override;
    void FixedPositionCountChanged(int plane, int count) override;
    void FixedPositionsOff(int plane) override;
    void UnitsChanged() override;
    void MeasurementStarted() override;
    void MeasurementStopped() override;
    void SetConfiguration(ConfigIOT* config, const UnicodeString& prefix) override;
    // Every channel's plane view shows the run's vibration again.
    void RefreshPlanes();
    void SetPlaneValue(int plane, int code);
    // The view of plane 0 (A) or 1 (B); none for another plane.
    TFrame_Vibration* View(int plane) const;

    TForm_Equon* Window = nullptr;
    TFrame_Vibration* Frame_Vibration1 = nullptr;
    TFrame_Vibration* Frame_Vibration2 = nullptr;
};
