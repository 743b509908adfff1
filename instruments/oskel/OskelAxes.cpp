// Scaling, zooming and scrolling of the y-t chart's axes, the two time
// cursors and the statistics display choice of the display page.
#include "InstrumentFormParts.h"
#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelTrigger.h"

#include <algorithm>
#include <cmath>

using oskel::T;

namespace {

// Runs f on every shown channel, in index order.
template <class F> void EachShown(TForm_Oskel& w, F f) {
    const int n = std::clamp(w.channelCount, 0, 4);
    for (int i = 0; i < n; ++i)
        if (OskelChannel* c = w.channels[i].get())
            f(*c);
}

// Band i of n shown channels, channel 1 at the top.
AxisPartT Band(int i, int n) {
    AxisPartT part;
    part.lo = static_cast<double>(n - 1 - i) / n;
    part.hi = static_cast<double>(n - i) / n;
    if (part.hi <= part.lo)
        part.hi = part.lo + part.hi * 0.000001;
    return part;
}

// The cursor (0 or 1) a control's Tag names; -1 otherwise.
int CursorOf(const TObject* sender) {
    const auto* c = dynamic_cast<const TComponent*>(sender);
    if (!c || c->Tag < 0 || c->Tag > 1)
        return -1;
    return static_cast<int>(c->Tag);
}

} // namespace

