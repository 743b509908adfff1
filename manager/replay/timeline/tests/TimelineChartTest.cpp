// The timeline chart: rows from the recorded channels, the row axis, the
// amplitude envelopes drawn from the amplitude summaries, their scaling and
// the chart as a picture.
#include "TimelineRig.h"

#include "HVKRecords.h"
#include "ScrollBars.h"
#include "Timehelper.h"
#include "VAZInput.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace timelinetest;

namespace {

// A window with rows made by hand: the chart shows 0 to 100 s, the data
// range is the same, each row has its own events and amplitude summary.
class TimelineEnvelopeTest : public TimelineRigT {
protected:
    void SetUp() override {
        TimelineRigT::SetUp();
        chart()->SetAlign(alNone);
        chart()->SetBounds(0, 0, 600, 300);
        chart()->BottomAxis()->SetMinMax(0, 100 / Day);
        window->timeDataRange.set_minmax(0, 100 / Day);
        chart()->LeftAxis()->SetMinMax(-2.5, -0.5);
        chart()->EnsureLayout();
    }
    TChart* chart() { return window->Chart_TimeLine; }

    // A summary of one array with one level per second from 0 s.
    static AmplitudeArrayT PerSecond(const std::vector<std::uint8_t>& levels) {
        return AmplitudeArrayT(0, 8000, levels.data(), levels.size());
    }
    SeriesDataT* AddRow(std::vector<StreamHistoryEventT> events,
                        std::vector<AmplitudeArrayT> summary) {
        histories.push_back(std::move(events));
        summaries.push_back(std::move(summary));
        auto row = std::make_unique<SeriesDataT>();
        row->rowValue = -static_cast<double>(window->rows.size() + 1);
        row->history = &histories.back();
        row->amplitudes = &summaries.back();
        row->series = new TFastLineSeries(chart());
        row->series->SetParentChart(chart());
        window->rows.push_back(std::move(row));
        return window->rows.back().get();
    }
    // The runs of non-null points of a row series as [first x, last x] in seconds.
    static std::vector<std::pair<double, double>> Segments(const TChartSeries* s) {
        std::vector<std::pair<double, double>> out;
        bool in = false;
        for (int i = 0; i < s->Count(); ++i) {
            if (s->IsNull(i)) {
                in = false;
                continue;
            }
            if (!in)
                out.push_back({s->XValue(i) * Day, s->XValue(i) * Day});
            out.back().second = s->XValue(i) * Day;
            in = true;
        }
        return out;
    }
    // Largest distance of a point from the row line within [from, to] seconds.
    static double Reach(const SeriesDataT* row, double from, double to) {
        double r = 0;
        for (int i = 0; i < row->series->Count(); ++i) {
            const double x = row->series->XValue(i) * Day;
            if (!row->series->IsNull(i) && x >= from && x <= to)
                r = std::max(r, std::fabs(row->series->YValue(i) - row->rowValue));
        }
        return r;
    }

    std::deque<std::vector<StreamHistoryEventT>> histories;
    std::deque<std::vector<AmplitudeArrayT>> summaries;
};

// Front ends that have replay devices, so every channel gets an input.
KitOptionsT Mapped() {
    KitOptionsT o;
    o.productIds = {2};
    o.cycles = 8;
    return o;
}

std::vector<std::uint8_t> Levels(std::size_t n, std::uint8_t level) {
    return std::vector<std::uint8_t>(n, level);
}

} // namespace

