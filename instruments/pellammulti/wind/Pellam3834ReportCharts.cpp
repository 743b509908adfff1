// The charts of the Analyse page, which the axis pictures of the report
// also draw: the peak labels of the spectra, navigation and scaling of the
// spectrum and band time charts, the peak tables with their sort arrows and
// the marking track bars, and the per-cycle copy of band values into the
// time charts' buffers.
#include "Pellam3834Form.h"

#include "Buttons.h"
#include "Chart.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Formathelper.h"
#include "Graphics.h"
#include "Grids.h"
#include "PeakLabels.h"
#include "PellamModeLayout.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "VAZInput.h"
#include "Vr.h"
#include "VrExtra.h"

#include <algorithm>
#include <vector>

namespace {

// Axis 0..2 from "K1", "K2", "K3" in a name; -1 for none.
int AxisOfName(const UnicodeString& name) {
    // Looks for the text anywhere in the name and takes the lowest axis that matches:
    // "Series_f_K2" gives 1. Several handlers find their channel this way, so renaming a component
    // cuts it off from its axis.
    for (int a = 0; a < 3; ++a)
        if (name.Pos(UnicodeString("K") + IntToStr(a + 1)) > 0)
            return a;
    return -1;
}

bool Has(const UnicodeString& name, const char* fragment) {
    // Pos counts from 1 and returns 0 when the fragment is missing. The search is case-sensitive,
    // which keeps "_f" and "_F" apart.
    return name.Pos(UnicodeString(fragment)) > 0;
}

// Data rows of a peak table. They are numbered 1 to 20, as row 0 holds the headings.
constexpr int kPeakRows = 20;

} // namespace

// ---------------------------------------------------------------- binding

void TForm_Pellam3834::BindAnalysePage() {
    // Connects the page's controls to the form's handlers. Controls and channels that are null are
    // skipped, so a form without some of them still works. The handlers are shared by the three
    // axes and find the channel again from the sender's Tag or name.
    if (PageControl1)
        PageControl1->OnChange = [this](TObject* s) { PageControl_Change3834(s); };
    if (Button_EraseMeasurement)
        Button_EraseMeasurement->OnClick = [this](TObject* s) { Button_EraseMeasurementClick(s); };
    if (PageControl_Analyze) {
        // The page control raises OnDrawTab only when it is owner-drawn, so this flag and the
        // handler belong together.
        PageControl_Analyze->OwnerDraw = true;
        PageControl_Analyze->OnChange = [this](TObject* s) { PageControl_AnalyzeChange(s); };
        PageControl_Analyze->OnDrawTab = [this](TPageControl* c, int t, const TRect& r, bool a) {
            PageControl_AnalyzeDrawTab(c, t, r, a);
        };
    }
    for (int a = 0; a < 3; ++a) {
        Pellam3834Channel* channel = AxisChannels[a];
        if (channel == nullptr)
            continue;
        // Time chart and spectrum chart share these four handlers; NavigatorOf tells them apart by
        // the chart's name.
        for (TChart* chart : {channel->Chart_Time, channel->Chart_Frequenz}) {
            if (chart == nullptr)
                continue;
            chart->OnAllowScroll = [this](TChartAxis* s, double& lo, double& hi, bool& allow) {
                Chart_AllowScroll(s, lo, hi, allow);
            };
            chart->OnScroll = [this](TObject* s) { Chart_Scroll(s); };
            chart->OnZoom = [this](TObject* s) { Chart_Zoom(s); };
            chart->OnDblClick = [this](TObject* s) { Chart_DblClick(s); };
        }
        // Both series get the handlers, but the handlers act on the spectrum series only and
        // return without effect for the time series.
        for (TFastLineSeries* series : {channel->Series_f, channel->Series_t}) {
            if (series == nullptr)
                continue;
            series->OnBeforeDrawValues = [this](TObject* s) { SeriesBeforeDrawValues(s); };
            series->OnAfterDrawValues = [this](TObject* s) { SeriesAfterDrawValues(s); };
        }
        for (VAzBitmapButton* in : {channel->VrBButton_fZoomIn, channel->VrBButton_fYZoomIn,
                                    channel->VrBButton_tZoomIn, channel->VrBButton_tYZoomIn})
            if (in)
                in->OnClick = [this](TObject* s) { VrBButton_ZoomIn_Click(s); };
        for (VAzBitmapButton* out : {channel->VrBButton_fZoomOut, channel->VrBButton_fYZoomOut,
                                     channel->VrBButton_tZoomOut, channel->VrBButton_tYZoomOut})
            if (out)
                out->OnClick = [this](TObject* s) { VrBButton_ZoomOut_Click(s); };
        for (TAxisArrowTool* tool : {channel->ChartTool_fArrows, channel->ChartTool_fYArrows,
                                     channel->ChartTool_tArrows, channel->ChartTool_tYArrows})
            if (tool)
                tool->OnClick = [this](TAxisArrowTool* s, bool atStart) {
                    ChartTool_Arrows_Click(s, atStart);
                };
        if (TStringGrid* table = channel->PeakTable) {
            // With default drawing off the grid paints no cell content itself, so
            // PeakTableDrawCell has to fill the background and write the text of every cell.
            table->DefaultDrawing = false;
            table->OnDrawCell = [this](TObject* s, int c, int r, TRect& rect, TGridDrawState st) {
                PeakTableDrawCell(s, c, r, rect, st);
            };
            table->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
                PeakTableMouseUp(s, b, sh, x, y);
            };
        }
        // The arrow panels are looked up by name, for example "Panel_fUpK2" for a = 1. A name that
        // is not found is skipped.
        for (const char* stem : {"Panel_fUpK", "Panel_fDownK", "Panel_AUpK", "Panel_ADownK"})
            if (auto* panel =
                    dynamic_cast<TControl*>(FindComponent(UnicodeString(stem) + IntToStr(a + 1))))
                panel->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x,
                                          int y) { PeakTableArrows_MouseUp(s, b, sh, x, y); };
    }
}

