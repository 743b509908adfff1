// Moving through a recording on the chart: the cursor line and its drag,
// clicks on the time axis, both axes' zoom and scroll controls, the jumps to
// the previous and next point of interest, and the comment marks.
#include "timelinereplay.h"

#include "CommentRows.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double SecondsPerDay = 86400.0;
constexpr double Tolerance = 1e-6;

UnicodeString MarkText(const AnsiString& text) {
    // The chart breaks mark lines at CR or LF; one separator per break.
    std::string s(text.c_str());
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            continue;
        out += s[i] == '\r' ? '\n' : s[i];
    }
    return UnicodeString(out.c_str());
}

} // namespace

// ---------------------------------------------------------------- cursor

void TForm_TimeLine::ChartTool_CursorTimeLineChange(TCursorTool*, int, int, double XValue,
                                                    double, TChartSeries*, int) {
    UpdateCommentMarks(false);
    if (suppressCursorEvents)
        return;
    // The cursor can be taken only while browsing (or while a drag runs);
    // otherwise it goes back to the replay position.
    if (!cursorDragActive && state != stEnd && state != stPaused) {
        ChartTool_CursorTimeLine->SetXValue(GetPositionSeconds() / SecondsPerDay);
        return;
    }
    ChartTool_ColorBand->EndValue = XValue;
    ShowReplayTime(XValue * SecondsPerDay, false);
    if (!cursorDragActive) {
        cursorDragActive = true;
        savedState = state;
        SetState(stSeeking);
    }
}

void TForm_TimeLine::ResetCursor(bool hasData) {
    cursorDragActive = false;
    ChartTool_CursorTimeLine->SetActive(hasData);
    if (!hasData)
        return;
    const bool suppressed = suppressCursorEvents;
    suppressCursorEvents = true;
    ChartTool_CursorTimeLine->SetXValue(-1);
    ChartTool_CursorTimeLine->SetXValue(0);
    // One change is always signalled, so the marks follow the new cursor.
    ChartTool_CursorTimeLineChange(ChartTool_CursorTimeLine, 0, 0, 0, 0, nullptr, -1);
    suppressCursorEvents = suppressed;
}

void TForm_TimeLine::Chart_TimeLineMouseDown(TObject*, TMouseButton Button, TShiftState, int X,
                                             int Y) {
    leftClickOnTimeAxis = rightClickOnTimeAxis = false;
    if (!timeNavigator.is_on_axis(TPoint{X, Y}, false))
        return;
    if (Button == mbRight)
        rightClickOnTimeAxis = true;
    else if (Button == mbLeft)
        leftClickOnTimeAxis = true;
}

void TForm_TimeLine::Chart_TimeLineMouseUp(TObject*, TMouseButton Button, TShiftState, int X,
                                           int Y) {
    const bool browsing = state == stEnd || state == stPaused;
    if (leftClickOnTimeAxis) {
        leftClickOnTimeAxis = false;
        if (Button == mbLeft && browsing && timeNavigator.is_on_axis(TPoint{X, Y}, false)) {
            const double t = Chart_TimeLine->BottomAxis()->CalcPosPoint(X) * SecondsPerDay;
            SeekTo(t, true);
            if (state == stEnd)
                SetState(stPaused);
            ChartTool_ColorBand->EndValue = ChartTool_CursorTimeLine->XValue();
        }
    }
    if (rightClickOnTimeAxis) {
        rightClickOnTimeAxis = false;
        if (Button == mbRight && browsing && timeNavigator.is_on_axis(TPoint{X, Y}, false)) {
            SetWallClockAxis(!IsWallClockAxis());
            RefreshCommentTimes();
        }
    }
    if (cursorDragActive) {
        cursorDragActive = false;
        SeekTo(ChartTool_CursorTimeLine->XValue() * SecondsPerDay, true);
        SetState(savedState == stEnd ? stPaused : savedState);
    }
}

// ------------------------------------------------------- axis controls

