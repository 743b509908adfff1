// Life cycle, pages, settings, status bar and input notifications of a data
// logger channel.
#include "TabrinChannel.h"

#include "TabrinAlarmFrame.h"
#include "TabrinForm.h"
#include "TabrinOutputFrame.h"
#include "TabrinSignalFrame.h"

#include "ColorTabPageControl.h"
#include "Inihelper.h"
#include "Sensor.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

#include <algorithm>

TabrinChannel::TabrinChannel(TForm_Tabrin* form) : InstrumentChannelT(form), Form(form) {}

TabrinChannel::~TabrinChannel() = default;

UnicodeString TabrinChannel::KeySuffix(int index) {
    return " " + IntToStr(index);
}

int TabrinChannel::GetPage() const {
    return SignalFrame != nullptr ? SignalFrame->PageIndex : PageOverall;
}

VAZInput* TabrinChannel::AnalogInput() const {
    return GetInput24()->GetCurrentInput();
}

VAZInput* TabrinChannel::TachoInput() const {
    return GetInput1()->GetCurrentInput();
}

int TabrinChannel::AnalogSensorQuantity() const {
    VAZInput* input = AnalogInput();
    Sensor* sensor = input != nullptr ? input->GetSensor() : nullptr;
    return sensor != nullptr ? sensor->GetQuantityID() : -1;
}

UnicodeString TabrinChannel::AnalogInputName() const {
    VAZInput* input = AnalogInput();
    return input != nullptr ? GetInput24()->GetInputDescription(input) : UnicodeString();
}

UnicodeString TabrinChannel::AnalogSensorDescription() const {
    VAZInput* input = AnalogInput();
    Sensor* sensor = input != nullptr ? input->GetSensor() : nullptr;
    return sensor != nullptr ? sensor->GetDescription() : UnicodeString();
}

void TabrinChannel::SetStatusText(int panel, const UnicodeString& text) {
    if (StatusBar == nullptr || panel < 0 || panel >= StatusBar->Panels()->Count())
        return;
    StatusBar->Panels()->Items(panel)->SetText(text);
}

void TabrinChannel::RepaintStatus() {
    if (StatusBar != nullptr)
        StatusBar->Repaint();
}

