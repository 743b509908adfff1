// The timeline chart: its controls, one row per recorded channel that feeds
// an engine input, and the amplitude envelopes drawn one column per pixel.
#include "timelinereplay.h"

#include "ChannelCursor.h"
#include "Gettext.h"
#include "HVKRecords.h"
#include "MasterText.h"
#include "Timehelper.h"
#include "TimelineMenuItem.h"
#include "VAZInput.h"
#include "ZoomGlyphs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double SecondsPerDay = 86400.0;
constexpr double StreamTicksPerDay = SecondsPerDay * 8000.0;
constexpr TColor RowColor = static_cast<TColor>(32768);
constexpr TColor CursorColor = static_cast<TColor>(4210816);
constexpr TColor PlacingBandColor = static_cast<TColor>(33023);

// Items of one radio group; the first is ticked.
void MakeRadioGroup(std::initializer_list<TMenuItem*> items, int group) {
    for (TMenuItem* item : items) {
        item->RadioItem = true;
        item->GroupIndex = group;
    }
    (*items.begin())->SetChecked(true);
}

TPopupMenu* MakePopupMenu(TComponent* owner, const char* name) {
    auto* menu = new TPopupMenu(owner);
    menu->SetName(name);
    return menu;
}

} // namespace

TBitBtn* TForm_TimeLine::MakePopupButton(TWinControl* parent, const char* name,
                                         const char* caption) {
    auto* button = new TBitBtn(this);
    button->SetName(name);
    button->SetParent(parent);
    button->SetCaption(caption);
    button->OnClick = [this](TObject* s) { Button_PopupClick(s); };
    return button;
}

