// The order analyzer window's charts: the four channels bound to their
// series and axes, the chart set-up and defaults of a new window, the
// arrangement for one to four channels, the speed-over-time diagram drawn
// from the speed history, the pixel step of the frequency axis and the Y
// zoom modes.
#include "ButtonGlyphs.h"
#include "FennicSpeedChannel.h"
#include "FennicSpeedForm.h"
#include "FrequencyHistory.h"

#include "DataSets.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

using fennicspeed::T;

// The history keeps its times in seconds while the time axis counts in days, as date values do;
// one hour is 3600 / 86400 = 1/24 on the axis.
constexpr double SecondsPerDay = 86400.0;

// Channel colours by index; the fourth is brown.
constexpr TColor kChannelColors[4] = {clBlue, clPurple, clGreen, static_cast<TColor>(16512)};

// Margins of Chart1 and the axis offsets (pixels outward from the plot) by
// the number of channels in use; channels 1 and 2 stand left, 3 and 4 right.
struct MarginRowT {
    int left, right;
    // One offset for each channel, also for those not in use, whose entries have no visible effect
    // on the plot.
    int offsets[4];
};
// Indexed by the number of channels minus one. With two channels the left margin of 80 holds two
// axes: channel 1 is 40 pixels outward and channel 2 stands at the plot. The fourth channel widens
// the right margin from 55 to 95 in the same way.
constexpr MarginRowT kMargins[4] = {
    {40, 15, {0, 0, 0, 0}},
    {80, 15, {-40, 0, 0, 0}},
    {80, 55, {-40, 0, 0, 0}},
    {80, 95, {-40, 0, 0, -40}},
};

std::size_t At(int i) {
    return static_cast<std::size_t>(i);
}

} // namespace

// ---------------------------------------------------------------- construction

void TForm_FennicSpeed::CreateChannels() {
    for (int i = 0; i < 4; ++i) {
        const std::size_t k = At(i);
        Channels[k] = std::make_unique<FennicSpeedChannel>(this);
        FennicSpeedChannel& ch = *Channels[k];
        AddChannel(&ch);
        ch.Index = static_cast<std::uint8_t>(i);
        ch.Form = this;
        ch.SetIndex(i);
        ch.Color = kChannelColors[k];
        // Series and custom axes are ordered alike: 0 to 3 are the amplitudes, 4 to 7 the phases
        // of the same channels. Channel 2 thus has entries 1 and 5 of both.
        ch.AmpSeries[0] = Series[k];
        ch.PhaseSeries[0] = Series[k + 4];
        ch.AmpAxis = Chart1->CustomAxes()->Items(i);
        ch.PhaseAxis = Chart1->CustomAxes()->Items(i + 4);
        for (TChartAxis* axis : {ch.AmpAxis, ch.PhaseAxis}) {
            if (axis == nullptr)
                continue;
            axis->SetOtherSide(i >= 2);
            // Makes the axis position count in pixels; ArrangeChartMargins relies on it when it
            // sets its offsets.
            axis->SetPositionUnits(muPixels);
        }
        ch.AmpArrows = ChartTool_YArrows[k];
        ch.PhaseArrows = ChartTool_PhaseArrows[k];
        ch.YZoomIn = VrBButton_YZoomIn[k];
        ch.YZoomOut = VrBButton_YZoomOut[k];
        ch.PZoomIn = VrBButton_PZoomIn[k];
        ch.PZoomOut = VrBButton_PZoomOut[k];
        ch.StatusBar = StatusBars[k];
        ch.CursorLabels = {Label_Cursor1[k], Label_Cursor2[k], Label_CursorDiff[k]};
        // Comes last, once all series, axes and buttons are bound, so Init finds the channel
        // complete.
        ch.Init();
    }
}