void TabrinChannel::Init() {
    SetIndex(Index);
    AddEndpoint(SpectrumEndpoint);
    AddEndpoint(SignalEndpoint);
    AddEndpoint(TachoEndpoint);
    AddEndpoint(ValueEndpoint);
    SpectrumEndpoint->SetInstrument(Form, VAZ_DT_COMPLEX_FLOAT);
    SpectrumEndpoint->SetType(999);
    ValueEndpoint->SetInstrument(Form, VAZ_DT_FRAME_DOUBLE);
    SignalEndpoint->SetInstrument(Form, VAZ_DT_FLOAT);
    TachoEndpoint->SetInstrument(Form, VAZ_DT_DIGITAL);
    SignalEndpoint->SetRBUsage(RB_FLOAT);
    TachoEndpoint->SetRBUsage(RB_INT16);

    const UnicodeString n = IntToStr(Index + 1);
    if (Form != nullptr) {
        ChannelPanel = Form->Panel[Index];
        LevelBar = Form->VrPowerMeter[Index];
        NumberLabel = Form->Label_ChannelNum[Index];
        ValueLabel = Form->Label_Value[Index];
        UnitLabel = Form->Label_Unit[Index];
        StatusBar = Form->StatusBar_Settings[Index];
        if (Form->PageControl_Signal != nullptr) {
            SignalTab = Form->PageControl_Signal->AppendPage(&Colour, true, true);
            SignalTab->SetCaption(n);
        }
        if (Form->PageControl_Alarm != nullptr) {
            AlarmTab = Form->PageControl_Alarm->AppendPage(&Colour, true, true);
            AlarmTab->SetCaption(n);
        }
        if (Form->PageControl_Output != nullptr) {
            OutputTab = Form->PageControl_Output->AppendPage(nullptr, false, false);
            OutputTab->SetCaption(n);
        }
    }
    if (SignalTab != nullptr) {
        SignalFrame = new TSignalFrame(SignalTab);
        SignalFrame->SetName("Frame_Signal_" + n);
        SignalFrame->SetParent(SignalTab);
        SignalFrame->SetAlign(alClient);
        SignalFrame->SetChannel(this);
        SignalFrame->Init();
        AttachAcousticFrame();
    }
    if (AlarmTab != nullptr) {
        AlarmFrame = new TAlarmFrame(AlarmTab);
        AlarmFrame->SetName("Frame_Alarm_" + n);
        AlarmFrame->SetParent(AlarmTab);
        AlarmFrame->SetAlign(alClient);
        AlarmFrame->SetChannel(this);
        AlarmFrame->InitRanges();
        if (AlarmFrame->VrNumEdit_Delay != nullptr)
            Delay = AlarmFrame->VrNumEdit_Delay->Value();
    }
    if (OutputTab != nullptr) {
        OutputFrame = new TFrameOutput(OutputTab);
        OutputFrame->SetName("Frame_Output_" + n);
        OutputFrame->SetParent(OutputTab);
        OutputFrame->SetAlign(alClient);
        OutputFrame->SetOfferedKinds(TFrameOutput::LoggerKinds());
        OutputFrame->SetTextDomain(LoggerDomain);
        OutputFrame->SetChannel(
            Index, [this] { return GetAlarmState(); },
            [this] {
                // Value and unit, as the reporters get them every cycle.
                const UnicodeString value =
                    ValueLabel != nullptr ? ValueLabel->Caption() : UnicodeString("--");
                return UnitLabel != nullptr ? value + " " + UnitLabel->Caption() : value;
            });
        OutputFrame->InitTree();
    }

    GetInput24()->SetSensorConnected(false);
    if (NumberLabel != nullptr) {
        NumberLabel->SetColor(clBtnFace);
        NumberLabel->Font().Color = Colour;
    }
    if (LevelBar != nullptr)
        LevelBar->SetValue(0.0);
    UpdateLimits();
    if (SignalFrame != nullptr)
        SignalFrame->ArrangePage();
    Hide();
    if (StatusBar != nullptr)
        StatusBar->Font().Color = clGrayText;
    if (OutputFrame != nullptr)
        OutputFrame->DeactivateOutputs();
}

void TabrinChannel::Localize() {
    if (SignalFrame != nullptr)
        SignalFrame->Localize();
    if (AlarmFrame != nullptr)
        AlarmFrame->Localize(LoggerDomain);
    if (OutputFrame != nullptr)
        OutputFrame->Localize();
}

void TabrinChannel::SetInstrumentType(int type) {
    if (SignalFrame != nullptr)
        SignalFrame->SetInstrumentType(type);
}

void TabrinChannel::Show() {
    for (TTabSheet* tab : {SignalTab, AlarmTab, OutputTab})
        if (tab != nullptr)
            tab->SetTabVisible(true);
    if (ChannelPanel != nullptr)
        ChannelPanel->Show();
    Active = true;
}

void TabrinChannel::Hide() {
    Active = false;
    for (TTabSheet* tab : {SignalTab, AlarmTab, OutputTab})
        if (tab != nullptr)
            tab->SetTabVisible(false);
    if (ChannelPanel != nullptr)
        ChannelPanel->Hide();
}

void TabrinChannel::OnRecordStart() {
    if (ValueLabel != nullptr)
        ValueLabel->Font().Color = clBtnText;
    if (UnitLabel != nullptr)
        UnitLabel->Font().Color = clBtnText;
    if (StatusBar != nullptr) {
        StatusBar->Font().Color = clBlack;
        StatusBar->Repaint();
    }
    if (OutputFrame != nullptr)
        OutputFrame->ActivateOutputs(GetAlarmState());
}

void TabrinChannel::OnRecordStop() {
    if (StatusBar != nullptr) {
        StatusBar->Font().Color = clGrayText;
        StatusBar->Repaint();
    }
    if (OutputFrame != nullptr)
        OutputFrame->DeactivateOutputs();
}