void TForm_TimeLine::VrBButton_tZoomInClick(TObject*) {
    timeNavigator.zoom_in();
}

void TForm_TimeLine::VrBButton_tZoomOutClick(TObject*) {
    timeNavigator.zoom_out();
}

void TForm_TimeLine::SnapRowAxis() {
    TChartAxis* left = Chart_TimeLine->LeftAxis();
    const double lo = left->Minimum(), width = left->Maximum() - lo;
    const double m = std::floor(lo) + 0.5;
    if (std::fabs(m - lo) > 0.001) {
        left->SetMinMax(m, m + width);
        rowNavigator.check_scrolled();
    }
}

void TForm_TimeLine::VrBButton_YZoomInClick(TObject*) {
    rowNavigator.zoom_in();
    SetRowScrollStep();
    SnapRowAxis();
    UpdateRowScrollBar();
}

void TForm_TimeLine::VrBButton_YZoomOutClick(TObject*) {
    rowNavigator.zoom_out();
    SetRowScrollStep();
    SnapRowAxis();
    UpdateRowScrollBar();
}

void TForm_TimeLine::ChartTool_Arrows_tClick(TAxisArrowTool*, bool) {
    timeNavigator.check_scrolled();
}

void TForm_TimeLine::ChartTool_Arrows_yClick(TAxisArrowTool*, bool) {
    SnapRowAxis();
    rowNavigator.check_scrolled();
    UpdateRowScrollBar();
}

void TForm_TimeLine::Chart_TimeLineAllowScroll(TChartAxis* Sender, double& AMin, double& AMax,
                                               bool& AllowScroll) {
    if (Sender == Chart_TimeLine->BottomAxis())
        timeNavigator.allow_scroll(Sender, AMin, AMax, AllowScroll);
    else if (Sender == Chart_TimeLine->LeftAxis())
        rowNavigator.allow_scroll(Sender, AMin, AMax, AllowScroll);
}

void TForm_TimeLine::Chart_TimeLineScroll(TObject*) {
    timeNavigator.mouse_scroll();
}

void TForm_TimeLine::Chart_TimeLineZoom(TObject*) {
    timeNavigator.mouse_zoom();
}

void TForm_TimeLine::Chart_TimeLineDblClick(TObject*) {
    const TPoint p = Chart_TimeLine->ClientToScreen(Chart_TimeLine->MouseDownPoint());
    timeNavigator.double_click(p);
    rowNavigator.double_click(p);
    UpdateRowScrollBar();
}

void TForm_TimeLine::Chart_TimeLineResize(TObject*) {
    Chart_TimeLine->Invalidate();
    Chart_TimeLine->EnsureLayout();
    const int h = Chart_TimeLine->ChartHeight();
    if (h <= 0)
        return;
    rowConstraints.set_max_range(std::max(1, h / 14));
    if (rowNavigator.axis && rowNavigator.constraints)
        rowNavigator.obey_constraints();
    for (AxisNavigatorT* navigator : {&timeNavigator, &rowNavigator}) {
        if (!navigator->axis || !navigator->constraints)
            continue;
        navigator->arrange_elements();
        navigator->update_visibility();
    }
    UpdateRowScrollBar();
    CommentSeries->Marks()->ArrowLength = h * 2 / 3;
    KeepCommentMarksAtBottom();
    CommentSeries->Marks()->ResetPositions();
    DrawChannelEnvelopes();
    Chart_TimeLine->Invalidate();
}

void TForm_TimeLine::Chart_TimeLineAfterDraw(TObject*) {
    if (!relayoutRequested)
        return;
    Chart_TimeLine->EnsureLayout();
    if (Chart_TimeLine->ChartHeight() == 0)
        return;
    relayoutRequested = false;
    Chart_TimeLineResize(Chart_TimeLine);
    Chart_TimeLine->Invalidate();
}

// ----------------------------------------------------------------- jumps

