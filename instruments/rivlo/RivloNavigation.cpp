// The window's event handlers: channel count, navigation of the time and
// value axes, zoom modes and their locks, cursors, status-bar colours and
// copying of settings between channels.
#include "RivloForm.h"

#include "ChartCursor.h"
#include "InstrumentFormParts.h"
#include "RivloChannel.h"
#include "RivloHistory.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

using rivlo::T;

// ---------------------------------------------------------------- binding

void TForm_Rivlo::BindHandlers() {
    // Each closure holds a bare this pointer, so the controls must raise no events once the form
    // is gone. The handler comes in by value and is moved into the event, which replaces whatever
    // was bound there before.
    auto bind = [](TNotifyEvent& event, TNotifyEvent handler) { event = std::move(handler); };
    bind(VrPowerButton_Start->OnClick, [this](TObject* s) { VrPowerButton_StartClick(s); });
    bind(Button_Settings->OnClick, [this](TObject* s) { Button_SettingsClick(s); });
    bind(Button_Clone->OnClick, [this](TObject* s) { Button_CloneClick(s); });
    bind(BitBtn_Copy->OnClick, [this](TObject* s) { BitBtn_CopyClick(s); });
    bind(Button_AddChannel->OnClick, [this](TObject* s) { Button_AddChannelClick(s); });
    bind(Button_RemoveChannel->OnClick, [this](TObject* s) { Button_RemoveChannelClick(s); });
    bind(CheckBox_YGridFine->OnClick, [this](TObject* s) { CheckBox_YGridFineClick(s); });
    bind(CheckBox_tGridFine->OnClick, [this](TObject* s) { CheckBox_tGridFineClick(s); });
    bind(ComboBox_YDiff->OnChange, [this](TObject* s) { ComboBox_YDiffChange(s); });
    bind(ComboBox_tDiff->OnChange, [this](TObject* s) { ComboBox_tDiffChange(s); });
    bind(VrSpinner_Y->OnDownClick, [this](TObject* s) { VrSpinner_YDownClick(s); });
    bind(VrSpinner_Y->OnUpClick, [this](TObject* s) { VrSpinner_YUpClick(s); });
    bind(BitBtn_YZoomIn->OnClick, [this](TObject* s) { BitBtn_YZoomInClick(s); });
    bind(BitBtn_YZoomOut->OnClick, [this](TObject* s) { BitBtn_YZoomOutClick(s); });
    bind(VrSpinner_t->OnDownClick, [this](TObject* s) { VrSpinner_tDownClick(s); });
    bind(VrSpinner_t->OnUpClick, [this](TObject* s) { VrSpinner_tUpClick(s); });
    bind(VrBButton_tZoomIn->OnClick, [this](TObject* s) { VrBButton_tZoomInClick(s); });
    bind(VrBButton_tZoomOut->OnClick, [this](TObject* s) { VrBButton_tZoomOutClick(s); });
    bind(BitBtn_tZoomIn->OnClick, [this](TObject* s) { BitBtn_tZoomInClick(s); });
    bind(BitBtn_tZoomOut->OnClick, [this](TObject* s) { BitBtn_tZoomOutClick(s); });
    bind(Button_Scale_t->OnClick, [this](TObject* s) { Button_Scale_tClick(s); });
    bind(SpeedButton_AutoScroll->OnClick, [this](TObject* s) { SpeedButton_AutoScrollClick(s); });
    // These four speed buttons end in ApplyZoomMode with modes 0 to 3, in the order bound here.
    bind(SpeedButton_ZoomMax->OnClick, [this](TObject* s) { BitBtn_ZoomMaxClick(s); });
    bind(SpeedButton_ZoomOneScale->OnClick, [this](TObject* s) { BitBtn_ZoomOneScaleClick(s); });
    bind(SpeedButton_SplitZoomMax->OnClick, [this](TObject* s) { BitBtn_SplitZoomMaxClick(s); });
    bind(SpeedButton_SplitZoomOneScale->OnClick,
         [this](TObject* s) { BitBtn_SplitZoomOneScaleClick(s); });
    bind(CheckBox_YLockAutoscale->OnClick, [this](TObject* s) { CheckBox_YLockAutoscaleClick(s); });
    bind(CheckBox_tLockAutoscale->OnClick, [this](TObject* s) { CheckBox_tLockAutoscaleClick(s); });
    bind(Chart1->OnDblClick, [this](TObject* s) { Chart1DblClick(s); });
    bind(Chart1->OnZoom, [this](TObject* s) { Chart1Zoom(s); });
    bind(Chart1->OnScroll, [this](TObject* s) { Chart1Scroll(s); });
    bind(Chart1->OnResize, [this](TObject* s) { Chart1Resize(s); });
    // The limits and the permission are passed on by reference, so the time navigator can alter
    // the proposed range or refuse the scroll.
    Chart1->OnAllowScroll = [this](TChartAxis* axis, double& lo, double& hi, bool& allow) {
        Chart1AllowScroll(axis, lo, hi, allow);
    };
    // The chart must already own four custom axes here. For each label the thinning runs first and
    // decides on drawing; the shift that follows changes only y.
    for (int i = 0; i < 4; ++i)
        Chart1->CustomAxes()->Items(i)->OnDrawLabel = [this](TChartAxis* axis, int& x, int& y,
                                                             int& z, UnicodeString& text,
                                                             bool& draw) {
            Chart1CustomAxesDrawLabel(axis, x, y, z, text, draw);
            KeepValueLabelOffTimeLabels(axis, y);
        };
    // Both cursors share their handlers from here on. The handlers tell the cursors apart by the
    // sender's tag, 0 or 1, and ignore any other value.
    for (TCheckBox* box : {CheckBox_Cursor1_Active, CheckBox_Cursor2_Active})
        bind(box->OnClick, [this](TObject* s) { CheckBox_Cursor_ActiveClick(s); });
    for (TGroupBox* box : {GroupBox_Cursor1, GroupBox_Cursor2})
        bind(box->OnClick, [this](TObject* s) { GroupBox_CursorClick(s); });
    for (TVrSpinner* spinner : {VrSpinner_Cursor1, VrSpinner_Cursor2}) {
        bind(spinner->OnDownClick, [this](TObject* s) { VrSpinner_CursorDownClick(s); });
        bind(spinner->OnUpClick, [this](TObject* s) { VrSpinner_CursorUpClick(s); });
    }
    // The position and series that the event delivers are dropped; the handler needs only the
    // tool, whose tag names the cursor.
    for (TCursorTool* tool : {ChartTool_Cursor1, ChartTool_Cursor2})
        tool->OnChange = [this](TCursorTool* sender, int, int, double, double, TChartSeries*, int) {
            ChartTool_CursorChange(sender);
        };
    for (TColorTabPageControl* pages : {PageControl_Signal, PageControl_Alarm}) {
        pages->OnCopySettings = [this](TObject*, int index) { PageControl_CopySettings(index); };
        pages->OnUpdateTabColor = [this](TObject*, int index) { PageControl_UpdateTabColor(index); };
    }
    // The output pages get the colour callback but no copying, because PageControl_CopySettings
    // works from channel to channel.
    PageControl_Output->OnUpdateTabColor = [this](TObject*, int index) {
        PageControl_UpdateTabColor(index);
    };
}

