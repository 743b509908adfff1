// How the window assembles itself, the settings of a new window, the start
// button and the switched-on and switched-off look, and the limit check after
// every result: the reporters' states, the limit-triggered storage and the
// files for the e-mail reporters.
#include "FennicBandForm.h"

#include "FennicBandChannel.h"
#include "FennicBandFrameExport.h"
#include "FennicBandFrameLimit.h"
#include "FennicBandFrameSignal.h"
#include "FennicBandReportVariables.h"

#include "ExampleReport.h"
#include "OutputGeneric.h"
#include "SysUtils.h"
#include "Translate.h"

#include <algorithm>
#include <array>

using fennicband::T;

namespace {

// Channel colours by slot: blue, purple, green and red 128 / green 64.
constexpr std::array<TColor, 4> kChannelColours = {
    static_cast<TColor>(0xFF0000), static_cast<TColor>(0x800080), static_cast<TColor>(0x008000),
    static_cast<TColor>(0x004080)};

// Reporter kinds the window accepts: e-mail, large display, radio socket,
// digital output.
constexpr int kMailOutput = 1;
constexpr std::array<int, 4> kOutputKinds = {1, 2, 3, 4};

// Storage methods started by the limit curves.
constexpr int kStoreOnCrossing = 2;
constexpr int kStoreWhileExceeded = 3;

using namespace fennicband::report;

// The manager type whose clock is the replayed measurement's.
constexpr int kReplayManager = 2;

// Height of a new window: the minimum height of the form as designed (the
// collapse above lowers the constraint by the settings pages).
constexpr int kNewWindowHeight = 640;
constexpr int kNewWindowWidth = 512;

// One colour component halfway to 255.
unsigned Halfway(unsigned c) {
    return c + (255u - c) / 2u;
}

} // namespace

TColor TForm_FennicBand::LightenColor(TColor colour) {
    const auto value = static_cast<std::uint32_t>(colour);
    std::uint32_t result = 0;
    for (int shift : {0, 8, 16}) {
        const unsigned c = (value >> shift) & 0xFFu;
        result |= static_cast<std::uint32_t>(Halfway(Halfway(c))) << shift;
    }
    return static_cast<TColor>(result);
}

// ---- construction steps ------------------------------------------------------

void TForm_FennicBand::CreateChannels() {
    NumChannels = 1;
    for (std::size_t slot = 0; slot < Channels.size(); ++slot) {
        Channels[slot] = std::make_unique<FennicBandChannelT>(this);
        FennicBandChannelT* channel = Channels[slot].get();
        AddChannel(channel);
        channel->Number = static_cast<std::uint8_t>(slot);
        channel->Color = kChannelColours[slot];
        channel->PeakColor = LightenColor(kChannelColours[slot]);
        channel->Axis = ChannelAxes[slot];
        channel->StatusBar = StatusBars[slot];
        channel->YZoomIn = VrBButton_YZoomIn[slot];
        channel->YZoomOut = VrBButton_YZoomOut[slot];
        channel->ArrowTool = ChartTool_YArrows[slot];
        channel->Init();
    }
    Channels[0]->Activate();
    if (Panel_NumChannels)
        Panel_NumChannels->SetCaption(IntToStr(NumChannels) + " " + T("Kanal"));
}

void TForm_FennicBand::InitOutputTree() {
    if (TreeView_Outputs)
        InitTree(TreeView_Outputs, AvailableRoot, UsedRoot);
    ClickOutside = false;
    for (int kind : kOutputKinds)
        if (std::find(SupportedOutputKinds.begin(), SupportedOutputKinds.end(), kind) ==
            SupportedOutputKinds.end())
            SupportedOutputKinds.push_back(kind);
}

void TForm_FennicBand::InitReport() {
    BindReportHandlers();
    if (ReportTree1 == nullptr)
        return;
    ReportTree1->SetReportComboBox(ComboBox_Reports);
    ReportTree1->SetVariableNameArray(ReportLabels.data(), static_cast<int>(ReportLabels.size()));
    ReportTree1->SetConfigName("");
    UpdateReportVariables();
    GraphicVariables = {kChartPicture};
    ReportTree1->SetGraphicVariablesIndexArray(GraphicVariables.data(),
                                               static_cast<int>(GraphicVariables.size()));
    AddSampleReport();
    // One printer driver's set-up dialog is not confirmed on the user's
    // behalf: no key presses are sent to any window.
    Printer = ChooseReportPrinter(Caption(), Label_Printer);
    if (Printer == nullptr && TabSheet_Report)
        TabSheet_Report->SetTabVisible(false);
}

