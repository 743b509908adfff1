// Time axis of the recorder window: the time base, the visible range with its
// bins and wall-clock labels, navigation hooks, the per-cycle display update
// and the clock text of the cursor read-outs.
#include "RivloForm.h"

#include "ChartCursor.h"
#include "DateUtils.h"
#include "RivloChannel.h"
#include "RivloDChannel.h"
#include "RivloFrames.h"
#include "RivloHistory.h"
#include "SysUtils.h"
#include "WallClockMemory.h"

#include <cmath>

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Recorded values are kept for one day.
constexpr double kHorizonDays = 1.0;

// The clock axis forgives stalls of the acquisition up to this long; a wall
// clock set ahead shows after it.
constexpr double kClockStretchDays = 10.0 / kSecondsPerDay;

} // namespace

void TForm_Rivlo::InitTimeBase() {
    StartTime = CentralWallClock ? CentralWallClock->now() : Now();
    if (!WallClock)
        WallClock = std::make_unique<WallClockMemoryT>();
    WallClock->init(0.0, StartTime);
    const double rate = FrameRate > 0 ? FrameRate : 1.0;
    FramePeriodDays = 1.0 / (kSecondsPerDay * rate);
    MaxMeasuringTime = kSecondsPerDay;
}

void TForm_Rivlo::InitTimeAxis() {
    TimeAxis = Chart1->BottomAxis();
    ClockAxis = Chart1->TopAxis();
    // The recording time reads as a time of day; the wall-clock labels are
    // the points of the clock series, which belongs to the top axis alone.
    TimeAxis->SetLabelStyle(talValue);
    TimeAxis->SetDateTimeFormat("hh:nn:ss");
    ClockSeries->SetHorizAxis(aTopAxis);
    ClockAxis->Title().Caption = rivlo::T("Uhrzeit");
    ClockSeries->Clear();
    ArrangeAxes();
    // Time steps from seconds to days; the general defaults would not zoom
    // in below a hundredth of a day.
    *TimeConstraints = AxisConstraintsT(constraint_days);
    TimeConstraints->set_free_grid();
    TimeNavigator->before_change = &TForm_Rivlo::BeforeTimeAxisChange;
    TimeNavigator->before_change_context = this;
    TimeNavigator->after_change = &TForm_Rivlo::AfterTimeAxisChange;
    TimeNavigator->after_change_context = this;
    Chart1->EnsureLayout();
    // The first visible range is one minute.
    TimeNavigator->auto_scale(0.0, 1.0 / 1440.0);
    ApplyTimeRange();
    if (BitBtn_tZoomOut && VrBButton_tZoomOut)
        BitBtn_tZoomOut->SetEnabled(VrBButton_tZoomOut->Enabled());
    if (BitBtn_tZoomIn && VrBButton_tZoomIn)
        BitBtn_tZoomIn->SetEnabled(VrBButton_tZoomIn->Enabled());
    // The digital stairs: a value of 1 stands four pixels high.
    Chart1->LeftAxis()->SetMinMax(0.0, 0.25 * Chart1->ChartHeight());
}

void TForm_Rivlo::ApplyTimeRange() {
    if (!TimeAxis || !ClockAxis || !Chart1)
        return;
    const double min = TimeAxis->Minimum();
    const double max = TimeAxis->Maximum();

    UnicodeString title = rivlo::T("Zeit");
    if (min >= 1.0) {
        const int days = static_cast<int>(std::floor(std::min(min, 1e9)));
        title += " (" + IntToStr(days) + " " + rivlo::T(days == 1 ? "Tag" : "Tage") + " + ...)";
    }
    TimeAxis->Title().Caption = title;

    UpdateBinWidth();
    const double w = BinWidthDays > FramePeriodDays ? BinWidthDays : FramePeriodDays;
    for (int i = 0; i < NumChannels && i < static_cast<int>(AnalogChannels.size()); ++i) {
        RivloChannelT* channel = AnalogChannels[i].get();
        if (channel && channel->History)
            channel->History->RebuildBins(min, max, w);
    }
    if (DigitalChannel && DigitalChannel->DataSet)
        DigitalChannel->DataSet->RebuildDisplayBins(min, max, w);

    ClockAxis->SetMinMax(min, max);
    ClockAxis->SetDesiredIncrement(TimeAxis->Increment());
    LabelWallClockAxis(ClockAxis, ClockSeries, WallClock.get());

    const double m = CursorMargin * (max - min);
    for (int c = 0; c < 2; ++c) {
        ChartCursorT* cursor = Cursors[c].get();
        if (!cursor || !cursor->Tool)
            continue;
        double x = cursor->XValue();
        if (x < min + m)
            x = min + m;
        else if (x > max - m)
            x = max - m;
        cursor->SetXValue(x);
    }
}