// Runs once the channels exist. The order matters: the display controls are built before glyphs
// and defaults touch them, and the charts are placed and set up before the defaults call handlers
// that work on them.
void TForm_FennicSpeed::InitLayout() {
    BuildDisplayControls();
    // The display page's speed buttons get their pictures.
    SetZoomModeGlyphs(YZoomButtons[0], YZoomButtons[1], YZoomButtons[2], YZoomButtons[3]);
    SetButtonGlyph(SpeedButton_fScale, bgAutoScale);
    SetButtonGlyph(SpeedButton_fOriginal, bgOriginalFrequency);
    SetButtonGlyph(SpeedButton_fSpeed, bgRotationFrequency);
    ArrangeCharts();
    InitCharts();
    BindChartHandlers();
    InitDefaults();
}

void TForm_FennicSpeed::InitCharts() {
    ArrangeChartMargins();
    // A new set-up starts without a speed history, so ScaleTimeAxis at the end falls back to its
    // default span.
    History.reset();
    // The axis is added only if there is none yet, so a repeated call keeps using the same one.
    if (Chart_Time->CustomAxes()->Count() == 0)
        Chart_Time->CustomAxes()->Add();
    TimeAxis = Chart_Time->CustomAxes()->Items(0);
    // The unit label stands in the time labels' column at the plot's foot:
    // a label drawn in its rows would be drawn against it.
    TimeAxis->OnDrawLabel = [this](TChartAxis* axis, int& /*x*/, int& y, int& /*z*/,
                                   UnicodeString& /*text*/, bool& draw) {
        if (Label_TimeAxis == nullptr || !Label_TimeAxis->Visible())
            return;
        // The unit label's position counts from the panel and the axis label's from the chart, so
        // the chart's top is subtracted first.
        const int unitTop = Label_TimeAxis->Top() - Chart_Time->Top();
        const int height = axis->LabelsHeight();
        const int labelTop = y - height / 2;
        // Two vertical ranges overlap when each begins above the other's end. A unit label from
        // 180 to 193 and an axis label 12 high centred at 178, so from 172 to 184, collide and the
        // axis label is left out.
        if (unitTop < labelTop + height && labelTop < unitTop + Label_TimeAxis->Height())
            draw = false;
    };
    Series_Time->SetCustomVertAxis(TimeAxis);
    // Speeds run along the top axis, which the frequency navigator mirrors below, so the time
    // chart shows the same speed range as the main chart.
    Series_Time->SetHorizAxis(aTopAxis);
    Series_Time->LinePen.Width = 1;
    Series_Time->Stairs = true;
    Series_Time->SetSeriesColor(Channels[0]->Color);

    FreqAxisConstraints->set_free_grid();
    FreqAxisNavigator->set_inout_buttons_fixed(false);
    FreqAxisNavigator->set_mirror_axis(Chart_Time->TopAxis());
    // Both charts are laid out before the navigator arranges its elements on them.
    Chart1->EnsureLayout();
    Chart_Time->EnsureLayout();
    FreqAxisNavigator->arrange_elements();

    // The limits are set before the first scaling, so auto_scale already works under them.
    FreqAxisConstraints->set_max_range(40000.0);
    FreqAxisConstraints->set_min_range(1.0);
    FreqAxisConstraints->set_minmax(VrNumEdit_RotFmin->Value(), VrNumEdit_RotFmax->Value());
    FreqAxisNavigator->auto_scale(VrNumEdit_RotFmin->Value(), VrNumEdit_RotFmax->Value());
    // Follows the scaling, as that can change which zoom buttons the navigator shows.
    FollowFreqZoomButtons();
    ScaleTimeAxis();
    SpeedButton_fScale->SetEnabled(true);
}

