// The order analyzer's axis controls: automatic scaling, zoom and move of
// the frequency axis, the split between phase and amplitude sections, the
// Y axis buttons and zoom modes, the mouse on both charts, the label rules
// of the vertical axes and the clipping of the curves to their section.
#include "FennicSpeedChannel.h"
#include "FennicSpeedForm.h"

#include "DataSets.h"
#include "FennicDisplay.h"
#include "Translate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

using fennicspeed::T;

// The cast wraps a negative index to a huge one, so indexes that come from outside a counting loop
// are tested first, as ComboBox_fDiffChange does with item >= 0.
std::size_t At(int i) {
    return static_cast<std::size_t>(i);
}

// A box that has not been built counts as unticked, so the handlers can ask for its state without
// a null check of their own.
bool Ticked(const TCheckBox* box) {
    return box != nullptr && box->Checked();
}

// The channel's four zoom buttons stand in its labels' column at the ends
// of its value and phase axes, two of them beside the split between the
// axes: a label of either axis drawn in their rows would be drawn against one.
bool ZoomButtonOfChannelBesideLabel(const FennicSpeedChannel& ch, int y, int labelHeight) {
    for (const VAzBitmapButton* button : {ch.YZoomIn, ch.YZoomOut, ch.PZoomIn, ch.PZoomOut})
        if (ZoomButtonBesideLabel(button, y, labelHeight))
            return true;
    return false;
}

// The splitter between the phase and the amplitude section lies across the
// labels' column where the two axes meet: the end label of either axis
// drawn in its rows would be cut by it and meet the other axis' end label.
bool SplitterBesideLabel(const TControl* splitter, const TControl* chart, int y, int labelHeight) {
    // A hidden splitter takes no labels away; it is hidden when one section fills the whole plot.
    if (splitter == nullptr || chart == nullptr || !splitter->Visible())
        return false;
    // Splitter and chart are both placed in the panel's coordinates, while y counts from the
    // chart's top edge; the subtraction brings the splitter into the label's coordinates.
    const int top = splitter->Top() - chart->Top();
    // y is taken as the middle of the label. With a height of 14 and y = 100 the label covers rows
    // 93 to 106: a splitter 2 pixels high hides it at top 106 but no longer at 107.
    const int labelTop = y - labelHeight / 2;
    return top < labelTop + labelHeight && labelTop < top + splitter->Height();
}

} // namespace

// ---------------------------------------------------------------- controls

void TForm_FennicSpeed::BuildDisplayControls() {
    // The controls made here are dereferenced unchecked by BindChartHandlers, which therefore has
    // to run after this method.
    TTabSheet* d = TabSheet_Display;
    auto speedButton = [&](const char* name, int left, int top, const char* hint) {
        auto* b = PlaceControl<TSpeedButton>(this, d, name, left, top, 24, 22);
        b->Hint = hint;
        b->ShowHint = true;
        return b;
    };
    auto bitButton = [&](const char* name, int left, int top, const char* caption) {
        return PlaceControl<TBitBtn>(this, d, name, left, top, 60, 22, caption);
    };
    auto checkBox = [&](const char* name, int left, int top, int width, const char* caption) {
        return PlaceControl<TCheckBox>(this, d, name, left, top, width, 17, caption);
    };

    // Frequency axis.
    SpeedButton_fScale = speedButton("SpeedButton_fScale", 4, 36, "Automatisch skalieren");
    BitBtn_fZoomIn = bitButton("BitBtn_fZoomIn", 32, 36, "Spreizen");
    BitBtn_fZoomOut = bitButton("BitBtn_fZoomOut", 96, 36, "Stauchen");
    VrSpinner_f = PlaceControl<TVrSpinner>(this, d, "VrSpinner_f", 160, 36, 40, 22);
    VrSpinner_f->Orientation = voHorizontal;
    SpeedButton_fOriginal =
        speedButton("SpeedButton_fOriginal", 206, 36, "Kurven bei originaler Frequenz darstellen");
    SpeedButton_fSpeed =
        speedButton("SpeedButton_fSpeed", 232, 36, "Kurven auf Drehfrequenz verschieben");
    // A shared group index makes the two buttons exclude each other: pressing one releases the
    // other.
    for (TSpeedButton* b : {SpeedButton_fOriginal, SpeedButton_fSpeed})
        b->SetGroupIndex(3);
    CheckBox_fLockAutoscale = checkBox("CheckBox_fLockAutoscale", 262, 38, 110, "Autoskalierung");
    CheckBox_fGridFine = checkBox("CheckBox_fGridFine", 376, 38, 100, "Gitter fein");

    // Vertical axes.
    Label_YHeader =
        PlaceControl<TLabel>(this, d, "Label_YHeader", 4, 64, 200, 14, " Y-Achsen (Amplitude) ");
    BitBtn_YZoomIn = bitButton("BitBtn_YZoomIn", 4, 80, "Spreizen");
    BitBtn_YZoomOut = bitButton("BitBtn_YZoomOut", 68, 80, "Stauchen");
    VrSpinner_Y = PlaceControl<TVrSpinner>(this, d, "VrSpinner_Y", 132, 72, 22, 40);
    // The row number is the zoom mode: row m becomes YZoomButtons[m], and the click handlers pass
    // the same number to SelectYZoomMode. Rows, handlers and mode numbers have to be reordered
    // together.
    const char* modes[4][2] = {
        {"SpeedButton_ZoomMax", "Jede Kurve maximiert"},
        {"SpeedButton_ZoomOneScale", "Gleiche Nulllinie, gleiche Skalierung"},
        {"SpeedButton_SplitZoomMax", "Übereinander, jede Kurve maximiert"},
        {"SpeedButton_SplitZoomOneScale", "Übereinander, gleiche Skalierung"},
    };
    for (int m = 0; m < 4; ++m)
        YZoomButtons[At(m)] = speedButton(modes[m][0], 160 + 26 * m, 80, modes[m][1]);
    CheckBox_YLockAutoscale = checkBox("CheckBox_YLockAutoscale", 264, 82, 110, "Autoskalierung");
    CheckBox_YGridFine = checkBox("CheckBox_YGridFine", 376, 82, 100, "Gitter fein");

    CheckBox_ShowRev =
        checkBox("CheckBox_ShowRev", 4, 116, 240, "Messsicherheit in Kurve anzeigen");
    CheckBox_ShowRev->SetChecked(true);
    CheckBox_TimeChart =
        checkBox("CheckBox_TimeChart", 250, 116, 240, "Zeit-Drehzahl-Diagramm anzeigen");
    CheckBox_TimeChart->SetChecked(true);

    // Chart decorations.
    Panel_PhaseSplitter =
        PlaceControl<TPanel>(this, Panel_Charts, "Panel_PhaseSplitter", 0, 0, Chart1->Width(), 2);
    Panel_PhaseSplitter->BevelOuter = bvNone;
    Panel_PhaseSplitter->SetColor(clGray);
    // Stays hidden until ComboBox_PhaseSizeChange finds a split that leaves room for both
    // sections; Chart1Resize gives the panel its real position.
    Panel_PhaseSplitter->SetVisible(false);
    Label_TimeAxis =
        PlaceControl<TLabel>(this, Panel_Charts, "Label_TimeAxis", 0, 0, 34, 14, "mm:ss");
    // Built after the window's translation: the page is translated again.
    TranslateComponent(d, SpeedDomain);
}

