/*
 * Builds the analysis page of one measuring axis in code, paints the page tabs and reads the peak
 * trackbars. BuildModeAxisPage places a note and two spectrum charts, each with its buttons,
 * labels, peak table and sort markers. Controls of both charts share the handlers in
 * ModeAxisEventsT, and their Tag carries the zero-based axis, while names carry the one-based
 * number.
 */
#include "PellamModeLayout.h"

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "StdCtrls.h"
#include "Vr.h"

namespace {

// Named("Label_NoData", "_K", 2) gives "Label_NoData_K2".
UnicodeString Named(const char* stem, const char* suffix, int n) {
    return UnicodeString(stem) + suffix + UnicodeString(std::to_string(n).c_str());
}

// One spectrum chart (c = 1 or 2) of axis n with everything drawn inside it.
void BuildSpectrumChart(TComponent* form, TTabSheet* page, int n, int c,
                        const ModeAxisEventsT& events) {
    const int axis = n - 1;
    const char* digit = c == 1 ? "1" : "2";
    // Puts the chart digit inside the stem and the axis number at the end: chart 1 of axis 3
    // becomes "Chart1_Frequenz_K3". Without both numbers, controls of different charts or axes
    // would get the same name.
    auto name = [&](const char* before, const char* after, const char* suffix) {
        return Named((UnicodeString(before) + digit + after).ToUtf8().c_str(), suffix, n);
    };
    auto* chart = PlaceControl<TChart>(form, page, name("Chart", "_Frequenz", "_K"), 3,
                                       c == 1 ? 2 : 247, 374, 238);
    // The tag tells a handler the axis but not which of the two charts sent the event.
    chart->Tag = axis;
    chart->BottomAxis()->Title().Caption = "f in Hz";
    // The amplitude gets an axis of its own, so the series and the Y arrow tool both have to be
    // tied to it explicitly further down.
    TChartAxis* amplitude = chart->CustomAxes()->Add();
    amplitude->SetAutomatic(false);
    amplitude->SetMaximum(1.0);
    amplitude->AxisPen.Color = ModeAxisColour(axis);
    amplitude->SetAxisValuesFormat("#0.###");
    chart->MarginLeft = 35;
    chart->MarginRight = 15;
    chart->MarginTop = 15;
    chart->MarginBottom = 0;
    // Left drag pans, right drag (either way) zooms; both along the
    // frequency axis only.
    chart->SetAllowPanning(pmHorizontal);
    chart->ScrollMouseButton = mbLeft;
    chart->Zoom.Direction = tzdHorizontal;
    chart->Zoom.MouseButton = mbRight;
    chart->Zoom.UpLeftZooms = true;
    // Also the brush of the peak-table rows whose peaks are in view.
    chart->SetColor(15138815);
    chart->OnAllowScroll = events.chartAllowScroll;
    chart->OnScroll = events.chartScroll;
    chart->OnZoom = events.chartZoom;
    chart->OnDblClick = events.chartDblClick;

    // The series and the two arrow tools get the form as owner, which frees them; nothing here
    // deletes them.
    auto* series = new TFastLineSeries(form);
    series->SetName(name("Series_f", "", "_K"));
    // Draws steps between the points instead of sloping lines.
    series->Stairs = true;
    series->SetSeriesColor(ModeSeriesColour(axis));
    series->Tag = axis;
    chart->AddSeries(series);
    series->SetCustomVertAxis(amplitude);
    series->OnBeforeDrawValues = events.seriesBeforeDraw;
    series->OnAfterDrawValues = events.seriesAfterDraw;

    auto* fArrows = new TAxisArrowTool(form);
    fArrows->SetName(name("ChartTool_f", "Arrows", "_K"));
    fArrows->SetParentChart(chart);
    fArrows->SetAxis(chart->BottomAxis());
    fArrows->ScrollPercent = 50;
    fArrows->Tag = axis;
    fArrows->OnClick = events.arrowsClick;
    auto* yArrows = new TAxisArrowTool(form);
    yArrows->SetName(name("ChartTool_Y", "Arrows", "_K"));
    yArrows->SetParentChart(chart);
    yArrows->SetAxis(amplitude);
    yArrows->ScrollInverted = true;
    yArrows->Tag = axis;
    yArrows->OnClick = events.arrowsClick;

    struct ButtonT {
        const char* before;
        const char* after;
        int left, top;
        bool zoomIn;
    };
    // The frequency buttons sit on the chart's lower edge (a pixel higher than
    // the form had them, so that they stay inside the chart).
    const ButtonT buttons[] = {{"VrBButton_f", "ZoomOut", 35, 219, false},
                               {"VrBButton_f", "ZoomIn", 345, 219, true},
                               {"VrBButton_Y", "ZoomIn", 10, 1, true},
                               {"VrBButton_Y", "ZoomOut", 10, 195, false}};
    // Positions are relative to the chart, which is the parent. The lower buttons end at 219 + 19
    // = 238, exactly the chart's height.
    for (const ButtonT& b : buttons) {
        auto* button = PlaceControl<VrBButton>(form, chart, name(b.before, b.after, "_K"), b.left,
                                               b.top, 19, 19);
        button->Tag = axis;
        button->OnClick = b.zoomIn ? events.zoomInClick : events.zoomOutClick;
    }

    auto* unit =
        PlaceControl<TLabel>(form, chart, name("Label_Y", "Axis", "_K"), 4, 222, 30, 13, "mm/s");
    unit->Tag = axis;
    // The waiting text and the no-data text below occupy the same rectangle, so only one of them
    // can be readable at a time.
    auto* wait = PlaceControl<TLabel>(form, chart, name("Label_WaitComment", "", "_K"), 90, 100,
                                      260, 13, "Bitte warten Sie, Anzeige erfolgt in 10 Sekunden.");
    wait->Tag = axis;
    auto* noData = PlaceControl<TLabel>(form, chart, name("Label_NoChannelData", "", "_K"), 90, 100,
                                        260, 13, "Dieser Kanal liefert keine Daten.");
    noData->Tag = axis;

    auto* table = PlaceControl<TStringGrid>(form, page, name("PeakTable", "", "K"), 376,
                                            c == 1 ? 1 : 246, 161, 239);
    table->SetColCount(3);
    table->SetRowCount(20);
    table->SetDefaultColWidth(19);
    table->SetDefaultRowHeight(15);
    table->Tag = axis;
    table->OnDrawCell = events.peakTableDrawCell;
    table->OnMouseUp = events.peakTableMouseUp;

    // Sort markers over the table's header; the peak-table code shows the one
    // that matches the sort.
    const char* arrows[] = {"_fUp", "_fDown", "_AUp", "_ADown"};
    // These are page coordinates, because the panels are children of the page and not of the
    // table: 424 lies 48 pixels inside a table that starts at 376.
    const int lefts[] = {424, 444, 484, 504};
    for (int a = 0; a < 4; ++a) {
        auto* panel = PlaceControl<TPanel>(form, page, name("Panel", arrows[a], "K"), lefts[a],
                                           c == 1 ? 40 : 296, 13, 8);
        panel->BevelOuter = bvNone;
        panel->Tag = axis;
        panel->SetVisible(false);
        auto* image = PlaceControl<TImage>(form, panel, name("Image", arrows[a], "K"), 0, 0, 13, 8);
        image->Tag = axis;
        // The image fills its whole panel, so it is the image that receives the mouse and carries
        // the handler.
        image->OnMouseUp = events.sortArrowsMouseUp;
    }
}

} // namespace

