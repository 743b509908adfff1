// The analyzer's settings text: the window's keys in their fixed order with
// the keys of channels and pages between them, the passes in which the
// manager hands settings back, and the conversions of older versions.
#include "FennicForm.h"

#include "FennicChannel.h"
#include "FennicFrameBearing.h"
#include "FennicFrameFFT.h"
#include "InstrumentFormSize.h"
#include "FennicFrameMarkers.h"
#include "FennicFrameResampling.h"
#include "FennicSignalFrames.h"
#include "Inihelper.h"
#include "OutputGeneric.h"
#include "VAZInput.h"

#include <algorithm>

namespace {

// Reporters read back at most: a larger count in the text is not trusted.
constexpr int kMaxSavedOutputs = 1000;

// Booleans are stored as "1" or "0"; the reading passes take them back through config.Read with a
// bool default.
UnicodeString Flag(bool b) {
    return b ? "1" : "0";
}

// Builds numbered keys with one space before the number, so "Cursor_f" and 1 give "Cursor_f 1".
// GetConfiguration and ReadPass1 both build the cursor keys here; changing the format would orphan
// those keys in texts already saved.
UnicodeString Indexed(const char* key, int i) {
    return UnicodeString(key) + " " + IntToStr(i);
}

// Selects a list entry; an index the list does not have keeps the entry.
void SelectEntry(TComboBox* box, int index) {
    // A box without a selection is saved as -1, so that value arrives here too and, like an index
    // past the end, leaves the current selection alone.
    if (index >= 0 && index < box->Items()->Count())
        box->SetItemIndex(index);
}

} // namespace

// The analysis mode a saved "Mode" means: 1.7 and older counted without the
// automatic mode, 1.8 lacked the envelope mode at position 2.
int ConvertSavedMode(int saved, int version) {
    if (version < 108 && saved > 0)
        return saved - 1;
    if (version == 108 && saved > 2)
        return saved - 1;
    return saved;
}

// The trigger list's internal index a saved "TriggerChannel" means: before
// 1.9 (and before build 6393) the list had no "In" in front outside mode 4.
int ConvertSavedTriggerChannel(int saved, int version, int build, int mode) {
    // Either condition shifts the index, so a 1.9 text from build 6000 is treated like a 1.8 one.
    // A saved 2 from version 108 becomes 3 in modes other than 4 and stays 2 in mode 4. The caller
    // must therefore pass the mode already converted and applied, not the raw saved number.
    if ((version < 109 || build < 6393) && mode != 4)
        return saved + 1;
    return saved;
}

// ---------------------------------------------------------------- writing

