// Blanked ranges placed on the chart with the band, kept among the
// recording's comments, and played back as zeros or skipped.
#include "TimelineRig.h"

#include "CommentRows.h"
#include "FrameSink.h"
#include "VAZInput.h"

#include <memory>

using namespace timelinetest;

namespace {

class TimelineBlankedTest : public TimelineRigT {
protected:
    // Opens a recording of one R5 front end (two seconds) and shows 0 to
    // 100 s on a chart of a known size.
    void Open(const std::string& file) {
        window->OpenFile(UnicodeString(file));
        ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused) << Message();
        chart = window->Chart_TimeLine;
        chart->SetAlign(alNone);
        chart->SetBounds(0, 0, 600, 300);
        chart->EnsureLayout();
    }
    std::string Recording() {
        KitOptionsT o;
        o.productIds = {2};
        o.cycles = 32;
        o.sampleRate = 8000.0;
        o.compress = false;
        return Record(o);
    }
    void View(double from, double to) {
        chart->BottomAxis()->SetMinMax(from / Day, to / Day);
        chart->EnsureLayout();
    }
    int Px(double seconds) { return chart->BottomAxis()->CalcPosValue(seconds / Day); }
    // Places a band through the menu, drags its end to `end` seconds with the
    // mouse, and finishes.
    void Place(double end) {
        TColorBandTool* band = window->ChartTool_ColorBand;
        window->MenuItem_InsertMask->Click();
        const int y = chart->ChartYCenter();
        chart->MouseDown(mbLeft, TShiftState(), Px(band->EndValue * Day), y);
        chart->MouseMove(TShiftState(), Px(end), y);
        chart->MouseUp(mbLeft, TShiftState(), Px(end), y);
        window->MenuItem_FinishMasking->Click();
    }
    std::vector<BlankedRangeDataT*> Ranges() {
        std::vector<BlankedRangeDataT*> out;
        for (const auto& row : window->comments)
            if (auto* r = dynamic_cast<BlankedRangeDataT*>(row.get()))
                out.push_back(r);
        return out;
    }
    // Plays the recording to its end with an endpoint on the first input.
    std::vector<float> PlayFirstInput() {
        window->RewindAndShowStart();
        const std::vector<VAZInput*> inputs = manager->GetInputList();
        EXPECT_FALSE(inputs.empty());
        if (inputs.empty())
            return {};
        auto* sink = new FrameSinkT(inputs.front());
        EXPECT_EQ(inputs.front()->ConnectChildModule(sink, VAZDataTypeBit(VAZ_DT_FLOAT)), 0);
        window->SetState(ReplayTimelineT::stNormal);
        PlayOut(400);
        std::vector<float> values = sink->All();
        inputs.front()->DisconnectAllChildModules();
        return values;
    }

    TChart* chart = nullptr;
};

} // namespace

