// Operating mode (y-t or x-y orbit), evaluation choice and the window's
// remaining page handlers.
#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelMemoryDepth.h"
#include "OskelPanels.h"
#include "OskelTrigger.h"

#include <algorithm>

// Stops the scope before layout and mode change, then lets the trigger channel set itself up again
// through EdgeChanged, once the new mode is in force.
void TForm_Oskel::cxButton_Mode_ytClick(TObject* /*Sender*/) {
    SwitchOff();
    ShowYtLayout();
    if (Panel_NumChannels)
        Panel_NumChannels->SetVisible(true);
    displayMode = 0;
    ApplyDisplayMode();
    if (triggerChannel)
        triggerChannel->EdgeChanged();
}

void TForm_Oskel::cxButton_Mode_xyClick(TObject* /*Sender*/) {
    SwitchOff();
    // The orbit pairs exactly two channels.
    if (channelCount == 1)
        Button_AddChannelClick(nullptr);
    // If no second channel could be added, the old layout and mode stay, but the scope is already
    // off.
    if (channelCount < 2)
        return;
    while (channelCount > 2) {
        const int before = channelCount;
        Button_RemoveChannelClick(nullptr);
        // Ends the loop when a removal has no effect; otherwise it would never finish.
        if (channelCount == before)
            break;
    }
    if (Panel_NumChannels)
        Panel_NumChannels->SetVisible(false);
    ShowOrbitLayout();
    if (signalOrbitFrame) {
        signalOrbitFrame->CheckQuantities();
        signalOrbitFrame->FollowBandLimits();
    }
    displayMode = 1;
    ApplyDisplayMode();
    if (triggerChannel)
        triggerChannel->EdgeChanged();
}

// Entry 1 shows the decay frame, entry 2 the HIC frame, and any other choice hides both. The
// report list is rebuilt last, after the channels have switched.
void TForm_Oskel::ComboBox_EvaluationChange(TObject* /*Sender*/) {
    const int choice = ComboBox_Evaluation ? ComboBox_Evaluation->ItemIndex() : 0;
    if (decayFrame)
        decayFrame->SetVisible(choice == 1);
    if (hicFrame)
        hicFrame->SetVisible(choice == 2);
    if (CheckBox_KeepEval)
        CheckBox_KeepEval->SetVisible(choice == 1 || choice == 2);
    // Keeps the index within 0 to 3 whatever channelCount says.
    const int n = std::clamp(channelCount, 0, 4);
    for (int i = 0; i < n; ++i)
        if (OskelChannel* c = channels[i].get())
            c->SwitchEvaluation();
    BuildReportVariableList();
}

void TForm_Oskel::PageControl_SettingsChanging(TObject* /*Sender*/, bool& allowChange) {
    allowChange = true;
    // The memory-depth page cannot be left while its panel is being edited; without a panel the
    // change is allowed.
    if (PageControl_Settings && PageControl_Settings->ActivePage() == TabSheet_MemDepth)
        allowChange = memSizeFrame == nullptr || memSizeFrame->Finished();
}

void TForm_Oskel::ComboBox_FIRChange(TObject* /*Sender*/) {
    // A running scope is started again with the new choice; a stopped one is left off.
    if (SwitchedOn)
        SwitchOn();
}

void TForm_Oskel::VrNumEdit_FIRExit(TObject* /*Sender*/) {}
void TForm_Oskel::CheckBox_FIRClick(TObject* /*Sender*/) {}
void TForm_Oskel::ComboBox_DSPPresetChange(TObject* /*Sender*/) {}

void TForm_Oskel::VrNumEdit_Error(VrNumEdit* edit, bool& handled) {
    if (edit) {
        if (edit->Value() > edit->MaxValue())
            edit->SetValue(edit->MaxValue());
        else if (edit->Value() < edit->MinValue())
            edit->SetValue(edit->MinValue());
    }
    // Set even without an edit, so the error counts as dealt with in every case.
    handled = true;
}

void TForm_Oskel::CheckBox_Decay_ChannelOptions_Click(TObject* Sender) {
    const auto* c = dynamic_cast<const TComponent*>(Sender);
    if (!c)
        return;
    // Tag carries the channel number of the check box.
    if (OskelChannel* channel = GetChannel(static_cast<int>(c->Tag)))
        channel->ShowEvaluation();
}

void TForm_Oskel::CheckBox_fmin_active_Click(TObject* /*Sender*/) {}
void TForm_Oskel::CheckBox_fmax_active_Click(TObject* /*Sender*/) {}
void TForm_Oskel::CheckBox_first_order_Click(TObject* /*Sender*/) {}