// ---------------------------------------------------------------- buttons

void TForm_Rivlo::VrPowerButton_StartClick(TObject* /*Sender*/) {
    if (SwitchedOn)
        SwitchOff();
    else
        SwitchOn();
}

void TForm_Rivlo::Button_SettingsClick(TObject* /*Sender*/) {
    if (Expanded)
        CompressView();
    else
        ExpandView();
}

void TForm_Rivlo::Button_CloneClick(TObject* /*Sender*/) {
    Clone();
}

void TForm_Rivlo::BitBtn_CopyClick(TObject* /*Sender*/) {
    StoreAndSend();
}

// ---------------------------------------------------------------- channel count

void TForm_Rivlo::UpdateChannelCountCaption() {
    Panel_NumChannels->SetCaption(IntToStr(NumChannels) + " " +
                                  T(NumChannels == 1 ? "Kanal" : "Kanäle"));
}

void TForm_Rivlo::RestackStatusBars() {
    // Top-aligned bars stack by their tops: channel order, whatever the order
    // in which they were shown.
    int height = 0;
    for (std::size_t i = 0; i < StatusBars.size(); ++i) {
        // Hidden bars get their slot too, so one shown later already stands in channel order. With
        // bars 20 pixels high, the third goes to 40, even though only visible bars add to the
        // panel's height.
        StatusBars[i]->SetTop(static_cast<int>(i) * StatusBars[i]->Height());
        if (StatusBars[i]->Visible())
            height += StatusBars[i]->Height();
    }
    // As high as the shown bars: no empty band above the buttons.
    Panel_Channels->SetHeight(height);
    Panel_Channels->Realign();
}