void TForm_TimeLine::CreateChartControls() {
    TWinControl* parent = TabSheet_Grafik ? static_cast<TWinControl*>(TabSheet_Grafik) : this;

    Chart_TimeLine = new TChart(this);
    Chart_TimeLine->SetName("Chart_TimeLine");
    Chart_TimeLine->SetParent(parent);
    Chart_TimeLine->SetAlign(alClient);
    Chart_TimeLine->PlotColor = clWhite;
    Chart_TimeLine->Title.Visible = false;
    Chart_TimeLine->MarginLeft = 4;
    Chart_TimeLine->SetAllowPanning(pmHorizontal);
    Chart_TimeLine->ScrollMouseButton = mbLeft;
    Chart_TimeLine->Zoom.Allow = true;
    Chart_TimeLine->Zoom.Direction = tzdHorizontal;
    Chart_TimeLine->Zoom.MouseButton = mbRight;
    Chart_TimeLine->Zoom.MinimumPixels = 5;

    TChartAxis* bottom = Chart_TimeLine->BottomAxis();
    bottom->Title().Caption = "Zeit seit Start";
    bottom->SetDateTimeFormat("hh:nn:ss");
    bottom->Grid.Color = clSilver;
    bottom->Grid.Style = psSolid;
    bottom->SetMinMax(0, 1);
    TChartAxis* left = Chart_TimeLine->LeftAxis();
    left->SetMinMax(0, 1);

    LabelSeries = new TFastLineSeries(this);
    LabelSeries->SetName("LabelSeries");
    LabelSeries->XValues()->DateTime = true;
    LabelSeries->LinePen.Visible = false;
    LabelSeries->SetParentChart(Chart_TimeLine);

    CommentSeries = new TFastLineSeries(this);
    CommentSeries->SetName("CommentSeries");
    CommentSeries->XValues()->DateTime = true;
    CommentSeries->LinePen.Visible = false;
    CommentSeries->Marks()->Visible = true;
    CommentSeries->Marks()->Arrow.Color = clBlack;
    // Notes and blanked ranges close together in time stand one below the
    // other instead of over one another.
    CommentSeries->Marks()->KeepApart = true;
    CommentSeries->SetParentChart(Chart_TimeLine);

    ChartTool_CursorTimeLine = new TCursorTool(this);
    ChartTool_CursorTimeLine->SetName("ChartTool_CursorTimeLine");
    ChartTool_CursorTimeLine->Style = cssVertical;
    ChartTool_CursorTimeLine->Pen.Color = CursorColor;
    ChartTool_CursorTimeLine->SetParentChart(Chart_TimeLine);
    ChartTool_CursorTimeLine->SetActive(false);
    ChartTool_CursorTimeLine->OnChange = [this](TCursorTool* s, int x, int y, double xv, double yv,
                                                TChartSeries* series, int index) {
        ChartTool_CursorTimeLineChange(s, x, y, xv, yv, series, index);
    };

    ChartTool_Arrows_t = new TAxisArrowTool(this);
    ChartTool_Arrows_t->SetName("ChartTool_Arrows_t");
    ChartTool_Arrows_t->SetAxis(bottom);
    ChartTool_Arrows_t->SetParentChart(Chart_TimeLine);
    ChartTool_Arrows_t->OnClick = [this](TAxisArrowTool* s, bool atStart) {
        ChartTool_Arrows_tClick(s, atStart);
    };
    ChartTool_Arrows_y = new TAxisArrowTool(this);
    ChartTool_Arrows_y->SetName("ChartTool_Arrows_y");
    ChartTool_Arrows_y->SetAxis(left);
    ChartTool_Arrows_y->ScrollInverted = true;
    ChartTool_Arrows_y->SetParentChart(Chart_TimeLine);
    ChartTool_Arrows_y->OnClick = [this](TAxisArrowTool* s, bool atStart) {
        ChartTool_Arrows_yClick(s, atStart);
    };

    ChartTool_DragMarks = new TDragMarksTool(this);
    ChartTool_DragMarks->SetName("ChartTool_DragMarks");
    ChartTool_DragMarks->Series = CommentSeries;
    ChartTool_DragMarks->SetParentChart(Chart_TimeLine);

    ChartTool_ColorBand = new TColorBandTool(this);
    ChartTool_ColorBand->SetName("ChartTool_ColorBand");
    ChartTool_ColorBand->SetAxis(bottom);
    ChartTool_ColorBand->Color = PlacingBandColor;
    ChartTool_ColorBand->Transparency = 70;
    ChartTool_ColorBand->DrawBehind = false;
    ChartTool_ColorBand->ResizeStart = true;
    ChartTool_ColorBand->ResizeEnd = true;
    ChartTool_ColorBand->SetParentChart(Chart_TimeLine);
    ChartTool_ColorBand->SetActive(false);

    auto zoomButton = [&](const char* name, TNotifyEvent onClick) {
        auto* b = new VAzBitmapButton(this);
        b->SetName(name);
        b->SetParent(parent);
        b->SetBounds(0, 0, 16, 16);
        b->OnClick = std::move(onClick);
        return b;
    };
    VrBButton_tZoomIn = zoomButton("VrBButton_tZoomIn", [this](TObject* s) { VrBButton_tZoomInClick(s); });
    VrBButton_tZoomOut =
        zoomButton("VrBButton_tZoomOut", [this](TObject* s) { VrBButton_tZoomOutClick(s); });
    VrBButton_YZoomIn = zoomButton("VrBButton_YZoomIn", [this](TObject* s) { VrBButton_YZoomInClick(s); });
    VrBButton_YZoomOut =
        zoomButton("VrBButton_YZoomOut", [this](TObject* s) { VrBButton_YZoomOutClick(s); });
    // The lens pictures the chart windows' zoom buttons share.
    SetZoomGlyphs(VrBButton_tZoomIn, VrBButton_tZoomOut);
    SetZoomGlyphs(VrBButton_YZoomIn, VrBButton_YZoomOut);

    ScrollBar_Rows = new TScrollBar(this);
    ScrollBar_Rows->SetName("ScrollBar_Rows");
    ScrollBar_Rows->SetKind(sbVertical);
    ScrollBar_Rows->SetVisible(false);
    ScrollBar_Rows->SetParent(parent);
    ScrollBar_Rows->SetAlign(alRight);
    ScrollBar_Rows->OnChange = [this](TObject* s) { ScrollBar_RowsChange(s); };
    // The wheel over the chart moves the rows while the bar shows.
    static_cast<TControl*>(Chart_TimeLine)->OnMouseWheel =
        [this](TObject*, TShiftState shift, int delta, TPoint at, bool& handled) {
            if (ScrollBar_Rows->Visible())
                handled = ScrollBar_Rows->DoMouseWheel(shift, delta, at);
        };

    Chart_TimeLine->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Chart_TimeLineMouseDown(s, b, sh, x, y);
    };
    Chart_TimeLine->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Chart_TimeLineMouseUp(s, b, sh, x, y);
    };
    Chart_TimeLine->OnAllowScroll = [this](TChartAxis* a, double& lo, double& hi, bool& allow) {
        Chart_TimeLineAllowScroll(a, lo, hi, allow);
    };
    Chart_TimeLine->OnScroll = [this](TObject* s) { Chart_TimeLineScroll(s); };
    Chart_TimeLine->OnZoom = [this](TObject* s) { Chart_TimeLineZoom(s); };
    Chart_TimeLine->OnDblClick = [this](TObject* s) { Chart_TimeLineDblClick(s); };
    Chart_TimeLine->OnResize = [this](TObject* s) { Chart_TimeLineResize(s); };
    Chart_TimeLine->OnAfterDraw = [this](TObject* s) { Chart_TimeLineAfterDraw(s); };

    // The jump buttons of the transport bar (built before the chart).
    if (VrMediaButton_Prev)
        VrMediaButton_Prev->OnClick = [this](TObject* s) { VrMediaButton_PrevClick(s); };
    if (VrMediaButton_Next)
        VrMediaButton_Next->OnClick = [this](TObject* s) { VrMediaButton_NextClick(s); };

    // "Achsen": amplitude scaling and the time axis' mode.
    PopupMenu_Graph = MakePopupMenu(this, "PopupMenu_Graph");
    TMenuItem* g = PopupMenu_Graph->Items();
    auto scale = [this](TObject* s) { Button_ScaleAmplitudeClick(s); };
    MenuItem_Graph_Automaximize =
        AddTimelineMenuItem(this, g, "MenuItem_Graph_Automaximize", "Automatisch maximieren", scale);
    MenuItem_Graph_Automaximize->SetChecked(true);
    MenuItem_Graph_Maximize =
        AddTimelineMenuItem(this, g, "MenuItem_Graph_Maximize", "Maximieren im angezeigten Ausschnitt", scale);
    MenuItem_Graph_Maximize->Enabled = false;
    MenuItem_Graph_Normalize =
        AddTimelineMenuItem(this, g, "MenuItem_Graph_Normalize", "Skalieren auf vollen Aussteuerbereich", scale);
    MenuItem_Graph_Normalize->Enabled = false;
    MenuItem_Graph_MeasureTime = AddTimelineMenuItem(this, g, "MenuItem_Graph_MeasureTime", "Messzeit anzeigen",
                                         [this](TObject* s) { MenuItem_Graph_MeasureTimeClick(s); });
    MenuItem_Graph_WallClockTime = AddTimelineMenuItem(this, g, "MenuItem_Graph_WallClockTime", "Uhrzeit anzeigen",
                                           [this](TObject* s) { MenuItem_Graph_WallClockTimeClick(s); });
    MakeRadioGroup({MenuItem_Graph_MeasureTime, MenuItem_Graph_WallClockTime}, 1);
    BitBtn_Graph = MakePopupButton(parent, "BitBtn_Graph", "Achsen");

    // "Masken": placing blanked ranges and what replay does in them.
    PopupMenu_Masks = MakePopupMenu(this, "PopupMenu_Masks");
    TMenuItem* m = PopupMenu_Masks->Items();
    auto blank = [this](TObject* s) { Button_BlankRangeClick(s); };
    MenuItem_InsertMask = AddTimelineMenuItem(this, m, "MenuItem_InsertMask", "Maskierung einfügen", blank);
    MenuItem_FinishMasking =
        AddTimelineMenuItem(this, m, "MenuItem_FinishMasking", "Maskierung fertigstellen", blank);
    MenuItem_FinishMasking->Enabled = false;
    MenuItem_AbortMasking = AddTimelineMenuItem(this, m, "MenuItem_AbortMasking", "Maskierung abbrechen", blank);
    MenuItem_AbortMasking->Enabled = false;
    auto behaviour = [this](TObject* s) { RadioButton_BlankedRangeBehaviorClick(s); };
    MenuItem_ZeroMasks =
        AddTimelineMenuItem(this, m, "MenuItem_ZeroMasks", "Maskierungen mit Nullen füllen", behaviour);
    MenuItem_OmitMasks =
        AddTimelineMenuItem(this, m, "MenuItem_OmitMasks", "Maskierungen überspringen", behaviour);
    // Skipping is the choice at start.
    MakeRadioGroup({MenuItem_OmitMasks, MenuItem_ZeroMasks}, 24);
    BitBtn_Masks = MakePopupButton(parent, "BitBtn_Masks", "Masken");
}