// The handlers capture this, so they may only fire while the form exists. The controls are used
// without null checks and must all have been created before.
void TForm_FennicSpeed::BindChartHandlers() {
    SpeedButton_fScale->OnClick = [this](TObject* s) { Button_Scale_fClick(s); };
    // The small button at the axis and the button on the page have different classes; the casts
    // give the list one element type, so that both share a single handler.
    for (TControl* c :
         {static_cast<TControl*>(VrBButton_fZoomIn), static_cast<TControl*>(BitBtn_fZoomIn)})
        c->OnClick = [this](TObject* s) { VrBButton_fZoomInClick(s); };
    for (TControl* c :
         {static_cast<TControl*>(VrBButton_fZoomOut), static_cast<TControl*>(BitBtn_fZoomOut)})
        c->OnClick = [this](TObject* s) { VrBButton_fZoomOutClick(s); };
    VrSpinner_f->OnDownClick = [this](TObject* s) { VrSpinner_fDownClick(s); };
    VrSpinner_f->OnUpClick = [this](TObject* s) { VrSpinner_fUpClick(s); };
    ComboBox_fDiff->OnChange = [this](TObject* s) { ComboBox_fDiffChange(s); };
    ComboBox_YDiff->OnChange = [this](TObject* s) { ComboBox_YDiffChange(s); };
    ChartTool_Arrows_f->OnClick = [this](TAxisArrowTool* s, bool atStart) {
        ChartTool_Arrows_fClick(s, atStart);
    };
    CheckBox_fGridFine->OnClick = [this](TObject* s) { CheckBox_fGridFineClick(s); };
    CheckBox_YGridFine->OnClick = [this](TObject* s) { CheckBox_YGridFineClick(s); };
    CheckBox_fLockAutoscale->OnClick = [this](TObject* s) { CheckBox_fLockAutoscaleClick(s); };
    CheckBox_YLockAutoscale->OnClick = [this](TObject* s) { CheckBox_YLockAutoscaleClick(s); };
    SpeedButton_fOriginal->OnClick = [this](TObject* s) { SpeedButton_fOriginalClick(s); };
    SpeedButton_fSpeed->OnClick = [this](TObject* s) { SpeedButton_fSpeedClick(s); };
    ComboBox_PhaseSize->OnChange = [this](TObject* s) { ComboBox_PhaseSizeChange(s); };
    BitBtn_YZoomIn->OnClick = [this](TObject* s) { BitBtn_YZoomInClick(s); };
    BitBtn_YZoomOut->OnClick = [this](TObject* s) { BitBtn_YZoomOutClick(s); };
    VrSpinner_Y->OnDownClick = [this](TObject* s) { VrSpinner_YDownClick(s); };
    VrSpinner_Y->OnUpClick = [this](TObject* s) { VrSpinner_YUpClick(s); };
    // The index of each button is the mode its handler selects, in the order of the table in
    // BuildDisplayControls.
    YZoomButtons[0]->OnClick = [this](TObject* s) { BitBtn_ZoomMaxClick(s); };
    YZoomButtons[1]->OnClick = [this](TObject* s) { BitBtn_ZoomOneScaleClick(s); };
    YZoomButtons[2]->OnClick = [this](TObject* s) { BitBtn_SplitZoomMaxClick(s); };
    YZoomButtons[3]->OnClick = [this](TObject* s) { BitBtn_SplitZoomOneScaleClick(s); };
    ComboBox_DeltaFMin->OnChange = [this](TObject* s) { ComboBox_DeltaFMinChange(s); };
    CheckBox_ShowRev->OnClick = [this](TObject* s) { CheckBox_ShowRevClick(s); };
    CheckBox_TimeChart->OnClick = [this](TObject* s) { CheckBox_TimeChartClick(s); };

    // Panning along the frequency axis with the left button, zooming it
    // with the right one, on both charts.
    for (TChart* chart : {Chart1, Chart_Time}) {
        chart->SetAllowPanning(pmHorizontal);
        chart->ScrollMouseButton = mbLeft;
        chart->Zoom.Direction = tzdHorizontal;
        chart->Zoom.MouseButton = mbRight;
        // Both charts ask the same navigator, so dragging in the time chart obeys the same limits
        // of the frequency axis as dragging in the upper one.
        chart->OnAllowScroll = [this](TChartAxis* a, double& lo, double& hi, bool& allow) {
            Chart1AllowScroll(a, lo, hi, allow);
        };
        // Undoing a zoom does not return to the previous range but scales the frequency axis
        // automatically, whichever chart it was done in.
        chart->OnUndoZoom = [this](TObject* s) { Button_Scale_fClick(s); };
    }
    Chart1->OnScroll = [this](TObject* s) { Chart1Scroll(s); };
    Chart1->OnZoom = [this](TObject* s) { Chart1Zoom(s); };
    Chart1->OnDblClick = [this](TObject* s) { Chart1DblClick(s); };
    Chart1->OnResize = [this](TObject* s) { Chart1Resize(s); };
    // Every drawing places the unit boxes again: the axes' labels change
    // with each range and unit.
    Chart1->OnBeforeDrawSeries = [this](TObject*) {
        for (int i = 0; i < NumChannels; ++i)
            Channels[At(i)]->PlaceUnitLabel();
    };
    Chart1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Chart1MouseDown(s, b, sh, x, y);
    };
    Chart1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Chart1MouseUp(s, b, sh, x, y);
    };
    Chart_Time->OnScroll = [this](TObject* s) { Chart_TimeScroll(s); };
    Chart_Time->OnZoom = [this](TObject* s) { Chart_TimeZoom(s); };
    Chart_Time->OnDblClick = [this](TObject* s) { Chart_TimeDblClick(s); };
    BindChannelAxisLabels(
        Chart1,
        [this](TChartAxis* s, int& x, int& y, int& z, UnicodeString& t, bool& draw) {
            Chart1CustomAxesDrawLabel(s, x, y, z, t, draw);
        },
        [this](TChartAxis* s, int& x, int& y, int& z, UnicodeString& t, bool& draw) {
            Chart1CustomAxesPhaseDrawLabel(s, x, y, z, t, draw);
        });
    Panel_Charts->OnResize = [this](TObject* s) { Panel_ChartsResize(s); };
}