TEST_F(TimelineBlankedTest, PlacingARangeWithTheMenuAndTheBand) {
    Open(Recording());
    View(0, 100);
    TColorBandTool* band = window->ChartTool_ColorBand;
    window->MenuItem_InsertMask->Click();
    EXPECT_TRUE(band->Active());
    EXPECT_NEAR(band->StartValue * Day, 45, 1e-9);
    EXPECT_NEAR(band->EndValue * Day, 55, 1e-9);
    EXPECT_FALSE(window->MenuItem_InsertMask->Enabled);
    EXPECT_TRUE(window->MenuItem_FinishMasking->Enabled);
    EXPECT_TRUE(window->MenuItem_AbortMasking->Enabled);
    for (TControl* c : {static_cast<TControl*>(window->BitBtn_Export),
                        static_cast<TControl*>(window->BitBtn_Comment),
                        static_cast<TControl*>(window->BitBtn_Graph)})
        EXPECT_FALSE(c->Enabled()) << c->Name().ToUtf8();
    EXPECT_EQ(window->PageControl1->ActivePage(), window->TabSheet_Grafik);

    // The end dragged left of the start: the range runs from the smaller time.
    const int y = chart->ChartYCenter();
    chart->MouseDown(mbLeft, TShiftState(), Px(55), y);
    chart->MouseMove(TShiftState(), Px(30), y);
    chart->MouseUp(mbLeft, TShiftState(), Px(30), y);
    window->MenuItem_FinishMasking->Click();

    const auto ranges = Ranges();
    ASSERT_EQ(ranges.size(), 1u);
    BlankedRangeDataT* range = ranges.front();
    const double pixel = 100.0 / chart->ChartWidth();
    EXPECT_NEAR(range->begin, 30, pixel);
    EXPECT_NEAR(range->end, 45, 1e-9);
    EXPECT_EQ(range->kind & CommentDataT::KindMask, CommentDataT::BlankedKind);
    // Shown as a blanked range not saved yet.
    const std::string type = TForm_TimeLine::CommentTypeText(range).bytes();
    EXPECT_NE(type.find('M'), std::string::npos) << type;
    EXPECT_NE(type.find('U'), std::string::npos) << type;
    EXPECT_EQ(std::string(range->text.c_str()), "Ausgeblendeter Bereich");
    // Its red band on the chart, the reader's interval, "Speichern".
    TColorBandTool* shown = TForm_TimeLine::BandOf(range);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->ParentChart(), chart);
    EXPECT_EQ(shown->Color, clRed);
    EXPECT_FALSE(shown->ResizeStart || shown->ResizeEnd);
    EXPECT_NEAR(shown->StartValue * Day, range->begin, 1e-9);
    EXPECT_EQ(window->GetStreamer()->blankedRanges.size(), 1u);
    EXPECT_TRUE(window->GetStreamer()->CommentsChanged());
    EXPECT_TRUE(window->Button_SaveComments->Enabled());
    // The placing band is put away and the menu and buttons are back.
    EXPECT_FALSE(band->Active());
    EXPECT_EQ(band->StartValue, 0);
    EXPECT_TRUE(window->MenuItem_InsertMask->Enabled);
    EXPECT_FALSE(window->MenuItem_FinishMasking->Enabled);
    EXPECT_TRUE(window->BitBtn_Graph->Enabled());

    // Erasing the row's record takes its band off the chart.
    const int tools = chart->ToolsCount();
    window->comments.erase(window->comments.end() - 1);
    EXPECT_EQ(chart->ToolsCount(), tools - 1);
}

TEST_F(TimelineBlankedTest, NoRangeWhenAbandonedOrTooNarrow) {
    Open(Recording());
    View(0, 100);
    struct Case {
        const char* what;
        std::function<void()> end;
    } cases[] = {
        {"abort", [&] { window->MenuItem_AbortMasking->Click(); }},
        {"page left", [&] { window->Button_BlankRangeClick(nullptr); }},
        {"zero width",
         [&] {
             window->ChartTool_ColorBand->EndValue = window->ChartTool_ColorBand->StartValue;
             window->MenuItem_FinishMasking->Click();
         }},
    };
    for (const Case& c : cases) {
        window->MenuItem_InsertMask->Click();
        c.end();
        EXPECT_TRUE(Ranges().empty()) << c.what;
        EXPECT_FALSE(window->ChartTool_ColorBand->Active()) << c.what;
        EXPECT_TRUE(window->MenuItem_InsertMask->Enabled) << c.what;
        EXPECT_TRUE(window->BitBtn_Export->Enabled()) << c.what;
    }
    EXPECT_TRUE(window->GetStreamer()->blankedRanges.empty());
    // Leaving the page while playing keeps "Export" and "Notizen" off.
    window->SetState(ReplayTimelineT::stNormal);
    window->Button_BlankRangeClick(nullptr);
    EXPECT_FALSE(window->BitBtn_Export->Enabled());
    EXPECT_FALSE(window->BitBtn_Comment->Enabled());
    EXPECT_TRUE(window->BitBtn_Graph->Enabled());
    window->SetState(ReplayTimelineT::stPaused);

    // While placing, moving the cursor moves the band's end with it.
    window->MenuItem_InsertMask->Click();
    const int y = chart->ChartYCenter();
    chart->MouseDown(mbLeft, TShiftState(), Px(0), y);
    chart->MouseMove(TShiftState(), Px(70), y);
    EXPECT_NEAR(window->ChartTool_ColorBand->EndValue * Day, 70, 100.0 / chart->ChartWidth());
    chart->MouseUp(mbLeft, TShiftState(), Px(70), y);
}

