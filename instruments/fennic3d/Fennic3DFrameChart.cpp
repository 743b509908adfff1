/*
 * Shows a channel's spectrum history as a 3D waterfall that can be scaled, scrolled, turned,
 * shifted and read with cursors. The constructor builds the chart and its tools; Init has to
 * follow, because it creates the amplitude navigator and the cursor objects that many methods test
 * for. Redraw turns the history into series points, one row per spectrum, and then updates
 * cursors, texts and scale. The density of the points hangs on frequencyStep, which follows from
 * axis range, plot width and view, so whatever changes one of these ends in Rebuild, which sets
 * the step, passes it to the history and redraws.
 */
#include "Fennic3DFrameChart.h"

#include "Buttons.h"
#include "Chart3D.h"
#include "ExtCtrls.h"
#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"
#include "Fennic3DFrameChartSettings.h"
#include "Fennic3DFrameChartView.h"
#include "Fennic3DFrameCursor.h"
#include "Fennic3DWaterfallCursors.h"
#include "FennicKernels.h"
#include "FennicSignalFrames.h"
#include "Graphics.h"
#include "Inihelper.h"
#include "SpectrumHistory.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace {

// A control that does not exist counts as not ticked, so callers need no null test of their own.
bool Ticked(const TCheckBox* box) {
    return box != nullptr && box->Checked();
}

// A missing window gives a missing frame, here and in ViewOf, so one test of the result covers
// both cases.
TChartSettings_Fyx3D* SettingsOf(TForm_Fennic3D* window) {
    return window != nullptr ? window->chartSettingsFrame : nullptr;
}

TChartView_Fyx3D* ViewOf(TForm_Fennic3D* window) {
    return window != nullptr ? window->chartViewFrame : nullptr;
}

// The magnitude std::abs gives, without the call into hypotf for every
// point: the squares of the parts are exact in double, and the root of
// their sum rounded to float is hypotf's result; an infinite part gives
// infinity, as in hypotf, even beside a NaN.
double Magnitude(std::complex<float> v) {
    if (std::isinf(v.real()) || std::isinf(v.imag()))
        return std::numeric_limits<float>::infinity();
    // A float has 24 significant bits, so a square needs at most 48 of the 53 a double has. Parts
    // of 3 and 4 give 5.
    const double re = v.real();
    const double im = v.imag();
    return static_cast<float>(std::sqrt(re * re + im * im));
}

} // namespace

TFrame_Chart::TFrame_Chart(TComponent* AOwner) : TFrame(AOwner) {
    // With an owner of another type the cast gives null, and the channel is then null too. The
    // methods that need one of them test for it and return or do less.
    window = dynamic_cast<TForm_Fennic3D*>(AOwner);
    channel = window != nullptr ? window->Channel() : nullptr;

    Chart = new TChart(this);
    Chart->SetParent(this);
    Chart->SetAlign(alClient);
    Chart->View3D = true;
    Chart->View3DOptions.Perspective = 0;
    Chart->View3DOptions.Orthogonal = false;
    Chart->MarginLeft = Chart->MarginTop = Chart->MarginRight = Chart->MarginBottom = 0;
    Chart->Title.Visible = false;
    Chart->PlotColor = clWhite;
    Chart->BottomAxis()->Title().Caption = "f in Hz";
    Chart->DepthAxis()->SetVisible(true);
    Chart->DepthAxis()->Title().Caption = "t in s";
    // The navigators set the ranges of these axes. Automatic scaling would replace them with the
    // range of the data.
    Chart->LeftAxis()->SetAutomatic(false);
    Chart->RightAxis()->SetAutomatic(false);
    Chart->BottomAxis()->SetAutomatic(false);
    Chart->RightAxis()->Title().Visible = false;
    Chart->TopAxis()->SetVisible(false);
    // Left drags translate and right drags turn the view (the frame's own
    // handlers and the rotate tool): the chart neither zooms nor pans.
    Chart->Zoom.Allow = false;
    Chart->SetAllowPanning(pmNone);
    Chart->OnAfterDraw = [this](TObject* s) { ChartAfterDraw(s); };
    Chart->OnClick = [this](TObject* s) { ChartClick(s); };
    Chart->OnDblClick = [this](TObject* s) { ChartDblClick(s); };
    Chart->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ChartMouseDown(s, b, sh, x, y);
    };
    Chart->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        ChartMouseMove(s, sh, x, y);
    };
    Chart->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ChartMouseUp(s, b, sh, x, y);
    };
    Chart->OnResize = [this](TObject* s) { ChartResize(s); };
    Chart->OnMouseWheel = [this](TObject* s, TShiftState sh, int delta, TPoint p, bool& handled) {
        ChartMouseWheel(s, sh, delta, p, handled);
    };

    Series = new TWaterFallSeries(Chart);
    Series->SetParentChart(Chart);
    Series->OnGetColor = [this](TWaterFallSeries* s, int i) { return SeriesGetColor(s, i); };

    SeriesC1 = new TPoint3DSeries(Chart);
    SeriesC1->SetParentChart(Chart);
    SeriesC1->SetSeriesColor(clTeal);
    SeriesC1->LinePen.Width = 2;
    SeriesC2 = new TPoint3DSeries(Chart);
    SeriesC2->SetParentChart(Chart);
    SeriesC2->SetSeriesColor(clFuchsia);
    SeriesC2->LinePen.Width = 2;

    // The tag is 0 for the first cursor and 1 for the second. ChartTool_CursorChange hands it on
    // as the number of the cursor that moved, so it has to match the order of freqLines.
    auto makeCursor = [this](TColor colour, int tag) {
        auto* tool = new TCursorTool(Chart);
        tool->SetParentChart(Chart);
        tool->Style = cssVertical;
        tool->Pen.Color = colour;
        tool->Pen.Width = 2;
        tool->Tag = tag;
        tool->OnChange = [this](TCursorTool* s, int x, int y, double xv, double yv,
                                TChartSeries* series, int index) {
            ChartTool_CursorChange(s, x, y, xv, yv, series, index);
        };
        tool->OnDragChange = [this](TCursorTool* s, int state) {
            ChartTool_CursorDragChange(s, state);
        };
        tool->ClickTolerance = 6;
        return tool;
    };
    ChartTool_Cursor_1 = makeCursor(clTeal, 0);
    ChartTool_Cursor_1->Series = Series;
    ChartTool_Cursor_1->Snap = true;
    ChartTool_Cursor_2 = makeCursor(clFuchsia, 1);

    ChartTool_Rotate = new TRotateTool(Chart);
    ChartTool_Rotate->SetParentChart(Chart);
    ChartTool_Rotate->Button = mbRight;
    ChartTool_Rotate->OnRotate = [this](TObject* s) { ChartTool_RotateRotate(s); };

    Panel_Buttons = new TPanel(this);
    Panel_Buttons->SetParent(this);
    Panel_Buttons->SetVisible(false);
    SpeedButton_Trans = new TSpeedButton(Panel_Buttons);
    SpeedButton_Trans->SetParent(Panel_Buttons);
    // The shared group index makes the two buttons exclude each other: pressing one releases the
    // other.
    SpeedButton_Trans->SetGroupIndex(1);
    SpeedButton_Trans->SetDown(true);
    SpeedButton_Trans->OnClick = [this](TObject* s) { SpeedButton_TransClick(s); };
    SpeedButton_Rot = new TSpeedButton(Panel_Buttons);
    SpeedButton_Rot->SetParent(Panel_Buttons);
    SpeedButton_Rot->SetGroupIndex(1);
    SpeedButton_Rot->OnClick = [this](TObject* s) { SpeedButton_RotClick(s); };

    frequencyAxis = Chart->BottomAxis();
    // Starting values only: ApplyAnalysedRange and ReadConfig set the real limits, and
    // SetFrequencyConstraints replaces the whole object.
    frequencyConstraints.init(10, grid_1_2_5, 0.0, 2000.0, 1.0, 2000.0);
    frequencyNavigator.set_parameter(frequencyAxis, nullptr, nullptr, nullptr, nullptr,
                                     &frequencyConstraints, Chart, nullptr);
    amplitudeConstraintsLog.init(1, grid_log_decades, 1e-12, 1e12, 100.0, 1e10);
}