// A null Sender marks a call from code: the channel is added without stopping a running
// measurement and without copying the previous channel's settings.
void TForm_Rivlo::Button_AddChannelClick(TObject* Sender) {
    if (NumChannels >= 4)
        return;
    // The new channel is fetched before the count rises, so GetChannel has to hand out channels
    // beyond the current count.
    RivloChannelT* added = GetChannel(NumChannels + 1);
    // The input is claimed before anything else changes, so a refusal leaves the count, the axes
    // and a running measurement as they were.
    if (ActivateInput(added->SignalInput()) != 0)
        return;
    // Remembers that the measurement was stopped here, so that only then it is started again once
    // the new channel is laid out.
    bool stopped = false;
    if (SwitchedOn && Sender) {
        SwitchOff();
        stopped = true;
    }
    ++NumChannels;
    // The count has already risen, so NumChannels - 1 is the channel that was last until now:
    // going from 2 to 3, channel 2 passes its settings to channel 3.
    if (Sender)
        GetChannel(NumChannels - 1)->CopySettingsTo(added);
    Button_RemoveChannel->SetEnabled(true);
    if (NumChannels == 4)
        Button_AddChannel->SetEnabled(false);
    ArrangeAxes();
    ApplyTimeRange();
    RefreshSeries();
    added->Show();
    added->ApplyMeasMode();
    RestackStatusBars();
    // The new channel itself is left out. The loop therefore does work only when the fourth
    // channel was added, and then places the buttons of channel 3.
    for (int n = 3; n < NumChannels; ++n)
        GetChannel(n)->PlaceAxisButtons();
    if (stopped)
        SwitchOn();
    UpdateChannelCountCaption();
    UpdateReportVariables();
}

void TForm_Rivlo::Button_RemoveChannelClick(TObject* /*Sender*/) {
    if (NumChannels <= 1)
        return;
    Button_AddChannel->SetEnabled(true);
    --NumChannels;
    if (NumChannels == 1)
        Button_RemoveChannel->SetEnabled(false);
    UpdateChannelCountCaption();
    // The count has already dropped, so the channel to remove is the one just past it: going from
    // 4 to 3, this is channel 4.
    RivloChannelT* removed = GetChannel(NumChannels + 1);
    // Only the removed channel is stopped; unlike when adding, the others keep measuring without a
    // restart.
    if (SwitchedOn)
        removed->Stop();
    removed->Hide();
    RestackStatusBars();
    // Both inputs are given back, after the channel has stopped using them. The speed input has to
    // be released too, although adding a channel claims only the signal input.
    DeactivateInput(removed->SignalInput());
    DeactivateInput(removed->SpeedInput());
    ArrangeAxes();
    ApplyTimeRange();
    RefreshSeries();
    for (int n = 3; n <= NumChannels; ++n)
        GetChannel(n)->PlaceAxisButtons();
    UpdateReportVariables();
}

// ---------------------------------------------------------------- grid and steps

void TForm_Rivlo::CheckBox_YGridFineClick(TObject* /*Sender*/) {
    // The fine value grid belongs to channel 1's axis alone; the other channels' axes are not
    // touched.
    if (RivloChannelT* first = GetChannel(1); first && first->Axis)
        first->Axis->MinorGrid.Visible = CheckBox_YGridFine->Checked();
    Chart1->Invalidate();
}

void TForm_Rivlo::CheckBox_tGridFineClick(TObject* /*Sender*/) {
    TimeAxis->MinorGrid.Visible = CheckBox_tGridFine->Checked();
    Chart1->Invalidate();
}

void TForm_Rivlo::ComboBox_YDiffChange(TObject* /*Sender*/) {
    static constexpr double kPercent[4] = {10, 20, 50, 100};
    const int i = ComboBox_YDiff->ItemIndex();
    // An index of -1, when nothing is selected, keeps the previous step.
    if (i < 0 || i > 3)
        return;
    for (TAxisArrowTool* tool : ChartTool_YArrows)
        tool->ScrollPercent = kPercent[i];
}

void TForm_Rivlo::ComboBox_tDiffChange(TObject* /*Sender*/) {
    // Percent of the visible time span per step, so the last entry moves the view by ten spans.
    // ScrollTime reads the same value back from the arrow tool, which keeps spinner and arrows in
    // step.
    static constexpr double kPercent[4] = {1, 10, 100, 1000};
    const int i = ComboBox_tDiff->ItemIndex();
    if (i < 0 || i > 3)
        return;
    ChartTool_Arrows_t->ScrollPercent = kPercent[i];
}

// ---------------------------------------------------------------- value axes