TEST_F(TimelineBlankedTest, StoredRangeComesBackAndReplaysAsZerosOrIsSkipped) {
    const std::string file = Recording();
    Open(file);
    const std::vector<float> full = PlayFirstInput();
    ASSERT_GT(full.size(), 12000u);

    // From 0.5 s to 0.9 s of the two seconds (the band's start at 45 % of
    // the view), saved with the recording.
    window->SeekTo(0, true);
    window->SetState(ReplayTimelineT::stPaused);
    View(0, 2);
    Place(0.5);
    ASSERT_EQ(Ranges().size(), 1u);
    ASSERT_NEAR(Ranges()[0]->begin, 0.5, 0.01);
    View(0, 10);
    window->Button_SaveComments->Click();
    ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused) << Message();

    // Opened again: the row and its red band are there, and the reader has it.
    window->OpenFile(UnicodeString(file));
    ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused) << Message();
    const auto ranges = Ranges();
    ASSERT_EQ(ranges.size(), 1u);
    const double begin = ranges[0]->begin, end = ranges[0]->end;
    EXPECT_NEAR(begin, 0.5, 0.01);
    EXPECT_NEAR(end, 0.9, 1e-6);
    ASSERT_NE(TForm_TimeLine::BandOf(ranges[0]), nullptr);
    EXPECT_EQ(TForm_TimeLine::BandOf(ranges[0])->Color, clRed);
    EXPECT_EQ(window->GetStreamer()->blankedRanges.size(), 1u);

    // Zeros: the values inside the range are 0, those around it as recorded.
    window->MenuItem_ZeroMasks->Click();
    const std::vector<float> zeroed = PlayFirstInput();
    ASSERT_EQ(zeroed.size(), full.size());
    const double rate = 8000.0;
    const auto first = static_cast<std::size_t>(begin * rate) + 2;
    const auto last = static_cast<std::size_t>(end * rate) - 2;
    int nonZeroInside = 0, changedOutside = 0;
    for (std::size_t i = 0; i < zeroed.size(); ++i) {
        if (i >= first && i <= last)
            nonZeroInside += zeroed[i] != 0.0f;
        else if (i + 4 < first || i > last + 4)
            changedOutside += zeroed[i] != full[i];
    }
    EXPECT_EQ(nonZeroInside, 0);
    EXPECT_EQ(changedOutside, 0);

    // Skipped: the range's samples are left out, in whole packets (16 a
    // second) around it.
    window->MenuItem_OmitMasks->Click();
    const std::vector<float> skipped = PlayFirstInput();
    const double missing = static_cast<double>(full.size()) - static_cast<double>(skipped.size());
    EXPECT_GE(missing, (end - begin) * rate);
    EXPECT_LE(missing, (end - begin) * rate + 2 * rate / 16);
}

TEST_F(TimelineBlankedTest, RecordedRangeItemsBecomeRowsOnlyWithBeginAndEnd) {
    Open(Recording());
    // A note at an instant has no range: nothing is made.
    CommentData1T instant(0.5);
    instant.kind = CommentDataT::BlankedKind;
    EXPECT_EQ(window->AddRecordedBlankedRange(&instant), nullptr);
    EXPECT_TRUE(Ranges().empty());
    EXPECT_TRUE(window->GetStreamer()->blankedRanges.empty());

    // A range item is copied (the caller keeps the item) with its band.
    CommentData2T item(0.25, 0.75);
    item.kind = CommentDataT::BlankedKind | 0x40;
    item.SetText("vom Band");
    item.changes = CommentDataT::chEdited;
    BlankedRangeDataT* range = window->AddRecordedBlankedRange(&item);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->kind, item.kind);
    EXPECT_EQ(std::string(range->text.c_str()), "vom Band");
    EXPECT_EQ(range->changes, CommentDataT::chEdited);
    EXPECT_DOUBLE_EQ(range->begin, 0.25);
    EXPECT_DOUBLE_EQ(range->end, 0.75);
    ASSERT_NE(TForm_TimeLine::BandOf(range), nullptr);
    EXPECT_NEAR(TForm_TimeLine::BandOf(range)->EndValue * Day, 0.75, 1e-12);
    EXPECT_EQ(window->GetStreamer()->blankedRanges.size(), 1u);
    EXPECT_EQ(window->comments.size(), 1u);

    // The behaviour items are one radio group; skipping is ticked at start.
    EXPECT_TRUE(window->MenuItem_OmitMasks->Checked());
    window->MenuItem_ZeroMasks->Click();
    EXPECT_TRUE(window->MenuItem_ZeroMasks->Checked());
    EXPECT_FALSE(window->MenuItem_OmitMasks->Checked());
}
