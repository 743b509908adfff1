// The data logger window's answers to the manager's commands and its event
// handlers.
#include "TabrinForm.h"

#include "TabrinAlarmFrame.h"
#include "TabrinChannel.h"
#include "TabrinOutputFrame.h"
#include "TabrinRecord.h"
#include "TabrinSignalFrame.h"
#include "VAZEndpoint.h"
#include "Dirchooser.h"
#include "InstrumentFormParts.h"
#include "RemoteDataArea.h"
#include "Timehelper.h"
#include "VAZInput.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using tabrin::T;

void SetEnabledIf(TControl* control, bool enabled) {
    if (control != nullptr)
        control->SetEnabled(enabled);
}

void EnableTabs(TPageControl* pages, bool enabled) {
    if (pages == nullptr)
        return;
    for (int i = 0; i < pages->PageCount(); ++i)
        pages->Pages(i)->SetEnabled(enabled);
}

} // namespace

// ---------------------------------------------------------------- base overrides

void TForm_Tabrin::FormClose(TObject* Sender, TCloseAction& Action) {
    if (SwitchedOn)
        SwitchOff();
    TForm_VAZInstrument::FormClose(Sender, Action);
}

void TForm_Tabrin::Localize() {
    // The base switches to the manager's language when one is set.
    TForm_VAZInstrument::Localize();
    TranslateComponent(this, LoggerDomain);
    if (Label_NumChannels != nullptr)
        Label_NumChannels->SetCaption(ChannelCountCaption(numChannels));
    if (Button_Settings != nullptr)
        Button_Settings->SetCaption(T(Expanded ? "<< Nur Anzeige" : "Erweitert >>"));
    for (auto& channel : channels)
        if (channel)
            channel->Localize();
}

void TForm_Tabrin::SetSettingsReadOnly(bool flag) {
    const bool enabled = !flag;
    SetEnabledIf(TabSheet_Mode, enabled);
    EnableTabs(PageControl_Signal, enabled);
    EnableTabs(PageControl_Alarm, enabled);
    EnableTabs(PageControl_Record, enabled);
    EnableTabs(PageControl_Output, enabled);
    SetEnabledIf(RadioButton_And, enabled);
    SetEnabledIf(RadioButton_Or, enabled);
    SetEnabledIf(Panel_NumChannels, enabled);
    SetEnabledIf(Button_Clone, enabled);
}

int TForm_Tabrin::SetFilterOrder(std::uint8_t order) {
    const std::uint8_t before = FilterOrder;
    const int result = TForm_VAZInstrument::SetFilterOrder(order);
    if (FilterOrder != before && signalsMode == 1 && dataRateMode == 1)
        UpdateEstimate();
    return result;
}

int TForm_Tabrin::SetInputList24(const std::vector<VAZInput*>& inputs) {
    TForm_VAZInstrument::SetInputList24(inputs);
    for (auto& channel : channels) {
        if (!channel)
            continue;
        channel->NotifyInputChange(nullptr);
        if (channel->SignalFrame != nullptr)
            channel->SignalFrame->UpdateParameterVisibility();
    }
    return 0;
}

int TForm_Tabrin::SetInputList1(const std::vector<VAZInput*>& inputs) {
    TForm_VAZInstrument::SetInputList1(inputs);
    for (auto& channel : channels)
        if (channel && channel->SignalFrame != nullptr)
            if (InstrumentInputT* tacho = channel->GetSelection(InputKind::In1))
                tacho->UpdateInputBox(channel->SignalFrame->ComboBox_SpeedInputs);
    if (digitalChannel)
        if (InstrumentInputT* digital = digitalChannel->GetSelection(InputKind::In1))
            digital->UpdateInputBox(ComboBox_DInputs);
    return 0;
}

int TForm_Tabrin::SetOutputList(const std::vector<OutputGenericT*>& outputs) {
    if (closing || Destroying)
        return -105;
    TForm_VAZInstrument::SetOutputList(outputs);
    if (Frame_Output != nullptr) {
        Frame_Output->BindWindow(this);
        Frame_Output->FillTree(AvailableOutputs);
    }
    for (auto& channel : channels)
        if (channel && channel->OutputFrame != nullptr) {
            channel->OutputFrame->BindWindow(this);
            channel->OutputFrame->FillTree(AvailableOutputs);
        }
    return 0;
}