// ---------------------------------------------------------------- frequency axis

void TForm_FennicSpeed::AutoScaleSpeedRange(double dataLo, double dataHi, double minHz,
                                            double maxHz, double resolution, int plotWidth,
                                            double& lo, double& hi) {
    // A negative upper end is the mark for "no data": Button_Scale_fClick starts with -1 and keeps
    // it if no channel has a data set. The whole permitted range is shown then.
    if (dataHi < 0.0) {
        lo = minHz;
        hi = maxHz;
    } else {
        // A margin of 5 % is added on both sides and cut at the limits: data from 10 to 100 Hz
        // within limits of 5 to 200 Hz give 9.5 to 105 Hz.
        lo = std::max(0.95 * dataLo, minHz);
        hi = std::min(1.05 * dataHi, maxHz);
    }
    // The left side is the frequency range that falls on 100 pixels. It must not be finer than one
    // resolution step. A width of 0 means there is no layout yet; the test is skipped to avoid
    // dividing by it.
    if (plotWidth > 0 && 100.0 * std::fabs(hi - lo) / plotWidth < resolution) {
        // One resolution step for each started 100 pixels: a plot 850 pixels wide and a resolution
        // of 0.5 Hz give 9 * 0.5 = 4.5 Hz.
        const double span = std::ceil(plotWidth * 0.01) * resolution;
        // The upper end is held and the lower one gives way, down to zero at most. With a span of
        // 4.5 Hz, hi = 10 gives 5.5 to 10 Hz, while hi = 3 would start at -1.5 and becomes 0 to
        // 4.5 Hz.
        lo = hi - span;
        if (lo < 0.0) {
            lo = 0.0;
            hi = span;
        }
    }
}

