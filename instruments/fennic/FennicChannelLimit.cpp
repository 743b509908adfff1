// The analyzer channel's limit curves: the check, the curve in the chart
// and its graphical editing, and copying the limit settings.
#include "FennicChannel.h"

#include "FennicForm.h"
#include "FennicFrameLimit.h"
#include "FennicKernels.h"

#include "Chart.h"
#include "ColorTabPageControl.h"
#include "ComCtrls.h"
#include "Inihelper.h"
#include "SysUtils.h"
#include "TreeList.h"

#include <algorithm>
#include <cmath>
#include <vector>

// ---- Set-up ----

void FennicChannel::SetupLimitFrames() {
    // While LimitSeries is set, a further call stops here, so the series, the drag tool, the tab
    // and the frames are made only once.
    if (Window == nullptr || LimitSeries != nullptr)
        return;
    TChart* chart = Window->Chart1;
    // The curve goes with the spectrum series it belongs to.
    TComponent* owner = SpectrumSeries != nullptr ? static_cast<TComponent*>(SpectrumSeries)
                                                  : static_cast<TComponent*>(Window);
    LimitSeries = new TLineSeries(owner);
    LimitSeries->SetParentChart(chart);
    LimitSeries->SetSeriesColor(Color);
    LimitSeries->LinePen.Width = 2;
    // Null points break the line: a switched-off row is a gap.
    LimitSeries->TreatNulls = tnDontPaint;
    LimitSeries->Pointer().Visible = false;
    if (ValueAxis != nullptr)
        LimitSeries->SetCustomVertAxis(ValueAxis);
    // This handler and the two on the drag tool capture this, so the channel must outlive both
    // objects or clear the handlers first.
    LimitSeries->OnClick = [this](TChartSeries*, int index, TMouseButton, TShiftState, int, int) {
        OnLimitSeriesClicked(index);
    };

    if (chart != nullptr) {
        DragTool = new TDragPointTool(chart);
        DragTool->SetParentChart(chart);
        DragTool->SetSeries(LimitSeries);
        // The tool starts inactive. OnLimitSeriesClicked switches it on and HideLimitCurve off
        // again.
        DragTool->SetActive(false);
        DragTool->OnDrag = [this](TDragPointTool*, int index) { OnLimitPointDragged(index); };
        DragTool->OnSelect = [this](TDragPointTool*, int index) { OnLimitPointSelected(index); };
    }

    if (Window->PageControl_Limits == nullptr)
        return;
    LimitsTab = Window->PageControl_Limits->AppendPage(&Color, true, true);
    // The number shown is one-based: index 0 gives the tab "1" and the frames Frame_LimitFyx_o1
    // and Frame_LimitFyx_f1.
    const UnicodeString caption = IntToStr(GetIndex() + 1);
    LimitsTab->SetCaption(caption);
    OrderLimitFrame = new TFrame_LimitFyx(Window, this);
    OrderLimitFrame->SetName("Frame_LimitFyx_o" + caption);
    OrderLimitFrame->SetParent(LimitsTab);
    OrderLimitFrame->SetAlign(alClient);
    // Both frames fill the same tab, so one of them has to be hidden. The frequency frame starts
    // as the current one.
    OrderLimitFrame->Hide();
    FrequencyLimitFrame = new TFrame_LimitFyx(Window, this);
    FrequencyLimitFrame->SetName("Frame_LimitFyx_f" + caption);
    FrequencyLimitFrame->SetParent(LimitsTab);
    FrequencyLimitFrame->SetAlign(alClient);
    CurrentLimitFrame = FrequencyLimitFrame;
}

void FennicChannel::InitLimitFrames() {
    if (OrderLimitFrame != nullptr)
        OrderLimitFrame->Init(true);
    if (FrequencyLimitFrame != nullptr)
        FrequencyLimitFrame->Init(false);
}

// ---- Check ----

