/*
 * Works out which peak labels fit on a chart and writes them. DrawPeakLabels hands the marks to
 * PlacePeakLabels, which builds a box for each leading valid mark, lets earlier boxes suppress
 * later ones they touch, and only then settles bold and drawn from the final states. A label's
 * index leads back to its mark and to the rank and value lists, which run parallel to the marks.
 * No state is kept between calls.
 */
#include "PeakLabels.h"

#include "Chart.h"
#include "Formathelper.h"

#include <string>

namespace peak_labels {

namespace {

// Box of a label around the point: the frequency line starts 15 pixels left
// of the point and 13 above it, the amplitude line one step higher.
TRect LabelBox(int x, int y) {
    TRect box;
    // A point at (100, 50) gives a box from 85 to 145 across and 27 to 43 down; the amplitude line
    // starts at 27, the frequency line at 37.
    box.Left = x - 15;
    box.Right = box.Left + 60;
    box.Top = y - 13 - LabelLineStep;
    box.Bottom = box.Top + LabelLineStep + 6;
    return box;
}

// Testing the four corners is enough only because LabelBox makes all boxes the same size. With
// differing sizes, two boxes could cross, or one could enclose the other, without a corner of
// other lying in winner.
bool TouchesBox(const TRect& winner, const TRect& other) {
    return BoxContains(winner, other.Left, other.Top) ||
           BoxContains(winner, other.Right, other.Bottom) ||
           BoxContains(winner, other.Left, other.Bottom) ||
           BoxContains(winner, other.Right, other.Top);
}

UnicodeString RankedText(const char* head, int rank, double value) {
    UnicodeString number;
    DoubleToEngineering(value, number);
    return UnicodeString(head) + UnicodeString(std::to_string(rank).c_str()) + ": " + number;
}

} // namespace

bool BoxContains(const TRect& box, int x, int y) {
    return x >= box.Left && x <= box.Right && y >= box.Top && y <= box.Bottom;
}

std::vector<PeakLabelT> PlacePeakLabels(const std::vector<PeakMarkPixelT>& marks, int plotWidth,
                                        int plotHeight) {
    std::vector<PeakLabelT> labels;
    for (std::size_t k = 0; k < marks.size() && k < static_cast<std::size_t>(MaxPeakLabels); ++k) {
        const PeakMarkPixelT& m = marks[k];
        // Written as a negation so that a NaN frequency ends the list too. Stopping here instead
        // of skipping keeps a label's place in labels equal to its index.
        if (m.point < 0 || !(m.frequency > 0))
            break;
        PeakLabelT label;
        label.index = static_cast<int>(k);
        label.box = LabelBox(m.x, m.y);
        label.x = m.x - 15;
        label.y = m.y - 13;
        labels.push_back(label);
    }
    // An earlier label always wins; a suppressed one suppresses nothing.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i].state == labelSuppressed)
            continue;
        // With points at x = 100, 150 and 200 on one height, the boxes span 85-145, 135-195 and
        // 185-245. The first suppresses the second, and the third stays shown although it touches
        // the second.
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            if (labels[j].state == labelSuppressed || !TouchesBox(labels[i].box, labels[j].box))
                continue;
            labels[j].state = labelSuppressed;
            labels[i].state = labelShownWinner;
        }
    }
    const bool room = plotHeight > 0 && plotWidth + 30 > 0;
    // This pass needs the final states, because a label becomes a winner only when a later one is
    // tested against it.
    for (PeakLabelT& label : labels) {
        label.bold = marks[static_cast<std::size_t>(label.index)].emphasis ||
                     label.state == labelShownWinner;
        // The limits apply to the start of the frequency line, not to the whole box, so text may
        // begin up to 30 pixels right of the plot width.
        label.drawn = room && label.state != labelSuppressed && label.x >= 0 &&
                      label.x <= plotWidth + 30 && label.y >= 0 && label.y <= plotHeight;
    }
    return labels;
}

UnicodeString FrequencyLabelText(int rank, double frequency) {
    return RankedText(" f", rank, frequency);
}

UnicodeString AmplitudeLabelText(int rank, double amplitude) {
    return RankedText("A", rank, amplitude);
}

void DrawPeakLabels(TChart& chart, const TChartSeries& series,
                    const std::vector<PeakMarkPixelT>& marks, const PeakIntsT& frequencyRanks,
                    const PeakFloatsT& frequencies, const PeakIntsT& amplitudeRanks,
                    const PeakFloatsT& amplitudes, bool alignLeft) {
    TCanvas& canvas = *chart.Canvas();
    // Labels are written over the plot, not on boxes of the series' brush.
    const TBrushStyle brushStyle = canvas.Brush.Style;
    canvas.Brush.Style = bsClear;
    for (const PeakLabelT& label :
         PlacePeakLabels(marks, chart.ChartWidth(), chart.ChartHeight())) {
        canvas.Font.Color = series.SeriesColor();
        // The style is set outright for each label, so that bold does not carry over to the next
        // one.
        canvas.Font.Style = label.bold ? TFontStyles() << fsBold : TFontStyles();
        if (!label.drawn)
            continue;
        // The rank and value lists are read at the mark's position, so each must reach as far as
        // the labels drawn.
        const auto k = static_cast<std::size_t>(label.index);
        if (alignLeft)
            canvas.TextAlign = TA_LEFT;
        canvas.TextOut(label.x, label.y, FrequencyLabelText(frequencyRanks[k], frequencies[k]));
        canvas.TextOut(label.x, label.y - LabelLineStep,
                       AmplitudeLabelText(amplitudeRanks[k], amplitudes[k]));
    }
    canvas.Brush.Style = brushStyle;
    chart.UnClipCanvas();
}

} // namespace peak_labels