// Also called from the code with a null sender, after a change of the resolution and on double
// clicks; the sender is not used.
void TForm_FennicSpeed::Button_Scale_fClick(TObject* /*Sender*/) {
    // The search starts with the ends reversed, so that the first data set replaces both. If none
    // is found, dataHi stays negative and AutoScaleSpeedRange takes the limits.
    double dataLo = MaxSpeedHz;
    double dataHi = -1.0;
    for (int i = 0; i < NumChannels; ++i) {
        const FennicSpeedChannel& ch = *Channels[At(i)];
        if (!ch.DataSet)
            continue;
        // With transformation 1 the data set's range counts as it is, otherwise it is multiplied
        // by the channel's order: 10 to 50 Hz at order 2 are scaled as 20 to 100 Hz.
        const double f = FAxisTransformation == 1 ? 1.0 : ch.Order;
        dataLo = std::min(dataLo, f * ch.DataSet->GetStart(Method));
        dataHi = std::max(dataHi, f * ch.DataSet->GetEnd(Method));
    }
    // Without a layout the plot width is not positive, and AutoScaleSpeedRange would leave out its
    // minimum range.
    if (Chart1->ChartWidth() <= 0)
        Chart1->EnsureLayout();
    double lo = 0.0;
    double hi = 0.0;
    AutoScaleSpeedRange(dataLo, dataHi, MinSpeedHz, MaxSpeedHz, SpeedResolution,
                        Chart1->ChartWidth(), lo, hi);
    // Everything up to here is in Hz; the axis carries the shown unit. With a factor of 60, 10 to
    // 50 Hz become 600 to 3000.
    lo *= UnitFactor;
    hi *= UnitFactor;
    // Within 0.1 % of the shown range: the axis stays.
    const double min = FreqAxis->Minimum();
    const double max = FreqAxis->Maximum();
    // The tolerance is relative to each end: at 1000 a difference of 0.9 counts as equal, 1.1 does
    // not. An end at exactly zero has no such tolerance, so an axis that starts at 0 is set anew
    // each time.
    const bool same = min != 0.0 && max != 0.0 && std::fabs(lo - min) <= 0.001 * std::fabs(min) &&
                      std::fabs(hi - max) <= 0.001 * std::fabs(max);
    // An empty range (new data sets without bins) leaves the axis as well.
    if (same || !(lo < hi)) {
        // The curves are drawn again even though the axis stays, because the data or settings
        // behind them may have changed since. The pixel step is left alone, as the range is the
        // same.
        RedrawCurves();
        return;
    }
    FreqAxisNavigator->auto_scale(lo, hi);
    AfterFreqAxisMove();
}

void TForm_FennicSpeed::VrBButton_fZoomInClick(TObject* /*Sender*/) {
    FreqAxisNavigator->zoom_in();
    AfterFreqAxisMove();
}

void TForm_FennicSpeed::VrBButton_fZoomOutClick(TObject* /*Sender*/) {
    FreqAxisNavigator->zoom_out();
    AfterFreqAxisMove();
}

// Shifts both ends by the same amount, so the width of the range is kept. A step of 20 % on an
// axis from 100 to 200 gives 120 to 220 for direction 1 and 80 to 180 for direction -1.
void TForm_FennicSpeed::MoveFreqAxis(int direction) {
    const double min = FreqAxis->Minimum();
    const double max = FreqAxis->Maximum();
    const double step = direction * ChartTool_Arrows_f->ScrollPercent * (max - min) * 0.01;
    FreqAxisNavigator->auto_scale(min + step, max + step);
    AfterFreqAxisMove();
}

// Common end of the changes made by buttons, arrows and mouse zoom. The pixel step is renewed
// before the curves are drawn, the same order as in Panel_ChartsResize.
void TForm_FennicSpeed::AfterFreqAxisMove() {
    FollowFreqZoomButtons();
    UpdatePixelStep();
    RedrawCurves();
}

void TForm_FennicSpeed::VrSpinner_fDownClick(TObject* /*Sender*/) {
    MoveFreqAxis(-1);
}

void TForm_FennicSpeed::VrSpinner_fUpClick(TObject* /*Sender*/) {
    MoveFreqAxis(1);
}

void TForm_FennicSpeed::ComboBox_fDiffChange(TObject* /*Sender*/) {
    const int item = ComboBox_fDiff->ItemIndex();
    // The item is -1 when nothing is selected, and At would turn that into a huge index. The
    // percentage set here serves the arrows as well as the spinner, because MoveFreqAxis reads it
    // from the tool.
    if (item >= 0 && item < static_cast<int>(MoveSteps.size()))
        ChartTool_Arrows_f->ScrollPercent = MoveSteps[At(item)];
}

void TForm_FennicSpeed::ComboBox_YDiffChange(TObject* /*Sender*/) {
    const int item = ComboBox_YDiff->ItemIndex();
    if (item < 0 || item >= static_cast<int>(MoveSteps.size()))
        return;
    // Runs over the whole container and not just up to NumChannels; arrows that do not exist are
    // passed over.
    for (auto& ch : Channels)
        for (TAxisArrowTool* arrows : {ch->AmpArrows, ch->PhaseArrows})
            if (arrows != nullptr)
                arrows->ScrollPercent = MoveSteps[At(item)];
}

void TForm_FennicSpeed::ChartTool_Arrows_fClick(TAxisArrowTool* /*Sender*/, bool /*AtStart*/) {
    AfterFreqAxisMove();
}

void TForm_FennicSpeed::CheckBox_fGridFineClick(TObject* /*Sender*/) {
    const bool fine = Ticked(CheckBox_fGridFine);
    FreqAxis->MinorGrid.Visible = fine;
    // The time chart's top axis shows the same frequency range, so its fine grid is switched
    // together with the one above.
    Chart_Time->TopAxis()->MinorGrid.Visible = fine;
    Chart1->Invalidate();
    Chart_Time->Invalidate();
}