// ------------------------------------------------------------------ rows

bool TForm_TimeLine::BuildRows() {
    FreeRows();
    HVKInStreamerT* reader = GetStreamer();
    bool hasData = false;
    double value = 0;
    if (reader) {
        for (const std::unique_ptr<HVKChannelT>& channel : reader->GetChannels()) {
            VAZInput* input = reader->GetInputForChannel(channel.get());
            if (!input)
                continue;
            const std::vector<StreamHistoryEventT>& events =
                reader->history.channelEvents[channel.get()];
            if (events.empty())
                continue;
            auto row = std::make_unique<SeriesDataT>();
            value -= 1;
            row->rowValue = value;
            row->channel = channel.get();
            row->input = input;
            row->history = &events;
            row->amplitudes = &channel->GetAmplitudes();
            row->series = new TFastLineSeries(Chart_TimeLine);
            row->series->XValues()->DateTime = true;
            row->series->Marks()->Visible = false;
            row->series->SetSeriesColor(RowColor);
            row->series->TreatNulls = tnDontPaint;
            row->series->LinePen.Width = 1;
            row->series->SetParentChart(Chart_TimeLine);
            for (const StreamHistoryEventT& e : events)
                hasData = hasData || e.kind == StreamHistoryEventT::kindStart;
            rows.push_back(std::move(row));
        }
    }
    LabelRows();

    const double n = static_cast<double>(rows.size());
    const double lo = rows.empty() ? 0.0 : -n - 0.5;
    const double hi = rows.empty() ? 1.0 : -0.5;
    double maxRange = hi - lo;
    Chart_TimeLine->EnsureLayout();
    const int shown = Chart_TimeLine->ChartHeight() / 14;
    // A chart not laid out yet keeps the whole range.
    if (shown >= 1)
        maxRange = std::min(maxRange, static_cast<double>(shown));
    rowConstraints.set_min_range(1);
    rowConstraints.set_max_range(maxRange);
    rowConstraints.set_minmax(lo, hi);
    rowDataRange.set_minmax(lo, hi);
    rowConstraints.auto_scale(Chart_TimeLine->LeftAxis(), rowDataRange, AxisPartT{});
    SetRowScrollStep();
    UpdateRowScrollBar();
    return hasData;
}