void TForm_FennicSpeed::InitDefaults() {
    Expanded = true;
    FillModeList();
    ComboBox_PhaseSize->Items()->Clear();
    // The order of the entries carries meaning: index 0 must remain amplitude alone, since the
    // text export and UpdatePhaseSizeEnabled test for it.
    for (const char* item : {"nur Amplitude anzeigen", "vorwiegend Amplitude anzeigen",
                             "vorwiegend Phase anzeigen", "nur Phase anzeigen"})
        ComboBox_PhaseSize->Items()->Add(T(item));
    ComboBox_PhaseSize->SetItemIndex(1);
    // Setting an index in code raises no change event, so this handler and the ones below are
    // called by hand to bring the window in line with the selection.
    ComboBox_PhaseSizeChange(nullptr);

    ComboBox_fUnit->SetItemIndex(1);
    ComboBox_fUnitChange(nullptr);

    // One step in percent for each entry added below, in the same order; both have to be changed
    // together. The selections that follow mean 10 % for Y and 50 % for the frequency axis.
    MoveSteps = {10, 20, 50, 100};
    for (TComboBox* box : {ComboBox_YDiff, ComboBox_fDiff}) {
        box->Items()->Clear();
        for (const char* item : {"  10 %", "  20 %", "  50 %", "100 %"})
            box->Items()->Add(item);
    }
    ComboBox_YDiff->SetItemIndex(0);
    ComboBox_fDiff->SetItemIndex(2);
    ComboBox_YDiffChange(nullptr);
    ComboBox_fDiffChange(nullptr);

    YZoomMode = 0;
    // Belongs to the speed button pressed below. BuildExportText writes its common table only with
    // this value.
    FAxisTransformation = 1;
    SpeedButton_fSpeed->SetDown(true);
    if (ComboBox_DeltaFMin->Items()->Count() > 0) {
        // A selection already made is kept, and its handler still runs so that the dependent
        // values are set.
        if (ComboBox_DeltaFMin->ItemIndex() < 0)
            ComboBox_DeltaFMin->SetItemIndex(2);
        ComboBox_DeltaFMinChange(nullptr);
    }
    PageControl_Settings->SetActivePage(TabSheet_Signal);
    CheckBox_IgnoreSpeedArtefacts->SetChecked(false);
    Panel_MaxSpeedChange->SetVisible(false);
    CompressView();
    // Without a minimum height the present one is kept.
    SetClientHeight(Constraints.MinHeight > 0 ? Constraints.MinHeight : ClientHeight());
    SetWidth(512);
}

// ---------------------------------------------------------------- run look

void TForm_FennicSpeed::ShowRunning() {
    VrPowerButton1->SetCaption(T("Stop"));
    VrPowerButton1->SetActive(true);
    // Marks just the channels in use; the state shown by the others isn't touched.
    for (int i = 0; i < NumChannels; ++i)
        Channels[At(i)]->MarkRunning();
}

void TForm_FennicSpeed::ShowStopped() {
    VrPowerButton1->SetCaption(T("Start"));
    VrPowerButton1->SetActive(false);
    for (int i = 0; i < NumChannels; ++i)
        Channels[At(i)]->MarkIdle();
}

void TForm_FennicSpeed::ShowRunState() {
    if (IsRunning())
        ShowRunning();
    else
        ShowStopped();
}

// ---------------------------------------------------------------- arrangement

void TForm_FennicSpeed::ArrangeCharts() {
    // The strip with the channels takes its height from the panel only while visible, so the split
    // below works on the room that is really left.
    const int height =
        Panel_Charts->Height() - (Panel_Channels->Visible() ? Panel_Channels->Height() : 0);
    const bool timeChart = CheckBox_TimeChart != nullptr && CheckBox_TimeChart->Checked();
    // Aligned, the charts stay the ground that their buttons, the splitter
    // and the time unit stand on: the time chart above the status bars, the
    // main chart in the rest.
    Chart_Time->SetAlign(alBottom);
    Chart1->SetAlign(alClient);
    if (timeChart) {
        // The time chart gets the lower quarter. Subtracting gives it the rounding remainder too:
        // 401 pixels split into 300 and 101.
        const int top = height * 3 / 4;
        Chart_Time->SetBounds(0, top, Panel_Charts->Width(), height - top);
        Chart_Time->SetVisible(true);
    } else {
        // A hidden chart takes no part in the alignment, so the main chart fills its room after
        // Realign.
        Chart_Time->SetVisible(false);
    }
    Panel_Charts->Realign();
}