int TForm_Oskel::NearestPoint(const TChartSeries* series, double x) {
    if (!series)
        return -1;
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < series->Count(); ++i) {
        const double d = std::fabs(series->XValue(i) - x);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void TForm_Oskel::PosttriggerFollowUp() {
    if (CheckBox_Posttrigger && CheckBox_Posttrigger->Checked() && SwitchedOn)
        VrNumEdit_PosttriggerExit(nullptr);
    else
        RedrawTraces(true);
}

void TForm_Oskel::CheckBox_YGridFineClick(TObject* /*Sender*/) {
    OskelChannel* first = channels[0].get();
    if (first && first->axis && CheckBox_YGridFine)
        first->axis->MinorGrid.Visible = CheckBox_YGridFine->Checked();
    if (Chart1)
        Chart1->Invalidate();
}

void TForm_Oskel::CheckBox_tGridFineClick(TObject* /*Sender*/) {
    if (timeAxis && CheckBox_tGridFine)
        timeAxis->MinorGrid.Visible = CheckBox_tGridFine->Checked();
    if (Chart1)
        Chart1->Invalidate();
}

void TForm_Oskel::ComboBox_YDiffChange(TObject* /*Sender*/) {
    const int i = ComboBox_YDiff ? ComboBox_YDiff->ItemIndex() : -1;
    if (i < 0 || i >= static_cast<int>(yMoveSteps.size()))
        return;
    for (TAxisArrowTool* tool : ChartTool_YArrows)
        if (tool)
            tool->ScrollPercent = yMoveSteps[i];
}

void TForm_Oskel::ComboBox_tDiffChange(TObject* /*Sender*/) {
    const int i = ComboBox_tDiff ? ComboBox_tDiff->ItemIndex() : -1;
    if (i < 0 || i >= static_cast<int>(timeMoveSteps.size()) || !ChartTool_Arrows_t)
        return;
    ChartTool_Arrows_t->ScrollPercent = timeMoveSteps[i];
}

void TForm_Oskel::VrSpinner_YDownClick(TObject* /*Sender*/) {
    EachShown(*this, [](OskelChannel& c) {
        if (c.navigator)
            c.navigator->scroll_down();
    });
    if (triggerChannel)
        triggerChannel->EdgeChanged();
}

void TForm_Oskel::VrSpinner_YUpClick(TObject* /*Sender*/) {
    EachShown(*this, [](OskelChannel& c) {
        if (c.navigator)
            c.navigator->scroll_up();
    });
    if (triggerChannel)
        triggerChannel->EdgeChanged();
}

// One time-scroll step: the arrow tool's percentage of the visible range.
static void ScrollTime(TForm_Oskel& w, bool down) {
    if (!w.timeNavigator || !w.timeAxis || !w.ChartTool_Arrows_t)
        return;
    const double lo = w.timeAxis->Minimum(), hi = w.timeAxis->Maximum();
    const double c = w.ChartTool_Arrows_t->ScrollPercent * (hi - lo) * 0.01;
    if (down)
        w.timeNavigator->auto_scale(lo - c, hi - c);
    else
        w.timeNavigator->auto_scale(lo + c, hi + c);
    w.RefreshTimeAxis();
}

void TForm_Oskel::VrSpinner_tDownClick(TObject* /*Sender*/) {
    ScrollTime(*this, true);
}

void TForm_Oskel::VrSpinner_tUpClick(TObject* /*Sender*/) {
    ScrollTime(*this, false);
}

void TForm_Oskel::BitBtn_YZoomInClick(TObject* /*Sender*/) {
    EachShown(*this, [](OskelChannel& c) {
        if (c.navigator)
            c.navigator->zoom_in();
    });
}

void TForm_Oskel::BitBtn_YZoomOutClick(TObject* /*Sender*/) {
    EachShown(*this, [](OskelChannel& c) {
        if (c.navigator)
            c.navigator->zoom_out();
    });
}

void TForm_Oskel::BitBtn_tZoomInClick(TObject* /*Sender*/) {
    if (!timeNavigator)
        return;
    timeNavigator->zoom_in();
    RefreshTimeAxis();
    PosttriggerFollowUp();
}

void TForm_Oskel::BitBtn_tZoomOutClick(TObject* /*Sender*/) {
    if (!timeNavigator)
        return;
    timeNavigator->zoom_out();
    RefreshTimeAxis();
    PosttriggerFollowUp();
}

void TForm_Oskel::BitBtn_ZoomMaxClick(TObject* /*Sender*/) {
    yZoomMode = 0;
    EachShown(*this, [](OskelChannel& c) { c.AutoScaleY(); });
}

void TForm_Oskel::BitBtn_ZoomOneScaleClick(TObject* /*Sender*/) {
    yZoomMode = 1;
    AxisDataRangeT range;
    range.set_minmax(1.0, 0.0);
    EachShown(*this, [&range](OskelChannel& c) { c.IncludeSeriesInRange(range); });
    if (!range.valid)
        return;
    range.add_margin();
    EachShown(*this, [&range](OskelChannel& c) {
        if (c.navigator)
            c.navigator->auto_scale(range.min, range.max);
    });
    if (triggerChannel)
        triggerChannel->EdgeChanged();
}

void TForm_Oskel::BitBtn_SplitZoomMaxClick(TObject* /*Sender*/) {
    yZoomMode = 2;
    const int n = std::clamp(channelCount, 0, 4);
    for (int i = 0; i < n; ++i) {
        OskelChannel* c = channels[i].get();
        if (!c || !c->navigator)
            continue;
        AxisDataRangeT range;
        range.set_minmax(1.0, 0.0);
        c->IncludeSeriesInRange(range);
        if (!range.valid)
            continue;
        range.add_margin();
        c->navigator->auto_scale(&range, Band(i, n));
    }
    if (triggerChannel)
        triggerChannel->EdgeChanged();
}

void TForm_Oskel::BitBtn_SplitZoomOneScaleClick(TObject* /*Sender*/) {
    yZoomMode = 3;
    const int n = std::clamp(channelCount, 0, 4);
    std::array<AxisDataRangeT, 4> ranges;
    AxisParmsT common;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        OskelChannel* c = channels[i].get();
        if (!c)
            continue;
        ranges[i].set_minmax(1.0, 0.0);
        c->IncludeSeriesInRange(ranges[i]);
        if (!ranges[i].valid || !yConstraints)
            continue;
        AxisParmsT p;
        yConstraints->auto_scale(p, ranges[i], Band(i, n));
        if (!any || p.increment > common.increment)
            common = p;
        any = true;
    }
    if (!any)
        return;
    for (int i = 0; i < n; ++i) {
        OskelChannel* c = channels[i].get();
        if (c && c->navigator && ranges[i].valid)
            c->navigator->center_data(common, ranges[i], Band(i, n));
    }
    if (triggerChannel)
        triggerChannel->EdgeChanged();
}

void TForm_Oskel::CheckBox_YLockAutoscaleClick(TObject* /*Sender*/) {
    const bool locked = CheckBox_YLockAutoscale && CheckBox_YLockAutoscale->Checked();
    if (locked) {
        for (TSpeedButton* b : yZoomButtons)
            if (b)
                b->SetGroupIndex(1);
        if (yZoomButtons[0])
            yZoomButtons[0]->SetAllowAllUp(false);
        if (yZoomMode >= 0 && yZoomMode < 4 && yZoomButtons[yZoomMode])
            yZoomButtons[yZoomMode]->SetDown(true);
    } else {
        if (yZoomButtons[0])
            yZoomButtons[0]->SetAllowAllUp(true);
        for (TSpeedButton* b : yZoomButtons)
            if (b)
                b->SetDown(false);
        for (TSpeedButton* b : yZoomButtons)
            if (b)
                b->SetGroupIndex(0);
    }
}