void FennicChannel::CheckLimitCurve() {
    TFrame_LimitFyx* frame = CurrentLimitFrame;
    // Each early return leaves LimitViolated at its last value; only a check that really ran
    // changes it.
    if (frame == nullptr || !frame->LimitsOn || Window == nullptr || CurrentResult == nullptr ||
        !CurrentResult->Data)
        return;
    // The rows hold displayed values; the spectrum holds raw ones in Hz.
    const double scale = AmplitudeScale();
    // The scale is a divisor below. The negated comparison also catches NaN, for which scale > 0.0
    // is false.
    if (!(scale > 0.0) || !std::isfinite(scale))
        return;
    // With a factor of 1000, a row from 0.5 to 2 becomes a segment from 500 to 2000 Hz.
    const double toHz = Window->GetFrequencyUnitFactor();
    std::vector<LimitSegmentT> segments;
    for (const LimitRowT& row : frame->GetRows()) {
        if (row.on == 0)
            continue;
        double y1 = row.y1;
        double y2 = row.y2;
        // Levels go back to linear amplitudes before the scale is taken out: 20 dB becomes 10, and
        // with a scale of 2 the raw limit is 5.
        if (DBDisplay) {
            y1 = std::pow(10.0, y1 / 20.0);
            y2 = std::pow(10.0, y2 / 20.0);
        }
        LimitSegmentT segment;
        segment.x1 = static_cast<float>(row.x1 * toHz);
        segment.y1 = static_cast<float>(y1 / scale);
        segment.x2 = static_cast<float>(row.x2 * toHz);
        segment.y2 = static_cast<float>(y2 / scale);
        segments.push_back(segment);
    }
    if (segments.empty())
        return;
    // The first channel's axis decides for all: the others follow its scale.
    const FennicChannel* first = Window->GetChannel(0);
    // A line that is straight in dB is straight in the logarithm of the amplitude, so dB display
    // sets the flag whatever the axis is.
    const bool logarithmic = DBDisplay || (first != nullptr && first->ValueAxisLogarithmic());
    frame->LimitViolated = CheckLimitSegments(*CurrentResult->Data, segments, logarithmic);
}

// ---- Editing in the chart ----

void FennicChannel::OnLimitSeriesClicked(int pointIndex) {
    // Editing starts only while the limits page is the open settings page; a click on the curve at
    // other times changes nothing.
    if (Window == nullptr || Window->PageControl_Settings == nullptr ||
        Window->TabSheet_Limits == nullptr ||
        Window->PageControl_Settings->ActivePage() != Window->TabSheet_Limits)
        return;
    if (LimitSeries != nullptr)
        LimitSeries->Pointer().Visible = true;
    if (DragTool != nullptr)
        DragTool->SetActive(true);
    if (Window->PageControl_Limits != nullptr && LimitsTab != nullptr)
        Window->PageControl_Limits->SetActivePage(LimitsTab);
    OnLimitPointSelected(pointIndex);
}

// With three rows the points 0 to 5 give the rows 0, 1, 1, 2, 2 and 3: points 1 and 2 are the same
// place, and 3 is one past the last row. A negative index clears the selection with -1.
void FennicChannel::OnLimitPointSelected(int pointIndex) {
    // A point is the start of its row; the end of the last row has none.
    if (CurrentLimitFrame != nullptr)
        CurrentLimitFrame->SelectRow(pointIndex < 0 ? -1 : (pointIndex + 1) / 2);
}

// Points 2r and 2r + 1 are the start and end of row r. The dragged point is first limited, then
// written back to the series together with its twin, and last to the table, so that chart and rows
// stay equal.
void FennicChannel::OnLimitPointDragged(int pointIndex) {
    TChartSeries* series = LimitSeries;
    TFrame_LimitFyx* frame = CurrentLimitFrame;
    const int n = series != nullptr ? series->Count() : 0;
    const int a = pointIndex;
    if (a < 0 || a >= n || frame == nullptr || Window == nullptr)
        return;
    const int last = n - 1;
    // The end of a segment and the start of the next are one place.
    int twin = a;
    // With six points, 3 and 4 are twins. Points 0 and 5 have none and keep twin equal to a.
    if (a % 2 == 1 && a != last)
        twin = a + 1;
    else if (a % 2 == 0 && a != 0)
        twin = a - 1;
    const int previous = std::min(a, twin);
    const int next = std::max(a, twin);

    double x = std::max(series->XValue(a), 0.0);
    // The table takes no level its cells would refuse.
    double y = series->YValue(a);
    if (frame->cxCol_Limits_y1 != nullptr)
        y = frame->cxCol_Limits_y1->Clamp(y);
    // The neighbours bound the move so that no row gets a negative length: dragging point 3 of six
    // keeps x between points 2 and 5.
    if (previous > 0)
        x = std::max(x, series->XValue(previous - 1));
    if (next < last)
        x = std::min(x, series->XValue(next + 1));

    // With six points the loop levels 3, 4 and 5, the end of the row before and both ends of the
    // last row. With a single row it starts at 0 instead of -1.
    if (a == last) {
        // The last segment stays level and ends at the end of the range.
        for (int i = std::max(a - 2, 0); i <= a; ++i)
            series->SetYValue(i, y);
        series->SetXValue(a, frame->MaxAbscissa * Window->GetOrderFactor());
        const int r = a / 2;
        // A copy, so its x values still hold after SetRowStart. Only the level of the last row
        // changes here.
        const LimitRowT row = frame->GetRow(r);
        frame->SetRowStart(r, row.x1, y);
        frame->SetRowEnd(r, row.x2, y);
        // The segment before ends where the last one starts.
        if (r > 0)
            frame->SetRowEnd(r - 1, frame->GetRow(r - 1).x2, y);
        frame->SelectRow(r);
        return;
    }
    // Without a twin both indexes are equal and the same point is written twice.
    for (int i : {previous, next}) {
        series->SetXValue(i, x);
        series->SetYValue(i, y);
    }
    // Moving the start of the last row has to take its end along. A single row is covered too: for
    // point 0 of two, next + 1 is 1, the last point.
    const bool beforeLast = next + 1 == last;
    if (beforeLast)
        series->SetYValue(last, y);

    // r is the row that starts at the dragged place: points 3 and 4 both give 2, and row 1 ends
    // there. Point 0 gives 0, with no row before it.
    const int r = a % 2 == 1 ? a / 2 + 1 : a / 2;
    if (r < frame->RowCount()) {
        frame->SetRowStart(r, x, y);
        // The last row is level.
        if (beforeLast)
            frame->SetRowEnd(r, frame->GetRow(r).x2, y);
    }
    if (r > 0 && r - 1 < frame->RowCount())
        frame->SetRowEnd(r - 1, x, y);
    frame->SelectRow(r);
}

