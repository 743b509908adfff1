// Cursor records, the waterfall's frequency lines and its spectrum cursor.
#include "Fennic3DWaterfallCursors.h"

#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"
#include "Fennic3DFrameChart.h"
#include "Fennic3DFrameCursor.h"

#include "Chart.h"
#include "Chart3D.h"
#include "VrExtra.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A pixel value as an int; values beyond any screen are held at a bound far
// outside it (no overflow on the conversion).
int ToPixel(double v) {
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9));
}

} // namespace

// ---------------------------------------------------------------- CursorDataT

CursorDataT::CursorDataT(TForm_Fennic3D* w) : window(w) {}

CursorDataT::~CursorDataT() {
    if (partner != nullptr && partner->partner == this)
        partner->partner = nullptr;
}

void CursorDataT::FindNearestIndex() {
    int count = 0;
    const TChartValueList* values = GetValueList(count);
    if (values == nullptr || count <= 0 || tool == nullptr)
        return;
    const double x = tool->XValue();
    double best = std::numeric_limits<double>::max();
    int i = 0;
    while (i < count) {
        const double d = std::fabs(values->Value(i) - x);
        if (!(d <= best))
            break;
        best = d;
        ++i;
    }
    int nearest = i - 1;
    if (nearest >= 1 && values->Value(nearest - 1) == values->Value(nearest))
        --nearest;
    if (nearest >= 0 && nearest < count) {
        index = nearest;
        indexDirty = false;
    }
}

void CursorDataT::SetActive(bool on) {
    active = on;
    if (tool != nullptr)
        tool->SetActive(on);
    if (spinner != nullptr)
        spinner->SetVisible(on);
}

void CursorDataT::OnMoved() {
    if (sync)
        SyncPartner();
}

const TChartValueList* CursorDataT::GetValueList(int& count) {
    count = 0;
    auto* channel =
        window != nullptr ? static_cast<Fennic3DChannel*>(window->GetChannel(0)) : nullptr;
    if (channel == nullptr || channel->SpectrumSeries == nullptr)
        return nullptr;
    count = channel->SpectrumSeries->Count();
    return channel->SpectrumSeries->XValues();
}

TChartAxis* CursorDataT::FrequencyAxis() const {
    if (tool == nullptr || tool->ParentChart() == nullptr)
        return nullptr;
    return tool->ParentChart()->BottomAxis();
}

double CursorDataT::X() const { return tool != nullptr ? tool->XValue() : 0.0; }

void CursorDataT::SetX(double x, bool notify) {
    if (tool == nullptr)
        return;
    indexDirty = true;
    if (TChartAxis* axis = FrequencyAxis()) {
        const double lo = std::min(axis->Minimum(), axis->Maximum());
        const double hi = std::max(axis->Minimum(), axis->Maximum());
        x = std::clamp(x, lo, hi);
    }
    tool->SetXValue(x);
    if (sync && notify)
        SyncPartner();
}

void CursorDataT::SyncPartner() {
    if (partner != nullptr)
        partner->SetX(X(), false);
}

int CursorDataT::GetIndex() {
    if (indexDirty)
        FindNearestIndex();
    return index;
}

void CursorDataT::StoreX() { storedX = X(); }

void CursorDataT::ScaleX(double factor) { SetX(storedX * factor, true); }

void CursorDataT::UpdatePixelPos() {
    if (TChartAxis* axis = FrequencyAxis())
        pixelPos = axis->CalcPosValue(X());
}

void CursorDataT::KeepVisible() {
    TChartAxis* axis = FrequencyAxis();
    if (axis == nullptr || tool == nullptr)
        return;
    const double x = X();
    if (x < axis->Minimum() || x > axis->Maximum())
        SetX(axis->CalcPosPoint(pixelPos), true);
}

// ---------------------------------------------------------------- FreqLineT

FreqLineT::FreqLineT(Fennic3DChannel* c, TPoint3DSeries* line, TCursorTool* t, TFrame_Chart* frame)
    : CursorDataT(c != nullptr ? c->Window : nullptr), channel(c), lineSeries(line),
      chartFrame(frame) {
    tool = t;
}

FreqLineT::~FreqLineT() = default;

TWaterFallSeries* FreqLineT::Waterfall() const {
    return chartFrame != nullptr ? chartFrame->Series : nullptr;
}

void FreqLineT::SetActive(bool on) {
    CursorDataT::SetActive(on);
    if (lineSeries == nullptr)
        return;
    lineSeries->SetActive(on);
    if (!on)
        lineSeries->Clear();
}

void FreqLineT::Reset() {
    if (lineSeries != nullptr)
        lineSeries->Clear();
}

const TChartValueList* FreqLineT::GetValueList(int& count) {
    count = 0;
    TWaterFallSeries* waterfall = Waterfall();
    if (waterfall == nullptr)
        return nullptr;
    count = std::max(0, std::min(waterfall->NumXValues, waterfall->Count()));
    return waterfall->XValues();
}

