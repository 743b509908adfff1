// Placement of the peak labels as plain data: the label box around each
// marked point, the earlier label winning against a later one it touches,
// the end of the list at the first empty mark, and which labels fit into
// the plot.
#include "PeakLabels.h"

#include "Formathelper.h"

#include <gtest/gtest.h>

#include <vector>

namespace human_charts_labels {

using peak_labels::PeakLabelT;
using peak_labels::PeakMarkPixelT;

// Builds a mark in one expression for the case tables. A negative point or a frequency of 0 makes
// it an empty mark, which ends the list.
PeakMarkPixelT Mark(int point, double frequency, int x, int y, bool emphasis = false) {
    PeakMarkPixelT m;
    m.point = point;
    m.frequency = frequency;
    m.x = x;
    m.y = y;
    m.emphasis = emphasis;
    return m;
}

// Reduces the labels to their states, so a whole case compares at once. In the tables below 0 is
// suppressed, 1 is shown, and 2 is shown after suppressing a later label.
std::vector<int> States(const std::vector<PeakLabelT>& labels) {
    std::vector<int> states;
    for (const PeakLabelT& l : labels)
        states.push_back(l.state);
    return states;
}

TEST(HumanChartsLabels, BoxAndTextPositionFollowThePoint) {
    const auto labels = peak_labels::PlacePeakLabels({Mark(7, 12.5, 100, 80)}, 300, 200);
    ASSERT_EQ(labels.size(), 1u);
    // The frequency line starts 15 left of and 13 above the point, the
    // amplitude line 10 higher; the box holds both lines.
    EXPECT_EQ(labels[0].x, 85);
    // Traced for the point (100, 80): x = 100 - 15 = 85 and y = 80 - 13 = 67. The box starts 10
    // higher at 57 and ends at 85 + 60 = 145 and 57 + 16 = 73.
    EXPECT_EQ(labels[0].y, 67);
    EXPECT_EQ(labels[0].box, (TRect{85, 57, 145, 73}));
    EXPECT_EQ(labels[0].state, peak_labels::labelShown);
    EXPECT_FALSE(labels[0].bold);
    EXPECT_TRUE(labels[0].drawn);
}

TEST(HumanChartsLabels, AnEarlierLabelSuppressesTheLaterOnesItTouches) {
    struct CaseT {
        const char* what;
        std::vector<PeakMarkPixelT> marks;
        std::vector<int> states;
    };
    // Boxes are 60 x 16 pixels, borders included in the test.
    const CaseT cases[] = {
        {"apart", {Mark(1, 10, 100, 100), Mark(2, 20, 200, 100)}, {1, 1}},
        {"right border touches", {Mark(1, 10, 100, 100), Mark(2, 20, 160, 100)}, {2, 0}},
        {"one pixel beyond", {Mark(1, 10, 100, 100), Mark(2, 20, 161, 100)}, {1, 1}},
        {"below, top border touches", {Mark(1, 10, 100, 100), Mark(2, 20, 100, 116)}, {2, 0}},
        {"above, bottom-left corner inside", {Mark(1, 10, 100, 100), Mark(2, 20, 70, 90)}, {2, 0}},
        {"far above", {Mark(1, 10, 100, 100), Mark(2, 20, 100, 60)}, {1, 1}},
        // A suppressed label suppresses nothing: the third only touches the
        // second.
        {"chain", {Mark(1, 10, 100, 100), Mark(2, 20, 150, 100), Mark(3, 30, 200, 100)}, {2, 0, 1}},
        {"one winner, two losers",
         {Mark(1, 10, 100, 100), Mark(2, 20, 110, 100), Mark(3, 30, 90, 105)},
         {2, 0, 0}},
    };
    // A shared border already counts as touching. The mark at x 100 has a box from 85 to 145; a
    // mark at 160 starts at 145 and loses, one at 161 starts at 146 and stays. In the chain the
    // boxes span 85 to 145, 135 to 195 and 185 to 245, so the third meets only the second, which
    // is already out.
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // The plot is large enough for all these marks, so here "drawn" depends on the state
        // alone.
        const auto labels = peak_labels::PlacePeakLabels(c.marks, 1000, 1000);
        EXPECT_EQ(States(labels), c.states);
        for (const PeakLabelT& l : labels) {
            // Winning makes a label bold, so it stands for the ones it pushed out.
            EXPECT_EQ(l.bold, l.state == peak_labels::labelShownWinner);
            EXPECT_EQ(l.drawn, l.state != peak_labels::labelSuppressed);
        }
    }
}

