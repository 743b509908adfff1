/*
 * Sets up polar diagrams and adjusts them afterwards. Axis and tolerance series both start from
 * the same circled base series and then change its look, so a change to the base reaches both. No
 * state is kept here between calls; it lives in the chart and series passed in.
 */
#include "PolarChartSetup.h"

#include "BalancerText.h"
#include "Chart.h"

void SetUpPolarChart(TChart* chart) {
    chart->SetAlign(alClient);
    chart->SetAllowPanning(0);
    chart->Zoom.Allow = false;
    chart->LeftAxis()->SetMinMax(0, 1);
    chart->LeftAxis()->SetVisible(false);
    chart->BottomAxis()->SetVisible(false);
}

TPolarSeries* AddPolarSeries(TComponent* owner, TChart* chart, const char* name) {
    auto* series = new TPolarSeries(owner);
    series->SetName(name);
    series->Circled = true;
    series->SetParentChart(chart);
    return series;
}

TPolarSeries* AddPolarAxisSeries(TComponent* owner, TChart* chart, const char* name) {
    auto* series = AddPolarSeries(owner, chart, name);
    series->LinePen.Visible = false;
    series->Pointer().Visible = false;
    series->CircleLabels = true;
    return series;
}

TPolarSeries* AddPolarToleranceSeries(TComponent* owner, TChart* chart, const char* name,
                                      int lineWidth) {
    auto* series = AddPolarSeries(owner, chart, name);
    series->SetSeriesColor(clGreen);
    series->LinePen.Color = clGreen;
    series->LinePen.Width = lineWidth;
    series->Pointer().Visible = false;
    series->Brush = TBrush{PolarToleranceFill, bsSolid};
    series->Transparency = 80;
    series->CloseCircle = true;
    return series;
}

void ResetToleranceSeries(TPolarSeries* tolerance) {
    // Without clearing first, a repeated call would append another 360 points to the old ones.
    tolerance->Clear();
    // Runs from 0 to 359, since 360 would fall on 0 again.
    for (int a = 0; a < 360; ++a)
        tolerance->AddPolar(a, 0);
}

void SetPolarAngleConvention(TPolarSeries* axis, std::initializer_list<TPolarSeries*> data,
                             double axisRotation, double displayRotation, bool clockwise) {
    // The axis series must not also be in data, or the loop would replace axisRotation with
    // displayRotation.
    axis->RotationAngle = axisRotation;
    axis->ClockWiseLabels = clockwise;
    for (TPolarSeries* s : data) {
        s->RotationAngle = displayRotation;
        s->ClockWiseLabels = clockwise;
    }
}

void ShowUncertainTitle(TChart* chart, bool uncertain) {
    chart->Title.Font.Size = 8;
    chart->Title.Font.Color = clRed;
    // The text is emptied as well as hidden, so no old warning stays in the title.
    chart->Title.Text =
        uncertain ? BalancerTr("Ebenen nicht unterscheidbar, Ergebnis unsicher") : UnicodeString();
    chart->Title.Visible = uncertain;
}
