// Marks that keep apart: a box that would meet one drawn before it on the
// chart, of its own series or of another, moves a row down or up, stays
// inside the plot and keeps its arrow to its point.
#include "Chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr TColor kArrow = static_cast<TColor>(0x0000C0);

bool Inside(const TRect& r, const TRect& plot) {
    return r.Left >= plot.Left && r.Right <= plot.Right && r.Top >= plot.Top &&
           r.Bottom <= plot.Bottom;
}

std::string Text(const TRect& r) {
    return "[" + std::to_string(r.Left) + "," + std::to_string(r.Top) + " - " +
           std::to_string(r.Right) + "," + std::to_string(r.Bottom) + "]";
}

struct PointT {
    int series; // 0 or 1, the second drawn after the first
    double x, y;
    const char* text;
    // Where the mark goes against its place above the point: 0 stays,
    // 1 a row down, -1 a row up.
    int moves;
};

struct CaseT {
    const char* name;
    int arrowLength;
    std::vector<PointT> points;
};

void PrintTo(const CaseT& c, std::ostream* os) {
    *os << c.name;
}

class MarksKeptApartTest : public ::testing::TestWithParam<CaseT> {
protected:
    MarksKeptApartTest() : chart(nullptr), first(nullptr), second(nullptr) {
        chart.SetBounds(0, 0, 600, 300);
        chart.BottomAxis()->SetMinMax(0, 100);
        chart.LeftAxis()->SetMinMax(0, 10);
        for (TFastLineSeries* s : {&first, &second}) {
            s->SetParentChart(&chart);
            s->LinePen.Visible = false;
            TSeriesMarks* marks = s->Marks();
            marks->Visible = true;
            marks->Arrow.Color = kArrow;
            marks->ArrowLength = GetParam().arrowLength;
        }
        for (const PointT& p : GetParam().points) {
            TFastLineSeries& s = p.series == 0 ? first : second;
            indices.push_back(s.AddXY(p.x, p.y, p.text));
        }
    }
    TChartSeries& SeriesOf(std::size_t k) {
        return GetParam().points[k].series == 0 ? static_cast<TChartSeries&>(first) : second;
    }
    std::vector<TRect> Boxes() {
        std::vector<TRect> boxes;
        for (std::size_t k = 0; k < indices.size(); ++k)
            boxes.push_back(SeriesOf(k).Marks()->Positions(indices[k]));
        return boxes;
    }
    void KeepApart(bool on) {
        first.Marks()->KeepApart = on;
        second.Marks()->KeepApart = on;
    }
    std::unique_ptr<TBitmap> Draw() { return chart.TeeCreateBitmap(clWhite, TRect{}); }

    TChart chart;
    TFastLineSeries first, second;
    std::vector<int> indices;
};