void TForm_FennicSpeed::CheckBox_fLockAutoscaleClick(TObject* /*Sender*/) {
    const bool locked = Ticked(CheckBox_fLockAutoscale);
    // In group 0 the button is an ordinary push button. In a group of its own that does not allow
    // all buttons up, it stays pressed and cannot be released by clicking, which shows the lock.
    SpeedButton_fScale->SetAllowAllUp(!locked);
    SpeedButton_fScale->SetGroupIndex(locked ? 2 : 0);
    // Must come after the group is set: a speed button in group 0 cannot stay down.
    SpeedButton_fScale->SetDown(locked);
}

void TForm_FennicSpeed::SpeedButton_fOriginalClick(TObject* /*Sender*/) {
    // The curves are drawn anew, but the axis keeps its range. The next automatic scaling
    // multiplies the data ranges by the channels' orders again.
    FAxisTransformation = 0;
    // Sets the button explicitly, so that it also matches the mode if the handler is called
    // without a click; the group releases the other button.
    SpeedButton_fOriginal->SetDown(true);
    RedrawCurves();
}

void TForm_FennicSpeed::SpeedButton_fSpeedClick(TObject* /*Sender*/) {
    FAxisTransformation = 1;
    SpeedButton_fSpeed->SetDown(true);
    RedrawCurves();
}

void TForm_FennicSpeed::ComboBox_DeltaFMinChange(TObject* /*Sender*/) {
    const double before = SpeedResolution;
    // The new resolution has to be in place first: the decimals, the smallest range and the
    // automatic scaling below all depend on it.
    SpeedResolution = ResolutionOf(ComboBox_DeltaFMin->ItemIndex());
    UpdateSpeedDecimals();
    // In the shown unit, as the constraints' other values.
    FreqAxisConstraints->set_min_range(10.0 * SpeedResolution * UnitFactor);
    Button_Scale_fClick(nullptr);
    UpdateRampSuggestion();
    // New bins need new data sets; the resolution picked again keeps them.
    if (IsRunning() && SpeedResolution != before)
        SwitchOn();
}

// ---------------------------------------------------------------- split and vertical axes

double TForm_FennicSpeed::PhaseSplitPercent(int item) {
    return PhaseSizeSplitPercent(item);
}

void TForm_FennicSpeed::ComboBox_PhaseSizeChange(TObject* /*Sender*/) {
    // The split is the percentage of the plot's height, counted from the top, where the phase axes
    // end and the amplitude axes begin: 30 gives the phase 0 to 30 and the amplitude 30 to 100.
    const double s = PhaseSplitPercent(ComboBox_PhaseSize->ItemIndex());
    for (auto& ch : Channels) {
        if (ch->AmpAxis != nullptr)
            ch->AmpAxis->SetStartPosition(s);
        if (ch->PhaseAxis != nullptr)
            ch->PhaseAxis->SetEndPosition(s);
    }
    // At 0 or 100 one section has the whole plot and there is nothing to separate. The visibility
    // is set before the redraw, since the label rules ask for it.
    Panel_PhaseSplitter->SetVisible(s > 0.0 && s < 100.0);
    // Has to follow the new axis positions, because it places the splitter at the end position of
    // channel 1's phase axis.
    Chart1Resize(nullptr);
    for (int i = 0; i < NumChannels; ++i)
        Channels[At(i)]->UpdateAxisNavigation();
    // The caption names the section the Y controls act on. For a split at 50 that is the phase
    // here, in ZoomYAxes and in ScrollYAxes alike.
    Label_YHeader->SetCaption(s > 49.0 ? T(" Y-Achsen (Phase) ") : T(" Y-Achsen (Amplitude) "));
}

namespace {

// The Y buttons act on the amplitude axis of a channel whose amplitude
// section starts in the upper half, else on its phase axis.
void ZoomYAxes(TForm_FennicSpeed& form, bool out) {
    for (int i = 0; i < form.NumChannels; ++i) {
        FennicSpeedChannel& ch = *form.Channels[At(i)];
        // Decided for each channel by itself, unlike in ScrollYAxes. A start position of exactly
        // 50, or a missing amplitude axis, leads to the phase navigator, which may be missing as
        // well.
        AxisNavigatorT* nav = ch.AmpAxis != nullptr && ch.AmpAxis->StartPosition() < 50.0
                                  ? ch.AmpNavigator.get()
                                  : ch.PhaseNavigator.get();
        if (nav == nullptr)
            continue;
        if (out)
            nav->zoom_out();
        else
            nav->zoom_in();
    }
}

} // namespace

void TForm_FennicSpeed::BitBtn_YZoomInClick(TObject* /*Sender*/) {
    ZoomYAxes(*this, false);
}

void TForm_FennicSpeed::BitBtn_YZoomOutClick(TObject* /*Sender*/) {
    ZoomYAxes(*this, true);
}

