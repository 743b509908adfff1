// The recorder's settings text: the keys it writes and how each pass of the
// manager reads them back (0 input assignment, 1 saved settings, 2 nothing
// more, 3 an update of measurement settings).
#include "RivloForm.h"

#include "ChartCursor.h"
#include "FrameOutputRvl.h"
#include "InstrumentChannel.h"
#include "InstrumentFormSize.h"
#include "Inihelper.h"
#include "RivloChannel.h"
#include "RivloDChannel.h"
#include "RivloFrames.h"
#include "RivloSignalFrame.h"

#include <algorithm>
#include <cmath>

namespace {

// ReadCheck and the other bool reads take these "1" and "0" texts back through ConfigIOT.
UnicodeString Flag(bool on) {
    return on ? "1" : "0";
}

// Selects the list entry when it exists and runs the change handler.
template <class Handler> void SelectIndex(TComboBox* box, int index, Handler&& changed) {
    // A saved index may lie past the end of the present list, and -1 stands for no selection. Both
    // leave the box as it is, and the handler does not run.
    if (index < 0 || index >= box->Items()->Count())
        return;
    box->SetItemIndex(index);
    // The handler is called directly, even when the index stays the same, so whatever depends on
    // the choice is applied in either case.
    changed();
}

// Ticks or unticks a box; its click handler runs on a change.
void ReadCheck(ConfigIOT& config, const char* key, TCheckBox* box) {
    // The present tick serves as the default, so a missing key leaves the box unchanged.
    box->SetChecked(config.Read(key, box->Checked()));
}

// The reader's suffix of cursor c (" 0", " 1").
UnicodeString CursorSuffix(int c) {
    return " " + IntToStr(c);
}

} // namespace

// Returns 0, or -100 without a list. The keys added directly here are read back by
// ReadSavedSettings under the same names, so a renamed key has to change in both places.
int TForm_Rivlo::GetConfiguration(TStringList* list) {
    if (!list)
        return -100;
    TForm_VAZInstrument::GetConfiguration(list);
    list->Add("Tab=" + IntToStr(PageControl_Settings->ActivePageIndex()));
    list->Add("NumChannels=" + IntToStr(NumChannels));
    for (auto& channel : AnalogChannels)
        if (channel && channel->IsShown())
            channel->GetConfiguration(list, -1);
    if (DigitalChannel && DigitalChannel->Frame)
        DigitalChannel->Frame->GetConfiguration(list);
    if (Edition == 2)
        list->Add("AlarmAnd=" + Flag(RadioButton_AlarmAnd->Checked()));
    list->Add("YGrid=" + Flag(CheckBox_YGridFine->Checked()));
    list->Add("YMove=" + IntToStr(ComboBox_YDiff->ItemIndex()));
    list->Add("YAutoScale=" + Flag(CheckBox_YLockAutoscale->Checked()));
    list->Add("YZoomMode=" + IntToStr(YScaleButtonIndex));
    list->Add("tGrid=" + Flag(CheckBox_tGridFine->Checked()));
    list->Add("tMove=" + IntToStr(ComboBox_tDiff->ItemIndex()));
    list->Add("tMin=" + FloatToStr(TimeAxis->Minimum()));
    list->Add("tMax=" + FloatToStr(TimeAxis->Maximum()));
    list->Add("tAutoScale=" + Flag(CheckBox_tLockAutoscale->Checked()));
    list->Add("AutoScroll=" + Flag(SpeedButton_AutoScroll->Down()));
    for (int c = 0; c < 2; ++c)
        if (Cursors[c])
            Cursors[c]->GetConfiguration(list, CursorSuffix(c) + "=");
    list->Add("TabAutoOpen=" + Flag(CheckBox_ShowCursorTab->Checked()));
    if (ExportFrame)
        ExportFrame->GetConfiguration(list);
    if (Edition >= 1) {
        ReportTree1->GetReportConfig(list);
        if (Frame_Output)
            Frame_Output->GetConfiguration(list, -1);
    }
    return 0;
}

