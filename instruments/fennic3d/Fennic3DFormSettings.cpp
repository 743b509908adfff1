// The window's settings text: its keys in their fixed order with the keys of
// the channel and of the frames (bearing, limit table, markers, cursors,
// waterfall, chart view and settings, export, report) at their places, and
// the three passes in which the manager hands settings back (input
// assignment, saved settings, run state). Read values are applied through
// the handlers of their controls.
#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"
#include "Fennic3DFrameChart.h"
#include "Fennic3DFrameChartSettings.h"
#include "Fennic3DFrameChartView.h"
#include "Fennic3DFrameCursor.h"
#include "Fennic3DFrameExport.h"
#include "FennicFrameBearing.h"

#include "FennicSignalFrames.h"
#include "InstrumentFormSize.h"
#include "Inihelper.h"
#include "Numinputhelper.h"
#include "OutputGeneric.h"
#include "SysUtils.h"
#include "VAZInput.h"

namespace {

// Below this sample rate the weighting filters of the acoustics mode do not
// fit into the input's band.
constexpr double kAcousticMinRate = 40000.0;

// More stored reporters than any workspace offers: a damaged count reads no
// further.
constexpr int kMaxStoredOutputs = 1000;

// Settings with two named states use the same texts: "TriggerMode" is 1 for repeat and 0 for
// single, "TriggerSource" is 1 for analog and 0 for digital.
UnicodeString Flag(bool b) {
    return b ? "1" : "0";
}

// Selects a list entry; an index the list does not have keeps the entry.
void SelectEntry(TComboBox* box, int index) {
    // The -1 that a box without a selection saves is refused as well, so it does not clear an
    // entry that is already chosen.
    if (index >= 0 && index < box->Items()->Count())
        box->SetItemIndex(index);
}

// The box's present state is the default, so a missing key changes nothing. The callers run the
// matching click handler themselves afterwards, and that is what applies the value.
void ReadBox(ConfigIOT& config, const char* key, TCheckBox* box) {
    box->SetChecked(config.Read(key, box->Checked()));
}

// A missing key keeps the number shown. Code that needs the number takes it back from the edit, as
// ReadSettings does for overlap, so that field and member agree.
void ReadEdit(ConfigIOT& config, const char* key, VrNumEdit* edit) {
    edit->SetValue(config.Read(key, edit->Value()));
}

// Column and direction have a key each and each falls back to what the grid uses now, so a text
// with only one of them still leaves a complete sorting.
void ReadSorting(ConfigIOT& config, const char* columnKey, const char* directionKey,
                 TPxDataGrid* grid) {
    grid->SetSortColumn(config.Read(columnKey, grid->GetSortColumn()));
    grid->SetSortDirAscending(config.Read(directionKey, grid->GetSortDirAscending()));
}

} // namespace

// The analysis mode a saved "Mode" means: up to 1.7 the list had one more
// item in front.
int Fennic3DSavedMode(int saved, int version) {
    // With version 107 a saved 3 becomes 2, and both 0 and 1 become 0. From 108 on the number is
    // taken as it stands. The result is not checked against the list; applyMode does that.
    return version < 108 && saved > 0 ? saved - 1 : saved;
}

// ---------------------------------------------------------------- writing