// An axis outside 0 to 2 falls back to the first colour instead of reading past the array.
TColor ModeAxisColour(int axis) {
    static const TColor colours[] = {clNavy, clPurple, clGreen};
    return colours[axis < 0 || axis > 2 ? 0 : axis];
}

// Differs from ModeAxisColour only for axis 0, where the curve is blue and the axis line navy.
TColor ModeSeriesColour(int axis) {
    static const TColor colours[] = {clBlue, clPurple, clGreen};
    return colours[axis < 0 || axis > 2 ? 0 : axis];
}

// Expects n from 1 up, since the axis in the tags is n - 1.
void BuildModeAxisPage(TComponent* form, TTabSheet* page, int n, const ModeAxisEventsT& events) {
    // The note lies behind the charts: it shows where a chart is hidden.
    auto* noData = PlaceControl<TLabel>(form, page, Named("Label_NoData", "_K", n), 140, 200, 160,
                                        13, "Keine Daten ....");
    noData->Tag = n - 1;
    BuildSpectrumChart(form, page, n, 1, events);
    BuildSpectrumChart(form, page, n, 2, events);
}

// Axis tabs show their colour as background when active and as text when not. A tab without an
// axis colour takes the control's own colours, whether active or not.
void PaintAnalyseTab(TPageControl* control, const TTabSheet* page, const TRect& rect, bool active,
                     std::optional<TColor> axisColour, TColor windowColour) {
    TCanvas& canvas = control->Canvas();
    if (axisColour) {
        canvas.Brush.Color = active ? *axisColour : windowColour;
        canvas.Font.Color = active ? clWhite : *axisColour;
        canvas.Font.Style << fsBold;
    } else {
        canvas.Brush.Color = control->Color();
        canvas.Font.Color = control->Font().Color;
        // The canvas keeps its font from one tab to the next, so bold has to be taken away again
        // after an axis tab.
        canvas.Font.Style >> fsBold;
    }
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(rect);
    // The size has to be set before the caption is measured, or the text would be centred for
    // another font size. A text 40 wide in a tab 100 wide starts 30 from the left.
    canvas.Font.Size = 10;
    const UnicodeString caption = page->Caption();
    const int x = rect.Left + (rect.Right - rect.Left - canvas.TextWidth(caption)) / 2;
    const int y = rect.Top + (rect.Bottom - rect.Top - canvas.TextHeight(caption)) / 2;
    canvas.TextOut(x, y, caption);
}

// Reports only a real change: percent and position are written only when the result is true, and
// position serves as the caller's memory between calls. Position 0 gives 100, 3 gives 70 and 9
// gives 10; anything outside 0 to 9 gives 0.
bool TakePeakCutPosition(TTrackBar* bar, int& percent, int& position) {
    if (bar == nullptr)
        return false;
    const int now = bar->Position();
    if (now == position)
        return false;
    percent = now >= 0 && now <= 9 ? 100 - 10 * now : 0;
    position = now;
    return true;
}

// Counterpart of TakePeakCutPosition with a rising scale: position 0 gives 0 and 3 gives 30, while
// anything outside 0 to 9 gives 100. The caller needs a separate position variable for each bar,
// or a move of one would hide or fake a move of the other.
bool TakePeakLowLimitPosition(TTrackBar* bar, int& percent, int& position) {
    if (bar == nullptr)
        return false;
    const int now = bar->Position();
    if (now == position)
        return false;
    percent = now >= 0 && now <= 9 ? 10 * now : 100;
    position = now;
    return true;
}
