// An order analyzer window on the shared instrument rig: created through the
// plug-in's constructor and driven by the manager's commands on a scripted
// device with a manual clock. The trigger line of a device channel serves as
// tacho input: the digital input list is the analog one, so "DInput 0="
// names the trigger line of input 0.
#pragma once

#include "FennicSpeedChannel.h"
#include "FennicSpeedForm.h"
#include "InstrumentRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace fennicspeed_rig {

using instrument_rig::RigDevice;
using instrument_rig::ToneT;
using instrument_rig::Tones;

struct RigOptions {
    unsigned type = 420;
    int inputs = 4;
    // A moderate rate keeps long run-ups quick; far above every pulse rate
    // the tests use.
    double sampleRate = 10000.0;
    // Acquisition frames per second (both rates of command 105).
    double frameRate = 10.0;
    std::uint8_t filterOrder = 4;
    bool microphones = false;
    double cutOff = 40000.0;
    // Size of the manager's export area for command 109 (0: none sent).
    std::size_t exportArea = 0;
};

class FennicSpeedRig : public instrument_rig::InstrumentRigT<TForm_FennicSpeed, RigOptions> {
public:
    using InstrumentRigT::InstrumentRigT;

    // Channel 0 to 3.
    FennicSpeedChannel* Channel(int index) const { return form->GetChannel(index); }
    const RigOptions& Options() const { return GetOptions(); }
    double Rate() const { return GetOptions().sampleRate; }

    // The shaft angle in revolutions as a function of time (s) drives the
    // tacho of input `input`: `pulses` pulses per revolution, each high for
    // the first half of its period.
    void SetShaft(int input, std::function<double(double t)> turns, int pulses = 1) {
        const double rate = Rate();
        device.SetTrigger(static_cast<unsigned char>(input),
                          [turns = std::move(turns), rate, pulses](std::int64_t i) {
                              const double p = turns(static_cast<double>(i) / rate) * pulses;
                              return p - std::floor(p) < 0.5;
                          });
    }
    // A shaft at a constant rotation rate (Hz).
    void SetConstantSpeed(int input, double hz, int pulses = 1) {
        SetShaft(input, [hz](double t) { return hz * t; }, pulses);
    }
    // A shaft whose rotation rate goes linearly from f0 by `slope` Hz/s.
    void SetRamp(int input, double f0, double slope, int pulses = 1) {
        SetShaft(input, [f0, slope](double t) { return f0 * t + 0.5 * slope * t * t; }, pulses);
    }

    // Channel 1 on input `input` and the speed from the trigger line of
    // input `tacho`, whatever the settings chose.
    void UseInputs(int input = 0, int tacho = 0) {
        Channel(0)->GetInput24()->ChangeInput(input);
        form->ComboBox_Trigger->SetItemIndex(tacho);
        form->ComboBox_TriggerChange(nullptr);
    }
    // Switch-on and switch-off notifications the manager got so far.
    int OnOffNotifications() const { return manager.Count(InstrumentRequest::OnOffChanged); }

    // ---- Controls as the user works them (sender = the control) ----
    void Click(TButton* button) { button->OnClick(button); }
    void AddChannel() { form->Button_AddChannelClick(form->Button_AddChannel); }
    void RemoveChannel() { form->Button_RemoveChannelClick(form->Button_RemoveChannel); }
};

// A text as UTF-8, for comparisons with string literals.
inline std::string Utf8(const UnicodeString& text) {
    return text.ToUtf8();
}

} // namespace fennicspeed_rig