void TForm_Tabrin::NotifyFrequencyRange() {
    for (auto& channel : channels)
        if (channel)
            channel->NotifyFrequencyRange();
}

int TForm_Tabrin::NotifyFrameRateChange() {
    if (signalsMode == 0)
        UpdateEstimate();
    return TForm_VAZInstrument::NotifyFrameRateChange();
}

int TForm_Tabrin::NotifyOutputLoss(const std::vector<OutputGenericT*>& lost) {
    if (closing || Destroying)
        return -105;
    if (TForm_VAZInstrument::NotifyOutputLoss(lost) != 1)
        return 0;
    if (Frame_Output != nullptr)
        Frame_Output->DropOutputs(lost);
    for (auto& channel : channels)
        if (channel && channel->OutputFrame != nullptr)
            channel->OutputFrame->DropOutputs(lost);
    return 0;
}

int TForm_Tabrin::NotifydBChange(int kind) {
    // A channel shows the new reference when it shows that quantity in dB; a
    // running logger restarts so that its records use it too.
    bool changed = false;
    for (int i = 0; i < TabrinChannelCount; ++i) {
        TabrinChannel* channel = GetChannel(i);
        const TSignalFrame* frame = channel->SignalFrame;
        const bool affected = frame != nullptr && frame->ComboBox_Unit != nullptr &&
                              frame->ComboBox_Unit->Text() == "dB" &&
                              channel->GetInput24()->GetActiveQuantityID() == kind;
        channel->NotifyDecibelChange(kind);
        changed = changed || (affected && i < numChannels);
    }
    if (changed && SwitchedOn)
        SwitchOn();
    return 0;
}

int TForm_Tabrin::NotifySensorChangeCh(VAZInput* input, int channel) {
    if (channel >= 0 && channel < TabrinChannelCount)
        GetChannel(channel)->NotifySensorChange(input);
    return 0;
}

bool TForm_Tabrin::WriteExportRecord(void* area, std::size_t size,
                                     const std::vector<double>& values) {
    const std::int32_t head[4] = {5, 2, static_cast<std::int32_t>(values.size()), 1};
    const std::size_t bytes = sizeof head + values.size() * sizeof(double);
    if (area == nullptr || bytes > size)
        return false;
    auto* out = static_cast<unsigned char*>(area);
    std::memcpy(out, head, sizeof head);
    if (!values.empty())
        std::memcpy(out + sizeof head, values.data(), values.size() * sizeof(double));
    return true;
}

int TForm_Tabrin::ExportData(int kind) {
    if (kind != 0)
        return 0;
    // Only into the area the manager handed over with command 109.
    if (RemoteControlMemory == nullptr)
        return -105;
    std::vector<double> values;
    for (int i = 0; i < numChannels; ++i)
        values.push_back(GetChannel(i)->Value);
    return WriteExportRecord(RemoteControlMemory, RemoteDataAreaSize, values) ? 0 : -105;
}

int TForm_Tabrin::ExpandView() {
    Button_Settings->SetCaption(T("<< Nur Anzeige"));
    const int buttonsBottom = Button_Settings->Top() + Button_Settings->Height();
    PageControl_Settings->SetTop(buttonsBottom + 6);
    PageControl_Settings->SetVisible(true);
    Shape_CopyrightLine->SetVisible(false);
    SetClientHeight(buttonsBottom + PageControl_Settings->Height() + Panel_Copyright->Height() +
                    5 + 6);
    Expanded = true;
    Invalidate();
    return 0;
}

int TForm_Tabrin::CompressView() {
    Button_Settings->SetCaption(T("Erweitert >>"));
    PageControl_Settings->SetVisible(false);
    const int buttonsBottom = Button_Settings->Top() + Button_Settings->Height();
    SetClientHeight(buttonsBottom + Panel_Copyright->Height() + Shape_CopyrightLine->Height() + 5);
    Shape_CopyrightLine->SetVisible(true);
    Shape_CopyrightLine->SetTop(Panel_Copyright->Top() - Shape_CopyrightLine->Height());
    Expanded = false;
    Invalidate();
    return 0;
}