void TabrinChannel::UpdateTabColor() {
    if (NumberLabel != nullptr) {
        if (Form != nullptr && Form->IsChannelPageShown(Index)) {
            NumberLabel->SetColor(Colour);
            NumberLabel->Font().Color = clWhite;
        } else {
            NumberLabel->SetColor(clBtnFace);
            NumberLabel->Font().Color = Colour;
        }
        NumberLabel->Repaint();
    }
    if (Form != nullptr) {
        if (Form->PageControl_Signal != nullptr && SignalTab != nullptr)
            Form->PageControl_Signal->SetTabColor(SignalTab, Colour);
        if (Form->PageControl_Alarm != nullptr && AlarmTab != nullptr)
            Form->PageControl_Alarm->SetTabColor(AlarmTab, Colour);
    }
}

void TabrinChannel::UpdateOrderText() {
    if (SignalFrame != nullptr)
        SetStatusText(3, SignalFrame->GetOrderText());
}

void TabrinChannel::PreparePretrigger() {
    PreValues.reset();
    PreLength = 0;
    PreCount = 0;
    const double pre = Form != nullptr ? Form->pretriggerTime : 0.0;
    const double rate = Form != nullptr ? Form->ValueRate : 0.0;
    const double wanted = std::ceil(pre * rate);
    // A length beyond any memory is a settings fault, not a reason to crash.
    const int length = wanted > 0.0 && wanted < 1e8 ? static_cast<int>(wanted) : 0;
    const bool signals = Form != nullptr && Form->signalsMode == 1;
    if (!signals) {
        if (length > 0) {
            PreLength = length + 1;
            PreValues = std::make_unique<double[]>(static_cast<std::size_t>(PreLength));
        }
        if (SignalEndpoint != nullptr)
            SignalEndpoint->SetRBProcessTime_sec(0.0);
        if (TachoEndpoint != nullptr)
            TachoEndpoint->SetRBProcessTime_sec(0.0);
    } else {
        PreLength = length;
        VAZEndpoint* ring = GetPage() == PageSpeed ? TachoEndpoint : SignalEndpoint;
        // The ring holds the pretrigger and the current frame, which the
        // record reads as one piece.
        const double frame = Form != nullptr && Form->FrameRate > 0.0f ? 1.0 / Form->FrameRate : 0.0;
        if (ring != nullptr)
            ring->SetRBProcessTime_sec(pre > 0.0 ? pre + frame : 0.0);
    }
}

void TabrinChannel::GetConfiguration(TStringList* list, int index) {
    if (list == nullptr)
        return;
    const UnicodeString suffix = KeySuffix(index < 0 ? Index : index);
    list->Add("Color" + suffix + "=" + IntToStr(static_cast<long long>(Colour)));
    if (SignalFrame != nullptr)
        SignalFrame->GetConfiguration(list, suffix + "=");
    if (AlarmFrame != nullptr)
        AlarmFrame->GetConfiguration(list, suffix);
    if (OutputFrame != nullptr)
        OutputFrame->GetConfiguration(list, index < 0 ? Index : index);
}

void TabrinChannel::SetConfiguration(ConfigIOT& config) {
    const UnicodeString suffix = KeySuffix(Index);
    if (SignalFrame != nullptr)
        SignalFrame->SetConfiguration(config, suffix);
    if (AlarmFrame != nullptr)
        AlarmFrame->SetConfiguration(config, suffix);
    if (OutputFrame != nullptr)
        OutputFrame->SetConfiguration(config, Index);
    Colour = static_cast<TColor>(config.Read("Color" + suffix, static_cast<int>(Colour)));
    UpdateTabColor();
}

void TabrinChannel::CopySettingsTo(TabrinChannel* target) {
    if (target == nullptr || target == this)
        return;
    TStringList lines;
    GetConfiguration(&lines, target->Index);
    const TColor own = target->Colour;
    ConfigIOT config(&lines);
    target->SetConfiguration(config);
    target->Colour = own;
    target->UpdateTabColor();
}