void TForm_Oskel::CheckBox_tLockAutoscaleClick(TObject* /*Sender*/) {
    if (SpeedButton_tScale)
        LockAutoscaleButton(SpeedButton_tScale,
                            CheckBox_tLockAutoscale && CheckBox_tLockAutoscale->Checked());
}

void TForm_Oskel::Button_Scale_tClick(TObject* /*Sender*/) {
    if (!SwitchedOn || !timeNavigator)
        return;
    if (!(dominantFrequency > 0.0f))
        dominantFrequency = 1.0f;
    timeNavigator->auto_scale(0.0, 3.0 / dominantFrequency * 1000.0);
    RefreshTimeAxis();
    PosttriggerFollowUp();
}

void TForm_Oskel::Chart1DblClick(TObject* /*Sender*/) {
    if (timeNavigator && timeNavigator->is_on_axis(chartMouse, false)) {
        Button_Scale_tClick(nullptr);
        return;
    }
    const int n = std::clamp(channelCount, 0, 4);
    for (int i = 0; i < n; ++i) {
        OskelChannel* c = channels[i].get();
        if (c && c->navigator && c->navigator->is_on_axis(chartMouse, false)) {
            c->AutoScaleY();
            return;
        }
    }
}

void TForm_Oskel::Chart1AllowScroll(TChartAxis* Sender, double& newMin, double& newMax,
                                    bool& allow) {
    if (!timeNavigator || Sender != timeAxis)
        return;
    timeNavigator->allow_scroll(Sender, newMin, newMax, allow);
    scrolling = allow;
}

void TForm_Oskel::Chart1Scroll(TObject* /*Sender*/) {
    if (!scrolling || !timeNavigator)
        return;
    timeNavigator->mouse_scroll();
    RefreshTimeAxis();
    PosttriggerFollowUp();
    scrolling = false;
}

void TForm_Oskel::Chart1Zoom(TObject* /*Sender*/) {
    if (!Chart1 || !Chart1->Zoom.Allow || !timeNavigator)
        return;
    timeNavigator->zoom_in();
    RefreshTimeAxis();
    PosttriggerFollowUp();
}

void TForm_Oskel::Series1AfterDrawValues(TObject* /*Sender*/) {
    if (channelCount < 1)
        return;
    OskelChannel* c = channels[channelCount >= 2 ? 1 : 0].get();
    if (c)
        c->DrawBandBar();
}

void TForm_Oskel::ComboBox_StatModeChange(TObject* /*Sender*/) {
    for (auto& c : channels)
        if (c)
            c->UpdateStatisticsMode();
    RedrawTraces(true);
}

void TForm_Oskel::CheckBox_Cursor_ActiveClick(TObject* Sender) {
    const int k = CursorOf(Sender);
    if (k < 0)
        return;
    CursorT& cursor = cursors[k];
    cursor.active = cursor.activeBox && cursor.activeBox->Checked();
    if (cursor.tool)
        cursor.tool->SetActive(cursor.active);
    if (cursor.spinner)
        cursor.spinner->SetVisible(cursor.active);
    if (cursor.active) {
        if (cursor.timeLabel)
            cursor.timeLabel->Font().Color = clBlack;
        for (auto& c : channels)
            if (c)
                c->HighlightCursorLabel(k);
        if (cursor.tool) {
            const int i = NearestPoint(cursor.tool->Series, cursor.tool->XValue());
            if (i >= 0)
                cursor.tool->SetXValue(cursor.tool->Series->XValue(i));
            cursor.snapIndex = i;
        }
        UpdateCursorReadouts(true);
    } else {
        if (cursor.timeLabel) {
            cursor.timeLabel->Font().Color = clGrayText;
            cursor.timeLabel->SetCaption(T("t    : --"));
        }
        for (auto& c : channels)
            if (c)
                c->ClearCursorLabel(k);
    }
    const bool both = cursors[0].active && cursors[1].active;
    if (GroupBox_CursorDiff)
        GroupBox_CursorDiff->SetVisible(both);
    if (both) {
        for (auto& c : channels)
            if (c)
                c->HighlightCursorLabel(OskelChannel::kCursorDiff);
        UpdateCursorReadouts(true);
    }
}