namespace {

// The Y spinner moves the phase axes when channel 1's phase section ends
// below the middle of the plot.
void ScrollYAxes(TForm_FennicSpeed& form, bool down) {
    const TChartAxis* phase = form.Channels[0]->PhaseAxis;
    // The cast cuts off the fraction: an end at 49.9 still moves the amplitude axes, one at 50 the
    // phase axes. The answer from channel 1 holds for all channels, and without a phase axis it is
    // the amplitude.
    const bool onPhase = phase != nullptr && static_cast<int>(phase->EndPosition()) > 49;
    for (int i = 0; i < form.NumChannels; ++i) {
        FennicSpeedChannel& ch = *form.Channels[At(i)];
        AxisNavigatorT* nav = onPhase ? ch.PhaseNavigator.get() : ch.AmpNavigator.get();
        if (nav == nullptr)
            continue;
        if (down)
            nav->scroll_down();
        else
            nav->scroll_up();
    }
}

} // namespace

void TForm_FennicSpeed::VrSpinner_YDownClick(TObject* /*Sender*/) {
    ScrollYAxes(*this, true);
}

void TForm_FennicSpeed::VrSpinner_YUpClick(TObject* /*Sender*/) {
    ScrollYAxes(*this, false);
}

void TForm_FennicSpeed::CheckBox_YGridFineClick(TObject* /*Sender*/) {
    const bool fine = Ticked(CheckBox_YGridFine);
    FennicSpeedChannel& first = *Channels[0];
    for (TChartAxis* axis : {first.AmpAxis, first.PhaseAxis})
        if (axis != nullptr)
            axis->MinorGrid.Visible = fine && axis->Grid.Visible;
    Chart1->Invalidate();
}

void TForm_FennicSpeed::SelectYZoomMode(int mode) {
    // The mode is kept beyond this call: a cycled phase range and the lock of the buttons use it
    // later.
    YZoomMode = mode;
    // The first argument picks the side: true stands for the phase axes, as in Chart1MouseUp, so
    // the mode goes to the larger section.
    ApplyYZoomMode(!AmpSideIsLarger(), YZoomMode);
}

void TForm_FennicSpeed::BitBtn_ZoomMaxClick(TObject* /*Sender*/) {
    SelectYZoomMode(0);
}

void TForm_FennicSpeed::BitBtn_ZoomOneScaleClick(TObject* /*Sender*/) {
    SelectYZoomMode(1);
}

void TForm_FennicSpeed::BitBtn_SplitZoomMaxClick(TObject* /*Sender*/) {
    SelectYZoomMode(2);
}

void TForm_FennicSpeed::BitBtn_SplitZoomOneScaleClick(TObject* /*Sender*/) {
    SelectYZoomMode(3);
}

void TForm_FennicSpeed::CheckBox_YLockAutoscaleClick(TObject* /*Sender*/) {
    // The current mode goes along as the index of the button that belongs to it in the group.
    LockButtonGroup(YZoomButtons.data(), static_cast<int>(YZoomButtons.size()),
                    Ticked(CheckBox_YLockAutoscale), YZoomMode);
}

void TForm_FennicSpeed::CheckBox_ShowRevClick(TObject* /*Sender*/) {
    const bool on = Ticked(CheckBox_ShowRev);
    // All channels get the setting before the first one is redrawn; redrawing is limited to the
    // first NumChannels.
    for (auto& ch : Channels)
        ch->ShowCertainty(on);
    for (int i = 0; i < NumChannels; ++i)
        Channels[At(i)]->RedrawCurves();
}

void TForm_FennicSpeed::CheckBox_TimeChartClick(TObject* /*Sender*/) {
    ArrangeCharts();
}

// ---------------------------------------------------------------- mouse on the charts

void TForm_FennicSpeed::Chart1AllowScroll(TChartAxis* Sender, double& AMin, double& AMax,
                                          bool& AllowScroll) {
    FreqAxisNavigator->allow_scroll(Sender, AMin, AMax, AllowScroll);
}

void TForm_FennicSpeed::Chart1Scroll(TObject* /*Sender*/) {
    // The point where the button was pressed decides, not the present position: a drag that began
    // on an axis' arrows belongs to that axis for its whole length.
    const TPoint p = Chart1->MouseDownPoint();
    for (int i = 0; i < NumChannels; ++i) {
        FennicSpeedChannel& ch = *Channels[At(i)];
        // A press on the arrows of a vertical axis must not drag the frequency axis along, so the
        // method ends without moving or redrawing anything.
        for (AxisNavigatorT* nav : {ch.AmpNavigator.get(), ch.PhaseNavigator.get()})
            if (nav != nullptr && nav->is_on_arrows(p, false))
                return;
    }
    FreqAxisNavigator->mouse_scroll();
    RedrawCurves();
}

void TForm_FennicSpeed::Chart1Zoom(TObject* /*Sender*/) {
    if (!Chart1->Zoom.Allow)
        return;
    FreqAxisNavigator->mouse_zoom();
    AfterFreqAxisMove();
}

void TForm_FennicSpeed::Chart_TimeScroll(TObject* Sender) {
    // The range moved in the time chart is taken over first; Chart1Scroll then continues from it
    // as if the upper chart had been dragged.
    FreqAxisNavigator->copy_from_mirror_axis();
    Chart1Scroll(Sender);
}

void TForm_FennicSpeed::Chart_TimeZoom(TObject* Sender) {
    FreqAxisNavigator->copy_from_mirror_axis();
    Chart1Zoom(Sender);
}