int TForm_Tabrin::NotifyInputDescriptionChange(VAZInput* input) {
    for (auto& channel : channels)
        if (channel)
            channel->NotifyInputChange(input);
    return 0;
}

int TForm_Tabrin::NotifyOverload(VAZInput* input) {
    for (auto& channel : channels)
        if (channel)
            channel->NotifyOverload(input);
    return 0;
}

int TForm_Tabrin::NotifyUnderload(VAZInput* input) {
    for (auto& channel : channels)
        if (channel)
            channel->NotifyUnderload(input);
    return 0;
}

int TForm_Tabrin::NotifyGainChange(VAZInput* input) {
    for (auto& channel : channels)
        if (channel)
            channel->NotifyGainChange(input);
    return 0;
}

int TForm_Tabrin::NotifyAutoRangeChange(VAZInput* input) {
    for (auto& channel : channels)
        if (channel)
            channel->NotifyAutoRangeChange(input);
    return 0;
}

bool TForm_Tabrin::AllChannelsReady() {
    for (int i = 0; i < numChannels; ++i)
        if (!GetChannel(i)->HasSuitableSensor())
            return false;
    return true;
}

int TForm_Tabrin::ReconfigureInput(VAZInput* input) {
    const bool ready = AllChannelsReady();
    VrPowerButton_Start->SetEnabled(ready);
    if (!ready && SwitchedOn)
        SwitchOff();
    for (auto& channel : channels)
        if (channel)
            channel->NotifySensorChange(input);
    return 0;
}

int TForm_Tabrin::NotifyChannelValidChange(VAZInput* /*input*/) {
    for (auto& channel : channels)
        if (channel)
            channel->NotifyValidChange(channel->GetSelection(InputKind::In24));
    return 0;
}

int TForm_Tabrin::ApplyTypeNumber(unsigned typeNumber) {
    return ActivateInputs(static_cast<int>(typeNumber));
}

int TForm_Tabrin::ActivateInputs(int type) {
    if (type != 200 && type != 210)
        return -100;
    for (auto& channel : channels)
        if (channel)
            channel->SetInstrumentType(type);
    readOnly = 0;
    VrWebLabel1->SetAlign(alNone);
    Label_Copyright->SetAlign(alNone);
    Image_Brannok->SetAlign(alNone);
    Label_Copyright->SetTop(Label_Copyright->Top() + 1);
    Image_Brannok->SetTop(Image_Brannok->Top() + 1);
    TypeNumber = type;
    ActivateInput(channels[0]->GetSelection(InputKind::In24));
    return SetCaption();
}

int TForm_Tabrin::ApplyCompany(int brand) {
    if (brand < 0)
        return 0;
    const auto b = static_cast<unsigned>(brand);
    GetCompanyLogo(b, Image_Brannok);
    const TColor colour = GetCompanyColor(b);
    Label_Copyright->SetCaption(GetCompanyCopyright(b, 2004));
    Label_Copyright->Alignment = taRightJustify;
    Label_Copyright->Font().Color = colour;
    VrWebLabel1->SetCaption(GetCompanyWebAddress(b));
    VrWebLabel1->URL = GetCompanyURL(b);
    VrWebLabel1->Font().Color = colour;
    VrWebLabel1->HotFont.Color = colour;
    LayOutBrandFooterOf(*this, Image_Brannok);
    return 0;
}

// ---------------------------------------------------------------- channel pages

bool TForm_Tabrin::IsChannelPageShown(int index) {
    if (!Expanded || PageControl_Settings == nullptr)
        return false;
    const TTabSheet* page = PageControl_Settings->ActivePage();
    TPageControl* pages = nullptr;
    if (page == TabSheet_Signal)
        pages = PageControl_Signal;
    else if (page == TabSheet_Alarm)
        pages = PageControl_Alarm;
    else if (page == TabSheet_Output)
        pages = PageControl_Output;
    if (pages == nullptr)
        return index == -1;
    return index == pages->TabIndex();
}