// ---------------------------------------------------------------- labels

void TForm_Pellam3834::SeriesBeforeDrawValues(TObject* Sender) {
    // Limits drawing to the rectangle between the axes, so that a zoomed spectrum does not run
    // over scales and labels. The series must be the Series_f of the axis its name points to;
    // other series are drawn without this limit.
    auto* series = dynamic_cast<TFastLineSeries*>(Sender);
    if (series == nullptr)
        return;
    const int axis = AxisOfName(series->Name());
    if (axis < 0 || AxisChannels[axis] == nullptr || AxisChannels[axis]->Series_f != series)
        return;
    TChart* chart = AxisChannels[axis]->Chart_Frequenz;
    TChartAxis* horizontal = series->GetHorizAxis();
    TChartAxis* vertical = series->GetVertAxis();
    if (chart == nullptr || horizontal == nullptr || vertical == nullptr)
        return;
    // Left and right come from the horizontal axis, top and bottom from the vertical one.
    chart->ClipCanvas(TRect{horizontal->IStartPos(), vertical->IStartPos(), horizontal->IEndPos(),
                            vertical->IEndPos()});
}

void TForm_Pellam3834::SeriesAfterDrawValues(TObject* Sender) {
    auto* series = dynamic_cast<TFastLineSeries*>(Sender);
    if (series == nullptr)
        return;
    // Draws the peak labels once the curve is there, so they lie on top of it. The axis is found
    // by the exact name, "Series_f_K1" to "Series_f_K3"; for a time series no axis matches and
    // nothing is drawn.
    for (int axis = 0; axis < 3; ++axis) {
        Pellam3834Channel* channel = AxisChannels[axis];
        if (channel == nullptr ||
            series->Name() != UnicodeString("Series_f_K") + IntToStr(axis + 1))
            continue;
        TChart* chart = channel->Chart_Frequenz;
        if (chart == nullptr)
            return;
        // One mark per slot, in slot order, so that a mark's index also fits the rank, frequency
        // and amplitude arrays passed along with it.
        std::vector<peak_labels::PeakMarkPixelT> marks;
        for (int k = 0; k < PeakSlots; ++k) {
            peak_labels::PeakMarkPixelT mark;
            mark.point = channel->ChartPoints[k];
            mark.frequency = channel->ChartFrequencies[k];
            // A mark beyond the series' points ends the list as an empty one.
            if (mark.point >= series->Count())
                mark.point = -1;
            // Pixel positions are computed from the series' current axes at each drawing, so the
            // labels follow zooming and scrolling. An empty slot (-1) must not reach CalcXPos, as
            // it has no point.
            if (mark.point >= 0) {
                mark.x = series->CalcXPos(mark.point);
                mark.y = series->CalcYPos(mark.point);
            }
            mark.emphasis = channel->ChartNeighbours[k] != 0;
            marks.push_back(mark);
        }
        peak_labels::DrawPeakLabels(*chart, *series, marks, channel->ChartFrequencyRanks,
                                    channel->ChartFrequencies, channel->ChartAmplitudeRanks,
                                    channel->ChartAmplitudes, false);
        return;
    }
}