int TForm_Fennic::GetConfiguration(TStringList* list) {
    // Without a list nothing is written and -100 tells the caller so; a completed write returns 0.
    if (!list)
        return -100;
    // The base class writes first, so its keys lead the text.
    TForm_VAZInstrument::GetConfiguration(list);

    list->Add("Tab=" + IntToStr(PageControl_Settings->ActivePageIndex()));
    list->Add("NumChannels=" + IntToStr(NumChannels));
    // The count is limited to 0 to 4 before it serves as an index into Channels; the "NumChannels"
    // key above still gets the unlimited value.
    const int shown = std::clamp(NumChannels, 0, 4);
    for (int i = 0; i < shown; ++i)
        Channels[i]->WriteSettings(list, -1);
    // Mode 4 uses the settings of the fourth channel even if fewer channels are shown. With two
    // channels in mode 4 the text holds the blocks of channels 0, 1 and 3; with four shown, the
    // loop has already written it. ReadPass1 has the matching extra read after it has applied the
    // mode.
    if (AnalysisMode == 4 && shown < 4)
        Channels[3]->WriteSettings(list, -1);
    const int mode = cxComboBox_Mode->Value();
    // A negative value from the box is not stored; the mode in force is written instead, so the
    // key always has a usable number. The unit below is handled the same way.
    list->Add("Mode=" + IntToStr(mode >= 0 ? mode : AnalysisMode));
    // These keys go out at feature level 2, the same condition under which ReadPass1 reads them.
    // The trigger and peak keys further down are written at any level but read back from level 1
    // upwards.
    if (FeatureLevel == 2) {
        if (BearingFrame)
            BearingFrame->WriteConfig(list);
        Frame_Signals->GetConfiguration(list);
        list->Add("HwSortedColumn=" + IntToStr(static_cast<int>(PxDataGrid_HW->GetSortColumn())));
        list->Add("HwSortDirAscending=" + Flag(PxDataGrid_HW->GetSortDirAscending()));
    }
    FftFrame->WriteConfig(list);
    if (ResamplingFrame)
        ResamplingFrame->WriteConfig(list);
    list->Add("YGrid=" + Flag(CheckBox_YGridFine->Checked()));
    list->Add("YMove=" + IntToStr(ComboBox_YDiff->ItemIndex()));
    list->Add("YAutoScale=" + Flag(CheckBox_YLockAutoscale->Checked()));
    // The zoom mode is held in a field, not taken from a control, and reading limits it to 0 to 3.
    list->Add("YZoomMode=" + IntToStr(ZoomMode));
    list->Add("YLog=" + Flag(CheckBox_yLogAxis->Checked()));
    const int unit = ComboBox_fUnit->GetValue();
    list->Add("fUnit=" + FloatToStr(unit >= 0 ? unit : FreqUnit));
    list->Add("fGrid=" + Flag(CheckBox_fGridFine->Checked()));
    list->Add("fMove=" + IntToStr(ComboBox_fDiff->ItemIndex()));
    list->Add("fMin=" + FloatToStr(Chart1->BottomAxis()->Minimum()));
    list->Add("fMax=" + FloatToStr(Chart1->BottomAxis()->Maximum()));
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
    // Each pair of radio buttons is stored as one flag: here 1 means repeat and 0 single, in the
    // next key 1 means analog and 0 digital. Reading sets the second button of the pair to the
    // opposite.
    list->Add("TriggerMode=" + Flag(RadioButton_TriggerRepeat->Checked()));
    list->Add("TriggerSource=" + Flag(RadioButton_analog->Checked()));
    // The internal index is stored, which is what ConvertSavedTriggerChannel and the visibility
    // check in ReadPass1 work with.
    list->Add("TriggerChannel=" + IntToStr(ComboBoxWithIndex_Trigger->GetInternalItemIndex()));
    list->Add("Pretrigger=" + VrNumEdit_Pretrigger->Text());
    list->Add("TriggerLevel=" + VrNumEdit_TriggerLevel->Text());
    for (TFrame_Markers* frame : {FreqMarkersFrame, OrderMarkersFrame})
        if (frame)
            frame->GetConfiguration(list);
    VAZInput* digital = Channels[0]->GetInput1()->GetCurrentInput();
    // Without a current digital input the key is still written, with an empty value. Pass 0 then
    // leaves the speed input alone, while pass 1 falls back to the first list entry when the
    // lookup finds nothing.
    list->Add("DInput 0=" + (digital ? digital->GetChannelID() : UnicodeString()));
    for (int i = 0; i < 2; ++i) {
        const CursorT& cursor = Cursors[i];
        // Both cursors get their keys even if their controls do not exist: a missing box counts as
        // off and a missing tool as position 0.
        list->Add(Indexed("CursorOn", i) + "=" +
                  Flag(cursor.ActiveBox && cursor.ActiveBox->Checked()));
        list->Add(Indexed("Cursor_f", i) + "=" +
                  FloatToStr(cursor.Tool ? cursor.Tool->XValue() : 0.0));
    }
    list->Add("TabAutoOpen=" + Flag(CheckBox_ShowCursorTab->Checked()));
    if (ExportFrame)
        ExportFrame->WriteConfig(list);
    WriteUsedOutputs(list, UsedOutputs);
    ReportTree1->GetReportConfig(list);
    return 0;
}

// ---------------------------------------------------------------- reading

void TForm_Fennic::SetConfiguration(ConfigIOT* config, unsigned pass) {
    if (!config)
        return;
    // The base class and the stored client size are handled on each pass, including pass numbers
    // the switch below does not know.
    TForm_VAZInstrument::SetConfiguration(config, pass);
    ReadStoredClientSize(*this, *config);
    switch (pass) {
    case 0:
        ReadPass0(*config);
        break;
    case 1:
        ReadPass1(*config);
        break;
    case 2:
        // A text without this key does not switch the analyzer on.
        if (config->Read("SwitchedOn", false))
            SwitchOn();
        break;
    case 3:
        // The export settings alone.
        if (ExportFrame)
            ExportFrame->ReadConfig(*config, 3);
        break;
    default:
        break;
    }
}