void TForm_FennicBand::UpdateReportVariables() {
    if (ReportTree1 == nullptr)
        return;
    std::vector<int>& offered = OfferedReportVariables;
    offered.clear();
    const int shown = std::clamp(NumChannels, 1, 4);
    for (int base : {kSensor, kSource, kMeasurand, kUnit, kMean})
        for (int i = 0; i < shown; ++i)
            offered.push_back(base + i);
    for (int i = 0; i < shown; ++i) {
        const FennicBandChannelT* channel = GetChannel(i);
        if (channel && channel->SignalFrame && channel->SignalFrame->GetPeakCode() != -1)
            offered.push_back(kPeak + i);
    }
    offered.insert(offered.end(), {kDate, kTime});
    if (ManagerKind == kReplayManager)
        offered.insert(offered.end(), {kMeasuringDate, kMeasuringTime});
    offered.insert(offered.end(), {kProgramVersion, kBandList, kAmplitudeList, kChartPicture});
    ReportTree1->SetVariableIndexArray(offered.data(), static_cast<int>(offered.size()));
}

void TForm_FennicBand::AddSampleReport() {
    ExampleReportVariables variables;
    variables.date = kDate;
    variables.time = kTime;
    variables.quantity = kMeasurand;
    variables.chart = kChartPicture;
    variables.programVersion = kProgramVersion;
    AddStandardExampleReport(ReportTree1, &fennicband::T, variables);
}

void TForm_FennicBand::CreateExportFrame() {
    if (ExportFrame == nullptr) {
        ExportFrame = new TFrame_ExportFyxB(this, this);
        ExportFrame->SetName("Frame_Export");
        if (TabSheet_DataTransfer)
            ExportFrame->SetParent(TabSheet_DataTransfer);
        ExportFrame->SetAlign(alClient);
        ExportFrame->Init();
    }
    if (Frame_Signals)
        TranslateComponent(Frame_Signals, BandDomain);
}

void TForm_FennicBand::InitDefaults() {
    SetWidth(kNewWindowWidth);

    static const char* const modeTexts[FennicBandModeCount] = {
        "Breite der Bänder, Messgröße und Grenzwertkurven können eingestellt werden.",
        "Frequenzbereich, Breite der Bänder, Messgröße und Grenzwertkurven sind auf ISO-Linien "
        "vorkonfiguriert (ISO 2631-2).",
        "Frequenzbereich, Breite der Bänder, Messgröße und Grenzwertkurven sind auf VC-Linien "
        "vorkonfiguriert.",
        "Frequenzbereich, Breite der Bänder, Messgröße und Grenzwertkurven sind auf Nano-Linien "
        "vorkonfiguriert.",
        "Breite der Bänder und Messgröße sind auf akustische Messungen im hörbaren Bereich "
        "vorkonfiguriert. Die Grenzwertkurven können frei eingestellt werden."};
    for (int mode = 0; mode < FennicBandModeCount; ++mode)
        ModeTexts[static_cast<std::size_t>(mode)] = T(modeTexts[mode]);

    Mode = ModeVC;
    if (cxComboBox_Mode && cxComboBox_Mode->Items()->Count() > 0) {
        const int item = cxComboBox_Mode->Items()->IndexOfValue(Mode);
        cxComboBox_Mode->SetItemIndex(item >= 0 ? item : 0);
    }

    // Both switches update the start button and the cursors' unit text; a
    // new window ends on the vibration settings.
    if (Frame_Signals) {
        Frame_Signals->ShowAcousticPages();
        Frame_Signals->ShowSignalPages();
    }

    MoveSteps = {10.0, 20.0, 50.0, 100.0};
    if (ComboBox_fDiff && ComboBox_fDiff->Items()->Count() > 2) {
        ComboBox_fDiff->SetItemIndex(2);
        ComboBox_fDiffChange(ComboBox_fDiff);
    }

    for (TCheckBox* box : {CheckBox_YGridFine, CheckBox_fGridDecadic, CheckBox_PeakFinderOn})
        if (box)
            box->SetChecked(false);
    if (CheckBox_PeakFinderOn)
        CheckBox_PeakFinderOnClick(CheckBox_PeakFinderOn);

    if (TrackBar_Valley)
        TrackBar_Valley->SetPosition(4);
    if (TrackBar_SeaLevel)
        TrackBar_SeaLevel->SetPosition(2);

    const std::array<std::pair<TCheckBox*, bool>, 4> marking = {
        std::pair{CheckBox_DrawPeakIndex, false}, std::pair{CheckBox_DrawPeak_fnom, true},
        std::pair{CheckBox_DrawPeak_f, false}, std::pair{CheckBox_DrawPeak_Amplitude, true}};
    for (const auto& [box, on] : marking)
        if (box)
            box->SetChecked(on);

    ZoomButtons = {nullptr, nullptr, SpeedButton_SplitZoomMax, SpeedButton_SplitZoomOneScale};
    YZoomMode = 2;

    if (TimerPanel)
        TimerPanel->SetPreString(T("Einschwingen:"));
    if (PageControl_Settings && TabSheet_Mode)
        PageControl_Settings->SetActivePage(TabSheet_Mode);

    // Marked expanded, so that collapsing really collapses.
    Expanded = true;
    CompressView();
    SetHeight(kNewWindowHeight);
}

