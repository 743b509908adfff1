// The meter's settings controls: what each changes, the restart rule, and the
// switching between the four measuring modes.
#include "PellamForm.h"

#include "Numinputhelper.h"
#include "PellamFrameAcoustic.h"
#include "Sensor.h"
#include "SignalFrameRules.h"
#include "VAZInput.h"

#include <cmath>

namespace {

using meter::T;

constexpr int kAcceleration = 1;

void Move(TControl* control, TWinControl* parent, int top) {
    control->SetParent(parent);
    control->SetTop(top);
}

} // namespace

// ---------------------------------------------------------------- rules

void TForm_Pellam::ApplyChange(bool changed) {
    if (!changed)
        return;
    if (SwitchedOn)
        SwitchOn();
    else
        ResetDisplay();
}

void TForm_Pellam::RestartRule(TObject* Sender) {
    if (Sender && SwitchedOn)
        SwitchOn();
    else if (!SwitchedOn && hasValues)
        ResetDisplay();
}

bool TForm_Pellam::IsModeAllowed() {
    return measMode != 3 || HasMicrophone();
}

void TForm_Pellam::UpdateStartButton() {
    // Order and speed chains need a tacho input as their speed source.
    const bool speedSource = (measMode != 1 && measMode != 2) || TachoInput() != nullptr;
    const bool enabled = IsModeAllowed() && speedSource;
    VrPowerButton_Start->SetEnabled(enabled);
    if (!enabled && SwitchedOn)
        SwitchOff();
}

void TForm_Pellam::CheckMicrophoneTimeIndex() {
    if (measMode != 3 || !HasMicrophone())
        return;
    InstrumentInput24T* input = channel->GetInput24();
    if (input->GetActiveTimeIndex() != 0)
        input->SetActiveTimeIndex(0);
}

void TForm_Pellam::UpdateBearingParameters() {
    VAZInput* signal = SignalInput();
    const bool shown = TypeNumber == 120 && signal && signal->GetAATPCutOffFreqHz() > 10000.0 &&
                       channel->GetInput24()->GetActiveQuantityID() == kAcceleration;
    // The choice before hiding: hiding a chosen item moves the selection.
    const int code = ComboBox_Parameter->GetValue();
    ComboBox_Parameter->SetVisibility(0, 9, shown);
    ComboBox_Parameter->SetVisibility(0, 10, shown);
    if (!shown && (code == 9 || code == 10)) {
        ComboBox_Parameter->SetItemIndexOf(5);
        ComboBox_ParameterChange(nullptr);
    }
}

bool TForm_Pellam::TakeBandwidth() {
    const int item = ComboBox_BW->ItemIndex();
    const bool changed = item != bandwidthIndex;
    bandwidthIndex = item;
    return changed;
}

// ---------------------------------------------------------------- modes

void TForm_Pellam::LeaveAcousticMode() {
    const bool full = TypeNumber == 120;
    Panel_Statistics->SetVisible(full);
    ComboBox_Averaging->SetVisible(full);
    GroupBox_Input->SetParent(this);
    GroupBox_Input->SetBounds(8, Panel_Mode->Top() + Panel_Mode->Height() + 10,
                              GroupBox_Input->Width(), GroupBox_Input->Height());
    Frame_Acoustic->Hide();
    waitTime = 0.0;
}

void TForm_Pellam::SetInputGroupHeight() {
    int lowest = 0;
    for (TControl* list :
         {static_cast<TControl*>(ComboBox_Inputs), static_cast<TControl*>(ComboBox_Gain),
          static_cast<TControl*>(ComboBox_SpeedInputs)})
        if (list->Visible())
            lowest = std::max(lowest, list->Top() + list->Height());
    GroupBox_Input->SetHeight(lowest + 8);
}

void TForm_Pellam::ShowSignalInput(bool shown) {
    Label_Inputs->SetVisible(shown);
    ComboBox_Inputs->SetVisible(shown);
    Label_Gain->SetVisible(shown);
    ComboBox_Gain->SetVisible(shown);
    if (shown)
        ActivateInput(channel->GetInput24());
    else
        DeactivateInput(channel->GetInput24());
}

void TForm_Pellam::ShowTachoInput(bool shown, int top) {
    Label_SpeedInputs->SetVisible(shown);
    ComboBox_SpeedInputs->SetVisible(shown);
    ComboBox_SpeedInputs->SetTop(top);
    Label_SpeedInputs->SetTop(top + 3);
    if (shown)
        ActivateInput(channel->GetInput1());
    else
        DeactivateInput(channel->GetInput1());
}

