/*
 * Draws one channel against another as an orbit and handles the scaling, trigger markers and
 * settings around it. UpdateOrbit picks the samples to show, OrbitWalkerT reduces them to the
 * points that matter at the present zoom, and FillSeries writes these into a reused line series.
 * Zooming and scrolling go through one navigator per axis, whose callbacks redraw the orbit;
 * deferRedraw holds back the X redraw when both axes change, so the Y callback draws once for
 * both. The settings frame keeps no curve data and forwards its buttons to the chart. Window,
 * channels and helper frames are looked up late, through Bound and ChartOf, because they may not
 * exist when a frame is built.
 */
#include "OskelOrbitChart.h"

#include "ButtonGlyphs.h"
#include "Buttons.h"
#include "Chart.h"
#include "ExtCtrls.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelOrbitPanels.h"
#include "OskelSignalFrame.h"
#include "OskelTrigger.h"
#include "VAZEndpoint.h"
#include "VAZModule.h"
#include "Vr.h"
#include "ZoomGlyphs.h"

#include <algorithm>
#include <cmath>

using oskel::T;

namespace {

constexpr double kGridSteps[] = {0.001, 0.005, 0.01, 0.05, 0.1, 0.5, 1,
                                 5,     10,    50,   100,  500, 1000, 2000};
// Lower bound for the number of points FillSeries keeps, so that a short orbit does not shrink the
// series and force it to grow again.
constexpr int kMinSeriesPoints = 1000;
constexpr TColor kGrey = static_cast<TColor>(0x808080);

bool Ticked(const TCheckBox* box) {
    return box != nullptr && box->Checked();
}

} // namespace

// ------------------------------------------------------------------ walker

void OrbitWalkerT::Start(const float* xs, const float* ys, int n) {
    // The walker keeps the pointers and copies nothing, so both arrays must outlive the walk. The
    // window bounds and pixel sizes must be set before Start, because the first sample is tested
    // against them here.
    x = xs;
    y = ys;
    // Missing arrays or a length of zero or less give an empty walk: Step returns false at once.
    count = (xs != nullptr && ys != nullptr && n > 0) ? n : 0;
    // No sample index equals this value, so the first predecessor, which may be −1, is never taken
    // for a point already written.
    lastWritten = -100;
    skipped_ = false;
    previousInside = count > 0 && Inside(x[0], y[0]);
    // A first sample inside the window is delivered on its own. One outside is passed over and
    // serves only as the start of the segment to sample 1.
    next = previousInside ? 0 : 1;
    cx = cy = 0;
}

bool OrbitWalkerT::Inside(double px, double py) const {
    // The edges belong to the window, and a coordinate that is not a number fails the comparisons
    // and counts as outside.
    return px >= xMin && px <= xMax && py >= yMin && py <= yMax;
}

long long OrbitWalkerT::CellX(double px) const {
    // floor gives points left of the window their own negative cells, where a plain cast would
    // merge them into cell 0. With xMin = −100 and 0.5 units per pixel, 10.2 falls into cell 220.
    // xPixel must be above zero.
    return static_cast<long long>(std::floor((px - xMin) / xPixel));
}

long long OrbitWalkerT::CellY(double py) const {
    return static_cast<long long>(std::floor((py - yMin) / yPixel));
}

bool OrbitWalkerT::Step(StepT& step) {
    // Each call delivers the next one or two points of the line and drops the samples that would
    // not change the picture. Take x = 5, 20, 21, 22, 5 in a window from 0 to 10, with y inside:
    // the first call gives sample 0, the second gives sample 1 as the way out, 2 and 3 are
    // dropped, and the third gives 3 and 4 with a break before them.
    step = StepT{};
    while (next < count) {
        const int c = next++;
        const int p = c - 1;
        cx = x[c];
        cy = y[c];
        // A sample that is no number is never drawn; the line breaks there.
        if (!std::isfinite(cx) || !std::isfinite(cy)) {
            skipped_ = true;
            // Treating the gap as outside forces the next usable sample to be written and keeps it
            // out of the same-pixel test.
            previousInside = false;
            continue;
        }
        const bool inside = Inside(cx, cy);
        // Only a finite predecessor can form a segment; otherwise the zeros set below merely fill
        // the variables and are not used.
        const bool pValid = p >= 0 && std::isfinite(x[p]) && std::isfinite(y[p]);
        const double px = pValid ? x[p] : 0.0, py = pValid ? y[p] : 0.0;
        if (!previousInside && !inside) {
            // Two points beyond the same side cannot have the window between them, so their
            // segment is dropped. Points beyond different sides, such as right and above, may
            // cross a corner and are kept.
            const bool sameEdge = pValid && ((px > xMax && cx > xMax) || (px < xMin && cx < xMin) ||
                                             (py > yMax && cy > yMax) || (py < yMin && cy < yMin));
            if (sameEdge) {
                skipped_ = true;
                continue;
            }
            // The segment may cross the window. A gap before it breaks the
            // line, so that the last written point is not joined to p.
            if (pValid && p != lastWritten) {
                step.first = p;
                step.breakBefore = skipped_;
            }
            step.second = c;
        } else if (previousInside && !inside) {
            // The first point outside is still written, so that the line runs on to the window's
            // edge and does not end at the last sample inside.
            step.second = c;
        } else {
            // The last sample is exempt from thinning, so that the curve ends at the newest value.
            const bool last = c == count - 1;
            // A sample in the same pixel as its predecessor adds nothing visible. Dropped samples
            // share the cell of the last written point, so joining that point to the next one in
            // another cell is off by less than a pixel. No break is marked, since the line goes
            // on.
            if (previousInside && pValid && !last && CellX(cx) == CellX(px) &&
                CellY(cy) == CellY(py)) {
                previousInside = true;
                continue;
            }
            // On entry from outside, the predecessor is written first if it was not yet, so that
            // the line comes in from the edge. Samples dropped before it require a break.
            if (!previousInside && pValid && p != lastWritten) {
                step.first = p;
                step.breakBefore = skipped_;
            } else if (!previousInside) {
                step.breakBefore = skipped_;
            }
            step.second = c;
        }
        previousInside = inside;
        skipped_ = false;
        lastWritten = c;
        // A lone point is moved to first, so callers find −1 in second when there is no segment
        // start to write.
        if (step.first < 0) {
            step.first = step.second;
            step.second = -1;
        }
        return true;
    }
    return false;
}

// ------------------------------------------------------------- orbit chart