void TForm_Rivlo::UpdateBinWidth() {
    const int width = Chart1->ChartWidth();
    if (width != 0)
        BinWidthDays = (TimeAxis->Maximum() - TimeAxis->Minimum()) / width;
}

void TForm_Rivlo::BeforeTimeAxisChange(void* context) {
    auto* form = static_cast<TForm_Rivlo*>(context);
    if (!form)
        return;
    form->TimeAxisChanging = true;
    for (int c = 0; c < 2; ++c)
        if (ChartCursorT* cursor = form->Cursors[c].get())
            cursor->ScreenPos = form->TimeAxis->CalcPosValue(cursor->XValue());
}

void TForm_Rivlo::AfterTimeAxisChange(void* context) {
    auto* form = static_cast<TForm_Rivlo*>(context);
    if (!form)
        return;
    const double min = form->TimeAxis->Minimum();
    const double max = form->TimeAxis->Maximum();
    const double m = form->CursorMargin * (max - min);
    for (int c = 0; c < 2; ++c) {
        ChartCursorT* cursor = form->Cursors[c].get();
        if (!cursor)
            continue;
        const double x = cursor->XValue();
        // A cursor pushed into a margin keeps its place on the screen.
        if (x < min + m || x > max - m)
            cursor->SetXValue(form->TimeAxis->CalcPosPoint(
                static_cast<int>(std::lround(cursor->ScreenPos))));
    }
    form->TimeAxisChanging = false;
    form->UpdateCursorReadouts();
    if (form->BitBtn_tZoomOut && form->VrBButton_tZoomOut)
        form->BitBtn_tZoomOut->SetEnabled(form->VrBButton_tZoomOut->Enabled());
    if (form->BitBtn_tZoomIn && form->VrBButton_tZoomIn)
        form->BitBtn_tZoomIn->SetEnabled(form->VrBButton_tZoomIn->Enabled());
}

void TForm_Rivlo::UpdateDisplay(bool force) {
    if (!TimeAxis || !TimeConstraints || !TimeNavigator)
        return;
    const double t = AxisTimeNow;
    double lo = std::floor(t) - 1.0;
    if (lo < 0)
        lo = 0;
    double hi = std::ceil(t);
    if (hi < 1.0)
        hi = 1.0;
    TimeConstraints->set_minmax(lo, hi);

    if (CheckBox_tLockAutoscale && CheckBox_tLockAutoscale->Checked()) {
        if (SpeedButton_tScale && SpeedButton_tScale->OnClick)
            SpeedButton_tScale->OnClick(SpeedButton_tScale);
        else
            TimeAutoScale();
    }

    const double min = TimeAxis->Minimum();
    const double max = TimeAxis->Maximum();
    if (SpeedButton_AutoScroll && SpeedButton_AutoScroll->Down()) {
        const double span = max - min;
        double newMax = t + CursorMargin * span;
        if (newMax < span)
            newMax = span;
        const double newMin = newMax - span;
        const double b = BinWidthDays;
        // Re-bin only once the range moved by a whole bin.
        const bool moved = !(b > 0) || std::floor((newMin - min) / b) != 0 ||
                           std::floor((newMax - min) / b) != std::floor((max - min) / b);
        if (moved) {
            TimeAxisChanging = true;
            TimeNavigator->auto_scale(newMin, newMax);
            ApplyTimeRange();
            TimeAxisChanging = false;
        }
        RefreshSeries();
        return;
    }

    bool refresh = force;
    if (!refresh) {
        if (t < min)
            refresh = false;
        else if (t <= max)
            refresh = true;
        else if (min <= t - kHorizonDays && t - kHorizonDays <= max)
            refresh = true;
        else {
            // The earliest end among the traces that hold points.
            double e = -1.0;
            bool any = false;
            for (int i = 0; i < NumChannels && i < static_cast<int>(AnalogChannels.size()); ++i) {
                RivloChannelT* channel = AnalogChannels[i].get();
                if (!channel || !channel->Series || channel->Series->Count() == 0)
                    continue;
                const TChartValueList* xs = channel->Series->XValues();
                const double last = xs->Value(xs->Count() - 1);
                if (!any || last < e)
                    e = last;
                any = true;
            }
            refresh = e + BinWidthDays < max;
        }
    }
    if (refresh)
        RefreshSeries();
}