void TForm_Oskel::GroupBox_CursorClick(TObject* Sender) {
    const int k = CursorOf(Sender);
    if (k < 0 || !cursors[k].activeBox)
        return;
    cursors[k].activeBox->SetChecked(!cursors[k].activeBox->Checked());
}

void TForm_Oskel::ShowCursorPage() {
    if (!CheckBox_ShowCursorTab || !CheckBox_ShowCursorTab->Checked())
        return;
    if (!Expanded)
        ExpandView();
    if (PageControl_Settings && TabSheet_Cursor)
        PageControl_Settings->SetActivePage(TabSheet_Cursor);
}

void TForm_Oskel::ChartTool_CursorSnapChange(TObject* Sender, int valueIndex) {
    const int k = CursorOf(Sender);
    if (k < 0)
        return;
    cursors[k].snapIndex = valueIndex;
    UpdateCursorReadouts(false);
    ShowCursorPage();
}

void TForm_Oskel::ChartTool_CursorChange(TObject* /*Sender*/) {
    if (SwitchedOn || !Series[0] || Series[0]->Count() > 0)
        return;
    UpdateCursorReadouts(true);
    ShowCursorPage();
}

void TForm_Oskel::StepCursor(int k, bool down) {
    if (k < 0 || k > 1 || !cursors[k].tool)
        return;
    CursorT& cursor = cursors[k];
    const OskelChannel* first = channels[0].get();
    const TChartSeries* series = first ? first->mainSeries : nullptr;
    const int points = series ? series->Count() : 0;
    if (points > 0) {
        const bool fine = sampleIntervalMs > 0.0 && msPerPixel / sampleIntervalMs <= 1.0;
        const int step = fine ? 2 : 1;
        int i = std::clamp(cursor.snapIndex, 0, points - 1);
        i = down ? std::min(i + step, points - 1) : std::max(i - step, 0);
        cursor.snapIndex = i;
        cursor.tool->SetXValue(series->XValue(i));
    } else if (timeAxis) {
        const double x = cursor.tool->XValue();
        cursor.tool->SetXValue(down ? std::min(x + msPerPixel, timeAxis->Maximum())
                                    : std::max(x - msPerPixel, timeAxis->Minimum()));
    }
    if (Chart1)
        Chart1->Invalidate();
    UpdateCursorReadouts(true);
}

void TForm_Oskel::VrSpinner_CursorDownClick(TObject* Sender) {
    StepCursor(CursorOf(Sender), true);
}

void TForm_Oskel::VrSpinner_CursorUpClick(TObject* Sender) {
    StepCursor(CursorOf(Sender), false);
}