TFrame_OrbitChart::TFrame_OrbitChart(TComponent* AOwner) : OskelOrbitFrame(AOwner) {
    SetName("Frame_OrbitChart");
    SetBounds(0, 0, 507, 378);
    Chart1 = PlaceControl<TChart>(this, this, "Chart1", 0, 0, 507, 378);
    Chart1->SetAlign(alClient);
    Chart1->SetColor(clWhite);
    Chart1->MarginLeft = 40;
    Chart1->MarginRight = 20;
    Chart1->MarginTop = 20;
    Chart1->MarginBottom = 1;
    Chart1->Title.Visible = false;
    Chart1->Zoom.MouseButton = mbRight;
    Chart1->ScrollMouseButton = mbLeft;
    Chart1->SetAllowPanning(pmBoth);

    xAxis = Chart1->BottomAxis();
    xAxis->SetAxisValuesFormat("#0.###");
    xAxis->SetLabelsSeparation(50);
    xAxis->SetMinorTickCount(4);
    xAxis->Grid.Color = clSilver;
    xAxis->Grid.Style = psSolid;
    xAxis->MinorGrid.Color = static_cast<TColor>(0xE0E0E0);
    xAxis->MinorGrid.Visible = false;
    xAxis->Title().Caption = "v in mm/s";
    xAxis->SetMinMax(-1000.0, 1000.0);
    // The vertical scale is an axis of its own, to which both series are tied below; the chart's
    // standard left axis is hidden.
    yAxis = Chart1->CustomAxes()->Add();
    yAxis->SetMinorTickCount(4);
    yAxis->Grid.Style = psSolid;
    yAxis->Grid.Visible = true;
    yAxis->MinorGrid.Color = static_cast<TColor>(0xE0E0E0);
    yAxis->MinorGrid.Visible = false;
    yAxis->SetMinMax(0.0, 1.0);
    Chart1->LeftAxis()->SetVisible(false);
    Chart1->RightAxis()->SetVisible(false);
    Chart1->TopAxis()->SetVisible(false);

    Series1 = new TFastLineSeries(this);
    Series1->SetName("Series1");
    Chart1->AddSeries(Series1);
    Series1->SetCustomVertAxis(yAxis);
    // FillSeries marks breaks in the orbit with null points; this setting turns them into gaps.
    Series1->TreatNulls = tnDontPaint;
    Series1->LinePen.Width = 1;
    // The second series holds a single black square, the trigger point. It stays inactive until
    // UpdateTriggerPoint finds a valid sample.
    Series2 = new TLineSeries(this);
    Series2->SetName("Series2");
    Chart1->AddSeries(Series2);
    Series2->SetCustomVertAxis(yAxis);
    Series2->LinePen.Visible = false;
    Series2->Pointer().Visible = true;
    Series2->Pointer().Style = psRectangle;
    Series2->Pointer().Color = clBlack;
    Series2->SetSeriesColor(clBlack);
    Series2->SetActive(false);

    ChartTool_xArrows = new TAxisArrowTool(this);
    ChartTool_xArrows->SetName("ChartTool_xArrows");
    ChartTool_xArrows->SetParentChart(Chart1);
    ChartTool_xArrows->SetAxis(xAxis);
    ChartTool_xArrows->ScrollPercent = 50;
    ChartTool_yArrows = new TAxisArrowTool(this);
    ChartTool_yArrows->SetName("ChartTool_yArrows");
    ChartTool_yArrows->SetParentChart(Chart1);
    ChartTool_yArrows->SetAxis(yAxis);
    ChartTool_yArrows->ScrollPercent = 50;
    ChartTool_yArrows->ScrollInverted = true;
    // Builds a dotted helper line that is visible only while its trigger marker is dragged.
    auto lineTool = [this](const char* name, TChartAxis* axis, TColor colour) {
        auto* tool = new TColorLineTool(this);
        tool->SetName(name);
        tool->SetParentChart(Chart1);
        tool->SetAxis(axis);
        tool->Pen.Color = colour;
        tool->Pen.Style = psDot;
        tool->SetActive(false);
        return tool;
    };
    ChartTool_xTriggerLine = lineTool("ChartTool_xTriggerLine", xAxis, clBlue);
    ChartTool_yTriggerLine = lineTool("ChartTool_yTriggerLine", yAxis, clPurple);
    // Both cursors follow the orbit series and report movement to the same handler, which tells
    // them apart by the sender.
    auto cursorTool = [this](const char* name, TColor colour) {
        auto* tool = new TCursorTool(this);
        tool->SetName(name);
        tool->SetParentChart(Chart1);
        tool->Series = Series1;
        tool->Pen.Color = colour;
        tool->Style = cssScope;
        tool->ScopeSize = 5;
        tool->SetActive(false);
        tool->OnChange = [this](TCursorTool* s, int px, int py, double xv, double yv,
                                TChartSeries* series, int index) {
            ChartTool_CursorChange(s, px, py, xv, yv, series, index);
        };
        return tool;
    };
    ChartTool_Cursor1 = cursorTool("ChartTool_Cursor1", clTeal);
    ChartTool_Cursor2 = cursorTool("ChartTool_Cursor2", clFuchsia);

    VrBButton_xZoomIn = PlaceControl<VrBButton>(this, this, "VrBButton_xZoomIn", 440, 356, 16, 16);
    VrBButton_xZoomOut = PlaceControl<VrBButton>(this, this, "VrBButton_xZoomOut", 40, 356, 16, 16);
    VrBButton_yZoomIn = PlaceControl<VrBButton>(this, this, "VrBButton_yZoomIn", 2, 20, 16, 16);
    VrBButton_yZoomOut = PlaceControl<VrBButton>(this, this, "VrBButton_yZoomOut", 2, 330, 16, 16);
    SetZoomGlyphs(VrBButton_xZoomIn, VrBButton_xZoomOut);
    SetZoomGlyphs(VrBButton_yZoomIn, VrBButton_yZoomOut);
    Image_Trigger_X = PlaceControl<TImage>(this, this, "Image_Trigger_X", 250, 4, 11, 11);
    Image_Trigger_X->Cursor = crSizeWE;
    Image_Trigger_Y = PlaceControl<TImage>(this, this, "Image_Trigger_Y", 496, 150, 11, 11);
    Image_Trigger_Y->Cursor = crSizeNS;
    Image_Trigger_Y->SetVisible(false);
    Image_Trigger_X->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int px,
                                          int py) { Image_Trigger_XMouseDown(s, b, sh, px, py); };
    Image_Trigger_Y->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int px,
                                          int py) { Image_Trigger_YMouseDown(s, b, sh, px, py); };
    Image_Trigger_X->OnMouseMove = [this](TObject* s, TShiftState sh, int px, int py) {
        Image_Trigger_XMouseMove(s, sh, px, py);
    };
    Image_Trigger_Y->OnMouseMove = [this](TObject* s, TShiftState sh, int px, int py) {
        Image_Trigger_YMouseMove(s, sh, px, py);
    };
    Image_Trigger_X->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int px,
                                        int py) { Image_Trigger_XMouseUp(s, b, sh, px, py); };
    Image_Trigger_Y->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int px,
                                        int py) { Image_Trigger_YMouseUp(s, b, sh, px, py); };

    Chart1->OnAllowScroll = [this](TChartAxis* s, double& lo, double& hi, bool& allow) {
        Chart1AllowScroll(s, lo, hi, allow);
    };
    Chart1->OnScroll = [this](TObject* s) { Chart1Scroll(s); };
    Chart1->OnZoom = [this](TObject* s) { Chart1Zoom(s); };
    Chart1->OnDblClick = [this](TObject* s) { Chart1DblClick(s); };
    Chart1->OnAfterDraw = [this](TObject* s) { Chart1AfterDraw(s); };
    Chart1->OnBeforeDrawSeries = [this](TObject* s) { Chart1BeforeDrawSeries(s); };
    Chart1->OnResize = [this](TObject* s) { Chart1Resize(s); };
    OnResize = [this](TObject* s) { FrameResize(s); };

    gridSteps.assign(std::begin(kGridSteps), std::end(kGridSteps));
    // The constraints are given the address of gridSteps, so the list is filled first and has to
    // live as long as they do. One constraints object serves both navigators, which gives the two
    // axes the same limits.
    constraints = std::make_unique<AxisConstraintsT>(10, -10000.0, 10000.0, &gridSteps);
    xNavigator = std::make_unique<AxisNavigatorT>(xAxis, ChartTool_xArrows, nullptr,
                                                  VrBButton_xZoomIn, VrBButton_xZoomOut,
                                                  constraints.get(), Chart1, &xDataRange);
    yNavigator = std::make_unique<AxisNavigatorT>(yAxis, ChartTool_yArrows, nullptr,
                                                  VrBButton_yZoomIn, VrBButton_yZoomOut,
                                                  constraints.get(), Chart1, &yDataRange);
    xDataRange = AxisDataRangeT();
    yDataRange = AxisDataRangeT();
    zoomMode = 1;
    constraints->set_min_range(0.01);
    constraints->set_max_range(20000);
    constraints->set_free_grid();
    Series1->Clear();
    xNavigator->auto_scale(-100.0, 100.0);
    yNavigator->auto_scale(-100.0, 100.0);
    // The navigators' own events are switched on after the first scaling, with the axis limits
    // already in place.
    xNavigator->activate_std_events();
    yNavigator->activate_std_events();
    yNavigator->allow_scroll_zoom_with_mouse(true);
    yNavigator->update_visibility();
    // The callbacks are installed only now, so that the set-up scaling
    // draws nothing.
    xNavigator->after_change = &TFrame_OrbitChart::XAxisChanged;
    // The callbacks are static functions, and the context pointer is how they get back to this
    // frame.
    xNavigator->after_change_context = this;
    yNavigator->after_change = &TFrame_OrbitChart::YAxisChanged;
    yNavigator->after_change_context = this;
}

