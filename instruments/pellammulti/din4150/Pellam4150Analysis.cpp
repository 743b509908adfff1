// The Analyse page: one stored event per axis with its time signal around
// the maximum, its spectrum and, on DIN 4150-3, the guide-value chart and a
// table of the deciding values; the ranges and navigation of its charts; and
// the periodic CSV file sent to the e-mail outputs.
#include "Pellam4150Form.h"
#include "TimeFileLines.h"

#include "Buttons.h"
#include "Chart.h"
#include "Clipboard.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExampleReport.h"
#include "ExtCtrls.h"
#include "Filehelper.h"
#include "Grids.h"
#include "MaskEdit.h"
#include "MultiText.h"
#include "OutputGeneric.h"
#include "ReportPictures.h"
#include "ReportVariables.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Timehelper.h"
#include "Vr.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace {

// One second as a fraction of a day. Event times and the loaded time window are kept in seconds,
// while the time axes count in days, so a value crossing over is multiplied by this or divided by
// 86400: 10 s become 10 / 86400.
constexpr double kSecond = 1.0 / 86400.0;

// Navigator numbers per axis: twice the chart (0 time, 1 spectrum, 2 guide) plus 1 for the value
// direction, so the spectrum's value axis is 2 * 1 + 1 = 3. The navs array in AnalysisNav and the
// name arrays in BuildAnalysisControls follow this same order; change them together.
enum { navTime, navTimeValue, navSpectrum, navSpectrumValue, navGuide, navGuideValue };

// An index outside 0 to 2 is clamped rather than rejected: -1 gives the colour of X, 7 that of Z.
TColor AxisTextColour(int axis) {
    const TColor c[] = {clNavy, clPurple, clGreen};
    return c[std::clamp(axis, 0, 2)];
}

TColor AxisChartColour(int axis) {
    const TColor c[] = {clBlue, clPurple, clGreen};
    return c[std::clamp(axis, 0, 2)];
}

// The numeric codes decide. A null mode counts as neither part, so a result without a mode takes
// the non-part branches of the callers.
bool IsPart3Standard(const MeasurementModeT* mode) {
    return mode && (mode->standard == 11 || mode->standard == 15);
}

bool IsPart2Standard(const MeasurementModeT* mode) {
    return mode && mode->standard == 10;
}

UnicodeString Fixed(double v, int decimals) {
    return FloatToStrF(v, ffFixed, 7, decimals);
}

// Accepts both kinds of separator, whatever the platform. Pos counts from 1 and returns 0 for no
// match, so a separator at the very start counts as well.
bool HasFolder(const UnicodeString& name) {
    return name.Pos("/") > 0 || name.Pos("\\") > 0;
}

} // namespace

// ---------------------------------------------------------------- controls

namespace {
// Room left of the plot for value labels such as "-5000.0".
constexpr int kValueLabelsMargin = 48;
// Upper and lower margins of each chart, in pixels. They cost plot height, not chart height,
// because the charts keep their bounds and only the plot inside shrinks.
constexpr int kUnitLabelMargin = 24;
constexpr int kZoomButtonsMargin = 18;
} // namespace

