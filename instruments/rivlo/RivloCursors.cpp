// Cursor read-outs, the statistics table and the placing of the channels'
// value axes beside the chart.
#include "RivloForm.h"

#include "ChartCursor.h"
#include "Graphics.h"
#include "RivloChannel.h"

#include <algorithm>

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

// Pixels between the time axes' last label and the window's edge.
constexpr int kLabelEdgeGap = 4;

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

void TForm_Rivlo::UpdateCursors() {
    UpdateCursorReadouts();
}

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
        // The time axes' last labels stand centred on the plot's right end;
        // a margin narrower than half of one puts it at the window's edge.
        int halfLabel = 0;
        for (TChartAxis* axis : {TimeAxis, ClockAxis})
            if (axis != nullptr)
                halfLabel = std::max(
                    halfLabel, TextMeasurer::Instance().TextWidth(axis->LabelsFont(), "00:00:00") / 2);
        Chart1->MarginRight = std::max(layout.marginRight, halfLabel + kLabelEdgeGap);
        for (int i = 0; i < n && i < static_cast<int>(AnalogChannels.size()); ++i) {
            RivloChannelT* channel = AnalogChannels[i].get();
            if (!channel || !channel->Axis)
                continue;
            channel->Axis->SetPositionUnits(muPixels);
            channel->Axis->SetPositionPercent(layout.positions[i]);
        }
        Chart1->Changed();
    }
    KeepTimeLabelsAboveAxisButtons();
    Chart1->Invalidate();
}

void TForm_Rivlo::KeepTimeLabelsAboveAxisButtons() {
    // The channels' lower zoom buttons and unit labels stand at a fixed
    // distance from the chart's bottom, beside the plot's lower corners: the
    // plot ends high enough that its lowest value labels and the time labels
    // below it stay clear of them.
    constexpr int kMinMarginBottom = 10;
    constexpr int kGap = 2;
    if (TimeAxis == nullptr || AnalogChannels.empty() || !AnalogChannels[0])
        return;
    const int buttonTop = AnalogChannels[0]->LowerButtonTop();
    Chart1->EnsureLayout();
    // The time axis' own zoom buttons stand below its labels.
    const int timeButtons = VrBButton_tZoomOut ? VrBButton_tZoomOut->Height() : 0;
    const int labelsBottom = TimeAxis->PosLabels() + TimeAxis->LabelsHeight() + timeButtons;
    const int margin =
        std::max(kMinMarginBottom, Chart1->MarginBottom + labelsBottom - (buttonTop - kGap));
    if (margin != Chart1->MarginBottom) {
        Chart1->MarginBottom = margin;
        Chart1->Changed();
    }
}
