// What the window's report variables print, and the two buttons of the
// report page. The report tree itself is set up by InitReport.
#include "FennicBandForm.h"

#include "FennicBandChannel.h"
#include "FennicBandFrameSignal.h"
#include "FennicBandReportVariables.h"

#include "Chart.h"
#include "DateUtils.h"
#include "ExampleReport.h"
#include "ReportPrinting.h"
#include "ReportVariables.h"
#include "SysUtils.h"
#include "WallClockMemory.h"

#include <array>
#include <utility>
#include <vector>

namespace {

using namespace fennicband::report;

// Status panels "Sensor" and "Gerät".
constexpr int kSensorPanel = 0;
constexpr int kDevicePanel = 1;

// Column width of the printed band lists in mm.
constexpr int kListColumnWidth = 20;

// The grid as one column list per grid column, as a printable table.
PrintableReportVariable* BandListVariable(const TPxDataGrid* grid) {
    if (grid == nullptr)
        return nullptr;
    std::vector<TStringList*> columns;
    grid->CopyToColumnVector(columns);
    std::vector<int> widths(columns.size(), kListColumnWidth);
    return new TabbedListReportVariable(std::move(columns), std::move(widths));
}

// On screen each channel's unit stands beside its axis in a label of its
// own, in the channel's colour, while the axis' own title is drawn in the
// chart's colour and so not seen. A picture of the chart has no labels:
// while it is taken, each axis' title reads as the label does.
class AxisTitlesAsShownT {
public:
    explicit AxisTitlesAsShownT(TForm_FennicBand& form) {
        for (std::size_t i = 0; i < form.Channels.size(); ++i) {
            FennicBandChannelT* channel = form.Channels[i].get();
            if (channel == nullptr || channel->Axis == nullptr || channel->AxisTitle == nullptr)
                continue;
            TChartAxisTitle& title = channel->Axis->Title();
            saved_[i] = SavedT{&title, title.Caption, title.Font.Color};
            title.Caption = channel->AxisTitle->Caption();
            title.Font.Color = channel->AxisTitle->Font().Color;
        }
    }
    ~AxisTitlesAsShownT() {
        for (const SavedT& s : saved_)
            if (s.title != nullptr) {
                s.title->Caption = s.caption;
                s.title->Font.Color = s.color;
            }
    }
    AxisTitlesAsShownT(const AxisTitlesAsShownT&) = delete;
    AxisTitlesAsShownT& operator=(const AxisTitlesAsShownT&) = delete;

private:
    struct SavedT {
        TChartAxisTitle* title = nullptr;
        UnicodeString caption;
        TColor color = clBlack;
    };
    std::array<SavedT, 4> saved_{};
};

} // namespace

void TForm_FennicBand::BindReportHandlers() {
    if (BitBtn_CopyAllBands)
        BitBtn_CopyAllBands->OnClick = [this](TObject* s) { BitBtn_CopyAllBandsClick(s); };
    if (BitBtn_CopyPeaks)
        BitBtn_CopyPeaks->OnClick = [this](TObject* s) { BitBtn_CopyPeaksClick(s); };
    if (Button_PrinterSettings)
        Button_PrinterSettings->OnClick = [this](TObject* s) { Button_PrinterSettingsClick(s); };
    if (Button_Print)
        Button_Print->OnClick = [this](TObject* s) { Button_PrintClick(s); };
    if (ReportTree1)
        ReportTree1->OnPrintVariable = [this](TObject* s, int index, PrintableReportVariable*& v) {
            ReportTree1PrintVariable(s, index, v);
        };
}

UnicodeString TForm_FennicBand::ReportVariableText(int index) const {
    if (index >= 0 && index < kChannelVariables) {
        // The panels keep their last texts whether or not the channel is in use.
        const FennicBandChannelT* channel = GetChannel(index % 4);
        if (channel == nullptr)
            return {};
        const int kind = index / 4 * 4;
        if (kind == kSensor)
            return channel->GetStatusText(kSensorPanel);
        if (kind == kSource)
            return channel->GetStatusText(kDevicePanel);
        const TFrame_SignalFyxB* frame = channel->SignalFrame;
        if (frame == nullptr)
            return {};
        switch (kind) {
        case kMeasurand:
            return frame->GetMeasurandName() + "[" + frame->GetUnitText() + "]";
        case kUnit:
            return frame->GetUnitText();
        case kMean:
            return frame->GetRMSText();
        case kPeak:
            return frame->GetPeakText();
        default:
            return {};
        }
    }
    constexpr CommonReportVariables common{kDate, kTime, kProgramVersion, kMeasuringDate,
                                           kMeasuringTime};
    return CommonReportVariableText(index, common, Caption(), CentralWallClock)
        .value_or(UnicodeString());
}

void TForm_FennicBand::ReportTree1PrintVariable(TObject* /*Sender*/, int index,
                                                PrintableReportVariable*& variable) {
    variable = nullptr;
    const bool graphic = ReportTree1 != nullptr && ReportTree1->IsGraphicVariable(index);
    if (!graphic) {
        const UnicodeString text = ReportVariableText(index);
        if (!text.IsEmpty()) {
            variable = new StringReportVariable(text);
            return;
        }
    }
    switch (index) {
    case kAmplitudeList:
        if (PeakFinderOn)
            variable = BandListVariable(PxDataGrid_PeakList);
        break;
    case kBandList:
        variable = BandListVariable(PxDataGrid_AllBands);
        break;
    case kChartPicture:
        if (Chart1 != nullptr && Chart1->Visible()) {
            const AxisTitlesAsShownT titles(*this);
            variable = ChartReportPicture(Chart1);
        }
        break;
    default:
        break;
    }
}

void TForm_FennicBand::Button_PrinterSettingsClick(TObject* /*Sender*/) {
    ChooseReportPrinter(PrinterSetupDialog1, Printer, Label_Printer);
}

void TForm_FennicBand::Button_PrintClick(TObject* /*Sender*/) {
    PrintReportTree(ReportTree1, Printer);
}
