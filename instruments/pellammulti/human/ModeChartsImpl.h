// Spectrum series drawing, chart navigation and the peak tables of the
// human and ship windows; included by the mode window template.
#pragma once

#include "Chart.h"
#include "Formathelper.h"
#include "Graphics.h"
#include "Grids.h"
#include "PeakLabels.h"
#include "SysUtils.h"
#include "Vr.h"

#include <string>
#include <vector>

// ------------------------------------------------------------ name lookup

template <class ChannelT>
int TForm_PellamModeT<ChannelT>::AxisOfControlName(const UnicodeString& name) {
    // Pos counts from 1 and gives 0 when the text is absent. The digit behind "K" is one more than
    // the axis index: "Series_f2_K3" gives 2. Callers must test for -1 before they index
    // AxisChannels.
    if (name.Pos("K1") > 0)
        return 0;
    if (name.Pos("K2") > 0)
        return 1;
    if (name.Pos("K3") > 0)
        return 2;
    return -1;
}

template <class ChannelT> int TForm_PellamModeT<ChannelT>::ChartOfName(const UnicodeString& name) {
    // The 0 for any other name may be handed straight to ChartNavigator, which answers it with
    // null.
    if (name.Pos("Chart1") > 0)
        return 1;
    if (name.Pos("Chart2") > 0)
        return 2;
    return 0;
}

template <class ChannelT>
AxisNavigatorT* TForm_PellamModeT<ChannelT>::ChartNavigator(int axis, int chart,
                                                            bool amplitude) const {
    // The one place that turns axis, chart and direction into a navigator. The channel keeps
    // ownership, so the pointer is for use at once and not for storing. Callers have to expect
    // null for a bad axis, an absent channel, an unknown chart or a navigator that has not been
    // created.
    if (axis < 0 || axis > 2 || AxisChannels[axis] == nullptr)
        return nullptr;
    ChannelT& channel = *AxisChannels[axis];
    if (chart == 1)
        return amplitude ? channel.AmplNavigator1.get() : channel.FreqNavigator1.get();
    if (chart == 2)
        return amplitude ? channel.AmplNavigator2.get() : channel.FreqNavigator2.get();
    return nullptr;
}

namespace mode_charts {

// The axis index a control carries in its Tag; -1 when it is not one of the
// three axes.
inline int AxisTag(const TComponent* component) {
    // Null is accepted so that the result of a failed dynamic_cast can be passed in directly; a
    // result of 0 or more therefore also proves that the pointer is valid.
    if (component == nullptr || component->Tag < 0 || component->Tag > 2)
        return -1;
    return static_cast<int>(component->Tag);
}

// The navigator a zoom button or arrow tool names within its chart: "f1" or
// "f2" the frequency axis, "Y1" or "Y2" the amplitude axis; 0 for neither.
inline int NavigatorKindOfName(const UnicodeString& name, int chart) {
    // Every chart number but 1 is taken as 2 here, so the caller has to rule out 0 itself, as
    // NamedNavigator does.
    const char* frequency = chart == 1 ? "f1" : "f2";
    const char* amplitude = chart == 1 ? "Y1" : "Y2";
    if (name.Pos(frequency) > 0)
        return 1;
    if (name.Pos(amplitude) > 0)
        return 2;
    return 0;
}

// The navigator a zoom button or arrow tool on a chart names: the axis from
// the control's Tag, the chart from the chart's name, the axis of the chart
// from the control's name; none for a control outside the three axes.
template <class FormT>
AxisNavigatorT* NamedNavigator(const FormT& form, const TComponent* control,
                               const TComponent* chart) {
    // A control with Tag 2 and "Y1" in its name, on a chart with "Chart1" in its name, gives the
    // amplitude navigator of the third axis. A "Y2" control on that same chart gives none, because
    // the digits have to agree.
    const int axis = AxisTag(control);
    if (axis < 0 || chart == nullptr)
        return nullptr;
    const int which = FormT::ChartOfName(chart->Name());
    const int kind = NavigatorKindOfName(control->Name(), which);
    if (which == 0 || kind == 0)
        return nullptr;
    return form.ChartNavigator(axis, which, kind == 2);
}

} // namespace mode_charts

// ------------------------------------------------------------- track bars