// A new window: the inputs the user chose for it.
void TForm_Fennic::ReadPass0(ConfigIOT& config) {
    const UnicodeString input = config.Read("Input 0", "");
    FennicChannel* first = Channels[0].get();
    // An empty identifier is not looked up at all; -1 skips the whole input block, so the preset
    // input and the mode list stay as they are.
    const int index = input.IsEmpty() ? -1 : first->GetInput24()->IndexOfInputID(input);
    if (index >= 0 && first->SignalFrame) {
        first->SignalFrame->ComboBox_Inputs->SetItemIndex(index);
        first->SignalFrame->ApplyInputChoice(true);
        if (VAZInput* engineInput = first->AnalogInput()) {
            // The properties of the input are copied into the form after the choice has been
            // applied, since the analog input is asked for only then.
            InputSampleRate = engineInput->GetSampleRate();
            InputLowPass = engineInput->GetfLP();
            InputHighPass = engineInput->GetfHP();
            ApplyInputLowPass();
            // The weighted acoustics need the full audio band, the linear
            // low-frequency one a slower input.
            const int drop = InputSampleRate < 40000.0 ? 5 : InputSampleRate > 40000.0 ? 6 : -1;
            // The entry is looked up by its mode value, not by position, and -1 means there is
            // nothing to delete. An input at 48000 loses mode 6, one at 32000 loses mode 5, and
            // one at exactly 40000 keeps both.
            const int at = drop < 0 ? -1 : cxComboBox_Mode->Items()->IndexOfValue(drop);
            if (at >= 0)
                cxComboBox_Mode->Items()->Delete(at);
        }
    }

    const UnicodeString digital = config.Read("DInput 0", "");
    const int dIndex = digital.IsEmpty() ? -1 : first->GetInput1()->IndexOfInputID(digital);
    // The index comes from the channel's input list but is used in the combo box, so it is checked
    // against the box's own count as well.
    if (dIndex >= 0 && dIndex < ComboBox_SpeedInputs->Items()->Count()) {
        ComboBox_SpeedInputs->SetItemIndex(dIndex);
        ComboBox_SpeedInputsChange(nullptr);
    }
    InitializeCompany();
    Show();
}