// Defined here, where the cursor types are complete, as the unique_ptr members need for deleting
// them.
TFrame_Chart::~TFrame_Chart() = default;

void TFrame_Chart::Init() {
    // 1. Chart and series.
    // Points keep their own X and Z, so the grid may be irregular; the
    // colour of each point comes from SeriesGetColor.
    Chart->ClipPoints = true;
    Series->Clear();
    Series->SetActive(true);
    Series->ReuseGridIndex = true;

    // 2. Axes and their first scales.
    frequencyAxis = Chart->BottomAxis();
    amplitudeAxis = Chart->LeftAxis();
    mirrorAxis = Chart->RightAxis();
    depthAxis = Chart->DepthAxis();
    // One set of limits is bounded once and put on both the left and the right axis, so that the
    // two start alike.
    AxisParmsT p(0.0, 10.0);
    amplitudeConstraintsLin.bound_axis_parameters(p);
    amplitudeConstraintsLin.set_grid_type(grid_1_2_4_5_8);
    amplitudeConstraintsLin.set_free_grid();
    p.set_axis(amplitudeAxis);
    p.set_axis(mirrorAxis);
    AxisParmsT d(0.0, 10.0);
    depthConstraints.bound_axis_parameters(d);
    depthConstraints.set_grid_type(grid_1_2_5);
    depthConstraints.set_free_grid();
    depthConstraints.auto_scale(depthAxis, AxisDataRangeT(0.0, 10.0), AxisPartT{0.0, 1.0});
    initialised = true;

    // 3. The amplitude navigator with the right axis as its mirror.
    amplitudeNavigator = std::make_unique<AxisNavigatorT>(
        amplitudeAxis, nullptr, nullptr, nullptr, nullptr, &amplitudeConstraintsLin, Chart,
        &amplitudeRange);
    // The callbacks are static functions that get the frame back through the context pointer. The
    // context has to be set along with each function, as they cast it without a test.
    amplitudeNavigator->after_change = &TFrame_Chart::AmplitudeAfterChange;
    amplitudeNavigator->after_change_context = this;
    // From here on the right axis follows the left one. DrawAmplitudeUnit relies on this when the
    // left axis is hidden.
    amplitudeNavigator->set_mirror_axis(mirrorAxis);
    mirrorAxis->GridZPosition = 0;

    // 4. Depth axis and label placement.
    depthAxis->SetAutomatic(false);
    // A first range only; Redraw moves the axis to the times of the spectra.
    depthAxis->SetMinMax(0.0, 10.0);
    // No point of this chart carries a text: the axes label their values,
    // as the automatic style finds only after a look at every point.
    for (TChartAxis* axis : {frequencyAxis, depthAxis, amplitudeAxis, mirrorAxis}) {
        axis->LabelsOnAxis = false;
        axis->SetLabelStyle(talValue);
    }

    // 5. The frequency navigator over the analysed range.
    frequencyConstraints.set_free_grid();
    if (window != nullptr)
        frequencyNavigator.auto_scale(window->analysedMin, window->analysedMax);
    // The callbacks are attached after the first scaling, which therefore runs none of them; the
    // cursor lines they work on are made further down.
    frequencyNavigator.before_change = &TFrame_Chart::FrequencyBeforeChange;
    frequencyNavigator.before_change_context = this;
    frequencyNavigator.after_change = &TFrame_Chart::FrequencyAfterChange;
    frequencyNavigator.after_change_context = this;

    // 6.
    TeeUseMouseWheel = true;
    translating = false;
    Chart->EnsureLayout();

    // 7. Cursor objects and the cursor frame's labels.
    spectrumCursor = std::make_unique<FFTCursorT>(channel, this);
    // Index 0 and 1 belong to the tools with the tags 0 and 1, and to the first two value labels.
    freqLines[0] = std::make_unique<FreqLineT>(channel, SeriesC1, ChartTool_Cursor_1, this);
    freqLines[1] = std::make_unique<FreqLineT>(channel, SeriesC2, ChartTool_Cursor_2, this);
    TakeValueLabels();
    // The channel took its colour before the frame existed.
    SetChannelColour();
}

