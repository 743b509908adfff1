/*
 * Links the input and gain boxes of one plane with its channel. User choices run from the boxes
 * through the two change handlers to the channel and its active input, while engine changes come
 * back through TakeGain and TakeRanging. Bind has to come first, because without a channel the
 * handlers and the settings methods do nothing. A null Sender marks a call made by code: the runs
 * or the window are still informed, but the gain is not written to the input and no partner input
 * is selected.
 */
#include "TFrame_SignalSource.h"

#include "BalancerText.h"
#include "Classes.h"
#include "EquonChannel.h"
#include "FrameControls.h"
#include "Inihelper.h"
#include "InstrumentChannel.h"
#include "RunManager.h"
#include "Sensor.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_Rotor.h"
#include "Translate.h"
#include "VAZInput.h"

namespace {

// The quantity a balancing sensor has to measure.
constexpr int AccelerationQuantity = 1;
// Run manager's plane notification: the gain changed.
constexpr int GainChangedKind = 1;

} // namespace

TFrame_SignalSource::TFrame_SignalSource(TComponent* AOwner) : TFrame(AOwner) {
    SetBounds(0, 0, 216, 149);
    GroupBox = PlaceControl<TGroupBox>(this, this, "GroupBox", 0, 0, 216, 149, " Ebene A ");
    Label_Input =
        PlaceControl<TLabel>(this, GroupBox, "Label_Input", 8, 20, 80, 13, "Signalquelle");
    ComboBox_Inputs = PlaceDropDownList(this, GroupBox, "ComboBox_Inputs", 8, 36);
    ComboBox_Inputs->SetWidth(200);
    Label_Gain = PlaceControl<TLabel>(this, GroupBox, "Label_Gain", 8, 64, 80, 13, "Verstärkung");
    ComboBox_Gain = PlaceDropDownList(this, GroupBox, "ComboBox_Gain", 8, 80);
    ComboBox_Gain->SetWidth(80);
    // The position of an entry is its meaning: 0 to 2 are gain codes and 3 must stay
    // AutoGainIndex, so a new entry in between would shift the automatic one.
    for (const char* entry : {"      1", "    10", "  100", "Auto"})
        ComboBox_Gain->Items()->Add(entry);
    ComboBox_Gain->SetItemIndex(0);
    Label_Sensor = PlaceControl<TLabel>(this, GroupBox, "Label_Sensor", 8, 110, 200, 13, "Sensor");
    // With a fixed size the coloured background covers the same strip whatever the text.
    Label_Sensor->SetAutoSize(false);
    Label_Sensor->SetBounds(8, 110, 200, 13);
    CheckBox = PlaceControl<TCheckBox>(this, GroupBox, "CheckBox", 100, 82, 110, 17,
                                       "Messbereich automatisch");
    CheckBox->SetVisible(false);
    ComboBox_Inputs->OnChange = [this](TObject* s) { ComboBox_InputsChange(s); };
    ComboBox_Gain->OnChange = [this](TObject* s) { ComboBox_GainChange(s); };
    TranslateComponent(this, "Balancer");
}

// A null channel unbinds the frame but leaves the last caption and colour in place.
void TFrame_SignalSource::Bind(EquonChannel* channel) {
    Channel = channel;
    Window = channel ? channel->Window : nullptr;
    if (!channel)
        return;
    GroupBox->Font().Color = channel->GetPlaneColor();
    GroupBox->SetCaption(BalancerTr(" Ebene ") + PlaneLetter(channel->GetPlane()));
}

// The active input is asked for on each call and not kept, so a change of input takes effect at
// once.
VAZInput* TFrame_SignalSource::ActiveInput(VAZInput* only) const {
    VAZInput* active = Channel ? Channel->ActiveAnalogInput() : nullptr;
    return only == nullptr || only == active ? active : nullptr;
}

// The input key carries the plane number, the gain key the caller's suffix. The gain is stored as
// a box index, so "Auto" is written as 3, not as code 4.
void TFrame_SignalSource::WriteKeys(TStringList* lines, const UnicodeString& suffix) const {
    if (!lines || !Channel)
        return;
    // A plane without an input writes an empty identifier, which reads back
    // as "no change".
    VAZInput* input = ActiveInput();
    lines->Add("Input " + IntToStr(Channel->GetPlane()) + "=" +
               (input ? input->GetChannelID() : UnicodeString()));
    lines->Add("Gain" + suffix + "=" + IntToStr(ComboBox_Gain->ItemIndex()));
}