void TForm_TimeLine::UpdateRowScrollBar() {
    if (!ScrollBar_Rows || updatingRowScrollBar)
        return;
    updatingRowScrollBar = true;
    // Row k lies at -(k + 1); the axis' top is half a row above the first
    // row in view.
    const TChartAxis* left = Chart_TimeLine->LeftAxis();
    const int count = static_cast<int>(rows.size());
    const int shown = static_cast<int>(std::lround(left->Maximum() - left->Minimum()));
    const bool more = count > 0 && shown >= 1 && shown < count;
    if (more) {
        const int first = static_cast<int>(std::lround(-0.5 - left->Maximum()));
        ScrollBar_Rows->SetPageSize(0);
        ScrollBar_Rows->SetParams(first, 0, count - 1);
        ScrollBar_Rows->SetPageSize(shown);
        ScrollBar_Rows->SetPosition(first);
    }
    ScrollBar_Rows->SetVisible(more);
    updatingRowScrollBar = false;
}

void TForm_TimeLine::ScrollBar_RowsChange(TObject*) {
    if (updatingRowScrollBar)
        return;
    TChartAxis* left = Chart_TimeLine->LeftAxis();
    const double width = left->Maximum() - left->Minimum();
    const double top = -0.5 - ScrollBar_Rows->Position();
    left->SetMinMax(top - width, top);
    rowNavigator.check_scrolled();
    KeepCommentMarksAtBottom();
    Chart_TimeLine->Invalidate();
}

