// A band analyzer window on the shared instrument rig: created through the
// plug-in's constructor and driven by the manager's commands on a scripted
// device with a manual clock; the inputs carry acceleration sensors, or
// microphones with `microphones`.
#pragma once

#include "FennicBandChannel.h"
#include "FennicBandForm.h"
#include "InstrumentRig.h"

#include <gtest/gtest.h>

#include <numbers>

namespace fennicband_rig {

using instrument_rig::RigDevice;
using instrument_rig::Tones;
using instrument_rig::ToneT;

struct RigOptions {
    unsigned type = 456;
    int inputs = 4;
    // Above twice the highest band of the vibration modes; the acoustic mode
    // needs 40000 Hz or more.
    double sampleRate = 4000.0;
    double frameRate = 10.0;
    std::uint8_t filterOrder = 4;
    bool microphones = false;
    double cutOff = 40000.0;
    std::size_t exportArea = 0;
};

class FennicBandRig : public instrument_rig::InstrumentRigT<TForm_FennicBand, RigOptions> {
public:
    using InstrumentRigT::InstrumentRigT;

    // Channel 0 to 3.
    FennicBandChannelT* Channel(int index) const { return form->GetChannel(index); }
    const RigOptions& Options() const { return GetOptions(); }

    // Switch-on and switch-off notifications the manager got so far.
    int OnOffNotifications() const { return manager.Count(InstrumentRequest::OnOffChanged); }

    // ---- Controls as the user works them (sender = the control) ----
    void AddChannel() { form->Button_AddChannelClick(form->Button_AddChannel); }
    void RemoveChannel() { form->Button_RemoveChannelClick(form->Button_RemoveChannel); }
    // The user enters the mode list and picks the mode.
    void ChooseMode(int mode) {
        form->cxComboBox_ModeEnter(form->cxComboBox_Mode);
        ASSERT_TRUE(form->cxComboBox_Mode->SelectByValue(mode)) << mode;
        form->ComboBox_ModeChange(form->cxComboBox_Mode);
    }
    // The user picks the band width by its bands per octave (1, 3 or 6);
    // all three items are shown, so the shown index is the internal one.
    void ChooseBandWidth(int bandsPerOctave) {
        TComboBoxWithIndex* box = form->ComboBox_BW;
        for (int i = 0;; ++i) {
            const TComboBoxWithIndex::ItemT* item = box->GetItem(box->ActiveList(), i);
            ASSERT_NE(item, nullptr) << "no band width " << bandsPerOctave;
            if (item->Value == bandsPerOctave) {
                box->UserSelect(i);
                return;
            }
        }
    }
    // Seconds of settling the window counts down.
    double Settling() const { return form->RemainingSettlingTime(); }
    // Cycles until the settling time has run out (at most `limit`).
    void RunUntilSettled(int limit = 2000) {
        for (int i = 0; i < limit && form->RemainingSettlingTime() > 0; ++i)
            Cycle();
    }
};

// Peak acceleration (m/s^2) of a sine whose velocity has the RMS value v (m/s).
inline double AccelerationFor(double v, double hz) {
    return v * std::numbers::sqrt2 * 2.0 * std::numbers::pi * hz;
}

} // namespace fennicband_rig
