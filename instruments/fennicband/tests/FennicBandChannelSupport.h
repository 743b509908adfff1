// Helpers of the channel tests: settings lines given to a channel, sensor
// swaps on the rig's inputs, a narrower band set for quick runs and a limit
// frame whose sections the test sets.
#pragma once

#include "FennicBandFrameLimit.h"
#include "FennicBandRigSupport.h"

#include "Inihelper.h"
#include "Sensor.h"

#include <string>
#include <utility>
#include <vector>

namespace fennicband_test {

// The channel reads the lines as its stored settings.
inline void Configure(FennicBandChannelT* ch, const std::vector<std::string>& lines) {
    TStringList list;
    for (const std::string& line : lines)
        list.Add(UnicodeString::FromUtf8(line));
    ConfigIOT config(&list);
    ch->SetConfiguration(config);
}

// The sensor on input `input` now measures `quantity`; the manager tells
// the window.
inline void SwapSensor(fennicband_rig::FennicBandRig& rig, int input, int quantity) {
    rig.sensors.at(static_cast<std::size_t>(input))->SetQuantityID(quantity, true);
    rig.form->ReconfigureInput(rig.inputs.at(static_cast<std::size_t>(input)).get());
}

// The bands of the current mode from low to high (Hz), set up anew.
inline void NarrowBands(TForm_FennicBand* form, double low, double high) {
    form->BandRange[static_cast<std::size_t>(form->Mode)] = {low, high};
    form->SetupBands();
}

// Index of the band whose exact mid frequency is nearest to f; -1 without
// bands.
inline int BandNear(const TForm_FennicBand* form, double f) {
    int best = -1;
    for (std::size_t i = 0; i < form->MidFrequencies.size(); ++i)
        if (best < 0 || std::abs(std::log(form->MidFrequencies[i] / f)) <
                            std::abs(std::log(form->MidFrequencies[static_cast<std::size_t>(best)] / f)))
            best = static_cast<int>(i);
    return best;
}

// A limit frame whose curve, switches and check the test sets.
class FakeLimitFrame : public TFrame_LimitBase {
public:
    FakeLimitFrame(TComponent* owner, FennicBandChannelT* channel)
        : TFrame_LimitBase(owner, channel) {}
    void GetConfiguration(TStringList*, const UnicodeString&) override {}
    void SetConfiguration(ConfigIOT&, const UnicodeString&) override {}
    bool IsShown() const override { return Shown; }
    bool IsCheckEnabled() const override { return Check; }
    UnicodeString GetStatusText() const override { return "fake"; }
    void GetSections(std::vector<LimitSectionT>& sections) override {
        sections.insert(sections.end(), Sections.begin(), Sections.end());
        StoreCurrentSections(Sections);
    }

    std::vector<LimitSectionT> Sections;
    bool Shown = true;
    bool Check = true;
};

} // namespace fennicband_test
