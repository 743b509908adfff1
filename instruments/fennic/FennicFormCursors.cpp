// Analyzer window: the two measuring cursors, their page and spinners. The
// readout texts are written by UpdateCursorReadouts and the channels.
#include "FennicForm.h"

#include "FennicChannel.h"

#include <algorithm>
#include <optional>

namespace {

// The cursor an event's sender stands for (its Tag); -1 for none.
int CursorIndexOf(TObject* sender) {
    // A null sender, or one that is no TComponent, makes the cast yield null and ends in -1. The
    // Tag is range-checked because callers use the result directly as an index into Cursors.
    auto* component = dynamic_cast<TComponent*>(sender);
    if (!component || component->Tag < 0 || component->Tag > 1)
        return -1;
    return static_cast<int>(component->Tag);
}

} // namespace

// Switches one cursor on or off. The sender only tells which cursor is meant; the state is read
// from that cursor's own check box, and tool, spinner, labels and the difference box follow it.
void TForm_Fennic::CheckBox_Cursor_ActiveClick(TObject* Sender) {
    const int index = CursorIndexOf(Sender);
    if (index < 0)
        return;
    CursorT& cursor = Cursors[static_cast<std::size_t>(index)];
    // A cursor without a check box counts as switched off.
    cursor.Active = cursor.ActiveBox && cursor.ActiveBox->Checked();
    if (cursor.Tool)
        cursor.Tool->SetActive(cursor.Active);
    if (cursor.Spinner)
        cursor.Spinner->SetVisible(cursor.Active);
    // Asks the tool rather than the check box, so a cursor without a tool takes the else branch
    // and shows dashes even when its box is ticked.
    if (cursor.Tool && cursor.Tool->Active()) {
        if (cursor.FreqLabel)
            cursor.FreqLabel->Font().Color = clBlack;
        for (int i = 0; i < 4; ++i)
            if (FennicChannel* channel = GetChannel(i))
                channel->ColorCursorLabel(index);
        UpdateCursorReadouts();
    } else {
        if (cursor.FreqLabel) {
            cursor.FreqLabel->Font().Color = clGray;
            cursor.FreqLabel->SetCaption(GetAxisSymbol() + ": -- " + GetAxisUnit());
        }
        for (int i = 0; i < 4; ++i)
            if (FennicChannel* channel = GetChannel(i))
                channel->ClearCursorLabel(index);
    }
    // A difference needs two positions, so the box is shown only while both cursors are on. Tested
    // after this cursor's new state is stored.
    if (GroupBox_CursorDiff)
        GroupBox_CursorDiff->SetVisible(Cursors[0].Active && Cursors[1].Active);
    // Runs after switching on as well as off. Index 2 lies beyond the two cursors, 0 and 1, so
    // neither branch above has coloured it.
    for (int i = 0; i < 4; ++i)
        if (FennicChannel* channel = GetChannel(i))
            channel->ColorCursorLabel(2);
}

void TForm_Fennic::GroupBox_CursorClick(TObject* Sender) {
    const int index = CursorIndexOf(Sender);
    if (index < 0)
        return;
    // The check box runs the switching handler when its state changes.
    if (TCheckBox* box = Cursors[static_cast<std::size_t>(index)].ActiveBox)
        box->SetChecked(!box->Checked());
}

// Receives a drag from the chart, holds the position inside the bottom axis, writes it back to the
// tool and then hands over to the one-argument overload for readouts and page.
void TForm_Fennic::ChartTool_CursorChange(TCursorTool* Sender, int /*x*/, int /*y*/, double XValue,
                                          double /*YValue*/, TChartSeries* /*Series*/,
                                          int /*ValueIndex*/) {
    const int index = CursorIndexOf(Sender);
    if (index < 0)
        return;
    // The cursor moves only inside the plot: dragged past an edge it stops
    // there instead of leaving the axis and being re-centred.
    if (Chart1) {
        TChartAxis* axis = Chart1->BottomAxis();
        // std::clamp requires its lower bound not to exceed the upper, hence the sorting of the
        // two axis ends. With an axis from 0 to 1000, a drag to 1200 stops at 1000.
        XValue = std::clamp(XValue, std::min(axis->Minimum(), axis->Maximum()),
                            std::max(axis->Minimum(), axis->Maximum()));
    }
    if (TCursorTool* tool = Cursors[static_cast<std::size_t>(index)].Tool)
        tool->SetXValue(XValue);
    ChartTool_CursorChange(static_cast<TObject*>(Sender));
}

void TForm_Fennic::ChartTool_CursorChange(TObject* Sender) {
    const int index = CursorIndexOf(Sender);
    if (index < 0 || !Cursors[static_cast<std::size_t>(index)].Tool)
        return;
    // The readouts follow every move of a cursor that has a tool; QuietCursorMove and the check
    // box below only hold back the opening of the cursor page.
    UpdateCursorReadouts();
    if (QuietCursorMove || !CheckBox_ShowCursorTab || !CheckBox_ShowCursorTab->Checked())
        return;
    if (!Expanded)
        ExpandView();
    if (PageControl_Settings && TabSheet_Cursor)
        PageControl_Settings->SetActivePage(TabSheet_Cursor);
}