TFrame_OrbitChart::~TFrame_OrbitChart() {
    // The chart's events point at this frame.
    if (Chart1 != nullptr) {
        Chart1->OnAllowScroll = nullptr;
        Chart1->OnScroll = nullptr;
        Chart1->OnZoom = nullptr;
        Chart1->OnAfterDraw = nullptr;
        Chart1->OnBeforeDrawSeries = nullptr;
        Chart1->OnResize = nullptr;
    }
}

void TFrame_OrbitChart::SetChannels(OskelChannel* x, OskelChannel* y) {
    OskelOrbitFrame::SetChannels(x, y);
    // The window is taken from the X channel; without one, a window known from before is kept.
    if (x != nullptr && x->window != nullptr)
        window = x->window;
    Bind();
}

// Fills in what is still missing: channels that were not given default to numbers 0 and 1, while a
// pair set by SetChannels is kept. The helper frames are read afresh from the window each time.
// The pointers are borrowed, not owned.
void TFrame_OrbitChart::Bind() {
    if (window == nullptr)
        return;
    if (xChannel == nullptr)
        xChannel = window->GetChannel(0);
    if (yChannel == nullptr)
        yChannel = window->GetChannel(1);
    digitalChannel = window->digitalChannel.get();
    cursorFrame = window->cursorOrbitFrame;
    signalFrame = window->signalOrbitFrame;
}

// Tries Bind again as long as a partner is missing, so the order in which the window creates its
// frames does not matter. True promises the window and both channels only; cursorFrame,
// signalFrame and digitalChannel may still be null and need their own test.
bool TFrame_OrbitChart::Bound() {
    if (window == nullptr)
        return false;
    if (xChannel == nullptr || yChannel == nullptr || cursorFrame == nullptr ||
        signalFrame == nullptr || digitalChannel == nullptr)
        Bind();
    return xChannel != nullptr && yChannel != nullptr;
}

void TFrame_OrbitChart::Clear() {
    if (Bound()) {
        // Each stage runs for both channels before the next starts, so the display windows are
        // updated when neither channel holds records or a stream any longer.
        for (OskelChannel* c : {xChannel, yChannel})
            c->FreeRecords();
        for (OskelChannel* c : {xChannel, yChannel})
            c->ReleaseStream();
        for (OskelChannel* c : {xChannel, yChannel})
            c->UpdateDisplayWindowXY();
    }
    Series1->Clear();
    Series2->Clear();
}

void TFrame_OrbitChart::Reset() {
    Clear();
    // Sends the next incremental update to the start of the series instead of behind the old
    // points.
    writePosition = 0;
}

void TFrame_OrbitChart::UpdateOrbit(bool full) {
    // The autoscaling below changes the axes, whose callbacks call UpdateOrbit again; busy turns
    // that inner call into a no-op and so prevents endless recursion.
    if (busy || !Bound())
        return;
    busy = true;
    // Clears busy on every way out, including the early returns below.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{busy};

    TFrame_DisplaySettingsOrbit* settings = window->displaySettingsOrbitFrame;
    // With autoscaling locked on, the zoom mode used last is applied again before each drawing, so
    // that the points are thinned for the new axis limits.
    if (settings != nullptr && Ticked(settings->CheckBox_LockAutoscale)) {
        if (zoomMode == 0)
            ZoomEachAxis();
        else
            ZoomEqualScale();
    }
    OskelChannel* xc = xChannel;
    OskelChannel* yc = yChannel;
    if (yc->displayBuffer.empty())
        return;

    const TriggerChannelT* trigger = window->triggerChannel;
    const bool activity = trigger != nullptr && (trigger->found || trigger->collecting);
    int n = 0;
    int first = 0;
    int from = 0;
    // Free running without a trigger: the newest stream data are copied and the orbit is drawn
    // anew from the start of the series.
    if (window->triggerMode == 0 && !activity) {
        // Never pair a stale sample of one channel with a new one of the
        // other: only the pairs both channels copied are drawn.
        const int nx = xc->CopyStream();
        const int ny = yc->CopyStream();
        n = std::min(nx, ny);
    } else if (full) {
        // A full redraw needs trigger activity or a trigger that has just toggled; otherwise the
        // curve stays as it is.
        if (!activity && !(trigger != nullptr && trigger->toggled))
            return;
        // Normally the part of the record filled so far is drawn. A fill position of 0 with
        // finished records means that a record has just been completed, and its whole length is
        // taken.
        n = yc->fillPosition;
        if (n == 0 && yc->completeRecords > 0)
            n = yc->displayCount;
        // With one trigger per frame a finished record is shown in full from the display buffers
        // as they stand, without copying the latest samples over them.
        const bool oneTrigger = Ticked(window->CheckBox_OneTriggerPerFrame);
        if (oneTrigger && yc->completeRecords > 0)
            n = yc->displayCount;
        if (!oneTrigger) {
            xc->CopyLatest(0, n);
            yc->CopyLatest(0, n);
        }
    } else {
        // Incremental update: only the samples of this cycle are copied and added behind the
        // points written before. With 400 samples at the start of the cycle and 100 received,
        // samples 400 to 499 are drawn.
        n = yc->receivedThisCycle;
        if (n == 0)
            return;
        first = yc->fillAtCycleStart;
        xc->CopyLatest(first, n);
        yc->CopyLatest(first, n);
        from = writePosition;
    }
    // Never read beyond either display buffer.
    const int available = static_cast<int>(std::min(xc->displayBuffer.size(),
                                                    yc->displayBuffer.size()));
    // first is limited before n, because n depends on it: with 450 samples available, the range
    // from 400 of length 100 shrinks to 50.
    first = std::clamp(first, 0, available);
    n = std::clamp(n, 0, available - first);

    writePosition = from;
    FillSeries(xc->displayBuffer.data() + first, yc->displayBuffer.data() + first, n,
               xc->DisplayScale(), yc->DisplayScale());
    // Once the fill position is back at 0, the next incremental update overwrites the series from
    // its beginning.
    if (yc->fillPosition == 0)
        writePosition = 0;
    Chart1->Invalidate();
    if (Series1->Count() > 1)
        UpdateTriggerPoint();
}