// Saved settings, in the order in which the settings depend on each other.
void TForm_Fennic::ReadPass1(ConfigIOT& config) {
    // The chart is fitted once the settings stand.
    struct ResizeDeferralT {
        // The earlier flag is remembered before it is set, so a deferral already running around
        // this one stays in force when this one ends.
        explicit ResizeDeferralT(TForm_Fennic& form) : form(form), outer(form.DeferChartResize) {
            form.DeferChartResize = true;
        }
        // Runs on whatever way the function is left, after the last setting. The flag is put back
        // first, so that Chart1Resize runs with deferral off; inside an outer deferral the pending
        // resize is left to that one.
        ~ResizeDeferralT() {
            form.DeferChartResize = outer;
            if (!outer && form.ChartResizePending)
                form.Chart1Resize(nullptr);
        }
        // A copy would run the destructor a second time and could restore the flag and resize too
        // early.
        ResizeDeferralT(const ResizeDeferralT&) = delete;
        ResizeDeferralT& operator=(const ResizeDeferralT&) = delete;
        TForm_Fennic& form;
        const bool outer;
    } deferral(*this);

    const int version = GetConfigVersion(&config);
    // A text without a build number reads as 0, which is below 6393 and so takes the older trigger
    // numbering.
    const int build = config.Read("Build", 0);
    const bool levelOneUp = FeatureLevel >= 1;

    // Speed input: the saved one, else the first.
    const UnicodeString digital = config.Read("DInput 0", "");
    if (ComboBox_SpeedInputs->Items()->Count() > 0) {
        const int dIndex = Channels[0]->GetInput1()->IndexOfInputID(digital);
        // An unknown or empty identifier selects entry 0, unlike pass 0, which then changes
        // nothing.
        ComboBox_SpeedInputs->SetItemIndex(
            dIndex >= 0 && dIndex < ComboBox_SpeedInputs->Items()->Count() ? dIndex : 0);
        ComboBox_SpeedInputsChange(nullptr);
    }

    // The pattern for most controls below: read the key with the control's present state as
    // default, set the control, then call its handler with no sender. A missing key thus keeps the
    // present state.
    CheckBox_yLogAxis->SetChecked(config.Read("YLog", CheckBox_yLogAxis->Checked()));
    CheckBox_yLogAxisClick(nullptr);

    const int channels = std::clamp(config.Read("NumChannels", 1), 1, 4);
    // Channels are added as if by the button, and none are removed: a saved 3 in a window with one
    // channel gives two clicks, a saved 1 in a window with three gives none. Counting the attempts
    // in k ends the loop even if a click adds no channel.
    for (int k = 1; k < channels && NumChannels < channels; ++k)
        Button_AddChannelClick(nullptr);
    // Goes by the channels that now exist, not by the saved count, as adding may have stopped
    // short.
    for (int i = 0; i < std::clamp(NumChannels, 0, 4); ++i)
        Channels[i]->ReadSettings(config);

    // The mode comes before the trigger, because the trigger channel conversion depends on
    // AnalysisMode.
    const int mode = ConvertSavedMode(config.Read("Mode", 0), version);
    cxComboBox_Mode->SelectByValue(mode);
    ComboBox_ModeChange(nullptr);
    if (AnalysisMode == 4)
        Channels[3]->ReadSettings(config);

    const int unit = config.Read("fUnit", FreqUnit);
    ComboBox_fUnit->SetItemIndexOf(unit);
    ComboBox_fUnitChange(nullptr);

    if (levelOneUp) {
        // Taken before anything is selected, as it is both the default for a missing key and the
        // fallback for a channel that is not offered.
        const int previous = ComboBoxWithIndex_Trigger->GetInternalItemIndex();
        const int saved = ConvertSavedTriggerChannel(config.Read("TriggerChannel", previous),
                                                     version, build, AnalysisMode);
        // An index for which the list has no item counts as not visible, so an outdated number
        // ends in the fallback too.
        auto visible = [this](int internal) {
            const auto* item = ComboBoxWithIndex_Trigger->GetItem(
                ComboBoxWithIndex_Trigger->ActiveList(), internal);
            return item && item->Visible;
        };
        // A saved channel that is not offered falls back to the previous one.
        ComboBoxWithIndex_Trigger->SetItemIndex(visible(saved)  ? saved
                                                : previous >= 0 ? previous
                                                                : 0);
        ComboBox_TriggerSourceChange(nullptr);
        const bool analog = config.Read("TriggerSource", RadioButton_analog->Checked());
        RadioButton_analog->SetChecked(analog);
        RadioButton_digital->SetChecked(!analog);
        RadioButton_TriggerSourceClick(nullptr);
        VrNumEdit_Pretrigger->SetValue(config.Read("Pretrigger", VrNumEdit_Pretrigger->Value()));
        VrNumEdit_PretriggerExit(nullptr);
        VrNumEdit_TriggerLevel->SetValue(
            config.Read("TriggerLevel", VrNumEdit_TriggerLevel->Value()));
        VrNumEdit_TriggerLevelExit(nullptr);
        const bool repeat = config.Read("TriggerMode", RadioButton_TriggerRepeat->Checked());
        RadioButton_TriggerRepeat->SetChecked(repeat);
        RadioButton_TriggerSingle->SetChecked(!repeat);
        RadioButton_TriggerRepeatClick(nullptr);
        // Switched on last, when channel, source, pretrigger, level and repeat mode are already in
        // place.
        CheckBox_TriggerOn->SetChecked(config.Read("TriggerOn", CheckBox_TriggerOn->Checked()));
        CheckBox_TriggerOnClick(nullptr);
    }

    FftFrame->ReadConfig(config);
    if (ResamplingFrame)
        ResamplingFrame->ReadConfig(config);

    // The limits are worked out after mode, unit, FFT and resampling settings have been read.
    // Analysis limits of 0 and 1000 with an order factor of 0.5 give an axis range of 0 to 500,
    // which is also the default for missing "fMin" and "fMax" keys.
    const double lo = GetAnalysisFmin() * GetOrderFactor();
    const double hi = GetAnalysisFmax() * GetOrderFactor();
    FreqConstraints->set_max_range(hi);
    FreqConstraints->set_minmax(lo, hi);
    // The result is kept because a changed grid forces a new scaling below even when the axis ends
    // already match.
    const bool refit = FitFrequencyGrid();
    const double fMin = config.Read("fMin", lo);
    const double fMax = config.Read("fMax", hi);
    // An axis that shows exactly the saved range already is left alone:
    // scaling it again would move its ends by rounding.
    TChartAxis* axis = Chart1->BottomAxis();
    if (refit || axis->Minimum() != fMin || axis->Maximum() != fMax)
        FreqNavigator->auto_scale(fMin, fMax);

    CheckBox_YGridFine->SetChecked(config.Read("YGrid", CheckBox_YGridFine->Checked()));
    CheckBox_YGridFineClick(nullptr);
    CheckBox_fGridFine->SetChecked(config.Read("fGrid", CheckBox_fGridFine->Checked()));
    CheckBox_fGridFineClick(nullptr);
    SelectEntry(ComboBox_YDiff, config.Read("YMove", ComboBox_YDiff->ItemIndex()));
    ComboBox_YDiffChange(nullptr);
    SelectEntry(ComboBox_fDiff, config.Read("fMove", ComboBox_fDiff->ItemIndex()));
    ComboBox_fDiffChange(nullptr);
    // Limited to 0 to 3, so a damaged number cannot leave the field outside that range.
    ZoomMode = std::clamp(config.Read("YZoomMode", ZoomMode), 0, 3);
    CheckBox_YLockAutoscale->SetChecked(
        config.Read("YAutoScale", CheckBox_YLockAutoscale->Checked()));
    CheckBox_YLockAutoscaleClick(nullptr);
    CheckBox_fLockAutoscale->SetChecked(
        config.Read("fAutoScale", CheckBox_fLockAutoscale->Checked()));
    CheckBox_fLockAutoscaleClick(nullptr);
    SelectEntry(ComboBox_PhaseSize, config.Read("PhaseChartSize", ComboBox_PhaseSize->ItemIndex()));
    ComboBox_PhaseSizeChange(nullptr);

    if (levelOneUp)
        for (TFrame_Markers* frame : {FreqMarkersFrame, OrderMarkersFrame})
            if (frame)
                frame->SetConfiguration(config, 1);

    if (levelOneUp) {
        int peakMode = 0;
        // From 1.8 on one key holds the peak mode, and modes above 1 are kept for type 410 alone:
        // a saved 2 becomes 1 on other types. Older texts spread it over two keys, where
        // "EvalType" raises the mode to 2 on type 410.
        if (version >= 108) {
            peakMode = config.Read("PeakMode", 0);
            if (peakMode > 1 && TypeNumber != 410)
                peakMode = 1;
        } else {
            peakMode = config.Read("PeakAnalyze", 0);
            if (TypeNumber == 410 && config.Read("EvalType", false))
                peakMode = 2;
        }
        SelectEntry(ComboBox_PeakListMode, peakMode);
        ComboBox_PeakListModeChange(nullptr);
        CheckBox_DrawPeak_f->SetChecked(config.Read("PeakXValue", CheckBox_DrawPeak_f->Checked()));
        CheckBox_DrawPeak_A->SetChecked(config.Read("PeakYValue", CheckBox_DrawPeak_A->Checked()));
        CheckBox_DrawPeakMarkClick(nullptr);
        CheckBox_MarksOverlapAxes->SetChecked(
            config.Read("PeakMarkOverlap", CheckBox_MarksOverlapAxes->Checked()));
        CheckBox_MarksOverlapAxesClick(nullptr);
        // The valley and sea level keys were named differently before 1.8, so the version picks
        // the key; the position is taken over without conversion.
        TrackBar_Valley->SetPosition(config.Read(version >= 108 ? "PeakValley" : "PeakCutProz",
                                                 TrackBar_Valley->Position()));
        TrackBar_ValleyChange(nullptr);
        TrackBar_SeaLevel->SetPosition(config.Read(version >= 108 ? "PeakSeaLevel" : "PeakLowLimit",
                                                   TrackBar_SeaLevel->Position()));
        TrackBar_SeaLevelChange(nullptr);
        PxDataGrid_PeakList->SetSortColumn(
            config.Read("PeakSortedColumn", PxDataGrid_PeakList->GetSortColumn()));
        PxDataGrid_PeakList->SetSortDirAscending(
            config.Read("PeakSortDirAscending", PxDataGrid_PeakList->GetSortDirAscending()));
    }

    CheckBox_ShowCursorTab->SetChecked(
        config.Read("TabAutoOpen", CheckBox_ShowCursorTab->Checked()));

    // Stays set while the handlers of both cursors run for the restored values, and is cleared
    // directly after the loop.
    QuietCursorMove = true;
    for (int i = 0; i < 2; ++i) {
        CursorT& cursor = Cursors[i];
        if (cursor.ActiveBox) {
            cursor.ActiveBox->SetChecked(
                config.Read(Indexed("CursorOn", i), cursor.ActiveBox->Checked()));
            // The control itself is passed here, not nullptr: both cursors share this handler, and
            // the sender tells them apart. The same holds for the cursor tool below.
            CheckBox_Cursor_ActiveClick(cursor.ActiveBox);
        }
        if (cursor.Tool) {
            cursor.Tool->SetXValue(config.Read(Indexed("Cursor_f", i), cursor.Tool->XValue()));
            ChartTool_CursorChange(cursor.Tool);
        }
    }
    QuietCursorMove = false;

    if (ExportFrame)
        ExportFrame->ReadConfig(config, 1);

    if (levelOneUp) {
        ReportTree1->SetReportConfig(config);
        ReadSavedOutputs(config);
    }

    if (FeatureLevel == 2) {
        if (BearingFrame)
            BearingFrame->ReadConfig(config, 1);
        Frame_Signals->SetConfiguration(config, 1);
        PxDataGrid_HW->SetSortColumn(config.Read("HwSortedColumn", PxDataGrid_HW->GetSortColumn()));
        PxDataGrid_HW->SetSortDirAscending(
            config.Read("HwSortDirAscending", PxDataGrid_HW->GetSortDirAscending()));
    }

    // Before 1.9 the stored page index was one lower.
    int tab = config.Read("Tab", PageControl_Settings->ActivePageIndex());
    if (version < 109)
        tab += 1;
    // A page that does not exist or is hidden is not opened; the current page stays. A 2 stored by
    // 1.8 has become 3 by now.
    if (tab >= 0 && tab < PageControl_Settings->PageCount() &&
        PageControl_Settings->Pages(tab)->TabVisible())
        PageControl_Settings->SetActivePageIndex(tab);

    // The converted mode is selected once more after all other settings, so that it is the one in
    // force when the window is shown.
    cxComboBox_Mode->SelectByValue(mode);
    ComboBox_ModeChange(nullptr);

    Show();
    InitializeCompany();
}

