/*
 * Ties one measuring axis to its analog input, its window controls and the engine chain that a
 * derived class builds. The sensor, gain and overload handlers receive the VAZInput concerned and
 * return -100 when it is not this axis' own; otherwise they update panels and window flags.
 * RebuildChain detaches the endpoints and calls the derived BuildChain; engine data then returns
 * through NotifyConsumers into ResultValues, from which ShowValue writes the display. InitControls
 * has to run before RegisterEndpoint, because it empties the endpoint slots that registration
 * fills.
 */
#include "PellamMultiChannel.h"

#include "PellamMultiForm.h"

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "ListCtrls.h"
#include "MultiText.h"
#include "PellamMultiTypes.h"
#include "Sensor.h"
#include "StdCtrls.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "VAZModule.h"

#include <cmath>

namespace {

constexpr TColor GreyText = static_cast<TColor>(0x808080);

using multi_channel::SetPanel;

void Repaint(TControl* control) {
    if (control != nullptr)
        control->Repaint();
}

void SetTextColour(TControl* control, TColor colour) {
    if (control != nullptr)
        control->Font().Color = colour;
}

// The value slots whose endpoints take the instrument multiplier, in the
// order in which they get it.
constexpr int MultiplierSlots[] = {1, 2, 3, 4, 18, 17, 19, 20};
// The value slots that the chain hangs under its modules.
constexpr int ValueSlots[] = {1, 2, 3, 4, 17, 18};

} // namespace

namespace multi_channel {

void SetPanel(TStatusBar* bar, int panel, const UnicodeString& text) {
    if (bar == nullptr)
        return;
    if (TStatusPanel* p = bar->Panels()->Items(panel))
        p->SetText(text);
}

void SetPanelWidth(TStatusBar* bar, int panel, int width) {
    if (bar == nullptr)
        return;
    if (TStatusPanel* p = bar->Panels()->Items(panel))
        p->SetWidth(width);
}

int ConnectEndpoint(VAZModule* parent, VAZEndpoint* endpoint) {
    if (parent == nullptr || endpoint == nullptr)
        return -100;
    // The endpoint's native input type, turned into its type bit, selects the format in which the
    // parent delivers.
    return parent->ConnectChildModule(endpoint, VAZDataTypeBit(endpoint->GetNativeInput()), false);
}

} // namespace multi_channel

// ---- Consumers ----

void VAZDataConsumerT::Release() {
    // Only the link to the parent goes; Module keeps its address, so the consumer still matches
    // its endpoint in NotifyConsumers after a rebuild.
    if (Module != nullptr)
        Module->DisconnectFromParent();
}

int VAZDataConsumerSingleRefValueT::Consume() {
    if (Module == nullptr)
        return -110;
    unsigned int count = 0;
    auto* values = static_cast<const double*>(Module->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, count));
    if (values == nullptr || count == 0)
        return -110;
    // Only the first value counts, even if the buffer holds more: multiplier 0.001 and first value
    // 250 store 0.25.
    Target = Module->GetSIMultiplier() * values[0];
    return 0;
}

// ---- Life ----

PellamMultiChannel::PellamMultiChannel(TForm_PellamMulti* owner)
    : InstrumentChannelT(owner), Window(owner) {}

PellamMultiChannel::~PellamMultiChannel() {
    // The consumers first; the base then deletes the endpoints.
    Consumers.clear();
}

void PellamMultiChannel::FlashCallback(bool on) {
    FlashPhase = on;
    Repaint(StatusBar_SignalSource);
}

// Looked up afresh on each call, so that a changed input selection takes effect at once.
VAZInput* PellamMultiChannel::EngineInput() const {
    return GetInput24() != nullptr ? GetInput24()->GetCurrentInput() : nullptr;
}

bool PellamMultiChannel::IsAxisActive() const {
    return CheckBox_Active != nullptr && CheckBox_Active->Checked();
}

// ---- Axis controls ----

