// Analyzer window: the buttons above the settings pages, the analysis mode
// switch, adding and removing channels, the event reporters the window uses,
// report printing, the limit-curve pages and the window's move.
#include "FennicForm.h"

#include "FennicChannel.h"
#include "FennicFrameBearing.h"
#include "FennicFrameFFT.h"
#include "FennicFrameMarkers.h"
#include "FennicSignalFrames.h"
#include "FrameOutputRvl.h"
#include "OutputGeneric.h"
#include "Printers.h"
#include "ReportPrinting.h"
#include "SysUtils.h"
#include "VAZInput.h"

#include <algorithm>

using fennic::T;

namespace {

// Channel 1's input samples too slowly for the weighting filters below this.
constexpr double kAcousticMinRate = 40000.0;

} // namespace

// ---------------------------------------------------------------- buttons and window

void TForm_Fennic::FormClose(TObject* Sender, TCloseAction& Action) {
    // The measurement is stopped before the base class handles the closing, while the window is
    // still complete.
    if (SwitchedOn)
        SwitchOff();
    TForm_VAZInstrument::FormClose(Sender, Action);
}

// After stopping, the channels are redrawn from what they hold; after starting, the measurement
// itself brings new curves.
void TForm_Fennic::VrPowerButton1Click(TObject* /*Sender*/) {
    if (!SwitchedOn) {
        SwitchOn();
        return;
    }
    SwitchOff();
    RedrawAllChannels();
}

void TForm_Fennic::Button_SettingsClick(TObject* /*Sender*/) {
    if (Expanded)
        CompressView();
    else
        ExpandView();
}

void TForm_Fennic::Button_CloneClick(TObject* /*Sender*/) {
    Clone();
}

void TForm_Fennic::BitBtn_CopyClick(TObject* /*Sender*/) {
    if (ExportFrame)
        ExportFrame->ExportNow();
}

void TForm_Fennic::AlignMainInstrument() {
    if (!Active())
        return;
    // The integer holds a TComInstrument pointer, so it must first become exactly that type. Only
    // dynamic_cast can then find the form within the object; it gives null for no host or for a
    // host of another kind.
    auto* main = dynamic_cast<TForm_VAZInstrument*>(
        reinterpret_cast<TComInstrument*>(InternalF(205, nullptr)));
    if (!main)
        return;
    auto* first = reinterpret_cast<TComInstrument*>(main->InternalF(206, nullptr));
    // Both sides are compared as TComInstrument pointers, since the form's own address may differ
    // from that of its base. Only the instrument the host names in answer to 206 moves it, so
    // several remote windows do not pull at the same host.
    if (first == static_cast<TComInstrument*>(this))
        main->AlignToRemoteInstrument(this);
}

// ---------------------------------------------------------------- analysis mode

void TForm_Fennic::ShowMarkerLabels(bool show) {
    // With show false both frames lose their labels. With show true only the idle one does, and
    // the active one draws its labels afterwards.
    for (TFrame_Markers* frame : {FreqMarkersFrame, OrderMarkersFrame})
        if (frame && !(show && frame == MarkersFrame))
            frame->HideAllLabels();
    if (show && MarkersFrame)
        MarkersFrame->ShowActiveLabels();
}