void TFrame_SignalSource::ReadKeys(ConfigIOT* config, const UnicodeString& suffix) {
    if (!config || !Channel)
        return;
    const UnicodeString id =
        config->Read("Input " + IntToStr(Channel->GetPlane()), UnicodeString());
    // An empty identifier skips the lookup, and a negative index leaves the current input
    // selected.
    const int index = id.IsEmpty() ? -1 : Channel->GetInput24()->IndexOfInputID(id);
    if (index >= 0) {
        ComboBox_Inputs->SetItemIndex(index);
        // In VCL, setting the index raises no change event, so the handler is called here. The
        // non-null Sender makes it act as for a user's choice, partner input included.
        ComboBox_InputsChange(ComboBox_Inputs);
    }
    // Read after the input change, so the stored gain has the last word in the box. Without the
    // key the box keeps its entry.
    const int gain = config->Read("Gain" + suffix, ComboBox_Gain->ItemIndex());
    if (gain == AutoGainCode)
        ComboBox_Gain->SetItemIndex(AutoGainIndex);
    else
        SelectStoredIndex(ComboBox_Gain, gain);
}

void TFrame_SignalSource::UpdateSensorText() {
    VAZInput* input = ActiveInput();
    const Sensor* sensor = input ? input->GetSensor() : nullptr;
    const UnicodeString description = sensor ? sensor->GetDescription() : UnicodeString();
    // A sensor with an empty description counts as not connected. When this is true, sensor cannot
    // be null, which the colour choice below relies on.
    const bool connected = !description.IsEmpty();
    if (Channel)
        Channel->GetInput24()->SetSensorConnected(connected);
    if (connected) {
        Label_Sensor->SetCaption(BalancerTr("Sensor: ") + description);
        Label_Sensor->Font().Color = clBtnText;
        Label_Sensor->SetColor(sensor->GetQuantityID() == AccelerationQuantity ? clBtnFace
                                                                               : clYellow);
    } else {
        Label_Sensor->SetCaption(BalancerTr("Kein Sensor"));
        Label_Sensor->Font().Color = clWhite;
        Label_Sensor->SetColor(clRed);
    }
}

// The input must not be null; both callers check this first.
void TFrame_SignalSource::SelectGainOf(const VAZInput* input) {
    SelectStoredIndex(ComboBox_Gain, input->GetGain());
}

void TFrame_SignalSource::TakeGain(VAZInput* input) {
    // Null is refused separately because ActiveInput would take it to mean whichever input is
    // active.
    if (input == nullptr || ActiveInput(input) == nullptr)
        return;
    // Under automatic ranging the box stays on its entry although the gain moves, but the runs are
    // still notified.
    if (!input->IsAutoRanged())
        SelectGainOf(input);
    // The null Sender keeps the gain that came from the input from being written back to it.
    ComboBox_GainChange(nullptr);
}

void TFrame_SignalSource::TakeRanging(VAZInput* input) {
    if (input == nullptr || ActiveInput(input) == nullptr)
        return;
    // Switching to automatic only changes the box. Switching back shows the input's own gain and
    // notifies the runs.
    if (input->IsAutoRanged()) {
        ComboBox_Gain->SetItemIndex(AutoGainIndex);
        return;
    }
    SelectGainOf(input);
    ComboBox_GainChange(nullptr);
}

void TFrame_SignalSource::ComboBox_GainChange(TObject* Sender) {
    VAZInput* input = ActiveInput();
    if (input == nullptr)
        return;
    if (Sender != nullptr) {
        const int index = ComboBox_Gain->ItemIndex();
        // Index 2 sets gain code 2, index 3 sets code 4; without a selection (−1) the gain stays
        // unchanged.
        if (index >= 0)
            input->SetGain(
                static_cast<unsigned char>(index == AutoGainIndex ? AutoGainCode : index));
    }
    if (Window && Window->Frame_RunManager)
        Window->Frame_RunManager->ForEachRunSet(Channel->GetPlane(), GainChangedKind);
}

void TFrame_SignalSource::ComboBox_InputsChange(TObject* Sender) {
    if (!Channel)
        return;
    // The channel changes its input first, so the refilled box and the shared-input mark reflect
    // the new choice.
    Channel->GetInput24()->ChangeInput(ComboBox_Inputs->ItemIndex());
    Channel->RefillInputBox();
    if (!Window)
        return;
    if (Sender != nullptr && Window->ForceInputsSet())
        Window->SelectPartnerInput(Channel);
    Window->MarkSharedInput();
}