// ---------------------------------------------------------------- navigation

AxisNavigatorT* TForm_Pellam3834::NavigatorOf(TObject* sender, bool amplitude) const {
    // Finds the navigator for a chart, a zoom button or an arrow tool. The sender's Tag must hold
    // the axis, 0 to 2. Tools are recognised by identity, charts and buttons by name. The
    // amplitude flag matters only when the sender is a chart; buttons and tools already stand for
    // one direction. Null means the sender belongs to no navigator, and callers have to test for
    // it.
    auto* component = dynamic_cast<TComponent*>(sender);
    if (component == nullptr || component->Tag < 0 || component->Tag > 2)
        return nullptr;
    Pellam3834Channel* channel = AxisChannels[component->Tag];
    if (channel == nullptr)
        return nullptr;
    if (auto* tool = dynamic_cast<TAxisArrowTool*>(sender)) {
        if (tool == channel->ChartTool_fArrows)
            return channel->FreqNavigator.get();
        if (tool == channel->ChartTool_fYArrows)
            return channel->AmplNavigator.get();
        if (tool == channel->ChartTool_tArrows)
            return channel->TimeNavigator.get();
        if (tool == channel->ChartTool_tYArrows)
            return channel->TimeAmplNavigator.get();
        return nullptr;
    }
    const UnicodeString name = component->Name();
    // A button is assigned to the chart it sits on. Only the direct parent is looked at, so a
    // button inside a panel on the chart would find no navigator.
    TChart* chart = dynamic_cast<TChart*>(sender);
    if (chart == nullptr)
        if (auto* control = dynamic_cast<TControl*>(sender))
            chart = dynamic_cast<TChart*>(control->Parent());
    if (chart == nullptr)
        return nullptr;
    const UnicodeString chartName = chart->Name();
    // For a button the chart found is its parent, so the two pointers differ; for a chart they are
    // the same object.
    const bool button = chart != sender;
    if (Has(chartName, "Chart_Frequenz")) {
        // The name decides the direction: one with "_fYZoom" scales the amplitude, one with
        // "_fZoom" the frequency. Neither fragment contains the other, so the order of the tests
        // does not matter.
        if (button)
            return Has(name, "_fYZoom")  ? channel->AmplNavigator.get()
                   : Has(name, "_fZoom") ? channel->FreqNavigator.get()
                                         : nullptr;
        return amplitude ? channel->AmplNavigator.get() : channel->FreqNavigator.get();
    }
    if (Has(chartName, "Chart_Time")) {
        if (button)
            return Has(name, "_tYZoom")  ? channel->TimeAmplNavigator.get()
                   : Has(name, "_tZoom") ? channel->TimeNavigator.get()
                                         : nullptr;
        return amplitude ? channel->TimeAmplNavigator.get() : channel->TimeNavigator.get();
    }
    return nullptr;
}

void TForm_Pellam3834::Chart_AllowScroll(TChartAxis* Sender, double& newMin, double& newMax,
                                         bool& allowScroll) {
    if (Sender == nullptr)
        return;
    // The request is passed on to the frequency or time navigator whichever axis raised it; the
    // axis goes along as an argument. Without a navigator the limits and the permission stay as
    // the chart set them.
    if (AxisNavigatorT* navigator = NavigatorOf(Sender->ParentChart(), false))
        navigator->allow_scroll(Sender, newMin, newMax, allowScroll);
}