// Creates the page in code: one sheet per axis with three charts, their series, marks, navigation
// controls and value table, then the Info sheet. The rest of the class reaches the controls
// through analysis_axes, so each pointer there has to be set here. The event handlers look up the
// navigator only when they run, so the channels need not have theirs yet.
void TForm_Pellam4150::BuildAnalysisControls() {
    TabSheet_Analyze = PlacePage(this, PageControl1, "TabSheet_Analyze", "Analyse");
    if (TabSheet_Graphics)
        TabSheet_Analyze->SetPageIndex(TabSheet_Graphics->PageIndex() + 1);
    // The new sheet borrows the bounds of the sheet on display, so that the client height read
    // next has a real value; without a usable one, 560 pixels are assumed.
    if (TTabSheet* shown = PageControl1->ActivePage())
        TabSheet_Analyze->SetBoundsRect(shown->BoundsRect());
    const int sheetHeight =
        TabSheet_Analyze->ClientHeight() > 0 ? TabSheet_Analyze->ClientHeight() : 560;
    // Leaves a strip for the copy button below. With a height of 560 the inner page control covers
    // 2 to 529 and the button 531 to 556.
    PageControl_Analyze = PlaceControl<TPageControl>(this, TabSheet_Analyze, "PageControl_Analyze",
                                                     0, 2, 584, sheetHeight - 33);
    PageControl_Analyze->SetAnchors({akLeft, akTop, akRight, akBottom});
    PageControl_Analyze->TabPosition = tpLeft;
    PageControl_Analyze->TabWidth = 35;
    PageControl_Analyze->TabHeight = 35;
    PageControl_Analyze->OnChange = [this](TObject* s) { PageControl_AnalyzeChange(s); };
    PageControl_Analyze->OwnerDraw = true;
    PageControl_Analyze->OnDrawTab = [this](TPageControl* c, int t, const TRect& r, bool a) {
        PageControl_AnalyzeDrawTab(c, t, r, a);
    };
    BitBtn_ChartOut = PlaceControl<TBitBtn>(this, TabSheet_Analyze, "BitBtn_ChartOut", 4,
                                            sheetHeight - 29, 32, 25);
    BitBtn_ChartOut->OnClick = [this](TObject* s) { BitBtn_ChartOutClick(s); };

    // Addresses of the form's members, so that the loop can store each new sheet in its own
    // pointer.
    TTabSheet** pages[] = {&TabSheet_Signal_1, &TabSheet_Signal_2, &TabSheet_Signal_3};
    const char* captions[] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        const std::string n = std::to_string(a + 1);
        const std::string k = "_K" + n;
        // Control names must be unique within their owner, and the three axes use the same
        // prefixes; the suffix _K1 to _K3 keeps them apart.
        auto name = [&](const char* prefix) { return UnicodeString((prefix + k).c_str()); };
        TTabSheet* page = PlacePage(this, PageControl_Analyze,
                                    UnicodeString(("TabSheet_Signal_" + n).c_str()), captions[a]);
        // The Tag carries the axis number to the handlers shared by all axes. The Info sheet gets
        // 3, which BitBtn_ChartOutClick rejects as no axis.
        page->Tag = a;
        page->Font().Color = AxisTextColour(a);
        *pages[a] = page;
        AnalysisAxisT& ax = analysis_axes[a];

        // Makes one chart, hidden at first: ShowSelectedEvent reveals it once an event is chosen.
        // The tops 0, 175 and 350 are only starting values, since LayoutAnalysisCharts spreads the
        // charts over the real page height.
        auto chart = [&](const char* prefix, int top) {
            auto* c = PlaceControl<TChart>(this, page, name(prefix), 3, top, 537, 171);
            c->Tag = a;
            c->Title.Visible = false;
            c->SetVisible(false);
            // The value axis is a custom one, which takes no room of its
            // own: the margin holds its labels.
            c->MarginLeft = kValueLabelsMargin;
            // Room above the plot for the unit label and below the axis
            // labels for the zoom buttons.
            c->MarginTop = kUnitLabelMargin;
            c->MarginBottom = kZoomButtonsMargin;
            return c;
        };
        ax.time_chart = chart("Chart1_Time", 0);
        ax.spectrum_chart = chart("Chart2_Frequenz", 175);
        ax.guide_chart = chart("Chart3_Frequenz", 350);
        // Narrower than the other two, because the panel with the table stands beside it from x =
        // 293.
        ax.guide_chart->SetWidth(290);
        TChart* charts[3] = {ax.time_chart, ax.spectrum_chart, ax.guide_chart};
        for (int c = 0; c < 3; ++c) {
            ax.value_axes[c] = charts[c]->CustomAxes()->Add();
            // The time labels are texts of a series on this axis too; the
            // value axis keeps its numbers.
            ax.value_axes[c]->SetLabelStyle(talValue);
            charts[c]->LeftAxis()->SetVisible(false);
        }
        // Ties each series to the custom value axis of its chart. The standard left axis is hidden
        // above, so a series left on it would be drawn to a scale that the reader can't see and
        // the navigators don't move.
        auto series = [&](const char* prefix, TChart* c, TChartAxis* value, TColor colour) {
            auto* s = new TFastLineSeries(this);
            s->SetName(name(prefix));
            s->SetParentChart(c);
            s->SetCustomVertAxis(value);
            s->SetSeriesColor(colour);
            return s;
        };
        const TColor colour = AxisChartColour(a);
        ax.time_series = series("Series_t1", ax.time_chart, ax.value_axes[0], colour);
        ax.time_extreme_series =
            series("Series_BadAss_t1", ax.time_chart, ax.value_axes[0], colour);
        ax.spectrum_series = series("Series_f2", ax.spectrum_chart, ax.value_axes[1], colour);
        ax.spectrum_extreme_series =
            series("Series_BadAss_f2", ax.spectrum_chart, ax.value_axes[1], colour);
        ax.guide_series = series("Series_BadAss_f3", ax.guide_chart, ax.value_axes[2], colour);
        ax.guide_warn_series =
            series("Series_WarnLevel_f3", ax.guide_chart, ax.value_axes[2], clYellow);
        ax.guide_limit_series =
            series("Series_Critical_f3", ax.guide_chart, ax.value_axes[2], clRed);
        // Not a measured curve: SetTimeChartRange hands this series to the time navigator together
        // with the wall clock.
        ax.label_series = series("LabelSeries_t1", ax.time_chart, ax.value_axes[0], colour);
        ax.label_series->SetActive(false);
        const char* valueLabels[] = {"Label_Y1Axis", "Label_Y2Axis", "Label_Y3Axis"};
        for (int c = 0; c < 3; ++c)
            PlaceControl<TLabel>(this, page, name(valueLabels[c]), 6, charts[c]->Top() + 2, 30, 14,
                                 "mm/s");
        // Grey bands for the first and the last three seconds of the loaded window. They stay
        // inactive until SetTimeChartRange knows where that window begins and ends.
        for (int b = 0; b < 2; ++b) {
            auto* band = new TColorBandTool(this);
            band->SetName(name(b == 0 ? "ChartTool_t1ColorBand_1" : "ChartTool_t1ColorBand_2"));
            band->SetParentChart(ax.time_chart);
            band->SetAxis(ax.time_chart->BottomAxis());
            band->Color = static_cast<TColor>(0xE0E0E0);
            band->Transparency = 50;
            band->SetActive(false);
            ax.bands[b] = band;
        }
        auto* line = new TColorLineTool(this);
        line->SetName(name("ChartTool_f1ColorLine"));
        // The other axes mark the time of the event maximum in their time
        // chart.
        line->SetParentChart(ax.time_chart);
        line->SetAxis(ax.time_chart->BottomAxis());
        line->SetActive(false);

        // Navigators: arrows and zoom buttons per chart and direction.
        const char* arrowNames[6] = {"ChartTool_t1Arrows", "ChartTool_Y1Arrows",
                                     "ChartTool_f2Arrows", "ChartTool_Y2Arrows",
                                     "ChartTool_f3Arrows", "ChartTool_Y3Arrows"};
        const char* inNames[6] = {"VrBButton_t1ZoomIn", "VrBButton_Y1ZoomIn", "VrBButton_f2ZoomIn",
                                  "VrBButton_Y2ZoomIn", "VrBButton_f3ZoomIn", "VrBButton_Y3ZoomIn"};
        const char* outNames[6] = {"VrBButton_t1ZoomOut", "VrBButton_Y1ZoomOut",
                                   "VrBButton_f2ZoomOut", "VrBButton_Y2ZoomOut",
                                   "VrBButton_f3ZoomOut", "VrBButton_Y3ZoomOut"};
        // Here v is the navigator number: v / 2 picks the chart, the remainder the direction. For
        // example v = 3 is chart 1, the spectrum, with its value axis.
        for (int v = 0; v < 6; ++v) {
            TChart* c = charts[v / 2];
            TChartAxis* axis = v % 2 == 0 ? c->BottomAxis() : ax.value_axes[v / 2];
            auto* arrows = new TAxisArrowTool(this);
            arrows->SetName(name(arrowNames[v]));
            arrows->SetParentChart(c);
            arrows->SetAxis(axis);
            arrows->Tag = a;
            auto* in = PlaceControl<VAzBitmapButton>(this, c, name(inNames[v]), 0, 0, 16, 16);
            auto* out = PlaceControl<VAzBitmapButton>(this, c, name(outNames[v]), 0, 0, 16, 16);
            in->Tag = out->Tag = a;
            // The axis channel's navigators take these tools and buttons
            // when the channel sets up its display; their clicks come here,
            // the axis from the control's Tag.
            const int kind = v / 2;
            const bool value = v % 2 == 1;
            // The handlers capture by value, since the loop variables are gone when a click comes.
            // The navigator is looked up at each click and may be null, for instance for an axis
            // without a channel; the click then does nothing.
            arrows->OnClick = [this, v](TAxisArrowTool* sender, bool) {
                if (AxisNavigatorT* nav = AnalysisNav(static_cast<int>(GetTag(sender)), v))
                    nav->check_scrolled();
            };
            in->OnClick = [this, kind, value](TObject* sender) {
                AnalysisZoomClick(kind, static_cast<int>(GetTag(sender)), value, true);
            };
            out->OnClick = [this, kind, value](TObject* sender) {
                AnalysisZoomClick(kind, static_cast<int>(GetTag(sender)), value, false);
            };
        }
        for (int c = 0; c < 3; ++c) {
            // Scrolling by mouse is reported to the navigator of the horizontal axis only, number
            // 2 * c. The chart's own limits mn and mx go by reference, so allow_scroll can alter
            // them as well as refuse.
            charts[c]->OnAllowScroll = [this, a, c](TChartAxis* x, double& mn, double& mx,
                                                    bool& allow) {
                if (AxisNavigatorT* nav = AnalysisNav(a, 2 * c))
                    nav->allow_scroll(x, mn, mx, allow);
            };
            charts[c]->OnScroll = [this, a, c](TObject*) {
                if (AxisNavigatorT* nav = AnalysisNav(a, 2 * c))
                    nav->mouse_scroll();
            };
            charts[c]->OnZoom = [this, c, a](TObject*) { AnalysisChartZoom(c, a); };
            TChart* chartc = charts[c];
            // The double-click event brings no position, so the point of the last mouse press is
            // read from the chart.
            charts[c]->OnDblClick = [this, c, a, chartc](TObject*) {
                AnalysisChartDblClick(c, a, chartc->MouseDownPoint());
            };
        }

        ax.panel = PlaceControl<TPanel>(this, page, name("Panel_Analyze"), 293, 350, 248, 171);
        ax.panel->SetVisible(false);
        ax.table =
            PlaceControl<TStringGrid>(this, ax.panel, name("StringGrid_Analyze"), 0, 0, 248, 171);
        ax.table->SetAlign(alClient);
        ax.table->Tag = a;
        ax.table->SetColCount(2);
        ax.table->SetRowCount(6);
        // With default drawing off, the grid leaves its cells to StringGrid_Analyze_DrawCell,
        // which has to paint the background as well as the text.
        ax.table->DefaultDrawing = false;
        ax.table->OnDrawCell = [this](TObject* s, int c, int r, TRect& rect, TGridDrawState st) {
            StringGrid_Analyze_DrawCell(s, c, r, rect, st);
        };
        ax.no_maximum = PlaceControl<TLabel>(this, ax.panel, name("Label_NoMaximum"), 4, 4, 500, 14,
                                             "Dieser Kanal liefert nicht das Maximum.");
        ax.no_maximum->SetVisible(false);
        // Lies on the sheet and not on the panel, because it must show while the panel is hidden.
        // The label about the missing maximum, in contrast, belongs to the panel and vanishes with
        // it.
        ax.no_data = PlaceControl<TLabel>(this, page, name("Label_NoData"), 20, 20, 500, 14,
                                          "Bitte waehlen Sie ein Ereignis.");
    }
    TabSheet_Info = PlacePage(this, PageControl_Analyze, "TabSheet_Info", "Info");
    TabSheet_Info->Tag = 3;
    Label_Info_FileName =
        PlaceControl<TLabel>(this, TabSheet_Info, "Label_Info_FileName", 0, 0, 400, 400);
    Label_Info_FileName->SetAlign(alClient);
    Label_Info_FileName->WordWrap = true;
    PageControl_Analyze->SetActivePage(TabSheet_Signal_1);
}