// To be called after a change in the number of channels. It moves axes, margins, zoom buttons and
// the time unit together, as their positions depend on one another.
void TForm_FennicSpeed::ArrangeChartMargins() {
    // The clamp keeps the index between 0 and 3 whatever the number of channels says.
    const MarginRowT& row = kMargins[At(std::clamp(NumChannels, 1, 4) - 1)];
    Chart1->MarginLeft = row.left;
    Chart1->MarginRight = row.right;
    for (int i = 0; i < 4; ++i) {
        FennicSpeedChannel* ch = Channels[At(i)].get();
        for (TChartAxis* axis : {ch->AmpAxis, ch->PhaseAxis})
            if (axis != nullptr)
                axis->SetPositionPercent(row.offsets[i]);
    }
    Chart1->EnsureLayout();
    // The zoom buttons are placed at the left and right edge of the plot, so they move inward when
    // further axes widen the margins.
    VrBButton_fZoomOut->SetLeft(Chart1->Left() + Chart1->MarginLeft);
    VrBButton_fZoomIn->SetLeft(Chart1->Left() + Chart1->Width() - Chart1->MarginRight -
                               VrBButton_fZoomIn->Width());
    // Equal margins keep a speed at the same horizontal place in both charts.
    Chart_Time->MarginLeft = Chart1->MarginLeft;
    Chart_Time->MarginRight = Chart1->MarginRight;
    Chart_Time->EnsureLayout();
    if (Label_TimeAxis != nullptr) {
        const TRect plot = Chart_Time->ChartRect();
        // Stands 37 pixels left of the plot and 2 above its foot, where the OnDrawLabel handler of
        // the time axis keeps labels away. With a left margin of 80 that is 43 pixels into the
        // chart.
        Label_TimeAxis->SetLeft(Chart_Time->Left() + Chart_Time->MarginLeft - 37);
        Label_TimeAxis->SetTop(Chart_Time->Top() + plot.Bottom - Label_TimeAxis->Height() - 2);
    }
}

// Takes the speed limits, held in Hz, over to the axis in the unit shown. A visible range inside
// the limits is kept, so the user's zoom survives, and only the zoom buttons are brought up to
// date.
void TForm_FennicSpeed::ApplySpeedRange() {
    const double lo = MinSpeedHz * UnitFactor;
    const double hi = MaxSpeedHz * UnitFactor;
    FreqAxisConstraints->set_minmax(lo, hi);
    const double min = FreqAxis->Minimum();
    const double max = FreqAxis->Maximum();
    if (min >= lo && max <= hi) {
        FreqAxisNavigator->update_visibility();
        FollowFreqZoomButtons();
        return;
    }
    // Just the end that lies outside is pulled in. With limits of 600 to 3000 a view of 300 to
    // 1200 becomes 600 to 1200.
    FreqAxisNavigator->auto_scale(min < lo ? lo : min, max > hi ? hi : max);
    FollowFreqZoomButtons();
}

void TForm_FennicSpeed::FollowFreqZoomButtons() {
    if (BitBtn_fZoomOut != nullptr)
        BitBtn_fZoomOut->SetEnabled(VrBButton_fZoomOut->Visible());
    if (BitBtn_fZoomIn != nullptr)
        BitBtn_fZoomIn->SetEnabled(VrBButton_fZoomIn->Visible());
}

// ---------------------------------------------------------------- drawing

