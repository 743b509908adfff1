// Helpers of the channel tests: a channel made ready on the rig, settings
// lines applied to it, and the modules of a chain above an endpoint.
#pragma once

#include "FennicSpeedRigSupport.h"

#include "Inihelper.h"
#include "VAZEndpoint.h"

#include <complex>
#include <string>
#include <vector>

namespace fennicspeed_test {

// One bin of a hand-made data set: `count` equal complex values.
struct BinT {
    double speed;
    int count;
    std::complex<double> value;
};

// Channel `index` with its frame, in use (shown).
inline FennicSpeedChannel* PrepareChannel(fennicspeed_rig::FennicSpeedRig& rig, int index) {
    FennicSpeedChannel* ch = rig.Channel(index);
    if (ch->Frame == nullptr)
        ch->Init();
    while (rig.form->NumChannels <= index)
        rig.AddChannel();
    if (!ch->Shown)
        ch->Show();
    return ch;
}

// The channel reads the lines as its stored settings.
inline void Configure(FennicSpeedChannel* ch, const std::vector<std::string>& lines) {
    TStringList list;
    for (const std::string& line : lines)
        list.Add(UnicodeString::FromUtf8(line));
    ConfigIOT config(&list);
    ch->SetConfiguration(&config);
}

// From the endpoint's parent up to the module without a parent.
inline std::vector<VAZModule*> ChainAbove(VAZEndpoint* endpoint) {
    std::vector<VAZModule*> chain;
    for (VAZModule* m = endpoint != nullptr ? endpoint->GetParent() : nullptr; m != nullptr;
         m = m->GetParent())
        chain.push_back(m);
    return chain;
}

} // namespace fennicspeed_test