void TForm_Pellam3834::Chart_Scroll(TObject* Sender) {
    if (dynamic_cast<TChart*>(Sender) == nullptr)
        return;
    if (AxisNavigatorT* navigator = NavigatorOf(Sender, false))
        navigator->mouse_scroll();
}

void TForm_Pellam3834::Chart_Zoom(TObject* Sender) {
    auto* chart = dynamic_cast<TChart*>(Sender);
    if (chart == nullptr)
        return;
    AxisNavigatorT* navigator = NavigatorOf(Sender, false);
    if (navigator == nullptr)
        return;
    // The navigator takes over the zoomed range first, then the curves are redrawn. The other way
    // round they would be drawn before the navigator knows the new range.
    navigator->mouse_zoom();
    if (Has(chart->Name(), "Chart_Frequenz"))
        RefreshSpectra();
    else
        RefreshBandTimeCharts();
}

void TForm_Pellam3834::Chart_DblClick(TObject* Sender) {
    auto* chart = dynamic_cast<TChart*>(Sender);
    if (chart == nullptr || chart->Tag < 0 || chart->Tag > 2)
        return;
    // A double click on an axis scales that axis to its data; a click elsewhere in the chart
    // changes nothing. The frequency or time axis is tested first, so it wins where both axes
    // claim the point.
    const int axis = chart->Tag;
    Pellam3834Channel* channel = AxisChannels[axis];
    AxisNavigatorT* along = NavigatorOf(Sender, false);
    AxisNavigatorT* across = NavigatorOf(Sender, true);
    // The double-click event carries no coordinates, so the position of the preceding mouse press
    // is used.
    const TPoint point = chart->MouseDownPoint();
    const bool spectrum = Has(chart->Name(), "Chart_Frequenz");
    if (along && along->is_on_axis(point, false)) {
        if (spectrum)
            channel->AutoScaleAxes(false);
        else
            channel->AutoScaleTimeAxis();
    } else if (across && across->is_on_axis(point, false)) {
        if (spectrum)
            AutoScaleSpectrumAmplitude(axis);
        else
            AutoScaleTimeValues(axis);
    }
}

void TForm_Pellam3834::VrBButton_ZoomIn_Click(TObject* Sender) {
    if (dynamic_cast<VAzBitmapButton*>(Sender) == nullptr)
        return;
    // The false does not restrict this to the frequency or time axis: for a button, NavigatorOf
    // goes by the name, so the amplitude buttons arrive here too.
    if (AxisNavigatorT* navigator = NavigatorOf(Sender, false))
        navigator->zoom_in();
}

void TForm_Pellam3834::VrBButton_ZoomOut_Click(TObject* Sender) {
    if (dynamic_cast<VAzBitmapButton*>(Sender) == nullptr)
        return;
    if (AxisNavigatorT* navigator = NavigatorOf(Sender, false))
        navigator->zoom_out();
}

void TForm_Pellam3834::ChartTool_Arrows_Click(TAxisArrowTool* Sender, bool) {
    if (Sender == nullptr)
        return;
    // Both ends of the axis are handled alike, so the flag for the start is not used. The
    // navigator is chosen by which of the channel's four tools was clicked.
    if (AxisNavigatorT* navigator = NavigatorOf(Sender, false))
        navigator->check_scrolled();
}

// ---------------------------------------------------------------- scaling

void TForm_Pellam3834::AutoScaleSpectrumAmplitude(int axis) {
    // Scales the amplitude axis to the values now in the spectrum series, so the series has to be
    // filled before the call. A wrong axis number or a missing channel, series or navigator is
    // ignored.
    if (axis < 0 || axis > 2 || AxisChannels[axis] == nullptr)
        return;
    Pellam3834Channel& channel = *AxisChannels[axis];
    if (channel.Series_f == nullptr || channel.AmplNavigator == nullptr)
        return;
    AxisDataRangeT range;
    range.include(channel.Series_f->YValues());
    // A series that yields no valid range gets 0 to 100, so the axis still has an extent.
    if (!range.valid)
        range.set_minmax(0, 100);
    // Zero is taken in before the margin of 15 is added, so the margin applies to the range that
    // already includes zero.
    range.include_zero();
    range.add_securezone(15);
    channel.AmplNavigator->auto_scale(&range);
}

void TForm_Pellam3834::AutoScaleSpectrumValues(int axis) {
    AutoScaleSpectrumAmplitude(axis);
}

