// The meter's measurement: switching on and off, the cycle step, the value
// display, the status bars, the views, the clipboard and the notifications
// about the signal input.
#include "PellamForm.h"

#include "Clipboard.h"
#include "Formathelper.h"
#include "InputStateNotifications.h"
#include "PellamFrameAcoustic.h"
#include "Sensor.h"
#include "SignalFrameRules.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using meter::T;

} // namespace

// ---------------------------------------------------------------- on and off

int TForm_Pellam::SwitchOn() {
    if (SwitchedOn)
        SwitchOff();
    // A chain needs its source: the signal input, and in order and speed
    // mode an active tacho input; without it nothing is built.
    if ((measMode != 2 && !SignalInput()) || ((measMode == 1 || measMode == 2) && !TachoInput()))
        return -105;
    for (EndpointSlotT& slot : slots) {
        slot.shown = 0.0;
        slot.latest = 0.0;
        slot.ready = true;
    }
    monoRms = nullptr;
    detectorConnected = false;
    acousticTime = 0.0;
    switch (measMode) {
    case 0:
        BuildWidebandChain();
        break;
    case 1:
        BuildOrderChain();
        break;
    case 2:
        BuildSpeedChain();
        break;
    case 3:
        Frame_Acoustic->BuildChain();
        break;
    default:
        break;
    }
    Label_Messwert->Font().Color = clWindowText;
    Label_Unit->Font().Color = clWindowText;
    SwitchedOn = true;
    SendOnOffNotification();
    VrPowerButton_Start->SetCaption(T("Stop"));
    VrPowerButton_Start->SetActive(true);
    StatusBar_SignalSource->Font().Color = clBlack;
    StatusBar_Settings->Font().Color = clBlack;
    cycleCount = 0;
    Label_Messwert->SetCaption("--");
    waitLeft = waitTime;
    if (TypeNumber == 120)
        MaxMeasuringTime = RadioButton_AvgWindow->Checked()
                               ? waitTime + VrNumEdit_NumAvg->Value() / FrameRate
                               : 1e9;
    else
        MaxMeasuringTime = waitTime;
    MeasuringTime = 0.0;
    return 0;
}

int TForm_Pellam::SwitchOff() {
    for (EndpointSlotT& slot : slots)
        if (slot.endpoint)
            slot.endpoint->DisconnectFromParent();
    monoRms = nullptr;
    detectorConnected = false;
    if (SwitchedOn) {
        SwitchedOn = false;
        SendOnOffNotification();
    }
    VrPowerButton_Start->SetCaption(T("Start"));
    VrPowerButton_Start->SetActive(false);
    StatusBar_SignalSource->Font().Color = clGrayText;
    StatusBar_Settings->Font().Color = clGrayText;
    return 0;
}

void TForm_Pellam::VrPowerButton_StartClick(TObject*) {
    if (SwitchedOn)
        SwitchOff();
    else
        SwitchOn();
}

// ---------------------------------------------------------------- cycle

bool TForm_Pellam::Synchronize() {
    return SynchronizeStep() == 0;
}

int TForm_Pellam::SynchronizeStep() {
    if (!SwitchedOn)
        return 0;
    TForm_VAZInstrument::Synchronize();
    const double period = 1.0 / FrameRate;
    if (measMode == 3 && detectorConnected)
        acousticTime += period;
    if (waitLeft > 0.0) {
        waitLeft -= period;
        if (waitLeft <= 0.0) {
            if (measMode == 0)
                ConnectStatistics();
            else if (measMode == 3)
                Frame_Acoustic->ConnectDetector();
        }
    }
    ++cycleCount;
    if (cycleCount < FramesPerNumericUpdate)
        return 0;
    cycleCount = 0;

    const bool ownSpeed = measMode == 2 && ComboBox_SpeedMeasurand->ItemIndex() > 0;
    for (EndpointSlotT& slot : slots) {
        unsigned int count = 0;
        const auto* values =
            static_cast<const double*>(slot.endpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, count));
        if (!values)
            return -105;
        if (count == 0)
            continue;
        const double m = slot.endpoint->GetSIMultiplier();
        if (ownSpeed) {
            const double ku = signalrules::SpeedUnitFactor(speedUnit);
            const double pulses = VrNumEdit_PulseMultiplier->Value();
            const double offset = VrNumEdit_Offset->Value();
            slot.latest = m * (values[0] + (pulses != 0.0 ? offset / (pulses * ku) : 0.0));
        } else {
            slot.latest = m * values[0];
        }
    }
    hasValues = true;
    ShowValue();
    return 0;
}

// ---------------------------------------------------------------- display