// The base class runs before the null check, so it also receives a null config. The window size is
// read on every pass; passes other than 0, 1 and 3 end after that, without showing the window or
// starting the recorder.
void TForm_Rivlo::SetConfiguration(ConfigIOT* config, unsigned pass) {
    TForm_VAZInstrument::SetConfiguration(config, pass);
    if (!config)
        return;
    ReadStoredClientSize(*this, *config);

    switch (pass) {
    case 0:
        ReadInputAssignment(*config);
        break;
    case 1:
        ReadSavedSettings(*config);
        break;
    case 3:
        ReadMeasurementUpdate(*config);
        break;
    default:
        return;
    }
    InitializeCompany();
    Show();
    // Read last, so that the recorder starts with the inputs and settings of this pass already in
    // place.
    if (config->Read("SwitchedOn", 0) == 1)
        SwitchOn();
}

// Channel 1 alone gets its signal and speed inputs from the settings, looked up by identifier. An
// identifier that is not found keeps the present choice.
void TForm_Rivlo::ReadInputAssignment(ConfigIOT& config) {
    RivloChannelT* first = GetChannel(1);
    if (first && first->SignalFrame) {
        TSignalFrame_Rvl* frame = first->SignalFrame;
        if (InstrumentInputT* signal = first->SignalInput()) {
            const int index = signal->IndexOfInputID(config.Read("Input 0", ""));
            if (index >= 0 && frame->ComboBox_Inputs) {
                // The box is refilled before the selection because SelectIndex checks the index
                // against the items in the box; an outdated, shorter list would silently drop a
                // valid index.
                signal->UpdateInputBox(frame->ComboBox_Inputs);
                SelectIndex(frame->ComboBox_Inputs, index,
                            [frame] { frame->ComboBox_InputsChange(nullptr); });
            }
        }
        if (InstrumentInputT* speed = first->SpeedInput()) {
            const int index = speed->IndexOfInputID(config.Read("DInput 0", ""));
            if (index >= 0 && frame->ComboBox_SpeedInputs) {
                speed->UpdateInputBox(frame->ComboBox_SpeedInputs);
                SelectIndex(frame->ComboBox_SpeedInputs, index,
                            [frame] { frame->ComboBox_SpeedInputsChange(nullptr); });
            }
        }
    }
    // Runs for channels that are not shown as well, as long as they have a settings frame.
    for (auto& channel : AnalogChannels)
        if (channel && channel->SignalFrame)
            channel->SignalFrame->ApplyInput(false);
}

