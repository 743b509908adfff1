// The journey of one plane: the vibration or a result quantity of every run
// as a path of labelled points in a polar chart, from run to run.
#pragma once

#include "Axishelper.h"
#include "Controls.h"

class EquonChannel;
class TBitBtn;
class TChart;
class TForm_Equon;
class TFrame_Unit;
class TGroupBox;
class TPolarSeries;

class TFrame_Journey : public TFrame {
public:
    explicit TFrame_Journey(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Journey"; }

    void SetChannel(EquonChannel* channel);
    void InitChart();
    // Remembers the point and repaints; a number outside the points is
    // ignored.
    void SelectPoint(int n);
    void SetAngleConvention();
    void SetAngleGrid();
    // The tolerance circle while the journey shows the balance aim.
    void ShowTolerance();
    void Scale();
    // One point per run whose measurement is done, in run order.
    void Rebuild();

    void cxButton_ZoomInClick(TObject* Sender);
    void cxButton_ZoomOutClick(TObject* Sender);
    void ChartResize(TObject* Sender);
    void GroupBoxAlign(TObject* Sender);
    // Labels every point with its run's short caption in a framed box.
    void ChartAfterDraw(TObject* Sender);
    void AxisSeriesGetCircleLabel(TPolarSeries* Sender, double Angle, int Index,
                                  UnicodeString& Text);

    TGroupBox* GroupBox = nullptr;
    TChart* Chart = nullptr;
    TPolarSeries* AxisSeries = nullptr;
    TPolarSeries* ToleranceSeries = nullptr;
    TPolarSeries* ResultSeries = nullptr;
    TBitBtn* cxButton_ZoomIn = nullptr;
    TBitBtn* cxButton_ZoomOut = nullptr;

    TForm_Equon* Window = nullptr;
    EquonChannel* Channel = nullptr;
    TFrame_Unit* Frame_Unit = nullptr;
    AxisConstraintsT RadiusConstraints;
    double ZoomFactor = 1.0;
    double MaxRadius = 0.0;
    int SelectedPoint = -1;

private:
    int Plane() const;
    // The main parameter HistoryMeasurand: the quantity shown, coded as the
    // balance aim; -1 without a window.
    int Measurand() const;
    double ToleranceRadius() const;
};