void TForm_Pellam3834::AutoScaleTimeValues(int axis) {
    if (axis < 0 || axis > 2 || AxisChannels[axis] == nullptr)
        return;
    Pellam3834Channel& channel = *AxisChannels[axis];
    if (channel.Series_t == nullptr || channel.TimeAmplNavigator == nullptr)
        return;
    // Unlike the spectrum, the time values get neither a forced zero nor a margin. Without a valid
    // range the axis runs from -100 to 100.
    AxisDataRangeT range;
    range.include(channel.Series_t->YValues());
    if (!range.valid)
        range.set_minmax(-100, 100);
    channel.TimeAmplNavigator->auto_scale(&range);
}

void TForm_Pellam3834::ResetAnalyseCharts() {
    for (int a = 0; a < 3; ++a) {
        Pellam3834Channel* channel = AxisChannels[a];
        if (channel == nullptr)
            continue;
        if (channel->Label_WaitComment1)
            channel->Label_WaitComment1->SetVisible(false);
        // Each chart is scaled directly after the band call before it, since scaling reads the
        // series as it stands at that moment. Scaling first would fit the axes to the old curve.
        channel->SelectBand(-1);
        AutoScaleSpectrumAmplitude(a);
        channel->ClearBand(-1);
        AutoScaleTimeValues(a);
    }
}

void TForm_Pellam3834::SetSpectrumFrequencyLimits() {
    for (Pellam3834Channel* channel : AxisChannels) {
        if (channel == nullptr)
            continue;
        // The default of 5000 stays when there is no input or the query fails. GetChf_LP reports
        // success with 0, and only then is its corner frequency used.
        channel->UpperInputFrequency = 5000.0;
        if (VAZInput* input = channel->EngineInput()) {
            float corner = 0;
            if (input->GetChf_LP(0, corner) == 0)
                channel->UpperInputFrequency = corner;
        }
    }
}

// ---------------------------------------------------------------- refreshes

void TForm_Pellam3834::RefreshSpectra() {
    for (Pellam3834Channel* channel : AxisChannels)
        if (channel)
            channel->UpdateSpectrum();
}

void TForm_Pellam3834::RefreshBandTimeCharts() {
    // While switched on, the charts are drawn from the bands' ring buffers, otherwise from the
    // selected stored result. With nothing selected the charts are left as they are.
    if (SwitchedOn) {
        const int band = currentMode ? currentMode->place : 0;
        const int b = WindBandIndex(band);
        // A band outside 14..16 has no ring: its charts start at position 0.
        const int position =
            b >= 0 && AxisChannels[0] ? AxisChannels[0]->Bands[b].rawWritePosition : 0;
        // The write position of axis 0 serves all three channels, so their charts start at the
        // same place in the ring.
        for (Pellam3834Channel* channel : AxisChannels)
            if (channel)
                channel->UpdateTimeChart(position, band);
        return;
    }
    const ResultT* result = SelectedStoredResult();
    if (result == nullptr)
        return;
    // A stored result without a mode is drawn with band 0, as is done above when there is no
    // current mode.
    const int band = result->mode ? result->mode->place : 0;
    for (Pellam3834Channel* channel : AxisChannels)
        if (channel)
            channel->DrawTimeChart(band);
}

int TForm_Pellam3834::FeedBandTimeBuffers() {
    // Handles the three wind bands in one pass. WindBandIndex is used as an index without a test
    // because the loop stays within 14 to 16.
    for (int band = 14; band <= 16; ++band) {
        const int b = WindBandIndex(band);
        const int duration = WindState.bands[b].minimumDuration;
        // A band is fed until its minimum duration is reached; 0 or less switches it off. The
        // 0.001 absorbs rounding of the time: with a duration of 60, a measured time of 60.0005 is
        // still fed and 60.5 is not.
        if (duration <= 0 || measuredTime - 0.001 > duration || AxisChannels[0] == nullptr)
            continue;
        // The count of new values comes from axis 0 and is passed by value, so the three channels
        // read the same number even if reading changes the first channel's counter.
        ReadBandBuffers(static_cast<int>(WindState.bands[b].rawSampleRate),
                        AxisChannels[0]->Bands[b].rawNewCount, band);
    }
    return 0;
}

