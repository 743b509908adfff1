// The report page: the offered report variables, the example report, the
// printed value of each variable, the printer and printing.
#include "OskelForm.h"

#include "DateUtils.h"
#include "ExampleReport.h"
#include "OskelChannel.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"
#include "Printers.h"
#include "ReportPrinting.h"
#include "ReportVariables.h"
#include "WallClockMemory.h"

#include <algorithm>

using oskel::T;

namespace {

// Variable numbers: per-channel rows are base + channel index.
enum : int {
    // The per-channel bases lie four apart, one number for each possible channel: 14 is kLowPass
    // (12) for channel index 2. Numbers 68 to 82 belong to the window as a whole. kDecrement takes
    // up 83 to 86 and is no multiple of four, so ReportVariableText has to find its base
    // separately. A new per-channel row needs four free numbers in a run.
    kSensor = 0,
    kSource = 4,
    kHighPass = 8,
    kLowPass = 12,
    kQuantity = 16,
    kUnit = 20,
    kInverted = 24,
    kAveraged = 28,
    kAverages = 32,
    kDecayUpper = 36,
    kDecayLower = 40,
    kDecayTime = 44,
    kDecayExp = 48,
    kHicBegin = 52,
    kHicEnd = 56,
    kHicDuration = 60,
    kHicValue = 64,
    kHicRange = 68,
    kHicType = 69,
    kEvaluation = 70,
    kTriggerKind = 71,
    kTriggerSource = 72,
    kTriggerMode = 73,
    kTriggerSlope = 74,
    kTriggerLevel = 75,
    kPretrigger = 76,
    kPosttrigger = 77,
    kDate = 79,
    kTime = 80,
    kProgramVersion = 81,
    kChartPicture = 82,
    kDecrement = 83,
    kMeasuringDate = 87,
    kMeasuringTime = 88,
};

constexpr int kFullVariant = 2;
constexpr int kReplayBuild = 2;
constexpr int kDecayChosen = 1;
constexpr int kHicChosen = 2;

// A control that does not exist prints as empty text, so the callers need no null test of their
// own.
UnicodeString TextOf(const TControl* control) {
    return control ? control->Text() : UnicodeString();
}

UnicodeString CaptionOf(const TControl* control) {
    return control ? control->Caption() : UnicodeString();
}

UnicodeString Flag(const TCheckBox* box) {
    return box && box->Checked() ? "1" : "0";
}

// The caption of the first checked button.
UnicodeString CheckedCaption(std::initializer_list<const TRadioButton*> buttons) {
    // Null entries are skipped, and with no button checked the result is empty.
    for (const TRadioButton* button : buttons)
        if (button && button->Checked())
            return button->Caption();
    return UnicodeString();
}

// The sensor and source rows are read back from panels 0 and 1 of the channel's status bar; a
// missing bar or panel gives empty text.
UnicodeString PanelText(const OskelChannel& channel, int panel) {
    if (channel.statusBar == nullptr)
        return UnicodeString();
    const TStatusPanel* item = channel.statusBar->Panels()->Items(panel);
    return item != nullptr ? item->Text() : UnicodeString();
}

} // namespace

void TForm_Oskel::BuildReportVariableList() {
    // A fifth channel would run into the numbers of the next base: kSensor + 4 is already kSource.
    const int n = std::clamp(channelCount, 0, 4);
    const bool full = variant == kFullVariant;
    // Without the box the choice counts as 0, which adds neither the decay rows nor the HIC rows.
    const int evaluation = ComboBox_Evaluation ? ComboBox_Evaluation->ItemIndex() : 0;
    reportVariableIndexes.clear();
    // Numbers are grouped by row, not by channel: with two channels the first call appends 0, 1,
    // 4, 5, 8, 9 and so on up to 20, 21.
    auto perChannel = [&](std::initializer_list<int> bases) {
        for (int base : bases)
            for (int i = 0; i < n; ++i)
                reportVariableIndexes.push_back(base + i);
    };
    perChannel({kSensor, kSource, kHighPass, kLowPass, kQuantity, kUnit});
    if (full) {
        perChannel({kInverted, kAveraged, kAverages});
        reportVariableIndexes.push_back(kEvaluation);
        if (evaluation == kDecayChosen) {
            perChannel({kDecayUpper, kDecayLower, kDecayTime, kDecayExp, kDecrement});
        } else if (evaluation == kHicChosen) {
            reportVariableIndexes.insert(reportVariableIndexes.end(), {kHicRange, kHicType});
            perChannel({kHicBegin, kHicEnd, kHicDuration, kHicValue});
        }
    }
    reportVariableIndexes.insert(reportVariableIndexes.end(),
                                 {kTriggerKind, kTriggerSource, kTriggerMode, kTriggerSlope,
                                  kTriggerLevel, kPretrigger, kPosttrigger, kDate, kTime});
    // The measuring date and time come in addition to the ordinary date and time, and just for
    // this instrument type.
    if (GetIMType() == kReplayBuild)
        reportVariableIndexes.insert(reportVariableIndexes.end(), {kMeasuringDate, kMeasuringTime});
    reportVariableIndexes.insert(reportVariableIndexes.end(), {kProgramVersion, kChartPicture});
    // The tree keeps a reference: it is handed over after every change.
    if (ReportTree1)
        ReportTree1->SetVariableIndexArray(reportVariableIndexes.data(),
                                           static_cast<int>(reportVariableIndexes.size()));
}