void TForm_Tabrin::ChannelPageControlChange(TObject* Sender) {
    auto* pages = dynamic_cast<TPageControl*>(Sender);
    if (pages == nullptr || pages->TabIndex() >= numChannels)
        return;
    for (int i = 0; i < numChannels; ++i) {
        TabrinChannel* channel = GetChannel(i);
        TLabel* label = Label_ChannelNum[static_cast<std::size_t>(i)];
        label->SetColor(Color());
        label->Font().Color = channel->Colour;
    }
    const int selected = pages->TabIndex();
    if (Expanded && selected >= 0) {
        TLabel* label = Label_ChannelNum[static_cast<std::size_t>(selected)];
        label->SetColor(GetChannel(selected)->Colour);
        label->Font().Color = clWhite;
    }
}

void TForm_Tabrin::PageControl_SettingsChange(TObject* /*Sender*/) {
    const TTabSheet* page = PageControl_Settings->ActivePage();
    if (page == TabSheet_Signal)
        ChannelPageControlChange(PageControl_Signal);
    else if (page == TabSheet_Alarm)
        ChannelPageControlChange(PageControl_Alarm);
    else if (page == TabSheet_Output)
        ChannelPageControlChange(PageControl_Output);
}

void TForm_Tabrin::PageControl_CopySettings(TObject* Sender, int index) {
    TabrinChannel* source = GetChannel(index);
    if (source == nullptr || index >= numChannels)
        return;
    for (int i = 0; i < numChannels; ++i)
        if (i != index)
            source->CopySettingsTo(GetChannel(i));
    ChannelPageControlChange(Sender);
    if (SwitchedOn)
        SwitchOn();
}

void TForm_Tabrin::PageControl_UpdateTabColor(TObject* /*Sender*/, int index) {
    // The channel colours its tabs through the page controls, which report
    // that again: once is enough.
    if (updatingTabColor)
        return;
    updatingTabColor = true;
    if (index >= 0 && index < numChannels)
        GetChannel(index)->UpdateTabColor();
    updatingTabColor = false;
    BringToFront();
}

void TForm_Tabrin::StatusBar_DrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect) {
    if (bar == nullptr || panel == nullptr)
        return;
    if (TabrinChannel* channel = GetChannel(static_cast<int>(bar->Tag)))
        channel->DrawStatusPanel(panel, rect);
}

// ---------------------------------------------------------------- buttons

void TForm_Tabrin::VrPowerButton_StartClick(TObject* /*Sender*/) {
    if (SwitchedOn)
        SwitchOff();
    else
        SwitchOn();
}

void TForm_Tabrin::Button_CloneClick(TObject* /*Sender*/) { Clone(); }

void TForm_Tabrin::Button_SettingsClick(TObject* Sender) {
    if (Expanded)
        CompressView();
    else
        ExpandView();
    PageControl_SettingsChange(Sender);
}

void TForm_Tabrin::Button_AddChannelClick(TObject* /*Sender*/) {
    if (numChannels >= TabrinChannelCount)
        return;
    TabrinChannel* added = GetChannel(numChannels);
    if (ActivateInput(added->GetSelection(InputKind::In24)) != 0)
        return;
    const bool user = !programmatic;
    bool restart = false;
    if (SwitchedOn && user) {
        SwitchOff();
        restart = true;
    }
    ++numChannels;
    if (user)
        GetChannel(numChannels - 2)->CopySettingsTo(added);
    Button_RemoveChannel->SetEnabled(true);
    Button_AddChannel->SetEnabled(numChannels < TabrinChannelCount);
    ArrangeControls();
    if (Expanded)
        ExpandView();
    else
        CompressView();
    added->Show();
    if (added->SignalFrame != nullptr)
        added->SignalFrame->ActivatePage();
    ChannelPageControlChange(PageControl_Signal);
    if (restart)
        SwitchOn();
    Label_NumChannels->SetCaption(ChannelCountCaption(numChannels));
}