// Called again before each use of the labels, since the cursor frame may be set later than Init
// runs. Without the frame the array stays as it is, and the users test each label.
void TFrame_Chart::TakeValueLabels() {
    if (cursorFrame != nullptr)
        valueLabels = {cursorFrame->Label_Cursor1_1, cursorFrame->Label_Cursor2_1,
                       cursorFrame->Label_CursorDiff_1};
}

void TFrame_Chart::ClearWaterfall() {
    Series->Clear();
}

void TFrame_Chart::SetChannelColour() {
    if (channel == nullptr)
        return;
    const TColor colour = channel->Color;
    // The lines keep the channel's colour as it is; only the series colour below is lightened.
    Series->Pen.Color = colour;
    // Lightness times 1.8 (at most white), hue and saturation kept: the
    // lightness in thousandths grows by 0.8 of itself.
    const TColor rgb = ColorToRGB(colour);
    const int hi = std::max({GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)});
    const int lo = std::min({GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)});
    // Pure blue has hi 255 and lo 0, so its lightness is 255 / 510 = 0.5 and the adjustment is 400
    // thousandths.
    const double lightness = (hi + lo) / 510.0;
    seriesColour_ = ColorAdjustLuma(rgb, static_cast<int>(std::trunc(lightness * 800.0)), false);
    Series->SetSeriesColor(seriesColour_);
}

void TFrame_Chart::ResetWaterfall() {
    // The step is set first, because the next spectra are drawn with it. The depth axis then
    // starts at 0 and covers the kept time: 32 spectra with a hop of 0.5 s give 0 to 16 s.
    UpdateFrequencyStep();
    if (window != nullptr)
        depthConstraints.auto_scale(
            depthAxis, AxisDataRangeT(0.0, window->spectraKept * window->hopTime),
            AxisPartT{0.0, 1.0});
    Series->Clear();
    // A grid to start with. Redraw sets up another one as soon as a row has a different number of
    // points.
    Series->NumXValues = 456;
    Series->NumZValues = 32;
    Series->InitGridIndex(456, 32);
}

// Only the set of rules behind the navigator is exchanged; both sets live in the frame, so the
// pointer stays valid. Before Init there is no navigator and the call does nothing.
void TFrame_Chart::SetLogAmplitude(bool on) {
    if (amplitudeNavigator)
        amplitudeNavigator->set_constraints(on ? &amplitudeConstraintsLog
                                               : &amplitudeConstraintsLin);
}

// The step is the width in Hz of about one pixel, so that a row has no more points than can be
// seen. An axis of 1000 Hz over 500 pixels gives 2 Hz; turned by 60 degrees it covers only 250
// pixels and the step becomes 4 Hz. Without a width or a window the old step stays.
void TFrame_Chart::UpdateFrequencyStep() {
    double w = Chart->ChartWidth();
    if (w == 0 || window == nullptr)
        return;
    const TView3DOptions& view = Chart->View3DOptions;
    // A zoom below 100 makes the plot narrower, so 50 halves the width. A larger zoom is not
    // counted and does not refine the step.
    if (view.Zoom < 100)
        w *= view.Zoom / 100.0;
    w *= std::cos(view.Rotation * std::numbers::pi / 180.0);
    // A view turned edge-on projects the axis to less than a pixel: as a
    // plot of width 0, the step stays.
    if (std::abs(w) < 1.0)
        return;
    double step =
        std::abs(frequencyAxis->Maximum() - frequencyAxis->Minimum()) / w * window->unitToHz;
    // Steps finer than the distance of the spectral lines would hold no further data. The negated
    // comparison also replaces a NaN.
    if (!(step >= window->lineSpacing))
        step = window->lineSpacing;
    // Only a positive step is stored, since BuildRow divides by it.
    if (step > 0)
        frequencyStep = step;
}

// Existing points are overwritten in place and only those beyond the end are added, so a redraw
// does not have to clear the series. The callers count n up from 0 without gaps; otherwise an
// added point would not land at position n.
void TFrame_Chart::PutPoint(int n, double x, double y, double z) {
    if (n < Series->Count()) {
        Series->XValues()->SetValue(n, x);
        Series->YValues()->SetValue(n, y);
        Series->ZValues()->SetValue(n, z);
    } else {
        Series->AddXYZ(x, y, z);
    }
}