int TForm_Pellam3834::ReadBandBuffers(int rate, int newValues, int band) {
    for (Pellam3834Channel* channel : AxisChannels)
        if (channel)
            channel->ReadBandBuffer(rate, newValues, band);
    return 0;
}

// ---------------------------------------------------------------- peak tables

void TForm_Pellam3834::TrackBar_PeakCutProzChange(TObject*) {
    // A false return ends the handler before anything is stored or redrawn. Otherwise the new
    // percentage goes into WindState first, so that the redraws below already find it there.
    if (!TakePeakCutPosition(TrackBar_PeakCutProz, PeakCutProz, PeakCutProzPosition))
        return;
    WindState.peakCutPercent = PeakCutProz;
    RefreshBandTimeCharts();
    RefreshSpectra();
}

void TForm_Pellam3834::TrackBar_PeakLowLimitChange(TObject*) {
    if (!TakePeakLowLimitPosition(TrackBar_PeakLowLimit, PeakLowLimit, PeakLowLimitPosition))
        return;
    // Stored before the refreshes for the same reason as the cut percentage.
    WindState.peakLowLimitPercent = PeakLowLimit;
    RefreshBandTimeCharts();
    RefreshSpectra();
}

void TForm_Pellam3834::ClearPeakTables() {
    // Empties the tables and the peak data behind them together. In the arrays -1 marks an unused
    // entry, since 0 would be a valid bin or point.
    for (Pellam3834Channel* channel : AxisChannels) {
        if (channel == nullptr)
            continue;
        // Headings in row 0 and the first column are kept; only the frequency and amplitude cells
        // are emptied.
        if (TStringGrid* table = channel->PeakTable)
            for (int row = 1; row <= kPeakRows; ++row)
                table->Cells[1][row] = table->Cells[2][row] = UnicodeString();
        std::fill(std::begin(channel->PeakFrequencies), std::end(channel->PeakFrequencies), -1.0f);
        std::fill(std::begin(channel->PeakAmplitudes), std::end(channel->PeakAmplitudes), -1.0f);
        std::fill(std::begin(channel->PeakBins), std::end(channel->PeakBins), -1);
        // The chart's marks follow the table, so no label outlives its row.
        std::fill(std::begin(channel->ChartPoints), std::end(channel->ChartPoints), -1);
    }
}

void TForm_Pellam3834::ShowSortArrows() {
    // Shows one of the four arrow panels per axis. Sort column 0 is amplitude and 1 is frequency,
    // which is not the grid's own column number. Any other sort column leaves the panels of that
    // axis untouched.
    for (int a = 0; a < 3; ++a) {
        Pellam3834Channel* channel = AxisChannels[a];
        if (channel == nullptr || (channel->PeakSortColumn != 0 && channel->PeakSortColumn != 1))
            continue;
        // Direction -1 is shown as the up arrow. Column 0 with direction 1, for example, shows
        // "Panel_ADownK" and hides the other three.
        const bool up = channel->PeakSortDirection == -1;
        const char* shown = channel->PeakSortColumn == 0 ? (up ? "Panel_AUpK" : "Panel_ADownK")
                                                         : (up ? "Panel_fUpK" : "Panel_fDownK");
        for (const char* stem : {"Panel_fUpK", "Panel_fDownK", "Panel_AUpK", "Panel_ADownK"})
            if (auto* panel =
                    dynamic_cast<TControl*>(FindComponent(UnicodeString(stem) + IntToStr(a + 1))))
                panel->SetVisible(UnicodeString(stem) == UnicodeString(shown));
    }
}