void TForm_Fennic::ComboBox_ModeChange(TObject* /*Sender*/) {
    // The steps below rebuild inputs, pages and ranges, so the measurement stops first; wasOn
    // remembers to start it again at the end.
    const bool wasOn = SwitchedOn;
    if (wasOn)
        SwitchOff();

    const int old = AnalysisMode;
    // A missing box counts as mode 0, whereas a value outside 0 to 6 keeps the old mode.
    const int chosen = cxComboBox_Mode ? cxComboBox_Mode->Value() : 0;
    // Nothing chosen (an empty list) keeps the mode.
    const int mode = chosen >= 0 && chosen <= 6 ? chosen : old;
    // The old mode is undone before AnalysisMode changes. Modes 5 and 6 both replace the signal
    // pages, so leaving either one restores them, also when going from 6 to 5.
    if (old == 4 && mode != 4)
        LeaveTransferMode();
    else if ((old == 5 || old == 6) && mode != old && Frame_Signals)
        Frame_Signals->ShowSignalPages();

    // Set before the mode's own steps, because handlers called from them, such as
    // Button_RemoveChannelClick, read it.
    AnalysisMode = mode;
    // Pages "Amplitudenliste" and "Markierung" stay hidden at feature level 0.
    const bool tablePages = FeatureLevel != 0;
    // The mode's pages: "Wälzlagerdiagnose", "Markierung" and (always, but
    // not at level 0) "Amplitudenliste"; and the start button where the
    // mode enables it.
    auto modePages = [this, tablePages](bool start, bool bearing, bool markers) {
        // False does not lock the button; it only leaves the decision to UpdateStartEnabled near
        // the end.
        if (start && VrPowerButton1)
            VrPowerButton1->SetEnabled(true);
        if (TabSheet_BearingDiagnostics)
            TabSheet_BearingDiagnostics->SetTabVisible(bearing);
        if (BearingFrame && bearing)
            BearingFrame->ShowMarkers();
        else if (BearingFrame)
            BearingFrame->HideMarkers();
        if (TabSheet_Markers)
            TabSheet_Markers->SetTabVisible(markers && tablePages);
        // Uses the same condition as the page, so no labels stay on the chart without the page
        // that controls them.
        ShowMarkerLabels(markers && tablePages);
        if (TabSheet_Peak)
            TabSheet_Peak->SetTabVisible(tablePages);
    };
    // Visits all four channels, shown or not, so that a channel added later already has the
    // selectors of the current mode.
    auto forEachFrame = [this](auto step) {
        for (int i = 0; i < 4; ++i)
            if (FennicChannel* channel = GetChannel(i))
                if (TFrame_SignalFyx* frame = channel->GetSignalFrame())
                    step(frame);
    };
    auto enableSelectors = [&] {
        forEachFrame([](TFrame_SignalFyx* frame) {
            frame->EnableMeasurand();
            frame->EnableUnit();
            frame->EnableParameter();
        });
    };
    auto fftCaption = [this](const char* caption) {
        if (TabSheet_ExtendedFFT)
            TabSheet_ExtendedFFT->SetCaption(caption);
    };
    // Bearing and marker labels, the bearing envelope band and the marker
    // frames join with their frames; their steps are left out here.
    switch (mode) {
    case 0:
        modePages(true, false, false);
        enableSelectors();
        ShowRpmUnits();
        ResetPhaseSize();
        // Must follow ShowRpmUnits, which at feature level 2 also shows the order unit in rpm;
        // this call hides it again.
        HideOrderUnits();
        break;
    case 1:
        modePages(true, false, true);
        fftCaption("FFT");
        enableSelectors();
        if (FftFrame) {
            FftFrame->ShowAllAveragingFunctions();
            FftFrame->UpdateAnalysisFmaxLimit();
            FftFrame->EnableWindowChoice();
        }
        ShowRpmUnits();
        ShowOrderUnits();
        // Needed because ResetPhaseSize, run by modes 0, 2 and 3, leaves the box locked.
        if (ComboBox_PhaseSize)
            ComboBox_PhaseSize->SetEnabled(true);
        break;
    case 2:
        modePages(true, true, false);
        fftCaption("FFT");
        forEachFrame([](TFrame_SignalFyx* frame) {
            // The measurand is fixed in this mode, while unit and parameter stay free.
            frame->LockBaseMeasurand();
            frame->EnableUnit();
            frame->EnableParameter();
        });
        if (FftFrame) {
            FftFrame->ShowAllAveragingFunctions();
            FftFrame->EnableWindowChoice();
        }
        ShowOrderUnits();
        // Must follow ShowOrderUnits, which at feature level 2 would show the order unit in rpm
        // again. What remains is Hz and orders in Hz.
        HideRpmUnits();
        ResetPhaseSize();
        if (BearingFrame)
            BearingFrame->ApplyEnvelopeBand();
        break;
    case 3:
        modePages(true, false, true);
        fftCaption("PSD");
        // The edited values are taken over first, so that UpdateProcessData already works with
        // them.
        if (FftFrame)
            FftFrame->ApplyEditValues();
        UpdateProcessData();
        forEachFrame([](TFrame_SignalFyx* frame) {
            frame->EnableMeasurand();
            frame->EnableUnit();
            frame->LockTrueRms();
        });
        if (FftFrame) {
            FftFrame->ShowAllAveragingFunctions();
            FftFrame->UpdateAnalysisFmaxLimit();
            // Must come after ShowAllAveragingFunctions, which would bring the hidden entry back.
            FftFrame->HideQuadraticMean();
        }
        // Together the two calls leave only Hz. A chosen order unit in rpm moves in two steps:
        // from 3 to 2 here, then from 2 to 0 in HideOrderUnits.
        HideRpmUnits();
        HideOrderUnits();
        ResetPhaseSize();
        if (FftFrame)
            FftFrame->ForceRectangularWindow();
        break;
    case 4:
        if (EnterTransferMode() != 0) {
            // Without channel 4's input there is no reference: back to the
            // previous mode, and on again when it was on.
            AnalysisMode = old;
            if (cxComboBox_Mode)
                cxComboBox_Mode->SelectByValue(old);
            ComboBox_ModeChange(nullptr);
            // The nested call found the measurement already stopped and so did not start it; only
            // this level knows that it was running.
            if (wasOn && !SwitchedOn && VrPowerButton1 && VrPowerButton1->Enabled())
                SwitchOn();
            // The nested call has already done the common steps below for the restored mode.
            return;
        }
        fftCaption("FFT");
        EnablePhaseSize();
        ShowRpmUnits();
        HideOrderUnits();
        if (FftFrame)
            FftFrame->UpdateAnalysisFmaxLimit();
        modePages(true, false, true);
        if (FftFrame) {
            FftFrame->HideQuadraticMeanAndMaximum();
            FftFrame->EnableWindowChoice();
        }
        break;
    default: { // 5 and 6
        fftCaption("FFT");
        modePages(false, false, true);
        if (FftFrame)
            FftFrame->ShowAllAveragingFunctions();
        forEachFrame([](TFrame_SignalFyx* frame) { frame->LockTrueRms(); });
        ShowRpmUnits();
        ShowOrderUnits();
        if (FftFrame) {
            FftFrame->UpdateAnalysisFmaxLimit();
            FftFrame->EnableWindowChoice();
        }
        if (mode == 5) {
            FennicChannel* first = GetChannel(0);
            VAZInput* input = first ? first->AnalogInput() : nullptr;
            // Mode 5 falls back to 6 when channel 1 is too slow: 25600 Hz gives 6, while 40000 Hz
            // and more stay at 5. Without an input to ask, 5 stays. The mode box keeps showing the
            // user's choice.
            if (input && input->GetSampleRate() < kAcousticMinRate)
                AnalysisMode = 6;
        }
        if (Frame_Signals) {
            // Tests AnalysisMode and not mode, because the step above may have turned 5 into 6.
            if (AnalysisMode == 5)
                Frame_Signals->ShowAcousticsPages();
            else
                Frame_Signals->ShowAcousticsLFPages();
        }
        break;
    }
    }

    // The common steps stand after the switch because they depend on AnalysisMode, which is final
    // only here.
    UpdateMinimumSpan();
    UpdateTriggerPage();
    UpdateEnvelopeFactor();
    UpdateFftPage();

    for (int i = 0; i < 4; ++i) {
        FennicChannel* channel = GetChannel(i);
        if (!channel)
            continue;
        // Applied after the selectors were locked or freed above, so the measurand fits the new
        // mode.
        if (TFrame_SignalFyx* frame = channel->GetSignalFrame())
            frame->ApplyMeasurand();
        channel->UpdateSensorStatus();
    }
    if (FftFrame)
        FftFrame->UpdateOverlapEnabled();

    if (AnalysisMode != 0) {
        // On an order axis the FFT edits are not applied, since the range then comes from the
        // resampling page.
        if (!OrderAxis && FftFrame)
            FftFrame->ApplyEditValues();
        UpdateProcessData();
    } else if (FftFrame) {
        // The visible range decides the analysis in mode 0.
        FftFrame->AnalysisFmin = 0.0;
        FftFrame->AnalysisFmax = InputLowPass;
    }
    UpdateFrequencyAxisRange();
    // Decides whether the start button is enabled, which the restart below depends on.
    UpdateStartEnabled();
    // Channel 4 comes and goes with the transfer-function mode.
    FitStatusBars();

    if (wasOn && VrPowerButton1 && VrPowerButton1->Enabled()) {
        SwitchOn();
        return;
    }
    // Reached only without a restart. The old spectra belong to the former mode and would
    // otherwise stay on the chart.
    for (int i = 0; i < NumChannels; ++i)
        if (FennicChannel* channel = GetChannel(i))
            channel->ClearSpectrum();
}