void TForm_Pellam::RenewLevelPanels() {
    TStatusPanels* panels = StatusBar_Settings->Panels();
    panels->Items(3)->SetText("<1%");
    panels->Items(4)->SetText(">95%");
    if (VAZInput* signal = SignalInput()) {
        channel->GetInput24()->SetOverload(signal->IsOverload());
        channel->GetInput24()->SetUnderload(signal->IsUnderload());
    }
    StatusBar_Settings->Invalidate();
}

void TForm_Pellam::FinishModeSwitch(TObject* Sender) {
    if (ComboBox_Gain->Visible())
        ComboBox_GainChange(nullptr);
    SetInputGroupHeight();
    ArrangeGroups();
    expandedHeight = ComputeExpandedHeight();
    if (Expanded)
        ExpandView();
    RestartRule(Sender);
}

void TForm_Pellam::RadioButton_WidebandClick(TObject* Sender) {
    const bool order = RadioButton_fSelective->Checked();
    if (!order && !RadioButton_Wideband->Checked())
        return;
    if (Frame_Acoustic->Visible() || measMode == 3)
        LeaveAcousticMode();
    measMode = order ? 1 : 0;
    ShowSignalInput(true);
    ShowTachoInput(order, 75);
    RenewLevelPanels();
    StatusBar_SignalSource->Panels()->Items(1)->SetText(ComboBox_Inputs->Text());
    if (VAZInput* signal = SignalInput())
        ReconfigureInput(signal);
    GroupBox_Filter->SetVisible(!order);
    GroupBox_Measurement->SetVisible(!order);
    GroupBox_Order->SetVisible(order);
    GroupBox_Speed->Hide();
    TWinControl* group = order ? static_cast<TWinControl*>(GroupBox_Order) : GroupBox_Measurement;
    const int measurandTop = order ? 70 : 16;
    const int unitTop = order ? 139 : 43;
    Move(Label_Measurand, group, measurandTop + 4);
    Move(ComboBox_Measurand, group, measurandTop);
    Move(Label_UnitList, group, unitTop + 4);
    Move(ComboBox_Unit, group, unitTop);
    if (order) {
        Move(Label_MinSpeed, GroupBox_Order, 115);
        Move(VrNumEdit_MinSpeed, GroupBox_Order, 112);
        ComboBox_Parameter_fsChange(nullptr);
    } else {
        Label_Unit->SetTop(33);
        ComboBox_ParameterChange(nullptr);
    }
    UpdateStartButton();
    FinishModeSwitch(Sender);
}

void TForm_Pellam::RadioButton_SpeedClick(TObject* Sender) {
    if (!RadioButton_Speed->Checked())
        return;
    if (Frame_Acoustic->Visible() || measMode == 3)
        LeaveAcousticMode();
    measMode = 2;
    ShowTachoInput(true, 20);
    ShowSignalInput(false);
    ComboBox_SpeedInputsChange(ComboBox_SpeedInputs);
    TStatusPanels* settings = StatusBar_Settings->Panels();
    for (int i = 2; i <= 4; ++i)
        settings->Items(i)->SetText("");
    StatusBar_SignalSource->Panels()->Items(0)->SetText(T("<binär>"));
    GroupBox_Filter->Hide();
    GroupBox_Measurement->Hide();
    GroupBox_Order->Hide();
    GroupBox_Speed->Show();
    Move(Label_MinSpeed, GroupBox_Speed, 185);
    Move(VrNumEdit_MinSpeed, GroupBox_Speed, 182);
    Label_Unit->SetTop(33);
    ComboBox_SpeedParameterChange(nullptr);
    ComboBox_SpeedMeasurandChange(nullptr);
    UpdateStartButton();
    FinishModeSwitch(Sender);
}