template <class F> void TForm_Rivlo::ForShownChannels(F&& f) {
    // The callback gets the zero-based channel index, not a running count of shown channels: with
    // channel 2 hidden, channels 1 and 3 arrive as 0 and 2. SplitBand depends on this.
    for (int n = 1; n <= NumChannels; ++n)
        if (RivloChannelT* channel = GetChannel(n); channel && channel->Shown)
            f(n - 1, channel);
}

void TForm_Rivlo::StepShownNavigators(void (AxisNavigatorT::*step)()) {
    // The step is a pointer to a member function, so one loop serves scrolling and zooming in both
    // directions. Channels without a navigator are passed over.
    ForShownChannels([step](int, RivloChannelT* ch) {
        if (ch->Navigator)
            (ch->Navigator.get()->*step)();
    });
}

void TForm_Rivlo::VrSpinner_YDownClick(TObject* /*Sender*/) {
    StepShownNavigators(&AxisNavigatorT::scroll_down);
}

void TForm_Rivlo::VrSpinner_YUpClick(TObject* /*Sender*/) {
    StepShownNavigators(&AxisNavigatorT::scroll_up);
}

void TForm_Rivlo::BitBtn_YZoomInClick(TObject* /*Sender*/) {
    StepShownNavigators(&AxisNavigatorT::zoom_in);
}

void TForm_Rivlo::BitBtn_YZoomOutClick(TObject* /*Sender*/) {
    StepShownNavigators(&AxisNavigatorT::zoom_out);
}

// Cuts the axis into n equal bands and gives the first channel the one with the highest fractions.
// With n = 4, index 0 gets 0.75 to 1 and index 3 gets 0 to 0.25; n must not be zero.
AxisPartT TForm_Rivlo::SplitBand(int i, int n) {
    AxisPartT part;
    part.lo = static_cast<double>(n - i - 1) / n;
    part.hi = static_cast<double>(n - i) / n;
    // Keeps the band from collapsing to no height. With up to four channels a band is at least
    // 0.25 high, so the value stays as computed.
    part.hi = std::max(part.hi, part.lo + part.hi * 1e-6);
    return part;
}

void TForm_Rivlo::ApplyZoomMode(int mode) {
    // Stored even when no channel has data to scale, because the autoscale lock passes on the last
    // chosen mode.
    YScaleButtonIndex = mode;
    // Counts hidden channels as well, so in the split modes a hidden channel leaves its band
    // empty: with 4 channels and channel 2 hidden, 0.5 to 0.75 stays free.
    const int n = NumChannels;
    switch (mode) {
    case 0:
        ForShownChannels([](int, RivloChannelT* ch) { ch->AutoScaleY(); });
        break;
    case 1: {
        // One range collects the data of all shown channels, and every navigator then scales to
        // it, which gives the axes a common scale.
        AxisDataRangeT range;
        ForShownChannels([&](int, RivloChannelT* ch) { ch->IncludeInRange(range); });
        // Without any data the axes keep their present limits.
        if (!range.valid)
            break;
        HoldAtZeroWhenPositive(range);
        // The margin comes after the hold at zero, so it is worked out from the range as finally
        // adjusted.
        range.add_margin();
        ForShownChannels([&](int, RivloChannelT* ch) {
            if (ch->Navigator)
                ch->Navigator->auto_scale(&range);
        });
        break;
    }
    case 2:
        ForShownChannels([&](int i, RivloChannelT* ch) {
            // A fresh range for each channel keeps their data apart. HoldAtZeroWhenPositive is
            // called before validity is checked, so it has to accept a range without data.
            AxisDataRangeT range;
            ch->IncludeInRange(range);
            HoldAtZeroWhenPositive(range);
            if (range.valid && ch->Navigator)
                ch->Navigator->auto_scale(&range, SplitBand(i, n));
        });
        break;
    case 3: {
        // The widest whole scale any channel needs for its band becomes the
        // common span; each channel centres its own data in its band.
        AxisParmsT widest;
        ForShownChannels([&](int i, RivloChannelT* ch) {
            AxisDataRangeT range;
            ch->IncludeInRange(range);
            if (!range.valid)
                return;
            HoldAtZeroWhenPositive(range);
            AxisParmsT p;
            // A trial run that puts its result in the local p; the channels' navigators are not
            // involved until the widest scale is known.
            YConstraints->auto_scale(p, range, SplitBand(i, n));
            // Spans are compared, not limits: of 10, 50 and 20 the 50 wins, and of two equal spans
            // the earlier channel's stays.
            if (p.valid && (!widest.valid || p.max - p.min > widest.max - widest.min))
                widest = p;
        });
        if (!widest.valid)
            break;
        ForShownChannels([&](int i, RivloChannelT* ch) {
            AxisDataRangeT range;
            ch->IncludeInRange(range);
            if (!range.valid || !ch->Navigator)
                return;
            HoldAtZeroWhenPositive(range);
            // Each channel starts from its own copy of the common scale, so nothing that centring
            // changes in p can reach the next channel.
            AxisParmsT p = widest;
            ch->Navigator->center_data(p, range, SplitBand(i, n));
        });
        break;
    }
    default:
        break;
    }
}