// Writes one spectrum from position n on, moves n behind its last point and returns how many
// points it made. fmin and fmax are in Hz; kF and kA convert to the units shown. Rows may differ
// in length, because empty stretches get no points.
int TFrame_Chart::BuildRow(const FFTDataT& entry, double fmin, double fmax, double kF, double kA,
                           bool dB, bool last, int& n) {
    // Read through a const set: the writing access would end its binning.
    const DataSetT<float>& data = *entry.data;
    const auto* bins = data.BinSet();
    const double step = frequencyStep;
    const double z = entry.time;
    // In dB an amplitude of 10 gives 20. Zero has no logarithm, so it is drawn at a very low
    // finite value instead of minus infinity.
    auto form = [&](double v) {
        if (!dB)
            return v * kA;
        const double a = v * kA;
        return a > 0 ? 20.0 * std::log10(a) : -1e6;
    };
    const int first = n;
    // Starting at a multiple of the step puts the points of all rows at the same frequencies: an
    // fmin of 105 with a step of 10 starts at 100.
    const double f0 = step * std::floor(fmin / step);
    double v = 0.0;
    bool gap = true;
    if (bins != nullptr) {
        // The last value before the range gives the curve a start at the left edge, where it would
        // otherwise begin only at the first filled bin.
        const auto before = bins->GetLastBefore(f0);
        if (before.Count != 0) {
            v = Magnitude(before.Maximum);
            PutPoint(n++, f0 * kF, form(v), z);
            gap = false;
        }
    }
    // Steps are counted, not summed, so a long row does not drift.
    for (long long k = 0;; ++k) {
        const double f = f0 + static_cast<double>(k) * step;
        // Written as a negation so that a NaN ends the loop as well.
        if (!(f <= fmax))
            break;
        const auto range = bins != nullptr ? bins->GetRange(f, step) : MinMaxValueT<float>{};
        if (range.Count != 0) {
            v = Magnitude(range.Maximum);
            PutPoint(n++, f * kF, form(v), z);
            gap = false;
        } else if (!gap) {
            // The first empty step repeats the last value once, and further empty steps add
            // nothing until a filled one follows. The steps 3, 5, empty, empty, 4 give the points
            // 3, 5, 5, 4.
            PutPoint(n++, f * kF, form(v), z);
            gap = true;
        }
    }
    // A shorter redraw leaves points of the earlier one at the end of the series. They are not
    // deleted but moved to one step beyond fmax, outside the range shown, and no grid index is set
    // for them.
    if (last) {
        const double xEnd = (fmax + step) * kF;
        const double yEnd = gap ? 0.0 : form(v);
        for (int i = n; i < Series->Count(); ++i) {
            Series->XValues()->SetValue(i, xEnd);
            Series->YValues()->SetValue(i, yEnd);
            Series->ZValues()->SetValue(i, z);
        }
    }
    return n - first;
}

// Fills the series from the history in slot order. Rows whose sources have not changed keep their
// points; the others are binned if needed and written again. The step is taken as it stands, so a
// change of range or view has to go through Rebuild.
void TFrame_Chart::Redraw() {
    binnedRows = 0;
    builtRows = 0;
    if (channel == nullptr || window == nullptr)
        return;
    SpectrumHistoryT& history = channel->History;
    // Without a first spectrum there is nothing to convert; the chart is only painted again, and
    // the update bracket below is not opened.
    const FFTDataT* head = history.Entry(0);
    if (history.Empty() || head == nullptr || !head->data) {
        Series->Repaint();
        return;
    }
    // The axis is in the unit shown, while the bins work in Hz.
    const double fmin = frequencyAxis->Minimum() * window->unitToHz;
    const double fmax = frequencyAxis->Maximum() * window->unitToHz;
    Series->BeginUpdate();
    int n = 0;
    const int size = history.Capacity();
    const int writeIndex = static_cast<int>(history.WriteIndex());
    const double kF = window->hzToUnit;
    const double kA = channel->AmplitudeScale();
    const bool dB = channel->DBDisplay;
    // The points of a row are kept while everything they came from is: the
    // scales, the series as this redraw left it, the spectrum and its bins,
    // and the place of the row (every row before it kept its number of
    // points). The rest is built as the full build would.
    const RowScaleT scale{fmin, fmax, frequencyStep, kF, kA, dB, size};
    // The series is compared with what the last redraw left. ClearWaterfall and ResetWaterfall
    // change its count or its grid, so that all rows are built again after them.
    bool keep = !buildEveryRow && scale == rowScale_ &&
                rowSources_.size() == static_cast<std::size_t>(size) &&
                Series->Count() == keptPoints_ && Series->GridColumns() == keptGridColumns_ &&
                Series->GridRows() == keptGridRows_;
    // Resized before the loop, because kept refers into this vector and a later resize could leave
    // that reference dangling. The lower limit of 0 stops a negative capacity from turning into a
    // huge size.
    rowSources_.resize(static_cast<std::size_t>(std::max(size, 0)));
    for (int i = 0; i < size; ++i) {
        FFTDataT* entry = history.Entry(i);
        RowSourceT& kept = rowSources_[static_cast<std::size_t>(i)];
        if (entry == nullptr || !entry->filled || !entry->data) {
            // No points: the rows behind keep their place only if this one
            // had none before either.
            if (kept.points != 0)
                keep = false;
            kept = RowSourceT{};
            continue;
        }
        // The 2D spectrum may have re-binned the shown entry at line spacing.
        if (frequencyStep > 0 && entry->data->BinWidth() != frequencyStep)
            entry->SetBinWidth(frequencyStep);
        // A spectrum is binned once when it arrives, and again only for a
        // new range or step, or after the 2D spectrum binned it its way.
        bool binned = false;
        // BuildRow reads the bins, so they have to cover the range first. A row binned here is
        // also rebuilt below, as its old points came from other bins.
        if (!entry->data->BinsHold(fmin, fmax)) {
            entry->data->FillBins(fmin, fmax);
            ++binnedRows;
            binned = true;
        }
        const int rowStart = n;
        // The old number of points is copied in, so the comparison with kept decides only on
        // entry, data, Taken() and time. The new number is filled in after the build.
        RowSourceT source{entry, entry->data.get(), entry->Taken(), entry->time, kept.points};
        int g = 0;
        if (keep && !binned && source == kept) {
            // The points are already in the series at this position, so it is enough to step over
            // them.
            g = kept.points;
            n += g;
        } else {
            g = BuildRow(*entry, fmin, fmax, kF, kA, dB, i == size - 1, n);
            ++builtRows;
            // A different length shifts each row behind this one. If a row grows from 400 to 410
            // points, the following rows start 10 positions later and none of them can be kept in
            // this redraw.
            if (g != kept.points)
                keep = false;
            source.points = g;
        }
        kept = source;
        if (g != Series->GridColumns()) {
            Series->ReuseGridIndex = false;
            Series->InitGridIndex(g, size);
            Series->ReuseGridIndex = true;
            Series->NumXValues = g;
            Series->NumZValues = size;
        }
        // Turns the slot of the ring into its distance from the write index; size is added because
        // % gives negative results for negative numbers. With 8 slots and a write index of 3, slot
        // 3 gives 0, slot 2 gives 7 and slot 0 gives 5. Grid indexes count from 1, hence the + 1
        // below.
        const int r = ((i - writeIndex) % size + size) % size;
        for (int x = 0; x < g; ++x)
            Series->SetGridIndex(x + 1, r + 1, rowStart + x);
    }
    // Remembered after the loop, as the state the next redraw compares with.
    rowScale_ = scale;
    keptPoints_ = Series->Count();
    keptGridColumns_ = Series->GridColumns();
    keptGridRows_ = Series->GridRows();
    // The axis ends at the current time and reaches back over the kept spectra: at 20 s, with 32
    // spectra and a hop of 0.5 s, it shows 4 to 20 s.
    depthAxis->SetMinMax(window->spectrumTime - window->spectraKept * window->hopTime,
                         window->spectrumTime);
    Series->EndUpdate();
    // Lines, selection and texts follow only now, because they refer to points that were still
    // changing during the update.
    for (auto& line : freqLines)
        if (line)
            line->OnMoved();
    if (spectrumCursor)
        spectrumCursor->UpdateSelection();
    if (cursorFrame != nullptr)
        cursorFrame->UpdateTexts();
    // Scaling comes last, as it goes by the amplitudes just written to the series.
    if (TChartSettings_Fyx3D* settings = SettingsOf(window);
        settings != nullptr && Ticked(settings->CheckBox_YLockAutoscale))
        AutoScaleAmplitude();
}