int TForm_Fennic3D::GetConfiguration(TStringList* list) {
    // Without a list nothing is written and the caller gets -100; a complete run ends with 0.
    if (!list)
        return -100;
    // The base class adds its lines first, so they stand ahead of the window's own keys.
    TForm_VAZInstrument::GetConfiguration(list);

    list->Add("3D=" + Flag(view3D));
    list->Add("Tab=" + IntToStr(PageControl_Settings->ActivePageIndex()));
    list->Add("NumChannels=" + IntToStr(channelCount));
    // Without a channel its lines are left out and the rest is still written.
    if (Fennic3DChannel* channel = Channel())
        channel->WriteConfig(list);
    list->Add("Mode=" + IntToStr(cxComboBox_Mode->ItemIndex()));
    // ReadSettings reads the bearing, the limits and the sorting of this table under the same
    // level, so the two conditions have to change together.
    if (featureLevel == 2) {
        if (bearingFrame)
            bearingFrame->WriteConfig(list);
        WriteLimitConfig(list);
        list->Add("HwSortedColumn=" + IntToStr(static_cast<int>(PxDataGrid_HW->GetSortColumn())));
        list->Add("HwSortDirAscending=" + Flag(PxDataGrid_HW->GetSortDirAscending()));
    }
    list->Add("TimeWindow=" + IntToStr(ComboBox_TimeWindow->ItemIndex()));
    list->Add("Window=" + IntToStr(ComboBox_Win->ItemIndex()));
    // The number fields are saved as the text they show and are read back as numbers through
    // Value().
    list->Add("fmaxAnalyze=" + VrNumEdit_fAnalyzedMax->Text());
    list->Add("fminAnalyze=" + VrNumEdit_fAnalyzedMin->Text());
    list->Add("Overlapping=" + VrNumEdit_Overlapping->Text());
    list->Add("NumFFTs=" + VrNumEdit_NumFFTs->Text());
    list->Add("YGrid=" + Flag(CheckBox_YGridFine->Checked()));
    list->Add("YDiff=" + IntToStr(ComboBox_YDiff->ItemIndex()));
    list->Add("YAutoScale=" + Flag(CheckBox_YLockAutoscale->Checked()));
    list->Add("YLog=" + Flag(CheckBox_yLogAxis->Checked()));
    // The index is a whole number, so FloatToStr gives the same digits as IntToStr and the reader
    // can take it as an integer.
    list->Add("fUnit=" + FloatToStr(ComboBox_fUnit->ItemIndex()));
    list->Add("fGrid=" + Flag(CheckBox_fGridFine->Checked()));
    list->Add("fDiff=" + IntToStr(ComboBox_fDiff->ItemIndex()));
    // The axis limits are saved in the unit shown, not in Hz. They mean something only together
    // with "fUnit", which ReadSettings therefore applies before it sets the axis.
    list->Add("fMin=" + FloatToStr(frequencyAxis->Minimum()));
    list->Add("fMax=" + FloatToStr(frequencyAxis->Maximum()));
    list->Add("fAutoScale=" + Flag(CheckBox_fLockAutoscale->Checked()));
    list->Add("PhaseChartSize=" + IntToStr(ComboBox_PhaseSize->ItemIndex()));
    list->Add("PeakMode=" + IntToStr(ComboBox_PeakListMode->ItemIndex()));
    list->Add("PeakXValue=" + Flag(CheckBox_DrawPeak_f->Checked()));
    list->Add("PeakYValue=" + Flag(CheckBox_DrawPeak_A->Checked()));
    list->Add("PeakValley=" + IntToStr(TrackBar_Valley->Position()));
    list->Add("PeakSeaLevel=" + IntToStr(TrackBar_SeaLevel->Position()));
    list->Add("PeakMarkOverlap=" + Flag(CheckBox_MarksOverlapAxes->Checked()));
    list->Add("PeakSortedColumn=" +
              IntToStr(static_cast<int>(PxDataGrid_PeakList->GetSortColumn())));
    list->Add("PeakSortDirAscending=" + Flag(PxDataGrid_PeakList->GetSortDirAscending()));
    list->Add("TriggerOn=" + Flag(CheckBox_TriggerOn->Checked()));
    list->Add("TriggerMode=" + Flag(RadioButton_TriggerRepeat->Checked()));
    list->Add("TriggerSource=" + Flag(RadioButton_analog->Checked()));
    list->Add("TriggerChannel=" + IntToStr(ComboBoxWithIndex_Trigger->GetInternalItemIndex()));
    list->Add("Pretrigger=" + VrNumEdit_Pretrigger->Text());
    list->Add("TriggerLevel=" + VrNumEdit_TriggerLevel->Text());
    WriteMarkerConfig(list);
    VAZInput* digital = DigitalInput();
    // The identifier is saved instead of the list position, so the input is found again after the
    // list has changed its order. Without a digital input the text is empty, which
    // ReadInputAssignment takes as no choice.
    list->Add("DInput 0=" + (digital ? digital->GetChannelID() : UnicodeString()));
    // The frames are optional here: one that does not exist adds no lines, and its keys are then
    // simply missing for the reader.
    if (cursor2DFrame)
        cursor2DFrame->GetConfiguration(list);
    if (cursor3DFrame)
        cursor3DFrame->GetConfiguration(list);
    if (chartFrame)
        chartFrame->WriteConfig(list);
    if (chartViewFrame)
        chartViewFrame->WriteConfig(list);
    if (chartSettingsFrame)
        chartSettingsFrame->WriteConfig(list);
    if (exportFrame)
        exportFrame->WriteConfig(list);
    WriteUsedOutputs(list, usedOutputs);
    ReportTree1->GetReportConfig(list);
    return 0;
}

// ---------------------------------------------------------------- reading