void TForm_TimeLine::VrMediaButton_PrevClick(TObject*) {
    if (state == stSeeking)
        return;
    const int remembered = state;
    SetState(stSeeking);
    const double now = GetPositionSeconds();
    const double limit = now - 0.01;
    double best = now;
    int row = -1;
    auto nothingTaken = [&] { return best + Tolerance > limit; };

    if (HVKInStreamerT* reader = GetStreamer()) {
        for (const auto& [channel, events] : reader->history.channelEvents) {
            (void)channel;
            for (const StreamHistoryEventT& e : events) {
                if (e.time + Tolerance > limit)
                    break;
                if (e.kind != StreamHistoryEventT::kindStart)
                    continue;
                if (e.time - Tolerance > best || nothingTaken())
                    best = e.time;
            }
        }
    }
    for (std::size_t k = 0; k < comments.size(); ++k) {
        const double t = (comments[k]->GetBegin()).seconds;
        if (t + Tolerance > limit)
            break;
        if (t - Tolerance <= 0 || t + Tolerance >= limit)
            continue;
        if (t - Tolerance > best || nothingTaken()) {
            best = t;
            row = static_cast<int>(k);
        }
    }
    if (row >= 0 && StringGrid_Comments)
        StringGrid_Comments->SetRow(row + 1);
    if (nothingTaken()) {
        const TChartAxis* bottom = Chart_TimeLine->BottomAxis();
        best = now - (bottom->Maximum() - bottom->Minimum()) * SecondsPerDay;
    }
    SeekTo(best, true);
    SetState(remembered == stEnd ? stPaused : remembered);
}

void TForm_TimeLine::VrMediaButton_NextClick(TObject*) {
    if (state == stSeeking)
        return;
    const int remembered = state;
    SetState(stSeeking);
    const double now = GetPositionSeconds();
    const double limit = now + 0.01;
    double best = now;
    int row = -1;
    auto nothingTaken = [&] { return limit > best - Tolerance; };
    auto consider = [&](double t, int k) {
        if (t + Tolerance < best || nothingTaken()) {
            best = t;
            if (k >= 0)
                row = k;
        }
    };

    if (HVKInStreamerT* reader = GetStreamer()) {
        for (const auto& [channel, events] : reader->history.channelEvents) {
            (void)channel;
            for (const StreamHistoryEventT& e : events) {
                if (e.kind == StreamHistoryEventT::kindStart && e.time - Tolerance > limit) {
                    consider(e.time, -1);
                    break;
                }
            }
        }
    }
    // Comment begins, then comment ends (a blanked range's end is a target).
    for (bool ends : {false, true}) {
        for (std::size_t k = 0; k < comments.size(); ++k) {
            const double t =
                (ends ? comments[k]->GetEnd() : comments[k]->GetBegin()).seconds;
            if (t - Tolerance > 0 && t - Tolerance > limit) {
                consider(t, static_cast<int>(k));
                break;
            }
        }
    }
    if (row >= 0 && StringGrid_Comments)
        StringGrid_Comments->SetRow(row + 1);
    if (best - Tolerance < limit) {
        const TChartAxis* bottom = Chart_TimeLine->BottomAxis();
        best = now + (bottom->Maximum() - bottom->Minimum()) * SecondsPerDay;
    }
    SeekTo(best, true);
    SetState(remembered);
}

// --------------------------------------------------------- comment marks

void TForm_TimeLine::AddCommentMark(double seconds, const UnicodeString& text) {
    const double y = CommentSeries->Count() > 0 ? CommentSeries->YValue(0)
                                                : Chart_TimeLine->LeftAxis()->Minimum();
    const double x = seconds / SecondsPerDay;
    // The series keeps its X values ascending: the point goes to its place.
    int i = CommentSeries->Count();
    while (i > 0 && CommentSeries->XValue(i - 1) > x)
        --i;
    const int n = CommentSeries->Count();
    CommentSeries->AddXY(x, y, "", clTeeColor);
    for (int j = n; j > i; --j) {
        CommentSeries->SetXValue(j, CommentSeries->XValue(j - 1));
        CommentSeries->SetYValue(j, CommentSeries->YValue(j - 1));
        CommentSeries->Marks()->Item(j) = CommentSeries->Marks()->ItemOf(j - 1);
    }
    CommentSeries->SetXValue(i, x);
    CommentSeries->SetYValue(i, y);
    CommentSeries->Marks()->Item(i) = TMarksItem{};
    CommentSeries->Marks()->Item(i).Text = text;
}