// ---------------------------------------------------------------- ranges

void TForm_Pellam4150::SetTimeChartRange(int mode, int axis) {
    // Sets limits, view and grey bands of one axis' time chart. A mode of 0 or more uses the
    // loaded window; a negative one gives an empty chart of ten seconds starting at the present
    // time. It does nothing without a time navigator or once the form is closing.
    if (closing || axis < 0 || axis > 2 || !AnalysisNav(axis, navTime))
        return;
    AnalysisAxisT& ax = analysis_axes[axis];
    AxisNavigatorT& nav = *AnalysisNav(axis, navTime);
    // The navigator holds a pointer to time_data_clock. It is detached before the clock is
    // replaced and attached again at the end, when limits and view fit the new clock.
    nav.set_wall_clock(nullptr, nullptr);
    time_data_clock = mode >= 0 ? WallClockMemoryT(0.0, time_data_zero) : WallClockMemoryT(Now());
    double cmin, cmax, vmin, vmax;
    if (mode >= 0) {
        cmin = time_data_start / 86400.0;
        cmax = time_data_end / 86400.0;
        const int critical = std::clamp(shown_critical_axis, 0, 2);
        const double p = axis_channels[critical] ? axis_channels[critical]->eventMaxTime : 0;
        // The view is three seconds either side of the maximum on the critical axis, cut to the
        // loaded window. With a window from 10 to 40 s and the maximum at 12 s it runs from 10 to
        // 15 s. All three axes use this same moment, so their charts show the same stretch.
        vmin = std::max(p - 3.0, time_data_start) / 86400.0;
        vmax = std::min(p + 3.0, static_cast<double>(time_data_end)) / 86400.0;
        // The bands are taken from the ends of the window: for 10 to 40 s they cover 10 to 13 and
        // 37 to 40. In a window shorter than six seconds they overlap. An unused band is switched
        // off and its ends set to 0.
        const double band1End = (time_data_start + 3.0) / 86400.0;
        const double band2Start = (static_cast<double>(time_data_end) - 3.0) / 86400.0;
        ax.bands[0]->SetActive(cmin < band1End);
        ax.bands[0]->StartValue = cmin < band1End ? cmin : 0;
        ax.bands[0]->EndValue = cmin < band1End ? band1End : 0;
        ax.bands[1]->SetActive(band2Start < cmax);
        ax.bands[1]->StartValue = band2Start < cmax ? band2Start : 0;
        ax.bands[1]->EndValue = band2Start < cmax ? cmax : 0;
    } else {
        cmin = vmin = 0;
        cmax = vmax = 10 * kSecond;
        for (TColorBandTool* band : ax.bands) {
            band->SetActive(false);
            band->StartValue = band->EndValue = 0;
        }
    }
    if (cmax < cmin)
        std::swap(cmin, cmax);
    // The ends can come out reversed. If the critical axis has no channel, the maximum counts as
    // 0; a window from 10 to 40 s then gives 10 and 3, which are exchanged to 3 and 10.
    if (vmax < vmin)
        std::swap(vmin, vmax);
    ax.time_chart->BottomAxis()->SetLabelsSeparation(0);
    // These limits are one object for all three axes, so a call for one axis changes them for the
    // others too. Callers therefore run through the three axes with the same mode.
    time_chart_constraints.set_minmax(cmin, cmax);
    nav.update_visibility();
    nav.auto_scale(vmin, vmax);
    nav.set_wall_clock(&time_data_clock, ax.label_series);
}

// Limits the frequency axis to the loaded lines, or to 1 to 1000 when the mode is negative or no
// spectrum is loaded. The first view ends at 100; the limits may reach further, so higher lines
// are found by zooming or scrolling.
void TForm_Pellam4150::SetSpectrumRange(int mode, int axis) {
    if (closing || axis < 0 || axis > 2 || !AnalysisNav(axis, navSpectrum))
        return;
    double fmin = 1, fmax = 1000;
    // spectrum_count is the index of the last line.
    if (mode >= 0 && spectrum_count > 0 && spectrum_freqs) {
        fmin = spectrum_freqs[0];
        fmax = spectrum_freqs[spectrum_count];
    }
    // Keeps the range at least 1 wide: a spectrum whose first and last lines are both at 5 gets 5
    // to 6 instead of an empty axis.
    if (fmax < fmin + 1)
        fmax = fmin + 1;
    analysis_axes[axis].spectrum_chart->BottomAxis()->SetLabelsSeparation(0);
    spectrum_chart_constraints.set_minmax(fmin, fmax);
    AxisNavigatorT& nav = *AnalysisNav(axis, navSpectrum);
    nav.update_visibility();
    nav.auto_scale(fmin, 100);
}

// The guide chart has a fixed frequency range, independent of the event, hence no mode parameter.
void TForm_Pellam4150::SetGuideChartRange(int axis) {
    if (closing || axis < 0 || axis > 2 || !AnalysisNav(axis, navGuide))
        return;
    analysis_axes[axis].guide_chart->BottomAxis()->SetLabelsSeparation(0);
    guide_chart_constraints.set_minmax(0, 100);
    AxisNavigatorT& nav = *AnalysisNav(axis, navGuide);
    nav.update_visibility();
    nav.auto_scale(0, 100);
}

// Fits the value axis to the signal plus a margin. The marked extremes are included so that they
// stay in view, but only if there is a signal; an empty chart gets -100 to 100 before the margin.
// The series must be drawn before this is called, as it reads their values.
void TForm_Pellam4150::FitTimeChartValueAxis(int axis) {
    if (closing || axis < 0 || axis > 2 || !AnalysisNav(axis, navTimeValue))
        return;
    AnalysisAxisT& ax = analysis_axes[axis];
    AxisDataRangeT range;
    if (ax.time_series->Count() > 0) {
        range.include(ax.time_series->YValues());
        if (ax.time_extreme_series->Count() > 0)
            range.include(ax.time_extreme_series->YValues());
    } else {
        range.set_minmax(-100, 100);
    }
    range.add_margin();
    AnalysisNav(axis, navTimeValue)->auto_scale(&range);
}

void TForm_Pellam4150::FitSpectrumValueAxis(int axis) {
    if (closing || axis < 0 || axis > 2 || !AnalysisNav(axis, navSpectrumValue))
        return;
    AxisDataRangeT range;
    if (analysis_axes[axis].spectrum_series->Count() > 0)
        range.include(analysis_axes[axis].spectrum_series->YValues());
    else
        range.set_minmax(0, 100);
    // Zero always belongs to the fitted range, so the heights of the lines can be compared by eye.
    // The double click in AnalysisChartDblClick fits without this step.
    range.include_zero();
    AnalysisNav(axis, navSpectrumValue)->auto_scale(&range);
}

// Scales from 0 to one above the highest of the event's value and the limit line, so the limit is
// visible even if the event lies far below it: 12 gives 0 to 13. When both series are empty or all
// zero, 99 stands in and the axis runs from 0 to 100.
void TForm_Pellam4150::FitGuideChartValueAxis(int axis) {
    if (closing || axis < 0 || axis > 2 || !AnalysisNav(axis, navGuideValue))
        return;
    const AnalysisAxisT& ax = analysis_axes[axis];
    double m = 0;
    if (ax.guide_series->Count() > 0)
        m = std::max(m, ax.guide_series->MaxYValue());
    if (ax.guide_limit_series->Count() > 0)
        m = std::max(m, ax.guide_limit_series->MaxYValue());
    if (m == 0)
        m = 99;
    AxisDataRangeT range;
    range.set_minmax(0, m + 1);
    range.include_zero();
    AnalysisNav(axis, navGuideValue)->auto_scale(&range);
}

