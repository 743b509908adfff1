// The window's side of the planes' signal sources: the partner input that
// keeps both planes on one device, and the mark of an input both planes use.
#include "TForm_Equon.h"

#include "EquonChannel.h"
#include "ListCtrls.h"
#include "TFrame_SignalSource.h"
#include "VAZInput.h"

#include <algorithm>

VAZInput* TForm_Equon::FindPartnerInput(const std::vector<VAZInput*>& taken) const {
    if (taken.empty() || taken.front() == nullptr)
        return nullptr;
    const ZDDevice* device = taken.front()->GetDevice();
    for (VAZInput* input : Inputs24)
        if (input != nullptr && input->GetDevice() == device &&
            std::find(taken.begin(), taken.end(), input) == taken.end())
            return input;
    return nullptr;
}

void TForm_Equon::SelectPartnerInput(EquonChannel* channel) {
    if (channel == nullptr)
        return;
    const int plane = channel->GetPlane();
    // The other plane, not the other channel slot: a job may measure its
    // planes through the channels in either order.
    EquonChannel* other = plane == 0 || plane == 1 ? ChannelOfPlane(1 - plane) : nullptr;
    VAZInput* input = channel->ActiveAnalogInput();
    if (other == nullptr || other->Frame_SignalSource == nullptr || input == nullptr)
        return;
    VAZInput* partner = FindPartnerInput({input});
    if (partner == nullptr)
        return;
    const int index = other->GetInput24()->IndexOfInputID(partner->GetChannelID());
    if (index < 0)
        return;
    TFrame_SignalSource* source = other->Frame_SignalSource;
    source->ComboBox_Inputs->SetItemIndex(index);
    source->ComboBox_InputsChange(nullptr);
}

void TForm_Equon::MarkSharedInput() {
    const EquonChannel* a = Channels[0].get();
    const EquonChannel* b = Channels[1].get();
    if (!a || !b || !a->Frame_SignalSource || !b->Frame_SignalSource)
        return;
    const VAZInput* input = a->ActiveAnalogInput();
    const bool shared =
        GetVibChannelCount() == 2 && input != nullptr && input == b->ActiveAnalogInput();
    for (const EquonChannel* c : {a, b})
        c->Frame_SignalSource->ComboBox_Inputs->SetColor(shared ? clYellow : clWindow);
}
