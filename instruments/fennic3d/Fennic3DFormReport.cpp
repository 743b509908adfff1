// The window's side of the report tree: the order in which the variables are
// offered, the example report of a new window, what each variable prints and
// the two printer buttons. No printer gets a set-up dialog of its own and no
// key presses are sent to any dialog.
#include "Fennic3DForm.h"

#include "Fennic3DChannel.h"
#include "FennicSignalFrames.h"

#include "DateUtils.h"
#include "ExampleReport.h"
#include "ReportPrinting.h"
#include "ReportVariables.h"
#include "WallClockMemory.h"

#include <iterator>

using fennic3d::T;

namespace {

// Variable indexes (see Localize for the names).
constexpr int kSensor = 0;
constexpr int kSource = 1;
constexpr int kMeasurandWithUnit = 2;
constexpr int kUnit = 3;
constexpr int kParameter = 4;
constexpr int kDate = 6;
constexpr int kTime = 7;
constexpr int kProgramVersion = 8;
constexpr int kChart2D = 9;
constexpr int kChart3D = 10;
constexpr int kMeasuringDate = 11;
constexpr int kMeasuringTime = 12;
constexpr CommonReportVariables kCommonVariables{kDate, kTime, kProgramVersion, kMeasuringDate,
                                                 kMeasuringTime};

// "Messdatum" and "Messzeit" right after "Zeit"; the pictures last.
constexpr int kVariableOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 8, 9, 10};

UnicodeString StatusPanelText(const Fennic3DChannel* channel, int panel) {
    if (channel == nullptr || channel->StatusBar == nullptr)
        return {};
    const TStatusPanel* item = channel->StatusBar->Panels()->Items(panel);
    return item ? item->Text() : UnicodeString();
}

} // namespace

void TForm_Fennic3D::SetUpReportVariableOrder() {
    reportVariableOrder.assign(std::begin(kVariableOrder), std::end(kVariableOrder));
    if (ReportTree1)
        ReportTree1->SetVariableIndexArray(reportVariableOrder.data(),
                                           static_cast<int>(reportVariableOrder.size()));
}

void TForm_Fennic3D::AddExampleReport() {
    ExampleReportLayout layout;
    layout.providerStreet = "Dienstleister Strasse";
    layout.customerStreet = "Kunde Strasse";
    layout.logoMaximum = 200;
    TTreeNode* report = AddStandardExampleReport(
        ReportTree1, &fennic3d::T, {kDate, kTime, kMeasurandWithUnit, kChart2D, kProgramVersion},
        layout);
    // Each view prints only its own chart, so the 3D chart stands in the 2D
    // chart's place: whichever view is shown fills the chart's area.
    if (report != nullptr) {
        ReportTree1->AddVariable(report, kChart3D, 25, 90, 125, 300, 300);
        ReportTree1->ExpandReports();
    }
}

void TForm_Fennic3D::BindReportControls() {
    if (TabSheet_Report == nullptr)
        return;
    if (Button_PrinterSettings) {
        Button_PrinterSettings->SetCaption("Drucker einstellen");
        Button_PrinterSettings->OnClick = [this](TObject* s) { Button_PrinterSettingsClick(s); };
    }
    if (Button_Print == nullptr)
        Button_Print = PlaceControl<TButton>(this, TabSheet_Report, "Button_Print", 312, 84, 180,
                                             24, "Bericht drucken");
    Button_Print->OnClick = [this](TObject* s) { Button_PrintClick(s); };
    if (ReportTree1)
        ReportTree1->OnPrintVariable = [this](TObject* s, int index, PrintableReportVariable*& v) {
            ReportTree1PrintVariable(s, index, v);
        };
}

UnicodeString TForm_Fennic3D::ReportVariableText(int index) const {
    const Fennic3DChannel* channel = Channel();
    const TFrame_SignalFyx* frame = channel ? channel->GetSignalFrame() : nullptr;
    const UnicodeString measurand = frame ? frame->GetMeasurandText() : UnicodeString();
    const UnicodeString unit = frame ? frame->GetUnitTextSingleLine() : UnicodeString();
    switch (index) {
    case kSensor:
        return StatusPanelText(channel, 0);
    case kSource:
        return StatusPanelText(channel, 1);
    case kMeasurandWithUnit:
        return measurand + "[" + unit + "]";
    case kUnit:
        return unit;
    case kParameter:
        return measurand;
    default:
        break;
    }
    // "FFT-Methode" and unknown indexes print an empty text.
    return CommonReportVariableText(index, kCommonVariables, Caption(), wallClock)
        .value_or(UnicodeString());
}

void TForm_Fennic3D::ReportTree1PrintVariable(TObject* /*Sender*/, int index,
                                              PrintableReportVariable*& variable) {
    variable = nullptr;
    if (ReportTree1 && ReportTree1->IsGraphicVariable(index)) {
        TChart* chart = nullptr;
        if (index == kChart2D)
            chart = Chart1;
        else if (index == kChart3D && view3D)
            chart = ExportSourceChart();
        // A hidden chart prints nothing.
        if (chart != nullptr && chart->Visible())
            variable = ChartReportPicture(chart);
        return;
    }
    variable = new StringReportVariable(ReportVariableText(index));
}

void TForm_Fennic3D::Button_PrinterSettingsClick(TObject* /*Sender*/) {
    ChooseReportPrinter(PrinterSetupDialog1, printer, Label_Printer);
}

void TForm_Fennic3D::Button_PrintClick(TObject* /*Sender*/) {
    PrintReportTree(ReportTree1, printer);
}