void TForm_Pellam::RadioButton_AcousticClick(TObject* Sender) {
    if (!RadioButton_Acoustic->Checked())
        return;
    measMode = 3;
    ShowSignalInput(true);
    ShowTachoInput(false, 75);
    RenewLevelPanels();
    StatusBar_SignalSource->Panels()->Items(1)->SetText(ComboBox_Inputs->Text());
    GroupBox_Filter->Hide();
    GroupBox_Measurement->Hide();
    GroupBox_Order->Hide();
    GroupBox_Speed->Hide();
    Panel_Statistics->Hide();
    ComboBox_Averaging->Hide();
    ComboBox_Averaging->SetItemIndexOf(0);
    statSelection = 0;
    Frame_Acoustic->Show();
    if (VAZInput* signal = SignalInput())
        ReconfigureInput(signal);
    ComboBox_MeasurandChange(nullptr);
    ComboBox_ParameterChange(nullptr);
    Frame_Acoustic->EnterAcousticMode();
    Label_Unit->SetTop(33);
    Label_Unit->SetCaption("dB");
    CheckMicrophoneTimeIndex();
    UpdateStartButton();
    FinishModeSwitch(Sender);
}

// ---------------------------------------------------------------- inputs

int TForm_Pellam::SetInputList24(const std::vector<VAZInput*>& inputs) {
    const int result = TForm_VAZInstrument::SetInputList24(inputs);
    UpdateBearingParameters();
    NotifyInputDescriptionChange(SignalInput());
    return result;
}

int TForm_Pellam::SetInputList1(const std::vector<VAZInput*>& inputs) {
    const int result = TForm_VAZInstrument::SetInputList1(inputs);
    channel->GetInput1()->UpdateInputBox(ComboBox_SpeedInputs);
    UpdateStartButton();
    return result;
}

void TForm_Pellam::ComboBox_InputsChange(TObject* Sender) {
    if (channel->GetInput24()->ChangeInput(ComboBox_Inputs->ItemIndex()) != 1)
        return;
    VAZInput* signal = SignalInput();
    NotifyInputDescriptionChange(signal);
    UpdateCorners(range.get(), signal);
    UpdateBearingParameters();
    RestartRule(Sender);
}

void TForm_Pellam::ComboBox_GainChange(TObject* Sender) {
    VAZInput* signal = SignalInput();
    if (!signal)
        return;
    if (Sender) {
        const int item = ComboBox_Gain->ItemIndex();
        if (item >= 0 && item <= 3)
            signal->SetGain(static_cast<unsigned char>(item == 3 ? 4 : item));
    }
    if (measMode != 2)
        StatusBar_Settings->Panels()->Items(2)->SetText(
            T("V:") + FloatToStr(std::pow(10.0, signal->GetGain())));
}

void TForm_Pellam::ComboBox_SpeedInputsChange(TObject* Sender) {
    channel->GetInput1()->ChangeInput(ComboBox_SpeedInputs->ItemIndex());
    StatusBar_SignalSource->Panels()->Items(1)->SetText(ComboBox_SpeedInputs->Text());
    UpdateStartButton();
    RestartRule(Sender);
}

// ---------------------------------------------------------------- measurand, parameter, unit

void TForm_Pellam::FillMeasurandUnits() {
    ComboBox_Unit->Items()->Clear();
    VAZInput* signal = SignalInput();
    Sensor* sensor = signal ? signal->GetSensor() : nullptr;
    if (!sensor)
        return;
    InstrumentInput24T* input = channel->GetInput24();
    const int k = input->GetActiveTimeIndex();
    for (int i = 0; i < sensor->GetUnitCount(k); ++i)
        ComboBox_Unit->Items()->Add(sensor->GetQuantityUnit(k, static_cast<unsigned>(i)));
    ComboBox_Unit->SetItemIndex(input->GetActiveUnit(k));
}

void TForm_Pellam::ComboBox_MeasurandChange(TObject*) {
    VAZInput* signal = SignalInput();
    if (!signal)
        return;
    InstrumentInput24T* input = channel->GetInput24();
    const bool changed = input->SetActiveMeasurandIndex(ComboBox_Measurand->ItemIndex()) == 1;
    if (Sensor* sensor = signal->GetSensor())
        StatusBar_Settings->Panels()->Items(0)->SetText(
            sensor->GetQuantityShortName(input->GetActiveTimeIndex()));
    UpdateBearingParameters();
    if (measMode == 0)
        ComboBox_ParameterChange(nullptr);
    else
        ComboBox_Parameter_fsChange(nullptr);
    ApplyChange(changed);
}