namespace {

// The test for the member happens at compile time, and a channel type without it makes the call an
// empty one. It has to be a template: in an ordinary function, naming a missing member inside
// requires would be a compile error.
template <class ChannelT> void DrawTime(ChannelT* c) {
    if constexpr (requires { c->DrawTimeChart(); })
        c->DrawTimeChart();
}
template <class ChannelT> void DrawSpectrum(ChannelT* c) {
    if constexpr (requires { c->DrawSpectrumChart(); })
        c->DrawSpectrumChart();
}
template <class ChannelT> void DrawGuide(ChannelT* c) {
    if constexpr (requires { c->DrawGuideValueLine(); })
        c->DrawGuideValueLine();
}

} // namespace

// The channels draw their own charts once they can; until then the charts
// keep what they hold.
void TForm_Pellam4150::RedrawTimeCharts() {
    for (Pellam4150Channel* c : axis_channels)
        if (c)
            DrawTime(c);
}

void TForm_Pellam4150::RedrawSpectrumCharts() {
    for (Pellam4150Channel* c : axis_channels)
        if (c)
            DrawSpectrum(c);
}

void TForm_Pellam4150::RedrawGuideCharts() {
    for (Pellam4150Channel* c : axis_channels)
        if (c)
            DrawGuide(c);
}

// ---------------------------------------------------------------- navigation

AxisNavigatorT* TForm_Pellam4150::AnalysisNav(int axis, int kind) const {
    // Returns null for a bad axis or kind, for an axis without a channel, and for a navigator the
    // channel hasn't created. Every caller must test for it. The channel keeps ownership, so the
    // pointer is for immediate use and not for storing.
    if (axis < 0 || axis > 2 || axis_channels[axis] == nullptr)
        return nullptr;
    Pellam4150Channel& c = *axis_channels[axis];
    AxisNavigatorT* navs[6] = {c.TimeNavigator.get(),     c.TimeValueNavigator.get(),
                               c.SpectrumNavigator.get(), c.SpectrumValueNavigator.get(),
                               c.GuideNavigator.get(),    c.GuideValueNavigator.get()};
    return kind >= 0 && kind < 6 ? navs[kind] : nullptr;
}

// Passes a mouse zoom to the horizontal navigator of the chart, then redraws that kind of chart on
// all three axes, not only on the one zoomed.
void TForm_Pellam4150::AnalysisChartZoom(int kind, int axis) {
    if (axis < 0 || axis > 2)
        return;
    if (AxisNavigatorT* nav = AnalysisNav(axis, 2 * kind))
        nav->mouse_zoom();
    if (kind == 0)
        RedrawTimeCharts();
    else if (kind == 1)
        RedrawSpectrumCharts();
    else
        RedrawGuideCharts();
}

void TForm_Pellam4150::AnalysisZoomClick(int kind, int axis, bool value_axis, bool in) {
    if (axis < 0 || axis > 2)
        return;
    AxisNavigatorT* navigator = AnalysisNav(axis, 2 * kind + (value_axis ? 1 : 0));
    if (navigator == nullptr)
        return;
    AxisNavigatorT& nav = *navigator;
    if (in)
        nav.zoom_in();
    else
        nav.zoom_out();
    // Only a zoom of the value axis is followed by a redraw here, and only for the time and
    // spectrum charts; the other cases rely on the navigator alone.
    if (value_axis && kind == 0)
        RedrawTimeCharts();
    else if (value_axis && kind == 1)
        RedrawSpectrumCharts();
}

// A double click on an axis brings back its starting range; one elsewhere in the chart is ignored.
// The horizontal axis is tested first, so it wins where the two areas meet.
void TForm_Pellam4150::AnalysisChartDblClick(int kind, int axis, TPoint p) {
    if (axis < 0 || axis > 2)
        return;
    AxisNavigatorT* xNav = AnalysisNav(axis, 2 * kind);
    AxisNavigatorT* yNav = AnalysisNav(axis, 2 * kind + 1);
    if (xNav == nullptr || yNav == nullptr)
        return;
    if (xNav->is_on_axis(p, false)) {
        if (kind == 0)
            SetTimeChartRange(0, axis);
        else if (kind == 1)
            SetSpectrumRange(0, axis);
        else
            SetGuideChartRange(axis);
    } else if (yNav->is_on_axis(p, false)) {
        if (kind == 0) {
            FitTimeChartValueAxis(axis);
        } else if (kind == 1) {
            // Fits tightly to the lines, without the zero that FitSpectrumValueAxis adds, and
            // leaves the axis alone when there is no spectrum.
            AxisDataRangeT range;
            if (analysis_axes[axis].spectrum_series->Count() > 0) {
                range.include(analysis_axes[axis].spectrum_series->YValues());
                AnalysisNav(axis, navSpectrumValue)->auto_scale(&range);
            }
        } else {
            FitGuideChartValueAxis(axis);
        }
    }
}

// ---------------------------------------------------------------- event view

void TForm_Pellam4150::LayoutAnalysisCharts() {
    // The first result's mode stands for the whole store. An empty store gets the three-chart
    // layout; a store of any other standard returns here and keeps the layout it has.
    const MeasurementModeT* mode =
        measurementStorage.empty() ? nullptr : measurementStorage[0]->mode;
    const bool part2 = IsPart2Standard(mode);
    if (!part2 && !measurementStorage.empty() && !IsPart3Standard(mode))
        return;
    for (AnalysisAxisT& ax : analysis_axes) {
        // The charts share the height of their page (521 pixels in the
        // original form, shorter here).
        // Only the shown page of the page control has its size.
        TWinControl* page = PageControl_Analyze ? PageControl_Analyze->ActivePage() : nullptr;
        const int room = page && page->ClientHeight() > 0 ? page->ClientHeight() : 521;
        if (part2) {
            // With 521 pixels, h is 256: the time chart fills 0 to 256 and the spectrum 259 to
            // 516. The guide chart and its panel get no height and are moved to the lower edge,
            // which takes them out of sight whatever their visible flag says.
            const int h = (room - 9) / 2;
            ax.time_chart->SetHeight(h);
            ax.spectrum_chart->SetBounds(ax.spectrum_chart->Left(), h + 3,
                                         ax.spectrum_chart->Width(), room - 5 - (h + 3));
            ax.guide_chart->SetBounds(ax.guide_chart->Left(), room, ax.guide_chart->Width(), 0);
            ax.panel->SetBounds(ax.panel->Left(), room, ax.panel->Width(), 0);
            ax.time_chart->Title.Text = MultiTr("Bewerteter Zeitbereich KBF(t)");
        } else {
            // With 521 pixels, h is 171 and the charts start at 0, 175 and 350. The panel takes
            // the same top and height as the guide chart, because the two stand side by side.
            const int h = (room - 8) / 3;
            ax.time_chart->SetHeight(h);
            ax.spectrum_chart->SetBounds(ax.spectrum_chart->Left(), h + 4,
                                         ax.spectrum_chart->Width(), h);
            ax.guide_chart->SetBounds(ax.guide_chart->Left(), 2 * h + 8, ax.guide_chart->Width(),
                                      h);
            ax.panel->SetBounds(ax.panel->Left(), 2 * h + 8, ax.panel->Width(), h);
            ax.time_chart->Title.Text = MultiTr("Zeitbereich");
        }
    }
    for (int a = 0; a < 3; ++a)
        PlaceAnalysisChartControls(a);
}

