// Cursor read-outs, the statistics table and the placing of the channels'
// value axes beside the chart.
#include "RivloForm.h"

#include "ChartCursor.h"
#include "RivloChannel.h"

namespace {

// Chart margins and the pixel positions of the value axes of channels 1
// to 4 (1 and 2 on the left, 3 and 4 on the right), by channel count.
struct AxisLayoutT {
    int marginLeft, marginRight;
    double positions[4];
};

constexpr AxisLayoutT kAxisLayouts[4] = {
    {40, 15, {0, 0, 0, 0}},
    {80, 15, {-40, 0, 0, 0}},
    {80, 55, {-40, 0, 0, 0}},
    {80, 95, {-40, 0, 0, -40}},
};

} // namespace

void TForm_Rivlo::UpdateCursorReadouts() {
    // While recording the read-outs follow the numeric update rate, or at
    // once after a user action.
    if (CycleCounter != 0 && !CursorChanged)
        return;
    for (int c = 0; c < 2; ++c) {
        ChartCursorT* cursor = Cursors[c].get();
        if (!cursor || !cursor->Tool || !cursor->Tool->Active())
            continue;
        if (cursor->TimeLabel)
            cursor->TimeLabel->SetCaption("t: " + FormatClockTime(cursor->XValue()));
        for (auto& channel : AnalogChannels)
            if (channel)
                channel->UpdateCursorReadout(c);
    }
    if (GroupBox_CursorDiff && GroupBox_CursorDiff->Visible() && Cursors[0] && Cursors[1]) {
        const double d = Cursors[1]->XValue() - Cursors[0]->XValue();
        if (Label_tDiff)
            Label_tDiff->SetCaption("t: " + FormatClockTime(d));
        for (auto& channel : AnalogChannels)
            if (channel)
                channel->UpdateCursorReadout(2);
    }
}

void TForm_Rivlo::UpdateCursors() { UpdateCursorReadouts(); }

void TForm_Rivlo::UpdateStatistics() {
    if (CycleCounter != 0 || !TimeAxis)
        return;
    const double from = TimeAxis->Minimum();
    const double to = TimeAxis->Maximum();
    for (auto& channel : AnalogChannels)
        if (channel)
            channel->UpdateStatistics(from, to);
}

void TForm_Rivlo::ArrangeAxes() {
    const int n = NumChannels;
    if (n >= 1 && n <= 4) {
        const AxisLayoutT& layout = kAxisLayouts[n - 1];
        Chart1->MarginLeft = layout.marginLeft;
        Chart1->MarginRight = layout.marginRight;
        for (int i = 0; i < n && i < static_cast<int>(AnalogChannels.size()); ++i) {
            RivloChannelT* channel = AnalogChannels[i].get();
            if (!channel || !channel->Axis)
                continue;
            channel->Axis->SetPositionUnits(muPixels);
            channel->Axis->SetPositionPercent(layout.positions[i]);
        }
        Chart1->Changed();
    }
    Chart1->Invalidate();
}