TEST(HumanChartsLabels, TheListEndsAtTheFirstEmptyMark) {
    // The negative point ends the list, so the valid third mark gets no label either.
    const std::vector<PeakMarkPixelT> marks = {Mark(1, 10, 100, 100), Mark(-1, 20, 200, 100),
                                               Mark(3, 30, 300, 100)};
    EXPECT_EQ(peak_labels::PlacePeakLabels(marks, 1000, 1000).size(), 1u);
    // A frequency of 0 ends the list in the same way, even with a valid point.
    const std::vector<PeakMarkPixelT> noFrequency = {Mark(1, 10, 100, 100), Mark(2, 0, 200, 100),
                                                     Mark(3, 30, 300, 100)};
    EXPECT_EQ(peak_labels::PlacePeakLabels(noFrequency, 1000, 1000).size(), 1u);
    std::vector<PeakMarkPixelT> many;
    // The marks are 100 pixels apart and the boxes 60 wide, so none touch. What shortens the
    // result is the limit of 20 labels.
    for (int i = 0; i < 25; ++i)
        many.push_back(Mark(i, 1.0 + i, 100 * i, 500));
    const auto labels = peak_labels::PlacePeakLabels(many, 3000, 1000);
    ASSERT_EQ(labels.size(), 20u);
    // The index counts from 0, so the twentieth label has 19.
    EXPECT_EQ(labels.back().index, 19);
}

TEST(HumanChartsLabels, OnlyLabelsInsideThePlotAreDrawn) {
    struct CaseT {
        int x, y;
        int width, height;
        bool drawn;
    };
    // x = X - 15 must lie in 0 .. width + 30, y = Y - 13 in 0 .. height.
    const CaseT cases[] = {
        {15, 13, 300, 200, true},    {14, 13, 300, 200, false},  {15, 12, 300, 200, false},
        {345, 50, 300, 200, true},   {346, 50, 300, 200, false}, {100, 213, 300, 200, true},
        {100, 214, 300, 200, false}, {100, 50, 300, 0, false},
    };
    // Both ends of each range are included. With width 300, X = 345 gives x = 330 = 300 + 30 and
    // is drawn, while 346 is not. With height 0, Y = 50 gives y = 37, which is outside.
    for (const CaseT& c : cases) {
        // Packs the point into one number for the trace: (345, 50) reads as 345050.
        SCOPED_TRACE(c.x * 1000 + c.y);
        const auto labels = peak_labels::PlacePeakLabels({Mark(1, 5, c.x, c.y)}, c.width, c.height);
        // A label outside the plot stays in the list and is merely not drawn.
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].drawn, c.drawn);
    }
}

TEST(HumanChartsLabels, EmphasisMakesALabelBoldWithoutSuppressingAnything) {
    const auto labels = peak_labels::PlacePeakLabels(
        {Mark(1, 10, 100, 100), Mark(2, 20, 300, 100, true)}, 1000, 1000);
    ASSERT_EQ(labels.size(), 2u);
    // The marks are 200 pixels apart, so no label wins. The bold of the second comes from its
    // emphasis flag alone, and its state stays the ordinary shown one.
    EXPECT_FALSE(labels[0].bold);
    EXPECT_TRUE(labels[1].bold);
    EXPECT_EQ(labels[1].state, peak_labels::labelShown);
}

TEST(HumanChartsLabels, TextsCarryRankAndEngineeringValue) {
    // The expected number comes from the same formatter, so this loop checks only the prefix: the
    // letter, the rank and, for frequencies, the leading blank.
    for (double v : {0.25, 12.5, 999.5, 4321.0, 123456.0}) {
        UnicodeString number;
        DoubleToEngineering(v, number);
        EXPECT_EQ(peak_labels::FrequencyLabelText(3, v), UnicodeString(" f3: ") + number);
        EXPECT_EQ(peak_labels::AmplitudeLabelText(12, v), UnicodeString("A12: ") + number);
    }
    // The one text written out in full: an amplitude of 100000 is shown as a bound, not as digits.
    EXPECT_EQ(peak_labels::AmplitudeLabelText(1, 100000.0).ToUtf8(), "A1: >99999");
}

} // namespace human_charts_labels
