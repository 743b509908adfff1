// The recorder's side of the report tree: which of its 50 variables are
// offered, the example report of a new window, what each variable prints,
// and the printer the reports go to.
#include "RivloForm.h"

#include "DateUtils.h"
#include "ExampleReport.h"
#include "Formathelper.h"
#include "Printers.h"
#include "ReportPrinting.h"
#include "ReportVariables.h"
#include "RivloAlarmFrame.h"
#include "RivloChannel.h"
#include "RivloSignalFrame.h"

#include <algorithm>

using rivlo::T;

namespace {

// First variable of each per-channel group (channel 1; channel n adds n - 1).
constexpr int kSensor = 0;
// Each group takes four numbers, one per channel, so the source of channel 3 is 4 + 2 = 6.
// ReportVariableText splits an index by this step of 4, so groups must stay multiples of 4 and
// below kDate.
constexpr int kSource = 4;
constexpr int kSpeedSource = 8;
constexpr int kHighPass = 12;
constexpr int kLowPass = 16;
constexpr int kOrder = 20;
constexpr int kAlarm = 24;
constexpr int kWarning = 28;
constexpr int kQuantityWithUnit = 32;
constexpr int kUnit = 36;
constexpr int kParameter = 40;
// Variables of the whole window.
constexpr int kDate = 44;
constexpr int kTime = 45;
constexpr int kProgramVersion = 46;
constexpr int kChartPicture = 47;
constexpr int kMeasuringDate = 48;
constexpr int kMeasuringTime = 49;
// One past the last index; ReportVariableText returns empty text from here on.
constexpr int kVariableCount = 50;

// The manager build whose wall clock runs with the replayed measurement.
constexpr int kReplayBuild = 2;

// A channel without a status bar, or without the requested panel, gives empty text.
UnicodeString StatusPanelText(const RivloChannelT& channel, int panel) {
    if (channel.StatusBar == nullptr)
        return UnicodeString();
    const TStatusPanel* item = channel.StatusBar->Panels()->Items(panel);
    return item ? item->Text() : UnicodeString();
}

// Accepts any control type with a Text method, so edits and combo boxes share the one null check.
template <class Control> UnicodeString TextOf(const Control* control) {
    return control ? control->Text() : UnicodeString();
}

} // namespace

void TForm_Rivlo::InitReport() {
    // The user picks one of the tree's reports; nothing to type.
    ComboBox_Reports->SetStyle(csDropDownList);
    ReportTree1->SetReportComboBox(ComboBox_Reports);
    ReportTree1->SetVariableNameArray(ReportVariableNames.data(),
                                      static_cast<int>(ReportVariableNames.size()));
    // The template keys carry no prefix.
    ReportTree1->SetConfigName("");
    ReportTree1->OnPrintVariable = [this](TObject* sender, int index,
                                          PrintableReportVariable*& var) {
        ReportTree1PrintVariable(sender, index, var);
    };
    UpdateReportVariables();
    // The chart is the one variable printed as a picture; ReportTree1PrintVariable asks the tree
    // about this list to choose between picture and text.
    GraphicVariableIndexes = {kChartPicture};
    ReportTree1->SetGraphicVariablesIndexArray(GraphicVariableIndexes.data(),
                                               static_cast<int>(GraphicVariableIndexes.size()));
    AddExampleReport();

    Button_PrinterSettings->OnClick = [this](TObject* s) { Button_PrinterSettingsClick(s); };
    Button_Print->OnClick = [this](TObject* s) { Button_PrintClick(s); };
    // The printer set-up is never confirmed on the user's behalf: whatever
    // the default printer is, it is taken as it stands.
    Printer = ChooseReportPrinter(Caption(), Label_Printer);
    // Without a printer the whole report page is hidden, and the print button with it.
    if (Printer == nullptr)
        TabSheet_Report->SetTabVisible(false);
}

void TForm_Rivlo::UpdateReportVariables() {
    // A fifth channel would run into the next group's numbers, so the count is held to the four
    // slots.
    const int shown = std::clamp(NumChannels, 0, 4);
    // The list is rebuilt from scratch on each call, as channels come and go. With two channels,
    // an edition other than 2 and no replay build it holds 9 groups of 2, date, time, version and
    // picture: 22 entries.
    ReportVariableIndexes.clear();
    for (int group : {kSensor, kSource, kSpeedSource, kHighPass, kLowPass, kOrder, kAlarm,
                      kWarning, kQuantityWithUnit, kUnit, kParameter}) {
        // Speed source and order are Pro features.
        if ((group == kSpeedSource || group == kOrder) && Edition != 2)
            continue;
        for (int i = 0; i < shown; ++i)
            ReportVariableIndexes.push_back(group + i);
    }
    ReportVariableIndexes.insert(ReportVariableIndexes.end(), {kDate, kTime});
    if (ManagerKind == kReplayBuild)
        ReportVariableIndexes.insert(ReportVariableIndexes.end(),
                                     {kMeasuringDate, kMeasuringTime});
    ReportVariableIndexes.insert(ReportVariableIndexes.end(), {kProgramVersion, kChartPicture});
    // The list is kept up to date even when there is no tree to hand it to.
    if (ReportTree1)
        ReportTree1->SetVariableIndexArray(ReportVariableIndexes.data(),
                                           static_cast<int>(ReportVariableIndexes.size()));
}