int PellamMultiChannel::InitControls() {
    if (ComboBox_Gains != nullptr) {
        // The position in this list is the meaning: ChangeGain takes entries 0 to 2 as powers of
        // ten and entry 3 as automatic, and OnAutoRangeChanged selects 3.
        static const char* const factors[] = {" :       1", " :     10", " :   100", " : Auto"};
        for (const char* factor : factors)
            ComboBox_Gains->Items()->Add(MultiTr("V") + UnicodeString(factor));
        ComboBox_Gains->SetItemIndex(0);
    }
    // A null sender refreshes the gain text without writing the box's entry to the input.
    ChangeGain(nullptr);
    GetInput24()->SetSensorConnected(false);
    SetPanel(StatusBar_Settings, 1, MultiTr("Eff."));
    // Clears the pointers without deleting the endpoints.
    for (VAZEndpoint*& endpoint : Endpoints_)
        endpoint = nullptr;
    return 0;
}

// With a sender, the gain box entry goes to the input first; in both cases the panel then shows
// what the input reports. An empty selection (-1) leaves the gain as it is.
int PellamMultiChannel::ChangeGain(TObject* sender) {
    VAZInput* input = EngineInput();
    if (input == nullptr)
        return -105;
    if (sender != nullptr && ComboBox_Gains != nullptr) {
        const int item = ComboBox_Gains->ItemIndex();
        if (item == 3)
            input->SetGain(4);
        else if (item >= 0)
            input->SetGain(static_cast<unsigned char>(item));
    }
    int factor = 1;
    // The gain is an exponent: a reported gain of 2 shows as "V:" followed by 100.
    for (int i = 0; i < input->GetGain(); ++i)
        factor *= 10;
    SetPanel(StatusBar_Settings, 2, MultiTr("V:") + UnicodeString(std::to_string(factor).c_str()));
    return 0;
}

int PellamMultiChannel::OnInputBoxChange() {
    if (ComboBox_Inputs != nullptr && ComboBox_Inputs->ItemIndex() >= 0)
        GetInput24()->ChangeInput(ComboBox_Inputs->ItemIndex());
    // Read after the change, so that the texts below belong to the newly selected input.
    VAZInput* input = EngineInput();
    UpdateInputBox(input);
    return input == nullptr ? -105 : 0;
}

int PellamMultiChannel::UpdateInputBox(VAZInput* input) {
    // The list is refreshed whatever input is passed; the panel text follows only for this axis'
    // own input.
    GetInput24()->UpdateInputBox(ComboBox_Inputs);
    if (input != nullptr && input == EngineInput() && ComboBox_Inputs != nullptr)
        SetPanel(StatusBar_SignalSource, 1, ComboBox_Inputs->Text());
    return 0;
}

int PellamMultiChannel::UpdateWeightingText() {
    SetPanel(StatusBar_ExtraValues, 0, WeightTypeText(static_cast<fWeightType>(Weighting)));
    UnicodeString kText;
    // Without a positive k the panel is emptied, which removes an older factor.
    if (k > 0)
        kText = "k: " + FormatDigits(k, 4);
    SetPanel(StatusBar_ExtraValues2, 0, kText);
    return 0;
}

int PellamMultiChannel::UpdateSensorText(VAZInput* input) {
    const bool automatic = Window != nullptr && Window->SensorAutomatic();
    UnicodeString text = input != nullptr ? input->GetSensorDescr() : UnicodeString();
    // Stands before the own-input test on purpose of order: in automatic mode the expected sensor
    // is reported to the window even when it turns up at an input this axis is not using.
    if (automatic && !text.IsEmpty() && text == ExpectedSensor && Window != nullptr)
        Window->SetSensorOfAxis(AxisIndex, ExpectedSensor);
    if (input == nullptr || input != EngineInput())
        return -100;
    // In automatic mode only the expected sensor counts as connected; otherwise a non-empty
    // description is enough.
    const bool connected = !text.IsEmpty() && (!automatic || text == ExpectedSensor);
    GetInput24()->SetSensorConnected(connected);
    if (!GetInput24()->IsSensorConnected()) {
        text = MultiTr("<kein Sensor>");
        // Only an active axis in automatic mode ends a running measurement when its sensor is
        // missing.
        if (IsAxisActive() && automatic && Window != nullptr && Window->SwitchedOn) {
            // Ended without transfer and without the closing message.
            Window->finishedByDuration = true;
            Window->SwitchOff();
        }
    }
    SetPanel(StatusBar_SignalSource, 0, text);
    Repaint(StatusBar_SignalSource);
    return UpdateSensorInfo();
}

