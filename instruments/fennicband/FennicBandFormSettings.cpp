// The window's settings as key=value lines of the workspace: written in one
// fixed order, read back in the order in which the settings depend on one
// another (channels before the mode, the mode before the view, the bands of
// the final mode application last).
#include "FennicBandForm.h"

#include "FennicBandChannel.h"
#include "FennicBandFrameCursor.h"
#include "FennicBandFrameExport.h"
#include "FennicBandFrameSignal.h"

#include "Inihelper.h"
#include "InstrumentFormSize.h"
#include "OutputGeneric.h"
#include "SysUtils.h"
#include "VAZInput.h"

#include <algorithm>
#include <cmath>

namespace {

// Limit of stored reporter entries read back; more is no real workspace.
constexpr int kMaxStoredOutputs = 1000;
// Below this sample rate channel 1's input cannot carry the acoustic mode.
constexpr double kAcousticSampleRate = 40000.0;
// Ends of the free mode's bands (Hz).
constexpr double kFreeLowest = 1.0;
constexpr double kFreeHighest = 40000.0;

UnicodeString Flag(bool on) {
    return on ? "1" : "0";
}

bool Ticked(const TCheckBox* box) {
    return box != nullptr && box->Checked();
}

// A check box from its key (default: its state); its click handler runs
// when the state changes.
void ReadBox(ConfigIOT& config, TCheckBox* box, const char* key) {
    if (box != nullptr)
        box->SetChecked(config.Read(key, box->Checked()));
}

} // namespace

int TForm_FennicBand::GetConfiguration(TStringList* list) {
    if (list == nullptr)
        return 0;
    TForm_VAZInstrument::GetConfiguration(list);
    list->Add("Tab=" +
              IntToStr(PageControl_Settings ? PageControl_Settings->ActivePageIndex() : 0));
    const int channels = std::clamp(NumChannels, 1, 4);
    list->Add("NumChannels=" + IntToStr(channels));
    for (int i = 0; i < channels; ++i)
        if (FennicBandChannelT* channel = GetChannel(i))
            channel->GetConfiguration(list, -1);
    list->Add("Mode=" + IntToStr(Mode));
    list->Add("YGrid=" + Flag(Ticked(CheckBox_YGridFine)));
    list->Add("YAutoScale=" + Flag(Ticked(CheckBox_YLockAutoscale)));
    list->Add("YZoomMode=" + IntToStr(YZoomMode));
    list->Add("YLog=" + Flag(Ticked(CheckBox_yLogAxis)));
    list->Add("fGridDecadic=" + Flag(Ticked(CheckBox_fGridDecadic)));
    list->Add("fDiff=" + IntToStr(ComboBox_fDiff ? ComboBox_fDiff->ItemIndex() : 0));
    list->Add("fMin=" + FloatToStr(FrequencyAxis ? FrequencyAxis->Minimum() : 0.0));
    list->Add("fMax=" + FloatToStr(FrequencyAxis ? FrequencyAxis->Maximum() : 0.0));
    list->Add("fAutoScale=" + Flag(Ticked(CheckBox_fLockAutoscale)));
    list->Add("fBw=" + IntToStr(ComboBox_BW ? ComboBox_BW->GetValue() : 0));
    list->Add(
        "BandlistSortedColumn=" +
        IntToStr(PxDataGrid_AllBands ? static_cast<int>(PxDataGrid_AllBands->GetSortColumn()) : 0));
    list->Add("BandlistSortDirAscending=" +
              Flag(PxDataGrid_AllBands == nullptr || PxDataGrid_AllBands->GetSortDirAscending()));
    list->Add("PeakFinderOn=" + Flag(Ticked(CheckBox_PeakFinderOn)));
    list->Add("PeakIndexOn=" + Flag(Ticked(CheckBox_DrawPeakIndex)));
    list->Add("Peak_fcOn=" + Flag(Ticked(CheckBox_DrawPeak_f)));
    list->Add("Peak_fnOn=" + Flag(Ticked(CheckBox_DrawPeak_fnom)));
    list->Add("Peak_AmpOn=" + Flag(Ticked(CheckBox_DrawPeak_Amplitude)));
    list->Add("PeakValley=" + IntToStr(TrackBar_Valley ? TrackBar_Valley->Position() : 0));
    list->Add("PeakSeaLevel=" + IntToStr(TrackBar_SeaLevel ? TrackBar_SeaLevel->Position() : 0));
    list->Add(
        "PeakSortedColumn=" +
        IntToStr(PxDataGrid_PeakList ? static_cast<int>(PxDataGrid_PeakList->GetSortColumn()) : 0));
    list->Add("PeakSortDirAscending=" +
              Flag(PxDataGrid_PeakList == nullptr || PxDataGrid_PeakList->GetSortDirAscending()));
    // Cursors 1 and 2; the difference keeps no settings.
    for (TFrame_CursorFyxB* frame : {Frame_Cursor1, Frame_Cursor2})
        if (frame)
            frame->WriteConfig(list);
    list->Add("TabAutoOpen=" + Flag(Ticked(CheckBox_ShowCursorTab)));
    if (ExportFrame)
        ExportFrame->WriteConfig(list);
    WriteUsedOutputs(list, UsedOutputs);
    if (ReportTree1)
        ReportTree1->GetReportConfig(list);
    return 0;
}

