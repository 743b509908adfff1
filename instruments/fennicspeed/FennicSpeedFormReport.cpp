// The window's side of the report tree: the variables it offers, the
// example report of a new window, what each variable prints, and the
// printer. Also builds the rest of the data-transfer page at construction.
#include "FennicSpeedChannel.h"
#include "FennicSpeedForm.h"
#include "FennicSpeedFrameSignal.h"

#include "DateUtils.h"
#include "ExampleReport.h"
#include "ReportVariables.h"
#include "SysUtils.h"
#include "Translate.h"
#include "WallClockMemory.h"

#include <algorithm>

using fennicspeed::T;

namespace {

// Variable numbers: six groups of four per-channel variables, then the
// window's own.
constexpr int kSensor = 0;
constexpr int kSource = 4;
constexpr int kFilter = 8;
constexpr int kMeasurand = 12;
constexpr int kUnit = 16;
constexpr int kValueKind = 20;
constexpr int kMethod = 24;
constexpr int kMinSpeed = 25;
constexpr int kMaxSpeed = 26;
constexpr int kDate = 27;
constexpr int kTime = 28;
constexpr int kProgramVersion = 29;
constexpr int kChartPicture = 30;
constexpr int kTimeChartPicture = 31;
constexpr int kMeasuringDate = 32;
constexpr int kMeasuringTime = 33;
constexpr int kVariableCount = 34;
constexpr CommonReportVariables kCommonVariables{kDate, kTime, kProgramVersion, kMeasuringDate,
                                                 kMeasuringTime};

// The manager type whose clock is the replayed measurement's.
constexpr int kReplayManager = 2;

} // namespace

void TForm_FennicSpeed::InitReport() {
    // ---- data-transfer page: defaults and the controls still missing ----
    TTabSheet* page = TabSheet_DataTransfer;
    RadioButton_ToClipboard->SetCaption("In die Zwischenablage kopieren");
    RadioButton_ToFile->SetCaption("In eine Datei speichern");
    Panel_SaveToFile = PlaceControl<TPanel>(this, page, "Panel_SaveToFile", 4, 100, 420, 60);
    Panel_SaveToFile->BevelOuter = bvNone;
    VrStrEdit_File->SetParent(Panel_SaveToFile);
    VrStrEdit_File->SetLeft(4);
    VrStrEdit_File->SetTop(4);
    Button_Dir = PlaceControl<TButton>(this, Panel_SaveToFile, "Button_Dir", 326, 4, 40, 22, "(...)");
    ComboBox_StorageMethod =
        PlaceControl<TComboBox>(this, Panel_SaveToFile, "ComboBox_StorageMethod", 4, 32, 150, 22);
    ComboBox_StorageMethod->SetStyle(csDropDownList);
    ComboBox_StorageMethod->Items()->Add(T("Nur manuell"));
    ComboBox_StorageMethod->Items()->Add(T("Periodisch"));
    ComboBox_StorageMethod->SetItemIndex(0);
    Label_StorageClock =
        PlaceControl<TLabel>(this, Panel_SaveToFile, "Label_StorageClock", 160, 35, 30, 16, "alle");
    MaskEdit_StorageClock->SetParent(Panel_SaveToFile);
    MaskEdit_StorageClock->SetLeft(192);
    MaskEdit_StorageClock->SetTop(32);
    Label_StorageClockUnit = PlaceControl<TLabel>(this, Panel_SaveToFile, "Label_StorageClockUnit",
                                                  276, 35, 60, 16, "hh:mm:ss");
    for (TControl* control : {static_cast<TControl*>(RadioButton_ToClipboard),
                              static_cast<TControl*>(RadioButton_ToFile),
                              static_cast<TControl*>(Label_StorageClock),
                              static_cast<TControl*>(Label_StorageClockUnit)})
        TranslateComponent(control, SpeedDomain);
    RadioButton_ToClipboard->SetChecked(true);
    RadioButton_Bitmap->SetChecked(true);
    VrStrEdit_File->SetText("Daten.bmp");
    MaskEdit_StorageClock->SetText("24:00:00");
    StorageMethod = 0;
    DrawTransferPictures();

    RadioButton_ToClipboard->OnClick = [this](TObject* s) { RadioButton_DestinationClick(s); };
    RadioButton_ToFile->OnClick = [this](TObject* s) { RadioButton_DestinationClick(s); };
    for (TRadioButton* format : {RadioButton_Bitmap, RadioButton_PNG, RadioButton_Metafile,
                                 RadioButton_Text})
        format->OnClick = [this](TObject* s) { RadioButton_FormatClick(s); };
    Button_Dir->OnClick = [this](TObject* s) { Button_DirClick(s); };
    ComboBox_StorageMethod->OnChange = [this](TObject* s) { ComboBox_StorageMethodChange(s); };
    MaskEdit_StorageClock->OnChange = [this](TObject* s) { MaskEdit_StorageClockChange(s); };
    Timer_Storage->OnTimer = [this](TObject* s) { Timer_StorageTimer(s); };
    ComboBox_StorageMethodChange(nullptr);
    RadioButton_DestinationClick(nullptr);

    // ---- report page ----
    ComboBox_Reports =
        PlaceControl<TComboBox>(this, TabSheet_Report, "ComboBox_Reports", 312, 4, 180, 22);
    ComboBox_Reports->SetStyle(csDropDownList);
    Label_Printer = PlaceControl<TLabel>(this, TabSheet_Report, "Label_Printer", 312, 30, 180, 16);
    Button_Print = PlaceControl<TButton>(this, TabSheet_Report, "Button_Print", 312, 78, 180, 24,
                                         "Bericht drucken");
    TranslateComponent(Button_Print, SpeedDomain);
    Button_PrinterSettings->OnClick = [this](TObject* s) { Button_PrinterSettingsClick(s); };
    Button_Print->OnClick = [this](TObject* s) { Button_PrintClick(s); };
    ReportTree1->OnPrintVariable = [this](TObject* s, int index, PrintableReportVariable*& v) {
        ReportTree1PrintVariable(s, index, v);
    };
    SetupReports();
}