int PellamMultiChannel::UpdateSensorInfo() {
    int quantity = 0;
    int unit = 0;
    const bool din4150 = Window != nullptr && Window->IsDin4150();
    if (din4150) {
        quantity = 1;
        unit = 1;
    } else if (Window != nullptr && Window->currentMode != nullptr) {
        quantity = Window->currentMode->quantityIndex;
        unit = Window->currentMode->unitIndex;
    }
    VAZInput* input = EngineInput();
    if (input == nullptr)
        return 0;
    Sensor* sensor = input->GetSensor();
    if (sensor == nullptr)
        return 0;
    // A sensor with quantity ID 2 is shown in its quantity 0 instead of the 1 preset for the
    // building-vibration window.
    if (din4150 && sensor->GetQuantityID() == 2)
        quantity = 0;
    SetPanel(StatusBar_Settings, 0, sensor->GetQuantityShortName(quantity));
    Repaint(StatusBar_Settings);
    // Quantity and unit go by reference, so a derived class can replace them here; the multiplier
    // has to be fetched afterwards to fit the displayed unit.
    SetUnitText(sensor, quantity, unit);
    const double m =
        sensor->GetQuantityMultiplier(quantity, static_cast<unsigned>(unit < 0 ? 0 : unit));
    // Slots that the derived class has not registered are null and are skipped.
    for (int slot : MultiplierSlots)
        if (VAZEndpoint* endpoint = Slot(slot))
            endpoint->SetInstrumentMultiplier(m);
    return 0;
}

int PellamMultiChannel::CheckOverload(VAZInput* input) {
    if (input == nullptr || input != EngineInput())
        return -100;
    // Latches: an overload sets the window's flag, and its end does not clear it here.
    if (input->IsOverload() && Window != nullptr)
        Window->overloadSeen = true;
    if (GetInput24()->SetOverload(input->IsOverload()))
        Repaint(StatusBar_Settings);
    return 0;
}

int PellamMultiChannel::CheckUnderload(VAZInput* input) {
    if (input == nullptr || input != EngineInput())
        return -100;
    // One axis without underload is enough to withdraw the flag of the whole window.
    if (!input->IsUnderload() && Window != nullptr)
        Window->weakSignal = false;
    if (GetInput24()->SetUnderload(input->IsUnderload()))
        Repaint(StatusBar_Settings);
    return 0;
}

int PellamMultiChannel::UpdateValidity(VAZInput* input) {
    if (input == nullptr || !IsInputActive(input))
        return -100;
    if (SetValid(input->IsValid()))
        Repaint(StatusBar_SignalSource);
    return 0;
}

int PellamMultiChannel::OnGainChanged(VAZInput* input) {
    if (input == nullptr || input != EngineInput())
        return -100;
    // While the input ranges itself, the box stays on its automatic entry and only the factor text
    // follows the gain.
    if (!input->IsAutoRanged() && ComboBox_Gains != nullptr)
        ComboBox_Gains->SetItemIndex(input->GetGain());
    ChangeGain(nullptr);
    return 0;
}

int PellamMultiChannel::OnAutoRangeChanged(VAZInput* input) {
    if (input == nullptr || input != EngineInput())
        return -100;
    if (input->IsAutoRanged()) {
        if (ComboBox_Gains != nullptr)
            ComboBox_Gains->SetItemIndex(3);
        return 0;
    }
    return OnGainChanged(input);
}

