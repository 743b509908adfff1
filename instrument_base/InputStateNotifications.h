// How a window with one measuring channel follows the engine's reports on
// its signal input: the overload and underload flags on the settings bar,
// the gain box after a gain or ranging change, the valid flag on the signal
// bar. The window has the members channel (an InstrumentChannelT with the
// analog selection), SignalInput(), StatusBar_Settings,
// StatusBar_SignalSource, ComboBox_Gain and ComboBox_GainChange.
#pragma once

#include "InstrumentChannel.h"
#include "VAZInput.h"

namespace input_state {

// The gain box's entry for automatic ranging.
constexpr int kAutoGainItem = 3;

// -100 for any input but the window's signal input; the bar is redrawn only
// when the flag changed.
template <class Form> int ShowOverloadOf(Form& form, VAZInput* input) {
    if (!input || input != form.SignalInput())
        return -100;
    if (form.channel->GetInput24()->SetOverload(input->IsOverload()))
        form.StatusBar_Settings->Invalidate();
    return 0;
}

template <class Form> int ShowUnderloadOf(Form& form, VAZInput* input) {
    if (!input || input != form.SignalInput())
        return -100;
    if (form.channel->GetInput24()->SetUnderload(input->IsUnderload()))
        form.StatusBar_Settings->Invalidate();
    return 0;
}

// A fixed gain is shown in the box; the box's change handler runs either way.
template <class Form> int FollowGainOf(Form& form, VAZInput* input) {
    if (!input || input != form.SignalInput())
        return -100;
    if (!input->IsAutoRanged())
        form.ComboBox_Gain->SetItemIndex(input->GetGain());
    form.ComboBox_GainChange(nullptr);
    return 0;
}

// Automatic ranging only selects its entry; back to a fixed gain, the gain is
// selected and taken as if chosen.
template <class Form> int FollowAutoRangeOf(Form& form, VAZInput* input) {
    if (!input || input != form.SignalInput())
        return -100;
    if (input->IsAutoRanged()) {
        form.ComboBox_Gain->SetItemIndex(kAutoGainItem);
        return 0;
    }
    form.ComboBox_Gain->SetItemIndex(input->GetGain());
    form.ComboBox_GainChange(nullptr);
    return 0;
}

// -100 for an input the channel does not use.
template <class Form> int ShowChannelValidOf(Form& form, VAZInput* input) {
    if (!input || !form.channel->IsInputActive(input))
        return -100;
    if (form.channel->SetValid(input->IsValid()))
        form.StatusBar_SignalSource->Invalidate();
    return 0;
}

} // namespace input_state