// Writes n sample pairs into the series from writePosition on and leaves writePosition behind the
// last point. The samples stay unscaled during the walk; only points that are kept are multiplied
// by the scale factors.
void TFrame_OrbitChart::FillSeries(const float* xs, const float* ys, int n, double xScale,
                                   double yScale) {
    // The plot size read below gives the pixel grid for thinning, so the layout has to be current.
    Chart1->EnsureLayout();
    const double xMin = xAxis->Minimum(), xMax = xAxis->Maximum();
    const double yMin = yAxis->Minimum(), yMax = yAxis->Maximum();
    const int width = std::max(1, Chart1->ChartWidth());
    const int height = std::max(1, Chart1->ChartHeight());

    // Overwrites an existing point or appends one, so indices must come without gaps. The null
    // mark is cleared because the slot may have held a break in an earlier update.
    auto write = [this](int index, double x, double y) {
        if (index < Series1->Count()) {
            Series1->SetXValue(index, x);
            Series1->SetYValue(index, y);
            Series1->SetNull(index, false);
        } else {
            Series1->AddXY(x, y, "", clTeeColor);
        }
    };

    // The walk compares raw samples: the window is divided by the scale
    // factors (a negative factor swaps the ends).
    const bool scalable = std::isfinite(xScale) && std::isfinite(yScale) && xScale != 0.0 &&
                          yScale != 0.0;
    if (scalable && xs != nullptr && ys != nullptr && n > 0) {
        OrbitWalkerT walker;
        // An axis from −100 to 100 with a factor of −0.5 gives the ends 200 and −200; min and max
        // put them back in order as −200 and 200.
        walker.xMin = std::min(xMin / xScale, xMax / xScale);
        walker.xMax = std::max(xMin / xScale, xMax / xScale);
        walker.yMin = std::min(yMin / yScale, yMax / yScale);
        walker.yMax = std::max(yMin / yScale, yMax / yScale);
        walker.xPixel = (walker.xMax - walker.xMin) / width;
        walker.yPixel = (walker.yMax - walker.yMin) / height;
        // A window without extent would give cells of size zero; the walker divides by this value.
        if (!(walker.xPixel > 0))
            walker.xPixel = 1;
        if (!(walker.yPixel > 0))
            walker.yPixel = 1;
        walker.Start(xs, ys, n);
        OrbitWalkerT::StepT step;
        while (walker.Step(step)) {
            // The break is a copy of the last point marked as null, so it adds no stray
            // coordinates. At the start of the series there is nothing to separate.
            if (step.breakBefore && writePosition > 0) {
                const int last = writePosition - 1;
                write(writePosition, Series1->XValue(last), Series1->YValue(last));
                Series1->SetNull(writePosition, true);
                ++writePosition;
            }
            for (int k : {step.first, step.second}) {
                if (k < 0)
                    continue;
                write(writePosition, xs[k] * xScale, ys[k] * yScale);
                ++writePosition;
            }
        }
    }

    // Pad with copies of the last point and bound the length, so that the
    // storage is reused from update to update.
    const long long written = writePosition;
    const long long count = Series1->Count();
    // With 200 points written and 5000 stored, 1000 are kept: 800 become copies of the last point
    // and 4000 are deleted. With 2000 written, all 5000 are kept and 3000 are overwritten.
    const long long keep = std::min(std::max(3 * written, static_cast<long long>(kMinSeriesPoints)),
                                    count);
    // With nothing written the padding goes to a point below and left of the visible range, where
    // it cannot be seen.
    double fx = (xMin - 1) * 1.0, fy = (yMin - 1) * 1.0;
    if (written > 0) {
        fx = Series1->XValue(static_cast<int>(written - 1));
        fy = Series1->YValue(static_cast<int>(written - 1));
    }
    for (long long i = written; i < keep; ++i)
        write(static_cast<int>(i), fx, fy);
    if (keep < count)
        Series1->Delete(static_cast<int>(keep), static_cast<int>(count - keep));
}

// Marks the orbit point at which the digital trigger fired. The place is the pre-trigger length,
// shifted by what the stream endpoint reports for the filter's frequency; outside digital trigger
// mode the method does nothing.
void TFrame_OrbitChart::UpdateTriggerPoint() {
    if (!digitalTriggerMode || !Bound())
        return;
    const int pre = window->pretriggerSamples;
    if (xChannel->receivedThisCycle < pre)
        return;
    double f = 0.0;
    // In filter mode 1 the frequency follows the rotation: 25 Hz with an order ratio of 2 gives 50
    // Hz. In other modes it is the geometric mean of the band limits, so 10 and 1000 Hz give 100
    // Hz.
    if (signalFrame != nullptr && signalFrame->filterMode == 1) {
        if (digitalChannel != nullptr)
            f = digitalChannel->rotationFrequency * signalFrame->orderRatio;
    } else if (xChannel->signalFrame != nullptr) {
        f = std::sqrt(xChannel->signalFrame->Fmin() * xChannel->signalFrame->Fmax());
    }
    long long k = pre;
    // Without a usable frequency or endpoint the marker stays at the plain pre-trigger position.
    if (f > 0 && std::isfinite(f) && xChannel->streamEndpoint != nullptr) {
        const double s = xChannel->streamEndpoint->GetSampleShiftInPeriod(f);
        // A shift of 3.4 samples rounds to 3 and, less 1, moves the index by 2: from 100 to 102.
        if (std::isfinite(s))
            k += static_cast<long long>(std::trunc(s + 0.5)) - 1;
    }
    // The index must be valid in both display buffers and within the length shown, hence the
    // smallest of the three.
    const long long size = std::min<long long>(
        {xChannel->displayCount, static_cast<long long>(xChannel->displayBuffer.size()),
         static_cast<long long>(yChannel->displayBuffer.size())});
    if (k < 0 || k >= size) {
        Series2->SetActive(false);
        return;
    }
    const double px = xChannel->displayBuffer[k] * xChannel->DisplayScale();
    const double py = yChannel->displayBuffer[k] * yChannel->DisplayScale();
    Series2->SetActive(true);
    // One point is created and then moved, so the series never holds more than this marker.
    if (Series2->Count() == 0) {
        Series2->AddXY(px, py);
    } else {
        Series2->SetXValue(0, px);
        Series2->SetYValue(0, py);
    }
    Chart1->Invalidate();
}

bool TFrame_OrbitChart::TriggersOn(OskelChannel* channel) const {
    // The null test matters: without it a missing channel would match a window that has no trigger
    // channel. The cast brings both pointers to the same type for the comparison.
    return window != nullptr && channel != nullptr &&
           window->triggerChannel == static_cast<TriggerChannelT*>(channel);
}

// Puts the trigger marker at the level set in the window, for axis 0 along the X axis and for axis
// 1 along the Y axis, and hides the other marker, as only one channel triggers at a time.
void TFrame_OrbitChart::PlaceTriggerImage(int axisIndex) {
    if (!Bound() || axisIndex < 0 || axisIndex > 1)
        return;
    double level = 0.0;
    if (window->VrNumEdit_TriggerLevel != nullptr)
        level = window->VrNumEdit_TriggerLevel->Value();
    // Without the radio button the slope counts as falling.
    const int falling = (window->RadioButton_Rising != nullptr && window->RadioButton_Rising->Checked())
                            ? 0
                            : 1;
    OskelChannel* channel = axisIndex == 0 ? xChannel : yChannel;
    const TBitmap* picture =
        channel->markerImages ? channel->markerImages->Get(axisIndex == 0 ? 1 : 0, falling)
                              : nullptr;
    Chart1->EnsureLayout();
    TImage* image = axisIndex == 0 ? Image_Trigger_X : Image_Trigger_Y;
    if (picture != nullptr)
        image->Picture.Assign(*picture);
    if (axisIndex == 1) {
        int top = 0;
        // A level outside the visible range pins the marker to the nearer end. Screen coordinates
        // grow downwards, so a level above the maximum belongs at 0.
        if (level > yAxis->Maximum())
            top = 0;
        else if (level < yAxis->Minimum())
            top = Chart1->Height() - image->Height();
        else
            top = yAxis->CalcPosValue(level) - image->Height() / 2;
        image->SetTop(top);
        image->SetLeft(ClientWidth() - image->Width());
        Image_Trigger_X->SetVisible(false);
    } else {
        int left = 0;
        if (level > xAxis->Maximum())
            left = Chart1->Width() - image->Width();
        else if (level < xAxis->Minimum())
            left = 0;
        else
            left = xAxis->CalcPosValue(level) - image->Width() / 2;
        image->SetLeft(left);
        Image_Trigger_Y->SetVisible(false);
    }
    // In digital trigger mode there is no level to drag, so the marker is placed but stays hidden.
    image->SetVisible(!digitalTriggerMode);
    image->Repaint();
}