void FennicChannel::HideLimitEditingOnMiss(int x, int y) {
    if (LimitSeries != nullptr && LimitSeries->Clicked(x, y) == -1)
        HideLimitCurve();
}

void FennicChannel::HideLimitCurve() {
    // The tool must be off before the redraw, because DrawLimitCurve returns at once while it is
    // active.
    if (DragTool != nullptr)
        DragTool->SetActive(false);
    if (LimitSeries != nullptr)
        LimitSeries->Pointer().Visible = false;
    DrawLimitCurve();
}

// ---- Drawing ----

void FennicChannel::ShowLimitSeries(bool visible) {
    if (LimitSeries != nullptr)
        LimitSeries->SetActive(visible);
}

void FennicChannel::DrawLimitCurve() {
    TFrame_LimitFyx* frame = CurrentLimitFrame;
    // A redraw during editing would clear the points under the user's hand.
    if (frame == nullptr || LimitSeries == nullptr || !frame->LimitsOn ||
        (DragTool != nullptr && DragTool->Active()))
        return;
    LimitSeries->Clear();
    for (const LimitRowT& row : frame->GetRows()) {
        // A switched-off row still adds two points. The selecting and dragging code derives the
        // row from the point number, so leaving them out would shift the rows behind it.
        if (row.on != 0) {
            LimitSeries->AddXY(row.x1, row.y1);
            LimitSeries->AddXY(row.x2, row.y2);
        } else {
            LimitSeries->AddNullXY(row.x1, 0.0);
            LimitSeries->AddNullXY(row.x2, 0.0);
        }
    }
}

// ---- Copying ----

void FennicChannel::CopyLimitSettingsTo(FennicChannel* target) {
    if (target == nullptr || target == this || Window == nullptr || CurrentLimitFrame == nullptr ||
        target->CurrentLimitFrame == nullptr)
        return;
    // Only the base's own lines besides these: the reader takes the first
    // line of a key.
    TStringList lines;
    // The qualified call runs the base's version and keeps the window's own override, with its
    // further keys, out of the list.
    Window->TForm_VAZInstrument::GetConfiguration(&lines);
    CurrentLimitFrame->WriteConfig(&lines, UnicodeString());
    ConfigIOT reader(&lines);
    target->CurrentLimitFrame->ReadConfig(reader, UnicodeString());
    // The target's curve is redrawn from its new rows, unless its limits are off or it is being
    // edited.
    target->DrawLimitCurve();
}

// ---- Window ----

bool TForm_Fennic::AnyShownLimitFrame(bool (*test)(const TFrame_LimitFyx& frame)) const {
    // Channels that are not shown do not count. The test is a plain function pointer, so a lambda
    // passed here cannot capture anything.
    for (int i = 0; i < 4; ++i) {
        const FennicChannel* channel = GetChannel(i);
        if (channel != nullptr && channel->Shown && channel->CurrentLimitFrame != nullptr &&
            test(*channel->CurrentLimitFrame))
            return true;
    }
    return false;
}