void TForm_Tabrin::Button_RemoveChannelClick(TObject* Sender) {
    if (numChannels <= 1)
        return;
    Button_AddChannel->SetEnabled(true);
    --numChannels;
    Button_RemoveChannel->SetEnabled(numChannels > 1);
    Label_NumChannels->SetCaption(ChannelCountCaption(numChannels));
    TabrinChannel* removed = GetChannel(numChannels);
    removed->Hide();
    DeactivateInput(removed->GetSelection(InputKind::In24));
    DeactivateInput(removed->GetSelection(InputKind::In1));
    ArrangeControls();
    if (Expanded)
        ExpandView();
    else
        CompressView();
    PageControl_SettingsChange(Sender);
    if (SwitchedOn && !programmatic)
        SwitchOn();
}

// ---------------------------------------------------------------- mode page

void TForm_Tabrin::RadioButton_SpeedFrameClick(TObject* /*Sender*/) {
    const bool changed = signalsMode != 0;
    signalsMode = 0;
    for (auto& channel : channels)
        if (channel && channel->SignalFrame != nullptr)
            channel->SignalFrame->SetModeCharacteristicValues();
    ComboBox_SampleRate->SetEnabled(false);
    if (TSignalFrame* frame = channels[0]->SignalFrame) {
        SetEnabledIf(frame->ComboBox_Parameter, true);
        if (frame->ComboBox_Stat != nullptr)
            frame->ComboBox_Stat->SetVisible(true);
        if (frame->Label_Stat != nullptr)
            frame->Label_Stat->SetVisible(true);
    }
    CheckBox_LastValueOnly->SetVisible(true);
    BytesPerValue = 8;
    UpdateEstimate();
    if (changed && SwitchedOn && !programmatic)
        SwitchOn();
}

void TForm_Tabrin::RadioButton_SpeedSampleClick(TObject* /*Sender*/) {
    const bool changed = signalsMode != 1;
    signalsMode = 1;
    for (auto& channel : channels)
        if (channel && channel->SignalFrame != nullptr)
            channel->SignalFrame->SetModeSignals();
    ComboBox_SampleRate->SetEnabled(true);
    if (TSignalFrame* frame = channels[0]->SignalFrame) {
        SetEnabledIf(frame->ComboBox_Parameter, false);
        if (frame->ComboBox_Stat != nullptr)
            frame->ComboBox_Stat->SetVisible(false);
        if (frame->Label_Stat != nullptr)
            frame->Label_Stat->SetVisible(false);
    }
    CheckBox_LastValueOnly->SetVisible(false);
    BytesPerValue = 4;
    UpdateEstimate();
    if (changed && SwitchedOn && !programmatic)
        SwitchOn();
}

void TForm_Tabrin::ChangeSpeed(TObject* /*Sender*/) {
    const int mode = std::max(0, ComboBox_SampleRate->ItemIndex());
    const bool changed = mode != dataRateMode;
    dataRateMode = mode;
    TSignalFrame* first = channels[0]->SignalFrame;
    for (int i = 1; i < TabrinChannelCount; ++i) {
        TSignalFrame* frame = GetChannel(i)->SignalFrame;
        if (frame == nullptr || frame->VrNumEdit_fmax == nullptr)
            continue;
        frame->VrNumEdit_fmax->SetEnabled(mode == 0);
        if (mode == 1 && first != nullptr && first->VrNumEdit_fmax != nullptr)
            frame->VrNumEdit_fmax->SetValue(first->VrNumEdit_fmax->Value());
    }
    UpdateEstimate();
    if (changed && SwitchedOn)
        SwitchOn();
}

void TForm_Tabrin::CheckBox_DInputClick(TObject* /*Sender*/) {
    const bool ticked = CheckBox_DInput->Checked();
    Label_DInputSource->SetEnabled(ticked);
    ComboBox_DInputs->SetEnabled(ticked);
    InstrumentInputT* digital = digitalChannel->GetSelection(InputKind::In1);
    if (!ticked) {
        if (digitalEndpoint != nullptr)
            digitalEndpoint->DisconnectFromParent();
        DeactivateInput(digital);
        return;
    }
    if (ActivateInput(digital) != 0) {
        CheckBox_DInput->SetChecked(false);
        Label_DInputSource->SetEnabled(false);
        ComboBox_DInputs->SetEnabled(false);
        return;
    }
    if (digital != nullptr && ComboBox_DInputs->ItemIndex() >= 0)
        digital->ChangeInput(ComboBox_DInputs->ItemIndex());
    ConnectDigitalInput();
}

