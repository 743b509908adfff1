// The data logger's settings: the keys of the window written after the
// base's, and the passes that read them back into the controls.
#include "TabrinForm.h"

#include "Inihelper.h"
#include "TabrinChannel.h"
#include "TabrinOutputFrame.h"
#include "TabrinSignalFrame.h"
#include "Timehelper.h"
#include "VAZInput.h"

#include <algorithm>
#include <cmath>

namespace {

UnicodeString Flag(bool on) { return on ? "1" : "0"; }

// Ticks or unticks a box by the key (a missing key keeps its state); the
// handler runs when the state changed.
template <class Handler>
void ReadCheck(ConfigIOT& config, const char* key, TCheckBox* box, Handler&& changed) {
    const bool before = box->Checked();
    const bool after = config.Read(key, before);
    if (after == before)
        return;
    box->SetChecked(after);
    changed();
}

// Selects the entry by the key when the list holds it.
void ReadIndex(ConfigIOT& config, const char* key, TComboBox* box) {
    const int index = config.Read(key, box->ItemIndex());
    if (index >= 0 && index < box->Items()->Count())
        box->SetItemIndex(index);
}

// A blocking number as its field shows it; a text that is no number keeps
// the field.
void ReadNumberText(ConfigIOT& config, const char* key, VrNumEdit* edit) {
    const UnicodeString text = config.Read(key, edit->Text());
    edit->SetText(text);
}

// Configurations up to this version store the post-trigger time split into
// hours, minutes and seconds.
constexpr int kSplitPosttriggerVersion = 107;

} // namespace

// ---------------------------------------------------------------- writing

int TForm_Tabrin::GetConfiguration(TStringList* list) {
    if (list == nullptr)
        return -100;
    TForm_VAZInstrument::GetConfiguration(list);
    list->Add("Tab=" + IntToStr(std::max(0, PageControl_Settings->ActivePageIndex())));
    list->Add("ReadOnly=" + Flag(readOnly != 0));
    list->Add("NumChannels=" + IntToStr(numChannels));
    list->Add("DChSwitch=" + Flag(CheckBox_DInput->Checked()));
    list->Add("DChSwitchDev=" + ComboBox_DInputs->Text());
    list->Add("Pretrigger_s=" + FloatToStr(pretriggerTime));
    list->Add("Posttrigger_s=" + FloatToStr(posttriggerTime));
    list->Add("TargetFilename=" + Edit_Filename->Text());
    list->Add("FastLogging=" + Flag(signalsMode == 1));
    list->Add("FastLoggingType=" + IntToStr(dataRateMode));
    list->Add("CreateDefaultFilenames=" + Flag(CheckBox_DefaultFilename->Checked()));
    list->Add("TargetFileformat=" + IntToStr(std::max(0, ComboBox_Format->ItemIndex())));
    list->Add("LogBlockByFileCount=" + Flag(CheckBox_MaxFileCount->Checked()));
    list->Add("LogBlockByLowMem=" + Flag(CheckBox_LowMem->Checked()));
    list->Add("LogBlockByDeadTime=" + Flag(CheckBox_DeadTime->Checked()));
    list->Add("LogBlockFileCount=" + VrNumEdit_MaxFileCount->Text());
    list->Add("LogBlockLowMem=" + VrNumEdit_LowMem->Text());
    list->Add("LogBlockDeadTime=" + VrNumEdit_DeadTime->Text());
    list->Add("LogEvent=" + IntToStr(std::max(0, ComboBox_LogEvent->ItemIndex())));
    list->Add("DeleteIncomplete=" + Flag(CheckBox_DeleteIncomplete->Checked()));
    list->Add("LastValueOnly=" + Flag(CheckBox_LastValueOnly->Checked()));
    list->Add("OverallLogic=" + IntToStr(overallLogic));
    Frame_Output->GetConfiguration(list, -1);
    for (int i = 0; i < numChannels; ++i)
        GetChannel(i)->GetConfiguration(list, -1);
    return 0;
}