void TForm_Pellam::ShowValue() {
    EndpointSlotT& slot = slots[std::clamp(statSelection, 0, 3)];
    Label_Unit->SetVisible(slot.ready);
    if (!slot.ready) {
        Label_Messwert->Font().Size = 14;
        Label_Messwert->SetTop(30);
        UnicodeString text = T("Warte %d s");
        const int at = text.Pos("%d");
        const int seconds = static_cast<int>(std::trunc(waitLeft));
        if (at > 0) {
            text.Delete(at, 2);
            text.Insert(IntToStr(seconds), at);
        }
        Label_Messwert->SetCaption(text);
        return;
    }
    Label_Messwert->Font().Size = 24;
    Label_Messwert->SetTop(22);
    slot.shown = slot.latest;
    bool invalid = false;
    slot.shown = DisplayValue(slot, invalid);
    Label_Messwert->SetCaption(invalid ? UnicodeString("--") : DoubleToAmp(slot.shown));
}

double TForm_Pellam::DisplayValue(const EndpointSlotT& slot, bool& invalid) {
    const double v = slot.latest;
    auto scaled = [&](double u) {
        if (!dBScale)
            return u;
        if (u > 0.0)
            return 20.0 * std::log10(u);
        invalid = true;
        return 0.0;
    };
    if (RadioButton_Acoustic->Checked())
        return Frame_Acoustic->ToLevel(v, invalid);
    if (RadioButton_Speed->Checked())
        return std::max(v, 0.0) * signalrules::SpeedUnitFactor(speedUnit) * userFactor;
    if (RadioButton_fSelective->Checked())
        return fsParameter == 2 ? v * unitMultiplier : scaled(v * unitMultiplier);
    switch (parameter) {
    case 7:
        // A zero reference makes the quotient meaningless, not 100 %.
        if (monoRms) {
            const auto* rms =
                static_cast<const double*>(monoRms->GetOutBuffer(VAZ_DT_FRAME_DOUBLE));
            // The buffer keeps the last frame's value after its children
            // took it, so the count is not asked.
            if (rms && rms[0] == 0.0)
                invalid = true;
        }
        return v * 100.0;
    case 8:
        return v;
    case 10:
        return v * 0.2;
    default:
        return scaled(v * unitMultiplier);
    }
}

void TForm_Pellam::ResetDisplay() {
    for (EndpointSlotT& slot : slots)
        slot.shown = 0.0;
    Label_Messwert->SetCaption("0");
    Label_Messwert->Font().Color = clGrayText;
    Label_Unit->Font().Color = clGrayText;
    hasValues = false;
}

UnicodeString TForm_Pellam::OrderText() const {
    const int item = std::clamp(ComboBox_Parameter_fs->ItemIndex(), 0, signalrules::kOrderPhase);
    return T(signalrules::OrderParameterShortText(item)) + " " +
           IntToStr(static_cast<int>(VrNumEdit_Order1->Value())) + ":" +
           IntToStr(static_cast<int>(VrNumEdit_Order2->Value()));
}

// ---------------------------------------------------------------- status bars

bool TForm_Pellam::SensorStateGood() {
    if (measMode == 2)
        return true;
    const bool connected = channel->GetInput24()->IsSensorConnected();
    if (measMode != 3)
        return connected;
    return connected && HasMicrophone();
}

void TForm_Pellam::StatusBar_DrawPanel(TStatusBar* StatusBar, TStatusPanel* Panel,
                                       const TRect& Rect) {
    if (!StatusBar || !Panel)
        return;
    TCanvas& canvas = StatusBar->Canvas();
    canvas.Brush.Style = bsSolid;
    const int index = Panel->Index();
    const TColor barFont = StatusBar->Font().Color;
    const bool running = SwitchedOn;
    const bool speed = measMode == 2;
    InstrumentInput24T* input = channel->GetInput24();
    auto colours = [&](TColor back, TColor text) {
        canvas.Brush.Color = back;
        canvas.Font.Color = text;
    };
    if (StatusBar == StatusBar_Settings && index == 3) {
        if (input->IsUnderload() && running && !speed)
            colours(clYellow, clBlack);
        else
            colours(clWindow, clGrayText);
    } else if (StatusBar == StatusBar_Settings && index == 4) {
        if (input->IsOverload() && running && !speed)
            colours(clRed, clWhite);
        else
            colours(clWindow, clGrayText);
    } else if (StatusBar == StatusBar_SignalSource && index == 0) {
        if (running) {
            if (SensorStateGood())
                colours(clWindow, clBlack);
            else
                colours(clRed, clWhite);
        }
    } else if (StatusBar == StatusBar_SignalSource && index == 1) {
        if (channel->flash)
            colours(clYellow, barFont);
        else if (running && GetChannelValid(0) == 1)
            colours(clWindow, barFont);
        else if (running)
            colours(clRed, clWhite);
    } else {
        colours(clBtnFace, barFont);
    }
    canvas.FillRect(Rect);
    canvas.Font.Name = StatusBar->Font().Name;
    canvas.Font.SetHeight(StatusBar->Font().Height());
    const UnicodeString& text = Panel->Text();
    const int width = canvas.TextWidth(text);
    const int x = width > Rect.Width() ? Rect.Left : Rect.Left + (Rect.Width() - width) / 2;
    canvas.TextOut(x, Rect.Top, text);
}

// ---------------------------------------------------------------- views

int TForm_Pellam::ExpandView() {
    Button_Settings->SetCaption(T("<< Nur Anzeige"));
    SetClientHeight(expandedHeight);
    Bevel_Footer->Hide();
    Expanded = true;
    return 0;
}