void TForm_TimeLine::SetRowScrollStep() {
    TChartAxis* left = Chart_TimeLine->LeftAxis();
    const double width = left->Maximum() - left->Minimum();
    if (width > 0)
        ChartTool_Arrows_y->ScrollPercent = std::trunc(100.0 / width);
}

void TForm_TimeLine::FreeRows() {
    rows.clear();
    if (Chart_TimeLine)
        Chart_TimeLine->LeftAxis()->Items().Clear();
    if (ScrollBar_Rows)
        ScrollBar_Rows->Hide();
}

namespace {

UnicodeString RowLabel(VAZInput* input) {
    if (!input)
        return UnicodeString();
    UnicodeString text = input->GetChannelDescr();
    return text.IsEmpty() ? input->GetChannelID() : text;
}

} // namespace

void TForm_TimeLine::LabelRows() {
    TAxisItems& items = Chart_TimeLine->LeftAxis()->Items();
    items.Clear();
    for (const std::unique_ptr<SeriesDataT>& row : rows) {
        row->label = RowLabel(row->input);
        row->axisItem = items.Count();
        items.Add(row->rowValue, row->label);
    }
}

void TForm_TimeLine::UpdateChannelLabel(VAZInput* input) {
    bool any = false;
    for (const std::unique_ptr<SeriesDataT>& row : rows)
        any = any || row->input == input;
    if (!any)
        return;
    // The axis' items cannot be edited one by one: they are written again.
    LabelRows();
    Chart_TimeLine->Invalidate();
    DrawChannelEnvelopes();
    timeNavigator.arrange_elements();
}

// ------------------------------------------------------------- envelopes

namespace {

// The start of the recording in stream ticks, which amplitude entries count from.
std::uint64_t StartTick(HVKInStreamerT* reader) {
    return reader ? reader->startTime : 0;
}

std::int64_t Rel(std::uint64_t tick, std::uint64_t offset) {
    return static_cast<std::int64_t>(tick) - static_cast<std::int64_t>(offset);
}

// The largest code of the entries from the cursor on that start before e
// (stream ticks from the start); stops on an entry reaching beyond e.
std::uint8_t CodeUpTo(ChannelCursorT& cursor, std::int64_t e) {
    std::uint8_t code = 0;
    while (!cursor.Exhausted() && Rel(cursor.EntryStart(), cursor.Offset()) < e) {
        code = std::max(code, cursor.Value());
        if (Rel(cursor.EntryEnd(), cursor.Offset()) > e)
            break;
        cursor.Next();
    }
    return code;
}

void PassEntriesEndingBy(ChannelCursorT& cursor, std::int64_t tick) {
    while (!cursor.Exhausted() && Rel(cursor.EntryEnd(), cursor.Offset()) <= tick)
        cursor.Next();
}

std::int64_t TickOfDays(double days) {
    return static_cast<std::int64_t>(std::floor(days * StreamTicksPerDay));
}

} // namespace

void TForm_TimeLine::VisibleDataSpan(double& left, double& right) const {
    const TChartAxis* bottom = Chart_TimeLine->BottomAxis();
    left = std::max(bottom->Minimum(), timeDataRange.min);
    right = std::min(bottom->Maximum(), timeDataRange.max);
}