namespace {

// The next line of the amplitude series beside c: above c, or below it
// when below is set; the first and the last point never count.
std::optional<double> NeighbourLine(const TChartSeries* series, double c, bool below) {
    if (!series)
        return std::nullopt;
    const std::vector<double>& x = series->XValues()->Values();
    // Kept signed so that count - 1 becomes -1 for an empty series and the range test below fails
    // instead of wrapping round.
    const int count = static_cast<int>(x.size());
    // The first point at or beyond c, in series order.
    const auto it =
        std::find_if(x.begin(), x.end(), [c, below](double v) { return below ? v >= c : v > c; });
    // With x = 0, 10, 20, 30, 40 and c = 20, the search upward finds 30 at index 3. Downward it
    // stops at 20, index 2, and k = 1 gives 10. Excluding c itself lets a cursor already on a line
    // move on. From 30 upward k = 4 is the last point, so there is no result.
    const int j = static_cast<int>(it - x.begin());
    const int k = below ? j - 1 : j;
    if (k >= 1 && k < count - 1)
        return x[static_cast<std::size_t>(k)];
    return std::nullopt;
}

} // namespace

// Steps a cursor to the nearest neighbouring line of any shown channel.
static void StepCursor(TForm_Fennic& window, TObject* sender, bool below) {
    const int index = CursorIndexOf(sender);
    if (index < 0 || !window.Chart1)
        return;
    TCursorTool* tool = window.Cursors[static_cast<std::size_t>(index)].Tool;
    if (!tool)
        return;
    TChartAxis* axis = window.Chart1->BottomAxis();
    // Only the starting point of the search is clamped; the tool itself stays put unless a target
    // is found.
    const double c = std::clamp(tool->XValue(), std::min(axis->Minimum(), axis->Maximum()),
                                std::max(axis->Minimum(), axis->Maximum()));
    std::optional<double> target;
    for (int i = 0; i < window.NumChannels; ++i) {
        FennicChannel* channel = window.GetChannel(i);
        if (!channel)
            continue;
        const std::optional<double> line = NeighbourLine(channel->SpectrumSeries, c, below);
        // Keeps the candidate closest to c over the channels: the smallest when stepping up, the
        // largest when stepping down. Lines at 60 and 55 above a cursor at 50 give 55.
        if (line && (!target || (below ? *line > *target : *line < *target)))
            target = line;
    }
    if (target)
        tool->SetXValue(*target);
    window.UpdateCursorReadouts();
}

void TForm_Fennic::VrSpinner_CursorDownClick(TObject* Sender) {
    // The spinner's down event leads to a higher x value and its up event to a lower one.
    StepCursor(*this, Sender, false);
}

void TForm_Fennic::VrSpinner_CursorUpClick(TObject* Sender) {
    StepCursor(*this, Sender, true);
}

// May run again: spinners are created only where missing and handlers set only where empty. Of the
// Cursors entries only Spinner is filled here; the handlers also need Tool and ActiveBox.
void TForm_Fennic::BindCursorHandlers() {
    TGroupBox* groups[2] = {GroupBox_Cursor1, GroupBox_Cursor2};
    TCheckBox* boxes[2] = {CheckBox_Cursor1_Active, CheckBox_Cursor2_Active};
    TCursorTool* tools[2] = {ChartTool_Cursor1, ChartTool_Cursor2};
    TVrSpinner** spinners[2] = {&VrSpinner_Cursor1, &VrSpinner_Cursor2};
    const char* names[2] = {"VrSpinner_Cursor1", "VrSpinner_Cursor2"};
    for (std::size_t c = 0; c < 2; ++c) {
        // Refers to the form's own member, so the control created below is stored there as well.
        TVrSpinner*& spinner = *spinners[c];
        if (!spinner && groups[c]) {
            spinner = PlaceControl<TVrSpinner>(this, groups[c], names[c], 100, 14, 40, 20);
            spinner->Orientation = voHorizontal;
            // Stays hidden until CheckBox_Cursor_ActiveClick switches the cursor on.
            spinner->SetVisible(false);
        }
        if (spinner) {
            // CursorIndexOf finds the cursor through this Tag, so it is set for an already
            // existing spinner too.
            spinner->Tag = static_cast<std::intptr_t>(c);
            if (!spinner->OnDownClick)
                spinner->OnDownClick = [this](TObject* s) { VrSpinner_CursorDownClick(s); };
            if (!spinner->OnUpClick)
                spinner->OnUpClick = [this](TObject* s) { VrSpinner_CursorUpClick(s); };
        }
        Cursors[c].Spinner = spinner;
        if (boxes[c] && !boxes[c]->OnClick)
            boxes[c]->OnClick = [this](TObject* s) { CheckBox_Cursor_ActiveClick(s); };
        if (groups[c] && !groups[c]->OnClick)
            groups[c]->OnClick = [this](TObject* s) { GroupBox_CursorClick(s); };
        if (tools[c])
            tools[c]->Style = cssVertical;
        if (tools[c] && !tools[c]->OnChange)
            tools[c]->OnChange = [this](TCursorTool* s, int x, int y, double xv, double yv,
                                        TChartSeries* series, int index) {
                ChartTool_CursorChange(s, x, y, xv, yv, series, index);
            };
    }
}