// Finds the smallest and largest displayed value of a channel in axis units. False means there is
// no range to scale to, but for a channel with constant samples lo and hi are set all the same,
// and ZoomEqualScale relies on that. Without data they are left untouched.
bool TFrame_OrbitChart::ScaledRange(OskelChannel* channel, double& lo, double& hi) {
    if (channel == nullptr || channel->records.empty())
        return false;
    // displayCount may be larger than the buffer, so the smaller of the two bounds the search.
    const int n = std::min<int>(channel->displayCount,
                                static_cast<int>(channel->displayBuffer.size()));
    if (n <= 0)
        return false;
    const auto [mn, mx] = std::minmax_element(channel->displayBuffer.begin(),
                                              channel->displayBuffer.begin() + n);
    const double scale = channel->DisplayScale();
    lo = *mn * scale;
    hi = *mx * scale;
    return std::isfinite(lo) && std::isfinite(hi) && lo != hi;
}

namespace {

void ScaleAxis(AxisNavigatorT& navigator, AxisDataRangeT& range, double lo, double hi) {
    range.set_minmax(lo, hi);
    // An invalid range leaves the axis as it is; the margin is added only after this test.
    if (!range.valid)
        return;
    range.add_margin();
    navigator.auto_scale(&range);
}

} // namespace

void TFrame_OrbitChart::AutoScaleX() {
    double lo = 0, hi = 0;
    if (ScaledRange(xChannel, lo, hi))
        ScaleAxis(*xNavigator, xDataRange, lo, hi);
}

void TFrame_OrbitChart::AutoScaleY() {
    double lo = 0, hi = 0;
    if (ScaledRange(yChannel, lo, hi))
        ScaleAxis(*yNavigator, yDataRange, lo, hi);
}

void TFrame_OrbitChart::ZoomEachAxis() {
    // Remembered so that locked autoscaling in UpdateOrbit repeats this kind of zoom.
    zoomMode = 0;
    // X is scaled first with its redraw held back; the change of Y then redraws once for both
    // axes. The order of the two calls must therefore stay.
    deferRedraw = true;
    AutoScaleX();
    AutoScaleY();
    deferRedraw = false;
}

void TFrame_OrbitChart::ZoomEqualScale() {
    // The mode is stored before the data are checked, so a choice made without records takes
    // effect when data arrive.
    zoomMode = 1;
    double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
    const bool hasX = xChannel != nullptr && !xChannel->records.empty();
    const bool hasY = yChannel != nullptr && !yChannel->records.empty();
    if (!hasX || !hasY)
        return;
    // A channel whose samples are all equal still takes part with its value.
    auto range = [](OskelChannel* c, double& lo, double& hi) {
        if (ScaledRange(c, lo, hi))
            return true;
        // Reached when ScaledRange returned false: finite limits and existing samples show that
        // the channel was merely constant.
        return std::isfinite(lo) && std::isfinite(hi) && c->displayCount > 0 &&
               !c->displayBuffer.empty();
    };
    if (!range(xChannel, xlo, xhi) || !range(yChannel, ylo, yhi))
        return;
    // Both axes get the range that covers both channels: X from −3 to 2 and Y from −1 to 5 give −3
    // to 5 on each.
    const double lo = std::min(xlo, ylo), hi = std::max(xhi, yhi);
    // Two channels constant at the same value leave no range to show, and the axes stay unchanged.
    if (lo == hi)
        return;
    xDataRange.set_minmax(lo, hi);
    yDataRange.set_minmax(lo, hi);
    if (!xDataRange.valid || !yDataRange.valid)
        return;
    xDataRange.add_margin();
    yDataRange.add_margin();
    deferRedraw = true;
    xNavigator->auto_scale(&xDataRange);
    yNavigator->auto_scale(&yDataRange);
    deferRedraw = false;
}

void TFrame_OrbitChart::ZoomIn() {
    // As in the other operations on both axes, X goes first without a redraw and the Y callback
    // draws the result.
    deferRedraw = true;
    xNavigator->zoom_in();
    yNavigator->zoom_in();
    deferRedraw = false;
}

void TFrame_OrbitChart::ZoomOut() {
    deferRedraw = true;
    xNavigator->zoom_out();
    yNavigator->zoom_out();
    deferRedraw = false;
}

void TFrame_OrbitChart::ScrollXDown() {
    xNavigator->scroll_down();
}

void TFrame_OrbitChart::ScrollXUp() {
    xNavigator->scroll_up();
}

void TFrame_OrbitChart::ScrollYUp() {
    yNavigator->scroll_up();
}

void TFrame_OrbitChart::ScrollYDown() {
    yNavigator->scroll_down();
}

void TFrame_OrbitChart::Center() {
    deferRedraw = true;
    xNavigator->center_data(0.0);
    yNavigator->center_data(0.0);
    deferRedraw = false;
}

void TFrame_OrbitChart::SetFineGrid(bool on) {
    // The grid needs no new points, so a repaint is enough here and UpdateOrbit is not called.
    xAxis->MinorGrid.Visible = on;
    yAxis->MinorGrid.Visible = on;
    Chart1->Invalidate();
}

void TFrame_OrbitChart::PolarGridOn() {
    polarGrid = true;
    Chart1->Invalidate();
}

void TFrame_OrbitChart::PolarGridOff() {
    polarGrid = false;
    Chart1->Invalidate();
}

// Colours an axis, its labels and its zoom buttons like the channel it shows, so that the
// assignment can be seen at the chart.
void TFrame_OrbitChart::ApplyChannelColor(int axisIndex) {
    if (!Bound() || axisIndex < 0 || axisIndex > 1)
        return;
    OskelChannel* channel = axisIndex == 0 ? xChannel : yChannel;
    TChartAxis* axis = axisIndex == 0 ? xAxis : yAxis;
    const TColor colour = channel->colour;
    axis->AxisPen.Color = colour;
    axis->LabelsFont().Color = colour;
    VAzBitmapButton* in = axisIndex == 0 ? VrBButton_xZoomIn : VrBButton_yZoomIn;
    VAzBitmapButton* out = axisIndex == 0 ? VrBButton_xZoomOut : VrBButton_yZoomOut;
    FillGlyphArea(in, 9, 4, colour);
    FillGlyphArea(out, 9, 4, colour);
    // The orbit belongs to both channels but can have one colour only; it takes that of the Y
    // channel.
    if (axisIndex == 1)
        Series1->SetSeriesColor(colour);
    Chart1->Invalidate();
}

void TFrame_OrbitChart::SetDigitalTrigger(bool on) {
    digitalTriggerMode = on;
    // A draggable level marker appears only on the axis whose channel is the trigger source, and
    // on neither in digital mode.
    Image_Trigger_X->SetVisible(!on && TriggersOn(xChannel));
    Image_Trigger_Y->SetVisible(!on && TriggersOn(yChannel));
    // The sample marker belongs to digital mode. Switching that mode on does not show it yet;
    // UpdateTriggerPoint does so once a sample is found.
    if (!on)
        Series2->SetActive(false);
}

void TFrame_OrbitChart::KeepCursorInView(TCursorTool* tool) {
    if (tool == nullptr)
        return;
    const double xMin = xAxis->Minimum(), xMax = xAxis->Maximum();
    const double yMin = yAxis->Minimum(), yMax = yAxis->Maximum();
    // Each coordinate is corrected by itself: on axes from 0 to 10 a cursor at 12 and 3 moves to 5
    // and 3.
    if (tool->XValue() < xMin || tool->XValue() > xMax)
        tool->SetXValue(xMin + (xMax - xMin) * 0.5);
    if (tool->YValue() < yMin || tool->YValue() > yMax)
        tool->SetYValue(yMin + (yMax - yMin) * 0.5);
}

void TFrame_OrbitChart::GetConfiguration(TStringList* list) const {
    if (list == nullptr)
        return;
    list->Add("xyXMin=" + FloatToStr(xAxis->Minimum()));
    list->Add("xyXMax=" + FloatToStr(xAxis->Maximum()));
    list->Add("xyYMin=" + FloatToStr(yAxis->Minimum()));
    list->Add("xyYMax=" + FloatToStr(yAxis->Maximum()));
    list->Add("xyZoomMode=" + IntToStr(zoomMode));
}