void TForm_FennicBand::SetConfiguration(ConfigIOT* config, unsigned kind) {
    if (config == nullptr)
        return;
    TForm_VAZInstrument::SetConfiguration(config, kind);
    ReadStoredClientSize(*this, *config);
    switch (kind) {
    case 0:
        ReadInputLines(*config);
        break;
    case 1:
        ReadStoredSettings(*config);
        break;
    case 2:
        // SwitchOn itself refuses a start the sensors do not allow.
        if (config->Read("SwitchedOn", false))
            SwitchOn();
        break;
    case 3:
        if (ExportFrame)
            ExportFrame->ReadConfig(*config, 3);
        break;
    default:
        break;
    }
}

// The manager's input lines of a new window.
void TForm_FennicBand::ReadInputLines(ConfigIOT& config) {
    FennicBandChannelT* first = GetChannel(0);
    const UnicodeString input = config.Read("Input 0", "");
    const int index =
        input.IsEmpty() || first == nullptr ? -1 : first->GetInput24()->IndexOfInputID(input);
    TFrame_SignalFyxB* frame = first ? first->SignalFrame : nullptr;
    if (index >= 0 && frame && frame->ComboBox_Inputs &&
        index < frame->ComboBox_Inputs->Items()->Count()) {
        frame->ComboBox_Inputs->SetItemIndex(index);
        frame->ApplyInputChoice(true);
        if (VAZInput* engineInput = first->GetInput24()->GetCurrentInput()) {
            InputSampleRate = engineInput->GetSampleRate();
            InputLowPass = engineInput->GetfLP();
            InputHighPass = engineInput->GetfHP();
            // The bands end at 40000 Hz whatever the input passes; a corner
            // that is unknown (or below the lowest band) keeps the range.
            if (InputLowPass > kFreeLowest)
                BandRange[ModeFree] = {kFreeLowest, std::min(InputLowPass, kFreeHighest)};
            if (InputSampleRate < kAcousticSampleRate && cxComboBox_Mode) {
                const int at = cxComboBox_Mode->Items()->IndexOfValue(ModeAcoustic);
                if (at >= 0)
                    cxComboBox_Mode->Items()->Delete(at);
            }
        }
    }
    InitializeCompany();
    Show();
}