// ---------------------------------------------------------------- channels

void TForm_Fennic::Button_AddChannelClick(TObject* Sender) {
    // In the transfer-function mode channel 4 is the reference input.
    const int maxChannels = AnalysisMode == 4 ? 3 : 4;
    if (NumChannels >= maxChannels)
        return;
    // Indexes start at 0, so the count is the index of the next channel: with two in use, index 2
    // is channel 3. Its input is activated before anything else changes, so a failure leaves the
    // window as it was.
    FennicChannel* channel = GetChannel(NumChannels);
    if (!channel || ActivateInput(channel->GetInput24()) != 0)
        return;
    // A null Sender marks a call from code, which gets neither a restart nor the previous
    // channel's settings.
    const bool restart = Sender && SwitchedOn;
    if (restart)
        SwitchOff();
    ++NumChannels;
    if (Sender)
        if (FennicChannel* previous = GetChannel(NumChannels - 2))
            previous->CopySettingsTo(channel);
    if (Button_RemoveChannel)
        Button_RemoveChannel->SetEnabled(true);
    if (Button_AddChannel && NumChannels >= maxChannels)
        Button_AddChannel->SetEnabled(false);
    // Needs the new count, since it offers the variables of the channels in use.
    UpdateReportVariableList();
    ArrangeChannelAxes();
    channel->ShowChannel();
    FitStatusBars();
    ComboBox_PhaseSizeChange(nullptr);
    if (Frame_Signals)
        Frame_Signals->Validate();
    if (Panel_NumChannels)
        Panel_NumChannels->SetCaption(IntToStr(NumChannels) + " " + T("Kanäle"));
    if (restart)
        SwitchOn();
}

