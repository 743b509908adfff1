// An instrument's chains without the instrument's work: every endpoint below
// a rig's inputs that delivers to the rig's window is handed to a quiet
// instrument for as long as the object lives, so that an acquisition pass
// times the engine alone on the same graph.
#pragma once

#include "BenchTiming.h"
#include "QuietInstrument.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

#include <algorithm>
#include <vector>

namespace bench_chains {

// Hands every endpoint below the rig's inputs that delivers to `from` over to
// `to`. The endpoint's extra need for its output buffer is given back, so
// handing over and back leaves the graph as it was. Returns how many.
template <class Rig>
int RebindEndpoints(const Rig& rig, TForm_VAZInstrument* from, TForm_VAZInstrument* to) {
    int count = 0;
    std::vector<VAZModule*> pending;
    for (VAZInput* input : rig.Inputs())
        pending.push_back(input);
    std::vector<VAZModule*> seen;
    while (!pending.empty()) {
        VAZModule* module = pending.back();
        pending.pop_back();
        if (std::find(seen.begin(), seen.end(), module) != seen.end())
            continue;
        seen.push_back(module);
        for (const VAZModule::ModuleInfo& info : module->GetConnectedModuleList())
            pending.push_back(info.module);
        auto* endpoint = dynamic_cast<VAZEndpoint*>(module);
        if (endpoint == nullptr || endpoint->GetInstrument() != from)
            continue;
        const auto type = static_cast<unsigned int>(endpoint->GetNativeInput());
        endpoint->SetInstrument(to, type);
        endpoint->RemoveOutBuffers(static_cast<unsigned char>(1u << type));
        ++count;
    }
    return count;
}

// The rig's chains delivering to a quiet instrument for the object's life.
template <class Rig> class ChainsAloneT {
public:
    explicit ChainsAloneT(const Rig& rig)
        : rig_(rig), rebound_(RebindEndpoints(rig, rig.form, &quiet_)) {}
    ~ChainsAloneT() { RebindEndpoints(rig_, &quiet_, rig_.form); }
    ChainsAloneT(const ChainsAloneT&) = delete;
    ChainsAloneT& operator=(const ChainsAloneT&) = delete;
    // Endpoints handed over.
    int Rebound() const { return rebound_; }

private:
    const Rig& rig_;
    QuietInstrument quiet_{nullptr};
    int rebound_ = 0;
};

// Seconds per step of `measured` over seconds per acquisition pass of the
// rig's chains alone, n steps of each in the fastest rounds of FastestRatio,
// both on the same rig.
template <class Rig, class Measured>
double RatioToChainsAlone(Rig& rig, Measured&& measured, int n) {
    return bench_timing::FastestRatio(
        measured,
        [&rig](int steps) {
            const ChainsAloneT<Rig> alone(rig);
            return bench_timing::SecondsPer([&rig] { rig.AcquisitionPass(); }, steps);
        },
        n);
}

} // namespace bench_chains