void TForm_Fennic3D::SetConfiguration(ConfigIOT* config, unsigned pass) {
    if (!config)
        return;
    // The base class and the client size get their turn in every pass, even in one the switch
    // below does not handle.
    TForm_VAZInstrument::SetConfiguration(config, pass);
    ReadStoredClientSize(*this, *config);
    // The passes build on each other: pass 0 picks the inputs and with them the sample rate, pass
    // 1 applies the settings to these inputs, and pass 2 switches on only when everything is in
    // place. Without "SwitchedOn" the instrument stays off.
    switch (pass) {
    case 0:
        ReadInputAssignment(*config);
        break;
    case 1:
        ReadSettings(*config);
        break;
    case 2:
        if (config->Read("SwitchedOn", false))
            SwitchOn();
        break;
    default:
        break;
    }
}

void TForm_Fennic3D::ReadInputAssignment(ConfigIOT& config) {
    Fennic3DChannel* channel = Channel();
    const UnicodeString input = config.Read("Input 0", "");
    // An empty identifier counts as not found without asking the input, so a text without "Input
    // 0" leaves the analog input as it is.
    const int index = input.IsEmpty() ? -1 : channel->GetInput24()->IndexOfInputID(input);
    if (index >= 0) {
        // Once the signal frame exists the choice goes through its box, so that the box and the
        // input show the same entry.
        if (TFrame_SignalFyx* frame = channel->GetSignalFrame()) {
            frame->ComboBox_Inputs->SetItemIndex(index);
            frame->ApplyInputChoice(true);
        } else {
            // Before the signal pages exist the input is chosen directly.
            channel->GetInput24()->ChangeInput(index);
        }
        if (VAZInput* engineInput = channel->AnalogInput()) {
            // Rate and limit are taken from the input just chosen, and before UpdateFFTSettings,
            // which would otherwise run with the values of the previous input.
            inputSampleRate = engineInput->GetSampleRate();
            frequencyLimit = engineInput->GetfLP();
            UpdateFFTSettings();
            if (inputSampleRate < kAcousticMinRate) {
                // The entry is looked up by its value, not by its position. If it is already gone
                // the index is negative and nothing is deleted, so a repeated pass does no harm. A
                // rate of 25600 removes it, exactly 40000 keeps it.
                const int at = cxComboBox_Mode->Items()->IndexOfValue(2);
                if (at >= 0)
                    cxComboBox_Mode->Items()->Delete(at);
            }
        }
    }

    const UnicodeString digital = config.Read("DInput 0", "");
    const int dIndex = digital.IsEmpty() ? -1 : channel->GetInput1()->IndexOfInputID(digital);
    // The index comes from the input's own list, so it is checked against the box as well before
    // it is used there.
    if (dIndex >= 0 && dIndex < ComboBox_SpeedInputs->Items()->Count()) {
        ComboBox_SpeedInputs->SetItemIndex(dIndex);
        SelectSpeedInput(ComboBox_SpeedInputs, false);
    }
    InitializeCompany();
    Show();
}