void TForm_Fennic::Button_RemoveChannelClick(TObject* /*Sender*/) {
    // One channel always remains, so the count never reaches zero here.
    if (NumChannels <= 1)
        return;
    // Enabled without regard to the mode. EnterTransferMode, which also calls this handler, locks
    // the button again afterwards where needed.
    if (Button_AddChannel)
        Button_AddChannel->SetEnabled(true);
    --NumChannels;
    if (NumChannels == 1) {
        if (Button_RemoveChannel)
            Button_RemoveChannel->SetEnabled(false);
        if (Panel_NumChannels)
            Panel_NumChannels->SetCaption(UnicodeString("1") + " " + T("Kanal"));
    } else if (Panel_NumChannels) {
        Panel_NumChannels->SetCaption(IntToStr(NumChannels) + " " + T("Kanäle"));
    }

    // After the decrement the count is the index of the removed channel: from 3 to 2, index 2
    // goes.
    FennicChannel* removed = GetChannel(NumChannels);
    if (removed) {
        // The channel's chain is released while its input is still active; the input is
        // deactivated last.
        if (SwitchedOn)
            removed->ReleaseChain();
        UpdateReportVariableList();
        removed->Hide();
        DeactivateInput(removed->GetInput24());
    }
    FitStatusBars();
    ArrangeChannelAxes();
    for (int i = 2; i < NumChannels; ++i)
        if (FennicChannel* channel = GetChannel(i))
            channel->ArrangeAnnotations();

    // A removed trigger source hands the trigger to channel 1 (internal
    // index 1), never to "In": outside the transfer-function mode channel 4
    // has no active input to trigger on.
    if (ComboBoxWithIndex_Trigger &&
        ComboBoxWithIndex_Trigger->GetInternalItemIndex() == NumChannels + 1) {
        // Internal index k stands for channel k. Removing channel 3 leaves a count of 2, and entry
        // 2 + 1 is the one that has gone.
        ComboBoxWithIndex_Trigger->SetItemIndex(1);
        ComboBox_TriggerSourceChange(nullptr);
    }

    if (Frame_Signals)
        Frame_Signals->Validate();
    // Outside mode 0, or when stopped, redrawing is enough. A running measurement in mode 0 is
    // started again with the remaining channels.
    if (AnalysisMode != 0 || !SwitchedOn) {
        RedrawAllChannels();
    } else {
        if (removed)
            removed->Redraw();
        SwitchOn();
    }
}