// ---- run state ---------------------------------------------------------------

bool TForm_FennicBand::UpdateStartButton() {
    const bool possible = Frame_Signals == nullptr || Frame_Signals->CanStart();
    if (VrPowerButton1)
        VrPowerButton1->SetEnabled(possible);
    if (Panel_Buttons)
        Panel_Buttons->ShowHint = !possible;
    return possible;
}

void TForm_FennicBand::ShowSwitchedOn() {
    if (VrPowerButton1) {
        VrPowerButton1->SetCaption(T("Stop"));
        VrPowerButton1->SetActive(SwitchedOn);
    }
    for (int i = 0; i < NumChannels; ++i)
        if (FennicBandChannelT* channel = GetChannel(i))
            channel->MarkStatusActive();
    SetOutputsActive(UsedOutputs, true);
}

void TForm_FennicBand::ShowSwitchedOff() {
    if (VrPowerButton1) {
        VrPowerButton1->SetCaption(T("Start"));
        VrPowerButton1->SetActive(SwitchedOn);
    }
    if (TimerPanel)
        TimerPanel->Hide();
    for (int i = 0; i < NumChannels; ++i)
        if (FennicBandChannelT* channel = GetChannel(i))
            channel->MarkStatusIdle();
    SetOutputsActive(UsedOutputs, false);
}

// ---- limit reporting ---------------------------------------------------------

namespace {

// The current limit frames of the channels in use.
std::vector<TFrame_LimitBase*> LimitFrames(const TForm_FennicBand& window) {
    std::vector<TFrame_LimitBase*> frames;
    for (int i = 0; i < std::clamp(window.NumChannels, 0, 4); ++i)
        if (FennicBandChannelT* channel = window.GetChannel(i);
            channel && channel->CurrentLimitFrame)
            frames.push_back(channel->CurrentLimitFrame);
    return frames;
}

template <class Pred> bool AnyFrame(const std::vector<TFrame_LimitBase*>& frames, Pred pred) {
    return std::any_of(frames.begin(), frames.end(),
                       [&pred](const TFrame_LimitBase* frame) { return pred(*frame); });
}

bool Exceeded(const TFrame_LimitBase& frame) {
    return frame.IsViolated();
}

} // namespace

void TForm_FennicBand::CheckLimits() {
    if (RemainingSettlingTime() > 0.0)
        return;
    const std::vector<TFrame_LimitBase*> frames = LimitFrames(*this);
    const bool anyOn = AnyFrame(frames, [](const TFrame_LimitBase& f) { return f.IsShown(); });
    if (!anyOn && OutputStateSent)
        return;
    const bool report =
        AnyFrame(frames, [](const TFrame_LimitBase& f) { return f.IsCheckEnabled(); }) ||
        !OutputStateSent;
    const int method = ExportFrame ? ExportFrame->GetStorageMethod() : 0;
    const bool storage = method == kStoreOnCrossing || method == kStoreWhileExceeded;
    if (!report && !storage)
        return;

    const bool before = AnyFrame(frames, Exceeded);
    for (int i = 0; i < std::clamp(NumChannels, 0, 4); ++i)
        if (FennicBandChannelT* channel = GetChannel(i))
            channel->CheckLimits();
    const bool after = AnyFrame(LimitFrames(*this), Exceeded);
    const bool changed = before != after;

    if (report) {
        // Every result with an exceeded limit stores a file for the e-mail
        // reporters, not only the first one.
        if (after && IsOutputTypeUsed(kMailOutput))
            StoreForEmail();
        if (changed || !OutputStateSent)
            SendOutputStates();
    }
    if (storage && ExportFrame &&
        ((method == kStoreOnCrossing && changed) || (method == kStoreWhileExceeded && after)))
        ExportFrame->AutoStore();
}

void TForm_FennicBand::ResetOutputStates() {
    OutputStateSent = false;
}

void TForm_FennicBand::SendOutputStates() {
    // State 1 is never sent.
    const int state = AnyFrame(LimitFrames(*this), Exceeded) ? 2 : 0;
    for (const OutputInfo& info : UsedOutputs)
        if (info.Output)
            info.Output->OutputState(state);
    OutputStateSent = true;
}

void TForm_FennicBand::StoreForEmail() {
    if (ExportFrame == nullptr)
        return;
    // The frame forgets its last file before it writes, and learns a name
    // only for a file written completely: a failed write hands nothing on.
    ExportFrame->Store(3);
    SendFileToMailOutputs(ExportFrame->GetLastFileName());
}

void TForm_FennicBand::SendFileToMailOutputs(const UnicodeString& fileName) {
    if (fileName.IsEmpty() || !FileExists(fileName))
        return;
    TStringList files;
    files.Add(fileName);
    for (const OutputInfo& info : UsedOutputs)
        if (info.Output && info.Output->GetType() == kMailOutput)
            info.Output->OutputFiles(&files);
}