void TForm_FennicSpeed::UpdatePixelStep() {
    for (int i = 0; i < NumChannels; ++i)
        Channels[At(i)]->ClearSeries();
    Chart_Time->Invalidate();
    const int w = Chart1->ChartWidth();
    // A chart without width, as before its first layout, leaves the former step in place and
    // avoids a division by zero.
    if (w <= 0)
        return;
    // Speed per pixel in the unit shown, but not finer than the measurement resolves. A range of
    // 600 to 3000 on 400 pixels gives 6; with a resolution of 0.05 Hz and a factor of 60 the lower
    // limit is 3, so 6 is taken, or 0.1 Hz.
    PixelStep = std::max(std::fabs(FreqAxis->Maximum() - FreqAxis->Minimum()) / w,
                         SpeedResolution * UnitFactor);
    PixelStepHz = PixelStep * UnitScale;
}

void TForm_FennicSpeed::RedrawCurves() {
    if (!Channels[0]->HasData())
        return;
    if (History && History->Count() > 0 && PixelStepHz > 0.0) {
        const double begin = TimeAxis->Minimum() * SecondsPerDay;
        const double end = TimeAxis->Maximum() * SecondsPerDay;
        // Reads the history in steps of one pixel of speed, so changes too small to be seen cost
        // no points.
        FrequencyHistoryReaderT reader(History.get(), PixelStepHz);
        double speed = 0.0;
        double time = 0.0;
        // Starting from the entry before the visible range lets the line enter the plot at the
        // speed that held there.
        reader.SeekBefore(begin, speed, time);
        // Without an entry before the visible range the drawing starts at
        // the first entry; when all lie before it, at the last one.
        const std::size_t count = History->Count();
        if (reader.Index >= count || (reader.Index == 0 && History->Times[0] >= begin)) {
            // The history isn't empty here, so count - 1 is a valid index. Speed and time must be
            // read again, since they belong to the position just chosen.
            reader.Index = static_cast<std::uint32_t>(reader.Index >= count ? count - 1 : 0);
            speed = History->Speeds[reader.Index];
            time = History->Times[reader.Index];
        }
        int written = 0;
        auto put = [&](double s, double t) {
            const double x = s * UnitFactor;
            const double y = t / SecondsPerDay;
            // Points of the last drawing are overwritten and new ones added only past their end,
            // so the series isn't cleared for every redraw.
            if (written < Series_Time->Count()) {
                Series_Time->SetXValue(written, x);
                Series_Time->SetYValue(written, y);
            } else {
                Series_Time->AddXY(x, y);
            }
            ++written;
        };
        while (time < end) {
            put(speed, time);
            if (!reader.Next(speed, time)) {
                // After the last step the reader may leave an entry that isn't drawn yet. It is
                // added only if it differs from the last point, so the line reaches the newest
                // entry without a duplicate.
                if (time < end && (Series_Time->XValue(written - 1) != speed * UnitFactor ||
                                   Series_Time->YValue(written - 1) != time / SecondsPerDay))
                    put(speed, time);
                break;
            }
        }
        // Stairs need pairs: an odd count gets one more copy of the last
        // point, and points from an earlier, longer drawing repeat it.
        if (written > 0) {
            const double x = Series_Time->XValue(written - 1);
            const double y = Series_Time->YValue(written - 1);
            // Done before the surplus points are overwritten, so that loop covers the added point
            // as well.
            if (Series_Time->Count() % 2 != 0)
                Series_Time->AddXY(x, y);
            // Surplus points fall onto the last one and add no visible line. If 10 points were
            // there and 7 are written now, points 7 to 9 take the place of point 6.
            for (int p = written; p < Series_Time->Count(); ++p) {
                Series_Time->SetXValue(p, x);
                Series_Time->SetYValue(p, y);
            }
        }
    }
    Chart_Time->Invalidate();
    for (int i = 0; i < NumChannels; ++i)
        Channels[At(i)]->RedrawCurves();
    // Comes after the channels have redrawn, because ApplyYZoomMode scales by the values in their
    // series. The larger of the two sides is the one rescaled.
    if (CheckBox_YLockAutoscale != nullptr && CheckBox_YLockAutoscale->Checked())
        ApplyYZoomMode(!AmpSideIsLarger(), YZoomMode);
}