// Brings ranges and tables back to the state without an event. The loaded arrays are dropped first
// and the range methods then run with mode -1, which gives their default ranges. Rows 0 and 4 of
// the table are spacers that are never filled, so they are not cleared.
void TForm_Pellam4150::ResetAnalysis() {
    envelope_times.reset();
    envelope_count = 0;
    spectrum_freqs.reset();
    spectrum_count = 0;
    for (int a = 0; a < 3; ++a) {
        SetTimeChartRange(-1, a);
        FitTimeChartValueAxis(a);
        SetSpectrumRange(-1, a);
        FitSpectrumValueAxis(a);
        SetGuideChartRange(a);
        FitGuideChartValueAxis(a);
        if (TStringGrid* t = analysis_axes[a].table)
            for (int row : {1, 2, 3, 5})
                for (int col : {0, 1})
                    t->Cells[col][row] = UnicodeString();
    }
}

// Shows the event chosen in the store grid. The page is first put into its empty state; a valid
// row then fills the channels, reveals the charts and loads the files if needed. The local code
// stays -1 if nothing was loaded, is 0 after a load, and 4 or 5 if the page must show a message
// instead.
void TForm_Pellam4150::ShowSelectedEvent() {
    LayoutAnalysisCharts();
    for (AnalysisAxisT& ax : analysis_axes) {
        for (TChart* c : {ax.time_chart, ax.spectrum_chart, ax.guide_chart})
            c->SetVisible(false);
        ax.panel->SetVisible(false);
        ax.no_data->SetVisible(true);
        for (TFastLineSeries* s : {ax.time_series, ax.time_extreme_series, ax.spectrum_series,
                                   ax.spectrum_extreme_series, ax.guide_series,
                                   ax.guide_warn_series, ax.guide_limit_series})
            s->SetActive(true);
    }
    // Each kind of chart is drawn before its value axis is fitted, since the fit reads the series
    // that the drawing fills.
    RedrawTimeCharts();
    for (int a = 0; a < 3; ++a)
        FitTimeChartValueAxis(a);
    RedrawSpectrumCharts();
    for (int a = 0; a < 3; ++a)
        FitSpectrumValueAxis(a);
    RedrawGuideCharts();
    for (int a = 0; a < 3; ++a) {
        FitGuideChartValueAxis(a);
        for (int k = 0; k < 6; ++k) {
            if (AxisNavigatorT* nav = AnalysisNav(a, k)) {
                nav->arrange_elements();
                nav->update_visibility();
            }
        }
    }

    // Grid row 0 is the heading and grid row 1 the overall result, so the overall result becomes 0
    // and the first event 1. On the heading the value is -1, and neither the event branch nor the
    // reset below runs.
    int row = StringGrid_Storage->Row() - 1;
    int code = -1;
    // A time-data file cut inside a line, told once when it is shown.
    UnicodeString tornFile;
    const int count = static_cast<int>(measurementStorage.size());
    // For the overall result, the first event with the same ratio is shown in its place. Without a
    // match the row stays 0 and the page ends with the request to choose an event.
    if (!closing && row == 0 && count > 0) {
        const double ratio = measurementStorage[0]->ratio;
        for (int i = 1; i < count; ++i)
            if (measurementStorage[static_cast<std::size_t>(i)]->ratio == ratio) {
                row = measurementStorage[static_cast<std::size_t>(i)]->eventNumber;
                break;
            }
    }
    if (!closing && row > 0 && row < count && !SwitchedOn) {
        const ResultT& r = *measurementStorage[static_cast<std::size_t>(row)];
        const bool part3 = IsPart3Standard(r.mode);
        const bool part2 = IsPart2Standard(r.mode);
        for (int k = 0; k < 3; ++k) {
            Pellam4150Channel* c = axis_channels[k];
            if (!c)
                continue;
            // The channels carry the event's values from here on: SetTimeChartRange,
            // FillAnalysisValues and BuildAxisPicture read them there, not in the store. This must
            // come before any of those calls. Despite its name, crestFactor supplies the figure
            // that the table prints in Hz.
            c->eventMaxTime = r.timeOfMax[k];
            c->eventMaxSign = r.signOfMax[k];
            c->eventDominantFrequency = r.crestFactor[k];
            if (part3) {
                c->eventMaxValue = r.value[k];
                c->eventGuideValue = r.guideValue[k];
                // The measured value as a percentage of the guide value: 2.5 against 5 gives 50. A
                // guide value of 0 would divide by zero and yields 0 instead.
                c->eventSpare = r.guideValue[k] != 0 ? 100.0 * r.value[k] / r.guideValue[k] : 0;
            } else if (part2) {
                c->eventMaxValue = r.mtvv[k];
            }
        }
        if (part3)
            shown_warn_level = r.warningThreshold;
        shown_event_mode = r.mode;
        const UnicodeString storeFolder = ExtractFilePath(storageFilePath);
        UnicodeString path = r.timeDataFile;
        // A bare file name is taken to lie beside the storage file; a name with a folder in it is
        // used as it stands.
        if (!HasFolder(path))
            path = storeFolder + path;
        shown_critical_axis = std::clamp(r.ratioAxis, 0, 2);
        for (int k = 0; k < 3; ++k) {
            AnalysisAxisT& ax = analysis_axes[k];
            ax.time_chart->SetVisible(true);
            ax.spectrum_chart->SetVisible(true);
            if (part3) {
                const bool critical = k == shown_critical_axis;
                ax.guide_chart->SetVisible(critical);
                ax.table->SetVisible(critical);
                ax.no_maximum->SetVisible(!critical);
                // On the critical axis the panel stands right of the guide chart. On the others
                // that chart is hidden, and the panel takes the full width for the sentence that
                // this channel has no maximum.
                ax.panel->SetBounds(critical ? 293 : 3, ax.panel->Top(), critical ? 248 : 537,
                                    ax.panel->Height());
                ax.table->ColWidths[0] = critical ? 150 : 190;
                ax.panel->SetVisible(true);
                ax.no_data->SetVisible(false);
            } else {
                for (TControl* c : std::initializer_list<TControl*>{
                         ax.guide_chart, ax.table, ax.panel, ax.no_maximum, ax.no_data})
                    c->SetVisible(false);
            }
        }
        // Files are read only when the event's path differs from the one on display. Otherwise
        // code stays -1: the charts just become visible again, and the time and frequency ranges
        // the user has set survive a change of sheet.
        if (path != shown_time_data_file) {
            spectrum_freqs.reset();
            spectrum_count = 0;
            shown_time_data_file = path;
            // The window must hold the maxima of all three axes with three seconds around each.
            // Maxima at 10, 12 and 20 s ask for 7 to 23 s.
            double from = r.timeOfMax[0] - 3.0, to = r.timeOfMax[0] + 3.0;
            for (int k = 1; k < 3; ++k) {
                from = std::min(from, r.timeOfMax[k] - 3.0);
                to = std::max(to, r.timeOfMax[k] + 3.0);
            }
            code = LoadTimeData(path, from, to, true);
            if (code == 0 && time_data_torn)
                tornFile = path;
            if (code == 0) {
                UnicodeString spectrum = r.fftDataFile;
                if (spectrum.IsEmpty()) {
                    const UnicodeString ext = ExtractFileExt(path);
                    // Without a stored spectrum name it is derived from the time file by inserting
                    // _fft before the extension: event.csv gives event_fft.csv. SubString counts
                    // from 1.
                    spectrum = path.SubString(1, path.Length() - ext.Length()) + "_fft" + ext;
                } else if (!HasFolder(spectrum)) {
                    spectrum = storeFolder + spectrum;
                }
                // Replaces the code of the time data, so a spectrum that fails with 4 or 5 empties
                // the page even though the time signal was read.
                code = LoadEventSpectrum(spectrum);
            }
        }
        // Runs only after a fresh load. The jump to the critical axis therefore happens once per
        // file; done on each call, it would throw the user back from any other sheet, because
        // changing sheets leads here again.
        if (code == 0) {
            PageControl_Analyze->SetActivePage(
                PageControl_Analyze->Pages(std::clamp(shown_critical_axis, 0, 2)));
            for (int k = 0; k < 3; ++k) {
                SetTimeChartRange(0, k);
                FitTimeChartValueAxis(k);
                SetSpectrumRange(0, k);
                FitSpectrumValueAxis(k);
                if (part3) {
                    SetGuideChartRange(k);
                    FitGuideChartValueAxis(k);
                    FillAnalysisValues(k);
                }
            }
        }
        UnicodeString info;
        if (!r.timeDataFile.IsEmpty())
            info = MultiTr("Zeitdaten befinden sich in Datei") + ":\n" + r.timeDataFile + "\n";
        if (!r.fftDataFile.IsEmpty()) {
            if (!info.IsEmpty())
                info += "\n";
            info += MultiTr("FFT-Daten befinden sich in Datei") + ":\n" + r.fftDataFile + "\n";
        }
        Label_Info_FileName->SetCaption(info);
    }
    // Forgetting the path makes the next visit try the files again, and it also stops
    // StringGrid_Analyze_DrawCell from painting the table.
    if (row == 0 || code == 4 || code == 5) {
        shown_time_data_file = UnicodeString();
        ResetAnalysis();
        const UnicodeString text =
            code == 4   ? MultiTr("Zu diesem Ereignis sind keine Daten vorhanden.")
            : code == 5 ? MultiTr("Daten liegen nicht im Brannok-Analyse-Format vor.")
                        : MultiTr("Bitte waehlen Sie ein Ereignis.");
        for (AnalysisAxisT& ax : analysis_axes) {
            for (TControl* c : std::initializer_list<TControl*>{ax.time_chart, ax.spectrum_chart,
                                                                ax.guide_chart, ax.panel})
                c->SetVisible(false);
            ax.no_data->SetVisible(true);
            ax.no_data->SetCaption(text);
        }
        Label_Info_FileName->SetCaption(UnicodeString());
    }
    for (TTabSheet* page : {TabSheet_Signal_1, TabSheet_Signal_2, TabSheet_Signal_3})
        page->Invalidate();
    // The notice waits until the page is complete. If the spectrum failed to load, code is no
    // longer 0 and the notice is left out.
    if (code == 0 && !tornFile.IsEmpty())
        ShowTimeFileEndedEarly(Handle(), tornFile);
}

