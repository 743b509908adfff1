// One row of the controller: its input, level gauge, gain and amplification.
#include "HVKControllerForm.h"

#include "VAZInput.h"
#include "ZDDevice.h"

namespace {

// Front ends have at most four gain steps, 10 to the power of the step.
constexpr int kMostGainSteps = 4;

// Counts up for the life of the process and gives no number twice, so a row added after a removal
// still gets a fresh frame name: the first is "Frame_Signal1", the next "Frame_Signal2".
int Serial() {
    static int serial = 0;
    return ++serial;
}

} // namespace

// Builds the row with empty boxes and no component owner; the channel deletes the frame.
// UpdateBoxes has to run before the row shows inputs or gains.
TFrame_Signal::TFrame_Signal(HVK_ControllerChannelT* channel, TForm_HVK_Controller* form)
    : TFrame(nullptr), channel(channel), form(form) {
    // The frame owns its controls: every row has controls of the same names.
    SetName("Frame_Signal" + IntToStr(Serial()));
    SetBounds(0, 0, RowWidth, RowHeight);
    Panel_Nr = PlaceControl<TPanel>(this, this, "Panel_Nr", 4, 8, 30, 22, "1");
    Panel_Nr->BevelOuter = bvLowered;
    ComboBox_Inputs = PlaceControl<TComboBox>(this, this, "ComboBox_Inputs", 40, 9, 150, 21);
    ComboBox_Inputs->SetStyle(csDropDownList);
    ComboBox_Inputs->OnChange = [this](TObject* s) { ComboBox_InputsChange(s); };
    CGauge_Level = PlaceControl<TVrPowerMeter>(this, this, "CGauge_Level", 196, 11, 150, 17);
    CGauge_Level->SetMinValue(0.0);
    CGauge_Level->SetMaxValue(100.0);
    CGauge_Level->SetValue(0.0);
    ComboBox_Gain = PlaceControl<TComboBox>(this, this, "ComboBox_Gain", 352, 9, 70, 21);
    ComboBox_Gain->SetStyle(csDropDownList);
    ComboBox_Gain->OnChange = [this](TObject* s) { ComboBox_GainChange(s); };
    Panel_Gain = PlaceControl<TPanel>(this, this, "Panel_Gain", 428, 8, 60, 22);
    Panel_Gain->BevelOuter = bvLowered;
    Button_RemovePosition =
        PlaceControl<TButton>(this, this, "Button_RemovePosition", 494, 8, 24, 22);
    Button_RemovePosition->SetCaption(UnicodeString::FromUtf8("–"));
    Button_RemovePosition->OnClick = [this](TObject* s) { Button_RemovePositionClick(s); };
    Bevel_LowBorder =
        PlaceControl<TBevel>(this, this, "Bevel_LowBorder", 0, RowHeight - 2, RowWidth, 2);
    Bevel_LowBorder->Shape = bsBottomLine;
    Bevel_LowBorder->SetVisible(false);
}

// Asks the device for the multiplier of step 0, 1, 2 and so on until it answers with something
// other than 0. Only the return code counts; the multiplier is dropped. If steps 0 to 2 are
// accepted and 3 is refused, the result is 3.
int TFrame_Signal::GainSteps(VAZInput* input) {
    ZDDevice* device = input != nullptr ? input->GetDevice() : nullptr;
    if (device == nullptr)
        return 0;
    int steps = 0;
    float multiplier = 0.0f;
    // The limit is tested before the call, so the device is never asked for step 4.
    while (steps < kMostGainSteps &&
           device->GetChMultiplier(input->GetChannel(), static_cast<unsigned char>(steps),
                                   multiplier) == 0)
        ++steps;
    return steps;
}

// Multiplies by ten once per step: step 0 gives "1", step 3 gives "1000".
UnicodeString TFrame_Signal::AmplificationText(int step) {
    long long amplification = 1;
    for (int i = 0; i < step; ++i)
        amplification *= 10;
    return IntToStr(amplification);
}

UnicodeString TFrame_Signal::GainText(int step) {
    return "V: " + AmplificationText(step);
}

void TFrame_Signal::UpdateBoxes() {
    InstrumentInputT* selection = channel->GetInput24();
    selection->UpdateInputBox(ComboBox_Inputs);
    // A row without an input shows none rather than the first entry.
    if (selection->GetCurrentInput() == nullptr)
        ComboBox_Inputs->SetItemIndex(-1);
    UpdateGainBox();
}

// Entry n of the gain box stands for gain step n. ComboBox_GainChange relies on this when it hands
// the index straight to the input.
void TFrame_Signal::UpdateGainBox() {
    VAZInput* input = channel->EngineInput();
    const int steps = GainSteps(input);
    ComboBox_Gain->Items()->Clear();
    for (int step = 0; step < steps; ++step)
        ComboBox_Gain->Items()->Add(AmplificationText(step));
    if (input == nullptr || steps == 0) {
        Panel_Gain->SetCaption(UnicodeString());
        return;
    }
    const int gain = input->GetGain();
    // A gain beyond the listed steps selects nothing, while the panel still shows its
    // amplification: with 2 steps and gain 2 the box is blank and the panel reads "V: 100".
    ComboBox_Gain->SetItemIndex(gain < steps ? gain : -1);
    Panel_Gain->SetCaption(GainText(gain));
}

void TFrame_Signal::ComboBox_InputsChange(TObject*) {
    const int index = ComboBox_Inputs->ItemIndex();
    if (index < 0)
        return;
    // 1 for another input, 0 for the one chosen already.
    if (channel->GetInput24()->ChangeInput(index) < 0)
        return;
    // The new input may sit on another front end with other steps and another gain, so the gain
    // box is filled anew.
    UpdateGainBox();
    // A running window is switched on again so that the row's endpoint follows to the new input.
    // This also runs when the same input was picked, as ChangeInput then gives 0.
    if (form->SwitchedOn)
        form->SwitchOn();
}

void TFrame_Signal::ComboBox_GainChange(TObject*) {
    VAZInput* input = channel->EngineInput();
    const int index = ComboBox_Gain->ItemIndex();
    if (input == nullptr || index < 0)
        return;
    input->SetGain(static_cast<unsigned char>(index));
    // The gain is read back from the input, so the panel shows what the input holds and not merely
    // what was picked.
    Panel_Gain->SetCaption(GainText(input->GetGain()));
}

void TFrame_Signal::Button_RemovePositionClick(TObject*) {
    // Deleting the row here would destroy this frame and the button whose click is still being
    // handled, so the form is only asked for it.
    form->RequestRowRemoval(channel);
}