void TForm_Rivlo::RefreshSeries() {
    for (int i = 0; i < NumChannels && i < static_cast<int>(AnalogChannels.size()); ++i)
        if (AnalogChannels[i])
            AnalogChannels[i]->Refresh();
    if (DigitalChannel)
        DigitalChannel->RefreshSeries();
    if (CheckBox_YLockAutoscale && CheckBox_YLockAutoscale->Checked() && YScaleButtonIndex >= 0 &&
        YScaleButtonIndex < static_cast<int>(YScaleButtons.size())) {
        TSpeedButton* button = YScaleButtons[YScaleButtonIndex];
        if (button && button->OnClick)
            button->OnClick(nullptr);
        else
            ApplyZoomMode(YScaleButtonIndex);
    }
    UpdateCursorReadouts();
    UpdateStatistics();
}

void TForm_Rivlo::ForgetOldData() {
    const double h = AxisTimeNow - kHorizonDays;
    if (!(h >= 0))
        return;
    WallClock->forget_before(h * kSecondsPerDay);
    for (int i = 0; i < NumChannels && i < static_cast<int>(AnalogChannels.size()); ++i) {
        RivloChannelT* channel = AnalogChannels[i].get();
        if (!channel)
            continue;
        if (channel->History)
            channel->History->ForgetBefore(h);
        channel->ForgetTextsBefore(h);
        if (channel->AlarmFrame) {
            channel->AlarmFrame->Alarm.ForgetBefore(h);
            channel->AlarmFrame->Warning.ForgetBefore(h);
        }
    }
    if (DigitalChannel && DigitalChannel->IsEnabled())
        DigitalChannel->ForgetBefore(h);
}

void TForm_Rivlo::StartWallClock(TDateTime wallClock) {
    ClockOffsets.clear();
    WallClock->init(AxisTimeNow * kSecondsPerDay, wallClock);
}

void TForm_Rivlo::CheckWallClock(TDateTime wallClock) {
    // A late cycle hands over frames whose samples were taken before now, so
    // a frame's clock reading only ever overstates its instant: the smallest
    // offset over the last stretch of cycles names it, as long as a stall is
    // shorter than the stretch. Checked with each frame's own reading, every
    // late cycle would move the clock axis ahead for good.
    const double t = AxisTimeNow;
    const double offset = wallClock.Val - t;
    while (!ClockOffsets.empty() && ClockOffsets.back().second >= offset)
        ClockOffsets.pop_back();
    ClockOffsets.emplace_back(t, offset);
    while (ClockOffsets.front().first < t - kClockStretchDays)
        ClockOffsets.pop_front();
    WallClock->check(t * kSecondsPerDay, t + ClockOffsets.front().second);
}

UnicodeString TForm_Rivlo::FormatClockTime(double t) {
    UnicodeString text = FormatDateTime("hh:mm:ss", t);
    if (FrameRate > 1.0f) {
        const double f = t - std::floor(t + 1e-9);
        const double s = (f - std::floor(f + 1e-9)) * kSecondsPerDay;
        const double ms = (s - std::floor(s + 1e-9)) * 1000.0;
        // The clock text above is rounded to the millisecond: a fraction that
        // rounds up to a whole second is already counted there.
        long whole = std::lround(ms);
        if (whole >= 1000)
            whole -= 1000;
        if (whole < 0)
            whole = 0;
        text += UnicodeString(UserFormatSettings().DecimalSeparator) +
                FormatFloat("000", static_cast<double>(whole));
    }
    return text;
}

// The other view's names of the same services.
void TForm_Rivlo::ForgetBefore() { ForgetOldData(); }
void TForm_Rivlo::Rebin() { ApplyTimeRange(); }
void TForm_Rivlo::RedrawChart() { RefreshSeries(); }