void TForm_FennicSpeed::Chart1DblClick(TObject* /*Sender*/) {
    // The first axis hit wins and ends the search: the frequency axis comes first, then each
    // channel's amplitude before its phase. A double click therefore rescales one axis at most.
    const TPoint p = Chart1->MouseDownPoint();
    if (FreqAxisNavigator->is_on_axis(p, false)) {
        Button_Scale_fClick(nullptr);
        return;
    }
    for (int i = 0; i < NumChannels; ++i) {
        FennicSpeedChannel& ch = *Channels[At(i)];
        if (ch.AmpNavigator && ch.AmpNavigator->is_on_axis(p, false)) {
            ch.AutoScaleAmplitude();
            return;
        }
        if (ch.PhaseNavigator && ch.PhaseNavigator->is_on_axis(p, false)) {
            ch.AutoScalePhase();
            return;
        }
    }
}

void TForm_FennicSpeed::Chart_TimeDblClick(TObject* /*Sender*/) {
    const TPoint p = Chart_Time->MouseDownPoint();
    // The time chart's frequency axis leads to the same automatic scaling as the upper chart's;
    // the time axis has its own and may not exist yet.
    if (Chart_Time->TopAxis()->Clicked(p.X, p.Y))
        Button_Scale_fClick(nullptr);
    else if (TimeAxis != nullptr && TimeAxis->Clicked(p.X, p.Y))
        ScaleTimeAxis();
}

void TForm_FennicSpeed::Chart1MouseDown(TObject* /*Sender*/, TMouseButton Button,
                                        TShiftState /*Shift*/, int X, int Y) {
    if (Button != mbRight)
        return;
    // The press is forgotten first, so that a right click elsewhere, such as the start of a zoom
    // in the plot, cannot cycle a phase range when it is released.
    PhaseAxisPressed = -1;
    for (int i = 0; i < NumChannels; ++i) {
        FennicSpeedChannel& ch = *Channels[At(i)];
        if (ch.PhaseNavigator && ch.PhaseNavigator->is_on_axis(TPoint{X, Y}, false)) {
            PhaseAxisPressed = i;
            return;
        }
    }
}

void TForm_FennicSpeed::Chart1MouseUp(TObject* /*Sender*/, TMouseButton Button,
                                      TShiftState /*Shift*/, int X, int Y) {
    if (Button != mbRight)
        return;
    // The press is copied and cleared before any test, so every release of the right button ends
    // it, whether or not it leads to a change.
    const int pressed = PhaseAxisPressed;
    PhaseAxisPressed = -1;
    // Covers a release without a press on a phase axis (-1) and a number of channels that became
    // smaller in between.
    if (pressed < 0 || pressed >= NumChannels)
        return;
    FennicSpeedChannel& ch = *Channels[At(pressed)];
    // The button must be released on the same axis it was pressed on; dragging away from it
    // cancels the change.
    if (!ch.PhaseNavigator || !ch.PhaseNavigator->is_on_axis(TPoint{X, Y}, false))
        return;
    ch.CyclePhaseRange();
    // The new range has changed the phase axis. With the lock ticked, the chosen zoom mode is
    // applied to the phase side again at once.
    if (Ticked(CheckBox_YLockAutoscale))
        ApplyYZoomMode(true, YZoomMode);
}

// ---------------------------------------------------------------- layout events

void TForm_FennicSpeed::Chart1Resize(TObject* /*Sender*/) {
    // The buttons are placed in the panel, so the chart's own top is added: a chart at top 0 with
    // a height of 400 puts them at 381.
    const int top = Chart1->Top() + Chart1->Height() - 19;
    VrBButton_fZoomOut->SetTop(top);
    VrBButton_fZoomIn->SetTop(top);
    // The axis buttons and the plot rectangle below depend on the chart's new size, so the layout
    // has to be brought up to date before them.
    Chart1->EnsureLayout();
    for (int i = 0; i < NumChannels; ++i)
        Channels[At(i)]->PlaceAxisButtons();
    const TRect plot = Chart1->ChartRect();
    const TChartAxis* phase = Channels[0]->PhaseAxis;
    const double end = phase != nullptr ? phase->EndPosition() : 0.0;
    // The end position is a percentage of the plot, not of the chart: with the plot starting at
    // 20, 300 pixels high, and a split at 40, the splitter lies 20 + 120 = 140 pixels below the
    // chart's top.
    Panel_PhaseSplitter->SetBounds(
        Chart1->Left(), Chart1->Top() + plot.Top + static_cast<int>(plot.Height() * 0.01 * end),
        Chart1->Width(), Panel_PhaseSplitter->Height());
    Chart1->Invalidate();
}

// The order matters: charts first, then their margins, then the step per pixel for the resulting
// width, and the curves last.
void TForm_FennicSpeed::Panel_ChartsResize(TObject* /*Sender*/) {
    ArrangeCharts();
    ArrangeChartMargins();
    UpdatePixelStep();
    RedrawCurves();
}

// ---------------------------------------------------------------- labels and clipping