void TFrame_OrbitChart::SetConfiguration(ConfigIOT& config) {
    // Missing entries fall back to the limits of the constraints, which opens the axis to its
    // widest range and does not keep the present one.
    const double xlo = config.Read("xyXMin", constraints->min);
    const double xhi = config.Read("xyXMax", constraints->max);
    const double ylo = config.Read("xyYMin", constraints->min);
    const double yhi = config.Read("xyYMax", constraints->max);
    const int mode = config.Read("xyZoomMode", zoomMode);
    // Any stored number other than the two known modes is ignored.
    zoomMode = (mode == 0 || mode == 1) ? mode : zoomMode;
    deferRedraw = true;
    // Reversed, empty or non-finite limits are dropped, and that axis keeps its range. Each axis
    // is judged separately.
    if (std::isfinite(xlo) && std::isfinite(xhi) && xlo < xhi)
        xNavigator->auto_scale(xlo, xhi);
    if (std::isfinite(ylo) && std::isfinite(yhi) && ylo < yhi)
        yNavigator->auto_scale(ylo, yhi);
    deferRedraw = false;
}

// ---------------------------------------------------------- axis changes

void TFrame_OrbitChart::XAxisChanged(void* frame) {
    auto* self = static_cast<TFrame_OrbitChart*>(frame);
    if (self == nullptr || !self->Bound())
        return;
    // The marker is moved even if the redraw is held back, because its position depends on the new
    // limits at once.
    if (self->TriggersOn(self->xChannel))
        self->PlaceTriggerImage(0);
    if (self->deferRedraw)
        return;
    self->UpdateOrbit(true);
    if (self->cursorFrame != nullptr)
        self->cursorFrame->UpdateReadouts();
}

void TFrame_OrbitChart::YAxisChanged(void* frame) {
    auto* self = static_cast<TFrame_OrbitChart*>(frame);
    if (self == nullptr || !self->Bound())
        return;
    if (self->TriggersOn(self->yChannel))
        self->PlaceTriggerImage(1);
    // The Y axis changes last in an operation on both: it redraws once.
    self->UpdateOrbit(true);
    // The cursor readouts come after the orbit, so they are updated with the newly written points
    // in place.
    if (self->cursorFrame != nullptr)
        self->cursorFrame->UpdateReadouts();
    // The Y change ends a joint operation, so the hold on X redraws is lifted here as well as by
    // the caller.
    self->deferRedraw = false;
}

void TFrame_OrbitChart::Chart1AllowScroll(TChartAxis* Sender, double& AMin, double& AMax,
                                          bool& AllowScroll) {
    if (Sender == xAxis) {
        xNavigator->allow_scroll(Sender, AMin, AMax, AllowScroll);
        // The permission is kept until Chart1Scroll, which is not told itself which axis was
        // moved.
        xScrollAllowed = AllowScroll;
    } else if (Sender == yAxis) {
        yNavigator->allow_scroll(Sender, AMin, AMax, AllowScroll);
        yScrollAllowed = AllowScroll;
    }
}

void TFrame_OrbitChart::Chart1Scroll(TObject*) {
    // A redraw on X is held back only if Y will follow. If X moves alone, the flag stays false and
    // the X callback draws; otherwise the curve would not follow the scroll.
    deferRedraw = yScrollAllowed;
    if (xScrollAllowed)
        xNavigator->mouse_scroll();
    else if (yScrollAllowed)
        yNavigator->mouse_scroll();
    // A Y scroll redraws through its own callback.
    if (xScrollAllowed && yScrollAllowed)
        yNavigator->mouse_scroll();
    // Used up, so that a later scroll of one axis does not move the other along with it.
    xScrollAllowed = yScrollAllowed = false;
    deferRedraw = false;
}

void TFrame_OrbitChart::Chart1DblClick(TObject*) {
    const TPoint p = Chart1->MouseDownPoint();
    // A double click on an axis scales that axis alone; a click elsewhere changes nothing.
    // zoomMode is not touched.
    if (xNavigator->is_on_axis(p, false))
        AutoScaleX();
    else if (yNavigator->is_on_axis(p, false))
        AutoScaleY();
}

void TFrame_OrbitChart::Chart1Zoom(TObject*) {
    // The chart already set both axes to the dragged rectangle.
    const double ylo = yAxis->Minimum(), yhi = yAxis->Maximum();
    deferRedraw = true;
    xNavigator->mouse_zoom();
    yNavigator->auto_scale(ylo, yhi);
    deferRedraw = false;
}

void TFrame_OrbitChart::ChartTool_CursorChange(TCursorTool* Sender, int, int, double, double,
                                               TChartSeries*, int) {
    if (cursorFrame != nullptr)
        cursorFrame->CursorMoved(Sender);
}

void TFrame_OrbitChart::Chart1AfterDraw(TObject*) {
    if (!Bound() || cursorFrame == nullptr)
        return;
    // The cursor frames choose their style from the visible window.
    cursorFrame->ChartDrawn(xAxis->Minimum(), xAxis->Maximum(), yAxis->Minimum(),
                            yAxis->Maximum());
}

void TFrame_OrbitChart::Chart1BeforeDrawSeries(TObject*) {
    // Drawn before the series, so the orbit lies on top of the circles.
    DrawPolarGrid(*Chart1->Canvas());
}

void TFrame_OrbitChart::DrawPolarGrid(TCanvas& canvas) {
    if (!polarGrid)
        return;
    canvas.Pen.Color = kGrey;
    canvas.Pen.Width = 1;
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Style = psSolid;
    // The circles follow the spacing of the axis labels, so each axis must show at least two; with
    // fewer, no grid is drawn.
    const std::vector<TAxisLabel> xl = xAxis->VisibleLabels();
    const std::vector<TAxisLabel> yl = yAxis->VisibleLabels();
    if (xl.size() < 2 || yl.size() < 2)
        return;
    const double xMin = xAxis->Minimum(), xMax = xAxis->Maximum();
    const double yMin = yAxis->Minimum(), yMax = yAxis->Maximum();
    // Distances from the origin to the four corners of the window. The largest bounds the
    // outermost circle, and the smallest is a first guess for the innermost.
    const double r[4] = {std::hypot(xMin, yMin), std::hypot(xMin, yMax), std::hypot(xMax, yMin),
                         std::hypot(xMax, yMax)};
    double rmin = *std::min_element(r, r + 4);
    double rmax = *std::max_element(r, r + 4);
    const double xStep = std::fabs(xl[1].Value - xl[0].Value);
    const double yStep = std::fabs(yl[1].Value - yl[0].Value);
    // The coarser label spacing sets the distance between circles, which keeps them from crowding
    // on the other axis.
    const double d = std::max(xStep, yStep);
    if (!(d > 0) || !std::isfinite(d))
        return;
    // If an axis passes through the window, points nearer to the origin than any corner are
    // visible, so the circles start at a label step instead.
    if (yMin < 0 && yMax > 0)
        rmin = xStep;
    if (xMin < 0 && xMax > 0)
        rmin = std::min(rmin, yStep);
    // Both radii are moved outwards to multiples of d. For axes from −100 to 100 with labels every
    // 20, rmin is 20 and the corner distance of 141.4 becomes 160, which gives seven circles with
    // radii from 20 to 140.
    rmin = std::floor(rmin / d) * d;
    rmax = std::ceil(rmax / d) * d;
    const double circles = std::ceil((rmax - rmin) / d);
    // Far more circles than pixels would only paint the plot grey.
    if (!(circles >= 0) || circles > 10000)
        return;
    const int m = static_cast<int>(circles);
    // Outer circles reach beyond the plot and would run over axes and labels. The returns all lie
    // before this line, so the clipping is undone below in every case.
    Chart1->ClipCanvas(Chart1->ChartRect());
    // Without a clear brush each larger circle would be filled and cover the smaller ones.
    canvas.Brush.Style = bsClear;
    for (int i = 0; i < m; ++i) {
        const double radius = std::fabs(i * d + rmin);
        // Rounding down can bring the first radius to 0, which is no circle: label steps of 20 on
        // X and 50 on Y give d = 50 and rmin = 0.
        if (radius <= 0)
            continue;
        // The corners are converted on their own axes, so a circle in values appears as an ellipse
        // when the axes are scaled differently.
        canvas.Ellipse(xAxis->CalcPosValue(-radius), yAxis->CalcPosValue(radius),
                       xAxis->CalcPosValue(radius), yAxis->CalcPosValue(-radius));
    }
    Chart1->UnClipCanvas();
}