void TForm_Rivlo::BitBtn_ZoomMaxClick(TObject* /*Sender*/) {
    ApplyZoomMode(0);
}

void TForm_Rivlo::BitBtn_ZoomOneScaleClick(TObject* /*Sender*/) {
    ApplyZoomMode(1);
}

void TForm_Rivlo::BitBtn_SplitZoomMaxClick(TObject* /*Sender*/) {
    ApplyZoomMode(2);
}

void TForm_Rivlo::BitBtn_SplitZoomOneScaleClick(TObject* /*Sender*/) {
    ApplyZoomMode(3);
}

void TForm_Rivlo::CheckBox_YLockAutoscaleClick(TObject* /*Sender*/) {
    // The index is the mode number that ApplyZoomMode stored, so YScaleButtons has to list its
    // buttons in the order of the modes.
    LockButtonGroup(YScaleButtons.data(), static_cast<int>(YScaleButtons.size()),
                    CheckBox_YLockAutoscale->Checked(), YScaleButtonIndex);
}

// ---------------------------------------------------------------- time axis

void TForm_Rivlo::TimeAxisChanged() {
    // Both flags are raised before the refresh calls, so whatever those run already sees the
    // cursors and the view as changed.
    CursorChanged = true;
    TimeViewChanged = true;
    ApplyTimeRange();
    RefreshSeries();
}

void TForm_Rivlo::ScrollTime(bool up) {
    const double lo = TimeAxis->Minimum();
    const double hi = TimeAxis->Maximum();
    // The step is a share of the visible span: with 10 to 20 shown and 10 percent, d is 1 and
    // scrolling up gives 11 to 21. The span itself stays the same.
    const double d = ChartTool_Arrows_t->ScrollPercent * (hi - lo) * 0.01;
    if (up)
        TimeNavigator->auto_scale(lo + d, hi + d);
    else
        TimeNavigator->auto_scale(lo - d, hi - d);
    TimeAxisChanged();
}

void TForm_Rivlo::VrSpinner_tDownClick(TObject* /*Sender*/) {
    ScrollTime(false);
}

void TForm_Rivlo::VrSpinner_tUpClick(TObject* /*Sender*/) {
    ScrollTime(true);
}

void TForm_Rivlo::VrBButton_tZoomInClick(TObject* /*Sender*/) {
    TimeNavigator->zoom_in();
    ApplyTimeRange();
    RefreshSeries();
}

void TForm_Rivlo::VrBButton_tZoomOutClick(TObject* /*Sender*/) {
    TimeNavigator->zoom_out();
    ApplyTimeRange();
    RefreshSeries();
}

void TForm_Rivlo::BitBtn_tZoomInClick(TObject* Sender) {
    VrBButton_tZoomInClick(Sender);
}

void TForm_Rivlo::BitBtn_tZoomOutClick(TObject* Sender) {
    VrBButton_tZoomOutClick(Sender);
}

void TForm_Rivlo::TimeAutoScale() {
    const double t = AxisTimeNow;
    // A negative axis time leaves the view as it is.
    if (t < 0)
        return;
    // Shows the last unit of time up to now, cut off at zero: t = 5 gives 4 to 5, and t = 0.4
    // gives 0 to 0.4.
    const double lo = std::max(t - 1.0, 0.0);
    // At t = 0 the window would have no width, so the axis is left alone.
    if (t - lo > 0) {
        TimeNavigator->auto_scale(lo, t);
        ApplyTimeRange();
    }
}

void TForm_Rivlo::Button_Scale_tClick(TObject* /*Sender*/) {
    TimeAutoScale();
}

void TForm_Rivlo::SpeedButton_AutoScrollClick(TObject* /*Sender*/) {
    // The spinner is disabled while auto scroll is pressed, so manual steps do not compete with
    // it.
    VrSpinner_t->SetEnabled(!SpeedButton_AutoScroll->Down());
}

void TForm_Rivlo::CheckBox_tLockAutoscaleClick(TObject* /*Sender*/) {
    const bool locked = CheckBox_tLockAutoscale->Checked();
    LockAutoscaleButton(SpeedButton_tScale, locked);
    // Auto scroll is released before its button is disabled; otherwise the button would stay
    // pressed with no way to let it go. Unlocking enables it again but leaves it up.
    if (locked)
        SpeedButton_AutoScroll->SetDown(false);
    SpeedButton_AutoScroll->SetEnabled(!locked);
}

