// The result stage of a balance run: its side panel with the verdict and the
// choice between finishing and continuing, its main panel and the result
// frame of a plane.
#pragma once

#include "Axishelper.h"
#include "TFrame_MainPanel.h"
#include "TFrame_SidePanel.h"

#include <memory>

class BalanceRunT;
class EquonChannel;
class TBitmap;
class TVectorPicture;
class TChart;
class TChartSeries;
class TForm_Equon;
class TFrame_Unit;
class TGroupBox;
class TLabel;
class TPanel;
class TPolarSeries;
class TRadioButton;
class TStatusBar;

// The result of one plane: the aim quantity in a polar chart against the
// tolerance circle, its magnitude and angle as text, and the magnitudes of
// the six result quantities in three status bars.
class TFrame_Result : public TFrame {
public:
    explicit TFrame_Result(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Result"; }

    // Binds the plane: colours and caption follow the channel.
    void SetChannel(EquonChannel* channel);
    void SetRun(BalanceRunT* run);
    void InitChart();
    void ShowTolerance();
    // The run's result; an uncertain one says so above the chart.
    void ShowPlaneResult();
    void ShowPlaneFailed();
    void SetAngleGrid();
    void SetAngleConvention();
    void ScaleChart();
    // The chart on white without the tolerance circle's fill, for reports;
    // drawing, when given, receives the same chart as vectors for printing.
    std::unique_ptr<TBitmap> GetChartBitmap(std::unique_ptr<TVectorPicture>* drawing = nullptr);

    void AxisSeriesGetCircleLabel(TPolarSeries* Sender, double Angle, int Index,
                                  UnicodeString& Text);

    TGroupBox* GroupBox = nullptr;
    TPanel* Panel_NumOutput = nullptr;
    TLabel* Label_Sign = nullptr;
    TPanel* Panel_Mag = nullptr;
    TPanel* Panel_Ang = nullptr;
    TLabel* Label_Angle = nullptr;
    TChart* Chart = nullptr;
    TPolarSeries* AxisSeries = nullptr;
    TPolarSeries* ToleranceSeries = nullptr;
    TPolarSeries* ResultSeries = nullptr;
    TPanel* Panel_Additional = nullptr;
    TLabel* Label1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    TStatusBar* StatusBar2 = nullptr;
    TStatusBar* StatusBar3 = nullptr;

    TForm_Equon* Window = nullptr;
    EquonChannel* Channel = nullptr;
    BalanceRunT* Run = nullptr;
    TFrame_Unit* Frame_Unit = nullptr;
    AxisConstraintsT RadiusConstraints;

private:
    int Plane() const;
    int Aim() const;
    double ToleranceRadius() const;
};

class TFrame_SidePanelBalanceResult : public TFrame_SidePanel {
public:
    TFrame_SidePanelBalanceResult(TComponent* AOwner, TForm_Equon* window);
    UnicodeString ClassName() const override { return "TFrame_SidePanelBalanceResult"; }

    void SetItem(ProcedureItemT* item) override;
    void CaptionChanged() override;
    // The base's state; then, once a done stage chose to finish, only the
    // first plane's correction summary stays and the report page comes up.
    void ApplyInputFinished() override;
    // "ContinueMeasurement" behind the stage's prefix, after the base's keys.
    void GetConfiguration(TStringList* lines, const UnicodeString& prefix) override;
    // The base's keys, then the choice (the current one as default); the
    // other button takes the opposite, then the verdict is shown again.
    void SetConfiguration(ConfigIOT* config, const UnicodeString& prefix) override;
    // The verdict of the bound run: failed, uncertain, within or beyond
    // tolerance, and the recommended choice while the stage is open.
    void ShowResult();

    TPanel* Panel_Header = nullptr;
    TPanel* Panel_Result = nullptr;
    TLabel* Label_Revert = nullptr;
    // Shown with an uncertain result: why it is uncertain.
    TLabel* Label_Uncertain = nullptr;
    TRadioButton* Button_Continue = nullptr;
    TRadioButton* Button_Finish = nullptr;

    TForm_Equon* Window = nullptr;
    BalanceRunT* Run = nullptr;

private:
    void SetEditButtonEnabled(bool enabled);
};

class TFrame_MainPanelBalanceResult : public TFrame_MainPanel {
public:
    TFrame_MainPanelBalanceResult(TComponent* AOwner, TForm_Equon* window);
    UnicodeString ClassName() const override { return "TFrame_MainPanelBalanceResult"; }

    void SetStage(RunStageT* stage) override;
    void SetPlaneVisible(int plane, bool visible) override;
    void AngleConventionChanged(int plane) override;
    void FixedPositionCountChanged(int plane, int count) override;
    void FixedPositionsOff(int plane) override;
    void UnitsChanged() override;
    void SetConfiguration(ConfigIOT* config, const UnicodeString& prefix) override;
    // Every plane in use shows its result, or "Fehler" when the run's
    // calculation failed.
    void RefreshPlanes();
    void RefreshTolerance(int plane);
    std::unique_ptr<TBitmap> GetPlaneChart(int plane,
                                           std::unique_ptr<TVectorPicture>* drawing = nullptr);
    // The view of plane 0 (A) or 1 (B); none for another plane.
    TFrame_Result* ViewOfPlane(int plane) const;

    TFrame_Result* Frame_Result1 = nullptr;
    TFrame_Result* Frame_Result2 = nullptr;

    TForm_Equon* Window = nullptr;
    BalanceRunT* Run = nullptr;
};