// To be called after a change of frequency range, plot size, zoom or rotation. The step comes
// first, then the history gets it as its bin width, and Redraw builds the points from both.
void TFrame_Chart::Rebuild() {
    UpdateFrequencyStep();
    if (channel != nullptr)
        for (int i = 0; i < channel->History.Capacity(); ++i)
            if (FFTDataT* entry = channel->History.Entry(i))
                entry->SetBinWidth(frequencyStep);
    Redraw();
}

// The points do not depend on the amplitude range, so amplitude zoom and scroll get by without a
// Rebuild. The frequency methods need one, because the range decides the step and the bins.
void TFrame_Chart::ZoomAmplitudeIn() {
    if (amplitudeNavigator)
        amplitudeNavigator->zoom_in();
}

void TFrame_Chart::ZoomAmplitudeOut() {
    if (amplitudeNavigator)
        amplitudeNavigator->zoom_out();
}

void TFrame_Chart::ZoomFrequencyIn() {
    frequencyNavigator.zoom_in();
    Rebuild();
}

void TFrame_Chart::ZoomFrequencyOut() {
    frequencyNavigator.zoom_out();
    Rebuild();
}

// Scrolling moves the axis through the constraints, past the navigator, so check_scrolled has to
// tell the navigator afterwards.
void TFrame_Chart::ScrollAmplitudeDown() {
    if (!amplitudeNavigator || amplitudeNavigator->constraints == nullptr)
        return;
    amplitudeNavigator->constraints->scroll(amplitudeAxis, 50.0, false);
    amplitudeNavigator->check_scrolled();
}

void TFrame_Chart::ScrollAmplitudeUp() {
    if (!amplitudeNavigator || amplitudeNavigator->constraints == nullptr)
        return;
    amplitudeNavigator->constraints->scroll(amplitudeAxis, 50.0, true);
    amplitudeNavigator->check_scrolled();
}

// Moves the view up by half its width and stops at the analysed end with the width unchanged. A
// view of 600 to 1000 goes to 800 to 1200; if the end is 1100 it becomes 700 to 1100.
void TFrame_Chart::ScrollFrequencyUp() {
    if (window == nullptr)
        return;
    const double min = frequencyAxis->Minimum();
    const double max = frequencyAxis->Maximum();
    const double span = max - min;
    const double end = window->analysedMax * window->hzToUnit;
    if (max + span / 2 > end)
        frequencyNavigator.auto_scale(end - span, end);
    else
        frequencyNavigator.auto_scale(min + span / 2, max + span / 2);
    Rebuild();
}

void TFrame_Chart::ScrollFrequencyDown() {
    const double min = frequencyAxis->Minimum();
    const double max = frequencyAxis->Maximum();
    const double span = max - min;
    // Stops at 0 and keeps the width: 100 to 500 would go to -100 and becomes 0 to 400.
    if (min - span / 2 < 0)
        frequencyNavigator.auto_scale(0.0, span);
    else
        frequencyNavigator.auto_scale(min - span / 2, max - span / 2);
    Rebuild();
}

void TFrame_Chart::SetAmplitudeGridFields(int n) {
    amplitudeConstraintsLin.set_num_grid_fields(n);
    // The new number of fields shows only when the range is scaled again, so the present range is
    // passed through the navigator once more.
    if (amplitudeNavigator)
        amplitudeNavigator->auto_scale(amplitudeAxis->Minimum(), amplitudeAxis->Maximum());
}

// Used when the unit changes: a factor of 0.001 turns 500 to 2000 into 0.5 to 2. The constraints
// are converted first, since the new range is checked against them. An empty or reversed range is
// not applied.
void TFrame_Chart::RescaleFrequency(double factor) {
    frequencyConstraints.rescale(factor);
    const double min = frequencyAxis->Minimum() * factor;
    const double max = frequencyAxis->Maximum() * factor;
    if (min < max)
        frequencyNavigator.auto_scale(min, max);
}

