// The analyzer's side of the report tree: which variables it offers, the
// example report every new window starts with, and the printable content of
// each variable when a report is printed.
#include "FennicForm.h"

#include "DateUtils.h"
#include "ExampleReport.h"
#include "FennicChannel.h"
#include "FennicSignalFrames.h"
#include "ReportVariables.h"
#include "WallClockMemory.h"

#include <algorithm>

using fennic::T;

namespace {

// Variable indexes (the channel kinds take four each, channel 1 first).
constexpr int kSensor = 0;
// A channel variable's index is its kind plus the channel's index: 4 + 2 = 6 is this kind for
// channel 3. The five kinds fill 0 to 19, so each start must stay a multiple of four.
constexpr int kSource = 4;
constexpr int kQuantityWithUnit = 8;
constexpr int kUnit = 12;
constexpr int kParameter = 16;
constexpr int kFftMethod = 20;
constexpr int kDate = 21;
constexpr int kTime = 22;
constexpr int kProgramVersion = 23;
constexpr int kChartPicture = 24;
constexpr int kPeakList = 25;
constexpr int kMeasuringDate = 26;
constexpr int kMeasuringTime = 27;
// One past the highest index; it has to grow with every new variable, or printing rejects it.
constexpr int kVariableCount = 28;
constexpr CommonReportVariables kCommonVariables{kDate, kTime, kProgramVersion, kMeasuringDate,
                                                 kMeasuringTime};

// The manager type whose clock is the replayed measurement's.
constexpr int kReplayManager = 2;
// Column width of the peak-list table in mm.
constexpr int kPeakColumnWidth = 20;

} // namespace

void TForm_Fennic::UpdateReportVariableList() {
    // A count above 4 would run into the next kind's indexes. With two channels the loops give 0,
    // 1, 4, 5, 8, 9, 12, 13, 16 and 17.
    const int shown = std::clamp(NumChannels, 0, 4);
    OfferedReportVariables.clear();
    for (int kind : {kSensor, kSource, kQuantityWithUnit, kUnit, kParameter})
        for (int i = 0; i < shown; ++i)
            OfferedReportVariables.push_back(kind + i);
    OfferedReportVariables.insert(OfferedReportVariables.end(), {kFftMethod, kDate, kTime});
    if (ManagerKind == kReplayManager)
        OfferedReportVariables.insert(OfferedReportVariables.end(),
                                      {kMeasuringDate, kMeasuringTime});
    OfferedReportVariables.insert(OfferedReportVariables.end(),
                                  {kProgramVersion, kPeakList, kChartPicture});
    // The list is a member, so the array handed over stays in place until the next call rebuilds
    // it.
    if (ReportTree1)
        ReportTree1->SetVariableIndexArray(OfferedReportVariables.data(),
                                           static_cast<int>(OfferedReportVariables.size()));
}

void TForm_Fennic::CreateExampleReport() {
    AddStandardExampleReport(ReportTree1, &fennic::T,
                             {kDate, kTime, kQuantityWithUnit, kChartPicture, kProgramVersion});
}

UnicodeString TForm_Fennic::ReportVariableText(int index) {
    if (index >= 0 && index < kFftMethod) {
        // The remainder gives the channel and the rounded quotient below the kind: index 9 is
        // channel index 1, and 9 / 4 * 4 = 8 is the quantity with its unit.
        const FennicChannel* channel = Channels[index % 4].get();
        if (channel == nullptr)
            return UnicodeString();
        const TFrame_SignalFyx* frame = channel->GetSignalFrame();
        const auto panel = [&](int i) {
            // A missing status bar or panel gives an empty text, for which nothing is printed.
            const TStatusPanel* item =
                channel->StatusBar ? channel->StatusBar->Panels()->Items(i) : nullptr;
            return item ? item->Text() : UnicodeString();
        };
        const UnicodeString quantity = frame ? frame->GetMeasurandText() : UnicodeString();
        const UnicodeString unit = frame ? frame->GetUnitTextSingleLine() : UnicodeString();
        switch (index / 4 * 4) {
        case kSensor:
            return panel(0);
        case kSource:
            return panel(1);
        case kQuantityWithUnit:
            // The quantity "v" in "mm/s" becomes "v[mm/s]".
            return quantity + "[" + unit + "]";
        case kUnit:
            return unit;
        default: // kParameter
            return quantity;
        }
    }
    // Only a replayed measurement's clock tells when it was measured.
    WallClockT* clock = ManagerKind == kReplayManager ? CentralWallClock : nullptr;
    // An index the common variables do not know ends up as an empty text.
    return CommonReportVariableText(index, kCommonVariables, Caption(), clock)
        .value_or(UnicodeString());
}

void TForm_Fennic::ReportTree1PrintVariable(TObject* /*Sender*/, int index,
                                            PrintableReportVariable*& var) {
    // Null means that there is nothing to print, and it stays so on each path that finds no
    // content.
    var = nullptr;
    if (index < 0 || index >= kVariableCount)
        return;
    const bool graphic = ReportTree1 && ReportTree1->IsGraphicVariable(index);
    if (!graphic) {
        const UnicodeString text = ReportVariableText(index);
        if (!text.IsEmpty()) {
            // The new object is handed out through var; no pointer to it is kept here.
            var = new StringReportVariable(text);
            return;
        }
    }
    if (index == kChartPicture) {
        // A hidden chart is not printed.
        if (Chart1 != nullptr && Chart1->Visible())
            var = ChartReportPicture(Chart1);
        return;
    }
    if (index == kPeakList) {
        // Modes 1 and 2 each have a grid of their own; in other modes there is no list to print.
        const TPxDataGrid* grid = PeakListMode == 1   ? PxDataGrid_PeakList
                                  : PeakListMode == 2 ? PxDataGrid_HW
                                                      : nullptr;
        if (grid == nullptr)
            return;
        std::vector<TStringList*> columns;
        grid->CopyToColumnVector(columns);
        // One width per column, so three columns give 20, 20, 20. It must be built before columns
        // is moved away below, as its size is needed here.
        std::vector<int> widths(columns.size(), kPeakColumnWidth);
        var = new TabbedListReportVariable(std::move(columns), std::move(widths));
    }
}