void TForm_Pellam3834::ArrangeAnalysePage() {
    // Sets fixed vertical positions: the time chart covers 2 to 240, the spectrum 247 to 485, and
    // the table beside it 246 to 485. Changing one height means adjusting the others.
    for (int a = 0; a < 3; ++a) {
        Pellam3834Channel* channel = AxisChannels[a];
        if (channel == nullptr)
            continue;
        if (TChart* chart = channel->Chart_Time) {
            chart->SetTop(2);
            chart->SetHeight(238);
        }
        if (TChart* chart = channel->Chart_Frequenz) {
            chart->SetTop(247);
            chart->SetHeight(238);
        }
        TStringGrid* table = channel->PeakTable;
        if (table == nullptr)
            continue;
        table->SetTop(246);
        table->SetHeight(239);
        const UnicodeString n = IntToStr(a + 1);
        auto* fUp = dynamic_cast<TControl*>(FindComponent(UnicodeString("Panel_fUpK") + n));
        // The width of the upward frequency arrow is used for all four panels; if it is missing, 0
        // is used.
        const int arrowWidth = fUp ? fUp->Width() : 0;
        // Puts the arrow at the right edge of the frequency column, 2 pixels in. With Left 500,
        // column widths 30 and 60, a grid line of 1 and an arrow width of 10 this gives 579.
        const int x = table->Left() + table->ColWidths[0] + table->ColWidths[1] +
                      table->GridLineWidth - arrowWidth - 2;
        const int top = table->Top() + 6;
        for (const char* stem : {"Panel_fUpK", "Panel_fDownK", "Panel_AUpK", "Panel_ADownK"}) {
            auto* panel = dynamic_cast<TControl*>(FindComponent(UnicodeString(stem) + n));
            if (panel == nullptr)
                continue;
            const bool amplitude = Has(UnicodeString(stem), "_A");
            // The amplitude arrows move on by the width of column 1: from 579 to 639 in the
            // example above.
            panel->SetLeft(amplitude ? x + table->ColWidths[1] : x);
            panel->SetTop(top);
        }
    }
}

namespace {

// The sort state after a click on a column of one axis page: the same
// column again turns its direction over, another column starts ascending.
void ApplySort(Pellam3834Channel* const (&channels)[3], int axis, int column) {
    // The channel of the clicked axis must exist, as it is used here without a test; both callers
    // check it. The new state goes to all three channels, so the tables stay sorted alike.
    const Pellam3834Channel& clicked = *channels[axis];
    // Worked out before the loop, because the loop overwrites the clicked channel as well. With
    // column 1 and direction -1, another click on 1 gives 1, while a click on 0 gives -1.
    const int direction = clicked.PeakSortColumn == column ? -clicked.PeakSortDirection : -1;
    for (Pellam3834Channel* channel : channels) {
        if (channel == nullptr)
            continue;
        channel->PeakSortDirection = direction;
        channel->PeakSortColumn = column;
    }
}

} // namespace

void TForm_Pellam3834::PeakTableMouseUp(TObject* Sender, TMouseButton button, TShiftState, int x,
                                        int y) {
    auto* table = dynamic_cast<TStringGrid*>(Sender);
    if (table == nullptr)
        return;
    // The name gives the axis, and the comparison with the channel's own table rejects a grid that
    // merely carries a similar name.
    const int axis = AxisOfName(table->Name());
    if (axis < 0 || AxisChannels[axis] == nullptr || AxisChannels[axis]->PeakTable != table)
        return;
    // A left click on a heading sorts, a middle click on a data row moves the spectrum to that
    // peak. Clicks in the first column or outside the cells are dropped.
    int column = -1;
    int row = -1;
    table->MouseToCell(x, y, column, row);
    if (column != 1 && column != 2)
        return;
    Pellam3834Channel& channel = *AxisChannels[axis];
    if (row == 0) {
        if (button != mbLeft)
            return;
        // Grid column 1 is frequency and becomes sort column 1; grid column 2 is amplitude and
        // becomes sort column 0.
        ApplySort(AxisChannels, axis, column == 1 ? 1 : 0);
        ShowSortArrows();
        // Redrawn here only when not switched on; during a measurement the handler just changes
        // the sort state and the arrows.
        if (!SwitchedOn)
            RefreshSpectra();
        return;
    }
    if (button != mbMiddle || row < 1 || row > kPeakRows)
        return;
    // The frequency is read from column 1 even if the amplitude cell was clicked. An empty or
    // unreadable cell ends the handler, so the axis never jumps to 0 by mistake.
    const UnicodeString cell = table->Cells[1][row];
    double frequency = 0;
    if (cell.Trim().IsEmpty() || !TryStrToFloat(cell.Trim(), frequency))
        return;
    TChart* chart = channel.Chart_Frequenz;
    if (chart == nullptr || channel.FreqNavigator == nullptr)
        return;
    TChartAxis* bottom = chart->BottomAxis();
    // Half the visible span, so the zoom is kept while the peak moves to the middle. With an axis
    // from 100 to 300 and a peak at 250 the new range is 150 to 350.
    const double half = (bottom->Maximum() - bottom->Minimum()) / 2;
    channel.FreqNavigator->auto_scale(frequency - half, frequency + half);
    // Has to follow auto_scale, as it works on the range just set; the spectrum is then redrawn
    // for the final range.
    channel.FreqNavigator->check_scrolled();
    channel.UpdateSpectrum();
}

