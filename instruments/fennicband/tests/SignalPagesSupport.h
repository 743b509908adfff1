// A band analyzer window on the shared instrument rig for the tests of its
// signal pages: the user's mode choice, sensor swaps on the inputs and the
// settings lines of one frame.
#pragma once

#include "FennicBandChannel.h"
#include "FennicBandForm.h"
#include "FennicBandFrameAcoustic.h"
#include "FennicBandFrameSignal.h"
#include "Inihelper.h"
#include "InstrumentRig.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace signal_pages {

struct Options {
    unsigned type = 456;
    int inputs = 4;
    // Fast enough for the acoustic mode to be offered.
    double sampleRate = 48000.0;
    double frameRate = 10.0;
    std::uint8_t filterOrder = 4;
    bool microphones = false;
    std::size_t exportArea = 0;
};

class Rig : public instrument_rig::InstrumentRigT<TForm_FennicBand, Options> {
public:
    using InstrumentRigT::InstrumentRigT;

    FennicBandChannelT* Channel(int index) const { return form->GetChannel(index); }
    TFrame_SignalFyxB* Frame(int index) const { return Channel(index)->SignalFrame; }
    TFrame_SignalAcousticsFyxB* Acoustics(int index) const { return Channel(index)->AcousticsFrame; }

    // The user picks a mode in the mode list.
    void PickMode(int mode) {
        form->cxComboBox_ModeEnter(form->cxComboBox_Mode);
        ASSERT_TRUE(form->cxComboBox_Mode->SelectByValue(mode));
        form->ComboBox_ModeChange(form->cxComboBox_Mode);
    }
    // The sensor on input `input` now measures `quantity`; the manager tells
    // the window.
    void SwapSensor(int input, int quantity) {
        Sensor* sensor = sensors.at(static_cast<std::size_t>(input)).get();
        sensor->SetQuantityID(quantity, true);
        form->ReconfigureInput(inputs.at(static_cast<std::size_t>(input)).get());
    }
    void AddChannel() { form->Button_AddChannelClick(form->Button_AddChannel); }
    // Switch-on and switch-off notifications the manager got so far: each
    // restart adds two.
    int OnOff() const { return manager.Count(InstrumentRequest::OnOffChanged); }
};

// Lines written with the suffix " 0=", split into keys in order and values.
struct Written {
    std::vector<std::string> keys;
    std::map<std::string, std::string> values;
};

template <class Frame> Written WrittenBy(Frame* frame) {
    TStringList list;
    frame->WriteConfig(&list, " 0=");
    Written lines;
    for (int i = 0; i < list.Count(); ++i) {
        const std::string line = list.Strings(i).ToUtf8();
        const auto eq = line.find('=');
        lines.keys.push_back(line.substr(0, eq));
        lines.values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return lines;
}

template <class Frame> void ReadInto(Frame* frame, const std::vector<std::string>& text) {
    TStringList list;
    for (const std::string& line : text)
        list.Add(UnicodeString::FromUtf8(line));
    ConfigIOT config(&list);
    frame->ReadConfig(config, " 0");
}

inline std::vector<std::string> Items(TComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->Items()->Count(); ++i)
        items.push_back(box->Items()->Strings(i).ToUtf8());
    return items;
}

} // namespace signal_pages