int PellamMultiChannel::ClearDisplay() {
    for (double& value : ResultValues)
        value = 0.0;
    // Value 1 is a ratio in the vibration channel (peak to RMS), so its neutral value is 1 and not
    // 0.
    ResultValues[1] = 1.0;
    if (Label_Value != nullptr)
        Label_Value->SetCaption("0");
    for (TControl* control :
         {static_cast<TControl*>(Label_Value), static_cast<TControl*>(Label_Unit),
          static_cast<TControl*>(StatusBar_SignalSource),
          static_cast<TControl*>(StatusBar_Settings), static_cast<TControl*>(StatusBar_ExtraValues),
          static_cast<TControl*>(StatusBar_ExtraValues2)})
        SetTextColour(control, GreyText);
    // Comes last so that a derived class can replace the plain "0" with its own format.
    ShowValue();
    return 0;
}

// Unlike ClearDisplay, keeps the measured values and greys only the bars.
int PellamMultiChannel::GreyOutValues() {
    for (TStatusBar* bar : {StatusBar_SignalSource, StatusBar_Settings, StatusBar_ExtraValues,
                            StatusBar_ExtraValues2})
        SetTextColour(bar, GreyText);
    ShowValue();
    return 0;
}

int PellamMultiChannel::ShowActiveColours() {
    if (!IsAxisActive())
        return -105;
    const TColor normal = GroupBox_Input != nullptr ? GroupBox_Input->Font().Color : clWindowText;
    SetTextColour(Label_Value, normal);
    SetTextColour(Label_Unit, normal);
    for (TStatusBar* bar : {StatusBar_SignalSource, StatusBar_Settings, StatusBar_ExtraValues,
                            StatusBar_ExtraValues2})
        SetTextColour(bar, clBlack);
    Repaint(StatusBar_SignalSource);
    return 0;
}

// ---- Chain ----

int PellamMultiChannel::RebuildChain() {
    if (!IsAxisActive()) {
        ReleaseChain();
        ClearDisplay();
        return -105;
    }
    // The old links have to go before BuildChain hangs the same endpoints under new modules.
    for (auto& consumer : Consumers)
        consumer->Release();
    for (int slot : ValueSlots)
        if (VAZEndpoint* endpoint = Slot(slot))
            endpoint->DisconnectFromParent();
    // Cleared beforehand, so that a BuildChain that returns early leaves no pointer to the former
    // head.
    ChainHead = nullptr;
    BuildChain();
    ResultValues[0] = 0.0;
    ResultValues[1] = 1.0;
    // Values 6 and 7 keep their contents here, whereas ResetValues clears them too.
    for (int i = 2; i <= 5; ++i)
        ResultValues[i] = 0.0;
    return 0;
}

int PellamMultiChannel::ReleaseChain() {
    for (auto& consumer : Consumers)
        consumer->Release();
    for (int slot : ValueSlots)
        if (VAZEndpoint* endpoint = Slot(slot))
            endpoint->DisconnectFromParent();
    ChainHead = nullptr;
    // Without a chain, the endpoint of slot 1 hangs directly at the analog input.
    if (Slot(1) != nullptr)
        ConnectToActiveInput();
    ReleaseExtraModules();
    return 0;
}

int PellamMultiChannel::ResetValues() {
    // Without a chain there are no intervals to restart, and the values stay as they are.
    if (ChainHead == nullptr)
        return 0;
    RestartIntervals();
    for (double& value : ResultValues)
        value = 0.0;
    ResultValues[1] = 1.0;
    return 0;
}

int PellamMultiChannel::ConnectToActiveInput() {
    if (EngineInput() == nullptr)
        return -105;
    return GetInput24()->ConnectToActiveInput(Slot(1));
}

int PellamMultiChannel::NotifyConsumers(VAZModule* endpoint) {
    // Consumers are matched by address, and several may share one endpoint. They run before
    // ProcessOutput, so the derived class finds their targets already updated.
    for (auto& consumer : Consumers)
        if (consumer->GetModule() == endpoint)
            consumer->Consume();
    ProcessOutput(endpoint);
    return 0;
}