void TForm_TimeLine::RebuildCommentMarks() {
    CommentSeries->Clear();
    CommentSeries->Marks()->ClearItems();
    for (const std::unique_ptr<CommentDataT>& row : comments) {
        const double t = (row->GetBegin()).seconds;
        if (t > Tolerance)
            AddCommentMark(t, MarkText(row->text));
    }
}

void TForm_TimeLine::UpdateCommentMarks(bool rebuild) {
    if (!PopupMenu_Comments || !CommentSeries)
        return;
    auto ticked = [](TMenuItem* item) { return item && item->Checked(); };
    const bool atCursor = ticked(MenuItem_CommentShowAtCursor);
    const bool fromGrid = ticked(MenuItem_CommentShowFokus);
    if (rebuild) {
        if (ticked(MenuItem_CommentShow)) {
            RebuildCommentMarks();
        } else if (atCursor || fromGrid) {
            CommentSeries->Clear();
            CommentSeries->Marks()->ClearItems();
            shownComment = nullptr;
        }
    }
    CommentDataT* chosen = shownComment;
    int index = -1;
    if (fromGrid && StringGrid_Comments) {
        const int r = StringGrid_Comments->Row() - 1;
        if (r >= 0 && r < static_cast<int>(comments.size()))
            chosen = comments[static_cast<std::size_t>(r)].get();
    }
    if (atCursor) {
        const double c = ChartTool_CursorTimeLine->XValue() * SecondsPerDay;
        HVKInStreamerT* reader = GetStreamer();
        double best = -(reader ? reader->GetEndSeconds() : 0.0);
        for (std::size_t k = 0; k < comments.size(); ++k) {
            const double begin = (comments[k]->GetBegin()).seconds;
            if (begin <= Tolerance)
                continue;
            if (begin - c + Tolerance >= 0) {
                if (begin - c + Tolerance < -best) {
                    chosen = comments[k].get();
                    index = static_cast<int>(k);
                }
                break;
            }
            if (best < (begin - c) - Tolerance) {
                best = begin - c;
                chosen = comments[k].get();
                index = static_cast<int>(k);
            }
        }
    }
    if (chosen == shownComment)
        return;
    shownComment = chosen;
    CommentSeries->Clear();
    CommentSeries->Marks()->ClearItems();
    if (chosen) {
        if (ticked(MenuItem_CommentShowHidden)) {
            int number = 0;
            for (const std::unique_ptr<CommentDataT>& row : comments) {
                const double t = (row->GetBegin()).seconds;
                if (t <= Tolerance)
                    continue;
                ++number;
                char buf[16];
                std::snprintf(buf, sizeof buf, "%i", number);
                AddCommentMark(t, row.get() == chosen ? MarkText(row->text) : UnicodeString(buf));
            }
        } else if ((chosen->GetBegin()).seconds > Tolerance) {
            AddCommentMark((chosen->GetBegin()).seconds, MarkText(chosen->text));
        }
    }
    if (index >= 0 && StringGrid_Comments)
        StringGrid_Comments->SetRow(index + 1);
}

void TForm_TimeLine::KeepCommentMarksAtBottom() {
    if (!CommentSeries || CommentSeries->Count() == 0)
        return;
    const double lo = Chart_TimeLine->LeftAxis()->Minimum();
    if (std::fabs(lo - CommentSeries->YValue(0)) < 0.001)
        return;
    for (int i = 0; i < CommentSeries->Count(); ++i)
        CommentSeries->SetYValue(i, lo);
}