TEST_F(TimelineEnvelopeTest, SegmentsFollowTheHistoryAndStrokesTheSummary) {
    std::vector<std::uint8_t> levels = Levels(100, 60);
    levels[15] = 120; // 15 s to 16 s, inside the first segment
    levels[70] = 90;  // inside the open second segment
    SeriesDataT* row = AddRow({{10, 0}, {20, 1}, {30, 0}}, {PerSecond(levels)});
    window->DrawChannelEnvelopes();

    // Start 10 s, end 20 s, start 30 s: two segments, the second to the
    // view's right edge; one column per pixel (two points each).
    const auto segments = Segments(row->series);
    ASSERT_EQ(segments.size(), 2u);
    const double pixel = 100.0 / chart()->ChartWidth();
    EXPECT_NEAR(segments[0].first, 10, pixel);
    EXPECT_NEAR(segments[0].second, 20, pixel);
    EXPECT_NEAR(segments[1].first, 30, pixel);
    EXPECT_NEAR(segments[1].second, 100, pixel);
    EXPECT_NEAR(row->series->Count(), 2 * (0.8 * chart()->ChartWidth()) + 4, 8);

    // Automatic maximising: the strongest column in view reaches 0.3 rows;
    // other columns in proportion to their decoded amplitude.
    EXPECT_NEAR(Reach(row, 0, 100), window->amplitudeTarget, 1e-9);
    const double unit = window->amplitudeTarget / u8_amplitude_to_u32(120);
    EXPECT_DOUBLE_EQ(row->scale, unit);
    EXPECT_NEAR(Reach(row, 40, 60), unit * u8_amplitude_to_u32(60), 1e-9);
    EXPECT_NEAR(Reach(row, 69.9, 71.1), unit * u8_amplitude_to_u32(90), 1e-9);

    // Zoomed into the first segment the strongest column there decides, and
    // the surplus points of the wider drawing are gone.
    const int before = row->series->Count();
    chart()->BottomAxis()->SetMinMax(12 / Day, 14 / Day);
    window->DrawChannelEnvelopes();
    EXPECT_NE(row->series->Count(), before);
    EXPECT_DOUBLE_EQ(row->scale, window->amplitudeTarget / u8_amplitude_to_u32(60));
    EXPECT_EQ(Segments(row->series).size(), 1u);
    // A view with no data of the row draws nothing at all.
    chart()->BottomAxis()->SetMinMax(21 / Day, 29 / Day);
    window->DrawChannelEnvelopes();
    EXPECT_EQ(row->series->Count(), 0); // the surplus of the last drawing is deleted
}

TEST_F(TimelineEnvelopeTest, ScalingMenuCapAndRowsWithoutSummary) {
    SeriesDataT* strong = AddRow({{0, 0}}, {PerSecond(Levels(100, 200))});
    SeriesDataT* bare = AddRow({{0, 0}, {50, 1}}, {});
    window->DrawChannelEnvelopes();
    // No summary: code 255 over the segments, scaled to the target height.
    EXPECT_NEAR(Reach(bare, 0, 50), window->amplitudeTarget, 1e-9);

    // Unticking keeps the drawing; "full range" scales to code 255 ...
    const double shown = Reach(strong, 0, 100);
    window->MenuItem_Graph_Automaximize->Click();
    EXPECT_FALSE(window->MenuItem_Graph_Automaximize->Checked());
    EXPECT_TRUE(window->MenuItem_Graph_Maximize->Enabled);
    EXPECT_TRUE(window->MenuItem_Graph_Normalize->Enabled);
    EXPECT_DOUBLE_EQ(Reach(strong, 0, 100), shown);
    window->MenuItem_Graph_Normalize->Click();
    EXPECT_NEAR(Reach(strong, 0, 100),
                window->amplitudeTarget * u8_amplitude_to_u32(200) / 4294967295.0, 1e-9);

    // ... a row scaled far up is capped at 0.9 rows, and "maximise in view"
    // brings it back to 0.3.
    strong->scale = 1.0;
    window->DrawChannelEnvelopes();
    EXPECT_NEAR(Reach(strong, 0, 100), window->amplitudeCap, 1e-9);
    window->MenuItem_Graph_Maximize->Click();
    EXPECT_NEAR(Reach(strong, 0, 100), window->amplitudeTarget, 1e-9);

    window->MenuItem_Graph_Automaximize->Click();
    EXPECT_TRUE(window->MenuItem_Graph_Automaximize->Checked());
    EXPECT_FALSE(window->MenuItem_Graph_Maximize->Enabled);

    // A chart not shown yet draws nothing.
    chart()->SetBounds(0, 0, 0, 0);
    chart()->EnsureLayout();
    strong->series->Clear();
    window->DrawChannelEnvelopes();
    EXPECT_EQ(strong->series->Count(), 0);
}

TEST_F(TimelineEnvelopeTest, MaxAmplitudeCodeOverSpans) {
    std::vector<std::uint8_t> levels = {10, 20, 30, 40};
    const std::vector<AmplitudeArrayT> summary = {PerSecond(levels)};
    struct Case {
        double from, to;
        int code;
    } cases[] = {
        {0.0, 1.0, 10},   // the first second only
        {0.5, 2.5, 30},   // entries starting before the end count
        {1.0, 2.0, 20},   // an entry ending at the start is passed over
        {3.5, 3.9, 40},
        {4.0, 9.0, 255},  // past the summary's end
    };
    for (const Case& c : cases)
        EXPECT_EQ(window->MaxAmplitudeCode(c.from / Day, c.to / Day, summary), c.code)
            << c.from << " to " << c.to;
    EXPECT_EQ(window->MaxAmplitudeCode(0, 1 / Day, {}), 255);
}

