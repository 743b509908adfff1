// Channel count and channel pages: "+" and "-" add or remove the last
// channel, the coloured tabs recolour a channel or copy its settings to the
// other shown channels.
#include "FennicRemote.h"
#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"

#include "RemoteInstrument.h"

namespace {

// Remote analyzer types that get a channel of their own per scope channel,
// in the order they are told.
constexpr unsigned kRemoteTypes[] = {401, 400, 410};

UnicodeString ChannelCountCaption(int count, bool singular) {
    return IntToStr(count) + " " + oskel::T(singular ? "Kanal" : "Kanäle");
}

// The trigger source item of a channel: its number and its input's text.
UnicodeString TriggerSourceItem(const OskelChannel& channel) {
    UnicodeString input;
    if (channel.signalFrame != nullptr && channel.signalFrame->ComboBox_Inputs != nullptr)
        input = channel.signalFrame->ComboBox_Inputs->Text();
    return IntToStr(channel.index + 1) + " - " + input;
}

} // namespace

// A null Sender marks a call from code: the instrument is then not switched off, and the new
// channel keeps its own settings instead of taking those of its neighbour.
void TForm_Oskel::Button_AddChannelClick(TObject* Sender) {
    if (channelCount < 1 || channelCount >= 4)
        return;
    // Channels count from zero, so channelCount is the index of the first hidden one: with 2
    // shown, index 2 is added and index 1 is the last.
    OskelChannel* added = GetChannel(channelCount);
    OskelChannel* last = GetChannel(channelCount - 1);
    if (added == nullptr || last == nullptr)
        return;

    bool stopped = false;
    if (SwitchedOn && Sender != nullptr) {
        SwitchOff();
        stopped = true;
    }
    if (RemoteInstruments != nullptr)
        for (unsigned type : kRemoteTypes)
            RemoteInstruments->AddChannelAtRIs(type);
    ActivateInput(added->GetInput24());
    if (Sender != nullptr)
        last->CopySettingsTo(added);

    Button_RemoveChannel->SetEnabled(true);
    // Raised before the axis button loop below, whose limit must already include the new channel:
    // going from 2 to 3, the loop reaches index 2.
    ++channelCount;
    UpdateChannelButtons();

    ArrangeChannelAxes();
    added->Show();
    RefreshTimeAxis();
    RedrawTraces();
    PlaceDigitalTriggerPanel();
    for (int i = 2; i < channelCount; ++i)
        GetChannel(i)->PlaceAxisButtons();

    // Items stand in channel order. Button_RemoveChannelClick relies on this when it deletes by
    // channel index.
    if (ComboBox_TriggerSource != nullptr)
        ComboBox_TriggerSource->Items()->Add(TriggerSourceItem(*added));
    BuildReportVariableList();
    // Restarts only what this click stopped, and only once the layout and the lists fit the new
    // count.
    if (stopped)
        SwitchOn();
    Panel_NumChannels->SetCaption(ChannelCountCaption(channelCount, false));
}

void TForm_Oskel::Button_RemoveChannelClick(TObject* /*Sender*/) {
    if (channelCount <= 1 || channelCount > 4)
        return;
    Button_AddChannel->SetEnabled(true);
    // Lowered first, so the new count is also the index of the removed channel: from 3 to 2, index
    // 2 goes.
    --channelCount;
    Panel_NumChannels->SetCaption(ChannelCountCaption(channelCount, channelCount == 1));
    UpdateChannelButtons();

    OskelChannel* removed = GetChannel(channelCount);
    // Only the removed channel's modules go; the others keep running.
    if (SwitchedOn)
        removed->Detach();
    removed->Hide();
    DeactivateInput(removed->GetInput24());
    removed->FreeRecords();

    BuildReportVariableList();
    ArrangeChannelAxes();
    RefreshTimeAxis();
    PlaceDigitalTriggerPanel();
    for (int i = 2; i < channelCount; ++i)
        GetChannel(i)->PlaceAxisButtons();

    if (ComboBox_TriggerSource != nullptr) {
        TListItems* items = ComboBox_TriggerSource->Items();
        // If the trigger came from the removed channel, the first one takes over and the change
        // handler is called directly. This happens before the deletion, while the old index still
        // names an item.
        if (ComboBox_TriggerSource->ItemIndex() == channelCount) {
            ComboBox_TriggerSource->SetItemIndex(0);
            ComboBox_TriggerSourceChange(ComboBox_TriggerSource);
        }
        if (channelCount < items->Count())
            items->Delete(channelCount);
    }
    RedrawTraces();
    if (RemoteInstruments != nullptr)
        RemoteInstruments->SendMessageToRIs(kRemoteRemoveChannel, nullptr);
}

void TForm_Oskel::PageControl_SignalUpdateTabColor(int index) {
    OskelChannel* channel = GetChannel(index);
    if (channel != nullptr && index < channelCount) {
        channel->userColour = channel->colour;
        channel->ApplyColour();
    }
    // The orbit chart takes colours from the first two channels only; tabs 2 and 3 leave it alone.
    if (index >= 0 && index < 2 && orbitChartFrame != nullptr)
        orbitChartFrame->ApplyChannelColor(index);
    if (evalOrbitFrame != nullptr)
        evalOrbitFrame->ApplyResultColor();
    BringToFront();
}

void TForm_Oskel::PageControl_SignalCopySettings(int index) {
    if (index < 0 || index >= channelCount)
        return;
    OskelChannel* source = GetChannel(index);
    for (int i = 0; i < channelCount; ++i)
        if (i != index)
            source->CopySettingsTo(GetChannel(i));
    // One SwitchOn call follows after all copies are made, not one per channel.
    if (SwitchedOn)
        SwitchOn();
}