// Fills the table of one axis. The measured values come from the critical axis on every sheet; on
// another sheet the labels name that axis, so with Y critical the X sheet reads "Max. im
// Zeitbereich (Y - Achse): ". Widths and heights are set even if a channel is missing, the texts
// only if both channels exist.
void TForm_Pellam4150::FillAnalysisValues(int axis) {
    if (axis < 0 || axis > 2)
        return;
    TStringGrid* t = analysis_axes[axis].table;
    t->SetAlign(alClient);
    t->ColWidths[0] = 150;
    // The values take what the labels leave, so that "155.533 mm/s" fits.
    t->ColWidths[1] = std::max(75, t->ClientWidth() - 150 - 3 * t->GridLineWidth);
    // Row 0 is an empty head line, and the low row 4 separates the percentage from the values
    // above it.
    t->RowHeights[0] = 18;
    t->RowHeights[4] = 12;
    const int critical = std::clamp(shown_critical_axis, 0, 2);
    const Pellam4150Channel* c = axis_channels[critical];
    const Pellam4150Channel* own = axis_channels[axis];
    if (!c || !own)
        return;
    const UnicodeString letter = UnicodeString(std::string(1, "XYZ"[critical]).c_str());
    const bool onCritical = axis == critical;
    auto head = [&](const char* piece, const char* open) {
        return onCritical ? MultiTr(piece) : MultiTr(open) + letter + MultiTr(" - Achse): ");
    };
    t->Cells[0][1] = head("Max. im Zeitbereich: ", "Max. im Zeitbereich (");
    t->Cells[1][1] = Fixed(c->eventMaxValue, 3) + " mm/s";
    t->Cells[0][2] = head("Max. im Frequenzbereich: ", "Max. im Frequenzbereich (");
    t->Cells[1][2] = Fixed(c->eventDominantFrequency, 3) + " Hz";
    t->Cells[0][3] = MultiTr("Grenzwert bei ") + Fixed(own->eventDominantFrequency, 3) + " Hz: ";
    t->Cells[1][3] = Fixed(c->eventGuideValue, 3) + " mm/s";
    t->Cells[0][5] = head("Messwert / Grenzwert: ", "Messwert / Grenzwert (");
    t->Cells[1][5] = Fixed(c->eventSpare, 2) + " %";
}

// The picture of one axis: its time chart with the spectrum chart below and,
// on the critical axis of a DIN 4150-3 store, the guide chart with the
// deciding values beside it; framed.
void TForm_Pellam4150::BuildAxisPicture(int axis, TBitmap*& picture,
                                        std::unique_ptr<TVectorPicture>* drawing) {
    // Cleared first, so the caller gets a defined pointer on every early return. When a picture is
    // made, the caller owns it and must delete it.
    picture = nullptr;
    if (axis < 0 || axis > 2)
        return;
    const AnalysisAxisT& ax = analysis_axes[axis];
    if (!ax.time_chart->Visible() || !ax.spectrum_chart->Visible())
        return;
    const bool part3Store =
        !measurementStorage.empty() && IsPart3Standard(measurementStorage[0]->mode);
    const bool withGuide = part3Store && axis == shown_critical_axis;
    if (withGuide && !ax.guide_chart->Visible())
        return;
    std::vector<TChart*> charts = {ax.time_chart, ax.spectrum_chart};
    if (withGuide)
        charts.push_back(ax.guide_chart);
    // The picture keeps the time chart's width; the charts below are
    // appended 30 pixels apart.
    const int width = std::max(ax.time_chart->Width(), 1);
    // Adds up the chart heights and the gaps: three charts of 171 pixels give 3 * 171 + 2 * 30 =
    // 573.
    int height = 0;
    for (std::size_t i = 0; i < charts.size(); ++i)
        height += charts[i]->Height() + (i > 0 ? 30 : 0);
    height = std::max(height, 1);
    const TColor back = ax.time_chart->Color();
    const bool units = !IsDin4150Part2();
    const Pellam4150Channel* c = axis_channels[axis];
    // All drawing goes through the canvas passed in, using only coordinates within width and
    // height, so that DrawReportPicture can apply it to its own targets. It captures locals by
    // reference and so must not outlive this call.
    const auto draw = [&](TCanvas& canvas) {
        canvas.Brush.Color = clWhite;
        canvas.FillRect(TRect{0, 0, width, height});
        int y = 0;
        int guideWidth = 0;
        for (std::size_t i = 0; i < charts.size(); ++i) {
            if (i > 0)
                y += 30;
            DrawReportChart(canvas, *charts[i], 0, y);
            // Overwritten on each pass, so after the loop it holds the width of the last chart.
            // With the guide chart that is the one the texts must stand beside.
            guideWidth = std::max(charts[i]->Width(), 0);
            y += charts[i]->Height();
            canvas.Font.SetHeight(14);
            canvas.Font.Color = clBlack;
            canvas.Font.Style = TFontStyles();
            canvas.Brush.Style = bsSolid;
            canvas.Brush.Color = back;
            // By now y is the lower edge of the chart just drawn, so the unit stands 40 pixels
            // above that edge. It is left out for part 2.
            if (units)
                canvas.TextOut(5, y - 40, "mm/s");
            if (i == 0) {
                const UnicodeString head =
                    UnicodeString(std::string(1, "XYZ"[axis]).c_str()) + " - " + MultiTr("Achse") +
                    UnicodeString(std::string(37, ' ').c_str()) +
                    DateTimeToStr(
                        TDateTime(double(time_data_zero) + (time_data_start + 3.0) / 86400.0));
                canvas.TextOut(width - 274, 1, head);
            }
        }
        if (withGuide && c && envelope_times && spectrum_freqs) {
            const int x = guideWidth + 5;
            // The texts start 20 pixels below the top of the guide chart, the last one in the
            // picture: 573 - 171 + 20 = 422.
            int ty = height - ax.guide_chart->Height() + 20;
            canvas.Font.SetHeight(14);
            canvas.Font.Color = clBlack;
            canvas.Brush.Color = back;
            canvas.TextOut(x, ty,
                           MultiTr("Max. im Zeitbereich: ") + Fixed(c->eventMaxValue, 3) + " mm/s");
            ty += 20;
            canvas.TextOut(x, ty,
                           MultiTr("Max. im Frequenzbereich: ") +
                               Fixed(c->eventDominantFrequency, 3) + " Hz");
            ty += 20;
            canvas.TextOut(x, ty,
                           MultiTr("Grenzwert bei ") + Fixed(c->eventDominantFrequency, 3) +
                               " Hz: " + Fixed(c->eventGuideValue, 3) + " mm/s");
            ty += 30;
            canvas.Font.SetHeight(12);
            const UnicodeString label = MultiTr("Messwert / Grenzwert: ");
            canvas.TextOut(x, ty, label);
            const double percent = c->eventSpare;
            const UnicodeString value = Fixed(percent, 2) + " %";
            canvas.Font.Style = TFontStyles{fsBold};
            canvas.Font.Color = clBlack;
            TColor box = back;
            // From 100 % the box is red with white text, from 50 % yellow with black; 49.9 % keeps
            // the chart's own background, so no box stands out.
            if (percent >= 100) {
                box = clRed;
                canvas.Font.Color = clWhite;
            } else if (percent >= 50) {
                box = clYellow;
            }
            const int bx = x + canvas.TextWidth(label) + 1;
            const TSize size = canvas.TextExtent(value);
            canvas.Brush.Color = box;
            canvas.FillRect(TRect{bx, ty, bx + size.cx + 10, ty + size.cy + 1});
            canvas.TextOut(bx + 5, ty, value);
            canvas.Font.Style = TFontStyles();
        }
        // A clear brush lets Rectangle draw only the outline. With the solid brush used above it
        // would cover the whole picture.
        canvas.Brush.Style = bsClear;
        canvas.Pen.Color = clBlack;
        canvas.Rectangle(0, 0, width, height);
    };
    picture = DrawReportPicture(width, height, draw, drawing).release();
}