void TForm_FennicSpeed::SetupReports() {
    ReportTree1->SetReportComboBox(ComboBox_Reports);
    ReportTree1->SetVariableNameArray(ReportLabels.data(), static_cast<int>(ReportLabels.size()));
    ReportTree1->SetConfigName("");
    UpdateReportVariables();
    GraphicVariableIndexes = {kChartPicture, kTimeChartPicture};
    ReportTree1->SetGraphicVariablesIndexArray(GraphicVariableIndexes.data(),
                                               static_cast<int>(GraphicVariableIndexes.size()));
    AddExampleReport();
    // One printer driver's set-up is not confirmed on the user's behalf:
    // no key presses are sent to any window.
    ReportPrinter = ChooseReportPrinter(Caption(), Label_Printer);
    if (ReportPrinter == nullptr)
        TabSheet_Report->SetTabVisible(false);
}

void TForm_FennicSpeed::UpdateReportVariables() {
    const int shown = std::clamp(NumChannels, 1, 4);
    ReportVariableIndexes.clear();
    for (int base : {kSensor, kSource, kFilter, kMeasurand, kUnit, kValueKind})
        for (int i = 0; i < shown; ++i)
            ReportVariableIndexes.push_back(base + i);
    ReportVariableIndexes.insert(ReportVariableIndexes.end(),
                                 {kMethod, kMinSpeed, kMaxSpeed, kDate, kTime});
    if (ManagerKind == kReplayManager)
        ReportVariableIndexes.insert(ReportVariableIndexes.end(), {kMeasuringDate, kMeasuringTime});
    ReportVariableIndexes.insert(ReportVariableIndexes.end(),
                                 {kProgramVersion, kChartPicture, kTimeChartPicture});
    ReportTree1->SetVariableIndexArray(ReportVariableIndexes.data(),
                                       static_cast<int>(ReportVariableIndexes.size()));
}

void TForm_FennicSpeed::AddExampleReport() {
    ExampleReportVariables variables;
    variables.date = kDate;
    variables.time = kTime;
    variables.quantity = kMeasurand;
    variables.filter = kFilter;
    variables.chart = kChartPicture;
    variables.programVersion = kProgramVersion;
    AddStandardExampleReport(ReportTree1, &fennicspeed::T, variables);
}

UnicodeString TForm_FennicSpeed::ReportVariableText(int index) {
    if (index >= 0 && index < kMethod) {
        const FennicSpeedChannel* channel = Channels[static_cast<std::size_t>(index % 4)].get();
        if (channel == nullptr)
            return UnicodeString();
        const TFrame_SignalFyxS* frame = channel->Frame;
        const auto text = [](const TComboBox* box) {
            return box != nullptr ? box->Text() : UnicodeString();
        };
        const UnicodeString measurand = frame ? text(frame->ComboBox_Measurand) : UnicodeString();
        const UnicodeString unit = frame ? text(frame->ComboBox_Unit) : UnicodeString();
        switch (index / 4 * 4) {
        case kSensor:
            return channel->GetStatusText(0);
        case kSource:
            return channel->GetStatusText(1);
        case kFilter:
            return frame ? frame->GetDescription() : UnicodeString();
        case kMeasurand:
            return measurand + "[" + unit + "]";
        case kUnit:
            return unit;
        default: // the value kind, as the frame's list shows it
            return frame ? text(frame->ComboBox_Parameter) : UnicodeString();
        }
    }
    const UnicodeString unitName = UnitNames[UnitIndex == 0 ? 0 : 1];
    switch (index) {
    case kMethod:
        return ComboBox_Mode->Text();
    case kMinSpeed:
        return VrNumEdit_RotFmin->Text() + " " + unitName;
    case kMaxSpeed:
        return VrNumEdit_RotFmax->Text() + " " + unitName;
    default:
        return CommonReportVariableText(index, kCommonVariables, Caption(), CentralWallClock)
            .value_or(UnicodeString());
    }
}

void TForm_FennicSpeed::ReportTree1PrintVariable(TObject* /*Sender*/, int index,
                                                 PrintableReportVariable*& variable) {
    variable = nullptr;
    if (ReportTree1->IsGraphicVariable(index)) {
        if (index == kChartPicture)
            variable = ChartReportPicture(Chart1);
        else if (index == kTimeChartPicture && Chart_Time->Visible())
            variable = ChartReportPicture(Chart_Time);
        return;
    }
    variable = new StringReportVariable(index < kVariableCount ? ReportVariableText(index)
                                                               : UnicodeString());
}

void TForm_FennicSpeed::Button_PrinterSettingsClick(TObject* /*Sender*/) {
    if (PrinterSetupDialog1->Execute() && ReportPrinter != nullptr)
        Label_Printer->SetCaption(ReportPrinter->DeviceName());
}

void TForm_FennicSpeed::Button_PrintClick(TObject* /*Sender*/) {
    if (ReportPrinter != nullptr)
        ReportTree1->Print(ReportPrinter);
}