void FreqLineT::OnMoved() {
    if (!active || channel == nullptr || channel->History.Empty() || lineSeries == nullptr)
        return;
    CursorDataT::OnMoved();
    const int size = channel->History.Capacity();
    lineSeries->BeginUpdate();
    if (lineSeries->Count() > size)
        lineSeries->Delete(size, lineSeries->Count() - size);
    int n = 0;
    const int write = static_cast<int>(channel->History.WriteIndex());
    for (int i = write; i < size; ++i)
        AddRowPoint(i, n);
    for (int i = 0; i < write && i < size; ++i)
        AddRowPoint(i, n);
    lineSeries->EndUpdate();
    lineSeries->Repaint();
}

void FreqLineT::AddRowPoint(int historyIndex, int& pointCount) {
    TWaterFallSeries* waterfall = Waterfall();
    const FFTDataT* entry = channel != nullptr ? channel->History.Entry(historyIndex) : nullptr;
    if (entry == nullptr || !entry->filled || waterfall == nullptr || lineSeries == nullptr ||
        tool == nullptr)
        return;
    const int columns = waterfall->NumXValues;
    if (columns <= 0)
        return;
    const long long c =
        static_cast<long long>(GetIndex() % columns) + static_cast<long long>(historyIndex) * columns;
    if (c < 0 || c >= waterfall->Count())
        return;
    const int k = static_cast<int>(c);
    const double x = tool->XValue();
    const double y = waterfall->YValue(k);
    const double z = waterfall->ZValue(k);
    if (pointCount < lineSeries->Count()) {
        lineSeries->SetXValue(pointCount, x);
        lineSeries->SetYValue(pointCount, y);
        lineSeries->SetZValue(pointCount, z);
    } else {
        lineSeries->AddXYZ(x, y, z);
    }
    ++pointCount;
}

// ---------------------------------------------------------------- FFTCursorT

FFTCursorT::FFTCursorT(Fennic3DChannel* c, TFrame_Chart* frame) : channel(c), chartFrame(frame) {
    if (chartFrame != nullptr) {
        chart = chartFrame->Chart;
        series = chartFrame->Series;
        cursorFrame = chartFrame->cursorFrame;
    }
    ReadAxes();
    Reset();
}

TChartAxis* FFTCursorT::DepthAxis() const { return chart != nullptr ? chart->DepthAxis() : nullptr; }

void FFTCursorT::ReadAxes() {
    if (chartFrame == nullptr)
        return;
    if (chartFrame->frequencyAxis != nullptr)
        x = chartFrame->frequencyAxis->IEndPos();
    if (chartFrame->amplitudeAxis != nullptr) {
        yTop = chartFrame->amplitudeAxis->IStartPos();
        yBottom = yTop + chartFrame->amplitudeAxis->IAxisSize();
    }
}

void FFTCursorT::PublishSelection() const {
    if (channel != nullptr)
        channel->SpectrumCursorIndex = active ? historyIndex : -1;
}

void FFTCursorT::Reset() {
    depthValue = 0.0;
    time = 0.0;
    bandLow = 0.0;
    bandHigh = 0.0;
    row = 0;
    historyIndex = 0;
    placed = false;
    PublishSelection();
}

void FFTCursorT::SetActive(bool on) {
    active = on;
    PublishSelection();
    if (on)
        Draw(false);
    else if (chart != nullptr)
        chart->Invalidate();
}

void FFTCursorT::UpdateSelection() {
    TChartAxis* depth = DepthAxis();
    if (channel == nullptr || channel->History.Empty() || depth == nullptr)
        return;
    const int n = channel->History.Capacity();
    const int length = depth->IAxisSize();
    // The 2D view has no depth: nothing to select from.
    if (length <= 0)
        return;
    const int start = depth->IStartPos();
    const double minimum = depth->Minimum();
    const double maximum = depth->Maximum();
    row = static_cast<int>(std::floor(static_cast<double>(n) * (z - start) / length + 0.5));
    row = std::clamp(row, 0, n - 1);
    historyIndex = (static_cast<int>(channel->History.WriteIndex()) + row) % n;
    const FFTDataT* entry = channel->History.Entry(historyIndex);
    time = entry != nullptr ? entry->time : 0.0;
    depthValue = minimum + z * (maximum - minimum) / length;
    const double band = (maximum - minimum) * 1e-6;
    bandLow = time - band;
    bandHigh = time + band;
    placed = true;
    PublishSelection();
}