void TabrinChannel::DrawStatusPanel(TStatusPanel* panel, const TRect& rect) {
    if (!Active || panel == nullptr || StatusBar == nullptr)
        return;
    TCanvas& canvas = StatusBar->Canvas();
    const int i = panel->Index();
    const bool running = Form != nullptr && Form->IsRunning();
    const bool speed = GetPage() == PageSpeed;
    TColor back = clBtnFace;
    TColor text = StatusBar->Font().Color;
    switch (i) {
    case 0:
        if (running && !speed) {
            const bool connected = GetInput24()->IsSensorConnected();
            back = connected ? clWindow : clRed;
            text = connected ? clBlack : clWhite;
        }
        break;
    case 1:
        if (running) {
            const bool valid = Form->GetChannelValid(Index) == 1;
            back = valid ? clWindow : clRed;
            text = valid ? StatusBar->Font().Color : clWhite;
        }
        break;
    case 5:
    case 6: {
        const bool flag = i == 5 ? GetInput24()->IsUnderload() : GetInput24()->IsOverload();
        if (running && !speed && flag) {
            back = i == 5 ? clYellow : clRed;
            text = i == 5 ? clBlack : clWhite;
        } else {
            back = clWindow;
            text = clGrayText;
        }
        break;
    }
    case 7:
        return;
    default:
        break;
    }
    canvas.Brush.Color = back;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(rect);
    canvas.Font.Name = StatusBar->Font().Name;
    canvas.Font.Size = StatusBar->Font().Size;
    canvas.Font.Color = text;
    const UnicodeString& caption = panel->Text();
    const int w = canvas.TextWidth(caption);
    const int h = canvas.TextHeight(caption);
    const int x = rect.Left + std::max(0, (rect.Right - rect.Left - w) / 2);
    const int y = rect.Top + std::max(0, (rect.Bottom - rect.Top - h) / 2);
    canvas.TextOut(x, y, caption);
}

int TabrinChannel::NotifyOverload(VAZInput* input) {
    if (input == nullptr || input != AnalogInput())
        return -100;
    if (GetInput24()->SetOverload(input->IsOverload()))
        RepaintStatus();
    return 0;
}

int TabrinChannel::NotifyUnderload(VAZInput* input) {
    if (input == nullptr || input != AnalogInput())
        return -100;
    if (GetInput24()->SetUnderload(input->IsUnderload()))
        RepaintStatus();
    return 0;
}

int TabrinChannel::NotifyValidChange(InstrumentInputT* input) {
    if (input == nullptr || !input->IsActive() || input->GetChannel() != this)
        return -100;
    VAZInput* engine = input->GetCurrentInput();
    if (SetValid(engine != nullptr && engine->IsValid()))
        RepaintStatus();
    return 0;
}

int TabrinChannel::NotifyGainChange(VAZInput* input) {
    if (input == nullptr || input != AnalogInput())
        return -100;
    if (SignalFrame != nullptr && SignalFrame->ComboBox_Gain != nullptr) {
        if (!input->IsAutoRanged())
            SignalFrame->ComboBox_Gain->SetItemIndex(input->GetGain());
        SignalFrame->GainChange(nullptr);
    }
    return 0;
}

int TabrinChannel::NotifyAutoRangeChange(VAZInput* input) {
    if (input == nullptr || input != AnalogInput())
        return -100;
    if (SignalFrame != nullptr && SignalFrame->ComboBox_Gain != nullptr) {
        SignalFrame->ComboBox_Gain->SetItemIndex(input->IsAutoRanged() ? 3 : input->GetGain());
        SignalFrame->GainChange(nullptr);
    }
    return 0;
}

void TabrinChannel::NotifyInputChange(VAZInput*) {
    if (SignalFrame == nullptr)
        return;
    GetInput24()->UpdateInputBox(SignalFrame->ComboBox_Inputs);
    if (GetPage() != PageSpeed && SignalFrame->ComboBox_Inputs != nullptr)
        SetStatusText(1, SignalFrame->ComboBox_Inputs->Text());
}