void TForm_TimeLine::DrawChannelEnvelopes() {
    if (!Chart_TimeLine)
        return;
    if (MenuItem_Graph_Automaximize->Checked())
        ScaleAmplitudes(true);
    double left = 0, right = 0;
    VisibleDataSpan(left, right);
    Chart_TimeLine->EnsureLayout();
    const int width = Chart_TimeLine->ChartWidth();
    if (width <= 0)
        return;
    TChartAxis* bottom = Chart_TimeLine->BottomAxis();
    const double step = std::fabs(bottom->Maximum() - bottom->Minimum()) / width;
    if (!(step > 0))
        return;
    left += 0.0001 * step;
    right += 0.0001 * step;
    auto snap = [&](double seconds) {
        return left + step * std::trunc((seconds / SecondsPerDay - left) / step + 0.5);
    };
    for (const std::unique_ptr<SeriesDataT>& row : rows) {
        row->pointCount = 0;
        bool open = false;
        double start = 0;
        for (const StreamHistoryEventT& e : *row->history) {
            if (e.kind == StreamHistoryEventT::kindStart) {
                if (!open) {
                    open = true;
                    start = e.time;
                }
            } else if (e.kind == StreamHistoryEventT::kindStop && open) {
                const double s = snap(start), t = snap(e.time);
                if (t > left && s < right)
                    DrawEnvelopeSegment(row.get(), std::max(s, left), std::min(t, right), step);
                open = false;
            }
        }
        if (open) {
            const double s = snap(start);
            if (s < right)
                DrawEnvelopeSegment(row.get(), std::max(s, left), right, step);
        }
        TChartSeries* series = row->series;
        if (series->Count() > row->pointCount)
            series->Delete(row->pointCount, series->Count() - row->pointCount);
    }
    Chart_TimeLine->Invalidate();
    CommentSeries->Marks()->ResetPositions();
    KeepCommentMarksAtBottom();
}

void TForm_TimeLine::DrawEnvelopeSegment(SeriesDataT* row, double from, double to, double step) {
    TChartSeries* series = row->series;
    int& count = row->pointCount;
    SetRowGap(series, count, from, row->rowValue);
    static const std::vector<AmplitudeArrayT> none;
    ChannelCursorT cursor(row->amplitudes ? *row->amplitudes : none, StartTick(GetStreamer()));
    cursor.Seek(from * SecondsPerDay);
    // Columns by index: adding step over and over would drift past the end.
    const double last = to + step * 1e-9;
    for (long i = 0;; ++i) {
        const double x = from + step * static_cast<double>(i);
        if (x > last)
            break;
        std::uint8_t code = 255;
        if (!cursor.Exhausted()) {
            PassEntriesEndingBy(cursor, TickOfDays(x));
            code = CodeUpTo(cursor, TickOfDays(x + step));
        }
        const double half = std::min(row->scale * u8_amplitude_to_u32(code), amplitudeCap);
        SetRowPoint(series, count, x, row->rowValue - half);
        SetRowPoint(series, count, x, row->rowValue + half);
    }
    SetRowGap(series, count, to, row->rowValue);
}

namespace {

// Point `count` of a row series: an existing one is overwritten (its mark
// text stays), else one is appended; a gap is a null point.
void WriteRowPoint(TChartSeries* series, int& count, double x, double y, bool gap) {
    if (count < series->Count()) {
        series->SetXValue(count, x);
        series->SetYValue(count, y);
        series->SetNull(count, gap);
        series->SetValueColor(count, gap ? clNone : clTeeColor);
    } else if (gap) {
        series->AddNullXY(x, y, "");
    } else {
        series->AddXY(x, y, "", clTeeColor);
    }
    ++count;
}

} // namespace

void TForm_TimeLine::SetRowPoint(TChartSeries* series, int& count, double x, double y) {
    WriteRowPoint(series, count, x, y, false);
}