void TForm_Rivlo::ReadSavedSettings(ConfigIOT& config) {
    const int version = GetConfigVersion(&config);
    const int tab = config.Read("Tab", PageControl_Settings->ActivePageIndex());
    // A page that does not exist or is hidden is not selected; the present page stays open.
    if (tab >= 0 && tab < PageControl_Settings->PageCount() &&
        PageControl_Settings->Pages(tab)->TabVisible())
        PageControl_Settings->SetActivePageIndex(tab);

    const int wanted = std::clamp(config.Read("NumChannels", 1), 1, 4);
    // Channels are only added, never removed: with one channel open and 3 saved, the button
    // handler runs twice. If a call adds nothing, the loop stops instead of running forever.
    while (NumChannels < wanted) {
        const int before = NumChannels;
        Button_AddChannelClick(nullptr);
        if (NumChannels == before)
            break;
    }
    // Has to follow the loop above, since channels opened there are shown only now and would
    // otherwise miss their settings.
    for (auto& channel : AnalogChannels)
        if (channel && channel->IsShown())
            channel->SetConfiguration(config);
    // A negative version is raised to 0 before the cast. As unsigned, -1 would become a huge
    // number, pass the frame's test for versions above 107 and select the wrong key.
    if (DigitalChannel && DigitalChannel->Frame)
        DigitalChannel->Frame->SetConfiguration(config,
                                                static_cast<unsigned>(std::max(0, version)));
    if (ExportFrame)
        ExportFrame->SetConfiguration(config, 1);

    if (Edition == 2) {
        // Only the AND button is saved; the OR button is set to its opposite, so exactly one of
        // the two is ticked.
        const bool alarmAnd = config.Read("AlarmAnd", RadioButton_AlarmAnd->Checked());
        RadioButton_AlarmAnd->SetChecked(alarmAnd);
        RadioButton_AlarmOr->SetChecked(!alarmAnd);
    }
    ReadCheck(config, "YGrid", CheckBox_YGridFine);
    ReadCheck(config, "tGrid", CheckBox_tGridFine);
    SelectIndex(ComboBox_YDiff, config.Read("YMove", ComboBox_YDiff->ItemIndex()),
                [this] { ComboBox_YDiffChange(ComboBox_YDiff); });
    SelectIndex(ComboBox_tDiff, config.Read("tMove", ComboBox_tDiff->ItemIndex()),
                [this] { ComboBox_tDiffChange(ComboBox_tDiff); });
    const int zoomMode = config.Read("YZoomMode", YScaleButtonIndex);
    if (zoomMode >= 0 && zoomMode < 4) {
        YScaleButtonIndex = zoomMode;
        ApplyZoomMode(zoomMode);
    }
    ReadCheck(config, "YAutoScale", CheckBox_YLockAutoscale);
    ReadCheck(config, "tAutoScale", CheckBox_tLockAutoscale);

    // The default of -1 fails the test for tMin >= 0, so settings without a time range leave the
    // axis alone.
    const double tMin = config.Read("tMin", -1.0);
    const double tMax = config.Read("tMax", -1.0);
    // An empty or reversed span would leave no time to show.
    if (std::isfinite(tMin) && std::isfinite(tMax) && tMin >= 0.0 && tMax > tMin) {
        // Only the length of the saved span is kept and the axis starts again at 0: a saved 0.25
        // to 0.75 days becomes 0 to 0.5 days.
        TimeAxis->SetMinMax(0.0, tMax - tMin);
        if (TimeNavigator)
            TimeNavigator->mouse_zoom();
        ApplyTimeRange();
    }

    const bool autoScroll = config.Read("AutoScroll", SpeedButton_AutoScroll->Down());
    // The click handler is run by hand after the button is set, and only on a real change.
    if (autoScroll != SpeedButton_AutoScroll->Down()) {
        SpeedButton_AutoScroll->SetDown(autoScroll);
        SpeedButton_AutoScrollClick(SpeedButton_AutoScroll);
    }
    // Has to be read before the box is unticked below, because the box's own state is the default
    // for a missing key.
    const bool tabAutoOpen = config.Read("TabAutoOpen", CheckBox_ShowCursorTab->Checked());
    // Reading the cursors must not open their page.
    CheckBox_ShowCursorTab->SetChecked(false);
    for (int c = 0; c < 2; ++c)
        if (Cursors[c])
            Cursors[c]->SetConfiguration(config, CursorSuffix(c));
    CheckBox_ShowCursorTab->SetChecked(tabAutoOpen);

    if (Edition >= 1) {
        ReportTree1->SetReportConfig(config);
        if (Frame_Output)
            Frame_Output->SetConfiguration(config, -1);
    }
}

void TForm_Rivlo::ReadMeasurementUpdate(ConfigIOT& config) {
    if (ExportFrame)
        ExportFrame->SetConfiguration(config, 3);
    // Collected over all channels so that SwitchOn runs at most once, after the last channel has
    // its new settings.
    bool cornersOfWideband = false;
    for (auto& channel : AnalogChannels) {
        if (!channel || !channel->SignalFrame)
            continue;
        channel->SignalFrame->SetConfiguration(config, channel->KeySuffix(channel->GetIndex()), 3);
        // A hidden channel still takes the update above but does not count towards the restart.
        if (channel->IsShown() && channel->MeasMode() == 0 &&
            channel->SignalFrame->CornersInSettings())
            cornersOfWideband = true;
    }
    // A recorder that is switched off is not started here.
    if (SwitchedOn && cornersOfWideband)
        SwitchOn();
}