void TForm_Tabrin::ComboBox_DInputsChange(TObject* /*Sender*/) {
    if (!CheckBox_DInput->Checked())
        return;
    InstrumentInputT* digital = digitalChannel->GetSelection(InputKind::In1);
    if (digital != nullptr && ComboBox_DInputs->ItemIndex() >= 0)
        digital->ChangeInput(ComboBox_DInputs->ItemIndex());
    ConnectDigitalInput();
}

void TForm_Tabrin::ConnectDigitalInput() {
    if (digitalEndpoint == nullptr)
        return;
    digitalEndpoint->DisconnectFromParent();
    if (InstrumentInputT* digital = digitalChannel->GetSelection(InputKind::In1))
        digital->ConnectToActiveInput(digitalEndpoint);
    // Connecting must not toggle the logger: the line starts in its state.
    digitalState = SwitchedOn;
}

// ---------------------------------------------------------------- record page

void TForm_Tabrin::VrNumEdit_TriggerExit(TObject* /*Sender*/) {
    const double value = VrNumEdit_Pretrigger_s->Value();
    if (value == pretriggerTime)
        return;
    pretriggerTime = value;
    UpdateEstimate();
    if (SwitchedOn)
        SwitchOn();
}

void TForm_Tabrin::CheckBox_DefaultFilenameClick(TObject* /*Sender*/) {
    const bool free = !CheckBox_DefaultFilename->Checked();
    Button_ChoosePath->SetEnabled(free);
    Label_Filename->SetEnabled(free);
    Edit_Filename->SetEnabled(free);
}

void TForm_Tabrin::Button_ChoosePathClick(TObject* /*Sender*/) {
    const UnicodeString text = Edit_Filename->Text();
    UnicodeString folder;
    if (SelectDirectory_HVK(this, ExtractFilePath(text), folder, false,
                            T("Verzeichnis wählen")) == 0)
        Edit_Filename->SetText(IncludeTrailingPathDelimiter(folder) + ExtractFileName(text));
    BringToFront();
}

void TForm_Tabrin::ComboBox_FormatChange(TObject* /*Sender*/) { UpdateEstimate(); }

void TForm_Tabrin::MaskEdit_PosttriggerChange(TObject* /*Sender*/) {
    const double seconds = TimeStringToSeconds(MaskEdit_Posttrigger->Text(), ":");
    if (seconds > TabrinMaxPosttrigger) {
        const UnicodeString capped = SecondsToTimeString(TabrinMaxPosttrigger);
        if (capped != MaskEdit_Posttrigger->Text())
            MaskEdit_Posttrigger->SetText(capped);
    }
}

void TForm_Tabrin::MaskEdit_PosttriggerEnter(TObject* /*Sender*/) {
    savedPosttriggerText = MaskEdit_Posttrigger->Text();
}

void TForm_Tabrin::MaskEdit_PosttriggerExit(TObject* /*Sender*/) {
    try {
        MaskEdit_Posttrigger->ValidateEdit();
    } catch (const EDBEditError&) {
        MaskEdit_Posttrigger->SetText(savedPosttriggerText);
        return;
    }
    const UnicodeString text = MaskEdit_Posttrigger->Text();
    if (text == savedPosttriggerText)
        return;
    posttriggerTime =
        std::min(TabrinMaxPosttrigger, static_cast<double>(TimeStringToSeconds(text, ":")));
    // Shown as the time it counts as ("00:90:00" reads "01:30:00").
    MaskEdit_Posttrigger->SetText(SecondsToTimeString(posttriggerTime));
    savedPosttriggerText = MaskEdit_Posttrigger->Text();
    // No restart: the next record uses the new time.
    UpdateEstimate();
}