void TForm_TimeLine::SetRowGap(TChartSeries* series, int& count, double x, double y) {
    WriteRowPoint(series, count, x, y, true);
}

std::uint8_t TForm_TimeLine::MaxAmplitudeCode(double from, double to,
                                              const std::vector<AmplitudeArrayT>& amplitudes) const {
    ChannelCursorT cursor(amplitudes, StartTick(const_cast<TForm_TimeLine*>(this)->GetStreamer()));
    cursor.Seek(from * SecondsPerDay);
    if (cursor.Exhausted())
        return 255;
    PassEntriesEndingBy(cursor, TickOfDays(from));
    std::uint8_t code = 0;
    const std::int64_t end = TickOfDays(to);
    while (!cursor.Exhausted() && Rel(cursor.EntryStart(), cursor.Offset()) < end) {
        code = std::max(code, cursor.Value());
        cursor.Next();
    }
    return code;
}

void TForm_TimeLine::ScaleAmplitudes(bool maximiseInView) {
    double left = 0, right = 0;
    VisibleDataSpan(left, right);
    static const std::vector<AmplitudeArrayT> none;
    for (const std::unique_ptr<SeriesDataT>& row : rows) {
        std::uint8_t code = 0;
        if (maximiseInView) {
            const std::vector<AmplitudeArrayT>& amplitudes =
                row->amplitudes ? *row->amplitudes : none;
            auto take = [&](double s, double e) {
                const double a = std::max(s, left), b = std::min(e, right);
                if (a < b)
                    code = std::max(code, MaxAmplitudeCode(a, b, amplitudes));
            };
            bool open = false;
            double start = 0;
            for (const StreamHistoryEventT& e : *row->history) {
                if (e.kind == StreamHistoryEventT::kindStart && !open) {
                    open = true;
                    start = e.time / SecondsPerDay;
                } else if (e.kind == StreamHistoryEventT::kindStop && open) {
                    take(start, e.time / SecondsPerDay);
                    open = false;
                }
            }
            if (open)
                take(start, right);
        }
        row->scale = amplitudeTarget / (code != 0 ? static_cast<double>(u8_amplitude_to_u32(code))
                                                  : 4294967295.0);
    }
}

void TForm_TimeLine::Button_ScaleAmplitudeClick(TObject* Sender) {
    if (Sender == MenuItem_Graph_Automaximize) {
        const bool on = !MenuItem_Graph_Automaximize->Checked();
        MenuItem_Graph_Automaximize->SetChecked(on);
        MenuItem_Graph_Maximize->Enabled = !on;
        MenuItem_Graph_Normalize->Enabled = !on;
        if (on)
            DrawChannelEnvelopes();
    } else if (Sender == MenuItem_Graph_Normalize) {
        MenuItem_Graph_Automaximize->SetChecked(false);
        ScaleAmplitudes(false);
        DrawChannelEnvelopes();
    } else if (Sender == MenuItem_Graph_Maximize) {
        ScaleAmplitudes(true);
        DrawChannelEnvelopes();
    }
}

// ------------------------------------------------------ time axis mode

bool TForm_TimeLine::IsWallClockAxis() const {
    return wallClockAxis;
}

void TForm_TimeLine::SetWallClockAxis(bool wallClock) {
    wallClockAxis = wallClock;
    HVKInStreamerT* reader = GetStreamer();
    TChartAxis* bottom = Chart_TimeLine->BottomAxis();
    if (wallClock && reader) {
        timeNavigator.set_wall_clock(&reader->history.wallClock, LabelSeries);
    } else {
        timeNavigator.set_wall_clock(nullptr, nullptr);
    }
    bottom->Title().Caption =
        dgettext(MasterDomain, wallClock ? "Uhrzeit" : "Zeit seit Start");
    MenuItem_Graph_WallClockTime->SetChecked(wallClock);
    MenuItem_Graph_MeasureTime->SetChecked(!wallClock);
    ShowReplayTime(GetPositionSeconds(), false);
    Chart_TimeLine->Invalidate();
}