// ---------------------------------------------------------------- event reporters

namespace {

using OutputTree::OutputOfNode;

} // namespace

// Remembers the tree and whether the click missed a node's text; the context popup that follows
// the click uses both, as do the menu handlers for the tree.
void TForm_Fennic::TreeView_OutputsMouseDown(TObject* Sender, TMouseButton /*Button*/,
                                             TShiftState /*Shift*/, int X, int Y) {
    OutputTreeView = OutputTree::EventTree(Sender, TreeView_Outputs);
    ClickBesideNode = OutputTree::ClickBesideText(OutputTreeView, X, Y);
}

void TForm_Fennic::TreeView_OutputsContextPopup(TObject* Sender, TPoint MousePos, bool& Handled) {
    OutputTreeView = OutputTree::EventTree(Sender, TreeView_Outputs);
    // Tells the tree that the popup is dealt with, so it does not open a menu of its own.
    Handled = true;
    OutputTree::PopupForReporter(OutputTreeView, MousePos, ClickBesideNode, PopupMenu_Tree,
                                 MenuItem_Use, MenuItem_Release, MenuItem_Props);
}

void TForm_Fennic::MenuItem_UseClick(TObject* /*Sender*/) {
    // Without a remembered click the window's own tree is used, so the command also works on its
    // selection.
    TTreeView* tree = OutputTreeView ? OutputTreeView : TreeView_Outputs;
    OutputGenericT* output = tree ? OutputOfNode(tree->Selected()) : nullptr;
    if (!output || output->IsInUse())
        return;
    if (UseOfOutputAllowed(output) != 0)
        return;
    TTreeNode* node = nullptr;
    // The node is added only in the window's own tree; with any other tree node stays null and the
    // selection is left alone.
    if (tree == TreeView_Outputs) {
        tree->Items()->BeginUpdate();
        AddOutput(tree, UsedOutputs, OutputsUsedRoot, node, output);
        // The class has its own UsedOutputs, which also keeps the tree nodes and hides the base
        // class's list. The qualified name is needed to reach that one, and both must get the
        // reporter.
        TForm_VAZInstrument::UsedOutputs.push_back(output);
        tree->Items()->EndUpdate();
    }
    TakeOutputIntoUse(*this, output);
    if (node)
        tree->SetSelected(node);
}