void TForm_FennicSpeed::TimeAxisSpan(bool hasHistory, double first, double last, double& t0,
                                     double& t1) {
    if (!hasHistory) {
        t0 = 0.0;
        t1 = 100.0;
        return;
    }
    // Leaves 5 % of room at both ends. A start within 1 % of the end is drawn from zero: 1 s to
    // 600 s gives 0.95 and 630, and as 6.3 exceeds 0.95 the axis begins at 0. For 100 s to 200 s
    // it stays at 95 to 210.
    t0 = first * 0.95;
    t1 = last * 1.05;
    if (t1 * 0.01 > t0)
        t0 = 0.0;
}

void TForm_FennicSpeed::ScaleTimeAxis() {
    double t0 = 0.0;
    double t1 = 0.0;
    const bool has = History && History->Count() > 0;
    // The history's ends are read only if it has entries, as front() and back() need at least one.
    TimeAxisSpan(has, has ? History->Times.front() : 0.0, has ? History->Times.back() : 0.0, t0,
                 t1);
    AxisParmsT p;
    p.valid = true;
    p.min = t0 / SecondsPerDay;
    p.max = t1 / SecondsPerDay;
    p.increment = (p.max - p.min) / 10.0;
    // The constraints may alter the wished range or refuse it, so p is examined afterwards and the
    // axis keeps its range if nothing usable is left.
    TimeAxisConstraints->bound_axis_parameters(p);
    const bool scaled = p.valid && p.min < p.max;
    // The format before the range: an axis with a time format keeps its
    // labels apart, one without would draw a label at every step, also
    // where neighbours meet.
    const bool hours = (scaled ? p.max : TimeAxis->Maximum()) > 3600.0 / SecondsPerDay;
    TimeAxis->SetDateTimeFormat(hours ? "hh:nn" : "nn:ss");
    if (scaled)
        p.set_axis(TimeAxis);
    // In the axis format minutes are written nn, while the label shows the user the customary mm.
    if (Label_TimeAxis != nullptr)
        Label_TimeAxis->SetCaption(hours ? "hh:mm" : "mm:ss");
}

// ---------------------------------------------------------------- Y zoom modes

bool TForm_FennicSpeed::AmpSideIsLarger() const {
    const TChartAxis* axis = Channels[0]->AmpAxis;
    // The larger side is told by where the amplitude axis starts, in percent of the chart: up to
    // the middle means at least half is left for it. Without an axis the amplitudes count as
    // larger.
    return axis == nullptr || axis->StartPosition() <= 50.0;
}