void TForm_Oskel::InitDisplayPage() {
    if (!SpeedButton_tScale && Panel_DisplaySettingsYT)
        SpeedButton_tScale = PlaceControl<TSpeedButton>(this, Panel_DisplaySettingsYT,
                                                        "SpeedButton_tScale", 250, 80, 130, 24,
                                                        "Automatisch skalieren");
    auto bindClick = [](auto* control, auto handler) {
        if (control)
            control->OnClick = handler;
    };
    bindClick(CheckBox_YGridFine, [this](TObject* s) { CheckBox_YGridFineClick(s); });
    bindClick(CheckBox_tGridFine, [this](TObject* s) { CheckBox_tGridFineClick(s); });
    if (ComboBox_YDiff)
        ComboBox_YDiff->OnChange = [this](TObject* s) { ComboBox_YDiffChange(s); };
    if (ComboBox_tDiff)
        ComboBox_tDiff->OnChange = [this](TObject* s) { ComboBox_tDiffChange(s); };
    if (ComboBox_StatisticMode)
        ComboBox_StatisticMode->OnChange = [this](TObject* s) { ComboBox_StatModeChange(s); };
    if (VrSpinner_Y) {
        VrSpinner_Y->OnDownClick = [this](TObject* s) { VrSpinner_YDownClick(s); };
        VrSpinner_Y->OnUpClick = [this](TObject* s) { VrSpinner_YUpClick(s); };
    }
    if (VrSpinner_t) {
        VrSpinner_t->OnDownClick = [this](TObject* s) { VrSpinner_tDownClick(s); };
        VrSpinner_t->OnUpClick = [this](TObject* s) { VrSpinner_tUpClick(s); };
    }
    bindClick(BitBtn_YZoomIn, [this](TObject* s) { BitBtn_YZoomInClick(s); });
    bindClick(BitBtn_YZoomOut, [this](TObject* s) { BitBtn_YZoomOutClick(s); });
    bindClick(BitBtn_tZoomIn, [this](TObject* s) { BitBtn_tZoomInClick(s); });
    bindClick(BitBtn_tZoomOut, [this](TObject* s) { BitBtn_tZoomOutClick(s); });
    bindClick(SpeedButton_ZoomMax, [this](TObject* s) { BitBtn_ZoomMaxClick(s); });
    bindClick(SpeedButton_ZoomOneScale, [this](TObject* s) { BitBtn_ZoomOneScaleClick(s); });
    bindClick(SpeedButton_SplitZoomMax, [this](TObject* s) { BitBtn_SplitZoomMaxClick(s); });
    bindClick(SpeedButton_SplitZoomOneScale,
              [this](TObject* s) { BitBtn_SplitZoomOneScaleClick(s); });
    bindClick(SpeedButton_tScale, [this](TObject* s) { Button_Scale_tClick(s); });
    bindClick(CheckBox_YLockAutoscale, [this](TObject* s) { CheckBox_YLockAutoscaleClick(s); });
    bindClick(CheckBox_tLockAutoscale, [this](TObject* s) { CheckBox_tLockAutoscaleClick(s); });
    if (Chart1) {
        auto previousDown = Chart1->OnMouseDown;
        Chart1->OnMouseDown = [this, previousDown](TObject* s, TMouseButton b, TShiftState sh,
                                                   int x, int y) {
            chartMouse = TPoint{x, y};
            if (previousDown)
                previousDown(s, b, sh, x, y);
        };
        Chart1->OnDblClick = [this](TObject* s) { Chart1DblClick(s); };
        Chart1->OnAllowScroll = [this](TChartAxis* a, double& lo, double& hi, bool& allow) {
            Chart1AllowScroll(a, lo, hi, allow);
        };
        Chart1->OnScroll = [this](TObject* s) { Chart1Scroll(s); };
        Chart1->OnZoom = [this](TObject* s) { Chart1Zoom(s); };
    }
    // A moved cursor opens its page unless the user turns that off.
    if (CheckBox_ShowCursorTab)
        CheckBox_ShowCursorTab->SetChecked(true);
    for (int k = 0; k < 2; ++k) {
        CursorT& cursor = cursors[k];
        if (cursor.activeBox) {
            cursor.activeBox->Tag = k;
            cursor.activeBox->OnClick = [this](TObject* s) { CheckBox_Cursor_ActiveClick(s); };
        }
        if (cursor.groupBox) {
            cursor.groupBox->Tag = k;
            cursor.groupBox->OnClick = [this](TObject* s) { GroupBox_CursorClick(s); };
        }
        if (cursor.spinner) {
            cursor.spinner->Tag = k;
            cursor.spinner->OnDownClick = [this](TObject* s) { VrSpinner_CursorDownClick(s); };
            cursor.spinner->OnUpClick = [this](TObject* s) { VrSpinner_CursorUpClick(s); };
        }
        if (cursor.tool) {
            cursor.tool->Tag = k;
            cursor.tool->Snap = true;
            cursor.tool->OnSnapChange = [this](TCursorTool* s, int i) {
                ChartTool_CursorSnapChange(s, i);
            };
            cursor.tool->OnChange = [this](TCursorTool* s, int, int, double, double,
                                           TChartSeries*, int) { ChartTool_CursorChange(s); };
        }
    }
    if (cxButton_Mode_yt)
        cxButton_Mode_yt->OnClick = [this](TObject* s) { cxButton_Mode_ytClick(s); };
    if (cxButton_Mode_xy)
        cxButton_Mode_xy->OnClick = [this](TObject* s) { cxButton_Mode_xyClick(s); };
    if (ComboBox_Evaluation)
        ComboBox_Evaluation->OnChange = [this](TObject* s) { ComboBox_EvaluationChange(s); };
    if (PageControl_Settings)
        PageControl_Settings->OnChanging = [this](TObject* s, bool& allow) {
            PageControl_SettingsChanging(s, allow);
        };
    if (VrBButton_tZoomIn)
        VrBButton_tZoomIn->OnClick = [this](TObject* s) { BitBtn_tZoomInClick(s); };
    if (VrBButton_tZoomOut)
        VrBButton_tZoomOut->OnClick = [this](TObject* s) { BitBtn_tZoomOutClick(s); };
}
