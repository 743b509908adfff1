// A band analyzer window on the shared instrument rig for the tests of its
// signal pages: sensor swaps on the inputs, the two frames of a channel and
// the settings lines of one frame.
#pragma once

#include "FennicBandFrameAcoustic.h"
#include "FennicBandFrameSignal.h"
#include "FennicBandRigSupport.h"
#include "Inihelper.h"
#include "Sensor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace signal_pages {

using Options = fennicband_rig::RigOptions;

// Fast enough for the acoustic mode to be offered.
inline Options Fast(bool microphones = false) {
    Options options;
    options.sampleRate = 48000.0;
    options.microphones = microphones;
    return options;
}

class Rig : public fennicband_rig::FennicBandRig {
public:
    explicit Rig(fennicband_rig::RigOptions options = Fast()) : FennicBandRig(options) {}

    TFrame_SignalFyxB* Frame(int index) const { return Channel(index)->SignalFrame; }
    TFrame_SignalAcousticsFyxB* Acoustics(int index) const { return Channel(index)->AcousticsFrame; }

    // The sensor on input `input` now measures `quantity`; the manager tells
    // the window.
    void SwapSensor(int input, int quantity) {
        Sensor* sensor = sensors.at(static_cast<std::size_t>(input)).get();
        sensor->SetQuantityID(quantity, true);
        form->ReconfigureInput(inputs.at(static_cast<std::size_t>(input)).get());
    }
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