// ---------------------------------------------------------------- chart mouse

void TForm_Rivlo::Chart1DblClick(TObject* /*Sender*/) {
    // The position of the mouse press decides which axis is meant. The time axis is tried first,
    // then the shown channels in order; the first hit wins, and a double-click elsewhere does
    // nothing.
    const TPoint p = Chart1->MouseDownPoint();
    if (TimeNavigator->is_on_axis(p, false)) {
        TimeAutoScale();
        return;
    }
    for (int n = 1; n <= NumChannels; ++n) {
        RivloChannelT* channel = GetChannel(n);
        if (channel && channel->Shown && channel->Navigator &&
            channel->Navigator->is_on_axis(p, false)) {
            // Scales this one channel directly and so leaves the stored zoom mode unchanged.
            channel->AutoScaleY();
            return;
        }
    }
}

void TForm_Rivlo::Chart1Zoom(TObject* /*Sender*/) {
    if (!Chart1->Zoom.Allow)
        return;
    CursorChanged = true;
    TimeViewChanged = true;
    // The navigator takes in the mouse zoom first; only then is the time range applied and the
    // series refreshed from it.
    TimeNavigator->mouse_zoom();
    ApplyTimeRange();
    RefreshSeries();
}

void TForm_Rivlo::Chart1AllowScroll(TChartAxis* Sender, double& AMin, double& AMax,
                                    bool& AllowScroll) {
    TimeNavigator->allow_scroll(Sender, AMin, AMax, AllowScroll);
    // The scroll event that follows names only its sender, not the axis, so the axis asked about
    // last is kept here for Chart1Scroll.
    ScrollAxis = Sender;
}

void TForm_Rivlo::Chart1Scroll(TObject* /*Sender*/) {
    // Dragging a value axis leaves the time view alone; only the time axis and the clock axis lead
    // on to the refresh.
    if (ScrollAxis != TimeAxis && ScrollAxis != ClockAxis)
        return;
    CursorChanged = true;
    TimeViewChanged = true;
    TimeNavigator->mouse_scroll();
    ApplyTimeRange();
    RefreshSeries();
}

void TForm_Rivlo::Chart1Resize(TObject* /*Sender*/) {
    // The axes are laid out before the navigator's elements and the channels' buttons, which are
    // placed along them.
    ArrangeAxes();
    TimeNavigator->arrange_elements();
    ForShownChannels([](int, RivloChannelT* ch) { ch->PlaceAxisButtons(); });
    ApplyTimeRange();
    UpdateDisplay(true);
}

bool TForm_Rivlo::ThinnedLabelDrawn(UnicodeString text, double minimum, double increment) {
    // Written as a negation so that NaN is caught along with zero and negative increments; in
    // these cases the label is drawn without thinning.
    if (!(increment > 0))
        return true;
    // LastDelimiter counts from 1 and returns 0 when it finds nothing. Taking out the blank lets a
    // text such as "1 000" be read as a number.
    if (const int last = text.LastDelimiter(" \r\n\t"); last > 0)
        text.Delete(last, 1);
    double x = 0.0;
    if (!TryStrToFloat(text, x))
        return false;
    const double k = std::floor((x - minimum) / increment + 0.5);
    // This also works below the minimum: fmod gives -1 for -3, and the negative zero it gives for
    // -2 still equals zero.
    return std::fmod(k, 2.0) == 0.0;
}

void TForm_Rivlo::Chart1CustomAxesDrawLabel(TChartAxis* Sender, int& /*X*/, int& /*Y*/,
                                            int& /*Z*/, UnicodeString& Text, bool& DrawLabel) {
    // A custom axis with a label separation thins its labels to every second
    // grid line; without one every label is drawn.
    if (!Sender || Sender->LabelsSeparation() == 0) {
        DrawLabel = true;
        return;
    }
    DrawLabel = ThinnedLabelDrawn(Text, Sender->Minimum(), Sender->Increment());
}