// Keeps what it can of the present view. With limits of 100 to 1000, a view of 50 to 500 becomes
// 100 to 500, one of 200 to 1500 becomes 200 to 1000, and one of 0 to 2000 becomes the full range.
// Only the axis is set here, not the points.
void TFrame_Chart::ApplyAnalysedRange() {
    if (window == nullptr)
        return;
    const double lo = window->analysedMin * window->hzToUnit;
    const double hi = window->analysedMax * window->hzToUnit;
    frequencyConstraints.set_minmax(lo, hi);
    const double min = frequencyAxis->Minimum();
    const double max = frequencyAxis->Maximum();
    const bool minInside = lo <= min && min <= hi;
    const bool maxInside = lo <= max && max <= hi;
    if (minInside && maxInside)
        return;
    if (maxInside)
        frequencyNavigator.auto_scale(lo, max);
    else if (minInside)
        frequencyNavigator.auto_scale(min, hi);
    else
        frequencyNavigator.auto_scale(lo, hi);
}

void TFrame_Chart::ShowFrequencyRange(double min, double max) {
    frequencyNavigator.auto_scale(min, max);
    Rebuild();
    Redraw();
}

void TFrame_Chart::SetFrequencyConstraints(const AxisConstraintsT& constraints) {
    // The content is copied into the member, so the address the navigator got in the constructor
    // stays valid.
    frequencyConstraints = constraints;
}

void TFrame_Chart::SetAmplitudeRange(double min, double max) {
    if (amplitudeNavigator)
        amplitudeNavigator->auto_scale(min, max);
}

void TFrame_Chart::CopyRangesTo2D(bool withFrequency) {
    if (window == nullptr)
        return;
    window->SetAmplitudeWindow(amplitudeAxis->Minimum(), amplitudeAxis->Maximum());
    if (withFrequency)
        window->SetFrequencyWindow(frequencyAxis->Minimum(), frequencyAxis->Maximum());
}

// 0 copies the title of the 2D chart's frequency axis; 1 fetches the amplitude unit and draws it.
// Other numbers do nothing. A missing signal frame keeps the last unit.
void TFrame_Chart::SetAxisTitle(int which) {
    if (which == 0) {
        if (window != nullptr && window->Chart1 != nullptr)
            frequencyAxis->Title().Caption = window->Chart1->BottomAxis()->Title().Caption;
        return;
    }
    if (which == 1) {
        TFrame_SignalFyx* signal = channel != nullptr ? channel->SignalFrame : nullptr;
        if (signal != nullptr)
            amplitudeUnit = signal->GetUnitTextSingleLine();
        DrawAmplitudeUnit();
    }
}

void TFrame_Chart::DrawAmplitudeUnit() {
    if (amplitudeAxis == nullptr || amplitudeUnit.IsEmpty())
        return;
    TCanvas* canvas = Chart->Canvas();
    // Pixels count downwards, so h is negative for an upright axis. With the maximum at 100 and
    // the minimum at 350 it is -250, and the text stands at 100 - 50 = 50, a fifth of the axis
    // length above its top.
    const int h = amplitudeAxis->CalcPosValue(amplitudeAxis->Maximum()) -
                  amplitudeAxis->CalcPosValue(amplitudeAxis->Minimum());
    int x = 0;
    int y = 0;
    // The unit stands left of the plot beside the amplitude axis; if that is hidden, it goes to
    // the right end beside the mirror axis.
    if (amplitudeAxis->Visible()) {
        x = frequencyAxis->CalcPosValue(frequencyAxis->Minimum()) -
            canvas->TextWidth(amplitudeUnit) + 2;
        y = amplitudeAxis->CalcPosValue(amplitudeAxis->Maximum()) +
            static_cast<int>(std::trunc(0.2 * h));
    } else {
        x = frequencyAxis->CalcPosValue(frequencyAxis->Maximum()) + 2;
        y = mirrorAxis->CalcPosValue(mirrorAxis->Maximum()) +
            static_cast<int>(std::trunc(0.2 * h));
    }
    Chart->TextOut3D(x, y, 0, amplitudeUnit);
}

void TFrame_Chart::AutoScaleAmplitude() {
    if (!amplitudeNavigator || amplitudeNavigator->constraints == nullptr)
        return;
    const bool log = amplitudeNavigator->constraints->is_log();
    AxisDataRangeT range;
    range.anchor = log ? 2 : 1;
    range.include(Series->YValues());
    // Without a usable value the present scale stays.
    if (!range.valid)
        return;
    // A linear scale always shows the zero line. A logarithmic one cannot, as zero has no
    // logarithm.
    if (!log)
        range.include_zero();
    amplitudeNavigator->auto_scale(&range, AxisPartT{0.0, 1.0});
}

// Position of the first point of the row the cursors read: the row picked with the spectrum
// cursor, or else the one at the write index. Row 3 with 456 points per row starts at 1368. A
// negative index counts as row 0.
int TFrame_Chart::SelectedRowStart() const {
    int index = 0;
    if (spectrumCursor && spectrumCursor->IsActive())
        index = spectrumCursor->historyIndex;
    else if (channel != nullptr)
        index = static_cast<int>(channel->History.WriteIndex());
    return std::max(index, 0) * Series->NumXValues;
}

namespace {

// The quantity sign and the unit of the channel's signal frame.
UnicodeString UnitOf(Fennic3DChannel* channel) {
    TFrame_SignalFyx* signal = channel != nullptr ? channel->SignalFrame : nullptr;
    return signal != nullptr ? signal->GetUnitTextSingleLine() : UnicodeString();
}

UnicodeString SignOf(Fennic3DChannel* channel) {
    TFrame_SignalFyx* signal = channel != nullptr ? channel->SignalFrame : nullptr;
    return signal != nullptr ? signal->GetMeasurandSign() : UnicodeString();
}

} // namespace