template <class ChannelT> void TForm_PellamModeT<ChannelT>::TrackBar_PeakCutProzChange(TObject*) {
    // A false result ends the handler before anything is redrawn. Otherwise the settings are
    // synchronised first and both charts are refreshed after that; refreshing earlier would run
    // before the new position has been passed on.
    if (!TakePeakCutPosition(TrackBar_PeakCutProz, PeakCutProz, PeakCutProzPosition))
        return;
    SyncSpectrumSettings();
    RefreshChart1Spectra();
    RefreshChart2Spectra();
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::TrackBar_PeakLowLimitChange(TObject*) {
    // Same order as for the peak cut: take the position, synchronise, then refresh both charts.
    if (!TakePeakLowLimitPosition(TrackBar_PeakLowLimit, PeakLowLimit, PeakLowLimitPosition))
        return;
    SyncSpectrumSettings();
    RefreshChart1Spectra();
    RefreshChart2Spectra();
}

// ------------------------------------------------------------- navigation

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::Chart_AllowScroll(TChartAxis* Sender, double& AMin, double& AMax,
                                                    bool& AllowScroll) {
    // On every early return AMin, AMax and AllowScroll stay as the chart passed them, so its own
    // decision stands. Only the frequency navigator is asked, whichever axis of the chart is being
    // scrolled.
    if (Sender == nullptr)
        return;
    TChart* chart = Sender->ParentChart();
    const int axis = mode_charts::AxisTag(chart);
    if (axis < 0)
        return;
    if (AxisNavigatorT* navigator = ChartNavigator(axis, ChartOfName(chart->Name()), false))
        navigator->allow_scroll(Sender, AMin, AMax, AllowScroll);
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::Chart_Scroll(TObject* Sender) {
    auto* chart = dynamic_cast<TChart*>(Sender);
    const int axis = mode_charts::AxisTag(chart);
    if (axis < 0)
        return;
    // A Sender that is no chart has already left through the axis test, so chart can be used here.
    if (AxisNavigatorT* navigator = ChartNavigator(axis, ChartOfName(chart->Name()), false))
        navigator->mouse_scroll();
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::Chart_Zoom(TObject* Sender) {
    auto* chart = dynamic_cast<TChart*>(Sender);
    const int axis = mode_charts::AxisTag(chart);
    if (axis < 0)
        return;
    const int which = ChartOfName(chart->Name());
    AxisNavigatorT* navigator = ChartNavigator(axis, which, false);
    if (navigator == nullptr)
        return;
    // The navigator has to deal with the new zoom before the refresh. As a navigator was found,
    // which can only be 1 or 2, and the else branch below stands for chart 2 alone.
    navigator->mouse_zoom();
    // The tables of this chart on the other axis pages follow as well.
    if (which == 1)
        RefreshChart1Spectra();
    else
        RefreshChart2Spectra();
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::Chart_DblClick(TObject* Sender) {
    auto* chart = dynamic_cast<TChart*>(Sender);
    const int axis = mode_charts::AxisTag(chart);
    if (axis < 0)
        return;
    // Both navigators are needed, since the place of the click decides which axis is scaled. The
    // frequency axis is tested first and wins where both would claim the point; a double click on
    // neither axis changes nothing.
    const int which = ChartOfName(chart->Name());
    AxisNavigatorT* frequency = ChartNavigator(axis, which, false);
    AxisNavigatorT* amplitude = ChartNavigator(axis, which, true);
    if (frequency == nullptr || amplitude == nullptr)
        return;
    // The press that ended the double click, in the chart's pixels.
    const TPoint p = chart->MouseDownPoint();
    if (frequency->is_on_axis(p, false)) {
        AxisChannels[axis]->AutoScaleSpectrum(which);
    } else if (amplitude->is_on_axis(p, false)) {
        if (which == 1)
            AutoScaleChart1Amplitude(axis);
        else
            AutoScaleChart2Amplitude(axis);
    }
}

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::VrBButton_ZoomIn_Click(TObject* Sender) {
    // The button has to sit directly on its chart: the parent's name tells chart 1 from chart 2,
    // while the button's Tag and name give the measuring axis and the direction. With any of these
    // missing the click does nothing.
    auto* button = dynamic_cast<VAzBitmapButton*>(Sender);
    if (AxisNavigatorT* navigator =
            mode_charts::NamedNavigator(*this, button, button ? button->Parent() : nullptr))
        navigator->zoom_in();
}

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::VrBButton_ZoomOut_Click(TObject* Sender) {
    auto* button = dynamic_cast<VAzBitmapButton*>(Sender);
    // Found in the same way as for zooming in, so a button needs the same parent, Tag and name
    // rules.
    if (AxisNavigatorT* navigator =
            mode_charts::NamedNavigator(*this, button, button ? button->Parent() : nullptr))
        navigator->zoom_out();
}

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::ChartTool_Arrows_Click(TAxisArrowTool* Sender, bool) {
    // The tool has moved the axis already; the navigator bounds it.
    if (AxisNavigatorT* navigator =
            mode_charts::NamedNavigator(*this, Sender, Sender ? Sender->ParentChart() : nullptr))
        navigator->check_scrolled();
}

// --------------------------------------------------------- axis scaling

template <class ChannelT> void TForm_PellamModeT<ChannelT>::AutoScaleChart1Amplitude(int axis) {
    // Scales the amplitude axis to the values now in the series, so the series has to be filled
    // before the call. An axis without channel or series is left alone.
    if (axis < 0 || axis > 2 || AxisChannels[axis] == nullptr)
        return;
    ChannelT& channel = *AxisChannels[axis];
    if (channel.Series_f1 == nullptr)
        return;
    AxisDataRangeT range(channel.Series_f1->YValues());
    // A series without usable values still gets a scale, starting from 0 to 100.
    if (!range.valid)
        range.set_minmax(0, 100);
    // Zero goes in before the extra zone is added, so that the zone is worked out on the range
    // that already reaches zero. Swapping the two calls would change the scale.
    range.include_zero();
    range.add_securezone(15);
    channel.AmplNavigator1->auto_scale(&range);
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::AutoScaleChart2Amplitude(int axis) {
    // The counterpart for chart 2, with the same fallback and the same order of steps on
    // Series_f2; a change to the scaling rule belongs in both methods.
    if (axis < 0 || axis > 2 || AxisChannels[axis] == nullptr)
        return;
    ChannelT& channel = *AxisChannels[axis];
    if (channel.Series_f2 == nullptr)
        return;
    AxisDataRangeT range(channel.Series_f2->YValues());
    if (!range.valid)
        range.set_minmax(0, 100);
    range.include_zero();
    range.add_securezone(15);
    channel.AmplNavigator2->auto_scale(&range);
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::ResetAnalyseCharts() {
    // Needs all three channels to exist, as they are used without a test. The constraints belong
    // to the window and not to a channel, so each pass writes the same bounds again; they are
    // written after the chart set-up and before the autoscale of that chart, so that the scaling
    // finds them in place.
    const bool handArm = IsHandArmType();
    const double lowest = handArm ? 0.5 : 0.7;
    for (int i = 0; i < 3; ++i) {
        ChannelT& channel = *AxisChannels[i];
        channel.SetupTimeChart(-1);
        FreqAxisConstraints1.set_minmax(lowest, Traits.frequencyLimit);
        // Only the hand-arm type gets fixed amplitude bounds here; for the other types the
        // amplitude constraints keep what they hold after the set-up.
        if (handArm)
            AmplAxisConstraints1.set_minmax(0.1, 1000);
        AutoScaleChart1Amplitude(i);
        channel.SetupCharts(-1);
        FreqAxisConstraints2.set_minmax(lowest, Traits.frequencyLimit);
        if (handArm)
            AmplAxisConstraints2.set_minmax(0.1, 1000);
        AutoScaleChart2Amplitude(i);
    }
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::SetSpectrumFrequencyLimits() {
    for (ChannelT* channel : AxisChannels) {
        // 400 is the fallback. It stays when the channel has no input, when GetChf_LP returns
        // anything but 0, or when the corner is not positive; a corner of 1000 read successfully
        // replaces it.
        channel->UpperDisplayFrequency = 400.0;
        if (VAZInput* input = channel->EngineInput()) {
            float corner = 0;
            if (input->GetChf_LP(0, corner) == 0 && corner > 0)
                channel->UpperDisplayFrequency = corner;
        }
    }
}

// ------------------------------------------------------------- peak tables

template <class ChannelT> void TForm_PellamModeT<ChannelT>::ClearPeakTables() {
    for (ChannelT* channel : AxisChannels) {
        for (TStringGrid* grid : {channel->PeakTable1, channel->PeakTable2}) {
            if (grid == nullptr)
                continue;
            // Row 0 holds the headings and column 0 is not a value column, so both are left as
            // they are.
            for (int row = 1; row <= PeakSlots; ++row) {
                grid->Cells[1][row] = "";
                grid->Cells[2][row] = "";
            }
        }
        // -1 marks an empty slot in all these lists. 0 would not do for the points and bins, as it
        // is a valid index.
        for (int p = 0; p < PeakSlots; ++p) {
            channel->PeakFrequencies1[p] = channel->PeakFrequencies2[p] = -1.0f;
            channel->PeakAmplitudes1[p] = channel->PeakAmplitudes2[p] = -1.0f;
            channel->PeakBins1[p] = channel->PeakBins2[p] = -1;
            // The marks go with the lists: otherwise the next paint labels
            // peaks of the spectrum that was shown before.
            channel->ChartPoints1[p] = channel->ChartPoints2[p] = -1;
            channel->ChartFrequencies1[p] = channel->ChartFrequencies2[p] = -1.0f;
        }
    }
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::ShowSortArrows() {
    for (int i = 0; i < 3; ++i) {
        const ChannelT& channel = *AxisChannels[i];
        const int column = channel.PeakSortColumn;
        // Sort column 0 is the amplitude and 1 the frequency, the reverse of their order in the
        // grid. With any other value the arrows stay as they are.
        if (column != 0 && column != 1)
            continue;
        // Direction -1 is ascending. Column 1 with direction -1 on the first axis shows
        // "Panel1_fUpK1" and "Panel2_fUpK1" and hides the other six arrows of that axis.
        const bool ascending = channel.PeakSortDirection == -1;
        const char* shown =
            column == 0 ? (ascending ? "_AUp" : "_ADown") : (ascending ? "_fUp" : "_fDown");
        const std::string k = std::string("K").append(std::to_string(i + 1));
        for (const char* table : {"Panel1", "Panel2"})
            for (const char* arrow : {"_fUp", "_fDown", "_AUp", "_ADown"}) {
                const std::string name = std::string(table) + arrow + k;
                // Panels are looked up by name, so renaming one in the form silently takes it out
                // of the switching.
                if (auto* panel = dynamic_cast<TPanel*>(FindComponent(name.c_str())))
                    panel->SetVisible(std::string(arrow) == shown);
            }
    }
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::ArrangeAnalysePage() {
    // The whole-body and hand-arm windows have their arrows 2 pixels further
    // left.
    const int shift = IsWholeBodyType() || IsHandArmType() ? 2 : 0;
    for (int i = 0; i < 3; ++i) {
        ChannelT& channel = *AxisChannels[i];
        TStringGrid* first = channel.PeakTable1;
        TStringGrid* second = channel.PeakTable2;
        // Chart and table of a half end on the same pixel: 2 + 238 and 1 + 239 give 240 above, 247
        // + 238 and 246 + 239 give 485 below. Change a top only together with its height.
        if (channel.Chart1_Frequenz != nullptr)
            channel.Chart1_Frequenz->SetBounds(channel.Chart1_Frequenz->Left(), 2, 374, 238);
        if (channel.Chart2_Frequenz != nullptr)
            channel.Chart2_Frequenz->SetBounds(channel.Chart2_Frequenz->Left(), 247, 374, 238);
        if (first != nullptr)
            first->SetBounds(first->Left(), 1, first->Width(), 239);
        if (second != nullptr)
            second->SetBounds(second->Left(), 246, second->Width(), 239);
        // The arrow positions are worked out from the first table, so without it the arrows stay
        // where they are, those of the second table included.
        if (first == nullptr)
            continue;
        const std::string k = std::string("K").append(std::to_string(i + 1));
        auto panel = [this, &k](const char* stem) {
            return dynamic_cast<TPanel*>(FindComponent((std::string(stem) + k).c_str()));
        };
        TPanel* reference = panel("Panel1_fUp");
        // 13 stands in for the arrow width when the reference panel is not found.
        const int a = reference != nullptr ? reference->Width() : 13;
        const int w1 = first->ColWidths[1];
        // Puts the arrow at the right end of grid column 1. With a left edge of 400, columns of 30
        // and 50, a grid line of 1, an arrow of 13 and no shift, x is 400 + 30 + 50 + 1 - 13 =
        // 468, and the arrow of column 2 goes to 468 + 50 = 518.
        const int x = first->Left() + first->ColWidths[0] + w1 + first->GridLineWidth - a - shift;
        struct PlaceT {
            const char* stem;
            int left;
            TStringGrid* table;
        };
        // The up and down arrow of a column share one place, as ShowSortArrows shows one of them
        // at a time. Using x and w1 throughout requires column 2 to be as wide as column 1 and
        // both tables to have the same left edge and column widths.
        const PlaceT places[] = {
            {"Panel1_fUp", x, first},       {"Panel1_fDown", x, first},
            {"Panel1_AUp", x + w1, first},  {"Panel1_ADown", x + w1, first},
            {"Panel2_fUp", x, second},      {"Panel2_fDown", x, second},
            {"Panel2_AUp", x + w1, second}, {"Panel2_ADown", x + w1, second},
        };
        for (const PlaceT& place : places) {
            TPanel* p = panel(place.stem);
            if (p == nullptr || place.table == nullptr)
                continue;
            p->SetBounds(place.left, place.table->Top() + 6, p->Width(), p->Height());
        }
    }
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::SortPeakTables(int axis, int column) {
    if (axis < 0 || axis > 2)
        return;
    const ChannelT& clicked = *AxisChannels[axis];
    // A new column starts ascending with -1; another click on the same column turns the sign, so
    // clicks give -1, 1, -1. The direction is worked out before the loop, because the loop
    // overwrites the clicked channel as well.
    const int direction = clicked.PeakSortColumn == column ? -clicked.PeakSortDirection : -1;
    // The three axes share one sort order, so a click on one table re-sorts the tables of all
    // axes.
    for (ChannelT* channel : AxisChannels) {
        channel->PeakSortColumn = column;
        channel->PeakSortDirection = direction;
    }
    ShowSortArrows();
    // While a measurement runs the tables follow at their next rebuild.
    if (!SwitchedOn) {
        RefreshChart1Spectra();
        RefreshChart2Spectra();
    }
}

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::CentreOnPeakRow(int axis, int chart, int row) {
    // The axis is used without a test; the caller has to pass 0 to 2 and a row that exists in the
    // grid.
    ChannelT& channel = *AxisChannels[axis];
    TStringGrid* grid = chart == 1 ? channel.PeakTable1 : channel.PeakTable2;
    TChartAxis* frequencyAxis = chart == 1 ? channel.FreqAxis1 : channel.FreqAxis2;
    AxisNavigatorT* navigator = ChartNavigator(axis, chart, false);
    AxisConstraintsT& constraints = chart == 1 ? FreqAxisConstraints1 : FreqAxisConstraints2;
    if (grid == nullptr || frequencyAxis == nullptr || navigator == nullptr)
        return;
    // The frequency is taken from the cell text, so the view is centred on the value as displayed.
    // The text of an empty slot ends the method without moving the axis.
    const UnicodeString text = grid->Cells[1][row];
    double f = 0;
    if (text.IsEmpty() || !TryStrToFloat(text, f))
        return;
    // The width of the view is kept and only its middle moves: with 0 to 200 visible and a peak at
    // 150, half is 100 and the range asked for is 50 to 250.
    const double half = (frequencyAxis->Maximum() - frequencyAxis->Minimum()) / 2;
    AxisDataRangeT range;
    range.set_minmax(f - half, f + half);
    constraints.auto_scale(frequencyAxis, range, AxisPartT{0, 1.0});
    // Its change notice refills the series and rebuilds the table.
    navigator->check_scrolled();
}

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::PeakTableMouseUp(TObject* Sender, TMouseButton Button,
                                                   TShiftState, int X, int Y) {
    auto* grid = dynamic_cast<TStringGrid*>(Sender);
    if (grid == nullptr)
        return;
    const int axis = AxisOfControlName(grid->Name());
    if (axis < 0)
        return;
    // Both start at -1 so that a position that sets no cell fails the column test below.
    int col = -1;
    int row = -1;
    grid->MouseToCell(X, Y, col, row);
    if (col != 1 && col != 2)
        return;
    if (row == 0) {
        // Grid column 1 shows the frequency and is sort column 1; grid column 2 shows the
        // amplitude and is sort column 0.
        if (Button == mbLeft)
            SortPeakTables(axis, col == 1 ? 1 : 0);
        return;
    }
    // Below the headings only the middle button acts. The row limits keep CentreOnPeakRow within
    // the peak slots.
    if (Button != mbMiddle || row < 1 || row > PeakSlots)
        return;
    const UnicodeString& name = grid->Name();
    const int chart = name.Pos("PeakTable1") > 0 ? 1 : name.Pos("PeakTable2") > 0 ? 2 : 0;
    if (chart != 0)
        CentreOnPeakRow(axis, chart, row);
}

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::PeakTableArrows_MouseUp(TObject* Sender, TMouseButton Button,
                                                          TShiftState, int, int) {
    auto* component = dynamic_cast<TComponent*>(Sender);
    if (component == nullptr || Button != mbLeft)
        return;
    const UnicodeString& name = component->Name();
    const int axis = AxisOfControlName(name);
    if (axis < 0)
        return;
    // Only the letter after the underscore counts, not the direction in the name: a click on
    // "Panel2_fDownK3" sorts by frequency and turns the direction, just as a click on the heading
    // does.
    if (name.Pos("_f") > 0)
        SortPeakTables(axis, 1);
    else if (name.Pos("_A") > 0)
        SortPeakTables(axis, 0);
}

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::PeakTableDrawCell(TObject* Sender, int ACol, int ARow,
                                                    const TRect& Rect, TGridDrawState) {
    auto* grid = dynamic_cast<TStringGrid*>(Sender);
    if (grid == nullptr)
        return;
    const UnicodeString& name = grid->Name();
    const int axis = AxisOfControlName(name);
    const int chart = name.Pos("PeakTable1") > 0 ? 1 : name.Pos("PeakTable2") > 0 ? 2 : 0;
    if (axis < 0 || chart == 0)
        return;
    const ChannelT& channel = *AxisChannels[axis];
    TChart* owner = chart == 1 ? channel.Chart1_Frequenz : channel.Chart2_Frequenz;
    TCanvas& canvas = grid->Canvas();
    const UnicodeString text = grid->Cells[ACol][ARow];
    int offset = 1;
    // The canvas carries brush and font over from the cell drawn before, so every path below sets
    // the brush colour, font style and font colour itself. Leaving one out would let bold or a
    // highlight spill into the next cell.
    if (ARow == 0) {
        canvas.Brush.Color = clBtnFace;
        canvas.Font.Style = TFontStyles() << fsBold;
        canvas.Font.Color = ACol == 1 || ACol == 2 ? channel.AxisColour : clBlack;
    } else {
        canvas.Font.Color = clBlack;
        canvas.Brush.Color = grid->Color();
        if (ACol == 0) {
            canvas.Brush.Color = clBtnFace;
            canvas.Font.Style = TFontStyles() << fsBold;
        } else {
            canvas.Font.Style = TFontStyles();
            if (!text.IsEmpty()) {
                canvas.Font.Color = channel.AxisColour;
                // Moves the text left by 6 pixels for each character, which roughly lines up the
                // right ends: 4 characters start at 20, 6 characters at 8.
                offset = 44 - 6 * text.Length();
            }
        }
        // The peaks in the chart's visible range stand out.
        double f = 0;
        // Both value columns are judged by the frequency in column 1 of their row, so an amplitude
        // cell lights up together with its frequency. With 10 to 100 visible, a peak at 50 takes
        // the chart's colour and one at 120 keeps the grid's.
        if ((ACol == 1 || ACol == 2) && ARow <= PeakSlots && !text.IsEmpty() && owner != nullptr &&
            TryStrToFloat(grid->Cells[1][ARow], f)) {
            TChartAxis* bottom = owner->BottomAxis();
            if (f >= bottom->Minimum() && f <= bottom->Maximum())
                canvas.Brush.Color = owner->Color();
        }
    }
    // The fill comes first, as it would otherwise cover the text.
    canvas.FillRect(Rect);
    canvas.TextRect(Rect, Rect.Left + offset, Rect.Top + 1, text);
}

// --------------------------------------------------------- series drawing

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::SeriesBeforeDrawValues(TObject* Sender) {
    auto* series = dynamic_cast<TFastLineSeries*>(Sender);
    if (series == nullptr)
        return;
    const int axis = AxisOfControlName(series->Name());
    if (axis < 0)
        return;
    const ChannelT& channel = *AxisChannels[axis];
    TChart* chart = series->Name().Pos("f1") > 0   ? channel.Chart1_Frequenz
                    : series->Name().Pos("f2") > 0 ? channel.Chart2_Frequenz
                                                   : nullptr;
    TChartAxis* horizontal = series->GetHorizAxis();
    TChartAxis* vertical = series->GetVertAxis();
    if (chart == nullptr || horizontal == nullptr || vertical == nullptr)
        return;
    // The rectangle spanned by the two axes becomes the clipping area, so that the parts of the
    // line outside the visible range are not drawn over the scales and the margin.
    TRect clip;
    clip.Left = horizontal->IStartPos();
    clip.Right = horizontal->IEndPos();
    clip.Top = vertical->IStartPos();
    clip.Bottom = vertical->IEndPos();
    chart->ClipCanvas(clip);
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::SeriesAfterDrawValues(TObject* Sender) {
    auto* series = dynamic_cast<TFastLineSeries*>(Sender);
    if (series == nullptr)
        return;
    const UnicodeString& name = series->Name();
    int axis = -1;
    int which = 0;
    // Here the whole name has to match, not just a part of it. "Series_f2_K3" matches in the third
    // pass and gives which 2 and axis 2; a series with another name gets no labels.
    for (int n = 1; n <= 3 && axis < 0; ++n) {
        const std::string digit = std::to_string(n);
        if (name == UnicodeString(("Series_f1_K" + digit).c_str()))
            which = 1;
        else if (name == UnicodeString(("Series_f2_K" + digit).c_str()))
            which = 2;
        if (which != 0)
            axis = n - 1;
    }
    if (axis < 0)
        return;
    const ChannelT& channel = *AxisChannels[axis];
    TChart* chart = which == 1 ? channel.Chart1_Frequenz : channel.Chart2_Frequenz;
    if (chart == nullptr)
        return;
    // References to the channel's own lists, which are read afresh at each paint. Whoever changes
    // the spectrum has to update or clear these lists too, as ClearPeakTables does.
    const auto& points = which == 1 ? channel.ChartPoints1 : channel.ChartPoints2;
    const auto& frequencies = which == 1 ? channel.ChartFrequencies1 : channel.ChartFrequencies2;
    const auto& amplitudes = which == 1 ? channel.ChartAmplitudes1 : channel.ChartAmplitudes2;
    const auto& amplitudeRanks =
        which == 1 ? channel.ChartAmplitudeRanks1 : channel.ChartAmplitudeRanks2;
    const auto& frequencyRanks =
        which == 1 ? channel.ChartFrequencyRanks1 : channel.ChartFrequencyRanks2;
    const auto& neighbours = which == 1 ? channel.ChartNeighbours1 : channel.ChartNeighbours2;

    std::vector<peak_labels::PeakMarkPixelT> marks;
    // Empty slots are added as well, with their negative point and no pixel position. The mark at
    // index k thus keeps matching entry k of the frequency, amplitude and rank lists passed along
    // with the marks.
    for (int k = 0; k < PeakSlots; ++k) {
        peak_labels::PeakMarkPixelT mark;
        mark.point = points[k];
        mark.frequency = frequencies[k];
        if (mark.point >= 0) {
            // Pixel positions are worked out at every paint from the index of the point, because
            // zooming and scrolling move them.
            mark.x = series->CalcXPos(mark.point);
            mark.y = series->CalcYPos(mark.point);
        }
        mark.emphasis = neighbours[k] != 0;
        marks.push_back(mark);
    }
    peak_labels::DrawPeakLabels(*chart, *series, marks, frequencyRanks, frequencies, amplitudeRanks,
                                amplitudes, true);
}