void TForm_Tabrin::MaskEdit_PosttriggerKeyDown(TObject* Sender, std::uint16_t& Key,
                                               TShiftState /*Shift*/) {
    if (Key != VK_RETURN)
        return;
    MaskEdit_PosttriggerExit(Sender);
    MaskEdit_Posttrigger->SelectAll();
}

void TForm_Tabrin::CheckBox_MaxFileCountClick(TObject* /*Sender*/) {
    const bool on = CheckBox_MaxFileCount->Checked();
    VrNumEdit_MaxFileCount->SetEnabled(on);
    Label_MaxFileCount->SetEnabled(on);
}

void TForm_Tabrin::CheckBox_LowMemClick(TObject* /*Sender*/) {
    const bool on = CheckBox_LowMem->Checked();
    VrNumEdit_LowMem->SetEnabled(on);
    Label_LowMem->SetEnabled(on);
}

void TForm_Tabrin::CheckBox_DeadTimeClick(TObject* /*Sender*/) {
    const bool on = CheckBox_DeadTime->Checked();
    VrNumEdit_DeadTime->SetEnabled(on);
    Label_DeadTime->SetEnabled(on);
    if (!on) {
        Timer_DeadTime->SetEnabled(false);
        if (recorder)
            recorder->StopDeadTime();
    }
}

void TForm_Tabrin::Timer_DeadTimeTimer(TObject* /*Sender*/) { Timer_DeadTime->SetEnabled(false); }

void TForm_Tabrin::RadioButton_LogicClick(TObject* /*Sender*/) {
    overallLogic = RadioButton_And->Checked() ? 1 : 0;
}

// ---------------------------------------------------------------- lists

void TForm_Tabrin::InitLists() {
    programmatic = true;
    RadioButton_SpeedFrame->SetChecked(true);
    signalsMode = 1;
    RadioButton_SpeedFrameClick(RadioButton_SpeedFrame);
    ComboBox_SampleRate->Items()->Clear();
    ComboBox_SampleRate->Items()->Add(T("Maximale Datenrate"));
    ComboBox_SampleRate->Items()->Add(T("Adaptive Datenrate"));
    ComboBox_SampleRate->SetItemIndex(0);
    ComboBox_SampleRate->SetEnabled(false);
    ComboBox_Format->Items()->Clear();
    ComboBox_Format->Items()->Add(T("Kopf->Text, Daten->binär"));
    ComboBox_Format->Items()->Add(T("Kopf->Text, Daten->Text"));
    ComboBox_Format->Items()->Add(T("1: Kopf->Text, 2: Daten->binär"));
    ComboBox_Format->SetItemIndex(0);
    ComboBox_LogEvent->Items()->Clear();
    ComboBox_LogEvent->Items()->Add(T("immer aufzeichnen"));
    ComboBox_LogEvent->Items()->Add(T("nur bei Alarm aufzeichnen"));
    ComboBox_LogEvent->SetItemIndex(1);
    pretriggerTime = 0.0;
    VrNumEdit_Pretrigger_s->SetValue(0.0);
    MaskEdit_Posttrigger->SetText("00:00:00");
    savedPosttriggerText = "00:00:00";
    posttriggerTime = 0.0;
    UnicodeString nameChars;
    for (char16_t c = 32; c <= 254; ++c)
        if (FileNameCharAllowed(c))
            nameChars += UnicodeString(std::u16string(1, c));
    Edit_Filename->SetValidChars(nameChars);
    Edit_Filename->SetText(TabrinRecord::DefaultNamePattern);
    CheckBox_DefaultFilename->SetChecked(true);
    CheckBox_DefaultFilenameClick(CheckBox_DefaultFilename);
    for (TCheckBox* box : {CheckBox_MaxFileCount, CheckBox_LowMem, CheckBox_DeadTime})
        box->SetChecked(false);
    CheckBox_MaxFileCountClick(CheckBox_MaxFileCount);
    CheckBox_LowMemClick(CheckBox_LowMem);
    CheckBox_DeadTimeClick(CheckBox_DeadTime);
    CheckBox_DInput->SetChecked(false);
    Label_DInputSource->SetEnabled(false);
    ComboBox_DInputs->SetEnabled(false);
    PageControl_Record->SetActivePage(TabSheet_File);
    PageControl_Settings->SetActivePage(TabSheet_Mode);
    programmatic = false;
}