void TForm_Fennic::MenuItem_ReleaseClick(TObject* /*Sender*/) {
    TTreeView* tree = OutputTreeView ? OutputTreeView : TreeView_Outputs;
    OutputGenericT* output = tree ? OutputOfNode(tree->Selected()) : nullptr;
    if (!output)
        return;
    // The node under "Benutzte Melder" goes, also when the menu was opened
    // on the reporter's entry among the available ones.
    auto it = std::find_if(UsedOutputs.begin(), UsedOutputs.end(),
                           [output](const OutputInfo& info) { return info.Output == output; });
    if (it != UsedOutputs.end()) {
        // The node is deleted first, because erasing the entry would lose the pointer to it.
        if (it->Node)
            it->Node->Delete();
        UsedOutputs.erase(it);
    }
    DeleteUsedOutput(output);
    // The state is sent last, so that it reports the reporter as no longer in use.
    output->Deactivate();
    output->SetInUse(false);
    SendOutputState(output);
}

void TForm_Fennic::MenuItem_PropsClick(TObject* /*Sender*/) {
    TTreeView* tree = OutputTreeView ? OutputTreeView : TreeView_Outputs;
    if (OutputGenericT* output = tree ? OutputOfNode(tree->Selected()) : nullptr)
        output->ShowSettings();
}

TColor TForm_Fennic::OutputNodeColor(TTreeNode* node) const {
    return OutputTree::NodeColor(TreeView_Outputs, node);
}

// ---------------------------------------------------------------- printing

void TForm_Fennic::Button_PrinterSettingsClick(TObject* /*Sender*/) {
    ChooseReportPrinter(PrinterSetupDialog1, Printer, Label_Printer);
}

void TForm_Fennic::Button_PrintClick(TObject* /*Sender*/) {
    PrintReportTree(ReportTree1, Printer);
}

// ---------------------------------------------------------------- limit pages and chart

void TForm_Fennic::PageControl_SettingsChanging(TObject* /*Sender*/, bool& /*AllowChange*/) {
    if (!PageControl_Settings || !TabSheet_Limits ||
        PageControl_Settings->ActivePage() != TabSheet_Limits)
        return;
    // The event comes before the switch, so the active page tested above is the one being left.
    // All four channels are covered, whichever curve is showing.
    for (int i = 0; i < 4; ++i)
        if (FennicChannel* channel = GetChannel(i))
            channel->HideLimitCurve();
}

void TForm_Fennic::PageControl_LimitsChanging(TObject* /*Sender*/, bool& /*AllowChange*/) {
    for (int i = 0; i < 4; ++i)
        if (FennicChannel* channel = GetChannel(i))
            channel->HideLimitCurve();
}

void TForm_Fennic::PageControl_LimitsUpdateTabColor(TObject* /*Sender*/, int Index) {
    if (FennicChannel* channel = GetChannel(Index))
        channel->ApplyColor();
    BringToFront();
}

void TForm_Fennic::PageControl_LimitsCopySettings(TObject* /*Sender*/, int Index) {
    FennicChannel* source = GetChannel(Index);
    if (!source)
        return;
    // Only channels in use receive the settings, and the source is left out.
    for (int i = 0; i < NumChannels; ++i)
        if (FennicChannel* target = GetChannel(i); target && target != source)
            source->CopyLimitSettingsTo(target);
}

void TForm_Fennic::Chart1Click(TObject* /*Sender*/) {
    for (int i = 0; i < NumChannels; ++i)
        if (FennicChannel* channel = GetChannel(i))
            channel->HideLimitEditingOnMiss(ChartClickPoint.X, ChartClickPoint.Y);
}

void TForm_Fennic::Chart1MouseDown(TObject* /*Sender*/, TMouseButton Button,
                                   TShiftState /*Shift*/, int X, int Y) {
    // OnClick carries no position, so the press stores it here and Chart1Click, which comes after
    // it, reads it.
    ChartClickPoint = TPoint{X, Y};
    Chart1PhaseAxisMouseDown(Button, X, Y);
}