// ---------------------------------------------------------------- reading

void TForm_Tabrin::SetConfiguration(ConfigIOT* config, unsigned pass) {
    TForm_VAZInstrument::SetConfiguration(config, pass);
    if (config == nullptr)
        return;
    switch (pass) {
    case 0:
        ReadInputAssignment(*config);
        ConfigurationEnd(*config);
        break;
    case 1:
        ReadSettings(*config);
        ConfigurationEnd(*config);
        break;
    case 3:
        ReadBandLimits(*config);
        break;
    default:
        break;
    }
}

void TForm_Tabrin::ReadInputAssignment(ConfigIOT& config) {
    TabrinChannel* first = GetChannel(0);
    TSignalFrame* frame = first->SignalFrame;
    struct ChoiceT {
        const char* key;
        int kind;
        TComboBox* box;
    };
    const ChoiceT choices[] = {
        {"Input 0", InputKind::In24, frame != nullptr ? frame->ComboBox_Inputs : nullptr},
        {"DInput 0", InputKind::In1, frame != nullptr ? frame->ComboBox_SpeedInputs : nullptr},
    };
    for (const ChoiceT& c : choices) {
        InstrumentInputT* selection = first->GetSelection(c.kind);
        const UnicodeString id = config.Read(c.key, "");
        if (selection == nullptr || c.box == nullptr || id.IsEmpty())
            continue;
        const int index = selection->IndexOfInputID(id);
        if (index < 0)
            continue;
        selection->UpdateInputBox(c.box);
        if (index >= c.box->Items()->Count())
            continue;
        c.box->SetItemIndex(index);
        if (c.kind == InputKind::In24)
            frame->InputChange(false);
        else
            frame->SpeedInputChange();
    }
    // The acoustic values need a bandwidth beyond the audible range.
    const VAZInput* input = first->AnalogInput();
    const bool acoustic = input != nullptr && input->GetAATPCutOffFreqHz() > 20000.0;
    for (auto& channel : channels) {
        TSignalFrame* f = channel->SignalFrame;
        if (f == nullptr)
            continue;
        if (f->TabSheet_Acoustic != nullptr)
            f->TabSheet_Acoustic->SetTabVisible(acoustic);
        f->UpdateParameterVisibility();
    }
}