void TFrame_OrbitChart::Chart1Resize(TObject*) {
    if (!Bound())
        return;
    // The zoom buttons and the trigger marker are positioned in pixels and have to be placed again
    // after a change of size.
    xNavigator->arrange_elements();
    yNavigator->arrange_elements();
    if (TriggersOn(xChannel))
        PlaceTriggerImage(0);
    else if (TriggersOn(yChannel))
        PlaceTriggerImage(1);
}

void TFrame_OrbitChart::FrameResize(TObject* Sender) {
    Chart1->Invalidate();
    Chart1Resize(Sender);
}

// ------------------------------------------------------- trigger dragging

void TFrame_OrbitChart::ApplyTriggerDrag(TImage* image, int X, int Y) {
    if (!Bound() || image == nullptr)
        return;
    // Mouse positions arrive relative to the small marker image; the way over screen coordinates
    // turns them into chart positions that the axes can convert.
    const TPoint p = Chart1->ScreenToClient(image->ClientToScreen(TPoint{X, Y}));
    TColorLineTool* line = image == Image_Trigger_X ? ChartTool_xTriggerLine
                                                    : ChartTool_yTriggerLine;
    line->Value = image == Image_Trigger_X ? xAxis->CalcPosPoint(p.X) : yAxis->CalcPosPoint(p.Y);
    if (window->VrNumEdit_TriggerLevel != nullptr)
        window->VrNumEdit_TriggerLevel->SetValue(line->Value);
    // Runs the handler for leaving the edit field, so that a dragged level is taken over just like
    // a typed one.
    window->VrNumEdit_TriggerLevelExit(window->VrNumEdit_TriggerLevel);
    Chart1->Invalidate();
}

void TFrame_OrbitChart::Image_Trigger_XMouseDown(TObject*, TMouseButton Button, TShiftState,
                                                 int X, int Y) {
    if (Button != mbLeft)
        return;
    dragging_ = true;
    ChartTool_xTriggerLine->SetActive(true);
    // The level is applied on the press itself, so the helper line stands at the right value
    // before the first movement.
    ApplyTriggerDrag(Image_Trigger_X, X, Y);
}

void TFrame_OrbitChart::Image_Trigger_YMouseDown(TObject*, TMouseButton Button, TShiftState,
                                                 int X, int Y) {
    if (Button != mbLeft)
        return;
    dragging_ = true;
    ChartTool_yTriggerLine->SetActive(true);
    ApplyTriggerDrag(Image_Trigger_Y, X, Y);
}

void TFrame_OrbitChart::Image_Trigger_XMouseMove(TObject*, TShiftState Shift, int X, int Y) {
    // Both conditions count: the press must have started on a marker, and the left button must
    // still be down.
    if (dragging_ && Shift.Contains(ssLeft))
        ApplyTriggerDrag(Image_Trigger_X, X, Y);
}

void TFrame_OrbitChart::Image_Trigger_YMouseMove(TObject*, TShiftState Shift, int X, int Y) {
    if (dragging_ && Shift.Contains(ssLeft))
        ApplyTriggerDrag(Image_Trigger_Y, X, Y);
}

void TFrame_OrbitChart::Image_Trigger_XMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    // The level was already applied during the movement; releasing the button only ends the drag
    // and hides the line.
    dragging_ = false;
    ChartTool_xTriggerLine->SetActive(false);
}

void TFrame_OrbitChart::Image_Trigger_YMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    dragging_ = false;
    ChartTool_yTriggerLine->SetActive(false);
}

// -------------------------------------------------------- display settings

TFrame_DisplaySettingsOrbit::TFrame_DisplaySettingsOrbit(TComponent* AOwner)
    : OskelPanelFrame(AOwner) {
    SetName("Frame_DisplaySettingsOrbit");
    SetBounds(0, 0, 260, 200);
    // The chart frame may not exist yet at this point; ChartOf looks it up again on first use.
    if (window != nullptr)
        chart = window->orbitChartFrame;
    SpeedButton_Polar = PlaceControl<TSpeedButton>(this, this, "SpeedButton_Polar", 8, 8, 24, 24);
    SpeedButton_Polar->Hint = "Polargitter einschalten";
    SpeedButton_Polar->SetGroupIndex(1);
    // A speed button with a group index normally cannot be released by a click; allowing all
    // buttons up makes this one a switch for the polar grid.
    SpeedButton_Polar->SetAllowAllUp(true);
    CheckBox_GridFine = PlaceControl<TCheckBox>(this, this, "CheckBox_GridFine", 40, 8, 100, 17);
    CheckBox_GridFine->SetCaption("Gitter fein");
    CheckBox_LockAutoscale =
        PlaceControl<TCheckBox>(this, this, "CheckBox_LockAutoscale", 40, 28, 120, 17);
    CheckBox_LockAutoscale->SetCaption("Autoskalierung");
    Label_YMove = PlaceControl<TLabel>(this, this, "Label_YMove", 8, 56, 80, 13);
    Label_YMove->SetCaption("Bewegung um ");
    ComboBox_XYDiff = PlaceControl<TComboBox>(this, this, "ComboBox_XYDiff", 92, 52, 60, 21);
    ComboBox_XYDiff->SetStyle(csDropDownList);
    BitBtn_YZoomIn = PlaceControl<TBitBtn>(this, this, "BitBtn_YZoomIn", 8, 84, 80, 25);
    BitBtn_YZoomIn->SetCaption("Spreizen");
    BitBtn_YZoomIn->Hint = "Kurve spreizen";
    BitBtn_YZoomOut = PlaceControl<TBitBtn>(this, this, "BitBtn_YZoomOut", 8, 114, 80, 25);
    BitBtn_YZoomOut->SetCaption("Stauchen");
    BitBtn_YZoomOut->Hint = "Kurve stauchen";
    Panel_Cross = PlaceControl<TPanel>(this, this, "Panel_Cross", 100, 84, 72, 72);
    Panel_Cross->BevelOuter = bvNone;
    BitBtn_Center = PlaceControl<TBitBtn>(this, Panel_Cross, "BitBtn_Center", 24, 24, 24, 24);
    // The zoom buttons form their own group, apart from the polar grid's.
    Panel_Zoom = PlaceControl<TPanel>(this, this, "Panel_Zoom", 8, 150, 56, 24);
    Panel_Zoom->BevelOuter = bvNone;
    SpeedButton_ZoomMax =
        PlaceControl<TSpeedButton>(this, Panel_Zoom, "SpeedButton_ZoomMax", 0, 0, 24, 24);
    SpeedButton_ZoomMax->Hint = "Kurve maximieren";
    SpeedButton_ZoomOneScale =
        PlaceControl<TSpeedButton>(this, Panel_Zoom, "SpeedButton_ZoomOneScale", 28, 0, 24, 24);
    SpeedButton_ZoomOneScale->Hint = "Kurve maximieren, gleiche Skalierung";
    // The index matches the chart's zoomMode, 0 for each axis by itself and 1 for equal scales,
    // because CheckBox_LockAutoscaleClick passes zoomMode along with this array.
    zoomButtons[0] = SpeedButton_ZoomMax;
    zoomButtons[1] = SpeedButton_ZoomOneScale;
    SetZoomModeGlyphs(SpeedButton_ZoomMax, SpeedButton_ZoomOneScale, nullptr, nullptr);
    SetButtonGlyph(SpeedButton_Polar, bgPolarGrid);
    SetButtonGlyph(BitBtn_Center, bgCenter);

    SpeedButton_Polar->OnClick = [this](TObject* s) { SpeedButton_PolarClick(s); };
    CheckBox_GridFine->OnClick = [this](TObject* s) { CheckBox_GridFineClick(s); };
    CheckBox_LockAutoscale->OnClick = [this](TObject* s) { CheckBox_LockAutoscaleClick(s); };
    ComboBox_XYDiff->OnChange = [this](TObject* s) { ComboBox_XYDiffChange(s); };
    BitBtn_YZoomIn->OnClick = [this](TObject* s) { BitBtn_YZoomInClick(s); };
    BitBtn_YZoomOut->OnClick = [this](TObject* s) { BitBtn_YZoomOutClick(s); };
    BitBtn_Center->OnClick = [this](TObject* s) { BitBtn_CenterClick(s); };
    SpeedButton_ZoomMax->OnClick = [this](TObject* s) { SpeedButton_ZoomMaxClick(s); };
    SpeedButton_ZoomOneScale->OnClick = [this](TObject* s) { SpeedButton_ZoomOneScaleClick(s); };
}