namespace {

// The overview as the report prints it: drawn on white, at the report's
// height while the view was ever expanded or compressed, and, around a
// result, with both axes fitted to it for the picture only.
PrintableReportVariable* OverviewReportPicture(TForm_Pellam4150& w, const ResultT* around) {
    TChart* chart = w.Chart_Overview;
    const bool resized = w.Expanded;
    if (resized) {
        // An aligned control takes its height from its parent, so the alignment has to go before a
        // height can be set. Aligning it to the client area afterwards restores the size on
        // screen.
        chart->SetAlign(alNone);
        chart->SetHeight(w.report_chart_height);
    }
    double tmin = 0, tmax = 0, vmin = 0, vmax = 0;
    if (around) {
        for (TAreaSeries* s :
             {w.overview_good_series, w.overview_warning_series, w.overview_alarm_series})
            s->SetActive(true);
        // The redraw comes first and the four limits are read after it, so what is restored later
        // is the view as it stood before the fit for the picture.
        w.RedrawOverview();
        tmin = w.overview_time_axis->Minimum();
        tmax = w.overview_time_axis->Maximum();
        vmin = w.overview_value_axis->Minimum();
        vmax = w.overview_value_axis->Maximum();
        // One second is added on either side: an event at 100 s lasting 5 s shows 99 to 106 s. The
        // value axis is fitted afterwards, when the time range to be printed is in place.
        w.overview_time_nav.auto_scale((around->timeSinceStart - 1.0) / 86400.0,
                                       (around->timeSinceStart + around->duration + 1.0) / 86400.0);
        w.FitOverviewValueAxis();
    }
    PrintableReportVariable* picture = ChartReportPicture(chart);
    if (around) {
        w.overview_time_nav.auto_scale(tmin, tmax);
        w.overview_value_nav.auto_scale(vmin, vmax);
    }
    if (resized)
        chart->SetAlign(alClient);
    return picture;
}

} // namespace