void TForm_Tabrin::ReadSettings(ConfigIOT& config) {
    const int version = GetConfigVersion(&config);
    programmatic = true;

    const int tab = config.Read("Tab", -1);
    if (tab >= 0 && tab < PageControl_Settings->PageCount() &&
        PageControl_Settings->Pages(tab)->TabVisible())
        PageControl_Settings->SetActivePageIndex(tab);

    if (config.Read("ReadOnly", 0) == 1) {
        SetSettingsReadOnly(true);
        CompressView();
        Button_Settings->SetEnabled(false);
        readOnly = 1;
    }

    const int wanted = std::min(TabrinChannelCount, config.Read("NumChannels", 1));
    while (numChannels < wanted) {
        const int before = numChannels;
        Button_AddChannelClick(Button_AddChannel);
        if (numChannels == before)
            break;
    }

    InstrumentInputT* digital = digitalChannel->GetSelection(InputKind::In1);
    const UnicodeString device = config.Read("DChSwitchDev", "");
    if (digital != nullptr && !device.IsEmpty()) {
        digital->UpdateInputBox(ComboBox_DInputs);
        const int index = ComboBox_DInputs->Items()->IndexOf(device);
        if (index >= 0)
            ComboBox_DInputs->SetItemIndex(index);
    }
    ReadCheck(config, "DChSwitch", CheckBox_DInput,
              [this] { CheckBox_DInputClick(CheckBox_DInput); });

    pretriggerTime =
        std::clamp(config.Read("Pretrigger_s", pretriggerTime), 0.0, TabrinMaxPretrigger);
    VrNumEdit_Pretrigger_s->SetValue(pretriggerTime);

    double post = posttriggerTime;
    if (version > kSplitPosttriggerVersion)
        post = config.Read("Posttrigger_s", posttriggerTime);
    else
        post = config.Read("Posttrigger_s", 0.0) + 60.0 * config.Read("Posttrigger_m", 0.0) +
               3600.0 * config.Read("Posttrigger_h", 0.0);
    // A negative or absurd time from a damaged file stays inside the range.
    posttriggerTime = std::isfinite(post) ? std::clamp(post, 0.0, TabrinMaxPosttrigger) : 0.0;
    MaskEdit_Posttrigger->SetText(SecondsToTimeString(posttriggerTime));
    savedPosttriggerText = MaskEdit_Posttrigger->Text();

    ReadIndex(config, "FastLoggingType", ComboBox_SampleRate);
    const bool signals = config.Read("FastLogging", signalsMode == 1);
    RadioButton_SpeedSample->SetChecked(signals);
    RadioButton_SpeedFrame->SetChecked(!signals);
    if (signals)
        RadioButton_SpeedSampleClick(RadioButton_SpeedSample);
    else
        RadioButton_SpeedFrameClick(RadioButton_SpeedFrame);

    ReadIndex(config, "TargetFileformat", ComboBox_Format);
    UpdateEstimate();
    ReadIndex(config, "LogEvent", ComboBox_LogEvent);

    ReadCheck(config, "LogBlockByFileCount", CheckBox_MaxFileCount,
              [this] { CheckBox_MaxFileCountClick(CheckBox_MaxFileCount); });
    ReadNumberText(config, "LogBlockFileCount", VrNumEdit_MaxFileCount);
    ReadCheck(config, "LogBlockByLowMem", CheckBox_LowMem,
              [this] { CheckBox_LowMemClick(CheckBox_LowMem); });
    ReadNumberText(config, "LogBlockLowMem", VrNumEdit_LowMem);
    ReadCheck(config, "LogBlockByDeadTime", CheckBox_DeadTime,
              [this] { CheckBox_DeadTimeClick(CheckBox_DeadTime); });
    ReadNumberText(config, "LogBlockDeadTime", VrNumEdit_DeadTime);

    CheckBox_DeleteIncomplete->SetChecked(
        config.Read("DeleteIncomplete", CheckBox_DeleteIncomplete->Checked()));
    CheckBox_LastValueOnly->SetChecked(
        config.Read("LastValueOnly", CheckBox_LastValueOnly->Checked()));
    // Older workspaces have no key: "ODER", as they always combined.
    overallLogic = config.Read("OverallLogic", 0) == 1 ? 1 : 0;
    RadioButton_And->SetChecked(overallLogic == 1);
    RadioButton_Or->SetChecked(overallLogic == 0);

    for (int i = 0; i < numChannels; ++i)
        GetChannel(i)->SetConfiguration(config);

    ChangeSpeed(ComboBox_SampleRate);

    ReadCheck(config, "CreateDefaultFilenames", CheckBox_DefaultFilename,
              [this] { CheckBox_DefaultFilenameClick(CheckBox_DefaultFilename); });
    Edit_Filename->SetText(config.Read("TargetFilename", Edit_Filename->Text()));

    Frame_Output->SetConfiguration(config, -1);
    programmatic = false;
}

void TForm_Tabrin::ReadBandLimits(ConfigIOT& config) {
    bool sensorSignal = false;
    for (int i = 0; i < TabrinChannelCount; ++i) {
        TabrinChannel* channel = GetChannel(i);
        if (channel->SignalFrame != nullptr)
            channel->SignalFrame->SetConfiguration(config, " " + IntToStr(i), true);
        if (i < numChannels && channel->AnalogInput() != nullptr)
            sensorSignal = true;
    }
    if (SwitchedOn && sensorSignal)
        SwitchOn();
}

void TForm_Tabrin::ConfigurationEnd(ConfigIOT& config) {
    InitializeCompany();
    Show();
    if (config.Read("SwitchedOn", 0) == 1)
        SwitchOn();
}