TEST_P(MarksKeptApartTest, NoTwoBoxesMeetAndEachStaysInsideAtItsPoint) {
    const CaseT& c = GetParam();
    KeepApart(false);
    Draw();
    const std::vector<TRect> above = Boxes();
    KeepApart(true);
    auto picture = Draw();
    const std::vector<TRect> boxes = Boxes();
    const TRect plot = chart.ChartRect();
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        SCOPED_TRACE(testing::Message() << c.points[k].text << " " << Text(boxes[k]));
        const TRect& r = boxes[k];
        ASSERT_FALSE(r.IsEmpty());
        EXPECT_TRUE(Inside(r, plot)) << Text(plot);
        // Only rows change: same size, same x.
        EXPECT_EQ(r.Left, above[k].Left);
        EXPECT_EQ(r.Width(), above[k].Width());
        EXPECT_EQ(r.Height(), above[k].Height());
        switch (c.points[k].moves) {
        case 0:
            EXPECT_EQ(r, above[k]);
            break;
        case 1:
            EXPECT_GT(r.Top, above[k].Top);
            break;
        default:
            EXPECT_LT(r.Top, above[k].Top);
        }
        // Still above its point, the arrow running up to the box (where no
        // later box stands over it).
        const int px = SeriesOf(k).CalcXPos(indices[k]);
        const int py = SeriesOf(k).CalcYPos(indices[k]);
        EXPECT_LT(r.Bottom, py);
        for (const int y : {r.Bottom + 1, (r.Bottom + py) / 2, py - 2}) {
            const bool covered = std::any_of(boxes.begin(), boxes.end(), [&](const TRect& b) {
                return px >= b.Left && px < b.Right && y >= b.Top && y < b.Bottom;
            });
            if (!covered) {
                EXPECT_EQ(picture->Pixel(px, y), kArrow) << y;
            }
        }
        for (std::size_t j = k + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(MarksMeet(r, boxes[j]))
                << "meets " << c.points[j].text << " " << Text(boxes[j]);
    }
    // A second drawing starts afresh: the boxes of the first are no
    // obstacles to themselves.
    Draw();
    EXPECT_EQ(Boxes(), boxes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarksKeptApartTest,
    ::testing::Values(
        // A range's mark and a note's a little later, on two series.
        CaseT{"TwoSeriesNearlyTheSameX",
              100,
              {{0, 50.0, 1.0, "Ausgeblendeter Bereich", 0}, {1, 52.0, 1.0, "Notiz", 1}}},
        // Three of one series in a row, and one of the other far from them.
        CaseT{"ThreeOfOneSeriesStacked",
              100,
              {{0, 40.0, 1.0, "erste Notiz", 0},
               {0, 41.0, 1.0, "zweite Notiz", 1},
               {0, 42.0, 1.0, "dritte Notiz", 1},
               {1, 90.0, 1.0, "weit weg", 0}}},
        // Short arrows near the plot's bottom: no room down above the point,
        // so the later one goes up.
        CaseT{"NoRoomDownGoesUp",
              6,
              {{0, 50.0, 2.0, "Ausgeblendeter Bereich", 0}, {1, 51.0, 2.0, "Notiz", -1}}},
        // Apart already: nothing moves.
        CaseT{"ApartAlready", 100, {{0, 10.0, 1.0, "links", 0}, {1, 90.0, 1.0, "rechts", 0}}}),
    [](const testing::TestParamInfo<CaseT>& info) { return std::string(info.param.name); });

// A mark at a custom place (an instrument's own label) is an obstacle too;
// itself it stays where it was put.
TEST(MarksKeptApart, AMarkAtItsOwnPlaceStaysAndOthersGiveWay) {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 600, 300);
    chart.BottomAxis()->SetMinMax(0, 100);
    chart.LeftAxis()->SetMinMax(0, 10);
    TFastLineSeries tags(nullptr), notes(nullptr);
    for (TFastLineSeries* s : {&tags, &notes}) {
        s->SetParentChart(&chart);
        s->Marks()->Visible = true;
        s->Marks()->KeepApart = true;
        s->Marks()->ArrowLength = 100;
    }
    notes.AddXY(50, 1, "Notiz");
    chart.TeeCreateBitmap(clWhite, TRect{});
    const TRect free = notes.Marks()->Positions(0);
    ASSERT_FALSE(free.IsEmpty());

    tags.AddXY(50, 1, "Marke");
    TMarksItem& item = tags.Marks()->Item(0);
    item.Custom = true;
    item.Bounds = TRect{free.Left - 5, free.Top - 2, free.Left + 40, free.Top + 8};
    item.ArrowFrom = TPoint{free.Left, chart.ChartRect().Bottom};
    item.ArrowTo = TPoint{free.Left, free.Top + 8};
    chart.TeeCreateBitmap(clWhite, TRect{});
    EXPECT_EQ(tags.Marks()->Positions(0), item.Bounds);
    const TRect moved = notes.Marks()->Positions(0);
    EXPECT_FALSE(MarksMeet(moved, item.Bounds)) << Text(moved);
    EXPECT_EQ(moved.Top, item.Bounds.Bottom + 1);
}

} // namespace