void TForm_Pellam::ComboBox_ParameterChange(TObject*) {
    const int code = ComboBox_Parameter->GetValue();
    if (code < 0)
        return;
    if (measMode != 3)
        StatusBar_Settings->Panels()->Items(1)->SetText(ParameterStatusText(code));
    if (!signalrules::FillFixedUnits(ComboBox_Unit, code, frequencyUnit))
        FillMeasurandUnits();
    const int previous = parameter;
    parameter = code;
    if (measMode == 0) {
        VrNumEdit_fmax->SetEnabled(code != 10);
        VAZInput* signal = SignalInput();
        if ((code == 10) != (previous == 10) && signal) {
            const double cutOff = signal->GetAATPCutOffFreqHz();
            const double low = VrNumEdit_fmin->Value();
            range->SetValues(low, signal->GetfHP(), cutOff - 1.0, cutOff, low + 1.0, cutOff, 1.0);
            range->FillValues();
        }
    }
    ComboBox_UnitChange(nullptr);
    ApplyChange(code != previous);
}

void TForm_Pellam::ComboBox_Parameter_fsChange(TObject*) {
    const int item = ComboBox_Parameter_fs->ItemIndex();
    if (measMode == 1)
        StatusBar_Settings->Panels()->Items(1)->SetText(OrderText());
    if (item == 2) {
        ComboBox_Unit->Items()->Clear();
        ComboBox_Unit->Items()->Add("°");
        ComboBox_Unit->SetItemIndex(0);
        Label_Unit->SetTop(25);
    } else {
        FillMeasurandUnits();
        Label_Unit->SetTop(33);
    }
    const bool changed = item != fsParameter;
    fsParameter = item;
    ComboBox_Measurand->SetEnabled(true);
    ComboBox_Unit->SetEnabled(true);
    ComboBox_UnitChange(nullptr);
    ApplyChange(changed);
}

void TForm_Pellam::ComboBox_UnitChange(TObject*) {
    const bool fixedWideband =
        measMode == 0 && (parameter == 6 || parameter == 7 || parameter == 8 || parameter == 10);
    const bool fixedOrder = measMode == 1 && fsParameter == 2;
    if (fixedWideband || fixedOrder) {
        dBScale = false;
        if (fixedOrder) {
            unitMultiplier = signalrules::kRadiansToDegrees;
        } else if (parameter == 6) {
            frequencyUnit = ComboBox_Unit->ItemIndex() == 1 ? 1 : 0;
            unitMultiplier = frequencyUnit == 0 ? 0.001 : 1.0;
        } else if (parameter == 7) {
            unitMultiplier = 100.0;
        } else if (parameter == 10) {
            unitMultiplier = 0.2;
        }
    } else {
        VAZInput* signal = SignalInput();
        Sensor* sensor = signal ? signal->GetSensor() : nullptr;
        const int unit = ComboBox_Unit->ItemIndex();
        if (sensor && unit >= 0) {
            InstrumentInput24T* input = channel->GetInput24();
            const int k = input->GetActiveTimeIndex();
            input->SetActiveUnit(k, unit);
            unitMultiplier = sensor->GetQuantityMultiplier(k, static_cast<unsigned>(unit));
            dBScale = ComboBox_Unit->Text() == "dB";
        }
    }
    if (measMode != 2 && measMode != 3)
        Label_Unit->SetCaption(ComboBox_Unit->Text());
    if (hasValues)
        ShowValue();
}

int TForm_Pellam::NotifydBChange(int quantity) {
    if (SignalInput() && quantity == channel->GetInput24()->GetActiveQuantityID() && dBScale)
        ComboBox_UnitChange(nullptr);
    return 0;
}

// ---------------------------------------------------------------- band edges and times

void TForm_Pellam::VrNumEdit_fminExit(TObject* Sender) {
    if (range->ChangeLo() != 1)
        return;
    CheckCorners(range.get(), SignalInput());
    RestartRule(Sender);
}

void TForm_Pellam::VrNumEdit_fmaxExit(TObject* Sender) {
    if (range->ChangeHi() == 1)
        RestartRule(Sender);
}

void TForm_Pellam::NotifyFrequencyRange() {
    UpdateCorners(range.get(), SignalInput());
}

void TForm_Pellam::VrNumEdit_SimpleExit(TObject* Sender) {
    if (auto* edit = dynamic_cast<VrNumEdit*>(Sender))
        ApplyChange(edit->Changed());
}

void TForm_Pellam::VrNumEdit_OrderExit(TObject* Sender) {
    VrNumEdit_SimpleExit(Sender);
    if (measMode == 1)
        StatusBar_Settings->Panels()->Items(1)->SetText(OrderText());
}