void TForm_Pellam3834::PeakTableArrows_MouseUp(TObject* Sender, TMouseButton button, TShiftState,
                                               int, int) {
    // The arrow panels lie over the table's heading and receive the clicks made there, so they
    // trigger the same sorting. Whether the up or the down arrow was hit makes no difference: a
    // click on the sorted column turns the direction over.
    auto* control = dynamic_cast<TComponent*>(Sender);
    if (control == nullptr || button != mbLeft)
        return;
    const UnicodeString name = control->Name();
    const int axis = AxisOfName(name);
    if (axis < 0 || AxisChannels[axis] == nullptr)
        return;
    // The name gives both values: "Panel_AUpK2" means axis 1 and sort column 0. A panel with
    // neither "_f" nor "_A" in its name is ignored.
    int column = -1;
    if (Has(name, "_f"))
        column = 1;
    else if (Has(name, "_A"))
        column = 0;
    if (column < 0)
        return;
    ApplySort(AxisChannels, axis, column);
    ShowSortArrows();
    if (!SwitchedOn)
        RefreshSpectra();
}

void TForm_Pellam3834::PeakTableDrawCell(TObject* Sender, int column, int row, const TRect& rect,
                                         TGridDrawState) {
    // Paints a whole cell, since the grid's default drawing is off. Font and brush are set again
    // for each cell because the canvas keeps the settings of the cell painted before.
    auto* table = dynamic_cast<TStringGrid*>(Sender);
    if (table == nullptr || !Has(table->Name(), "PeakTable"))
        return;
    const int axis = AxisOfName(table->Name());
    if (axis < 0 || AxisChannels[axis] == nullptr)
        return;
    Pellam3834Channel& channel = *AxisChannels[axis];
    TCanvas& canvas = table->Canvas();
    const UnicodeString text = table->Cells[column][row];
    int offset = 1;
    if (row == 0) {
        canvas.Brush.Color = clBtnFace;
        canvas.Font.Style = TFontStyles{fsBold};
        canvas.Font.Color = column == 1 || column == 2 ? channel.AxisColour : clBlack;
    } else {
        canvas.Font.Color = clBlack;
        canvas.Brush.Color = table->Color();
        if (column == 0) {
            canvas.Brush.Color = clBtnFace;
            canvas.Font.Style = TFontStyles{fsBold};
        } else {
            canvas.Font.Style = TFontStyles{};
            if (!text.IsEmpty()) {
                canvas.Font.Color = channel.AxisColour;
                // Aligns the numbers to the right by reserving 6 pixels per character: four
                // characters start at 20, seven at 2. Longer texts get a negative offset and start
                // left of the cell.
                offset = 44 - 6 * text.Length();
            }
        }
        // Peaks within the visible part of the frequency axis get the chart's background colour.
        // Both cells of a row go by the frequency in column 1, so they change together. With an
        // axis from 0 to 100, a row at 12.5 is coloured and one at 150 is not.
        if ((column == 1 || column == 2) && row <= kPeakRows && !text.IsEmpty() &&
            channel.Chart_Frequenz) {
            double frequency = 0;
            TChartAxis* bottom = channel.Chart_Frequenz->BottomAxis();
            if (TryStrToFloat(table->Cells[1][row].Trim(), frequency) &&
                frequency >= bottom->Minimum() && frequency <= bottom->Maximum())
                canvas.Brush.Color = channel.Chart_Frequenz->Color();
        }
    }
    // The background has to be filled before the text is written, or it would cover the text.
    canvas.FillRect(rect);
    canvas.TextRect(rect, rect.Left + offset, rect.Top + 1, text);
}
