#include "FennicMarkers.h"

#include "Chart.h"

#include <algorithm>
#include <vector>

namespace {

// The series of a marker knows its marker, so that a marker placing its
// tags finds those the markers drawn before it on the chart have placed.
class MarkerSeriesT : public TFastLineSeries {
public:
    explicit MarkerSeriesT(FennicMarkerT* marker) : TFastLineSeries(nullptr), Marker(marker) {}
    FennicMarkerT* Marker;
};

} // namespace

FennicMarkerT::FennicMarkerT(TChart* chart)
    : Chart(chart), ownedSeries_(std::make_unique<MarkerSeriesT>(this)) {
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

std::vector<TRect> FennicMarkerT::PlacedTags() const {
    std::vector<TRect> tags;
    const TSeriesMarks& marks = *Series->Marks();
    if (!Series->Active() || !marks.Visible)
        return tags;
    for (int n = 0; n < Series->Count(); ++n) {
        const TMarksItem item = marks.ItemOf(n);
        if (item.Visible && item.Custom)
            tags.push_back(item.Bounds);
    }
    return tags;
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
    // The tags the markers drawn before this one placed in this drawing
    // (they are drawn series by series, each placing its own).
    std::vector<TRect> placed;
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        TChartSeries* other = Chart->Series(i);
        if (other == Series)
            break;
        if (auto* marker = dynamic_cast<MarkerSeriesT*>(other))
            for (const TRect& tag : marker->Marker->PlacedTags())
                if (tag.Right > plot.Left && tag.Left < plot.Right)
                    placed.push_back(tag);
    }
    for (int n = 0; n < Series->Count(); ++n) {
        TMarksItem& item = marks.Item(n);
        if (!item.Visible)
            continue;
        const int h = canvas.TextWidth(item.Text) + marks.MarginLeft + marks.MarginRight;
        const int xp = Series->CalcXPos(n);
        // A tag that would meet one placed before stands a row lower, below
        // it, as often as it takes; the first tags stay at the plot's top.
        const TRect box =
            MarkClearOf(TRect{xp - w / 2, plot.Top, xp - w / 2 + w, plot.Top + h}, placed, true);
        item.Custom = true;
        item.Bounds = box;
        item.ArrowFrom = TPoint{xp, axisY};
        item.ArrowTo = TPoint{xp, box.Bottom};
        item.Color = marks.Color;
        item.FontColor = marks.Font.Color;
        item.ShadowVisible = false;
        if (box.Right > plot.Left && box.Left < plot.Right)
            placed.push_back(box);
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