// Stored settings, in the order in which they depend on one another.
void TForm_FennicBand::ReadStoredSettings(ConfigIOT& config) {
    // The strips asked for on the way are arranged once the settings stand.
    struct StripDeferralT {
        explicit StripDeferralT(TForm_FennicBand& form)
            : form(form), outer(form.DeferStripArrangement) {
            form.DeferStripArrangement = true;
        }
        ~StripDeferralT() {
            form.DeferStripArrangement = outer;
            if (outer)
                return;
            for (auto& channel : form.Channels)
                if (channel && channel->StripArrangementPending)
                    channel->ArrangeStripElements();
        }
        StripDeferralT(const StripDeferralT&) = delete;
        StripDeferralT& operator=(const StripDeferralT&) = delete;
        TForm_FennicBand& form;
        const bool outer;
    } deferral(*this);

    TForm_VAZInstrument::SetConfiguration(&config, 1);

    ReadBox(config, CheckBox_yLogAxis, "YLog");
    if (CheckBox_yLogAxis)
        CheckBox_yLogAxisClick(CheckBox_yLogAxis);

    // Channels are added as the user would, without copying settings or
    // restarting; a channel whose input the base refuses ends the adding.
    const int channels = std::clamp(config.Read("NumChannels", 1), 1, 4);
    while (NumChannels < channels) {
        const int before = NumChannels;
        Button_AddChannelClick(nullptr);
        if (NumChannels == before)
            break;
    }

    const int mode = config.Read("Mode", Mode);
    if (mode >= 0 && mode < FennicBandModeCount)
        Mode = mode;
    for (int i = 0; i < std::clamp(NumChannels, 1, 4); ++i)
        if (FennicBandChannelT* channel = GetChannel(i))
            channel->SetConfiguration(config);

    // A mode the list no longer offers falls back to its first item.
    int modeItem = 0;
    if (cxComboBox_Mode) {
        modeItem = std::max(cxComboBox_Mode->Items()->IndexOfValue(Mode), 0);
        if (cxComboBox_Mode->Items()->Count() > 0)
            cxComboBox_Mode->SetItemIndex(modeItem);
    }
    ComboBox_ModeChange(nullptr);

    const double fMin = config.Read("fMin", FrequencyAxis ? FrequencyAxis->Minimum() : 0.0);
    const double fMax = config.Read("fMax", FrequencyAxis ? FrequencyAxis->Maximum() : 0.0);
    if (std::isfinite(fMin) && std::isfinite(fMax) && fMin > 0.0 && fMax > fMin && Mode >= 0 &&
        Mode < FennicBandModeCount) {
        ViewRange[static_cast<std::size_t>(Mode)] = {fMin, fMax};
        if (FrequencyDataRange && FrequencyNavigator) {
            FrequencyDataRange->set_minmax(fMin, fMax);
            FrequencyNavigator->auto_scale(FrequencyDataRange.get());
        }
    }

    // The band set follows with the final mode application below.
    if (ComboBox_BW)
        ComboBox_BW->SetItemIndexOf(config.Read("fBw", 0));

    ReadBox(config, CheckBox_YGridFine, "YGrid");
    ReadBox(config, CheckBox_fGridDecadic, "fGridDecadic");
    if (ComboBox_fDiff) {
        const int step = config.Read("fDiff", ComboBox_fDiff->ItemIndex());
        if (step >= 0 && step < ComboBox_fDiff->Items()->Count()) {
            ComboBox_fDiff->SetItemIndex(step);
            ComboBox_fDiffChange(ComboBox_fDiff);
        }
    }
    const int zoomMode = config.Read("YZoomMode", YZoomMode);
    // Only the two split-zoom modes have a button.
    if (zoomMode == 2 || zoomMode == 3)
        YZoomMode = zoomMode;
    if (CheckBox_YLockAutoscale) {
        CheckBox_YLockAutoscale->SetChecked(
            config.Read("YAutoScale", Ticked(CheckBox_YLockAutoscale)));
        CheckBox_YLockAutoscaleClick(CheckBox_YLockAutoscale);
    }
    if (CheckBox_fLockAutoscale) {
        CheckBox_fLockAutoscale->SetChecked(
            config.Read("fAutoScale", Ticked(CheckBox_fLockAutoscale)));
        CheckBox_fLockAutoscaleClick(CheckBox_fLockAutoscale);
    }

    // No bars until the mode is applied at the end.
    ModeChanging = true;
    ReadBox(config, CheckBox_PeakFinderOn, "PeakFinderOn");
    ReadBox(config, CheckBox_DrawPeakIndex, "PeakIndexOn");
    ReadBox(config, CheckBox_DrawPeak_fnom, "Peak_fnOn");
    ReadBox(config, CheckBox_DrawPeak_f, "Peak_fcOn");
    ReadBox(config, CheckBox_DrawPeak_Amplitude, "Peak_AmpOn");
    if (TrackBar_Valley) {
        TrackBar_Valley->SetPosition(config.Read("PeakValley", TrackBar_Valley->Position()));
        TrackBar_ValleyChange(TrackBar_Valley);
    }
    if (TrackBar_SeaLevel) {
        TrackBar_SeaLevel->SetPosition(config.Read("PeakSeaLevel", TrackBar_SeaLevel->Position()));
        TrackBar_SeaLevelChange(TrackBar_SeaLevel);
    }
    if (PxDataGrid_PeakList) {
        PxDataGrid_PeakList->SetSortColumn(
            config.Read("PeakSortedColumn", PxDataGrid_PeakList->GetSortColumn()));
        PxDataGrid_PeakList->SetSortDirAscending(
            config.Read("PeakSortDirAscending", PxDataGrid_PeakList->GetSortDirAscending()));
    }
    if (PxDataGrid_AllBands) {
        PxDataGrid_AllBands->SetSortColumn(
            config.Read("BandlistSortedColumn", PxDataGrid_AllBands->GetSortColumn()));
        PxDataGrid_AllBands->SetSortDirAscending(
            config.Read("BandListSortDirAscending", PxDataGrid_AllBands->GetSortDirAscending()));
    }

    if (ExportFrame)
        ExportFrame->ReadConfig(config, 1);
    if (ReportTree1)
        ReportTree1->SetReportConfig(config);
    ReadStoredOutputs(config);

    if (PageControl_Settings) {
        const int tab = config.Read("Tab", PageControl_Settings->ActivePageIndex());
        if (tab >= 0 && tab < PageControl_Settings->PageCount() &&
            PageControl_Settings->Pages(tab)->TabVisible())
            PageControl_Settings->SetActivePageIndex(tab);
    }
    // Builds the band set with the stored band width; clears ModeChanging.
    ComboBox_ModeChange(nullptr);
    // The cursors snap to the bands of the final band set, so a stored band
    // is not moved by the band set of an earlier step.
    ReadBox(config, CheckBox_ShowCursorTab, "TabAutoOpen");
    ApplyingCursorSettings = true;
    for (TFrame_CursorFyxB* frame : {Frame_Cursor1, Frame_Cursor2})
        if (frame)
            frame->ReadConfig(config);
    ApplyingCursorSettings = false;
    Show();
    InitializeCompany();
}

// Each stored reporter entry puts the first offered reporter with its full
// name or identifier into use, as the user's "Verwenden" does.
void TForm_FennicBand::ReadStoredOutputs(ConfigIOT& config) {
    for (const StoredOutputT& stored : ::ReadStoredOutputs(config, kMaxStoredOutputs)) {
        const UnicodeString& name = stored.name;
        const UnicodeString& id = stored.id;
        const auto inUse = [this](const OutputGenericT* output) {
            return std::any_of(UsedOutputs.begin(), UsedOutputs.end(),
                               [output](const OutputInfo& used) { return used.Output == output; });
        };
        const auto it = std::find_if(
            AvailableOutputs.begin(), AvailableOutputs.end(), [&](const OutputInfo& info) {
                return info.Output && info.Node && !inUse(info.Output) &&
                       (info.Output->GetFullName() == name || info.Output->GetID() == id);
            });
        if (it == AvailableOutputs.end() || TreeView_Outputs == nullptr)
            continue;
        TreeView_Outputs->SetSelected(it->Node);
        MenuItem_UseClick(nullptr);
    }
}