// Index 0 and 1 are the two cursors, 2 is their difference. The difference uses the stored values,
// so both cursors have to be shown before it. An empty series leaves the labels as they are; a
// position outside the series shows 0.
void TFrame_Chart::ShowCursorValue(int index) {
    if (Series->Count() == 0 || index < 0 || index > 2)
        return;
    if (index < 2) {
        double value = 0.0;
        if (freqLines[index]) {
            const int k = freqLines[index]->GetIndex() + SelectedRowStart();
            if (k >= 0 && k < Series->Count())
                value = Series->YValues()->Value(k);
        }
        cursorValues[index] = value;
    } else {
        cursorValues[2] = cursorValues[1] - cursorValues[0];
    }
    TakeValueLabels();
    if (TLabel* label = valueLabels[index]) {
        label->SetCaption(SignOf(channel) + ": " + FormatAxisValue(cursorValues[index]) + " " +
                          UnitOf(channel));
    }
}

void TFrame_Chart::ColourCursorValue(int index) {
    if (index < 0 || index > 2 || channel == nullptr)
        return;
    TakeValueLabels();
    if (TLabel* label = valueLabels[index])
        label->Font().Color = channel->Color;
}

// The stored value is reset along with the label, so that a later difference does not use a value
// no longer shown.
void TFrame_Chart::ClearCursorValue(int index) {
    if (index < 0 || index > 2)
        return;
    cursorValues[index] = 0.0;
    TakeValueLabels();
    if (TLabel* label = valueLabels[index]) {
        label->SetCaption(SignOf(channel) + ": --");
        label->Font().Color = clGray;
    }
}

void TFrame_Chart::WriteConfig(TStringList* lines) const {
    if (lines == nullptr)
        return;
    // Before Init has set amplitudeAxis the chart's left axis is asked directly, so saving works
    // at that stage too.
    const AxisParmsT amplitude(amplitudeAxis != nullptr ? amplitudeAxis : Chart->LeftAxis());
    lines->Add("3DfMin=" + FloatToStr(frequencyAxis->Minimum()));
    lines->Add("3DfMax=" + FloatToStr(frequencyAxis->Maximum()));
    lines->Add("3DyMin=" + FloatToStr(amplitude.min));
    lines->Add("3DyMax=" + FloatToStr(amplitude.max));
}

void TFrame_Chart::ReadConfig(ConfigIOT& config) {
    if (window == nullptr)
        return;
    if (window->VrNumEdit_fAnalyzedMin != nullptr && window->VrNumEdit_fAnalyzedMax != nullptr)
        frequencyConstraints.set_minmax(window->VrNumEdit_fAnalyzedMin->Value(),
                                        window->VrNumEdit_fAnalyzedMax->Value());
    // Without keys of its own the waterfall shows the frequency window the
    // settings give the window ("fMin", "fMax"), else the analysed range.
    const double fMin = config.Read("3DfMin", config.Read("fMin", 0.0));
    const double fMax =
        config.Read("3DfMax", config.Read("fMax", window->analysedMax * window->hzToUnit));
    frequencyNavigator.auto_scale(fMin, fMax);
    if (amplitudeAxis == nullptr || !amplitudeNavigator)
        return;
    AxisParmsT p(amplitudeAxis);
    p.min = config.Read("3DyMin", p.min);
    p.max = config.Read("3DyMax", p.max);
    // The stored limits are bounded before they reach the axis, since set_axis writes them
    // directly and not through the navigator's own scaling.
    if (amplitudeNavigator->constraints != nullptr)
        amplitudeNavigator->constraints->bound_axis_parameters(p);
    p.set_axis(amplitudeAxis);
    amplitudeNavigator->update_visibility();
}

// ---------------------------------------------------------------- navigator callbacks

void TFrame_Chart::FrequencyBeforeChange(void* self) {
    // Runs while the old scale still holds, so the lines can note where they stand in pixels.
    // FrequencyAfterChange then brings them into view on the new scale.
    auto* frame = static_cast<TFrame_Chart*>(self);
    for (auto& line : frame->freqLines)
        if (line)
            line->UpdatePixelPos();
}

void TFrame_Chart::FrequencyAfterChange(void* self) {
    auto* frame = static_cast<TFrame_Chart*>(self);
    for (auto& line : frame->freqLines)
        if (line)
            line->KeepVisible();
    if (frame->cursorFrame != nullptr)
        frame->cursorFrame->UpdateTexts();
}

void TFrame_Chart::AmplitudeAfterChange(void* self) {
    auto* frame = static_cast<TFrame_Chart*>(self);
    TForm_Fennic3D* window = frame->window;
    TChartSettings_Fyx3D* settings = SettingsOf(window);
    // The 2D chart follows only if the link is ticked, the 3D view is shown and the 2D chart does
    // not scale itself, as the two would otherwise work against each other. Settings exist only
    // with a window, so window needs no test of its own.
    if (settings != nullptr && Ticked(settings->CheckBox_Sync2D) && window->view3D &&
        !Ticked(window->CheckBox_YLockAutoscale))
        window->SetAmplitudeWindow(frame->amplitudeAxis->Minimum(),
                                   frame->amplitudeAxis->Maximum());
    if (frame->spectrumCursor)
        frame->spectrumCursor->Draw(false);
}

// ---------------------------------------------------------------- handlers

void TFrame_Chart::ChartTool_RotateRotate(TObject* /*Sender*/) {
    if (TChartView_Fyx3D* view = ViewOf(window))
        view->TakeRotationFromChart();
    // Turning only sets a mark. The costly Rebuild with the new angle waits until the button is
    // released in ChartMouseUp.
    rotated = true;
}

void TFrame_Chart::ChartMouseUp(TObject* /*Sender*/, TMouseButton Button, TShiftState Shift,
                                int X, int Y) {
    if (spectrumCursor)
        spectrumCursor->MouseEvent(2, Button, Shift, X, Y);
    if (rotated)
        Rebuild();
    translating = false;
    rotated = false;
}