void TForm_Rivlo::KeepValueLabelOffTimeLabels(TChartAxis* Sender, int& Y) {
    // A value axis' end labels stand centred on the plot's top and bottom
    // edges and reach into the rows of the time labels, whose first and last
    // labels stand centred on the plot's corners beside them: the two read as
    // one. The end label moves inwards by the pixel or two it takes.
    if (!Sender || !Sender->ParentChart() || Sender->Horizontal())
        return;
    TChart* chart = Sender->ParentChart();
    const int height = chart->Canvas()->TextHeight("0");
    int top = std::numeric_limits<int>::min();
    int bottom = std::numeric_limits<int>::max();
    for (TChartAxis* axis : {chart->TopAxis(), chart->BottomAxis()}) {
        if (!axis->IsShown() || !axis->Labels())
            continue;
        // The top axis' labels end at PosLabels, the bottom axis' begin there.
        if (axis->OtherSide())
            top = std::max(top, axis->PosLabels());
        else
            bottom = std::min(bottom, axis->PosLabels());
    }
    if (bottom - top < height)
        return;
    // Y is the label's centre. With a height of 14 and Y = 100 the label starts at 93; if top is
    // 96, Y becomes 103. At the other end, with bottom at 300, Y = 297 would reach 304 and becomes
    // 293.
    const int labelTop = Y - height / 2;
    if (labelTop < top)
        Y += top - labelTop;
    else if (labelTop + height > bottom)
        Y -= labelTop + height - bottom;
}

// ---------------------------------------------------------------- cursors

TCursorTool* TForm_Rivlo::CursorTool(int c) const {
    // Any index other than 0 means the second cursor, so callers check the range first.
    return c == 0 ? ChartTool_Cursor1 : ChartTool_Cursor2;
}

TCheckBox* TForm_Rivlo::CursorBox(int c) const {
    return c == 0 ? CheckBox_Cursor1_Active : CheckBox_Cursor2_Active;
}

void TForm_Rivlo::CheckBox_Cursor_ActiveClick(TObject* Sender) {
    const std::intptr_t c = GetTag(Sender);
    if (c < 0 || c > 1)
        return;
    const int ci = static_cast<int>(c);
    const bool active = CursorBox(ci)->Checked();
    CursorTool(ci)->SetActive(active);
    // The cursor object may be absent; where it exists, its flag has to follow the tool's.
    if (Cursors[static_cast<std::size_t>(ci)])
        Cursors[static_cast<std::size_t>(ci)]->Active = active;
    (ci == 0 ? VrSpinner_Cursor1 : VrSpinner_Cursor2)->SetVisible(active);
    TLabel* timeLabel = ci == 0 ? Label_t1 : Label_t2;
    if (active) {
        timeLabel->Font().Color = clBlack;
        ForShownChannels([ci](int, RivloChannelT* ch) { ch->ShowCursorLabel(ci); });
        // The labels are shown first, so the readouts are written to labels already in use.
        UpdateCursorReadouts();
    } else {
        timeLabel->Font().Color = clGray;
        timeLabel->SetCaption("t    : --");
        ForShownChannels([ci](int, RivloChannelT* ch) { ch->ResetCursorLabel(ci); });
    }
    // Worked out after either kind of click, because switching one cursor off must also hide the
    // difference box.
    const bool both = CheckBox_Cursor1_Active->Checked() && CheckBox_Cursor2_Active->Checked();
    GroupBox_CursorDiff->SetVisible(both);
    if (both)
        ForShownChannels(
            [](int, RivloChannelT* ch) { ch->ShowCursorLabel(RivloChannelT::kCursorDiff); });
    Chart1->Invalidate();
}

void TForm_Rivlo::ChartTool_CursorChange(TObject* Sender) {
    // Changes reported while the time axis itself is being changed are not treated as cursor
    // moves.
    if (TimeAxisChanging)
        return;
    const std::intptr_t c = GetTag(Sender);
    if (c < 0 || c > 1)
        return;
    // Snapping comes first, so the readouts show the snapped position and not the raw mouse
    // position.
    SnapCursor(static_cast<int>(c));
    CursorChanged = true;
    UpdateCursorReadouts();
    const bool anyActive = CheckBox_Cursor1_Active->Checked() || CheckBox_Cursor2_Active->Checked();
    // Loading settings also moves the cursors; without the last condition it could open the
    // settings view at the cursor tab.
    if (CheckBox_ShowCursorTab->Checked() && anyActive && !LoadingSettings) {
        if (!Expanded)
            ExpandView();
        PageControl_Settings->SetActivePage(TabSheet_Cursor);
    }
}

void TForm_Rivlo::GroupBox_CursorClick(TObject* Sender) {
    const std::intptr_t c = GetTag(Sender);
    if (c < 0 || c > 1)
        return;
    TCheckBox* box = CursorBox(static_cast<int>(c));
    // Only the check box is flipped here; the cursor itself is switched in
    // CheckBox_Cursor_ActiveClick.
    box->SetChecked(!box->Checked());
}