void TForm_Rivlo::AddExampleReport() {
    AddStandardExampleReport(ReportTree1, &rivlo::T,
                             {kDate, kTime, kQuantityWithUnit, kChartPicture, kProgramVersion});
}

UnicodeString TForm_Rivlo::ReportVariableText(int index) {
    if (index < 0 || index >= kVariableCount)
        return UnicodeString();
    if (index < kDate) {
        // The remainder picks the channel and the rounded-down multiple of 4 the group: index 14
        // gives channel 3 and 14 / 4 * 4 = 12, the high-pass group.
        const RivloChannelT* channel = GetChannel(index % 4 + 1);
        if (channel == nullptr)
            return UnicodeString();
        const TSignalFrame_Rvl* signal = channel->SignalFrame;
        const TFrame_Alarm* alarm = channel->AlarmFrame;
        // Alarm and warning share this unit, which is read from the alarm frame's label and is
        // empty if frame or label is missing.
        const UnicodeString alarmUnit =
            alarm && alarm->Label_AlarmUnit ? alarm->Label_AlarmUnit->Caption() : UnicodeString();
        switch (index / 4 * 4) {
        case kSensor:
            return StatusPanelText(*channel, 0);
        case kSource:
            return StatusPanelText(*channel, 1);
        case kSpeedSource:
            return signal ? TextOf(signal->ComboBox_SpeedInputs) : UnicodeString();
        case kHighPass:
            return signal ? TextOf(signal->VrNumEdit_fmin) + " Hz" : UnicodeString();
        case kLowPass:
            return signal ? TextOf(signal->VrNumEdit_fmax) + " Hz" : UnicodeString();
        case kOrder:
            return signal ? TextOf(signal->VrNumEdit_OrderNom) + ":" +
                                TextOf(signal->VrNumEdit_OrderDenom)
                          : UnicodeString();
        case kAlarm:
            return alarm ? TextOf(alarm->VrNumEdit_Alarm) + " " + alarmUnit : UnicodeString();
        case kWarning: {
            if (alarm == nullptr)
                return UnicodeString();
            UnicodeString level;
            // The warning level is fetched as a number and so has to be formatted here, while the
            // alarm level is taken as the text in its edit field.
            DoubleToEngineering(alarm->GetWarningLevel(), level);
            return level + " " + alarmUnit;
        }
        case kQuantityWithUnit:
            return signal ? signal->GetMeasurandText() + " [" + signal->GetUnitText() + "]"
                          : UnicodeString();
        case kUnit:
            return signal ? signal->GetUnitText() : UnicodeString();
        default: // kParameter
            return signal ? signal->GetParameterText() : UnicodeString();
        }
    }
    // The chart picture has no text.
    return CommonReportVariableText(
               index, {kDate, kTime, kProgramVersion, kMeasuringDate, kMeasuringTime}, Caption(),
               CentralWallClock)
        .value_or(UnicodeString());
}

void TForm_Rivlo::ReportTree1PrintVariable(TObject* /*Sender*/, int index,
                                           PrintableReportVariable*& var) {
    if (ReportTree1 == nullptr || !ReportTree1->IsGraphicVariable(index)) {
        // The new object is handed over through var and is not deleted here. An unknown index
        // still yields a variable, with empty text.
        var = new StringReportVariable(ReportVariableText(index));
        return;
    }
    // For another graphic index, or when no picture can be made, var stays as the caller passed it
    // in.
    if (index != kChartPicture)
        return;
    if (PrintableReportVariable* picture = ChartReportPicture(Chart1))
        var = picture;
}

void TForm_Rivlo::Button_PrinterSettingsClick(TObject* /*Sender*/) {
    ChooseReportPrinter(PrinterSetupDialog1, Printer, Label_Printer);
}

void TForm_Rivlo::Button_PrintClick(TObject* /*Sender*/) {
    // Printer is the one chosen in InitReport; if there was none, the page holding this button is
    // hidden.
    PrintReportTree(ReportTree1, Printer);
}
