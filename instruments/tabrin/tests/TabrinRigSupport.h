// A data logger window on the shared instrument rig: created through the
// plug-in's constructor and driven by the manager's commands on a scripted
// device with a manual clock.
#pragma once

#include "InstrumentRig.h"
#include "TabrinChannel.h"
#include "TabrinForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabrin_rig {

using instrument_rig::RigDevice;
using instrument_rig::ToneT;
using instrument_rig::Tones;

struct RigOptions {
    unsigned type = 210;
    int inputs = 4;
    double sampleRate = RigDevice::kHighestRate;
    // Acquisition frames per second (both rates of command 105).
    double frameRate = 8.0;
    std::uint8_t filterOrder = 4;
    // Microphones in place of accelerometers.
    bool microphones = false;
    // Anti-aliasing cut-off the inputs report, Hz.
    double cutOff = 40000.0;
    // Size of the manager's export area for command 109 (0: none sent).
    std::size_t exportArea = 0;
};

class TabrinRig : public instrument_rig::InstrumentRigT<TForm_Tabrin, RigOptions> {
public:
    using InstrumentRigT::InstrumentRigT;
    // Channel 0 to 3.
    TabrinChannel* Channel(int index) const { return form->GetChannel(index); }
    const RigOptions& Options() const { return GetOptions(); }

    // The settings lines the window writes, as UTF-8 "key=value" texts.
    std::vector<std::string> WrittenLines() {
        TStringList lines = Written();
        std::vector<std::string> out;
        for (int i = 0; i < lines.Count(); ++i)
            out.push_back(lines[i].ToUtf8());
        return out;
    }
    // The value of the first written line of that key; "<missing>" when
    // there is none.
    std::string WrittenValue(const std::string& key) {
        for (const std::string& line : WrittenLines())
            if (line.rfind(key + "=", 0) == 0)
                return line.substr(key.size() + 1);
        return "<missing>";
    }
};

// The entries of a combo box as UTF-8 texts.
inline std::vector<std::string> Items(TComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->Items()->Count(); ++i)
        items.push_back(box->Items()->Strings(i).ToUtf8());
    return items;
}

} // namespace tabrin_rig