void TForm_Oskel::BuildSampleReport() {
    AddStandardExampleReport(ReportTree1, &oskel::T,
                             {kDate, kTime, kQuantity, kChartPicture, kProgramVersion});
    // The report set-up runs once at construction; the page's handlers are
    // bound with it.
    if (ReportTree1)
        ReportTree1->OnPrintVariable = [this](TObject* sender, int index,
                                              PrintableReportVariable*& var) {
            ReportTree1PrintVariable(sender, index, var);
        };
    if (Button_PrinterSettings)
        Button_PrinterSettings->OnClick = [this](TObject* s) { Button_PrinterSettingsClick(s); };
    if (Button_Print)
        Button_Print->OnClick = [this](TObject* s) { Button_PrintClick(s); };
}

UnicodeString TForm_Oskel::ReportVariableText(int index) {
    // Numbers outside the variable table end here, so a negative index cannot reach the channel
    // lookup below.
    if (index < 0 || index >= static_cast<int>(kReportVariables))
        return UnicodeString();
    // Integer division drops the channel part: 46 becomes 46 / 4 * 4 = 44, which is kDecayTime for
    // channel index 2. Number 85 goes the other way, to base 83, and again gives channel index 2.
    if (index < kHicRange || (index >= kDecrement && index < kMeasuringDate)) {
        const int base = index >= kDecrement ? kDecrement : index / 4 * 4;
        const OskelChannel* channel = GetChannel(index - base);
        // A report can name a channel that is not there at the moment; its rows then print empty.
        if (channel == nullptr)
            return UnicodeString();
        const TFrame_SignalOsk* s = channel->signalFrame;
        switch (base) {
        case kSensor:
            return PanelText(*channel, 0);
        case kSource:
            return PanelText(*channel, 1);
        case kHighPass:
            return s ? TextOf(s->VrNumEdit_fmin) + " Hz" : UnicodeString();
        case kLowPass:
            return s ? TextOf(s->VrNumEdit_fmax) + " Hz" : UnicodeString();
        case kQuantity:
            return s ? TextOf(s->ComboBox_Measurand) + " [" + TextOf(s->ComboBox_Unit) + "]"
                     : UnicodeString();
        case kUnit:
            return s ? TextOf(s->ComboBox_Unit) : UnicodeString();
        case kInverted:
            return s ? Flag(s->CheckBox_Invert) : UnicodeString();
        case kAveraged:
            return s ? Flag(s->CheckBox_Stat) : UnicodeString();
        case kAverages:
            return s ? TextOf(s->VrNumEdit_Stat) : UnicodeString();
        case kDecayUpper:
        case kDecayLower:
        case kDecayTime:
        case kDecayExp:
            // The row is the channel index and the column follows from the base: 36, 40, 44 and 48
            // give columns 0 to 3. The decrement has a case of its own because its base 83 does
            // not fit this formula.
            return decayFrame ? decayFrame->CellText(index - base, (base - kDecayUpper) / 4)
                              : UnicodeString();
        case kDecrement:
            return decayFrame ? decayFrame->CellText(index - base, 4) : UnicodeString();
        default: // the HIC columns, begin, end, duration, value
            // Bases 52, 56, 60 and 64 arrive here and give columns 0 to 3. A new per-channel row
            // without its own case would land here as well.
            return hicFrame ? hicFrame->CellText(index - base, (base - kHicBegin) / 4)
                            : UnicodeString();
        }
    }
    // What is left, 68 to 82 and the numbers from 87 on, describes the whole window and needs no
    // channel.
    switch (index) {
    case kHicRange:
        return hicFrame ? hicFrame->RangeText() : UnicodeString();
    case kHicType:
        return hicFrame ? "HIC" + hicFrame->TypeText() + " (ms)" : UnicodeString();
    case kEvaluation:
        return TextOf(ComboBox_Evaluation);
    case kTriggerKind:
        return CheckedCaption({RadioButton_analog, RadioButton_digital});
    case kTriggerSource:
        return TextOf(ComboBox_TriggerSource);
    case kTriggerMode:
        return CheckedCaption(
            {RadioButton_TriggerFree, RadioButton_TriggerNormal, RadioButton_TriggerSingle});
    case kTriggerSlope:
        return CheckedCaption({RadioButton_Rising, RadioButton_Falling});
    case kTriggerLevel:
        return TextOf(VrNumEdit_TriggerLevel) + " " + CaptionOf(Label_TriggerLevel);
    case kPretrigger:
        return TextOf(VrNumEdit_Pretrigger) + " ms";
    case kPosttrigger:
        return TextOf(VrNumEdit_Posttrigger) + " ms";
    default:
        // 78 (never offered) and the picture print an empty text.
        return CommonReportVariableText(
                   index, {kDate, kTime, kProgramVersion, kMeasuringDate, kMeasuringTime},
                   Caption(), CentralWallClock)
            .value_or(UnicodeString());
    }
}

void TForm_Oskel::ReportTree1PrintVariable(TObject* /*Sender*/, int index,
                                           PrintableReportVariable*& var) {
    // Text is the normal case: without a tree, or for a number the tree does not call graphic, a
    // new text object is handed back through var. A graphic number other than kChartPicture leaves
    // var as the caller passed it.
    if (ReportTree1 == nullptr || !ReportTree1->IsGraphicVariable(index)) {
        var = new StringReportVariable(ReportVariableText(index));
        return;
    }
    // The picture is the y-t chart in either mode.
    if (index == kChartPicture)
        var = ChartReportPicture(Chart1);
}

void TForm_Oskel::Button_PrinterSettingsClick(TObject* /*Sender*/) {
    // The set-up is the user's to confirm: no key press is sent for them.
    ChooseReportPrinter(PrinterSetupDialog1, printer, Label_Printer);
}

void TForm_Oskel::Button_PrintClick(TObject* /*Sender*/) {
    PrintReportTree(ReportTree1, printer);
}
