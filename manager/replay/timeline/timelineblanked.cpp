// Blanked ranges: placing one with the colour band, the range rows made
// from new and from recorded ranges, and handing the ranges to the reader.
#include "timelinereplay.h"

#include "CommentRows.h"

#include <utility>

namespace {

constexpr double SecondsPerDay = 86400.0;
constexpr double Tolerance = 1e-6;
const char* const BlankedRangeText = "Ausgeblendeter Bereich";

// The red band that shows a range; it leaves the chart with the row.
class ChartRangeBandT : public RangeBandT {
public:
    ChartRangeBandT(TChart* chart, double begin, double end) : tool(new TColorBandTool(chart)) {
        tool->SetAxis(chart->BottomAxis());
        tool->SetParentChart(chart);
        tool->StartValue = begin / SecondsPerDay;
        tool->EndValue = end / SecondsPerDay;
        tool->Color = clRed;
        tool->ResizeStart = false;
        tool->ResizeEnd = false;
    }
    ~ChartRangeBandT() override { delete tool; }
    ChartRangeBandT(const ChartRangeBandT&) = delete;
    ChartRangeBandT& operator=(const ChartRangeBandT&) = delete;

    TColorBandTool* tool;
};

} // namespace

TColorBandTool* TForm_TimeLine::BandOf(const BlankedRangeDataT* range) {
    auto* band = range ? dynamic_cast<ChartRangeBandT*>(range->band.get()) : nullptr;
    return band ? band->tool : nullptr;
}

void TForm_TimeLine::Button_BlankRangeClick(TObject* Sender) {
    TChartAxis* bottom = Chart_TimeLine->BottomAxis();
    if (Sender && Sender == MenuItem_InsertMask) {
        const double a = bottom->Minimum(), w = bottom->Maximum() - bottom->Minimum();
        ChartTool_ColorBand->StartValue = a + 0.45 * w;
        ChartTool_ColorBand->EndValue = a + 0.55 * w;
        ChartTool_ColorBand->SetActive(true);
        for (TControl* c : {static_cast<TControl*>(BitBtn_Export),
                            static_cast<TControl*>(BitBtn_Comment),
                            static_cast<TControl*>(BitBtn_Graph)})
            if (c)
                c->SetEnabled(false);
        MenuItem_InsertMask->Enabled = false;
        MenuItem_FinishMasking->Enabled = true;
        MenuItem_AbortMasking->Enabled = true;
        if (PageControl1 && TabSheet_Grafik)
            PageControl1->SetActivePage(TabSheet_Grafik);
        Chart_TimeLine->Invalidate();
        return;
    }
    if (Sender && Sender == MenuItem_FinishMasking) {
        double begin = ChartTool_ColorBand->StartValue * SecondsPerDay;
        double end = ChartTool_ColorBand->EndValue * SecondsPerDay;
        if (end < begin - Tolerance)
            std::swap(begin, end);
        if (end - begin > Tolerance) {
            BlankedRangeDataT* range = AddBlankedRange(begin, end);
            range->changes |= CommentDataT::chNew;
            range->kind = CommentDataT::BlankedKind;
            if (HVKInStreamerT* reader = GetStreamer()) {
                reader->AddComment(range);
                if (Button_SaveComments && reader->CommentsChanged())
                    Button_SaveComments->SetEnabled(true);
            }
        }
    }
    ChartTool_ColorBand->SetActive(false);
    ChartTool_ColorBand->StartValue = 0;
    ChartTool_ColorBand->EndValue = 0;
    MenuItem_FinishMasking->Enabled = false;
    MenuItem_AbortMasking->Enabled = false;
    MenuItem_InsertMask->Enabled = true;
    // "Notizen" and "Export" only where the play state allows them (the
    // page's exit handler comes here while playing too).
    const bool browsing = state == stEnd || state == stPaused;
    for (TControl* c : {static_cast<TControl*>(BitBtn_Export), static_cast<TControl*>(BitBtn_Comment)})
        if (c)
            c->SetEnabled(browsing);
    BitBtn_Graph->SetEnabled(true);
    Chart_TimeLine->Invalidate();
}

BlankedRangeDataT* TForm_TimeLine::AddBlankedRange(double beginSeconds, double endSeconds) {
    if (HVKInStreamerT* reader = GetStreamer())
        reader->AddBlankedInterval(beginSeconds, endSeconds);
    auto range = std::make_unique<BlankedRangeDataT>(beginSeconds, endSeconds);
    range->SetText(BlankedRangeText);
    range->band = std::make_unique<ChartRangeBandT>(Chart_TimeLine, beginSeconds, endSeconds);
    range->kind = CommentDataT::BlankedKind;
    return static_cast<BlankedRangeDataT*>(InsertComment(std::move(range)));
}

BlankedRangeDataT* TForm_TimeLine::AddRecordedBlankedRange(CommentDataT* item) {
    auto* recorded = dynamic_cast<CommentData2T*>(item);
    if (!recorded)
        return nullptr;
    const double begin = recorded->begin, end = recorded->end;
    if (HVKInStreamerT* reader = GetStreamer())
        reader->AddBlankedInterval(begin, end);
    auto range = std::make_unique<BlankedRangeDataT>(begin, end);
    range->kind = item->kind;
    range->streamComment = item->streamComment;
    range->text = item->text;
    range->changes = item->changes;
    range->band = std::make_unique<ChartRangeBandT>(Chart_TimeLine, begin, end);
    return static_cast<BlankedRangeDataT*>(InsertComment(std::move(range)));
}