// Rows from an opened recording: one per channel with an input and history.
TEST_F(TimelineRigT, RowsFromTheRecordingWithLabelsAndRowAxis) {
    KitOptionsT o;
    o.frontEnds = 2;
    o.cycles = 8;
    o.productIds = {2, 3};
    o.descriptions = {"Lager links", "", "Lager rechts", "Motor"};
    window->OpenFile(UnicodeString(Record(o)));
    ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused) << Message();
    HVKInStreamerT* reader = window->GetStreamer();
    ASSERT_EQ(reader->GetChannels().size(), 4u);

    // One channel unmapped: three rows at -1, -2, -3, axis -3.5 to -0.5.
    HVKChannelT* unmapped = reader->GetChannels()[3].get();
    reader->SetInputForChannel(unmapped, nullptr);
    EXPECT_TRUE(window->BuildRows());
    ASSERT_EQ(window->rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(window->rows[i]->rowValue, -1.0 - static_cast<double>(i));
        EXPECT_EQ(window->rows[i]->channel, reader->GetChannels()[i].get());
        EXPECT_EQ(window->rows[i]->series->ParentChart(), window->Chart_TimeLine);
    }
    EXPECT_DOUBLE_EQ(window->Chart_TimeLine->LeftAxis()->Minimum(), -3.5);
    EXPECT_DOUBLE_EQ(window->Chart_TimeLine->LeftAxis()->Maximum(), -0.5);
    EXPECT_DOUBLE_EQ(window->ChartTool_Arrows_y->ScrollPercent, 33);

    // Labels: the description, else the channel ID.
    TAxisItems& items = window->Chart_TimeLine->LeftAxis()->Items();
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items.Item(0).Text.ToUtf8(), "Lager links");
    EXPECT_EQ(items.Item(1).Text.ToUtf8(), window->rows[1]->input->GetChannelID().ToUtf8());
    EXPECT_FALSE(window->rows[1]->label.IsEmpty());
    EXPECT_EQ(items.Item(2).Value, -3.0);

    // A channel without history gets no row; no row at all: axis [0, 1].
    reader->history.channelEvents[reader->GetChannels()[0].get()].clear();
    window->BuildRows();
    EXPECT_EQ(window->rows.size(), 2u);
    for (const auto& ch : reader->GetChannels())
        reader->SetInputForChannel(ch.get(), nullptr);
    EXPECT_FALSE(window->BuildRows());
    EXPECT_TRUE(window->rows.empty());
    EXPECT_DOUBLE_EQ(window->Chart_TimeLine->LeftAxis()->Minimum(), 0.0);
    EXPECT_DOUBLE_EQ(window->Chart_TimeLine->LeftAxis()->Maximum(), 1.0);
    EXPECT_EQ(window->Chart_TimeLine->SeriesCount(), 2); // labels and marks only
}

// A plot too low for all rows shows the first ones; the labels of the rows
// scrolled out of view are not drawn below the plot over the time labels,
// and the row bar brings them into view.
TEST_F(TimelineRigT, RowsOutOfViewLeaveNoLabelBelowThePlotAndTheRowBarReachesThem) {
    KitOptionsT o;
    o.frontEnds = 2;
    o.cycles = 8;
    o.productIds = {2, 3};
    o.descriptions = {"Q Lager", "Q Gehäuse", "R Lager", "R Gehäuse"};
    window->OpenFile(UnicodeString(Record(o)));
    ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused) << Message();
    TChart* chart = window->Chart_TimeLine;
    chart->SetAlign(alNone);
    // A plot 45 pixels high: room for three rows of 14 pixels.
    chart->SetBounds(0, 0, 500, 200);
    chart->EnsureLayout();
    chart->SetBounds(0, 0, 500, 200 + 45 - chart->ChartHeight());
    chart->EnsureLayout();
    ASSERT_EQ(chart->ChartHeight(), 45);
    window->Chart_TimeLineResize(chart);
    ASSERT_TRUE(window->BuildRows());
    ASSERT_EQ(window->rows.size(), 4u);
    chart->EnsureLayout();

    TChartAxis* left = chart->LeftAxis();
    std::vector<std::string> shown;
    for (const TAxisLabel& label : left->VisibleLabels()) {
        shown.push_back(label.Text.ToUtf8());
        EXPECT_GE(label.Pos, left->IStartPos()) << label.Text.ToUtf8();
        EXPECT_LE(label.Pos, left->IEndPos()) << label.Text.ToUtf8();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Q Lager", "Q Gehäuse", "R Lager"}));

    // The row bar beside the chart reaches the fourth: a notch of the wheel
    // over the chart moves three rows, held at the last page, which keeps
    // its three rows between half rows.
    TScrollBar* bar = window->ScrollBar_Rows;
    ASSERT_TRUE(bar->Visible());
    EXPECT_EQ(bar->Max(), 3);
    EXPECT_EQ(bar->PageSize(), 3);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_TRUE(static_cast<TControl*>(chart)->DoMouseWheel({}, -120, TPoint{100, 100}));
    EXPECT_EQ(bar->Position(), 1);
    EXPECT_DOUBLE_EQ(left->Maximum(), -1.5);
    EXPECT_DOUBLE_EQ(left->Minimum(), -4.5);
    chart->EnsureLayout();
    shown.clear();
    for (const TAxisLabel& label : left->VisibleLabels())
        shown.push_back(label.Text.ToUtf8());
    EXPECT_EQ(shown, (std::vector<std::string>{"Q Gehäuse", "R Lager", "R Gehäuse"}));
    // The axis' own arrow back a row moves the bar with it.
    left->SetMinMax(-3.5, -0.5);
    window->ChartTool_Arrows_yClick(window->ChartTool_Arrows_y, true);
    EXPECT_EQ(bar->Position(), 0);
    // Every row in view: no bar.
    chart->SetBounds(0, 0, 500, 400);
    window->Chart_TimeLineResize(chart);
    window->BuildRows();
    EXPECT_FALSE(bar->Visible());
}