// The saved reporters: each reporter of the tree whose full name or whose
// identifier matches a saved one is used, once.
void TForm_Fennic::ReadSavedOutputs(ConfigIOT& config) {
    std::vector<OutputGenericT*> matched;
    std::vector<OutputGenericT*> candidates;
    // Tree entries without a reporter are left out, so a null among the candidates later means
    // "already matched".
    for (const OutputInfo& info : OutputTree)
        if (info.Output)
            candidates.push_back(info.Output);
    for (const StoredOutputT& stored : ::ReadStoredOutputs(config, kMaxSavedOutputs)) {
        for (OutputGenericT*& candidate : candidates) {
            if (!candidate)
                continue;
            // Name or identifier is enough. There is no break, so one saved entry can match
            // several reporters, while clearing the candidate keeps a reporter named by two saved
            // entries from being used twice.
            if (candidate->GetFullName() == stored.name || candidate->GetID() == stored.id) {
                matched.push_back(candidate);
                candidate = nullptr;
            }
        }
    }
    // Using a reporter moves it in the tree; each is looked up afresh.
    for (OutputGenericT* output : matched) {
        // The pointer is only compared here, so a reporter that has left the tree in the meantime
        // is skipped without being touched.
        auto it = std::find_if(OutputTree.begin(), OutputTree.end(),
                               [output](const OutputInfo& info) { return info.Output == output; });
        if (it == OutputTree.end() || !it->Node)
            continue;
        // The menu handler gets no argument that names the reporter, so its node has to be
        // selected first.
        TreeView_Outputs->SetSelected(it->Node);
        MenuItem_UseClick(nullptr);
    }
}

void TForm_Fennic::ComboBox_SpeedInputsChange(TObject* Sender) {
    // The second argument tells a choice made in the control from one made by the settings code:
    // ReadPass0 and ReadPass1 call this handler with nullptr, which gives false.
    SelectSpeedInput(ComboBox_SpeedInputs, Sender != nullptr);
}
