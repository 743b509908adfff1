#include "FennicMarkers.h"

#include "Chart.h"

#include <algorithm>

FennicMarkerT::FennicMarkerT(TChart* chart)
    : Chart(chart), ownedSeries_(std::make_unique<TFastLineSeries>(nullptr)) {
    Series = ownedSeries_.get();
    if (chart != nullptr)
        chart->AddSeries(Series);
    Series->SetVertAxis(aLeftAxis);
    // Point n keeps label n (the series never sorts); the points themselves
    // are never drawn as a line.
    Series->LinePen.Visible = false;

    TSeriesMarks& marks = *Series->Marks();
    marks.Visible = false;
    marks.Angle = 90;
    marks.Style = smsLabel;
    marks.Arrow.Visible = true;
    marks.Arrow.Color = clBlack;
    marks.Arrow.Style = psDot;
    marks.ArrowLength = 150;
    marks.Color = clSilver;
    marks.Frame.Visible = false;
    marks.MarginTop = 0;
    marks.MarginBottom = 1;
    marks.MarginLeft = 3;
    marks.MarginRight = 3;
    marks.Clip = true;

    Series->OnAfterDrawValues = [this](TObject* sender) { PlaceLabels(sender); };
}

FennicMarkerT::~FennicMarkerT() = default;

void FennicMarkerT::SetArrowSolid(bool solid) {
    Series->Marks()->Arrow.Style = solid ? psSolid : psDot;
}

void FennicMarkerT::SetLabel(double x, const UnicodeString& text, int& n) {
    if (n < 0)
        n = 0;
    // The text is the mark's own, not the point's label: an axis would show
    // point labels in place of its values.
    if (n < Series->Count())
        Series->SetXValue(n, x);
    else
        n = Series->AddXY(x, -1.0);
    TMarksItem& item = Series->Marks()->Item(n);
    item.Text = text;
    item.Visible = true;
    ++n;
}

void FennicMarkerT::HideLabelsFrom(int n) {
    for (int i = std::max(0, n); i < Series->Count(); ++i)
        Series->Marks()->Item(i).Visible = false;
}

void FennicMarkerT::ShowLabels() {
    Series->Marks()->Visible = true;
    if (Chart != nullptr)
        Chart->Changed();
}

void FennicMarkerT::HideLabels() {
    Series->Marks()->Visible = false;
    if (Chart != nullptr)
        Chart->Changed();
}

void FennicMarkerT::SetLabelFontColor(TColor color) {
    Series->Marks()->Font.Color = color;
}

void FennicMarkerT::SetLabelBackColor(TColor color) {
    Series->Marks()->Color = color;
}

void FennicMarkerT::RepaintChart() {
    if (Chart == nullptr)
        return;
    Chart->Repaint();
    Chart->Repaint();
}

void FennicMarkerT::PlaceLabels(TObject* /*Sender*/) {
    TSeriesMarks& marks = *Series->Marks();
    if (!marks.Visible || Chart == nullptr)
        return;
    const TRect plot = Chart->ChartRect();
    TCanvas& canvas = *Chart->Canvas();
    const TFont saved = canvas.Font;
    canvas.Font = marks.Font;
    // The text runs upwards: the tag is one line wide and as high as the
    // text is long.
    const int w = canvas.TextHeight("0") + marks.MarginTop + marks.MarginBottom;
    TChartAxis* axis = Series->GetHorizAxis();
    const int axisY = axis ? axis->PosAxis() : plot.Bottom;
    for (int n = 0; n < Series->Count(); ++n) {
        TMarksItem& item = marks.Item(n);
        if (!item.Visible)
            continue;
        const int h = canvas.TextWidth(item.Text) + marks.MarginLeft + marks.MarginRight;
        const int xp = Series->CalcXPos(n);
        item.Custom = true;
        item.Bounds = TRect{xp - w / 2, plot.Top, xp - w / 2 + w, plot.Top + h};
        item.ArrowFrom = TPoint{xp, axisY};
        item.ArrowTo = TPoint{xp, plot.Top + h};
        item.Color = marks.Color;
        item.FontColor = marks.Font.Color;
        item.ShadowVisible = false;
    }
    canvas.Font = saved;
}

int FennicMarkerT::LabelCount() const {
    return Series->Count();
}

double FennicMarkerT::LabelX(int n) const {
    return Series->XValue(n);
}

UnicodeString FennicMarkerT::LabelText(int n) const {
    return Series->Marks()->ItemOf(n).Text;
}

bool FennicMarkerT::LabelVisible(int n) const {
    return n >= 0 && n < Series->Count() && Series->Marks()->Visible &&
           Series->Marks()->ItemOf(n).Visible;
}

TColor FennicMarkerT::LabelFontColor() const {
    return Series->Marks()->Font.Color;
}

TColor FennicMarkerT::LabelBackColor() const {
    return Series->Marks()->Color;
}