// The time axis shows 2 s beyond the end, the envelopes stop at the end:
// the columns past it have no summary and would be drawn at full height.
TEST_F(TimelineRigT, EnvelopesEndWithTheRecordingWhereTheAxisGoesOn) {
    KitOptionsT o = Mapped();
    o.cycles = 48;
    window->OpenFile(UnicodeString(Record(o)));
    ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused) << Message();
    const double end = window->GetStreamer()->GetEndSeconds();
    ASSERT_GT(end, 2.0);
    EXPECT_DOUBLE_EQ(window->timeDataRange.max * Day, end);
    EXPECT_GE(window->Chart_TimeLine->BottomAxis()->Maximum() * Day, end + 2.0 - 1e-6);
    window->DrawChannelEnvelopes();
    ASSERT_FALSE(window->rows.empty());
    for (const auto& row : window->rows) {
        SCOPED_TRACE(row->label.ToUtf8());
        const TChartSeries* s = row->series;
        ASSERT_GT(s->Count(), 4);
        double last = 0;
        for (int i = 0; i < s->Count(); ++i)
            last = std::max(last, s->XValue(i) * Day);
        // Within the last column of the end.
        EXPECT_LE(last, end + 1e-3);
        EXPECT_GT(last, end - 0.1);
    }
}

TEST_F(TimelineRigT, PlotHeightLimitsTheRowsShownAndTheChartIsDrawn) {
    window->OpenFile(UnicodeString(Record(Mapped())));
    ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused) << Message();
    TChart* chart = window->Chart_TimeLine;
    chart->SetAlign(alNone);
    // Make the plot area exactly 140 pixels high.
    chart->SetBounds(0, 0, 500, 200);
    chart->EnsureLayout();
    chart->SetBounds(0, 0, 500, 200 + 140 - chart->ChartHeight());
    chart->EnsureLayout();
    ASSERT_EQ(chart->ChartHeight(), 140);
    window->Chart_TimeLineResize(chart);
    EXPECT_DOUBLE_EQ(window->rowConstraints.max_range, 10);
    EXPECT_EQ(window->CommentSeries->Marks()->ArrowLength, 140 * 2 / 3);

    window->BuildRows();
    window->DrawChannelEnvelopes();
    ASSERT_FALSE(window->rows.empty());
    for (const auto& row : window->rows)
        EXPECT_GT(row->series->Count(), 4) << row->label.ToUtf8();

    TBitmap picture(chart->Width(), chart->Height());
    chart->Draw(picture.Canvas(), TRect{0, 0, chart->Width(), chart->Height()});
    // The envelopes are green strokes on the first row's line, from the
    // start to the recording's end (the axis goes on beyond it).
    const int y = chart->LeftAxis()->CalcPosValue(window->rows[0]->rowValue);
    int green = 0;
    for (int x = chart->ChartRect().Left; x < chart->ChartRect().Right; ++x)
        green += picture.Pixel(x, y) == ColorToRGB(static_cast<TColor>(32768));
    const double recorded = window->GetStreamer()->GetEndSeconds() /
                            (chart->BottomAxis()->Maximum() * Day) * chart->ChartWidth();
    EXPECT_NEAR(green, recorded, 3);
    EXPECT_TRUE(SaveBitmapToPng(picture, PicturePath("timeline-chart.png")));
}