void TabrinChannel::NotifySensorChange(VAZInput* input) {
    if (input != nullptr && input != AnalogInput())
        return;
    const int page = GetPage();
    if (page == PageSpeed || SignalFrame == nullptr)
        return;
    const int type = Form != nullptr ? Form->GetTypeNumber() : 200;
    GetInput24()->NotifySensorChange(type != 210);
    if (SignalFrame->ComboBox_Measurand != nullptr) {
        TComboBox* box = SignalFrame->ComboBox_Measurand;
        box->Clear();
        const std::string all = GetInput24()->GetMeasurandStrings().ToUtf8();
        std::size_t start = 0;
        while (start < all.size()) {
            const std::size_t end = all.find('\n', start);
            const std::size_t stop = end == std::string::npos ? all.size() : end;
            box->Items()->Add(UnicodeString::FromUtf8(all.substr(start, stop - start)));
            start = stop + 1;
        }
    }
    const UnicodeString description = AnalogSensorDescription();
    GetInput24()->SetSensorConnected(!description.IsEmpty());
    UnicodeString status = description;
    if (description.IsEmpty())
        status = tabrin::T("<kein Sensor>");
    else if (page == PageAcoustic && AnalogSensorQuantity() != 6)
        status = tabrin::T("<kein Mikro>");
    SetStatusText(0, status);
    if (page == PageAcoustic)
        SelectDecibel();
    if (SignalFrame->ComboBox_Measurand != nullptr)
        SignalFrame->ComboBox_Measurand->SetItemIndex(GetInput24()->GetActiveMeasurandIndex());
    SignalFrame->MeasurandChange();
    RepaintStatus();
}

void TabrinChannel::SelectDecibel() {
    if (GetPage() != PageAcoustic || AnalogSensorQuantity() != 6 || SignalFrame == nullptr)
        return;
    if (GetInput24()->GetActiveTimeIndex() != 0)
        GetInput24()->SetActiveTimeIndex(0);
    TComboBox* unit = SignalFrame->ComboBox_Unit;
    if (unit == nullptr)
        return;
    const int i = unit->Items()->IndexOf("dB");
    if (i >= 0) {
        unit->SetItemIndex(i);
        SignalFrame->UnitChange();
    }
}

void TabrinChannel::NotifyDecibelChange(int quantity) {
    if (SignalFrame == nullptr || SignalFrame->ComboBox_Unit == nullptr)
        return;
    if (quantity == GetInput24()->GetActiveQuantityID() && SignalFrame->ComboBox_Unit->Text() == "dB")
        SignalFrame->UnitChange();
}

void TabrinChannel::NotifyFrequencyRange() {
    if (SignalFrame != nullptr && SignalFrame->FilterRange != nullptr)
        if (Form != nullptr)
            Form->UpdateCorners(SignalFrame->FilterRange.get(), AnalogInput());
}

void TabrinChannel::LevelBarRange(double bottom, double top) {
    if (LevelBar == nullptr)
        return;
    // Position kept across the rescale, so the bar does not jump.
    const double position = LevelBar->Value();
    LevelBar->SetValue((bottom + top) * 0.5);
    LevelBar->SetMinValue(bottom);
    LevelBar->SetMaxValue(top);
    LevelBar->SetValue(position);
    LevelBar->SetStep((top - bottom) * 0.1);
    LevelBar->Marker1.Visible = true;
    LevelBar->Marker1.Position = LimitMax;
    LevelBar->Marker2.Visible = true;
    LevelBar->Marker2.Position = LimitMin;
    LevelBar->Invalidate();
}

void TabrinChannel::ShowUnitInAlarmFrame(const UnicodeString& text) {
    if (AlarmFrame == nullptr)
        return;
    if (AlarmFrame->Label_UnitMin != nullptr)
        AlarmFrame->Label_UnitMin->SetCaption(text);
    if (AlarmFrame->Label_UnitMax != nullptr)
        AlarmFrame->Label_UnitMax->SetCaption(text);
}