// ---------------------------------------------------------------- order and speed settings

void TForm_Pellam::ComboBox_BWChange(TObject*) {
    ApplyChange(TakeBandwidth());
}

void TForm_Pellam::ComboBox_SpeedParameterChange(TObject*) {
    const int item = ComboBox_SpeedParameter->ItemIndex();
    const bool changed = item != speedParameter;
    speedParameter = item;
    if (measMode == 2)
        StatusBar_Settings->Panels()->Items(1)->SetText(item == 0 ? T("Mom.") : T("Mittel"));
    ApplyChange(changed);
}

bool TForm_Pellam::OwnMeasurand() const {
    return ComboBox_SpeedMeasurand->ItemIndex() > 0;
}

void TForm_Pellam::SetSpeedUnitLabel() {
    if (OwnMeasurand()) {
        Label_SrcUnit->SetCaption("1 " + ComboBox_SpeedUnit->Text() + " ->");
        Label_MyUnit_Offset->SetCaption(Edit_MyUnit->Text());
        if (measMode == 2)
            Label_Unit->SetCaption(Edit_MyUnit->Text());
    } else if (measMode == 2) {
        Label_Unit->SetCaption(ComboBox_SpeedUnit->Text());
    }
}

void TForm_Pellam::ComboBox_SpeedUnitChange(TObject*) {
    speedUnit = ComboBox_SpeedUnit->ItemIndex();
    SetSpeedUnitLabel();
    if (hasValues)
        ShowValue();
}

void TForm_Pellam::ComboBox_SpeedMeasurandChange(TObject*) {
    const bool own = OwnMeasurand();
    TControl* const ownControls[] = {
        Label_MyMeasurand, Edit_MyMeasurand,          Label_MyUnit,
        Edit_MyUnit,       VrNumEdit_PulseMultiplier, Label_SrcUnit,
        Label_DstUnit,     VrNumEdit_Offset,          Label_MyUnit_Offset};
    for (TControl* control : ownControls)
        control->SetEnabled(own);
    TStatusPanel* panel0 = StatusBar_Settings->Panels()->Items(0);
    if (own) {
        userFactor = VrNumEdit_PulseMultiplier->Value();
        userOffset = VrNumEdit_Offset->Value();
        if (measMode == 2)
            panel0->SetText(Edit_MyMeasurand->Text());
    } else {
        userFactor = 1.0;
        userOffset = 0.0;
        if (measMode == 2)
            panel0->SetText(T("Drehzahl"));
    }
    SetSpeedUnitLabel();
    if (hasValues)
        ShowValue();
}

void TForm_Pellam::Edit_MyUnitChange(TObject*) {
    const UnicodeString unit = Edit_MyUnit->Text();
    Label_DstUnit->SetCaption(unit);
    Label_MyUnit_Offset->SetCaption(unit);
    if (measMode == 2 && OwnMeasurand())
        Label_Unit->SetCaption(unit);
}

void TForm_Pellam::Edit_MyMeasurandChange(TObject*) {
    if (measMode == 2 && OwnMeasurand())
        StatusBar_Settings->Panels()->Items(0)->SetText(Edit_MyMeasurand->Text());
}

void TForm_Pellam::VrNumEdit_PulseMultiplierExit(TObject* Sender) {
    VrNumEdit_SimpleExit(Sender);
    // Without the own measurand the speed is shown unscaled.
    if (OwnMeasurand())
        userFactor = VrNumEdit_PulseMultiplier->Value();
}

void TForm_Pellam::VrNumEdit_OffsetExit(TObject* Sender) {
    VrNumEdit_SimpleExit(Sender);
    if (OwnMeasurand())
        userOffset = VrNumEdit_Offset->Value();
}

// ---------------------------------------------------------------- statistics

void TForm_Pellam::ComboBox_AveragingChange(TObject*) {
    const int value = ComboBox_Averaging->GetValue();
    if (value >= 0 && value <= 3)
        statSelection = value;
    if (!SwitchedOn && hasValues)
        ShowValue();
}

void TForm_Pellam::RadioButton_AvgClick(TObject* Sender) {
    VrNumEdit_NumAvg->SetEnabled(RadioButton_AvgWindow->Checked());
    if (Sender && SwitchedOn)
        SwitchOn();
}