void TFrame_Chart::ChartMouseWheel(TObject* /*Sender*/, TShiftState /*Shift*/, int WheelDelta,
                                   TPoint /*MousePos*/, bool& Handled) {
    // A delta of 0 leaves the zoom as it is.
    const double factor = WheelDelta > 0 ? 1.1 : WheelDelta < 0 ? 0.9 : 1.0;
    TView3DOptions& view3D = Chart->View3DOptions;
    TChartView_Fyx3D* view = ViewOf(window);
    double zoom = view3D.Zoom * factor;
    // The zoom goes through the edit and is read back, so that its limits apply and the field
    // shows what the chart uses. Without the edit the limits are 50 and 2000.
    if (view != nullptr && view->VrNumEdit_Zoom != nullptr) {
        view->VrNumEdit_Zoom->SetValue(zoom);
        zoom = view->VrNumEdit_Zoom->Value();
    } else {
        zoom = std::clamp(zoom, 50.0, 2000.0);
    }
    if (view3D.Zoom != 0) {
        // The offsets grow by the same ratio, so the picture keeps its place relative to the
        // centre: from zoom 100 to 110 an offset of 40 becomes 44. A zoom of 0 is left out, as it
        // would be a division by zero.
        const double q = zoom / view3D.Zoom;
        view3D.Zoom = static_cast<int>(std::trunc(view3D.Zoom * q));
        view3D.HorizOffset = static_cast<int>(std::trunc(view3D.HorizOffset * q));
        view3D.VertOffset = static_cast<int>(std::trunc(view3D.VertOffset * q));
    }
    if (view != nullptr) {
        view->ShowZoom();
        view->ShowTranslation();
    }
    Rebuild();
    Handled = true;
}

void TFrame_Chart::ChartClick(TObject* /*Sender*/) {
    Chart->SetFocus();
}

void TFrame_Chart::ChartMouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState Shift,
                                  int X, int Y) {
    if (spectrumCursor)
        spectrumCursor->MouseEvent(0, Button, Shift, X, Y);
    if (Button == mbLeft) {
        // Position and offsets at the press are kept together. Each move is worked out from them
        // and not from the last move, so rounding does not add up.
        translating = true;
        pressX = X;
        pressY = Y;
        pressHorizOffset = Chart->View3DOptions.HorizOffset;
        pressVertOffset = Chart->View3DOptions.VertOffset;
    }
}

void TFrame_Chart::ChartMouseMove(TObject* /*Sender*/, TShiftState Shift, int X, int Y) {
    // The spectrum cursor sees the move first. If it is being dragged, the shift started by the
    // same left press ends, or the view would move along with the cursor.
    if (spectrumCursor) {
        spectrumCursor->MouseEvent(1, mbLeft, Shift, X, Y);
        if (spectrumCursor->dragging)
            translating = false;
    }
    if (!translating)
        return;
    TView3DOptions& view3D = Chart->View3DOptions;
    TChartView_Fyx3D* view = ViewOf(window);
    // A press at 100 with an offset of 20, moved to 130, gives an offset of 50.
    double h = X + pressHorizOffset - pressX;
    double v = Y + pressVertOffset - pressY;
    if (view != nullptr && view->VrNumEdit_HorTrans != nullptr &&
        view->VrNumEdit_VertTrans != nullptr) {
        view->VrNumEdit_HorTrans->SetValue(h);
        h = view->VrNumEdit_HorTrans->Value();
        view->VrNumEdit_VertTrans->SetValue(v);
        v = view->VrNumEdit_VertTrans->Value();
    }
    view3D.HorizOffset = static_cast<int>(h);
    view3D.VertOffset = static_cast<int>(v);
    Chart->Invalidate();
}

void TFrame_Chart::ChartResize(TObject* /*Sender*/) {
    // The width of the plot enters the frequency step, so a new size needs new bins and points.
    Rebuild();
    if (window != nullptr)
        window->resized3D = true;
}

void TFrame_Chart::ChartAfterDraw(TObject* /*Sender*/) {
    // Unit and spectrum cursor are painted over the finished picture and are not part of the
    // series, so they have to be drawn again after each painting.
    DrawAmplitudeUnit();
    if (spectrumCursor)
        spectrumCursor->Draw(false);
}

void TFrame_Chart::ChartTool_CursorChange(TCursorTool* Sender, int /*x*/, int /*y*/,
                                          double /*XValue*/, double /*YValue*/,
                                          TChartSeries* /*Series*/, int /*ValueIndex*/) {
    // The left press that takes hold of a cursor has also started a shift of the view; it is ended
    // here, even without a window.
    translating = false;
    if (window == nullptr)
        return;
    const auto tag = static_cast<int>(window->GetTag(Sender));
    if (tag >= 0 && cursorFrame != nullptr)
        cursorFrame->CursorMoved(tag);
}

void TFrame_Chart::ChartTool_CursorDragChange(TCursorTool* /*Sender*/, int state) {
    if (state == 2)
        translating = false;
}

void TFrame_Chart::SpeedButton_TransClick(TObject* /*Sender*/) {
    ChartTool_Rotate->SetActive(false);
}

void TFrame_Chart::SpeedButton_RotClick(TObject* /*Sender*/) {
    ChartTool_Rotate->SetActive(true);
}

TColor TFrame_Chart::SeriesGetColor(TWaterFallSeries* /*Sender*/, int ValueIndex) {
    // BuildRow gives each point of a row the time of its spectrum as Z, so comparing the time
    // colours the whole selected row. The index is checked first, because the value is read by it.
    if (ValueIndex >= 0 && ValueIndex < Series->ZValues()->Count() && spectrumCursor &&
        spectrumCursor->ContainsTime(Series->ZValues()->Value(ValueIndex)))
        return clLime;
    return seriesColour_;
}

void TFrame_Chart::ChartDblClick(TObject* /*Sender*/) {
    if (TChartView_Fyx3D* view = ViewOf(window))
        view->FitToWindow(true);
}