int TForm_Pellam::CompressView() {
    Button_Settings->SetCaption(T("Erweitert >>"));
    SetClientHeight(Button_Settings->Top() + Button_Settings->Height() + Panel_Footer->Height() +
                    Bevel_Footer->Height() + 4);
    Bevel_Footer->SetTop(ClientHeight() - Panel_Footer->Height() - Bevel_Footer->Height());
    Bevel_Footer->Show();
    Expanded = false;
    return 0;
}

void TForm_Pellam::Button_SettingsClick(TObject*) {
    if (Expanded)
        CompressView();
    else
        ExpandView();
}

// ---------------------------------------------------------------- clipboard

void TForm_Pellam::BitBtn_CopyClick(TObject*) {
    try {
        Clipboard()->Clear();
        Clipboard()->SetAsText(Label_Messwert->Caption() + " " + Label_Unit->Caption());
    } catch (const EClipboardException&) {
        // Another program holds the clipboard; the copy is skipped.
    }
}

void TForm_Pellam::BitBtn_AddToClipboardClick(TObject*) {
    SendRequest(23, static_cast<LPARAM>(TypeNumber));
}

int TForm_Pellam::AddToClipboard() {
    if (EnumIndex == 1) {
        BitBtn_CopyClick(nullptr);
        return 0;
    }
    try {
        UnicodeString text = Clipboard()->AsText();
        if (text.Length() > 10000)
            text = text.SubString(1, 10000);
        text += "\r\n" + Label_Messwert->Caption() + " " + Label_Unit->Caption();
        Clipboard()->SetAsText(text);
    } catch (const EClipboardException&) {
        return -103;
    }
    return 0;
}

int TForm_Pellam::ExportData(int kind) {
    if (kind == 0) {
        // The record is 16 bytes: kind word, format word, the value.
        if (!RemoteControlMemory)
            return -105;
        const std::int32_t head[2] = {5, 0};
        const double value = slots[std::clamp(statSelection, 0, 3)].shown;
        auto* area = static_cast<unsigned char*>(RemoteControlMemory);
        std::memcpy(area, head, sizeof head);
        std::memcpy(area + sizeof head, &value, sizeof value);
    } else if (kind == 1) {
        const int result = GatherClipboard();
        if (result != 0)
            return result;
        Clipboard()->SetAsText(Label_Messwert->Caption());
        Clipboard()->Close();
    }
    return 0;
}

// ---------------------------------------------------------------- notifications

int TForm_Pellam::NotifyOverload(VAZInput* input) {
    return input_state::ShowOverloadOf(*this, input);
}

int TForm_Pellam::NotifyUnderload(VAZInput* input) {
    return input_state::ShowUnderloadOf(*this, input);
}

int TForm_Pellam::NotifyGainChange(VAZInput* input) {
    return input_state::FollowGainOf(*this, input);
}

int TForm_Pellam::NotifyAutoRangeChange(VAZInput* input) {
    return input_state::FollowAutoRangeOf(*this, input);
}

int TForm_Pellam::NotifyInputDescriptionChange(VAZInput* input) {
    channel->GetInput24()->UpdateInputBox(ComboBox_Inputs);
    if (!input || input != SignalInput())
        return -100;
    if (measMode != 2)
        StatusBar_SignalSource->Panels()->Items(1)->SetText(ComboBox_Inputs->Text());
    return 0;
}

int TForm_Pellam::NotifyChannelValidChange(VAZInput* input) {
    return input_state::ShowChannelValidOf(*this, input);
}

int TForm_Pellam::ReconfigureInput(VAZInput* input) {
    if (!input || input != SignalInput())
        return -100;
    UpdateStartButton();
    if (measMode == 2)
        return 0;
    InstrumentInput24T* selection = channel->GetInput24();
    Sensor* sensor = input->GetSensor();
    const UnicodeString description = sensor ? sensor->GetDescription() : UnicodeString();
    selection->SetSensorConnected(!description.IsEmpty());
    UnicodeString text = description.IsEmpty() ? T("<kein Sensor>") : description;
    if (measMode == 3 && !HasMicrophone())
        text = T("<kein Mikro>");
    StatusBar_SignalSource->Panels()->Items(0)->SetText(text);
    UpdateBearingParameters();
    if (measMode == 3) {
        CheckMicrophoneTimeIndex();
        return 0;
    }
    selection->NotifySensorChange(TypeNumber == 111);
    FillMeasurandList();
    return 0;
}

void TForm_Pellam::FillMeasurandList() {
    InstrumentInput24T* selection = channel->GetInput24();
    ComboBox_Measurand->Items()->Clear();
    TStringList names;
    names.SetText(selection->GetMeasurandStrings());
    for (int i = 0; i < names.Count(); ++i)
        ComboBox_Measurand->Items()->Add(names[i]);
    ComboBox_Measurand->SetItemIndex(selection->GetActiveMeasurandIndex());
    ComboBox_MeasurandChange(nullptr);
}