void TForm_Rivlo::StepCursor(int c, bool down) {
    TCursorTool* tool = CursorTool(c);
    const double x = tool->XValue();
    // Half the largest double lies farther away than any real bin, yet leaves room for nearest - x
    // to be formed without overflow.
    double nearest = std::numeric_limits<double>::max() / 2;
    bool found = false;
    ForShownChannels([&](int, RivloChannelT* ch) {
        YDataSetT* history = ch->History.get();
        if (!history)
            return;
        MinMaxSumValueT<double> bin;
        double start = 0.0;
        const auto* bins = history->BinSet();
        // Down looks for the first bin from x onwards and up for the last bin before x, separately
        // in each shown channel's history.
        const bool hit = bins && (down ? bins->GetFirstFrom(x, bin, start)
                                       : bins->GetLastBefore(x, bin, start));
        // Every channel with a history gets its own bin, even if another channel's is nearer. A
        // miss stores an empty bin, so no values from an earlier position remain.
        history->CursorBin = hit ? bin : MinMaxSumValueT<double>{};
        // Empty bins do not attract the cursor. Stepping down from x = 5 with bins starting at 5.4
        // and 5.2 in two channels, the cursor goes to 5.2.
        if (hit && bin.Count != 0 && std::abs(start - x) < std::abs(nearest - x)) {
            nearest = start;
            found = true;
        }
    });
    if (!found)
        return;
    tool->SetXValue(nearest);
    CursorChanged = true;
    UpdateCursorReadouts();
    Chart1->Invalidate();
}

void TForm_Rivlo::VrSpinner_CursorDownClick(TObject* Sender) {
    const std::intptr_t c = GetTag(Sender);
    if (c < 0 || c > 1)
        return;
    StepCursor(static_cast<int>(c), true);
}

void TForm_Rivlo::VrSpinner_CursorUpClick(TObject* Sender) {
    const std::intptr_t c = GetTag(Sender);
    if (c < 0 || c > 1)
        return;
    StepCursor(static_cast<int>(c), false);
}

// ---------------------------------------------------------------- status bars and tabs

void TForm_Rivlo::StatusBar_DrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect) {
    if (!bar || !panel)
        return;
    // The bar's tag is the zero-based channel index, while GetChannel counts from 1.
    RivloChannelT* channel = GetChannel(static_cast<int>(bar->Tag) + 1);
    if (!channel)
        return;
    const InstrumentInputT* input = channel->SignalInput();
    const bool on = SwitchedOn;
    // In measuring mode 2 the underload and overload panels stay grey, whatever the input reports.
    const bool speedMode = channel->MeasMode() == 2;
    TCanvas& canvas = bar->Canvas();
    canvas.Brush.Style = bsSolid;
    TColor back = Color();
    TColor text = bar->Font().Color;
    switch (panel->Index()) {
    case RivloChannelT::kPanelSensor:
        if (on && !input->IsSensorConnected()) {
            back = clRed;
            text = clWhite;
        }
        break;
    case RivloChannelT::kPanelInput:
        // Flashing takes precedence over the red of an invalid channel and shows even while the
        // window is switched off.
        if (channel->FlashOn) {
            back = clYellow;
        } else if (on && !channel->IsValid()) {
            back = clRed;
            text = clWhite;
        }
        break;
    case RivloChannelT::kPanelUnder:
        if (input->IsUnderload() && on && !speedMode) {
            back = clYellow;
            text = clBlack;
        } else {
            text = clGrayText;
        }
        break;
    case RivloChannelT::kPanelOver:
        if (input->IsOverload() && on && !speedMode) {
            back = clRed;
            text = clWhite;
        } else {
            text = clGrayText;
        }
        break;
    default:
        back = clBtnFace;
        break;
    }
    DrawStatusPanelText(canvas, rect, bar, back, text, panel->Text());
}

void TForm_Rivlo::PageControl_CopySettings(int index) {
    if (index < 0 || index >= NumChannels)
        return;
    RivloChannelT* source = GetChannel(index + 1);
    for (int n = 1; n <= NumChannels; ++n)
        if (n != index + 1)
            source->CopySettingsTo(GetChannel(n));
    // SwitchOn is called while already switched on, with no SwitchOff before it, so it has to cope
    // with a running measurement.
    if (SwitchedOn)
        SwitchOn();
}

void TForm_Rivlo::PageControl_UpdateTabColor(int index) {
    if (index >= 0 && index < NumChannels)
        GetChannel(index + 1)->ApplyColour();
    // Runs for any index, even one beyond the current channels.
    BringToFront();
}