// Returns the picture for a report variable number, or null if there is none: an unknown number,
// an empty store where a result is needed, or a grid row that holds no result. The report then
// gets no picture for that variable.
PrintableReportVariable* TForm_Pellam4150::GetReportPicture(int variable) {
    // The store grid holds a data row exactly while the store is not empty.
    const int count = static_cast<int>(measurementStorage.size());
    switch (variable) {
    case 42:
    case 77:
        return OverviewReportPicture(*this, nullptr);
    case 78: {
        int row = StringGrid_Storage->Row() - 1;
        if (count == 0 || row < 0 || row >= count)
            return nullptr;
        if (row == 0) {
            // The overall result stands for the event that decided its rating.
            const double ratio = measurementStorage[0]->ratio;
            for (int i = 1; i < count; ++i)
                if (measurementStorage[static_cast<std::size_t>(i)]->ratio == ratio) {
                    row = i;
                    break;
                }
        }
        return OverviewReportPicture(*this,
                                     measurementStorage[static_cast<std::size_t>(row)].get());
    }
    case 79:
        if (count == 0)
            return nullptr;
        return OverviewReportPicture(*this, measurementStorage[0].get());
    case 104:
    case 105:
    case 106: {
        if (count == 0)
            return nullptr;
        // Brings the page up to date first, because BuildAxisPicture refuses hidden charts and
        // reads the event values from the channels. This can load files and change the sheet
        // shown. The number less 104 is the axis, so 105 is Y.
        ShowSelectedEvent();
        TBitmap* picture = nullptr;
        std::unique_ptr<TVectorPicture> drawing;
        BuildAxisPicture(variable - 104, picture, &drawing);
        return picture ? new ChartReportVariable(picture, std::move(drawing)) : nullptr;
    }
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------- handlers

void TForm_Pellam4150::FormClose(TObject* Sender, TCloseAction& Action) {
    // Set before the base class closes anything, since controls can still fire events on the way
    // down. The range and fit methods then return at once and ShowSelectedEvent loads nothing.
    closing = true;
    TForm_PellamMulti::FormClose(Sender, Action);
}

void TForm_Pellam4150::PageControl_Change4150(TObject* Sender) {
    PageControl_Change(Sender);
    if (PageControl1->ActivePage() == TabSheet_Graphics && !overview_painted &&
        Chart_Overview->OnAfterDraw) {
        for (TAreaSeries* s :
             {overview_good_series, overview_warning_series, overview_alarm_series})
            s->SetActive(true);
        RedrawOverview();
        for (AxisNavigatorT* nav : {&overview_time_nav, &overview_value_nav}) {
            nav->arrange_elements();
            nav->update_visibility();
        }
    }
    // The page follows the store only while no measurement runs. The copy button is tied to the
    // first axis' time chart, which can stand for all three because ShowSelectedEvent shows and
    // hides them together.
    if (!SwitchedOn && PageControl1->ActivePage() == TabSheet_Analyze) {
        ShowSelectedEvent();
        if (PageControl_Analyze->ActivePage() != TabSheet_Info)
            BitBtn_ChartOut->SetEnabled(analysis_axes[0].time_chart->Visible());
    }
}

// On the Info sheet the button is switched off here, and PageControl_Change4150 leaves it alone
// there; on an axis sheet that method sets it again.
void TForm_Pellam4150::PageControl_AnalyzeChange(TObject* Sender) {
    if (PageControl_Analyze->ActivePage() == TabSheet_Info)
        BitBtn_ChartOut->SetEnabled(false);
    PageControl_Change4150(Sender);
}

void TForm_Pellam4150::BitBtn_ChartOutClick(TObject*) {
    TTabSheet* page = PageControl_Analyze->ActivePage();
    if (!page || page->Tag < 0 || page->Tag > 2)
        return;
    TBitmap* picture = nullptr;
    // BuildAxisPicture leaves null when the charts are hidden, and the clipboard then keeps its
    // old content. The owning pointer frees the bitmap after Assign.
    BuildAxisPicture(static_cast<int>(page->Tag), picture);
    std::unique_ptr<TBitmap> owned(picture);
    if (!owned)
        return;
    Clipboard()->Clear();
    Clipboard()->Assign(*owned);
}

void TForm_Pellam4150::BitBtn_Print_GraphicsClick(TObject* Sender) {
    Button_PrintClick(Sender);
}

void TForm_Pellam4150::StringGrid_Analyze_DrawCell(TObject* Sender, int ACol, int ARow, TRect& Rect,
                                                   TGridDrawState) {
    auto* grid = dynamic_cast<TStringGrid*>(Sender);
    // Paints nothing until an event is shown, and makes sure that the grid really is the table its
    // Tag claims before using it as an index.
    if (!grid || shown_time_data_file.IsEmpty() || grid->Tag < 0 || grid->Tag > 2 ||
        grid != analysis_axes[grid->Tag].table)
        return;
    TCanvas& canvas = grid->Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(Rect);
    canvas.Font.SetHeight(12);
    canvas.Font.Color = clBlack;
    const UnicodeString text = grid->Cells[ACol][ARow];
    if (ACol != 1 || ARow != 5) {
        canvas.TextRect(Rect, Rect.Left + 3, Rect.Top + 1, text);
        return;
    }
    // The percentage: only its text is marked, so the colour reads as the
    // value's and not as the row's.
    const int r = StringGrid_Storage ? StringGrid_Storage->Row() : 0;
    TRect box = Rect;
    // Store index 0 is the overall result in grid row 1, so only rows above 1 name an event; for
    // the others the percentage stays on the plain background. The ratio is a fraction here: 1
    // corresponds to 100 %.
    if (r > 1 && static_cast<std::size_t>(r - 1) < measurementStorage.size()) {
        const ResultT& shown = *measurementStorage[static_cast<std::size_t>(r - 1)];
        if (shown.ratio >= 1) {
            canvas.Brush.Color = clRed;
            canvas.Font.Color = clWhite;
        } else if (shown.ratio > shown.warningThreshold) {
            canvas.Brush.Color = clYellow;
        }
        const int w = canvas.TextWidth(text) + 4;
        const int h = canvas.TextHeight(text) + 1;
        // The coloured box shrinks to the text plus a few pixels but never grows past the cell, so
        // long text can't spill into its neighbours.
        if (w < box.Width())
            box.Right = box.Left + w;
        if (h < box.Height())
            box.Bottom = box.Top + h;
    }
    canvas.TextRect(box, box.Left + 3, box.Top + 1, text);
}

void TForm_Pellam4150::PageControl_AnalyzeDrawTab(TPageControl* Control, int TabIndex,
                                                  const TRect& Rect, bool Active) {
    if (!Control)
        return;
    TTabSheet* page = Control->TabPage(TabIndex);
    if (!page)
        return;
    TCanvas& canvas = Control->Canvas();
    // Each tab starts from the control's font, as the class library hands
    // the canvas over; the axis tabs' bold colours do not reach "Info".
    canvas.Font = Control->Font();
    const int index = page->PageIndex();
    // The first three tabs take the colour of their axis: white on colour when active, colour on
    // the window background otherwise. Info and anything after it keep the control's colours.
    if (index >= 0 && index < 3) {
        const TColor colour = AxisTextColour(index);
        canvas.Brush.Color = Active ? colour : clWindow;
        canvas.Font.Color = Active ? clWhite : colour;
        canvas.Font.Style = TFontStyles{fsBold};
    }
    canvas.Font.Size = 10;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(Rect);
    const UnicodeString caption = page->Caption();
    const TSize size = canvas.TextExtent(caption);
    // Centres the caption in both directions: in a tab 35 pixels wide, a text of 9 starts 13
    // pixels from the left.
    canvas.TextOut(Rect.Left + (Rect.Width() - size.cx) / 2,
                   Rect.Top + (Rect.Height() - size.cy) / 2, caption);
}

// ---------------------------------------------------------------- periodic CSV

void TForm_Pellam4150::MaskEdit_SavePeriodChange(TObject*) {
    // The interval is at least one minute: 30 seconds become 60, and the timer gets 60000 ms.
    const int s = std::max(60, TimeStringToSeconds(MaskEdit_SavePeriod->Text()));
    const UnicodeString text = SecondsToTimeString(s);
    // Writing the text can raise the change event again. The comparison ends that, because a text
    // already in normal form yields itself.
    if (MaskEdit_SavePeriod->Text() != text)
        MaskEdit_SavePeriod->SetText(text);
    Timer_SavePeriod->SetInterval(static_cast<unsigned>(s) * 1000u);
}

// Keeps the text as it was on entry; MaskEdit_SavePeriodExit falls back on it when the input
// doesn't satisfy the mask.
void TForm_Pellam4150::MaskEdit_SavePeriodEnter(TObject*) {
    saved_edit_text = MaskEdit_SavePeriod->Text();
}

void TForm_Pellam4150::MaskEdit_SavePeriodExit(TObject*) {
    try {
        MaskEdit_SavePeriod->ValidateEdit();
    } catch (const EDBEditError&) {
        MaskEdit_SavePeriod->SetText(saved_edit_text);
    }
}

// Applies the same check at every key press, so an incomplete entry goes back to the text from
// entering the field before the new key takes effect.
void TForm_Pellam4150::MaskEdit_SavePeriodKeyDown(TObject* Sender, std::uint16_t&, TShiftState) {
    MaskEdit_SavePeriodExit(Sender);
}

// Writes the store to a new CSV file under the event folder at each tick and hands it to the file
// outputs. Nothing is sent if no asd_file is set, if no name can be formed or if the export fails.
void TForm_Pellam4150::Timer_SavePeriodTimer(TObject*) {
    if (asd_file.IsEmpty())
        return;
    // ParseFilename and GetUniqueFilename change the name in place: first the time fields are
    // filled in, then the name is made unique. Either one failing ends this tick, and the next
    // tick tries anew.
    UnicodeString name = event_folder + "%J-%M-%d %h-%m-%s.csv";
    if (ParseFilename(name) != 0)
        return;
    if (GetUniqueFilename(name, true) != 0)
        return;
    // The export names the file as the store's own; the window's storage
    // file and the results' data-file names stay what they were.
    const UnicodeString keptPath = storageFilePath;
    // Holds the names by position, so the copy back is right as long as the export keeps the order
    // of the results. The loop's second bound guards against a store that has grown meanwhile.
    std::vector<std::pair<UnicodeString, UnicodeString>> keptNames;
    keptNames.reserve(measurementStorage.size());
    for (const auto& r : measurementStorage)
        keptNames.emplace_back(r->timeDataFile, r->fftDataFile);
    UnicodeString path = name;
    const int code = ExportStorageCsv(path, 2);
    // Restored before the result is checked, so a failed export also leaves the window on its own
    // file. ShowSelectedEvent builds its paths from these names and would otherwise look beside
    // the export.
    storageFilePath = keptPath;
    for (std::size_t i = 0; i < measurementStorage.size() && i < keptNames.size(); ++i) {
        measurementStorage[i]->timeDataFile = keptNames[i].first;
        measurementStorage[i]->fftDataFile = keptNames[i].second;
    }
    // A success code alone isn't enough: the file must exist before any output is told about it.
    if (code != 0 || !FileExists(path))
        return;
    // The list is a local object and ends with this method, so the pointer given to the outputs is
    // good only during the call.
    TStringList files;
    files.Add(path);
    for (OutputGenericT* output : file_outputs)
        if (output)
            output->OutputFiles(&files);
}