// The steps are ordered by what they depend on: the unit comes before the axis limits, the
// analysed range before the chart frame that reads it, and the mode is applied both early and at
// the very end. Handlers are called with a null sender, directly after their control has got its
// value.
void TForm_Fennic3D::ReadSettings(ConfigIOT& config) {
    Fennic3DChannel* channel = Channel();
    const int version = GetConfigVersion(&config);
    // Trigger, markers, peak list and report are read from level 1 on; bearing and limits need
    // level 2.
    const bool typeSet = featureLevel >= 1;

    // 2. speed input: the saved one, else the first
    if (ComboBox_SpeedInputs->Items()->Count() > 0) {
        const UnicodeString digital = config.Read("DInput 0", "");
        const int dIndex = channel->GetInput1()->IndexOfInputID(digital);
        // Unlike pass 0, an unknown or missing identifier selects entry 0 here, so a filled list
        // does not stay without a speed input.
        ComboBox_SpeedInputs->SetItemIndex(
            dIndex >= 0 && dIndex < ComboBox_SpeedInputs->Items()->Count() ? dIndex : 0);
        SelectSpeedInput(ComboBox_SpeedInputs, false);
    }

    // 3. to 6.
    ReadBox(config, "YLog", CheckBox_yLogAxis);
    CheckBox_yLogAxisClick(nullptr);
    channel->ReadConfig(config);
    // The unit fixes the scale between Hz and the axis, so it has to be settled before "fMin" and
    // "fMax" are read in step 12.
    ComboBox_fUnit->SetItemIndexOf(config.Read("fUnit", ComboBox_fUnit->ItemIndex()));
    ComboBox_fUnitChange(nullptr);
    // A text without this key opens the 3D view.
    if (config.Read("3D", true))
        Show3D();
    else
        Show2D();

    // 7. the mode
    const int savedMode = Fennic3DSavedMode(config.Read("Mode", 0), version);
    // Used twice with the same saved index. An index outside the list keeps the present mode, but
    // the handler still runs, so the mode's effects are renewed in either case.
    auto applyMode = [this, savedMode] {
        if (savedMode >= 0 && savedMode < cxComboBox_Mode->Items()->Count())
            cxComboBox_Mode->SetItemIndex(savedMode);
        ComboBox_ModeChange(nullptr);
    };
    applyMode();

    // 8. trigger
    if (typeSet) {
        ComboBoxWithIndex_Trigger->SetItemIndex(
            config.Read("TriggerChannel", ComboBoxWithIndex_Trigger->ItemIndex()));
        ComboBox_TriggerSourceChange(nullptr);
        const bool analog = config.Read("TriggerSource", RadioButton_analog->Checked());
        // Both buttons of the pair are set explicitly, so exactly one is checked when the handler
        // looks at them.
        RadioButton_analog->SetChecked(analog);
        RadioButton_digital->SetChecked(!analog);
        RadioButton_TriggerSourceClick(nullptr);
        ReadEdit(config, "Pretrigger", VrNumEdit_Pretrigger);
        VrNumEdit_PretriggerExit(nullptr);
        ReadEdit(config, "TriggerLevel", VrNumEdit_TriggerLevel);
        VrNumEdit_TriggerLevelExit(nullptr);
        const bool repeat = config.Read("TriggerMode", RadioButton_TriggerRepeat->Checked());
        RadioButton_TriggerRepeat->SetChecked(repeat);
        RadioButton_TriggerSingle->SetChecked(!repeat);
        RadioButton_TriggerRepeatClick(nullptr);
        // The switch comes last in this step, so the trigger is turned on with its channel,
        // source, level and repeat mode already set.
        ReadBox(config, "TriggerOn", CheckBox_TriggerOn);
        CheckBox_TriggerOnClick(nullptr);
    }

    // 9. analysed range
    const double low = config.Read("fminAnalyze", VrNumEdit_fAnalyzedMin->Value());
    const double high = config.Read("fmaxAnalyze", VrNumEdit_fAnalyzedMax->Value());
    // Both limits go in with one call, so a new pair is judged as a pair and not against one old
    // limit.
    if (rangeInput->ChangeLoHi(low, high) > 0)
        rangeInput->FillValues();
    // The constraints take what the edits hold now, which need not be the numbers in the text.
    frequencyConstraints->set_minmax(VrNumEdit_fAnalyzedMin->Value(),
                                     VrNumEdit_fAnalyzedMax->Value());

    // 10. FFT settings
    SelectEntry(ComboBox_TimeWindow, config.Read("TimeWindow", ComboBox_TimeWindow->ItemIndex()));
    const int window = config.Read("Window", windowIndex);
    if (window >= 0 && window < ComboBox_Win->Items()->Count()) {
        // windowIndex and the box change together or not at all; a missing or unknown index keeps
        // both.
        windowIndex = window;
        ComboBox_Win->SetItemIndex(window);
    }
    ReadEdit(config, "Overlapping", VrNumEdit_Overlapping);
    // The field is in percent and the member a fraction: 50 becomes 0.5.
    overlap = VrNumEdit_Overlapping->Value() / 100.0;
    ReadEdit(config, "NumFFTs", VrNumEdit_NumFFTs);

    // 11. grids, scroll steps, automatic scaling
    ReadBox(config, "YGrid", CheckBox_YGridFine);
    CheckBox_YGridFineClick(nullptr);
    ReadBox(config, "fGrid", CheckBox_fGridFine);
    CheckBox_fGridFineClick(nullptr);
    // "YMove" is the second choice when "YDiff" is missing, and the present entry the third.
    // "fDiff" and "fMove" work the same way below.
    SelectEntry(ComboBox_YDiff,
                config.Read("YDiff", config.Read("YMove", ComboBox_YDiff->ItemIndex())));
    ComboBox_YDiffChange(nullptr);
    SelectEntry(ComboBox_fDiff,
                config.Read("fDiff", config.Read("fMove", ComboBox_fDiff->ItemIndex())));
    ComboBox_fDiffChange(nullptr);
    ReadBox(config, "YAutoScale", CheckBox_YLockAutoscale);
    CheckBox_YLockAutoscaleClick(nullptr);
    ReadBox(config, "fAutoScale", CheckBox_fLockAutoscale);
    CheckBox_fLockAutoscaleClick(nullptr);

    // 12. frequency axis
    const double fMin = config.Read("fMin", 0.0);
    // The default is converted to the unit shown: an analysedMax of 20000 with a hzToUnit of 0.001
    // gives an upper end of 20.
    const double fMax = config.Read("fMax", analysedMax * hzToUnit);
    frequencyNavigator->auto_scale(fMin, fMax);

    // 13. display mode
    SelectEntry(ComboBox_PhaseSize, config.Read("PhaseChartSize", ComboBox_PhaseSize->ItemIndex()));
    ComboBox_PhaseSizeChange(nullptr);

    // 14. markers
    if (typeSet)
        ReadMarkerConfig(config, 1);

    // 15. peak list
    if (typeSet) {
        // From 108 on one key holds the mode. Before that "PeakAnalyze" held it, but a set
        // "EvalType" overrides it with 2, so "PeakAnalyze" 1 with "EvalType" 1 gives 2.
        int peakMode = 0;
        if (version >= 108) {
            peakMode = config.Read("PeakMode", 0);
        } else {
            peakMode = config.Read("PeakAnalyze", 0);
            if (config.Read("EvalType", false))
                peakMode = 2;
        }
        SelectEntry(ComboBox_PeakListMode, peakMode);
        ComboBox_PeakListModeChange(nullptr);
        ReadBox(config, "PeakXValue", CheckBox_DrawPeak_f);
        ReadBox(config, "PeakYValue", CheckBox_DrawPeak_A);
        CheckBox_DrawPeakMarkClick(nullptr);
        ReadBox(config, "PeakMarkOverlap", CheckBox_MarksOverlapAxes);
        CheckBox_MarksOverlapAxesClick(nullptr);
        // Both track bars have another key before version 108. The wrong key would not be found
        // and would silently leave the bar where it is.
        TrackBar_Valley->SetPosition(config.Read(version >= 108 ? "PeakValley" : "PeakCutProz",
                                                 TrackBar_Valley->Position()));
        TrackBar_ValleyChange(nullptr);
        TrackBar_SeaLevel->SetPosition(config.Read(version >= 108 ? "PeakSeaLevel" : "PeakLowLimit",
                                                   TrackBar_SeaLevel->Position()));
        TrackBar_SeaLevelChange(nullptr);
        ReadSorting(config, "PeakSortedColumn", "PeakSortDirAscending", PxDataGrid_PeakList);
    }

    // 16. cursors, waterfall, view, chart settings, export
    if (cursor2DFrame)
        cursor2DFrame->SetConfiguration(config);
    if (cursor3DFrame)
        cursor3DFrame->SetConfiguration(config);
    // The chart frame falls back to "fMin" and "fMax" and takes its limits from the edits of the
    // analysed range, so it has to come after step 9.
    if (chartFrame)
        chartFrame->ReadConfig(config);
    if (chartViewFrame)
        chartViewFrame->ReadConfig(config);
    if (chartSettingsFrame)
        chartSettingsFrame->ReadConfig(config);
    if (exportFrame)
        exportFrame->ReadConfig(config, 1);

    // 17. report
    if (typeSet)
        ReportTree1->SetReportConfig(config);

    // 18. outputs: each stored one by name or identifier, used again
    for (const StoredOutputT& stored : ReadStoredOutputs(config, kMaxStoredOutputs)) {
        // The first output that matches by name or by identifier ends the search, even if it has
        // no tree node, so one stored output is used at most once.
        for (const OutputInfo& info : outputInfos) {
            if (!info.Output ||
                (info.Output->GetFullName() != stored.name && info.Output->GetID() != stored.id))
                continue;
            if (info.Node) {
                // Selection and popupTree are set before the call because MenuItem_UseClick gets
                // no sender: the step repeats what a user does by choosing the menu item on this
                // node.
                TreeView_Outputs->SetSelected(info.Node);
                popupTree = TreeView_Outputs;
                MenuItem_UseClick(nullptr);
            }
            break;
        }
    }

    // 19. bearing, 20. limits
    if (featureLevel == 2) {
        if (bearingFrame)
            bearingFrame->ReadConfig(config, 1);
        ReadLimitConfig(config);
        ReadSorting(config, "HwSortedColumn", "HwSortDirAscending", PxDataGrid_HW);
    }

    // 21. page
    const int tab = config.Read("Tab", PageControl_Settings->ActivePageIndex());
    // A page that does not exist or whose tab is hidden is not opened; the present page stays.
    if (tab >= 0 && tab < PageControl_Settings->PageCount() &&
        PageControl_Settings->Pages(tab)->TabVisible())
        PageControl_Settings->SetActivePageIndex(tab);

    // 22. the mode once more, now with every setting in place
    applyMode();

    Show();
    InitializeCompany();
}