// Scales the Y axes of one side for all channels in use. Mode 0 scales each channel by itself, 1
// gives all the same range, 2 stacks them in bands with own scales, 3 stacks them with one common
// scale. Other values change nothing.
void TForm_FennicSpeed::ApplyYZoomMode(bool phaseAxes, int mode) {
    const int n = std::clamp(NumChannels, 1, 4);
    auto navigatorOf = [&](int i) {
        FennicSpeedChannel& ch = *Channels[At(i)];
        return phaseAxes ? ch.PhaseNavigator.get() : ch.AmpNavigator.get();
    };
    // The Y data of channel i; with the safety zone of the stacked modes.
    auto rangeOf = [&](int i, bool safetyZone) {
        FennicSpeedChannel& ch = *Channels[At(i)];
        // Stays invalid when there is no series to include, and the callers pass over such
        // channels.
        AxisDataRangeT range;
        if (TFastLineSeries* series = phaseAxes ? ch.PhaseSeries[0] : ch.AmpSeries[0])
            range.include(series->YValues());
        if (safetyZone && range.valid)
            range.add_securezone(15);
        return range;
    };
    auto band = [n](int j) {
        // Splits the axis into n equal parts, with channel 1 in the last. For two channels the
        // first gets 0.5 to 1 and the second 0 to 0.5.
        return AxisPartT{static_cast<double>(n - j - 1) / n, static_cast<double>(n - j) / n};
    };
    switch (mode) {
    case 0:
        for (int i = 0; i < n; ++i) {
            if (phaseAxes)
                Channels[At(i)]->AutoScalePhase();
            else
                Channels[At(i)]->AutoScaleAmplitude();
        }
        break;
    case 1: {
        AxisDataRangeT all;
        for (int i = 0; i < n; ++i) {
            const AxisDataRangeT own = rangeOf(i, false);
            // The first valid range starts the union and later ones widen it, so the initial
            // values of an invalid range don't enter.
            if (own.valid)
                all.set_minmax(all.valid ? std::min(all.min, own.min) : own.min,
                               all.valid ? std::max(all.max, own.max) : own.max);
        }
        if (!all.valid)
            break;
        // Zero is included first and the margin added last, so the margin is measured on the final
        // range. Holding at zero applies to amplitudes alone, as phases may be negative.
        all.include_zero();
        if (!phaseAxes)
            HoldAtZeroWhenPositive(all);
        all.add_margin();
        for (int i = 0; i < n; ++i)
            if (AxisNavigatorT* nav = navigatorOf(i)) {
                // Each navigator works on a copy, so a change made through the pointer doesn't
                // reach the next channel.
                AxisDataRangeT own = all;
                nav->auto_scale(&own);
            }
        break;
    }
    case 2:
        for (int j = 0; j < n; ++j) {
            AxisDataRangeT range = rangeOf(j, true);
            if (AxisNavigatorT* nav = navigatorOf(j); nav != nullptr && range.valid)
                nav->auto_scale(&range, band(j));
        }
        break;
    case 3: {
        const AxisConstraintsT& rules =
            phaseAxes ? *PhaseAxisConstraints : *AmplitudeAxisConstraints;
        AxisParmsT best;
        for (int j = 0; j < n; ++j) {
            const AxisDataRangeT range = rangeOf(j, true);
            AxisParmsT p;
            if (range.valid)
                rules.auto_scale(p, range, band(j));
            // Keeps the parameters with the largest increment, the scale of the channel that needs
            // most room, so the data of the others fit their bands at the same scale.
            if (p.valid && (!best.valid || p.increment > best.increment))
                best = p;
        }
        if (!best.valid)
            break;
        for (int j = 0; j < n; ++j) {
            const AxisDataRangeT range = rangeOf(j, true);
            if (AxisNavigatorT* nav = navigatorOf(j); nav != nullptr && range.valid) {
                // The common scale is copied for each channel and then centred on its own data in
                // its band, so the first pass over all channels has to be complete before.
                AxisParmsT p = best;
                nav->center_data(p, range, band(j));
            }
        }
        break;
    }
    default:
        break;
    }
}

void TForm_FennicSpeed::UpdatePhaseSizeEnabled() {
    // Stays true only if each channel in use is in a mode without phase display; one other mode is
    // enough to leave the choice to the user.
    bool amplitudeOnly = true;
    for (int i = 0; i < NumChannels; ++i) {
        const int mode = Channels[At(i)]->OpMode;
        if (mode != FennicSpeedChannel::ModeSum && mode != FennicSpeedChannel::ModeAcoustic)
            amplitudeOnly = false;
    }
    if (amplitudeOnly) {
        // The list is set to amplitudes alone and its handler run before it is locked. When it is
        // enabled again later, that entry remains selected until the user changes it.
        ComboBox_PhaseSize->SetItemIndex(0);
        ComboBox_PhaseSizeChange(nullptr);
    }
    ComboBox_PhaseSize->SetEnabled(!amplitudeOnly);
}