// Fills the list and scrollSteps in the same order, so that a list index can be used directly in
// scrollSteps.
void TFrame_DisplaySettingsOrbit::FillScrollSteps() {
    scrollSteps = {10, 20, 50, 100};
    TListItems* items = ComboBox_XYDiff->Items();
    items->Clear();
    for (int step : scrollSteps)
        items->Add(IntToStr(step) + " %");
    ComboBox_XYDiff->SetItemIndex(0);
    // Called directly so that the arrows take over the first step, 10 %, in place of the 50 % set
    // by the chart's constructor.
    ComboBox_XYDiffChange(ComboBox_XYDiff);
}

void TFrame_DisplaySettingsOrbit::ComboBox_XYDiffChange(TObject*) {
    if (chart == nullptr && window != nullptr)
        chart = window->orbitChartFrame;
    const int index = ComboBox_XYDiff->ItemIndex();
    // Covers an empty selection as well as a list that is not filled yet; the arrows then keep
    // their step.
    if (chart == nullptr || index < 0 || index >= static_cast<int>(scrollSteps.size()))
        return;
    chart->ChartTool_xArrows->ScrollPercent = scrollSteps[index];
    chart->ChartTool_yArrows->ScrollPercent = scrollSteps[index];
}

namespace {

// Finds the chart on demand and stores it in the frame. It can still return null, in which case
// the click handlers below do nothing.
TFrame_OrbitChart* ChartOf(TFrame_DisplaySettingsOrbit& frame) {
    if (frame.chart == nullptr && frame.window != nullptr)
        frame.chart = frame.window->orbitChartFrame;
    return frame.chart;
}

} // namespace

void TFrame_DisplaySettingsOrbit::CheckBox_GridFineClick(TObject*) {
    if (TFrame_OrbitChart* c = ChartOf(*this))
        c->SetFineGrid(CheckBox_GridFine->Checked());
}

void TFrame_DisplaySettingsOrbit::BitBtn_YZoomInClick(TObject*) {
    if (TFrame_OrbitChart* c = ChartOf(*this))
        c->ZoomIn();
}

void TFrame_DisplaySettingsOrbit::BitBtn_YZoomOutClick(TObject*) {
    if (TFrame_OrbitChart* c = ChartOf(*this))
        c->ZoomOut();
}

void TFrame_DisplaySettingsOrbit::SpeedButton_ZoomMaxClick(TObject*) {
    if (TFrame_OrbitChart* c = ChartOf(*this))
        c->ZoomEachAxis();
}

void TFrame_DisplaySettingsOrbit::SpeedButton_ZoomOneScaleClick(TObject*) {
    if (TFrame_OrbitChart* c = ChartOf(*this))
        c->ZoomEqualScale();
}

void TFrame_DisplaySettingsOrbit::BitBtn_CenterClick(TObject*) {
    if (TFrame_OrbitChart* c = ChartOf(*this))
        c->Center();
}

void TFrame_DisplaySettingsOrbit::VrSpinner_YUpClick(TObject*) {
    if (TFrame_OrbitChart* c = ChartOf(*this))
        c->ScrollYUp();
}

void TFrame_DisplaySettingsOrbit::VrSpinner_YDownClick(TObject*) {
    if (TFrame_OrbitChart* c = ChartOf(*this))
        c->ScrollYDown();
}

void TFrame_DisplaySettingsOrbit::VrSpinner_XDownClick(TObject*) {
    if (TFrame_OrbitChart* c = ChartOf(*this))
        c->ScrollXUp();
}

void TFrame_DisplaySettingsOrbit::VrSpinner_XUpClick(TObject*) {
    if (TFrame_OrbitChart* c = ChartOf(*this))
        c->ScrollXDown();
}

void TFrame_DisplaySettingsOrbit::SpeedButton_PolarClick(TObject*) {
    TFrame_OrbitChart* c = ChartOf(*this);
    if (c == nullptr)
        return;
    // The click has already changed the button's state, so Down gives the wanted grid and not the
    // previous one.
    if (SpeedButton_Polar->Down())
        c->PolarGridOn();
    else
        c->PolarGridOff();
}

void TFrame_DisplaySettingsOrbit::CheckBox_LockAutoscaleClick(TObject*) {
    TFrame_OrbitChart* c = ChartOf(*this);
    // The group is locked or released with the chart's present zoom mode; without a chart it falls
    // back to 1, the mode a new chart starts with.
    const int mode = c != nullptr ? c->zoomMode : 1;
    LockButtonGroup(zoomButtons, 2, CheckBox_LockAutoscale->Checked(), mode);
}

void TFrame_DisplaySettingsOrbit::GetConfiguration(TStringList* list) const {
    if (list == nullptr)
        return;
    list->Add(UnicodeString("xyFineGrid=") + (CheckBox_GridFine->Checked() ? "1" : "0"));
    list->Add("xyDiff=" + IntToStr(ComboBox_XYDiff->ItemIndex()));
    list->Add(UnicodeString("xyAutoScale=") + (CheckBox_LockAutoscale->Checked() ? "1" : "0"));
    list->Add(UnicodeString("Polargrid=") + (SpeedButton_Polar->Down() ? "1" : "0"));
}

void TFrame_DisplaySettingsOrbit::SetConfiguration(ConfigIOT& config) {
    const bool fine = config.Read("xyFineGrid", CheckBox_GridFine->Checked());
    CheckBox_GridFine->SetChecked(fine);
    // The handler is called directly so that the chart follows the restored check box; the
    // autoscale box and the polar button are treated the same way.
    CheckBox_GridFineClick(CheckBox_GridFine);
    const int diff = config.Read("xyDiff", ComboBox_XYDiff->ItemIndex());
    // An index outside the list is ignored and the selection stays. FillScrollSteps must have run
    // before a stored step can be accepted.
    if (diff >= 0 && diff < ComboBox_XYDiff->Items()->Count())
        ComboBox_XYDiff->SetItemIndex(diff);
    const bool autoScale = config.Read("xyAutoScale", CheckBox_LockAutoscale->Checked());
    CheckBox_LockAutoscale->SetChecked(autoScale);
    // Uses the chart's zoom mode as it is now, so restoring the chart's own configuration first
    // locks the buttons with the stored mode.
    CheckBox_LockAutoscaleClick(CheckBox_LockAutoscale);
    const bool polar = config.Read("Polargrid", SpeedButton_Polar->Down());
    SpeedButton_Polar->SetDown(polar);
    SpeedButton_PolarClick(SpeedButton_Polar);
}