void TForm_Tabrin::BindHandlers() {
    VrPowerButton_Start->OnClick = [this](TObject* s) { VrPowerButton_StartClick(s); };
    Button_Clone->OnClick = [this](TObject* s) { Button_CloneClick(s); };
    Button_Settings->OnClick = [this](TObject* s) { Button_SettingsClick(s); };
    Button_AddChannel->OnClick = [this](TObject* s) { Button_AddChannelClick(s); };
    Button_RemoveChannel->OnClick = [this](TObject* s) { Button_RemoveChannelClick(s); };
    for (TColorTabPageControl* pages : {PageControl_Signal, PageControl_Alarm, PageControl_Output}) {
        pages->OnChange = [this](TObject* s) { ChannelPageControlChange(s); };
        pages->OnUpdateTabColor = [this](TObject* s, int i) { PageControl_UpdateTabColor(s, i); };
    }
    for (TColorTabPageControl* pages : {PageControl_Signal, PageControl_Alarm})
        pages->OnCopySettings = [this](TObject* s, int i) { PageControl_CopySettings(s, i); };
    PageControl_Settings->OnChange = [this](TObject* s) { PageControl_SettingsChange(s); };
    StatusBar_Record->OnDrawPanel = [this](TStatusBar* b, TStatusPanel* p, const TRect& r) {
        StatusBar_RecordDrawPanel(b, p, r);
    };
    for (TStatusBar* bar : StatusBar_Settings)
        bar->OnDrawPanel = [this](TStatusBar* b, TStatusPanel* p, const TRect& r) {
            StatusBar_DrawPanel(b, p, r);
        };
    VrNumEdit_Pretrigger_s->OnExit = [this](TObject* s) { VrNumEdit_TriggerExit(s); };
    RadioButton_SpeedFrame->OnClick = [this](TObject* s) { RadioButton_SpeedFrameClick(s); };
    RadioButton_SpeedSample->OnClick = [this](TObject* s) { RadioButton_SpeedSampleClick(s); };
    ComboBox_SampleRate->OnChange = [this](TObject* s) { ChangeSpeed(s); };
    CheckBox_DefaultFilename->OnClick = [this](TObject* s) { CheckBox_DefaultFilenameClick(s); };
    Button_ChoosePath->OnClick = [this](TObject* s) { Button_ChoosePathClick(s); };
    ComboBox_Format->OnChange = [this](TObject* s) { ComboBox_FormatChange(s); };
    CheckBox_DInput->OnClick = [this](TObject* s) { CheckBox_DInputClick(s); };
    ComboBox_DInputs->OnChange = [this](TObject* s) { ComboBox_DInputsChange(s); };
    MaskEdit_Posttrigger->OnChange = [this](TObject* s) { MaskEdit_PosttriggerChange(s); };
    MaskEdit_Posttrigger->OnEnter = [this](TObject* s) { MaskEdit_PosttriggerEnter(s); };
    MaskEdit_Posttrigger->OnExit = [this](TObject* s) { MaskEdit_PosttriggerExit(s); };
    MaskEdit_Posttrigger->OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) {
        MaskEdit_PosttriggerKeyDown(s, k, sh);
    };
    CheckBox_MaxFileCount->OnClick = [this](TObject* s) { CheckBox_MaxFileCountClick(s); };
    CheckBox_LowMem->OnClick = [this](TObject* s) { CheckBox_LowMemClick(s); };
    CheckBox_DeadTime->OnClick = [this](TObject* s) { CheckBox_DeadTimeClick(s); };
    Timer_DeadTime->OnTimer = [this](TObject* s) { Timer_DeadTimeTimer(s); };
    RadioButton_And->OnClick = [this](TObject* s) { RadioButton_LogicClick(s); };
    RadioButton_Or->OnClick = [this](TObject* s) { RadioButton_LogicClick(s); };
}