void TForm_FennicSpeed::Chart1CustomAxesDrawLabel(TChartAxis* Sender, int& X, int& Y, int& /*Z*/,
                                                  UnicodeString& Text, bool& DrawLabel) {
    if (Sender == nullptr)
        return;
    const bool multiLine = Sender->LabelsMultiLine();
    double v = 0.0;
    // A multi-line label ends in a line break, which is taken off so that the text can be read as
    // a number. A text that is no number is not drawn.
    if (!AxisLabelValue(multiLine ? WithoutLastLabelBreak(Text) : Text, v)) {
        DrawLabel = false;
        return;
    }
    const int item = ComboBox_PhaseSize->ItemIndex();
    // The two phase sizes thin out the labels by their position on the axis; an increment of zero
    // would leave nothing to count with.
    if (multiLine && (item == 1 || item == 2) && Sender->Increment() > 0.0) {
        // Number of the label counted from the axis' minimum, with 0.5 added to round away small
        // errors: minimum 0, increment 0.5 and value 1.5 give 3. The usual rule keeps even
        // numbers, so 1.0 is drawn and 1.5 is not.
        const double k = std::floor((v - Sender->Minimum()) / Sender->Increment() + 0.5);
        // With the time chart shown as well, one label in four remains: numbers 2, 6, 10 and so
        // on, which leaves out the one at the minimum.
        if (item == 2 && Ticked(CheckBox_TimeChart))
            DrawLabel = DrawLabel && std::fmod(k, 4.0) == 2.0;
        else
            DrawLabel = DrawLabel && std::fmod(k, 2.0) == 0.0;
    }
    // Looks for the channel that owns the axis, and is skipped once the label has been dropped. An
    // axis that no channel owns passes without these tests.
    for (int i = 0; i < NumChannels && DrawLabel; ++i) {
        FennicSpeedChannel& ch = *Channels[At(i)];
        if (ch.AmpAxis != Sender)
            continue;
        // Besides the places taken by buttons and splitter, negative values are dropped unless the
        // channel shows decibels: -20 is a proper level there, but not an amplitude on a linear
        // axis.
        if (ZoomButtonCoversLabel(ch.YZoomOut, 0, Y) || ZoomButtonCoversLabel(ch.YZoomIn, 15, Y) ||
            ZoomButtonOfChannelBesideLabel(ch, Y, Sender->LabelsHeight()) ||
            SplitterBesideLabel(Panel_PhaseSplitter, Chart1, Y, Sender->LabelsHeight()) ||
            (v < 0.0 && !ch.IsDecibel))
            DrawLabel = false;
        break;
    }
    if (DrawLabel)
        PlaceAxisLabel(Chart1, Sender, X, false);
}

void TForm_FennicSpeed::Chart1CustomAxesPhaseDrawLabel(TChartAxis* Sender, int& X, int& Y,
                                                       int& /*Z*/, UnicodeString& Text,
                                                       bool& DrawLabel) {
    if (Sender == nullptr)
        return;
    FennicSpeedChannel* owner = nullptr;
    for (int i = 0; i < NumChannels && owner == nullptr; ++i)
        if (Channels[At(i)]->PhaseAxis == Sender)
            owner = Channels[At(i)].get();
    if (owner == nullptr)
        return;
    double v = 0.0;
    // Unlike on the amplitude axes, a text that is no number is kept and merely gets no degree
    // sign.
    if (AxisLabelValue(Text, v)) {
        // The axis may reach beyond the phase's own range; labels outside it are dropped. The ends
        // belong to it: with range 1, 360 is drawn and 390 is not, with range 0 the same holds for
        // 180 and 210.
        if (owner->PhaseRange == 1 && (v < 0.0 || v > 360.0))
            DrawLabel = false;
        else if (owner->PhaseRange == 0 && (v < -180.0 || v > 180.0))
            DrawLabel = false;
        if (DrawLabel)
            Text = Text + "°";
    }
    // Tested for every label of the axis, readable as a number or not, since any of them could
    // meet a button or the splitter.
    if (ZoomButtonCoversLabel(owner->PZoomOut, 0, Y) ||
        ZoomButtonCoversLabel(owner->PZoomIn, 15, Y) ||
        ZoomButtonOfChannelBesideLabel(*owner, Y, Sender->LabelsHeight()) ||
        SplitterBesideLabel(Panel_PhaseSplitter, Chart1, Y, Sender->LabelsHeight()))
        DrawLabel = false;
    if (DrawLabel)
        PlaceAxisLabel(Chart1, Sender, X, false);
}

void TForm_FennicSpeed::SeriesBeforeDrawValues(TObject* Sender) {
    auto* series = dynamic_cast<TChartSeries*>(Sender);
    if (series == nullptr || series->ParentChart() == nullptr)
        return;
    const TChartAxis* h = series->GetHorizAxis();
    const TChartAxis* v = series->GetVertAxis();
    if (h == nullptr || v == nullptr)
        return;
    // The rectangle spans the series' own two axes, so an amplitude curve cannot run into the
    // phase section. Minimum and maximum put the ends in order: a vertical axis from pixel 250 up
    // to 40 gives top 40 and bottom 250.
    const TRect r{std::min(h->IStartPos(), h->IEndPos()), std::min(v->IStartPos(), v->IEndPos()),
                  std::max(h->IStartPos(), h->IEndPos()), std::max(v->IStartPos(), v->IEndPos())};
    // The clipping stays on the canvas until SeriesAfterDrawValues removes it, so a series needs
    // both handlers.
    series->ParentChart()->ClipCanvas(r);
}

// Without this, whatever is drawn after the series would still be cut to that series' section.
void TForm_FennicSpeed::SeriesAfterDrawValues(TObject* Sender) {
    auto* series = dynamic_cast<TChartSeries*>(Sender);
    if (series != nullptr && series->ParentChart() != nullptr)
        series->ParentChart()->UnClipCanvas();
}