void FFTCursorT::Draw(bool keepPixel) {
    if (!active || chart == nullptr)
        return;
    ReadAxes();
    TChartAxis* depth = DepthAxis();
    if (depth == nullptr)
        return;
    if (!keepPixel && placed) {
        depth->AdjustMaxMin();
        z = depth->CalcPosValue(depthValue);
    }
    z = std::clamp(z, std::min(depth->IStartPos(), depth->IEndPos()),
                   std::max(depth->IStartPos(), depth->IEndPos()));
    TCanvas* canvas = chart->Canvas();
    canvas->Brush.Style = bsClear;
    canvas->Pen.Color = clLime;
    canvas->Pen.Style = psSolid;
    canvas->Pen.Width = 2;
    chart->LineWithZ(x, yTop, x, yBottom, z);
    canvas->Pen.Mode = pmCopy;
}

void FFTCursorT::MapToDepth(int& px, int& py, int& pz) const {
    if (chart == nullptr || chartFrame == nullptr || chartFrame->frequencyAxis == nullptr ||
        chartFrame->amplitudeAxis == nullptr)
        return;
    const double s = chart->View3DOptions.Zoom / 100.0;
    const double planeX = chartFrame->frequencyAxis->IEndPos();
    const double sx = px;
    const double sy = py;
    double y = 0.0;
    double depth = 0.0;
    // Whole degrees: a multiple of 180 has a sine of exactly 0, which the
    // floating-point sine would miss.
    const bool edgeOn = chart->View3DOptions.Rotation % 180 == 0;
    if (!edgeOn && chart->UnprojectOnPlaneX(sx, sy, planeX, y, depth)) {
        pz = ToPixel(depth);
        py = ToPixel(y);
    } else {
        // The plane through the frequency axis' end is seen edge on: the
        // line keeps its depth, and the amplitude is read on the plane of
        // that depth (seen face on); failing that, at the axis' start.
        pz = z;
        double ignored = 0.0;
        if (chart->UnprojectOnPlaneZ(sx, sy, z, ignored, y))
            py = ToPixel(y);
        else
            py = chartFrame->amplitudeAxis->IStartPos();
    }
    px = s != 0.0 ? ToPixel(planeX / s) : ToPixel(planeX);
}

bool FFTCursorT::HitTest(int px, int py) const {
    if (!active)
        return false;
    int mx = px;
    int my = py;
    int mz = z;
    MapToDepth(mx, my, mz);
    return mz >= z - tolerance && mz <= z + tolerance && my >= yTop - tolerance &&
           my <= yBottom + tolerance;
}

void FFTCursorT::MouseEvent(int kind, TMouseButton /*button*/, TShiftState /*shift*/, int px,
                            int py) {
    switch (kind) {
    case 0:
        dragging = HitTest(px, py);
        break;
    case 1:
        if (chart == nullptr)
            break;
        if (HitTest(px, py) || dragging) {
            chart->Cursor = crHSplit;
            chart->OriginalCursor = crHSplit;
            if (dragging) {
                chart->CancelMouse = true;
                MoveTo(px, py);
                Changed();
            }
        } else {
            chart->OriginalCursor = crDefault;
        }
        break;
    case 2:
        dragging = false;
        break;
    default:
        break;
    }
}

void FFTCursorT::MoveTo(int px, int py) {
    int mx = px;
    int my = py;
    int mz = z;
    MapToDepth(mx, my, mz);
    z = mz;
    Draw(true);
}

TFrame_Cursor3D_Fyx3D* FFTCursorT::Frame() const {
    if (cursorFrame != nullptr)
        return cursorFrame;
    if (chartFrame != nullptr && chartFrame->cursorFrame != nullptr)
        return chartFrame->cursorFrame;
    return channel != nullptr && channel->Window != nullptr ? channel->Window->cursor3DFrame
                                                            : nullptr;
}

void FFTCursorT::Changed() {
    UpdateSelection();
    if (TFrame_Cursor3D_Fyx3D* frame = Frame()) {
        frame->UpdateTexts();
        if (frame->partnerPanel != nullptr)
            frame->partnerPanel->UpdateTexts();
    }
    if (series != nullptr)
        series->Repaint();
    if (channel != nullptr)
        channel->UpdateSpectrumSeries();
}

void FFTCursorT::StepUp() { Step(+1); }

void FFTCursorT::StepDown() { Step(-1); }

void FFTCursorT::Step(int direction) {
    TChartAxis* depth = DepthAxis();
    if (channel == nullptr || channel->History.Empty() || depth == nullptr)
        return;
    const double n = channel->History.Capacity();
    const double length = depth->IAxisSize();
    const double span = depth->Maximum() - depth->Minimum();
    if (!(length > 0.0) || !(span > 0.0))
        return;
    const double offset = depthValue - depth->Minimum();
    double pixel = 0.0;
    if (direction > 0)
        pixel = std::min(length * std::ceil(n * (offset + span / length) / span) / n, length);
    else
        pixel = std::max(length * std::floor(n * (offset - span / length) / span) / n, 0.0);
    z = ToPixel(pixel) + depth->IStartPos();
    Draw(true);
    Changed();
}

bool FFTCursorT::ContainsTime(double t) const { return active && bandLow < t && t < bandHigh; }
